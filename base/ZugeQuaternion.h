#pragma once

#include "base/ZugeTVector.h"

// Quaternions are four doubles x, y, z, w (w last), not necessarily of unit
// length: conversion to a matrix divides by the squared length. Matrices are
// the library's 4x4 doubles; only their 3x3 part is read or written. The
// product a (x) b rotates by b first, then by a.

// The quaternion value, identity by default.
class ZugeQuaternion : public ZugeVector4
{
public:
    ZugeQuaternion() : ZugeVector4(0.0, 0.0, 0.0, 1.0) {}
    ZugeQuaternion(double x, double y, double z, double w) : ZugeVector4(x, y, z, w) {}
    ZugeQuaternion(const ZugeVector4& v) : ZugeVector4(v) {}

    ZugeQuaternion& SetFromMatrix(const double* m);
};

// Hamilton product; out may be a or b.
double* ZugeQuaternionMultiply(double out[4], const double a[4], const double b[4]);
double ZugeQuaternionLength(const double q[4]);
double* ZugeQuaternionConjugate(double out[4], const double q[4]);
// The zero quaternion gives the identity.
double* ZugeQuaternionToMatrix(double* m, const double q[4]);
double* ZugeMatrixToQuaternion(double q[4], const double* m);
double* ZugeQuaternionToEulerXYZ(double out[3], const double q[4]);
double* ZugeEulerXYZToQuaternion(double q[4], double x, double y, double z);
double* ZugeEulerXYZToQuaternion(double q[4], const double euler[3]);
// Image of the Y axis.
double* ZugeQuaternionYAxis(double out[3], const double q[4]);
// Unnormalised rotation taking direction a to direction b; opposite or zero
// directions give the zero quaternion.
double* ZugeQuaternionFromVectors(double q[4], const double a[3], const double b[3]);
double* ZugeQuaternionFromVectorsF(double q[4], const float a[3], const float b[3]);
double* ZugeQuaternionFromUnitVectorsF(double q[4], const float a[3], const float b[3]);
double* ZugeQuaternionFromPoints(double q[4], const double p0[3], const double p1[3],
                                 const double p2[3]);
// Unnormalised rotation taking the X axis to the unit direction d.
double* ZugeQuaternionFromXAxis(double q[4], const double d[3]);
double* ZugeQuaternionFromProjection(double q[4], const double a[3], const double b[3]);
double* ZugeQuaternionFromAxisAngle(double q[4], const double axis[3], double radians);
// Limits the rotation to maxDegrees about the same axis; the result is normalised.
double* ZugeQuaternionClampAngle(double q[4], double maxDegrees);
// Normalised linear blend of the two rotations along the shorter way.
double* ZugeMatrixInterpolateRotation(double* out, const double* m1, const double* m2, double t);
