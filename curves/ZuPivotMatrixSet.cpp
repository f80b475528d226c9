/*
 * Keeps thirteen matrices together with cached identity flags: Set refreshes the flag of its
 * position and the overall flag, and InvertAll reads both to leave identity positions alone.
 */
#include "curves/ZuPivotMatrixSet.h"

#include "base/ZugeMatrixMath.h"

namespace {

constexpr double kTolerance = 1e-6;

} // namespace

ZuPivotMatrixSet::ZuPivotMatrixSet()
{
    Reset();
}

void ZuPivotMatrixSet::Reset()
{
    for (int i = 0; i < kCount; ++i) {
        mMatrices[i].SetIdentity();
        mIdentity[i] = true;
    }
    mAllIdentity = true;
}

void ZuPivotMatrixSet::Set(int index, const ZugeAffineMatrix& matrix)
{
    if (index < 0 || index >= kCount)
        return;
    static const ZugeAffineMatrix identity;
    mMatrices[index] = matrix;
    mIdentity[index] = ZugeAffineMatrixCompare(matrix, identity, kTolerance) == 0;
    // The overall flag is rebuilt from all positions, because one position turning back to the
    // identity can make the whole set identity again.
    mAllIdentity = true;
    for (bool identityAt : mIdentity)
        mAllIdentity = mAllIdentity && identityAt;
}

void ZuPivotMatrixSet::Get(int index, ZugeAffineMatrix& out) const
{
    // An index out of range leaves the caller's matrix as it was.
    if (index >= 0 && index < kCount)
        out = mMatrices[index];
}

void ZuPivotMatrixSet::InvertAll()
{
    if (mAllIdentity)
        return;
    for (int i = 0; i < kCount; ++i)
        if (!mIdentity[i])
            mMatrices[i] = mMatrices[i].Inverse();
}

bool ZuPivotMatrixSetEqual(const ZuPivotMatrixSet& a, const ZuPivotMatrixSet& b)
{
    for (int i = 0; i < ZuPivotMatrixSet::kCount; ++i)
        if (ZugeAffineMatrixCompare(a.Matrix(i), b.Matrix(i), kTolerance) != 0)
            return false;
    return true;
}
