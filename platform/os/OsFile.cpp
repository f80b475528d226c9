#include "platform/os/OsFile.h"

#include <cstdio>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

static_assert(sizeof(off_t) == 8, "file positions must be 64-bit");

namespace sbos {

namespace {

std::FILE* Stream(File* file)
{
    return reinterpret_cast<std::FILE*>(file);
}

}  // namespace

File* FileOpen(const char* name, const char* mode)
{
    if (!name || !mode)
        return nullptr;
    return reinterpret_cast<File*>(std::fopen(name, mode));
}

bool FileClose(File* file)
{
    return std::fclose(Stream(file)) == 0;
}

std::size_t FileRead(File* file, void* buffer, std::size_t size)
{
    return std::fread(buffer, 1, size, Stream(file));
}

std::size_t FileWrite(File* file, const void* data, std::size_t size)
{
    return std::fwrite(data, 1, size, Stream(file));
}

char* FileReadLine(File* file, char* buffer, int size)
{
    return std::fgets(buffer, size, Stream(file));
}

bool FileSeek(File* file, std::int64_t offset, int origin)
{
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    return fseeko(Stream(file), static_cast<off_t>(offset), whence) == 0;
}

std::int64_t FileTell(File* file)
{
    return static_cast<std::int64_t>(ftello(Stream(file)));
}

int FileError(File* file)
{
    return std::ferror(Stream(file));
}

void FileClearError(File* file)
{
    std::clearerr(Stream(file));
}

bool FileAtEnd(File* file)
{
    return std::feof(Stream(file)) != 0;
}

bool FileTruncate(File* file, std::int64_t size)
{
    // Bytes still in the stream's buffer would land after the new end once flushed.
    if (size < 0 || std::fflush(Stream(file)) != 0)
        return false;
    return ftruncate(fileno(Stream(file)), static_cast<off_t>(size)) == 0;
}

bool RemoveFile(const char* name)
{
    return name && std::remove(name) == 0;
}

bool RenameFile(const char* from, const char* to)
{
    return from && to && std::rename(from, to) == 0;
}

void WipeMemory(void* data, std::size_t size)
{
    explicit_bzero(data, size);
}

}  // namespace sbos
