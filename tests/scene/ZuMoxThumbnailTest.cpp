/*
 * Checks the pixel buffer of a thumbnail, whose byte size follows from the side length and the
 * data format. Only the sides 64 and 128 get a buffer, with three bytes a pixel for format 0 and
 * four for the other formats tried. Size and format may be set in either order, and the tests
 * follow the buffer through both, then check which copies into it are accepted.
 */
#include "scene/ZuMoxThumbnail.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using moxsdk_2005_08_beta1::ZuMoxThumbnail;

namespace {

TEST(ZuMoxThumbnailTest, SizesWithAPixelBufferByFormat)
{
    // A side of 64 takes 64 * 64 * 3 = 12288 bytes in format 0 and 64 * 64 * 4 = 16384 in the
    // others, the negative format included. Sizes without a buffer are still stored and reported
    // as they were set.
    const struct
    {
        int format;
        int size;
        int bytes;
    } cases[] = {
        {0, 0, 0},      {0, 64, 12288},  {0, 128, 49152}, {0, 100, 0},     {0, -1, 0},     {0, INT_MAX, 0},
        {1, 0, 0},      {1, 64, 16384},  {1, 128, 65536}, {1, 100, 0},     {1, -1, 0},     {1, INT_MIN, 0},
        {2, 64, 16384}, {2, 128, 65536}, {2, 100, 0},     {-7, 64, 16384}, {-7, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " size " << c.size);
        ZuMoxThumbnail thumbnail;
        thumbnail.SetDataFormat(c.format);
        thumbnail.SetSize(c.size);
        EXPECT_EQ(thumbnail.GetDataFormat(), c.format);
        EXPECT_EQ(thumbnail.GetSize(), c.size);
        EXPECT_EQ(thumbnail.GetSizeInBytes(), c.bytes);
        EXPECT_EQ(thumbnail.GetThumbnailImage() != nullptr, c.bytes > 0);
        // Every byte the size claims is there to be written.
        std::vector<unsigned char> pixels(size_t(c.bytes) + 1, 0x5a);
        // Success depends on the size and not on a buffer: at size 100 a copy of 0 bytes is
        // accepted, while size 0 refuses it. The extra byte in the vector keeps the source pointer
        // from being null in those rows.
        EXPECT_EQ(thumbnail.SetThumbnailImage(pixels.data(), c.bytes), c.size != 0);
        if (c.bytes > 0) {
            EXPECT_EQ(thumbnail.GetThumbnailImage()[c.bytes - 1], 0x5a);
        }
    }
}

TEST(ZuMoxThumbnailTest, StartsEmptyAndZeroesNewBuffers)
{
    ZuMoxThumbnail thumbnail;
    EXPECT_EQ(thumbnail.GetDataFormat(), 0);
    EXPECT_EQ(thumbnail.GetSize(), 0);
    EXPECT_EQ(thumbnail.GetThumbnailImage(), nullptr);
    thumbnail.SetSize(64);
    const unsigned char* pixels = thumbnail.GetThumbnailImage();
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < thumbnail.GetSizeInBytes(); ++i)
        ASSERT_EQ(pixels[i], 0) << i;
    // A new size frees the old pixels.
    thumbnail.SetSize(100);
    EXPECT_EQ(thumbnail.GetThumbnailImage(), nullptr);
}

// A format set after the size makes the buffer again at the new byte size,
// so that copies into it never run past its end.
TEST(ZuMoxThumbnailTest, FormatChangedAfterSizeResizesTheBuffer)
{
    ZuMoxThumbnail thumbnail;
    thumbnail.SetSize(128);
    ASSERT_EQ(thumbnail.GetSizeInBytes(), 49152);
    thumbnail.SetDataFormat(1);
    EXPECT_EQ(thumbnail.GetSizeInBytes(), 65536);
    std::vector<unsigned char> rgba(65536, 0xff);
    ASSERT_TRUE(thumbnail.SetThumbnailImage(rgba.data(), int(rgba.size())));
    EXPECT_EQ(thumbnail.GetThumbnailImage()[65535], 0xff);
    // Between the four-byte formats nothing moves.
    const unsigned char* before = thumbnail.GetThumbnailImage();
    // Formats 1 and 2 need the same 65536 bytes, so the buffer and its pixels must survive the
    // change.
    thumbnail.SetDataFormat(2);
    EXPECT_EQ(thumbnail.GetThumbnailImage(), before);
    EXPECT_EQ(thumbnail.GetThumbnailImage()[65535], 0xff);
    thumbnail.SetDataFormat(0);
    EXPECT_EQ(thumbnail.GetSizeInBytes(), 49152);
    std::vector<unsigned char> rgb(49152, 0x11);
    // No length is passed here, so the source has to hold all 49152 bytes by itself.
    ASSERT_TRUE(thumbnail.SetThumbnailImage(rgb.data()));
    EXPECT_EQ(thumbnail.GetThumbnailImage()[49151], 0x11);
}

TEST(ZuMoxThumbnailTest, ImagesNeedAllTheirBytes)
{
    ZuMoxThumbnail empty;
    unsigned char byte = 1;
    EXPECT_FALSE(empty.SetThumbnailImage(&byte));
    EXPECT_FALSE(empty.SetThumbnailImage(&byte, 1));

    ZuMoxThumbnail thumbnail;
    thumbnail.SetSize(64);
    std::vector<unsigned char> pixels(12288, 7);
    EXPECT_FALSE(thumbnail.SetThumbnailImage(nullptr));
    EXPECT_FALSE(thumbnail.SetThumbnailImage(nullptr, 12288));
    EXPECT_FALSE(thumbnail.SetThumbnailImage(pixels.data(), 12287));
    EXPECT_FALSE(thumbnail.SetThumbnailImage(pixels.data(), -1));
    // None of the refused calls may have copied anything, so the first byte is still zero and not
    // 7.
    EXPECT_EQ(thumbnail.GetThumbnailImage()[0], 0);
    EXPECT_TRUE(thumbnail.SetThumbnailImage(pixels.data(), 12288));
    // A length above the needed size is accepted, but only 12288 bytes exist to be read. The value
    // does not fit in 32 bits, and cut down to an int it would become 0 and be refused.
    EXPECT_TRUE(thumbnail.SetThumbnailImage(pixels.data(), 1LL << 40));
    EXPECT_EQ(thumbnail.GetThumbnailImage()[12287], 7);
}

} // namespace
