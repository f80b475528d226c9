/*
 * Checks how ZuFCurve writes itself as named fields in a field file and reads them back, using an
 * in-memory file double. The writing tests compare field names and value sequences with literal
 * lists. The reading tests mostly write the fields by hand, pass them through a rewind and
 * Retrieve, and compare the resulting keys with a table of expected shapes. Hand-written fields
 * let them cover older key versions, bad keys and counts that do not fit the data. Round trips
 * compare whole curves instead. A file that has just been written must be rewound before it is
 * read.
 */
#include "CurveFileFixture.h"
#include "FieldFileDouble.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace curvetest;

namespace {

// A time as current sections store it. It opens each key in the value lists below, while the tests
// for older sections give plain seconds through Dbl instead.
FieldValue At(double seconds)
{
    return Ticks(Sec(seconds).Get());
}

// What a stored weight code is written as.
FieldValue Weight(int code)
{
    // The product is rounded to float before it is widened. Multiplying in double could give a
    // number that differs in its last bits from a weight held as float.
    return Dbl(double(float(code) * Key::kWeightUnit));
}

// A curve's fields written by hand: "Default", "KeyVer" (unless 0 is asked
// to leave it out), "KeyCount" and "Key".
void WriteCurveFields(FieldFileDouble& file, int version, int count, const std::vector<FieldValue>& keyValues,
                      double defaultValue = 0.0)
{
    // "Default" comes first because a curve is recognised by it: RetrieveEntryPoints shows that
    // reading fails and leaves the curve untouched when no "Default" follows.
    file.BeginField("Default");
    file.WriteValueDouble(defaultValue);
    file.EndField();
    // Version 0 is never written as a number. It stands for a file without "KeyVer", which the
    // reader treats like the legacy key versions.
    if (version != 0) {
        file.BeginField("KeyVer");
        file.WriteValueInt(version);
        file.EndField();
    }
    // The count is written as given and not compared with keyValues, so a test can claim more or
    // fewer keys than the "Key" field holds.
    file.BeginField("KeyCount");
    file.WriteValueInt(count);
    file.EndField();
    file.BeginField("Key");
    for (const FieldValue& v : keyValues)
        file.WriteValue(v);
    file.EndField();
}

// A curve read through Retrieve, which must succeed.
std::unique_ptr<ZuFCurve> Read(FieldFileDouble& file, bool withColor = false)
{
    // Writing leaves the file at its end, so reading has to start over from the first field.
    file.Rewind();
    auto curve = std::make_unique<ZuFCurve>();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void. The
    // curve is returned even when reading fails. The false argument asks for the whole curve, not
    // just its default.
    EXPECT_TRUE(curve->Retrieve(&file, false, withColor));
    return curve;
}

// Writes one curve with the given key values and reads it back. A negative count means "as many as
// there are times in the list", so this helper cannot write a negative "KeyCount";
// KeyCountIsBoundedByTheField writes its own fields for that.
std::unique_ptr<ZuFCurve> ReadKeyField(int version, const std::vector<FieldValue>& keyValues, int count = -1,
                                       bool binary = true)
{
    FieldFileDouble file(binary);
    int n = 0;
    // This compares the type tag of the value, not the character 'L' that marks a linear key. Each
    // key opens with one tick value, so the sum of these 0 or 1 results is the key count, bad keys
    // included.
    for (const FieldValue& v : keyValues)
        n += v.type == 'L';
    WriteCurveFields(file, version, count < 0 ? n : count, keyValues);
    return Read(file);
}

// What a key read from hand-written fields must be.
struct KeyShape
{
    int interpolation;
    int mode;
    // For user and break keys, data0 is the slope leaving this key and data1 the slope arriving at
    // the next one. For auto keys they are the two parameters. A segment's two slopes thus both
    // live in the key that starts it.
    float data0;
    float data1;
    // A combination of kRight and kNextLeft. With 0 the key has no weight of its own and the
    // weight below is not compared.
    int weightMode = 0;
    float weight = kThird; // the right weight, or the next-left one when only that is set
};

struct KeyFieldCase
{
    const char* name;
    // The value for "KeyVer". It decides which values the reader expects after a tangent letter,
    // so the same list can give different keys under two versions.
    int version;
    std::vector<FieldValue> values;
    std::vector<KeyShape> keys;
};

// Reads the case's values and compares each key with its expected shape. It returns void so that
// ASSERT can be used; a wrong key count then ends only this case, and the caller's loop goes on to
// the next.
void ExpectKeyShapes(const KeyFieldCase& c)
{
    SCOPED_TRACE(c.name);
    auto curve = ReadKeyField(c.version, c.values);
    // Must hold before the loop, which fetches a key pointer for every expected shape.
    ASSERT_EQ(curve->KeyGetCount(), int(c.keys.size()));
    for (size_t i = 0; i < c.keys.size(); ++i) {
        SCOPED_TRACE(i);
        const Key* key = curve->KeyGetPtr(int(i));
        const KeyShape& e = c.keys[i];
        EXPECT_EQ(key->GetInterpolation(), e.interpolation);
        EXPECT_EQ(key->GetTangentMode(), e.mode);
        // FLOAT_EQ allows a few units in the last place, since some expected slopes are computed
        // during conversion and not read straight from the file.
        EXPECT_FLOAT_EQ(key->GetDataFloat(0), e.data0);
        EXPECT_FLOAT_EQ(key->GetDataFloat(1), e.data1);
        EXPECT_EQ(key->GetTangentWeightMode(), e.weightMode);
        if (e.weightMode != 0) {
            // Data slot 2 holds the right weight and slot 3 the next-left one. If both bits are
            // set, only the right weight is compared.
            int side = e.weightMode == kNextLeft ? 3 : 2;
            // A weight read is rounded to its nearest code.
            EXPECT_EQ(key->GetDataDouble(side), Key::DecodeUnit(Key::EncodeWeightNearest(e.weight)));
        }
    }
}

} // namespace

// --- Writing ---------------------------------------------------------------

TEST(ZuFCurveFileForm, FieldsAreWrittenInOrderAndOnlyWhenDue)
{
    struct Case
    {
        const char* name;
        bool keys;
        bool defaultOnly;
        bool withColor;
        int pre, preCount, post, postCount;
        std::vector<std::string> fields;
    };
    // Extrapolation is written only for a curve with keys, and only if it differs from type 1 with
    // count 0. So type 1 with count 2 gets a field, while type 0 gets none even with count 5. A
    // default-only store leaves out everything but "Default", even when colour is asked for.
    const Case cases[] = {
        {"no keys", false, false, true, 2, 3, 2, 3, {"Default", "Color"}},
        {"no keys, no colour", false, false, false, 1, 0, 1, 0, {"Default"}},
        {"default only", true, true, true, 2, 3, 2, 3, {"Default"}},
        {"constant ends", true, false, true, 1, 0, 1, 0, {"Default", "KeyVer", "KeyCount", "Key", "Color"}},
        {"repeated constant, type 0",
         true,
         false,
         false,
         1,
         2,
         0,
         5,
         {"Default", "KeyVer", "KeyCount", "Key", "Pre-Extrapolation"}},
        {"both",
         true,
         false,
         true,
         3,
         -1,
         4,
         0,
         {"Default", "KeyVer", "KeyCount", "Key", "Pre-Extrapolation", "Post-Extrapolation", "Color"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuFCurve curve;
        curve.SetDefaultValue(1.5f);
        if (c.keys)
            Build(curve, {MakeKey(0, 1, kLinear), MakeKey(1, 2, kLinear)});
        curve.SetPreExtrapolation(c.pre);
        curve.SetPreExtrapolationCount(c.preCount);
        curve.SetPostExtrapolation(c.post);
        curve.SetPostExtrapolationCount(c.postCount);
        // These components are exact in binary, so widening them from float to double gives
        // exactly the literals compared below.
        const float color[3] = {0.25f, 0.5f, 1.0f};
        curve.SetColor(color);
        FieldFileDouble file;
        EXPECT_TRUE(curve.StoreToFieldFile(&file, c.defaultOnly, c.withColor, false));
        EXPECT_EQ(file.Root().Names(), c.fields);
        EXPECT_EQ(file.Root().Values("Default"), std::vector<FieldValue>{Dbl(1.5)});
        // A default-only store has no key fields to look up, though the curve itself has keys.
        if (c.keys && !c.defaultOnly) {
            EXPECT_EQ(file.Root().Values("KeyVer"), std::vector<FieldValue>{Int(4004)});
            EXPECT_EQ(file.Root().Values("KeyCount"), std::vector<FieldValue>{Int(2)});
        }
        if (c.withColor && !c.defaultOnly) {
            EXPECT_EQ(file.Root().Values("Color"), (std::vector<FieldValue>{Dbl(0.25), Dbl(0.5), Dbl(1.0)}));
        }
    }
    // A null file makes the store report failure by its return value.
    EXPECT_FALSE(ZuFCurve().StoreToFieldFile(nullptr, false, true, false));
}

TEST(ZuFCurveFileForm, ExtrapolationBlocksHoldTypeLetterAndCount)
{
    struct Case
    {
        int type;
        int count;
        char letter;
    };
    // Type 9 has no letter of its own and is written as '0'. Counts go out unchanged, including
    // -1.
    const Case cases[] = {{1, 2, 'C'}, {2, -1, 'R'}, {3, 0, 'M'}, {4, 7, 'K'}, {9, 3, '0'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ZuFCurve curve;
        Build(curve, {MakeKey(0, 1, kLinear)});
        curve.SetPostExtrapolation(c.type);
        curve.SetPostExtrapolationCount(c.count);
        FieldFileDouble file;
        curve.StoreToFieldFile(&file, false, false, false);
        // The field holds a nested block and no values of its own, so its content is looked up one
        // level down. The ASSERT keeps a missing field or block from being dereferenced.
        const FieldNode* post = file.Root().Field("Post-Extrapolation");
        ASSERT_TRUE(post && post->block);
        EXPECT_TRUE(post->values.empty());
        EXPECT_EQ(post->block->Names(), (std::vector<std::string>{"Type", "Repetition"}));
        EXPECT_EQ(post->block->Values("Type"), std::vector<FieldValue>{Ch(c.letter)});
        EXPECT_EQ(post->block->Values("Repetition"), std::vector<FieldValue>{Int(c.count)});
    }
}

// After time and value comes the interpolation letter, then for cubic keys a tangent letter, its
// numbers and a weight letter: 'n' for none, 'r' right, 'l' next-left, 'a' both. Only weights
// whose bit is set follow. The next-left case holds 0.75 and 0.2 but writes just code 1999, for
// the 0.2.
TEST(ZuFCurveFileForm, EveryKeyKindWritesItsValueSequence)
{
    const float w75 = 0.75f, w20 = 0.2f, w30 = 0.3f;
    struct Case
    {
        const char* name;
        Key key;
        std::vector<FieldValue> tail; // after the time and the value
    };
    // Auto and auto-break keys with both parameters 0 collapse to a bare 'a', which drops a set
    // weight and the difference between the two modes. One nonzero parameter is enough for the
    // long form, 'p' or 'q', with both parameters and the weight letter. A cubic key whose tangent
    // mode has no letter stops after 'U'.
    const Case cases[] = {
        {"constant standard", MakeKey(1, 2.5f, kConstant), {Ch('C'), Ch('s')}},
        {"constant next", MakeKey(1, 2.5f, kConstant, Key::eConstantNext), {Ch('C'), Ch('n')}},
        {"linear", MakeKey(1, 2.5f, kLinear), {Ch('L')}},
        {"TCB", MakeTCB(1, 2.5f, 0.25f, -0.5f, 0.75f), {Ch('U'), Ch('t'), Dbl(0.25), Dbl(-0.5), Dbl(0.75)}},
        {"user", MakeKey(1, 2.5f, kCubic, kUser, 1.5f, -2.0f), {Ch('U'), Ch('s'), Dbl(1.5), Dbl(-2), Ch('n')}},
        {"user, right weight",
         MakeKey(1, 2.5f, kCubic, kUser, 1.5f, -2.0f, kRight, w75),
         {Ch('U'), Ch('s'), Dbl(1.5), Dbl(-2), Ch('r'), Weight(7499)}},
        {"user, next-left weight",
         MakeKey(1, 2.5f, kCubic, kUser, 1.5f, -2.0f, kNextLeft, w75, w20),
         {Ch('U'), Ch('s'), Dbl(1.5), Dbl(-2), Ch('l'), Weight(1999)}},
        {"break, both weights",
         MakeKey(1, 2.5f, kCubic, kBreak, 1.5f, -2.0f, kRight | kNextLeft, w75, w30),
         {Ch('U'), Ch('b'), Dbl(1.5), Dbl(-2), Ch('a'), Weight(7499), Weight(2999)}},
        {"auto, parameters 0", MakeKey(1, 2.5f, kCubic, kAuto, 0.0f, 0.0f, kRight, w75), {Ch('U'), Ch('a')}},
        {"auto, right parameter", MakeKey(1, 2.5f, kCubic, kAuto, 5.0f), {Ch('U'), Ch('p'), Dbl(5), Dbl(0), Ch('n')}},
        {"auto, next-left parameter",
         MakeKey(1, 2.5f, kCubic, kAuto, 0.0f, -3.0f),
         {Ch('U'), Ch('p'), Dbl(0), Dbl(-3), Ch('n')}},
        {"auto-break",
         MakeKey(1, 2.5f, kCubic, kAutoBreak, 2.0f, -2.0f, kRight, w75),
         {Ch('U'), Ch('q'), Dbl(2), Dbl(-2), Ch('r'), Weight(7499)}},
        {"auto-break, parameters 0", MakeKey(1, 2.5f, kCubic, kAutoBreak), {Ch('U'), Ch('a')}},
        {"no interpolation", MakeKey(1, 2.5f, 0), {}},
        {"cubic without tangent mode", MakeKey(1, 2.5f, kCubic, 0, 1.0f, 1.0f), {Ch('U')}},
        {"cubic, unknown tangent mode", MakeKey(1, 2.5f, kCubic, 0x300, 1.0f, 1.0f), {Ch('U')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuFCurve curve;
        // The linear key after the tested one shows exactly where the tested key's values end: a
        // missing or extra value would shift the next time.
        Build(curve, {c.key, MakeKey(2, 0, kLinear)});
        FieldFileDouble file;
        curve.StoreToFieldFile(&file, false, false, false);
        std::vector<FieldValue> expected = {At(1), Dbl(2.5)};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        expected.insert(expected.end(), {At(2), Dbl(0), Ch('L')});
        EXPECT_EQ(file.Root().Values("Key"), expected);
    }
}

TEST(ZuFCurveFileForm, TimesAreSecondsInSectionsBeforeTicks)
{
    ZuFCurve curve;
    Build(curve, {MakeKey(0.5, 1, kLinear), MakeKey(2, 0, kLinear)});
    // The second argument is the section version. At 2000 the same keys are stored with their
    // times as doubles in seconds, so 0.5 appears as it is and not as ticks.
    FieldFileDouble file(true, 2000);
    curve.StoreToFieldFile(&file, false, false, false);
    EXPECT_EQ(file.Root().Values("Key"),
              (std::vector<FieldValue>{Dbl(0.5), Dbl(1), Ch('L'), Dbl(2), Dbl(0), Ch('L')}));
    // The reader has to pick seconds or ticks by the same section version, or the times would not
    // survive the round trip.
    auto back = Read(file);
    ExpectSameKeys(*back, curve);
}

TEST(ZuFCurveFileForm, OlderAutoFormWritesSlopes)
{
    // k0 auto before a user key: only the arriving slope of k1 is special.
    // k2 auto after a key that set its left parameter: both slopes.
    // k3 auto-break, last, with a right parameter: both slopes, 0 for the missing next.
    ZuFCurve curve;
    // Letters expected below: k0 gives 'd' with one slope, k2 gives 's' with both, and k3 gives
    // 'b' because its tangent is broken, keeping its weight. k4, the last key, has no parameters
    // and stays a bare 'a'.
    Build(curve, {MakeKey(0, 0, kCubic, kAuto), MakeKey(1, 1, kCubic, kUser, 4.0f, 2.0f),
                  MakeKey(2, 3, kCubic, kAuto), MakeKey(3, 2, kCubic, kAutoBreak, 5.0f, 0.0f, kRight, 0.75f),
                  MakeKey(4, 0, kCubic, kAuto)});
    ZuFCurve& c = curve;
    FieldFileDouble file;
    curve.StoreToFieldFile(&file, false, false, true);
    // The expected slopes are taken from the curve itself, so this checks which slope is written
    // in which place, not how the slopes are computed.
    std::vector<FieldValue> expected = {
        At(0), Dbl(0), Ch('U'), Ch('d'), Dbl(c.KeyGetLeftDerivative(1)), Ch('n'),
        At(1), Dbl(1), Ch('U'), Ch('s'), Dbl(4), Dbl(2), Ch('n'),
        At(2), Dbl(3), Ch('U'), Ch('s'), Dbl(c.KeyGetRightDerivative(2)), Dbl(c.KeyGetLeftDerivative(3)), Ch('n'),
        At(3), Dbl(2), Ch('U'), Ch('b'), Dbl(c.KeyGetRightDerivative(3)), Dbl(c.KeyGetLeftDerivative(4)), Ch('r'),
        Weight(7499),
        At(4), Dbl(0), Ch('U'), Ch('a')};
    EXPECT_EQ(file.Root().Values("Key"), expected);

    // The last key with a right parameter has no next key to arrive at.
    Build(curve, {MakeKey(0, 0, kLinear), MakeKey(1, 1, kCubic, kAuto, 5.0f)});
    // A new double, since the first one still holds the fields of the earlier curve. The reference
    // c still names the curve, now with its rebuilt keys, so the slope expected below is the new
    // one.
    FieldFileDouble last;
    curve.StoreToFieldFile(&last, false, false, true);
    EXPECT_EQ(last.Root().Values("Key"), (std::vector<FieldValue>{At(0), Dbl(0), Ch('L'), At(1), Dbl(1), Ch('U'),
                                                                  Ch('s'), Dbl(c.KeyGetRightDerivative(1)), Dbl(0),
                                                                  Ch('n')}));
}

// --- Reading -------------------------------------------------------------

TEST(ZuFCurveFileForm, EveryKindReadsBackTypedOrNot)
{
    // In an untyped file the reader cannot ask what kind of value comes next, so it must consume
    // exactly what the writer produced for each key kind.
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "typed" : "untyped");
        ZuFCurve curve;
        BuildEveryKind(curve);
        FieldFileDouble file(binary);
        curve.StoreToFieldFile(&file, false, true, false);
        auto back = Read(file, true);
        ExpectSameCurve(*back, curve);
        // Every block entered while reading must have been left again.
        EXPECT_EQ(file.ReadDepth(), 0);
        // Reading must leave callbacks switched on and no event counted on the curve.
        EXPECT_TRUE(back->IsCallbackEnabled());
        EXPECT_EQ(back->GetEvent().mEventCount, 0);
        EXPECT_TRUE(back->CheckKeyBlocks());
    }
}

// Each key version reads its own values. At 4000 the letter 'a' is followed by a slope, and user
// and derivative keys have no weights. At 4002 'a' stands alone, and the others carry a weight
// letter. At 4004 constant keys gain a mode letter. For example, 'a' then 7 gives data1 = 7 at
// 4000, while at 4002 the 7 is a stray value skipped on the way to the next time.
TEST(ZuFCurveFileForm, TangentLettersByKeyVersion)
{
    // At 4002 an auto key next to a linear or constant one gets an implied parameter of 100 or
    // -100; at 4004 it does not. In the case of parameters that do not cancel, k0 sends -2 to k1,
    // which leaves with 4: the sum is 2, so k1 becomes auto-break. k2 receives 0 and leaves with
    // 0.0005, close enough to 0 to stay auto. The letters 'A' and 'Z' read as constant, like 'C',
    // and an unknown or absent mode letter as standard.
    const KeyFieldCase cases[] = {
        {"4002: auto reads no extra value, a stray one is skipped",
         4002,
         {At(0), Dbl(0), Ch('U'), Ch('a'), Dbl(7), At(1), Dbl(1), Ch('U'), Ch('t'), Dbl(0), Dbl(0), Dbl(0)},
         {{kCubic, kAuto, 0, 0}, {kCubic, kTCB, 0, 0}}},
        {"4000: auto carries its arriving slope",
         4000,
         {At(0), Dbl(0), Ch('U'), Ch('a'), Dbl(7), At(1), Dbl(1), Ch('U'), Ch('t'), Dbl(0), Dbl(0), Dbl(0)},
         {{kCubic, kAuto, 0, 7}, {kCubic, kTCB, 0, 0}}},
        {"4002: auto drops the weight and the slope arriving at it",
         4002,
         {At(0), Dbl(0), Ch('U'), Ch('s'), Dbl(1), Dbl(2), Ch('l'), Dbl(0.6), At(1), Dbl(1), Ch('U'), Ch('a')},
         {{kCubic, kUser, 1, 0, 0, kThird}, {kCubic, kAuto, 0, 0}}},
        {"4000: user keys have no weights",
         4000,
         {At(0), Dbl(0), Ch('U'), Ch('s'), Dbl(1), Dbl(2), At(1), Dbl(1), Ch('L')},
         {{kCubic, kUser, 1, 2}, {kLinear, 0, 0, 0}}},
        {"4002: user keys have weights",
         4002,
         {At(0), Dbl(0), Ch('U'), Ch('b'), Dbl(1), Dbl(2), Ch('r'), Dbl(0.75), At(1), Dbl(1), Ch('L')},
         {{kCubic, kBreak, 1, 2, kRight, 0.75f}, {kLinear, 0, 0, 0}}},
        {"4000: derivative key without weights",
         4000,
         {At(0), Dbl(0), Ch('U'), Ch('d'), Dbl(5), At(1), Dbl(1), Ch('U'), Ch('t'), Dbl(0), Dbl(0), Dbl(0)},
         {{kCubic, kAuto, 0, 5}, {kCubic, kTCB, 0, 0}}},
        {"4002: derivative key with weights",
         4002,
         {At(0), Dbl(0), Ch('U'), Ch('d'), Dbl(5), Ch('l'), Dbl(0.3), At(1), Dbl(1), Ch('U'), Ch('t'), Dbl(0), Dbl(0),
          Dbl(0)},
         {{kCubic, kAuto, 0, 5, kNextLeft, 0.3f}, {kCubic, kTCB, 0, 0}}},
        {"4002: constant has no mode, and ends the auto tangent before it on its segment",
         4002,
         {At(0), Dbl(0), Ch('U'), Ch('a'), At(1), Dbl(1), Ch('C'), At(2), Dbl(2), Ch('L')},
         {{kCubic, kAuto, 0, 100}, {kConstant, 0, 0, 0}, {kLinear, 0, 0, 0}}},
        {"4002: linear likewise",
         4002,
         {At(0), Dbl(0), Ch('U'), Ch('a'), At(1), Dbl(1), Ch('L')},
         {{kCubic, kAuto, 0, 100}, {kLinear, 0, 0, 0}}},
        {"4004: constant modes, and no implied parameter",
         4004,
         {At(0), Dbl(0), Ch('U'), Ch('a'), At(1), Dbl(1), Ch('C'), Ch('n'), At(2), Dbl(2), Ch('Z'), Ch('x')},
         {{kCubic, kAuto, 0, 0}, {kConstant, Key::eConstantNext, 0, 0}, {kConstant, 0, 0, 0}}},
        {"4004: a constant mode that is not there reads standard",
         4004,
         {At(0), Dbl(0), Ch('A'), At(1), Dbl(1), Ch('L')},
         {{kConstant, 0, 0, 0}, {kLinear, 0, 0, 0}}},
        {"4002: auto after linear leaves with the other side's slope, and zeroes a user key's left",
         4002,
         {At(0), Dbl(0), Ch('L'), At(1), Dbl(1), Ch('U'), Ch('a'), At(2), Dbl(2), Ch('U'), Ch('s'), Dbl(1),
          Dbl(2), Ch('n'), At(3), Dbl(3), Ch('U'), Ch('a')},
         {{kLinear, 0, 0, 0}, {kCubic, kAuto, -100, 0}, {kCubic, kUser, 1, 0}, {kCubic, kAuto, 0, 0}}},
        {"4004: parameters that do not cancel break the tangent",
         4004,
         {At(0), Dbl(0), Ch('U'), Ch('q'), Dbl(2), Dbl(-2), Ch('n'), At(1), Dbl(1), Ch('U'), Ch('p'), Dbl(4),
          Dbl(0), Ch('n'), At(2), Dbl(0), Ch('U'), Ch('p'), Dbl(0.0005), Dbl(0), Ch('n')},
         {{kCubic, kAutoBreak, 2, -2}, {kCubic, kAutoBreak, 4, 0}, {kCubic, kAuto, 0.0005f, 0}}},
        {"4004: a missing tangent letter reads auto",
         4004,
         {At(0), Dbl(0), Ch('U'), At(1), Dbl(1), Ch('L')},
         {{kCubic, kAuto, 0, 0}, {kLinear, 0, 0, 0}}},
        {"4004: weights are clamped",
         4004,
         {At(0), Dbl(0), Ch('U'), Ch('s'), Dbl(0), Dbl(0), Ch('r'), Dbl(5), At(1), Dbl(1), Ch('U'), Ch('s'), Dbl(0),
          Dbl(0), Ch('l'), Dbl(-1), At(2), Dbl(1), Ch('L')},
         {{kCubic, kUser, 0, 0, kRight, 0.99f}, {kCubic, kUser, 0, 0, kNextLeft, Key::kWeightMin}, {kLinear, 0, 0, 0}}},
    };
    for (const KeyFieldCase& c : cases)
        ExpectKeyShapes(c);
}

TEST(ZuFCurveFileForm, BadKeysAreDroppedAndTheOthersKept)
{
    // The smallest 64-bit value marks a time that is not set, so it cannot be used as a key time.
    const FieldValue unset = Ticks(INT64_MIN);
    struct Case
    {
        const char* name;
        std::vector<FieldValue> values;
        std::vector<double> kept; // seconds
    };
    // Times are compared with the last key that stays, not the last one read. In the order 2, 0,
    // 1, 3 the key at 0 is dropped, and so is the one at 1: it is later than 0 but still earlier
    // than 2. After a bad key the reader finds its place again at the next tick value, which is
    // why one broken key does not cost its successors.
    const Case cases[] = {
        {"a string for the value",
         {At(0), Dbl(0), Ch('L'), At(1), Dbl(1), Ch('L'), At(2), Str("x"), Ch('L'), At(3), Dbl(3), Ch('L')},
         {0, 1, 3}},
        {"a float value is a value", {At(0), Flt(0.5f), Ch('L'), At(1), Dbl(1), Ch('L')}, {0, 1}},
        {"same time twice", {At(0), Dbl(0), Ch('L'), At(1), Dbl(1), Ch('L'), At(1), Dbl(2), Ch('L')}, {0, 1}},
        {"earlier time", {At(0), Dbl(0), Ch('L'), At(2), Dbl(1), Ch('L'), At(1), Dbl(2), Ch('L')}, {0, 2}},
        {"earlier than a key that stays",
         {At(2), Dbl(0), Ch('L'), At(0), Dbl(1), Ch('L'), At(1), Dbl(2), Ch('L'), At(3), Dbl(3), Ch('L')},
         {2, 3}},
        {"unset time", {At(0), Dbl(0), Ch('L'), unset, Dbl(1), Ch('L'), At(2), Dbl(2), Ch('L')}, {0, 2}},
        {"stray values before a time", {At(0), Dbl(0), Ch('L'), Int(9), Str("y"), At(1), Dbl(1), Ch('L')}, {0, 1}},
        {"unknown interpolation", {At(0), Dbl(0), Ch('X'), At(1), Dbl(1), Ch('L')}, {1}},
        {"interpolation not a char", {At(0), Dbl(0), Int(1), At(1), Dbl(1), Ch('L')}, {1}},
        {"unknown tangent", {At(0), Dbl(0), Ch('U'), Ch('z'), At(1), Dbl(1), Ch('L')}, {1}},
        {"key cut short", {At(0), Dbl(0), Ch('L'), At(1)}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto curve = ReadKeyField(4004, c.values);
        // This ASSERT stands in the test body itself, so a wrong count ends the whole test. It
        // guards the index in the loop below.
        ASSERT_EQ(curve->KeyGetCount(), int(c.kept.size()));
        for (size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_EQ(curve->KeyGetTime(int(i)), Sec(c.kept[i]));
        // Dropping keys moves others in storage, so the key blocks must still be consistent, and
        // no mark may stay set on a key that is kept.
        EXPECT_TRUE(curve->CheckKeyBlocks());
        for (int i = 0; i < curve->KeyGetCount(); ++i)
            EXPECT_FALSE(curve->KeyGetMark(i));
    }
    // Without types there is nothing to check but the letters and the order.
    auto untyped = ReadKeyField(4004, {At(0), Dbl(0), Ch('L'), At(0), Dbl(1), Ch('L'), At(1), Dbl(1), Ch('?')}, -1,
                                false);
    // The second key repeats time 0 and the third has an unknown letter, which leaves the first.
    EXPECT_EQ(untyped->KeyGetCount(), 1);
}

TEST(ZuFCurveFileForm, KeyCountIsBoundedByTheField)
{
    const std::vector<FieldValue> twoKeys = {At(0), Dbl(0), Ch('L'), At(1), Dbl(1), Ch('L')};
    // Each count promises more than the two keys present; reading has to stop at the end of the
    // field.
    for (int count : {3, 1000, INT_MAX}) {
        SCOPED_TRACE(count);
        // The figure is shared by all curves, so the cost of this one is taken as a difference
        // while it is still alive.
        int memory = ZuFCurve::GetKeyMemoryUsed();
        auto curve = ReadKeyField(4004, twoKeys, count);
        EXPECT_EQ(curve->KeyGetCount(), 2);
        // Storage must follow the keys actually found. Reserving by "KeyCount" would ask for room
        // for INT_MAX keys in the last round; one block and one table step are enough for two.
        EXPECT_LE(curve->KeyGetCapacity(), ZuFCurve::kKeysPerTableStep);
        EXPECT_LE(ZuFCurve::GetKeyMemoryUsed() - memory, ZuFCurve::kBlockBytes + ZuFCurve::kTableStepBytes);
    }
    // The smaller of the two limits wins: the second key in the field is ignored.
    auto one = ReadKeyField(4004, twoKeys, 1);
    EXPECT_EQ(one->KeyGetCount(), 1);

    // A count of none or fewer reads neither keys nor extrapolation.
    for (int count : {0, -5, INT_MIN}) {
        SCOPED_TRACE(count);
        FieldFileDouble file;
        // Called directly because ReadKeyField would replace a negative count with the number of
        // keys in the list.
        WriteCurveFields(file, 4004, count, twoKeys);
        // A well-formed block with a type other than the default, so that reading it by mistake
        // would show in the checks below.
        file.BeginField("Pre-Extrapolation");
        file.OpenFieldBlock();
        file.BeginField("Type");
        file.WriteValueChar('K');
        file.EndField();
        file.CloseFieldBlock();
        file.EndField();
        auto curve = Read(file);
        EXPECT_EQ(curve->KeyGetCount(), 0);
        EXPECT_EQ(curve->GetPreExtrapolation(), ZuFCurve::eExtrapolationConstant);
        // The extrapolation block must not even be entered.
        EXPECT_EQ(file.EnterCount(), 0);
    }

    // A count without its "Key" field.
    FieldFileDouble file;
    // Written out by hand because WriteCurveFields always adds a "Key" field.
    file.BeginField("Default");
    file.WriteValueDouble(2.0);
    file.EndField();
    file.BeginField("KeyCount");
    file.WriteValueInt(3);
    file.EndField();
    auto curve = Read(file);
    EXPECT_EQ(curve->KeyGetCount(), 0);
    // Without keys the curve's value is its default, which must have been read although the keys
    // were missing.
    EXPECT_EQ(curve->GetValue(), 2.0f);
}

TEST(ZuFCurveFileForm, NonFiniteNumbersAndTickLimits)
{
    // Old sections store seconds: beyond the tick range they saturate, NaN is 0.
    FieldFileDouble file(true, 1000);
    // Times and values are paired here. Negative infinity seconds saturates to the lowest time,
    // NaN seconds becomes 0, and 1e300 saturates to the highest. Infinite seconds then lands on
    // that same highest time and is dropped as not later, so four of the five keys stay.
    WriteCurveFields(file, 4004, 5,
                     {Dbl(-INFINITY), Dbl(NAN), Ch('L'), Dbl(NAN), Dbl(INFINITY), Ch('L'), Dbl(1.0), Dbl(-1e300),
                      Ch('L'), Dbl(1e300), Dbl(2), Ch('L'), Dbl(INFINITY), Dbl(3), Ch('L')});
    auto curve = Read(file);
    ASSERT_EQ(curve->KeyGetCount(), 4);
    EXPECT_EQ(curve->KeyGetTime(0), ZuTimeMinusInfinite);
    EXPECT_TRUE(std::isnan(curve->KeyGetValue(0)));
    EXPECT_EQ(curve->KeyGetTime(1), ZuTime(0));
    EXPECT_EQ(curve->KeyGetValue(1), INFINITY);
    // The file held -1e300, which is beyond the range of float and becomes negative infinity.
    // Values, unlike times, may be NaN or infinite.
    EXPECT_EQ(curve->KeyGetValue(2), -INFINITY);
    EXPECT_EQ(curve->KeyGetTime(3), ZuTimeInfinite); // the last, at +infinity seconds, comes too late
    EXPECT_EQ(curve->KeyGetValue(3), 2.0f);
    // Still a curve that evaluates.
    curve->Evaluate(Sec(0.5));
    // No result is compared; evaluating at the unset time just has to return.
    curve->Evaluate(ZuTime(INT64_MIN));

    // Ticks at the limits: only the unset time is refused.
    auto ticks = ReadKeyField(4004, {Ticks(INT64_MIN), Dbl(0), Ch('L'), Ticks(-INT64_MAX), Dbl(1), Ch('L'),
                                     Ticks(INT64_MAX), Dbl(2), Ch('L')});
    // INT64_MIN is the unset time and costs the first key. The limits one step inside, -INT64_MAX
    // and INT64_MAX, are ordinary times and stay.
    ASSERT_EQ(ticks->KeyGetCount(), 2);
    EXPECT_EQ(ticks->KeyGetTime(0), ZuTimeMinusInfinite);
    EXPECT_EQ(ticks->KeyGetTime(1), ZuTimeInfinite);
}

TEST(ZuFCurveFileForm, AllKeysBadKeepsTheFileDefault)
{
    FieldFileDouble file;
    // One key has a string for its value, the other an unknown interpolation letter. The 7 read
    // before that letter is rejected must not leak into the curve.
    WriteCurveFields(file, 4004, 2, {At(0), Str("x"), Ch('L'), At(1), Dbl(7), Ch('?')}, 3.5);
    auto curve = Read(file);
    EXPECT_EQ(curve->KeyGetCount(), 0);
    EXPECT_EQ(curve->GetValue(), 3.5f);
}

// Dropping bad keys from the last to the first, each handing on its tangent,
// gives the same curve however far the keys after it reach.
TEST(ZuFCurveFileForm, DroppingManyBadKeysMatchesRemovingThemOneByOne)
{
    for (unsigned round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        std::vector<int> bad;
        // The first argument changes with the round, so each round works on other keys. The
        // indices of those the reader will refuse are returned in bad.
        std::vector<Key> keys = RandomKeys(8 + round, 300, &bad);
        ZuFCurve written;
        Build(written, keys);
        FieldFileDouble file;
        written.StoreToFieldFile(&file, false, false, false);
        auto read = Read(file);

        ZuFCurve expected;
        Build(expected, keys);
        // Going from the highest index down keeps the remaining indices valid, since removing a
        // key shifts only those after it. The order also matters because each removal hands a
        // tangent on to a neighbour.
        for (auto it = bad.rbegin(); it != bad.rend(); ++it)
            expected.KeyRemoveAt(*it);
        // Makes sure the round really drops many keys; with few of them the comparison would prove
        // little.
        ASSERT_GT(bad.size(), 30u);
        ExpectSameKeys(*read, expected);
        EXPECT_TRUE(read->CheckKeyBlocks());
    }
}

// Key versions below 4000, or none at all, are converted after reading. The last key always ends
// up cubic whatever its letter, as auto, user or TCB depending on the key before it. In the case
// of a user key after TCB, k1 arrives at k2 with slope 6, so k2 becomes a user key that leaves
// with 6.
TEST(ZuFCurveFileForm, LegacyKeysAreConverted)
{
    const KeyFieldCase cases[] = {
        {"the last key becomes auto",
         3000,
         {At(0), Dbl(0), Ch('L'), At(1), Dbl(2), Ch('L')},
         {{kLinear, 0, 0, 0}, {kCubic, kAuto, 0, 0}}},
        {"without a version",
         0,
         {At(0), Dbl(0), Ch('L'), At(1), Dbl(2), Ch('C')},
         {{kLinear, 0, 0, 0}, {kCubic, kAuto, 0, 0}}},
        {"user after TCB breaks; auto after user takes its arriving slope",
         3000,
         {At(0), Dbl(0), Ch('T'), Dbl(0), Dbl(0), Dbl(0), At(1), Dbl(1), Ch('U'), Ch('s'), Dbl(5), Dbl(6), At(2),
          Dbl(4), Ch('L')},
         {{kCubic, kTCB, 0, 0}, {kCubic, kBreak, 5, 6}, {kCubic, kUser, 6, 0}}},
        // k1: TCB leaving 0.5 * ((1 - 0) + (3 - 1)); arriving at k2 with k1's
        // parameters 0.5 * ((3 - 1) + (6 - 3)). k2: linear after TCB, slope 3.
        {"TCB between user keys breaks with its own slopes",
         3000,
         {At(0), Dbl(0), Ch('U'), Ch('s'), Dbl(1), Dbl(2), At(1), Dbl(1), Ch('T'), Dbl(0), Dbl(0), Dbl(0), At(2),
          Dbl(3), Ch('L'), At(3), Dbl(6), Ch('L')},
         {{kCubic, kUser, 1, 2}, {kCubic, kBreak, 1.5f, 2.5f}, {kCubic, kBreak, 3, 3}, {kCubic, kAuto, 0, 0}}},
        // k1 takes k0's TCB values: arriving 0.5 * (1 - 0.5) * ((1 - 0) + (3 - 1));
        // leaving towards the last key, the secant slope (3 - 1) / 1.
        {"auto after TCB takes its parameters",
         3000,
         {At(0), Dbl(0), Ch('T'), Dbl(0.5), Dbl(0), Dbl(0), At(1), Dbl(1), Ch('U'), Ch('a'), At(2), Dbl(3), Ch('L')},
         {{kCubic, kTCB, 0.5f, 0}, {kCubic, kUser, 0.75f, 2}, {kCubic, kAuto, 0, 0}}},
        // k0 leaves with the mean slope 1 of its only segment and hands k1's slope on.
        {"auto before user keys becomes user",
         3000,
         {At(0), Dbl(0), Ch('U'), Ch('a'), At(1), Dbl(1), Ch('U'), Ch('s'), Dbl(5), Dbl(6), At(2), Dbl(2), Ch('L')},
         {{kCubic, kUser, 1, 5}, {kCubic, kUser, 5, 6}, {kCubic, kUser, 6, 0}}},
        // k1 leaves towards k2, whose mean slope is (0 + 2) / 2; k2, after an
        // auto key, keeps the parameter the linear key behind it implied.
        {"auto after constant",
         3000,
         {At(0), Dbl(0), Ch('C'), At(1), Dbl(1), Ch('U'), Ch('a'), At(2), Dbl(1), Ch('U'), Ch('a'), At(3), Dbl(3),
          Ch('L')},
         {{kConstant, 0, 0, 0}, {kCubic, kUser, 0, 1}, {kCubic, kAuto, 0, 100}, {kCubic, kAuto, 0, 0}}},
        // Control values become slopes: (1 - 0) * 3 / 1 and (5 - 2) * -3 / 1;
        // k1's own control value waits for a Bezier key after it.
        {"old Bezier keys",
         3000,
         {At(0), Dbl(0), Ch('B'), Ch('s'), Dbl(1), At(1), Dbl(2), Ch('B'), Ch('b'), Dbl(5), Dbl(7), At(3), Dbl(2),
          Ch('L')},
         {{kCubic, kUser, 3, -9}, {kCubic, kBreak, 7, 0}, {kCubic, kUser, 0, 0}}},
        // k0's control value becomes 1 * 3 / 1, its arriving one 0 before a TCB
        // key. The last key turns TCB after the TCB key before it, which then
        // breaks between its own leaving slope 0.5 * (2 + 0) and the last-key
        // form arriving at k2, 0.
        {"old Bezier before TCB",
         3000,
         {At(0), Dbl(0), Ch('B'), Ch('s'), Dbl(1), At(1), Dbl(2), Ch('T'), Dbl(0), Dbl(0), Dbl(0), At(2), Dbl(2),
          Ch('L')},
         {{kCubic, kUser, 3, 0}, {kCubic, kBreak, 1, 0}, {kCubic, kTCB, 0, 0}}},
    };
    // Shares its check with TangentLettersByKeyVersion: data0 and data1 must match the converted
    // slopes, not the numbers in the file.
    for (const KeyFieldCase& c : cases)
        ExpectKeyShapes(c);
}

TEST(ZuFCurveFileForm, ExtrapolationFieldWithoutBlockChangesNothing)
{
    FieldFileDouble file;
    WriteCurveFields(file, 4004, 1, {At(0), Dbl(0), Ch('L')});
    // A plain character where a block is expected. The letter is not taken as the type, and the
    // extrapolation stays constant.
    file.BeginField("Pre-Extrapolation");
    file.WriteValueChar('K');
    file.EndField();
    file.BeginField("Post-Extrapolation");
    file.OpenFieldBlock();
    // A block with only a repetition count. Each part is read on its own, so the count arrives
    // although the type is absent.
    file.BeginField("Repetition");
    file.WriteValueInt(-1);
    file.EndField();
    file.CloseFieldBlock();
    file.EndField();
    // Colour comes after both odd fields, which shows that reading carries on past them.
    file.BeginField("Color");
    for (double c : {0.5, 0.25, 0.125})
        file.WriteValueDouble(c);
    file.EndField();
    auto curve = Read(file, true);
    EXPECT_EQ(curve->GetPreExtrapolation(), ZuFCurve::eExtrapolationConstant);
    EXPECT_EQ(curve->GetPostExtrapolation(), 0); // no "Type": type 0
    EXPECT_EQ(curve->GetPostExtrapolationCount(), -1);
    EXPECT_EQ(curve->GetColor()[2], 0.125f);
    EXPECT_EQ(file.ReadDepth(), 0);
}

TEST(ZuFCurveFileForm, RetrieveEntryPoints)
{
    ZuFCurve first, second;
    Build(first, {MakeKey(0, 1, kLinear), MakeKey(1, 2, kCubic, kUser, 1.0f, 2.0f)});
    first.SetDefaultValue(1.0f);
    const float color[3] = {0.5f, 0.25f, 0.125f};
    first.SetColor(color);
    Build(second, {MakeKey(5, 3, kConstant)});
    second.SetDefaultValue(2.0f);
    FieldFileDouble file;
    // Both stores add to the same block, so every field name occurs twice and the reader must keep
    // to the fields of the curve it is on.
    first.StoreToFieldFile(&file, false, true, false);
    second.StoreToFieldFile(&file, false, true, false);

    // Curves in one block are read in file order.
    file.Rewind();
    // The new curve belongs to the caller, hence the unique_ptr.
    std::unique_ptr<ZuFCurve> a(ZuFCurveRetrieveNew(&file, false, true));
    ZuFCurve reused;
    // Starts with three keys so that leftovers would show: reading the second curve must replace
    // them with its single key.
    Build(reused, {MakeKey(0, 9, kLinear), MakeKey(1, 9, kLinear), MakeKey(2, 9, kLinear)});
    ZuFCurve* b = ZuFCurveRetrieveInto(&file, &reused, false, true);
    ASSERT_TRUE(a);
    EXPECT_EQ(b, &reused);
    ExpectSameCurve(*a, first);
    ExpectSameCurve(reused, second);
    // Both curves have been consumed. With no further "Default" the entry points return null, and
    // the curve passed in is left as it was, still holding its one key.
    EXPECT_EQ(ZuFCurveRetrieveNew(&file, false, true), nullptr);
    EXPECT_EQ(ZuFCurveRetrieveInto(&file, &reused, false, true), nullptr);
    EXPECT_EQ(reused.KeyGetCount(), 1); // untouched without a "Default"
    EXPECT_FALSE(reused.Retrieve(&file, false, true));
    EXPECT_FALSE(reused.Retrieve(nullptr, false, true));
    EXPECT_FALSE(reused.RetrieveFromFieldFile(nullptr, false, true));

    // The default only, however many keys the file holds.
    file.Rewind();
    ZuFCurve onlyDefault;
    Build(onlyDefault, {MakeKey(0, 9, kLinear)});
    // With only the default asked for, the curve's existing key is still cleared and the value
    // becomes the 1.0 of the first curve in the file.
    ASSERT_TRUE(onlyDefault.Retrieve(&file, true, true));
    EXPECT_EQ(onlyDefault.KeyGetCount(), 0);
    EXPECT_EQ(onlyDefault.GetValue(), 1.0f);
    // The stored colour begins with 0.5. It is not taken over, because a default-only read skips
    // colour even with the colour argument set.
    EXPECT_EQ(onlyDefault.GetColor()[0], 1.0f);
}
