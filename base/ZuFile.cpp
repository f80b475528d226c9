/*
 * Wraps one sbos stream behind a file object. The opening calls leave it in m_stream, which reads,
 * writes and seeks then use directly. A non-empty m_temporary marks a replacing save, and m_keep
 * decides whether Close renames that temporary over m_name or discards it. Failed writes, flushes,
 * seeks and truncations go through NoteFailure, which asks about the last failure and so is called
 * straight after it.
 */
#include "base/ZuFile.h"

#include <cstdio>
#include <cstring>

#include "platform/os/OsFile.h"
#include "platform/os/OsPath.h"

int ZuFileFormat(char* buffer, const char* format, va_list args)
{
    buffer[0] = 0;
    if (!format)
        return 0;
    int n = std::vsnprintf(buffer, ZuFileFormatSize, format, args);
    if (n < 0)
    {
        buffer[0] = 0;
        return 0;
    }
    // vsnprintf returns the length the whole text would need: for 20000 characters n is 20000, but
    // 16383 are stored, and only those may be written on.
    return n < ZuFileFormatSize ? n : ZuFileFormatSize - 1;
}

bool ZuFileNameFits(const char* name)
{
    if (!name)
        return false;
    int units = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
    {
        if ((*p & 0xC0) == 0x80)
            continue;                  // continuation bytes add no unit
        // A lead byte of 0xF0 or more starts a four-byte character, so one ASCII letter and one
        // such character count 1 + 2 = 3 units over 5 bytes.
        units += *p >= 0xF0 ? 2 : 1;   // characters beyond 16 bits take a surrogate pair
        if (units > ZuFileNameMax)
            return false;
    }
    return true;
}

bool ZuFileNameFits(const ZuString& name)
{
    // strlen stops at the first zero byte: a 5-byte text with a zero at index 2 gives 2 against 5
    // and is refused. Validity is tested first, before the buffer is measured.
    return name.IsValid() && static_cast<int>(std::strlen(name.Buffer())) == name.GetLen() &&
           ZuFileNameFits(name.Buffer());
}

ZuFile::ZuFile() : m_stream(nullptr), m_open(false)
{
}

ZuFile::~ZuFile()
{
    // Overrides an earlier KeepOnClose(true), so a replacing save that was never closed is
    // discarded. From a destructor the call below runs ZuFile::Close, not an override.
    m_keep = false;
    if (m_stream)
        Close();
}

bool ZuFile::Open(const char* name, const char* mode)
{
    return OpenWith(name, mode, &sbos::FileOpen);
}

bool ZuFile::OpenRegular(const char* name, const char* mode)
{
    return OpenWith(name, mode, &sbos::FileOpenRegular);
}

bool ZuFile::OpenWith(const char* name, const char* mode, sbos::File* (*open)(const char*, const char*))
{
    m_name = name;
    if (m_stream)   // callers close first; a second open must not leak the stream
        Close();
    if (!ZuFileNameFits(name) || !ZuFileNameFits(mode))
        return false;
    m_outOfSpace = false;
    m_stream = open(name, mode);
    m_open = m_stream != nullptr;
    return m_open;
}

bool ZuFile::CreateReplacing(const char* name, const char* mode)
{
    m_name = name;
    if (m_stream)
        Close();
    m_outOfSpace = false;
    // A KeepOnClose made before this call has no effect on the new save.
    m_keep = false;
    if (!ZuFileNameFits(name) || !ZuFileNameFits(mode))
        return false;
    char temporary[sbos::PathMax + 1];
    m_stream = sbos::FileCreateReplacing(name, mode, temporary, int(sizeof temporary));
    m_open = m_stream != nullptr;
    // Set only when the create succeeded, because Close takes a non-empty name as the sign of a
    // replacing save.
    if (m_open)
        m_temporary = temporary;
    return m_open;
}

bool ZuFile::Commit()
{
    m_keep = true;
    return Close();
}

void ZuFile::NoteFailure()
{
    // The flag is only raised here; later successful writes leave it set until the next open
    // resets it.
    if (sbos::LastFailureWasNoSpace())
        m_outOfSpace = true;
}

bool ZuFile::CreateNew(const char* name)
{
    m_name = name;
    if (m_stream)
        Close();
    m_outOfSpace = false;
    if (!ZuFileNameFits(name))
        return false;
    m_stream = sbos::FileOpenNoFollow(name, "wbx");
    m_open = m_stream != nullptr;
    return m_open;
}

bool ZuFile::Open(const char* name, int mode, bool text)
{
    static const char* const modes[] = {"r", "w", "w+", "a"};
    if (mode < 0 || mode > 3)
    {
        m_name = name;
        return false;
    }
    // The longest result, "w+" with "t" or "b", is three characters and the closing zero.
    char modeText[4];
    std::snprintf(modeText, sizeof modeText, "%s%s", modes[mode], text ? "t" : "b");
    return Open(name, modeText);
}

bool ZuFile::Close()
{
    m_open = false;
    if (!m_stream)
        return false;
    // The member is cleared before the stream is closed, so the object counts as closed whatever
    // the outcome, and a second Close returns false.
    sbos::File* stream = m_stream;
    m_stream = nullptr;
    if (m_temporary.IsEmpty()) {
        bool flushed = sbos::FileClose(stream);
        if (!flushed)
            NoteFailure();
        return flushed;
    }
    ZuString temporary = m_temporary;
    m_temporary.Empty();
    bool keep = m_keep;
    m_keep = false;
    if (!keep) {
        // A requested discard counts as success: true here does not mean that the file under the
        // name changed.
        sbos::FileDiscardReplacing(stream, temporary);
        return true;
    }
    // A failed write noted its cause when it failed.
    bool written = !sbos::FileError(stream);
    // The flush must precede the rename: buffered bytes may fail only now, and renaming after that
    // would put an incomplete file over the old one.
    if (written && !sbos::FileFlush(stream)) {
        NoteFailure();
        written = false;
    }
    if (!written) {
        sbos::FileDiscardReplacing(stream, temporary);
        return false;
    }
    return sbos::FileCommitReplacing(stream, temporary, m_name);
}

bool ZuFile::Flush()
{
    if (!m_stream)
        return false;
    bool flushed = sbos::FileFlush(m_stream);
    if (!flushed)
        NoteFailure();
    return flushed;
}

int ZuFile::Read(void* buffer, int size)
{
    if (!m_stream || !buffer || size <= 0)
        return 0;
    return static_cast<int>(sbos::FileRead(m_stream, buffer, static_cast<std::size_t>(size)));
}

char* ZuFile::ReadString(char* buffer, int size)
{
    if (!m_stream || !buffer || size <= 0)
        return nullptr;
    return sbos::FileReadLine(m_stream, buffer, size);
}

template <class T>
T ZuFile::ReadSwapped(T* value, bool swap)
{
    if (!m_stream || !value)
        return 0;
    T raw;
    // Reading into raw keeps a short read from leaving part of a number in *value. The return
    // value alone does not show a failure, since it is then the caller's own value.
    if (sbos::FileRead(m_stream, &raw, sizeof raw) != sizeof raw)
        return ZuSwapIf(*value, swap);
    *value = ZuSwapIf(raw, swap);
    return *value;
}

int ZuFile::ReadInt(int* value, bool swap)
{
    return ReadSwapped(value, swap);
}

unsigned int ZuFile::ReadUInt(unsigned int* value, bool swap)
{
    return ReadSwapped(value, swap);
}

short ZuFile::ReadShort(short* value, bool swap)
{
    return ReadSwapped(value, swap);
}

unsigned short ZuFile::ReadUShort(unsigned short* value, bool swap)
{
    return ReadSwapped(value, swap);
}

char ZuFile::ReadChar(char* value)
{
    return ReadSwapped(value, false);
}

unsigned char ZuFile::ReadUChar(unsigned char* value)
{
    return ReadSwapped(value, false);
}

int ZuFile::Write(const void* data, int size)
{
    if (!m_stream || !data || size <= 0)
        return 0;
    std::size_t written = sbos::FileWrite(m_stream, data, static_cast<std::size_t>(size));
    if (written != static_cast<std::size_t>(size))
        NoteFailure();
    return static_cast<int>(written);
}

int ZuFile::Seek(int origin, std::int64_t offset)
{
    if (!m_stream)
        return -1;
    // A seek first writes out what the stream holds.
    if (sbos::FileSeek(m_stream, offset, origin == 1 || origin == 2 ? origin : 0))
        return 0;
    NoteFailure();
    return -1;
}

std::int64_t ZuFile::Tell()
{
    return m_stream ? sbos::FileTell(m_stream) : 0;
}

int ZuFile::SetPosition(std::int64_t offset)
{
    // The qualified call keeps to this class's Seek even when a derived class overrides it.
    return ZuFile::Seek(0, offset);
}

bool ZuFile::IsOpen()
{
    return m_open;
}

bool ZuFile::IsWritableRegular()
{
    return m_stream && sbos::FileIsWritableRegular(m_stream);
}

ZuString ZuFile::GetFileName()
{
    return m_name;
}

int ZuFile::IsError()
{
    return m_stream ? sbos::FileError(m_stream) : 0;
}

void ZuFile::ClearError()
{
    if (m_stream)
        sbos::FileClearError(m_stream);
}

bool ZuFile::IsEndOfFile()
{
    return m_stream && sbos::FileAtEnd(m_stream);
}

void ZuFile::Printf(const char* format, ...)
{
    if (!m_stream)
        return;
    char text[ZuFileFormatSize];
    va_list args;
    va_start(args, format);
    int n = ZuFileFormat(text, format, args);
    va_end(args);
    ZuFile::Write(text, n);
}

int ZuFile::Truncate(std::int64_t size)
{
    if (!m_stream)
        return -1;
    if (sbos::FileTruncate(m_stream, size))
        return 0;
    NoteFailure();
    return -1;
}

int ZuRemoveFile(const ZuString& path)
{
    return ZuFileNameFits(path) && sbos::RemoveFile(path.Buffer()) ? 0 : -1;
}

int ZuRenameFile(const ZuString& from, const ZuString& to)
{
    return ZuFileNameFits(from) && ZuFileNameFits(to) && sbos::RenameFile(from.Buffer(), to.Buffer()) ? 0 : -1;
}
