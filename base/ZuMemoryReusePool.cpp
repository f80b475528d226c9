/*
 * Recycles memory blocks through per-size free lists and, separately, hands out aligned heap
 * blocks. Alloc rounds a request up to whole granules, takes a kept block of exactly that size or
 * asks the allocator, and lets Format write the header; Free reads that header to find the raw
 * address and the list to return to. Each pool guards its lists and counters with its own critical
 * section. CreatePoolList must run before CreatePool, and the first pool listed serves as the
 * default. The aligned functions use no pool: they find the raw block through a pointer stored
 * before the user's bytes.
 */
#include "base/ZuMemoryReusePool.h"

#include "base/ZuArrayTemplate.h"
#include "base/ZuHeap.h"
#include "platform/os/OsSync.h"
#include "platform/os/OsSystem.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

using PoolList = ZuArrayTemplate<ZuMemoryReusePool*>;

// Made by CreatePoolList at library start, deleted by DestroyAllPools.
PoolList* s_pools = nullptr;

struct BlockHeader
{
    uint32_t rounded;
    uint8_t padding;
};

BlockHeader ReadHeader(const void* user)
{
    // Copied bytewise, because a pool without alignment may place the header at an address unfit
    // for a 32-bit read.
    const auto* at = static_cast<const unsigned char*>(user) - ZuMemoryReusePool::HeaderSize;
    BlockHeader header;
    std::memcpy(&header.rounded, at, sizeof header.rounded);
    header.padding = at[sizeof header.rounded];
    return header;
}

void* RawOf(void* user, const BlockHeader& header)
{
    return static_cast<unsigned char*>(user) - ZuMemoryReusePool::HeaderSize - header.padding;
}

// A kept block's first bytes link it to the next of its list.
void* NextOf(void* raw)
{
    void* next;
    std::memcpy(&next, raw, sizeof next);
    return next;
}

// On a 64-bit platform the link covers the first 8 bytes of the raw block and so can overwrite the
// header. Whatever is needed from the header must be read before this call.
void SetNext(void* raw, void* next)
{
    std::memcpy(raw, &next, sizeof next);
}

} // namespace

ZuMemoryReusePool::IXAlloc::~IXAlloc() = default;

void* ZuMemoryReusePool::ZuXAllocStd::Alloc(size_t size)
{
    return ZuHeapRealloc(nullptr, size);
}

void* ZuMemoryReusePool::ZuXAllocStd::Realloc(void* block, size_t size)
{
    return ZuHeapRealloc(block, size);
}

void ZuMemoryReusePool::ZuXAllocStd::Free(void* block)
{
    ZuHeapFree(block);
}

ZuMemoryReusePool::ZuMemoryReusePool(int maxBlockSize, int granuleShift, int alignmentShift, int64_t limit)
    : mSection(nullptr), mLists(nullptr), mMaxBlockSize(maxBlockSize), mSlotCount(maxBlockSize >> granuleShift),
      mGranuleShift(granuleShift), mGranuleMask((1u << granuleShift) - 1), mAlignmentShift(alignmentShift),
      mLimit(limit), mTotal(0), mBlockCount(0)
{
}

ZuMemoryReusePool::~ZuMemoryReusePool()
{
    if (mLists)
        FreeKept();
    ZuHeapFree(mLists);
    delete mSection;
}

bool ZuMemoryReusePool::CreatePoolList()
{
    if (s_pools)
        return true;
    s_pools = new (std::nothrow) PoolList(16);
    if (!s_pools)
        return false;
    // CreatePool needs s_pools to be set already, and being added first is what makes this pool
    // the default. 0x20000 bytes in 4-byte granules give 32,768 slots.
    if (!CreatePool(0x20000, 2, 0, 0)) {
        delete s_pools;
        s_pools = nullptr;
        return false;
    }
    return true;
}

ZuMemoryReusePool* ZuMemoryReusePool::Build(int maxBlockSize, int granuleShift, int alignmentShift, int64_t limit)
{
    if (maxBlockSize <= 0 || granuleShift < 0 || granuleShift > 16 || alignmentShift < 0 || alignmentShift > 8 ||
        limit < 0)
        return nullptr;
    auto* pool = new (std::nothrow) ZuMemoryReusePool(maxBlockSize, granuleShift, alignmentShift, limit);
    if (!pool)
        return nullptr;
    pool->mSection = new (std::nothrow) sbos::CriticalSection;
    // One head more than the slot count: a maximum size that is not a
    // multiple of the granule still has a block size just below it.
    size_t bytes = 0;
    if (ZuHeapBytes(size_t(pool->mSlotCount) + 1, sizeof(void*), 1, &bytes))
        pool->mLists = static_cast<void**>(ZuHeapRealloc(nullptr, bytes));
    if (!pool->mSection || !pool->mLists) {
        delete pool;
        return nullptr;
    }
    std::memset(pool->mLists, 0, bytes);
    return pool;
}

ZuMemoryReusePool* ZuMemoryReusePool::CreatePool(int maxBlockSize, int granuleShift, int alignmentShift,
                                                 int64_t limit)
{
    if (!s_pools)
        return nullptr;
    ZuMemoryReusePool* pool = Build(maxBlockSize, granuleShift, alignmentShift, limit);
    // A pool that could not be listed would be out of reach of DestroyAllPools, so it is deleted
    // here.
    if (pool && s_pools->Add(pool) < 0) {
        delete pool;
        return nullptr;
    }
    return pool;
}

ZuMemoryReusePool* ZuMemoryReusePool::CreateUnlistedPool(int maxBlockSize, int granuleShift, int alignmentShift,
                                                         int64_t limit)
{
    return Build(maxBlockSize, granuleShift, alignmentShift, limit);
}

ZuMemoryReusePool* ZuMemoryReusePool::DestroyPool(ZuMemoryReusePool* pool)
{
    if (!pool || !s_pools)
        return nullptr;
    if (pool == GetDefaultPool())
        return pool;
    // Only a listed pool goes on to be deleted; for one from CreateUnlistedPool the removal finds
    // nothing and the pool stays alive.
    if (!s_pools->Remove(pool))
        return nullptr;
    delete pool;
    return nullptr;
}

void ZuMemoryReusePool::FlushAllPools()
{
    for (int i = 0; s_pools && i < s_pools->GetCount(); ++i)
        (*s_pools)[i]->Flush();
}

int ZuMemoryReusePool::DestroyAllPools()
{
    if (!s_pools)
        return 0;
    FlushAllPools();
    int count = s_pools->GetCount();
    for (int i = 0; i < count; ++i)
        delete (*s_pools)[i];
    delete s_pools;
    // With the list cleared, CreatePool and GetDefaultPool give null and a second call here
    // returns 0, until CreatePoolList runs again.
    s_pools = nullptr;
    return count;
}

ZuMemoryReusePool* ZuMemoryReusePool::GetDefaultPool()
{
    return s_pools && s_pools->GetCount() > 0 ? s_pools->GetFirst() : nullptr;
}

void* ZuMemoryReusePool::Format(void* raw, uint32_t rounded) const
{
    uintptr_t alignment = uintptr_t(1) << mAlignmentShift;
    uintptr_t afterHeader = reinterpret_cast<uintptr_t>(raw) + HeaderSize;
    // The padding brings the user's address, not the header's, onto the alignment. With alignment
    // 16 and a raw address ending in 4, the header would end at 12, so the padding is 4 and the
    // user's bytes start at raw + 12. The outer remainder turns a full 16 into 0. The largest
    // padding, 255 at alignment shift 8, still fits the header's byte.
    auto padding = uint8_t((alignment - afterHeader % alignment) % alignment);
    unsigned char* header = static_cast<unsigned char*>(raw) + padding;
    std::memcpy(header, &rounded, sizeof rounded);
    header[sizeof rounded] = padding;
    return header + HeaderSize;
}

void* ZuMemoryReusePool::Alloc(IXAlloc& allocator, size_t size)
{
    // Room for the header and the worst-case padding.
    uint64_t slack = (uint64_t(1) << mAlignmentShift) + HeaderSize - 1;
    // Compared before adding, so that the sum below cannot wrap.
    if (size > UINT32_MAX - slack)
        return nullptr;
    uint64_t needed = size + slack;
    // With 4-byte granules and no alignment, the slack is 8: a size of 10 needs 18 bytes, which
    // makes 5 slots and a rounded size of 20.
    uint64_t slots = (needed >> mGranuleShift) + ((needed & mGranuleMask) ? 1 : 0);
    uint64_t rounded = slots << mGranuleShift;
    // Rounding up can still step past 32 bits after the first test passed, and the header has only
    // 32 bits for the size.
    if (rounded > UINT32_MAX)
        return nullptr;
    if (IsKeptSize(uint32_t(rounded))) {
        sbos::CriticalSectionLock lock(*mSection);
        if (void* raw = mLists[slots]) {
            mLists[slots] = NextOf(raw);
            // The header is written anew, as the list link may have overwritten it.
            return Format(raw, uint32_t(rounded));
        }
    }
    // The allocator is called outside the lock, so a slow one does not hold up other threads using
    // this pool.
    void* raw = allocator.Alloc(size_t(rounded));
    if (!raw)
        return nullptr;
    {
        sbos::CriticalSectionLock lock(*mSection);
        mTotal += int64_t(rounded);
        ++mBlockCount;
    }
    return Format(raw, uint32_t(rounded));
}

void ZuMemoryReusePool::Free(IXAlloc& allocator, void* block)
{
    if (!block)
        return;
    // Taken before the block is linked into a list, which may overwrite the header.
    BlockHeader header = ReadHeader(block);
    void* raw = RawOf(block, header);
    if (IsKeptSize(header.rounded)) {
        sbos::CriticalSectionLock lock(*mSection);
        // mTotal includes the blocks already kept, not just those in use. A limit of 0 means none;
        // once the total is above the limit, freed blocks go back to the allocator until it has
        // sunk to the limit again.
        if (mLimit == 0 || mLimit >= mTotal) {
            uint32_t slot = header.rounded >> mGranuleShift;
            SetNext(raw, mLists[slot]);
            mLists[slot] = raw;
            return;
        }
    }
    allocator.Free(raw);
    sbos::CriticalSectionLock lock(*mSection);
    mTotal -= header.rounded;
    --mBlockCount;
}

void* ZuMemoryReusePool::Realloc(IXAlloc& allocator, void* block, size_t size)
{
    // The contents always move to a new block, even when the old one has room, and the allocator's
    // own Realloc is not used. Allocating first keeps the old block intact on failure.
    void* moved = Alloc(allocator, size);
    if (!block || !moved)
        return moved;
    BlockHeader header = ReadHeader(block);
    // The room behind the header may exceed the size once asked for, so up to that many bytes are
    // copied. A rounded size of 20 without padding gives 12.
    size_t usable = header.rounded - HeaderSize - header.padding;
    std::memcpy(moved, block, std::min(size, usable));
    Free(allocator, block);
    return moved;
}

void* ZuMemoryReusePool::Alloc(size_t size)
{
    ZuXAllocStd allocator;
    return Alloc(allocator, size);
}

void* ZuMemoryReusePool::Realloc(void* block, size_t size)
{
    ZuXAllocStd allocator;
    return Realloc(allocator, block, size);
}

void ZuMemoryReusePool::Free(void* block)
{
    ZuXAllocStd allocator;
    Free(allocator, block);
}

void ZuMemoryReusePool::Flush()
{
    sbos::CriticalSectionLock lock(*mSection);
    FreeKept();
}

// The caller must hold mSection or be the only user left, as the destructor is.
void ZuMemoryReusePool::FreeKept()
{
    for (int slot = 0; slot <= mSlotCount; ++slot) {
        for (void* raw = mLists[slot]; raw;) {
            // The link lives inside the block, so it is read before the block is freed.
            void* next = NextOf(raw);
            ZuHeapFree(raw);
            raw = next;
        }
        mLists[slot] = nullptr;
    }
    mTotal = 0;
    mBlockCount = 0;
}

uint32_t ZuMemoryReusePool::GetBlockSize(const void* block)
{
    return ReadHeader(block).rounded;
}

int ZuGetPageSize()
{
    return sbos::GetPageSize();
}

uint64_t ZuGetAvailableMemory()
{
    sbos::MemoryStatus status;
    if (!sbos::GetMemoryStatus(&status))
        return 0;
    return std::min(status.availableVirtual, status.availablePhysical + status.availablePageFile);
}

namespace {

constexpr size_t RawSlot = sizeof(void*);

bool IsPowerOfTwo(size_t n)
{
    // Subtracting 1 flips the lowest set bit and those below it: 16 & 15 is 0, while 12 & 11
    // leaves 8.
    return n != 0 && (n & (n - 1)) == 0;
}

// Bytes of a raw block for size user bytes; false for an alignment that is
// not a power of two or a size past the address space.
bool AlignedBytes(size_t size, size_t alignment, size_t* bytes)
{
    return IsPowerOfTwo(alignment) && size <= SIZE_MAX - alignment - RawSlot &&
           ZuHeapBytes(size + alignment + RawSlot, 1, 1, bytes);
}

unsigned char* AlignedUser(void* raw, size_t alignment)
{
    // Skips room for the stored pointer, then rounds up. For raw 0x1008 and alignment 16, 0x101F
    // is cut to 0x1010, and the pointer fits in the 8 bytes before it.
    uintptr_t user = (reinterpret_cast<uintptr_t>(raw) + RawSlot + alignment - 1) & ~uintptr_t(alignment - 1);
    return reinterpret_cast<unsigned char*>(user);
}

void* StoreRaw(unsigned char* user, void* raw)
{
    // Copied bytewise, since an alignment below that of a pointer is allowed.
    std::memcpy(user - RawSlot, &raw, RawSlot);
    return user;
}

void* RawOfAligned(void* block)
{
    void* raw;
    std::memcpy(&raw, static_cast<unsigned char*>(block) - RawSlot, RawSlot);
    return raw;
}

} // namespace

void* ZuAlignedAlloc(size_t size, size_t alignment)
{
    size_t bytes = 0;
    if (!AlignedBytes(size, alignment, &bytes))
        return nullptr;
    void* raw = ZuHeapRealloc(nullptr, bytes);
    return raw ? StoreRaw(AlignedUser(raw, alignment), raw) : nullptr;
}

void* ZuAlignedRealloc(void* block, size_t size, size_t alignment)
{
    if (!block)
        return ZuAlignedAlloc(size, alignment);
    size_t bytes = 0;
    if (!AlignedBytes(size, alignment, &bytes))
        return nullptr;
    void* raw = RawOfAligned(block);
    ptrdiff_t offset = static_cast<unsigned char*>(block) - static_cast<unsigned char*>(raw);
    auto* moved = static_cast<unsigned char*>(ZuHeapRealloc(raw, bytes));
    if (!moved)
        return nullptr;
    // The heap kept the bytes at the old offset; they follow the alignment
    // before the raw address is stored, which may overlap them.
    unsigned char* user = AlignedUser(moved, alignment);
    // The new raw address may sit differently against the alignment. If the bytes were at offset 8
    // and the block moves to 0x2000, alignment 16 puts the user at 0x2010, so they shift to offset
    // 16; the two ranges can overlap.
    if (user - moved != offset)
        std::memmove(user, moved + offset, size);
    return StoreRaw(user, moved);
}

void ZuAlignedFree(void* block)
{
    if (block)
        ZuHeapFree(RawOfAligned(block));
}

uint64_t ZuRoundUpToPowerOfTwo(uint64_t value, uint64_t powerOfTwo)
{
    // Works only for a power of two, whose predecessor masks the low bits: 13 with 8 gives 20, cut
    // to 16. A multiple stays as it is.
    return (value + powerOfTwo - 1) & ~(powerOfTwo - 1);
}

uint64_t ZuLowBitMask(int n)
{
    if (n <= 0)
        return 0;
    // Shifting a 64-bit value by 64 is undefined, hence the separate case. For n = 5 the result is
    // 31.
    return n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
}
