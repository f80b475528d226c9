/*
 * Turns a text file into numbered lines of tokens and lets parsers take those tokens one checked
 * step at a time. Text is cut at line feeds and each line is split into words, numbers and quoted
 * texts; lines without tokens are counted but not kept. A LineCursor then walks one line, storing
 * a value and stepping on when the token has the expected kind. A failed read fills the caller's
 * error string and returns false, so calls can be chained with &&. The cursor borrows the line,
 * the name and the error string, which must outlive it.
 */
#include "platform/hostsdk/TextLines.h"

#include "platform/hostsdk/HostCore.h"
#include "platform/os/OsFile.h"

#include <charconv>
#include <cmath>

namespace sbhost {

namespace {

// Counts the bytes before the line feed, a carriage return included. A line or file of exactly the
// limit is accepted.
constexpr std::size_t MaxLine = 64 * 1024;
constexpr std::size_t MaxFile = std::size_t(64) << 20;

bool IsWordStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Digits and hyphens count only after the first character, so "cv-2" is one word while "-2" is
// read as a number.
bool IsWordChar(char c)
{
    return IsWordStart(c) || (c >= '0' && c <= '9') || c == '-';
}

// Returns false in every case, so a caller can set the message and fail in one return statement.
bool Where(const char* name, int line, const std::string& reason, std::string& error)
{
    error = Format("%s:%d: %s", name, line, reason.c_str());
    return false;
}

bool TokenizeLine(const char* begin, const char* end, const char* name, int number, Line& out, std::string& error)
{
    out.number = number;
    out.tokens.clear();
    // One copy with a terminating zero, which quoted texts end at the latest.
    std::string copy(begin, end);
    const char* p = copy.c_str();
    end = p + copy.size();
    while (p < end) {
        char c = *p;
        // Treating the carriage return as a blank lets files with CR LF line ends read like those
        // with LF.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++p;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            const char* cursor = p + 1;
            Token t{Token::Text, {}, 0};
            if (!Unquote(cursor, t.text) || cursor > end)
                return Where(name, number, "bad escape or missing closing quote", error);
            p = cursor;
            out.tokens.push_back(std::move(t));
        } else if (IsWordStart(c)) {
            const char* start = p;
            while (p < end && IsWordChar(*p))
                ++p;
            out.tokens.push_back({Token::Word, std::string(start, p), 0});
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
            const char* start = p;
            // Junk stays inside the token and is refused below: "12abc" is a bad number, not 12
            // followed by a word.
            while (p < end && *p != ' ' && *p != '\t' && *p != '\r' && *p != '#')
                ++p;
            std::string text(start, p);
            // from_chars takes no leading plus sign, so it is stepped over here; the token keeps
            // it.
            const char* first = text.c_str() + (text[0] == '+' ? 1 : 0);
            double value = 0;
            auto [stop, ec] = std::from_chars(first, text.c_str() + text.size(), value);
            // from_chars accepts "-inf", which only the isfinite test refuses. A bare "inf" starts
            // with a letter and has become a word above.
            if (ec != std::errc() || stop != text.c_str() + text.size() || !std::isfinite(value))
                return Where(name, number, "bad number " + Quote(text), error);
            out.tokens.push_back({Token::Number, text, value});
        } else {
            // Without the cast, a byte from 0x80 up would print sign-extended where char is
            // signed.
            return Where(name, number, Format("unexpected byte 0x%02X", static_cast<unsigned char>(c)), error);
        }
    }
    return true;
}

}  // namespace

bool TokenizeText(const std::string& text, const char* name, std::vector<Line>& lines, std::string& error)
{
    lines.clear();
    if (text.size() > MaxFile) {
        error = Format("%s: file longer than 64 MiB", name);
        return false;
    }
    std::size_t at = 0;
    int number = 0;
    while (at < text.size()) {
        std::size_t stop = text.find('\n', at);
        if (stop == std::string::npos)
            stop = text.size();
        // Counted before empty lines are dropped, so "a\n\nb" gives two entries, numbered 1 and 3.
        ++number;
        if (stop - at > MaxLine)
            return Where(name, number, "line longer than 64 KiB", error);
        Line line;
        if (!TokenizeLine(text.data() + at, text.data() + stop, name, number, line, error))
            return false;
        if (!line.tokens.empty())
            lines.push_back(std::move(line));
        // Without a final line feed this lands one past the size and ends the loop.
        at = stop + 1;
    }
    return true;
}

// After a failure, text may still hold the part read so far.
bool ReadFileText(const char* path, std::string& text, std::string& error)
{
    text.clear();
    sbos::File* file = sbos::FileOpen(path, "rb");
    if (!file) {
        error = Format("%s: cannot be read", path);
        return false;
    }
    char buffer[65536];
    for (;;) {
        std::size_t n = sbos::FileRead(file, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (text.size() + n > MaxFile) {
            sbos::FileClose(file);
            error = Format("%s: file longer than 64 MiB", path);
            return false;
        }
        text.append(buffer, n);
    }
    // A read of zero bytes means the end or a failure, and the stream can tell which only until it
    // is closed.
    bool failed = sbos::FileError(file) != 0;
    sbos::FileClose(file);
    if (failed) {
        error = Format("%s: cannot be read", path);
        return false;
    }
    return true;
}

bool ReadTokenLines(const char* path, std::vector<Line>& lines, std::string& error)
{
    std::string text;
    return ReadFileText(path, text, error) && TokenizeText(text, path, lines, error);
}

// Neither moves the cursor nor sets an error, so a parser can try several keywords in turn. A
// quoted text with the same letters does not match.
bool LineCursor::PeekWord(const char* word) const
{
    const Token* t = Peek();
    return t && t->kind == Token::Word && t->text == word;
}

bool LineCursor::Fail(const std::string& reason)
{
    return Where(mName, mLine.number, reason, mError);
}

bool LineCursor::Word(std::string& out)
{
    const Token* t = Peek();
    if (!t || t->kind != Token::Word)
        return Fail("a word expected");
    out = t->text;
    ++mAt;
    return true;
}

bool LineCursor::Text(std::string& out)
{
    const Token* t = Peek();
    if (!t || t->kind != Token::Text)
        return Fail("a quoted text expected");
    out = t->text;
    ++mAt;
    return true;
}

// Parses the token's text again rather than converting the stored double. Parsing "2.0" or "1e3"
// as an integer stops before the end of the text, so both are refused.
bool LineCursor::Integer(int& out, long long low, long long high)
{
    const Token* t = Peek();
    if (!t || t->kind != Token::Number)
        return Fail("a number expected");
    long long value = 0;
    const char* first = t->text.c_str() + (t->text[0] == '+' ? 1 : 0);
    auto [stop, ec] = std::from_chars(first, t->text.c_str() + t->text.size(), value);
    if (ec != std::errc() || stop != t->text.c_str() + t->text.size())
        return Fail("an integer expected, not " + t->text);
    // Both bounds are allowed values. They must fit in int themselves, or the conversion below
    // could change the number.
    if (value < low || value > high)
        return Fail(Format("%s outside %lld to %lld", t->text.c_str(), low, high));
    out = int(value);
    ++mAt;
    return true;
}

bool LineCursor::Real(double& out)
{
    const Token* t = Peek();
    if (!t || t->kind != Token::Number)
        return Fail("a number expected");
    out = t->number;
    ++mAt;
    return true;
}

// Word has already stepped past the token when a word other than on or off is refused.
bool LineCursor::Switch(bool& out)
{
    std::string word;
    if (!Word(word))
        return false;
    if (word != "on" && word != "off")
        return Fail("on or off expected, not " + word);
    out = word == "on";
    return true;
}

bool LineCursor::End()
{
    if (AtEnd())
        return true;
    // Peek cannot be null here, because AtEnd was false. Quotes in the message tell a text from a
    // word.
    return Fail("unexpected " + (Peek()->kind == Token::Text ? Quote(Peek()->text) : Peek()->text));
}

}  // namespace sbhost
