#pragma once

#include "base/ZuTime.h"
#include "base/ZugeAffineMatrix.h"
#include "base/ZugeTVector.h"

namespace moxsdk_2005_08_beta1 {

// What one evaluation of a node's transform keeps: the time cache holds the
// current take at one time, the default cache the default values. Only a
// take switch and a node copy make them invalid.
struct ZuMoxTransformEvalCache
{
    ZuMoxTransformEvalCache() { Invalidate(); }
    // Key-index hints back to 0 and both matrices invalid.
    void Invalidate()
    {
        mTranslationHint = 0;
        mRotationHint = 0;
        mScalingHint = 0;
        mLocalValid = false;
        mGlobalValid = false;
    }

    int mTranslationHint;
    int mRotationHint;
    int mScalingHint;
    ZuTime mLocalTime;
    ZuTime mGlobalTime;
    bool mLocalValid;
    bool mGlobalValid;
    ZugeAffineMatrix mLocalMatrix;
    ZugeAffineMatrix mGlobalMatrix;
    ZugeTVector mGlobalTranslation;
    ZugeAffineMatrix mGlobalRotation;
    // May hold shear, by the inherit type.
    ZugeAffineMatrix mGlobalScaling;
    // As evaluated and clamped; the rotation in Euler angles.
    ZugeTVector mLocalTranslation;
    ZugeTVector mLocalRotation;
    ZugeTVector mLocalScaling;
};

// A writer's cache of one transform of a node, keyed by a state number the
// writer chooses.
struct ZuMoxTransformCache
{
    static constexpr int eNoState = -1;

    ZuMoxTransformCache() : mState(eNoState) {}

    int mState;
    ZugeAffineMatrix mMatrix;
    ZugeTVector mTranslation;
    ZugeAffineMatrix mRotation;
    ZugeAffineMatrix mScaling;
};

} // namespace moxsdk_2005_08_beta1
