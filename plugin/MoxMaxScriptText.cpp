/*
 * Turns names and numbers into pieces of script text, appended to a string the caller is building.
 * Both name overloads end in one escaping routine, which works in a local string and appends when
 * the whole name has passed. A false result therefore leaves the caller's line as it was, and the
 * caller has to drop that line or handle the failure.
 */
#include "plugin/MoxMaxScriptText.h"

#include "base/ZuNumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace moxsdk_2005_08_beta1 {

namespace {

// For example a'b becomes $'a\'b'. The reserve of 3 covers the dollar sign and two quotes;
// backslashes may still make the string grow.
bool Literal(const char* name, int length, std::string& out)
{
    std::string text;
    text.reserve(std::size_t(length) + 3);
    text += "$'";
    for (int i = 0; i < length; ++i) {
        // Unsigned, so that bytes from 0x80 up are not negative and mistaken for control bytes
        // below 0x20.
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F)
            return false;
        if (c == '\\' || c == '\'')
            text += '\\';
        text += char(c);
    }
    text += '\'';
    out += text;
    return true;
}

}  // namespace

bool ScriptNameLiteral(const ZuString& name, std::string& out)
{
    return name.IsValid() && Literal(name.Buffer(), name.GetLen(), out);
}

// Length ends at the first zero byte here, while the ZuString overload passes its own length.
bool ScriptNameLiteral(const char* name, std::string& out)
{
    return name && Literal(name, int(std::strlen(name)), out);
}

bool IsScriptIdentifier(const ZuString& text)
{
    if (!text.IsValid() || text.IsEmpty())
        return false;
    for (int i = 0; i < text.GetLen(); ++i) {
        char c = text[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        // A digit passes from the second place on: "_1" and "a1" are identifiers, "1a" is not.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

bool ScriptNumber(double value, std::string& out)
{
    if (!std::isfinite(value))
        return false;
    ZuString text = ZuFormatFixed(value);
    out.append(text.Buffer(), std::size_t(text.GetLen()));
    return true;
}

void ScriptNumber(int value, std::string& out)
{
    // Large enough for the longest 32-bit value, -2147483648 with 11 characters, so the conversion
    // cannot run out of room. No terminator is written; r.ptr marks the end.
    char text[16];
    std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    out.append(text, r.ptr);
}

}  // namespace moxsdk_2005_08_beta1
