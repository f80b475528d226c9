/*
 * Pins the table of time modes: frame rates, file codes, names and the list of names offered for
 * selection. The lookups take a mode number or go back to one from a rate, code or name, and
 * unknown input gets a fixed fallback. Several expectations depend on the global mode and
 * protocol, which start as 6 and 1.
 */
#include "base/ZuTimeModeTable.h"

#include <cstring>

#include "TimeModeFixture.h"

namespace {

using ZuTimeModeTableTest = TimeModeFixture;

TEST_F(ZuTimeModeTableTest, Defaults)
{
    EXPECT_EQ(ZuTime::GetGlobalTimeMode(), 6);
    EXPECT_EQ(ZuTime::GetGlobalTimeProtocol(), 1);
}

TEST_F(ZuTimeModeTableTest, FrameRates)
{
    EXPECT_EQ(ZuTime::GetFrameRate(1), 120.0);
    EXPECT_EQ(ZuTime::GetFrameRate(7), 30.0);
    EXPECT_EQ(ZuTime::GetFrameRate(13), 23.976);
    // Modes 12 and 99 get the fallback rate of 30, while mode 0 further down follows the global
    // mode.
    EXPECT_EQ(ZuTime::GetFrameRate(12), 30.0);
    EXPECT_EQ(ZuTime::GetFrameRate(99), 30.0);
    ZuTime::SetGlobalTimeMode(10);
    EXPECT_EQ(ZuTime::GetFrameRate(0), 25.0);

    EXPECT_EQ(ZuTime::GetTimeModeFromFrameRate(29.97, 0.01), 8);
    // Modes 6 and 7 both run at 30, and the search by rate answers 6. Without a match it answers
    // 0.
    EXPECT_EQ(ZuTime::GetTimeModeFromFrameRate(30.0, 0), 6);
    EXPECT_EQ(ZuTime::GetTimeModeFromFrameRate(1000.0, 1.0), 0);
    EXPECT_EQ(ZuTime::GetTimeModeFromFrameRate(23.976, 0), 13);
}

TEST_F(ZuTimeModeTableTest, FileCodesAndNames)
{
    EXPECT_EQ(ZuTime::GetTimeModeFromFileCode(3), 6);
    EXPECT_EQ(ZuTime::GetTimeModeFromFileCode(10), 7);
    EXPECT_EQ(ZuTime::GetTimeModeFromFileCode(0), 6);
    EXPECT_EQ(ZuTime::GetTimeModeFromFileCode(4), 8);
    // Codes are not a strict inverse of modes: mode 5 is written as 3, which reads back as 6, and
    // mode 13 as 10, which reads back as 7.
    EXPECT_EQ(ZuTime::GetTimeModeFileCode(5), 3);
    EXPECT_EQ(ZuTime::GetTimeModeFileCode(13), 10);
    EXPECT_EQ(ZuTime::GetTimeModeFileCode(12), 3);

    EXPECT_EQ(ZuTime::GetTimeModeFromName("PAL"), 10);
    EXPECT_EQ(ZuTime::GetTimeModeFromName("25"), 10);
    // Names are case-sensitive, so "pal" falls back to mode 6.
    EXPECT_EQ(ZuTime::GetTimeModeFromName("pal"), 6);
    EXPECT_EQ(ZuTime::GetTimeModeFromName("30 Drop"), 7);
    EXPECT_EQ(ZuTime::GetTimeModeFromName(nullptr), 6);
    EXPECT_STREQ(ZuTime::GetTimeModeShortName(8), "29.97 drop");
    EXPECT_STREQ(ZuTime::GetTimeModeLongName(9), "NTSC Full");
    EXPECT_STREQ(ZuTime::GetTimeModeLongName(12), "");
    EXPECT_STREQ(ZuTime::GetTimeModeShortName(0), "30");
}

TEST_F(ZuTimeModeTableTest, NameListAndIndex)
{
    const char* expected = "120 fps~100 fps~60 fps~50 fps~48 fps~30 fps~NTSC Drop~NTSC Full~PAL~24 fps~23.976 fps";
    ASSERT_EQ(std::strlen(expected), 85u);
    for (int protocol : {0, 1}) {
        char buffer[ZuTimeModeTable::NameListSize];
        std::memset(buffer, 'x', sizeof buffer);
        ZuTime::GetTimeModeNameList(buffer, sizeof buffer, protocol);
        EXPECT_STREQ(buffer, expected);
    }
    char buffer[ZuTimeModeTable::NameListSize + 4];
    std::memset(buffer, 'x', sizeof buffer);
    // One byte short of NameListSize gives an empty text instead of a cut list, and the first byte
    // past the stated size must stay untouched.
    ZuTime::GetTimeModeNameList(buffer, ZuTimeModeTable::NameListSize - 1, 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(buffer[ZuTimeModeTable::NameListSize - 1], 'x');
    ZuTime::GetTimeModeNameList(buffer, sizeof buffer, 3);
    EXPECT_STREQ(buffer, "");

    for (int protocol : {0, 1}) {
        ZuTime::SetGlobalTimeProtocol(protocol);
        // The index is the position in the list above, counted from 0: "23.976 fps" is entry 10
        // and "30 fps" entry 5. Mode 12 has no entry and gives 0.
        EXPECT_EQ(ZuTime::GetTimeModeListIndex(13), 10);
        EXPECT_EQ(ZuTime::GetTimeModeListIndex(6), 5);
        EXPECT_EQ(ZuTime::GetTimeModeListIndex(1), 0);
        EXPECT_EQ(ZuTime::GetTimeModeListIndex(12), 0);
    }
    ZuTime::SetGlobalTimeProtocol(5);
    EXPECT_EQ(ZuTime::GetTimeModeListIndex(13), 10);
}

} // namespace
