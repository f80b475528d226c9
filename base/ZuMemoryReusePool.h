#pragma once

#include <cstddef>
#include <cstdint>

namespace sbos {
class CriticalSection;
}

// Keeps freed blocks in lists by rounded size and hands them out again
// without a heap call. Pools live in one process-wide list, made at library
// start with a default pool. Blocks come from the allocator given to each call.
//
// Block layout from its raw address: p bytes of alignment padding, an 8-byte
// header {rounded size: 32-bit, p: 8-bit}, then the user's bytes. A kept block
// holds the next kept block of its list at its raw address.
class ZuMemoryReusePool
{
public:
    class IXAlloc
    {
    public:
        virtual ~IXAlloc();
        virtual void* Alloc(size_t size) = 0;
        virtual void* Realloc(void* block, size_t size) = 0;
        virtual void Free(void* block) = 0;
    };

    // The C heap.
    class ZuXAllocStd : public IXAlloc
    {
    public:
        void* Alloc(size_t size) override;
        void* Realloc(void* block, size_t size) override;
        void Free(void* block) override;
    };

    static constexpr int HeaderSize = 8;

    // The list and the default pool: blocks below 131,072 bytes kept, 4-byte
    // granule, no alignment, no limit. False when no memory was had.
    static bool CreatePoolList();
    // Null while there is no list, or for settings the block layout cannot
    // hold (granule shift 0 to 16, alignment shift 0 to 8, sizes positive).
    static ZuMemoryReusePool* CreatePool(int maxBlockSize, int granuleShift, int alignmentShift, int64_t limit);
    // A pool outside the list, which neither DestroyAllPools nor
    // FlushAllPools reaches: for storage that may outlive the library's
    // termination. It is never deleted. Null for the settings CreatePool
    // refuses, even while there is no list.
    static ZuMemoryReusePool* CreateUnlistedPool(int maxBlockSize, int granuleShift, int alignmentShift,
                                                 int64_t limit);
    // The default pool stays and is returned; any other is deleted (null).
    static ZuMemoryReusePool* DestroyPool(ZuMemoryReusePool* pool);
    static void FlushAllPools();
    // Deletes every pool and the list; the number of pools.
    static int DestroyAllPools();
    static ZuMemoryReusePool* GetDefaultPool();

    // Null on failure, and for sizes whose rounded block would pass 32 bits.
    void* Alloc(IXAlloc& allocator, size_t size);
    // Null on failure, the old block then still valid; a null block allocates.
    void* Realloc(IXAlloc& allocator, void* block, size_t size);
    // Null is ignored.
    void Free(IXAlloc& allocator, void* block);
    void* Alloc(size_t size);
    void* Realloc(void* block, size_t size);
    void Free(void* block);

    // Returns every kept block to the C heap; blocks in use are no longer counted.
    void Flush();

    // Bytes and blocks taken from the allocator and not given back.
    int64_t GetTotal() const { return mTotal; }
    int GetBlockCount() const { return mBlockCount; }
    int GetMaxBlockSize() const { return mMaxBlockSize; }
    // The rounded size recorded in a block's header, padding and header included.
    static uint32_t GetBlockSize(const void* block);

private:
    ZuMemoryReusePool(int maxBlockSize, int granuleShift, int alignmentShift, int64_t limit);
    ~ZuMemoryReusePool();
    ZuMemoryReusePool(const ZuMemoryReusePool&) = delete;
    ZuMemoryReusePool& operator=(const ZuMemoryReusePool&) = delete;

    static ZuMemoryReusePool* Build(int maxBlockSize, int granuleShift, int alignmentShift, int64_t limit);
    bool IsKeptSize(uint32_t rounded) const { return rounded > 7 && rounded < uint32_t(mMaxBlockSize); }
    void* Format(void* raw, uint32_t rounded) const;
    void FreeKept();

    sbos::CriticalSection* mSection;
    void** mLists;
    int mMaxBlockSize;
    int mSlotCount;
    int mGranuleShift;
    uint32_t mGranuleMask;
    int mAlignmentShift;
    int64_t mLimit;
    int64_t mTotal;
    int mBlockCount;
};

// Free functions of the pool module.
int ZuGetPageSize();
// The smaller of the free address space and free physical memory plus swap.
uint64_t ZuGetAvailableMemory();
// Alignment a power of two; the raw address is kept just before the user's
// bytes. A failed reallocation leaves the block as it was.
void* ZuAlignedAlloc(size_t size, size_t alignment);
void* ZuAlignedRealloc(void* block, size_t size, size_t alignment);
void ZuAlignedFree(void* block);
// Value rounded up to a multiple of a power of two.
uint64_t ZuRoundUpToPowerOfTwo(uint64_t value, uint64_t powerOfTwo);
// The n lowest bits set (n of 64 or more: all bits).
uint64_t ZuLowBitMask(int n);
