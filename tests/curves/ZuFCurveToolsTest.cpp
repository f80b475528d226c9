/*
 * Checks the free functions that compare, classify, convert, resample, merge and unroll whole
 * curves. Most tests run a table of cases on freshly built curves and compare key times, kinds and
 * values, often with src.Evaluate as the yardstick. The functions report through one shared error
 * object that a success does not reset, so a test that reads the error code clears it first.
 * Refused calls are expected to leave the destination as it was, which is why destinations are
 * given recognisable keys beforehand. A randomised test at the end of the resampling part repeats
 * the sampling rules on many curves.
 */
#include "CurveNodeFixture.h"
#include "FrameFixture.h"
#include "curves/ZuFCurveTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace curvetest;

// After clearing, the code reads -1 and the text is empty. Without this call, a case that succeeds
// would show the failure of an earlier case.
void ResetToolsError()
{
    ZuFCurveToolsGetError().Clear();
}

TEST(ZuFCurveToolsTest, IsEqual)
{
    // Key 0 has the value 0, so the edit makes the whole difference. Next to a value such as 1.0f
    // a float could not hold a step this small.
    const float tiny = std::ldexp(1.0f, -53);
    struct Case
    {
        const char* change;
        std::function<void(ZuFCurve&)> edit;
        bool equal;
    } cases[] = {
        {"nothing", [](ZuFCurve&) {}, true},
        {"a key time one tick later", [](ZuFCurve& c) { c.KeySetTime(1, c.KeyGetTime(1) + ZuTime(1)); }, false},
        {"a value 2^-53 higher", [&](ZuFCurve& c) { c.KeySetValue(0, tiny); }, true},
        {"a value 2^-51 higher", [&](ZuFCurve& c) { c.KeySetValue(0, 4 * tiny); }, false},
        {"the default value", [](ZuFCurve& c) { c.SetDefaultValue(1.0f); }, false},
        {"one key more", [](ZuFCurve& c) { c.KeyAppend(Sec(9), 0.0f); }, false},
        {"an interpolation", [](ZuFCurve& c) { c.KeySetInterpolation(2, Key::eInterpolationLinear); }, false},
        {"a tangent mode", [](ZuFCurve& c) { c.KeySetTangentMode(2, Key::eTangentAutoBreak); }, false},
        {"a user slope", [](ZuFCurve& c) { c.KeySetData(1, 0, 0.5f); }, false},
        {"a TCB bias", [](ZuFCurve& c) { c.KeySetRawData(3, 2, 0.25f); }, false},
        {"an auto parameter", [](ZuFCurve& c) { c.KeySetData(2, 0, 0.5f); }, true},
        {"a weight", [](ZuFCurve& c) { c.KeySetRightTangentWeight(2, 0.5f); }, true},
        {"the tangent mode bits of a linear key", [](ZuFCurve& c) { c.KeySetTangentMode(0, Key::eTangentUser); },
         true},
    };
    for (const Case& test : cases) {
        ZuFCurve a;
        ZuFCurve b;
        // The four keys are of different kinds on purpose: linear, user, auto and TCB. The same
        // edit can count on one kind and not on another: slot 0 matters on the user key 1 and is
        // ignored on the auto key 2.
        for (ZuFCurve* c : {&a, &b}) {
            Fill(*c, {{0, 0}, {1, 1}, {2, 3}, {3, 2}});
            c->KeySetInterpolation(0, Key::eInterpolationLinear);
            c->KeySetTangentMode(1, Key::eTangentUser);
            MakeTCB(*c, 3, 0.1f, 0.2f, 0.3f);
        }
        // Only b is edited. Comparing in both orders afterwards shows that the answer does not
        // depend on which curve comes first.
        test.edit(b);
        EXPECT_EQ(ZuFCurveIsEqual(a, b), test.equal) << test.change;
        EXPECT_EQ(ZuFCurveIsEqual(b, a), test.equal) << test.change;
    }
    ZuFCurve empty1;
    ZuFCurve empty2;
    EXPECT_TRUE(ZuFCurveIsEqual(empty1, empty2));
}

TEST(ZuFCurveToolsTest, SingleKindQueries)
{
    // The out value is the bitwise OR of the kinds found: 4 | 4 | 8 = 12, and 0x100 | 0x400 |
    // 0x900 = 0xD00. A mixture still returns true and is told apart by code 1; only a curve
    // without keys returns false.
    struct Case
    {
        std::vector<std::pair<int, int>> keys; // interpolation, tangent mode
        bool tangents;
        bool result;
        int out;
        int code;
        const char* text;
    } cases[] = {
        {{{4, 0x100}, {4, 0x100}, {8, 0x100}}, false, true, 12, 1, "ZuFCurveFilter, No single interpolation type."},
        {{{8, 0x100}, {8, 0x100}}, false, true, 8, -1, ""},
        {{{8, 0x100}, {8, 0x400}, {8, 0x900}}, true, true, 0xD00, 1, "ZuFCurveFilter, No single tangeant mode."},
        {{{8, 0x400}}, true, true, 0x400, -1, ""},
        {{}, false, false, 0, 0, "ZuFCurveFilter, No key to be filtered."},
        {{}, true, false, 0, 0, "ZuFCurveFilter, No key to be filtered."},
    };
    for (const Case& test : cases) {
        ZuFCurve curve;
        curve.ResizeKeyBuffer(int(test.keys.size()));
        for (int i = 0; i < int(test.keys.size()); ++i)
            curve.KeySet(i, Sec(i), 0.0f, test.keys[size_t(i)].first, test.keys[size_t(i)].second, 0, 0, 0, 0.3f,
                         0.3f, 0, 0);
        ResetToolsError();
        // A start value that no case expects, so the 0 for an empty curve must have been written
        // by the function.
        int out = -7;
        bool result = test.tangents ? ZuFCurveGetSingleTangentMode(out, curve)
                                    : ZuFCurveGetSingleInterpolation(out, curve);
        EXPECT_EQ(result, test.result) << test.out;
        EXPECT_EQ(out, test.out);
        EXPECT_EQ(ZuFCurveToolsGetErrorCode(), test.code) << test.out;
        EXPECT_STREQ(ZuFCurveToolsGetErrorText(), test.text) << test.out;
    }

    // A later success leaves the last failure in place.
    ZuFCurve mixed;
    Fill(mixed, {{0, 0}, {1, 1}});
    // The changed key is the last one. It starts no segment, but its interpolation still counts
    // towards the mixture.
    mixed.KeySetInterpolation(1, Key::eInterpolationConstant);
    int out = 0;
    ZuFCurveGetSingleInterpolation(out, mixed);
    ZuFCurve pure;
    Fill(pure, {{0, 0}, {1, 1}});
    EXPECT_TRUE(ZuFCurveGetSingleInterpolation(out, pure));
    EXPECT_EQ(ZuFCurveToolsGetErrorCode(), 1);
    // Both calls must give the very same object, or clearing it in one place would not be seen in
    // another.
    EXPECT_EQ(&ZuFCurveToolsGetError(), &ZuFCurveToolsGetError());
    EXPECT_STREQ(ZuFCurveToolsGetError().GetTableText(1), "Multiple interpolation or tangeants types");
    EXPECT_STREQ(ZuFCurveToolsGetError().GetTableText(4), "Left unchanged");
}

TEST(ZuFCurveToolsTest, CountKeyTypes)
{
    ZuFCurve curve;
    const std::pair<int, int> kinds[] = {{2, 0},     {4, 0},     {4, 0},     {8, 0x100}, {8, 0x900},
                                         {8, 0x400}, {8, 0xC00}, {8, 0x200}, {8, 0x200}, {8, 0}};
    curve.ResizeKeyBuffer(10);
    for (int i = 0; i < 10; ++i)
        curve.KeySet(i, Sec(i), 0.0f, kinds[i].first, kinds[i].second, 0, 0, 0, 0.3f, 0.3f, 0, 0);
    ZuFCurveKeyTypeCount count;
    // A stale number that must be overwritten and not added to: the expected result is 2, not 101.
    count.mLinear = 99;
    EXPECT_TRUE(ZuFCurveCountKeyTypes(curve, count));
    EXPECT_EQ(count.mConstant, 1);
    EXPECT_EQ(count.mLinear, 2);
    EXPECT_EQ(count.mCubicAuto, 1);
    EXPECT_EQ(count.mCubicAutoBreak, 1);
    EXPECT_EQ(count.mCubicUser, 1);
    EXPECT_EQ(count.mCubicUserBreak, 1);
    EXPECT_EQ(count.mCubicTCB, 2); // the cubic key without a mode is not counted
}

TEST(ZuFCurveToolsTest, NodeSetKeyTypesReachesEveryCurve)
{
    NodePtr root = Transform(3);
    // The root gets a curve of its own besides those two levels below it, so the call has to
    // handle a node that has both a curve and children. That makes 1 + 9 = 10 curves.
    ZuFCurve* own = ZuFCurve::Create();
    Fill(*own, {{0, 1}, {1, 2}});
    root->SetFCurve(own, true);
    // The function returns a reference to the node it was given, so the addresses must match.
    EXPECT_EQ(&ZuFCurveNodeSetKeyTypes(Key::eInterpolationLinear, Key::eTangentUser, *root), root.get());
    std::vector<ZuFCurve*> curves{own};
    for (int c = 0; c < root->GetCount(); ++c)
        for (int g = 0; g < root->Get(c)->GetCount(); ++g)
            curves.push_back(root->Get(c)->Get(g)->GetFCurve());
    ASSERT_EQ(curves.size(), 10u);
    for (ZuFCurve* curve : curves)
        for (int i = 0; i < curve->KeyGetCount(); ++i) {
            EXPECT_EQ(curve->KeyGetInterpolation(i), Key::eInterpolationLinear);
            EXPECT_EQ(curve->KeyGetTangentMode(i), Key::eTangentUser);
        }
}

TEST(ZuFCurveToolsTest, ConvertKeyTypes)
{
    // A linear key three frames before the next one, to cubic at one frame.
    ZuFCurve src;
    // The first gap is three frames long and gets samples at 1 and 2. The second is exactly one
    // period long and needs none.
    FillFrames(src, {0, 3, 4});
    ZuFCurve dst;
    ZuFCurveConvertKeyTypes(src, dst, Key::eInterpolationCubic, Key::eTangentAuto, Frames(1));
    EXPECT_EQ(KeyTimes(dst), FrameTimes({0, 1, 2, 3, 4}));
    for (int i = 0; i < dst.KeyGetCount(); ++i) {
        EXPECT_EQ(dst.KeyGetInterpolation(i), Key::eInterpolationCubic);
        EXPECT_FLOAT_EQ(dst.KeyGetValue(i), src.Evaluate(dst.KeyGetTime(i)));
    }

    // Auto to user carries the slopes over: no samples, the same shape.
    ZuFCurve smooth;
    Fill(smooth, {{0, 0}, {1, 3}, {2, 1}, {4, 2}});
    // dst still holds the five keys of the conversion above; four keys afterwards show that they
    // were replaced and not added to.
    ZuFCurveConvertKeyTypes(smooth, dst, Key::eInterpolationCubic, Key::eTangentUser, Frames(1));
    ASSERT_EQ(dst.KeyGetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dst.KeyGetTangentMode(i), Key::eTangentUser);
    EXPECT_EQ(dst.KeyGetDataDouble(3, 0), 0.0f); // the last key has no segment
    for (double s = 0; s <= 4; s += 0.25)
        EXPECT_NEAR(dst.Evaluate(Sec(s)), smooth.Evaluate(Sec(s)), 1e-5) << s;

    // User to auto is no pair that keeps slopes: sampled.
    ZuFCurve user;
    FillFrames(user, {0, 2}, Key::eInterpolationCubic, Key::eTangentUser);
    ZuFCurveConvertKeyTypes(user, dst, Key::eInterpolationCubic, Key::eTangentAuto, Frames(1));
    EXPECT_EQ(KeyTimes(dst), FrameTimes({0, 1, 2}));

    // Keys already of the kind are copied; src may be dst.
    ZuFCurve same;
    FillFrames(same, {0, 5, 6}, Key::eInterpolationConstant, 0);
    // Key 1 is the one key of another kind, and its gap of one frame is shorter than the period of
    // two, so it gets no samples. Key 0 has a gap of five frames but is constant already, so
    // nothing is sampled there either.
    same.KeySetInterpolation(1, Key::eInterpolationLinear);
    ZuFCurveConvertKeyTypes(same, same, Key::eInterpolationConstant, 0, Frames(2));
    EXPECT_EQ(KeyTimes(same), FrameTimes({0, 5, 6}));
    EXPECT_EQ(same.KeyGetInterpolation(1), Key::eInterpolationConstant);
}

TEST(ZuFCurveToolsTest, ConvertKeyTypesRefusesEndlessOrHugeSampling)
{
    struct Case
    {
        const char* what;
        ZuTime second;
        ZuTime period;
    } cases[] = {
        {"a period of 0", Frames(3), ZuTime(0)},
        {"a negative period", Frames(3), Frames(-1)},
        {"a gap of more samples than a curve holds", ZuTime(INT64_MAX - 1), ZuTime(2)},
    };
    for (const Case& test : cases) {
        ZuFCurve src;
        // The first key lies almost at the lower end of the time line. In the last case the gap is
        // 2^64 - 4 ticks, which no longer fits an int64_t, and a period of 2 would ask for about
        // 2^63 samples.
        src.KeyAppend(ZuTime(-INT64_MAX + 1), 0.0f);
        src.KeyAppend(test.second, 1.0f);
        src.KeySetInterpolation(0, Key::eInterpolationLinear);
        ZuFCurve dst;
        // This key at frame 7 shows whether a refused conversion has touched the destination.
        FillFrames(dst, {7});
        ResetToolsError();
        ZuFCurveConvertKeyTypes(src, dst, Key::eInterpolationCubic, Key::eTangentAuto, test.period);
        EXPECT_EQ(ZuFCurveToolsGetErrorCode(), 4) << test.what;
        EXPECT_STREQ(ZuFCurveToolsGetErrorText(), "Left unchanged");
        EXPECT_EQ(KeyTimes(dst), FrameTimes({7})) << test.what;
    }
    // Without a key to sample any period does.
    ZuFCurve cubic;
    Fill(cubic, {{0, 0}, {1, 1}});
    ZuFCurve dst;
    ResetToolsError();
    // A period of 0 is refused when a gap must be sampled. This curve already has the wanted kind,
    // so the period plays no part.
    ZuFCurveConvertKeyTypes(cubic, dst, Key::eInterpolationCubic, Key::eTangentAuto, ZuTime(0));
    EXPECT_EQ(ZuFCurveToolsGetErrorCode(), -1);
    EXPECT_TRUE(ZuFCurveIsEqual(dst, cubic));
}

TEST(ZuFCurveToolsTest, ResampleGrids)
{
    ZuFCurve src;
    FillFrames(src, {0, 10});
    // Without includeStop the grid ends at its last time not after stop, so 0 to 10 by 3 ends at
    // 9. With it, stop is added unless it is on the grid already: 0 to 9 by 3 gets no second key
    // at 9. An empty or reversed range is refused, as is a period that is zero or negative.
    struct Case
    {
        int64_t start, stop, period;
        bool includeStop;
        bool done;
        std::vector<ZuTime> times;
    } cases[] = {
        {0, 10, 3, false, true, FrameTimes({0, 3, 6, 9})},
        {0, 10, 3, true, true, FrameTimes({0, 3, 6, 9, 10})},
        {0, 9, 3, true, true, FrameTimes({0, 3, 6, 9})},
        {-2, 1, 1, false, true, FrameTimes({-2, -1, 0, 1})},
        {0, 10, 0, true, false, {}},
        {0, 10, -3, true, false, {}},
        {5, 5, 1, true, false, {}},
        {6, 5, 1, true, false, {}},
    };
    for (const Case& test : cases) {
        ZuFCurve dst;
        FillFrames(dst, {100, 101});
        dst.SetPostExtrapolation(ZuFCurve::eExtrapolationMirror);
        bool done = ZuFCurveResample(src, dst, Frames(test.start), Frames(test.stop), Frames(test.period),
                                     Key::eInterpolationCubic, Key::eTangentAuto, test.includeStop);
        EXPECT_EQ(done, test.done) << test.start << " " << test.stop << " " << test.period;
        EXPECT_EQ(KeyTimes(dst), test.done ? test.times : FrameTimes({100, 101}));
        EXPECT_EQ(dst.GetPostExtrapolation(), ZuFCurve::eExtrapolationMirror); // settings stay dst's
        for (int i = 0; test.done && i < dst.KeyGetCount(); ++i) {
            EXPECT_EQ(dst.KeyGetInterpolation(i), Key::eInterpolationCubic);
            EXPECT_EQ(dst.KeyGetTangentMode(i), Key::eTangentAuto);
            EXPECT_FLOAT_EQ(dst.KeyGetValue(i), src.Evaluate(dst.KeyGetTime(i)));
        }
    }

    // Spans of files can be as wide as the time line: counted, not looped on.
    ZuFCurve wide;
    // Eight steps of INT64_MAX / 4 fit into the range, which gives nine keys. Those steps add up
    // to 2^64 - 8 ticks, so the span cannot be computed as a signed 64-bit difference.
    ASSERT_TRUE(ZuFCurveResample(src, wide, ZuTimeMinusInfinite, ZuTimeInfinite, ZuTime(INT64_MAX / 4), 8, 0x100,
                                 false));
    EXPECT_EQ(wide.KeyGetCount(), 9);
    ZuFCurve dst;
    // The same range at 1000 ticks would need some 10^16 keys; the call refuses and dst stays
    // empty.
    EXPECT_FALSE(ZuFCurveResample(src, dst, ZuTimeMinusInfinite, ZuTimeInfinite, ZuTime(1000), 8, 0x100, true));
    EXPECT_EQ(dst.KeyGetCount(), 0);
}

TEST(ZuFCurveToolsTest, ResampleKeepTypes)
{
    ZuFCurve src;
    // Each source key starts a segment of another kind, and every segment is two periods long. So
    // there is a sample on each key and one halfway to the next, and the halfway sample must take
    // the kind of the segment it falls in.
    FillFrames(src, {2, 6, 10, 14});
    src.KeySetInterpolation(0, Key::eInterpolationConstant);
    src.KeySetTangentMode(0, Key::eConstantNext);
    src.KeySetInterpolation(1, Key::eInterpolationCubic);
    src.KeySetTangentMode(1, Key::eTangentBreak);
    src.KeySetData(1, 0, 3.0f);
    src.KeySetData(1, 1, -2.0f);
    MakeTCB(src, 2, 0.5f, 0.0f, 0.0f);
    src.SetPreExtrapolation(ZuFCurve::eExtrapolationKeepSlope);
    ZuFCurve dst;
    ASSERT_TRUE(ZuFCurveResampleKeepTypes(src, dst, Frames(0), Frames(16), Frames(2), false));
    EXPECT_EQ(KeyTimes(dst), FrameTimes({0, 2, 4, 6, 8, 10, 12, 14, 16}));
    // The mode has to be read together with the interpolation: 0x100 is the auto mode on a cubic
    // key and the step to the next value on a constant key.
    struct Expected
    {
        int interpolation;
        int mode;
    } expected[] = {
        {8, 0x100}, // before the first key
        {2, 0x100}, {2, 0x100}, {8, 0xC00}, {8, 0xC00},
        {8, 0x100}, {8, 0x100}, // TCB becomes auto
        {4, 0x100},             // the last key is linear
        {8, 0x100},             // after the last key
    };
    for (int i = 0; i < dst.KeyGetCount(); ++i) {
        EXPECT_EQ(dst.KeyGetInterpolation(i), expected[i].interpolation) << i;
        EXPECT_EQ(dst.KeyGetTangentMode(i), expected[i].mode) << i;
        EXPECT_EQ(dst.KeyGetValue(i), src.Evaluate(dst.KeyGetTime(i))) << i;
    }
    // Stored slopes follow the source: out of the key, into the next sample.
    EXPECT_FLOAT_EQ(dst.KeyGetDataDouble(3, 0), src.EvaluateRightDerivative(Frames(6)));
    EXPECT_FLOAT_EQ(dst.KeyGetDataDouble(3, 1), src.EvaluateLeftDerivative(Frames(8)));

    ZuFCurve linear;
    FillFrames(linear, {0, 4});
    ASSERT_TRUE(ZuFCurveResampleKeepTypes(linear, dst, Frames(0), Frames(4), Frames(1), true));
    ASSERT_EQ(dst.KeyGetCount(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dst.KeyGetInterpolation(i), Key::eInterpolationLinear);
}

TEST(ZuFCurveToolsTest, ResampleInPlaceAlignment)
{
    struct Case
    {
        int64_t start;
        int64_t firstSample;
    } cases[] = {{5, 6}, {2, 2}, {-5, -5}, {6, 6}};
    // With a period of 3, a start of 5 moves up to 6, the next multiple of the period. The starts
    // 2 and -5 are no multiples either but stay where they are.
    for (const Case& test : cases) {
        ZuFCurve curve;
        FillFrames(curve, {-9, 0, 30});
        // The keys at -9 and 30 lie outside the resampled range and must survive, while the range
        // itself is filled anew.
        ASSERT_TRUE(ZuFCurveResampleInPlace(curve, Frames(3), Frames(test.start), Frames(20), true)) << test.start;
        std::vector<ZuTime> inside;
        for (ZuTime t : KeyTimes(curve))
            if (t >= Frames(test.start) && t <= Frames(20))
                inside.push_back(t);
        ASSERT_FALSE(inside.empty());
        EXPECT_EQ(inside.front(), Frames(test.firstSample)) << test.start;
        // The last sample may fall short of the stop by less than a period, so by two frames at
        // most: from 6 the grid ends at 18, from -5 at 19, and from 2 exactly at 20.
        EXPECT_LE(Frames(20) - inside.back(), Frames(2));
        EXPECT_EQ(curve.KeyGetTime(0), Frames(-9));
        EXPECT_EQ(curve.KeyGetTime(curve.KeyGetCount() - 1), Frames(30));
        // Strictly rising times mean that the new samples and the kept keys share no time.
        for (int i = 1; i < curve.KeyGetCount(); ++i)
            ASSERT_LT(curve.KeyGetTime(i - 1), curve.KeyGetTime(i));
    }

    // Open ends: the curve's own key range.
    ZuFCurve curve;
    FillFrames(curve, {0, 4});
    ASSERT_TRUE(ZuFCurveResampleInPlace(curve, Frames(1), ZuTimeMinusInfinite, ZuTimeInfinite, false));
    EXPECT_EQ(KeyTimes(curve), FrameTimes({0, 1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(curve.KeyGetValue(3), 6.0f);

    ZuFCurve empty;
    EXPECT_FALSE(ZuFCurveResampleInPlace(empty, Frames(1), ZuTimeMinusInfinite, ZuTimeInfinite, false));
    EXPECT_FALSE(ZuFCurveResampleInPlace(curve, ZuTime(0), Frames(0), Frames(4), false));
    // One sample per tick over two hundred million frames is more than a curve takes. The count at
    // the end shows that the refused calls left the five keys alone.
    EXPECT_FALSE(ZuFCurveResampleInPlace(curve, ZuTime(1), Frames(-100000000), Frames(100000000), false));
    EXPECT_EQ(curve.KeyGetCount(), 5);
}

TEST(ZuFCurveToolsTest, Merge)
{
    ZuFCurve base;
    FillFrames(base, {0, 10, 20, 30, 40});
    ZuFCurve patch;
    FillFrames(patch, {12, 15, 20});
    patch.KeySetValue(2, -1.0f);
    ZuFCurve dst;
    dst.SetDefaultValue(5.0f);
    // The patch replaces whatever the base has from the patch's first key to its last, here 12 to
    // 20. The base key at 20 goes, while 10 and 30 stay. The default value 5 belongs to dst and is
    // not taken from either input.
    ASSERT_TRUE(ZuFCurveMerge(base, patch, dst));
    EXPECT_EQ(KeyTimes(dst), FrameTimes({0, 10, 12, 15, 20, 30, 40}));
    EXPECT_EQ(dst.KeyGetValue(4), -1.0f); // the patch's key in place of the base's
    EXPECT_EQ(dst.GetValue(), 5.0f);

    struct Case
    {
        std::initializer_list<int64_t> patch;
        std::vector<ZuTime> result;
    } cases[] = {
        {{-5, 50}, FrameTimes({-5, 50})},                    // the whole range: the patch alone
        {{0, 40}, FrameTimes({0, 40})},                      // its ends on the base's ends
        {{-20, -10}, FrameTimes({-20, -10, 0, 10, 20, 30, 40})}, // before the base
        {{45}, FrameTimes({0, 10, 20, 30, 40, 45})},             // after it
        {{11, 12}, FrameTimes({0, 10, 11, 12, 20, 30, 40})},     // in one gap
        {{10, 30}, FrameTimes({0, 10, 30, 40})},                 // on base keys
        {{}, FrameTimes({0, 10, 20, 30, 40})},                   // empty patch: the base
    };
    for (const Case& test : cases) {
        // The same patch curve is refilled for every case, and dst still holds the previous
        // result, so a key left over from an earlier case would show up in the times.
        FillFrames(patch, test.patch);
        ASSERT_TRUE(ZuFCurveMerge(base, patch, dst));
        EXPECT_EQ(KeyTimes(dst), test.result) << test.result.size();
    }
    ZuFCurve empty;
    ASSERT_TRUE(ZuFCurveMerge(empty, base, dst));
    EXPECT_EQ(KeyTimes(dst), KeyTimes(base));

    // dst may be the base.
    FillFrames(patch, {12, 15});
    ASSERT_TRUE(ZuFCurveMerge(base, patch, base));
    EXPECT_EQ(KeyTimes(base), FrameTimes({0, 10, 12, 15, 20, 30, 40}));
}

TEST(ZuFCurveToolsTest, MergeSeamsKeepStoredSlopes)
{
    ZuFCurve base;
    FillFrames(base, {0, 10, 20, 30}, Key::eInterpolationCubic, Key::eTangentUser);
    // Different numbers for each key and slot let the checks below tell which key a slope came
    // from.
    for (int i = 0; i < 4; ++i) {
        base.KeySetData(i, 0, float(i + 1));
        base.KeySetData(i, 1, -float(i + 1));
    }
    ZuFCurve patch;
    FillFrames(patch, {12, 18});
    ZuFCurve dst;
    ASSERT_TRUE(ZuFCurveMerge(base, patch, dst));
    ASSERT_EQ(KeyTimes(dst), FrameTimes({0, 10, 12, 18, 20, 30}));
    // The segment from frame 10 used to end at 20 and now ends at 12. Its arriving slope must be
    // the one the base has at 12, or the shape between 10 and 12 would change.
    EXPECT_FLOAT_EQ(dst.KeyGetDataDouble(1, 1), base.EvaluateRightDerivative(Frames(12)));
    EXPECT_EQ(dst.KeyGetInterpolation(3), Key::eInterpolationCubic);
    EXPECT_EQ(dst.KeyGetTangentMode(3), Key::eTangentBreak);
    EXPECT_FLOAT_EQ(dst.KeyGetDataDouble(3, 0), base.EvaluateLeftDerivative(Frames(18)));
    // The slope arriving at frame 20 was stored on the base key at 10 as -2. That key now ends its
    // segment at 12, so the last patch key, which leads into 20, has to take the value over.
    EXPECT_FLOAT_EQ(dst.KeyGetDataDouble(3, 1), -2.0f);
    EXPECT_EQ(dst.KeyGetInterpolation(2), Key::eInterpolationLinear); // the other patch keys stay
}

TEST(ZuFCurveToolsTest, LeadAndTrailGaps)
{
    ZuFCurve curve;
    FillFrames(curve, {10, 20});
    struct Case
    {
        int64_t at;
        int64_t lead;
        int64_t trail;
    } cases[] = {{4, 6, 0}, {10, 0, 0}, {15, 0, 0}, {20, 0, 0}, {26, 0, -6}};
    // Both gaps are the nearest end key minus the given time, which fixes the signs: 10 - 4 = 6
    // before the curve and 20 - 26 = -6 after it. Within the key range, ends included, both are 0.
    for (const Case& test : cases) {
        ZuTime out(123);
        EXPECT_EQ(ZuFCurveGetLeadGap(out, curve, Frames(test.at)), Frames(test.lead)) << test.at;
        EXPECT_EQ(ZuFCurveGetTrailGap(out, curve, Frames(test.at)), Frames(test.trail)) << test.at;
    }
    ZuFCurve empty;
    ZuTime out(123);
    EXPECT_EQ(ZuFCurveGetLeadGap(out, empty, Frames(4)), ZuTime());
    EXPECT_EQ(ZuFCurveGetTrailGap(out, empty, Frames(4)), ZuTime());
}

TEST(ZuFCurveToolsTest, PropertyResampledValuesAreTheSourceValues)
{
    // A fixed seed makes a failing round repeatable, and the round number printed with a failure
    // then identifies the curve.
    std::mt19937 random(20050801);
    for (int round = 0; round < 200; ++round) {
        ZuFCurve src;
        RandomCurve(random, src);
        ZuTime start(std::uniform_int_distribution<int64_t>(-Frames(10).Get(), Frames(10).Get())(random));
        ZuTime stop = start + ZuTime(std::uniform_int_distribution<int64_t>(1, Frames(40).Get())(random));
        ZuTime period(std::uniform_int_distribution<int64_t>(1, Frames(3).Get())(random));
        bool includeStop = round % 2 == 0;
        for (int keepTypes = 0; keepTypes < 2; ++keepTypes) {
            ZuFCurve dst;
            bool done = keepTypes ? ZuFCurveResampleKeepTypes(src, dst, start, stop, period, includeStop)
                                  : ZuFCurveResample(src, dst, start, stop, period, 8, 0x100, includeStop);
            ASSERT_TRUE(done);
            int64_t span = (stop - start).Get();
            // Whole periods in the span, plus the key at start, plus one for a stop off the grid
            // when it is asked for. A span of 10 with period 3 gives 3 + 1 + 1 = 5.
            int64_t count = span / period.Get() + 1 + (includeStop && span % period.Get() != 0 ? 1 : 0);
            ASSERT_EQ(dst.KeyGetCount(), count) << round;
            for (int i = 0; i < dst.KeyGetCount(); ++i) {
                ZuTime t = dst.KeyGetTime(i);
                ASSERT_EQ(dst.KeyGetValue(i), src.Evaluate(t)) << round << " " << i;
                // Exact equality is meant here: on a key time, evaluation has to return the key's
                // value without rounding.
                ASSERT_EQ(dst.Evaluate(t), src.Evaluate(t)) << round << " " << i;
                ASSERT_TRUE(i == 0 || t > dst.KeyGetTime(i - 1));
            }
            ASSERT_EQ(dst.KeyGetTime(0), start);
            ASSERT_LE(dst.KeyGetTime(dst.KeyGetCount() - 1), stop);
        }
    }
}

TEST(ZuFCurveToolsTest, UnrollRotationCurveRemovesWholeTurns)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char* name;
        std::vector<float> values;
        std::vector<float> expected;
    } cases[] = {
        {"jumps add up", {170, -175, -160}, {170, 185, 200}},
        {"downward", {-170, 175}, {-170, -185}},
        {"exactly half a turn", {0, 180, 0}, {0, 180, 0}},
        {"one turn at most per key", {0, 700}, {0, 340}},
        {"one key", {500}, {500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuFCurve curve;
        curve.ResizeKeyBuffer(int(c.values.size()));
        for (size_t i = 0; i < c.values.size(); ++i)
            curve.KeySet(int(i), Sec(double(i)), c.values[i], Key::eInterpolationCubic, Key::eTangentAuto, 0.0f, 0.0f, 0,
                         Key::kDefaultWeightValue, Key::kDefaultWeightValue, 0.0f, 0.0f);
        UnrollRotationCurve(&curve);
        EXPECT_EQ(KeyValues(curve), c.expected);
        EXPECT_EQ(KeySeconds(curve).size(), c.values.size());
    }
    ZuFCurve withNan;
    // Comparisons with NaN are false, so no turn is removed beside it: 400 stays, although it is
    // 390 away from the first key.
    Fill(withNan, {{0, 10}, {1, nan}, {2, 400}});
    UnrollRotationCurve(&withNan);
    std::vector<float> values = KeyValues(withNan);
    EXPECT_EQ(values[0], 10);
    EXPECT_TRUE(std::isnan(values[1]));
    EXPECT_EQ(values[2], 400);
    // A null curve must be accepted and do nothing.
    UnrollRotationCurve(nullptr);
}

} // namespace
