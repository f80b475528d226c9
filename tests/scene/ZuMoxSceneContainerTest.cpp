/*
 * Checks what a scene container creates, owns, resets and takes with it when the manager destroys
 * it. A new scene adds nine nodes to the manager: the root, which belongs to the scene's content,
 * and a camera switcher and seven viewers, which stay outside it. Many checks compare the
 * manager's counts before and after a step, because nodes are counted there whether or not they
 * are in a content. The differences expected below are built from these nine nodes and their eight
 * attributes.
 */
#include "scene/ZuMoxSceneContainer.h"

#include "NodeFixture.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxGlobalCameraSettings.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxGlobalTimeSettings.h"

#include <gtest/gtest.h>

using namespace scenetest;

namespace {

class ZuMoxSceneContainerTest : public NodeTest
{
};

TEST_F(ZuMoxSceneContainerTest, ANewSceneHoldsItsRootAndAnInvisibleSwitcher)
{
    ZuMoxSceneContainer* scene = m_manager->CreateSceneContainer();
    ASSERT_NE(scene, nullptr);
    ZuMoxNode* root = scene->GetRootNode();
    ZuMoxNode* switcher = scene->GetCameraSwitcherNode();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(switcher, nullptr);
    EXPECT_STREQ(root->GetName(), "Model::RootNode");
    EXPECT_EQ(scene->GetSceneContent()->GetRootNode(), root);
    EXPECT_STREQ(switcher->GetName(), "Model::Camera Switcher");
    EXPECT_FALSE(switcher->GetVisibility());
    EXPECT_EQ(switcher->GetShadingMode(), 1);
    ASSERT_NE(switcher->GetCameraSwitcher(), nullptr);
    // A new scene starts its switcher at index 1, whereas Clear sets it to 0, so a cleared scene
    // isn't identical to a new one.
    EXPECT_EQ(switcher->GetCameraSwitcher()->GetDefaultCameraIndex(), 1);
    // The switcher hangs below no node and belongs to no content, which is why the root has no
    // children and the content counts one node.
    EXPECT_EQ(switcher->GetParent(), nullptr);
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_EQ(switcher->GetSceneContent(), nullptr);
    EXPECT_EQ(scene->GetSceneContent()->GetNodeCount(), 1);
    // The root, the switcher and the seven viewers of the camera settings.
    EXPECT_EQ(m_manager->GetNodeCount(), 9);
    // The root has no attribute; the switcher and the viewers have one each, so 1 + 7 = 8.
    EXPECT_EQ(m_manager->GetNodeAttributeCount(), 8);
}

TEST_F(ZuMoxSceneContainerTest, ASceneOwnsItsSettingsWithTheirViewersOutsideItsContent)
{
    ZuMoxSceneContainer* scene = m_manager->CreateSceneContainer();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->GetGlobalLightSettings(), nullptr);
    ASSERT_NE(scene->GetGlobalTimeSettings(), nullptr);
    ZuMoxGlobalCameraSettings* cameras = scene->GetGlobalCameraSettings();
    ASSERT_NE(cameras, nullptr);
    EXPECT_EQ(scene->GetGlobalLightSettings()->GetFogEnd(), 1000.0);
    EXPECT_EQ(scene->GetGlobalTimeSettings()->GetCurrentTimeMarker(), -1);
    EXPECT_STREQ(cameras->GetDefaultCamera(), "Producer Perspective");
    for (int i = 0; i < ZuMoxGlobalCameraSettings::eViewerCount; ++i) {
        ZuMoxNode* viewer = cameras->GetViewerNode(i);
        ASSERT_NE(viewer, nullptr) << i;
        EXPECT_EQ(viewer->GetSceneContent(), nullptr) << i;
        EXPECT_EQ(viewer->GetParent(), nullptr) << i;
        EXPECT_EQ(viewer->GetNodeAttribute()->GetAttributeType(), ZuMoxNodeAttribute::eCamera) << i;
    }
    // The default camera may name a node of the scene.
    ASSERT_TRUE(scene->GetRootNode()->AddChild(Node("Shot")));
    // "Shot" was just added below the root, so its full name is accepted. The second name belongs
    // to no node of the content and is refused.
    EXPECT_TRUE(cameras->SetDefaultCamera("Model::Shot"));
    EXPECT_FALSE(cameras->SetDefaultCamera("Model::Producer Top Left"));
    // A second scene has viewers of its own; a destroyed scene takes its own.
    ZuMoxSceneContainer* second = m_manager->CreateSceneContainer();
    EXPECT_NE(second->GetGlobalCameraSettings()->GetViewerNode(0), cameras->GetViewerNode(0));
    const int nodes = m_manager->GetNodeCount();
    ASSERT_TRUE(m_manager->DestroySceneContainer(second, false));
    // Without recursion the second scene's root stays alive, so 8 of its 9 nodes go.
    EXPECT_EQ(m_manager->GetNodeCount(), nodes - 8);
    // The first scene's viewers are untouched, so the name is still found.
    EXPECT_NE(m_manager->FindNode("Producer Top", 0), nullptr);
}

TEST_F(ZuMoxSceneContainerTest, AManagerDeletedWithTwoScenesDestroysEveryViewerOnce)
{
    // The first pass deletes the manager while both scenes live. The second empties it first,
    // makes another scene to show that it still works, and deletes it with that one alive.
    for (bool teardownFirst : {false, true}) {
        SCOPED_TRACE(teardownFirst);
        // The test deletes this manager itself, so it can't use the fixture's m_manager.
        ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
        ASSERT_NE(manager, nullptr);
        for (int i = 0; i < 2; ++i)
            ASSERT_NE(manager->CreateSceneContainer(), nullptr);
        // Two scenes of nine nodes each.
        EXPECT_EQ(manager->GetNodeCount(), 18);
        if (teardownFirst) {
            manager->DestroyAllObjects();
            EXPECT_EQ(manager->GetNodeCount(), 0);
            EXPECT_EQ(manager->GetNodeAttributeCount(), 0);
            ASSERT_NE(manager->CreateSceneContainer(), nullptr);
        }
        // Nothing can be counted after this, so the check is that the delete completes; destroying
        // a node twice would be undefined behaviour.
        delete manager;
    }
}

TEST_F(ZuMoxSceneContainerTest, PosesAreListedOnce)
{
    ZuMoxSceneContainer* scene = m_manager->CreateSceneContainer();
    // Made-up addresses serve as poses, which works as long as the list compares pointers and
    // neither reads nor deletes what they point to.
    auto* bind = reinterpret_cast<ZuMoxPose*>(0x100);
    auto* rest = reinterpret_cast<ZuMoxPose*>(0x200);
    EXPECT_FALSE(scene->AddPose(nullptr));
    EXPECT_TRUE(scene->AddPose(bind));
    EXPECT_FALSE(scene->AddPose(bind));
    EXPECT_TRUE(scene->AddPose(rest));
    EXPECT_EQ(scene->GetPoseCount(), 2);
    EXPECT_EQ(scene->GetPose(1), rest);
    EXPECT_EQ(scene->GetPose(2), nullptr);
    EXPECT_EQ(scene->GetPose(-1), nullptr);
    EXPECT_TRUE(scene->RemovePose(bind));
    EXPECT_FALSE(scene->RemovePose(bind));
    // Removing the first pose moved the other from index 1 to index 0, so 1 is out of range now
    // and 0 removes the last one.
    EXPECT_FALSE(scene->RemovePoseAt(1));
    EXPECT_FALSE(scene->RemovePoseAt(-1));
    EXPECT_TRUE(scene->RemovePoseAt(0));
    EXPECT_EQ(scene->GetPoseCount(), 0);
}

TEST_F(ZuMoxSceneContainerTest, TheManagerDestroysScenesWithOrWithoutTheirTrees)
{
    for (bool recursive : {false, true}) {
        SCOPED_TRACE(recursive);
        ZuMoxSceneContainer* scene = m_manager->CreateSceneContainer();
        ZuMoxNode* root = scene->GetRootNode();
        // Chain puts each node below the one before it, giving root, A, B once A is added.
        std::vector<ZuMoxNode*> chain = Chain({"A", "B"});
        ASSERT_TRUE(root->AddChild(chain[0]));
        int nodes = m_manager->GetNodeCount();
        int attributes = m_manager->GetNodeAttributeCount();
        ASSERT_TRUE(m_manager->DestroySceneContainer(scene, recursive));
        // The switcher and viewer nodes go with their attributes either way.
        EXPECT_EQ(m_manager->GetNodeAttributeCount(), attributes - 8);
        // With recursion the root, A and B go as well: 8 + 3 = 11.
        EXPECT_EQ(m_manager->GetNodeCount(), nodes - (recursive ? 11 : 8));
        if (!recursive) {
            // The surviving tree leaves the scene but keeps its links, so A is still the root's
            // child.
            EXPECT_EQ(root->GetSceneContent(), nullptr);
            EXPECT_EQ(chain[1]->GetSceneContent(), nullptr);
            EXPECT_EQ(root->GetChild(0), chain[0]);
        }
        // The scene no longer exists, so the manager has to recognise the stale pointer without
        // reading through it.
        EXPECT_FALSE(m_manager->DestroySceneContainer(scene, recursive));
        EXPECT_STREQ(m_manager->GetLastErrorString(), "Object not found");
    }
    // Teardown takes scenes first.
    m_manager->CreateSceneContainer()->GetRootNode()->AddChild(Node("Left"));
    m_manager->DestroyAllObjects();
    // This includes the root, A and B that the pass without recursion left alive.
    EXPECT_EQ(m_manager->GetNodeCount(), 0);
}

TEST_F(ZuMoxSceneContainerTest, ASwitcherNodeReplacesTheOneHeld)
{
    ZuMoxSceneContainer* scene = m_manager->CreateSceneContainer();
    ZuMoxNode* own = scene->GetCameraSwitcherNode();
    int nodes = m_manager->GetNodeCount();
    std::vector<ZuMoxNode*> file = Chain({"File Switcher", "Below"});
    file[0]->SetNodeAttribute(m_manager->CreateCameraSwitcher());
    // Null is refused and the switcher held stays in place.
    EXPECT_FALSE(scene->SetCameraSwitcherNode(nullptr));
    EXPECT_EQ(scene->GetCameraSwitcherNode(), own);
    // A replacement destroys the node held before, so handing in that same node must leave it
    // alive and unchanged.
    ASSERT_TRUE(scene->SetCameraSwitcherNode(own));
    EXPECT_EQ(scene->GetCameraSwitcherNode(), own);
    EXPECT_STREQ(own->GetName(), "Model::Camera Switcher");

    ASSERT_TRUE(scene->SetCameraSwitcherNode(file[0]));
    EXPECT_EQ(scene->GetCameraSwitcherNode(), file[0]);
    // The count was taken before the two new nodes were made: two added and the old switcher
    // destroyed gives one more.
    EXPECT_EQ(m_manager->GetNodeCount(), nodes + 1);
    // A node below the one held survives its replacement.
    ZuMoxNode* later = Node("Later");
    ASSERT_TRUE(file[1]->AddChild(later));
    // "Later" hangs two levels below the switcher held and has no attribute of its own, yet it is
    // accepted.
    ASSERT_TRUE(scene->SetCameraSwitcherNode(later));
    EXPECT_EQ(later->GetParent(), nullptr);
    // One above the start, plus "Later", minus "File Switcher" and "Below": the old switcher goes
    // with its subtree, and only the new one is lifted out first.
    EXPECT_EQ(m_manager->GetNodeCount(), nodes);
    EXPECT_TRUE(m_manager->DestroySceneContainer(scene, true));
}

TEST_F(ZuMoxSceneContainerTest, ClearLeavesTheRootAndAResetSwitcher)
{
    ZuMoxSceneContainer* scene = m_manager->CreateSceneContainer();
    ZuMoxNode* root = scene->GetRootNode();
    ZuMoxNode* switcher = scene->GetCameraSwitcherNode();
    int nodes = m_manager->GetNodeCount();
    std::vector<ZuMoxNode*> tree = Chain({"A", "B", "C"});
    ASSERT_TRUE(root->AddChild(tree[0]));
    ASSERT_TRUE(root->AddChild(Node("D")));
    // Extra takes on both nodes let the counts after Clear show that they are dropped and one take
    // remains on each.
    ASSERT_NE(root->CreateTakeNode("Take 1"), nullptr);
    ASSERT_NE(switcher->CreateTakeNode("Take 1"), nullptr);
    switcher->SetName("Renamed");
    switcher->SetVisibility(true);
    switcher->SetShadingMode(3);
    // A file's connections may hang the switcher below the root.
    ASSERT_TRUE(tree[2]->AddChild(switcher));
    EXPECT_TRUE(scene->AddPose(reinterpret_cast<ZuMoxPose*>(0x100)));
    // The three settings are moved off their defaults so that a reset can be seen.
    scene->GetGlobalLightSettings()->SetFogEnd(5.0);
    scene->GetGlobalCameraSettings()->SetDefaultViewingMode(4);
    scene->GetGlobalTimeSettings()->SetTimeMode(11);

    // The switcher hangs below C at this point. Clear has to detach it before the tree is
    // destroyed, or it would go together with its parent.
    scene->Clear();
    EXPECT_EQ(scene->GetGlobalLightSettings()->GetFogEnd(), 1000.0);
    EXPECT_EQ(scene->GetGlobalCameraSettings()->GetDefaultViewingMode(), 0);
    EXPECT_EQ(scene->GetGlobalTimeSettings()->GetTimeMode(), 6);
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_EQ(root->GetTakeNodeCount(), 1);
    EXPECT_EQ(scene->GetSceneContent()->GetNodeCount(), 1);
    // The count dates from before A, B, C and D were made, so equality means that those four are
    // gone and the switcher and viewers are not.
    EXPECT_EQ(m_manager->GetNodeCount(), nodes);
    EXPECT_EQ(scene->GetCameraSwitcherNode(), switcher);
    EXPECT_EQ(switcher->GetParent(), nullptr);
    EXPECT_STREQ(switcher->GetName(), "Model::Camera Switcher");
    EXPECT_FALSE(switcher->GetVisibility());
    EXPECT_EQ(switcher->GetShadingMode(), 1);
    EXPECT_EQ(switcher->GetTakeNodeCount(), 1);
    EXPECT_EQ(switcher->GetCameraSwitcher()->GetDefaultCameraIndex(), 0);
    EXPECT_EQ(scene->GetPoseCount(), 0);
    EXPECT_TRUE(m_manager->DestroySceneContainer(scene, true));
}

} // namespace
