#pragma once

// Free functions over raw arrays of three and four doubles; the vector,
// matrix and rotation classes are built on them. "TVector" functions look at
// x, y, z only, "Vector4" functions at all four components.

double* ZugeVector3Set(double* v, double x, double y, double z);
double ZugeTVectorLength(const double* v);
double ZugeTVectorSquaredLength(const double* v);
double ZugeTVectorDistance(const double* a, const double* b);
double ZugeTVectorSquaredDistance(const double* a, const double* b);
double ZugeTVectorDot(const double* a, const double* b);
double* ZugeTVectorSubtract(double* dst, const double* a, const double* b);
double* ZugeVector3Negate(double* dst, const double* src);
double* ZugeVector3Scale(double* dst, const double* src, double s);
double* ZugeVector3Cross(double* dst, const double* a, const double* b);
// A zero vector normalises to (0, 0, 0).
double* ZugeTVectorNormalize(double* dst, const double* src);
// 0 when equal. A tolerance of 0 compares the bytes (-1 or 1 by the first
// differing byte), any other tolerance gives 1 when a component is off by more.
int ZugeTVectorCompare(const double* a, const double* b, double tolerance);
int ZugeVector4Compare(const double* a, const double* b, double tolerance);
double* ZugeVector4Set(double* v, double x, double y, double z, double w);
double* ZugeVector4Scale(double* dst, const double* src, double s);
double ZugeVector4SquaredLength(const double* v);
// No zero check: a zero vector gives non-finite components.
double* ZugeVector4Normalize(double* dst, const double* src);
double* ZugeTVectorLerp(double* out, const double* a, const double* b, double t);

double ZugeLength2(double x, double y);
double ZugeLength3(double x, double y, double z);
double ZugeLength4(double x, double y, double z, double w);
float ZugeLength3f(float x, float y, float z);
float ZugeVector3fLength(const float v[3]);
float ZugeVector3fDot(const float a[3], const float b[3]);

double ZugeMin(double a, double b);
int ZugeMinInt(int a, int b);
