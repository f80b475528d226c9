/*
 * Connects the scene core to the surface and deformer classes by filling the table that
 * GetSceneLaterKinds returns with plain functions and captureless lambdas. Callers of the table
 * see only base pointers; each entry casts to the concrete class and forwards, so nothing here
 * keeps state of its own. ZuRegisterGeometryKinds has to run before an entry is used.
 */
#include "geometry/ZuMoxGeometryKinds.h"

#include "geometry/ZuMoxDeformer.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "scene/ZuMoxSceneKinds.h"
#include "scene/ZuMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The cast is unchecked: the container must really be a deformer, which the caller settles
// beforehand through mDeformerHolderClassId.
int DeformerKind(ZuMoxTakeNodeContainer* deformer)
{
    return static_cast<ZuMoxDeformer*>(deformer)->GetDeformerType();
}

// A surface kind: made through the manager's create operation, copied by
// the kind's assignment.
template <class T, T* (ZuMoxSdkManager::*Create)()>
void RegisterSurface(ZuMoxSceneLaterKinds& kinds, int type)
{
    // Create is a template argument, so the lambda needs no capture and each surface kind gets its
    // own function.
    kinds.mAttributes[type].mCreate = [](ZuMoxSdkManager* manager) -> ZuMoxNodeAttribute* {
        return (manager->*Create)();
    };
    // Both sides must be of kind T, since neither cast is checked; the entry is chosen by the
    // attribute type.
    kinds.mAttributes[type].mCopy = [](ZuMoxNodeAttribute* to, const ZuMoxNodeAttribute* from) {
        *static_cast<T*>(to) = *static_cast<const T*>(from);
    };
}

void LayerObjects(ZuMoxNodeAttribute* geometry, int elementType, ZuArrayTemplate<ZuMoxTakeNodeContainer*>& objects)
{
    if (geometry)
        static_cast<ZuMoxLayerContainer*>(geometry)->AppendLayerObjects(elementType, objects);
}

void GetGeometryPivot(const ZuMoxNodeAttribute* geometry, ZugeAffineMatrix& pivot)
{
    pivot = static_cast<const ZuMoxGeometry*>(geometry)->GetPivot();
}

// The pivot is stored first, so ApplyPivot works with the new one; without apply it is only
// recorded.
void SetGeometryPivot(ZuMoxNodeAttribute* geometry, const ZugeAffineMatrix& pivot, bool apply)
{
    auto* surface = static_cast<ZuMoxGeometry*>(geometry);
    surface->SetPivot(pivot);
    if (apply)
        surface->ApplyPivot();
}

// Gives the array through points and its length as the result. points is written unconditionally
// and must not be null.
int ControlPoints(const ZuMoxNodeAttribute* geometry, const ZugeTVector** points)
{
    auto* surface = static_cast<const ZuMoxGeometry*>(geometry);
    *points = surface->GetControlPoints();
    return surface->GetControlPointsCount();
}

// The surface only stores the content, because the node's move has counted its uses already; its
// shapes go through their own ConnectToSceneContent.
void FollowSceneContent(ZuMoxNodeAttribute* geometry, ZuMoxSceneContent* content)
{
    auto* surface = static_cast<ZuMoxGeometry*>(geometry);
    surface->AdoptSceneContent(content);
    for (int i = 0; i < surface->GetShapeCount(); ++i)
        surface->GetShape(i)->ConnectToSceneContent(content);
}

// Clears only the stored pointers of the surface and its shapes, with no count given back here.
void ForgetSceneContent(ZuMoxNodeAttribute* geometry)
{
    auto* surface = static_cast<ZuMoxGeometry*>(geometry);
    surface->AdoptSceneContent(nullptr);
    for (int i = 0; i < surface->GetShapeCount(); ++i)
        surface->GetShape(i)->AdoptSceneContent(nullptr);
}

} // namespace

void ZuRegisterGeometryKinds()
{
    ZuMoxSceneLaterKinds& kinds = GetSceneLaterKinds();
    kinds.mDeformerHolderClassId = ZuMoxDeformerProperties::ClassId();
    kinds.mDeformerKind = &DeformerKind;
    kinds.mLayerObjects = &LayerObjects;
    kinds.mGetGeometryPivot = &GetGeometryPivot;
    kinds.mSetGeometryPivot = &SetGeometryPivot;
    kinds.mControlPoints = &ControlPoints;
    kinds.mFollowSceneContent = &FollowSceneContent;
    kinds.mForgetSceneContent = &ForgetSceneContent;
    RegisterSurface<ZuMoxMesh, &ZuMoxSdkManager::CreateMesh>(kinds, ZuMoxNodeAttribute::eMesh);
    RegisterSurface<ZuMoxNurb, &ZuMoxSdkManager::CreateNurb>(kinds, ZuMoxNodeAttribute::eNurb);
    RegisterSurface<ZuMoxPatch, &ZuMoxSdkManager::CreatePatch>(kinds, ZuMoxNodeAttribute::ePatch);
}

} // namespace moxsdk_2005_08_beta1
