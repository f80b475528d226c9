#pragma once
// The local clock.
#include <cstdint>

namespace sbos {

struct LocalTimeParts
{
    int year;
    int month;   // 1 to 12
    int day;     // 1 to 31
    int hour;
    int minute;
    int second;
    int millisecond;
};

bool GetLocalTime(LocalTimeParts* parts);
// A time in seconds since 1970-01-01 UTC, in local time (milliseconds 0).
bool LocalTimeOf(std::int64_t seconds, LocalTimeParts* parts);

}  // namespace sbos
