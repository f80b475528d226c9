/*
 * Builds, combines, inverts and takes apart 4x4 transforms held as plain arrays of doubles,
 * keeping no state between calls. The public functions lean on private helpers: Product for the
 * array products, TransposeSquare for the transposes, RowLengths and DivideRows for splitting
 * scaling from rotation. Products, inverses and transposes are gathered in local arrays before dst
 * is written, which lets a caller pass one matrix as both input and output. The affine functions
 * write only x, y and z entries, so a caller starting from raw memory has to fill the w column
 * itself, for instance with ZugeMatrixResetWColumn.
 */
#include "base/ZugeMatrixMath.h"

#include <cmath>
#include <cstring>

#include "base/ZugeEuler.h"
#include "base/ZugeQuaternion.h"
#include "base/ZugeVectorMath.h"

namespace {

inline double At(const double* m, int r, int c)
{
    return m[4 * r + c];
}

inline double* Row(double* m, int r)
{
    return m + 4 * r;
}

inline const double* Row(const double* m, int r)
{
    return m + 4 * r;
}

int CompareEntries(const double* a, const double* b, int bytes, double tolerance, bool wColumn)
{
    if (tolerance == 0.0) {
        // memcmp sees bits, not values: 0.0 and -0.0 count as different, and the sign of the
        // result follows the byte order in memory, not which number is larger.
        int order = std::memcmp(a, b, bytes);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    for (int i = 0; i < 16; ++i) {
        // Indices 3, 7, 11 and 15 form the w column. The test is strict, so a difference of
        // exactly 0.5 still passes with a tolerance of 0.5.
        if ((wColumn || i % 4 != 3) && std::fabs(a[i] - b[i]) > tolerance) {
            return 1;
        }
    }
    return 0;
}

// dst[r][c] = sum over k < terms of b[r][k] * a[k][c] for r < rows, c < 3 (or
// 4 when full), every entry read before any is written so that dst may be a
// or b.
double* Product(double* dst, const double* a, const double* b, int rows, int terms, bool full)
{
    const int columns = full ? 4 : 3;
    double out[16];
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            double sum = At(b, r, 0) * At(a, 0, c);
            for (int k = 1; k < terms; ++k) {
                sum += At(b, r, k) * At(a, k, c);
            }
            // With three columns the fourth slot of a row in out stays unset. The copy below takes
            // only the computed columns, so dst keeps its own w values.
            out[4 * r + c] = sum;
        }
    }
    for (int r = 0; r < rows; ++r) {
        std::memcpy(Row(dst, r), Row(out, r), sizeof(double) * columns);
    }
    return dst;
}

// Row 0 . (row 1 x row 2), the signed volume spanned by the axes: negative when they form a
// left-handed set, zero when they lie in one plane.
double Determinant3(const double* m)
{
    double cross[3];
    ZugeVector3Cross(cross, Row(m, 1), Row(m, 2));
    return ZugeTVectorDot(Row(m, 0), cross);
}

void RowLengths(double* s, const double* m)
{
    ZugeVector3Set(s, ZugeTVectorLength(Row(m, 0)), ZugeTVectorLength(Row(m, 1)),
                   ZugeTVectorLength(Row(m, 2)));
}

// Rows 0 to 2 of dst = rows of src divided by s[i].
void DivideRows(double* dst, const double* src, const double* s)
{
    // A row is read in full before it is written, so dst may be src. A zero in s gives infinities
    // or NaN, not an error.
    for (int r = 0; r < 3; ++r) {
        ZugeVector3Set(Row(dst, r), At(src, r, 0) / s[r], At(src, r, 1) / s[r], At(src, r, 2) / s[r]);
    }
}

// Transposes the leading size x size block; out may be in.
double* TransposeSquare(double* out, const double* in, int size)
{
    double t[16];
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            t[4 * r + c] = At(in, c, r);
        }
    }
    for (int r = 0; r < size; ++r) {
        std::memcpy(Row(out, r), Row(t, r), sizeof(double) * size);
    }
    return out;
}

void SetTranslation(double* m, const double* t)
{
    ZugeVector3Set(Row(m, 3), t[0], t[1], t[2]);
}

} // namespace

double* ZugeMatrixIdentity(double* m)
{
    for (int i = 0; i < 16; ++i) {
        // The diagonal entries 0, 5, 10 and 15 are the multiples of 5 below 16.
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
    }
    return m;
}

double* ZugeMatrixResetWColumn(double* m)
{
    m[3] = m[7] = m[11] = 0.0;
    m[15] = 1.0;
    return m;
}

double* ZugeMatrixClearTranslation(double* m)
{
    ZugeVector3Set(Row(m, 3), 0.0, 0.0, 0.0);
    return ZugeMatrixResetWColumn(m);
}

double* ZugeAffineMatrixCopy(double* dst, const double* src)
{
    // memcpy must not be given overlapping ranges, hence the test for a copy onto itself.
    if (dst != src) {
        for (int r = 0; r < 4; ++r) {
            std::memcpy(Row(dst, r), Row(src, r), sizeof(double) * 3);
        }
    }
    return dst;
}

double* ZugeMatrixCopy(double* dst, const double* src)
{
    if (dst != src) {
        std::memcpy(dst, src, sizeof(double) * 16);
    }
    return dst;
}

// Row 3 of dst survives, so the axes can be replaced without moving the origin.
double* ZugeAffineMatrixCopyRotation(double* dst, const double* src)
{
    if (dst != src) {
        for (int r = 0; r < 3; ++r) {
            std::memcpy(Row(dst, r), Row(src, r), sizeof(double) * 3);
        }
    }
    return dst;
}

int ZugeAffineMatrixCompare(const double* a, const double* b, double tolerance)
{
    return CompareEntries(a, b, sizeof(double) * 15, tolerance, false);
}

int ZugeMatrixCompare(const double* a, const double* b, double tolerance)
{
    return CompareEntries(a, b, sizeof(double) * 16, tolerance, true);
}

// The w column is summed too: two affine matrices give 1 + 1 = 2 in m[15], so the sum is not
// affine as it stands.
double* ZugeMatrixAdd(double* dst, const double* a, const double* b)
{
    for (int i = 0; i < 16; ++i) {
        dst[i] = a[i] + b[i];
    }
    return dst;
}

double* ZugeMatrixSubtract(double* dst, const double* a, const double* b)
{
    for (int i = 0; i < 16; ++i) {
        dst[i] = a[i] - b[i];
    }
    return dst;
}

double* ZugeAffineMatrixMultiply(double* dst, const double* a, const double* b)
{
    // Row 3 of b times a's 3x3 part, then a's translation added.
    double t[3];
    // This has to come before Product: when dst is a, Product overwrites the 3x3 part that this
    // sum reads. Product leaves row 3 alone, so the translation is stored last.
    for (int c = 0; c < 3; ++c) {
        t[c] = At(b, 3, 0) * At(a, 0, c) + At(b, 3, 1) * At(a, 1, c) + At(b, 3, 2) * At(a, 2, c) +
               At(a, 3, c);
    }
    Product(dst, a, b, 3, 3, false);
    SetTranslation(dst, t);
    return dst;
}

double* ZugeMatrixMultiplyRotation(double* dst, const double* a, const double* b)
{
    return Product(dst, a, b, 3, 3, false);
}

double* ZugeMatrixMultiply(double* dst, const double* a, const double* b)
{
    return Product(dst, a, b, 4, 4, true);
}

double* ZugeAffineMatrixInverse(double* dst, const double* src)
{
    double inverse[16];
    for (int i = 0; i < 3; ++i) {
        // For orthogonal rows the inverse is the transpose with each row divided by its squared
        // length. A row (2, 0, 0) has squared length 4 and becomes the column (0.5, 0, 0), and the
        // product of the two is 1.
        double squared = ZugeTVectorSquaredLength(Row(src, i));
        for (int c = 0; c < 3; ++c) {
            inverse[4 * c + i] = At(src, i, c) / squared;
        }
    }
    double negated[3];
    ZugeVector3Negate(negated, Row(src, 3));
    // Undoing "rotate, then add t" means subtracting t first, so the new translation is -t taken
    // through the inverted axes. Rows 0 to 2 of inverse must be complete by now; its w column
    // stays unset and is not copied to dst.
    ZugeMatrixRotateVector(Row(inverse, 3), inverse, negated);
    return ZugeAffineMatrixCopy(dst, inverse);
}

double* ZugeAffineMatrixInverseGeneral(double* dst, const double* src)
{
    auto a = [src](int r, int c) { return At(src, r, c); };
    double inverse[16];
    // Cofactors of the transposed part, so that inverse[r][c] = C[c][r] / det.
    inverse[0] = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    inverse[1] = a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2);
    inverse[2] = a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1);
    inverse[4] = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    inverse[5] = a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0);
    inverse[6] = a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2);
    inverse[8] = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    inverse[9] = a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1);
    inverse[10] = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
    // Expansion along row 0 of src. It needs the undivided cofactors, so it must precede the loop
    // that divides them.
    double det = a(0, 0) * inverse[0] + a(0, 1) * inverse[4] + a(0, 2) * inverse[8];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            inverse[4 * r + c] /= det;
    double negated[3];
    ZugeVector3Negate(negated, Row(src, 3));
    ZugeMatrixRotateVector(Row(inverse, 3), inverse, negated);
    return ZugeAffineMatrixCopy(dst, inverse);
}

double* AffineInverseMultiply(double* out, const double* a, const double* b)
{
    double inverse[16];
    ZugeAffineMatrixInverse(inverse, a);
    return ZugeAffineMatrixMultiply(out, inverse, b);
}

// Inverts a pure rotation. Row 3 and the w column of out are not touched.
double* TransposeRotationMatrix(double* out, const double* in)
{
    return TransposeSquare(out, in, 3);
}

double* ZugeMatrixTranspose(double* out, const double* in)
{
    return TransposeSquare(out, in, 4);
}

// Applies the 3x3 part only, so a translation in m has no effect. The components of v are read
// into locals first, so out may be v.
double* ZugeMatrixRotateVector(double* out, const double* m, const double* v)
{
    const double x = v[0], y = v[1], z = v[2];
    return ZugeVector3Set(out, x * At(m, 0, 0) + y * At(m, 1, 0) + z * At(m, 2, 0),
                          x * At(m, 0, 1) + y * At(m, 1, 1) + z * At(m, 2, 1),
                          x * At(m, 0, 2) + y * At(m, 1, 2) + z * At(m, 2, 2));
}

double* ZugeMatrixTransformPoint(double* out, const double* m, const double* p)
{
    double r[3];
    ZugeMatrixRotateVector(r, m, p);
    return ZugeVector3Set(out, r[0] + At(m, 3, 0), r[1] + At(m, 3, 1), r[2] + At(m, 3, 2));
}

double* ZugeAffineMatrixGetTranslation(double* out, const double* m)
{
    return ZugeVector3Set(out, At(m, 3, 0), At(m, 3, 1), At(m, 3, 2));
}

// A zero determinant, as of a flattened matrix, also gives true; ZugeMatrixIsMirror is false for
// it.
bool ZugeMatrixHasPositiveDeterminant(const double* m)
{
    return Determinant3(m) >= 0.0;
}

bool ZugeMatrixIsMirror(const double* m)
{
    return Determinant3(m) < 0.0;
}

double* ZugeAffineMatrixGetScaling(double* out, const double* m)
{
    RowLengths(out, m);
    // Negating three axes flips the handedness once, so dividing by the signed lengths leaves a
    // proper rotation. For the diagonal (-2, 3, 4) the lengths are 2, 3, 4 and the determinant is
    // -24; the result is (-2, -3, -4), and the division leaves the diagonal (1, -1, -1), a half
    // turn about X. The axis that was mirrored is not recovered.
    if (ZugeMatrixIsMirror(m)) {
        ZugeVector3Negate(out, out);
    }
    return out;
}

void ZugeAffineMatrixGetRotation(double* out, const double* m)
{
    double s[3];
    double r[16];
    ZugeAffineMatrixGetScaling(s, m);
    DivideRows(r, m, s);
    ZugeMatrixToEulerXYZ(out, r);
}

double* ZugeMatrixScaleRows(double* out, const double* src, const double* s)
{
    for (int r = 0; r < 3; ++r) {
        // Scaling a row stretches the image of one axis, which amounts to scaling the point before
        // src is applied.
        ZugeVector3Scale(Row(out, r), Row(src, r), s[r]);
    }
    return out;
}

// Off-diagonal entries are kept, so m must already hold zeros there if a pure scaling is wanted.
double* ZugeMatrixSetDiagonal(double* m, const double* s)
{
    m[0] = s[0];
    m[5] = s[1];
    m[10] = s[2];
    return m;
}

double* ZugeMatrixFromTRS(double* m, const double* t, const double* r, const double* s)
{
    double rotation[16];
    ZugeEulerXYZToMatrix(rotation, r[0], r[1], r[2]);
    return ZugeAffineMatrixComposeTRS(m, t, rotation, s);
}

double* ZugeMatrixFromTQS(double* m, const double* t, const double* q, const double* s)
{
    double rotation[16];
    ZugeQuaternionToMatrix(rotation, q);
    return ZugeAffineMatrixComposeTRS(m, t, rotation, s);
}

// The lengths are unsigned, so a mirrored src gives a mirrored dst.
void ZugeAffineMatrixNormalizeAxes(double* dst, const double* src)
{
    double s[3];
    RowLengths(s, src);
    DivideRows(dst, src, s);
}

void ZugeAffineMatrixSetAxesKeepLengths(double* m, const double* other)
{
    double s[3];
    // Taken before the loop overwrites the rows they describe. The lengths are kept only if the
    // rows of other have unit length, since the two lengths multiply.
    RowLengths(s, m);
    for (int r = 0; r < 3; ++r) {
        ZugeVector3Set(Row(m, r), s[r] * At(other, r, 0), s[r] * At(other, r, 1), s[r] * At(other, r, 2));
    }
}

void ZugeAffineMatrixDecomposeTRS(double* t, double* R, double* s, const double* m)
{
    RowLengths(s, m);
    DivideRows(R, m, s);
    ZugeAffineMatrixGetTranslation(t, m);
}

// Differs from the unsigned form for mirrors: the reflection goes into s, and R is a proper
// rotation, fit for conversion to angles or a quaternion.
void ZugeAffineMatrixDecomposeTRSSigned(double* t, double* R, double* s, const double* m)
{
    ZugeAffineMatrixGetScaling(s, m);
    DivideRows(R, m, s);
    ZugeAffineMatrixGetTranslation(t, m);
}

double* ZugeAffineMatrixComposeTRS(double* m, const double* t, const double* R, const double* s)
{
    // Only the 3x3 part of R is read, so callers can pass a matrix whose row 3 and w column were
    // never set.
    ZugeMatrixScaleRows(m, R, s);
    SetTranslation(m, t);
    return m;
}

// Row 0 keeps its direction and row 1 is only turned within the plane of rows 0 and 1. The old row
// 2 is ignored and rebuilt from the cross product, so the result is right-handed even if m was a
// mirror.
void ZugeMatrixOrthonormalize(double* m)
{
    double cross[3];
    ZugeTVectorNormalize(Row(m, 0), Row(m, 0));
    ZugeVector3Cross(cross, Row(m, 0), Row(m, 1));
    ZugeTVectorNormalize(Row(m, 2), cross);
    // The cross product of two perpendicular unit vectors already has length 1, so no normalising
    // is needed.
    ZugeVector3Cross(Row(m, 1), Row(m, 2), Row(m, 0));
}

double ZugeMatrixFromDirection(double* m, const float dir[3], const float up[3])
{
    double length = ZugeLength3(dir[0], dir[1], dir[2]);
    if (length > 0.0) {
        const double u[3] = {up[0], up[1], up[2]};
        double x[3] = {dir[0] / length, dir[1] / length, dir[2] / length};
        double y[3];
        // Y is up x dir and Z is then X x Y, which is up without its part along dir. With dir (2,
        // 0, 0) and up (0, 0, 1) the rows become (1, 0, 0), (0, 1, 0), (0, 0, 1) and 2 is
        // returned.
        ZugeVector3Cross(y, u, x);
        double yLength = ZugeTVectorLength(y);
        if (yLength > 0.0) {
            ZugeVector3Set(Row(m, 0), x[0], x[1], x[2]);
            ZugeTVectorNormalize(Row(m, 1), y);
            ZugeVector3Cross(Row(m, 2), Row(m, 0), Row(m, 1));
            return length;
        }
    }
    // The fallback writes the whole matrix, translation and w column included, while the normal
    // path above sets only rows 0 to 2.
    ZugeMatrixIdentity(m);
    return length;
}

void ZugeTriangleFrame(double* m, double* twiceArea, double* sine, const double* p0,
                       const double* p1, const double* p2)
{
    const double third = 0.3333333333333333;
    double centroid[3] = {(p0[0] + p1[0] + p2[0]) * third, (p0[1] + p1[1] + p2[1]) * third,
                          (p0[2] + p1[2] + p2[2]) * third};
    double u[3], v[3], n[3];
    ZugeTVectorSubtract(u, p1, p0);
    ZugeTVectorSubtract(v, p2, p0);
    ZugeVector3Cross(n, u, v);
    // |u x v| is the area of the parallelogram on the two edges, twice that of the triangle.
    // Divided by both edge lengths it gives the sine of the angle at p0.
    double nLength = ZugeTVectorLength(n);
    *twiceArea = nLength;
    SetTranslation(m, centroid);
    if (nLength > 0.0) {
        *sine = nLength / ZugeTVectorLength(u) / ZugeTVectorLength(v);
        // The sum of the edges points from p0 towards the middle of the opposite side. It lies in
        // the triangle's plane, so Z = X x sum and Y = Z x X put the Y axis along it.
        double sum[3] = {u[0] + v[0], u[1] + v[1], u[2] + v[2]};
        double cross[3];
        ZugeVector3Set(Row(m, 0), n[0] / nLength, n[1] / nLength, n[2] / nLength);
        ZugeVector3Cross(cross, Row(m, 0), sum);
        ZugeTVectorNormalize(Row(m, 2), cross);
        ZugeVector3Cross(Row(m, 1), Row(m, 2), Row(m, 0));
    } else {
        *sine = 0.0;
        double identity[16];
        // A triangle without area has no normal, so the axes fall back to the identity; the
        // centroid set above stays.
        ZugeAffineMatrixCopyRotation(m, ZugeMatrixIdentity(identity));
    }
}

void ZugeScalingInFrame(double* out, const double* m, const double* s)
{
    double t[16], inverse[16];
    // ZugeMatrixSetDiagonal writes three entries only, so the identity has to supply the rest,
    // including the w column.
    ZugeMatrixSetDiagonal(ZugeMatrixIdentity(t), s);
    ZugeAffineMatrixMultiply(t, m, t);
    ZugeAffineMatrixInverse(inverse, m);
    ZugeAffineMatrixMultiply(t, inverse, t);
    ZugeAffineMatrixGetScaling(out, t);
}
