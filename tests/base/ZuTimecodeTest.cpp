/*
 * Tests the conversion between ticks and timecode parts in the different time modes, including
 * those that skip frame numbers. Fixed tables check both directions against exact values, and a
 * random round trip then covers modes 1 to 13. Further tests cover residuals, unknown modes, the
 * single-part getters and snapping to frames. A mode of 0 stands for the global mode, which two of
 * the tests change.
 */
#include <random>

#include "TimeModeFixture.h"

namespace {

using ZuTimecodeTest = TimeModeFixture;

ZuTime Timecode(int h, int m, int s, int f, int d, int mode)
{
    ZuTime t;
    t.SetFromTimecode(h, m, s, f, d, mode);
    return t;
}

// The parts in the order GetTimecode returns them: hours, minutes, seconds, frames, field and
// residual. The defaulted comparison, which needs C++20, lets a whole set be checked at once.
struct Split
{
    int64_t h, m, s, f, d, r;
    bool operator==(const Split&) const = default;
};

Split SplitOf(ZuTime t, int mode)
{
    // Zeroed first, so that a failing GetTimecode leaves defined values for the comparison.
    Split p{};
    EXPECT_TRUE(t.GetTimecode(&p.h, &p.m, &p.s, &p.f, &p.d, &p.r, mode));
    return p;
}

// Modes 7, 8 and 13 skip frame numbers 0 and 1 in every minute not divisible by ten. At 30 frames
// per second ten minutes thus hold 18000 - 9 * 2 = 17982 frames and an hour 107892; at 24 they
// hold 14400 - 18 = 14382. The skipped numbers 0:01:00.00 and .01 are taken as .02, frame 1800.
TEST_F(ZuTimecodeTest, TimecodeToTicks)
{
    struct Case
    {
        int h, m, s, f, d, mode;
        int64_t ticks;
    } cases[] = {
        {0, 0, 1, 0, 0, 6, 46186158000},
        {0, 0, 0, 0, 1, 6, 769769300},
        {0, 0, 1, 0, 0, 9, 46232350020},
        {0, 0, 1, 0, 0, 13, 46232390400},
        {0, 0, 0, 5, 1, 1, 5 * 384884650LL},  // plain modes ignore the field
        {1, 0, 0, 0, 0, 12, 166270168800000},
        {0, 0, 0, 1000, 0, 12, 46186158000},
        // Drop-frame numbering in mode 8.
        {0, 0, 59, 29, 0, 8, 1799 * kFrame8},
        {0, 1, 0, 0, 0, 8, 1800 * kFrame8},
        {0, 1, 0, 1, 0, 8, 1800 * kFrame8},
        {0, 1, 0, 2, 0, 8, 1800 * kFrame8},
        {0, 10, 0, 0, 0, 8, 17982 * kFrame8},
        {1, 0, 0, 0, 0, 8, 107892 * kFrame8},
        {0, 1, 0, 2, 1, 8, 1800 * kFrame8 + 770539167},
        // Mode 13 drops on a 24-frame second.
        {0, 1, 0, 2, 0, 13, 1440 * kFrame13},
        {0, 10, 0, 0, 0, 13, 14382 * kFrame13},
        // Mode 7 drops on an exact 30 frames per second clock.
        {0, 10, 0, 0, 0, 7, 17982 * kFrame6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Timecode(c.h, c.m, c.s, c.f, c.d, c.mode).Get(), c.ticks)
            << c.h << ":" << c.m << ":" << c.s << "." << c.f << " field " << c.d << " mode " << c.mode;
    }
}

// Just the hours go negative: -1 tick is hour -1 with the other parts at their highest. The
// residual is counted in hundredths from the start of the frame, not of the field, so it stands at
// 50 right after the second field begins. Mode 12 reports field 0 even there.
TEST_F(ZuTimecodeTest, TicksToTimecode)
{
    struct Case
    {
        int64_t ticks;
        int mode;
        Split parts;
    } cases[] = {
        {1800 * kFrame8, 8, {0, 1, 0, 2, 0, 0}},
        {1799 * kFrame8, 8, {0, 0, 59, 29, 0, 0}},
        {17982 * kFrame8, 8, {0, 10, 0, 0, 0, 0}},
        {17981 * kFrame8, 8, {0, 9, 59, 29, 0, 0}},
        {107892 * kFrame8, 8, {1, 0, 0, 0, 0, 0}},
        {1440 * kFrame13, 13, {0, 1, 0, 2, 0, 0}},
        {-1, 6, {-1, 59, 59, 29, 1, 99}},
        {-kFrame8, 8, {-1, 59, 59, 29, 0, 0}},
        {46186158000 + 769769300 / 2, 6, {0, 0, 1, 0, 0, 25}},
        {46186158000 + 769769300 + 1, 6, {0, 0, 1, 0, 1, 50}},
        {46186158000 + 46186158 / 2, 12, {0, 0, 1, 0, 0, 50}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitOf(ZuTime(c.ticks), c.mode), c.parts) << c.ticks << " in mode " << c.mode;
    }
}

TEST_F(ZuTimecodeTest, RoundTripInEveryMode)
{
    // A fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 random(1);
    // Indexed by mode; entry 0 is a filler, since the loop starts at 1.
    const int perSecond[14] = {0, 120, 100, 60, 50, 48, 30, 30, 30, 30, 25, 24, 1000, 24};
    for (int mode = 1; mode <= 13; ++mode) {
        const bool drop = mode == 7 || mode == 8 || mode == 13;
        const bool fields = drop || mode == 6 || mode == 9 || mode == 10;
        for (int n = 0; n < 300; ++n) {
            int h = int(random() % 40) - 20, m = int(random() % 60), s = int(random() % 60);
            int f = int(random() % perSecond[mode]);
            // Left in, such a number would come back as 2 and fail the comparison.
            if (drop && s == 0 && m % 10 != 0 && f < 2)
                f = 2;  // frames 0 and 1 of a dropped minute are not numbered
            int residual = int(random() % 100);
            ZuTime t;
            t.SetFromTimecodeAndResidual(h, m, s, f, 0, residual, mode);
            // The field is not set separately here but follows from the residual: 50 or more falls
            // into the second field, in modes that have fields.
            Split expected{h, m, s, f, fields && residual >= 50 ? 1 : 0, residual};
            EXPECT_EQ(SplitOf(t, mode), expected) << "mode " << mode;

            // The same parts without the residual: ticks that sit on a frame or field start must
            // survive the trip exactly.
            ZuTime whole = Timecode(h, m, s, f, expected.d, mode);
            Split back = SplitOf(whole, mode);
            EXPECT_EQ(Timecode(int(back.h), int(back.m), int(back.s), int(back.f), int(back.d), mode), whole);
        }
    }
}

TEST_F(ZuTimecodeTest, ResidualAddsRoundedHundredths)
{
    ZuTime t;
    t.SetFromTimecodeAndResidual(0, 0, 0, 0, 0, 50, 6);
    EXPECT_EQ(t.Get(), 769769300);
    t.SetFromTimecodeAndResidual(0, 0, 0, 0, 0, 1, 1);
    // A hundredth of this frame is 3848846.5 ticks and is rounded up to 3848847.
    EXPECT_EQ(t.Get(), (384884650 + 99) / 100);
    t.SetFromTimecodeAndResidual(0, 0, 1, 0, 0, 0, 6);
    EXPECT_EQ(t.Get(), 46186158000);
}

TEST_F(ZuTimecodeTest, UnknownModesAndTheGlobalMode)
{
    ZuTime t(123);
    // With an unknown mode the setters leave the time alone, GetTimecode leaves its outputs alone,
    // and the getters answer 0.
    t.SetFromTimecode(0, 0, 1, 0, 0, 14);
    t.SetFromTimecodeAndResidual(0, 0, 1, 0, 0, 5, -1);
    EXPECT_EQ(t.Get(), 123);
    int64_t h = 7;
    EXPECT_FALSE(t.GetTimecode(&h, &h, &h, &h, &h, &h, 99));
    EXPECT_EQ(h, 7);
    EXPECT_EQ(t.GetFrame(false, 99), 0);
    EXPECT_EQ(t.GetFrame(true, 99), 0);
    EXPECT_EQ(t.GetField(true, 99), 0);

    ZuTime::SetGlobalTimeMode(10);
    // Mode 0 now means mode 10, so one frame is a 25th of a second.
    t.SetFromTimecode(0, 0, 0, 1, 0, 0);
    EXPECT_EQ(t.Get(), 1847446320);
    ZuTime::SetGlobalTimeMode(0);  // no valid global mode: mode 0 is unknown
    t.SetFromTimecode(0, 0, 5, 0, 0, 0);
    EXPECT_EQ(t.Get(), 1847446320);
}

// With true a getter returns the total since zero, with false just its own part of the timecode:
// 2:03:04 has minute 3 but 123 minutes in total. Total seconds do not depend on the mode, so the
// unknown mode 99 does no harm.
TEST_F(ZuTimecodeTest, PartGetters)
{
    ZuTime second(46186158000);
    EXPECT_EQ(second.GetFrame(true, 12), 1000);
    EXPECT_EQ(second.GetField(true, 12), 500);
    EXPECT_EQ(second.GetField(true, 6), 60);
    EXPECT_EQ(second.GetFrame(true, 0), 30);

    ZuTime t = Timecode(2, 3, 4, 5, 1, 6);
    EXPECT_EQ(t.GetHour(false), 2);
    EXPECT_EQ(t.GetMinute(false), 3);
    EXPECT_EQ(t.GetSecond(false), 4);
    EXPECT_EQ(t.GetFrame(false), 5);
    EXPECT_EQ(t.GetField(false), 1);
    EXPECT_EQ(t.GetResidual(), 50);
    EXPECT_EQ(t.GetMinute(true), 123);
    EXPECT_EQ(t.GetSecond(true, 99), 123 * 60 + 4);
    EXPECT_EQ(t.GetHour(true), 2);
}

// With false the time is cut to a whole frame. With true the results are those of adding half a
// frame and then cutting toward zero: -0.6 frames becomes -0.1 and so 0, and -1.6 becomes -1.1 and
// so -1.
TEST_F(ZuTimecodeTest, SnapOnFrame)
{
    const int64_t f = kFrame6;
    EXPECT_EQ(ZuTime(f / 2).SnapOnFrame(true).Get(), f);
    EXPECT_EQ(ZuTime(f * 49 / 100).SnapOnFrame(true).Get(), 0);
    EXPECT_EQ(ZuTime(f * 3 / 2).SnapOnFrame(false).Get(), f);
    EXPECT_EQ(ZuTime(-f * 6 / 10).SnapOnFrame(true).Get(), 0);
    EXPECT_EQ(ZuTime(-f * 16 / 10).SnapOnFrame(true).Get(), -f);
    // Beyond 2^31 frames the frame count stays whole.
    const int64_t far = (int64_t(1) << 32) * f;
    EXPECT_EQ(ZuTime(far + f / 3).SnapOnFrame(false).Get(), far);
    EXPECT_EQ(ZuTimeInfinite.SnapOnFrame(false).Get(), INT64_MAX / f * f);
    ZuTimeInfinite.SnapOnFrame(true);  // wraps without undefined behaviour
    // The frame length comes from the global mode, here 46186158 ticks.
    ZuTime::SetGlobalTimeMode(12);
    EXPECT_EQ(ZuTime(46186158 + 5).SnapOnFrame(false).Get(), 46186158);
}

} // namespace
