#pragma once

#include "base/ZuString.h"

#include <cstdint>

namespace sbos {
struct File;
}

// Tests and facts about single files. Nothing reports through an error
// object: false, 0 or an empty text stands for a file that cannot be examined.

// False for a null or empty path and for a folder.
bool ZuFileExists(const char* path);
// The path names a regular file (through links): never a FIFO, whose open
// would wait for a writer, or a device.
bool ZuIsRegularFile(const char* path);
// The owner may not write it.
bool ZuIsReadOnlyFile(const char* path);
// The path names a symbolic link (a final separator is ignored).
bool ZuIsSymbolicLink(const char* path);
// The name starts with a dot.
bool ZuIsHiddenFile(const char* path);
// Copies in chunks of ZuCopyChunkSize bytes; true when at least one chunk was
// copied and every write was complete.
constexpr int ZuCopyChunkSize = 1048576;
bool ZuCopyFile(const char* destination, const char* source);
bool ZuRenamePath(const char* from, const char* to);
int64_t ZuGetFileSize(const char* path);
// Seconds since 1970-01-01 UTC.
int64_t ZuGetFileModificationTime(const char* path);
// As a number, the size in decimal; otherwise "n bytes", "n KB" (rounded up),
// "n.n MB" or "n.n GB".
ZuString ZuGetFileSizeText(const char* path, bool asNumber);
// "month/day/year hour:minute AM" of the last change, on the 12-hour clock.
ZuString ZuGetFileDateText(const char* path);

// One line of at most size - 1 bytes, ending at "\n", "\r\n" or a lone "\r",
// its end kept. A "\n" after a "\r" that has no room is read by the next
// call as a line of its own. Null at the end of the stream or for size <= 0.
char* ZuReadLine(char* buffer, int size, sbos::File* stream);
