/*
 * Counts, searches and edits keys over the curves of a node tree, and reads or sets the curves'
 * defaults, colours and extrapolation. The queries pass a lambda to a curve walk and merge the
 * answers of the visited curves into captured locals. Time searches start from the fractional
 * index of KeyFind and then correct it against real key times. Methods that take an array of
 * doubles consume one value per curve in walk order and return the position after the last one
 * used, so calls can be chained. KeyAppendValues relies on KeyFindPrevious to pick Euler angles
 * close to the preceding key.
 */
#include "curves/ZuFCurveNode.h"

#include "base/ZuRotationOrder.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNodeValues.h"
#include "curves/ZuFCurveNodeWalk.h"

#include <climits>
#include <cmath>

namespace {

// The fraction of a key interval that steps off a key in the searches.
constexpr double kKeyStep = 0.000001;

// The index of the key at the time, as IsKey finds it, or -1. With a
// tolerance the nearest key within that fraction of its interval counts.
int KeyIndexAtTime(const ZuFCurve& curve, ZuTime time, int* hint, double tolerance)
{
    int count = curve.KeyGetCount();
    double f = curve.KeyFind(time, hint);
    // The negated test also turns away a NaN index, and on an empty curve f < 0 and f >= 0 cannot
    // both hold, so the result there is -1.
    if (!(f >= 0.0 && f < count))
        return -1;
    double nearest = std::round(f);
    // Without a tolerance only a whole index counts. With tolerance 0.1, an index of 2.95 rounds
    // to 3, lies 0.05 away and gives key 3, while 2.8 gives -1.
    bool onKey = tolerance == 0.0 ? f == std::floor(f) : std::fabs(nearest - f) < tolerance;
    // A time past the last key rounds to the count itself.
    if (!onKey || nearest >= count)
        return -1;
    return int(nearest);
}

// The key after which the search of a time by fractional index lands,
// checked on the times: the fraction cannot tell a key from a time within a
// millionth of an interval of it.
int LatestKeyBefore(const ZuFCurve& curve, ZuTime time)
{
    int count = curve.KeyGetCount();
    // The small step makes a time right on key 3 start from key 2: floor(2.999999) is 2. An index
    // of 3.4 still starts from key 3.
    int index = int(std::floor(curve.KeyFind(time) - kKeyStep));
    // Both clamps keep the guess within -1 to count - 1, so the loops below read existing keys.
    if (index < -1)
        index = -1;
    if (index > count - 1)
        index = count - 1;
    // First forward over keys still earlier than the time, then back over keys at or after it.
    // What remains is the last key strictly before the time, or -1.
    while (index + 1 < count && curve.KeyGetTime(index + 1) < time)
        ++index;
    while (index >= 0 && curve.KeyGetTime(index) >= time)
        --index;
    return index;
}

// The mirror of LatestKeyBefore: the first key strictly after the time, or the key count when
// there is none.
int EarliestKeyAfter(const ZuFCurve& curve, ZuTime time)
{
    int count = curve.KeyGetCount();
    // Stepping up makes a time right on key 3 start from key 4, as ceil(3.000001) is 4; an index
    // of 3.4 also starts from 4.
    int index = int(std::ceil(curve.KeyFind(time) + kKeyStep));
    if (index < 0)
        index = 0;
    if (index > count)
        index = count;
    // Back while the key before is also later than the time, then forward over keys at or before
    // it, so a key exactly at the time is passed over.
    while (index > 0 && curve.KeyGetTime(index - 1) > time)
        --index;
    while (index < count && curve.KeyGetTime(index) <= time)
        ++index;
    return index;
}

ZuFCurveKey FlatAutoKey(ZuTime time, float value)
{
    ZuFCurveKey key;
    key.Set(time, value, ZuFCurveKey::eInterpolationCubic, ZuFCurveKey::eTangentAuto, 0.0f, 0.0f, 0,
            ZuFCurveKey::kDefaultWeightValue, ZuFCurveKey::kDefaultWeightValue, 0.0f, 0.0f);
    return key;
}

} // namespace

// --- Counting -------------------------------------------------------------------------

void ZuFCurveNode::KeyCountStatistics(int* curves, int* keys, int* minimum, int* maximum) const
{
    *curves = 0;
    *keys = 0;
    *minimum = INT_MAX;
    *maximum = INT_MIN;
    // Curves with 2, 5 and 0 keys give 3 curves, 7 keys, minimum 0 and maximum 5. If no curve is
    // visited the minimum stays INT_MAX and the maximum INT_MIN, so check the curve count before
    // using them.
    ZuForEachCurve(*this, [&](const ZuFCurve& curve) {
        int n = curve.KeyGetCount();
        ++*curves;
        *keys += n;
        if (n < *minimum)
            *minimum = n;
        if (n > *maximum)
            *maximum = n;
    });
}

int ZuFCurveNode::GetUpdateStamp() const
{
    // Stamps wrap; so does their sum.
    uint32_t sum = 0;
    ZuForEachCurve(*this, [&](const ZuFCurve& curve) { sum += uint32_t(curve.GetUpdateStamp()); });
    return int(sum);
}

int ZuFCurveNode::GetKeyUpdateStamp() const
{
    // Summed unsigned because signed overflow would be undefined. Here the walk is told to include
    // layers.
    uint32_t sum = 0;
    ZuForEachMaskedCurve(*this, nullptr, true,
                         [&](const ZuFCurve& curve) { sum += uint32_t(curve.GetKeyUpdateStamp()); });
    return int(sum);
}

// A leaf is a node without children. A curve missing on an inner node does not matter, as inner
// nodes just pass the question down.
bool ZuFCurveNode::AllLeavesHaveCurves() const
{
    if (mChildren.GetCount() == 0)
        return mCurve != nullptr;
    for (int i = 0; i < mChildren.GetCount(); ++i)
        if (!mChildren[i]->AllLeavesHaveCurves())
            return false;
    return true;
}

bool ZuFCurveNode::HasSampledZeroAutoCurve(ZuTime period) const
{
    bool found = false;
    ZuForEachCurve(*this, [&](const ZuFCurve& curve) {
        // Later visits must do nothing once a curve has qualified, or the next curve would
        // overwrite the result with false.
        if (found)
            return;
        ZuTime smallest;
        ZuTime mean = curve.GetKeyIntervalStats(&smallest, nullptr);
        // A mean equal to the smallest interval is the test for even spacing: intervals of 10 and
        // 10 pass, while 10 and 20 have mean 15 against smallest 10 and fail.
        found = mean == smallest && mean <= period && curve.HasZeroAutoKeys();
    });
    return found;
}

// --- Intervals and key times ---------------------------------------------------------------

bool ZuFCurveNode::GetKeyInterval(ZuTime* first, ZuTime* last) const
{
    // Both arguments are widened, not set, so the caller must fill them in first. Keys from 10 to
    // 50 turn a range of 20 to 40 into 10 to 50. Curves without keys are passed over, and without
    // any key the arguments stay as they were.
    bool any = false;
    ZuForEachMaskedCurve(*this, nullptr, true, [&](const ZuFCurve& curve) {
        int n = curve.KeyGetCount();
        if (n == 0)
            return;
        any = true;
        *first = ZuTimeMin(*first, curve.KeyGetTime(0));
        *last = ZuTimeMax(*last, curve.KeyGetTime(n - 1));
    });
    return any;
}

bool ZuFCurveNode::GetAnimationInterval(ZuTime* start, ZuTime* stop) const
{
    // Collected in locals that start as an inverted, empty range, so the caller's interval changes
    // only after keys were found.
    ZuTime first = ZuTimeInfinite, last = ZuTimeMinusInfinite;
    if (!GetKeyInterval(&first, &last))
        return false;
    *start = ZuTimeMin(*start, first);
    *stop = ZuTimeMax(*stop, last);
    return true;
}

// Sets the range instead of widening it. Without keys the result is inverted, with first at plus
// infinity and last at minus infinity.
void ZuFCurveNode::GetKeyIntervalOnly(ZuTime* first, ZuTime* last) const
{
    *first = ZuTimeInfinite;
    *last = ZuTimeMinusInfinite;
    GetKeyInterval(first, last);
}

// The key passed in takes part in the comparison, so start from null for a fresh search, or keep
// the pointer between calls to search several trees. On equal times the key found earlier stays.
void ZuFCurveNode::FindFirstKey(ZuFCurveKey** key, const char* mask, bool withLayers) const
{
    ZuForEachMaskedCurve(*this, mask, withLayers, [&](ZuFCurve& curve) {
        if (curve.KeyGetCount() == 0)
            return;
        ZuFCurveKey* candidate = curve.KeyGetPtr(0);
        if (!*key || candidate->GetTime() < (*key)->GetTime())
            *key = candidate;
    });
}

// The counterpart of FindFirstKey, with the same use of the incoming key; it compares the last key
// of each visited curve.
void ZuFCurveNode::FindLastKey(ZuFCurveKey** key, const char* mask, bool withLayers) const
{
    ZuForEachMaskedCurve(*this, mask, withLayers, [&](ZuFCurve& curve) {
        int n = curve.KeyGetCount();
        if (n == 0)
            return;
        ZuFCurveKey* candidate = curve.KeyGetPtr(n - 1);
        if (!*key || candidate->GetTime() > (*key)->GetTime())
            *key = candidate;
    });
}

ZuTime* ZuFCurveNode::GetFirstKeyTime(ZuTime* out, const char* mask, bool withLayers) const
{
    // With no key the answer is minus infinity here and plus infinity in GetLastKeyTime, the
    // opposite ends from those GetKeyIntervalOnly leaves.
    ZuFCurveKey* key = nullptr;
    FindFirstKey(&key, mask, withLayers);
    *out = key ? key->GetTime() : ZuTimeMinusInfinite;
    return out;
}

ZuTime* ZuFCurveNode::GetLastKeyTime(ZuTime* out, const char* mask, bool withLayers) const
{
    ZuFCurveKey* key = nullptr;
    FindLastKey(&key, mask, withLayers);
    *out = key ? key->GetTime() : ZuTimeInfinite;
    return out;
}

// The latest key strictly before the time over the masked curves, layers left out. With keys at 0,
// 10, 20 and at 5, 15, a time of 15 gives 10. When nothing is earlier the time itself comes back,
// which a caller can detect by comparing.
ZuTime* ZuFCurveNode::KeyFindPrevious(ZuTime* out, ZuTime time, const char* mask) const
{
    bool found = false;
    ZuTime best;
    ZuForEachMaskedCurve(*this, mask, false, [&](const ZuFCurve& curve) {
        if (curve.KeyGetCount() == 0)
            return;
        int index = LatestKeyBefore(curve, time);
        if (index < 0)
            return;
        ZuTime t = curve.KeyGetTime(index);
        if (!found || t > best)
            best = t;
        found = true;
    });
    *out = found ? best : time;
    return out;
}

// The earliest key strictly after the time; the keys 0, 10, 20 and 5, 15 give 15 for a time of 10.
// Here too the time itself means that none was found.
ZuTime* ZuFCurveNode::KeyFindNext(ZuTime* out, ZuTime time, const char* mask, bool withLayers) const
{
    bool found = false;
    ZuTime best;
    ZuForEachMaskedCurve(*this, mask, withLayers, [&](const ZuFCurve& curve) {
        int n = curve.KeyGetCount();
        if (n == 0)
            return;
        int index = EarliestKeyAfter(curve, time);
        if (index >= n)
            return;
        ZuTime t = curve.KeyGetTime(index);
        if (!found || t < best)
            best = t;
        found = true;
    });
    *out = found ? best : time;
    return out;
}

int ZuFCurveNode::IsKey(ZuTime time, int* hint, const char* mask, double tolerance, double minimum,
                        double maximum) const
{
    int examined = 0, counted = 0;
    ZuForEachMaskedCurve(*this, mask, false, [&](const ZuFCurve& curve) {
        ++examined;
        int index = KeyIndexAtTime(curve, time, hint, tolerance);
        if (index < 0)
            return;
        // A key whose value lies outside minimum to maximum counts as no key.
        double value = curve.KeyGetValue(index);
        if (value >= minimum && value <= maximum)
            ++counted;
    });
    // 2 means that every curve visited has a matching key, 1 that some have, 0 that none has.
    // Visiting no curve leaves both counts at zero and so gives 2.
    if (counted == examined)
        return 2;
    return counted > 0 ? 1 : 0;
}

// --- Editing over the tree ----------------------------------------------------------------

bool ZuFCurveNode::KeyRemoveAt(ZuTime time, const char* mask, double tolerance)
{
    bool removed = false;
    if (mCurve && (!mask || mask[0])) {
        int index = KeyIndexAtTime(*mCurve, time, nullptr, tolerance);
        // The call stands left of the || so that it runs whatever was removed before; the loop
        // over the children depends on the same order.
        if (index >= 0)
            removed = mCurve->KeyRemoveAt(index) || removed;
    }
    for (int i = 0; i < mChildren.GetCount(); ++i)
        if (!mask || mask[i])
            removed = mChildren[i]->KeyRemoveAt(time, mask ? mask + i : nullptr, tolerance) || removed;
    // Cached values may rest on the removed keys. As the result travels up the recursion, each
    // level that saw a removal asks for its own reset.
    if (removed)
        (mParent ? mParent->mBaseLayer : mBaseLayer)->ResetCache(0, true);
    return removed;
}

void ZuFCurveNode::KeyRemoveBetween(ZuTime start, ZuTime stop)
{
    ZuForEachCurve(*this, [&](ZuFCurve& curve) { curve.KeyRemoveBetween(start, stop); });
}

// The array must hold one value per visited curve. The lambda advances the captured pointer, which
// is then returned.
const double* ZuFCurveNode::KeyAddAt(ZuTime time, const double* values)
{
    ZuForEachCurve(*this, [&](ZuFCurve& curve) { curve.KeyInsert(time, FlatAutoKey(time, float(*values++))); });
    return values;
}

const double* ZuFCurveNode::KeyAppendValues(ZuTime time, const double* values, bool closestEuler)
{
    if (mCurve)
        mCurve->KeyAppend(time, float(*values++));
    // Only a node whose three children hold one curve each takes three
    // angles; any other shape appends its values as they are.
    if (closestEuler && !mCurve && mChildren.GetCount() == 3 && GetCurveCount() == 3) {
        // The adjusted angles go into a local array, so the caller's values stay untouched.
        double moved[3];
        ClosestToPreviousKey(moved, values, time);
        const double* p = moved;
        // The children get false because the three angles were already adjusted together; one
        // angle alone cannot be.
        for (int i = 0; i < 3; ++i)
            p = mChildren[i]->KeyAppendValues(time, p, false);
        // Counted on the caller's array, since p points into the local copy.
        return values + 3;
    }
    for (int i = 0; i < mChildren.GetCount(); ++i)
        values = mChildren[i]->KeyAppendValues(time, values, false);
    return values;
}

void ZuFCurveNode::ClosestToPreviousKey(double out[3], const double in[3], ZuTime time) const
{
    if (mCurve || mChildren.GetCount() != 3)
        return;
    // When no key is earlier, KeyFindPrevious hands back the time itself, and the reference is
    // then the curves' value at that time.
    ZuTime previous;
    KeyFindPrevious(&previous, time, nullptr);
    // At least three slots, because ClosestEuler is given three reference angles, and more when
    // the tree has more curves to evaluate.
    int n = GetCurveCount();
    ZuFCurveNodeValues reference(n > 3 ? n : 3);
    if (!reference.Data())
        return;
    EvaluateCurves(reference.Data(), previous, nullptr);
    ZuRotationOrder(mRotationOrder).ClosestEuler(out, in, reference.Data());
}

// Walks in the same order as SetDefaultValues, so an array filled here can be handed back there.
double* ZuFCurveNode::GetDefaultValues(double* out) const
{
    ZuForEachCurve(*this, [&](const ZuFCurve& curve) { *out++ = curve.GetValue(); });
    return out;
}

const double* ZuFCurveNode::SetDefaultValues(const double* values)
{
    ZuForEachCurve(*this, [&](ZuFCurve& curve) { curve.SetDefaultValue(float(*values++)); });
    return values;
}

const float* ZuFCurveNode::GetColor() const
{
    return mCurve ? mCurve->GetColor() : nullptr;
}

void ZuFCurveNode::SetColor(const float* color)
{
    if (mCurve)
        mCurve->SetColor(color);
}

// The shared path of the four extrapolation setters, which differ in the member function they
// pass. It affects this node's own curve alone, and false means that there is no curve or that a
// respected lock prevented the change.
bool ZuFCurveNode::SetCurveSetting(void (ZuFCurve::*setter)(int), int value, bool respectLock)
{
    if (!mCurve || (respectLock && IsLocked()))
        return false;
    (mCurve->*setter)(value);
    return true;
}

bool ZuFCurveNode::SetPreExtrapolation(int type, bool respectLock)
{
    return SetCurveSetting(&ZuFCurve::SetPreExtrapolation, type, respectLock);
}

bool ZuFCurveNode::SetPreExtrapolationCount(int count, bool respectLock)
{
    return SetCurveSetting(&ZuFCurve::SetPreExtrapolationCount, count, respectLock);
}

bool ZuFCurveNode::SetPostExtrapolation(int type, bool respectLock)
{
    return SetCurveSetting(&ZuFCurve::SetPostExtrapolation, type, respectLock);
}

bool ZuFCurveNode::SetPostExtrapolationCount(int count, bool respectLock)
{
    return SetCurveSetting(&ZuFCurve::SetPostExtrapolationCount, count, respectLock);
}
