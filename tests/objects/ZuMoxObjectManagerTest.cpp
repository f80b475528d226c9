/*
 * Tests the one hub of the process that passes object manager notifications on to registered
 * receivers. Receivers are added and removed through the hub's IRegister part, and
 * ZuNotifyObjectManager calls them in the order they registered until one marks the event handled.
 * The receivers live on the stack, so they have to be unregistered before their test ends.
 */
#include "objects/ZuMoxObjectManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fields are copied during the callback, so a test can compare them after the notification has
// returned.
struct Received
{
    intptr_t kind;
    int code;
    void* context;
    std::string text;
    int value1;
    int value2;
    int valueCount;
};

struct Receiver
{
    std::vector<Received> calls;
    // When set, the callback marks the event handled, which keeps it from receivers registered
    // later.
    bool handle = false;

    static void Callback(void* self, intptr_t kind, void* event)
    {
        auto* receiver = static_cast<Receiver*>(self);
        ZuObjectManagerEvent* record = ZuAsObjectManagerEvent(event);
        ASSERT_NE(record, nullptr);
        receiver->calls.push_back({kind, record->code, record->context, record->text, record->value1, record->value2,
                                   record->values.GetCount()});
        if (receiver->handle)
            record->header.handled = true;
    }
};

IRegister* Hub()
{
    IZuObject* hub = ZuGetObjectManager();
    return hub ? static_cast<IRegister*>(hub->QueryInterface(ZuInterfaceRegister)) : nullptr;
}

} // namespace

TEST(ZuMoxObjectManagerTest, InterfacesOfTheHub)
{
    IZuObject* hub = ZuGetObjectManager();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(ZuGetObjectManager(), hub) << "one hub";
    EXPECT_EQ(hub->QueryInterface(ZuInterfaceSelf), hub);
    EXPECT_EQ(hub->QueryInterface(ZuInterfaceSelfAlt), hub);
    EXPECT_EQ(hub->QueryInterface(1), nullptr);
    IRegister* reg = Hub();
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->QueryInterface(ZuInterfaceSelf), hub) << "the same object from either part";
}

TEST(ZuMoxObjectManagerTest, NotificationsReachTheReceiversInOrder)
{
    IRegister* hub = Hub();
    ASSERT_NE(hub, nullptr);
    Receiver first, second, stranger;
    // An id the hub does not know is refused, so stranger must stay without calls.
    EXPECT_FALSE(hub->Register(1234, &stranger, &Receiver::Callback, ZuCallbackList::AllEvents));
    ASSERT_TRUE(hub->Register(ZuMoxObjectManager::EventId, &first, &Receiver::Callback, 0));
    ASSERT_TRUE(hub->Register(ZuMoxObjectManager::EventId, &second, &Receiver::Callback, 0));

    int context = 0;
    ZuNotifyObjectManager(&context, ZuMoxObjectManager::CodePasswordMismatch);
    ASSERT_EQ(first.calls.size(), 1u) << "the mask is not used";
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_TRUE(stranger.calls.empty());
    const Received& got = first.calls[0];
    // The kind carries the address of the IRegister part, so it is compared with that pointer and
    // not with a fixed number.
    EXPECT_EQ(got.kind, reinterpret_cast<intptr_t>(hub));
    EXPECT_EQ(got.code, 16);
    EXPECT_EQ(got.context, &context);
    EXPECT_EQ(got.text, "");
    EXPECT_EQ(got.value1, 1);
    EXPECT_EQ(got.value2, 0);
    EXPECT_EQ(got.valueCount, 0);

    first.handle = true;
    ZuNotifyObjectManager(nullptr, 3);
    EXPECT_EQ(first.calls.size(), 2u);
    EXPECT_EQ(second.calls.size(), 1u) << "a handled event stops";

    // A wrong id removes nothing: the same receiver can still be unregistered with the right one.
    EXPECT_FALSE(hub->Unregister(1234, &first, &Receiver::Callback));
    EXPECT_TRUE(hub->Unregister(ZuMoxObjectManager::EventId, &first, &Receiver::Callback));
    EXPECT_TRUE(hub->Unregister(ZuMoxObjectManager::EventId, &second, &Receiver::Callback));
    ZuNotifyObjectManager(nullptr, 3);
    EXPECT_EQ(first.calls.size(), 2u);
    EXPECT_EQ(second.calls.size(), 1u);
}

// The child exits with 0 only if the hub is still null after its destruction and one more
// notification, so that late notification must neither crash nor create a new hub.
TEST(ZuMoxObjectManagerTest, DestroyedHubIsNotMadeAgain)
{
    // In a child process: the hub is gone for the rest of the process.
    EXPECT_EXIT(
        {
            ZuGetObjectManager();
            ZuDestroyObjectManager();
            ZuNotifyObjectManager(nullptr, 15);
            std::exit(ZuGetObjectManager() == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
