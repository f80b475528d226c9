// Saving the connections of plugs and making them again.
#include "objects/ZuConnectionSnapshot.h"

#include "base/ZuOpenHash.h"
#include "base/ZuPointerSet.h"
#include "objects/ZuObject.h"
#include "objects/ZuPlug.h"

#include <cstdint>
#include <new>

namespace {

// Each record owns its m_property through a raw pointer, so the saved properties are deleted by
// hand before the array is emptied. Clearing the array keeps a second call from deleting them
// twice.
void FreeRecords(ZuArrayTemplate<ZuConnectionRecord>& records)
{
    for (int i = 0; i < records.GetCount(); ++i)
        delete records[i].m_property;
    records.Clear();
}

// Takes a copy of the name and definition that outlives the property. Null when memory runs out,
// with nothing left behind; otherwise the caller owns the result.
ZuSavedProperty* SaveProperty(ZuProperty* property)
{
    auto* saved = new (std::nothrow) ZuSavedProperty;
    if (!saved)
        return nullptr;
    saved->m_name = property->GetName();
    if (!saved->m_name.IsValid()) {
        delete saved;
        return nullptr;
    }
    ZuPropertyFlags& definition = saved->m_definition;
    definition = property->GetDefinition();
    // Copying a definition leaves its details null when memory is short, so the copy counts only
    // if the details came along.
    if (!definition.HasDetailsOf(property->GetDefinition())) {
        delete saved;
        return nullptr;
    }
    // Whatever the property owned goes with it.
    definition.m_name = saved->m_name.Buffer();
    definition.SetFlag(ZuPropertyFlags::OwnedName, false);
    if (definition.m_details) {
        definition.m_details->m_label = nullptr;
        definition.m_details->m_enumTexts = nullptr;
    }
    definition.m_getter = ZuOwnerMember();
    definition.m_setter = ZuOwnerMember();
    definition.StoreEnumTextCallback(ZuOwnerMember());
    return saved;
}

// The properties made again in one restore, by the handle of the one each
// replaces: several records may name one property that is gone.
class RemadeProperties
{
public:
    ZuPlug* Find(const HdlZuObject& gone) const
    {
        // The handle gives null when the remade property has itself been destroyed since.
        // RemakeProperty then makes another, and Add points the same key at the newer entry.
        int at = m_index.At(Place(gone));
        return at < 0 ? nullptr : m_entries[at].m_made.Get();
    }
    // Without memory the property may be made again for a later record.
    void Add(const HdlZuObject& gone, ZuPlug* made)
    {
        if (!m_index.Reserve([this](int held) { return Hash(m_entries[held].m_gone); }))
            return;
        int added = m_entries.AddDoubling(Entry{gone, HdlZuObject(made)});
        if (added >= 0)
            m_index.Set(Place(gone), added);
    }

private:
    struct Entry
    {
        HdlZuObject m_gone;
        HdlZuObject m_made;
    };
    static unsigned Hash(const HdlZuObject& handle)
    {
        std::uint64_t bits = reinterpret_cast<std::uintptr_t>(handle.GetRecord()) ^ unsigned(handle.GetKey());
        bits *= 0x9E3779B97F4A7C15ull;
        return unsigned(bits >> 32);
    }
    int Place(const HdlZuObject& gone) const
    {
        return m_index.Place(Hash(gone), [this, &gone](int held) { return m_entries[held].m_gone == gone; });
    }

    ZuArrayTemplate<Entry> m_entries{16};
    ZuOpenHash m_index;
};

// The property of a record whose peer is gone, made again on its owner; the
// record names it from then on. Null when it cannot be made.
ZuPlug* RemakeProperty(ZuConnectionRecord& record, RemadeProperties& remade)
{
    if (!record.m_property)
        return nullptr;
    // Looked up under the old handle, so a second record that named the same lost property gets
    // the plug already made, not a duplicate.
    ZuPlug* made = remade.Find(record.m_plugHandle);
    if (!made) {
        ZuObject* owner = AsObject(record.m_propertyOwner.Get());
        if (!owner)
            return nullptr;
        made = owner->CreatePropertyFrom(record.m_property->m_definition,
                                         AsProperty(record.m_referenceTarget.Get()));
        if (!made)
            return nullptr;
        // Must come before the handle is overwritten below: the old handle is the key by which
        // later records ask.
        remade.Add(record.m_plugHandle, made);
    }
    record.m_plug = made;
    record.m_plugHandle = HdlZuObject(made);
    return made;
}

} // namespace

ZuConnectionSnapshot::~ZuConnectionSnapshot()
{
    FreeRecords(m_sources);
    FreeRecords(m_destinations);
}

bool ZuConnectionSnapshot::Clear()
{
    if (IsInUse())
        return false;
    FreeRecords(m_sources);
    FreeRecords(m_destinations);
    return true;
}

// Records the plug's own connections first and then those of its properties. A null list means the
// plug's own snapshot, made on first use. When a record cannot be stored the result is false, and
// the records added until then stay in the list.
bool ZuPlug::SaveConnections(ZuConnectionSnapshot* list, bool clear)
{
    if (!list) {
        Extras* extras = GetExtras();
        if (extras && !extras->m_snapshot)
            extras->m_snapshot = new (std::nothrow) ZuConnectionSnapshot;
        list = extras ? extras->m_snapshot : nullptr;
    }
    if (!list || list->IsInUse())
        return false;
    if (clear)
        list->Clear();
    if (!SaveItems(list, nullptr))
        return false;
    if (GetPropertyCount() == 0)
        return true;
    ZuPointerSet saved;
    if (saved.Add(this) < 0)
        return false;
    for (int i = 0; i < GetPropertyCount(); ++i) {
        ZuProperty* property = GetProperty(i);
        if (!property)
            continue;
        if (!property->SaveItems(list, &saved) || saved.Add(property) < 0)
            return false;
    }
    return true;
}

// Adds one record per connection, sources in the first pass and destinations in the second. If
// property A feeds property B and A is saved first, A's destination record covers the connection,
// and B's source entry is skipped because A is in the saved set.
bool ZuPlug::SaveItems(ZuConnectionSnapshot* list, const ZuPointerSet* saved)
{
    HdlZuObject own(this);
    if (!own.IsValid())
        return false;
    for (int side = 0; side < 2; ++side) {
        bool sources = side == 0;
        ZuArrayTemplate<ZuConnectionRecord>& records = list->Side(sources);
        for (int i = 0; i < ItemCount(sources); ++i) {
            ZuPlugConnection item = ItemAt(sources, i);
            // Such a connection is listed by the peer saved before as well,
            // unless it is one-way, which only its destination lists.
            if (saved && saved->Contains(item.m_peer) && !(sources && (item.m_flags & ZuConnectionOneWay)))
                continue;
            ZuConnectionRecord record{item.m_peer, item.m_flags, HdlZuObject(item.m_peer), own, nullptr, {}, {}};
            if (!record.m_plugHandle.IsValid())
                return false;
            // A property may be gone by the time of the restore, so its definition, owner and
            // referenced property are kept for making it again. Other peers can only be found
            // through their handle.
            if (ZuProperty* property = AsProperty(item.m_peer)) {
                record.m_property = SaveProperty(property);
                if (!record.m_property)
                    return false;
                record.m_propertyOwner = HdlZuObject(property->GetOwnerObject());
                if (property->IsReference())
                    record.m_referenceTarget = HdlZuObject(property->GetReferencedProperty());
            }
            if (records.AddDoubling(record) < 0) {
                delete record.m_property;
                return false;
            }
        }
    }
    return true;
}

// Returns the number of connections made, or -1 without a usable list. Records whose own plug is
// gone, or whose peer is gone and cannot be made again, are skipped without failing the rest.
int ZuPlug::RestoreConnections(ZuConnectionSnapshot* list)
{
    if (!list)
        list = GetConnectionSnapshot();
    if (!list || list->IsInUse())
        return -1;
    int restored = 0;
    // A listener that destroys this plug (and its snapshot) waits for the
    // walk to end; one that saves into the list or clears it is refused.
    ZuPlugBusyScope busy(this);
    ++list->m_inUse;
    RemadeProperties remade;
    for (int side = 0; side < 2; ++side) {
        bool sources = side == 0;
        ZuArrayTemplate<ZuConnectionRecord>& records = list->Side(sources);
        for (int i = 0; i < records.GetCount(); ++i) {
            ZuConnectionRecord& record = records[i];
            ZuPlug* own = record.m_ownHandle.Get();
            if (!own)
                continue;
            ZuPlug* peer = record.m_plugHandle.Get();
            if (!peer) {
                peer = RemakeProperty(record, remade);
                // A remade reference was handed its target when it was created, so it is not
                // connected here and does not count.
                if (!peer || record.m_property->m_definition.m_type == ZuPropertyReference)
                    continue;
            }
            bool made = sources ? ConnectPlugsChecked(peer, nullptr, own, nullptr, record.m_flags)
                                : ConnectPlugsChecked(own, nullptr, peer, nullptr, record.m_flags);
            if (made)
                ++restored;
        }
    }
    // Lowered before the busy scope ends, since the end of that scope may let a waiting
    // destruction of the plug take the list with it.
    --list->m_inUse;
    return restored;
}
