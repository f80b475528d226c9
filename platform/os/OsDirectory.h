#pragma once
// Folders and file attributes. Listings match patterns with '*' and '?'
// without regard to ASCII case, and a pattern ending in ".*" also matches
// names without a dot, so "*.*" lists every entry. A symbolic link is listed
// and examined as itself, never as what it points to.
#include <cstdint>

namespace sbos {

constexpr std::uint32_t AttributeReadOnly = 0x1;     // no write permission for the owner
constexpr std::uint32_t AttributeHidden = 0x2;       // the name starts with a dot
constexpr std::uint32_t AttributeDirectory = 0x10;
constexpr std::uint32_t AttributeNormal = 0x80;      // none of the others
constexpr std::uint32_t AttributeLink = 0x400;       // a symbolic link
constexpr std::uint32_t InvalidAttributes = 0xFFFFFFFF;

struct FindEntry
{
    std::uint32_t attributes;
    std::int64_t size;
    std::int64_t modified;  // seconds since 1970-01-01 UTC
    char name[1024];
};

struct FindEntryWide
{
    std::uint32_t attributes;
    std::int64_t size;
    std::int64_t modified;
    char16_t name[260];
};

struct Find;  // an open listing

// Null when the folder cannot be listed or nothing matches.
Find* FindFirst(const char* pattern, FindEntry* entry);
bool FindNext(Find* find, FindEntry* entry);
Find* FindFirstWide(const char16_t* pattern, FindEntryWide* entry);
bool FindNextWide(Find* find, FindEntryWide* entry);
void FindClose(Find* find);

std::uint32_t GetFileAttributesWide(const char16_t* path);
// Only the read-only attribute has an effect; links are left as they are.
bool SetFileAttributesWide(const char16_t* path, std::uint32_t attributes);
// Removes a file or a link, never a folder; a read-only file is refused.
bool DeleteFile(const char* path);
bool DeleteFileWide(const char16_t* path);
// One level; userOnly gives the folder to the user alone (0700).
bool CreateDirectory(const char* path, bool userOnly = false);
// Only an empty folder.
bool RemoveDirectory(const char* path);
bool RemoveDirectoryWide(const char16_t* path);
bool IsSymbolicLink(const char* path);
// A folder, not a link, that the effective user owns.
bool IsUserFolder(const char* path);

struct FileStatus
{
    std::int64_t size;
    std::int64_t modified;
    bool writable;
    bool directory;
    bool regular;  // neither a folder nor a FIFO, device or socket
};
// Follows links, as the C library's status call does.
bool GetFileStatus(const char* path, FileStatus* status);

// Other systems raise message boxes for critical errors (an empty drive)
// unless switched off; here there are none.
void SetCriticalErrorMode(bool failCriticalErrors);

}  // namespace sbos
