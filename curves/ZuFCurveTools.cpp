/*
 * Compares, classifies, converts, resamples and merges animation curves, which are runs of keys
 * ordered by time. The resampling functions that write to a destination get their times from
 * MakeGrid and read the source curve at each one. They share WriteKeys with ZuFCurveMerge, which
 * assembles the result in a separate curve before the destination changes. ZuFCurveConvertKeyTypes
 * does the same with a curve of its own, after working out how many keys it will need. Failure
 * details, where they are given, go into the one error object behind ZuFCurveToolsGetError;
 * several functions report failure only by returning false.
 */
#include "curves/ZuFCurveTools.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilter.h"
#include "curves/ZuFCurveNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Key = ZuFCurveKey;

const char* const kToolsMessages[] = {
    "No key", "Multiple interpolation or tangeants types", "Multiple key count", "Unsynched keys", "Left unchanged",
};

constexpr double kEqualTolerance = std::numeric_limits<double>::epsilon(); // 2^-52

// The tolerance is absolute, not scaled to the operands. Neighbouring floats around 1.0 are 2^-23
// apart, so for ordinary float values this amounts to exact equality. A NaN is near nothing,
// itself included.
bool Near(double a, double b)
{
    return std::fabs(a - b) <= kEqualTolerance;
}

bool IsUserMode(int mode)
{
    return mode == Key::eTangentUser || mode == Key::eTangentBreak;
}

// True for cubic keys whose data slots 0 and 1 hold slopes: the one leaving the key and the one
// arriving at the next key. Both belong to the span after the key, so a change of the next key can
// make slot 1 stale.
bool IsStoredSlopeKey(const ZuFCurve& curve, int k)
{
    return curve.KeyGetInterpolation(k) == Key::eInterpolationCubic && IsUserMode(curve.KeyGetTangentMode(k));
}

// A key as the tools create it: no weights in use, default weights, no
// velocities.
Key MakeKey(ZuTime time, float value, int interpolation, int tangentMode, float data0 = 0.0f, float data1 = 0.0f)
{
    Key key;
    key.Set(time, value, interpolation, tangentMode, data0, data1, 0, Key::kDefaultWeightValue,
            Key::kDefaultWeightValue, 0.0f, 0.0f);
    return key;
}

// The samples of a span, with the extra one at the stop.
struct SampleGrid
{
    ZuTime start;
    ZuTime stop;
    ZuTime period;
    int64_t count = 0;   // samples on the grid
    bool extra = false;  // one more at the stop

    // The offset may pass the signed range on its own; the sum does not.
    ZuTime At(int64_t k) const
    {
        // Any index from count upwards yields the stop itself, which is how the extra sample gets
        // its time.
        return k < count ? start + ZuTime(int64_t(uint64_t(k) * uint64_t(period.Get()))) : stop;
    }
    int64_t Total() const { return count + (extra ? 1 : 0); }
};

// Fails on an empty or reversed span and when CountSamples refuses the input. With start 0, stop
// 10 and period 4 the grid holds 0, 4 and 8, and includeStop adds one more at 10. With stop 8 the
// remainder is zero, so no extra sample is made and the stop is not doubled.
bool MakeGrid(ZuTime start, ZuTime stop, ZuTime period, bool includeStop, SampleGrid& grid)
{
    if (stop <= start)
        return false;
    // One below the cap leaves room for the extra sample.
    int64_t n = ZuFCurveFilter::CountSamples(start, stop, period, ZuFCurveFilter::kMaxSampleCount - 1);
    if (n < 0)
        return false;
    grid.start = start;
    grid.stop = stop;
    grid.period = period;
    grid.count = n;
    // Subtracting as unsigned keeps the span exact even when start is far below zero and stop far
    // above it. The modulo divides by the period, so it has to stay behind the n < 0 exit.
    grid.extra = includeStop && (uint64_t(stop.Get()) - uint64_t(start.Get())) % uint64_t(period.Get()) != 0;
    return true;
}

// Fills a curve built aside with count keys from keyAt (index -> key) and
// hands it to dst, so that dst may be a source of the keys and keeps its own
// keys when there is no room. Settings stay dst's.
template <typename KeyAt>
bool WriteKeys(ZuFCurve& dst, int64_t count, KeyAt keyAt)
{
    // Tested while still 64 bits wide, because the cast to int below could otherwise cut a large
    // count down to a small one.
    if (count > ZuFCurve::kMaxKeyCount)
        return false;
    int n = int(count);
    ZuFCurve keys;
    keys.CopyFrom(dst, false);
    if (!keys.KeyBatchBegin(n)) {
        // Closes the batch with zero keys, so that Begin and End stay paired on the failure path
        // too.
        keys.KeyBatchEnd(0);
        return false;
    }
    // Indices are passed in rising order. The callers' lambdas rely on it for the search hints
    // they carry from one call to the next.
    for (int k = 0; k < n; ++k)
        *keys.KeyGetPtr(k) = keyAt(k);
    keys.KeyBatchEnd(n);
    return dst.CopyFrom(keys, true);
}

// Combines the kinds of all keys into out with a bitwise OR, so kinds 4 and 8 would give 12.
// Returns false only for a curve without keys. A mixed curve still returns true and is signalled
// through the error object, so callers that need a single kind must look there as well.
template <typename GetKind>
bool SingleKind(int& out, const ZuFCurve& curve, GetKind kindOf, const char* mixedText)
{
    out = 0;
    int n = curve.KeyGetCount();
    if (n == 0) {
        ZuFCurveToolsGetError().SetCodeAndText(eZuFCurveToolsNoKey, "ZuFCurveFilter, No key to be filtered.");
        return false;
    }
    out = kindOf(0);
    bool reported = false;
    for (int i = 1; i < n; ++i) {
        int kind = kindOf(i);
        out |= kind;
        // out already includes this key's kind, so a difference means that an earlier key brought
        // in another bit. Only the first mismatch is reported.
        if (kind != out && !reported) {
            ZuFCurveToolsGetError().SetCodeAndText(eZuFCurveToolsMultipleTypes, mixedText);
            reported = true;
        }
    }
    return true;
}

// Whether a key of the wanted cubic mode can take the key's slopes as they are.
bool IsConvertible(int from, int wanted)
{
    bool fromAuto = from == Key::eTangentAuto || from == Key::eTangentAutoBreak;
    if (wanted == Key::eTangentUser)
        return fromAuto;
    if (wanted == Key::eTangentBreak)
        return fromAuto || from == Key::eTangentUser;
    return false;
}

// What the conversion does with one source key.
enum class EConversion
{
    eCopy,
    eSlopes,
    eSample,
};

// Picks the cheapest treatment that still gives the wanted type: copy the key, keep its place but
// store its slopes, or replace its span by samples. The tangent mode counts only for cubic keys,
// so a linear key converted to linear is copied whatever its mode.
EConversion ConversionOf(const ZuFCurve& src, int i, int interpolation, int tangentMode)
{
    if (src.KeyGetInterpolation(i) != interpolation)
        return EConversion::eSample;
    if (interpolation != Key::eInterpolationCubic || src.KeyGetTangentMode(i) == tangentMode)
        return EConversion::eCopy;
    return IsConvertible(src.KeyGetTangentMode(i), tangentMode) ? EConversion::eSlopes : EConversion::eSample;
}

} // namespace

ZuError& ZuFCurveToolsGetError()
{
    // Created on the first call and shared by all users from then on. The functions here write to
    // it on failure or on mixed types and do not reset it on success, so a code may stem from an
    // earlier call.
    static ZuError error(kToolsMessages, int(sizeof kToolsMessages / sizeof kToolsMessages[0]));
    return error;
}

int ZuFCurveToolsGetErrorCode()
{
    return ZuFCurveToolsGetError().GetCode();
}

const char* ZuFCurveToolsGetErrorText()
{
    return ZuFCurveToolsGetError().GetText();
}

// Compares the curve's own value, then the keys pairwise, with times matched exactly. Tangent data
// counts only where the mode stores it: three values for TCB, two slopes for user and break. Other
// cubic keys are equal once time, value and mode agree, and weights are not compared.
bool ZuFCurveIsEqual(const ZuFCurve& a, const ZuFCurve& b)
{
    if (!Near(a.GetValue(), b.GetValue()))
        return false;
    int n = a.KeyGetCount();
    if (n != b.KeyGetCount())
        return false;
    for (int i = 0; i < n; ++i) {
        if (a.KeyGetTime(i) != b.KeyGetTime(i) || !Near(a.KeyGetValue(i), b.KeyGetValue(i)) ||
            a.KeyGetInterpolation(i) != b.KeyGetInterpolation(i))
            return false;
        if (a.KeyGetInterpolation(i) != Key::eInterpolationCubic)
            continue;
        int mode = a.KeyGetTangentMode(i);
        if (mode != b.KeyGetTangentMode(i))
            return false;
        if (mode == Key::eTangentTCB) {
            for (int d = 0; d < 3; ++d)
                if (!Near(a.KeyGetRawData(i, d), b.KeyGetRawData(i, d)))
                    return false;
        } else if (IsUserMode(mode)) {
            for (int d = 0; d < 2; ++d)
                if (!Near(a.KeyGetDataDouble(i, d), b.KeyGetDataDouble(i, d)))
                    return false;
        }
    }
    return true;
}

bool ZuFCurveGetSingleInterpolation(int& out, ZuFCurve& curve)
{
    return SingleKind(
        out, curve, [&](int i) { return curve.KeyGetInterpolation(i); },
        "ZuFCurveFilter, No single interpolation type.");
}

bool ZuFCurveGetSingleTangentMode(int& out, ZuFCurve& curve)
{
    return SingleKind(
        out, curve, [&](int i) { return curve.KeyGetTangentMode(i); }, "ZuFCurveFilter, No single tangeant mode.");
}

// Starts from fresh counters, so earlier contents of out are lost. Keys of an unlisted type are
// counted nowhere, so the sum can be lower than the key count. The result is true even for an
// empty curve.
bool ZuFCurveCountKeyTypes(ZuFCurve& curve, ZuFCurveKeyTypeCount& out)
{
    out = ZuFCurveKeyTypeCount();
    for (int i = 0; i < curve.KeyGetCount(); ++i) {
        switch (curve.KeyGetInterpolation(i)) {
        case Key::eInterpolationConstant:
            ++out.mConstant;
            break;
        case Key::eInterpolationLinear:
            ++out.mLinear;
            break;
        case Key::eInterpolationCubic:
            switch (curve.KeyGetTangentMode(i)) {
            case Key::eTangentAuto:
                ++out.mCubicAuto;
                break;
            case Key::eTangentAutoBreak:
                ++out.mCubicAutoBreak;
                break;
            case Key::eTangentUser:
                ++out.mCubicUser;
                break;
            case Key::eTangentBreak:
                ++out.mCubicUserBreak;
                break;
            case Key::eTangentTCB:
                ++out.mCubicTCB;
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

// Recurses through the children before treating the node's own curve; a node without a curve still
// passes the types down. The mode is written to non-cubic keys as well.
ZuFCurveNode& ZuFCurveNodeSetKeyTypes(int interpolation, int tangentMode, ZuFCurveNode& node)
{
    for (int c = 0; c < node.GetCount(); ++c)
        ZuFCurveNodeSetKeyTypes(interpolation, tangentMode, *node.Get(c));
    if (ZuFCurve* curve = node.GetFCurve()) {
        curve->KeyModifyBegin();
        for (int i = 0; i < curve->KeyGetCount(); ++i) {
            curve->KeySetInterpolation(i, interpolation);
            curve->KeySetTangentMode(i, tangentMode);
        }
        curve->KeyModifyEnd();
    }
    return node;
}

// Rounds start up to a multiple of period: 10 with period 4 becomes 12, while 8 stays 8. A start
// whose quotient rounds to a multiple of zero or below comes back as it is, as does any start when
// the period is not positive.
ZuTime ZuFCurveAlignToPeriod(ZuTime start, ZuTime period)
{
    int64_t p = period.Get();
    if (p <= 0 || start.Get() % p == 0)
        return start;
    int64_t floor = start.Get() / p * p;
    if (floor <= 0)
        return start;
    // Past the largest time the start can only stand for an empty span.
    return floor > INT64_MAX - p ? ZuTimeInfinite : ZuTime(floor + p);
}

// Works in two passes: the first adds up the keys needed, the second writes them, with
// ConversionOf giving the same answer per key in both. If the total is too large or memory cannot
// be had, dst keeps its keys and the error code is set to left unchanged.
ZuFCurve& ZuFCurveConvertKeyTypes(const ZuFCurve& src, ZuFCurve& dst, int interpolation, int tangentMode,
                                  ZuTime period)
{
    int n = src.KeyGetCount();
    // Samples of key i: at its time and each period after it, before the next key.
    auto samplesOf = [&](int i) -> uint64_t {
        if (i == n - 1 || ConversionOf(src, i, interpolation, tangentMode) != EConversion::eSample)
            return 1;
        uint64_t gap = uint64_t(src.KeyGetTime(i + 1).Get()) - uint64_t(src.KeyGetTime(i).Get());
        if (gap == 0)
            return 1;
        // Rounds up without counting the next key's own time: a gap of 10 with period 4 gives 3
        // samples, at 0, 4 and 8, and a gap of 8 gives 2. A period that is not positive yields a
        // count beyond any cap, so the conversion is refused.
        return period.Get() > 0 ? (gap - 1) / uint64_t(period.Get()) + 1 : UINT64_MAX;
    };
    uint64_t total = 0;
    // Each term is clamped to one above the cap and the loop stops once the cap is passed, so the
    // sum cannot wrap round.
    for (int i = 0; i < n && total <= uint64_t(ZuFCurve::kMaxKeyCount); ++i)
        total += std::min(samplesOf(i), uint64_t(ZuFCurve::kMaxKeyCount) + 1);
    ZuFCurve converted;
    if (total > uint64_t(ZuFCurve::kMaxKeyCount) || !converted.CopyFrom(src, true) ||
        !converted.ResizeKeyBuffer(int(total))) {
        ZuFCurveToolsGetError().SetCode(eZuFCurveToolsLeftUnchanged);
        return dst;
    }
    converted.KeyModifyBegin();
    // Two hints, because one follows positions in the curve being written and the other positions
    // in src.
    int hint = -1;
    int evaluateHint = -1;
    for (int i = 0; i < n; ++i) {
        ZuTime ti = src.KeyGetTime(i);
        switch (ConversionOf(src, i, interpolation, tangentMode)) {
        case EConversion::eCopy:
            converted.KeyInsertFrom(ti, src, i, &hint);
            break;
        case EConversion::eSlopes: {
            bool last = i == n - 1;
            // The slopes describe the span from this key to the next, so the second is read at key
            // i + 1. The last key has no such span and gets zeros.
            float right = last ? 0.0f : src.KeyGetRightDerivative(i);
            float left = last ? 0.0f : src.KeyGetLeftDerivative(i + 1);
            converted.KeyInsert(ti, MakeKey(ti, src.KeyGetValue(i), Key::eInterpolationCubic, tangentMode, right, left),
                                &hint);
            break;
        }
        case EConversion::eSample: {
            uint64_t count = samplesOf(i);
            for (uint64_t k = 0; k < count; ++k) {
                ZuTime t = ti + ZuTime(int64_t(k * uint64_t(period.Get())));
                converted.KeyInsert(t, MakeKey(t, src.Evaluate(t, &evaluateHint), interpolation, tangentMode), &hint);
            }
            break;
        }
        }
    }
    converted.KeyModifyEnd();
    // Built aside, so that src may be dst.
    if (!dst.CopyFrom(converted, true))
        ZuFCurveToolsGetError().SetCode(eZuFCurveToolsLeftUnchanged);
    return dst;
}

// Gives every sample the same type and leaves the data slots at zero. False means a refused grid
// or no room for the keys; the error object is not set.
bool ZuFCurveResample(const ZuFCurve& src, ZuFCurve& dst, const ZuTime& start, const ZuTime& stop,
                      const ZuTime& period, int interpolation, int tangentMode, bool includeStop)
{
    SampleGrid grid;
    if (!MakeGrid(start, stop, period, includeStop, grid))
        return false;
    int hint = -1;
    return WriteKeys(dst, grid.Total(), [&](int k) {
        ZuTime t = grid.At(k);
        return MakeKey(t, src.Evaluate(t, &hint), interpolation, tangentMode);
    });
}

// Each sample takes the type of the source key that governs its time, so dst follows the source's
// changes of type to within one period.
bool ZuFCurveResampleKeepTypes(const ZuFCurve& src, ZuFCurve& dst, const ZuTime& start, const ZuTime& stop,
                               const ZuTime& period, bool includeStop)
{
    SampleGrid grid;
    if (!MakeGrid(start, stop, period, includeStop, grid))
        return false;
    int hint = -1;
    int derivativeHint = -1;
    int n = src.KeyGetCount();
    int64_t total = grid.Total();
    return WriteKeys(dst, total, [&](int k) {
        ZuTime t = grid.At(k);
        float value = src.Evaluate(t, &hint);
        double f = src.KeyFind(t);
        // Written as a negated range test so that a NaN is caught too. Samples outside the keys
        // have no governing key and become auto cubic.
        if (!(f >= 0.0 && f <= n - 1))
            return MakeKey(t, value, Key::eInterpolationCubic, Key::eTangentAuto);
        // Dropping the fraction selects the key that opens the span: position 2.4 belongs to key
        // 2.
        int at = int(f);
        int interpolation = src.KeyGetInterpolation(at);
        int mode = src.KeyGetTangentMode(at);
        if (interpolation != Key::eInterpolationCubic)
            return MakeKey(t, value, interpolation, mode);
        // The three TCB values are not carried over to the samples, so these fall back to auto
        // tangents.
        if (mode == Key::eTangentTCB)
            return MakeKey(t, value, interpolation, Key::eTangentAuto);
        if (!IsUserMode(mode))
            return MakeKey(t, value, interpolation, mode);
        // Data 1 is the slope arriving at the next sample.
        ZuTime next = k + 1 < total ? grid.At(k + 1) : t;
        float right = src.EvaluateRightDerivative(t, &derivativeHint);
        float left = src.EvaluateLeftDerivative(next, &derivativeHint);
        return MakeKey(t, value, interpolation, mode, right, left);
    });
}

// An infinite bound stands for the first or last key. If that leaves an empty span, as with a
// single key and both bounds infinite, the function returns false and the curve is untouched.
bool ZuFCurveResampleInPlace(ZuFCurve& curve, ZuTime period, ZuTime start, ZuTime stop, bool alignToPeriod)
{
    if (stop <= start || period.Get() <= 0)
        return false;
    int n = curve.KeyGetCount();
    if (start == ZuTimeMinusInfinite)
        start = n > 0 ? curve.KeyGetTime(0) : ZuTime();
    if (stop == ZuTimeInfinite)
        stop = n > 0 ? curve.KeyGetTime(n - 1) : start;
    ZuTime from = alignToPeriod ? ZuFCurveAlignToPeriod(start, period) : start;
    // The samples run while they are at or before the stop: no extra one.
    SampleGrid grid;
    if (from >= stop || !MakeGrid(from, stop, period, false, grid))
        return false;
    // Samples are collected apart because Evaluate still needs the original keys until the last
    // one is taken.
    ZuFCurve samples;
    if (!samples.ResizeKeyBuffer(int(grid.count)))
        return false;
    int hint = -1;
    for (int64_t k = 0; k < grid.count; ++k) {
        ZuTime t = grid.At(k);
        samples.KeyAppend(t, curve.Evaluate(t, &hint));
    }
    // The range starts at start, not at the aligned from. With start 10 and period 4 the samples
    // begin at 12, yet the range handed over still opens at 10.
    curve.Replace(samples, start, stop, true, true);
    return true;
}

// Lays patch over base: base keys within the patch's time range give way to the patch's keys. With
// base keys at 0, 10, 20, 30 and patch keys at 12 and 18, c is 2 and e is 1, giving 2 + 2 + 2
// keys: 0, 10, 12, 18, 20, 30. Two empty curves succeed without touching dst.
bool ZuFCurveMerge(const ZuFCurve& base, const ZuFCurve& patch, ZuFCurve& dst)
{
    int nb = base.KeyGetCount();
    int np = patch.KeyGetCount();
    if (nb == 0 && np == 0)
        return true;
    if (nb == 0 || np == 0)
        return dst.CopyFrom(nb == 0 ? patch : base, true);
    ZuTime p0 = patch.KeyGetTime(0);
    ZuTime pN = patch.KeyGetTime(np - 1);
    if (p0 <= base.KeyGetTime(0) && pN >= base.KeyGetTime(nb - 1))
        return dst.CopyFrom(patch, true);

    int c = ZuFCurveFirstKeyFrom(base, p0, false);    // first base key the patch replaces or follows
    int e = ZuFCurveFirstKeyFrom(base, pN, true) - 1; // last base key at or before the patch's end
    int lastPatch = c + np - 1;
    // Seams: a stored-slope key next to the patch keeps the base's slope
    // across it.
    bool seamBefore = c >= 1 && c < nb && IsStoredSlopeKey(base, c - 1);
    bool seamAfter = e >= 0 && e < nb - 1 && IsStoredSlopeKey(base, e);
    // Taken from the uncut base curve at the patch's ends, where its spans are about to be
    // divided.
    float slopeIn = seamBefore ? base.EvaluateRightDerivative(p0) : 0.0f;
    float slopeOut = seamAfter ? base.EvaluateLeftDerivative(pN) : 0.0f;
    float nextLeft = seamAfter ? base.KeyGetDataDouble(e, 1) : 0.0f;
    int64_t count = int64_t(c) + np + (nb - e - 1);
    return WriteKeys(dst, count, [&](int k) {
        Key key = k < c ? base.KeyGet(k) : k <= lastPatch ? patch.KeyGet(k - c) : base.KeyGet(e + 1 + (k - c - np));
        // This key's span now ends at the patch's first key, so its arriving slope has to be the
        // base's slope there. Its leaving slope stays valid.
        if (seamBefore && k == c - 1)
            key.SetDataFloat(1, slopeIn);
        // The patch's last key now opens the rest of a base span. It becomes a cubic break key
        // that leaves with the base's slope at that time and arrives at the next base key with the
        // slope key e had stored for it.
        if (seamAfter && k == lastPatch) {
            key.SetInterpolation(Key::eInterpolationCubic);
            key.SetTangentMode(Key::eTangentBreak);
            key.SetDataFloat(0, slopeOut);
            key.SetDataFloat(1, nextLeft);
        }
        return key;
    });
}

// Time from t to the first key, or zero when the curve is empty or has already begun at t.
ZuTime& ZuFCurveGetLeadGap(ZuTime& out, const ZuFCurve& curve, const ZuTime& t)
{
    out = ZuTime();
    if (curve.KeyGetCount() > 0 && curve.KeyGetTime(0) > t)
        out = curve.KeyGetTime(0) - t;
    return out;
}

// The counterpart at the end is negative: a last key at 8 with t at 10 gives -2. It is zero when
// the curve is empty or reaches t.
ZuTime& ZuFCurveGetTrailGap(ZuTime& out, const ZuFCurve& curve, const ZuTime& t)
{
    out = ZuTime();
    int n = curve.KeyGetCount();
    if (n > 0 && curve.KeyGetTime(n - 1) < t)
        out = curve.KeyGetTime(n - 1) - t;
    return out;
}

// Binary search that needs key times in rising order. For times 0, 10, 20 and t 10 it returns 1,
// or 2 when strictly is set. The key count is returned when no key qualifies, so check the result
// before using it as an index.
int ZuFCurveFirstKeyFrom(const ZuFCurve& curve, ZuTime t, bool strictly)
{
    int lo = 0;
    int hi = curve.KeyGetCount();
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        ZuTime at = curve.KeyGetTime(mid);
        if (strictly ? at <= t : at < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void ZuFCurveInsertCubicAutoKey(ZuFCurve& curve, ZuTime time, float value)
{
    ZuFCurveKey key;
    key.Set(time, value, ZuFCurveKey::eInterpolationCubic, ZuFCurveKey::eTangentAuto, 0.0f, 0.0f, 0, 0.33333334f,
            0.33333334f, 0.0f, 0.0f);
    curve.KeyInsert(time, key);
}

// Removes jumps of more than half a turn between neighbouring keys, in degrees. Each key is
// compared with its already corrected predecessor, so the order matters: 170, -170, -160 becomes
// 170, 190, 200. A key moves by one full turn at most. A null curve is ignored.
void UnrollRotationCurve(ZuFCurve* curve)
{
    if (!curve)
        return;
    curve->KeyModifyBegin();
    for (int i = 1; i < curve->KeyGetCount(); ++i) {
        ZuFCurveKey previous = curve->KeyGet(i - 1);
        ZuFCurveKey current = curve->KeyGet(i);
        float d = current.GetValue() - previous.GetValue();
        // The negated comparison also skips NaN differences; a jump of exactly 180 is left alone.
        if (!(std::fabs(d) > 180.0f))
            continue;
        current.IncValue(d < 0.0f ? 360.0f : -360.0f);
        curve->KeyInsert(current.GetTime(), current);
    }
    curve->KeyModifyEnd();
}
