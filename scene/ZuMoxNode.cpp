/*
 * Builds, animates, copies and tears down a scene node with its property holder, its single
 * attribute, its takes and its links to characters. A new node gets its start values and a default
 * take whose channels are filled only when first needed, so the value setters take one path while
 * the property handles are deferred and another once they exist. InitTakeNode builds a take's
 * channels and binds the default take's curves to the properties. Copy brings over takes whose
 * curves are unbound, and BindDefaultTransform then ties them to this node's properties.
 */
#include "scene/ZuMoxNode.h"

#include "base/ZuHeap.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveMath.h"
#include "curves/ZuFCurveNode.h"
#include "objects/ZuDataType.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxNodeProperties.h"
#include "scene/ZuMoxNodeReference.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxOpticalReference.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSceneKinds.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxSkeleton.h"
#include "scene/ZuMoxTakeNode.h"

#include <cmath>
#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// In the order of the error codes; the last code has no text.
const char* const kErrorTexts[ZuMoxNode::eErrorCount] = {
    "Take node error",
    "Node name clash",
    "Material name clash",
    "Texture name clash",
    "Video name clash",
    "Index out of range",
    "Operation with a target of the entity would generate a cyclic graph",
    nullptr,
};

const char kVisibility[] = "Visibility";

// The transform parts of a take: the step below "Transform", the property
// it stands for, its layer type and the value of a missing property.
struct TransformPart
{
    const char* mStep;
    const char* mProperty;
    int mLayerType;
    double mMissing;
};

// A part's position here is also its place in the parts array of IsDefaultTakeAsMade. Scaling
// falls back on 1 and not 0, so a channel made without a property does not shrink the node to
// nothing.
const TransformPart kTransformParts[] = {
    {"T", "Lcl Translation", 1, 0.0},
    {"R", "Lcl Rotation", 2, 0.0},
    {"S", "Lcl Scaling", 3, 1.0},
};

// The index is the vector component: 0 is X and red, 1 is Y and green, 2 is Z and blue.
const char* const kComponents[] = {"X", "Y", "Z"};
const float kComponentColors[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
const float kVisibilityColor[3] = {0.75f, 0.0f, 0.0f};

// InitTakeNode makes the channels of these four properties itself. Its general loop over the
// animatable properties uses this test to pass them over, or they would be given channels a second
// time.
bool IsTransformProperty(const char* name)
{
    for (const TransformPart& part : kTransformParts)
        if (std::strcmp(name, part.mProperty) == 0)
            return true;
    return std::strcmp(name, kVisibility) == 0;
}

// A channel with a curve whose default is the value, written silently.
ZuFCurveNode* CurveChannel(const char* name, ZuDataType* dataType, int layerType, double value, const float* color)
{
    ZuFCurveNode* channel = ZuFCurveNode::Create(name, dataType, layerType, 0);
    if (!channel)
        return nullptr;
    // When this gives no curve, whatever curve the channel already holds is used. With neither,
    // the channel is still returned, but without a default value or colour, so a caller cannot
    // take a curve for granted.
    ZuFCurve* curve = channel->SetFCurve(ZuFCurve::Create(), true);
    if (!curve)
        curve = channel->GetFCurve();
    if (curve) {
        curve->SetDefaultValueSilently(ZuFCurveToFloat(value));
        curve->SetColor(color);
    }
    return channel;
}

} // namespace

ZuMoxNode::ZuMoxNode(ZuMoxSdkManager* manager, const char* name)
    : ZuMoxTakeNodeContainer(manager, name, &m_error), m_properties(nullptr), m_childNames(16), m_content(nullptr),
      m_attribute(nullptr), m_shadingMode(0), m_cullingMode(eCullingOff), m_multiLayer(false), m_multiTake(1),
      m_oldModelMark(false), m_limits(nullptr), m_rootMark(false), m_characterLinks(16), m_checkedChild(nullptr),
      m_error(kErrorTexts, eErrorCount)
{
    m_properties = new (std::nothrow) ZuMoxNodeProperties(this);
    // The factory hands out no node without it.
    if (!m_properties)
        return;
    ZuMoxNodeProperties& p = *m_properties;
    const ZugeTVector zero(0.0, 0.0, 0.0, 1.0);
    for (ZuPropertyTemplate<ZugeTVector>* vector :
         {&p.m_rotationOffset, &p.m_rotationPivot, &p.m_rotationPivotUpdateOffset, &p.m_scalingOffset,
          &p.m_scalingPivot, &p.m_scalingPivotUpdateOffset, &p.m_translationMin, &p.m_translationMax,
          &p.m_preRotation, &p.m_postRotation, &p.m_rotationMin, &p.m_rotationMax, &p.m_scalingMin, &p.m_scalingMax,
          &p.m_geometricTranslation, &p.m_geometricRotation})
        vector->Set(zero);
    // Kept out of the loop above because a geometric scaling of 0 would flatten the geometry; the
    // neutral value is 1 for each axis.
    p.m_geometricScaling.Set(ZugeTVector(1.0, 1.0, 1.0, 1.0));
    for (ZuPropertyTemplate<bool>* flag :
         {&p.m_translationActive, &p.m_translationMinX, &p.m_translationMinY, &p.m_translationMinZ,
          &p.m_translationMaxX, &p.m_translationMaxY, &p.m_translationMaxZ, &p.m_rotationSpaceForLimitOnly,
          &p.m_rotationActive, &p.m_rotationMinX, &p.m_rotationMinY, &p.m_rotationMinZ, &p.m_rotationMaxX,
          &p.m_rotationMaxY, &p.m_rotationMaxZ, &p.m_scalingActive, &p.m_scalingMinX, &p.m_scalingMinY,
          &p.m_scalingMinZ, &p.m_scalingMaxX, &p.m_scalingMaxY, &p.m_scalingMaxZ, &p.m_quaternionInterpolate})
        flag->Set(false);
    p.m_rotationOrder.Set(eEulerXYZ);
    p.m_inheritType.Set(eInheritRrSs);
    p.m_axisLen.Set(10.0);
    for (ZuPropertyTemplate<double>* stiffness : {&p.m_rotationStiffnessX, &p.m_rotationStiffnessY,
                                                  &p.m_rotationStiffnessZ})
        stiffness->Set(0.0);

    // Most nodes of a large scene never animate: their default take's
    // channels are made when first asked for.
    CreateDeferredDefaultTakeNode();
    // Goes through the setter so that the show flag and the "Visibility" property agree from the
    // start.
    SetVisibility(true);
    // Replaces the 0 of the initialiser list, which remains only on a node that left early for
    // want of a property holder.
    m_shadingMode = 3;
    CreateCustomPropertyHandles(true);
    EndDeferredTakeConstruction();
}

void ZuMoxNode::FillDeferredTakeNode(ZuMoxTakeNode* take)
{
    // InitTakeNode learns through this member that it must use the start values. The flag has to
    // drop again right after the call, or takes filled later would ignore the current property
    // values and lack the channels of other properties and of the attribute.
    m_fillingAsMade = true;
    InitTakeNode(take);
    m_fillingAsMade = false;
}

bool ZuMoxNode::IsDefaultTakeDeferred() const
{
    // True only while the fill is still pending and take 0 is the current one; with another take
    // selected the answer is false even if take 0 is unfilled.
    const ZuMoxTakeNode* take = GetDefaultTakeNode();
    return take && take->IsFillDeferred() && GetCurrentTakeNodeIndex() == 0;
}

bool ZuMoxNode::IsDefaultTakeAsMade() const
{
    // Tells whether the properties still hold what the deferred fill would write: 0 for
    // translation and rotation, 1 for scaling and visibility. A node moved to (0, 5, 0) fails at
    // the second component of "Lcl Translation". A property that does not exist counts as
    // unchanged.
    if (!IsDefaultTakeDeferred() || !m_properties)
        return false;
    // Compared as the fill would write them: a -0 is not the 0 it gets.
    auto same = [](double value, double made) { return value == made && !std::signbit(value); };
    // The first property of each name, in one pass over the holder.
    ZuProperty* parts[3] = {nullptr, nullptr, nullptr};
    ZuProperty* visibility = nullptr;
    for (int i = 0; i < m_properties->GetPropertyCount(); ++i) {
        ZuProperty* property = m_properties->GetProperty(i);
        const char* name = property ? property->GetName() : "";
        if (!visibility && name[0] == kVisibility[0] && std::strcmp(name, kVisibility) == 0)
            visibility = property;
        // The transform names in the table all begin with L, so other properties skip the string
        // comparisons. A new table entry with another first letter would never be found here.
        for (int part = 0; part < 3 && name[0] == 'L'; ++part)
            if (!parts[part] && std::strcmp(name, kTransformParts[part].mProperty) == 0)
                parts[part] = property;
    }
    for (int part = 0; part < 3; ++part)
        if (ZuProperty* property = parts[part]) {
            double made = kTransformParts[part].mMissing;
            // Filled with the made value beforehand, so a property that writes nothing into the
            // array compares as unchanged.
            double values[4] = {made, made, made, 1.0};
            property->GetDoubleArray(values);
            for (int i = 0; i < 3; ++i)
                if (!same(values[i], made))
                    return false;
        }
    return !visibility || same(visibility->GetDouble(), 1.0);
}

// The order matters. Those who hold a pointer to this node are told first, while its members are
// still whole; then the attribute and the scene let go, and only after that are the takes, the
// properties and the separately allocated data released.
ZuMoxNode::~ZuMoxNode()
{
    // Nothing of a later folder keeps a pointer to this node.
    ZuMoxNodeReference::ForgetAll(this);
    // No character keeps this node in a link or a control-set slot.
    if (auto forget = GetSceneLaterKinds().mForgetCharacterLink)
        for (int i = 0; i < m_characterLinks.GetCount(); ++i) {
            const ZuMoxNodeCharacterLink& link = m_characterLinks[i];
            forget(link.mCharacter, link.mKind, link.mIndex, link.mSubIndex, this);
        }
    // The attribute survives, detached; the manager owns it.
    if (ZuMoxNodeAttribute* attribute = m_attribute) {
        // Cleared before the attribute is told, so that a call back into this node during the
        // disconnect finds no attribute.
        m_attribute = nullptr;
        attribute->DisconnectFromNode();
    }
    // The subtree leaves its scene with this node: nothing of it stays
    // listed there behind a node that is gone.
    if (m_content)
        SetSceneContent(nullptr, false);
    if (m_limits) {
        // The limits live in a block that goes back through ZuHeapFree, so the destructor is
        // called by hand and delete must not be used. The evaluation and pivot data below follow
        // the same pattern.
        m_limits->~ZuMoxNodeLimits();
        ZuHeapFree(m_limits);
        m_limits = nullptr;
    }
    // The takes go before the property holder because the default take's curves are bound to its
    // properties.
    ReleaseTakeNodes();
    if (ZuMoxNodeProperties* properties = m_properties) {
        // Connections dropped from here on concern no live node.
        m_properties = nullptr;
        // The holder loses its way back to the node before Destroy runs, as the node is already
        // half taken down.
        properties->m_node = nullptr;
        properties->Destroy();
    }
    for (int i = m_childNames.GetCount() - 1; i >= 0; --i)
        delete m_childNames[i];
    if (m_evaluation) {
        m_evaluation->~ZuMoxNodeEvaluation();
        ZuHeapFree(m_evaluation);
    }
    if (m_pivotData) {
        m_pivotData->~ZuMoxPivotData();
        ZuHeapFree(m_pivotData);
    }
}

void ZuMoxNode::DisconnectAll()
{
    if (m_properties)
        m_properties->DisconnectAll();
}

ZuMoxPropertyHandler* ZuMoxNode::GetPropertyHandler() const
{
    return m_properties;
}

int ZuMoxNode::GetClassId()
{
    return ZuMoxNodeProperties::ClassId();
}

ZuPlugConnectionIterator ZuMoxNode::SourceIterator(ZuPlug* plug)
{
    return ZuPlugConnectionIterator(plug, GetClassId());
}

void ZuMoxNode::FillPropertyList(ZuArrayTemplate<ZuProperty*>& list)
{
    // The attribute's properties are appended after those the base lists, so a search from the
    // front meets the base's first.
    ZuMoxTakeNodeContainer::FillPropertyList(list);
    if (m_attribute)
        m_attribute->FillPropertyList(list);
}

ZuString ZuMoxNode::GetTypeName() const
{
    // A node without an attribute passes for a "Null", the same name GetTypeNames then gives.
    return m_attribute ? m_attribute->GetTypeName() : ZuString("Null");
}

ZuStringList ZuMoxNode::GetTypeNames() const
{
    if (m_attribute)
        return m_attribute->GetTypeNames();
    ZuStringList names;
    names.Add("Null");
    return names;
}

// Takes

void ZuMoxNode::InvalidateEvaluationCaches()
{
    // The caches are only marked stale and their memory stays for the next evaluation; without
    // m_evaluation there is nothing cached.
    if (m_evaluation) {
        m_evaluation->mTime.Invalidate();
        m_evaluation->mDefault.Invalidate();
    }
}

bool ZuMoxNode::SetCurrentTakeNode(const char* name)
{
    // What is cached was worked out for the take current until now. It is dropped before the
    // switch, so a name that turns out unknown costs just a new evaluation.
    InvalidateEvaluationCaches();
    return ZuMoxTakeNodeContainer::SetCurrentTakeNode(name);
}

bool ZuMoxNode::SetCurrentTakeNode(int index)
{
    InvalidateEvaluationCaches();
    return ZuMoxTakeNodeContainer::SetCurrentTakeNode(index);
}

namespace {

// A child the parent's list has no room for is destroyed rather than lost;
// a property bound to one of its curves is let go as the curve goes.
bool AttachChannel(ZuFCurveNode* parent, ZuFCurveNode* child)
{
    if (parent->Add(child) >= 0)
        return true;
    ZuFCurveNode::Destroy(child);
    return false;
}

} // namespace

void ZuMoxNode::InitTakeNode(ZuMoxTakeNode* take)
{
    // Builds the tree below the take's root: "Transform" holds T, R and S, each with X, Y and Z,
    // and "Visibility" stands beside it. The other animatable properties and the attribute's
    // channels follow. A channel that cannot be made is left out and the rest is still built;
    // without a root or a property holder nothing happens.
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    if (!root || !m_properties)
        return;
    // Only the default take drives the properties. The curves of another take merely start from
    // the properties' present values and stay unbound.
    bool bind = IsDefaultTake(take);
    // A deferred take is filled as it would have been when the node was
    // made: the properties' values of then, and no channel of later ones.
    bool asMade = m_fillingAsMade;
    if (ZuFCurveNode* transform = ZuFCurveNode::Create("Transform", nullptr, 0, 0)) {
        for (const TransformPart& part : kTransformParts) {
            ZuProperty* property = m_properties->FindProperty(part.mProperty);
            // These values stand when the property is missing or the fill is as made: 0 for T and
            // R, 1 for S. The fourth only completes the vector and gets no channel.
            double values[4] = {part.mMissing, part.mMissing, part.mMissing, 1.0};
            if (property && !asMade)
                property->GetDoubleArray(values);
            ZuFCurveNode* node = ZuFCurveNode::Create(part.mStep, FindDataType(part.mProperty), part.mLayerType, 0);
            if (!node)
                continue;
            for (int i = 0; i < 3; ++i) {
                ZuFCurveNode* component = CurveChannel(kComponents[i], nullptr, 0, values[i], kComponentColors[i]);
                if (!component)
                    continue;
                if (bind && property)
                    BindPropertyToCurve(property, i, component->GetFCurve());
                AttachChannel(node, component);
            }
            AttachChannel(transform, node);
        }
        AttachChannel(root, transform);
    }
    ZuProperty* visibility = m_properties->FindProperty(kVisibility);
    double value = visibility && !asMade ? visibility->GetDouble() : 1.0;
    if (ZuFCurveNode* channel = CurveChannel(kVisibility, FindDataType(kVisibility), 1, value, kVisibilityColor)) {
        if (bind && visibility)
            BindPropertyToCurve(visibility, 0, channel->GetFCurve());
        AttachChannel(root, channel);
    }
    if (asMade)
        return;
    for (int i = 0; i < m_properties->GetPropertyCount(); ++i) {
        ZuProperty* property = m_properties->GetProperty(i);
        if (property && property->IsAnimatable() && !IsTransformProperty(property->GetName()))
            CreatePropertyCurveNode(property, take);
    }
    if (m_attribute)
        m_attribute->AddTakeChannels(take);
}

ZuMoxCustomProperty* ZuMoxNode::CreateCustomProperty(ZuProperty* property)
{
    ZuMoxSdkManager* manager = GetManager();
    return manager ? manager->CreateCustomProperty(property) : nullptr;
}

// Attribute

ZuMoxNodeAttribute* ZuMoxNode::SetNodeAttribute(ZuMoxNodeAttribute* attribute)
{
    // Returns the attribute that was replaced. It is detached but not destroyed, so the caller has
    // to keep it or hand it to the manager. Null comes back when there was none before or when the
    // attribute is already set, so null is no sign of failure.
    if (attribute == m_attribute)
        return nullptr;
    ZuMoxNodeAttribute* old = m_attribute;
    // Stored before the old attribute is told, so that a call back from its disconnect no longer
    // finds it on this node.
    m_attribute = attribute;
    if (old)
        old->DisconnectFromNode();
    if (attribute) {
        // An attribute sits on one node at a time. A node that still has it gives it up through
        // its own SetNodeAttribute, which also puts that node's layer and take flags back; the
        // inner call passes null and so goes no deeper. Any other holder is simply disconnected.
        if (ZuMoxTakeNodeContainer* holderNode = attribute->GetNode()) {
            auto* other = dynamic_cast<ZuMoxNode*>(holderNode);
            if (other && other->m_attribute == attribute)
                other->SetNodeAttribute(nullptr);
            else
                attribute->DisconnectFromNode();
        }
        attribute->ConnectToNode(this);
    }
    int type = attribute ? attribute->GetAttributeType() : -1;
    // Marker kinds are known only through a function another folder registers. Without it this
    // stays -1, and a marker node is treated like a plain one: a single layer and several takes.
    int markerType = -1;
    if (type == ZuMoxNodeAttribute::eMarker)
        if (auto markerTypeOf = GetSceneLaterKinds().mMarkerType)
            markerType = markerTypeOf(attribute);
    // Effector markers hold several layers; optical markers, cameras and
    // lights one take only.
    m_multiLayer = markerType == 2 || markerType == 3;
    m_multiTake = (type == ZuMoxNodeAttribute::eLight || type == ZuMoxNodeAttribute::eCamera || markerType == 1) ? 0 : 1;
    return old;
}

ZuMoxNodeAttribute* ZuMoxNode::GetAttributeOfType(int type) const
{
    // The typed getters below cast what this returns without a further check, so an attribute's
    // type number must match its class.
    return m_attribute && m_attribute->GetAttributeType() == type ? m_attribute : nullptr;
}

ZuMoxNodeAttribute* ZuMoxNode::GetGeometryAttribute() const
{
    int type = m_attribute ? m_attribute->GetAttributeType() : -1;
    return type == ZuMoxNodeAttribute::eMesh || type == ZuMoxNodeAttribute::eNurb || type == ZuMoxNodeAttribute::ePatch
               ? m_attribute
               : nullptr;
}

ZuMoxNull* ZuMoxNode::GetNull() const
{
    return static_cast<ZuMoxNull*>(GetAttributeOfType(ZuMoxNodeAttribute::eNull));
}

ZuMoxSkeleton* ZuMoxNode::GetSkeleton() const
{
    return static_cast<ZuMoxSkeleton*>(GetAttributeOfType(ZuMoxNodeAttribute::eSkeleton));
}

ZuMoxCameraSwitcher* ZuMoxNode::GetCameraSwitcher() const
{
    return static_cast<ZuMoxCameraSwitcher*>(GetAttributeOfType(ZuMoxNodeAttribute::eCameraSwitcher));
}

ZuMoxOpticalReference* ZuMoxNode::GetOpticalReference() const
{
    return static_cast<ZuMoxOpticalReference*>(GetAttributeOfType(ZuMoxNodeAttribute::eOpticalReference));
}

// Targets

ZuMoxNode* ZuMoxNode::TargetOf(ZuPropertyObjectList* list) const
{
    // Connections run between property holders, and NodeOf leads from a holder back to its node.
    // Sources that belong to no node are passed over, and the first that does is the target.
    for (int i = 0; i < list->GetSrcCount(); ++i)
        if (ZuMoxNode* node = ZuMoxNodeProperties::NodeOf(list->GetSrc(i)))
            return node;
    return nullptr;
}

bool ZuMoxNode::SetTarget(ZuPropertyObjectList* list, ZuMoxNode* target)
{
    // A null target is refused, so this cannot be used to remove one. A target that is already
    // connected counts as success and is not connected again.
    if (!target || !target->m_properties)
        return false;
    if (list->IsConnectedSrc(target->m_properties))
        return true;
    return list->ConnectSrc(target->m_properties);
}

bool ZuMoxNode::SetLookAtTarget(ZuMoxNode* target)
{
    return m_properties && SetTarget(&m_properties->m_lookAt, target);
}

ZuMoxNode* ZuMoxNode::GetLookAtTarget() const
{
    return m_properties ? TargetOf(&m_properties->m_lookAt) : nullptr;
}

bool ZuMoxNode::SetUpVectorTarget(ZuMoxNode* target)
{
    return m_properties && SetTarget(&m_properties->m_upVector, target);
}

ZuMoxNode* ZuMoxNode::GetUpVectorTarget() const
{
    return m_properties ? TargetOf(&m_properties->m_upVector) : nullptr;
}

// Visibility and display values

void ZuMoxNode::SetVisibility(bool visible)
{
    // The show flag and the "Visibility" number are separate values, and GetVisibility reads only
    // the number. Code that calls SetVisibilityValue alone leaves the flag as it was.
    if (m_properties)
        m_properties->m_show.Set(visible);
    SetVisibilityValue(visible ? 1.0 : 0.0);
}

bool ZuMoxNode::GetVisibility() const
{
    ZuProperty* property = m_properties ? m_properties->FindProperty(kVisibility) : nullptr;
    // Any number but 0 is visible, 0.5 included. Without the property the answer is false, while
    // GetVisibilityValue gives 1.
    return property && property->GetDouble() != 0.0;
}

void ZuMoxNode::SetVisibilityValue(double value)
{
    // Through the handle the default take's curve takes the value too, and
    // with it every writer and reader. A handle not made yet writes as the
    // handle would: the holder's changes go to UpdatePropertyCurveDefaults.
    if (AreCustomPropertiesDeferred()) {
        ZuProperty* property = FindDeferredCustomProperty(kVisibility);
        // The write reaches the holder's listeners as ever; take 0 not filled
        // yet is filled shown, whatever the property held before.
        if (ZuMoxCustomProperty::WriteDouble(property, value) &&
            !(property->GetDouble() == 1.0 && IsDefaultTakeDeferred()))
            UpdateCurveDefaultsOfProperty(property);
        // Once the property was found the call is over, whether or not the write changed anything.
        // Only when it was not found do the handle and then the holder get their turn.
        if (property)
            return;
    }
    if (ZuMoxCustomProperty* handle = FindCustomProperty(kVisibility)) {
        handle->SetDoubleValue(value);
        return;
    }
    // With no handle to go through, the property alone is written and no curve default is updated
    // from here.
    if (ZuProperty* property = m_properties ? m_properties->FindProperty(kVisibility) : nullptr)
        property->SetDouble(value);
}

double ZuMoxNode::GetVisibilityValue() const
{
    ZuProperty* property = m_properties ? m_properties->FindProperty(kVisibility) : nullptr;
    return property ? property->GetDouble() : 1.0;
}

void ZuMoxNode::SetQuaternionInterpolate(bool on)
{
    if (m_properties)
        m_properties->m_quaternionInterpolate.Set(on);
}

bool ZuMoxNode::GetQuaternionInterpolate() const
{
    return m_properties && m_properties->m_quaternionInterpolate.Get();
}

// Local transform values

void ZuMoxNode::SetThroughHandle(const char* name, const ZugeTVector& value)
{
    // Only the first three components are used. Unlike SetVisibilityValue there is no fallback:
    // without a property in the deferred case, or a handle otherwise, the value is dropped without
    // an error.
    if (AreCustomPropertiesDeferred()) {
        ZuProperty* property = FindDeferredCustomProperty(name);
        if (ZuMoxCustomProperty::WriteVector(property, value[0], value[1], value[2]))
            UpdateCurveDefaultsOfProperty(property);
        return;
    }
    if (ZuMoxCustomProperty* handle = FindCustomProperty(name))
        handle->SetVectorValue(value[0], value[1], value[2]);
}

ZugeTVector ZuMoxNode::GetThroughHandle(const char* name) const
{
    // Without a handle the vector comes back as its default constructor left it. The fourth
    // component is never read from the property.
    ZugeTVector value;
    if (AreCustomPropertiesDeferred())
        ZuMoxCustomProperty::ReadVector(FindDeferredCustomProperty(name), value[0], value[1], value[2]);
    else if (ZuMoxCustomProperty* handle = FindCustomProperty(name))
        handle->GetVectorValue(value[0], value[1], value[2]);
    return value;
}

void ZuMoxNode::SetLocalTranslation(const ZugeTVector& value)
{
    SetThroughHandle("Lcl Translation", value);
}

void ZuMoxNode::SetLocalRotation(const ZugeTVector& value)
{
    SetThroughHandle("Lcl Rotation", value);
}

void ZuMoxNode::SetLocalScaling(const ZugeTVector& value)
{
    SetThroughHandle("Lcl Scaling", value);
}

ZugeTVector ZuMoxNode::GetLocalTranslation() const
{
    return GetThroughHandle("Lcl Translation");
}

ZugeTVector ZuMoxNode::GetLocalRotation() const
{
    return GetThroughHandle("Lcl Rotation");
}

ZugeTVector ZuMoxNode::GetLocalScaling() const
{
    return GetThroughHandle("Lcl Scaling");
}

// Character links

int ZuMoxNode::AddCharacterLink(ZuMoxCharacter* character, int kind, int index, int subIndex)
{
    // No check is made here for a link that is already listed; callers who want it once ask
    // FindCharacterLink first.
    return m_characterLinks.Add(ZuMoxNodeCharacterLink{character, kind, index, subIndex});
}

int ZuMoxNode::RemoveCharacterLink(ZuMoxCharacter* character, int kind, int index, int subIndex)
{
    // The result is the position the link had before it was removed, or -1 when it was not listed.
    // One call removes one entry, so a link added twice needs two.
    int position = m_characterLinks.Find(ZuMoxNodeCharacterLink{character, kind, index, subIndex});
    if (position >= 0)
        m_characterLinks.RemoveAt(position);
    return position;
}

int ZuMoxNode::FindCharacterLink(ZuMoxCharacter* character, int kind, int index, int subIndex) const
{
    return character ? m_characterLinks.Find(ZuMoxNodeCharacterLink{character, kind, index, subIndex}) : -1;
}

bool ZuMoxNode::GetCharacterLink(int position, ZuMoxCharacter*& character, int& kind, int& index,
                                 int& subIndex) const
{
    // On false the four outputs keep what the caller had in them.
    if (!m_characterLinks.IsValidIndex(position))
        return false;
    const ZuMoxNodeCharacterLink& link = m_characterLinks[position];
    character = link.mCharacter;
    kind = link.mKind;
    index = link.mIndex;
    subIndex = link.mSubIndex;
    return true;
}

// Copy

namespace {

// The kinds of this folder are made and copied here; those of later
// folders through what they made known.
ZuMoxNodeAttribute* CreateAttribute(ZuMoxSdkManager* manager, int type)
{
    switch (type) {
    case ZuMoxNodeAttribute::eNull:
        return manager->CreateNull();
    case ZuMoxNodeAttribute::eSkeleton:
        return manager->CreateSkeleton();
    case ZuMoxNodeAttribute::eCameraSwitcher:
        return manager->CreateCameraSwitcher();
    default:
        // The type is an index into the table of registered kinds, so it is checked against the
        // table's size first. A type of -1, or one nobody registered a maker for, gives null.
        if (type < 0 || type >= ZuMoxSceneLaterKinds::eAttributeTypeCount)
            return nullptr;
        auto create = GetSceneLaterKinds().mAttributes[type].mCreate;
        return create ? create(manager) : nullptr;
    }
}

void CopyAttribute(ZuMoxNodeAttribute* to, const ZuMoxNodeAttribute* from)
{
    // Both attributes must be of the same type: the branch is chosen by the source alone and the
    // destination is cast unchecked. AttributeLike provides such a pair.
    int type = from->GetAttributeType();
    switch (type) {
    case ZuMoxNodeAttribute::eNull:
        *static_cast<ZuMoxNull*>(to) = *static_cast<const ZuMoxNull*>(from);
        break;
    case ZuMoxNodeAttribute::eSkeleton:
        static_cast<ZuMoxSkeleton*>(to)->CopyFrom(*static_cast<const ZuMoxSkeleton*>(from));
        break;
    case ZuMoxNodeAttribute::eCameraSwitcher: {
        // The names only: the index is a channel, which comes with the takes.
        auto* switcher = static_cast<ZuMoxCameraSwitcher*>(to);
        // Emptied first so that no name this switcher held before is left among the copied ones.
        switcher->ClearCameraNames();
        switcher->CopyCameraNames(*static_cast<const ZuMoxCameraSwitcher*>(from));
        break;
    }
    default:
        if (type >= 0 && type < ZuMoxSceneLaterKinds::eAttributeTypeCount)
            if (auto copy = GetSceneLaterKinds().mAttributes[type].mCopy)
                copy(to, from);
        break;
    }
}

// The test relies on the numbering of the attribute types: whatever lies from eNull to eLight is
// copied. A type added between the two is copied as well and then needs a branch in
// CreateAttribute and CopyAttribute or registered functions.
bool IsCopiedKind(int type)
{
    // Unidentified attributes and optical references are not copied: the
    // copy loses its attribute.
    return type >= ZuMoxNodeAttribute::eNull && type <= ZuMoxNodeAttribute::eLight;
}

} // namespace

// Keeps the node's attribute when its type already fits, so pointers to it stay good. Otherwise a
// new one is made and the old one destroyed. If none can be made the result is null and the node
// keeps the attribute it had.
ZuMoxNodeAttribute* ZuMoxNode::AttributeLike(const ZuMoxNodeAttribute* source)
{
    int type = source->GetAttributeType();
    if (m_attribute && m_attribute->GetAttributeType() == type)
        return m_attribute;
    ZuMoxSdkManager* manager = GetManager();
    ZuMoxNodeAttribute* made = manager ? CreateAttribute(manager, type) : nullptr;
    if (!made)
        return nullptr;
    // The manager needs no check here, since without one nothing would have been made.
    if (ZuMoxNodeAttribute* replaced = SetNodeAttribute(made))
        manager->DestroyNodeAttribute(replaced);
    return made;
}

ZuMoxNode& ZuMoxNode::Copy(const ZuMoxNode& source)
{
    // Copying a node to itself must stop here, as the steps below would replace attribute and
    // takes while reading them. A missing property holder on either side also means that nothing
    // is copied.
    if (&source == this || !m_properties || !source.m_properties)
        return *this;
    // A source without a look-at target leaves this node's own target in place.
    if (ZuMoxNode* target = source.GetLookAtTarget())
        SetLookAtTarget(target);
    m_postTargetRotation = source.m_postTargetRotation;
    m_upTargetRotation = source.m_upTargetRotation;

    const ZuMoxNodeAttribute* from = source.m_attribute;
    // A copyable kind is written into an attribute of the same type. For a source with no
    // attribute or another kind, this node's attribute is taken off and destroyed, so the copy
    // ends without one. SetNodeAttribute hands it back, and this is the last place that knows it.
    if (from && IsCopiedKind(from->GetAttributeType())) {
        if (ZuMoxNodeAttribute* to = AttributeLike(from))
            CopyAttribute(to, from);
    } else if (ZuMoxNodeAttribute* removed = SetNodeAttribute(nullptr)) {
        if (ZuMoxSdkManager* manager = GetManager())
            manager->DestroyNodeAttribute(removed);
    }

    // Carries over a plain on or off: a source value of 0.5 becomes 1 here. BindDefaultTransform
    // later sets the number from the copied take's curve, where there is one.
    SetVisibility(source.GetVisibility());
    m_shadingMode = source.m_shadingMode;
    m_cullingMode = source.m_cullingMode;
    // Both flags must be set after the attribute step, because SetNodeAttribute works them out
    // anew from the attribute's type.
    m_multiLayer = source.m_multiLayer;
    m_multiTake = source.m_multiTake;

    for (int set = 0; set < 2; ++set) {
        const ZuMoxPivotSet& pivots = source.PivotValues(set);
        SetRotationOffset(set, pivots.mRotationOffset);
        SetRotationPivot(set, pivots.mRotationPivot);
        SetRotationPivotUpdateOffset(set, pivots.mRotationPivotUpdateOffset);
        SetPreRotation(set, pivots.mPreRotation);
        SetPostRotation(set, pivots.mPostRotation);
        SetScalingPivot(set, pivots.mScalingPivot);
        SetScalingPivotUpdateOffset(set, pivots.mScalingPivotUpdateOffset);
    }

    // What was cached rests on the pivots and attribute just replaced. The two writers below keep
    // a state of their own, which is reset for the same reason.
    InvalidateEvaluationCaches();
    if (m_evaluation) {
        m_evaluation->mLocalWriter.mState = ZuMoxTransformCache::eNoState;
        m_evaluation->mGlobalWriter.mState = ZuMoxTransformCache::eNoState;
    }
    // Limits neither node made hold the start values: only the switch's
    // property follows then.
    if (!source.m_limits && !m_limits)
        SetRotationActiveProperty(false);
    else if (ZuMoxNodeLimits* limits = Limits())
        limits->CopyFrom(source.LimitValues());

    // Must come before BindDefaultTransform, which works on the curves this brings in. The cast is
    // there because the parameter is a pointer to a non-const node.
    CopyTakeNodes(const_cast<ZuMoxNode*>(&source));
    BindDefaultTransform();
    return *this;
}

bool ZuMoxNode::IsBound(const ZuProperty* property, int component, const ZuFCurve* curve) const
{
    // Curve, component and property must match together: a curve bound to component 0 does not
    // count as bound to component 1. BindDefaultTransform asks this so that it adds no binding
    // twice.
    for (int i = 0; i < GetBindingCount(); ++i) {
        const ZuMoxPropertyCurveBinding* binding = GetBinding(i);
        if (binding->mCurve == curve && binding->mComponent == component && binding->mProperty.Get() == property)
            return true;
    }
    return false;
}

void ZuMoxNode::BindDefaultTransform()
{
    // Copied or converted curves drive nothing yet: bind them as a new
    // node's are, and let the properties take their defaults.
    ZuMoxTakeNode* take = GetDefaultTakeNode();
    if (!take || !m_properties)
        return;
    for (const TransformPart& part : kTransformParts) {
        ZuProperty* property = m_properties->FindProperty(part.mProperty);
        for (int i = 0; property && i < 3; ++i)
            if (ZuFCurve* curve = take->GetCurve("Transform", part.mStep, kComponents[i])) {
                if (!IsBound(property, i, curve))
                    BindPropertyToCurve(property, i, curve);
                // The three components are read, the one this curve stands for is replaced, and
                // the vector is written back: for i = 1 and a curve value of 7, (1, 2, 3) becomes
                // (1, 7, 3). A property that cannot be read as a vector is not written.
                double values[4] = {};
                if (property->GetDoubleArray(values)) {
                    values[i] = curve->GetValue();
                    property->SetDoubleArray(values);
                }
            }
    }
    ZuProperty* visibility = m_properties->FindProperty(kVisibility);
    ZuFCurveNode* root = take->GetRootCurveNode();
    ZuFCurveNode* channel = root ? root->Get(root->FindName(kVisibility)) : nullptr;
    if (visibility && channel && channel->GetFCurve()) {
        if (!IsBound(visibility, 0, channel->GetFCurve()))
            BindPropertyToCurve(visibility, 0, channel->GetFCurve());
        // The value runs from curve to property, the reverse of InitTakeNode, where the property's
        // value becomes the curve's default.
        visibility->SetDouble(channel->GetFCurve()->GetValue());
    }
}

} // namespace moxsdk_2005_08_beta1
