#include "platform/os/OsFile.h"

#include "platform/os/OsPath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static_assert(sizeof(off_t) == 8, "file positions must be 64-bit");

namespace sbos {

namespace {

std::FILE* Stream(File* file)
{
    return reinterpret_cast<std::FILE*>(file);
}

// Other systems refuse to open a folder as a stream; so does this layer.
File* RefuseFolder(std::FILE* stream)
{
    struct stat status;
    if (stream && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(stream);
        errno = EISDIR;
        return nullptr;
    }
    return reinterpret_cast<File*>(stream);
}

// open(2) flags of a C stream mode; -1 for a mode fopen would refuse. An 'x'
// after "w" refuses a name that exists, as fopen's does.
int OpenFlags(const char* mode)
{
    bool update = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
    case 'r':
        return update ? O_RDWR : O_RDONLY;
    case 'w':
        return (update ? O_RDWR : O_WRONLY) | O_CREAT | (std::strchr(mode, 'x') ? O_EXCL : O_TRUNC);
    case 'a':
        return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default:
        return -1;
    }
}

// The stream takes the descriptor as it is: the creation flags are spent.
// The descriptor is closed when no stream could be had.
std::FILE* StreamOf(int fd, const char* mode)
{
    char streamMode[8] = {};
    for (std::size_t i = 0, n = 0; mode[i] && n + 1 < sizeof streamMode; ++i)
        if (mode[i] != 'x')
            streamMode[n++] = mode[i];
    std::FILE* stream = fdopen(fd, streamMode);
    if (!stream)
        close(fd);
    return stream;
}

struct ReadFault
{
    std::FILE* stream;
    std::int64_t left;
};

char s_faultName[PathMax + 1];
std::int64_t s_faultAfter = -1;

ssize_t FaultRead(void* cookie, char* buffer, size_t size)
{
    auto* fault = static_cast<ReadFault*>(cookie);
    if (fault->left <= 0) {
        errno = EIO;
        return -1;
    }
    size_t n = std::fread(buffer, 1, size < size_t(fault->left) ? size : size_t(fault->left), fault->stream);
    fault->left -= std::int64_t(n);
    return ssize_t(n);
}

int FaultSeek(void* cookie, off64_t* offset, int whence)
{
    auto* fault = static_cast<ReadFault*>(cookie);
    if (fseeko(fault->stream, *offset, whence) != 0)
        return -1;
    *offset = ftello(fault->stream);
    return 0;
}

int FaultClose(void* cookie)
{
    auto* fault = static_cast<ReadFault*>(cookie);
    int result = std::fclose(fault->stream);
    delete fault;
    return result;
}

std::FILE* Faulty(std::FILE* stream)
{
    auto* fault = new (std::nothrow) ReadFault{stream, s_faultAfter};
    std::FILE* wrapped = fault ? fopencookie(fault, "r", {FaultRead, nullptr, FaultSeek, FaultClose}) : nullptr;
    if (!wrapped) {
        delete fault;
        std::fclose(stream);
    }
    return wrapped;
}

}  // namespace

void SetReadFaultForTest(const char* name, std::int64_t afterBytes)
{
    s_faultAfter = -1;
    if (name && std::strlen(name) <= PathMax) {
        std::memcpy(s_faultName, name, std::strlen(name) + 1);
        s_faultAfter = afterBytes < 0 ? 0 : afterBytes;
    }
}

File* FileOpen(const char* name, const char* mode)
{
    NativePath native(name);
    if (!native.IsValid() || !mode)
        return nullptr;
    return RefuseFolder(std::fopen(native.Text(), mode));
}

File* FileOpenRegular(const char* name, const char* mode)
{
    NativePath native(name);
    int flags = mode ? OpenFlags(mode) : -1;
    if (!native.IsValid() || flags < 0)
        return nullptr;
    // Cutting waits until the file is known to be a regular one.
    bool truncate = (flags & O_TRUNC) != 0;
    int fd = open(native.Text(), ((flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC), 0666);
    if (fd < 0)
        return nullptr;
    struct stat status;
    int statusFlags = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? fcntl(fd, F_GETFL) : -1;
    if (statusFlags < 0 || fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) < 0 || (truncate && ftruncate(fd, 0) != 0)) {
        close(fd);
        return nullptr;
    }
    std::FILE* stream = StreamOf(fd, mode);
    if (stream && s_faultAfter >= 0 && mode[0] == 'r' && std::strcmp(name, s_faultName) == 0)
        stream = Faulty(stream);
    return reinterpret_cast<File*>(stream);
}

File* FileOpenNoFollow(const char* name, const char* mode)
{
    return FileOpenNoFollow(name, mode, 0666, false);
}

File* FileOpenNoFollow(const char* name, const char* mode, unsigned createMode, bool userFileOnly)
{
    NativePath native(name);
    int flags = mode ? OpenFlags(mode) : -1;
    if (!native.IsValid() || flags < 0)
        return nullptr;
    // Cutting waits until the file is known to be the user's own.
    bool truncate = userFileOnly && (flags & O_TRUNC);
    if (userFileOnly)
        flags = (flags & ~O_TRUNC) | O_NONBLOCK;
    int fd = open(native.Text(), flags | O_NOFOLLOW | O_CLOEXEC, mode_t(createMode & 07777));
    if (fd < 0)
        return nullptr;
    if (userFileOnly) {
        struct stat status;
        bool own = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid();
        int statusFlags = own ? fcntl(fd, F_GETFL) : -1;
        if (!own || statusFlags < 0 || fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) < 0 ||
            (truncate && ftruncate(fd, 0) != 0)) {
            close(fd);
            return nullptr;
        }
    }
    return RefuseFolder(StreamOf(fd, mode));
}

File* FileCreateTemp(const char* folder, const char* prefix, char* name, int size)
{
    return FileCreateTemp(folder, prefix, "", name, size);
}

File* FileCreateTemp(const char* folder, const char* prefix, const char* suffix, char* name, int size)
{
    if (!folder || !prefix || !suffix || !name || size <= 0)
        return nullptr;
    std::size_t length = std::strlen(folder);
    bool slash = length > 0 && folder[length - 1] != '/' && folder[length - 1] != '\\';
    // A separator in the suffix would put the file in another folder.
    if (std::strpbrk(suffix, "/\\"))
        return nullptr;
    char joined[PathMax + 1];
    int n = std::snprintf(joined, sizeof joined, "%s%s%sXXXXXX%s", folder, slash ? "/" : "", prefix, suffix);
    NativePath pattern(n >= 0 && n < int(sizeof joined) ? joined : nullptr);
    if (!pattern.IsValid() || std::strlen(pattern.Text()) >= static_cast<std::size_t>(size))
        return nullptr;
    std::memcpy(name, pattern.Text(), std::strlen(pattern.Text()) + 1);
    // mkstemps creates the file with mode 0600 and never opens one that exists.
    int fd = mkstemps(name, int(std::strlen(suffix)));
    std::FILE* stream = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!stream) {
        if (fd >= 0) {
            close(fd);
            unlink(name);
        }
        name[0] = 0;
    }
    return reinterpret_cast<File*>(stream);
}

// The write calls clear errno first: a short count without a cause is a
// device that took no more, as a full one does.
bool FileClose(File* file)
{
    errno = 0;
    return std::fclose(Stream(file)) == 0;
}

std::size_t FileRead(File* file, void* buffer, std::size_t size)
{
    return std::fread(buffer, 1, size, Stream(file));
}

std::size_t FileWrite(File* file, const void* data, std::size_t size)
{
    errno = 0;
    return std::fwrite(data, 1, size, Stream(file));
}

char* FileReadLine(File* file, char* buffer, int size)
{
    return std::fgets(buffer, size, Stream(file));
}

int FileGetChar(File* file)
{
    int c = std::fgetc(Stream(file));
    return c == EOF ? -1 : c;
}

bool FileUngetChar(File* file, int c)
{
    return c >= 0 && std::ungetc(c, Stream(file)) != EOF;
}

bool FileSeek(File* file, std::int64_t offset, int origin)
{
    errno = 0;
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
    errno = 0;
    if (size < 0 || std::fflush(Stream(file)) != 0)
        return false;
    return ftruncate(fileno(Stream(file)), static_cast<off_t>(size)) == 0;
}

bool FileFlush(File* file)
{
    errno = 0;
    return std::fflush(Stream(file)) == 0;
}

bool FileSetNewFileMode(File* file)
{
    // umask can only be read by setting it; the library runs on one thread.
    mode_t mask = umask(0);
    umask(mask);
    return fchmod(fileno(Stream(file)), 0666 & ~mask) == 0;
}

namespace {

// By the permission bits, which bind root too: what a user may not write
// stays as it is whoever runs the program.
bool BitsPermitWrite(const struct stat& status)
{
    if (status.st_uid == geteuid())
        return (status.st_mode & S_IWUSR) != 0;
    bool member = status.st_gid == getegid();
    gid_t groups[256];
    int count = member ? 0 : getgroups(256, groups);
    for (int i = 0; i < count && !member; ++i)
        member = groups[i] == status.st_gid;
    // Groups past the ones listed: both classes must allow it.
    mode_t needed = member ? S_IWGRP : count < 0 ? S_IWGRP | S_IWOTH : S_IWOTH;
    return (status.st_mode & needed) == needed;
}

}  // namespace

bool FileIsWritableRegular(File* file)
{
    struct stat status;
    int fd = file ? fileno(Stream(file)) : -1;
    return fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && BitsPermitWrite(status);
}

File* FileCreateReplacing(const char* target, const char* mode, char* temporary, int size)
{
    NativePath native(target);
    if (!native.IsValid() || !mode || mode[0] != 'w' || !temporary || size <= 0)
        return nullptr;
    struct stat status;
    bool exists = stat(native.Text(), &status) == 0;
    // A device has no bytes to keep: it is written as it is.
    if (exists && (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))) {
        temporary[0] = 0;
        return FileOpen(target, mode);
    }
    // What could not be opened for writing in place is not replaced either;
    // nor is a FIFO or a folder turned into a file.
    if (exists && (!S_ISREG(status.st_mode) || !BitsPermitWrite(status) || access(native.Text(), W_OK) != 0))
        return nullptr;
    const char* text = native.Text();
    const char* slash = std::strrchr(text, '/');
    const char* name = slash ? slash + 1 : text;
    if (!*name)
        return nullptr;
    char folder[PathMax + 1];
    std::size_t folderLength = slash ? (slash == text ? 1 : std::size_t(slash - text)) : 1;
    std::memcpy(folder, slash ? text : ".", folderLength);
    folder[folderLength] = 0;
    char prefix[PathMax + 1];
    if (std::snprintf(prefix, sizeof prefix, ".%s.", name) >= int(sizeof prefix))
        return nullptr;
    File* file = FileCreateTemp(folder, prefix, temporary, size);
    if (!file)
        return nullptr;
    std::FILE* stream = Stream(file);
    // The stream of the temporary is "w"; a mode that reads back reopens the descriptor.
    if (std::strchr(mode, '+')) {
        int fd = dup(fileno(stream));
        std::fclose(stream);
        stream = fd >= 0 ? StreamOf(fd, mode) : nullptr;
        if (!stream) {
            unlink(temporary);
            temporary[0] = 0;
            return nullptr;
        }
    }
    return reinterpret_cast<File*>(stream);
}

bool FileCommitReplacing(File* file, const char* temporary, const char* target)
{
    // An empty name: a device written in place, with nothing to rename.
    const bool inPlace = !*temporary;
    bool written = file && !std::ferror(Stream(file)) && (inPlace || FileSetNewFileMode(file));
    if (file)
        written = FileClose(file) && written;
    if (inPlace)
        return written;
    if (written && RenameFile(temporary, target))
        return true;
    RemoveFile(temporary);
    return false;
}

void FileDiscardReplacing(File* file, const char* temporary)
{
    if (file)
        std::fclose(Stream(file));
    if (*temporary)
        RemoveFile(temporary);
}

bool LastFailureWasNoSpace()
{
    return errno == 0 || errno == ENOSPC || errno == EFBIG || errno == EDQUOT;
}

bool RemoveFile(const char* name)
{
    NativePath native(name);
    return native.IsValid() && std::remove(native.Text()) == 0;
}

bool RenameFile(const char* from, const char* to)
{
    NativePath source(from);
    NativePath target(to);
    return source.IsValid() && target.IsValid() && std::rename(source.Text(), target.Text()) == 0;
}

void WipeMemory(void* data, std::size_t size)
{
    explicit_bzero(data, size);
}

}  // namespace sbos
