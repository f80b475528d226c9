/*
 * Exercises the process-wide callback lists, posted events and exit calls by handing them small
 * functions that append to a text log, so that order and arguments can be compared as one string.
 * A list is reached by name, either through the free functions or through a handle that registers
 * a receiver and a function together. The lists outlive a single test, so each test uses its own
 * names and leaves none of them registered. Destruction is tested last, in a child process.
 */
#include "base/ZuCallbackRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Log
{
    std::string text;
};

// Writes the kind in decimal and adds "e" only when an event pointer arrives. A delivery of kind 5
// with an event, then kind 6 without one, leaves "5e6".
void Append(void* receiver, intptr_t kind, void* event)
{
    auto* log = static_cast<Log*>(receiver);
    log->text += std::to_string(kind);
    if (event)
        log->text += "e";
}

// Reads the event without a null check, so it fits posted events only. Data 2 and 20 with kind 0
// give "0:2,20;".
void AppendPosted(void* receiver, intptr_t kind, void* event)
{
    auto* posted = static_cast<ZuPostedEvent*>(event);
    static_cast<Log*>(receiver)->text +=
        std::to_string(kind) + ":" + std::to_string(posted->data1) + "," + std::to_string(posted->data2) + ";";
}

TEST(ZuCallbackRegistry, NamedListsAreFoundWithoutRegardToCase)
{
    EXPECT_FALSE(ZuFireNamedCallbackList("Registry.Missing", 0, nullptr));
    EXPECT_TRUE(ZuAddNamedCallbackList("Registry.Named"));
    EXPECT_TRUE(ZuFireNamedCallbackList("REGISTRY.NAMED", 0, nullptr));
    EXPECT_TRUE(ZuRemoveNamedCallbackList("registry.named"));
    EXPECT_FALSE(ZuRemoveNamedCallbackList("Registry.Named"));
    EXPECT_FALSE(ZuFireNamedCallbackList("Registry.Named", 0, nullptr));
}

TEST(ZuCallbackRegistry, NamedCallbackOwnsTheListWhileRegistered)
{
    Log first, second;
    {
        // The handles are declared after the logs they point to, so they unregister before the
        // logs go.
        ZuNamedCallback a, b;
        EXPECT_FALSE(a.Unregister());
        EXPECT_TRUE(a.Register("Registry.Ready", &first, Append));
        EXPECT_TRUE(b.Register("registry.ready", &second, Append));
        ZuEventHeader event{0, false};
        EXPECT_TRUE(ZuFireNamedCallbackList("Registry.Ready", 5, &event));
        EXPECT_EQ(first.text, "5e");
        EXPECT_EQ(second.text, "5e");

        EXPECT_TRUE(a.Unregister());
        EXPECT_FALSE(a.IsRegistered());
        // The list still answers, because the second handle keeps it alive after the first has
        // left.
        EXPECT_TRUE(ZuFireNamedCallbackList("Registry.Ready", 6, nullptr));
        EXPECT_EQ(first.text, "5e");
        EXPECT_EQ(second.text, "5e6");
    }
    // The last handle went out of scope: the name is gone from the map.
    EXPECT_FALSE(ZuFireNamedCallbackList("Registry.Ready", 7, nullptr));
    EXPECT_FALSE(ZuRemoveNamedCallbackList("Registry.Ready"));
}

TEST(ZuCallbackRegistry, UnregisterFromInsideTheNamedDelivery)
{
    struct Self
    {
        ZuNamedCallback handle;
        int calls = 0;
    } self;
    auto unregister = [](void* receiver, intptr_t, void*) {
        auto* s = static_cast<Self*>(receiver);
        ++s->calls;
        // The callback removes its own entry, the only one, while the list is being walked, so the
        // delivery must survive losing its list.
        s->handle.Unregister();
    };
    ASSERT_TRUE(self.handle.Register("Registry.Once", &self, unregister));
    EXPECT_TRUE(ZuFireNamedCallbackList("Registry.Once", 0, nullptr));
    EXPECT_EQ(self.calls, 1);
    EXPECT_FALSE(ZuFireNamedCallbackList("Registry.Once", 0, nullptr)) << "the emptied list went with its name";
}

TEST(ZuCallbackRegistry, ExitCallsRunAfterPostedEventsLastFirst)
{
    // Static storage lets the lambdas below use the log without a capture, which they need to
    // convert to plain function pointers. It also makes the clearing necessary if the test is
    // repeated in one process.
    static Log log;
    log.text.clear();
    EXPECT_TRUE(ZuPostEvent(&log, AppendPosted, 1, 10));
    EXPECT_TRUE(ZuPostEvent(&log, AppendPosted, 2, 20));
    auto mark = [](void* argument) {
        log.text += static_cast<const char*>(argument);
        // An exit call added while the calls run is run too.
        if (log.text.back() == 'a')
            ZuAddExitCall([](void*) { log.text += "c"; }, nullptr);
    };
    EXPECT_TRUE(ZuAddExitCall(mark, const_cast<char*>("a")));
    EXPECT_TRUE(ZuAddExitCall(mark, const_cast<char*>("b")));
    ZuRunExitCalls();
    EXPECT_EQ(log.text, "0:2,20;0:1,10;bac");
    // The first run emptied both queues, so a second one adds nothing.
    ZuRunExitCalls();
    EXPECT_EQ(log.text, "0:2,20;0:1,10;bac");
}

// The child exits with 0 only if each tested call after the destruction returns false and the log
// stays empty. The event posted before the destruction must therefore be dropped, not delivered.
TEST(ZuCallbackRegistryDeathTest, DestroyedRegistriesAreNotMadeAgain)
{
    // In a child process: destruction is for the life of the process.
    EXPECT_EXIT(
        {
            static Log log;
            ZuNamedCallback handle;
            handle.Register("Registry.Left", &log, Append);
            ZuPostEvent(&log, AppendPosted, 1, 1);
            ZuDestroyCallbackRegistries();
            bool anyAnswer = ZuPostEvent(&log, AppendPosted, 1, 1) || ZuAddExitCall([](void*) {}, nullptr) ||
                             ZuFireNamedCallbackList("Registry.Left", 0, nullptr) || handle.Unregister() ||
                             handle.Register("Registry.New", &log, Append);
            ZuAddNamedCallbackList("Registry.New");
            ZuRunExitCalls();
            std::exit(anyAnswer || !log.text.empty() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
