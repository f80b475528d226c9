/*
 * Gives objects, properties and evaluation records small integer identifiers and finds them again
 * by index. Each kind has a pointer table, a bit set of taken identifiers and a heap of freed
 * ones, all handled by Allocate and Free. Attached items store their own identifier, and attaching
 * an object also attaches its flagged properties. Evaluation records are reference counted and
 * form a tree in which a child keeps its parent alive. A world being destroyed clears the back
 * pointers of whatever is still attached.
 */
#include "objects/ZuWorld.h"

#include "objects/ZuObject.h"
#include "objects/ZuProperty.h"
#include "platform/os/OsSync.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <new>

namespace {

ZuWorld* g_world = nullptr;
int g_infoSerial = 0;

} // namespace

// Evaluation records

ZuEvaluationInfo::ZuEvaluationInfo(ZuWorld* world, int kind, ZuEvaluationInfo* parent)
    : m_world(world), m_references(1), m_id(-1), m_kind(kind), m_companion(nullptr), m_parent(parent),
      m_children(16), m_inherited(parent ? parent->m_inherited : 1), m_childCreations(1), m_serial(++g_infoSerial)
{
}

ZuEvaluationInfo* ZuEvaluationInfo::Create(ZuWorld* world, int kind, ZuEvaluationInfo* parent)
{
    if (kind == 1)
        return nullptr;
    auto* info = new (std::nothrow) ZuEvaluationInfo(world, kind, parent);
    if (!info)
        return nullptr;
    if (parent && parent->m_children.Add(info) < 0) {
        delete info;
        return nullptr;
    }
    // The parent lists the child without owning it, while the child holds a reference on the
    // parent, so a parent does not go before its children.
    if (parent)
        parent->AddRef();
    if (world) {
        info->m_id = ZuWorld::Allocate(world->m_infoIds, world->m_freeInfoIds, world->m_infoTable, info);
        if (info->m_id < 0) {
            // Release undoes the steps above: it takes the record off the parent's list and gives
            // back the parent's reference, while the identifier of -1 makes Free do nothing.
            info->Release();
            return nullptr;
        }
    }
    return info;
}

ZuEvaluationInfo* ZuEvaluationInfo::CreateChild()
{
    ZuEvaluationInfo* child = Create(m_world, 0, this);
    if (child)
        ++m_childCreations;
    return child;
}

void ZuEvaluationInfo::Release()
{
    --m_references;
    // The companion goes when one reference is left, not at zero: from 3 references, the second
    // Release drops it.
    if (m_references == 1 && m_companion) {
        ZuEvaluationInfo* companion = m_companion;
        m_companion = nullptr;
        companion->Release();
    }
    if (m_references > 0)
        return;
    if (m_world)
        ZuWorld::Free(m_world->m_infoIds, m_world->m_freeInfoIds, m_world->m_infoTable, m_id, this);
    m_id = -1;
    if (ZuEvaluationInfo* parent = m_parent) {
        // The list entry goes first, since releasing the parent may delete it.
        parent->m_children.Remove(this);
        parent->Release();
    }
    delete this;
}

// The world

ZuWorld::ZuWorld() : m_section(nullptr), m_infos{}, m_infoTable(16), m_objects(16), m_properties(16)
{
}

ZuWorld* ZuWorld::Create()
{
    auto* world = new (std::nothrow) ZuWorld;
    if (!world)
        return nullptr;
    world->m_section = new (std::nothrow) sbos::CriticalSection;
    for (ZuEvaluationInfo*& info : world->m_infos)
        info = ZuEvaluationInfo::Create(world, 0, nullptr);
    if (!world->m_section || !world->m_infos[0] || !world->m_infos[1]) {
        delete world;
        return nullptr;
    }
    return world;
}

ZuWorld::~ZuWorld()
{
    // Whatever is still attached keeps no pointer to a world that is gone.
    for (int id = m_properties.GetCount() - 1; id >= 0; --id)
        if (ZuProperty* property = m_properties[id])
            property->SetWorldSlot(-1);
    m_propertyIds.Clear();
    for (int id = m_objects.GetCount() - 1; id >= 0; --id)
        if (ZuObject* object = m_objects[id])
            object->SetWorldSlot(nullptr, -1);
    m_objectIds.Clear();
    // The table must still be in place here, because a record whose count reaches zero takes
    // itself out of it through Free.
    for (ZuEvaluationInfo* info : m_infos)
        if (info)
            info->Release();
    // Records others still hold outlive the world without it.
    for (int id = m_infoTable.GetCount() - 1; id >= 0; --id)
        if (ZuEvaluationInfo* info = m_infoTable[id])
            info->m_world = nullptr;
    delete m_section;
}

void ZuWorld::Lock()
{
    // The methods that attach, detach and look up do not enter the section themselves; a caller
    // that needs exclusion brackets them with Lock and Unlock.
    m_section->Enter();
}

void ZuWorld::Unlock()
{
    m_section->Leave();
}

// The identifier is the item's index in the table, and the lowest free one is given. With 8
// entries of which 5 and 2 were freed, the next three calls give 2, 5 and 8; the last of them
// grows the table.
template <class T>
int ZuWorld::Allocate(ZuBitSet& ids, FreeIds& free, ZuArrayTemplate<T*>& table, T* item)
{
    // Every identifier below the table's end is taken unless it was freed,
    // so the lowest freed one, or else the end, is the first free one.
    int* heap = free.heap.GetArray();
    int id = !free.complete ? ids.AllocateFirstFree() : free.heap.GetCount() > 0 ? heap[0] : table.GetCount();
    if (id < table.GetCount()) {
        if (!ids.SetBit(id))
            return -1;
        table[id] = item;
        if (free.complete) {
            std::pop_heap(heap, heap + free.heap.GetCount(), std::greater<int>());
            free.heap.RemoveLast();
        }
        return id;
    }
    // At 16 entries in a capacity of 16, identifier 16 makes the room 32, the larger of 17 and 32.
    int old = table.GetCount();
    // Room doubles, so that a table of n identifiers is not copied n / 16 times.
    if (id >= table.GetCapacity() && old <= INT_MAX / 2)
        table.SetCapacity(id + 1 > 2 * old ? id + 1 : 2 * old);
    if (table.AddMultiple(id + 1 - old) != id + 1 - old)
        return -1;
    for (int i = old; i < id; ++i)
        table[i] = nullptr;
    if (!ids.SetBit(id)) {
        table.SetCount(old);
        return -1;
    }
    table[id] = item;
    return id;
}

template <class T>
void ZuWorld::Free(ZuBitSet& ids, FreeIds& free, ZuArrayTemplate<T*>& table, int id, T* item)
{
    if (id < 0 || id >= table.GetCount() || table[id] != item)
        return;
    ids.ClearBit(id);
    table[id] = nullptr;
    // If a freed identifier cannot be stored, the heap no longer knows every gap, and from then on
    // Allocate searches the bit set instead.
    if (free.complete && free.heap.AddDoubling(id) >= 0)
        std::push_heap(free.heap.GetArray(), free.heap.GetArray() + free.heap.GetCount(), std::greater<int>());
    else
        free.complete = false;
}

int ZuWorld::AttachObject(ZuObject* object)
{
    if (!object)
        return -1;
    if (object->GetWorld() == this)
        return object->GetWorldIndex();
    // An object belongs to one world at a time and must be detached from the other first.
    if (object->GetWorld())
        return -1;
    int id = Allocate(m_objectIds, m_freeObjectIds, m_objects, object);
    if (id < 0)
        return -1;
    object->SetWorldSlot(this, id);
    for (int i = 0; i < object->GetPropertyCount(); ++i) {
        ZuProperty* property = object->GetProperty(i);
        if (property && (property->GetFlagWord() & ZuPropertyFlags::WorldSlot))
            AttachProperty(property);
    }
    return id;
}

void ZuWorld::DetachObject(ZuObject* object)
{
    if (!object || object->GetWorld() != this)
        return;
    for (int i = 0; i < object->GetPropertyCount(); ++i)
        if (ZuProperty* property = object->GetProperty(i))
            DetachProperty(property);
    // Read before SetWorldSlot overwrites it with -1, because Free needs it.
    int id = object->GetWorldIndex();
    object->SetWorldSlot(nullptr, -1);
    Free(m_objectIds, m_freeObjectIds, m_objects, id, object);
}

int ZuWorld::AttachProperty(ZuProperty* property)
{
    if (!property)
        return -1;
    int slot = property->GetWorldSlot();
    // The stored slot number counts only if the table entry there points back at this property.
    if (slot >= 0 && slot < m_properties.GetCount() && m_properties[slot] == property)
        return slot;
    int id = Allocate(m_propertyIds, m_freePropertyIds, m_properties, property);
    if (id >= 0)
        property->SetWorldSlot(id);
    return id;
}

void ZuWorld::DetachProperty(ZuProperty* property)
{
    if (!property)
        return;
    int slot = property->GetWorldSlot();
    if (slot < 0 || slot >= m_properties.GetCount() || m_properties[slot] != property)
        return;
    property->SetWorldSlot(-1);
    Free(m_propertyIds, m_freePropertyIds, m_properties, slot, property);
}

ZuObject* ZuWorld::GetObject(int id) const
{
    return id >= 0 && id < m_objects.GetCount() ? m_objects[id] : nullptr;
}

ZuProperty* ZuWorld::GetProperty(int id) const
{
    return id >= 0 && id < m_properties.GetCount() ? m_properties[id] : nullptr;
}

// The process-wide world

void SetWorld(ZuWorld* world)
{
    g_world = world;
}

ZuWorld* GetWorld()
{
    return g_world;
}

void DeleteWorld(ZuWorld* world)
{
    if (!world)
        return;
    // Cleared before the delete, so GetWorld gives null while the destructor runs.
    if (world == g_world)
        g_world = nullptr;
    delete world;
}
