#include "base/ZuSortedPairArray.h"

namespace {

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
    int found = Search(&key, CompareKeys);
    if (index)
        *index = found;
    return found >= 0 ? mItems[found].value : nullptr;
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
    int index = Search(&key, CompareKeys);
    if (index < 0)
        return false;
    mItems[index].value = value;
    return true;
}

bool ZuSortedPairArray::Remove(ZuSortedPairKey key)
{
    int index = -1;
    if (!Find(key, &index))
        return false;
    RemoveItem(index);
    return true;
}

bool ZuSortedPairArray::RemoveAt(int index)
{
    if (!IsValidIndex(index))
        return false;
    RemoveItem(index);
    return true;
}

bool ZuSortedPairArray::RemoveValue(void* value)
{
    SortIfNeeded(CompareKeys);
    bool removed = false;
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
    for (int i = 0; i < mItems.GetCount(); ++i) {
        ZuSortedPair& pair = mItems[i];
        pair = {reinterpret_cast<ZuSortedPairKey>(pair.value), reinterpret_cast<void*>(pair.key)};
    }
    MarkUnsorted();
    SortIfNeeded(CompareKeys);
    return true;
}
