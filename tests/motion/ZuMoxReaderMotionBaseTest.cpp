#include "MarkerFixture.h"

#include "io/ZuStreamOptionsMox.h"
#include "objects/ZuNameHashTable.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxTakeInfo.h"

#include <gtest/gtest.h>

#include <random>

using namespace markertest;

namespace {

ZugeTVector P(double x, double y, double z, double w = 0.0)
{
    return ZugeTVector(x, y, z, w);
}

class ZuMoxReaderMotionBaseTest : public MarkerTest
{
protected:
    // A script of m markers named M1.. over n frames at 30 a second, marker
    // i at (i, j, -j) in frame j.
    static Script Markers(int m, int n)
    {
        Script s;
        s.markers = m;
        s.frames = n;
        for (int i = 0; i < m; ++i)
            s.names.push_back("M" + std::to_string(i + 1));
        for (int j = 0; j < n; ++j) {
            std::vector<ZugeTVector> row;
            for (int i = 0; i < m; ++i)
                row.push_back(P(i, j, -j));
            s.rows.push_back(row);
        }
        return s;
    }

    // Options from the reader, changed by edit, then the read; code and the
    // options' frame count after it are kept.
    template <class Edit>
    bool Read(Script& script, Edit edit, const std::string& fileName = "walk.trc", size_t fileSize = 1 << 20)
    {
        ScriptedReader reader(manager, script);
        if (!reader.FileOpen(path(fileName, fileSize).c_str()))
            return false;
        auto* options = static_cast<ZuStreamOptionsMotion*>(reader.GetReadOptions(true));
        if (!options)
            options = ZuStreamOptionsMotion::Create();
        Calls::Attach(options);
        edit(*options);
        const bool read = reader.Read(scene, options);
        code = reader.GetErrorCode();
        text = reader.GetErrorText();
        frameCount = options->GetFrameCount();
        options->Destroy();
        return read;
    }
    bool Read(Script& script)
    {
        return Read(script, [](ZuStreamOptionsMotion&) {});
    }

    // A file of the name with size bytes, for the reader's bound.
    std::string path(const std::string& name, size_t size = 1 << 20)
    {
        if (!dir.Exists(name))
            dir.WriteBytes(name, std::string(size, 'x'));
        return dir.Path(name);
    }

    ZuMoxTakeNode* Take(const char* name)
    {
        ZuMoxNode* node = Find(name);
        return node ? node->GetCurrentTakeNode() : nullptr;
    }

    int code = -1;
    std::string text;
    int frameCount = -1;
};

TEST_F(ZuMoxReaderMotionBaseTest, NoMarkersCreateNothing)
{
    Script s = Markers(0, 3);
    const std::string before = SceneState(manager, scene);
    EXPECT_TRUE(Read(s));
    EXPECT_EQ(SceneState(manager, scene), before);
}

TEST_F(ZuMoxReaderMotionBaseTest, KeysOfEveryMarkerAndFrame)
{
    Script s = Markers(2, 3);
    s.scale = 10.0;
    s.start.SetFromSeconds(2.0);
    s.rows[1][1] = P(0.1, 0.2, 0.3, 1.0);
    ASSERT_TRUE(Read(s)) << code;
    ZuMoxNode* reference = scene->GetRootNode()->GetChild(0);
    ASSERT_TRUE(reference);
    EXPECT_STREQ(reference->GetName(), "Model::SCR:optical");
    EXPECT_EQ(reference->GetNodeAttribute()->GetAttributeType(), ZuMoxNodeAttribute::eOpticalReference);
    ASSERT_EQ(reference->GetChildCount(), 2);
    ZuMoxNode* m2 = reference->GetChild(1);
    EXPECT_STREQ(m2->GetName(), "Model::M2");
    ZuMoxMarker* marker = m2->GetMarker<ZuMoxMarker>();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->GetType(), ZuMoxMarker::eOptical);

    ZuMoxTakeNode* take = Take("M2");
    ASSERT_TRUE(take);
    EXPECT_STREQ(take->GetName(), "walk");
    // Values times the position scale, as floats.
    EXPECT_EQ(Values(take->GetTransformTX()), (std::vector<float>{10.0f, float(0.1 * 10.0), 10.0f}));
    EXPECT_EQ(Values(take->GetTransformTY()), (std::vector<float>{0.0f, float(0.2 * 10.0), 20.0f}));
    EXPECT_EQ(Values(take->GetTransformTZ()), (std::vector<float>{0.0f, float(0.3 * 10.0), -20.0f}));
    EXPECT_EQ(Values(take->GetOcclusion()), (std::vector<float>{0.0f, 1.0f, 0.0f}));
    const ZuTime period(ZuTimeTicksPerSecond / 30);
    for (ZuFCurve* curve : {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                            take->GetOcclusion()}) {
        const bool occlusion = curve == take->GetOcclusion();
        for (int j = 0; j < 3; ++j) {
            SCOPED_TRACE(j);
            // The key KeySet makes with the motion arguments.
            ZuFCurve* expected = ZuFCurve::Create();
            expected->ResizeKeyBuffer(1);
            expected->KeySet(0, ZuTime(s.start.Get() + j * period.Get()), curve->KeyGetValue(j),
                             occlusion ? ZuFCurveKey::eInterpolationConstant : ZuFCurveKey::eInterpolationCubic,
                             ZuFCurveKey::eTangentAuto, 0.0f, 0.0f, 0, ZuFCurveKey::kDefaultWeightValue,
                             ZuFCurveKey::kDefaultWeightValue, 0.0f, 0.0f);
            EXPECT_EQ(std::memcmp(curve->KeyGetPtr(j), expected->KeyGetPtr(0), sizeof(ZuFCurveKey)), 0);
            ZuFCurve::Destroy(expected);
        }
    }

    ZuMoxTakeInfo* info = scene->GetTakeInfo("walk");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->mLocalTimeSpan.GetStart().Get(), s.start.Get());
    EXPECT_EQ(info->mLocalTimeSpan.GetStop().Get(), s.start.Get() + 2 * period.Get());
    EXPECT_EQ(info->mReferenceTimeSpan.GetStop().Get(), s.start.Get() + 2 * period.Get());
    EXPECT_STREQ(scene->GetCurrentTakeName(), "walk");
}

TEST_F(ZuMoxReaderMotionBaseTest, TheTimeModeOnlyWhenTheOptionsHaveOne)
{
    for (int mode : {0, 6}) {
        SCOPED_TRACE(mode);
        manager->DestroyAllObjects();
        scene = manager->CreateSceneContainer();
        scene->GetGlobalTimeSettings()->SetTimeMode(11);
        Script s = Markers(1, 2);
        s.rate = mode == 0 ? 17.0 : 30.0;
        ASSERT_TRUE(Read(s)) << code;
        EXPECT_EQ(scene->GetGlobalTimeSettings()->GetTimeMode(), mode == 0 ? 11 : mode);
    }
}

TEST_F(ZuMoxReaderMotionBaseTest, FramesAskedBeyondTheFile)
{
    Script s = Markers(1, 100);
    ASSERT_TRUE(Read(s, [](ZuStreamOptionsMotion& o) { o.SetFrameCount(500); })) << code;
    EXPECT_EQ(frameCount, 100);
    EXPECT_EQ(Take("M1")->GetTransformTX()->KeyGetCount(), 100);
    EXPECT_EQ(Take("M1")->GetOcclusion()->KeyGetCount(), 100);
}

TEST_F(ZuMoxReaderMotionBaseTest, SamplesBeyondTheMarkersGetNodesOfTheirOwn)
{
    Script s = Markers(2, 3);
    s.rows[1].push_back(P(7, 8, 9));
    s.rows[1].push_back(P(4, 5, 6));
    s.rows[2].resize(1);
    ASSERT_TRUE(Read(s)) << code;
    ZuMoxNode* reference = scene->GetRootNode()->GetChild(0);
    ASSERT_EQ(reference->GetChildCount(), 4);
    EXPECT_STREQ(reference->GetChild(2)->GetName(), "Model::*Unnamed_3");
    EXPECT_STREQ(reference->GetChild(3)->GetName(), "Model::*Unnamed_4");
    ZuMoxTakeNode* extra = reference->GetChild(3)->GetCurrentTakeNode();
    EXPECT_EQ(Values(extra->GetTransformTX()), (std::vector<float>{0.0f, 4.0f, 0.0f}));
    EXPECT_EQ(Values(extra->GetOcclusion()), (std::vector<float>{1.0f, 0.0f, 1.0f}));
    // A frame without a declared marker's sample.
    EXPECT_EQ(Values(Take("M2")->GetOcclusion()), (std::vector<float>{0.0f, 0.0f, 1.0f}));
}

TEST_F(ZuMoxReaderMotionBaseTest, OccludedMarkersHoldTheirLastPosition)
{
    for (bool hold : {false, true}) {
        SCOPED_TRACE(hold);
        manager->DestroyAllObjects();
        scene = manager->CreateSceneContainer();
        Script s = Markers(1, 7);
        for (int j = 3; j <= 5; ++j)
            s.rows[size_t(j)][0] = P(100 + j, 0, 0, 1.0);
        ASSERT_TRUE(Read(s, [&](ZuStreamOptionsMotion& o) { o.SetOption(6, hold ? 1 : 0); })) << code;
        std::vector<float> y = Values(Take("M1")->GetTransformTY());
        if (hold)
            EXPECT_EQ(y, (std::vector<float>{0, 1, 2, 2, 2, 2, 6}));
        else
            EXPECT_EQ(y, (std::vector<float>{0, 1, 2, 0, 0, 0, 6}));
        EXPECT_EQ(Values(Take("M1")->GetOcclusion()), (std::vector<float>{0, 0, 0, 1, 1, 1, 0}));
    }
}

TEST_F(ZuMoxReaderMotionBaseTest, DuplicateNamesRenamedOrRefused)
{
    Script s = Markers(4, 2);
    s.names = {"Head", "Head", "Foot", "Head"};
    ASSERT_TRUE(Read(s, [](ZuStreamOptionsMotion& o) { o.SetOption(17, 1); })) << code;
    ASSERT_EQ(Calls::Messages().size(), 1u);
    EXPECT_EQ(Calls::Messages()[0], "Warning|Some objects have been renamed due to naming conflicts:\n"
                                    "Head  -->  Head 1\nHead  -->  Head 2\n\n\n|Ok");
    EXPECT_TRUE(Find("Head 2"));

    manager->DestroyAllObjects();
    scene = manager->CreateSceneContainer();
    Calls::Clear();
    Marked("Other");
    const std::string before = SceneState(manager, scene);
    EXPECT_FALSE(Read(s, [](ZuStreamOptionsMotion& o) { o.SetOption(17, 0); }));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text, "File is corrupted");
    ASSERT_EQ(Calls::Messages().size(), 1u);
    EXPECT_EQ(Calls::Messages()[0], "Error|Duplicate names found in walk.trc:\n    Model::Head|Ok");
    EXPECT_EQ(SceneState(manager, scene), before);
    EXPECT_FALSE(manager->FindNode("Model::SCR:optical", 0));
}

TEST_F(ZuMoxReaderMotionBaseTest, TheReferenceNodeName)
{
    for (int optical : {1, 0, -1}) {
        manager->DestroyAllObjects();
        scene = manager->CreateSceneContainer();
        Script s = Markers(1, 1);
        ASSERT_TRUE(Read(s, [&](ZuStreamOptionsMotion& o) { o.SetOption(4, optical); }));
        EXPECT_STREQ(scene->GetRootNode()->GetChild(0)->GetName(),
                     optical == 1 ? "Model::SCR:optical" : "Model::SCR:reference");
    }
}

TEST_F(ZuMoxReaderMotionBaseTest, EntriesReachTheFile)
{
    Script s = Markers(1, 2);
    ASSERT_TRUE(Read(s, [](ZuStreamOptionsMotion& o) {
        o.SetOption(5, 1);
        o.SetOption(7, 1);
    }));
    EXPECT_TRUE(s.actorPrefix);
    EXPECT_EQ(s.zeroAsOccluded, (std::vector<bool>{true, true}));
}

TEST_F(ZuMoxReaderMotionBaseTest, ProgressOfBothPhases)
{
    Script s = Markers(3, 4);
    ASSERT_TRUE(Read(s));
    EXPECT_EQ(Calls::Progress(),
              (std::vector<std::string>{"Reading animation frames 0", "Reading animation frames 12",
                                        "Reading animation frames 25", "Reading animation frames 37",
                                        "Loading animation frames in nodes 50", "Loading animation frames in nodes 66",
                                        "Loading animation frames in nodes 83"}));
}

TEST_F(ZuMoxReaderMotionBaseTest, FailuresLeaveTheSceneAsItWas)
{
    Marked("Other");
    const std::string before = SceneState(manager, scene);
    struct Case
    {
        const char* name;
        void (*edit)(Script&);
    } cases[] = {
        {"header", [](Script& s) { s.headerOk = false; }},
        {"names", [](Script& s) { s.namesOk = false; }},
        {"first frame", [](Script& s) { s.failFrame = 0; }},
        {"last frame", [](Script& s) { s.failFrame = 2; }},
        {"cannot read", [](Script& s) { s.canRead = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s = Markers(2, 3);
        c.edit(s);
        ScriptedReader reader(manager, s);
        ASSERT_TRUE(reader.FileOpen(path("f.trc").c_str()));
        ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
        options->SetFrameCount(3);
        EXPECT_FALSE(reader.Read(scene, options));
        EXPECT_EQ(reader.GetErrorCode(), 0);
        EXPECT_STREQ(reader.GetErrorText(), "File is corrupted");
        EXPECT_EQ(SceneState(manager, scene), before);
        options->Destroy();
    }

    Script s = Markers(1, 1);
    ScriptedReader reader(manager, s);
    ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
    EXPECT_FALSE(reader.Read(scene, options));
    EXPECT_EQ(reader.GetErrorCode(), 3);
    EXPECT_STREQ(reader.GetErrorText(), "File not opened");
    EXPECT_FALSE(reader.GetReadOptions(true));
    EXPECT_EQ(reader.GetErrorCode(), 3);
    EXPECT_FALSE(reader.FileClose());
    ASSERT_TRUE(reader.FileOpen(path("f.trc").c_str()));
    EXPECT_FALSE(reader.Read(scene, nullptr));
    EXPECT_EQ(reader.GetErrorCode(), 6);
    EXPECT_STREQ(reader.GetErrorText(), "Stream options not set");
    ZuStreamOptionsMox* foreign = ZuStreamOptionsMox::Create();
    EXPECT_FALSE(reader.Read(scene, foreign));
    EXPECT_EQ(reader.GetErrorCode(), 6);
    foreign->Destroy();
    EXPECT_EQ(SceneState(manager, scene), before);
    options->Destroy();
}

TEST_F(ZuMoxReaderMotionBaseTest, ReadOptionsFromTheHeader)
{
    Script s = Markers(1, 40);
    s.start.SetFromSeconds(1.5);
    s.rate = 25.0;
    ScriptedReader reader(manager, s);
    ASSERT_TRUE(reader.FileOpen(path("f.trc").c_str()));
    auto* options = static_cast<ZuStreamOptionsMotion*>(reader.GetReadOptions(false));
    ASSERT_TRUE(options);
    EXPECT_EQ(options->GetStart().Get(), s.start.Get());
    EXPECT_EQ(options->GetFrameCount(), 40);
    EXPECT_EQ(options->GetTimeMode(), 10);
    EXPECT_EQ(options->GetFrameRate(), 25.0);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(options->GetOption(i), i == 4 ? 1 : -1) << i;
    options->Destroy();
    s.headerOk = false;
    EXPECT_FALSE(reader.GetReadOptions(false));
    EXPECT_EQ(reader.GetErrorCode(), 0);
}

TEST_F(ZuMoxReaderMotionBaseTest, AFileNamedDefault)
{
    Script s = Markers(1, 2);
    ASSERT_TRUE(Read(s, [](ZuStreamOptionsMotion&) {}, "Default.trc")) << code;
    EXPECT_STREQ(Take("M1")->GetName(), "Default 1");
    EXPECT_EQ(Take("M1")->GetTransformTY()->KeyGetCount(), 2);
    EXPECT_TRUE(scene->GetTakeInfo("Default 1"));
}

TEST_F(ZuMoxReaderMotionBaseTest, KeyTimesOffTheTimeLine)
{
    Script s = Markers(1, 3);
    s.start = ZuTime(ZuTimeInfinite.Get() - 10);
    const std::string before = SceneState(manager, scene);
    EXPECT_FALSE(Read(s, [](ZuStreamOptionsMotion&) {}));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(SceneState(manager, scene), before);
}

// Samples beyond the file's bytes come from counts nothing backs.
TEST_F(ZuMoxReaderMotionBaseTest, NoMoreSamplesThanTheFileHasBytes)
{
    constexpr size_t kSize = 60;
    struct Case
    {
        int markers;
        int frames;
        int extra;  // samples beyond the markers in frame 0
        bool passes;
    } cases[] = {{1, 60, 0, true}, {1, 61, 0, false}, {3, 20, 0, true}, {3, 21, 0, false},
                 {2, 20, 1, true}, {2, 21, 1, false}, {1, 1, 60, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.markers) + " x " + std::to_string(c.frames) + " + " + std::to_string(c.extra));
        manager->DestroyAllObjects();
        scene = manager->CreateSceneContainer();
        Script s = Markers(c.markers, c.frames);
        for (int k = 0; k < c.extra; ++k)
            s.rows[0].push_back(P(1, 1, 1));
        const std::string before = SceneState(manager, scene);
        const bool read = Read(s, [](ZuStreamOptionsMotion&) {}, "small.trc", kSize);
        EXPECT_EQ(read, c.passes) << code;
        if (!c.passes) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(SceneState(manager, scene), before);
        }
    }
}

TEST_F(ZuMoxReaderMotionBaseTest, RenamingAsAFreshNameTable)
{
    std::mt19937 random(17);
    const char* stems[] = {"A", "a", "A1", "A 1", " A", "A ", "", "clip.mp4", "clip.mp", "x.sd2", "Name9", "9",
                           "Default", "default", "b2c3", "Z 12"};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::string> list;
        const int n = 1 + int(random() % 60);
        for (int i = 0; i < n; ++i) {
            std::string name = stems[random() % (sizeof stems / sizeof *stems)];
            if (random() % 3 == 0)
                name += std::to_string(random() % 5);
            list.push_back(name);
        }
        if (round == 0)
            list.assign(1000, "Same");
        ZuMotionNames names;
        for (const std::string& name : list)
            names.Add(new ZuString(name.c_str()));
        ZuString report;
        ASSERT_TRUE(ZuMotionRenameDuplicates(names, report));
        ZuNameHashTable oracle(8, 64);
        std::string expectedReport;
        for (int i = 0; i < names.GetCount(); ++i) {
            const char* unique = oracle.MakeUnique(list[size_t(i)].c_str(), reinterpret_cast<void*>(intptr_t(i) + 1));
            const std::string expected = unique ? unique : list[size_t(i)];
            EXPECT_EQ(std::string(names[i]->Buffer()), expected) << i;
            if (expected != list[size_t(i)])
                expectedReport += list[size_t(i)] + "  -->  " + expected + "\n";
            delete names[i];
        }
        EXPECT_EQ(std::string(report.Buffer()), expectedReport);
    }
}

}  // namespace
