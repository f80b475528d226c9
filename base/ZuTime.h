#pragma once

#include <compare>
#include <cstdint>

// Tick rate of every time of the library: each frame length of the supported
// rates is a whole number of ticks.
inline constexpr int64_t ZuTimeTicksPerSecond = 46186158000LL;
inline constexpr int64_t ZuTimeTicksPerMillisecond = ZuTimeTicksPerSecond / 1000;
inline constexpr int64_t ZuTimeTicksPerMinute = ZuTimeTicksPerSecond * 60;
inline constexpr int64_t ZuTimeTicksPerHour = ZuTimeTicksPerMinute * 60;

// Seconds to ticks, truncated toward zero. Saturates instead of overflowing:
// NaN gives 0, values beyond the 64-bit range give plus or minus 2^63 - 1
// (infinite and minus infinite). Every conversion of seconds to ticks uses it.
int64_t ZuTimeSecondsToTicks(double seconds);

// A signed 64-bit tick count. Sums, differences and products wrap on overflow.
class ZuTime
{
public:
    constexpr ZuTime() : m_ticks(0) {}
    explicit constexpr ZuTime(int64_t ticks) : m_ticks(ticks) {}

    void Set(int64_t ticks) { m_ticks = ticks; }
    constexpr int64_t Get() const { return m_ticks; }

    constexpr bool operator==(const ZuTime&) const = default;
    constexpr auto operator<=>(const ZuTime&) const = default;

    ZuTime operator+(const ZuTime& o) const { return ZuTime(Wrap(U(m_ticks) + U(o.m_ticks))); }
    ZuTime operator-(const ZuTime& o) const { return ZuTime(Wrap(U(m_ticks) - U(o.m_ticks))); }
    ZuTime& operator+=(const ZuTime& o) { return *this = *this + o; }
    ZuTime& operator-=(const ZuTime& o) { return *this = *this - o; }
    ZuTime operator*(int factor) const { return ZuTime(Wrap(U(m_ticks) * U(int64_t(factor)))); }
    ZuTime operator*(const ZuTime& o) const { return ZuTime(Wrap(U(m_ticks) * U(o.m_ticks))); }
    // Quotient of the tick counts truncated toward zero (a ratio held in a
    // time). A zero divisor gives infinite, minus infinite or 0 by the sign of
    // the dividend; the one quotient beyond the range (-2^63 / -1) gives infinite.
    ZuTime operator/(const ZuTime& divisor) const;

    double ToSeconds() const { return double(m_ticks) / double(ZuTimeTicksPerSecond); }
    void SetFromSeconds(double seconds) { m_ticks = ZuTimeSecondsToTicks(seconds); }
    int64_t GetMilliSeconds() const { return m_ticks / ZuTimeTicksPerMillisecond; }

private:
    int64_t m_ticks;

    static constexpr uint64_t U(int64_t v) { return uint64_t(v); }
    static constexpr int64_t Wrap(uint64_t v) { return int64_t(v); }
};

// Open span ends and the absence of a key.
inline constexpr ZuTime ZuTimeInfinite{INT64_MAX};
inline constexpr ZuTime ZuTimeMinusInfinite{-INT64_MAX};

// On equal values both return the second argument.
inline ZuTime ZuTimeMin(ZuTime a, ZuTime b) { return a < b ? a : b; }
inline ZuTime ZuTimeMax(ZuTime a, ZuTime b) { return a > b ? a : b; }

// Absolute value; -2^63 gives 2^63 - 1.
int64_t ZuTimeAbs(int64_t ticks);
int64_t ZuTimeWholeSeconds(int64_t ticks);
int64_t ZuTimeWholeMinutes(int64_t ticks);
int64_t ZuTimeWholeHours(int64_t ticks);

// A start and a stop; a span whose stop is before its start runs backwards.
class ZuTimeSpan
{
public:
    ZuTimeSpan() = default;
    ZuTimeSpan(ZuTime start, ZuTime stop) : m_start(start), m_stop(stop) {}

    void Set(ZuTime start, ZuTime stop)
    {
        m_start = start;
        m_stop = stop;
    }
    ZuTime& GetStart() { return m_start; }
    ZuTime& GetStop() { return m_stop; }
    const ZuTime& GetStart() const { return m_start; }
    const ZuTime& GetStop() const { return m_stop; }

    int GetDirection() const { return m_stop >= m_start ? 1 : -1; }
    // Half-open: the earlier end is inside, the later one is not.
    bool IsInside(ZuTime t) const;
    // (0, 0) when the directions differ or the spans do not meet.
    ZuTimeSpan Intersect(const ZuTimeSpan& other) const;

    bool operator==(const ZuTimeSpan&) const = default;

private:
    ZuTime m_start;
    ZuTime m_stop;
};
