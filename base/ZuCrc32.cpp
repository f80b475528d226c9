#include "base/ZuCrc32.h"

namespace {

struct Crc32Table
{
    std::uint32_t entries[256];

    Crc32Table()
    {
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            std::uint32_t r = i << 24;
            for (int step = 0; step < 8; ++step)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            entries[i] = r;
        }
    }
};

}  // namespace

const std::uint32_t* ZuCrc32Table()
{
    static const Crc32Table table;
    return table.entries;
}

std::uint32_t ZuCrc32Update(std::uint32_t reg, const void* data, std::size_t size)
{
    const std::uint32_t* table = ZuCrc32Table();
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        reg = (reg << 8) ^ table[(reg >> 24) ^ p[i]];
    return reg;
}
