/*
 * Keeps a zeroed pixel buffer in step with a format and an edge length, and takes images whose
 * byte count follows from those two.
 */
#include "scene/ZuMoxThumbnail.h"

#include <cstdlib>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

ZuMoxThumbnail::~ZuMoxThumbnail()
{
    std::free(m_pixels);
}

int ZuMoxThumbnail::BytesFor(int format, int size)
{
    if (size != 64 && size != 128)
        return 0;
    // A 64 by 64 picture takes 12288 bytes as eRGB and 16384 in any other format.
    return size * size * (format == eRGB ? 3 : 4);
}

void ZuMoxThumbnail::Reallocate()
{
    std::free(m_pixels);
    m_pixels = nullptr;
    int bytes = BytesFor(m_format, m_size);
    if (bytes > 0)
        m_pixels = static_cast<unsigned char*>(std::calloc(size_t(bytes), 1));
}

void ZuMoxThumbnail::SetDataFormat(int format)
{
    // Tested before m_format changes, because the old byte count depends on it; going from format
    // 1 to 2 keeps the pixels.
    bool resize = m_pixels && BytesFor(format, m_size) != BytesFor(m_format, m_size);
    m_format = format;
    if (resize)
        Reallocate();
}

void ZuMoxThumbnail::SetSize(int size)
{
    m_size = size;
    Reallocate();
}

int ZuMoxThumbnail::GetSizeInBytes() const
{
    return m_pixels ? BytesFor(m_format, m_size) : 0;
}

bool ZuMoxThumbnail::SetThumbnailImage(const unsigned char* bytes)
{
    return SetThumbnailImage(bytes, GetSizeInBytes());
}

bool ZuMoxThumbnail::SetThumbnailImage(const unsigned char* bytes, long long count)
{
    int needed = GetSizeInBytes();
    if (m_size == 0 || !bytes || count < needed)
        return false;
    if (needed > 0)
        std::memcpy(m_pixels, bytes, size_t(needed));
    return true;
}

} // namespace moxsdk_2005_08_beta1
