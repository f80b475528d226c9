/*
 * Checks a text reader and writer that works line by line: how it finds lines, passes blanks and
 * comments, reads keywords, tokens and numbers, and reports errors. Opening a file for reading
 * already puts the cursor on the first line with content; read calls then move the cursor within
 * that line, and NextLine goes on to the next one. Open in the fixture writes the given bytes to a
 * scratch file and reads them back, while tests that need other blanks or write modes make their
 * own reader. Numbers keep the C locale's form whatever locale is active.
 */
#include "motion/ZuTextFile.h"

#include "CommaLocale.h"
#include "ScratchDir.h"
#include "platform/os/OsFile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

// Holds one reader at a time. Members are destroyed in reverse order, so the reader goes before
// the scratch directory its file lies in.
class ZuTextFileTest : public testing::Test
{
protected:
    // A file of the bytes, opened for reading with the motion formats'
    // blank set and "#" comments.
    ZuTextFile& Open(const std::string& bytes, const char* comments = "#", bool caseSensitive = true)
    {
        mScratch.WriteBytes("in.txt", bytes);
        // Replaces the reader of an earlier call, so a reference that call returned must not be
        // used any more.
        mFile = std::make_unique<ZuTextFile>("TXT", " \t\r\n", comments, caseSensitive, false);
        mFile->Open(mScratch.Path("in.txt").c_str(), "r");
        return *mFile;
    }

    ScratchDir mScratch;
    std::unique_ptr<ZuTextFile> mFile;
};

// The lines NextLine hands out, each from its cursor.
std::vector<std::string> Lines(ZuTextFile& file)
{
    std::vector<std::string> lines;
    // After opening, the cursor is already on the first line, so the loop takes that line before
    // it calls NextLine. A file with nothing but blanks and comments is at its end at once and
    // gives no lines.
    if (file.IsEndOfFile())
        return lines;
    do {
        lines.push_back(file.GetCursor());
    } while (file.NextLine());
    return lines;
}

TEST_F(ZuTextFileTest, LinesAsTheFileGivesThem)
{
    const std::string longA(30000, 'a');
    const std::string longB(300000, 'b');
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
        int lineNumber;  // after the last line
    };
    // Line numbers count the skipped lines too: the first case has five lines and ends at 5
    // without giving one out. A carriage return is in the blank set, so a line of just that is
    // skipped, yet it stays at the end of a line with text. The strings with a NUL need their
    // explicit length, 11 and 7 bytes, or they would end at the NUL.
    const Case cases[] = {
        {"blanks and comments only", "\n   \n# note\n\t# indented note\n\n", {}, 5},
        {"comment after blanks, after text", "  # gone\nA # kept\n", {"A # kept"}, 2},
        {"CR stays, last line without newline", "A\r\n\r\nB", {"A\r", "B"}, 3},
        {"long lines whole", longA + "\n" + longB + "\nend\n", {longA, longB, "end"}, 3},
        {"a NUL ends the text and drops the line's rest", std::string("ab\0cd\nnext\n", 11), {"ab", "next"}, 2},
        {"a NUL first makes a blank line", std::string("\0x\n  y\n", 7), {"y"}, 2},
        {"empty file", "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuTextFile& file = Open(c.bytes);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(Lines(file), c.lines);
        EXPECT_TRUE(file.IsEndOfFile());
        EXPECT_FALSE(file.HasReadError());
        EXPECT_EQ(file.GetLineNumber(), c.lineNumber);
        EXPECT_STREQ(file.GetCursor(), "");
    }
}

// Tests the first character after a line's leading blanks, so "  12 x" and "\t-3" are accepted
// while a leading plus sign or point is refused.
bool StartsLikeANumber(char c)
{
    return (c >= '0' && c <= '9') || c == '-';
}

// Lines passed over where they lie in the chunk leave the file as the
// NextLine calls that pass them one by one: blank, comment and NUL-cut lines
// among refused and accepted ones, lines across the chunk boundaries and a
// last line without its end, with and without the line end as a blank.
TEST_F(ZuTextFileTest, LinesPassedAsNextLinePassesThem)
{
    const std::string pieces[] = {"",         "   ",        "# note 5", "\t# 7",     "B12 1 2",     "  12 x",
                                  "-x",       "root 1",     "\t-3",     std::string("\0 5", 3),
                                  std::string("  \0", 3),   std::string("B\0", 2),   "\r",        "5",
                                  std::string(70000, 'b'),  "  " + std::string(40000, '7')};
    // Reads the same file twice, once line by line with the test applied here and once with the
    // reader's own search, and compares the whole visible state after each hit. A failed ASSERT
    // leaves only this lambda, so the remaining inputs are still compared.
    auto compare = [this](const std::string& bytes, const char* blanks) {
        mScratch.WriteBytes("in.txt", bytes);
        ZuTextFile one("TXT", blanks, "#", true, false);
        ZuTextFile passing("TXT", blanks, "#", true, false);
        ASSERT_TRUE(one.Open(mScratch.Path("in.txt").c_str(), "r"));
        ASSERT_TRUE(passing.Open(mScratch.Path("in.txt").c_str(), "r"));
        for (int call = 0;; ++call) {
            // Both readers step on before they test, so the line that Open left at the cursor is
            // not offered.
            bool read = one.NextLine();
            while (read && !StartsLikeANumber(*one.GetCursor()))
                read = one.NextLine();
            ASSERT_EQ(passing.NextLineStartingWith(&StartsLikeANumber), read) << call;
            ASSERT_STREQ(passing.GetCursor(), one.GetCursor()) << call;
            ASSERT_EQ(passing.GetLineNumber(), one.GetLineNumber()) << call;
            ASSERT_EQ(passing.SkippedLines(), one.SkippedLines()) << call;
            ASSERT_EQ(passing.IsEndOfFile(), one.IsEndOfFile()) << call;
            ASSERT_EQ(passing.HasReadError(), one.HasReadError()) << call;
            // The state after the last, failing call is compared as well before the loop ends.
            if (!read)
                break;
        }
    };
    // A fixed seed gives the same files on each run, so a failure can be repeated.
    std::mt19937 random(75);
    for (const char* blanks : {" \t\r\n", " \t\r"}) {
        SCOPED_TRACE(blanks);
        // Blank and comment lines at the end, after refused lines or none.
        for (const char* text : {"5\n\n", "5\nx\n\n", "5\n# c\n", "5\nx\n\n\n", "5\n\nx\n"}) {
            SCOPED_TRACE(text);
            compare(text, blanks);
        }
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            std::string bytes;
            while (bytes.size() < 300000) {
                const std::string& piece = pieces[random() % std::size(pieces)];
                // Seven of eight draws of a long piece are dropped; otherwise the 70000 and 40002
                // byte lines would fill the file and leave few short ones.
                if (piece.size() > 1000 && random() % 8 != 0)
                    continue;
                bytes += piece;
                bytes += '\n';
            }
            // One round ends without a newline, so its last line is closed by the end of the file.
            if (round == 1)
                bytes.pop_back();
            compare(bytes, blanks);
        }
    }
}

TEST_F(ZuTextFileTest, KeywordsTokensAndReports)
{
    ZuTextFile& file = Open("JOINTS Left Arm\n  tokenlongerthanmax rest\n");
    ZuTextKeyword table[] = {{"JOINT", 0}, {"JOINTS", 0}, {"", 0}};
    // The first entry that the text starts with wins, so "JOINT" is found although "JOINTS" would
    // fit more. FindKeyword only looks, while MatchKeyword also counts the hit and moves five
    // characters on, which leaves the "S". The empty entry ends the table.
    EXPECT_EQ(file.FindKeyword(table), 0);
    EXPECT_EQ(table[0].matchCount, 0);
    EXPECT_EQ(file.MatchKeyword(table), 0);
    EXPECT_EQ(table[0].matchCount, 1);
    EXPECT_STREQ(file.GetCursor(), "S Left Arm");
    ZuTextKeyword none[] = {{"x", 0}, {"", 0}};
    EXPECT_EQ(file.MatchKeyword(none), -1);
    EXPECT_STREQ(file.GetCursor(), "S Left Arm");
    // The limit passed to ReadToken leaves out the terminator, so 7 characters need 8 bytes.
    char token[8];
    ASSERT_TRUE(file.ReadToken(token, 7));
    EXPECT_STREQ(token, "S");
    ASSERT_TRUE(file.ReadToken(token, 7));
    EXPECT_STREQ(token, "Left");
    ZuString text;
    ASSERT_TRUE(file.ReadString(text));
    EXPECT_STREQ(text.Buffer(), "Arm");
    // At the end of a line the reads fail instead of going on to the next one; only NextLine does
    // that.
    EXPECT_FALSE(file.ReadToken(token, 7));
    char c = 0;
    EXPECT_FALSE(file.PeekChar(&c));

    ASSERT_TRUE(file.NextLine());
    ASSERT_TRUE(file.ReadToken(token, 7));
    // A token over the limit is cut, and its rest stays at the cursor: "tokenlo" is taken and the
    // next character is the "n".
    EXPECT_STREQ(token, "tokenlo");
    ASSERT_TRUE(file.ReadChar(&c));
    EXPECT_EQ(c, 'n');
    ZuTextFile::ResetKeywordCounters(table);
    EXPECT_EQ(table[0].matchCount, 0);

    // Reports stay with the file while they are off.
    static int calls = 0;
    // The counter is static so that the lambda can change it without a capture. With reports off
    // the return values stay the same kind of answer, true for an error and false for a warning,
    // but the callback is not called.
    file.SetErrorCallback([](const char*) { ++calls; });
    EXPECT_TRUE(file.ReportError("%s", "x"));
    EXPECT_FALSE(file.ReportWarning("%s", "x"));
    EXPECT_EQ(calls, 0);
    ZuTextFile reporting("BioVision", " ", "", true, true);
    static std::string message;
    reporting.SetErrorCallback([](const char* m) { message = m; });
    // The text is far longer than the message can be, so it arrives cut to 1023 characters. The
    // line is 0 because no file was opened.
    EXPECT_TRUE(reporting.ReportError("bad %s", std::string(2000, 'x').c_str()));
    EXPECT_EQ(message.rfind("BioVision read error (line 0): bad xxx", 0), 0u);
    EXPECT_EQ(message.size(), 1023u);

    // Lower case letters have the higher codes, so "abc" sorts after "ABC" unless case is folded.
    EXPECT_EQ(file.CompareText("abc", "ABC"), 1);
    ZuTextFile folding("T", " ", "", false, false);
    EXPECT_EQ(folding.CompareText("abc", "ABC"), 0);
    EXPECT_EQ(folding.CompareText("a", "b"), -1);
}

TEST_F(ZuTextFileTest, Infinities)
{
    struct Case
    {
        const char* line;
        bool caseSensitive;
        bool doubleRead;  // ReadDouble
        double value;
        bool pairRead;    // ReadDoublePair from the start
    };
    const double inf = HUGE_VAL;
    // ReadDouble takes an infinity only where nothing but blanks follow on the line, and in the
    // reader's case mode. A pair also takes one before its second number, and in other case too:
    // "-Inf 30" with scale 2 gives minus infinity and 60.
    const Case cases[] = {
        {"inf", true, true, inf, false},
        {"-inf\r", true, true, -inf, false},
        {"INF", true, false, 0, false},
        {"INF", false, true, inf, false},
        {"inf 3", true, false, 0, true},
        {"-Inf 30", true, false, 0, true},
        {"(-inf, inf)", true, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ZuTextFile& file = Open(std::string(c.line) + "\n", "#", c.caseSensitive);
        double value = 0;
        EXPECT_EQ(file.ReadDouble(&value, 2.0), c.doubleRead);
        if (c.doubleRead) {
            EXPECT_EQ(value, c.value);
            EXPECT_STREQ(file.GetCursor(), "");
        }
        // Opening again puts the cursor back at the line's start for the pair; it also ends the
        // life of the reader used above.
        ZuTextFile& again = Open(std::string(c.line) + "\n", "#", c.caseSensitive);
        double pair[2] = {7, 7};
        const bool pairRead = again.ReadDoublePair(pair, 2.0);
        if (c.pairRead) {
            EXPECT_TRUE(pairRead);
            EXPECT_TRUE(std::isinf(pair[0]));
            EXPECT_TRUE(pair[1] == 6.0 || pair[1] == 60.0) << pair[1];
        }
    }
    // In the formats' own separators a pair reads through commas and
    // parentheses; a failed pair leaves the cursor.
    ZuTextFile file("ASF", " \t, ()\r\n", "#", true, false);
    mScratch.WriteBytes("pair.txt", "(-INF, 1.5) (x 1)\n");
    ASSERT_TRUE(file.Open(mScratch.Path("pair.txt").c_str(), "r"));
    double pair[2];
    // Commas and parentheses count as blanks here, so the pair reads as minus infinity and 1.5 *
    // 10 = 15, and the cursor passes ") (" up to the "x".
    ASSERT_TRUE(file.ReadDoublePair(pair, 10.0));
    EXPECT_EQ(pair[0], -inf);
    EXPECT_EQ(pair[1], 15.0);
    EXPECT_STREQ(file.GetCursor(), "x 1)");
    EXPECT_FALSE(file.ReadDoublePair(pair, 1.0));
    EXPECT_STREQ(file.GetCursor(), "x 1)");
}

TEST_F(ZuTextFileTest, NumbersInTheCLocalesForm)
{
    struct Case
    {
        const char* text;
        bool read;
        double value;
        const char* rest;  // at the cursor afterwards
    };
    const double inf = HUGE_VAL;
    // The longest valid decimal is taken and the rest stays at the cursor: "1e" gives 1 and leaves
    // the "e", "0x10" gives 0 because hexadecimal is not read. Values too large become infinite
    // and those too small become zero, and both still count as read.
    const Case doubles[] = {
        {"+1.5", true, 1.5, ""},       {"-0", true, -0.0, ""},       {".5", true, 0.5, ""},
        {"5.", true, 5.0, ""},         {"1e5", true, 1e5, ""},       {"1e", true, 1.0, "e"},
        {"1.5e-3x", true, 1.5e-3, "x"}, {"0x10", true, 0.0, "x10"},  {"nan", false, 0, "nan"},
        {"inf x", false, 0, "inf x"},  {"1e400", true, inf, ""},     {"-1e400", true, -inf, ""},
        {"1e-400", true, 0.0, ""},     {"\v 2 3", true, 2.0, "3"},   {"+-1", false, 0, "+-1"},
        {".", false, 0, "."},          {"1,5", true, 1.0, ",5"},
    };
    for (const Case& c : doubles) {
        SCOPED_TRACE(c.text);
        // The leading token puts the number in the middle of a line, so the read starts where
        // another one stopped.
        ZuTextFile& file = Open(std::string("x ") + c.text + "\n");
        char x[2];
        ASSERT_TRUE(file.ReadToken(x, 1));
        double value = 99;
        EXPECT_EQ(file.ReadDouble(&value, 1.0), c.read);
        if (c.read) {
            EXPECT_EQ(value, c.value);
            // The sign needs its own check because -0.0 and 0.0 compare equal.
            EXPECT_EQ(std::signbit(value), std::signbit(c.value));
        }
        EXPECT_STREQ(file.GetCursor(), c.rest);
    }
    struct IntCase
    {
        const char* text;
        bool read;
        int value;
        const char* rest;
    };
    // Integers outside the range are held at the nearest limit and still count as read; a fraction
    // stays at the cursor.
    const IntCase ints[] = {
        {"+12", true, 12, ""},           {"-7 8", true, -7, "8"},          {"1.5", true, 1, ".5"},
        {"2147483648", true, INT_MAX, ""}, {"-2147483649", true, INT_MIN, ""}, {"99999999999999999999", true, INT_MAX, ""},
        {"x", false, 0, "x"},            {"-", false, 0, "-"},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.text);
        ZuTextFile& file = Open(std::string("x ") + c.text + "\n");
        char x[2];
        ASSERT_TRUE(file.ReadToken(x, 1));
        int value = 99;
        EXPECT_EQ(file.ReadInt(&value), c.read);
        if (c.read) {
            EXPECT_EQ(value, c.value);
        }
        EXPECT_STREQ(file.GetCursor(), c.rest);
    }
    ZuTextFile& file = Open("1 -2 3.5 tail\n1 2 x\n");
    double v[3];
    ASSERT_TRUE(file.ReadVector(v, 2.0));
    EXPECT_EQ(v[0], 2.0);
    EXPECT_EQ(v[1], -4.0);
    EXPECT_EQ(v[2], 7.0);
    EXPECT_STREQ(file.GetCursor(), "tail");
    ASSERT_TRUE(file.NextLine());
    // The third value fails after two were read, and the cursor goes back to where the vector
    // began.
    EXPECT_FALSE(file.ReadVector(v, 1.0));
    EXPECT_STREQ(file.GetCursor(), "1 2 x");
}

TEST_F(ZuTextFileTest, DecimalsReadAsTheCRuntimeReadsThem)
{
    // A locale object of its own gives the expected values without changing the locale the program
    // runs in.
    locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    ASSERT_TRUE(c);
    std::mt19937 random(7);
    std::string bytes;
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        if (random() % 2)
            text += random() % 2 ? "-" : "+";
        // Counts down to zero inclusive, which gives 1 to 20 digits; the fraction below has 0 to
        // 24 and may end in a bare point.
        for (int d = int(random() % 20); d >= 0; --d)
            text += char('0' + random() % 10);
        if (random() % 2) {
            text += '.';
            for (int d = int(random() % 25); d > 0; --d)
                text += char('0' + random() % 10);
        }
        // Exponents run from -350 to 349, beyond the range of a double on both sides, so overflow
        // and underflow are compared too.
        if (random() % 2)
            text += "e" + std::to_string(int(random() % 700) - 350);
        texts.push_back(text);
        bytes += text + "\n";
    }
    ZuTextFile& file = Open(bytes);
    for (const std::string& text : texts) {
        double value = 0;
        ASSERT_TRUE(file.ReadDouble(&value, 1.0)) << text;
        double expected = strtod_l(text.c_str(), nullptr, c);
        // Comparing the bytes catches a difference in the last bit and in the sign of a zero.
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text << " " << value << " " << expected;
        file.NextLine();
    }
    freelocale(c);
}

TEST_F(ZuTextFileTest, WritesInTheCLocalesFormUncut)
{
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no decimal-comma locale";
    const std::string path = mScratch.Path("out.txt");
    {
        ZuTextFile file("T", " ", "", true, false);
        ASSERT_TRUE(file.Open(path.c_str(), "w"));
        EXPECT_TRUE(file.IsEndOfFile() == false);
        // The count includes the indent and the newline: two levels of two blanks, 19 characters
        // of text and the line end make 24.
        EXPECT_EQ(file.WriteLine(2, "%s %g %g %d\n", "OFFSET", 0.5, 2e-05, -3), 24);
        const std::string longName(5000, 'n');
        EXPECT_EQ(file.WriteLine(0, "%s\n", longName.c_str()), 5001);
        EXPECT_TRUE(file.Flush());
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(mScratch.ReadBytes("out.txt"), "    OFFSET 0.5 2e-05 -3\n" + std::string(5000, 'n') + "\n");
    ZuTextFile& file = Open("1.5 2,5\n");
    double value = 0;
    ASSERT_TRUE(file.ReadDouble(&value, 1.0));
    EXPECT_EQ(value, 1.5);
    // The comma ends the number even though the active locale would take it as the decimal point.
    ASSERT_TRUE(file.ReadDouble(&value, 1.0));
    EXPECT_EQ(value, 2.0);
}

TEST_F(ZuTextFileTest, StreamFailuresAreNoEndOfFile)
{
    std::string bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += "line " + std::to_string(i) + "\n";
    mScratch.WriteBytes("in.txt", bytes);
    const std::string path = mScratch.Path("in.txt");
    // The fault is set before the file is opened and removed right after, so it belongs to this
    // one stream. The lines make 208890 bytes, well above the 70000 given here, so some are read
    // before the failure.
    sbos::SetReadFaultForTest(path.c_str(), 70000);
    ZuTextFile file("T", " \n", "", true, false);
    ASSERT_TRUE(file.Open(path.c_str(), "r"));
    sbos::SetReadFaultForTest(nullptr, 0);
    // Starts at 1 for the line that opening already read.
    int lines = 1;
    while (file.NextLine())
        ++lines;
    EXPECT_TRUE(file.HasReadError());
    EXPECT_TRUE(file.IsEndOfFile());
    EXPECT_LT(lines, 20000);

    ZuTextFile full("T", " ", "", true, false);
    // This Linux device takes the open but fails each write for lack of space; buffering can delay
    // that, so the flush is what must report it.
    ASSERT_TRUE(full.Open("/dev/full", "w"));
    full.WriteLine(0, "%s\n", "x");
    EXPECT_FALSE(full.Flush());
}

}  // namespace
