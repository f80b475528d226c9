// Connections, takes and the Summary of the version 6 layout: the scene
// read back whole, hierarchy and channels included, and the Summary's
// takes against the body's.
#include <fstream>
#include <iterator>

#include "Mox6Fixture.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveTools.h"
#include "geometry/ZuMoxTexture.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxTakeInfo.h"
#include "scene/ZuMoxTakeNode.h"

namespace mox6test {
namespace {

using scenedump::SameDump;

void Key(ZuFCurve* curve, double seconds, double value)
{
    ZuTime time;
    time.SetFromSeconds(seconds);
    ZuFCurveInsertCubicAutoKey(*curve, time, float(value));
}

// The keys of one curve as text.
std::string Keys(ZuFCurve* curve)
{
    std::string out;
    for (int k = 0; curve && k < curve->KeyGetCount(); ++k)
        out += std::to_string(curve->KeyGetTime(k).Get()) + ":" + scenedump::Number(curve->KeyGetValue(k)) + " ";
    return out;
}

struct TakesCase
{
    int mode;
    const char* password;
};

class Mox6TakesTest : public Mox6Test, public ::testing::WithParamInterface<TakesCase>
{
};

// The small scene with three takes keying the hips: "Walk Cycle" without
// a record, "Run" with a description and a take thumbnail, "Hidden"
// unselected; "Run" current.
SmallScene BuildTakesScene(ZuMoxSdkManager* manager)
{
    SmallScene s = BuildSmallScene(manager);
    ZuMoxSceneContainer* scene = s.scene;
    for (const char* take : {"Walk Cycle", "Run", "Hidden"}) {
        scene->AddTakeToAll(take);
        scene->MakeTakeCurrent(take);
        Key(s.hips->GetCurrentTakeNode()->GetTransformTX(), 1.0, 2.0);
        Key(s.hips->GetCurrentTakeNode()->GetTransformTX(), 2.5, -4.0);
    }
    ZuMoxTakeInfo info;
    info.mName = "Run";
    info.mDescription = "fast";
    info.mLocalTimeSpan.Set(ZuTime(), ZuTime(46186158000LL));
    info.mReferenceTimeSpan = info.mLocalTimeSpan;
    ZuMoxThumbnail* thumbnail = manager->CreateThumbnail();
    thumbnail->SetSize(64);
    info.SetTakeThumbnail(thumbnail);
    scene->SetTakeInfo(info);
    ZuMoxTakeInfo hidden;
    hidden.mName = "Hidden";
    hidden.mSelect = false;
    scene->SetTakeInfo(hidden);
    scene->MakeTakeCurrent("Run");
    return s;
}

TEST_P(Mox6TakesTest, SceneWithHierarchyAndTakesReadsBack)
{
    SmallScene s = BuildTakesScene(manager);
    ZuMoxSceneContainer* scene = s.scene;

    const TakesCase& c = GetParam();
    Options options = NewOptions();
    if (*c.password) {
        options->mPasswordProtection = true;
        options->mPassword = c.password;
    }
    ZuString rootName(scene->GetRootNode()->GetName());
    ASSERT_TRUE(WriteFile(scene, options.get(), c.mode, "takes.mox")) << lastStatus.Buffer();
    // The root keeps its name, the scene its current take.
    EXPECT_STREQ(scene->GetRootNode()->GetName(), rootName);
    EXPECT_STREQ(scene->GetCurrentTakeName(), "Run");
    // A take without a record got one, with the computed interval.
    ZuMoxTakeInfo* made = scene->GetTakeInfo("Walk Cycle");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mLocalTimeSpan.GetStart(), made->mReferenceTimeSpan.GetStart());
    EXPECT_LT(made->mLocalTimeSpan.GetStart(), made->mLocalTimeSpan.GetStop());

    ZuMoxSceneContainer* read = ReadFile("takes.mox", c.password);
    ASSERT_NE(read, nullptr) << readCode;
    scenedump::AsciiDigits digits(c.mode == ZuMoxWriterMox6::eAscii);
    std::vector<std::string> expected = scenedump::DumpScene(scene);
    std::vector<std::string> actual = scenedump::DumpScene(read);
    EXPECT_TRUE(SameDump(scenedump::Joined(expected), scenedump::Joined(actual)));

    // Channels read back key for key; the unselected take is not in the file.
    ZuMoxNode* hips = readers.back()->FindNode("Model::Hips", 0);
    ASSERT_NE(hips, nullptr);
    for (const char* take : {"Walk Cycle", "Run"}) {
        ASSERT_TRUE(hips->SetCurrentTakeNode(take)) << take;
        ASSERT_TRUE(s.hips->SetCurrentTakeNode(take));
        EXPECT_EQ(Keys(hips->GetCurrentTakeNode()->GetTransformTX()),
                  Keys(s.hips->GetCurrentTakeNode()->GetTransformTX()))
            << take;
    }
    EXPECT_FALSE(hips->SetCurrentTakeNode("Hidden"));

    // With a password, neither a wrong one nor none reads anything.
    for (const char* wrong : {"wrong", ""}) {
        if (!*c.password)
            break;
        EXPECT_EQ(ReadFile("takes.mox", wrong), nullptr);
        EXPECT_EQ(readCode, ZuMoxIO::ePasswordError);
        EXPECT_EQ(readers.back()->FindNode("Model::Hips", 0), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Mox6TakesTest,
                         ::testing::Values(TakesCase{0, ""}, TakesCase{1, ""}, TakesCase{2, ""}, TakesCase{1, "secret"},
                                           TakesCase{2, "secret"}));

// The takes and current take a binary file's Summary gives, against the
// content scan of the same scene in ascii (which counts fields of the
// older layout, so the counts are left to the Summary test above).
TEST_F(Mox6Test, SummaryTakesGiveWhatTheContentScanGives)
{
    SmallScene s = BuildTakesScene(manager);
    Options options = NewOptions();
    ASSERT_TRUE(WriteFile(s.scene, options.get(), ZuMoxWriterMox6::eBinary, "summary.mox"));
    ASSERT_TRUE(WriteFile(s.scene, options.get(), ZuMoxWriterMox6::eAscii, "scan.mox"));
    readers.emplace_back(ZuMoxSdkManager::Create());
    auto takes = [this](const char* name) {
        std::istringstream in(DescribeReadOptions(readers.back().get(), dir.Path(name)));
        std::string line, out;
        while (std::getline(in, line))
            if (line.compare(0, 5, "take ") == 0 || line.compare(0, 8, "current ") == 0)
                out += line.substr(0, line.find(" template")) + "\n";
        return out;
    };
    const std::string summary = takes("summary.mox");
    EXPECT_NE(summary.find("current Run\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("take Run \"fast\" 0 46186158000 0 46186158000 thumbnail 64"), std::string::npos)
        << summary;
    EXPECT_EQ(summary.find("Hidden"), std::string::npos) << summary;
    EXPECT_TRUE(SameDump(takes("scan.mox"), summary));
}

// "Model::Scene" names the root in the connections, and the reader gives
// the root that name: a node really named Scene is not read back in the
// tree, and its children come back below the root. The root's other
// children keep their place.
TEST_F(Mox6Test, NodeNamedSceneMeetsTheRootsName)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* named = Below(manager, scene->GetRootNode(), "Scene", manager->CreateNull());
    Below(manager, named, "Kid", manager->CreateNull());
    Below(manager, Below(manager, scene->GetRootNode(), "Other", manager->CreateNull()), "Below Other", nullptr);
    Options options = NewOptions();
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(WriteFile(scene, options.get(), mode, "scene.mox"));
        EXPECT_STREQ(named->GetName(), "Model::Scene");
        ZuMoxSceneContainer* read = ReadFile("scene.mox");
        ASSERT_NE(read, nullptr) << readCode;
        ZuMoxNode* root = read->GetRootNode();
        EXPECT_EQ(root->FindChild("Model::Scene", true), nullptr);
        ZuMoxNode* kid = root->FindChild("Model::Kid", false);
        ASSERT_NE(kid, nullptr);
        ZuMoxNode* other = root->FindChild("Model::Other", false);
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other->FindChild("Model::Below Other", false), nullptr);
    }
}

TEST_F(Mox6Test, SummaryTakesMatchTheBody)
{
    SmallScene s = BuildSmallScene(manager);
    s.scene->AddTakeToAll("Walk Cycle");
    ZuMoxNode* mark = Below(manager, s.scene->GetRootNode(), "~moxexport~", nullptr);
    Below(manager, s.scene->GetRootNode(), "Base~moxexport~", nullptr);
    Options options = NewOptions();
    options->mPasswordProtection = true;  // with an empty password
    ASSERT_TRUE(WriteFile(s.scene, options.get(), ZuMoxWriterMox6::eBinary, "summary.mox"));
    EXPECT_TRUE(options->mTemplate);
    ZuMox mox;
    ASSERT_TRUE(mox.FileOpen(dir.Path("summary.mox").c_str(), false, false, nullptr));
    ASSERT_EQ(mox.GetSectionCount(), 2);
    ASSERT_TRUE(mox.OpenAppendedSection(0));
    ASSERT_TRUE(mox.FindField("Summary") && mox.EnterFieldBlock());
    EXPECT_EQ(mox.ReadFieldInt("Template", -1), 1);
    EXPECT_EQ(mox.ReadFieldInt("PasswordProtection", -1), 0);
    ASSERT_TRUE(mox.FindField("ContentCount") && mox.EnterFieldBlock());
    EXPECT_EQ(mox.ReadFieldInt("Model", -1), s.scene->GetRootNode()->GetChildCount(true));
    EXPECT_EQ(mox.ReadFieldInt("Character", -1), 1);
    EXPECT_EQ(mox.ReadFieldInt("Constraint", -1), 2);
    mox.LeaveFieldBlock();
    mox.EndReadField();
    ASSERT_TRUE(mox.FindField("Takes") && mox.EnterFieldBlock());
    ASSERT_TRUE(mox.FindField("Take"));
    EXPECT_STREQ(mox.ReadValueString(), "Walk Cycle");

    // Without the exact mark, no template.
    mark->SetName("Model::Base2~moxexport~");
    ASSERT_TRUE(WriteFile(s.scene, options.get(), ZuMoxWriterMox6::eBinary, "plain.mox"));
    EXPECT_FALSE(options->mTemplate);

    // The importer lists the takes from the Summary.
    ZuMoxImporter* importer = readers.emplace_back(ZuMoxSdkManager::Create())->CreateImporter();
    ASSERT_TRUE(importer->Initialize(dir.Path("summary.mox").c_str()));
    ASSERT_EQ(importer->GetTakeCount(), 1);
    EXPECT_STREQ(importer->GetTakeInfo(0)->mName, "Walk Cycle");
    ZuMoxTakeInfo* body = s.scene->GetTakeInfo("Walk Cycle");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(importer->GetTakeInfo(0)->mLocalTimeSpan.GetStart(), body->mLocalTimeSpan.GetStart());
    EXPECT_EQ(importer->GetTakeInfo(0)->mLocalTimeSpan.GetStop(), body->mLocalTimeSpan.GetStop());
}

TEST_F(Mox6Test, ConnectionsNameTheRoot)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    Below(manager, Below(manager, scene->GetRootNode(), "A", nullptr), "B", nullptr);
    Options options = NewOptions();
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eAscii, "root.mox"));
    std::string text = dir.ReadBytes("root.mox");
    EXPECT_NE(text.find("Connect: \"OO\", \"Model::A\", \"Model::Scene\""), std::string::npos);
    EXPECT_NE(text.find("Connect: \"OO\", \"Model::B\", \"Model::A\""), std::string::npos);
    EXPECT_STRNE(scene->GetRootNode()->GetName(), "Model::Scene");
    // Only "Default": "Current" and no "Take".
    EXPECT_NE(text.find("Current: "), std::string::npos);
    EXPECT_EQ(text.find("    Take: "), std::string::npos);
}

}  // namespace
}  // namespace mox6test

namespace mox6test {
namespace {

TEST_F(Mox6Test, Version5SettingsReadBack)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    Options options = NewOptions();
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eAscii, "bare.mox"));
    std::string bare = dir.ReadBytes("bare.mox");
    EXPECT_NE(bare.find("Version5: "), std::string::npos);
    EXPECT_EQ(bare.find("ShadowPlanes"), std::string::npos);

    ZuMoxGlobalLightSettings* light = scene->GetGlobalLightSettings();
    light->SetAmbientColor(ZugeRGBVector(0.25, 0.5, 0.75, 0.5));
    light->SetFogEnable(true);
    light->SetFogMode(2);
    light->SetFogDensity(0.125);
    light->SetFogColor(ZugeRGBVector(1, 0.5, 0, 0.25));
    ZuMoxShadowPlane plane;
    plane.mOrigin = ZugeTVector(1, 2, 3, 0);
    plane.mNormal = ZugeTVector(0, 0, 1, 0);
    plane.mEnable = false;
    light->AddShadowPlane(plane);
    light->SetShadowEnable(true);
    ZuMoxGlobalTimeSettings* time = scene->GetGlobalTimeSettings();
    time->SetSnapOnFrames(1);
    AddMarkers(time);
    for (int mode : {0, 1}) {
        ASSERT_TRUE(WriteFile(scene, options.get(), mode, "settings.mox"));
        ZuMoxSceneContainer* read = ReadFile("settings.mox");
        ASSERT_NE(read, nullptr);
        // The fog colour's fourth value is 1 in the file, the ambient's its own.
        EXPECT_EQ(scenedump::DumpSettings(scene), scenedump::DumpSettings(read)) << mode;
        if (mode == 0) {
            std::string text = dir.ReadBytes("settings.mox");
            EXPECT_NE(text.find("FogColor: 1,0.5,0,1\n"), std::string::npos);
            EXPECT_NE(text.find("AmbientLightColor: 0.25,0.5,0.75,0.5\n"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace mox6test

namespace mox6test {
namespace {

TEST_F(Mox6Test, DemoSampleReadsBackTheSameInEveryMode)
{
    dir.WriteBytes("demo.mox", [] {
        std::ifstream in(std::string(SB_SAMPLES_DIR) + "/demo.mox", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }());
    ZuMoxSceneContainer* first = ReadFile("demo.mox");
    ASSERT_NE(first, nullptr) << readCode;
    ZuMoxSdkManager* firstManager = readers.back().get();
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        ZuMoxWriterMox6 writer(firstManager, nullptr);
        writer.SetFileMode(mode);
        Options options = NewOptions();
        std::string name = "demo" + std::to_string(mode) + ".mox";
        ASSERT_TRUE(writer.FileCreate(dir.Path(name).c_str()));
        ASSERT_TRUE(writer.Write(first, options.get()));
        ZuMoxSceneContainer* again = ReadFile(name);
        ASSERT_NE(again, nullptr) << readCode;
        scenedump::AsciiDigits digits(mode == ZuMoxWriterMox6::eAscii);
        EXPECT_TRUE(SameDump(scenedump::Joined(scenedump::DumpScene(first)),
                             scenedump::Joined(scenedump::DumpScene(again))));
    }
}

}  // namespace
}  // namespace mox6test

namespace mox6test {
namespace {

// The scene refuses a node below two parents or itself, so a generic node
// fed to two nodes is what the walk reaches twice: its own lines are
// written once. A property fed by another's writes "PP".
TEST_F(Mox6Test, SharedGenericNodeWalkedOnceAndPropertyConnectionsWritePP)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* a = Below(manager, scene->GetRootNode(), "A", nullptr);
    ZuMoxNode* b = Below(manager, a, "B", nullptr);
    ZuMoxGenericNode* generic = manager->CreateGenericNode("Shared");
    scene->AddGenericNode(generic);
    ZuMoxTexture* texture = manager->CreateTexture("Wood");
    scene->GetSceneContent()->AddTexture(texture);
    ASSERT_TRUE(generic->GetPropertyHandler()->ConnectSrc(texture->GetPropertyHandler()));
    ASSERT_TRUE(a->GetPropertyHandler()->ConnectSrc(generic->GetPropertyHandler()));
    ASSERT_TRUE(b->GetPropertyHandler()->ConnectSrc(generic->GetPropertyHandler()));
    EXPECT_FALSE(b->GetPropertyHandler()->ConnectSrc(a->GetPropertyHandler()));
    ZuProperty* from = a->GetPropertyHandler()->GetProperty(0);
    ZuProperty* to = b->GetPropertyHandler()->GetProperty(0);
    ASSERT_TRUE(to->ConnectSrc(from));
    Options options = NewOptions();
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eAscii, "loop.mox")) << lastStatus.Buffer();
    const std::string text = dir.ReadBytes("loop.mox");
    auto count = [&text](const std::string& line) {
        int n = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("Connect: \"OO\", \"Shared\", \"Model::A\"\n"), 1);
    EXPECT_EQ(count("Connect: \"OO\", \"Shared\", \"Model::B\"\n"), 1);
    EXPECT_EQ(count("Connect: \"OO\", \"Texture::Wood\", \"Shared\"\n"), 1) << text;
    // Four names after "PP": the owners by their full object names (the
    // node's property holder has none), then the properties'.
    const std::string pp = std::string("Connect: \"PP\", \"\", \"") + from->GetName() + "\", \"\", \"" +
                           to->GetName() + "\"\n";
    EXPECT_EQ(count(pp), 1) << text;
    // The reader passes "PP" over; the rest reads back.
    ZuMoxSceneContainer* read = ReadFile("loop.mox");
    ASSERT_NE(read, nullptr) << readCode;
    ZuMoxNode* readB = readers.back()->FindNode("Model::B", 0);
    ASSERT_NE(readB, nullptr);
    EXPECT_STREQ(readB->GetParent()->GetName(), "Model::A");
}

}  // namespace
}  // namespace mox6test
