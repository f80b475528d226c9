/*
 * Lists folders by name pattern and examines, changes, creates and removes their entries through
 * POSIX calls. A listing starts with FindFirst, which splits the pattern into folder and name
 * part, opens the folder and already returns the first match; FindNext goes on from the same open
 * folder. A listing that was returned must be given to FindClose, also after FindNext has reported
 * the end. The wide calls convert UTF-16 to UTF-8 and then use the narrow calls or the same
 * helpers.
 */
#include "platform/os/OsDirectory.h"

#include "platform/os/OsPath.h"
#include "platform/os/OsUnicode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sbos {

// Owns the open folder stream. The pattern is the name part alone, at most 255 bytes and a
// terminating zero.
struct Find
{
    DIR* folder;
    char pattern[256];
};

namespace {

char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Each star first stands for nothing and takes one more byte whenever the rest fails. With "*ab"
// and "aab", the first 'a' matches but 'b' meets the second 'a'; the scan then goes back to just
// after the star, resumes at the second 'a' and succeeds.
bool Matches(const char* pattern, const char* name)
{
    // Greedy '*' with backtracking to the last star.
    const char* star = nullptr;
    // Where the last star's share of the name currently ends.
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && FoldAscii(*pattern) == FoldAscii(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which can stand for nothing, may remain.
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

// For "*.*" and the name "Makefile" the plain match fails for want of a dot; the pattern is then
// cut to "*", which matches. A name that has a dot gets no second try.
bool MatchesPattern(const char* pattern, const char* name)
{
    if (Matches(pattern, name))
        return true;
    std::size_t length = std::strlen(pattern);
    if (length < 2 || std::strcmp(pattern + length - 2, ".*") != 0 || std::strchr(name, '.'))
        return false;
    // Large enough because FindFirst refuses longer patterns.
    char stem[sizeof Find::pattern];
    std::memcpy(stem, pattern, length - 2);
    stem[length - 2] = 0;
    return Matches(stem, name);
}

// The folder itself and its parent do appear in listings when the pattern matches them, so a
// caller that descends into folders must skip them. This test only keeps them from counting as
// hidden.
bool IsDotEntry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Attributes add up: a folder named ".cache" with mode 0555 gives 0x10, 0x1 and 0x2, together
// 0x13. A link reports neither directory nor read-only, since its own mode bits say nothing about
// its target.
std::uint32_t AttributesOf(const struct stat& status, const char* name)
{
    std::uint32_t attributes = 0;
    if (S_ISLNK(status.st_mode))
        attributes |= AttributeLink;
    else if (S_ISDIR(status.st_mode))
        attributes |= AttributeDirectory;
    if (!S_ISLNK(status.st_mode) && !(status.st_mode & S_IWUSR))
        attributes |= AttributeReadOnly;
    if (name[0] == '.' && !IsDotEntry(name))
        attributes |= AttributeHidden;
    return attributes ? attributes : AttributeNormal;
}

const char* LastPart(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The next entry that matches, examined without following links.
bool ReadMatch(Find* find, FindEntry* entry)
{
    while (dirent* item = readdir(find->folder)) {
        if (!MatchesPattern(find->pattern, item->d_name))
            continue;
        struct stat status;
        // An entry can vanish between being read and being examined; it is passed over and the
        // listing goes on.
        if (fstatat(dirfd(find->folder), item->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        entry->attributes = AttributesOf(status, item->d_name);
        // Folders, links and devices report a size of 0.
        entry->size = S_ISREG(status.st_mode) ? status.st_size : 0;
        entry->modified = status.st_mtime;
        std::snprintf(entry->name, sizeof entry->name, "%s", item->d_name);
        return true;
    }
    return false;
}

// False means the name could not be converted into the 260 units of the wide entry. The other
// fields have been written by then.
bool Widen(const FindEntry& narrow, FindEntryWide* wide)
{
    wide->attributes = narrow.attributes;
    wide->size = narrow.size;
    wide->modified = narrow.modified;
    return Utf8ToUtf16(narrow.name, wide->name, sizeof wide->name / sizeof wide->name[0]) >= 0;
}

// A wide path in UTF-8, for the narrow calls.
class NarrowPath
{
public:
    // Text() is null when the path is null or cannot be converted, and callers pass that null on
    // to the narrow path handling.
    explicit NarrowPath(const char16_t* path) : mValid(path && Utf16ToUtf8(path, mText, sizeof mText) >= 0) {}
    const char* Text() const { return mValid ? mText : nullptr; }

private:
    char mText[PathMax + 1];
    bool mValid;
};

}  // namespace

Find* FindFirst(const char* pattern, FindEntry* entry)
{
    NativePath native(pattern);
    if (!native.IsValid() || !entry)
        return nullptr;
    char folder[PathMax + 1];
    std::snprintf(folder, sizeof folder, "%s", native.Text());
    char* slash = std::strrchr(folder, '/');
    const char* namePattern = slash ? slash + 1 : folder;
    std::size_t patternLength = std::strlen(namePattern);
    if (patternLength >= sizeof Find::pattern)
        return nullptr;
    // The braces set folder to null, which lets FindClose clean up even when opendir fails.
    Find* find = new (std::nothrow) Find{};
    if (!find)
        return nullptr;
    std::memcpy(find->pattern, namePattern, patternLength + 1);
    const char* listed = ".";
    if (slash) {
        // A pattern right below the root lists the root.
        *slash = 0;
        listed = folder[0] ? folder : "/";
    }
    find->folder = opendir(listed);
    if (!find->folder || !ReadMatch(find, entry)) {
        FindClose(find);
        return nullptr;
    }
    return find;
}

bool FindNext(Find* find, FindEntry* entry)
{
    return find && entry && ReadMatch(find, entry);
}

// The listing is closed here when no match fits, so a null result leaves the caller nothing to
// close.
Find* FindFirstWide(const char16_t* pattern, FindEntryWide* entry)
{
    NarrowPath narrow(pattern);
    FindEntry found;
    Find* find = entry ? FindFirst(narrow.Text(), &found) : nullptr;
    // Names the wide entry cannot hold are passed over.
    while (find && !Widen(found, entry)) {
        if (!FindNext(find, &found)) {
            FindClose(find);
            return nullptr;
        }
    }
    return find;
}

// Reaching the end does not close the listing; that stays with the caller.
bool FindNextWide(Find* find, FindEntryWide* entry)
{
    FindEntry found;
    while (entry && FindNext(find, &found))
        if (Widen(found, entry))
            return true;
    return false;
}

void FindClose(Find* find)
{
    if (!find)
        return;
    if (find->folder)
        closedir(find->folder);
    delete find;
}

std::uint32_t GetFileAttributesWide(const char16_t* path)
{
    NativePath native(NarrowPath(path).Text());
    struct stat status;
    if (!native.IsValid() || lstat(native.Text(), &status) != 0)
        return InvalidAttributes;
    return AttributesOf(status, LastPart(native.Text()));
}

// Setting read-only takes write permission from everyone, while clearing it gives it back to the
// owner alone: 0664 becomes 0444 and then 0644.
bool SetFileAttributesWide(const char16_t* path, std::uint32_t attributes)
{
    NativePath native(NarrowPath(path).Text());
    struct stat status;
    if (!native.IsValid() || lstat(native.Text(), &status) != 0)
        return false;
    // Reported as success although nothing changes.
    if (S_ISLNK(status.st_mode))
        return true;
    mode_t mode = status.st_mode & 07777;
    mode = (attributes & AttributeReadOnly) ? mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
    // Not through a link put in its place meanwhile.
    return fchmodat(AT_FDCWD, native.Text(), mode, AT_SYMLINK_NOFOLLOW) == 0;
}

bool DeleteFile(const char* path)
{
    NativePath native(path);
    struct stat status;
    if (!native.IsValid() || lstat(native.Text(), &status) != 0)
        return false;
    // unlink asks for write permission on the folder, not on the file, so a read-only file would
    // be removed without this test. EACCES gives the caller a cause to report.
    if (S_ISDIR(status.st_mode) || (S_ISREG(status.st_mode) && !(status.st_mode & S_IWUSR))) {
        errno = EACCES;
        return false;
    }
    return unlink(native.Text()) == 0;
}

bool DeleteFileWide(const char16_t* path)
{
    // The temporary lives until the whole expression ends, so its text stays valid during the
    // call.
    return DeleteFile(NarrowPath(path).Text());
}

bool CreateDirectory(const char* path, bool userOnly)
{
    NativePath native(path);
    // The process's umask still takes bits away from either mode. A name that already exists is a
    // failure.
    return native.IsValid() && mkdir(native.Text(), userOnly ? 0700 : 0777) == 0;
}

bool RemoveDirectory(const char* path)
{
    NativePath native(path);
    return native.IsValid() && rmdir(native.Text()) == 0;
}

bool RemoveDirectoryWide(const char16_t* path)
{
    return RemoveDirectory(NarrowPath(path).Text());
}

bool IsUserFolder(const char* path)
{
    NativePath native(path);
    struct stat status;
    return native.IsValid() && lstat(native.Text(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == geteuid();
}

bool IsSymbolicLink(const char* path)
{
    NativePath native(path);
    if (!native.IsValid())
        return false;
    // "link/" would name the folder the link points to.
    char text[PathMax + 1];
    std::snprintf(text, sizeof text, "%s", native.Text());
    // Stops at one character so that "/" stays itself; "link//" becomes "link".
    for (std::size_t n = std::strlen(text); n > 1 && text[n - 1] == '/'; --n)
        text[n - 1] = 0;
    struct stat status;
    return lstat(text, &status) == 0 && S_ISLNK(status.st_mode);
}

// A link whose target is missing gives false, because stat examines the target.
bool GetFileStatus(const char* path, FileStatus* status)
{
    NativePath native(path);
    struct stat info;
    if (!native.IsValid() || !status || stat(native.Text(), &info) != 0)
        return false;
    status->size = info.st_size;
    status->modified = info.st_mtime;
    // Tells whether the owner may write, not whether this process may.
    status->writable = (info.st_mode & S_IWUSR) != 0;
    status->directory = S_ISDIR(info.st_mode);
    status->regular = S_ISREG(info.st_mode);
    return true;
}

void SetCriticalErrorMode(bool)
{
}

}  // namespace sbos
