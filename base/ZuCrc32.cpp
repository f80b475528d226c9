#include "base/ZuCrc32.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr std::uint32_t Polynomial = 0x04C11DB7u;

struct Crc32Table
{
    std::uint32_t entries[256];

    Crc32Table()
    {
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            std::uint32_t r = i << 24;
            for (int step = 0; step < 8; ++step)
                r = (r & 0x80000000u) ? (r << 1) ^ Polynomial : r << 1;
            entries[i] = r;
        }
    }
};

std::uint32_t UpdateByBytes(std::uint32_t reg, const unsigned char* p, std::size_t size)
{
    const std::uint32_t* table = ZuCrc32Table();
    for (std::size_t i = 0; i < size; ++i)
        reg = (reg << 8) ^ table[(reg >> 24) ^ p[i]];
    return reg;
}

#if defined(__x86_64__)

// x^n mod P, the multiplier that moves a polynomial n bits further.
std::uint64_t PowerMod(int n)
{
    std::uint32_t r = 1;
    for (int i = 0; i < n; ++i)
        r = (r & 0x80000000u) ? (r << 1) ^ Polynomial : r << 1;
    return r;
}

// Folding by carry-less multiplication: a 128-bit piece of the message, read
// most significant byte first, moves d bits on as hi * (x^(d+64) mod P) xor
// lo * (x^d mod P), congruent modulo P. Many pieces are folded side by side,
// then combined into one, whose register is its remainder after x^32.
template <int Pieces>
struct FoldConstants
{
    std::uint64_t all[2];      // d = 128 * Pieces
    std::uint64_t single[2];   // d = 128
    std::uint64_t combine[Pieces - 1][2];   // piece i moves d = 128 * (Pieces - 1 - i)

    FoldConstants()
    {
        auto pair = [](std::uint64_t* k, int d) {
            k[0] = PowerMod(d);
            k[1] = PowerMod(d + 64);
        };
        pair(all, 128 * Pieces);
        pair(single, 128);
        for (int i = 0; i < Pieces - 1; ++i)
            pair(combine[i], 128 * (Pieces - 1 - i));
    }
};

#define SB_FOLD_TARGET __attribute__((target("pclmul,ssse3")))
#define SB_WIDE_FOLD_TARGET __attribute__((target("vpclmulqdq,avx2,pclmul,ssse3")))

SB_FOLD_TARGET inline __m128i Constant(const std::uint64_t* k)
{
    return _mm_set_epi64x(static_cast<long long>(k[1]), static_cast<long long>(k[0]));
}

SB_FOLD_TARGET inline __m128i Fold(__m128i x, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00));
}

SB_FOLD_TARGET inline __m128i Reverse()
{
    return _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
}

SB_FOLD_TARGET inline __m128i Load(const unsigned char* p)
{
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), Reverse());
}

// Combines the side-by-side pieces, folds the remaining whole pieces one by
// one and finishes the last bytes through the table.
template <int Pieces>
SB_FOLD_TARGET std::uint32_t Finish(const FoldConstants<Pieces>& constants, const __m128i* x, const unsigned char* p,
                                    std::size_t size)
{
    __m128i sum = x[Pieces - 1];
    for (int i = 0; i < Pieces - 1; ++i)
        sum = _mm_xor_si128(sum, Fold(x[i], Constant(constants.combine[i])));
    const __m128i single = Constant(constants.single);
    for (; size >= 16; p += 16, size -= 16)
        sum = _mm_xor_si128(Fold(sum, single), Load(p));
    unsigned char piece[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(piece), _mm_shuffle_epi8(sum, Reverse()));
    return UpdateByBytes(UpdateByBytes(0, piece, 16), p, size);
}

// Eight pieces of 16 bytes; needs size >= 128.
SB_FOLD_TARGET std::uint32_t UpdateByFolding(std::uint32_t reg, const unsigned char* p, std::size_t size)
{
    constexpr int Pieces = 8;
    static const FoldConstants<Pieces> constants;
    // The register joins the message's first 32 bits; the rest starts from zero.
    __m128i x[Pieces];
    for (int i = 0; i < Pieces; ++i)
        x[i] = Load(p + 16 * i);
    x[0] = _mm_xor_si128(x[0], _mm_set_epi32(static_cast<int>(reg), 0, 0, 0));
    const __m128i k = Constant(constants.all);
    for (p += 16 * Pieces, size -= 16 * Pieces; size >= 16 * Pieces; p += 16 * Pieces, size -= 16 * Pieces)
        for (int i = 0; i < Pieces; ++i)
            x[i] = _mm_xor_si128(Fold(x[i], k), Load(p + 16 * i));
    return Finish(constants, x, p, size);
}

SB_WIDE_FOLD_TARGET inline __m256i WideLoad(const unsigned char* p, __m256i reverse)
{
    return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), reverse);
}

// Sixteen pieces, two to a 256-bit register; needs size >= 256.
SB_WIDE_FOLD_TARGET std::uint32_t UpdateByWideFolding(std::uint32_t reg, const unsigned char* p, std::size_t size)
{
    constexpr int Pieces = 16;
    static const FoldConstants<Pieces> constants;
    const __m256i reverse = _mm256_broadcastsi128_si256(Reverse());
    __m256i y[Pieces / 2];
    for (int i = 0; i < Pieces / 2; ++i)
        y[i] = WideLoad(p + 32 * i, reverse);
    y[0] = _mm256_xor_si256(y[0], _mm256_set_epi32(0, 0, 0, 0, static_cast<int>(reg), 0, 0, 0));
    const __m256i k = _mm256_broadcastsi128_si256(Constant(constants.all));
    for (p += 16 * Pieces, size -= 16 * Pieces; size >= 16 * Pieces; p += 16 * Pieces, size -= 16 * Pieces)
        for (int i = 0; i < Pieces / 2; ++i)
            y[i] = _mm256_xor_si256(
                _mm256_xor_si256(_mm256_clmulepi64_epi128(y[i], k, 0x11), _mm256_clmulepi64_epi128(y[i], k, 0x00)),
                WideLoad(p + 32 * i, reverse));
    __m128i x[Pieces];
    for (int i = 0; i < Pieces / 2; ++i)
    {
        x[2 * i] = _mm256_castsi256_si128(y[i]);
        x[2 * i + 1] = _mm256_extracti128_si256(y[i], 1);
    }
    return Finish(constants, x, p, size);
}

enum EFolding
{
    eFoldingNone,
    eFoldingNarrow,
    eFoldingWide
};

EFolding Folding()
{
    static const EFolding folding = !__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("ssse3")
                                        ? eFoldingNone
                                    : __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2")
                                        ? eFoldingWide
                                        : eFoldingNarrow;
    return folding;
}

#endif

}  // namespace

const std::uint32_t* ZuCrc32Table()
{
    static const Crc32Table table;
    return table.entries;
}

std::uint32_t ZuCrc32Update(std::uint32_t reg, const void* data, std::size_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
#if defined(__x86_64__)
    EFolding folding = size >= 128 ? Folding() : eFoldingNone;
    if (folding == eFoldingWide && size >= 256)
        return UpdateByWideFolding(reg, p, size);
    if (folding != eFoldingNone)
        return UpdateByFolding(reg, p, size);
#endif
    return UpdateByBytes(reg, p, size);
}
