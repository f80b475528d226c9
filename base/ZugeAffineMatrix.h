#pragma once

#include "base/ZugeTVector.h"

// A transform: 16 doubles in the library's layout whose w column stays what
// construction put there, (0, 0, 0, 1). Copies, assignments and products
// touch only the 12 x, y, z entries. Angles are Euler XYZ degrees; a product
// a * b applies b first, then a.
class ZugeAffineMatrix
{
public:
    ZugeAffineMatrix();
    ZugeAffineMatrix(const ZugeAffineMatrix& other);
    ZugeAffineMatrix(double x, double y, double z);
    explicit ZugeAffineMatrix(const ZugeTVector& euler);
    explicit ZugeAffineMatrix(const ZugeScalingVector& s);
    ZugeAffineMatrix(const ZugeTVector& t, const ZugeTVector& r, const ZugeTVector& s);
    ZugeAffineMatrix(const ZugeTVector& t, const ZugeVector4& q, const ZugeTVector& s);

    void SetIdentity();
    void SetRotation(const ZugeTVector& r);
    void SetFromTRS(const ZugeTVector& t, const ZugeTVector& r, const ZugeTVector& s);
    void SetTQS(const ZugeTVector& t, const ZugeVector4& q, const ZugeTVector& s);
    // Replace one part, keeping the other two as the current value gives
    // them (the rotation through Euler XYZ angles).
    void SetTranslationKeepRS(const ZugeTVector& t);
    void SetRotationKeepTS(const ZugeTVector& r);
    void SetQuaternionKeepTS(const ZugeVector4& q);
    void SetScalingKeepTR(const ZugeTVector& s);

    double GetElement(int row, int column) const { return mM[4 * row + column]; }
    ZugeTVector GetRow(int i) const;
    ZugeTVector GetColumn(int j) const;
    // These three give w = 0.
    ZugeTVector GetTranslation() const;
    ZugeTVector GetScaling() const;
    ZugeTVector GetRotation() const;
    ZugeVector4 GetQuaternion() const;
    ZugeVector4 MultiplyQuaternion(const ZugeVector4& q) const;
    ZugeTVector TransformPoint(const ZugeTVector& p) const;
    // Euler XYZ of rotation r, then this (scaling removed).
    ZugeTVector ComposeEuler(const ZugeTVector& r) const;
    // Signed scaling of diag(s), then this.
    ZugeTVector ComposeScaling(const ZugeTVector& s) const;

    ZugeAffineMatrix& operator=(const ZugeAffineMatrix& other);
    ZugeAffineMatrix operator*(const ZugeAffineMatrix& b) const;
    ZugeAffineMatrix& operator*=(const ZugeAffineMatrix& b);
    // Scale the 3x3 part and keep the translation...
    ZugeAffineMatrix& operator*=(double s);
    ZugeAffineMatrix& operator/=(double s);
    // ...while these give a translation of 0.
    ZugeAffineMatrix operator*(double s) const;
    ZugeAffineMatrix operator/(double s) const;
    ZugeAffineMatrix operator-() const;
    bool operator==(const ZugeAffineMatrix& other) const;
    bool operator!=(const ZugeAffineMatrix& other) const { return !(*this == other); }

    // Exact only for orthogonal axes.
    ZugeAffineMatrix Inverse() const;
    ZugeAffineMatrix Transpose() const;

    operator double*() { return mM; }
    operator const double*() const { return mM; }

private:
    ZugeAffineMatrix ScaledRotation(double s) const;

    double mM[16];
};
