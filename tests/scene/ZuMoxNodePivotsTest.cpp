/*
 * Checks how ZuMoxNode keeps its two pivot sets in step with the transform state used for
 * evaluation and with the node's properties. Setters on set 0 also write the state, while those on
 * set 1 change only the set. CopyPropertiesToState moves pivots and limits from the properties
 * into the sets and the state, and CopyStateToProperties goes the other way. Indices other than 0
 * and 1 are ignored on writing and answered with start values on reading.
 */
#include "scene/ZuMoxNode.h"

#include "NodeFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace scenetest;

namespace {

class ZuMoxNodePivotsTest : public NodeTest
{
};

using Setter = void (ZuMoxNode::*)(int, ZugeTVector);
using Getter = ZugeTVector& (ZuMoxNode::*)(int);
using ValueGetter = ZugeTVector (ZuMoxNode::*)(int) const;

// The vector fields that set 0 mirrors into the transform state.
struct MirroredField
{
    const char* name;
    Setter set;
    // Returns a reference into the set, so a caller can change the set without the state or its
    // flag noticing.
    Getter get;
    ZugeTVector ZuMoxTransformState::*mirror;
    // The bit in the state's mFlags that is up while the mirrored vector is not zero.
    int flag;
};

// Pre- and post-rotation are not in the table because their flags sit in mRotation and the
// pre-rotation is mirrored as a matrix, not as a vector. They are checked separately.
const MirroredField kMirrored[] = {
    {"rotation offset", &ZuMoxNode::SetRotationOffset, &ZuMoxNode::GetRotationOffset,
     &ZuMoxTransformState::mRotationOffset, ZuMoxTransformState::eRotationOffset},
    {"rotation pivot", &ZuMoxNode::SetRotationPivot, &ZuMoxNode::GetRotationPivot,
     &ZuMoxTransformState::mRotationPivot, ZuMoxTransformState::eRotationPivot},
    {"scaling offset", &ZuMoxNode::SetScalingOffset, &ZuMoxNode::GetScalingOffset,
     &ZuMoxTransformState::mScalingOffset, ZuMoxTransformState::eScalingOffset},
    {"scaling pivot", &ZuMoxNode::SetScalingPivot, &ZuMoxNode::GetScalingPivot, &ZuMoxTransformState::mScalingPivot,
     ZuMoxTransformState::eScalingPivot},
};

// Also used to show that a set was left alone or put back. Zero is neutral for these vectors
// except geometric scaling, where it is 1, and state 1 marks a set that does not count.
void ExpectStartValues(const ZuMoxPivotSet& set)
{
    for (const ZugeTVector* v : {&set.mRotationOffset, &set.mRotationPivot, &set.mRotationPivotUpdateOffset,
                                 &set.mPreRotation, &set.mPostRotation, &set.mScalingOffset, &set.mScalingPivot,
                                 &set.mScalingPivotUpdateOffset, &set.mGeometricTranslation, &set.mGeometricRotation})
        ExpectVector(*v, 0, 0, 0);
    ExpectVector(set.mGeometricScaling, 1, 1, 1);
    EXPECT_EQ(set.mRotationOrder, eEulerXYZ);
    EXPECT_FALSE(set.mRotationSpaceForLimitOnly);
    EXPECT_EQ(set.mPivotState, 1);
    EXPECT_EQ(set.mMatrix, ZugeMatrix());
}

TEST_F(ZuMoxNodePivotsTest, ANewNodeStartsAtTheResetValues)
{
    ZuMoxNode* node = Node("Cube");
    for (int set : {0, 1})
        ExpectStartValues(*node->GetPivotSet(set));
    const ZuMoxTransformState& state = node->GetTransformState();
    EXPECT_EQ(state.mFlags + state.mRotation.mFlags + state.mRotation.mLimits.mFlags, 0);
    EXPECT_EQ(state.mTranslationLimits.mFlags + state.mScalingLimits.mFlags, 0);
    // The lower scaling limit starts at 1, not at 0.
    ExpectVector(state.mScalingLimits.mMin, 1, 1, 1);
    EXPECT_EQ(state.mRotation.mRotationOrderIndex, 0);
    EXPECT_EQ(state.mRotation.mPreRotation, ZugeAffineMatrix());
}

TEST_F(ZuMoxNodePivotsTest, SettersOfSetZeroKeepTheMirror)
{
    ZuMoxNode* node = Node("Cube");
    const ZuMoxTransformState& state = node->GetTransformState();
    for (const MirroredField& field : kMirrored) {
        SCOPED_TRACE(field.name);
        (node->*field.set)(1, ZugeTVector(4, 5, 6));
        ExpectVector((node->*field.get)(1), 4, 5, 6);
        // Set 1 has just taken a non-zero value, yet neither the flag nor the mirror in the state
        // may move.
        EXPECT_FALSE(state.mFlags & field.flag);
        ExpectVector(state.*field.mirror, 0, 0, 0);
        (node->*field.set)(0, ZugeTVector(1, 0, 0));
        // One non-zero component is enough to raise the flag.
        EXPECT_TRUE(state.mFlags & field.flag);
        ExpectVector(state.*field.mirror, 1, 0, 0);
        // Writing through the reference changes the set alone.
        (node->*field.get)(0) = ZugeTVector(0, 0, 0);
        // The flag is worked out by the setter, not on reading, so it stays up although the set
        // now holds zero. Going through the setter with the same zero brings it down.
        EXPECT_TRUE(state.mFlags & field.flag);
        (node->*field.set)(0, ZugeTVector(0, 0, 0));
        EXPECT_FALSE(state.mFlags & field.flag);
    }
    EXPECT_EQ(state.mFlags, 0);

    node->SetRotationOrder(0, eEulerZXY);
    node->SetPreRotation(0, ZugeTVector(0, 0, 90));
    // Starts at a value other than the expected one, so the check passes only if the getter writes
    // its result.
    ERotationOrder order = eEulerXYZ;
    node->GetRotationOrder(0, order);
    EXPECT_EQ(order, eEulerZXY);
    node->SetRotationOrder(0, eSphericXYZ);
    // The state holds an index for the order: 0 stands for Euler XYZ, 4 for Euler YZX and 12 for
    // spheric XYZ.
    EXPECT_EQ(state.mRotation.mRotationOrderIndex, 12);
    // Built in Euler XYZ whatever the order: 90 degrees about Z.
    EXPECT_EQ(state.mRotation.mPreRotation, ZugeAffineMatrix(0, 0, 90));
    // Pins down the layout as well as the angle: the transposed matrix would have minus one in
    // this place.
    EXPECT_NEAR(state.mRotation.mPreRotation.GetElement(0, 1), 1.0, 1e-12);
    EXPECT_EQ(state.mRotation.mFlags, ZuMoxRotationState::ePreRotation);
    node->SetPostRotation(0, ZugeTVector(10, 0, 0));
    EXPECT_EQ(state.mRotation.mFlags, ZuMoxRotationState::ePreRotation | ZuMoxRotationState::ePostRotation);
    // A zero vector takes down only its own bit; the post-rotation must keep its own.
    node->SetPreRotation(0, ZugeTVector(0, 0, 0));
    EXPECT_EQ(state.mRotation.mFlags, ZuMoxRotationState::ePostRotation);
    node->SetRotationSpaceForLimitOnly(0, true);
    EXPECT_TRUE(state.mRotationSpaceForLimitOnly);
    // The value given to set 1 is the opposite of the one in set 0, so writing it through to the
    // state would be seen.
    node->SetRotationSpaceForLimitOnly(1, false);
    EXPECT_TRUE(state.mRotationSpaceForLimitOnly);
    node->SetTransformInheritType(eInheritRrs);
    EXPECT_EQ(state.mInheritType, 2);
    ETransformInheritType inherit = eInheritRrSs;
    node->GetTransformInheritType(inherit);
    EXPECT_EQ(inherit, eInheritRrs);
}

TEST_F(ZuMoxNodePivotsTest, OnlySetsZeroAndOneExist)
{
    ZuMoxNode* node = Node("Cube");
    for (int set : {-1, 2, 1000}) {
        SCOPED_TRACE(set);
        for (const MirroredField& field : kMirrored) {
            (node->*field.set)(set, ZugeTVector(7, 7, 7));
            // The getter must return a reference even for a set that does not exist. It reads zero
            // after the write of sevens, so the setter did not store them in whatever stands
            // behind that reference.
            ExpectVector((node->*field.get)(set), 0, 0, 0);
        }
        node->SetGeometricScaling(set, ZugeTVector(3, 3, 3));
        ExpectVector(node->GetGeometricScaling(set), 1, 1, 1);
        node->SetRotationOrder(set, eEulerZYX);
        // Preset to an order other than the expected one, as the state is below, to show that the
        // getters fill in start values for a bad index and do not leave the argument alone.
        ERotationOrder order = eEulerYXZ;
        node->GetRotationOrder(set, order);
        EXPECT_EQ(order, eEulerXYZ);
        node->SetPivotState(set, 0);
        int state = -1;
        node->GetPivotState(set, state);
        EXPECT_EQ(state, 1);
        // Unlike the other getters this one returns null for a bad index, so a caller has to check
        // before following the pointer.
        EXPECT_EQ(node->GetPivotSet(set), nullptr);
    }
    // Shows that no bad index was bent to fit one of the real sets.
    ExpectStartValues(*node->GetPivotSet(0));
    ExpectStartValues(*node->GetPivotSet(1));
    EXPECT_EQ(node->GetTransformState().mFlags, 0);
}

TEST_F(ZuMoxNodePivotsTest, PropertiesReachTheStateOnlyWhenAPivotIsGiven)
{
    ZuMoxNode* node = Node("Cube");
    ZuMoxNodeProperties* p = node->GetProperties();
    // 5 serves as a marker: a copy that activates the set would replace it with 0.
    node->SetPivotState(0, 5);
    node->SetScalingPivot(1, ZugeTVector(1, 2, 3));
    // Everything at its start value: the sets stay as they are.
    node->CopyPropertiesToState();
    int state = -1;
    node->GetPivotState(0, state);
    EXPECT_EQ(state, 5);
    ExpectVector(node->GetScalingPivot(1), 1, 2, 3);
    // Within 1e-6 of the start values counts as the start values.
    p->m_geometricScaling.Set(ZugeTVector(1.0000001, 1, 1));
    node->CopyPropertiesToState();
    node->GetPivotState(0, state);
    EXPECT_EQ(state, 5);

    p->m_preRotation.Set(ZugeTVector(0, 0, 90));
    node->CopyPropertiesToState();
    ExpectVector(node->GetPreRotation(0), 0, 0, 90);
    node->GetPivotState(0, state);
    EXPECT_EQ(state, 0);
    // New pivot values make the stored matrix stale, so the copy has to mark it for rebuilding.
    EXPECT_FALSE(node->GetPivotSet(0)->mMatrixUpToDate);
    // The scaling pivot of 1, 2, 3 given to set 1 above is gone: a copy that takes effect resets
    // set 1 and fills only set 0.
    ExpectStartValues(*node->GetPivotSet(1));
    EXPECT_EQ(node->GetTransformState().mRotation.mFlags, ZuMoxRotationState::ePreRotation);
    // A rotation order alone is a pivot given.
    ZuMoxNode* ordered = Node("Ordered");
    ordered->GetProperties()->m_rotationOrder.Set(eEulerYZX);
    ordered->CopyPropertiesToState();
    EXPECT_EQ(ordered->GetTransformState().mRotation.mRotationOrderIndex, 4);
}

TEST_F(ZuMoxNodePivotsTest, TheRotationSwitchReachesEvaluationAtTheCopy)
{
    ZuMoxNode* node = Node("Cube");
    // A reference into the live state, so each check below sees what the last call did to it.
    const ZuMoxLimitState& rotation = node->GetTransformState().mRotation.mLimits;
    node->SetRotationActive(true);
    EXPECT_TRUE(node->GetRotationActive());
    EXPECT_TRUE(node->GetLimits()->GetRotationActive());
    // The switch has reached the property and the limits but not the state, which waits for the
    // copy.
    EXPECT_FALSE(rotation.GetActive());
    // The limits equal the properties already; the state follows anyway.
    node->CopyPropertiesToState();
    EXPECT_EQ(rotation.mFlags, ZuMoxLimitState::eActive);
    ZuMoxNodeProperties* p = node->GetProperties();
    p->m_rotationMaxY.Set(true);
    p->m_rotationMax.Set(ZugeTVector(0, 45, 0));
    p->m_translationMinZ.Set(true);
    node->CopyPropertiesToState();
    EXPECT_EQ(rotation.mFlags, ZuMoxLimitState::eActive | ZuMoxLimitState::eMaxY);
    ExpectVector(rotation.mMax, 0, 45, 0);
    // Only the axis bit is expected. Limiting an axis does not switch the translation limits on,
    // so eActive stays down.
    EXPECT_EQ(node->GetTransformState().mTranslationLimits.mFlags, ZuMoxLimitState::eMinZ);
    bool x = false, y = false, z = false;
    node->GetLimits()->GetRotationLimits().GetMaxActive(x, y, z);
    EXPECT_TRUE(!x && y && !z);
    node->SetRotationActive(false);
    EXPECT_FALSE(p->m_rotationActive.Get());
    // Switching off waits for the copy just as switching on did, so the state still says active.
    EXPECT_TRUE(rotation.GetActive());
}

TEST_F(ZuMoxNodePivotsTest, StateToPropertiesAndBackKeepsSetZeroAndTheLimits)
{
    // A fixed seed, so that a failing round can be run again with the same values.
    std::mt19937 random(20050801);
    std::uniform_real_distribution<double> value(-100.0, 100.0);
    std::bernoulli_distribution coin(0.5);
    auto vector = [&] { return ZugeTVector(value(random), value(random), value(random), 1.0); };
    using ValueSetter = void (ZuMoxNode::*)(int, ZugeTVector);
    const ValueSetter setters[] = {&ZuMoxNode::SetRotationOffset,     &ZuMoxNode::SetRotationPivot,
                                   &ZuMoxNode::SetRotationPivotUpdateOffset, &ZuMoxNode::SetPreRotation,
                                   &ZuMoxNode::SetPostRotation,       &ZuMoxNode::SetScalingOffset,
                                   &ZuMoxNode::SetScalingPivot,       &ZuMoxNode::SetScalingPivotUpdateOffset,
                                   &ZuMoxNode::SetGeometricTranslation, &ZuMoxNode::SetGeometricRotation,
                                   &ZuMoxNode::SetGeometricScaling};
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ZuMoxNode* node = Node("Cube");
        for (ValueSetter setter : setters)
            (node->*setter)(0, vector());
        // Twenty rounds walk through the seven orders at least twice each.
        node->SetRotationOrder(0, ERotationOrder(round % 7));
        node->SetRotationSpaceForLimitOnly(0, coin(random));
        ZuMoxNodeLimits& limits = *node->GetLimits();
        for (int kind = 0; kind < 3; ++kind) {
            ZuMoxAxisLimits& axis = *limits.GetLimits(kind);
            axis.SetMinActive(coin(random), coin(random), coin(random));
            axis.SetMaxActive(coin(random), coin(random), coin(random));
            // Minimum and maximum are drawn independently, so a minimum can lie above its maximum;
            // the copies have to carry such pairs unchanged.
            axis.SetMin(vector());
            axis.SetMax(vector());
        }
        limits.SetTranslationActive(coin(random));
        limits.SetRotationActive(coin(random));
        limits.SetScalingActive(coin(random));
        // A copy, because the reset below overwrites the set. The limits are saved for the same
        // comparison in an object that belongs to no node.
        ZuMoxPivotSet before = *node->GetPivotSet(0);
        ZuMoxNodeLimits saved(nullptr);
        saved.CopyFrom(limits);

        node->CopyStateToProperties();
        // Wipes the pivots between the two copies. Without it they would still be in set 0, and
        // the comparison would pass even if nothing came back from the properties.
        node->ResetPivotSet(0);
        node->CopyPropertiesToState();
        const ZuMoxPivotSet& after = *node->GetPivotSet(0);
        for (auto field : {&ZuMoxPivotSet::mRotationOffset, &ZuMoxPivotSet::mRotationPivot,
                           &ZuMoxPivotSet::mRotationPivotUpdateOffset, &ZuMoxPivotSet::mPreRotation,
                           &ZuMoxPivotSet::mPostRotation, &ZuMoxPivotSet::mScalingOffset,
                           &ZuMoxPivotSet::mScalingPivot, &ZuMoxPivotSet::mScalingPivotUpdateOffset,
                           &ZuMoxPivotSet::mGeometricTranslation, &ZuMoxPivotSet::mGeometricRotation,
                           &ZuMoxPivotSet::mGeometricScaling})
            EXPECT_EQ(after.*field, before.*field);
        EXPECT_EQ(after.mRotationOrder, before.mRotationOrder);
        EXPECT_EQ(after.mRotationSpaceForLimitOnly, before.mRotationSpaceForLimitOnly);
        for (int kind = 0; kind < 3; ++kind) {
            EXPECT_TRUE(*limits.GetLimits(kind) == *saved.GetLimits(kind)) << kind;
            EXPECT_EQ(limits.GetActive(kind), saved.GetActive(kind)) << kind;
        }
        EXPECT_EQ(node->GetRotationActive(), saved.GetRotationActive());
    }
}

TEST_F(ZuMoxNodePivotsTest, VectorViewsOfThePerAxisValues)
{
    ZuMoxNode* node = Node("Bone");
    using Set = void (ZuMoxNode::*)(const ZugeTVector&);
    using Get = ZugeTVector (ZuMoxNode::*)() const;
    // Pairs each vector view with the name of its X property, so the loop can look behind the view
    // at the value stored for that axis.
    const struct
    {
        Set set;
        Get get;
        const char* x;
    } views[] = {
        {&ZuMoxNode::SetRotationStiffness, &ZuMoxNode::GetRotationStiffness, "RotationStiffnessX"},
        {&ZuMoxNode::SetMinDampRange, &ZuMoxNode::GetMinDampRange, "MinDampRangeX"},
        {&ZuMoxNode::SetMaxDampRange, &ZuMoxNode::GetMaxDampRange, "MaxDampRangeX"},
        {&ZuMoxNode::SetMinDampStrength, &ZuMoxNode::GetMinDampStrength, "MinDampStrengthX"},
        {&ZuMoxNode::SetMaxDampStrength, &ZuMoxNode::GetMaxDampStrength, "MaxDampStrengthX"},
        {&ZuMoxNode::SetPreferedAngle, &ZuMoxNode::GetPreferedAngle, "PreferedAngleX"},
    };
    double base = 1.0;
    for (const auto& view : views) {
        SCOPED_TRACE(view.x);
        (node->*view.set)(ZugeTVector(base, base + 1, base + 2, 0));
        ZugeTVector got = (node->*view.get)();
        ExpectVector(got, base, base + 1, base + 2);
        // The fourth component went in as 0 and comes back as 1: only three axis values are
        // stored, and the getter supplies the last.
        EXPECT_EQ(got[3], 1.0);
        EXPECT_EQ(node->GetProperties()->FindProperty(view.x)->GetDouble(), base);
        // Moves each view to numbers of its own, 1 to 3, then 11 to 13 and so on, so a value left
        // by an earlier view cannot pass for the right one.
        base += 10;
    }
}

} // namespace
