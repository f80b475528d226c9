#pragma once

#include "base/ZuArrayTemplate.h"

class ZugeAffineMatrix;
class ZugeTVector;

namespace moxsdk_2005_08_beta1 {

class ZuMoxCharacter;
class ZuMoxNode;
class ZuMoxNodeAttribute;
class ZuMoxSceneContent;
class ZuMoxSdkManager;
class ZuMoxTakeNodeContainer;

// What the scene core reads of kinds whose classes live in later folders.
// Each of those folders makes its kinds known here through
// GetSceneLaterKinds when it registers its classes; until then no such kind
// is known: no holder counts as a deformer's or a constraint's, no
// attribute as a marker of a type, geometry lists no layer objects, has no
// pivot, no control points and no content of its own, and no light takes a
// clip's file name.
struct ZuMoxSceneLaterKinds
{
    // Attribute type codes run from 0 to this - 1.
    static constexpr int eAttributeTypeCount = 11;

    // The holder class of deformers (-1 while unknown), and the kind of a
    // deformer (1 skin, 2 cluster) given the owner of such a holder.
    int mDeformerHolderClassId = -1;
    int (*mDeformerKind)(ZuMoxTakeNodeContainer* deformer) = nullptr;
    // The holder class of constraints and characters (-1 while unknown),
    // and the holder class of a constraint kind 1 to 7 (-1 for none).
    int mConstraintHolderClassId = -1;
    int (*mConstraintClassId)(int kind) = nullptr;
    // Clears what a character link of a node going away stands for: the
    // node of the character's link record (kind 0) or of its control set's
    // slot (kinds 1 to 3), when it is that node.
    void (*mForgetCharacterLink)(ZuMoxCharacter* character, int kind, int index, int subIndex,
                                 const ZuMoxNode* node) = nullptr;
    // The marker type of an attribute of type code 2.
    int (*mMarkerType)(const ZuMoxNodeAttribute* marker) = nullptr;
    // Per attribute type code: how the manager makes one (its create
    // operation of the kind) and how the contents of one are copied into
    // another of the same type.
    struct AttributeKind
    {
        ZuMoxNodeAttribute* (*mCreate)(ZuMoxSdkManager* manager) = nullptr;
        void (*mCopy)(ZuMoxNodeAttribute* to, const ZuMoxNodeAttribute* from) = nullptr;
    };
    AttributeKind mAttributes[eAttributeTypeCount];
    // Gives a light (an attribute of type code 9) a clip's file name, null
    // for a clip without one.
    void (*mSetLightFileName)(ZuMoxNodeAttribute* light, const char* name) = nullptr;
    // Appends the non-null entries of the direct arrays of a geometry's
    // layer elements of a type (2 materials, 3 textures) whose reference
    // mode is not index, layer by layer.
    void (*mLayerObjects)(ZuMoxNodeAttribute* geometry, int elementType,
                          ZuArrayTemplate<ZuMoxTakeNodeContainer*>& objects) = nullptr;

    // Of a geometry (an attribute of type code 4 to 6) from here on. Its
    // pivot matrix, and a new one, applied to its control points when asked.
    void (*mGetGeometryPivot)(const ZuMoxNodeAttribute* geometry, ZugeAffineMatrix& pivot) = nullptr;
    void (*mSetGeometryPivot)(ZuMoxNodeAttribute* geometry, const ZugeAffineMatrix& pivot, bool apply) = nullptr;
    // Its control points: their number, the first through points.
    int (*mControlPoints)(const ZuMoxNodeAttribute* geometry, const ZugeTVector** points) = nullptr;
    // Its node moved to the content (null for none) with the uses of the
    // geometry's materials and textures: the geometry's own record of its
    // content follows, and its shapes move their uses themselves.
    void (*mFollowSceneContent)(ZuMoxNodeAttribute* geometry, ZuMoxSceneContent* content) = nullptr;
    // Its node's content is cleared: the geometry and its shapes belong to
    // no content, and leave the content's lists as they are.
    void (*mForgetSceneContent)(ZuMoxNodeAttribute* geometry) = nullptr;
};

// The process-wide record, made on first use.
ZuMoxSceneLaterKinds& GetSceneLaterKinds();

} // namespace moxsdk_2005_08_beta1
