/*
 * Implements a general 4x4 matrix as a value class over the shared matrix routines. Unlike the
 * affine class, its w column is ordinary data that copies, sums, products and row or column writes
 * can change. Binary operators work on a new matrix, and the compound ones write back into their
 * own array.
 */
#include "base/ZugeMatrix.h"

#include "base/ZugeMatrixMath.h"

namespace {
const double kMatrixTolerance = 1e-6;
}

ZugeMatrix::ZugeMatrix()
{
    ZugeMatrixIdentity(mM);
}

ZugeMatrix::ZugeMatrix(const ZugeMatrix& other)
{
    // No identity is needed first, as the copy fills all 16 entries.
    ZugeMatrixCopy(mM, other.mM);
}

ZugeMatrix::ZugeMatrix(const ZugeTVector& t, const ZugeTVector& r, const ZugeTVector& s) : ZugeMatrix()
{
    // The build writes only the x, y, z entries, so the w column comes from the identity set by
    // the delegated constructor. Calling SetTRS on an existing matrix keeps whatever w column it
    // has.
    SetTRS(t, r, s);
}

ZugeMatrix::ZugeMatrix(const ZugeTVector& t, const ZugeVector4& q, const ZugeTVector& s) : ZugeMatrix()
{
    SetTQS(t, q, s);
}

void ZugeMatrix::SetIdentity()
{
    ZugeMatrixIdentity(mM);
}

void ZugeMatrix::SetTRS(const ZugeTVector& t, const ZugeTVector& r, const ZugeTVector& s)
{
    ZugeMatrixFromTRS(mM, t, r, s);
}

void ZugeMatrix::SetTQS(const ZugeTVector& t, const ZugeVector4& q, const ZugeTVector& s)
{
    ZugeMatrixFromTQS(mM, t, q, s);
}

ZugeTVector ZugeMatrix::GetRow(int i) const
{
    const double* row = mM + 4 * i;
    return ZugeTVector(row[0], row[1], row[2], row[3]);
}

ZugeTVector ZugeMatrix::GetColumn(int j) const
{
    return ZugeTVector(mM[j], mM[4 + j], mM[8 + j], mM[12 + j]);
}

void ZugeMatrix::SetRow(int i, const ZugeTVector& v)
{
    for (int c = 0; c < 4; ++c) {
        // All four components are stored, w included: giving row 3 a vector with w = 0 turns the
        // corner entry to 0.
        mM[4 * i + c] = v[c];
    }
}

void ZugeMatrix::SetColumn(int j, const ZugeTVector& v)
{
    for (int r = 0; r < 4; ++r) {
        mM[4 * r + j] = v[r];
    }
}

ZugeMatrix& ZugeMatrix::operator=(const ZugeMatrix& other)
{
    ZugeMatrixCopy(mM, other.mM);
    return *this;
}

ZugeMatrix ZugeMatrix::operator+(const ZugeMatrix& b) const
{
    ZugeMatrix result(*this);
    return result += b;
}

ZugeMatrix ZugeMatrix::operator-(const ZugeMatrix& b) const
{
    ZugeMatrix result(*this);
    return result -= b;
}

ZugeMatrix& ZugeMatrix::operator+=(const ZugeMatrix& b)
{
    ZugeMatrixAdd(mM, mM, b.mM);
    return *this;
}

ZugeMatrix& ZugeMatrix::operator-=(const ZugeMatrix& b)
{
    ZugeMatrixSubtract(mM, mM, b.mM);
    return *this;
}

ZugeMatrix ZugeMatrix::operator*(const ZugeMatrix& b) const
{
    ZugeMatrix result;
    ZugeMatrixMultiply(result.mM, mM, b.mM);
    return result;
}

ZugeMatrix& ZugeMatrix::operator*=(const ZugeMatrix& b)
{
    // The result lands in the array of the left operand, so the multiply must allow that overlap.
    ZugeMatrixMultiply(mM, mM, b.mM);
    return *this;
}

ZugeMatrix ZugeMatrix::operator-() const
{
    ZugeMatrix result;
    for (int i = 0; i < 16; ++i) {
        // The w column is negated as well, so the negated identity has -1 in its corner.
        result.mM[i] = -mM[i];
    }
    return result;
}

ZugeMatrix ZugeMatrix::Transpose() const
{
    ZugeMatrix result;
    ZugeMatrixTranspose(result.mM, mM);
    return result;
}

bool ZugeMatrix::operator==(const ZugeMatrix& other) const
{
    return ZugeMatrixCompare(mM, other.mM, kMatrixTolerance) == 0;
}
