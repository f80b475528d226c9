#pragma once

#include <cstddef>

// Untyped contiguous array of fixed-size items that grows by whole blocks.
// Items are plain bytes: moved with memmove, never constructed or destroyed.
// Bytes beyond the count are undefined unless an operation says it zeroes them.
//
// Growth that cannot be satisfied (the heap refuses, or the size would pass
// INT_MAX items or the address space) changes nothing and is refused: InsertAt
// gives -1, AddMultiple 0, SetCount -1, SetCapacity the unchanged capacity.
class ZuArrayCore
{
public:
    // A block size or element size below 1 becomes 1.
    ZuArrayCore(int blockSize, int elementSize);
    ~ZuArrayCore();

    // Copies go through the typed layer, which knows the item type.
    ZuArrayCore(const ZuArrayCore&) = delete;
    ZuArrayCore& operator=(const ZuArrayCore&) = delete;

    void Clear();
    void ResetCount() { mCount = 0; }
    bool IsValidIndex(int index) const { return index >= 0 && index < mCount; }

    // An index beyond the end appends; a negative index is refused (-1).
    int InsertAt(int index, const void* item);
    // An index outside 0 .. count - 1 changes nothing.
    int RemoveAt(int index);
    int AddMultiple(int n);
    void Resize(int n);
    int SetCount(int n);
    int SetCapacity(int n);

    int GetCount() const { return mCount; }
    int GetBlockCount() const { return mBlockCount; }
    int GetBlockSize() const { return mBlockSize; }
    int GetElementSize() const { return mElementSize; }
    int GetCapacity() const { return mBlockCount * mBlockSize; }
    void* GetData() const { return mData; }

protected:
    // Replaces this array's items and block size with the other's; on a
    // refused allocation this array is left as it was. Element sizes match.
    bool AssignFrom(const ZuArrayCore& other);

    int mCount;
    int mBlockCount;
    int mBlockSize;
    int mElementSize;
    void* mData;

private:
    char* Bytes() const { return static_cast<char*>(mData); }
    size_t Offset(int items) const { return static_cast<size_t>(items) * mElementSize; }
    // Blocks that hold n items, at least one; -1 when that is past the limits.
    int BlocksFor(long long n) const;
    // Reallocates to exactly that many blocks, keeping the old storage on failure.
    bool ReallocBlocks(int blocks);
    void ZeroFrom(int item);
};
