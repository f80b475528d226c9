#pragma once

#include "base/ZuRotationOrder.h"
#include "base/ZugeAffineMatrix.h"
#include "base/ZugeMatrix.h"
#include "base/ZugeTVector.h"

namespace moxsdk_2005_08_beta1 {

// How a node takes its parent's scaling ("InheritType"). Files may give any
// int: the type is kept as given.
enum ETransformInheritType : int
{
    eInheritRrSs = 0,
    eInheritRSrs = 1,
    eInheritRrs = 2,
};

// The pivot layout of a node: set 0 holds what a file or caller gave and is
// the one evaluation uses, set 1 the layout a consumer wants. A plain value.
struct ZuMoxPivotSet
{
    // The pivot state of a set whose pivots take part in its matrix.
    static constexpr int eActive = 0;

    ZuMoxPivotSet() { Reset(); }
    // The start values; the matrix stays as it is.
    void Reset();

    ZugeTVector mRotationOffset;
    ZugeTVector mRotationPivot;
    ZugeTVector mRotationPivotUpdateOffset;
    // Euler XYZ degrees, whatever the rotation order.
    ZugeTVector mPreRotation;
    ZugeTVector mPostRotation;
    ZugeTVector mScalingOffset;
    ZugeTVector mScalingPivot;
    ZugeTVector mScalingPivotUpdateOffset;
    ZugeTVector mGeometricTranslation;
    ZugeTVector mGeometricRotation;
    ZugeTVector mGeometricScaling;
    ERotationOrder mRotationOrder;
    bool mRotationSpaceForLimitOnly;
    ZugeMatrix mMatrix;
    bool mMatrixUpToDate;
    int mPivotState;
};

// One kind of limits as evaluation reads them.
struct ZuMoxLimitState
{
    enum EFlag : int
    {
        eActive = 1,
        eMinX = 2,
        eMinY = 4,
        eMinZ = 8,
        eMaxX = 16,
        eMaxY = 32,
        eMaxZ = 64,
    };

    // Minimum and maximum start at (start, start, start, 1).
    explicit ZuMoxLimitState(double start = 0.0);

    void SetFlag(int flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }
    bool GetFlag(int flag) const { return (mFlags & flag) != 0; }
    void SetActive(bool on) { SetFlag(eActive, on); }
    bool GetActive() const { return GetFlag(eActive); }
    void SetMinXActive(bool on) { SetFlag(eMinX, on); }
    bool GetMinXActive() const { return GetFlag(eMinX); }
    void SetMinYActive(bool on) { SetFlag(eMinY, on); }
    bool GetMinYActive() const { return GetFlag(eMinY); }
    void SetMinZActive(bool on) { SetFlag(eMinZ, on); }
    bool GetMinZActive() const { return GetFlag(eMinZ); }
    void SetMaxXActive(bool on) { SetFlag(eMaxX, on); }
    bool GetMaxXActive() const { return GetFlag(eMaxX); }
    void SetMaxYActive(bool on) { SetFlag(eMaxY, on); }
    bool GetMaxYActive() const { return GetFlag(eMaxY); }
    void SetMaxZActive(bool on) { SetFlag(eMaxZ, on); }
    bool GetMaxZActive() const { return GetFlag(eMaxZ); }

    int mFlags;
    ZugeTVector mMin;
    ZugeTVector mMax;
};

// The rotation part of the mirror.
struct ZuMoxRotationState
{
    enum EFlag : int
    {
        ePreRotation = 1,
        ePostRotation = 2,
    };

    ZuMoxRotationState() : mFlags(0), mRotationOrderIndex(0) {}

    int mFlags;
    // Built in Euler XYZ from the vectors whatever the rotation order.
    ZugeAffineMatrix mPreRotation;
    ZugeAffineMatrix mPostRotation;
    // Twice the node's ERotationOrder.
    int mRotationOrderIndex;
    ZuMoxLimitState mLimits;
};

// The compact mirror of pivot set 0, of the inherit type and of the limits
// that evaluation reads. Each pivot setter keeps its own part of it up to
// date; only the node's copy from its properties refreshes all of it.
struct ZuMoxTransformState
{
    enum EFlag : int
    {
        eRotationOffset = 1,
        eRotationPivot = 2,
        eScalingOffset = 4,
        eScalingPivot = 8,
    };

    ZuMoxTransformState();

    void SetFlag(int flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }
    bool GetFlag(int flag) const { return (mFlags & flag) != 0; }

    int mFlags;
    int mInheritType;
    ZugeTVector mRotationOffset;
    ZugeTVector mRotationPivot;
    ZugeTVector mScalingOffset;
    ZugeTVector mScalingPivot;
    bool mRotationSpaceForLimitOnly;
    ZuMoxRotationState mRotation;
    ZuMoxLimitState mTranslationLimits;
    ZuMoxLimitState mScalingLimits;
};

// A node's pivot sets and their mirror, in one block made at the first
// write of a value other than the one it holds: most nodes keep the start
// values, which need no block.
struct ZuMoxPivotData
{
    // Set 0 the source, set 1 the destination.
    ZuMoxPivotSet mSets[2];
    ZuMoxTransformState mState;
};

// At least one of x, y and z is not exactly 0.
inline bool IsNonZero(const ZugeTVector& v)
{
    return v[0] != 0.0 || v[1] != 0.0 || v[2] != 0.0;
}

} // namespace moxsdk_2005_08_beta1
