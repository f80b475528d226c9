#pragma once

#include <cstdint>

#include "base/ZuFile.h"

// The ZuFile interface over a caller's buffer, which it never allocates, grows
// or frees. While no buffer is set, and whenever a data pointer argument is
// null, an operation changes nothing and returns 0, false or null. The ZuFile
// opens, GetFileName and Truncate stay those of the disk file part, which no
// memory operation uses.
class ZuMemoryFile : public ZuFile
{
public:
    ZuMemoryFile();
    ~ZuMemoryFile() override;

    // Forgets the buffer; the bytes stay the caller's.
    bool Close() override;
    int Read(void* buffer, int size) override;
    char* ReadString(char* buffer, int size) override;
    // Integer reads need the whole value left, else they return 0 and consume
    // nothing; the bytes are taken in the machine's order, reversed when swap is set.
    int ReadInt(int* value, bool swap) override;
    unsigned int ReadUInt(unsigned int* value, bool swap) override;
    short ReadShort(short* value, bool swap) override;
    unsigned short ReadUShort(unsigned short* value, bool swap) override;
    char ReadChar(char* value) override;
    unsigned char ReadUChar(unsigned char* value) override;
    // Never grows the buffer: a write at its end stores nothing.
    int Write(const void* data, int size) override;
    // Origin 0 gives offset, 1 position + offset, 2 size - offset (counting back
    // from the end), any other origin 0; the result is clamped to 0..size.
    int Seek(int origin, std::int64_t offset) override;
    std::int64_t Tell() override;
    // Taken only for 0 <= offset <= size; -1 and the position unchanged otherwise.
    int SetPosition(std::int64_t offset) override;
    bool IsOpen() override;
    int IsError() override;
    void ClearError() override;
    bool IsEndOfFile() override;
    // A write fails only when the buffer is full.
    bool IsOutOfSpace() const override { return true; }
    void Printf(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    // A memory file has no disk name: both return false.
    virtual bool Rename(const ZuString& from, const ZuString& to);
    virtual bool Remove(const ZuString& name);
    // Adopts the buffer without copying, position 0; false for a null buffer.
    virtual bool SetBuffer(char* buffer, unsigned int size);

    // Read; with whole set, fewer bytes left than asked give 0 and consume nothing.
    int ReadExact(void* destination, int count, bool whole);

private:
    template <class T>
    T ReadValue(T* value, bool swap);
    std::int64_t BytesLeft() const { return m_size - m_position; }

    char* m_buffer;
    std::uint32_t m_size;
    std::int64_t m_position;  // always within 0..m_size
};
