#pragma once

#include <cstdarg>
#include <cstdint>

#include "base/ZuString.h"

namespace sbos {
struct File;
}

// Formatted writes of every file class go through a buffer of this size;
// longer output is cut to ZuFileFormatSize - 1 characters.
constexpr int ZuFileFormatSize = 16384;
// Formats into buffer (ZuFileFormatSize bytes) and returns the length stored.
int ZuFileFormat(char* buffer, const char* format, va_list args);

// A file name may need at most this many UTF-16 units, the room other systems'
// wide-character calls give it. A longer name is refused, never cut: a cut name
// would open or create another file.
constexpr int ZuFileNameMax = 1023;
bool ZuFileNameFits(const char* name);
// Also refuses an invalid text and one with a zero byte inside, which the
// system would read cut at that zero.
bool ZuFileNameFits(const ZuString& name);

// The byte stream over one disk file, a thin wrapper of a C stream whose names
// are UTF-8. While no stream is open every operation but Open, IsOpen and
// GetFileName does nothing and returns 0, false or null (Truncate -1).
// Positions are 64-bit.
class ZuFile
{
public:
    ZuFile();
    virtual ~ZuFile();

    virtual bool Open(const char* name, const char* mode);
    // Mode 0 "r", 1 "w", 2 "w+", 3 "a", with "t" or "b" appended.
    virtual bool Open(const char* name, int mode, bool text);
    // A new file for writing in binary mode: refused when the name exists,
    // as a file, a folder or a symbolic link, so nothing is overwritten and
    // no link is followed.
    bool CreateNew(const char* name);
    // As Open, for a regular file only: a FIFO, a device or a folder is
    // refused without blocking.
    bool OpenRegular(const char* name, const char* mode);
    // A safe save: the bytes go to a new temporary file beside name, opened
    // with mode ("w", "wb", "w+b", ...), and the file under name stays as it
    // was until a Close after KeepOnClose (or Commit) renames the temporary
    // over it. Any other end removes the temporary. Refused when name is a
    // folder or a file that may not be written.
    bool CreateReplacing(const char* name, const char* mode);
    // Of a file from CreateReplacing: whether Close puts it in place; false
    // after the create.
    void KeepOnClose(bool keep) { m_keep = keep; }
    // KeepOnClose and Close: true when the new file took the name.
    bool Commit();
    // False when nothing was open or the last buffered bytes could not be
    // written; for a file from CreateReplacing to be kept, also when it
    // could not take its name.
    virtual bool Close();
    // Since the last open: a write, flush or close failed for want of space
    // (a full disk, a file size limit), not for another fault.
    virtual bool IsOutOfSpace() const { return m_outOfSpace; }
    // False when nothing is open or the buffered bytes could not be written.
    bool Flush();
    virtual int Read(void* buffer, int size);
    // One line of at most size - 1 bytes, its line end kept; null at the end.
    virtual char* ReadString(char* buffer, int size);
    // The value in the file's byte order, reversed when swap is set. A failed
    // read leaves *value as it was and returns it, reversed when swap is set.
    virtual int ReadInt(int* value, bool swap);
    virtual unsigned int ReadUInt(unsigned int* value, bool swap);
    virtual short ReadShort(short* value, bool swap);
    virtual unsigned short ReadUShort(unsigned short* value, bool swap);
    virtual char ReadChar(char* value);
    virtual unsigned char ReadUChar(unsigned char* value);
    virtual int Write(const void* data, int size);
    // Origin 0 start, 1 current position, 2 end (end + offset); any other origin
    // counts from the start. 0 on success, -1 on failure.
    virtual int Seek(int origin, std::int64_t offset);
    virtual std::int64_t Tell();
    virtual int SetPosition(std::int64_t offset);
    virtual bool IsOpen();
    // An open regular file whose permission bits let this user write it
    // (sbos::FileIsWritableRegular).
    bool IsWritableRegular();
    virtual ZuString GetFileName();
    virtual int IsError();
    virtual void ClearError();
    virtual bool IsEndOfFile();
    virtual void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // 0 on success, -1 on failure.
    virtual int Truncate(std::int64_t size);

protected:
    template <class T>
    T ReadSwapped(T* value, bool swap);

private:
    bool OpenWith(const char* name, const char* mode, sbos::File* (*open)(const char*, const char*));
    void NoteFailure();

    sbos::File* m_stream;
    bool m_open;
    ZuString m_name;
    // The temporary of a file from CreateReplacing, empty otherwise.
    ZuString m_temporary;
    bool m_keep = false;
    bool m_outOfSpace = false;

    ZuFile(const ZuFile&) = delete;
    ZuFile& operator=(const ZuFile&) = delete;
};

// 0 on success, -1 on failure.
int ZuRemoveFile(const ZuString& path);
// 0 on success, non-zero on failure.
int ZuRenameFile(const ZuString& from, const ZuString& to);

inline short ZuSwapBytes16(short value)
{
    return static_cast<short>(__builtin_bswap16(static_cast<unsigned short>(value)));
}
inline unsigned short ZuSwapBytes16(unsigned short value)
{
    return __builtin_bswap16(value);
}
inline int ZuSwapBytes32(int value)
{
    return static_cast<int>(__builtin_bswap32(static_cast<unsigned int>(value)));
}
inline unsigned int ZuSwapBytes32(unsigned int value)
{
    return __builtin_bswap32(value);
}

// The swap of the integer reads, for each of their four types.
template <class T>
T ZuSwapIf(T value, bool swap)
{
    if (!swap)
        return value;
    if constexpr (sizeof(T) == 1)
        return value;
    else if constexpr (sizeof(T) == 2)
        return ZuSwapBytes16(value);
    else
        return ZuSwapBytes32(value);
}
