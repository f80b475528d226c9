/*
 * Checks a map that keeps weighted pairs between two numbered sets, side 0 and side 1, with one
 * list per index on both sides. AddPair(a, b, w) puts an entry for b in list a of side 0 and one
 * for a in list b of side 1; both carry the weight, and mMirror gives the partner's position in
 * its own list. The tests read small maps back through GetPair and FindPair and follow the weights
 * through Normalize, which has to change both entries of a pair. Refused indices, a repeated Init
 * and refused memory are covered too.
 */
#include "geometry/ZuIndexWeightMap.h"

#include "base/ZuHeap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

struct Entry
{
    int index;
    double weight;
};

// Copies one list in its stored order, which is the order in which the pairs were added.
std::vector<Entry> ListOf(const ZuIndexWeightMap& map, int side, int list)
{
    std::vector<Entry> entries;
    for (int i = 0; i < map.GetPairCount(side, list); ++i) {
        const ZuIndexWeightPair* pair = map.GetPair(side, list, i);
        entries.push_back({pair->mIndex, pair->mWeight});
    }
    return entries;
}

} // namespace

TEST(ZuIndexWeightMapTest, PairsAreKeptFromBothSides)
{
    ZuIndexWeightMap map(2, 4);
    EXPECT_EQ(map.GetListCount(0), 2);
    EXPECT_EQ(map.GetListCount(1), 4);
    EXPECT_TRUE(map.AddPair(0, 3, 0.5));
    EXPECT_TRUE(map.AddPair(1, 3, 1.5));
    // The same pair again is kept as a second entry, not merged or refused: list 3 of side 1 then
    // holds 0, 1, 1 and its weights sum to 0.5 + 1.5 + 1.5 = 3.5.
    EXPECT_TRUE(map.AddPair(1, 3, 1.5));
    std::vector<Entry> side1 = ListOf(map, 1, 3);
    ASSERT_EQ(side1.size(), 3u);
    EXPECT_EQ(side1[0].index, 0);
    EXPECT_EQ(side1[0].weight, 0.5);
    EXPECT_EQ(side1[1].index, 1);
    EXPECT_EQ(side1[1].weight, 1.5);
    EXPECT_EQ(map.GetPairCount(0, 1), 2);
    // FindPair gives a position in the list, not an index. Index 1 stands at positions 1 and 2
    // here, and the first of them is the answer; -1 means that it is not in the list.
    EXPECT_EQ(map.FindPair(1, 3, 1), 1);
    EXPECT_EQ(map.FindPair(0, 0, 3), 0);
    EXPECT_EQ(map.FindPair(0, 0, 2), -1);
    EXPECT_EQ(map.FindPair(1, 0, 0), -1);
    EXPECT_DOUBLE_EQ(map.SumWeights(1, 3, false), 3.5);
    EXPECT_EQ(map.SumWeights(1, 0, true), 0.0);
    EXPECT_TRUE(map.IsComplete());
}

TEST(ZuIndexWeightMapTest, NormalizeCases)
{
    // The weights go into one list of side 1, one from each list of side 0. With absolute set, -1
    // and 3 are divided as 1 and 3 by 4, which gives 0.25 and 0.75, so the sign is lost; without
    // it they are divided by their plain sum 2, which gives -0.5 and 1.5. A sum of 0 turns the
    // weights into 0 instead of dividing by it.
    struct Case
    {
        const char* name;
        std::vector<double> weights;
        bool absolute;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"plain", {0.5, 1.5}, true, {0.25, 0.75}},
        {"absolute values", {-1.0, 3.0}, true, {0.25, 0.75}},
        {"signed", {-1.0, 3.0}, false, {-0.5, 1.5}},
        {"zero sum", {1.0, -1.0}, false, {0.0, 0.0}},
        {"all zero", {0.0, 0.0}, true, {0.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int n = int(c.weights.size());
        ZuIndexWeightMap map(n, 4);
        for (int i = 0; i < n; ++i)
            map.AddPair(i, 3, c.weights[i]);
        map.Normalize(1, c.absolute);
        for (int i = 0; i < n; ++i) {
            EXPECT_DOUBLE_EQ(map.GetPair(1, 3, i)->mWeight, c.expected[i]);
            // The mirror on side 0 takes the same value.
            EXPECT_EQ(map.GetPair(0, i, 0)->mIndex, 3);
            EXPECT_DOUBLE_EQ(map.GetPair(0, i, 0)->mWeight, c.expected[i]);
        }
    }
}

// Random pairs, repeats included: after normalising either side, every
// pair equals its mirror and each list of that side sums to 1 or is all 0.
TEST(ZuIndexWeightMapTest, NormalizeKeepsMirrorsOnRandomPairs)
{
    std::mt19937 random(26);
    std::uniform_int_distribution<int> pick(0, 11);
    std::uniform_real_distribution<double> weight(-2.0, 2.0);
    for (int side = 0; side < 2; ++side) {
        for (int round = 0; round < 20; ++round) {
            ZuIndexWeightMap map(12, 12);
            for (int k = 0; k < 150; ++k) {
                int a = pick(random);
                int b = pick(random);
                // Every fifth round mixes in pairs of weight 0, so that zeros also pass through
                // the division.
                double w = round % 5 == 0 && k % 7 == 0 ? 0.0 : weight(random);
                map.AddPair(a, b, w);
                // Repeated pairs, on purpose.
                if (k % 4 == 0)
                    map.AddPair(a, b, -w);
            }
            map.Normalize(side, true);
            for (int s = 0; s < 2; ++s)
                for (int list = 0; list < 12; ++list)
                    for (int p = 0; p < map.GetPairCount(s, list); ++p) {
                        const ZuIndexWeightPair* pair = map.GetPair(s, list, p);
                        // Following mMirror from both sides shows a wrong position on either one.
                        // The weights are compared exactly, because both entries must hold the
                        // same double and not two results rounded apart.
                        const ZuIndexWeightPair* mirror = map.GetPair(1 - s, pair->mIndex, pair->mMirror);
                        ASSERT_NE(mirror, nullptr);
                        EXPECT_EQ(mirror->mIndex, list);
                        EXPECT_EQ(mirror->mWeight, pair->mWeight);
                    }
            for (int list = 0; list < 12; ++list) {
                double sum = map.SumWeights(side, list, false);
                bool allZero = true;
                for (int p = 0; p < map.GetPairCount(side, list); ++p) {
                    EXPECT_GE(map.GetPair(side, list, p)->mWeight, 0.0);
                    allZero = allZero && map.GetPair(side, list, p)->mWeight == 0.0;
                }
                // Lists without pairs are skipped here as well, since allZero then keeps its
                // starting value.
                if (!allZero) {
                    EXPECT_NEAR(sum, 1.0, 1e-12);
                }
            }
        }
    }
}

TEST(ZuIndexWeightMapTest, OutsideIsRefused)
{
    ZuIndexWeightMap map(2, 3);
    // 2 and 3 are the first indices past the ends of the two sides. One bad index is enough to
    // refuse the pair, and neither side may then hold half of it.
    const int pairs[][2] = {{-1, 0}, {2, 0}, {0, -1}, {0, 3}, {INT32_MIN, INT32_MAX}};
    for (const auto& p : pairs)
        EXPECT_FALSE(map.AddPair(p[0], p[1], 1.0)) << p[0] << " " << p[1];
    for (int side = 0; side < 2; ++side)
        for (int list = 0; list < map.GetListCount(side); ++list)
            EXPECT_EQ(map.GetPairCount(side, list), 0);
    // Refused indices are not a shortage of memory.
    EXPECT_TRUE(map.IsComplete());
    map.AddPair(1, 2, 1.0);
    // Reading outside the map is allowed and gives a neutral answer: 0 for counts and sums,
    // nullptr for a pair, -1 for a search.
    EXPECT_EQ(map.GetListCount(2), 0);
    EXPECT_EQ(map.GetListCount(-1), 0);
    EXPECT_EQ(map.GetPairCount(0, 2), 0);
    EXPECT_EQ(map.GetPairCount(2, 0), 0);
    EXPECT_EQ(map.GetPair(0, 1, 1), nullptr);
    EXPECT_EQ(map.GetPair(0, 1, -1), nullptr);
    EXPECT_EQ(map.GetPair(1, 5, 0), nullptr);
    EXPECT_EQ(map.FindPair(3, 0, 0), -1);
    EXPECT_EQ(map.SumWeights(0, 9, false), 0.0);
    map.Normalize(2, true);
    map.Normalize(-1, false);
    EXPECT_EQ(map.GetPair(0, 1, 0)->mWeight, 1.0);
}

TEST(ZuIndexWeightMapTest, InitReplacesTheLists)
{
    ZuIndexWeightMap map(3, 3);
    map.AddPair(2, 2, 1.0);
    EXPECT_TRUE(map.Init(1, 5));
    EXPECT_EQ(map.GetListCount(0), 1);
    EXPECT_EQ(map.GetListCount(1), 5);
    EXPECT_EQ(map.GetPairCount(0, 0), 0);
    // A refused Init does not keep the former lists: the map is left with none, so the AddPair
    // below has no list to go to.
    EXPECT_FALSE(map.Init(-1, 2));
    EXPECT_EQ(map.GetListCount(0), 0);
    EXPECT_EQ(map.GetListCount(1), 0);
    EXPECT_FALSE(map.AddPair(0, 0, 1.0));
    ZuIndexWeightMap empty(0, 0);
    EXPECT_EQ(empty.GetListCount(0), 0);
    // A list that grows far past its first block.
    ZuIndexWeightMap big(1, 5000);
    for (int b = 0; b < 5000; ++b)
        ASSERT_TRUE(big.AddPair(0, b, b));
    EXPECT_EQ(big.GetPairCount(0, 0), 5000);
    EXPECT_EQ(big.GetPair(0, 0, 4999)->mWeight, 4999.0);
    // List 0 of side 0 took the 5000 pairs in order of b, so the partner of the single pair in
    // list 4999 stands at position 4999.
    EXPECT_EQ(big.GetPair(1, 4999, 0)->mMirror, 4999);
}

TEST(ZuIndexWeightMapTest, RefusedMemoryLeavesTheMapIncomplete)
{
    ZuIndexWeightMap map(2, 2);
    // A hook that answers true refuses the allocation. It is taken out again before the results
    // are checked, so the refusal covers just the calls in between.
    ZuHeapSetFailureHook([](size_t) { return true; });
    bool added = map.AddPair(0, 1, 1.0);
    bool initialised = map.Init(3, 3);
    ZuHeapSetFailureHook(nullptr);
    EXPECT_FALSE(added);
    EXPECT_FALSE(initialised);
    EXPECT_EQ(map.GetListCount(0), 0);
    ZuIndexWeightMap other(2, 2);
    ZuHeapSetFailureHook([](size_t) { return true; });
    added = other.AddPair(1, 1, 1.0);
    ZuHeapSetFailureHook(nullptr);
    EXPECT_FALSE(added);
    EXPECT_FALSE(other.IsComplete());
    EXPECT_EQ(other.GetPairCount(0, 1), 0);
    EXPECT_EQ(other.GetPairCount(1, 1), 0);
    // A later pair that fits does not make up for the lost one: the map stays incomplete until
    // Init starts it afresh.
    EXPECT_TRUE(other.AddPair(1, 1, 1.0));
    EXPECT_FALSE(other.IsComplete());
    EXPECT_TRUE(other.Init(2, 2));
    EXPECT_TRUE(other.IsComplete());
}
