/*
 * Checks that a handle to a plug stops resolving once the plug is destroyed, even after a new plug
 * takes over the same record. The handle tests go through real plugs and compare record and key,
 * since a reused record differs only by its key. The table tests drive serial numbering and block
 * growth on local tables, so their counts start from nothing.
 */
#include "objects/HdlZuObject.h"

#include "objects/ZuPlug.h"

#include <gtest/gtest.h>

#include <climits>

TEST(HdlZuObjectTest, EmptyHandleIsInvalid)
{
    HdlZuObject empty;
    HdlZuObject fromNull(nullptr);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_EQ(empty.QueryInterface(ZuInterfaceSelf), nullptr);
    EXPECT_TRUE(empty == fromNull);
    // Passes by returning normally: destroying through an empty handle must do nothing.
    empty.DestroyObject();
}

TEST(HdlZuObjectTest, StaleAfterDestroyAndAfterRecordReuse)
{
    ZuPlug* first = CreatePlug();
    HdlZuObject handle(first);
    HdlZuObject copy = handle;
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(handle.Get(), first);
    EXPECT_EQ(handle.QueryInterface(ZuInterfacePlug), first);
    EXPECT_TRUE(copy == handle);
    // A second handle of the same plug is the same handle.
    EXPECT_TRUE(HdlZuObject(first) == handle);

    first->Destroy();
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(handle.QueryInterface(ZuInterfacePlug), nullptr);
    // The plug is already gone, so this must not destroy it a second time.
    handle.DestroyObject();

    // Free records are reused last-freed first: the next plug takes the
    // same record under a new serial.
    ZuPlug* second = CreatePlug();
    HdlZuObject reused(second);
    EXPECT_EQ(reused.GetRecord(), handle.GetRecord());
    EXPECT_GT(reused.GetKey(), handle.GetKey());
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_FALSE(reused == handle);
    EXPECT_EQ(reused.Get(), second);

    // Counted while the second plug is alive, so the drop of one below is that plug alone.
    int live = ZuPlug::GetLiveCount();
    reused.DestroyObject();
    EXPECT_EQ(ZuPlug::GetLiveCount(), live - 1);
    EXPECT_FALSE(reused.IsValid());
}

TEST(HdlZuObjectTest, TableSerialsSkipTheDeadKeyAndWrap)
{
    ZuPlugHandleTable table;
    EXPECT_EQ(table.NextSerial(), 1);
    EXPECT_EQ(table.NextSerial(), 2);
    table.SetLastSerial(ZuPlugHandleDeadKey - 1);
    EXPECT_EQ(table.NextSerial(), ZuPlugHandleDeadKey + 1);
    // INT_MAX is still handed out; the serial after it restarts at 1 instead of overflowing.
    table.SetLastSerial(INT_MAX - 1);
    EXPECT_EQ(table.NextSerial(), INT_MAX);
    EXPECT_EQ(table.NextSerial(), 1);
    table.SetLastSerial(-7);
    EXPECT_EQ(table.NextSerial(), 1);
}

TEST(HdlZuObjectTest, TableGrowsByWholeBlocks)
{
    ZuPlugHandleTable table;
    table.EnableLocking();
    EXPECT_EQ(table.GetBlockCount(), 0);
    ZuPlugHandleRecord* first = table.Allocate(nullptr, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_key, 1);
    EXPECT_EQ(table.GetBlockCount(), 1);
    // Starts at 1 because the first record is already taken, so the loop exactly fills the first
    // block.
    for (int i = 1; i < ZuPlugHandleTable::BlockRecords; ++i)
        ASSERT_NE(table.Allocate(nullptr, i + 1), nullptr);
    EXPECT_EQ(table.GetBlockCount(), 1);
    ZuPlugHandleRecord* next = table.Allocate(nullptr, 99);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(table.GetBlockCount(), 2);
    EXPECT_EQ(next->m_key, 99);
}
