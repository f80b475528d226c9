/*
 * Runs file-style reads, writes and seeks over a block of memory that belongs to the caller.
 * SetBuffer has to come first; until then the transfers move nothing. Read and the integer reads
 * all pass through ReadExact, and Printf formats its text and hands it to Write. Each transfer
 * starts at the shared m_position and moves it on by the bytes taken, while Seek and SetPosition
 * keep it within the buffer, so BytesLeft never turns negative.
 */
#include "base/ZuMemoryFile.h"

#include <cstring>

ZuMemoryFile::ZuMemoryFile() : m_buffer(nullptr), m_size(0), m_position(0)
{
}

ZuMemoryFile::~ZuMemoryFile()
{
    ZuMemoryFile::Close();
}

bool ZuMemoryFile::Close()
{
    bool wasOpen = m_buffer != nullptr;
    m_buffer = nullptr;
    m_size = 0;
    m_position = 0;
    return wasOpen;
}

// With 3 bytes left and a count of 5, this copies 3 and returns 3, or with whole set returns 0 and
// leaves the position alone.
int ZuMemoryFile::ReadExact(void* destination, int count, bool whole)
{
    if (!m_buffer || !destination || count <= 0)
        return 0;
    if (whole && BytesLeft() < count)
        return 0;
    int n = BytesLeft() < count ? static_cast<int>(BytesLeft()) : count;
    std::memcpy(destination, m_buffer + m_position, static_cast<std::size_t>(n));
    m_position += n;
    return n;
}

int ZuMemoryFile::Read(void* buffer, int size)
{
    return ReadExact(buffer, size, false);
}

char* ZuMemoryFile::ReadString(char* buffer, int size)
{
    if (!m_buffer || !buffer || size <= 0 || BytesLeft() == 0)
        return nullptr;
    int n = 0;
    // One byte stays reserved for the closing 0, and a line end is kept in the text. With size 1
    // the loop takes nothing: the result is an empty string and the position does not move.
    while (n < size - 1 && m_position < m_size)
    {
        char c = m_buffer[m_position++];
        buffer[n++] = c;
        if (c == '\n')
            break;
    }
    buffer[n] = 0;
    return buffer;
}

template <class T>
T ZuMemoryFile::ReadValue(T* value, bool swap)
{
    // Reading into a local leaves *value untouched on failure. The 0 returned then may equally be
    // a stored 0; the position, moved or not, tells the two apart.
    T raw;
    if (!value || ReadExact(&raw, sizeof raw, true) != sizeof raw)
        return 0;
    *value = ZuSwapIf(raw, swap);
    return *value;
}

int ZuMemoryFile::ReadInt(int* value, bool swap)
{
    return ReadValue(value, swap);
}

unsigned int ZuMemoryFile::ReadUInt(unsigned int* value, bool swap)
{
    return ReadValue(value, swap);
}

short ZuMemoryFile::ReadShort(short* value, bool swap)
{
    return ReadValue(value, swap);
}

unsigned short ZuMemoryFile::ReadUShort(unsigned short* value, bool swap)
{
    return ReadValue(value, swap);
}

char ZuMemoryFile::ReadChar(char* value)
{
    return ReadValue(value, false);
}

unsigned char ZuMemoryFile::ReadUChar(unsigned char* value)
{
    return ReadValue(value, false);
}

int ZuMemoryFile::Write(const void* data, int size)
{
    if (!m_buffer || !data || size <= 0)
        return 0;
    int n = BytesLeft() < size ? static_cast<int>(BytesLeft()) : size;
    std::memcpy(m_buffer + m_position, data, static_cast<std::size_t>(n));
    m_position += n;
    return n;
}

int ZuMemoryFile::Seek(int origin, std::int64_t offset)
{
    if (!m_buffer)
        return -1;
    std::int64_t target = 0;
    bool overflow = false;
    if (origin == 0)
        target = offset;
    else if (origin == 1)
        overflow = __builtin_add_overflow(m_position, offset, &target);
    else if (origin == 2)
        overflow = __builtin_sub_overflow(static_cast<std::int64_t>(m_size), offset, &target);
    // An overflowed target has wrapped to the wrong sign, so the end is picked from the offset's
    // direction: a huge positive offset from the position means m_size, and so does a huge
    // negative one counted back from the end.
    if (overflow)
        target = origin == 1 ? (offset > 0 ? m_size : 0) : (offset > 0 ? 0 : m_size);
    m_position = target < 0 ? 0 : target > m_size ? m_size : target;
    return 0;
}

std::int64_t ZuMemoryFile::Tell()
{
    return m_position;
}

int ZuMemoryFile::SetPosition(std::int64_t offset)
{
    if (!m_buffer || offset < 0 || offset > m_size)
        return -1;
    m_position = offset;
    return 0;
}

bool ZuMemoryFile::IsOpen()
{
    return m_buffer != nullptr;
}

int ZuMemoryFile::IsError()
{
    return 0;
}

void ZuMemoryFile::ClearError()
{
}

bool ZuMemoryFile::IsEndOfFile()
{
    // True as soon as the last byte is consumed, without a failed read first.
    return !m_buffer || m_position >= m_size;
}

void ZuMemoryFile::Printf(const char* format, ...)
{
    if (!m_buffer)
        return;
    char text[ZuFileFormatSize];
    va_list args;
    va_start(args, format);
    int n = ZuFileFormat(text, format, args);
    va_end(args);
    ZuMemoryFile::Write(text, n);
}

bool ZuMemoryFile::Rename(const ZuString&, const ZuString&)
{
    return false;
}

bool ZuMemoryFile::Remove(const ZuString&)
{
    return false;
}

bool ZuMemoryFile::SetBuffer(char* buffer, unsigned int size)
{
    if (!buffer)
        return false;
    // An earlier buffer is dropped, not freed. With size 0 the file is open and at its end at
    // once.
    m_buffer = buffer;
    m_size = size;
    m_position = 0;
    return true;
}
