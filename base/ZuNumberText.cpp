#include "base/ZuNumberText.h"

#include <bit>
#include <charconv>
#include <climits>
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

namespace {

constexpr std::uint64_t kPowersOfTen[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
                                          10000000ull, 100000000ull, 1000000000ull, 10000000000ull};

// 10^-5 to 10^16, near enough below 1 for a guess.
constexpr double kTens[] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6,
                            1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};

// The magnitude times 10^shift rounded to an integer, half to even, from
// the exact binary value: mantissa * 2^-bits (53 bits). Shift is from -9
// to 10 and bits from 1 to 119, so every product fits 128 bits.
std::uint64_t RoundScaled(std::uint64_t mantissa, int bits, int shift)
{
    using U128 = unsigned __int128;
    U128 whole;
    U128 rest;
    U128 half;
    bool tie;
    if (shift >= 0) {
        const U128 scaled = U128(mantissa) * kPowersOfTen[shift];
        whole = scaled >> bits;
        rest = scaled & ((U128(1) << bits) - 1);
        half = U128(1) << (bits - 1);
        tie = rest == half;
        // Without branches: the digits of random values round either way.
        return std::uint64_t(whole) + std::uint64_t((rest > half) | (tie & bool(whole & 1)));
    }
    const U128 divisor = U128(kPowersOfTen[-shift]) << bits;
    whole = mantissa / divisor;
    rest = mantissa % divisor;
    const U128 twice = rest << 1;
    tie = twice == divisor;
    return std::uint64_t(whole) + std::uint64_t((twice > divisor) | (tie & bool(whole & 1)));
}

// The six digits of value at its power of ten, both after rounding, when
// the exact sums above serve: from 1e-5 to 1e15, normal numbers only.
bool SixDigits(double value, std::uint64_t* digits, int* power)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-5 && magnitude < 1e15))
        return false;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
    const std::uint64_t mantissa = (bits & ((1ull << 52) - 1)) | (1ull << 52);
    // magnitude = mantissa * 2^-shiftBits, shiftBits from 3 to 69 here.
    const int shiftBits = 1075 - int(bits >> 52);
    // floor(log10(2) * exponent), one short at most; the rounding below
    // corrects a guess off by one.
    int p = ((int(bits >> 52) - 1023) * 78913) >> 18;
    if (magnitude >= kTens[p + 6])
        ++p;
    for (int tries = 0; tries < 3; ++tries) {
        if (p < -5 || p > 14)
            return false;
        const std::uint64_t d = RoundScaled(mantissa, shiftBits, 5 - p);
        if (d >= 1000000)
            ++p;
        else if (d < 100000)
            --p;
        else {
            *digits = d;
            *power = p;
            return true;
        }
    }
    return false;
}

}  // namespace

char* ZuPutGeneral(char* out, double value)
{
    std::uint64_t digits = 0;
    int power = 0;
    if (value == 0.0) {
        if (std::signbit(value))
            *out++ = '-';
        *out++ = '0';
        return out;
    }
    if (!SixDigits(value, &digits, &power))
        return std::to_chars(out, out + ZuGeneralTextSize, value, std::chars_format::general, 6).ptr;
    if (value < 0)
        *out++ = '-';
    char d[6];
    for (int i = 5; i >= 0; --i) {
        d[i] = char('0' + digits % 10);
        digits /= 10;
    }
    int kept = 6;
    while (kept > 1 && d[kept - 1] == '0')
        --kept;
    if (power >= -4 && power < 6) {
        if (power < 0) {
            *out++ = '0';
            *out++ = '.';
            for (int i = -1; i > power; --i)
                *out++ = '0';
            std::memcpy(out, d, std::size_t(kept));
            return out + kept;
        }
        const int before = power + 1;
        for (int i = 0; i < before; ++i)
            *out++ = d[i];
        if (kept > before) {
            *out++ = '.';
            std::memcpy(out, d + before, std::size_t(kept - before));
            out += kept - before;
        }
        return out;
    }
    *out++ = d[0];
    if (kept > 1) {
        *out++ = '.';
        std::memcpy(out, d + 1, std::size_t(kept - 1));
        out += kept - 1;
    }
    *out++ = 'e';
    *out++ = power < 0 ? '-' : '+';
    const int e = power < 0 ? -power : power;
    *out++ = char('0' + e / 10);
    *out++ = char('0' + e % 10);
    return out;
}

namespace {

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// The integer and precision decimals of a value scaled by 10^precision; the
// divisions by a constant cost a multiply.
template <int Precision>
char* PutScaled(char* out, std::uint64_t scaled)
{
    constexpr std::uint64_t unit = kPowersOfTen[Precision];
    out = std::to_chars(out, out + 20, scaled / unit).ptr;
    if constexpr (Precision > 0) {
        *out++ = '.';
        std::uint32_t fraction = std::uint32_t(scaled % unit);
        char* p = out + Precision;
        for (int left = Precision; left > 1; left -= 2) {
            p -= 2;
            std::memcpy(p, kDigitPairs + 2 * (fraction % 100), 2);
            fraction /= 100;
        }
        if (Precision % 2 == 1)
            *--p = char('0' + fraction);
        out += Precision;
    }
    return out;
}

}  // namespace

char* ZuPutFixed(char* out, double value, int precision)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude < 1e9) || precision < 0 || precision > 9)
        return std::to_chars(out, out + ZuFixedTextSize + precision, value, std::chars_format::fixed, precision).ptr;
    // Below 1e9 at up to nine decimals the rounded value times 10^precision
    // fits 64 bits and the exact product 128: magnitude = mantissa * 2^-bits
    // with bits from 23 up. Below 2^-1022 everything rounds to 0.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
    const int exponent = int(bits >> 52);
    const int shiftBits = 1075 - exponent;
    const std::uint64_t mantissa = (bits & ((1ull << 52) - 1)) | (1ull << 52);
    const std::uint64_t scaled = exponent == 0 || shiftBits >= 120 ? 0 : RoundScaled(mantissa, shiftBits, precision);
    *out = '-';
    out += std::signbit(value) ? 1 : 0;
    switch (precision) {
    case 0: return PutScaled<0>(out, scaled);
    case 1: return PutScaled<1>(out, scaled);
    case 2: return PutScaled<2>(out, scaled);
    case 3: return PutScaled<3>(out, scaled);
    case 4: return PutScaled<4>(out, scaled);
    case 5: return PutScaled<5>(out, scaled);
    case 6: return PutScaled<6>(out, scaled);
    case 7: return PutScaled<7>(out, scaled);
    case 8: return PutScaled<8>(out, scaled);
    default: return PutScaled<9>(out, scaled);
    }
}

char* ZuPutInt(char* out, int value)
{
    return std::to_chars(out, out + ZuIntTextSize, value).ptr;
}

namespace {

// After white space and a plus sign that stands before no second sign.
const char* NumberStart(const char* text, const char* end)
{
    while (text < end && (*text == ' ' || (*text >= '\t' && *text <= '\r')))
        ++text;
    if (text < end && *text == '+') {
        if (text + 1 < end && (text[1] == '-' || text[1] == '+'))
            return nullptr;
        ++text;
    }
    return text;
}

}  // namespace

const char* ZuScanDouble(const char* text, const char* end, double* value)
{
    const char* first = text ? NumberStart(text, end) : nullptr;
    if (!first)
        return nullptr;
    double read = 0.0;
    std::from_chars_result r = std::from_chars(first, end, read);
    if (r.ec == std::errc::result_out_of_range) {
        // The conversion below takes a minus sign only.
        double magnitude = IsTooLarge(first, r.ptr) ? HUGE_VAL : 0.0;
        read = *first == '-' ? -magnitude : magnitude;
    } else if (r.ec != std::errc()) {
        return nullptr;
    }
    *value = read;
    return r.ptr;
}

const char* ZuScanInt(const char* text, const char* end, int* value)
{
    const char* first = text ? NumberStart(text, end) : nullptr;
    if (!first)
        return nullptr;
    std::int64_t read = 0;
    std::from_chars_result r = std::from_chars(first, end, read);
    if (r.ec == std::errc::result_out_of_range)
        read = *first == '-' ? INT64_MIN : INT64_MAX;
    else if (r.ec != std::errc())
        return nullptr;
    *value = read < INT_MIN ? INT_MIN : read > INT_MAX ? INT_MAX : int(read);
    return r.ptr;
}

double ZuTextToDouble(const char* text)
{
    double value = 0.0;
    if (text)
        ZuScanDouble(text, text + std::strlen(text), &value);
    return value;
}

namespace {

// Bytes of the integer at text: a sign and at least one digit.
int IntegerLength(const char* text)
{
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    const char* digits = p;
    while (IsDigit(*p))
        ++p;
    return p > digits ? int(p - text) : 0;
}

}  // namespace

namespace {

// The decimal number at text measured and, when its digits and its power
// of ten are exact in a double, converted in the same pass: one correctly
// rounded product or quotient of two exact values then gives the
// conversion's own result. Numbers with more than 19 significant digits, a
// mantissa past 2^53 or a power beyond 22 are left to the conversion
// (exact false).
struct DecimalScan
{
    std::uint64_t mantissa = 0;
    int significant = 0;
    int power = 0;
    bool exact = true;

    void Digit(char c, int place)
    {
        if (!exact)
            return;
        if (significant == 19) {
            exact = false;
            return;
        }
        mantissa = mantissa * 10 + std::uint64_t(c - '0');
        significant += mantissa != 0;
        power += place;
    }
};

// The digits of a number of at most 19 digits, leading zeros included,
// fit the mantissa without a test per digit: no 20th significant digit can
// come. Longer ones go through DecimalScan::Digit.
int ScanDecimal(const char* text, DecimalScan& scan)
{
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    const char* digits = p;
    std::uint64_t mantissa = 0;
    for (; IsDigit(*p); ++p)
        mantissa = mantissa * 10 + std::uint64_t(*p - '0');
    const char* wholeEnd = p;
    bool any = p > digits;
    const char* fraction = nullptr;
    const char* fractionEnd = nullptr;
    if (*p == '.') {
        const char* q = p + 1;
        for (; IsDigit(*q); ++q)
            mantissa = mantissa * 10 + std::uint64_t(*q - '0');
        if (any || q > p + 1) {
            any = true;
            fraction = p + 1;
            fractionEnd = q;
            p = q;
        }
    }
    if (!any)
        return 0;
    const std::ptrdiff_t fractionDigits = fractionEnd - fraction;
    if ((wholeEnd - digits) + fractionDigits <= 19) {
        scan.mantissa = mantissa;
        scan.power = -int(fractionDigits);
    } else {
        scan.mantissa = 0;
        for (const char* d = digits; d < wholeEnd; ++d)
            scan.Digit(*d, 0);
        for (const char* d = fraction; d < fractionEnd; ++d)
            scan.Digit(*d, -1);
    }
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        const bool negativeExponent = *q == '-';
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigit(*q)) {
            int exponent = 0;
            for (; IsDigit(*q); ++q) {
                if (exponent > 1000)
                    scan.exact = false;
                else
                    exponent = exponent * 10 + (*q - '0');
            }
            scan.power += negativeExponent ? -exponent : exponent;
            p = q;
        }
    }
    if (scan.mantissa > (std::uint64_t(1) << 53) || scan.power < -22 || scan.power > 22)
        scan.exact = false;
    return int(p - text);
}

}  // namespace

int ZuScanCDouble(const char* text, double& value)
{
    if (!text)
        return 0;
    if (const int length = ZuScanShortCDouble(text, value))
        return length;
    DecimalScan scan;
    const int length = ScanDecimal(text, scan);
    if (length == 0)
        return 0;
    if (scan.exact) {
        double read = double(scan.mantissa);
        read = scan.power < 0 ? read / kZuExactPowersOfTen[-scan.power] : read * kZuExactPowersOfTen[scan.power];
        value = *text == '-' ? -read : read;
        return length;
    }
    const char* start = *text == '+' ? text + 1 : text;
    const char* end = text + length;
    double read = 0.0;
    std::from_chars_result r = std::from_chars(start, end, read, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        double magnitude = IsTooLarge(start, end) ? HUGE_VAL : 0.0;
        read = *start == '-' ? -magnitude : magnitude;
    } else if (r.ec != std::errc() || r.ptr != end) {
        return 0;
    }
    value = read;
    return length;
}

int ZuScanCInt(const char* text, int& value)
{
    if (!text)
        return 0;
    if (const int length = ZuScanShortCInt(text, value))
        return length;
    int length = IntegerLength(text);
    if (length == 0)
        return 0;
    const char* start = *text == '+' ? text + 1 : text;
    long long read = 0;
    std::from_chars_result r = std::from_chars(start, text + length, read);
    if (r.ec == std::errc::result_out_of_range)
        read = *start == '-' ? INT64_MIN : INT64_MAX;
    value = read < INT_MIN ? INT_MIN : read > INT_MAX ? INT_MAX : int(read);
    return length;
}
