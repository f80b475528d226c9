#pragma once

#include <cstdint>

// The fixed numbers of the block file: every build that must read and write
// the same files keeps these values; the golden-bytes test of the block file
// pins them.
namespace moxsdk_2005_08_beta1 {

inline constexpr int ZuViconBlockSize = 512;
// Bytes kept before the block buffer for a value that straddles two blocks.
inline constexpr int ZuViconCarrySize = 4;

// Processor types as the block reader numbers them; the file stores them plus
// the base (84 Intel, 85 DEC, 86 MIPS). Integers of Intel and DEC files are
// little-endian, of MIPS files big-endian; floats are IEEE single precision
// except in DEC files, which hold DEC F-floating.
inline constexpr int ZuViconProcessorIntel = 1;
inline constexpr int ZuViconProcessorDec = 2;
inline constexpr int ZuViconProcessorMips = 3;
inline constexpr int ZuViconProcessorBase = 83;
// Numbers in memory are always in this type's form.
inline constexpr int ZuViconHostProcessor = ZuViconProcessorIntel;

// Header word 1: the key in the high four bits of its second byte, the
// parameter block in the low twelve bits.
inline constexpr int ZuViconKey = 0x50;
inline constexpr int ZuViconKeyNibble = 5;
inline constexpr int ZuViconParameterBlockMask = 0x0FFF;
// Word 1 and word 9 as first written, before the section's place is known.
inline constexpr int ZuViconWrittenKeyWord = 0x5002;
inline constexpr int ZuViconWrittenDataStart = 10;
inline constexpr int ZuViconWrittenAnalogSamples = 1;

// Scales and rates at or beyond these bounds are replaced when read.
inline constexpr double ZuViconHeaderMinimum = 0.001;
inline constexpr double ZuViconHeaderMaximum = 1000.0;
inline constexpr std::uint32_t ZuViconReadScaleBits = 0x3E1460AA;   // 0.1449
inline constexpr std::uint32_t ZuViconWriteScaleBits = 0x3E1460BE;  // 0.14490029
inline constexpr float ZuViconDefaultRate = 30.0f;

// Header words 13 to 149, then word 150 and the event count at byte 300.
inline constexpr int ZuViconHeaderSkip = 274;
inline constexpr int ZuViconEventKeyWord = 12345;
inline constexpr int ZuViconEventsOffset = 302;
// Each event takes a float time, a display byte and four label bytes; this
// many fit between the event count and the end of the header block.
inline constexpr int ZuViconEventSize = 9;
inline constexpr int ZuViconMaxHeaderEvents = (ZuViconBlockSize - ZuViconEventsOffset) / ZuViconEventSize;
inline constexpr int ZuViconEventLabelSize = 4;

// Parameter section header: first byte, key, block count, processor byte
// (DEC as written).
inline constexpr int ZuViconSectionHeaderSize = 4;
inline constexpr int ZuViconSectionFirstByte = 1;
inline constexpr int ZuViconSectionBlockCountOffset = 2;
inline constexpr int ZuViconWrittenProcessorByte = ZuViconProcessorBase + ZuViconProcessorDec;

// Record names: a signed length byte, negative when locked.
inline constexpr int ZuViconMaxNameLength = 128;
inline constexpr int ZuViconMaxWrittenNameLength = 127;
// The record offset word counts from its own first byte.
inline constexpr int ZuViconOffsetWordSize = 2;
inline constexpr int ZuViconMaxDimensions = 255;
inline constexpr int ZuViconMaxDimension = 255;

// Point records: three words and the residual and camera bytes, or four floats.
inline constexpr int ZuViconIntegerPointSize = 8;
inline constexpr int ZuViconFloatPointSize = 16;
// Camera byte: bit 7 marks an invalid point, the low six bits the cameras.
inline constexpr int ZuViconInvalidCameraBit = 0x80;
inline constexpr int ZuViconCameraMask = 0x3F;

}  // namespace moxsdk_2005_08_beta1
