#pragma once

#include "base/ZuArrayTemplate.h"

#include <algorithm>
#include <climits>

// Storage shared by the sorted maps: a sorted body followed by the items
// appended since, in the order they came. An item's key is its first
// member, so one comparison serves both ordering and a search given a
// pointer to a key.
//
// The order the maps show is the stable sort of body and tail: equal keys
// keep the order in which they came. Operations by index merge the tail
// into the body first. Searches do not: they look in the body by bisection
// and in the tail through a balanced index over it, so that lookups between
// single additions (readers look up what they have just added) cost a
// logarithm; the tail is merged only once it has grown by a share of the
// body, which keeps the merges linear in all. A search meets, among equal
// keys, the one a bisection halving the whole sorted order [0, count) meets
// first, whether the tail is merged or not.
//
// A map that offers a hash of its keys also keeps, once it has grown past a
// few dozen items and is looked up often, a hash index over every item by
// its place in the storage. A lookup that needs no index in sorted order
// goes through it without sorting or merging anything, and when the key is
// absent or held once the answer is the one a search gives. Anything that
// moves items drops the index; lookups build it again later.
template <class Item>
class ZuLazySortTemplate
{
public:
    using Compare = int (*)(const void*, const void*);
    // Equal keys under the map's comparison hash alike.
    using Hash = unsigned (*)(const void*);

    int GetCount() const { return mItems.GetCount(); }
    int GetBlockSize() const { return mItems.GetBlockSize(); }
    int GetBlockCount() const { return mItems.GetBlockCount(); }
    bool IsValidIndex(int index) const { return mItems.IsValidIndex(index); }
    // Room for so many items more, so that as many additions as a caller
    // knows of move the storage once; later ones grow by blocks as ever.
    // False, and nothing changed, when the room is refused or past INT_MAX.
    bool Reserve(int more)
    {
        if (more <= 0)
            return true;
        if (more > INT_MAX - GetCount())
            return false;
        int count = GetCount() + more;
        return count <= mItems.GetCapacity() || mItems.SetCapacity(count) >= count;
    }

protected:
    explicit ZuLazySortTemplate(int blockSize) : mItems(blockSize) {}

    // hash, when the map has one, keeps the hash index up.
    bool Append(const Item& item, Hash hash = nullptr)
    {
        if (mItems.Add(item) < 0)
            return false;
        if (mHashUsed > 0 && (!hash || !HashInsert(hash(&item), mItems.GetCount() - 1)))
            DropHash();
        return true;
    }
    // Removes at a position of the storage as it stands.
    Item RemoveItem(int index)
    {
        DropHash();
        if (index < mSettled)
            --mSettled;
        if (index < mSorted)
            --mSorted;
        else
            DropTailIndex();
        return mItems.RemoveAt(index);
    }
    // Before every key changes: compare is the order until then.
    void MarkUnsorted(Compare compare)
    {
        SettleOrder(compare);
        mSorted = 0;
        mSettled = 0;
        DropTailIndex();
        DropHash();
    }
    // After the items were replaced by a sorted copy.
    void MarkSorted()
    {
        mSorted = mItems.GetCount();
        mSettled = mSorted;
        DropTailIndex();
        DropHash();
    }
    void ClearItems()
    {
        mItems.Clear();
        mSorted = 0;
        mSettled = 0;
        DropTailIndex();
        DropHash();
        mHashWanted = 0;
    }

    // Merges the tail into the body: positions of the storage are then
    // those of the sorted order.
    void SortIfNeeded(Compare compare) const
    {
        mSettled = mItems.GetCount();
        SettleOrder(compare);
    }
    // Puts the storage in the order it has when every search merges the
    // tail at once: the items present at the last search or merge sorted,
    // those added since after them in their order. Operations on positions
    // of the storage as it stands see that order.
    void SettleOrder(Compare compare) const
    {
        if (mSorted >= mSettled)
            return;
        Item* items = mItems.GetArray();
        auto less = [compare](const Item& a, const Item& b) { return compare(&a, &b) < 0; };
        // Both keep equal keys in their order and work in place when no
        // scratch memory can be had.
        std::stable_sort(items + mSorted, items + mSettled, less);
        std::inplace_merge(items, items + mSorted, items + mSettled, less);
        mSorted = mSettled;
        DropTailIndex();
        DropHash();
    }
    // A lookup that needs no index in sorted order. True when the hash index
    // decides it: *position is where the only item with that key stands in
    // the storage, or -1 when none has it. False when the caller must
    // search: no index (yet), or several items hold the key and the search
    // tells which of them a lookup meets.
    bool FindUnique(const void* key, Compare compare, Hash hash, int* position) const
    {
        int count = mItems.GetCount();
        if (mHashUsed == 0) {
            // Built once the searches since the last drop would have paid for it.
            if (count < kHashFloor || ++mHashWanted < count / 16 || !BuildHash(hash))
                return false;
            mHashWanted = 0;
        }
        unsigned h = hash(key);
        unsigned mask = unsigned(mHash.GetCount()) - 1;
        const HashSlot* slots = mHash.GetArray();
        int found = -1;
        for (unsigned at = h & mask; slots[at].position >= 0; at = (at + 1) & mask) {
            if (slots[at].hash != h || compare(key, mItems.GetArray() + slots[at].position) != 0)
                continue;
            if (found >= 0)
                return false;
            found = slots[at].position;
        }
        // As a search would, the lookup settles the order of what is there.
        mSettled = count;
        *position = found;
        return true;
    }
    // Index in sorted order of an item with that key, or -1; *position
    // receives where that item stands in the storage (-1 when absent).
    int Search(const void* key, Compare compare, int* position) const
    {
        int tail = mItems.GetCount() - mSorted;
        if (tail > kMergeFloor + mSorted / 4 || !IndexTail(compare))
            SortIfNeeded(compare);
        tail = mItems.GetCount() - mSorted;
        mSettled = mItems.GetCount();

        // The equal run [low, high) of the merged order is the body's run
        // followed by the tail's.
        int bodyLow = BodyBound(key, compare, false);
        int bodyHigh = bodyLow;
        if (bodyLow < mSorted && compare(key, mItems.GetArray() + bodyLow) == 0) {
            bodyHigh = bodyLow + 1;
            if (bodyHigh < mSorted && compare(key, mItems.GetArray() + bodyHigh) == 0)
                bodyHigh = BodyBound(key, compare, true);
        }
        int tailLow = 0;
        int tailHigh = 0;
        if (tail > 0) {
            bool equal = false;
            tailLow = TailRank(key, compare, false, &equal);
            tailHigh = equal ? TailRank(key, compare, true, &equal) : tailLow;
        }
        int low = bodyLow + tailLow;
        int high = bodyHigh + tailHigh;
        int found = -1;
        for (int first = 0, last = mItems.GetCount(); first < last && low < high;) {
            int middle = int((unsigned(first) + unsigned(last)) / 2);
            if (middle < low)
                first = middle + 1;
            else if (middle >= high)
                last = middle;
            else {
                found = middle;
                break;
            }
        }
        if (position) {
            int step = found - low;
            if (found < 0)
                *position = -1;
            else if (step < bodyHigh - bodyLow)
                *position = bodyLow + step;
            else
                *position = mSorted + TailAt(tailLow + step - (bodyHigh - bodyLow));
        }
        return found;
    }

    ZuArrayTemplate<Item> mItems;

private:
    // The tail is merged once it passes this plus a quarter of the body.
    static constexpr int kMergeFloor = 64;
    // Smaller maps search as fast without a hash index.
    static constexpr int kHashFloor = 64;

    // An open-addressing slot: an item's place in the storage (-1 for none)
    // and the hash of its key.
    struct HashSlot
    {
        unsigned hash;
        int position;
    };

    void DropHash() const
    {
        mHash.Clear();
        mHashUsed = 0;
    }

    // Slots for at least twice that many items, all empty; false when refused.
    bool ResetHash(int items) const
    {
        int slots = 64;
        while (slots < 2 * items)
            if ((slots *= 2) > (1 << 29))
                return false;
        mHash.ResetCount();
        if (mHash.SetCount(slots) != slots)
            return false;
        for (int i = 0; i < slots; ++i)
            mHash[i] = HashSlot{0, -1};
        mHashUsed = 0;
        return true;
    }

    void PlaceHash(unsigned hash, int position) const
    {
        unsigned mask = unsigned(mHash.GetCount()) - 1;
        unsigned at = hash & mask;
        while (mHash[int(at)].position >= 0)
            at = (at + 1) & mask;
        mHash[int(at)] = HashSlot{hash, position};
        ++mHashUsed;
    }

    // Indexes every item; false, with no index, when memory is refused.
    bool BuildHash(Hash hash) const
    {
        int count = mItems.GetCount();
        if (!ResetHash(count)) {
            DropHash();
            return false;
        }
        for (int i = 0; i < count; ++i)
            PlaceHash(hash(mItems.GetArray() + i), i);
        return true;
    }

    bool HashInsert(unsigned hash, int position) const
    {
        if (2 * (mHashUsed + 1) > mHash.GetCount()) {
            // Grown from the hashes kept, without reading a key again.
            ZuArrayTemplate<HashSlot> old(64);
            if (!old.Copy(mHash) || !ResetHash(mHashUsed + 1))
                return false;
            for (int i = 0; i < old.GetCount(); ++i)
                if (old[i].position >= 0)
                    PlaceHash(old[i].hash, old[i].position);
        }
        PlaceHash(hash, position);
        return true;
    }

    // A treap over the tail: node i is the tail's item i, ordered by key and
    // then by i, so equal keys keep their order of arrival.
    struct TailNode
    {
        int left;
        int right;
        int parent;
        int size;
        unsigned priority;
    };

    const Item* TailItem(int node) const { return mItems.GetArray() + mSorted + node; }
    int SizeOf(int node) const { return node < 0 ? 0 : mTail[node].size; }

    void DropTailIndex() const
    {
        mTail.ResetCount();
        mTailRoot = -1;
    }

    // The first body position whose key is above the key (upper) or not
    // below it (lower).
    int BodyBound(const void* key, Compare compare, bool upper) const
    {
        int low = 0;
        int high = mSorted;
        while (low < high) {
            int middle = low + (high - low) / 2;
            int order = compare(key, mItems.GetArray() + middle);
            if (order < 0 || (order == 0 && !upper))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }

    // Tail items whose key is below the key (or not above it, upper); *equal
    // tells whether an equal key was met, which the lower descent always
    // does when the tail holds one.
    int TailRank(const void* key, Compare compare, bool upper, bool* equal) const
    {
        int rank = 0;
        for (int node = mTailRoot; node >= 0;) {
            int order = compare(key, TailItem(node));
            if (order == 0)
                *equal = true;
            if (order > 0 || (order == 0 && upper)) {
                rank += SizeOf(mTail[node].left) + 1;
                node = mTail[node].right;
            } else {
                node = mTail[node].left;
            }
        }
        return rank;
    }

    // The tail item at that rank of the tail's sorted order.
    int TailAt(int rank) const
    {
        int node = mTailRoot;
        for (;;) {
            int left = SizeOf(mTail[node].left);
            if (rank < left) {
                node = mTail[node].left;
            } else if (rank == left) {
                return node;
            } else {
                rank -= left + 1;
                node = mTail[node].right;
            }
        }
    }

    // Brings the index up to the whole tail; false when it cannot grow.
    bool IndexTail(Compare compare) const
    {
        int tail = mItems.GetCount() - mSorted;
        while (mTail.GetCount() < tail) {
            int node = mTail.GetCount();
            mRandom ^= mRandom << 13;
            mRandom ^= mRandom >> 17;
            mRandom ^= mRandom << 5;
            if (mTail.AddDoubling(TailNode{-1, -1, -1, 1, mRandom}) < 0)
                return false;
            InsertTailNode(node, compare);
        }
        return true;
    }

    void InsertTailNode(int node, Compare compare) const
    {
        // Down to a leaf: the new node is the tail's last, so it goes after
        // every equal key.
        int parent = -1;
        bool left = false;
        for (int at = mTailRoot; at >= 0;) {
            ++mTail[at].size;
            parent = at;
            left = compare(TailItem(node), TailItem(at)) < 0;
            at = left ? mTail[at].left : mTail[at].right;
        }
        mTail[node].parent = parent;
        if (parent < 0)
            mTailRoot = node;
        else
            (left ? mTail[parent].left : mTail[parent].right) = node;
        // Then up by rotations while it outranks its parent.
        while (mTail[node].parent >= 0 && mTail[mTail[node].parent].priority < mTail[node].priority)
            RotateUp(node);
    }

    void RotateUp(int node) const
    {
        TailNode* nodes = mTail.GetArray();
        int parent = nodes[node].parent;
        int grand = nodes[parent].parent;
        if (nodes[parent].left == node) {
            int moved = nodes[node].right;
            nodes[parent].left = moved;
            if (moved >= 0)
                nodes[moved].parent = parent;
            nodes[node].right = parent;
        } else {
            int moved = nodes[node].left;
            nodes[parent].right = moved;
            if (moved >= 0)
                nodes[moved].parent = parent;
            nodes[node].left = parent;
        }
        nodes[parent].parent = node;
        nodes[node].parent = grand;
        if (grand < 0)
            mTailRoot = node;
        else
            (nodes[grand].left == parent ? nodes[grand].left : nodes[grand].right) = node;
        nodes[parent].size = SizeOf(nodes[parent].left) + SizeOf(nodes[parent].right) + 1;
        nodes[node].size = SizeOf(nodes[node].left) + SizeOf(nodes[node].right) + 1;
    }

    // Items below mSorted are in order; those below mSettled are the ones
    // present at the last search or merge. Merging and indexing do not
    // change what the map holds, so lookups stay const.
    mutable int mSorted = 0;
    mutable int mSettled = 0;
    mutable ZuArrayTemplate<TailNode> mTail{64};
    mutable int mTailRoot = -1;
    mutable unsigned mRandom = 2463534242u;
    // The hash index: live while it holds an item (mHashUsed > 0).
    mutable ZuArrayTemplate<HashSlot> mHash{64};
    mutable int mHashUsed = 0;
    // Lookups that found no hash index since it was last dropped.
    mutable int mHashWanted = 0;
};
