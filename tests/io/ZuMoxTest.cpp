#include "io/ZuMox.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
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
    mox.WriteValueInt64(INT64_MIN + 7);
    mox.EndField();
    mox.BeginField("Float");
    mox.WriteValueFloat(-1.5e-3f);
    mox.EndField();
    mox.WriteDoubleField("Double", 3.141592653589793);
    mox.WriteStringField("String", "plain text");
    mox.WriteStringField("ObjectName", "Model::Cube::Left");
    mox.WriteStringField("Empty", "");
    const unsigned char raw[] = {0, 1, 2, 0xFF, 0x7F};
    mox.WriteBytesField("Raw", raw, sizeof raw);
    mox.BeginField("Mixed");
    mox.WriteValueInt(7);
    mox.WriteValueString("seven");
    mox.WriteValueDouble(7.5);
    mox.WriteValueChar('7');
    mox.WriteValueFloat(0.25f);
    mox.EndField();
}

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
    ASSERT_EQ(length, 5);
    EXPECT_EQ(std::memcmp(raw, "\0\1\2\xFF\x7F", 5), 0);

    ASSERT_TRUE(mox.FindField("Mixed"));
    EXPECT_EQ(mox.GetFieldValueCount(), 5);
    const char types[] = "ISDCF";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(mox.GetValueType(), types[i]) << i;
        mox.ReadValueInt64();
    }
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
    FileSpec spec;
    spec.sections.push_back(WriteEveryType);
    std::string little = WriteFile(dir, spec);
    ASSERT_FALSE(little.empty());
    std::string big = BigEndianTwin(little).Convert();
    ASSERT_EQ(big.size(), little.size());
    ASSERT_NE(big, little);

    for (const std::string* bytes : {&little, &big}) {
        MemoryMox file(*bytes);
        ASSERT_TRUE(file.Open()) << file.mox.GetErrorText();
        EXPECT_EQ(file.mox.IsByteSwapped(), bytes == &big);
        EXPECT_TRUE(file.mox.IsBinary());
        ExpectEveryType(file.mox);
    }
}

}  // namespace
