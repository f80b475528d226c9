#pragma once
// Lines and tokens of the stand-in's own input files (host scene, answers):
// words, numbers read without the locale, and quoted texts with the dump's
// escapes. Lines are at most 64 KiB and files at most 64 MiB.
#include <string>
#include <vector>

namespace sbhost {

struct Token
{
    enum Kind { Word, Number, Text } kind;
    std::string text;  // the word, the number as written, or the text
    double number = 0;
};

struct Line
{
    int number;
    std::vector<Token> tokens;
};

// The whole file, at most 64 MiB; false with "NAME: reason" in error.
bool ReadFileText(const char* path, std::string& text, std::string& error);

// The file's lines that hold tokens, '#' starting a comment outside a text;
// false with "NAME:LINE: reason" (or "NAME: reason") in error.
bool ReadTokenLines(const char* path, std::vector<Line>& lines, std::string& error);
bool TokenizeText(const std::string& text, const char* name, std::vector<Line>& lines, std::string& error);

// Token checks for parsers; each sets error to "NAME:LINE: reason".
class LineCursor
{
public:
    LineCursor(const Line& line, const char* name, std::string& error) : mLine(line), mName(name), mError(error) {}
    bool AtEnd() const { return mAt >= mLine.tokens.size(); }
    const Token* Peek() const { return AtEnd() ? nullptr : &mLine.tokens[mAt]; }
    bool PeekWord(const char* word) const;
    bool Word(std::string& out);
    bool Text(std::string& out);
    bool Integer(int& out, long long low, long long high);
    bool Real(double& out);
    // "on" or "off".
    bool Switch(bool& out);
    bool End();
    bool Fail(const std::string& reason);
    int Number() const { return mLine.number; }

private:
    const Line& mLine;
    const char* mName;
    std::string& mError;
    std::size_t mAt = 0;
};

}  // namespace sbhost
