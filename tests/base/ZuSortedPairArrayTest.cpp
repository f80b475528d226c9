/*
 * Checks a sorted array of integer keys and pointer values, first with small fixed cases and then
 * with two random runs against a reference. Additions leave the storage in the order they came; a
 * lookup or a read by index sorts it first. Make fills an array and Entries reads it back by
 * index, so calling Entries also sorts the array. The reference is a std::map where keys are
 * distinct and LazySortModel where keys repeat, and the latter has to be sorted at the same
 * moments as the array.
 */
#include "base/ZuSortedPairArray.h"

#include "LazySortModel.h"
#include "base/ZuHeapFailure.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<ZuSortedPairKey, uintptr_t>>;

// The pointers are only compared, not dereferenced, so small numbers do. V(0) is null, which Find
// also returns for a missing key.
void* V(uintptr_t n)
{
    return reinterpret_cast<void*>(n);
}

// Adds in the order given and does not sort, so a test that depends on storage order must act
// before it looks up or reads anything.
ZuSortedPairArray Make(const Pairs& pairs, int blockSize = 20)
{
    ZuSortedPairArray array(blockSize);
    for (const auto& [key, value] : pairs)
        array.Add(key, V(value));
    return array;
}

// Reads through GetAt, so the result is in ascending key order whatever order the pairs were added
// in.
Pairs Entries(const ZuSortedPairArray& array)
{
    Pairs pairs;
    for (int i = 0; i < array.GetCount(); ++i) {
        ZuSortedPairKey key = 0;
        void* value = array.GetAt(i, &key);
        pairs.emplace_back(key, reinterpret_cast<uintptr_t>(value));
    }
    return pairs;
}

TEST(ZuSortedPairArray, KeysAreOrderedUnsignedAndPointerWide)
{
    // Cut to 32 bits this key would be 1 and collide with the third entry; 2147483648 read as a
    // signed 32-bit number would be negative and sort before 1.
    const ZuSortedPairKey wide = (ZuSortedPairKey(1) << 40) + 1;
    ZuSortedPairArray array = Make({{2147483648u, 1}, {wide, 2}, {1, 3}});
    EXPECT_EQ(Entries(array), (Pairs{{1, 3}, {2147483648u, 1}, {wide, 2}}));
    int index = -5;
    EXPECT_EQ(array.Find(wide, &index), V(2));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(array.Find(1, &index), V(3));
    EXPECT_EQ(index, 0);
    // A miss must write -1 and not leave the 0 of the previous hit.
    EXPECT_EQ(array.Find(7, &index), nullptr);
    EXPECT_EQ(index, -1);

    int empty = 3;
    EXPECT_EQ(ZuSortedPairArray().Find(0, &empty), nullptr);
    EXPECT_EQ(empty, -1);
}

TEST(ZuSortedPairArray, GetAtIsBounded)
{
    ZuSortedPairArray array = Make({{5, 1}});
    // With one entry at position 0 these are the nearest positions outside on either side. The key
    // is preset to 9 to show that a refused read sets it to 0.
    for (int outside : {-1, 1}) {
        ZuSortedPairKey key = 9;
        EXPECT_EQ(array.GetAt(outside, &key), nullptr);
        EXPECT_EQ(key, 0u);
    }
}

TEST(ZuSortedPairArray, SetValueReplacesAPresentKey)
{
    ZuSortedPairArray array = Make({{3, 1}, {1, 2}});
    EXPECT_TRUE(array.SetValue(3, V(9)));
    // A missing key is refused, not added: the array still has two entries afterwards.
    EXPECT_FALSE(array.SetValue(4, V(9)));
    EXPECT_EQ(Entries(array), (Pairs{{1, 2}, {3, 9}}));
}

TEST(ZuSortedPairArray, RemovalByKeyPositionAndValue)
{
    // The entry with key 1 and a null value stays in the array after its refused removal, as the
    // remaining entries show.
    ZuSortedPairArray byKey = Make({{3, 1}, {1, 0}, {2, 2}});
    EXPECT_FALSE(byKey.Remove(1)) << "a null value counts as absent";
    EXPECT_FALSE(byKey.Remove(8));
    EXPECT_TRUE(byKey.Remove(2));
    EXPECT_EQ(Entries(byKey), (Pairs{{1, 0}, {3, 1}}));

    // Position 0 holds key 3, the first one added. A lookup before RemoveAt would sort the array,
    // and key 1 would go instead.
    ZuSortedPairArray byPosition = Make({{3, 1}, {1, 2}});
    EXPECT_FALSE(byPosition.RemoveAt(2));
    EXPECT_FALSE(byPosition.RemoveAt(-1));
    EXPECT_TRUE(byPosition.RemoveAt(0)) << "the current, unsorted order";
    EXPECT_EQ(Entries(byPosition), (Pairs{{1, 2}}));

    // One call removes all entries with the value, here three of four, including the first and the
    // last.
    ZuSortedPairArray byValue = Make({{4, 7}, {1, 7}, {3, 5}, {2, 7}});
    EXPECT_TRUE(byValue.RemoveValue(V(7)));
    EXPECT_EQ(Entries(byValue), (Pairs{{3, 5}}));
    EXPECT_FALSE(byValue.RemoveValue(V(8)));
    EXPECT_EQ(byValue.GetCount(), 1);
}

TEST(ZuSortedPairArray, SwapKeysAndValuesSortsByTheNewKeys)
{
    // The pairs become {30, 1} and {10, 2}, so their order turns round; the lookup of 30 relies on
    // the array being sorted by the new keys.
    ZuSortedPairArray array = Make({{1, 30}, {2, 10}});
    EXPECT_TRUE(array.SwapKeysAndValues());
    EXPECT_EQ(Entries(array), (Pairs{{10, 2}, {30, 1}}));
    EXPECT_EQ(array.Find(30), V(1));
}

TEST(ZuSortedPairArray, CopiesTakeTheBlockSizeAndTheSortedEntries)
{
    ZuSortedPairArray source = Make({{3, 1}, {1, 2}, {2, 3}}, 5);
    ZuSortedPairArray copy(source);
    EXPECT_EQ(copy.GetBlockSize(), 5);
    EXPECT_EQ(Entries(copy), (Pairs{{1, 2}, {2, 3}, {3, 1}}));

    ZuSortedPairArray target = Make({{9, 9}});
    // The assignment replaces the old entry and also the block size, from 20 to 5.
    target = source;
    EXPECT_EQ(target.GetBlockSize(), 5);
    EXPECT_EQ(Entries(target), Entries(source));

    ZuSortedPairArray& alias = target;
    // Self-assignment must keep the entries; releasing the old storage before copying would lose
    // them.
    target = alias;
    EXPECT_EQ(Entries(target), (Pairs{{1, 2}, {2, 3}, {3, 1}}));
}

TEST(ZuSortedPairArray, RefusedCopyKeepsTheTarget)
{
    ZuSortedPairArray source = Make({{3, 1}, {1, 2}}, 5);
    ZuSortedPairArray target = Make({{9, 9}});
    {
        // While this object lives the array cannot allocate. The new storage must therefore be
        // obtained before the old is given up, or the target would lose its entry.
        ZuHeapFailure failure;
        target = source;
    }
    EXPECT_EQ(Entries(target), (Pairs{{9, 9}}));
    EXPECT_EQ(target.GetBlockSize(), 20);
}

TEST(ZuSortedPairArray, GrowsByOneBlockAndRefusesWhenItCannot)
{
    ZuSortedPairArray array(2);
    for (uintptr_t i = 1; i <= 5; ++i) {
        EXPECT_TRUE(array.Add(i, V(i)));
        // The count rounds up to whole blocks of two: 1 and 2 entries take one block, 3 and 4 take
        // two, 5 takes three.
        EXPECT_EQ(array.GetBlockCount(), int((i + 1) / 2)) << i;
    }
    {
        ZuHeapFailure failure;
        EXPECT_TRUE(array.Add(6, V(6))) << "room left in the third block";
        // Three blocks of two hold six entries, so the seventh needs a fourth block. The refusal
        // leaves the count at six.
        EXPECT_FALSE(array.Add(7, V(7)));
    }
    EXPECT_EQ(array.GetCount(), 6);
    EXPECT_TRUE(array.Sort());
    // Clearing gives back the blocks too, not just the entries.
    array.Clear();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetBlockCount(), 0);
}

TEST(ZuSortedPairArray, StaysInOrderUnderMixedAdditionsLookupsAndRemovals)
{
    // Bursts of one to twenty additions cover both the in-place insertion of
    // a few new entries and the full sort of many.
    std::mt19937 random(7);
    ZuSortedPairArray array;
    std::map<ZuSortedPairKey, uintptr_t> expected;
    ZuSortedPairKey nextKey = 0;
    for (int round = 0; round < 300; ++round) {
        int burst = std::uniform_int_distribution<int>(1, 20)(random);
        for (int i = 0; i < burst; ++i) {
            // The factor and the modulus share no divisor and at most 6000 keys are made, so no
            // key repeats, which the map could not represent. The order is scattered: counter 12
            // gives 95029, counter 13 gives 2945.
            ZuSortedPairKey key = (nextKey++ * 7919) % 100003 + 1;
            // At least 1, because Remove refuses an entry whose value is null.
            uintptr_t value = random() % 1000 + 1;
            array.Add(key, V(value));
            expected[key] = value;
        }
        auto probe = expected.begin();
        // The map is not empty here: each round adds at least one entry and removes at most one.
        std::advance(probe, random() % expected.size());
        int index = -1;
        ASSERT_EQ(array.Find(probe->first, &index), V(probe->second));
        // The map iterates in ascending key order, so the distance from its start is the position
        // the array must report.
        ASSERT_EQ(index, std::distance(expected.begin(), probe));
        if (round % 3 == 0) {
            ASSERT_TRUE(array.Remove(probe->first));
            expected.erase(probe);
        }
    }
    EXPECT_EQ(Entries(array), Pairs(expected.begin(), expected.end()));
}

// Keys drawn from a small range, so that many are equal: which of them a
// lookup meets shows in its value. Removals by position work on the order
// the storage has, which only a lookup or an operation by index sorts.
TEST(ZuSortedPairArray, MatchesAPlainSortedModelUnderRandomUse)
{
    std::mt19937 random(99);
    // Gives 0 to below - 1; below must be positive because of the modulo.
    auto pick = [&random](int below) { return int(random() % unsigned(below)); };
    auto compare = [](const ZuSortedPairKey& a, const ZuSortedPairKey& b) { return a < b ? -1 : a > b ? 1 : 0; };
    ZuSortedPairArray array;
    LazySortModel<ZuSortedPairKey> model(compare);
    // Each addition gets a new value, which tells entries with equal keys apart.
    uintptr_t next = 1;
    for (int round = 0; round < 500; ++round) {
        int burst = pick(4) == 0 ? pick(200) + 1 : 1;
        for (int i = 0; i < burst; ++i) {
            // Odd rounds draw from 50 keys and so repeat them often, even rounds from 5000.
            ZuSortedPairKey key = ZuSortedPairKey(pick(round % 2 ? 50 : 5000));
            ASSERT_TRUE(array.Add(key, V(next)));
            model.Add(key, next++);
        }
        ZuSortedPairKey key = ZuSortedPairKey(pick(5000));
        int index = -2;
        // Both sides sort on this lookup. Sorting at different moments could leave equal keys in
        // different orders.
        int expected = model.Find(key);
        ASSERT_EQ(array.Find(key, &index), expected < 0 ? nullptr : V(model.At(expected).second)) << round;
        ASSERT_EQ(index, expected) << round;
        switch (pick(10)) {
        case 0: {
            int position = pick(model.Count());
            ASSERT_TRUE(array.RemoveAt(position));
            model.RemoveStored(position);
            break;
        }
        case 1:
            ASSERT_EQ(array.Remove(key), expected >= 0);
            // The model drops the entry its lookup met, so the array must remove that same one
            // among equal keys.
            if (expected >= 0)
                model.RemoveAt(expected);
            break;
        case 2:
            ASSERT_EQ(array.SetValue(key, V(next)), expected >= 0);
            if (expected >= 0)
                model.At(expected).second = next;
            ++next;
            break;
        case 3: {
            // Values become keys: the small ones from the model's counter.
            ASSERT_TRUE(array.SwapKeysAndValues());
            // The array sorts itself after the swap, so the model has to swap its stored pairs and
            // sort before the two are compared.
            for (auto& [k, v] : model.Stored())
                std::swap(k, v);
            model.SetCompare(compare);
            model.Sort();
            ASSERT_EQ(Entries(array), Pairs(model.Stored().begin(), model.Stored().end())) << "swap " << round;
            break;
        }
        case 4: {
            ZuSortedPairArray copy(array);
            ASSERT_EQ(Entries(copy), Entries(array));
            // Reading the source through Entries sorts it, so the model follows.
            model.Sort();
            break;
        }
        default:
            break;
        }
        // Every hundred rounds the whole contents are compared and both sides start again empty.
        if (round % 100 == 99) {
            model.Sort();
            ASSERT_EQ(Entries(array), Pairs(model.Stored().begin(), model.Stored().end()));
            array.Clear();
            model.Clear();
        }
    }
}

} // namespace
