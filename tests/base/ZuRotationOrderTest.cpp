/*
 * Checks the conversions between Euler angles and matrices for order indices 0 to 12. Mostly
 * angles go to a matrix and back: away from gimbal lock the same angles must return, while at the
 * lock the rotation has to survive even if the angles change. Tests with fixed numbers pin down
 * which of the possible triples is reported.
 */
#include "base/ZuRotationOrder.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "GeometryFixture.h"
#include "base/ZugeEuler.h"

namespace {

using namespace geometry_fixture;

// Angles that an order's conversion gives back: the middle angle within
// (-90, 90); for repeating orders within (0, 180), or (-180, 0) when the order
// is odd, since the conversion back negates what it finds; Spheric XYZ y, z
// in (-90, 90).
void RandomEuler(double euler[3], int index, RandomAngles& random)
{
    for (int c = 0; c < 3; ++c) {
        euler[c] = random.Uniform(-179, 179);
    }
    // Handled before the axes are asked for, since index 12 has no axis triple; GetAxes refuses it
    // too.
    if (index == 12) {
        euler[1] = random.Uniform(-89, 89);
        euler[2] = random.Uniform(-89, 89);
        return;
    }
    ZugeEulerAxes ax;
    ZugeEulerAxesOfOrder(index, &ax);
    if (!ax.repeats) {
        euler[ax.j] = random.Uniform(-89, 89);
    } else {
        euler[ax.j] = ax.odd ? random.Uniform(-179, -1) : random.Uniform(1, 179);
    }
}

TEST(ZuRotationOrderTest, EveryIndexRoundTrips)
{
    RandomAngles random(21);
    for (int index = 0; index <= 12; ++index) {
        SCOPED_TRACE(index);
        ZuRotationOrder order(index);
        const double fixed[3] = {10, 20, 30};
        double m[16], out[3], back[16];
        Identity(m);
        Identity(back);
        order.EulerToMatrix(m, fixed);
        order.MatrixToEuler(out, m);
        order.EulerToMatrix(back, out);
        ExpectRotationNear(back, m, 1e-12);
        // Indices 3, 7 and 11 are the odd repeating orders, whose middle angle comes back below 0.
        // The fixed 20 returns as another triple for the same rotation, so there the matrix alone
        // is compared.
        if (index % 4 != 3) {
            ExpectNear(out, fixed, 3, 1e-12);
        }
        for (int n = 0; n < 100; ++n) {
            double euler[3];
            RandomEuler(euler, index, random);
            order.EulerToMatrix(m, euler);
            ExpectNear(order.MatrixToEuler(out, m), euler, 3, 1e-8);
        }
    }
}

TEST(ZuRotationOrderTest, GimbalKeepsTheRotation)
{
    RandomAngles random(4);
    for (int index = 0; index < 12; ++index) {
        ZuRotationOrder order(index);
        int axes[3];
        ASSERT_TRUE(order.GetAxes(axes));
        // At these middle angles the first and third turns share an axis, and just their sum or
        // difference is defined.
        const double repeating[2] = {0, 180}, plain[2] = {90, -90};
        for (double middle : (index & 1) ? repeating : plain) {
            SCOPED_TRACE(std::to_string(index) + " at " + std::to_string(middle));
            double euler[3];
            euler[axes[0]] = random.Uniform(-60, 60);
            euler[axes[1]] = middle;
            euler[axes[2]] = random.Uniform(-60, 60);
            double m[16], back[16], out[3];
            Identity(m);
            Identity(back);
            order.EulerToMatrix(m, euler);
            order.MatrixToEuler(out, m);
            // The remainder makes -180 and 180 count as equal: their difference of 360 leaves 0.
            EXPECT_NEAR(std::remainder(out[axes[1]] - middle, 360.0), 0.0, 1e-6);
            if (index != 0) {
                EXPECT_EQ(out[axes[2]], 0.0);
            }
            order.EulerToMatrix(back, out);
            ExpectRotationNear(back, m, 1e-6);
        }
    }
}

TEST(ZuRotationOrderTest, XZYGimbalReportsXAndY)
{
    ZuRotationOrder order(2);
    const double euler[3] = {30, 10, 90};
    double m[16], out[3];
    order.EulerToMatrix(m, euler);
    // Z is the middle angle here, and at 90 the x and y turns merge: 30 + 10 = 40 is reported in
    // x, with y set to 0.
    const double expected[3] = {40, 0, 90};
    ExpectNear(order.MatrixToEuler(out, m), expected, 3, 1e-9);
}

TEST(ZuRotationOrderTest, SphericOfAReversedXAxis)
{
    double m[16];
    Elementary(m, 2, 180);
    double out[3];
    const double expected[3] = {180, 180, 180};
    ExpectNear(ZuRotationOrder(12).MatrixToEuler(out, m), expected, 3, 0);
}

TEST(ZuRotationOrderTest, SphericIsASwingAfterATwistAboutX)
{
    // The X axis goes where y and z alone send it; x only turns about it.
    double twisted[16], plain[16];
    const double withTwist[3] = {50, 20, -30};
    const double withoutTwist[3] = {0, 20, -30};
    ZuRotationOrder spheric(12);
    spheric.EulerToMatrix(twisted, withTwist);
    spheric.EulerToMatrix(plain, withoutTwist);
    // The first three matrix entries hold the image of the X axis, so the twist of 50 must not
    // show in them.
    ExpectNear(twisted, plain, 3, 1e-15);
}

TEST(ZuRotationOrderTest, NodeOrdersAndNames)
{
    EXPECT_EQ(ZuRotationOrder::FromNodeOrder(eEulerZYX).GetIndex(), 10);
    EXPECT_EQ(ZuRotationOrder::FromNodeOrder(eSphericXYZ).GetIndex(), 12);
    EXPECT_STREQ(ZuRotationOrderName(eEulerXZY), "Euler XZY");
    EXPECT_STREQ(ZuRotationOrderName(eSphericXYZ), "Spheric XYZ");
    // Names go by node order, not by index: 7 is a valid index above but has no name here.
    EXPECT_EQ(ZuRotationOrderName(7), nullptr);
    int axes[3];
    EXPECT_FALSE(ZuRotationOrder(12).GetAxes(axes));
    ASSERT_TRUE(ZuRotationOrder(8).GetAxes(axes));
    EXPECT_EQ(axes[0], 2);
    EXPECT_EQ(axes[1], 0);
    EXPECT_EQ(axes[2], 1);
}

} // namespace
