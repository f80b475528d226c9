#include "CurveFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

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
    const int modes[] = {Key::eTangentAuto, Key::eTangentAutoBreak, Key::eTangentUser, Key::eTangentBreak,
                         Key::eTangentTCB};
    const int kinds[] = {Key::eInterpolationCubic, Key::eInterpolationCubic, Key::eInterpolationCubic,
                         Key::eInterpolationLinear, Key::eInterpolationConstant};
    int64_t t = 0;
    for (int i = 0; i < 300; ++i) {
        t += 1 + int64_t(random() % 50000000000ULL);
        curve.KeyAppend(ZuTime(t), float(int(random() % 200) - 100) / 8.0f);
        curve.KeySetInterpolation(i, kinds[random() % 5]);
        curve.KeySetTangentMode(i, modes[random() % 5]);
        curve.KeySetRawData(i, 0, float(int(random() % 400) - 200) / 4.0f);
        curve.KeySetRawData(i, 1, float(int(random() % 400) - 200) / 4.0f);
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

} // namespace
