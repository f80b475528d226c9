#pragma once

#include "base/ZuError.h"
#include "base/ZuString.h"

#include <cstddef>

namespace moxsdk_2005_08_beta1 {

class ZuImageBuffer;

// Moves pixels between image buffers and TIFF files through libtiff, which
// does every decoding and encoding. File access goes through the platform
// layer, and libtiff's messages never reach a stream: they fill the one
// error object of these functions, which each call clears first.
enum EZuTiffError : int
{
    // A message of libtiff (or of these functions in its form), as
    // "module: message".
    eZuTiffLibraryError = 0,
    eZuTiffUnsupported = 1,
    eZuTiffTooLarge = 2,
    // A libtiff warning; kept only when the call met no error.
    eZuTiffLibraryWarning = 3,
};

ZuError& ZuTiffGetError();
int ZuTiffGetErrorCode();
const char* ZuTiffGetErrorText();

// Reads the first image of the file into the buffer: 8-bit samples, pixels
// together, in strips; RGB with 3 or 4 samples, or YCbCr with 3 samples
// subsampled 1 or 2 across and 1 down (kept as YCbCr, each pixel of a data
// unit given the unit's Cb and Cr). Orientation is not applied. Anything
// else, and a size above ZuImageBuffer::MaxPixelBytes, is refused before a
// pixel is allocated. A failure after the buffer was set up leaves it not
// valid and without pixels.
// With deleteAfterRead, a file the temporary-file manager recorded for
// removal goes after a good read, with its record; any other file stays.
bool ReadTiffImage(const ZuString& fileName, ZuImageBuffer* image, bool deleteAfterRead);
// The same reader over bytes in memory.
bool ReadTiffImageFromMemory(const void* bytes, size_t size, ZuImageBuffer* image);

// Writes the buffer as one image of 8-bit samples, one row per strip, 72
// dots per inch, Deflate when compress is set and uncompressed otherwise;
// format 1 as YCbCr with one Cb and Cr per pixel. The rows go into a new
// file beside the target, which replaces the target (a link there is
// replaced, never followed) only once everything is written; on failure the
// target stays as it was. False before anything is touched for a buffer
// without pixels or with a format the file cannot hold (code 1), and for a
// target that exists and may not be written.
bool WriteTiffImage(const ZuString& fileName, bool compress, ZuImageBuffer* image);

// True for a file named .tif or .tiff (any case) that opens as a TIFF whose
// compression is not "none" or cannot be read; other names are not opened.
bool IsCompressedTiffFile(const ZuString& fileName);
// The compression question for bytes in memory.
bool IsCompressedTiffMemory(const void* bytes, size_t size);

} // namespace moxsdk_2005_08_beta1
