/*
 * Takes blocks out of the stack and puts them back, checking order, alignment and count, first
 * from one thread and then from two. The blocks a test holds are returned before its stack goes
 * away. GetCount covers the blocks lying in the stack, not those handed out.
 */
#include "base/ZuFixedBlockStack.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

TEST(ZuFixedBlockStack, PopsWhatWasPushedLastFirst)
{
    ZuFixedBlockStack stack(32, 3, 0, false);
    EXPECT_EQ(stack.GetCount(), 3);
    std::set<void*> blocks;
    for (int i = 0; i < 3; ++i)
        blocks.insert(stack.Pop());
    EXPECT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks.count(nullptr), 0u);
    EXPECT_EQ(stack.GetCount(), 0);
    // With the last argument false an empty stack gives null instead of making a block.
    EXPECT_EQ(stack.Pop(), nullptr);
    void* a = *blocks.begin();
    void* b = *blocks.rbegin();
    stack.Push(a);
    stack.Push(b);
    EXPECT_EQ(stack.Pop(), b);
    EXPECT_EQ(stack.Pop(), a);
    for (void* block : blocks)
        stack.Push(block);
    EXPECT_EQ(stack.GetCount(), 3);
}

TEST(ZuFixedBlockStack, MakesAlignedBlocksWhenEmpty)
{
    ZuFixedBlockStack stack(0, 0, 0, false);
    EXPECT_EQ(stack.GetBlockSize(), 0u);
    ASSERT_TRUE(stack.Preallocate(100, 2, 64, true));
    std::vector<void*> blocks;
    // Two blocks come from the preallocation and the third is made on demand; all must meet the
    // 64-byte alignment.
    for (int i = 0; i < 3; ++i) {
        blocks.push_back(stack.Pop());
        ASSERT_NE(blocks.back(), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks.back()) % 64, 0u);
    }
    EXPECT_EQ(stack.GetCount(), 0) << "a block made when empty is not counted";
    for (void* block : blocks)
        stack.Push(block);
    EXPECT_EQ(stack.GetCount(), 3);
    stack.FreeAll();
    EXPECT_EQ(stack.GetCount(), 0);
    // FreeAll also ends the making of blocks on demand, which was on until then.
    EXPECT_EQ(stack.Pop(), nullptr);
}

TEST(ZuFixedBlockStack, ConcurrentPushAndPopLoseNothing)
{
    ZuFixedBlockStack stack(16, 64, 0, false);
    auto churn = [&] {
        for (int i = 0; i < 20000; ++i)
            if (void* block = stack.Pop())
                stack.Push(block);
    };
    std::thread first(churn), second(churn);
    first.join();
    second.join();
    EXPECT_EQ(stack.GetCount(), 64);
    std::set<void*> blocks;
    // Counting distinct addresses catches a block that was lost or linked in twice, which the
    // counter alone could miss.
    while (void* block = stack.Pop())
        blocks.insert(block);
    EXPECT_EQ(blocks.size(), 64u);
    for (void* block : blocks)
        stack.Push(block);
}

} // namespace
