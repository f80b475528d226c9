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

    // Time modes, timecode and text forms. A mode argument of 0 means the
    // global time mode, a protocol argument of 2 the global time protocol
    // (0: timecode notation, 1 or any other value: frame-count notation).
    // Modes are 1 to 13; an unknown mode leaves a time unchanged, makes
    // GetTimecode fail and the part getters give 0.
    static int GetGlobalTimeMode();
    static void SetGlobalTimeMode(int mode);
    static int GetGlobalTimeProtocol();
    static void SetGlobalTimeProtocol(int protocol);
    // 30.0 for a mode without a row of the time-mode table (mode 12 included).
    static double GetFrameRate(int mode);
    // The lowest mode whose frame rate is within the tolerance; 0 when none.
    static int GetTimeModeFromFrameRate(double rate, double tolerance);
    static int GetTimeModeFileCode(int mode);
    static int GetTimeModeFromFileCode(int code);
    static int GetTimeModeFromName(const char* name);
    static const char* GetTimeModeShortName(int mode);
    static const char* GetTimeModeLongName(int mode);
    // bufferSize: at least ZuTimeModeTable::NameListSize for the whole list.
    static void GetTimeModeNameList(char* buffer, int bufferSize, int protocol);
    // Position in the name list of the global time protocol.
    static int GetTimeModeListIndex(int mode);

    void SetFromTimecode(int hours, int minutes, int seconds, int frames, int field, int mode = 0);
    // residual: hundredths of a frame added to the timecode.
    void SetFromTimecodeAndResidual(int hours, int minutes, int seconds, int frames, int field,
                                    int residual, int mode = 0);
    // Hours are floored, so a negative time has negative hours and
    // non-negative other parts.
    bool GetTimecode(int64_t* hours, int64_t* minutes, int64_t* seconds, int64_t* frames,
                     int64_t* field, int64_t* residual, int mode = 0) const;
    // cumulative: the whole time counted in that unit instead of the part.
    int64_t GetHour(bool cumulative, int mode = 0) const;
    int64_t GetMinute(bool cumulative, int mode = 0) const;
    int64_t GetSecond(bool cumulative, int mode = 0) const;
    int64_t GetFrame(bool cumulative, int mode = 0) const;
    int64_t GetField(bool cumulative, int mode = 0) const;
    int64_t GetResidual(int mode = 0) const;
    // The start of the frame (toward zero) in the global time mode, or with
    // nearest the nearer frame start, half-way going up.
    ZuTime SnapOnFrame(bool nearest) const;

    // Texts of 19 characters or more, and empty ones, are ignored.
    void SetTimeString(const char* text, int mode = 0, int protocol = 2);
    // format 1 to 6; bufferSize at least ZuTimeStringSize. A text that would
    // not fit gives "".
    char* GetTimeString(char* buffer, int bufferSize, int format, int mode = 0, int protocol = 2) const;

private:
    int64_t m_ticks;

    static constexpr uint64_t U(int64_t v) { return uint64_t(v); }
    static constexpr int64_t Wrap(uint64_t v) { return int64_t(v); }
};

// Bytes GetTimeString needs for its longest text, terminator included.
inline constexpr int ZuTimeStringSize = 21;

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
