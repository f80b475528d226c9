/*
 * Keeps the process-wide error list in a fixed array with one counter, which serves both as the
 * number of errors and as the index of the next entry. A push first claims an entry, then formats
 * the text into it; once the array is full, pushes are only counted. Clearing resets the counter
 * and leaves the old texts to be overwritten.
 */
#include "platform/tk3ds/Tk3dsErrors.h"

#include <cstdarg>
#include <cstdio>

namespace sb3ds {

namespace {

// Entries are fixed buffers: pushing "Out of memory" must not need memory.
struct Entry
{
    int code;
    char text[192];
};

Entry gEntries[MaxErrorEntries];
int gCount = 0;
bool gIgnore = false;

// Indexed by ErrorCode, so the order must follow the enum; codes start at 1, which leaves place 0
// empty.
const char* const kCodeTexts[] = {
    "",
    "Invalid argument",
    "Too many open files",
    "Cannot open file",
    "Cannot read file",
    "Cannot write file",
    "Not a 3DS file",
    "Damaged chunk",
    "Out of memory",
    "3DS limit exceeded",
    "Duplicate object name",
    "Earlier errors pending",
};

Entry* NextEntry(int code)
{
    int index = gCount;
    // Stops at the largest int instead of overflowing to a negative count, which would read as no
    // error pending.
    if (gCount < 0x7FFFFFFF)
        ++gCount;
    if (index >= MaxErrorEntries)
        return nullptr;
    gEntries[index].code = code;
    return &gEntries[index];
}

}  // namespace

bool ErrorPending()
{
    return gCount > 0;
}

bool IgnoringErrors()
{
    return gIgnore;
}

void SetIgnoreErrors(bool ignore)
{
    // Errors are still pushed and counted while this is set.
    gIgnore = ignore;
}

void ClearErrors()
{
    gCount = 0;
}

int GetErrorCount()
{
    return gCount;
}

bool GetError(int index, int* code, const char** text)
{
    // The count can exceed the kept entries: after 70 errors, index 63 is the last one answered.
    if (index < 0 || index >= gCount || index >= MaxErrorEntries)
        return false;
    if (code)
        *code = gEntries[index].code;
    if (text)
        *text = gEntries[index].text;
    return true;
}

const char* GetErrorCodeText(int code)
{
    if (code < 0 || code >= int(sizeof kCodeTexts / sizeof kCodeTexts[0]))
        return "";
    return kCodeTexts[code];
}

void PushError(int code)
{
    if (Entry* entry = NextEntry(code))
        std::snprintf(entry->text, sizeof entry->text, "%s", GetErrorCodeText(code));
}

void PushError(int code, const char* detailFormat, ...)
{
    Entry* entry = NextEntry(code);
    if (!entry)
        return;
    int n = std::snprintf(entry->text, sizeof entry->text, "%s: ", GetErrorCodeText(code));
    // Keeps the remaining size below from wrapping. For "Invalid argument: " n is 18, which leaves
    // 174 bytes for the detail; a longer one is cut off.
    if (n < 0 || n >= int(sizeof entry->text))
        return;
    va_list args;
    va_start(args, detailFormat);
    std::vsnprintf(entry->text + n, sizeof entry->text - n, detailFormat, args);
    va_end(args);
}

}  // namespace sb3ds
