/*
 * Implements a byte string that holds short texts inside the object and longer ones in a heap
 * block of exact size. Most changes go through Store or AllocBuffer, which both rest on Reserve,
 * while appends go through AppendBuffer. Besides its text a string can be in an invalid state,
 * marked by m_data pointing at s_invalid; null input, bad counts and refused allocations lead
 * there, and appending or joining an invalid string passes the state on. Lengths are counted, but
 * searches and comparisons use C string calls and so stop at the first zero byte.
 */
#include "base/ZuString.h"

#include "base/ZuHeap.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

// The addresses of the first two bytes carry the state: both read as an empty C text, but only
// s_invalid marks failure. The third takes writes through an index outside the text.
char ZuString::s_empty = 0;
char ZuString::s_invalid = 0;
char ZuString::s_outOfRange = 0;

namespace {

// strlen bounded by max, or -1 when the text is too long for an int length.
int TextLength(const char* text, size_t max = SIZE_MAX)
{
    // Counting up to INT_MAX is enough to know that a text is too long. The longest accepted
    // length is INT_MAX - 1, so adding one for the terminator still fits an int.
    size_t n = strnlen(text, std::min<size_t>(max, INT_MAX));
    return n >= INT_MAX ? -1 : int(n);
}

// The C library's case mapping in the "C" locale: ASCII letters only.
unsigned char UpperAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

bool IsSpaceAscii(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsSeparator(char c, const char* separators)
{
    // strchr also finds the terminator of the separator list, so a zero byte has to be ruled out
    // first. With null separators nothing separates and a whole non-empty text is one token.
    return separators && c != 0 && strchr(separators, c) != nullptr;
}

// The one splitting rule of GetTokenCount and GetToken: a token is a maximal
// run of non-separator bytes within the length. Finds the run at or after pos.
bool NextToken(const char* data, int len, const char* separators, int& pos, int& first)
{
    // With "a,,b" and "," the first call yields first 0 and pos 1; the second skips both commas
    // and yields first 3 and pos 4; the third finds nothing. Empty tokens therefore do not occur.
    while (pos < len && IsSeparator(data[pos], separators))
        ++pos;
    if (pos >= len)
        return false;
    first = pos;
    while (pos < len && !IsSeparator(data[pos], separators))
        ++pos;
    return true;
}

int SignOf(int v) { return (v > 0) - (v < 0); }

// "%d" never exceeds this; "%f" of a double usually fits the 52 bytes the
// texts were sized for, and longer texts get a buffer of their exact size.
constexpr int IntTextSize = 16;
constexpr int FloatTextSize = 52;

} // namespace

ZuString::ZuString() : m_data(&s_empty), m_len(0), m_capacity(0) {}

ZuString::ZuString(const char* text) : ZuString()
{
    *this = text;
}

ZuString::ZuString(const char* buffer, int count) : ZuString()
{
    if (!buffer || count < 0)
        BecomeInvalid();
    else
        Store(buffer, count);
}

ZuString::ZuString(const ZuString& other) : ZuString()
{
    *this = other;
}

ZuString::ZuString(ZuString&& other) noexcept : ZuString()
{
    *this = std::move(other);
}

ZuString::ZuString(int value) : ZuString()
{
    *this = value;
}

ZuString::ZuString(float value) : ZuString()
{
    StoreFloat(value);
}

ZuString::ZuString(double value) : ZuString()
{
    StoreFloat(value);
}

ZuString::ZuString(char c, int count) : ZuString()
{
    // A count of 0 leaves the valid empty string made by the delegated constructor.
    if (count < 0)
        BecomeInvalid();
    else if (count > 0 && AllocBuffer(count))
        memset(m_data, c, size_t(count));
}

ZuString::~ZuString()
{
    Release();
}

void ZuString::Release()
{
    if (OnHeap())
        ZuHeapFree(m_data);
    m_data = &s_empty;
    m_len = 0;
    m_capacity = 0;
}

void ZuString::BecomeInvalid()
{
    // Release has to come first, because it points m_data at s_empty and would wipe out the
    // invalid mark.
    Release();
    m_data = &s_invalid;
}

ZuString& ZuString::Empty()
{
    Release();
    return *this;
}

ZuString& ZuString::SetInvalid()
{
    BecomeInvalid();
    return *this;
}

bool ZuString::IsValid() const
{
    return m_data != &s_invalid;
}

// Gives the string room for n bytes and sets its length at once, but writes neither the bytes nor
// the terminator. The old heap block, if there was one, goes to the caller, who must free it on
// failure too; until then it can still serve as the source of a copy.
bool ZuString::Reserve(int n, char** setAside)
{
    *setAside = OnHeap() ? m_data : nullptr;
    m_data = &s_empty;
    m_len = 0;
    m_capacity = 0;
    if (n < 0) {
        m_data = &s_invalid;
        return false;
    }
    // The longest inline text has sizeof(m_inline) - 2 bytes; one byte more goes to the heap.
    if (n + 1 < int(sizeof(m_inline))) {
        m_data = m_inline;
    } else {
        char* block = static_cast<char*>(ZuHeapRealloc(nullptr, size_t(n) + 1));
        if (!block) {
            m_data = &s_invalid;
            return false;
        }
        m_data = block;
    }
    m_len = n;
    m_capacity = n;
    return true;
}

// Replaces the text with n bytes, which may include zero bytes. A negative n, such as the -1 of
// TextLength, makes the string invalid through Reserve.
bool ZuString::Store(const char* bytes, int n)
{
    char* old;
    bool ok = Reserve(n, &old);
    if (ok) {
        // memmove: the bytes may be a piece of this string's own text.
        if (n > 0)
            memmove(m_data, bytes, size_t(n));
        m_data[n] = 0;
    }
    ZuHeapFree(old);
    return ok;
}

// Frees the old block before the caller fills the new one, so the new contents must not be read
// from this string's former text. Only the terminator is written here.
bool ZuString::AllocBuffer(int n)
{
    char* old;
    bool ok = Reserve(n, &old);
    ZuHeapFree(old);
    if (ok)
        m_data[n] = 0;
    return ok;
}

ZuString& ZuString::operator=(const ZuString& other)
{
    if (this == &other)
        return *this;
    // The invalid state has length 0, so storing it like a text would turn it into a valid empty
    // string.
    if (!other.IsValid())
        BecomeInvalid();
    else
        Store(other.m_data, other.m_len);
    return *this;
}

ZuString& ZuString::operator=(ZuString&& other) noexcept
{
    if (this == &other)
        return *this;
    // Inline text lives inside the other object and cannot be handed over, so it is copied and the
    // source stays as it was. as_const selects the copying assignment; without it this operator
    // would call itself.
    if (!other.OnHeap()) {
        *this = std::as_const(other);
    } else {
        Release();
        m_data = other.m_data;
        m_len = other.m_len;
        m_capacity = other.m_capacity;
        // The block now belongs to this string; the source must let go of it or both would free
        // it.
        other.m_data = &s_empty;
        other.m_len = 0;
        other.m_capacity = 0;
    }
    return *this;
}

ZuString& ZuString::operator=(const char* text)
{
    if (!text)
        BecomeInvalid();
    else
        Store(text, TextLength(text));
    return *this;
}

ZuString& ZuString::Assign(int maxCount, const char* text)
{
    if (!text || maxCount < 0)
        BecomeInvalid();
    else
        Store(text, TextLength(text, size_t(maxCount)));
    return *this;
}

ZuString& ZuString::operator=(char c)
{
    Store(&c, 1);
    return *this;
}

ZuString& ZuString::operator=(int value)
{
    char text[IntTextSize];
    int n = snprintf(text, sizeof(text), "%d", value);
    Store(text, n);
    return *this;
}

ZuString& ZuString::operator=(float value)
{
    StoreFloat(value);
    return *this;
}

ZuString& ZuString::operator=(double value)
{
    StoreFloat(value);
    return *this;
}

ZuString& ZuString::AssignFloat(float value)
{
    return *this = value;
}

void ZuString::StoreFloat(double value)
{
    char text[FloatTextSize];
    int n = snprintf(text, sizeof(text), "%f", value);
    // snprintf returns the full length even when the text was cut. 1.5 gives "1.500000" with 8
    // bytes and is stored directly; 1e60 needs 61 digits, a point and 6 decimals, 68 bytes, so it
    // is formatted again into a buffer of that size.
    if (n < int(sizeof(text))) {
        Store(text, n);
        return;
    }
    if (AllocBuffer(n))
        snprintf(m_data, size_t(n) + 1, "%f", value);
}

void ZuString::AppendFloat(double value)
{
    ZuString text;
    text.StoreFloat(value);
    *this += text;
}

char& ZuString::operator[](int index)
{
    // As unsigned, a negative index becomes a huge one, so a single comparison checks both ends.
    if (unsigned(index) < unsigned(m_len))
        return m_data[index];
    // The byte is shared by all strings and may hold an earlier stray write, so it is cleared
    // before each use.
    s_outOfRange = 0;
    return s_outOfRange;
}

char ZuString::operator[](int index) const
{
    return unsigned(index) < unsigned(m_len) ? m_data[index] : 0;
}

namespace {
int ClipStart(int start, int len)
{
    // A negative start or one past the end becomes the length, so the search sees an empty text.
    // With length 5, both -1 and 9 give 5.
    return unsigned(start) > unsigned(len) ? len : start;
}
} // namespace

int ZuString::Find(const char* pattern, int start) const
{
    // A null pattern counts as found at 0, whatever the start; an empty pattern is found at the
    // clipped start.
    if (!pattern)
        return 0;
    const char* hit = strstr(m_data + ClipStart(start, m_len), pattern);
    return hit ? int(hit - m_data) : -1;
}

int ZuString::Find(char c, int start) const
{
    const char* hit = strchr(m_data + ClipStart(start, m_len), c);
    // strchr finds the terminator when asked for a zero byte, and that must not count as a hit.
    return (hit && c != 0) ? int(hit - m_data) : -1;
}

int ZuString::ReverseFind(char c) const
{
    const char* hit = strrchr(m_data, c);
    return (hit && c != 0) ? int(hit - m_data) : -1;
}

int ZuString::FindOneOf(const char* set, int start) const
{
    if (!set)
        return -1;
    const char* hit = strpbrk(m_data + ClipStart(start, m_len), set);
    return hit ? int(hit - m_data) : -1;
}

int ZuString::Compare(const char* text) const
{
    // strcmp compares the bytes as unsigned char.
    return SignOf(strcmp(m_data, text ? text : ""));
}

namespace {
// -1, 0 or 1 over the bytes of both texts after folding; null reads as empty.
int CompareFolded(const char* left, const char* right, unsigned char (*fold)(unsigned char))
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(left ? left : "");
    const unsigned char* b = reinterpret_cast<const unsigned char*>(right ? right : "");
    for (;; ++a, ++b) {
        unsigned char ca = fold(*a), cb = fold(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // Both bytes are equal here, so a zero means both texts ended together. A shorter text
        // differs earlier: "ab" against "abc" compares 0 with 'c' and gives -1.
        if (ca == 0)
            return 0;
    }
}
} // namespace

int ZuString::CompareNoCase(const char* text) const
{
    // Folding to upper case decides where the signs between 'Z' and 'a' sort: '_' (95) comes after
    // "a", which is compared as 'A' (65). ZuStricmp folds the other way, so do not mix the two for
    // one sorted list.
    return CompareFolded(m_data, text, UpperAscii);
}

int ZuStricmp(const char* a, const char* b)
{
    return CompareFolded(a, b, ZuFoldAsciiLower);
}

bool ZuString::AppendBuffer(int count, const char* bytes)
{
    if (!IsValid())
        return false;
    // A negative count comes from TextLength for an overlong text. The sum is taken in 64 bits
    // because two int lengths can overflow an int.
    if (count < 0 || (count > 0 && !bytes) || int64_t(m_len) + count >= INT_MAX) {
        BecomeInvalid();
        return false;
    }
    if (count == 0)
        return true;
    int total = m_len + count;
    if (total + 1 < int(sizeof(m_inline))) {
        // Both texts fit inline: the old text already sits at the front, and a
        // piece of it used as the bytes lies wholly before the append point.
        if (m_data != m_inline)
            m_data = m_inline;
        memmove(m_inline + m_len, bytes, size_t(count));
    } else {
        // Exact size, no reserve: every append to a heap text allocates.
        char* block = static_cast<char*>(ZuHeapRealloc(nullptr, size_t(total) + 1));
        // A refused block costs the old text as well: the string becomes invalid instead of
        // staying unappended.
        if (!block) {
            BecomeInvalid();
            return false;
        }
        // The old block is freed only after both copies, since the appended bytes may lie in it,
        // as when a string is appended to itself.
        memcpy(block, m_data, size_t(m_len));
        memcpy(block + m_len, bytes, size_t(count));
        if (OnHeap())
            ZuHeapFree(m_data);
        m_data = block;
    }
    m_len = total;
    m_capacity = total;
    m_data[total] = 0;
    return true;
}

ZuString& ZuString::operator+=(const ZuString& other)
{
    if (!other.IsValid())
        BecomeInvalid();
    else
        AppendBuffer(other.m_len, other.m_data);
    return *this;
}

ZuString& ZuString::operator+=(const char* text)
{
    return Append(text);
}

ZuString& ZuString::Append(const char* text)
{
    if (!text)
        BecomeInvalid();
    else
        AppendBuffer(TextLength(text), text);
    return *this;
}

ZuString& ZuString::Append(const char* text, int maxCount)
{
    // A negative maximum, taken as unsigned, is no limit.
    if (!text || maxCount == 0)
        BecomeInvalid();
    else
        AppendBuffer(TextLength(text, unsigned(maxCount)), text);
    return *this;
}

ZuString& ZuString::operator+=(char c)
{
    AppendBuffer(1, &c);
    return *this;
}

ZuString& ZuString::operator+=(int value)
{
    char text[IntTextSize];
    AppendBuffer(snprintf(text, sizeof(text), "%d", value), text);
    return *this;
}

ZuString& ZuString::operator+=(float value)
{
    AppendFloat(value);
    return *this;
}

ZuString& ZuString::operator+=(double value)
{
    AppendFloat(value);
    return *this;
}

bool ZuString::Extract(int first, int count, ZuString& out) const
{
    // A start equal to the length is allowed and gives a valid empty string; one beyond it gives
    // an invalid one. For "hello", 3 with a count of 10 is clipped to "lo", 5 gives "" and 6
    // fails.
    if (!IsValid() || count < 0 || unsigned(first) > unsigned(m_len)) {
        out.SetInvalid();
        return false;
    }
    // Comparing with the remaining length avoids first + count, which could overflow.
    if (count > m_len - first)
        count = m_len - first;
    return out.Store(m_data + first, count);
}

ZuString ZuString::Mid(int first, int count) const
{
    ZuString out;
    Extract(first, count, out);
    return out;
}

ZuString ZuString::Mid(int first) const
{
    return Mid(first, m_len);
}

ZuString ZuString::Left(int count) const
{
    return Mid(0, count);
}

ZuString ZuString::Right(int count) const
{
    // Right(2) of "hello" becomes Mid(3, 2). A count above the length starts at 0 and is clipped
    // by Extract; a negative one also starts at 0 but then makes the result invalid.
    return Mid(unsigned(count) > unsigned(m_len) ? 0 : m_len - count, count);
}

ZuString ZuString::Upper() const
{
    ZuString out(*this);
    // Empty and invalid strings have length 0, so the loop does not write to the shared bytes they
    // point at.
    for (int i = 0; i < out.m_len; ++i)
        out.m_data[i] = char(UpperAscii(static_cast<unsigned char>(out.m_data[i])));
    return out;
}

ZuString ZuString::Lower() const
{
    ZuString out(*this);
    for (int i = 0; i < out.m_len; ++i)
        out.m_data[i] = char(ZuFoldAsciiLower(static_cast<unsigned char>(out.m_data[i])));
    return out;
}

ZuString ZuString::Reverse() const
{
    ZuString out(*this);
    std::reverse(out.m_data, out.m_data + out.m_len);
    return out;
}

// Mode 0 trims only the end, mode 1 only the front, and other values trim both.
ZuString ZuString::Trim(int mode) const
{
    if (!IsValid())
        return ZuString(*this);
    int first = 0, end = m_len;
    if (mode != 0)
        while (first < end && IsSpaceAscii(m_data[first]))
            ++first;
    if (mode != 1)
        while (end > first && IsSpaceAscii(m_data[end - 1]))
            --end;
    return ZuString(m_data + first, end - first);
}

ZuString ZuString::Pad(int mode, int width, char fill) const
{
    // Text longer than the width is cut to its first bytes, and a negative width makes the result
    // invalid.
    ZuString kept = Left(width);
    int missing = width - kept.m_len;
    if (!kept.IsValid() || missing <= 0 || mode < 0 || mode > 2)
        return kept;
    // Mode 0 fills behind the text, 1 in front and 2 on both sides, with the odd byte behind:
    // "abc" at width 6 misses 3, so one fill byte goes in front and two follow.
    int front = mode == 1 ? missing : mode == 2 ? missing / 2 : 0;
    ZuString out;
    if (out.AllocBuffer(width)) {
        memset(out.m_data, fill, size_t(width));
        memcpy(out.m_data + front, kept.m_data, size_t(kept.m_len));
    }
    return out;
}

ZuString ZuString::ConvertCrLfToLf() const
{
    ZuString out;
    if (!IsValid())
        return out;
    // Pairs are counted first so that the buffer has its exact final length. Only a '\r' directly
    // before '\n' is dropped; a lone one stays.
    int pairs = 0;
    for (int i = 0; i + 1 < m_len; ++i)
        pairs += (m_data[i] == '\r' && m_data[i + 1] == '\n');
    if (!out.AllocBuffer(m_len - pairs))
        return out;
    char* w = out.m_data;
    for (int i = 0; i < m_len; ++i)
        if (!(m_data[i] == '\r' && i + 1 < m_len && m_data[i + 1] == '\n'))
            *w++ = m_data[i];
    return out;
}

ZuString ZuString::ConvertLfToCrLf() const
{
    ZuString out;
    if (!IsValid())
        return out;
    // A '\n' that already follows '\r' is left alone, so converting twice adds nothing. "a\nb\r\n"
    // has one bare '\n' and grows from 5 to 6 bytes.
    auto bareLf = [this](int i) { return m_data[i] == '\n' && (i == 0 || m_data[i - 1] != '\r'); };
    int64_t added = 0;
    for (int i = 0; i < m_len; ++i)
        added += bareLf(i);
    if (added + m_len >= INT_MAX || !out.AllocBuffer(m_len + int(added))) {
        out.SetInvalid();
        return out;
    }
    char* w = out.m_data;
    for (int i = 0; i < m_len; ++i) {
        if (bareLf(i))
            *w++ = '\r';
        *w++ = m_data[i];
    }
    return out;
}

int ZuString::GetTokenCount(const char* separators) const
{
    int count = 0, pos = 0, first;
    while (NextToken(m_data, m_len, separators, pos, first))
        ++count;
    return count;
}

ZuString ZuString::GetToken(int index, const char* separators) const
{
    int pos = 0, first;
    for (int i = 0; index >= 0 && NextToken(m_data, m_len, separators, pos, first); ++i)
        if (i == index)
            return ZuString(m_data + first, pos - first);
    // A negative or too large index gives a valid empty string, which cannot be mistaken for a
    // token because tokens have at least one byte.
    return ZuString();
}

// Replaces only the first match at or after start; on a false return the string is unchanged.
// "a-b-c" with "-", "+" and start 2 becomes "a-b+c".
bool ZuString::FindAndReplace(const char* find, const char* replaceBy, int start)
{
    if (!find || !replaceBy)
        return false;
    int at = Find(find, start);
    if (at < 0)
        return false;
    // The match lies within the C text, so it ends at or before the length.
    size_t findLen = strlen(find);
    size_t tailAt = size_t(at) + findLen;
    size_t tailLen = strnlen(m_data + tailAt, size_t(m_len) - tailAt);
    // A replacement that reaches the limit makes the total reach it too, so it is refused below
    // and not cut.
    size_t replaceLen = strnlen(replaceBy, ReplaceBufferSize);
    size_t total = size_t(at) + replaceLen + tailLen;
    if (total >= size_t(ReplaceBufferSize))
        return false;
    // The result is built apart from this string, so find and replaceBy may point into its text.
    ZuString out;
    if (!out.AllocBuffer(int(total)))
        return false;
    memcpy(out.m_data, m_data, size_t(at));
    memcpy(out.m_data + at, replaceBy, replaceLen);
    memcpy(out.m_data + at + replaceLen, m_data + tailAt, tailLen);
    *this = std::move(out);
    return true;
}

namespace {
// A concatenation result; null bytes stand for an invalid right operand.
ZuString Join(const ZuString& a, const char* bytes, int count)
{
    ZuString out;
    if (!a.IsValid() || !bytes || count < 0 || int64_t(a.GetLen()) + count >= INT_MAX) {
        out.SetInvalid();
        return out;
    }
    if (out.AllocBuffer(a.GetLen() + count)) {
        memcpy(out.Buffer(), a.Buffer(), size_t(a.GetLen()));
        memcpy(out.Buffer() + a.GetLen(), bytes, size_t(count));
    }
    return out;
}
} // namespace

ZuString operator+(const ZuString& a, const ZuString& b)
{
    return Join(a, b.IsValid() ? b.Buffer() : nullptr, b.GetLen());
}

ZuString operator+(const ZuString& a, const char* b)
{
    // An overlong text gives a count of -1, which Join turns into an invalid result.
    return Join(a, b, b ? TextLength(b) : 0);
}

ZuString operator+(const ZuString& a, char b)
{
    return Join(a, &b, 1);
}

ZuString operator+(const ZuString& a, int b)
{
    return a + ZuString(b);
}

ZuString operator+(const ZuString& a, float b)
{
    return a + ZuString(b);
}

ZuString operator+(const ZuString& a, double b)
{
    return a + ZuString(b);
}

ZuString* ZuStringPtrNew()
{
    // Returns null when memory runs out, so callers of this function and of ZuStringPtrEnsure must
    // check the result.
    return new (std::nothrow) ZuString;
}

ZuString* ZuStringPtrEnsure(ZuString* s)
{
    return s ? s : ZuStringPtrNew();
}

void ZuStringPtrDelete(ZuString* s)
{
    delete s;
}

ZuString* ZuStringPtrReleaseIfEmpty(ZuString* s)
{
    // Only the first byte is tested, so an invalid string is deleted as well. The caller must go
    // on with the returned pointer, since the one passed in may be gone.
    if (s && s->Buffer()[0] == 0) {
        ZuStringPtrDelete(s);
        return nullptr;
    }
    return s;
}

const ZuString* ZuStringPtrOrEmpty(const ZuString* s)
{
    // The fallback is one object shared by all callers and must not be deleted.
    static const ZuString empty;
    return s ? s : &empty;
}

int ZuUtf8ToSingleByte(const char* source, char* destination, int destinationSize, char replacement)
{
    if (!destination || destinationSize <= 0)
        return 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(source ? source : "");
    int written = 0;
    while (*s && written < destinationSize - 1) {
        unsigned char c = *s++;
        // A lead byte of a multi-byte sequence gives one replacement, and its continuation bytes
        // are skipped: C3 A9 becomes a single character. A continuation byte without a lead byte
        // is copied unchanged.
        if ((c & 0xC0) == 0xC0) {
            destination[written++] = replacement;
            while ((*s & 0xC0) == 0x80)
                ++s;
        } else {
            destination[written++] = char(c);
        }
    }
    destination[written] = 0;
    return written;
}
