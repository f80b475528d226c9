/*
 * Exercises the text form of ZuMox files: how lines become fields, how numbers and times are read,
 * how a header extension sets the version and how nested blocks are scanned. Many tests turn a
 * parsed file into one string, with DumpText or DumpFields, and compare strings; a file that does
 * not open yields its error text in the same place. Round trips send one Field tree through both
 * encodings. The nesting tests set scan limits through AsciiLimits, so a file must be parsed while
 * that object lives.
 */
#include "io/ZuMox.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "MoxFixture.h"
#include "io/ZuMoxFieldList.h"
#include "io/ZuMoxHeaderInfo.h"

using moxsdk_2005_08_beta1::ZuMox;
using moxsdk_2005_08_beta1::ZuMoxFieldList;
using moxsdk_2005_08_beta1::ZuMoxHeaderInfo;
using namespace moxtest;

namespace {

// Gives version 6000, which the header tests expect where no extension block replaces it.
const std::string s_header = "; MOX 6.0.0 project file\n";

// Every field of the current block in the order of the name index, each
// instance as its name, its values in brackets and its block in braces.
std::string DumpBlock(ZuMox& mox)
{
    std::string out;
    // Index order is not file order: a text with Text before Next dumps as "Next[1] Text[...]".
    // Expected strings have to be written that way.
    for (int i = 0; i < mox.GetFieldCount(); ++i) {
        std::string name = mox.GetFieldName(i);
        for (int k = 0; k < mox.GetFieldInstanceCount(name.c_str()); ++k) {
            EXPECT_TRUE(mox.SelectField(i, k));
            // The string starts empty in each nested call, so fields are parted by one blank and a
            // block has none after its opening brace.
            if (!out.empty())
                out += ' ';
            out += name;
            for (int v = mox.GetFieldValueCount(); v > 0; --v)
                out += std::string("[") + mox.ReadValueString() + "]";
            if (mox.FieldHasBlock()) {
                // Enter and leave enclose the recursion, so the reader is back on this field
                // before EndReadField and the next instance.
                EXPECT_TRUE(mox.EnterFieldBlock());
                out += "{" + DumpBlock(mox) + "}";
                EXPECT_TRUE(mox.LeaveFieldBlock());
            }
            mox.EndReadField();
        }
    }
    return out;
}

std::string DumpText(const std::string& text)
{
    MemoryMox file(text);
    // The error becomes the result, which lets a table case expect a refused file in the same
    // column as a parsed one.
    if (!file.Open())
        return std::string("not opened: ") + file.mox.GetErrorText();
    EXPECT_FALSE(file.mox.IsBinary());
    return DumpBlock(file.mox);
}

// A field tree with typed values, written through both encodings and read
// back by the types it was written with.
struct Value
{
    // Also tells which member holds the value: integer for C, I, L and T, number for F and D, text
    // for S.
    char type;  // C I L F D S, or T for a time
    std::int64_t integer = 0;
    double number = 0;
    std::string text;
};

struct Field
{
    std::string name;
    std::vector<Value> values = {};
    // Kept apart from children, so a field with an empty block differs from a field with no block.
    bool block = false;
    std::vector<Field> children = {};
};

// The letter defaults to a plain int; characters, 64-bit numbers and times pass their own and
// share the integer member.
Value I(std::int64_t v, char type = 'I')
{
    return Value{type, v, 0, ""};
}
Value N(double v, char type = 'D')
{
    return Value{type, 0, v, ""};
}
Value S(const std::string& v)
{
    return Value{'S', 0, 0, v};
}

std::vector<Field> RichContent()
{
    // Extremes of each type stand next to texts that hold the format's own signs, such as commas,
    // braces, semicolons and colons. Repeat occurs twice to check that instances keep their order.
    std::vector<Field> fields = {
        {"Int", {I(0), I(INT32_MIN), I(INT32_MAX)}},
        {"Int64", {I(INT64_MIN, 'L'), I(INT64_MAX, 'L')}},
        {"Char", {I('x', 'C'), I('7', 'C')}},
        {"Float", {N(1.5, 'F'), N(2, 'F'), N(0, 'F'), N(-1.5e-3f, 'F'), N(1e20f, 'F'), N(0.1f, 'F'), N(3.4028234e38f, 'F')}},
        {"Double", {N(3.14159265358979), N(0.1), N(-2.5e-300), N(1e300), N(123456789012345.0)}},
        {"String", {S("plain"), S("with, comma"), S("{braces}"), S("semi; colon"), S("at@sign"), S("Model::Cube"), S(""),
                    S("tab\there"), S("100%")}},
        {"Lcl Translation", {N(0), N(1.25), N(-3)}},
        {"a:b", {I(1)}},
        {"at@name, with comma", {I(2)}},
        {"Time", {I(123456789, 'T'), I(-5, 'T')}},
        {"Repeat", {I(1)}},
        {"Repeat", {I(2)}},
        {"Nothing", {}},
        {"Mixed", {I(7), S("seven"), N(7.5), I('7', 'C'), N(0.25, 'F')}},
    };
    Field many{"Many", {}};
    // Forty values of eight characters make some 360 characters with their commas, a long list for
    // one field.
    for (int i = 0; i < 40; ++i)
        many.values.push_back(N(123456.5 + i));
    fields.push_back(many);
    Field deep{"Deeper", {}, true, {{"Deepest", {I(3)}}}};
    Field nested{"Nested", {}, true, {{"Deep", {S("value")}}, deep}};
    Field model{"Model", {S("Model::Cube")}, true, {{"Type", {S("Mesh")}}, {"Vertices", {}}, nested}};
    // Index 1 is Vertices, so the order of the children above matters. The values run from -2 to
    // 3.5 in steps of 0.5.
    for (int i = 0; i < 12; ++i)
        model.children[1].values.push_back(N(i * 0.5 - 2));
    fields.push_back(model);
    fields.push_back({"Empty Block", {}, true});
    return fields;
}

void WriteFields(ZuMox& mox, const std::vector<Field>& fields)
{
    for (const Field& field : fields) {
        // A comment goes before each field, nested ones included, and must leave no trace in what
        // is read back.
        mox.WriteComment(" ignored by the reader");
        mox.BeginField(field.name.c_str());
        for (const Value& v : field.values) {
            switch (v.type) {
            case 'C':
                mox.WriteValueChar(static_cast<char>(v.integer));
                break;
            case 'I':
                mox.WriteValueInt(static_cast<int>(v.integer));
                break;
            case 'L':
                mox.WriteValueInt64(v.integer);
                break;
            case 'T':
                mox.WriteValueTime(ZuTime(v.integer));
                break;
            case 'F':
                mox.WriteValueFloat(static_cast<float>(v.number));
                break;
            case 'D':
                mox.WriteValueDouble(v.number);
                break;
            default:
                mox.WriteValueString(v.text.c_str());
            }
        }
        if (field.block) {
            // The block comes after the field's values and is closed before the field ends; the
            // recursion writes the children in between.
            mox.OpenFieldBlock();
            WriteFields(mox, field.children);
            mox.CloseFieldBlock();
        }
        mox.EndField();
    }
}

std::string Format(const char* format, auto value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The tree as text; with mox, as read back through it.
std::string DumpFields(const std::vector<Field>& fields, ZuMox* mox)
{
    std::string out;
    for (const Field& field : fields) {
        out += field.name + ":";
        // Repeat is looked up twice by the same name. As each field is ended below, the second
        // lookup has to move on to the second instance, or the value 1 would show up twice.
        if (mox && !mox->FindField(field.name.c_str()))
            return out + " missing";
        // The count comes from the reader, while the loop follows the tree, so a lost or added
        // value shows in the text even if the values compared are equal.
        out += std::to_string(mox ? mox->GetFieldValueCount() : static_cast<int>(field.values.size()));
        for (const Value& v : field.values) {
            out += ' ';
            switch (v.type) {
            case 'C':
                // The cast keeps both branches a char; without it the character would be appended
                // from a wider integer type.
                out += mox ? mox->ReadValueChar() : static_cast<char>(v.integer);
                break;
            case 'I':
                out += std::to_string(mox ? mox->ReadValueInt() : v.integer);
                break;
            case 'L':
                out += std::to_string(mox ? mox->ReadValueInt64() : v.integer);
                break;
            case 'T':
                out += std::to_string(mox ? mox->ReadValueTime().Get() : v.integer);
                break;
            case 'F':
                // Nine significant digits tell two different floats apart and seventeen do the
                // same for doubles, so equal texts here mean equal numbers without rounding hiding
                // a difference.
                out += Format("%.9g", mox ? mox->ReadValueFloat() : static_cast<float>(v.number));
                break;
            case 'D':
                out += Format("%.17g", mox ? mox->ReadValueDouble() : v.number);
                break;
            default:
                out += "\"" + (mox ? std::string(mox->ReadValueString()) : v.text) + "\"";
            }
        }
        if (field.block) {
            // The block is entered only when reading; without a reader the same recursion just
            // prints the children.
            if (mox && !mox->EnterFieldBlock())
                return out + " no block";
            out += " {" + DumpFields(field.children, mox) + "}";
            if (mox)
                mox->LeaveFieldBlock();
        }
        if (mox)
            mox->EndReadField();
        out += "\n";
    }
    return out;
}

std::string WriteContent(const ScratchDir& dir, bool binary, const std::vector<Field>& fields)
{
    FileRecipe recipe;
    recipe.binary = binary;
    // The tree is captured by reference, which holds because the recipe does not outlive this
    // call.
    recipe.sections.push_back([&fields](ZuMox& mox) { WriteFields(mox, fields); });
    return WriteFile(dir, recipe, binary ? "content.mox" : "content.txt");
}

std::string ReadContent(const std::string& bytes, const std::vector<Field>& fields)
{
    MemoryMox file(bytes);
    if (!file.Open())
        return std::string("not opened: ") + file.mox.GetErrorText();
    // Reads by the types in the tree, not by those the file reports, since ascii values are
    // reported as texts.
    return DumpFields(fields, &file.mox);
}

TEST(ZuMoxAsciiReading, LinesBecomeFieldsAndValues)
{
    // The expected strings record some less obvious rules. A line that starts with a comma goes on
    // with the values before it. A word without a colon is a value, so "B {" gives its block to
    // the field A above. A field followed by a closing brace on its own line is dropped, which
    // leaves "A{}" for "B: 1 }".
    const struct
    {
        const char* what;
        std::string text;
        std::string fields;
    } cases[] = {
        {"commas", "Name: 1,2,3\n", "Name[1][2][3]"},
        {"blanks and tabs", "Name: 1 2\t3\n", "Name[1][2][3]"},
        {"quoted comma and blank", "Name: \"a, b\",\"\"\n", "Name[a, b][]"},
        {"empty quotes alone", "Name: \"\"\n", "Name[]"},
        {"no values", "Name:\n", "Name"},
        {"blank in a name", "Lcl Translation: 0,0,0\n", "Lcl Translation[0][0][0]"},
        {"blanks before the colon", "Lcl  Translation  : 1\n", "Lcl  Translation[1]"},
        {"quoted name", "\"a:b; c\": 1\n", "a:b; c[1]"},
        {"brace in a text", "Text: \"{not a block}\"\nNext: 1\n", "Next[1] Text[{not a block}]"},
        {"comment between fields", "A: 1\n; comment\n\n   ; indented\nB: 2\n", "A[1] B[2]"},
        {"last line without line end", "A: 1,2", "A[1][2]"},
        {"instances in file order", "A: 1\nB: 0\nA: 2\n", "A[1] A[2] B[0]"},
        {"nested blocks", "A: x {\n    B: 1 {\n        C: 2\n    }\n    D: 3\n}\nE: 4\n",
         "A[x]{B[1]{C[2]} D[3]} E[4]"},
        {"block without values", "A: {\n}\n", "A{}"},
        {"values wrapped onto the next line", "A: 1,2\n     ,3\nB: 4\n", "A[1][2][3] B[4]"},
        {"unterminated quote ends with its line", "A: \"open, text\nB: 2\n", "A[open, text] B[2]"},
        {"at-sign is no block offset", "A: 12@ 3\n", "A[3]"},
        {"stray closing brace ends the block", "A: 1\n}\nB: 2\n", "A[1]"},
        // A text that ends inside a block, a quoted text or a list of values
        // is what is left of a longer file.
        {"unclosed block", "A: {\n B: 1\n", "not opened: File is corrupted "},
        {"unclosed quote at the end", "A: 1\nB: \"open", "not opened: File is corrupted "},
        {"values that stop after a comma", "A: 1,\n", "not opened: File is corrupted "},
        {"values before any name", "1, 2\nA: 3\n", "A[3]"},
        {"a word without a colon is a value", "A: 1\nB {\n}\n", "A[1][B]{}"},
        {"text before a closing brace is dropped", "A: {\nB: 1 }\nC: 2\n", "A{} C[2]"},
        {"crlf", "A: 1,2\r\nB: {\r\n  C: \"x\"\r\n}\r\nD: 3\r\n", "A[1][2] B{C[x]} D[3]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DumpText(s_header + c.text), c.fields);
    }
}

TEST(ZuMoxAsciiReading, LongLinesAreReadWhole)
{
    // Far past one read of the line assembler: no value is split.
    std::string line = "Long: ";
    // From index 2148 on the products exceed INT32_MAX, which is why they are read as 64-bit
    // numbers below. The last two thousand have ten digits each and alone bring the line past
    // 20000 characters.
    for (int i = 0; i < 3000; ++i)
        line += (i ? "," : "") + std::to_string(i * 1000003LL);
    std::string text = s_header + line + "\nNext: \"" + std::string(20000, 'x') + "\"\n";
    // Guards the test itself: with a shorter line the checks below could pass without a long read.
    ASSERT_GT(line.size(), 20000u);
    MemoryMox file(text);
    ASSERT_TRUE(file.Open());
    ZuMox& mox = file.mox;
    ASSERT_TRUE(mox.FindField("Long"));
    ASSERT_EQ(mox.GetFieldValueCount(), 3000);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(mox.ReadValueInt64(), i * 1000003LL) << i;
    EXPECT_EQ(std::string(mox.ReadFieldString("Next", "")), std::string(20000, 'x'));
}

TEST(ZuMoxAsciiReading, NumbersReadInTheirTypes)
{
    MemoryMox file(s_header +
                   "N: 42, -7, 1.5e2, 12abc, abc, +5, 99999999999, -99999999999999999999, 1e400, -1e400, 1e-400, "
                   "2e-40, 0x10, inf\n");
    ASSERT_TRUE(file.Open());
    ZuMox& mox = file.mox;
    ASSERT_TRUE(mox.FindField("N"));
    // Reads the first eight values only. Conversion stops at the first character that does not
    // belong to an integer, so 1.5e2 gives 1 and 12abc gives 12; abc gives 0, and numbers out of
    // range stop at the limits of int.
    const int ints[] = {42, -7, 1, 12, 0, 5, INT32_MAX, INT32_MIN};
    for (int expected : ints)
        EXPECT_EQ(mox.ReadValueInt(), expected);
    // Finding the field again without ending it goes back to its first value.
    ASSERT_TRUE(mox.FindField("N"));
    // Here 1.5e2 is 150. Overflow gives infinity with its sign, 1e-400 falls to 0, and 0x10 is no
    // hexadecimal number but a 0 followed by other text.
    const double doubles[] = {42, -7, 150, 12, 0, 5, 99999999999.0, -1e20, HUGE_VAL, -HUGE_VAL, 0, 2e-40, 0, HUGE_VAL};
    for (double expected : doubles)
        EXPECT_EQ(mox.ReadValueDouble(), expected);
    // A float has no room for 2e-40 but as a denormal: it reads as 0.
    ASSERT_TRUE(mox.FindField("N"));
    const float floats[] = {42, -7, 150, 12, 0, 5, 99999999999.0f, -1e20f, HUGE_VALF, -HUGE_VALF, 0, 0};
    for (float expected : floats)
        EXPECT_EQ(mox.ReadValueFloat(), expected);
    ASSERT_TRUE(mox.FindField("N"));
    const std::int64_t int64s[] = {42, -7, 1, 12, 0, 5, 99999999999LL, INT64_MIN};
    for (std::int64_t expected : int64s)
        EXPECT_EQ(mox.ReadValueInt64(), expected);
    // Every ascii value is a text.
    EXPECT_EQ(mox.GetValueType(), 'S');
    // Eight values have been taken, so the next one is 1e400 and its first character is 1.
    EXPECT_EQ(mox.ReadValueChar(), '1');
    // Starts at -1 so that the 0 checked below must have been set by the call. Text values give no
    // raw bytes.
    int length = -1;
    EXPECT_EQ(mox.ReadValueBytes(&length), nullptr);
    EXPECT_EQ(length, 0);
}

TEST(ZuMoxAsciiRoundTrip, BothEncodingsReadBackTheSameContent)
{
    ScratchDir dir;
    std::vector<Field> fields = RichContent();
    // Made from the tree without a reader, this is the reference for all three readings below.
    std::string written = DumpFields(fields, nullptr);
    std::string binary = WriteContent(dir, true, fields);
    std::string ascii = WriteContent(dir, false, fields);
    ASSERT_FALSE(binary.empty());
    ASSERT_FALSE(ascii.empty());
    EXPECT_EQ(ReadContent(binary, fields), written);
    EXPECT_EQ(ReadContent(ascii, fields), written) << ascii;
    // Line ends as another platform writes them.
    std::string crlf;
    // No text in the tree holds a line feed, so this changes line ends and nothing inside a value.
    for (char c : ascii)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ReadContent(crlf, fields), written);
}

TEST(ZuMoxAsciiHeader, ExtensionIsTheFirstFieldWithABlock)
{
    // A version of 6000 means the extension was passed over and the header line counted. An
    // extension that is found but names no version gives 0, not the header's version.
    const struct
    {
        const char* what;
        std::string text;
        int version;
    } cases[] = {
        {"first field", "MOXHeaderExtension: {\n    MOXVersion: 5800\n}\n", 5800},
        {"without a version", "MOXHeaderExtension: {\n    MOXHeaderVersion: 1003\n}\n", 0},
        {"not the first field", "Other: 1\nMOXHeaderExtension: {\n    MOXVersion: 5800\n}\n", 6000},
        {"name differs in case", "moxheaderextension: {\n    MOXVersion: 5800\n}\n", 6000},
        {"first block of another field", "Other: {\n}\nMOXHeaderExtension: {\n    MOXVersion: 5800\n}\n", 6000},
        {"values before the block", "MOXHeaderExtension: 1, \"x\" {\n    MOXVersion: 5000\n}\n", 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryMox file(s_header + c.text);
        // Leaves the first section unopened, so the version checked next is known before
        // OpenFirstSection is called.
        ASSERT_TRUE(file.Open(false));
        EXPECT_EQ(file.mox.GetVersion(), c.version);
        // The one section starts at the text's start and holds the extension too.
        ASSERT_TRUE(file.mox.OpenFirstSection());
        EXPECT_TRUE(file.mox.FindField("MOXHeaderExtension"));
        EXPECT_EQ(file.mox.GetSectionVersion(0), c.version);
    }
}

TEST(ZuMoxAsciiHeader, HeaderInfoRoundTrips)
{
    ScratchDir dir;
    ZuMox writer;
    writer.SetCreationTime(FixedTime());
    ZuMoxHeaderInfo info;
    info.m_version = 5800;
    // Marks the camera resolution fields below as set; the reader reports the same flag back.
    info.m_cameraResolutionPresent = true;
    info.m_cameraName = "Producer Perspective";
    info.m_cameraResolutionMode = "Custom";
    info.m_cameraResolutionWidth = 640;
    info.m_cameraResolutionHeight = 480;
    ASSERT_TRUE(writer.FileCreateAt(dir.Path("h.mox").c_str(), false, false, &info));
    writer.WriteIntField("Payload", 1);
    writer.FileClose();
    // Checked after closing, so an error left by the creation, the field or the close itself is
    // noticed. No error is -1.
    ASSERT_EQ(writer.GetErrorCode(), -1);

    ZuMox mox;
    ZuMoxHeaderInfo read;
    ASSERT_TRUE(mox.FileOpen(dir.Path("h.mox").c_str(), false, true, &read)) << mox.GetErrorText();
    EXPECT_FALSE(mox.IsBinary());
    EXPECT_EQ(mox.GetVersion(), 5800);
    EXPECT_TRUE(read.m_cameraResolutionPresent);
    EXPECT_STREQ(read.m_cameraName, "Producer Perspective");
    EXPECT_STREQ(read.m_cameraResolutionMode, "Custom");
    EXPECT_EQ(read.m_cameraResolutionWidth, 640);
    EXPECT_EQ(read.m_cameraResolutionHeight, 480);
    // The info passed to the writer sets no time stamp: this one comes from SetCreationTime, and
    // it appears both in the header info and in the CreationTime field read below.
    EXPECT_TRUE(read.m_timeStampPresent);
    EXPECT_EQ(read.m_creationTime.year, 2005);
    EXPECT_EQ(read.m_creationTime.millisecond, 250);
    EXPECT_STREQ(read.m_creator, "MOX SDK/MOX Plugins build Mon 08/01/2005");
    EXPECT_EQ(mox.ReadFieldInt("Payload", 0), 1);
    EXPECT_STREQ(mox.ReadFieldString("CreationTime", ""), "2005-08-01 13:37:42:250");
}

TEST(ZuMoxAsciiReading, TimesFollowTheSectionVersion)
{
    const struct
    {
        const char* header;
        // Under the 2.0 header the text counts seconds, so 1.5 is one and a half times
        // ZuTimeTicksPerSecond. Under the other two it counts ticks and is read as 1.
        ZuTime time;
    } cases[] = {
        {"; MOX 2.0 project file\n", ZuTime(ZuTimeTicksPerSecond * 3 / 2)},
        // Ticks are whole numbers: the text is read as far as it is one.
        {"; Pictrum 2.7 project file\n", ZuTime(1)},
        {"; MOX 6.0.0 project file\n", ZuTime(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        MemoryMox file(std::string(c.header) + "Time: 1.5\n");
        ASSERT_TRUE(file.Open());
        EXPECT_EQ(file.mox.ReadFieldTime("Time"), c.time);
    }
}

// Numbers keep the C locale's form under a process locale whose decimal
// separator is a comma, as a host may set it.
TEST(ZuMoxAsciiLocale, NumbersIgnoreTheProcessLocale)
{
    ScratchDir dir;
    const char* previous = std::getenv("LOCPATH");
    // Copied, because the pointer from getenv may not survive the setenv below.
    std::string saved = previous ? previous : "";
    bool installed = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    if (!installed) {
        // Built into the scratch folder when the system lacks it.
        std::string command = "localedef -i de_DE -f UTF-8 '" + dir.Path("de_DE.UTF-8") + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            // LOCPATH makes the C library look for locales in the scratch folder, where localedef
            // has just put this one.
            setenv("LOCPATH", dir.Root().c_str(), 1);
            installed = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        }
    }
    if (!installed)
        GTEST_SKIP() << "no locale with a decimal comma";
    char probe[16];
    // Shows that the locale really prints a comma; otherwise the checks below would prove nothing.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");

    ZuMox writer;
    // Results are only collected while the locale is changed. A failing ASSERT returns at once and
    // would leave the comma locale to the tests that run later in this process.
    bool created = writer.FileCreate(dir.Path("l.mox").c_str(), false, false, nullptr);
    writer.BeginField("Numbers");
    writer.WriteValueFloat(1.5f);
    writer.WriteValueDouble(-2.25e-5);
    writer.WriteValueInt(-12);
    writer.EndField();
    writer.FileClose();
    ZuMox mox;
    bool opened = mox.FileOpen(dir.Path("l.mox").c_str(), false, true, nullptr);
    bool found = mox.FindField("Numbers");
    float f = mox.ReadValueFloat();
    double d = mox.ReadValueDouble();
    int i = mox.ReadValueInt();
    std::setlocale(LC_NUMERIC, "C");
    // The null pointer tells an unset variable from an empty one, so the environment goes back to
    // just what it was.
    if (previous)
        setenv("LOCPATH", saved.c_str(), 1);
    else
        unsetenv("LOCPATH");

    ASSERT_TRUE(created && opened && found);
    // Checks the written text itself: a writer and a reader that both used the comma would still
    // agree with each other.
    EXPECT_NE(dir.ReadBytes("l.mox").find("Numbers: 1.5,-2.25e-05,-12\n"), std::string::npos);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -2.25e-5);
    EXPECT_EQ(i, -12);
}

// Nested ascii blocks: each list passes over its nested blocks by the ends
// that earlier scans found, which must read exactly as scanning through them.

// The limits of the ascii lists parsed while it lives.
class AsciiLimits
{
public:
    // Sets the room for kept block ends and the budget for scanning nested bytes, both in bytes;
    // -1 stands for the default. The destructor goes back to the defaults and not to earlier
    // values, so one of these must not be placed inside the life of another.
    AsciiLimits(std::int64_t blockEndBytes, std::int64_t nestedScanBytes)
    {
        ZuMoxFieldList::SetAsciiLimits(blockEndBytes, nestedScanBytes);
    }
    ~AsciiLimits() { ZuMoxFieldList::SetAsciiLimits(-1, -1); }
};

// Takes the scan budget out of play, so a comparison of readings is not cut short by a refusal.
constexpr std::int64_t s_unbounded = INT64_MAX;

// The text dumped with the block ends kept, with none kept (every list scans
// through its nested blocks) and with room for two only.
struct ThreeReadings
{
    std::string kept, none, two;
};

ThreeReadings ReadThreeWays(const std::string& text)
{
    ThreeReadings out;
    {
        // Each reading has its own scope: the limits must be in force before DumpText parses and
        // gone before the next ones are set.
        AsciiLimits limits(-1, s_unbounded);
        out.kept = DumpText(text);
    }
    {
        AsciiLimits limits(0, s_unbounded);
        out.none = DumpText(text);
    }
    {
        // Two ends fit in 32 bytes, so 16 bytes are counted for each.
        AsciiLimits limits(32, s_unbounded);
        out.two = DumpText(text);
    }
    return out;
}

TEST(ZuMoxAsciiNesting, BlocksPassedOverReadAsScannedThrough)
{
    // What follows a closing brace on its line belongs to the enclosing block, so "} D: 2" starts
    // a field there. A semicolon in that place starts no comment: its words become values of the
    // field just closed. After an opening brace it does start one, and braces in it do not count.
    const struct
    {
        const char* what;
        std::string text;
        std::string fields;
    } cases[] = {
        {"tail after a closing brace on a later line",
         "A: {\n  B: {\n    C: {\n      X: 1\n    }\n  } D: 2, \"}\"\n} E: 3\nF: 4\n", "A{B{C{X[1]}} D[2][}]} E[3] F[4]"},
        {"block on one line with a tail", "A: {\n  B: { C: { D: 1 } } E: 2\n}\n", "A{B{C{}} E[2]}"},
        {"blocks opened on one line, closed on the next", "A: { B: { C: { D: 1\n} } E: 2\n} F: 3\n",
         "A{B{C{D[1]}} E[2]} F[3]"},
        {"quotes holding braces", "A: {\n  B: \"{\" {\n    C: \"}}\" {\n      D: 1\n    }\n  } E: \"{\"\n}\n",
         "A{B[{]{C[}}]{D[1]}} E[{]}"},
        {"unterminated quote on the line of a closing brace",
         "A: {\n  B: {\n    C: {\n    }\n  } E: \"{ open\n  F: 1\n}\nG: 2\n", "A{B{C{}} E[{ open] F[1]} G[2]"},
        {"semicolon after a closing brace is no comment", "A: {\n  B: {\n    C: {\n    }\n  } ; not a comment\n}\n",
         "A{B[;][not][a][comment]{C{}}}"},
        {"comment after the brace a list starts at", "A: { ; {\n  B: {\n    C: {\n    }\n  }\n}\n}\nD: 1\n",
         "A{B{C{}}} D[1]"},
        {"unclosed blocks", "A: {\n  B: {\n    C: {\n      D: 1\n", "not opened: File is corrupted "},
        {"stray closing brace after a block", "A: {\n  B: {\n    C: {\n    }\n  }}\n  E: 1\n}\nF: 2\n",
         "A{B{C{}}} E[1]"},
        {"comment lines inside", "A: {\n; }\n  B: {\n  ; {\n    C: {\n    }\n  }\n  D: 1\n}\n", "A{B{C{}} D[1]}"},
        {"crlf", "A: {\r\n  B: {\r\n    C: {\r\n    }\r\n  } D: 1\r\n}\r\nE: 2\r\n", "A{B{C{}} D[1]} E[2]"},
        {"siblings, each with a nested block",
         "A: {\n  B: 1 {\n    C: {\n    }\n  }\n  B: 2 {\n    C: {\n      D: 3\n    }\n  }\n}\n",
         "A{B[1]{C{}} B[2]{C{D[3]}}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ThreeReadings read = ReadThreeWays(s_header + c.text);
        // All three readings are held against the written string and not just against each other,
        // so a mistake they share is noticed too.
        EXPECT_EQ(read.kept, c.fields);
        EXPECT_EQ(read.none, c.fields);
        EXPECT_EQ(read.two, c.fields);
    }
}

// Texts of nested fields with tails after braces, comments, quotes holding
// braces, unterminated quotes, stray braces and mixed line ends.
class NestedTextMaker
{
public:
    // A fixed seed repeats the same texts from run to run, so a failure can be seen again.
    explicit NestedTextMaker(unsigned seed) : m_random(seed) {}

    std::string Make()
    {
        std::string text = s_header;
        // The depth limit lies between 2 and 9.
        Block(text, 0, 2 + Pick(8));
        return text;
    }

private:
    // Gives 0 to count - 1; count must be above zero.
    int Pick(int count) { return static_cast<int>(m_random() % static_cast<unsigned>(count)); }
    // One time in six there is no line end but a blank, so what follows stays on the same line and
    // whole blocks can end up on one line.
    const char* LineEnd() { return Pick(6) == 0 ? " " : Pick(4) == 0 ? "\r\n" : "\n"; }

    void Block(std::string& text, int depth, int deepest)
    {
        static const char* const names[] = {"A", "B", "Lcl T", "\"q{\"", "C"};
        static const char* const afterOpen[] = {" ; tail {", " ;", " \"}\"", " D: 1"};
        static const char* const afterClose[] = {" E: 2", " ; x", " F: {G: 1} H: 3", " \"{\" I: 4", "}", " J: {"};
        // Zero to four fields, so blocks may be empty, and so may the whole text.
        for (int fields = Pick(5); fields > 0; --fields) {
            if (Pick(8) == 0)
                text += "; comment { \"\n";
            text += std::string(static_cast<std::size_t>(Pick(3)), ' ') + names[Pick(5)] + ": ";
            // Up to two values, with or without a comma before them. Some are quoted texts holding
            // braces and some are quotes left open.
            for (int v = Pick(3); v > 0; --v)
                text += std::string(Pick(2) ? "," : "") + (Pick(4) == 0 ? "\"a{b}\"" : Pick(6) == 0 ? "\"x" : "7");
            // The depth limit ends the recursion; above it, one field in three has no block
            // either.
            if (depth == deepest || Pick(3) == 0) {
                text += LineEnd();
                continue;
            }
            text += " {";
            int noise = Pick(12);
            // Four of twelve picks add a tail from the table and the others add none. After the
            // closing brace it is six of ten.
            if (noise < 4)
                text += afterOpen[noise];
            text += LineEnd();
            Block(text, depth + 1, deepest);
            text += "}";
            noise = Pick(10);
            if (noise < 6)
                text += afterClose[noise];
            text += LineEnd();
        }
    }

    std::mt19937 m_random;
};

TEST(ZuMoxAsciiNesting, MadeUpTextsReadAsScannedThrough)
{
    NestedTextMaker maker(20050801);
    int nested = 0;
    for (int i = 0; i < 1500; ++i) {
        std::string text = maker.Make();
        ThreeReadings read = ReadThreeWays(text);
        // The reading that keeps no ends is the reference here, as a made-up text has no expected
        // string. Stray or unclosed braces may keep a text from opening; the error texts are
        // compared then.
        ASSERT_EQ(read.kept, read.none) << text;
        ASSERT_EQ(read.two, read.none) << text;
        // Two closing braces in a row in the dump mean that a block was the last thing in another
        // block.
        nested += read.none.find("}}") != std::string::npos;
    }
    // Enough of them nest blocks in blocks for the ends to be used.
    EXPECT_GT(nested, 200);
}

// Levels nested depth deep, each "Channel" with its index, a text holding
// braces and pad values before its nested block, and its index again after it.
void WriteDeepChannels(ZuMox& mox, int depth, int pad)
{
    // The blocks stay open from one turn to the next, and the second loop closes them from the
    // inside out. With a depth of 2 this gives Level 0, Channel { Level 1, Channel { Bottom },
    // After 1 }, After 0.
    for (int i = 0; i < depth; ++i) {
        mox.WriteIntField("Level", i);
        mox.WriteStringField("Name", ("{" + std::to_string(i) + "}").c_str());
        for (int p = 0; p < pad; ++p)
            mox.WriteIntField("Pad", p);
        mox.BeginField("Channel");
        mox.WriteValueString("n");
        mox.OpenFieldBlock();
    }
    mox.WriteIntField("Bottom", 1);
    for (int i = depth - 1; i >= 0; --i) {
        mox.CloseFieldBlock();
        mox.EndField();
        mox.WriteIntField("After", i);
    }
}

// Walks down to the bottom, or to a block refused, and back, checking every
// level; the levels entered, or -1 when a value was wrong.
int WalkDeepChannels(ZuMox& mox, int depth, int pad)
{
    int entered = 0;
    for (; entered < depth; ++entered) {
        // Checks the level's own fields first. The braces in the name and the repeated Pad fields
        // must not shift what is found.
        if (mox.ReadFieldInt("Level", -1) != entered ||
            std::string(mox.ReadFieldString("Name", "")) != "{" + std::to_string(entered) + "}" ||
            mox.GetFieldInstanceCount("Pad") != pad)
            return -1;
        if (!mox.FindField("Channel"))
            return -1;
        if (!mox.EnterFieldBlock()) {
            // A refused block is current and empty until left.
            if (mox.GetFieldCount() != 0 || !mox.LeaveFieldBlock())
                return -1;
            break;
        }
    }
    if (entered == depth && mox.ReadFieldInt("Bottom", 0) != 1)
        return -1;
    // Starts at the refused level or, if the bottom was reached, at the last one. When level 40 is
    // refused its block has been left already, so only its field is ended and After 40 is checked;
    // from level 39 up each block is left first.
    for (int i = std::min(entered, depth - 1); i >= 0; --i) {
        if (i < entered && !mox.LeaveFieldBlock())
            return -1;
        // After stands behind the Channel field, which has to be ended before the parent's next
        // field is read.
        mox.EndReadField();
        if (mox.ReadFieldInt("After", -1) != i)
            return -1;
    }
    return entered;
}

TEST(ZuMoxAsciiNesting, DeepFileReadsBackAtEveryLevel)
{
    ScratchDir dir;
    constexpr int depth = 100, pad = 3;
    FileRecipe recipe;
    recipe.binary = false;
    recipe.sections.push_back([](ZuMox& mox) { WriteDeepChannels(mox, depth, pad); });
    std::string bytes = WriteFile(dir, recipe, "deep.txt");
    ASSERT_FALSE(bytes.empty());
    const std::int64_t size = static_cast<std::int64_t>(bytes.size());
    const struct
    {
        const char* what;
        // Room for ends at 16 bytes each, so the second case keeps five for a hundred levels.
        std::int64_t blockEndBytes, nestedScanBytes;
        bool refused;
    } cases[] = {
        {"defaults", -1, -1, false},
        {"room for a few ends", 16 * 5, s_unbounded, false},
        {"no ends kept", 0, s_unbounded, false},
        // Kept ends leave the nested bytes to the first scan, about the
        // file's size; scanning through costs that again at every level.
        {"kept ends, budget of twice the file", -1, 2 * size, false},
        {"no ends kept, budget of twice the file", 0, 2 * size, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AsciiLimits limits(c.blockEndBytes, c.nestedScanBytes);
        MemoryMox file(bytes);
        ASSERT_TRUE(file.Open());
        int entered = WalkDeepChannels(file.mox, depth, pad);
        if (c.refused) {
            // The refusal has to come partway: the upper levels still read, the deeper ones do
            // not.
            EXPECT_GT(entered, 0);
            EXPECT_LT(entered, depth);
            EXPECT_EQ(file.mox.GetErrorCode(), ZuMox::eErrorCorrupted);
        } else {
            EXPECT_EQ(entered, depth);
            EXPECT_EQ(file.mox.GetErrorCode(), -1);
        }
    }
}

// Each level's list takes the rest of its first line for a comment, where its
// parent counts three hundred opening braces: no scan finds the ends the
// next one needs, so each level scans all that follows it. The last line
// closes what the top level opened: a file cut short would not open.
std::string CommentedBraceLevels(int levels)
{
    std::string text = s_header;
    for (int i = 0; i < levels; ++i)
        text += "L: " + std::to_string(i) + " { ;" + std::string(300, '{') + "\n";
    // Each level opened its own brace and three hundred commented ones, so 301 closing braces per
    // level balance the count made by the top-level scan.
    return text + std::string(std::size_t(levels) * 301, '}') + "\n";
}

TEST(ZuMoxAsciiNesting, NestedScanningPastTheBudgetIsRefused)
{
    // Each level scans what follows it, the closing braces too: about half the
    // file per level, within the default budget.
    constexpr int levels = 120;
    const std::string text = CommentedBraceLevels(levels);
    const std::int64_t size = static_cast<std::int64_t>(text.size());
    const struct
    {
        const char* what;
        // Only this limit varies; the room for kept ends stays at its default, which shows that
        // kept ends do not help with this text.
        std::int64_t nestedScanBytes;
        bool refused;
    } cases[] = {
        {"unbounded", s_unbounded, false},
        {"defaults", -1, false},
        {"ten times the file", 10 * size, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AsciiLimits limits(-1, c.nestedScanBytes);
        MemoryMox file(text);
        ASSERT_TRUE(file.Open());
        ZuMox& mox = file.mox;
        // Goes down until a block is refused or the last level is reached and gives the number of
        // levels entered. It leaves nothing, so after a refusal the refused block is still the
        // current one.
        auto walkDown = [&mox] {
            int entered = 0;
            for (; entered < levels; ++entered) {
                EXPECT_EQ(mox.ReadFieldInt("L", -1), entered);
                if (!mox.FindFieldInstance("L", 0) || !mox.EnterFieldBlock())
                    break;
            }
            return entered;
        };
        int entered = walkDown();
        if (!c.refused) {
            EXPECT_EQ(entered, levels);
            EXPECT_EQ(mox.GetErrorCode(), -1);
            continue;
        }
        EXPECT_GT(entered, 0);
        EXPECT_LT(entered, levels);
        EXPECT_EQ(mox.GetErrorCode(), ZuMox::eErrorCorrupted);
        EXPECT_STREQ(mox.GetErrorText(), "File is corrupted");
        // The refused block stays current and empty: every enter pairs with a leave.
        EXPECT_EQ(mox.GetFieldCount(), 0);
        int left = 0;
        // Leaving fails at the top, which ends the loop. With 5 levels entered there are 6 leaves,
        // the last refused block being one of them.
        while (mox.LeaveFieldBlock())
            ++left;
        EXPECT_EQ(left, entered + 1);
        // The levels read before pass over what they scanned once; the refused one stays refused.
        EXPECT_EQ(walkDown(), entered);
    }
}

}  // namespace
