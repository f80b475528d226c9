// The texture image handlers over the stand-in's bitmap manager: images
// turned into temporary TIFFs for embedding, and embedded TIFFs turned back
// into their original format beside the caller's file, never anywhere else.
#include "platform/hostsdk/HostFixture.h"

#include "ScratchDir.h"
#include "base/ZuPath.h"
#include "geometry/ZuImageBuffer.h"
#include "geometry/ZuImageHandlerRegistry.h"
#include "geometry/ZuTiffImage.h"
#include "objects/ZuTemporaryFileManager.h"
#include "platform/hostsdk/Bitmaps.h"
#include "plugin/MoxMaxImageHandlers.h"
#include "plugin/MoxMaxUserParams.h"
#include "scene/ZuMoxSdkManager.h"

#include <filesystem>
#include <fnmatch.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

// A 3 x 2 opaque image, the same pixels as TGA bytes and in a buffer.
unsigned char PixelByte(int i)
{
    // Each fourth byte is alpha and opaque. The others wrap past 255: i = 12 gives 241 and i = 13
    // gives 261, stored as 5. No two colour bytes of the 24 are equal, so a swapped channel or
    // pixel shows up in a comparison.
    return (i % 4) == 3 ? 255 : static_cast<unsigned char>(20 * i + 1);
}

// Builds an 18-byte header and 24 pixel bytes, 42 in all. The header asks for an uncompressed
// true-colour image, 3 wide and 2 high, with 32 bits a pixel and the top row first, so the rows
// need no flipping to match Pixels().
std::string TargaBytes()
{
    std::string b(18, '\0');
    b[2] = 2;
    b[12] = 3;
    b[14] = 2;
    b[16] = 32;
    b[17] = 0x28;
    // TGA stores blue, green, red, alpha, while PixelByte counts in red, green, blue, alpha order.
    // Pixel 0 is therefore written as 41, 21, 1, 255.
    for (int p = 0; p < 6; ++p)
        for (int c : {2, 1, 0, 3})
            b += char(PixelByte(4 * p + c));
    return b;
}

std::vector<unsigned char> Pixels()
{
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 24; ++i)
        pixels.push_back(PixelByte(i));
    return pixels;
}

// The size given to Init must stay in step with Pixels(): 3 x 2 pixels of 4 bytes make the 24
// bytes that the copy writes, and the copy itself checks no bounds.
void FillImage(ZuImageBuffer& image)
{
    image.Init(3, 2, true, ZuImageBuffer::eRGB, 4);
    std::vector<unsigned char> pixels = Pixels();
    std::copy(pixels.begin(), pixels.end(), image.GetPixels());
}

// A buffer without pixels yields an empty vector, so tests can compare a cleared image and a
// filled one with the same expression.
std::vector<unsigned char> ImagePixels(const ZuImageBuffer& image)
{
    return image.GetPixels() ? std::vector<unsigned char>(image.GetPixels(), image.GetPixels() + image.GetSizeInBytes())
                             : std::vector<unsigned char>{};
}

// Every file and link below the folder, with its bytes (links by target).
std::map<std::string, std::string> Listing(const std::string& root)
{
    // The value of a regular file is its size as text, so comparing two listings reveals added,
    // removed and resized files. A test that cares about content of the same length has to read
    // the file as well.
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Cutting off the root leaves a leading slash, as in "/media/wood.tga". Code that looks up
        // or erases an entry has to use that form.
        std::string name = entry.path().string().substr(root.size());
        // Links are tested first because is_regular_file follows them: a link to a file would
        // otherwise be listed as that file.
        if (entry.is_symlink())
            out[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            out[name] = std::to_string(entry.file_size());
        else
            out[name] = "folder";
    }
    return out;
}

std::string Slashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// Gives each test a scratch folder with a chosen temporary folder "tmp", an empty "media" folder
// and four source files. The conversion switch lives in the global user parameters, not in the
// fixture, so it has to be put back after each test.
class ImageHandlersTest : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(mScratch.Ok());
        std::filesystem::create_directories(mScratch.Path("tmp"));
        std::filesystem::create_directories(mScratch.Path("media"));
        std::string error;
        ASSERT_TRUE(sbhost::ChooseTempFolder(mScratch.Path("tmp").c_str(), &error)) << error;
        mScratch.WriteBytes("WOOD.TGA", TargaBytes());
        // These bytes are no image at all; the file serves the case where the host's load fails.
        mScratch.WriteBytes("WOOD.JPG", "not modelled");
        ZuImageBuffer image;
        FillImage(image);
        // The two TIFFs hold the same pixels and differ in the flag, false for the plain one and
        // true for the compressed one. The TIFF handler reads the first and leaves the second as
        // it is.
        ASSERT_TRUE(WriteTiffImage(ZuString(mScratch.Path("wood.tif").c_str()), false, &image));
        ASSERT_TRUE(WriteTiffImage(ZuString(mScratch.Path("packed.TIFF").c_str()), true, &image));
    }
    void TearDown() override
    {
        // The parameters outlive the fixture, so a conversion switched on by one test would carry
        // over into the next.
        Convert(false);
        HostTest::TearDown();
    }
    static void Convert(bool on) { GetUserParams().SetBool(eParamExportConvert_2Tiff, on); }

    // The bitmap manager's reading of a file.
    static std::vector<unsigned char> HostPixels(const std::string& path)
    {
        // Reads back through the host, not through the handler under test. A failed load gives an
        // empty vector, which cannot equal Pixels(), so a missing or unreadable file fails the
        // comparison.
        BitmapInfo info;
        info.SetName(path.c_str());
        int status = -1;
        Bitmap* bitmap = TheManager->Load(&info, &status);
        std::vector<unsigned char> pixels = bitmap ? bitmap->Pixels() : std::vector<unsigned char>{};
        if (bitmap)
            bitmap->DeleteThis();
        return pixels;
    }

    ScratchDir mScratch;
};

// Registering twice must leave one registry with 17 handlers: the 15 extensions of the host's list
// below and the two TIFF spellings.
TEST_F(ImageHandlersTest, TheRegistryTakesBothHandlersOnce)
{
    // A null manager has to be tolerated; the call passes if it simply returns.
    RegisterImageHandlers(nullptr);
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    // Registries already present would spoil the count below. Index 0 is destroyed each time
    // because the list shrinks with each removal.
    while (manager->GetImageHandlerRegistryCount() > 0)
        manager->DestroyImageHandlerRegistry(manager->GetImageHandlerRegistry(0));
    RegisterImageHandlers(manager);
    RegisterImageHandlers(manager);
    ASSERT_EQ(manager->GetImageHandlerRegistryCount(), 1);
    ZuImageHandlerRegistry* registry = manager->GetImageHandlerRegistry(0);
    EXPECT_EQ(registry->GetHandlerCount(), 17);
    for (const char* host : {"bmp", "dds", "gif", "JPG", "jpe", "jpeg", "cin", "png", "psd", "rla", "rpf", "rgb",
                             "sgi", "tga", "YUV"})
        EXPECT_EQ(registry->FindHandler(host), HostImageHandler) << host;
    for (const char* tiff : {"tif", "TIFF"})
        EXPECT_EQ(registry->FindHandler(tiff), TiffImageHandler) << tiff;
    EXPECT_EQ(registry->FindHandler("exr"), nullptr);
    delete manager;
}

// Runs each handler's read with conversion on and off, and checks the result, the name, the pixels
// and the folder contents together. The two handlers answer differently when they keep a file: the
// host handler gives 0, the TIFF handler 1.
TEST_F(ImageHandlersTest, LoadsConvertIntoPrivateTemporariesOrKeepTheFile)
{
    struct Row
    {
        const char* label;
        const char* file;
        bool convert;
        ZuImageHandler handler;
        int result;
        bool originalFormat;
        // fnmatch pattern of the new name below the temporary folder; null: unchanged.
        const char* renamed;
        // Whether the image holds the pixels afterwards; false means that it must end up without
        // any.
        bool pixels;
    };
    const Row rows[] = {
        {"host, kept", "WOOD.TGA", false, HostImageHandler, 0, true, nullptr, false},
        {"host, converted", "WOOD.TGA", true, HostImageHandler, 0, false, "texfile*.tif", true},
        {"host, load fails", "WOOD.JPG", true, HostImageHandler, 0, true, nullptr, false},
        {"tiff, kept", "wood.tif", false, TiffImageHandler, 1, true, nullptr, false},
        {"tiff, read", "wood.tif", true, TiffImageHandler, 0, false, "texfile*/wood.tif", true},
        {"tiff, compressed is kept", "packed.TIFF", true, TiffImageHandler, 1, true, nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Convert(row.convert);
        std::string path = mScratch.Path(row.file);
        std::map<std::string, std::string> before = Listing(mScratch.Root());
        ZuString name(path.c_str());
        ZuImageBuffer image;
        // The image is filled before the call, so a handler that keeps the file has to clear the
        // old pixels, not just leave the buffer alone.
        FillImage(image);
        EXPECT_EQ(row.handler(ZuImageHandlerRegistry::eRead, name, &image), row.result);
        EXPECT_EQ(image.GetOriginalFormat(), row.originalFormat);
        EXPECT_EQ(Slashes(image.GetOriginalFileName().Buffer()), path);
        std::string tmp = mScratch.Path("tmp") + "/";
        std::string now = Slashes(name.Buffer());
        if (row.renamed) {
            ASSERT_EQ(now.rfind(tmp, 0), 0u) << now;
            EXPECT_EQ(fnmatch(row.renamed, now.substr(tmp.size()).c_str(), FNM_PATHNAME), 0) << now;
        } else {
            EXPECT_EQ(now, path);
        }
        EXPECT_EQ(ImagePixels(image), row.pixels ? Pixels() : std::vector<unsigned char>{});
        EXPECT_TRUE(image.IsValid());
        // The host's temporary TIFF is gone after its read; the TIFF
        // handler's name is claimed, recorded and removed with its folder.
        std::map<std::string, std::string> after = Listing(mScratch.Root());
        if (row.handler == TiffImageHandler && row.renamed) {
            EXPECT_TRUE(std::filesystem::exists(now));
            ZuTemporaryFileManager* files = ZuGetTemporaryFileManager();
            // Success here shows that the handler had recorded its file with the manager. The
            // folder must be empty by then, since std::filesystem::remove throws on a folder that
            // still has content.
            ASSERT_TRUE(files->RemoveRecordedFile(name));
            std::filesystem::remove(std::filesystem::path(now).parent_path());
            after = Listing(mScratch.Root());
        }
        EXPECT_EQ(after, before);
    }
    EXPECT_TRUE(HasFault("only TIFF and TGA are modelled"));
}

// Without a usable temporary folder the host handler still answers 0, but the image is marked as
// being in its original format, has no pixels, and the name is unchanged.
TEST_F(ImageHandlersTest, AHostLoadWithoutATemporaryFolderKeepsTheFile)
{
    // A temporary folder gone since it was chosen, and one whose name does
    // not fit the 256 bytes the handler asks for.
    std::string deep = mScratch.Path("t");
    // Each round adds 41 characters, so the path ends at 300 or more, beyond the 256 bytes, while
    // each folder name stays short enough for the file system.
    while (deep.size() < 300)
        deep += "/" + std::string(40, 'd');
    std::filesystem::create_directories(deep);
    std::filesystem::create_directories(mScratch.Path("gone"));
    Convert(true);
    for (const std::string& folder : {mScratch.Path("gone"), deep}) {
        SCOPED_TRACE(folder.size());
        std::string error;
        ASSERT_TRUE(sbhost::ChooseTempFolder(folder.c_str(), &error)) << error;
        // The folder goes away after it was chosen and before the listing is taken. In the second
        // round it no longer exists and the call does nothing.
        std::filesystem::remove(mScratch.Path("gone"));
        std::map<std::string, std::string> before = Listing(mScratch.Root());
        ZuString name(mScratch.Path("WOOD.TGA").c_str());
        ZuImageBuffer image;
        EXPECT_EQ(HostImageHandler(ZuImageHandlerRegistry::eRead, name, &image), 0);
        EXPECT_TRUE(image.GetOriginalFormat());
        EXPECT_EQ(image.GetPixels(), nullptr);
        EXPECT_EQ(Slashes(name.Buffer()), mScratch.Path("WOOD.TGA"));
        EXPECT_EQ(Listing(mScratch.Root()), before);
    }
}

// For a write, the host handler just reports the image's original-format flag as 1 or 0. The
// operation 7 is neither read nor write: the host handler answers 0 to it and the TIFF handler 1.
TEST_F(ImageHandlersTest, HostSavesAnswerTheOriginalFormatAndWriteNothing)
{
    std::map<std::string, std::string> before = Listing(mScratch.Root());
    for (bool original : {false, true}) {
        ZuString name(mScratch.Path("media/wood.jpg").c_str());
        ZuImageBuffer image;
        FillImage(image);
        image.SetOriginalFormat(original);
        EXPECT_EQ(HostImageHandler(ZuImageHandlerRegistry::eWrite, name, &image), original ? 1 : 0);
        EXPECT_EQ(HostImageHandler(7, name, &image), 0);
        EXPECT_EQ(TiffImageHandler(7, name, &image), 1);
    }
    EXPECT_EQ(Listing(mScratch.Root()), before);
}

// The original name comes from the embedded data, so just its last component may count:
// "../../x.tga" has to end as media/x.tga. Result 0 means the name now fits the file written;
// result 1 leaves the caller's TIFF name in place.
TEST_F(ImageHandlersTest, SavesConvertBackBesideTheCallersFileOnly)
{
    const std::string media = mScratch.Path("media");
    struct Row
    {
        const char* label;
        std::string original;
        bool originalFormat;
        int result;
        // The file the name ends as, under media/; empty: the TIFF's name.
        const char* converted;
        // What stands there before the call.
        const char* existing;
    };
    const Row rows[] = {
        {"a TGA original", "C:\\textures\\wood.tga", false, 0, "wood.tga", nullptr},
        {"a TIFF original", "D:/maps/wood.TIFF", false, 0, "", nullptr},
        {"kept in its original format", "C:\\textures\\wood.tga", true, 1, "", nullptr},
        {"up the tree", "../../x.tga", false, 0, "x.tga", nullptr},
        {"absolute", "/abs/x.tga", false, 0, "x.tga", nullptr},
        {"a drive and backslashes", "C:\\dir\\x.tga", false, 0, "x.tga", nullptr},
        {"empty", "", false, 1, "", nullptr},
        {"a point", ".", false, 1, "", nullptr},
        {"two points", "..", false, 1, "", nullptr},
        {"a folder's two points", "C:\\dir\\..", false, 1, "", nullptr},
        {"a control byte", "bad\x01.tga", false, 1, "", nullptr},
        {"a file already there", "wood.tga", false, 1, "", "mine"},
        {"a link there", "wood.tga", false, 1, "", "link"},
        {"a format the host cannot write", "wood.jpg", false, 1, "", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Each row starts from an empty media folder and without a victim file, so a file from the
        // previous row cannot pass for this row's output.
        std::filesystem::remove_all(media);
        std::filesystem::create_directories(media);
        std::filesystem::remove(mScratch.Path("victim"));
        if (row.existing && std::string(row.existing) == "link") {
            mScratch.WriteBytes("victim", "");
            // The link leads to a real, empty file outside media. Writing through it would change
            // that file's size and so the listing.
            ASSERT_EQ(symlink(mScratch.Path("victim").c_str(), (media + "/wood.tga").c_str()), 0);
        } else if (row.existing) {
            mScratch.WriteBytes("media/wood.tga", row.existing);
        }
        std::map<std::string, std::string> before = Listing(mScratch.Root());
        std::string tiff = media + "/wood.tif";
        ZuString name(tiff.c_str());
        ZuImageBuffer image;
        FillImage(image);
        image.SetOriginalFileName(ZuString(row.original.c_str()));
        image.SetOriginalFormat(row.originalFormat);
        EXPECT_EQ(TiffImageHandler(ZuImageHandlerRegistry::eWrite, name, &image), row.result);
        std::map<std::string, std::string> after = Listing(mScratch.Root());
        std::string ends = *row.converted ? media + "/" + row.converted : tiff;
        EXPECT_EQ(Slashes(name.Buffer()), row.result == 0 ? ends : tiff);
        // An image kept in its original format is not written at all, so its listing must match
        // without anything being taken out.
        if (!row.originalFormat) {
            // The one file written: the conversion, or the TIFF when there is none.
            EXPECT_EQ(HostPixels(ends), Pixels());
            // Once the expected file is taken out, any other new file makes the listings differ.
            // Erasing a missing key would pass silently, but the pixel check above has already
            // shown that the file exists.
            after.erase("/media/" + std::string(*row.converted ? row.converted : "wood.tif"));
        }
        EXPECT_EQ(after, before);
        // The listing knows just the size, 4 bytes, so the content is compared separately.
        if (row.existing && std::string(row.existing) == "mine") {
            EXPECT_EQ(mScratch.ReadBytes("media/wood.tga"), "mine");
        }
        if (row.existing && std::string(row.existing) == "link") {
            EXPECT_EQ(mScratch.ReadBytes("victim"), "");
        }
    }
    EXPECT_TRUE(HasFault("bitmap output to"));
}

// A bare name must stay bare: the converted file lands in the current folder and the name becomes
// "wood.tga", without any folder put before it.
TEST_F(ImageHandlersTest, ACallersNameWithoutFolderStaysInTheWorkingFolder)
{
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(mScratch.Path("media"));
    ZuString name("wood.tif");
    ZuImageBuffer image;
    FillImage(image);
    image.SetOriginalFileName(ZuString("C:\\textures\\wood.tga"));
    image.SetOriginalFormat(false);
    int result = TiffImageHandler(ZuImageHandlerRegistry::eWrite, name, &image);
    // The working folder belongs to the whole process, so it is restored before the checks and not
    // after them.
    std::filesystem::current_path(previous);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(name.Buffer(), "wood.tga");
    EXPECT_EQ(HostPixels(mScratch.Path("media/wood.tga")), Pixels());
    EXPECT_FALSE(mScratch.Exists("media/wood.tif"));
}

}  // namespace
