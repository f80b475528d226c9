/*
 * Checks how edits of a curve change its keys, default value, stamps and cached value, and what
 * its receivers hear about it. Most tests attach an EventLog, edit, and compare the recorded type,
 * index range and count. An edit made with callbacks on is announced at once; inside a
 * KeyModifyBegin and KeyModifyEnd pair, changes merge into one pending event that the outermost
 * end delivers. Filling usually comes before attaching, so the setup leaves no entries.
 */
#include "CurveFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace curvetest;

TEST(ZuFCurveEditTest, BracketAnnouncesOnce)
{
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}});
    EventLog log;
    log.Attach(curve);
    EXPECT_TRUE(curve.KeyModifyBegin());
    EXPECT_FALSE(curve.KeyModifyBegin()); // nested: callbacks already off
    // The shuffled order shows that first and last are the lowest and highest index touched, not
    // the first and last edit in time: the edits start at 4 and end at 3, yet the range is 0 to 9.
    for (int i : {4, 2, 9, 0, 5, 6, 7, 8, 1, 3})
        curve.KeySetValue(i, 1.0f);
    // Closes the nested begin. Callbacks stay off until the outer end, so nothing may be recorded
    // yet.
    curve.KeyModifyEnd();
    EXPECT_TRUE(log.entries.empty());
    curve.KeyModifyEnd();
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].type, 0x2010);
    EXPECT_EQ(log.entries[0].count, 10);
    EXPECT_EQ(log.entries[0].first, 0);
    EXPECT_EQ(log.entries[0].last, 9);

    log.Clear();
    // Without a bracket there is no merging: ten edits give ten entries.
    for (int i = 0; i < 10; ++i)
        curve.KeySetValue(i, 2.0f);
    EXPECT_EQ(log.entries.size(), 10u);
    curve.KeyModifyEnd(); // an end without a begin changes nothing
    EXPECT_TRUE(curve.IsCallbackEnabled());
}

// Values written through the keys and then recorded as set leave the
// events, stamps and values that setting them one by one leaves, after what
// the bracket held before and with callbacks on.
TEST(ZuFCurveEditTest, ValuesRecordedAsSetGiveTheEventsOfSettingThem)
{
    struct Case
    {
        const char* name;
        bool bracket;
        int before;  // -2 nothing, -1 a default value edit, else KeySetValue at that key
        int first;
        int last;
    };
    // The cases vary what is pending when the range arrives. After key 7, the range 2 to 5 has to
    // widen to 2 to 7; after key 1, the range 3 to 8 becomes 1 to 8; after a default value edit
    // the first index is already -1. In the case "none" the first index is above the last, so no
    // key is written and the call must add nothing.
    const Case cases[] = {
        {"fresh bracket", true, -2, 0, 9},   {"later keys first", true, 7, 2, 5},
        {"earlier key first", true, 1, 3, 8}, {"whole curve first", true, -1, 0, 4},
        {"one key", true, -2, 6, 6},         {"none", true, 3, 5, 4},
        {"callbacks on", false, -2, 2, 7},
    };
    for (const Case& c : cases) {
        // Both curves get the same keys and the same history. They differ in the way the range is
        // written, so whatever KeySetValue does serves as the expected result.
        ZuFCurve one, recorded;
        EventLog oneLog, recordedLog;
        for (ZuFCurve* curve : {&one, &recorded})
            Fill(*curve, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}});
        oneLog.Attach(one);
        recordedLog.Attach(recorded);
        for (ZuFCurve* curve : {&one, &recorded}) {
            // What evaluation keeps of the keys must not outlive the writes.
            curve->Evaluate(ZuTime(ZuTimeTicksPerSecond * 5 / 2));
            if (c.bracket)
                curve->KeyModifyBegin();
            if (c.before == -1)
                curve->SetDefaultValue(4.0f);
            else if (c.before >= 0)
                curve->KeySetValue(c.before, 20.0f);
        }
        // One curve is set key by key. In the other the values are written straight into the
        // records, which the curve cannot notice until KeyValuesSet reports the range after the
        // writes.
        for (int i = c.first; i <= c.last; ++i) {
            one.KeySetValue(i, float(10 * i));
            recorded.KeyGetPtr(i)->SetValue(float(10 * i));
        }
        recorded.KeyValuesSet(c.first, c.last);
        for (ZuFCurve* curve : {&one, &recorded}) {
            if (c.bracket)
                curve->KeyModifyEnd();
        }
        // The counts must match before the loop, which indexes both lists. With callbacks on, the
        // range 2 to 7 makes six separate edits on the reference curve, and the single call has to
        // leave just as many entries.
        ASSERT_EQ(recordedLog.entries.size(), oneLog.entries.size()) << c.name;
        for (std::size_t e = 0; e < oneLog.entries.size(); ++e) {
            EXPECT_EQ(recordedLog.entries[e].type, oneLog.entries[e].type) << c.name;
            EXPECT_EQ(recordedLog.entries[e].first, oneLog.entries[e].first) << c.name;
            EXPECT_EQ(recordedLog.entries[e].last, oneLog.entries[e].last) << c.name;
            EXPECT_EQ(recordedLog.entries[e].count, oneLog.entries[e].count) << c.name;
        }
        EXPECT_EQ(recorded.GetUpdateStamp(), one.GetUpdateStamp()) << c.name;
        // Samples each half second from 0 to 9 s, on the keys and midway between them, so a stale
        // segment kept from the evaluation before the writes would show.
        for (int t = 0; t <= 18; ++t) {
            const ZuTime time(ZuTimeTicksPerSecond * t / 2);
            EXPECT_EQ(recorded.Evaluate(time), one.Evaluate(time)) << c.name << " " << t;
        }
    }
}

TEST(ZuFCurveEditTest, WholeCurveIndexIsNotNarrowedLater)
{
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {1, 1}, {2, 2}});
    EventLog log;
    log.Attach(curve);
    // An edit of the curve as a whole has no key index and reports -1 as the first one.
    curve.SetDefaultValue(4.0f);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].type, 0x0001);
    EXPECT_EQ(log.entries[0].first, -1);
    log.Clear();
    curve.KeyModifyBegin();
    // The whole-curve edit comes first, then keys 2 and 1. The first index has to stay at -1
    // instead of becoming 1, while the last one still grows to 2.
    curve.SetPostExtrapolation(2);
    curve.KeySetValue(2, 1.0f);
    curve.KeySetValue(1, 1.0f);
    curve.KeyModifyEnd();
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].type, 0xA010);
    EXPECT_EQ(log.entries[0].first, -1);
    EXPECT_EQ(log.entries[0].last, 2);
}

TEST(ZuFCurveEditTest, SilentDefaultWriteAnnouncesNothingAndKeepsWhatWasPending)
{
    ZuFCurve curve;
    EventLog log;
    log.Attach(curve);
    // Fills the cache with the default 0 before the silent write, so that the later call at the
    // same time would return 0 if the write did not invalidate it.
    EXPECT_EQ(curve.EvaluateCached(ZuTime(0)), 0.0f);
    int stamp = curve.GetUpdateStamp();
    curve.SetDefaultValueSilently(3.0f);
    EXPECT_EQ(curve.GetValue(), 3.0f);
    EXPECT_EQ(curve.GetUpdateStamp(), stamp + 1);
    EXPECT_EQ(curve.EvaluateCached(ZuTime(0)), 3.0f); // the cached value is stale
    EXPECT_TRUE(log.entries.empty());
    EXPECT_TRUE(curve.IsCallbackEnabled());

    // Inside an open bracket the bracket stays open and its change pending.
    curve.KeyModifyBegin();
    // This edit is the one pending change. The count of 1 checked below shows that the silent
    // write neither adds to the event nor drops it.
    curve.SetPostExtrapolation(2);
    curve.SetDefaultValueSilently(4.0f);
    EXPECT_FALSE(curve.IsCallbackEnabled());
    EXPECT_EQ(curve.GetEvent().mEventCount, 1);
    EXPECT_TRUE(log.entries.empty());
    curve.KeyModifyEnd();
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].type, ZuFCurveEvent::eKeyAttributes);
    EXPECT_EQ(curve.GetValue(), 4.0f);

    // Notifications switched off stay off, with nothing to announce later.
    log.Clear();
    // With callbacks off an ordinary edit would wait and be announced on switching them back on.
    // The count of 0 shows that the silent write leaves nothing waiting.
    curve.CallbackEnable(false);
    curve.SetDefaultValueSilently(5.0f);
    EXPECT_EQ(curve.GetEvent().mEventCount, 0);
    curve.CallbackEnable(true);
    EXPECT_TRUE(log.entries.empty());
}

TEST(ZuFCurveEditTest, UpdateStampSeparatesSelection)
{
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {1, 1}});
    int stamp = curve.GetUpdateStamp();
    int keyStamp = curve.GetKeyUpdateStamp();
    curve.KeySetSelected(1, true);
    // Selecting adds 0x10000 to the stamp and a value edit adds 1, so after both the difference is
    // 0x10001. The key stamp follows the value edit alone, which lets a user of the keys ignore
    // selection changes.
    EXPECT_EQ(curve.GetUpdateStamp() - stamp, 0x10000);
    EXPECT_EQ(curve.GetKeyUpdateStamp(), keyStamp);
    curve.KeySetValue(0, 3.0f);
    EXPECT_EQ(curve.GetUpdateStamp() - stamp, 0x10001);
    EXPECT_EQ(curve.GetKeyUpdateStamp(), keyStamp + 1);
    EXPECT_EQ(curve.KeyGetSelectionCount(), 1);
}

TEST(ZuFCurveEditTest, RemovingKeys)
{
    ZuFCurve curve;
    EventLog log;
    Fill(curve, {{0, 5}});
    log.Attach(curve);
    // An event range or a default value has to survive the last key: the curve goes on giving 5
    // where the key did. Removing from the now empty curve fails by index as well as by range.
    EXPECT_TRUE(curve.KeyRemoveAt(0));
    EXPECT_EQ(curve.GetValue(), 5.0f); // the only key's value stays as the default
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].type, 0x1011);
    EXPECT_FALSE(curve.KeyRemoveAt(0));
    EXPECT_FALSE(curve.KeyRemove(0, 0));

    log.Clear();
    curve.KeyClear(); // empty: still announces removal at 0 and 0
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].type, 0x1010);
    // Clearing an empty curve makes two changes that arrive as one entry, and the range is 0 to 0
    // instead of the -1 of a whole-curve edit.
    EXPECT_EQ(log.entries[0].count, 2);
    EXPECT_EQ(log.entries[0].first, 0);
    EXPECT_EQ(log.entries[0].last, 0);
}

TEST(ZuFCurveEditTest, RemovingAKeyKeepsTheNextLeftTangent)
{
    ZuFCurve curve;
    // Break tangents let the two sides of a key differ. Key k gets k + 0.5 on the right and -k on
    // the left, so each slope tells which key and side it came from.
    Fill(curve, {{0, 0}, {1, 1}, {2, 4}, {3, 2}, {4, 7}, {5, 3}}, Key::eInterpolationCubic, Key::eTangentBreak);
    for (int k = 0; k < 6; ++k) {
        curve.KeySetRightDerivative(k, float(k) + 0.5f);
        curve.KeySetLeftDerivative(k, -float(k));
    }
    float left4 = curve.KeyGetLeftDerivative(4);
    EXPECT_EQ(left4, -4.0f);
    // A record also holds data for the left side of the key after it, so dropping record 3 alone
    // would change how old key 4 arrives. That key moves to index 3 and must keep its left slope
    // of -4, while key 2 keeps 2.5 on its right.
    EXPECT_TRUE(curve.KeyRemoveAt(3));
    EXPECT_EQ(curve.KeyGetCount(), 5);
    EXPECT_EQ(curve.KeyGetLeftDerivative(3), left4);
    EXPECT_EQ(curve.KeyGetValue(3), 7.0f);
    EXPECT_EQ(curve.KeyGetRightDerivative(2), 2.5f);
}

TEST(ZuFCurveEditTest, RemovingRangesAcrossBlocks)
{
    ZuFCurve curve;
    for (int i = 0; i < 120; ++i)
        curve.KeyAppend(Sec(i), float(i));
    // The counter is static and covers the key memory of more than this curve, so the test
    // measures the difference across the removal.
    int used = ZuFCurve::GetKeyMemoryUsed();
    EventLog log;
    log.Attach(curve);
    EXPECT_TRUE(curve.KeyRemove(10, 89)); // blocks 1 and 2 lie wholly inside
    EXPECT_EQ(used - ZuFCurve::GetKeyMemoryUsed(), 2 * 1024);
    EXPECT_EQ(curve.KeyGetCount(), 40);
    EXPECT_TRUE(curve.CheckKeyBlocks());
    // Keys 0 to 9 stay in place and the rest move down by 80, so index 10 now holds the value 90.
    // That leaves 120 - 80 = 40 keys.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(curve.KeyGetValue(i), float(i < 10 ? i : i + 80)) << i;
    // One announcement: the removal, with the restored tangent of key 10.
    ASSERT_EQ(log.entries.size(), 1u);
    // The restored tangent may set further bits in the merged event, so only the bits of the mask
    // are checked.
    EXPECT_EQ(log.entries[0].type & 0x1010, 0x1010);
    EXPECT_EQ(log.entries[0].last, 89);

    // A reversed range counts as success although nothing is removed.
    EXPECT_TRUE(curve.KeyRemove(5, 3)); // first after last: nothing
    EXPECT_EQ(curve.KeyGetCount(), 40);
    EXPECT_TRUE(curve.KeyRemove(-3, 1000)); // clamped: everything
    EXPECT_EQ(curve.KeyGetCount(), 0);
    EXPECT_EQ(curve.GetValue(), 0.0f);
}

TEST(ZuFCurveEditTest, RemoveBetweenKeepsTheEnds)
{
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    // The range is open at both ends: keys exactly at 1 s and 3 s stay and the one at 2 s goes.
    // The second range, 0.5 to 3.5, falls between keys, so it takes both of those and leaves the
    // keys at 0 s and 4 s.
    EXPECT_TRUE(curve.KeyRemoveBetween(Sec(1), Sec(3)));
    ASSERT_EQ(curve.KeyGetCount(), 4);
    EXPECT_EQ(curve.KeyGetValue(1), 1.0f);
    EXPECT_EQ(curve.KeyGetValue(2), 3.0f);
    EXPECT_TRUE(curve.KeyRemoveBetween(Sec(0.5), Sec(3.5)));
    EXPECT_EQ(curve.KeyGetCount(), 2);
    EXPECT_TRUE(curve.KeyRemoveBetween(Sec(5), Sec(9))); // nothing inside
    EXPECT_EQ(curve.KeyGetCount(), 2);
    // A range without keys is still a success, but a curve without keys is not.
    ZuFCurve empty;
    EXPECT_FALSE(empty.KeyRemoveBetween(Sec(0), Sec(1)));
}

TEST(ZuFCurveEditTest, DestroyAnnouncesAfterTheRemoval)
{
    // The log outlives the curve here. It forgets a curve on an event with the destroyed flag, so
    // its destructor makes no call into memory that is gone.
    EventLog log;
    ZuFCurve* curve = ZuFCurve::Create();
    ASSERT_NE(curve, nullptr);
    Fill(*curve, {{0, 0}, {1, 1}});
    log.Attach(*curve);
    ZuFCurve::Destroy(curve);
    ZuFCurve::Destroy(nullptr);
    ASSERT_EQ(log.entries.size(), 2u);
    // The keys are removed first, with an announcement of their own, and the destruction follows
    // as a separate whole-curve event. The second Destroy, on null, adds no entry.
    EXPECT_EQ(log.entries[0].type, 0x1010);
    EXPECT_EQ(log.entries[1].type, 0x0200);
    EXPECT_EQ(log.entries[1].first, -1);
}

// A receiver that removes receivers, or adds one, while it is called.
struct Meddler
{
    ZuFCurve* curve = nullptr;
    std::vector<Meddler*> removes;
    bool addsLog = false;
    EventLog* log = nullptr;
    int calls = 0;

    static void Call(ZuFCurve* curve, ZuFCurveEvent*, void* object)
    {
        // Removals come before the optional attachment. The flag is cleared after the first call,
        // so the log is attached at most once and later deliveries do not register it again.
        auto* self = static_cast<Meddler*>(object);
        ++self->calls;
        for (Meddler* other : self->removes)
            curve->RemoveCallback(Call, other);
        if (self->addsLog)
            self->log->Attach(*curve);
        self->addsLog = false;
    }
};

TEST(ZuFCurveEditTest, DeliveryOverASnapshot)
{
    ZuFCurve curve;
    Fill(curve, {{0, 0}});
    Meddler a, b, c;
    // Receiver a is registered first and thus called first. It takes itself out during its own
    // call, which must not disturb the delivery in progress.
    a.removes = {&a, &b, &c}; // removes everyone, itself included
    curve.AddCallback(Meddler::Call, &a);
    curve.AddCallback(Meddler::Call, &b);
    curve.AddCallback(Meddler::Call, &c);
    curve.KeySetValue(0, 1.0f);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 0); // removed before their turn: not called
    EXPECT_EQ(c.calls, 0);
    EXPECT_EQ(curve.GetCallbackCount(), 0);

    EventLog log;
    Meddler adder;
    adder.addsLog = true;
    adder.log = &log;
    curve.AddCallback(Meddler::Call, &adder);
    // The log is attached while this edit is being delivered and hears nothing of it. The next
    // edit reaches both the log and the receiver that added it.
    curve.KeySetValue(0, 2.0f);
    EXPECT_EQ(log.entries.size(), 0u); // added during the delivery: hears the next one
    curve.KeySetValue(0, 3.0f);
    EXPECT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(adder.calls, 2);

    curve.RemoveCallback(Meddler::Call, &c); // absent: nothing
    // After detaching, a further edit leaves the log at its one entry.
    log.Detach(curve);
    curve.KeySetValue(0, 4.0f);
    EXPECT_EQ(log.entries.size(), 1u);
}

TEST(ZuFCurveEditTest, ManyReceiversAreAllCalled)
{
    ZuFCurve curve;
    // The addresses of the logs are registered with the curve, so the vector must not grow once
    // they are attached. It is declared after the curve and therefore destroyed first, which lets
    // each log detach from a living curve.
    std::vector<EventLog> logs(20); // reserved whole: the logs do not move
    for (EventLog& log : logs)
        log.Attach(curve);
    curve.SetDefaultValue(1.0f);
    for (const EventLog& log : logs)
        EXPECT_EQ(log.entries.size(), 1u);
}

TEST(ZuFCurveEditTest, ReceiversKeepTheirOrderAsTheyComeAndGo)
{
    // The string is static so that the lambda can use it without a capture; a lambda with a
    // capture would not convert to a plain callback pointer. Each call appends the letter its
    // object points to.
    static std::string order;
    auto call = [](ZuFCurve*, ZuFCurveEvent*, void* object) { order += *static_cast<const char*>(object); };
    const char names[] = "ABCD";
    ZuFCurve curve;
    for (int i = 0; i < 3; ++i)
        curve.AddCallback(call, const_cast<char*>(&names[i]));
    // The steps build on one another, and -1 means no action. Receivers are taken from the front,
    // the middle and the end, then the list is emptied and used again. The function is the same
    // throughout, so the object pointer alone tells which receiver to remove.
    const struct
    {
        int add;
        int remove;
        const char* expected;
    } steps[] = {
        {-1, -1, "ABC"}, {-1, 0, "BC"}, {3, -1, "BCD"}, {-1, 2, "BD"}, {-1, 1, "D"}, {-1, 3, ""}, {0, -1, "A"},
    };
    for (const auto& s : steps) {
        if (s.add >= 0)
            curve.AddCallback(call, const_cast<char*>(&names[s.add]));
        if (s.remove >= 0)
            curve.RemoveCallback(call, const_cast<char*>(&names[s.remove]));
        order.clear();
        curve.SetDefaultValue(1.0f);
        EXPECT_EQ(order, s.expected);
        // Each receiver adds one letter, so the length of the string is the number of receivers
        // called.
        EXPECT_EQ(curve.GetCallbackCount(), int(order.size()));
    }
}

TEST(ZuFCurveEditTest, CallbackEnableAndEventClear)
{
    ZuFCurve curve;
    EventLog log;
    log.Attach(curve);
    curve.CallbackEnable(false);
    // With callbacks off the edit stays pending. Clearing it discards the announcement but not the
    // value; without the clearing, as in the second round, switching callbacks on delivers it.
    curve.SetDefaultValue(1.0f);
    curve.EventClear(); // a caller writing its own value silences it
    curve.CallbackEnable(true);
    EXPECT_TRUE(log.entries.empty());
    curve.CallbackEnable(false);
    curve.SetDefaultValue(2.0f);
    curve.CallbackEnable(true);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].type, 1);
}

TEST(ZuFCurveEditTest, KeySetAppendsOnlyIntoReservedRoom)
{
    ZuFCurve curve;
    EventLog log;
    log.Attach(curve);
    // An index equal to the key count appends, but just when ResizeKeyBuffer has made room. Index
    // 5 fails later even with room, because it would leave a gap after the single key.
    EXPECT_FALSE(curve.KeySet(0, Sec(0), 1.0f, Key::eInterpolationLinear, 0, 0, 0, 0, 0.3f, 0.3f, 0, 0));
    ASSERT_TRUE(curve.ResizeKeyBuffer(2));
    EXPECT_TRUE(curve.KeySet(0, Sec(0), 1.0f, Key::eInterpolationLinear, 0, 0, 0, 0, 0.3f, 0.3f, 0, 0));
    EXPECT_FALSE(curve.KeySet(5, Sec(1), 1.0f, Key::eInterpolationLinear, 0, 0, 0, 0, 0.3f, 0.3f, 0, 0));
    EXPECT_TRUE(curve.KeySetTCB(1, Sec(1), 2.0f, 0.5f, 0.0f, 0.0f));
    EXPECT_EQ(curve.KeyGetCount(), 2);
    ASSERT_EQ(log.entries.size(), 4u);
    // The last entry comes from the TCB key appended at index 1. Setting an existing key, as done
    // next, reports a different type from appending one.
    EXPECT_EQ(log.entries[3].type, 0x810);
    EXPECT_EQ(log.entries[3].first, 1);
    EXPECT_TRUE(curve.KeySet(0, Sec(0), 5.0f, Key::eInterpolationLinear, 0, 0, 0, 0, 0.3f, 0.3f, 0, 0));
    EXPECT_EQ(log.entries.back().type, 0xE010);
}

TEST(ZuFCurveEditTest, BulkValueEdits)
{
    ZuFCurve curve;
    EventLog log;
    log.Attach(curve);
    // On a curve without keys the edits that are not limited to the selection act on the default
    // value: it is multiplied, then set to 3. Scaling derivatives has nothing to act on and leaves
    // it alone.
    curve.KeyMultValues(false, 2.0f);
    curve.KeySetValues(false, 3.0f);
    EXPECT_EQ(curve.GetValue(), 3.0f);
    EXPECT_TRUE(curve.KeyMultDerivatives(false, 2.0f)); // no keys: nothing
    EXPECT_EQ(curve.GetValue(), 3.0f);

    Fill(curve, {{0, 1}, {1, 2}, {2, 3}}, Key::eInterpolationCubic, Key::eTangentUser);
    curve.KeySetRightDerivative(0, 1.0f);
    // Keys 0 and 2 end up selected and key 1 does not. Scaling the selection by 2 turns the values
    // 1, 2, 3 into 2, 2, 6 and doubles the slope of key 0 along with its value.
    curve.KeySelectAll();
    curve.KeySetSelected(1, false);
    log.Clear();
    curve.KeyScaleValue(true, 2.0f);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].type, 0xA010);
    EXPECT_EQ(curve.KeyGetValue(0), 2.0f);
    EXPECT_EQ(curve.KeyGetValue(1), 2.0f);
    EXPECT_EQ(curve.KeyGetValue(2), 6.0f);
    EXPECT_EQ(curve.KeyGetRightDerivative(0), 2.0f);
    EXPECT_EQ(curve.GetValue(), 3.0f); // selected only: the default stays

    // Without the selection limit the default is scaled too, from 3 to 1.5, and the keys become 1,
    // 1, 3. Setting the selection to 9 afterwards passes over key 1, which stays at 1.
    curve.KeyMultValues(false, 0.5f);
    EXPECT_EQ(curve.GetValue(), 1.5f);
    EXPECT_EQ(curve.KeyGetValue(2), 3.0f);
    curve.KeySetValues(true, 9.0f);
    EXPECT_EQ(curve.KeyGetValue(1), 1.0f);
    EXPECT_EQ(curve.KeyGetValue(2), 9.0f);
    curve.KeyUnselectAll();
    EXPECT_EQ(curve.KeyGetSelectionCount(), 0);
    curve.KeySetTangentMarks(1, 0x100000);
    curve.KeyClearTangentMarks();
    EXPECT_EQ(curve.KeyGetTangentMarks(1), 0);
}

TEST(ZuFCurveEditTest, CopyAndClone)
{
    ZuFCurve source;
    for (int i = 0; i < 30; ++i)
        source.KeyAppend(Sec(i), float(i * i));
    float red[3] = {1.0f, 0.0f, 0.0f};
    source.SetColor(red);
    source.SetTag(42);
    source.SetPreExtrapolation(3);
    source.SetPostExtrapolationCount(-1);
    source.SetDefaultValue(6.0f);

    ZuFCurve copy;
    // The target starts with a key of its own, so the copy has to replace what was there, not add
    // to it. The last value checked is 29 * 29 = 841.
    Fill(copy, {{0, 0}});
    EXPECT_TRUE(copy.CopyFrom(source, true));
    EXPECT_EQ(copy.KeyGetCount(), 30);
    EXPECT_EQ(copy.KeyGetValue(29), 841.0f);
    EXPECT_EQ(copy.GetTag(), 42);
    EXPECT_EQ(copy.GetPreExtrapolation(), 3);
    EXPECT_EQ(copy.GetPostExtrapolationCount(), -1);
    EXPECT_EQ(copy.GetColor()[1], 0.0f);
    EXPECT_EQ(copy.GetValue(), 6.0f);
    EXPECT_TRUE(copy.CheckKeyBlocks());
    EXPECT_TRUE(copy.CopyFrom(copy, true)); // itself: unchanged
    EXPECT_EQ(copy.KeyGetCount(), 30);

    // Without keys the copy still takes over the attributes, and the 30 keys the target held
    // before are gone.
    EXPECT_TRUE(copy.CopyFrom(source, false));
    EXPECT_EQ(copy.KeyGetCount(), 0);
    EXPECT_EQ(copy.GetValue(), 6.0f);

    // The full time range gives a curve with its keys. A limited range, as below, gives
    // attributes, default value and update stamp but no keys, even though source keys lie inside
    // it. The caller destroys both results.
    ZuFCurve* whole = source.Copy(ZuTimeMinusInfinite, ZuTimeInfinite);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->KeyGetCount(), 30);
    ZuFCurve::Destroy(whole);
    ZuFCurve* part = source.Copy(Sec(0), Sec(10));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->KeyGetCount(), 0);
    EXPECT_EQ(part->GetValue(), 6.0f);
    EXPECT_EQ(part->GetTag(), 42);
    EXPECT_EQ(part->GetUpdateStamp(), source.GetUpdateStamp());
    ZuFCurve::Destroy(part);
}

TEST(ZuFCurveEditTest, CandidateSlotAndCache)
{
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {1, 10}}, Key::eInterpolationLinear);
    EXPECT_FALSE(curve.IsCandidateSet());
    EXPECT_FLOAT_EQ(curve.EvaluateCached(Sec(0.5)), 5.0f);
    // EvaluateCached leaves its result in the candidate slot, so the slot counts as set although
    // no candidate was given.
    EXPECT_TRUE(curve.IsCandidateSet());
    // A single edit outside a bracket must not leave a stale cached value.
    curve.KeySetValue(1, 20.0f);
    EXPECT_FLOAT_EQ(curve.EvaluateCached(Sec(0.5)), 10.0f);
    // A candidate set for a time is returned as it is.
    curve.SetCandidate(Sec(0.5), 99.0);
    // An edit of the keys drops a cached result but not a candidate set by hand: 99 is still
    // returned for that time until ClearCandidate.
    curve.KeySetValue(1, 30.0f);
    EXPECT_EQ(curve.EvaluateCached(Sec(0.5)), 99.0f);
    EXPECT_EQ(curve.GetCandidate(), 99.0);
    EXPECT_EQ(curve.GetCandidateTime(), Sec(0.5));
    curve.ClearCandidate();
    EXPECT_FALSE(curve.IsCandidateSet());
    // The end of time is no candidate: it is evaluated.
    EXPECT_FLOAT_EQ(curve.EvaluateCached(ZuTimeInfinite), 30.0f);
}

} // namespace
