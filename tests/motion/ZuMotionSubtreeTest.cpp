/*
 * Edits transform state between the frames of a motion write and compares what the subtree gives
 * for the marked node with a full evaluation of the tree. The scene is a root with arm and hand
 * below it and the unmarked node other beside them. List runs once; after that each pass edits,
 * prepares a frame and evaluates afresh. The edits add up, and the matrix of one pass is what the
 * next has to differ from.
 */
#include "base/ZugeAffineMatrix.h"
#include "curves/ZuFCurve.h"
#include "motion/ZuMotionMarkedNodes.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeProperties.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using namespace moxsdk_2005_08_beta1;

namespace {

void Key(ZuFCurve* curve, double seconds, float value)
{
    ZuTime time;
    time.SetFromSeconds(seconds);
    curve->KeyAppend(time, value);
}

bool SameBits(const double* a, const double* b, int n)
{
    // Compares stored bytes, so 0.0 and -0.0 count as different where == would take them for
    // equal.
    return std::memcmp(a, b, sizeof(double) * std::size_t(n)) == 0;
}

// A frame of a write gives a marked node, to the bit, the global matrix a
// fresh evaluation of the subtree gives, also when the angles and scaling
// stay and only the rotation, pivot or inheritance state changed since the
// frame before (as a progress callback may change them).
TEST(ZuMotionSubtreeTest, FramesFollowEveryChangeOfTheTransformState)
{
    std::unique_ptr<ZuMoxSdkManager> manager(ZuMoxSdkManager::Create());
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* root = scene->GetRootNode();
    ZuMoxNode* arm = manager->CreateNode("arm");
    ZuMoxNode* hand = manager->CreateNode("hand");
    ZuMoxNode* other = manager->CreateNode("other");
    root->AddChild(arm);
    arm->AddChild(hand);
    root->AddChild(other);
    hand->SetRootMark(true, false);
    for (ZuMoxNode* node : {arm, hand}) {
        node->GetProperties()->m_rotationActive.Set(true);
        node->CopyPropertiesToState();
        ZuMoxTakeNode* take = node->CreateTakeNode("Walk");
        // Nothing moves after the first second.
        Key(take->GetTransformRY(), 0.0, 0.0f);
        Key(take->GetTransformRY(), 1.0, 40.0f);
        Key(take->GetTransformSX(), 0.0, 2.0f);
        Key(take->GetTransformTX(), 0.0, 1.0f);
        Key(take->GetTransformTX(), 1.0, 5.0f);
        ASSERT_TRUE(node->SetCurrentTakeNode("Walk"));
    }
    const struct
    {
        const char* what;
        std::function<void()> edit;
    } edits[] = {
        {"none", [] {}},
        {"pre-rotation", [&] { hand->SetPreRotation(0, ZugeTVector(10, 0, 0, 1)); }},
        {"post-rotation", [&] { hand->SetPostRotation(0, ZugeTVector(0, 5, 0, 1)); }},
        {"rotation order", [&] { hand->SetRotationOrder(0, eEulerZXY); }},
        {"rotation pivot", [&] { hand->SetRotationPivot(0, ZugeTVector(1, 2, 3, 1)); }},
        {"scaling pivot", [&] { hand->SetScalingPivot(0, ZugeTVector(3, 1, 4, 1)); }},
        {"rotation offset", [&] { hand->SetRotationOffset(0, ZugeTVector(0, 0, 2, 1)); }},
        {"parent's pre-rotation", [&] { arm->SetPreRotation(0, ZugeTVector(0, 0, 30, 1)); }},
        {"inherit type", [&] { hand->SetTransformInheritType(eInheritRSrs); }},
        {"rotation space", [&] { hand->SetRotationSpaceForLimitOnly(0, true); }},
    };
    std::vector<ZuMoxNode*> marked{hand};
    ZuMotionSubtree subtree;
    subtree.List(root, marked);
    double before[16] = {};
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(edits[i].what);
        edits[i].edit();
        ZuTime t;
        // Row 0 falls at 1.0 s and the last of the ten rows at 5.5 s, none before the last keys,
        // so between passes only the edit can change the matrix.
        t.SetFromSeconds(1.0 + 0.5 * double(i));
        subtree.PrepareFrame(t);
        double framed[16];
        // Copied out, because the evaluation below writes to the same cache of hand.
        std::memcpy(framed, static_cast<const double*>(hand->GetGlobalTransformCache()), sizeof framed);
        // A branch without a marked node is left unevaluated by the frame.
        EXPECT_EQ(other->GetGlobalTransformCacheState(), 0);

        root->EvaluateLocalTransformCache(t, true);
        // The root's global matrix goes back to identity before hand is updated, so that nothing
        // the prepared frame left at the root enters the reference.
        root->SetGlobalTransformCache(ZugeAffineMatrix());
        root->SetGlobalTransformCacheState(0, true);
        root->SetGlobalTransformCacheState(1, false);
        hand->UpdateGlobalTransformCache(1, false);
        EXPECT_TRUE(SameBits(framed, hand->GetGlobalTransformCache(), 16));
        // Every edit moves the marked node.
        if (i > 0) {
            // Guards against an edit without effect, which a stale matrix would pass unnoticed.
            // Row 0 has no earlier frame: before is still all zeros.
            EXPECT_FALSE(SameBits(framed, before, 16));
        }
        std::memcpy(before, framed, sizeof before);
    }
}

}  // namespace
