/*
 * Builds a chain of 2,500 nodes, each the only child of the one before, and runs calls that walk
 * trees on a 64 KB stack. The test passes the manager to WalkEverything as plain data. The chain
 * is first walked alone, then joined to a scene, removed and joined again before the scene is
 * destroyed.
 */
#include "NodeFixture.h"
#include "scene/ZuMoxNodeFinder.h"
#include "scene/ZuMoxSceneContainer.h"

#include <gtest/gtest.h>

#include <string>

using namespace scenetest;

namespace {

constexpr int kDepth = 2500;

class ZuMoxNodeDepthTest : public NodeTest
{
};

// Every walk over a chain built with AddChild, on a stack that a walk
// recursing once per level would overflow (64 KB over 2,500 levels leaves
// no frame 26 bytes).
void* WalkEverything(void* data)
{
    auto* manager = static_cast<ZuMoxSdkManager*>(data);
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* top = manager->CreateNode("Link0");
    ZuMoxNode* last = top;
    for (int i = 1; i < kDepth; ++i) {
        ZuMoxNode* next = manager->CreateNode(("Link" + std::to_string(i)).c_str());
        // EXPECT throughout, since a gtest ASSERT needs a function that returns void.
        EXPECT_TRUE(last->AddChild(next));
        last = next;
    }
    last->SetNodeAttribute(manager->CreateSkeleton());
    // The only key sits at the far end, so the interval below is found only if the walk gets
    // there.
    AddKeys(last->GetTakeNode(0)->GetTransformTX(), {{2.0, 1.0f}});

    EXPECT_EQ(top->GetChildCount(true), kDepth - 1);
    EXPECT_EQ(top->FindChild(last->GetName(), true), last);
    ZuTime start = ZuTimeInfinite, stop = ZuTimeMinusInfinite;
    EXPECT_TRUE(top->GetAnimationInterval(&start, &stop));
    top->SetRootMark(true, true);
    EXPECT_TRUE(last->GetRootMark(false));
    top->SetRootMark(false, true);
    // With all marks cleared, only the deepest node is marked, and the top must still find it.
    last->SetRootMark(true, false);
    EXPECT_TRUE(top->GetRootMark(true));
    ZuMoxNodeFinderDuplicateName finder(nullptr);
    EXPECT_EQ(finder.Find(top).GetCount(), 0);
    EXPECT_EQ(finder.GetNodes().GetCount(), kDepth);
    // A loop closed at the far end is refused by one climb.
    EXPECT_FALSE(last->AddChild(top));

    ZuMoxNode* root = scene->GetRootNode();
    ZuMoxSceneContent* content = scene->GetSceneContent();
    EXPECT_TRUE(root->AddChild(top));
    // The chain plus the scene's own root: 2,501.
    EXPECT_EQ(content->GetNodeCount(), kDepth + 1);
    ZuArrayTemplate<ZuMoxNode*> bones;
    content->FillNodeArrayByAttributeType(bones, ZuMoxNodeAttribute::eSkeleton, true);
    EXPECT_EQ(bones.GetCount(), 1);
    root->RemoveChild(top);
    EXPECT_EQ(content->GetNodeCount(), 1);
    EXPECT_EQ(last->GetSceneContent(), nullptr);
    EXPECT_TRUE(root->AddChild(top));
    EXPECT_TRUE(manager->DestroySceneContainer(scene, true));
    EXPECT_EQ(manager->GetNodeCount(), 0);
    return nullptr;
}

TEST_F(ZuMoxNodeDepthTest, DeepChainsAreWalkedWithoutRecursion)
{
    EXPECT_TRUE(RunOnSmallStack(64 * 1024, WalkEverything, m_manager));
}

} // namespace
