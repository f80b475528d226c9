/*
 * Writes small MOX files through ZuMox and reads them back, so that writer and reader are held to
 * one format. Several tests pass a section-writing lambda to Open, get the file as a string and
 * read it through MemoryMox, some also through its big-endian twin. Reading is stateful: finding a
 * field puts a cursor on its first value, ending it lets the next search go on to the next field
 * of that name, and blocks are entered and left in pairs. Other tests use hand-made or patched
 * bytes, provoke write errors or check the text form.
 */
#include "io/ZuMox.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "MoxFixture.h"

using moxsdk_2005_08_beta1::ZuMox;
using namespace moxtest;

namespace {

// Every value type, written into one field each and into one mixed field.
void WriteEveryType(ZuMox& mox)
{
    mox.WriteCharField("Char", 'x');
    mox.WriteIntField("Int", -123456789);
    mox.BeginField("Int64");
    // The value needs all 64 bits: cut to its low 32 bits, INT64_MIN + 7 would read back as 7.
    mox.WriteValueInt64(INT64_MIN + 7);
    mox.EndField();
    mox.BeginField("Float");
    mox.WriteValueFloat(-1.5e-3f);
    mox.EndField();
    mox.WriteDoubleField("Double", 3.141592653589793);
    mox.WriteStringField("String", "plain text");
    mox.WriteStringField("ObjectName", "Model::Cube::Left");
    mox.WriteStringField("Empty", "");
    // The first byte is 0, so the bytes survive only if they are stored by length and not as text.
    const unsigned char raw[] = {0, 1, 2, 0xFF, 0x7F};
    mox.WriteBytesField("Raw", raw, sizeof raw);
    // One field with five values of different types. Their order is what the type string "ISDCF"
    // and the second read in ExpectEveryType rely on, so change all three together.
    mox.BeginField("Mixed");
    mox.WriteValueInt(7);
    mox.WriteValueString("seven");
    mox.WriteValueDouble(7.5);
    mox.WriteValueChar('7');
    mox.WriteValueFloat(0.25f);
    mox.EndField();
}

// Reads back what WriteEveryType wrote. The defaults passed here differ from the written values,
// so a field that is not found shows up as a mismatch; the "?" default also tells an empty string
// from an absent one.
void ExpectEveryType(ZuMox& mox)
{
    EXPECT_EQ(mox.ReadFieldChar("Char", 0), 'x');
    EXPECT_EQ(mox.ReadFieldInt("Int", 0), -123456789);
    EXPECT_EQ(mox.ReadFieldInt64("Int64", 0), INT64_MIN + 7);
    EXPECT_EQ(mox.ReadFieldFloat("Float", 0), -1.5e-3f);
    EXPECT_EQ(mox.ReadFieldDouble("Double", 0), 3.141592653589793);
    EXPECT_STREQ(mox.ReadFieldString("String", "?"), "plain text");
    EXPECT_STREQ(mox.ReadFieldString("ObjectName", "?"), "Model::Cube::Left");
    EXPECT_STREQ(mox.ReadFieldString("Empty", "?"), "");
    int length = 0;
    const unsigned char* raw = static_cast<const unsigned char*>(mox.ReadFieldBytes("Raw", &length));
    // Fatal on purpose: the memcmp below reads 5 bytes and needs the length settled first. An
    // ASSERT leaves only this helper, so the calling test still goes on to the other byte order.
    ASSERT_EQ(length, 5);
    EXPECT_EQ(std::memcmp(raw, "\0\1\2\xFF\x7F", 5), 0);

    ASSERT_TRUE(mox.FindField("Mixed"));
    EXPECT_EQ(mox.GetFieldValueCount(), 5);
    const char types[] = "ISDCF";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(mox.GetValueType(), types[i]) << i;
        // The result is dropped. An integer read is used to step over each value whatever its
        // type, the string included, while GetValueType looks at the current value without moving
        // on.
        mox.ReadValueInt64();
    }
    // The field was not ended, so the search finds it again and puts the cursor back on its first
    // value.
    ASSERT_TRUE(mox.FindField("Mixed"));
    EXPECT_EQ(mox.ReadValueInt(), 7);
    EXPECT_STREQ(mox.ReadValueString(), "seven");
    EXPECT_EQ(mox.ReadValueFloat(), 7.5f);  // a double narrowed
    EXPECT_EQ(mox.ReadValueChar(), '7');
    EXPECT_EQ(mox.ReadValueDouble(), 0.25);  // a float widened
    EXPECT_EQ(mox.GetRemainingValueCount(), 0);
    // Past the end: zeros, and the cursor still moves.
    EXPECT_EQ(mox.ReadValueInt(), 0);
    EXPECT_STREQ(mox.ReadValueString(), "");
    EXPECT_EQ(mox.GetValueType(), 'S');
    EXPECT_TRUE(mox.EndReadField());
}

TEST(ZuMoxValues, EveryTypeRoundTripsInBothByteOrders)
{
    ScratchDir dir;
    FileRecipe recipe;
    recipe.sections.push_back(WriteEveryType);
    std::string little = WriteFile(dir, recipe);
    ASSERT_FALSE(little.empty());
    std::string big = BigEndianTwin(little).Convert();
    // The conversion reorders bytes and adds none, so the sizes must agree. The next check makes
    // sure that it did change something, or the second pass would read the same bytes again.
    ASSERT_EQ(big.size(), little.size());
    ASSERT_NE(big, little);

    // Goes over pointers and not copies, so that comparing with &big tells which byte order is
    // being read.
    for (const std::string* bytes : {&little, &big}) {
        MemoryMox file(*bytes);
        ASSERT_TRUE(file.Open()) << file.mox.GetErrorText();
        EXPECT_EQ(file.mox.IsByteSwapped(), bytes == &big);
        EXPECT_TRUE(file.mox.IsBinary());
        ExpectEveryType(file.mox);
    }
}

}  // namespace

namespace {

// Builds a file with the given section and returns its bytes. Nothing is opened for reading here;
// the tests do that themselves, often through MemoryMox.
std::string Open(ScratchDir& dir, const SectionWriter& writer)
{
    FileRecipe recipe;
    recipe.sections.push_back(writer);
    return WriteFile(dir, recipe);
}

TEST(ZuMoxFields, SameNameFieldsComeBackInFileOrderWhateverTheCase)
{
    ScratchDir dir;
    std::string bytes = Open(dir, [](ZuMox& mox) {
        mox.WriteIntField("A", 1);
        mox.WriteIntField("B", 2);
        mox.WriteIntField("A", 3);
        // A field with neither values nor block, for the check below that being present without
        // values differs from being absent.
        mox.BeginField("NoValues");
        mox.EndField();
    });
    MemoryMox file(bytes);
    ASSERT_TRUE(file.Open());
    ZuMox& mox = file.mox;
    EXPECT_EQ(mox.GetFieldInstanceCount("a"), 2);
    // Each ReadField call finds the field, reads it and ends it, so the same name gives 1, then 3
    // in file order. After that the name is used up: the search fails and a read returns its
    // default, 7.
    EXPECT_EQ(mox.ReadFieldInt("a", -1), 1);
    EXPECT_EQ(mox.ReadFieldInt("A", -1), 3);
    EXPECT_FALSE(mox.FindField("a"));
    EXPECT_EQ(mox.ReadFieldInt("a", 7), 7);
    // A field found and not ended is found again.
    ASSERT_TRUE(mox.FindField("b"));
    // Only one B exists, so this second find succeeds just because the first one was not ended.
    ASSERT_TRUE(mox.FindField("B"));
    EXPECT_EQ(mox.ReadValueInt(), 2);
    // Instances count from 0 and ignore what has been read already: instance 1 is the A holding 3,
    // although both A fields are used up by now.
    ASSERT_TRUE(mox.FindFieldInstance("A", 1));
    EXPECT_EQ(mox.ReadValueInt(), 3);
    EXPECT_FALSE(mox.FindFieldInstance("A", 2));
    EXPECT_FALSE(mox.FindFieldInstance("A", -1));
    // Absent, the default; present without values, the type's zero.
    EXPECT_EQ(mox.ReadFieldInt("Missing", 7), 7);
    EXPECT_EQ(mox.ReadFieldInt("novalues", 7), 0);
    EXPECT_STREQ(mox.ReadFieldString("Missing", "dflt"), "dflt");
    double out[4];
    const double defaults[4] = {1, 2, 3, 4};
    EXPECT_FALSE(mox.ReadVector4Field("Missing", out, defaults));
    EXPECT_EQ(out[3], 4.0);

    // The name index is sorted without regard to case; the section's identity
    // fields and the header extension come first in file order, not here.
    int count = mox.GetFieldCount();
    // The writer above gives three distinct names, so a fourth has to come from what the section
    // itself adds.
    ASSERT_GE(count, 4);
    // Strictly less, not less or equal: the two A fields must share one entry of the index, so
    // GetFieldCount counts names and not fields.
    for (int i = 1; i < count; ++i)
        EXPECT_LT(ZuStricmp(mox.GetFieldName(i - 1), mox.GetFieldName(i)), 0);
    // One past the last index gives an empty name, not null.
    EXPECT_STREQ(mox.GetFieldName(count), "");
    // The reset makes the fields that were read available again, so A starts over with its first
    // value, 1.
    EXPECT_EQ(mox.ResetFieldBlock(), count);
    EXPECT_EQ(mox.ReadFieldInt("A", -1), 1);
}

TEST(ZuMoxFields, NestedBlocksAreEnteredAndLeft)
{
    ScratchDir dir;
    std::string bytes = Open(dir, [](ZuMox& mox) {
        // The object name becomes the value of the Model field and the third argument a field
        // "Type" inside its block. With nullptr, as for the sphere below, no Type is written and
        // the block stays empty.
        mox.OpenTypedFieldBlock("Model", "Model::Cube", "Mesh");
        mox.WriteIntField("Depth", 1);
        mox.BeginField("Inner");
        mox.OpenFieldBlock();
        mox.WriteIntField("Depth", 2);
        // EndFieldBlock closes the block and ends the field that holds it. The first call finishes
        // Inner and the second Model; without both, the next field would begin inside an open one.
        mox.EndFieldBlock();
        mox.EndFieldBlock();
        mox.OpenTypedFieldBlock("Model", "Model::Sphere", nullptr);
        mox.EndFieldBlock();
        mox.WriteIntField("After", 9);
    });
    MemoryMox file(bytes);
    ASSERT_TRUE(file.Open());
    ZuMox& mox = file.mox;
    ASSERT_TRUE(mox.FindField("Model"));
    EXPECT_STREQ(mox.ReadValueString(), "Model::Cube");
    EXPECT_TRUE(mox.FieldHasBlock());
    // From here on searches look only inside the Model block, which is why Depth reads 1 here and
    // 2 after Inner is entered.
    ASSERT_TRUE(mox.EnterFieldBlock());
    EXPECT_STREQ(mox.ReadFieldString("Type", ""), "Mesh");
    EXPECT_EQ(mox.ReadFieldInt("Depth", 0), 1);
    ASSERT_TRUE(mox.FindField("Inner"));
    EXPECT_EQ(mox.GetFieldValueCount(), 0);
    ASSERT_TRUE(mox.EnterFieldBlock());
    EXPECT_EQ(mox.ReadFieldInt("Depth", 0), 2);
    EXPECT_FALSE(mox.FindField("Type"));
    EXPECT_TRUE(mox.LeaveFieldBlock());
    EXPECT_TRUE(mox.LeaveFieldBlock());
    // Leaving the block does not end Model. Ending it here is what lets the next search move on to
    // the sphere instead of finding the cube again.
    EXPECT_TRUE(mox.EndReadField());
    ASSERT_TRUE(mox.FindField("Model"));
    EXPECT_STREQ(mox.ReadValueString(), "Model::Sphere");
    ASSERT_TRUE(mox.EnterFieldBlock());
    EXPECT_EQ(mox.GetFieldCount(), 0);
    EXPECT_TRUE(mox.LeaveFieldBlock());
    mox.EndReadField();
    ASSERT_TRUE(mox.FindField("After"));
    EXPECT_FALSE(mox.FieldHasBlock());
    // A field without a block refuses to be entered but records no error, and the position does
    // not change: at the top level there is then nothing to leave either.
    EXPECT_FALSE(mox.EnterFieldBlock());
    EXPECT_EQ(mox.GetErrorCode(), -1);
    EXPECT_FALSE(mox.LeaveFieldBlock());
}

TEST(ZuMoxFields, DeepNestingReadsBack)
{
    ScratchDir dir;
    // One less than the limit is the deepest nesting that can be written; the write error table
    // below shows that one more block fails. Being constexpr, depth can be used in the lambda
    // without a capture.
    constexpr int depth = moxsdk_2005_08_beta1::ZuMoxMaxNestingLevels - 1;
    std::string bytes = Open(dir, [](ZuMox& mox) {
        for (int i = 0; i < depth; ++i) {
            mox.BeginField("Level");
            mox.WriteValueInt(i);
            mox.OpenFieldBlock();
        }
        mox.WriteIntField("Bottom", 1);
        for (int i = 0; i < depth; ++i)
            mox.EndFieldBlock();
    });
    ASSERT_FALSE(bytes.empty());
    MemoryMox file(bytes);
    ASSERT_TRUE(file.Open());
    for (int i = 0; i < depth; ++i) {
        // The field is left unended before its block is entered. The search for the next Level
        // then runs in the block just entered, so each round goes one level down.
        ASSERT_TRUE(file.mox.FindField("Level"));
        ASSERT_EQ(file.mox.ReadValueInt(), i);
        ASSERT_TRUE(file.mox.EnterFieldBlock()) << i;
    }
    EXPECT_EQ(file.mox.ReadFieldInt("Bottom", 0), 1);
}

// Blocks nested depth deep, each the one field "L" of its parent, in a file
// without header extension or sections.
std::string NestedFile(int depth)
{
    // Builds one block at the absolute file offset position, innermost first, because a header
    // must state where its block ends and that depends on the size of all it holds. A
    // std::function is used since a plain lambda could not call itself by name.
    std::function<std::string(int, std::uint32_t)> block = [&](int level, std::uint32_t position) {
        // Thirteen zero bytes end a list of fields; at the deepest level they are the whole
        // content.
        std::string null(13, '\0');
        if (level == depth)
            return null;
        // A field takes 14 bytes before its content: 4 for the end offset, 8 zero bytes, 1 for the
        // name length and 1 for the name "L".
        std::string inner = block(level + 1, position + 14);
        // The end counts the field's own content but not the 13 bytes that close the list it
        // stands in. With depth 1 the field starts at 27, its content at 41, and the end is 41 +
        // 13 = 54, in a file of 67 bytes.
        std::uint32_t end = position + 14 + static_cast<std::uint32_t>(inner.size());
        std::string header(reinterpret_cast<const char*>(&end), 4);
        return header + std::string(8, '\0') + "\x01L" + inner + null;
    };
    std::string bytes(moxsdk_2005_08_beta1::ZuMoxBinaryMagic, 20);
    bytes += std::string("\0\x1A\0", 3);
    int version = 6000;
    bytes += std::string(reinterpret_cast<const char*>(&version), 4);
    // The bytes put together so far, 20 + 3 + 4 = 27, are the offset of the first block.
    return bytes + block(0, static_cast<std::uint32_t>(bytes.size()));
}

TEST(ZuMoxFields, BlocksNestedTooDeepAreRefused)
{
    constexpr int levels = moxsdk_2005_08_beta1::ZuMoxMaxNestingLevels;
    // Goes deeper than the limit, so that the reader has to stop at its own bound and not at the
    // end of the nesting.
    MemoryMox file(NestedFile(levels + 5));
    ASSERT_TRUE(file.Open()) << file.mox.GetErrorText();
    int entered = 0;
    // Ends at the refused enter: the field is still found there, but its block is one level too
    // deep, which sets the error checked below.
    while (file.mox.FindField("L") && file.mox.EnterFieldBlock())
        ++entered;
    EXPECT_EQ(entered, levels - 1);
    EXPECT_EQ(file.mox.GetErrorCode(), ZuMox::eErrorCorrupted);
    // The refused block is current, so every enter still pairs with a leave.
    int left = 0;
    while (file.mox.LeaveFieldBlock())
        ++left;
    // One more than were entered, since the refused block has to be left too.
    EXPECT_EQ(left, levels);
}

TEST(ZuMoxFields, StringValuesStayValidWhileLaterOnesAreRead)
{
    ScratchDir dir;
    std::string bytes = Open(dir, [](ZuMox& mox) {
        mox.BeginField("Names");
        mox.WriteValueString("first");
        // The part before "::" is stored after the name, yet reads back in the order given here.
        // The stored form searched for below is 6 + 2 + 7 = 15 bytes long, a count that is spelled
        // out because it contains a zero.
        mox.WriteValueString("Texture::second");
        mox.WriteValueString("third");
        mox.EndField();
    });
    MemoryMox file(bytes);
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.mox.FindField("Names"));
    // All three pointers are taken before any text is compared. With one shared buffer, the first
    // two would show a later string.
    const char* a = file.mox.ReadValueString();
    const char* b = file.mox.ReadValueString();
    const char* c = file.mox.ReadValueString();
    EXPECT_STREQ(a, "first");
    EXPECT_STREQ(b, "Texture::second");
    EXPECT_STREQ(c, "third");
    // An object name is stored as name, 0, 1, type.
    EXPECT_NE(bytes.find(std::string("second\0\1Texture", 15)), std::string::npos);
}

// Writes that must fail, each with the text it leaves.
struct WriteErrorCase
{
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*write)(ZuMox&);
    // Compared in full, so a change of wording in ZuMox has to be made here as well.
    const char* text;
};

// Each entry makes exactly one kind of mistake on a fresh ZuMox, and all of them must end in
// eErrorInvalidData. The long name has 256 characters, one more than the single length byte of a
// binary field can state.
const WriteErrorCase s_writeErrors[] = {
    {"value before any field", [](ZuMox& m) { m.WriteValueInt(1); }, "Write field error : Field not opened"},
    {"block before any field", [](ZuMox& m) { m.OpenFieldBlock(); }, "Write field error : Field not opened"},
    {"field not ended",
     [](ZuMox& m) {
         m.BeginField("A");
         m.BeginField("B");
     },
     "Begin Field error last field not closed"},
    {"null text",
     [](ZuMox& m) {
         m.BeginField("A");
         m.WriteValueString(nullptr);
     },
     "Write field error : NULL value"},
    {"name too long", [](ZuMox& m) { m.BeginField(std::string(256, 'n').c_str()); },
     "Write field error : Field name too long"},
    {"blocks nested too deep",
     [](ZuMox& m) {
         // The last round opens one block more than DeepNestingReadsBack does, and that is the one
         // refused.
         for (int i = 0; i < moxsdk_2005_08_beta1::ZuMoxMaxNestingLevels; ++i) {
             m.BeginField("L");
             m.OpenFieldBlock();
         }
     },
     "Write field error : Blocks nested too deep"},
    {"closing the top level", [](ZuMox& m) { m.CloseFieldBlock(); }, "Write field error : No block opened"},
};

TEST(ZuMoxWriting, ErrorsAreStickyUntilCleared)
{
    for (const WriteErrorCase& c : s_writeErrors) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        // Nothing written after the failure reaches the file.
        auto write = [&](const char* name, bool more) {
            ZuMox mox;
            // With a fixed creation time the two files can be compared byte for byte.
            mox.SetCreationTime(FixedTime());
            EXPECT_TRUE(mox.FileCreateAt(dir.Path(name).c_str(), true, false, nullptr));
            c.write(mox);
            EXPECT_EQ(mox.GetErrorCode(), ZuMox::eErrorInvalidData);
            EXPECT_STREQ(mox.GetErrorText(), c.text);
            // The further field and the end of the section must have no effect, as the error is
            // still set.
            if (more) {
                mox.WriteIntField("Later", 1);
                mox.FinishSection();
            }
            mox.FileClose();
            // Closing the file neither clears the error nor replaces it with one of its own.
            EXPECT_STREQ(mox.GetErrorText(), c.text);
            return dir.ReadBytes(name);
        };
        EXPECT_EQ(write("a.mox", false), write("b.mox", true));

        ZuMox mox;
        c.write(mox);
        // Sets the error directly, so what follows does not depend on what the write recorded
        // without an open file.
        mox.GetError()->SetCodeAndText(ZuMox::eErrorInvalidData, c.text);
        // A pending error stops the creation before anything appears on disk; once it is cleared,
        // the same object can create the same file.
        EXPECT_FALSE(mox.FileCreateAt(dir.Path("f.mox").c_str(), true, false, nullptr));
        EXPECT_FALSE(dir.Exists("f.mox"));
        mox.GetError()->Clear();
        EXPECT_TRUE(mox.FileCreateAt(dir.Path("f.mox").c_str(), true, false, nullptr));
    }
}

// A file whose header extension states another version, opened for update.
std::string WithHeaderVersion(std::string bytes, int version)
{
    // The bytes in front of the number: the name length 10, the ten letters and the type letter I,
    // 12 in all.
    std::string field("\x0AMOXVersionI", 12);
    std::size_t at = bytes.find(field);
    if (at == std::string::npos)
        return std::string();
    // Overwrites the 4 bytes in place, so the file keeps its size and every offset in it stays
    // right.
    std::memcpy(&bytes[at + field.size()], &version, 4);
    return bytes;
}

TEST(ZuMoxValues, TimesFollowTheSectionVersion)
{
    ScratchDir dir;
    // One and a half seconds, which a double of seconds holds exactly, so the time can be compared
    // for equality in both stored forms.
    const ZuTime time(ZuTimeTicksPerSecond * 3 / 2);
    // 2000 and 2001 lie on either side of the change from a double to a 64-bit integer.
    for (int version : {2000, 2001, 6000}) {
        SCOPED_TRACE(version);
        std::string bytes = WithHeaderVersion(Open(dir, [](ZuMox&) {}), version);
        ASSERT_FALSE(bytes.empty());
        dir.WriteBytes("t.mox", bytes);
        {
            // The scope ends this ZuMox before the file is opened again for reading.
            ZuMox mox;
            ASSERT_TRUE(mox.FileOpen(dir.Path("t.mox").c_str(), false, false, nullptr)) << mox.GetErrorText();
            ASSERT_EQ(mox.GetVersion(), version);
            ASSERT_TRUE(mox.OpenNewSection(false));
            mox.BeginField("Time");
            mox.WriteValueTime(time);
            mox.WriteValueDouble(0.5);
            mox.EndField();
            mox.FileClose();
            ASSERT_EQ(mox.GetErrorCode(), -1) << mox.GetErrorText();
        }
        ZuMox mox;
        ASSERT_TRUE(mox.FileOpen(dir.Path("t.mox").c_str(), false, false, nullptr));
        ASSERT_EQ(mox.GetSectionCount(), 2);
        EXPECT_EQ(mox.GetSectionVersion(1), version);
        // Appended sections have their own count from 0: this is section 1 of the file, after the
        // one that Open wrote.
        ASSERT_TRUE(mox.OpenAppendedSection(0));
        ASSERT_TRUE(mox.FindField("Time"));
        EXPECT_EQ(mox.GetValueType(), version < 2001 ? 'D' : 'L');
        EXPECT_EQ(mox.ReadValueTime(), time);
        // A double of seconds reads as a time in every section.
        EXPECT_EQ(mox.ReadValueTime(), ZuTime(ZuTimeTicksPerSecond / 2));
    }
}

TEST(ZuMoxValues, ArraysReadInBulk)
{
    ScratchDir dir;
    std::string bytes = Open(dir, [](ZuMox& mox) {
        mox.BeginField("Doubles");
        for (int i = 0; i < 100; ++i)
            mox.WriteValueDouble(i + 0.5);
        mox.EndField();
        mox.BeginField("Floats");
        for (int i = 0; i < 3; ++i)
            mox.WriteValueFloat(i + 0.25f);
        mox.EndField();
    });
    for (const std::string& file : {bytes, BigEndianTwin(bytes).Convert()}) {
        MemoryMox mox(file);
        ASSERT_TRUE(mox.Open());
        double d[102];
        ASSERT_TRUE(mox.mox.FindField("Doubles"));
        // Takes one value singly, so that the bulk read has to start in the middle of the array.
        EXPECT_EQ(mox.mox.ReadValueDouble(), 0.5);
        // Asks for 101 values with 99 left: d[0] to d[98] get 1.5 to 99.5, and the two places
        // beyond are filled with zeros.
        mox.mox.ReadValueDoubles(d, 101);
        EXPECT_EQ(d[0], 1.5);
        EXPECT_EQ(d[98], 99.5);
        EXPECT_EQ(d[99], 0.0);
        EXPECT_EQ(d[100], 0.0);
        EXPECT_EQ(mox.mox.GetRemainingValueCount(), 0);
        float f[4];
        const float defaults[4] = {9, 9, 9, 9};
        // The field is there with three values, so the fourth place becomes 0 and not the default
        // 9.
        EXPECT_TRUE(mox.mox.ReadFieldFloatArray("Floats", f, defaults, 4));
        EXPECT_EQ(f[2], 2.25f);
        EXPECT_EQ(f[3], 0.0f);
        // Doubles read as floats, floats as doubles.
        mox.mox.ResetFieldBlock();
        // Works on the first two of the 100 values only; asking for fewer than a field holds is
        // fine. Floats can be read a second time because of the reset above.
        EXPECT_TRUE(mox.mox.ReadFieldFloatArray("Doubles", f, defaults, 2));
        EXPECT_EQ(f[1], 1.5f);
        EXPECT_TRUE(mox.mox.ReadFieldDoubleArray("Floats", d, nullptr, 2));
        EXPECT_EQ(d[1], 1.25);
    }
}

TEST(ZuMoxAscii, WritesFieldsAsText)
{
    ScratchDir dir;
    ZuMox mox;
    mox.SetCreationTime(FixedTime());
    // The second argument selects the form: false gives text, where the other tests pass true for
    // binary.
    ASSERT_TRUE(mox.FileCreateAt(dir.Path("a.mox").c_str(), false, false, nullptr));
    mox.BeginField("Lcl Translation");
    mox.WriteValueFloat(1.5f);
    mox.WriteValueFloat(2.0f);
    mox.WriteValueFloat(0.0f);
    mox.WriteValueString("x, y");
    mox.WriteValueChar('c');
    mox.OpenFieldBlock();
    mox.WriteComment(" note");
    mox.BeginField("Many");
    // Forty values make the line too long, which forces the break examined below.
    for (int i = 0; i < 40; ++i)
        mox.WriteValueDouble(0.1 * i);
    mox.EndField();
    mox.EndFieldBlock();
    mox.FileClose();
    ASSERT_EQ(mox.GetErrorCode(), -1) << mox.GetErrorText();
    std::string text = dir.ReadBytes("a.mox");
    EXPECT_EQ(text.rfind("; MOX 6.0.0 project file\n", 0), 0u);
    EXPECT_NE(text.find("\"Lcl Translation\": 1.5,2,0, \"x, y\",c {\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n    ; note\n"), std::string::npos);
    std::size_t many = text.find("    Many: 0,0.1,");
    ASSERT_NE(many, std::string::npos);
    // The line is measured with its own indent. The block is at depth 1, so the continuation
    // starts with 1 x 1 + 4 = 5 blanks, and the comma comes after the break, not before it.
    std::size_t lineEnd = text.find('\n', many);
    EXPECT_LE(lineEnd - many, 130u);
    // The continuation indent is depth x depth + 4 blanks.
    EXPECT_EQ(text.compare(lineEnd + 1, 6, "     ,"), 0) << text.substr(many, 300);
    EXPECT_NE(text.find("\n}\n"), std::string::npos);
}

TEST(ZuMoxAscii, QuotesNamesThatNeedIt)
{
    // Blanks, colons and semicolons call for quotes. A quote already present at one end gets only
    // its partner, a fully quoted name stays as it is, and an empty name gets none.
    const char* cases[][2] = {
        {"Plain", "Plain"}, {"Two words", "\"Two words\""}, {"a:b", "\"a:b\""}, {"\"open", "\"open\""},
        {"close\"", "\"close\""}, {"\"both\"", "\"both\""}, {"", ""}, {"semi;colon", "\"semi;colon\""},
    };
    for (auto& c : cases)
        EXPECT_STREQ(ZuMox::QuoteName(c[0]), c[1]);
}

}  // namespace
