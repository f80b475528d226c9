#pragma once

// Reference matrices for the geometry tests, built independently of the
// library: elementary rotations in the row-vector form and plain products.

#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace geometry_fixture {

inline void Identity(double* m)
{
    for (int i = 0; i < 16; ++i) {
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
    }
}

// Rotation about axis 0, 1 or 2 as rows: the image of each axis.
inline void Elementary(double* m, int axis, double degrees)
{
    Identity(m);
    double a = degrees * M_PI / 180.0;
    double c = std::cos(a), s = std::sin(a);
    int p = (axis + 1) % 3, q = (axis + 2) % 3;
    m[4 * p + p] = c;
    m[4 * p + q] = s;
    m[4 * q + p] = -s;
    m[4 * q + q] = c;
}

// The array product a * b: a applied first.
inline void Product(double* out, const double* a, const double* b)
{
    double t[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += a[4 * r + k] * b[4 * k + c];
            }
            t[4 * r + c] = sum;
        }
    }
    for (int i = 0; i < 16; ++i) {
        out[i] = t[i];
    }
}

// Rotations about the given axes applied first to last.
inline void Rotations(double* m, const int axes[3], const double degrees[3])
{
    double r[16];
    Elementary(m, axes[0], degrees[0]);
    for (int n = 1; n < 3; ++n) {
        Elementary(r, axes[n], degrees[n]);
        Product(m, m, r);
    }
}

inline void ExpectNear(const double* a, const double* b, int count, double tolerance)
{
    for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(a[i], b[i], tolerance) << "entry " << i;
    }
}

inline void ExpectRotationNear(const double* a, const double* b, double tolerance)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(a[4 * r + c], b[4 * r + c], tolerance) << "element " << r << "," << c;
        }
    }
}

class RandomAngles
{
public:
    explicit RandomAngles(unsigned seed) : mEngine(seed) {}
    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(mEngine); }

private:
    std::mt19937 mEngine;
};

} // namespace geometry_fixture
