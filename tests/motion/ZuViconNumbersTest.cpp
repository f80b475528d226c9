// The three number forms against arithmetic decoders: every exponent with
// edge and random mantissas of both signs, in all six directions.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <random>
#include <vector>

#include "C3dBuilder.h"
#include "motion/ZuViconLoaderBase.h"

using namespace moxsdk_2005_08_beta1;
using namespace c3dtest;

namespace {

// The cast to float is the single rounding step, so a double holding the exact decoded value is
// rounded once, to nearest, with no earlier loss.
std::uint32_t ToBits(double v)
{
    return std::bit_cast<std::uint32_t>(static_cast<float>(v));
}

// What converting the DEC bits must give as IEEE bits: the decoded value
// rounded once to float (subnormals included), a zero for exponent 0.
std::uint32_t ExpectedIeee(std::uint32_t dec)
{
    return ToBits(DecodeDec(dec));
}

// What converting the IEEE bits must give as DEC bits: the same value where
// DEC holds it, else the rule for its edge.
void ExpectDecOf(std::uint32_t ieee, std::uint32_t dec)
{
    // The double holds any float exactly, so the thresholds below are compared without rounding.
    // The sign is kept apart because the comparisons use the magnitude.
    double v = DecodeIeee(ieee);
    double m = std::fabs(v);
    std::uint32_t sign = ieee & 0x80000000u;
    SCOPED_TRACE(testing::Message() << std::hex << "ieee " << ieee << " dec " << dec);
    // NaN has to be tested first: each later comparison with it is false, so it would fall through
    // to the exact-value branch. The two small ranges meet at 2^-129, half the smallest DEC
    // magnitude: from there up to 2^-128 the result is that smallest value with its sign, below it
    // a plain zero without one.
    if (std::isnan(v))
        EXPECT_EQ(dec, 0u);
    else if (m > kDecLargest)
        EXPECT_EQ(dec, sign | 0x7FFFFFFFu);
    else if (m < std::ldexp(1.0, -129))
        EXPECT_EQ(dec, 0u);
    else if (m < std::ldexp(1.0, -128))
        EXPECT_EQ(dec, sign | 1u << 23);
    else
    {
        // Exponent 0 never stands for a nonzero DEC value, so it is ruled out before the decoded
        // value is compared. Equality is exact because both forms carry 24 significant bits.
        EXPECT_NE((dec >> 23) & 0xFF, 0u);
        EXPECT_EQ(DecodeDec(dec), v);
    }
}

// Gives 2 signs x 256 exponents x (15 edge + 8 random) mantissas, 11776 patterns in all.
std::vector<std::uint32_t> Patterns()
{
    std::vector<std::uint32_t> patterns;
    // With IEEE exponent 0, 0x100000 is 2^-129 and 0x200000 is 2^-128, so these and their lower
    // neighbours sit on both sides of the DEC underflow limits. The values 1 to 3 reach the
    // rounding of DEC exponents 1 and 2, which lose two bits and one bit as IEEE subnormals:
    // exponent 1 with fraction 2 is a tie.
    const std::uint32_t edges[] = {0, 1, 2, 3, 0x7FFFFF, 0x7FFFFE, 0x400000, 0x3FFFFF, 0x400001,
                                   0x200000, 0x1FFFFF, 0x100000, 0xFFFFF, 0x600000, 0x000100};
    // The fixed seed gives the same patterns in each run, so a failing pattern can be reproduced.
    std::mt19937 random(63);
    for (std::uint32_t sign = 0; sign < 2; ++sign)
        for (std::uint32_t exponent = 0; exponent < 256; ++exponent)
        {
            for (std::uint32_t mantissa : edges)
                patterns.push_back(sign << 31 | exponent << 23 | mantissa);
            for (int i = 0; i < 8; ++i)
                patterns.push_back(sign << 31 | exponent << 23 | (random() & 0x7FFFFF));
        }
    return patterns;
}

// ConvertFloat works in place on four bytes, so the input is copied first and the caller's string
// stays usable for the next direction. The string must hold at least four bytes.
std::string Convert(int from, int to, const std::string& bytes)
{
    unsigned char b[4];
    std::memcpy(b, bytes.data(), 4);
    ZuViconLoaderBase::ConvertFloat(from, to, b);
    return std::string(reinterpret_cast<char*>(b), 4);
}

// One 32-bit pattern is laid out in the byte order of each form. The three strings therefore share
// their bits, not their value: the DEC string is read as a DEC number, the other two as IEEE.
TEST(ZuViconNumbers, SixDirectionsAgainstTheArithmeticDefinition)
{
    for (std::uint32_t bits : Patterns())
    {
        SCOPED_TRACE(testing::Message() << std::hex << bits);
        std::string intel = BitsBytes(kIntel, bits);
        std::string mips = BitsBytes(kMips, bits);
        std::string dec = BitsBytes(kDec, bits);
        // Byte reversal, bit for bit, NaN payloads included.
        EXPECT_EQ(Convert(kIntel, kMips, intel), mips);
        EXPECT_EQ(Convert(kMips, kIntel, mips), intel);
        EXPECT_EQ(Convert(kDec, kIntel, dec), BitsBytes(kIntel, ExpectedIeee(bits)));
        EXPECT_EQ(Convert(kDec, kMips, dec), BitsBytes(kMips, ExpectedIeee(bits)));
        std::string fromIntel = Convert(kIntel, kDec, intel);
        std::string fromMips = Convert(kMips, kDec, mips);
        // Both IEEE sources must give the same DEC bytes, which is why decoding only the Intel
        // result below covers both.
        EXPECT_EQ(fromIntel, fromMips);
        unsigned char out[4];
        std::memcpy(out, fromIntel.data(), 4);
        ExpectDecOf(bits, ZuViconLoaderBase::LoadFloatBits(kDec, out));
        // Each form to itself is left alone.
        for (Format f : kFormats)
            EXPECT_EQ(Convert(f, f, BitsBytes(f, bits)), BitsBytes(f, bits));
    }
}

// The bytes are written out by hand here, so byte order is checked without the helper that lays
// out the patterns in the other tests.
TEST(ZuViconNumbers, NamedValues)
{
    struct Case
    {
        const char* what;
        int from;
        int to;
        std::string in;
        std::string out;
    };
    // Bytes are appended one by one, so zero bytes are kept and values above 0x7F need no cast in
    // the table.
    auto b = [](std::initializer_list<int> bytes) {
        std::string s;
        for (int v : bytes)
            s += static_cast<char>(v);
        return s;
    };
    // In the first row the DEC bytes 80 40 00 00 are two low-byte-first words with the high word
    // first, 0x40800000. Exponent 129 with fraction 0 means 0.5 x 2^(129-128) = 1.0, which IEEE
    // writes as 0x3F800000 with exponent 127.
    const Case cases[] = {
        {"DEC 1.0", kDec, kIntel, b({0x80, 0x40, 0, 0}), b({0, 0, 0x80, 0x3F})},
        {"Intel 1.0", kIntel, kDec, b({0, 0, 0x80, 0x3F}), b({0x80, 0x40, 0, 0})},
        {"Intel 0.0", kIntel, kDec, b({0, 0, 0, 0}), b({0, 0, 0, 0})},
        {"DEC 0.0", kDec, kIntel, b({0, 0, 0, 0}), b({0, 0, 0, 0})},
        {"Intel -0.0", kIntel, kDec, b({0, 0, 0, 0x80}), b({0, 0, 0, 0})},
        {"DEC reserved operand", kDec, kIntel, b({0, 0x80, 0, 0}), b({0, 0, 0, 0})},
        {"DEC zero with a mantissa", kDec, kIntel, b({0x12, 0x00, 0x34, 0x56}), b({0, 0, 0, 0})},
        {"Intel 00 80 00 00 to MIPS", kIntel, kMips, b({0, 0x80, 0, 0}), b({0, 0, 0x80, 0})},
        // DEC exponent 1, fraction 0: 2^-128, 2^21 steps of the IEEE subnormals.
        {"DEC smallest", kDec, kIntel, b({0x80, 0x00, 0, 0}), b({0, 0, 0x20, 0})},
        // DEC exponent 2 with every fraction bit rounds up to the smallest IEEE normal.
        {"DEC exponent 2, largest", kDec, kIntel, b({0x7F, 0x01, 0xFF, 0xFF}), b({0, 0, 0x80, 0})},
        {"DEC largest", kDec, kIntel, b({0xFF, 0x7F, 0xFF, 0xFF}), b({0xFF, 0xFF, 0xFF, 0x7E})},
        {"Intel FLT_MAX", kIntel, kDec, b({0xFF, 0xFF, 0x7F, 0x7F}), b({0xFF, 0x7F, 0xFF, 0xFF})},
        {"Intel -infinity", kIntel, kDec, b({0, 0, 0x80, 0xFF}), b({0xFF, 0xFF, 0xFF, 0xFF})},
        {"Intel NaN", kIntel, kDec, b({0, 0, 0xC0, 0x7F}), b({0, 0, 0, 0})},
        {"Intel smallest subnormal", kIntel, kDec, b({1, 0, 0, 0}), b({0, 0, 0, 0})},
        {"MIPS 1.0", kMips, kDec, b({0x3F, 0x80, 0, 0}), b({0x80, 0x40, 0, 0})},
        {"DEC 1.0 to MIPS", kDec, kMips, b({0x80, 0x40, 0, 0}), b({0x3F, 0x80, 0, 0})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(Convert(c.from, c.to, c.in)), Hex(c.out)) << c.what;
}

TEST(ZuViconNumbers, WriteFloatIsTheIntelToDecConversion)
{
    // 1e-39 lies below 2^-129 and so takes the path to zero; FLT_MAX and minus infinity take the
    // one to the largest DEC magnitude.
    std::vector<float> values = {1.0f, -1.0f, 0.0f, -0.0f, 0.1449f, 1e-39f, FLT_MAX, -INFINITY, NAN, 123456.789f};
    for (std::uint32_t bits : Patterns())
        values.push_back(std::bit_cast<float>(bits));
    Stream stream = Stream::Room(4 * values.size());
    ZuViconLoaderBase loader;
    loader.SetFile(stream.File());
    for (float v : values)
        ASSERT_EQ(loader.WriteFloat(v), 4);
    std::string written = stream.Written();
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        std::uint32_t bits = std::bit_cast<std::uint32_t>(values[i]);
        EXPECT_EQ(written.substr(4 * i, 4), Convert(kIntel, kDec, BitsBytes(kIntel, bits))) << std::hex << bits;
    }
    // The loop compares two routes through the same class, so a fault shared by both would not
    // show there. These literal bytes for 1.0 tie the result to a fixed answer.
    EXPECT_EQ(Hex(written.substr(0, 4)), "80400000");
}

TEST(ZuViconNumbers, WordsSwapOnlyBetweenMipsAndTheOthers)
{
    // The third column tells whether the bytes must change places. Intel and DEC both store the
    // low byte of a word first, so only a step to or from MIPS swaps.
    const int cases[][3] = {{kIntel, kMips, 1}, {kMips, kDec, 1}, {kMips, kIntel, 1}, {kIntel, kDec, 0},
                            {kDec, kIntel, 0},  {kMips, kMips, 0}};
    for (const auto& c : cases)
    {
        unsigned char word[2] = {0x12, 0x34};
        ZuViconLoaderBase::SwapWord(c[0], c[1], word);
        EXPECT_EQ(word[0], c[2] ? 0x34 : 0x12) << c[0] << " to " << c[1];
        EXPECT_EQ(word[1], c[2] ? 0x12 : 0x34) << c[0] << " to " << c[1];
    }
}

// Every one of the 2^32 patterns in the two inexact directions; run with
// --gtest_also_run_disabled_tests on an optimised build.
TEST(ZuViconNumbers, DISABLED_EveryPattern)
{
    std::uint64_t failures = 0;
    // The counter is 64 bits wide because a 32-bit one would wrap to 0 after 0xFFFFFFFF and the
    // loop would never end.
    for (std::uint64_t n = 0; n <= 0xFFFFFFFFu; ++n)
    {
        std::uint32_t bits = static_cast<std::uint32_t>(n);
        if (ZuViconLoaderBase::DecToIeee(bits) != ExpectedIeee(bits))
            ++failures;
        std::uint32_t dec = ZuViconLoaderBase::IeeeToDec(bits);
        double v = DecodeIeee(bits);
        double m = std::fabs(v);
        std::uint32_t sign = bits & 0x80000000u;
        // The same ladder as ExpectDecOf, NaN first again, but the last branch compares the
        // encoded bits themselves and not the decoded value.
        std::uint32_t expected = std::isnan(v)                    ? 0u
                                 : m > kDecLargest                ? (sign | 0x7FFFFFFFu)
                                 : m < std::ldexp(1.0, -129)      ? 0u
                                 : m < std::ldexp(1.0, -128)      ? (sign | 1u << 23)
                                                                  : DecBits(v);
        if (dec != expected)
            ++failures;
    }
    EXPECT_EQ(failures, 0u);
}

}  // namespace
