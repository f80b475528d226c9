/*
 * Tests reading and writing of motion text in which a line is one frame: a time in seconds, then
 * up to nine values per marker node (translation, rotation, scaling). The cases pass a small text
 * or scene through the import or export helpers and compare curves, options or raw bytes. Three
 * option switches decide how many columns make up a node, so one text gives different nodes under
 * different switches. The read options carry the rate, start and frame count found in the text,
 * and an edit callback can change them before the import runs. A refused file must leave the scene
 * as it was.
 */
#include "MotionIo.h"
#include "motion/ZuMoxFileWavefrontMov.h"
#include "motion/ZuMoxReaderWavefrontMov.h"
#include "motion/ZuMoxWriterWavefrontMov.h"
#include "scene/ZuMoxTakeInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace markertest;
using bvhtest::FilterSettings;

namespace {

// File kind numbers of the reader and the writer. The two sides have separate numbers, so one
// cannot stand in for the other in ImportFile and ExportFile.
constexpr int kMovReader = 15;
constexpr int kMovWriter = 17;

// Three frames 0.04 s apart, which is 25 per second. Column k holds the value k on each line, so a
// key's value tells which column it came from.
const std::string kThreeLines = "0 1 2 3\n0.04 1 2 3\n0.08 1 2 3\n";

class ZuMoxReaderWavefrontMovTest : public TextWriterTest
{
protected:
    // The result is indexed by curve: 0 to 2 translation, 3 to 5 rotation, 6 to 8 scaling, each as
    // x, y, z. A channel that was switched off shows up as an empty curve.
    static std::vector<std::vector<float>> Track(ZuMoxSceneContainer* in, const char* name)
    {
        return TransformKeys(in, name);
    }

    // The options GetReadOptions gives for the text.
    ZuStreamOptionsMotion* OptionsOf(ZuMoxReaderWavefrontMov& reader, const std::string& text)
    {
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a pointer.
        EXPECT_TRUE(reader.FileOpen(Write("options.mov", text).c_str()));
        return static_cast<ZuStreamOptionsMotion*>(reader.GetReadOptions(true));
    }

    // Options 0, 1 and 2 switch translation, rotation and scaling. The flags are captured by value
    // because the returned edit runs after this call has ended.
    static OptionsEdit Switches(int t, int r, int s)
    {
        return [=](ZuStreamOptionsMotion& o) {
            o.SetOption(0, t);
            o.SetOption(1, r);
            o.SetOption(2, s);
        };
    }
};

TEST_F(ZuMoxReaderWavefrontMovTest, ColumnsNodesAndSwitches)
{
    // With the filters off, a curve of equal values keeps all its keys, which the comparisons
    // below count on.
    FilterSettings off(0, false);
    const std::string path = Write("three.mov", kThreeLines);
    // Four columns make no node of nine values.
    ASSERT_TRUE(ImportFile(manager, scene, kMovReader, path));
    // The reference node is made even when no marker node comes out of the columns.
    ZuMoxNode* reference = scene->GetRootNode()->GetChild(0);
    ASSERT_TRUE(reference);
    EXPECT_STREQ(reference->GetName(), "Model::MOV:reference");
    EXPECT_EQ(reference->GetChildCount(), 0);
    // Translation alone: one node of three keys on each translation curve.
    ZuMoxSceneContainer* one = manager->CreateSceneContainer();
    // With translation alone a node takes three columns, so the same text that made no node before
    // now makes exactly one.
    ASSERT_TRUE(ImportFile(manager, one, kMovReader, path, Switches(1, 0, 0)));
    ASSERT_EQ(one->GetRootNode()->GetChild(0)->GetChildCount(), 1);
    EXPECT_STREQ(one->GetRootNode()->GetChild(0)->GetChild(0)->GetName(), "Model::Marker0");
    const std::vector<std::vector<float>> track = Track(one, "Marker0");
    EXPECT_EQ(track[0], (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(track[2], (std::vector<float>{3, 3, 3}));
    EXPECT_TRUE(track[3].empty());
    EXPECT_TRUE(track[6].empty());
    // The take is named after the file, without its extension. Its stop is the time of the last
    // row: 0.08 s, or two periods of a 25th of a second.
    ZuMoxTakeInfo* info = one->GetTakeInfo("three");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->mLocalTimeSpan.GetStop().Get(), 2 * (ZuTimeTicksPerSecond / 25));

    // The fixture: every switch, one node; the time column is not keyed.
    ZuMoxSceneContainer* walk = manager->CreateSceneContainer();
    ASSERT_TRUE(ImportFile(manager, walk, kMovReader, Write("walk.mov", FixtureBytes("walk.mov"))));
    const std::vector<std::vector<float>> all = Track(walk, "Marker0");
    EXPECT_EQ(all[0], (std::vector<float>{1, 1.5f, 2, 2.5f}));
    EXPECT_EQ(all[4], (std::vector<float>{20, 21, 22, 23}));
    EXPECT_EQ(all[8], (std::vector<float>{1, 2, 3, 4}));
    // Rotation and scaling: the columns run on from node to node.
    ZuMoxSceneContainer* two = manager->CreateSceneContainer();
    // Two switches on make six columns per node, so the twelve values fill two nodes. Marker1
    // starts at column 7 with its x rotation, and its last curve, z scaling, takes column 12.
    ASSERT_TRUE(ImportFile(manager, two, kMovReader, Write("two.mov", "0 1 2 3 4 5 6 7 8 9 10 11 12\n"),
                           Switches(0, 1, 1)));
    EXPECT_EQ(Track(two, "Marker0")[3], std::vector<float>{1});
    EXPECT_EQ(Track(two, "Marker0")[6], std::vector<float>{4});
    EXPECT_EQ(Track(two, "Marker1")[3], std::vector<float>{7});
    EXPECT_EQ(Track(two, "Marker1")[8], std::vector<float>{12});
}

TEST_F(ZuMoxReaderWavefrontMovTest, RateStartAndFrames)
{
    // The rate expected where the times hold no positive step to derive one from.
    const double fallback = ZuTime::GetFrameRate(ZuTime::GetGlobalTimeMode());
    // The rate follows from the step between differing times, not from the span divided by the
    // lines. In the repeated case the times 1, 1, 1.5, 1.5, 2 step by 0.5, giving a rate of 2,
    // while the repeated lines still count as frames, five in all. Blank lines are not frames.
    const struct
    {
        const char* what;
        std::string text;
        double rate;
        double start;
        int frames;
    } cases[] = {
        {"steps of 0.04", "0 1\n0.04 1\n0.08 1\n0.12 1\n", 25.0, 0.0, 4},
        {"a repeated time", "1 1\n1 1\n1.5 1\n1.5 1\n2 1\n", 2.0, 1.0, 5},
        {"all one time", "2 1\n2 1\n", fallback, 2.0, 2},
        {"one line", "0.5 1\n", fallback, 0.5, 1},
        {"falling times", "1 1\n0.5 1\n", fallback, 1.0, 2},
        {"blank lines between", "0 1\n\n\n0.04 1\n", 25.0, 0.0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZuMoxReaderWavefrontMov reader(manager);
        ZuStreamOptionsMotion* options = OptionsOf(reader, c.text);
        ASSERT_TRUE(options);
        EXPECT_NEAR(options->GetFrameRate(), c.rate, 1e-9);
        // A step of zero taken as the period would make the rate infinite, so the cases with one
        // time or falling times must still end with a finite period above zero.
        EXPECT_TRUE(std::isfinite(options->GetFramePeriod().ToSeconds()));
        EXPECT_GT(options->GetFramePeriod().Get(), 0);
        EXPECT_EQ(options->GetStart().ToSeconds(), c.start);
        EXPECT_EQ(options->GetFrameCount(), c.frames);
        EXPECT_EQ(Entries(options), Only({{0, 1}, {1, 1}, {2, 1}, {4, 0}}));
    }
}

TEST_F(ZuMoxReaderWavefrontMovTest, RowsTheFileDoesNotHold)
{
    FilterSettings off(0, false);
    // A short row is completed with zeros.
    ASSERT_TRUE(ImportFile(manager, scene, kMovReader, Write("short.mov", "0 1 2 3\n0.04 5\n"), Switches(1, 0, 0)));
    // The second line holds a time and one value. That value, 5, is the x key; y has no column
    // there and gets 0.
    EXPECT_EQ(Track(scene, "Marker0")[1], (std::vector<float>{2, 0}));

    // More frames asked than lines: keys for the rows read, the take ends at
    // the last of them.
    ZuMoxSceneContainer* more = manager->CreateSceneContainer();
    // The edit leaves option 0 alone, so the expected translation keys also show that this channel
    // is on by default.
    ASSERT_TRUE(ImportFile(manager, more, kMovReader, Write("more.mov", kThreeLines), [](ZuStreamOptionsMotion& o) {
        o.SetOption(1, 0);
        o.SetOption(2, 0);
        o.SetFrameCount(10);
    }));
    EXPECT_EQ(Track(more, "Marker0")[0].size(), 3u);
    ZuMoxTakeInfo* info = more->GetTakeInfo("more");
    ASSERT_TRUE(info);
    // Ten frames asked would end nine periods in; three rows read end two periods in.
    EXPECT_EQ(info->mLocalTimeSpan.GetStop().Get(), 2 * (ZuTimeTicksPerSecond / 25));

    // No frame asked: a take of one instant.
    ZuMoxSceneContainer* none = manager->CreateSceneContainer();
    ASSERT_TRUE(ImportFile(manager, none, kMovReader, Write("none.mov", kThreeLines), [](ZuStreamOptionsMotion& o) {
        o.SetOption(1, 0);
        o.SetOption(2, 0);
        o.SetFrameCount(0);
    }));
    info = none->GetTakeInfo("none");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->mLocalTimeSpan.GetStart().Get(), info->mLocalTimeSpan.GetStop().Get());
}

TEST_F(ZuMoxReaderWavefrontMovTest, BrokenFilesThroughTheImporter)
{
    // A first line of 2,000 numbers over 500 one-number lines: the rows would
    // hold more values than the file has bytes.
    std::string wide = "0";
    // The first line sets the width at 2,001 numbers. Over 501 lines that is 1,002,501 values,
    // against a file of 5,002 bytes, so memory reserved for the full table would be far out of
    // proportion to the input.
    for (int i = 0; i < 2000; ++i)
        wide += " 1";
    wide += "\n";
    for (int i = 0; i < 500; ++i)
        wide += "1\n";
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"a word after the numbers", "0 1 2 3 x\n0.04 1 2 3\n"},
        {"a word alone", "x\n"},
        {"rows past the file's bytes", wide},
    };
    // Puts a node into the scene first, so that there is content a failed import could disturb.
    Marked("Other");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectCorrupted(manager, scene, kMovReader, Write("broken.mov", c.text));
    }
    const std::string before = SceneState(manager, scene);
    // The text itself is well formed and was imported in other cases. With all three switches off
    // a node has no columns, and that alone causes the refusal, with a code of its own.
    ReadResult r = ReadFile(manager, scene, kMovReader, Write("off.mov", kThreeLines), Switches(0, 0, 0));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, 7);
    EXPECT_EQ(r.text, "No animation to import.");
    EXPECT_EQ(SceneState(manager, scene), before);
}

TEST_F(ZuMoxReaderWavefrontMovTest, WrittenLines)
{
    std::vector<ZuMoxNode*> nodes;
    for (int k = 0; k < 3; ++k) {
        nodes.push_back(Marked(("N" + std::to_string(k)).c_str()));
        nodes.back()->SetLocalTranslation(ZugeTVector(k + 1.0, 0.5, -2, 1));
    }
    // Only the middle node turns, and only in the second frame, so a value put into the wrong node
    // or row is noticed.
    Key(nodes[1], &ZuMoxTakeNode::GetTransformRZ, {{0.0, 0.0f}, {0.04, 45.0f}});
    const std::string path = dir.Path("out.mov");
    ASSERT_TRUE(ExportFile(manager, scene, kMovWriter, path, [](ZuStreamOptionsMotion& o) {
        o.SetFrameRate(0, 25.0);
        o.SetFrameCount(2);
    }));
    std::istringstream lines(dir.ReadBytes("out.mov"));
    std::string line;
    std::vector<std::vector<double>> rows;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\t');
        // A tab follows each number, the last one included: one time and three nodes of nine
        // values make 28.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 28);
        std::istringstream values(line);
        rows.emplace_back();
        for (double v; values >> v;)
            rows.back().push_back(v);
    }
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], 0.04);
    // Node 1: translation, rotation, scaling.
    EXPECT_EQ(std::vector<double>(rows[1].begin() + 10, rows[1].begin() + 19),
              (std::vector<double>{2, 0.5, -2, 0, 0, 45, 1, 1, 1}));

    // Channels switched off are not written; none switched on is a refusal.
    ASSERT_TRUE(ExportFile(manager, scene, kMovWriter, path, [](ZuStreamOptionsMotion& o) {
        o.SetFrameRate(0, 25.0);
        o.SetFrameCount(1);
        o.SetOption(1, 0);
        o.SetOption(2, 0);
    }));
    EXPECT_EQ(dir.ReadBytes("out.mov"), "0\t1\t0.5\t-2\t2\t0.5\t-2\t3\t0.5\t-2\t\n");
    // The writer is made directly, not through ExportFile, so that its error code and text can be
    // asked for after the failed write.
    ZuMoxWriter* writer = ZuGetWriterFactory(kMovWriter)(manager, nullptr);
    ASSERT_TRUE(writer->FileCreate(path.c_str()));
    auto* options = static_cast<ZuStreamOptionsMotion*>(writer->GetWriteOptions());
    EXPECT_EQ(Entries(writer->GetWriteOptions()), Only({{0, 1}, {1, 1}, {2, 1}, {13, 0}}));
    for (int c = 0; c < 3; ++c)
        options->SetOption(c, 0);
    EXPECT_FALSE(writer->Write(scene, options));
    EXPECT_EQ(writer->GetLastErrorCode(), 2);
    EXPECT_STREQ(writer->GetLastErrorText(), "No animation to export.");
    options->Destroy();
    delete writer;

    // Without marks the lines hold the time alone.
    for (ZuMoxNode* node : nodes)
        node->SetRootMark(false, false);
    ASSERT_TRUE(ExportFile(manager, scene, kMovWriter, path, [](ZuStreamOptionsMotion& o) {
        o.SetFrameRate(0, 25.0);
        o.SetFrameCount(2);
    }));
    EXPECT_EQ(dir.ReadBytes("out.mov"), "0\t\n0.04\t\n");
}

TEST_F(ZuMoxReaderWavefrontMovTest, ValuesRelativeToTheStartNode)
{
    // A chain root > hips > hand with only hips and hand marked: the writer
    // starts at the node FindRootNode picks, so hips is its own origin.
    ZuMoxNode* hips = Marked("Hips");
    hips->SetLocalTranslation(ZugeTVector(10, 20, 30, 1));
    ZuMoxNode* hand = Marked("Hand", hips);
    hand->SetLocalTranslation(ZugeTVector(1, 2, 3, 1));
    const std::string path = dir.Path("chain.mov");
    // Writes the first frame with translation only and returns the bytes. Option 13 chooses
    // between values relative to the start node and global ones.
    auto first = [&](int global) {
        EXPECT_TRUE(ExportFile(manager, scene, kMovWriter, path, [&](ZuStreamOptionsMotion& o) {
            o.SetFrameRate(0, 25.0);
            o.SetFrameCount(1);
            o.SetOption(1, 0);
            o.SetOption(2, 0);
            o.SetOption(13, global);
        }));
        return dir.ReadBytes("chain.mov");
    };
    EXPECT_EQ(first(0), "0\t0\t0\t0\t1\t2\t3\t\n");
    // Globally the hand is the sum of both offsets: 10 + 1, 20 + 2, 30 + 3. In the relative form
    // above, the offset of the hips drops out of both nodes.
    EXPECT_EQ(first(1), "0\t10\t20\t30\t11\t22\t33\t\n");
}

TEST_F(ZuMoxReaderWavefrontMovTest, RoundTrip)
{
    FilterSettings off(0, false);
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 random(21);
    std::uniform_real_distribution<double> value(-100.0, 100.0);
    std::vector<std::vector<float>> expected;
    for (int k = 0; k < 2; ++k) {
        ZuMoxNode* node = Marked(("N" + std::to_string(k)).c_str());
        std::vector<std::pair<double, float>> keys;
        std::vector<float> values;
        for (int j = 0; j < 5; ++j) {
            values.push_back(float(value(random)));
            keys.push_back({j / 30.0, values.back()});
        }
        Key(node, &ZuMoxTakeNode::GetTransformTY, keys);
        expected.push_back(values);
    }
    const std::string path = dir.Path("trip.mov");
    ASSERT_TRUE(ExportFile(manager, scene, kMovWriter, path, [](ZuStreamOptionsMotion& o) {
        o.SetFrameRate(0, 30.0);
        o.SetFrameCount(5);
    }));
    ZuMoxReaderWavefrontMov reader(manager);
    ASSERT_TRUE(reader.FileOpen(path.c_str()));
    auto* options = static_cast<ZuStreamOptionsMotion*>(reader.GetReadOptions(true));
    // The time of frame 1 is written as 0.0333333, and the rate read from it is about 30.00003.
    // The tolerance has to allow for the digits lost in the text.
    EXPECT_NEAR(options->GetFrameRate(), 30.0, 30.0 * 1e-5);
    EXPECT_EQ(options->GetFrameCount(), 5);
    options->Destroy();
    ZuMoxSceneContainer* back = manager->CreateSceneContainer();
    ASSERT_TRUE(ImportFile(manager, back, kMovReader, path));
    for (int k = 0; k < 2; ++k) {
        const std::vector<std::vector<float>> track = Track(back, ("Marker" + std::to_string(k)).c_str());
        ASSERT_EQ(track[1].size(), 5u);
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(track[1][size_t(j)], expected[size_t(k)][size_t(j)], std::fabs(expected[size_t(k)][size_t(j)]) * 1e-5);
        // Scaling was not keyed in the source, yet the writer fills its columns with 1 and the
        // reader turns them into one key per frame.
        EXPECT_EQ(track[6], std::vector<float>(5, 1.0f));
    }
}

TEST_F(ZuMoxReaderWavefrontMovTest, TheLocaleChangesNoByte)
{
    // Values such as 1.5 and 0.0333333 would change under a locale with a decimal comma. The bytes
    // are compared whole, so the minus sign of the zero y rotation is part of the expectation.
    EXPECT_EQ(LocaleFreeBytes(kMovWriter, "locale.mov"), "0\t1.5\t0\t0\t0\t-0\t0\t1\t1\t1\t\n"
                                                         "0.0333333\t-2.25\t0\t0\t0\t-0\t0\t1\t1\t1\t\n");
}

TEST_F(ZuMoxReaderWavefrontMovTest, AFullDiskFailsTheWrite)
{
    ExpectFullDiskFails(kMovWriter, "full.mov");
}

}  // namespace
