#include "base/ZuEulerContinuity.h"

#include <cmath>

#include "base/ZuRotationOrder.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeVectorMath.h"

namespace {

const double kTurnFraction = 0.002777777777777778;
const double kGimbalTolerance = 1e-6;

inline double Square(double x)
{
    return x * x;
}

// The bodies of ZuAngleMod360 and ZuAngleNearest, inlined into the Euler
// searches that call them six times a key.
// fmod (angle, 360) for angles of moderate size. The remainder is exact
// and representable, and so is angle - q * 360 for a whole q next to the
// true quotient: the rounded quotient is off by at most one turn, which the
// steps after it take back.
inline double Remainder360(double angle)
{
    const double q = std::trunc(angle / 360.0);
    double r = angle - q * 360.0;
    if (angle > 0.0) {
        if (r < 0.0)
            r += 360.0;
        else if (r >= 360.0)
            r -= 360.0;
    } else {
        if (r > 0.0)
            r -= 360.0;
        else if (r <= -360.0)
            r += 360.0;
    }
    // The remainder keeps the angle's sign, also when it is 0.
    return r == 0.0 ? std::copysign(0.0, angle) : r;
}

inline double Mod360(double angle)
{
    // Within a turn the inner remainder is the angle itself and the outer
    // one a subtraction without rounding: the same bits, no library call.
    if (!(std::fabs(angle) < 360.0)) {
        if (!(std::fabs(angle) < 1e12))
            return std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
        angle = Remainder360(angle);
    }
    const double s = angle + 360.0;
    if (s < 360.0)
        return s;
    const double r = s - 360.0;
    return r < 360.0 ? r : 0.0;
}

inline double Nearest(double angle, double reference)
{
    // Within 179 degrees the turn count below is 0 (|x| < 0.4973), and the
    // sum is the angle plus a zero of x's sign, which is the difference's.
    const double difference = reference - angle;
    if (std::fabs(difference) <= 179.0)
        return angle + std::copysign(0.0, difference);
    const double x = difference * kTurnFraction;
    // Below one and a half turns the count below is 1 beyond half a turn
    // and 0 within it, with x's sign.
    if (std::fabs(x) < 1.5) {
        if (x > 0.5)
            return angle + 360.0;
        if (x < -0.5)
            return angle - 360.0;
        return angle + std::copysign(0.0, x);
    }
    // modf's parts without the library call: below 2^52 a double's whole
    // part fits 64 bits (its sign kept for -0); above, it has no fraction.
    if (!(std::fabs(x) < 4503599627370496.0))
        return angle + 360.0 * x;
    // The half-turn step is taken on the whole number, without a branch:
    // its sign is x's whatever the step, as modf's whole part's is.
    long long whole = static_cast<long long>(x);
    const double fraction = x - std::copysign(double(whole), x);
    whole += static_cast<long long>(fraction > 0.5) - static_cast<long long>(fraction < -0.5);
    return angle + 360.0 * std::copysign(double(whole), x);
}

} // namespace

double ZuAngleMod360(double angle)
{
    return Mod360(angle);
}

double ZuAngleNearest(double angle, double reference)
{
    return Nearest(angle, reference);
}

namespace {

// At the gimbal only the difference (or the sum) of the first and last angle
// matters; the remainder of the distance to the reference is split between them.
void SpreadKeepingDifference(double* out, const double* ref, int i0, int i2)
{
    double c = ((ref[i2] - out[i2]) + (ref[i0] - out[i0])) / 2.0;
    out[i0] += c;
    out[i2] += c;
}

void SpreadKeepingSum(double* out, const double* ref, int i0, int i2)
{
    double c = ((ref[i0] - out[i0]) - (ref[i2] - out[i2])) / 2.0;
    out[i0] += c;
    out[i2] -= c;
}

bool Near(double angle, double target)
{
    return std::fabs(angle - target) <= kGimbalTolerance;
}

// Within 10 degrees of the reference on every axis, the second solution's
// first angle is at least 170 degrees from it, its distance far above the
// direct one: the second solution need not be computed. Angles of moderate
// size keep the rounding of those sums far below the margin.
constexpr double kSurelyDirect = 100.0;

bool Moderate(const double* angles)
{
    return std::fabs(angles[0]) <= 1e6 && std::fabs(angles[1]) <= 1e6 && std::fabs(angles[2]) <= 1e6;
}

// A repeating order (first axis again last) has the second solution
// (a + 180, -b, c + 180) and its gimbal at a middle angle of 0 or 180.
bool ClosestOf(double out[3], const double in[3], const double ref[3], const int axes[3], bool repeats)
{
    const int i0 = axes[0], i1 = axes[1], i2 = axes[2];
    double g = Nearest(in[i0], ref[i0]);
    double h = Nearest(in[i1], ref[i1]);
    double l = Nearest(in[i2], ref[i2]);
    double direct = Square(ref[i2] - l) + Square(ref[i1] - h) + Square(ref[i0] - g);
    bool flipped = false;
    if (!(direct <= kSurelyDirect && Moderate(in) && Moderate(ref))) {
        double m = Nearest(in[i0] + 180.0, ref[i0]);
        double o = Nearest((repeats ? 0.0 : 180.0) - in[i1], ref[i1]);
        double t = Nearest(in[i2] + 180.0, ref[i2]);
        double second = Square(ref[i2] - t) + Square(ref[i1] - o) + Square(ref[i0] - m);
        flipped = second <= direct;
        if (flipped) {
            g = m;
            h = o;
            l = t;
        }
    }
    out[i0] = g;
    out[i1] = h;
    out[i2] = l;

    double middle = Mod360(out[i1]);
    if (repeats) {
        if (Near(middle, 0.0) || Near(middle, 360.0)) {
            SpreadKeepingSum(out, ref, i0, i2);
        } else if (Near(middle, 180.0)) {
            SpreadKeepingDifference(out, ref, i0, i2);
        }
        return flipped;
    }
    // Odd orders negate their angles, which swaps what the two gimbal
    // positions keep.
    bool odd = (i1 - i0 + 3) % 3 == 2;
    if (Near(middle, 90.0)) {
        (odd ? SpreadKeepingSum : SpreadKeepingDifference)(out, ref, i0, i2);
    } else if (Near(middle, 270.0)) {
        (odd ? SpreadKeepingDifference : SpreadKeepingSum)(out, ref, i0, i2);
    }
    return flipped;
}

} // namespace

bool ZuEulerClosest(double out[3], const double in[3], const double reference[3], const int axes[3])
{
    return ClosestOf(out, in, reference, axes, false);
}

bool ZuRotationOrder::ClosestEuler(double out[3], const double in[3], const double reference[3]) const
{
    int axes[3];
    if (!GetAxes(axes)) {
        ZuDoublesCopy(out, in, 3);
        return false;
    }
    return ClosestOf(out, in, reference, axes, (mIndex & 1) != 0);
}

double* ZugeRMatrixMultiply(double* dst, const double* A, const double* B)
{
    double transposed[16];
    TransposeRotationMatrix(transposed, A);
    return ZugeMatrixMultiplyRotation(dst, transposed, B);
}

double* ZuDoublesCopy(double* dst, const double* src, int n)
{
    for (int i = 0; i < n; ++i) {
        dst[i] = src[i];
    }
    return dst;
}

double* ZuDoublesSubtract(double* dst, const double* a, const double* b, int n)
{
    for (int i = 0; i < n; ++i) {
        dst[i] = a[i] - b[i];
    }
    return dst;
}

double ZuDoublesSquaredSum(const double* v, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += v[i] * v[i];
    }
    return sum;
}

bool ZuDoublesNear(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

int ZugeRotationsDiffer(const double a[3], const double b[3], double tolerance)
{
    if (std::fabs(a[0] - b[0]) <= tolerance && std::fabs(a[1] - b[1]) <= tolerance &&
        std::fabs(a[2] - b[2]) <= tolerance)
        return 0;
    double ra[3], rb[3];
    for (int i = 0; i < 3; ++i) {
        ra[i] = std::fmod(a[i], 360.0);
        rb[i] = std::fmod(b[i], 360.0);
    }
    bool same = std::fabs(std::fabs(ra[0] - rb[0]) - 180.0) <= tolerance &&
                std::fabs(std::fabs(ra[1] + rb[1]) - 180.0) <= tolerance &&
                std::fabs(std::fabs(ra[2] - rb[2]) - 180.0) <= tolerance;
    return same ? 0 : 1;
}
