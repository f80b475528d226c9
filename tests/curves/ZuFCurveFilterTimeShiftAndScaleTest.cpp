/*
 * Checks the filter that moves key times by a shift and a scale, on single curves, on an array of
 * curves and on a whole node tree. The tests set shift and scale, keep a copy of the curve where
 * one is needed, call Apply, and then compare key times, key contents and the error code and text.
 * A successful run may touch nothing but times, and a refused run has to leave the times as they
 * were. Shift and scale stay in the filter between calls, so one filter can be applied repeatedly.
 */
#include "CurveNodeFixture.h"
#include "FrameFixture.h"
#include "curves/ZuFCurveFilterTimeShiftAndScale.h"
#include "curves/ZuFCurveTools.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace curvetest;

// Goes with error code 1, which covers both a filter that has nothing to do and a move that is
// refused. Code 0 has a text of its own.
const char* const kUnchanged = "TimeShiftAndScaleFilter, No key were changed by filter.";

TEST(ZuFCurveFilterTimeShiftAndScaleTest, Defaults)
{
    ZuFCurveFilterTimeShiftAndScale filter;
    EXPECT_STREQ(filter.GetName(), "TimeShiftAndScaleFilter");
    EXPECT_EQ(filter.GetShift(), ZuTime());
    EXPECT_EQ(filter.GetScale(), 1.0);
    // The span is not opened, and Reset leaves shift and scale alone.
    EXPECT_EQ(filter.GetStartTime(), ZuTime());
    EXPECT_EQ(filter.GetStopTime(), ZuTime());
    filter.SetShift(Frames(2));
    filter.SetScale(3.0);
    filter.Reset();
    EXPECT_EQ(filter.GetShift(), Frames(2));
    EXPECT_EQ(filter.GetScale(), 3.0);
    EXPECT_EQ(filter.GetStopTime(), ZuTimeInfinite);
}

TEST(ZuFCurveFilterTimeShiftAndScaleTest, ShiftThenScale)
{
    // The new time is (time + shift) * scale. With a shift of 1 s and a scale of 0.5 the key at 3
    // s goes to (3 + 1) * 0.5 = 2 s; scaling first would give 2.5 s.
    struct Case
    {
        ZuTime shift;
        double scale;
        std::vector<double> from; // seconds
        std::vector<ZuTime> to;
    } cases[] = {
        {Frames(10), 1.0, {0, 1, 2.5}, {Frames(10), Sec(1) + Frames(10), Sec(2.5) + Frames(10)}},
        {ZuTime(), 2.0, {-1, 1, 1.5}, {Sec(-2), Sec(2), Sec(3)}},
        {Sec(1), 0.5, {-3, 3, 5}, {Sec(-1), Sec(2), Sec(3)}},
        {Sec(-2), 0.0, {1, 4}, {Sec(-1), Sec(2)}}, // a scale of 0 is ignored
        {Sec(1), -1.0, {1, 4}, {Sec(2), Sec(5)}},  // as is a negative one
        {ZuTime(1), 1.0, {0, 1}, {ZuTime(1), Sec(1) + ZuTime(1)}},
    };
    for (const Case& test : cases) {
        ZuFCurve curve;
        curve.ResizeKeyBuffer(int(test.from.size()));
        // Values differ from key to key, and the two slopes and the two weights differ from each
        // other, so keys or data slots that get mixed up show in the comparison below.
        for (size_t i = 0; i < test.from.size(); ++i)
            curve.KeySet(int(i), Sec(test.from[i]), float(i) + 1.0f, Key::eInterpolationCubic, Key::eTangentUser,
                         2.0f, -3.0f, 0, 0.2f, 0.4f, 0.0f, 0.0f);
        ZuFCurve before;
        before.CopyFrom(curve, true);
        ZuFCurveFilterTimeShiftAndScale filter;
        filter.SetShift(test.shift);
        filter.SetScale(test.scale);
        ASSERT_TRUE(filter.Apply(curve)) << test.scale;
        for (size_t i = 0; i < test.from.size(); ++i) {
            int k = int(i);
            EXPECT_EQ(curve.KeyGetTime(k), test.to[i]) << test.scale << " " << i;
            EXPECT_EQ(curve.KeyGetValue(k), before.KeyGetValue(k));
            EXPECT_EQ(curve.KeyGetPtr(k)->GetFlags(), before.KeyGetPtr(k)->GetFlags());
            // The raw slots are compared because stretching the times must not rescale slopes or
            // weights, even with a scale of 2.
            for (int d = 0; d < 4; ++d)
                EXPECT_EQ(curve.KeyGetRawData(k, d), before.KeyGetRawData(k, d));
        }
    }
}

TEST(ZuFCurveFilterTimeShiftAndScaleTest, RefusalsLeaveTheCurveUnchanged)
{
    // The limit cases are built from the largest time: top - 10 plus 10 is exactly infinity, and
    // top / 2 times 4 is twice the limit. In the last case 1000 and 1001 become 250 and 250.25,
    // which is the same tick.
    const int64_t top = ZuTimeInfinite.Get();
    struct Case
    {
        std::vector<int64_t> ticks;
        ZuTime shift;
        double scale;
        int code;
        const char* text;
    } cases[] = {
        {{0, 100}, ZuTime(), 1.0, 1, kUnchanged},
        {{0, 100}, ZuTime(), -1.0, 1, kUnchanged},
        {{0, 100}, ZuTime(), 0.0, 1, kUnchanged},
        {{}, ZuTime(), 1.0, 1, kUnchanged}, // the scale is looked at first
        {{}, ZuTime(5), 1.0, 0, "TimeShiftAndScaleFilter, No key to be filtered."},
        // Moves that would wrap or land on the open ends of the time line.
        {{0, top - 10}, ZuTime(10), 1.0, 1, kUnchanged},
        {{0, top - 10}, ZuTime(top), 1.0, 1, kUnchanged},
        {{-top + 5, 0}, ZuTime(-5), 1.0, 1, kUnchanged},
        {{0, top / 2}, ZuTime(), 4.0, 1, kUnchanged},
        // Keys one tick apart that the scale would bring together.
        {{1000, 1001, 5000}, ZuTime(), 0.25, 1, kUnchanged},
    };
    for (const Case& test : cases) {
        ZuFCurve curve;
        for (int64_t t : test.ticks)
            curve.KeyAppend(ZuTime(t), 1.0f);
        ZuFCurve before;
        before.CopyFrom(curve, true);
        ZuFCurveFilterTimeShiftAndScale filter;
        filter.SetShift(test.shift);
        filter.SetScale(test.scale);
        EXPECT_FALSE(filter.Apply(curve)) << test.scale;
        EXPECT_EQ(filter.GetErrorCode(), test.code);
        EXPECT_STREQ(filter.GetErrorText(), test.text);
        // A refusal holds for the whole curve. With keys at 0 and top - 10, the first could have
        // moved by 10 ticks, yet it stays too.
        EXPECT_EQ(KeyTimes(curve), KeyTimes(before));
    }
}

TEST(ZuFCurveFilterTimeShiftAndScaleTest, TreeShiftsEveryCurveInOneBracketEach)
{
    NodePtr tree = Transform(3);
    EventLog log;
    ZuFCurve* t[3];
    ZuFCurve* r[3];
    ZuFCurve* s[3];
    ASSERT_TRUE(tree->GetTransformCurves(t, r, s));
    // One curve of each group is watched, so the three entries expected below mean one event per
    // watched curve, although each has three keys that move.
    for (ZuFCurve* curve : {t[0], r[1], s[2]})
        log.Attach(*curve);
    ZuFCurveFilterTimeShiftAndScale filter;
    filter.SetShift(Sec(0.5));
    EXPECT_TRUE(filter.Apply(*tree, true));
    for (ZuFCurve** group : {t, r, s})
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(KeyTimes(*group[c]), (std::vector<ZuTime>{Sec(0.5), Sec(1.5), Sec(2.5)}));
    ASSERT_EQ(log.entries.size(), 3u);
    for (const auto& entry : log.entries)
        EXPECT_EQ(entry.type & ZuFCurveEvent::eKeyTime, ZuFCurveEvent::eKeyTime);

    // A null entry is skipped without making the call fail. The filter still holds its shift of
    // 0.5 s, so the first keys go on from 0.5 s to 1 s.
    ZuFCurve* curves[] = {t[0], nullptr, s[0]};
    EXPECT_TRUE(filter.Apply(curves, 3));
    EXPECT_EQ(t[0]->KeyGetTime(0), Sec(1.0));
    EXPECT_EQ(s[0]->KeyGetTime(0), Sec(1.0));
}

} // namespace
