#pragma once

#include "base/ZuString.h"

#include <cstddef>
#include <cstdint>

// Number texts in the C locale's form whatever the locale of the process: a
// host may set a comma as its decimal separator, and texts written under one
// locale must read back the same under another.

// "%f": six decimals, and "inf", "-inf", "nan", "-nan" for the rest.
ZuString ZuFormatFixed(double value);

// "%g": six significant digits, fixed while the power of ten of the rounded
// value is from -4 to 5, else with an exponent of at least two digits;
// trailing zeros and a bare point dropped; "inf", "-inf", "nan", "-nan" for
// the rest. At most ZuGeneralTextSize bytes at out, no NUL; the end of the
// text.
constexpr int ZuGeneralTextSize = 16;
char* ZuPutGeneral(char* out, double value);
// "%.Nf" for a precision N from 0 to 17: at most ZuFixedTextSize + N bytes
// at out (the largest double has 309 digits), no NUL; the end of the text.
constexpr int ZuFixedTextSize = 311;
char* ZuPutFixed(char* out, double value, int precision);
// "%d": at most ZuIntTextSize bytes at out, no NUL; the end of the text.
constexpr int ZuIntTextSize = 11;
char* ZuPutInt(char* out, int value);

// What the standard text-to-double conversion reads in the C locale: after
// leading white space and one sign, the longest decimal number, "inf",
// "infinity" or "nan" at the start; 0 when there is none. A number beyond
// the range of double reads as infinity when too large and 0 when too small,
// with its sign. Hexadecimal forms read as their leading 0.
double ZuTextToDouble(const char* text);

// What sscanf's "%lf" reads in the C locale from text up to end: after white
// space, the number ZuTextToDouble reads. The end of the number, or null when
// there is none (value untouched).
const char* ZuScanDouble(const char* text, const char* end, double* value);
// The same for "%d": one sign and decimal digits, clamped to the int range.
const char* ZuScanInt(const char* text, const char* end, int* value);

// The C locale's "%lf" and "%d" conversions at the start of the text, with no
// white space skipped and no "inf", "nan" or hexadecimal forms: one sign,
// decimal digits with an optional fraction and exponent (an "e" without
// digits is left). Doubles beyond the range read as infinity or 0 with their
// sign; integers beyond the int range are clamped to it. The count of bytes
// read, 0 when no number starts here (value untouched).
int ZuScanCDouble(const char* text, double& value);
int ZuScanCInt(const char* text, int& value);

// The powers of ten a double holds exactly.
inline constexpr double kZuExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The decimal digits at p appended to value (wrapping past 2^64); their end.
inline const char* ZuScanDigits(const char* p, std::uint64_t& value)
{
    for (unsigned digit; (digit = unsigned(static_cast<unsigned char>(*p)) - unsigned('0')) < 10u; ++p)
        value = value * 10 + digit;
    return p;
}

// ZuScanCDouble's value and length for the form motion files are made of,
// inline: one sign and at most 19 digits with an optional fraction, no
// exponent, the digits at most 2^53. Then the digits and the power of ten
// are exact and one correctly rounded quotient is the conversion. 0 for any
// other text (ZuScanCDouble reads it).
inline int ZuScanShortCDouble(const char* text, double& value)
{
    const char* digits = text + (*text == '-' || *text == '+');
    std::uint64_t mantissa = 0;
    const char* p = ZuScanDigits(digits, mantissa);
    std::ptrdiff_t count = p - digits;
    std::ptrdiff_t fraction = 0;
    if (*p == '.') {
        const char* first = p + 1;
        p = ZuScanDigits(first, mantissa);
        fraction = p - first;
        count += fraction;
    }
    if (count == 0 || count > 19 || (*p | 0x20) == 'e' || mantissa > (std::uint64_t(1) << 53))
        return 0;
    const double read = fraction > 0 ? double(mantissa) / kZuExactPowersOfTen[fraction] : double(mantissa);
    value = *text == '-' ? -read : read;
    return int(p - text);
}

// ZuScanCInt's value and length for one sign and at most nine digits, which
// no int range can clamp, inline; 0 for any other text (value untouched).
inline int ZuScanShortCInt(const char* text, int& value)
{
    const char* digits = text + (*text == '-' || *text == '+');
    std::uint64_t read = 0;
    const char* p = ZuScanDigits(digits, read);
    const std::ptrdiff_t count = p - digits;
    if (count == 0 || count > 9)
        return 0;
    value = *text == '-' ? -int(read) : int(read);
    return int(p - text);
}
