#include "base/ZuLogFile.h"

#include "base/ZuLocalTime.h"
#include "base/ZuSettingsFile.h"
#include "platform/os/OsFile.h"

#include <cstdio>
#include <cstring>

ZuLogFile::ZuLogFile(const char* fileName, const char* header, bool append, bool writeAtDestruction)
    : mPath(ZuGetApplicationFolder()), mHeader(header ? header : ""), mAppend(append),
      mWriteAtDestruction(writeAtDestruction)
{
    mPath += fileName ? fileName : "";
}

ZuLogFile::~ZuLogFile()
{
    if (mWriteAtDestruction)
        Write();
}

void ZuLogFile::AddLine(const char* text)
{
    mLines.Add(text ? text : "");
}

bool ZuLogFile::Write()
{
    if (mLines.GetCount() == 0)
        return false;
    // Logs often live in shared temporary folders: a file of the user's own
    // only, never through a link, and a new one readable by the user alone.
    sbos::File* file = sbos::FileOpenNoFollow(mPath, mAppend ? "a+" : "w+", 0600, true);
    if (!file)
        return false;
    // Texts go out as they are: a long line is never cut to a format buffer.
    bool written = true;
    auto put = [&](const char* text) {
        size_t n = std::strlen(text);
        written = written && sbos::FileWrite(file, text, n) == n;
    };
    if (mAppend)
        put("\n\n");
    ZuLocalTime now;
    ZuGetLocalTime(now);
    char date[96];
    std::snprintf(date, sizeof date, "Date: %d/%d/%d %d:%d\n", now.day, now.month, now.year, now.hour, now.minute);
    put(date);
    put(mHeader);
    put("\n\n");
    for (int i = 0; i < mLines.GetCount(); ++i) {
        put("\t");
        put(mLines.GetStringAt(i));
        put("\n");
    }
    return sbos::FileClose(file) && written;
}
