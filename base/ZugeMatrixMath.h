#pragma once

// Free functions over raw 4x4 matrices of 16 doubles: element (r, c) at
// 4 * r + c, rows 0 to 2 the images of the axes, row 3 the translation,
// points as row vectors. A product "a then b" applies a first, and is the
// array product a * b. Where a function names its product "b then a" the
// second argument is applied first. Unless noted, an output may be one of
// the inputs.

double* ZugeMatrixIdentity(double* m);
double* ZugeMatrixResetWColumn(double* m);
double* ZugeMatrixClearTranslation(double* m);
// The 12 x, y, z entries; the w column of dst is left alone.
double* ZugeAffineMatrixCopy(double* dst, const double* src);
double* ZugeMatrixCopy(double* dst, const double* src);
double* ZugeAffineMatrixCopyRotation(double* dst, const double* src);
// 0 when equal. A tolerance of 0 compares bytes (-1 or 1 by the first
// differing byte), any other tolerance gives 1 when an entry is off by more.
// The affine form ignores the w column (byte form: all but m[3][3]).
int ZugeAffineMatrixCompare(const double* a, const double* b, double tolerance);
int ZugeMatrixCompare(const double* a, const double* b, double tolerance);
double* ZugeMatrixAdd(double* dst, const double* a, const double* b);
double* ZugeMatrixSubtract(double* dst, const double* a, const double* b);
// b then a on the x, y, z entries; dst's w column untouched.
double* ZugeAffineMatrixMultiply(double* dst, const double* a, const double* b);
// b then a on the 3x3 parts.
double* ZugeMatrixMultiplyRotation(double* dst, const double* a, const double* b);
// b then a over all 16 entries: dst[r][c] = sum over k of b[r][k] * a[k][c].
double* ZugeMatrixMultiply(double* dst, const double* a, const double* b);
// For transforms whose axes are orthogonal; dst's w column is not written.
double* ZugeAffineMatrixInverse(double* dst, const double* src);
// For any invertible 3x3 part, sheared axes included: the cofactor inverse,
// translation -t times it; dst's w column is not written. A singular part
// gives infinities, as the division by its determinant does.
double* ZugeAffineMatrixInverseGeneral(double* dst, const double* src);
// b then the inverse of a (as ZugeAffineMatrixInverse gives it).
double* AffineInverseMultiply(double* out, const double* a, const double* b);
double* TransposeRotationMatrix(double* out, const double* in);
double* ZugeMatrixTranspose(double* out, const double* in);
double* ZugeMatrixRotateVector(double* out, const double* m, const double* v);
double* ZugeMatrixTransformPoint(double* out, const double* m, const double* p);
double* ZugeAffineMatrixGetTranslation(double* out, const double* m);
bool ZugeMatrixHasPositiveDeterminant(const double* m);
bool ZugeMatrixIsMirror(const double* m);
// Row lengths, all three negated for a mirror.
double* ZugeAffineMatrixGetScaling(double* out, const double* m);
// Euler XYZ degrees of the rotation with the signed scaling divided out.
void ZugeAffineMatrixGetRotation(double* out, const double* m);
double* ZugeMatrixScaleRows(double* out, const double* src, const double* s);
double* ZugeMatrixSetDiagonal(double* m, const double* s);
// Euler XYZ degrees r, scaling s by rows, translation t; w column untouched.
double* ZugeMatrixFromTRS(double* m, const double* t, const double* r, const double* s);
double* ZugeMatrixFromTQS(double* m, const double* t, const double* q, const double* s);
void ZugeAffineMatrixNormalizeAxes(double* dst, const double* src);
void ZugeAffineMatrixSetAxesKeepLengths(double* m, const double* other);
// R receives the rotation in its 3x3 part only.
void ZugeAffineMatrixDecomposeTRS(double* t, double* R, double* s, const double* m);
void ZugeAffineMatrixDecomposeTRSSigned(double* t, double* R, double* s, const double* m);
double* ZugeAffineMatrixComposeTRS(double* m, const double* t, const double* R, const double* s);
void ZugeMatrixOrthonormalize(double* m);
// X axis along dir, Z axis along dir x up; the identity when dir is zero or
// parallel to up. Returns the length of dir.
double ZugeMatrixFromDirection(double* m, const float dir[3], const float up[3]);
// Frame of a triangle: X along its normal, translation its centroid.
void ZugeTriangleFrame(double* m, double* twiceArea, double* sine, const double* p0,
                       const double* p1, const double* p2);
// Signed scaling of diag(s), then m, then the inverse of m.
void ZugeScalingInFrame(double* out, const double* m, const double* s);
