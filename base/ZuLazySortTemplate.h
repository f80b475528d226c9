#pragma once

#include "base/ZuArrayTemplate.h"

#include <cstdlib>

// Storage shared by the sorted maps: items are appended unsorted and the
// block is sorted (qsort) only when an operation needs order, then searched
// by bisection (bsearch). An item's key is its first member, so one
// comparison serves both the sort and a search given a pointer to a key.
template <class Item>
class ZuLazySortTemplate
{
public:
    using Compare = int (*)(const void*, const void*);

    int GetCount() const { return mItems.GetCount(); }
    int GetBlockSize() const { return mItems.GetBlockSize(); }
    int GetBlockCount() const { return mItems.GetBlockCount(); }
    bool IsValidIndex(int index) const { return mItems.IsValidIndex(index); }

protected:
    explicit ZuLazySortTemplate(int blockSize) : mItems(blockSize) {}

    bool Append(const Item& item)
    {
        if (mItems.Add(item) < 0)
            return false;
        mUnsorted = true;
        return true;
    }
    void SortIfNeeded(Compare compare) const
    {
        if (!mUnsorted)
            return;
        if (mItems.GetCount() > 1)
            std::qsort(mItems.GetArray(), mItems.GetCount(), sizeof(Item), compare);
        mUnsorted = false;
    }
    // Index in sorted order of an item with that key, or -1.
    int Search(const void* key, Compare compare) const
    {
        SortIfNeeded(compare);
        if (mItems.GetCount() == 0)
            return -1;
        const void* found = std::bsearch(key, mItems.GetArray(), mItems.GetCount(), sizeof(Item), compare);
        return found ? static_cast<int>(static_cast<const Item*>(found) - mItems.GetArray()) : -1;
    }
    void ClearItems()
    {
        mItems.Clear();
        mUnsorted = false;
    }

    ZuArrayTemplate<Item> mItems;
    // Sorting does not change what the map holds, so lookups stay const.
    mutable bool mUnsorted = false;
};
