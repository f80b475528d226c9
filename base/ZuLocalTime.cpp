/*
 * Copies the platform's local time into ZuLocalTime, for now or for a given moment.
 */
#include "base/ZuLocalTime.h"

#include "platform/os/OsTime.h"

namespace {

void Store(const sbos::LocalTimeParts& parts, ZuLocalTime& time)
{
    time = {parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second, parts.millisecond};
}

} // namespace

void ZuGetLocalTime(ZuLocalTime& time)
{
    sbos::LocalTimeParts parts;
    // Cleared first, so a failed reading leaves month 0, which no real date has.
    time = {};
    if (sbos::GetLocalTime(&parts))
        Store(parts, time);
}

bool ZuGetLocalTimeOf(int64_t seconds, ZuLocalTime& time)
{
    sbos::LocalTimeParts parts;
    time = {};
    if (!sbos::LocalTimeOf(seconds, &parts))
        return false;
    Store(parts, time);
    return true;
}

bool ZuSetLocalTime(const ZuLocalTime&)
{
    return false;
}
