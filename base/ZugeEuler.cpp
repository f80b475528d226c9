/*
 * Converts between Euler angles and the 3x3 part of a matrix for twelve rotation orders. One set
 * of formulas, FromSinCos, is written in terms of the axes i, j, k, and an order only chooses
 * which rows and columns they name. The ByOrder pair flips the angle signs for odd orders on the
 * way in and again on the way out. The XYZ reader is separate and treats a wider band around the
 * gimbal as degenerate.
 */
#include "base/ZugeEuler.h"

#include <cmath>

#include "base/ZugeAngle.h"

namespace {

// Compared with the sine of the middle angle, so it takes effect within about 0.08 degrees of 90.
// kOrderGimbal is compared with a cosine, or a sine for repeating orders, and is far narrower: at
// y = 89.95 only the XYZ reader takes its gimbal branch.
const double kXYZGimbal = 0.999999;
const double kOrderGimbal = 1.6e-9;

inline double At(const double* m, int r, int c)
{
    return m[4 * r + c];
}

inline double& At(double* m, int r, int c)
{
    return m[4 * r + c];
}

// The matrix of the angles about axes i, j, k given their sines and cosines.
void FromSinCos(double* m, const ZugeEulerAxes& ax, double si, double ci, double sj, double cj, double sh, double ch)
{
    // ax.odd is not looked at here, so the caller must already have negated the angles of an odd
    // order.
    double cc = ci * ch;
    double cs = ci * sh;
    double sc = si * ch;
    double ss = si * sh;
    const int i = ax.i, j = ax.j, k = ax.k;
    if (ax.repeats) {
        At(m, i, i) = cj;
        At(m, j, i) = sj * si;
        At(m, k, i) = sj * ci;
        At(m, i, j) = sj * sh;
        At(m, j, j) = -cj * ss + cc;
        At(m, k, j) = -cj * cs - sc;
        At(m, i, k) = -sj * ch;
        At(m, j, k) = cj * sc + cs;
        At(m, k, k) = cj * cc - ss;
    } else {
        // Row i is where axis i ends up. For order 0 with only the third angle at 90, row 0
        // becomes (0, 1, 0): X turns into Y.
        At(m, i, i) = cj * ch;
        At(m, j, i) = sj * sc - cs;
        At(m, k, i) = sj * cc + ss;
        At(m, i, j) = cj * sh;
        At(m, j, j) = sj * ss + cc;
        At(m, k, j) = sj * cs - sc;
        At(m, i, k) = -sj;
        At(m, j, k) = cj * si;
        At(m, k, k) = cj * ci;
    }
}

} // namespace

double* ZugeEulerXYZToMatrix(double* m, double x, double y, double z)
{
    return ZugeEulerToMatrixByOrder(m, x, y, z, 0);
}

double* ZugeEulerAxisToMatrix(double* m, int axis, double degrees)
{
    // Sine 0 and cosine 1 stand for an angle of 0, so only the chosen axis needs trigonometry.
    double sines[3] = {0.0, 0.0, 0.0};
    double cosines[3] = {1.0, 1.0, 1.0};
    sines[axis] = ZugeSinCosDegrees(degrees, &cosines[axis]);
    // The axes of order 0, X, Y, Z.
    constexpr ZugeEulerAxes kXYZ = {0, 1, 2, false, false};
    FromSinCos(m, kXYZ, sines[0], cosines[0], sines[1], cosines[1], sines[2], cosines[2]);
    return m;
}

namespace {

// ZugeMatrixTurnAbout for a known axis and side: the turn is the matrix
// ZugeEulerAxisToMatrix builds, element by element the same operations, so
// that only the products by the constant 1 fold away; those by 0 stay, as
// they carry signed zeros and NaNs.
template <int Axis, bool TurnFirst>
void TurnAboutAxis(double* m, double s, double c)
{
    double sines[3] = {0.0, 0.0, 0.0};
    double cosines[3] = {1.0, 1.0, 1.0};
    sines[Axis] = s;
    cosines[Axis] = c;
    constexpr ZugeEulerAxes kXYZ = {0, 1, 2, false, false};
    double turn[16];
    FromSinCos(turn, kXYZ, sines[0], cosines[0], sines[1], cosines[1], sines[2], cosines[2]);
    // The sums of ZugeMatrixMultiplyRotation, term by term in its order.
    const double* a = TurnFirst ? m : turn;
    const double* b = TurnFirst ? turn : m;
    // One of a and b is m itself, so the sums are collected here first; writing straight into m
    // would feed changed entries into later sums.
    double out[9];
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) {
            double sum = At(b, r, 0) * At(a, 0, col);
            sum += At(b, r, 1) * At(a, 1, col);
            sum += At(b, r, 2) * At(a, 2, col);
            out[3 * r + col] = sum;
        }
    }
    // Only the nine rotation entries go back, so the translation of m is not turned, even when the
    // turn is applied last.
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col)
            At(m, r, col) = out[3 * r + col];
    }
}

} // namespace

void ZugeMatrixTurnAbout(double* m, int axis, double degrees, bool turnFirst)
{
    double c = 1.0;
    const double s = ZugeSinCosDegrees(degrees, &c);
    // Packs axis and side into one number: axis 1 with turnFirst gives 3. An axis outside 0 to 2
    // reaches the default and leaves m as it was.
    switch (axis * 2 + (turnFirst ? 1 : 0)) {
    case 0:
        return TurnAboutAxis<0, false>(m, s, c);
    case 1:
        return TurnAboutAxis<0, true>(m, s, c);
    case 2:
        return TurnAboutAxis<1, false>(m, s, c);
    case 3:
        return TurnAboutAxis<1, true>(m, s, c);
    case 4:
        return TurnAboutAxis<2, false>(m, s, c);
    case 5:
        return TurnAboutAxis<2, true>(m, s, c);
    default:
        return;
    }
}

double* ZugeMatrixToEulerXYZ(double out[3], const double* m)
{
    // This entry is -sin(y) and is used as a sine directly, so row 0 must have unit length;
    // scaling has to be removed beforehand.
    double s = At(m, 0, 2);
    if (s >= kXYZGimbal) {
        // At y = -90 only x + z can be recovered, at 90 only x - z. Angles (30, -90, 10) come back
        // as (40, -90, 0), and (30, 90, 10) as (20, 90, 0).
        out[0] = ZugeAtan2Degrees(-At(m, 2, 1), -At(m, 2, 0));
        out[1] = -90.0;
        out[2] = 0.0;
    } else if (s <= -kXYZGimbal) {
        out[0] = ZugeAtan2Degrees(At(m, 1, 0), At(m, 1, 1));
        out[1] = 90.0;
        out[2] = 0.0;
    } else {
        // The common factor cos(y) cancels inside each arctangent. As y is reported between -90
        // and 90, (20, 100, 30) returns as the equal rotation (-160, 80, -150).
        out[0] = ZugeAtan2Degrees(At(m, 1, 2), At(m, 2, 2));
        out[1] = -ZugeAsinDegrees(s);
        out[2] = ZugeAtan2Degrees(At(m, 0, 1), At(m, 0, 0));
    }
    return out;
}

double* ZugeEulerToMatrixByOrder(double* m, double a, double b, double c, int index)
{
    ZugeEulerAxes ax;
    if (!ZugeEulerAxesOfOrder(index, &ax)) {
        return m;
    }
    // The formulas assume i, j, k follow the cycle X, Y, Z. An odd order such as X, Z, Y runs
    // against it, which reverses the sense of each turn, and the negation makes up for that.
    if (ax.odd) {
        a = -a;
        b = -b;
        c = -c;
    }
    double ci, cj, ch;
    double si = ZugeSinCosDegrees(a, &ci);
    double sj = ZugeSinCosDegrees(b, &cj);
    double sh = ZugeSinCosDegrees(c, &ch);
    FromSinCos(m, ax, si, ci, sj, cj, sh, ch);
    return m;
}

double* ZugeMatrixToEulerByOrder(double out[3], const double* m, int index)
{
    ZugeEulerAxes ax;
    if (!ZugeEulerAxesOfOrder(index, &ax)) {
        return out;
    }
    const int i = ax.i, j = ax.j, k = ax.k;
    if (ax.repeats) {
        // The root is |sin| of the middle angle, so that angle comes out between 0 and 180 before
        // the sign flip for odd orders.
        double sy = std::sqrt(At(m, j, i) * At(m, j, i) + At(m, k, i) * At(m, k, i));
        if (sy > kOrderGimbal) {
            out[0] = ZugeAtan2Degrees(At(m, j, i), At(m, k, i));
            out[1] = ZugeAtan2Degrees(sy, At(m, i, i));
            out[2] = ZugeAtan2Degrees(At(m, i, j), -At(m, i, k));
        } else {
            // With a middle angle of 0 both outer turns share an axis, so the first takes the
            // whole turn: (30, 0, 10) gives (40, 0, 0).
            out[0] = ZugeAtan2Degrees(-At(m, k, j), At(m, j, j));
            out[1] = ZugeAtan2Degrees(sy, At(m, i, i));
            out[2] = 0.0;
        }
    } else {
        double cy = std::sqrt(At(m, i, i) * At(m, i, i) + At(m, i, j) * At(m, i, j));
        if (cy > kOrderGimbal) {
            out[0] = ZugeAtan2Degrees(At(m, j, k), At(m, k, k));
            out[1] = ZugeAtan2Degrees(-At(m, i, k), cy);
            out[2] = ZugeAtan2Degrees(At(m, i, j), At(m, i, i));
        } else {
            out[0] = ZugeAtan2Degrees(-At(m, k, j), At(m, j, j));
            out[1] = ZugeAtan2Degrees(-At(m, i, k), cy);
            out[2] = 0.0;
        }
    }
    // Undoes the negation made when building the matrix, so for odd repeating orders the middle
    // angle lies between -180 and 0.
    if (ax.odd) {
        out[0] = -out[0];
        out[1] = -out[1];
        out[2] = -out[2];
    }
    return out;
}
