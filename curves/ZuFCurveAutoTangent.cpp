/*
 * Converts between auto parameters and key slopes in both directions. The curve functions get the
 * slopes beside a key from ZuFCurveNeighbourSlopes and hand them to the header's blends, or to
 * InvertBlend for the way back. InvertBlend holds the header's limits, signs and quadratic terms
 * in multiplied-out form, so the two must change together.
 */
#include "curves/ZuFCurveAutoTangent.h"

#include "curves/ZuFCurve.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNear = kAutoTangentNear;


// Keeps rounding noise from counting as a slope beyond a limit. With both neighbours 0, a slope of
// 1e-7 would otherwise solve to a parameter near 500 or -500 instead of 0.
double Flush(double value)
{
    return std::fabs(value) < kNear ? 0.0 : value;
}

// Solves the blend for x. B is the slope the blend reaches at x = 100, A the
// one at x = -100; upperPositive tells whether the quadratic term beyond 500
// raises the slope (and then the one below -500 lowers it).
double InvertBlend(double slope, double B, double A, bool upperPositive)
{
    // The straight blend reaches 3B - 2A at x = 500 and, with the arguments exchanged, 3A - 2B at
    // x = -500. For B = 2 and A = 0 the limits are 6 and -4.
    double hi = Flush(AutoTangentBlend(500.0, B, A));
    double lo = Flush(AutoTangentBlend(500.0, A, B));
    slope = Flush(slope);
    bool upper = upperPositive ? slope > hi : slope < hi;
    bool lower = upperPositive ? slope < lo : slope > lo;
    if (upper || lower) {
        double k = (upper == upperPositive) ? 1000.0 : -1000.0;
        // Coefficients of the blend plus k * ((x - 500) / 500)^2, or x + 500 on the lower side, in
        // powers of x. For B = 2, A = 0 and slope 1011 they are 0.004, -3.99 and -10, with roots
        // -2.5 and 1000.
        double a = k * 4e-6;
        double b = upper ? (B - A) * 0.005 - k * 0.004 : (B - A) * 0.005 + k * 0.004;
        double c = (B + A) * 0.5 + k - slope;
        double discriminant = b * b - 4.0 * a * c;
        // Rounding can push a root that touches the axis just below it.
        double root = std::sqrt(std::max(discriminant, 0.0));
        double r1 = (-b - root) / (2.0 * a);
        double r2 = (-b + root) / (2.0 * a);
        // The outer root is the one beyond the limit; the other lies on a stretch of the parabola
        // that the blend does not use.
        return upper ? std::max(r1, r2) : std::min(r1, r2);
    }
    // With equal neighbours every x from -500 to 500 gives the same slope, so 0 stands for them
    // all and the division by B - A is avoided.
    if (std::fabs(B - A) < kNear)
        return 0.0;
    return (200.0 * slope - 100.0 * B - 100.0 * A) / (B - A);
}

// Must agree with the choice of strict or inclusive blend in BlendAutoTangentOut. The comparisons
// differ only for exactly equal slopes: with both neighbours 1, x = 1000 gives 1001 on the right
// but -999 on the left.
bool OutUpperPositive(double before, double after)
{
    return std::fabs(before - after) < kNear ? after >= before : after > before;
}

} // namespace

void ZuFCurveNeighbourSlopes(double& before, double& after, const ZuFCurve& curve, int k)
{
    int n = curve.KeyGetCount() - 1;
    // An index outside the keys also yields zeros, which keeps SegmentSlope within segments 0 to n
    // - 1.
    if (n < 1 || k < 0 || k > n) {
        before = 0.0;
        after = 0.0;
        return;
    }
    if (k < n)
        after = curve.SegmentSlope(k);
    if (k > 0)
        before = curve.SegmentSlope(k - 1);
    if (k == 0)
        before = after;
    else if (k == n)
        after = before;
}

// inSlope is written before the out side reads its references, so it must not share storage with
// outParameter, before or after.
void BlendAutoTangents(double& inSlope, double& outSlope, const double& inParameter, const double& outParameter,
                       const double& before, const double& after)
{
    BlendAutoTangentIn(inSlope, inParameter, before, after);
    BlendAutoTangentOut(outSlope, outParameter, before, after);
}

void ZuFCurveAutoSlopeLeft(double& slope, const double& parameter, const ZuFCurve& curve, int k)
{
    // Zero neighbour slopes alone would not give 0 here: a parameter of 1000 would still add the
    // quadratic term and return -1000, as it does on a curve with one key.
    if (curve.KeyGetCount() == 0) {
        slope = 0.0;
        return;
    }
    double before, after;
    ZuFCurveNeighbourSlopes(before, after, curve, k);
    BlendAutoTangentIn(slope, parameter, before, after);
}

void ZuFCurveAutoSlopeRight(double& slope, const double& parameter, const ZuFCurve& curve, int k)
{
    if (curve.KeyGetCount() == 0) {
        slope = 0.0;
        return;
    }
    double before, after;
    ZuFCurveNeighbourSlopes(before, after, curve, k);
    BlendAutoTangentOut(slope, parameter, before, after);
}

void ZuFCurveAutoSlopes(double& left, double& right, const double& leftParameter, const double& rightParameter,
                        const ZuFCurve& curve, int k)
{
    if (curve.KeyGetCount() == 0) {
        left = 0.0;
        right = 0.0;
        return;
    }
    double before, after;
    ZuFCurveNeighbourSlopes(before, after, curve, k);
    BlendAutoTangents(left, right, leftParameter, rightParameter, before, after);
}

void InvertAutoTangentIn(double& parameter, double& slope, const double& before, const double& after)
{
    parameter = InvertBlend(slope, before, after, before > after);
}

void InvertAutoTangentOut(double& parameter, double& slope, const double& before, const double& after)
{
    parameter = InvertBlend(slope, after, before, OutUpperPositive(before, after));
}

void InvertAutoTangents(double& inParameter, double& outParameter, double& inSlope, double& outSlope,
                        const double& before, const double& after)
{
    InvertAutoTangentIn(inParameter, inSlope, before, after);
    InvertAutoTangentOut(outParameter, outSlope, before, after);
}

void ZuFCurveAutoParameterLeft(double& parameter, double& slope, const ZuFCurve& curve, int k)
{
    // Without this return, a nonzero slope would be solved against two zero neighbours and give a
    // parameter beyond 500 or -500.
    if (curve.KeyGetCount() == 0) {
        parameter = 0.0;
        return;
    }
    double before, after;
    ZuFCurveNeighbourSlopes(before, after, curve, k);
    InvertAutoTangentIn(parameter, slope, before, after);
}

void ZuFCurveAutoParameterRight(double& parameter, double& slope, const ZuFCurve& curve, int k)
{
    if (curve.KeyGetCount() == 0) {
        parameter = 0.0;
        return;
    }
    double before, after;
    ZuFCurveNeighbourSlopes(before, after, curve, k);
    InvertAutoTangentOut(parameter, slope, before, after);
}

void ZuFCurveAutoParameters(double& leftParameter, double& rightParameter, double& leftSlope, double& rightSlope,
                            const ZuFCurve& curve, int k)
{
    if (curve.KeyGetCount() == 0) {
        leftParameter = 0.0;
        rightParameter = 0.0;
        return;
    }
    double before, after;
    ZuFCurveNeighbourSlopes(before, after, curve, k);
    InvertAutoTangents(leftParameter, rightParameter, leftSlope, rightSlope, before, after);
}
