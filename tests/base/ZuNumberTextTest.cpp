#include "base/ZuNumberText.h"

#include "CommaLocale.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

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

// Runs of numbers as a run of "%lf" or "%d" reads them: each scan ends where
// its number ends, and a text that starts no number ends the run.
TEST(ZuNumberText, ScansStopWhereTheNumberEnds)
{
    const std::string text = " 1.5\t-2e3 +7x 8";
    const char* end = text.data() + text.size();
    double d = 0;
    const char* p = ZuScanDouble(text.data(), end, &d);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(d, 1.5);
    p = ZuScanDouble(p, end, &d);
    EXPECT_EQ(d, -2000.0);
    p = ZuScanDouble(p, end, &d);
    EXPECT_EQ(d, 7.0);
    EXPECT_EQ(ZuScanDouble(p, end, &d), nullptr) << "x starts no number";
    EXPECT_EQ(d, 7.0) << "a failed scan leaves the value";
    EXPECT_EQ(ZuScanDouble(text.data(), text.data(), &d), nullptr);

    struct Case
    {
        const char* text;
        bool read;
        int value;
    } cases[] = {{"12", true, 12},       {" -3 ", true, -3},         {"+4", true, 4},
                 {"+-4", false, 0},      {"2147483648", true, INT_MAX}, {"-99999999999999999999", true, INT_MIN},
                 {"off", false, 0},      {"5.9", true, 5},           {"", false, 0}};
    for (const Case& c : cases) {
        int value = 0;
        const char* q = ZuScanInt(c.text, c.text + std::strlen(c.text), &value);
        EXPECT_EQ(q != nullptr, c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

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

// The C scan gives the standard conversion's bits over the bytes it takes,
// for short and long mantissas, leading zeros, every sign and exponents of
// every size: the exact products and quotients it takes where they suffice
// must never round otherwise.
TEST(ZuNumberText, CScanGivesTheStandardConversionsBits)
{
    std::mt19937 random(12);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    auto digits = [&](std::string& text, int count) {
        for (int i = 0; i < count; ++i)
            text += char('0' + (pick(4) == 0 ? 0 : pick(10)));
    };
    int read = 0;
    for (int trial = 0; trial < 200000; ++trial) {
        std::string text = pick(3) == 0 ? "-" : pick(8) == 0 ? "+" : "";
        digits(text, pick(3) == 0 ? pick(24) : pick(5));
        if (pick(3) != 0) {
            text += '.';
            digits(text, pick(3) == 0 ? pick(24) : pick(7));
        }
        if (pick(5) == 0) {
            text += pick(2) ? 'e' : 'E';
            text += pick(3) == 0 ? "-" : pick(3) == 0 ? "+" : "";
            digits(text, pick(4));
        }
        const std::size_t number = text.size();
        text += " x"[pick(2)];
        double value = -12345.0;
        int length = ZuScanCDouble(text.c_str(), value);
        const char* start = text[0] == '+' ? text.c_str() + 1 : text.c_str();
        double expected = 0.0;
        std::from_chars_result r = std::from_chars(start, text.c_str() + number, expected);
        // Numbers beyond the range take the conversion's own path.
        if (r.ec == std::errc::result_out_of_range)
            continue;
        if (r.ec != std::errc()) {
            EXPECT_EQ(length, 0) << text;
            continue;
        }
        ASSERT_EQ(length, int(r.ptr - text.c_str())) << text;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected)) << text;
        ++read;
    }
    EXPECT_GT(read, 150000);
    for (const char* text : {"9007199254740993", "9007199254740992.5", "1e22", "1e23", "-0", "-0.000", "0.1",
                             "123456789012345678", "1234567890123456789", "12345678901234567890", "4.9e-324",
                             "1.7976931348623157e308", "0.30000000000000004", "2.2250738585072014e-308"}) {
        double value = 0.0, expected = 0.0;
        ASSERT_GT(ZuScanCDouble(text, value), 0) << text;
        std::from_chars(text, text + std::strlen(text), expected);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected)) << text;
    }
}

// The inline short scan takes only forms whose quotient is exact, with the
// standard conversion's bits, and leaves the rest untouched.
TEST(ZuNumberText, ShortScanTakesExactFormsOnly)
{
    const struct
    {
        const char* text;
        int length;
    } cases[] = {{"-12.3456 ", 8}, {"+5", 2}, {"5.", 2}, {".5x", 2}, {"-0", 2}, {"-0.000", 6},
                 {"12345678.12345678", 17}, {"1234567890.123456789", 0}, {"9007199254740992", 16}, {"007", 3}, {"12e3", 0},
                 {"1.5E-1", 0}, {"12345678901234567890", 0}, {"9007199254740993", 0}, {".", 0},
                 {"-", 0}, {"", 0}, {"inf", 0}, {" 1", 0}, {"0.00000000000000000001", 0}};
    for (const auto& c : cases) {
        double value = -7.0, expected = -7.0;
        EXPECT_EQ(ZuScanShortCDouble(c.text, value), c.length) << c.text;
        if (c.length == 0) {
            EXPECT_EQ(value, -7.0) << c.text;
            continue;
        }
        const char* start = c.text[0] == '+' ? c.text + 1 : c.text;
        std::from_chars(start, c.text + c.length, expected);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected)) << c.text;
    }
    const struct
    {
        const char* text;
        int length;
        int value;
    } ints[] = {{"12 ", 2, 12}, {"-0", 2, 0}, {"+7x", 2, 7}, {"-999999999", 10, -999999999}, {"0001.5", 4, 1},
                {"1234567890", 0, 0}, {"-", 0, 0}, {"", 0, 0}, {" 3", 0, 0}};
    for (const auto& c : ints) {
        int value = -7;
        EXPECT_EQ(ZuScanShortCInt(c.text, value), c.length) << c.text;
        EXPECT_EQ(value, c.length ? c.value : -7) << c.text;
    }
}

// The "%g", "%.Nf" and "%d" forms are the C library's to the byte: random bits of
// every exponent, values of the sizes motion files hold, binary fractions
// with rounding ties at the sixth digit, the edges of the fixed and exponent
// forms, zeros, the extremes and what is not finite.
TEST(ZuNumberText, GeneralAndIntFormsAreTheCLibrarysOwn)
{
    std::mt19937_64 random(5);
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 2.5, 1234565.0, 1234575.0, -1234565.0, 999999.5,
                                  999999.4, 9999995.0, 100000.0, 1e6, 0.0001, 0.00009999995, 0.000099999949,
                                  1e-5, 9.9999e-6, 1e15, 999999999999999.0, 1e16, 1e-300, 4.9e-324, 2.2250738585072014e-308,
                                  std::numeric_limits<double>::max(), Inf, -Inf, std::nan(""), -std::nan(""),
                                  0.1, 0.30000000000000004, 123456.5, 12345.65, 1.000005, 8.5e-5, 0.125, 1.0 / 3};
    for (int i = 0; i < 100000; ++i) {
        const double any = std::bit_cast<double>(random());
        values.push_back(any);
        values.push_back(std::ldexp(double(random() % 4000000) - 2000000.0, -int(random() % 40)));
        values.push_back(std::uniform_real_distribution<double>(-2000.0, 2000.0)(random));
        // Six digits and a five: an exact tie whenever the power of two allows it.
        const double tie = double(std::int64_t(random() % 900000 + 100000) * 10 + 5);
        values.push_back(tie * std::pow(10.0, int(random() % 20) - 12));
        values.push_back(std::ldexp(tie, -int(random() % 8)));
    }
    char expected[64];
    char text[ZuGeneralTextSize + 1];
    for (double value : values) {
        std::snprintf(expected, sizeof expected, "%g", value);
        const char* end = ZuPutGeneral(text, value);
        ASSERT_LE(end - text, ZuGeneralTextSize);
        ASSERT_EQ(std::string(text, std::size_t(end - text)), expected) << std::bit_cast<std::uint64_t>(value);
    }
    // "%.Nf" over the edge values at every precision a writer may use, and
    // over a share of the rest; 0.125 and 2.5 are ties that round to even.
    std::vector<char> want(ZuFixedTextSize + 32);
    std::vector<char> fixed(ZuFixedTextSize + 17);
    for (std::size_t i = 0; i < values.size(); i += i < 64 ? 1 : 7) {
        for (int precision = i < 64 ? 0 : int(i % 18); precision < 18; precision += i < 64 ? 1 : 18) {
            std::snprintf(want.data(), want.size(), "%.*f", precision, values[i]);
            const char* end = ZuPutFixed(fixed.data(), values[i], precision);
            ASSERT_EQ(std::string(fixed.data(), std::size_t(end - fixed.data())), want.data()) << precision;
        }
    }
    // Integers at each change of their digit count.
    std::vector<int> ints = {0, 7, INT_MIN, INT_MAX, INT_MIN + 1};
    for (long long power = 1; power <= 1000000000; power *= 10)
        for (long long value : {power - 1, power, -power, 1 - power})
            ints.push_back(int(value));
    for (int value : ints) {
        std::snprintf(expected, sizeof expected, "%d", value);
        ASSERT_EQ(std::string(text, std::size_t(ZuPutInt(text, value) - text)), expected);
    }
}
