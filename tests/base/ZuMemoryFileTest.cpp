/*
 * Runs the file interface over a caller's fixed buffer and checks that no call reads or writes
 * past the size given to SetBuffer. The position moves between 0 and that size: seeks are clamped
 * to the range, while SetPosition refuses to leave it.
 */
#include "base/ZuMemoryFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ZuMemoryFileTest, SeekClampsAndSetPositionRefusesOutside)
{
    char bytes[10] = {};
    ZuMemoryFile file;
    ASSERT_TRUE(file.SetBuffer(bytes, sizeof bytes));
    struct Case
    {
        int origin;
        std::int64_t offset;
        std::int64_t from;
        std::int64_t expected;
    };
    // From the end the offset counts backwards: 10 - 3 = 7, and -4 would give 14, clamped to 10.
    // An unknown origin goes to 0 and drops the offset. The INT64 extremes would overflow if
    // simply added or negated.
    const Case cases[] = {
        {2, 3, 0, 7},   {1, 100, 5, 10}, {0, -5, 5, 0}, {1, -3, 5, 2},
        {9, 4, 5, 0},   {2, -4, 0, 10},  {1, INT64_MAX, 5, 10}, {2, INT64_MIN, 0, 10},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(file.SetPosition(c.from), 0);
        EXPECT_EQ(file.Seek(c.origin, c.offset), 0);
        EXPECT_EQ(file.Tell(), c.expected) << c.origin << " " << c.offset;
    }
    ASSERT_EQ(file.SetPosition(4), 0);
    EXPECT_EQ(file.SetPosition(11), -1);
    EXPECT_EQ(file.SetPosition(-1), -1);
    EXPECT_EQ(file.Tell(), 4);
    // The size itself is a valid position, one past the last byte.
    EXPECT_EQ(file.SetPosition(10), 0);
    EXPECT_TRUE(file.IsEndOfFile());
}

TEST(ZuMemoryFileTest, ReadsStopAtTheEndOfTheBuffer)
{
    char bytes[7] = {'a', 'b', '\n', 'c', 'd', 1, 2};
    ZuMemoryFile file;
    // Only five of the seven bytes are handed over; the last two would show up in a read that ran
    // too far.
    ASSERT_TRUE(file.SetBuffer(bytes, 5));
    char line[10];
    EXPECT_STREQ(file.ReadString(line, sizeof line), "ab\n");
    EXPECT_STREQ(file.ReadString(line, sizeof line), "cd");
    EXPECT_EQ(file.ReadString(line, sizeof line), nullptr);

    ASSERT_EQ(file.SetPosition(2), 0);
    int value = 9;
    // Too few bytes give 0, not the caller's value, and leave the position alone.
    EXPECT_EQ(file.ReadInt(&value, false), 0);   // 3 bytes left
    EXPECT_EQ(value, 9);
    EXPECT_EQ(file.Tell(), 2);
    char out[8];
    // With true it is all or nothing; with false the same request takes the three bytes that are
    // left.
    EXPECT_EQ(file.ReadExact(out, 4, true), 0);
    EXPECT_EQ(file.Tell(), 2);
    EXPECT_EQ(file.ReadExact(out, 4, false), 3);
    EXPECT_EQ(file.Read(out, 4), 0);
    char c = 'q';
    EXPECT_EQ(file.ReadChar(&c), 0);
    EXPECT_EQ(c, 'q');

    ASSERT_EQ(file.SetPosition(0), 0);
    EXPECT_STREQ(file.ReadString(line, 2), "a");
}

TEST(ZuMemoryFileTest, WritesNeverGrowTheBuffer)
{
    char bytes[6] = {'-', '-', '-', '-', '#', '#'};
    ZuMemoryFile file;
    // The two "#" lie outside the given size and must survive each write.
    ASSERT_TRUE(file.SetBuffer(bytes, 4));
    // Four of the five letters fit, and no terminator is added.
    file.Printf("%s", "hello");
    EXPECT_EQ(std::memcmp(bytes, "hell##", 6), 0);
    EXPECT_EQ(file.Write("x", 1), 0);
    ASSERT_EQ(file.SetPosition(2), 0);
    EXPECT_EQ(file.Write("XYZ", 3), 2);
    EXPECT_EQ(std::memcmp(bytes, "heXY##", 6), 0);
    EXPECT_EQ(file.Truncate(1), -1);
    EXPECT_EQ(file.IsError(), 0);
}

TEST(ZuMemoryFileTest, WithoutABufferNothingHappens)
{
    char bytes[4] = {1, 2, 3, 4};
    ZuMemoryFile file;
    EXPECT_FALSE(file.SetBuffer(nullptr, 4));
    char out[4] = {};
    int value = 3;
    EXPECT_FALSE(file.IsOpen());
    // Without a buffer this counts as the end, whereas a closed disk file answers false.
    EXPECT_TRUE(file.IsEndOfFile());
    EXPECT_EQ(file.Read(out, 4), 0);
    EXPECT_EQ(file.ReadInt(&value, false), 0);
    EXPECT_EQ(file.Write(bytes, 4), 0);
    EXPECT_EQ(file.ReadString(out, 4), nullptr);
    EXPECT_EQ(file.Seek(0, 1), -1);
    EXPECT_EQ(file.SetPosition(0), -1);

    ASSERT_TRUE(file.SetBuffer(bytes, 4));
    EXPECT_EQ(file.Read(nullptr, 4), 0);
    EXPECT_EQ(file.ReadInt(nullptr, false), 0);
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_FALSE(file.Rename(ZuString("a"), ZuString("b")));
    EXPECT_FALSE(file.Remove(ZuString("a")));
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Read(out, 4), 0);
    EXPECT_EQ(bytes[0], 1);   // the bytes stay the caller's
}

}  // namespace
