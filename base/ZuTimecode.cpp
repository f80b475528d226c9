/*
 * Converts between ticks and timecode parts for each time mode and holds the global mode and
 * protocol. ZuTimeClockOf turns a mode into a row of kClocks; TimecodeTicks builds a tick count
 * from parts with that row, and Split takes one apart again. The two must stay exact counterparts,
 * above all in drop-frame numbering, where some frame numbers are skipped. Setters and getters of
 * ZuTime are thin layers over this pair, while names, rates and file codes come from
 * ZuTimeModeTable.
 */
#include <algorithm>

#include "base/ZuTime.h"
#include "base/ZuTimeClock.h"
#include "base/ZuTimeModeTable.h"

// Timecode arithmetic runs in wrapping unsigned 64-bit arithmetic: a huge
// timecode wraps instead of overflowing.

namespace {

using U = uint64_t;

// Stands in wherever a mode argument is 0. The setter stores any number; an unknown one is turned
// down by ZuTimeClockOf when it is used.
int s_globalTimeMode = 6;
int s_globalTimeProtocol = 1;

// Indexed by mode - 1. perSecond counts timecode seconds, not real ones: modes 8 and 9 number 30
// frames to a second although 30 of their frames last slightly longer than one. In the WithFields
// and DropFrame rows a frame is exactly two fields, which the field arithmetic relies on.
const ZuTimeClock kClocks[13] = {
    {384884650, 192442325, 120, ZuTimeClock::Plain},
    {461861580, 230930790, 100, ZuTimeClock::Plain},
    {769769300, 384884650, 60, ZuTimeClock::Plain},
    {923723160, 461861580, 50, ZuTimeClock::Plain},
    {962211625, 481105812, 48, ZuTimeClock::Plain},
    {1539538600, 769769300, 30, ZuTimeClock::WithFields},
    {1539538600, 769769300, 30, ZuTimeClock::DropFrame},
    {1541078334, 770539167, 30, ZuTimeClock::DropFrame},
    {1541078334, 770539167, 30, ZuTimeClock::WithFields},
    {1847446320, 923723160, 25, ZuTimeClock::WithFields},
    {1924423250, 962211625, 24, ZuTimeClock::Plain},
    {46186158, 0, 1000, ZuTimeClock::Plain},
    {1926349600, 963174800, 24, ZuTimeClock::DropFrame},
};

int Resolve(int mode)
{
    return mode == 0 ? s_globalTimeMode : mode;
}

int64_t W(U value)
{
    return int64_t(value);
}

// Drop-frame sizes in frames: a minute, a ten-minute block.
struct DropFrameBlocks
{
    int64_t minute;
    int64_t tenMinutes;
};

DropFrameBlocks BlocksOf(const ZuTimeClock& clock)
{
    int64_t minute = 60 * clock.perSecond;
    // Two numbers are skipped in nine of every ten minutes, hence 18. At 30 frames per second a
    // minute has 1800 numbers and a block 17982 frames.
    return {minute, 10 * minute - 18};
}

int64_t TimecodeTicks(const ZuTimeClock& c, int64_t h, int64_t m, int64_t s, int64_t f, int64_t d)
{
    switch (c.numbering) {
    case ZuTimeClock::Plain:
        // Plain modes ignore the field argument d.
        return W(((U(h) * 60 + U(m)) * 60 + U(s)) * U(ZuTimeTicksPerSecond) + U(f) * U(c.frame));
    case ZuTimeClock::WithFields:
        return W(((((U(h) * 60 + U(m)) * 60 + U(s)) * U(c.perSecond) + U(f)) * 2 + U(d)) * U(c.field));
    case ZuTimeClock::DropFrame:
        break;
    }
    DropFrameBlocks blocks = BlocksOf(c);
    int64_t b = m / 10;
    // r is the minute within its ten-minute block; minute 0 of a block skips no numbers.
    int64_t r = m - 10 * b;
    U n;
    if (r == 0) {
        n = U(s) * U(c.perSecond) + U(f);
    } else {
        // Frames 0 and 1 do not exist at the start of a dropped minute.
        U g = s == 0 ? U(std::max<int64_t>(f - 2, 0))
                     : U(s) * U(c.perSecond) - 2 + U(std::max<int64_t>(f, 0));
        // Minute 0 of a block has 1800 frames at 30 per second, the others 1798. So 00:01:00.02
        // gives 1800 + 0 + 0 = 1800, directly after 00:00:59.29, which is 59 * 30 + 29 = 1799.
        n = U(blocks.minute) + U(r - 1) * U(blocks.minute - 2) + g;
    }
    return W((n + (6 * U(h) + U(b)) * U(blocks.tenMinutes)) * U(c.frame) + U(d) * U(c.field));
}

// Quotient rounded toward minus infinity, divisor > 0.
int64_t FloorDivide(int64_t t, int64_t divisor)
{
    // Division truncates toward zero, so -1 tick would land in hour 0 with a negative remainder;
    // the correction puts it in hour -1.
    int64_t q = t / divisor;
    if (t % divisor != 0 && t < 0)
        --q;
    return q;
}

struct Parts
{
    int64_t hours, minutes, seconds, frames, field, residual;
};

// Takes whole units of size from r.
int64_t Take(int64_t& r, int64_t size)
{
    // r must not be negative here, which is why Split floors the hours first.
    int64_t count = r / size;
    r -= count * size;
    return count;
}

Parts Split(const ZuTimeClock& c, int64_t t)
{
    Parts p{};
    int64_t r;
    if (c.numbering != ZuTimeClock::DropFrame) {
        int64_t second = c.perSecond * c.frame;
        p.hours = FloorDivide(t, 3600 * second);
        // The remainder is within one hour even where hours * hour overflows.
        r = W(U(t) - U(p.hours) * U(3600 * second));
        p.minutes = Take(r, 60 * second);
        p.seconds = Take(r, second);
        p.frames = Take(r, c.frame);
        p.field = c.numbering == ZuTimeClock::WithFields ? Take(r, c.field) : 0;
    } else {
        DropFrameBlocks blocks = BlocksOf(c);
        int64_t block = blocks.tenMinutes * c.frame;
        p.hours = FloorDivide(t, 6 * block);
        r = W(U(t) - U(p.hours) * U(6 * block));
        int64_t b = Take(r, block);
        // q is the number of skipped pairs passed so far in the block; adding two frames for each
        // turns a frame count into a timecode number. Frame 1800 at 30 per second gives (1800 - 2)
        // / 1798 = 1 and becomes 1802: minute 1, second 0, frame 2. Frame 1799 gives 0 and stays
        // at 59 seconds, frame 29.
        int64_t q = r < 2 * c.frame ? 0 : (r - 2 * c.frame) / ((blocks.minute - 2) * c.frame);
        r += q * 2 * c.frame;
        p.minutes = Take(r, blocks.minute * c.frame) + 10 * b;
        p.seconds = Take(r, c.perSecond * c.frame);
        p.frames = Take(r, c.frame);
        p.field = Take(r, c.field);
    }
    // The field has already been taken out of r, so its half frame is added back: three quarters
    // of a frame is field 1 with a quarter left, 25 + 50 = 75.
    p.residual = 100 * r / c.frame + 50 * p.field;
    return p;
}

const ZuTimeModeTable& Table()
{
    return ZuTimeModeTable::Get();
}

} // namespace

bool ZuTimeClockOf(int mode, ZuTimeClock* clock)
{
    mode = Resolve(mode);
    // Checked after resolving, since the global mode can be out of range as well. On failure the
    // caller's clock is left untouched.
    if (mode < 1 || mode > 13)
        return false;
    *clock = kClocks[mode - 1];
    return true;
}

int ZuTime::GetGlobalTimeMode()
{
    return s_globalTimeMode;
}

void ZuTime::SetGlobalTimeMode(int mode)
{
    s_globalTimeMode = mode;
}

int ZuTime::GetGlobalTimeProtocol()
{
    return s_globalTimeProtocol;
}

void ZuTime::SetGlobalTimeProtocol(int protocol)
{
    s_globalTimeProtocol = protocol;
}

double ZuTime::GetFrameRate(int mode)
{
    if (mode == 0 && s_globalTimeMode != 0)
        mode = s_globalTimeMode;
    return Table().GetFrameRate(mode);
}

int ZuTime::GetTimeModeFromFrameRate(double rate, double tolerance)
{
    // Modes 6, 7 and 12 all have the rate 30.0, so the upward scan answers 6 for it.
    for (int mode = 1; mode <= 13; ++mode) {
        double r = GetFrameRate(mode);
        if (r - tolerance <= rate && rate <= r + tolerance)
            return mode;
    }
    return 0;
}

int ZuTime::GetTimeModeFileCode(int mode)
{
    return Table().GetFileCode(Resolve(mode));
}

int ZuTime::GetTimeModeFromFileCode(int code)
{
    return Table().GetModeFromFileCode(code);
}

int ZuTime::GetTimeModeFromName(const char* name)
{
    return Table().GetModeFromName(name);
}

const char* ZuTime::GetTimeModeShortName(int mode)
{
    return Table().GetShortName(Resolve(mode));
}

const char* ZuTime::GetTimeModeLongName(int mode)
{
    return Table().GetLongName(Resolve(mode));
}

void ZuTime::GetTimeModeNameList(char* buffer, int bufferSize, int protocol)
{
    Table().GetNameList(buffer, bufferSize, protocol);
}

int ZuTime::GetTimeModeListIndex(int mode)
{
    return Table().GetListIndex(Resolve(mode), s_globalTimeProtocol);
}

void ZuTime::SetFromTimecode(int hours, int minutes, int seconds, int frames, int field, int mode)
{
    ZuTimeClock clock;
    if (ZuTimeClockOf(mode, &clock))
        m_ticks = TimecodeTicks(clock, hours, minutes, seconds, frames, field);
}

void ZuTime::SetFromTimecodeAndResidual(int hours, int minutes, int seconds, int frames, int field,
                                        int residual, int mode)
{
    ZuTimeClock clock;
    if (!ZuTimeClockOf(mode, &clock))
        return;
    m_ticks = TimecodeTicks(clock, hours, minutes, seconds, frames, field);
    if (residual != 0) {
        // The residual goes in as a frame number at minute 0, where none are skipped, so x is a
        // hundred times the ticks to add. Adding 99 before the division rounds a positive residual
        // up, against the truncation in Split.
        int64_t x = TimecodeTicks(clock, 0, 0, 0, residual, 0);
        m_ticks = W(U(m_ticks) + U(W(U(x) + 99) / 100));
    }
}

bool ZuTime::GetTimecode(int64_t* hours, int64_t* minutes, int64_t* seconds, int64_t* frames,
                         int64_t* field, int64_t* residual, int mode) const
{
    ZuTimeClock clock;
    if (!ZuTimeClockOf(mode, &clock))
        return false;
    // All six results are stored without a test, so no pointer may be null.
    Parts p = Split(clock, m_ticks);
    *hours = p.hours;
    *minutes = p.minutes;
    *seconds = p.seconds;
    *frames = p.frames;
    *field = p.field;
    *residual = p.residual;
    return true;
}

namespace {

// One part of the timecode, 0 for an unknown mode.
int64_t PartOf(const ZuTime& t, int mode, int64_t Parts::*part)
{
    ZuTimeClock clock;
    if (!ZuTimeClockOf(mode, &clock))
        return 0;
    return Split(clock, t.Get()).*part;
}

} // namespace

int64_t ZuTime::GetHour(bool cumulative, int mode) const
{
    // The cumulative count uses real hours whatever the mode and truncates toward zero, while the
    // part is a floored timecode hour: at -1 tick they are 0 and -1.
    return cumulative ? m_ticks / ZuTimeTicksPerHour : PartOf(*this, mode, &Parts::hours);
}

int64_t ZuTime::GetMinute(bool cumulative, int mode) const
{
    return cumulative ? m_ticks / ZuTimeTicksPerMinute : PartOf(*this, mode, &Parts::minutes);
}

int64_t ZuTime::GetSecond(bool cumulative, int mode) const
{
    return cumulative ? m_ticks / ZuTimeTicksPerSecond : PartOf(*this, mode, &Parts::seconds);
}

int64_t ZuTime::GetFrame(bool cumulative, int mode) const
{
    if (!cumulative)
        return PartOf(*this, mode, &Parts::frames);
    ZuTimeClock clock;
    // Truncates toward zero, unlike Split; GetTimeString counts on this when it prints the sign
    // separately.
    return ZuTimeClockOf(mode, &clock) ? m_ticks / clock.frame : 0;
}

int64_t ZuTime::GetField(bool cumulative, int mode) const
{
    if (!cumulative)
        return PartOf(*this, mode, &Parts::field);
    ZuTimeClock clock;
    if (!ZuTimeClockOf(mode, &clock))
        return 0;
    // Mode 12 has no field length: a field is half a millisecond frame.
    return clock.field == 0 ? m_ticks / clock.frame / 2 : m_ticks / clock.field;
}

int64_t ZuTime::GetResidual(int mode) const
{
    return PartOf(*this, mode, &Parts::residual);
}

ZuTime ZuTime::SnapOnFrame(bool nearest) const
{
    ZuTimeClock clock;
    // Without a known global mode there is no frame length, so the time is returned unchanged.
    if (!ZuTimeClockOf(0, &clock))
        return *this;
    // The frame count stays 64-bit, so times beyond 2^31 frames snap too.
    int64_t start = W(U(m_ticks / clock.frame) * U(clock.frame));
    if (!nearest)
        return ZuTime(start);
    int64_t next = W(U(start) + U(clock.frame));
    // Both distances are within two frames, whatever wrapped.
    int64_t up = W(U(next) - U(m_ticks));
    int64_t down = W(U(m_ticks) - U(start));
    // In mode 6 a time of 769769300 ticks is exactly half a frame: up and down are equal, and the
    // result is the next start, 1539538600.
    return ZuTime(up <= down ? next : start);
}
