/*
 * Wraps the standard maths functions for the geometry code, converting between degrees and radians
 * where a name says Degrees. Both inverse functions pass through one clamp, so their callers need
 * no range check.
 */
#include "base/ZugeAngle.h"

#include <cmath>

namespace {

double ClampUnitRange(double x)
{
    // A NaN fails both comparisons and is returned unchanged.
    if (x < -1.0) {
        return -1.0;
    }
    if (x > 1.0) {
        return 1.0;
    }
    return x;
}

} // namespace

double ZugeAsinDegrees(double x)
{
    return ZugeAsin(x) * kZugeRadiansToDegrees;
}

double ZugeCosDegrees(double degrees)
{
    return std::cos(degrees * kZugeDegreesToRadians);
}

double ZugeTriangleAngle(double a, double b, double c)
{
    // A side too long for the triangle is cut to b + c, which gives a cosine of -1 and the angle
    // pi. Sides 5, 3, 4 give (9 + 16 - 25) / 8 / 3 = 0, a right angle. Neither b nor c may be 0.
    if (a > b + c) {
        a = b + c;
    }
    return ZugeAcos((b * b + c * c - a * a) / (2.0 * c) / b);
}

double ZugeFabs(double x)
{
    return std::fabs(x);
}

double ZugeSqrt(double x)
{
    return std::sqrt(x);
}

double ZugeSqrtNonNegative(double x)
{
    return x < 0.0 ? 0.0 : std::sqrt(x);
}

double ZugeAsin(double x)
{
    return std::asin(ClampUnitRange(x));
}

double ZugeAcos(double x)
{
    return std::acos(ClampUnitRange(x));
}

double ZugeAtan2(double y, double x)
{
    return std::atan2(y, x);
}

double ZugeCos(double radians)
{
    return std::cos(radians);
}

double ZugePow(double x, double y)
{
    return std::pow(x, y);
}
