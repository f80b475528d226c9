/*
 * Checks ZuBitSet through its public methods. Make builds a set bit by bit, and BitsOf and
 * SegmentsOf turn a set back into plain vectors, so contents and storage layout can be compared
 * separately. Bit b sits in word b / 32 and nearby words share a segment, so the bit numbers
 * chosen in a test decide how many segments it works on. Copies share storage until one is
 * written, which is why several tests look again at the set they did not change.
 */
#include "objects/ZuBitSet.h"

#include "base/ZuString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sets the bits in the order given, which matters to callers that check the segments: {0, 1000}
// and {1000, 0} create the same two segments in opposite orders. A bit that SetBit refuses, such
// as a negative one, fails the calling test.
ZuBitSet Make(std::initializer_list<int> bits)
{
    ZuBitSet set;
    for (int bit : bits)
        EXPECT_TRUE(set.SetBit(bit));
    return set;
}

std::vector<int> BitsOf(const ZuBitSet& set)
{
    std::vector<int> bits;
    // The lambda captures nothing, so the vector travels through the void* context. The two None
    // arguments leave the range open, the final 1 selects set bits, and returning true keeps the
    // walk going.
    set.ForEachBit(
        [](int bit, bool, void* context) {
            static_cast<std::vector<int>*>(context)->push_back(bit);
            return true;
        },
        &bits, ZuBitSet::None, ZuBitSet::None, 1);
    return bits;
}

// Each pair is the first word of a segment and its number of words, not bit numbers: {31, 1}
// covers bits 992 to 1023.
std::vector<std::pair<int, int>> SegmentsOf(const ZuBitSet& set)
{
    std::vector<std::pair<int, int>> segments;
    for (int i = 0; i < set.GetSegmentCount(); ++i) {
        // Start at -1 so that an output GetSegment fails to write shows up as a mismatch.
        int first = -1;
        int count = -1;
        set.GetSegment(i, &first, &count);
        segments.emplace_back(first, count);
    }
    return segments;
}

using Segments = std::vector<std::pair<int, int>>;

TEST(ZuBitSetTest, NeighboursWithinTheMarginShareOneSegment)
{
    // 300 / 32 = 9 lies within the 9-word margin of word 0; 1000 / 32 = 31 does not.
    EXPECT_EQ(SegmentsOf(Make({0, 300})), (Segments{{0, 10}}));
    EXPECT_EQ(SegmentsOf(Make({0, 1000})), (Segments{{0, 1}, {31, 1}}));
    EXPECT_EQ(SegmentsOf(Make({1000, 0})), (Segments{{0, 1}, {31, 1}}));

    // Word 9 reaches word 0, and the widened segment then reaches word 20:
    // the two segments become one.
    ZuBitSet set = Make({0, 640});
    // 640 / 32 = 20, too far from word 0 to share its segment.
    EXPECT_EQ(SegmentsOf(set), (Segments{{0, 1}, {20, 1}}));
    EXPECT_TRUE(set.SetBit(288));
    // Words 0 to 20 make 21 words. The words that fill the gaps must be zero, or BitsOf below
    // would report extra bits.
    EXPECT_EQ(SegmentsOf(set), (Segments{{0, 21}}));
    EXPECT_EQ(BitsOf(set), (std::vector<int>{0, 288, 640}));
    EXPECT_EQ(set.GetBitCount(), 3);
}

TEST(ZuBitSetTest, SetClearAndCount)
{
    // Bits 5 and 6 share word 0; 70000 / 32 = 2187 gets a segment of its own.
    ZuBitSet set = Make({5, 6, 70000});
    EXPECT_EQ(set.GetBitCount(), 3);
    EXPECT_TRUE(set.IsBitSet(70000));
    set.ClearBit(6);
    // Clearing a clear bit, or one that no segment covers such as 123456, must leave the count
    // alone: 3 - 1 = 2.
    set.ClearBit(6);
    set.ClearBit(123456);
    EXPECT_EQ(set.GetBitCount(), 2);
    EXPECT_FALSE(set.IsBitSet(6));
    EXPECT_EQ(set.GetHighestBit(), 70000);
    set.ClearBit(70000);
    // An emptied segment stays in place.
    EXPECT_EQ(set.GetSegmentCount(), 2);
    // The last segment now holds only zeros, so the search for the highest bit has to go on down
    // to word 0.
    EXPECT_EQ(set.GetHighestBit(), 5);

    EXPECT_FALSE(set.SetBit(-1));
    EXPECT_FALSE(set.IsBitSet(-1));
    EXPECT_EQ(BitsOf(set), std::vector<int>{5});
    set.Clear();
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_EQ(set.GetBitCount(), 0);
    EXPECT_EQ(set.GetHighestBit(), -1);
}

TEST(ZuBitSetTest, CopiesShareUntilAWordChanges)
{
    // Two segments: bits 1 to 3 in word 0, and 5000 in word 156.
    ZuBitSet original = Make({1, 2, 3, 5000});
    ZuBitSet copy = original;
    EXPECT_TRUE(copy.SharesStorageWith(original));
    // Setting a bit that is already set writes nothing.
    EXPECT_TRUE(copy.SetBit(2));
    EXPECT_TRUE(copy.SharesStorageWith(original));

    copy.ClearBit(2);
    EXPECT_FALSE(copy.SharesStorageWith(original));
    EXPECT_EQ(BitsOf(original), (std::vector<int>{1, 2, 3, 5000}));
    EXPECT_EQ(BitsOf(copy), (std::vector<int>{1, 3, 5000}));

    // The other segment is still shared: writing it through the original
    // must leave the copy alone too.
    original.ClearBit(5000);
    EXPECT_EQ(BitsOf(copy), (std::vector<int>{1, 3, 5000}));
    EXPECT_EQ(BitsOf(original), (std::vector<int>{1, 2, 3}));

    ZuBitSet assigned;
    assigned = copy;
    // At this point assigned and copy share storage, so Clear has to let go of it rather than
    // empty it in place.
    copy.Clear();
    EXPECT_EQ(BitsOf(assigned), (std::vector<int>{1, 3, 5000}));
    assigned = assigned;
    EXPECT_EQ(assigned.GetBitCount(), 3);
}

TEST(ZuBitSetTest, FirstFreeAndSearches)
{
    // Bits 0 to 31 fill word 0 completely, so the first free bit, 32, lies just past the only
    // segment.
    ZuBitSet full;
    for (int i = 0; i < 32; ++i)
        full.SetBit(i);
    struct Case
    {
        ZuBitSet set;
        int firstFree;
    };
    Case cases[] = {
        {ZuBitSet(), 0},
        {std::move(full), 32},
        {Make({0, 1, 3}), 2},
        // The gap before a segment counts as clear bits.
        {Make({5}), 0},
        {Make({0, 1, 1000}), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.set.AllocateFirstFree(), c.firstFree);

    // FindFirst returns false when it finds a bit and true when it runs to the end without one,
    // the same sense as ForEachBit, where false means the walk was stopped.
    ZuBitSet set = Make({3, 40, 1000});
    int index = -7;
    EXPECT_FALSE(set.FindFirst(&index, 4, ZuBitSet::None, 1));
    EXPECT_EQ(index, 40);
    EXPECT_FALSE(set.FindFirst(&index, 41, ZuBitSet::None, 1));
    EXPECT_EQ(index, 1000);
    // Nothing past the last set bit: true, and the index untouched.
    index = -7;
    EXPECT_TRUE(set.FindFirst(&index, 1001, ZuBitSet::None, 1));
    // The end of the range is exclusive: bit 40 is set, yet a search from 4 to 40 does not find
    // it.
    EXPECT_TRUE(set.FindFirst(&index, 4, 40, 1));
    EXPECT_EQ(index, -7);
    // Searching for clear bits: 3 is set, so the answer is 4.
    EXPECT_FALSE(set.FindFirst(&index, 3, ZuBitSet::None, 0));
    EXPECT_EQ(index, 4);
    // None as the value matches set and clear bits alike, so the start index itself is the answer.
    EXPECT_FALSE(set.FindFirst(&index, 1000, ZuBitSet::None, ZuBitSet::None));
    EXPECT_EQ(index, 1000);

    std::vector<std::pair<int, bool>> seen;
    bool completed = set.ForEachBit(
        [](int bit, bool value, void* context) {
            auto* out = static_cast<std::vector<std::pair<int, bool>>*>(context);
            out->emplace_back(bit, value);
            // False on the fifth call ends the walk, so bits 1 to 5 are seen and ForEachBit itself
            // returns false.
            return out->size() < 5;
        },
        &seen, 1, ZuBitSet::None, ZuBitSet::None);
    EXPECT_FALSE(completed);
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {3, true}, {4, false}, {5, false}}));
}

TEST(ZuBitSetTest, CombineTable)
{
    // The layouts differ: 100 is in word 3, close enough to share the segment of word 0, while
    // 2000 is in word 62 and gets its own segment in b. Combine therefore meets words that just
    // one operand has.
    const ZuBitSet a = Make({1, 2, 3, 100});
    const ZuBitSet b = Make({2, 3, 4, 2000});
    const ZuBitSet none;
    using Bits = std::vector<int>;
    struct Case
    {
        const char* name;
        const ZuBitSet* left;
        int operation;
        const ZuBitSet* right;
        Bits result;
    };
    const Case cases[] = {
        {"a and b", &a, ZuBitSet::Intersection, &b, {2, 3}},
        {"a minus b", &a, ZuBitSet::Difference, &b, {1, 100}},
        {"a or b", &a, ZuBitSet::Union, &b, {1, 2, 3, 4, 100, 2000}},
        {"a xor b", &a, ZuBitSet::SymmetricDifference, &b, {1, 4, 100, 2000}},
        {"b minus a", &b, ZuBitSet::Difference, &a, {4, 2000}},
        {"a and none", &a, ZuBitSet::Intersection, &none, {}},
        {"none and a", &none, ZuBitSet::Intersection, &a, {}},
        {"a minus none", &a, ZuBitSet::Difference, &none, {1, 2, 3, 100}},
        {"none minus a", &none, ZuBitSet::Difference, &a, {}},
        {"none or a", &none, ZuBitSet::Union, &a, {1, 2, 3, 100}},
        {"none xor a", &none, ZuBitSet::SymmetricDifference, &a, {1, 2, 3, 100}},
        {"a xor none", &a, ZuBitSet::SymmetricDifference, &none, {1, 2, 3, 100}},
        {"unknown operation", &a, 4, &b, {1, 2, 3, 100}},
    };
    for (const Case& c : cases) {
        // These copies share storage with a and b, so Combine has to detach before it writes; the
        // checks after the loop catch a write that reached the originals.
        ZuBitSet left = *c.left;
        ZuBitSet right = *c.right;
        EXPECT_TRUE(left.Combine(c.operation, right)) << c.name;
        EXPECT_EQ(BitsOf(left), c.result) << c.name;
        EXPECT_EQ(left.GetBitCount(), int(c.result.size())) << c.name;
        EXPECT_EQ(BitsOf(right), BitsOf(*c.right)) << c.name;
    }
    // The operands the copies came from were never written.
    EXPECT_EQ(BitsOf(a), (Bits{1, 2, 3, 100}));
    EXPECT_EQ(BitsOf(b), (Bits{2, 3, 4, 2000}));

    // A set with itself, and with a copy that shares its storage.
    const struct
    {
        int operation;
        Bits result;
    } self[] = {
        {ZuBitSet::Intersection, {1, 2, 3, 100}},
        {ZuBitSet::Difference, {}},
        {ZuBitSet::Union, {1, 2, 3, 100}},
        {ZuBitSet::SymmetricDifference, {}},
    };
    for (const auto& c : self) {
        ZuBitSet set = a;
        // Here the operand being read is also the one being written, so a result must not depend
        // on words already changed.
        EXPECT_TRUE(set.Combine(c.operation, set)) << c.operation;
        EXPECT_EQ(BitsOf(set), c.result) << c.operation;
        ZuBitSet left = a;
        ZuBitSet copy = a;
        EXPECT_TRUE(left.Combine(c.operation, copy)) << c.operation;
        EXPECT_EQ(BitsOf(left), c.result) << c.operation;
        EXPECT_EQ(BitsOf(copy), (Bits{1, 2, 3, 100})) << c.operation;
    }
}

TEST(ZuBitSetTest, UnionMergesSegmentsOfBothSets)
{
    // Words 0 and 20 on the left, 9 and 156 on the right. Word 9 bridges the left pair into words
    // 0 to 20, and word 156 stays apart.
    ZuBitSet left = Make({0, 640});
    ZuBitSet right = Make({288, 5000});
    EXPECT_TRUE(left.Combine(ZuBitSet::Union, right));
    EXPECT_EQ(SegmentsOf(left), (Segments{{0, 21}, {156, 1}}));
    EXPECT_EQ(BitsOf(left), (std::vector<int>{0, 288, 640, 5000}));
}

TEST(ZuBitSetTest, Dump)
{
    ZuBitSet empty;
    ZuString text;
    empty.Dump(text);
    char header[128];
    std::snprintf(header, sizeof header, "this:%p, SegmentsCount:0, BitsCount:0, MemUsage:8 bytes",
                  static_cast<const void*>(&empty));
    EXPECT_STREQ(text, (std::string(header) + " {\n\n}").c_str());

    ZuBitSet set = Make({0, 2, 1000});
    // Dump appends: the "> " already in the string must still lead the text.
    ZuString dump("> ");
    set.Dump(dump);
    // Two slots in the table; two one-word segments.
    std::snprintf(header, sizeof header, "> this:%p, SegmentsCount:2, BitsCount:3, MemUsage:%d bytes",
                  static_cast<const void*>(&set), 8 + (2 * 4 + 12) + 2 * (4 + 12));
    // One character per bit, lowest first, up to the end of the last segment: words 0 to 31 give
    // 32 * 32 = 1024. The gap between the segments prints as zeros.
    std::string bits(1024, '0');
    bits[0] = bits[2] = bits[1000] = '1';
    EXPECT_STREQ(dump, (std::string(header) + " {\n" + bits + "\n}").c_str());
}

} // namespace
