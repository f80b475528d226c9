/*
 * Manages the life of one pixel block: Init replaces whatever was held, and Clear, also run by the
 * destructor, releases it. The valid flag is raised only at the end of a successful Init.
 */
#include "geometry/ZuImageBuffer.h"

#include "base/ZuHeap.h"

namespace moxsdk_2005_08_beta1 {

ZuImageBuffer::ZuImageBuffer()
    : m_width(0), m_height(0), m_pixelFormat(eRGB), m_bytesPerPixel(3), m_pixels(nullptr), m_originalFormat(true),
      m_valid(false), m_pixelsAllocated(false)
{
}

ZuImageBuffer::~ZuImageBuffer()
{
    Clear();
}

void ZuImageBuffer::Init(int width, int height, bool allocate, int pixelFormat, signed char bytesPerPixel)
{
    // Also drops the valid flag, so each early return below leaves the buffer invalid, though it
    // already reports the requested size and format.
    Clear();
    m_width = width;
    m_height = height;
    m_pixelFormat = pixelFormat;
    m_bytesPerPixel = bytesPerPixel;
    m_pixelsAllocated = allocate;
    if (!allocate) {
        m_valid = true;
        return;
    }
    if (width <= 0 || height <= 0 || (pixelFormat != eRGB && pixelFormat != eYCbCr) || bytesPerPixel < 1)
        return;
    // The product is checked for overflow before the limit is applied, since a wrapped size could
    // pass as small.
    size_t bytes = 0;
    if (!ZuHeapBytes(size_t(width), size_t(height), size_t(bytesPerPixel), &bytes) || bytes > MaxPixelBytes)
        return;
    m_pixels = static_cast<unsigned char*>(ZuHeapRealloc(nullptr, bytes));
    m_valid = m_pixels != nullptr;
}

void ZuImageBuffer::Clear()
{
    ZuHeapFree(m_pixels);
    m_pixels = nullptr;
    m_valid = false;
}

size_t ZuImageBuffer::GetSizeInBytes() const
{
    // Pixels exist only after Init checked this product.
    return m_pixels ? size_t(m_width) * size_t(m_height) * size_t(m_bytesPerPixel) : 0;
}

} // namespace moxsdk_2005_08_beta1
