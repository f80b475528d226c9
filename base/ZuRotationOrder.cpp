/*
 * Converts between rotation matrices and degree triples for a rotation-order index. Both
 * directions branch alike: index 0 has its own routine, the spheric index uses the swing and twist
 * code here, and other Euler orders map the fixed X, Y, Z slots to the order of application.
 */
#include "base/ZuRotationOrder.h"

#include <cmath>

#include "base/ZugeAngle.h"
#include "base/ZugeEuler.h"
#include "base/ZugeQuaternion.h"
#include "base/ZugeVectorMath.h"

namespace {

const int kSphericXYZ = 12;
const double kSphericReversed = -0.9999999999;
const double kSphericSwingThreshold = 1e-10;

void SphericToMatrix(double* m, const double euler[3])
{
    double cx, cy, cz;
    double sx = ZugeSinCos(euler[0] * kZugeHalfDegreeInRadians, &cx);
    double sy = ZugeSinCos(euler[1] * kZugeHalfDegreeInRadians, &cy);
    double sz = ZugeSinCos(euler[2] * kZugeHalfDegreeInRadians, &cz);
    // The product of the swing (0, sy, sz, cy*cz) and the twist (sx, 0, 0, cx). Its squared length
    // is 1 + sy*sy*sz*sz, which MatrixToSpheric has to allow for.
    const double q[4] = {sx * cy * cz, sx * sz + sy * cx, cx * sz - sx * sy, cx * cy * cz};
    ZugeQuaternionToMatrix(m, q);
}

void MatrixToSpheric(double euler[3], const double* m)
{
    // With X reversed, the swing below would be almost the zero vector and have no direction, so a
    // fixed triple is returned.
    if (m[0] <= kSphericReversed) {
        ZugeVector3Set(euler, 180.0, 180.0, 180.0);
        return;
    }
    // The swing taking X to row 0.
    double v[4] = {0.0, -m[2], m[1], 1.0 + m[0]};
    ZugeVector4Normalize(v, v);
    double c = v[1] * v[1] * (v[2] * v[2]);
    double k = 1.0;
    if (c > kSphericSwingThreshold) {
        // Recovers the length lost by normalising. For Y = Z = 90 degrees, c is 0.16 and k*k = 0.5
        // * (1 - 0.6) / 0.16 = 1.25. Near c = 0 the length is 1 and the division is avoided.
        k = std::sqrt(0.5 * (1.0 - ZugeSqrtNonNegative(1.0 - 4.0 * c)) / c);
    }
    euler[2] = ZugeAsin(k * v[2]) * kZugeHalfRadiansToDegrees;
    euler[1] = ZugeAsin(k * v[1]) * kZugeHalfRadiansToDegrees;
    // What is left after the swing is the twist about X.
    double q[4], swing[4], yAxis[3];
    ZugeMatrixToQuaternion(q, m);
    ZugeQuaternionMultiply(q, ZugeQuaternionConjugate(swing, v), q);
    ZugeVector4Normalize(q, q);
    ZugeQuaternionYAxis(yAxis, q);
    // A pure twist by t turns Y into (0, cos t, sin t).
    euler[0] = ZugeAtan2Degrees(yAxis[2], yAxis[1]);
}

} // namespace

const char* ZuRotationOrderName(int order)
{
    static const char* const kNames[] = {"Euler XYZ", "Euler XZY", "Euler YZX", "Euler YXZ",
                                         "Euler ZXY", "Euler ZYX", "Spheric XYZ"};
    return order >= 0 && order <= eSphericXYZ ? kNames[order] : nullptr;
}

void ZuRotationOrder::EulerToMatrix(double* m, const double euler[3]) const
{
    ZugeEulerAxes ax;
    if (mIndex == 0) {
        ZugeEulerXYZToMatrix(m, euler[0], euler[1], euler[2]);
    } else if (mIndex == kSphericXYZ) {
        SphericToMatrix(m, euler);
    } else if (ZugeEulerAxesOfOrder(mIndex, &ax)) {
        // Index 2 (X, Z, Y) passes euler[0], euler[2], euler[1]. An index without axes leaves m
        // unwritten.
        ZugeEulerToMatrixByOrder(m, euler[ax.i], euler[ax.j], euler[ax.k], mIndex);
    }
}

double* ZuRotationOrder::MatrixToEuler(double euler[3], const double* m) const
{
    ZugeEulerAxes ax;
    if (mIndex == 0) {
        ZugeMatrixToEulerXYZ(euler, m);
    } else if (mIndex == kSphericXYZ) {
        MatrixToSpheric(euler, m);
    } else if (ZugeEulerAxesOfOrder(mIndex, &ax)) {
        double out[3];
        ZugeMatrixToEulerByOrder(out, m, mIndex);
        // The results come in order of application and go back to their X, Y, Z slots.
        euler[ax.i] = out[0];
        euler[ax.j] = out[1];
        euler[ax.k] = out[2];
    }
    return euler;
}
