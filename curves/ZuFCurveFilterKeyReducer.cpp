/*
 * Fits cubic segments to a dense curve by splitting where the fit misses most. Apply clamps the
 * span, lets FitCurve fill a separate curve and merges that into the original when the fit
 * succeeded. FitCurve begins with a single cubic between the end keys and works through a stack of
 * segments; FitSegment tests one against the source, inserts a key and pushes the two parts.
 * mDepth is set from the segment at hand, so it counts splits along one branch. The group forms
 * run the single reductions first and align key times afterwards.
 */
#include "curves/ZuFCurveFilterKeyReducer.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilterKeySync.h"
#include "curves/ZuFCurveNode.h"
#include "curves/ZuFCurveTools.h"

#include <cmath>

namespace {

using Key = ZuFCurveKey;

const char* const kMessages[ZuFCurveFilterKeyReducer::eErrorCount] = {"No key", "Left unchanged"};

constexpr double kDefaultPrecision = 1.0;
// Splits deeper than this are not reported to the segment hook.
constexpr int kHookDepth = 10;

// A cubic key with stored slopes and the default weights.
Key CubicKey(ZuTime time, float value, int tangentMode, float right, float nextLeft)
{
    // right is the slope leaving this key and nextLeft the slope arriving at the key after it, so
    // one key holds both ends of its segment.
    Key key;
    key.Set(time, value, Key::eInterpolationCubic, tangentMode, right, nextLeft, 0, Key::kDefaultWeightValue,
            Key::kDefaultWeightValue, 0.0f, 0.0f);
    return key;
}

} // namespace

ZuFCurveFilterKeyReducer::ZuFCurveFilterKeyReducer()
    : ZuFCurveFilter("Bezier Fit/Key Reducer", kMessages, eErrorCount), mPrecision(kDefaultPrecision), mDepth(0),
      mKeySync(false)
{
    ZuFCurveFilter::Reset();
}

void ZuFCurveFilterKeyReducer::Reset()
{
    mPrecision = kDefaultPrecision;
    mKeySync = false;
    ZuFCurveFilter::Reset();
}

bool ZuFCurveFilterKeyReducer::Apply(ZuFCurve& curve)
{
    const char* const unchanged = "KeyReducer, No key were changed by filter.";
    int n = curve.KeyGetCount();
    if (n < 2)
        return Fail(eErrorLeftUnchanged, unchanged);
    ZuTime start = ZuTimeMax(GetStartTime(), curve.KeyGetTime(0));
    ZuTime stop = ZuTimeMin(GetStopTime(), curve.KeyGetTime(n - 1));
    // Compared as times: the difference of keys far apart may not fit.
    if (stop <= start)
        return Fail(eErrorLeftUnchanged, "KeyReducer, Invalid Time Span. No key were changed by filter.");
    ZuFCurve fit;
    if (!fit.CopyFrom(curve, false) || !FitCurve(curve, fit, start, stop) || !ZuFCurveMerge(curve, fit, curve))
        return Fail(eErrorLeftUnchanged, unchanged);
    return true;
}

bool ZuFCurveFilterKeyReducer::FitCurve(const ZuFCurve& src, ZuFCurve& fit, ZuTime start, ZuTime stop)
{
    mDepth = 0;
    // KeyFind gives a fractional index: a start at 3.4 makes g 3 and a stop at 7.2 makes m 8, so
    // the fit covers the whole span.
    int g = int(std::floor(src.KeyFind(start)));
    int m = int(std::ceil(src.KeyFind(stop)));
    if (g < 0 || m >= src.KeyGetCount() || g >= m)
        return false;
    Key first = CubicKey(src.KeyGetTime(g), src.KeyGetValue(g), Key::eTangentUser, src.KeyGetRightDerivative(g),
                         src.KeyGetLeftDerivative(m));
    // No segment follows this key in the fit, so its slopes can stay 0.
    Key last = CubicKey(src.KeyGetTime(m), src.KeyGetValue(m), Key::eTangentAuto, 0.0f, 0.0f);
    if (fit.KeyInsert(first.GetTime(), first) < 0 || fit.KeyInsert(last.GetTime(), last) < 0)
        return false;

    ZuArrayTemplate<Segment> stack(64);
    if (stack.Add({g, m, 0, false}) < 0)
        return false;
    bool done = true;
    while (done && stack.GetCount() > 0) {
        Segment segment = stack.RemoveLast();
        mDepth = segment.mDepth;
        // A hook entry lies beneath its segment's own splits, so it comes up once everything
        // inside has been fitted.
        if (segment.mHook)
            SegmentHook(segment.mFrom, segment.mTo);
        else
            done = FitSegment(src, fit, segment.mFrom, segment.mTo, stack);
    }
    mDepth = 0;
    return done;
}

double ZuFCurveFilterKeyReducer::MaxSegmentError(const ZuFCurve& src, const ZuFCurve& fit, int from, int to,
                                                 int& worst)
{
    double largest = 0.0;
    for (int k = from; k < to; ++k) {
        double miss = double(fit.Evaluate(src.KeyGetTime(k))) - double(src.KeyGetValue(k));
        double error = miss * miss;
        if (error > largest) {
            largest = error;
            worst = k;
        }
    }
    return largest;
}

bool ZuFCurveFilterKeyReducer::FitSegment(const ZuFCurve& src, ZuFCurve& fit, int a, int c,
                                          ZuArrayTemplate<Segment>& stack)
{
    int g = -1;
    // Errors are squares: with precision 1.0 a miss of 0.8 gives 0.64 and is accepted, one of 1.5
    // gives 2.25 and splits.
    double error = MaxSegmentError(src, fit, a, c, g);
    // The fit passes through its keys, so the worst key lies strictly inside;
    // anything else would split the segment into itself.
    if (error <= mPrecision * mPrecision || g <= a || g >= c)
        return true;
    ++mDepth;
    float right = src.KeyGetRightDerivative(g);
    float left = src.KeyGetLeftDerivative(g);
    int mode = right == left ? Key::eTangentUser : Key::eTangentBreak;
    ZuTime time = src.KeyGetTime(g);
    int idx = fit.KeyInsert(time, CubicKey(time, src.KeyGetValue(g), mode, right, 0.0f));
    // The key falls inside the segment, so a predecessor must exist; 0 is refused as well as a
    // negative index since idx - 1 is used next.
    if (idx < 1)
        return false;
    // The new key takes over the slope its predecessor held towards the key
    // that now follows it.
    fit.KeySetData(idx, 1, fit.KeyGetDataDouble(idx - 1, 1));
    // Must follow the line above, which reads this slot before it is overwritten. Slot 1 is the
    // slope at the following key, now g.
    fit.KeySetData(idx - 1, 1, left);

    // Popped in the order of recursion: the left segment, its hook, the
    // right segment, its hook.
    bool hook = mDepth < kHookDepth;
    Segment opened[] = {{g, c, mDepth, true}, {g, c, mDepth, false}, {a, g, mDepth, true}, {a, g, mDepth, false}};
    for (const Segment& segment : opened) {
        // Neighbouring source keys have nothing between them to fit: from 4 to 5 pushes neither
        // entry, from 4 to 6 leaves key 5 to test.
        bool wide = segment.mTo - segment.mFrom > 1;
        if (wide && (hook || !segment.mHook) && stack.Add(segment) < 0)
            return false;
    }
    return true;
}

template <typename Reduce, typename Synchronise>
bool ZuFCurveFilterKeyReducer::ReduceThenSync(Reduce reduce, bool group, Synchronise synchronise)
{
    // The default applications call back for every curve or child: only the
    // outermost call synchronises.
    bool sync = mKeySync;
    mKeySync = false;
    bool result = reduce();
    if (sync && group) {
        ZuFCurveFilterKeySync synchroniser;
        synchroniser.SetStartTime(GetStartTime());
        synchroniser.SetStopTime(GetStopTime());
        synchronise(synchroniser);
    }
    // Put back so that the caller's setting holds for the next run; the result is that of the
    // reduction, whatever the synchroniser returned.
    mKeySync = sync;
    return result;
}

bool ZuFCurveFilterKeyReducer::Apply(ZuFCurve** curves, int count)
{
    return ReduceThenSync([&] { return ApplyCurvesDefault(curves, count); }, count >= 2,
                          [&](ZuFCurveFilterKeySync& synchroniser) { synchroniser.Apply(curves, count); });
}

bool ZuFCurveFilterKeyReducer::Apply(ZuFCurveNode& node, bool recursive)
{
    return ReduceThenSync([&] { return ApplyNodeDefault(node, recursive); }, node.GetCount() > 1,
                          [&](ZuFCurveFilterKeySync& synchroniser) { synchroniser.Apply(node, recursive); });
}
