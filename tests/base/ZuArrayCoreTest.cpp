/*
 * Checks the untyped growable array: how its count, its blocks of storage and its leftover bytes
 * change with each operation. The tests work through IntCore, whose blocks hold 16 items unless a
 * test asks otherwise, and compare returned values, contents and the storage address. Fill gives
 * known values, so a moved, stale or zeroed slot can be told by its number. Later tests refuse
 * memory through ZuHeapFailure or ask for sizes past the limits, and expect the array to stay as
 * it was.
 */
#include "base/ZuArrayCore.h"

#include "base/ZuHeap.h"
#include "base/ZuHeapFailure.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Core over 32-bit items, with helpers to fill and read them.
struct IntCore : ZuArrayCore
{
    explicit IntCore(int blockSize = 16) : ZuArrayCore(blockSize, sizeof(int32_t)) {}

    int Insert(int index, int32_t value) { return InsertAt(index, &value); }
    // Appends 1 to n after whatever is already there, so in a fresh core the item at index i is i
    // + 1.
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i)
            Insert(GetCount(), i + 1);
    }
    int32_t At(int index) const { return static_cast<const int32_t*>(GetData())[index]; }
    std::vector<int32_t> Items() const
    {
        return std::vector<int32_t>(static_cast<const int32_t*>(GetData()),
                                    static_cast<const int32_t*>(GetData()) + GetCount());
    }
    // True when every item slot from 'from' to the end of the storage is zero.
    bool ZeroFrom(int from) const
    {
        // Runs to the capacity rather than the count, so spare slots are checked as well.
        for (int i = from; i < GetCapacity(); ++i)
            if (At(i) != 0)
                return false;
        return true;
    }
};

TEST(ZuArrayCore, BlockAndElementSizesBelowOneBecomeOne)
{
    for (int size : {0, -5, 1}) {
        ZuArrayCore core(size, size);
        EXPECT_EQ(core.GetBlockSize(), 1) << size;
        EXPECT_EQ(core.GetElementSize(), 1) << size;
        EXPECT_EQ(core.GetCount(), 0);
        EXPECT_EQ(core.GetBlockCount(), 0);
        EXPECT_EQ(core.GetData(), nullptr);
        char c = 'x';
        EXPECT_EQ(core.InsertAt(0, &c), 0);
        EXPECT_EQ(core.InsertAt(1, &c), 1);
        EXPECT_EQ(core.GetBlockCount(), 2) << "one item per block";
    }
}

TEST(ZuArrayCore, InsertionGrowsByOneBlockPerOverflow)
{
    IntCore core;
    for (int i = 1; i <= 48; ++i) {
        core.Insert(core.GetCount(), i);
        // The expected capacity rounds i up to whole blocks: insertion 16 gives 31 / 16 * 16 = 16,
        // and insertion 17 gives 32 / 16 * 16 = 32.
        EXPECT_EQ(core.GetCapacity(), (i + 15) / 16 * 16) << "after insertion " << i;
    }
    EXPECT_EQ(core.GetBlockCount(), 3);
    for (int i = 0; i < 48; ++i)
        ASSERT_EQ(core.At(i), i + 1);
}

TEST(ZuArrayCore, InsertAtClampsToTheEndAndMovesItemsUp)
{
    IntCore core;
    core.Fill(3);
    // Index 100 lies past the three items, so the item goes to the end and the result is 3, the
    // index it really got.
    EXPECT_EQ(core.Insert(100, 9), 3);
    EXPECT_EQ(core.Items(), (std::vector<int32_t>{1, 2, 3, 9}));
    EXPECT_EQ(core.Insert(0, 7), 0);
    EXPECT_EQ(core.Items(), (std::vector<int32_t>{7, 1, 2, 3, 9}));
    EXPECT_EQ(core.Insert(2, 8), 2);
    EXPECT_EQ(core.Items(), (std::vector<int32_t>{7, 1, 8, 2, 3, 9}));
}

TEST(ZuArrayCore, InsertAtRefusesANegativeIndex)
{
    IntCore core;
    core.Fill(2);
    EXPECT_EQ(core.Insert(-1, 9), -1);
    EXPECT_EQ(core.Items(), (std::vector<int32_t>{1, 2}));
}

TEST(ZuArrayCore, InsertAtCopiesAnItemOfItsOwnStorageAcrossGrowth)
{
    IntCore core;
    // Sixteen items fill the only block, so the next insertion has to grow the storage while its
    // source pointer still points into the old one. The value 4 must arrive at index 0, and the
    // original must move from index 3 to 4.
    core.Fill(16);
    const void* fourth = static_cast<const int32_t*>(core.GetData()) + 3;
    EXPECT_EQ(core.InsertAt(0, fourth), 0);
    EXPECT_EQ(core.GetCapacity(), 32);
    EXPECT_EQ(core.At(0), 4);
    EXPECT_EQ(core.At(4), 4);

    // Within the capacity, the item moves up with the items behind the index.
    const void* second = static_cast<const int32_t*>(core.GetData()) + 1;
    EXPECT_EQ(core.InsertAt(1, second), 1);
    EXPECT_EQ(core.At(1), 1);
}

TEST(ZuArrayCore, RemoveAtMovesItemsDownAndKeepsTheStorage)
{
    IntCore core;
    core.Fill(17);
    void* data = core.GetData();
    // RemoveAt returns the count that is left: 16 of 17, then 15. An index outside the items
    // changes nothing and returns the current count.
    EXPECT_EQ(core.RemoveAt(16), 16);
    EXPECT_EQ(core.RemoveAt(0), 15);
    EXPECT_EQ(core.At(0), 2);
    EXPECT_EQ(core.At(14), 16);
    EXPECT_EQ(core.GetCapacity(), 32);
    EXPECT_EQ(core.GetData(), data);
    EXPECT_EQ(core.At(15), 16) << "a stale copy stays behind the end";

    for (int outside : {-1, 15, 1000})
        EXPECT_EQ(core.RemoveAt(outside), 15) << outside;
}

TEST(ZuArrayCore, AddMultipleZeroFillsWholeBlocks)
{
    IntCore core;
    // The result is the number of items added, not an index, and adding none allocates nothing.
    EXPECT_EQ(core.AddMultiple(0), 0);
    EXPECT_EQ(core.GetData(), nullptr);

    EXPECT_EQ(core.AddMultiple(3), 3);
    EXPECT_EQ(core.GetCount(), 3);
    EXPECT_EQ(core.GetBlockCount(), 1);
    EXPECT_TRUE(core.ZeroFrom(0));

    core.Insert(3, 5);
    // The 4 items and 30 new ones make 34, which needs three blocks of 16. ZeroFrom(4) then covers
    // the new items and the spare slots up to 47.
    EXPECT_EQ(core.AddMultiple(30), 30);
    EXPECT_EQ(core.GetCount(), 34);
    EXPECT_EQ(core.GetBlockCount(), 3);
    EXPECT_EQ(core.At(3), 5);
    EXPECT_TRUE(core.ZeroFrom(4));
}

TEST(ZuArrayCore, ResizeKeepsStorageWhenShrinkingAndZeroesWhenGrowing)
{
    IntCore core;
    core.Fill(20);
    void* data = core.GetData();
    core.Resize(2);
    EXPECT_EQ(core.GetCount(), 2);
    EXPECT_EQ(core.GetCapacity(), 32);
    EXPECT_EQ(core.GetData(), data);
    // Slots 2 to 4 held 3, 4 and 5 before the shrink, so the zeroes show that growing does not
    // bring old items back.
    core.Resize(5);
    EXPECT_EQ(core.Items(), (std::vector<int32_t>{1, 2, 0, 0, 0}));
}

TEST(ZuArrayCore, SetCountFitsTheStorageToWholeBlocks)
{
    IntCore empty;
    EXPECT_EQ(empty.SetCount(0), 0);
    EXPECT_EQ(empty.GetBlockCount(), 1) << "even a count of 0 holds one block";
    EXPECT_TRUE(empty.ZeroFrom(0));

    IntCore core;
    core.Fill(40);
    // Forty items took three blocks; unlike Resize, SetCount gives back the blocks it no longer
    // needs, but keeps one.
    EXPECT_EQ(core.SetCount(0), 0);
    EXPECT_EQ(core.GetBlockCount(), 1);
    EXPECT_TRUE(core.ZeroFrom(0));

    core.Fill(3);
    EXPECT_EQ(core.SetCount(20), 20);
    EXPECT_EQ(core.GetBlockCount(), 2);
    EXPECT_EQ(core.At(2), 3);
    EXPECT_TRUE(core.ZeroFrom(3));
}

TEST(ZuArrayCore, SetCountWithinTheBlocksZeroesOnlyWhenShrinking)
{
    IntCore core;
    core.Fill(5);
    // Leaves the value 5 behind in slot 4, which the following SetCount(5) takes back into use
    // without clearing it.
    core.RemoveAt(4);
    EXPECT_EQ(core.SetCount(5), 5);
    EXPECT_EQ(core.At(4), 5) << "an item back in use keeps its old bytes";

    EXPECT_EQ(core.SetCount(2), 2);
    EXPECT_TRUE(core.ZeroFrom(2));
    EXPECT_EQ(core.GetBlockCount(), 1);
}

TEST(ZuArrayCore, SetCapacityFitsTheStorage)
{
    IntCore core;
    core.Fill(10);
    EXPECT_EQ(core.SetCapacity(0), 16) << "0 changes nothing";
    EXPECT_EQ(core.SetCapacity(-3), 16);

    EXPECT_EQ(core.SetCapacity(40), 48);
    EXPECT_EQ(core.GetCount(), 10);
    EXPECT_TRUE(core.ZeroFrom(10));

    // Twelve slots still have room for the 10 items, so only the spare blocks go: 48 shrinks to
    // 16.
    EXPECT_EQ(core.SetCapacity(12), 16);
    EXPECT_EQ(core.GetCount(), 10);

    // A capacity below the count cuts the items to 4, though the storage itself still rounds up to
    // a whole block of 16.
    EXPECT_EQ(core.SetCapacity(4), 16);
    EXPECT_EQ(core.GetCount(), 4);
    EXPECT_EQ(core.At(3), 4);
    EXPECT_TRUE(core.ZeroFrom(4));
}

TEST(ZuArrayCore, ClearThenInsertWorksLikeAFreshArray)
{
    IntCore core(4);
    core.Fill(9);
    core.Clear();
    EXPECT_EQ(core.GetCount(), 0);
    EXPECT_EQ(core.GetBlockCount(), 0);
    EXPECT_EQ(core.GetData(), nullptr);
    EXPECT_EQ(core.GetBlockSize(), 4);
    EXPECT_EQ(core.GetElementSize(), 4);
    // Clear dropped the items and the storage but kept both sizes, so index 5 is clamped to 0 and
    // the first new block holds 4 items.
    EXPECT_EQ(core.Insert(5, 7), 0);
    EXPECT_EQ(core.GetCapacity(), 4);
    // ResetCount drops only the items; the block stays for reuse.
    core.ResetCount();
    EXPECT_EQ(core.GetCount(), 0);
    EXPECT_EQ(core.GetCapacity(), 4);
    EXPECT_FALSE(core.IsValidIndex(0));
}

TEST(ZuArrayCore, RefusedReallocationKeepsTheItemsAndTheStorage)
{
    struct Case
    {
        const char* name;
        int (*act)(IntCore&);
        int expected;
    };
    // Each method reports a refusal in its own way: -1, 0 items added, or the unchanged count or
    // capacity of 32.
    const Case cases[] = {
        {"InsertAt", [](IntCore& c) { return c.Insert(0, 99); }, -1},
        {"AddMultiple", [](IntCore& c) { return c.AddMultiple(1); }, 0},
        {"Resize", [](IntCore& c) { c.Resize(33); return c.GetCount(); }, 32},
        {"SetCount up", [](IntCore& c) { return c.SetCount(40); }, -1},
        {"SetCount down", [](IntCore& c) { return c.SetCount(0); }, -1},
        {"SetCapacity up", [](IntCore& c) { return c.SetCapacity(100); }, 32},
        {"SetCapacity down", [](IntCore& c) { return c.SetCapacity(5); }, 32},
    };
    for (const Case& test : cases) {
        IntCore core;
        // Exactly two full blocks, so every growing case needs more memory. The two shrinking
        // cases fit into one block and must survive a refused reallocation too.
        core.Fill(32);
        std::vector<int32_t> before = core.Items();
        void* data = core.GetData();
        {
            ZuHeapFailure failure;
            EXPECT_EQ(test.act(core), test.expected) << test.name;
        }
        EXPECT_EQ(core.Items(), before) << test.name;
        EXPECT_EQ(core.GetData(), data) << test.name;
        EXPECT_EQ(core.GetBlockCount(), 2) << test.name;
    }
}

TEST(ZuArrayCore, SizesPastTheLimitsAreRefusedWithoutAllocating)
{
    IntCore core(1);
    core.Fill(1);
    // With one item per block no rounding is involved: the count of 1 plus INT_MAX is itself too
    // large.
    EXPECT_EQ(core.AddMultiple(INT_MAX), 0);
    EXPECT_EQ(core.AddMultiple(-4), 0);
    EXPECT_EQ(core.GetCount(), 1);

    IntCore blocks;
    // Rounding 2147483647 up to a multiple of 16 gives 2147483648, one more than an int can hold.
    EXPECT_EQ(blocks.SetCount(INT_MAX), -1) << "whole blocks would pass INT_MAX items";
    EXPECT_EQ(blocks.SetCount(-1), -1);
    EXPECT_EQ(blocks.SetCapacity(INT_MAX), 0);
    EXPECT_EQ(blocks.GetData(), nullptr);

    size_t bytes = 0;
    // The first product passes SIZE_MAX through its factor of 3, and the second is 2 to the power
    // 70. The last call multiplies all three numbers: 3 * 5 * 7 = 105.
    EXPECT_FALSE(ZuHeapBytes(SIZE_MAX / 2, 3, 1, &bytes));
    EXPECT_FALSE(ZuHeapBytes(size_t(1) << 40, size_t(1) << 30, 1, &bytes));
    EXPECT_TRUE(ZuHeapBytes(3, 5, 7, &bytes));
    EXPECT_EQ(bytes, 105u);
}

} // namespace
