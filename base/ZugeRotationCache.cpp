/*
 * Stores a rotation in the form it was given and converts it to Euler angles when one is first
 * asked for. The flags record which form is current and whether the angles match it.
 */
#include "base/ZugeRotationCache.h"

#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"
#include "base/ZugeVectorMath.h"

ZugeRotationCache::ZugeRotationCache(const double* m)
    : mQuaternion{0.0, 0.0, 0.0, 1.0}, mEuler{0.0, 0.0, 0.0}, mFlags(kFromMatrix)
{
    ZugeMatrixCopy(mMatrix, m);
}

void ZugeRotationCache::SetMatrix(const double* m)
{
    ZugeMatrixCopy(mMatrix, m);
    // Assigning the whole flag word also drops kEulerValid, so old angles are not returned.
    mFlags = kFromMatrix;
}

void ZugeRotationCache::SetQuaternion(const double q[4])
{
    ZugeVector4Set(mQuaternion, q[0], q[1], q[2], q[3]);
    mFlags = 0;
}

const double* ZugeRotationCache::Euler() const
{
    if (!(mFlags & kEulerValid)) {
        if (mFlags & kFromMatrix) {
            ZugeMatrixToEulerXYZ(mEuler, mMatrix);
        } else {
            double m[16];
            ZugeMatrixToEulerXYZ(mEuler, ZugeQuaternionToMatrix(ZugeMatrixIdentity(m), mQuaternion));
        }
        mFlags |= kEulerValid;
    }
    return mEuler;
}
