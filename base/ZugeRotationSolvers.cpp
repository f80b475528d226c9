/*
 * Computes rotations that satisfy a geometric goal: turning one direction into another, bringing a
 * point to a given height, and bending a chain of points towards a target. The three solvers share
 * ZugeQuaternionFromVectors for the turn itself and differ in how they choose the two directions
 * and treat degenerate input.
 */
#include "base/ZugeRotationSolvers.h"

#include <cmath>

#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"
#include "base/ZugeVectorMath.h"

namespace {
const double kSameDirection = 0.001;
}

bool ZugeRotationBetweenPoints(const ZugeTVector& p0, const ZugeTVector& p1, const ZugeTVector& p2,
                               double out[3])
{
    double u[3], v[3], minusV[3];
    ZugeTVectorNormalize(u, ZugeTVectorSubtract(u, p1, p0));
    ZugeTVectorNormalize(v, ZugeTVectorSubtract(v, p2, p0));
    // Nearly parallel directions are handled before the quaternion is built: their cross product
    // is close to zero and fixes no dependable axis.
    if (ZugeTVectorCompare(u, v, kSameDirection) == 0) {
        ZugeVector3Set(out, 0.0, 0.0, 0.0);
    } else if (ZugeTVectorCompare(u, ZugeVector3Negate(minusV, v), kSameDirection) == 0) {
        ZugeVector3Set(out, 180.0, 0.0, 0.0);
    } else {
        double q[4], m[16];
        ZugeQuaternionFromVectors(q, u, v);
        ZugeMatrixToEulerXYZ(out, ZugeQuaternionToMatrix(ZugeMatrixIdentity(m), q));
    }
    return true;
}

void ZugeRotationToHeight(double* m, const double p0[3], const double p1[3], double height)
{
    double d[3];
    ZugeTVectorSubtract(d, p1, p0);
    double d2 = ZugeTVectorSquaredLength(d);
    if (d2 == 0.0) {
        double identity[16];
        ZugeAffineMatrixCopyRotation(m, ZugeMatrixIdentity(identity));
        return;
    }
    double heading[3] = {d[0], 0.0, d[2]};
    // A vertical offset has no horizontal heading, so X is chosen.
    if (d[0] == 0.0 && d[2] == 0.0) {
        heading[0] = 1.0;
    } else {
        ZugeTVectorNormalize(heading, heading);
    }
    double rise = p0[1] - height;
    double goal[3] = {p0[0], height, p0[2]};
    // The distance from p0 must be kept, so height and reach form a right triangle. With p0 at the
    // origin, p1 at (5, 0, 0) and height 3, reach is sqrt(25 - 9) = 4 and the goal (4, 3, 0). If
    // the height is out of reach, the goal stays straight above or below p0.
    if (d2 > rise * rise) {
        double reach = std::sqrt(d2 - rise * rise);
        goal[0] = p0[0] + heading[0] * reach;
        goal[2] = p0[2] + heading[2] * reach;
    }
    double toGoal[3], q[4];
    ZugeTVectorSubtract(toGoal, goal, p0);
    ZugeQuaternionToMatrix(m, ZugeQuaternionFromVectors(q, d, toGoal));
}

void ZugeSolveChainCCD(ZugeTVector* points, int count, double length, const double target[3],
                       int iterations)
{
    if (iterations < 1 || count < 2) {
        return;
    }
    const double lengthSquared = length * length;
    double r[16];
    ZugeMatrixIdentity(r);
    for (int iteration = 0; iteration < iterations; ++iteration) {
        // Works from the last joint back to the first. The end point is read afresh for each
        // joint, since earlier turns have moved it.
        for (int i = count - 2; i >= 0; --i) {
            const double* joint = points[i];
            double toEnd[3], toTarget[3], q[4];
            ZugeTVectorSubtract(toEnd, points[count - 1], joint);
            ZugeTVectorSubtract(toTarget, target, joint);
            ZugeQuaternionFromVectors(q, toEnd, toTarget);
            // A zero length would divide by zero: the joint then turns fully.
            if (lengthSquared != 0.0) {
                // Shrinking x, y, z but not w scales the tangent of half the angle. With the end
                // at distance 1 and length 2 the factor is 0.25, and a quarter turn drops to about
                // 28 degrees, so joints near the end bend less.
                ZugeVector3Scale(q, q, ZugeTVectorSquaredLength(toEnd) / lengthSquared);
            }
            ZugeQuaternionToMatrix(r, q);
            // Points beyond the joint turn about it as one rigid piece, which preserves the
            // spacing of the chain; the joint itself stays put.
            for (int p = i + 1; p < count; ++p) {
                double offset[3];
                ZugeTVectorSubtract(offset, points[p], joint);
                ZugeMatrixRotateVector(offset, r, offset);
                ZugeVector3Set(points[p], offset[0] + joint[0], offset[1] + joint[1], offset[2] + joint[2]);
            }
        }
    }
}
