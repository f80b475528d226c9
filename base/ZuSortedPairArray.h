#pragma once

#include "base/ZuLazySortTemplate.h"

#include <cstdint>

// Keys are identifiers or pointer values, so they are pointer-wide.
using ZuSortedPairKey = uintptr_t;

struct ZuSortedPair
{
    ZuSortedPairKey key;
    void* value; // not owned
};

// Map from unsigned keys to pointers, sorted lazily in unsigned key order.
// Equal keys may coexist; a lookup then finds one of them. Indexes refer to
// the sorted order and hold until the next addition or removal.
class ZuSortedPairArray : public ZuLazySortTemplate<ZuSortedPair>
{
public:
    explicit ZuSortedPairArray(int blockSize = 20);
    // Takes the other's block size and its entries in sorted order; a
    // refused allocation leaves this array as it was.
    ZuSortedPairArray(const ZuSortedPairArray& other);
    ZuSortedPairArray& operator=(const ZuSortedPairArray& other);
    ~ZuSortedPairArray() = default;

    void Clear() { ClearItems(); }
    // False only when the storage cannot grow.
    bool Add(ZuSortedPairKey key, void* value);
    void* Find(ZuSortedPairKey key, int* index = nullptr) const;
    // Null, and a key of 0, for an index outside 0 .. count - 1.
    void* GetAt(int index, ZuSortedPairKey* key = nullptr) const;
    bool SetValue(ZuSortedPairKey key, void* value);
    // False when the key is absent or its value is null.
    bool Remove(ZuSortedPairKey key);
    // Removes a position of the current order, without sorting first.
    bool RemoveAt(int index);
    // Removes every entry holding the value; false when none does.
    bool RemoveValue(void* value);
    bool Sort();
    bool SwapKeysAndValues();
};
