/*
 * Puts one curve through 3000 random steps, each of them a single edit picked by a switch and then
 * a fixed round of checks and queries. The curve is carried over from step to step, so damage done
 * by one edit meets all later ones. All random numbers come from one generator, so adding or
 * removing a draw changes everything after it.
 */
#include "CurveFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using namespace curvetest;

// Random edits, including raw setters that break the order of the keys, put
// keys on one time and store NaN values, followed by every kind of search,
// evaluation and span operation. Nothing may crash, hang or break the block
// table; ASan and UBSan watch the memory and the arithmetic.
TEST(ZuFCurveRobustnessTest, RandomEditsOnDisorderedCurves)
{
    // The fixed seed lets the same build repeat a failing step.
    std::mt19937 random(1234);
    // Gives 0 to n - 1. The argument must be above zero, as it is the divisor.
    auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    // Gives -10.00 to 29.99 in steps of a hundredth, coarse enough for times to repeat.
    auto seconds = [&random] { return Sec(double(int(random() % 4000) - 1000) / 100.0); };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ZuFCurve curve;
    ZuFCurve source;
    Fill(source, {{-1, 3}, {0.5, nan}, {2, -4}, {2, 5}, {7, 1}}, Key::eInterpolationCubic, Key::eTangentUser);
    // The times now read -1, 4, 2, 2, 7: one key out of order and two at the same time.
    source.KeySetTime(1, Sec(4)); // out of order
    const ZuTime ends[] = {ZuTimeMinusInfinite, ZuTimeInfinite, ZuTime(INT64_MIN), ZuTime()};
    // Enough keys for several blocks; bursts of appends keep it so.
    for (int i = 0; i < 80; ++i)
        curve.KeyAppend(Sec(i * 0.1), float(i % 9));

    for (int step = 0; step < 3000; ++step) {
        // Both n and k describe the curve before the edit. On an empty curve k is 0 but names no
        // key, hence the checks for n > 0; code after the switch asks for the count again.
        int n = curve.KeyGetCount();
        int k = n > 0 ? pick(n) : 0;
        // Cases 0 to 24 are listed, so only 25 reaches the default branch.
        switch (pick(26)) {
        case 0:
            curve.KeyAppend(seconds(), float(pick(10)));
            break;
        case 1:
            curve.KeyAdd(seconds());
            break;
        case 2:
            if (n > 0)
                curve.KeySetTime(k, seconds()); // the order is not checked
            break;
        case 3:
            if (n > 0)
                curve.KeySetValue(k, pick(5) == 0 ? nan : float(pick(10)));
            break;
        case 4:
            if (n > 0)
                curve.KeySetInterpolation(k, 2 * pick(8));
            break;
        case 5:
            if (n > 0)
                curve.KeySetTangentMode(k, 0x100 * pick(16));
            break;
        case 6:
            if (n > 0)
                curve.KeySetRawData(k, pick(4), float(pick(9)) - 4.0f);
            break;
        case 7:
            // Indices run from -1 to n, one past the valid range on either side: with five keys,
            // -1 to 5.
            curve.KeyRemoveAt(pick(n + 2) - 1);
            break;
        case 8:
            curve.KeyRemove(pick(n + 2) - 1, pick(n + 2) - 1);
            break;
        case 9:
            // The two times are drawn independently, so the span may be reversed.
            curve.KeyRemoveBetween(seconds(), seconds());
            break;
        case 10:
            curve.KeyAddKeepShape(seconds());
            break;
        case 11:
            // The candidate has to be set first, since the next call adds it as a key.
            curve.SetCandidate(seconds(), 1.0);
            curve.KeyAddCandidate(nullptr, 2 * pick(6), 0x100 * pick(13), pick(2) == 0, pick(2) == 0, ZuTimeInfinite,
                                  double(pick(8)) / 8.0);
            break;
        case 12:
            if (n > 0)
                curve.KeyMove(k, seconds());
            break;
        case 13:
            if (n > 0)
                curve.KeySetSelected(k, true);
            curve.KeyOffset(pick(2) == 0, seconds(), 1.0f);
            break;
        case 14:
            curve.Replace(source, pick(3) == 0 ? ends[pick(4)] : seconds(), pick(3) == 0 ? ends[pick(4)] : seconds(),
                          pick(2) == 0, pick(2) == 0);
            break;
        case 15:
            // Half the time the curve is its own source, so it reads keys from the very list it is
            // changing.
            curve.ReplaceOffset(pick(2) == 0 ? source : curve, seconds(), seconds(), 2.0f, -1.0f, pick(2) == 0,
                                pick(2) == 0, pick(2) == 0, pick(2) == 0);
            break;
        case 16:
            curve.ReplaceScaled(source, pick(3) == 0 ? ends[pick(4)] : seconds(), seconds(), 1.0f, 0.0f, pick(2) == 0,
                                pick(2) == 0);
            break;
        case 17:
            // Appending the curve to itself can double it, for example from 399 to 798 keys. The
            // limit keeps the run from growing without end.
            if (curve.KeyGetCount() < 400)
                curve.AppendCurveAt(pick(2) == 0 ? source : curve, seconds(), 1.0f, pick(2) == 0, 0.5f);
            break;
        case 18:
            curve.KeysSetInterpolation(pick(2) == 0, 2 * pick(5));
            curve.KeysSetTangentMode(pick(2) == 0, 0x100 * pick(13));
            break;
        case 19:
            if (n > 0) {
                curve.KeySetLeftTangentWeight(k, float(pick(5)) / 4.0f);
                curve.KeySetRightTangentVelocity(k, float(pick(5)) - 2.0f);
                curve.KeyScaleTangents(k, 2.0f);
            }
            break;
        case 20:
            curve.SetPreExtrapolation(pick(6));
            curve.SetPostExtrapolation(pick(6));
            curve.SetPreExtrapolationCount(pick(4) - 1);
            // The largest count puts the arithmetic on repetitions at risk of overflow; the other
            // values are -1 to 2.
            curve.SetPostExtrapolationCount(pick(2) == 0 ? INT32_MAX : pick(4) - 1);
            break;
        case 21:
            curve.KeyShrink();
            break;
        case 22:
            // Clearing is kept rare, about once in 520 steps, so that the curve is mostly well
            // filled.
            if (pick(20) == 0)
                curve.KeyClear();
            break;
        case 23:
        case 24:
            for (int i = 0; i < 30; ++i)
                curve.KeyAppend(seconds(), float(pick(10)));
            break;
        default: {
            ZuFCurve* copy = curve.Copy(ZuTimeMinusInfinite, ZuTimeInfinite);
            ASSERT_NE(copy, nullptr);
            curve.CopyFrom(*copy, pick(2) == 0);
            ZuFCurve::Destroy(copy);
            break;
        }
        }
        // Checked before the queries, so that a broken table is reported with the step that caused
        // it.
        ASSERT_TRUE(curve.CheckKeyBlocks()) << step;
        ASSERT_GE(curve.KeyGetCount(), 0);

        // The hint may be anything from -1 to two past the last key, so a stale one must do no
        // harm. The same variable serves all the calls below.
        int hint = pick(curve.KeyGetCount() + 3) - 1;
        for (ZuTime t : {seconds(), seconds(), ZuTimeMinusInfinite, ZuTimeInfinite}) {
            double x = curve.KeyFind(t, &hint);
            // Only the position has to be a number. The evaluated values are not checked, because
            // keys may hold NaN.
            ASSERT_FALSE(std::isnan(x));
            curve.Evaluate(t, &hint);
            curve.EvaluateCached(t, &hint);
            curve.EvaluateLeftDerivative(t, &hint);
            curve.EvaluateRightDerivative(t, &hint);
        }
        int all = curve.KeyGetCountAll();
        // Takes in one index before the first and one after the last; with keys present, each must
        // still resolve to a real key.
        for (int e : {-1, 0, all / 2, all - 1, all}) {
            int index = curve.KeyResolveIndexAll(e);
            if (curve.KeyGetCount() > 0) {
                ASSERT_GE(index, 0);
                ASSERT_LT(index, curve.KeyGetCount());
            }
            curve.KeyGetTimeAll(e);
        }
        // At least two keys are needed: the index picks the first of a neighbouring pair, and with
        // one key pick would divide by zero.
        if (curve.KeyGetCount() > 1) {
            ZuTime t1, t2;
            float v1, v2;
            curve.KeyFindExtrema(pick(curve.KeyGetCount() - 1), &t1, &v1, &t2, &v2);
            curve.GetKeyPeriod(&t1, &t2);
            curve.KeyGetPeriodInfo(nullptr, &t1, &t2);
        }
    }
}

} // namespace
