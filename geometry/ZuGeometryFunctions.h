#pragma once

namespace moxsdk_2005_08_beta1 {

// Free geometry functions of the mesh converter's module. Matrices are 16
// doubles row by row (m[r][c] at 4r + c), rows 0 to 2 the axes and row 3
// the translation; vectors are x, y, z; angles are in degrees. Outputs may
// be the inputs.

// in divided by its length over count components; a zero vector leaves out
// as it was.
void NormalizeVector(double* out, const double* in, int count);
// out = a x b.
void CrossProduct(double* out, const double* a, const double* b);
void SetIdentityMatrix(double* m);
// The 3 x 3 product first x second; the rest of out is the identity's.
void MultiplyRotationMatrices(double* out, const double* second, const double* first);
// Euler angles x, y, z (x turned first, row vectors); at the poles y is -90
// or 90, z 0 and x takes the whole turn.
void MatrixToEulerAngles(double* angles, const double* m);
void EulerAnglesToMatrix(double* m, const double* angles);
// X looks from eye at target, Y is the up side and Z the third axis, all
// rolled about X; the translation is eye.
void BuildLookAtMatrix(double* m, const double* eye, const double* target, double roll, const double* up);
// The position, the point one unit along X from it, and the roll about X.
void DecomposeLookAtMatrix(double* interest, double* roll, double* position, const double* m);
// Fits a rectangle into a target: to the target's size, or keeping its
// aspect either inside (fill false) or covering it (fill true), and with
// centre in the middle of it. A zero side (own or target) keeps the size
// when the aspect is kept.
void FitRectangle(double width, double height, double x, double y, double targetWidth, double targetHeight,
                  bool centre, bool fit, bool keepAspect, bool fill, double* outX, double* outY, double* outWidth,
                  double* outHeight);
// The triangles of a convex polygon of vertexCount vertices, taken in turn
// from its front and its back: 3 x (vertexCount - 2) polygon-local indices
// written to out, and their number returned. Below 3 vertices, or when the
// number passes an int, nothing is written and 0 returned.
int BuildPolygonTriangleIndices(int* out, int vertexCount);
// The number BuildPolygonTriangleIndices writes, in 64 bits; 0 below 3.
inline long long PolygonTriangleIndexCount(long long vertexCount)
{
    return vertexCount < 3 ? 0 : 3 * (vertexCount - 2);
}

} // namespace moxsdk_2005_08_beta1
