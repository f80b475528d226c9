/*
 * Keeps equal-sized blocks for reuse by several threads without a lock. Push and Pop swap the head
 * in one exchange that also raises its tag, retrying when another thread got in first. Preallocate
 * and FreeAll change the plain settings beside the head, so they must not run alongside other
 * calls.
 */
#include "base/ZuFixedBlockStack.h"

#include "base/ZuHeap.h"
#include "base/ZuMemoryReusePool.h"

#include <algorithm>
#include <cstring>
#include <new>

ZuFixedBlockStack::ZuFixedBlockStack(size_t blockSize, int count, size_t alignment, bool allocateWhenEmpty)
    : mCount(0), mHead{nullptr, 0}, mBlockSize(0), mAlignment(0),
      mAllocateWhenEmpty(false)
{
    if (blockSize != 0)
        Preallocate(blockSize, count, alignment, allocateWhenEmpty);
}

ZuFixedBlockStack::~ZuFixedBlockStack()
{
    FreeAll();
}

void ZuFixedBlockStack::Push(void* block)
{
    sbos::TaggedPointer observed = sbos::InterlockedRead(&mHead);
    // The loop does not read the head again, so it relies on a failed exchange refreshing
    // observed; the link is then rewritten to match.
    do {
        std::memcpy(block, &observed.pointer, sizeof observed.pointer);
    } while (!sbos::InterlockedCompareExchange(&mHead, observed, {block, observed.tag + 1}));
    sbos::InterlockedIncrement(&mCount);
}

void* ZuFixedBlockStack::Pop()
{
    sbos::TaggedPointer observed = sbos::InterlockedRead(&mHead);
    while (observed.pointer) {
        void* next;
        std::memcpy(&next, observed.pointer, sizeof next);
        if (sbos::InterlockedCompareExchange(&mHead, observed, {next, observed.tag + 1})) {
            sbos::InterlockedDecrement(&mCount);
            return observed.pointer;
        }
    }
    return mAllocateWhenEmpty ? NewBlock() : nullptr;
}

void* ZuFixedBlockStack::NewBlock() const
{
    return mAlignment ? ZuAlignedAlloc(mBlockSize, mAlignment) : ZuHeapRealloc(nullptr, mBlockSize);
}

void ZuFixedBlockStack::FreeBlock(void* block) const
{
    if (mAlignment)
        ZuAlignedFree(block);
    else
        ZuHeapFree(block);
}

bool ZuFixedBlockStack::Preallocate(size_t blockSize, int count, size_t alignment, bool allocateWhenEmpty)
{
    // Must come before mAlignment changes, because FreeBlock picks the matching free function by
    // it.
    if (mCount > 0)
        FreeAll();
    mBlockSize = std::max(blockSize, sizeof(void*));
    mAlignment = alignment;
    mAllocateWhenEmpty = allocateWhenEmpty;
    for (int i = 0; i < count; ++i) {
        void* block = NewBlock();
        // Blocks pushed so far stay on the stack.
        if (!block)
            return false;
        Push(block);
    }
    return true;
}

void ZuFixedBlockStack::FreeAll()
{
    // Pop must not make blocks while the stack is emptied.
    mAllocateWhenEmpty = false;
    // Blocks handed out by Pop and not pushed back are not reached here; they remain the caller's.
    while (void* block = Pop())
        FreeBlock(block);
    mCount = 0;
    mBlockSize = 0;
}
