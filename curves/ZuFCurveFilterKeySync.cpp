/*
 * Merges the key times of several curves in one forward sweep. Each round takes the earliest key
 * time not yet handled, asks every curve for a key there and moves each curve's index past it,
 * until the span or the keys run out. The values come from copies taken beforehand. The NeedApply
 * forms test without changing a curve, and the node forms gather the children's curves into a
 * fixed array before calling the array forms, so the count check must come before that array is
 * filled.
 */
#include "curves/ZuFCurveFilterKeySync.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "curves/ZuFCurveTools.h"

namespace {

const char* const kMessages[ZuFCurveFilterKeySync::eErrorCount] = {
    "No key", "Left unchanged", "Multiple key count", "Unsynched keys", "Too many curves",
};

const char* const kNothingChangedText = "KeySyncFilter, No key were changed by filter.";

} // namespace

ZuFCurveFilterKeySync::ZuFCurveFilterKeySync() : ZuFCurveFilter("FCurve Key Synchronizer", kMessages, eErrorCount)
{
    SetStartTime(ZuTimeMinusInfinite);
    SetStopTime(ZuTimeInfinite);
}

bool ZuFCurveFilterKeySync::NothingChanged()
{
    return Fail(eErrorLeftUnchanged, kNothingChangedText);
}

bool ZuFCurveFilterKeySync::CheckCount(int count)
{
    if (count > kMaxCurveCount)
        return Fail(eErrorTooManyCurves, "KeySyncFilter, Curve count is too mush. No support above 20 curves..");
    return true;
}

bool ZuFCurveFilterKeySync::CheckGroup(ZuFCurve* const* curves, int count)
{
    if (!CheckCount(count))
        return false;
    for (int i = 0; i < count; ++i)
        if (!curves[i])
            return NothingChanged();
    return true;
}

bool ZuFCurveFilterKeySync::CollectChildCurves(const ZuFCurveNode& node, ZuFCurve** curves, int& count)
{
    count = node.GetCount();
    if (!CheckCount(count))
        return false;
    for (int i = 0; i < count; ++i) {
        curves[i] = node.Get(i)->GetFCurve();
        if (!curves[i])
            return NothingChanged();
    }
    return true;
}

bool ZuFCurveFilterKeySync::NeedApply(ZuFCurve&)
{
    return NothingChanged();
}

// All keys are compared, also those outside the span. Equal counts are established first, so that
// one index can be read on every curve.
bool ZuFCurveFilterKeySync::NeedApply(ZuFCurve** curves, int count)
{
    if (!CheckGroup(curves, count) || count < 2)
        return false;
    int n = curves[0]->KeyGetCount();
    for (int k = 1; k < count; ++k)
        if (curves[k]->KeyGetCount() != n) {
            Fail(eErrorMultipleKeyCount, "KeySyncFilter, Key count is different in the Curves to be filtered.");
            return true;
        }
    for (int j = 0; j < n; ++j)
        for (int k = 1; k < count; ++k)
            if (curves[k]->KeyGetTime(j) != curves[0]->KeyGetTime(j)) {
                Fail(eErrorUnsynchedKeys, "KeySyncFilter, keys are not synchronized.");
                return true;
            }
    return false;
}

bool ZuFCurveFilterKeySync::NeedApply(ZuFCurveNode& node, bool)
{
    ZuFCurve* curves[kMaxCurveCount];
    int count = 0;
    return CollectChildCurves(node, curves, count) && NeedApply(curves, count);
}

bool ZuFCurveFilterKeySync::Apply(ZuFCurve&)
{
    return NothingChanged();
}

bool ZuFCurveFilterKeySync::Apply(ZuFCurve** curves, int count)
{
    if (count < 2)
        return NothingChanged();
    if (!CheckGroup(curves, count))
        return false;
    // The copies are the value sources while the curves receive the keys.
    ZuFCurve copies[kMaxCurveCount];
    // A first size for the buffers; the union can be larger, as keys at 0 and 10 with a key at 5
    // make three.
    int largest = 0;
    for (int i = 0; i < count; ++i) {
        if (!copies[i].CopyFrom(*curves[i], true))
            return NothingChanged();
        if (curves[i]->KeyGetCount() > largest)
            largest = curves[i]->KeyGetCount();
    }
    // Next key of each curve still to be met; found on the times themselves,
    // and moved past each key time as it is handled, so that no step in time
    // is taken that could wrap at the ends of the time line.
    int next[kMaxCurveCount];
    // Search positions are kept apart because the curves gain keys while the copies do not.
    int hints[kMaxCurveCount];
    int valueHints[kMaxCurveCount];
    for (int i = 0; i < count; ++i) {
        curves[i]->ResizeKeyBuffer(largest);
        // No return lies between here and the KeyModifyEnd calls, so each begin has its end.
        curves[i]->KeyModifyBegin();
        next[i] = ZuFCurveFirstKeyFrom(*curves[i], GetStartTime(), false);
        hints[i] = -1;
        valueHints[i] = -1;
    }
    for (;;) {
        bool found = false;
        ZuTime t = ZuTimeInfinite;
        // A key at ZuTimeInfinite stands for no key: no curve can be given one.
        for (int i = 0; i < count; ++i)
            if (next[i] < curves[i]->KeyGetCount() && curves[i]->KeyGetTime(next[i]) < t) {
                t = curves[i]->KeyGetTime(next[i]);
                found = true;
            }
        // A key exactly at the stop time is still handled.
        if (!found || t > GetStopTime())
            break;
        for (int i = 0; i < count; ++i) {
            // With keys at 0 and 10 on one curve and 5 on the other, the rounds are 0, 5 and 10.
            // At 5 the first curve gets index 1 and next becomes 2, where its key at 10 has moved.
            int index = curves[i]->KeyAddKeepShape(t, &hints[i]);
            if (index >= 0)
                curves[i]->KeySetValue(index, copies[i].Evaluate(t, &valueHints[i]));
            // If no key could be added, next still passes t; otherwise the same time would be
            // found again without end.
            next[i] = index >= 0 ? index + 1 : ZuFCurveFirstKeyFrom(*curves[i], t, true);
        }
    }
    for (int i = 0; i < count; ++i)
        curves[i]->KeyModifyEnd();
    return true;
}

bool ZuFCurveFilterKeySync::Apply(ZuFCurveNode& node, bool)
{
    ZuFCurve* curves[kMaxCurveCount];
    int count = 0;
    return CollectChildCurves(node, curves, count) && Apply(curves, count);
}
