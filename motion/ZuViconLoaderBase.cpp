/*
 * Reads and writes the block file's raw layer: bytes, words, floats, the header block and point
 * records. Reading goes through one held 512-byte block, so after SetFile the position is the
 * block number plus the offset inside it. Numbers are converted from the form of the processor set
 * beforehand, while writing gives little-endian words and DEC floats. Writes meet in Put, which
 * may gather them until EndGather and records failures in m_writeError. WriteHeaderBlock leaves
 * placeholder words that RewriteDeferredWords replaces once the sections' places are known.
 */
#include "motion/ZuViconLoaderBase.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

int KnownProcessor(int type)
{
    return type == ZuViconProcessorDec || type == ZuViconProcessorMips ? type : ZuViconProcessorIntel;
}

constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kMantissaBits = 0x007FFFFFu;
constexpr std::uint32_t kHiddenBit = 0x00800000u;
// Exponent 255 with every mantissa bit: the largest DEC magnitude, just
// below 2^127.
constexpr std::uint32_t kDecLargest = 0x7FFFFFFFu;

// x / 2^shift rounded to the nearest integer, ties to even.
std::uint32_t RoundShift(std::uint32_t x, int shift)
{
    // shift must be at least 1. Shifted by 1, 5 is a tie over the even 2 and gives 2, while 7 is a
    // tie over the odd 3 and gives 4.
    std::uint32_t quotient = x >> shift;
    std::uint32_t rest = x & ((1u << shift) - 1);
    std::uint32_t half = 1u << (shift - 1);
    if (rest > half || (rest == half && (quotient & 1)))
        ++quotient;
    return quotient;
}

bool FitsWord(int value)
{
    return value >= 0 && value <= 0xFFFF;
}

}  // namespace

// Moves the stream to just after the word, so the caller must restore its position. A negative
// offset marks a word that was not written and is refused.
bool ZuViconDeferredWord::Rewrite(ZuFile* file, int newValue)
{
    if (!file || offset < 0 || !FitsWord(newValue))
        return false;
    value = static_cast<std::uint16_t>(newValue);
    unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    return file->Seek(0, offset) == 0 && file->Write(bytes, 2) == 2;
}

// m_currentBlock is -1 while no block is held, and m_blockData starts after the carry bytes so
// that TakeAcross can put the rest of a block directly in front of the next one.
ZuViconLoaderBase::ZuViconLoaderBase()
    : m_pointGroupId(1),
      m_keepPrefixes(false),
      m_unitScale(0.1),
      m_axisMap{1, 3, 2},
      m_file(nullptr),
      m_fileSize(0),
      m_storage{},
      m_blockData(m_storage + ZuViconCarrySize),
      m_blockOffset(0),
      m_blockSize(0),
      m_currentBlock(-1),
      m_endOfFile(false),
      m_writeError(false),
      m_gathered(0),
      m_gathering(false),
      m_fileProcessor(ZuViconProcessorIntel),
      m_blockCountOffset(-1)
{
}

ZuViconLoaderBase::~ZuViconLoaderBase() = default;

// Forgets the held block but keeps the processor type. The stream is set back to 0 after measuring
// because LoadNextBlock reads from wherever it stands.
void ZuViconLoaderBase::SetFile(ZuFile* file)
{
    m_file = file;
    m_fileSize = 0;
    m_blockOffset = 0;
    m_blockSize = 0;
    m_currentBlock = -1;
    m_endOfFile = false;
    if (file && file->Seek(2, 0) == 0)
    {
        std::int64_t size = file->Tell();
        m_fileSize = size > 0 ? size : 0;
    }
    if (file)
        file->Seek(0, 0);
}

void ZuViconLoaderBase::SetFileProcessor(int type)
{
    m_fileProcessor = KnownProcessor(type);
}

void ZuViconLoaderBase::SetEndOfFile()
{
    m_endOfFile = true;
    m_blockSize = 0;
    m_blockOffset = 0;
}

// The stream stands right after the held block (at offset 0 while none is
// held), so the next block is read without a seek.
bool ZuViconLoaderBase::LoadNextBlock()
{
    int got = m_file ? m_file->Read(m_blockData, ZuViconBlockSize) : 0;
    if (got <= 0)
    {
        SetEndOfFile();
        return false;
    }
    m_blockSize = got;
    m_blockOffset = 0;
    ++m_currentBlock;
    return true;
}

// Joins a value split over two blocks. With one byte left of a 4-byte value, that byte moves to
// m_blockData - 1, the next block is read behind it and the offset becomes 3. The bytes left must
// fit in ZuViconCarrySize, and the result holds until the next block is loaded.
const unsigned char* ZuViconLoaderBase::TakeAcross(int n)
{
    if (m_endOfFile)
        return nullptr;
    int left = m_blockSize - m_blockOffset;
    std::memmove(m_blockData - left, m_blockData + m_blockOffset, static_cast<std::size_t>(left));
    if (!LoadNextBlock())
        return nullptr;
    if (m_blockSize < n - left)
    {
        // The file ends inside the value.
        SetEndOfFile();
        return nullptr;
    }
    m_blockOffset = n - left;
    return m_blockData - left;
}

bool ZuViconLoaderBase::ReadByte(char* out)
{
    const unsigned char* b = Take(1);
    if (!b)
        return false;
    *out = static_cast<char>(*b);
    return true;
}

bool ZuViconLoaderBase::ReadByte(signed char* out)
{
    const unsigned char* b = Take(1);
    if (!b)
        return false;
    *out = static_cast<signed char>(*b);
    return true;
}

bool ZuViconLoaderBase::ReadByte(unsigned char* out)
{
    const unsigned char* b = Take(1);
    if (!b)
        return false;
    *out = *b;
    return true;
}

// buffer needs n + 1 bytes for the NUL. Fewer than n characters are returned when the file ends
// first, and a negative n writes nothing.
int ZuViconLoaderBase::ReadChars(char* buffer, int n)
{
    int count = 0;
    while (count < n)
    {
        int left = m_blockSize - m_blockOffset;
        if (left == 0)
        {
            if (m_endOfFile || !LoadNextBlock())
                break;
            continue;
        }
        int k = left < n - count ? left : n - count;
        std::memcpy(buffer + count, m_blockData + m_blockOffset, static_cast<std::size_t>(k));
        m_blockOffset += k;
        count += k;
    }
    if (n >= 0)
        buffer[count] = 0;
    return count;
}

// Returns how far it got: from position 100 of a 600-byte file, skipping 1000 gives 500 and sets
// the end of file.
std::int64_t ZuViconLoaderBase::SkipBytes(std::int64_t n)
{
    if (n <= 0 || m_endOfFile)
        return 0;
    if (n <= m_blockSize - m_blockOffset)
    {
        m_blockOffset += static_cast<int>(n);
        return n;
    }
    // Past the held block: straight to the target, not through the bytes.
    std::int64_t from = GetPosition();
    std::int64_t left = m_fileSize - from;
    if (n <= left)
        return SeekPosition(from + n) ? n : 0;
    if (left < 0 || !SeekPosition(m_fileSize))
        left = 0;
    SetEndOfFile();
    return left;
}

std::int64_t ZuViconLoaderBase::GetPosition() const
{
    if (m_currentBlock < 0)
        return 0;
    return m_currentBlock * ZuViconBlockSize + m_blockOffset;
}

bool ZuViconLoaderBase::SeekBlock(std::int64_t block)
{
    if (!m_file || block < 0 || block > INT64_MAX / ZuViconBlockSize)
    {
        SetEndOfFile();
        return false;
    }
    if (!m_endOfFile && block == m_currentBlock)
    {
        m_blockOffset = 0;
        return true;
    }
    // Here the stream already stands at the wanted block. A short block has nothing after it, and
    // before the first read the size is 0, so both take the seeking path below.
    if (!m_endOfFile && block == m_currentBlock + 1 && m_blockSize == ZuViconBlockSize)
        return LoadNextBlock();
    m_endOfFile = false;
    m_blockSize = 0;
    m_blockOffset = 0;
    m_currentBlock = block - 1;
    if (m_file->Seek(0, block * ZuViconBlockSize) != 0)
    {
        SetEndOfFile();
        return false;
    }
    return LoadNextBlock();
}

bool ZuViconLoaderBase::SeekPosition(std::int64_t position)
{
    if (position < 0)
    {
        SetEndOfFile();
        return false;
    }
    // A position on a block boundary is kept as the end of the block before
    // it, so that the end of a file of whole blocks can be reached.
    std::int64_t block = position / ZuViconBlockSize;
    int offset = static_cast<int>(position % ZuViconBlockSize);
    if (offset == 0 && block > 0)
    {
        --block;
        offset = ZuViconBlockSize;
    }
    if (!SeekBlock(block))
        return false;
    if (offset > m_blockSize)
    {
        SetEndOfFile();
        return false;
    }
    m_blockOffset = offset;
    return true;
}

// The section runs up to the data when that comes later, but no further than the file. Blocks
// count from 1, so dataStart 10 gives 9 * 512 = 4608.
std::int64_t ZuViconLoaderBase::GetSectionEnd() const
{
    std::int64_t end = m_fileSize;
    if (m_header.dataStart > m_header.parameterBlock)
    {
        std::int64_t dataStart = static_cast<std::int64_t>(m_header.dataStart - 1) * ZuViconBlockSize;
        if (dataStart < end)
            end = dataStart;
    }
    return end;
}

bool ZuViconLoaderBase::Seek(std::int64_t offset, int origin)
{
    return m_file && m_file->Seek(origin, offset) == 0;
}

std::int64_t ZuViconLoaderBase::Tell()
{
    return m_file ? m_file->Tell() : -1;
}

// Without memory for the buffer, gathering stays off and writes go straight to the file. The
// buffer is kept for later gathers.
void ZuViconLoaderBase::BeginGather()
{
    if (!m_gather)
        m_gather.reset(new (std::nothrow) unsigned char[kGatherSize]);
    m_gathering = m_gather != nullptr;
}

void ZuViconLoaderBase::EndGather()
{
    // Must be off before Put, which would otherwise gather the buffer again instead of writing it.
    m_gathering = false;
    if (m_gathered > 0)
        Put(m_gather.get(), m_gathered);
    m_gathered = 0;
}

// Gathered bytes count as written at once, so a failure to write them shows later, in m_writeError
// and not in the result.
int ZuViconLoaderBase::Put(const void* data, int n)
{
    if (m_gathering && n > 0)
    {
        // What was gathered goes out first, also before a write too large to gather.
        if (m_gathered > kGatherSize - n)
        {
            EndGather();
            m_gathering = true;
        }
        if (n <= kGatherSize)
        {
            std::memcpy(m_gather.get() + m_gathered, data, std::size_t(n));
            m_gathered += n;
            return n;
        }
    }
    int written = m_file && n > 0 ? m_file->Write(data, n) : 0;
    if (written != n)
        m_writeError = true;
    return written;
}

int ZuViconLoaderBase::WriteByte(int value)
{
    unsigned char byte = static_cast<unsigned char>(value);
    return Put(&byte, 1);
}

int ZuViconLoaderBase::WriteBytes(const void* data, int n)
{
    return n > 0 ? Put(data, n) : 0;
}

void ZuViconLoaderBase::StoreWord(int value, unsigned char bytes[2])
{
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
}

// Written floats are DEC whatever processor the loader was set to, which matches
// ZuViconWrittenProcessorByte.
void ZuViconLoaderBase::StoreFloat(float value, unsigned char bytes[4])
{
    StoreFloatBits(ZuViconProcessorDec, IeeeToDec(std::bit_cast<std::uint32_t>(value)), bytes);
}

int ZuViconLoaderBase::WriteWord(int value)
{
    unsigned char bytes[2];
    StoreWord(value, bytes);
    return Put(bytes, 2);
}

int ZuViconLoaderBase::WriteFloat(float value)
{
    unsigned char bytes[4];
    StoreFloat(value, bytes);
    return Put(bytes, 4);
}

int ZuViconLoaderBase::WriteFill(int byte, int n)
{
    unsigned char fill[ZuViconBlockSize];
    std::memset(fill, byte, sizeof fill);
    int written = 0;
    while (written < n)
    {
        int k = n - written < ZuViconBlockSize ? n - written : ZuViconBlockSize;
        int put = Put(fill, k);
        written += put;
        if (put != k)
            break;
    }
    return written;
}

// Notes the stream position before writing a placeholder. Tell does not count gathered bytes, so
// none may be pending here. After a failed write the offset of -1 makes Rewrite refuse.
ZuViconDeferredWord ZuViconLoaderBase::WriteDeferredWord(int value)
{
    ZuViconDeferredWord word;
    word.value = static_cast<std::uint16_t>(value);
    word.offset = Tell();
    if (WriteWord(value) != 2)
        word.offset = -1;
    return word;
}

// The processor byte is the fourth of the parameter section. Key bytes 02 50 give block 2, so it
// lies at 512 + 3 = 515, and a stored 85 means 85 - 83 = 2, DEC. Anything unreadable or unknown
// counts as Intel.
int ZuViconLoaderBase::DetectProcessor(ZuFile* file)
{
    if (!file)
        return ZuViconProcessorIntel;
    int type = ZuViconProcessorIntel;
    unsigned char head[2];
    if (file->Seek(0, 0) == 0 && file->Read(head, 2) == 2)
    {
        // Word 1 in its stored byte order: the block byte, then the key byte.
        int block = (head[0] | head[1] << 8) & ZuViconParameterBlockMask;
        unsigned char stored = 0;
        if (block >= 1 &&
            file->Seek(0, static_cast<std::int64_t>(block - 1) * ZuViconBlockSize + 3) == 0 &&
            file->Read(&stored, 1) == 1)
            type = KnownProcessor(stored - ZuViconProcessorBase);
    }
    file->Seek(0, 0);
    return type;
}

void ZuViconLoaderBase::SwapWord(int from, int to, unsigned char bytes[2])
{
    if (from != to && (from == ZuViconProcessorMips || to == ZuViconProcessorMips))
    {
        unsigned char first = bytes[0];
        bytes[0] = bytes[1];
        bytes[1] = first;
    }
}

void ZuViconLoaderBase::ConvertFloat(int from, int to, unsigned char bytes[4])
{
    from = KnownProcessor(from);
    to = KnownProcessor(to);
    if (from == to)
        return;
    // Intel and MIPS floats are both IEEE and differ in byte order alone, so the bits change just
    // when one side is DEC.
    std::uint32_t bits = LoadFloatBits(from, bytes);
    if (from == ZuViconProcessorDec)
        bits = DecToIeee(bits);
    else if (to == ZuViconProcessorDec)
        bits = IeeeToDec(bits);
    StoreFloatBits(to, bits, bytes);
}

// DEC exponents 0 to 2. Exponent 0 is a zero whatever the rest (the sign set
// is the reserved operand); 1 and 2 lie below the IEEE normal range and
// round to the nearest subnormal, which may be the smallest normal.
std::uint32_t ZuViconLoaderBase::DecToIeeeEdge(std::uint32_t bits)
{
    std::uint32_t exponent = (bits >> 23) & 0xFF;
    if (exponent == 0)
        return 0;
    // value = (2^23 + mantissa) * 2^(exponent - 152); subnormals count 2^-149.
    std::uint32_t significand = kHiddenBit | (bits & kMantissaBits);
    // Exponent 2 with a full mantissa is 0xFFFFFF, shifted by 1 a tie that rounds up to 0x800000;
    // the carry lands in the exponent field and gives the smallest normal.
    return (bits & kSignBit) | RoundShift(significand, 3 - static_cast<int>(exponent));
}

// IEEE zeros, subnormals, exponent 254 (beyond the DEC range), infinities
// and NaNs.
std::uint32_t ZuViconLoaderBase::IeeeToDecEdge(std::uint32_t bits)
{
    std::uint32_t exponent = (bits >> 23) & 0xFF;
    std::uint32_t mantissa = bits & kMantissaBits;
    std::uint32_t sign = bits & kSignBit;
    if (exponent == 0xFF && mantissa != 0)
        return 0;
    if (exponent >= 254)
        return sign | kDecLargest;
    // A subnormal: mantissa * 2^-149. DEC exponents 1 and 2 (2^-128 up to
    // 2^-126) hold it exactly; below half of 2^-128 it is 0, and from there
    // to 2^-128 the nearest DEC value is 2^-128 itself.
    if (mantissa >= 1u << 22)
        return sign | 2u << 23 | (mantissa - (1u << 22)) << 1;
    // Mantissa 0x300000 is 1.5 * 2^-128: less 0x200000 and shifted by 2, it gives DEC exponent 1
    // with mantissa 0x400000.
    if (mantissa >= 1u << 21)
        return sign | 1u << 23 | (mantissa - (1u << 21)) << 2;
    if (mantissa >= 1u << 20)
        return sign | 1u << 23;
    // The sign is dropped, since a sign with exponent 0 is DEC's reserved operand; -0.0 therefore
    // becomes plain 0.
    return 0;
}

// Apart from word 1, numbers are read in the set processor's form, so SetFileProcessor comes
// first. On false the header may be partly filled, but its event count is 0.
bool ZuViconLoaderBase::ReadHeaderBlock(ZuFile* file)
{
    SetFile(file);
    m_header.eventCount = 0;
    int processor = m_fileProcessor;
    // Word 1 is never swapped: its bytes are the block and the key in any file.
    m_fileProcessor = ZuViconProcessorIntel;
    std::uint16_t word = 0;
    bool ok = ReadWord(&word);
    m_fileProcessor = processor;
    if (!ok || word >> 12 != ZuViconKeyNibble)
        return false;
    m_header.parameterBlock = word & ZuViconParameterBlockMask;

    int* counts[] = {&m_header.pointCount, &m_header.analogCount, &m_header.firstFrame, &m_header.lastFrame,
                     &m_header.maxGap};
    for (int* count : counts)
    {
        if (!ReadWord(&word))
            return false;
        *count = word;
    }
    // A finite negative scale is kept whatever its size, since ZuViconPoint::Read takes the sign
    // as the mark of float records.
    float scale = 0.0f;
    if (!ReadFloat(&scale))
        return false;
    // NaN fails every comparison, so the finite test comes first.
    if (!std::isfinite(scale) || (!(scale < 0.0f) && (scale <= ZuViconHeaderMinimum || scale >= ZuViconHeaderMaximum)))
        scale = std::bit_cast<float>(ZuViconReadScaleBits);
    m_header.scale = scale;
    if (!ReadWord(&word))
        return false;
    m_header.dataStart = word;
    if (!ReadWord(&word))
        return false;
    m_header.analogSamples = word;
    float rate = 0.0f;
    if (!ReadFloat(&rate))
        return false;
    if (!std::isfinite(rate) || rate <= ZuViconHeaderMinimum || rate >= ZuViconHeaderMaximum)
        rate = ZuViconDefaultRate;
    m_header.frameRate = rate;

    std::uint16_t declared = 0;
    if (SkipBytes(ZuViconHeaderSkip) != ZuViconHeaderSkip || !SkipWord() || !ReadWord(&declared))
        return false;
    // The declared count places the three packed runs; only events whose
    // label ends inside the header block are read.
    int n = declared;
    // Times and display bytes take 5 * n bytes before the labels. For n = 30 the room is 512 - 302
    // - 150 - 4 = 56, so 56 / 4 + 1 = 15 events are kept; for n = 23 it is 91, enough for 23, and
    // kept never passes that.
    int room = ZuViconBlockSize - ZuViconEventsOffset - 5 * n - ZuViconEventLabelSize;
    int kept = room < 0 ? 0 : room / ZuViconEventLabelSize + 1;
    if (kept > n)
        kept = n;
    if (kept == 0)
        return true;
    for (int i = 0; i < kept; ++i)
        if (!ReadFloat(&m_header.events[i].time))
            return false;
    if (SkipBytes(4 * (n - kept)) != 4 * (n - kept))
        return false;
    for (int i = 0; i < kept; ++i)
    {
        unsigned char display = 0;
        if (!ReadByte(&display))
            return false;
        // The sense is turned around: 0 in the file becomes 1 here, and WriteHeaderBlock turns it
        // back.
        m_header.events[i].display = display == 0 ? 1 : 0;
    }
    if (SkipBytes(n - kept) != n - kept)
        return false;
    // ReadChars adds a NUL, so label needs ZuViconEventLabelSize + 1 bytes.
    for (int i = 0; i < kept; ++i)
        if (ReadChars(m_header.events[i].label, ZuViconEventLabelSize) == 0)
            return false;
    m_header.eventCount = kept;
    return true;
}

// Checks before the first byte, so a refused header writes nothing. Starts at the stream's present
// position and ends after the last label, without filling the block. Write failures show in
// m_writeError, not in the result.
bool ZuViconLoaderBase::WriteHeaderBlock(ZuFile* file)
{
    const ZuViconHeader& h = m_header;
    if (!FitsWord(h.pointCount) || !FitsWord(h.analogCount) || !FitsWord(h.firstFrame) || !FitsWord(h.lastFrame) ||
        !FitsWord(h.maxGap) || !FitsWord(h.analogSamples) || h.eventCount < 0 ||
        h.eventCount > ZuViconMaxHeaderEvents)
        return false;
    m_file = file;
    m_headerKeyWord = WriteDeferredWord(ZuViconWrittenKeyWord);
    WriteWord(h.pointCount);
    WriteWord(h.analogCount);
    WriteWord(h.firstFrame);
    WriteWord(h.lastFrame);
    WriteWord(h.maxGap);
    WriteFloat(h.scale);
    m_dataStartWord = WriteDeferredWord(ZuViconWrittenDataStart);
    WriteWord(h.analogSamples);
    WriteFloat(h.frameRate);
    // 24 bytes precede the fill, so word 150 lands at byte 298 and the event count at 300.
    WriteFill(0, ZuViconHeaderSkip);
    WriteWord(ZuViconEventKeyWord);
    WriteWord(h.eventCount);
    for (int i = 0; i < h.eventCount; ++i)
        WriteFloat(h.events[i].time);
    for (int i = 0; i < h.eventCount; ++i)
        WriteByte(h.events[i].display == 0 ? 1 : 0);
    for (int i = 0; i < h.eventCount; ++i)
        WriteBytes(h.events[i].label, ZuViconEventLabelSize);
    return true;
}

// Needs the final places in m_header and the deferred words already in the file. Parameter block 2
// and data start 10 give 8 blocks, a count that must fit one byte.
bool ZuViconLoaderBase::RewriteDeferredWords()
{
    const ZuViconHeader& h = m_header;
    int blocks = h.dataStart - h.parameterBlock;
    if (!m_file || m_blockCountOffset < 0 || blocks < 0 || blocks > 0xFF ||
        h.parameterBlock < 1 || h.parameterBlock > ZuViconParameterBlockMask)
        return false;
    std::int64_t end = Tell();
    unsigned char count = static_cast<unsigned char>(blocks);
    bool ok = m_headerKeyWord.Rewrite(m_file, ZuViconKey << 8 | h.parameterBlock) &&
              m_dataStartWord.Rewrite(m_file, h.dataStart) && m_dataStartParameterWord.Rewrite(m_file, h.dataStart) &&
              Seek(m_blockCountOffset, 0) && m_file->Write(&count, 1) == 1;
    // Seek comes first so that the stream returns to where it stood even after a failed rewrite.
    ok = Seek(end, 0) && ok;
    if (!ok)
        m_writeError = true;
    return ok;
}

// The sign of scale picks the record form. The four numbers are read before a field changes; when
// the file ends inside the skipped bytes, the result is false with the point already filled.
bool ZuViconPoint::Read(ZuViconLoaderBase& loader, double scale, int skip, double unitScale)
{
    if (scale >= 0.0)
    {
        std::int16_t words[3];
        std::uint16_t fourth;
        if (!loader.ReadWord(&words[0]) || !loader.ReadWord(&words[1]) || !loader.ReadWord(&words[2]) ||
            !loader.ReadWord(&fourth))
            return false;
        x = words[0] * scale * unitScale;
        y = words[1] * scale * unitScale;
        z = words[2] * scale * unitScale;
        residual = (fourth & 0xFF) * unitScale;
        // For 0x8305 the low byte gives residual 5 * unitScale; the high byte 0x83 gives camera
        // mask 3, and its bit 7 makes the point invalid.
        int camera = fourth >> 8;
        cameraMask = static_cast<std::uint16_t>(camera & ZuViconCameraMask);
        valid = (camera & ZuViconInvalidCameraBit) ? 0 : 1;
    }
    else
    {
        float values[4];
        for (float& value : values)
            if (!loader.ReadFloat(&value))
                return false;
        x = values[0] * unitScale;
        y = values[1] * unitScale;
        z = values[2] * unitScale;
        residual = 0.0;
        cameraMask = 0;
        // w truncated to an integer, valid when its low half is not negative;
        // w outside the int range (or NaN) has no such integer.
        float w = values[3];
        // -1.0 gives -1 and is invalid, 40000.0 has the negative low half 0x9C40 and is invalid
        // too, and -0.5 truncates to 0 and is valid.
        valid = 0;
        if (w >= -2147483648.0f && w < 2147483648.0f)
            valid = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int32_t>(w))) >= 0;
    }
    return loader.SkipBytes(skip) == (skip > 0 ? skip : 0);
}

// Takes the coordinates from xyz and just the validity from the point. Coordinates that do not fit
// become an invalid record of zeros, which keeps the record size; eWrittenAsGap reports this for a
// point that was valid.
ZuViconPoint::EWrite ZuViconPoint::Write(ZuViconLoaderBase& loader, double scale, const double xyz[3],
                                         double unitScale) const
{
    bool fits = true;
    if (scale >= 0.0)
    {
        double step = scale * unitScale;
        // A zero step gives NaN, which fails the range test below and ends as a gap.
        double f = step != 0.0 ? 1.0 / step : NAN;
        std::int16_t words[3] = {0, 0, 0};
        for (int i = 0; i < 3 && fits; ++i)
        {
            double v = f * xyz[i];
            // Truncation toward zero brings -32768.9 to -32768, so the lower bound lies below the
            // smallest word.
            fits = v > -32769.0 && v < 32768.0;
            if (fits)
                words[i] = static_cast<std::int16_t>(v);
        }
        if (!fits)
            words[0] = words[1] = words[2] = 0;
        // One put for the record: a frame is hundreds of them.
        unsigned char bytes[8];
        for (int i = 0; i < 3; ++i)
            ZuViconLoaderBase::StoreWord(words[i], bytes + 2 * i);
        bytes[6] = 0;
        bytes[7] = static_cast<unsigned char>(valid && fits ? 0 : ZuViconInvalidCameraBit);
        loader.WriteBytes(bytes, sizeof bytes);
    }
    else
    {
        double f = unitScale != 0.0 ? 1.0 / unitScale : NAN;
        float values[3] = {0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 3 && fits; ++i)
        {
            double v = f * xyz[i];
            fits = std::isfinite(v);
            // A double beyond the float range is held at FLT_MAX, as converting it would be
            // undefined.
            if (fits)
                values[i] = static_cast<float>(v > FLT_MAX ? FLT_MAX : v < -FLT_MAX ? -FLT_MAX : v);
        }
        if (!fits)
            values[0] = values[1] = values[2] = 0.0f;
        unsigned char bytes[16];
        for (int i = 0; i < 3; ++i)
            ZuViconLoaderBase::StoreFloat(values[i], bytes + 4 * i);
        // Read sees the -1 as a negative low half and marks the point invalid.
        ZuViconLoaderBase::StoreFloat(valid && fits ? 0.0f : -1.0f, bytes + 12);
        loader.WriteBytes(bytes, sizeof bytes);
    }
    return valid && !fits ? eWrittenAsGap : eWritten;
}

}  // namespace moxsdk_2005_08_beta1
