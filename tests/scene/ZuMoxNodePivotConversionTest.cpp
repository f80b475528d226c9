/*
 * Checks that ZuMoxNode can fold its pivots, pre- and post-rotations and rotation orders into the
 * transform curves of its takes without changing the motion. A typical test builds a node with
 * Keyed, takes a snapshot with CurvesOf, runs a conversion, a bake or a reset, and then compares a
 * second snapshot or the evaluated matrices. The snapshots hold curve addresses as well as values,
 * so a curve that was edited in place can be told from one that was replaced. Several tests index
 * a snapshot by number and so depend on the loop order in CurvesOf.
 */
#include "scene/ZuMoxNode.h"

#include "TransformFixture.h"
#include "base/ZuRotationOrder.h"
#include "base/ZugeMatrixMath.h"
#include "scene/ZuMoxNodeProperties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace scenetest;

namespace {

// Everything of a take's nine transform curves: default and keys.
struct CurveState
{
    // Kept for its address only. A conversion may put another curve in its place, so a stored
    // pointer is compared but not followed.
    const ZuFCurve* curve;
    float value;
    std::vector<std::pair<int64_t, float>> keys;

    // Compares floats exactly and the curve by address, so two equal snapshots mean the same curve
    // objects with the same times and values.
    bool operator==(const CurveState&) const = default;
};

// Part 0 to 2 picks T, R or S and axis 0 to 2 picks X, Y or Z; neither is range checked. Tests
// call it again after a conversion because the take may then hold a different curve.
ZuFCurve* TransformCurve(ZuMoxTakeNode* take, int part, int axis)
{
    const char* const parts[] = {"T", "R", "S"};
    const char* const axes[] = {"X", "Y", "Z"};
    return take->GetCurve("Transform", parts[part], axes[axis]);
}

// Gives nine entries per take, at index 9 * take + 3 * part + axis. Rotation Y of take 1, for
// example, is 9 + 3 + 1 = 13.
std::vector<CurveState> CurvesOf(ZuMoxNode* node)
{
    std::vector<CurveState> states;
    for (int t = 0; t < node->GetTakeNodeCount(); ++t)
        for (int part = 0; part < 3; ++part)
            for (int axis = 0; axis < 3; ++axis) {
                const ZuFCurve* curve = TransformCurve(node->GetTakeNode(t), part, axis);
                CurveState state{curve, curve->GetValue(), {}};
                for (int k = 0; k < curve->KeyGetCount(); ++k)
                    state.keys.emplace_back(curve->KeyGetTime(k).Get(), curve->KeyGetValue(k));
                states.push_back(state);
            }
    return states;
}

// Leaves the two update offsets and mMatrix out of the comparison, so a true result says nothing
// about them.
bool SameSet(const ZuMoxPivotSet& a, const ZuMoxPivotSet& b)
{
    for (auto field : {&ZuMoxPivotSet::mRotationOffset, &ZuMoxPivotSet::mRotationPivot, &ZuMoxPivotSet::mPreRotation,
                       &ZuMoxPivotSet::mPostRotation, &ZuMoxPivotSet::mScalingOffset, &ZuMoxPivotSet::mScalingPivot,
                       &ZuMoxPivotSet::mGeometricTranslation, &ZuMoxPivotSet::mGeometricRotation,
                       &ZuMoxPivotSet::mGeometricScaling})
        if (!(a.*field == b.*field))
            return false;
    return a.mRotationOrder == b.mRotationOrder && a.mRotationSpaceForLimitOnly == b.mRotationSpaceForLimitOnly &&
           a.mPivotState == b.mPivotState;
}

class ZuMoxNodePivotConversionTest : public TransformTest
{
protected:
    // A node with a second take, both keyed on every transform curve.
    ZuMoxNode* Keyed(const char* name, const NodeSetup& setup = NodeSetup())
    {
        ZuMoxNode* node = Node(name);
        Apply(node, setup);
        // EXPECT and not ASSERT, because a gtest ASSERT can only be used in a function returning
        // void. The node already has one take, so Walk gets index 1.
        EXPECT_NE(node->CreateTakeNode("Walk"), nullptr);
        for (int t = 0; t < 2; ++t)
            for (int part = 0; part < 3; ++part)
                for (int axis = 0; axis < 3; ++axis) {
                    ZuFCurve* curve = TransformCurve(node->GetTakeNode(t), part, axis);
                    // Gives the translation and rotation curves differing values and keeps scaling
                    // away from zero. Rotation Y of take 1 starts at 10 + 1 + 1 = 12 and reaches
                    // 32 after one second; scaling runs from 1 to 1.5 on each axis.
                    const float base = part == 2 ? 1.0f : float(10 * part + axis + t);
                    curve->KeyAppend(Seconds(0.0), base);
                    curve->KeyAppend(Seconds(1.0), base + (part == 2 ? 0.5f : 20.0f));
                }
        return node;
    }
};

TEST_F(ZuMoxNodePivotConversionTest, InactiveSetsChangeNothing)
{
    ZuMoxNode* parent = Keyed("Parent");
    ZuMoxNode* child = Keyed("Child");
    ASSERT_TRUE(parent->AddChild(child));
    // Values in a set whose state says inactive do not count.
    child->SetRotationOffset(0, ZugeTVector(1, 2, 3));
    child->SetRotationPivot(0, ZugeTVector(4, 5, 6));
    // Comes after the setters so that the set ends up inactive whatever they did to its state.
    child->SetPivotState(0, 1);
    const auto parentCurves = CurvesOf(parent);
    const auto childCurves = CurvesOf(child);
    const ZugeTVector translation = child->GetLocalTranslation();
    // Having nothing to convert is a success, not a failure. The child is checked as well, though
    // the call is made on the parent.
    EXPECT_TRUE(parent->ConvertPivotAnimation(1, 30.0, true));
    EXPECT_EQ(CurvesOf(parent), parentCurves);
    EXPECT_EQ(CurvesOf(child), childCurves);
    EXPECT_EQ(child->GetLocalTranslation(), translation);
}

TEST_F(ZuMoxNodePivotConversionTest, ABakeWithNothingToMoveKeepsACurrentTakesConstant)
{
    ZuMoxNode* node = Node("Node");
    node->SetLocalTranslation(ZugeTVector(4, -6, 1));
    ASSERT_NE(node->CreateTakeNode("Walk"), nullptr);
    ASSERT_TRUE(node->SetCurrentTakeNode("Walk"));
    // A constant the key reducer left in place of the keys.
    ZuFCurve* walkX = TransformCurve(node->GetCurrentTakeNode(), 0, 0);
    walkX->KeyClear();
    // The constant differs from the 4 given to translation X above, so a bake that wrote that 4
    // into the curve would fail the check below.
    walkX->SetDefaultValue(7.0f);
    const ZugeTVector property = node->GetLocalTranslation();
    EXPECT_TRUE(node->BakePivots());
    EXPECT_EQ(TransformCurve(node->GetCurrentTakeNode(), 0, 0)->GetValue(), 7.0f);
    EXPECT_EQ(node->GetLocalTranslation(), property);
}

TEST_F(ZuMoxNodePivotConversionTest, ARotationOffsetMovesTheTranslationOnly)
{
    NodeSetup setup;
    setup.rotationOffset[1] = 5.0;
    ZuMoxNode* node = Keyed("Node", setup);
    // State 0 means the set counts. With an inactive set the offset would be ignored and the shift
    // expected below would not appear.
    ASSERT_EQ(node->GetPivotSet(0)->mPivotState, 0);
    const auto before = CurvesOf(node);
    const ZugeTVector translation = node->GetLocalTranslation();
    EXPECT_TRUE(node->ConvertPivotAnimation(1, 30.0, true));
    const auto after = CurvesOf(node);
    // Stops here on a mismatch, since the loop indexes both snapshots with one counter.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        // The same curves: no converter ran.
        EXPECT_EQ(after[i].curve, before[i].curve);
        // Remainder 1 is translation Y, so entries 1 and 10, one for each take, must move by 5 and
        // the other sixteen must stay.
        const float shift = i % 9 == 1 ? 5.0f : 0.0f;
        EXPECT_FLOAT_EQ(after[i].value, before[i].value + shift);
        ASSERT_EQ(after[i].keys.size(), before[i].keys.size());
        for (size_t k = 0; k < before[i].keys.size(); ++k)
            EXPECT_FLOAT_EQ(after[i].keys[k].second, before[i].keys[k].second + shift);
    }
    ExpectVector(node->GetLocalTranslation(), translation[0], translation[1] + 5.0, translation[2]);
    // The property and its curve agree.
    EXPECT_FLOAT_EQ(TransformCurve(node->GetTakeNode(0), 0, 1)->GetValue(), float(translation[1] + 5.0));
}

// A rotation order matters to the conversion only if rotation is active and the order is not
// reserved for limits. In the other two cases the curves must keep their objects.
TEST_F(ZuMoxNodePivotConversionTest, RotationOrdersCountWhereEvaluationTurnsInThem)
{
    struct Case
    {
        const char* what;
        bool active;
        bool limitOnly;
        bool converts;
    };
    const Case cases[] = {
        {"rotation active", true, false, true},
        {"limits only", true, true, false},
        {"rotation off", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodeSetup setup;
        setup.order = eEulerZXY;
        setup.rotationActive = c.active;
        setup.limitOnly = c.limitOnly;
        ZuMoxNode* node = Keyed("Node", setup);
        // The second take, so the conversion has to reach further than the take a node starts
        // with.
        ZuMoxTakeNode* take = node->GetTakeNode(1);
        const ZuFCurve* oldX = TransformCurve(take, 1, 0);
        double old[2][3];
        // The angles are copied out before the conversion, because the curves holding them may be
        // gone afterwards. For take 1 they are 11, 12, 13 at the first key and 31, 32, 33 at the
        // second.
        for (int k = 0; k < 2; ++k)
            for (int axis = 0; axis < 3; ++axis)
                old[k][axis] = TransformCurve(take, 1, axis)->KeyGetValue(k);
        EXPECT_TRUE(node->ConvertPivotAnimation(1, 30.0, false));
        ZuFCurve* x = TransformCurve(take, 1, 0);
        // A different address shows that the rotation curves were rebuilt; the same address shows
        // that the converter was skipped.
        EXPECT_EQ(x != oldX, c.converts);
        if (!c.converts)
            continue;
        // Source index 8 (ZXY), destination 0: the same turn in XYZ.
        for (int k = 0; k < 2; ++k) {
            double converted[3];
            for (int axis = 0; axis < 3; ++axis)
                converted[axis] = TransformCurve(take, 1, axis)->Evaluate(Seconds(k));
            // Matrices are compared and not angles, since the same turn has different Euler angles
            // in different orders.
            ZugeAffineMatrix expected, actual;
            ZuRotationOrder(8).EulerToMatrix(expected, old[k]);
            ZuRotationOrder(0).EulerToMatrix(actual, converted);
            EXPECT_EQ(ZugeAffineMatrixCompare(actual, expected, 1e-5), 0) << k;
        }
    }
}

TEST_F(ZuMoxNodePivotConversionTest, PreRotationsAreIgnoredWithRotationOff)
{
    NodeSetup setup;
    setup.pre[2] = 40.0;
    setup.post[0] = 30.0;
    ZuMoxNode* node = Keyed("Node", setup);
    // Makes sure the set itself is active, so that the unchanged curves below cannot be put down
    // to an ignored set.
    ASSERT_EQ(node->GetPivotSet(0)->mPivotState, 0);
    const auto before = CurvesOf(node);
    EXPECT_TRUE(node->ConvertPivotAnimation(1, 30.0, false));
    EXPECT_EQ(CurvesOf(node), before);
}

TEST_F(ZuMoxNodePivotConversionTest, ResetPivotSetClearsTheStateOverTheTree)
{
    NodeSetup setup;
    setup.rotationOffset[0] = 1.0;
    setup.rotationPivot[1] = 2.0;
    setup.scalingOffset[2] = 3.0;
    setup.scalingPivot[0] = 4.0;
    setup.pre[1] = 10.0;
    setup.post[2] = 20.0;
    setup.order = eEulerYZX;
    setup.limitOnly = true;
    ZuMoxNode* parent = Configured(setup);
    ZuMoxNode* child = Configured(setup);
    ASSERT_TRUE(parent->AddChild(child));
    for (ZuMoxNode* node : {parent, child}) {
        // The three calls cover three outcomes of the reset: the geometric translation is cleared,
        // the update offset stays, and set 1 is not touched.
        node->SetGeometricTranslation(0, ZugeTVector(1, 1, 1));
        node->SetRotationPivotUpdateOffset(0, ZugeTVector(7, 7, 7));
        node->SetRotationOffset(1, ZugeTVector(5, 5, 5));
    }
    // Called on the parent alone; the loop below checks the child too, so the reset has to walk
    // down the tree.
    parent->ResetPivotSet(0);
    for (ZuMoxNode* node : {parent, child}) {
        const ZuMoxTransformState& state = node->GetTransformState();
        EXPECT_EQ(state.mFlags, 0);
        EXPECT_EQ(state.mRotation.mFlags, 0);
        EXPECT_EQ(state.mRotation.mRotationOrderIndex, 0);
        EXPECT_FALSE(state.mRotationSpaceForLimitOnly);
        const ZuMoxPivotSet& set = *node->GetPivotSet(0);
        EXPECT_EQ(set.mRotationOrder, eEulerXYZ);
        EXPECT_FALSE(set.mRotationSpaceForLimitOnly);
        ExpectVector(set.mGeometricTranslation, 0, 0, 0);
        ExpectVector(set.mGeometricScaling, 1, 1, 1);
        // What the reset leaves: the state and the update offsets.
        EXPECT_EQ(set.mPivotState, 0);
        ExpectVector(set.mRotationPivotUpdateOffset, 7, 7, 7);
        ExpectVector(node->GetRotationOffset(1), 5, 5, 5);
    }
    // Other sets are refused.
    parent->ResetPivotSet(2);
    parent->ResetPivotSet(-1);
}

TEST_F(ZuMoxNodePivotConversionTest, RefusalsChangeNothing)
{
    NodeSetup setup;
    setup.rotationOffset[0] = 2.0;
    setup.rotationPivot[1] = 3.0;
    setup.pre[2] = 30.0;
    setup.order = eEulerZYX;
    setup.rotationActive = true;
    ZuMoxNode* node = Keyed("Node", setup);
    const auto curves = CurvesOf(node);
    const ZugeTVector translation = node->GetLocalTranslation();
    // Copies, not pointers, because the live sets are what a wrongly accepted call would alter.
    const ZuMoxPivotSet sets[2] = {*node->GetPivotSet(0), *node->GetPivotSet(1)};
    struct Case
    {
        int set;
        double rate;
    };
    // Five bad rates with a good set, then two bad sets with a good rate, so each refusal has a
    // single cause. The rate 1e300 is finite and positive, so testing for just those two would let
    // it through.
    const Case cases[] = {{1, 0.0},
                          {1, -30.0},
                          {1, std::numeric_limits<double>::quiet_NaN()},
                          {1, std::numeric_limits<double>::infinity()},
                          {1, 1e300},
                          {2, 30.0},
                          {-1, 30.0}};
    // The same node serves all cases, so a change made by one call would still show in the cases
    // after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set << " " << c.rate);
        EXPECT_FALSE(node->ConvertPivotAnimation(c.set, c.rate, true));
        EXPECT_FALSE(node->ConvertPivotAnimationToTranslation(c.set, c.rate, true));
        EXPECT_EQ(CurvesOf(node), curves);
        EXPECT_EQ(node->GetLocalTranslation(), translation);
        EXPECT_TRUE(SameSet(*node->GetPivotSet(0), sets[0]));
        EXPECT_TRUE(SameSet(*node->GetPivotSet(1), sets[1]));
    }
}

TEST_F(ZuMoxNodePivotConversionTest, ATakeTooLongToSampleIsLeftAsItWas)
{
    NodeSetup setup;
    setup.rotationPivot[0] = 2.0;
    setup.rotationOffset[2] = 1.0;
    setup.rotationActive = true;
    ZuMoxNode* node = Keyed("Node", setup);
    ZuMoxTakeNode* longTake = node->GetTakeNode(1);
    // A key at 1e7 seconds stretches the rotation curves of take 1 to about 3e8 samples at 30 per
    // second, while take 0 still ends at one second.
    for (int axis = 0; axis < 3; ++axis)
        TransformCurve(longTake, 1, axis)->KeyAppend(Seconds(1e7), 3.0f);
    const auto before = CurvesOf(node);
    // False does not mean that nothing happened. Takes are converted one by one, and take 0 keeps
    // its new curves even though take 1 failed. This differs from a refused argument, which leaves
    // the whole node alone.
    EXPECT_FALSE(node->ConvertPivotAnimation(1, 30.0, true));
    const auto after = CurvesOf(node);
    // Take 1's curves are the last nine: untouched.
    for (size_t i = 9; i < 18; ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    // Take 0 was converted: new rotation curves, translation moved.
    EXPECT_NE(after[3].curve, before[3].curve);
    // Entry 2 is translation Z of take 0, the axis on which the rotation offset of 1 lies.
    EXPECT_NE(after[2].value, before[2].value);
}

TEST_F(ZuMoxNodePivotConversionTest, AfterABakeThePropertiesFollowTheDefaultTake)
{
    NodeSetup setup;
    setup.t[0] = 1.0;
    setup.r[1] = 20.0;
    setup.rotationPivot[0] = 2.0;
    setup.scalingPivot[1] = 1.0;
    setup.pre[2] = 30.0;
    setup.post[0] = 15.0;
    setup.order = eEulerYXZ;
    setup.rotationActive = true;
    ZuMoxNode* node = Keyed("Node", setup);
    const ZuTime time = Seconds(0.5);
    const ZugeAffineMatrix global = node->EvaluateGlobalTransform(time);
    // Evaluates once before the bake so that a local matrix from the old pivots exists. The check
    // further down would catch it if it were handed out again.
    node->EvaluateLocalTransform(time);
    ASSERT_TRUE(node->BakePivots());

    ZuMoxTakeNode* take = node->GetTakeNode(0);
    const char* const names[3] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"};
    // Reads the property by name, not through the curve, and narrows it to float because that is
    // what the curve stores.
    auto value = [node, &names](int part, int axis) {
        double values[4] = {};
        node->GetProperties()->FindProperty(names[part])->GetDoubleArray(values);
        return float(values[axis]);
    };
    for (int part = 0; part < 3; ++part)
        for (int axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(testing::Message() << part << " " << axis);
            ZuFCurve* curve = TransformCurve(take, part, axis);
            EXPECT_FLOAT_EQ(value(part, axis), curve->GetValue());
            // Equal values could be a one-time copy. Moving the curve's default by 1 and seeing
            // the property move with it shows that the two are tied together; the next step takes
            // the shift back before the matrix checks.
            curve->SetDefaultValue(curve->GetValue() + 1.0f);
            EXPECT_FLOAT_EQ(value(part, axis), curve->GetValue());
            curve->SetDefaultValue(curve->GetValue() - 1.0f);
        }
    // The cached local matrix is the new one.
    double t[3], r[3], s[3];
    for (int axis = 0; axis < 3; ++axis) {
        t[axis] = TransformCurve(take, 0, axis)->Evaluate(time);
        r[axis] = TransformCurve(take, 1, axis)->Evaluate(time);
        s[axis] = TransformCurve(take, 2, axis)->Evaluate(time);
    }
    ZugeAffineMatrix expected;
    // Built from the curves alone as plain translation, rotation and scaling, so it matches the
    // node only if no pivot takes part any more.
    ZugeMatrixFromTRS(expected, t, r, s);
    EXPECT_EQ(ZugeAffineMatrixCompare(node->EvaluateLocalTransform(time), expected, 1e-9), 0);
    // Looser than the local check, because this compares the motion before the bake with float
    // curves made by it, halfway between the two original keys.
    EXPECT_EQ(ZugeAffineMatrixCompare(node->EvaluateGlobalTransform(time), global, 1e-4), 0);
    for (int set = 0; set < 2; ++set) {
        const ZuMoxPivotSet& pivots = *node->GetPivotSet(set);
        EXPECT_EQ(pivots.mRotationOrder, eEulerXYZ);
        EXPECT_FALSE(IsNonZero(pivots.mPreRotation));
        EXPECT_FALSE(IsNonZero(pivots.mRotationPivot));
    }
}

TEST_F(ZuMoxNodePivotConversionTest, APostRotationFoldedIntoTheRotationKeepsTheMotion)
{
    NodeSetup setup;
    setup.post[1] = 35.0;
    setup.pre[0] = 20.0;
    setup.rotationActive = true;
    ZuMoxNode* parent = Keyed("Parent");
    ZuMoxNode* node = Keyed("Node", setup);
    ASSERT_TRUE(parent->AddChild(node));
    for (ZuMoxNode* n : {parent, node})
        n->SetCurrentTakeNode(1);
    std::vector<ZugeAffineMatrix> before;
    // Thirty-one samples cover the whole keyed second, both ends included.
    for (int f = 0; f <= 30; ++f)
        before.push_back(node->EvaluateGlobalTransform(Seconds(f / 30.0)));
    // The order matters. Set 1 is made neutral before the conversion that names it, and set 0 is
    // cleared only afterwards, since its pre- and post-rotation must still be there to be folded
    // in. From then on the curves alone have to carry the motion.
    node->ResetPivotSet(1);
    ASSERT_TRUE(node->ConvertPivotAnimationToTranslation(1, 30.0, false));
    node->ResetPivotSet(0);
    for (int f = 0; f <= 30; ++f)
        EXPECT_EQ(ZugeAffineMatrixCompare(node->EvaluateGlobalTransform(Seconds(f / 30.0)), before[f], 1e-4), 0)
            << f;
}

} // namespace
