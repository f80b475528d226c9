/*
 * Computes lengths, products, comparisons and blends over plain arrays that the caller owns;
 * nothing is allocated and no state is kept. Functions that produce a vector store it through the
 * two Set functions and return the destination, so calls can be nested. Lengths and distances are
 * roots of the squared forms, which can be called directly where the root isn't needed.
 */
#include "base/ZugeVectorMath.h"

#include <cmath>
#include <cstring>

namespace {

// With a tolerance of 0 the bytes decide, so 0.0 and -0.0 differ, and the sign of the result
// follows byte order rather than numeric order. With a tolerance the result is only 0 or 1, so it
// can't be used for sorting.
int CompareComponents(const double* a, const double* b, int count, double tolerance)
{
    if (tolerance == 0.0) {
        int order = std::memcmp(a, b, sizeof(double) * count);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    for (int i = 0; i < count; ++i) {
        // A difference equal to the tolerance still passes: with 0.5, the values 1.0 and 1.5
        // match.
        if (std::fabs(a[i] - b[i]) > tolerance) {
            return 1;
        }
    }
    return 0;
}

} // namespace

// The components arrive by value, so callers may pass a destination that is also their source. A
// fourth element, if the array has one, is left alone.
double* ZugeVector3Set(double* v, double x, double y, double z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
    return v;
}

double ZugeTVectorLength(const double* v)
{
    return std::sqrt(ZugeTVectorSquaredLength(v));
}

double ZugeTVectorSquaredLength(const double* v)
{
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
}

double ZugeTVectorDistance(const double* a, const double* b)
{
    return std::sqrt(ZugeTVectorSquaredDistance(a, b));
}

double ZugeTVectorSquaredDistance(const double* a, const double* b)
{
    // The local array keeps both inputs unchanged. For (1, 2, 3) and (4, 6, 3) it holds (-3, -4,
    // 0), giving 25.
    double d[3];
    ZugeTVectorSubtract(d, a, b);
    return ZugeTVectorSquaredLength(d);
}

double ZugeTVectorDot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double* ZugeTVectorSubtract(double* dst, const double* a, const double* b)
{
    return ZugeVector3Set(dst, a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

double* ZugeVector3Negate(double* dst, const double* src)
{
    return ZugeVector3Set(dst, -src[0], -src[1], -src[2]);
}

double* ZugeVector3Scale(double* dst, const double* src, double s)
{
    return ZugeVector3Set(dst, src[0] * s, src[1] * s, src[2] * s);
}

double* ZugeVector3Cross(double* dst, const double* a, const double* b)
{
    // All three results are computed before the first is stored, so dst may be a or b. The x axis
    // crossed with the y axis gives (0, 0, 1).
    return ZugeVector3Set(dst, a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                          a[0] * b[1] - a[1] * b[0]);
}

double* ZugeTVectorNormalize(double* dst, const double* src)
{
    double length = ZugeTVectorLength(src);
    // The test is exact, so a tiny but nonzero length is still divided by.
    if (length == 0.0) {
        return ZugeVector3Set(dst, 0.0, 0.0, 0.0);
    }
    return ZugeVector3Set(dst, src[0] / length, src[1] / length, src[2] / length);
}

int ZugeTVectorCompare(const double* a, const double* b, double tolerance)
{
    return CompareComponents(a, b, 3, tolerance);
}

int ZugeVector4Compare(const double* a, const double* b, double tolerance)
{
    return CompareComponents(a, b, 4, tolerance);
}

double* ZugeVector4Set(double* v, double x, double y, double z, double w)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
    return v;
}

double* ZugeVector4Scale(double* dst, const double* src, double s)
{
    return ZugeVector4Set(dst, src[0] * s, src[1] * s, src[2] * s, src[3] * s);
}

double ZugeVector4SquaredLength(const double* v)
{
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3];
}

double* ZugeVector4Normalize(double* dst, const double* src)
{
    // The length counts all four components: (1, 1, 1, 1) has length 2 and becomes 0.5 in each.
    double length = std::sqrt(ZugeVector4SquaredLength(src));
    return ZugeVector4Set(dst, src[0] / length, src[1] / length, src[2] / length, src[3] / length);
}

double* ZugeTVectorLerp(double* out, const double* a, const double* b, double t)
{
    // Values of t outside 0 to 1 are clamped, and both ends return the input's components exactly,
    // without rounding.
    if (t <= 0.0) {
        return ZugeVector3Set(out, a[0], a[1], a[2]);
    }
    if (t >= 1.0) {
        return ZugeVector3Set(out, b[0], b[1], b[2]);
    }
    // The weights s and t add up to 1: from 0 to 10 at t = 0.25, 0.75 * 0 + 0.25 * 10 gives 2.5.
    double s = 1.0 - t;
    return ZugeVector3Set(out, s * a[0] + t * b[0], s * a[1] + t * b[1], s * a[2] + t * b[2]);
}

double ZugeLength2(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

double ZugeLength3(double x, double y, double z)
{
    return std::sqrt(x * x + y * y + z * z);
}

double ZugeLength4(double x, double y, double z, double w)
{
    return std::sqrt(x * x + y * y + z * z + w * w);
}

float ZugeLength3f(float x, float y, float z)
{
    // The float overload of std::sqrt is chosen here, so the result stays in single precision.
    return std::sqrt(x * x + y * y + z * z);
}

float ZugeVector3fLength(const float v[3])
{
    return ZugeLength3f(v[0], v[1], v[2]);
}

float ZugeVector3fDot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double ZugeMin(double a, double b)
{
    return a < b ? a : b;
}

int ZugeMinInt(int a, int b)
{
    return a < b ? a : b;
}
