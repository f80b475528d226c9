/*
 * Shared steps for building a scene from motion data: nodes with their attributes, curves keyed in
 * bulk, filters on the finished curves, and the take that covers them. A key batch opens a bracket
 * on its curves when made, has Reserve called before a key index is written, and is closed once by
 * End with the number of keys kept. The node makers undo their own half-made node, while
 * ZuMotionDestroyNodes clears up a read that failed later.
 */
#include "motion/ZuMotionImport.h"

#include "base/ZuPath.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilterConstantKeyReducer.h"
#include "curves/ZuFCurveFilterGimbleKiller.h"
#include "curves/ZuFCurveFilterUnroll.h"
#include "curves/ZuFCurveSettings.h"
#include "motion/ZuMotionKeys.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxOpticalReference.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeInfo.h"

#include <algorithm>
#include <cstdint>

namespace moxsdk_2005_08_beta1 {

ZuMotionKeyBatch::ZuMotionKeyBatch(ZuFCurve* const* curves, int count, int capacity, int limit)
    : m_curves(curves), m_count(count), m_capacity(std::max(0, std::min(capacity, limit))), m_limit(limit),
      m_ready(true), m_open(true)
{
    // KeyBatchBegin stands before m_ready in the condition, so a refusal by one curve does not
    // keep the brackets of the curves after it from being opened.
    for (int i = 0; i < count; ++i)
        m_ready = curves[i] && curves[i]->KeyBatchBegin(m_capacity) && m_ready;
}

bool ZuMotionKeyBatch::Reserve(int index)
{
    if (!m_ready || index >= m_limit)
        return false;
    if (index < m_capacity)
        return true;
    // With capacity 16 and index 16 this asks for 32 keys, less when m_limit or the curves' own
    // maximum is lower.
    const int grown = ZuMotionGrowCapacity(m_capacity, index, m_limit);
    for (int i = 0; i < m_count; ++i) {
        // A curve that cannot grow ends the batch for writing: m_ready stays false, so each later
        // Reserve refuses, even for an index that had room.
        if (!m_curves[i]->ResizeKeyBuffer(grown))
            return m_ready = false;
    }
    m_capacity = grown;
    // The curves' own key maximum can hold the growth below m_limit, so the index is tested again.
    return index < m_capacity;
}

void ZuMotionKeyBatch::End(int keys)
{
    // Only the first call counts: after an explicit End the destructor's End(0) does nothing, and
    // without one it closes the curves with no keys.
    if (!m_open)
        return;
    m_open = false;
    for (int i = 0; i < m_count; ++i) {
        if (m_curves[i])
            m_curves[i]->KeyBatchEnd(keys);
    }
}

ZuMoxNode* ZuMotionCreateMarkerNode(ZuMoxSdkManager* manager, const char* name)
{
    ZuMoxNode* node = manager ? manager->CreateNode(name) : nullptr;
    if (!node)
        return nullptr;
    ZuMoxMarker* marker = manager->CreateMarker();
    if (!marker) {
        manager->DestroyNode(node, true);
        return nullptr;
    }
    node->SetNodeAttribute(marker);
    marker->SetType(ZuMoxMarker::eOptical);
    return node;
}

ZuMoxNode* ZuMotionCreateReferenceNode(ZuMoxSdkManager* manager, const char* name)
{
    ZuMoxNode* node = manager ? manager->CreateNode(name) : nullptr;
    if (!node)
        return nullptr;
    ZuMoxOpticalReference* reference = manager->CreateOpticalReference();
    if (!reference) {
        manager->DestroyNode(node, true);
        return nullptr;
    }
    node->SetNodeAttribute(reference);
    return node;
}

void ZuMotionDestroyNodes(ZuMoxSdkManager* manager, ZuMoxNode* reference, ZuMoxNode* const* nodes, int count)
{
    if (!manager)
        return;
    for (int i = 0; i < count; ++i) {
        // Nodes directly under the reference are left for its own destruction below, so that they
        // are not destroyed twice; the reference must go last, as it is compared with their
        // parents here.
        if (nodes[i] && (!reference || nodes[i]->GetParent() != reference))
            manager->DestroyNode(nodes[i], true);
    }
    if (reference)
        manager->DestroyNode(reference, true);
}

void ZuMotionFilterRotation(ZuFCurve** curves)
{
    const int mode = GetRotationFilterMode();
    if (mode == 2) {
        ZuFCurveFilterUnroll unroll;
        unroll.Apply(curves, 3);
    } else if (mode == 1) {
        ZuFCurveFilterGimbleKiller killer;
        killer.Apply(curves, 3);
    }
}

void ZuMotionReduceConstantKeys(ZuFCurve** curves, int count)
{
    if (!GetApplyConstantKeyReducer())
        return;
    ZuFCurveFilterConstantKeyReducer reducer;
    reducer.Apply(curves, count);
}

ZuString ZuMotionTakeName(const char* path)
{
    ZuString name = ZuExtractFileName(path, false);
    if (name == "Default")
        name = "Default 1";
    return name;
}

void ZuMotionStoreTake(ZuMoxSceneContainer* scene, const ZuString& name, ZuTime start, ZuTime stop, int timeMode)
{
    ZuMoxTakeInfo info;
    info.mName = name;
    info.mLocalTimeSpan.Set(start, stop);
    info.mReferenceTimeSpan.Set(start, stop);
    scene->SetTakeInfo(info);
    // The take is made current by its name, so its info has to be in the scene first.
    scene->MakeTakeCurrent(name.Buffer());
    if (timeMode != 0 && scene->GetGlobalTimeSettings())
        scene->GetGlobalTimeSettings()->SetTimeMode(timeMode);
}

}  // namespace moxsdk_2005_08_beta1
