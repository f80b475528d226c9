#pragma once

#include "base/ZuString.h"

// Number texts in the C locale's form whatever the locale of the process: a
// host may set a comma as its decimal separator, and texts written under one
// locale must read back the same under another.

// "%f": six decimals, and "inf", "-inf", "nan", "-nan" for the rest.
ZuString ZuFormatFixed(double value);

// What the standard text-to-double conversion reads in the C locale: after
// leading white space and one sign, the longest decimal number, "inf",
// "infinity" or "nan" at the start; 0 when there is none. A number beyond
// the range of double reads as infinity when too large and 0 when too small,
// with its sign. Hexadecimal forms read as their leading 0.
double ZuTextToDouble(const char* text);
