/*
 * Checks the resampling filter, which replaces the keys inside a time span with samples taken at a
 * fixed period and keeps the keys outside it. The larger tests fill a curve, copy it, apply the
 * filter in place and then use the copy as the reference for times and values. Fixed tables cover
 * the sample grid and the refusals, while a randomised test rebuilds the expected samples with its
 * own loop. The rest covers kept key types, defaults and Reset, and arrays and node trees.
 * Settings are made before Apply; a span end left unset is taken from the curve's first or last
 * key.
 */
#include "CurveNodeFixture.h"
#include "FrameFixture.h"
#include "curves/ZuFCurveFilterResample.h"
#include "curves/ZuFCurveTools.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace curvetest;

// Marks a span end that is not to be set. Zero or -1 could not serve, since the tables use both as
// real start frames.
constexpr int64_t kOpen = INT64_MIN;

struct Settings
{
    int64_t period = 1; // frames
    int64_t start = kOpen;
    int64_t stop = kOpen;
    bool align = false;
};

// Expects a freshly built filter. An end marked kOpen is skipped, not cleared, so on a reused
// filter the end of an earlier case would stay in force.
void Configure(ZuFCurveFilterResample& filter, const Settings& settings)
{
    filter.SetPeriod(Frames(settings.period));
    if (settings.start != kOpen)
        filter.SetStartTime(Frames(settings.start));
    if (settings.stop != kOpen)
        filter.SetStopTime(Frames(settings.stop));
    filter.SetAlignStartToPeriod(settings.align);
}

TEST(ZuFCurveFilterResampleTest, Grids)
{
    struct Case
    {
        const char* what;
        std::initializer_list<int64_t> keys;
        Settings settings;
        // Times of the whole curve after Apply, kept keys included. For {3, 4, 12, true} the start
        // moves up from 4 to 6, so the key at 4 stays and the samples 6, 9 and 12 replace the keys
        // at 8 and 12. A start below one period is not moved: with period 3, start 1 gives 1, 4
        // and 7. A stop off the grid still gets a sample, as 10 does after 9.
        std::vector<ZuTime> result;
    } cases[] = {
        {"open span, one frame", {0, 10}, {}, FrameTimes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
        {"open span, three frames", {0, 10}, {3}, FrameTimes({0, 3, 6, 9, 10})},
        {"span inside the keys", {0, 4, 8, 12}, {1, 2, 5}, FrameTimes({0, 2, 3, 4, 5, 8, 12})},
        {"aligned up", {0, 4, 8, 12}, {3, 4, 12, true}, FrameTimes({0, 4, 6, 9, 12})},
        {"aligned start below one period", {0, 4, 8, 12}, {3, 1, 7, true}, FrameTimes({0, 1, 4, 7, 8, 12})},
        {"aligned start on the grid", {0, 4, 8, 12}, {3, 6, 12, true}, FrameTimes({0, 4, 6, 9, 12})},
        {"span beyond the keys", {0, 2}, {1, -1, 3}, FrameTimes({-1, 0, 1, 2, 3})},
        {"closed span, no keys", {}, {1, 0, 2}, FrameTimes({0, 1, 2})},
    };
    for (const Case& test : cases) {
        ZuFCurve curve;
        FillFrames(curve, test.keys);
        curve.SetDefaultValue(3.0f);
        ZuFCurve old;
        // Apply rewrites the curve in place, so the source has to be copied beforehand to be
        // evaluated afterwards.
        old.CopyFrom(curve, true);
        ZuFCurveFilterResample filter;
        Configure(filter, test.settings);
        ASSERT_TRUE(filter.Apply(curve)) << test.what;
        EXPECT_EQ(KeyTimes(curve), test.result) << test.what;
        for (int i = 0; i < curve.KeyGetCount(); ++i)
            EXPECT_EQ(curve.KeyGetValue(i), old.Evaluate(curve.KeyGetTime(i))) << test.what << " " << i;
    }

    // Samples are cubic auto keys; the keys outside the span stay as they were.
    ZuFCurve curve;
    FillFrames(curve, {0, 4, 8, 12});
    ZuFCurveFilterResample filter;
    Configure(filter, {1, 2, 5});
    ASSERT_TRUE(filter.Apply(curve));
    // The resulting times are 0, 2, 3, 4, 5, 8 and 12, so indices 0, 5 and 6 are kept keys and 1
    // to 4 are samples. The source key at 4 lies in the span and has become the cubic sample at
    // index 3.
    for (int i : {0, 5, 6})
        EXPECT_EQ(curve.KeyGetInterpolation(i), Key::eInterpolationLinear) << i;
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(curve.KeyGetInterpolation(i), Key::eInterpolationCubic) << i;
        EXPECT_EQ(curve.KeyGetTangentMode(i), Key::eTangentAuto) << i;
    }
}

TEST(ZuFCurveFilterResampleTest, FailuresLeaveTheCurveUnchanged)
{
    struct Case
    {
        const char* what;
        // Raw ticks, whereas start and stop are frames. Ticks let the last case put its keys one
        // tick inside the two infinite times; their distance, 2^64 - 4, does not fit a signed
        // 64-bit integer.
        std::vector<int64_t> keyTicks;
        ZuTime period;
        int64_t start, stop;
        // The interval is judged after alignment: start 4 with period 3 becomes 6, which lies past
        // the stop at 5 although 4 did not.
        bool align;
        // Code 1 also covers a curve without keys when either end is open, because no key can
        // supply that end. With both ends closed such a curve is resampled, as in Grids.
        int code;
        const char* text;
    } cases[] = {
        {"period 0", {0, 1000}, ZuTime(0), kOpen, kOpen, false, 0, "Bad Period"},
        {"negative period", {0, 1000}, ZuTime(-5), kOpen, kOpen, false, 0, "Bad Period"},
        {"no keys, open span", {}, Frames(1), kOpen, kOpen, false, 1, "Bad Interval"},
        {"no keys, open stop", {}, Frames(1), 0, kOpen, false, 1, "Bad Interval"},
        {"empty span", {0, 1000}, Frames(1), 5, 5, false, 1, "Bad Interval"},
        {"backward span", {0, 1000}, Frames(1), 5, 4, false, 1, "Bad Interval"},
        {"aligned past the stop", {0, 1000}, Frames(3), 4, 5, true, 1, "Bad Interval"},
        // Keys of a file can lie at the ends of the time line.
        {"more samples than a curve holds", {-INT64_MAX + 1, INT64_MAX - 1}, Frames(1), kOpen, kOpen, false, 1,
         "Bad Interval"},
    };
    for (const Case& test : cases) {
        ZuFCurve curve;
        for (int64_t t : test.keyTicks)
            curve.KeyAppend(ZuTime(t), float(t % 11));
        ZuFCurve old;
        old.CopyFrom(curve, true);
        ZuFCurveFilterResample filter;
        filter.SetPeriod(test.period);
        if (test.start != kOpen)
            filter.SetStartTime(Frames(test.start));
        if (test.stop != kOpen)
            filter.SetStopTime(Frames(test.stop));
        filter.SetAlignStartToPeriod(test.align);
        EXPECT_FALSE(filter.Apply(curve)) << test.what;
        EXPECT_EQ(filter.GetErrorCode(), test.code) << test.what;
        EXPECT_STREQ(filter.GetErrorText(), test.text) << test.what;
        EXPECT_TRUE(ZuFCurveIsEqual(curve, old)) << test.what;
    }
}

TEST(ZuFCurveFilterResampleTest, KeepKeyTypes)
{
    ZuFCurve curve;
    FillFrames(curve, {0, 6});
    ZuFCurveFilterResample filter;
    filter.SetKeepKeyTypes(true);
    filter.SetPeriod(Frames(2));
    ASSERT_TRUE(filter.Apply(curve));
    ASSERT_EQ(KeyTimes(curve), FrameTimes({0, 2, 4, 6}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(curve.KeyGetInterpolation(i), Key::eInterpolationLinear) << i;
    // Index 2 is frame 4, two thirds of the way between the source keys, so this checks the value
    // on the straight line and not at a key.
    EXPECT_FLOAT_EQ(curve.KeyGetValue(2), 8.0f);
}

TEST(ZuFCurveFilterResampleTest, SettingsAndReset)
{
    ZuFCurveFilterResample filter;
    ZuTime period(1);
    EXPECT_STREQ(filter.GetName(), "FCurve Resample");
    EXPECT_EQ(filter.GetPeriod(period), Frames(1));
    EXPECT_FALSE(filter.GetAlignStartToPeriod());
    EXPECT_FALSE(filter.GetKeepKeyTypes());
    // Both ends are open from construction, which Configure relies on when it skips a setter.
    EXPECT_EQ(filter.GetStartTime(), ZuTimeMinusInfinite);
    EXPECT_EQ(filter.GetStopTime(), ZuTimeInfinite);
    filter.SetPeriod(Frames(4));
    filter.SetAlignStartToPeriod(true);
    filter.SetKeepKeyTypes(true);
    filter.SetStartTime(Frames(2));
    // Shows that the setter took effect, so the one-frame period read below must come from Reset.
    EXPECT_EQ(filter.GetPeriod(period), Frames(4));
    filter.Reset();
    EXPECT_EQ(filter.GetPeriod(period), Frames(1));
    EXPECT_FALSE(filter.GetAlignStartToPeriod());
    EXPECT_FALSE(filter.GetKeepKeyTypes());
    EXPECT_EQ(filter.GetStartTime(), ZuTimeMinusInfinite);
    EXPECT_EQ(filter.GetError().GetTableText(1), std::string("Bad Interval"));
}

TEST(ZuFCurveFilterResampleTest, ArraysAndTrees)
{
    NodePtr root = Transform(3);
    ZuFCurveFilterResample filter;
    filter.SetPeriod(ZuTime(ZuTimeTicksPerSecond / 2));
    EXPECT_TRUE(filter.Apply(*root, true));
    // The curves sit two levels below the root, so only recursion reaches them. Five keys half a
    // second apart match a two-second curve: 0, 0.5, 1, 1.5 and 2.
    for (int c = 0; c < root->GetCount(); ++c)
        for (int g = 0; g < 3; ++g)
            EXPECT_EQ(root->Get(c)->Get(g)->GetFCurve()->KeyGetCount(), 5) << c << g;

    // Without recursion only the node's own curve, of which it has none.
    NodePtr other = Transform(2);
    EXPECT_TRUE(filter.Apply(*other, false));
    EXPECT_EQ(other->Get(0)->Get(0)->GetFCurve()->KeyGetCount(), 2);

    ZuFCurve a, b;
    FillFrames(a, {0, 2});
    FillFrames(b, {0, 3});
    // The null entry must be passed over without failing the call. Both ends are open, so each
    // curve is sampled over its own keys: frames 0 to 2 give three keys, 0 to 3 give four.
    ZuFCurve* curves[] = {&a, nullptr, &b};
    filter.SetPeriod(Frames(1));
    EXPECT_TRUE(filter.Apply(curves, 3));
    EXPECT_EQ(a.KeyGetCount(), 3);
    EXPECT_EQ(b.KeyGetCount(), 4);
}

TEST(ZuFCurveFilterResampleTest, PropertySampledValuesAreTheSourceValues)
{
    // The fixed seed repeats the same rounds on one standard library; the distributions may draw
    // other numbers on another.
    std::mt19937 random(8);
    std::uniform_int_distribution<int64_t> frame(-8, 40);
    int applied = 0;
    for (int round = 0; round < 300; ++round) {
        ZuFCurve curve;
        RandomCurve(random, curve);
        ZuFCurve old;
        old.CopyFrom(curve, true);
        ZuFCurveFilterResample filter;
        // Drawn in ticks, from one tick up to three frames, so samples need not fall on whole
        // frames.
        ZuTime period(std::uniform_int_distribution<int64_t>(1, Frames(3).Get())(random));
        filter.SetPeriod(period);
        filter.SetKeepKeyTypes(round % 2 == 1);
        filter.SetAlignStartToPeriod(round % 3 == 0);
        if (round % 4 != 0)
            filter.SetStartTime(Frames(frame(random)));
        // After a closed start the stop lies 1 to 49 frames later, since frame yields -8 to 40 and
        // 9 is added. After an open start it is any drawn frame and may precede the first key.
        if (round % 5 != 0)
            filter.SetStopTime(filter.GetStartTime() == ZuTimeMinusInfinite
                                   ? Frames(frame(random))
                                   : filter.GetStartTime() + Frames(frame(random) + 9));
        int n = old.KeyGetCount();
        // Reading the first and last key needs a curve with at least one key.
        ZuTime start = filter.GetStartTime() == ZuTimeMinusInfinite ? old.KeyGetTime(0) : filter.GetStartTime();
        ZuTime stop = filter.GetStopTime() == ZuTimeInfinite ? old.KeyGetTime(n - 1) : filter.GetStopTime();
        // Alignment comes after an open start has been resolved, so the first key's time is
        // aligned too.
        if (filter.GetAlignStartToPeriod())
            start = ZuFCurveAlignToPeriod(start, period);
        if (!filter.Apply(curve)) {
            // A refusal is accepted only for an empty or backward span; any other one fails the
            // test.
            ASSERT_LE(stop, start) << round;
            ASSERT_EQ(filter.GetErrorCode(), 1);
            continue;
        }
        ++applied;
        // Every sample time is a key carrying the source's value there.
        std::vector<ZuTime> samples;
        for (ZuTime t = start; t <= stop; t += period)
            samples.push_back(t);
        if (samples.back() != stop)
            samples.push_back(stop);
        // Counts the keys before the start. A key exactly on the start or stop is replaced by a
        // sample, hence false here and true for the stop. With keys 0, 4, 8, 12 and span 2 to 5 at
        // one frame, that is 1 key, 4 samples and 2 keys, 7 in all.
        int at = ZuFCurveFirstKeyFrom(old, start, false);
        ASSERT_EQ(curve.KeyGetCount(), at + int(samples.size()) + (n - ZuFCurveFirstKeyFrom(old, stop, true)))
            << round;
        for (size_t s = 0; s < samples.size(); ++s) {
            ASSERT_EQ(curve.KeyGetTime(at + int(s)), samples[s]) << round;
            ASSERT_EQ(curve.KeyGetValue(at + int(s)), old.Evaluate(samples[s])) << round << " " << s;
        }
        // The keys around the samples are the old ones.
        for (int i = 0; i < at; ++i)
            ASSERT_EQ(curve.KeyGetTime(i), old.KeyGetTime(i)) << round;
        for (int i = ZuFCurveFirstKeyFrom(old, stop, true), j = at + int(samples.size()); i < n; ++i, ++j) {
            ASSERT_EQ(curve.KeyGetTime(j), old.KeyGetTime(i)) << round;
            ASSERT_EQ(curve.KeyGetValue(j), old.KeyGetValue(i)) << round;
        }
    }
    EXPECT_GT(applied, 200); // the failures are the rarer case
}

} // namespace
