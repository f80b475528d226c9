/*
 * Keeps pointers under copied text keys and finds them by name or by sorted index. Add appends
 * without sorting; the methods that take or give an index sort first, through the lazy-sorting
 * base that holds the items. Comparison and Hashing both follow mExact and have to agree, so that
 * keys comparing equal also hash equal. The map frees its key copies itself and leaves the values
 * to the caller.
 */
#include "base/ZuNameMap.h"

#include "base/ZuHeap.h"
#include "base/ZuString.h"

#include <cstring>

namespace {

const char* KeyOf(const void* item)
{
    // Reads an item through its first member, so the address of a plain key pointer works as a
    // search item too. The key must therefore stay first in ZuNameMapItem.
    return *static_cast<const char* const*>(item);
}

int CompareExact(const void* a, const void* b)
{
    return std::strcmp(KeyOf(a), KeyOf(b));
}

// Case-insensitive order folds to lower case, so '_' sorts before letters.
int CompareNoCase(const void* a, const void* b)
{
    return ZuStricmp(KeyOf(a), KeyOf(b));
}

// FNV-1a with a final mix, over the bytes as the comparison sees them.
template <unsigned char (*Fold)(unsigned char)>
unsigned HashKey(const void* item)
{
    unsigned hash = 2166136261u;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(KeyOf(item)); *c; ++c)
        hash = (hash ^ Fold(*c)) * 16777619u;
    // Multiplying carries differences only towards higher bits; the shifts bring them back down to
    // the low ones.
    hash ^= hash >> 16;
    hash *= 0x85ebca6bu;
    hash ^= hash >> 13;
    return hash;
}

unsigned char Same(unsigned char c)
{
    return c;
}

} // namespace

ZuNameMap::ZuNameMap(int blockSize) : ZuLazySortTemplate(blockSize)
{
}

ZuNameMap::~ZuNameMap()
{
    Clear();
}

void ZuNameMap::Clear()
{
    for (int i = 0; i < mItems.GetCount(); ++i)
        ZuHeapFree(mItems[i].key);
    ClearItems();
}

void ZuNameMap::SetExact(bool exact)
{
    // Called before mExact changes, so Comparison() still names the order used until now.
    if (exact != mExact)
        MarkUnsorted(Comparison());
    mExact = exact;
}

ZuLazySortTemplate<ZuNameMapItem>::Compare ZuNameMap::Comparison() const
{
    return mExact ? CompareExact : CompareNoCase;
}

ZuLazySortTemplate<ZuNameMapItem>::Hash ZuNameMap::Hashing() const
{
    return mExact ? HashKey<Same> : HashKey<ZuFoldAsciiLower>;
}

int ZuNameMap::Add(const char* key, void* value)
{
    if (!key)
        return GetCount();
    size_t size = std::strlen(key) + 1;
    char* copy = static_cast<char*>(ZuHeapRealloc(nullptr, size));
    if (!copy)
        return GetCount();
    std::memcpy(copy, key, size);
    // A refused item leaves the copy with this function, which has to free it.
    if (!Append({copy, value}, Hashing()))
        ZuHeapFree(copy);
    return GetCount();
}

void* ZuNameMap::Find(const char* key, int* index) const
{
    int position = -1;
    // Without an index to report, a true answer from FindUnique settles the lookup, absence
    // included; otherwise Search decides. A null result can also be a stored null, which only the
    // index tells apart.
    if (key && !index && FindUnique(&key, Comparison(), Hashing(), &position))
        return position >= 0 ? mItems.GetAt(position).value : nullptr;
    int found = key ? Search(&key, Comparison(), &position) : -1;
    if (index)
        *index = found;
    return found >= 0 ? mItems.GetAt(position).value : nullptr;
}

void* ZuNameMap::GetAt(int index, const char** key) const
{
    if (!IsValidIndex(index)) {
        if (key)
            *key = nullptr;
        return nullptr;
    }
    SortIfNeeded(Comparison());
    if (key)
        *key = mItems[index].key;
    return mItems[index].value;
}

void*& ZuNameMap::GetValueRef(int index)
{
    if (!IsValidIndex(index)) {
        // Reset on each call, because a caller may have written through the reference given out
        // earlier.
        mScratch = nullptr;
        return mScratch;
    }
    SortIfNeeded(Comparison());
    return mItems[index].value;
}

int ZuNameMap::RemoveAt(int index)
{
    if (!IsValidIndex(index))
        return GetCount();
    // The index counts in sorted order, so sorting has to come before the removal.
    SortIfNeeded(Comparison());
    ZuHeapFree(RemoveItem(index).key);
    return GetCount();
}

bool ZuNameMap::Remove(const char* key)
{
    int index = -1;
    if (!Find(key, &index))
        return false;
    RemoveAt(index);
    return true;
}

int ZuNameMap::RemoveValuesIf(bool (*drop)(const void* value, const void* context), const void* context)
{
    if (!drop)
        return GetCount();
    // Sorting first makes the MarkSorted below true, since the entries kept do not change their
    // order.
    SortIfNeeded(Comparison());
    ZuNameMapItem* items = mItems.GetArray();
    int count = mItems.GetCount();
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (drop(items[i].value, context))
            ZuHeapFree(items[i].key);
        else
            items[kept++] = items[i];
    }
    // The slots past kept hold keys already freed or moved down, so they are removed without
    // freeing anything.
    while (mItems.GetCount() > kept)
        mItems.RemoveLast();
    MarkSorted();
    return kept;
}
