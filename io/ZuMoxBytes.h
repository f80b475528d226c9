/*
 * Loads and stores 32-bit and 64-bit numbers at addresses that need no alignment, in the byte
 * order the file asks for. Loads and stores share ZuMoxOrder, because reversing twice gives the
 * value back; floats and doubles are loaded as integers and reinterpreted after that.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Numbers of the binary field file: little-endian, or byte-reversed when the
// file's byte-order byte says big-endian (swap set).
namespace moxsdk_2005_08_beta1 {

template <class T>
T ZuMoxOrder(T value, bool swap)
{
    // On a little-endian host a set swap asks for the reversal, on a big-endian host a clear one
    // does. Bytes 01 02 03 04 with swap set load as 0x04030201 on a little-endian host and become
    // 0x01020304.
    bool reverse = swap == (std::endian::native == std::endian::little);
    if (!reverse)
        return value;
    // T must be a 4-byte or 8-byte integer: a float would be converted by value here, not by bits.
    if constexpr (sizeof(T) == 4)
        return static_cast<T>(__builtin_bswap32(static_cast<std::uint32_t>(value)));
    else
        return static_cast<T>(__builtin_bswap64(static_cast<std::uint64_t>(value)));
}

inline std::uint32_t ZuMoxLoad32(const unsigned char* bytes, bool swap)
{
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return ZuMoxOrder(value, swap);
}

inline std::uint64_t ZuMoxLoad64(const unsigned char* bytes, bool swap)
{
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return ZuMoxOrder(value, swap);
}

inline float ZuMoxLoadFloat(const unsigned char* bytes, bool swap)
{
    return std::bit_cast<float>(ZuMoxLoad32(bytes, swap));
}

inline double ZuMoxLoadDouble(const unsigned char* bytes, bool swap)
{
    return std::bit_cast<double>(ZuMoxLoad64(bytes, swap));
}

inline void ZuMoxStore32(unsigned char* bytes, std::uint32_t value, bool swap)
{
    value = ZuMoxOrder(value, swap);
    std::memcpy(bytes, &value, sizeof value);
}

inline void ZuMoxStore64(unsigned char* bytes, std::uint64_t value, bool swap)
{
    value = ZuMoxOrder(value, swap);
    std::memcpy(bytes, &value, sizeof value);
}

}  // namespace moxsdk_2005_08_beta1
