/*
 * Checks the conversions between Euler angles in degrees and matrices held as sixteen doubles with
 * the axes in rows. Expected matrices are composed from elementary rotations by the fixture's
 * Rotations, so a library result is compared with one reached by another route. Other tests go
 * from angles to a matrix and back, at the gimbal and away from it, and the last one compares an
 * in-place turn bit by bit with the full matrix product.
 */
#include "base/ZugeEuler.h"

#include <gtest/gtest.h>

#include "base/ZugeMatrixMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "GeometryFixture.h"

namespace {

using namespace geometry_fixture;

TEST(ZugeEulerTest, XYZRotatesXFirst)
{
    double m[16];
    Identity(m);
    ZugeEulerXYZToMatrix(m, 30, 0, 0);
    // Row 1 is the image of the Y axis: 30 degrees about X takes it to (0, cos 30, sin 30), and
    // sin 30 is 0.5. The opposite sense of rotation would give -0.5.
    const double row1[3] = {0, std::cos(M_PI / 6), 0.5};
    ExpectNear(m + 4, row1, 3, 1e-15);

    const int xyz[3] = {0, 1, 2};
    const double angles[3] = {10, 20, 30};
    double expected[16];
    Rotations(expected, xyz, angles);
    ZugeEulerXYZToMatrix(m, 10, 20, 30);
    ExpectRotationNear(m, expected, 1e-15);
}

TEST(ZugeEulerTest, EveryOrderMatchesItsElementaryRotations)
{
    RandomAngles random(5);
    for (int index = 0; index < 12; ++index) {
        ZugeEulerAxes ax;
        ASSERT_TRUE(ZugeEulerAxesOfOrder(index, &ax));
        // An order with a repeated axis ends on the axis it began with, so its third elementary
        // rotation uses ax.i again and not ax.k.
        const int applied[3] = {ax.i, ax.j, ax.repeats ? ax.i : ax.k};
        for (int n = 0; n < 20; ++n) {
            double angles[3] = {random.Uniform(-180, 180), random.Uniform(-180, 180), random.Uniform(-180, 180)};
            double expected[16], m[16];
            Rotations(expected, applied, angles);
            Identity(m);
            ZugeEulerToMatrixByOrder(m, angles[0], angles[1], angles[2], index);
            SCOPED_TRACE(index);
            ExpectRotationNear(m, expected, 1e-14);
        }
    }
    ZugeEulerAxes ax;
    // Valid orders are 0 to 11; the nearest index on either side must be refused through the
    // return value.
    EXPECT_FALSE(ZugeEulerAxesOfOrder(12, &ax));
    EXPECT_FALSE(ZugeEulerAxesOfOrder(-1, &ax));
}

TEST(ZugeEulerTest, XYZGimbalReportsTheWholeTurnInX)
{
    // With Y at +90 or -90 degrees, X and Z turn about the same line, so only one combined angle
    // can be recovered. Z is reported as 0 and X takes the rest: 30 - 10 = 20 at +90, 30 + 10 = 40
    // at -90.
    struct Case
    {
        double in[3];
        double out[3];
    } cases[] = {{{30, 90, 10}, {20, 90, 0}}, {{30, -90, 10}, {40, -90, 0}}};
    for (const Case& c : cases) {
        double m[16], out[3];
        ZugeEulerXYZToMatrix(m, c.in[0], c.in[1], c.in[2]);
        ZugeMatrixToEulerXYZ(out, m);
        ExpectNear(out, c.out, 3, 1e-9);
    }
}

TEST(ZugeEulerTest, XYZRoundTripOffTheGimbal)
{
    RandomAngles random(9);
    for (int n = 0; n < 200; ++n) {
        // Y stays inside +-90 and X and Z inside +-180, because beyond or at those limits another
        // set of angles describes the same matrix and the input could not be expected back.
        double in[3] = {random.Uniform(-179.9, 179.9), random.Uniform(-89.9, 89.9), random.Uniform(-179.9, 179.9)};
        double m[16], out[3];
        ZugeEulerXYZToMatrix(m, in[0], in[1], in[2]);
        ExpectNear(ZugeMatrixToEulerXYZ(out, m), in, 3, 1e-9);
    }
}

// The turn composed in place keeps the bits of the axis matrix times m in
// either order, for signed zeros, exact quarter turns, infinities and NaNs
// in the angle or the matrix (a NaN stays a NaN).
TEST(ZugeEulerTest, TurnAboutKeepsTheFullProductsBits)
{
    std::mt19937 random(9);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    const double specials[] = {0.0, -0.0, 1.0, -1.0, INFINITY, NAN};
    const double angles[] = {0.0, -0.0, 90.0, -90.0, 180.0, 360.0, 45.0, -1e-300, INFINITY, NAN};
    for (int trial = 0; trial < 2000; ++trial) {
        double start[16] = {};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                start[4 * r + c] = random() % 4 == 0 ? specials[random() % 6] : uniform(random);
        }
        // Every third trial takes the next special angle: trial 0 uses entry 0, trial 3 entry 1,
        // and trial 30 starts the list again. The other trials use an angle between -400 and 400,
        // so more than a whole turn occurs too.
        const double angle = trial % 3 == 0 ? angles[std::size_t(trial / 3) % 10] : uniform(random) * 400.0;
        for (int axis = 0; axis < 3; ++axis) {
            for (bool first : {false, true}) {
                double turn[16], expected[16], m[16];
                std::copy(start, start + 16, expected);
                std::copy(start, start + 16, m);
                ZugeEulerAxisToMatrix(turn, axis, angle);
                if (first)
                    ZugeMatrixMultiplyRotation(expected, expected, turn);
                else
                    ZugeMatrixMultiplyRotation(expected, turn, expected);
                ZugeMatrixTurnAbout(m, axis, angle, first);
                // The sign and payload of a NaN follow the order in which
                // the compiler puts the operands of each product and sum.
                for (int r = 0; r < 3; ++r) {
                    for (int c = 0; c < 3; ++c) {
                        // Comparing bit patterns tells 0.0 from -0.0, which == would accept as
                        // equal. NaN needs its own branch, since only its being a NaN is fixed.
                        const double got = m[4 * r + c], want = expected[4 * r + c];
                        if (std::isnan(want))
                            ASSERT_TRUE(std::isnan(got)) << trial << " " << axis << " " << first << " " << r << c;
                        else
                            ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
                                << trial << " " << axis << " " << first << " " << r << c;
                    }
                }
            }
        }
    }
}

}  // namespace
