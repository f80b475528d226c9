/*
 * Keeps pairs of a key and a pointer in the storage of ZuLazySortTemplate and supplies the order
 * that the template sorts and searches by. Add only appends, while indexed reads, copies and
 * removals by value sort first if needed. Such a sort can move entries even in a const method, so
 * a position taken before an addition may then name another entry.
 */
#include "base/ZuSortedPairArray.h"

namespace {

// Reads a key at both addresses, which suits a bare key from Search as well as a whole
// ZuSortedPair, because key is its first member. It compares instead of subtracting, since a
// pointer-wide difference may not fit an int.
int CompareKeys(const void* a, const void* b)
{
    ZuSortedPairKey x = *static_cast<const ZuSortedPairKey*>(a);
    ZuSortedPairKey y = *static_cast<const ZuSortedPairKey*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace

ZuSortedPairArray::ZuSortedPairArray(int blockSize) : ZuLazySortTemplate(blockSize)
{
}

ZuSortedPairArray::ZuSortedPairArray(const ZuSortedPairArray& other) : ZuLazySortTemplate(other.GetBlockSize())
{
    *this = other;
}

ZuSortedPairArray& ZuSortedPairArray::operator=(const ZuSortedPairArray& other)
{
    if (&other == this)
        return *this;
    other.SortIfNeeded(CompareKeys);
    if (mItems.Copy(other.mItems))
        MarkSorted();
    return *this;
}

bool ZuSortedPairArray::Add(ZuSortedPairKey key, void* value)
{
    return Append({key, value});
}

void* ZuSortedPairArray::Find(ZuSortedPairKey key, int* index) const
{
    int position = -1;
    int found = Search(&key, CompareKeys, &position);
    if (index)
        *index = found;
    return found >= 0 ? mItems[position].value : nullptr;
}

void* ZuSortedPairArray::GetAt(int index, ZuSortedPairKey* key) const
{
    if (!IsValidIndex(index)) {
        if (key)
            *key = 0;
        return nullptr;
    }
    SortIfNeeded(CompareKeys);
    if (key)
        *key = mItems[index].key;
    return mItems[index].value;
}

bool ZuSortedPairArray::SetValue(ZuSortedPairKey key, void* value)
{
    int position = -1;
    if (Search(&key, CompareKeys, &position) < 0)
        return false;
    mItems[position].value = value;
    return true;
}

bool ZuSortedPairArray::Remove(ZuSortedPairKey key)
{
    int position = -1;
    // An entry whose value is null counts as absent here and stays; RemoveAt or
    // RemoveValue(nullptr) can take it out.
    if (Search(&key, CompareKeys, &position) < 0 || !mItems[position].value)
        return false;
    RemoveItem(position);
    return true;
}

bool ZuSortedPairArray::RemoveAt(int index)
{
    if (!IsValidIndex(index))
        return false;
    SettleOrder(CompareKeys);
    RemoveItem(index);
    return true;
}

bool ZuSortedPairArray::RemoveValue(void* value)
{
    SortIfNeeded(CompareKeys);
    bool removed = false;
    // Walking down from the end keeps the indexes still to be visited valid after a removal.
    for (int i = mItems.GetCount() - 1; i >= 0; --i) {
        if (mItems[i].value == value) {
            RemoveItem(i);
            removed = true;
        }
    }
    return removed;
}

bool ZuSortedPairArray::Sort()
{
    SortIfNeeded(CompareKeys);
    return true;
}

bool ZuSortedPairArray::SwapKeysAndValues()
{
    MarkUnsorted(CompareKeys);
    for (int i = 0; i < mItems.GetCount(); ++i) {
        ZuSortedPair& pair = mItems[i];
        pair = {reinterpret_cast<ZuSortedPairKey>(pair.value), reinterpret_cast<void*>(pair.key)};
    }
    SortIfNeeded(CompareKeys);
    return true;
}
