#pragma once

namespace moxsdk_2005_08_beta1 {

// A small square picture of a scene or a take. Its pixel buffer exists for
// the edge lengths 64 and 128 only and always holds exactly GetSizeInBytes
// bytes: format 0 has three bytes per pixel (RGB), every other format four
// (RGBA). New buffers are zeroed.
class ZuMoxThumbnail
{
public:
    enum EDataFormat : int
    {
        eRGB = 0,
        eRGBA = 1,
    };

    ZuMoxThumbnail() = default;
    ~ZuMoxThumbnail();
    ZuMoxThumbnail(const ZuMoxThumbnail&) = delete;
    ZuMoxThumbnail& operator=(const ZuMoxThumbnail&) = delete;

    // A buffer held is made again at the new format's size.
    void SetDataFormat(int format);
    int GetDataFormat() const { return m_format; }
    // Frees the pixels, stores the size as given and makes a buffer for 64
    // and 128.
    void SetSize(int size);
    int GetSize() const { return m_size; }
    // The bytes the buffer holds; 0 without one.
    int GetSizeInBytes() const;
    // Null while there is no buffer.
    unsigned char* GetThumbnailImage() const { return m_pixels; }
    // Copies GetSizeInBytes bytes; false for size 0 and null bytes. Prefer
    // the counted form for bytes of outside origin.
    bool SetThumbnailImage(const unsigned char* bytes);
    // The same, false and nothing copied when count is below GetSizeInBytes.
    bool SetThumbnailImage(const unsigned char* bytes, long long count);

private:
    // The bytes a buffer of this format and size holds; 0 for sizes
    // without one.
    static int BytesFor(int format, int size);
    void Reallocate();

    int m_format = eRGB;
    int m_size = 0;
    unsigned char* m_pixels = nullptr;
};

} // namespace moxsdk_2005_08_beta1
