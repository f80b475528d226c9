#pragma once

#include <cmath>

class ZuFCurve;

// Automatic tangents. An auto parameter x blends the slopes of the segments
// around key k: for a left (in) tangent x = 100 gives the slope before the
// key, -100 the slope after it, 0 their mean; for a right (out) tangent the
// sides are exchanged. Beyond plus or minus 500 a quadratic term extends the
// blend so that every slope has a parameter. The functions keep no state.

// Slopes of the segments before and after key k; at the first and the last
// key the one existing side serves for both. Both are 0 when the curve has
// fewer than two keys, and a segment of zero length has slope 0.
void ZuFCurveNeighbourSlopes(double& before, double& after, const ZuFCurve& curve, int k);

// Inline: every evaluation of an automatic segment blends twice.
inline double AutoTangentBlend(double x, double b, double c)
{
    return ((100.0 - x) * 0.01 * c + (x + 100.0) * 0.01 * b) * 0.5;
}

inline double AutoTangentBlendAbove(double x, double b, double c)
{
    double e = (x - 500.0) * 0.002;
    double k = b > c ? 1000.0 : -1000.0;
    return AutoTangentBlend(x, b, c) + k * e * e;
}

inline double AutoTangentBlendBelow(double x, double b, double c)
{
    double e = (x + 500.0) * -0.002;
    double k = b > c ? -1000.0 : 1000.0;
    return AutoTangentBlend(x, b, c) + k * e * e;
}

inline double AutoTangentBlendAboveInclusive(double x, double b, double c)
{
    double e = (x - 500.0) * 0.002;
    double k = b >= c ? 1000.0 : -1000.0;
    return AutoTangentBlend(x, b, c) + k * e * e;
}

inline double AutoTangentBlendBelowInclusive(double x, double b, double c)
{
    double e = (x + 500.0) * -0.002;
    double k = b >= c ? -1000.0 : 1000.0;
    return AutoTangentBlend(x, b, c) + k * e * e;
}

// Parameters this close to plus or minus 100, and slopes this close to each
// other, count as equal.
constexpr double kAutoTangentNear = 1e-5;

inline void BlendAutoTangentIn(double& slope, const double& parameter, const double& before, const double& after)
{
    double x = parameter;
    if (std::fabs(x - 100.0) < kAutoTangentNear)
        slope = before;
    else if (std::fabs(x + 100.0) < kAutoTangentNear)
        slope = after;
    else if (x > 500.0)
        slope = AutoTangentBlendAbove(x, before, after);
    else if (x < -500.0)
        slope = AutoTangentBlendBelow(x, before, after);
    else
        slope = AutoTangentBlend(x, before, after);
}

inline void BlendAutoTangentOut(double& slope, const double& parameter, const double& before, const double& after)
{
    double x = parameter;
    bool near = std::fabs(before - after) < kAutoTangentNear;
    if (x > 500.0)
        slope = near ? AutoTangentBlendAboveInclusive(x, after, before) : AutoTangentBlendAbove(x, after, before);
    else if (x < -500.0)
        slope = near ? AutoTangentBlendBelowInclusive(x, after, before) : AutoTangentBlendBelow(x, after, before);
    else
        slope = AutoTangentBlend(x, after, before);
}
void BlendAutoTangents(double& inSlope, double& outSlope, const double& inParameter, const double& outParameter,
                       const double& before, const double& after);

// Slopes of key k from auto parameters; 0 on a curve without keys.
void ZuFCurveAutoSlopeLeft(double& slope, const double& parameter, const ZuFCurve& curve, int k);
void ZuFCurveAutoSlopeRight(double& slope, const double& parameter, const ZuFCurve& curve, int k);
void ZuFCurveAutoSlopes(double& left, double& right, const double& leftParameter, const double& rightParameter,
                        const ZuFCurve& curve, int k);

// Inverses: the auto parameter that gives a slope. The slopes are inputs.
void InvertAutoTangentIn(double& parameter, double& slope, const double& before, const double& after);
void InvertAutoTangentOut(double& parameter, double& slope, const double& before, const double& after);
void InvertAutoTangents(double& inParameter, double& outParameter, double& inSlope, double& outSlope,
                        const double& before, const double& after);

// Parameters of key k from slopes; 0 on a curve without keys.
void ZuFCurveAutoParameterLeft(double& parameter, double& slope, const ZuFCurve& curve, int k);
void ZuFCurveAutoParameterRight(double& parameter, double& slope, const ZuFCurve& curve, int k);
// Without keys both parameters are 0 and the slopes are left alone.
void ZuFCurveAutoParameters(double& leftParameter, double& rightParameter, double& leftSlope, double& rightSlope,
                            const ZuFCurve& curve, int k);
