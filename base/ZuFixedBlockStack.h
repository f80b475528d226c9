#pragma once

#include "platform/os/OsSync.h"

#include <cstddef>
#include <cstdint>

// Blocks of one size on a lock-free stack. The head pairs the top block with
// a change counter, so a compare-and-exchange never succeeds on a head that
// was popped and pushed back in between. Each kept block holds the next one
// in its first bytes, so blocks are at least pointer-sized.
class ZuFixedBlockStack
{
public:
    // Alignment 0: plain heap blocks. A size of 0 preallocates nothing.
    ZuFixedBlockStack(size_t blockSize, int count, size_t alignment, bool allocateWhenEmpty);
    ~ZuFixedBlockStack();
    ZuFixedBlockStack(const ZuFixedBlockStack&) = delete;
    ZuFixedBlockStack& operator=(const ZuFixedBlockStack&) = delete;

    void Push(void* block);
    // Null when empty, unless blocks are made when empty (those are not counted).
    void* Pop();
    // Frees what is held, then keeps count new blocks; false when one could not be had.
    bool Preallocate(size_t blockSize, int count, size_t alignment, bool allocateWhenEmpty);
    void FreeAll();

    int GetCount() const { return mCount; }
    size_t GetBlockSize() const { return mBlockSize; }

private:
    void* NewBlock() const;
    void FreeBlock(void* block) const;

    int32_t mCount;
    // Aligned for the 16-byte exchange, so it needs no allocation of its own.
    sbos::TaggedPointer mHead;
    size_t mBlockSize;
    size_t mAlignment;
    bool mAllocateWhenEmpty;
};
