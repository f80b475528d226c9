#pragma once

#include "base/ZugeTVector.h"

// A general 4x4 matrix in the library's layout. Copies, sums, negation and
// transposition use all 16 entries; a * b is the full product applying b
// first, then a.
class ZugeMatrix
{
public:
    ZugeMatrix();
    ZugeMatrix(const ZugeMatrix& other);
    ZugeMatrix(const ZugeTVector& t, const ZugeTVector& r, const ZugeTVector& s);
    ZugeMatrix(const ZugeTVector& t, const ZugeVector4& q, const ZugeTVector& s);

    void SetIdentity();
    // The 12 x, y, z entries of the built transform replace this one's.
    void SetTRS(const ZugeTVector& t, const ZugeTVector& r, const ZugeTVector& s);
    void SetTQS(const ZugeTVector& t, const ZugeVector4& q, const ZugeTVector& s);

    double GetElement(int row, int column) const { return mM[4 * row + column]; }
    void SetElement(int row, int column, double value) { mM[4 * row + column] = value; }
    ZugeTVector GetRow(int i) const;
    ZugeTVector GetColumn(int j) const;
    void SetRow(int i, const ZugeTVector& v);
    void SetColumn(int j, const ZugeTVector& v);

    ZugeMatrix& operator=(const ZugeMatrix& other);
    ZugeMatrix operator+(const ZugeMatrix& b) const;
    ZugeMatrix operator-(const ZugeMatrix& b) const;
    ZugeMatrix& operator+=(const ZugeMatrix& b);
    ZugeMatrix& operator-=(const ZugeMatrix& b);
    ZugeMatrix operator*(const ZugeMatrix& b) const;
    ZugeMatrix& operator*=(const ZugeMatrix& b);
    ZugeMatrix operator-() const;
    ZugeMatrix Transpose() const;
    bool operator==(const ZugeMatrix& other) const;
    bool operator!=(const ZugeMatrix& other) const { return !(*this == other); }

    operator double*() { return mM; }
    operator const double*() const { return mM; }

private:
    double mM[16];
};
