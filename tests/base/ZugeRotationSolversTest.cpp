/*
 * Tests the solvers that turn points towards a goal, and the cache that serves Euler angles from a
 * matrix or a quaternion. The chain tests move an array of joints in place, so a test that reuses
 * the array starts from where the last solve left it unless it sets the points again. Much of the
 * weight lies on degenerate input: opposite directions, zero lengths, unreachable heights and
 * cosines beyond +-1. In these cases the solvers must give finite, defined results.
 */
#include "base/ZugeRotationSolvers.h"

#include <cmath>

#include <gtest/gtest.h>

#include "GeometryFixture.h"
#include "base/ZugeAngle.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeRotationCache.h"
#include "base/ZugeEuler.h"

namespace {

using namespace geometry_fixture;

TEST(ZugeRotationSolversTest, ChainTurnsTowardTheTarget)
{
    const double target[3] = {0, 3, 0};
    ZugeTVector points[2] = {ZugeTVector(0, 0, 0, 1), ZugeTVector(1, 0, 0, 1)};
    ZugeSolveChainCCD(points, 2, 1.0, target, 1);
    // The target is 3 away but the chain is only 1 long, so the end stops at distance 1 in the
    // target's direction.
    const double full[3] = {0, 1, 0};
    ExpectNear(points[1], full, 3, 1e-15);
    EXPECT_EQ(points[1][3], 1.0);

    // Twice the length damps the joint by a quarter: 28.07 degrees.
    points[1].Set(1, 0, 0, 1);
    ZugeSolveChainCCD(points, 2, 2.0, target, 1);
    // A full quarter turn has a half-angle tangent of 1. Damping scales that tangent to 0.25, so
    // the angle is 2 * atan(0.25) and not a quarter of 90 degrees.
    double angle = 2.0 * std::atan(0.25);
    const double damped[3] = {std::cos(angle), std::sin(angle), 0};
    ExpectNear(points[1], damped, 3, 1e-15);
    EXPECT_NEAR(angle * kZugeRadiansToDegrees, 28.07, 0.005);
}

TEST(ZugeRotationSolversTest, ChainEdgeCases)
{
    const double target[3] = {0, 3, 0};
    ZugeTVector points[3] = {ZugeTVector(0, 0, 0, 1), ZugeTVector(1, 0, 0, 1), ZugeTVector(2, 0, 0, 1)};
    ZugeSolveChainCCD(points, 3, 1.0, target, 0);
    ZugeSolveChainCCD(points, 1, 1.0, target, 5);
    // Zero iterations, or a chain of one point with no joint to turn, must leave the points alone.
    EXPECT_EQ(points[2], ZugeTVector(2, 0, 0));

    // A zero length turns every joint fully instead of dividing by zero.
    ZugeSolveChainCCD(points, 3, 0.0, target, 10);
    for (const ZugeTVector& p : points) {
        EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
    }
    EXPECT_NEAR(points[2][0], 0.0, 0.01);
    // The chain is 2 long and the target 3 away, so ten passes should stretch it almost straight
    // along Y. The bound is loose because the passes only approach that pose.
    EXPECT_NEAR(points[2][1], 2.0, 0.01);

    // A target straight behind the end gives the zero quaternion: no turn.
    ZugeTVector straight[2] = {ZugeTVector(0, 0, 0, 1), ZugeTVector(1, 0, 0, 1)};
    const double behind[3] = {-5, 0, 0};
    ZugeSolveChainCCD(straight, 2, 1.0, behind, 3);
    EXPECT_EQ(straight[1], ZugeTVector(1, 0, 0));
}

TEST(ZugeRotationSolversTest, RotationToHeight)
{
    struct Case
    {
        double p1[3];
        double height;
        double goal[3];
    } cases[] = {
        {{2, 0, 0}, 1, {std::sqrt(3.0), 1, 0}},    // keeps distance and heading
        {{1, 0, 0}, 3, {0, 1, 0}},                 // out of reach: straight up
        {{0, 0, 2}, 0, {0, 0, 2}},                 // already there
        {{0, 2, 0}, 0, {2, 0, 0}},                 // vertical: heads along X
    };
    const double p0[3] = {0, 0, 0};
    for (const Case& c : cases) {
        double m[16], moved[3];
        Identity(m);
        ZugeRotationToHeight(m, p0, c.p1, c.height);
        // p0 is the origin, so turning p1 as a plain vector gives the moved point without
        // subtracting and adding the pivot.
        ZugeMatrixRotateVector(moved, m, c.p1);
        ExpectNear(moved, c.goal, 3, 1e-15);
    }
    double m[16], identity[16];
    Identity(identity);
    ZugeMatrixIdentity(m);
    // A stray value makes the matrix differ from identity, so the check proves that a zero-length
    // arm writes an identity rotation and does not simply return early.
    m[1] = 5;
    ZugeRotationToHeight(m, p0, p0, 4);
    ExpectRotationNear(m, identity, 0);
}

TEST(ZugeRotationSolversTest, RotationBetweenPoints)
{
    const ZugeTVector p0(1, 1, 1), alongX(3, 1, 1), alongY(1, 2, 1), back(-1, 1, 1);
    double out[3];
    EXPECT_TRUE(ZugeRotationBetweenPoints(p0, alongX, alongX, out));
    ExpectNear(out, std::initializer_list<double>{0, 0, 0}.begin(), 3, 0);
    ZugeRotationBetweenPoints(p0, alongX, back, out);
    ExpectNear(out, std::initializer_list<double>{180, 0, 0}.begin(), 3, 0);
    // From p0 the directions are (2, 0, 0) and (0, 1, 0), a quarter turn about Z; their different
    // lengths must not matter.
    ZugeRotationBetweenPoints(p0, alongX, alongY, out);
    ExpectNear(out, std::initializer_list<double>{0, 0, 90}.begin(), 3, 1e-12);
}

TEST(ZugeRotationSolversTest, TriangleAngle)
{
    // The first side is the one opposite the angle. Sides 3, 1, 1 cannot close: the cosine would
    // be (1 + 1 - 9) / 2 = -3.5, which is held at -1 and gives pi.
    EXPECT_DOUBLE_EQ(ZugeTriangleAngle(3, 1, 1), M_PI);
    EXPECT_DOUBLE_EQ(ZugeTriangleAngle(1, 1, 1), M_PI / 3);
    EXPECT_DOUBLE_EQ(ZugeTriangleAngle(5, 3, 4), M_PI / 2);
    // Rounding just past the bounds gives the bound's angle, not NaN.
    EXPECT_EQ(ZugeAsinDegrees(1.0 + 1e-15), 90.0);
    EXPECT_EQ(ZugeAcos(-1.0 - 1e-15), M_PI);
    // Holding the argument within bounds must not hide a NaN, which has to come through as a NaN.
    EXPECT_TRUE(std::isnan(ZugeAcos(NAN)));
}

TEST(ZugeRotationCacheTest, EulerAnglesFromTheSource)
{
    double m[16];
    Identity(m);
    ZugeEulerXYZToMatrix(m, 10, 20, 30);
    ZugeRotationCache cache(m);
    EXPECT_NEAR(cache.GetEulerX(), 10, 1e-12);
    EXPECT_NEAR(cache.GetEulerY(), 20, 1e-12);
    EXPECT_NEAR(cache.GetEulerZ(), 30, 1e-12);

    const double q[4] = {0, 0, 1, 1};
    // The angles of the first matrix have already been read, so a new source must discard them.
    // The quaternion is unnormalised and stands for 90 degrees about Z.
    cache.SetQuaternion(q);
    EXPECT_NEAR(cache.GetEulerZ(), 90, 1e-12);
    EXPECT_NEAR(cache.GetEulerX(), 0, 1e-12);
    cache.SetMatrix(m);
    EXPECT_NEAR(cache.GetEulerY(), 20, 1e-12);
}

} // namespace
