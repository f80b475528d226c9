#pragma once

// Keeping Euler values (degrees, in curve order X, Y, Z) continuous from one
// key or sample to the next.

// The angle in [0, 360).
double ZuAngleMod360(double angle);
// The angle plus the whole number of turns that brings it nearest the
// reference; exactly half a turn away keeps the angle.
double ZuAngleNearest(double angle, double reference);
// The equivalent Euler triple nearest the reference for the axes applied in
// the order axes[0], axes[1], axes[2]. True when the second solution (first
// and last angle + 180, middle 180 - angle) was taken. At the gimbal (middle
// angle 90 or 270) the first and last angle move toward the reference along
// the same rotation. out may be in.
bool ZuEulerClosest(double out[3], const double in[3], const double reference[3], const int axes[3]);
// dst = B * transpose(A) over the 3x3 parts: the rotation from A to B. dst
// may be A or B.
double* ZugeRMatrixMultiply(double* dst, const double* A, const double* B);

// Small helpers over arrays of n doubles.
double* ZuDoublesCopy(double* dst, const double* src, int n);
double* ZuDoublesSubtract(double* dst, const double* a, const double* b, int n);
double ZuDoublesSquaredSum(const double* v, int n);
bool ZuDoublesNear(double a, double b, double tolerance);

// 0 when the Euler rotations a and b (degrees) are the same within the
// tolerance, either component by component or as the equivalent form
// (x + 180, 180 - y, z + 180) after each is taken modulo 360; otherwise 1.
// One rotation written with whole turns apart, (0, 0, 0) and (360, 0, 0),
// also gives 1.
int ZugeRotationsDiffer(const double a[3], const double b[3], double tolerance);
