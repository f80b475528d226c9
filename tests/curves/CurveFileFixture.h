/*
 * Makes key records outside of a curve, copies them into curves and compares two curves record by
 * record. Build writes whole records through key pointers inside a batch, so the data slots a test
 * chose reach the curve as they are. BuildEveryKind gives one fixed curve and RandomKeys a seeded
 * list, both made of keys that survive a round trip. The comparisons are exact, with no tolerance,
 * so values fed to them must come back bit for bit.
 */
#pragma once

#include "CurveFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

// Key records and curves for the tests of the curve file form, shared by the
// tests through the field-file double and through the real field file.
namespace curvetest {

inline constexpr int kCubic = Key::eInterpolationCubic;
inline constexpr int kLinear = Key::eInterpolationLinear;
inline constexpr int kConstant = Key::eInterpolationConstant;
inline constexpr int kAuto = Key::eTangentAuto;
inline constexpr int kTCB = Key::eTangentTCB;
inline constexpr int kUser = Key::eTangentUser;
inline constexpr int kBreak = Key::eTangentBreak;
inline constexpr int kAutoBreak = Key::eTangentAutoBreak;
inline constexpr int kRight = Key::eWeightedRight;
inline constexpr int kNextLeft = Key::eWeightedNextLeft;
inline constexpr float kThird = Key::kDefaultWeightValue;

// Makes a free-standing record. The defaults give a key without mode, parameters or weights, so a
// caller names just what its kind of key needs.
inline Key MakeKey(double seconds, float value, int interpolation, int mode = 0, float data0 = 0.0f,
                   float data1 = 0.0f, int weightMode = 0, float rightWeight = kThird, float nextLeftWeight = kThird)
{
    // ExpectSameKey compares the 16 data bytes as raw memory. The four float slots therefore get a
    // known value first, whatever part of them Set goes on to write.
    Key key;
    key.SetRawData(0, 0.0f);
    key.SetRawData(1, 0.0f);
    key.SetRawData(2, 0.0f);
    key.SetRawData(3, 0.0f);
    key.Set(Sec(seconds), value, interpolation, mode, data0, data1, weightMode, rightWeight, nextLeftWeight, 0.0f,
            0.0f);
    return key;
}

// Starts from MakeKey so that the data slots are zeroed before SetTCB writes its parameters. The
// time is read back from the key, which saves a second conversion from seconds. The overload in
// CurveFixture.h takes a curve first and edits a key in place instead.
inline Key MakeTCB(double seconds, float value, float tension, float continuity, float bias)
{
    Key key = MakeKey(seconds, value, kCubic);
    key.SetTCB(key.GetTime(), value, tension, continuity, bias);
    return key;
}

// The records as given, order unchecked, without events.
inline void Build(ZuFCurve& curve, const std::vector<Key>& keys)
{
    // Old keys go first, then the batch is opened and closed with the same count. The loop assigns
    // each index from 0 to that count minus 1, so no slot of the batch is left unset.
    curve.KeyClear();
    curve.KeyBatchBegin(int(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i)
        *curve.KeyGetPtr(int(i)) = keys[i];
    curve.KeyBatchEnd(int(keys.size()));
}

inline void ExpectSameKey(const Key& actual, const Key& expected, int index)
{
    SCOPED_TRACE(testing::Message() << "key " << index);
    EXPECT_EQ(actual.GetTime().Get(), expected.GetTime().Get());
    EXPECT_EQ(actual.GetValue(), expected.GetValue());
    EXPECT_EQ(actual.GetFlags(), expected.GetFlags()) << std::hex << actual.GetFlags() << " " << expected.GetFlags();
    EXPECT_EQ(std::memcmp(actual.GetDataPtr(), expected.GetDataPtr(), 16), 0)
        << actual.GetRawData(0) << " " << actual.GetRawData(1) << " / " << expected.GetRawData(0) << " "
        << expected.GetRawData(1);
}

inline void ExpectSameKeys(const ZuFCurve& actual, const ZuFCurve& expected)
{
    // A differing count ends this function, which keeps the loop from indexing past the shorter
    // curve. The caller goes on, so ExpectSameCurve still reports differences in the attributes.
    ASSERT_EQ(actual.KeyGetCount(), expected.KeyGetCount());
    for (int i = 0; i < actual.KeyGetCount(); ++i)
        ExpectSameKey(*actual.KeyGetPtr(i), *expected.KeyGetPtr(i), i);
}

// One key of every kind, in an order where each reads back as it was.
inline void BuildEveryKind(ZuFCurve& curve)
{
    // The sequence matters, because a key's parameters can depend on its neighbour: the break key
    // at 5 s carries 3.0 as its second parameter and the auto key at 6 s answers with -3.0. Moving
    // or inserting a key can break the round trip of the one after it.
    Build(curve, {MakeKey(0, 1, kConstant), MakeKey(1, 2, kConstant, Key::eConstantNext), MakeKey(2, 0, kLinear),
                  MakeTCB(3, 1, 0.25f, -0.5f, 0.75f), MakeKey(4, 2, kCubic, kUser, 1.5f, -2.0f, kRight, 0.75f),
                  MakeKey(5, 1, kCubic, kBreak, 0.5f, 3.0f, kRight | kNextLeft, 0.3f, 0.6f),
                  // Parameters that cancel the one arriving from the break key.
                  MakeKey(6, -1, kCubic, kAuto, -3.0f, 0.0f),
                  MakeKey(7, 3, kCubic, kAuto),
                  MakeKey(8, 1, kCubic, kAutoBreak, 2.0f, -2.0f, kRight, 0.9f),
                  // An auto key after a TCB key leaves the bias where weights would be.
                  MakeTCB(9, 2, 0.1f, 0.2f, 0.3f), MakeKey(9.5, 0, kCubic, kAuto), MakeKey(11, 0, kLinear)});
    // The two sides get different extrapolations and counts, so swapped sides show up. The default
    // and the colours are sums of powers of two, which floats hold exactly and which survive a
    // trip through double.
    curve.SetDefaultValue(-4.25f);
    curve.SetPreExtrapolation(ZuFCurve::eExtrapolationMirror);
    curve.SetPreExtrapolationCount(-1);
    curve.SetPostExtrapolation(ZuFCurve::eExtrapolationRepetition);
    curve.SetPostExtrapolationCount(3);
    const float color[3] = {0.125f, 0.5f, 0.75f};
    curve.SetColor(color);
}

// Keys of every kind that read back as they were, unweighted. With repeated
// given, about one key in four has the time of the key before it, and its
// index is listed there.
inline std::vector<Key> RandomKeys(unsigned seed, int n, std::vector<int>* repeated = nullptr)
{
    // A seed repeats its keys within one build. Several draws share one argument list, whose
    // evaluation order C++ leaves to the compiler, so another compiler may give other keys for the
    // same seed.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    std::vector<Key> keys;
    double t = 0.0;
    for (int i = 0; i < n; ++i) {
        // The extra draw happens only when a list was passed, so the same seed gives different
        // keys with and without it. The first key has none before it and is never listed.
        // Otherwise the time grows by 0.25 to 1.125 s, from 0.25 + 0 * 0.125 to 0.25 + 7 * 0.125.
        if (repeated && i > 0 && random() % 4 == 0)
            repeated->push_back(i);
        else
            t += 0.25 + (random() % 8) * 0.125;
        float v = value(random);
        switch (random() % 7) {
        case 0:
            keys.push_back(MakeKey(t, v, kConstant, random() % 2 ? Key::eConstantNext : 0));
            break;
        case 1:
            keys.push_back(MakeKey(t, v, kLinear));
            break;
        case 2:
            keys.push_back(MakeTCB(t, v, value(random) / 4, value(random) / 4, value(random) / 4));
            break;
        case 3:
            keys.push_back(MakeKey(t, v, kCubic, kUser, value(random), value(random)));
            break;
        case 4:
            keys.push_back(MakeKey(t, v, kCubic, kBreak, value(random), value(random)));
            break;
        case 5:
            keys.push_back(MakeKey(t, v, kCubic, kAutoBreak, value(random) * 10, value(random) * 10));
            break;
        default:
            keys.push_back(MakeKey(t, v, kCubic, kAuto));
            break;
        }
    }
    return keys;
}

// Compares keys, default value, both extrapolations with their counts, and the three colour floats
// as bytes. Update stamps, tag and selection count are not looked at.
inline void ExpectSameCurve(ZuFCurve& actual, ZuFCurve& expected)
{
    ExpectSameKeys(actual, expected);
    EXPECT_EQ(actual.GetValue(), expected.GetValue());
    EXPECT_EQ(actual.GetPreExtrapolation(), expected.GetPreExtrapolation());
    EXPECT_EQ(actual.GetPreExtrapolationCount(), expected.GetPreExtrapolationCount());
    EXPECT_EQ(actual.GetPostExtrapolation(), expected.GetPostExtrapolation());
    EXPECT_EQ(actual.GetPostExtrapolationCount(), expected.GetPostExtrapolationCount());
    EXPECT_EQ(std::memcmp(actual.GetColor(), expected.GetColor(), sizeof(float) * 3), 0);
}

} // namespace curvetest
