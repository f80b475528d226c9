/*
 * Checks how a single key packs its tangent data and flags. Weights and velocities are stored as
 * 16-bit codes, the product with 9999 cut toward zero, and are read back as code times 0.00010001,
 * while the two slopes stay plain floats. The tests write through the setters and read back both
 * the numbers and the flag bits, because several setters also reset or clear state besides their
 * own. What survives a call therefore depends on what the key was before, above all on whether it
 * was cubic already.
 */
#include "curves/ZuFCurveKey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

using Key = ZuFCurveKey;

TEST(ZuFCurveKeyTest, WeightsAreClampedAndEncoded)
{
    // Weights are clamped to 0.00010001 to 0.99 before encoding: 2.0 becomes 0.99, and 0.99 * 9999
    // = 9899.01 is cut to 9899. A weight of 0.5 gives 4999.5 and is cut to 4999, not rounded to
    // 5000.
    struct Case
    {
        float weight;
        int stored;
    } cases[] = {
        {2.0f, 9899},                                    // above 0.99
        {0.0f, 1},                                       // below 0.00010001
        {-3.0f, 1},
        {1.0f / 3.0f, 3333},
        {0.5f, 4999},
        {std::numeric_limits<float>::quiet_NaN(), 0},    // no undefined conversion
    };
    for (const Case& c : cases) {
        Key key;
        key.SetDataFloat(2, c.weight);
        EXPECT_EQ(key.GetDataDouble(2), float(c.stored) * 0.00010001f) << c.weight;
    }
}

TEST(ZuFCurveKeyTest, VelocitiesAreNotClampedButSaturate)
{
    Key key;
    // 2.0 * 9999 = 19998 fits the code, while 10.0 would need 99990. The largest velocity that can
    // be kept is 32767 / 9999, about 3.28. Cutting goes toward zero for negative values too, so
    // -0.5 gives -4999.
    key.SetDataFloat(4, 2.0f);
    EXPECT_EQ(key.GetDataDouble(4), 19998 * 0.00010001f);
    key.SetDataFloat(5, -0.5f);
    EXPECT_EQ(key.GetDataDouble(5), -4999 * 0.00010001f);
    // Beyond the 16-bit range the code saturates instead of wrapping.
    key.SetDataFloat(4, 10.0f);
    EXPECT_EQ(key.GetDataDouble(4), 32767 * 0.00010001f);
    key.SetDataFloat(4, -10.0f);
    EXPECT_EQ(key.GetDataDouble(4), -32768 * 0.00010001f);
    // The halves are independent.
    EXPECT_EQ(key.GetDataDouble(5), -4999 * 0.00010001f);
}

TEST(ZuFCurveKeyTest, CodesAreThoseOfTheExtendedProduct)
{
    // The stored codes of files written before: the product in extended
    // precision, cut toward zero and saturated.
    auto reference = [](float v) -> int16_t {
        // A float has 24 significant bits and 9999 needs 14, so this product is exact and the cut
        // acts on the true value. NaN has to be sorted out before the cast, which is undefined for
        // it.
        long double scaled = static_cast<long double>(v) * 9999.0L;
        if (std::isnan(scaled))
            return 0;
        scaled = std::trunc(scaled);
        return scaled > 32767.0L ? INT16_MAX : scaled < -32768.0L ? INT16_MIN : static_cast<int16_t>(scaled);
    };
    // Walks about a million bit patterns spread over all floats, with infinities, NaNs and tiny
    // values in the range. The counter has 64 bits because a 32-bit one would wrap before
    // exceeding the limit, and the loop would not end.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4093) {
        float v;
        const uint32_t pattern = uint32_t(bits);
        std::memcpy(&v, &pattern, sizeof v);
        ASSERT_EQ(Key::EncodeVelocity(v), reference(v)) << pattern;
    }
    // Either side of each code's edge.
    for (int code = -32768; code <= 32767; code += 7) {
        // The division rounds, so the edge may fall on either side of the true one; its two
        // neighbours make sure both sides are met. The targets -10 and 10 lie beyond the edges and
        // just give the direction.
        const float edge = float(code) / 9999.0f;
        for (float v : {std::nextafter(edge, -10.0f), edge, std::nextafter(edge, 10.0f)})
            ASSERT_EQ(Key::EncodeVelocity(v), reference(v)) << v;
    }
}

TEST(ZuFCurveKeyTest, SwitchingToCubicResetsWeightsOnce)
{
    Key key;
    key.Init();
    // The reset happens on a change to cubic from something else, so the key has to be non-cubic
    // first. The weight of 0.7 and the flags are there to be wiped: both weights return to a
    // third, code 3333.
    key.SetInterpolation(Key::eInterpolationLinear);
    key.SetFlags(key.GetFlags() | Key::eWeightedMask | Key::eVelocityRight);
    key.SetDataFloat(2, 0.7f);
    key.SetInterpolation(Key::eInterpolationCubic);
    EXPECT_EQ(key.GetInterpolation(), Key::eInterpolationCubic);
    EXPECT_EQ(key.GetTangentWeightMode(), 0);
    EXPECT_EQ(key.GetTangentVelocityMode(), 0);
    EXPECT_EQ(key.GetDataDouble(2), 3333 * 0.00010001f);
    EXPECT_EQ(key.GetDataDouble(3), 3333 * 0.00010001f);
    EXPECT_EQ(key.GetDataDouble(4), 0.0f);

    // Cubic to cubic keeps them.
    key.SetTangentWeightMode(Key::eWeightedRight);
    key.SetDataFloat(2, 0.7f);
    key.SetInterpolation(Key::eInterpolationCubic);
    EXPECT_EQ(key.GetTangentWeightMode(), Key::eWeightedRight);
    EXPECT_EQ(key.GetDataDouble(2), 6999 * 0.00010001f);
}

TEST(ZuFCurveKeyTest, SetAndSetTCBWriteTheWholeKey)
{
    Key key;
    key.Init();
    // Made cubic before the velocity flag is set, since a switch to cubic afterwards would clear
    // that flag and the last check on it would fail.
    key.SetInterpolation(Key::eInterpolationCubic);
    key.SetTangentMarks(0x300000);
    key.SetTangentVelocityMode(Key::eVelocityRight);
    key.Set(ZuTime(77), 2.5f, Key::eInterpolationCubic, Key::eTangentBreak, 1.5f, -2.0f, Key::eWeightedNextLeft, 0.25f,
            5.0f, 0.5f, -0.25f);
    EXPECT_EQ(key.GetTime(), ZuTime(77));
    EXPECT_EQ(key.GetValue(), 2.5f);
    EXPECT_EQ(key.GetTangentMode(), Key::eTangentBreak);
    EXPECT_TRUE(key.GetBreak());
    // Slopes are stored as floats and come back exactly. The other four go through the codes: 0.25
    // gives 2499 and the weight of 5.0 is clamped to 9899.
    EXPECT_EQ(key.GetDataFloat(0), 1.5f);
    EXPECT_EQ(key.GetDataFloat(1), -2.0f);
    EXPECT_EQ(key.GetTangentWeightMode(), Key::eWeightedNextLeft);
    EXPECT_EQ(key.GetDataDouble(2), 2499 * 0.00010001f);
    EXPECT_EQ(key.GetDataDouble(3), 9899 * 0.00010001f);
    EXPECT_EQ(key.GetDataDouble(4), 4999 * 0.00010001f);
    EXPECT_EQ(key.GetDataDouble(5), -2499 * 0.00010001f);
    EXPECT_EQ(key.GetTangentMarks(), 0);
    EXPECT_EQ(key.GetTangentVelocityMode(), Key::eVelocityRight); // left as it was

    key.SetTCB(ZuTime(5), 1.0f, 0.5f, -1.0f, 0.25f);
    EXPECT_EQ(key.GetInterpolation(), Key::eInterpolationCubic);
    EXPECT_EQ(key.GetTangentMode(), Key::eTangentTCB);
    EXPECT_FALSE(key.GetBreak());
    EXPECT_EQ(key.GetDataFloat(0), 0.5f);
    EXPECT_EQ(key.GetDataFloat(1), -1.0f);
    EXPECT_EQ(key.GetBias(), 0.25f);
    // Made TCB from a cubic key: the weight and velocity flags stay.
    EXPECT_EQ(key.GetTangentWeightMode(), Key::eWeightedNextLeft);
}

TEST(ZuFCurveKeyTest, SelectionClearsTheSideBits)
{
    Key key;
    // The bits 0x60000 are cleared whether the key is being selected or deselected, and the mark
    // has to survive both. Comparing the whole flag word shows that no other bit changes.
    key.SetFlags(0x60000 | Key::eMark);
    key.SetSelected(true);
    EXPECT_EQ(key.GetFlags(), uint32_t(Key::eSelected | Key::eMark));
    key.SetFlags(key.GetFlags() | 0x60000);
    key.SetSelected(false);
    EXPECT_EQ(key.GetFlags(), uint32_t(Key::eMark));
    EXPECT_TRUE(key.GetMark());
}

TEST(ZuFCurveKeyTest, RawDataAndDerivativeScaling)
{
    Key key;
    key.Init();
    key.Set(ZuTime(), 0.0f, Key::eInterpolationCubic, Key::eTangentUser, 2.0f, 3.0f, 0, 0.3f, 0.3f, 0.0f, 0.0f);
    // Both slopes are scaled together for a user tangent. In auto mode the same call has to leave
    // the 4.0 as it is.
    key.MultDerivative(2.0f);
    EXPECT_EQ(key.GetDataFloat(0), 4.0f);
    EXPECT_EQ(key.GetDataFloat(1), 6.0f);
    key.SetTangentMode(Key::eTangentAuto);
    key.MultDerivative(2.0f); // auto parameters do not scale
    EXPECT_EQ(key.GetDataFloat(0), 4.0f);

    // Raw access skips clamping and encoding, so a negative number comes back exactly from a slot
    // where SetDataFloat would store a weight code.
    key.SetRawData(2, -0.75f);
    EXPECT_EQ(key.GetRawData(2), -0.75f);
    key.SetRawData(9, 1.0f); // outside the data area: ignored
    key.SetDataFloat(-1, 1.0f);
    // Reading outside the data gives 0 instead of foreign memory. The last line shows that the
    // ignored writes did not spill into the first slot.
    EXPECT_EQ(key.GetDataDouble(7), 0.0f);
    EXPECT_EQ(key.GetDataPtr()[0], 4.0f);
}

} // namespace
