/*
 * Tests the operations that change keys over a stretch of time: adding, moving, offsetting,
 * replacing and appending. The small tests fill a curve with a few keys, apply an operation and
 * read the keys back by index, against results worked out by hand. ExpectSorted then checks that
 * the times still rise. The last test compares Replace with OracleReplace, which inserts key by
 * key, on random curves, down to the key bytes, the memory used and the events sent.
 */
#include "CurveFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace {

using namespace curvetest;

// The comparison is strict, so two keys at one time fail as well as keys out of order. A failing
// ASSERT leaves only this helper, and the calling test goes on.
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
    // The first segment rises from 0 to 4 over 2 s, so at 0.5 s the line gives 4 * 0.5 / 2 = 1.
    // The new key takes that value and the linear interpolation of its segment, which keeps the
    // shape.
    EXPECT_FLOAT_EQ(curve.KeyGetValue(1), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(Sec(1.5)), 3.0f); // still on the line

    EXPECT_EQ(curve.KeyAddKeepShape(Sec(2)), 2); // an existing key: unchanged
    EXPECT_EQ(curve.KeyGetCount(), 4);
    // Outside the keys there is no segment to split: the new last key takes the value 10 of the
    // old last one.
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
    // The candidate at 3.05 s lies 0.05 from key 3, inside the tolerance of 0.1, so that key takes
    // over both the candidate's value and its time.
    EXPECT_TRUE(curve.KeyAddCandidate(nullptr, 8, 0x100, false, false, ZuTimeInfinite, 0.1));
    EXPECT_EQ(curve.KeyGetCount(), 6); // key 3 rewritten, not a new key
    EXPECT_EQ(curve.KeyGetValue(3), 9.0f);
    EXPECT_EQ(curve.KeyGetTime(3), Sec(3.05));
    EXPECT_FALSE(curve.IsCandidateSet()); // the bracket's end clears it

    curve.SetCandidate(Sec(3.5), 7.0);
    // With a tolerance of 0 only an exact hit could reuse a key. 3.5 s falls between key 3 at 3.05
    // s and the key at 4 s, so a new key appears at index 4.
    EXPECT_TRUE(curve.KeyAddCandidate(nullptr, 8, 0x100, true, true, ZuTimeInfinite, 0.0));
    EXPECT_EQ(curve.KeyGetCount(), 7);
    EXPECT_EQ(curve.KeyGetTangentMode(4), Key::eTangentAutoBreak);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftAutoParameter(4), 100.0f);
    EXPECT_FLOAT_EQ(curve.KeyGetRightAutoParameter(4), 100.0f);

    // The time argument sets the candidate time; a huge or NaN tolerance
    // takes the nearest key.
    curve.SetCandidate(Sec(0), 5.0);
    // The candidate was set at 0 s, but the argument moves it to 1.6 s. The nearest key is then
    // key 2 at 2 s, so the value 5 lands there and not on key 0.
    EXPECT_TRUE(curve.KeyAddCandidate(nullptr, 8, 0x400, false, true, Sec(1.6), 1e300));
    EXPECT_EQ(curve.KeyGetCount(), 7);
    EXPECT_EQ(curve.KeyGetValue(2), 5.0f);
    EXPECT_EQ(curve.KeyGetTangentMode(2), Key::eTangentUser);
    curve.SetCandidate(Sec(9), 1.0);
    // The candidate at 9 s lies after the last key at 5 s. The seven keys so far fill indexes 0 to
    // 6, so the checks below read the new last key at index 7.
    EXPECT_TRUE(curve.KeyAddCandidate(nullptr, 8, 0x200, true, true, ZuTimeInfinite, std::nan("")));
    EXPECT_EQ(curve.KeyGetTangentMode(7), Key::eTangentTCB);
    EXPECT_EQ(curve.KeyGetRawData(7, 1), -1.0f);
    ExpectSorted(curve);
}

TEST(ZuFCurveSpansTest, KeyMovePastANeighbour)
{
    ZuFCurve curve;
    Fill(curve, {{0, 0}, {1, 1}, {2, 5}, {3, 2}, {4, 0}}, Key::eInterpolationCubic, Key::eTangentBreak);
    // Gives the keys 1 to 4 the distinct left slopes 10, 20, 30 and 40, so that a slope that ends
    // up on the wrong key shows.
    for (int k = 1; k < 5; ++k)
        curve.KeySetLeftDerivative(k, float(k) * 10);
    float left = curve.KeyGetLeftDerivative(2);
    // Key 2 jumps over the key at 3 s and becomes key 3, while the key it passed drops to index 2.
    // A key's left slope is stored in the record of the key before it, so the move has to carry
    // the slope 20 along and leave the 40 of the last key intact.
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
    // There is no key 9, which gives -1 instead of an index.
    EXPECT_EQ(curve.KeyMove(9, Sec(1)), -1);
}

TEST(ZuFCurveSpansTest, KeyOffset)
{
    ZuFCurve curve;
    // Without keys the value offset goes to the curve's own value, here from 0 to 2, and the time
    // offset has nothing to move.
    curve.KeyOffset(false, Sec(1), 2.0f);
    EXPECT_EQ(curve.GetValue(), 2.0f);
    Fill(curve, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    // Without the selected-only flag every key moves: the times become 0.5, 1.5, 2.5 and 3.5 s and
    // the values 1, 2, 3 and 4.
    curve.KeyOffset(false, Sec(0.5), 1.0f);
    EXPECT_EQ(curve.KeyGetTime(0), Sec(0.5));
    EXPECT_EQ(curve.KeyGetValue(3), 4.0f);

    curve.KeySetSelected(1, true);
    curve.KeySetSelected(2, true);
    // Key 2 goes from 2.5 s to 3.5 s, the time of the unselected key 3, and must end up after it
    // rather than replace it. Key 1 goes to 2.5 s. The values in order are then 1, 2 + 10 = 12, 4
    // and 3 + 10 = 13.
    curve.KeyOffset(true, Sec(1), 10.0f); // key 2 passes key 3, key 1 follows
    ExpectSorted(curve);
    EXPECT_EQ(curve.KeyGetValue(0), 1.0f);
    EXPECT_EQ(curve.KeyGetValue(1), 12.0f);
    EXPECT_EQ(curve.KeyGetValue(2), 4.0f);
    EXPECT_EQ(curve.KeyGetValue(3), 13.0f);
    // The same crossing backwards: the selected keys pass unselected ones on the way to earlier
    // times, and the count shows that none is lost.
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
    // Only the own key at 2 s lies within 1.5 .. 2.5 s and goes. The four others stay and three
    // are copied in, which makes 4 + 3 = 7, with the own key at 3 s at index 5.
    ASSERT_EQ(curve.KeyGetCount(), 7);
    EXPECT_EQ(curve.KeyGetValue(1), 1.0f);
    EXPECT_EQ(curve.KeyGetValue(2), 10.0f);
    EXPECT_EQ(curve.KeyGetValue(4), 30.0f);
    EXPECT_EQ(curve.KeyGetValue(5), 3.0f);

    // The span now stays 1.2 .. 3 s although the source has no key at either end. The three keys
    // copied before and the own key at 3 s go, and three are copied again: 7 - 4 + 3 = 6.
    curve.Replace(source, Sec(1.2), Sec(3), true, false); // keep span: key 3 s goes
    EXPECT_EQ(curve.KeyGetCount(), 6);
    EXPECT_EQ(curve.KeyGetValue(5), 4.0f);

    // The source is the curve being emptied, so its keys must not be lost before they are read.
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
    // Both ends belong to the span: the keys at 1, 2 and 3 s go, and those at 0 and 4 s stay.
    curve.Replace(empty, Sec(1), Sec(3), true, false); // no fill: the span only empties
    EXPECT_EQ(curve.KeyGetCount(), 2);

    Fill(curve, {{0, 0}, {1, 10}, {2, 20}, {3, 30}, {4, 40}}, Key::eInterpolationLinear);
    // With fill on, the empty source's default value of -5 holds over the whole span, its two end
    // times included.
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
    // With the whole time line replaced no key is needed to hold the value: the curve ends up
    // without keys and evaluates to its default, now -5.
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

    // The first flag asks for mirroring within the span, but with an offset of 0 it has no effect
    // on the copied values.
    curve.ReplaceOffset(source, Sec(1), Sec(2), 0.0f, 0.0f, true, false, true, false);
    EXPECT_EQ(curve.KeyGetValue(1), 2.0f); // offset 0: copied as they are
    EXPECT_EQ(curve.KeyGetValue(2), 3.0f);

    // A mirrored value is the offset minus the source value: 10 - 2 = 8 and 10 - 3 = 7.
    curve.ReplaceOffset(source, Sec(1), Sec(2), 10.0f, 0.0f, true, false, true, false);
    EXPECT_EQ(curve.KeyGetValue(1), 8.0f);
    EXPECT_EQ(curve.KeyGetValue(2), 7.0f);
    // Slopes negated with the values; the key before the span's left slope too.
    EXPECT_EQ(curve.KeyGetRawData(1, 0), -1.0f);
    // The record of key 1 holds its own right slope at 0 and the left slope of key 2 at 1. The
    // source's slopes 1 and 2 therefore read -1 and -2 here.
    EXPECT_EQ(curve.KeyGetRawData(1, 1), -2.0f);

    // Without mirroring the offset is added, 2 + 1 = 3. The second offset applies to the keys
    // after the span, which go from 1 and 2 to 6 and 7.
    curve.ReplaceOffset(source, Sec(1), Sec(2), 1.0f, 5.0f, false, false, true, false);
    EXPECT_EQ(curve.KeyGetValue(1), 3.0f);
    EXPECT_EQ(curve.KeyGetValue(3), 6.0f); // the keys after the span move by 5
    EXPECT_EQ(curve.KeyGetValue(4), 7.0f);
    curve.ReplaceOffset(source, Sec(1), Sec(2), 0.0f, 1.0f, false, true, true, false);
    // The second flag mirrors the keys after the span about the second offset: 1 - 6 = -5. The key
    // before the span is left alone.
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
    // The factor falls from 1 to 0 over 4 s, so the source value 10 becomes 10 * (1 - t / 4): 7.5
    // at 1 s, 5 at 2 s and 0 at 4 s. The last entry is the own key at 5 s, outside the span.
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

    // The source is shifted so that its first key falls on the given time: 10, 11 and 12 s become
    // 2, 3 and 4 s. The first appended key gets the left slope passed in, and later ones keep
    // their own, such as 7 on the last.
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
    // The times are now 0, 0.5, 1, 1.5, 2, 2.5, 3 and 4 s, so the source's first key is at index 1
    // and its last at index 5.
    EXPECT_EQ(curve.KeyGetLeftDerivative(1), -1.0f);
    EXPECT_EQ(curve.KeyGetLeftDerivative(5), 7.0f);

    ZuFCurve empty;
    curve.AppendCurveAt(empty, Sec(9), 0, false, 0);
    EXPECT_EQ(curve.KeyGetCount(), 8);
    // Source and target are one curve, so the copy has to stop after the 8 keys present at the
    // start although the count grows meanwhile.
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
    // The value comes from the linear segment but the new key is cubic, unlike with
    // KeyAddKeepShape, which keeps the segment's interpolation.
    EXPECT_EQ(curve.KeyGetInterpolation(1), Key::eInterpolationCubic);
}

} // namespace

namespace {

// The replacement of a span key by key through KeyInsert, as it was first
// written (without offsets): the reference for the copy into an emptied
// curve.
int FirstAtOrAfter(const ZuFCurve& curve, ZuTime t)
{
    // Gives the key count when every key is earlier than t, so callers must check or clamp the
    // result.
    int i = 0;
    while (i < curve.KeyGetCount() && curve.KeyGetTime(i) < t)
        ++i;
    return i;
}

// Searches from the back and gives -1 when every key is later than t or there are no keys.
int LastAtOrBefore(const ZuFCurve& curve, ZuTime t)
{
    int i = curve.KeyGetCount() - 1;
    while (i >= 0 && curve.KeyGetTime(i) > t)
        --i;
    return i;
}

// The source must have at least one key, since its first and last times are read without a check.
// The modify bracket around the steps joins their changes into one announcement.
void OracleReplace(ZuFCurve& curve, const ZuFCurve& s, ZuTime start, ZuTime end, bool keepSpan)
{
    const int autoOrUser = Key::eTangentAuto | Key::eTangentUser;
    curve.KeyModifyBegin();
    int n = s.KeyGetCount();
    if (start == ZuTimeMinusInfinite)
        start = s.KeyGetTime(0);
    if (end == ZuTimeInfinite)
        end = s.KeyGetTime(n - 1);
    if (!keepSpan) {
        // The clamps catch the results n and -1, which mean that no source key lies on that side
        // of the span.
        start = s.KeyGetTime(std::clamp(FirstAtOrAfter(s, start), 0, n - 1));
        end = s.KeyGetTime(std::clamp(LastAtOrBefore(s, end), 0, n - 1));
    }
    int ins = FirstAtOrAfter(curve, start);
    // Both slopes and the index of the span's start must be taken before the removal, which
    // changes the very shape they are read from.
    float ld = curve.EvaluateLeftDerivative(start);
    float rd = curve.EvaluateRightDerivative(end);
    // The range is widened by one tick at each end so that keys exactly at start and end go too.
    curve.KeyRemoveBetween(start - ZuTime(1), end + ZuTime(1));
    curve.ClearCandidate();
    int hint = 0;
    int firstCopied = -1;
    for (int j = FirstAtOrAfter(s, start); j < n && s.KeyGetTime(j) <= end; ++j) {
        int p = curve.KeyInsert(s.KeyGetTime(j), *s.KeyGetPtr(j), &hint);
        if (firstCopied < 0)
            firstCopied = p;
    }
    // The index taken before the removal now points at the first key in the span, if there is one.
    // It gets the slope the old curve arrived with, provided its tangent mode has the auto or user
    // bit.
    int left = ins;
    if (left < curve.KeyGetCount() && curve.KeyGetTime(left) < start)
        ++left;
    if (left < curve.KeyGetCount() && curve.KeyGetTime(left) <= end && (curve.KeyGetTangentMode(left) & autoOrUser))
        curve.KeySetLeftDerivative(left, ld);
    if (curve.KeyGetCount() > 0) {
        // KeyInsert moves the hint to the key it wrote, so after the loop it is the last copied
        // key, where the curve leaves the span.
        int right = firstCopied >= 0 ? hint : 0;
        if (curve.KeyGetPtr(right)->GetFlags() & autoOrUser)
            curve.KeySetRightDerivative(right, rd);
    }
    curve.KeyModifyEnd();
}

// Keys of every kind at times that grow by a random step.
void FillRandomKeys(ZuFCurve& curve, std::mt19937& random, int count, double from)
{
    const int interpolations[] = {Key::eInterpolationConstant, Key::eInterpolationLinear, Key::eInterpolationCubic,
                                  Key::eInterpolationCubic};
    const int modes[] = {Key::eTangentAuto, Key::eTangentUser, Key::eTangentBreak, Key::eTangentTCB,
                         Key::eTangentAutoBreak};
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    curve.KeyClear();
    // Room for all keys is reserved first, since the loop writes them by index.
    curve.ResizeKeyBuffer(count);
    double seconds = from;
    for (int i = 0; i < count; ++i) {
        // C++ does not fix the order in which arguments are evaluated, so the keys drawn from one
        // seed may differ between compilers. Comparisons must rest on curves built by the same
        // code, not on expected values.
        curve.KeySet(i, Sec(seconds), float(pick(200)) * 0.25f - 25.0f, interpolations[pick(4)], modes[pick(5)],
                     float(pick(9)) * 0.5f - 2.0f, float(pick(9)) * 0.5f - 2.0f, pick(3) == 0 ? int(Key::eWeightedMask) : 0,
                     0.2f + 0.1f * float(pick(4)), 0.3f, 0.0f, 0.0f);
        seconds += pick(4) == 0 ? 0.5 : 1.0;
    }
}

} // namespace

// Into a curve the span empties, the source's keys are copied at once:
// the same keys, tangents, blocks, memory, update stamp and announcement as
// inserting them one by one.
TEST(ZuFCurveSpansTest, ReplaceIntoAnEmptiedCurveMatchesKeyByKeyInsertion)
{
    std::mt19937 random(8);
    // A block holds 25 keys and one step of the block table covers 1,600, so 24, 25 and 26
    // surround the first limit and 1601 just passes the second.
    const int counts[] = {1, 2, 3, 24, 25, 26, 80, 1601};
    int copied = 0;
    for (int sourceCount : counts) {
        for (int round = 0; round < 12; ++round) {
            // The own curve lies within the span, or (every third round)
            // reaches past it, which keeps keys of its own.
            int ownCount = int(random() % 60);
            bool reachesPast = round % 3 == 2;
            ZuFCurve source;
            FillRandomKeys(source, random, sourceCount, 0.0);
            // Both own curves are made the same way, so that they hold the
            // same blocks.
            const std::mt19937 ownRandom = random;
            // Each call copies the saved generator, so both curves get the same draws. Keys later
            // than the source's last one are cut off unless the curve is meant to reach past the
            // span.
            auto makeOwn = [&](ZuFCurve& curve) {
                std::mt19937 r = ownRandom;
                FillRandomKeys(curve, r, ownCount, reachesPast ? -10.0 : 0.25);
                if (!reachesPast && ownCount > 0 &&
                    curve.KeyGetTime(ownCount - 1) > source.KeyGetTime(sourceCount - 1))
                    curve.KeyRemoveBetween(source.KeyGetTime(sourceCount - 1), ZuTimeInfinite);
                curve.SetDefaultValue(7.0f);
            };
            ZuFCurve ours, oracle;
            makeOwn(ours);
            makeOwn(oracle);
            // The own curves drew from copies, so the main generator is moved on here. A key takes
            // 8 draws, and skipping 16 for each keeps the next source from repeating them.
            random.discard(ownCount * 16);
            bool open = round % 2 == 0;
            bool keepSpan = round % 4 == 1;
            ZuTime start = open ? ZuTimeMinusInfinite : source.KeyGetTime(0);
            ZuTime end = open ? ZuTimeInfinite : source.KeyGetTime(sourceCount - 1);
            EventLog ourLog, oracleLog;
            ourLog.Attach(ours);
            oracleLog.Attach(oracle);
            const std::uint32_t ourStamp = ours.GetUpdateStamp(), oracleStamp = oracle.GetUpdateStamp();
            const int memory = ZuFCurve::GetKeyMemoryUsed();
            ours.Replace(source, start, end, keepSpan, true);
            // The memory counter is shared by all curves, so the two growths are measured one
            // after the other, and ours is subtracted from the second reading.
            const int ourMemory = ZuFCurve::GetKeyMemoryUsed() - memory;
            OracleReplace(oracle, source, start, end, keepSpan);
            const int oracleMemory = ZuFCurve::GetKeyMemoryUsed() - memory - ourMemory;
            std::string where = std::to_string(sourceCount) + " keys, round " + std::to_string(round);
            ASSERT_EQ(ours.KeyGetCount(), oracle.KeyGetCount()) << where;
            EXPECT_EQ(ours.KeyGetCapacity(), oracle.KeyGetCapacity()) << where;
            EXPECT_EQ(ourMemory, oracleMemory) << where;
            EXPECT_TRUE(ours.CheckKeyBlocks()) << where;
            // Comparing the bits tells 0 from -0 and lets equal NaNs match, which comparing floats
            // would not.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(ours.GetValue()), std::bit_cast<std::uint32_t>(oracle.GetValue()))
                << where;
            // The stamps are compared by how far they advanced, as the two curves need not start
            // from the same one.
            EXPECT_EQ(ours.GetUpdateStamp() - ourStamp, oracle.GetUpdateStamp() - oracleStamp) << where;
            ASSERT_EQ(ourLog.entries.size(), oracleLog.entries.size()) << where;
            for (size_t e = 0; e < ourLog.entries.size(); ++e) {
                EXPECT_EQ(ourLog.entries[e].type, oracleLog.entries[e].type) << where;
                EXPECT_EQ(ourLog.entries[e].first, oracleLog.entries[e].first) << where;
                EXPECT_EQ(ourLog.entries[e].last, oracleLog.entries[e].last) << where;
                EXPECT_EQ(ourLog.entries[e].count, oracleLog.entries[e].count) << where;
            }
            for (int k = 0; k < ours.KeyGetCount(); ++k)
                ASSERT_EQ(std::memcmp(ours.KeyGetPtr(k), oracle.KeyGetPtr(k), sizeof(ZuFCurveKey)), 0)
                    << where << ", key " << k;
            copied += !reachesPast;
        }
    }
    // Of 12 rounds, 8 stay within the span, which over 8 source sizes makes 64. The check guards
    // against a change that leaves the emptied case hardly tested.
    EXPECT_GT(copied, 50);
}
