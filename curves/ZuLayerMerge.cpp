/*
 * Folds the layer chain of a channel node into fresh result curves, then clears, deletes or
 * overwrites layers as the flags ask. MergeLayers takes one of two routes: purely stepped chains
 * get steps at their key times, and other chains go through LayerSampler, which samples a regular
 * grid and, on request, the layers' own key times. ResultCurves owns the results between the trees
 * they were built in and their receivers. Layers change only after the results are complete,
 * because sampling reads those same layers. Tangent matching and refinement bend the sparse
 * key-time curves toward the dense sampled ones.
 */
#include "curves/ZuLayerMerge.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilter.h"
#include "curves/ZuFCurveNode.h"
#include "curves/ZuFCurveNodeValues.h"
#include "curves/ZuFCurveTools.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

using Key = ZuFCurveKey;

// The step of stepped merges and the shortest part refinement tests.
ZuTime SmallestStep()
{
    return ZuLayerMergeSeconds(1.0 / 120.0);
}

// time + step, held at the ends of the time line.
ZuTime Step(ZuTime time, ZuTime step)
{
    return ZuFCurveFilter::StepTime(time, step);
}

// Negating the step lets Step do the work, so going back is held at the ends of the time line as
// well.
ZuTime Back(ZuTime time, ZuTime step)
{
    return Step(time, ZuTime(-step.Get()));
}

// Room for the values of a node in every form the merge reads or writes:
// one per child, the layer form, one per curve, and the four of the
// rotation forms.
int ValueRoom(const ZuFCurveNode* node)
{
    // Sample asks for the room of a source that may be null. The floor of four, here and in the
    // maximum below, also covers LayerSampler::Values, which copies four values out whatever the
    // node holds.
    if (!node)
        return 4;
    return std::max({4, NodeLayerValueCount(node), node->GetLayerValueCount(), node->GetCurveCount(),
                     node->GetValueCount()});
}

// The chain folded at the time into values: the neutral values combined
// with each layer taking part.
void FoldChain(ZuFCurveNode* node, double* values, ZuTime time, const ZuLayerIdList* ids, int* hint)
{
    node->GetNeutralValues(values);
    EvaluateLayerChainValues(node, values, time, ids, 0, hint);
}

// A copy of the node's structure with a curve on every leaf, without keys
// and layers.
ZuFCurveNode* EmptyTree(const ZuFCurveNode* node)
{
    // The caller owns the tree and gets null when the clone could not be made. A leaf can still
    // lack its curve afterwards, which Prepare checks for separately.
    ZuFCurveNode* tree = node->CloneStructure(false, false, false, -1);
    if (tree)
        tree->EnsureCurves();
    return tree;
}

// Trees end through ZuFCurveNode::Destroy rather than delete. unique_ptr does not call the deleter
// for null, so a holder may stay empty.
struct TreeDeleter
{
    void operator()(ZuFCurveNode* node) const { ZuFCurveNode::Destroy(node); }
};
using TreeHolder = std::unique_ptr<ZuFCurveNode, TreeDeleter>;

// The result curves handed out by the trees they were built in; those no
// receiver takes are destroyed with the list.
class ResultCurves
{
public:
    ResultCurves() = default;
    // A copy would own the same curves, and both destructors would destroy them.
    ResultCurves(const ResultCurves&) = delete;
    ResultCurves& operator=(const ResultCurves&) = delete;
    ~ResultCurves()
    {
        for (int i = 0; i < mCurves.GetCount(); ++i)
            ZuFCurve::Destroy(mCurves[i]);
    }

    // The own curve of a leaf, else the children's curves in child order.
    bool TakeFrom(ZuFCurveNode& tree)
    {
        // When the list cannot grow, the curves taken so far belong to the list and the others
        // still belong to the tree, so each one keeps exactly one owner.
        if (tree.GetCount() == 0)
            return Take(tree);
        for (int i = 0; i < tree.GetCount(); ++i)
            if (!Take(*tree.Get(i)))
                return false;
        return true;
    }
    int GetCount() const { return mCurves.GetCount(); }
    // The curve leaves the list: the caller hands it to its receiver.
    ZuFCurve* Release(int i)
    {
        ZuFCurve* curve = mCurves[i];
        // The slot is nulled instead of removed: the indices after it must not shift, since index
        // i stands for child i, and the destructor must not destroy a curve that now has another
        // owner.
        mCurves[i] = nullptr;
        return curve;
    }
    const ZuFCurve* Peek(int i) const { return mCurves[i]; }

private:
    bool Take(ZuFCurveNode& node)
    {
        // The order matters: the node gives up its curve only after the list has accepted it, so a
        // failed Add leaves the curve with its tree. A node without a curve adds a null entry,
        // which keeps the indices equal to the child positions.
        if (mCurves.Add(node.GetFCurve()) < 0)
            return false;
        node.SetFCurve(nullptr, false);
        return true;
    }

    ZuFCurveList mCurves;
};

// Flatten: [start, stop] of each child curve becomes the neutral value of
// its position, with keys 1 tick outside keeping the old values.
void FlattenChildren(ZuFCurveNode& layer, const double* neutral, ZuFCurve& flat, ZuTime start, ZuTime stop)
{
    for (int i = 0; i < layer.GetCount(); ++i) {
        ZuFCurve* curve = layer.Get(i)->GetFCurve();
        if (!curve)
            continue;
        // One keyless curve serves each child in turn. Without keys its value is its default, so
        // the default has to be set to this child's neutral value before Replace reads it.
        flat.SetDefaultValue(float(neutral[i]));
        flat.SetCandidate(ZuTime(), neutral[i]);
        curve->Replace(flat, start, stop, false, true);
    }
}

void FlattenLayers(ZuFCurveNode* node, const ZuLayerIdList* ids, int target, int flags, ZuTime start, ZuTime stop)
{
    ZuFCurveNodeValues neutral(ValueRoom(node));
    if (!neutral.Data())
        return;
    // The neutral values of the first layer's node are used for the whole chain, by child
    // position.
    node->GetNeutralValues(neutral.Data());
    ZuFCurve flat;
    if (ids) {
        ZuFCurveNode* layer = node;
        // Layers are linked by rising id and the list is expected in the same order, so one
        // forward walk serves both. With layers 0, 2, 5 and ids 2, 3, the walk stops at 2 and
        // flattens it, then stops at 5 for id 3 and flattens nothing. An id listed after a larger
        // one would be passed over.
        for (int k = 0; k < ids->GetCount(); ++k) {
            int id = (*ids)[k];
            while (layer && layer->GetLayerId() < id)
                layer = layer->GetNextLayer();
            if (layer && layer->GetLayerId() == id)
                FlattenChildren(*layer, neutral.Data(), flat, start, stop);
        }
        return;
    }
    // The target is left alone when the results are to be written into it afterwards; other layers
    // have nothing left to contribute and go neutral.
    bool keepTarget = (flags & (eZuLayerMergeReplaceSpan | eZuLayerMergeReplaceCurves)) != 0;
    for (ZuFCurveNode* layer = node; layer; layer = layer->GetNextLayer())
        if (!(keepTarget && layer->GetLayerId() == target))
            FlattenChildren(*layer, neutral.Data(), flat, start, stop);
}

void DeleteLayers(ZuFCurveNode* node, const ZuLayerIdList* ids, int target, int flags)
{
    // Only listed layers are deleted; a merge of the whole chain without a list deletes none.
    if (!ids)
        return;
    // The layer in front of the current one. Detaching destroys the current layer, so the walk has
    // to resume from its predecessor. With layers 0, 1, 3 and id 3, before is layer 1 when 3 goes,
    // and the next id is searched from layer 1 on.
    ZuFCurveNode* before = nullptr;
    ZuFCurveNode* layer = node;
    for (int k = 0; k < ids->GetCount(); ++k) {
        int id = (*ids)[k];
        while (layer && layer->GetLayerId() < id) {
            before = layer;
            layer = layer->GetNextLayer();
        }
        // A target whose span is to be replaced must survive, because its keys outside the span
        // are still wanted and HandToTargetLayer looks it up next.
        if (!layer || layer->GetLayerId() != id || (id == target && (flags & eZuLayerMergeReplaceSpan)))
            continue;
        // Layer 0 is the head of the chain, the node callers hold, so it is not detached; its
        // child curves lose their keys instead.
        if (id != 0) {
            if (!before)
                continue;
            node->DetachLayer(id, true);
            layer = before;
        } else {
            for (int i = 0; i < layer->GetCount(); ++i)
                if (ZuFCurve* curve = layer->Get(i)->GetFCurve())
                    curve->KeyClear();
        }
    }
}

// The receiving curve of result i in a tree shaped like the merged node.
ZuFCurveNode* ReceiverOf(ZuFCurveNode& tree, bool leaf, int i)
{
    // A leaf has one result, which goes to the tree's own node; otherwise result i belongs to
    // child i, the order TakeFrom collected them in.
    return leaf ? &tree : tree.Get(i);
}

void HandToOutput(ResultCurves& results, ZuFCurveNode& output, bool leaf)
{
    // Each curve has one receiver. A released slot is null, so a later hand-over to the target
    // layer passes over what the output took, and results no receiver takes stay in the list to be
    // destroyed.
    for (int i = 0; i < results.GetCount(); ++i)
        if (ZuFCurveNode* receiver = ReceiverOf(output, leaf, i); receiver && results.Peek(i))
            receiver->ReplaceFCurve(results.Release(i));
}

void HandToTargetLayer(ResultCurves& results, ZuFCurveNode* node, bool leaf, int target, int flags, ZuTime start,
                       ZuTime stop)
{
    ZuFCurveNode* layer = node;
    while (layer && layer->GetLayerId() < target)
        layer = layer->GetNextLayer();
    // The walk has stopped at the first layer not below the target. With layers 0 and 2 and target
    // 1 it stands on 2, so layer 1 is added and must be looked up again, as the pointer still
    // refers to layer 2.
    if (layer && layer->GetLayerId() > target) {
        node->AddLayer(target);
        layer = node->FindLayerExact(target);
    }
    if (!layer || layer->GetLayerId() != target)
        return;
    // Only [start, stop] of the layer is to change, so the results travel in a temporary tree
    // shaped like the layer, and ReplaceSpan works from that instead of exchanging whole curves.
    if (flags & eZuLayerMergeReplaceSpan) {
        TreeHolder span(layer->CloneStructure(false, false, false, -1));
        if (!span)
            return;
        for (int i = 0; i < results.GetCount(); ++i)
            if (ZuFCurveNode* receiver = ReceiverOf(*span, leaf, i); receiver && results.Peek(i))
                receiver->SetFCurve(results.Release(i), false);
        layer->ReplaceSpan(*span, start, stop, false, true);
        return;
    }
    for (int i = 0; i < results.GetCount(); ++i) {
        ZuFCurveNode* receiver = layer->GetFCurve() ? layer : layer->Get(i);
        if (!receiver || !results.Peek(i))
            continue;
        ZuFCurve* curve = results.Release(i);
        // Color and tag belong to the place in the tree, not to the merged keys, so they are
        // carried to the new curve while the old one still exists.
        if (ZuFCurve* old = receiver->GetFCurve()) {
            curve->SetColor(old->GetColor());
            curve->SetTag(old->GetTag());
        }
        receiver->ReplaceFCurve(curve);
    }
}

// Whether the grid from start to the first grid time after stop fits the
// time line and a curve's keys.
bool GridFits(ZuTime start, ZuTime stop, ZuTime period)
{
    // A period of zero or less would never move the grid past the stop, and an infinite stop would
    // never be reached.
    if (period.Get() <= 0 || stop == ZuTimeInfinite)
        return false;
    // An inverted range is accepted: the sampling loop does not run and the results are curves
    // without keys.
    if (start > stop)
        return true;
    // One key is held back from the limit for the extra sample past the stop.
    int64_t count = ZuFCurveFilter::CountSamples(start, stop, period, ZuFCurve::kMaxKeyCount - 1);
    if (count < 0)
        return false;
    // The grid time after stop is sampled too.
    __int128 last = __int128(start.Get()) + __int128(count) * period.Get();
    return last < ZuTimeInfinite.Get();
}

// The sampling of a layered tree: the sample tree S at the grid and, in
// key-time mode, the key tree Q at the layers' key times.
class LayerSampler
{
public:
    LayerSampler(ZuFCurveNode* node, const ZuLayerIdList* ids, int target, ZuFCurveNode* source, bool useTimeWarp,
                 const ZuLayerMergeOptions* options)
        : mNode(node), mIds(ids), mTarget(target), mSource(source),
          mWarp(useTimeWarp ? node->GetTimeWarp() : nullptr), mKeyTimes(options && options->mKeepKeyTimes),
          mOptions(options), mDelta(mKeyTimes ? options->mKeyDelta : ZuTime()), mLeaf(node->GetCount() == 0)
    {
    }

    // Call Prepare, Sample, Finish and TakeResults in this order. After a false from Prepare the
    // others must not run, because they dereference the trees it makes.
    bool Prepare();
    void Sample(ZuTime start, ZuTime stop, ZuTime period);
    void Finish();
    // The result curves leave the trees.
    bool TakeResults(ResultCurves& results)
    {
        // Without key times the sample tree is the only result. With them it is normally just the
        // reference for Finish, and it is destroyed with the sampler.
        return results.TakeFrom(mKeyTimes && !mOptions->mUseSampleCurves ? *mKeyTree : *mSampleTree);
    }

private:
    void Values(double* values, ZuTime t, ZuTime te);
    void AddKeys(double* values, ZuTime t, bool onKeyTime);

    ZuFCurveNode* mNode;
    const ZuLayerIdList* mIds;
    int mTarget;
    ZuFCurveNode* mSource;
    ZuFCurveNode* mWarp;
    bool mKeyTimes;
    const ZuLayerMergeOptions* mOptions;
    // Declared after mKeyTimes because its initializer reads that member; members are initialized
    // in declaration order. It stays zero unless key times are kept.
    ZuTime mDelta;
    bool mLeaf;

    TreeHolder mSampleTree;
    TreeHolder mKeyTree;
    std::unique_ptr<ZuLayerMergeCursors[]> mCursors;
    int mLayerCount = 0;
    // The children that have a key at the key time now awaited; only their curves in the key tree
    // get a key there.
    ZuComponentList mComponents;
    ZuLayerNodeList mBelow;
    ZuLayerNodeList mAbove;
    // The values of the previous sample, given to ComputeTargetLayerValues as its reference and
    // renewed after each sample. Used only when there is a source.
    double mReference[4] = {0.0, 0.0, 0.0, 1.0};
    int mHint = 0;
    int mSourceHint = 0;
    int mWarpHint = 0;
};

bool LayerSampler::Prepare()
{
    // A leaf whose curve could not be made has no room for the samples.
    mSampleTree.reset(EmptyTree(mNode));
    if (!mSampleTree || (mLeaf && !mSampleTree->GetFCurve()))
        return false;
    if (mKeyTimes) {
        mKeyTree.reset(EmptyTree(mNode));
        for (ZuFCurveNode* layer = mNode; layer; layer = layer->GetNextLayer())
            ++mLayerCount;
        // One set of cursors per layer in chain order; the loop below fills them with the same
        // running index, so the count has to be taken first.
        mCursors.reset(new (std::nothrow) ZuLayerMergeCursors[mLayerCount]);
        if (!mKeyTree || (mLeaf && !mKeyTree->GetFCurve()) || !mCursors)
            return false;
        int l = 0;
        for (ZuFCurveNode* layer = mNode; layer; layer = layer->GetNextLayer(), ++l) {
            ZuLayerMergeCursors& cursors = mCursors[l];
            int children = layer->GetCount();
            if (children == 0)
                cursors.mComponent[0].mCurve = layer->GetFCurve();
            else if (children <= ZuLayerMergeCursors::kComponents)
                for (int i = 0; i < children; ++i)
                    cursors.mComponent[i].mCurve = layer->Get(i)->GetFCurve();
        }
    }
    // All components start out marked, so the first sample, which counts as a key time, puts a key
    // on every curve of the key tree. From then on NextKeyTimeOfCursors narrows the list.
    int components = mLeaf ? 1 : mNode->GetCount();
    for (int c = 0; c < components; ++c)
        if (mComponents.Add(c) < 0)
            return false;
    if (mSource)
        CollectLayersAround(mNode, mIds, mTarget, mBelow, mAbove);
    return true;
}

// The key will go at t, while the layers are read at te; the two differ only under a time warp.
void LayerSampler::Values(double* values, ZuTime t, ZuTime te)
{
    if (!mSource) {
        FoldChain(mNode, values, te, mIds, &mHint);
        // Angles continue from the samples before them.
        if (!mLeaf && mSampleTree->GetLayerType() == ZuFCurveNode::eLayerEuler) {
            double moved[3] = {values[0], values[1], values[2]};
            // The previous key is looked up in the sample tree, so each sample must have been
            // appended before the next one is computed.
            mSampleTree->ClosestToPreviousKey(moved, values, t);
            std::copy(moved, moved + 3, values);
        }
        return;
    }
    ZuFCurveNodeValues total(ValueRoom(mSource));
    if (!total.Data())
        return;
    mSource->GetNeutralValues(total.Data());
    // The source's single layer is evaluated over its neutral values to give the wanted total. The
    // target layer's values are then worked out from that total and the layers below and above the
    // target.
    mSource->EvaluateLayer(total.Data(), te, mSource->GetLayerId(), &mSourceHint);
    ComputeTargetLayerValues(mNode, values, total.Data(), te, mBelow, mAbove, &mHint, mReference);
    std::copy(values, values + 4, mReference);
}

void LayerSampler::AddKeys(double* values, ZuTime t, bool onKeyTime)
{
    // A leaf holds its curve itself, so it is keyed directly instead of by child. In both cases
    // the sample tree gets a key at every sample, and the key tree only at key times.
    if (mLeaf) {
        if (onKeyTime)
            mKeyTree->GetFCurve()->KeyAppend(t, float(values[0]));
        mSampleTree->GetFCurve()->KeyAppend(t, float(values[0]));
        return;
    }
    if (onKeyTime)
        for (int k = 0; k < mComponents.GetCount(); ++k) {
            int c = mComponents[k];
            // Component numbers come from the layers' cursors, and a layer may have more children
            // than the key tree.
            if (c < mKeyTree->GetCount())
                if (ZuFCurve* curve = mKeyTree->Get(c)->GetFCurve())
                    curve->KeyAppend(t, float(values[c]));
        }
    mSampleTree->KeyAppendValues(t, values, false);
}

void LayerSampler::Sample(ZuTime start, ZuTime stop, ZuTime period)
{
    int room = std::max({ValueRoom(mNode), ValueRoom(mSampleTree.get()), ValueRoom(mSource)});
    ZuFCurveNodeValues values(room);
    int warpCount = mWarp ? mWarp->GetCurveCount() : 0;
    ZuFCurveNodeValues warped(std::max(warpCount, 1));
    if (!values.Data() || !warped.Data())
        return;
    ZuTime grid = start;
    ZuTime key = start;
    ZuTime beforeKey = Back(start, mDelta);
    ZuTime afterKey = Step(start, mDelta);
    // Starting from beforeKey, together with the strict comparison below, keeps the time just
    // before start from being sampled.
    ZuTime previous = beforeKey;
    ZuTime last = start;
    // The condition tests the last sample, not the next, so one grid time past the stop is
    // sampled: start 0, stop 10 and period 4 give 0, 4, 8, 12. GridFits reckons with this extra
    // key.
    while (last <= stop) {
        ZuTime t = grid;
        // A key time, or its neighbour one delta to either side, goes in when it lies between the
        // previous sample and the next grid time. With start 0, stop 19, period 10, delta 1 and a
        // layer key at 14, the samples are 0, 1, 10, 13, 14, 15, 20. Requiring more than previous
        // keeps the times strictly rising, as appending keys needs.
        if (mKeyTimes)
            for (ZuTime candidate : {beforeKey, key, afterKey})
                if (candidate > previous && candidate < grid) {
                    t = candidate;
                    break;
                }
        ZuTime te = t;
        if (warpCount > 0) {
            mWarp->EvaluateCurves(warped.Data(), t, &mWarpHint);
            // The first curve of the warp gives, in seconds, the time at which the layers are
            // read.
            te.SetFromSeconds(warped[0]);
        }
        for (int i = 0; i < values.Count(); ++i)
            values[i] = 0.0;
        Values(values.Data(), t, te);
        // Keys go at t, not at the warped time.
        AddKeys(values.Data(), t, mKeyTimes && t == key);
        if (mKeyTimes) {
            if (t >= key) {
                // Must follow AddKeys, since this call rewrites mComponents for the next key time
                // while AddKeys still needs the list for the current one.
                NextKeyTimeOfCursors(&key, t, mCursors.get(), mLayerCount, &mComponents);
                beforeKey = key == ZuTimeInfinite ? ZuTimeInfinite : Back(key, mDelta);
            }
            // Until it is reached, afterKey belongs to the key already passed, so the sample
            // behind that key is not lost when key moves on.
            if (t >= afterKey)
                afterKey = key == ZuTimeInfinite ? ZuTimeInfinite : Step(key, mDelta);
        }
        if (t >= grid)
            grid = grid + period;
        previous = t;
        last = t;
    }
}

void LayerSampler::Finish()
{
    if (!mKeyTimes)
        return;
    // Slopes are matched before refinement because they change the shape that refinement measures;
    // a curve that fits better needs fewer added keys.
    if (mOptions->mMatchTangents)
        MatchNodeTangents(mKeyTree.get(), mSampleTree.get(), mDelta, mOptions->mTangentTolerance);
    if (mOptions->mRefine)
        RefineNodeAgainst(mKeyTree.get(), mSampleTree.get(), mOptions->mRefineTolerance,
                          mOptions->mRefineSubdivisions, mOptions->mRefineMatchesTangents, mDelta,
                          mOptions->mTangentTolerance, false, nullptr, nullptr);
}

// Each curve of the chain that MergeSteppedLayers looks at.
template <typename Visit> void ForEachChainCurve(ZuFCurveNode* source, Visit visit)
{
    if (source->GetCount() == 0) {
        if (source->GetFCurve())
            for (ZuFCurveNode* layer = source; layer; layer = layer->GetNextLayer())
                if (ZuFCurve* curve = layer->GetFCurve())
                    visit(*curve);
        return;
    }
    // The number of children comes from the first layer; a layer without that child, or a child
    // without a curve, is passed over.
    for (int i = 0; i < source->GetCount(); ++i)
        for (ZuFCurveNode* layer = source; layer; layer = layer->GetNextLayer())
            if (ZuFCurveNode* child = layer->Get(i))
                if (ZuFCurve* curve = child->GetFCurve())
                    visit(*curve);
}

void InsertStep(ZuFCurve& curve, ZuTime time, double value, int mode)
{
    Key key;
    key.Set(time, float(value), Key::eInterpolationCubic, Key::eTangentAuto, 0.0f, 0.0f, 0, Key::kDefaultWeightValue,
            Key::kDefaultWeightValue, 0.0f, 0.0f);
    // A step that finds no room is dropped, and the merge goes on with the next one.
    int index = curve.KeyInsert(time, key);
    if (index < 0)
        return;
    curve.KeySetInterpolation(index, Key::eInterpolationConstant);
    curve.KeySetConstantMode(index, mode);
}

} // namespace

bool MergeLayers(ZuFCurveNode* node, const ZuLayerIdList* ids, int target, int flags, ZuTime start, ZuTime stop,
                 ZuTime period, ZuFCurveNode* output, ZuFCurveNode* source, bool useTimeWarp,
                 const ZuLayerMergeOptions* options)
{
    if (!node)
        return false;
    bool leaf = node->GetCount() == 0;
    ResultCurves results;
    bool allConstant = true, seenKey = false;
    CollectNodeInterpolation(node, Key::eInterpolationConstant, !source, allConstant, seenKey);
    // The stepped route folds the whole chain, so a list of ids rules it out. seenKey keeps a node
    // without keys from passing as stepped merely because no key contradicted it.
    if (allConstant && seenKey && !ids) {
        TreeHolder steps(EmptyTree(node));
        if (!steps)
            return false;
        MergeSteppedLayers(steps.get(), node, start, stop);
        if (!results.TakeFrom(*steps))
            return false;
    } else {
        bool keyTimes = options && options->mKeepKeyTimes;
        // An open stop, a grid that does not advance or a key delta of no
        // ticks would sample without end; a grid beyond a curve's keys would
        // exhaust memory first.
        if (!GridFits(start, stop, period) || (keyTimes && options->mKeyDelta.Get() <= 0))
            return false;
        LayerSampler sampler(node, ids, target, source, useTimeWarp, options);
        if (!sampler.Prepare())
            return false;
        sampler.Sample(start, stop, period);
        sampler.Finish();
        if (!sampler.TakeResults(results))
            return false;
    }

    // Every failure has returned by now, so a false result means that no layer was flattened,
    // deleted or replaced. Flattening takes precedence when both it and deletion are asked for.
    if (flags & eZuLayerMergeFlatten)
        FlattenLayers(node, ids, target, flags, start, stop);
    else if (flags & eZuLayerMergeDeleteLayers)
        DeleteLayers(node, ids, target, flags);
    // Comes before the target layer and takes the curves it has receivers for; the target gets
    // those that remain.
    if (output)
        HandToOutput(results, *output, leaf);
    if (flags & (eZuLayerMergeReplaceSpan | eZuLayerMergeReplaceCurves))
        HandToTargetLayer(results, node, leaf, target, flags, start, stop);
    return true;
}

// Writes one step into dst for each key time of the source chain within the range, with the value
// of the whole chain folded there. dst needs its curves already in place, and positions in dst
// match those in source.
void MergeSteppedLayers(ZuFCurveNode* dst, ZuFCurveNode* source, ZuTime start, ZuTime stop)
{
    if (!dst || !source)
        return;
    ZuTime delta = SmallestStep();
    ZuFCurveNodeValues now(ValueRoom(source)), after(ValueRoom(source));
    if (!now.Data() || !after.Data())
        return;
    int hint = 0;
    ZuTime t;
    // The search starts one tick before start so that a key exactly at start is found.
    source->KeyFindNext(&t, Back(start, ZuTime(1)), nullptr, true);
    while (t <= stop) {
        FoldChain(source, now.Data(), t, nullptr, &hint);
        // These record how the chain's curves are keyed at t: whether some key holds its own
        // value, whether some key takes the next one, and whether every curve has a key here.
        bool standardStep = false, nextStep = false, allKeyed = true;
        ForEachChainCurve(source, [&](ZuFCurve& curve) {
            // Decided on the times: the fractional index can round onto a
            // key in long segments.
            int k = ZuFCurveFirstKeyFrom(curve, t, false);
            if (k < curve.KeyGetCount() && curve.KeyGetTime(k) == t) {
                if (curve.KeyGetConstantMode(k) == Key::eConstantNext)
                    nextStep = true;
                else
                    standardStep = true;
            } else {
                allKeyed = false;
            }
        });
        ZuTime later = Step(t, delta);
        // One key can express the merged step only if the curves agree. If one curve jumps to its
        // next value at t while another holds or has no key there, two keys are written: the
        // folded value at t, and the one 1/120 second later. If all are keyed with eConstantNext,
        // a single key of that mode does.
        bool twoKeys = nextStep && (standardStep || !allKeyed);
        if (twoKeys)
            FoldChain(source, after.Data(), later, nullptr, &hint);
        auto write = [&](ZuFCurve& curve, int i) {
            if (twoKeys) {
                InsertStep(curve, t, now[i], 0);
                InsertStep(curve, later, after[i], 0);
            } else if (standardStep || nextStep) {
                InsertStep(curve, t, now[i], standardStep ? 0 : Key::eConstantNext);
            }
        };
        if (source->GetCount() == 0) {
            if (ZuFCurve* curve = dst->GetFCurve())
                write(*curve, 0);
        } else {
            for (int i = 0; i < dst->GetCount(); ++i)
                if (ZuFCurve* curve = dst->Get(i)->GetFCurve())
                    write(*curve, i);
        }
        ZuTime next;
        // The search resumes from later, so source keys less than 1/120 second after t get no step
        // of their own.
        source->KeyFindNext(&next, later, nullptr, true);
        if (next == later)
            break;
        t = next;
    }
}

// Cursors only move forward, so successive calls must pass times that do not decrease. The result
// is the earliest key after the given time, or infinite when no keys are left, in which case the
// component list keeps its old contents.
ZuTime* NextKeyTimeOfCursors(ZuTime* out, const ZuTime& time, ZuLayerMergeCursors* cursors, int layerCount,
                             ZuComponentList* components)
{
    ZuTime best = ZuTimeInfinite;
    bool marked[ZuLayerMergeCursors::kComponents] = {};
    for (int l = 0; l < layerCount; ++l)
        for (int i = 0; i < ZuLayerMergeCursors::kComponents; ++i) {
            ZuLayerMergeCursor& cursor = cursors[l].mComponent[i];
            if (!cursor.mCurve)
                continue;
            int n = cursor.mCurve->KeyGetCount();
            // Past every key at or before the time: layers keyed more densely
            // than the samples would otherwise fall behind them.
            while (cursor.mKeyIndex < n && cursor.mCurve->KeyGetTime(cursor.mKeyIndex) <= time)
                ++cursor.mKeyIndex;
            if (cursor.mKeyIndex >= n)
                continue;
            ZuTime kt = cursor.mCurve->KeyGetTime(cursor.mKeyIndex);
            // An earlier time makes the components gathered so far obsolete. If component 0 offers
            // 9 and component 1 then offers 5, the list is emptied and ends up holding only 1.
            if (kt < best) {
                best = kt;
                if (components)
                    components->ResetCount();
                std::fill(marked, marked + ZuLayerMergeCursors::kComponents, false);
            }
            // Several layers may key the same component at this time; the mark keeps it from being
            // listed twice.
            if (kt == best && !marked[i]) {
                if (components)
                    components->Add(i);
                marked[i] = true;
            }
        }
    *out = best;
    return out;
}

void MatchKeyTangents(int index, ZuFCurve* curve, ZuFCurve* reference, ZuTime delta, double tolerance)
{
    // A positive delta is needed because the slopes below are divided by it.
    if (!curve || !reference || delta.Get() <= 0 || index < 0 || index >= curve->KeyGetCount())
        return;
    ZuTime kt = curve->KeyGetTime(index);
    double kv = curve->KeyGetValue(index);
    double s = delta.ToSeconds();
    double left = 0.0, right = 0.0;
    bool differs = false;
    if (index > 0) {
        // The slope runs from the reference one delta away to the key's own value. With a delta of
        // 0.01 s, a key value of 5 and a reference of 5.2 just after it, the right slope is 0.2 /
        // 0.01 = 20 per second.
        left = (kv - reference->Evaluate(Back(kt, delta))) / s;
        differs = std::fabs(left - curve->KeyGetLeftDerivative(index)) > tolerance;
    }
    if (index < curve->KeyGetCount() - 1) {
        right = (reference->Evaluate(Step(kt, delta)) - kv) / s;
        differs = std::fabs(right - curve->KeyGetRightDerivative(index)) > tolerance || differs;
    }
    if (!differs)
        return;
    // The tangent is broken first so that the two sides can hold different slopes. Both are
    // written even if only one was off; the outer side of the first or last key gets 0.
    curve->KeySetTangentMode(index, Key::eTangentBreak);
    curve->KeySetLeftDerivative(index, float(left));
    curve->KeySetRightDerivative(index, float(right));
}

void MatchNodeTangents(ZuFCurveNode* node, ZuFCurveNode* reference, ZuTime delta, double tolerance)
{
    // The trees are walked in step, child by child, so a pair with different child counts is left
    // alone along with everything beneath it.
    if (!node || !reference || delta.Get() <= 0 || node->GetCount() != reference->GetCount())
        return;
    if (ZuFCurve* curve = node->GetFCurve())
        if (ZuFCurve* against = reference->GetFCurve())
            for (int k = 0; k < curve->KeyGetCount(); ++k)
                MatchKeyTangents(k, curve, against, delta, tolerance);
    for (int i = 0; i < node->GetCount(); ++i)
        MatchNodeTangents(node->Get(i), reference->Get(i), delta, tolerance);
}

bool KeyAddMatched(ZuTime time, double value, ZuFCurve* curve, ZuFCurve* reference, bool matchTangents, ZuTime delta,
                   double tolerance)
{
    if (!curve)
        return false;
    // The key goes in without bending the curve, and only then takes the reference's value. False
    // means that there was no curve or the key could not be added.
    int index = curve->KeyAddKeepShape(time);
    if (index < 0)
        return false;
    curve->KeySetValue(index, float(value));
    if (matchTangents)
        MatchKeyTangents(index, curve, reference, delta, tolerance);
    return true;
}

void RefineSpan(ZuTime a, ZuTime b, ZuFCurve* curve, ZuFCurve* reference, double tolerance, int parts,
                bool matchTangents, ZuTime delta, double tangentTolerance, bool withSiblings,
                ZuFCurveList* siblings, ZuFCurveList* siblingReferences)
{
    // A single part has no inner time to test.
    if (!(a < b) || !curve || !reference || parts <= 1)
        return;
    // The difference of two times always fits unsigned.
    uint64_t step = (uint64_t(b.Get()) - uint64_t(a.Get())) / uint64_t(parts);
    // This bounds the recursion. A span of 1 s in 4 parts is tested at steps of 0.25, 0.0625 and
    // 0.015625 s; the next step, about 0.0039 s, is below 1/120 s and ends it.
    if (step <= uint64_t(SmallestStep().Get()))
        return;
    int curveHint = 0, referenceHint = 0;
    for (int i = 0; i + 1 < parts; ++i) {
        ZuTime ti(int64_t(uint64_t(a.Get()) + uint64_t(i) * step));
        ZuTime tn(int64_t(uint64_t(a.Get()) + uint64_t(i + 1) * step));
        double c = curve->Evaluate(tn, &curveHint);
        double r = reference->Evaluate(tn, &referenceHint);
        // Written as a negation so that a NaN difference adds no key.
        if (!(std::fabs(c - r) > tolerance))
            continue;
        // No room for the key: the curve cannot come closer here.
        if (!KeyAddMatched(tn, r, curve, reference, matchTangents, delta, tangentTolerance))
            return;
        // The siblings get a key at the same time, with their own references' values, so that key
        // times stay aligned across the components; their own deviation is not tested.
        if (withSiblings && siblings && siblingReferences)
            for (int j = 0; j < siblings->GetCount() && j < siblingReferences->GetCount(); ++j) {
                ZuFCurve* sibling = (*siblings)[j];
                ZuFCurve* against = (*siblingReferences)[j];
                if (sibling && against)
                    KeyAddMatched(tn, against->Evaluate(tn), sibling, against, matchTangents, delta,
                                  tangentTolerance);
            }
        RefineSpan(ti, tn, curve, reference, tolerance, parts, matchTangents, delta, tangentTolerance, withSiblings,
                   siblings, siblingReferences);
        // The part behind the last tested time has no later turn of the loop to cover it, so it is
        // refined here. As the step is rounded down, this part can end up to parts - 1 ticks
        // before b.
        if (i == parts - 2)
            RefineSpan(tn, ZuTime(int64_t(uint64_t(tn.Get()) + step)), curve, reference, tolerance, parts,
                       matchTangents, delta, tangentTolerance, withSiblings, siblings, siblingReferences);
    }
}

// Refines the node's own curve segment by segment against the reference, then descends child by
// child. Nothing is added before the first key or after the last, and a curve with fewer than two
// keys is left as it is.
void RefineNodeAgainst(ZuFCurveNode* node, ZuFCurveNode* reference, double tolerance, int parts, bool matchTangents,
                       ZuTime delta, double tangentTolerance, bool withSiblings, ZuFCurveList* siblings,
                       ZuFCurveList* siblingReferences)
{
    if (!node || !reference || node->GetCount() != reference->GetCount())
        return;
    ZuFCurve* curve = node->GetFCurve();
    ZuFCurve* against = reference->GetFCurve();
    if (curve && against && curve->KeyGetCount() > 1)
        // Count and times read afresh: the walk also passes over the
        // segments between the keys refinement adds.
        for (int i = 1; i < curve->KeyGetCount(); ++i)
            RefineSpan(curve->KeyGetTime(i - 1), curve->KeyGetTime(i), curve, against, tolerance, parts,
                       matchTangents, delta, tangentTolerance, withSiblings, siblings, siblingReferences);
    for (int i = 0; i < node->GetCount(); ++i) {
        // These lists only borrow the curves, which stay with their nodes. Child i is left out of
        // its own list because RefineSpan already adds the key to it.
        ZuFCurveList others, otherReferences;
        if (withSiblings)
            for (int j = 0; j < node->GetCount(); ++j) {
                ZuFCurve* sibling = node->Get(j)->GetFCurve();
                ZuFCurve* siblingReference = reference->Get(j)->GetFCurve();
                if (j != i && sibling && siblingReference) {
                    others.Add(sibling);
                    otherReferences.Add(siblingReference);
                }
            }
        RefineNodeAgainst(node->Get(i), reference->Get(i), tolerance, parts, matchTangents, delta, tangentTolerance,
                          withSiblings, withSiblings ? &others : nullptr, withSiblings ? &otherReferences : nullptr);
    }
}
