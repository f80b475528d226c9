#include "base/ZuNumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether a decimal number outside the range of double is too large rather
// than too small: the power of ten of its first significant digit is not
// negative. The text is what the conversion matched.
bool IsTooLarge(const char* p, const char* end)
{
    if (*p == '-')
        ++p;
    std::int64_t power = 0;
    bool significant = false;
    bool point = false;
    for (; p < end && (IsDigit(*p) || (*p == '.' && !point)); ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        if (!significant && *p != '0') {
            significant = true;
            power = point ? power - 1 : 0;
        } else if (significant && !point) {
            ++power;
        } else if (!significant && point) {
            --power;
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        bool negative = e < end && *e == '-';
        if (e < end && (*e == '+' || *e == '-'))
            ++e;
        std::int64_t exponent = 0;
        std::from_chars_result r = std::from_chars(e, end, exponent);
        // Exponents past any digit count decide alone.
        if (r.ec == std::errc::result_out_of_range || exponent > INT64_MAX / 4)
            return !negative;
        power += negative ? -exponent : exponent;
    }
    return power >= 0;
}

}  // namespace

ZuString ZuFormatFixed(double value)
{
    // The largest double has 309 digits before the point.
    char text[400];
    std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return r.ec == std::errc() ? ZuString(text, int(r.ptr - text)) : ZuString("");
}

double ZuTextToDouble(const char* text)
{
    if (!text)
        return 0.0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    // The conversion below takes a minus sign only; a plus sign may stand
    // alone before the number, never before a second sign.
    if (*text == '+') {
        if (text[1] == '-' || text[1] == '+')
            return 0.0;
        ++text;
    }
    const char* end = text + std::strlen(text);
    double value = 0.0;
    std::from_chars_result r = std::from_chars(text, end, value);
    if (r.ec == std::errc::result_out_of_range) {
        double magnitude = IsTooLarge(text, r.ptr) ? HUGE_VAL : 0.0;
        return *text == '-' ? -magnitude : magnitude;
    }
    return r.ec == std::errc() ? value : 0.0;
}
