/*
 * Wraps the matrix routines in a value class whose 16 doubles hold a 3x3 part in rows 0 to 2 and
 * the translation in row 3. The constructors start from the identity or delegate to one that does,
 * because the later writes leave the w column alone. Setters build the matrix from translation,
 * rotation and scaling; getters take it apart again, and the Keep setters chain the two. Operators
 * that return a new matrix fill a fresh identity and hand it back by value.
 */
#include "base/ZugeAffineMatrix.h"

#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"

namespace {

const double kMatrixTolerance = 1e-6;

// Copies three doubles into a vector with w = 0, so callers may pass a local array that ends with
// their return.
ZugeTVector Triple(const double* v)
{
    return ZugeTVector(v[0], v[1], v[2], 0.0);
}

} // namespace

ZugeAffineMatrix::ZugeAffineMatrix()
{
    ZugeMatrixIdentity(mM);
}

// The delegation to the default constructor is needed: the copy brings over only 12 entries, and
// without it the w column would stay uninitialised.
ZugeAffineMatrix::ZugeAffineMatrix(const ZugeAffineMatrix& other) : ZugeAffineMatrix()
{
    ZugeAffineMatrixCopy(mM, other.mM);
}

ZugeAffineMatrix::ZugeAffineMatrix(double x, double y, double z) : ZugeAffineMatrix()
{
    ZugeEulerXYZToMatrix(mM, x, y, z);
}

ZugeAffineMatrix::ZugeAffineMatrix(const ZugeTVector& euler)
    : ZugeAffineMatrix(euler[0], euler[1], euler[2])
{
}

ZugeAffineMatrix::ZugeAffineMatrix(const ZugeScalingVector& s) : ZugeAffineMatrix()
{
    ZugeMatrixSetDiagonal(mM, s);
}

ZugeAffineMatrix::ZugeAffineMatrix(const ZugeTVector& t, const ZugeTVector& r, const ZugeTVector& s)
    : ZugeAffineMatrix()
{
    ZugeMatrixFromTRS(mM, t, r, s);
}

ZugeAffineMatrix::ZugeAffineMatrix(const ZugeTVector& t, const ZugeVector4& q, const ZugeTVector& s)
    : ZugeAffineMatrix()
{
    ZugeMatrixFromTQS(mM, t, q, s);
}

void ZugeAffineMatrix::SetIdentity()
{
    ZugeMatrixIdentity(mM);
}

void ZugeAffineMatrix::SetRotation(const ZugeTVector& r)
{
    // The Euler call then overwrites all nine entries of the 3x3 part, so any earlier scaling is
    // lost too. SetRotationKeepTS is the one that keeps translation and scaling.
    ZugeMatrixClearTranslation(mM);
    ZugeEulerXYZToMatrix(mM, r[0], r[1], r[2]);
}

void ZugeAffineMatrix::SetFromTRS(const ZugeTVector& t, const ZugeTVector& r, const ZugeTVector& s)
{
    ZugeMatrixFromTRS(mM, t, r, s);
}

void ZugeAffineMatrix::SetTQS(const ZugeTVector& t, const ZugeVector4& q, const ZugeTVector& s)
{
    ZugeMatrixFromTQS(mM, t, q, s);
}

void ZugeAffineMatrix::SetTranslationKeepRS(const ZugeTVector& t)
{
    // Both getters return values, so the old parts are read out before SetFromTRS overwrites mM.
    // Anything the three parts cannot express, such as a shear, is lost in the rebuild.
    SetFromTRS(t, GetRotation(), GetScaling());
}

void ZugeAffineMatrix::SetRotationKeepTS(const ZugeTVector& r)
{
    SetFromTRS(GetTranslation(), r, GetScaling());
}

void ZugeAffineMatrix::SetQuaternionKeepTS(const ZugeVector4& q)
{
    SetTQS(GetTranslation(), q, GetScaling());
}

void ZugeAffineMatrix::SetScalingKeepTR(const ZugeTVector& s)
{
    SetFromTRS(GetTranslation(), GetRotation(), s);
}

ZugeTVector ZugeAffineMatrix::GetRow(int i) const
{
    // The real w is kept here: GetRow(3) gives the translation with w = 1, while GetTranslation
    // gives it with w = 0. The index is not checked and must be 0 to 3.
    const double* row = mM + 4 * i;
    return ZugeTVector(row[0], row[1], row[2], row[3]);
}

ZugeTVector ZugeAffineMatrix::GetColumn(int j) const
{
    return ZugeTVector(mM[j], mM[4 + j], mM[8 + j], mM[12 + j]);
}

ZugeTVector ZugeAffineMatrix::GetTranslation() const
{
    return Triple(mM + 12);
}

ZugeTVector ZugeAffineMatrix::GetScaling() const
{
    double s[3];
    return Triple(ZugeAffineMatrixGetScaling(s, mM));
}

ZugeTVector ZugeAffineMatrix::GetRotation() const
{
    double r[3];
    ZugeAffineMatrixGetRotation(r, mM);
    return Triple(r);
}

ZugeVector4 ZugeAffineMatrix::GetQuaternion() const
{
    ZugeVector4 q;
    // The route is matrix to Euler angles to quaternion, so near the gimbal the quaternion is
    // built from angles whose z is 0.
    ZugeEulerXYZToQuaternion(q, GetRotation());
    return q;
}

ZugeVector4 ZugeAffineMatrix::MultiplyQuaternion(const ZugeVector4& q) const
{
    ZugeVector4 result = GetQuaternion();
    // The output is also the left operand, so ZugeQuaternionMultiply has to accept that overlap.
    ZugeQuaternionMultiply(result, result, q);
    return result;
}

ZugeTVector ZugeAffineMatrix::TransformPoint(const ZugeTVector& p) const
{
    double out[3];
    return Triple(ZugeMatrixTransformPoint(out, mM, p));
}

ZugeTVector ZugeAffineMatrix::ComposeEuler(const ZugeTVector& r) const
{
    return (*this * ZugeAffineMatrix(r)).GetRotation();
}

ZugeTVector ZugeAffineMatrix::ComposeScaling(const ZugeTVector& s) const
{
    ZugeScalingVector diagonal;
    diagonal.Set(s[0], s[1], s[2]);
    return (*this * ZugeAffineMatrix(diagonal)).GetScaling();
}

ZugeAffineMatrix& ZugeAffineMatrix::operator=(const ZugeAffineMatrix& other)
{
    ZugeAffineMatrixCopy(mM, other.mM);
    return *this;
}

ZugeAffineMatrix ZugeAffineMatrix::operator*(const ZugeAffineMatrix& b) const
{
    ZugeAffineMatrix result;
    ZugeAffineMatrixMultiply(result.mM, mM, b.mM);
    return result;
}

ZugeAffineMatrix& ZugeAffineMatrix::operator*=(const ZugeAffineMatrix& b)
{
    // Output and left operand are the same array, and with m *= m all three are, so the multiply
    // has to cope with overlapping arguments.
    ZugeAffineMatrixMultiply(mM, mM, b.mM);
    return *this;
}

ZugeAffineMatrix& ZugeAffineMatrix::operator*=(double s)
{
    const double factors[3] = {s, s, s};
    ZugeMatrixScaleRows(mM, mM, factors);
    return *this;
}

ZugeAffineMatrix& ZugeAffineMatrix::operator/=(double s)
{
    return *this *= 1.0 / s;
}

ZugeAffineMatrix ZugeAffineMatrix::ScaledRotation(double s) const
{
    ZugeAffineMatrix result;
    // Only the rotation part is copied into the fresh identity, which is why the translation comes
    // out as 0.
    ZugeAffineMatrixCopyRotation(result.mM, mM);
    return result *= s;
}

ZugeAffineMatrix ZugeAffineMatrix::operator*(double s) const
{
    return ScaledRotation(s);
}

ZugeAffineMatrix ZugeAffineMatrix::operator/(double s) const
{
    return ScaledRotation(1.0 / s);
}

ZugeAffineMatrix ZugeAffineMatrix::operator-() const
{
    ZugeAffineMatrix result;
    for (int i = 0; i < 16; ++i) {
        // Skips entries 3, 7, 11 and 15, the w column, which keeps the identity's (0, 0, 0, 1).
        // The translation in entries 12 to 14 is negated.
        if (i % 4 != 3) {
            result.mM[i] = -mM[i];
        }
    }
    return result;
}

bool ZugeAffineMatrix::operator==(const ZugeAffineMatrix& other) const
{
    return ZugeAffineMatrixCompare(mM, other.mM, kMatrixTolerance) == 0;
}

ZugeAffineMatrix ZugeAffineMatrix::Inverse() const
{
    ZugeAffineMatrix result;
    ZugeAffineMatrixInverse(result.mM, mM);
    return result;
}

ZugeAffineMatrix ZugeAffineMatrix::Transpose() const
{
    ZugeAffineMatrix result;
    for (int r = 0; r < 4; ++r) {
        // Stopping at c = 2 keeps the w column of the identity. For r = 3 the loop reads the
        // source's w column, three zeros, so the result has no translation and the source's own is
        // dropped.
        for (int c = 0; c < 3; ++c) {
            result.mM[4 * r + c] = mM[4 * c + r];
        }
    }
    return result;
}
