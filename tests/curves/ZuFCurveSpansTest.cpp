#include "CurveFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace curvetest;

void ExpectSorted(const ZuFCurve& curve)
{
    for (int i = 1; i < curve.KeyGetCount(); ++i)
        ASSERT_LT(curve.KeyGetTime(i - 1), curve.KeyGetTime(i)) << i;
}

TEST(ZuFCurveSpansTest, KeyAddKeepShape)
{
    ZuFCurve curve;
    EXPECT_EQ(curve.KeyAddKeepShape(Sec(1)), 0); // empty: a cubic auto key
    EXPECT_EQ(curve.KeyGetTangentMode(0), Key::eTangentAuto);

    Fill(curve, {{0, 0}, {2, 4}, {3, 10}}, Key::eInterpolationLinear);
    EventLog log;
    log.Attach(curve);
    EXPECT_EQ(curve.KeyAddKeepShape(Sec(0.5)), 1);
    EXPECT_EQ(log.entries.size(), 1u); // one bracket
    EXPECT_EQ(curve.KeyGetCount(), 4);
    EXPECT_EQ(curve.KeyGetInterpolation(1), Key::eInterpolationLinear);
    EXPECT_FLOAT_EQ(curve.KeyGetValue(1), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(Sec(1.5)), 3.0f); // still on the line

    EXPECT_EQ(curve.KeyAddKeepShape(Sec(2)), 2); // an existing key: unchanged
    EXPECT_EQ(curve.KeyGetCount(), 4);
    EXPECT_EQ(curve.KeyAddKeepShape(Sec(5)), 4); // after the last: the new last
    EXPECT_FLOAT_EQ(curve.KeyGetValue(4), 10.0f);
    EXPECT_EQ(curve.KeyAddKeepShape(Sec(-1)), 0);
    EXPECT_EQ(curve.KeyGetCount(), 6);
    ExpectSorted(curve);
}

TEST(ZuFCurveSpansTest, KeyAddCandidate)
{
    ZuFCurve curve;
    EXPECT_FALSE(curve.KeyAddCandidate(nullptr, 8, 0x100, false, false, ZuTimeInfinite, 0)); // no candidate
    Fill(curve, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    curve.SetCandidate(Sec(3.05), 9.0);
    EXPECT_TRUE(curve.KeyAddCandidate(nullptr, 8, 0x100, false, false, ZuTimeInfinite, 0.1));
    EXPECT_EQ(curve.KeyGetCount(), 6); // key 3 rewritten, not a new key
    EXPECT_EQ(curve.KeyGetValue(3), 9.0f);
    EXPECT_EQ(curve.KeyGetTime(3), Sec(3.05));
    EXPECT_FALSE(curve.IsCandidateSet()); // the bracket's end clears it

    curve.SetCandidate(Sec(3.5), 7.0);
    EXPECT_TRUE(curve.KeyAddCandidate(nullptr, 8, 0x100, true, true, ZuTimeInfinite, 0.0));
    EXPECT_EQ(curve.KeyGetCount(), 7);
    EXPECT_EQ(curve.KeyGetTangentMode(4), Key::eTangentAutoBreak);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftAutoParameter(4), 100.0f);
    EXPECT_FLOAT_EQ(curve.KeyGetRightAutoParameter(4), 100.0f);

    // The time argument sets the candidate time; a huge or NaN tolerance
    // takes the nearest key.
    curve.SetCandidate(Sec(0), 5.0);
    EXPECT_TRUE(curve.KeyAddCandidate(nullptr, 8, 0x400, false, true, Sec(1.6), 1e300));
    EXPECT_EQ(curve.KeyGetCount(), 7);
    EXPECT_EQ(curve.KeyGetValue(2), 5.0f);
    EXPECT_EQ(curve.KeyGetTangentMode(2), Key::eTangentUser);
    curve.SetCandidate(Sec(9), 1.0);
    EXPECT_TRUE(curve.KeyAddCandidate(nullptr, 8, 0x200, true, true, ZuTimeInfinite, std::nan("")));
    EXPECT_EQ(curve.KeyGetTangentMode(7), Key::eTangentTCB);
    EXPECT_EQ(curve.KeyGetRawData(7, 1), -1.0f);
    ExpectSorted(curve);
}

TEST(ZuFCurveSpansTest, KeyMovePastANeighbour)
{
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {1, 1}, {2, 5}, {3, 2}, {4, 0}}, Key::eInterpolationCubic, Key::eTangentBreak);
    for (int k = 1; k < 5; ++k)
        curve.KeySetLeftDerivative(k, float(k) * 10);
    float left = curve.KeyGetLeftDerivative(2);
    EXPECT_EQ(curve.KeyMove(2, Sec(3.5)), 3);
    ExpectSorted(curve);
    EXPECT_EQ(curve.KeyGetValue(3), 5.0f);
    EXPECT_EQ(curve.KeyGetValue(2), 2.0f);
    EXPECT_EQ(curve.KeyGetLeftDerivative(3), left);
    EXPECT_EQ(curve.KeyGetLeftDerivative(4), 40.0f); // the key after the new place

    EXPECT_EQ(curve.KeyMove(3, Sec(3.25)), 3); // room enough: in place
    EXPECT_EQ(curve.KeyGetTime(3), Sec(3.25));
    // Onto another key's time: pushed later by the minimum spacing.
    EXPECT_EQ(curve.KeyMove(3, Sec(1)), 2);
    EXPECT_EQ(curve.KeyGetTime(2), Sec(1) + ZuFCurve::GetMinimumKeySpacing());
    ExpectSorted(curve);
    EXPECT_EQ(curve.KeyMove(9, Sec(1)), -1);
}

TEST(ZuFCurveSpansTest, KeyOffset)
{
    ZuFCurve curve;
    curve.KeyOffset(false, Sec(1), 2.0f);
    EXPECT_EQ(curve.GetValue(), 2.0f);
    Fill(curve, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    curve.KeyOffset(false, Sec(0.5), 1.0f);
    EXPECT_EQ(curve.KeyGetTime(0), Sec(0.5));
    EXPECT_EQ(curve.KeyGetValue(3), 4.0f);

    curve.KeySetSelected(1, true);
    curve.KeySetSelected(2, true);
    curve.KeyOffset(true, Sec(1), 10.0f); // key 2 passes key 3, key 1 follows
    ExpectSorted(curve);
    EXPECT_EQ(curve.KeyGetValue(0), 1.0f);
    EXPECT_EQ(curve.KeyGetValue(1), 12.0f);
    EXPECT_EQ(curve.KeyGetValue(2), 4.0f);
    EXPECT_EQ(curve.KeyGetValue(3), 13.0f);
    curve.KeyOffset(true, Sec(-3), 0.0f);
    ExpectSorted(curve);
    EXPECT_EQ(curve.KeyGetCount(), 4);
}

TEST(ZuFCurveSpansTest, ReplaceCopiesTheSourceSpan)
{
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, Key::eInterpolationLinear);
    ZuFCurve source;
    Fill(source, {{1.5, 10}, {2, 20}, {2.5, 30}, {6, 60}}, Key::eInterpolationLinear);
    EventLog log;
    log.Attach(curve);
    curve.Replace(source, Sec(1.2), Sec(3), false, false);
    EXPECT_EQ(log.entries.size(), 1u);
    // Without keep span the span shrinks to the source keys inside: 1.5 .. 2.5.
    ExpectSorted(curve);
    ASSERT_EQ(curve.KeyGetCount(), 7);
    EXPECT_EQ(curve.KeyGetValue(1), 1.0f);
    EXPECT_EQ(curve.KeyGetValue(2), 10.0f);
    EXPECT_EQ(curve.KeyGetValue(4), 30.0f);
    EXPECT_EQ(curve.KeyGetValue(5), 3.0f);

    curve.Replace(source, Sec(1.2), Sec(3), true, false); // keep span: key 3 s goes
    EXPECT_EQ(curve.KeyGetCount(), 6);
    EXPECT_EQ(curve.KeyGetValue(5), 4.0f);

    curve.Replace(curve, ZuTimeMinusInfinite, ZuTimeInfinite, true, false); // itself: unchanged
    EXPECT_EQ(curve.KeyGetCount(), 6);
    ExpectSorted(curve);
}

TEST(ZuFCurveSpansTest, ReplaceWithAnEmptySourceFills)
{
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {1, 10}, {2, 20}, {3, 30}, {4, 40}}, Key::eInterpolationLinear);
    ZuFCurve empty;
    empty.SetDefaultValue(-5.0f);
    curve.Replace(empty, Sec(1), Sec(3), true, false); // no fill: the span only empties
    EXPECT_EQ(curve.KeyGetCount(), 2);

    Fill(curve, {{0, 0}, {1, 10}, {2, 20}, {3, 30}, {4, 40}}, Key::eInterpolationLinear);
    curve.Replace(empty, Sec(1), Sec(3), true, true);
    ExpectSorted(curve);
    EXPECT_EQ(curve.Evaluate(Sec(1)), -5.0f);
    EXPECT_EQ(curve.Evaluate(Sec(2)), -5.0f);
    EXPECT_EQ(curve.Evaluate(Sec(3)), -5.0f);
    // One tick outside, the old values stay.
    EXPECT_NEAR(curve.Evaluate(Sec(1) - ZuTime(1)), 10.0, 1e-5);
    EXPECT_NEAR(curve.Evaluate(Sec(3) + ZuTime(1)), 30.0, 1e-5);
    EXPECT_EQ(curve.Evaluate(Sec(0)), 0.0f);
    EXPECT_EQ(curve.Evaluate(Sec(4)), 40.0f);

    // Open ends: no key at the end of time; both open set the default.
    curve.Replace(empty, Sec(2.5), ZuTimeInfinite, true, true);
    EXPECT_EQ(curve.Evaluate(Sec(3.5)), -5.0f);
    EXPECT_LT(curve.KeyGetTime(curve.KeyGetCount() - 1), ZuTimeInfinite);
    curve.Replace(empty, ZuTimeMinusInfinite, ZuTimeInfinite, true, true);
    EXPECT_EQ(curve.KeyGetCount(), 0);
    EXPECT_EQ(curve.Evaluate(Sec(1)), -5.0f);
}

TEST(ZuFCurveSpansTest, ReplaceOffsetAndMirror)
{
    ZuFCurve source;
    Fill(source, {{1, 2}, {2, 3}}, Key::eInterpolationCubic, Key::eTangentBreak);
    source.KeySetRightDerivative(0, 1.0f);
    source.KeySetLeftDerivative(1, 2.0f);
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}}, Key::eInterpolationCubic, Key::eTangentUser);

    curve.ReplaceOffset(source, Sec(1), Sec(2), 0.0f, 0.0f, true, false, true, false);
    EXPECT_EQ(curve.KeyGetValue(1), 2.0f); // offset 0: copied as they are
    EXPECT_EQ(curve.KeyGetValue(2), 3.0f);

    curve.ReplaceOffset(source, Sec(1), Sec(2), 10.0f, 0.0f, true, false, true, false);
    EXPECT_EQ(curve.KeyGetValue(1), 8.0f);
    EXPECT_EQ(curve.KeyGetValue(2), 7.0f);
    // Slopes negated with the values; the key before the span's left slope too.
    EXPECT_EQ(curve.KeyGetRawData(1, 0), -1.0f);
    EXPECT_EQ(curve.KeyGetRawData(1, 1), -2.0f);

    curve.ReplaceOffset(source, Sec(1), Sec(2), 1.0f, 5.0f, false, false, true, false);
    EXPECT_EQ(curve.KeyGetValue(1), 3.0f);
    EXPECT_EQ(curve.KeyGetValue(3), 6.0f); // the keys after the span move by 5
    EXPECT_EQ(curve.KeyGetValue(4), 7.0f);
    curve.ReplaceOffset(source, Sec(1), Sec(2), 0.0f, 1.0f, false, true, true, false);
    EXPECT_EQ(curve.KeyGetValue(3), -5.0f); // mirrored after the span
    EXPECT_EQ(curve.KeyGetValue(0), 0.0f);
}

TEST(ZuFCurveSpansTest, ReplaceScaledFades)
{
    ZuFCurve source;
    Fill(source, {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 10}}, Key::eInterpolationLinear);
    ZuFCurve curve;
    Fill(curve, {{0, 1}, {2, 1}, {4, 1}, {5, 1}}, Key::eInterpolationLinear);
    curve.ReplaceScaled(source, Sec(0), Sec(4), 1.0f, 0.0f, true, false);
    ExpectSorted(curve);
    ASSERT_EQ(curve.KeyGetCount(), 6);
    float expected[] = {10.0f, 7.5f, 5.0f, 2.5f, 0.0f, 1.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(curve.KeyGetValue(i), expected[i]) << i;
    // A span of zero ticks scales by the start factor.
    curve.ReplaceScaled(source, Sec(2), Sec(2), 0.5f, 3.0f, true, false);
    EXPECT_FLOAT_EQ(curve.KeyGetValue(2), 5.0f);
    curve.ReplaceScaled(curve, ZuTimeMinusInfinite, ZuTimeInfinite, 1.0f, 1.0f, true, false);
    ExpectSorted(curve);
}

TEST(ZuFCurveSpansTest, AppendCurve)
{
    ZuFCurve source;
    Fill(source, {{10, 1}, {11, 2}, {12, 3}}, Key::eInterpolationCubic, Key::eTangentUser);
    source.KeySetLeftDerivative(2, 7.0f);
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {1, 1}}, Key::eInterpolationCubic, Key::eTangentUser);

    curve.AppendCurveAt(source, Sec(2), 4.0f, false, 0.5f);
    ASSERT_EQ(curve.KeyGetCount(), 5);
    EXPECT_EQ(curve.KeyGetTime(2), Sec(2));
    EXPECT_EQ(curve.KeyGetTime(4), Sec(4));
    EXPECT_EQ(curve.KeyGetLeftDerivative(2), 4.0f);
    EXPECT_EQ(curve.KeyGetLeftDerivative(4), 7.0f);
    EXPECT_FALSE(curve.IsCandidateSet());

    // Overlapping: keys go in among the existing ones.
    curve.AppendCurveAt(source, Sec(0.5), -1.0f, false, 0.5f);
    ExpectSorted(curve);
    EXPECT_EQ(curve.KeyGetCount(), 8);
    EXPECT_EQ(curve.KeyGetLeftDerivative(1), -1.0f);
    EXPECT_EQ(curve.KeyGetLeftDerivative(5), 7.0f);

    ZuFCurve empty;
    curve.AppendCurveAt(empty, Sec(9), 0, false, 0);
    EXPECT_EQ(curve.KeyGetCount(), 8);
    curve.AppendCurveAt(curve, Sec(20), 0, false, 0); // itself
    EXPECT_EQ(curve.KeyGetCount(), 16);
    ExpectSorted(curve);
}

TEST(ZuFCurveSpansTest, KeyAddEvaluatesTheCurve)
{
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {2, 4}}, Key::eInterpolationLinear);
    int index = curve.KeyAdd(Sec(1));
    EXPECT_EQ(index, 1);
    EXPECT_FLOAT_EQ(curve.KeyGetValue(1), 2.0f);
    EXPECT_EQ(curve.KeyGetInterpolation(1), Key::eInterpolationCubic);
}

} // namespace
