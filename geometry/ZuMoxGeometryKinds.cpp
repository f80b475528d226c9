#include "geometry/ZuMoxGeometryKinds.h"

#include "geometry/ZuMoxDeformer.h"
#include "scene/ZuMoxSceneKinds.h"

namespace moxsdk_2005_08_beta1 {

namespace {

int DeformerKind(ZuMoxTakeNodeContainer* deformer)
{
    return static_cast<ZuMoxDeformer*>(deformer)->GetDeformerType();
}

} // namespace

void ZuRegisterGeometryKinds()
{
    ZuMoxSceneLaterKinds& kinds = GetSceneLaterKinds();
    kinds.mDeformerHolderClassId = ZuMoxDeformerProperties::ClassId();
    kinds.mDeformerKind = &DeformerKind;
}

} // namespace moxsdk_2005_08_beta1
