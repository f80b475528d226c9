#pragma once

#include "base/ZuTime.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

// Arithmetic shared by the evaluation paths of ZuFCurve, inline because the
// sequential evaluation through a hint runs in the caller's loop.

// A double as a curve value: beyond the float range the narrowing itself
// would be undefined, so such values become the infinities; NaN stays NaN.
inline float ZuFCurveToFloat(double value)
{
    if (value > FLT_MAX)
        return INFINITY;
    if (value < -FLT_MAX)
        return -INFINITY;
    return float(value);
}

inline double ZuFCurveLerp(double a, double b, double u)
{
    return a + (b - a) * u;
}

// Seconds from one time to a later one, exact in ticks even where the signed
// difference would not fit.
inline double ZuFCurveSeconds(ZuTime from, ZuTime to)
{
    uint64_t ticks = uint64_t(to.Get()) - uint64_t(from.Get());
    // The signed conversion is the cheap one, and exact for every span that fits.
    if (ticks <= uint64_t(INT64_MAX)) [[likely]]
        return double(int64_t(ticks)) / double(ZuTimeTicksPerSecond);
    return double(ticks) / double(ZuTimeTicksPerSecond);
}
