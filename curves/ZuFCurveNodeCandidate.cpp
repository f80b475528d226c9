/*
 * Holds a provisional value for a channel and its children at a given time, until it is keyed.
 * SetCandidate stores the wanted total in the base node's cache. TransferCandidate and
 * KeyCandidate have ComputeLayerValue turn that total into one layer's share and write it into
 * that layer's curves, and KeyCandidate then makes keys of it. mCandidateState records whether the
 * total is only in the cache (set) or also in curves (transferred), while mCacheState says whether
 * the cache may be read. SetCandidateOnLayerAt clears both, so a caller that still needs the
 * cached total has to restore them.
 */
#include "curves/ZuFCurveNode.h"

#include "base/ZuRotationOrder.h"
#include "base/ZugeQuaternion.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNodeValues.h"
#include "curves/ZuFCurveTreeStamp.h"

// --- Forms of the values -------------------------------------------------------------

bool ZuFCurveNode::CacheShapeMatches() const
{
    // A quaternion node on layer 0 caches its four components rather than its Euler angles, so
    // with an own curve the cache must hold 1 + 4 = 5 values.
    int own = mCurve ? 1 : 0;
    if (IsQuaternionForm() && mLayerId == 0)
        return mCachedCount == own + 4;
    return mCachedCount == GetValueCount();
}

// Evaluation form to layer form: a quaternion channel's three Euler angles
// become its quaternion. Neither side is read or written past its end.
const double* ZuFCurveNode::ValuesToLayerForm(const double* in, const double* inEnd, double*& out,
                                              double* outEnd) const
{
    // The own value comes first. It is consumed even when the output is full, so the returned
    // pointer still marks where the next channel's values begin.
    if (mCurve && in < inEnd) {
        if (out < outEnd)
            *out++ = *in;
        ++in;
    }
    if (IsQuaternionForm() && mLayerId == 0) {
        // The identity rotation stands in when fewer than three angles are left. With an own
        // curve, four input values (1 + 3) become five output values (1 + 4).
        double q[4] = {0.0, 0.0, 0.0, 1.0};
        if (inEnd - in >= 3)
            ZugeEulerXYZToQuaternion(q, in);
        in = inEnd - in >= 3 ? in + 3 : inEnd;
        for (int i = 0; i < 4 && out < outEnd; ++i)
            *out++ = q[i];
        return in;
    }
    // An Euler layer takes its children's values as one flat run, with no conversion inside the
    // children. The run's length is the sum of their evaluation counts.
    if (mLayerType == eLayerEuler) {
        int n = 0;
        for (int i = 0; i < mChildren.GetCount(); ++i)
            n += mChildren[i]->GetValueCount();
        for (int i = 0; i < n && in < inEnd; ++i, ++in)
            if (out < outEnd)
                *out++ = *in;
        return in;
    }
    // Other layer types let each child convert its own part, with both cursors running on from
    // child to child.
    for (int i = 0; i < mChildren.GetCount(); ++i)
        in = mChildren[i]->ValuesToLayerForm(in, inEnd, out, outEnd);
    return in;
}

// Out must have room for the node's full layer form, since neutral values are written first. Slots
// that a short cache does not reach keep them. A quaternion cache on layer 0 is already in layer
// form and is copied as it stands.
void ZuFCurveNode::CacheToLayerForm(double* out, int count) const
{
    GetNeutralValues(out);
    if (IsQuaternionForm() && mLayerId == 0) {
        for (int i = 0; i < mCachedCount && i < count; ++i)
            out[i] = mCachedValues[i];
        return;
    }
    ValuesToLayerForm(mCachedValues, mCachedValues + mCachedCount, out, out + count);
}

// --- Setting candidates ----------------------------------------------------------------

const double* ZuFCurveNode::SetCandidate(ZuTime time, const double* values, int layerId)
{
    // Only a base node takes a total. Any other node hands back the pointer unmoved, having
    // consumed nothing.
    if (!IsBaseNode())
        return values;
    int wanted = GetEffectiveLayerId(layerId);
    time = WarpTime(time, true);
    int count = GetValueCount();
    const double* end = values + count;
    int n = GetLayerValueCount();
    // If this buffer cannot be had, no candidate is set, but end is still returned so that the
    // caller's walk stays in step.
    ZuFCurveNodeValues target(n);
    if (!target.Data())
        return end;
    double* cursor = target.Data();
    ValuesToLayerForm(values, end, cursor, target.Data() + n);

    // Channels without a key on any layer follow the candidate through the
    // default values of the layer's curves.
    bool ownMarked = !mParent && mCurve && KeyGetCount(true) == 0;
    // This first pass only finds out whether some channel is without keys, so that the layer is
    // fetched and solved for only when needed. The same test is repeated for each child below.
    bool anyMarked = ownMarked;
    for (int i = 0; i < mChildren.GetCount() && !anyMarked; ++i)
        anyMarked = mChildren[i]->KeyGetCount(false) == 0 && (!mNextLayer || mNextLayer->KeyCountOfChildInLayers(i) == 0);
    if (anyMarked) {
        ZuFCurveNodeValues solved(n);
        ZuFCurveNode* layer = solved.Data() ? GetLayer(wanted, true) : nullptr;
        if (layer) {
            // The defaults must hold the layer's share, not the total, so the total is solved for
            // the wanted layer first.
            ComputeLayerValue(solved.Data(), target.Data(), time, wanted, nullptr);
            const double* p = solved.Data();
            const double* solvedEnd = p + n;
            if (mCurve) {
                if (ownMarked && layer->mCurve) {
                    layer->mCurve->SetDefaultValue(float(*p));
                    layer->mCurve->ClearCandidate();
                }
                ++p;
            }
            for (int i = 0; i < mChildren.GetCount(); ++i) {
                ZuFCurveNode* child = mChildren[i];
                // The step has to match the form ValuesToLayerForm wrote: evaluation counts under
                // an Euler layer, layer counts elsewhere. A child with keys is still stepped over,
                // or later children would read the wrong values.
                int size = mLayerType == eLayerEuler ? child->GetValueCount() : child->GetLayerValueCount();
                const double* stop = solvedEnd - p < size ? solvedEnd : p + size;
                bool marked = child->KeyGetCount(false) == 0 && (!mNextLayer || mNextLayer->KeyCountOfChildInLayers(i) == 0);
                if (marked)
                    if (ZuFCurveNode* layerChild = layer->Get(i))
                        layerChild->SetCurveDefaults(p, stop);
                p = stop;
            }
        }
    }

    mCandidateState = eCandidateSet;
    mCachedTime = time;
    // The quaternion case caches the converted values and gives each of the four children one
    // component. With an own curve, the components start at index 1.
    if (IsQuaternionForm()) {
        int own = mCurve ? 1 : 0;
        SetCacheValues(target.Data(), own + 4);
        const double* q = target.Data() + own;
        for (int i = 0; i < 4; ++i)
            mChildren[i]->SetCandidate(time, q + i, 0);
    } else {
        // Other nodes cache the values just as they came in, and each child takes its own slice.
        SetCacheValues(values, count);
        const double* p = values + (mCurve ? 1 : 0);
        for (int i = 0; i < mChildren.GetCount(); ++i) {
            mChildren[i]->SetCandidate(time, p, 0);
            p += mChildren[i]->GetValueCount();
        }
    }
    // The cache counts as valid only if it ended up with the number of values its readers expect.
    mCacheState = CacheShapeMatches() ? int(eCacheValid) : int(eCacheInvalid);
    return end;
}

// Default values of the curves in curve order, as far as the values go.
const double* ZuFCurveNode::SetCurveDefaults(const double* values, const double* end)
{
    if (mCurve && values < end) {
        mCurve->SetDefaultValue(float(*values++));
        mCurve->ClearCandidate();
    }
    for (int i = 0; i < mChildren.GetCount(); ++i)
        values = mChildren[i]->SetCurveDefaults(values, end);
    return values;
}

const double* ZuFCurveNode::SetCandidateOnLayer(ZuTime time, const double* values, int layerId)
{
    time = WarpTime(time, true);
    return SetCandidateOnLayerAt(time, values, values + GetLayerValueCount(), layerId);
}

// The time is the curves' own: already warped.
const double* ZuFCurveNode::SetCandidateOnLayerAt(ZuTime time, const double* values, const double* end, int layerId)
{
    mCandidateState = eCandidateNone;
    mCacheState = eCacheInvalid;
    int wanted = GetEffectiveLayerId(layerId);
    if (mLayerId == wanted) {
        const double* p = values;
        if (mCurve && p < end) {
            mCurve->SetCandidate(time, *p);
            // A curve without keys also takes the value as its default.
            if (mCurve->KeyGetCount() == 0)
                mCurve->SetDefaultValue(float(*p));
            ++p;
        }
        for (int i = 0; i < mChildren.GetCount(); ++i)
            p = mChildren[i]->SetCandidateOnLayerAt(time, p, end, layerId);
        return p;
    }
    // Layers are linked in rising order of id, so a layer past the wanted id cannot lead to it.
    if (mLayerId > wanted)
        return values;
    if (mNextLayer && mNextLayer->mLayerId <= wanted)
        return mNextLayer->SetCandidateOnLayerAt(time, values, end, layerId);
    // The wanted layer does not exist and belongs right after this one. In a chain 0, 2, 5 with 3
    // wanted, the walk stops at 2, creates 3 and links 5 behind it. The old successor is read
    // before CreateLayer so that the rest of the chain is not lost.
    ZuFCurveNode* former = mNextLayer;
    ZuFCurveNode* layer = CreateLayer(wanted, false);
    if (!layer)
        return values;
    if (former) {
        layer->mNextLayer = former;
        ZuFCurveTreeStamp().Touch();
        NotifyBase(eNotifyLayers);
    }
    return layer->SetCandidateOnLayerAt(time, values, end, layerId);
}

void ZuFCurveNode::TransferCandidate(int layerId)
{
    // The transferred state also fails this test, so a second call does nothing.
    if (!IsBaseNode() || mCacheState != eCacheValid || mCandidateState != eCandidateSet)
        return;
    int n = GetLayerValueCount();
    ZuFCurveNodeValues target(n), solved(n);
    if (!target.Data() || !solved.Data())
        return;
    CacheToLayerForm(target.Data(), n);
    ZuTime time = mCachedTime;
    ComputeLayerValue(solved.Data(), target.Data(), time, layerId, nullptr);
    SetCandidateOnLayerAt(time, solved.Data(), solved.Data() + n, layerId);
    // Writing to the layer has just cleared these states. The cache still holds the total, so it
    // is made valid again and marked as transferred.
    mCachedTime = time;
    mCandidateState = eCandidateTransferred;
    mCacheState = eCacheValid;
}

// --- Reading candidates ------------------------------------------------------------------

double* ZuFCurveNode::GetCurveCandidates(double* out, ZuTime* time) const
{
    if (mCurve) {
        *out++ = mCurve->GetCandidate();
        if (time)
            *time = mCurve->GetCandidateTime();
    }
    for (int i = 0; i < mChildren.GetCount(); ++i)
        out = mChildren[i]->GetCurveCandidates(out, time);
    return out;
}

double* ZuFCurveNode::GetCandidate(double* out, ZuTime* time, int layerId)
{
    int wanted = GetEffectiveLayerId(layerId);
    ZuFCurveNode* layer = FindLayerExact(wanted);
    int n = GetLayerValueCount();
    if (IsBaseNode() && mCandidateState == eCandidateSet) {
        if (layer) {
            // The pending total goes to the layer first.
            TransferCandidate(wanted);
        } else {
            // Without such a layer, its share is worked out straight into out, and no layer is
            // created just for reading.
            ZuFCurveNodeValues target(n);
            if (target.Data()) {
                CacheToLayerForm(target.Data(), n);
                ComputeLayerValue(out, target.Data(), mCachedTime, wanted, nullptr);
                if (time)
                    *time = mCachedTime;
                return out + n;
            }
        }
    }
    // A null return means that the layer does not exist and out holds neutral values, or that a
    // buffer could not be had.
    if (!layer) {
        GetNeutralValues(out);
        return nullptr;
    }
    ZuFCurveNodeValues values(layer->GetCurveCount());
    if (!values.Data())
        return nullptr;
    int written = int(layer->GetCurveCandidates(values.Data(), time) - values.Data());
    // Places for which the layer has no curve keep their neutral value.
    GetNeutralValues(out);
    for (int i = 0; i < written && i < n; ++i)
        out[i] = values[i];
    return out + n;
}

// --- Keying candidates ---------------------------------------------------------------------

int ZuFCurveNode::KeyGetCount(bool withLayers) const
{
    int n = mCurve ? mCurve->KeyGetCount() : 0;
    // Children count their own layer only. Their keys on further layers are reached through the
    // next layer's own children.
    for (int i = 0; i < mChildren.GetCount(); ++i)
        n += mChildren[i]->KeyGetCount(false);
    if (withLayers && mNextLayer)
        n += mNextLayer->KeyGetCount(true);
    return n;
}

// Counting starts at this node, so SetCandidate calls it on mNextLayer to leave out the base
// layer, which it tests separately.
int ZuFCurveNode::KeyCountOfChildInLayers(int index) const
{
    int n = 0;
    for (const ZuFCurveNode* node = this; node; node = node->mNextLayer)
        if (const ZuFCurveNode* child = node->Get(index))
            n += child->KeyGetCount(false);
    return n;
}

// A rotation layer's angles moved to the equivalent nearest its current ones.
void ZuFCurveNode::ClosestToLayer(double* values, ZuTime time, const ZuFCurveNode* layer) const
{
    int n = GetLayerValueCount();
    if (n < 3)
        return;
    ZuFCurveNodeValues current(n);
    if (!current.Data())
        return;
    EvaluateLayerAlone(layer, current.Data(), n, time, nullptr, false);
    ZuRotationOrder(mRotationOrder).ClosestEuler(values, values, current.Data());
}

bool ZuFCurveNode::KeyCandidate(int* hint, int layerId, const char* mask, bool neutral, int interpolation,
                                int tangentMode, bool tangentBreak, bool replaceType, ZuTime time, double tolerance)
{
    int wanted = GetEffectiveLayerId(layerId);
    int n = GetLayerValueCount();
    ZuFCurveNodeValues values(n), total(n);
    if (!values.Data() || !total.Data())
        return false;
    GetNeutralValues(values.Data());

    // Evaluating at the given time is done for its effect on the cache; the scratch values are
    // dropped. If the cache is still not valid afterwards, nothing is keyed.
    if (mCacheState != eCacheValid && time != ZuTimeInfinite) {
        ZuFCurveNodeValues scratch(GetValueCount());
        if (!scratch.Data())
            return false;
        EvaluateEx(scratch.Data(), time, hint, true);
    }
    if (mCacheState != eCacheValid)
        return false;
    ZuTime keyTime = mCachedTime;
    // With no candidate on the node, the total is built from the candidates of its curves.
    if (mCandidateState == eCandidateNone) {
        ZuFCurveNodeValues candidates(GetCurveCount());
        if (!candidates.Data())
            return false;
        int written = int(GetCurveCandidates(candidates.Data(), nullptr) - candidates.Data());
        for (int i = 0; i < written && i < n; ++i)
            total[i] = candidates[i];
    } else {
        CacheToLayerForm(total.Data(), n);
    }
    // A given time is the scene's; the cached one is already the curves'.
    if (time != ZuTimeInfinite)
        keyTime = mBaseLayer->WarpTime(time, true);

    ZuFCurveNode* layer = FindLayer(wanted);
    bool moved = mCandidateState == eCandidateSet || mCandidateState == eCandidateTransferred;
    // A neutral key skips the solving, so values keeps the neutral values set at the start.
    if (!neutral) {
        ComputeLayerValue(values.Data(), total.Data(), keyTime, wanted, hint);
        // With no candidate on the node, an existing layer is keyed with its own evaluated value,
        // which replaces the one just solved.
        if (layer && mCandidateState == eCandidateNone)
            EvaluateLayerAlone(layer, values.Data(), n, keyTime, hint, true);
    }
    // This must come before the values are written to the layer, because writing changes the
    // defaults of curves without keys and so the angles compared against.
    if (layer && mLayerType == eLayerEuler && moved)
        ClosestToLayer(values.Data(), keyTime, layer);
    SetCandidateOnLayerAt(keyTime, values.Data(), values.Data() + n, wanted);
    KeyLayerCandidates(hint, wanted, mask, interpolation, tangentMode, tangentBreak, replaceType, keyTime, tolerance);
    mBaseLayer->ResetCache(0, true);
    return true;
}

// The layer is looked up again because SetCandidateOnLayerAt may only just have created it. If
// there is none, no key is added.
void ZuFCurveNode::KeyLayerCandidates(int* hint, int layerId, const char* mask, int interpolation, int tangentMode,
                                      bool tangentBreak, bool replaceType, ZuTime time, double tolerance)
{
    if (ZuFCurveNode* layer = FindLayer(layerId))
        layer->KeyCurveCandidates(hint, mask, interpolation, tangentMode, tangentBreak, replaceType, time, tolerance);
}

void ZuFCurveNode::KeyCurveCandidates(int* hint, const char* mask, int interpolation, int tangentMode,
                                      bool tangentBreak, bool replaceType, ZuTime time, double tolerance)
{
    // The mask chooses among children only; the node's own curve is keyed whatever it says.
    if (mCurve)
        mCurve->KeyAddCandidate(hint, interpolation, tangentMode, tangentBreak, replaceType, time, tolerance);
    // A null mask keys all children. With {0, 1, 1}, child 0 is skipped, and child 1 gets the mask
    // from entry 1 on, so its own first child is tested against that same entry.
    for (int i = 0; i < mChildren.GetCount(); ++i)
        if (!mask || mask[i])
            mChildren[i]->KeyCurveCandidates(hint, mask ? mask + i : nullptr, interpolation, tangentMode,
                                             tangentBreak, replaceType, time, tolerance);
}
