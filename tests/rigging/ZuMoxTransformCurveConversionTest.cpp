/*
 * Checks ConvertTransformCurves, which samples a node's look-at aim at a given rate and writes it
 * into the node's rotation curves, with the twist about the aim optionally going there or into
 * Roll. The fixture keys a small rig whose positions also follow from closed formulas. A test sets
 * targets and keys first, runs the conversion, then either evaluates the node again and measures
 * angles against those formulas or compares curve keys before and after. Bad rates, missing
 * targets, a null node and an up direction parallel to the aim are covered too.
 */
#include "scene/ZuMoxTransformCurveConversion.h"

#include "RiggingFixture.h"
#include "curves/ZuFCurveTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace riggingtest;

namespace {

ZuTime Sec(double seconds)
{
    ZuTime t;
    t.SetFromSeconds(seconds);
    return t;
}

// Values are narrowed to float as they go into the curve, so checks on evaluated results need a
// tolerance rather than equality.
void AddKey(ZuFCurve* curve, double seconds, double value)
{
    ZuFCurveInsertCubicAutoKey(*curve, Sec(seconds), float(value));
}

// A copy of a curve's keys and its value, taken before a conversion so that a later copy can show
// what changed. The comparisons are exact, with no tolerance: they are meant for curves that must
// come back untouched, not for recomputed ones.
struct CurveSnapshot
{
    std::vector<double> times;
    std::vector<float> values;
    float defaultValue;

    explicit CurveSnapshot(const ZuFCurve* curve) : defaultValue(curve->GetValue())
    {
        for (int k = 0; k < curve->KeyGetCount(); ++k) {
            times.push_back(curve->KeyGetTime(k).ToSeconds());
            values.push_back(curve->KeyGetValue(k));
        }
    }
    bool operator==(const CurveSnapshot& other) const
    {
        return times == other.times && values == other.values && defaultValue == other.defaultValue;
    }
    // Leaves the curve's own value out, for cases that promise no more than the keys.
    bool SameKeys(const CurveSnapshot& other) const { return times == other.times && values == other.values; }
};

// A node below a parent turned 30 degrees about Z and moved to (1, 2, 3),
// keyed every quarter second over 2 s, aimed at a target under the root
// whose keys fall on the same times: at every sample both positions are
// known without the library's evaluation.
class ZuMoxTransformCurveConversionTest : public RiggingTest
{
protected:
    void SetUp() override
    {
        m_parent = Node("Parent");
        m_parent->SetLocalTranslation(ZugeTVector(1, 2, 3, 1));
        m_parent->SetLocalRotation(ZugeTVector(0, 0, 30, 1));
        m_node = Node("Camera");
        m_node->SetNodeAttribute(m_manager->CreateCamera());
        ASSERT_TRUE(m_parent->AddChild(m_node));
        m_target = Node("Target");
        ASSERT_TRUE(m_node->SetLookAtTarget(m_target));
        ZuMoxTakeNode* node = m_node->GetCurrentTakeNode();
        ZuMoxTakeNode* target = m_target->GetCurrentTakeNode();
        for (int k = 0; k <= 8; ++k) {
            // Quarter seconds are exact in binary, so sampling at rate 4 lands on the keys
            // themselves and interpolation between keys never enters the expected positions.
            const double t = 0.25 * k;
            AddKey(node->GetTransformTX(), t, NodeLocal(t)[0]);
            AddKey(node->GetTransformTY(), t, NodeLocal(t)[1]);
            AddKey(target->GetTransformTX(), t, TargetAt(t)[0]);
            AddKey(target->GetTransformTY(), t, TargetAt(t)[1]);
            AddKey(target->GetTransformTZ(), t, TargetAt(t)[2]);
        }
        // These keys turn the node away from its aim before a conversion, and serve as the saved Y
        // curve in the tests that must keep it.
        AddKey(node->GetTransformRY(), 0.0, 10.0);
        AddKey(node->GetTransformRY(), 2.0, 40.0);
        AddKey(node->GetRoll(), 0.0, 5.0);
    }

    static std::array<double, 3> NodeLocal(double t) { return {0.5 * t, 1.0 - t, 0.0}; }
    static std::array<double, 3> TargetAt(double t) { return {6.0 - 2.0 * t, 3.0 + t, 1.0 + 2.0 * t}; }
    // Rotates the local position by the parent's 30 degrees, then adds the parent's translation.
    // At t = 0 the local (0, 1, 0) becomes (1 - 0.5, 2 + 0.866, 3) = (0.5, 2.866, 3).
    static std::array<double, 3> NodeGlobal(double t)
    {
        const std::array<double, 3> l = NodeLocal(t);
        const double a = 30.0 * M_PI / 180.0;
        return {1.0 + l[0] * std::cos(a) - l[1] * std::sin(a), 2.0 + l[0] * std::sin(a) + l[1] * std::cos(a),
                3.0 + l[2]};
    }
    // The vector must have length: a zero one gives NaN, which then fails the EXPECT_LT checks on
    // the angle.
    static std::array<double, 3> Unit(const double* v)
    {
        const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return {v[0] / n, v[1] / n, v[2] / n};
    }
    // Uses atan2 of the cross product's length and the dot product because acos loses precision
    // near 0, just where the small tolerances are tested.
    static double Angle(const std::array<double, 3>& a, const std::array<double, 3>& b)
    {
        const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        return std::atan2(std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]),
                          a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    }
    // The aim error at t, in radians.
    double AimError(double t)
    {
        const ZugeAffineMatrix global = m_node->EvaluateGlobalTransform(Sec(t));
        const std::array<double, 3> from = NodeGlobal(t);
        const std::array<double, 3> to = TargetAt(t);
        const double d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
        // Row 0 is the node's X axis in global space; the direction it is held against comes from
        // the formulas, so an error in evaluated positions cannot hide an aim error.
        const ZugeTVector x = global.GetRow(0);
        return Angle(Unit(x), Unit(d));
    }
    ZuMoxTakeNode* Take() { return m_node->GetCurrentTakeNode(); }

    ZuMoxNode* m_parent = nullptr;
    ZuMoxNode* m_node = nullptr;
    ZuMoxNode* m_target = nullptr;
};

TEST_F(ZuMoxTransformCurveConversionTest, TheAimPointsTheXAxisAtTheTarget)
{
    // The oracle's positions agree with the library's before anything runs.
    const ZugeTVector position = m_node->EvaluateGlobalTransform(Sec(0.75)).GetTranslation();
    for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(position[c], NodeGlobal(0.75)[size_t(c)], 1e-9);
    // The aim must be clearly off beforehand, or a conversion that does nothing would pass.
    ASSERT_GT(AimError(0.5), 0.1);

    ConvertTransformCurves(m_node, true, false, false, 4.0f, nullptr, nullptr);
    // Two seconds at 4 samples a second, both ends included: 2 * 4 + 1 = 9 keys.
    EXPECT_EQ(Take()->GetTransformRX()->KeyGetCount(), 9);
    for (int k = 0; k <= 8; ++k)
        EXPECT_LT(AimError(0.25 * k), 1e-4) << k;
}

// With X fixed on the target, the one freedom left is a turn about X, so Y can approach the up
// target only within the plane perpendicular to X.
TEST_F(ZuMoxTransformCurveConversionTest, TheTwistTurnsTheYAxisTowardTheWantedUp)
{
    ZuMoxNode* up = Node("Up");
    ASSERT_TRUE(m_node->SetUpVectorTarget(up));
    for (int k = 0; k <= 8; ++k)
        AddKey(up->GetCurrentTakeNode()->GetTransformTZ(), 0.25 * k, 10.0 + k);
    ConvertTransformCurves(m_node, true, true, false, 4.0f, nullptr, nullptr);
    for (int k = 0; k <= 8; ++k) {
        SCOPED_TRACE(k);
        const double t = 0.25 * k;
        EXPECT_LT(AimError(t), 1e-4);
        const ZugeAffineMatrix global = m_node->EvaluateGlobalTransform(Sec(t));
        const std::array<double, 3> x = Unit(global.GetRow(0));
        const std::array<double, 3> from = NodeGlobal(t);
        // From the node to the up target, which sits at (0, 0, 10 + k) at sample k.
        const double w[3] = {-from[0], -from[1], 10.0 + k - from[2]};
        const ZugeTVector yRow = global.GetRow(1);
        // Removes the part along X and normalizes, leaving the directions that a twist can
        // actually bring together.
        auto project = [&x](const double* v) {
            const double along = v[0] * x[0] + v[1] * x[1] + v[2] * x[2];
            const double p[3] = {v[0] - along * x[0], v[1] - along * x[1], v[2] - along * x[2]};
            return Unit(p);
        };
        EXPECT_LT(Angle(project(yRow), project(w)), 1e-3);
    }
}

TEST_F(ZuMoxTransformCurveConversionTest, ThePlugInsArgumentsGiveRollAndKeepSavedCurves)
{
    const CurveSnapshot savedY(Take()->GetTransformRY());
    // A key on X that must not survive: with the twist sent to Roll, X ends with no keys and value
    // 0, even though the first flag keeps the keys on Y.
    AddKey(Take()->GetTransformRX(), 1.0, 77.0);
    ConvertTransformCurves(m_node, false, true, true, 4.0f, nullptr, nullptr);
    ZuFCurve* rx = Take()->GetTransformRX();
    EXPECT_EQ(rx->KeyGetCount(), 0);
    EXPECT_EQ(rx->GetValue(), 0.0f);
    const CurveSnapshot y(Take()->GetTransformRY());
    EXPECT_TRUE(y.SameKeys(savedY));
    // Z had no keys: the aim stays there.
    EXPECT_EQ(Take()->GetTransformRZ()->KeyGetCount(), 9);
    ZuFCurve* roll = Take()->GetRoll();
    ASSERT_EQ(roll->KeyGetCount(), 9);
    // Unrolled: no jump of more than half a turn.
    for (int k = 1; k < roll->KeyGetCount(); ++k)
        EXPECT_LE(std::fabs(roll->KeyGetValue(k) - roll->KeyGetValue(k - 1)), 180.0f);
}

TEST_F(ZuMoxTransformCurveConversionTest, EdgesOfTheSampling)
{
    ZuMoxTakeNode* take = Take();
    // Reads the curves anew on each call, so one lambda gives both the state before and the state
    // after.
    auto snapshot = [&] {
        return std::vector<CurveSnapshot>{CurveSnapshot(take->GetTransformRX()), CurveSnapshot(take->GetTransformRY()),
                                          CurveSnapshot(take->GetTransformRZ()), CurveSnapshot(take->GetRoll())};
    };
    const std::vector<CurveSnapshot> before = snapshot();
    // Rates that are zero, negative, not a number or far too large to sample must leave keys and
    // values exactly as they were.
    for (float rate : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f,
                       std::numeric_limits<float>::infinity()}) {
        ConvertTransformCurves(m_node, false, true, true, rate, nullptr, nullptr);
        EXPECT_TRUE(snapshot() == before) << rate;
    }
    // No target: the saved curves come back over themselves; Roll stays.
    m_node->SetLookAtTarget(nullptr);
    ZuMoxNode* free = Node("Free");
    // The camera attribute gives this node a Roll curve, so an empty Roll afterwards comes from
    // the missing target and not from a missing channel.
    free->SetNodeAttribute(m_manager->CreateCamera());
    AddKey(free->GetCurrentTakeNode()->GetTransformRY(), 1.0, 3.0);
    const CurveSnapshot freeY(free->GetCurrentTakeNode()->GetTransformRY());
    ConvertTransformCurves(free, false, true, true, 4.0f, nullptr, nullptr);
    EXPECT_TRUE(CurveSnapshot(free->GetCurrentTakeNode()->GetTransformRY()).SameKeys(freeY));
    EXPECT_EQ(free->GetCurrentTakeNode()->GetRoll()->KeyGetCount(), 0);
    // A node without "Roll" refuses the twist into it.
    ZuMoxNode* plain = Node("Plain");
    ZuMoxNode* aim = Node("Aim");
    ASSERT_TRUE(plain->SetLookAtTarget(aim));
    AddKey(aim->GetCurrentTakeNode()->GetTransformTX(), 1.0, 5.0);
    ConvertTransformCurves(plain, false, true, true, 4.0f, nullptr, nullptr);
    // The refusal covers the whole conversion: the aim is not written either, although the node
    // has a target with a key.
    EXPECT_EQ(plain->GetCurrentTakeNode()->GetTransformRX()->KeyGetCount(), 0);
    EXPECT_EQ(plain->GetCurrentTakeNode()->GetTransformRZ()->KeyGetCount(), 0);
    ConvertTransformCurves(nullptr, false, true, true, 4.0f, nullptr, nullptr);
}

TEST_F(ZuMoxTransformCurveConversionTest, SpansStartAtZeroAndEndOnTheLastWholeStep)
{
    // Times of the target's first and last key, the rate, and the number of keys expected. Keys
    // from 10 to 20 s at rate 1 give 21 samples, since sampling starts at 0 and not at 10. An end
    // at 1.1 s with rate 4 holds 4.4 steps, cut to 4, so 5 samples with the last at 1.0 s.
    struct Case
    {
        double first;
        double last;
        float rate;
        int samples;
    } cases[] = {{10.0, 20.0, 1.0f, 21}, {0.0, 1.0, 4.0f, 5}, {0.0, 1.1, 4.0f, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        ZuMoxNode* node = Node("Span");
        ZuMoxNode* target = Node("SpanTarget");
        ASSERT_TRUE(node->SetLookAtTarget(target));
        // The target stays on the node's X axis, so the aim needs no turn at all; the key count
        // still has to match the samples.
        AddKey(target->GetCurrentTakeNode()->GetTransformTX(), c.first, 5.0);
        AddKey(target->GetCurrentTakeNode()->GetTransformTX(), c.last, 6.0);
        ConvertTransformCurves(node, true, false, false, c.rate, nullptr, nullptr);
        ZuFCurve* rx = node->GetCurrentTakeNode()->GetTransformRZ();
        ASSERT_EQ(rx->KeyGetCount(), c.samples);
        EXPECT_EQ(rx->KeyGetTime(0).ToSeconds(), 0.0);
    }
}

TEST_F(ZuMoxTransformCurveConversionTest, AWantedUpAlongTheAimWritesNoKeyThere)
{
    // Node at the origin, the target straight up at 1 s only.
    ZuMoxNode* node = Node("Straight");
    node->SetNodeAttribute(m_manager->CreateCamera());
    ZuMoxNode* target = Node("Above");
    ASSERT_TRUE(node->SetLookAtTarget(target));
    ZuMoxTakeNode* take = target->GetCurrentTakeNode();
    for (int k = 0; k <= 4; ++k) {
        // The target is at (3, 4, 0) except at k = 2, which is 1 s, where it is at (0, 4, 0),
        // straight along Y from the node.
        AddKey(take->GetTransformTX(), 0.5 * k, k == 2 ? 0.0 : 3.0);
        AddKey(take->GetTransformTY(), 0.5 * k, 4.0);
    }
    ConvertTransformCurves(node, false, true, true, 2.0f, nullptr, nullptr);
    ZuFCurve* roll = node->GetCurrentTakeNode()->GetRoll();
    // Rate 2 over 2 s makes 5 samples; the one at 1 s has no defined twist and is left out, which
    // leaves 4.
    ASSERT_EQ(roll->KeyGetCount(), 4);
    for (int k = 0; k < roll->KeyGetCount(); ++k)
        EXPECT_NE(roll->KeyGetTime(k).ToSeconds(), 1.0);
}

} // namespace
