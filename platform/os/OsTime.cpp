/*
 * Reads the clock, or takes given seconds, and breaks the time into local calendar parts through
 * Split.
 */
#include "platform/os/OsTime.h"

#include <ctime>

namespace sbos {

namespace {

bool Split(std::time_t seconds, int millisecond, LocalTimeParts* parts)
{
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    std::tm local;
    if (!parts || !localtime_r(&seconds, &local))
        return false;
    *parts = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
              local.tm_min,         local.tm_sec,     millisecond};
    return true;
}

}  // namespace

bool GetLocalTime(LocalTimeParts* parts)
{
    timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    // A million nanoseconds make a millisecond, so the result is 0 to 999.
    return Split(now.tv_sec, static_cast<int>(now.tv_nsec / 1000000), parts);
}

bool LocalTimeOf(std::int64_t seconds, LocalTimeParts* parts)
{
    return Split(static_cast<std::time_t>(seconds), 0, parts);
}

}  // namespace sbos
