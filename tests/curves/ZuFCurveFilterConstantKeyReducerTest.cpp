/*
 * Exercises a filter that thins curves by dropping keys whose neighbourhood stays at one value,
 * first on single curves with hand-made values, then on node trees. FillValues sets keys one
 * second apart, so the seconds read back by KeySeconds name the original indices that survived.
 * OracleReduce applies the same rule in a simpler way through OracleWindow, and Apply must leave
 * the same key bytes on the random curves of FillRandomRuns. The tree tests build channels with
 * Wiggling and count what is left with KeyTotal, which shows which precision was in force.
 */
#include "CurveNodeFixture.h"

#include "curves/ZuFCurveFilterConstantKeyReducer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace curvetest;
using Reducer = ZuFCurveFilterConstantKeyReducer;

// Keys one second apart, linear or flat auto.
void FillValues(ZuFCurve& curve, const std::vector<float>& values, int interpolation = Key::eInterpolationLinear)
{
    curve.KeyClear();
    // KeySet addresses keys by index, so the buffer gets its full size before the loop fills it.
    curve.ResizeKeyBuffer(int(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        curve.KeySet(int(i), Sec(double(i)), values[i], interpolation, Key::eTangentAuto, 0.0f, 0.0f, 0,
                     Key::kDefaultWeightValue, Key::kDefaultWeightValue, 0.0f, 0.0f);
}

TEST(ZuFCurveFilterConstantKeyReducerTest, DefaultsAndReset)
{
    Reducer reducer;
    EXPECT_STREQ(reducer.GetName(), "Constant Key Reducer");
    // Comparing bits pins the exact doubles 0.009 and 0.004. A default that had passed through
    // float would be very close, yet fail here.
    EXPECT_EQ(std::bit_cast<uint64_t>(reducer.GetValuePrecision()), 0x3F826E978D4FDF3BULL);
    EXPECT_EQ(std::bit_cast<uint64_t>(reducer.GetScalingPrecision()), 0x3F70624DD2F1A9FCULL);
    // Each precision and flag moves away from its default first, so that the checks after Reset
    // can only pass if Reset put it back.
    reducer.SetValuePrecision(1.0);
    reducer.SetSecondaryPrecision(1.0);
    reducer.SetTranslationPrecision(1.0);
    reducer.SetRotationPrecision(1.0);
    reducer.SetScalingPrecision(1.0);
    reducer.SetDefaultPrecision(1.0);
    reducer.SetKeepOneKey(true);
    reducer.SetReservedFlag(true);
    reducer.SetStartTime(Sec(1));
    reducer.Reset();
    const double precisions[] = {reducer.GetValuePrecision(),       reducer.GetSecondaryPrecision(),
                                 reducer.GetTranslationPrecision(), reducer.GetRotationPrecision(),
                                 reducer.GetDefaultPrecision()};
    for (double p : precisions)
        EXPECT_EQ(p, 0.009);
    EXPECT_EQ(reducer.GetScalingPrecision(), 0.004);
    EXPECT_FALSE(reducer.GetKeepOneKey());
    EXPECT_FALSE(reducer.GetReservedFlag());
    EXPECT_EQ(reducer.GetStartTime(), ZuTimeMinusInfinite);
    EXPECT_EQ(reducer.GetStopTime(), ZuTimeInfinite);
}

TEST(ZuFCurveFilterConstantKeyReducerTest, CurveWithoutKeysIsRefused)
{
    Reducer reducer;
    ZuFCurve curve;
    // Apply returns false on a curve without keys while the error code stays 0. A caller has to go
    // by the return value or the text, not by the code.
    EXPECT_FALSE(reducer.Apply(curve));
    EXPECT_EQ(reducer.GetErrorCode(), 0);
    EXPECT_STREQ(reducer.GetErrorText(), "ConstantKeyReducer, No key to be filtered.");
}

// A key goes only if it and up to two keys on each side lie in the band around the last key of its
// run. In the first case key 3 sees the 5 at index 5 and stays, while the window of key 2 ends at
// index 4 and it goes. Around the nan, keys 1 to 5 have it in their windows and stay, and keys 0
// and 6 go.
TEST(ZuFCurveFilterConstantKeyReducerTest, WindowsKeepTheKeysNearChanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::vector<float> values;
        int interpolation;
        std::vector<double> remaining;
    };
    // The band is measured from one key, not between neighbours: in "within the band" 0.996 and
    // 1.008 are 0.012 apart, yet both lie within 0.009 of the last key's 1. The bounds are
    // inclusive after rounding to float, so 1.009f still passes and 1.0095f does not.
    const Case cases[] = {
        {"step at the end", {0, 0, 0, 0, 0, 5}, Key::eInterpolationLinear, {3, 4, 5}},
        {"step at the start", {5, 0, 0, 0, 0, 0}, Key::eInterpolationLinear, {0, 1, 2}},
        {"step in the middle", {0, 0, 0, 0, 5, 5, 5, 5}, Key::eInterpolationLinear, {2, 3, 4, 5}},
        {"bound passes", {1.009f, 1, 1, 1, 1}, Key::eInterpolationLinear, {}},
        {"beyond the bound", {1.0095f, 1, 1, 1, 1}, Key::eInterpolationLinear, {0, 1, 2}},
        {"within the band", {1, 1.004f, 0.996f, 1, 1.008f, 1}, Key::eInterpolationLinear, {}},
        {"flat cubic keys", {2, 2, 2, 2, 2, 2, 7}, Key::eInterpolationCubic, {4, 5, 6}},
        {"constant keys", {3, 3, 3, 3}, Key::eInterpolationConstant, {}},
        {"two values", {1, 2}, Key::eInterpolationLinear, {0, 1}},
        {"nan stays with its neighbours", {0, 0, 0, nan, 0, 0, 0}, Key::eInterpolationLinear, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        Reducer reducer;
        ZuFCurve curve;
        FillValues(curve, c.values, c.interpolation);
        // Apply succeeds even when nothing can be removed, as with "two values", so true does not
        // mean that the curve changed.
        EXPECT_TRUE(reducer.Apply(curve)) << c.what;
        EXPECT_EQ(KeySeconds(curve), c.remaining) << c.what;
    }
}

// When the last key goes, the curve would lose its level, so that level moves into the default
// value: 1 replaces the -4 set here. With one key kept, the level lives on in that key and the
// default stays at -4.
TEST(ZuFCurveFilterConstantKeyReducerTest, WholeConstantCurveEmptiesOrKeepsItsFirstKey)
{
    for (bool keepOne : {false, true}) {
        Reducer reducer;
        reducer.SetKeepOneKey(keepOne);
        ZuFCurve curve;
        FillValues(curve, std::vector<float>(10, 1.0f), Key::eInterpolationCubic);
        curve.SetDefaultValue(-4.0f);
        EXPECT_TRUE(reducer.Apply(curve));
        EXPECT_EQ(KeySeconds(curve), keepOne ? std::vector<double>{0} : std::vector<double>{}) << keepOne;
        EXPECT_EQ(curve.GetValue(), keepOne ? -4.0f : 1.0f) << keepOne;
    }
}

// The removal run by run, each run going at once through KeyRemove, as the
// reducer was first written: the reference for the one-pass removal.
bool OracleWindow(const ZuFCurve& curve, int i, int first, int last, float low, float high)
{
    // The window is five keys wide, clipped to the span: for i = 0 and first = 0 only keys 0, 1
    // and 2 are looked at. Keys outside the span are skipped rather than failed, so they never
    // hold a key inside it.
    for (int k = i + 2; k >= i - 2; --k) {
        if (k < first || k > last)
            continue;
        // A cubic key with sloping tangents can bend the curve between equal values, so its value
        // alone does not make the stretch constant.
        if (curve.KeyGetInterpolation(k) == Key::eInterpolationCubic && !curve.KeyIsFlat(k))
            return false;
        float v = curve.KeyGetValue(k);
        // Written as a negated range test because every comparison with nan is false: a nan value,
        // or bounds made from one, fails the window here. Testing v < low || v > high would let it
        // pass.
        if (!(v >= low && v <= high))
            return false;
    }
    return true;
}

void OracleReduce(ZuFCurve& curve, const Reducer& reducer)
{
    const double p = reducer.GetValuePrecision();
    // The walk goes from the last key of the span to the first, so removing a run never shifts the
    // indices still to be visited.
    int first = reducer.GetStartKeyIndex(curve);
    int last = reducer.GetStopKeyIndex(curve);
    int i = last;
    while (i >= first) {
        double v = curve.KeyGetValue(i);
        // The sum is made in double and then rounded to float, the type of the key values.
        // Comparing against the unrounded double could reject a value lying exactly on the bound.
        float low = float(v - p);
        float high = float(v + p);
        int run = 0, runStart = i;
        // The band stays that of the key the run started from. The walk steps past the failing key
        // as well, so that key is kept and the next run takes its band from the key before it.
        while (i >= first) {
            bool constant = OracleWindow(curve, i, first, last, low, high);
            --i;
            if (!constant)
                break;
            ++run;
            runStart = i + 1;
        }
        if (run == 0)
            continue;
        // The run goes before the walk continues, which changes what later windows see. If keys 4
        // to 6 go and key 3 failed, key 2 is next, and its window reaches index 4, where the key
        // that used to be at 7 now sits.
        if (run != curve.KeyGetCount()) {
            curve.KeyRemove(runStart, runStart + run - 1);
        } else if (reducer.GetKeepOneKey()) {
            curve.KeyRemove(first + 1, last);
        } else {
            // The level has to be read before KeyClear, after which key 0 no longer exists.
            float value = curve.KeyGetValue(0);
            curve.KeyClear();
            curve.SetDefaultValue(value);
        }
        // Without this the windows would reach past the end of the shortened span, onto keys that
        // lie outside it or no longer exist.
        last -= run;
    }
}

// Runs of equal values (within the band or just past it) of every key kind,
// with weights and velocities, so that the tangents kept across each removed
// run are of every kind too.
void FillRandomRuns(ZuFCurve& curve, std::mt19937& random, int count)
{
    const int interpolations[] = {Key::eInterpolationConstant, Key::eInterpolationLinear, Key::eInterpolationCubic,
                                  Key::eInterpolationCubic, Key::eInterpolationCubic};
    // Automatic bits beside other tangent bits too, whose parameters come
    // from their slopes.
    const int modes[] = {Key::eTangentAuto,      Key::eTangentAuto,  Key::eTangentAuto,
                         Key::eTangentUser,      Key::eTangentBreak, Key::eTangentTCB,
                         Key::eTangentAutoBreak, Key::eTangentAuto | Key::eTangentTCB,
                         Key::eTangentAuto | Key::eTangentBreak};
    // Against the precision of 0.009, the offsets 0.004 and -0.008 lie in the band of a key at the
    // plain level, while 0.0095 falls just outside. A run starting from a key at +0.004 already
    // refuses one at -0.008, since they are 0.012 apart.
    const float offsets[] = {0.0f, 0.0f, 0.0f, 0.004f, -0.008f, 0.0095f, 0.5f};
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    curve.KeyClear();
    curve.ResizeKeyBuffer(count);
    float level = 1.0f;
    double seconds = 0.0;
    for (int i = 0; i < count; ++i) {
        // The level is drawn anew about once in six keys, which leaves stretches long enough to
        // fill whole windows.
        if (pick(6) == 0)
            level = float(pick(5));
        int interpolation = interpolations[pick(5)];
        int mode = modes[pick(9)];
        // Most cubic keys flat, so that runs of them go.
        bool flat = pick(3) != 0;
        // Slopes run from -1 to 1 in steps of 0.25. A draw of 4 gives 0 again, so a key not marked
        // flat can still have a zero slope on one side.
        float data0 = flat ? 0.0f : float(pick(9)) * 0.25f - 1.0f;
        float data1 = flat ? 0.0f : float(pick(9)) * 0.25f - 1.0f;
        int weights = flat ? 0 : pick(4) == 0 ? int(Key::eWeightedMask) : 0;
        curve.KeySet(i, Sec(seconds), level + offsets[pick(7)], interpolation, mode, data0, data1, weights,
                     0.2f + 0.1f * float(pick(4)), 0.3f, flat ? 0.0f : 0.5f, flat ? 0.0f : 0.25f);
        // The key's own time and value are handed back, so that the tangent parameters change
        // without moving the key.
        if (mode == Key::eTangentTCB && !flat)
            curve.KeySetTCB(i, Sec(seconds), curve.KeyGetValue(i), 0.5f, -0.25f, 0.125f);
        if (!flat && pick(4) == 0)
            curve.KeySetTangentVelocityMode(i, Key::eVelocityMask);
        // An occasional gap of 0.25 makes the spacing uneven, so key times no longer equal key
        // indices here.
        seconds += pick(8) == 0 ? 0.25 : 1.0;
    }
}

TEST(ZuFCurveFilterConstantKeyReducerTest, OnePassRemovalMatchesRunByRunRemoval)
{
    std::mt19937 random(45);
    // Spans in seconds: the whole curve, inner spans, spans past either end.
    const double spans[][2] = {{-1e9, 1e9}, {3, 40}, {0, 12.5}, {25, 1e9}, {-20, -10}, {5000, 6000}};
    // Even 1300 keys, at most one second apart, end before 1300 seconds, so the span from 5000 to
    // 6000 lies past the end for each count.
    const int counts[] = {1, 2, 3, 5, 8, 30, 60, 200, 1300};
    int trials = 0, removed = 0;
    for (int count : counts) {
        for (int round = 0; round < 24; ++round) {
            for (const auto& span : spans) {
                Reducer reducer;
                reducer.SetKeepOneKey(round % 2 == 1);
                reducer.SetStartTime(Sec(span[0]));
                reducer.SetStopTime(Sec(span[1]));
                ZuFCurve ours;
                ZuFCurve oracle;
                FillRandomRuns(ours, random, count);
                // A few wholly constant curves, and runs at both ends.
                if (round % 8 == 0)
                    FillValues(ours, std::vector<float>(size_t(count), 2.0f), Key::eInterpolationCubic);
                if (round % 8 == 2)
                    for (int k : {0, 1, 2, count - 3, count - 2, count - 1})
                        if (k >= 0)
                            ours.KeySetValue(k, 1.0f);
                ours.SetDefaultValue(-3.0f);
                // The copy is made after the last change to the curve and before either reduction,
                // so both start from the same keys and the same default value.
                oracle.CopyFrom(ours, true);
                OracleReduce(oracle, reducer);
                ASSERT_TRUE(reducer.Apply(ours));
                std::string where = std::to_string(count) + " keys, round " + std::to_string(round) + ", span " +
                                    std::to_string(span[0]) + " to " + std::to_string(span[1]);
                // Equal counts are asserted first because the loop below uses one index for both
                // curves.
                ASSERT_EQ(ours.KeyGetCount(), oracle.KeyGetCount()) << where;
                EXPECT_EQ(std::bit_cast<uint32_t>(ours.GetValue()), std::bit_cast<uint32_t>(oracle.GetValue()))
                    << where;
                for (int k = 0; k < ours.KeyGetCount(); ++k)
                    ASSERT_EQ(std::memcmp(ours.KeyGetPtr(k), oracle.KeyGetPtr(k), sizeof(ZuFCurveKey)), 0)
                        << where << ", key " << k;
                EXPECT_TRUE(ours.CheckKeyBlocks()) << where;
                ++trials;
                // Summed over all trials, so that the final check asks for more than one removed
                // key per trial on average. Without it the comparison would also pass if neither
                // side removed anything.
                removed += count - ours.KeyGetCount();
            }
        }
    }
    // The fixture removes keys, and not all of them.
    EXPECT_GT(removed, trials);
}

// All values are 0, so only the tangents of key 5 can stop a removal. Keys 3 to 7 have it in their
// windows and stay; keys 0 to 2, 8 and 9 go. Each case makes the key non-flat by a different
// route: mode, automatic parameter or weight.
TEST(ZuFCurveFilterConstantKeyReducerTest, NonFlatCubicKeyHoldsItsNeighbours)
{
    struct Case
    {
        int tangentMode;
        float autoParameter;
        bool weighted;
    };
    const Case cases[] = {
        {Key::eTangentUser, 0.0f, false},
        {Key::eTangentTCB, 0.0f, false},
        {Key::eTangentAuto, 0.5f, false},
        {Key::eTangentAuto, 0.0f, true},
    };
    for (const Case& c : cases) {
        Reducer reducer;
        ZuFCurve curve;
        FillValues(curve, std::vector<float>(10, 0.0f), Key::eInterpolationCubic);
        curve.KeySetTangentMode(5, c.tangentMode);
        if (c.autoParameter != 0.0f)
            curve.KeySetRightAutoParameter(5, c.autoParameter);
        if (c.weighted)
            curve.KeySetRightTangentWeighted(5, true);
        // Guards the setup: if the key still counted as flat, the whole curve would go and the
        // failure would point at the reducer.
        ASSERT_FALSE(curve.KeyIsFlat(5));
        reducer.Apply(curve);
        EXPECT_EQ(KeySeconds(curve), (std::vector<double>{3, 4, 5, 6, 7})) << c.tangentMode;
    }
}

TEST(ZuFCurveFilterConstantKeyReducerTest, SpanLimitsTheWindows)
{
    struct Case
    {
        double start, stop;
        std::vector<float> values;
        int interpolation;
        std::vector<double> remaining;
        float defaultValue;
    };
    // In the first case an unclipped window would show keys 2 and 3 the value 8 and hold them. In
    // the second, key 5 lies past the stop time and stays although its value matches. In the last,
    // the only key goes, so its 6 becomes the default value.
    const Case cases[] = {
        // Keys 0 and 1 lie outside: the windows of keys 2 to 5 do not see them.
        {2, 5, {9, 8, 1, 1, 1, 1}, Key::eInterpolationLinear, {0, 1}, 0},
        {2, 4, {9, 8, 1, 1, 1, 1}, Key::eInterpolationLinear, {0, 1, 5}, 0},
        // Wholly after the last key, or before the first: that key alone.
        {10, 20, {0, 1, 2, 3}, Key::eInterpolationLinear, {0, 1, 2}, 0},
        {-20, -10, {0, 1, 2, 3}, Key::eInterpolationLinear, {1, 2, 3}, 0},
        {10, 20, {6}, Key::eInterpolationLinear, {}, 6},
    };
    for (const Case& c : cases) {
        Reducer reducer;
        reducer.SetStartTime(Sec(c.start));
        reducer.SetStopTime(Sec(c.stop));
        ZuFCurve curve;
        FillValues(curve, c.values, c.interpolation);
        EXPECT_TRUE(reducer.Apply(curve));
        EXPECT_EQ(KeySeconds(curve), c.remaining) << c.start << " " << c.stop;
        EXPECT_EQ(curve.GetValue(), c.defaultValue);
    }
    Reducer reducer;
    reducer.SetStartTime(Sec(10));
    reducer.SetStopTime(Sec(20));
    ZuFCurve curve;
    FillValues(curve, {0, 1, 2, 3}, Key::eInterpolationCubic);
    // A span past the end picks the last key alone, whose window is just itself. A sloping tangent
    // still holds it, so nothing goes.
    curve.KeySetTangentMode(3, Key::eTangentUser);
    reducer.Apply(curve);
    EXPECT_EQ(KeySeconds(curve), (std::vector<double>{0, 1, 2, 3}));
}

// Four different precisions make each result tell which one was picked. A parent of a known kind
// wins over the channel's own name: "S" under "R" gives 0.2, not 0.3. Names match whole and by
// case, so "Transform", "t" and "R " fall through to the default, as does a null parent.
TEST(ZuFCurveFilterConstantKeyReducerTest, PrecisionFollowsTheChannelKind)
{
    Reducer reducer;
    reducer.SetTranslationPrecision(0.1);
    reducer.SetRotationPrecision(0.2);
    reducer.SetScalingPrecision(0.3);
    reducer.SetDefaultPrecision(0.4);
    struct Case
    {
        const char* name;
        const char* parent;
        double precision;
    };
    const Case cases[] = {
        {"T", "", 0.1},           {"Lcl Translation", "", 0.1}, {"R", "", 0.2},
        {"Lcl Rotation", "", 0.2}, {"S", "", 0.3},               {"Lcl Scaling", "", 0.3},
        {"X", "S", 0.3},           {"X", "Lcl Rotation", 0.2},   {"Any", "Lcl Rotation", 0.2},
        {"S", "R", 0.2},           {"T", "Lcl Scaling", 0.3},    {"X", "Transform", 0.4},
        {"t", "", 0.4},            {"Lcl rotation", "", 0.4},    {"R ", "", 0.4},
        {"X", nullptr, 0.4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reducer.PrecisionForChannel(c.name, c.parent), c.precision)
            << c.name << " under " << (c.parent ? c.parent : "null");
}

// A channel of three children whose values wiggle by the given amount.
NodePtr Wiggling(const char* name, float wiggle)
{
    NodePtr node(ZuFCurveNode::Create(name, nullptr, 0, 0));
    for (const char* child : {"X", "Y", "Z"})
        node->Add(Leaf(child, {{0, 1}, {1, 1 + wiggle}, {2, 1}, {3, 1 + wiggle}, {4, 1}}));
    return node;
}

// Covers deeper levels too: a curve two levels below the node is counted in the tests that follow.
int KeyTotal(const ZuFCurveNode& node)
{
    return node.KeyGetCount(false);
}

TEST(ZuFCurveFilterConstantKeyReducerTest, TreesTakeThePrecisionOfTheirKind)
{
    struct Case
    {
        const char* name;
        float wiggle;
        int keysLeft;
    };
    // A wiggle of 0.006 lies between the scaling precision 0.004 and the 0.009 of the other kinds,
    // so it tells them apart: scaling keeps all 15 keys, the rest lose them. The wiggles 0.003 and
    // 0.012 check the other side of each bound.
    const Case cases[] = {
        {"S", 0.006f, 15},           {"Lcl Scaling", 0.006f, 15}, {"S", 0.003f, 0},
        {"T", 0.006f, 0},            {"R", 0.006f, 0},            {"Other", 0.006f, 0},
        {"T", 0.012f, 15},
    };
    for (const Case& c : cases) {
        NodePtr node = Wiggling(c.name, c.wiggle);
        Reducer reducer;
        EXPECT_TRUE(reducer.Apply(*node, true)) << c.name;
        EXPECT_EQ(KeyTotal(*node), c.keysLeft) << c.name << " " << c.wiggle;
        // The precision chosen for a tree must not outlast the call, or the next tree would be
        // reduced with that of the last one.
        EXPECT_EQ(reducer.GetValuePrecision(), 0.009) << "restored";
        EXPECT_EQ(reducer.GetSecondaryPrecision(), 0.009) << "restored";
    }

    // Without recursion only the node's own curve goes.
    NodePtr node = Wiggling("T", 0.0f);
    Reducer reducer;
    // With no wiggle each child would empty if visited, so 15 remaining keys show that none was.
    reducer.Apply(*node, false);
    EXPECT_EQ(KeyTotal(*node), 15);
}

TEST(ZuFCurveFilterConstantKeyReducerTest, DescendantsKeepThePrecisionChosenAbove)
{
    // "Sub" under "X" under "T" keeps the translation precision rather than
    // taking the default one, because the chosen one no longer equals 0.009.
    NodePtr t(ZuFCurveNode::Create("T", nullptr, 0, 0));
    ZuFCurveNode* x = ZuFCurveNode::Create("X", nullptr, 0, 0);
    x->Add(Leaf("Sub", {{0, 1}, {1, 1.1f}, {2, 1}, {3, 1.1f}, {4, 1}}));
    t->Add(x);
    Reducer reducer;
    reducer.SetTranslationPrecision(0.001);
    reducer.SetDefaultPrecision(0.5);
    // The wiggle of 0.1 exceeds 0.001 but not 0.5, so five remaining keys mean the translation
    // precision was used and none would mean the default one.
    reducer.Apply(*t, true);
    EXPECT_EQ(KeyTotal(*t), 5);

    // A set value precision is not replaced at all.
    Reducer fixed;
    fixed.SetValuePrecision(0.5);
    fixed.SetTranslationPrecision(0.001);
    NodePtr wiggling = Wiggling("T", 0.1f);
    fixed.Apply(*wiggling, true);
    EXPECT_EQ(KeyTotal(*wiggling), 0);
    EXPECT_EQ(fixed.GetValuePrecision(), 0.5);
}

// A tree is refused when it holds nothing but constant keys, with code -1, whereas Apply on a
// single curve removes such keys. Callers can therefore get different results for the same curve.
TEST(ZuFCurveFilterConstantKeyReducerTest, TreeOfConstantKeysIsLeftAlone)
{
    NodePtr node = Wiggling("T", 0.0f);
    for (int i = 0; i < 3; ++i)
        node->Get(i)->GetFCurve()->KeysSetInterpolation(false, Key::eInterpolationConstant);
    Reducer reducer;
    EXPECT_FALSE(reducer.Apply(*node, true));
    EXPECT_EQ(KeyTotal(*node), 15);
    EXPECT_EQ(reducer.GetErrorCode(), -1);

    // One linear key lets the reduction run, but each child asks again: the
    // children of constant keys alone stay as they are.
    node->Get(2)->GetFCurve()->KeySetInterpolation(4, Key::eInterpolationLinear);
    // All values are still equal, so the third child empties completely and the other two keep
    // their five keys each.
    EXPECT_TRUE(reducer.Apply(*node, true));
    EXPECT_EQ(KeyTotal(*node), 10);
    EXPECT_EQ(node->Get(2)->GetFCurve()->KeyGetCount(), 0);
}

} // namespace
