#include "base/ZuNumberText.h"

#include "CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

void ExpectFixedForms()
{
    struct Case
    {
        double value;
        const char* text;
    } cases[] = {
        {30.0, "30.000000"},
        {double(0.00009f), "0.000090"},
        {-1.0, "-1.000000"},
        {1e-7, "0.000000"},
        {-0.0, "-0.000000"},
        {0.0000005, "0.000000"},
        {0.0000015, "0.000002"},
        {double(1e38f), "99999996802856924650656260769173209088.000000"},
        {Inf, "inf"},
        {-Inf, "-inf"},
        {std::nan(""), "nan"},
        {-std::nan(""), "-nan"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ZuFormatFixed(c.value), c.text) << c.value;
    EXPECT_EQ(ZuFormatFixed(-1.7976931348623157e308).GetLen(), 309 + 1 + 7) << "the longest form is whole";
}

void ExpectReadForms()
{
    struct Case
    {
        const char* text;
        double value;
    } cases[] = {
        {"2.5", 2.5},
        {"  2.5x", 2.5},
        {"\t\n\v\f\r-7", -7.0},
        {"+3", 3.0},
        {"+-3", 0.0},
        {"++3", 0.0},
        {"-", 0.0},
        {"", 0.0},
        {"abc", 0.0},
        {"2,5", 2.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e", 1.0},
        {"1e+3", 1000.0},
        {"0x10", 0.0},
        {"1e400", Inf},
        {"-1e400", -Inf},
        {"123456789e305", Inf},
        {"0.0000001e-320", 0.0},
        {"1e-400", 0.0},
        {"1000e-326", 1e-323},
        {"1e99999999999999999999", Inf},
        {"1e-99999999999999999999", 0.0},
        {"inf", Inf},
        {"-Infinity", -Inf},
        {"0.000090", 0.00009},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZuTextToDouble(c.text), c.value) << '"' << c.text << '"';
    EXPECT_TRUE(std::signbit(ZuTextToDouble("-1e-400"))) << "a number too small keeps its sign";
    EXPECT_TRUE(std::isnan(ZuTextToDouble("nan")));
    EXPECT_TRUE(std::isnan(ZuTextToDouble(" -nan(12)")));
    EXPECT_EQ(ZuTextToDouble(nullptr), 0.0);
}

}  // namespace

TEST(ZuNumberText, FixedFormsHaveSixDecimals)
{
    ExpectFixedForms();
}

TEST(ZuNumberText, ReadsAsTheStandardConversionInTheCLocale)
{
    ExpectReadForms();
}

TEST(ZuNumberText, TheProcessLocaleChangesNothing)
{
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma";
    ExpectFixedForms();
    ExpectReadForms();
}
