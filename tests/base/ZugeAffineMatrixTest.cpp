/*
 * Tests the affine matrix and, where the two differ or should agree, the full 4x4 matrix. Both
 * store the axes in rows 0 to 2 and the translation in row 3, and in a product the right-hand
 * factor is applied first. The affine matrix treats its last column, w, as fixed, while the full
 * one calculates with it. Matrices are built from translation, rotation in degrees and scaling,
 * and are checked by transforming points, reading rows or taking the parts out again.
 */
#include "base/ZugeAffineMatrix.h"

#include <gtest/gtest.h>

#include "GeometryFixture.h"
#include "base/ZugeMatrix.h"

namespace {

using namespace geometry_fixture;

// Compares x, y and z; where w matters, the tests check it separately.
void ExpectVector(const ZugeTVector& v, double x, double y, double z, double tolerance = 1e-12)
{
    EXPECT_NEAR(v[0], x, tolerance);
    EXPECT_NEAR(v[1], y, tolerance);
    EXPECT_NEAR(v[2], z, tolerance);
}

ZugeAffineMatrix Translation(double x, double y, double z)
{
    return ZugeAffineMatrix(ZugeTVector(x, y, z), ZugeTVector(0, 0, 0), ZugeTVector(1, 1, 1));
}

TEST(ZugeAffineMatrixTest, ProductAppliesTheArgumentFirst)
{
    ZugeAffineMatrix rotate(0, 0, 90);
    ZugeAffineMatrix product = Translation(1, 0, 0) * rotate;
    // The rotation takes (1, 0, 0) to (0, 1, 0), then the translation adds 1 to x. In the other
    // order the point would end at (0, 2, 0).
    ExpectVector(product.TransformPoint(ZugeTVector(1, 0, 0)), 1, 1, 0);
    EXPECT_EQ(product.TransformPoint(ZugeTVector(1, 0, 0))[3], 0.0);
    ZugeAffineMatrix inPlace = Translation(1, 0, 0);
    inPlace *= rotate;
    EXPECT_EQ(inPlace, product);

    ZugeMatrix full;
    full.SetTRS(ZugeTVector(1, 0, 0), ZugeTVector(0, 0, 0), ZugeTVector(1, 1, 1));
    ZugeMatrix fullRotate;
    fullRotate.SetTRS(ZugeTVector(0, 0, 0), ZugeTVector(0, 0, 90), ZugeTVector(1, 1, 1));
    full *= fullRotate;
    // The translation is still (1, 0, 0), because it is applied after the rotation; the other
    // order would have turned it to (0, 1, 0).
    ExpectVector(full.GetRow(3), 1, 0, 0);
    ExpectVector(full.GetRow(0), 0, 1, 0);
    EXPECT_EQ(full.GetRow(3)[3], 1.0);
}

TEST(ZugeAffineMatrixTest, EqualityTolerance)
{
    ZugeAffineMatrix a;
    ZugeAffineMatrix b;
    // The matrix converts to a pointer to its own 16 values, stored row by row, so writes go
    // straight into it. Index 13 is row 3, column 1.
    double* m = b;
    m[13] = 1e-6;
    EXPECT_TRUE(a == b);
    m[13] = 2e-6;
    EXPECT_TRUE(a != b);
    m[13] = 0;
    m[15] = 7;  // the w column is never compared
    EXPECT_TRUE(a == b);
}

// The w of the source is never taken over: a copy starts with 1, and an assignment keeps the 2 the
// target already had. The translation at index 12 is copied in both cases.
TEST(ZugeAffineMatrixTest, CopiesKeepTheirOwnWColumn)
{
    ZugeAffineMatrix source;
    static_cast<double*>(source)[15] = 3;
    static_cast<double*>(source)[12] = 5;
    ZugeAffineMatrix copy(source);
    EXPECT_EQ(copy.GetElement(3, 3), 1.0);
    EXPECT_EQ(copy.GetElement(3, 0), 5.0);
    ZugeAffineMatrix assigned;
    static_cast<double*>(assigned)[15] = 2;
    assigned = source;
    EXPECT_EQ(assigned.GetElement(3, 3), 2.0);
    EXPECT_EQ(assigned.GetElement(3, 0), 5.0);
}

// The two forms differ: m * 2.0 returns a matrix without translation, while m *= 2.0 scales the
// axes and keeps the translation of 5.
TEST(ZugeAffineMatrixTest, ScalarProductsAndTheTranslation)
{
    ZugeAffineMatrix m = Translation(5, 5, 5);
    ZugeAffineMatrix scaled = m * 2.0;
    ExpectVector(scaled.GetTranslation(), 0, 0, 0);
    ExpectVector(scaled.GetRow(1), 0, 2, 0);
    ZugeAffineMatrix halved = m / 2.0;
    ExpectVector(halved.GetRow(2), 0, 0, 0.5);
    m *= 2.0;
    ExpectVector(m.GetTranslation(), 5, 5, 5);
    ExpectVector(m.GetRow(0), 2, 0, 0);
    m /= 4.0;
    ExpectVector(m.GetRow(0), 0.5, 0, 0);

    // Negation reverses axes and translation but leaves w at 1.
    ZugeAffineMatrix negated = -Translation(1, 2, 3);
    ExpectVector(negated.GetTranslation(), -1, -2, -3);
    ExpectVector(negated.GetRow(0), -1, 0, 0);
    EXPECT_EQ(negated.GetElement(3, 3), 1.0);
}

// Replacing one part means rebuilding the matrix from all three, so the parts not named must come
// out unchanged. The unequal scaling would reveal axes that were mixed up on the way.
TEST(ZugeAffineMatrixTest, RebuildingOnePartKeepsTheOthers)
{
    const ZugeTVector r(10, 20, 30), s(1, 2, 3), t(4, 5, 6);
    ZugeAffineMatrix m(t, r, s);
    ExpectVector(m.GetRotation(), 10, 20, 30);
    ExpectVector(m.GetScaling(), 1, 2, 3);

    m.SetTranslationKeepRS(ZugeTVector(7, 8, 9));
    ExpectVector(m.GetTranslation(), 7, 8, 9);
    ExpectVector(m.GetRotation(), 10, 20, 30);
    ExpectVector(m.GetScaling(), 1, 2, 3);

    m.SetScalingKeepTR(ZugeTVector(2, 2, 2));
    ExpectVector(m.GetScaling(), 2, 2, 2);
    ExpectVector(m.GetRotation(), 10, 20, 30);

    m.SetRotationKeepTS(ZugeTVector(-40, 5, 60));
    ExpectVector(m.GetRotation(), -40, 5, 60);
    ExpectVector(m.GetTranslation(), 7, 8, 9);

    m.SetQuaternionKeepTS(ZugeAffineMatrix(0, 0, 90).GetQuaternion());
    ExpectVector(m.GetRotation(), 0, 0, 90);
    ExpectVector(m.GetScaling(), 2, 2, 2);
}

TEST(ZugeAffineMatrixTest, InverseAndTranspose)
{
    ZugeAffineMatrix m(ZugeTVector(1, 2, 3), ZugeTVector(15, -25, 70), ZugeTVector(2, 3, 4));
    ZugeAffineMatrix identity;
    // Checked from both sides, with translation, rotation and unequal scaling together. Equality
    // allows for the rounding.
    EXPECT_EQ(m * m.Inverse(), identity);
    EXPECT_EQ(m.Inverse() * m, identity);

    ZugeAffineMatrix rotation(15, -25, 70);
    // Holds for a pure rotation; with scaling or translation the transpose is not the inverse.
    EXPECT_EQ(rotation.Transpose(), rotation.Inverse());
    ExpectVector(m.GetColumn(3), 0, 0, 0);
    EXPECT_EQ(m.GetColumn(3)[3], 1.0);
}

TEST(ZugeAffineMatrixTest, ComposeEulerAndScaling)
{
    ZugeAffineMatrix m(ZugeTVector(1, 2, 3), ZugeTVector(0, 0, 30), ZugeTVector(2, 2, 2));
    ExpectVector(m.ComposeEuler(ZugeTVector(0, 0, 15)), 0, 0, 45);
    ExpectVector(m.ComposeScaling(ZugeTVector(1, 2, 3)), 2, 4, 6);
    // Mirroring one axis comes back as a minus on all three. Both (2, -2, 2) and (-2, -2, -2) have
    // the product -8, so the sign of the determinant cannot tell which axis it was.
    ExpectVector(m.ComposeScaling(ZugeTVector(1, -1, 1)), -2, -2, -2);

    // Two quarter turns make a half turn, which sends the x axis to -x.
    ZugeVector4 q = ZugeAffineMatrix(0, 0, 90).MultiplyQuaternion(ZugeAffineMatrix(0, 0, 90).GetQuaternion());
    ZugeAffineMatrix halfTurn(ZugeTVector(0, 0, 0), q, ZugeTVector(1, 1, 1));
    ExpectVector(halfTurn.GetRow(0), -1, 0, 0);
}

TEST(ZugeMatrixTest, EntryWiseOperations)
{
    ZugeMatrix a;
    ZugeMatrix b;
    b.SetRow(3, ZugeTVector(1, 2, 3, 4));
    // Row and column share entry (3, 3), so the 4 set by the row is overwritten with 8.
    b.SetColumn(3, ZugeTVector(5, 6, 7, 8));
    EXPECT_EQ(b.GetElement(3, 3), 8.0);
    EXPECT_EQ(b.GetElement(3, 2), 3.0);
    ZugeMatrix sum = a + b;
    EXPECT_EQ(sum.GetElement(0, 0), 2.0);
    EXPECT_EQ(sum.GetElement(3, 3), 9.0);
    EXPECT_EQ(sum - b, a);
    EXPECT_EQ((-b).GetElement(0, 3), -5.0);
    EXPECT_EQ(b.Transpose().GetElement(3, 0), 5.0);
    ZugeMatrix accumulated(a);
    accumulated += b;
    accumulated -= a;
    EXPECT_EQ(accumulated, b);
    // The full matrix has the same tolerance: a difference of 1e-6 is still equal, 2e-6 is not.
    b.SetElement(2, 1, 1e-6);
    EXPECT_EQ(accumulated, b);
    b.SetElement(2, 1, 2e-6);
    EXPECT_NE(accumulated, b);
}

TEST(ZugeMatrixTest, ProductUsesTheWColumn)
{
    ZugeMatrix a;
    a.SetColumn(3, ZugeTVector(1, 0, 0, 1));
    ZugeMatrix b;
    b.SetRow(3, ZugeTVector(2, 0, 0, 1));
    // b first: row 3 of b * a picks up a's w column.
    ZugeMatrix product = a * b;
    // Row 3 of b, (2, 0, 0, 1), times column 3 of a, (1, 0, 0, 1), gives 2 + 1 = 3.
    EXPECT_EQ(product.GetElement(3, 3), 3.0);
    EXPECT_EQ(product.GetElement(0, 3), 1.0);
    double expected[16];
    // The reference product takes its factors in the order they are applied, b before a. Small
    // whole numbers are exact, so the tolerance can be 0.
    Product(expected, b, a);
    ExpectNear(product, expected, 16, 0);
}

} // namespace
