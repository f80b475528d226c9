#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32/BZIP2: polynomial 0x04C11DB7, most significant bit first, register
// starting at 0xFFFFFFFF, final XOR 0xFFFFFFFF. The register after data followed
// by its big-endian finished CRC is the residue.
constexpr std::uint32_t ZuCrc32Initial = 0xFFFFFFFFu;
constexpr std::uint32_t ZuCrc32FinalXor = 0xFFFFFFFFu;
constexpr std::uint32_t ZuCrc32Residue = 0xC704DD7Bu;

// The register after shifting size bytes through it; no final XOR.
std::uint32_t ZuCrc32Update(std::uint32_t reg, const void* data, std::size_t size);

// Entry i: the register after the byte i in its top eight bits went through
// eight division steps.
const std::uint32_t* ZuCrc32Table();
