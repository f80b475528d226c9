#pragma once

// Four-double quaternions (x, y, z, w) and short arrays of doubles, as the
// rotation interpolation of curve nodes combines them. Outputs may be inputs.

inline double ZugeQuaternionDot(const double a[4], const double b[4])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

inline double* ZugeQuaternionAdd(double out[4], const double a[4], const double b[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = a[i] + b[i];
    return out;
}

inline double* ZugeQuaternionScale(double out[4], const double a[4], double s)
{
    for (int i = 0; i < 4; ++i)
        out[i] = s * a[i];
    return out;
}

inline double* ZugeQuaternionCopy(double out[4], const double a[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = a[i];
    return out;
}

inline double* ZugeQuaternionSet(double out[4], double x, double y, double z, double w)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
    return out;
}

inline double* ZugeDoubleArrayAdd(double* out, const double* a, const double* b, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] + b[i];
    return out + n;
}

inline double* ZugeDoubleArrayScale(double* out, const double* a, double s, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = s * a[i];
    return out + n;
}

// At most 20 values.
inline void ZugeDoubleArrayLerp(double* out, const double* a, const double* b, double t, int n)
{
    for (int i = 0; i < n && i < 20; ++i)
        out[i] = (1.0 - t) * a[i] + t * b[i];
}

// The cubic Bezier of the four control arrays at t, at most 20 values.
inline void ZugeDoubleArrayDeCasteljau(double* out, const double* p0, const double* p1, const double* p2,
                                       const double* p3, double t, int n)
{
    double a[20], b[20], c[20];
    if (n > 20)
        n = 20;
    ZugeDoubleArrayLerp(a, p0, p1, t, n);
    ZugeDoubleArrayLerp(b, p1, p2, t, n);
    ZugeDoubleArrayLerp(c, p2, p3, t, n);
    ZugeDoubleArrayLerp(a, a, b, t, n);
    ZugeDoubleArrayLerp(b, b, c, t, n);
    ZugeDoubleArrayLerp(out, a, b, t, n);
}
