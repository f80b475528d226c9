#pragma once

#include "base/ZuError.h"
#include "base/ZuTime.h"

#include <cstdint>

class ZuFCurve;
class ZuFCurveNode;

// A named operation that rewrites the keys of a curve, of an array of curves
// or of a curve-node tree within a time span, and keeps its last failure in
// an error object over the concrete filter's message table.
//
// The span is inclusive; ZuTimeMinusInfinite and ZuTimeInfinite leave an end
// open. Filters are configured through setters and may be applied any number
// of times; nothing is kept between applications but the settings, the span
// and the last error.
//
// A subclass that overrides one overload of NeedApply or Apply hides the
// others: it brings them back with `using ZuFCurveFilter::NeedApply;`.
class ZuFCurveFilter
{
public:
    // Sample counts of a span beyond this are refused: a curve cannot hold
    // more keys.
    static constexpr int64_t kMaxSampleCount = int64_t(1) << 25;

    // The name and the table are static texts that outlive the filter.
    ZuFCurveFilter(const char* name, const char* const* messages, int messageCount);
    virtual ~ZuFCurveFilter();
    ZuFCurveFilter(const ZuFCurveFilter&) = delete;
    ZuFCurveFilter& operator=(const ZuFCurveFilter&) = delete;

    // Whether an application would change anything. The base answers true;
    // the array form asks each curve, the node form each child (when
    // recursive) and then the node's own curve.
    virtual bool NeedApply(ZuFCurve& curve);
    virtual bool NeedApply(ZuFCurve** curves, int count);
    virtual bool NeedApply(ZuFCurveNode& node, bool recursive);

    virtual bool Apply(ZuFCurve& curve) = 0;
    virtual bool Apply(ZuFCurve** curves, int count) = 0;
    virtual bool Apply(ZuFCurveNode& node, bool recursive) = 0;

    // Opens the span at both ends.
    virtual void Reset();
    // Called by filters that split a key range, with the range's two ends.
    virtual void SegmentHook(int64_t a, int64_t b);

    const char* GetName() const { return mName; }
    ZuTime GetStartTime() const { return mStartTime; }
    void SetStartTime(ZuTime time) { mStartTime = time; }
    ZuTime GetStopTime() const { return mStopTime; }
    void SetStopTime(ZuTime time) { mStopTime = time; }

    const ZuError& GetError() const { return mError; }
    int GetErrorCode() const { return mError.GetCode(); }
    const char* GetErrorText() const { return mError.GetText(); }

    // Apply on each child (recursive only; the count is read again after
    // each child, which may change the tree), then on the node's own curve.
    // True whatever the calls return.
    bool ApplyNodeDefault(ZuFCurveNode& node, bool recursive);
    // Apply on each curve in array order; true whatever the calls return.
    bool ApplyCurvesDefault(ZuFCurve** curves, int count);

    // The inclusive key-index range of the span: the key at or before the
    // later of the start time and the first key, and the key at or before
    // the earlier of the stop time and the last key (0 for a span that ends
    // before the first key). -1 for a curve without keys.
    int GetStartKeyIndex(const ZuFCurve& curve) const;
    int GetStopKeyIndex(const ZuFCurve& curve) const;

    // How many samples period apart from start up to and including stop:
    // stop - start over period, plus one, computed in 64 bits. -1 when the
    // period is 0 or less, the span runs backwards, or the count is beyond
    // the cap (which an open end always is).
    static int64_t CountSamples(ZuTime start, ZuTime stop, ZuTime period, int64_t cap = kMaxSampleCount);
    // time + step, held at ZuTimeInfinite (or ZuTimeMinusInfinite for a
    // negative step) instead of wrapping.
    static ZuTime StepTime(ZuTime time, ZuTime step);

protected:
    // Failures set the code and the exact text of the message, and return
    // false so that a failing step reads `return Fail(...)`.
    bool Fail(int code, const char* text);
    // The table's own entry as the text.
    bool FailCode(int code);
    ZuError& Error() { return mError; }

private:
    const char* mName;
    ZuTime mStartTime;
    ZuTime mStopTime;
    ZuError mError;
};
