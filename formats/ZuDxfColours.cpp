/*
 * Turns colour numbers into RGB and RGB back into numbers. Numbers 10 to 249 are computed: the
 * tens give a hue and the last digit a brightness, with odd digits paler. The way back sorts the
 * channels, takes the hue from the middle one's place between the other two, and the digit from
 * the largest channel and the smallest ratio. Fixed colours and greys are settled before the hue
 * rules on both sides.
 */
#include "formats/ZuDxfColours.h"

namespace moxsdk_2005_08_beta1 {

ZugeRGBVector ZuDxfPaletteColour(int c)
{
    static const double kFirst[10][3] = {{0, 0, 0},       {1, 0, 0},       {1, 1, 0},
                                         {0, 1, 0},       {0, 1, 1},       {0, 0, 1},
                                         {1, 0, 1},       {1, 1, 1},       {0.502, 0.502, 0.502},
                                         {0.753, 0.753, 0.753}};
    if (c < 1 || c > 255)
        return ZugeRGBVector(0, 0, 0);
    if (c < 10)
        return ZugeRGBVector(kFirst[c][0], kFirst[c][1], kFirst[c][2]);
    if (c >= 250) {
        // The greys rise evenly: 250 gives 0.33 and 255 gives 5 * 0.134 + 0.33 = 1.0.
        double g = (c % 10) * 0.134 + 0.33;
        return ZugeRGBVector(g, g, g);
    }
    // Levels 0 to 4 of each channel around the hue circle, in steps of ten.
    static const int kLevels[24] = {4, 4, 4, 4, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4};
    static const double kBrightness[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
    int level[3];
    if (c < 90) {
        // One table serves the three channels, read 8 steps apart; k is 0 to 7, so k + 16 stays
        // within 24. Number 30 gives k = 2 and levels 4, 2, 0.
        int k = (c - 10) / 10;
        level[0] = kLevels[k], level[1] = kLevels[k + 16], level[2] = kLevels[k + 8];
    } else if (c < 170) {
        int k = (c - 90) / 10;
        level[0] = kLevels[k + 8], level[1] = kLevels[k], level[2] = kLevels[k + 16];
    } else {
        int k = (c - 170) / 10;
        level[0] = kLevels[k + 16], level[1] = kLevels[k + 8], level[2] = kLevels[k];
    }
    double rgb[3];
    double brightness = kBrightness[(c % 10) / 2];
    for (int i = 0; i < 3; ++i) {
        double v = level[i] / 4.0;
        // An odd number moves each channel halfway to full before dimming: 30 is (1, 0.5, 0) and
        // 31 is (1, 0.75, 0.5).
        if (c % 2 == 1)
            v += (4 - level[i]) / 8.0;
        rgb[i] = v * brightness;
    }
    return ZugeRGBVector(rgb[0], rgb[1], rgb[2]);
}

int ZuDxfColourNumber(double r, double g, double b)
{
    struct Exact
    {
        double r, g, b;
        int number;
    };
    // Tested first, since the hue rules would give pure red the number 10 instead of 1.
    static const Exact kExact[] = {{1, 0, 0, 1},         {1, 1, 0, 2},         {0, 1, 0, 3},
                                   {0, 1, 1, 4},         {0, 0, 1, 5},         {1, 0, 1, 6},
                                   {1, 1, 1, 7},         {0.502, 0.502, 0.502, 8}, {0.753, 0.753, 0.753, 9},
                                   {0, 0, 0, 250}};
    // Materials keep their colours as floats: a colour that was exact before
    // is exact at that precision.
    for (const Exact& e : kExact)
        if (float(r) == float(e.r) && float(g) == float(e.g) && float(b) == float(e.b))
            return e.number;

    // Channels by value, red before green before blue on ties.
    const double value[3] = {r, g, b};
    int order[3] = {0, 1, 2};
    for (int i = 1; i < 3; ++i)
        for (int j = i; j > 0 && value[order[j]] > value[order[j - 1]]; --j) {
            int t = order[j];
            order[j] = order[j - 1];
            order[j - 1] = t;
        }
    const int maxChannel = order[0], midChannel = order[1], minChannel = order[2];
    const double max = value[maxChannel], mid = value[midChannel], min = value[minChannel];
    // Black, negative and NaN channels have no hue.
    if (!(max > 0.0))
        return 250;
    const double s = min / max;
    if (s > 0.8) {
        double t = (max + mid + min) / 3.0;
        // The cuts lie about halfway between the neighbouring greys 0.33, 0.464, 0.598, 0.732,
        // 0.866 and 1.0.
        return t < 0.4 ? 250 : t < 0.53 ? 251 : t < 0.66 ? 252 : t < 0.8 ? 253 : t < 0.93 ? 254 : 255;
    }
    // The bands are centred on the palette's quarter levels between s and 1. For (1, 0.75, 0.5), s
    // and u are 0.5, and h = 0.75 lies between 0.6875 and 0.8125, so the hue is 30.
    const double h = mid / max, u = 1.0 - s;
    // Per maximum channel: the hue when the middle one is the first or the
    // second of the other two, in red, green, blue order.
    auto byMax = [&](const int (&hues)[3][2]) {
        int other = midChannel == (maxChannel == 0 ? 1 : 0) ? 0 : 1;
        return hues[maxChannel][other];
    };
    int hue;
    if (h > s + 0.875 * u) {
        hue = minChannel == 2 ? 50 : minChannel == 0 ? 130 : 210;
    } else if (h > s + 0.625 * u) {
        static const int hues[3][2] = {{40, 220}, {60, 120}, {200, 140}};
        hue = byMax(hues);
    } else if (h > s + 0.375 * u) {
        static const int hues[3][2] = {{30, 230}, {70, 110}, {190, 150}};
        hue = byMax(hues);
    } else if (h > s + 0.125 * u) {
        static const int hues[3][2] = {{20, 240}, {80, 100}, {180, 160}};
        hue = byMax(hues);
    } else {
        static const int hues[3] = {10, 90, 170};
        hue = hues[maxChannel];
    }
    // Even digits step down in brightness; a smallest channel above a fifth of the largest selects
    // the paler odd neighbour, so that same colour ends as 31.
    int shade = max > 0.85 ? 0 : max > 0.6 ? 2 : max > 0.4 ? 4 : max > 0.2 ? 6 : 8;
    if (s > 0.2)
        ++shade;
    return hue + shade;
}

}  // namespace moxsdk_2005_08_beta1
