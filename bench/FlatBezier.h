#pragma once

// Cubic curve segments over flat arrays of key times and values, as a
// hand-written evaluator computes them: the baselines of the curve and
// curve-node benchmarks.

#include "base/ZuTime.h"

#include <cstdint>

// Slope of the segment from key i to key i + 1.
inline double FlatSlope(const int64_t* times, const float* values, int i)
{
    return (values[i + 1] - values[i]) * double(ZuTimeTicksPerSecond) / double(times[i + 1] - times[i]);
}

// The slopes of automatic tangents with parameter 0 at both ends of segment
// j, of count keys: the means of the neighbouring segment slopes.
inline void FlatAutoSlopes(const int64_t* times, const float* values, int count, int j, double& right,
                           double& left)
{
    double here = FlatSlope(times, values, j);
    right = 0.5 * ((j > 0 ? FlatSlope(times, values, j - 1) : here) + here);
    left = 0.5 * (here + (j + 2 < count ? FlatSlope(times, values, j + 1) : here));
}

// Segment j at time t, with the slopes leaving key j and arriving at key j + 1.
inline float FlatBezier(const int64_t* times, const float* values, int j, int64_t t, double right, double left)
{
    double dt = double(times[j + 1] - times[j]) / double(ZuTimeTicksPerSecond);
    double u = double(t - times[j]) / double(times[j + 1] - times[j]);
    double p0 = values[j];
    double p3 = values[j + 1];
    double p1 = p0 + right * dt / 3;
    double p2 = p3 - left * dt / 3;
    double a = p0 + (p1 - p0) * u;
    double b = p1 + (p2 - p1) * u;
    double c = p2 + (p3 - p2) * u;
    double d = a + (b - a) * u;
    double e = b + (c - b) * u;
    return float(d + (e - d) * u);
}

inline float FlatAutoBezier(const int64_t* times, const float* values, int count, int j, int64_t t)
{
    double right, left;
    FlatAutoSlopes(times, values, count, j, right, left);
    return FlatBezier(times, values, j, t, right, left);
}
