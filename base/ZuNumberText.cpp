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

// Digits are put a word at a time, the first digit in the lowest byte.
static_assert(std::endian::native == std::endian::little, "digit words are stored lowest byte first");

constexpr std::uint64_t kPowersOfTen[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
                                          10000000ull, 100000000ull, 1000000000ull, 10000000000ull};

// 10^-5 to 10^16, near enough below 1 for a guess.
constexpr double kTens[] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6,
                            1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// '0' in each of the eight bytes of a word.
constexpr std::uint64_t kZeroBytes = 0x3030303030303030ull;

void StoreWord(char* out, std::uint64_t word)
{
    std::memcpy(out, &word, sizeof word);
}

// The two digits of a value below 100 as the bytes of a word.
std::uint64_t PairBytes(std::uint32_t value)
{
    std::uint16_t pair;
    std::memcpy(&pair, kDigitPairs + 2 * value, 2);
    return pair;
}

// The magnitude times 10^shift rounded to an integer, half to even, from
// the exact binary value: mantissa * 2^-bits (53 bits). Shift is from -9
// to 10 and bits from 1 to 119, so every product fits 128 bits.
std::uint64_t RoundScaledWide(std::uint64_t mantissa, int bits, int shift)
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

// RoundScaledWide, inline for the sizes motion files hold: a scaling up
// whose part rounded away lies in the low word of the product.
inline std::uint64_t RoundScaled(std::uint64_t mantissa, int bits, int shift)
{
    if (shift < 0 || bits >= 64)
        return RoundScaledWide(mantissa, bits, shift);
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kPowersOfTen[shift];
    const std::uint64_t whole = std::uint64_t(scaled >> bits);
    const std::uint64_t rest = std::uint64_t(scaled) & ((std::uint64_t(1) << bits) - 1);
    const std::uint64_t half = std::uint64_t(1) << (bits - 1);
    return whole + std::uint64_t((rest > half) | ((rest == half) & bool(whole & 1)));
}

// The six digits of a magnitude from 1e-5 to 1e15 at its power of ten,
// both after rounding.
inline bool SixDigits(double magnitude, std::uint64_t* digits, int* power)
{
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

// The six digits of a value from 100000 to 999999 as the bytes of a word.
std::uint64_t SixDigitBytes(std::uint32_t value)
{
    const std::uint32_t high = value / 10000;
    const std::uint32_t rest = value - high * 10000;
    const std::uint32_t middle = rest / 100;
    return PairBytes(high) | PairBytes(middle) << 16 | PairBytes(rest - middle * 100) << 32;
}

}  // namespace

char* ZuPutGeneral(char* out, double value)
{
    std::uint64_t digits = 0;
    int power = 0;
    const double magnitude = std::fabs(value);
    // The exact sums above serve normal numbers from 1e-5 to 1e15.
    if (!(magnitude >= 1e-5 && magnitude < 1e15) || !SixDigits(magnitude, &digits, &power)) {
        if (value != 0.0)
            return std::to_chars(out, out + ZuGeneralTextSize, value, std::chars_format::general, 6).ptr;
        if (std::signbit(value))
            *out++ = '-';
        *out++ = '0';
        return out;
    }
    *out = '-';
    out += std::signbit(value) ? 1 : 0;
    // The words below are stored whole: the text and its room of
    // ZuGeneralTextSize bytes hold them.
    const std::uint64_t word = SixDigitBytes(std::uint32_t(digits));
    // The digits kept: trailing zeros are the zero bytes at the top of the
    // six; the first digit is never 0.
    const int kept = 6 - std::countl_zero((word - (kZeroBytes >> 16)) << 16) / 8;
    if (power >= 0 && power < 6) {
        const int before = power + 1;
        if (kept <= before) {
            StoreWord(out, word);
            return out + before;
        }
        const int at = 8 * before;
        StoreWord(out, (word & ((std::uint64_t(1) << at) - 1)) | std::uint64_t('.') << at | (word >> at) << (at + 8));
        return out + kept + 1;
    }
    if (power < 0 && power >= -4) {
        out[0] = '0';
        out[1] = '.';
        StoreWord(out + 2, kZeroBytes);
        StoreWord(out + 1 - power, word);
        return out + 1 - power + kept;
    }
    *out = char(word);
    if (kept > 1) {
        out[1] = '.';
        StoreWord(out + 2, word >> 8);
        out += kept + 1;
    } else {
        ++out;
    }
    *out++ = 'e';
    *out++ = power < 0 ? '-' : '+';
    const int e = power < 0 ? -power : power;
    *out++ = char('0' + e / 10);
    *out++ = char('0' + e % 10);
    return out;
}

namespace {

// The decimal digits of value, without leading zeros.
char* PutDecimal(char* out, std::uint32_t value)
{
    // The count from the bit length, one too large at most; 0 has one digit.
    const std::uint32_t odd = value | 1;
    int length = (((32 - std::countl_zero(odd)) * 1233) >> 12) + 1;
    length -= odd < std::uint32_t(kPowersOfTen[length - 1]) ? 1 : 0;
    char* p = out + length;
    for (; value >= 100; value /= 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (value % 100), 2);
    }
    if (value >= 10)
        std::memcpy(p - 2, kDigitPairs + 2 * value, 2);
    else
        p[-1] = char('0' + value);
    return out + length;
}

// The integer and precision decimals of a value scaled by 10^precision; the
// divisions by a constant cost a multiply.
template <int Precision>
char* PutScaled(char* out, std::uint64_t scaled)
{
    constexpr std::uint64_t unit = kPowersOfTen[Precision];
    // Below 1e9 rounded to at most nine decimals: the integer is at most 10^9.
    out = PutDecimal(out, std::uint32_t(scaled / unit));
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
    *out = '-';
    out += value < 0 ? 1 : 0;
    return PutDecimal(out, value < 0 ? 0u - std::uint32_t(value) : std::uint32_t(value));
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
