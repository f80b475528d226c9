/*
 * Checks the image handler registry with handlers that record their calls in the shared list
 * gCalls. A test registers function pointers under extensions, sends a file name through
 * HandleImage and then reads the list to see which handler ran, and with what operation and name.
 * Since the list is a global, the fixture empties it before each of its tests, and the test that
 * loops over cases empties it again for each case. The last test uses no fixture: it gets its
 * registries from a manager and follows how they are listed and destroyed.
 */
#include "geometry/ZuImageHandlerRegistry.h"

#include "geometry/ZuImageBuffer.h"
#include "scene/ZuMoxSdkManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

struct Call
{
    std::string handler;
    int operation;
    std::string fileName;
};

// Holds the calls in the order they came, so its size tells whether a handler ran at all and how
// often.
std::vector<Call> gCalls;

// Handlers that log their calls; Failing answers 1 and Renaming puts a
// name of its own in the caller's string.
int Logging(int operation, ZuString& fileName, ZuImageBuffer*)
{
    gCalls.push_back({"logging", operation, fileName.Buffer()});
    return 0;
}

int Other(int operation, ZuString& fileName, ZuImageBuffer*)
{
    gCalls.push_back({"other", operation, fileName.Buffer()});
    return 0;
}

int Failing(int operation, ZuString& fileName, ZuImageBuffer*)
{
    // Logged before the failure is returned, so a test can tell a handler that ran and failed from
    // one that was not found.
    gCalls.push_back({"failing", operation, fileName.Buffer()});
    return 1;
}

int Renaming(int operation, ZuString& fileName, ZuImageBuffer* image)
{
    // The name is logged before it is replaced, so the log shows what the registry passed in.
    gCalls.push_back({"renaming", operation, fileName.Buffer()});
    fileName = "/tmp/texfile1234.tif";
    if (image)
        image->Init(1, 1, true, 0, 3);
    return 0;
}

class ZuImageHandlerRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { gCalls.clear(); }
    ZuImageHandlerRegistry registry{nullptr};
};

TEST_F(ZuImageHandlerRegistryTest, HandlerOfTheNamesExtensionRunsInAnyCase)
{
    ASSERT_TRUE(registry.RegisterHandler("jpg", &Logging));
    ASSERT_TRUE(registry.RegisterHandler("TGA", &Failing));
    // handled and handler are separate columns because a handler can run and still fail: shot.tga
    // reaches Failing, whose 1 makes HandleImage return false. A null handler means that none may
    // run. In a.b/wood.Jpg the dot of the directory does not count, only the one behind the last
    // separator.
    const struct
    {
        const char* fileName;
        int operation;
        bool handled;
        const char* handler;
    } cases[] = {
        {"textures/Wood.JPG", 0, true, "logging"},
        {"C:\\maps\\wood.jpg", 1, true, "logging"},
        {"a.b/wood.Jpg", 0, true, "logging"},
        {"shot.tga", 0, false, "failing"},
        // No dot behind the last separator: the empty extension, which has no handler.
        {"archive.tar/readme", 0, false, nullptr},
        {"archive.jpg\\readme", 0, false, nullptr},
        {"wood.jpeg", 0, false, nullptr},
        {"wood.", 0, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        gCalls.clear();
        ZuImageBuffer image;
        EXPECT_EQ(registry.HandleImage(c.operation, ZuString(c.fileName), &image), c.handled);
        if (!c.handler) {
            EXPECT_TRUE(gCalls.empty());
            continue;
        }
        ASSERT_EQ(gCalls.size(), 1u);
        EXPECT_EQ(gCalls[0].handler, c.handler);
        EXPECT_EQ(gCalls[0].operation, c.operation);
        EXPECT_EQ(gCalls[0].fileName, c.fileName);
    }
}

TEST_F(ZuImageHandlerRegistryTest, FirstRegistrationOfAnExtensionStays)
{
    EXPECT_TRUE(registry.RegisterHandler("tga", &Logging));
    EXPECT_FALSE(registry.RegisterHandler("tga", &Other));
    // This key differs from the first only in case and is refused too, so an extension keeps one
    // handler however it is spelled.
    EXPECT_FALSE(registry.RegisterHandler("TGA", &Other));
    EXPECT_FALSE(registry.RegisterHandler("bmp", nullptr));
    EXPECT_EQ(registry.GetHandlerCount(), 1);
    EXPECT_EQ(registry.FindHandler("Tga"), &Logging);
    EXPECT_EQ(registry.FindHandler("bmp"), nullptr);
    EXPECT_TRUE(registry.HandleImage(0, ZuString("x.tga"), nullptr));
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].handler, "logging");
}

TEST_F(ZuImageHandlerRegistryTest, UnregisteringRemovesTheFirstEntryInKeyOrder)
{
    registry.RegisterHandler("tga", &Logging);
    registry.RegisterHandler("png", &Other);
    registry.RegisterHandler("bmp", &Logging);
    // Logging holds two extensions, and one call removes one of them: bmp goes first because it
    // sorts before tga, although tga was registered earlier. Dropping a handler altogether takes
    // one call for each extension it holds.
    registry.UnregisterHandler(&Logging);
    EXPECT_EQ(registry.FindHandler("bmp"), nullptr);
    EXPECT_EQ(registry.FindHandler("tga"), &Logging);
    EXPECT_EQ(registry.FindHandler("png"), &Other);
    // Null and unregistered handlers remove nothing.
    registry.UnregisterHandler(nullptr);
    registry.UnregisterHandler(&Failing);
    EXPECT_EQ(registry.GetHandlerCount(), 2);
    registry.UnregisterHandler(&Logging);
    EXPECT_EQ(registry.FindHandler("tga"), nullptr);
    EXPECT_EQ(registry.GetHandlerCount(), 1);
    // An extension left free takes a new handler.
    EXPECT_TRUE(registry.RegisterHandler("TGA", &Other));
}

TEST_F(ZuImageHandlerRegistryTest, HandlersReplacementNameReachesTheCaller)
{
    registry.RegisterHandler("psd", &Renaming);
    ZuString name("art/cover.psd");
    ZuImageBuffer image;
    ASSERT_TRUE(registry.HandleImage(0, name, &image));
    EXPECT_STREQ(name, "/tmp/texfile1234.tif");
    EXPECT_TRUE(image.IsValid());
    // The const form hands the handler a copy.
    const ZuString kept("art/cover.psd");
    ASSERT_TRUE(registry.HandleImage(0, kept, &image));
    EXPECT_STREQ(kept, "art/cover.psd");
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[1].fileName, "art/cover.psd");
}

// The manager makes registries for itself, lists them in creation order
// and deletes those still listed when it goes (the leak checker watches).
TEST(ZuImageHandlerRegistryManagerTest, ManagerMakesListsAndDeletesRegistries)
{
    std::unique_ptr<ZuMoxSdkManager> manager(ZuMoxSdkManager::Create());
    ASSERT_NE(manager, nullptr);
    ZuImageHandlerRegistry* first = manager->CreateImageHandlerRegistry();
    ZuImageHandlerRegistry* second = manager->CreateImageHandlerRegistry();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetManager(), manager.get());
    EXPECT_EQ(manager->GetImageHandlerRegistryCount(), 2);
    EXPECT_EQ(manager->GetImageHandlerRegistry(0), first);
    EXPECT_EQ(manager->GetImageHandlerRegistry(1), second);
    EXPECT_EQ(manager->GetImageHandlerRegistry(2), nullptr);
    first->RegisterHandler("jpg", &Logging);
    // DestroyAllObjects leaves the registries alone: both are still listed afterwards.
    manager->DestroyAllObjects();
    EXPECT_EQ(manager->GetImageHandlerRegistryCount(), 2);
    EXPECT_TRUE(manager->DestroyImageHandlerRegistry(second));
    // The pointer is no longer in the list, so the second call returns false and sets the error ID
    // to eObjectNotFound.
    EXPECT_FALSE(manager->DestroyImageHandlerRegistry(second));
    EXPECT_EQ(manager->GetLastErrorID(), ZuMoxSdkManager::eObjectNotFound);
    EXPECT_EQ(manager->GetImageHandlerRegistryCount(), 1);
    // first is left listed with a handler in it, so the manager still has a registry to delete
    // when the unique_ptr goes.
    EXPECT_EQ(manager->GetImageHandlerRegistry(0), first);
}

} // namespace
