/*
 * Reads and writes a time as text. SetTimeString fills in the global mode and protocol, checks the
 * length and passes the text to ReadTimecode or ReadFrameCount, which cut up a local copy and
 * collect whole units and hundredths of a frame separately. GetTimeString goes the other way, from
 * the split timecode, or the frame count and residual, to one of six formats. Reading rounds
 * hundredths up because the split rounds them down; otherwise a printed 33 could come back as 32.
 */
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>

#include "base/ZuTime.h"
#include "base/ZuTimeClock.h"

// The text forms of a time in timecode notation ("001:02:03.04") and in
// frame-count notation ("12.5", "12(50)").

namespace {

using U = uint64_t;

// Texts this long or longer are ignored by the reader.
const size_t kLongestText = 18;

int64_t W(U value)
{
    return int64_t(value);
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A decimal integer after optional white space and sign. False, with 0, when
// there are no digits or the value does not fit 64 bits.
bool ParseInteger(const char* s, int64_t* value)
{
    *value = 0;
    while (IsSpace(*s))
        ++s;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+')
        ++s;
    if (*s < '0' || *s > '9')
        return false;
    // Accumulated as a negative number, whose range is the larger one.
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        int digit = *s - '0';
        // The division truncates toward zero, which makes this the exact bound at which v * 10 -
        // digit still fits. With v at -922337203685477580 a digit 8 passes and gives INT64_MIN; a
        // digit 9 moves the bound to -922337203685477579 and is refused.
        if (v < (INT64_MIN + digit) / 10)
            return false;
        v = v * 10 - digit;
    }
    // 2^63 fits only with a minus sign; negating v below would overflow.
    if (!negative && v == INT64_MIN)
        return false;
    *value = negative ? v : -v;
    // Whatever follows the digits is not looked at: "12abc" gives 12.
    return true;
}

// The timecode setter takes int, so a large number stops at the int limits instead of losing its
// high bits.
int ClampToInt(int64_t v)
{
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : int(v));
}

int64_t ReadInteger(const char* s)
{
    int64_t v;
    // The answer can be ignored because ParseInteger stores 0 before it can fail.
    ParseInteger(s, &v);
    return v;
}

// A dot-form fraction: its first two digits are hundredths.
int64_t Hundredths(int64_t v, size_t tokenLength)
{
    // The token length tells "5" (50 hundredths) from "05" (5 hundredths); longer fractions are
    // cut, so "456" gives 45.
    while (v >= 100 || v <= -100)
        v /= 10;
    return tokenLength < 2 ? v * 10 : v;
}

bool IsSeparator(char c)
{
    return c == ':' || c == ';';
}

// Successive tokens between ':' or ';', empty ones skipped; "" once exhausted.
class Tokens
{
public:
    explicit Tokens(char* text) : mNext(text) {}

    // Writes terminators into the caller's buffer and returns pointers into it, so the buffer has
    // to outlive the tokens.
    const char* Next(size_t* length)
    {
        while (IsSeparator(*mNext))
            ++mNext;
        char* start = mNext;
        while (*mNext && !IsSeparator(*mNext))
            ++mNext;
        *length = size_t(mNext - start);
        if (*mNext)
            *mNext++ = '\0';
        return start;
    }

private:
    char* mNext;
};

int64_t FrameLength(int mode)
{
    ZuTimeClock clock;
    return ZuTimeClockOf(mode, &clock) ? clock.frame : 0;
}

// Appends the wrapped hundredths of a frame, rounded as the writer's
// residual rounds down.
int64_t AddHundredths(int64_t ticks, int64_t r, int64_t frame)
{
    // With a frame of 1541078334 ticks, 33 hundredths are 508555850.22 ticks. Stored as 508555851
    // they split back into 33; cut to 508555850 they would give 32.
    return W(U(ticks) + U(W(U(r) * U(frame) + 99) / 100));
}

void ReadTimecode(ZuTime& time, const char* text, size_t length, int mode)
{
    // Room for the longest text, the dot appended below and a terminator.
    char copy[kLongestText + 2];
    std::memcpy(copy, text, length + 1);
    int64_t r = 0;
    if (char* open = std::strchr(copy, '(')) {
        char token[kLongestText + 1];
        size_t n = std::strcspn(open + 1, "()");
        std::memcpy(token, open + 1, n);
        token[n] = '\0';
        r = ReadInteger(token);
        *open = '\0';
    }
    // A dot after the whole text, even when it was cut at the "(".
    copy[length] = '.';
    copy[length + 1] = '\0';
    // The counts decide which parts are present. With the appended dot, "5" is seconds, "1:02" is
    // minutes and seconds, and "3.12" is seconds and frames. Dots are turned into ':' so that one
    // tokenizer splits at both.
    int dots = 0, colons = 0;
    for (size_t i = 0; i <= length; ++i) {
        if (copy[i] == '.') {
            ++dots;
            copy[i] = ':';
        } else if (IsSeparator(copy[i])) {
            ++colons;
        }
    }
    Tokens tokens(copy);
    size_t tokenLength;
    // Each call uses up a token, so the declarations below have to stay in the order hours,
    // minutes, seconds, frames.
    auto next = [&]() { return ClampToInt(ReadInteger(tokens.Next(&tokenLength))); };
    int hours = colons >= 2 ? next() : 0;
    int minutes = colons >= 1 ? next() : 0;
    // A ':' in front with no colon counted means that the text began with a dot: ".12" has no
    // seconds, and 12 is the frame number.
    int seconds = dots >= 1 && !(copy[0] == ':' && colons == 0) ? next() : 0;
    int frames = dots >= 2 ? next() : 0;
    if (dots >= 3) {
        int64_t v = ReadInteger(tokens.Next(&tokenLength));
        r = W(U(r) + U(Hundredths(v, tokenLength)));
    }
    // The field is passed as 0 because a printed residual already includes 50 for the second
    // field.
    time.SetFromTimecodeAndResidual(hours, minutes, seconds, frames, 0, ClampToInt(r), mode);
}

void ReadFrameCount(ZuTime& time, const char* text, size_t length, int mode)
{
    char copy[kLongestText + 2];
    std::memcpy(copy, text, length + 1);
    int64_t frame = FrameLength(mode);
    int64_t r = 0;
    char* fraction = std::strchr(copy, '(');
    bool dotForm = false;
    if (!fraction) {
        fraction = std::strchr(copy, '.');
        dotForm = fraction != nullptr;
    }
    // The two forms scale differently: "12.5" is 12 frames and 50 hundredths, "12(5)" is 12 frames
    // and 5 hundredths.
    if (fraction) {
        char token[kLongestText + 1];
        size_t n = std::strcspn(fraction + 1, "().");
        std::memcpy(token, fraction + 1, n);
        token[n] = '\0';
        r = ReadInteger(token);
        if (dotForm)
            r = Hundredths(r, n);
        *fraction = '\0';
    }
    int64_t ticks = 0;
    // A text that begins with its fraction, such as ".5", has no frame number and counts from 0.
    if (fraction != copy) {
        int64_t n;
        // An unreadable frame number leaves the time as it was.
        if (!ParseInteger(copy, &n))
            return;
        ticks = W(U(n) * U(frame));
        // "-0" and its fractions count up from one frame below zero, as the
        // writer prints a time between -1 and 0 frames.
        if (text[0] == '-' && n == 0)
            r -= 100;
    }
    // "-0(30)" arrives here with r = 30 - 100 = -70, that is 0.7 frames before zero.
    if (r != 0)
        ticks = AddHundredths(ticks, r, frame);
    time.Set(ticks);
}

bool IsInfinite(int64_t ticks)
{
    return ticks == INT64_MAX;
}

bool IsMinusInfinite(int64_t ticks)
{
    // -2^63 lies one below ZuTimeMinusInfinite and is shown the same way.
    return ticks <= -INT64_MAX;
}

} // namespace

void ZuTime::SetTimeString(const char* text, int mode, int protocol)
{
    if (!text)
        return;
    // Scans at most 19 characters: a length of 18 is accepted, and 19 stands for every longer
    // text.
    size_t length = strnlen(text, kLongestText + 1);
    if (length == 0 || length > kLongestText)
        return;
    if (protocol == 2)
        protocol = GetGlobalTimeProtocol();
    if (mode == 0)
        mode = GetGlobalTimeMode();
    if (protocol == 0)
        ReadTimecode(*this, text, length, mode);
    else
        ReadFrameCount(*this, text, length, mode);
}

char* ZuTime::GetTimeString(char* buffer, int bufferSize, int format, int mode, int protocol) const
{
    if (bufferSize <= 0)
        return buffer;
    buffer[0] = '\0';
    if (format < 1 || format > 6)
        return buffer;
    if (protocol == 2)
        protocol = GetGlobalTimeProtocol();
    char text[64] = "";
    const bool infinite = IsInfinite(m_ticks), minusInfinite = IsMinusInfinite(m_ticks);
    if (protocol == 0) {
        int64_t h, m, s, f, d, r;
        // Done before the infinite texts are chosen, so an unknown mode gives "" for an infinite
        // time too. Formats 1 to 4 print infinite times as ordinary numbers.
        if (!GetTimecode(&h, &m, &s, &f, &d, &r, mode))
            return buffer;
        if (format == 5 && infinite)
            std::strcpy(text, "---:--:--.--");
        else if (format == 5 && minusInfinite)
            std::strcpy(text, "- ---:--:--.--");
        else if (format == 6 && infinite)
            std::strcpy(text, "---:--:--.-- (--)");
        else if (format == 6 && minusInfinite)
            std::strcpy(text, "- ---:--:--.-- (--)");
        else if (format == 1)
            std::snprintf(text, sizeof text, "%03" PRId64, h);
        else if (format == 2)
            std::snprintf(text, sizeof text, "%03" PRId64 ":%02" PRId64, h, m);
        else if (format == 3)
            std::snprintf(text, sizeof text, "%03" PRId64 ":%02" PRId64 ":%02" PRId64, h, m, s);
        else if (format == 6)
            std::snprintf(text, sizeof text, "%03" PRId64 ":%02" PRId64 ":%02" PRId64 ".%02" PRId64 " (%02" PRId64 ")",
                          h, m, s, f, r);
        else
            std::snprintf(text, sizeof text, "%03" PRId64 ":%02" PRId64 ":%02" PRId64 ".%02" PRId64 "%s", h, m, s,
                          f, format == 5 && r != 0 ? "*" : "");
        if (m_ticks < 0 && text[0])
            text[0] = '-';
    } else {
        int64_t n = GetFrame(true, mode);
        int64_t r = GetResidual(mode);
        const bool negative = m_ticks < 0;
        // GetFrame truncates toward zero, so a time between -1 and 0 frames has n = 0 and carries
        // no sign. The sign is therefore taken from the ticks and printed apart from the
        // magnitude.
        const int64_t magnitude = ZuTimeAbs(n);
        if (format <= 4) {
            if (infinite || minusInfinite)
                std::strcpy(text, "---");
            else
                std::snprintf(text, sizeof text, negative ? "- %" PRId64 : "%" PRId64, magnitude);
        } else if (format == 5) {
            if (infinite)
                std::strcpy(text, "  ---");
            else if (minusInfinite)
                std::strcpy(text, "- ---");
            else if (r != 0)
                std::snprintf(text, sizeof text, negative ? "- %" PRId64 "*" : "%" PRId64 "*", magnitude);
            else
                std::snprintf(text, sizeof text, negative ? "-%" PRId64 : "%" PRId64, magnitude);
        } else {
            if (infinite)
                std::strcpy(text, "  --- (--)");
            else if (minusInfinite)
                std::strcpy(text, "- --- (--)");
            else
                std::snprintf(text, sizeof text, negative ? "- %" PRId64 " (%02" PRId64 ")" : "%" PRId64 " (%02" PRId64 ")",
                              magnitude, r);
        }
    }
    // A text cut short would read as another time: nothing is better.
    size_t length = std::strlen(text);
    if (length < size_t(bufferSize))
        std::memcpy(buffer, text, length + 1);
    return buffer;
}
