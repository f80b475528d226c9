/*
 * Tests a map from text keys to pointers, read by key or by index in sorted order. The fixed cases
 * come first: lookup, order, key copies, bounds, removal, growth and refused memory. A seeded
 * random run then drives the map and a LazySortModel side by side and compares their answers after
 * each step. Values are small integers cast to pointers, numbered in order of addition, so a
 * returned value tells which addition it came from.
 */
#include "base/ZuNameMap.h"

#include "LazySortModel.h"
#include "base/ZuHeapFailure.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The pointers are only compared and never followed, so any number will do.
void* V(uintptr_t n)
{
    return reinterpret_cast<void*>(n);
}

// Values follow the order of the arguments, not the sorted order: after {"b", "a"} index 0 holds
// "a" with V(2) and index 1 holds "b" with V(1). Counting starts at 1 because a null value reads
// as absent.
void Fill(ZuNameMap& map, std::initializer_list<const char*> keys)
{
    uintptr_t n = 1;
    for (const char* key : keys)
        map.Add(key, V(n++));
}

// Reads through a const map, in some tests straight after additions, so GetAt has to deliver the
// sorted order on a const object too. The keys are copied, so the result stays valid when the map
// changes later.
std::vector<std::string> Keys(const ZuNameMap& map)
{
    std::vector<std::string> keys;
    for (int i = 0; i < map.GetCount(); ++i) {
        const char* key = nullptr;
        map.GetAt(i, &key);
        keys.push_back(key);
    }
    return keys;
}

TEST(ZuNameMap, FindFoldsCaseUnlessExact)
{
    struct Case
    {
        bool exact;
        const char* key;
        bool found;
    };
    const Case cases[] = {
        {false, "ROOT", true}, {false, "root", true}, {false, "Root", true}, {false, "Roo", false},
        {true, "ROOT", false}, {true, "Root", true},  {true, "root", false},
    };
    for (const Case& test : cases) {
        ZuNameMap map;
        map.SetExact(test.exact);
        Fill(map, {"Leaf", "Root", "Stem"});
        // Starts at 7, which is neither the hit (1) nor the miss (-1), so a Find that leaves the
        // index alone is noticed.
        int index = 7;
        void* value = map.Find(test.key, &index);
        EXPECT_EQ(value, test.found ? V(2) : nullptr) << test.key << " exact " << test.exact;
        EXPECT_EQ(index, test.found ? 1 : -1) << test.key << " exact " << test.exact;
    }
}

TEST(ZuNameMap, OrderIsSortedOnDemand)
{
    ZuNameMap map;
    Fill(map, {"b", "a", "c"});
    const char* key = nullptr;
    EXPECT_EQ(map.GetAt(0, &key), V(2));
    EXPECT_STREQ(key, "a");
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"a", "b", "c"}));

    // Case-insensitive order folds to lower case; exact order is unsigned bytes.
    ZuNameMap folded;
    // Folded, "A" compares as 'a' (0x61) and comes after '_' (0x5F); exact, 'A' is 0x41 and comes
    // before it. The byte 0xE9 goes last in both modes only if bytes are unsigned; as a signed
    // char it would be negative and come first.
    Fill(folded, {"b", "_x", "A", "\xe9"});
    EXPECT_EQ(Keys(folded), (std::vector<std::string>{"_x", "A", "b", "\xe9"}));
    ZuNameMap exact;
    exact.SetExact(true);
    Fill(exact, {"b", "_x", "A", "\xe9"});
    EXPECT_EQ(Keys(exact), (std::vector<std::string>{"A", "_x", "b", "\xe9"}));

    // The map has already been read in exact order here, so the switch has to discard that order
    // even though no key was added.
    exact.SetExact(false);
    EXPECT_EQ(Keys(exact), (std::vector<std::string>{"_x", "A", "b", "\xe9"})) << "a new mode re-sorts";
}

TEST(ZuNameMap, KeysAreCopiesAndMayRepeat)
{
    ZuNameMap map;
    char key[] = "alpha";
    EXPECT_EQ(map.Add(key, V(1)), 1);
    // Changes the caller's buffer to "AXpha" after the addition. A map that kept the pointer would
    // now find that text and lose "alpha".
    key[0] = 'A';
    key[1] = 'X';
    EXPECT_EQ(map.Find("alpha"), V(1));
    EXPECT_EQ(map.Find("AXpha"), nullptr);

    EXPECT_EQ(map.Add("ALPHA", V(2)), 2);
    // The two keys are equal when case is folded, and this test leaves open which one is met. The
    // random test below pins it down against the model.
    void* found = map.Find("Alpha");
    EXPECT_TRUE(found == V(1) || found == V(2));
}

TEST(ZuNameMap, EmptyAndNullKeysFindNothing)
{
    ZuNameMap map;
    int index = 5;
    EXPECT_EQ(map.Find("x", &index), nullptr);
    EXPECT_EQ(index, -1);
    // Add returns the resulting count, so 0 means the null key was not stored.
    EXPECT_EQ(map.Add(nullptr, V(1)), 0);
    map.Add("x", V(1));
    index = 5;
    // An item is present now, so the miss comes from the null key and not from an empty map.
    EXPECT_EQ(map.Find(nullptr, &index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST(ZuNameMap, IndexAccessorsAreBounded)
{
    ZuNameMap map;
    Fill(map, {"b", "a"});
    // One below the range, the first index past the two items, and one far outside.
    for (int outside : {-1, 2, 100}) {
        const char* key = "stale";
        EXPECT_EQ(map.GetAt(outside, &key), nullptr) << outside;
        EXPECT_EQ(key, nullptr) << outside;
        // A reference cannot be null, so an index outside still needs a slot to refer to. Whatever
        // is written there must be gone at the next call, which again reads null.
        void*& slot = map.GetValueRef(outside);
        EXPECT_EQ(slot, nullptr) << outside;
        slot = V(9);
        EXPECT_EQ(map.GetValueRef(outside), nullptr) << "writes outside land nowhere";
        EXPECT_EQ(map.RemoveAt(outside), 2) << outside;
    }
    EXPECT_EQ(map.GetAt(0), V(2));
    EXPECT_EQ(map.GetAt(1), V(1));
}

TEST(ZuNameMap, ValuesAreReplacedInPlace)
{
    ZuNameMap map;
    Fill(map, {"b", "a"});
    // Index 1 is "b" once sorted, and the folded lookup of "B" must see the new value.
    map.GetValueRef(1) = V(7);
    EXPECT_EQ(map.Find("B"), V(7));
}

TEST(ZuNameMap, RemovalFreesTheKeyAndTreatsNullValuesAsAbsent)
{
    ZuNameMap map;
    Fill(map, {"c", "b", "a"});
    // An item with a null value is stored and counted, hence the count of 4, yet Remove by key
    // reports it as not found and leaves it in place.
    map.Add("none", nullptr);
    EXPECT_FALSE(map.Remove("none"));
    EXPECT_FALSE(map.Remove("zzz"));
    EXPECT_EQ(map.GetCount(), 4);

    EXPECT_TRUE(map.Remove("B"));
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"a", "c", "none"}));
    EXPECT_EQ(map.RemoveAt(0), 2);
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"c", "none"}));
}

TEST(ZuNameMap, RemovingByValueKeepsTheOrderOfTheRest)
{
    ZuNameMap map;
    map.SetExact(true);
    Fill(map, {"d", "b", "a", "c", "b", "e"});
    map.Add("f", V(2));
    // Values 2 (the first "b", and "f" in the unsorted tail), 4 and 6 go.
    auto even = [](const void* value, const void*) { return reinterpret_cast<uintptr_t>(value) % 2 == 0; };
    // The result is the number of items left, not the number removed: of seven items b=2, c=4, e=6
    // and f=2 go, while d=1, a=3 and b=5 stay.
    EXPECT_EQ(map.RemoveValuesIf(even, nullptr), 3);
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_EQ(map.Find("b"), V(5));
    EXPECT_EQ(map.Find("f"), nullptr);
    map.Add("B", V(7));
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"B", "a", "b", "d"}));
    // Without a predicate nothing is removed and the count of 4 comes back.
    EXPECT_EQ(map.RemoveValuesIf(nullptr, nullptr), 4);
}

TEST(ZuNameMap, GrowsByOneBlockAndClearKeepsTheMode)
{
    ZuNameMap map;
    map.SetExact(true);
    // Keys 0 to 19 fill the first block of 20, and the 21st addition (i = 20) opens the second.
    for (int i = 0; i < 21; ++i) {
        map.Add(std::to_string(i).c_str(), V(i + 1));
        EXPECT_EQ(map.GetBlockCount(), i < 20 ? 1 : 2) << i;
    }
    EXPECT_EQ(map.GetBlockSize(), 20);
    EXPECT_EQ(ZuNameMap(21).GetBlockSize(), 21);

    map.Clear();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.GetBlockCount(), 0);
    EXPECT_TRUE(map.IsExact());
}

TEST(ZuNameMap, RefusedAllocationAddsNothing)
{
    // With a block size of 1 the block is full after "kept", so the next addition has to grow it.
    ZuNameMap map(1);
    map.Add("kept", V(1));
    {
        ZuHeapFailure failure;
        EXPECT_EQ(map.Add("key copy fails", V(2)), 1);
    }
    // The key copy succeeds and the item block cannot grow: the copy is freed.
    ZuHeapSetFailureHook([](size_t bytes) { return bytes >= 2 * sizeof(ZuNameMapItem); });
    EXPECT_EQ(map.Add("growth fails", V(3)), 1);
    // The hook outlives this scope, so leaving it set would refuse memory to later tests as well.
    ZuHeapSetFailureHook(nullptr);
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"kept"}));
}

// The end of a text counts as 0, so a prefix sorts first: "node" against "node1" gives 0 - '1',
// which is negative. Only A to Z are folded, whatever the locale, and bytes compare unsigned.
int CompareNoCase(const std::string& a, const std::string& b)
{
    for (size_t i = 0;; ++i) {
        auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        int x = i < a.size() ? fold(a[i]) : 0;
        int y = i < b.size() ? fold(b[i]) : 0;
        if (x != y || x == 0)
            return x - y;
    }
}

int CompareExact(const std::string& a, const std::string& b)
{
    return std::strcmp(a.c_str(), b.c_str());
}

// Adds in bursts of one (a reader's lookup after each addition) to several
// hundred, lookups of present, absent and case-variant keys, with and
// without an index and at times in long runs, reads and writes by index,
// removals and changes of mode, each checked against the model: the value
// found tells which of equal keys a lookup met. Some keys are added once
// only, as most names of a scene are.
TEST(ZuNameMap, MatchesAPlainSortedModelUnderRandomUse)
{
    std::mt19937 random(2024);
    // Gives 0 to below - 1. The argument must be positive, since zero would divide by zero.
    auto pick = [&random](int below) { return int(random() % unsigned(below)); };
    // Few stems and many case variants, so that equal keys abound.
    int unique = 0;
    // The number may reach unique itself, which the counter has not handed out yet, so absent
    // names are looked up too. "Unique_" and "unique_" are equal only while case is folded.
    auto randomKey = [&]() {
        static const char* const stems[] = {"node", "Node", "NODE", "n_1", "N_1", "_", "\xe9", "Model::Cube", "b"};
        if (pick(3) == 0)
            return (pick(2) ? "Model::Unique_" : "Model::unique_") + std::to_string(pick(unique + 1));
        std::string key = stems[pick(9)];
        if (pick(3) == 0)
            key += std::to_string(pick(40));
        if (pick(4) == 0)
            for (char& c : key)
                c = char(pick(2) ? std::toupper(c) : std::tolower(c));
        return key;
    };
    ZuNameMap map;
    LazySortModel<std::string> model(CompareNoCase);
    // Rises with each addition and each write by index and never returns to zero, so no two items
    // share a value and null can only mean a miss.
    uintptr_t next = 1;
    for (int round = 0; round < 400; ++round) {
        int burst = pick(4) == 0 ? pick(200) + 1 : 1;
        for (int i = 0; i < burst; ++i) {
            std::string key = pick(2) ? "Model::unique_" + std::to_string(unique++) : randomKey();
            // The map goes first, so the expected count is one more than the model's.
            ASSERT_EQ(map.Add(key.c_str(), V(next)), model.Count() + 1);
            model.Add(key, next++);
        }
        bool withIndex = pick(2);
        for (int look = pick(4) == 0 ? pick(100) + 1 : pick(4) + 1; look > 0; --look) {
            std::string key = randomKey();
            // Neither a position nor the -1 of a miss, so an index left unset shows.
            int index = -2;
            int expected = model.Find(key);
            void* value = map.Find(key.c_str(), withIndex ? &index : nullptr);
            if (withIndex) {
                ASSERT_EQ(index, expected) << key << " round " << round;
            }
            ASSERT_EQ(value, expected < 0 ? nullptr : V(model.At(expected).second)) << key << " round " << round;
        }
        // An empty model goes straight to the default, because pick(0) is not allowed. Draws 5 to
        // 11 change nothing either, so lookups also follow one another with only additions between
        // them.
        switch (model.Count() > 0 ? pick(12) : 12) {
        case 0: {
            int index = pick(model.Count());
            const char* key = nullptr;
            ASSERT_EQ(map.GetAt(index, &key), V(model.At(index).second));
            ASSERT_EQ(std::string(key), model.At(index).first);
            break;
        }
        case 1: {
            int index = pick(model.Count());
            map.GetValueRef(index) = V(next);
            model.At(index).second = next++;
            break;
        }
        case 2: {
            int index = pick(model.Count());
            ASSERT_EQ(map.RemoveAt(index), model.Count() - 1);
            model.RemoveAt(index);
            break;
        }
        // Among equal keys, Remove has to take the very item the model's Find meets, or later
        // lookups would return different values.
        case 3: {
            std::string key = randomKey();
            int index = model.Find(key);
            ASSERT_EQ(map.Remove(key.c_str()), index >= 0);
            if (index >= 0)
                model.RemoveAt(index);
            break;
        }
        case 4:
            // Both sides change order together; keys that were equal when folded may now differ,
            // and the other way round.
            map.SetExact(!map.IsExact());
            model.SetCompare(map.IsExact() ? CompareExact : CompareNoCase);
            break;
        default:
            break;
        }
        // Clear keeps the map's mode, so the model's comparison needs no reset here.
        if (round % 80 == 79) {
            map.Clear();
            model.Clear();
        }
    }
    ASSERT_EQ(map.GetCount(), model.Count());
    for (int i = 0; i < model.Count(); ++i) {
        const char* key = nullptr;
        ASSERT_EQ(map.GetAt(i, &key), V(model.At(i).second)) << i;
        ASSERT_EQ(std::string(key), model.At(i).first) << i;
    }
}

} // namespace
