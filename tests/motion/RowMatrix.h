#pragma once
// 3x3 rotations in row-vector form, written out for tests to check the
// library's matrices against.
#include "base/ZugeAffineMatrix.h"
#include "base/ZugeEuler.h"

#include <array>
#include <cmath>

namespace rowmatrix {

using Mat = std::array<std::array<double, 3>, 3>;

inline Mat Identity()
{
    return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

inline Mat Times(const Mat& a, const Mat& b)
{
    Mat m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                m[r][c] += a[r][k] * b[k][c];
    return m;
}

// The turn about one axis in row-vector form: a row vector times it turns
// counter-clockwise seen from the axis's tip.
inline Mat AxisTurn(int axis, double degrees)
{
    const double a = degrees * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    Mat m = Identity();
    m[i][i] = c;
    m[i][j] = s;
    m[j][i] = -s;
    m[j][j] = c;
    return m;
}

inline Mat FromLibrary(const double* m)
{
    Mat out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = m[4 * r + c];
    return out;
}

inline Mat EulerXYZ(double x, double y, double z)
{
    ZugeAffineMatrix m;
    ZugeEulerXYZToMatrix(m, x, y, z);
    return FromLibrary(m);
}

inline bool Near(const Mat& a, const Mat& b, double tolerance)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(a[r][c] - b[r][c]) > tolerance)
                return false;
    return true;
}

}  // namespace rowmatrix
