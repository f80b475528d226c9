/*
 * Builds curves aside in a fixed order of calls. Open creates and sizes the drafts and then opens
 * their brackets, SetKey fills them, Close ends the brackets, and Release hands curves out one by
 * one. The destructor closes what is still open before it destroys the drafts.
 */
#include "curves/ZuFCurveDrafts.h"

#include "curves/ZuFCurve.h"

ZuFCurveDrafts::~ZuFCurveDrafts()
{
    Close();
    for (int i = 0; i < mCount; ++i)
        ZuFCurve::Destroy(mCurves[i]);
}

bool ZuFCurveDrafts::Open(ZuFCurve* const sources[], int count, int capacity)
{
    if (count > kMaxCount)
        return false;
    for (; mCount < count; ++mCount) {
        mCurves[mCount] = ZuFCurve::Create();
        if (!mCurves[mCount] || !mCurves[mCount]->CopyFrom(*sources[mCount], false))
            return false;
    }
    // Room is reserved before the first bracket opens, so a failure here leaves mOpen false and
    // Close has nothing to end.
    if (!Reserve(capacity))
        return false;
    for (int i = 0; i < mCount; ++i)
        mCurves[i]->KeyModifyBegin();
    mOpen = true;
    return true;
}

bool ZuFCurveDrafts::Reserve(int capacity)
{
    for (int i = 0; i < mCount; ++i)
        if (!mCurves[i]->ResizeKeyBuffer(capacity))
            return false;
    return true;
}

void ZuFCurveDrafts::SetKey(int i, int index, ZuTime time, float value, int interpolation, int tangentMode)
{
    mCurves[i]->KeySet(index, time, value, interpolation, tangentMode, 0.0f, 0.0f, 0,
                       ZuFCurveKey::kDefaultWeightValue, ZuFCurveKey::kDefaultWeightValue, 0.0f, 0.0f);
}

void ZuFCurveDrafts::Close()
{
    if (!mOpen)
        return;
    // Released slots are null and get skipped, so a draft released earlier would keep its bracket
    // open.
    for (int i = 0; i < mCount; ++i)
        if (mCurves[i])
            mCurves[i]->KeyModifyEnd();
    mOpen = false;
}

ZuFCurve* ZuFCurveDrafts::Release(int i)
{
    ZuFCurve* curve = mCurves[i];
    // Emptying the slot passes ownership to the caller; the destructor no longer reaches the
    // curve.
    mCurves[i] = nullptr;
    return curve;
}
