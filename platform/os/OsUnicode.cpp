/*
 * Converts zero-terminated texts between UTF-8 and UTF-16 one code point at a time. Utf8ToUtf16
 * reads through DecodeUtf8, which moves the caller's pointer on; Utf16ToUtf8 joins surrogate pairs
 * itself. Nothing malformed is replaced or skipped: the first bad sequence, or the first one
 * without room, ends the call through Fail.
 */
#include "platform/os/OsUnicode.h"

#include <cstdint>

namespace sbos {

namespace {

// The code point starting at text, or -1 for a malformed sequence
// (overlong forms, surrogates and values past U+10FFFF included).
std::int32_t DecodeUtf8(const unsigned char*& text)
{
    unsigned char lead = *text++;
    if (lead < 0x80)
        return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || lead > 0xF4)
        return -1;
    // Keeps the lead's payload bits: five, four or three of them for one, two or three further
    // bytes.
    std::int32_t code = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        // The terminator fails this test too, so a sequence cut off at the end is not read past
        // it.
        if ((*text & 0xC0) != 0x80)
            return -1;
        code = (code << 6) | (*text++ & 0x3F);
    }
    static const std::int32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the 0x80 that two bytes must reach, so it is refused.
    if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return -1;
    return code;
}

template <class Unit>
int Fail(Unit* out, int outSize)
{
    if (out && outSize > 0)
        out[0] = 0;
    return -1;
}

}  // namespace

int Utf8ToUtf16(const char* text, char16_t* out, int outSize)
{
    if (!text || !out || outSize <= 0)
        return Fail(out, outSize);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    int n = 0;
    while (*p) {
        std::int32_t code = DecodeUtf8(p);
        int units = code >= 0x10000 ? 2 : 1;
        // Equality is refused as well, which keeps one unit for the terminator.
        if (code < 0 || n + units >= outSize)
            return Fail(out, outSize);
        if (units == 2) {
            // U+1F600 leaves 0xF600, whose upper ten bits make D83D and lower ten DE00.
            code -= 0x10000;
            out[n++] = static_cast<char16_t>(0xD800 + (code >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out[n++] = static_cast<char16_t>(code);
        }
    }
    out[n] = 0;
    return n;
}

int Utf16ToUtf8(const char16_t* text, char* out, int outSize)
{
    if (!text || !out || outSize <= 0)
        return Fail(out, outSize);
    int n = 0;
    for (const char16_t* p = text; *p; ++p) {
        std::int32_t code = *p;
        if (code >= 0xDC00 && code <= 0xDFFF)
            return Fail(out, outSize);
        if (code >= 0xD800 && code <= 0xDBFF) {
            // At the end of the text p[1] is the terminator, so a lone high surrogate fails here.
            if (p[1] < 0xDC00 || p[1] > 0xDFFF)
                return Fail(out, outSize);
            code = 0x10000 + ((code - 0xD800) << 10) + (*++p - 0xDC00);
        }
        int bytes = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (n + bytes >= outSize)
            return Fail(out, outSize);
        if (bytes == 1) {
            out[n++] = static_cast<char>(code);
            continue;
        }
        static const unsigned char leads[] = {0, 0, 0xC0, 0xE0, 0xF0};
        // Fills from the last byte back, six bits at a time, and what remains goes in the lead:
        // U+20AC becomes E2 82 AC.
        for (int i = bytes - 1; i > 0; --i) {
            out[n + i] = static_cast<char>(0x80 | (code & 0x3F));
            code >>= 6;
        }
        out[n] = static_cast<char>(leads[bytes] | code);
        n += bytes;
    }
    out[n] = 0;
    return n;
}

}  // namespace sbos
