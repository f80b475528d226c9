/*
 * Gives the curves of a group each other's key times and checks that the added keys lie on the old
 * curves. NeedApply asks whether a group differs and Apply does the work; both are tried on single
 * curves, on arrays of pointers and on the children of a node. Each answer comes with an error
 * code and a text, which are checked along with it. The later tests cover groups that are refused,
 * a curve without keys, and keys at the extremes of the time range.
 */
#include "CurveNodeFixture.h"
#include "FrameFixture.h"
#include "curves/ZuFCurveFilterKeySync.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace curvetest;

// Dividing ticks by the ticks of one frame drops any remainder, so this suits curves whose keys
// lie on whole frames.
std::vector<int64_t> KeyFrames(const ZuFCurve& curve)
{
    std::vector<int64_t> frames;
    for (int i = 0; i < curve.KeyGetCount(); ++i)
        frames.push_back(curve.KeyGetTime(i).Get() / Frames(1).Get());
    return frames;
}

// Cubic auto keys at the frames with the given values.
void AutoKeys(ZuFCurve& curve, std::initializer_list<std::pair<int64_t, float>> keys)
{
    // Clearing first lets a curve be filled again. Keys are appended at the end, so the list must
    // be in rising order of frames.
    curve.KeyClear();
    for (auto [frame, value] : keys)
        curve.KeyAppend(Frames(frame), value);
}

const char* const kNothingChanged = "KeySyncFilter, No key were changed by filter.";
const char* const kTooMany = "KeySyncFilter, Curve count is too mush. No support above 20 curves..";

TEST(ZuFCurveFilterKeySyncTest, UnionOfKeyTimesWithinTheSpan)
{
    // Stands for a bound that is left at its default, so frame -1 itself can't be used as a bound
    // here.
    const int64_t open = -1;
    struct Case
    {
        int64_t start, stop; // frames, or open
        // Frames expected after the filter. With the span 10 to 15, x gains 15 and y gains 10, but
        // y does not gain 20, which lies outside. The span 11 to 14 holds no key of either curve,
        // so both stay as they were.
        std::vector<int64_t> x, y;
    } cases[] = {
        {open, open, {0, 10, 15, 20}, {0, 10, 15, 20}},
        {10, 15, {0, 10, 15, 20}, {0, 10, 15}},
        {10, 20, {0, 10, 15, 20}, {0, 10, 15, 20}}, // both ends included
        {11, 14, {0, 10, 20}, {0, 15}},
        {16, open, {0, 10, 20}, {0, 15, 20}},
        {open, 5, {0, 10, 20}, {0, 15}},
    };
    for (const Case& test : cases) {
        ZuFCurve x, y;
        AutoKeys(x, {{0, 0.0f}, {10, 4.0f}, {20, 1.0f}});
        AutoKeys(y, {{0, 2.0f}, {15, 8.0f}});
        // Copies from before the filter: a key that is added must have the value the old curve had
        // at that time.
        ZuFCurve oldX, oldY;
        oldX.CopyFrom(x, true);
        oldY.CopyFrom(y, true);
        ZuFCurveFilterKeySync filter;
        if (test.start != open)
            filter.SetStartTime(Frames(test.start));
        if (test.stop != open)
            filter.SetStopTime(Frames(test.stop));
        ZuFCurve* curves[] = {&x, &y};
        EXPECT_TRUE(filter.Apply(curves, 2));
        EXPECT_EQ(KeyFrames(x), test.x) << test.start << " " << test.stop;
        EXPECT_EQ(KeyFrames(y), test.y) << test.start << " " << test.stop;
        for (int i = 0; i < x.KeyGetCount(); ++i)
            EXPECT_FLOAT_EQ(x.KeyGetValue(i), oldX.Evaluate(x.KeyGetTime(i))) << i;
        // The key y gains at frame 20 lies past its last key at 15, so its value is what the old
        // curve gives beyond its end.
        for (int i = 0; i < y.KeyGetCount(); ++i)
            EXPECT_FLOAT_EQ(y.KeyGetValue(i), oldY.Evaluate(y.KeyGetTime(i))) << i;
    }
}

TEST(ZuFCurveFilterKeySyncTest, NeedApply)
{
    ZuFCurve a, b, c;
    AutoKeys(a, {{0, 0.0f}, {5, 1.0f}});
    AutoKeys(b, {{0, 3.0f}, {5, 2.0f}});
    AutoKeys(c, {{0, 3.0f}, {6, 2.0f}});
    ZuFCurve d;
    AutoKeys(d, {{0, 3.0f}});
    // The number of keys is compared before their times: a and d differ in count and give 2, while
    // a, b and c have two keys each and differ in time alone (5 against 6), which gives 3. A group
    // that already agrees leaves the code at -1, and a null pointer gives false with code 1.
    struct Case
    {
        std::vector<ZuFCurve*> group;
        bool need;
        int code;
        const char* text;
    } cases[] = {
        {{&a, &b}, false, -1, ""},
        {{&a}, false, -1, ""},
        {{}, false, -1, ""},
        {{&a, &b, &c}, true, 3, "KeySyncFilter, keys are not synchronized."},
        {{&a, &d}, true, 2, "KeySyncFilter, Key count is different in the Curves to be filtered."},
        {{&a, nullptr}, false, 1, kNothingChanged},
    };
    for (const Case& test : cases) {
        ZuFCurveFilterKeySync filter;
        // The cases are const, and the filter takes an array of plain curve pointers, so it gets a
        // copy.
        std::vector<ZuFCurve*> group = test.group;
        EXPECT_EQ(filter.NeedApply(group.data(), int(group.size())), test.need) << test.text;
        EXPECT_EQ(filter.GetErrorCode(), test.code) << test.text;
        EXPECT_STREQ(filter.GetErrorText(), test.text);
    }
    ZuFCurveFilterKeySync filter;
    ZuFCurve* group[] = {&a, &c};
    ASSERT_TRUE(filter.NeedApply(group, 2));
    ASSERT_TRUE(filter.Apply(group, 2));
    // Both curves now have keys at frames 0, 5 and 6, so asking again finds nothing left to do.
    EXPECT_FALSE(filter.NeedApply(group, 2));
}

TEST(ZuFCurveFilterKeySyncTest, OneCurveIsNothingToSynchronise)
{
    // The curve has a key, so the refusal is due to the number of curves and not to an empty
    // curve.
    ZuFCurve curve;
    AutoKeys(curve, {{0, 0.0f}});
    ZuFCurve* one[] = {&curve};
    ZuFCurveFilterKeySync filter;
    for (bool result : {filter.NeedApply(curve), filter.Apply(curve), filter.Apply(one, 1), filter.Apply(one, 0)}) {
        EXPECT_FALSE(result);
        EXPECT_EQ(filter.GetErrorCode(), 1);
        EXPECT_STREQ(filter.GetErrorText(), kNothingChanged);
    }
    EXPECT_STREQ(filter.GetName(), "FCurve Key Synchronizer");
    EXPECT_EQ(filter.GetStartTime(), ZuTimeMinusInfinite);
    EXPECT_EQ(filter.GetStopTime(), ZuTimeInfinite);
}

// A node with children "0", "1", ... whose curves have one key each at
// their own frame.
NodePtr Group(int children)
{
    // No two children share a key time, so synchronising n of them must give each one n keys.
    NodePtr node(ZuFCurveNode::Create("Group", nullptr, 0, 0));
    for (int i = 0; i < children; ++i)
        node->Add(Leaf(std::to_string(i).c_str(), {{double(i), float(i)}}));
    return node;
}

TEST(ZuFCurveFilterKeySyncTest, GroupsOfMoreThanTwentyCurvesAreRefusedInEveryForm)
{
    NodePtr twenty = Group(20);
    ZuFCurveFilterKeySync filter;
    EXPECT_TRUE(filter.NeedApply(*twenty, false));
    // Each child has one key, so the counts agree and the times alone differ: code 3 and not 2.
    EXPECT_EQ(filter.GetErrorCode(), 3);
    EXPECT_TRUE(filter.Apply(*twenty, false));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(twenty->Get(i)->GetFCurve()->KeyGetCount(), 20);
    EXPECT_FALSE(filter.NeedApply(*twenty, true));

    // One more than the limit, through the node and through the array of the same curves.
    NodePtr more = Group(21);
    std::vector<ZuFCurve*> curves;
    for (int i = 0; i < 21; ++i)
        curves.push_back(more->Get(i)->GetFCurve());
    ZuFCurveFilterKeySync refusing;
    for (bool result : {refusing.NeedApply(*more, false), refusing.Apply(*more, false),
                        refusing.NeedApply(curves.data(), 21), refusing.Apply(curves.data(), 21)}) {
        EXPECT_FALSE(result);
        EXPECT_EQ(refusing.GetErrorCode(), 4);
        EXPECT_STREQ(refusing.GetErrorText(), kTooMany);
    }
    // A refusal must come before the first change, so each curve still has its single key.
    for (ZuFCurve* curve : curves)
        EXPECT_EQ(curve->KeyGetCount(), 1);
}

TEST(ZuFCurveFilterKeySyncTest, ChildWithoutCurveIsRefused)
{
    NodePtr node = Group(3);
    // Detaches the curve from the child and hands it to the test, which has to destroy it at the
    // end.
    ZuFCurve* taken = node->Get(1)->SetFCurve(nullptr, false);
    ZuFCurveFilterKeySync filter;
    EXPECT_FALSE(filter.NeedApply(*node, false));
    EXPECT_EQ(filter.GetErrorCode(), 1);
    EXPECT_FALSE(filter.Apply(*node, false));
    EXPECT_EQ(filter.GetErrorCode(), 1);
    EXPECT_STREQ(filter.GetErrorText(), kNothingChanged);
    // The curves beside the gap must not have been touched before the refusal.
    EXPECT_EQ(node->Get(0)->GetFCurve()->KeyGetCount(), 1);
    ZuFCurve::Destroy(taken);
}

TEST(ZuFCurveFilterKeySyncTest, CurveWithoutKeysGainsDefaultValues)
{
    ZuFCurve x, empty;
    AutoKeys(x, {{1, 1.0f}, {2, 5.0f}, {4, 3.0f}});
    empty.SetDefaultValue(7.5f);
    // The keyless curve comes first, so a filter that took its times from the first curve alone
    // would fail.
    ZuFCurve* curves[] = {&empty, &x};
    ZuFCurveFilterKeySync filter;
    ASSERT_TRUE(filter.Apply(curves, 2));
    EXPECT_EQ(KeyFrames(empty), (std::vector<int64_t>{1, 2, 4}));
    // Without keys the curve is worth its default everywhere, so each new key gets 7.5.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(empty.KeyGetValue(i), 7.5f);
    EXPECT_EQ(KeyFrames(x), (std::vector<int64_t>{1, 2, 4}));
}

TEST(ZuFCurveFilterKeySyncTest, KeysOneTickApartAndAtTheEndsOfTime)
{
    struct Case
    {
        const char* what;
        std::vector<int64_t> ticks;
        // Start of the span; the stop keeps its default.
        ZuTime start;
    } cases[] = {
        {"one tick apart", {100, 101, 102}, ZuTimeMinusInfinite},
        {"on the largest times", {INT64_MAX - 2, INT64_MAX - 1, INT64_MAX}, ZuTimeMinusInfinite},
        {"on the smallest times", {-INT64_MAX, -INT64_MAX + 1}, ZuTime(INT64_MIN)},
        {"the start on a key one tick after another", {100, 101}, ZuTime(101)},
    };
    for (const Case& test : cases) {
        ZuFCurve x, y;
        x.SetPostExtrapolation(ZuFCurve::eExtrapolationConstant);
        for (int64_t t : test.ticks)
            x.KeyAppend(ZuTime(t), float(t % 7));
        // This key is left out again when the result is collected. No case uses tick 0, so leaving
        // it out can't hide a key that was gained.
        y.KeyAppend(ZuTime(0), 1.0f);
        ZuFCurveFilterKeySync filter;
        filter.SetStartTime(test.start);
        ZuFCurve* curves[] = {&y, &x};
        ASSERT_TRUE(filter.Apply(curves, 2)) << test.what;
        // With the start at 101 only that tick is expected, not 100. Of the three largest ticks
        // the last is skipped as the infinite time, which leaves two.
        std::vector<int64_t> expected;
        for (int64_t t : test.ticks)
            if (ZuTime(t) >= test.start && ZuTime(t) != ZuTimeInfinite) // that time stands for no key
                expected.push_back(t);
        std::vector<int64_t> got;
        for (int i = 0; i < y.KeyGetCount(); ++i)
            if (y.KeyGetTime(i) != ZuTime(0))
                got.push_back(y.KeyGetTime(i).Get());
        EXPECT_EQ(got, expected) << test.what;
    }
}

} // namespace
