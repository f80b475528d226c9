#include "io/ZuMox.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MoxFixture.h"
#include "io/ZuMoxHeaderInfo.h"

using moxsdk_2005_08_beta1::ZuMox;
using moxsdk_2005_08_beta1::ZuMoxHeaderInfo;
using namespace moxtest;

namespace {

const std::string s_header = "; MOX 6.0.0 project file\n";

// Every field of the current block in the order of the name index, each
// instance as its name, its values in brackets and its block in braces.
std::string DumpBlock(ZuMox& mox)
{
    std::string out;
    for (int i = 0; i < mox.GetFieldCount(); ++i) {
        std::string name = mox.GetFieldName(i);
        for (int k = 0; k < mox.GetFieldInstanceCount(name.c_str()); ++k) {
            EXPECT_TRUE(mox.SelectField(i, k));
            if (!out.empty())
                out += ' ';
            out += name;
            for (int v = mox.GetFieldValueCount(); v > 0; --v)
                out += std::string("[") + mox.ReadValueString() + "]";
            if (mox.FieldHasBlock()) {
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
    if (!file.Open())
        return std::string("not opened: ") + file.mox.GetErrorText();
    EXPECT_FALSE(file.mox.IsBinary());
    return DumpBlock(file.mox);
}

// A field tree with typed values, written through both encodings and read
// back by the types it was written with.
struct Value
{
    char type;  // C I L F D S, or T for a time
    std::int64_t integer = 0;
    double number = 0;
    std::string text;
};

struct Field
{
    std::string name;
    std::vector<Value> values = {};
    bool block = false;
    std::vector<Field> children = {};
};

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
    for (int i = 0; i < 40; ++i)
        many.values.push_back(N(123456.5 + i));
    fields.push_back(many);
    Field deep{"Deeper", {}, true, {{"Deepest", {I(3)}}}};
    Field nested{"Nested", {}, true, {{"Deep", {S("value")}}, deep}};
    Field model{"Model", {S("Model::Cube")}, true, {{"Type", {S("Mesh")}}, {"Vertices", {}}, nested}};
    for (int i = 0; i < 12; ++i)
        model.children[1].values.push_back(N(i * 0.5 - 2));
    fields.push_back(model);
    fields.push_back({"Empty Block", {}, true});
    return fields;
}

void WriteFields(ZuMox& mox, const std::vector<Field>& fields)
{
    for (const Field& field : fields) {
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
        if (mox && !mox->FindField(field.name.c_str()))
            return out + " missing";
        out += std::to_string(mox ? mox->GetFieldValueCount() : static_cast<int>(field.values.size()));
        for (const Value& v : field.values) {
            out += ' ';
            switch (v.type) {
            case 'C':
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
    FileSpec spec;
    spec.binary = binary;
    spec.sections.push_back([&fields](ZuMox& mox) { WriteFields(mox, fields); });
    return WriteFile(dir, spec, binary ? "content.mox" : "content.txt");
}

std::string ReadContent(const std::string& bytes, const std::vector<Field>& fields)
{
    MemoryMox file(bytes);
    if (!file.Open())
        return std::string("not opened: ") + file.mox.GetErrorText();
    return DumpFields(fields, &file.mox);
}

TEST(ZuMoxAsciiReading, LinesBecomeFieldsAndValues)
{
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
        {"unclosed block runs to the end", "A: {\n B: 1\n", "A{B[1]}"},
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
    for (int i = 0; i < 3000; ++i)
        line += (i ? "," : "") + std::to_string(i * 1000003LL);
    std::string text = s_header + line + "\nNext: \"" + std::string(20000, 'x') + "\"\n";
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
    const int ints[] = {42, -7, 1, 12, 0, 5, INT32_MAX, INT32_MIN};
    for (int expected : ints)
        EXPECT_EQ(mox.ReadValueInt(), expected);
    ASSERT_TRUE(mox.FindField("N"));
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
    EXPECT_EQ(mox.ReadValueChar(), '1');
    int length = -1;
    EXPECT_EQ(mox.ReadValueBytes(&length), nullptr);
    EXPECT_EQ(length, 0);
}

TEST(ZuMoxAsciiRoundTrip, BothEncodingsReadBackTheSameContent)
{
    ScratchDir dir;
    std::vector<Field> fields = RichContent();
    std::string written = DumpFields(fields, nullptr);
    std::string binary = WriteContent(dir, true, fields);
    std::string ascii = WriteContent(dir, false, fields);
    ASSERT_FALSE(binary.empty());
    ASSERT_FALSE(ascii.empty());
    EXPECT_EQ(ReadContent(binary, fields), written);
    EXPECT_EQ(ReadContent(ascii, fields), written) << ascii;
    // Line ends as another platform writes them.
    std::string crlf;
    for (char c : ascii)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ReadContent(crlf, fields), written);
}

TEST(ZuMoxAsciiHeader, ExtensionIsTheFirstFieldWithABlock)
{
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
    info.m_cameraResolutionPresent = true;
    info.m_cameraName = "Producer Perspective";
    info.m_cameraResolutionMode = "Custom";
    info.m_cameraResolutionWidth = 640;
    info.m_cameraResolutionHeight = 480;
    ASSERT_TRUE(writer.FileCreateAt(dir.Path("h.mox").c_str(), false, false, &info));
    writer.WriteIntField("Payload", 1);
    writer.FileClose();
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
    std::string saved = previous ? previous : "";
    bool installed = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    if (!installed) {
        // Built into the scratch folder when the system lacks it.
        std::string command = "localedef -i de_DE -f UTF-8 '" + dir.Path("de_DE.UTF-8") + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            setenv("LOCPATH", dir.Root().c_str(), 1);
            installed = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        }
    }
    if (!installed)
        GTEST_SKIP() << "no locale with a decimal comma";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");

    ZuMox writer;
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
    if (previous)
        setenv("LOCPATH", saved.c_str(), 1);
    else
        unsetenv("LOCPATH");

    ASSERT_TRUE(created && opened && found);
    EXPECT_NE(dir.ReadBytes("l.mox").find("Numbers: 1.5,-2.25e-05,-12\n"), std::string::npos);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -2.25e-5);
    EXPECT_EQ(i, -12);
}

}  // namespace
