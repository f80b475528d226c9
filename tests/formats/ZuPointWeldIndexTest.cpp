/*
 * Checks a spatial index of points against a plain search of the whole array. The first test grows
 * a list and the index side by side, adding a point only when it was not found, and requires both
 * searches to name the same position. The second covers NaN, infinity and the order of cells from
 * -1e300 to 1e300.
 */
#include "base/ZuArrayTemplate.h"
#include "formats/ZuPointWeldIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Points entered as a weld would enter them: each new finite point that
// finds no equal one is appended; the index must name the same point the
// array search of the whole list names.
TEST(ZuPointWeldIndex, FindsWhatTheArraySearchFinds)
{
    std::mt19937_64 random(7);
    // The offsets fall inside, at and just past 1e-6. Near 1e12 neighbouring doubles lie about
    // 1.2e-4 apart, so there the offsets vanish and give exact repeats.
    const double offsets[] = {0, 0.5e-6, 1e-6, 1.0000001e-6, 2e-6, -0.5e-6, -1e-6, -2e-6};
    const double magnitudes[] = {1, 1e3, 1048576.0, 1e6, 1e9, 1e12};
    for (double magnitude : magnitudes) {
        SCOPED_TRACE(magnitude);
        std::uniform_real_distribution<double> coordinate(-magnitude, magnitude);
        ZuArrayTemplate<ZugeTVector> list(1024);
        ZuPointWeldIndex index;
        int found = 0;
        for (int i = 0; i < 3000; ++i) {
            ZugeTVector p;
            int kind = int(random() % 4);
            // An empty list takes this branch whatever the kind, since kind 1 takes a remainder by
            // the count.
            if (kind == 0 || list.GetCount() == 0) {
                p = ZugeTVector(coordinate(random), coordinate(random), coordinate(random), 1);
            } else if (kind == 1) {
                // Near an earlier point.
                p = list[int(random() % unsigned(list.GetCount()))];
                for (int c = 0; c < 3; ++c)
                    p[c] += offsets[random() % 8];
            } else if (kind == 2) {
                // On a cell boundary, and beside it.
                for (int c = 0; c < 3; ++c) {
                    const double w = ZuPointWeldIndex::kCellWidth;
                    double v = std::round(coordinate(random) / w) * w;
                    p[c] = v + offsets[random() % 8];
                }
            } else {
                // Small integers: many points near one another.
                for (int c = 0; c < 3; ++c)
                    p[c] = double(random() % 3) + offsets[random() % 8];
            }
            int expected = list.Find(p);
            int actual = index.Find(list.GetArray(), p);
            ASSERT_EQ(actual, expected) << i << ": " << p[0] << " " << p[1] << " " << p[2];
            if (actual >= 0) {
                ++found;
                continue;
            }
            // The list grows first, because the index is told a position in the array, here the
            // last one. The array is fetched again in case growing moved it.
            list.Add(p);
            index.Add(list.GetArray(), list.GetCount() - 1);
        }
        // Guards against a run in which nearly every search misses and the comparison proves
        // little.
        EXPECT_GT(found, 100);
    }
}

TEST(ZuPointWeldIndex, PointsThatAreNotFiniteNeverWeld)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<ZugeTVector> points = {{0, 0, 0, 1}, {nan, 0, 0, 1}, {inf, 1, 1, 1}, {1, 1, 1, 1}};
    ZuPointWeldIndex index;
    for (int i = 0; i < int(points.size()); ++i)
        index.Add(points.data(), i);
    EXPECT_EQ(index.Find(points.data(), ZugeTVector(nan, 0, 0, 1)), -1);
    EXPECT_EQ(index.Find(points.data(), ZugeTVector(inf, 1, 1, 1)), -1);
    EXPECT_EQ(index.Find(points.data(), ZugeTVector(0, 0, 0, 1)), 0);
    // Positions 1 and 2 belong to the points that are not finite, so (1, 1, 1) is still found as
    // 3.
    EXPECT_EQ(index.Find(points.data(), ZugeTVector(1, 1, 1 + 1e-6, 1)), 3);
    // Cells keep their order at any magnitude.
    const double values[] = {-1e300, -1e12, -1048576.0, -1e-7, -0.0, 0.0, 1e-7, 1048575.99999, 1048576.0, 1e12, 1e300};
    for (size_t i = 1; i < sizeof values / sizeof values[0]; ++i)
        EXPECT_LE(ZuPointWeldIndex::CellOf(values[i - 1]), ZuPointWeldIndex::CellOf(values[i])) << values[i];
}

}  // namespace
