#include "objects/ZuNameHashTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int g_values[8];
void* Value(int i)
{
    return &g_values[i];
}

// Stores each text through MakeUnique and answers what was stored.
std::string Store(ZuNameHashTable& table, const char* text, int value = 0)
{
    const char* stored = table.MakeUnique(text, Value(value));
    return stored ? stored : "(null)";
}

} // namespace

TEST(ZuNameHashTableTest, NormalizeNameTrimsAndFindsTheNumber)
{
    struct Case
    {
        const char* text;
        const char* name;
        int suffix;
    } cases[] = {
        {"  Cube  ", "Cube", 4},       {"   ", "Default", 7},     {"", "Default", 7},
        {"Cube12", "Cube", 4},         {"12", "", 0},            {"clip.mp4", "clip.mp4", 8},
        {"clip.mp45", "clip.mp4", 8},  {"clip.mpg7", "clip.mpg7", 9}, {"a.sd2", "a.sd2", 5},
        {".mp4", ".mp4", 4},           {"x1.mp", "x1.mp", 5},    {"Cube 3", "Cube ", 5},
    };
    for (const Case& c : cases) {
        ZuString name;
        int suffix = -1;
        int length = NormalizeName(c.text, name, &suffix);
        EXPECT_EQ(length, name.GetLen()) << c.text;
        EXPECT_EQ(std::string(name.Left(suffix)), c.name) << c.text;
        EXPECT_EQ(suffix, c.suffix) << c.text;
    }
}

TEST(ZuNameHashTableTest, MakeUniqueNumbersTakenNames)
{
    ZuNameHashTable table(10, 64);
    EXPECT_EQ(Store(table, "Cube"), "Cube");
    EXPECT_EQ(Store(table, "Cube"), "Cube 1");
    EXPECT_EQ(Store(table, " Cube "), "Cube 2");
    EXPECT_EQ(Store(table, "cube"), "cube") << "a different case lands in another bucket";
    EXPECT_EQ(Store(table, "Cube1"), "Cube1");
    EXPECT_EQ(Store(table, "Cube1"), "Cube2");
    EXPECT_EQ(Store(table, "Node007"), "Node007");
    EXPECT_EQ(Store(table, "Node007"), "Node8");

    EXPECT_EQ(Store(table, "Light9"), "Light9");
    EXPECT_EQ(Store(table, "Light10"), "Light10");
    EXPECT_EQ(Store(table, "Light9"), "Light11");

    EXPECT_EQ(Store(table, "clip.mp4"), "clip.mp4");
    EXPECT_EQ(Store(table, "clip.mp4"), "clip.mp4 1") << "the digit after .mp is no counter";

    EXPECT_EQ(Store(table, "  "), "Default");
    EXPECT_EQ(Store(table, ""), "(null)");
    EXPECT_EQ(table.MakeUnique(nullptr, Value(0)), nullptr);
    EXPECT_EQ(Store(table, "  "), "Default 1");
}

TEST(ZuNameHashTableTest, NamesOfAnyLengthAndHugeNumbers)
{
    ZuNameHashTable table(4, 4);
    std::string longName(5000, 'n');
    EXPECT_EQ(Store(table, longName.c_str()), longName);
    EXPECT_EQ(Store(table, longName.c_str()), longName + " 1");
    EXPECT_EQ(table.Lookup((longName + " 1").c_str()), Value(0));

    // Too many digits to count on: the number stays part of the name.
    std::string huge = "Part" + std::string(40, '9');
    EXPECT_EQ(Store(table, huge.c_str()), huge);
    EXPECT_EQ(Store(table, huge.c_str()), huge + " 1");
    std::string big = "Part999999999999999999";
    EXPECT_EQ(Store(table, big.c_str()), big);
    EXPECT_EQ(Store(table, big.c_str()), "Part1000000000000000000") << "eighteen digits still count";
}

TEST(ZuNameHashTableTest, LookupIgnoresCaseOnlyWithinABucket)
{
    ZuNameHashTable two(0, 8);
    EXPECT_EQ(two.GetBucketCount(), 2);
    two.MakeUnique("cube", Value(1));
    EXPECT_EQ(two.Lookup("CUBE"), Value(1)) << "the sums differ by 128, an even number";
    EXPECT_EQ(two.Lookup("cube"), Value(1));

    ZuNameHashTable wide(10, 8);
    wide.MakeUnique("cube", Value(1));
    EXPECT_EQ(wide.Lookup("CUBE"), nullptr);
    EXPECT_EQ(wide.Lookup("cube"), Value(1));
    EXPECT_EQ(wide.Lookup(""), nullptr);
    EXPECT_EQ(wide.Lookup(nullptr), nullptr);
    EXPECT_EQ(wide.Lookup("cub"), nullptr);
}

TEST(ZuNameHashTableTest, RemoveReusesSlotAndBufferSpace)
{
    ZuNameHashTable table(10, 2);
    table.MakeUnique("First", Value(1));
    table.MakeUnique("Second", Value(2));
    int used = table.GetBufferUsed();
    const char* third = table.MakeUnique("Third", Value(3));
    table.Remove("Third");
    EXPECT_EQ(table.GetBufferUsed(), used);
    EXPECT_EQ(table.GetSlotCount(), 2);
    const char* again = table.Insert(Value(4), table.Hash("Fourth"), "Fourth", 6);
    EXPECT_EQ(again, third) << "the removed text's space is reused";
    EXPECT_STREQ(table.GetNameAt(2), "Fourth");

    table.Remove("First");
    EXPECT_STREQ(table.GetNameAt(0), ZuNameHashTable::EmptySpaceText);
    EXPECT_EQ(table.GetValueAt(0), nullptr);
    EXPECT_EQ(table.GetNameAt(3), nullptr);
    EXPECT_EQ(table.GetNameAt(-1), nullptr);
    EXPECT_EQ(table.Lookup("First"), nullptr);
    EXPECT_EQ(table.Lookup("Second"), Value(2));
    EXPECT_STREQ(table.FindValueText(Value(2)), "Second");
    EXPECT_EQ(table.FindValueText(Value(1)), nullptr);

    // Removing the texts at the end reclaims the space of the earlier removal.
    table.Remove("Fourth");
    table.Remove("Second");
    EXPECT_EQ(table.GetBufferUsed(), 0);
    EXPECT_EQ(table.GetSlotCount(), 0);
    EXPECT_EQ(Store(table, "First", 5), "First") << "a removed name is free again";
    EXPECT_EQ(table.GetSlotCount(), 1);
}

TEST(ZuNameHashTableTest, RemoveGoesByTextAndClearEmptiesEverything)
{
    ZuNameHashTable table(3, 1);
    for (int i = 0; i < 40; ++i)
        table.MakeUnique("Bone", Value(i % 8));
    EXPECT_EQ(table.GetSlotCount(), 40);
    EXPECT_EQ(table.Lookup("Bone 39"), Value(39 % 8));
    table.Remove("bone 7");
    EXPECT_EQ(table.Lookup("Bone 7"), nullptr);
    EXPECT_EQ(Store(table, "Bone"), "Bone 7");
    table.Remove("Nothing");
    EXPECT_EQ(table.GetSlotCount(), 40);

    table.Clear();
    EXPECT_EQ(table.GetSlotCount(), 0);
    EXPECT_EQ(table.GetBufferUsed(), 0);
    EXPECT_EQ(table.Lookup("Bone"), nullptr);
    EXPECT_EQ(Store(table, "Bone"), "Bone");
}
