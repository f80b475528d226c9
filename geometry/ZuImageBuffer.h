#pragma once

#include "base/ZuString.h"

#include <cstddef>

namespace moxsdk_2005_08_beta1 {

// An uncompressed raster of 8-bit samples in memory: rows from top to
// bottom, each width x bytes-per-pixel bytes without padding. The buffer
// owns its pixels and cannot be copied.
class ZuImageBuffer
{
public:
    enum EPixelFormat : int
    {
        // Red, green, blue; a fourth sample is associated alpha.
        eRGB = 0,
        // Y, Cb, Cr, without colour conversion.
        eYCbCr = 1,
    };

    // The most pixel bytes a buffer holds (16384 x 16384 RGBA): sizes from
    // files are refused above it before anything is allocated.
    static constexpr size_t MaxPixelBytes = size_t(1) << 30;

    ZuImageBuffer();
    ~ZuImageBuffer();
    ZuImageBuffer(const ZuImageBuffer&) = delete;
    ZuImageBuffer& operator=(const ZuImageBuffer&) = delete;

    // Frees the pixels held, then stores the four values. Without allocate
    // the buffer is valid and holds no pixels; with it, valid only for a
    // positive size, format 0 or 1 and at least one byte per pixel, and
    // only when width x height x bytesPerPixel bytes, within MaxPixelBytes,
    // could be had (contents undefined). Pixels allocated tells what was
    // asked, not what was had.
    void Init(int width, int height, bool allocate, int pixelFormat, signed char bytesPerPixel);
    // Frees the pixels and clears valid; sizes, format and names stay.
    void Clear();

    void SetOriginalFormat(bool originalFormat) { m_originalFormat = originalFormat; }
    bool GetOriginalFormat() const { return m_originalFormat; }
    void SetOriginalFileName(const ZuString& name) { m_originalFileName = name; }
    ZuString GetOriginalFileName() const { return m_originalFileName; }

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetPixelFormat() const { return m_pixelFormat; }
    int GetBytesPerPixel() const { return m_bytesPerPixel; }
    // Null while the buffer holds none.
    unsigned char* GetPixels() const { return m_pixels; }
    // The bytes the pixels take; 0 without pixels.
    size_t GetSizeInBytes() const;
    bool IsValid() const { return m_valid; }
    bool IsPixelsAllocated() const { return m_pixelsAllocated; }

private:
    int m_width;
    int m_height;
    int m_pixelFormat;
    int m_bytesPerPixel;
    unsigned char* m_pixels;
    bool m_originalFormat;
    ZuString m_originalFileName;
    bool m_valid;
    bool m_pixelsAllocated;
};

} // namespace moxsdk_2005_08_beta1
