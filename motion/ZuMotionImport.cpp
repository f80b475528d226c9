#include "motion/ZuMotionImport.h"

#include "base/ZuPath.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilterConstantKeyReducer.h"
#include "curves/ZuFCurveFilterGimbleKiller.h"
#include "curves/ZuFCurveFilterUnroll.h"
#include "curves/ZuFCurveSettings.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxOpticalReference.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeInfo.h"

namespace moxsdk_2005_08_beta1 {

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
    scene->MakeTakeCurrent(name.Buffer());
    if (timeMode != 0 && scene->GetGlobalTimeSettings())
        scene->GetGlobalTimeSettings()->SetTimeMode(timeMode);
}

}  // namespace moxsdk_2005_08_beta1
