/*
 * Checks both directions between DXF colour numbers and RGB: ZuDxfPaletteColour turns a number
 * into a colour, and ZuDxfColourNumber picks a number for a colour. Fixed tables test each
 * direction alone, then a round trip over 1 to 255 ties the two together.
 */
#include "formats/ZuDxfColours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace fmt = moxsdk_2005_08_beta1;

namespace {

TEST(ZuDxfColours, PaletteValues)
{
    struct Case
    {
        int number;
        double r, g, b;
    };
    // The numbers 0 and 256, just outside 1 to 255, both give black.
    const Case cases[] = {{1, 1, 0, 0},         {5, 0, 0, 1},         {8, 0.502, 0.502, 0.502}, {10, 1, 0, 0},
                          {11, 1, 0.5, 0.5},    {12, 0.65, 0, 0},     {30, 1, 0.5, 0},          {34, 0.5, 0.25, 0},
                          {250, 0.33, 0.33, 0.33}, {255, 1, 1, 1},    {0, 0, 0, 0},             {256, 0, 0, 0}};
    for (const Case& c : cases) {
        ZugeRGBVector v = fmt::ZuDxfPaletteColour(c.number);
        EXPECT_NEAR(v[0], c.r, 1e-12) << c.number;
        EXPECT_NEAR(v[1], c.g, 1e-12) << c.number;
        EXPECT_NEAR(v[2], c.b, 1e-12) << c.number;
    }
}

TEST(ZuDxfColours, NearestNumbers)
{
    struct Case
    {
        double r, g, b;
        int number;
    };
    // Where two numbers have the same colour the low one wins: pure red is 1, not 10, and full
    // white is 7, while 0.97 goes to 255. Negative and NaN components end at 250, as black does.
    const Case cases[] = {{0.5, 0.5, 0.5, 251}, {1, 0.5, 0, 30},   {0.5, 0.25, 0, 34}, {1, 0.5, 0.5, 11},
                          {1, 0, 0, 1},         {0, 1, 1, 4},      {1, 1, 1, 7},       {0.502, 0.502, 0.502, 8},
                          {0.753, 0.753, 0.753, 9}, {0, 0, 0, 250}, {0.97, 0.97, 0.97, 255}, {-1, -1, -1, 250},
                          {NAN, 0, 0, 250}};
    for (const Case& c : cases)
        EXPECT_EQ(fmt::ZuDxfColourNumber(c.r, c.g, c.b), c.number) << c.r << " " << c.g << " " << c.b;
}

// The writer's rule inverts the reader's palette: every number but those
// whose colours repeat 1 to 7 comes back, also through the float a
// material keeps.
TEST(ZuDxfColours, NumbersOfThePaletteComeBack)
{
    const std::set<int> repeats = {10, 50, 90, 130, 170, 210, 255};
    int k = 1;
    for (int c = 1; c <= 255; ++c) {
        ZugeRGBVector v = fmt::ZuDxfPaletteColour(c);
        // The loop meets the repeats in rising order, so 10 must give 1, 50 must give 2, and so on
        // up to 255, which gives 7. That leaves k at 8.
        int expected = repeats.count(c) ? k++ : c;
        EXPECT_EQ(fmt::ZuDxfColourNumber(v[0], v[1], v[2]), expected) << c;
        EXPECT_EQ(fmt::ZuDxfColourNumber(float(v[0]), float(v[1]), float(v[2])), expected) << c;
    }
    EXPECT_EQ(k, 8);
}

}  // namespace
