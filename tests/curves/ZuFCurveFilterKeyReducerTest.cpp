/*
 * Runs the key reducer on made-up curves and measures how far the result strays from the keys it
 * started from. Apply rewrites the curve it is given, so the tests keep a copy of the source and
 * compare the two, mostly through WorstMiss. NoisyMotion supplies repeatable input for the
 * precision, span and group tests. One test rebuilds the reduction as a plain recursion and asks
 * for the same keys and hook calls, and the last one reduces a worst-case curve on a small stack.
 */
#include "CurveNodeFixture.h"
#include "FrameFixture.h"
#include "SmallStack.h"
#include "curves/ZuFCurveFilterKeyReducer.h"
#include "curves/ZuFCurveTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

namespace {

using namespace curvetest;

// Both texts come with error code 1, so the text is what tells the two refusals apart.
const char* const kUnchanged = "KeyReducer, No key were changed by filter.";
const char* const kBadSpan = "KeyReducer, Invalid Time Span. No key were changed by filter.";

// Motion-capture-like: a few slow waves with noise, one key per frame. User
// keys get the slopes of the waves.
void NoisyMotion(ZuFCurve& curve, int n, unsigned seed, int interpolation = Key::eInterpolationCubic,
                 int tangentMode = Key::eTangentAuto)
{
    // One noise value is drawn per key in key order, so the same n and seed give the same values
    // whatever the interpolation and tangent mode.
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    // The derivative of the two waves without the noise: 20 * 1.3 = 26 and 6 * 4.1 = 24.6.
    auto slope = [](double s) { return float(26.0 * std::cos(1.3 * s) + 24.6 * std::cos(4.1 * s + 1.0)); };
    curve.KeyClear();
    curve.ResizeKeyBuffer(n);
    for (int i = 0; i < n; ++i) {
        double s = Frames(i).ToSeconds();
        float value = float(20.0 * std::sin(1.3 * s) + 6.0 * std::sin(4.1 * s + 1.0)) + noise(random);
        // A key stores its own right slope and the left slope of the key after it, hence the
        // second slope taken at frame i + 1. Both sides of a key get the same number, as both come
        // from the same function at the same time.
        curve.KeySet(i, Frames(i), value, interpolation, tangentMode, slope(s), slope(Frames(i + 1).ToSeconds()), 0,
                     Key::kDefaultWeightValue, Key::kDefaultWeightValue, 0.0f, 0.0f);
    }
}

// The largest miss of the curve at the source's keys from first to last.
double WorstMiss(const ZuFCurve& curve, const ZuFCurve& source, int first = 0, int last = -1)
{
    // A negative last means up to the final key. For a source without keys it stays -1, the loop
    // does not run and the miss is 0.
    if (last < 0)
        last = source.KeyGetCount() - 1;
    double worst = 0.0;
    // The miss is taken at key times alone, as the precision says nothing about the curve between
    // two source keys.
    for (int k = first; k <= last; ++k)
        worst = std::max(worst, std::fabs(double(curve.Evaluate(source.KeyGetTime(k))) - source.KeyGetValue(k)));
    return worst;
}

TEST(ZuFCurveFilterKeyReducerTest, DefaultsAndReset)
{
    ZuFCurveFilterKeyReducer filter;
    EXPECT_STREQ(filter.GetName(), "Bezier Fit/Key Reducer");
    EXPECT_EQ(filter.GetPrecision(), 1.0);
    EXPECT_FALSE(filter.GetKeySync());
    EXPECT_EQ(filter.GetStartTime(), ZuTimeMinusInfinite);
    EXPECT_EQ(filter.GetStopTime(), ZuTimeInfinite);
    // Values away from the defaults, or the checks after Reset would pass even if it did nothing.
    filter.SetPrecision(0.25);
    filter.SetKeySync(true);
    filter.SetStartTime(Frames(3));
    filter.Reset();
    EXPECT_EQ(filter.GetPrecision(), 1.0);
    EXPECT_FALSE(filter.GetKeySync());
    EXPECT_EQ(filter.GetStartTime(), ZuTimeMinusInfinite);
}

TEST(ZuFCurveFilterKeyReducerTest, RefusalsLeaveTheCurveUnchanged)
{
    // With fewer than two keys the answer is kUnchanged, even though the span 0 to 10 holds the
    // lone key at frame 4. With three keys the answer is kBadSpan when the span holds fewer than
    // two of them: 10 to 20 holds one, -8 to -2 and 6 to 6 hold none.
    struct Case
    {
        // Frames of the keys; the value of each is its frame squared.
        std::vector<int64_t> frames;
        int64_t start, stop;
        const char* text;
    } cases[] = {
        {{}, 0, 10, kUnchanged},
        {{4}, 0, 10, kUnchanged},
        {{0, 5, 10}, 10, 20, kBadSpan}, // only the last key lies in the span
        {{0, 5, 10}, -8, -2, kBadSpan},
        {{0, 5, 10}, 6, 6, kBadSpan},
    };
    for (const Case& test : cases) {
        ZuFCurve curve;
        for (int64_t f : test.frames)
            curve.KeyAppend(Frames(f), float(f * f));
        ZuFCurve before;
        before.CopyFrom(curve, true);
        ZuFCurveFilterKeyReducer filter;
        filter.SetStartTime(Frames(test.start));
        filter.SetStopTime(Frames(test.stop));
        EXPECT_FALSE(filter.Apply(curve)) << test.text;
        EXPECT_EQ(filter.GetErrorCode(), 1);
        EXPECT_STREQ(filter.GetErrorText(), test.text);
        EXPECT_TRUE(ZuFCurveIsEqual(curve, before));
    }
}

TEST(ZuFCurveFilterKeyReducerTest, StraightRampKeepsItsEnds)
{
    // The ramp climbs 0.5 a frame, so its last key is 99 * 0.5 = 49.5 and frame 40 gives 20. One
    // segment between the two ends fits each key, whether the source is linear or cubic.
    for (int interpolation : {int(Key::eInterpolationLinear), int(Key::eInterpolationCubic)}) {
        ZuFCurve curve;
        curve.ResizeKeyBuffer(100);
        for (int i = 0; i < 100; ++i)
            curve.KeySet(i, Frames(i), float(i) * 0.5f, interpolation, Key::eTangentAuto, 0.0f, 0.0f, 0,
                         Key::kDefaultWeightValue, Key::kDefaultWeightValue, 0.0f, 0.0f);
        ZuFCurveFilterKeyReducer filter;
        ASSERT_TRUE(filter.Apply(curve));
        ASSERT_EQ(curve.KeyGetCount(), 2);
        EXPECT_EQ(KeyTimes(curve), FrameTimes({0, 99}));
        EXPECT_EQ(curve.KeyGetValue(1), 49.5f);
        // The source keys are auto, but the fit writes explicit slopes, so the first key comes
        // back as a user key.
        EXPECT_EQ(curve.KeyGetTangentMode(0), Key::eTangentUser);
        EXPECT_LT(std::fabs(curve.Evaluate(Frames(40)) - 20.0f), 1e-3f);
    }
}

// Every source key lies within the precision of the reduced curve, whatever
// the curve and precision; smaller precisions keep more keys.
TEST(ZuFCurveFilterKeyReducerTest, SourceKeysStayWithinThePrecision)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        // Starts again for each seed, as key counts of different motions can't be compared.
        int previousCount = 0;
        // The precisions must fall, because each cubic count is checked against the one before it.
        // At 0.0 the reduced curve has to hit each source key exactly.
        for (double precision : {2.0, 1.0, 0.5, 0.1, 0.0}) {
            for (int interpolation : {int(Key::eInterpolationCubic), int(Key::eInterpolationLinear)}) {
                ZuFCurve source;
                NoisyMotion(source, 400, seed, interpolation);
                ZuFCurve curve;
                curve.CopyFrom(source, true);
                ZuFCurveFilterKeyReducer filter;
                filter.SetPrecision(precision);
                ASSERT_TRUE(filter.Apply(curve));
                EXPECT_LE(WorstMiss(curve, source), precision) << seed << " " << precision;
                // The noise has a deviation of 0.3, so a finer precision may need nearly every
                // key; a smaller count is demanded from 0.5 up.
                if (precision >= 0.5) {
                    EXPECT_LT(curve.KeyGetCount(), source.KeyGetCount());
                }
                // Linear runs stay out of the comparison, which would otherwise mix the counts of
                // two different curves.
                if (interpolation == Key::eInterpolationCubic) {
                    EXPECT_GE(curve.KeyGetCount(), previousCount) << seed << " " << precision;
                    previousCount = curve.KeyGetCount();
                }
            }
        }
    }
    // Random curves of every key kind.
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        ZuFCurve source;
        RandomCurve(random, source);
        ZuFCurve curve;
        curve.CopyFrom(source, true);
        ZuFCurveFilterKeyReducer filter;
        filter.SetPrecision(0.2);
        // The filter refuses a curve with fewer than two keys, which would trip the assertion
        // below.
        if (source.KeyGetCount() < 2)
            continue;
        ASSERT_TRUE(filter.Apply(curve)) << round;
        EXPECT_LE(WorstMiss(curve, source), 0.2) << round;
    }
}

TEST(ZuFCurveFilterKeyReducerTest, SpanKeepsTheKeysOutsideIt)
{
    ZuFCurve source;
    NoisyMotion(source, 50, 3, Key::eInterpolationCubic, Key::eTangentUser);
    ZuFCurve curve;
    curve.CopyFrom(source, true);
    ZuFCurveFilterKeyReducer filter;
    filter.SetPrecision(3.0);
    filter.SetStartTime(Frames(10));
    filter.SetStopTime(Frames(20));
    ASSERT_TRUE(filter.Apply(curve));
    int n = curve.KeyGetCount();
    ASSERT_LT(n, 50);
    int removed = 50 - n;
    for (int k = 0; k < 50; ++k) {
        // Keys 10 and 20 are the ends of the fitted stretch and stay, so just 11 to 19 may go.
        if (k > 10 && k < 20)
            continue;
        // Keys after the span move down by the number removed. If 6 went, key 20 is found at index
        // 14 and key 49 at 43.
        int at = k <= 10 ? k : k - removed;
        EXPECT_EQ(curve.KeyGetTime(at), source.KeyGetTime(k)) << k;
        EXPECT_EQ(curve.KeyGetValue(at), source.KeyGetValue(k)) << k;
    }
    EXPECT_LE(WorstMiss(curve, source, 10, 20), 3.0);
    // The seams next to stored slopes keep the source's slopes across them.
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(10), source.EvaluateRightDerivative(Frames(10)));
    // The left slope can be compared with a right one and the reverse, since NoisyMotion gives
    // both sides of a key the same slope.
    EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(20 - removed), source.EvaluateLeftDerivative(Frames(20)));
}

TEST(ZuFCurveFilterKeyReducerTest, KeySyncGivesAGroupTheUnionOfItsKeptTimes)
{
    ZuFCurve curves[3];
    ZuFCurve* group[] = {&curves[0], &curves[1], &curves[2]};
    // The key times each curve keeps when reduced by itself, at the same default precision as the
    // group below.
    std::vector<std::vector<ZuTime>> alone;
    for (int i = 0; i < 3; ++i) {
        NoisyMotion(curves[i], 120, 20 + i);
        ZuFCurve copy;
        copy.CopyFrom(curves[i], true);
        ZuFCurveFilterKeyReducer single;
        single.Apply(copy);
        alone.push_back(KeyTimes(copy));
    }
    // If the curves kept the same times anyway, the union would prove nothing.
    ASSERT_NE(alone[0], alone[1]);
    std::vector<ZuTime> all;
    for (const auto& times : alone)
        all.insert(all.end(), times.begin(), times.end());
    // std::unique drops neighbours that are equal, so the times must be sorted first. The first
    // and last frame are kept by each curve and occur three times here.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());

    ZuFCurveFilterKeyReducer filter;
    filter.SetKeySync(true);
    EXPECT_TRUE(filter.Apply(group, 3));
    // Apply must leave the setting as the caller put it, so that the next call synchronises too.
    EXPECT_TRUE(filter.GetKeySync());
    for (ZuFCurve& curve : curves)
        EXPECT_EQ(KeyTimes(curve), all);
}

TEST(ZuFCurveFilterKeyReducerTest, KeySyncOverNodes)
{
    // Three children: reduced, then synchronised once over the node.
    NodePtr vector(ZuFCurveNode::CreateForDataType(FindDataType("Vector"), "T"));
    vector->EnsureCurves();
    ASSERT_EQ(vector->GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        NoisyMotion(*vector->Get(i)->GetFCurve(), 120, 40 + i);
    ZuFCurveFilterKeyReducer filter;
    filter.SetKeySync(true);
    EXPECT_TRUE(filter.Apply(*vector, true));
    EXPECT_TRUE(filter.GetKeySync());
    int n = vector->Get(0)->GetFCurve()->KeyGetCount();
    EXPECT_LT(n, 120);
    // Child 0 serves as the measure: if 1 and 2 match its times, the three match each other.
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(KeyTimes(*vector->Get(i)->GetFCurve()), KeyTimes(*vector->Get(0)->GetFCurve()));

    // One child: reduced, nothing to synchronise, the flag still set.
    NodePtr parent(ZuFCurveNode::Create("Parent", nullptr, 0, 0));
    parent->Add(Leaf("X"));
    NoisyMotion(*parent->Get(0)->GetFCurve(), 120, 50);
    EXPECT_TRUE(filter.Apply(*parent, true));
    EXPECT_TRUE(filter.GetKeySync());
    EXPECT_LT(parent->Get(0)->GetFCurve()->KeyGetCount(), 120);

    // Group forms report true whatever the curves answer.
    ZuFCurve empty;
    // An empty curve, which the single form refuses, and a null pointer, which the group form has
    // to pass over.
    ZuFCurve* group[] = {&empty, nullptr};
    EXPECT_TRUE(filter.Apply(group, 2));
}

// The reduction as a recursion, to hold the stack form to the same keys and
// the same hook calls.
struct HookRecorder : ZuFCurveFilterKeyReducer
{
    // The two ends and the depth of each hook call, in the order of the calls.
    std::vector<std::tuple<int64_t, int64_t, int>> hooks;
    void SegmentHook(int64_t a, int64_t b) override { hooks.emplace_back(a, b, GetDepth()); }
};

// The expected result in its simplest form. Segment inserts into fit the source key that is missed
// most and then treats both halves in the same way; hooks and depth record what the filter's hook
// should have seen.
struct RecursiveFit
{
    const ZuFCurve& src;
    ZuFCurve& fit;
    double precision;
    std::vector<std::tuple<int64_t, int64_t, int>> hooks;
    int depth = 0;

    // Needs keys in fit at source keys a and c and none between them. Only then does Evaluate show
    // the single segment that is to be judged.
    void Segment(int a, int c)
    {
        // Stays -1 only if no key is missed at all. Then worst is 0, which no precision can be
        // below, and the return comes before g is used.
        int g = -1;
        double worst = 0.0;
        // Key c is left out because fit already holds its value.
        for (int k = a; k < c; ++k) {
            double miss = double(fit.Evaluate(src.KeyGetTime(k))) - src.KeyGetValue(k);
            // A strict comparison, so the first of several equal misses becomes the split. The
            // filter must break ties the same way to end with the same keys.
            if (miss * miss > worst) {
                worst = miss * miss;
                g = k;
            }
        }
        // Squares are compared: at precision 0.4 the limit is 0.16, so a miss of 0.3 (0.09) passes
        // and one of 0.5 (0.25) splits.
        if (worst <= precision * precision)
            return;
        ++depth;
        // The index in fit differs from g: the first split of a two-key curve lands at 1 whatever
        // g is.
        int idx = fit.KeyAdd(src.KeyGetTime(g));
        float r = src.KeyGetRightDerivative(g), l = src.KeyGetLeftDerivative(g);
        // Slot 1 of the key before holds the left slope of the segment's far end. The new key now
        // starts the stretch up to that end, so it takes the slope over. This must happen before
        // the next statement overwrites the slot with l.
        fit.KeySet(idx, src.KeyGetTime(g), src.KeyGetValue(g), Key::eInterpolationCubic,
                   r == l ? Key::eTangentUser : Key::eTangentBreak, r, fit.KeyGetDataDouble(idx - 1, 1), 0,
                   Key::kDefaultWeightValue, Key::kDefaultWeightValue, 0.0f, 0.0f);
        fit.KeySetData(idx - 1, 1, l);
        // Neighbouring keys have nothing between them to miss, so such a half is neither visited
        // nor reported.
        if (g - a > 1) {
            Segment(a, g);
            // Reported after the half is finished, so inner segments come before the one around
            // them. Depth has been raised already, which makes the halves of the first split
            // report 1.
            if (depth < 10)
                hooks.emplace_back(a, g, depth);
        }
        if (c - g > 1) {
            Segment(g, c);
            if (depth < 10)
                hooks.emplace_back(g, c, depth);
        }
        // Undoes the increment above, so the caller's second half sees the same depth as its
        // first. The early return comes before the increment and needs no such step.
        --depth;
    }
};

TEST(ZuFCurveFilterKeyReducerTest, SameKeysAndHooksAsTheRecursion)
{
    for (unsigned seed : {7u, 8u}) {
        ZuFCurve source;
        NoisyMotion(source, 3000, seed);
        HookRecorder filter;
        filter.SetPrecision(0.4);
        ZuFCurve fit;
        // The fit goes to a separate curve and source stays as it is, so the recursion below can
        // start from the same keys.
        ASSERT_TRUE(filter.FitCurve(source, fit, source.KeyGetTime(0), source.KeyGetTime(2999)));

        ZuFCurve expected;
        // The two end keys are made first and filled afterwards, as KeySet writes to a key that
        // exists. The first one carries its own right slope and the left slope of key 2999, which
        // is the state Segment expects.
        expected.KeyAppend(source.KeyGetTime(0), 0.0f);
        expected.KeyAppend(source.KeyGetTime(2999), 0.0f);
        expected.KeySet(0, source.KeyGetTime(0), source.KeyGetValue(0), Key::eInterpolationCubic, Key::eTangentUser,
                        source.KeyGetRightDerivative(0), source.KeyGetLeftDerivative(2999), 0,
                        Key::kDefaultWeightValue, Key::kDefaultWeightValue, 0.0f, 0.0f);
        expected.KeySet(1, source.KeyGetTime(2999), source.KeyGetValue(2999), Key::eInterpolationCubic,
                        Key::eTangentAuto, 0.0f, 0.0f, 0, Key::kDefaultWeightValue, Key::kDefaultWeightValue, 0.0f,
                        0.0f);
        RecursiveFit reference{source, expected, 0.4, {}};
        reference.Segment(0, 2999);
        EXPECT_TRUE(ZuFCurveIsEqual(fit, expected)) << seed;
        EXPECT_EQ(KeyTimes(fit), KeyTimes(expected));
        EXPECT_EQ(filter.hooks, reference.hooks);
        // Two empty lists would also be equal.
        EXPECT_FALSE(filter.hooks.empty());
    }
}

// Alternating spikes of shrinking height: the worst miss of every segment is
// its first inner key, so each split leaves a segment only one key shorter.
void ShrinkingSpikes(ZuFCurve& curve, int n)
{
    curve.KeyClear();
    curve.ResizeKeyBuffer(n);
    // For n = 5 the heights are -4, 3, -2, 1, 0.
    for (int i = 0; i < n; ++i)
        curve.KeySet(i, Frames(i), float(i % 2 ? 1 : -1) * float(n - 1 - i), Key::eInterpolationConstant,
                     Key::eTangentAuto, 0.0f, 0.0f, 0, Key::kDefaultWeightValue, Key::kDefaultWeightValue, 0.0f,
                     0.0f);
}

// Takes and returns untyped pointers to suit RunOnSmallStack. The curve is reduced in place, so
// the caller finds the result in its own object.
void* ReduceSpikes(void* argument)
{
    auto* curve = static_cast<ZuFCurve*>(argument);
    ZuFCurveFilterKeyReducer filter;
    filter.SetPrecision(0.5);
    filter.Apply(*curve);
    return nullptr;
}

// Splits as many as the keys run in a stack far smaller than a frame per split.
TEST(ZuFCurveFilterKeyReducerTest, SplitsAsDeepAsTheKeyCount)
{
    // 64 KiB shared by about 2000 nested splits leaves some 32 bytes for each, too little for a
    // call of its own.
    const int n = 2000;
    ZuFCurve source;
    ShrinkingSpikes(source, n);
    ZuFCurve curve;
    curve.CopyFrom(source, true);
    ASSERT_TRUE(scenetest::RunOnSmallStack(64 * 1024, ReduceSpikes, &curve));
    // Even the smallest step, from -1 to 0 at the end, is twice the precision of 0.5, so each key
    // has to stay.
    EXPECT_EQ(curve.KeyGetCount(), n);
    EXPECT_LE(WorstMiss(curve, source), 0.5);
}

} // namespace
