/*
 * Lists, creates and deletes folders on top of the sbos calls, and finds the temporary folder. The
 * iterator works on wide text and converts each name to UTF-8 on request; the free functions at
 * the end mostly use the narrow calls. An iterator holds one open listing, which FindFirst
 * replaces and Close or the destructor releases.
 */
#include "base/ZuDirectory.h"

#include "base/ZuPath.h"
#include "platform/os/OsSystem.h"
#include "platform/os/OsUnicode.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int WideBufferSize = 1024;

// Critical-error message boxes are off for the length of one system call.
class QuietErrors
{
public:
    QuietErrors() { sbos::SetCriticalErrorMode(true); }
    ~QuietErrors() { sbos::SetCriticalErrorMode(false); }
};

bool IsDotEntry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// A UTF-8 path in the wide buffer of the wide calls.
bool Widen(const char* path, char16_t* wide)
{
    return sbos::Utf8ToUtf16(path, wide, WideBufferSize) >= 0;
}

ZuString JoinEntry(const char* folder, const char* name)
{
    ZuString joined(folder);
    joined += '/';
    joined += name;
    return joined;
}

} // namespace

ZuDirectoryIterator::ZuDirectoryIterator() : mFind(nullptr), mEntry{}, mText{}, mValid(false)
{
}

ZuDirectoryIterator::~ZuDirectoryIterator()
{
    Close();
}

bool ZuDirectoryIterator::FindFirst(const char* folderOrPattern)
{
    // Releases an earlier listing, so one iterator can be used for several folders.
    Close();
    mEntry = {};
    char16_t wide[WideBufferSize];
    char16_t pattern[ZuWidePathMax + 1];
    ZuString text(folderOrPattern);
    if (!folderOrPattern || !std::strchr(folderOrPattern, '*'))
        text += "/*.*";
    if (!folderOrPattern || !Widen(text, wide) || !ZuCleanPathW(pattern, wide))
        return false;
    QuietErrors quiet;
    mFind = sbos::FindFirstWide(pattern, &mEntry);
    mValid = mFind != nullptr;
    return mValid;
}

// Leaves mValid alone: IsValid reports how FindFirst ended and stays true after the last entry.
bool ZuDirectoryIterator::FindNext()
{
    QuietErrors quiet;
    return mFind && sbos::FindNextWide(mFind, &mEntry);
}

void ZuDirectoryIterator::Close()
{
    if (mFind) {
        QuietErrors quiet;
        sbos::FindClose(mFind);
    }
    mFind = nullptr;
    mValid = false;
}

const char* ZuDirectoryIterator::GetName()
{
    // A name that cannot be converted comes back empty, which DeleteDirectory relies on to skip
    // it.
    if (sbos::Utf16ToUtf8(mEntry.name, mText, sizeof mText) < 0)
        mText[0] = 0;
    return mText;
}

const char* ZuDirectoryIterator::GetExtension()
{
    const char* name = GetName();
    const char* dot = std::strrchr(name, '.');
    if (!dot) {
        mText[0] = 0;
        return mText;
    }
    // Source and target overlap in mText, so this must be memmove. For "a.tar.gz" the three bytes
    // of "gz" and its zero move to the front, and a pointer from an earlier GetName now shows the
    // extension.
    std::memmove(mText, dot + 1, std::strlen(dot + 1) + 1);
    return mText;
}

bool ZuDirectoryIterator::IsDirectory() const
{
    return (mEntry.attributes & sbos::AttributeDirectory) != 0;
}

bool ZuDirectoryIterator::CreateAndFindFirst(const char* folder)
{
    if (!folder)
        return false;
    {
        // The result is ignored, since the folder may already exist; the listing below decides
        // success.
        QuietErrors quiet;
        sbos::CreateDirectory(ZuCleanPath(folder));
    }
    return FindFirst(folder);
}

bool ZuDirectoryIterator::DeleteDirectory(const char* folder)
{
    if (!folder || !FindFirst(ZuCleanPath(JoinEntry(folder, "*.*"))))
        return false;
    char16_t wide[WideBufferSize];
    QuietErrors quiet;
    do {
        const char* name = GetName();
        // An empty name would join to the folder's own path, so it is passed over.
        if (!name[0] || IsDotEntry(name))
            continue;
        if (Widen(ZuCleanPath(JoinEntry(folder, name)), wide)) {
            sbos::SetFileAttributesWide(wide, sbos::AttributeNormal);
            sbos::DeleteFileWide(wide);
        }
    } while (FindNext());
    Close();
    if (!Widen(ZuCleanPath(folder), wide))
        return false;
    sbos::SetFileAttributesWide(wide, sbos::AttributeNormal);
    return sbos::RemoveDirectoryWide(wide);
}

bool ZuIsDirectoryEmpty(const char* folder)
{
    ZuDirectoryIterator listing;
    if (!listing.FindFirst(folder))
        return true;
    do {
        // An entry whose name cannot be converted reads as empty text and still counts as content.
        if (!IsDotEntry(listing.GetName()))
            return false;
    } while (listing.FindNext());
    return true;
}

bool ZuDirectoryExists(const char* path)
{
    if (!path || !path[0])
        return true;
    sbos::FindEntry entry;
    sbos::Find* find = sbos::FindFirst(JoinEntry(path, "*.*"), &entry);
    sbos::FindClose(find);
    return find != nullptr;
}

bool ZuDeleteDirectory(const char* path, bool recursive)
{
    if (!path || sbos::IsSymbolicLink(path))
        return false;
    sbos::FindEntry entry;
    sbos::Find* find = sbos::FindFirst(JoinEntry(path, "*.*"), &entry);
    for (bool more = find != nullptr; more; more = sbos::FindNext(find, &entry)) {
        if (IsDotEntry(entry.name))
            continue;
        ZuString entryPath = JoinEntry(path, entry.name);
        // Links carry no folder attribute, so they are removed, never entered.
        if (!(entry.attributes & sbos::AttributeDirectory))
            sbos::DeleteFile(entryPath);
        else if (recursive)
            ZuDeleteDirectory(entryPath, true);
    }
    // Failed deletions are not tracked: whatever is left makes the removal of the folder fail, and
    // that is the result. With recursion, each level keeps its listing open until its sub-folders
    // are done.
    sbos::FindClose(find);
    return sbos::RemoveDirectory(path);
}

bool ZuCreateDirectoryPath(const char* path)
{
    if (!path)
        return false;
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    const char* cut = slash > backslash ? slash : backslash;
    if (!cut)
        return true; // the current folder
    // The separator is kept, so "/file" yields the root instead of an empty path, and "a/b/c.txt"
    // yields "a/b/".
    ZuString folder = ZuGetAbsolutePath(ZuString(path, int(cut - path) + 1));
    constexpr int AbsoluteMax = 511;
    if (folder.IsEmpty() || folder.GetLen() > AbsoluteMax)
        return false;
    if (ZuDirectoryExists(folder))
        return true;
    // Only the file system's root can be walked down from here; drives and
    // network shares are names of other systems.
    if (folder[0] != '\\' || folder[1] == '\\' || folder.Find(':') >= 0)
        return false;
    const char separators[] = "\\";
    ZuString level;
    // Builds the path up one level at a time: "\a\b" gives "/a", then "/a/b".
    for (int i = 0; i < folder.GetTokenCount(separators); ++i) {
        level += '/';
        level += folder.GetToken(i, separators);
        // The second existence check accepts a folder that someone else created between the first
        // check and the call.
        if (!ZuDirectoryExists(level) && !sbos::CreateDirectory(level) && !ZuDirectoryExists(level))
            return false;
    }
    return true;
}

int ZuGetTempDirectory(int size, char* buffer)
{
    if (!buffer || size <= 0)
        return 0;
    // An empty TMPDIR counts as unset: it would name the file system's root.
    const char* folder = sbos::GetEnvironment("TMPDIR");
    if (!folder || !folder[0])
        folder = "/tmp";
    size_t length = std::strlen(folder);
    const char* slash = folder[length - 1] == '/' ? "" : "/";
    int written = std::snprintf(buffer, size_t(size), "%s%s", folder, slash);
    // snprintf returns the length it needed, without the zero. "/tmp/" needs 5 characters, so a
    // size of 5 is refused and the buffer emptied, while 6 is enough.
    if (written < 0 || written >= size) {
        buffer[0] = 0;
        return 0;
    }
    return written;
}
