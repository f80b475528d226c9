#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuTime.h"

// A snapshot of the evaluation state of a curve node (ZuFCurveNode::SaveState):
// its candidate and cache, its curve's candidate and default value, a record
// per child, and the record of its next layer. A record owns its child and
// next records.
struct ZuFCurveNodeState
{
    ZuFCurveNodeState() = default;
    ~ZuFCurveNodeState();
    ZuFCurveNodeState(const ZuFCurveNodeState&) = delete;
    ZuFCurveNodeState& operator=(const ZuFCurveNodeState&) = delete;

    // Destroys the child and next records, and zeroes the times and the
    // layer id.
    void Clear();

    int mCandidateState = 0;
    int mCacheState = 0;
    // As many as the node's cache held.
    ZuArrayTemplate<double> mCachedValues{4};
    ZuTime mCachedTime;
    double mCurveCandidateValue = 0.0;
    double mCurveDefaultValue = 0.0;
    ZuTime mCurveCandidateTime;
    // One per child, in child order.
    ZuArrayTemplate<ZuFCurveNodeState*> mChildren{4};
    ZuFCurveNodeState* mNext = nullptr;
    int mLayerId = 0;
};
