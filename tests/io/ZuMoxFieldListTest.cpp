/*
 * Tests the parsing of binary field lists from blocks built by hand in memory. Small helpers
 * encode single values, Block strings them into records with absolute end offsets, and MemoryList
 * opens the bytes as a stream with a ZuMoxFieldList over it. The tests parse the list, look up
 * entries by name and read values from their instances, going down into nested blocks through
 * child lists. Other cases damage a length, a count or an offset and expect the parse to fail
 * without a value being handed out.
 */
#include "io/ZuMoxFieldList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/ZuChainedFile.h"

using namespace moxsdk_2005_08_beta1;

namespace {

std::string U32(std::uint32_t value)
{
    // Copies the bytes in the order of the host.
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

std::string IntValue(int value)
{
    // A type letter followed by the raw value, so an int takes 5 bytes; several offsets below
    // count on that.
    return "I" + U32(static_cast<std::uint32_t>(value));
}

std::string DoubleValue(double value)
{
    return "D" + std::string(reinterpret_cast<const char*>(&value), 8);
}

std::string StringValue(const std::string& text)
{
    // The length goes before the text and no zero byte follows it.
    return "S" + U32(static_cast<std::uint32_t>(text.size())) + text;
}

// Records of one block laid out from an absolute position; each end offset
// can be bent to make a record lie.
class Block
{
public:
    explicit Block(std::size_t base) : m_base(base) {}
    // Appends a 13-byte header (end offset, value count, value length, name length), then the
    // name, the values and the nested block. At base 0, Add("A", 1, IntValue(1)) ends at 13 + 1 +
    // 5 = 19. The name length is one byte, so names stay below 256 characters.
    Block& Add(const std::string& name, std::uint32_t count, const std::string& values, const std::string& nested = "",
               std::int64_t endShift = 0)
    {
        // End offsets count from the start of the stream, so a nested Block must be built with the
        // position where it will finally lie.
        std::size_t start = m_base + m_bytes.size();
        std::size_t end = start + 13 + name.size() + values.size() + nested.size();
        m_bytes += U32(static_cast<std::uint32_t>(end + endShift)) + U32(count) +
                   U32(static_cast<std::uint32_t>(values.size())) + std::string(1, static_cast<char>(name.size())) +
                   name + values + nested;
        return *this;
    }
    // Position where the name of the next record will start, just after its header.
    std::size_t Next() const { return m_base + m_bytes.size() + 13; }
    // Closes the block with a null record, a header of 13 zero bytes; Open leaves it out to build
    // a block without an end.
    std::string Bytes() const { return m_bytes + std::string(13, '\0'); }
    std::string Open() const { return m_bytes; }

private:
    std::size_t m_base;
    std::string m_bytes;
};

// A list over bytes held in memory, the block starting at offset 0.
class MemoryList
{
public:
    explicit MemoryList(const std::string& bytes, std::int64_t limit = -1) : m_bytes(bytes.begin(), bytes.end())
    {
        // Keeps the buffer from being empty when no bytes are given, and has to happen before
        // OpenMemory because growing the vector could move the data. The extra byte is not counted
        // in the size passed on.
        m_bytes.push_back(0);
        m_stream.OpenMemory(m_bytes.data(), static_cast<int>(bytes.size()));
        // Without a limit the block may reach to the end of the bytes.
        list = new ZuMoxFieldList(&m_stream, 0, limit < 0 ? static_cast<std::int64_t>(bytes.size()) : limit, true,
                                  false);
    }
    // The list goes first, while the stream and the bytes it reads from still exist.
    ~MemoryList() { delete list; }
    ZuMoxFieldList* list;

private:
    std::vector<char> m_bytes;
    ZuChainedFile m_stream{0, nullptr, 0, true};
};

TEST(ZuMoxFieldInstance, ValuesAreReadInPlaceAndBounded)
{
    std::string mixed = IntValue(-5) + DoubleValue(2.5) + StringValue("abc") + "C" + std::string(1, 'z');
    ZuMoxFieldInstance instance;
    ASSERT_TRUE(instance.BuildValueIndex(4, static_cast<int>(mixed.size()), mixed.data(), false, false));
    EXPECT_EQ(instance.GetValueCount(), 4);
    EXPECT_EQ(instance.GetType(0), 'I');
    EXPECT_EQ(instance.GetInt(0), -5);
    EXPECT_EQ(instance.GetDouble(1), 2.5);
    EXPECT_EQ(instance.GetFloat(1), 2.5f);
    // The byte after "abc" is the code of the next value and not a zero, yet the string must end
    // there.
    EXPECT_STREQ(instance.GetString(2), "abc");
    EXPECT_EQ(instance.GetChar(3), 'z');
    // The four bytes after the last code pass the list: the missing ones are 0.
    EXPECT_EQ(instance.GetInt(3), 'z');
    EXPECT_EQ(instance.GetInt64(3), 'z');
    // Starts at -1 so that the 0 below proves the refused call has set it.
    int length = -1;
    // A double read as a length points far beyond the list: refused.
    EXPECT_EQ(instance.GetBytes(1, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(instance.GetString(0), "");
    // Indexes outside 0 to 3 read as 0 and must not touch memory; the type of a missing value
    // reads as 'S'.
    EXPECT_EQ(instance.GetInt(4), 0);
    EXPECT_EQ(instance.GetInt(-1), 0);
    EXPECT_EQ(instance.GetType(4), 'S');
}

TEST(ZuMoxFieldInstance, LongMixedListsReadInAnyOrder)
{
    std::string values;
    constexpr int count = 300;
    // Strings of 0 to 6 letters stand among the ints, so the place of a value cannot be worked out
    // from its index alone.
    for (int i = 0; i < count; ++i)
        values += i % 3 ? IntValue(i) : StringValue(std::string(static_cast<std::size_t>(i % 7), 'a' + i % 26));
    ZuMoxFieldInstance instance;
    ASSERT_TRUE(instance.BuildValueIndex(count, static_cast<int>(values.size()), values.data(), false, false));
    std::vector<const char*> texts(count);
    // The first pass reads forwards and the second backwards, so reading one value must not spoil
    // its neighbours.
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < count; ++k) {
            int i = pass ? count - 1 - k : k;
            if (i % 3) {
                ASSERT_EQ(instance.GetInt(i), i);
                ASSERT_EQ(instance.GetType(i), 'I');
            } else {
                const char* text = instance.GetString(i);
                ASSERT_EQ(std::string(text), std::string(static_cast<std::size_t>(i % 7), 'a' + i % 26));
                // The same text comes back, where it was.
                if (pass) {
                    // Equal pointers, not just equal text: a pointer handed out earlier stays good
                    // while other values are read.
                    ASSERT_EQ(text, texts[i]);
                }
                texts[i] = text;
            }
        }
}

TEST(ZuMoxFieldInstance, LyingValueListsAreRefused)
{
    const struct
    {
        const char* what;
        // Passed as the claimed number of values. A value needs at least its code byte, so
        // 0x7FFFFFFF can be refused for a list of 5 bytes.
        int count;
        std::string values;
    } cases[] = {
        {"unknown code", 2, IntValue(1) + "Q" + U32(0)},
        {"count beyond the list", 3, IntValue(1) + IntValue(2)},
        {"count beyond any list", 0x7FFFFFFF, IntValue(1)},
        {"string passing the list", 1, "S" + U32(100) + "abc"},
        {"string length overflowing", 1, "S" + U32(0xFFFFFFFF) + "abc"},
        {"cut body", 1, std::string("D\1\2\3", 4)},
        {"cut length", 1, std::string("R\1", 2)},
        {"negative count", -1, IntValue(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZuMoxFieldInstance instance;
        EXPECT_FALSE(instance.BuildValueIndex(c.count, static_cast<int>(c.values.size()), c.values.data(), false, false));
        // Nothing is kept from a refused list, even where the first value was sound, as in the
        // case with the unknown code "Q" after an int.
        EXPECT_EQ(instance.GetValueCount(), 0);
        EXPECT_EQ(instance.GetInt(0), 0);
    }
}

TEST(ZuMoxFieldInstance, ObjectNamesAreRebuilt)
{
    const struct
    {
        // The explicit lengths are needed because the stored names contain a zero byte. Bytes 0
        // and 1 between two parts swap them around "::", while a zero followed by something else
        // just ends the name.
        std::string stored, read;
    } cases[] = {
        {std::string("Cube\0\1Model", 11), "Model::Cube"},
        {std::string("\0\1Model", 7), "Model::"},
        {std::string("Cube\0\1", 6), "::Cube"},
        {std::string("Cube\0\2Model", 11), "Cube"},
        {std::string("Cube\0", 5), "Cube"},
        {"no marker", "no marker"},
    };
    for (const auto& c : cases) {
        // The two marker bytes become "::", so the result is no longer than the input:
        // "Cube\0\1Model" and "Model::Cube" both have 11 characters, and one byte is added for the
        // final zero.
        std::vector<char> out(c.stored.size() + 1);
        ZuMoxRestoreObjectName(c.stored.data(), static_cast<int>(c.stored.size()), out.data());
        EXPECT_STREQ(out.data(), c.read.c_str());
    }
}

TEST(ZuMoxFieldList, FieldsOfOneNameAreInstancesInFileOrder)
{
    MemoryList file(Block(0).Add("A", 1, IntValue(1)).Add("b", 1, IntValue(2)).Add("a", 1, IntValue(3)).Bytes());
    ASSERT_TRUE(file.list->Parse());
    // Names match without regard to case, so "A" and "a" share an entry and three records give two
    // entries.
    EXPECT_EQ(file.list->GetEntryCount(), 2);
    ZuMoxFieldEntry* entry = file.list->FindEntry("A");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->GetInstanceCount(), 2);
    EXPECT_EQ(entry->GetInstance(0)->GetInt(0), 1);
    EXPECT_EQ(entry->GetInstance(1)->GetInt(0), 3);
    // Entries stand in the order in which their names first appear.
    EXPECT_EQ(file.list->FindEntry("B"), file.list->GetEntryAt(1));
    // Three records of 19 bytes and the null record of 13 put the end at 70.
    EXPECT_EQ(file.list->GetEndPosition(), static_cast<std::int64_t>(Block(0)
                                                                          .Add("A", 1, IntValue(1))
                                                                          .Add("b", 1, IntValue(2))
                                                                          .Add("a", 1, IntValue(3))
                                                                          .Bytes()
                                                                          .size()));
}

TEST(ZuMoxFieldList, ManyNamesAreIndexedOnce)
{
    Block block(0);
    // Large enough that a search through all names for each new record would be slow.
    constexpr int count = 20000;
    for (int i = 0; i < count; ++i)
        block.Add("Field" + std::to_string(i), 1, IntValue(i));
    MemoryList file(block.Bytes());
    ASSERT_TRUE(file.list->Parse());
    EXPECT_EQ(file.list->GetEntryCount(), count);
    for (int i = 0; i < count; i += 997)
        EXPECT_EQ(file.list->FindEntry(("FIELD" + std::to_string(i)).c_str())->GetInstance(0)->GetInt(0), i);
}

TEST(ZuMoxFieldList, NestedBlocksShareTheParentsBuffer)
{
    std::size_t start = 13 + 5 + 5;  // the "Outer" record's header, name and one int
    // Based at 23, where the nested block lies in the finished file, so that its end offsets are
    // right.
    std::string inner = Block(start).Add("Inner", 1, IntValue(42)).Bytes();
    MemoryList file(Block(0).Add("Outer", 1, IntValue(7), inner).Add("Next", 0, "").Bytes());
    ASSERT_TRUE(file.list->Parse());
    ZuMoxFieldInstance* outer = file.list->FindEntry("outer")->GetInstance(0);
    EXPECT_EQ(outer->GetBlockOffset(), static_cast<std::int64_t>(start));
    // An offset of 0 means no nested block; a real one cannot start there because its record's
    // header comes first.
    EXPECT_EQ(file.list->FindEntry("Next")->GetInstance(0)->GetBlockOffset(), 0);
    // The parent owns the child list, so it is released with DestroyChild and not deleted.
    ZuMoxFieldList* child = file.list->CreateChild(outer->GetBlockOffset(), outer->GetBlockLimit());
    ASSERT_TRUE(child->Parse());
    EXPECT_EQ(child->GetDepth(), 1);
    EXPECT_EQ(child->FindEntry("Inner")->GetInstance(0)->GetInt(0), 42);
    file.list->DestroyChild();
}

// A level keeps room for its own values and a little more: inner blocks
// too large for what is left read into buffers of their own, at any depth.
TEST(ZuMoxFieldList, BlocksLargerThanTheRoomLeftReadIntoTheirOwn)
{
    // Half as large again as the room, so this value alone cannot fit into what the parent keeps
    // free.
    const std::string big(std::size_t(ZuMoxFieldList::kInnerBlockRoom * 3 / 2), 'b');
    const std::string deep(std::size_t(ZuMoxFieldList::kInnerBlockRoom + 7), 'd');
    std::size_t outerStart = 13 + 5 + 5;
    Block outer(outerStart);
    outer.Add("Big", 1, StringValue(big)).Add("Small", 1, IntValue(3));
    // Has to be worked out after "Big" and "Small" are in place and before "Inner" is added, since
    // Next() moves with each record.
    std::size_t innerStart = outer.Next() + 5 + 5;  // "Inner" and one int
    std::string inner = Block(innerStart).Add("Deep", 1, StringValue(deep)).Add("Last", 1, IntValue(9)).Bytes();
    outer.Add("Inner", 1, IntValue(8), inner);
    MemoryList file(Block(0).Add("Outer", 1, IntValue(7), outer.Bytes()).Add("After", 1, IntValue(5)).Bytes());
    ASSERT_TRUE(file.list->Parse());
    // The outer level must step over the large nested block to reach the record behind it.
    EXPECT_EQ(file.list->FindEntry("After")->GetInstance(0)->GetInt(0), 5);
    ZuMoxFieldInstance* at = file.list->FindEntry("Outer")->GetInstance(0);
    ASSERT_EQ(at->GetBlockOffset(), static_cast<std::int64_t>(outerStart));
    ZuMoxFieldList* child = file.list->CreateChild(at->GetBlockOffset(), at->GetBlockLimit());
    ASSERT_TRUE(child->Parse());
    EXPECT_EQ(child->FindEntry("Big")->GetInstance(0)->GetString(0), big);
    EXPECT_EQ(child->FindEntry("Small")->GetInstance(0)->GetInt(0), 3);
    at = child->FindEntry("Inner")->GetInstance(0);
    EXPECT_EQ(at->GetInt(0), 8);
    ASSERT_EQ(at->GetBlockOffset(), static_cast<std::int64_t>(innerStart));
    ZuMoxFieldList* grandchild = child->CreateChild(at->GetBlockOffset(), at->GetBlockLimit());
    ASSERT_TRUE(grandchild->Parse());
    EXPECT_EQ(grandchild->FindEntry("Deep")->GetInstance(0)->GetString(0), deep);
    EXPECT_EQ(grandchild->FindEntry("Last")->GetInstance(0)->GetInt(0), 9);
    // The innermost list goes first, then the one that owns it.
    child->DestroyChild();
    file.list->DestroyChild();
    // The parent's values must still be readable after its children and their buffers are gone.
    EXPECT_EQ(file.list->FindEntry("Outer")->GetInstance(0)->GetInt(0), 7);
}

TEST(ZuMoxFieldList, LyingOffsetsFailTheParse)
{
    const struct
    {
        const char* what;
        // A shift of -2 moves the end from 19 to 17, inside the values at 14 to 18; 1000 moves it
        // to 1019, far beyond the 32 bytes of the block.
        std::string bytes;
    } cases[] = {
        {"end offset back to the start", Block(0).Add("A", 0, "", "", -18).Bytes()},
        {"end offset on itself", Block(0).Add("A", 1, IntValue(1), "", -23).Bytes()},
        {"end offset inside the values", Block(0).Add("A", 1, IntValue(1), "", -2).Bytes()},
        {"end offset past the block", Block(0).Add("A", 1, IntValue(1), "", 1000).Bytes()},
        {"no null record", Block(0).Add("A", 1, IntValue(1)).Open()},
        {"value list past the record", [] {
             std::string b = Block(0).Add("A", 1, IntValue(1)).Bytes();
             // Offset 8 holds the low byte of the value length on a little-endian host, so 5
             // becomes 50 and the values would run to 64 in a record that ends at 19.
             b[8] = 50;
             return b;
         }()},
        {"count larger than the values", [] {
             std::string b = Block(0).Add("A", 1, IntValue(1)).Bytes();
             // Raises the value count from 1 to 3 while the list still holds a single int.
             b[4] = 3;
             return b;
         }()},
        {"cut short", Block(0).Add("A", 1, IntValue(1)).Bytes().substr(0, 9)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryList file(c.bytes);
        EXPECT_FALSE(file.list->Parse());
    }
}

TEST(ZuMoxFieldList, FindsTheHeaderBlockByExactName)
{
    // The nested block follows a header of 13 bytes and the 6 letters of "Header", since that
    // record has no values.
    std::string inner = Block(13 + 6).Add("V", 1, IntValue(1)).Bytes();
    std::string bytes = Block(0).Add("Header", 0, "", inner).Bytes() + "tail";
    {
        MemoryList file(bytes);
        std::int64_t after = 0;
        // On success the list is also moved to the inside of the section, which is why the Parse
        // below finds "V" and not "Header".
        ASSERT_TRUE(file.list->FindSection("Header", &after));
        // Past the null record that follows the field.
        EXPECT_EQ(after, static_cast<std::int64_t>(bytes.size() - 4));
        ASSERT_TRUE(file.list->Parse());
        EXPECT_NE(file.list->FindEntry("V"), nullptr);
    }
    // Needs a new list, because the first one now stands inside the section.
    MemoryList other(bytes);
    // Unlike FindEntry, this search respects case. The position is optional, so null may be passed
    // for it.
    EXPECT_FALSE(other.list->FindSection("header", nullptr));
    MemoryList noBlock(Block(0).Add("Header", 1, IntValue(1)).Bytes());
    // The name matches, but the record ends right after its int, and a field without a nested
    // block does not count as a section.
    EXPECT_FALSE(noBlock.list->FindSection("Header", nullptr));
}

}  // namespace
