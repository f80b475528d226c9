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

// What a writer takes from one node's matrix frame after frame: each part
// made again only once the matrix's axes (its first three rows) changed,
// to the bit; a marker's axes seldom do.
class ZuMotionAxesMemo
{
public:
    // ZuMotionRotation (m).
    const ZugeTVector& Rotation(const ZugeAffineMatrix& m);
    // m.GetScaling ().
    const ZugeTVector& Scaling(const ZugeAffineMatrix& m);
    // The quaternion of ZuMotionRotation (m).
    const ZugeVector4& Turn(const ZugeAffineMatrix& m);

private:
    // Forgets the parts when m's axes are not the ones they were made of.
    void Hold(const ZugeAffineMatrix& m);

    double m_axes[12] = {};
    bool m_held = false;
    bool m_hasRotation = false;
    bool m_hasScaling = false;
    bool m_hasTurn = false;
    ZugeTVector m_rotation;
    ZugeTVector m_scaling;
    ZugeVector4 m_turn;
};

}  // namespace moxsdk_2005_08_beta1
