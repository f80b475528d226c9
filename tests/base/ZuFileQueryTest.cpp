/*
 * Checks the helpers that query, copy and rename files, read lines from a stream and read the
 * local clock. The file tests use a fixture with a sandbox folder: File and SizeOf create the
 * inputs there, and P and C turn short names into full paths. Many cases pin down what a missing
 * file gives, which is false, zero or an empty text rather than an error.
 */
#include "base/ZuFileQuery.h"

#include "base/ZuLocalTime.h"
#include "platform/os/OsFile.h"
#include "SandboxEnvironment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileQueryFixture : public ::testing::Test
{
protected:
    SandboxEnvironment sandbox;

    std::string P(const std::string& name) const { return sandbox.Path(name); }
    const char* C(const std::string& name)
    {
        paths.push_back(P(name));
        return paths.back().c_str();
    }
    void File(const std::string& name, const std::string& bytes = "x") const { sandbox.Dir().WriteBytes(name, bytes); }
    // The file is emptied and then extended without writing its bytes, which keeps the 5 GB case
    // quick.
    void SizeOf(const std::string& name, uintmax_t size) const
    {
        File(name, "");
        fs::resize_file(P(name), size);
    }

    // Holds the strings behind the pointers that C returns. A deque leaves its elements in place
    // as it grows, so two calls of C in one argument list both stay valid; a vector could move the
    // first string away.
    std::deque<std::string> paths;
};

TEST_F(FileQueryFixture, ExistenceAndAttributes)
{
    File("plain");
    File(".hidden");
    File("ro");
    chmod(P("ro").c_str(), 0444);
    fs::create_directory(P("folder"));

    EXPECT_TRUE(ZuFileExists(C("plain")));
    EXPECT_TRUE(ZuFileExists((P("") + "\\plain").c_str())) << "a backslash reaches the system as a slash";
    EXPECT_FALSE(ZuFileExists(C("folder")));
    EXPECT_FALSE(ZuFileExists(C("missing")));
    EXPECT_FALSE(ZuFileExists(""));
    EXPECT_FALSE(ZuFileExists(nullptr));

    EXPECT_TRUE(ZuIsReadOnlyFile(C("ro")));
    EXPECT_FALSE(ZuIsReadOnlyFile(C("plain")));
    EXPECT_FALSE(ZuIsReadOnlyFile(C("missing")));
    EXPECT_TRUE(ZuIsHiddenFile(C(".hidden")));
    EXPECT_FALSE(ZuIsHiddenFile(C("plain")));
    EXPECT_FALSE(ZuIsHiddenFile(C("missing")));

    fs::create_directory_symlink(P("folder"), P("folder-link"));
    EXPECT_TRUE(ZuIsSymbolicLink(C("folder-link")));
    // With a trailing slash the system would follow the link to the folder, so the query has to
    // look past the slash to see the link itself.
    EXPECT_TRUE(ZuIsSymbolicLink((P("folder-link") + "/").c_str()));
    EXPECT_FALSE(ZuIsSymbolicLink(C("folder")));
    EXPECT_FALSE(ZuIsSymbolicLink(C("plain")));
    EXPECT_FALSE(ZuIsSymbolicLink(nullptr));
}

TEST_F(FileQueryFixture, SizesAreSixtyFourBit)
{
    struct Case
    {
        uintmax_t size;
        const char* text;
    };
    // KB rounds up to a whole number, so 1025 bytes give 2 KB, while MB and GB keep one decimal.
    // The unit is picked before rounding: one byte short of 1 GB still reads 1024.0 MB.
    const Case cases[] = {
        {0, "0 bytes"},      {1023, "1023 bytes"},       {1024, "1 KB"},
        {1025, "2 KB"},      {1572864, "1.5 MB"},        {1073741823, "1024.0 MB"},
        {1073741824, "1.0 GB"}, {5368709120, "5.0 GB"},
    };
    for (const Case& c : cases) {
        SizeOf("sized", c.size);
        EXPECT_EQ(ZuGetFileSize(C("sized")), int64_t(c.size));
        EXPECT_STREQ(ZuGetFileSizeText(C("sized"), false), c.text) << c.size;
        EXPECT_EQ(std::string(ZuGetFileSizeText(C("sized"), true)), std::to_string(c.size));
    }
    // A missing file reads the same as an empty one, so a caller who must tell them apart has to
    // ask for existence too.
    EXPECT_EQ(ZuGetFileSize(C("missing")), 0);
    EXPECT_STREQ(ZuGetFileSizeText(C("missing"), false), "0 bytes");
}

TEST_F(FileQueryFixture, DateTextUsesTheTwelveHourClock)
{
    struct Case
    {
        int hour;
        const char* text;
    };
    const Case cases[] = {{0, "6/7/2021 12:05 AM"}, {11, "6/7/2021 11:05 AM"},
                          {12, "6/7/2021 12:05 PM"}, {23, "6/7/2021 11:05 PM"}};
    File("dated");
    for (const Case& c : cases) {
        // Years count from 1900 and months from 0, so 121 and 5 mean June 2021. The -1 below lets
        // mktime work out daylight saving itself; a fixed value could shift the hour.
        std::tm local{};
        local.tm_year = 121;
        local.tm_mon = 5;
        local.tm_mday = 7;
        local.tm_hour = c.hour;
        local.tm_min = 5;
        local.tm_isdst = -1;
        timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, P("dated").c_str(), times, 0), 0);
        EXPECT_STREQ(ZuGetFileDateText(C("dated")), c.text);
        EXPECT_EQ(ZuGetFileModificationTime(C("dated")), int64_t(times[1].tv_sec));
    }
    EXPECT_STREQ(ZuGetFileDateText(C("missing")), "");
    EXPECT_EQ(ZuGetFileModificationTime(C("missing")), 0);
}

TEST_F(FileQueryFixture, CopyNeedsAtLeastOneChunk)
{
    File("empty", "");
    // False does not mean that nothing was written: an empty source still leaves an empty target
    // behind.
    EXPECT_FALSE(ZuCopyFile(C("copy-of-empty"), C("empty")));
    EXPECT_TRUE(fs::exists(P("copy-of-empty")));
    EXPECT_EQ(fs::file_size(P("copy-of-empty")), 0u);

    // Two full chunks and 17 bytes more make the copy loop several times and end on a partial
    // chunk.
    std::string big(ZuCopyChunkSize * 2 + 17, 0);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    File("big", big);
    EXPECT_TRUE(ZuCopyFile(C("copy-of-big"), C("big")));
    EXPECT_EQ(sandbox.Dir().ReadBytes("copy-of-big"), big);

    EXPECT_FALSE(ZuCopyFile(C("copy-of-missing"), C("missing")));
    EXPECT_FALSE(fs::exists(P("copy-of-missing")));
    EXPECT_FALSE(ZuCopyFile(C("no/such/folder"), C("big")));
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(ZuCopyFile("/dev/full", C("big"))) << "a failed write is no copy";
    }
}

TEST_F(FileQueryFixture, Rename)
{
    File("from", "data");
    EXPECT_TRUE(ZuRenamePath(C("from"), C("to")));
    EXPECT_EQ(sandbox.Dir().ReadBytes("to"), "data");
    EXPECT_FALSE(ZuRenamePath(C("from"), C("again")));
}

TEST_F(FileQueryFixture, ReadLineAcceptsEveryLineEnd)
{
    struct Case
    {
        std::string bytes;
        int size;
        std::vector<std::string> lines;
    };
    // The size includes the closing null, so size 4 cuts "abcdef" into threes. With size 2 only
    // one character fits and "\r\n" splits into two lines; size 3 keeps the pair together.
    const Case cases[] = {
        {"a\nb\r\nc\rd", 16, {"a\n", "b\r\n", "c\r", "d"}},
        {"\r\n", 2, {"\r", "\n"}},
        {"\r\n", 3, {"\r\n"}},
        {"\r\rx", 8, {"\r", "\r", "x"}},
        {"abcdef\n", 4, {"abc", "def", "\n"}},
        {"", 8, {}},
    };
    for (const Case& c : cases) {
        File("lines", c.bytes);
        sbos::File* stream = sbos::FileOpen(P("lines").c_str(), "rb");
        ASSERT_NE(stream, nullptr);
        std::vector<std::string> lines;
        char buffer[16];
        while (char* line = ZuReadLine(buffer, c.size, stream))
            lines.push_back(line);
        sbos::FileClose(stream);
        EXPECT_EQ(lines, c.lines) << c.bytes.size() << " bytes, size " << c.size;
    }
    char buffer[4];
    // A size of 0 has no room even for the closing null, so the result is null despite the null
    // stream.
    EXPECT_EQ(ZuReadLine(buffer, 0, nullptr), nullptr);
}

TEST(ZuLocalTime, ReadsTheClockAndNeverSetsIt)
{
    ZuLocalTime zero;
    EXPECT_EQ(zero.year, 0);
    EXPECT_EQ(zero.millisecond, 0);
    ZuLocalTime now;
    ZuGetLocalTime(now);
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_LT(now.millisecond, 1000);
    // Setting reports failure even for the time just read, so callers cannot rely on it to move
    // the clock.
    EXPECT_FALSE(ZuSetLocalTime(now));
}

} // namespace
