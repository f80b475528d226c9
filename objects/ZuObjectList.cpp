#include "objects/ZuObjectList.h"

#include <cstring>

const HdlZuObject ZuEmptyObjectHandle;

ZuGenericObjectList::ZuGenericObjectList() : m_items(16), m_listener(this)
{
}

ZuGenericObjectList::~ZuGenericObjectList()
{
    if (m_items.GetCount() > 0 && Ask(ZuObjectListClear, nullptr, 0))
        m_items.Clear();
}

ZuObject* ZuGenericObjectList::GetListener() const
{
    return AsObject(m_listener.Get());
}

bool ZuGenericObjectList::Ask(int operation, const HdlZuObject* handle, int index)
{
    ZuObject* listener = GetListener();
    return !listener || listener->CanAddToList(this, operation, handle ? AsObject(handle->Get()) : nullptr, index);
}

void ZuGenericObjectList::Tell(int operation, const HdlZuObject& handle, int index)
{
    if (ZuObject* listener = GetListener())
        listener->CanAddToList(this, operation, AsObject(handle.Get()), index);
}

int ZuGenericObjectList::Add(const HdlZuObject& handle)
{
    return InsertAt(m_items.GetCount(), handle);
}

int ZuGenericObjectList::AddList(const ZuGenericObjectList* list)
{
    if (!list)
        return 0;
    // A copy: adding a list to itself must end.
    ZuArrayTemplate<HdlZuObject> items(16);
    if (!items.Copy(list->m_items))
        return 0;
    int added = 0;
    for (int i = 0; i < items.GetCount(); ++i)
        if (Add(items[i]) >= 0)
            ++added;
    return added;
}

int ZuGenericObjectList::InsertAt(int index, const HdlZuObject& handle)
{
    if (!Ask(ZuObjectListAdd, &handle, 0))
        return -1;
    if (index < 0 || index > m_items.GetCount())
        index = m_items.GetCount();
    int at = m_items.InsertAt(index, handle);
    if (at < 0)
        return -1;
    Tell(ZuObjectListAdded, handle, 0);
    return at;
}

int ZuGenericObjectList::SetAt(int index, const HdlZuObject& handle)
{
    if (index < 0 || index >= m_items.GetCount() || !Ask(ZuObjectListAdd, &handle, 0))
        return -1;
    // The listener may have changed the list.
    if (index >= m_items.GetCount())
        return -1;
    m_items.SetAt(index, handle);
    Tell(ZuObjectListAdded, handle, 0);
    return index;
}

bool ZuGenericObjectList::RemoveAt(int index)
{
    if (index < 0 || index >= m_items.GetCount())
        return false;
    HdlZuObject handle = m_items[index];
    if (!Ask(ZuObjectListRemove, &handle, index) || index >= m_items.GetCount())
        return false;
    m_items.RemoveAt(index);
    Tell(ZuObjectListRemoved, handle, index);
    return true;
}

bool ZuGenericObjectList::Remove(const HdlZuObject& handle)
{
    int index = m_items.FindBefore(m_items.GetCount(), handle);
    return index >= 0 && RemoveAt(index);
}

void ZuGenericObjectList::Clear(bool destroy)
{
    if (m_items.GetCount() == 0 || !Ask(ZuObjectListClear, nullptr, 0))
        return;
    // Taken out first: destroying an object may reach this list.
    ZuArrayTemplate<HdlZuObject> items(16);
    bool copied = items.Copy(m_items);
    m_items.Clear();
    if (!destroy || !copied)
        return;
    for (int i = items.GetCount() - 1; i >= 0; --i)
        items[i].DestroyObject();
}

bool ZuGenericObjectList::PurgeDeadHandles()
{
    bool removed = false;
    for (int i = m_items.GetCount() - 1; i >= 0; --i) {
        if (!m_items[i].IsValid()) {
            m_items.RemoveAt(i);
            removed = true;
        }
    }
    return removed;
}

const HdlZuObject* ZuGenericObjectList::GetAt(int index) const
{
    return index >= 0 && index < m_items.GetCount() ? &m_items[index] : nullptr;
}

int ZuGenericObjectList::IndexOf(const HdlZuObject& handle) const
{
    for (int i = 0; i < m_items.GetCount(); ++i)
        if (m_items[i].IsValid() && m_items[i] == handle)
            return i;
    return -1;
}

const HdlZuObject* ZuGenericObjectList::Find(const HdlZuObject& handle) const
{
    int index = IndexOf(handle);
    return index < 0 ? &ZuEmptyObjectHandle : &m_items[index];
}

int ZuGenericObjectList::IndexOfFullName(const char* fullName) const
{
    if (!fullName)
        return -1;
    for (int i = 0; i < m_items.GetCount(); ++i) {
        ZuObject* object = AsObject(m_items[i].Get());
        if (object && std::strcmp(object->GetFullName(), fullName) == 0)
            return i;
    }
    return -1;
}

const HdlZuObject* ZuGenericObjectList::FindByFullName(const char* fullName) const
{
    int index = IndexOfFullName(fullName);
    return index < 0 ? &ZuEmptyObjectHandle : &m_items[index];
}
