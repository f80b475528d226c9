// Damaged versions of good files through the memory reader and the
// compression query: cuts, flipped bytes in the header and directory, and
// strip and size tags blown up. Every read ends with pixels it could vouch
// for or with a code of the table, quietly and soon.
#include "geometry/ZuTiffImage.h"

#include "ScratchDir.h"
#include "TiffFixture.h"
#include "base/ZuHeap.h"
#include "geometry/ZuImageBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace moxsdk_2005_08_beta1;
using namespace tifftest;

namespace {

struct Mutant
{
    std::string name;
    std::string bytes;
};

// Written by the heap hook in the test below, a lambda without captures that can reach only static
// state.
size_t gLargestRequest = 0;

// Covers uncompressed, LZW and Deflate data, three and four samples, subsampled YCbCr and one file
// from the writer under test. A failed write there leaves the sixth file out, which the caller's
// count check catches.
std::vector<std::pair<std::string, std::string>> GoodFiles(const ScratchDir& scratch)
{
    std::vector<std::pair<std::string, std::string>> files;
    auto add = [&](const std::string& name, TiffSpec spec) {
        files.emplace_back(name, WriteWithLibtiff(scratch.Path(name), spec));
    };
    TiffSpec rgb;
    add("rgb-none", rgb);
    TiffSpec lzw;
    lzw.width = 13;
    lzw.height = 20;
    lzw.rowsPerStrip = 7;
    lzw.compression = COMPRESSION_LZW;
    add("rgb-lzw", lzw);
    TiffSpec rgba = lzw;
    rgba.samples = 4;
    rgba.rowsPerStrip = 20;
    rgba.compression = COMPRESSION_ADOBE_DEFLATE;
    add("rgba-deflate", rgba);
    TiffSpec ycbcr;
    ycbcr.width = 7;
    ycbcr.photometric = PHOTOMETRIC_YCBCR;
    ycbcr.across = 2;
    ycbcr.down = 1;
    ycbcr.rowsPerStrip = 2;
    add("ycbcr-none", ycbcr);
    ycbcr.compression = COMPRESSION_ADOBE_DEFLATE;
    add("ycbcr-deflate", ycbcr);
    // And what the writer itself makes.
    ZuImageBuffer image;
    // A YCbCr buffer of 6 x 4 pixels at 3 bytes each, so 72 patterned bytes.
    image.Init(6, 4, true, 1, 3);
    std::vector<uint8_t> pixels = Pattern(image.GetSizeInBytes());
    std::copy(pixels.begin(), pixels.end(), image.GetPixels());
    std::string path = scratch.Path("written.tif");
    if (WriteTiffImage(ZuString(path.c_str()), true, &image))
        files.emplace_back("written-ycbcr-deflate", ReadFile(path));
    return files;
}

std::vector<Mutant> Mutants(const std::string& name, const std::string& good)
{
    std::vector<Mutant> mutants;
    // Keeps the number of cuts to 64 or fewer whatever the file size: 1000 bytes give a step of
    // 1000 / 64 + 1 = 16 and cuts at 0, 16 and so on up to 992. The added 1 keeps the step above
    // zero for files under 64 bytes.
    size_t step = good.size() / 64 + 1;
    for (size_t cut = 0; cut < good.size(); cut += step)
        mutants.push_back({name + " cut at " + std::to_string(cut), good.substr(0, cut)});

    size_t first = 0;
    size_t end = 0;
    // Without a readable directory the remaining mutations have no place to aim at, so only the
    // cuts are returned.
    if (!DirectoryEntries(good, &first, &end))
        return mutants;
    std::vector<size_t> places;
    for (size_t i = 0; i < 8; ++i)
        places.push_back(i);
    // Starts two bytes before the first entry to include the entry count, and runs four bytes past
    // the last to include the offset of the next directory.
    for (size_t i = first - 2; i < end + 4 && i < good.size(); ++i)
        places.push_back(i);
    for (size_t at : places) {
        // The masks flip the whole byte, its top bit and its lowest bit: a byte of 0x08 becomes
        // 0xf7, 0x88 and 0x09.
        for (unsigned mask : {0xffu, 0x80u, 0x01u}) {
            Mutant m{name + " byte " + std::to_string(at) + " ^ " + std::to_string(mask), good};
            m.bytes[at] = char(uint8_t(m.bytes[at]) ^ mask);
            mutants.push_back(m);
        }
    }

    // Bytes 4 to 7 of the header hold the offset of the first directory. The values point into the
    // header, right behind it, past the end, to the last two bytes, where only an entry count
    // fits, and as far as 32 bits reach.
    for (uint32_t at : {0u, 1u, 8u, uint32_t(good.size()), uint32_t(good.size() - 2), 0xffffffffu}) {
        Mutant m{name + " first directory at " + std::to_string(at), good};
        SetLittle(m.bytes, 4, 4, at);
        mutants.push_back(m);
    }

    const uint16_t tags[] = {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP, TIFFTAG_STRIPOFFSETS,
                             TIFFTAG_STRIPBYTECOUNTS};
    for (uint16_t tag : tags) {
        std::vector<TagValue> values = FindTagValues(good, tag);
        if (values.empty())
            continue;
        // The last value of the tag is the base for the changes, so 7 also becomes 14 and 1007.
        // Doubling wraps around in 32 bits.
        uint32_t value = Little(good, values.back().offset, values.back().size);
        const uint32_t inflated[] = {0, value * 2, value + 1000, 0xffff, 0x7fffffff, 0x80000000, 0xffffffff};
        for (uint32_t to : inflated) {
            Mutant all{name + " tag " + std::to_string(tag) + " all = " + std::to_string(to), good};
            SetTag(all.bytes, tag, to);
            mutants.push_back(all);
            // With only the last value changed, the strips before it are still good, and the
            // damage shows up after part of the image has been read.
            Mutant last{name + " tag " + std::to_string(tag) + " last = " + std::to_string(to), good};
            const TagValue& v = values.back();
            // A two-byte value is capped at 0xffff. Cutting off the high bits instead would turn
            // 0x80000000 into 0 and repeat the zero case.
            SetLittle(last.bytes, v.offset, v.size, v.size == 2 ? std::min<uint32_t>(to, 0xffff) : to);
            mutants.push_back(last);
        }
    }
    return mutants;
}

TEST(ZuTiffImageMutationTest, DamagedFilesFailCleanly)
{
    ScratchDir scratch;
    ASSERT_TRUE(scratch.Ok());
    auto files = GoodFiles(scratch);
    ASSERT_EQ(files.size(), 6u);
    int reads = 0;
    int refusals = 0;
    gLargestRequest = 0;
    // The hook sees the size of each heap request and returns false, which lets the request go
    // ahead, so it measures without making anything fail.
    ZuHeapSetFailureHook([](size_t bytes) {
        gLargestRequest = bytes > gLargestRequest ? bytes : gLargestRequest;
        return false;
    });
    ::testing::internal::CaptureStderr();
    for (const auto& [name, good] : files) {
        ASSERT_FALSE(good.empty()) << name;
        ZuImageBuffer image;
        // The undamaged file has to read first, or the refusals of its mutants would prove
        // nothing.
        ASSERT_TRUE(ReadTiffImageFromMemory(good.data(), good.size(), &image)) << name << ": " << ZuTiffGetErrorText();
        for (const Mutant& m : Mutants(name, good)) {
            SCOPED_TRACE(m.name);
            ZuImageBuffer read;
            bool ok = ReadTiffImageFromMemory(m.bytes.data(), m.bytes.size(), &read);
            // Code and text are taken before the compression query, which can set an error of its
            // own.
            int code = ZuTiffGetErrorCode();
            std::string text = ZuTiffGetErrorText();
            // The answer does not matter for damaged bytes; the query only has to return without
            // printing or asking for too much memory.
            IsCompressedTiffMemory(m.bytes.data(), m.bytes.size());
            ++reads;
            if (ok) {
                ASSERT_TRUE(read.IsValid());
                ASSERT_NE(read.GetPixels(), nullptr);
                ASSERT_EQ(read.GetSizeInBytes(),
                          size_t(read.GetWidth()) * size_t(read.GetHeight()) * size_t(read.GetBytesPerPixel()));
                ASSERT_TRUE(read.GetBytesPerPixel() == 3 || read.GetBytesPerPixel() == 4);
                // Every pixel byte was written: the sanitizer sees a read of one that was not.
                unsigned sum = 0;
                for (size_t i = 0; i < read.GetSizeInBytes(); ++i)
                    sum += read.GetPixels()[i];
                (void)sum;
            } else {
                ++refusals;
                // A refused read must carry a code from 0 to 2, as -1 means no error, and must
                // leave no half-filled image behind.
                ASSERT_GE(code, 0);
                ASSERT_LE(code, 2) << text;
                ASSERT_NE(text, "");
                ASSERT_FALSE(read.IsValid());
                ASSERT_EQ(read.GetPixels(), nullptr);
            }
        }
    }
    std::string printed = ::testing::internal::GetCapturedStderr();
    ZuHeapSetFailureHook(nullptr);
    EXPECT_EQ(printed, "");
    // Even a width or height of 0xffffffff may not lead to a request above the pixel limit, so
    // sizes have to be checked before memory is asked for.
    EXPECT_LE(gLargestRequest, ZuImageBuffer::MaxPixelBytes);
    // Most damage is caught; some leaves a readable image.
    EXPECT_GT(refusals, reads / 2);
}

} // namespace
