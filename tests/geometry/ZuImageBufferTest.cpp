/*
 * Tests how an image buffer validates a set-up, allocates, replaces and releases its pixels. A
 * heap hook lets the tests see the size of requests or make them fail, so they can tell a refusal
 * before allocation from a failed allocation. The hook is global to the process and has to be
 * removed before the next test.
 */
#include "base/ZuHeap.h"
#include "geometry/ZuImageBuffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using moxsdk_2005_08_beta1::ZuImageBuffer;

namespace {

// At namespace scope because the hook lambda captures nothing and has no other place to store the
// value.
size_t gLargestRequest = 0;

// Records the largest heap request and lets it through.
class HeapWatch
{
public:
    // Returning false from the hook lets the request go on; returning true makes it fail.
    HeapWatch()
    {
        gLargestRequest = 0;
        ZuHeapSetFailureHook([](size_t bytes) {
            gLargestRequest = bytes > gLargestRequest ? bytes : gLargestRequest;
            return false;
        });
    }
    ~HeapWatch() { ZuHeapSetFailureHook(nullptr); }
    // Destroying a copy would remove the hook while the first watch still needs it.
    HeapWatch(const HeapWatch&) = delete;
    HeapWatch& operator=(const HeapWatch&) = delete;
};

TEST(ZuImageBufferTest, NewBufferHoldsNothing)
{
    ZuImageBuffer image;
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.GetPixelFormat(), 0);
    EXPECT_EQ(image.GetBytesPerPixel(), 3);
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_TRUE(image.GetOriginalFormat());
    EXPECT_STREQ(image.GetOriginalFileName(), "");
    EXPECT_FALSE(image.IsValid());
    EXPECT_FALSE(image.IsPixelsAllocated());
}

TEST(ZuImageBufferTest, InitValidatesAndAllocatesWithinTheBound)
{
    // A bytes value of 0 means that no pixels may be requested. With allocate false nothing is
    // checked, so even -4 x 9 in format 7 counts as valid. The size 65536 x 65536 is 2^32, which
    // would wrap to 0 in 32 bits and look harmless; INT_MAX squared times 127 passes even 64 bits.
    const struct
    {
        int width;
        int height;
        bool allocate;
        int format;
        signed char bytesPerPixel;
        bool valid;
        size_t bytes;
    } cases[] = {
        {0, 0, false, 0, 4, true, 0},
        {10, 10, true, 2, 3, false, 0},
        {10, 10, true, 0, 3, true, 300},
        {7, 2, true, 1, 3, true, 42},
        {1, 1, true, 0, 1, true, 1},
        {1, 1, true, 0, 0, false, 0},
        {1, 1, true, 0, -3, false, 0},
        {0, 5, true, 0, 3, false, 0},
        {5, -1, true, 0, 3, false, 0},
        {3, 3, true, -1, 3, false, 0},
        {-4, 9, false, 7, -1, true, 0},
        // Above the bound, and products beyond the range of int and of size_t.
        {16385, 16384, true, 0, 4, false, 0},
        {INT_MAX, INT_MAX, true, 0, 127, false, 0},
        {65536, 65536, true, 1, 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " allocate " << c.allocate
                                          << " format " << c.format << " bytes " << int(c.bytesPerPixel));
        // Declared before the image, so it also sees requests of the constructor and outlives the
        // buffer.
        HeapWatch watch;
        ZuImageBuffer image;
        image.Init(c.width, c.height, c.allocate, c.format, c.bytesPerPixel);
        EXPECT_EQ(image.IsValid(), c.valid);
        // The arguments are stored even when the set-up is refused, and this getter reports what
        // was asked for, not whether pixels exist.
        EXPECT_EQ(image.IsPixelsAllocated(), c.allocate);
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
        EXPECT_EQ(image.GetPixelFormat(), c.format);
        EXPECT_EQ(image.GetBytesPerPixel(), c.bytesPerPixel);
        EXPECT_EQ(image.GetPixels() != nullptr, c.bytes > 0);
        EXPECT_EQ(image.GetSizeInBytes(), c.bytes);
        // A refused size must not reach the heap at all.
        EXPECT_EQ(gLargestRequest, c.bytes);
        if (c.bytes > 0)
            std::memset(image.GetPixels(), 0x5a, c.bytes);
    }
}

// A buffer set up twice frees its first pixels (the leak checker sees
// any that stay) and a refused second set-up leaves it without pixels.
TEST(ZuImageBufferTest, InitAgainFreesThePixelsHeld)
{
    ZuImageBuffer image;
    image.Init(64, 64, true, 0, 4);
    ASSERT_NE(image.GetPixels(), nullptr);
    image.Init(8, 8, true, 1, 3);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetSizeInBytes(), 192u);
    image.Init(8, 8, true, 5, 3);
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetPixels(), nullptr);
    image.Init(4, 4, true, 0, 3);
    // A set-up without allocation also drops the pixels held, and is valid.
    image.Init(0, 0, false, 0, 4);
    EXPECT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetPixels(), nullptr);
}

TEST(ZuImageBufferTest, FailedAllocationLeavesTheBufferNotValid)
{
    ZuImageBuffer image;
    ZuHeapSetFailureHook([](size_t) { return true; });
    image.Init(4, 4, true, 0, 3);
    // Removed before the checks, so that later requests succeed again.
    ZuHeapSetFailureHook(nullptr);
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetPixels(), nullptr);
    // The size is 0, not 4 * 4 * 3 = 48, so it follows the pixels actually held.
    EXPECT_EQ(image.GetSizeInBytes(), 0u);
}

TEST(ZuImageBufferTest, OriginalFormatAndNameSurviveInitAndClear)
{
    ZuImageBuffer image;
    image.SetOriginalFormat(false);
    image.SetOriginalFileName("textures/Wood.JPG");
    image.Init(2, 2, true, 0, 3);
    image.Clear();
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetPixels(), nullptr);
    // Clear drops the pixels but keeps the dimensions, so a width above 0 does not prove there are
    // pixels.
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_FALSE(image.GetOriginalFormat());
    EXPECT_STREQ(image.GetOriginalFileName(), "textures/Wood.JPG");
}

} // namespace
