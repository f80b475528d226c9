// Time warps of a take: read per take, and baked into the curves they
// drive when the options ask for it.
#include <new>

#include "base/ZuSortedPairArray.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilter.h"
#include "curves/ZuFCurveFilterConstantKeyReducer.h"
#include "curves/ZuFCurveFilterUnroll.h"
#include "curves/ZuFCurveKey.h"
#include "curves/ZuFCurveNode.h"
#include "curves/ZuFCurveSettings.h"
#include "curves/ZuLayerMerge.h"
#include "io/ZuMox.h"
#include "io/ZuMoxReaderMox.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The warp's value at the time: a number of seconds.
double WarpSeconds(ZuFCurveNode* warp, ZuTime time)
{
    double values[4] = {};
    warp->EvaluateBounded(values, 4, time);
    return values[0];
}

// What follows a rebuilt curve: the rotation filter and, when the settings
// ask for it, the constant-key reducer over the node and its children.
void FinishRebuiltNode(ZuFCurveNode* node)
{
    ApplyRotationFilter(*node, ZuTimeMinusInfinite, ZuTimeInfinite);
    if (GetApplyConstantKeyReducer()) {
        ZuFCurveFilterConstantKeyReducer reducer;
        reducer.Apply(*node, true);
    }
}

}  // namespace

void ZuMoxReaderMox::ReadTimeWarps(ZuMox& file, ZuSortedPairArray& warps)
{
    if (!file.FindField("TimeWarps"))
        return;
    if (file.FieldHasBlock() && file.EnterFieldBlock()) {
        file.ReadFieldInt("Version", 0);
        while (file.FindField("TW")) {
            int id = file.ReadValueInt();
            if (file.FieldHasBlock() && file.EnterFieldBlock()) {
                if (ZuFCurveNode* warp = ZuFCurveNode::RetrieveRoot(file, false, true)) {
                    // The table's own hold; a refused entry is let go at once.
                    warp->IncrementReference();
                    if (!warps.Add(ZuSortedPairKey(static_cast<unsigned>(id)), warp))
                        ZuFCurveNode::Release(warp);
                }
                file.LeaveFieldBlock();
            }
            file.EndReadField();
        }
        file.LeaveFieldBlock();
    }
    file.EndReadField();
}

void ZuMoxReaderMox::ApplyTimeWarps(ZuFCurveNode* root, ZuFCurveNode* warp)
{
    if (!root)
        return;
    // On a stack of its own; a node is finished after its children.
    struct Frame
    {
        ZuFCurveNode* mNode;
        ZuFCurveNode* mWarp;
        int mNext;
        bool mRebuilt;
    };
    ZuArrayTemplate<Frame> stack(16);
    auto enter = [&stack](ZuFCurveNode* node, ZuFCurveNode* given) {
        ZuFCurveNode* inForce = node->GetTimeWarp() ? node->GetTimeWarp() : given;
        if (node->GetNextLayer()) {
            ResampleTimeWarp(node, inForce);
            FinishRebuiltNode(node);
            return;
        }
        bool rebuilt = given != nullptr;
        if (rebuilt)
            ApplyTimeWarpCurve(node, inForce);
        if (stack.AddDoubling(Frame{node, inForce, 0, rebuilt}) < 0 && rebuilt)
            FinishRebuiltNode(node);
    };
    enter(root, warp);
    while (stack.GetCount() > 0) {
        Frame& top = stack[stack.GetCount() - 1];
        if (top.mNext < top.mNode->GetCount()) {
            ZuFCurveNode* child = top.mNode->Get(top.mNext++);
            ZuFCurveNode* inForce = top.mWarp;
            if (child)
                enter(child, inForce);
            continue;
        }
        Frame done = stack.RemoveLast();
        if (done.mRebuilt)
            FinishRebuiltNode(done.mNode);
    }
}

void ZuMoxReaderMox::ApplyTimeWarpCurve(ZuFCurveNode* node, ZuFCurveNode* warp)
{
    if (!node)
        return;
    ZuFCurve* curve = node->GetFCurve();
    ZuFCurve* warpCurve = warp ? warp->GetFCurve() : nullptr;
    if (curve && warpCurve && curve->KeyGetCount() > 1 && warpCurve->KeyGetCount() > 1) {
        ZuTime start = ZuTimeInfinite;
        ZuTime stop = ZuTimeMinusInfinite;
        warp->GetAnimationInterval(&start, &stop);
        ZuTime period = GetDefaultFramePeriod();
        // Keys from the start on, before the stop: a span a whole number of
        // periods long gets none at its end. Counted in 64 bits and bounded
        // by what a curve holds, so a period of 0 or a span of ages is refused.
        int64_t count = stop > start ? ZuFCurveFilter::CountSamples(start, ZuTime(stop.Get() - 1), period) : 0;
        ZuFCurve* rebuilt = count >= 0 ? ZuFCurve::Create() : nullptr;
        if (rebuilt) {
            rebuilt->SetColor(curve->GetColor());
            const float third = 1.0f / 3.0f;
            int hint = 0;
            for (int64_t i = 0; i < count; ++i) {
                ZuTime t(start.Get() + i * period.Get());
                ZuTime u;
                u.SetFromSeconds(WarpSeconds(warp, t));
                ZuFCurveKey key;
                key.Set(t, curve->Evaluate(u), 8, 256, 0.0f, 0.0f, 0, third, third, 0.0f, 0.0f);
                rebuilt->KeyInsert(t, key, &hint);
            }
            curve->CopyFrom(*rebuilt, true);
            ZuFCurve::Destroy(rebuilt);
        }
    }
    node->SetTimeWarp(nullptr);
}

void ZuMoxReaderMox::ResampleTimeWarp(ZuFCurveNode* node, ZuFCurveNode* warp)
{
    if (!node)
        return;
    ZuTime start = ZuTimeInfinite;
    ZuTime stop = ZuTimeMinusInfinite;
    if (warp)
        warp->GetAnimationInterval(&start, &stop);
    else
        node->GetAnimationInterval(&start, &stop);
    // Every layer of the chain takes part; the base takes the result and the
    // others go.
    ZuLayerIdList ids(8);
    for (ZuFCurveNode* layer = node; layer; layer = layer->GetNextLayer())
        ids.AddDoubling(layer->GetLayerId());
    // The warp in force is baked in with the layers: a warp handed down from
    // a parent whose curves were rebuilt would otherwise be lost.
    bool own = node->GetTimeWarp() == warp;
    if (warp && !own && !node->SetTimeWarp(warp))
        warp = nullptr;
    if (stop >= start)
        MergeLayers(node, &ids, 0, eZuLayerMergeReplaceCurves | eZuLayerMergeDeleteLayers, start, stop,
                    GetDefaultFramePeriod(), nullptr, nullptr, warp != nullptr, nullptr);
    if (warp)
        node->SetTimeWarp(nullptr);
}

}  // namespace moxsdk_2005_08_beta1
