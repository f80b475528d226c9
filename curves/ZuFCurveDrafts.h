#pragma once

#include "base/ZuTime.h"

class ZuFCurve;

// New curves that a filter fills aside, with the settings of its source
// curves and none of their keys, inside open modification brackets; the
// filter hands them over when it is done, and those not handed over are
// destroyed with this object. A failing filter thus leaves its sources as
// they were.
class ZuFCurveDrafts
{
public:
    static constexpr int kMaxCount = 9;

    ZuFCurveDrafts() = default;
    ~ZuFCurveDrafts();
    ZuFCurveDrafts(const ZuFCurveDrafts&) = delete;
    ZuFCurveDrafts& operator=(const ZuFCurveDrafts&) = delete;

    // One draft per source (at most kMaxCount), each with room for capacity
    // keys. False when a curve could not be made or the room not reserved.
    bool Open(ZuFCurve* const sources[], int count, int capacity);
    bool Reserve(int capacity);
    ZuFCurve* Get(int i) const { return mCurves[i]; }
    // Key index of draft i, at the count or before it, within the room:
    // time, value and kind, data 0 and 0, unweighted default weights.
    void SetKey(int i, int index, ZuTime time, float value, int interpolation, int tangentMode);
    // Closes the brackets, announcing each draft's keys once; before any
    // draft is released.
    void Close();
    ZuFCurve* Release(int i);

private:
    ZuFCurve* mCurves[kMaxCount] = {};
    int mCount = 0;
    bool mOpen = false;
};
