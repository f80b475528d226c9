#pragma once

#include "base/ZuArrayTemplate.h"
#include "curves/ZuFCurveFilter.h"

// Replaces the keys of a curve within the span by as few cubic keys as keep
// the curve within the precision of every source key value. The fit starts
// from the keys at the two ends and adds, segment by segment, the source key
// the fitted curve misses most, with the source's slopes there; the keys
// outside the span stay, joined to the fit. Dense sampled motion is the
// typical input.
//
// With key sync set, the reduced curves of a group (an array, or a node's
// children) are given common key times afterwards.
class ZuFCurveFilterKeyReducer : public ZuFCurveFilter
{
public:
    enum EError
    {
        eErrorNoKey,
        eErrorLeftUnchanged,
        eErrorCount
    };

    ZuFCurveFilterKeyReducer();

    using ZuFCurveFilter::NeedApply;
    // Code 1 for a curve of fewer than two keys, a span that holds no time
    // between its keys, or no room for the fitted keys; the curve is then
    // unchanged.
    bool Apply(ZuFCurve& curve) override;
    // True whatever the single reductions report.
    bool Apply(ZuFCurve** curves, int count) override;
    bool Apply(ZuFCurveNode& node, bool recursive) override;
    // Precision 1.0, key sync off, the span open.
    void Reset() override;

    double GetPrecision() const { return mPrecision; }
    void SetPrecision(double precision) { mPrecision = precision; }
    bool GetKeySync() const { return mKeySync; }
    void SetKeySync(bool on) { mKeySync = on; }

    // fit receives the keys that stand for src from the key at or before
    // start to the key at or after stop. False when there was no room.
    bool FitCurve(const ZuFCurve& src, ZuFCurve& fit, ZuTime start, ZuTime stop);

protected:
    // Splits of the current fit, 0 outside a fit.
    int GetDepth() const { return mDepth; }

private:
    // A segment of the fit between the keys at the times of two source keys,
    // still to be fitted, or, as a hook, just fitted. A stack of them stands
    // for recursion, which could be as deep as the key count.
    struct Segment
    {
        int mFrom;
        int mTo;
        int mDepth;
        bool mHook;
    };

    // Adds the worst source key of the segment between source keys a and c
    // to the fit, unless the segment is within the precision already, and
    // pushes the segments it opens so that the left one is fitted first.
    // False only when there was no room.
    bool FitSegment(const ZuFCurve& src, ZuFCurve& fit, int a, int c, ZuArrayTemplate<Segment>& stack);
    // The largest squared miss at source keys from to to - 1, and the first
    // key that reaches it (left alone when every miss is 0).
    static double MaxSegmentError(const ZuFCurve& src, const ZuFCurve& fit, int from, int to, int& worst);
    // Runs the reduction with key sync cleared, then, when it was set and
    // the group holds more than one curve, the synchroniser over the group.
    template <typename Reduce, typename Synchronise>
    bool ReduceThenSync(Reduce reduce, bool group, Synchronise synchronise);

    double mPrecision;
    int mDepth;
    bool mKeySync;
};
