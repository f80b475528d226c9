#pragma once
// The C streams under ZuFile. Names are UTF-8; a backslash in them becomes a
// slash, and a name longer than PathMax is refused (OsPath.h).
#include <cstddef>
#include <cstdint>

namespace sbos {

struct File;  // a C stream, opaque outside this layer

File* FileOpen(const char* name, const char* mode);      // null on failure, also for a folder
// As FileOpen, but a symbolic link in the name's last part is refused; with
// "wx" (or "wbx") a name that exists, as a file or as a link, is refused too.
File* FileOpenNoFollow(const char* name, const char* mode);
// As FileOpenNoFollow; a file it creates gets createMode (less the umask).
// With userFileOnly, anything but a regular file of the effective user is
// refused before a byte is read, written or cut (a FIFO does not block), so
// a file in a shared folder cannot be swapped for another's.
File* FileOpenNoFollow(const char* name, const char* mode, unsigned createMode, bool userFileOnly);
// As FileOpen, but anything other than a regular file (a FIFO, a device, a
// folder) is refused before a byte is read or written, and a FIFO does not block.
File* FileOpenRegular(const char* name, const char* mode);
// A new file folder/prefixXXXXXX (mode 0600, never one that existed) opened
// with "w"; its name goes to the buffer.
File* FileCreateTemp(const char* folder, const char* prefix, char* name, int size);
// The same with a fixed ending: folder/prefixXXXXXXsuffix. A suffix holding a
// separator is refused.
File* FileCreateTemp(const char* folder, const char* prefix, const char* suffix, char* name, int size);
bool FileClose(File* file);                               // false when the final flush failed
std::size_t FileRead(File* file, void* buffer, std::size_t size);
std::size_t FileWrite(File* file, const void* data, std::size_t size);
char* FileReadLine(File* file, char* buffer, int size);   // null at end of file or on error
int FileGetChar(File* file);                              // -1 at end of file or on error
bool FileUngetChar(File* file, int c);                    // one character, read next
bool FileSeek(File* file, std::int64_t offset, int origin);  // origin 0 start, 1 current, 2 end
std::int64_t FileTell(File* file);                        // -1 on failure
int FileError(File* file);
void FileClearError(File* file);
bool FileAtEnd(File* file);
bool FileTruncate(File* file, std::int64_t size);         // flushes, then changes the length
bool FileFlush(File* file);                               // false when buffered bytes could not be written
// Gives the file the permissions of a newly created one: 0666 less the
// process's umask (a temporary file starts as 0600).
bool FileSetNewFileMode(File* file);
// A regular file whose permission bits let the effective user write it: the
// owner's bits when the user owns it, the group's when the user is in its
// group, the others' otherwise. Root is held to them too, so a file marked
// read-only stays so. False for a FIFO, a device or a folder.
bool FileIsWritableRegular(File* file);

// A save that leaves the file it replaces as it was until the new one is
// whole. The bytes go to a temporary file beside the target (never one that
// existed, never through a link, mode 0600 while written), opened with mode
// ("w", "wb", "w+b", ...), its name in the buffer. Refused when the target
// exists as anything but a regular file this process may write, or a device,
// which is written in place (the buffer then holds an empty name). A link
// named as the target is replaced, not the file it points to.
File* FileCreateReplacing(const char* target, const char* mode, char* temporary, int size);
// Closes the stream; when every byte reached the temporary, it takes the
// target's name with the permissions of a newly created file. Otherwise,
// false: the temporary is removed and the target stays as it was.
bool FileCommitReplacing(File* file, const char* temporary, const char* target);
// Closes the stream and removes the temporary.
void FileDiscardReplacing(File* file, const char* temporary);
// After a write, flush or close that failed: whether the disk was full or a
// file size limit was met, rather than another failure of the device.
bool LastFailureWasNoSpace();

// Test seam: from now on, FileOpenRegular of exactly this name for reading
// gives a stream whose reads fail (FileError set) once afterBytes bytes were
// read. A null name ends the seam.
void SetReadFaultForTest(const char* name, std::int64_t afterBytes);

bool RemoveFile(const char* name);
bool RenameFile(const char* from, const char* to);

// Clears memory that held secrets; the compiler may not drop it.
void WipeMemory(void* data, std::size_t size);

}  // namespace sbos
