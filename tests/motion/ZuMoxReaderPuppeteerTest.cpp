#include "MotionIo.h"
#include "base/ZuHeapFailure.h"
#include "motion/ZuMoxFilePuppeteer.h"
#include "motion/ZuMoxReaderPuppeteer.h"
#include "motion/ZuMoxWriterPuppeteer.h"
#include "scene/ZuMoxTakeInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace markertest;
using bvhtest::FilterSettings;

namespace {

constexpr int kVpmReader = 14;
constexpr int kVpmWriter = 16;

const char kTitles[] = "XTRAN\tYTRAN\tZTRAN\tXROT\tYROT\tZROT\tXSCALE\tYSCALE\tZSCALE\n"
                       "INCHES\tINCHES\tINCHES\tDEGREES\tDEGREES\tDEGREES\tPERCENT\tPERCENT\tPERCENT\n";

std::string Segment(const std::string& name, long long frames, const std::string& frameTime = "0.04")
{
    return "Segment:\t" + name + "\nFrames:\t" + std::to_string(frames) + "\nFrame Time:\t" + frameTime + "\n" + kTitles;
}

// Frame lines whose X translation counts the frames, in inches.
std::string Lines(int count, int from = 0)
{
    std::string text;
    for (int j = from; j < from + count; ++j)
        text += std::to_string(j) + "\t0\t0\t0\t0\t0\t100\t100\t100\n";
    return text;
}

class ZuMoxReaderPuppeteerTest : public TextWriterTest
{
protected:
    static std::vector<std::vector<float>> Track(ZuMoxSceneContainer* in, const char* name)
    {
        return TransformKeys(in, name);
    }

    ZuMoxWriter* NewWriter(const std::string& name)
    {
        ZuMoxWriter* writer = ZuGetWriterFactory(kVpmWriter)(manager, nullptr);
        EXPECT_TRUE(writer->FileCreate(dir.Path(name).c_str()));
        return writer;
    }
};

TEST_F(ZuMoxReaderPuppeteerTest, FixtureSegments)
{
    FilterSettings off(0, false);
    ASSERT_TRUE(ImportFile(manager, scene, kVpmReader, Write("walk.vpm", FixtureBytes("walk.vpm"))));
    ZuMoxNode* reference = scene->GetRootNode()->GetChild(0);
    ASSERT_TRUE(reference);
    EXPECT_STREQ(reference->GetName(), "Model::VPM:reference");
    EXPECT_EQ(reference->GetNodeAttribute()->GetAttributeType(), ZuMoxNodeAttribute::eOpticalReference);
    ASSERT_EQ(reference->GetChildCount(), 2);
    EXPECT_STREQ(reference->GetChild(0)->GetName(), "Model::Head");
    EXPECT_STREQ(reference->GetChild(1)->GetName(), "Model::Hand");
    EXPECT_STREQ(reference->GetChild(0)->GetCurrentTakeNode()->GetName(), "walk");
    // Inches to scene units, degrees as they are, the scale one whatever the
    // percent columns say.
    const std::vector<std::vector<float>> head = Track(scene, "Head");
    ASSERT_EQ(head.size(), 9u);
    EXPECT_EQ(head[0], (std::vector<float>{6.4516f, 2.54f, 3.81f}));
    EXPECT_EQ(head[1], (std::vector<float>{0, 5.08f, 6.35f}));
    EXPECT_EQ(head[3], (std::vector<float>{10, 15, 20}));
    EXPECT_EQ(head[4], (std::vector<float>{20, 25, 30}));
    EXPECT_EQ(head[5], (std::vector<float>{30, 35, 40}));
    for (int c = 6; c < 9; ++c)
        EXPECT_EQ(head[size_t(c)], (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(Track(scene, "Hand")[5], (std::vector<float>{0, 90, 180}));
    ZuMoxTakeInfo* info = scene->GetTakeInfo("walk");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->mLocalTimeSpan.GetStop().Get(), 2 * (ZuTimeTicksPerSecond / 25));

    ZuMoxReaderPuppeteer reader(manager);
    ASSERT_TRUE(reader.FileOpen(Write("walk.vpm", FixtureBytes("walk.vpm")).c_str()));
    auto* options = static_cast<ZuStreamOptionsMotion*>(reader.GetReadOptions(true));
    ASSERT_TRUE(options);
    EXPECT_EQ(options->GetFrameCount(), 3);
    EXPECT_EQ(options->GetFrameRate(), 25.0);
    EXPECT_EQ(Entries(options), Only({{4, 0}}));
}

TEST_F(ZuMoxReaderPuppeteerTest, FewerFramesAskedThanASegmentHolds)
{
    FilterSettings off(0, false);
    const std::string path = Write("long.vpm", Segment("A", 10) + Lines(10) + Segment("B", 10) + Lines(10, 100));
    ASSERT_TRUE(ImportFile(manager, scene, kVpmReader, path, [](ZuStreamOptionsMotion& o) { o.SetFrameCount(5); }));
    EXPECT_EQ(Track(scene, "A")[0].size(), 5u);
    const std::vector<std::vector<float>> b = Track(scene, "B");
    ASSERT_EQ(b.size(), 9u);
    EXPECT_EQ(b[0], (std::vector<float>{254, 256.54f, 259.08f, 261.62f, 264.16f}));
}

TEST_F(ZuMoxReaderPuppeteerTest, ACutOffLastSegmentIsDropped)
{
    const std::string path = Write("cut.vpm", Segment("A", 10) + Lines(10) + Segment("B", 10) + Lines(3));
    const int before = manager->GetNodeCount();
    ASSERT_TRUE(ImportFile(manager, scene, kVpmReader, path));
    EXPECT_TRUE(Find("A"));
    EXPECT_FALSE(Find("B"));
    // The reference and A.
    EXPECT_EQ(manager->GetNodeCount(), before + 2);
}

TEST_F(ZuMoxReaderPuppeteerTest, ACountFromTheFileBoundsNoReservation)
{
    // 2^31 - 1 frames declared over three lines: the room reserved and the
    // lines skipped stop at what the file holds.
    const std::string path = Write("huge.vpm", Segment("A", 2147483647) + Lines(3));
    ReadResult r = ReadFile(manager, scene, kVpmReader, path, [](ZuStreamOptionsMotion& o) { o.SetFrameCount(3); });
    ASSERT_TRUE(r.ok) << r.code;
    EXPECT_EQ(Track(scene, "A")[0].size(), 3u);
    // Asked for all of them, the segment runs out of lines and fails.
    ZuMoxSceneContainer* other = manager->CreateSceneContainer();
    r = ReadFile(manager, other, kVpmReader, path);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, 0);
}

TEST_F(ZuMoxReaderPuppeteerTest, BrokenFilesThroughTheImporter)
{
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"frame time 0", Segment("A", 1, "0") + Lines(1)},
        {"negative frame time", Segment("A", 1, "-0.04") + Lines(1)},
        {"frame time 1e-400", Segment("A", 1, "1e-320") + Lines(1)},
        {"frame time inf", Segment("A", 1, "1e400") + Lines(1)},
        {"negative frames", Segment("A", -1) + Lines(1)},
        {"no name", Segment("", 1) + Lines(1)},
        {"wrong keyword", "Segmnt:\tA\nFrames:\t1\nFrame Time:\t0.04\n" + std::string(kTitles) + Lines(1)},
        {"no column titles", "Segment:\tA\nFrames:\t1\nFrame Time:\t0.04\n"},
        {"a short first segment", Segment("A", 3) + Lines(2)},
        {"eight numbers", Segment("A", 1) + "1 2 3 4 5 6 7 8\n"},
        {"duplicate names", Segment("A", 1) + Lines(1) + Segment("A", 1) + Lines(1)},
    };
    Marked("Other");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Calls::Clear();
        ExpectCorrupted(manager, scene, kVpmReader, Write("broken.vpm", c.text));
    }
    // The duplicate is named to the user, who answered it twice above.
    EXPECT_EQ(Calls::Messages(), (std::vector<std::string>(2, "Error|Duplicate names found in broken.vpm:\n    Model::A|Ok")));
}

TEST_F(ZuMoxReaderPuppeteerTest, WrittenText)
{
    ZuMoxNode* head = Marked("ns:Head");
    head->SetLocalTranslation(ZugeTVector(2.54, 0, -5.08, 1));
    Key(head, &ZuMoxTakeNode::GetTransformRZ, {{0.0, 0.0f}, {0.04, 90.0f}});
    Marked("Left Hand");
    const std::string path = dir.Path("out.vpm");
    ASSERT_TRUE(ExportFile(manager, scene, kVpmWriter, path, [](ZuStreamOptionsMotion& o) {
        o.SetFrameRate(0, 25.0);
        o.SetFrameCount(2);
    }));
    EXPECT_EQ(dir.ReadBytes("out.vpm"), "Segment:\tHead\nFrames:\t2\nFrame Time:\t0.04\n" + std::string(kTitles) +
                                            "1\t0\t-2\t0\t-0\t0\t100\t100\t100\n"
                                            "1\t0\t-2\t0\t-0\t90\t100\t100\t100\n"
                                            "Segment:\tLeft_Hand\nFrames:\t2\nFrame Time:\t0.04\n" +
                                            kTitles +
                                            "0\t0\t0\t0\t-0\t0\t100\t100\t100\n"
                                            "0\t0\t0\t0\t-0\t0\t100\t100\t100\n");
    std::vector<std::string> progress;
    for (const std::string& p : Calls::Progress())
        if (p.find("VPM") != std::string::npos)
            progress.push_back(p);
    EXPECT_EQ(progress, (std::vector<std::string>{"Computing VPM animation frames 0", "Computing VPM animation frames 25",
                                                  "Writing VPM nodes 50", "Writing VPM nodes 75"}));

    // Without a marked node nothing is written, and that is no failure.
    head->SetRootMark(false, false);
    Find("Left Hand")->SetRootMark(false, false);
    ASSERT_TRUE(ExportFile(manager, scene, kVpmWriter, path));
    EXPECT_EQ(dir.ReadBytes("out.vpm"), "");
}

TEST_F(ZuMoxReaderPuppeteerTest, NamesWithBlanksRoundTrip)
{
    FilterSettings off(0, false);
    std::mt19937 random(8);
    std::uniform_real_distribution<double> value(-50.0, 50.0);
    const char* names[] = {"Left Hand", "Left Foot", "Right\tArm"};
    std::vector<std::vector<float>> expected;
    for (const char* name : names) {
        ZuMoxNode* node = Marked(name);
        std::vector<std::pair<double, float>> keys;
        std::vector<float> values;
        for (int j = 0; j < 3; ++j) {
            values.push_back(float(value(random)));
            keys.push_back({j / 30.0, values.back()});
        }
        Key(node, &ZuMoxTakeNode::GetTransformTY, keys);
        expected.push_back(values);
    }
    const std::string path = dir.Path("names.vpm");
    ASSERT_TRUE(ExportFile(manager, scene, kVpmWriter, path, [](ZuStreamOptionsMotion& o) {
        o.SetFrameRate(0, 30.0);
        o.SetFrameCount(3);
    }));
    ZuMoxSceneContainer* back = manager->CreateSceneContainer();
    ASSERT_TRUE(ImportFile(manager, back, kVpmReader, path));
    const char* read[] = {"Left_Hand", "Left_Foot", "Right_Arm"};
    for (int k = 0; k < 3; ++k) {
        const std::vector<std::vector<float>> track = Track(back, read[k]);
        ASSERT_EQ(track.size(), 9u) << read[k];
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(track[1][size_t(j)], expected[size_t(k)][size_t(j)], std::fabs(expected[size_t(k)][size_t(j)]) * 1e-5);
    }
}

TEST_F(ZuMoxReaderPuppeteerTest, AFailedReadLeavesTheManagerAsItWas)
{
    Marked("Other");
    const int nodes = manager->GetNodeCount();
    const int attributes = manager->GetNodeAttributeCount();
    const std::string path = Write("twice.vpm", Segment("A", 1) + Lines(1) + Segment("B", 1) + Lines(1) +
                                                    Segment("A", 1) + Lines(1));
    EXPECT_FALSE(ImportFile(manager, scene, kVpmReader, path));
    EXPECT_EQ(manager->GetNodeCount(), nodes);
    EXPECT_EQ(manager->GetNodeAttributeCount(), attributes);
    EXPECT_FALSE(manager->FindNode("Model::A", 0));
}

TEST_F(ZuMoxReaderPuppeteerTest, NoRoomForTheSamples)
{
    Marked("A");
    ZuMoxWriter* writer = NewWriter("nomemory.vpm");
    auto* options = static_cast<ZuStreamOptionsMotion*>(writer->GetWriteOptions());
    Calls::Attach(options);
    options->SetFrameRate(0, 30.0);
    options->SetFrameCount(4);
    bool ok;
    {
        ZuHeapFailure failure;
        ok = writer->Write(scene, options);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(writer->GetLastErrorCode(), 5);
    EXPECT_EQ(Calls::Messages(), std::vector<std::string>{"Error|Not enough memory to allocate animation buffer.|OK"});
    options->Destroy();
    delete writer;
}

TEST_F(ZuMoxReaderPuppeteerTest, Defaults)
{
    EXPECT_EQ(Entries(ZuMoxWriterPuppeteer(manager).GetWriteOptions()), Only({{13, 0}}));
}

TEST_F(ZuMoxReaderPuppeteerTest, TheLocaleChangesNoByte)
{
    EXPECT_EQ(LocaleFreeBytes(kVpmWriter, "locale.vpm"), "Segment:\tM\nFrames:\t2\nFrame Time:\t0.0333333\n" +
                                                         std::string(kTitles) +
                                                         "0.590551\t0\t0\t0\t-0\t0\t100\t100\t100\n"
                                                         "-0.885827\t0\t0\t0\t-0\t0\t100\t100\t100\n");
}

TEST_F(ZuMoxReaderPuppeteerTest, AFullDiskFailsTheWrite)
{
    ExpectFullDiskFails(kVpmWriter, "full.vpm");
}

}  // namespace
