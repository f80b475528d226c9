#include "motion/ZuMoxFileBiovision.h"

#include "BvhFixture.h"
#include "SmallStack.h"
#include "io/ZuStreamOptionsMotion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace bvhtest;

namespace {

class ZuMoxFileBiovisionTest : public testing::Test
{
protected:
    ZuMoxFileBiovision& Open(const std::string& bytes)
    {
        dir.WriteBytes("in.bvh", bytes);
        file = std::make_unique<ZuMoxFileBiovision>(false);
        EXPECT_TRUE(file->Open(dir.Path("in.bvh").c_str(), "r"));
        return *file;
    }

    ScratchDir dir;
    std::unique_ptr<ZuMoxFileBiovision> file;
};

std::string Header(const std::string& frames, const std::string& frameTime)
{
    return "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 3 Xrotation Yrotation Zrotation\n End Site\n {\n  OFFSET 0 "
           "1 0\n }\n}\nMOTION\nFrames: " +
           frames + "\nFrame Time: " + frameTime + "\n";
}

// Joints nested to the depth, one channel each.
std::string Nested(int depth)
{
    std::string text = "HIERARCHY\nROOT J\n{\nOFFSET 0 1 0\nCHANNELS 1 Xrotation\n";
    for (int i = 1; i < depth; ++i)
        text += "JOINT J\n{\nOFFSET 0 1 0\nCHANNELS 1 Xrotation\n";
    for (int i = 0; i < depth; ++i)
        text += "}\n";
    return text + "MOTION\nFrames: 0\nFrame Time: 0.1\n";
}

TEST_F(ZuMoxFileBiovisionTest, TheWalkSegmentBySegment)
{
    ZuMoxFileBiovision& bvh = Open(FixtureBytes("walk.bvh"));
    ASSERT_TRUE(bvh.ReadHierarchy());
    struct Expected
    {
        const char* name;
        const char* parent;
        std::vector<int> channels;
        double offset[3];
        bool endSite;
    };
    const Expected expected[] = {
        {"Hips", nullptr, {0, 1, 2, 5, 3, 4}, {0, 0, 0}, false},
        {"Chest", "Hips", {3, 4, 5}, {0, 10, 0}, false},
        {"Neck", "Chest", {3, 5, 4}, {0, 10, 0}, false},
        {"Head", "Neck", {4, 3, 5}, {0, 5, 1}, false},
        {"End", "Head", {}, {0, 4, 0}, true},
        {"LeftLeg", "Hips", {4, 5, 3}, {3, 0, 0}, false},
        {"LeftFoot", "LeftLeg", {5, 3, 4}, {0, -9, 0}, false},
        {"End", "LeftFoot", {}, {0, 0, 2}, true},
        {"RightLeg", "Hips", {5, 4, 3}, {-3, 0, 0}, false},
        {"Slider", "RightLeg", {0, 1, 2}, {0, -9, 0}, false},
        {"End", "Slider", {}, {1, -2, 0.5}, true},
    };
    const auto& segments = bvh.GetSegments();
    ASSERT_EQ(segments.size(), std::size(expected));
    for (size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const ZuBvhSegment& s = *segments[i];
        EXPECT_STREQ(s.name, expected[i].name);
        EXPECT_STREQ(s.parent ? s.parent->name : nullptr, expected[i].parent);
        EXPECT_EQ(std::vector<int>(s.channels, s.channels + s.channelCount), expected[i].channels);
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(s.offset[a], expected[i].offset[a]);
        EXPECT_EQ(s.offset[3], 1.0);
        EXPECT_EQ(s.isEndSite, expected[i].endSite);
        if (s.parent) {
            EXPECT_NE(std::find(s.parent->children.begin(), s.parent->children.end(), &s), s.parent->children.end());
        }
    }
    EXPECT_EQ(segments[0]->children.size(), 3u);
    EXPECT_EQ(bvh.GetTotalChannelCount(), 27);
    EXPECT_EQ(bvh.GetFrameCount(), 4);
    EXPECT_DOUBLE_EQ(bvh.GetFrameTime(), 0.0333333);

    // The same without the blank lines, in CRLF, with a name cut, a
    // lower-case channel and a second word after a joint's name.
    const size_t count = segments.size();
    std::string other = FixtureBytes("walk.bvh");
    for (size_t at = other.find("\n\n"); at != std::string::npos; at = other.find("\n\n"))
        other.erase(at, 1);
    std::string crlf;
    for (char c : other)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    crlf.replace(crlf.find("JOINT Chest"), 11, "JOINT " + std::string(200, 'c') + " Arm");
    crlf.replace(crlf.find("Xrotation Yrotation Zrotation"), 9, "xrotation");
    ZuMoxFileBiovision& again = Open(crlf);
    ASSERT_TRUE(again.ReadHierarchy());
    ASSERT_EQ(again.GetSegments().size(), count);
    EXPECT_EQ(std::string(again.GetSegments()[1]->name), std::string(127, 'c'));
    EXPECT_EQ(again.GetSegments()[1]->channels[0], 3);
    EXPECT_EQ(again.GetTotalChannelCount(), 27);
}

TEST_F(ZuMoxFileBiovisionTest, MotionHeaderIntoTheOptions)
{
    struct Case
    {
        const char* frames;
        const char* frameTime;
        int count;
        double rate;       // in the options afterwards; 0 keeps the options' own
        double frameTimeAfter;  // 0: as read
    };
    const Case cases[] = {
        {"3", "0.0333333", 3, 30, 0}, {"3", "0.0083333", 3, 120, 0}, {"3", "0", 3, 0, -1},
        {"3", "1e-300", 3, 0, -1},    {"3", "10", 3, -2, 0},        {"-5", "0.04", 0, 25, 0},
        {"3", "-0.5", 3, 0, -1},      {"3", "1e400", 3, 0, -1},     {"3", "0.4", 3, 2.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frames) + " " + c.frameTime);
        ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
        ASSERT_TRUE(options);
        options->SetFrameRate(0, 24.0);
        const double before = options->GetFrameRate();
        ZuMoxFileBiovision& bvh = Open(Header(c.frames, c.frameTime));
        ASSERT_TRUE(bvh.ReadOptions(options));
        EXPECT_EQ(options->GetOption(8), 1);
        EXPECT_EQ(options->GetFrameCount(), c.count);
        EXPECT_EQ(bvh.GetFrameCount(), c.count);
        if (c.rate > 0) {
            EXPECT_DOUBLE_EQ(options->GetFrameRate(), c.rate);
        } else if (c.rate == 0) {
            EXPECT_DOUBLE_EQ(options->GetFrameRate(), before);
            EXPECT_DOUBLE_EQ(bvh.GetFrameTime(), 1.0 / before);
        } else {
            // A rate of 0: the global mode and its rate.
            EXPECT_GT(options->GetFrameRate(), 0.0);
            EXPECT_GT(options->GetFramePeriod().Get(), 0);
        }
        options->Destroy();
    }
    // The header alone, without options.
    ZuMoxFileBiovision& bvh = Open(Header("-5", "0.5"));
    ASSERT_TRUE(bvh.ReadHierarchy());
    EXPECT_EQ(bvh.GetFrameCount(), 0);
    EXPECT_EQ(bvh.GetFrameTime(), 0.5);
    ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
    ZuMoxFileBiovision& none = Open("HIERARCHY\n");
    EXPECT_FALSE(none.ReadOptions(options));
    EXPECT_EQ(options->GetOption(8), 1);
    options->Destroy();
}

TEST_F(ZuMoxFileBiovisionTest, BrokenHierarchies)
{
    const std::string root = "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 0\n";
    const std::string tail = "}\nMOTION\nFrames: 1\nFrame Time: 0.1\n";
    struct Case
    {
        const char* name;
        std::string bytes;
        bool read;
    };
    const Case cases[] = {
        {"good", root + tail, true},
        {"no HIERARCHY", "ROOT Hips\n{\n}\n", false},
        {"ROOT without a name", "HIERARCHY\nROOT\n{\n OFFSET 0 0 0\n CHANNELS 0\n" + tail, false},
        {"missing {", "HIERARCHY\nROOT Hips\n OFFSET 0 0 0\n CHANNELS 0\n" + tail, false},
        {"OFFSET of two", "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0\n CHANNELS 0\n" + tail, false},
        {"CHANNELS 7", "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 7 Xposition Yposition Zposition "
                       "Xrotation Yrotation Zrotation Xrotation\n" + tail, false},
        {"CHANNELS -1", "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS -1\n" + tail, false},
        {"CHANNELS short", "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 2 Xrotation\n" + tail, false},
        {"unknown channel", "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 1 Xscale\n" + tail, false},
        {"End Site without {", root + " End Site\n  OFFSET 0 0 0\n }\n" + tail, false},
        {"End Site without }", root + " End Site\n {\n  OFFSET 0 0 0\n" + tail, false},
        {"second OFFSET", root + " OFFSET 0 0 0\n" + tail, false},
        {"end inside a block", root + " JOINT A\n {\n  OFFSET 0 0 0\n  CHANNELS 0\n", false},
        {"no MOTION", root + "}\n", false},
        {"MOTION without frames", root + "}\nMOTION\nFrame Time: 0.1\n", false},
        {"1,000 deep", Nested(1000), true},
        {"1,025 deep", Nested(1025), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMoxFileBiovision& bvh = Open(c.bytes);
        EXPECT_EQ(bvh.ReadHierarchy(), c.read);
    }
}

TEST_F(ZuMoxFileBiovisionTest, DeepFilesNeedNoStack)
{
    // Refused or read, a deep file costs no stack: a thread with a small
    // one parses both.
    dir.WriteBytes("deep.bvh", Nested(2000));
    dir.WriteBytes("deep1000.bvh", Nested(1000));
    const std::string paths[2] = {dir.Path("deep.bvh"), dir.Path("deep1000.bvh")};
    bool read[2] = {true, false};
    ASSERT_TRUE(scenetest::RunOnSmallStack([&] {
        for (int i = 0; i < 2; ++i) {
            ZuMoxFileBiovision bvh(false);
            read[i] = bvh.Open(paths[i].c_str(), "r") && bvh.ReadHierarchy();
        }
    }));
    EXPECT_FALSE(read[0]);
    EXPECT_TRUE(read[1]);
}

TEST_F(ZuMoxFileBiovisionTest, WritesTheGrammarItReads)
{
    const std::string path = dir.Path("out.bvh");
    {
        ZuMoxFileBiovision bvh(false);
        ASSERT_TRUE(bvh.Open(path.c_str(), "w"));
        bvh.WriteJointHeader("Hips", true, ZugeTVector(0.000004, 0.00002, -1.5, 1), 0, true, false);
        bvh.WriteJointHeader("Spine", false, ZugeTVector(0, 10, 0, 1), 1, true, true);
        bvh.WriteJointHeader("Arm", false, ZugeTVector(1, 2, 3, 1), 2, false, false);
        bvh.WriteEndSite(ZugeTVector(0, 1, 0, 1), 3);
        bvh.WriteCloseBrace(2);
        bvh.WriteCloseBrace(1);
        bvh.WriteCloseBrace(0);
        bvh.WriteMotionHeader(1, 0.0333333);
        const double rotation[3] = {1, 2, 3};
        bvh.BeginFrame();
        bvh.WriteJointValues(true, ZugeTVector(4, 5, 6, 1), rotation, true);
        bvh.WriteJointValues(false, ZugeTVector(0, 0, 0, 1), rotation, true);
        bvh.WriteJointValues(false, ZugeTVector(7, 8, 9, 1), rotation, false);
        bvh.EndFrame();
        EXPECT_TRUE(bvh.Flush());
    }
    const std::string expected =
        "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 2e-05 -1.5\n"
        "  CHANNELS 6 Xposition Yposition Zposition Zrotation Yrotation Xrotation\n"
        "  JOINT Spine\n  {\n    OFFSET 0 10 0\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
        "    JOINT Arm\n    {\n      OFFSET 1 2 3\n"
        "      CHANNELS 6 Xposition Yposition Zposition Zrotation Yrotation Xrotation\n"
        "      End Site\n      {\n        OFFSET 0 1 0\n      }\n    }\n  }\n}\n"
        "MOTION\nFrames:\t1\nFrame Time:\t0.0333333\n"
        "4 5 6 3 2 1 3 2 1 7 8 9 3 2 1 \n";
    EXPECT_EQ(dir.ReadBytes("out.bvh"), expected);
    ZuMoxFileBiovision bvh(false);
    ASSERT_TRUE(bvh.Open(path.c_str(), "r"));
    ASSERT_TRUE(bvh.ReadHierarchy());
    EXPECT_EQ(bvh.GetSegments().size(), 4u);
    EXPECT_EQ(bvh.GetTotalChannelCount(), 15);
}

}  // namespace
