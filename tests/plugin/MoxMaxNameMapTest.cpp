// The import object's name maps: lookups through the index beside the
// sorted map, against a search of the entries in the order they were added.
#include "plugin/MoxMaxNameMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

// One addition in the reference list. Removal clears live and keeps the record, so the order of
// addition stays and a second removal can be tried.
struct Entry
{
    std::string key;
    void* value;
    bool live;
};

// Folds A to Z only and leaves other bytes alone, so the two names that start with byte C3 stay
// different in both modes.
std::string Fold(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

TEST(MoxMaxNameMapTest, LookupsAnswerTheFirstLiveEntryAddedInEitherMode)
{
    // Few names, many of them equal but for case, make duplicates frequent. The empty string is a
    // valid key here.
    const std::vector<std::string> alphabet = {"Box", "box", "BOX", "Arm", "arm", "\xC3\x84rm", "\xC3\xA4rm", ""};
    std::mt19937 random(40);
    for (int round = 0; round < 200; ++round) {
        MoxMaxNameMap map;
        bool exact = random() % 2 == 0;
        map.SetExact(exact);
        std::vector<Entry> entries;
        // Each entry its own value, as each host node is; the mode changes
        // between additions.
        std::vector<int> values(64);
        int next = 0;
        for (int step = 0; step < 60; ++step) {
            const std::string& key = alphabet[random() % alphabet.size()];
            int action = int(random() % 5);
            if (action == 4) {
                // The mode flips on a filled map, so entries added under the other mode have to be
                // found by the new rule at once.
                exact = !exact;
                map.SetExact(exact);
            } else if (action <= 1 && next < int(values.size())) {
                // At most 60 additions fit in the 64 values, and the vector is never resized, so
                // the pointers stay valid.
                void* value = &values[std::size_t(next++)];
                entries.push_back({key, value, true});
                map.Add(key.c_str(), value);
            } else if (action == 2 && !entries.empty()) {
                Entry& e = entries[random() % entries.size()];
                // Key and value together pick the entry, which tells duplicates of a key apart. An
                // entry that was removed before may be drawn again, and then the answer must be
                // false.
                EXPECT_EQ(map.Remove(e.key.c_str(), e.value), e.live) << round << " " << step;
                e.live = false;
            }
            for (const std::string& probe : alphabet) {
                void* expected = nullptr;
                // The oldest live match wins. After adding box and then Box, a search for Box
                // gives the second entry in exact mode and the first one otherwise; once box is
                // removed, both modes give the second.
                for (const Entry& e : entries)
                    if (e.live && (exact ? e.key == probe : Fold(e.key) == Fold(probe))) {
                        expected = e.value;
                        break;
                    }
                ASSERT_EQ(map.Find(probe.c_str()), expected) << round << " " << step << " " << probe;
            }
        }
        // The walk holds the live entries, each with its own key.
        std::vector<std::string> walked, live;
        for (int i = 0; i < map.GetCount(); ++i) {
            const char* key = nullptr;
            void* value = map.GetAt(i, &key);
            // Values are unique, so the value alone leads back to the entry whose spelling the
            // walk must return.
            auto e = std::find_if(entries.begin(), entries.end(), [&](const Entry& x) { return x.value == value; });
            ASSERT_NE(e, entries.end());
            EXPECT_TRUE(e->live);
            EXPECT_EQ(e->key, key);
            walked.push_back(key);
        }
        for (const Entry& e : entries)
            if (e.live)
                live.push_back(e.key);
        // Both lists are sorted because this check is about which keys are held, duplicates
        // included, and not about their order.
        std::sort(walked.begin(), walked.end());
        std::sort(live.begin(), live.end());
        EXPECT_EQ(walked, live) << round;
    }
    MoxMaxNameMap map;
    // A null key is refused by all three calls, unlike the empty string, which is stored.
    EXPECT_EQ(map.Add(nullptr, &map), 0);
    EXPECT_EQ(map.Find(nullptr), nullptr);
    EXPECT_FALSE(map.Remove(nullptr, &map));
}

}  // namespace
