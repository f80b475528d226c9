/*
 * Checks the order in which a callback list calls its receivers, and what happens when a receiver
 * changes, empties, flushes, fires or destroys the list during delivery. Every receiver passes
 * through Deliver, which logs its letter and then runs the action a test gave it. The resulting
 * string is therefore the exact trace of a delivery, nested ones included. The fixture owns both
 * the list and the receivers; the list is handed plain pointers to the receivers, so these must
 * stay in place while it can still call them.
 */
#include "base/ZuCallbackList.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace {

// Receivers named by one letter; each call appends the letter to the log and
// then runs the receiver's scripted action, which may change the list.
class CallbackFixture : public ::testing::Test
{
public:
    struct Receiver
    {
        CallbackFixture* fixture;
        char name;
        std::function<void(void* event)> action;
    };

    // Held by pointer so that an action can destroy the list in the middle of a delivery.
    std::unique_ptr<ZuCallbackList> list = std::make_unique<ZuCallbackList>();
    std::string log;
    // A deque keeps its elements where they are when one is added at the end. The pointers given
    // to the list, and the receiver whose action is running, stay valid when that action adds
    // another.
    std::deque<Receiver> receivers;

    static void Deliver(void* receiver, intptr_t, void* event)
    {
        auto* r = static_cast<Receiver*>(receiver);
        // Logged before the action runs, so letters from a nested delivery follow the letter of
        // the receiver that started it.
        r->fixture->log += r->name;
        if (r->action)
            r->action(event);
    }

    Receiver* Make(char name)
    {
        receivers.push_back({this, name, {}});
        return &receivers.back();
    }
    Receiver* Add(char name, uint32_t mask = ZuCallbackList::AllEvents)
    {
        Receiver* r = Make(name);
        EXPECT_TRUE(list->Add(r, Deliver, mask));
        return r;
    }
    void AddEach(const char* names)
    {
        for (const char* n = names; *n; ++n)
            Add(*n);
    }
    // Searches the receivers made so far, including those already removed from the list.
    Receiver* Find(char name)
    {
        for (Receiver& r : receivers)
            if (r.name == name)
                return &r;
        return nullptr;
    }
    bool RemoveReceiver(char name) { return list->Remove(Find(name), Deliver); }
    std::string Fire(void* event = nullptr)
    {
        log.clear();
        if (list) {
            EXPECT_TRUE(list->Fire(0, event));
        }
        return log;
    }
};

TEST_F(CallbackFixture, ReceiversAreCalledInRegistrationOrder)
{
    AddEach("ABC");
    EXPECT_EQ(Fire(), "ABC");
    EXPECT_EQ(list->GetCount(), 3);
}

TEST_F(CallbackFixture, ChangesDuringDeliveryStayConsistent)
{
    struct Case
    {
        const char* what;
        std::function<void(CallbackFixture&)> actionOfB;
        const char* first;
        const char* second;
    };
    // The two strings are the delivery in which B acts and the one after it. A receiver added
    // during a delivery waits for the next, and one removed before its turn is skipped: "removes
    // itself, adds" gives ABC, then ACN.
    const Case cases[] = {
        {"adds", [](CallbackFixture& f) { f.Add('N'); }, "ABC", "ABCN"},
        {"removes itself", [](CallbackFixture& f) { f.RemoveReceiver('B'); }, "ABC", "AC"},
        {"removes one called before", [](CallbackFixture& f) { f.RemoveReceiver('A'); }, "ABC", "BC"},
        {"removes one not yet called", [](CallbackFixture& f) { f.RemoveReceiver('C'); }, "AB", "AB"},
        {"removes itself and the next", [](CallbackFixture& f) { f.RemoveReceiver('B'), f.RemoveReceiver('C'); },
         "AB", "A"},
        {"removes itself, adds", [](CallbackFixture& f) { f.RemoveReceiver('B'), f.Add('N'); }, "ABC", "ACN"},
        {"clears", [](CallbackFixture& f) { f.list->Clear(); }, "AB", ""},
        {"clears, adds", [](CallbackFixture& f) { f.list->Clear(), f.Add('N'); }, "AB", "N"},
    };
    for (const Case& c : cases) {
        CallbackFixture& f = *this;
        // The old list goes before the receivers it points to are cleared.
        list = std::make_unique<ZuCallbackList>();
        receivers.clear();
        AddEach("ABC");
        // B is called again in the second delivery of some cases, and must not repeat its change
        // there.
        bool once = false;
        Find('B')->action = [&](void*) {
            if (!once)
                c.actionOfB(f);
            once = true;
        };
        EXPECT_EQ(Fire(), c.first) << "B " << c.what;
        EXPECT_EQ(Fire(), c.second) << "B " << c.what;
    }
}

TEST_F(CallbackFixture, ReceiverDestroysTheList)
{
    AddEach("ABC");
    Find('B')->action = [this](void*) { list.reset(); };
    log.clear();
    list->Fire(0, nullptr);
    EXPECT_EQ(log, "AB");
    EXPECT_EQ(list, nullptr);
}

TEST_F(CallbackFixture, NestedDeliveries)
{
    // B fires the list again; inside that inner walk C removes itself and adds N.
    AddEach("ABC");
    int depth = 0;
    Find('B')->action = [&](void*) {
        if (depth++ == 0)
            list->Fire(0, nullptr);
    };
    Find('C')->action = [&](void*) {
        RemoveReceiver('C');
        Add('N');
    };
    // The outer walk logs A and B, and the inner one A, B and C. C is gone when the outer walk
    // resumes, and N, added during both walks, is called by neither.
    EXPECT_EQ(Fire(), "ABABC");
    // The depth is already 2, so B starts no inner walk this time.
    EXPECT_EQ(Fire(), "ABN");

    // A receiver in the inner walk destroys the list: both walks end there.
    list = std::make_unique<ZuCallbackList>();
    receivers.clear();
    AddEach("ABC");
    depth = 0;
    Find('B')->action = [&](void*) {
        if (depth++ == 0)
            list->Fire(0, nullptr);
    };
    Find('C')->action = [&](void*) { list.reset(); };
    log.clear();
    ZuCallbackList* raw = list.get();
    raw->Fire(0, nullptr);
    EXPECT_EQ(log, "ABABC");
}

TEST_F(CallbackFixture, HandledEventStopsDelivery)
{
    AddEach("ABC");
    Find('B')->action = [](void* event) {
        // The last delivery passes no event, so there is no header to mark and all three receivers
        // are called.
        if (event)
            static_cast<ZuEventHeader*>(event)->handled = true;
    };
    ZuEventHeader event{7, false};
    EXPECT_EQ(Fire(&event), "AB");
    EXPECT_TRUE(ZuIsEventHandled(&event));
    EXPECT_EQ(Fire(nullptr), "ABC");
    EXPECT_FALSE(ZuIsEventHandled(nullptr));
}

TEST_F(CallbackFixture, MaskedDeliveryIgnoresTheHandledFlag)
{
    // A answers to bit 1, B to bit 2 and C to both. Mask 2 reaches B and C, mask 1 reaches A and
    // C, and the flag set by B holds back neither C nor the second delivery.
    Add('A', 0x1);
    Add('B', 0x2)->action = [](void* event) { static_cast<ZuEventHeader*>(event)->handled = true; };
    Add('C', 0x3);
    ZuEventHeader event{0, false};
    log.clear();
    list->FireMasked(0, &event, 0x2);
    EXPECT_EQ(log, "BC");
    log.clear();
    list->FireMasked(0, &event, 0x1);
    EXPECT_EQ(log, "AC");
}

TEST_F(CallbackFixture, RemoveMatchesReceiverAndFunction)
{
    Receiver* a = Add('A');
    // The receiver is the same but the function differs, so the entry must stay.
    auto other = [](void*, intptr_t, void*) {};
    EXPECT_FALSE(list->Remove(a, other));
    EXPECT_FALSE(list->Remove(nullptr, Deliver));
    EXPECT_TRUE(list->Remove(a, Deliver));
    EXPECT_FALSE(list->Remove(a, Deliver));
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(CallbackFixture, FlushPostedDeliversNewestFirstAndFreesRecords)
{
    struct Seen
    {
        std::string order;
        intptr_t kind = -1;
    } seen;
    auto record = [](void* receiver, intptr_t kind, void* event) {
        auto* s = static_cast<Seen*>(receiver);
        auto* posted = static_cast<ZuPostedEvent*>(event);
        EXPECT_EQ(posted->header.kind, ZuPostedEvent::Kind);
        s->order += char('0' + posted->data1);
        s->kind = kind;
    };
    for (int32_t i = 1; i <= 2; ++i) {
        auto* posted = new ZuPostedEvent;
        ZuFillPostedEvent(posted, i, 0);
        // The record travels as the data of the entry and reaches the function as its event. The
        // test does not delete it, because FlushPosted does.
        list->AddWithData(&seen, record, reinterpret_cast<intptr_t>(posted));
    }
    EXPECT_TRUE(list->FlushPosted());
    EXPECT_EQ(seen.order, "21");
    EXPECT_EQ(seen.kind, 0);
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(CallbackFixture, FlushInsideFireEndsTheOuterWalk)
{
    AddEach("AB");
    Find('A')->action = [this](void*) { list->FlushPosted(); };
    Receiver* c = Make('C');
    // FlushPosted frees the record of every node it delivers.
    list->AddWithData(c, Deliver, reinterpret_cast<intptr_t>(new ZuPostedEvent{}));
    // A is logged by the outer walk, then C, B and A by the flush. The second call of A flushes
    // again but adds no letter, and the outer walk does not go on to B.
    EXPECT_EQ(Fire(), "ACBA") << "the outer walk calls A, whose flush takes the newest first";
    EXPECT_EQ(list->GetCount(), 0);
}

TEST(ZuCallbackReceiver, CallsTheInterfaceUnlessNull)
{
    struct Answer : IZuCallbackReceiver
    {
        intptr_t OnCallback(intptr_t kind, void*) override { return kind + 1; }
    } answer;
    // An answer of kind + 1 shows both that the kind arrived and that the result came back: 41
    // gives 42.
    EXPECT_EQ(ZuCallReceiver(&answer, 41, nullptr), 42);
    EXPECT_EQ(ZuCallReceiver(nullptr, 41, nullptr), 0);
}

} // namespace
