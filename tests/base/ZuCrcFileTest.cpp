/*
 * Checks the CRC-32 register and the file layer that uses it to append a four-byte trailer on
 * close and to verify it on request. The register is compared with a slow bitwise version, and the
 * layer is run over memory for reading and over disk files for writing. In read mode the layer
 * only checks. In write mode its close reads the stream back to compute the trailer, so the stream
 * beneath must be open for both directions.
 */
#include "base/ZuCrcFile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "base/ZuCrc32.h"

namespace {

// Bit by bit, straight from the parameters, as the reference for the fast path.
std::uint32_t ReferenceRegister(const std::vector<unsigned char>& data, std::size_t first, std::size_t count)
{
    // The final XOR is left out, so the result compares directly with the running register of the
    // fast version.
    std::uint32_t r = ZuCrc32Initial;
    for (std::size_t i = first; i < first + count; ++i)
    {
        // Each byte enters at the top and is shifted out highest bit first. From a zero register,
        // byte 1 becomes 0x80000000 after seven shifts, and the eighth turns it into 0x04C11DB7,
        // which is also table entry 1.
        r ^= static_cast<std::uint32_t>(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    }
    return r;
}

// A read-mode layer over the caller's bytes, as the integrity check builds it.
struct MemoryCheck
{
    // The lower layer is declared first, so it exists before the checking layer takes its address
    // and is destroyed after it. The string is used in place and must outlive both.
    explicit MemoryCheck(std::string& bytes) : bottom(0, nullptr, 0, true), check(0, &bottom, 1, false)
    {
        bottom.OpenMemory(bytes.data(), static_cast<int>(bytes.size()));
    }
    ZuChainedFile bottom;
    ZuCrcFile check;
};

std::string WithTrailer(const std::string& data)
{
    std::uint32_t crc = ZuCrc32Update(ZuCrc32Initial, data.data(), data.size()) ^ ZuCrc32FinalXor;
    std::string out = data;
    // The trailer is stored highest byte first: 0xFC891918 would be appended as FC, 89, 19, 18.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(crc >> shift);
    return out;
}

TEST(ZuCrcFileTest, CheckValueOfTheDigits)
{
    std::string digits = "123456789";
    MemoryCheck m(digits);
    // The layer returns the raw register, so the final XOR is applied here.
    EXPECT_EQ(m.check.ComputeCrc() ^ 0xFFFFFFFFu, 0xFC891918u);
    EXPECT_EQ(ZuCrc32Table()[1], 0x04C11DB7u);
    EXPECT_EQ(ZuCrc32Table()[255], 0xB1F740B4u);
}

TEST(ZuCrcFileTest, TrailerPassesAndEverySingleBitFlipFails)
{
    std::string good = WithTrailer("scene bytes \x01\x02\xff");
    {
        MemoryCheck m(good);
        ASSERT_TRUE(m.check.CheckCrc());
    }
    // Covers the trailer as well as the data: 15 data bytes and 4 trailer bytes give 152 flips.
    for (std::size_t i = 0; i < good.size(); ++i)
        for (int bit = 0; bit < 8; ++bit)
        {
            std::string bad = good;
            bad[i] = static_cast<char>(bad[i] ^ (1 << bit));
            MemoryCheck m(bad);
            EXPECT_FALSE(m.check.CheckCrc()) << "byte " << i << " bit " << bit;
        }
}

TEST(ZuCrcFileTest, ShortStreamsCoverOnlyTheirBytesAndFail)
{
    const std::vector<std::string> shortOnes = {"", "a", std::string("\xc7\x04", 2), "abc"};
    // Each string is copied because the memory layer needs bytes that are not const.
    for (std::string bytes : shortOnes)
    {
        MemoryCheck m(bytes);
        EXPECT_EQ(m.check.ComputeCrc(), ZuCrc32Update(ZuCrc32Initial, bytes.data(), bytes.size()));
        // Fewer than four bytes cannot hold a trailer, so the check fails whatever they are.
        EXPECT_FALSE(m.check.CheckCrc()) << bytes.size();
    }
    std::string zeros(4, '\0');   // no data, and the trailer of no data
    MemoryCheck m(zeros);
    // With no data the register is still at its initial value, which the final XOR turns into
    // zero, so four zero bytes are a correct trailer.
    EXPECT_TRUE(m.check.CheckCrc());
}

TEST(ZuCrcFileTest, CheckLeavesThePositionAndNeedsReadMode)
{
    std::string bytes = WithTrailer("0123456789");
    ZuChainedFile bottom(0, nullptr, 0, true);
    ASSERT_TRUE(bottom.OpenMemory(bytes.data(), static_cast<int>(bytes.size())));
    // A start away from zero shows that the check puts the position back after reading the stream,
    // and that a refused check does not move it.
    ASSERT_EQ(bottom.SetPosition(3), 0);
    for (int mode : {0, 1, 2})
    {
        ZuCrcFile check(0, &bottom, mode, false);
        EXPECT_EQ(check.CheckCrc(), mode == 1) << mode;
        EXPECT_EQ(bottom.Tell(), 3);
    }
    EXPECT_TRUE(bottom.IsOpen());
}

TEST(ZuCrcFileTest, ChunkedRegisterMatchesTheBitwiseReference)
{
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(7);
    std::vector<unsigned char> data(70000);
    for (unsigned char& b : data)
        b = static_cast<unsigned char>(random());
    // The largest count plus the largest offset is 69997, inside the 70000 bytes. The values
    // around 16, 64 and 256 test the edges where a chunked loop changes to its remainder.
    const std::size_t counts[] = {0, 1, 15, 16, 17, 63, 64, 65, 255, 256, 1000, 4097, 65536, 69990};
    for (std::size_t count : counts)
        for (std::size_t first : {0, 1, 3, 7})
            EXPECT_EQ(ZuCrc32Update(ZuCrc32Initial, data.data() + first, count),
                      ReferenceRegister(data, first, count))
                << count << " at " << first;
    // Split anywhere, the register carries over.
    std::uint32_t r = ZuCrc32Update(ZuCrc32Initial, data.data(), 33333);
    // The second call must start from the raw register of the first; a final XOR between them
    // would give a different result.
    r = ZuCrc32Update(r, data.data() + 33333, data.size() - 33333);
    EXPECT_EQ(r, ReferenceRegister(data, 0, data.size()));
}

class ZuCrcFileDiskTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.Ok()); }
    ScratchDir dir;
};

TEST_F(ZuCrcFileDiskTest, WriteModeCloseAppendsTheTrailerReadModeWritesNothing)
{
    std::string data(100000, 'q');
    data[5] = 'Z';
    {
        ZuCrcFile writer(0, new ZuChainedFile(0, nullptr, 0, true), 0, true);
        // Opened by flags, not as "wb", because the close has to read the data back.
        ASSERT_TRUE(writer.Open(dir.Path("crc").c_str(), 2, false));
        ASSERT_EQ(writer.GetMode(), 2);
        ASSERT_EQ(writer.Write(data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
        EXPECT_TRUE(writer.Close());
    }
    std::string stored = dir.ReadBytes("crc");
    // The writer has been closed and then destroyed by now, so a second trailer from the
    // destructor would show here.
    EXPECT_EQ(stored, WithTrailer(data));

    ZuCrcFile reader(0, new ZuChainedFile(0, nullptr, 0, true), 0, true);
    ASSERT_TRUE(reader.Open(dir.Path("crc").c_str(), "rb"));
    EXPECT_TRUE(reader.CheckCrc());
    EXPECT_TRUE(reader.Close());
    EXPECT_EQ(dir.ReadBytes("crc"), stored);
}

TEST_F(ZuCrcFileDiskTest, NoTrailerWhenTheStreamCannotBeReadBack)
{
    // "wb" cannot be read: a trailer computed from nothing would be wrong.
    ZuCrcFile writer(0, new ZuChainedFile(0, nullptr, 0, true), 0, true);
    ASSERT_TRUE(writer.Open(dir.Path("wo").c_str(), "wb"));
    ASSERT_EQ(writer.Write("abcdef", 6), 6);
    // The close reports the missing trailer, but the data written before it stays intact.
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(dir.ReadBytes("wo"), "abcdef");
}

}  // namespace
