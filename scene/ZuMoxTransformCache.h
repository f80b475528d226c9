#pragma once

#include "base/ZuTime.h"
#include "base/ZugeAffineMatrix.h"
#include "base/ZugeTVector.h"

#include <cstdint>

class ZuFCurveNode;

namespace moxsdk_2005_08_beta1 {

class ZuMoxTakeNode;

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
        mLocalMatrixValid = false;
        mGlobalValid = false;
    }

    int mTranslationHint;
    int mRotationHint;
    int mScalingHint;
    ZuTime mLocalTime;
    ZuTime mGlobalTime;
    bool mLocalValid;
    // The writers read the local values alone: the matrix is made when
    // asked for.
    bool mLocalMatrixValid;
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

// What a node's default pose takes from its default take and its transform
// state: the default values as read and clamped, the local matrix, the
// rotation with pre- and post-rotation, the translation with the pivots
// added and the inherit type. Unlike the evaluation caches it outlives take
// switches; it is made again once a channel tree, a curve default or a list
// of takes changed anywhere (the curves' tree stamp moved) or the node's
// transform state changed, so it always equals a fresh read.
struct ZuMoxDefaultPose
{
    bool mValid = false;
    uint64_t mTreeStamp = 0;
    unsigned mStateStamp = 0;
    int mInheritType = 0;
    ZugeTVector mTranslation;
    ZugeTVector mRotation;
    ZugeTVector mScaling;
    ZugeAffineMatrix mLocalMatrix;
    ZugeAffineMatrix mRotationMatrix;
    double mPivotedTranslation[3] = {};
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

struct ZuMoxTransformState;

// The caches of one node, in one block made the first time the node is
// evaluated or a writer cache of it is used: most nodes of a large scene
// are never evaluated.
struct ZuMoxNodeEvaluation
{
    ZuMoxTransformEvalCache mTime;
    ZuMoxTransformEvalCache mDefault;
    ZuMoxDefaultPose mPose;
    // The "T", "R" and "S" channels of a take, kept while the curves' tree
    // stamp stays.
    ZuMoxTakeNode* mChannelTake = nullptr;
    ZuFCurveNode* mChannels[3] = {};
    bool mChannelsKnown = false;
    uint64_t mChannelStamp = 0;
    ZuMoxTransformCache mLocalWriter;
    ZuMoxTransformCache mGlobalWriter;
};

// What a writer evaluating a node frame after frame keeps between frames:
// what the last rotation and scaling gave, reused while they and the
// node's transform state stay the same to the bit (a marker's rotation and
// scaling seldom move).
struct ZuMoxWriterFrameMemo
{
    // The local writer cache's rotation of the angles.
    bool mRotationValid = false;
    double mAngles[3] = {};
    ZugeAffineMatrix mRotation;
    // Of that rotation, the scaling and the state: the rotation with pre-
    // and post-rotation, and the pivot offset.
    bool mComposeValid = false;
    const ZuMoxTransformState* mState = nullptr;
    unsigned mStateStamp = 0;
    ZugeAffineMatrix mComposedFrom;
    double mScaling[3] = {};
    ZugeAffineMatrix mRotationMatrix;
    double mPivotOffset[3] = {};
};

} // namespace moxsdk_2005_08_beta1
