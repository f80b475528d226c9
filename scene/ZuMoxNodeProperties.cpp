/*
 * Builds the property set of a scene node and turns connections between such sets into changes of
 * the node tree. The constructor declares the members in list order, sets types and start values,
 * then makes four more properties by data-type name. When another node's holder is connected as a
 * source of this one, NotifyConnect first asks the node whether it accepts the child, and once
 * connected moves the child into this node's scene content. Changed properties and take lookups
 * are passed on to the node, whose pointer may be null.
 */
#include "scene/ZuMoxNodeProperties.h"

#include "objects/ZuDataType.h"
#include "objects/ZuPlugFilter.h"
#include "scene/ZuMoxNode.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Indexed by the integer value of the InheritType property. InheritTypeText takes its upper bound
// from the length of this table, so an added entry is accepted without another edit.
const char* const kInheritTypeTexts[] = {"RrSs", "RrSs", "Rrs"};

} // namespace

void ZuMoxMemberObjectList::Declare(const char* name, ZuObject* holder, int classId, unsigned state)
{
    // Elements are sources of the list, and only sources.
    Declare(name, holder, classId, -1, FlagAcceptsSources, state);
}

// Sets up the property completely before it joins the holder, so the holder's list gets it with
// type, class filter and plug flags in place. With a null holder it is set up but joins no list.
void ZuMoxMemberObjectList::Declare(const char* name, ZuObject* holder, int classId, int maximumCount,
                                    unsigned plugFlags, unsigned state)
{
    Register(name, holder, ZuOwnerMember(), ZuOwnerMember());
    MarkAsObjectList();
    SetDefinitionFlag(ZuPropertyFlags::Dynamic, true);
    SetType(ZuPropertyObject);
    SetClassFilter(maximumCount, classId);
    // All three connection flags are cleared first, so the result depends on plugFlags alone and
    // not on what Register left. Passing FlagAcceptsSources ends with that one set and the other
    // two clear; bits outside the three are dropped by the mask.
    SetPlugFlags(FlagAcceptsSources | FlagAcceptsDestinations | FlagOneWayDestination, false);
    SetPlugFlags(plugFlags & (FlagAcceptsSources | FlagAcceptsDestinations | FlagOneWayDestination), true);
    SetState(state);
    if (holder)
        holder->AddProperty(this);
}

// The order of the Declare calls is the order of the property list, so inserting or moving one
// shifts the place of those after it.
ZuMoxNodeProperties::ZuMoxNodeProperties(ZuMoxNode* node) : m_node(node)
{
    m_quaternionInterpolate.Declare("QuaternionInterpolate", this, nullptr, nullptr);
    m_rotationOffset.Declare("RotationOffset", this, nullptr, nullptr);
    m_rotationPivot.Declare("RotationPivot", this, nullptr, nullptr);
    m_rotationPivotUpdateOffset.Declare("RotationPivotUpdateOffset", this, nullptr, nullptr);
    m_scalingOffset.Declare("ScalingOffset", this, nullptr, nullptr);
    m_scalingPivot.Declare("ScalingPivot", this, nullptr, nullptr);
    m_scalingPivotUpdateOffset.Declare("ScalingPivotUpdateOffset", this, nullptr, nullptr);
    m_translationActive.Declare("TranslationActive", this, nullptr, nullptr);
    m_translationMin.Declare("TranslationMin", this, nullptr, nullptr);
    m_translationMax.Declare("TranslationMax", this, nullptr, nullptr);
    m_translationMinX.Declare("TranslationMinX", this, nullptr, nullptr);
    m_translationMinY.Declare("TranslationMinY", this, nullptr, nullptr);
    m_translationMinZ.Declare("TranslationMinZ", this, nullptr, nullptr);
    m_translationMaxX.Declare("TranslationMaxX", this, nullptr, nullptr);
    m_translationMaxY.Declare("TranslationMaxY", this, nullptr, nullptr);
    m_translationMaxZ.Declare("TranslationMaxZ", this, nullptr, nullptr);
    m_rotationOrder.Declare("RotationOrder", this, nullptr, nullptr);
    m_rotationSpaceForLimitOnly.Declare("RotationSpaceForLimitOnly", this, nullptr, nullptr);
    m_rotationStiffnessX.Declare("RotationStiffnessX", this, nullptr, nullptr);
    m_rotationStiffnessY.Declare("RotationStiffnessY", this, nullptr, nullptr);
    m_rotationStiffnessZ.Declare("RotationStiffnessZ", this, nullptr, nullptr);
    m_axisLen.Declare("AxisLen", this, nullptr, nullptr);
    m_preRotation.Declare("PreRotation", this, nullptr, nullptr);
    m_postRotation.Declare("PostRotation", this, nullptr, nullptr);
    m_rotationActive.Declare("RotationActive", this, nullptr, nullptr);
    m_rotationMin.Declare("RotationMin", this, nullptr, nullptr);
    m_rotationMax.Declare("RotationMax", this, nullptr, nullptr);
    m_rotationMinX.Declare("RotationMinX", this, nullptr, nullptr);
    m_rotationMinY.Declare("RotationMinY", this, nullptr, nullptr);
    m_rotationMinZ.Declare("RotationMinZ", this, nullptr, nullptr);
    m_rotationMaxX.Declare("RotationMaxX", this, nullptr, nullptr);
    m_rotationMaxY.Declare("RotationMaxY", this, nullptr, nullptr);
    m_rotationMaxZ.Declare("RotationMaxZ", this, nullptr, nullptr);
    m_inheritType.Declare("InheritType", this, nullptr, nullptr);
    m_scalingActive.Declare("ScalingActive", this, nullptr, nullptr);
    m_scalingMin.Declare("ScalingMin", this, nullptr, nullptr);
    m_scalingMax.Declare("ScalingMax", this, nullptr, nullptr);
    m_scalingMinX.Declare("ScalingMinX", this, nullptr, nullptr);
    m_scalingMinY.Declare("ScalingMinY", this, nullptr, nullptr);
    m_scalingMinZ.Declare("ScalingMinZ", this, nullptr, nullptr);
    m_scalingMaxX.Declare("ScalingMaxX", this, nullptr, nullptr);
    m_scalingMaxY.Declare("ScalingMaxY", this, nullptr, nullptr);
    m_scalingMaxZ.Declare("ScalingMaxZ", this, nullptr, nullptr);
    m_geometricTranslation.Declare("GeometricTranslation", this, nullptr, nullptr);
    m_geometricRotation.Declare("GeometricRotation", this, nullptr, nullptr);
    m_geometricScaling.Declare("GeometricScaling", this, nullptr, nullptr);
    m_minDampRangeX.Declare("MinDampRangeX", this, nullptr, nullptr);
    m_minDampRangeY.Declare("MinDampRangeY", this, nullptr, nullptr);
    m_minDampRangeZ.Declare("MinDampRangeZ", this, nullptr, nullptr);
    m_maxDampRangeX.Declare("MaxDampRangeX", this, nullptr, nullptr);
    m_maxDampRangeY.Declare("MaxDampRangeY", this, nullptr, nullptr);
    m_maxDampRangeZ.Declare("MaxDampRangeZ", this, nullptr, nullptr);
    m_minDampStrengthX.Declare("MinDampStrengthX", this, nullptr, nullptr);
    m_minDampStrengthY.Declare("MinDampStrengthY", this, nullptr, nullptr);
    m_minDampStrengthZ.Declare("MinDampStrengthZ", this, nullptr, nullptr);
    m_maxDampStrengthX.Declare("MaxDampStrengthX", this, nullptr, nullptr);
    m_maxDampStrengthY.Declare("MaxDampStrengthY", this, nullptr, nullptr);
    m_maxDampStrengthZ.Declare("MaxDampStrengthZ", this, nullptr, nullptr);
    m_preferedAngleX.Declare("PreferedAngleX", this, nullptr, nullptr);
    m_preferedAngleY.Declare("PreferedAngleY", this, nullptr, nullptr);
    m_preferedAngleZ.Declare("PreferedAngleZ", this, nullptr, nullptr);
    // The class filter is the holder's own class: these lists take other node holders as elements,
    // not the nodes themselves. NodeOf leads from such an element to its node.
    m_lookAt.Declare("LookAtProperty", this, ClassId(), ZuProperty::StateListMark);
    m_upVector.Declare("UpVectorProperty", this, ClassId(), ZuProperty::StateListMark);
    m_show.Declare("Show", this, nullptr, nullptr);
    m_negativePercentShapeSupport.Declare("NegativePercentShapeSupport", this, nullptr, nullptr);

    m_rotationPivotUpdateOffset.SetStateFlag(ZuProperty::StateNotStored, true);
    m_scalingPivotUpdateOffset.SetStateFlag(ZuProperty::StateNotStored, true);
    // Both templates hold C++ enums, so the generic enum type is set by hand. The callbacks give
    // the text for a stored integer and may return null for a value out of range.
    m_rotationOrder.SetType(ZuPropertyEnum);
    m_rotationOrder.SetEnumTextCallback(&ZuMoxNodeProperties::RotationOrderText);
    m_inheritType.SetType(ZuPropertyEnum);
    m_inheritType.SetEnumTextCallback(&ZuMoxNodeProperties::InheritTypeText);
    m_show.Set(true);
    m_negativePercentShapeSupport.Set(true);

    // The positions matter: the code after the loop reaches scaling as index 2 and visibility as
    // index 3, so a reordered table needs those indices changed too.
    static const char* const transformNames[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling", "Visibility"};
    // Every node makes these four: their definitions are shared as the members' are.
    static const bool kept = [] {
        // Runs once, when the first holder is constructed; the initialisation of a function's
        // static also holds off other threads until it is done.
        for (const char* name : transformNames)
            ZuProperty::KeepLastingName(name);
        return true;
    }();
    (void)kept;
    ZuProperty* made[4] = {};
    for (int i = 0; i < 4; ++i) {
        // The property's name doubles as the name of its data type, and the property type is
        // derived from what is found.
        ZuDataType* dataType = FindDataType(transformNames[i]);
        made[i] = CreateProperty(transformNames[i], DataTypeToPropertyType(dataType), dataType, true);
        if (made[i])
            made[i]->SetStateFlag(ZuProperty::StateAnimated, true);
    }
    // No member has these names: each is the property just made.
    const double unit[4] = {1.0, 1.0, 1.0, 1.0};
    // A scale of zero would collapse the node to a point, so scaling starts at 1 on each axis, and
    // visibility at 1.0. A property that could not be made is passed over.
    if (made[2])
        made[2]->SetDoubleArray(unit);
    if (made[3])
        made[3]->SetDouble(1.0);
}

// Lets the node bring the curve defaults into line with the changed property; a holder without a
// node ignores the change.
void ZuMoxNodeProperties::OnCustomPropertyChanged(ZuMoxCustomProperty* handle)
{
    if (m_node)
        m_node->UpdatePropertyCurveDefaults(handle);
}

ZuMoxTakeNodeContainer* ZuMoxNodeProperties::GetTakeNodeContainer()
{
    return m_node;
}

// The class test is what makes the downcast valid. Null comes back for a null plug, for a plug of
// another class and for a holder that has no node.
ZuMoxNode* ZuMoxNodeProperties::NodeOf(ZuPlug* plug)
{
    return plug && plug->IsA(ClassId()) ? static_cast<ZuMoxNodeProperties*>(plug)->m_node : nullptr;
}

const char* ZuMoxNodeProperties::RotationOrderText(int value) const
{
    return ZuRotationOrderName(value);
}

const char* ZuMoxNodeProperties::InheritTypeText(int value) const
{
    // The sign is tested before the table is indexed: 2 gives "Rrs", while 3 and -1 give null.
    return value >= 0 && value < int(sizeof kInheritTypeTexts / sizeof kInheritTypeTexts[0])
               ? kInheritTypeTexts[value]
               : nullptr;
}

// Acts on the hierarchy when this holder is the receiving end and the other plug is a node holder,
// which makes the peer the child. Other notices go straight to the base class.
bool ZuMoxNodeProperties::NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other,
                                        int flags, ZuPlug* extra)
{
    ZuMoxNode* peer = plug == this && m_node ? NodeOf(other) : nullptr;
    if (peer) {
        switch (code) {
        case ZuConnectMaySource:
            // A nonzero answer is the error code: it is left on this node and the connection is
            // refused before anything has changed. The last argument is false when m_checkedChild
            // is already this peer.
            if (int refusal = m_node->CheckNewChild(peer, false, m_node->m_checkedChild != peer)) {
                m_node->m_error.SetCode(refusal);
                return false;
            }
            break;
        case ZuConnectSourceAfter:
            // The request above checked the subtree's names.
            peer->MoveToContent(m_node->GetSceneContent(), false, false);
            break;
        case ZuDisconnectSourceAfter:
            // A disconnected child belongs to no scene content until it is connected again.
            peer->MoveToContent(nullptr, false, false);
            break;
        default:
            break;
        }
    }
    // The base class still has its say on an accepted child and can refuse it.
    return ZuMoxPropertyHandler::NotifyConnect(chain, code, plug, index, other, flags, extra);
}

} // namespace moxsdk_2005_08_beta1
