#include "MotionIo.h"
#include "motion/ZuMoxFileAdaptiveOptics.h"
#include "motion/ZuMoxReaderAdaptiveOptics.h"
#include "motion/ZuMoxWriterAdaptiveOptics.h"
#include "scene/ZuMoxTakeInfo.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace markertest;

namespace {

constexpr int kAoaReader = 12;
constexpr int kMcdReader = 13;
constexpr int kAoaWriter = 14;
constexpr int kMcdWriter = 15;

class ZuMoxFileAdaptiveOpticsTest : public TextWriterTest
{
protected:
    // x, y, z and occlusion keys of a marker.
    static std::vector<std::vector<float>> Track(ZuMoxSceneContainer* in, const char* name)
    {
        return KeyValues(in, name, {&ZuMoxTakeNode::GetTransformTX, &ZuMoxTakeNode::GetTransformTY,
                                    &ZuMoxTakeNode::GetTransformTZ, &ZuMoxTakeNode::GetOcclusion});
    }
};

TEST_F(ZuMoxFileAdaptiveOpticsTest, FixtureMarkerByMarker)
{
    for (int kind : {kAoaReader, kMcdReader}) {
        SCOPED_TRACE(kind);
        ZuMoxSceneContainer* read = manager->CreateSceneContainer();
        ReadResult r = ReadFile(manager, read, kind, Write("walk.aoa", FixtureBytes("walk.aoa")));
        ASSERT_TRUE(r.ok) << r.code;
        ZuMoxNode* reference = read->GetRootNode()->GetChild(0);
        ASSERT_TRUE(reference);
        // The two formats differ in the reference node's name alone.
        EXPECT_STREQ(reference->GetName(), kind == kAoaReader ? "Model::AOA:optical" : "Model::MCD:optical");
        ASSERT_EQ(reference->GetChildCount(), 2);
        EXPECT_STREQ(reference->GetChild(0)->GetName(), "Model::Marker1");
        EXPECT_STREQ(reference->GetChild(1)->GetName(), "Model::Marker2");
        // Leading lines skipped, words of any case; an exact zero is occluded
        // and holds the last valid position; text after the numbers ignored.
        EXPECT_EQ(Track(read, "Marker1"), (std::vector<std::vector<float>>{
                                              {1, 1, -1.5f}, {2, 2, -2}, {3, 3, -3}, {0, 1, 0}}));
        EXPECT_EQ(Track(read, "Marker2"), (std::vector<std::vector<float>>{
                                              {4, 7, 0}, {5, 8, 0}, {6, 9.5f, 0.001f}, {0, 0, 0}}));
        ZuMoxTakeInfo* info = read->GetTakeInfo("walk");
        ASSERT_TRUE(info);
        EXPECT_EQ(info->mLocalTimeSpan.GetStop().Get(), 2 * (ZuTimeTicksPerSecond / 60));
    }
}

TEST_F(ZuMoxFileAdaptiveOpticsTest, Occlusion)
{
    const std::string path = Write("zero.aoa", "frames = 1 markers = 2 Hz = 30\n0 0 0\n0 0 0.001\n");
    for (int entry : {1, 0}) {
        SCOPED_TRACE(entry);
        ZuMoxSceneContainer* read = manager->CreateSceneContainer();
        ASSERT_TRUE(ImportFile(manager, read, kAoaReader, path, [&](ZuStreamOptionsMotion& o) { o.SetOption(5, entry); }));
        EXPECT_EQ(Track(read, "Marker1")[3], std::vector<float>{float(entry)});
        EXPECT_EQ(Track(read, "Marker2")[3], std::vector<float>{0});
    }
}

TEST_F(ZuMoxFileAdaptiveOpticsTest, BrokenFilesThroughTheImporter)
{
    struct Case
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"no blanks around =", "frames=2 markers=1 Hz=30\n1 2 3\n4 5 6\n"},
        {"no header", "1 2 3\n"},
        {"empty", ""},
        {"Hz 0", "frames = 1 markers = 1 Hz = 0\n1 2 3\n"},
        {"Hz -30", "frames = 1 markers = 1 Hz = -30\n1 2 3\n"},
        {"Hz 1e400", "frames = 1 markers = 1 Hz = 1e400\n1 2 3\n"},
        {"Hz nan", "frames = 1 markers = 1 Hz = nan\n1 2 3\n"},
        {"negative markers", "frames = 1 markers = -1 Hz = 30\n1 2 3\n"},
        {"negative frames", "frames = -1 markers = 1 Hz = 30\n1 2 3\n"},
        {"no Hz", "frames = 1 markers = 1\n1 2 3\n"},
        {"word for =", "frames : 1 markers = 1 Hz = 30\n1 2 3\n"},
        {"two numbers", "frames = 1 markers = 1 Hz = 30\n1 2\n"},
        {"markers the bytes cannot hold", "frames = 1 markers = 2000000000 Hz = 30\n1 2 3\n"},
        {"65,536 markers without frames", "frames = 0 markers = 65536 Hz = 30\n"},
    };
    Marked("Other");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectCorrupted(manager, scene, kAoaReader, Write("broken.aoa", c.text));
    }
    // As many markers as a C3D header holds, without frames, are taken.
    ZuMoxFileAdaptiveOptics file;
    ASSERT_TRUE(file.Open(Write("empty.aoa", "frames = 0 markers = 65535 Hz = 30\n").c_str(), "r"));
    int markers = 0, frames = -1;
    ZuTime start;
    double rate = 0, scale = 0;
    EXPECT_TRUE(file.ReadHeader(markers, start, frames, rate, scale));
    EXPECT_EQ(markers, 65535);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(rate, 30.0);
}

// Lines that stop before the declared frames keep the whole frames they
// hold; a frame cut between its markers goes.
TEST_F(ZuMoxFileAdaptiveOpticsTest, AFileCutShortKeepsItsFrames)
{
    std::string text = "frames = 4 markers = 2 Hz = 30\n";
    for (int j = 1; j <= 4; ++j)
        text += std::to_string(j) + " 2 3\n4 5 " + std::to_string(j) + "\n";
    auto linesOf = [&](int lines) {
        size_t at = 0;
        for (int i = 0; i <= lines; ++i)
            at = text.find('\n', at) + 1;
        return text.substr(0, at);
    };
    for (int kind : {kAoaReader, kMcdReader}) {
        for (auto [lines, kept] : {std::pair{0, 0}, {2, 1}, {4, 2}, {5, 2}}) {
            SCOPED_TRACE(std::to_string(kind) + ": " + std::to_string(lines) + " lines");
            manager->DestroyAllObjects();
            scene = manager->CreateSceneContainer();
            ExpectFramesKept(manager, scene, kind, Write("cut.aoa", linesOf(lines)), "Marker2", "cut", kept, 4);
            if (kept == 2) {
                EXPECT_EQ(Track(scene, "Marker2")[2], (std::vector<float>{1, 2}));
            }
        }
    }
}

TEST_F(ZuMoxFileAdaptiveOpticsTest, Defaults)
{
    EXPECT_EQ(Entries(ZuMoxWriterAdaptiveOptics(manager, 0).GetWriteOptions()), Only({{13, 0}}));
    const struct
    {
        int flag;
        const char* reader;
        const char* writer;
        const char* prefix;
    } texts[] = {{0, "Adaptive Optics AOA File Importer", "Adaptive Optics AOA File Exporter", "AOA"},
                 {1, "Superfluo MCD File Importer", "Superfluo MCD File Exporter", "MCD"}};
    for (const auto& t : texts) {
        ZuMoxReaderAdaptiveOptics reader(manager, t.flag);
        EXPECT_STREQ(reader.GetDescription().Buffer(), t.reader);
        EXPECT_STREQ(reader.GetNamePrefix().Buffer(), t.prefix);
        EXPECT_STREQ(ZuMoxWriterAdaptiveOptics(manager, t.flag).GetDescription().Buffer(), t.writer);
        ASSERT_TRUE(reader.FileOpen(Write("walk.aoa", FixtureBytes("walk.aoa")).c_str()));
        EXPECT_EQ(Entries(reader.GetReadOptions(true))[4], 1);
        ZuStreamOptions* options = reader.GetReadOptions(true);
        std::vector<int> entries = Entries(options);
        EXPECT_EQ(entries[4], 1);
        EXPECT_EQ(entries[5], 1);
        EXPECT_EQ(entries[6], 1);
    }
}

TEST_F(ZuMoxFileAdaptiveOpticsTest, WrittenTextAndRoundTrip)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> position(-1000.0, 1000.0);
    std::vector<std::vector<ZugeTVector>> tracks(2);
    for (int k = 0; k < 2; ++k) {
        ZuMoxNode* node = Marked(("M" + std::to_string(k)).c_str());
        std::vector<std::pair<double, float>> keys[3];
        for (int j = 0; j < 3; ++j) {
            ZugeTVector v(float(position(random)), float(position(random)), float(position(random)), 0);
            tracks[size_t(k)].push_back(v);
            for (int a = 0; a < 3; ++a)
                keys[a].push_back({j / 60.0, float(v[a])});
        }
        Key(node, &ZuMoxTakeNode::GetTransformTX, keys[0]);
        Key(node, &ZuMoxTakeNode::GetTransformTY, keys[1]);
        Key(node, &ZuMoxTakeNode::GetTransformTZ, keys[2]);
    }
    for (int kind : {kAoaWriter, kMcdWriter}) {
        SCOPED_TRACE(kind);
        const std::string path = dir.Path("out.aoa");
        ASSERT_TRUE(ExportFile(manager, scene, kind, path, [](ZuStreamOptionsMotion& o) {
            o.SetFrameRate(0, 60.0);
            o.SetFrameCount(3);
        }));
        const std::string text = dir.ReadBytes("out.aoa");
        std::string expected = "frames = 3 markers = 2 Hz = 60\n";
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 2; ++k) {
                char line[128];
                const ZugeTVector& v = tracks[size_t(k)][size_t(j)];
                std::snprintf(line, sizeof line, "%g %g %g\n", v[0], v[1], v[2]);
                expected += line;
            }
        EXPECT_EQ(text, expected);

        ZuMoxSceneContainer* back = manager->CreateSceneContainer();
        ASSERT_TRUE(ImportFile(manager, back, kind == kAoaWriter ? kAoaReader : kMcdReader, path));
        for (int k = 0; k < 2; ++k) {
            const std::vector<std::vector<float>> track = Track(back, ("Marker" + std::to_string(k + 1)).c_str());
            ASSERT_EQ(track.size(), 4u);
            for (int a = 0; a < 3; ++a)
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(track[size_t(a)][size_t(j)], tracks[size_t(k)][size_t(j)][a],
                                std::fabs(tracks[size_t(k)][size_t(j)][a]) * 1e-5);
        }
    }
}

TEST_F(ZuMoxFileAdaptiveOpticsTest, TheLocaleChangesNoByte)
{
    EXPECT_EQ(LocaleFreeBytes(kAoaWriter, "locale.aoa"), "frames = 2 markers = 1 Hz = 30\n1.5 0 0\n-2.25 0 0\n");
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no decimal-comma locale";
    ZuMoxSceneContainer* back = manager->CreateSceneContainer();
    ASSERT_TRUE(ImportFile(manager, back, kAoaReader, dir.Path("locale.aoa")));
    EXPECT_EQ(Track(back, "Marker1")[0], (std::vector<float>{1.5f, -2.25f}));
}

TEST_F(ZuMoxFileAdaptiveOpticsTest, AFullDiskFailsTheWrite)
{
    ExpectFullDiskFails(kAoaWriter, "full.aoa");
}

}  // namespace
