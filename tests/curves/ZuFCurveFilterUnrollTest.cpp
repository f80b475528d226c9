/*
 * Checks the filter that rewrites the Euler angles of rotation keys so that each key lies close to
 * the one before it while describing the same rotation. Most tests build a rotation channel from a
 * list of angles, apply the filter and read the angles back. Others cover the cost function that
 * path mode uses to decide whether a key becomes the next reference, the error results, and the
 * choice of rotation filter by settings. New filters take precision and path mode from
 * process-wide settings, so tests that change these hold a guard that puts them back. The last
 * test repeats the algorithm step by step on a copy and compares the resulting keys bit for bit.
 */
#include "FrameFixture.h"
#include "RotationFixture.h"
#include "curves/ZuFCurveFilterUnroll.h"
#include "curves/ZuFCurveSettings.h"

#include <gtest/gtest.h>

#include "base/ZuRotationOrder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <limits>
#include <random>

namespace {

using namespace curvetest;

// Goes with error code 2. The text for missing keys below goes with code 0.
const char* const kNotRotation = "Unroll Filter, Works only on rotation CurveNodes.";
const char* const kNoKey = "Unroll Filter, No key to be filtered.";

// Puts the keys one second apart, with the list index as the time in seconds, so key k can be
// addressed by its time when a span is set.
std::vector<RotationKey> Keys(const std::vector<Euler>& angles)
{
    std::vector<RotationKey> keys;
    for (size_t k = 0; k < angles.size(); ++k)
        keys.push_back({double(k), angles[k]});
    return keys;
}

// Restores the process-wide settings a test changes.
struct SettingsGuard
{
    int mode = GetRotationFilterMode();
    double precision = GetUnrollPrecision();
    bool path = GetUnrollPath();
    ~SettingsGuard()
    {
        SetRotationFilterMode(mode);
        SetUnrollPrecision(precision);
        SetUnrollPath(path);
    }
};

TEST(ZuFCurveFilterUnrollTest, KeysMoveNextToThePreviousOne)
{
    // The first key is measured against zero angles, each later one against the result before it.
    // From 170 the angle -170 is 340 degrees away, but 190 is the same angle and only 20 away.
    // Angles of 180, 180, 180 equal no rotation at all, so they become 0, 0, 0, which adding whole
    // turns alone could not reach.
    struct Case
    {
        const char* what;
        std::vector<Euler> keys, expected;
    } cases[] = {
        {"half-turn crossing", {{0, 0, 170}, {0, 0, -170}, {0, 0, 170}}, {{0, 0, 170}, {0, 0, 190}, {0, 0, 170}}},
        {"whole turn on the first key", {{360, 0, 0}, {365, 0, 0}}, {{0, 0, 0}, {5, 0, 0}}},
        {"second Euler solution", {{0, 0, 0}, {180, 180, 180}}, {{0, 0, 0}, {0, 0, 0}}},
        {"several turns", {{10, 0, 0}, {730, -350, 0}, {-700, 0, 20}}, {{10, 0, 0}, {10, 10, 0}, {20, 0, 20}}},
    };
    for (const Case& test : cases) {
        NodePtr node = RotationChannel(Keys(test.keys));
        ZuFCurveFilterUnroll filter;
        EXPECT_TRUE(filter.Apply(*node, true)) << test.what;
        EXPECT_EQ(AllKeyAngles(*node), test.expected) << test.what;
    }
}

TEST(ZuFCurveFilterUnrollTest, PathModeKeepsTheReferenceOverLittleRotation)
{
    // Near the gimbal the second key's angles move far for little rotation.
    const Euler first{0, 89, 0}, second{380, 89, 20}, third{190, 89, 0};
    // The second key becomes 20, 89, 20 once its whole turn is gone. Its cost has to lie below the
    // precision of 0.25 set further down, otherwise path mode would take it as the new reference
    // and both cases would end alike.
    ASSERT_LT(ZuFCurveFilterUnroll::UnrollPathCost(first.data(), Euler{20, 89, 20}.data()), 0.25);
    // The third key can be written as -170, 89, 0 or as 10, 91, 180. From the second key, 20, 89,
    // 20, the summed differences are 190 and 172, so the latter form wins. From the first key, 0,
    // 89, 0, they are 170 and 192, so the former does.
    struct Case
    {
        bool path;
        Euler third;
    } cases[] = {
        {false, {10, 91, 180}}, // next to the second key
        {true, {-170, 89, 0}},  // next to the first
    };
    for (const Case& test : cases) {
        NodePtr node = RotationChannel(Keys({first, second, third}));
        ZuFCurveFilterUnroll filter;
        filter.SetPath(test.path);
        filter.SetPrecision(0.25);
        ASSERT_TRUE(filter.Apply(*node, true));
        EXPECT_EQ(KeyAngles(*node, 1), (Euler{20, 89, 20})) << test.path;
        EXPECT_EQ(KeyAngles(*node, 2), test.third) << test.path;
    }
}

TEST(ZuFCurveFilterUnrollTest, PathCost)
{
    const Euler zero{0, 0, 0};
    // Equal angles give the top value of 100 and not 0. A key that repeats its reference therefore
    // passes the precision test in path mode and becomes the reference itself.
    EXPECT_DOUBLE_EQ(ZuFCurveFilterUnroll::UnrollPathCost(zero.data(), zero.data()), 100.0);
    // A true rotation about one axis costs 1.
    EXPECT_NEAR(ZuFCurveFilterUnroll::UnrollPathCost(zero.data(), Euler{0, 0, 30}.data()), 1.0, 1e-9);
    // The same rotation in other angles costs nothing.
    EXPECT_NEAR(ZuFCurveFilterUnroll::UnrollPathCost(zero.data(), Euler{180, 180, 180}.data()), 0.0, 1e-9);
    // A change too small to turn w below 1 is no NaN.
    double cost = ZuFCurveFilterUnroll::UnrollPathCost(zero.data(), Euler{1e-7, 0, 0}.data());
    // The result this close to no movement depends on rounding, so just the range is checked. Both
    // comparisons are false for NaN and would fail on it.
    EXPECT_GE(cost, 0.0);
    EXPECT_LE(cost, 100.0);
}

TEST(ZuFCurveFilterUnrollTest, SingleKeySpansAreLeftAlone)
{
    // With more keys, a first key of 360 would be brought to 0. A lone key has no neighbour to be
    // aligned with and keeps its whole turn.
    NodePtr single = RotationChannel({{0.0, {360, 0, 0}}});
    ZuFCurveFilterUnroll filter;
    EXPECT_TRUE(filter.Apply(*single, true));
    EXPECT_EQ(KeyAngles(*single, 0), (Euler{360, 0, 0}));

    NodePtr node = RotationChannel({{0.0, {0, 0, 0}}, {1.0, {360, 0, 0}}, {2.0, {720, 0, 0}}});
    // The span from 1 s to 1.5 s holds just the key at 1 s, so it counts as a single key although
    // the channel has three. The keys outside it are not moved either.
    filter.SetStartTime(Sec(1.0));
    filter.SetStopTime(Sec(1.5));
    EXPECT_TRUE(filter.Apply(*node, true));
    EXPECT_EQ(AllKeyAngles(*node), (std::vector<Euler>{{0, 0, 0}, {360, 0, 0}, {720, 0, 0}}));
}

TEST(ZuFCurveFilterUnrollTest, SpanKeepsItsFirstKeyAsReference)
{
    NodePtr node = RotationChannel({{0.0, {0, 0, 0}}, {1.0, {0, 0, 350}}, {2.0, {0, 0, 10}}, {3.0, {0, 0, -350}}});
    ZuFCurveFilterUnroll filter;
    // The stop time belongs to the span, so the keys at 1 s and 2 s are filtered. The first keeps
    // its 350 instead of being brought near zero, which would tear it away from the key before the
    // span; 10 then becomes 370.
    filter.SetStartTime(Sec(1.0));
    filter.SetStopTime(Sec(2.0));
    ASSERT_TRUE(filter.Apply(*node, true));
    std::vector<Euler> angles = AllKeyAngles(*node);
    EXPECT_EQ(angles[1], (Euler{0, 0, 350}));
    EXPECT_EQ(angles[2], (Euler{0, 0, 370}));
    // The keys after the span follow by whole turns.
    EXPECT_EQ(angles[3], (Euler{0, 0, 10}));
}

TEST(ZuFCurveFilterUnrollTest, Failures)
{
    ZuFCurveFilterUnroll filter;
    // A single curve holds one angle and an array of two lacks the third, so both are turned down
    // as not being a rotation, with the same code as a node of the wrong kind.
    ZuFCurve curve;
    EXPECT_FALSE(filter.Apply(curve));
    EXPECT_EQ(filter.GetErrorCode(), 2);
    EXPECT_STREQ(filter.GetErrorText(), kNotRotation);
    ZuFCurve a, b;
    ZuFCurve* two[] = {&a, &b};
    EXPECT_FALSE(filter.Apply(two, 2));
    EXPECT_EQ(filter.GetErrorCode(), 2);

    NodePtr translation = Channel("Lcl Translation", "T");
    translation->EnsureCurves();
    // The name and the children fit a rotation here, but EnsureCurves is not called, so there is
    // nothing that could hold keys.
    NodePtr withoutCurves = Channel("Lcl Rotation", "R");
    // Children whose names are not X, Y, Z pass the name test but still
    // need curves.
    NodePtr otherNames(ZuFCurveNode::Create("R", nullptr, ZuFCurveNode::eLayerEuler, 0));
    for (const char* name : {"A", "B", "C"})
        otherNames->Add(ZuFCurveNode::Create(name, nullptr, 0, 0));
    // This channel passes the rotation test and fails later for its lack of keys, hence code 0 and
    // the other text.
    NodePtr noKeys = RotationChannel({});
    struct Case
    {
        const char* what;
        ZuFCurveNode* node;
        int code;
        const char* text;
    } cases[] = {
        {"translation", translation.get(), 2, kNotRotation},
        {"children without curves", withoutCurves.get(), 2, kNotRotation},
        {"other names without curves", otherNames.get(), 2, kNotRotation},
        {"no keys", noKeys.get(), 0, kNoKey},
    };
    for (const Case& test : cases) {
        ZuFCurveFilterUnroll unroll;
        EXPECT_FALSE(unroll.Apply(*test.node, true)) << test.what;
        EXPECT_EQ(unroll.GetErrorCode(), test.code) << test.what;
        EXPECT_STREQ(unroll.GetErrorText(), test.text) << test.what;
    }
    // A null node gives the ordinary failure and its text, not a crash.
    EXPECT_FALSE(filter.UnrollRotationNode(nullptr));
    EXPECT_STREQ(filter.GetErrorText(), kNotRotation);
}

TEST(ZuFCurveFilterUnrollTest, CurveArrayThroughATemporaryNode)
{
    ZuFCurve x, y, z;
    for (auto [t, v] : {std::pair{0.0, 170.0f}, {1.0, -170.0f}}) {
        x.KeyAppend(Sec(t), 0.0f);
        y.KeyAppend(Sec(t), 0.0f);
        z.KeyAppend(Sec(t), v);
    }
    // The array has to be in the order X, Y, Z. The result is written to the caller's own curves,
    // so z itself holds the 190 afterwards.
    ZuFCurve* curves[] = {&x, &y, &z};
    ZuFCurveFilterUnroll filter;
    ASSERT_TRUE(filter.Apply(curves, 3));
    EXPECT_FLOAT_EQ(z.KeyGetValue(1), 190.0f);
}

TEST(ZuFCurveFilterUnrollTest, KeysThatAreNotFiniteStayAndLeadNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    NodePtr node = RotationChannel(Keys({{0, 0, 170}, {nan, 0, 0}, {0, 0, -170}}));
    ZuFCurveFilterUnroll filter;
    ASSERT_TRUE(filter.Apply(*node, true));
    EXPECT_TRUE(std::isnan(KeyAngles(*node, 1)[0]));
    // The key with the NaN is passed over as a reference, so -170 is compared with the 170 of the
    // first key and becomes 190.
    EXPECT_EQ(KeyAngles(*node, 2), (Euler{0, 0, 190}));
}

TEST(ZuFCurveFilterUnrollTest, SettingsGiveTheDefaults)
{
    SettingsGuard guard;
    SetUnrollPrecision(0.5);
    SetUnrollPath(true);
    // The settings are read while the filter is constructed, so they have to be set before this
    // line. Reset reads them again and drops the values set on the filter in between.
    ZuFCurveFilterUnroll filter;
    EXPECT_EQ(filter.GetPrecision(), 0.5);
    EXPECT_TRUE(filter.GetPath());
    filter.SetPath(false);
    filter.SetPrecision(3.0);
    filter.Reset();
    EXPECT_EQ(filter.GetPrecision(), 0.5);
    EXPECT_TRUE(filter.GetPath());
}

TEST(ZuFCurveFilterUnrollTest, RotationFilterChosenBySettings)
{
    SettingsGuard guard;
    const std::vector<RotationKey> keys = {{0.0, {0, 0, 170}}, {1.0, {0, 0, -170}}};
    struct Case
    {
        int mode;
        int keyCount;
        float lastZ;
    } cases[] = {
        {1, 4, 190.0f},  // the gimbal killer splits the step of 20 degrees
        {2, 2, 190.0f},  // the unroll filter only moves the key
        {3, 2, -170.0f}, // none
        {0, 2, -170.0f},
    };
    for (const Case& test : cases) {
        SetRotationFilterMode(test.mode);
        NodePtr node = RotationChannel(keys);
        ApplyRotationFilter(*node, ZuTimeMinusInfinite, ZuTimeInfinite);
        // The count has to be taken after filtering, since mode 1 adds keys. The last key is then
        // found from the new count, and its angle tells whether the step was unrolled.
        int n = Axis(*node, 2)->KeyGetCount();
        EXPECT_EQ(n, test.keyCount) << test.mode;
        EXPECT_FLOAT_EQ(Axis(*node, 2)->KeyGetValue(n - 1), test.lastZ) << test.mode;
    }
}

// Unrolled keys describe the rotations they described before.
TEST(ZuFCurveFilterUnrollTest, KeysKeepTheirRotation)
{
    // The fixed seed gives the same angles on each run, so the run number in a failure message is
    // enough to find the case again.
    std::mt19937 random(146);
    std::uniform_real_distribution<double> angle(-400.0, 400.0);
    // Both bounds can be drawn, which makes 13 rotation orders. Each has to be handed to
    // RotationDistance as well, because the same angles mean different rotations in different
    // orders.
    std::uniform_int_distribution<int> order(0, 12);
    for (int run = 0; run < 80; ++run) {
        std::vector<Euler> angles;
        for (int k = 0; k < 8; ++k)
            angles.push_back({angle(random), angle(random), angle(random)});
        int rotationOrder = order(random);
        NodePtr node = RotationChannel(Keys(angles), rotationOrder);
        // Read back from the node instead of using the drawn doubles, so that rounding on the way
        // into the keys is not counted as an error of the filter.
        std::vector<Euler> before = AllKeyAngles(*node);
        ZuFCurveFilterUnroll filter;
        filter.SetPath(run % 2 == 1);
        ASSERT_TRUE(filter.Apply(*node, true));
        std::vector<Euler> after = AllKeyAngles(*node);
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < before.size(); ++k)
            EXPECT_LT(RotationDistance(rotationOrder, after[k], before[k]), 1e-6)
                << "key " << k << " of run " << run << ", order " << rotationOrder;
    }
}

// An open span over aligned keys: the values change in place. The same
// channels unrolled as the filter does it for any span, on a copy whose keys
// then replace the node's, give the same records and default values, with
// every interpolation and tangent mode, flips, signed zeros, keys that are
// not finite, path mode and every rotation order.
TEST(ZuFCurveFilterUnrollTest, WholeSpanInPlaceMatchesTheReplacedCopy)
{
    SettingsGuard guard;
    std::mt19937 random(17);
    std::uniform_real_distribution<double> angle(-400.0, 400.0);
    // The draws below take random() % 3 from this list and random() % 4 from the next, so a change
    // in length needs a change there too.
    const int interpolations[] = {ZuFCurveKey::eInterpolationConstant, ZuFCurveKey::eInterpolationLinear,
                                  ZuFCurveKey::eInterpolationCubic};
    const int tangents[] = {ZuFCurveKey::eTangentAuto, ZuFCurveKey::eTangentUser, ZuFCurveKey::eTangentAutoBreak,
                            ZuFCurveKey::eTangentTCB};
    for (int trial = 0; trial < 200; ++trial) {
        // The divisors 13 and 3 share no factor, so order and path mode run through all 39 pairs,
        // and 200 trials meet each pair at least five times.
        const int order = trial % 13;
        const bool path = trial % 3 == 0;
        // Gives 2 to 81 keys. One key would be left alone by the filter, while the loop below
        // would still bring it near zero.
        const int n = 2 + int(random() % 80);
        std::vector<RotationKey> keys;
        for (int k = 0; k < n; ++k) {
            Euler e{angle(random), angle(random), angle(random)};
            if (random() % 8 == 0)
                e[random() % 3] = random() % 2 ? -0.0 : std::numeric_limits<double>::quiet_NaN();
            keys.push_back({k * 0.04, e});
        }
        NodePtr node = RotationChannel(keys, order);
        for (int axis = 0; axis < 3; ++axis) {
            ZuFCurve& curve = *Axis(*node, axis);
            for (int k = 0; k < n; ++k) {
                // About a third of the keys get another interpolation, tangent mode and slopes.
                // Time and value are passed back unchanged, so the keys of the three axes stay
                // aligned.
                if (random() % 3 == 0)
                    curve.KeySet(k, curve.KeyGetTime(k), curve.KeyGetValue(k), interpolations[random() % 3],
                                 tangents[random() % 4], float(angle(random)), float(angle(random)), 0, 0.3f, 0.3f,
                                 0.0f, 0.0f);
            }
        }
        // Has to be cloned before the filter runs, since Apply changes the node itself. A second
        // clone is unrolled by hand below and then replaces the keys of this one.
        NodePtr expected(node->CloneStructure(false, true, false, -1));
        ASSERT_TRUE(expected);
        SetUnrollPath(path);
        ZuFCurveFilterUnroll filter;
        ASSERT_TRUE(filter.Apply(*node, true)) << trial;

        NodePtr copy(expected->CloneStructure(false, true, false, -1));
        const ZuRotationOrder rotation(order);
        // Starts at zero, so the first finite key is brought near zero as the filter does for an
        // open span.
        double prev[3] = {0.0, 0.0, 0.0};
        for (int k = 0; k < n; ++k) {
            double cur[3], out[3];
            for (int axis = 0; axis < 3; ++axis)
                cur[axis] = Axis(*copy, axis)->KeyGetValue(k);
            // Skipping before prev is touched keeps the key as it is and leaves the last finite
            // key as the reference.
            if (!std::isfinite(cur[0]) || !std::isfinite(cur[1]) || !std::isfinite(cur[2]))
                continue;
            rotation.ClosestEuler(out, cur, prev);
            for (int axis = 0; axis < 3; ++axis)
                Axis(*copy, axis)->KeyGetPtr(k)->SetValue(float(out[axis]));
            // Outside path mode each finite key becomes the next reference. In path mode it does
            // so just when its cost reaches the precision. The reference keeps the double result,
            // not the float stored in the key.
            if (!path || ZuFCurveFilterUnroll::UnrollPathCost(prev, out) >= filter.GetPrecision())
                std::copy(out, out + 3, prev);
        }
        expected->ReplaceSpan(*copy, Sec(0.0), Sec((n - 1) * 0.04), false, true);

        for (int axis = 0; axis < 3; ++axis) {
            const ZuFCurve& got = *Axis(*node, axis);
            const ZuFCurve& want = *Axis(*expected, axis);
            ASSERT_EQ(got.KeyGetCount(), want.KeyGetCount()) << trial;
            // Compared as bits because == would take 0.0 and -0.0 for equal and a NaN for unequal
            // to itself. The keys below are compared bytewise for the same reason, which also
            // covers flags and tangent data.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got.GetValue()), std::bit_cast<std::uint32_t>(want.GetValue()))
                << trial << " " << axis;
            for (int k = 0; k < n; ++k)
                ASSERT_EQ(std::memcmp(got.KeyGetPtr(k), want.KeyGetPtr(k), sizeof(ZuFCurveKey)), 0)
                    << trial << " " << axis << " " << k;
        }
    }
}

}  // namespace
