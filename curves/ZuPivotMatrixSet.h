#pragma once

#include "base/ZugeAffineMatrix.h"

// The fixed pivot and offset matrices a transform channel is expressed
// with: 13 positions whose roles the node pivot conversion fixes, each with
// a flag telling whether it is the identity (within 1e-6), so that identity
// positions take no part in a composition. A new set is all identity.
class ZuPivotMatrixSet
{
public:
    static constexpr int kCount = 13;

    ZuPivotMatrixSet();

    // Every position back to the identity.
    void Reset();
    // Positions outside 0 to 12 are ignored.
    void Set(int index, const ZugeAffineMatrix& matrix);
    void Get(int index, ZugeAffineMatrix& out) const;
    const double* Matrix(int index) const { return mMatrices[index]; }
    bool IsIdentity(int index) const { return mIdentity[index]; }
    bool IsAllIdentity() const { return mAllIdentity; }

    // Each position that is not the identity becomes its inverse (exact for
    // transforms whose axes are orthogonal).
    void InvertAll();

private:
    ZugeAffineMatrix mMatrices[kCount];
    bool mIdentity[kCount];
    bool mAllIdentity;
};

// The 13 matrices pairwise equal within 1e-6.
bool ZuPivotMatrixSetEqual(const ZuPivotMatrixSet& a, const ZuPivotMatrixSet& b);
