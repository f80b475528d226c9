/*
 * Tests the conversion between times and text in both notations, timecode (protocol 0) and frame
 * count (protocol 1). Small helpers build a time from text, from timecode parts or from frames and
 * hundredths, and write one into a guarded buffer. Tables of cases then compare exact ticks or
 * exact text, and the last test sends times through both directions. Calls without an explicit
 * mode or protocol depend on the global ones, which some tests change.
 */
#include <cstring>
#include <string>

#include "TimeModeFixture.h"

namespace {

using ZuTimeStringTest = TimeModeFixture;

const int64_t kSecond = 46186158000;

// Adds hundredths of a frame, where the 99 rounds a positive fraction up to a whole tick. With a
// frame of 384884650 ticks, one hundredth is 3848846.5 and becomes 3848847.
int64_t Hundredths(int64_t frames, int64_t hundredths, int64_t frame)
{
    return frames * frame + (hundredths * frame + 99) / 100;
}

// The time starts at a recognizable value, so a text that is ignored (777 stays) can be told from
// one that reads as 0.
ZuTime Read(const char* text, int mode, int protocol, int64_t before = 777)
{
    ZuTime t(before);
    t.SetTimeString(text, mode, protocol);
    return t;
}

// The size must stay below 64, because the byte right after the stated size is checked for its
// 'x'. The terminator at index 64 keeps the returned string valid even when nothing is written.
std::string Write(int64_t ticks, int format, int mode, int protocol, int size = ZuTimeStringSize)
{
    char buffer[65];
    std::memset(buffer, 'x', 64);
    buffer[64] = '\0';
    ZuTime(ticks).GetTimeString(buffer, size, format, mode, protocol);
    EXPECT_EQ(buffer[size], 'x') << "wrote past the buffer";
    return buffer;
}

ZuTime Timecode(int h, int m, int s, int f, int residual, int mode)
{
    ZuTime t;
    t.SetFromTimecodeAndResidual(h, m, s, f, 0, residual, mode);
    return t;
}

// Missing leading parts count as zero: "5" is seconds, "02:03" minutes and seconds, ".04" frames.
// After the frames, a single residual digit means tenths (".5" is 50), and digits beyond the
// second are dropped (".123" is 12). Just the hours carry the sign, so "-01:59:59.29" is one frame
// before zero.
TEST_F(ZuTimeStringTest, ReadsTimecodeNotation)
{
    struct Case
    {
        const char* text;
        ZuTime expected;
    } cases[] = {
        {"001:02:03.04", Timecode(1, 2, 3, 4, 0, 6)},
        {"02:03", Timecode(0, 2, 3, 0, 0, 6)},
        {"03.04", Timecode(0, 0, 3, 4, 0, 6)},
        {".04", Timecode(0, 0, 0, 4, 0, 6)},
        {"5", Timecode(0, 0, 5, 0, 0, 6)},
        {"1;2;3.4", Timecode(1, 2, 3, 4, 0, 6)},
        {"001:02:03.04.5", Timecode(1, 2, 3, 4, 50, 6)},
        {"001:02:03.04(50)", Timecode(1, 2, 3, 4, 50, 6)},
        {"001:02:03.04.123", Timecode(1, 2, 3, 4, 12, 6)},
        {"001:02:03.04.05", Timecode(1, 2, 3, 4, 5, 6)},
        {"-01:59:59.29", Timecode(-1, 59, 59, 29, 0, 6)},
        {"abc", ZuTime(0)},
        {"1::3", Timecode(1, 3, 0, 0, 0, 6)},  // empty fields are skipped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.text, 6, 0).Get(), c.expected.Get()) << c.text;
    }
    // Mode 8 has no frame numbers 0 and 1 in this minute, and the text reads as frame 1800, whose
    // own number is 00:01:00.02.
    EXPECT_EQ(Read("00:01:00.00", 8, 0).Get(), 1800 * kFrame8);
    // Out-of-range numbers are clamped and wrap, with no undefined behaviour.
    Read("99999999999999999", 6, 0);
    Read("1:99999999999.9", 6, 0);
}

// A fraction after a dot is decimal, so "12.5" is 50 hundredths, but in parentheses it is a plain
// count, so "12(5)" is 5. The fraction is added forwards even after a minus: "-3.5" is -3 frames
// plus 50 hundredths. "-0" stands for one frame back, which makes "-0.75" -100 + 75 = -25
// hundredths.
TEST_F(ZuTimeStringTest, ReadsFrameCountNotation)
{
    const int64_t f = kFrame6;
    struct Case
    {
        const char* text;
        int64_t expected;
    } cases[] = {
        {"30", kSecond},
        {"12.5", Hundredths(12, 50, f)},
        {"12(50)", Hundredths(12, 50, f)},
        {"12.05", Hundredths(12, 5, f)},
        {"12.567", Hundredths(12, 56, f)},
        {"12(5)", Hundredths(12, 5, f)},
        {".5", Hundredths(0, 50, f)},
        {"(25)", Hundredths(0, 25, f)},
        {"  7", 7 * f},
        {"-3", -3 * f},
        {"-3.5", Hundredths(-3, 50, f)},
        {"-0.75", (-25 * f + 99) / 100},
        {"-0", (-100 * f + 99) / 100},
        {"-0(-25)", (-125 * f + 99) / 100},
        {"123456789012345678", int64_t(123456789012345678u * uint64_t(f))},
    };
    // The 18-digit case overflows 64 bits. Its expected value is multiplied unsigned, so the test
    // wraps without undefined behaviour of its own.
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.text, 6, 1).Get(), c.expected) << c.text;
    }
    // An unknown mode sets the time to 0, unlike an ignored text, which would leave 777.
    EXPECT_EQ(Read("30", 99, 1).Get(), 0);
    EXPECT_EQ(Read("1000", 12, 1).Get(), kSecond);
}

TEST_F(ZuTimeStringTest, IgnoredTexts)
{
    for (int protocol : {0, 1}) {
        EXPECT_EQ(Read("", 6, protocol).Get(), 777);
        EXPECT_EQ(Read(nullptr, 6, protocol).Get(), 777);
        // The limit is on characters, not on the value: 18 are still read, 19 are ignored, and
        // leading zeros count too.
        EXPECT_EQ(Read("1234567890123456789", 6, protocol).Get(), 777);  // 19 characters
        EXPECT_EQ(Read("0000000000000000000000000000000001", 6, protocol).Get(), 777);
    }
    // These are ignored in frame count notation alone; as a timecode, "abc" reads as 0.
    for (const char* text : {"abc", "-", "+x", "x12", "99999999999999999999"}) {
        EXPECT_EQ(Read(text, 6, 1).Get(), 777) << text;
    }
}

TEST_F(ZuTimeStringTest, ReadsWithTheGlobalModeAndProtocol)
{
    ZuTime t;
    t.SetTimeString("25");
    EXPECT_EQ(t.Get(), 25 * kFrame6);
    ZuTime::SetGlobalTimeMode(10);
    ZuTime::SetGlobalTimeProtocol(0);
    t.SetTimeString("00:00:01.00");
    EXPECT_EQ(t.Get(), kSecond);
    t.SetTimeString("00:00:00.01", 6, 2);
    EXPECT_EQ(t.Get(), kFrame6);
}

// Formats 1 to 4 add one part at a time, 5 marks a residual with '*' and 6 prints it. Negative
// times go down to the previous frame, so -1 tick is hour -1 plus 59:59.29 with residual 99.
// INT64_MIN is shown like minus infinity, and formats outside 1 to 6 give an empty text.
TEST_F(ZuTimeStringTest, WritesTimecodeNotation)
{
    const int64_t t = Timecode(1, 2, 3, 4, 0, 6).Get();
    const int64_t withResidual = Timecode(1, 2, 3, 4, 25, 6).Get();
    struct Case
    {
        int64_t ticks;
        int format;
        const char* text;
    } cases[] = {
        {t, 1, "001"},
        {t, 2, "001:02"},
        {t, 3, "001:02:03"},
        {t, 4, "001:02:03.04"},
        {t, 5, "001:02:03.04"},
        {withResidual, 5, "001:02:03.04*"},
        {withResidual, 6, "001:02:03.04 (25)"},
        {-kFrame6, 4, "-01:59:59.29"},
        {-1, 6, "-01:59:59.29 (99)"},
        {INT64_MAX, 5, "---:--:--.--"},
        {INT64_MAX, 6, "---:--:--.-- (--)"},
        {-INT64_MAX, 5, "- ---:--:--.--"},
        {INT64_MIN, 6, "- ---:--:--.-- (--)"},
        {t, 0, ""},
        {t, 7, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Write(c.ticks, c.format, 6, 0), c.text) << c.ticks << " format " << c.format;
    }
    EXPECT_EQ(Write(t, 4, 99, 0), "");
    EXPECT_EQ(Write(1800 * kFrame8, 4, 8, 0), "000:01:00.02");
}

// Half a frame before zero has no negative number to show, so the minus is written separately, as
// in "- 0*". A whole frame back is "-1" in format 5 but "- 1" in format 4.
TEST_F(ZuTimeStringTest, WritesFrameCountNotation)
{
    const int64_t f = kFrame6;
    struct Case
    {
        int64_t ticks;
        int format;
        const char* text;
    } cases[] = {
        {0, 5, "0"},
        {-f, 5, "-1"},
        {-f / 2, 5, "- 0*"},
        {INT64_MAX, 5, "  ---"},
        {-INT64_MAX, 5, "- ---"},
        {INT64_MIN, 5, "- ---"},
        {kSecond, 5, "30"},
        {kSecond + f / 2, 5, "30*"},
        {kSecond + f / 2, 6, "30 (50)"},
        {kSecond + f / 2, 1, "30"},
        {-f, 4, "- 1"},
        {-f / 2, 6, "- 0 (50)"},
        {INT64_MAX, 1, "---"},
        {INT64_MIN, 3, "---"},
        {INT64_MAX, 6, "  --- (--)"},
        {-INT64_MAX, 6, "- --- (--)"},
        {kSecond, 9, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Write(c.ticks, c.format, 6, 1), c.text) << c.ticks << " format " << c.format;
    }
    // Protocol 7 is written as a frame count, in line with the global protocol 1.
    EXPECT_EQ(Write(kSecond, 5, 12, 7), "1000");
}

TEST_F(ZuTimeStringTest, WritesWithinTheBuffer)
{
    const int64_t f = kFrame6;
    // "30*" needs four bytes with its terminator. With three the text is emptied, not cut, and
    // with size 0 not even a terminator is written.
    EXPECT_EQ(Write(kSecond + f / 2, 5, 6, 1, 3), "");
    EXPECT_EQ(Write(kSecond + f / 2, 5, 6, 1, 4), "30*");
    EXPECT_EQ(Write(kSecond, 5, 6, 1, 0), std::string(64, 'x'));
    // The widest texts: three-digit frames and the hours of the range's ends.
    EXPECT_EQ(Write(-INT64_MAX + 1, 6, 12, 0), "");
    // Five hour digits, three frame digits and the residual make 20 characters, which fit
    // ZuTimeStringSize. The minus sign makes it 21, which needs the larger buffer.
    EXPECT_EQ(Write(-INT64_MAX + 1, 6, 12, 0, 32).size(), 21u);
    EXPECT_EQ(Write(INT64_MAX - 1, 6, 12, 0).size(), 20u);

    char buffer[ZuTimeStringSize];
    ZuTime(kSecond).GetTimeString(buffer, sizeof buffer, 5);
    EXPECT_STREQ(buffer, "30");
    ZuTime::SetGlobalTimeProtocol(0);
    EXPECT_STREQ(ZuTime(kSecond).GetTimeString(buffer, sizeof buffer, 4), "000:00:01.00");
}

TEST_F(ZuTimeStringTest, TextsReadBack)
{
    for (int mode = 1; mode <= 13; ++mode) {
        // The counts go in as frames of second 0, far past one second. 1799 and 1800 lie on both
        // sides of the first skipped numbers at 30 frames per second, and 17982 is ten minutes of
        // drop-frame numbering.
        for (int64_t frames : {0, 1, 29, 1799, 1800, 17982, 123456}) {
            ZuTime t;
            t.SetFromTimecode(0, 0, 0, int(frames), 0, mode);
            ZuTime back;
            char buffer[ZuTimeStringSize];
            for (int protocol : {0, 1}) {
                // Both formats show whole frames without loss, and these times have no residual
                // that could go missing.
                t.GetTimeString(buffer, sizeof buffer, protocol == 0 ? 4 : 5, mode, protocol);
                back.SetTimeString(buffer, mode, protocol);
                EXPECT_EQ(back, t) << buffer << " in mode " << mode;
            }
        }
    }
}

} // namespace
