/*
 * Converts rotations between quaternions, matrices and Euler angles, and builds quaternions from
 * directions, points or an axis and angle. Euler conversions go through a temporary matrix, so
 * ZugeQuaternionToMatrix and ZugeMatrixToQuaternion carry the conventions for them. The builders
 * from vectors skip normalising, because ZugeQuaternionToMatrix divides the length out again. Code
 * that reads a quaternion directly, such as ZugeQuaternionYAxis, has to be given a unit one.
 */
#include "base/ZugeQuaternion.h"

#include <cmath>

#include "base/ZugeAngle.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeVectorMath.h"

namespace {

// Compared with squared components, so a component below about 1e-5 counts as zero.
const double kQuaternionThreshold = 1e-10;

inline double At(const double* m, int r, int c)
{
    return m[4 * r + c];
}

} // namespace

ZugeQuaternion& ZugeQuaternion::SetFromMatrix(const double* m)
{
    ZugeMatrixToQuaternion(*this, m);
    return *this;
}

ZugeTVector& ZugeTVector::SetFromQuaternion(const double q[4])
{
    ZugeQuaternionToEulerXYZ(mV, q);
    return *this;
}

double* ZugeQuaternionMultiply(double out[4], const double a[4], const double b[4])
{
    const double ax = a[0], ay = a[1], az = a[2], aw = a[3];
    const double bx = b[0], by = b[1], bz = b[2], bw = b[3];
    return ZugeVector4Set(out, aw * bx + ax * bw + ay * bz - az * by,
                          aw * by - ax * bz + ay * bw + az * bx,
                          aw * bz + ax * by - ay * bx + az * bw,
                          aw * bw - ax * bx - ay * by - az * bz);
}

double ZugeQuaternionLength(const double q[4])
{
    return std::sqrt(ZugeVector4SquaredLength(q));
}

// This reverses the rotation; it is the full inverse only for a unit quaternion.
double* ZugeQuaternionConjugate(double out[4], const double q[4])
{
    return ZugeVector4Set(out, -q[0], -q[1], -q[2], q[3]);
}

double* ZugeQuaternionToMatrix(double* m, const double q[4])
{
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    double n = x * x + y * y + z * z + w * w;
    // With s = 2 / n the length cancels. For (0, 0, 1, 1), n is 2 and s is 1, so the first row is
    // (0, 1, 0): a quarter turn about Z taking X to Y. Row 3 and the w column are not written,
    // which is why callers begin with an identity.
    double s = n == 0.0 ? 0.0 : 2.0 / n;
    ZugeVector3Set(m, 1.0 - s * (y * y + z * z), s * (x * y + w * z), s * (x * z - w * y));
    ZugeVector3Set(m + 4, s * (x * y - w * z), 1.0 - s * (x * x + z * z), s * (y * z + w * x));
    ZugeVector3Set(m + 8, s * (x * z + w * y), s * (y * z - w * x), 1.0 - s * (x * x + y * y));
    return m;
}

double* ZugeMatrixToQuaternion(double q[4], const double* m)
{
    // For a pure rotation the trace is 4w² - 1, so t is w². Scaling must be divided out
    // beforehand, or t no longer has this meaning. The root taken is positive, so w never comes
    // out negative.
    double t = (At(m, 0, 0) + At(m, 1, 1) + At(m, 2, 2) + 1.0) * 0.25;
    if (t > kQuaternionThreshold) {
        double w = std::sqrt(t);
        double f = 0.25 / w;
        return ZugeVector4Set(q, (At(m, 1, 2) - At(m, 2, 1)) * f, (At(m, 2, 0) - At(m, 0, 2)) * f,
                              (At(m, 0, 1) - At(m, 1, 0)) * f, w);
    }
    // With w near zero this is a half turn, where the differences used above vanish. The diagonal
    // now gives x² and the products 2xy and 2xz give the other components.
    t = -0.5 * (At(m, 1, 1) + At(m, 2, 2));
    if (t > kQuaternionThreshold) {
        double x = std::sqrt(t);
        double f = 0.5 / x;
        return ZugeVector4Set(q, x, At(m, 0, 1) * f, At(m, 0, 2) * f, 0.0);
    }
    // Here x is near zero too, so m[2][2] = 1 - 2y². The diagonal (-1, 1, -1) reaches this point
    // and gives t = 1, hence (0, 1, 0, 0). If y also vanishes, only the half turn about Z remains.
    t = 0.5 * (1.0 - At(m, 2, 2));
    if (t > kQuaternionThreshold) {
        double y = std::sqrt(t);
        return ZugeVector4Set(q, 0.0, y, At(m, 1, 2) * 0.5 / y, 0.0);
    }
    return ZugeVector4Set(q, 0.0, 0.0, 1.0, 0.0);
}

double* ZugeQuaternionToEulerXYZ(double out[3], const double q[4])
{
    double m[16];
    ZugeMatrixIdentity(m);
    return ZugeMatrixToEulerXYZ(out, ZugeQuaternionToMatrix(m, q));
}

double* ZugeEulerXYZToQuaternion(double q[4], double x, double y, double z)
{
    double m[16];
    ZugeMatrixIdentity(m);
    return ZugeMatrixToQuaternion(q, ZugeEulerXYZToMatrix(m, x, y, z));
}

double* ZugeEulerXYZToQuaternion(double q[4], const double euler[3])
{
    return ZugeEulerXYZToQuaternion(q, euler[0], euler[1], euler[2]);
}

double* ZugeQuaternionYAxis(double out[3], const double q[4])
{
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    // Row 1 of the matrix form with the factor fixed at 2 instead of 2 / n, hence the need for a
    // unit q.
    return ZugeVector3Set(out, 2.0 * (x * y - z * w), 2.0 * (0.5 - x * x - z * z),
                          2.0 * (z * y + w * x));
}

double* ZugeQuaternionFromVectors(double q[4], const double a[3], const double b[3])
{
    ZugeVector3Cross(q, a, b);
    // The cross product carries sin(angle) and this sum 1 + cos(angle), both times |a||b|, which
    // is in proportion to the sine and cosine of half the angle. X to Y gives (0, 0, 1, 1), a
    // quarter turn about Z.
    q[3] = ZugeTVectorDot(a, b) + ZugeTVectorLength(a) * ZugeTVectorLength(b);
    return q;
}

double* ZugeQuaternionFromVectorsF(double q[4], const float a[3], const float b[3])
{
    const double da[3] = {a[0], a[1], a[2]};
    const double db[3] = {b[0], b[1], b[2]};
    ZugeVector3Cross(q, da, db);
    double lengths = static_cast<double>(ZugeVector3fLength(a)) * ZugeVector3fLength(b);
    q[3] = ZugeTVectorDot(da, db) + lengths;
    return q;
}

double* ZugeQuaternionFromUnitVectorsF(double q[4], const float a[3], const float b[3])
{
    const double da[3] = {a[0], a[1], a[2]};
    const double db[3] = {b[0], b[1], b[2]};
    ZugeVector3Cross(q, da, db);
    // The 1.0 stands for the product of the lengths, so vectors of other lengths give a wrong
    // angle.
    q[3] = ZugeTVectorDot(da, db) + 1.0;
    return q;
}

double* ZugeQuaternionFromPoints(double q[4], const double p0[3], const double p1[3],
                                 const double p2[3])
{
    double a[3], b[3];
    ZugeTVectorSubtract(a, p1, p0);
    ZugeTVectorSubtract(b, p2, p0);
    return ZugeQuaternionFromVectors(q, a, b);
}

double* ZugeQuaternionFromXAxis(double q[4], const double d[3])
{
    // The general formula with a = (1, 0, 0) written out. For d = (-1, 0, 0) the result is the
    // zero quaternion.
    return ZugeVector4Set(q, 0.0, -d[2], d[1], d[0] + 1.0);
}

double* ZugeQuaternionFromProjection(double q[4], const double a[3], const double b[3])
{
    // For unit vectors the result has unit length, as c² + (1 - c²) = 1, and turns about a.
    // Perpendicular vectors give no turn, parallel ones a half turn.
    double c = ZugeTVectorDot(a, b);
    // Unit vectors may round to |c| just above 1.
    return ZugeVector4Set(q, a[0] * c, a[1] * c, a[2] * c, ZugeSqrtNonNegative(1.0 - c * c));
}

double* ZugeQuaternionFromAxisAngle(double q[4], const double axis[3], double radians)
{
    double c;
    double s = ZugeSinCos(radians / 2.0, &c);
    return ZugeVector4Set(q, axis[0] * s, axis[1] * s, axis[2] * s, c);
}

double* ZugeQuaternionClampAngle(double q[4], double maxDegrees)
{
    double n = ZugeVector4SquaredLength(q);
    double f = std::cos(maxDegrees * kZugeHalfDegreeInRadians);
    double w2 = q[3] * q[3];
    // w² / n is the squared cosine of half the angle, so q and -q are treated alike. A quaternion
    // within the limit is returned as it is, at its own length. For (0, 0, 2, 1) and 90 degrees, 1
    // / 5 is below 0.5, the scale is sqrt(0.5 / 4), and the result is (0, 0, 0.707, 0.707).
    if (w2 / n < f * f) {
        double scale = std::sqrt((1.0 - f * f) / (n - w2));
        ZugeVector3Scale(q, q, scale);
        q[3] = q[3] > 0.0 ? f : -f;
    }
    return q;
}

double* ZugeMatrixInterpolateRotation(double* out, const double* m1, const double* m2, double t)
{
    // At the ends the 3x3 part is copied unchanged, without a round trip through a quaternion.
    if (t <= 0.0) {
        return ZugeAffineMatrixCopyRotation(out, m1);
    }
    if (t >= 1.0) {
        return ZugeAffineMatrixCopyRotation(out, m2);
    }
    double q1[4], q2[4];
    ZugeVector4Scale(q1, ZugeMatrixToQuaternion(q1, m1), 1.0 - t);
    ZugeVector4Scale(q2, ZugeMatrixToQuaternion(q2, m2), t);
    // q and -q are the same rotation; flipping one when the dot product is negative makes the
    // blend take the shorter arc.
    if (q1[0] * q2[0] + q1[1] * q2[1] + q1[2] * q2[2] + q1[3] * q2[3] < 0.0) {
        ZugeVector4Scale(q1, q1, -1.0);
    }
    // The sum is shorter than 1 in general, which the matrix conversion corrects.
    double sum[4] = {q1[0] + q2[0], q1[1] + q2[1], q1[2] + q2[2], q1[3] + q2[3]};
    return ZugeQuaternionToMatrix(out, sum);
}
