/*
 * Writes images through WriteTiffImage, reads them back from files and memory, and checks the
 * results against libtiff. The input comes from the writer itself, from libtiff through a
 * TiffSpec, or from patching bytes of a good file, in a scratch folder. Calls answer true or false
 * and leave an error code and text that a later call can replace, so these are checked right after
 * the call. Code -1 means no error, 0 goes with open failures and libtiff reports, 1 with
 * unsupported images and 2 with too large ones. Failure tests also check what is left behind.
 */
#include "geometry/ZuTiffImage.h"

#include "FileSizeLimit.h"
#include "FolderNames.h"
#include "ScratchDir.h"
#include "TiffFixture.h"
#include "base/ZuHeap.h"
#include "geometry/ZuImageBuffer.h"
#include "objects/ZuTemporaryFileManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace moxsdk_2005_08_beta1;
using namespace tifftest;

namespace {

// Copies the whole buffer into a vector so that two images can be compared by content; the image
// must have pixels.
std::vector<uint8_t> Pixels(const ZuImageBuffer& image)
{
    return std::vector<uint8_t>(image.GetPixels(), image.GetPixels() + image.GetSizeInBytes());
}

// Looks at the error state of the last TIFF call, so no other read, write or query may come
// between that call and this check.
void ExpectError(int code, const std::string& text)
{
    EXPECT_EQ(ZuTiffGetErrorCode(), code);
    EXPECT_EQ(std::string(ZuTiffGetErrorText()), text);
}

class ZuTiffImageTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works without its
    // folder.
    void SetUp() override { ASSERT_TRUE(scratch.Ok()); }

    // A buffer of the size and format with patterned pixels.
    static void Fill(ZuImageBuffer& image, int width, int height, int format, int bytesPerPixel)
    {
        image.Init(width, height, true, format, static_cast<signed char>(bytesPerPixel));
        // The seed depends on size and format, so 1 x 1 pixels get seed 2 in format 0 and 3 in
        // format 1. An image left over from the round before would therefore not pass as the new
        // one.
        std::vector<uint8_t> bytes = Pattern(image.GetSizeInBytes(), unsigned(width + height + format));
        std::copy(bytes.begin(), bytes.end(), image.GetPixels());
    }

    ScratchDir scratch;
};

TEST_F(ZuTiffImageTest, WrittenImagesReadBackWithTheirTags)
{
    // A single pixel, a row of odd width, and one long row of 12288 bytes at 3 bytes a pixel or
    // 16384 at 4.
    const struct
    {
        int width;
        int height;
    } sizes[] = {{1, 1}, {5, 3}, {4096, 1}};
    // Format 0 is RGB and comes with or without alpha; format 1 is YCbCr and has 3 bytes only.
    const struct
    {
        int format;
        int bytesPerPixel;
    } formats[] = {{0, 3}, {0, 4}, {1, 3}};
    for (const auto& size : sizes) {
        for (const auto& format : formats) {
            for (bool compress : {false, true}) {
                SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height << " format " << format.format
                                                  << " bytes " << format.bytesPerPixel << " compress " << compress);
                ZuImageBuffer written;
                Fill(written, size.width, size.height, format.format, format.bytesPerPixel);
                // The same name serves every round, so from the second one on the write also has
                // to replace an existing file.
                std::string path = scratch.Path("round.tif");
                ASSERT_TRUE(WriteTiffImage(ZuString(path.c_str()), compress, &written));
                EXPECT_EQ(ZuTiffGetErrorCode(), -1);

                ZuImageBuffer read;
                ASSERT_TRUE(ReadTiffImage(ZuString(path.c_str()), &read, false)) << ZuTiffGetErrorText();
                EXPECT_TRUE(read.IsValid());
                EXPECT_EQ(read.GetWidth(), size.width);
                EXPECT_EQ(read.GetHeight(), size.height);
                EXPECT_EQ(read.GetPixelFormat(), format.format);
                EXPECT_EQ(read.GetBytesPerPixel(), format.bytesPerPixel);
                EXPECT_EQ(Pixels(read), Pixels(written));

                // The file is opened again with libtiff itself, so the tags are checked without
                // relying on the reader under test.
                TIFF* tiff = TIFFOpen(path.c_str(), "r");
                ASSERT_NE(tiff, nullptr);
                uint16_t samples = 0, bits = 0, compression = 0, photometric = 0, unit = 0, orientation = 0;
                uint32_t rowsPerStrip = 0;
                float x = 0, y = 0;
                EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples));
                EXPECT_EQ(samples, format.bytesPerPixel);
                EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits));
                EXPECT_EQ(bits, 8);
                EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression));
                // 8 is the TIFF value for Adobe Deflate and 1 the one for no compression.
                EXPECT_EQ(compression, compress ? 8 : 1);
                EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric));
                // 6 is YCbCr and 2 is RGB.
                EXPECT_EQ(photometric, format.format == 1 ? 6 : 2);
                EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip));
                EXPECT_EQ(rowsPerStrip, 1u);
                // With one row per strip the strip count equals the height, so the 5 x 3 image has
                // 3 strips.
                EXPECT_EQ(TIFFNumberOfStrips(tiff), uint32_t(size.height));
                EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation));
                EXPECT_EQ(orientation, 1);
                EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x));
                EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y));
                EXPECT_EQ(x, 72.0f);
                EXPECT_EQ(y, 72.0f);
                EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit));
                EXPECT_EQ(unit, RESUNIT_INCH);
                char* description = nullptr;
                // libtiff gives false for a tag that is not in the file and has no value of its
                // own to offer, which shows that no description was written.
                EXPECT_FALSE(TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &description));
                uint16_t extraCount = 0;
                uint16_t* extra = nullptr;
                // The array belongs to the open TIFF handle, so it has to be read before
                // TIFFClose. The tag must be present for four bytes a pixel and absent for three.
                bool hasExtra = TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
                EXPECT_EQ(hasExtra, format.bytesPerPixel == 4);
                if (hasExtra) {
                    ASSERT_EQ(extraCount, 1);
                    EXPECT_EQ(extra[0], EXTRASAMPLE_ASSOCALPHA);
                }
                uint16_t across = 0, down = 0;
                bool hasSubsampling = TIFFGetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, &across, &down);
                // The writer has to state 1 x 1 for YCbCr, because a reader takes 2 x 2 when the
                // tag is missing and would unpack the rows wrongly.
                EXPECT_EQ(hasSubsampling, format.format == 1);
                if (hasSubsampling) {
                    EXPECT_EQ(across, 1);
                    EXPECT_EQ(down, 1);
                }
                TIFFClose(tiff);
            }
        }
    }
}

// libtiff's own RGBA decoder, top row first, is the reference.
TEST_F(ZuTiffImageTest, ReadsEqualLibtiffsRgbaDecoder)
{
    const uint32_t width = 13;
    const uint32_t height = 20;
    // For 20 rows these values give 20 strips, 3 strips of 7, 7 and 6 rows, one exact strip, and
    // one strip that claims more rows than the image has.
    for (uint32_t rowsPerStrip : {1u, 7u, height, 65535u}) {
        for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE}) {
            for (uint16_t samples : {3, 4}) {
                SCOPED_TRACE(::testing::Message() << "rows per strip " << rowsPerStrip << " compression "
                                                  << compression << " samples " << samples);
                TiffSpec spec;
                spec.width = width;
                spec.height = height;
                spec.samples = samples;
                spec.compression = compression;
                spec.rowsPerStrip = rowsPerStrip;
                std::string path = scratch.Path("libtiff.tif");
                ASSERT_FALSE(WriteWithLibtiff(path, spec).empty());

                ZuImageBuffer image;
                ASSERT_TRUE(ReadTiffImage(ZuString(path.c_str()), &image, false)) << ZuTiffGetErrorText();
                ASSERT_EQ(image.GetBytesPerPixel(), samples);

                TIFF* tiff = TIFFOpen(path.c_str(), "r");
                ASSERT_NE(tiff, nullptr);
                std::vector<uint32_t> rgba(size_t(width) * height);
                // TIFF's RGBA decoder puts the bottom row first unless told otherwise. Top left is
                // asked for so that index i means the same pixel on both sides.
                ASSERT_TRUE(TIFFReadRGBAImageOriented(tiff, width, height, rgba.data(), ORIENTATION_TOPLEFT, 0));
                TIFFClose(tiff);
                const uint8_t* pixels = image.GetPixels();
                for (size_t i = 0; i < rgba.size(); ++i, pixels += samples) {
                    uint32_t expected = rgba[i];
                    // libtiff packs red into the lowest byte and alpha into the highest, so red 1,
                    // green 2 and blue 3 without alpha make 0xff030201. Alpha is cast before the
                    // shift, since 255 << 24 does not fit a signed int.
                    uint32_t got = pixels[0] | pixels[1] << 8 | pixels[2] << 16 |
                                   uint32_t(samples == 4 ? pixels[3] : 255) << 24;
                    ASSERT_EQ(got, expected) << "pixel " << i;
                }
            }
        }
    }
}

// Data units of two luma samples and one Cb and Cr each, packed here by
// hand; an odd width ends each row with a unit of one used luma sample.
// The largest file holds fewer bytes than its pixels take.
TEST_F(ZuTiffImageTest, YCbCrSubsampledAcrossGivesEachPixelItsUnitsChroma)
{
    // Width 1 is a single half-used unit, 4 has full units only, and 5 and 7 end in a half-used
    // one. At 301 x 100 the file data takes 151 * 4 * 100 = 60400 bytes and the pixels 90300, so a
    // size check that expects as many bytes in the file as in the image would wrongly refuse it.
    const struct
    {
        uint32_t width;
        uint32_t height;
    } sizes[] = {{1, 3}, {4, 3}, {5, 3}, {7, 3}, {301, 100}};
    for (const auto& [width, height] : sizes) {
        for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_ADOBE_DEFLATE}) {
            SCOPED_TRACE(::testing::Message() << width << " x " << height << " compression " << compression);
            // Rounds up so that an odd width gets a last unit of its own: width 5 gives 3 units,
            // width 4 gives 2.
            const uint32_t units = (width + 1) / 2;
            std::vector<uint8_t> data;
            std::vector<uint8_t> expected;
            for (uint32_t row = 0; row < height; ++row) {
                for (uint32_t u = 0; u < units; ++u) {
                    // In row 1, unit 2 holds luma 14 and 15 with chroma 112 and 212, so its pixels
                    // are 14, 112, 212 and 15, 112, 212. The casts let the values wrap around in
                    // the largest image.
                    uint8_t y0 = uint8_t(10 * row + 2 * u), y1 = uint8_t(y0 + 1);
                    uint8_t cb = uint8_t(100 + 10 * row + u), cr = uint8_t(200 + 10 * row + u);
                    data.insert(data.end(), {y0, y1, cb, cr});
                    expected.insert(expected.end(), {y0, cb, cr});
                    // The second luma sample of the last unit lies outside an odd width. For width
                    // 5 and unit 2 the test is 5 < 5, so the sample is in the file but not in the
                    // expected pixels.
                    if (2 * u + 1 < width)
                        expected.insert(expected.end(), {y1, cb, cr});
                }
            }
            TiffSpec spec;
            spec.width = width;
            spec.height = height;
            spec.photometric = PHOTOMETRIC_YCBCR;
            spec.compression = compression;
            spec.across = 2;
            spec.down = 1;
            // Two rows per strip and a height of 3 leave a short last strip of one row.
            spec.rowsPerStrip = 2;
            std::string path = scratch.Path("ycbcr.tif");
            std::vector<uint8_t> written = data;
            ASSERT_FALSE(WriteWithLibtiff(path, spec, written).empty());
            // The expected pixels were worked out from the hand-packed data, so the file must hold
            // just these bytes for the comparison to mean something.
            ASSERT_EQ(written, data);

            ZuImageBuffer image;
            ASSERT_TRUE(ReadTiffImage(ZuString(path.c_str()), &image, false)) << ZuTiffGetErrorText();
            EXPECT_EQ(image.GetPixelFormat(), 1);
            EXPECT_EQ(image.GetBytesPerPixel(), 3);
            EXPECT_EQ(Pixels(image), expected);
        }
    }
}

TEST_F(ZuTiffImageTest, UnsupportedLayoutsAreRefusedBeforeAnyPixel)
{
    const std::string unsupported = "Unsupported TIFF image";
    const std::string tooLarge = "TIFF image too large";
    // Each entry names the layout, the change from a default TiffSpec, and the code and text the
    // read must end with. The unsupported layouts are files libtiff can open, and the reader turns
    // them down itself with code 1.
    const struct
    {
        const char* name;
        TiffSpec spec;
        int code;
        std::string text;
    } cases[] = {
        {"1 bit per sample", [] { TiffSpec s; s.bits = 1; return s; }(), 1, unsupported},
        {"16 bits per sample", [] { TiffSpec s; s.bits = 16; return s; }(), 1, unsupported},
        {"separate planes", [] { TiffSpec s; s.planar = PLANARCONFIG_SEPARATE; return s; }(), 1, unsupported},
        {"tiled", [] { TiffSpec s; s.tile = 16; s.width = 20; s.height = 20; return s; }(), 1, unsupported},
        {"1 sample", [] { TiffSpec s; s.samples = 1; return s; }(), 1, unsupported},
        {"2 samples", [] { TiffSpec s; s.samples = 2; return s; }(), 1, unsupported},
        {"5 samples", [] { TiffSpec s; s.samples = 5; return s; }(), 1, unsupported},
        {"white is zero", [] { TiffSpec s; s.photometric = 0; s.samples = 1; return s; }(), 1, unsupported},
        {"black is zero", [] { TiffSpec s; s.photometric = 1; s.samples = 1; return s; }(), 1, unsupported},
        {"palette", [] { TiffSpec s; s.photometric = 3; s.samples = 1; return s; }(), 1, unsupported},
        // libtiff refuses this one itself.
        {"YCbCr 4 samples", [] { TiffSpec s; s.photometric = 6; s.samples = 4; s.across = 1; s.down = 1; return s; }(),
         0, "TIFFVStripSize64: Invalid td_samplesperpixel value"},
        {"YCbCr 2 x 2", [] { TiffSpec s; s.photometric = 6; s.across = 2; s.down = 2; s.rowsPerStrip = 2; return s; }(),
         1, unsupported},
        {"YCbCr 4 x 1", [] { TiffSpec s; s.photometric = 6; s.across = 4; s.down = 1; s.width = 8; return s; }(), 1,
         unsupported},
        // Without the tag YCbCr data is 2 x 2.
        {"YCbCr without subsampling", [] { TiffSpec s; s.photometric = 6; s.rowsPerStrip = 2; return s; }(), 1,
         unsupported},
        {"30000 x 30000 Deflate",
         [] { TiffSpec s; s.width = 30000; s.height = 30000; s.compression = COMPRESSION_ADOBE_DEFLATE;
              // At 3 bytes a pixel this would take 2,700,000,000 bytes. Its layout is supported,
              // so it gets past the format checks and is refused for its size alone, with code 2.
              s.rowsPerStrip = 30000; return s; }(), 2, tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = scratch.Path("refused.tif");
        TiffSpec spec = c.spec;
        std::string bytes;
        if (spec.width == 30000) {
            // The pixels are never written: the directory claims them.
            TiffSpec small = spec;
            // A real file of 8 x 8 pixels is written first and its size tags are patched
            // afterwards, which keeps the test quick and the file small.
            small.width = small.height = small.rowsPerStrip = 8;
            bytes = WriteWithLibtiff(path, small);
            ASSERT_TRUE(SetTag(bytes, TIFFTAG_IMAGEWIDTH, 30000));
            ASSERT_TRUE(SetTag(bytes, TIFFTAG_IMAGELENGTH, 30000));
            // One strip then claims the whole height, so the strip size is as inflated as the
            // image size.
            ASSERT_TRUE(SetTag(bytes, TIFFTAG_ROWSPERSTRIP, 30000));
            WriteFile(path, bytes);
        } else {
            bytes = WriteWithLibtiff(path, spec);
        }
        ASSERT_FALSE(bytes.empty());
        // A lambda without captures can use a static local but not an ordinary one. The static is
        // set up only once, so it is put back to 0 for each case.
        static size_t largest;
        largest = 0;
        ZuHeapSetFailureHook([](size_t size) {
            largest = size > largest ? size : largest;
            return false;
        });
        ZuImageBuffer image;
        bool read = ReadTiffImage(ZuString(path.c_str()), &image, false);
        // The hook comes off before the checks, so that their own memory requests are not measured
        // and no later test runs with it.
        ZuHeapSetFailureHook(nullptr);
        EXPECT_FALSE(read);
        ExpectError(c.code, c.text);
        // The refusal has to come before the claimed size is asked for.
        EXPECT_LE(largest, ZuImageBuffer::MaxPixelBytes);
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.GetPixels(), nullptr);
        // The expected texts hold no file name, so the same code and text must come from the
        // memory reader, even into an image already used for a failed read.
        EXPECT_FALSE(ReadTiffImageFromMemory(bytes.data(), bytes.size(), &image));
        ExpectError(c.code, c.text);
    }
}

// Strips whose stored bytes end early fail the read with libtiff's report
// and leave no pixels behind: an uncompressed strip that runs past the end
// of the file, a Deflate strip whose count was halved.
TEST_F(ZuTiffImageTest, StripCutShortFailsTheRead)
{
    const struct
    {
        const char* name;
        uint16_t compression;
        const char* text;
    } cases[] = {
        {"uncompressed", COMPRESSION_NONE, "TIFFReadEncodedStrip: Read error at scanline 4294967295; got 8 bytes, expected 15"},
        {"Deflate", COMPRESSION_ADOBE_DEFLATE, "ZIPDecode: Decoding error at scanline 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiffSpec spec;
        spec.compression = c.compression;
        std::string bytes = WriteWithLibtiff(scratch.Path("short.tif"), spec);
        std::vector<TagValue> counts = FindTagValues(bytes, TIFFTAG_STRIPBYTECOUNTS);
        std::vector<TagValue> offsets = FindTagValues(bytes, TIFFTAG_STRIPOFFSETS);
        // The default image is stored as three strips of one row each, which is why the last strip
        // is index 2 and libtiff speaks of scanline 2.
        ASSERT_EQ(counts.size(), 3u);
        ASSERT_EQ(offsets.size(), 3u);
        if (c.compression == COMPRESSION_NONE) {
            // The third strip now starts 8 bytes before the end of the file while its count still
            // says 15, which gives "got 8 bytes, expected 15".
            SetLittle(bytes, offsets[2].offset, offsets[2].size, uint32_t(bytes.size() - 8));
        } else {
            uint32_t count = Little(bytes, counts[2].offset, counts[2].size);
            // Only the count shrinks, so the compressed data stops halfway, the decoder runs dry,
            // and the error comes from decoding and not from reading.
            SetLittle(bytes, counts[2].offset, counts[2].size, count / 2);
        }
        ZuImageBuffer image;
        EXPECT_FALSE(ReadTiffImageFromMemory(bytes.data(), bytes.size(), &image));
        ExpectError(0, c.text);
        // Two strips were good before the third one failed, yet the image must not come back with
        // some of its rows.
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.GetPixels(), nullptr);
    }
}

TEST_F(ZuTiffImageTest, FilesThatDoNotOpenAsTiffFail)
{
    ZuImageBuffer image;
    std::string missing = scratch.Path("missing.tif");
    EXPECT_FALSE(ReadTiffImage(ZuString(missing.c_str()), &image, false));
    // A missing file is reported by the reader under its own name, while a file with wrong
    // contents gets libtiff's message.
    ExpectError(0, "ReadTiffImage: " + missing + ": Cannot open");
    std::string text = scratch.Path("notes.tif");
    WriteFile(text, "plain text, no image");
    EXPECT_FALSE(ReadTiffImage(ZuString(text.c_str()), &image, false));
    // The number is the first two bytes of "plain" read as a little-endian value: 'p' is 0x70 and
    // 'l' is 0x6c, so 0x6c70 or 27760.
    ExpectError(0, text + ": Not a TIFF or MDI file, bad magic number 27760 (0x6c70)");
    // A null pointer with size 0 counts as an empty file and fails at the header. The name
    // "<memory>" takes the place of a path in the message.
    EXPECT_FALSE(ReadTiffImageFromMemory(nullptr, 0, &image));
    ExpectError(0, "<memory>: Cannot read TIFF header");
    // Names beyond the platform's limit are refused, never cut.
    std::string longName = scratch.Path(std::string(1100, 'n') + ".tif");
    EXPECT_FALSE(ReadTiffImage(ZuString(longName.c_str()), &image, false));
    EXPECT_EQ(ZuTiffGetErrorCode(), 0);
    EXPECT_FALSE(image.IsValid());
}

TEST_F(ZuTiffImageTest, CompressionQuery)
{
    TiffSpec deflate;
    deflate.compression = COMPRESSION_ADOBE_DEFLATE;
    TiffSpec lzw;
    lzw.compression = COMPRESSION_LZW;
    // The file names mix ".tif", ".Tif" and ".TIFF", so the extension has to be matched without
    // regard to case.
    ASSERT_FALSE(WriteWithLibtiff(scratch.Path("scan.tif"), deflate).empty());
    ASSERT_FALSE(WriteWithLibtiff(scratch.Path("lzw.Tif"), lzw).empty());
    ASSERT_FALSE(WriteWithLibtiff(scratch.Path("plain.TIFF"), TiffSpec()).empty());
    // A TIFF under another extension is never opened.
    ASSERT_FALSE(WriteWithLibtiff(scratch.Path("deflate.png"), deflate).empty());
    WriteFile(scratch.Path("fake.tif"), "not a TIFF at all");
    // False has two meanings that only the code tells apart: -1 for a file that is uncompressed or
    // has another extension, 0 for one that did not open. "scan.png" does not exist and still
    // gives -1, so the extension is looked at before the file.
    const struct
    {
        const char* name;
        bool compressed;
        int code;
    } cases[] = {
        {"scan.png", false, -1},  {"deflate.png", false, -1}, {"scan.tif", true, -1}, {"lzw.Tif", true, -1},
        {"plain.TIFF", false, -1}, {"fake.tif", false, 0},     {"gone.tif", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsCompressedTiffFile(ZuString(scratch.Path(c.name).c_str())), c.compressed);
        EXPECT_EQ(ZuTiffGetErrorCode(), c.code) << ZuTiffGetErrorText();
    }
    std::string bytes = ReadFile(scratch.Path("scan.tif"));
    // Bytes in memory have no extension, so here the contents alone decide.
    EXPECT_TRUE(IsCompressedTiffMemory(bytes.data(), bytes.size()));
    bytes = ReadFile(scratch.Path("plain.TIFF"));
    EXPECT_FALSE(IsCompressedTiffMemory(bytes.data(), bytes.size()));
}

TEST_F(ZuTiffImageTest, DeleteAfterReadRemovesOnlyRecordedTemporaries)
{
    ZuTemporaryFileManager* temporaries = ZuGetTemporaryFileManager();
    ASSERT_NE(temporaries, nullptr);
    ZuImageBuffer image;
    Fill(image, 4, 2, 0, 3);
    std::string recorded = scratch.Path("texfile1.tif");
    std::string kept = scratch.Path("texfile2.tif");
    std::string plain = scratch.Path("plain.tif");
    std::string broken = scratch.Path("broken.tif");
    for (const std::string& path : {recorded, kept, plain})
        ASSERT_TRUE(WriteTiffImage(ZuString(path.c_str()), false, &image));
    // Starts like a little-endian TIFF but has no directory, so the read fails after the file was
    // found.
    WriteFile(broken, "II*\0 cut");
    // The manager is shared by the whole program and may hold records already, so the counts below
    // are relative to this one.
    int records = temporaries->GetRecordCount();
    temporaries->Add(recorded.c_str(), true);
    // Recorded with false, unlike the other two: the manager knows the file but may not delete it.
    temporaries->Add(kept.c_str(), false);
    temporaries->Add(broken.c_str(), true);

    ZuImageBuffer read;
    EXPECT_TRUE(ReadTiffImage(ZuString(recorded.c_str()), &read, true));
    EXPECT_FALSE(scratch.Exists("texfile1.tif"));
    // Three records were added and reading the first file used up one along with the file itself,
    // which leaves two.
    EXPECT_EQ(temporaries->GetRecordCount(), records + 2);
    EXPECT_TRUE(ReadTiffImage(ZuString(kept.c_str()), &read, true));
    EXPECT_TRUE(scratch.Exists("texfile2.tif"));
    // This file was never recorded, so asking for deletion after the read has no effect on it.
    EXPECT_TRUE(ReadTiffImage(ZuString(plain.c_str()), &read, true));
    EXPECT_TRUE(scratch.Exists("plain.tif"));
    // A failed read deletes nothing, even for a file recorded as deletable, and its record stays
    // as well.
    EXPECT_FALSE(ReadTiffImage(ZuString(broken.c_str()), &read, true));
    EXPECT_TRUE(scratch.Exists("broken.tif"));
    EXPECT_EQ(temporaries->GetRecordCount(), records + 2);
    // Removing by hand works for the deletable file and takes its record away. For the kept file
    // the call gives false and the record stays, so one of the three is left.
    EXPECT_TRUE(temporaries->RemoveRecordedFile(broken.c_str()));
    EXPECT_FALSE(temporaries->RemoveRecordedFile(kept.c_str()));
    EXPECT_EQ(temporaries->GetRecordCount(), records + 1);
    // Drops the record of the kept file, which would otherwise point into a scratch folder that
    // later tests do not have.
    temporaries->ClearRecords();
}

TEST_F(ZuTiffImageTest, WriteRefusesBuffersItCannotStore)
{
    // The first entry has a size and format that could be stored but no pixels behind them. The
    // others have pixels, but a byte count that does not go with the format: RGB takes 3 or 4 and
    // YCbCr only 3.
    const struct
    {
        const char* name;
        int width;
        int height;
        bool allocate;
        int format;
        int bytesPerPixel;
    } cases[] = {
        {"no pixels", 4, 4, false, 0, 3},  {"2 bytes RGB", 4, 4, true, 0, 2}, {"5 bytes RGB", 4, 4, true, 0, 5},
        {"4 bytes YCbCr", 4, 4, true, 1, 4}, {"1 byte YCbCr", 4, 4, true, 1, 1},
    };
    // An existing target with known contents shows that the buffer is checked before the file is
    // touched.
    scratch.WriteBytes("target.tif", "kept");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZuImageBuffer image;
        image.Init(c.width, c.height, c.allocate, c.format, static_cast<signed char>(c.bytesPerPixel));
        EXPECT_FALSE(WriteTiffImage(ZuString(scratch.Path("target.tif").c_str()), false, &image));
        ExpectError(1, "Unsupported TIFF image");
    }
    // A null buffer is refused the same way, by a false result and not a crash.
    EXPECT_FALSE(WriteTiffImage(ZuString(scratch.Path("target.tif").c_str()), false, nullptr));
    EXPECT_EQ(scratch.ReadBytes("target.tif"), "kept");
    // The folder holds the old target and nothing else, so no temporary was left by the refused
    // writes.
    EXPECT_EQ(FolderNames(scratch.Root()), std::vector<std::string>{"target.tif"});
}

// A write that fails, as on a full disk, in the rows or only once the
// directory goes out at the end, leaves the target as it was and no
// temporary beside it.
TEST_F(ZuTiffImageTest, FailedWriteLeavesTheTargetAlone)
{
    ZuImageBuffer image;
    Fill(image, 64, 64, 0, 3);
    const std::string target = scratch.Path("target.tif");
    // The rows take 64 * 64 * 3 = 12288 bytes, and the header 8 more. The first two limits
    // therefore fail while rows are written, and 12300 leaves only 4 bytes for the directory, so
    // the failure comes at the very end.
    const struct
    {
        bool compress;
        rlim_t limit;
        std::string text;
    } cases[] = {
        {false, 4000, "TIFFAppendToStrip: Write error at scanline 22"},
        {true, 2000, "TIFFAppendToStrip: Write error at scanline 20"},
        // The rows take 12296 bytes with the header.
        {false, 12300, "TIFFWriteDirectorySec: IO error writing directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "compress " << c.compress << " limit " << c.limit);
        // Set anew for each case, so that a target damaged in one round does not hide in the next.
        scratch.WriteBytes("target.tif", "the old target");
        bool written = true;
        {
            // The limit lives in a block of its own around the one write, so that the checks and
            // the files of the next round are not subject to it.
            FileSizeLimit limit(c.limit);
            written = WriteTiffImage(ZuString(target.c_str()), c.compress, &image);
        }
        EXPECT_FALSE(written);
        ExpectError(0, c.text);
        EXPECT_EQ(scratch.ReadBytes("target.tif"), "the old target");
        EXPECT_EQ(FolderNames(scratch.Root()), std::vector<std::string>{"target.tif"});
    }
}

TEST_F(ZuTiffImageTest, TargetIsReplacedNeverFollowed)
{
    ZuImageBuffer image;
    Fill(image, 3, 2, 0, 4);
    scratch.WriteBytes("elsewhere.tif", "not to be touched");
    // The target name is a link to another file. Opening it for writing in the usual way would
    // follow the link and overwrite that file.
    std::filesystem::create_symlink(scratch.Path("elsewhere.tif"), scratch.Path("link.tif"));
    ASSERT_TRUE(WriteTiffImage(ZuString(scratch.Path("link.tif").c_str()), true, &image));
    EXPECT_FALSE(std::filesystem::is_symlink(scratch.Path("link.tif")));
    EXPECT_EQ(scratch.ReadBytes("elsewhere.tif"), "not to be touched");
    ZuImageBuffer read;
    ASSERT_TRUE(ReadTiffImage(ZuString(scratch.Path("link.tif").c_str()), &read, false));
    EXPECT_EQ(Pixels(read), Pixels(image));
    // Both names are still there and nothing else is, so the link was replaced in place by a
    // regular file.
    EXPECT_EQ(FolderNames(scratch.Root()), (std::vector<std::string>{"elsewhere.tif", "link.tif"}));

    // The new file has the permissions of any new file, not those of a temporary.
    mode_t mask = umask(022);
    umask(mask);
    struct stat status;
    ASSERT_EQ(stat(scratch.Path("link.tif").c_str(), &status), 0);
    // With a mask of 022 this expects 0644. A temporary made with mkstemp would have 0600, and
    // that must not carry over to the target.
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST_F(ZuTiffImageTest, TargetsThatCannotBeWrittenGiveFalse)
{
    ZuImageBuffer image;
    Fill(image, 2, 2, 0, 3);
    scratch.WriteBytes("file", "a file, not a folder");
    scratch.WriteBytes("readonly.tif", "protected");
    // POSIX lets a file in a writable folder be replaced whatever its own mode, but the writer
    // must still respect the read-only mark.
    chmod(scratch.Path("readonly.tif").c_str(), 0444);
    std::filesystem::create_directory(scratch.Path("folder.tif"));
    // In order: the folder does not exist, the folder is really a file, the target is read-only,
    // and the target is itself a folder.
    const char* names[] = {"missing/x.tif", "file/x.tif", "readonly.tif", "folder.tif"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string path = scratch.Path(name);
        EXPECT_FALSE(WriteTiffImage(ZuString(path.c_str()), false, &image));
        // The message carries the path the caller gave, not the name of a temporary.
        ExpectError(0, "WriteTiffImage: " + path + ": Cannot open");
    }
    EXPECT_EQ(scratch.ReadBytes("readonly.tif"), "protected");
    // The failed writes neither removed an entry nor left a new one, and the missing folder was
    // not created.
    EXPECT_EQ(FolderNames(scratch.Root()), (std::vector<std::string>{"file", "folder.tif", "readonly.tif"}));
}

} // namespace
