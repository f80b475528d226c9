// The "Summary" a scan found missing, appended after the read: only a read
// that found the file sound writes it. Damage the read mended, section
// footers that are not where the section table has them, a failed read or a
// file the user may not write leave the file byte for byte as it was, while
// the read itself ends as it would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "MoxModelFixture.h"
#include "MoxReaderFixture.h"
#include "io/ZuMoxFormat.h"

namespace {

using namespace moxtest;
namespace fmt = moxsdk_2005_08_beta1;

ModelFileRecipe Triangle(int lastCorner)
{
    ModelFileRecipe recipe;
    recipe.objects = {Model("Tri", [lastCorner](ZuMox& mox) {
        Doubles(mox, "Vertices", {0, 0, 0, 1, 0, 0, 0, 1, 0});
        Ints(mox, "PolygonVertexIndex", {0, 1, lastCorner});
    })};
    return recipe;
}

class WriteBackTest : public ReaderTest
{
protected:
    // The import road over the bytes: open, read options with their content
    // scan, a read with those options (none when withOptions is false),
    // close. The file's bytes afterwards.
    std::string Road(const std::string& bytes, bool withOptions, int code)
    {
        dir.WriteBytes("road.mox", bytes);
        std::string path = dir.Path("road.mox");
        ZuMoxReaderMox reader(manager, nullptr);
        EXPECT_TRUE(reader.FileOpen(path.c_str())) << reader.GetErrorText();
        Options options(reader.GetReadOptions(nullptr, true));
        EXPECT_NE(options, nullptr);
        EXPECT_EQ(reader.Read(scene, withOptions ? options.get() : nullptr), withOptions) << reader.GetErrorText();
        EXPECT_EQ(reader.GetErrorCode(), code) << reader.GetErrorText();
        EXPECT_TRUE(reader.FileClose());
        return dir.ReadBytes("road.mox");
    }
};

TEST_F(WriteBackTest, OnlyASoundReadAppendsTheMissingSummary)
{
    const std::string sound = WriteModelFile(dir, Triangle(-3), "sound.mox");
    const std::string polygons = WriteModelFile(dir, Triangle(-10), "polygons.mox");
    SceneRecipe appended;
    appended.appendedSections = 2;
    const std::string sections = WriteSceneFile(dir, appended, "sections.mox");
    ASSERT_FALSE(sound.empty());
    ASSERT_FALSE(polygons.empty());
    ASSERT_FALSE(sections.empty());
    // The footer that ends the first section, its constant broken.
    std::string firstFooter = sections;
    std::size_t constant = firstFooter.find(
        std::string(reinterpret_cast<const char*>(fmt::ZuMoxFooterConstant), fmt::ZuMoxFooterConstantSize));
    ASSERT_LT(constant, sections.size() - fmt::ZuMoxFooterSize);
    firstFooter[constant + 3] ^= 0x20;
    // The last footer's distance back to its section reaching into the header part.
    std::string intoHeader = sections;
    std::size_t block = intoHeader.size() - fmt::ZuMoxFooterSize;
    intoHeader.replace(block, 4, Int32(static_cast<int>(block - 5)));

    struct Case
    {
        const char* label;
        std::string bytes;
        bool withOptions;
        int code;
        bool grows;
    } cases[] = {
        {"sound, one section", sound, true, -1, true},
        {"sound, three sections", sections, true, -1, true},
        {"its footer cut off", sound.substr(0, sound.size() - fmt::ZuMoxFooterSize), true, -1, false},
        {"cut inside its footer", sound.substr(0, sound.size() - 5), true, -1, false},
        {"three sections, the last footer cut", sections.substr(0, sections.size() - 20), true, -1, false},
        {"the first section's footer damaged", firstFooter, true, -1, false},
        {"the last footer reaching into the header", intoHeader, true, -1, false},
        {"a polygon past the points, dropped", polygons, true, ZuMoxReader::eFileCorrupted, false},
        {"a failed read", sound, false, ZuMoxReader::eStreamOptionsNotSet, false},
        // Brought up to date only by the write-back: not when its read fails.
        {"an old single-section file, a failed read", OldFile(), false, ZuMoxReader::eStreamOptionsNotSet, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string after = Road(c.bytes, c.withOptions, c.code);
        if (!c.grows) {
            EXPECT_EQ(after, c.bytes);
            continue;
        }
        EXPECT_GT(after.size(), c.bytes.size());
        EXPECT_EQ(after.compare(0, c.bytes.size(), c.bytes), 0);
        // The next open finds it without a scan.
        std::unique_ptr<LoggingReader> again = Opened(dir.Path("road.mox"));
        Options summary(again->GetReadOptions(nullptr, false));
        EXPECT_NE(summary, nullptr);
    }
}

// A file its permission bits keep the user from writing (root included),
// and a stream that is no regular file, open for reading only.
TEST_F(WriteBackTest, ReadOnlyAndIrregularFilesAreNeverOpenedForUpdate)
{
    const std::string sound = WriteModelFile(dir, Triangle(-3), "sound.mox");
    ASSERT_FALSE(sound.empty());
    dir.WriteBytes("locked.mox", sound);
    std::string locked = dir.Path("locked.mox");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    ZuMoxReaderMox reader(manager, nullptr);
    ASSERT_TRUE(reader.FileOpen(locked.c_str())) << reader.GetErrorText();
    Options options(reader.GetReadOptions(nullptr, true));
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(reader.Read(scene, options.get())) << reader.GetErrorText();
    EXPECT_EQ(reader.GetErrorCode(), -1);
    EXPECT_TRUE(reader.FileClose());
    EXPECT_EQ(dir.ReadBytes("locked.mox"), sound);
    chmod(locked.c_str(), 0644);

    // A FIFO holding the whole file: it opens, for reading only.
    std::string fifo = dir.Path("pipe.mox");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    int feed = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(feed, 0);
    ASSERT_LT(sound.size(), 65536u);
    ASSERT_EQ(write(feed, sound.data(), sound.size()), static_cast<ssize_t>(sound.size()));
    fmt::ZuMox mox;
    EXPECT_TRUE(mox.FileOpen(fifo.c_str(), false, false, nullptr)) << mox.GetErrorText();
    EXPECT_EQ(mox.GetOpenMode(), fmt::ZuMox::eOpenReadOnly);
    EXPECT_FALSE(mox.BeginUpdate());
    EXPECT_FALSE(mox.OpenNewSection(false));
    mox.FileClose();
    close(feed);
}

}  // namespace
