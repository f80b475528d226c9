/*
 * Implements an object that sits in a graph of plugs, with sources below it and destinations above
 * it. Connection notifications arrive in NotifyConnect, which turns them into listener records and
 * events and lets the entity object refuse them. PostEvent carries events to the entity and then
 * to the destination objects, and the setters for names and selection report through it and
 * through NotifyState. Names combine an object's own parts with those of its containers, so the
 * full name is cached and marked stale along the member tree. Much of the code runs handlers that
 * may change connections or destroy objects, hence the busy scopes, the handles and the counts
 * read again after each step.
 */
#include "objects/ZuObject.h"

#include "base/ZuPointerSet.h"
#include "objects/ZuObjectNaming.h"
#include "objects/ZuProperty.h"
#include "objects/ZuWorld.h"

#include <cstring>
#include <new>

namespace {

// Grows with each selection, so of two selected objects the one with the larger serial was
// selected later.
int g_selectionSerial = 0;
ZuEvaluationContext g_defaultContext;
bool g_defaultContextSet = false;

const char* TextOf(const ZuString* text)
{
    return ZuStringPtrOrEmpty(text)->Buffer();
}

// Optional texts exist only while they are not empty.
void StoreText(ZuString*& slot, const char* text)
{
    // Null and empty text both free the slot. It must become null as well, since the destructor
    // deletes it again and readers take null as empty.
    if (!text || !*text) {
        ZuStringPtrDelete(slot);
        slot = nullptr;
        return;
    }
    slot = ZuStringPtrEnsure(slot);
    if (slot)
        *slot = text;
}

// Only spaces count as blank, not tabs, and an empty text is blank too.
bool IsBlank(const char* text)
{
    for (; *text; ++text)
        if (*text != ' ')
            return false;
    return true;
}

bool SameText(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// Connection notification codes that concern this object's sources, and the
// request kinds they become.
int SourceRequestKind(int code)
{
    // Kinds 1 and 2 come before a connect and a disconnect, 4 and 5 after them. 0 means that the
    // code is not about sources, so callers can use the answer as a condition.
    switch (code) {
    case ZuConnectSourceBefore:
        return 1;
    case ZuConnectSourceAfter:
        return 4;
    case ZuDisconnectSourceBefore:
        return 2;
    case ZuDisconnectSourceAfter:
        return 5;
    default:
        return 0;
    }
}

int DestinationRequestKind(int code)
{
    switch (code) {
    case ZuConnectDestinationBefore:
        return 1;
    case ZuConnectDestinationAfter:
        return 4;
    case ZuDisconnectDestinationBefore:
        return 2;
    case ZuDisconnectDestinationAfter:
        return 5;
    default:
        return 0;
    }
}

} // namespace

ZuObject::ZuObject()
    : m_world(nullptr), m_worldIndex(-1), m_name(nullptr), m_nameSpace(nullptr), m_memberNameSpace(nullptr),
      m_fullName(nullptr), m_fullNameStale(true), m_listeners(nullptr), m_changeCounter(0),
      m_objectFlags(InitialObjectFlags), m_status(0), m_selection(0), m_selectionSerial(0), m_replacements(16),
      m_valueBlocks(16), m_valueBlockSize(0), m_properties(16), m_propertyIndex(nullptr), m_reserved{0, 0}
{
}

ZuObject::ZuObject(const char* fullName, ZuPlug* owner) : ZuObject()
{
    // The name is set before the owner is connected. There is no container yet, so the name space
    // is stored as given, and the owner's handlers already see a named object.
    SetFullName(fullName);
    if (owner)
        owner->ConnectSrc(this);
}

ZuObject::~ZuObject()
{
    // The notifications below must not start a second destruction.
    if (!IsBusy())
        SetBusyCount(1);
    // Listeners go first, so the disconnections that follow no longer reach them.
    delete m_listeners;
    m_listeners = nullptr;
    for (int i = GetSrcCount() - 1; i >= 0;) {
        if (ZuPlug* src = GetSrc(i); AsObject(src))
            DisconnectSrc(src);
        // One disconnection may take other sources with it, so the index is fitted to the new
        // count: from i = 5, a count of 3 goes on at 2, and a count of 5 goes on at 4.
        int count = GetSrcCount();
        i = count < i ? count - 1 : i - 1;
    }
    // DisconnectAll leaves the connection to the entity in place, so it is undone here.
    if (ZuObject* entity = GetEntity())
        entity->DisconnectSrc(this);
    if (m_world)
        m_world->DetachObject(this);
    // Left only when the object was deleted without Destroy.
    while (m_properties.GetCount() > 0) {
        // The property leaves the list before anything else happens to it, so the loop ends
        // whether or not it is destroyed. Only properties that this object owns are destroyed;
        // others are just unlisted.
        ZuProperty* property = m_properties.RemoveLast();
        PropertyUnlisted(property);
        if (property->GetOwner() == this && property->IsOwnedByOwner()) {
            DetachProperty(property);
            property->Destroy();
        }
    }
    DropNameIndex();
    ZuStringPtrDelete(m_name);
    ZuStringPtrDelete(m_nameSpace);
    ZuStringPtrDelete(m_memberNameSpace);
    ZuStringPtrDelete(m_fullName);
    FreeValueBlocks();
}

void* ZuObject::QueryInterface(int interfaceId, int)
{
    switch (interfaceId) {
    case ZuInterfaceSelf:
    case ZuInterfaceSelfAlt:
    case ZuInterfaceObject:
    case ZuInterfacePlug:
        return this;
    default:
        return nullptr;
    }
}

void ZuObject::Destroy(int)
{
    // A busy object is handed to the base class and is not deselected here.
    if (IsBusy()) {
        ZuPlug::Destroy();
        return;
    }
    // Busy, so that a listener of the deselection that destroys the object
    // only asks for what is under way.
    BeginBusy();
    // Deselecting comes while the connections still stand, so the destinations hear of it. An
    // object that is not selected posts nothing.
    Deselect();
    DestroyNow();
}

void ZuObject::AttachToWorld(ZuWorld* world)
{
    // Null is ignored, so this cannot be used to leave a world. The old world is left before the
    // new one is joined, which keeps the object out of two worlds at once.
    if (!world || world == m_world)
        return;
    if (m_world)
        m_world->DetachObject(this);
    world->AttachObject(this);
}

void ZuObject::PrepareDestroy()
{
    // The order matters. The status comes first because NotifyConnect checks it to skip requests
    // during destruction, and the event goes out before DisconnectAll because PostEvent finds its
    // receivers among the destinations.
    SetStatus(StatusDestroying, true);
    PostEvent(ZuEventDestroying, nullptr, nullptr, -1);
    DisconnectAll();
    RemoveAllProperties();
    if (m_world)
        m_world->DetachObject(this);
    ZuPlug::PrepareDestroy();
}

// Connections

bool ZuObject::IsConnectedPair(ZuPlug* a, ZuPlug* b)
{
    // True while a replacement of these two plugs, in either order, has been announced but not
    // finished. NotifyConnect uses it to spare a reference whose connection is only being
    // exchanged.
    for (int i = 0; i < m_replacements.GetCount(); ++i) {
        const PendingReplacement& record = m_replacements[i];
        if ((record.m_plug == a && record.m_peer == b) || (record.m_plug == b && record.m_peer == a))
            return true;
    }
    return false;
}

// A nonzero argument gives false at once. Otherwise the object may have no sources, no destination
// but its entity, and no property with a connection of its own.
bool ZuObject::IsOwnedOnly(int all)
{
    if (all != 0 || GetSrcCount() != 0 || !HasOnlyEntityDestination())
        return false;
    for (int i = 0; i < m_properties.GetCount(); ++i)
        if (m_properties[i]->GetSrcCount() != 0 || m_properties[i]->GetDstCount() != 0)
            return false;
    return true;
}

bool ZuObject::NotifyEdit(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void* a, const void* b,
                          const void* c)
{
    bool hook = true;
    if (ZuObject* entity = GetEntity())
        hook = entity->EntityEditHook(chain, code, plug, a, b, c);
    // The base call stands before the hook's answer on purpose: with the two swapped, a hook that
    // answers false would keep the base class from being notified.
    return ZuPlug::NotifyEdit(chain, code, plug, a, b, c) && hook;
}

bool ZuObject::NotifyState(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void* a, const void* b,
                           const void* c)
{
    bool hook = true;
    if (ZuObject* entity = GetEntity())
        hook = entity->EntityStateHook(chain, code, plug, a, b, c);
    // As in NotifyEdit, the base class is notified even when the hook has answered false.
    return ZuPlug::NotifyState(chain, code, plug, a, b, c) && hook;
}

void ZuObject::RecordReplacement(int code, ZuPlug* plug, ZuPlug* other, ZuPlug* extra)
{
    switch (code) {
    case ZuReplaceSourceSideBefore:
    case ZuReplaceDestinationSideBefore:
        m_replacements.Add(PendingReplacement{plug, other, extra, code == ZuReplaceSourceSideBefore});
        break;
    case ZuReplaceSourceSideAfter:
    case ZuReplaceDestinationSideAfter: {
        bool sourceSide = code == ZuReplaceSourceSideAfter;
        for (int i = 0; i < m_replacements.GetCount(); ++i) {
            const PendingReplacement& record = m_replacements[i];
            // Removes one record per finished replacement, so a pair announced twice stays pending
            // until the second one ends. The extra plug is not compared.
            if (record.m_plug == plug && record.m_peer == other && record.m_sourceSide == sourceSide) {
                m_replacements.RemoveAt(i);
                break;
            }
        }
        break;
    }
    default:
        break;
    }
}

bool ZuObject::NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other,
                             int flags, ZuPlug* extra)
{
    // Recorded before anything else, so that the check for pending pairs further down already
    // knows of a replacement announced by this call.
    RecordReplacement(code, plug, other, extra);
    bool answer = true;
    if (ZuObject* otherObject = AsObject(other)) {
        if (plug == this) {
            // For this object's own sources the listeners are asked first and the events follow.
            // Destination codes only go through CanConnect, and moves pass their raw code on to
            // ConnectNotify.
            if (int kind = SourceRequestKind(code))
                answer = ConnectRequest(this, kind, other, index) && ConnectNotify(kind, otherObject, index);
            else if (int destinationKind = DestinationRequestKind(code))
                answer = CanConnect(destinationKind, otherObject, index);
            else if (code == ZuMoveSourceBefore || code == ZuMoveSourceAfter)
                answer = ConnectNotify(code, otherObject, index);
        } else if (code == ZuConnectSourceBefore || code == ZuConnectSourceAfter ||
                   code == ZuDisconnectSourceBefore) {
            answer = ConnectRequest(plug, SourceRequestKind(code), other, index);
        } else if (code == ZuDisconnectSourceAfter && !TestStatus(StatusDestroying)) {
            // Left out during destruction, which PrepareDestroy marks by setting the status before
            // it disconnects. The 5 is the kind that SourceRequestKind gives for this code.
            answer = ConnectRequest(plug, 5, other, index);
        }
    } else if (code == ZuDisconnectDestinationBefore) {
        // A reference that loses its target goes with it, unless the
        // connection is only being replaced.
        ZuProperty* property = AsProperty(plug);
        ZuProperty* reference = AsProperty(other);
        if (property && reference && reference->IsReference() && !IsConnectedPair(plug, other))
            if (ZuObject* owner = reference->GetOwnerObject())
                owner->RemoveProperty(reference);
    } else if (code == ZuConnectEvent16 || code == ZuConnectEvent17) {
        answer = ConnectRequest(plug, code == ZuConnectEvent16 ? 6 : 7, nullptr, index);
    }
    // A refusal ends here, and neither the entity nor the base class hears of the notification.
    // This differs from NotifyEdit and NotifyState, which go on to the base class.
    if (!answer)
        return false;
    if (ZuObject* entity = GetEntity())
        if (!entity->EntityConnectHook(chain, code, plug, index, other, flags, extra))
            return false;
    return ZuPlug::NotifyConnect(chain, code, plug, index, other, flags, extra);
}

bool ZuObject::ConnectRequest(ZuPlug* plug, int kind, ZuPlug* other, int index)
{
    (void)index;
    // Listeners hear only of this object's own connections, not of those of other plugs such as
    // its properties.
    if (plug != this || !m_listeners)
        return true;
    ZuObjectConnectionEvent record{{ZuObjectConnectionEvent::Kind, false}, plug, HdlZuObject(this),
                                   HdlZuObject(other), kind};
    // The answer is true whatever the listeners do, so they can watch a connection but not refuse
    // it.
    m_listeners->Fire(0, &record);
    return true;
}

bool ZuObject::ConnectNotify(int kind, ZuObject* other, int index)
{
    // Takes request kinds and raw move codes in one switch, so the move codes must stay different
    // from 1, 2, 4 and 5.
    switch (kind) {
    case 1:
        PostEvent(ZuEventSourceConnecting, other, nullptr, -1);
        break;
    case 2:
        PostEvent(ZuEventSourceDisconnecting, other, nullptr, -1);
        break;
    case 4:
        PostEvent(ZuEventSourceConnected, other, nullptr, index);
        // The name space is settled between the two events, so a handler of ZuEventSourcesChanged
        // already reads the new names, while one of ZuEventSourceConnected may still see the old
        // ones.
        InheritNameSpace(other);
        // The source may have found its container here.
        other->InvalidateFullName(true);
        PostEvent(ZuEventSourcesChanged, other, nullptr, index);
        break;
    case 5:
        PostEvent(ZuEventSourceDisconnected, other, nullptr, -1);
        // The source may have lost its container, whose name spaces were part of its full name and
        // of those of its members.
        other->InvalidateFullName(true);
        PostEvent(ZuEventSourcesChanged, other, nullptr, index);
        break;
    case ZuMoveSourceBefore:
        PostEvent(ZuEventSourceMoving, other, nullptr, index);
        break;
    case ZuMoveSourceAfter:
        PostEvent(ZuEventSourceMoved, other, nullptr, index);
        break;
    default:
        break;
    }
    return true;
}

bool ZuObject::CanConnect(int, ZuObject*, int)
{
    return true;
}

void ZuObject::InheritNameSpace(ZuObject* member)
{
    int memberClass = member->GetMemberClassId();
    const char* inherited = member->GetOwnMemberNameSpace();
    // Applies only when the new source has a member name space of its own and both objects are of
    // its member class.
    if (memberClass == -1 || !*inherited || !IsA(memberClass) || !member->IsA(memberClass))
        return;
    ZuString chain(GetOwnMemberNameSpace());
    ZuArrayTemplate<ZuObject*> seen(16);
    seen.Add(this);
    // Walks outward through the first destination of the member class, putting each container's
    // part in front: "B" inside "A" combines as "A", then "B". The seen list ends the walk when
    // the connections form a ring.
    for (ZuObject* container = this;;) {
        ZuObject* next = nullptr;
        for (int i = 0; i < container->GetDstCount() && !next; ++i) {
            ZuPlug* dst = container->GetDst(i);
            if (dst && dst->IsA(memberClass))
                next = AsObject(dst);
        }
        if (!next || seen.Find(next) >= 0)
            break;
        seen.Add(next);
        chain = CombineNameSpace(next->GetOwnMemberNameSpace(), chain);
        container = next;
    }
    member->SetNameSpace(StripNameSpace(chain, inherited));
}

void ZuObject::DisconnectAll()
{
    for (int i = m_properties.GetCount() - 1; i >= 0;) {
        {
            // Losing its target may remove and destroy a reference.
            ZuProperty* property = m_properties[i];
            // Keeps the property alive until both calls are done. The scope closes before the
            // count is read, so a property destroyed at its end no longer counts.
            ZuPlugBusyScope busy(property);
            property->DisconnectAllSrc();
            property->DisconnectAllDst();
        }
        int count = m_properties.GetCount();
        i = count < i ? count - 1 : i - 1;
    }
    DisconnectAllSrc();
    for (int i = GetDstCount() - 1; i >= 0;) {
        ZuPlug* dst = GetDst(i);
        // The entity stays connected and can still be told of what follows; the destructor takes
        // this last connection away.
        if (dst && dst != GetEntity())
            DisconnectDst(dst);
        int count = GetDstCount();
        i = count < i ? count - 1 : i - 1;
    }
}

// Plain slots

void ZuObject::ResetState()
{
    SetFlags(m_selection & ~SelectionSelected);
    m_reserved[1] = 0;
}

void ZuObject::Reserved32()
{
}

// Clears one bit and leaves others, such as SelectionMarked, as they are.
void ZuObject::Deselect()
{
    SetFlags(m_selection & ~SelectionSelected);
}

void ZuObject::SetOwnerObject(ZuObject* object)
{
    // Only a handle is kept, and no connection is made. GetEntity reads it, and the hooks are
    // called on the object it gives.
    m_entity = object ? HdlZuObject(object) : HdlZuObject();
}

int ZuObject::GetMemberClassId() const
{
    // -1 means that the object has no members: it finds no container, and walks over the member
    // tree stop at it.
    return -1;
}

int ZuObject::Reserved47(int, int, int)
{
    return 0;
}

bool ZuObject::CanAddToList(ZuObject*, int, ZuObject*, int)
{
    return true;
}

bool ZuObject::PropertyNotify(int, ZuProperty*, int, int)
{
    return true;
}

bool ZuObject::OnEvent(int, ZuObject*, const void*, const void*)
{
    return false;
}

void ZuObject::PostEvent25()
{
    PostEvent(ZuEvent25, nullptr, nullptr, -1);
}

void ZuObject::PostEvent26()
{
    PostEvent(ZuEvent26, nullptr, nullptr, -1);
}

bool ZuObject::Reserved67()
{
    return false;
}

bool ZuObject::Reserved68()
{
    return true;
}

bool ZuObject::Reserved70()
{
    return false;
}

void ZuObject::Reserved72(IZuMergeDisposer*)
{
}

bool ZuObject::Reserved73(ZuPlug*)
{
    return true;
}

bool ZuObject::Reserved75()
{
    return false;
}

// By default the four entity hooks agree. A false from the connect hook stops the notification
// before the base class, one from the state or edit hook only turns the final answer false, and
// the event hook's answer is not used.
bool ZuObject::EntityStateHook(const ZuNotifyChain*, int, ZuPlug*, const void*, const void*, const void*)
{
    return true;
}

bool ZuObject::EntityEditHook(const ZuNotifyChain*, int, ZuPlug*, const void*, const void*, const void*)
{
    return true;
}

bool ZuObject::EntityConnectHook(const ZuNotifyChain*, int, ZuPlug*, int, ZuPlug*, int, ZuPlug*)
{
    return true;
}

bool ZuObject::EntityEventHook(ZuObject*, int, const void*, const void*, int)
{
    return true;
}

bool ZuObject::CheckDestinations()
{
    for (int i = 0; i < GetDstCount(); ++i) {
        ZuPlug* dst = GetDst(i);
        ZuObject* object = AsObject(dst);
        // A destination that is no object itself, such as a property, is judged through its owner.
        // The first refusal settles the answer.
        if (!object && dst)
            object = AsObject(dst->GetOwner());
        if (object && !object->Reserved73(this))
            return false;
    }
    return true;
}

// Events

bool ZuObject::PostEvent(int code, const void* a, const void* b, int index)
{
    // Handlers may try to destroy the sender, so it is held busy until the last of them has
    // returned.
    ZuPlugBusyScope busy(this);
    if (code == ZuEventDestroying)
        NotifyState(nullptr, ZuPlugStateDestroying, this, nullptr, nullptr, nullptr);
    // The entity hears of an event before the destinations do, and it alone receives the index.
    if (ZuObject* entity = GetEntity())
        entity->EntityEventHook(this, code, a, b, index);
    // The count is read on each pass because a handler may change the connections. Destinations
    // that are not objects are passed over.
    for (int i = 0; i < GetDstCount(); ++i)
        if (ZuObject* dst = AsObject(GetDst(i)))
            dst->OnEvent(code, this, a, b);
    return true;
}

// Names

const char* ZuObject::GetName() const
{
    return TextOf(m_name);
}

const char* ZuObject::GetOwnNameSpace() const
{
    return TextOf(m_nameSpace);
}

const char* ZuObject::GetOwnMemberNameSpace() const
{
    return TextOf(m_memberNameSpace);
}

void ZuObject::ChangeName(const ZuString& name, int before, int after)
{
    // A listener that destroys the object waits for the change to end.
    ZuPlugBusyScope busy(this);
    // A copy is needed, because GetName points into the text that is about to be replaced or freed
    // and the last notification still reports the old name.
    ZuString old(GetName());
    PostEvent(before, nullptr, name.Buffer(), -1);
    NotifyState(nullptr, ZuStateRenaming, this, name.Buffer(), old.Buffer(), nullptr);
    StoreText(m_name, name);
    // Done before the closing event, so a handler that asks for the full name gets the new one.
    // Members are left out because their full names hold this object's name space, not its name.
    InvalidateFullName(false);
    PostEvent(after, nullptr, name.Buffer(), -1);
    NotifyState(nullptr, ZuStateRenamed, this, name.Buffer(), old.Buffer(), nullptr);
}

void ZuObject::SetName(const char* text)
{
    ZuString name(text ? text : "");
    if (name == GetName())
        return;
    // A blank name becomes the default one, so the comparison is made again after the exchange. An
    // empty text for an object that has no name yet ends at the first check and changes nothing.
    if (IsBlank(name))
        name = ZuDefaultObjectName;
    if (name == GetName())
        return;
    ChangeName(name, ZuEventNameChanging, ZuEventNameChanged);
}

// Unlike SetName, stores a blank text as it is, and reports with event codes of its own.
void ZuObject::SetNameDirect(const char* text)
{
    ZuString name(text ? text : "");
    if (name == GetName())
        return;
    ChangeName(name, ZuEventNameChangingDirect, ZuEventNameChangedDirect);
}

void ZuObject::ChangeNameSpace(const ZuString& nameSpace, const ZuString& own, bool member, int before, int after)
{
    ZuPlugBusyScope busy(this);
    ZuString old(GetOwnNameSpace());
    PostEvent(before, nullptr, nameSpace.Buffer(), -1);
    // The events carry the text that was asked for, the state notifications the part that is
    // really stored.
    NotifyState(nullptr, ZuStateNameSpaceChanging, this, own.Buffer(), old.Buffer(), nullptr);
    StoreText(m_nameSpace, own);
    if (member)
        StoreText(m_memberNameSpace, own);
    // Members build their full names from this name space, so theirs become stale too.
    InvalidateFullName(true);
    PostEvent(after, nullptr, nameSpace.Buffer(), -1);
    NotifyNameSpaceChanged(own);
}

void ZuObject::SetNameSpace(const char* text)
{
    ZuString nameSpace(text ? text : "");
    if (nameSpace == GetOwnNameSpace() && nameSpace == GetOwnMemberNameSpace())
        return;
    ZuString own = nameSpace;
    if (ZuObject* container = GetContainer()) {
        // A text that repeats the container's chain keeps only its own part.
        ZuString chain = container->GetNameSpace();
        int length = chain.GetLen();
        const char* rest = nameSpace.Buffer() + length;
        // With the chain "A:B", the text "A:B::C" leaves "C" and "A:B" leaves nothing, while
        // "A:BC" is kept whole because no colon follows the match. The rest is read only after the
        // comparison has shown that the text is long enough.
        if (std::strncmp(nameSpace, chain, size_t(length)) == 0 && (*rest == ':' || *rest == 0)) {
            while (*rest == ':')
                ++rest;
            own = rest;
        }
    }
    ChangeNameSpace(nameSpace, own, true, ZuEventNameSpaceChanging, ZuEventNameSpaceChanged);
}

void ZuObject::SetNameSpaceDirect(const char* text)
{
    ZuString nameSpace(text ? text : "");
    if (nameSpace == GetOwnNameSpace())
        return;
    // The text is stored without taking off the container's chain, and the member name space stays
    // as it was.
    ChangeNameSpace(nameSpace, nameSpace, false, ZuEventNameSpaceChangingDirect, ZuEventNameSpaceChangedDirect);
}

void ZuObject::SetFullName(const char* text)
{
    ZuObjectNameParts parts = SplitObjectName(text);
    // Each part is compared and reported on its own, so a call that changes only the name sends no
    // name space events.
    SetNameSpace(parts.m_nameSpace);
    SetName(parts.m_name);
}

// Visits this object and then its members, level by level, using a list that grows while it is
// walked. An object reached by several ways is listed once, which also ends rings.
template <class Visit>
void ZuObject::ForThisAndMembers(Visit visit)
{
    // Handles: a visit may destroy objects still to come.
    ZuArrayTemplate<HdlZuObject> pending(16);
    pending.Add(HdlZuObject(this));
    auto listed = [&pending](ZuObject* object) {
        for (int k = 0; k < pending.GetCount(); ++k)
            if (pending[k].Get() == object)
                return true;
        return false;
    };
    for (int k = 0; k < pending.GetCount(); ++k) {
        ZuObject* object = AsObject(pending[k].Get());
        if (!object)
            continue;
        // Holds the object through its visit and the search of its sources, even if the visit asks
        // for its destruction.
        ZuPlugBusyScope busy(object);
        visit(object);
        // Asked of each object anew, so every level decides by its own class which sources are
        // members.
        int memberClass = object->GetMemberClassId();
        if (memberClass == -1)
            continue;
        for (int i = 0; i < object->GetSrcCount(); ++i) {
            ZuPlug* src = object->GetSrc(i);
            ZuObject* member = src && src->IsA(memberClass) ? AsObject(src) : nullptr;
            if (member && !listed(member))
                pending.Add(HdlZuObject(member));
        }
    }
}

void ZuObject::InvalidateFullName(bool members)
{
    if (!members) {
        m_fullNameStale = true;
        return;
    }
    ForThisAndMembers([](ZuObject* object) { object->m_fullNameStale = true; });
}

void ZuObject::NotifyNameSpaceChanged(const char* nameSpace)
{
    // Copied first, so a handler that changes a name space cannot alter the text that later
    // members receive.
    ZuString text(nameSpace);
    ForThisAndMembers([&text](ZuObject* object) {
        object->NotifyState(nullptr, ZuStateNameSpaceChanged, object, text.Buffer(), nullptr, nullptr);
    });
}

ZuObject* ZuObject::GetContainer() const
{
    int memberClass = GetMemberClassId();
    if (memberClass == -1)
        return nullptr;
    auto* self = const_cast<ZuObject*>(this);
    // The order of the destinations decides: the first one of this object's own member class is
    // the container, and later ones are ignored.
    for (int i = 0; i < self->GetDstCount(); ++i) {
        ZuPlug* dst = self->GetDst(i);
        if (dst && dst->IsA(memberClass))
            return AsObject(dst);
    }
    return nullptr;
}

ZuString ZuObject::NameSpaceChain(bool member) const
{
    ZuArrayTemplate<const ZuObject*> chain(16);
    // Collects from the object outward and stops at a container already listed, so a ring cannot
    // hang it. The object itself is in the list, so there is a last element.
    for (const ZuObject* object = this; object && chain.Find(object) < 0; object = object->GetContainer())
        chain.Add(object);
    auto own = [member](const ZuObject* object) {
        return member ? object->GetOwnMemberNameSpace() : object->GetOwnNameSpace();
    };
    ZuString text(own(chain.GetLast()));
    // Joins from the outside in: with "C" inside "B" inside "A" the list is C, B, A, and the text
    // starts with "A", then takes "B" and "C".
    for (int i = chain.GetCount() - 2; i >= 0; --i)
        text = CombineNameSpace(text, own(chain[i]));
    return text;
}

ZuString ZuObject::GetNameSpace() const
{
    return NameSpaceChain(false);
}

ZuString ZuObject::GetMemberNameSpace() const
{
    return NameSpaceChain(true);
}

const char* ZuObject::GetFullName()
{
    // The flag, not the pointer, tells whether the cache holds, since an empty full name is stored
    // as null. The text belongs to the object and may change with the next rebuild.
    if (m_fullNameStale) {
        ZuString full = JoinObjectName("", GetClassLabel(), GetNameSpace(), GetName());
        StoreText(m_fullName, full);
        m_fullNameStale = false;
    }
    return TextOf(m_fullName);
}

ZuString ZuObject::GetQualifiedName(bool chain) const
{
    // Built anew on each call and without the class label, so it does not touch the cached full
    // name.
    return JoinObjectName("", "", chain ? GetNameSpace() : ZuString(GetOwnNameSpace()), GetName());
}

ZuObject* ZuObject::FindSrcByName(const char* text, int mode, int classId)
{
    for (int i = 0; i < GetSrcCount(); ++i) {
        ZuObject* src = AsObject(GetSrc(i));
        if (!src || (classId != -1 && !src->IsA(classId)))
            continue;
        // Mode 0 compares the plain name, any other mode the full one. Case counts, a null text
        // matches an empty name, and the first match in source order wins.
        if (SameText(mode == 0 ? src->GetName() : src->GetFullName(), text))
            return src;
    }
    return nullptr;
}

// Flags and selection

void ZuObject::SetObjectFlagsRecursive(unsigned mask, bool on)
{
    ForThisAndMembers([mask, on](ZuObject* object) {
        if (on)
            object->SetObjectFlags(mask);
        else
            object->ClearObjectFlags(mask);
    });
}

bool ZuObject::SetFlags(unsigned flags)
{
    ZuPlugBusyScope busy(this);
    // Setting the same flags on a selected object still reports it as selected again, but the
    // serial stays and the answer is false.
    if (flags == m_selection) {
        if (IsSelected()) {
            PostEvent(ZuEventSelectedAgain, nullptr, nullptr, -1);
            NotifyState(nullptr, ZuStateSelectedAgain, this, nullptr, nullptr, nullptr);
        }
        return false;
    }
    unsigned old = m_selection;
    // Stored before the events go out, so handlers that ask for the flags read the new ones.
    m_selection = flags;
    if ((old ^ flags) & SelectionSelected) {
        if (flags & SelectionSelected) {
            m_selectionSerial = ++g_selectionSerial;
            PostEvent(ZuEventSelected, nullptr, nullptr, -1);
            NotifyState(nullptr, ZuStateSelected, this, nullptr, nullptr, nullptr);
        } else {
            PostEvent(ZuEventUnselected, nullptr, nullptr, -1);
            NotifyState(nullptr, ZuStateUnselected, this, nullptr, nullptr, nullptr);
        }
    } else if (flags & SelectionSelected) {
        // Reached when the object stays selected while another bit changes. It gets a new serial,
        // as if it had been selected anew.
        m_selectionSerial = ++g_selectionSerial;
        PostEvent(ZuEventSelectedAgain, nullptr, nullptr, -1);
        NotifyState(nullptr, ZuStateSelectedAgain, this, nullptr, nullptr, nullptr);
    }
    // Independent of the selected bit, so one call can report both changes, the mark last.
    if ((old ^ flags) & SelectionMarked)
        PostEvent((flags & SelectionMarked) ? ZuEventMarked : ZuEventUnmarked, nullptr, nullptr, -1);
    return true;
}

void ZuObject::Select()
{
    ZuPlugBusyScope busy(this);
    SetFlags(m_selection | SelectionSelected);
    // Posted on every call, even when the object was selected before. SetSelected does not send
    // it.
    PostEvent(ZuEventSelect, nullptr, nullptr, -1);
}

void ZuObject::SetSelected(bool selected)
{
    SetFlags(selected ? (m_selection | SelectionSelected) : (m_selection & ~SelectionSelected));
}

void ZuObject::SelectSources(bool select, ZuObject* except, unsigned mask)
{
    ZuPlugBusyScope busy(this);
    // This event and the one at the end enclose the whole run, so a receiver can tell the single
    // changes belong together.
    PostEvent25();
    for (int i = 0; i < GetSrcCount(); ++i) {
        ZuObject* src = AsObject(GetSrc(i));
        if (!src || src == except || src->TestObjectFlags(mask))
            continue;
        unsigned flags = src->GetSelectionFlags();
        // Only the selected bit is changed. A source that is selected already goes through
        // SetFlags as well and reports itself selected again.
        src->SetFlags(select ? (flags | SelectionSelected) : (flags & ~SelectionSelected));
    }
    PostEvent26();
}

bool ZuObject::AddObjectListener(ZuCallbackFunction function, void* userData)
{
    // The list exists only while someone listens, which lets ConnectRequest skip building a record
    // when the pointer is null.
    if (!m_listeners)
        m_listeners = new (std::nothrow) ZuCallbackList;
    return m_listeners && m_listeners->Add(userData, function, ZuCallbackList::AllEvents);
}

bool ZuObject::RemoveObjectListener(void* userData, ZuCallbackFunction function)
{
    if (!m_listeners || !m_listeners->Remove(userData, function))
        return false;
    // Back to null with the last listener, the state AddObjectListener starts from.
    if (m_listeners->GetCount() == 0) {
        delete m_listeners;
        m_listeners = nullptr;
    }
    return true;
}

// Entity and dependencies

ZuObject* ZuObject::GetEntity() const
{
    return AsObject(m_entity.Get());
}

bool ZuObject::IsMemberOf(ZuObject* entity) const
{
    // No entity counts as a match for every object. Otherwise the entities are followed upward,
    // and an object is not its own member unless that chain leads back to it.
    if (!entity)
        return true;
    ZuArrayTemplate<ZuObject*> seen(16);
    for (ZuObject* e = GetEntity(); e && seen.Find(e) < 0; e = e->GetEntity()) {
        if (e == entity)
            return true;
        seen.Add(e);
    }
    return false;
}

bool ZuObject::HasOnlyEntityDestination()
{
    int count = GetDstCount();
    // Having no destination at all passes too.
    return count == 0 || (count == 1 && GetEntity() && GetDst(0) == GetEntity());
}

bool ZuObject::IsDependentOn(ZuObject* object, int flags, int classId)
{
    if (!object)
        return false;
    // Flag 0x1 looks at direct destinations, 0x2 follows them to any depth, and 0x4 switches the
    // class filter off. With neither 0x1 nor 0x2 the answer is false.
    bool everyClass = classId == -1 || (flags & 0x4);
    auto passes = [&](ZuPlug* dst) { return dst && (everyClass || dst->IsA(classId)); };
    if (flags & 0x1)
        for (int i = 0; i < object->GetDstCount(); ++i)
            if (object->GetDst(i) == this && passes(this))
                return true;
    if (!(flags & 0x2))
        return false;
    // Breadth first, each plug once.
    ZuArrayTemplate<ZuPlug*> reached(16);
    ZuPointerSet met;
    reached.Add(object);
    met.Add(object);
    for (int k = 0; k < reached.GetCount(); ++k) {
        ZuPlug* node = reached[k];
        for (int i = 0; i < node->GetDstCount(); ++i) {
            ZuPlug* dst = node->GetDst(i);
            // The filter also cuts paths: when the object leads to this one only through a plug of
            // another class, the walk does not find it.
            if (!passes(dst))
                continue;
            if (dst == this)
                return true;
            // Only plugs met for the first time are queued, so the walk ends even when connections
            // form a ring.
            if (met.Add(dst) > 0)
                reached.AddDoubling(dst);
        }
    }
    return false;
}

// Free functions

ZuObject* AsObject(ZuPlug* plug)
{
    // The class check comes before the cast, and null or a plug of another kind both give null, so
    // callers need a single test.
    return plug && plug->IsA(ZuObject::ClassId()) ? static_cast<ZuObject*>(plug) : nullptr;
}

const ZuEvaluationContext& GetDefaultEvaluationContext()
{
    return g_defaultContext;
}

void SetDefaultEvaluationContext(const ZuEvaluationContext& context)
{
    g_defaultContext = context;
    // Tells a context that was set from the initial one, even when the two hold the same values.
    g_defaultContextSet = true;
}

bool IsDefaultEvaluationContextSet()
{
    return g_defaultContextSet;
}
