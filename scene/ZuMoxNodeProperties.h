#pragma once

#include "base/ZuRotationOrder.h"
#include "base/ZugeTVector.h"
#include "objects/ZuPropertyObjectList.h"
#include "objects/ZuPropertyTemplate.h"
#include "scene/ZuMoxPivotSet.h"
#include "scene/ZuMoxPropertyHandler.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;

// An object-list property that is a member of its holder, never destroyed
// by it: connected as the holder's own lists are (sources only, of one
// class), or as it is told.
class ZuMoxMemberObjectList : public ZuPropertyObjectList
{
public:
    ZuMoxMemberObjectList() = default;
    ~ZuMoxMemberObjectList() override = default;

    // Attaches under the name (kept, not copied) and joins the holder's list.
    void Declare(const char* name, ZuObject* holder, int classId, unsigned state);
    // As the lists of CreateObjectListProperty: of the class (-1 any), the
    // maximum kept, connected as the plug flags 0x1 to 0x4 say.
    void Declare(const char* name, ZuObject* holder, int classId, int maximumCount, unsigned plugFlags,
                 unsigned state);
};

// The holder of a scene node: its 69 properties in the order of every list,
// file block and channel built from them, then the node. The pivot sets and
// the transform state that mirrors pivot set 0 are the node's.
//
// Rows 1 to 65 are members declared in order; "Lcl Translation", "Lcl
// Rotation", "Lcl Scaling" and "Visibility" are made by data-type name and
// live in the property list only. A new holder leaves the members at the
// zero values of their templates except "Show" and
// "NegativePercentShapeSupport" (true); the node sets its start values.
//
// Connections to other node holders are the hierarchy: a child is a source
// of its parent's holder. The holder's connection rule keeps the hierarchy
// a tree and moves subtrees between scene contents.
class ZuMoxNodeProperties : public ZuMoxPropertyHandler
{
public:
    ZU_CLASS(ZuMoxNodeProperties, ZuMoxPropertyHandler)

    explicit ZuMoxNodeProperties(ZuMoxNode* node);

    void OnCustomPropertyChanged(ZuMoxCustomProperty* handle) override;
    ZuMoxTakeNodeContainer* GetTakeNodeContainer() override;
    bool NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other, int flags,
                       ZuPlug* extra) override;

    ZuMoxNode* GetNode() const { return m_node; }
    // The node of a plug that is a node holder, else null.
    static ZuMoxNode* NodeOf(ZuPlug* plug);

    // "Euler XYZ" ... "Spheric XYZ"; null past the last.
    const char* RotationOrderText(int value) const;
    // "RrSs", "RrSs", "Rrs"; null past the last.
    const char* InheritTypeText(int value) const;

    ZuPropertyTemplate<bool> m_quaternionInterpolate;
    ZuPropertyTemplate<ZugeTVector> m_rotationOffset;
    ZuPropertyTemplate<ZugeTVector> m_rotationPivot;
    ZuPropertyTemplate<ZugeTVector> m_rotationPivotUpdateOffset;
    ZuPropertyTemplate<ZugeTVector> m_scalingOffset;
    ZuPropertyTemplate<ZugeTVector> m_scalingPivot;
    ZuPropertyTemplate<ZugeTVector> m_scalingPivotUpdateOffset;
    ZuPropertyTemplate<bool> m_translationActive;
    ZuPropertyTemplate<ZugeTVector> m_translationMin;
    ZuPropertyTemplate<ZugeTVector> m_translationMax;
    ZuPropertyTemplate<bool> m_translationMinX;
    ZuPropertyTemplate<bool> m_translationMinY;
    ZuPropertyTemplate<bool> m_translationMinZ;
    ZuPropertyTemplate<bool> m_translationMaxX;
    ZuPropertyTemplate<bool> m_translationMaxY;
    ZuPropertyTemplate<bool> m_translationMaxZ;
    ZuPropertyTemplate<ERotationOrder> m_rotationOrder;
    ZuPropertyTemplate<bool> m_rotationSpaceForLimitOnly;
    ZuPropertyTemplate<double> m_rotationStiffnessX;
    ZuPropertyTemplate<double> m_rotationStiffnessY;
    ZuPropertyTemplate<double> m_rotationStiffnessZ;
    ZuPropertyTemplate<double> m_axisLen;
    ZuPropertyTemplate<ZugeTVector> m_preRotation;
    ZuPropertyTemplate<ZugeTVector> m_postRotation;
    ZuPropertyTemplate<bool> m_rotationActive;
    ZuPropertyTemplate<ZugeTVector> m_rotationMin;
    ZuPropertyTemplate<ZugeTVector> m_rotationMax;
    ZuPropertyTemplate<bool> m_rotationMinX;
    ZuPropertyTemplate<bool> m_rotationMinY;
    ZuPropertyTemplate<bool> m_rotationMinZ;
    ZuPropertyTemplate<bool> m_rotationMaxX;
    ZuPropertyTemplate<bool> m_rotationMaxY;
    ZuPropertyTemplate<bool> m_rotationMaxZ;
    ZuPropertyTemplate<ETransformInheritType> m_inheritType;
    ZuPropertyTemplate<bool> m_scalingActive;
    ZuPropertyTemplate<ZugeTVector> m_scalingMin;
    ZuPropertyTemplate<ZugeTVector> m_scalingMax;
    ZuPropertyTemplate<bool> m_scalingMinX;
    ZuPropertyTemplate<bool> m_scalingMinY;
    ZuPropertyTemplate<bool> m_scalingMinZ;
    ZuPropertyTemplate<bool> m_scalingMaxX;
    ZuPropertyTemplate<bool> m_scalingMaxY;
    ZuPropertyTemplate<bool> m_scalingMaxZ;
    ZuPropertyTemplate<ZugeTVector> m_geometricTranslation;
    ZuPropertyTemplate<ZugeTVector> m_geometricRotation;
    ZuPropertyTemplate<ZugeTVector> m_geometricScaling;
    ZuPropertyTemplate<double> m_minDampRangeX;
    ZuPropertyTemplate<double> m_minDampRangeY;
    ZuPropertyTemplate<double> m_minDampRangeZ;
    ZuPropertyTemplate<double> m_maxDampRangeX;
    ZuPropertyTemplate<double> m_maxDampRangeY;
    ZuPropertyTemplate<double> m_maxDampRangeZ;
    ZuPropertyTemplate<double> m_minDampStrengthX;
    ZuPropertyTemplate<double> m_minDampStrengthY;
    ZuPropertyTemplate<double> m_minDampStrengthZ;
    ZuPropertyTemplate<double> m_maxDampStrengthX;
    ZuPropertyTemplate<double> m_maxDampStrengthY;
    ZuPropertyTemplate<double> m_maxDampStrengthZ;
    ZuPropertyTemplate<double> m_preferedAngleX;
    ZuPropertyTemplate<double> m_preferedAngleY;
    ZuPropertyTemplate<double> m_preferedAngleZ;
    ZuMoxMemberObjectList m_lookAt;
    ZuMoxMemberObjectList m_upVector;
    ZuPropertyTemplate<bool> m_show;
    ZuPropertyTemplate<bool> m_negativePercentShapeSupport;

protected:
    ~ZuMoxNodeProperties() override = default;

private:
    friend class ZuMoxNode;

    ZuMoxNode* m_node;
};

} // namespace moxsdk_2005_08_beta1
