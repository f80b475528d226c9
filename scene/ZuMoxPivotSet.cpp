/*
 * Gives pivot sets, limits and the transform mirror their start values: zero offsets and
 * rotations, unit geometric scaling and every flag off.
 */
#include "scene/ZuMoxPivotSet.h"

namespace moxsdk_2005_08_beta1 {

// Built in place, not from tables of another unit: a pivot set may be
// made by a static initialiser.

void ZuMoxPivotSet::Reset()
{
    const ZugeTVector kZeroPoint(0.0, 0.0, 0.0, 1.0);
    const ZugeTVector kUnitPoint(1.0, 1.0, 1.0, 1.0);
    mRotationOffset = kZeroPoint;
    mRotationPivot = kZeroPoint;
    mRotationPivotUpdateOffset = kZeroPoint;
    mPreRotation = kZeroPoint;
    mPostRotation = kZeroPoint;
    mScalingOffset = kZeroPoint;
    mScalingPivot = kZeroPoint;
    mScalingPivotUpdateOffset = kZeroPoint;
    mGeometricTranslation = kZeroPoint;
    mGeometricRotation = kZeroPoint;
    mGeometricScaling = kUnitPoint;
    mRotationOrder = eEulerXYZ;
    mRotationSpaceForLimitOnly = false;
    // Reset leaves mMatrix as it was, so the matrix is marked stale.
    mMatrixUpToDate = false;
    // Not eActive, which is 0: a fresh set takes no part through its pivots.
    mPivotState = 1;
}

ZuMoxLimitState::ZuMoxLimitState(double start)
    : mFlags(0), mMin(start, start, start, 1.0), mMax(start, start, start, 1.0)
{
}

// Scaling limits start at 1, the neutral scale, and translation limits at 0.
ZuMoxTransformState::ZuMoxTransformState()
    : mFlags(0), mInheritType(eInheritRrSs), mRotationOffset(0.0, 0.0, 0.0, 1.0), mRotationPivot(0.0, 0.0, 0.0, 1.0),
      mScalingOffset(0.0, 0.0, 0.0, 1.0), mScalingPivot(0.0, 0.0, 0.0, 1.0), mRotationSpaceForLimitOnly(false),
      mTranslationLimits(0.0), mScalingLimits(1.0)
{
}

} // namespace moxsdk_2005_08_beta1
