/*
 * Keeps a character's node links, the registrations its nodes hold of it and the holder's
 * properties in step. SetLinkRecord is the path of a link change: it unregisters the old node,
 * stores the record, registers the new node and, when asked, rewrites the link property. That
 * rewrite comes back through the holder as a call with updateProperty false, which ends the round.
 * A departing node reaches ForgetNode through the function the constructor installs. The input is
 * kept as a connection in the holder's lists and read back from there, so without a holder there
 * is no input.
 */
#include "rigging/ZuMoxCharacter.h"

#include "objects/ZuPropertyObjectList.h"
#include "rigging/ZuMoxCharacterProperties.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneKinds.h"
#include "scene/ZuMoxSdkManager.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

bool IsNodeId(int id)
{
    return id >= 0 && id < eCharacterNodeCount;
}

void ForgetCharacterLink(ZuMoxCharacter* character, int kind, int index, int subIndex, const ZuMoxNode* node)
{
    if (character)
        character->ForgetNode(kind, index, subIndex, node);
}

int InputObjectType(int inputType)
{
    switch (inputType) {
    case ZuMoxCharacter::eInputActor:
        return eMoxObjectConstraintKind6;
    case ZuMoxCharacter::eInputCharacter:
        return eMoxObjectCharacter;
    case ZuMoxCharacter::eInputControlSet:
        return eMoxObjectControlSetPlug;
    default:
        return -1;
    }
}

// The list holds the holder alone.
void SetOnlyElement(ZuPropertyObjectList* list, ZuObject* holder)
{
    list->RemoveAll();
    list->Add(holder);
}

} // namespace

// Link records

ZuMoxCharacterLinkRecord& ZuMoxCharacterLinkRecord::operator=(const ZuMoxCharacterLinkRecord& other)
{
    node = other.node;
    name = other.name;
    translationOffset = other.translationOffset;
    rotationOffset = other.rotationOffset;
    scalingOffset = other.scalingOffset;
    parentRotationOffset = other.parentRotationOffset;
    hasRotationSpace = other.hasRotationSpace;
    rotationLimits = other.rotationLimits;
    preRotation = other.preRotation;
    postRotation = other.postRotation;
    rotationOrder = other.rotationOrder;
    axisLength = other.axisLength;
    return *this;
}

void ZuMoxCharacterLinkRecord::Reset()
{
    const ZugeTVector zero(0.0, 0.0, 0.0, 1.0);
    node = nullptr;
    name = "";
    translationOffset = zero;
    rotationOffset = zero;
    scalingOffset = ZugeTVector(1.0, 1.0, 1.0, 1.0);
    parentRotationOffset = zero;
    hasRotationSpace = false;
    rotationLimits = ZuMoxAxisLimits();
    rotationLimits.SetMin(zero);
    rotationLimits.SetMax(zero);
    preRotation = zero;
    postRotation = zero;
    rotationOrder = 0;
    axisLength = 1.0;
    linkProperty = nullptr;
}

// The character

ZuMoxCharacter::ZuMoxCharacter(ZuMoxSdkManager* manager, const char* name)
    : ZuMoxConstraint(manager, name), m_holder(nullptr)
{
    // Each construction stores the same function, so it is in place before this character can have
    // a link to forget.
    GetSceneLaterKinds().mForgetCharacterLink = &ForgetCharacterLink;
    m_controlSet.SetOwner(this);
    // The holder's constructor reads m_parameters and writes the link properties into m_links;
    // both members are built by now, while m_holder stays null until it returns.
    m_holder = new (std::nothrow) ZuMoxCharacterProperties(this);
    if (!m_holder)
        return;
    CreateDefaultTakeNode();
    m_holder->SetName(GetName());
}

ZuMoxCharacter::~ZuMoxCharacter()
{
    ReleaseTakeNodes();
    if (ZuMoxCharacterProperties* holder = m_holder) {
        // Teardown notifications concern no live character.
        m_holder = nullptr;
        // With this pointer null, NotifyConnect passes over its link and control set handling, so
        // disconnections made by Destroy cannot reach SetLinkRecord on a half-destroyed character.
        holder->m_character = nullptr;
        holder->Destroy();
    }
    SetInitialName("");
    for (int id = 0; id < eCharacterNodeCount; ++id) {
        // Unregister reads the link's node, so it must run before Reset; otherwise nodes would go
        // on listing a deleted character.
        Unregister(id);
        m_links[id].Reset();
    }
    m_controlSet.Reset();
}

void ZuMoxCharacter::DisconnectAll()
{
    if (!m_holder)
        return;
    m_holder->PrepareDestroy();
    // The link properties went with the holder's properties.
    for (ZuMoxCharacterLinkRecord& link : m_links)
        link.linkProperty = nullptr;
}

ZuMoxPropertyHandler* ZuMoxCharacter::GetPropertyHandler() const
{
    return m_holder;
}

ZuStringList ZuMoxCharacter::GetTypeNames() const
{
    ZuStringList names;
    names.Add("Character");
    return names;
}

ZuMoxCustomProperty* ZuMoxCharacter::CreateCustomProperty(ZuProperty* property)
{
    return CreateManagerCustomProperty(property);
}

// Links

void ZuMoxCharacter::Unregister(int id)
{
    if (ZuMoxNode* node = m_links[id].node)
        node->RemoveCharacterLink(this, ZuMoxNode::eCharacterNodeLink, id, 0);
}

bool ZuMoxCharacter::SetLinkRecord(int id, const ZuMoxCharacterLinkRecord& record, bool updateProperty)
{
    if (!IsNodeId(id))
        return false;
    // The record may be one of this character's own.
    ZuMoxNode* node = record.node;
    // The old registration goes before the new one is made, since both carry the same kind and id
    // and setting the same node again must leave it registered.
    Unregister(id);
    ZuMoxCharacterLinkRecord& link = m_links[id];
    // Assignment leaves linkProperty alone, so the list read below is still this id's own.
    link = record;
    // A node that refuses the registration would not tell the link when it goes away, so the link
    // drops it. The name and offsets stay, the property is emptied below when updateProperty is
    // true, and the result is still true.
    if (node && node->AddCharacterLink(this, ZuMoxNode::eCharacterNodeLink, id, 0) < 0)
        link.node = node = nullptr;
    ZuPropertyObjectList* list = link.linkProperty;
    if (!updateProperty || !list)
        return true;
    // The notifications of these changes come back through the holder and
    // find the link already as it is meant to be.
    ZuMoxPropertyHandler* holder = node ? node->GetPropertyHandler() : nullptr;
    if (!holder)
        list->RemoveAll();
    else if (list->GetCount() != 1 || list->GetObject(0) != holder) {
        while (list->GetCount() > 1)
            list->RemoveAt(list->GetCount() - 1);
        // When node B replaces A, the disconnection of A finds B in the link and changes nothing,
        // and the connection of B sets B again.
        list->SetAt(0, holder);
    }
    return true;
}

bool ZuMoxCharacter::GetLinkRecord(int id, ZuMoxCharacterLinkRecord* out) const
{
    if (!IsNodeId(id) || !m_links[id].IsSet())
        return false;
    if (out)
        *out = m_links[id];
    return true;
}

void ZuMoxCharacter::ForgetNode(int kind, int index, int subIndex, const ZuMoxNode* node)
{
    if (kind != ZuMoxNode::eCharacterNodeLink) {
        m_controlSet.ForgetNode(kind, index, subIndex, node);
        return;
    }
    // The comparison keeps a late call about a replaced node from clearing the node that took its
    // place.
    if (IsNodeId(index) && m_links[index].node == node)
        m_links[index].node = nullptr;
}

// Input

void ZuMoxCharacter::SetInput(int inputType, ZuMoxObject* object)
{
    int objectType = InputObjectType(inputType);
    ZuMoxPropertyHandler* holder = object ? object->GetPropertyHandler() : nullptr;
    // The holder test comes before GetObjectType because a null object also gives a null holder. A
    // control set plug passed as eInputCharacter, for example, changes nothing.
    if (!m_holder || objectType < 0 || !holder || object->GetObjectType() != objectType)
        return;
    SetOnlyElement(&m_holder->m_sourceObject, holder);
    // GetInputObject reads SourceObject alone; the second list is filled for its connection, which
    // for ControlSet makes the holder load the control set from the plug.
    if (inputType == eInputCharacter)
        SetOnlyElement(&m_holder->m_characterList, holder);
    else if (inputType == eInputControlSet)
        SetOnlyElement(&m_holder->m_controlSet, holder);
}

ZuMoxObject* ZuMoxCharacter::GetInputObject() const
{
    ZuPropertyObjectList* list = m_holder ? &m_holder->m_sourceObject : nullptr;
    ZuObject* element = list && list->GetCount() > 0 ? list->GetObject(0) : nullptr;
    if (!element || !element->IsA(ZuMoxPropertyHandler::ClassId()))
        return nullptr;
    return static_cast<ZuMoxPropertyHandler*>(element)->GetTakeNodeContainer();
}

int ZuMoxCharacter::GetInputType() const
{
    ZuMoxObject* input = GetInputObject();
    switch (input ? input->GetObjectType() : -1) {
    case eMoxObjectConstraintKind6:
        return eInputActor;
    case eMoxObjectCharacter:
        return eInputCharacter;
    case eMoxObjectControlSetPlug:
        return eInputControlSet;
    default:
        return eInputNone;
    }
}

ZuMoxCharacter* ZuMoxCharacter::GetInputCharacter() const
{
    ZuMoxObject* input = GetInputObject();
    return input && input->GetObjectType() == eMoxObjectCharacter ? dynamic_cast<ZuMoxCharacter*>(input) : nullptr;
}

// Copy

ZuMoxCharacter* ZuMoxCharacter::CopyFrom(const ZuMoxCharacter& other)
{
    if (&other == this)
        return this;
    CopyName(&other);
    // A source without input gives type 4, which SetInput ignores, so this character then keeps
    // its own input.
    SetInput(other.GetInputType(), other.GetInputObject());
    // The links take the same scene nodes as the other's; ids not set there keep what they have
    // here.
    for (int id = 0; id < eCharacterNodeCount; ++id)
        if (other.m_links[id].IsSet())
            SetLinkRecord(id, ZuMoxCharacterLinkRecord(other.m_links[id]), true);
    CopyParametersFrom(other);
    const ZuMoxControlSet& source = other.m_controlSet;
    m_controlSet.SetType(source.GetType());
    for (int id = 0; id < eCharacterNodeCount; ++id) {
        ZuMoxControlSetLink link;
        if (source.GetFKLink(id, &link))
            m_controlSet.SetFKLink(id, link);
    }
    for (int id = 0; id < eCharacterEffectorCount; ++id) {
        ZuMoxControlSetEffector effector;
        if (source.GetEffector(id, &effector))
            m_controlSet.SetEffector(id, effector);
        ZuMoxNode* aux = nullptr;
        if (source.GetAuxEffector(id, &aux, 1))
            m_controlSet.SetAuxEffector(id, aux, 1);
    }
    return this;
}

void ZuMoxCharacter::CopyParametersFrom(const ZuMoxCharacter& other)
{
    for (int i = 0; i < eCharacterParamCount; ++i) {
        int from = ZuCharacterParamFind(ZuCharacterParamGetName(i));
        // These writes go to the block alone; the holder's properties show them only after
        // SyncFromCharacterParameters.
        m_parameters.SetMode(i, other.m_parameters.GetMode(from));
        m_parameters.SetValue(i, other.m_parameters.GetValue(from, 0), 0);
        if (ZuCharacterParamGetValueType(i) == 1)
            for (int component : {1, 2})
                m_parameters.SetValue(i, other.m_parameters.GetValue(from, component), component);
    }
}

} // namespace moxsdk_2005_08_beta1
