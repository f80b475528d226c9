#include "CurveFixture.h"

#include <gtest/gtest.h>

#include "curves/ZuFCurveSettings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace curvetest;

TEST(ZuFCurveEvaluateTest, InsideTheKeys)
{
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {1, 10}}, Key::eInterpolationLinear);
    EXPECT_FLOAT_EQ(curve.Evaluate(Sec(0.25)), 2.5f);
    EXPECT_EQ(curve.Evaluate(Sec(-1)), 0.0f);
    EXPECT_EQ(curve.Evaluate(Sec(9)), 10.0f);

    Fill(curve, {{0, 1}, {1, 2}, {2, 3}}, Key::eInterpolationConstant, 0);
    EXPECT_EQ(curve.Evaluate(Sec(0.5)), 1.0f);
    for (int k = 0; k < 3; ++k)
        curve.KeySetConstantMode(k, Key::eConstantNext);
    EXPECT_EQ(curve.Evaluate(Sec(0.5)), 2.0f);
    EXPECT_EQ(curve.Evaluate(Sec(1)), 2.0f); // on a key: its own value
    EXPECT_EQ(curve.Evaluate(Sec(1.999)), 3.0f);

    curve.KeySetInterpolation(0, 0x6); // not a known kind
    EXPECT_EQ(curve.Evaluate(Sec(0.5)), 0.0f);

    ZuFCurve single;
    Fill(single, {{3, 7}});
    single.SetPreExtrapolation(ZuFCurve::eExtrapolationMirror);
    for (double s : {-100.0, 3.0, 1e6})
        EXPECT_EQ(single.Evaluate(Sec(s)), 7.0f);
    ZuFCurve empty;
    empty.SetDefaultValue(4.0f);
    EXPECT_EQ(empty.Evaluate(Sec(1)), 4.0f);
    EXPECT_EQ(empty.EvaluateIndex(0.5), 4.0f);
    EXPECT_EQ(empty.KeyFindExtrapolated(Sec(1)), -1.0);
}

TEST(ZuFCurveEvaluateTest, CubicSegment)
{
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {2, 2}}, Key::eInterpolationCubic, Key::eTangentUser);
    curve.KeySetRightDerivative(0, 3.0f);
    curve.KeySetLeftDerivative(1, -1.0f);
    // Control values 0, 2, 2 + 2/3, 2 over two seconds.
    auto bezier = [](double u) {
        double p[4] = {0, 2, 2 + 2.0 / 3, 2};
        double v = 1 - u;
        return v * v * v * p[0] + 3 * v * v * u * p[1] + 3 * v * u * u * p[2] + u * u * u * p[3];
    };
    for (double u : {0.1, 0.25, 0.5, 0.9})
        EXPECT_NEAR(curve.Evaluate(Sec(2 * u)), bezier(u), 1e-5) << u;
    // Derivatives at times: the ends' slopes, and 0 outside.
    EXPECT_NEAR(curve.EvaluateRightDerivative(Sec(0)), 3.0, 1e-6);
    EXPECT_NEAR(curve.EvaluateLeftDerivative(Sec(2)), -1.0, 1e-6);
    EXPECT_NEAR(curve.EvaluateLeftDerivative(Sec(1e-9)), 3.0, 1e-4);
    EXPECT_EQ(curve.EvaluateLeftDerivative(Sec(-1)), 0.0f);
    EXPECT_EQ(curve.EvaluateRightDerivative(Sec(3)), 0.0f);

    // Weighted with both weights 1/3: the same curve up to the solver.
    curve.KeySetRightTangentWeight(0, 1.0f / 3.0f);
    curve.KeySetLeftTangentWeight(1, 1.0f / 3.0f);
    for (double u : {0.1, 0.25, 0.5, 0.9})
        EXPECT_NEAR(curve.Evaluate(Sec(2 * u)), bezier(u), 2e-4) << u;
    // A light right weight lets the curve leave its first key slowly.
    curve.KeySetRightTangentWeight(0, 0.0001f);
    EXPECT_LT(curve.Evaluate(Sec(0.2)), bezier(0.1) - 0.1);
}

TEST(ZuFCurveEvaluateTest, SecantSolverStaysBounded)
{
    int calls = 0;
    static int* counter;
    counter = &calls;
    auto residual = [](double s, double u, double wr, double wl) {
        ++*counter;
        return ZuFCurveBezierTimeResidual(s, u, wr, wl);
    };
    float s = ZuFCurveSecantSolve(residual, 0, 1, 0.3, 0.2, 0.7);
    EXPECT_LE(calls, 17);
    EXPECT_NEAR(ZuFCurveBezierTimeResidual(s, 0.3, 0.2, 0.7), 0.0, 1e-5);
    EXPECT_DOUBLE_EQ(ZuFCurveBezierTimeResidual(0, 0.3, 0.2, 0.7), 0.7);
    EXPECT_DOUBLE_EQ(ZuFCurveBezierTimeResidual(1, 0.3, 0.2, 0.7), -0.3);
    // A flat function has no root: the solver stops instead of dividing by 0.
    calls = 0;
    auto flat = [](double, double, double, double) {
        ++*counter;
        return 1.0;
    };
    EXPECT_TRUE(std::isfinite(ZuFCurveSecantSolve(flat, 0, 1, 0, 0, 0)));
    EXPECT_LE(calls, 17);
}

TEST(ZuFCurveEvaluateTest, Extrapolation)
{
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {1, 10}}, Key::eInterpolationLinear);
    struct Case
    {
        int type;
        int count;
        bool after;
        double seconds;
        float expected;
    } cases[] = {
        {ZuFCurve::eExtrapolationRepetition, 2, true, 2.25, 2.5f},
        {ZuFCurve::eExtrapolationRepetition, 2, true, 1.25, 2.5f},
        {ZuFCurve::eExtrapolationRepetition, 2, true, 3.25, 10.0f}, // past the limit of 3 s
        {ZuFCurve::eExtrapolationRepetition, 0, true, 1.5, 10.0f},  // count 0: constant
        {ZuFCurve::eExtrapolationRepetition, -1, true, 1000.25, 2.5f},
        {ZuFCurve::eExtrapolationRepetition, 2, false, -0.75, 2.5f},
        {ZuFCurve::eExtrapolationMirror, 2, false, -0.25, 2.5f},
        {ZuFCurve::eExtrapolationMirror, 2, false, -1.25, 7.5f},
        {ZuFCurve::eExtrapolationMirror, 2, false, -2.5, 0.0f},
        {ZuFCurve::eExtrapolationMirror, 2, true, 1.25, 7.5f},
        {ZuFCurve::eExtrapolationMirror, 2, true, 2.25, 2.5f},
        {ZuFCurve::eExtrapolationMirror, -1, true, 1e6 + 0.25, 2.5f},
        {ZuFCurve::eExtrapolationKeepSlope, 1, true, 1.5, 15.0f},
        {ZuFCurve::eExtrapolationKeepSlope, 1, true, 5.0, 20.0f},
        {ZuFCurve::eExtrapolationKeepSlope, -1, true, 5.0, 50.0f},
        {ZuFCurve::eExtrapolationKeepSlope, 2, false, -1.0, -10.0f},
        {ZuFCurve::eExtrapolationKeepSlope, 2, false, -9.0, -20.0f},
        {0, 3, true, 2.5, 10.0f}, // unknown types: constant
        {7, 3, false, -2.5, 0.0f},
    };
    for (const Case& c : cases) {
        if (c.after) {
            curve.SetPostExtrapolation(c.type);
            curve.SetPostExtrapolationCount(c.count);
        } else {
            curve.SetPreExtrapolation(c.type);
            curve.SetPreExtrapolationCount(c.count);
        }
        EXPECT_NEAR(curve.Evaluate(Sec(c.seconds)), c.expected, 1e-4) << c.type << " at " << c.seconds;
    }
}

TEST(ZuFCurveEvaluateTest, ExtrapolationAtTheEndsOfTime)
{
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {1, 10}}, Key::eInterpolationLinear);
    for (int type = 0; type <= 5; ++type) {
        for (int count : {-1, 0, 3, INT32_MAX}) {
            curve.SetPreExtrapolation(type);
            curve.SetPostExtrapolation(type);
            curve.SetPreExtrapolationCount(count);
            curve.SetPostExtrapolationCount(count);
            for (ZuTime t : {ZuTimeMinusInfinite, ZuTime(INT64_MIN), ZuTimeInfinite}) {
                float v = curve.Evaluate(t);
                EXPECT_FALSE(std::isnan(v)) << type << " " << count;
                double x = curve.KeyFindExtrapolated(t);
                EXPECT_GE(x, -0.5);
                EXPECT_LE(x, 1.5);
            }
        }
    }
    // A span of zero ticks: constant, never a division by zero.
    Fill(curve, {{2, 1}, {2, 3}}, Key::eInterpolationLinear);
    curve.SetPreExtrapolation(ZuFCurve::eExtrapolationRepetition);
    curve.SetPostExtrapolation(ZuFCurve::eExtrapolationMirror);
    EXPECT_EQ(curve.Evaluate(Sec(0)), 1.0f);
    EXPECT_EQ(curve.Evaluate(Sec(5)), 3.0f);
    curve.SetPostExtrapolation(ZuFCurve::eExtrapolationKeepSlope);
    EXPECT_EQ(curve.Evaluate(Sec(5)), 3.0f);
}

TEST(ZuFCurveEvaluateTest, NaNValuesAndIndices)
{
    ZuFCurve curve;
    float nan = std::numeric_limits<float>::quiet_NaN();
    Fill(curve, {{0, 0}, {1, nan}, {2, 1}});
    EXPECT_TRUE(std::isnan(curve.Evaluate(Sec(0.5))));
    EXPECT_FALSE(std::isnan(curve.Evaluate(Sec(-1))));
    curve.KeySetRightTangentWeight(0, nan);
    curve.Evaluate(Sec(0.5)); // bounded solver, no trap
    // Indices outside the keys show the end keys.
    EXPECT_EQ(curve.EvaluateIndex(std::nan("")), 0.0f);
    EXPECT_EQ(curve.EvaluateIndex(-0.5), 0.0f);
    EXPECT_EQ(curve.EvaluateIndex(2.5), 1.0f);
    EXPECT_EQ(curve.EvaluateIndex(1e300), 1.0f);
}

TEST(ZuFCurveEvaluateTest, SequentialHintAndCache)
{
    ZuFCurve curve;
    for (int i = 0; i < 100; ++i)
        curve.KeyAppend(Sec(i), float(i % 7));
    int hint = 0;
    for (int step = 0; step < 400; ++step) {
        double s = step * 0.25;
        int free = 0;
        ASSERT_EQ(curve.Evaluate(Sec(s), &hint), curve.Evaluate(Sec(s), &free)) << s;
    }
    EXPECT_EQ(hint, 99); // after the last key: constant, hinted at it
}

// Wherever the search starts, the hint ends where a walk from it would: on a
// key found, on the last key of a segment reached forward and on its first
// backward, on 0 before the keys and on the count after them; Evaluate and
// KeyFind leave it alike. Times on keys, next to the hint and far from it.
TEST(ZuFCurveEvaluateTest, HintEndsWhereTheWalkEnds)
{
    std::mt19937 random(29);
    ZuFCurve curve;
    const int n = 120; // enough for the index of key times
    for (int i = 0; i < n; ++i)
        curve.KeyAppend(Sec(2 * i + (i % 3 == 0 ? 0.5 : 0.0)), float(i % 5));
    int checked = 0;
    for (int round = 0; round < 4000; ++round) {
        int start = int(random() % unsigned(n + 4)) - 2;
        int s = std::clamp(start, 0, n - 1);
        int near = std::clamp(s + int(random() % 5) - 2, 0, n - 1);
        int key = random() % 3 == 0 ? near : int(random() % unsigned(n));
        ZuTime time = curve.KeyGetTime(key);
        if (random() % 4 != 0)
            time += ZuTime(int64_t(random() % uint64_t(3 * ZuTimeTicksPerSecond)) - ZuTimeTicksPerSecond);
        if (round % 97 == 0)
            time = Sec(random() % 2 ? -5.0 : 300.0);
        double x = curve.KeyFind(time);
        int wanted;
        if (x < 0)
            wanted = 0;
        else if (x > n - 1)
            wanted = n;
        else if (x == std::floor(x))
            wanted = int(x);
        else
            wanted = int(std::floor(x)) + (time > curve.KeyGetTime(s) ? 1 : 0);
        int found = start;
        curve.KeyFind(time, &found);
        int evaluated = start;
        float value = curve.Evaluate(time, &evaluated);
        ASSERT_EQ(found, wanted) << "from " << start << " at " << time.Get();
        // Outside the keys evaluation leaves the hint on the end key.
        ASSERT_EQ(evaluated, x < 0 ? 0 : x > n - 1 ? n - 1 : wanted) << "from " << start << " at " << time.Get();
        ASSERT_TRUE(value == curve.EvaluateIndex(curve.KeyFindExtrapolated(time)));
        ++checked;
    }
    EXPECT_EQ(checked, 4000);
}

// A key of a random kind and tangent mode, with random data, after the last;
// the first five kinds leave out the fourth cubic one.
void AppendMixedKey(ZuFCurve& curve, std::mt19937& random, ZuTime time, int kindCount)
{
    const int modes[] = {Key::eTangentAuto, Key::eTangentAutoBreak, Key::eTangentUser, Key::eTangentBreak,
                         Key::eTangentTCB};
    const int kinds[] = {Key::eInterpolationCubic, Key::eInterpolationCubic, Key::eInterpolationCubic,
                         Key::eInterpolationLinear, Key::eInterpolationConstant, Key::eInterpolationCubic};
    int i = curve.KeyAppend(time, float(int(random() % 200) - 100) / 8.0f);
    curve.KeySetInterpolation(i, kinds[random() % unsigned(kindCount)]);
    curve.KeySetTangentMode(i, modes[random() % 5]);
    curve.KeySetRawData(i, 0, float(int(random() % 400) - 200) / 4.0f);
    curve.KeySetRawData(i, 1, float(int(random() % 400) - 200) / 4.0f);
}

// The unweighted cubic segment written out from the key derivatives.
float ReferenceCubic(const ZuFCurve& curve, int a, double u)
{
    float dt = float((curve.KeyGetTime(a + 1) - curve.KeyGetTime(a)).ToSeconds());
    float v0 = curve.KeyGetValue(a);
    float v1 = curve.KeyGetValue(a + 1);
    float p1 = v0 + float(double(curve.KeyGetRightDerivative(a)) * dt / 3.0);
    float p2 = v1 - float(double(curve.KeyGetLeftDerivative(a + 1)) * dt / 3.0);
    double r0 = ZuFCurveLerp(v0, p1, u);
    double r1 = ZuFCurveLerp(p1, p2, u);
    double r2 = ZuFCurveLerp(p2, v1, u);
    return float(ZuFCurveLerp(ZuFCurveLerp(r0, r1, u), ZuFCurveLerp(r1, r2, u), u));
}

TEST(ZuFCurveEvaluateTest, ShortcutsGiveTheGeneralResult)
{
    // Keys of every kind in a random mix; the shortcuts of sequential
    // evaluation must give exactly what the index form and the derivatives give.
    std::mt19937 random(5);
    ZuFCurve curve;
    int64_t t = 0;
    for (int i = 0; i < 300; ++i) {
        t += 1 + int64_t(random() % 50000000000ULL);
        AppendMixedKey(curve, random, ZuTime(t), 5);
        if (random() % 7 == 0)
            curve.KeySetRightTangentWeight(i, 0.2f);
    }
    curve.KeySetRightTangentWeight(curve.KeyGetCount() - 2, 0.2f);
    int hint = 0;
    int cubic = 0;
    for (int64_t when = -1000; when < t + 1000; when += 1 + int64_t(random() % 20000000000ULL)) {
        ZuTime time(when);
        float value = curve.Evaluate(time, &hint);
        ASSERT_EQ(value, curve.EvaluateIndex(curve.KeyFindExtrapolated(time))) << when;
        double x = curve.KeyFind(time);
        int a = int(std::floor(x));
        if (a >= 0 && a < curve.KeyGetCount() - 1 && a != x && curve.KeyGetInterpolation(a) == Key::eInterpolationCubic &&
            curve.KeyGetTangentWeightMode(a) == 0) {
            ASSERT_EQ(value, ReferenceCubic(curve, a, x - a)) << when;
            ++cubic;
        }
    }
    EXPECT_GT(cubic, 100);
}

TEST(ZuFCurveEvaluateTest, ExtendedKeysFollowTheTimeMapping)
{
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {1, 4}, {3, 2}, {4, 8}}, Key::eInterpolationLinear);
    for (int type : {ZuFCurve::eExtrapolationRepetition, ZuFCurve::eExtrapolationMirror}) {
        curve.SetPreExtrapolation(type);
        curve.SetPostExtrapolation(type);
        curve.SetPreExtrapolationCount(2);
        curve.SetPostExtrapolationCount(3);
        ASSERT_EQ(curve.KeyGetCountAll(), 4 + 5 * 3);
        for (int e = 0; e < curve.KeyGetCountAll(); ++e) {
            int region = -1;
            int k = curve.KeyResolveIndexAll(e, &region);
            ASSERT_GE(k, 0);
            ASSERT_LT(k, 4);
            EXPECT_EQ(region, e < 6 ? 1 : e < 10 ? 2 : 3);
            ZuTime t = curve.KeyGetTimeAll(e);
            if (e > 0) {
                EXPECT_LT(curve.KeyGetTimeAll(e - 1), t) << type << " " << e;
            }
            // A repeated key shows its value there; the boundary keys of a
            // repetition (its first before the keys, its last after them)
            // belong to the neighbouring one.
            bool boundary = e < 6 ? e % 3 == 0 : e >= 10 && (e - 10) % 3 == 2;
            if (!boundary) {
                EXPECT_EQ(curve.Evaluate(t), curve.KeyGetValue(k)) << type << " " << e;
            }
            EXPECT_EQ(curve.KeyGetPtrAll(e), curve.KeyGetPtr(k));
        }
        int region = 0;
        EXPECT_EQ(curve.KeyResolveIndexAll(-3, &region), 0);
        EXPECT_EQ(region, 0);
        EXPECT_EQ(curve.KeyResolveIndexAll(1000, &region), 3);
        EXPECT_EQ(region, 4);
    }
    curve.SetPreExtrapolationCount(-1);
    EXPECT_EQ(curve.KeyGetCountAll(), INT32_MAX);
}

TEST(ZuFCurveEvaluateTest, KeySpacing)
{
    ZuFCurve curve;
    ZuTime smallest, largest;
    EXPECT_EQ(curve.GetKeyIntervalStats(&smallest, &largest), ZuTimeInfinite);
    EXPECT_EQ(smallest, ZuTimeInfinite);
    EXPECT_EQ(largest, ZuTime());
    EXPECT_EQ(curve.GetKeyPeriod(nullptr, nullptr), 1);

    const int64_t frame = 1539538600; // 1/30 s
    for (int i = 0; i < 5; ++i)
        curve.KeyAppend(Sec(1) + ZuTime(frame * i), 0.0f);
    bool regular = false;
    ZuTime period, biggest;
    ZuTime mean = curve.KeyGetPeriodInfo(&regular, &period, &biggest);
    EXPECT_TRUE(regular);
    EXPECT_EQ(period, mean);
    EXPECT_NEAR(mean.ToSeconds(), 1 / 30.0, 1e-9);
    ZuTime first;
    EXPECT_EQ(curve.GetKeyPeriod(&first, &period), 2);
    EXPECT_EQ(first, Sec(1));

    curve.KeySetTime(4, curve.KeyGetTime(4) + Sec(0.01));
    curve.KeyGetPeriodInfo(&regular, nullptr, nullptr);
    EXPECT_FALSE(regular);
    EXPECT_EQ(curve.GetKeyPeriod(nullptr, nullptr), 1);
    curve.KeySetTangentMode(2, Key::eTangentUser);
    EXPECT_EQ(curve.GetKeyPeriod(nullptr, nullptr), 0);
}

TEST(ZuFCurveEvaluateTest, SegmentExtrema)
{
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {1, 0}, {2, 5}}, Key::eInterpolationCubic, Key::eTangentUser);
    curve.KeySetRightDerivative(0, 3.0f);
    curve.KeySetLeftDerivative(1, 3.0f); // a bump and a dip inside segment 0
    ZuTime t1, t2;
    float v1 = 0, v2 = 0;
    ASSERT_EQ(curve.KeyFindExtrema(0, &t1, &v1, &t2, &v2), 2);
    EXPECT_LT(t1, t2);
    EXPECT_NEAR(t1.ToSeconds(), 0.5 - std::sqrt(3.0) / 6, 1e-6);
    EXPECT_GT(v1, 0.0f);
    EXPECT_LT(v2, 0.0f);
    EXPECT_EQ(curve.KeyFindExtremaValues(0, &v1, &v2), 2);

    // A straight segment has no extremum; nor does a segment that is not one.
    Fill(curve, {{0, 0}, {1, 1}}, Key::eInterpolationLinear);
    EXPECT_EQ(curve.KeyFindExtremaTimes(0, &t1, &t2), 0);
    EXPECT_EQ(curve.KeyFindExtremaTimes(1, &t1, &t2), 0);
    EXPECT_EQ(curve.KeyFindExtremaTimes(-1, &t1, &t2), 0);
}

// Keys of every kind, weights and broken tangents among them, seven seconds
// apart on average.
void FillMixed(ZuFCurve& curve, std::mt19937& random, int n)
{
    curve.KeyClear();
    int64_t t = 0;
    for (int i = 0; i < n; ++i) {
        t += ZuTimeTicksPerSecond + int64_t(random() % uint64_t(12 * ZuTimeTicksPerSecond));
        AppendMixedKey(curve, random, ZuTime(t), 6);
        if (random() % 5 == 0)
            curve.KeySetRightTangentWeight(i, 0.1f + float(random() % 8) / 10.0f);
    }
    for (int i = 1; i < n; i += 7)
        curve.KeySetLeftTangentWeight(i, 0.6f);
    curve.SetPreExtrapolation(ZuFCurve::eExtrapolationMirror);
    curve.SetPreExtrapolationCount(2);
    curve.SetPostExtrapolation(ZuFCurve::eExtrapolationKeepSlope);
    curve.SetPostExtrapolationCount(1);
}

// The value a curve with nothing kept from earlier evaluations gives.
float Fresh(const ZuFCurve& curve, ZuTime time)
{
    ZuFCurve copy;
    copy.CopyFrom(curve, true);
    return copy.Evaluate(time);
}

bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Tests that flip the continuity setting leave it as they found it.
struct RestoreContinuousTcb
{
    ~RestoreContinuousTcb() { SetContinuousTcb(false); }
};

// Every edit between evaluations must reach what evaluation keeps: the
// control values of the segment evaluated last and the index of key times
// that searches far from the hint make. After each edit the times evaluated
// before it, four a segment in order and scattered ones, give exactly what a
// fresh curve gives.
TEST(ZuFCurveEvaluateTest, KeptStateGivesTheFreshValuesThroughEdits)
{
    RestoreContinuousTcb restore;
    std::mt19937 random(17);
    ZuFCurve curve;
    const int n = 90; // several blocks, so the far searches make an index
    FillMixed(curve, random, n);
    auto pick = [&random](int count) { return count > 0 ? int(random() % unsigned(count)) : 0; };
    int k = 0; // the key the next edit works on
    // A time strictly between the keys around k, so the order holds.
    auto between = [&curve, &k] {
        int64_t lo = k > 0 ? curve.KeyGetTime(k - 1).Get() : curve.KeyGetTime(k).Get() - ZuTimeTicksPerSecond;
        int64_t hi = k + 1 < curve.KeyGetCount() ? curve.KeyGetTime(k + 1).Get()
                                                 : curve.KeyGetTime(k).Get() + ZuTimeTicksPerSecond;
        return ZuTime(lo + (hi - lo) / 3);
    };
    ZuFCurve other;
    FillMixed(other, random, 40);
    const std::vector<std::function<void()>> edits = {
        [&] { curve.KeySetValue(k, 3.5f); },
        [&] { curve.KeySetTime(k, between()); },
        [&] { curve.KeySetTangentMode(k, Key::eTangentAuto); },
        [&] { curve.KeySetTangentMode(k, Key::eTangentTCB); },
        [&] { curve.KeySetInterpolation(k, Key::eInterpolationLinear); },
        [&] { curve.KeySetInterpolation(k, Key::eInterpolationCubic); },
        [&] { curve.KeySetRawData(k, pick(2), float(pick(50)) - 25.0f); },
        [&] { curve.KeySetRightTangentWeight(k, 0.8f); },
        [&] { curve.KeySetLeftTangentWeight(k, 0.15f); },
        [&] { curve.KeySetTangentWeightMode(k, 0); },
        [&] { curve.KeySetBreak(k, true); },
        [&] { curve.KeySetRightDerivative(k, 2.0f); },
        [&] { curve.KeySetLeftAutoParameter(k, 40.0f); },
        [&] { curve.KeyAdd(between()); },
        [&] { curve.KeyAddKeepShape(between()); },
        [&] { curve.KeyRemoveAt(k); },
        [&] { curve.KeyRemove(k, k + 2); },
        [&] { curve.KeySetRecord(k, curve.KeyGet(k < 2 ? k : k - 1)); },
        [&] { curve.KeyMultValues(false, -1.5f); },
        [&] { curve.KeyScaleValue(false, 0.5f); },
        [&] { curve.SetPostExtrapolation(ZuFCurve::eExtrapolationRepetition); },
        [&] { curve.SetPreExtrapolationCount(-1); },
        [] { SetContinuousTcb(!GetContinuousTcb()); },
        // Records written in place: alone, and in a batch.
        [&] { curve.KeyGetPtr(k)->SetValue(-7.25f); },
        [&] {
            ZuTime time = between();
            curve.KeyGetPtr(k)->SetTime(time);
        },
        [&] {
            int count = curve.KeyGetCount();
            curve.KeyBatchBegin(count);
            for (int i = k % 3; i < count; i += 3)
                curve.KeyGetDataPtr(i)[0] += 1.0f;
            curve.KeyBatchEnd(count);
        },
        [&] { curve.CopyFrom(other, true); },
        [&] { FillMixed(curve, random, n); },
    };
    std::vector<ZuTime> times;
    int checked = 0;
    auto check = [&](const char* when, size_t edit, bool hinted, bool reversed) {
        int hint = 0;
        for (size_t i = 0; i < times.size(); ++i) {
            ZuTime t = times[reversed ? times.size() - 1 - i : i];
            float value = hinted ? curve.Evaluate(t, &hint) : curve.Evaluate(t);
            ASSERT_TRUE(SameBits(value, Fresh(curve, t))) << when << " edit " << edit << " at " << t.Get();
            ++checked;
        }
    };
    for (int step = 0; step < 4 * int(edits.size()); ++step) {
        size_t edit = size_t(step) % edits.size();
        int count = curve.KeyGetCount();
        ASSERT_GT(count, 5);
        k = 1 + pick(count - 4);
        // Scattered times, which make the index of key times, then four a
        // segment around the key the edit works on, which leave its
        // neighbourhood kept.
        times.clear();
        int64_t start = curve.KeyGetTime(0).Get();
        int64_t span = curve.KeyGetTime(count - 1).Get() - start;
        for (int i = 0; i < 24; ++i)
            times.push_back(ZuTime(start - span / 2 + int64_t(random() % uint64_t(2 * span))));
        for (int j = std::max(0, k - 3); j < std::min(count - 1, k + 3); ++j) {
            int64_t t0 = curve.KeyGetTime(j).Get();
            int64_t t1 = curve.KeyGetTime(j + 1).Get();
            for (int s = 0; s < 4; ++s)
                times.push_back(ZuTime(t0 + (t1 - t0) * (2 * s + 1) / 8));
        }
        check("before", edit, false, false);
        check("before", edit, true, false);
        edits[edit]();
        // What was kept before the edit must not answer now: the last
        // segment evaluated comes first.
        check("after", edit, false, true);
        check("after", edit, true, true);
        for (ZuTime t : times) {
            double x = curve.KeyFindExtrapolated(t);
            ZuFCurve copy;
            copy.CopyFrom(curve, true);
            ASSERT_TRUE(SameBits(curve.EvaluateIndex(x), copy.EvaluateIndex(x))) << x;
        }
    }
    EXPECT_GT(checked, 5000);
}

// Segments computed over and over are kept beside the index of key times
// until the next edit. Passes in order and scattered over one curve, with
// edits and a change of the continuity setting between them, give exactly
// what a fresh curve gives.
TEST(ZuFCurveEvaluateTest, SegmentsKeptOverPassesGiveTheFreshValues)
{
    RestoreContinuousTcb restore;
    std::mt19937 random(29);
    ZuFCurve curve;
    FillMixed(curve, random, 120);
    const std::vector<std::function<void()>> edits = {
        [] {},
        [&] { curve.KeyGetPtr(60)->SetValue(4.5f); },
        [&] { curve.KeySetTangentMode(30, Key::eTangentTCB); },
        [] { SetContinuousTcb(!GetContinuousTcb()); },
        [&] { curve.KeySetRawData(90, 1, 12.0f); },
        [&] { curve.KeyRemoveAt(10); },
    };
    int checked = 0;
    for (size_t edit = 0; edit < edits.size(); ++edit) {
        edits[edit]();
        std::vector<ZuTime> times;
        for (int j = 0; j + 1 < curve.KeyGetCount(); ++j) {
            int64_t t0 = curve.KeyGetTime(j).Get();
            int64_t t1 = curve.KeyGetTime(j + 1).Get();
            times.push_back(ZuTime(t0));
            for (int s = 0; s < 4; ++s)
                times.push_back(ZuTime(t0 + (t1 - t0) * (2 * s + 1) / 8));
        }
        std::vector<float> expected;
        for (ZuTime t : times)
            expected.push_back(Fresh(curve, t));
        for (int pass = 0; pass < 4; ++pass) {
            bool scattered = pass % 2 == 1;
            int hint = 0;
            for (size_t i = 0; i < times.size(); ++i) {
                size_t k = scattered ? (i * 7919) % times.size() : i;
                float value = scattered ? curve.Evaluate(times[k]) : curve.Evaluate(times[k], &hint);
                ASSERT_TRUE(SameBits(value, expected[k])) << "edit " << edit << " pass " << pass << " at " << k;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 4 * 5 * (6 * 119 - 1));
}

// A segment longer than a signed span of ticks: a repeated pass after the
// keys evaluates it by its key index, and what that leaves kept must not
// change what a time inside the keys gives.
TEST(ZuFCurveEvaluateTest, SegmentKeptFromARepeatedPassGivesTheFreshValue)
{
    ZuFCurve curve;
    const int64_t start = -9'200'000'000'000'000'000;
    const int64_t second = 500'000'000'000'000'000; // over 2^63 ticks after the first
    curve.KeyAppend(ZuTime(start), 3.0f);
    for (int i = 1; i < 60; ++i)
        curve.KeyAppend(ZuTime(second + int64_t(i) * ZuTimeTicksPerSecond), float(i % 7) - 2.0f);
    curve.SetPostExtrapolation(ZuFCurve::eExtrapolationRepetition);
    curve.SetPostExtrapolationCount(1);
    const int64_t last = curve.KeyGetTime(59).Get();
    std::mt19937 random(5);
    int checked = 0;
    for (int round = 0; round < 200; ++round) {
        // Scattered times make the index; the repeated pass lands in the long segment.
        int64_t offset = 1'000'000'000'000'000'000 + int64_t(random() % 1000) * ZuTimeTicksPerSecond;
        curve.Evaluate(ZuTime(last + offset));
        ZuTime inside(start + offset);
        ASSERT_TRUE(SameBits(curve.Evaluate(inside), Fresh(curve, inside))) << "round " << round;
        ZuTime later(second + (1 + int64_t(random() % 58)) * ZuTimeTicksPerSecond + ZuTimeTicksPerSecond / 3);
        ASSERT_TRUE(SameBits(curve.Evaluate(later), Fresh(curve, later))) << "round " << round;
        checked += 2;
    }
    EXPECT_EQ(checked, 400);
}

// A curve too long for segment records still keeps its index of key times
// and evaluates through it, scattered and in order.
TEST(ZuFCurveEvaluateTest, LongCurveKeepsNoSegmentRecords)
{
    const int n = 33000;
    ZuFCurve curve;
    curve.ResizeKeyBuffer(n);
    for (int i = 0; i < n; ++i)
        curve.KeySet(i, ZuTime(int64_t(i) * (ZuTimeTicksPerSecond / 30)), float(i % 17) - 8.0f,
                     Key::eInterpolationCubic, Key::eTangentAuto, 0.0f, 0.0f, 0, Key::kDefaultWeightValue,
                     Key::kDefaultWeightValue, 0.0f, 0.0f);
    std::vector<ZuTime> times;
    for (int i = 0; i < 3000; ++i) {
        int64_t key = (i * 7919) % (n - 1);
        times.push_back(ZuTime(key * (ZuTimeTicksPerSecond / 30) + ZuTimeTicksPerSecond / 90));
    }
    int checked = 0;
    for (bool inOrder : {false, true}) {
        if (inOrder)
            std::sort(times.begin(), times.end());
        int hint = 0;
        for (ZuTime t : times) {
            float value = inOrder ? curve.Evaluate(t, &hint) : curve.Evaluate(t);
            ASSERT_TRUE(SameBits(value, curve.EvaluateIndex(curve.KeyFindExtrapolated(t)))) << t.Get();
            ++checked;
        }
    }
    EXPECT_EQ(checked, 6000);
}

// Evaluation is const: callers on several threads, each with its own hint,
// get what one caller gets.
TEST(ZuFCurveEvaluateTest, ThreadsEvaluatingOneCurveGetTheSameValues)
{
    std::mt19937 random(23);
    ZuFCurve curve;
    FillMixed(curve, random, 300);
    int64_t start = curve.KeyGetTime(0).Get();
    int64_t span = curve.KeyGetTime(curve.KeyGetCount() - 1).Get() - start;
    std::vector<ZuTime> times;
    for (int i = 0; i < 4000; ++i)
        times.push_back(ZuTime(start + span / 4000 * i));
    std::vector<float> expected;
    for (ZuTime t : times)
        expected.push_back(Fresh(curve, t));
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int c = 0; c < 4; ++c) {
        threads.emplace_back([&, c] {
            for (int round = 0; round < 5; ++round) {
                int hint = 0;
                // Each thread runs a different stretch, so they fight over the kept segment.
                for (size_t i = 0; i < times.size(); ++i) {
                    size_t k = (i + size_t(c) * 997) % times.size();
                    bool scattered = (i + size_t(c)) % 5 == 0;
                    float value = scattered ? curve.Evaluate(times[(k * 7919) % times.size()], &hint)
                                            : curve.Evaluate(times[k], &hint);
                    float wanted = scattered ? expected[(k * 7919) % times.size()] : expected[k];
                    if (!SameBits(value, wanted))
                        ++mismatches[size_t(c)];
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace

