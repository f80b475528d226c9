/*
 * Checks the built-in data types found by name and the registry that holds them. The table kTypes
 * drives the tests on lookup, scalar types and default values; the others compare values and turn
 * them into text and back. Values are passed as untyped memory, so a test must supply a buffer of
 * the size its type expects. Number texts depend on a decimal count that is read once per process,
 * which is why an environment fixes it before the first test runs.
 */
#include "objects/ZuDataType.h"

#include "ScratchDir.h"
#include "base/ZuSettingsFile.h"
#include "base/ZuString.h"
#include "base/ZuTime.h"
#include "objects/ZuDataTypeKinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// The decimals are read from the settings once per process: read them from
// an empty folder, so that the texts below are the default ones anywhere.
class DefaultDecimals : public ::testing::Environment
{
    // googletest runs this before the first test. ZuGetDecimalCount has to be called while the
    // empty folder is set, since that first call fixes the count; afterwards the previous folder
    // is restored for the rest of the program.
    void SetUp() override
    {
        ScratchDir folder;
        ZuString previous = ZuGetSettingsFolder();
        ZuSetSettingsFolder(folder.Root().c_str());
        ZuGetDecimalCount();
        ZuSetSettingsFolder(previous);
    }
};
::testing::Environment* const kDefaultDecimals = ::testing::AddGlobalTestEnvironment(new DefaultDecimals);

// In the two component columns nullptr means that the type answers a null pointer, as Number and
// Matrix do, while "?" means that it names its components but has none at that index.
struct TypeRow
{
    const char* name;
    const char* kind;
    int size;
    int components;
    const char* component0;
    const char* component3;
};

// Every built-in type, with its kind and what component names 0 and 3 are.
const TypeRow kTypes[] = {
    {"Number", "Number", 8, 1, nullptr, nullptr},
    {"Time", "Time", 8, 0, "?", "?"},
    {"Vector", "Vector", 24, 3, "x", "?"},
    {"Vector4", "Vector4", 32, 4, "x", "w"},
    {"Matrix", "Matrix", 128, 16, nullptr, nullptr},
    {"Real", "Number", 8, 1, nullptr, nullptr},
    {"Integer", "Number", 8, 1, nullptr, nullptr},
    {"Action", "Number", 8, 1, nullptr, nullptr},
    {"Intensity", "Number", 8, 1, nullptr, nullptr},
    {"Cone angle", "Number", 8, 1, nullptr, nullptr},
    {"Fog", "Number", 8, 1, nullptr, nullptr},
    {"Shape", "Number", 8, 1, nullptr, nullptr},
    {"FieldOfView", "Number", 8, 1, nullptr, nullptr},
    {"FieldOfViewX", "Number", 8, 1, nullptr, nullptr},
    {"FieldOfViewY", "Number", 8, 1, nullptr, nullptr},
    {"OpticalCenterX", "Number", 8, 1, nullptr, nullptr},
    {"OpticalCenterY", "Number", 8, 1, nullptr, nullptr},
    {"Roll", "Number", 8, 1, nullptr, nullptr},
    {"Camera Index", "Number", 8, 1, nullptr, nullptr},
    {"TimeWarp", "Number", 8, 1, nullptr, nullptr},
    {"Visibility", "Number", 8, 1, nullptr, nullptr},
    {"Bool", "Number", 8, 1, nullptr, nullptr},
    {"Enum", "Number", 8, 1, nullptr, nullptr},
    {"Color", "Vector", 24, 3, "r", "?"},
    {"ColorAndAlpha", "Vector4", 32, 4, "r", "a"},
    {"Translation UV", "Vector", 24, 3, "U", "?"},
    {"Scaling UV", "Vector", 24, 3, "U", "?"},
    {"HSB", "Vector", 24, 3, "H", "?"},
    {"Translation", "Vector", 24, 3, "x", "?"},
    {"Scaling", "Vector", 24, 3, "x", "?"},
    {"Rotation", "Vector", 24, 3, "x", "?"},
    {"Lcl Translation", "Vector", 24, 3, "x", "?"},
    {"Lcl Scaling", "Vector", 24, 3, "x", "?"},
    {"Lcl Rotation", "Vector", 24, 3, "x", "?"},
    {"Matrix Translation", "Matrix", 128, 16, nullptr, nullptr},
    {"Matrix Scaling", "Matrix", 128, 16, nullptr, nullptr},
    {"Matrix Rotation", "Matrix", 128, 16, nullptr, nullptr},
    {"Matrix Transformation", "Matrix", 128, 16, nullptr, nullptr},
    {"Orientation", "Vector", 24, 3, "x", "?"},
    {"Look at", "Vector", 24, 3, "x", "?"},
    {"Quaternion", "Vector4", 32, 4, "x", "w"},
    {"Lcl Quaternion", "Vector4", 32, 4, "x", "w"},
    {"Occlusion", "Number", 8, 1, nullptr, nullptr},
    {"Weight", "Number", 8, 1, nullptr, nullptr},
    {"IK Reach Translation", "Number", 8, 1, nullptr, nullptr},
    {"IK Reach Rotation", "Number", 8, 1, nullptr, nullptr},
};

// A missing type is reported but does not stop the test: the null pointer is still returned, and
// callers that use it directly would crash.
ZuDataType* Type(const char* name)
{
    ZuDataType* type = FindDataType(name);
    EXPECT_NE(type, nullptr) << name;
    return type;
}

// The buffer has exactly the length that ToText is told, so a write past it leaves the block. It
// is filled with '#' and has no terminator, so the returned string relies on the one ToText
// writes.
std::string Text(const char* typeName, const std::vector<double>& value, int length = 512)
{
    std::vector<char> buffer(size_t(length > 0 ? length : 1), '#');
    EXPECT_TRUE(Type(typeName)->ToText(buffer.data(), length, value.data()));
    return buffer.data();
}

void ExpectStrEq(const char* actual, const char* expected)
{
    // A null expectation requires a null pointer, which is not the same as an empty name.
    if (!expected)
        EXPECT_EQ(actual, nullptr);
    else
        EXPECT_STREQ(actual, expected);
}

} // namespace

TEST(ZuDataTypeTest, LookupTableOfTheBuiltInTypes)
{
    // A lower bound, since 46 is the number of rows in kTypes and further types may be registered.
    ASSERT_GE(GetDataTypeCount(), 46);
    for (const TypeRow& row : kTypes) {
        SCOPED_TRACE(row.name);
        ZuDataType* type = Type(row.name);
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->GetName(), row.name);
        EXPECT_STREQ(type->GetBaseType()->GetName(), row.kind);
        // A kind is its own base type, so going to the base twice leads no further than going
        // once.
        EXPECT_EQ(type->GetBaseType()->GetBaseType(), type->GetBaseType());
        EXPECT_EQ(type->GetValueSize(), row.size);
        EXPECT_EQ(type->GetComponentCount(), row.components);
        ExpectStrEq(type->GetComponentName(0), row.component0);
        ExpectStrEq(type->GetComponentName(3), row.component3);
    }
    // The registry is in byte order of the names.
    for (int i = 1; i < GetDataTypeCount(); ++i)
        EXPECT_LT(std::strcmp(GetDataTypeAt(i - 1)->GetName(), GetDataTypeAt(i)->GetName()), 0) << i;

    // "Trigger" is a second name for the same object, whose GetName answers "Action".
    EXPECT_EQ(FindDataType("Trigger"), FindDataType("Action"));
    // Matching is exact: wrong case, a trailing space and a bare prefix all fail. "A" sorts before
    // the built-in names and "Zz" after them, which covers both ends of the ordered table.
    for (const char* missing : {"trigger", "action", "lcl Translation", "Vector ", "", "Zz", "A"})
        EXPECT_EQ(FindDataType(missing), nullptr) << missing;
    EXPECT_EQ(FindDataType(nullptr), nullptr);

    ZuDataType* translation = Type("Lcl Translation");
    EXPECT_EQ(translation->GetBaseType(), Type("Vector"));
    EXPECT_STREQ(translation->GetComponentName(1), "y");
    EXPECT_STREQ(translation->GetComponentName(2), "z");
    EXPECT_STREQ(Type("Translation UV")->GetComponentName(1), "V");
    EXPECT_STREQ(Type("Translation UV")->GetComponentName(2), "?");
    // An index below zero gets the same "?" as one past the last component.
    EXPECT_STREQ(Type("Color")->GetComponentName(-1), "?");
    EXPECT_STREQ(Type("HSB")->GetComponentName(2), "B");
}

TEST(ZuDataTypeTest, IntegralAndScalarTypes)
{
    for (const TypeRow& row : kTypes) {
        SCOPED_TRACE(row.name);
        ZuDataType* type = Type(row.name);
        const std::set<std::string> integral = {"Bool", "Action", "Integer", "Enum", "Camera Index", "Visibility"};
        EXPECT_EQ(type->IsIntegral(), integral.count(row.name) == 1);
        // The components of vectors and matrices are Numbers, so Number is the scalar type
        // throughout; Time is the one exception and answers itself.
        EXPECT_EQ(type->GetScalarType(), Type(std::strcmp(row.name, "Time") == 0 ? "Time" : "Number"));
    }
}

TEST(ZuDataTypeTest, EqualityWithinTolerance)
{
    double a = 1.0;
    double b = 1.0004;
    // The values differ by 0.0004, which is within 0.001 but not within 0.0001.
    EXPECT_TRUE(Type("Number")->IsEqual(&a, &b, 0.001));
    EXPECT_FALSE(Type("Number")->IsEqual(&a, &b, 0.0001));
    double u[3] = {1, 2, 3};
    double v[3] = {1, 2, 3.5};
    // The tolerance is inclusive: the last components differ by exactly 0.5, and 0.5 still counts
    // as equal.
    EXPECT_TRUE(Type("Color")->IsEqual(u, v, 0.5));
    EXPECT_FALSE(Type("Color")->IsEqual(u, v, 0.4));
    // Times compare their ticks exactly.
    ZuTime t(100);
    ZuTime s(101);
    // One tick apart, and even a tolerance of 1e9 does not make them equal.
    EXPECT_FALSE(Type("Time")->IsEqual(&t, &s, 1e9));
    EXPECT_TRUE(Type("Time")->IsEqual(&t, &t, 0));
    EXPECT_FALSE(Type("Number")->IsEqual(&a, nullptr, 1));
}

TEST(ZuDataTypeTest, DefaultValuesFillExactlyTheValueSize)
{
    for (const TypeRow& row : kTypes) {
        SCOPED_TRACE(row.name);
        // Eight bytes more than the largest value, a Matrix of 128. The 0xab fill shows both a
        // byte that was not zeroed and one written past the value's size.
        unsigned char buffer[136];
        std::memset(buffer, 0xab, sizeof buffer);
        ASSERT_TRUE(Type(row.name)->SetDefaultValue(buffer));
        for (int i = 0; i < int(sizeof buffer); ++i)
            ASSERT_EQ(buffer[i], i < row.size ? 0 : 0xab) << i;
    }
    EXPECT_FALSE(Type("Vector")->SetDefaultValue(nullptr));
}

TEST(ZuDataTypeTest, TextFormsWithTruncation)
{
    EXPECT_EQ(Text("Vector", {1, 2.5, -3}), "{1.00,2.50,-3.00}");
    // The length counts the terminator, so 5 leaves room for four characters. Cutting the text
    // short is still a success.
    EXPECT_EQ(Text("Translation", {1, 2.5, -3}, 5), "{1.0");
    EXPECT_EQ(Text("Vector", {1, 2.5, -3}, 1), "");
    EXPECT_EQ(Text("Number", {3.14159}), "3.14");
    // Bool has no text form of its own: it prints as a Number, with decimals.
    EXPECT_EQ(Text("Bool", {1}), "1.00");
    EXPECT_EQ(Text("ColorAndAlpha", {0.5, 0.25, 1, -0.126}), "{0.50,0.25,1.00,-0.13}");
    std::vector<double> identity(16, 0.0);
    // A step of 5 walks the diagonal of a 4 by 4 matrix: 0, 5, 10 and 15.
    for (int i = 0; i < 16; i += 5)
        identity[i] = 1;
    EXPECT_EQ(Text("Matrix", identity),
              "{1.00,0.00,0.00,0.00,0.00,1.00,0.00,0.00,0.00,0.00,1.00,0.00,0.00,0.00,0.00,1.00}");

    // The widest doubles still fit the work buffer; the caller gets what fits.
    std::vector<double> huge(16, -1.7976931348623157e308);
    std::string full = Text("Matrix", huge, 8000);
    // Each number has a sign, 309 digits, a point and 2 decimals, 313 characters in all. The 16
    // numbers need 15 commas and 2 braces, hence the 17, for a total of 5025.
    EXPECT_EQ(full.size(), size_t(16 * 313 + 17));
    EXPECT_EQ(Text("Matrix", huge, 100), full.substr(0, 99));

    // A length of 0 or less writes nothing.
    char untouched[4] = "abc";
    double value[3] = {1, 2, 3};
    for (int length : {0, -1, -100}) {
        // The return value is the only sign of failure here: the buffer is left as it was, without
        // even a terminator.
        EXPECT_FALSE(Type("Vector")->ToText(untouched, length, value));
        EXPECT_FALSE(Type("Time")->ToText(untouched, length, value));
        EXPECT_STREQ(untouched, "abc");
    }
    EXPECT_FALSE(Type("Vector")->ToText(nullptr, 10, value));
    EXPECT_FALSE(Type("Vector")->ToText(untouched, 3, nullptr));

    // Time texts are the time's own text, truncated like the others.
    ZuTime time(ZuTimeTicksPerSecond * 100);
    char expected[ZuTimeStringSize];
    time.GetTimeString(expected, sizeof expected, 5, 0, 2);
    // The text has to be longer than 3, or the call with length 3 further down would not truncate
    // anything.
    ASSERT_GT(std::strlen(expected), 3u);
    char text[64];
    ASSERT_TRUE(Type("Time")->ToText(text, sizeof text, &time));
    EXPECT_STREQ(text, expected);
    ASSERT_TRUE(Type("Time")->ToText(text, 3, &time));
    EXPECT_EQ(std::string(text), std::string(expected, 2));
    // Starts from another value, so the comparison holds only if FromText really wrote the time.
    ZuTime back(7);
    ASSERT_TRUE(Type("Time")->FromText(expected, &back));
    EXPECT_EQ(back, time);
}

TEST(ZuDataTypeTest, ParseTable)
{
    // The stored column shows what is in the value after the call, also after a failure. A 9 marks
    // a component that was never written.
    struct Case
    {
        const char* type;
        const char* text;
        bool ok;
        std::vector<double> stored;
    };
    // Components are stored as they are read, so a failed parse keeps the earlier ones: "{1,2}"
    // leaves {1, 2, 9}. With "{1,2,3,4}" a Vector stores all three and then fails because a comma
    // stands where the brace should be. Blanks may come before a number but not before the closing
    // brace, and text after that brace is ignored. Number does not fail on bad text: it stores 0
    // and returns true.
    const Case cases[] = {
        {"Vector", "{1,2,3}", true, {1, 2, 3}},
        {"Vector", "{ 1, -2.5,\t3e2}", true, {1, -2.5, 300}},
        {"Vector", "{1,2,3}anything", true, {1, 2, 3}},
        {"Vector", "{1,2}", false, {1, 2, 9}},
        {"Vector", "1,2,3", false, {9, 9, 9}},
        {"Vector", "{1,2,3,4}", false, {1, 2, 3}},
        {"Vector4", "{1,2,3,4}", true, {1, 2, 3, 4}},
        {"Vector", "{1,2,3", false, {1, 2, 3}},
        {"Vector", "{1,2,3 }", false, {1, 2, 3}},
        {"Vector", "{,2,3}", false, {9, 9, 9}},
        {"Vector", "{1,,3}", false, {1, 9, 9}},
        {"Vector", "{", false, {9, 9, 9}},
        {"Vector", "", false, {9, 9, 9}},
        {"Color", "{x,1,2}", false, {9, 9, 9}},
        {"Number", "2.5", true, {2.5}},
        {"Number", "not a number", true, {0}},
        {"Number", "", true, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.text);
        // Sixteen elements are enough for the largest kind, whatever the row's type.
        std::vector<double> value(16, 9.0);
        EXPECT_EQ(Type(c.type)->FromText(c.text, value.data()), c.ok);
        for (size_t i = 0; i < c.stored.size(); ++i)
            EXPECT_EQ(value[i], c.stored[i]) << i;
    }
    double value[3];
    EXPECT_FALSE(Type("Vector")->FromText(nullptr, value));
    EXPECT_FALSE(Type("Number")->FromText("1", nullptr));

    // A matrix reads back what it wrote, within the printed precision.
    std::vector<double> matrix(16);
    // Values run from -8.6415 to 9.876. Two printed decimals can shift each by at most 0.005, the
    // tolerance used below.
    for (int i = 0; i < 16; ++i)
        matrix[i] = (i - 7) * 1.2345;
    std::string text = Text("Matrix Transformation", matrix);
    std::vector<double> read(16, 0.0);
    ASSERT_TRUE(Type("Matrix")->FromText(text.c_str(), read.data()));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(read[i], matrix[i], 0.005) << i;
}

TEST(ZuDataTypeTest, ArbitraryTextNeverOverreads)
{
    // Each text sits in a heap block of exactly its size, so a read past
    // its terminator is caught.
    std::mt19937 random(12345);
    // Characters that occur in numbers and lists, so that many texts get some way into the parser
    // before they fail.
    const char alphabet[] = "{},.-+0123456789eE xinfa\t";
    const char* kinds[] = {"Number", "Vector", "Vector4", "Matrix", "Time"};
    for (int round = 0; round < 4000; ++round) {
        size_t length = random() % 40;
        // Lengths run from 0 to 39 with one more for the terminator. The test itself asserts only
        // the brace rule below; noticing an overread takes a memory checker such as
        // AddressSanitizer.
        std::unique_ptr<char[]> text(new char[length + 1]);
        for (size_t i = 0; i < length; ++i)
            text[i] = round % 2 ? char(random() % 255 + 1) : alphabet[random() % (sizeof alphabet - 1)];
        // Odd rounds draw bytes from 1 to 255 and even ones from the alphabet without its own
        // terminator, so this is the only zero in the block.
        text[length] = '\0';
        // Large enough for a Matrix, the biggest kind. It is left uninitialized, as the test never
        // reads it.
        double value[16];
        for (const char* kind : kinds) {
            bool ok = Type(kind)->FromText(text.get(), value);
            // Kinds with several components need an opening brace at the very first character.
            // Number and Time have no such rule, so for them any result is accepted.
            if (std::strcmp(kind, "Number") != 0 && std::strcmp(kind, "Time") != 0 && text[0] != '{') {
                ASSERT_FALSE(ok) << kind << " " << text.get();
            }
        }
    }
}

TEST(ZuDataTypeTest, BaseTypeAndAFullRegistry)
{
    // A type built this way is not entered in the global registry, and it has no kind behind it:
    // its size is 0, its conversions fail, and they leave the caller's memory alone.
    ZuDataType plain("Plain", false);
    EXPECT_EQ(FindDataType("Plain"), nullptr);
    EXPECT_EQ(plain.GetBaseType(), &plain);
    EXPECT_EQ(plain.GetValueSize(), 0);
    char text[8] = "keep";
    double value = 4;
    EXPECT_FALSE(plain.SetDefaultValue(&value));
    EXPECT_FALSE(plain.FromText("1", &value));
    EXPECT_FALSE(plain.ToText(text, 8, &value));
    EXPECT_EQ(plain.GetComponentName(0), nullptr);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(value, 4);

    ZuDataTypeRegistry registry;
    std::vector<std::string> names;
    // One name more than fits, counting down from "T100".
    for (int i = 0; i <= ZuDataTypeRegistry::Capacity; ++i)
        names.push_back("T" + std::to_string(100 - i));
    std::vector<std::unique_ptr<ZuDataType>> types;
    for (const std::string& name : names)
        types.push_back(std::make_unique<ZuDataType>(name.c_str(), false));
    // Register returns the type already held under that name, so null means that the name was
    // free.
    for (int i = 0; i < ZuDataTypeRegistry::Capacity; ++i)
        EXPECT_EQ(registry.Register(types[i].get()), nullptr);
    EXPECT_EQ(registry.GetCount(), ZuDataTypeRegistry::Capacity);
    // Byte order, not numeric order: "T100" sorts before "T51" because '1' is less than '5',
    // although it was registered first and "T51" last.
    EXPECT_STREQ(registry.GetAt(0)->GetName(), "T100");
    EXPECT_STREQ(registry.GetAt(1)->GetName(), "T51");
    EXPECT_STREQ(registry.GetAt(ZuDataTypeRegistry::Capacity - 1)->GetName(), "T99");

    // Past its size it refuses, still telling what the name found.
    EXPECT_EQ(registry.Register(types.back().get()), nullptr);
    // Null came back for the refused type as well, so the return value does not tell whether a
    // type was added; the count and Find do.
    EXPECT_EQ(registry.GetCount(), ZuDataTypeRegistry::Capacity);
    EXPECT_EQ(registry.Find(names.back().c_str()), nullptr);
    ZuDataType again(names[3].c_str(), false);
    // Even when the registry is full, a duplicate name returns the type registered first, here the
    // one named "T97".
    EXPECT_EQ(registry.Register(&again), types[3].get());
    EXPECT_EQ(registry.Register(nullptr), nullptr);
}
