/*
 * Covers the tick arithmetic of a time and the spans built from two times. A second is 46186158000
 * ticks in a signed 64-bit count, and the tests concentrate on the ends of that range. Conversion
 * from seconds and division saturate there, while addition, subtraction and multiplication wrap
 * around. The span tests then cover direction, membership and intersection for spans running
 * either way.
 */
#include "base/ZuTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
ZuTime T(int64_t ticks)
{
    return ZuTime(ticks);
}
} // namespace

TEST(ZuTimeTest, SecondsAndMilliseconds)
{
    ZuTime t;
    t.SetFromSeconds(1.0);
    EXPECT_EQ(t.Get(), 46186158000LL);
    EXPECT_EQ(t.ToSeconds(), 1.0);
    EXPECT_EQ(t.GetMilliSeconds(), 1000);

    t.SetFromSeconds(1.5);
    EXPECT_EQ(t.Get(), 69279237000LL);
    // About -0.05 ticks, which becomes 0 and not -1.
    t.SetFromSeconds(-1e-12);
    EXPECT_EQ(t.Get(), 0);

    // Milliseconds are cut toward zero: it takes a full -46186158 ticks to reach -1.
    EXPECT_EQ(T(-1).GetMilliSeconds(), 0);
    EXPECT_EQ(T(-46186158).GetMilliSeconds(), -1);
    EXPECT_EQ(ZuTimeTicksPerMinute, 2771169480000LL);
    EXPECT_EQ(ZuTimeTicksPerHour, 166270168800000LL);
}

// Not-a-number becomes 0. Too large values stop at INT64_MAX or -INT64_MAX, the same values as the
// infinite constants, so INT64_MIN is not a result here.
TEST(ZuTimeTest, SecondsToTicksSaturates)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double seconds; int64_t ticks; };
    const Case cases[] = {
        {std::nan(""), 0},
        {inf, INT64_MAX},
        {-inf, -INT64_MAX},
        {1e300, INT64_MAX},
        {-1e300, -INT64_MAX},
        // 2^63 ticks exactly is one beyond the range.
        {9223372036854775808.0 / 46186158000.0, INT64_MAX},
        {-2.5, -115465395000LL},
        {0.0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZuTimeSecondsToTicks(c.seconds), c.ticks) << c.seconds;
        ZuTime t;
        t.SetFromSeconds(c.seconds);
        EXPECT_EQ(t.Get(), c.ticks) << c.seconds;
    }
    EXPECT_EQ(ZuTimeInfinite.Get(), INT64_MAX);
    EXPECT_EQ(ZuTimeMinusInfinite.Get(), -INT64_MAX);
}

TEST(ZuTimeTest, ArithmeticWrapsAndComparesSigned)
{
    EXPECT_EQ((T(5) + T(7)).Get(), 12);
    EXPECT_EQ((T(5) - T(7)).Get(), -2);
    // Infinity is an ordinary number to the operators: one tick more wraps to the lowest value.
    EXPECT_EQ((ZuTimeInfinite + T(1)).Get(), INT64_MIN);
    EXPECT_EQ((T(INT64_MIN) - T(1)).Get(), INT64_MAX);
    EXPECT_EQ((T(3) * -4).Get(), -12);
    EXPECT_EQ((T(INT64_MAX) * 2).Get(), -2);
    EXPECT_EQ((T(1LL << 62) * T(4)).Get(), 0);
    EXPECT_EQ((T(-6) * T(7)).Get(), -42);

    ZuTime t(10);
    t += T(5);
    EXPECT_EQ(t.Get(), 15);
    t -= T(20);
    EXPECT_EQ(t.Get(), -5);

    EXPECT_TRUE(T(-1) < T(0));
    EXPECT_TRUE(ZuTimeMinusInfinite < ZuTimeInfinite);
    EXPECT_TRUE(T(3) >= T(3) && T(3) <= T(3) && T(4) > T(3) && T(4) != T(3) && T(3) == T(3));
}

// Quotients are cut toward zero. Division by 0 gives the infinity with the sign of the dividend,
// and 0 / 0 gives 0. INT64_MIN / -1 does not fit 64 bits and is undefined for plain integers, so
// it has to be caught before dividing.
TEST(ZuTimeTest, DivisionHasDefinedResultsEverywhere)
{
    struct Case { int64_t a; int64_t b; int64_t q; };
    const Case cases[] = {
        {7, 2, 3}, {-7, 2, -3}, {7, -2, -3},
        {5, 0, INT64_MAX}, {-5, 0, -INT64_MAX}, {0, 0, 0},
        {INT64_MIN, -1, INT64_MAX}, {INT64_MIN, 1, INT64_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ((T(c.a) / T(c.b)).Get(), c.q) << c.a << " / " << c.b;
}

TEST(ZuTimeTest, MinMaxAbsAndWholeUnits)
{
    EXPECT_EQ(ZuTimeMin(T(1), T(2)).Get(), 1);
    EXPECT_EQ(ZuTimeMax(T(1), T(2)).Get(), 2);

    // The positive counterpart of INT64_MIN does not exist in 64 bits, so the result stops at
    // INT64_MAX.
    EXPECT_EQ(ZuTimeAbs(INT64_MIN), INT64_MAX);
    EXPECT_EQ(ZuTimeAbs(-5), 5);
    EXPECT_EQ(ZuTimeAbs(5), 5);

    EXPECT_EQ(ZuTimeWholeSeconds(ZuTimeTicksPerSecond * 3 - 1), 2);
    // One tick short of -3 seconds is -2, as whole units are cut toward zero.
    EXPECT_EQ(ZuTimeWholeSeconds(-ZuTimeTicksPerSecond * 3 + 1), -2);
    EXPECT_EQ(ZuTimeWholeMinutes(ZuTimeTicksPerMinute * 2), 2);
    EXPECT_EQ(ZuTimeWholeHours(ZuTimeTicksPerHour - 1), 0);
}

TEST(ZuTimeTest, SpanDirectionAndInside)
{
    ZuTimeSpan none;
    EXPECT_EQ(none.GetStart().Get(), 0);
    EXPECT_EQ(none.GetStop().Get(), 0);
    // An empty span counts as forward.
    EXPECT_EQ(none.GetDirection(), 1);

    ZuTimeSpan forward;
    forward.Set(T(10), T(20));
    ZuTimeSpan backward(T(20), T(10));
    EXPECT_EQ(forward.GetDirection(), 1);
    EXPECT_EQ(backward.GetDirection(), -1);
    // Inside means from the smaller end up to, but not including, the larger one, whatever the
    // direction. So 20 is outside even for the backward span that starts there.
    for (const ZuTimeSpan& s : {forward, backward}) {
        EXPECT_TRUE(s.IsInside(T(10)));
        EXPECT_TRUE(s.IsInside(T(19)));
        EXPECT_FALSE(s.IsInside(T(20)));
        EXPECT_FALSE(s.IsInside(T(9)));
    }
    EXPECT_TRUE(forward != backward);
    EXPECT_FALSE(forward != ZuTimeSpan(T(10), T(20)));
}

// Spans that touch meet in an empty span at that point (10 to 10), while separate spans or
// opposite directions give 0 to 0. Two backward spans keep their direction: 20 to 5 and 15 to 0
// share 15 to 5.
TEST(ZuTimeTest, SpanIntersection)
{
    struct Case { int64_t a0, a1, b0, b1, r0, r1; };
    const Case cases[] = {
        {0, 10, 5, 15, 5, 10},
        {0, 10, 10, 20, 10, 10},
        {0, 10, 11, 20, 0, 0},
        {0, 10, 10, 0, 0, 0},
        {20, 5, 15, 0, 15, 5},
        {20, 15, 10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ZuTimeSpan r = ZuTimeSpan(T(c.a0), T(c.a1)).Intersect(ZuTimeSpan(T(c.b0), T(c.b1)));
        EXPECT_EQ(r.GetStart().Get(), c.r0) << c.a0 << "," << c.a1 << " x " << c.b0 << "," << c.b1;
        EXPECT_EQ(r.GetStop().Get(), c.r1) << c.a0 << "," << c.a1 << " x " << c.b0 << "," << c.b1;
    }
}
