/*
 * Shared base of the curve filters: it keeps the time span and the last error, and walks trees and
 * arrays. ApplyNodeDefault and ApplyCurvesDefault call back into the virtual Apply of the
 * subclass, down to its single-curve form. There the span becomes key indices through
 * GetStartKeyIndex and GetStopKeyIndex. The walks drop the results of those calls, so a curve's
 * failure shows only in mError.
 */
#include "curves/ZuFCurveFilter.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"

static_assert(ZuFCurveFilter::kMaxSampleCount == ZuFCurve::kMaxKeyCount);

// The span starts as 0 to 0, not open; a subclass constructor calls Reset to open it.
ZuFCurveFilter::ZuFCurveFilter(const char* name, const char* const* messages, int messageCount)
    : mName(name), mStartTime(0), mStopTime(0), mError(messages, messageCount)
{
}

ZuFCurveFilter::~ZuFCurveFilter() = default;

bool ZuFCurveFilter::NeedApply(ZuFCurve&)
{
    return true;
}

bool ZuFCurveFilter::NeedApply(ZuFCurve** curves, int count)
{
    bool need = true;
    for (int i = 0; i < count; ++i)
        if (curves[i])
            need = NeedApply(*curves[i]) || need;
    return need;
}

bool ZuFCurveFilter::NeedApply(ZuFCurveNode& node, bool recursive)
{
    bool need = true;
    if (recursive)
        for (int i = 0; i < node.GetCount(); ++i)
            need = NeedApply(*node.Get(i), true) || need;
    if (ZuFCurve* curve = node.GetFCurve())
        need = NeedApply(&curve, 1) || need;
    return need;
}

void ZuFCurveFilter::Reset()
{
    mStartTime = ZuTimeMinusInfinite;
    mStopTime = ZuTimeInfinite;
}

void ZuFCurveFilter::SegmentHook(int64_t, int64_t)
{
}

bool ZuFCurveFilter::ApplyNodeDefault(ZuFCurveNode& node, bool recursive)
{
    if (recursive)
        for (int i = 0; i < node.GetCount(); ++i)
            Apply(*node.Get(i), true);
    if (ZuFCurve* curve = node.GetFCurve())
        Apply(*curve);
    return true;
}

bool ZuFCurveFilter::ApplyCurvesDefault(ZuFCurve** curves, int count)
{
    for (int i = 0; i < count; ++i)
        if (curves[i])
            Apply(*curves[i]);
    return true;
}

int ZuFCurveFilter::GetStartKeyIndex(const ZuFCurve& curve) const
{
    int n = curve.KeyGetCount();
    if (n == 0)
        return -1;
    // Raising the time to the first key's lets an open start resolve to the first key.
    int index = int(curve.KeyFind(ZuTimeMax(mStartTime, curve.KeyGetTime(0))));
    return index < 0 ? 0 : index;
}

int ZuFCurveFilter::GetStopKeyIndex(const ZuFCurve& curve) const
{
    int n = curve.KeyGetCount();
    if (n == 0)
        return -1;
    int index = int(curve.KeyFind(ZuTimeMin(mStopTime, curve.KeyGetTime(n - 1))));
    return index > n - 1 ? n - 1 : index;
}

int64_t ZuFCurveFilter::CountSamples(ZuTime start, ZuTime stop, ZuTime period, int64_t cap)
{
    if (period.Get() <= 0 || stop < start || cap <= 0)
        return -1;
    // The difference of two times always fits unsigned.
    uint64_t span = uint64_t(stop.Get()) - uint64_t(start.Get());
    // Whole periods only: 0 to 10 by 3 gives 3 steps, so 4 samples (0, 3, 6, 9). A cap of 4
    // accepts that, a cap of 3 refuses it.
    uint64_t steps = span / uint64_t(period.Get());
    if (steps >= uint64_t(cap))
        return -1;
    return int64_t(steps) + 1;
}

ZuTime ZuFCurveFilter::StepTime(ZuTime time, ZuTime step)
{
    int64_t t = time.Get(), s = step.Get();
    // Tested before adding, because signed overflow is undefined; with a step of 5, times above
    // ZuTimeInfinite - 5 stop at ZuTimeInfinite.
    if (s > 0 && t > ZuTimeInfinite.Get() - s)
        return ZuTimeInfinite;
    if (s < 0 && t < ZuTimeMinusInfinite.Get() - s)
        return ZuTimeMinusInfinite;
    return ZuTime(t + s);
}

bool ZuFCurveFilter::Fail(int code, const char* text)
{
    mError.SetCodeAndText(code, text);
    return false;
}

bool ZuFCurveFilter::FailCode(int code)
{
    mError.SetCode(code);
    return false;
}
