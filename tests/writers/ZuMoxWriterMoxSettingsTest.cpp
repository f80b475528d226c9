// Gobos, global settings, scene information and the Summary of the version
// 5 layout: the Parts' cases, the read back, and the read options a binary
// file's Summary gives against those of the content scan of an ascii one.
#include "Mox5Fixture.h"
#include "io/ZuMox.h"
#include "rigging/ZuMoxCamera.h"
#include "scene/ZuMoxGlobalCameraSettings.h"
#include "scene/ZuMoxTakeInfo.h"

namespace mox5test {
namespace {

using scenedump::SameDump;
using V = std::vector<std::string>;

// The two drawing flags are opposites, so a light projects either on the ground or as a volume.
// The default gives the flags 0,1,1 in the order Gobos prints them, ground=true gives 1,0,1. That
// lets a test vary the flags while the file name stays the same.
ZuMoxLight* GoboLight(ZuMoxSdkManager* m, ZuMoxSceneContainer* scene, const char* name, const char* file,
                      bool ground = false)
{
    ZuMoxLight* light = m->CreateLight();
    light->SetFileName(file);
    light->SetDrawGroundProjection(ground);
    light->SetDrawVolumetricLight(!ground);
    light->SetDrawFrontFacingVolumetricLight(true);
    Below(m, scene->GetRootNode(), name, light);
    return light;
}

// Each light's gobo file and drawing flags.
std::string Gobos(ZuMoxSceneContainer* scene)
{
    std::string out;
    ZuMoxNode* root = scene->GetRootNode();
    // Only direct children of the root are visited, which is where GoboLight hangs its lights.
    // Light A comes out as "A f1.png 011". A null file name has to become "-" first, since
    // appending a null char pointer to a std::string is undefined.
    for (int i = 0; i < root->GetChildCount(); ++i)
        if (ZuMoxLight* light = root->GetChild(i)->GetLight<ZuMoxLight>())
            out += std::string(root->GetChild(i)->GetName()) + " " + (light->GetFileName() ? light->GetFileName() : "-") +
                   " " + std::to_string(light->GetDrawGroundProjection()) +
                   std::to_string(light->GetDrawVolumetricLight()) +
                   std::to_string(light->GetDrawFrontFacingVolumetricLight()) + "\n";
    return out;
}

TEST_F(Mox5Test, GobosSharedByFileAndFlags)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    GoboLight(manager, scene, "A", "f1.png");
    GoboLight(manager, scene, "B", "f2.png");
    GoboLight(manager, scene, "C", "f1.png");
    // This light has no file, and the expected block below holds no LightGobo line for it.
    Below(manager, scene->GetRootNode(), "Plain", manager->CreateLight());
    Options options = NewOptions();
    ASSERT_TRUE(Write5(scene, options.get(), 0, "gobos.mox"));
    std::string text = dir.ReadBytes("gobos.mox");
    // The lights are taken from the last: C makes gobo-0, B gobo-1, A finds
    // gobo-0; the blocks go from the last made.
    V manager5 = AsciiBlock(text, {"GoboManager"});
    // The whole block is compared, so a third gobo, a missing link or another order fails. C and A
    // share gobo-0 because file and flags both agree.
    EXPECT_EQ(manager5, (V{"Gobo: ", "Gobo: ", "LightGobo: \"Model::C\", \"gobo-0\"", "LightGobo: \"Model::B\", \"gobo-1\"",
                           "LightGobo: \"Model::A\", \"gobo-0\""}));
    // The path leads to the first Gobo block, which by the order above is gobo-1, the one made for
    // B. Its flags 0,1,1 are GoboLight's default.
    V first = AsciiBlock(text, {"GoboManager", "Gobo"});
    EXPECT_EQ(first, (V{"Version: 250", "GoboName: \"gobo-1\"", "GoboPath: \"f2.png\"", "DrawComponent: 0,1,1"}));
    // Mode 0 writes ascii and mode 1 binary. The text is examined in ascii alone, while the read
    // back has to give the same files, flags and child order in both.
    for (int mode : {0, 1}) {
        ASSERT_TRUE(Write5(scene, options.get(), mode, "gobos.mox"));
        ZuMoxSceneContainer* read = ReadFile("gobos.mox");
        ASSERT_NE(read, nullptr) << readCode;
        EXPECT_EQ(Gobos(read), Gobos(scene)) << mode;
    }

    // One file with other flags is another gobo.
    ZuMoxSceneContainer* flags = manager->CreateSceneContainer();
    // Both lights name f1.png and differ only in the flags, 1,0,1 against 0,1,1. A writer that
    // matched on the file alone would make one gobo here.
    GoboLight(manager, flags, "Ground", "f1.png", true);
    GoboLight(manager, flags, "Volume", "f1.png", false);
    ASSERT_TRUE(Write5(flags, options.get(), 0, "flags.mox"));
    V names = Names(AsciiBlock(dir.ReadBytes("flags.mox"), {"GoboManager"}));
    // The comparison is on the exact name, so the LightGobo links in the same block are not
    // counted as gobos.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Gobo"), 2);
    ZuMoxSceneContainer* read = ReadFile("flags.mox");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Gobos(read), Gobos(flags));
}

TEST_F(Mox5Test, GlobalSettingsReadBack)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    Options options = NewOptions();
    // The bare write has to come before any plane is added, because the same scene is filled in
    // below and would then have planes to write.
    ASSERT_TRUE(Write5(scene, options.get(), 0, "bare.mox"));
    EXPECT_EQ(dir.ReadBytes("bare.mox").find("ShadowPlanes"), std::string::npos);

    ZuMoxGlobalLightSettings* light = scene->GetGlobalLightSettings();
    light->SetAmbientColor(ZugeRGBVector(0.25, 0.5, 0.75, 0.5));
    light->SetFogEnable(true);
    light->SetFogMode(2);
    light->SetFogDensity(0.125);
    light->SetFogStart(3);
    light->SetFogEnd(300);
    light->SetFogColor(ZugeRGBVector(1, 0.5, 0, 0.25));
    // The planes differ in every field that is set: origin (1,2,3) with normal z 1 and disabled,
    // then (1,3,3) with normal z -1 and enabled.
    for (int i = 0; i < 2; ++i) {
        ZuMoxShadowPlane plane;
        plane.mOrigin = ZugeTVector(1, 2 + i, 3, 0);
        plane.mNormal = ZugeTVector(0, 0, 1 - 2 * i, 0);
        plane.mEnable = i == 1;
        light->AddShadowPlane(plane);
    }
    light->SetShadowEnable(true);
    light->SetShadowIntensity(40);
    ZuMoxGlobalTimeSettings* time = scene->GetGlobalTimeSettings();
    time->SetTimeMode(3);
    time->SetTimeProtocol(1);
    time->SetSnapOnFrames(1);
    mox6test::AddMarkers(time);
    ZuMoxGlobalCameraSettings* cameras = scene->GetGlobalCameraSettings();
    ZuMoxNode* top = cameras->GetViewerNode(ZuMoxGlobalCameraSettings::eTop);
    ASSERT_NE(top, nullptr);
    // Shading 3 is set only so that the change to 1 made by the write can be seen.
    top->SetShadingMode(3);
    cameras->GetViewerCamera(ZuMoxGlobalCameraSettings::eTop)->SetNearPlane(7.5);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(Write5(scene, options.get(), mode, "settings.mox"));
        // The producer cameras are hidden with shading 1 for good.
        EXPECT_FALSE(top->GetVisibility());
        // These checks look at the scene that was written, not at the one read: the write changes
        // the producer camera in place, and the change is still there when it has finished.
        EXPECT_EQ(top->GetShadingMode(), 1);
        ZuMoxSceneContainer* read = ReadFile("settings.mox");
        ASSERT_NE(read, nullptr);
        // The scene is dumped after the write, so both sides include what the write itself changed
        // in the settings.
        EXPECT_EQ(scenedump::DumpSettings(scene), scenedump::DumpSettings(read));
        // The fog color was set with alpha 0.25, but the file carries 1 in its place, as the
        // FogColor line further down shows. The ambient color keeps its alpha of 0.5.
        EXPECT_EQ(read->GetGlobalLightSettings()->GetFogColor()[3], 1.0);
        // Of a producer camera the reader takes the camera fields alone.
        ZuMoxCamera* camera = read->GetGlobalCameraSettings()->GetViewerCamera(ZuMoxGlobalCameraSettings::eTop);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->GetNearPlane(), cameras->GetViewerCamera(ZuMoxGlobalCameraSettings::eTop)->GetNearPlane());
    }
    // The last pass of the loop left a binary file under this name, and AsciiBlock needs text, so
    // the scene is written once more in mode 0.
    ASSERT_TRUE(Write5(scene, options.get(), 0, "settings.mox"));
    std::string text = dir.ReadBytes("settings.mox");
    EXPECT_EQ(Line(AsciiBlock(text, {"FogOptions"}), "FogColor"), "FogColor: 1,0.5,0,1");
    EXPECT_EQ(Line(AsciiBlock(text, {"AmbientRenderSettings"}), "AmbientLightColor"),
              "AmbientLightColor: 0.25,0.5,0.75,0.5");
    V settings = Names(AsciiBlock(text, {"Settings"}));
    // All seven Camera blocks are expected although the test touched only the top view's camera.
    EXPECT_EQ(std::count(settings.begin(), settings.end(), "Camera"), 7);

    // A time mode the file has no code for reads back as the default.
    time->SetTimeMode(99);
    ASSERT_TRUE(Write5(scene, options.get(), 1, "unknown.mox"));
    ZuMoxSceneContainer* read = ReadFile("unknown.mox");
    ASSERT_NE(read, nullptr);
    // The result 6 is neither the 99 just set nor the 3 set earlier on the same scene, so it can
    // only come from the default.
    EXPECT_EQ(read->GetGlobalTimeSettings()->GetTimeMode(), 6);
}

// The number of values of the field at the path of blocks, -1 without it.
int ValueCount(const std::string& path, const std::vector<const char*>& blocks, const char* field)
{
    // A file that does not open also gives -1, so a failed open cannot be taken for a field with
    // zero values.
    ZuMox mox;
    if (!mox.FileOpen(path.c_str(), false, true, nullptr))
        return -1;
    // Each name is looked up inside the block entered just before it, so the path must run from
    // the outermost block to the innermost.
    for (const char* block : blocks)
        if (!mox.FindField(block) || !mox.EnterFieldBlock())
            return -1;
    return mox.FindField(field) ? mox.GetFieldValueCount() : -1;
}

TEST_F(Mox5Test, SceneInformationWithItsThumbnail)
{
    mox6test::SmallScene s = mox6test::BuildSmallScene(manager);
    ZuMoxSceneInfo* info = s.scene->GetSceneInfo();
    // The info object belongs to the scene and is edited in place, so nothing has to be handed
    // back before the write.
    info->mSubject = "tests";
    info->mKeywords = "one, two";
    info->mRevision = "3";
    Options options = NewOptions();
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(Write5(s.scene, options.get(), mode, "info.mox"));
        // 64 by 64 RGB pixels, one value each.
        EXPECT_EQ(ValueCount(dir.Path("info.mox"), {"SceneGenericPersistence", "SceneInfo", "Thumbnail"}, "ImageData"),
                  12288);
        ZuMoxSceneContainer* read = ReadFile("info.mox");
        ASSERT_NE(read, nullptr);
        ASSERT_NE(read->GetSceneInfo(), nullptr);
        EXPECT_TRUE(SameDump(scenedump::DumpSceneInfo(info), scenedump::DumpSceneInfo(read->GetSceneInfo())));
    }
    // Mode 1 was written last, so an ascii file is needed again before its text can be searched.
    ASSERT_TRUE(Write5(s.scene, options.get(), 0, "info.mox"));
    EXPECT_NE(dir.ReadBytes("info.mox").find("SceneInfo: \"SceneInfo::GlobalInfo\""), std::string::npos);
}

TEST_F(Mox5Test, SummaryGivesWhatTheContentScanGives)
{
    SmallScene s = BuildFullScene(manager);
    s.scene->AddTakeToAll("Run");
    ZuMoxTakeInfo run;
    run.mName = "Run";
    run.mDescription = "fast";
    // One second is 46186158000 time units, so this span runs from 1 s to 2 s.
    run.mLocalTimeSpan.Set(ZuTime(46186158000LL), ZuTime(2 * 46186158000LL));
    ZuMoxThumbnail* thumbnail = manager->CreateThumbnail();
    thumbnail->SetSize(64);
    run.SetTakeThumbnail(thumbnail);
    s.scene->SetTakeInfo(run);
    s.scene->CreateCharacter("Second");
    // The node is kept in a variable because the second half of the test renames it. The next node
    // merely ends in the marker and must not count as one.
    ZuMoxNode* mark = Below(manager, s.scene->GetRootNode(), "~moxexport~", nullptr);
    Below(manager, s.scene->GetRootNode(), "Base~moxexport~", nullptr);
    s.scene->MakeTakeCurrent("Run");
    Options options = NewOptions();
    ASSERT_TRUE(Write5(s.scene, options.get(), 1, "summary.mox"));
    // The template option is a result here: the write sets it from the node names it finds in the
    // scene.
    EXPECT_TRUE(options->mTemplate);
    ASSERT_TRUE(Write5(s.scene, options.get(), 0, "scan.mox"));
    // The files are examined through a manager of their own rather than the one that built and
    // wrote the scene. It stays in readers and serves every later DescribeReadOptions call.
    readers.emplace_back(ZuMoxSdkManager::Create());
    std::string summary = mox6test::DescribeReadOptions(readers.back().get(), dir.Path("summary.mox"));
    EXPECT_NE(summary.find("current Run template 1 password 0"), std::string::npos) << summary;
    EXPECT_NE(summary.find("take Run \"fast\""), std::string::npos) << summary;
    EXPECT_NE(summary.find("count 2 2"), std::string::npos) << summary;
    // Both files come from the same unchanged scene, so any difference lies in how the options
    // were found: from the Summary in one case, from the content in the other.
    EXPECT_TRUE(SameDump(mox6test::DescribeReadOptions(readers.back().get(), dir.Path("scan.mox")), summary));

    // Only the exact name marks a template; an empty password protects nothing.
    mark->SetName("Model::Base2~moxexport~");
    options->mPasswordProtection = true;
    options->mPassword = "";
    ASSERT_TRUE(Write5(s.scene, options.get(), 1, "plain.mox"));
    // The option was left true by the earlier writes, so this also shows that a write clears it
    // when no node has the exact name.
    EXPECT_FALSE(options->mTemplate);
    summary = mox6test::DescribeReadOptions(readers.back().get(), dir.Path("plain.mox"));
    EXPECT_NE(summary.find("template 0 password 0"), std::string::npos) << summary;

    // With a password the file reads with it alone.
    options->mPassword = "secret";
    // Password protection is still switched on from the step before; only the password has changed
    // from empty to a real one.
    ASSERT_TRUE(Write5(s.scene, options.get(), 1, "secret.mox"));
    EXPECT_NE(mox6test::DescribeReadOptions(readers.back().get(), dir.Path("secret.mox")).find("password 1"), std::string::npos);
    ASSERT_NE(ReadFile("secret.mox", "secret"), nullptr) << readCode;
    EXPECT_EQ(ReadFile("secret.mox", "wrong"), nullptr);
    // The code is checked directly after the failing read, since it describes the latest one.
    EXPECT_EQ(readCode, ZuMoxIO::ePasswordError);
}

}  // namespace
}  // namespace mox5test

namespace mox5test {
namespace {

// The scene as the write must leave it: every object, the settings, the
// current take of the scene and of each node.
std::string Kept(ZuMoxSceneContainer* scene)
{
    std::string out = scenedump::Joined(scenedump::DumpScene(scene)) + scenedump::DumpSettings(scene);
    // A scene without a current take gives an empty name here, because adding a null pointer to a
    // std::string is undefined.
    out += std::string("current ") + (scene->GetCurrentTakeName() ? scene->GetCurrentTakeName() : "") + "\n";
    // The walk uses its own stack and takes the last child first. The order does not matter as
    // long as it is the same for both texts being compared.
    std::vector<ZuMoxNode*> pending = {scene->GetRootNode()};
    while (!pending.empty()) {
        ZuMoxNode* node = pending.back();
        pending.pop_back();
        // Each node's take is noted separately from the scene's, because a node may stand at
        // another take, as the tip does in the test below.
        out += std::string(node->GetName()) + " at " + node->GetCurrentTakeNode()->GetName() + "\n";
        for (int i = 0; i < node->GetChildCount(); ++i)
            pending.push_back(node->GetChild(i));
    }
    return out;
}

TEST_F(Mox5Test, SceneAfterWriteHoldsOnlyTheLastingChanges)
{
    SmallScene s = BuildFullScene(manager);
    s.scene->AddTakeToAll("Run");
    s.scene->MakeTakeCurrent("Walk");
    // A node left at another take than the scene's.
    s.tip->SetCurrentTakeNode("Run");
    // The snapshot is taken once, before the first write, so a change left by mode 0 would also
    // show up in the comparison after mode 1.
    const std::string before = Kept(s.scene);
    Options options = NewOptions();
    for (int mode : {0, 1}) {
        ASSERT_TRUE(Write5(s.scene, options.get(), mode, "after.mox"));
        EXPECT_TRUE(SameDump(before, Kept(s.scene))) << mode;
    }
    // What stays: records with spans for the takes, the producer cameras' state.
    ZuMoxTakeInfo* run = s.scene->GetTakeInfo("Run");
    ASSERT_NE(run, nullptr);
    // Run was added without keys or a record of its own, so the span found here was put there by
    // the write. It stops at one second, the end used for a take without keys.
    EXPECT_EQ(run->mLocalTimeSpan.GetStop().Get(), 46186158000LL);
    EXPECT_FALSE(s.scene->GetGlobalCameraSettings()->GetViewerNode(0)->GetVisibility());
}

}  // namespace
}  // namespace mox5test
