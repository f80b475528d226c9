#pragma once

#include <cstdint>

// The fixed bytes and sizes of the binary MOX field file. Every build that
// must read the same files keeps these values; the golden-bytes test of the
// field file pins them.
namespace moxsdk_2005_08_beta1 {

// File header: magic, 0x00, 0x1A, byte-order byte, 32-bit version word.
inline constexpr char ZuMoxBinaryMagic[] = "Brisvel MOX Binary  ";
inline constexpr int ZuMoxBinaryMagicSize = 20;
inline constexpr int ZuMoxBinaryHeaderSize = 27;
inline constexpr int ZuMoxBinaryByteOrderOffset = 22;
// The version word holds the file version from this one on, else this one;
// the header extension carries the exact version.
inline constexpr int ZuMoxVersionWordFloor = 6000;
inline constexpr int ZuMoxVersionWordOld = 3000;

// Record header: end offset, value count, value-list length (4 bytes each),
// then the one-byte name length. A record of 13 zero bytes ends a block.
inline constexpr int ZuMoxRecordHeaderSize = 13;
inline constexpr int ZuMoxMaxNameLength = 255;
// Nesting levels of the writer's record table; readers refuse deeper blocks.
inline constexpr int ZuMoxMaxNestingLevels = 200;
// Blocks above this size give each field's values an allocation of their own.
inline constexpr std::int64_t ZuMoxLargeBlockSize = 262144000;

// Section end: null record, file-id trailer, 1 to 16 bytes of padding to a
// multiple of 16, the section block (distance from the section's start,
// version, zeros), the footer constant.
inline constexpr int ZuMoxFileIdSize = 16;
inline constexpr int ZuMoxSectionAlignment = 16;
inline constexpr int ZuMoxSectionBlockSize = 128;
inline constexpr int ZuMoxFooterConstantSize = 16;
// From the end of a footer back to the start of its section block.
inline constexpr int ZuMoxFooterSize = ZuMoxSectionBlockSize + ZuMoxFooterConstantSize;
inline constexpr unsigned char ZuMoxFooterConstant[ZuMoxFooterConstantSize] = {
    'M', 'O', 'X', ' ', 's', 'e', 'c', 't', 'i', 'o', 'n', ' ', 'e', 'n', 'd', 0x1A};
// Sections of version 0 in their footer were written before versions were stored.
inline constexpr int ZuMoxUnversionedSectionVersion = 4000;

// File id: the base id is the start of both the "FileId" value and the
// trailer; the second table is mixed into the trailer only; the seed starts
// the running value of the mixing.
inline constexpr unsigned char ZuMoxFileIdBase[ZuMoxFileIdSize] = {
    0x5B, 0x1E, 0xC4, 0x73, 0x09, 0xE2, 0x8D, 0x36, 0xA1, 0x4F, 0x92, 0x67, 0xD8, 0x2C, 0xB5, 0x10};
inline constexpr unsigned char ZuMoxFileIdSecondTable[ZuMoxFileIdSize] = {
    0x3A, 0xF1, 0x6C, 0x05, 0x9E, 0x47, 0xB3, 0x28, 0xD4, 0x81, 0x1B, 0xEA, 0x72, 0x5D, 0xC9, 0x34};
inline constexpr unsigned char ZuMoxFileIdSeed = 0xA7;

// Password scrambler of the "NodeId" field: the mask applies to the first
// character, the key to the following ones in turn.
inline constexpr unsigned char ZuMoxPasswordMask = 0x5C;
inline constexpr int ZuMoxPasswordKeySize = 5;
inline constexpr unsigned char ZuMoxPasswordKey[ZuMoxPasswordKeySize] = {0x2E, 0x71, 0xB8, 0x4D, 0x93};

// Key block of an encrypted file, after the null record that closes the
// plain header part; the cipher key lies inside it.
inline constexpr int ZuMoxKeyBlockSize = 160;
inline constexpr int ZuMoxKeyOffset = 38;
inline constexpr int ZuMoxKeySize = 16;

// Header extension.
inline constexpr int ZuMoxHeaderExtensionVersion = 1003;
inline constexpr int ZuMoxTimeStampVersion = 1000;
inline constexpr char ZuMoxCreatorText[] = "MOX SDK/MOX Plugins build Mon 08/01/2005";

// Times are ticks from this section version on, seconds before it.
inline constexpr int ZuMoxTickTimeVersion = 2001;
// Highest major version this library reads.
inline constexpr int ZuMoxMaxMajorVersion = 6;

}  // namespace moxsdk_2005_08_beta1
