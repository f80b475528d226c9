/*
 * Saves the cached values, candidates and curve defaults of a node tree into records and puts them
 * back. A record mirrors the tree: mChildren follows the children, and mNext follows the chain of
 * layers. SaveState and RestoreState walk the layers in a loop and the children by recursion. A
 * record owns its children and its next record, and keys are not part of it.
 */
#include "curves/ZuFCurveNodeState.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"

#include <new>

ZuFCurveNodeState::~ZuFCurveNodeState()
{
    Clear();
}

void ZuFCurveNodeState::Clear()
{
    // Each delete runs the destructor, which clears the child in turn, so whole subtrees go. The
    // count and the pointer are then reset so that a later Clear does not delete them again.
    for (int i = 0; i < mChildren.GetCount(); ++i)
        delete mChildren[i];
    mChildren.ResetCount();
    delete mNext;
    mNext = nullptr;
    mCachedTime = ZuTime();
    mCurveCandidateTime = ZuTime();
    mLayerId = 0;
}

bool ZuFCurveNode::SaveState(ZuFCurveNodeState* record) const
{
    bool complete = true;
    for (const ZuFCurveNode* node = this; node && record; node = node->mNextLayer) {
        // Drops what an earlier save left behind, so a record can be used again.
        record->Clear();
        record->mLayerId = node->mLayerId;
        record->mCandidateState = node->mCandidateState;
        record->mCacheState = node->mCacheState;
        record->mCachedTime = node->mCachedTime;
        record->mCachedValues.ResetCount();
        for (int i = 0; i < node->mCachedCount; ++i)
            if (record->mCachedValues.Add(node->mCachedValues[i]) < 0)
                complete = false;
        if (const ZuFCurve* curve = node->mCurve) {
            record->mCurveCandidateValue = curve->GetCandidate();
            record->mCurveCandidateTime = curve->GetCandidateTime();
            record->mCurveDefaultValue = curve->GetValue();
        }
        for (int i = 0; i < node->mChildren.GetCount(); ++i) {
            auto* child = new (std::nothrow) ZuFCurveNodeState;
            if (!child || record->mChildren.Add(child) < 0) {
                // A child that could not be added belongs to nobody yet. Stopping here keeps child
                // i of the record matched to child i of the node.
                delete child;
                complete = false;
                break;
            }
            // The recursive call comes first, so it runs even after an earlier failure.
            complete = node->mChildren[i]->SaveState(child) && complete;
        }
        if (node->mNextLayer) {
            record->mNext = new (std::nothrow) ZuFCurveNodeState;
            if (!record->mNext)
                complete = false;
        }
        // A null next record, at the end of the chain or after a failed allocation, ends the loop.
        record = record->mNext;
    }
    return complete;
}

void ZuFCurveNode::RestoreState(const ZuFCurveNodeState* record, bool removeLayers)
{
    if (removeLayers && IsBaseNode()) {
        // Tells whether some record in the chain has this layer id; layers without one were added
        // after the save and are removed.
        auto held = [record](int id) {
            for (const ZuFCurveNodeState* r = record; r; r = r->mNext)
                if (r->mLayerId == id)
                    return true;
            return false;
        };
        ZuFCurveNode* layer = mNextLayer;
        while (layer) {
            // Read before DetachLayer, which may release the layer and cuts its link.
            ZuFCurveNode* next = layer->mNextLayer;
            if (!held(layer->mLayerId))
                DetachLayer(layer->mLayerId, true);
            layer = next;
        }
    }
    // Nodes and records are paired by their position in the chain, and the shorter chain ends the
    // walk.
    for (ZuFCurveNode* node = this; node && record; node = node->mNextLayer, record = record->mNext) {
        int count = record->mCachedValues.GetCount();
        node->SetCacheValues(record->mCachedValues.GetArray(), count);
        // A cache that found no room stays invalid.
        node->mCacheState = node->mCachedCount == count ? record->mCacheState : int(eCacheInvalid);
        node->mCandidateState = record->mCandidateState;
        node->mCachedTime = record->mCachedTime;
        if (ZuFCurve* curve = node->mCurve) {
            curve->SetCandidate(record->mCurveCandidateTime, record->mCurveCandidateValue);
            curve->SetDefaultValue(float(record->mCurveDefaultValue));
        }
        // Passes false, so layers are removed on the chain of the node first called and not on
        // those of its children.
        for (int i = 0; i < node->mChildren.GetCount() && i < record->mChildren.GetCount(); ++i)
            node->mChildren[i]->RestoreState(record->mChildren[i], false);
    }
}
