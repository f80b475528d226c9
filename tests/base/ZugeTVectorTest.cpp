/*
 * Pins down how the vector types compare, compute and convert, and how arrays and colours built on
 * them behave. The rules differ between the types: ZugeTVector equality skips w and allows a small
 * tolerance, ZugeVector4 includes w, and ZugeTVector2 and ZugeRGBVector compare exactly. Array
 * searches follow the equality of their element type, so changing an operator also changes which
 * points get merged.
 */
#include "base/ZugeTVector.h"

#include <cmath>

#include <gtest/gtest.h>

#include "base/ZuArrayTemplate.h"
#include "base/ZugeRGBVector.h"
#include "base/ZugeVectorMath.h"

namespace {

// The list's length decides how many components are read, so v must hold at least that many. The
// comparison allows a few units in the last place, and a NaN fails it.
void ExpectComponents(const double* v, std::initializer_list<double> expected)
{
    int i = 0;
    for (double e : expected) {
        EXPECT_DOUBLE_EQ(v[i], e) << "component " << i;
        ++i;
    }
}

TEST(ZugeTVectorTest, EqualityIgnoresWAndAllowsTolerance)
{
    const ZugeTVector a(1, 2, 3, 0);
    EXPECT_EQ(a, ZugeTVector(1, 2, 3, 5));
    // A difference of 5e-7 still counts as equal, while 2e-6 in the next line does not.
    EXPECT_EQ(a, ZugeTVector(1.0000005, 2, 3, 0));
    EXPECT_NE(a, ZugeTVector(1.000002, 2, 3, 0));
    EXPECT_NE(ZugeVector4(1, 2, 3, 0), ZugeVector4(1, 2, 3, 5));
    EXPECT_EQ(ZugeVector4(1, 2, 3, 0), ZugeVector4(1.0000005, 2, 3, 0));
    EXPECT_EQ(ZugeTVector2(0.1, 0.2), ZugeTVector2(0.1, 0.2));
    EXPECT_NE(ZugeTVector2(0.1, 0.2), ZugeTVector2(0.1, std::nextafter(0.2, 1.0)));
}

TEST(ZugeTVectorTest, FromFourDoublesTakesW)
{
    const double xyzw[5] = {1.5, -2, 3, 0.25, 99};
    ZugeTVector v(xyzw);
    ExpectComponents(v, {1.5, -2, 3, 0.25});
    ZugeTVector copy = v;
    ExpectComponents(copy, {1.5, -2, 3, 0.25});
}

TEST(ZugeTVectorTest, CompareWithZeroToleranceOrdersBytes)
{
    const double a[4] = {1, 2, 3, 4};
    const double same[4] = {1, 2, 3, 9};
    const double b[4] = {1, 2, 3.5, 4};
    EXPECT_EQ(ZugeTVectorCompare(a, same, 0.0), 0);
    EXPECT_NE(ZugeVector4Compare(a, same, 0.0), 0);
    int ab = ZugeTVectorCompare(a, b, 0.0);
    // Comparing bytes gives a consistent order but not a numeric one; on common platforms a
    // negative double sorts after a positive one by its sign bit. The test therefore accepts
    // either sign and asks only that swapping the operands reverses it.
    EXPECT_TRUE(ab == -1 || ab == 1);
    EXPECT_EQ(ZugeTVectorCompare(b, a, 0.0), -ab);
    EXPECT_EQ(ZugeTVectorCompare(a, b, 1.0), 0);
    // The z values differ by 0.5, which is within a tolerance of 1.0 but beyond 0.25.
    EXPECT_EQ(ZugeTVectorCompare(a, b, 0.25), 1);
}

TEST(ZugeTVectorTest, GeometryLooksAtXYZAndArithmeticAtAllFour)
{
    ZugeTVector a(1, 0, 0, 7);
    ZugeTVector b(0, 1, 0, 7);
    ZugeTVector c = a.CrossProduct(b);
    // The result's w is 1 and does not derive from the operands' 7.
    ExpectComponents(c, {0, 0, 1, 1});
    EXPECT_DOUBLE_EQ(ZugeTVector(3, 4, 12, 100).Length(), 13.0);
    EXPECT_DOUBLE_EQ(ZugeTVector(1, 2, 3, 100).DotProduct(ZugeTVector(4, 5, 6, 100)), 32.0);

    ZugeTVector sum = ZugeTVector(1, 2, 3, 4) + ZugeTVector(1, 1, 1, 1);
    ExpectComponents(sum, {2, 3, 4, 5});
    ExpectComponents(ZugeTVector(2, 4, 6, 8) / 2.0, {1, 2, 3, 4});
    ExpectComponents(-ZugeTVector(1, -2, 3, -4), {-1, 2, -3, 4});
    ZugeTVector p;
    p.SetPoint(1, 2, 3);
    ExpectComponents(p, {1, 2, 3, 1});
    p.CopyXYZ(ZugeTVector(7, 8, 9, 0));
    // Only x, y and z are copied: w stays 1 although the source has 0.
    ExpectComponents(p, {7, 8, 9, 1});
    // The length is 5, taken from 0, 3 and 4 alone, and w keeps its 9 without being divided.
    ExpectComponents(ZugeTVector(0, 3, 4, 9).Normalize(), {0, 0.6, 0.8, 9});
}

TEST(ZugeTVectorTest, NormalizeOfZero)
{
    double zero[3] = {0, 0, 0};
    double out[3] = {5, 5, 5};
    ExpectComponents(ZugeTVectorNormalize(out, zero), {0, 0, 0});
    ZugeTVector2 flat(0, 0);
    flat.Normalize();
    // Unlike the three-component function above, this method divides by the zero length, so a
    // caller that may hold a zero vector has to test for it first.
    EXPECT_FALSE(std::isfinite(flat[0]));
    EXPECT_FALSE(std::isfinite(flat[1]));
}

TEST(ZugeTVectorTest, Lerp)
{
    const double a[3] = {0, 0, 0};
    const double b[3] = {4, 8, 12};
    double out[3];
    ExpectComponents(ZugeTVectorLerp(out, a, b, 0.25), {1, 2, 3});
    // The weight is held between 0 and 1, so 2.0 gives b and -1.0 gives a.
    ExpectComponents(ZugeTVectorLerp(out, a, b, 2.0), {4, 8, 12});
    ExpectComponents(ZugeTVectorLerp(out, a, b, -1.0), {0, 0, 0});
}

TEST(ZugeTVectorTest, CrossMayWriteIntoAnOperand)
{
    double a[3] = {1, 0, 0};
    const double b[3] = {0, 1, 0};
    // The z component is a[0] * b[1] - a[1] * b[0] = 1. Writing x = 0 into a[0] before computing
    // it would give 0, so the operands must be read first.
    ExpectComponents(ZugeVector3Cross(a, a, b), {0, 0, 1});
}

TEST(ZugeTVectorTest, VectorDefaults)
{
    ExpectComponents(ZugeTVector(), {0, 0, 0, 0});
    ExpectComponents(ZugeVector3(), {0, 0, 0});
    ExpectComponents(ZugeScalingVector(), {1, 1, 1});
    ZugeVector3 filled;
    filled.Fill(2.5);
    ExpectComponents(filled, {2.5, 2.5, 2.5});
}

TEST(ZugeTVectorTest, ArraySearchesMergeNearlyEqualPoints)
{
    ZuArrayTemplate<ZugeTVector> points;
    points.Add(ZugeTVector(1.0000001, 2, 3, 1));
    // The stored point differs by 1e-7 in x and has another w, yet it counts as the same.
    // AddUnique returns its index 0 and adds nothing; a new point returns the index it was given.
    EXPECT_EQ(points.AddUnique(ZugeTVector(1, 2, 3, 0)), 0);
    EXPECT_EQ(points.GetCount(), 1);
    EXPECT_EQ(points.AddUnique(ZugeTVector(1.00001, 2, 3, 1)), 1);

    ZuArrayTemplate<ZugeTVector> others;
    others.Add(ZugeTVector(1, 2, 3, 9));
    others.Add(ZugeTVector(4, 5, 6, 1));
    points.Merge(others);
    // (1, 2, 3) matches the first point despite its w of 9, so only (4, 5, 6) is added.
    EXPECT_EQ(points.GetCount(), 3);
    points.RemoveArray(others);
    // Removal uses the same tolerant equality: the nearly equal first point goes, while 1.00001 is
    // too far from 1 and moves up to index 0.
    EXPECT_EQ(points.GetCount(), 1);
    EXPECT_EQ(points.Find(ZugeTVector(1.00001, 2, 3, 0)), 0);

    ZuArrayTemplate<ZugeTVector2> uvs;
    uvs.Add(ZugeTVector2(0.1, 0.2));
    EXPECT_EQ(uvs.Find(ZugeTVector2(0.1, std::nextafter(0.2, 1.0))), -1);
    EXPECT_EQ(uvs.AddUnique(ZugeTVector2(0.1, 0.2)), 0);
}

TEST(ZugeRGBVectorTest, ClampsOnEveryWay)
{
    ExpectComponents(ZugeRGBVector(), {1, 1, 1, 1});
    ZugeRGBVector c(1.5, -0.2, 0.5, 2);
    ExpectComponents(c, {1, 0, 0.5, 1});
    EXPECT_TRUE(c.IsValid());

    // Writing through the index bypasses the clamp and leaves the colour invalid; assigning it to
    // another colour clamps it again.
    c[0] = 3.0;
    EXPECT_FALSE(c.IsValid());
    ZugeRGBVector assigned;
    assigned = c;
    ExpectComponents(assigned, {1, 0, 0.5, 1});

    ZugeRGBVector withNaN(NAN, 0.5, 0.5, 0.5);
    // A NaN is neither below 0 nor above 1, so clamping lets it through and IsValid has to report
    // it.
    EXPECT_TRUE(std::isnan(withNaN[0]));
    EXPECT_FALSE(withNaN.IsValid());
    EXPECT_NE(ZugeRGBVector(0.5, 0.5, 0.5, 1), ZugeRGBVector(0.5, 0.5, 0.5 + 1e-12, 1));
}

} // namespace
