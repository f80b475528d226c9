#include "base/ZuNameMap.h"

#include "base/ZuHeapFailure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void* V(uintptr_t n)
{
    return reinterpret_cast<void*>(n);
}

void Fill(ZuNameMap& map, std::initializer_list<const char*> keys)
{
    uintptr_t n = 1;
    for (const char* key : keys)
        map.Add(key, V(n++));
}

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
    Fill(folded, {"b", "_x", "A", "\xe9"});
    EXPECT_EQ(Keys(folded), (std::vector<std::string>{"_x", "A", "b", "\xe9"}));
    ZuNameMap exact;
    exact.SetExact(true);
    Fill(exact, {"b", "_x", "A", "\xe9"});
    EXPECT_EQ(Keys(exact), (std::vector<std::string>{"A", "_x", "b", "\xe9"}));

    exact.SetExact(false);
    EXPECT_EQ(Keys(exact), (std::vector<std::string>{"_x", "A", "b", "\xe9"})) << "a new mode re-sorts";
}

TEST(ZuNameMap, KeysAreCopiesAndMayRepeat)
{
    ZuNameMap map;
    char key[] = "alpha";
    EXPECT_EQ(map.Add(key, V(1)), 1);
    key[0] = 'A';
    key[1] = 'X';
    EXPECT_EQ(map.Find("alpha"), V(1));
    EXPECT_EQ(map.Find("AXpha"), nullptr);

    EXPECT_EQ(map.Add("ALPHA", V(2)), 2);
    void* found = map.Find("Alpha");
    EXPECT_TRUE(found == V(1) || found == V(2));
}

TEST(ZuNameMap, EmptyAndNullKeysFindNothing)
{
    ZuNameMap map;
    int index = 5;
    EXPECT_EQ(map.Find("x", &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(map.Add(nullptr, V(1)), 0);
    map.Add("x", V(1));
    index = 5;
    EXPECT_EQ(map.Find(nullptr, &index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST(ZuNameMap, IndexAccessorsAreBounded)
{
    ZuNameMap map;
    Fill(map, {"b", "a"});
    for (int outside : {-1, 2, 100}) {
        const char* key = "stale";
        EXPECT_EQ(map.GetAt(outside, &key), nullptr) << outside;
        EXPECT_EQ(key, nullptr) << outside;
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
    map.GetValueRef(1) = V(7);
    EXPECT_EQ(map.Find("B"), V(7));
}

TEST(ZuNameMap, RemovalFreesTheKeyAndTreatsNullValuesAsAbsent)
{
    ZuNameMap map;
    Fill(map, {"c", "b", "a"});
    map.Add("none", nullptr);
    EXPECT_FALSE(map.Remove("none"));
    EXPECT_FALSE(map.Remove("zzz"));
    EXPECT_EQ(map.GetCount(), 4);

    EXPECT_TRUE(map.Remove("B"));
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"a", "c", "none"}));
    EXPECT_EQ(map.RemoveAt(0), 2);
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"c", "none"}));
}

TEST(ZuNameMap, GrowsByOneBlockAndClearKeepsTheMode)
{
    ZuNameMap map;
    map.SetExact(true);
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
    ZuNameMap map(1);
    map.Add("kept", V(1));
    {
        ZuHeapFailure failure;
        EXPECT_EQ(map.Add("key copy fails", V(2)), 1);
    }
    // The key copy succeeds and the item block cannot grow: the copy is freed.
    ZuHeapSetFailureHook([](size_t bytes) { return bytes >= 2 * sizeof(ZuNameMapItem); });
    EXPECT_EQ(map.Add("growth fails", V(3)), 1);
    ZuHeapSetFailureHook(nullptr);
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"kept"}));
}

} // namespace
