#pragma once

#include "base/ZuString.h"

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
