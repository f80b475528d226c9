#include "curves/ZuFCurveFilterConstantKeyReducer.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveLayerValues.h"
#include "curves/ZuFCurveNode.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

const char* const kMessages[ZuFCurveFilterConstantKeyReducer::eErrorCount] = {"No key", "Left unchanged"};

enum class EChannelKind
{
    eTranslation,
    eRotation,
    eScaling,
    eOther,
};

bool IsNamed(const char* name, const char* shortName, const char* longName)
{
    return name && (std::strcmp(name, shortName) == 0 || std::strcmp(name, longName) == 0);
}

EChannelKind ChannelKind(const char* name, const char* parentName)
{
    auto either = [&](const char* shortName, const char* longName) {
        return IsNamed(name, shortName, longName) || IsNamed(parentName, shortName, longName);
    };
    if (either("R", "Lcl Rotation"))
        return EChannelKind::eRotation;
    if (either("S", "Lcl Scaling"))
        return EChannelKind::eScaling;
    if (either("T", "Lcl Translation"))
        return EChannelKind::eTranslation;
    return EChannelKind::eOther;
}

// The keys as the run-by-run removal leaves them, without moving the tail of
// the curve for each run: the keys still to be examined stay in place, and
// the kept keys above the last removed run gather at the top of the storage,
// in order. The gap between the two closes once, at the end. The tangent
// reads and writes that look across the gap run on a copy of the keys around
// it; they look at most two keys to each side.
class KeptKeys
{
public:
    static constexpr int kReach = 4;

    KeptKeys(ZuFCurve& curve, int last)
        : mCurve(curve), mStored(curve.KeyGetCount()), mLower(last), mUpper(mStored - 1 - last)
    {
    }

    int Count() const { return mLower + 1 + mUpper; }
    // The highest key still in place; every key up to it is where it was.
    int Lower() const { return mLower; }
    // Whether a run went: until then every key is where it was.
    bool Moved() const { return mRemoved; }
    // False when the scratch curve has no room.
    bool Reserve() { return mScratch.ResizeKeyBuffer(2 * kReach + 1); }

    // The keys above top join the kept ones at the top of the storage.
    void Keep(int top)
    {
        for (; mLower > top; --mLower, ++mUpper) {
            int to = mStored - mUpper - 1;
            if (to != mLower)
                *mCurve.KeyGetPtr(to) = *mCurve.KeyGetPtr(mLower);
        }
    }

    // Keys top + 1 to Lower() go; those above them must have been kept.
    void Drop(int top)
    {
        mLower = top;
        mRemoved = true;
    }

    // Copies keys lo to hi into the scratch curve, which then stands for them.
    ZuFCurve& Load(int lo, int hi)
    {
        int n = hi - lo + 1;
        mScratch.KeyBatchBegin(n);
        for (int j = 0; j < n; ++j)
            *mScratch.KeyGetPtr(j) = *Key(lo + j);
        mScratch.KeyBatchEnd(n);
        return mScratch;
    }

    void Store(int lo, int hi)
    {
        for (int j = 0; j <= hi - lo; ++j)
            *Key(lo + j) = *mScratch.KeyGetPtr(j);
    }

    // Removes keys start to top, and gives the key above them the left
    // tangent it had, as KeyRemove does.
    void RemoveRun(int start, int top)
    {
        Keep(top);
        if (mUpper == 0) {
            Drop(start - 1);
            return;
        }
        int index = top + 1;
        int lo = std::max(0, index - kReach);
        int hi = std::min(Count() - 1, index + kReach);
        ZuFCurveTangentInfo left = Load(lo, hi).KeyGetLeftTangentInfo(index - lo);
        Drop(start - 1);
        index = start;
        lo = std::max(0, index - kReach);
        hi = std::min(Count() - 1, index + kReach);
        Load(lo, hi).KeySetLeftTangentInfo(index - lo, left);
        Store(lo, hi);
    }

    // Closes the gap, announcing the removal over the indices given.
    void Finish(int firstRemoved, int lastRemoved)
    {
        if (!mRemoved)
            return;
        mCurve.KeyBatchBegin(mStored);
        int from = mStored - mUpper;
        for (int j = 0; j < mUpper; ++j)
            *mCurve.KeyGetPtr(mLower + 1 + j) = *mCurve.KeyGetPtr(from + j);
        mCurve.CallbackAddEvent(ZuFCurveEvent::eKeyRemoved, firstRemoved);
        mCurve.CallbackAddEvent(ZuFCurveEvent::eKeyRemoved, lastRemoved);
        mCurve.KeyBatchEnd(Count());
        mCurve.KeyShrink();
    }

    // The key at an index of the curve as the removals so far left it.
    const ZuFCurveKey* At(int index) const { return std::as_const(mCurve).KeyGetPtr(Slot(index)); }

private:
    int Slot(int index) const { return index <= mLower ? index : mStored - mUpper + (index - mLower - 1); }
    ZuFCurveKey* Key(int index) { return mCurve.KeyGetPtr(Slot(index)); }

    ZuFCurve& mCurve;
    ZuFCurve mScratch;
    int mStored;
    int mLower;
    int mUpper;
    bool mRemoved = false;
};

enum class EFlatness
{
    eFlat,
    eNotFlat,
    // A cubic key whose automatic bit comes with other tangent bits: its
    // parameters come from its slopes, which the curve alone computes.
    eAsk,
};

// ZuFCurve::KeyIsFlat of a cubic key read from its record and the record
// before it (null for the first key): both automatic parameters 0, neither
// side weighted.
EFlatness CubicFlatness(const ZuFCurveKey& key, const ZuFCurveKey* previous, bool last)
{
    using Key = ZuFCurveKey;
    const uint32_t flags = key.GetFlags();
    if (!(flags & Key::eTangentAuto))
        return EFlatness::eNotFlat;
    const int mode = key.GetTangentMode();
    if (mode != Key::eTangentAuto && mode != Key::eTangentAutoBreak)
        return EFlatness::eAsk;
    if (key.GetDataFloat(0) != 0.0f)
        return EFlatness::eNotFlat;
    if (previous) {
        const int before = previous->GetInterpolation();
        if (before == Key::eInterpolationLinear)
            return EFlatness::eNotFlat;
        if (before != Key::eInterpolationConstant && previous->GetDataFloat(1) != 0.0f)
            return EFlatness::eNotFlat;
        if (previous->GetFlags() & Key::eWeightedNextLeft)
            return EFlatness::eNotFlat;
    }
    if (!last && (flags & Key::eWeightedRight))
        return EFlatness::eNotFlat;
    return EFlatness::eFlat;
}

} // namespace

ZuFCurveFilterConstantKeyReducer::ZuFCurveFilterConstantKeyReducer()
    : ZuFCurveFilter("Constant Key Reducer", kMessages, eErrorCount)
{
    Reset();
}

void ZuFCurveFilterConstantKeyReducer::Reset()
{
    mSecondaryPrecision = kDefaultPrecision;
    mValuePrecision = kDefaultPrecision;
    mTranslationPrecision = kDefaultPrecision;
    mRotationPrecision = kDefaultPrecision;
    mScalingPrecision = kScalingPrecision;
    mDefaultPrecision = kDefaultPrecision;
    mReservedFlag = false;
    mKeepOneKey = false;
    ZuFCurveFilter::Reset();
}

bool ZuFCurveFilterConstantKeyReducer::IsConstantKeyWindow(const ZuFCurve& curve, int i, int first, int last,
                                                           float low, float high)
{
    for (int k = i + 2; k >= i - 2; --k) {
        if (k < first || k > last)
            continue;
        if (curve.KeyGetInterpolation(k) == ZuFCurveKey::eInterpolationCubic && !curve.KeyIsFlat(k))
            return false;
        // Written so that a NaN value fails the band instead of passing it.
        float v = curve.KeyGetValue(k);
        if (!(v >= low && v <= high))
            return false;
    }
    return true;
}

bool ZuFCurveFilterConstantKeyReducer::Apply(ZuFCurve& curve)
{
    if (curve.KeyGetCount() == 0)
        return Fail(eErrorNoKey, "ConstantKeyReducer, No key to be filtered.");
    const double p = mValuePrecision;
    int first = GetStartKeyIndex(curve);
    int last = GetStopKeyIndex(curve);
    // The runs go from the last key down, each removal seen by the windows
    // of the keys below it, in one pass over the keys.
    KeptKeys keys(curve, last);
    if (!keys.Reserve())
        return FailCode(eErrorLeftUnchanged);
    const int above = curve.KeyGetCount() - 1 - last;
    int firstRemoved = -1, lastRemoved = -1;
    // The window's answer does not depend on the order of its tests: the
    // values, cheapest and most often failing, come first, then the keys'
    // flatness, read from their records.
    auto constantAt = [&](int i, float low, float high) {
        int windowLast = keys.Count() - 1 - above;
        int lo = std::max(first, i - 2);
        int hi = std::min(windowLast, i + 2);
        for (int k = hi; k >= lo; --k) {
            // Written so that a NaN value fails the band instead of passing it.
            float v = keys.At(k)->GetValue();
            if (!(v >= low && v <= high))
                return false;
        }
        bool ask = false;
        for (int k = hi; k >= lo && !ask; --k) {
            const ZuFCurveKey* key = keys.At(k);
            if (!key->IsCubic())
                continue;
            EFlatness flatness = CubicFlatness(*key, k > 0 ? keys.At(k - 1) : nullptr, k == keys.Count() - 1);
            if (flatness == EFlatness::eNotFlat)
                return false;
            ask = flatness == EFlatness::eAsk;
        }
        if (!ask)
            return true;
        // Below the gap, and before any removal, the keys are where they are.
        if (!keys.Moved() || i + 2 < keys.Lower())
            return IsConstantKeyWindow(curve, i, first, windowLast, low, high);
        int from = std::max(0, i - KeptKeys::kReach);
        int to = std::min(keys.Count() - 1, i + KeptKeys::kReach);
        return IsConstantKeyWindow(keys.Load(from, to), i - from, first - from, windowLast - from, low, high);
    };
    int i = last;
    while (i >= first) {
        double v = curve.KeyGetValue(i);
        float low = float(v - p);
        float high = float(v + p);
        // On varying values most windows fail at their first test, the key
        // two above, still in place: the key is passed over at once.
        const int top = i + 2;
        if (top <= keys.Lower() && top <= keys.Count() - 1 - above) {
            const float t = std::as_const(curve).KeyGetPtr(top)->GetValue();
            if (!(t >= low && t <= high)) {
                --i;
                continue;
            }
        }
        int run = 0, runStart = i;
        while (i >= first) {
            bool constant = constantAt(i, low, high);
            // The failing key does not become the reference of the next run.
            --i;
            if (!constant)
                break;
            ++run;
            runStart = i + 1;
        }
        if (run == 0)
            continue;
        if (run != keys.Count()) {
            int top = runStart + run - 1;
            keys.RemoveRun(runStart, top);
            if (lastRemoved < 0)
                lastRemoved = top;
            firstRemoved = runStart;
        } else if (mKeepOneKey) {
            // Only the first run can hold every key: nothing has moved yet.
            curve.KeyRemove(first + 1, last);
        } else {
            float value = curve.KeyGetValue(0);
            curve.KeyClear();
            curve.SetDefaultValue(value);
        }
    }
    keys.Finish(firstRemoved, lastRemoved);
    return true;
}

bool ZuFCurveFilterConstantKeyReducer::Apply(ZuFCurve** curves, int count)
{
    return ApplyCurvesDefault(curves, count);
}

double ZuFCurveFilterConstantKeyReducer::PrecisionForChannel(const char* name, const char* parentName) const
{
    switch (ChannelKind(name, parentName)) {
    case EChannelKind::eTranslation:
        return mTranslationPrecision;
    case EChannelKind::eRotation:
        return mRotationPrecision;
    case EChannelKind::eScaling:
        return mScalingPrecision;
    case EChannelKind::eOther:
        break;
    }
    return mDefaultPrecision;
}

bool ZuFCurveFilterConstantKeyReducer::Apply(ZuFCurveNode& node, bool recursive)
{
    if (NodeKeysAllOfInterpolation(&node, ZuFCurveKey::eInterpolationConstant, false))
        return false;
    const ZuFCurveNode* parent = node.GetParent();
    double precision = PrecisionForChannel(node.GetName(), parent ? parent->GetName() : "");
    double savedSecondary = mSecondaryPrecision;
    double savedValue = mValuePrecision;
    // A precision chosen above stays for the deeper descendants: it no
    // longer equals the default.
    if (mSecondaryPrecision == kDefaultPrecision)
        mSecondaryPrecision = precision;
    if (mValuePrecision == kDefaultPrecision)
        mValuePrecision = precision;
    bool result = ApplyNodeDefault(node, recursive);
    mSecondaryPrecision = savedSecondary;
    mValuePrecision = savedValue;
    return result;
}
