/*
 * Keeps the storage of a growable array of plain-byte items, with the capacity held to whole
 * blocks. BlocksFor turns an item count into blocks or refuses it, ReallocBlocks then moves the
 * storage, and growing operations raise mCount only after both have succeeded. Items 0 to mCount -
 * 1 are live. Insertion takes just the blocks it needs, while SetCount and SetCapacity can also
 * give blocks back.
 */
#include "base/ZuArrayCore.h"

#include "base/ZuHeap.h"

#include <climits>
#include <cstring>

ZuArrayCore::ZuArrayCore(int blockSize, int elementSize)
    : mCount(0),
      mBlockCount(0),
      mBlockSize(blockSize < 1 ? 1 : blockSize),
      mElementSize(elementSize < 1 ? 1 : elementSize),
      mData(nullptr)
{
}

ZuArrayCore::~ZuArrayCore()
{
    ZuHeapFree(mData);
}

void ZuArrayCore::Clear()
{
    ZuHeapFree(mData);
    mData = nullptr;
    mCount = 0;
    mBlockCount = 0;
}

int ZuArrayCore::BlocksFor(long long n) const
{
    // Rounds up: with blocks of 16, 17 items give (17 + 15) / 16 = 2, and zero items still get one
    // block. The long long sum keeps a count near INT_MAX from wrapping before the limit test.
    long long blocks = (n + mBlockSize - 1) / mBlockSize;
    if (blocks < 1)
        blocks = 1;
    size_t bytes = 0;
    if (blocks * mBlockSize > INT_MAX ||
        !ZuHeapBytes(static_cast<size_t>(blocks), mBlockSize, mElementSize, &bytes))
        return -1;
    return static_cast<int>(blocks);
}

bool ZuArrayCore::ReallocBlocks(int blocks)
{
    // InsertAt passes on BlocksFor's -1 without a test, and it becomes a refusal here.
    if (blocks < 0)
        return false;
    size_t bytes = 0;
    if (!ZuHeapBytes(blocks, mBlockSize, mElementSize, &bytes))
        return false;
    void* data = ZuHeapRealloc(mData, bytes);
    if (!data)
        return false;
    mData = data;
    mBlockCount = blocks;
    return true;
}

void ZuArrayCore::ZeroFrom(int item)
{
    std::memset(Bytes() + Offset(item), 0, Offset(GetCapacity() - item));
}

int ZuArrayCore::InsertAt(int index, const void* item)
{
    if (index < 0)
        return -1;
    if (index > mCount)
        index = mCount;

    // An item inside our own storage moves with it when we reallocate.
    const char* src = static_cast<const char*>(item);
    long long ownItem = -1;
    if (mData && src >= Bytes() && src < Bytes() + Offset(mCount))
        ownItem = (src - Bytes()) / mElementSize;

    if (mCount >= GetCapacity() && !ReallocBlocks(BlocksFor(static_cast<long long>(mCount) + 1)))
        return -1;
    if (ownItem >= 0)
        src = Bytes() + Offset(static_cast<int>(ownItem));

    if (index < mCount) {
        std::memmove(Bytes() + Offset(index + 1), Bytes() + Offset(index), Offset(mCount - index));
        // The shift moved an own item at or after index up by one, so the source follows it:
        // inserting item 2 at index 1 must read slot 3.
        if (ownItem >= index)
            src += mElementSize;
    }
    std::memmove(Bytes() + Offset(index), src, mElementSize);
    ++mCount;
    return index;
}

int ZuArrayCore::RemoveAt(int index)
{
    if (!IsValidIndex(index))
        return mCount;
    if (index + 1 < mCount)
        std::memmove(Bytes() + Offset(index), Bytes() + Offset(index + 1), Offset(mCount - index - 1));
    return --mCount;
}

int ZuArrayCore::AddMultiple(int n)
{
    if (n <= 0)
        return 0;
    int blocks = BlocksFor(static_cast<long long>(mCount) + n);
    if (blocks < 0 || (blocks > mBlockCount && !ReallocBlocks(blocks)))
        return 0;
    // Removed items leave their bytes behind, so new items are cleared even when nothing was
    // reallocated.
    std::memset(Bytes() + Offset(mCount), 0, Offset(blocks * mBlockSize - mCount));
    mCount += n;
    return n;
}

void ZuArrayCore::Resize(int n)
{
    // Shrinking only lowers mCount and keeps the storage; a negative n changes nothing.
    if (n > mCount)
        AddMultiple(n - mCount);
    else if (n >= 0)
        mCount = n;
}

int ZuArrayCore::SetCount(int n)
{
    if (n < 0)
        return -1;
    int oldBlocks = mBlockCount;
    int blocks = BlocksFor(n);
    if (blocks < 0 || (blocks != mBlockCount && !ReallocBlocks(blocks)))
        return -1;
    // ZeroFrom works on the new capacity: going from 40 items to 10 with blocks of 16 shrinks
    // three blocks to one and clears items 10 to 15.
    if (blocks > oldBlocks)
        ZeroFrom(mCount);
    else if (n < mCount)
        ZeroFrom(n);
    mCount = n;
    return n;
}

int ZuArrayCore::SetCapacity(int n)
{
    if (n <= 0)
        return GetCapacity();
    int oldBlocks = mBlockCount;
    int blocks = BlocksFor(n);
    if (blocks < 0 || (blocks != mBlockCount && !ReallocBlocks(blocks)))
        return GetCapacity();
    // Unlike in SetCount, mCount changes only when n cuts into the live items.
    if (blocks > oldBlocks) {
        ZeroFrom(mCount);
    } else if (n < mCount) {
        ZeroFrom(n);
        mCount = n;
    }
    return GetCapacity();
}

bool ZuArrayCore::AssignFrom(const ZuArrayCore& other)
{
    void* data = nullptr;
    int blocks = 0;
    if (other.mCount > 0) {
        // other's capacity already passed the limits at other's block size.
        blocks = (other.mCount + other.mBlockSize - 1) / other.mBlockSize;
        size_t bytes = 0;
        ZuHeapBytes(blocks, other.mBlockSize, mElementSize, &bytes);
        data = ZuHeapRealloc(nullptr, bytes);
        if (!data)
            return false;
        std::memcpy(data, other.mData, other.Offset(other.mCount));
    }
    // The old storage is given up only once the copy is complete, so the early return above loses
    // nothing.
    ZuHeapFree(mData);
    mData = data;
    mBlockCount = blocks;
    mBlockSize = other.mBlockSize;
    mCount = other.mCount;
    return true;
}
