#pragma once

#include <cstdint>

// A moment of the local clock; the day of the week is not kept.
struct ZuLocalTime
{
    int32_t year = 0;
    int32_t month = 0; // 1 to 12
    int32_t day = 0;   // 1 to 31
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t millisecond = 0;
};

void ZuGetLocalTime(ZuLocalTime& time);
// The local time of a moment in seconds since 1970-01-01 UTC.
bool ZuGetLocalTimeOf(int64_t seconds, ZuLocalTime& time);
// Setting the system clock is privileged and nothing here needs it: always false.
bool ZuSetLocalTime(const ZuLocalTime& time);
