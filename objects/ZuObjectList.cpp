/*
 * Keeps an ordered sequence of object handles whose changes a listener can refuse. Adding,
 * setting, removing and clearing put a question through Ask before touching m_items, and all but
 * clearing then report through Tell. The listener may change the list while it answers, so an
 * index checked before the question is checked again after it. Searches go either by a handle's
 * record and serial, through the item table, or by an object's full name, through a walk over the
 * slots.
 */
#include "objects/ZuObjectList.h"

#include <cstring>

const HdlZuObject ZuEmptyObjectHandle;

ZuGenericObjectList::ZuGenericObjectList() : m_listener(this)
{
}

ZuGenericObjectList::~ZuGenericObjectList()
{
    // An empty list asks nothing. A refusal only skips this Clear, as m_items is destroyed with
    // the list either way.
    if (m_items.GetCount() > 0 && Ask(ZuObjectListClear, nullptr, 0))
        m_items.Clear();
}

ZuObject* ZuGenericObjectList::GetListener() const
{
    // The list itself, as nearly always, needs no class check.
    ZuPlug* listener = m_listener.Get();
    if (listener == static_cast<const ZuPlug*>(this))
        return const_cast<ZuGenericObjectList*>(this);
    return AsObject(listener);
}

bool ZuGenericObjectList::Ask(int operation, ZuObject* object, int index)
{
    ZuObject* listener = GetListener();
    return !listener || listener->CanAddToList(this, operation, object, index);
}

// The answer is dropped, because the change has already been made.
void ZuGenericObjectList::Tell(int operation, const HdlZuObject& handle, ZuObject* object, int index)
{
    // The object found for the question, unless the listener destroyed it.
    if (ZuObject* listener = GetListener())
        listener->CanAddToList(this, operation, handle.IsValid() ? object : nullptr, index);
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
    if (!list->CopyHandles(items))
        return 0;
    int added = 0;
    // A refused handle does not stop the rest: three handles with one refused return 2.
    for (int i = 0; i < items.GetCount(); ++i)
        if (Add(items[i]) >= 0)
            ++added;
    return added;
}

bool ZuGenericObjectList::CopyHandles(ZuArrayTemplate<HdlZuObject>& handles) const
{
    int count = m_items.GetCount();
    // An empty list counts as copied whatever SetCount answers, since it has nothing to copy.
    if (handles.SetCount(count) != count)
        return count == 0;
    int at = 0;
    for (int slot = 0; slot < m_items.GetSlotCount(); ++slot)
        if (const Item& item = m_items.GetSlot(slot); item.m_live)
            handles[at++] = item.m_handle;
    return true;
}

int ZuGenericObjectList::InsertAt(int index, const HdlZuObject& handle)
{
    ZuObject* object = AsObject(handle.Get());
    // An add is asked and told with index 0, so the listener does not learn the place; RemoveAt
    // passes the real index.
    if (!Ask(ZuObjectListAdd, object, 0))
        return -1;
    // The count is read after the question: index 5 in a list the listener cut to 3 items appends
    // at 3.
    if (index < 0 || index > m_items.GetCount())
        index = m_items.GetCount();
    // Room is made before the insert, so running out of memory leaves the items as they were and
    // Tell is not reached.
    if (!m_items.Reserve(1))
        return -1;
    m_items.Insert(index, Item{handle, true});
    Tell(ZuObjectListAdded, handle, object, 0);
    return index;
}

int ZuGenericObjectList::SetAt(int index, const HdlZuObject& handle)
{
    if (index < 0 || index >= m_items.GetCount())
        return -1;
    ZuObject* object = AsObject(handle.Get());
    if (!Ask(ZuObjectListAdd, object, 0))
        return -1;
    // The listener may have changed the list.
    if (index >= m_items.GetCount() || !m_items.Reserve(1))
        return -1;
    m_items.Replace(index, Item{handle, true});
    Tell(ZuObjectListAdded, handle, object, 0);
    return index;
}

bool ZuGenericObjectList::RemoveAt(int index)
{
    if (index < 0 || index >= m_items.GetCount())
        return false;
    // A copy, because Tell needs the handle after its item is gone.
    HdlZuObject handle = m_items.At(index).m_handle;
    ZuObject* object = AsObject(handle.Get());
    if (!Ask(ZuObjectListRemove, object, index) || index >= m_items.GetCount())
        return false;
    m_items.Remove(index);
    Tell(ZuObjectListRemoved, handle, object, index);
    return true;
}

bool ZuGenericObjectList::Remove(const HdlZuObject& handle)
{
    int index = -1;
    if (handle.GetRecord()) {
        index = m_items.FindLast(ItemTraits::KeyOf(handle));
    } else {
        // Empty handles are not in the table; they are rare in a list.
        for (int i = m_items.GetCount() - 1; i >= 0 && index < 0; --i)
            if (m_items.At(i).m_handle == handle)
                index = i;
    }
    return index >= 0 && RemoveAt(index);
}

void ZuGenericObjectList::Clear(bool destroy)
{
    // One question covers the whole list; the items are not asked about one by one.
    if (m_items.GetCount() == 0 || !Ask(ZuObjectListClear, nullptr, 0))
        return;
    if (!destroy) {
        m_items.Clear();
        return;
    }
    // Taken out first: destroying an object may reach this list.
    ZuArrayTemplate<HdlZuObject> items(16);
    bool copied = CopyHandles(items);
    m_items.Clear();
    if (!copied)
        return;
    for (int i = items.GetCount() - 1; i >= 0; --i)
        items[i].DestroyObject();
}

bool ZuGenericObjectList::PurgeDeadHandles()
{
    // Walks from the end, so a removal does not shift the items still to be visited. The listener
    // is neither asked nor told.
    bool removed = false;
    for (int i = m_items.GetCount() - 1; i >= 0; --i) {
        if (!m_items.At(i).m_handle.IsValid()) {
            m_items.Remove(i);
            removed = true;
        }
    }
    return removed;
}

const HdlZuObject* ZuGenericObjectList::GetAt(int index) const
{
    return index >= 0 && index < m_items.GetCount() ? &m_items.At(index).m_handle : nullptr;
}

// The first match wins, while Remove takes the last: with A, B, A, searching for A gives 0 and
// removing A takes index 2.
int ZuGenericObjectList::IndexOf(const HdlZuObject& handle) const
{
    // Items equal to the handle share its record and serial, so all of
    // them are valid or none is.
    if (!handle.IsValid())
        return -1;
    return m_items.FindFirst(ItemTraits::KeyOf(handle));
}

const HdlZuObject* ZuGenericObjectList::Find(const HdlZuObject& handle) const
{
    int index = IndexOf(handle);
    return index < 0 ? &ZuEmptyObjectHandle : GetAt(index);
}

int ZuGenericObjectList::IndexOfFullName(const char* fullName) const
{
    if (!fullName)
        return -1;
    // Counts live items only, to match the positions GetAt takes: with slots live, hole, live, the
    // third slot is index 1. A dead object's item still counts.
    int index = 0;
    for (int slot = 0; slot < m_items.GetSlotCount(); ++slot) {
        const Item& item = m_items.GetSlot(slot);
        if (!item.m_live)
            continue;
        ZuObject* object = AsObject(item.m_handle.Get());
        if (object && std::strcmp(object->GetFullName(), fullName) == 0)
            return index;
        ++index;
    }
    return -1;
}

const HdlZuObject* ZuGenericObjectList::FindByFullName(const char* fullName) const
{
    int index = IndexOfFullName(fullName);
    return index < 0 ? &ZuEmptyObjectHandle : GetAt(index);
}
