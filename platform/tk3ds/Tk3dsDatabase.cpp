/*
 * Reads a 3DS file into a database in memory and writes a database back out. Reading checks the
 * root chunk's header against the file's size, loads that chunk whole into one block and parses
 * the block. Reading and creating both fill a local database and move it into the caller's as the
 * last step, so a failure on the way leaves the caller's records alone. Writing encodes everything
 * in memory before it touches the stream, then notes on the file handle whether the bytes got
 * there.
 */
#include "platform/tk3ds/Tk3dsDatabase.h"

#include "platform/os/OsFile.h"
#include "platform/tk3ds/Tk3dsFileAccess.h"
#include "platform/tk3ds/Tk3dsStore.h"

#include <cstring>
#include <memory>

namespace sb3ds {

using namespace detail;

namespace {

constexpr std::uint16_t kRootChunk = 0x4D4D;
// A two-byte id and a four-byte length.
constexpr std::size_t kChunkHeader = 6;

// Lets unique_ptr give the block back through Free, the counterpart of Allocate, on every return
// path.
struct FreeBlock
{
    void operator()(std::uint8_t* block) const { Free(block); }
};

// The file's size, leaving the stream at its start; -1 when it cannot be told.
std::int64_t SizeOf(sbos::File* stream)
{
    if (!sbos::FileSeek(stream, 0, 2))
        return -1;
    std::int64_t size = sbos::FileTell(stream);
    if (!sbos::FileSeek(stream, 0, 0))
        return -1;
    return size;
}

bool ReadExactly(sbos::File* stream, void* buffer, std::size_t size)
{
    if (sbos::FileRead(stream, buffer, size) == size)
        return true;
    // A short read without a stream error means the file ended early, although its size had been
    // checked before.
    if (sbos::FileError(stream))
        PushError(ErrorCannotRead);
    else
        PushError(ErrorDamagedChunk, "chunk 0x%04X at 0 ends past the file", kRootChunk);
    return false;
}

}  // namespace

bool InitDatabase(Database** database)
{
    return InitRecord(database, [](Database&) { return true; });
}

bool CreateNewDatabase(Database* database, int type)
{
    if (!CheckArgument(database, "no database"))
        return false;
    if (type != DatabaseMeshFile) {
        PushError(ErrorInvalidArgument, "database type %d", type);
        return false;
    }
    return Guarded([&] {
        Database fresh;
        fresh.meshFile = true;
        *database = std::move(fresh);
        return true;
    });
}

bool CreateDatabase(File file, Database* database)
{
    if (!CheckArgument(database, "no database"))
        return false;
    sbos::File* stream = ReadStream(file);
    if (!stream)
        return false;
    std::int64_t fileSize = SizeOf(stream);
    if (fileSize < 0) {
        PushError(ErrorCannotRead);
        return false;
    }
    std::uint8_t header[kChunkHeader];
    // Tested before reading, so that a tiny file is reported as no 3DS file and not as a damaged
    // one.
    if (fileSize < std::int64_t(kChunkHeader)) {
        PushError(ErrorNot3ds, "%lld bytes", static_cast<long long>(fileSize));
        return false;
    }
    if (!ReadExactly(stream, header, sizeof header))
        return false;
    std::uint16_t id = std::uint16_t(header[0] | header[1] << 8);
    // Little-endian, like the id: the bytes 4D 4D 10 00 00 00 give id 0x4D4D and length 16. Each
    // byte is widened before its shift, as a top byte of 0x80 or more would overflow int.
    std::uint32_t length = std::uint32_t(header[2]) | std::uint32_t(header[3]) << 8 |
                           std::uint32_t(header[4]) << 16 | std::uint32_t(header[5]) << 24;
    if (id != kRootChunk) {
        PushError(ErrorNot3ds, "root chunk 0x%04X", id);
        return false;
    }
    // The length counts the header too, so 16 leaves 10 bytes to read. Below 6, the subtraction
    // for the second read would wrap round. Bytes after the root chunk are accepted and left
    // unread.
    if (length < kChunkHeader || length > std::uint64_t(fileSize)) {
        PushError(ErrorDamagedChunk, "chunk 0x%04X at 0 of length %u", id, length);
        return false;
    }
    // The only allocation sized by the file: its root chunk, checked against its size.
    std::unique_ptr<std::uint8_t, FreeBlock> bytes(static_cast<std::uint8_t*>(Allocate(length)));
    if (!bytes) {
        PushError(ErrorOutOfMemory);
        return false;
    }
    std::memcpy(bytes.get(), header, sizeof header);
    if (!ReadExactly(stream, bytes.get() + kChunkHeader, length - kChunkHeader))
        return false;
    return Guarded([&] {
        Database parsed;
        if (!ReadChunks(bytes.get(), length, &parsed))
            return false;
        parsed.meshFile = true;
        *database = std::move(parsed);
        return true;
    });
}

bool WriteDatabase(File file, Database* database)
{
    // A failed put leaves its error pending; saving then would write an
    // incomplete file.
    if (ErrorPending() && !IgnoringErrors()) {
        // The count is taken before this entry is pushed: with three errors pending the detail is
        // 3, and the count then becomes 4.
        PushError(ErrorErrorsPending, "%d", GetErrorCount());
        return false;
    }
    sbos::File* stream = WriteStream(file);
    if (!stream || !CheckFileDatabase(database))
        return false;
    return Guarded([&] {
        EncodedFile encoded;
        // Encoding comes before the truncation, so a database that cannot be encoded leaves an
        // earlier save on this handle, and its saved mark, intact.
        if (!EncodeChunks(*database, &encoded))
            return false;
        // A second save on the handle replaces the first.
        bool written = sbos::FileSeek(stream, 0, 0) && sbos::FileTruncate(stream, 0) &&
                       sbos::FileWrite(stream, encoded.bytes, encoded.size) == encoded.size && sbos::FileFlush(stream);
        if (!written && sbos::LastFailureWasNoSpace())
            PushError(ErrorCannotWrite, "%s", kNoSpaceDetail);
        else if (!written)
            PushError(ErrorCannotWrite);
        // A failure must be recorded too: the truncation may have destroyed an earlier good save,
        // and a mark left at true would let closing put the broken file over the target.
        SetSaved(file, written);
        return written;
    });
}

void ReleaseDatabase(Database** database)
{
    ReleaseRecord(database);
}

}  // namespace sb3ds
