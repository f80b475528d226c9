// Curves stored in and read back from real field files.
#include "curves/CurveFileFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MoxFixture.h"
#include "curves/ZuFCurve.h"

using namespace curvetest;
using namespace moxtest;

namespace {

// Each curve in the block of a "Channel" field of its own.
SectionWriter Channels(const std::vector<ZuFCurve*>& curves)
{
    // The vector is copied into the writer but the curves are not, so every curve must outlive the
    // last file written with it.
    return [curves](ZuMox& mox) {
        for (ZuFCurve* curve : curves) {
            mox.BeginField("Channel");
            mox.WriteValueString("X");
            mox.OpenFieldBlock();
            // The third argument has to agree with the last one given to ZuFCurveRetrieveNew in
            // ReadChannels: both are true here, and both are false where curves share one block.
            curve->StoreToFieldFile(&mox, false, true, false);
            mox.CloseFieldBlock();
            mox.EndField();
        }
    };
}

// Walks the "Channel" fields in the order Channels wrote them, so entry i of the result belongs to
// curve i. Its checks are EXPECT, since gtest's ASSERT macros can't be used in a function that
// returns a value. A curve that fails to read therefore stays in the result as a null entry, and
// callers test each pointer before using it.
std::vector<std::unique_ptr<ZuFCurve>> ReadChannels(ZuMox& mox, int count)
{
    std::vector<std::unique_ptr<ZuFCurve>> curves;
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(mox.FindField("Channel"));
        EXPECT_TRUE(mox.EnterFieldBlock());
        curves.emplace_back(ZuFCurveRetrieveNew(&mox, false, true));
        EXPECT_TRUE(curves.back());
        mox.LeaveFieldBlock();
        mox.EndReadField();
    }
    // One more search must find nothing, which shows that count covered all the fields.
    EXPECT_FALSE(mox.FindField("Channel"));
    return curves;
}

} // namespace

TEST(ZuMoxCurve, RoundTripOfEveryKeyKindInBothEncodings)
{
    ScratchDir dir;
    ZuFCurve everyKind, empty, many;
    BuildEveryKind(everyKind);
    // With no keys, only curve-level settings such as the default and the color can tell this
    // curve from a fresh one.
    empty.SetDefaultValue(7.5f);
    const float color[3] = {0.0f, 0.25f, 1.0f};
    empty.SetColor(color);
    // Keys in several blocks of storage.
    Build(many, RandomKeys(5, 2000));
    std::vector<ZuFCurve*> curves = {&everyKind, &empty, &many};
    FileRecipe binary;
    binary.sections = {Channels(curves)};
    FileRecipe ascii = binary;
    ascii.binary = false;
    std::string little = WriteFile(dir, binary, "binary.mox");
    ASSERT_FALSE(little.empty());
    // Made from the bytes of the little-endian file, not by a second write, so both binary files
    // come from the same stored curves.
    std::string big = BigEndianTwin(little).Convert();
    ASSERT_FALSE(big.empty());
    std::string text = WriteFile(dir, ascii, "ascii.mox");
    ASSERT_FALSE(text.empty());

    for (const std::string* bytes : {&little, &big, &text}) {
        // The loop compares addresses, not contents, to tell which of the three files it is on.
        SCOPED_TRACE(bytes == &little ? "little-endian" : bytes == &big ? "big-endian" : "ascii");
        MemoryMox file(*bytes);
        ASSERT_TRUE(file.Open());
        EXPECT_EQ(file.mox.IsBinary(), bytes != &text);
        auto back = ReadChannels(file.mox, 3);
        ASSERT_EQ(back.size(), 3u);
        for (size_t i = 0; i < back.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(back[i]);
            ExpectSameCurve(*back[i], *curves[i]);
        }
        EXPECT_EQ(file.mox.GetErrorCode(), -1) << file.mox.GetErrorText();
    }
}

TEST(ZuMoxCurve, CurvesInOneBlockReadInFileOrder)
{
    ScratchDir dir;
    ZuFCurve first, second;
    Build(first, {MakeKey(0, 1, kLinear), MakeKey(1, 2, kCubic, kUser, 1.0f, 2.0f)});
    // The two curves differ in key count, times, interpolation, extrapolation and default, so
    // reading them in the wrong order or mixing their fields shows up.
    first.SetPostExtrapolation(ZuFCurve::eExtrapolationKeepSlope);
    Build(second, {MakeKey(5, 3, kConstant)});
    second.SetDefaultValue(2.0f);
    FileRecipe recipe;
    recipe.sections = {[&](ZuMox& mox) {
        first.StoreToFieldFile(&mox, false, false, false);
        second.StoreToFieldFile(&mox, false, false, false);
    }};
    MemoryMox file(WriteFile(dir, recipe));
    ASSERT_TRUE(file.Open());
    // The two reads must stay in this order: each call takes up the file where the one before it
    // stopped.
    std::unique_ptr<ZuFCurve> a(ZuFCurveRetrieveNew(&file.mox, false, false));
    std::unique_ptr<ZuFCurve> b(ZuFCurveRetrieveNew(&file.mox, false, false));
    ASSERT_TRUE(a && b);
    ExpectSameCurve(*a, first);
    ExpectSameCurve(*b, second);
    // With both curves consumed, a further read gives null and not a repeat of an earlier curve.
    EXPECT_EQ(ZuFCurveRetrieveNew(&file.mox, false, false), nullptr);
}

TEST(ZuMoxCurve, KeyWithAStringForItsValueIsDroppedAlone)
{
    ScratchDir dir;
    FileRecipe recipe;
    recipe.sections = {[](ZuMox& mox) {
        mox.WriteDoubleField("Default", 0.0);
        mox.WriteIntField("KeyVer", 4004);
        mox.WriteIntField("KeyCount", 4);
        mox.BeginField("Key");
        // Each key is a time, a value and a letter. Key 2 gets a string as its value but keeps its
        // time and letter, so key 3 still starts at the right place.
        for (int i = 0; i < 4; ++i) {
            mox.WriteValueTime(Sec(i));
            if (i == 2)
                mox.WriteValueString("x");
            else
                mox.WriteValueDouble(i * 10.0);
            mox.WriteValueChar('L');
        }
        mox.EndField();
    }};
    MemoryMox file(WriteFile(dir, recipe));
    ASSERT_TRUE(file.Open());
    ZuFCurve curve;
    ASSERT_TRUE(curve.Retrieve(&file.mox, false, false));
    // KeyCount promised 4, but the curve holds only the keys that were accepted. Key 3 moves down
    // to index 2, with its time Sec(3) and its value 3 * 10 = 30.
    ASSERT_EQ(curve.KeyGetCount(), 3);
    EXPECT_EQ(curve.KeyGetTime(2), Sec(3));
    EXPECT_EQ(curve.KeyGetValue(2), 30.0f);
}

// The ascii encoding has no value types: a text where a number belongs reads
// as 0, and only the letters and the order of the times can refuse a key.
TEST(ZuMoxCurve, AsciiKeysAreCheckedByLetterAndOrder)
{
    ScratchDir dir;
    FileRecipe recipe;
    recipe.binary = false;
    recipe.sections = {[](ZuMox& mox) {
        mox.WriteDoubleField("Default", 1.5);
        mox.WriteIntField("KeyVer", 4004);
        // Far more than the four keys that follow, so the reader has to stop where the data ends
        // and not rely on the count.
        mox.WriteIntField("KeyCount", 1000);
        mox.BeginField("Key");
        mox.WriteValueTime(Sec(0));
        mox.WriteValueDouble(4.0);
        mox.WriteValueChar('L');
        // Same time as the key before it, so this one is refused and the first keeps its value of
        // 4.
        mox.WriteValueTime(Sec(0));
        mox.WriteValueDouble(1.0);
        mox.WriteValueChar('L');
        mox.WriteValueTime(Sec(1));
        mox.WriteValueString("x");
        mox.WriteValueChar('L');
        mox.WriteValueTime(Sec(2));
        mox.WriteValueDouble(2.0);
        // Time and value are good here; the letter alone makes the key fail.
        mox.WriteValueChar('?');
        mox.EndField();
    }};
    MemoryMox file(WriteFile(dir, recipe));
    ASSERT_TRUE(file.Open());
    ASSERT_FALSE(file.mox.IsBinary());
    ZuFCurve curve;
    ASSERT_TRUE(curve.Retrieve(&file.mox, false, false));
    // Of the four keys, the first and third remain: 4 at Sec(0), and 0 at Sec(1), where the text
    // "x" stood for the value.
    ASSERT_EQ(curve.KeyGetCount(), 2);
    EXPECT_EQ(curve.KeyGetTime(0), Sec(0));
    EXPECT_EQ(curve.KeyGetValue(0), 4.0f);
    EXPECT_EQ(curve.KeyGetTime(1), Sec(1));
    EXPECT_EQ(curve.KeyGetValue(1), 0.0f);
    EXPECT_EQ(curve.GetValue(), 1.5f);
}

// Weights are stored as codes of 1/9999; every code a key can hold must come
// back from either encoding, not one below.
TEST(ZuMoxCurve, EveryWeightCodeComesBackInBothEncodings)
{
    ScratchDir dir;
    ZuFCurve curve;
    std::vector<Key> keys;
    // The code doubles as the time, so times rise strictly and the key index equals the code.
    for (int code = 0; code <= 9999; ++code) {
        // Half a unit above the code, so that the key's own truncating encode keeps it.
        float right = float((code + 0.5) / 9999.0);
        // Runs opposite to the right weight, so each key pairs two different codes. At code 2499
        // the right weight is 2499.5 / 9999, which truncates to 2499, while this one truncates to
        // 7500.
        float nextLeft = float((9999 - code + 0.5) / 9999.0);
        keys.push_back(MakeKey(code, float(code), kCubic, code % 2 ? kUser : kBreak, 0.5f, -0.5f,
                               kRight | kNextLeft, right, nextLeft));
    }
    Build(curve, keys);
    // The codes the keys hold: the whole range from the lowest to the highest weight.
    EXPECT_EQ(curve.KeyGetPtr(0)->GetDataDouble(2), Key::DecodeUnit(Key::EncodeWeight(Key::kWeightMin)));
    // A code well inside the limits is kept as it is, whereas the first and last keys are expected
    // to hold the codes of the lowest and highest weight.
    EXPECT_EQ(curve.KeyGetPtr(2499)->GetDataDouble(2), Key::DecodeUnit(2499));
    EXPECT_EQ(curve.KeyGetPtr(9999)->GetDataDouble(2), Key::DecodeUnit(Key::EncodeWeight(Key::kWeightMax)));

    FileRecipe binary;
    binary.sections = {Channels({&curve})};
    FileRecipe ascii = binary;
    ascii.binary = false;
    for (const FileRecipe* recipe : {&binary, &ascii}) {
        SCOPED_TRACE(recipe->binary ? "binary" : "ascii");
        MemoryMox file(WriteFile(dir, *recipe));
        ASSERT_TRUE(file.Open());
        auto back = ReadChannels(file.mox, 1);
        ASSERT_EQ(back.size(), 1u);
        ASSERT_TRUE(back[0]);
        // Must hold before the loop below, which uses one index for both curves.
        ASSERT_EQ(back[0]->KeyGetCount(), curve.KeyGetCount());
        // Differences are counted and reported once, with the first bad key, so that a systematic
        // error doesn't print thousands of failures.
        int differing = 0, first = -1;
        for (int i = 0; i < curve.KeyGetCount(); ++i) {
            const Key* a = back[0]->KeyGetPtr(i);
            const Key* e = curve.KeyGetPtr(i);
            // Compares the raw bytes without tolerance, because a weight that came back one code
            // lower would be off by only about 0.0001.
            if (a->GetFlags() != e->GetFlags() || std::memcmp(a->GetDataPtr(), e->GetDataPtr(), 16) != 0) {
                if (differing++ == 0)
                    first = i;
            }
        }
        // gtest evaluates the streamed message only when the check fails, and by then first has
        // been set to a real key index.
        EXPECT_EQ(differing, 0) << "first at key " << first << ": " << back[0]->KeyGetPtr(first)->GetDataDouble(2)
                                << " for " << curve.KeyGetPtr(first)->GetDataDouble(2);
    }
}
