#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveAutoTangent.h"
#include "curves/ZuFCurveMath.h"
#include "curves/ZuFCurveSettings.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <new>

namespace {

using Key = ZuFCurveKey;


// Seconds from a to b for any two times, exact in ticks.
double SignedSeconds(ZuTime a, ZuTime b)
{
    if (b >= a)
        return double(uint64_t(b.Get()) - uint64_t(a.Get())) / double(ZuTimeTicksPerSecond);
    return -(double(uint64_t(a.Get()) - uint64_t(b.Get())) / double(ZuTimeTicksPerSecond));
}

// Repetition counts multiply spans as unsigned 32-bit numbers: -1 (without
// end) counts as 4,294,967,295 repetitions.
int64_t RepetitionCount(int count)
{
    return int64_t(uint32_t(count));
}



constexpr __int128 kTimeMin = -(__int128(1) << 63);
constexpr __int128 kTimeMax = (__int128(1) << 63) - 1;

} // namespace

// --- What evaluation keeps ----------------------------------------------

ZuFCurve::EvaluationCache* ZuFCurve::GetEvaluationCache() const
{
    EvaluationCache* cache = mEvaluationCache.load(std::memory_order_acquire);
    if (cache)
        return cache;
    auto* made = new (std::nothrow) EvaluationCache;
    if (!made)
        return nullptr;
    if (mEvaluationCache.compare_exchange_strong(cache, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return made;
    delete made; // another thread made one first
    return cache;
}

void ZuFCurve::ReleaseEvaluationCache()
{
    delete mEvaluationCache.exchange(nullptr, std::memory_order_acq_rel);
}

// --- Search by time ------------------------------------------------------

// Both searches gallop a few keys away from the hint, then bisect. A far
// jump bisects the whole key range, so that scattered searches probe the
// same keys again and find them cached; the result is used when it lies on
// the searched side of the hint (always, on sorted keys), otherwise the part
// beyond the gallop is bisected. On sorted keys the searches find what a
// key-by-key walk would find.
namespace {
constexpr int64_t kGallopSteps = 8;
// Curves of fewer keys are bisected as they are.
constexpr int kIndexMinKeys = 2 * ZuFCurve::kKeysPerBlock;

// Runs of more times than this are fetched ahead while they are searched.
constexpr int kFetchAheadTimes = 1 << 15;
// Curves of more keys keep no segment records: beyond the nearer caches a
// record read costs as much as the keys it stands for, and the next
// evaluation reads the keys at the hint first.
constexpr int kSegmentRecordsMaxKeys = kFetchAheadTimes;

// The number of leading times before t (at or before it, with atOrBefore)
// in a sorted run, with no branch that depends on the times. The next probe
// then waits for this one, so on runs beyond the nearer caches both places
// it may go are fetched ahead.
template <bool atOrBefore>
[[gnu::always_inline]] inline int CountTimesBefore(const std::atomic<int64_t>* times, int n, int64_t t)
{
    auto before = [t](const std::atomic<int64_t>& at) {
        int64_t time = at.load(std::memory_order_relaxed);
        return atOrBefore ? time <= t : time < t;
    };
    if (n == 0)
        return 0;
    if (n > kFetchAheadTimes) {
        // base[0] is before t or base is the start; the answer lies in [base, base + n].
        const std::atomic<int64_t>* base = times;
        for (; n > 1; n -= n / 2) {
            int half = n / 2;
            __builtin_prefetch(base + half / 2);
            __builtin_prefetch(base + half + half / 2);
            base = before(base[half]) ? base + half : base;
        }
        return int(base - times) + int(before(*base));
    }
    // The answer lies in [count, count + step]: the first probe leaves a
    // power of two, which each probe after it halves.
    size_t step = std::bit_floor(size_t(n));
    size_t count = before(times[step - 1]) ? size_t(n) - step : 0;
    while (step > 1) {
        step /= 2;
        count = before(times[count + step - 1]) ? count + step : count;
    }
    return int(count) + int(before(times[count]));
}
} // namespace

int ZuFCurve::SearchAll(ZuTime t, bool after) const
{
    EvaluationCache* cache = mKeyCount >= kIndexMinKeys ? GetEvaluationCache() : nullptr;
    int found = cache ? cache->Search(*this, t, after) : -1;
    return found >= 0 ? found : Bisect(-1, mKeyCount, t, after);
}

ZuFCurve::EvaluationCache::~EvaluationCache()
{
    IndexBuffer* buffer = mIndex.load(std::memory_order_relaxed);
    while (buffer) {
        IndexBuffer* older = buffer->mOlder;
        delete[] buffer->mTimes;
        delete[] buffer->mSegments;
        delete buffer;
        buffer = older;
    }
}

int ZuFCurve::EvaluationCache::FindIndexed(const ZuFCurve& curve, ZuTime t, bool after, bool* exact) const
{
    int n = curve.mKeyCount;
    uint32_t begin = mIndexSequence.ReadBegin();
    const IndexBuffer* buffer = ReadyIndex(curve);
    if (!buffer)
        return -1;
    const std::atomic<int64_t>* times = buffer->mTimes;
    int lo = after ? CountTimesBefore<true>(times, n, t.Get()) : CountTimesBefore<false>(times, n, t.Get());
    bool onKey = lo < n && times[lo].load(std::memory_order_relaxed) == t.Get();
    if (!mIndexSequence.ReadValid(begin))
        return -1;
    if (exact)
        *exact = onKey;
    return lo;
}

int ZuFCurve::EvaluationCache::Search(const ZuFCurve& curve, ZuTime t, bool after)
{
    int found = FindIndexed(curve, t, after);
    if (found >= 0)
        return found;
    // The scan of the keys costs about as much as a search over every block.
    Pay(curve, 2 * kKeysPerBlock);
    return -1;
}

void ZuFCurve::EvaluationCache::Pay(const ZuFCurve& curve, int cost)
{
    uint64_t edits = curve.mEditCount;
    uint32_t begin = mIndexSequence.ReadBegin();
    bool made = mIndexEdits.load(std::memory_order_relaxed) == edits &&
                mIndexKeys.load(std::memory_order_relaxed) == curve.mKeyCount;
    if (!mIndexSequence.ReadValid(begin) || made)
        return; // being made, or made (or refused) for this edit count
    int paid = cost;
    if (mCountedEdits.load(std::memory_order_relaxed) == edits)
        paid += mPaid.load(std::memory_order_relaxed);
    else
        mCountedEdits.store(edits, std::memory_order_relaxed);
    mPaid.store(paid, std::memory_order_relaxed);
    // Paid for as much as the scan of two keys each.
    if (paid >= 2 * curve.mKeyCount)
        MakeIndex(curve, edits);
}

void ZuFCurve::EvaluationCache::KeepSegment(const ZuFCurve& curve, int j, const float* p)
{
    uint32_t begin = mIndexSequence.ReadBegin();
    const IndexBuffer* buffer = ReadyIndex(curve);
    uint32_t stamp = mIndexStamp.load(std::memory_order_relaxed);
    if (!buffer || !buffer->mSegments || !mIndexSequence.ReadValid(begin))
        return;
    // A remaking of the index meanwhile only leaves the record stale.
    SegmentRecord& record = buffer->mSegments[j];
    WritePoints(record.mPoints, p);
    record.mStamp.store(stamp, std::memory_order_release);
}

// In the one place that calls it, so that a random time costs no call of its own.
[[gnu::always_inline]] inline bool ZuFCurve::EvaluationCache::EvaluateIndexed(const ZuFCurve& curve, ZuTime t,
                                                                            int& hint, float* value)
{
    int n = curve.mKeyCount;
    uint32_t begin = mIndexSequence.ReadBegin();
    const IndexBuffer* buffer = ReadyIndex(curve);
    if (!buffer)
        return false;
    const std::atomic<int64_t>* times = buffer->mTimes;
    int last = n - 1;
    if (!(t.Get() > times[0].load(std::memory_order_relaxed) && t.Get() < times[last].load(std::memory_order_relaxed)))
        return false; // extrapolated
    int first = CountTimesBefore<false>(times, n, t.Get());
    if (first <= 0 || first >= n)
        return false; // times being rewritten, which the sequence check below would refuse
    int s = hint < 0 ? 0 : (hint > last ? last : hint);
    int64_t ts = times[s].load(std::memory_order_relaxed);
    ZuTime t0(times[first - 1].load(std::memory_order_relaxed));
    ZuTime t1(times[first].load(std::memory_order_relaxed));
    if (!buffer->mSegments)
        return false;
    const SegmentRecord& record = buffer->mSegments[first - 1];
    bool kept = record.mStamp.load(std::memory_order_acquire) == mIndexStamp.load(std::memory_order_relaxed);
    float p[4];
    record.Read(p);
    if (!mIndexSequence.ReadValid(begin))
        return false;
    if (t1 == t) {
        hint = first;
        *value = curve.KeyGetValue(first);
        return true;
    }
    int j = first - 1;
    // Forward from the hint the search ends on the segment's last key,
    // backward on its first.
    hint = j + int(t.Get() > ts);
    if (!kept) {
        const Key* ka = curve.KeyGetPtr(j);
        const Key* kb = curve.KeyGetPtr(j + 1);
        // Only segments whose control values depend on the keys alone are kept.
        constexpr uint32_t kind = uint32_t(Key::eInterpolationMask) | uint32_t(Key::eWeightedMask);
        if ((ka->GetFlags() & kind) != Key::eInterpolationCubic ||
            (kb->IsCubic() && kb->GetTangentMode() == Key::eTangentTCB)) {
            *value = curve.EvaluateBetween(j, *ka, *kb, t);
            return true;
        }
        curve.BezierPoints(j, ZuFCurveSeconds(t0, t1), p);
        KeepSegment(curve, j, p);
    }
    *value = CubicBetween(j, t0, t1, t, p);
    return true;
}

void ZuFCurve::EvaluationCache::MakeIndex(const ZuFCurve& curve, uint64_t edits)
{
    uint32_t sequence;
    if (!mIndexSequence.TryWrite(sequence))
        return;
    int n = curve.mKeyCount;
    // Only on keys in strictly increasing time does every search find what
    // the others find.
    bool sorted = true;
    for (int i = 1; i < n && sorted; ++i)
        sorted = curve.KeyGetTime(i - 1) < curve.KeyGetTime(i);
    IndexBuffer* buffer = mIndex.load(std::memory_order_relaxed);
    if (sorted && (!buffer || buffer->mCapacity < n)) {
        int capacity = buffer ? std::max(n, std::min(2 * buffer->mCapacity, kMaxKeyCount)) : n;
        auto* grown = new (std::nothrow) IndexBuffer;
        if (grown) {
            grown->mTimes = new (std::nothrow) std::atomic<int64_t>[size_t(capacity)];
            if (n <= kSegmentRecordsMaxKeys)
                grown->mSegments = new (std::nothrow) SegmentRecord[size_t(capacity)];
        }
        if (grown && grown->mTimes && (grown->mSegments || n > kSegmentRecordsMaxKeys)) {
            grown->mCapacity = capacity;
            grown->mOlder = buffer;
            mIndex.store(grown, std::memory_order_relaxed);
            buffer = grown;
        } else if (grown) {
            delete[] grown->mTimes;
            delete[] grown->mSegments;
            delete grown;
        }
    }
    bool ready = sorted && buffer && buffer->mCapacity >= n;
    if (ready) {
        for (int i = 0; i < n; ++i)
            buffer->mTimes[i].store(curve.KeyGetTime(i).Get(), std::memory_order_relaxed);
        uint32_t stamp = mIndexStamp.load(std::memory_order_relaxed) + 1;
        if (stamp == 0) {
            // Records as old as the stamp that comes round again go first.
            for (int i = 0; buffer->mSegments && i < buffer->mCapacity; ++i)
                buffer->mSegments[i].mStamp.store(0, std::memory_order_relaxed);
            stamp = 1;
        }
        mIndexStamp.store(stamp, std::memory_order_relaxed);
    }
    mIndexEdits.store(edits, std::memory_order_relaxed);
    mIndexKeys.store(n, std::memory_order_relaxed);
    mIndexReady.store(ready, std::memory_order_relaxed);
    mIndexSequence.EndWrite(sequence);
}

int ZuFCurve::Bisect(int lo, int hi, ZuTime t, bool after) const
{
    while (hi - lo > 1) {
        int mid = lo + (hi - lo) / 2;
        if (after ? KeyGetTime(mid) <= t : KeyGetTime(mid) < t)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

int ZuFCurve::FindForward(int s, ZuTime t) const
{
    // time(lo) < t; time(hi) >= t, or hi is one past the last key.
    int last = mKeyCount - 1;
    int lo = s;
    int hi = last + 1;
    bool bounded = false;
    for (int64_t step = 1; step <= kGallopSteps && s + step <= last; step *= 2) {
        int probe = int(s + step);
        if (KeyGetTime(probe) >= t) {
            hi = probe;
            bounded = true;
            break;
        }
        lo = probe;
    }
    if (!bounded && lo < last) {
        int first = SearchAll(t, false);
        if (first > lo)
            return first > last ? -1 : first - 1;
    }
    hi = Bisect(lo, hi, t, false);
    return hi > last ? -1 : hi - 1;
}

int ZuFCurve::FindBackward(int s, ZuTime t) const
{
    // time(hi) > t; time(lo) <= t, or lo is one before the first key.
    int lo = -1;
    int hi = s;
    bool bounded = false;
    for (int64_t step = 1; step <= kGallopSteps && s - step >= 0; step *= 2) {
        int probe = int(s - step);
        if (KeyGetTime(probe) <= t) {
            lo = probe;
            bounded = true;
            break;
        }
        hi = probe;
    }
    if (!bounded && hi > 0) {
        int after = SearchAll(t, true);
        if (after <= hi)
            return after - 1;
    }
    return Bisect(lo, hi, t, true) - 1;
}

double ZuFCurve::SegmentFraction(int j, ZuTime t) const
{
    ZuTime t0 = KeyGetTime(j);
    ZuTime t1 = KeyGetTime(j + 1);
    if (t1 <= t0)
        return 0.0; // two keys at one time
    return ZuFCurveSeconds(t0, t) / ZuFCurveSeconds(t0, t1);
}

ZuFCurve::Location ZuFCurve::Locate(ZuTime t, int* hint, bool nearHint) const
{
    int& h = hint ? *hint : mSearchHint;
    int last = mKeyCount - 1;
    int s = h < 0 ? 0 : (h > last ? last : h);
    // On the key at the hint or in a segment next to it, every search finds
    // the same. The keys there are those the last search read, and the tests
    // go one way for runs of sequential times and the other for random ones,
    // so no branch waits for them.
    ZuTime ts = KeyGetTime(s);
    if (t == ts) {
        h = s;
        return {Location::eExact, s};
    }
    if (nearHint) {
        ZuTime next = s < last ? KeyGetTime(s + 1) : ts;
        ZuTime previous = s > 0 ? KeyGetTime(s - 1) : ts;
        if ((t > ts) & (t < next)) {
            h = s + 1;
            return {Location::eSegment, s};
        }
        if ((t < ts) & (t > previous)) {
            h = s - 1;
            return {Location::eSegment, s - 1};
        }
    }
    // Once searches over the whole range have made the block index, it
    // answers next, so that no branch waits for the keys it passes.
    EvaluationCache* cache = mEvaluationCache.load(std::memory_order_acquire);
    bool exact = false;
    int first = cache && mKeyCount >= kIndexMinKeys ? cache->FindIndexed(*this, t, false, &exact) : -1;
    if (first >= 0) {
        if (exact) {
            h = first;
            return {Location::eExact, first};
        }
        if (first == 0) {
            h = 0;
            return {Location::eBefore, 0};
        }
        if (first > last) {
            h = mKeyCount;
            return {Location::eAfter, last};
        }
        // Forward from the hint the search ends on the segment's last key,
        // backward on its first.
        h = first - 1 + int(t > ts);
        return {Location::eSegment, first - 1};
    }
    if (t > ts) {
        int j = FindForward(s, t);
        if (j < 0) {
            h = mKeyCount;
            return {Location::eAfter, last};
        }
        h = j + 1;
        if (t == KeyGetTime(j + 1))
            return {Location::eExact, j + 1};
        return {Location::eSegment, j};
    }
    int j = FindBackward(s, t);
    if (j < 0) {
        h = 0;
        return {Location::eBefore, 0};
    }
    h = j;
    if (t == KeyGetTime(j))
        return {Location::eExact, j};
    return {Location::eSegment, j};
}

double ZuFCurve::KeyFind(ZuTime time, int* hint) const
{
    if (mKeyCount == 0)
        return -1.0;
    Location at = Locate(time, hint);
    switch (at.mKind) {
    case Location::eExact:
        return at.mIndex;
    case Location::eSegment:
        return at.mIndex + SegmentFraction(at.mIndex, time);
    case Location::eBefore:
        return -0.5;
    case Location::eAfter:
        break;
    }
    return mKeyCount - 0.5;
}

int ZuFCurve::CeilIndex(ZuTime time, int* hint) const
{
    if (mKeyCount == 0)
        return -1;
    Location at = Locate(time, hint);
    switch (at.mKind) {
    case Location::eExact:
        return at.mIndex;
    case Location::eSegment:
        return at.mIndex + 1;
    case Location::eBefore:
        return 0;
    case Location::eAfter:
        break;
    }
    return mKeyCount;
}

int ZuFCurve::FloorIndex(ZuTime time, int* hint) const
{
    if (mKeyCount == 0)
        return -1;
    Location at = Locate(time, hint);
    switch (at.mKind) {
    case Location::eExact:
    case Location::eSegment:
        return at.mIndex;
    case Location::eBefore:
        return -1;
    case Location::eAfter:
        break;
    }
    return mKeyCount - 1;
}

bool ZuFCurve::HasKeyAt(ZuTime t, int except) const
{
    if (mKeyCount == 0)
        return false;
    int hint = 0;
    Location at = Locate(t, &hint);
    return at.mKind == Location::eExact && at.mIndex != except;
}

// --- Weighted segments ---------------------------------------------------

double ZuFCurveBezierTimeResidual(double s, double u, double rightWeight, double leftWeight)
{
    // Time control points from key b (s = 0) back to key a (s = 1).
    double q0 = 1.0;
    double q1 = 1.0 - leftWeight;
    double q2 = rightWeight;
    double q3 = 0.0;
    double r0 = ZuFCurveLerp(q0, q1, s);
    double r1 = ZuFCurveLerp(q1, q2, s);
    double r2 = ZuFCurveLerp(q2, q3, s);
    double t0 = ZuFCurveLerp(r0, r1, s);
    double t1 = ZuFCurveLerp(r1, r2, s);
    return ZuFCurveLerp(t0, t1, s) - u;
}

float ZuFCurveSecantSolve(ZuFCurveResidual function, double a, double b, double u, double rightWeight,
                          double leftWeight)
{
    double fa = function(a, u, rightWeight, leftWeight);
    double fb = function(b, u, rightWeight, leftWeight);
    float current = float(b);
    float previous = float(a);
    double fCurrent = fb;
    double fPrevious = fa;
    if (std::fabs(fa) < std::fabs(fb)) {
        current = float(a);
        previous = float(b);
        fCurrent = fa;
        fPrevious = fb;
    }
    for (int step = 0; step < 15; ++step) {
        double denominator = fCurrent - fPrevious;
        if (denominator == 0.0)
            break; // a flat secant has no root to step to
        float delta = float((previous - current) * fCurrent / denominator);
        previous = current;
        fPrevious = fCurrent;
        current = float(current + delta);
        fCurrent = function(current, u, rightWeight, leftWeight);
        if (std::fabs(delta) < 0.000001 || fCurrent == 0.0)
            break;
    }
    return current;
}

// --- Segments ------------------------------------------------------------

// The slope of segment i as the neighbour slopes of the automatic tangents
// compute it.
double ZuFCurve::SegmentSlope(int i) const
{
    return KeySlope(*KeyGetPtr(i), *KeyGetPtr(i + 1));
}

void ZuFCurve::BezierPoints(int a, double seconds, float* p, SlopeCarry* carry) const
{
    float dt = float(seconds);
    const Key* ka = KeyGetPtr(a);
    const Key* kb = KeyGetPtr(a + 1);
    float v0 = ka->GetValue();
    float v1 = kb->GetValue();
    // Slopes stored as such are read directly; every other kind computes.
    int modeA = ka->GetTangentMode();
    int modeB = kb->GetTangentMode();
    bool userA = ka->IsCubic() && (modeA == Key::eTangentUser || modeA == Key::eTangentBreak);
    bool userB = ka->IsCubic() && modeA != Key::eTangentTCB && kb->IsCubic() &&
                 (modeB == Key::eTangentUser || modeB == Key::eTangentBreak);
    float rd, ld;
    bool autoA = ka->IsCubic() && (modeA == Key::eTangentAuto || modeA == Key::eTangentAutoBreak);
    bool autoB = ka->IsCubic() && kb->IsCubic() && (modeB == Key::eTangentAuto || modeB == Key::eTangentAutoBreak);
    if (autoA && autoB) {
        // Both ends automatic: the three segment slopes around the segment
        // serve both blends, as the neighbour slopes of each key would.
        double before, here;
        if (carry && carry->mSegment == a - 1 && a > 0) {
            before = carry->mHere;
            here = carry->mAfter;
        } else {
            here = KeySlope(*ka, *kb);
            before = a > 0 ? KeySlope(*KeyGetPtr(a - 1), *ka) : here;
        }
        double after = a + 1 < mKeyCount - 1 ? KeySlope(*kb, *KeyGetPtr(a + 2)) : here;
        if (carry)
            *carry = {a, here, after};
        double right, left;
        BlendAutoTangentOut(right, double(ka->GetDataFloat(0)), before, here);
        BlendAutoTangentIn(left, double(ka->GetDataFloat(1)), here, after);
        rd = float(right);
        ld = float(left);
    } else {
        rd = userA ? ka->GetDataFloat(0) : KeyGetRightDerivative(a);
        ld = userB ? ka->GetDataFloat(1) : KeyGetLeftDerivative(a + 1);
        if (carry)
            *carry = SlopeCarry();
    }
    float c = float(double(rd) * dt / 3.0);
    float l = float(double(ld) * dt / 3.0);
    p[0] = v0;
    p[1] = v0 + c;
    p[2] = v1 - l;
    p[3] = v1;
}

void ZuFCurve::SegmentPoints(int a, double seconds, bool weighted, float* p) const
{
    EvaluationCache* cache = GetEvaluationCache();
    SlopeCarry carry;
    // Only the left derivative of a TCB key after a cubic one reads the setting.
    const Key* kb = KeyGetPtr(a + 1);
    int continuous = kb->IsCubic() && kb->GetTangentMode() == Key::eTangentTCB ? int(GetContinuousTcb()) : -1;
    if (!weighted) {
        // The slopes the segment before left, when it was the one before.
        if (cache)
            carry = cache->FindCarry(mEditCount);
        BezierPoints(a, seconds, p, &carry);
        // Segments computed again and again are kept beside the index, for
        // the span evaluation inside the keys measures: evaluation by key
        // index measures one of more than 2^63 ticks otherwise.
        if (cache && mKeyCount >= kIndexMinKeys && mKeyCount <= kSegmentRecordsMaxKeys) {
            if (continuous < 0 && seconds == ZuFCurveSeconds(KeyGetTime(a), kb->GetTime()))
                cache->KeepSegment(*this, a, p);
            cache->Pay(*this, 1);
        }
    } else {
        float wr = KeyGetRightTangentWeight(a);
        float wl = KeyGetLeftTangentWeight(a + 1);
        float dt = float(seconds);
        p[0] = float(KeyGetValue(a) + double(KeyGetRightDerivative(a)) * dt * wr);
        p[1] = float(kb->GetValue() - double(KeyGetLeftDerivative(a + 1)) * dt * wl);
        p[2] = wr;
        p[3] = wl;
    }
    if (cache)
        cache->Keep(a, seconds, mEditCount, continuous, p, carry);
}

float ZuFCurve::EvaluateSegment(int a, const Key& ka, const Key& kb, double u, double seconds) const
{
    float v0 = ka.GetValue();
    float v1 = kb.GetValue();
    switch (ka.GetInterpolation()) {
    case Key::eInterpolationConstant:
        return ka.GetConstantMode() ? v1 : v0;
    case Key::eInterpolationLinear:
        return float(v0 + (v1 - v0) * u);
    case Key::eInterpolationCubic:
        break;
    default:
        return 0.0f;
    }
    bool weighted = ka.GetTangentWeightMode() != 0;
    float p[4];
    EvaluationCache* cache = mEvaluationCache.load(std::memory_order_acquire);
    if (!cache || !cache->Find(a, seconds, mEditCount, p))
        SegmentPoints(a, seconds, weighted, p);
    if (!weighted)
        return BezierAt(p, u);
    // Weighted: the time curve decides the Bezier parameter.
    float pa = p[0];
    float pb = p[1];
    float wr = p[2];
    float wl = p[3];
    double s = ZuFCurveSecantSolve(ZuFCurveBezierTimeResidual, 0.0, 1.0, u, wr, wl);
    double r0 = ZuFCurveLerp(v1, pb, s);
    double r1 = ZuFCurveLerp(pb, pa, s);
    double r2 = ZuFCurveLerp(pa, v0, s);
    return float(ZuFCurveLerp(ZuFCurveLerp(r0, r1, s), ZuFCurveLerp(r1, r2, s), s));
}

float ZuFCurve::EvaluateIndex(double x) const
{
    int n = mKeyCount;
    if (n == 0)
        return mDefaultValue;
    if (n == 1)
        return KeyGetValue(0);
    // Indices outside the keys (-0.5, count - 0.5, NaN) show the end keys.
    if (!(x > 0.0))
        x = 0.0;
    if (x > n - 1)
        x = n - 1;
    double floor = std::floor(x);
    int a = int(floor);
    if (floor == x)
        return KeyGetValue(a);
    return EvaluateSegment(a, *KeyGetPtr(a), *KeyGetPtr(a + 1), x - floor, SegmentSeconds(a, a + 1));
}

// --- Extrapolation -------------------------------------------------------

bool ZuFCurve::KeepSlopeValue(ZuTime t, float* value) const
{
    int n = mKeyCount;
    ZuTime t0 = KeyGetTime(0);
    ZuTime tn = KeyGetTime(n - 1);
    if (tn <= t0)
        return false; // no span to keep a slope over: constant
    __int128 span = __int128(tn.Get()) - t0.Get();
    if (mPreExtrapolation == eExtrapolationKeepSlope && t < t0) {
        float v0 = KeyGetValue(0);
        float d = KeyGetRightDerivative(0);
        // A negative count keeps the slope without end.
        if (mPreExtrapolationCount >= 0) {
            __int128 back = span * mPreExtrapolationCount;
            if (__int128(t.Get()) < __int128(t0.Get()) - back) {
                *value = float(v0 + d * (double(-back) / double(ZuTimeTicksPerSecond)));
                return true;
            }
        }
        *value = float(v0 + d * SignedSeconds(t0, t));
        return true;
    }
    if (mPostExtrapolation == eExtrapolationKeepSlope && t > tn) {
        float vn = KeyGetValue(n - 1);
        float d = KeyGetLeftDerivative(n - 1);
        if (mPostExtrapolationCount >= 0) {
            __int128 ahead = span * mPostExtrapolationCount;
            if (__int128(t.Get()) > __int128(tn.Get()) + ahead) {
                *value = float(vn + d * (double(ahead) / double(ZuTimeTicksPerSecond)));
                return true;
            }
        }
        *value = float(vn + d * SignedSeconds(tn, t));
        return true;
    }
    return false;
}

float ZuFCurve::EvaluateAt(ZuTime time, int* hint) const
{
    int n = mKeyCount;
    if (n > 1) {
        // Curves with an index and segment records answer from them alone.
        EvaluationCache* cache = mEvaluationCache.load(std::memory_order_acquire);
        float value;
        if (cache && n >= kIndexMinKeys && n <= kSegmentRecordsMaxKeys &&
            cache->EvaluateIndexed(*this, time, hint ? *hint : mSearchHint, &value))
            return value;
        // Inside the keys no extrapolation applies: the segment is evaluated
        // at the index KeyFind gives.
        if (time > KeyGetTime(0) && time < KeyGetTime(n - 1)) {
            // Evaluate has looked at the segments next to the hint.
            Location found = Locate(time, hint, false);
            if (found.mKind != Location::eSegment) {
                int k = found.mKind == Location::eExact ? found.mIndex : found.mKind == Location::eBefore ? 0 : n - 1;
                return KeyGetValue(k);
            }
            int j = found.mIndex;
            return EvaluateBetween(j, *KeyGetPtr(j), *KeyGetPtr(j + 1), time);
        }
        if (KeepSlopeValue(time, &value))
            return value;
    }
    return EvaluateIndex(KeyFindExtrapolated(time, hint));
}

double ZuFCurve::KeyFindExtrapolated(ZuTime t, int* hint) const
{
    int n = mKeyCount;
    if (n == 0)
        return -1.0;
    int& h = hint ? *hint : mSearchHint;
    ZuTime t0 = KeyGetTime(0);
    ZuTime tn = KeyGetTime(n - 1);
    if (t >= t0 && t <= tn)
        return KeyFind(t, &h);
    // Spans are exact in 128 bits, so limits need no rounding.
    __int128 span = __int128(tn.Get()) - t0.Get();
    bool before = t < t0;
    int type = before ? mPreExtrapolation : mPostExtrapolation;
    int64_t repetitions = RepetitionCount(before ? mPreExtrapolationCount : mPostExtrapolationCount);
    bool known = type == eExtrapolationRepetition || type == eExtrapolationMirror || type == eExtrapolationKeepSlope;
    // Constant, unknown types and a span of zero ticks show the end key.
    bool constant = !known || span <= 0;
    if (!constant) {
        if (before) {
            __int128 limit = __int128(t0.Get()) - span * repetitions;
            if (limit <= kTimeMin)
                limit = t0.Get() + ((kTimeMin - t0.Get()) / span + 1) * span;
            constant = limit >= t.Get();
        } else {
            __int128 limit = __int128(tn.Get()) + span * repetitions;
            if (limit > kTimeMax)
                limit = kTimeMax;
            constant = limit <= t.Get();
        }
    }
    if (constant) {
        h = before ? 0 : n - 1;
        return before ? 0.0 : n - 1;
    }
    ZuTime mapped = t;
    if (before) {
        __int128 back = __int128(t0.Get()) - t.Get();
        int64_t rem = -int64_t(back % span); // in (-span, 0]
        bool even = (back / span) % 2 == 0;
        if (type == eExtrapolationRepetition || (type == eExtrapolationMirror && !even))
            mapped = tn + ZuTime(rem);
        else if (type == eExtrapolationMirror)
            mapped = t0 - ZuTime(rem); // reflected at the first key
    } else {
        __int128 ahead = __int128(t.Get()) - tn.Get();
        int64_t rem = int64_t(ahead % span); // in [0, span)
        bool even = (ahead / span) % 2 == 0;
        if (type == eExtrapolationRepetition || (type == eExtrapolationMirror && !even))
            mapped = t0 + ZuTime(rem);
        else if (type == eExtrapolationMirror)
            mapped = tn - ZuTime(rem); // reflected at the last key
    }
    return KeyFind(mapped, &h);
}

// --- Derivatives at a time -----------------------------------------------

double ZuFCurve::SegmentDerivative(int a, double u) const
{
    const Key* ka = KeyGetPtr(a);
    switch (ka->GetInterpolation()) {
    case Key::eInterpolationLinear: {
        double dt = SegmentSeconds(a, a + 1);
        return dt != 0.0 ? (KeyGetValue(a + 1) - ka->GetValue()) / dt : 0.0;
    }
    case Key::eInterpolationCubic: {
        double seconds = SegmentSeconds(a, a + 1);
        float dt = float(seconds);
        float p[4];
        BezierPoints(a, seconds, p);
        float d0 = p[1] - p[0];
        float d1 = p[2] - p[1];
        float d2 = p[3] - p[2];
        double slope = ZuFCurveLerp(ZuFCurveLerp(d0, d1, u), ZuFCurveLerp(d1, d2, u), u);
        return dt != 0.0f ? slope * 3 / dt : 0.0;
    }
    default:
        return 0.0;
    }
}

float ZuFCurve::EvaluateLeftDerivative(ZuTime time, int* hint) const
{
    if (mKeyCount < 2)
        return 0.0f;
    Location at = Locate(time, hint);
    switch (at.mKind) {
    case Location::eExact:
        return KeyGetLeftDerivative(at.mIndex);
    case Location::eSegment:
        return float(SegmentDerivative(at.mIndex, SegmentFraction(at.mIndex, time)));
    default:
        return 0.0f; // outside the keys
    }
}

float ZuFCurve::EvaluateRightDerivative(ZuTime time, int* hint) const
{
    if (mKeyCount < 2)
        return 0.0f;
    Location at = Locate(time, hint);
    switch (at.mKind) {
    case Location::eExact:
        return KeyGetRightDerivative(at.mIndex);
    case Location::eSegment:
        return float(SegmentDerivative(at.mIndex, SegmentFraction(at.mIndex, time)));
    default:
        return 0.0f;
    }
}

// --- Keys over the repetitions -------------------------------------------

int ZuFCurve::KeyGetCountAll() const
{
    if (mKeyCount <= 1)
        return mKeyCount;
    int64_t all = mKeyCount + (RepetitionCount(mPreExtrapolationCount) + RepetitionCount(mPostExtrapolationCount)) *
                                  int64_t(mKeyCount - 1);
    return all > INT_MAX ? INT_MAX : int(all);
}

// The extended index runs over the pre repetitions (m keys each, earliest
// first), the keys, then the post repetitions. In a mirrored repetition the
// one next to the keys is reflected, the next one is not, and so on, as in
// the time mapping of KeyFindExtrapolated.
int ZuFCurve::ResolveAll(int e, int* region, ZuTime* time) const
{
    int n = mKeyCount;
    int m = n - 1;
    int reg = 0;
    int index = 0;
    ZuTime when;
    if (n == 0) {
        if (region)
            *region = 0;
        if (time)
            *time = ZuTime();
        return 0;
    }
    ZuTime t0 = KeyGetTime(0);
    ZuTime tn = KeyGetTime(m);
    ZuTime span = tn - t0;
    int64_t pre = RepetitionCount(mPreExtrapolationCount) * m;
    int64_t post = RepetitionCount(mPostExtrapolationCount) * m;
    if (e < 0) {
        reg = 0;
        index = 0;
        when = t0;
    } else if (e < pre) {
        reg = 1;
        int64_t rep = e / m;
        int o = int(e % m);
        ZuTime start = t0 - span * ZuTime(RepetitionCount(mPreExtrapolationCount) - rep);
        bool reflected = (RepetitionCount(mPreExtrapolationCount) - 1 - rep) % 2 == 0;
        if (mPreExtrapolation == eExtrapolationRepetition ||
            (mPreExtrapolation == eExtrapolationMirror && !reflected)) {
            index = o;
            when = start + (KeyGetTime(o) - t0);
        } else if (mPreExtrapolation == eExtrapolationMirror) {
            index = m - o;
            when = start + (tn - KeyGetTime(index));
        } else {
            index = 0; // constant and other types repeat nothing
            when = t0;
        }
    } else if (e < pre + n) {
        reg = 2;
        index = int(e - pre);
        when = KeyGetTime(index);
    } else if (e < pre + n + post) {
        reg = 3;
        int64_t p = e - pre - n;
        int64_t rep = p / m;
        int o = int(p % m);
        ZuTime start = tn + span * ZuTime(rep);
        bool reflected = rep % 2 == 0;
        if (mPostExtrapolation == eExtrapolationRepetition) {
            index = int((n - pre + e - 1) % m);
            when = start + (KeyGetTime(o + 1) - t0);
        } else if (mPostExtrapolation == eExtrapolationMirror && reflected) {
            index = m - 1 - o;
            when = start + (tn - KeyGetTime(index));
        } else if (mPostExtrapolation == eExtrapolationMirror) {
            index = o + 1;
            when = start + (KeyGetTime(index) - t0);
        } else {
            index = m;
            when = tn;
        }
    } else {
        reg = 4;
        index = m;
        when = tn;
    }
    if (region)
        *region = reg;
    if (time)
        *time = when;
    return index;
}

int ZuFCurve::KeyResolveIndexAll(int extendedIndex, int* region) const
{
    return ResolveAll(extendedIndex, region, nullptr);
}

ZuTime ZuFCurve::KeyGetTimeAll(int extendedIndex) const
{
    ZuTime time;
    ResolveAll(extendedIndex, nullptr, &time);
    return time;
}

// --- Key spacing ---------------------------------------------------------

ZuTime ZuFCurve::GetKeyIntervalStats(ZuTime* smallest, ZuTime* largest) const
{
    ZuTime low = ZuTimeInfinite;
    ZuTime high;
    ZuTime mean = ZuTimeInfinite;
    if (mKeyCount >= 2) {
        ZuTime sum;
        for (int i = 1; i < mKeyCount; ++i) {
            ZuTime interval = KeyGetTime(i) - KeyGetTime(i - 1);
            low = ZuTimeMin(low, interval);
            high = ZuTimeMax(high, interval);
            sum += interval;
        }
        mean = sum / ZuTime(mKeyCount - 1);
    }
    if (smallest)
        *smallest = low;
    if (largest)
        *largest = high;
    return mean;
}

ZuTime ZuFCurve::KeyGetPeriodInfo(bool* regular, ZuTime* period, ZuTime* largest) const
{
    ZuTime low, high;
    ZuTime mean = GetKeyIntervalStats(&low, &high);
    if (regular) {
        ZuTime tolerance;
        tolerance.SetFromSeconds(0.0001);
        *regular = low > mean - tolerance && high < mean + tolerance;
    }
    if (period)
        *period = mean;
    if (largest)
        *largest = high;
    return mean;
}

int ZuFCurve::GetKeyPeriod(ZuTime* firstTime, ZuTime* period) const
{
    int n = mKeyCount;
    ZuTime first = n > 0 ? KeyGetTime(0) : ZuTime();
    ZuTime interval = n > 1 ? KeyGetTime(1) - KeyGetTime(0) : ZuTime();
    if (firstTime)
        *firstTime = first;
    if (period)
        *period = interval;
    int result = n < 2 ? 1 : 2;
    for (int i = 1; i < n; ++i) {
        ZuTime step = KeyGetTime(i) - KeyGetTime(i - 1);
        if (step < interval - ZuTime(1) || step > interval + ZuTime(1))
            result = 1;
        const Key* key = KeyGetPtr(i);
        if (key->GetInterpolation() != KeyGetInterpolation(i - 1))
            return 0;
        if (key->IsCubic() && key->GetTangentMode() != Key::eTangentAuto &&
            key->GetTangentMode() != Key::eTangentAutoBreak)
            return 0;
    }
    return result;
}

// --- Segment extrema -----------------------------------------------------

int ZuFCurve::KeyFindExtremaTimes(int segment, ZuTime* t1, ZuTime* t2) const
{
    if (segment < 0 || segment >= mKeyCount - 1)
        return 0;
    int j = segment;
    double dt = SegmentSeconds(j, j + 1);
    double p0 = KeyGetValue(j);
    double p3 = KeyGetValue(j + 1);
    double p1 = p0 + KeyGetRightDerivative(j) * dt / 3;
    double p2 = p3 - KeyGetLeftDerivative(j + 1) * dt / 3;
    double a = 3 * p3 - 9 * p2 + 9 * p1 - 3 * p0;
    double b = 6 * p2 - 12 * p1 + 6 * p0;
    double c = 3 * p1 - 3 * p0;
    double roots[2];
    int count = 0;
    if (a == 0.0) {
        // The derivative is linear (or constant): at most one root.
        if (b != 0.0)
            roots[count++] = -c / b;
    } else {
        double discriminant = b * b - 4 * a * c;
        if (discriminant == 0.0) {
            roots[count++] = -b / (2 * a);
        } else if (discriminant > 0.0) {
            double root = std::sqrt(discriminant);
            double r1 = (-b - root) / (2 * a);
            double r2 = (-b + root) / (2 * a);
            roots[count++] = std::fmin(r1, r2);
            roots[count++] = std::fmax(r1, r2);
        }
    }
    ZuTime start = KeyGetTime(j);
    ZuTime end = KeyGetTime(j + 1);
    ZuTime found[2];
    int inside = 0;
    for (int i = 0; i < count; ++i) {
        ZuTime offset;
        offset.SetFromSeconds(roots[i] * dt);
        ZuTime when = start + offset;
        if (when > start && when < end)
            found[inside++] = when;
    }
    if (inside > 0 && t1)
        *t1 = found[0];
    if (inside > 1 && t2)
        *t2 = found[1];
    return inside;
}

int ZuFCurve::KeyFindExtremaValues(int segment, float* v1, float* v2) const
{
    return KeyFindExtrema(segment, nullptr, v1, nullptr, v2);
}

int ZuFCurve::KeyFindExtrema(int segment, ZuTime* t1, float* v1, ZuTime* t2, float* v2) const
{
    ZuTime first, second;
    int count = KeyFindExtremaTimes(segment, &first, &second);
    if (count > 0) {
        if (t1)
            *t1 = first;
        if (v1)
            *v1 = Evaluate(first);
    }
    if (count > 1) {
        if (t2)
            *t2 = second;
        if (v2)
            *v2 = Evaluate(second);
    }
    return count;
}
