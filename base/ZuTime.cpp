/*
 * Turns seconds into ticks, divides tick counts and compares time spans. The values whose cast,
 * quotient or negation would be undefined are caught before the operation, so these results
 * saturate. The whole-unit helpers are plain divisions that truncate toward zero.
 */
#include "base/ZuTime.h"

#include <cmath>

int64_t ZuTimeSecondsToTicks(double seconds)
{
    // Casting NaN to an integer is undefined, and NaN would slip past both comparisons below.
    if (std::isnan(seconds))
        return 0;
    double ticks = seconds * double(ZuTimeTicksPerSecond);
    // 2^63 is exact as a double; INT64_MAX is not.
    constexpr double Limit = 9223372036854775808.0;
    if (ticks >= Limit)
        return INT64_MAX;
    if (ticks <= -Limit)
        return -INT64_MAX;
    return int64_t(ticks);
}

ZuTime ZuTime::operator/(const ZuTime& divisor) const
{
    int64_t d = divisor.m_ticks;
    if (d == 0)
        return m_ticks > 0 ? ZuTimeInfinite : m_ticks < 0 ? ZuTimeMinusInfinite : ZuTime();
    // This quotient would be 2^63, one more than int64_t can hold.
    if (d == -1 && m_ticks == INT64_MIN)
        return ZuTimeInfinite;
    return ZuTime(m_ticks / d);
}

int64_t ZuTimeAbs(int64_t ticks)
{
    if (ticks == INT64_MIN)
        return INT64_MAX;
    return ticks < 0 ? -ticks : ticks;
}

int64_t ZuTimeWholeSeconds(int64_t ticks)
{
    return ticks / ZuTimeTicksPerSecond;
}

int64_t ZuTimeWholeMinutes(int64_t ticks)
{
    return ticks / ZuTimeTicksPerMinute;
}

int64_t ZuTimeWholeHours(int64_t ticks)
{
    return ticks / ZuTimeTicksPerHour;
}

bool ZuTimeSpan::IsInside(ZuTime t) const
{
    if (GetDirection() > 0)
        return m_start <= t && t < m_stop;
    return m_stop <= t && t < m_start;
}

ZuTimeSpan ZuTimeSpan::Intersect(const ZuTimeSpan& other) const
{
    if (GetDirection() != other.GetDirection())
        return ZuTimeSpan();
    if (GetDirection() > 0) {
        ZuTime start = ZuTimeMax(m_start, other.m_start);
        ZuTime stop = ZuTimeMin(m_stop, other.m_stop);
        // Spans that only touch pass this test: (0, 10) and (10, 20) give the empty span (10, 10),
        // not (0, 0).
        return start > stop ? ZuTimeSpan() : ZuTimeSpan(start, stop);
    }
    ZuTime start = ZuTimeMin(m_start, other.m_start);
    ZuTime stop = ZuTimeMax(m_stop, other.m_stop);
    return start < stop ? ZuTimeSpan() : ZuTimeSpan(start, stop);
}
