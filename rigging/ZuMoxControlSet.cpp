/*
 * Records which nodes act as FK links, effectors and auxiliary effectors of a control set, and
 * copies that record from and to a control-set plug. While m_owner is set, each stored node also
 * carries a character link naming the owner, the kind and the slot. The setters therefore drop the
 * old node's link, store the new node and register it, emptying the slot if registration fails.
 * ForgetNode clears a slot without touching the node's links. Plug lists are matched to slots by
 * their user tag.
 */
#include "rigging/ZuMoxControlSet.h"

#include "objects/ZuPropertyObjectList.h"
#include "rigging/ZuMoxControlSetPlug.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeProperties.h"

namespace moxsdk_2005_08_beta1 {

namespace {

bool IsNodeId(int id)
{
    return id >= 0 && id < eCharacterNodeCount;
}

bool IsEffectorId(int id)
{
    return id >= 0 && id < eCharacterEffectorCount;
}

// Callers count auxiliary effectors from 1, but the array and the character links count from 0:
// auxIndex 1 is slot 0.
bool IsAuxIndex(int auxIndex)
{
    return auxIndex >= 1 && auxIndex <= eCharacterAuxEffectorCount;
}

// The plug's holder when it is a control-set plug's.
ZuMoxControlSetPlugProperties* HolderOf(ZuMoxControlSetPlug* plug)
{
    ZuMoxPropertyHandler* holder = plug ? plug->GetPropertyHandler() : nullptr;
    // The class check is what makes the static_cast below valid. A null plug, a missing holder and
    // a holder of another class all give null.
    if (!holder || !holder->IsA(ZuMoxControlSetPlugProperties::ClassId()))
        return nullptr;
    return static_cast<ZuMoxControlSetPlugProperties*>(holder);
}

// The node whose holder the list holds at index; null for anything else.
ZuMoxNode* NodeAt(ZuPropertyObjectList* list, int index)
{
    // Only the upper bound is tested, so callers must pass an index of 0 or more.
    return index < list->GetCount() ? ZuMoxNodeProperties::NodeOf(list->GetObject(index)) : nullptr;
}

void AddHolderOf(ZuPropertyObjectList* list, ZuMoxNode* node)
{
    // The list receives the node's property holder, not the node; NodeAt goes the other way. A
    // null node adds no entry.
    if (ZuMoxPropertyHandler* holder = node ? node->GetPropertyHandler() : nullptr)
        list->Add(holder);
}

} // namespace

// The auxiliary array must start out null, because SetAuxEffector and Reset unregister whatever a
// slot holds before they overwrite it.
ZuMoxControlSet::ZuMoxControlSet()
    : m_owner(nullptr), m_type(eTypeNone), m_useAxis(true), m_lockXForm(false), m_lockPick(false), m_auxEffectors()
{
    ApplyActiveDefaults();
}

ZuMoxControlSet::~ZuMoxControlSet()
{
    // Takes back the character links that the stored nodes still carry for the slots of this set.
    Reset();
}

bool ZuMoxControlSet::Register(ZuMoxNode* node, int kind, int index, int subIndex)
{
    // An empty node or a set without an owner counts as success, so the setters can store a value
    // even when there is nothing to link.
    if (!node || !m_owner)
        return true;
    return node->AddCharacterLink(m_owner, kind, index, subIndex) >= 0;
}

void ZuMoxControlSet::Unregister(ZuMoxNode* node, int kind, int index, int subIndex)
{
    if (node && m_owner)
        node->RemoveCharacterLink(m_owner, kind, index, subIndex);
}

// Only switches flags on and never off, so it is run on effectors that are newly built or have
// just been reset.
void ZuMoxControlSet::ApplyActiveDefaults()
{
    m_effectors[0].tActive = true;
    m_effectors[0].rActive = true;
    for (int ankle : {1, 2}) {
        ZuMoxControlSetEffector& effector = m_effectors[ankle];
        effector.tActive = effector.rActive = effector.candidateTActive = effector.candidateRActive = true;
    }
    for (int wrist : {3, 4}) {
        m_effectors[wrist].tActive = true;
        m_effectors[wrist].candidateTActive = true;
    }
}

void ZuMoxControlSet::Reset()
{
    m_type = eTypeNone;
    m_lockXForm = false;
    m_lockPick = false;
    for (int id = 0; id < eCharacterNodeCount; ++id) {
        ZuMoxControlSetLink& link = m_links[id];
        if (link.node) {
            Unregister(link.node, ZuMoxNode::eControlSetFKLink, id, 0);
            link.Reset();
        }
    }
    for (int id = 0; id < eCharacterEffectorCount; ++id) {
        // Called without a test for a node, since Unregister ignores null. The record is reset
        // either way because it also holds flags.
        Unregister(m_effectors[id].node, ZuMoxNode::eControlSetEffector, id, 0);
        m_effectors[id].Reset();
        for (int aux = 0; aux < eCharacterAuxEffectorCount; ++aux) {
            Unregister(m_auxEffectors[id][aux], ZuMoxNode::eControlSetAuxiliaryEffector, id, aux);
            m_auxEffectors[id][aux] = nullptr;
        }
    }
    // Runs after the loop, so that resetting the records cannot undo the flags it sets.
    ApplyActiveDefaults();
}

bool ZuMoxControlSet::SetFKLink(int id, const ZuMoxControlSetLink& link)
{
    if (!IsNodeId(id))
        return false;
    ZuMoxControlSetLink& record = m_links[id];
    // The old link must go before the record is overwritten, as the old node pointer is lost then.
    // Setting the same node again thus replaces its link and does not add a second.
    Unregister(record.node, ZuMoxNode::eControlSetFKLink, id, 0);
    // A link with a name but no node is still worth keeping; only one with neither clears the
    // slot.
    if (!link.node && link.name.IsEmpty()) {
        record.Reset();
        return true;
    }
    record = link;
    // On failure the slot ends up empty. The previous link is not restored.
    if (!Register(link.node, ZuMoxNode::eControlSetFKLink, id, 0)) {
        record.Reset();
        return false;
    }
    return true;
}

bool ZuMoxControlSet::GetFKLink(int id, ZuMoxControlSetLink* out) const
{
    if (!IsNodeId(id) || (!m_links[id].node && m_links[id].name.IsEmpty()))
        return false;
    // With a null out the call only tells whether the link is set. GetEffector and GetAuxEffector
    // allow the same.
    if (out)
        *out = m_links[id];
    return true;
}

// The effector is taken by value, so a caller may pass the very record that GetEffectorRecord
// points to.
bool ZuMoxControlSet::SetEffector(int id, ZuMoxControlSetEffector effector)
{
    if (!IsEffectorId(id))
        return false;
    ZuMoxControlSetEffector& record = m_effectors[id];
    Unregister(record.node, ZuMoxNode::eControlSetEffector, id, 0);
    if (!effector.node) {
        record.Reset();
        return true;
    }
    record = effector;
    if (!Register(effector.node, ZuMoxNode::eControlSetEffector, id, 0)) {
        record.Reset();
        return false;
    }
    return true;
}

bool ZuMoxControlSet::GetEffector(int id, ZuMoxControlSetEffector* out) const
{
    if (!IsEffectorId(id) || !m_effectors[id].node)
        return false;
    if (out)
        *out = m_effectors[id];
    return true;
}

// Unlike GetEffector, this gives the record even when it has no node, so its flags can be read.
// The pointer refers to live storage and sees later changes.
const ZuMoxControlSetEffector* ZuMoxControlSet::GetEffectorRecord(int id) const
{
    return IsEffectorId(id) ? &m_effectors[id] : nullptr;
}

bool ZuMoxControlSet::SetAuxEffector(int id, ZuMoxNode* node, int auxIndex)
{
    if (!IsEffectorId(id) || !IsAuxIndex(auxIndex))
        return false;
    // A reference into the array, so the assignments below change the slot itself. The index less
    // 1 is also what the character link stores, and Reset and ForgetNode rely on that.
    ZuMoxNode*& slot = m_auxEffectors[id][auxIndex - 1];
    Unregister(slot, ZuMoxNode::eControlSetAuxiliaryEffector, id, auxIndex - 1);
    slot = node;
    if (!Register(node, ZuMoxNode::eControlSetAuxiliaryEffector, id, auxIndex - 1)) {
        slot = nullptr;
        return false;
    }
    return true;
}

bool ZuMoxControlSet::GetAuxEffector(int id, ZuMoxNode** out, int auxIndex) const
{
    if (!IsEffectorId(id) || !IsAuxIndex(auxIndex) || !m_auxEffectors[id][auxIndex - 1])
        return false;
    if (out)
        *out = m_auxEffectors[id][auxIndex - 1];
    return true;
}

// Clears just the node pointer, leaving a link's name and an effector's flags. The comparison with
// node protects a slot that has meanwhile been given to another node.
void ZuMoxControlSet::ForgetNode(int kind, int index, int subIndex, const ZuMoxNode* node)
{
    switch (kind) {
    case ZuMoxNode::eControlSetFKLink:
        if (IsNodeId(index) && m_links[index].node == node)
            m_links[index].node = nullptr;
        break;
    case ZuMoxNode::eControlSetEffector:
        if (IsEffectorId(index) && m_effectors[index].node == node)
            m_effectors[index].node = nullptr;
        break;
    case ZuMoxNode::eControlSetAuxiliaryEffector:
        // The sub-index counts from 0, so 1 is added for the range test: 0 is tested as 1 and
        // passes, -1 is tested as 0 and is refused before the array is read.
        if (IsEffectorId(index) && IsAuxIndex(subIndex + 1) && m_auxEffectors[index][subIndex] == node)
            m_auxEffectors[index][subIndex] = nullptr;
        break;
    default:
        break;
    }
}

// Plugs

void ZuMoxControlSet::FromPlug(ZuMoxControlSetPlug* plug)
{
    ZuMoxControlSetPlugProperties* holder = HolderOf(plug);
    if (!holder)
        return;
    // Comes after the holder test, so an unsuitable plug leaves the set unchanged.
    Reset();
    m_type = holder->m_controlSetType.Get();
    m_useAxis = holder->m_useAxis.Get();
    for (int i = 0; i < holder->GetFKListCount(); ++i) {
        ZuPropertyObjectList* list = holder->GetFKList(i);
        ZuMoxControlSetLink link;
        link.node = NodeAt(list, 0);
        // The list's tag is the node id, and SetFKLink refuses one out of range. An empty list
        // gives a link without node or name, which clears the slot.
        SetFKLink(int(list->GetUserTag()), link);
    }
    for (int i = 0; i < holder->GetEffectorListCount(); ++i) {
        ZuPropertyObjectList* list = holder->GetEffectorList(i);
        int id = int(list->GetUserTag());
        // Skipping an empty list keeps the default flags that Reset has just applied; SetEffector
        // without a node would reset the record.
        if (list->GetCount() == 0)
            continue;
        ZuMoxControlSetEffector effector;
        effector.node = NodeAt(list, 0);
        SetEffector(id, effector);
        // Entry 0 is the effector itself, so entry j is auxiliary effector j in the count from 1.
        // Entries beyond eCharacterAuxEffectorCount are ignored.
        for (int j = 1; j < list->GetCount() && j <= eCharacterAuxEffectorCount; ++j)
            SetAuxEffector(id, NodeAt(list, j), j);
    }
}

void ZuMoxControlSet::ToPlug(ZuMoxControlSetPlug* plug) const
{
    ZuMoxControlSetPlugProperties* holder = HolderOf(plug);
    if (!holder)
        return;
    holder->m_controlSetType.Set(m_type);
    holder->m_useAxis.Set(m_useAxis);
    for (int i = 0; i < holder->GetFKListCount(); ++i) {
        ZuPropertyObjectList* list = holder->GetFKList(i);
        // Emptied before the tag is tested, so a list whose tag is no valid id ends up empty.
        list->RemoveAll();
        int id = int(list->GetUserTag());
        if (IsNodeId(id))
            AddHolderOf(list, m_links[id].node);
    }
    for (int i = 0; i < holder->GetEffectorListCount(); ++i) {
        ZuPropertyObjectList* list = holder->GetEffectorList(i);
        list->RemoveAll();
        int id = int(list->GetUserTag());
        if (!IsEffectorId(id))
            continue;
        // The effector is added ahead of its auxiliaries because FromPlug takes the first entry as
        // the effector.
        AddHolderOf(list, m_effectors[id].node);
        for (ZuMoxNode* aux : m_auxEffectors[id])
            AddHolderOf(list, aux);
    }
}

} // namespace moxsdk_2005_08_beta1
