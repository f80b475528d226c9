/*
 * Answers questions about one path and does small jobs on files: copying, renaming, reading a
 * line. Most tests go through Status, which turns a null path into a plain failure, and then look
 * at one field of what it filled in. The size and date texts start from the same status and are
 * put together by Formatted. Nothing is remembered between calls, so an answer describes the file
 * only at the moment of asking.
 */
#include "base/ZuFileQuery.h"

#include "base/ZuFile.h"
#include "base/ZuHeap.h"
#include "base/ZuLocalTime.h"
#include "platform/os/OsDirectory.h"
#include "platform/os/OsFile.h"
#include "platform/os/OsUnicode.h"

#include <cstdio>

namespace {

bool Status(const char* path, sbos::FileStatus& status)
{
    return path && sbos::GetFileStatus(path, &status);
}

ZuString Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text past 63 characters is cut, since vsnprintf keeps the last byte of the buffer for the
// terminator.
ZuString Formatted(const char* format, ...)
{
    char text[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return ZuString(text);
}

} // namespace

bool ZuFileExists(const char* path)
{
    if (!path || !path[0])
        return false;
    ZuFile file;
    // The comma closes the file and still yields true, whatever Close returns.
    return file.Open(path, "rb") && (file.Close(), true);
}

bool ZuIsRegularFile(const char* path)
{
    sbos::FileStatus status;
    return Status(path, status) && status.regular;
}

bool ZuIsReadOnlyFile(const char* path)
{
    sbos::FileStatus status;
    return Status(path, status) && !status.writable;
}

bool ZuIsSymbolicLink(const char* path)
{
    return path && sbos::IsSymbolicLink(path);
}

bool ZuIsHiddenFile(const char* path)
{
    char16_t wide[1024];
    if (!path || sbos::Utf8ToUtf16(path, wide, 1024) < 0)
        return false;
    uint32_t attributes = sbos::GetFileAttributesWide(wide);
    return attributes != sbos::InvalidAttributes && (attributes & sbos::AttributeHidden);
}

bool ZuCopyFile(const char* destination, const char* source)
{
    ZuFile in;
    if (!source || !destination || !in.Open(source, "rb"))
        return false;
    ZuFile out;
    if (!out.Open(destination, "wb"))
        return false;
    void* chunk = ZuHeapRealloc(nullptr, ZuCopyChunkSize);
    if (!chunk)
        return false;
    bool copied = false;
    bool complete = true;
    // copied turns true after the first chunk even if its write fell short, so complete has to be
    // tested as well. An empty source leaves copied false and the copy reports false, with the
    // destination already opened for writing.
    for (int n; complete && (n = in.Read(chunk, ZuCopyChunkSize)) > 0; copied = true)
        complete = out.Write(chunk, n) == n;
    ZuHeapFree(chunk);
    // Close stands first so that it runs even after a failed write; a failing Close fails the
    // copy.
    complete = out.Close() && complete;
    return copied && complete;
}

bool ZuRenamePath(const char* from, const char* to)
{
    return sbos::RenameFile(from, to);
}

int64_t ZuGetFileSize(const char* path)
{
    sbos::FileStatus status;
    // 0 also stands for an empty file, so callers cannot tell the two apart by size.
    return Status(path, status) ? status.size : 0;
}

int64_t ZuGetFileModificationTime(const char* path)
{
    sbos::FileStatus status;
    return Status(path, status) ? status.modified : 0;
}

ZuString ZuGetFileSizeText(const char* path, bool asNumber)
{
    long long size = ZuGetFileSize(path);
    if (asNumber)
        return Formatted("%lld", size);
    if (size < 1024)
        return Formatted("%lld bytes", size);
    // Rounding up makes 1025 bytes (1025 + 1023) / 1024 = 2 KB.
    if (size < 1048576)
        return Formatted("%lld KB", (size + 1023) / 1024);
    if (size < 1073741824)
        return Formatted("%.1f MB", double(size) / 1048576.0);
    return Formatted("%.1f GB", double(size) / 1073741824.0);
}

ZuString ZuGetFileDateText(const char* path)
{
    sbos::FileStatus status;
    ZuLocalTime time;
    if (!Status(path, status) || !ZuGetLocalTimeOf(status.modified, time))
        return ZuString();
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    int hour = time.hour % 12 == 0 ? 12 : time.hour % 12;
    return Formatted("%d/%d/%d %d:%02d %s", time.month, time.day, time.year, hour, time.minute,
                     time.hour < 12 ? "AM" : "PM");
}

char* ZuReadLine(char* buffer, int size, sbos::File* stream)
{
    if (!buffer || size <= 0 || !stream)
        return nullptr;
    int n = 0;
    // One byte stays free for the terminator.
    while (n < size - 1) {
        int c = sbos::FileGetChar(stream);
        if (c < 0) {
            if (n == 0)
                return nullptr;
            break;
        }
        buffer[n++] = char(c);
        if (c == '\n')
            break;
        if (c == '\r') {
            // With size 3 and input "a\r\n", the buffer is full after "\r", so "\n" goes back to
            // the stream and the next call returns it alone.
            int next = sbos::FileGetChar(stream);
            if (next == '\n' && n < size - 1)
                buffer[n++] = '\n';
            else
                sbos::FileUngetChar(stream, next);
            break;
        }
    }
    buffer[n] = 0;
    return buffer;
}
