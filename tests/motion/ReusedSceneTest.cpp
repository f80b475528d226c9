// One manager and scene for many reads: after each motion file the scene is
// as it was made, and the next read gives what it gives in a new scene.
#include "MotionIo.h"
#include "ReusedScene.h"
#include "curves/ZuFCurve.h"
#include "rigging/ZuMoxCamera.h"
#include "scene/ZuMoxGlobalCameraSettings.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace markertest;

namespace {

struct Fixture
{
    int kind;
    const char* file;
};

TEST(ReusedSceneTest, EachMotionFixtureReadsAsIntoANewScene)
{
    ZuRegisterMotionKinds();
    ScratchDir dir;
    ReusedScene reused;
    ASSERT_NE(reused.GetScene(), nullptr);
    const Fixture fixtures[] = {{6, "walk.bvh"}, {7, "arm.htr"},  {9, "walk.asf"},  {8, "walk.trc"},
                                {8, "run.trc"},  {12, "walk.aoa"}, {13, "walk.aoa"}, {16, "walk.brd"},
                                {14, "walk.vpm"}, {15, "walk.mov"}};
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.file);
        dir.WriteBytes(fixture.file, FixtureBytes(fixture.file));
        const std::string path = dir.Path(fixture.file);
        std::unique_ptr<ZuMoxSdkManager> manager(ZuMoxSdkManager::Create());
        ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
        ASSERT_TRUE(ReadFile(manager.get(), scene, fixture.kind, path).ok);
        const std::string expected = SceneState(manager.get(), scene);
        // Twice, so that the second read meets what the first left, if anything.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_TRUE(ReadFile(reused.GetManager(), reused.GetScene(), fixture.kind, path).ok);
            EXPECT_EQ(SceneState(reused.GetManager(), reused.GetScene()), expected);
            reused.Reset();
            EXPECT_TRUE(reused.IsAsMade());
        }
    }
    // The motion readers leave the scene's own parts alone.
    EXPECT_EQ(reused.GetRebuildCount(), 0);
}

// Changes to the scene's own parts; some leave its make-up as it was.
struct Change
{
    std::function<void(ReusedScene&)> make;
    bool valuesOnly;
};

const Change kChanges[] = {
    {[](ReusedScene& r) { r.GetScene()->GetRootNode()->SetVisibility(false); }, true},
    {[](ReusedScene& r) { r.GetScene()->GetGlobalCameraSettings()->GetViewerNode(1)->SetVisibility(true); }, true},
    {[](ReusedScene& r) { r.GetScene()->SetCameraSwitcherNode(r.GetManager()->CreateNode("Switcher")); }, false},
    {[](ReusedScene& r) {
         r.GetScene()->GetGlobalCameraSettings()->GetViewerNode(3)->SetNodeAttribute(r.GetManager()->CreateNull());
     },
     false},
    {[](ReusedScene& r) {
         r.GetScene()->GetRootNode()->GetPropertyHandler()->CreateDynamicProperty("Heat", ZuPropertyDouble, nullptr,
                                                                                  true, true, nullptr, false);
     },
     false},
    // The clear then finds no viewer position to set.
    {[](ReusedScene& r) {
         r.GetScene()->GetGlobalCameraSettings()->GetViewerNode(2)->GetPropertyHandler()->FindProperty(
             "Lcl Translation")->Rename("Moved", false);
     },
     true},
};

// A read that moves and rolls the viewers: the clear puts them back as a new
// scene has them, in their properties and their default takes alike.
TEST(ReusedSceneTest, MovedViewersGoBackToWhereANewSceneHasThem)
{
    ReusedScene reused;
    std::unique_ptr<ZuMoxSdkManager> manager(ZuMoxSdkManager::Create());
    ZuMoxGlobalCameraSettings* made = manager->CreateSceneContainer()->GetGlobalCameraSettings();
    ZuMoxGlobalCameraSettings* viewers = reused.GetScene()->GetGlobalCameraSettings();
    for (int i = 0; i < ZuMoxGlobalCameraSettings::eViewerCount; ++i) {
        viewers->GetViewerCamera(i)->SetPosition(ZugeTVector(1.0 + i, -2.0, 3.5, 1.0));
        viewers->GetViewerCamera(i)->SetDefaultRoll(15.0 + i);
    }
    EXPECT_FALSE(reused.IsAsMade());
    reused.Reset();
    EXPECT_EQ(reused.GetRebuildCount(), 0);
    EXPECT_TRUE(reused.IsAsMade());
    for (int i = 0; i < ZuMoxGlobalCameraSettings::eViewerCount; ++i) {
        SCOPED_TRACE(i);
        ZuMoxCamera* camera = viewers->GetViewerCamera(i);
        EXPECT_EQ(camera->GetPosition(), made->GetViewerCamera(i)->GetPosition());
        EXPECT_EQ(camera->GetDefaultRoll(), made->GetViewerCamera(i)->GetDefaultRoll());
        for (const char* axis : {"X", "Y", "Z"}) {
            ZuFCurve* curve = viewers->GetViewerNode(i)->GetDefaultTakeNode()->GetCurve("Transform", "T", axis);
            ZuFCurve* expected = made->GetViewerNode(i)->GetDefaultTakeNode()->GetCurve("Transform", "T", axis);
            ASSERT_NE(curve, nullptr);
            ASSERT_NE(expected, nullptr);
            EXPECT_EQ(curve->GetValue(), expected->GetValue()) << axis;
        }
    }
}

// Objects a read leaves outside the tree go with the rest; a change to the
// scene's own parts brings a new manager and scene.
TEST(ReusedSceneTest, WhatAReadLeftGoesAndAChangedSceneIsMadeAnew)
{
    ReusedScene reused;
    ZuMoxSdkManager* manager = reused.GetManager();
    const int nodes = manager->GetNodeCount();
    const int handles = manager->GetCustomPropertyCount();
    ZuMoxNode* child = manager->CreateNode("child");
    reused.GetScene()->GetRootNode()->AddChild(child);
    child->AddChild(manager->CreateNode("grandchild"));
    manager->CreateNode("orphan")->SetNodeAttribute(manager->CreateNull());
    reused.GetScene()->AddPose(manager->CreatePose("rest", 0));
    EXPECT_TRUE(reused.GetScene()->AddTakeToAll("Take 001"));
    EXPECT_EQ(manager->FindNode("missing", 0), nullptr);
    // Errors a read's last steps left on the scene's settings.
    EXPECT_EQ(reused.GetScene()->GetGlobalLightSettings()->GetShadowPlane(3), nullptr);
    EXPECT_FALSE(reused.GetScene()->GetGlobalTimeSettings()->SetCurrentTimeMarker(2));
    reused.Reset();
    EXPECT_TRUE(reused.IsAsMade());
    EXPECT_EQ(reused.GetRebuildCount(), 0);
    EXPECT_EQ(reused.GetManager(), manager);
    EXPECT_EQ(manager->GetNodeCount(), nodes);
    EXPECT_EQ(manager->GetCustomPropertyCount(), handles);
    EXPECT_EQ(manager->GetPoseCount(), 0);
    EXPECT_EQ(manager->GetLastErrorID(), -1);
    EXPECT_EQ(reused.GetScene()->GetGlobalLightSettings()->GetErrorCode(), -1);
    EXPECT_EQ(reused.GetScene()->GetGlobalTimeSettings()->GetErrorCode(), -1);

    int rebuilds = 0;
    for (const Change& change : kChanges) {
        SCOPED_TRACE(rebuilds);
        change.make(reused);
        EXPECT_FALSE(reused.IsAsMade());
        reused.Reset();
        EXPECT_EQ(reused.GetRebuildCount(), ++rebuilds);
        EXPECT_TRUE(reused.IsAsMade());
    }
}

// Comparing the values only every third reset from the scene's making: a
// changed make-up still brings a new scene at once, a changed value at the
// third reset, and the scene is never taken for as made meanwhile.
TEST(ReusedSceneTest, ValuesComparedAtAnIntervalStillBringANewScene)
{
    ReusedScene reused(3);
    int rebuilds = 0;
    for (const Change& change : kChanges) {
        for (int skipped = 0; skipped < 3; ++skipped) {
            SCOPED_TRACE(rebuilds);
            SCOPED_TRACE(skipped);
            // Resets without a change, so that the change meets every place
            // in the interval.
            for (int i = 0; i < skipped; ++i)
                reused.Reset();
            ASSERT_EQ(reused.GetRebuildCount(), rebuilds);
            change.make(reused);
            int resets = 0;
            while (reused.GetRebuildCount() == rebuilds && resets < 3) {
                EXPECT_FALSE(reused.IsAsMade());
                reused.Reset();
                ++resets;
            }
            EXPECT_EQ(reused.GetRebuildCount(), ++rebuilds);
            EXPECT_EQ(resets, change.valuesOnly ? 3 - skipped : 1);
            EXPECT_TRUE(reused.IsAsMade());
        }
    }
}

}  // namespace
