#pragma once

#include "base/ZuArrayTemplate.h"

#include <cstdlib>
#include <cstring>

// Storage shared by the sorted maps: items are appended unsorted and put in
// order only when an operation needs it, then searched by bisection
// (bsearch). An item's key is its first member, so one comparison serves
// both the sort and a search given a pointer to a key.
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

    bool Append(const Item& item) { return mItems.Add(item) >= 0; }
    Item RemoveItem(int index)
    {
        if (index < mSorted)
            --mSorted;
        return mItems.RemoveAt(index);
    }
    // After every key has changed.
    void MarkUnsorted() { mSorted = 0; }
    // After the items were replaced by a sorted copy.
    void MarkSorted() { mSorted = mItems.GetCount(); }
    void ClearItems()
    {
        mItems.Clear();
        mSorted = 0;
    }

    void SortIfNeeded(Compare compare) const
    {
        int count = mItems.GetCount();
        if (mSorted >= count)
            return;
        // Lookups between single additions are common (readers look up what
        // they have just added): a few new items are inserted in place,
        // where sorting everything again would cost n log n per lookup.
        if (count - mSorted <= kInsertLimit) {
            Item* items = mItems.GetArray();
            for (; mSorted < count; ++mSorted) {
                Item item = items[mSorted];
                int at = UpperBound(&item, compare);
                std::memmove(items + at + 1, items + at, sizeof(Item) * (mSorted - at));
                items[at] = item;
            }
        } else {
            std::qsort(mItems.GetArray(), count, sizeof(Item), compare);
            mSorted = count;
        }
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

    ZuArrayTemplate<Item> mItems;

private:
    static constexpr int kInsertLimit = 8;

    // First position of the sorted prefix whose key is above the item's.
    int UpperBound(const Item* item, Compare compare) const
    {
        int low = 0;
        int high = mSorted;
        while (low < high) {
            int middle = low + (high - low) / 2;
            if (compare(item, mItems.GetArray() + middle) < 0)
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }

    // Items below this index are in order; sorting does not change what the
    // map holds, so lookups stay const.
    mutable int mSorted = 0;
};
