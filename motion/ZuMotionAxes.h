#pragma once

#include "base/ZugeAffineMatrix.h"
#include "base/ZugeTVector.h"

namespace moxsdk_2005_08_beta1 {

// The parts the motion writers take out of a node's matrix, finite whatever
// the matrix: an axis scaled to nothing has no direction and stays 0, so
// that a node scaled to nothing turns by nothing instead of by NaN.

// m's axes each divided by its length into dst's 3x3 part; the rest of dst
// untouched.
void ZuMotionNormalizeAxes(double* dst, const double* src);

// The Euler XYZ angles of m's axes each divided by its signed scaling; 0
// for an angle that comes out non-finite.
void ZuMotionRotation(double out[3], const double* m);
ZugeTVector ZuMotionRotation(const ZugeAffineMatrix& m);

}  // namespace moxsdk_2005_08_beta1
