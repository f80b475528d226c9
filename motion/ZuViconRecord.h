#pragma once

#include <cstdint>

#include "motion/ZuViconLoaderBase.h"

namespace moxsdk_2005_08_beta1 {

// Reads the body of one parameter record through the block reader, never
// more than the bytes the record has left: a read that needs more fails
// without reading.
class ZuViconRecordReader
{
public:
    ZuViconRecordReader(ZuViconLoaderBase& loader, std::int64_t left) : m_loader(loader), m_left(left > 0 ? left : 0) {}

    bool ReadChar(char* out) { return Need(1) && m_loader.ReadByte(out); }
    bool ReadByte(unsigned char* out) { return Need(1) && m_loader.ReadByte(out); }
    bool ReadWord(std::int16_t* out) { return Need(2) && m_loader.ReadWord(out); }
    bool ReadWord(std::uint16_t* out) { return Need(2) && m_loader.ReadWord(out); }
    bool ReadFloat(float* out) { return Need(4) && m_loader.ReadFloat(out); }
    // Up to n characters within the record, a NUL after them; the count read.
    int ReadChars(char* buffer, int n);
    // To the end of the record, where the next one starts.
    void SkipRest();
    std::int64_t GetLeft() const { return m_left; }

private:
    bool Need(int size)
    {
        if (m_left < size)
            return false;
        m_left -= size;
        return true;
    }

    ZuViconLoaderBase& m_loader;
    std::int64_t m_left;
};

// Writes one record body after its offset word and patches the word with the
// body's length once the record is complete.
class ZuViconRecordWriter
{
public:
    explicit ZuViconRecordWriter(ZuViconLoaderBase& loader) : m_loader(loader), m_start(-1), m_count(0) {}

    // The offset word, 0 for now.
    void Begin();
    void WriteByte(int value) { m_count += m_loader.WriteByte(value); }
    void WriteBytes(const void* data, int n) { m_count += m_loader.WriteBytes(data, n); }
    void WriteWord(int value) { m_count += m_loader.WriteWord(value); }
    void WriteFloat(float value) { m_count += m_loader.WriteFloat(value); }
    std::int64_t Tell() { return m_loader.Tell(); }
    // A single 16-bit value (type 2, no dimension) whose word is rewritten later.
    ZuViconDeferredWord WriteDeferredScalar(int value);
    // The bytes from the offset word to the end of the record as the offset
    // word; the stream returns to the end. False when the record is longer
    // than the word holds, or nothing was begun.
    bool PatchOffset();
    std::int64_t GetCount() const { return m_count; }

private:
    ZuViconLoaderBase& m_loader;
    std::int64_t m_start;
    std::int64_t m_count;
};

}  // namespace moxsdk_2005_08_beta1
