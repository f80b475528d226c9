/*
 * Checks a pool that keeps freed blocks for reuse, using an allocator that records what the pool
 * asks of the heap. A reused block shows as the same address with no new request. Pools live in
 * one process-wide list that must be created first and that holds a default pool; tests without
 * the fixture begin by clearing it. The aligned allocation functions and small bit helpers are
 * checked at the end.
 */
#include "base/ZuMemoryReusePool.h"

#include "base/ZuHeapFailure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The C heap, counting what the pool asks of it.
struct CountingAlloc : ZuMemoryReusePool::IXAlloc
{
    ZuMemoryReusePool::ZuXAllocStd heap;
    std::vector<size_t> allocs;
    int frees = 0;
    bool fail = false;

    void* Alloc(size_t size) override
    {
        // Recorded before the failure switch is looked at, so refused requests are counted too.
        allocs.push_back(size);
        return fail ? nullptr : heap.Alloc(size);
    }
    void* Realloc(void* block, size_t size) override { return heap.Realloc(block, size); }
    void Free(void* block) override
    {
        ++frees;
        heap.Free(block);
    }
};

class PoolFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZuMemoryReusePool::CreatePoolList()); }
    void TearDown() override { ZuMemoryReusePool::DestroyAllPools(); }

    ZuMemoryReusePool& Default() { return *ZuMemoryReusePool::GetDefaultPool(); }
    CountingAlloc alloc;
};

TEST(ZuMemoryReusePool, NoPoolBeforeTheList)
{
    // The list is shared by the whole process, so whatever an earlier test left is cleared first.
    ZuMemoryReusePool::DestroyAllPools();
    EXPECT_EQ(ZuMemoryReusePool::GetDefaultPool(), nullptr);
    EXPECT_EQ(ZuMemoryReusePool::CreatePool(0x20000, 2, 0, 0), nullptr);
    EXPECT_EQ(ZuMemoryReusePool::DestroyAllPools(), 0);
}

TEST(ZuMemoryReusePool, UnlistedPoolOutlivesTheList)
{
    ZuMemoryReusePool::DestroyAllPools();
    // A granule exponent of 17 is refused here just as it is for listed pools.
    EXPECT_EQ(ZuMemoryReusePool::CreateUnlistedPool(0x20000, 17, 0, 0), nullptr);
    // No list will release this pool, so the static pointer keeps it reachable for the rest of the
    // run.
    static ZuMemoryReusePool* unlisted = ZuMemoryReusePool::CreateUnlistedPool(0x20000, 2, 0, 0);
    ASSERT_NE(unlisted, nullptr);
    void* block = unlisted->Alloc(100);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(ZuMemoryReusePool::CreatePoolList());
    // The one pool counted is the default that came with the list.
    EXPECT_EQ(ZuMemoryReusePool::DestroyAllPools(), 1);
    // Still usable: the list never held it.
    unlisted->Free(block);
    EXPECT_EQ(unlisted->Alloc(100), block);
    unlisted->Free(block);
    unlisted->Flush();
}

TEST_F(PoolFixture, SizesRoundToTheGranule)
{
    struct Case
    {
        size_t size;
        uint32_t rounded;
        bool kept;
    };
    // size + 1 + 7, up to a multiple of 4; kept below 131,072.
    const Case cases[] = {
        {0, 8, true},           {1, 12, true},          {4, 12, true},          {5, 16, true},
        {131060, 131068, true}, {131061, 131072, false}, {200000, 200008, false},
    };
    for (const Case& c : cases) {
        // A pool of the default's settings, empty for each case.
        ZuMemoryReusePool& pool = *ZuMemoryReusePool::CreatePool(0x20000, 2, 0, 0);
        alloc.allocs.clear();
        alloc.frees = 0;
        // A size of 5 needs 13 bytes and rounds to 16. 131,060 needs 131,068 and is kept, while
        // one byte more rounds to 131,072, reaches the maximum and goes back to the heap when
        // freed.
        void* block = pool.Alloc(alloc, c.size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(ZuMemoryReusePool::GetBlockSize(block), c.rounded) << c.size;
        EXPECT_EQ(alloc.allocs, std::vector<size_t>{c.rounded}) << c.size;
        // Fills all the bytes asked for, so a block with too little room behind its header would
        // be overrun.
        std::memset(block, 0xAB, c.size);
        pool.Free(alloc, block);
        EXPECT_EQ(alloc.frees, c.kept ? 0 : 1) << c.size;
        void* again = pool.Alloc(alloc, c.size);
        EXPECT_EQ(again == block, c.kept) << c.size;
        EXPECT_EQ(alloc.allocs.size(), c.kept ? 1u : 2u) << c.size;
        pool.Free(alloc, again);
        ZuMemoryReusePool::DestroyPool(&pool);
    }
}

TEST_F(PoolFixture, NearSizesShareAList)
{
    // Sizes 1 and 4 both round to 12 and so can trade blocks; size 5 rounds to 16 and needs its
    // own.
    void* one = Default().Alloc(alloc, 1);
    Default().Free(alloc, one);
    void* four = Default().Alloc(alloc, 4);
    EXPECT_EQ(four, one);
    void* five = Default().Alloc(alloc, 5);
    EXPECT_NE(five, one);
    EXPECT_EQ(Default().GetBlockCount(), 2);
    // Three allocations have led to only two heap blocks, because the second one reused the first.
    EXPECT_EQ(Default().GetTotal(), 12 + 16);
    Default().Free(alloc, four);
    Default().Free(alloc, five);
    EXPECT_EQ(Default().GetTotal(), 12 + 16) << "kept blocks still count";
}

TEST_F(PoolFixture, AlignedPoolPadsTheHeader)
{
    // The third argument is an exponent: 5 asks for 32-byte alignment.
    ZuMemoryReusePool* pool = ZuMemoryReusePool::CreatePool(0x1000, 2, 5, 0);
    ASSERT_NE(pool, nullptr);
    std::vector<void*> blocks;
    for (size_t size : {1, 7, 33, 100}) {
        void* block = pool->Alloc(alloc, size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u) << size;
        // For size 7 the sum is 46, which rounds to 48; for 33 it is exactly 72.
        EXPECT_EQ(ZuMemoryReusePool::GetBlockSize(block), ZuRoundUpToPowerOfTwo(size + 32 + 7, 4)) << size;
        blocks.push_back(block);
    }
    for (void* block : blocks)
        pool->Free(alloc, block);
    EXPECT_EQ(ZuMemoryReusePool::DestroyPool(pool), nullptr);
}

TEST_F(PoolFixture, LimitReturnsBlocksAboveIt)
{
    ZuMemoryReusePool* pool = ZuMemoryReusePool::CreatePool(0x100000, 2, 0, 0x200000);
    ASSERT_NE(pool, nullptr);
    // Five blocks of 524,288 bytes: 2,621,440 taken, above the limit.
    std::vector<void*> blocks;
    // The eight bytes taken off leave room for the header, so each block is exactly 524,288 bytes.
    // The limit equals four of them.
    for (int i = 0; i < 5; ++i)
        blocks.push_back(pool->Alloc(alloc, 524288 - 8));
    EXPECT_EQ(pool->GetTotal(), 5 * 524288);
    // The total is above the limit at this moment, so the block goes back to the heap and the
    // total falls to 2,097,152. The later frees find it at the limit, not above, and keep their
    // blocks.
    pool->Free(alloc, blocks[0]);
    EXPECT_EQ(alloc.frees, 1);
    EXPECT_EQ(pool->GetTotal(), 0x200000);
    for (int i = 1; i < 5; ++i)
        pool->Free(alloc, blocks[i]);
    EXPECT_EQ(alloc.frees, 1) << "at the limit blocks are kept";
    EXPECT_EQ(pool->GetBlockCount(), 4);
}

TEST_F(PoolFixture, ReallocKeepsTheBytes)
{
    void* fromNull = Default().Realloc(alloc, nullptr, 1);
    EXPECT_EQ(ZuMemoryReusePool::GetBlockSize(fromNull), 12u);
    Default().Free(alloc, fromNull);

    auto* bytes = static_cast<unsigned char*>(Default().Alloc(alloc, 64));
    for (int i = 0; i < 64; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    // The old pointer is given up on success, so the test goes on with the returned one; only the
    // first ten bytes are certain to survive the shrink.
    auto* smaller = static_cast<unsigned char*>(Default().Realloc(alloc, bytes, 10));
    ASSERT_NE(smaller, nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(smaller[i], i);
    auto* larger = static_cast<unsigned char*>(Default().Realloc(alloc, smaller, 4000));
    ASSERT_NE(larger, nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(larger[i], i);

    // Growing to 9000 has to ask the allocator for a new block, which now fails; the old block
    // stays the caller's and still has to be freed.
    alloc.fail = true;
    EXPECT_EQ(Default().Realloc(alloc, larger, 9000), nullptr);
    EXPECT_EQ(larger[9], 9) << "a failed reallocation leaves the block valid";
    alloc.fail = false;
    Default().Free(alloc, larger);
    // The extra 8 bytes would carry the size past 32 bits, where it would wrap round to a tiny
    // block.
    EXPECT_EQ(Default().Alloc(alloc, size_t(UINT32_MAX)), nullptr);
}

TEST_F(PoolFixture, FlushForgetsKeptBlocks)
{
    void* block = Default().Alloc(alloc, 100);
    Default().Free(alloc, block);
    Default().Flush();
    EXPECT_EQ(Default().GetTotal(), 0);
    EXPECT_EQ(Default().GetBlockCount(), 0);
    // Clears the record so that the count below covers the next request alone.
    alloc.allocs.clear();
    void* fresh = Default().Alloc(alloc, 100);
    EXPECT_EQ(alloc.allocs.size(), 1u) << "the kept block is not handed out again";
    Default().Free(alloc, fresh);
}

TEST_F(PoolFixture, DefaultPoolSurvivesDestroyPool)
{
    ZuMemoryReusePool* pool = &Default();
    // A refusal returns the pool itself, and null means it is gone, so callers can store the
    // result back in their pointer.
    EXPECT_EQ(ZuMemoryReusePool::DestroyPool(pool), pool);
    EXPECT_EQ(ZuMemoryReusePool::GetDefaultPool(), pool);
    EXPECT_EQ(Default().GetMaxBlockSize(), 0x20000);

    ZuMemoryReusePool* other = ZuMemoryReusePool::CreatePool(256, 2, 0, 0);
    ASSERT_NE(other, nullptr);
    void* kept = other->Alloc(16);
    other->Free(kept);
    EXPECT_EQ(ZuMemoryReusePool::DestroyPool(other), nullptr);
    EXPECT_EQ(ZuMemoryReusePool::DestroyPool(other), nullptr) << "no longer listed";

    ZuMemoryReusePool::CreatePool(256, 2, 0, 0);
    // Two are counted: the default pool and the one created just above.
    EXPECT_EQ(ZuMemoryReusePool::DestroyAllPools(), 2);
    EXPECT_EQ(ZuMemoryReusePool::GetDefaultPool(), nullptr);
}

TEST_F(PoolFixture, CreatePoolRefusesLayoutsItCannotHold)
{
    // Refused in turn are a maximum of zero, a granule exponent of 17 and an alignment exponent of
    // 9.
    EXPECT_EQ(ZuMemoryReusePool::CreatePool(0, 2, 0, 0), nullptr);
    EXPECT_EQ(ZuMemoryReusePool::CreatePool(4096, 17, 0, 0), nullptr);
    EXPECT_EQ(ZuMemoryReusePool::CreatePool(4096, 2, 9, 0), nullptr);
    {
        // Heap requests fail only inside this scope, so the null comes from the failed allocation
        // and not from the layout, which is valid.
        ZuHeapFailure failure;
        EXPECT_EQ(ZuMemoryReusePool::CreatePool(4096, 2, 0, 0), nullptr);
    }
    // A maximum that is not a multiple of the granule still keeps the size just below it.
    ZuMemoryReusePool* odd = ZuMemoryReusePool::CreatePool(10, 2, 0, 0);
    ASSERT_NE(odd, nullptr);
    // Size 0 still takes 8 bytes, the largest multiple of 4 below 10, so the block is kept and
    // handed out again.
    void* block = odd->Alloc(alloc, 0);
    odd->Free(alloc, block);
    EXPECT_EQ(odd->Alloc(alloc, 0), block);
    odd->Free(alloc, block);
}

TEST(ZuAlignedAlloc, AlignsAndKeepsBytesAcrossReallocation)
{
    for (size_t alignment : {1, 8, 64, 4096}) {
        auto* block = static_cast<unsigned char*>(ZuAlignedAlloc(100, alignment));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
        for (int i = 0; i < 100; ++i)
            block[i] = static_cast<unsigned char>(i);
        // The sizes grow, shrink and grow again. After the step to 50 only the first 50 bytes are
        // still defined, so no more than those are compared.
        for (size_t size : {5000, 50, 100000}) {
            block = static_cast<unsigned char*>(ZuAlignedRealloc(block, size, alignment));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
            for (int i = 0; i < 50; ++i)
                ASSERT_EQ(block[i], i) << alignment << " " << size;
        }
        ZuAlignedFree(block);
    }
    // An alignment has to be a power of two, which 24 is not. In the next call the size plus room
    // for aligning would overflow.
    EXPECT_EQ(ZuAlignedAlloc(10, 24), nullptr);
    EXPECT_EQ(ZuAlignedAlloc(SIZE_MAX - 8, 16), nullptr);
}

TEST(ZuMemoryFunctions, BitsPagesAndMemory)
{
    EXPECT_EQ(ZuRoundUpToPowerOfTwo(9, 4), 12u);
    EXPECT_EQ(ZuRoundUpToPowerOfTwo(12, 4), 12u);
    EXPECT_EQ(ZuRoundUpToPowerOfTwo(0, 16), 0u);
    EXPECT_EQ(ZuLowBitMask(0), 0u);
    EXPECT_EQ(ZuLowBitMask(3), 7u);
    // Shifting a 64-bit value by 64 is undefined in C++, so a full mask needs a case of its own.
    EXPECT_EQ(ZuLowBitMask(64), ~uint64_t(0));
    int page = ZuGetPageSize();
    EXPECT_GT(page, 0);
    // Clearing the lowest set bit leaves zero only for a power of two.
    EXPECT_EQ(page & (page - 1), 0);
    EXPECT_GT(ZuGetAvailableMemory(), 0u);
}

} // namespace
