#pragma once

#include <cmath>

// Angle conversions and the degree-based trigonometry of the geometry code.

inline constexpr double kZugeDegreesToRadians = 0.017453292519943295;
inline constexpr double kZugeRadiansToDegrees = 57.29577951308232;
inline constexpr double kZugeHalfDegreeInRadians = 0.008726646259971648;
// Turns a half angle in radians into the full angle in degrees.
inline constexpr double kZugeHalfRadiansToDegrees = 114.59155902616465;

// Inline with the sine and cosine below: motion readers turn every key
// through them.
inline double ZugeAtan2Degrees(double y, double x)
{
    return std::atan2(y, x) * kZugeRadiansToDegrees;
}
// The argument is clamped to [-1, 1] first.
double ZugeAsinDegrees(double x);
inline double ZugeSinCos(double radians, double* cosOut)
{
    *cosOut = std::cos(radians);
    return std::sin(radians);
}
inline double ZugeSinCosDegrees(double degrees, double* cosOut)
{
    return ZugeSinCos(degrees * kZugeDegreesToRadians, cosOut);
}
double ZugeCosDegrees(double degrees);
// Angle in radians opposite side a of the triangle with sides a, b, c.
double ZugeTriangleAngle(double a, double b, double c);

// Thin wrappers in radians. The inverse sine and cosine clamp their argument
// to [-1, 1], so that rounding just past a bound gives the bound's angle.
double ZugeFabs(double x);
double ZugeSqrt(double x);
// For an expression that cannot be negative: a negative rounding artefact
// reads as 0 instead of giving a NaN.
double ZugeSqrtNonNegative(double x);
double ZugeAsin(double x);
double ZugeAcos(double x);
double ZugeAtan2(double y, double x);
double ZugeCos(double radians);
double ZugePow(double x, double y);
