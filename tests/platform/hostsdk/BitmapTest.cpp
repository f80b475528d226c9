/*
 * Loads and writes bitmaps through TheManager, using TIFF and Targa files made on the spot in a
 * scratch folder. A BitmapInfo carries the file name, Load answers with a bitmap or with null and
 * a status, and OpenOutput must come before Write for the same target. Good TIFF files are written
 * with libtiff; damaged ones and the Targa files are put together byte by byte. A refusal is
 * checked by its status and, for unsupported requests and refused writes, also by the text of the
 * recorded fault.
 */
#include "HostFixture.h"

#include "ScratchDir.h"
#include "platform/hostsdk/Bitmaps.h"

#include <cstdint>
#include <filesystem>
#include <unistd.h>
#include <tiffio.h>

namespace {

class BitmapTest : public HostTest
{
protected:
    // A small RGBA TIFF written by libtiff itself.
    std::string Tiff(const std::string& name, int width, int height)
    {
        std::string path = mScratch.Path(name);
        TIFF* tiff = TIFFOpen(path.c_str(), "w");
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // RGB accounts for three of the four samples, so the fourth has to be declared. It is
        // plain alpha, and since it is 255 throughout, premultiplying on load would not change the
        // colours.
        std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
        std::vector<unsigned char> row(std::size_t(width) * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                unsigned char* p = &row[std::size_t(x) * 4];
                // Red follows the column and green the row, so swapped axes or a wrong row length
                // would show: column 1, row 1 is 10, 10, 7, 255. Up to 25 columns or rows the
                // products fit a byte.
                p[0] = static_cast<unsigned char>(x * 10);
                p[1] = static_cast<unsigned char>(y * 10);
                p[2] = 7;
                p[3] = 255;
            }
            TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0);
        }
        // Closing writes the directory that describes the image, so the file can't be loaded
        // before this.
        TIFFClose(tiff);
        return path;
    }

    ScratchDir mScratch;
};

// A little-endian TIFF whose directory claims a huge image and holds no
// pixels.
std::string HugeTiffBytes(std::uint32_t width, std::uint32_t height)
{
    std::string b = "II*";
    // Added on its own, since the literal's ending zero is not part of the std::string.
    b += '\0';
    // Low byte first: 65536 becomes the bytes 00 00 01 00.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](std::uint16_t v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    // The directory starts at offset 8, right behind this header of 4 + 4 bytes.
    u32(8);
    // Pairs of tag and field type, in the ascending order TIFF asks for. The values below run in
    // step with them, so the first two entries carry width and height; a new row also changes the
    // 7 written as the entry count.
    const std::uint16_t tags[][2] = {{256, 4}, {257, 4}, {258, 3}, {262, 3}, {273, 4}, {277, 3}, {279, 4}};
    const std::uint32_t values[] = {width, height, 8, 2, 8, 3, 1};
    u16(7);
    for (int i = 0; i < 7; ++i) {
        u16(tags[i][0]);
        u16(tags[i][1]);
        u32(1);
        // A 16-bit value fills the first half of the four-byte value field and is padded, which
        // keeps every entry at 12 bytes (2 + 2 + 4 + 4).
        if (tags[i][1] == 3) {
            u16(std::uint16_t(values[i]));
            u16(0);
        } else {
            u32(values[i]);
        }
    }
    // A zero offset says that no further directory follows. The file ends here at 98 bytes,
    // whatever size it claims.
    u32(0);
    return b;
}

}  // namespace

TEST_F(BitmapTest, TiffLoadsAndWritesBack)
{
    BitmapInfo in;
    in.SetName(Tiff("in.tif", 3, 2).c_str());
    int status = -1;
    Bitmap* bitmap = TheManager->Load(&in, &status);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(status, kBitmapOk);
    EXPECT_EQ(bitmap->Width(), 3);
    EXPECT_EQ(bitmap->Height(), 2);
    // A pixel takes four bytes and a row has three pixels, so row 1, column 1 is pixel 4 and its
    // red is byte 16.
    EXPECT_EQ(bitmap->Pixels()[4 * 4 + 0], 10);  // row 1, column 1
    EXPECT_EQ(bitmap->Pixels()[4 * 4 + 1], 10);
    BitmapInfo out;
    out.SetName(mScratch.Path("out.TIFF").c_str());
    EXPECT_EQ(bitmap->OpenOutput(&out), kBitmapOk);
    EXPECT_EQ(bitmap->Write(&out, kSingleFrame), kBitmapOk);
    // Its own file it may write again.
    EXPECT_EQ(bitmap->Write(&out, kSingleFrame), kBitmapOk);
    EXPECT_EQ(bitmap->CloseAll(0), kBitmapOk);
    Bitmap* again = TheManager->Load(&out, &status);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Pixels(), bitmap->Pixels());
    // The next call still goes through this pointer and expects an error and a fault, so the
    // object's memory has to stay valid after DeleteThis.
    bitmap->DeleteThis();
    EXPECT_EQ(bitmap->OpenOutput(&out), kBitmapError);
    EXPECT_TRUE(HasFault("Bitmap::OpenOutput through deleted bitmap"));
}

TEST_F(BitmapTest, OtherFormatsAndForeignFilesAreRefused)
{
    BitmapInfo jpeg;
    jpeg.SetName(mScratch.Path("photo.JPG").c_str());
    int status = -1;
    // No photo.JPG was ever written, so it is the extension that decides here, before the file's
    // content could matter.
    EXPECT_EQ(TheManager->Load(&jpeg, &status), nullptr);
    EXPECT_EQ(status, kBitmapFormatNotModelled);
    EXPECT_TRUE(HasFault("only TIFF and TGA are modelled"));
    BitmapInfo in;
    in.SetName(Tiff("in.tif", 2, 2).c_str());
    Bitmap* bitmap = TheManager->Load(&in, &status);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->OpenOutput(&jpeg), kBitmapFormatNotModelled);
    // A file that is there and not the stand-in's own stays as it was.
    mScratch.WriteBytes("theirs.tif", "not ours");
    BitmapInfo theirs;
    theirs.SetName(mScratch.Path("theirs.tif").c_str());
    // Opening succeeds even for a foreign file; the refusal comes with Write.
    EXPECT_EQ(bitmap->OpenOutput(&theirs), kBitmapOk);
    EXPECT_EQ(bitmap->Write(&theirs), kBitmapError);
    EXPECT_EQ(mScratch.ReadBytes("theirs.tif"), "not ours");
    EXPECT_TRUE(HasFault("refused: it exists or cannot be made"));
    BitmapInfo fresh;
    fresh.SetName(mScratch.Path("fresh.tif").c_str());
    // The bitmap has another output open by now, but Write looks for this very target.
    EXPECT_EQ(bitmap->Write(&fresh), kBitmapError);
    EXPECT_TRUE(HasFault("which is not open"));
    bitmap->OpenOutput(&fresh);
    // The target is open this time, so the frame number alone is the cause.
    EXPECT_EQ(bitmap->Write(&fresh, 3), kBitmapError);
    EXPECT_TRUE(HasFault("Bitmap::Write of frame 3 not modelled"));
}

TEST_F(BitmapTest, HostileSizesAreRefusedBeforeAllocating)
{
    // The first two sizes wrap in 32-bit arithmetic: 65536 x 65536 pixels come to 0, and
    // 0x40000001 pixels of four bytes come to 4. A size check on the wrapped product would let
    // them pass. The third has no pixels at all.
    struct Case
    {
        std::uint32_t width, height;
    } cases[] = {{65536, 65536}, {1, 0x40000001}, {0, 5}};
    for (const Case& c : cases) {
        mScratch.WriteBytes("huge.tif", HugeTiffBytes(c.width, c.height));
        BitmapInfo info;
        info.SetName(mScratch.Path("huge.tif").c_str());
        int status = -1;
        EXPECT_EQ(TheManager->Load(&info, &status), nullptr) << c.width << "x" << c.height;
        EXPECT_EQ(status, kBitmapError);
    }
    // The length is given because the text holds a zero byte; without it the string would end
    // after three characters.
    mScratch.WriteBytes("broken.tif", std::string("II*\0garbage", 11));
    BitmapInfo info;
    info.SetName(mScratch.Path("broken.tif").c_str());
    int status = -1;
    EXPECT_EQ(TheManager->Load(&info, &status), nullptr);
    EXPECT_EQ(status, kBitmapError);
}

// A Targa file as bytes: 18-byte header, then pixels in BGR(A) order.
std::string TargaBytes(int imageType, int width, int height, int depth, int descriptor,
                       const std::string& pixels, int idLength = 0)
{
    // Header fields not set below stay zero.
    std::string b(18, '\0');
    b[0] = char(idLength);
    b[2] = char(imageType);
    b[12] = char(width & 0xFF);
    // Sizes are 16-bit, low byte first, so 65535 is the largest that can be passed.
    b[13] = char(width >> 8);
    b[14] = char(height & 0xFF);
    b[15] = char(height >> 8);
    b[16] = char(depth);
    b[17] = char(descriptor);
    // The id text lies between header and pixels; a loader that didn't skip it would read the
    // letters as colour.
    return b + std::string(std::size_t(idLength), 'i') + pixels;
}

TEST_F(BitmapTest, TargaByExtensionBothOriginsAndBothDepths)
{
    // Two pixels across, two rows: blue-green-red bytes.
    const std::string rows24 = std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 12);
    struct Case
    {
        const char* label;
        std::string bytes;
        // From the bottom, the file's second row is the top one, so the top-left pixel is bytes 7,
        // 8, 9 and its red is 9. From the top it is bytes 1, 2, 3, with red 3. At 32 bits the
        // fourth byte, 0x80, is the alpha; at 24 bits there is none, and 255 is filled in.
        unsigned char firstRed, firstAlpha;  // of the top-left pixel
    } cases[] = {
        {"24 bits from the bottom", TargaBytes(2, 2, 2, 24, 0, rows24), 9, 255},
        {"24 bits from the top, with an id", TargaBytes(2, 2, 2, 24, 0x20, rows24, 3), 3, 255},
        {"32 bits from the top", TargaBytes(2, 2, 1, 32, 0x28, std::string("\x01\x02\x03\x80\x04\x05\x06\x90", 8)), 3,
         0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        mScratch.WriteBytes("in.TGA", c.bytes);
        BitmapInfo in;
        in.SetName(mScratch.Path("in.TGA").c_str());
        int status = -1;
        Bitmap* bitmap = TheManager->Load(&in, &status);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(status, kBitmapOk);
        EXPECT_EQ(bitmap->Pixels()[0], c.firstRed);
        EXPECT_EQ(bitmap->Pixels()[3], c.firstAlpha);
        // Written back by extension, as TGA and as TIFF: the same pixels
        // (TIFF reads premultiply a partial alpha).
        for (const char* target : {"out.tga", "out.tif"}) {
            if (c.firstAlpha != 255 && std::string(target) == "out.tif")
                continue;
            // The case before left files under these names, and a new bitmap may not overwrite
            // what another one wrote.
            std::filesystem::remove(mScratch.Path(target));
            BitmapInfo out;
            out.SetName(mScratch.Path(target).c_str());
            out.SetDevice("");
            ASSERT_EQ(bitmap->OpenOutput(&out), kBitmapOk);
            ASSERT_EQ(bitmap->Write(&out, kSingleFrame), kBitmapOk);
            Bitmap* again = TheManager->Load(&out, &status);
            ASSERT_NE(again, nullptr) << target;
            EXPECT_EQ(again->Pixels(), bitmap->Pixels()) << target;
        }
        bitmap->CloseAll(0);
    }
    // A named device is not modelled.
    BitmapInfo device;
    device.SetName(mScratch.Path("dev.tga").c_str());
    device.SetDevice("Targa");
    BitmapInfo in;
    // The last case's in.TGA is still in the folder and serves as a valid source here.
    in.SetName(mScratch.Path("in.TGA").c_str());
    int status = -1;
    Bitmap* bitmap = TheManager->Load(&in, &status);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->OpenOutput(&device), kBitmapFormatNotModelled);
    EXPECT_TRUE(HasFault("(device \"Targa\")"));
}

TEST_F(BitmapTest, BrokenAndHugeTargaFilesAreRefused)
{
    // The labels name the defect. In "short pixel data", 4 x 4 pixels of three bytes need 48 bytes
    // and 3 are there; "huge" claims about 17 GB.
    struct Case
    {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"short header", std::string(10, '\0')},
        {"run-length coded", TargaBytes(10, 1, 1, 24, 0, "abc")},
        {"colour-mapped", TargaBytes(1, 1, 1, 24, 0, "abc")},
        {"16 bits", TargaBytes(2, 1, 1, 16, 0, "ab")},
        {"right to left", TargaBytes(2, 1, 1, 24, 0x10, "abc")},
        {"no pixels", TargaBytes(2, 0, 4, 24, 0, "")},
        {"short pixel data", TargaBytes(2, 4, 4, 24, 0, "abc")},
        {"huge", TargaBytes(2, 65535, 65535, 32, 0, "abcd")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        mScratch.WriteBytes("bad.tga", c.bytes);
        BitmapInfo info;
        info.SetName(mScratch.Path("bad.tga").c_str());
        int status = -1;
        EXPECT_EQ(TheManager->Load(&info, &status), nullptr);
        EXPECT_EQ(status, kBitmapError);
    }
    // A damaged file is reported by status alone, while an unsupported extension also records a
    // fault.
    EXPECT_TRUE(sbhost::Faults().empty());
}

TEST_F(BitmapTest, WritesGoIntoClaimedEmptyFilesNeverThroughLinks)
{
    BitmapInfo in;
    in.SetName(Tiff("in.tif", 2, 2).c_str());
    int status = -1;
    Bitmap* bitmap = TheManager->Load(&in, &status);
    ASSERT_NE(bitmap, nullptr);
    // An empty file the caller claimed takes the image.
    mScratch.WriteBytes("claimed.tga", "");
    BitmapInfo claimed;
    claimed.SetName(mScratch.Path("claimed.tga").c_str());
    bitmap->OpenOutput(&claimed);
    EXPECT_EQ(bitmap->Write(&claimed), kBitmapOk);
    // More than the 18 header bytes, so pixels were written too.
    EXPECT_GT(mScratch.ReadBytes("claimed.tga").size(), 18u);
    // A link at the name is not followed, even to an empty file.
    mScratch.WriteBytes("victim.tga", "");
    // The link's target is empty and would be accepted under its own name, so the refusal below is
    // due to the link.
    ASSERT_EQ(symlink(mScratch.Path("victim.tga").c_str(), mScratch.Path("link.tga").c_str()), 0);
    BitmapInfo link;
    link.SetName(mScratch.Path("link.tga").c_str());
    bitmap->OpenOutput(&link);
    EXPECT_EQ(bitmap->Write(&link), kBitmapError);
    EXPECT_EQ(mScratch.ReadBytes("victim.tga"), "");
    EXPECT_TRUE(HasFault("refused: it exists or cannot be made"));
}
