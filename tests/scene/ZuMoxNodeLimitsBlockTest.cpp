/*
 * Compares nodes whose limits object is created at different moments, and a node for which it
 * cannot be created at all. The first test puts two nodes through the same random edits and
 * expects equal properties, states and limits afterwards. The second makes the allocation fail
 * through the heap hook and expects rotation activity and translation clamping to work from the
 * properties and states alone.
 */
#include "NodeFixture.h"
#include "base/ZuHeap.h"
#include "scene/ZuMoxNodeLimits.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace scenetest;

namespace {

class ZuMoxNodeLimitsBlockTest : public NodeTest
{
};

// Compares the three axes' switches and bounds exactly. No tolerance is needed, since both sides
// receive identical values through the same calls.
bool SameAxisLimits(const ZuMoxAxisLimits& a, const ZuMoxAxisLimits& b)
{
    bool am[3], bm[3], ax[3], bx[3];
    a.GetMinActive(am[0], am[1], am[2]);
    b.GetMinActive(bm[0], bm[1], bm[2]);
    a.GetMaxActive(ax[0], ax[1], ax[2]);
    b.GetMaxActive(bx[0], bx[1], bx[2]);
    for (int i = 0; i < 3; ++i)
        if (am[i] != bm[i] || ax[i] != bx[i] || a.GetMin()[i] != b.GetMin()[i] || a.GetMax()[i] != b.GetMax()[i])
            return false;
    return true;
}

TEST_F(ZuMoxNodeLimitsBlockTest, LimitsMadeEarlyOrLateHoldTheSame)
{
    // Short runs of edits on fresh pairs, so that no later edit hides what
    // an earlier one left: the first of a pair makes its limits at once,
    // the second only when an edit needs them.
    std::mt19937 random(11);
    for (int trial = 0; trial < 120; ++trial) {
        SCOPED_TRACE(trial);
        const std::string serial = std::to_string(trial);
        ZuMoxNode* source = Node(("Source" + serial).c_str());
        // In every third trial, beginning with 0, the source carries a scaling switch of its own,
        // so that copying from it has something to transfer. In the others it is a fresh node.
        if (trial % 3 == 0) {
            source->GetProperties()->m_scalingMaxY.Set(true);
            source->CopyPropertiesToState();
        }
        ZuMoxNode* pair[2] = {Node(("Early" + serial).c_str()), Node(("Late" + serial).c_str())};
        // Asking for the limits is what creates them. The second node must not be asked before the
        // edits are over, or the pair would no longer differ.
        ASSERT_NE(pair[0]->GetLimits(), nullptr);
        const int edits = std::uniform_int_distribution<int>(1, 3)(random);
        for (int e = 0; e < edits; ++e) {
            // The random values are drawn once per edit, outside the loop over the pair, so that
            // both nodes receive the same edit.
            const int kind = std::uniform_int_distribution<int>(0, 4)(random);
            const bool on = std::uniform_int_distribution<int>(0, 1)(random) == 1;
            const double value = std::uniform_real_distribution<double>(-5, 5)(random);
            for (ZuMoxNode* node : pair) {
                ZuMoxNodeProperties& p = *node->GetProperties();
                switch (kind) {
                case 0:
                    node->SetRotationActive(on);
                    break;
                case 1:
                    p.m_rotationMinX.Set(on);
                    p.m_rotationMin.Set(ZugeTVector(value, 0.0, 0.0, 1.0));
                    p.m_translationActive.Set(!on);
                    node->CopyPropertiesToState();
                    break;
                // Here the copy runs from state to properties, after a property was set without
                // being passed on. Both nodes must agree on what is left of it.
                case 2:
                    p.m_translationMaxZ.Set(on);
                    node->CopyStateToProperties();
                    break;
                case 3:
                    node->SetRotationActiveProperty(on);
                    break;
                default:
                    node->Copy(*source);
                    break;
                }
            }
        }
        // Properties and transform states are compared before GetLimits is called on the second
        // node, so creating its limits here cannot disturb them.
        ZuMoxNodeProperties& a = *pair[0]->GetProperties();
        ZuMoxNodeProperties& b = *pair[1]->GetProperties();
        ASSERT_EQ(pair[0]->GetRotationActive(), pair[1]->GetRotationActive());
        ASSERT_EQ(a.m_translationActive.Get(), b.m_translationActive.Get());
        ASSERT_EQ(a.m_translationMaxZ.Get(), b.m_translationMaxZ.Get());
        ASSERT_EQ(a.m_rotationMinX.Get(), b.m_rotationMinX.Get());
        ASSERT_EQ(a.m_scalingMaxY.Get(), b.m_scalingMaxY.Get());
        ASSERT_EQ(pair[0]->GetTransformState().mRotation.mLimits.mFlags,
                  pair[1]->GetTransformState().mRotation.mLimits.mFlags);
        const ZuMoxNodeLimits& early = *pair[0]->GetLimits();
        // If none of the edits needed the limits, this call creates them now, and they must still
        // match the ones that lived through the edits.
        const ZuMoxNodeLimits& late = *pair[1]->GetLimits();
        for (int kind = 0; kind < 3; ++kind) {
            ASSERT_EQ(early.GetActive(kind), late.GetActive(kind)) << kind;
            ASSERT_TRUE(SameAxisLimits(*early.GetLimits(kind), *late.GetLimits(kind))) << kind;
        }
        ASSERT_EQ(early.GetAxisLength(), late.GetAxisLength());
    }
}

TEST_F(ZuMoxNodeLimitsBlockTest, WithoutRoomForLimitsTheStatesStillFollowTheProperties)
{
    ZuMoxNode* node = Node("Starved");
    ZuMoxNodeProperties& p = *node->GetProperties();
    // The hook refuses only requests of exactly this size, so other allocations of a different
    // size go on working while the limits cannot be made.
    ZuHeapSetFailureHook([](size_t bytes) { return bytes == sizeof(ZuMoxNodeLimits); });
    EXPECT_EQ(node->GetLimits(), nullptr);
    node->SetRotationActive(true);
    EXPECT_TRUE(node->GetRotationActive());
    p.m_translationMaxX.Set(true);
    p.m_translationMax.Set(ZugeTVector(2.0, 0.0, 0.0, 1.0));
    node->CopyPropertiesToState();
    node->SetLocalTranslation(ZugeTVector(7.0, 0.0, 0.0, 1.0));
    // The translation is set to x = 7 while the active maximum is 2, so the evaluated x must be 2.
    // It is read while the hook is still in place, which shows that clamping does not need the
    // limits object.
    const double x = node->EvaluateDefaultLocalTransform().GetElement(3, 0);
    // The hook has to be taken out before the limits are requested again below, or that request
    // would fail as well.
    ZuHeapSetFailureHook(nullptr);
    EXPECT_EQ(x, 2.0);
    EXPECT_TRUE(node->GetTransformState().mTranslationLimits.GetMaxXActive());
    // Made once there is room, from the start values.
    ASSERT_NE(node->GetLimits(), nullptr);
    EXPECT_FALSE(node->GetLimits()->GetTranslationActive());
}

} // namespace
