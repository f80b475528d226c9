// libFuzzer entry point of the TIFF reader: the bytes as a TIFF image in
// memory, then the compression query over them.
#include <cstddef>
#include <cstdint>

#include "geometry/ZuImageBuffer.h"
#include "geometry/ZuTiffImage.h"

using namespace moxsdk_2005_08_beta1;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 24))
        return 0;
    ZuImageBuffer image;
    bool read = ReadTiffImageFromMemory(data, size, &image);
    if (read != (image.IsValid() && image.GetPixels() != nullptr))
        __builtin_trap();
    if (!read && (ZuTiffGetErrorCode() < 0 || ZuTiffGetErrorCode() > 2))
        __builtin_trap();
    if (read) {
        // Every byte of the pixels is read, so the sanitizers see any left unwritten.
        unsigned sum = 0;
        for (std::size_t i = 0; i < image.GetSizeInBytes(); ++i)
            sum += image.GetPixels()[i];
        if (sum == 0xffffffffu)
            __builtin_trap();
    }
    IsCompressedTiffMemory(data, size);
    return 0;
}
