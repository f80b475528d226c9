#pragma once

#include "base/ZuStringList.h"

// Lines collected and written under a dated header to a text log in the
// application folder.
class ZuLogFile
{
public:
    // The path is the application folder followed directly by the file name:
    // the folder text ends with its separator.
    ZuLogFile(const char* fileName, const char* header, bool append, bool writeAtDestruction);
    ~ZuLogFile();
    ZuLogFile(const ZuLogFile&) = delete;
    ZuLogFile& operator=(const ZuLogFile&) = delete;

    void AddLine(const char* text);
    // Nothing while there are no lines. Otherwise "Date: d/m/y h:m", the
    // header, a blank line and each line after a tab; in append mode after
    // two line ends. A symbolic link in the log's place is not followed, and
    // only a regular file of the user's own is written (a new one with mode
    // 0600); otherwise nothing is written and the answer is false.
    bool Write();

    const ZuString& GetPath() const { return mPath; }
    int GetLineCount() const { return mLines.GetCount(); }

private:
    ZuString mPath;
    ZuString mHeader;
    bool mAppend;
    bool mWriteAtDestruction;
    ZuStringList mLines;
};
