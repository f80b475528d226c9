/*
 * Splits the 3x3 part of a matrix into unit axes, Euler angles, scaling and a quaternion. The memo
 * keeps these results for the last matrix seen and works each out only when first asked for.
 */
#include "motion/ZuMotionAxes.h"

#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"
#include "base/ZugeVectorMath.h"

#include <cmath>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

void DivideAxes(double* dst, const double* src, const double* s)
{
    for (int r = 0; r < 3; ++r) {
        // Rows are four doubles apart. An axis of scale 0 becomes zeros instead of dividing by
        // zero; (0, 3, 4) with scale 5 becomes (0, 0.6, 0.8).
        for (int c = 0; c < 3; ++c)
            dst[4 * r + c] = s[r] != 0.0 ? src[4 * r + c] / s[r] : 0.0;
    }
}

}  // namespace

void ZuMotionNormalizeAxes(double* dst, const double* src)
{
    // All lengths are taken before anything is written, so dst may be src.
    const double s[3] = {ZugeTVectorLength(src), ZugeTVectorLength(src + 4), ZugeTVectorLength(src + 8)};
    DivideAxes(dst, src, s);
}

void ZuMotionRotation(double out[3], const double* m)
{
    double s[3];
    ZugeAffineMatrixGetScaling(s, m);
    ZugeAffineMatrix axes;
    DivideAxes(axes, m, s);
    ZugeMatrixToEulerXYZ(out, axes);
    for (int c = 0; c < 3; ++c) {
        // Keeps a NaN or infinite angle out of the result; the other angles stand.
        if (!std::isfinite(out[c]))
            out[c] = 0.0;
    }
}

ZugeTVector ZuMotionRotation(const ZugeAffineMatrix& m)
{
    double r[3];
    ZuMotionRotation(r, m);
    return ZugeTVector(r[0], r[1], r[2], 0.0);
}

void ZuMotionAxesMemo::Hold(const ZugeAffineMatrix& m)
{
    const double* axes = m;
    // Compares bytes, so 0.0 and -0.0 differ, which merely costs a fresh calculation.
    if (m_held && std::memcmp(m_axes, axes, sizeof m_axes) == 0)
        return;
    std::memcpy(m_axes, axes, sizeof m_axes);
    m_held = true;
    m_hasRotation = m_hasScaling = m_hasTurn = false;
}

const ZugeTVector& ZuMotionAxesMemo::Rotation(const ZugeAffineMatrix& m)
{
    Hold(m);
    if (!m_hasRotation) {
        m_rotation = ZuMotionRotation(m);
        m_hasRotation = true;
    }
    return m_rotation;
}

const ZugeTVector& ZuMotionAxesMemo::Scaling(const ZugeAffineMatrix& m)
{
    Hold(m);
    if (!m_hasScaling) {
        m_scaling = m.GetScaling();
        m_hasScaling = true;
    }
    return m_scaling;
}

const ZugeVector4& ZuMotionAxesMemo::Turn(const ZugeAffineMatrix& m)
{
    // Goes first because it calls Hold, which clears m_hasTurn when the matrix has changed.
    const ZugeTVector& r = Rotation(m);
    if (!m_hasTurn) {
        ZugeEulerXYZToQuaternion(m_turn, r);
        m_hasTurn = true;
    }
    return m_turn;
}

}  // namespace moxsdk_2005_08_beta1
