#include "motion/ZuMoxReaderMotionAnalysisHtr.h"

#include "HeapLargestRequest.h"
#include "HtrFixture.h"
#include "SmallStack.h"
#include "TimeBound.h"
#include "curves/ZuFCurve.h"
#include "io/ZuMoxImporter.h"
#include "scene/ZuMoxNodeLimitsHelper.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxTakeInfo.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace bvhtest;
using namespace htrtest;
using namespace rowmatrix;

namespace {

const std::vector<int> kParents = {-1, 0, 1};
const std::vector<Columns> kBase = {
    {{100, 900, 20}, {10, -20, 30}}, {{40, -60, 10}, {0, 15, -10}}, {{0, -420, 0}, {20, -10, 5}}};
const std::vector<double> kLengths = {120, 420, 380};
const std::vector<std::vector<Columns>> kFrames = {
    {{{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}},
    {{{10, -5, 3}, {5, 10, -15}}, {{0, 0, 0}, {20, 0, 10}}, {{0, 0, 0}, {0, 0, 60}}},
    {{{20, -10, 6}, {10, 20, -30}}, {{0, 0, 0}, {40, -10, 20}}, {{0, 0, 0}, {-5, 15, 90}}},
};
const char* const kNames[] = {"Pelvis", "Thigh", "Shin"};

class ZuMoxReaderMotionAnalysisHtrTest : public HtrTest
{
protected:
    // The structure of the text, in a file object of its own.
    bool Parse(const std::string& text, ZuMoxFileMotionAnalysisHtr& file)
    {
        return file.Open(Write("parse.htr", text).c_str(), "r") && file.ReadStructure();
    }

    ZuMoxTakeNode* Take(const char* name) { return Find(name)->GetCurrentTakeNode(); }

    std::vector<std::array<double, 3>> Origins(int frame)
    {
        std::vector<std::array<double, 3>> origins;
        for (const char* name : kNames) {
            const ZugeTVector t = Find(name)->EvaluateGlobalTransform(ZuTime(period.Get() * frame)).GetTranslation();
            origins.push_back({t[0], t[1], t[2]});
        }
        return origins;
    }
};

TEST_F(ZuMoxReaderMotionAnalysisHtrTest, SegmentsOfEachVariant)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> edits;
        double unit;    // centimetres per file length
        double angle;   // degrees per file angle
        const char* order;
        int axis;
    };
    const double degrees = 57.29577951308232;
    const std::vector<Case> cases = {
        {"as written", {}, 0.1, 1.0, "ZYX", 1},
        {"inches at scale 2", {{"CalibrationUnits mm", "CalibrationUnits in"}, {"ScaleFactor 1.0", "ScaleFactor 2"}},
         1.27, 1.0, "ZYX", 1},
        {"radians", {{"RotationUnits Degrees", "RotationUnits Radians"}}, 0.1, degrees, "ZYX", 1},
        {"YXZ", {{"EulerRotationOrder ZYX", "EulerRotationOrder YXZ"}}, 0.1, 1.0, "YXZ", 1},
        {"XZY", {{"EulerRotationOrder ZYX", "EulerRotationOrder XZY"}}, 0.1, 1.0, "XZY", 1},
        {"ZXY", {{"EulerRotationOrder ZYX", "EulerRotationOrder ZXY"}}, 0.1, 1.0, "ZXY", 1},
        {"YZX", {{"EulerRotationOrder ZYX", "EulerRotationOrder YZX"}}, 0.1, 1.0, "YZX", 1},
        {"XYZ", {{"EulerRotationOrder ZYX", "EulerRotationOrder XYZ"}}, 0.1, 1.0, "XYZ", 1},
        {"bone axis X", {{"BoneLengthAxis Y", "BoneLengthAxis X"}}, 0.1, 1.0, "ZYX", 0},
        {"bone axis Z", {{"BoneLengthAxis Y", "BoneLengthAxis Z"}}, 0.1, 1.0, "ZYX", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = Arm();
        for (const auto& [from, to] : c.edits)
            text = Replace(text, from, to);
        ZuMoxFileMotionAnalysisHtr file(false);
        ASSERT_TRUE(Parse(text, file));
        ASSERT_EQ(file.GetSegments().size(), 3u);
        double first[3] = {0, 0, 0};
        first[c.axis] = 1.0;
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(file.boneAxisMatrix[a], first[a], 1e-12) << a;
        for (size_t s = 0; s < 3; ++s) {
            const ZuMoxHtrSegment& segment = *file.GetSegments()[s];
            EXPECT_STREQ(segment.name.Buffer(), kNames[s]);
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(segment.baseTranslation[a], kBase[s].t[a] * c.unit, 1e-9) << s << a;
            double r[3];
            for (int a = 0; a < 3; ++a)
                r[a] = kBase[s].r[a] * c.angle;
            EXPECT_TRUE(Near(FromLibrary(segment.baseRotation), FileTurn(r, c.order), 1e-9)) << s;
            EXPECT_NEAR(segment.length, kLengths[s] * c.unit, 1e-9);
        }
    }
}

TEST_F(ZuMoxReaderMotionAnalysisHtrTest, KeysAndWorldOriginsWithThePassOnAndOff)
{
    FilterSettings off(0, false);
    // The pass leaves the scaling curves as the read made them.
    std::vector<int> scalingStamps[2];
    for (const char* pass : {"No", "Yes"}) {
        SCOPED_TRACE(pass);
        SetPass(pass);
        manager->DestroyAllObjects();
        scene = manager->CreateSceneContainer();
        ASSERT_TRUE(Read(Write("arm.htr", Arm()))) << code;
        EXPECT_STREQ(scene->GetCurrentTakeName(), "arm");
        for (size_t f = 0; f < kFrames.size(); ++f) {
            SCOPED_TRACE(f);
            const auto expected = ForwardKinematics(kParents, kBase, kFrames[f], "ZYX", 0.1);
            const auto origins = Origins(int(f));
            for (size_t s = 0; s < 3; ++s)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(origins[s][size_t(c)], expected[s][size_t(c)], 1e-3) << kNames[s] << c;
        }
        ZuMoxTakeNode* thigh = Take("Thigh");
        ZuMoxTakeNode* shin = Take("Shin");
        for (const char* name : kNames) {
            ZuMoxTakeNode* take = Take(name);
            for (ZuFCurve* curve : {take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()}) {
                ASSERT_NE(curve, nullptr);
                scalingStamps[std::string(pass) == "Yes"].push_back(curve->GetUpdateStamp());
            }
        }
        if (std::string(pass) == "No") {
            // Frame 2 of the thigh: its turn, then the base turn.
            const Mat expected = Times(FileTurn(kFrames[1][1].r, "ZYX"), FileTurn(kBase[1].r, "ZYX"));
            const Mat keyed = EulerXYZ(thigh->GetTransformRX()->KeyGetValue(1), thigh->GetTransformRY()->KeyGetValue(1),
                                       thigh->GetTransformRZ()->KeyGetValue(1));
            EXPECT_TRUE(Near(keyed, expected, 1e-5));
            EXPECT_NEAR(thigh->GetTransformTY()->KeyGetValue(1), -6.0, 1e-5);
            // The end node along the bone axis at the segment's length.
            const ZugeTVector end = Find("Shin_End")->GetLocalTranslation();
            EXPECT_NEAR(end[1], 38.0, 1e-9);
            EXPECT_NEAR(end[0], 0.0, 1e-9);
        } else {
            // The base pose keys no turn.
            for (ZuMoxTakeNode* take : {Take("Pelvis"), thigh, shin}) {
                EXPECT_NEAR(take->GetTransformRX()->KeyGetValue(0), 0.0, 1e-4);
                EXPECT_NEAR(take->GetTransformRY()->KeyGetValue(0), 0.0, 1e-4);
                EXPECT_NEAR(take->GetTransformRZ()->KeyGetValue(0), 0.0, 1e-4);
            }
            // The end node along the first row of the parent's axis.
            ZuMoxNodeLimitsHelper limits(Find("Shin")->GetLimits());
            const ZugeTVector axis = limits.GetRotationAxis();
            const Mat turn = EulerXYZ(axis[0], axis[1], axis[2]);
            const ZugeTVector end = Find("Shin_End")->GetLocalTranslation();
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(end[c], turn[0][size_t(c)] * limits.GetAxisLen(), 1e-9);
        }
    }
    EXPECT_EQ(scalingStamps[1], scalingStamps[0]);
}

TEST_F(ZuMoxReaderMotionAnalysisHtrTest, TheSettingsFileDecidesThePass)
{
    struct Case
    {
        const char* value;
        bool on;
    };
    for (const Case& c : {Case{nullptr, true}, Case{"yes", true}, Case{"YES", true}, Case{"No", false},
                          Case{"Yes please", false}}) {
        SCOPED_TRACE(c.value ? c.value : "absent");
        SetPass(c.value);
        ZuMoxFileMotionAnalysisHtr file(false);
        EXPECT_EQ(file.GetMinimizeRotationOffset(), c.on);
    }
}

TEST_F(ZuMoxReaderMotionAnalysisHtrTest, ReaderEdgeCases)
{
    FilterSettings off(0, false);
    SetPass("No");
    {
        SCOPED_TRACE("reference node");
        ASSERT_TRUE(Read(Write("arm.htr", Arm())));
        ZuMoxNode* holder = scene->GetRootNode()->FindChild("HTR:reference", false);
        ASSERT_TRUE(holder);
        EXPECT_EQ(Find("Pelvis")->GetParent(), holder);
        // Limits whatever option 10 says.
        ZuMoxNodeLimitsHelper limits(Find("Thigh")->GetLimits());
        EXPECT_FALSE(limits.GetAuto(1));
        EXPECT_EQ(limits.GetMin(1)[1], -150.0);
        EXPECT_EQ(limits.GetMax(1)[0], 180.0);
        EXPECT_DOUBLE_EQ(limits.GetAxisLen(), 42.0);
        ZuMoxTakeInfo* info = scene->GetTakeInfo("arm");
        ASSERT_TRUE(info);
        EXPECT_EQ(info->mLocalTimeSpan.GetStop().Get(), 2 * period.Get());
        // A take of that name already there: no number.
        ZuMoxSceneContainer* again = manager->CreateSceneContainer();
        ASSERT_TRUE(Read(Write("arm.htr", Arm()), 1, again));
        ASSERT_TRUE(Read(Write("arm.htr", Arm()), 0, again)) << code;
    }
    {
        SCOPED_TRACE("no reference node");
        ZuMoxSceneContainer* plain = manager->CreateSceneContainer();
        ASSERT_TRUE(Read(Write("arm.htr", Arm()), 0, plain));
        EXPECT_FALSE(plain->GetRootNode()->FindChild("HTR:reference", true));
        ZuMoxNode* pelvis = plain->GetRootNode()->FindChild("Pelvis", false);
        ASSERT_TRUE(pelvis);
        EXPECT_STREQ(pelvis->GetCurrentTakeNode()->GetName(), "arm");
        ASSERT_EQ(plain->GetPoseCount(), 1);
        // Named after the scene root; the pose's own namespace replaces the node's.
        EXPECT_STREQ(plain->GetPose(0)->GetName(), "Pose::RootNode_RESTPOSE");
    }
    {
        SCOPED_TRACE("a lowered frame count");
        ZuMoxSceneContainer* fewer = manager->CreateSceneContainer();
        ASSERT_TRUE(Read(Write("arm.htr", Arm()), 1, fewer, 2));
        ZuMoxNode* shin = fewer->GetRootNode()->FindChild("Shin", true);
        EXPECT_EQ(shin->GetCurrentTakeNode()->GetTransformRZ()->KeyGetCount(), 2);
    }
}

TEST_F(ZuMoxReaderMotionAnalysisHtrTest, BrokenFiles)
{
    SetPass("No");
    const std::string arm = Arm();
    struct Case
    {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"scale 0", Replace(arm, "ScaleFactor 1.0", "ScaleFactor 0")},
        {"scale -1", Replace(arm, "ScaleFactor 1.0", "ScaleFactor -1")},
        {"scale nan", Replace(arm, "ScaleFactor 1.0", "ScaleFactor 1e999")},
        {"rate 0", Replace(arm, "DataFrameRate 30", "DataFrameRate 0")},
        {"rate -30", Replace(arm, "DataFrameRate 30", "DataFrameRate -30")},
        {"a frame line without scale", Replace(arm, "2\t0\t0\t0\t20\t0\t10\t1.0", "2\t0\t0\t0\t20\t0\t10")},
        {"a block naming no segment", Replace(arm, "[Thigh]\n1", "[Knee]\n1")},
        {"two roots", Replace(arm, "Thigh\tPelvis", "Thigh\tGLOBAL")},
        {"parents in a cycle", Replace(arm, "Thigh\tPelvis", "Thigh\tShin")},
        {"its own parent", Replace(arm, "Shin\tThigh", "Shin\tShin")},
        {"end of file first", "[EndOfFile]\n" + arm},
        {"end of file inside the header", arm.substr(0, arm.find("ScaleFactor"))},
        {"base positions out of order", Replace(Replace(arm, "Thigh\t40", "Tmp\t40"), "Shin\t0\t-420", "Thigh\t0\t-420")},
        {"more segments than lines", Replace(arm, "NumSegments 3", "NumSegments 4")},
        {"an unknown order", Replace(arm, "EulerRotationOrder ZYX", "EulerRotationOrder ZZZ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->DestroyAllObjects();
        scene = manager->CreateSceneContainer();
        EXPECT_FALSE(Read(Write("broken.htr", c.text)));
        EXPECT_EQ(code, 0);
    }
    {
        SCOPED_TRACE("a count of 2147483647 frames over two lines a block");
        std::string text = Replace(arm, "NumFrames 3", "NumFrames 2147483647");
        text = Replace(text, "3\t20\t-10\t6\t10\t20\t-30\t1.0\n", "");
        HeapLargestRequest largest;
        EXPECT_FALSE(Read(Write("huge.htr", text)));
        EXPECT_EQ(code, 0);
        EXPECT_LT(HeapLargestRequest::Largest(), 1u << 20);
    }
    {
        SCOPED_TRACE("a count of 3 with four lines: the fourth skipped");
        std::string text = Replace(arm, "Shin\tThigh\n", "Shin\tThigh\nFoot\tShin\n");
        ASSERT_TRUE(Read(Write("four.htr", text))) << code;
        EXPECT_FALSE(Find("Foot"));
    }
}

TEST_F(ZuMoxReaderMotionAnalysisHtrTest, DeepHierarchiesAreRefusedOnASmallStack)
{
    SetPass("Yes");
    auto chain = [](int depth) {
        std::string text = "[Header]\nFileType htr\nDataType HTRS\nNumSegments " + std::to_string(depth) +
                           "\nNumFrames 1\nDataFrameRate 30\n[SegmentNames&Hierarchy]\n";
        for (int i = 0; i < depth; ++i)
            text += "s" + std::to_string(i) + "\t" + (i ? "s" + std::to_string(i - 1) : std::string("GLOBAL")) + "\n";
        text += "[BasePosition]\n";
        for (int i = 0; i < depth; ++i)
            text += "s" + std::to_string(i) + "\t0\t10\t0\t0\t0\t0\t10\n";
        for (int i = 0; i < depth; ++i)
            text += "[s" + std::to_string(i) + "]\n1\t0\t0\t0\t1\t2\t3\t1.0\n";
        return text + "[EndOfFile]\n";
    };
    const std::string deep = Write("deep.htr", chain(2000));
    bool refused = false;
    ASSERT_TRUE(scenetest::RunOnSmallStack([&] { refused = !Read(deep) && code == 0; }));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(Read(Write("fits.htr", chain(1000)))) << code;
}

TEST_F(ZuMoxReaderMotionAnalysisHtrTest, ThroughTheImporter)
{
    SetPass("Yes");
    ZuMoxImporter* importer = manager->CreateImporter();
    importer->SetFileKind(7);
    ASSERT_TRUE(importer->Initialize(Write("arm.htr", Arm()).c_str()));
    importer->SetFileKind(7);
    ZuStreamOptions* options = importer->GetImportOptions(false);
    ASSERT_TRUE(options);
    EXPECT_EQ(static_cast<ZuStreamOptionsMotion*>(options)->GetFrameCount(), 3);
    EXPECT_TRUE(importer->ImportScene(scene, options));
    options->Destroy();
    EXPECT_TRUE(Find("Shin_End"));
    manager->DestroyImporter(importer);
}

TEST_F(ZuMoxReaderMotionAnalysisHtrTest, DamagedCopiesEndTrueOrCorrupted)
{
    const TimeBound bound("HTR damaged copies");
    SetPass("Yes");
    const std::string arm = Arm();
    std::vector<std::string> copies;
    for (size_t at = 0; at < arm.size(); at += 23)
        copies.push_back(arm.substr(0, at));
    std::mt19937 random(3);
    for (int i = 0; i < 40; ++i) {
        std::string copy = arm;
        for (int flips = 0; flips < 3; ++flips)
            copy[random() % copy.size()] = char(random() % 256);
        copies.push_back(copy);
    }
    for (const char* by : {"NumFrames 99999999", "NumSegments 2147483647", "NumSegments -4", "NumFrames -3",
                           "DataFrameRate 999999999"}) {
        copies.push_back(Replace(arm, by[3] == 'F' ? "NumFrames 3" : by[3] == 'S' ? "NumSegments 3" : "DataFrameRate 30", by));
    }
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        manager->DestroyAllObjects();
        scene = manager->CreateSceneContainer();
        const bool read = Read(Write("damaged.htr", copies[i]));
        EXPECT_TRUE(read || code == 0) << code;
    }
}

}  // namespace
