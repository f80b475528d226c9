/*
 * Exercises a filter that takes the X, Y and Z curves of a rotation, brings their keys to common
 * times and adds keys where the angles jump too far between two of them. Refused input comes
 * first, with its error codes and texts, then single behaviours on small channels, and last a
 * random run over many rotation orders. ExpectSmallSteps states the result a filtered channel must
 * show, and RotationDistance checks that added keys did not cost the original poses.
 */
#include "FrameFixture.h"
#include "RotationFixture.h"
#include "curves/ZuFCurveFilterGimbleKiller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using namespace curvetest;

// One thirtieth of a second is long enough for a step to be split, unlike the 1/2000 used for keys
// that are too close.
const double kFrame = 1.0 / 30.0;

// Every step between consecutive keys is small, or too short to split.
void ExpectSmallSteps(const ZuFCurveNode& node)
{
    std::vector<Euler> angles = AllKeyAngles(node);
    for (size_t k = 1; k < angles.size(); ++k) {
        // The times of the X curve stand for all three, which holds because the filter leaves the
        // curves with the same key times.
        double gap = (Axis(node, 0)->KeyGetTime(int(k)) - Axis(node, 0)->KeyGetTime(int(k - 1))).ToSeconds();
        EXPECT_TRUE(SquaredStep(angles[k], angles[k - 1]) < ZuFCurveFilterGimbleKiller::kMaxStepSquared ||
                    gap < ZuFCurveFilterGimbleKiller::kMinSegmentSeconds)
            << "between keys " << k - 1 << " and " << k;
    }
}

// Apply returns false in each case, but the code alone does not tell the cause: 2 covers several
// kinds of missing curves, and a channel without keys reports 0.
TEST(ZuFCurveFilterGimbleKillerTest, Failures)
{
    ZuFCurveFilterGimbleKiller filter;
    ZuFCurve curve;
    EXPECT_FALSE(filter.Apply(curve));
    EXPECT_EQ(filter.GetErrorCode(), 2);
    EXPECT_STREQ(filter.GetErrorText(), "Not 3 curve");

    ZuFCurve a, b;
    ZuFCurve* two[] = {&a, &b};
    EXPECT_FALSE(filter.Apply(two, 2));
    EXPECT_EQ(filter.GetErrorCode(), 2);
    EXPECT_STREQ(filter.GetErrorText(), "Need 3 ZuFCurve to apply a gimble killer filter.");

    struct Case
    {
        const char* what;
        NodePtr node;
        int code;
        const char* text;
    } cases[] = {
        {"two children", NodePtr(ZuFCurveNode::Create("R", nullptr, 2, 0)), 2,
         "Gimble Killer. ioCurveNode does not have 3 childs."},
        {"translation", Channel("Lcl Translation", "T"), 3, "Gimble Killer. Not a Rotation node!"},
        {"no keys", RotationChannel({}), 0, "No key"},
        {"missing curve", Channel("Lcl Rotation", "R"), 2, "Gimble Killer. ioCurveNode misses an X, Y or Z curve."},
    };
    cases[0].node->Add(Leaf("X", {{0.0, 1.0f}}));
    cases[0].node->Add(Leaf("Y", {{0.0, 1.0f}}));
    // With its curves in place, the translation channel is refused for its kind alone. The
    // "missing curve" channel skips this call on purpose of its case: right kind, no curves.
    cases[1].node->EnsureCurves();
    for (Case& test : cases) {
        ZuFCurveFilterGimbleKiller killer;
        EXPECT_FALSE(killer.Apply(*test.node, true)) << test.what;
        EXPECT_EQ(killer.GetErrorCode(), test.code) << test.what;
        EXPECT_STREQ(killer.GetErrorText(), test.text) << test.what;
    }
}

TEST(ZuFCurveFilterGimbleKillerTest, UnsynchronisedKeysAreRefusedWithoutKeySync)
{
    NodePtr node = RotationChannel({{0.0, {0, 0, 0}}, {1.0, {0, 0, 170}}});
    // The extra Y key leaves three keys against two on X and Z. The counts checked at the end show
    // that a refusal changes none of the curves, although the 170 degree step would otherwise be
    // split.
    Axis(*node, 1)->KeyAppend(Sec(2.0), 5.0f);
    ZuFCurveFilterGimbleKiller filter;
    filter.SetApplyKeySync(false);
    EXPECT_FALSE(filter.Apply(*node, true));
    EXPECT_EQ(filter.GetErrorCode(), 1);
    EXPECT_STREQ(filter.GetErrorText(), "Gimble Killer. The X, Y and Z keys are not at the same times.");
    EXPECT_EQ(Axis(*node, 0)->KeyGetCount(), 2);
    EXPECT_EQ(Axis(*node, 1)->KeyGetCount(), 3);
}

TEST(ZuFCurveFilterGimbleKillerTest, LargeStepIsSplitAlongTheRotation)
{
    NodePtr node = RotationChannel({{0.0, {0, 0, 0}}, {kFrame, {0, 0, 170}}});
    ZuFCurveFilterGimbleKiller filter;
    ASSERT_TRUE(filter.Apply(*node, true));
    std::vector<Euler> angles = AllKeyAngles(*node);
    // One added key in the middle would give three keys and still leave steps of 85 degrees, so at
    // least four are asked for.
    ASSERT_GT(angles.size(), 3u);
    EXPECT_EQ(angles.front(), (Euler{0, 0, 0}));
    EXPECT_NEAR(angles.back()[2], 170.0, 1e-4);
    EXPECT_EQ(Axis(*node, 0)->KeyGetTime(int(angles.size()) - 1), Sec(kFrame));
    ExpectSmallSteps(*node);
    // A rotation about Z only, turning one way.
    for (size_t k = 1; k < angles.size(); ++k) {
        EXPECT_NEAR(angles[k][0], 0.0, 1e-4) << k;
        EXPECT_NEAR(angles[k][1], 0.0, 1e-4) << k;
        EXPECT_GT(angles[k][2], angles[k - 1][2]) << k;
        EXPECT_EQ(Axis(*node, 2)->KeyGetInterpolation(int(k)), ZuFCurveKey::eInterpolationCubic);
        EXPECT_EQ(Axis(*node, 2)->KeyGetTangentMode(int(k)), ZuFCurveKey::eTangentAuto);
    }
}

// All three angles jump far, yet the gap of half a millisecond is under the shortest segment the
// filter splits. It accepts the large step and still reports success.
TEST(ZuFCurveFilterGimbleKillerTest, KeysTooCloseAreNeverSplit)
{
    NodePtr node = RotationChannel({{0.0, {0, 0, 0}}, {1.0 / 2000.0, {90, 40, 170}}});
    ZuFCurveFilterGimbleKiller filter;
    ASSERT_TRUE(filter.Apply(*node, true));
    EXPECT_EQ(Axis(*node, 0)->KeyGetCount(), 2);
}

// The values stay within a few degrees of each other, so no step needs splitting and the result is
// exactly the union of the key times. Y, with a single key, gains three.
TEST(ZuFCurveFilterGimbleKillerTest, KeySyncGivesEachCurveEveryKeyTime)
{
    ZuFCurve x, y, z;
    x.KeyAppend(Sec(0.0), 0.0f);
    x.KeyAppend(Sec(1.0), 5.0f);
    y.KeyAppend(Sec(0.5), 1.0f);
    z.KeyAppend(Sec(0.0), 2.0f);
    z.KeyAppend(Sec(2.0), 3.0f);
    ZuFCurve* curves[] = {&x, &y, &z};
    ZuFCurveFilterGimbleKiller filter;
    ASSERT_TRUE(filter.Apply(curves, 3));
    for (ZuFCurve* curve : curves)
        EXPECT_EQ(KeyTimes(*curve), (std::vector<ZuTime>{Sec(0.0), Sec(0.5), Sec(1.0), Sec(2.0)}));
}

TEST(ZuFCurveFilterGimbleKillerTest, KeysThatAreNotFiniteAreDropped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Only Y is nan at 1.0, but the key goes from all three curves, as the times of X show. The
    // 375 that remains then becomes 15, the equal angle nearest to the 10 before it.
    NodePtr node = RotationChannel({{0.0, {0, 0, 10}}, {1.0, {0, nan, 20}}, {2.0, {0, 0, 375}}});
    ZuFCurveFilterGimbleKiller filter;
    ASSERT_TRUE(filter.Apply(*node, true));
    EXPECT_EQ(KeyTimes(*Axis(*node, 0)), (std::vector<ZuTime>{Sec(0.0), Sec(2.0)}));
    // The last key follows the first, not the dropped one.
    EXPECT_EQ(KeyAngles(*node, 1), (Euler{0, 0, 15}));
}

// Only the key at 2.0 lies in the span. The keys at 0, 1 and 3 must survive, so whatever comes
// between the second and the last key has to fall within 1.5 to 2.5.
TEST(ZuFCurveFilterGimbleKillerTest, SpanBoundsTheReplacedKeys)
{
    NodePtr node = RotationChannel({{0.0, {0, 0, 0}}, {1.0, {0, 0, 170}}, {2.0, {0, 0, -20}}, {3.0, {0, 0, 170}}});
    ZuFCurveFilterGimbleKiller filter;
    filter.SetStartTime(Sec(1.5));
    filter.SetStopTime(Sec(2.5));
    ASSERT_TRUE(filter.Apply(*node, true));
    // Keys between 1.5 and 2.5 come from the filtered curves, keys
    // outside stay.
    std::vector<ZuTime> times = KeyTimes(*Axis(*node, 2));
    ASSERT_GE(times.size(), 4u);
    EXPECT_EQ(times.front(), Sec(0.0));
    EXPECT_EQ(times[1], Sec(1.0));
    EXPECT_EQ(times.back(), Sec(3.0));
    EXPECT_FLOAT_EQ(Axis(*node, 2)->KeyGetValue(1), 170.0f);
    for (size_t k = 2; k + 1 < times.size(); ++k) {
        EXPECT_GE(times[k], Sec(1.5));
        EXPECT_LE(times[k], Sec(2.5));
    }
}

// Wherever the filter keeps a key, the rotation there is the one before.
TEST(ZuFCurveFilterGimbleKillerTest, KeptKeysKeepTheirRotation)
{
    std::mt19937 random(142);
    std::uniform_real_distribution<double> angle(-180.0, 180.0);
    std::uniform_real_distribution<double> gap(1.0 / 60.0, 1.0);
    // Both ends are included, so the orders run from 0 to 12.
    std::uniform_int_distribution<int> order(0, 12);
    for (int run = 0; run < 60; ++run) {
        std::vector<RotationKey> keys;
        double t = 0.0;
        for (int k = 0; k < 6; ++k) {
            // The second angle is halved to stay within 90 degrees either way.
            keys.push_back({t, {angle(random), angle(random) / 2, angle(random)}});
            t += gap(random);
        }
        int rotationOrder = order(random);
        NodePtr node = RotationChannel(keys, rotationOrder);
        std::vector<Euler> before = AllKeyAngles(*node);
        ZuFCurveFilterGimbleKiller filter;
        ASSERT_TRUE(filter.Apply(*node, true));
        ExpectSmallSteps(*node);
        for (size_t k = 0; k < keys.size(); ++k) {
            // Added keys shift the indices, so each original key is looked up by its time. A whole
            // number means that a key sits exactly there; a fraction would mean the time falls
            // between two keys.
            double at = Axis(*node, 0)->KeyFind(Sec(keys[k].seconds));
            ASSERT_EQ(at, std::floor(at)) << "key " << k << " lost in run " << run;
            // Rotations are compared instead of angles, because the filter may write other angles
            // for the same pose, as when 375 becomes 15.
            EXPECT_LT(RotationDistance(rotationOrder, KeyAngles(*node, int(at)), before[k]), 1e-6)
                << "key " << k << " of run " << run << ", order " << rotationOrder;
        }
    }
}

} // namespace
