/*
 * Keeps a group of member objects under unique names, tracks the selected ones and reports what
 * happens to them to listeners. Connecting a source reaches ConnectNotify, which makes this entity
 * its owner and raises event 2. EntityEventHook offers each event to the enclosing entity first,
 * then runs EntityStep, which updates the name table, members and selection and decides whether
 * the general listeners hear it. Connect, edit and state notifications have their own hooks and
 * lists. Much of EntityStep depends on IsMember, so the order of owner changes and events matters.
 */
#include "objects/ZuEntity.h"

#include "objects/ZuNameHashTable.h"
#include "objects/ZuObjectWalk.h"
#include "objects/ZuObjectNaming.h"
#include "objects/ZuPlugList.h"

#include <cstring>
#include <new>

namespace {

constexpr int NameTableBits = 10;
constexpr int NameTableGrowth = 64;

// The object an event argument carries for the codes about another object.
ZuObject* EventObject(const void* a)
{
    // The pointer must have been a ZuObject* when it became void*, since the cast back adjusts
    // nothing. The hook's callers here pass such a pointer or null.
    return AsObject(static_cast<ZuPlug*>(static_cast<ZuObject*>(const_cast<void*>(a))));
}

// Below an object: the sources of its member class.
bool IntoMembers(ZuObject* object, int* classId)
{
    *classId = object->GetMemberClassId();
    // A class id of -1 means the object has no member class, so there is nothing to walk below it.
    return *classId != -1;
}

// Below an object set: all its sources.
bool IntoSetSources(ZuObject* object, int* classId)
{
    *classId = -1;
    return object->IsA(ZuObjectSet::ClassId());
}

void SendNameSpaceChanged(ZuObject* object, const ZuString& chain)
{
    // Each target is notified as its own plug, and the text is borrowed from chain for the length
    // of the call.
    auto notify = [&](ZuObject* target) {
        target->NotifyState(nullptr, ZuStateNameSpaceChanged, target, chain.Buffer(), nullptr, nullptr);
        return true;
    };
    WalkOnce(object, notify, IntoMembers);
}

ZuObject* ContainerOf(ZuObject* object)
{
    int memberClass = object->GetMemberClassId();
    // Only the first destination of the member class counts as the container.
    return memberClass == -1 ? nullptr : object->GetDstObject(0, memberClass);
}

HdlZuObject& DefaultEntity()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static HdlZuObject handle;
    return handle;
}

} // namespace

// Object holders and object sets

ZuPTObject::ZuPTObject(const char* name) : ZuObject(name)
{
}

ZuPTObject::~ZuPTObject()
{
    m_held.Release();
}

void* ZuPTObject::QueryInterface(int interfaceId, int reserved)
{
    // The holder is a second base with its own address, so the cast must come before the
    // conversion to void*; a caller casts the result back to IPTObjectHolder*.
    if (interfaceId == ZuInterfaceObjectHolder)
        return static_cast<IPTObjectHolder*>(this);
    return ZuObject::QueryInterface(interfaceId, reserved);
}

void ZuPTObject::Destroy(int reserved)
{
    ZuObject::Destroy(reserved);
}

ZuObjectSet::ZuObjectSet(const char* name) : ZuPTObject(name)
{
}

void ZuObjectSet::Reserved32()
{
}

// Entity

ZuEntity::ZuEntity(const char* name)
    : ZuObjectSet(name), m_names(new (std::nothrow) ZuNameHashTable(NameTableBits, NameTableGrowth)), m_reserved{},
      m_selection(CreatePlugList(nullptr)), m_forwarding(false)
{
}

ZuEntity::~ZuEntity()
{
    // PrepareDestroy may have dropped the list already, but a selection query after it builds a
    // new one, so it is dropped here again.
    DestroySelectionList();
    delete m_names;
}

void ZuEntity::PrepareDestroy()
{
    DestroySelectionList();
    ZuObject::PrepareDestroy();
}

bool ZuEntity::IsMember(const ZuObject* object) const
{
    // True for direct members only; a member of an entity nested in this one does not count.
    return object && object->GetEntity() == this;
}

bool ZuEntity::NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other, int flags,
                             ZuPlug* extra)
{
    if (plug == this && code == ZuConnectMaySource) {
        ZuObject* object = AsObject(other);
        if (IsMember(object))
            return false;
        // An entity that holds this one, directly or further out, would
        // hand every event round the cycle for ever.
        if (ZuEntity* entity = AsEntity(other); entity && (entity == this || IsMemberOf(entity)))
            return false;
    }
    // The base class may still refuse, and then the connect listeners hear nothing.
    if (!ZuObject::NotifyConnect(chain, code, plug, index, other, flags, extra))
        return false;
    return EntityConnectHook(chain, code, plug, index, other, flags, extra);
}

void ZuEntity::PostEvent25()
{
    EntityEventHook(this, ZuEvent25, nullptr, nullptr, -1);
}

void ZuEntity::PostEvent26()
{
    EntityEventHook(this, ZuEvent26, nullptr, nullptr, -1);
}

bool ZuEntity::ConnectNotify(int kind, ZuObject* other, int)
{
    switch (kind) {
    case 1:
        // The old entity lets go first, because its kind 5 step sets the owner to null and would
        // wipe out an owner set before it.
        if (ZuObject* previous = other->GetEntity(); previous && previous != this)
            previous->DisconnectSrc(other);
        other->SetOwnerObject(this);
        return true;
    case 2:
        return IsMember(other);
    case 4:
        // The owner was set by kind 1, so EntityStep finds other to be a member and can register
        // its names.
        EntityEventHook(this, 2, other, nullptr, -1);
        return true;
    case 5:
        // The event goes out while the owner is still set: event 3 removes names only for members,
        // so clearing the owner first would leave them in the table.
        EntityEventHook(this, 3, other, nullptr, -1);
        other->SetOwnerObject(nullptr);
        return true;
    default:
        return true;
    }
}

namespace {

// Codes the listener hooks pass over.
bool IsQuietCode(int code)
{
    // The connect, edit and state hooks share this test: code 4 reaches the listeners, code 5 does
    // not. The hooks return true either way, so passing over a code refuses nothing.
    return code == 1 || code == 3 || code == 5 || code == 7 || code == 9;
}

} // namespace

bool ZuEntity::EntityStateHook(const ZuNotifyChain*, int code, ZuPlug* plug, const void* a, const void* b,
                               const void* c)
{
    if (IsQuietCode(code))
        return true;
    // The record lives on the stack, so a listener must copy what it wants to keep. Its fields
    // take c before a and b.
    ZuEntityValueEvent record{{ZuEntityValueEvent::StateKind, false}, code, plug, c, a, b};
    m_stateListeners.Fire(0, &record);
    return true;
}

bool ZuEntity::EntityEditHook(const ZuNotifyChain*, int code, ZuPlug* plug, const void* a, const void* b,
                              const void* c)
{
    if (IsQuietCode(code))
        return true;
    // State and edit records share one struct; the kind in the header tells them apart.
    ZuEntityValueEvent record{{ZuEntityValueEvent::EditKind, false}, code, plug, c, a, b};
    m_editListeners.Fire(0, &record);
    return true;
}

bool ZuEntity::EntityConnectHook(const ZuNotifyChain*, int code, ZuPlug* plug, int index, ZuPlug* other, int flags,
                                 ZuPlug* extra)
{
    if (IsQuietCode(code))
        return true;
    ZuEntityConnectEvent record{{ZuEntityConnectEvent::Kind, false}, code, plug, index, other, flags, extra};
    m_connectListeners.Fire(0, &record);
    return true;
}

bool ZuEntity::EntityEventHook(ZuObject* object, int code, const void* a, const void* b, int index)
{
    // An entity already handing this event outwards does not do so again:
    // a chain of entities that closes on itself ends here.
    if (ZuObject* outer = GetEntity(); outer && !m_forwarding) {
        m_forwarding = true;
        // The enclosing entity finishes with the event before this one starts, so it sees the
        // object as it was before EntityStep here changes anything. While the flag is set, other
        // events raised on this entity stay inside it as well.
        outer->EntityEventHook(object, code, a, b, index);
        m_forwarding = false;
    }
    // The result stays true when the step ends the event; only the general listeners miss it.
    if (!EntityStep(object, code, a, b, index))
        return true;
    // The record needs two handles, so it is built only when somebody listens.
    if (m_generalListeners.GetCount() > 0) {
        ZuEntityEvent record{{ZuEntityEvent::Kind, false}, HdlZuObject(object), HdlZuObject(EventObject(a)), code,
                             index};
        m_generalListeners.Fire(0, &record);
    }
    return true;
}

// The entity's own handling of an event; false when the event ends there,
// without reaching the general listeners.
bool ZuEntity::EntityStep(ZuObject* object, int code, const void* a, const void* b, int index)
{
    bool member = IsMember(object);
    // Higher codes need no bookkeeping; they reach the listeners only for direct members.
    if (code > 33)
        return member;
    ZuObject* other = EventObject(a);
    switch (code) {
    case 0:
    case 27:
        return false;
    case 1:
        if (member) {
            DisconnectSrc(object);
            return false;
        }
        // An inner entity's member arrives here when its event is passed outwards. It still has
        // its entity, because the outer step runs before the inner one disconnects it.
        return object && object->GetEntity() != nullptr;
    case 2:
        // Objects with a member class get their names through event 29 instead, once they carry
        // the unique naming flag.
        if (IsMember(other) && other->GetMemberClassId() == -1)
            RegisterUnique(other);
        return true;
    case 3:
        // An object with a member class but no container is left alone.
        if (IsMember(other) && (other->GetMemberClassId() == -1 || ContainerOf(other)))
            UnregisterNames(other);
        return true;
    case 4:
        if (member && other) {
            // Membership comes first, since the events sent below are acted on only for members.
            AddMembers(other);
            int memberClass = other->GetMemberClassId();
            if (memberClass != -1 && object->IsA(memberClass) &&
                object->TestObjectFlags(ZuObject::ObjectFlagUniqueNaming)) {
                // The flag must be set before the name events go out, because event 29 registers
                // only objects that carry it.
                other->SetObjectFlagsRecursive(ZuObject::ObjectFlagUniqueNaming, true);
                NotifyMembersNameChanged(other);
                ZuString chain = object->GetNameSpace();
                if (!chain.IsEmpty())
                    SendNameSpaceChanged(object, chain);
            }
        }
        return true;
    case 5:
        if (object && other) {
            // Here the chain goes to other and what lies below it, whereas event 4 sends it to
            // object and its whole tree.
            ZuString chain = object->GetNameSpace();
            if (!chain.IsEmpty())
                SendNameSpaceChanged(other, chain);
        }
        return true;
    case 6:
        // Without a list nothing is lost: SelectionList later collects the members that say they
        // are selected.
        if (m_selection && object)
            m_selection->Add(object);
        return true;
    case 7:
        // The whole list goes, and the next query rebuilds it from the members' own state.
        DestroySelectionList();
        return true;
    case 8:
        // Events 8 and 12 form a pair around events 28 and 29, which take the object's names out
        // of the table and put them back. Both are sent through the hook, so outer entities and
        // listeners receive them too.
        if (member)
            EntityEventHook(object, 28, a, b, index);
        return true;
    case 9:
        // Like event 8, but for the object and the members below it; event 13 is the counterpart.
        if (member)
            NotifyMembersNameChanging(object);
        return true;
    case 12:
        if (member)
            EntityEventHook(object, 29, a, b, -1);
        return true;
    case 13:
        if (member)
            NotifyMembersNameChanged(object);
        return true;
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 30:
        return member;
    case 28:
        if (member && object->TestObjectFlags(ZuObject::ObjectFlagUniqueNaming))
            UnregisterNames(object);
        return true;
    case 29:
        if (member && object->TestObjectFlags(ZuObject::ObjectFlagUniqueNaming))
            RegisterUnique(object);
        return true;
    case 31:
        if (IsMember(other) && object) {
            int memberClass = other->GetMemberClassId();
            if (memberClass != -1 && object->IsA(memberClass) &&
                object->TestObjectFlags(ZuObject::ObjectFlagUniqueNaming)) {
                // The reverse order of event 4: event 28 skips objects without the flag, so names
                // must be removed before the flag is cleared.
                NotifyMembersNameChanging(other);
                other->SetObjectFlagsRecursive(ZuObject::ObjectFlagUniqueNaming, false);
            }
        }
        return true;
    default:
        return true;
    }
}

// Listeners

bool ZuEntity::AddConnectListener(ZuCallbackFunction function, void* userData)
{
    // The add methods take the function first and the remove methods take the user data first.
    // Removal passes on the same pair that was added.
    return m_connectListeners.Add(userData, function, ZuCallbackList::AllEvents);
}

bool ZuEntity::AddEditListener(ZuCallbackFunction function, void* userData)
{
    return m_editListeners.Add(userData, function, ZuCallbackList::AllEvents);
}

bool ZuEntity::AddStateListener(ZuCallbackFunction function, void* userData)
{
    return m_stateListeners.Add(userData, function, ZuCallbackList::AllEvents);
}

bool ZuEntity::AddEventListener(ZuCallbackFunction function, void* userData)
{
    return m_generalListeners.Add(userData, function, ZuCallbackList::AllEvents);
}

bool ZuEntity::RemoveConnectListener(void* userData, ZuCallbackFunction function)
{
    return m_connectListeners.Remove(userData, function);
}

bool ZuEntity::RemoveEditListener(void* userData, ZuCallbackFunction function)
{
    return m_editListeners.Remove(userData, function);
}

bool ZuEntity::RemoveStateListener(void* userData, ZuCallbackFunction function)
{
    return m_stateListeners.Remove(userData, function);
}

bool ZuEntity::RemoveEventListener(void* userData, ZuCallbackFunction function)
{
    return m_generalListeners.Remove(userData, function);
}

// Events of the entity itself

void ZuEntity::PostEvent21()
{
    EntityEventHook(this, 21, nullptr, nullptr, -1);
}

void ZuEntity::PostEvent22()
{
    // The counter moves first, so a listener that reads it during the event sees the new value.
    IncrementChangeCounter();
    EntityEventHook(this, 22, nullptr, nullptr, -1);
}

void ZuEntity::PostEvent23()
{
    EntityEventHook(this, 23, nullptr, nullptr, -1);
}

void ZuEntity::PostEvent24()
{
    IncrementChangeCounter();
    EntityEventHook(this, 24, nullptr, nullptr, -1);
}

void ZuEntity::SetCurrentObject(const HdlZuObject& handle)
{
    // Stored before the event, so a listener calling GetCurrentObject gets the new object.
    m_current = handle;
    EntityEventHook(AsObject(handle.Get()), 32, nullptr, nullptr, -1);
}

ZuObject* ZuEntity::GetCurrentObject() const
{
    return AsObject(m_current.Get());
}

// Names

ZuObject* ZuEntity::FindByName(const char* fullName) const
{
    // The cast relies on RegisterUnique storing nothing but ZuObject pointers. Namespaces share
    // the table under keys with a leading colon, so such a key finds the object that owns the
    // namespace.
    return m_names ? static_cast<ZuObject*>(m_names->Lookup(fullName)) : nullptr;
}

const char* ZuEntity::GetNameAt(int index) const
{
    return m_names ? m_names->GetNameAt(index) : nullptr;
}

// Settles the object's own namespace first and its full name second, since the full name contains
// the namespace. Where a text is taken, MakeUnique supplies another and the object is renamed to
// match it.
void ZuEntity::RegisterUnique(ZuObject* object)
{
    // The constructor allocates the table without throwing, so it can be null; objects then keep
    // the names they have.
    if (!m_names)
        return;
    const char* memberNameSpace = object->GetOwnMemberNameSpace();
    if (memberNameSpace && memberNameSpace[0]) {
        ZuObject* container = ContainerOf(object);
        ZuString parent = container ? container->GetNameSpace() : ZuString("");
        ZuString key = ZuString(":") + CombineNameSpace(parent, memberNameSpace);
        // An entry that is already this object's is kept, so registering twice does not rename it.
        if (m_names->Lookup(key) != object) {
            // A copy: the table's buffer moves with the next insertion.
            ZuString stored(m_names->MakeUnique(key, object));
            // Skips the leading colon, unless the text is empty and has none.
            const char* own = stored.Buffer() + (stored.IsEmpty() ? 0 : 1);
            int length = parent.GetLen();
            // Cuts the container's part off. With parent "a" and a stored ":a:b1", own goes from
            // "a:b1" to "b1". The colon test keeps parent "a" from matching "ab:c".
            if (length > 0 && std::strncmp(own, parent, size_t(length)) == 0 && own[length] == ':')
                own += length + 1;
            if (!stored.IsEmpty())
                object->SetNameSpaceDirect(own);
        }
    }
    ZuString full = JoinObjectName("", object->GetClassLabel(), object->GetNameSpace(), object->GetName());
    if (m_names->Lookup(full) != object) {
        ZuString stored(m_names->MakeUnique(full, object));
        // Only the name part is taken over; the namespace was settled above.
        if (!stored.IsEmpty())
            object->SetNameDirect(SplitObjectName(stored).m_name);
    }
    // The parts may have changed, so a full name kept from before must not be used again.
    object->InvalidateFullName(false);
}

// Rebuilds the table keys from the object's present names, so it must run before they change;
// afterwards the old entries would not be found.
void ZuEntity::UnregisterNames(ZuObject* object)
{
    if (!m_names)
        return;
    // Only this object's own entries: an entry of the same text may name
    // another member, whose name must stay taken.
    auto removeOwn = [&](const char* text) {
        if (m_names->Lookup(text) == object)
            m_names->Remove(text);
    };
    const char* memberNameSpace = object->GetOwnMemberNameSpace();
    if (memberNameSpace && memberNameSpace[0])
        removeOwn(ZuString(":") + object->GetNameSpace());
    removeOwn(object->GetFullName());
    object->InvalidateFullName(false);
}

void ZuEntity::NotifyMembersNameChanging(ZuObject* object)
{
    NotifyMembersName(object, 28);
}

void ZuEntity::NotifyMembersNameChanged(ZuObject* object)
{
    NotifyMembersName(object, 29);
}

void ZuEntity::NotifyMembersName(ZuObject* object, int code)
{
    auto notify = [&](ZuObject* target) { return EntityEventHook(target, code, nullptr, nullptr, -1); };
    // Descends only below object sets. A container of another type gets the event itself, but its
    // contents do not.
    auto intoSetMembers = [](ZuObject* target, int* classId) {
        return IntoMembers(target, classId) && target->IsA(ZuObjectSet::ClassId());
    };
    WalkOnce(object, notify, intoSetMembers);
}

// Members

void ZuEntity::AddMembers(ZuObject* object)
{
    auto add = [&](ZuObject* target) {
        ZuObject* owner = target->GetEntity();
        // An object already in this entity, or in one that this entity belongs to, stays where it
        // is. One from an unrelated entity is connected, and ConnectNotify takes it out of its old
        // entity.
        if (owner && (owner == this || IsMemberOf(owner)))
            return false;
        ConnectSrc(target);
        return true;
    };
    WalkOnce(object, add, IntoSetSources);
}

void ZuEntity::RemoveMembers(ZuObject* object)
{
    auto remove = [&](ZuObject* target) {
        // Objects of other entities met on the way are left connected.
        if (IsMember(target))
            DisconnectSrc(target);
        return true;
    };
    WalkOnce(object, remove, IntoSetSources);
}

// Selection

ZuPlugList* ZuEntity::SelectionList()
{
    // Builds the list on demand after event 7 has dropped it, or when the constructor could not
    // create it. The entity keeps ownership, so callers must not destroy it.
    if (!m_selection) {
        m_selection = CreatePlugList(nullptr);
        if (!m_selection)
            return nullptr;
        for (int i = 0; i < GetSrcCount(); ++i)
            if (ZuObject* member = GetSrcObject(i); member && member->IsSelected())
                m_selection->Add(member);
    }
    return m_selection;
}

void ZuEntity::DestroySelectionList()
{
    ZuPlugList* list = m_selection;
    // The member is cleared before Destroy, so a call that comes back here meanwhile finds no list
    // instead of one half destroyed.
    m_selection = nullptr;
    if (list)
        list->Destroy();
}

int ZuEntity::GetSelectedCount(int classId)
{
    ZuPlugList* list = SelectionList();
    // Zero also stands for a list that could not be created.
    return list ? list->GetSrcCount(classId) : 0;
}

ZuObject* ZuEntity::GetSelected(int index, int classId)
{
    ZuPlugList* list = SelectionList();
    // The index counts within classId, so use the class id given to GetSelectedCount.
    return list ? AsObject(list->GetSrc(index, classId)) : nullptr;
}

// Free functions

ZuEntity* AsEntity(ZuPlug* plug)
{
    return plug && plug->IsA(ZuEntity::ClassId()) ? static_cast<ZuEntity*>(plug) : nullptr;
}

HdlZuObject CreateEntity(const char* name)
{
    ZuEntity* entity = new (std::nothrow) ZuEntity;
    if (!entity)
        return HdlZuObject();
    entity->SetFullName(name);
    return HdlZuObject(entity);
}

void SetDefaultEntity(const HdlZuObject& handle)
{
    DefaultEntity() = handle;
}

ZuEntity* GetDefaultEntity()
{
    // A default handle to something other than an entity can be stored, but reads back as null
    // here.
    return AsEntity(DefaultEntity().Get());
}

bool DestroyIfOwnedOnly(int all, ZuObject* object)
{
    if (!object || !object->IsOwnedOnly(all))
        return false;
    // After a true result the caller must not use object again.
    object->Destroy();
    return true;
}

void ZuObject::MakeCurrent()
{
    // Does nothing for an object that belongs to no entity.
    if (ZuEntity* entity = AsEntity(GetEntity()))
        entity->SetCurrentObject(HdlZuObject(this));
}
