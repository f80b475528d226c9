/*
 * Reads the whole lower stream back to compute its CRC, then either appends the finished value or
 * tests the register against the residue. RunCrc does the work for ComputeCrc, CheckCrc and Close,
 * calling the base class directly so that this layer's own Close plays no part.
 */
#include "base/ZuCrcFile.h"

#include "base/ZuCrc32.h"

ZuCrcFile::ZuCrcFile(std::uint32_t startOffset, ZuChainedFile* next, int mode, bool ownsNext)
    : ZuChainedFile(startOffset, next, mode, ownsNext)
{
    // Builds the shared table at construction instead of during the first checksum.
    ZuCrc32Table();
}

ZuCrcFile::~ZuCrcFile() = default;

bool ZuCrcFile::RunCrc(std::uint32_t* reg, std::int64_t* length)
{
    *reg = ZuCrc32Initial;
    *length = 0;
    std::int64_t position = ZuChainedFile::Tell();
    if (ZuChainedFile::Seek(2, 0) != 0)
        return false;
    std::int64_t left = ZuChainedFile::Tell();
    *length = left;
    bool ok = left >= 0 && ZuChainedFile::SetPosition(0) == 0;
    // Chunked: one forwarded call per byte would cost more than the reading itself.
    unsigned char chunk[32768];
    while (ok && left > 0)
    {
        int want = left < static_cast<std::int64_t>(sizeof chunk) ? static_cast<int>(left) : static_cast<int>(sizeof chunk);
        int got = ZuChainedFile::Read(chunk, want);
        if (got <= 0)
            ok = false;
        else
        {
            *reg = ZuCrc32Update(*reg, chunk, static_cast<std::size_t>(got));
            left -= got;
        }
    }
    // The position is restored even after a failed read, so SetPosition stands before ok in the
    // condition.
    return ZuChainedFile::SetPosition(position) == 0 && ok;
}

std::uint32_t ZuCrcFile::ComputeCrc()
{
    std::uint32_t reg;
    std::int64_t length;
    RunCrc(&reg, &length);
    return reg;
}

bool ZuCrcFile::CheckCrc()
{
    // A stream shorter than the trailer cannot hold one, whatever its register.
    std::uint32_t reg;
    std::int64_t length;
    return GetMode() == eModeRead && RunCrc(&reg, &length) && length >= 4 && reg == ZuCrc32Residue;
}

bool ZuCrcFile::Close()
{
    bool ok = true;
    if (GetMode() == eModeWrite)
    {
        std::uint32_t reg;
        std::int64_t length;
        ok = RunCrc(&reg, &length);
        if (ok)
        {
            // A register of 0x12345678 becomes 0xEDCBA987 and is written as ED CB A9 87.
            std::uint32_t crc = reg ^ ZuCrc32FinalXor;
            unsigned char trailer[4] = {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                                        static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
            ok = ZuChainedFile::Write(trailer, 4) == 4;
        }
    }
    // The lower stream is closed even when the trailer failed, hence the order of the operands.
    return ZuChainedFile::Close() && ok;
}
