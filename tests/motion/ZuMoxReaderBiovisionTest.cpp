#include "motion/ZuMoxReaderBiovision.h"

#include "BvhFixture.h"
#include "RowMatrix.h"
#include "TimeBound.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "curves/ZuFCurve.h"
#include "io/ZuMoxImporter.h"
#include "motion/ZuMoxFileBiovision.h"
#include "platform/os/OsFile.h"
#include "scene/ZuMoxNodeLimits.h"
#include "scene/ZuMoxNodeLimitsHelper.h"
#include "scene/ZuMoxSkeleton.h"
#include "scene/ZuMoxTakeInfo.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <sstream>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace bvhtest;
using namespace rowmatrix;

namespace {

class ZuMoxReaderBiovisionTest : public SceneTest
{
protected:
    // Opens and reads the file as the importer does: options twice, then
    // the read.
    bool Read(const std::string& path, int referenceOption = -2, ZuMoxReaderBiovision* into = nullptr)
    {
        return ReadBvh(manager, scene, path, referenceOption, &Message, &code, &period, into);
    }

    static int Message(const char* title, const char* text, const char* button, const char*, int, int)
    {
        messages.push_back(std::string(title) + "|" + text + "|" + button);
        return 0;
    }

    ZuMoxTakeNode* Take(const char* name) { return Find(name) ? Find(name)->GetCurrentTakeNode() : nullptr; }

    static std::vector<float> Keys(ZuFCurve* curve)
    {
        std::vector<float> keys;
        for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
            keys.push_back(curve->KeyGetValue(i));
        return keys;
    }

    ZuTime period;
    static std::vector<std::string> messages;
};

std::vector<std::string> ZuMoxReaderBiovisionTest::messages;

TEST_F(ZuMoxReaderBiovisionTest, KeysAsTheFileGivesThem)
{
    FilterSettings off(0, false);
    ASSERT_TRUE(Read(Write("walk.bvh", FixtureBytes("walk.bvh")), 1)) << code;
    ZuMoxNode* reference = scene->GetRootNode()->GetChild(0);
    ASSERT_TRUE(reference);
    EXPECT_STREQ(reference->GetName(), "Model::BVH:reference");
    ZuMoxNode* hips = reference->GetChild(0);
    ASSERT_TRUE(hips);
    EXPECT_STREQ(hips->GetName(), "Model::Hips");
    auto* skeleton = static_cast<ZuMoxSkeleton*>(hips->GetNodeAttribute());
    ASSERT_TRUE(skeleton);
    EXPECT_EQ(skeleton->GetSkeletonType(), ZuMoxSkeleton::eLimbNode);
    EXPECT_EQ(hips->GetChildCount(), 3);
    EXPECT_EQ(scene->GetCurrentTakeName(), std::string("walk"));
    ZuMoxTakeInfo* info = scene->GetTakeInfo("walk");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->mLocalTimeSpan.GetStart().Get(), 0);
    EXPECT_EQ(info->mLocalTimeSpan.GetStop().Get(), 3 * period.Get());
    EXPECT_EQ(info->mReferenceTimeSpan.GetStop().Get(), 3 * period.Get());
    EXPECT_EQ(period.Get(), ZuTimeTicksPerSecond / 30);

    ZuMoxTakeNode* take = Take("Hips");
    ASSERT_TRUE(take);
    EXPECT_STREQ(take->GetName(), "walk");
    EXPECT_EQ(Keys(take->GetTransformTX()), (std::vector<float>{1.0f, -42.23f, 60.81f, -72.59f}));
    EXPECT_EQ(Keys(take->GetTransformTY())[0], 2.0f);
    EXPECT_EQ(Keys(take->GetTransformTZ())[0], 3.0f);
    EXPECT_EQ(take->GetTransformTX()->KeyGetTime(3).Get(), 3 * period.Get());

    // Zrotation 90 alone.
    ZuMoxTakeNode* chest = Take("Chest");
    EXPECT_EQ(Keys(chest->GetTransformRX())[0], 0.0f);
    EXPECT_EQ(Keys(chest->GetTransformRY())[0], 0.0f);
    EXPECT_NEAR(Keys(chest->GetTransformRZ())[0], 90.0f, 1e-4);
    // Three rotation channels: no translation keys, the offset stays.
    EXPECT_EQ(chest->GetTransformTX()->KeyGetCount(), 0);
    ZugeTVector t = Find("Chest")->GetLocalTranslation();
    EXPECT_EQ(t[1], 10.0);
    // Positions alone are keyed.
    ZuMoxTakeNode* slider = Take("Slider");
    EXPECT_EQ(Keys(slider->GetTransformTX())[0], 4.0f);
    EXPECT_EQ(Keys(slider->GetTransformTZ())[0], 6.0f);
    EXPECT_EQ(slider->GetTransformTX()->KeyGetCount(), 4);
    // End Sites carry no keys.
    ZuMoxTakeNode* end = Take("Head_End");
    ASSERT_TRUE(end);
    EXPECT_EQ(end->GetTransformRX()->KeyGetCount(), 0);
    EXPECT_EQ(end->GetTransformTX()->KeyGetCount(), 0);
    // 179 then -179 about Z.
    std::vector<float> foot = Keys(Take("LeftFoot")->GetTransformRZ());
    EXPECT_NEAR(foot[1], 179.0f, 1e-3);
    EXPECT_NEAR(foot[2], 181.0f, 1e-3);
    // Keys are cubic, tangent 0x100, weights a third.
    ZuFCurve* curve = take->GetTransformTX();
    EXPECT_EQ(curve->KeyGetInterpolation(0), ZuFCurveKey::eInterpolationCubic);
    EXPECT_EQ(curve->KeyGetTangentMode(0), ZuFCurveKey::eTangentAuto);
}

TEST_F(ZuMoxReaderBiovisionTest, TheUnrollFilterKeepsTheTurn)
{
    FilterSettings unroll(2, true);
    ASSERT_TRUE(Read(Write("walk.bvh", FixtureBytes("walk.bvh"))));
    ZuMoxTakeNode* foot = Take("LeftFoot");
    ASSERT_TRUE(foot);
    const ZuTime t1(period.Get()), t2(2 * period.Get());
    EXPECT_NEAR(foot->GetTransformRZ()->Evaluate(t1), 179.0, 1e-3);
    EXPECT_NEAR(foot->GetTransformRZ()->Evaluate(t2), 181.0, 1e-3);
}

TEST_F(ZuMoxReaderBiovisionTest, RotationsAndPositionsAsLiteralKinematics)
{
    // Each axis turns as the base library's Euler XYZ does.
    EXPECT_TRUE(Near(AxisTurn(2, 30), EulerXYZ(0, 0, 30), 1e-15));
    EXPECT_TRUE(Near(AxisTurn(0, 30), EulerXYZ(30, 0, 0), 1e-15));
    EXPECT_TRUE(Near(AxisTurn(1, 30), EulerXYZ(0, 30, 0), 1e-15));
    const std::string bytes = FixtureBytes("walk.bvh");
    const Walk walk = ParseWalk(bytes);
    ASSERT_EQ(walk.segments.size(), 11u);
    ASSERT_EQ(walk.frames.size(), 4u);
    ASSERT_TRUE(Read(Write("walk.bvh", bytes)));
    std::vector<int> orders;
    for (size_t f = 0; f < walk.frames.size(); ++f) {
        SCOPED_TRACE(f);
        const ZuTime time(int64_t(f) * period.Get());
        std::vector<Mat> rotation(walk.segments.size());
        std::vector<std::array<double, 3>> position(walk.segments.size());
        size_t next = 0;
        for (size_t s = 0; s < walk.segments.size(); ++s) {
            const Walk::Segment& segment = walk.segments[s];
            SCOPED_TRACE(segment.name);
            // The last channel turns first.
            Mat local = Identity();
            std::array<double, 3> t = {segment.offset[0], segment.offset[1], segment.offset[2]};
            for (int channel : segment.channels) {
                const double value = walk.frames[f][next++];
                if (channel < 3)
                    t[channel] = value;
                else
                    local = Times(AxisTurn(channel - 3, value), local);
            }
            ZuMoxNode* node = Find(segment.name.c_str());
            ASSERT_TRUE(node);
            if (!segment.endSite) {
                ZuMoxTakeNode* take = node->GetCurrentTakeNode();
                const Mat keyed = EulerXYZ(take->GetTransformRX()->Evaluate(time), take->GetTransformRY()->Evaluate(time),
                                           take->GetTransformRZ()->Evaluate(time));
                EXPECT_TRUE(Near(keyed, local, 2e-6));
            }
            // World frames in row form: local then the parent's.
            if (segment.parent < 0) {
                rotation[s] = local;
                position[s] = t;
            } else {
                const Mat& pr = rotation[size_t(segment.parent)];
                const auto& pp = position[size_t(segment.parent)];
                rotation[s] = Times(local, pr);
                for (int c = 0; c < 3; ++c)
                    position[s][c] = pp[c] + t[0] * pr[0][c] + t[1] * pr[1][c] + t[2] * pr[2][c];
            }
            const ZugeAffineMatrix& global = node->EvaluateGlobalTransform(time);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(static_cast<const double*>(global)[12 + c], position[s][c], 1e-3) << c;
        }
    }
}

TEST_F(ZuMoxReaderBiovisionTest, LimitsFromTheOffsets)
{
    ASSERT_TRUE(Read(Write("walk.bvh", FixtureBytes("walk.bvh"))));
    // Chest's one child lies at (0, 10, 0).
    ZuMoxNode* chest = Find("Chest");
    ZuMoxNodeLimitsHelper helper(chest->GetLimits());
    EXPECT_DOUBLE_EQ(helper.GetAxisLen(), 10.0);
    EXPECT_FALSE(helper.GetAuto(0));
    EXPECT_FALSE(helper.GetAuto(1));
    EXPECT_EQ(helper.GetRotationType(), 0);
    for (ZugeTVector v : {chest->GetPreRotation(0), chest->GetPostRotation(0)}) {
        EXPECT_NEAR(v[0], 0.0, 1e-9);
        EXPECT_NEAR(v[1], 0.0, 1e-9);
        EXPECT_NEAR(v[2], 90.0, 1e-9);
    }
    ZugeTVector min = helper.GetMin(1), max = helper.GetMax(1);
    EXPECT_EQ(min[0], -180.0);
    EXPECT_EQ(min[1], -150.0);
    EXPECT_EQ(max[2], 150.0);
    EXPECT_EQ(helper.GetDefault(0)[1], 10.0);
    // End Sites: rotation active, no length.
    ZuMoxNodeLimitsHelper end(Find("Head_End")->GetLimits());
    EXPECT_FALSE(end.GetAuto(1));
    EXPECT_EQ(end.GetAxisLen(), 0.0);
    // The root and a joint of three children keep theirs.
    EXPECT_TRUE(ZuMoxNodeLimitsHelper(Find("Hips")->GetLimits()).GetAuto(0));
    EXPECT_TRUE(ZuMoxNodeLimitsHelper(Find("Hips")->GetLimits()).GetAuto(1));
    EXPECT_EQ(ZuMoxNodeLimitsHelper(Find("Hips")->GetLimits()).GetAxisLen(), 1.0);

    // The frame's x axis points at the child, for any direction.
    std::mt19937 random(3);
    std::normal_distribution<double> normal;
    std::vector<std::array<double, 3>> directions = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}};
    for (int i = 0; i < 200; ++i)
        directions.push_back({normal(random), normal(random), normal(random)});
    std::string text = "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 0\n";
    for (size_t i = 0; i < directions.size(); ++i) {
        const auto& d = directions[i];
        text += "JOINT J" + std::to_string(i) + "\n{\nOFFSET 0 0 0\nCHANNELS 0\nEnd Site\n{\nOFFSET " +
                std::to_string(d[0] * 3) + " " + std::to_string(d[1] * 3) + " " + std::to_string(d[2] * 3) +
                "\n}\n}\n";
    }
    text += "}\nMOTION\nFrames: 0\nFrame Time: 0.1\n";
    ASSERT_TRUE(Read(Write("directions.bvh", text)));
    for (size_t i = 0; i < directions.size(); ++i) {
        SCOPED_TRACE(i);
        ZuMoxNode* joint = Find(("J" + std::to_string(i)).c_str());
        ASSERT_TRUE(joint);
        ZugeTVector e = joint->GetPreRotation(0);
        const Mat m = EulerXYZ(e[0], e[1], e[2]);
        std::array<double, 3> d = {std::stod(std::to_string(directions[i][0] * 3)),
                                   std::stod(std::to_string(directions[i][1] * 3)),
                                   std::stod(std::to_string(directions[i][2] * 3))};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m[0][c], d[c] / length, 1e-9) << c;
        EXPECT_NEAR(ZuMoxNodeLimitsHelper(joint->GetLimits()).GetAxisLen(), length, 1e-12);
    }
}

TEST_F(ZuMoxReaderBiovisionTest, EdgeCases)
{
    const std::string hips =
        "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation "
        "Yrotation\n JOINT Head\n {\n  OFFSET 0 5 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n  End Site\n  {\n   "
        "OFFSET 0 2 0\n  }\n }\n}\nMOTION\n";
    auto frames = [](int count, int lines) {
        std::string text = "Frames: " + std::to_string(count) + "\nFrame Time: 0.04\n";
        for (int i = 0; i < lines; ++i)
            text += std::to_string(i) + " 0 0 0 0 0 0 0 " + std::to_string(i) + "\n";
        return text;
    };
    {
        SCOPED_TRACE("entry 8 off");
        ASSERT_TRUE(Read(Write("hips.bvh", hips + frames(2, 2)), 0));
        ZuMoxNode* root = scene->GetRootNode();
        ASSERT_EQ(root->GetChildCount(), 1);
        EXPECT_STREQ(root->GetChild(0)->GetName(), "Model::Hips");
        EXPECT_EQ(manager->FindNode("BVH:reference", 0), nullptr);
    }
    {
        // The scene takes a second skeleton of the same names beside the
        // first; each keeps its own take.
        SCOPED_TRACE("a second file into the same scene");
        EXPECT_TRUE(Read(Write("again.bvh", hips + frames(2, 2)), 1));
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 2);
        EXPECT_STREQ(scene->GetRootNode()->GetChild(1)->GetChild(0)->GetCurrentTakeNodeName(), "again");
    }
}

TEST_F(ZuMoxReaderBiovisionTest, EdgeCasesOfFreshScenes)
{
    FilterSettings off(0, false);
    const std::string hips =
        "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation "
        "Yrotation\n JOINT Head\n {\n  OFFSET 0 5 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n  End Site\n  {\n   "
        "OFFSET 0 2 0\n  }\n }\n}\nMOTION\n";
    auto frames = [](int count, int lines, const char* last = "") {
        std::string text = "Frames: " + std::to_string(count) + "\nFrame Time: 0.04\n";
        for (int i = 0; i < lines; ++i)
            text += std::to_string(i) + " 0 0 0 0 0 0 0 " + std::to_string(i) + "\n";
        return text + last;
    };
    struct Case
    {
        const char* name;
        std::string file;
        std::string bytes;
        int reference;
        bool read;
        int code;
        int keys;  // Hips' T X keys afterwards; -1: no Hips
    };
    const std::string dup = "HIERARCHY\nROOT Spine\n{\n OFFSET 0 0 0\n CHANNELS 0\n JOINT Spine\n {\n  OFFSET 0 1 0\n  "
                            "CHANNELS 0\n }\n}\nMOTION\nFrames: 0\nFrame Time: 0.04\n";
    const Case cases[] = {
        {"entry 8 on", "on.bvh", hips + frames(2, 2), 1, true, -1, 2},
        {"10 frames, 9 lines", "short.bvh", hips + frames(10, 9), 1, false, 0, 9},
        {"a short frame line", "cut.bvh", hips + frames(3, 2, "1 2 3\n"), 1, false, 0, 2},
        {"further numbers ignored", "long.bvh", hips + frames(1, 0, "1 2 3 4 5 6 7 8 9 10 11 12\n"), 1, true, -1, 1},
        {"fewer frames asked than given", "few.bvh", hips + frames(1, 3), 1, true, -1, 1},
        {"Frames: 2147483647 over two lines", "huge.bvh", hips + frames(2147483647, 2), 1, false, 0, 2},
        {"duplicates", "dup.bvh", dup, 1, false, 0, -1},
        {"broken", "broken.bvh", hips.substr(0, 60), 1, false, 0, -1},
        {"Default", "Default.bvh", hips + frames(2, 2), 1, true, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete manager;
        manager = ZuMoxSdkManager::Create();
        scene = manager->CreateSceneContainer();
        messages.clear();
        const int memory = ZuFCurve::GetKeyMemoryUsed();
        EXPECT_EQ(Read(Write(c.file, c.bytes), c.reference), c.read);
        if (!c.read) {
            EXPECT_EQ(code, c.code);
        }
        EXPECT_LT(ZuFCurve::GetKeyMemoryUsed() - memory, 1 << 20);
        ZuMoxTakeNode* take = Take("Hips");
        if (c.keys < 0) {
            EXPECT_EQ(take, nullptr);
        } else {
            ASSERT_TRUE(take);
            EXPECT_EQ(take->GetTransformTX()->KeyGetCount(), c.keys);
        }
    }
    // The last case: a take the nodes can have.
    EXPECT_STREQ(Take("Hips")->GetName(), "Default 1");
    EXPECT_EQ(scene->GetCurrentTakeName(), std::string("Default 1"));
    ASSERT_TRUE(Find("Head_End"));

    delete manager;
    manager = ZuMoxSdkManager::Create();
    scene = manager->CreateSceneContainer();
    messages.clear();
    EXPECT_FALSE(Read(Write("dup.bvh", dup)));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(messages, std::vector<std::string>{"Error|Duplicate names found in dup.bvh:\n    Model::Spine|Ok"});
}

TEST_F(ZuMoxReaderBiovisionTest, ErrorsOfTheReaderTable)
{
    ZuMoxReaderBiovision reader(manager);
    EXPECT_FALSE(reader.IsFileOpen());
    EXPECT_FALSE(reader.Read(scene, nullptr));
    EXPECT_EQ(reader.GetErrorCode(), 3);
    EXPECT_EQ(reader.GetReadOptions(true), nullptr);
    EXPECT_STREQ(reader.GetErrorText(), "File not opened");
    EXPECT_FALSE(reader.FileOpen(dir.Path("missing.bvh").c_str()));
    EXPECT_EQ(reader.GetErrorCode(), 3);
    EXPECT_FALSE(reader.FileClose());
    ASSERT_TRUE(reader.FileOpen(Write("walk.bvh", FixtureBytes("walk.bvh")).c_str()));
    EXPECT_TRUE(reader.IsFileOpen());
    EXPECT_FALSE(reader.Read(scene, nullptr));
    EXPECT_EQ(reader.GetErrorCode(), 6);
    EXPECT_STREQ(reader.GetErrorText(), "Stream options not set");
    ZuStreamOptions* options = reader.GetReadOptions(true);
    ASSERT_TRUE(options);
    auto* motion = static_cast<ZuStreamOptionsMotion*>(options);
    EXPECT_EQ(motion->GetFrameCount(), 4);
    EXPECT_DOUBLE_EQ(motion->GetFrameRate(), 30.0);
    options->Destroy();
    EXPECT_TRUE(reader.FileClose());

    // A read error is never the end of the file.
    const std::string path = Write("fault.bvh", FixtureBytes("walk.bvh"));
    sbos::SetReadFaultForTest(path.c_str(), 1500);
    ASSERT_TRUE(reader.FileOpen(path.c_str()));
    sbos::SetReadFaultForTest(nullptr, 0);
    EXPECT_EQ(reader.GetReadOptions(true), nullptr);
    EXPECT_EQ(reader.GetErrorCode(), 0);
    options = ZuStreamOptionsMotion::Create();
    EXPECT_FALSE(reader.Read(scene, options));
    EXPECT_EQ(reader.GetErrorCode(), 0);
    options->Destroy();
}

TEST_F(ZuMoxReaderBiovisionTest, OneBadValuePoisonsNoLaterFrame)
{
    FilterSettings off(0, false);
    const std::string text = "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n}\n"
                             "MOTION\nFrames: 4\nFrame Time: 0.1\n10 0 0\n1e400 0 0\n20 0 0\n30 0 0\n";
    ASSERT_TRUE(Read(Write("bad.bvh", text)));
    std::vector<float> z = Keys(Take("R")->GetTransformRZ());
    ASSERT_EQ(z.size(), 4u);
    EXPECT_NEAR(z[0], 10.0f, 1e-4);
    EXPECT_FALSE(std::isfinite(z[1]));
    EXPECT_NEAR(z[2], 20.0f, 1e-4);
    EXPECT_NEAR(z[3], 30.0f, 1e-4);
}

TEST_F(ZuMoxReaderBiovisionTest, ThroughTheImporter)
{
    ZuMoxImporter* importer = manager->CreateImporter();
    ASSERT_TRUE(importer);
    importer->SetFileKind(6);
    ASSERT_TRUE(importer->Initialize(Write("walk.bvh", FixtureBytes("walk.bvh")).c_str()));
    importer->SetFileKind(6);
    ZuStreamOptions* options = importer->GetImportOptions(false);
    ASSERT_TRUE(options);
    EXPECT_TRUE(importer->ImportScene(scene, options));
    options->Destroy();
    EXPECT_TRUE(Find("LeftFoot_End"));
    manager->DestroyImporter(importer);
}

TEST_F(ZuMoxReaderBiovisionTest, LongLinesInLinearTime)
{
    // 20 MB on one line: a frame line of many values read once.
    std::string text = "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 3 Zrotation Yrotation Xrotation\n}\n"
                       "MOTION\nFrames: 1\nFrame Time: 0.1\n3 2 1";
    text.reserve(20 << 20);
    while (text.size() < (20u << 20))
        text += " 123456.789";
    text += "\n";
    FilterSettings off(0, false);
    ASSERT_TRUE(Read(Write("long.bvh", text)));
    std::vector<float> z = Keys(Take("R")->GetTransformRZ());
    ASSERT_EQ(z.size(), 1u);
    EXPECT_NEAR(z[0], 3.0f, 1e-5);
}

TEST_F(ZuMoxReaderBiovisionTest, DamagedCopiesEndTrueOrCorrupted)
{
    const TimeBound bound("BVH damaged copies");
    const std::string walk = FixtureBytes("walk.bvh");
    std::vector<std::string> copies;
    for (size_t at = 0; at < walk.size(); at += 127)
        copies.push_back(walk.substr(0, at));
    std::mt19937 random(11);
    for (int i = 0; i < 25; ++i) {
        std::string copy = walk;
        for (int flips = 0; flips < 3; ++flips)
            copy[random() % copy.size()] = char(random() % 256);
        copies.push_back(copy);
    }
    for (const char* inflate : {"CHANNELS 3", "Frames: 4", "OFFSET 0.00 10.00"}) {
        for (const char* by : {"CHANNELS 6", "CHANNELS 99999999", "Frames: 2000000000", "OFFSET 1e308 1e308"}) {
            std::string copy = walk;
            size_t at = copy.find(inflate);
            copy.replace(at, std::strlen(inflate), by);
            copies.push_back(copy);
        }
    }
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        manager->DestroyAllObjects();
        scene = manager->CreateSceneContainer();
        const bool read = Read(Write("damaged.bvh", copies[i]));
        EXPECT_TRUE(read || code == 0) << code;
    }
}

}  // namespace
