/*
 * Keeps a two-level table: a group path leads to a group, and an entry name inside it leads to a
 * linked chain of entries. AddEntry does the storing for both ways of registering and makes
 * missing groups as it goes. Calls by text and by index meet in InChain, which steps along the
 * chain to the wanted position, and Call then runs the callback found there. The whole table hangs
 * on s_groups, which is null before the first registration and again after Clear, so the helpers
 * test it first.
 */
#include "objects/ZuNamedEntryRegistry.h"

#include "base/ZuNameMap.h"
#include "base/ZuString.h"
#include "objects/ZuLibraryLoader.h"

#include <new>

namespace {

struct Entry
{
    ZuString name;
    ZuString data;
    ZuString library;
    ZuString text;
    HdlZuObject handle;
    bool flag;
    ZuNamedEntryRegistry::Callback callback;
    Entry* next;
};

// The link is read before the delete, because it goes with the entry. Null is an empty chain.
void DeleteChain(Entry* entry)
{
    while (entry) {
        Entry* next = entry->next;
        delete entry;
        entry = next;
    }
}

// Owns its entries. The map holds only a bare pointer to the head of each chain, so the destructor
// has to free the chains itself. Copying is off because two copies would delete the same chains.
struct Group
{
    explicit Group(const char* groupPath) : path(groupPath), entries(20) {}
    ~Group()
    {
        for (int i = 0; i < entries.GetCount(); ++i)
            DeleteChain(static_cast<Entry*>(entries.GetAt(i)));
    }
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    ZuString path;
    // From an entry name to the first entry of its chain.
    ZuNameMap entries;
};

// Made by the first registration.
constinit ZuNameMap* s_groups = nullptr;

const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

// A null path means the group with the empty path. Without a table the index is not written, which
// is why callers start it at -1.
Group* FindGroup(const char* path, int* index = nullptr)
{
    return s_groups ? static_cast<Group*>(s_groups->Find(OrEmpty(path), index)) : nullptr;
}

Group* FindOrAddGroup(const char* path)
{
    if (!s_groups)
        s_groups = new (std::nothrow) ZuNameMap(21);
    if (!s_groups)
        return nullptr;
    if (Group* group = FindGroup(path))
        return group;
    Group* group = new (std::nothrow) Group(path);
    // An Add that answers the old count is taken as a failure. The group is then still owned here
    // and has to be deleted.
    int before = s_groups->GetCount();
    if (group && (!group->path.IsValid() || s_groups->Add(path, group) == before)) {
        delete group;
        return nullptr;
    }
    return group;
}

Group* GroupAt(int index)
{
    return s_groups ? static_cast<Group*>(s_groups->GetAt(index)) : nullptr;
}

Entry* Chain(Group* group, const char* name, int* index = nullptr)
{
    return group ? static_cast<Entry*>(group->entries.Find(OrEmpty(name), index)) : nullptr;
}

// Position 0 is the given entry; a negative position or one past the end gives null.
Entry* InChain(Entry* entry, int position)
{
    if (position < 0)
        return nullptr;
    for (; entry && position > 0; --position)
        entry = entry->next;
    return entry;
}

Entry* EntryAt(int group, int entry, int position)
{
    Group* found = GroupAt(group);
    return found ? InChain(static_cast<Entry*>(found->entries.GetAt(entry)), position) : nullptr;
}

// An entry without a callback answers null just like a missing one, so a linked entry whose target
// was not found can still be invoked.
void* Call(const Entry* entry, int a, const char* text, int b)
{
    return entry && entry->callback ? entry->callback(a, text, b) : nullptr;
}

bool AddEntry(const char* groupPath, const char* entryName, const char* data, ZuNamedEntryRegistry::Callback callback,
              bool flag, const char* text, const HdlZuObject& handle)
{
    const char* path = OrEmpty(groupPath);
    // Each slash with text after it ends a parent path: "A/B/C" makes "A" at i = 1 and "A/B" at i
    // = 3, and the full path follows after the loop. A slash at the very end makes no parent.
    for (int i = 0; path[i]; ++i)
        if (path[i] == '/' && path[i + 1] && !FindOrAddGroup(ZuString(path, i)))
            return false;
    Group* group = FindOrAddGroup(path);
    if (!group)
        return false;
    Entry* entry = new (std::nothrow) Entry{OrEmpty(entryName), OrEmpty(data), ZuGetCurrentLibraryName(),
                                            OrEmpty(text), handle, flag, callback, nullptr};
    if (!entry)
        return false;
    // Only the first entry of a name goes into the map. Later ones are linked behind it, so the
    // map's count is the number of names, not of entries.
    Entry* first = Chain(group, entryName);
    if (!first) {
        int before = group->entries.GetCount();
        if (group->entries.Add(OrEmpty(entryName), entry) == before) {
            delete entry;
            return false;
        }
        return true;
    }
    // Appending at the end leaves the positions of the earlier entries as they were.
    while (first->next)
        first = first->next;
    first->next = entry;
    return true;
}

} // namespace

bool ZuNamedEntryRegistry::Register(const char* groupPath, const char* entryName, const char* data,
                                    Callback callback, bool flag, const char* text, const HdlZuObject& handle)
{
    return AddEntry(groupPath, entryName, data, callback, flag, text, handle);
}

bool ZuNamedEntryRegistry::RegisterLinked(const char* groupPath, const char* entryName, const char* data,
                                          const char* targetGroupPath, const char* targetEntryName,
                                          const char* text, const HdlZuObject& handle)
{
    // The callback is copied now. Removing or changing the target later has no effect on this
    // entry.
    Entry* target = Chain(FindGroup(targetGroupPath), targetEntryName);
    return AddEntry(groupPath, entryName, data, target ? target->callback : nullptr, false, text, handle);
}

bool ZuNamedEntryRegistry::Unregister(const char* groupPath, const char* entryName, int position)
{
    int groupIndex = -1;
    Group* group = FindGroup(groupPath, &groupIndex);
    if (!group)
        return false;
    int index = -1;
    Entry* first = Chain(group, entryName, &index);
    if (!first)
        return true;
    // The last entry of a chain takes its name out of the map too. Both indexes still hold, since
    // nothing was added or removed after the lookups. Parent groups are not looked at: "A" stays
    // when "A/B" goes.
    if (!first->next) {
        delete first;
        group->entries.RemoveAt(index);
        if (group->entries.GetCount() == 0) {
            s_groups->RemoveAt(groupIndex);
            delete group;
        }
        return true;
    }
    // The head is replaced inside the map, so the name keeps its index.
    if (position == 0) {
        group->entries.GetValueRef(index) = first->next;
        delete first;
        return true;
    }
    // Finds the entry before the one to go: for position 2 it stops at position 1 and unlinks what
    // follows. A negative position finds nothing and gives false.
    Entry* before = InChain(first, position - 1);
    if (!before || !before->next)
        return false;
    Entry* gone = before->next;
    before->next = gone->next;
    delete gone;
    return true;
}

void* ZuNamedEntryRegistry::Invoke(const char* groupPath, const char* entryName, int a, const char* text, int b,
                                   int position)
{
    return Call(InChain(Chain(FindGroup(groupPath), entryName), position), a, text, b);
}

int ZuNamedEntryRegistry::GetGroupCount()
{
    return s_groups ? s_groups->GetCount() : 0;
}

int ZuNamedEntryRegistry::GetGroupIndex(const char* groupPath)
{
    int index = -1;
    return FindGroup(groupPath, &index) ? index : -1;
}

int ZuNamedEntryRegistry::GetEntryIndex(int group, const char* entryName)
{
    int index = -1;
    return Chain(GroupAt(group), entryName, &index) ? index : -1;
}

const char* ZuNamedEntryRegistry::GetGroupPath(int group)
{
    Group* found = GroupAt(group);
    return found ? found->path.Buffer() : nullptr;
}

int ZuNamedEntryRegistry::GetEntryCount(int group)
{
    Group* found = GroupAt(group);
    return found ? found->entries.GetCount() : 0;
}

// Counts by walking the chain, while GetEntryCount gives the number of different names.
int ZuNamedEntryRegistry::GetChainLength(int group, int entry)
{
    int length = 0;
    for (Entry* item = EntryAt(group, entry, 0); item; item = item->next)
        ++length;
    return length;
}

// The text belongs to the entry, so the pointer must not be used once the entry is removed.
const char* ZuNamedEntryRegistry::GetEntryName(int group, int entry, int position)
{
    Entry* found = EntryAt(group, entry, position);
    return found ? found->name.Buffer() : nullptr;
}

const char* ZuNamedEntryRegistry::GetEntryData(int group, int entry, int position)
{
    Entry* found = EntryAt(group, entry, position);
    return found ? found->data.Buffer() : nullptr;
}

const char* ZuNamedEntryRegistry::GetEntryLibrary(int group, int entry, int position)
{
    Entry* found = EntryAt(group, entry, position);
    return found ? found->library.Buffer() : nullptr;
}

const char* ZuNamedEntryRegistry::GetEntryText(int group, int entry, int position)
{
    Entry* found = EntryAt(group, entry, position);
    return found ? found->text.Buffer() : nullptr;
}

// False also stands for a missing entry; GetChainLength tells the two apart.
bool ZuNamedEntryRegistry::GetEntryFlag(int group, int entry, int position)
{
    Entry* found = EntryAt(group, entry, position);
    return found && found->flag;
}

ZuNamedEntryRegistry::Callback ZuNamedEntryRegistry::GetEntryCallback(int group, int entry, int position)
{
    Entry* found = EntryAt(group, entry, position);
    return found ? found->callback : nullptr;
}

HdlZuObject ZuNamedEntryRegistry::GetEntryHandle(int group, int entry, int position)
{
    Entry* found = EntryAt(group, entry, position);
    return found ? found->handle : HdlZuObject();
}

void* ZuNamedEntryRegistry::InvokeAt(int group, int entry, int position, int a, const char* text, int b)
{
    return Call(EntryAt(group, entry, position), a, text, b);
}

void ZuNamedEntryRegistry::Clear()
{
    ZuClearLibraryClasses();
    if (!s_groups)
        return;
    // Groups go before the map, which holds the pointers to them. The null afterwards lets the
    // next registration start a new table.
    for (int i = 0; i < s_groups->GetCount(); ++i)
        delete static_cast<Group*>(s_groups->GetAt(i));
    delete s_groups;
    s_groups = nullptr;
}
