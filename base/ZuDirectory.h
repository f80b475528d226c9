#pragma once

#include "platform/os/OsDirectory.h"

// Lists a folder. Names are UTF-8; the listing runs on UTF-16 text, so the
// cleaned pattern is at most ZuWidePathMax characters.
class ZuDirectoryIterator
{
public:
    ZuDirectoryIterator();
    ~ZuDirectoryIterator();
    ZuDirectoryIterator(const ZuDirectoryIterator&) = delete;
    ZuDirectoryIterator& operator=(const ZuDirectoryIterator&) = delete;

    // A folder, or a pattern with '*'; "/*.*" is appended to a folder.
    bool FindFirst(const char* folderOrPattern);
    bool FindNext();
    void Close();

    // In the iterator's buffer, overwritten by the next name or extension.
    const char* GetName();
    // The text after the name's last '.'; empty without one.
    const char* GetExtension();
    bool IsDirectory() const;
    uint32_t GetAttributes() const { return mEntry.attributes; }
    bool IsValid() const { return mValid; }

    // Makes the folder (one level; an existing one is fine), then lists it.
    bool CreateAndFindFirst(const char* folder);
    // Deletes the folder's files, read-only ones too, then the folder. Sub-
    // folders are not entered: a folder that holds one stays (false).
    bool DeleteDirectory(const char* folder);

private:
    sbos::Find* mFind;
    sbos::FindEntryWide mEntry;
    char mText[1024];
    bool mValid;
};

// True also when the folder cannot be listed.
bool ZuIsDirectoryEmpty(const char* folder);
// True for an empty path.
bool ZuDirectoryExists(const char* path);
// Removes the folder's files, and with recursive its sub-folders; then the
// folder. False when the folder remains (a sub-folder or a read-only file in
// it). A symbolic link is removed as a link: neither the folder given nor
// any entry is followed through one.
bool ZuDeleteDirectory(const char* path, bool recursive);
// Creates every missing folder of the path's folder part: its last part is a
// file name unless the path ends with a separator. Paths on a drive or a
// network share cannot be made here (false).
bool ZuCreateDirectoryPath(const char* path);
// TMPDIR with a final '/', else the system's temporary folder; the length
// written, 0 when it does not fit size bytes.
int ZuGetTempDirectory(int size, char* buffer);
