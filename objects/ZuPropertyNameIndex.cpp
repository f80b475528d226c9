/*
 * Keeps hash tables over an object's properties so that lookups by name or by property avoid
 * walking the list. Add gives a property a record, links it into the group of its name and enters
 * it in the process-wide Holders table; Remove undoes these steps. A renaming runs BeginRename,
 * the name change, then EndRename, because groups read their name from their members. Records,
 * groups and holder entries sit in arrays, refer to each other by number, with -1 for none, and
 * are reused through free lists. Only the Holders table takes a lock.
 */
#include "objects/ZuPropertyNameIndex.h"

#include "base/ZuHeap.h"
#include "objects/ZuProperty.h"

#include <climits>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// The bytes are hashed unchanged, so names that differ in case hash as different names, in line
// with the strcmp comparisons below.
unsigned HashName(const char* name, int length)
{
    return ZuHashBytes(name, length, 0, [](unsigned char c) { return c; });
}

unsigned HashName(const char* name)
{
    return HashName(name, int(std::strlen(name)));
}

// Takes a free entry of a free list threaded through next, else appends one.
template <class T, class Next>
int TakeEntry(ZuArrayTemplate<T>& items, int& freeList, Next next)
{
    // A reused entry still carries its old free link, so callers overwrite it. A negative result
    // means that the array could not grow.
    if (freeList >= 0) {
        int taken = freeList;
        freeList = next(items[taken]);
        return taken;
    }
    return items.AddDoubling(T{});
}

// Which index holds each property it holds as its own, for the process.
class Holders
{
public:
    static Holders& Global()
    {
        // Built in static storage and never destroyed, so an index that is deleted late in process
        // shutdown can still take its properties out.
        alignas(Holders) static unsigned char storage[sizeof(Holders)];
        static Holders* table = new (storage) Holders;
        return *table;
    }

    ZuPropertyNameIndex* Find(const ZuProperty* property)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int at = m_byProperty.At(Place(property));
        return at >= 0 ? m_entries[at].index : nullptr;
    }
    // False when the table cannot grow.
    bool Add(const ZuProperty* property, ZuPropertyNameIndex* index)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Room is made before the place is computed, since growing may move places. Failing here
        // also leaves the entries untouched.
        if (!m_byProperty.Reserve([this](int held) { return ZuHashPointer(m_entries[held].property); }))
            return false;
        int entry = TakeEntry(m_entries, m_free, [](const Entry& free) { return free.nextFree; });
        if (entry < 0)
            return false;
        m_entries[entry] = Entry{property, index, -1};
        m_byProperty.Set(Place(property), entry);
        return true;
    }
    void Remove(const ZuProperty* property)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int place = Place(property);
        int at = m_byProperty.At(place);
        if (at < 0)
            return;
        // The entry is cleared only after Erase, whose callback reads the property of held entries
        // to get their hash. Clearing it first would lose that key.
        m_byProperty.Erase(place, [this](int held) { return ZuHashPointer(m_entries[held].property); });
        m_entries[at] = Entry{nullptr, nullptr, m_free};
        m_free = at;
    }

private:
    struct Entry
    {
        const ZuProperty* property;
        ZuPropertyNameIndex* index;
        int nextFree;
    };
    int Place(const ZuProperty* property) const
    {
        return m_byProperty.Place(ZuHashPointer(property),
                                  [this, property](int held) { return m_entries[held].property == property; });
    }

    std::mutex m_mutex;
    ZuArrayTemplate<Entry> m_entries{64};
    int m_free = -1;
    ZuOpenHash m_byProperty;
};

} // namespace

ZuPropertyNameIndex* ZuPropertyNameIndex::HolderOf(const ZuProperty* property)
{
    // The mark answers for properties that no index holds, without taking the lock of the shared
    // table.
    return property->HasMark(ZuProperty::MarkNameIndexed) ? Holders::Global().Find(property) : nullptr;
}

int ZuPropertyNameIndex::RecordPlace(const ZuProperty* property) const
{
    // The place is where the property is or where it would go, so the same call serves lookup,
    // insertion and erasing. At then gives -1 for a free place.
    return m_byProperty.Place(ZuHashPointer(property),
                              [this, property](int held) { return m_records[held].property == property; });
}

int ZuPropertyNameIndex::RecordOf(const ZuProperty* property) const
{
    return m_byProperty.At(RecordPlace(property));
}

ZuPropertyNameIndex* ZuPropertyNameIndex::Create(ZuObject* object, const ZuArrayTemplate<ZuProperty*>& list)
{
    ZuPropertyNameIndex* index = new (std::nothrow) ZuPropertyNameIndex(object);
    if (!index)
        return nullptr;
    // Adding in list order gives stamps 0, 1, 2 and so on, which PositionOf relies on. On failure
    // the destructor unmarks whatever was already added.
    for (int i = 0; i < list.GetCount(); ++i) {
        if (!index->Add(list[i])) {
            delete index;
            return nullptr;
        }
    }
    return index;
}

ZuPropertyNameIndex::~ZuPropertyNameIndex()
{
    for (int i = 0; i < m_records.GetCount(); ++i) {
        // Freed records have a null property and are skipped. Properties kept aside are not
        // touched, since their mark belongs to the index that holds them.
        if (ZuProperty* property = m_records[i].property) {
            property->SetMark(ZuProperty::MarkNameIndexed, false);
            Holders::Global().Remove(property);
        }
    }
    for (int i = 0; i < m_numbered.GetCount(); ++i)
        ZuHeapFree(m_numbered[i].base);
}

int ZuPropertyNameIndex::FindGroup(const char* name, unsigned hash) const
{
    // A group stores only the hash and borrows its name from its first member. A held property's
    // name must therefore not change while its record is linked.
    return m_byName.At(m_byName.Place(hash, [&](int group) {
        return m_groups[group].hash == hash &&
               std::strcmp(m_records[m_groups[group].first].property->GetName(), name) == 0;
    }));
}

bool ZuPropertyNameIndex::Link(int record)
{
    Record& linked = m_records[record];
    const char* name = linked.property->GetName();
    unsigned hash = HashName(name);
    int group = FindGroup(name, hash);
    if (group < 0) {
        if (!m_byName.Reserve([this](int held) { return m_groups[held].hash; }))
            return false;
        group = TakeEntry(m_groups, m_freeGroup, [](const Group& free) { return free.first; });
        if (group < 0)
            return false;
        m_groups[group] = Group{hash, record, record};
        // FindGroup has just shown the name to be absent, so nothing needs comparing and Place
        // yields a free place. It is computed after Reserve, which may have moved places.
        m_byName.Set(m_byName.Place(hash, [](int) { return false; }), group);
        m_records[record].group = group;
        m_records[record].previous = -1;
        m_records[record].next = -1;
        return true;
    }
    // After the members with lower stamps: at the end for a new property.
    int after = m_groups[group].last;
    // A renamed property keeps its old stamp and may belong in the middle. With members stamped 3
    // and 9, a record stamped 5 steps back past 9 and lands after 3. A new property has the
    // highest stamp, so the loop ends at once.
    while (after >= 0 && m_records[after].stamp > m_records[record].stamp)
        after = m_records[after].previous;
    Record& member = m_records[record];
    member.group = group;
    member.previous = after;
    member.next = after >= 0 ? m_records[after].next : m_groups[group].first;
    if (member.next >= 0)
        m_records[member.next].previous = record;
    else
        m_groups[group].last = record;
    if (after >= 0)
        m_records[after].next = record;
    else
        m_groups[group].first = record;
    return true;
}

void ZuPropertyNameIndex::Unlink(int record)
{
    Record& member = m_records[record];
    Group& group = m_groups[member.group];
    if (member.previous >= 0)
        m_records[member.previous].next = member.next;
    else
        group.first = member.next;
    if (member.next >= 0)
        m_records[member.next].previous = member.previous;
    else
        group.last = member.previous;
    if (group.first < 0) {
        int emptied = member.group;
        // The group is found by its number, not by name: it has no first member left to read a
        // name from. Its hash is still intact, which both calls need.
        int place = m_byName.Place(group.hash, [emptied](int held) { return held == emptied; });
        m_byName.Erase(place, [this](int held) { return m_groups[held].hash; });
        // In a free group, first serves as the link to the next free one, as the callback in Link
        // expects.
        m_groups[emptied].first = m_freeGroup;
        m_freeGroup = emptied;
    }
    // Marks the record as being in no group, so that Remove does not unlink it twice, for instance
    // after a renaming that found no memory.
    member.group = -1;
}

bool ZuPropertyNameIndex::Add(ZuProperty* property)
{
    // The stamp is used up even when adding fails. Gaps do no harm, as only the order of stamps
    // counts.
    std::int64_t stamp = m_nextStamp++;
    if (property->HasMark(ZuProperty::MarkNameIndexed)) {
        // Another object's index renames it: kept aside and searched in full.
        return m_aside.AddDoubling(Aside{property, stamp}) >= 0;
    }
    if (!m_byProperty.Reserve([this](int held) { return ZuHashPointer(m_records[held].property); }))
        return false;
    int record = TakeEntry(m_records, m_freeRecord, [](const Record& free) { return free.next; });
    if (record < 0)
        return false;
    m_records[record] = Record{property, stamp, -1, -1, -1};
    // The group number starts at -1, so the cleanup can tell whether Link succeeded before the
    // shared table failed. The entry by property and the mark come last and need no undoing.
    if (!Link(record) || !Holders::Global().Add(property, this)) {
        if (m_records[record].group >= 0)
            Unlink(record);
        m_records[record] = Record{nullptr, -1, -1, -1, m_freeRecord};
        m_freeRecord = record;
        return false;
    }
    m_byProperty.Set(RecordPlace(property), record);
    property->SetMark(ZuProperty::MarkNameIndexed, true);
    return true;
}

void ZuPropertyNameIndex::Remove(ZuProperty* property)
{
    int place = RecordPlace(property);
    int record = m_byProperty.At(place);
    if (record < 0) {
        // Numbers need no lowering for a property kept aside, as none are recorded while there are
        // any, and its mark stays with its holder.
        int aside = AsideIndex(property);
        if (aside >= 0)
            m_aside.RemoveAt(aside);
        return;
    }
    // Reads the current name, so the property must still be alive and named when it is removed.
    Freed(property->GetName());
    if (m_records[record].group >= 0)
        Unlink(record);
    m_byProperty.Erase(place, [this](int held) { return ZuHashPointer(m_records[held].property); });
    m_records[record] = Record{nullptr, -1, -1, -1, m_freeRecord};
    m_freeRecord = record;
    property->SetMark(ZuProperty::MarkNameIndexed, false);
    Holders::Global().Remove(property);
}

// Call this while the old name is still in place, and only for a property with a record here,
// since the record number is used as it comes. Mark, stamp and holder entry stay, so the property
// keeps its place in list order.
void ZuPropertyNameIndex::BeginRename(ZuProperty* property)
{
    int record = RecordOf(property);
    Freed(property->GetName());
    if (m_records[record].group >= 0)
        Unlink(record);
}

void ZuPropertyNameIndex::EndRename(ZuProperty* property)
{
    // Without room for the new name the index no longer answers for the
    // list: the object lets it go before its next use.
    if (!Link(RecordOf(property)))
        m_broken = true;
}

// The group is in stamp order, so its first accepted member is its earliest. A property kept aside
// wins only with a lower stamp: a match stamped 4 there beats a group member stamped 7. With no
// group match, INT64_MAX lets the first matching one in.
template <class Pick>
ZuProperty* ZuPropertyNameIndex::FindFirst(const char* name, Pick pick) const
{
    ZuProperty* found = nullptr;
    std::int64_t foundStamp = INT64_MAX;
    int group = FindGroup(name, HashName(name));
    for (int record = group >= 0 ? m_groups[group].first : -1; record >= 0; record = m_records[record].next) {
        if (pick(m_records[record].property)) {
            found = m_records[record].property;
            foundStamp = m_records[record].stamp;
            break;
        }
    }
    for (int i = 0; i < m_aside.GetCount(); ++i) {
        const Aside& aside = m_aside[i];
        if (aside.stamp < foundStamp && std::strcmp(aside.property->GetName(), name) == 0 && pick(aside.property)) {
            found = aside.property;
            foundStamp = aside.stamp;
        }
    }
    return found;
}

ZuProperty* ZuPropertyNameIndex::Find(const char* name) const
{
    return FindFirst(name, [](ZuProperty*) { return true; });
}

ZuProperty* ZuPropertyNameIndex::FindUserProperty(const char* name) const
{
    return FindFirst(name, [](ZuProperty* property) { return property->IsUserProperty(); });
}

int ZuPropertyNameIndex::AsideIndex(const ZuProperty* property) const
{
    for (int i = 0; i < m_aside.GetCount(); ++i)
        if (m_aside[i].property == property)
            return i;
    return -1;
}

bool ZuPropertyNameIndex::Contains(const ZuProperty* property) const
{
    return property && (RecordOf(property) >= 0 || AsideIndex(property) >= 0);
}

std::int64_t ZuPropertyNameIndex::StampOf(const ZuProperty* property) const
{
    int record = RecordOf(property);
    if (record >= 0)
        return m_records[record].stamp;
    int aside = AsideIndex(property);
    return aside >= 0 ? m_aside[aside].stamp : -1;
}

int ZuPropertyNameIndex::PositionOf(const ZuProperty* property, const ZuArrayTemplate<ZuProperty*>& list) const
{
    if (!Contains(property))
        return -1;
    // Finds the first listed property whose stamp is not lower. For stamps 0, 2, 5, 6 and a wanted
    // 5, the range narrows from 0..4 to 0..2, then to 2..2, giving place 2. Ask before Remove,
    // which forgets the stamp.
    std::int64_t stamp = StampOf(property);
    int low = 0;
    int high = list.GetCount();
    while (low < high) {
        int middle = low + (high - low) / 2;
        if (StampOf(list[middle]) < stamp)
            low = middle + 1;
        else
            high = middle;
    }
    // Confirms the property itself, so a list that does not hold it at that place gives -1.
    return low < list.GetCount() && list[low] == property ? low : -1;
}

int ZuPropertyNameIndex::FindNumbered(const char* base, unsigned hash) const
{
    return m_numberedByBase.At(m_numberedByBase.Place(hash, [&](int numbered) {
        return m_numbered[numbered].hash == hash && std::strcmp(m_numbered[numbered].base, base) == 0;
    }));
}

int ZuPropertyNameIndex::FirstUntriedNumber(const char* base) const
{
    if (m_aside.GetCount() > 0)
        return 0;
    int numbered = FindNumbered(base, HashName(base));
    return numbered >= 0 ? m_numbered[numbered].first : 0;
}

void ZuPropertyNameIndex::SetFirstUntriedNumber(const char* base, int number)
{
    // Properties kept aside rename unseen: no number is vouched for while
    // there are any. Without memory nothing is remembered, which is safe.
    if (m_aside.GetCount() > 0)
        return;
    unsigned hash = HashName(base);
    int numbered = FindNumbered(base, hash);
    if (numbered >= 0) {
        m_numbered[numbered].first = number;
        return;
    }
    // Done before the name is copied, so a failure here leaves nothing to free. Once added, the
    // entry owns the copy until the index is destroyed.
    if (!m_numberedByBase.Reserve([this](int held) { return m_numbered[held].hash; }))
        return;
    size_t length = std::strlen(base);
    char* copy = static_cast<char*>(ZuHeapRealloc(nullptr, length + 1));
    if (!copy)
        return;
    std::memcpy(copy, base, length + 1);
    numbered = m_numbered.AddDoubling(Numbered{copy, hash, number});
    if (numbered < 0) {
        ZuHeapFree(copy);
        return;
    }
    m_numberedByBase.Set(m_numberedByBase.Place(hash, [](int) { return false; }), numbered);
}

void ZuPropertyNameIndex::Freed(const char* name)
{
    if (m_numbered.GetCount() == 0)
        return;
    // base + " " + the number as CreateDynamicProperty writes it.
    const char* space = std::strrchr(name, ' ');
    // Passes over names with no space, nothing after the last space, or a leading zero: "Light 07"
    // is skipped while "Light 0" counts.
    if (!space || !space[1] || (space[1] == '0' && space[2]))
        return;
    long long number = 0;
    for (const char* digit = space + 1; *digit; ++digit) {
        // Checked before multiplying, which keeps the value small. 214748364 may still take a
        // digit, and a final 9 gives 2147483649, which the test after the loop rejects.
        if (*digit < '0' || *digit > '9' || number > INT_MAX / 10)
            return;
        number = number * 10 + (*digit - '0');
    }
    if (number > INT_MAX)
        return;
    int length = int(space - name);
    unsigned hash = HashName(name, length);
    // The base is not terminated inside name, so its length bounds the comparison. The check for a
    // closing zero keeps "Light" from matching a stored "Lighthouse".
    int numbered = m_numberedByBase.At(m_numberedByBase.Place(hash, [&](int held) {
        return m_numbered[held].hash == hash && std::strncmp(m_numbered[held].base, name, size_t(length)) == 0 &&
               m_numbered[held].base[length] == 0;
    }));
    // Only ever lowers: with first at 5, leaving "Light 2" makes it 2, while leaving "Light 7"
    // changes nothing.
    if (numbered >= 0 && m_numbered[numbered].first > number)
        m_numbered[numbered].first = int(number);
}
