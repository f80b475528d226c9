#pragma once

#include <cstdint>

// The frame clock of a time mode, shared by the timecode and text code.
struct ZuTimeClock
{
    enum Numbering
    {
        Plain,
        WithFields,
        DropFrame
    };

    int64_t frame;      // ticks of one frame
    int64_t field;      // ticks of one field (0 for mode 12)
    int64_t perSecond;  // frames per timecode second
    Numbering numbering;
};

// Mode 0 is the global time mode; false for an unknown mode.
bool ZuTimeClockOf(int mode, ZuTimeClock* clock);
