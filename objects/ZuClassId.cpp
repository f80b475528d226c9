/*
 * Gives each class record an id and maps ids and names back to records and their filters. Register
 * stores a record in slot id + 1, writes the id through the record's own variable and then makes
 * the filter. Each slot change marks the name index stale, and the next lookup by name rebuilds
 * it. A reference count governs the filters: the final release parks them by slot, and the next
 * first reference hands them back. The free functions at the end work on the one global registry.
 */
#include "objects/ZuClassId.h"

#include "objects/ZuPlugFilter.h"
#include "objects/ZuPlugHandleTable.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A class known only by name: its id variable lives in the record, and the
// name is copied because the caller's text may not outlive the class.
struct ZuDynamicClassIdRecord : ZuClassIdRecord
{
    // The base gets the address of m_id before m_id is initialized, which works because it only
    // stores the pointer. The record takes over the name, which must come from malloc or strdup
    // since the destructor frees it.
    ZuDynamicClassIdRecord(char* name) : ZuClassIdRecord(&m_id, name, nullptr, 0), m_id(0), m_nameCopy(name)
    {
        m_owned = true;
    }
    ~ZuDynamicClassIdRecord() { std::free(m_nameCopy); }

    int m_id;
    char* m_nameCopy;
};

void DeleteOwnedRecord(ZuClassIdRecord* record)
{
    // The base record has no virtual destructor, so this cast is what gets the name copy freed. It
    // holds only for dynamic records, the ones that set m_owned.
    delete static_cast<ZuDynamicClassIdRecord*>(record);
}

void DestroyFilter(ZuClassIdFilter* filter)
{
    if (filter)
        filter->Destroy();
}

} // namespace

ZuClassIdRegistry::ZuClassIdRegistry()
    : m_slots(), m_retired(), m_rootId(-1), m_root(&m_rootId, "None", nullptr, 0), m_counter(FirstCounterId),
      m_secondCounter(FirstCounterId), m_references(0), m_byNameStale(true)
{
}

ZuClassIdRegistry::~ZuClassIdRegistry()
{
    for (int slot = SlotCount - 1; slot >= 0; --slot) {
        DestroyFilter(m_retired[slot]);
        if (ZuClassIdRecord* record = m_slots[slot]) {
            DestroyFilter(record->m_filter);
            record->m_filter = nullptr;
            if (record->m_owned)
                DeleteOwnedRecord(record);
        }
    }
}

ZuClassIdRegistry& ZuClassIdRegistry::Global()
{
    static ZuClassIdRegistry* registry = new ZuClassIdRegistry;
    return *registry;
}

void ZuClassIdRegistry::InstallRoot()
{
    // The slot is filled before the filter is made, so a registration nested in
    // CreateClassIdFilter finds the root present and does not install it again.
    m_slots[0] = &m_root;
    m_byNameStale = true;
    m_root.m_filter = CreateClassIdFilter(-1);
}

int ZuClassIdRegistry::Register(ZuClassIdRecord* record, int id)
{
    if (!record)
        return -1;
    if (!m_slots[0])
        InstallRoot();
    // A record counts as registered only when its variable and the slot agree; the range test
    // keeps the index inside the table.
    int current = *record->m_classId;
    if (current >= 1 && current <= MaxId && m_slots[current + 1] == record)
        return current;

    if (id == -1) {
        // Explicit ids may already sit where the counter is heading.
        while (m_counter <= MaxId && m_slots[m_counter + 1])
            ++m_counter;
        if (m_counter > MaxId)
            return -1;
        // The counter moves on before the filter is made, so a nested registration gets a later
        // id. With ids 3 and 4 taken explicitly, the first counter id is 5 and the counter stands
        // at 6.
        id = m_counter++;
    } else if (id < 1 || id > MaxId || m_slots[id + 1]) {
        // Id 0 is refused too: it means unregistered in a class's id variable and not found in
        // FindByName.
        return -1;
    }

    m_slots[id + 1] = record;
    m_byNameStale = true;
    // Written before the filter exists: making the filter builds a plug,
    // which must find its classes registered rather than register them again.
    *record->m_classId = id;
    record->m_filter = CreateClassIdFilter(id);
    return id;
}

int ZuClassIdRegistry::RegisterDynamic(const char* name)
{
    if (!name)
        return -1;
    char* copy = strdup(name);
    if (!copy)
        return -1;
    auto* record = new (std::nothrow) ZuDynamicClassIdRecord(copy);
    if (!record) {
        std::free(copy);
        return -1;
    }
    int id = Register(record, -1);
    // Register refuses before it stores the record, so no slot points at the one deleted here.
    if (id < 0)
        delete record;
    return id;
}

namespace {

unsigned HashClassName(const char* name)
{
    return ZuHashBytes(name, int(std::strlen(name)), 0, [](unsigned char c) { return c; });
}

} // namespace

bool ZuClassIdRegistry::IndexNames() const
{
    if (!m_byNameStale)
        return true;
    m_byName.Clear();
    auto hashOf = [this](int slot) { return HashClassName(m_slots[slot]->m_name); };
    for (int slot = 0; slot < SlotCount; ++slot) {
        const char* name = m_slots[slot] ? m_slots[slot]->m_name : nullptr;
        if (!name)
            continue;
        unsigned hash = HashClassName(name);
        int place = m_byName.Place(hash, [&](int held) { return std::strcmp(m_slots[held]->m_name, name) == 0; });
        // A lower slot already has this name and keeps it, so the index and the linear search in
        // FindByName agree on duplicates.
        if (m_byName.At(place) >= 0)
            continue;
        // On failure the stale flag stays set, and the next lookup starts the index afresh.
        if (!m_byName.Reserve(hashOf))
            return false;
        // The place is sought again because Reserve may have rearranged the table. The name is
        // known to be absent, so the predicate matches nothing.
        m_byName.Set(m_byName.Place(hash, [](int) { return false; }), slot);
    }
    m_byNameStale = false;
    return true;
}

int ZuClassIdRegistry::FindByName(const char* name) const
{
    if (!name)
        return 0;
    if (IndexNames()) {
        int slot = m_byName.At(m_byName.Place(
            HashClassName(name), [&](int held) { return std::strcmp(m_slots[held]->m_name, name) == 0; }));
        // Once the root is installed, "None" answers -1, which is distinct from the 0 for an
        // unknown name.
        return slot >= 0 ? *m_slots[slot]->m_classId : 0;
    }
    for (ZuClassIdRecord* record : m_slots)
        if (record && record->m_name && std::strcmp(record->m_name, name) == 0)
            return *record->m_classId;
    return 0;
}

ZuClassIdRecord* ZuClassIdRegistry::GetRecord(int id) const
{
    return IsSlotId(id) ? m_slots[id + 1] : nullptr;
}

ZuClassIdFilter* ZuClassIdRegistry::GetFilter(int id) const
{
    ZuClassIdRecord* record = GetRecord(id);
    return record ? record->m_filter : nullptr;
}

int ZuClassIdRegistry::NextClassId(int id)
{
    return id == -1 ? m_secondCounter++ : id;
}

void ZuClassIdRegistry::AddRef()
{
    if (m_references++ != 0)
        return;
    AddRefHandleTable();
    for (int slot = 0; slot < SlotCount; ++slot) {
        ZuClassIdRecord* record = m_slots[slot];
        if (record && !record->m_filter && m_retired[slot]) {
            record->m_filter = m_retired[slot];
            m_retired[slot] = nullptr;
        }
    }
}

void ZuClassIdRegistry::RetireFilter(int slot)
{
    ZuClassIdRecord* record = m_slots[slot];
    if (!record->m_filter)
        return;
    // A filter can still be parked here when an owned record left the slot at an earlier final
    // release and an explicit id filled it again.
    DestroyFilter(m_retired[slot]);
    m_retired[slot] = record->m_filter;
    record->m_filter = nullptr;
}

void ZuClassIdRegistry::Release()
{
    if (m_references <= 0 || --m_references != 0)
        return;
    for (int slot = SlotCount - 1; slot >= 0; --slot) {
        ZuClassIdRecord* record = m_slots[slot];
        if (!record)
            continue;
        // The filter moves out before the record is deleted, because views may still use it.
        // Records that are not owned keep their slot and id.
        RetireFilter(slot);
        if (record->m_owned) {
            m_slots[slot] = nullptr;
            m_byNameStale = true;
            DeleteOwnedRecord(record);
        }
    }
    ReleaseHandleTable();
}

int RegisterClassId(ZuClassIdRecord* record, int id)
{
    return ZuClassIdRegistry::Global().Register(record, id);
}

int RegisterDynamicClassId(const char* name)
{
    return ZuClassIdRegistry::Global().RegisterDynamic(name);
}

int FindClassIdByName(const char* name)
{
    return ZuClassIdRegistry::Global().FindByName(name);
}

ZuClassIdRecord* GetClassIdRecord(int id)
{
    return ZuClassIdRegistry::Global().GetRecord(id);
}

ZuClassIdFilter* GetClassIdFilter(int id)
{
    return ZuClassIdRegistry::Global().GetFilter(id);
}

int NextClassId(int, int id)
{
    return ZuClassIdRegistry::Global().NextClassId(id);
}

void AddRefClassIdRegistry()
{
    ZuClassIdRegistry::Global().AddRef();
}

void ReleaseClassIdRegistry()
{
    ZuClassIdRegistry::Global().Release();
}

int GetComponentClassId()
{
    static int componentId = -1;
    if (componentId == -1)
        componentId = FindClassIdByName("ZuComponent");
    return componentId;
}

int ZuRegisterClassIdentity(ZuClassIdRecord* record, int (*parentClassId)(), int fixedId)
{
    parentClassId();
    // The -1 stops ClassId from trying again at each call, since it registers only while the
    // variable is 0.
    if (RegisterClassId(record, fixedId) < 0)
        *record->m_classId = -1;
    return *record->m_classId;
}
