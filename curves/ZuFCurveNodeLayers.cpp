/*
 * Maintains the chain of layers behind a node and solves for the value one layer needs. The chain
 * is linked through mNextLayer in ascending layer id, and the searches, insertions and merges all
 * depend on that order. Changes to the links touch the tree stamp and notify the base. New layers
 * come from CreateLayer, which puts a structural clone right behind a node; AddLayer and
 * CopyLayers then reattach the layers that followed. ComputeLayerValue folds the layers below and
 * above the wanted one and removes both from a target.
 */
#include "curves/ZuFCurveNode.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveLayerValues.h"
#include "curves/ZuFCurveNodeValues.h"
#include "curves/ZuFCurveTreeStamp.h"

// --- Chain access ---------------------------------------------------------------

void ZuFCurveNode::SetNextLayer(ZuFCurveNode* node, bool destroyOld)
{
    // Without this return, setting the same node again with destroyOld would release the layer
    // that is still linked.
    if (node == mNextLayer)
        return;
    // The old node is the whole rest of the chain. With destroyOld false it is merely unlinked,
    // and the caller has to keep hold of it.
    ZuFCurveNode* old = mNextLayer;
    mNextLayer = node;
    ZuFCurveTreeStamp().Touch();
    // The fold behind the cached values changed.
    mCacheState = eCacheInvalid;
    if (destroyOld)
        Release(old);
    NotifyBase(eNotifyLayers);
}

// Maps the id through GetEffectiveLayerId first; FindLayerExact compares the id as given.
ZuFCurveNode* ZuFCurveNode::FindLayer(int id) const
{
    return FindLayerExact(GetEffectiveLayerId(id));
}

ZuFCurveNode* ZuFCurveNode::FindLayerExact(int id) const
{
    for (const ZuFCurveNode* node = this; node; node = node->mNextLayer) {
        if (node->mLayerId == id)
            return const_cast<ZuFCurveNode*>(node);
        // Ids ascend, so a larger one ends the search: in a chain 0, 2, 5 a search for 3 stops at
        // 5.
        if (node->mLayerId > id)
            return nullptr;
    }
    return nullptr;
}

ZuFCurveNode* ZuFCurveNode::GetLayer(int id, bool create)
{
    ZuFCurveNode* layer = FindLayer(id);
    if (!layer && create) {
        // AddLayer can decline, for example when layers are disabled, so the result can be null
        // even with create set.
        AddLayer(id);
        layer = FindLayerExact(id);
    }
    return layer;
}

ZuFCurveNode* ZuFCurveNode::FindLayerPredecessor(int id) const
{
    // The base has no predecessor, which also keeps DetachLayer from removing layer 0.
    if (id == 0)
        return nullptr;
    // In a chain 0, 2, 5 both 3 and 5 give layer 2. The id need not exist, so the caller must
    // check the node that follows.
    const ZuFCurveNode* node = this;
    while (node->mNextLayer && node->mNextLayer->mLayerId < id)
        node = node->mNextLayer;
    return const_cast<ZuFCurveNode*>(node);
}

ZuFCurveNode* ZuFCurveNode::DetachLayer(int id, bool destroy)
{
    ZuFCurveNode* before = FindLayerPredecessor(id);
    ZuFCurveNode* layer = before ? before->mNextLayer : nullptr;
    if (!layer || layer->mLayerId != id)
        return nullptr;
    // The chain is closed over the layer before the layer's own link is cut; the other way round,
    // the layers behind it would be lost.
    before->mNextLayer = layer->mNextLayer;
    before->mCacheState = eCacheInvalid;
    layer->mNextLayer = nullptr;
    ZuFCurveTreeStamp().Touch();
    // A detached layer is the first node of a chain of its own.
    layer->mBaseLayer = layer;
    NotifyBase(eNotifyLayers);
    if (destroy) {
        Release(layer);
        return nullptr;
    }
    // With destroy false the caller receives the unlinked layer. Null means either that no such
    // layer was found or that it was destroyed.
    return layer;
}

// --- Creating and copying layers --------------------------------------------------

ZuFCurveNode* ZuFCurveNode::CreateLayer(int id, bool destroyOld)
{
    if (!GetLayersEnabled())
        return nullptr;
    ZuFCurveNode* layer = CloneStructure(false, false, true, id);
    if (!layer)
        return nullptr;
    // This replaces everything that followed this node. A caller that inserts in the middle must
    // save the former next layer and link it behind the new one.
    SetNextLayer(layer, destroyOld);
    int n = layer->GetLayerValueCount();
    ZuFCurveNodeValues neutral(n);
    if (neutral.Data()) {
        layer->GetNeutralValues(neutral.Data());
        const double* cursor = neutral.Data();
        layer->InitLayerCurves(this, cursor, neutral.Data() + neutral.Count());
    }
    return layer;
}

// Neutral default values, and the colours of the matching curves of the
// node the layer was made from.
void ZuFCurveNode::InitLayerCurves(const ZuFCurveNode* source, const double*& value, const double* end)
{
    // The cursor is passed by reference, so the whole recursion shares it: a node's own curve
    // takes its value first, then the children in order. Curves beyond the end keep their default
    // value but still take their colour.
    if (mCurve) {
        if (value < end)
            mCurve->SetDefaultValue(float(*value++));
        if (source && source->mCurve)
            mCurve->SetColor(source->mCurve->GetColor());
    }
    for (int i = 0; i < mChildren.GetCount(); ++i)
        mChildren[i]->InitLayerCurves(source ? source->Get(i) : nullptr, value, end);
}

void ZuFCurveNode::AddLayer(int id)
{
    if (!GetLayersEnabled() || id == mLayerId)
        return;
    if (!mNextLayer) {
        if (id != 0)
            CreateLayer(id, false);
        return;
    }
    // Adding 3 to a chain 0, 2, 5 stops at 2 with 5 as the former next layer, and the result is 0,
    // 2, 3, 5.
    ZuFCurveNode* at = this;
    while (at->mNextLayer && at->mNextLayer->mLayerId < id)
        at = at->mNextLayer;
    ZuFCurveNode* former = at->mNextLayer;
    if (former && former->mLayerId == id)
        return;
    ZuFCurveNode* layer = at->CreateLayer(id, false);
    // When creation fails, CreateLayer has not changed any link, so the former layer is still in
    // place.
    if (layer && former) {
        layer->mNextLayer = former;
        ZuFCurveTreeStamp().Touch();
        NotifyBase(eNotifyLayers);
    }
}

ZuFCurveNode* ZuFCurveNode::SetLayerFrom(int id, ZuFCurveNode* source)
{
    ZuFCurveNode* layer = GetLayer(id, true);
    if (!layer || !source)
        return nullptr;
    // Copies and does not move, so the source keeps its curves.
    layer->CopyLayerData(source, false);
    return layer;
}

void ZuFCurveNode::CopyLayerData(ZuFCurveNode* source, bool move)
{
    if (!source || source == this)
        return;
    if (source->mCurve) {
        if (move) {
            // The pointer leaves the source before this node takes the curve, so that two nodes do
            // not hold it at once.
            ZuFCurve* curve = source->mCurve;
            source->mCurve = nullptr;
            source->ShapeChanged();
            source->Notify(eNotifyCurve);
            ReplaceFCurve(curve);
        } else if (mCurve) {
            // An existing curve is overwritten in place; without one, a copy over all of time is
            // installed. A source without a curve leaves this node's curve as it is.
            mCurve->CopyFrom(*source->mCurve, true);
        } else {
            ReplaceFCurve(source->mCurve->Copy(ZuTimeMinusInfinite, ZuTimeInfinite));
        }
    }
    SetLayerType(source->mLayerType, nullptr);
    // Children are matched by index, and surplus ones on either side are left alone.
    int count = mChildren.GetCount() < source->mChildren.GetCount() ? mChildren.GetCount()
                                                                     : source->mChildren.GetCount();
    for (int i = 0; i < count; ++i) {
        mChildren[i]->CopyLayerData(source->mChildren[i], move);
        // A child's layers go along with it, while the layers of this node itself are left to
        // CopyLayers.
        mChildren[i]->CopyLayers(source->mChildren[i], move);
    }
    // Last: the curve and shape changes above reset the cache.
    mCachedTime = source->mCachedTime;
    mCandidateState = source->mCandidateState;
    SetCacheValues(source->mCachedValues, source->mCachedCount);
    // The source's cache state is taken over only when the copied values fit the shape of this
    // node.
    mCacheState = CacheShapeMatches() ? source->mCacheState : int(eCacheInvalid);
}

void ZuFCurveNode::CopyLayers(ZuFCurveNode* source, bool move)
{
    if (!source || source == this)
        return;
    // Merges two ascending chains. With 0, 1, 4 here and 0, 2, 4 in the source, layer 1 is
    // released, 2 is created in front of 4, and 4 is overwritten.
    ZuFCurveNode* previous = this;
    for (ZuFCurveNode* from = source->mNextLayer; from; from = from->mNextLayer) {
        ZuFCurveNode* here = previous->mNextLayer;
        // Layers here that the source lacks go; the chain closes over them.
        while (here && here->mLayerId < from->mLayerId) {
            previous->mNextLayer = here->mNextLayer;
            // Cut off before the release, so that the released layer no longer leads to the layers
            // that stay.
            here->mNextLayer = nullptr;
            ZuFCurveTreeStamp().Touch();
            Release(here);
            NotifyBase(eNotifyLayers);
            here = previous->mNextLayer;
        }
        if (!here || here->mLayerId > from->mLayerId) {
            ZuFCurveNode* layer = previous->CreateLayer(from->mLayerId, false);
            if (!layer)
                return;
            // CreateLayer has replaced the link to the following layers; this puts them back
            // behind the new one.
            layer->mNextLayer = here;
            ZuFCurveTreeStamp().Touch();
            NotifyBase(eNotifyLayers);
            here = layer;
        }
        here->CopyLayerData(from, move);
        previous = here;
    }
    // Whatever lies beyond the source's last layer goes as one piece.
    if (ZuFCurveNode* rest = previous->mNextLayer) {
        previous->mNextLayer = nullptr;
        ZuFCurveTreeStamp().Touch();
        Release(rest);
        NotifyBase(eNotifyLayers);
    }
}

void ZuFCurveNode::CopyLayerDataAndLayers(ZuFCurveNode* source, bool move)
{
    CopyLayerData(source, move);
    CopyLayers(source, move);
}

// --- Solving layers -------------------------------------------------------------------

double* ZuFCurveNode::GetNeutralValues(double* out) const
{
    int n = GetLayerValueCount();
    ZuLayerValuesNeutral(mLayerType == eLayerQuaternion ? 0 : mLayerType, out, n);
    // The w of the identity rotation is 1. It sits at index 3, or at index 4 when the node's own
    // curve puts a value in front.
    if (IsQuaternionForm() && n >= (mCurve ? 5 : 4))
        out[mCurve ? 4 : 3] = 1.0;
    return out + n;
}

// The layer's values alone, in the layer form of this node: count values,
// the neutral ones where the layer has fewer.
void ZuFCurveNode::EvaluateLayerAlone(const ZuFCurveNode* layer, double* out, int count, ZuTime time, int* hint,
                                      bool cached) const
{
    // Filled first, so that values the layer does not write, or all of them when the buffer cannot
    // be had, stay neutral.
    GetNeutralValues(out);
    auto* node = const_cast<ZuFCurveNode*>(layer);
    int n = node->GetLayerValueCount();
    ZuFCurveNodeValues values(n);
    if (!values.Data())
        return;
    // The returned end pointer tells how many values were written. If a layer writes 2 of 4, the
    // last two keep their neutral values.
    int written = int(node->EvaluateLayerNode(values.Data(), time, hint, cached) - values.Data());
    for (int i = 0; i < written && i < count; ++i)
        out[i] = values[i];
}

void ZuFCurveNode::ComputeLayerValue(double* out, const double* target, ZuTime time, int layerId, int* hint) const
{
    int wanted = GetEffectiveLayerId(layerId);
    int n = GetLayerValueCount();
    ZuFCurveNodeValues below(n), above(n), current(n), value(n), work(n);
    // Without memory out is left untouched.
    if (!below.Data() || !above.Data() || !current.Data() || !value.Data() || !work.Data())
        return;
    // The folds start neutral so that they begin without any effect; current stays neutral if the
    // wanted layer is not in the chain.
    GetNeutralValues(below.Data());
    GetNeutralValues(above.Data());
    GetNeutralValues(current.Data());
    bool hasBelow = false;
    bool hasAbove = false;
    int span = FoldCount(n);
    for (const ZuFCurveNode* node = this; node; node = node->mNextLayer) {
        EvaluateLayerAlone(node, value.Data(), n, time, hint, false);
        if (node->mLayerId < wanted) {
            ZuLayerValuesCombine(mLayerType, mRotationOrder, below.Data(), below.Data(), value.Data(), span);
            hasBelow = true;
        } else if (node->mLayerId == wanted) {
            for (int i = 0; i < n; ++i)
                current[i] = value[i];
        } else {
            ZuLayerValuesCombine(mLayerType, mRotationOrder, above.Data(), above.Data(), value.Data(), span);
            hasAbove = true;
        }
    }

    // Values that no layer folds into are the base's alone; a layer keeps its own.
    for (int i = span; i < n; ++i)
        out[i] = wanted == 0 ? target[i] : current[i];
    if (span == 0)
        return;
    if (mLayerType == eLayerMultiplicative) {
        for (int i = 0; i < span; ++i) {
            double others = below[i] * above[i];
            // With 2 below, 4 above and a target of 24 the layer needs 24 / 8 = 3. If the others
            // multiply to zero, no value can reach the target and the layer keeps its current one.
            out[i] = others != 0.0 ? target[i] / others : current[i];
        }
        return;
    }
    // A copy, because the steps below may negate and overwrite it.
    for (int i = 0; i < span; ++i)
        work[i] = target[i];
    if (mLayerType == eLayerQuaternion) {
        // The target on the side of the channel's current rotation.
        double now[4] = {0.0, 0.0, 0.0, 1.0};
        for (int i = 0; i < 4; ++i)
            if (const ZuFCurve* curve = mChildren[i]->mCurve)
                now[i] = curve->Evaluate(time);
        double dot = 0.0;
        for (int i = 0; i < 4; ++i)
            dot += work[i] * now[i];
        // A quaternion and its negative are the same rotation, so a negative dot product allows
        // switching sign to the nearer one.
        if (dot < 0.0)
            for (int i = 0; i < 4; ++i)
                work[i] = -work[i];
    }
    if (hasBelow) {
        // The total is below, then the layer, then above. Rotations do not commute, so the inverse
        // of below is combined on the left and the inverse of above on the right.
        ZuLayerValuesInvert(mLayerType, mRotationOrder, below.Data(), below.Data(), span);
        ZuLayerValuesCombine(mLayerType, mRotationOrder, work.Data(), below.Data(), work.Data(), span);
    }
    if (hasAbove) {
        ZuLayerValuesInvert(mLayerType, mRotationOrder, above.Data(), above.Data(), span);
        ZuLayerValuesCombine(mLayerType, mRotationOrder, work.Data(), work.Data(), above.Data(), span);
    }
    for (int i = 0; i < span; ++i)
        out[i] = work[i];
}
