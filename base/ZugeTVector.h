#pragma once

#include "base/ZugeComponentsTemplate.h"

// The vector value of properties, points and Euler, translation and scaling
// triples: x, y, z, w. Arithmetic acts on all four components; length, dot,
// cross, normalisation and equality look at x, y, z only. Equality has a
// tolerance of 1e-6, so array searches merge nearly equal points whatever w.
class ZugeTVector : public ZugeComponentsTemplate<ZugeTVector, 4>
{
public:
    ZugeTVector() = default;
    ZugeTVector(double x, double y, double z, double w = 0.0) { Set(x, y, z, w); }
    // From four doubles, w included.
    explicit ZugeTVector(const double* xyzw) { Set(xyzw[0], xyzw[1], xyzw[2], xyzw[3]); }

    void Set(double x, double y, double z, double w);
    void SetPoint(double x, double y, double z) { Set(x, y, z, 1.0); }
    void SetPoint(const double p[3]) { Set(p[0], p[1], p[2], 1.0); }
    void InitPoint() { Set(0.0, 0.0, 0.0, 1.0); }
    void CopyXYZ(const ZugeTVector& v);
    // Euler XYZ angles of a quaternion.
    ZugeTVector& SetFromQuaternion(const double q[4]);

    double DotProduct(const ZugeTVector& v) const;
    // w of the result is 1.
    ZugeTVector CrossProduct(const ZugeTVector& v) const;
    double Length() const;
    double SquareLength() const;
    double Distance(const ZugeTVector& v) const;
    ZugeTVector& Normalize();

    bool operator==(const ZugeTVector& v) const;
    bool operator!=(const ZugeTVector& v) const { return !(*this == v); }
};

// Four doubles handled as a whole (quaternions among others): every
// operation, equality included, acts on all four.
class ZugeVector4 : public ZugeComponentsTemplate<ZugeVector4, 4>
{
public:
    ZugeVector4() = default;
    ZugeVector4(double x, double y, double z, double w) { Set(x, y, z, w); }

    void Set(double x, double y, double z, double w);

    double DotProduct(const ZugeVector4& v) const;
    double Length() const;
    double SquareLength() const;
    double Distance(const ZugeVector4& v) const;
    // No zero check.
    ZugeVector4& Normalize();

    bool operator==(const ZugeVector4& v) const;
    bool operator!=(const ZugeVector4& v) const { return !(*this == v); }
};

// Texture coordinates (u, v). Equality is exact.
class ZugeTVector2 : public ZugeComponentsTemplate<ZugeTVector2, 2>
{
public:
    ZugeTVector2() = default;
    ZugeTVector2(double x, double y) { Set(x, y); }

    void Set(double x, double y);

    double DotProduct(const ZugeTVector2& v) const;
    double Length() const;
    double SquareLength() const;
    double Distance(const ZugeTVector2& v) const;
    // Multiplies by 1 / length without a zero check.
    ZugeTVector2& Normalize();

    bool operator==(const ZugeTVector2& v) const;
    bool operator!=(const ZugeTVector2& v) const { return !(*this == v); }
};

// Three-double working vector.
class ZugeVector3
{
public:
    ZugeVector3() = default;

    void Set(double x, double y, double z);
    void Fill(double value) { Set(value, value, value); }
    double& operator[](int i) { return mV[i]; }
    double operator[](int i) const { return mV[i]; }
    operator double*() { return mV; }
    operator const double*() const { return mV; }

private:
    double mV[3] = {};
};

// Three scaling factors, (1, 1, 1) by default.
class ZugeScalingVector : public ZugeVector3
{
public:
    ZugeScalingVector() { Fill(1.0); }
};
