#pragma once

#include "base/ZuCallbackList.h"
#include "objects/HdlZuObject.h"
#include "objects/ZuHeldObject.h"
#include "objects/ZuObject.h"

#include <cstdint>

class ZuNameHashTable;
class ZuPlugList;

// An object that can hold one foreign object behind IPTObjectHolder.
class ZuPTObject : public ZuObject, public IPTObjectHolder
{
public:
    explicit ZuPTObject(const char* name = "");

    ZU_CLASS(ZuPTObject, ZuObject)

    // ZuInterfaceObjectHolder gives the holder part.
    void* QueryInterface(int interfaceId, int reserved = 0) override;
    void Destroy(int reserved = 0) override;
    ZuHeldObject* GetHeldObjectRecord() override { return &m_held; }

protected:
    // Releases the held object first.
    ~ZuPTObject() override;

private:
    ZuHeldObject m_held;
};

// An object set: its source objects are its members, and adding or removing
// the set adds or removes them too.
class ZuObjectSet : public ZuPTObject
{
public:
    explicit ZuObjectSet(const char* name = "");

    ZU_CLASS(ZuObjectSet, ZuPTObject)

    void Reserved32() override;

protected:
    ~ZuObjectSet() override = default;
};

// What the listener lists of an entity receive, each after its header.
struct ZuEntityConnectEvent
{
    static constexpr int32_t Kind = 0x2823037;
    ZuEventHeader header;
    int code;
    ZuPlug* plug;
    int index;
    ZuPlug* other;
    int flags;
    ZuPlug* extra;
};

// The edit and state records keep NotifyEdit's arguments c, a, b in that order.
struct ZuEntityValueEvent
{
    static constexpr int32_t EditKind = 0x3459438;
    static constexpr int32_t StateKind = 0x3469459;
    ZuEventHeader header;
    int code;
    ZuPlug* plug;
    const void* c;
    const void* a;
    const void* b;
};

struct ZuEntityEvent
{
    static constexpr int32_t Kind = 0x3452626;
    ZuEventHeader header;
    HdlZuObject object;
    HdlZuObject other;
    int code;
    // -1 when none.
    int index;
};

// A named container of objects with its own unique-naming scope. Objects
// become members by connecting to the entity as its sources; each member
// keeps a handle to its entity, so its notifications and events reach the
// entity, which keeps members' full names unique, keeps the selected members
// and passes the notifications on to four listener lists.
class ZuEntity : public ZuObjectSet
{
public:
    explicit ZuEntity(const char* name = "");

    ZU_CLASS(ZuEntity, ZuObjectSet)

protected:
    ~ZuEntity() override;

public:
    void PrepareDestroy() override;
    // Refuses a member of this entity once more, and an entity this one
    // belongs to (a cycle of entities).
    bool NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other, int flags,
                       ZuPlug* extra) override;
    void PostEvent25() override;
    void PostEvent26() override;
    bool ConnectNotify(int kind, ZuObject* other, int index) override;
    bool EntityStateHook(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void* a, const void* b,
                         const void* c) override;
    bool EntityEditHook(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void* a, const void* b,
                        const void* c) override;
    bool EntityConnectHook(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other, int flags,
                           ZuPlug* extra) override;
    bool EntityEventHook(ZuObject* object, int code, const void* a, const void* b, int index) override;

    bool AddConnectListener(ZuCallbackFunction function, void* userData);
    bool AddEditListener(ZuCallbackFunction function, void* userData);
    bool AddStateListener(ZuCallbackFunction function, void* userData);
    bool AddEventListener(ZuCallbackFunction function, void* userData);
    bool RemoveConnectListener(void* userData, ZuCallbackFunction function);
    bool RemoveEditListener(void* userData, ZuCallbackFunction function);
    bool RemoveStateListener(void* userData, ZuCallbackFunction function);
    bool RemoveEventListener(void* userData, ZuCallbackFunction function);

    void PostEvent21();
    void PostEvent22();
    void PostEvent23();
    void PostEvent24();
    void SetCurrentObject(const HdlZuObject& handle);
    ZuObject* GetCurrentObject() const;

    // The member registered under that full name, or null.
    ZuObject* FindByName(const char* fullName) const;
    const char* GetNameAt(int index) const;
    // Connects object as a member and, for an object set, its source
    // objects; each object is visited once.
    void AddMembers(ZuObject* object);
    void RemoveMembers(ZuObject* object);
    int GetSelectedCount(int classId = -1);
    ZuObject* GetSelected(int index, int classId = -1);

    bool IsMember(const ZuObject* object) const;

private:
    void RegisterUnique(ZuObject* object);
    void UnregisterNames(ZuObject* object);
    void NotifyMembersNameChanging(ZuObject* object);
    void NotifyMembersNameChanged(ZuObject* object);
    void NotifyMembersName(ZuObject* object, int code);
    bool EntityStep(ZuObject* object, int code, const void* a, const void* b, int index);
    ZuPlugList* SelectionList();
    void DestroySelectionList();

    HdlZuObject m_current;
    ZuCallbackList m_generalListeners;
    ZuCallbackList m_connectListeners;
    ZuCallbackList m_editListeners;
    ZuCallbackList m_stateListeners;
    ZuNameHashTable* m_names;
    int m_reserved[2];
    ZuPlugList* m_selection;
    bool m_forwarding;
};

// The object when it is an entity, else null.
ZuEntity* AsEntity(ZuPlug* plug);
// A new entity under that full name; the empty handle when no memory was had.
HdlZuObject CreateEntity(const char* name);
// A process-wide entity, held by handle.
void SetDefaultEntity(const HdlZuObject& handle);
ZuEntity* GetDefaultEntity();
// Destroys object when its IsOwnedOnly(all) answers true.
bool DestroyIfOwnedOnly(int all, ZuObject* object);
