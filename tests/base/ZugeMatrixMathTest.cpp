/*
 * Tests products, inverses, comparison, decomposition and frame building for 4x4 transforms with
 * axes in rows 0 to 2, translation in entries 12 to 14 and a w column at 3, 7, 11 and 15. Random
 * transforms with perpendicular axes feed the product and inverse tests, while small hand-made
 * matrices pin down conventions and degenerate cases. Many outputs are preset to identity, zero or
 * an operand before the call, so entries that a function leaves alone still have a known value
 * when compared.
 */
#include "base/ZugeMatrixMath.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "GeometryFixture.h"
#include "base/ZugeEuler.h"

namespace {

using namespace geometry_fixture;

// A random transform with orthogonal axes: rotation, scaling (possibly
// mirrored) and translation.
void RandomOrthogonalTransform(double* m, RandomAngles& random)
{
    const int axes[3] = {0, 1, 2};
    double angles[3] = {random.Uniform(-180, 180), random.Uniform(-180, 180), random.Uniform(-180, 180)};
    Rotations(m, axes, angles);
    for (int r = 0; r < 3; ++r) {
        // Scaling a whole row changes an axis's length but keeps it perpendicular to the others;
        // scaling columns would not. Each factor is negative a quarter of the time, and an odd
        // number of negative factors makes the transform a mirror.
        double s = random.Uniform(0.1, 10.0) * (random.Uniform(0, 1) < 0.25 ? -1.0 : 1.0);
        for (int c = 0; c < 3; ++c) {
            m[4 * r + c] *= s;
        }
        m[12 + r] = random.Uniform(-100, 100);
    }
}

void Translation(double* m, double x, double y, double z)
{
    Identity(m);
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

TEST(ZugeMatrixMathTest, ProductAppliesTheSecondArgumentFirst)
{
    double a[16], b[16], dst[16], p[3];
    Translation(a, 1, 0, 0);
    Elementary(b, 2, 90);
    const double point[3] = {1, 0, 0};

    // b turns (1, 0, 0) to (0, 1, 0), then a moves it to (1, 1, 0). In the opposite order the
    // point would go to (2, 0, 0) and end at (0, 2, 0).
    ZugeAffineMatrixMultiply(dst, a, b);
    ZugeMatrixTransformPoint(p, dst, point);
    // The array behind the braced list lives until the end of this full expression, so the pointer
    // from begin() is good for the call but must not be kept in a variable.
    ExpectNear(p, std::initializer_list<double>{1, 1, 0}.begin(), 3, 1e-15);

    ZugeMatrixMultiply(dst, a, b);
    ZugeMatrixTransformPoint(p, dst, point);
    ExpectNear(p, std::initializer_list<double>{1, 1, 0}.begin(), 3, 1e-15);
}

TEST(ZugeMatrixMathTest, ProductsAllowTheOutputToBeAnOperand)
{
    using Multiply = double* (*)(double*, const double*, const double*);
    const Multiply products[] = {ZugeAffineMatrixMultiply, ZugeMatrixMultiplyRotation, ZugeMatrixMultiply,
                                 AffineInverseMultiply};
    RandomAngles random(7);
    for (Multiply product : products) {
        double a[16], b[16];
        RandomOrthogonalTransform(a, random);
        RandomOrthogonalTransform(b, random);
        a[3] = random.Uniform(-1, 1);  // a w column that only the full product reads
        b[7] = random.Uniform(-1, 1);
        // A separate output that starts as the operand it stands for, so the
        // entries a product does not write agree too.
        double expectedA[16], expectedB[16], intoA[16], intoB[16];
        std::memcpy(expectedA, a, sizeof a);
        std::memcpy(intoA, a, sizeof a);
        std::memcpy(expectedB, b, sizeof b);
        std::memcpy(intoB, b, sizeof b);
        product(expectedA, a, b);
        product(expectedB, a, b);
        product(intoA, intoA, b);
        product(intoB, a, intoB);
        // Zero tolerance: overwriting an operand must not change even the last bit, so a product
        // may not read an entry it has already replaced.
        ExpectNear(intoA, expectedA, 16, 0.0);
        ExpectNear(intoB, expectedB, 16, 0.0);
    }
}

TEST(ZugeMatrixMathTest, FullProductIsTheArrayProductOfBThenA)
{
    RandomAngles random(3);
    double a[16], b[16], dst[16], expected[16];
    for (int i = 0; i < 16; ++i) {
        a[i] = random.Uniform(-2, 2);
        b[i] = random.Uniform(-2, 2);
    }
    ZugeMatrixMultiply(dst, a, b);
    // Points are row vectors, so the transform applied first stands on the left of the plain array
    // product. That is why a and b swap places here.
    Product(expected, b, a);
    ExpectNear(dst, expected, 16, 1e-14);
}

TEST(ZugeMatrixMathTest, InverseTimesTransformIsIdentity)
{
    RandomAngles random(11);
    double identity[16];
    Identity(identity);
    for (int n = 0; n < 200; ++n) {
        double m[16], inverse[16], left[16], right[16];
        RandomOrthogonalTransform(m, random);
        Identity(inverse);
        ZugeAffineMatrixInverse(inverse, m);
        // Both orders are checked, since an error in the translation row can cancel in one order
        // and show in the other.
        Product(left, inverse, m);
        Product(right, m, inverse);
        ExpectNear(left, identity, 16, 1e-11);
        ExpectNear(right, identity, 16, 1e-11);

        double viaInverse[16], oneCall[16];
        Identity(viaInverse);
        ZugeAffineMatrixMultiply(viaInverse, inverse, m);
        Identity(oneCall);
        // With the same matrix as both operands, inverting the one and multiplying by the other
        // must cancel to identity.
        AffineInverseMultiply(oneCall, m, m);
        ExpectNear(oneCall, identity, 16, 1e-11);
    }
}

TEST(ZugeMatrixMathTest, InverseOfScaledAxes)
{
    double m[16], inverse[16], product[16], identity[16];
    Elementary(m, 1, 35);
    const double s[3] = {2, 3, 4};
    // Three different scales on rotated axes expose an inverse that divides by the wrong axis's
    // length, which a uniform scale would hide.
    ZugeMatrixScaleRows(m, m, s);
    m[12] = 1;
    m[13] = 2;
    m[14] = 3;
    Identity(inverse);
    Identity(identity);
    ZugeAffineMatrixInverse(inverse, m);
    Product(product, m, inverse);
    ExpectNear(product, identity, 16, 1e-12);
    Product(product, inverse, m);
    ExpectNear(product, identity, 16, 1e-12);
}

// Sheared axes, where the orthogonal form is wrong, and orthogonal ones,
// where both forms agree within rounding.
TEST(ZugeMatrixMathTest, GeneralInverseOfShearedAndOrthogonalAxes)
{
    RandomAngles random(13);
    double identity[16];
    Identity(identity);
    for (int n = 0; n < 200; ++n) {
        double m[16], general[16], orthogonal[16], product[16];
        RandomOrthogonalTransform(m, random);
        Identity(general);
        Identity(orthogonal);
        ZugeAffineMatrixInverseGeneral(general, m);
        ZugeAffineMatrixInverse(orthogonal, m);
        // The axes are still perpendicular at this point, so the two inverses may be compared;
        // after the shear below only the general one is expected to hold.
        ExpectNear(general, orthogonal, 16, 1e-9);
        m[4] += random.Uniform(0.5, 2.0);  // shear the Y axis along X
        ZugeAffineMatrixInverseGeneral(general, m);
        Product(product, m, general);
        ExpectNear(product, identity, 16, 1e-9);
        Product(product, general, m);
        ExpectNear(product, identity, 16, 1e-9);
    }
    // Rows 0 and 1 are (1, 0, 0) and (1, 1, 0), whose dot product is 1 and not 0. The true inverse
    // has (-1, 1, 0) as its row 1.
    double sheared[16] = {1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, wrong[16], product[16];
    Identity(wrong);
    ZugeAffineMatrixInverse(wrong, sheared);
    Product(product, sheared, wrong);
    // A true inverse would give 0 in entry 4 and 1 in entry 5, so the sum measures how far row 1
    // misses identity. The test requires a clear miss, which records that perpendicular axes are a
    // precondition of ZugeAffineMatrixInverse.
    EXPECT_GT(std::fabs(product[4]) + std::fabs(product[5] - 1), 0.1);
}

TEST(ZugeMatrixMathTest, ScalingIsSignedByTheDeterminant)
{
    double m[16], s[3];
    Identity(m);
    const double mirror[3] = {-1, 1, 1};
    ZugeMatrixSetDiagonal(m, mirror);
    EXPECT_TRUE(ZugeMatrixIsMirror(m));
    EXPECT_FALSE(ZugeMatrixHasPositiveDeterminant(m));
    // The matrix alone cannot tell which axis was mirrored, so the lengths 1, 1, 1 all take the
    // sign of the determinant. Three negative factors still multiply to -1, as (-1, 1, 1) does.
    ExpectNear(ZugeAffineMatrixGetScaling(s, m), std::initializer_list<double>{-1, -1, -1}.begin(), 3, 0);
    const double scaled[3] = {2, 3, 4};
    ZugeMatrixSetDiagonal(m, scaled);
    ExpectNear(ZugeAffineMatrixGetScaling(s, m), scaled, 3, 0);
}

TEST(ZugeMatrixMathTest, CompareTolerances)
{
    double a[16], b[16];
    Identity(a);
    Identity(b);
    b[15] = 5;
    // Entry 15 lies outside the affine comparison even at zero tolerance, whereas the full
    // comparison sees it.
    EXPECT_EQ(ZugeAffineMatrixCompare(a, b, 0.0), 0);
    EXPECT_NE(ZugeMatrixCompare(a, b, 0.0), 0);
    EXPECT_EQ(ZugeAffineMatrixCompare(a, b, 1e-6), 0);
    b[15] = 1;
    b[7] = 1;  // w column: ignored by the tolerance form only
    EXPECT_EQ(ZugeAffineMatrixCompare(a, b, 1e-6), 0);
    EXPECT_NE(ZugeAffineMatrixCompare(a, b, 0.0), 0);
    b[7] = 0;
    b[13] = 1e-6;
    // A difference equal to the tolerance still counts as equal; only 2e-6, which exceeds it,
    // gives 1.
    EXPECT_EQ(ZugeAffineMatrixCompare(a, b, 1e-6), 0);
    b[13] = 2e-6;
    EXPECT_EQ(ZugeAffineMatrixCompare(a, b, 1e-6), 1);
    EXPECT_EQ(ZugeMatrixCompare(a, b, 1e-6), 1);
    // Swapping the operands must flip the sign, as a sort that uses this comparison would need.
    EXPECT_EQ(ZugeMatrixCompare(a, b, 0.0), -ZugeMatrixCompare(b, a, 0.0));
}

TEST(ZugeMatrixMathTest, DecomposeAndComposeRoundTrip)
{
    double m[16], t[3], R[16], s[3], rebuilt[16];
    const double r[3] = {10, 20, 30};
    const double scaling[3] = {-1, 2, 3};
    const double translation[3] = {4, 5, 6};
    Identity(m);
    ZugeMatrixFromTRS(m, translation, r, scaling);
    EXPECT_TRUE(ZugeMatrixIsMirror(m));

    ZugeAffineMatrixDecomposeTRS(t, R, s, m);
    // The plain decomposition returns positive lengths, so the mirror in the -1 scale stays behind
    // in R. Composing again restores m because R carries the flipped row.
    ExpectNear(s, std::initializer_list<double>{1, 2, 3}.begin(), 3, 1e-14);
    ExpectNear(t, translation, 3, 0);
    Identity(rebuilt);
    ZugeAffineMatrixComposeTRS(rebuilt, t, R, s);
    ExpectNear(rebuilt, m, 16, 1e-14);

    ZugeAffineMatrixDecomposeTRSSigned(t, R, s, m);
    // The signed form moves the mirror into the scale: all three factors turn negative and R
    // becomes a proper rotation. The product of R and s is the same as before, so m is rebuilt
    // again.
    ExpectNear(s, std::initializer_list<double>{-1, -2, -3}.begin(), 3, 1e-14);
    EXPECT_FALSE(ZugeMatrixIsMirror(R));
    Identity(rebuilt);
    ZugeAffineMatrixComposeTRS(rebuilt, t, R, s);
    ExpectNear(rebuilt, m, 16, 1e-14);
}

TEST(ZugeMatrixMathTest, RotationWithScalingRemoved)
{
    double m[16], out[3];
    const double r[3] = {10, 20, 30};
    const double s[3] = {2, 3, 4};
    const double t[3] = {0, 0, 0};
    Identity(m);
    ZugeMatrixFromTRS(m, t, r, s);
    ZugeAffineMatrixGetRotation(out, m);
    // Rows 1 and 2 carry the sine and cosine of the X angle but are scaled by 3 and 4, so the
    // angles come out right only once the lengths are divided out.
    ExpectNear(out, r, 3, 1e-12);
}

TEST(ZugeMatrixMathTest, OrthonormalizeKeepsTheFirstAxisDirection)
{
    double m[16] = {2, 0, 0, 0, 1, 3, 0, 0, 0.5, 0.2, 5, 0, 1, 2, 3, 1};
    ZugeMatrixOrthonormalize(m);
    double product[16], transposed[16], identity[16];
    Identity(identity);
    ZugeMatrixTranspose(transposed, m);
    std::memset(transposed + 12, 0, sizeof(double) * 3);
    Product(product, m, transposed);
    ExpectRotationNear(product, identity, 1e-15);
    ExpectNear(m, std::initializer_list<double>{1, 0, 0}.begin(), 3, 0);
    // Row 1 loses its part along row 0 before it is normalised: (1, 3, 0) becomes (0, 3, 0) and
    // then (0, 1, 0).
    ExpectNear(m + 4, std::initializer_list<double>{0, 1, 0}.begin(), 3, 1e-15);
}

TEST(ZugeMatrixMathTest, FrameFromDirection)
{
    double m[16];
    const float up[3] = {0, 1, 0};
    const float along[3] = {0, 2, 0};
    std::memset(m, 0, sizeof m);
    // The direction is parallel to up, so the two span no plane and cannot fix a frame. Identity
    // is expected, and the return value is still the direction's length.
    EXPECT_DOUBLE_EQ(ZugeMatrixFromDirection(m, along, up), 2.0);
    double identity[16];
    Identity(identity);
    ExpectNear(m, identity, 16, 0);

    const float x[3] = {3, 0, 0};
    EXPECT_DOUBLE_EQ(ZugeMatrixFromDirection(m, x, up), 3.0);
    // Row 0 follows the direction, row 2 is up, and row 1 is row 2 x row 0 = (0, 0, -1), which
    // keeps the frame right-handed.
    const double expected[12] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0};
    ExpectNear(m, expected, 12, 0);
}

TEST(ZugeMatrixMathTest, TriangleFrame)
{
    double m[16], area, sine;
    std::memset(m, 0, sizeof m);
    const double a[3] = {0, 0, 0}, b[3] = {1, 1, 1}, c[3] = {2, 2, 2};
    ZugeTriangleFrame(m, &area, &sine, a, b, c);
    EXPECT_EQ(area, 0.0);
    EXPECT_EQ(sine, 0.0);
    // Points on one line have no normal, so the axes fall back to identity while the origin is
    // still the centroid (1, 1, 1). Only 15 entries are compared, which leaves out entry 15.
    const double collinear[15] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1};
    ExpectNear(m, collinear, 15, 1e-15);

    const double p1[3] = {2, 0, 0}, p2[3] = {0, 2, 0};
    ZugeTriangleFrame(m, &area, &sine, a, p1, p2);
    // The value is the length of the edges' cross product, 2 * 2 = 4, which is twice the
    // triangle's surface of 2.
    EXPECT_DOUBLE_EQ(area, 4.0);
    EXPECT_DOUBLE_EQ(sine, 1.0);
    const double r = 1.0 / std::sqrt(2.0);
    // Row 0 is the normal, row 1 points from the first corner towards the centroid, and row 2 is
    // row 0 x row 1. The origin is the centroid (2/3, 2/3, 0).
    const double right[15] = {0, 0, 1, 0, r, r, 0, 0, -r, r, 0, 0, 2.0 / 3, 2.0 / 3, 0};
    ExpectNear(m, right, 15, 1e-15);
}

TEST(ZugeMatrixMathTest, TransposeAndRotationCopies)
{
    double m[16], t[16];
    for (int i = 0; i < 16; ++i) {
        m[i] = i;
    }
    ZugeMatrixTranspose(t, m);
    // Each entry holds its own index, so a value names the place it came from: t[1] must come from
    // entry 4 and t[12] from entry 3.
    EXPECT_EQ(t[1], 4);
    EXPECT_EQ(t[12], 3);
    ZugeMatrixTranspose(m, m);
    ExpectNear(m, t, 16, 0);

    double r[16];
    Identity(r);
    TransposeRotationMatrix(r, t);
    EXPECT_EQ(r[1], 1);
    // t holds 12 in entry 3 and 3 in entry 12, so the zeros show that only the 3x3 block was
    // written.
    EXPECT_EQ(r[3], 0);
    EXPECT_EQ(r[12], 0);
    ZugeMatrixClearTranslation(m);
    const double row3[4] = {0, 0, 0, 1};
    ExpectNear(m + 12, row3, 4, 0);
    // Entry 3 held 12 after the transpose above, so the call clears the w column as well as the
    // translation row.
    EXPECT_EQ(m[3], 0);
}

} // namespace
