#pragma once

#include <bit>
#include <cstdint>
#include <memory>

#include "base/ZuFile.h"
#include "motion/ZuViconFormat.h"

namespace moxsdk_2005_08_beta1 {

class ZuViconLoaderBase;
class ZuViconParameter;

// value rounded up to a multiple of a power of two.
inline std::int64_t ZuRoundUp(std::int64_t value, std::int64_t multiple)
{
    return value + ((multiple - 1) & -value);
}

// One header event. The header packs them from byte 302: all times, then all
// display bytes (0 when shown), then all labels.
struct ZuViconEvent
{
    char label[ZuViconEventLabelSize + 1] = {};
    float time = 0.0f;  // seconds
    int display = 0;    // 1 when the event is shown
};

// A word written before its value is known, rewritten in place later.
struct ZuViconDeferredWord
{
    std::uint16_t value = 0;
    std::int64_t offset = -1;  // file position of the word; -1 while not written

    // Stores value and writes it at offset, little-endian; the stream is left
    // after the word. False when the word was never written, the value does
    // not fit 16 bits, or the stream fails.
    bool Rewrite(ZuFile* file, int newValue);
};

// The header block's fields (1-based word numbers of the file).
struct ZuViconHeader
{
    int parameterBlock = 0;  // word 1, low 12 bits: 1-based block of the parameter section
    int pointCount = 0;      // word 2
    int analogCount = 0;     // word 3: analog measurements per 3D frame
    int firstFrame = 0;      // word 4
    int lastFrame = 0;       // word 5
    int maxGap = 0;          // word 6
    float scale = 0.0f;      // words 7-8; negative when the points are floats
    int dataStart = 0;       // word 9: 1-based block of the point data
    int analogSamples = 0;   // word 10
    float frameRate = 0.0f;  // words 11-12
    int eventCount = 0;      // events kept below; word 151 as read may declare more
    ZuViconEvent events[ZuViconMaxHeaderEvents];
};

// One 3D point of a frame, in scene units once read.
struct ZuViconPoint
{
    enum EWrite : int
    {
        eWritten,       // as given
        eWrittenAsGap,  // a valid point the format cannot hold, written as a gap
    };

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double residual = 0.0;
    std::uint16_t cameraMask = 0;
    int valid = 1;

    // scale >= 0: three signed words and the fourth word of residual (low
    // byte) and cameras (high byte); scale < 0: four floats x, y, z, w. Then
    // skips skip bytes. False when a read fails.
    bool Read(ZuViconLoaderBase& loader, double scale, int skip, double unitScale);
    // Writes xyz with this point's validity. A coordinate that is not finite,
    // or beyond the signed 16-bit range in the integer format, makes the
    // point a gap with zero coordinates.
    EWrite Write(ZuViconLoaderBase& loader, double scale, const double xyz[3], double unitScale) const;
};

// The block file: reads through one 512-byte block buffer with values that
// straddle two blocks read as if the file were contiguous, converts numbers
// between the three processor types, and reads and writes the header block.
// Writes go straight to the stream; a failed write is remembered.
class ZuViconLoaderBase
{
public:
    ZuViconLoaderBase();
    // Does not close the stream.
    virtual ~ZuViconLoaderBase();

    // The stream to read or write, not owned. The block reader starts empty
    // at offset 0 and the file's size is measured.
    void SetFile(ZuFile* file);
    ZuFile* GetFile() const { return m_file; }
    std::int64_t GetFileSize() const { return m_fileSize; }
    int GetFileProcessor() const { return m_fileProcessor; }
    void SetFileProcessor(int type);
    ZuViconHeader& Header() { return m_header; }
    const ZuViconHeader& Header() const { return m_header; }

    // Block reading. A failed read sets the end of the file and every later
    // read fails until SeekBlock or SetFile moves the reader.
    bool ReadByte(char* out);
    bool ReadByte(signed char* out);
    bool ReadByte(unsigned char* out);
    // Up to n bytes, a NUL after them (buffer holds n + 1); the count read.
    int ReadChars(char* buffer, int n);
    bool SkipByte() { return Take(1) != nullptr; }
    bool SkipWord() { return Take(2) != nullptr; }
    bool SkipLong() { return Take(4) != nullptr; }
    // Up to n bytes, never past the end of the file; the count skipped.
    std::int64_t SkipBytes(std::int64_t n);
    bool ReadWord(std::uint16_t* out);
    bool ReadWord(std::int16_t* out);
    bool ReadFloat(float* out);
    // Holds the 0-based block with the read position at its start.
    bool SeekBlock(std::int64_t block);
    bool IsEndOfFile() const { return m_endOfFile; }
    // The file offset of the next byte read; SeekPosition moves there.
    std::int64_t GetPosition() const;
    bool SeekPosition(std::int64_t position);
    // The end of a record walk: the end of the file, or the first byte of
    // the data start block when that block follows the parameter block.
    std::int64_t GetSectionEnd() const;

    // The raw stream, as the writers use it. Origin 0 start, 1 current, 2 end.
    bool Seek(std::int64_t offset, int origin);
    std::int64_t Tell();

    // Writing: each returns the bytes written.
    int WriteByte(int value);
    int WriteBytes(const void* data, int n);
    // The low 16 bits, little-endian.
    int WriteWord(int value);
    // In DEC form.
    int WriteFloat(float value);
    // The bytes WriteWord and WriteFloat write, for records put out whole.
    static void StoreWord(int value, unsigned char bytes[2]);
    static void StoreFloat(float value, unsigned char bytes[4]);
    int WriteFill(int byte, int n);
    ZuViconDeferredWord WriteDeferredWord(int value);
    // A write of this object or of a deferred word came short.
    bool HasWriteError() const { return m_writeError; }
    // The writes up to EndGather collect in memory and reach the stream in
    // large pieces: a frame is hundreds of writes of a few bytes. Nothing
    // but writes may come in between.
    void BeginGather();
    void EndGather();

    // Processor type of a file: the processor byte of the parameter section
    // that header word 1 names; 1 when it cannot be read or is not 84 to 86.
    // The stream is left at offset 0.
    static int DetectProcessor(ZuFile* file);
    // Swaps when the types differ and one of them is MIPS.
    static void SwapWord(int from, int to, unsigned char bytes[2]);
    // Exact for every value both forms hold; see ZuViconLoaderBase.cpp.
    static void ConvertFloat(int from, int to, unsigned char bytes[4]);

    // Reads the header from offset 0 with the file's processor type as set.
    bool ReadHeaderBlock(ZuFile* file);
    // Writes the header fields (without padding the block). False, with
    // nothing written, when a field does not fit its word or there are more
    // events than the block holds.
    bool WriteHeaderBlock(ZuFile* file);

    // The next record of the parameter section, not reading at or past
    // bound (the section end by default); null at the end of the walk.
    ZuViconParameter* ReadRecord();
    ZuViconParameter* ReadRecord(std::int64_t bound);
    // The section header and the "POINT" group with its parameters.
    bool WritePointParameters();
    // Header word 1 from the parameter block, word 9, "DATA_START" and the
    // section's block count from the data start; the stream returns to
    // where it was.
    bool RewriteDeferredWords();

    // Number forms of the 32 bits of a float: IEEE single precision, and DEC
    // F-floating with its fields in the same places (sign, 8-bit exponent
    // biased by 128, 23 bits after a hidden 0.1).
    static std::uint32_t LoadFloatBits(int type, const unsigned char bytes[4]);
    static void StoreFloatBits(int type, std::uint32_t bits, unsigned char bytes[4]);
    static std::uint32_t DecToIeee(std::uint32_t bits);
    static std::uint32_t IeeeToDec(std::uint32_t bits);

protected:
    // Marker-file state, set by the parameter walk of the marker file.
    int m_pointGroupId;
    bool m_keepPrefixes;
    double m_unitScale;  // scene units per file unit
    int m_axisMap[3];    // file axis to scene component, signed

private:
    // The n bytes at the read position, or null.
    const unsigned char* Take(int n)
    {
        if (m_blockSize - m_blockOffset >= n)
        {
            const unsigned char* bytes = m_blockData + m_blockOffset;
            m_blockOffset += n;
            return bytes;
        }
        return TakeAcross(n);
    }
    const unsigned char* TakeAcross(int n);
    bool LoadNextBlock();
    void SetEndOfFile();
    int Put(const void* data, int n);
    static std::uint32_t DecToIeeeEdge(std::uint32_t bits);
    static std::uint32_t IeeeToDecEdge(std::uint32_t bits);

    ZuFile* m_file;
    std::int64_t m_fileSize;
    // The carry bytes right before the block: a straddling value is taken
    // from the end of one block and the start of the next in one piece.
    unsigned char m_storage[ZuViconCarrySize + ZuViconBlockSize];
    unsigned char* const m_blockData;
    int m_blockOffset;
    int m_blockSize;  // bytes the last block read delivered; 0 at the end
    std::int64_t m_currentBlock;
    bool m_endOfFile;
    bool m_writeError;
    static constexpr int kGatherSize = 1 << 16;
    std::unique_ptr<unsigned char[]> m_gather;
    int m_gathered;
    bool m_gathering;
    int m_fileProcessor;
    ZuViconHeader m_header;
    ZuViconDeferredWord m_headerKeyWord;
    ZuViconDeferredWord m_dataStartWord;
    ZuViconDeferredWord m_dataStartParameterWord;
    std::int64_t m_blockCountOffset;

    ZuViconLoaderBase(const ZuViconLoaderBase&) = delete;
    ZuViconLoaderBase& operator=(const ZuViconLoaderBase&) = delete;
};

inline std::uint32_t ZuViconLoaderBase::LoadFloatBits(int type, const unsigned char b[4])
{
    if (type == ZuViconProcessorMips)
        return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
    if (type == ZuViconProcessorDec)
        return std::uint32_t(b[1]) << 24 | std::uint32_t(b[0]) << 16 | std::uint32_t(b[3]) << 8 | b[2];
    return std::uint32_t(b[3]) << 24 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[1]) << 8 | b[0];
}

inline void ZuViconLoaderBase::StoreFloatBits(int type, std::uint32_t bits, unsigned char b[4])
{
    unsigned char high = static_cast<unsigned char>(bits >> 24);
    unsigned char upper = static_cast<unsigned char>(bits >> 16);
    unsigned char lower = static_cast<unsigned char>(bits >> 8);
    unsigned char low = static_cast<unsigned char>(bits);
    if (type == ZuViconProcessorMips)
    {
        b[0] = high, b[1] = upper, b[2] = lower, b[3] = low;
    }
    else if (type == ZuViconProcessorDec)
    {
        b[0] = upper, b[1] = high, b[2] = low, b[3] = lower;
    }
    else
    {
        b[0] = low, b[1] = lower, b[2] = upper, b[3] = high;
    }
}

// The DEC exponent is the IEEE one plus 2 (bias 128 against 127, and a hidden
// 0.1 against 1.0), so between the exponents both hold normally the bits move
// as they are.
inline std::uint32_t ZuViconLoaderBase::DecToIeee(std::uint32_t bits)
{
    if (((bits >> 23) & 0xFF) >= 3)
        return bits - (2u << 23);
    return DecToIeeeEdge(bits);
}

inline std::uint32_t ZuViconLoaderBase::IeeeToDec(std::uint32_t bits)
{
    std::uint32_t exponent = (bits >> 23) & 0xFF;
    if (exponent >= 1 && exponent <= 253)
        return bits + (2u << 23);
    return IeeeToDecEdge(bits);
}

inline bool ZuViconLoaderBase::ReadWord(std::uint16_t* out)
{
    const unsigned char* b = Take(2);
    if (!b)
        return false;
    *out = m_fileProcessor == ZuViconProcessorMips ? static_cast<std::uint16_t>(b[0] << 8 | b[1])
                                                   : static_cast<std::uint16_t>(b[1] << 8 | b[0]);
    return true;
}

inline bool ZuViconLoaderBase::ReadWord(std::int16_t* out)
{
    std::uint16_t word;
    if (!ReadWord(&word))
        return false;
    *out = static_cast<std::int16_t>(word);
    return true;
}

inline bool ZuViconLoaderBase::ReadFloat(float* out)
{
    const unsigned char* b = Take(4);
    if (!b)
        return false;
    std::uint32_t bits = LoadFloatBits(m_fileProcessor, b);
    if (m_fileProcessor == ZuViconProcessorDec)
        bits = DecToIeee(bits);
    *out = std::bit_cast<float>(bits);
    return true;
}

}  // namespace moxsdk_2005_08_beta1
