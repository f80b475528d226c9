/*
 * Tests quaternions stored as x, y, z, w against matrices, Euler angles and pairs of vectors.
 * Several builders return unnormalised quaternions, which works because the conversion to a matrix
 * divides by the squared length and treats the zero quaternion as no turn. Since q and -q describe
 * the same rotation, random round trips are compared as matrices and not component by component.
 * Later tests cover limiting the angle, interpolation and the degenerate vector pairs.
 */
#include "base/ZugeQuaternion.h"

#include <gtest/gtest.h>

#include "GeometryFixture.h"
#include "base/ZugeAngle.h"
#include "base/ZugeEuler.h"

namespace {

using namespace geometry_fixture;

TEST(ZugeQuaternionTest, MatrixToQuaternionFallbacks)
{
    struct Case
    {
        int axis;
        double degrees;
        double q[4];
    } cases[] = {
        {0, 0, {0, 0, 0, 1}},
        {0, 180, {1, 0, 0, 0}},
        {1, 180, {0, 1, 0, 0}},
        {2, 180, {0, 0, 1, 0}},
        {2, 90, {0, 0, std::sqrt(0.5), std::sqrt(0.5)}},
    };
    for (const Case& c : cases) {
        double m[16], q[4];
        Elementary(m, c.axis, c.degrees);
        // Axis and angle are packed into one number for the failure message: 2180 means 180
        // degrees about axis 2.
        SCOPED_TRACE(c.axis * 1000 + c.degrees);
        ExpectNear(ZugeMatrixToQuaternion(q, m), c.q, 4, 1e-15);
    }
    ZugeQuaternion fromMatrix;
    double m[16];
    Elementary(m, 0, 180);
    fromMatrix.SetFromMatrix(m);
    EXPECT_EQ(fromMatrix, ZugeVector4(1, 0, 0, 0));
    EXPECT_EQ(ZugeQuaternion(), ZugeVector4(0, 0, 0, 1));
}

TEST(ZugeQuaternionTest, ToMatrixDividesByTheSquaredLength)
{
    double identity[16];
    Identity(identity);
    // The zero quaternion would divide by a squared length of 0 and must give identity instead.
    // With w = 2 the length has to cancel exactly.
    const double zero[4] = {0, 0, 0, 0}, scaled[4] = {0, 0, 0, 2};
    for (const double* q : {zero, scaled}) {
        double m[16];
        Identity(m);
        ExpectRotationNear(ZugeQuaternionToMatrix(m, q), identity, 0);
    }
    double m[16], expected[16];
    const double q[4] = {0, 0, 3, 3};  // 90 degrees about Z, unnormalised
    Elementary(expected, 2, 90);
    // The squared length is 18, so the sine entry is 2 * 3 * 3 / 18 = 1 and the cosine entry 1 - 2
    // * 9 / 18 = 0.
    ExpectRotationNear(ZugeQuaternionToMatrix(m, q), expected, 1e-15);
}

TEST(ZugeQuaternionTest, RandomRotationsRoundTripAndCompose)
{
    RandomAngles random(13);
    for (int n = 0; n < 200; ++n) {
        double a[16], b[16], back[16], q[4], qa[4], qb[4], product[4], composed[16], expected[16];
        ZugeEulerXYZToMatrix(a, random.Uniform(-180, 180), random.Uniform(-90, 90), random.Uniform(-180, 180));
        ZugeEulerXYZToMatrix(b, random.Uniform(-180, 180), random.Uniform(-90, 90), random.Uniform(-180, 180));
        ZugeQuaternionToMatrix(back, ZugeMatrixToQuaternion(q, a));
        ExpectRotationNear(back, a, 1e-12);
        EXPECT_NEAR(ZugeQuaternionLength(q), 1.0, 1e-12);

        // a (x) b rotates by b first.
        ZugeMatrixToQuaternion(qa, a);
        ZugeMatrixToQuaternion(qb, b);
        ZugeQuaternionToMatrix(composed, ZugeQuaternionMultiply(product, qa, qb));
        // As an array product the rotation applied first stands on the left, hence b before a,
        // while the quaternion product takes qa before qb.
        Product(expected, b, a);
        ExpectRotationNear(composed, expected, 1e-12);

        double inPlace[4] = {qa[0], qa[1], qa[2], qa[3]};
        // Output and operand share storage here and, below, for the second operand; zero tolerance
        // shows that no component is overwritten before its last use.
        ExpectNear(ZugeQuaternionMultiply(inPlace, inPlace, qb), product, 4, 0);
        double intoB[4] = {qb[0], qb[1], qb[2], qb[3]};
        ExpectNear(ZugeQuaternionMultiply(intoB, qa, intoB), product, 4, 0);
    }
}

TEST(ZugeQuaternionTest, ClampAngle)
{
    double q[4], expected[4];
    const double y[3] = {0, 1, 0};
    ZugeQuaternionFromAxisAngle(q, y, M_PI / 2);
    ZugeQuaternionClampAngle(q, 30);
    // The limit is in degrees while the builder takes radians: 90 degrees is cut to 30, and the
    // axis stays the same.
    ExpectNear(q, ZugeQuaternionFromAxisAngle(expected, y, M_PI / 6), 4, 1e-15);

    ZugeQuaternionFromAxisAngle(q, y, M_PI / 2);
    ZugeQuaternionClampAngle(q, 120);
    // 90 degrees is within the limit of 120, so the quaternion must come back bit for bit in
    // value, without a renormalising step that could disturb it.
    ExpectNear(q, ZugeQuaternionFromAxisAngle(expected, y, M_PI / 2), 4, 0);

    // Unnormalised and the long way round: the result is normalised, w keeps its sign.
    double big[4] = {0, -2, 0, -0.5};
    // Normalised, w is about -0.243, which is a turn of about 152 degrees once the common sign is
    // dropped. The limit of 30 makes the half angle 15 degrees, so w becomes -cos(pi / 12); y must
    // stay negative too, or the axis would flip.
    ZugeQuaternionClampAngle(big, 30);
    EXPECT_NEAR(ZugeQuaternionLength(big), 1.0, 1e-15);
    EXPECT_NEAR(big[3], -std::cos(M_PI / 12), 1e-15);
    EXPECT_LT(big[1], 0.0);
}

TEST(ZugeQuaternionTest, InterpolateRotation)
{
    double identity[16], quarter[16], out[16], expected[16];
    Identity(identity);
    Elementary(quarter, 2, 90);
    Identity(out);
    ZugeMatrixInterpolateRotation(out, identity, quarter, 0.5);
    Elementary(expected, 2, 45);
    ExpectRotationNear(out, expected, 1e-15);
    // Weights of -1 and 1 must return the start and the end exactly, so a weight below 0 does not
    // extrapolate past the start.
    ZugeMatrixInterpolateRotation(out, quarter, identity, -1);
    ExpectRotationNear(out, quarter, 0);
    ZugeMatrixInterpolateRotation(out, quarter, identity, 1);
    ExpectRotationNear(out, identity, 0);

    // The shorter way: from +170 to -170 about Z passes through 180.
    double a[16], b[16];
    // The angles are 20 degrees apart through 180 but 340 apart through 0. Blending without
    // choosing the nearer sign of the quaternion could end at 0 degrees.
    Elementary(a, 2, 170);
    Elementary(b, 2, -170);
    ZugeMatrixInterpolateRotation(out, a, b, 0.5);
    Elementary(expected, 2, 180);
    ExpectRotationNear(out, expected, 1e-15);
}

TEST(ZugeQuaternionTest, FromVectors)
{
    const double x[3] = {2, 0, 0}, y[3] = {0, 3, 0};
    double q[4], m[16], expected[16];
    ZugeQuaternionFromVectors(q, x, y);
    // The vector part is the cross product, 2 * 3 = 6 along Z, and w is the dot product plus the
    // product of the lengths, 0 + 6. Nothing is normalised.
    const double unnormalised[4] = {0, 0, 6, 6};
    ExpectNear(q, unnormalised, 4, 0);
    Elementary(expected, 2, 90);
    ExpectRotationNear(ZugeQuaternionToMatrix(m, q), expected, 1e-15);

    const double minusX[3] = {-1, 0, 0};
    const double zero[4] = {0, 0, 0, 0};
    // For opposite vectors the cross product is 0 and w is -2 + 2 = 0. A caller gets the zero
    // quaternion, which converts to no turn and not to a half turn.
    ExpectNear(ZugeQuaternionFromVectors(q, x, minusX), zero, 4, 0);

    const float xf[3] = {2, 0, 0}, yf[3] = {0, 3, 0};
    ExpectNear(ZugeQuaternionFromVectorsF(q, xf, yf), unnormalised, 4, 0);
    const float ux[3] = {1, 0, 0}, uy[3] = {0, 1, 0};
    const double unit[4] = {0, 0, 1, 1};
    ExpectNear(ZugeQuaternionFromUnitVectorsF(q, ux, uy), unit, 4, 0);
    const double dir[3] = {0, 1, 0};
    ExpectNear(ZugeQuaternionFromXAxis(q, dir), unit, 4, 0);

    // Taken from the corner p0, the edges are (2, 0, 0) and (0, 3, 0), the same pair as above, so
    // the same quaternion is expected.
    const double p0[3] = {1, 1, 1}, p1[3] = {3, 1, 1}, p2[3] = {1, 4, 1};
    ExpectNear(ZugeQuaternionFromPoints(q, p0, p1, p2), unnormalised, 4, 0);
}

TEST(ZugeQuaternionTest, FromProjectionOfNearlyParallelUnitVectors)
{
    // a . b rounds to just above 1; the w component stays 0, not NaN.
    const double a[3] = {0.6, 0.8, 0}, b[3] = {0.6 + 1e-16, 0.8 + 1e-16, 0};
    double q[4];
    ZugeQuaternionFromProjection(q, a, b);
    EXPECT_FALSE(std::isnan(q[3]));
    // A square root turns a rounding error near 1e-16 into one near 1e-8, so the bound is looser
    // than elsewhere. Here w is 0 for parallel vectors and 1 for perpendicular ones.
    EXPECT_NEAR(q[3], 0.0, 1e-7);
    const double z[3] = {0, 0, 1};
    ZugeQuaternionFromProjection(q, a, z);
    EXPECT_EQ(q[3], 1.0);
}

TEST(ZugeQuaternionTest, EulerConversionsAndYAxis)
{
    double q[4], euler[3], yAxis[3], m[16];
    const double angles[3] = {10, 20, 30};
    ZugeEulerXYZToQuaternion(q, angles);
    ExpectNear(ZugeQuaternionToEulerXYZ(euler, q), angles, 3, 1e-12);
    ZugeTVector v;
    v.SetFromQuaternion(q);
    ExpectNear(v, angles, 3, 1e-12);

    ZugeEulerXYZToMatrix(m, 10, 20, 30);
    // The rotated Y axis is row 1 of the matching matrix, so the direct formula can be checked
    // against m + 4.
    ExpectNear(ZugeQuaternionYAxis(yAxis, q), m + 4, 3, 1e-15);
    double conjugate[4];
    ZugeQuaternionConjugate(conjugate, q);
    EXPECT_EQ(conjugate[0], -q[0]);
    EXPECT_EQ(conjugate[3], q[3]);
}

} // namespace
