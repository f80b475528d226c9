#pragma once

#include "base/ZuOpenHash.h"
#include "base/ZuSlotListTemplate.h"
#include "objects/HdlZuObject.h"
#include "objects/ZuObject.h"

// Operations the listener of an object list is asked (questions may refuse)
// or told about, through its CanAddToList.
enum EZuObjectListOperation
{
    ZuObjectListClear = 0,
    ZuObjectListAdd = 1,
    ZuObjectListRemove = 2,
    ZuObjectListAdded = 4,
    ZuObjectListRemoved = 5,
};

// An object list's item, and the key its table finds it by: the handle's
// record and serial. Empty handles are not in the table.
struct ZuObjectListItemTraits
{
    struct Item
    {
        HdlZuObject m_handle;
        bool m_live;
    };
    struct Key
    {
        const ZuPlugHandleRecord* m_record;
        int m_key;
        bool operator==(const Key& other) const { return m_record == other.m_record && m_key == other.m_key; }
    };
    static bool IsHole(const Item& item) { return !item.m_live; }
    static void MakeHole(Item& item) { item.m_live = false; }
    static bool IsKeyed(const Item& item) { return item.m_live && item.m_handle.GetRecord(); }
    static Key KeyOf(const Item& item) { return KeyOf(item.m_handle); }
    static Key KeyOf(const HdlZuObject& handle) { return Key{handle.GetRecord(), handle.GetKey()}; }
    static unsigned Hash(const Key& key) { return ZuHashPointer(key.m_record) ^ unsigned(key.m_key) * 0x9e3779b9u; }
};

// A list of objects held through handles: it keeps nothing alive, and a dead
// object's handle stays in the list, invalid, until purged. A listener (the
// list itself unless another is set) is asked before each change and told
// after it; a refused change answers -1 or false and changes nothing.
class ZuGenericObjectList : public ZuObject
{
public:
    ZuGenericObjectList();

    ZU_CLASS(ZuGenericObjectList, ZuObject)

protected:
    // Asks the listener to clear; when allowed, the items go, the objects stay.
    ~ZuGenericObjectList() override;

public:
    // The new item's index; -1 when refused or when no memory was had.
    int Add(const HdlZuObject& handle);
    // How many were added.
    int AddList(const ZuGenericObjectList* list);
    // An index outside 0 to count appends.
    int InsertAt(int index, const HdlZuObject& handle);
    // -1 for an index outside the list.
    int SetAt(int index, const HdlZuObject& handle);
    bool RemoveAt(int index);
    // The same handle, searched from the last item.
    bool Remove(const HdlZuObject& handle);
    // With destroy, the valid items' objects are destroyed, the last first.
    void Clear(bool destroy);
    bool PurgeDeadHandles();

    int GetCount() const { return m_items.GetCount(); }
    // Null for an index outside the list.
    const HdlZuObject* GetAt(int index) const;
    // Never null: ZuEmptyObjectHandle when nothing matches.
    const HdlZuObject* Find(const HdlZuObject& handle) const;
    int IndexOf(const HdlZuObject& handle) const;
    const HdlZuObject* FindByFullName(const char* fullName) const;
    int IndexOfFullName(const char* fullName) const;

    // Held weakly: a listener that dies allows every change.
    void SetListener(ZuObject* listener) { m_listener = HdlZuObject(listener); }
    ZuObject* GetListener() const;

private:
    using ItemTraits = ZuObjectListItemTraits;
    using Item = ItemTraits::Item;

    bool Ask(int operation, ZuObject* object, int index);
    void Tell(int operation, const HdlZuObject& handle, ZuObject* object, int index);
    // The handles in order, into a plain array; false when memory ran out.
    bool CopyHandles(ZuArrayTemplate<HdlZuObject>& handles) const;

    ZuSlotListTemplate<ZuObjectListItemTraits> m_items;
    HdlZuObject m_listener;
};

// The process-wide empty handle that the searches answer for absence.
extern const HdlZuObject ZuEmptyObjectHandle;

template <class Handle>
class ZuObjectListTemplate;

// The list operations as virtual operations, for lists that refine them.
template <>
class ZuObjectListTemplate<HdlZuObject> : public ZuGenericObjectList
{
public:
    virtual const HdlZuObject* GetAt(int index) const { return ZuGenericObjectList::GetAt(index); }
    virtual int Add(const HdlZuObject& handle) { return ZuGenericObjectList::Add(handle); }
    virtual int AddList(const ZuGenericObjectList* list) { return ZuGenericObjectList::AddList(list); }
    virtual int InsertAt(int index, const HdlZuObject& handle) { return ZuGenericObjectList::InsertAt(index, handle); }
    virtual int SetAt(int index, const HdlZuObject& handle) { return ZuGenericObjectList::SetAt(index, handle); }
    virtual bool Remove(const HdlZuObject& handle) { return ZuGenericObjectList::Remove(handle); }
    virtual bool RemoveAt(int index) { return ZuGenericObjectList::RemoveAt(index); }

protected:
    ~ZuObjectListTemplate() override = default;
};

class ZuObjectList : public ZuObjectListTemplate<HdlZuObject>
{
public:
    ZU_CLASS(ZuObjectList, ZuGenericObjectList)

protected:
    ~ZuObjectList() override = default;
};

// A list of entities: the plain list under an identity of its own.
class ZuEntityList : public ZuGenericObjectList
{
public:
    ZU_CLASS(ZuEntityList, ZuGenericObjectList)

protected:
    ~ZuEntityList() override = default;
};

// Depth first from object: each object that is of the class (-1 for any)
// joins the list, then its source objects are walked. Each object is met
// once, so cycles of sources end.
void CollectObjects(ZuObject* object, ZuGenericObjectList* list, int classId);
// The same, but the first object joins only when it is selected.
void CollectSelectedObjects(ZuObject* object, ZuGenericObjectList* list, int classId);
