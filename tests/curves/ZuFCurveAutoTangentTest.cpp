/*
 * Checks the arithmetic that turns an auto key's parameters into slopes and back, first on plain
 * numbers, then through keys of a curve. The slopes of the segments before and after a key are the
 * inputs; a parameter of 0 gives their mean, and positive or negative values lean towards one of
 * them.
 */
#include "curves/ZuFCurveAutoTangent.h"

#include "CurveFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace curvetest;

TEST(ZuFCurveAutoTangentTest, NeighbourSlopes)
{
    ZuFCurve curve;
    // Both segments have slope 2, as (6 - 2) / (3 - 1) shows for the second. The end keys have one
    // segment, and its slope is expected on both sides.
    Fill(curve, {{0, 0}, {1, 2}, {3, 6}});
    for (int k = 0; k < 3; ++k) {
        double before = -1, after = -1;
        ZuFCurveNeighbourSlopes(before, after, curve, k);
        EXPECT_DOUBLE_EQ(before, 2.0) << k;
        EXPECT_DOUBLE_EQ(after, 2.0) << k;
    }
    // One key has no segment; two keys at one time have slope 0.
    ZuFCurve single;
    Fill(single, {{1, 5}});
    double before = 7, after = 7;
    ZuFCurveNeighbourSlopes(before, after, single, 0);
    EXPECT_EQ(before, 0.0);
    EXPECT_EQ(after, 0.0);
    ZuFCurve stacked;
    Fill(stacked, {{1, 0}, {1, 5}});
    ZuFCurveNeighbourSlopes(before, after, stacked, 0);
    EXPECT_EQ(after, 0.0);
}

TEST(ZuFCurveAutoTangentTest, Blends)
{
    struct Case
    {
        double x;
        // With sides 1 and 3 the expected slope is 2 - x / 100: the mean at 0, one side at 100,
        // the other at -100, and -3 at 500.
        double in;
    } cases[] = {{0, 2.0}, {100, 1.0}, {-100, 3.0}, {50, 1.5}, {500, -3.0}};
    for (const Case& c : cases) {
        double slope = 0;
        BlendAutoTangentIn(slope, c.x, 1.0, 3.0);
        EXPECT_DOUBLE_EQ(slope, c.in) << c.x;
        // The out blend mirrors the sides.
        BlendAutoTangentOut(slope, -c.x, 1.0, 3.0);
        EXPECT_DOUBLE_EQ(slope, c.in) << c.x;
    }
    double in = 0, out = 0;
    BlendAutoTangents(in, out, 100.0, 100.0, 1.0, 3.0);
    EXPECT_EQ(in, 1.0);
    EXPECT_EQ(out, 3.0);
    // Beyond 500 the quadratic term keeps the blend going the same way.
    BlendAutoTangentIn(in, 700.0, 1.0, 3.0);
    // The straight line would give 2 - 7 = -5 at 700; the quadratic term takes off another 160.
    // With equal sides, as further down, the line is flat and the 160 stands alone.
    EXPECT_DOUBLE_EQ(in, -165.0);
    EXPECT_DOUBLE_EQ(AutoTangentBlendBelow(-700.0, 1.0, 3.0), 9.0 + 160.0);
    EXPECT_DOUBLE_EQ(AutoTangentBlendAboveInclusive(700.0, 2.0, 2.0), 2.0 + 160.0);
    EXPECT_DOUBLE_EQ(AutoTangentBlendBelowInclusive(-700.0, 2.0, 2.0), 2.0 - 160.0);
}

TEST(ZuFCurveAutoTangentTest, InversesFindTheParameter)
{
    struct Case
    {
        double before, after, x;
    } cases[] = {
        {1, 3, 300},  {1, 3, 700},   {1, 3, -650}, {1, 3, 0},  {3, 1, 40},
        {3, 1, 900},  {3, 1, -800},  {-2, 5, 499}, {2, 2, 800}, {2, 2, -800},
    };
    // Each parameter goes to a slope and back. The tolerance grows with the parameter, because
    // rounding does too. With equal sides 2 and 2 only parameters beyond 500 change the slope,
    // hence 800 and -800.
    for (const Case& c : cases) {
        double slope = 0, parameter = 0;
        BlendAutoTangentIn(slope, c.x, c.before, c.after);
        InvertAutoTangentIn(parameter, slope, c.before, c.after);
        EXPECT_NEAR(parameter, c.x, 1e-6 * (1 + std::fabs(c.x))) << c.before << " " << c.after << " " << c.x;
        BlendAutoTangentOut(slope, c.x, c.before, c.after);
        InvertAutoTangentOut(parameter, slope, c.before, c.after);
        EXPECT_NEAR(parameter, c.x, 1e-6 * (1 + std::fabs(c.x))) << "out " << c.x;
    }
    // Equal sides: the common slope is parameter 0, any other slope quadratic.
    double slope = 2.0, parameter = 1;
    InvertAutoTangentIn(parameter, slope, 2.0, 2.0);
    EXPECT_EQ(parameter, 0.0);
    // Slope 1 lies below the common slope 2, and the in blend goes down for positive parameters,
    // so the answer is positive and beyond 500.
    slope = 1.0;
    InvertAutoTangentIn(parameter, slope, 2.0, 2.0);
    EXPECT_GT(parameter, 500.0);
    double in = 0, out = 0, a = 1.0, b = 3.0;
    InvertAutoTangents(in, out, a, b, 1.0, 3.0);
    EXPECT_DOUBLE_EQ(in, 100.0);
    EXPECT_DOUBLE_EQ(out, 100.0);
}

TEST(ZuFCurveAutoTangentTest, CurveForms)
{
    ZuFCurve empty;
    // The start value 5 shows what gets written: without keys the parameters become 0 while the
    // slopes passed in stay untouched. ZuFCurveAutoSlopes, for which slopes are output, sets them
    // to 0.
    double left = 5, right = 5, lp = 5, rp = 5;
    ZuFCurveAutoParameters(lp, rp, left, right, empty, 0);
    EXPECT_EQ(lp, 0.0);
    EXPECT_EQ(rp, 0.0);
    EXPECT_EQ(left, 5.0);
    EXPECT_EQ(right, 5.0);
    ZuFCurveAutoSlopes(left, right, 100.0, 100.0, empty, 0);
    EXPECT_EQ(left, 0.0);
    EXPECT_EQ(right, 0.0);

    ZuFCurve curve;
    // The segments around key 1 have slopes 1 and 4, so 100 on both sides picks 1 and 4, and 0
    // gives the mean 2.5.
    Fill(curve, {{0, 0}, {1, 1}, {2, 5}});
    ZuFCurveAutoSlopes(left, right, 100.0, 100.0, curve, 1);
    EXPECT_DOUBLE_EQ(left, 1.0);
    EXPECT_DOUBLE_EQ(right, 4.0);
    double slope = 0;
    ZuFCurveAutoSlopeLeft(slope, 0.0, curve, 1);
    EXPECT_DOUBLE_EQ(slope, 2.5);
    ZuFCurveAutoSlopeRight(slope, -100.0, curve, 1);
    EXPECT_DOUBLE_EQ(slope, 1.0);
    // The slope is still 1 from the call above. It equals the segment before the key, which is
    // parameter 100 on the left but -100 on the right.
    double parameter = 0;
    ZuFCurveAutoParameterLeft(parameter, slope, curve, 1);
    EXPECT_DOUBLE_EQ(parameter, 100.0);
    ZuFCurveAutoParameterRight(parameter, slope, curve, 1);
    EXPECT_DOUBLE_EQ(parameter, -100.0);
    ZuFCurveAutoParameters(lp, rp, left, right, curve, 1);
    EXPECT_DOUBLE_EQ(lp, 100.0);
    EXPECT_DOUBLE_EQ(rp, 100.0);
}

} // namespace
