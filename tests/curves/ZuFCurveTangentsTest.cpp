/*
 * Checks the slopes, weights and velocities that a ZuFCurve reports for the two sides of a key
 * against values worked out by hand. Most keys are one second apart, so a slope is simply the
 * difference of two neighbouring values. What belongs to a segment's far end is kept on the key
 * that starts the segment, so reading or setting the left side of a key involves the key before
 * it. Several tests change the previous key to see what the left side then answers.
 */
#include "CurveFixture.h"
#include "curves/ZuFCurveSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace curvetest;

// GoogleTest builds a new fixture for each TEST_F, so curve starts empty every time. Settings made
// through free functions are not covered by this, and a test has to put them back itself.
class ZuFCurveTangentsTest : public ::testing::Test
{
protected:
    ZuFCurve curve;

    // Keys (0 s, 0), (1 s, 1), (2 s, 0) made TCB with one tension, continuity and bias.
    void Peak(float t, float c, float b)
    {
        // The slope before key 1 is 1 and the slope after it is -1. With tension, continuity and
        // bias at 0, key 1 therefore gets 0.5 * (1 - 1) = 0.
        Fill(curve, {{0, 0}, {1, 1}, {2, 0}});
        for (int k = 0; k < 3; ++k)
            MakeTCB(curve, k, t, c, b);
    }
};

TEST_F(ZuFCurveTangentsTest, TCBDerivatives)
{
    Peak(0, 0, 0);
    EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(0), 1.0f); // no half at the first key
    EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(1), 0.0f);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(1), 0.0f);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(2), -1.0f);
    EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(2), -1.0f); // the last key leaves as it arrives
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(0), 1.0f);

    // Bias weighs the slope before the key by 1 + b and the slope after it by 1 - b, the same way
    // on both sides.
    Peak(0, 0, 0.5f);
    // 0.5 * (1 * 1.5 / 1 + (-1) * 0.5 / 1)
    EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(1), 0.5f);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(1), 0.5f);
    Peak(0, 0.5f, 0);
    // Continuity splits the sides: right 0.5 * (1.5 - 0.5), left 0.5 * (0.5 - 1.5).
    EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(1), 0.5f);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(1), -0.5f);

    // Tension enters as the factor 1 - t, so a tension of 1 wipes out the slope whatever
    // continuity and bias are.
    Peak(1, 0.3f, -0.2f); // tension 1: flat on both sides
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(curve.KeyGetRightDerivative(k), 0.0f);
        EXPECT_EQ(curve.KeyGetLeftDerivative(k), 0.0f);
    }
}

TEST_F(ZuFCurveTangentsTest, ContinuousTCBCopiesTheRightSide)
{
    Peak(0, 0.5f, 0);
    // With the switch off, this key arrives with -0.5 and leaves with 0.5, as in the test before.
    SetContinuousTcb(true);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(1), curve.KeyGetRightDerivative(1));
    // The last key has no right side of its own: the arriving formula serves.
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(2), -0.5f);
    EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(2), -0.5f);
    // The switch is not part of the fixture and would stay on for later tests. The checks above
    // are EXPECTs, which carry on after a failure; an ASSERT there could return before this line.
    SetContinuousTcb(false);
}

TEST_F(ZuFCurveTangentsTest, UserAndBreakKeysAfterATCBKey)
{
    Fill(curve, {{0, 0}, {1, 2}, {2, 2}, {3, 0}}, Key::eInterpolationCubic, Key::eTangentUser);
    MakeTCB(curve, 0, 0, 0, 0);
    MakeTCB(curve, 2, 0, 0.5f, 0);
    // Slot 0 holds the slope leaving a key, and slot 1 the slope arriving at the next key. After a
    // TCB key, a user key cannot use that slot 1 and falls back on its own leaving slope: 4, not
    // 9.
    curve.KeySetRawData(1, 0, 4.0f); // key 1's own right slope
    curve.KeySetRawData(0, 1, 9.0f); // not read after a TCB key
    EXPECT_EQ(curve.KeyGetLeftDerivative(1), 4.0f);
    // The last user key after a TCB key arrives flat.
    curve.KeySetTangentMode(3, Key::eTangentUser);
    EXPECT_EQ(curve.KeyGetLeftDerivative(3), 0.0f);
    // A break key arrives with the TCB slope made from the previous key's
    // parameters: (1 - 0) * (1 - 0.5) * (1 + 0) * (0 - 2) / 1.
    curve.KeySetTangentMode(3, Key::eTangentBreak);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(3), -1.0f);
}

TEST_F(ZuFCurveTangentsTest, LeftSlopeSetterOnUserAndBreakKeys)
{
    Fill(curve, {{0, 0}, {1, 1}, {2, 0}}, Key::eInterpolationCubic, Key::eTangentUser);
    curve.KeySetLeftDerivative(1, 3.0f);
    EXPECT_EQ(curve.KeyGetLeftDerivative(1), 3.0f);
    EXPECT_EQ(curve.KeyGetRightDerivative(1), 3.0f); // user: continuous
    // The change of mode keeps the slope of 3 on both sides; from here on the left setter no
    // longer moves the right side.
    curve.KeySetTangentMode(1, Key::eTangentBreak);
    curve.KeySetLeftDerivative(1, -2.0f);
    EXPECT_EQ(curve.KeyGetLeftDerivative(1), -2.0f);
    EXPECT_EQ(curve.KeyGetRightDerivative(1), 3.0f); // break: sides apart
    curve.KeyIncLeftDerivative(1, 1.0f);
    curve.KeyIncRightDerivative(1, 1.0f);
    EXPECT_EQ(curve.KeyGetLeftDerivative(1), -1.0f);
    EXPECT_EQ(curve.KeyGetRightDerivative(1), 4.0f);
    curve.KeyScaleTangents(1, 2.0f);
    EXPECT_EQ(curve.KeyGetLeftDerivative(1), -2.0f);
    EXPECT_EQ(curve.KeyGetRightDerivative(1), 8.0f);

    // The control point lies a third of the span away from the key, which is where the factor 3
    // comes from.
    curve.KeySetRightControlValue(0, 2.0f); // slope 3 * 2 / 1
    EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(0), 6.0f);
    EXPECT_FLOAT_EQ(curve.KeyGetRightControlValue(0), 2.0f);
    curve.KeySetLeftControlValue(2, 1.0f); // slope 3 * (0 - 1) / 1
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(2), -3.0f);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftControlValue(2), 1.0f);
    EXPECT_EQ(curve.KeyGetRightControlValue(2), 0.0f); // last key: its value
}

TEST_F(ZuFCurveTangentsTest, AutoKeysStoreParameters)
{
    Fill(curve, {{0, 0}, {1, 1}, {2, 5}});
    // Neighbour slopes at key 1: 1 before, 4 after.
    EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(1), 2.5f); // parameter 0: the mean
    // An auto key stores a parameter instead of the slope. Parameter 100 gives the full slope of
    // the neighbour on that side, 4 on the right and 1 on the left, and 0 gives the mean (1 + 4) /
    // 2.
    curve.KeySetRightDerivative(1, 4.0f);
    EXPECT_FLOAT_EQ(curve.KeyGetRightAutoParameter(1), 100.0f);
    EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(1), 4.0f);
    curve.KeySetLeftDerivative(1, 1.0f);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftAutoParameter(1), 100.0f);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(1), 1.0f);
    EXPECT_FALSE(curve.KeyIsFlat(1));
    curve.KeySetLeftAutoParameter(1, 0.0f);
    curve.KeySetRightAutoParameter(1, 0.0f);
    // For an auto key this answers for the parameters and not for the slope: parameters of 0 still
    // mean the slope 2.5 read at the start.
    EXPECT_TRUE(curve.KeyIsFlat(1));
    EXPECT_TRUE(curve.HasZeroAutoKeys());

    // After a linear key the left auto parameter is 100.
    curve.KeySetInterpolation(0, Key::eInterpolationLinear);
    EXPECT_EQ(curve.KeyGetLeftAutoParameter(1), 100.0f);
    curve.KeySetInterpolation(0, Key::eInterpolationConstant);
    EXPECT_EQ(curve.KeyGetLeftAutoParameter(1), 0.0f);
}

TEST_F(ZuFCurveTangentsTest, WeightsAndVelocities)
{
    Fill(curve, {{0, 0}, {1, 1}, {2, 0}}, Key::eInterpolationCubic, Key::eTangentUser);
    EXPECT_EQ(curve.KeyGetRightTangentWeight(0), 0.33333334f);
    // Weights are kept in steps of 0.00010001, about 1/9999, and are cut down to a whole step: 0.5
    // * 9999 = 4999.5 becomes 4999. The 2.0 asked for here is limited to 9899 steps, about 0.99.
    curve.KeySetRightTangentWeight(0, 2.0f);
    EXPECT_TRUE(curve.KeyIsRightTangentWeighted(0));
    EXPECT_EQ(curve.KeyGetRightTangentWeight(0), 9899 * 0.00010001f);
    curve.KeySetLeftTangentWeight(1, 0.5f);
    EXPECT_TRUE(curve.KeyIsLeftTangentWeighted(1));
    EXPECT_EQ(curve.KeyGetTangentWeightMode(0), Key::eWeightedMask); // both on key 0
    EXPECT_EQ(curve.KeyGetLeftTangentWeight(1), 4999 * 0.00010001f);
    curve.KeySetRightTangentWeight(2, 0.5f); // the last key has no right side
    EXPECT_FALSE(curve.KeyIsRightTangentWeighted(2));
    curve.KeySetLeftTangentWeighted(1, false);
    EXPECT_EQ(curve.KeyGetLeftTangentWeight(1), 0.33333334f);

    // Velocities use the same step but may go past 1 and below 0: 3.0 becomes 3 * 9999 = 29997
    // steps.
    curve.KeySetRightTangentVelocity(1, 3.0f);
    EXPECT_TRUE(curve.KeyIsRightTangentVelocity(1));
    EXPECT_EQ(curve.KeyGetRightTangentVelocity(1), 29997 * 0.00010001f);
    curve.KeySetRightTangentVelocityMode(1, false);
    EXPECT_EQ(curve.KeyGetRightTangentVelocity(1), 0.0f);
    curve.KeySetLeftTangentVelocity(2, -1.0f);
    EXPECT_EQ(curve.KeyGetLeftTangentVelocity(2), -9999 * 0.00010001f);

    // A TCB key holds its bias where the weights are: its right weight is 1/3,
    // while the left test reads the previous key's flag alone.
    MakeTCB(curve, 0, 0, 0, 0.75f);
    EXPECT_FALSE(curve.KeyIsRightTangentWeighted(0));
    EXPECT_EQ(curve.KeyGetRightTangentWeight(0), 0.33333334f);
    curve.KeySetLeftTangentWeighted(1, true);
    EXPECT_TRUE(curve.KeyIsLeftTangentWeighted(1));
}

TEST_F(ZuFCurveTangentsTest, TangentRecordsRoundTrip)
{
    Fill(curve, {{0, 0}, {1, 3}, {2, 1}, {3, 2}}, Key::eInterpolationCubic, Key::eTangentBreak);
    ZuFCurveTangentInfo right;
    right.mDerivative = 1.5f;
    right.mWeight = 0.25f;
    right.mWeighted = true;
    right.mVelocity = 0.5f;
    right.mHasVelocity = true;
    curve.KeySetRightTangentInfo(1, right);
    ZuFCurveTangentInfo back = curve.KeyGetRightTangentInfo(1);
    EXPECT_EQ(back.mDerivative, 1.5f);
    EXPECT_EQ(back.mWeight, 2499 * 0.00010001f);
    EXPECT_TRUE(back.mWeighted);
    EXPECT_EQ(back.mVelocity, 4999 * 0.00010001f);
    EXPECT_TRUE(back.mHasVelocity);

    // Only the slope is set, so this side stays unweighted and reads back the weight 1/3, although
    // the right side of key 1 was given a weight above.
    ZuFCurveTangentInfo left;
    left.mDerivative = -2.0f;
    curve.KeySetLeftTangentInfo(2, left);
    back = curve.KeyGetLeftTangentInfo(2);
    EXPECT_EQ(back.mDerivative, -2.0f);
    EXPECT_FALSE(back.mWeighted);
    EXPECT_EQ(back.mWeight, 0.33333334f);
}

TEST_F(ZuFCurveTangentsTest, BulkKindChangesKeepTheEndSlopes)
{
    Fill(curve, {{0, 0}, {1, 2}, {2, 3}}, Key::eInterpolationLinear, Key::eTangentUser);
    float d = curve.KeyGetRightDerivative(0);
    float e = curve.KeyGetLeftDerivative(1);
    EXPECT_EQ(d, 2.0f);
    curve.KeySelectAll();
    curve.KeySetSelected(1, false);
    curve.KeySetSelected(2, false);
    // The first argument limits the change to selected keys, here key 0. With false, as further
    // down, the selection does not matter.
    curve.KeysSetInterpolation(true, Key::eInterpolationCubic);
    EXPECT_EQ(curve.KeyGetInterpolation(0), Key::eInterpolationCubic);
    EXPECT_EQ(curve.KeyGetInterpolation(1), Key::eInterpolationLinear);
    EXPECT_EQ(curve.KeyGetRightDerivative(0), d);
    EXPECT_EQ(curve.KeyGetLeftDerivative(1), e);
    EXPECT_EQ(curve.KeyGetRightTangentWeight(0), 0.33333334f);
    // The segment now is the cubic over the same slopes: still the line.
    EXPECT_FLOAT_EQ(curve.Evaluate(Sec(0.5)), 1.0f);

    curve.KeysSetTangentMode(false, Key::eTangentAuto);
    EXPECT_EQ(curve.KeyGetTangentMode(0), Key::eTangentAuto);
    EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(0), d);
}

TEST_F(ZuFCurveTangentsTest, ZeroLengthSpansGiveSlopeZero)
{
    // Keys 0 and 1 share the time 1 s, so a plain quotient would be 5 / 0.
    Fill(curve, {{1, 0}, {1, 5}, {2, 6}}, Key::eInterpolationLinear);
    EXPECT_EQ(curve.KeyGetRightDerivative(0), 0.0f);
    EXPECT_EQ(curve.KeyGetLeftDerivative(1), 0.0f);
    curve.KeySetInterpolation(0, Key::eInterpolationCubic);
    curve.KeySetTangentMode(0, Key::eTangentTCB);
    EXPECT_TRUE(std::isfinite(curve.KeyGetRightDerivative(0)));
    curve.KeySetTangentMode(0, Key::eTangentUser);
    curve.KeySetRightControlValue(0, 9.0f);
    EXPECT_EQ(curve.KeyGetRightDerivative(0), 0.0f);
    // One time before the keys, one on the shared time, one inside the ordinary segment and one
    // after the last key.
    for (double s : {0.5, 1.0, 1.5, 3.0})
        EXPECT_TRUE(std::isfinite(curve.Evaluate(Sec(s))));
}

} // namespace
