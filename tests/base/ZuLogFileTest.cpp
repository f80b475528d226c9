/*
 * Writes logs into a sandbox folder and compares the files with the expected text, then tries
 * targets the log must refuse. Lines gather in the object until Write puts out one dated block;
 * the third constructor argument chooses appending, and the fourth adds a write at destruction.
 * The refusals cover links, folders, FIFOs and files owned by someone else.
 */
#include "base/ZuLogFile.h"

#include "base/ZuLocalTime.h"
#include "base/ZuSettingsFile.h"
#include "SandboxEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class LogFixture : public ::testing::Test
{
protected:
    // Bare log names are resolved against this folder, which is given with its closing slash. The
    // setting outlives the fixture, so TearDown clears it.
    void SetUp() override { ZuSetApplicationFolder((sandbox.Dir().Root() + "/").c_str()); }
    void TearDown() override { ZuSetApplicationFolder(""); }

    std::string Read(const std::string& name) const { return sandbox.Dir().ReadBytes(name); }

    // "Date: d/m/y h:m" of now, in plain decimals.
    static std::regex DatedBlock(const std::string& rest)
    {
        // Day and month carry no leading zero, and hour and minute may be one digit, as in 9:5.
        return std::regex("Date: [1-9][0-9]?/[1-9][0-9]?/[0-9]{4} [0-9]{1,2}:[0-9]{1,2}\n" + rest);
    }

    SandboxEnvironment sandbox;
};

TEST_F(LogFixture, NothingIsWrittenWithoutLines)
{
    ZuLogFile log("empty.log", "Header", false, true);
    EXPECT_FALSE(log.Write());
    EXPECT_FALSE(fs::exists(sandbox.Path("empty.log")));
}

TEST_F(LogFixture, Format)
{
    ZuLogFile log("warnings.log", "Scene import", false, false);
    EXPECT_EQ(std::string(log.GetPath()), sandbox.Path("warnings.log"));
    log.AddLine("first");
    log.AddLine("second");
    EXPECT_TRUE(log.Write());
    std::string text = Read("warnings.log");
    EXPECT_TRUE(std::regex_match(text, DatedBlock("Scene import\n\n\tfirst\n\tsecond\n"))) << text;

    ZuLocalTime now;
    ZuGetLocalTime(now);
    EXPECT_NE(text.find("/" + std::to_string(now.year) + " "), std::string::npos) << "day/month/year";

    // Write keeps the lines, so a second call puts out the same block again.
    EXPECT_TRUE(log.Write());
    EXPECT_EQ(Read("warnings.log"), text) << "without append the log starts again";
}

TEST_F(LogFixture, AppendAndWriteAtDestruction)
{
    {
        ZuLogFile log("run.log", "H", true, true);
        log.AddLine("a");
        EXPECT_TRUE(log.Write());
    }
    // The explicit Write gives one block and the destructor the second, with the same line in
    // both; the date is matched loosely.
    std::string block = "\n\nDate: [^\n]*\nH\n\n\ta\n";
    EXPECT_TRUE(std::regex_match(Read("run.log"), std::regex(block + block)))
        << "each write, and the one at destruction, starts with two line ends";
}

TEST_F(LogFixture, LongLinesAreNotCut)
{
    std::string line(40000, 'w');
    ZuLogFile log("long.log", "", false, false);
    log.AddLine(line.c_str());
    EXPECT_TRUE(log.Write());
    EXPECT_NE(Read("long.log").find("\t" + line + "\n"), std::string::npos);
}

TEST_F(LogFixture, SymbolicLinksAreNotFollowed)
{
    sandbox.Dir().WriteBytes("precious", "keep");
    fs::create_symlink(sandbox.Path("precious"), sandbox.Path("linked.log"));
    ZuLogFile log("linked.log", "H", false, false);
    log.AddLine("a");
    EXPECT_FALSE(log.Write());
    EXPECT_EQ(Read("precious"), "keep");
}

TEST_F(LogFixture, ANewLogIsTheUsersAlone)
{
    // With no mask in force, the mode found below is the one the log itself asked for. The mask
    // belongs to the process, so it is restored right after the log is gone.
    mode_t previous = umask(0);
    {
        ZuLogFile log("private.log", "H", true, false);
        log.AddLine("a");
        EXPECT_TRUE(log.Write());
    }
    umask(previous);
    struct stat status;
    ASSERT_EQ(stat(sandbox.Path("private.log").c_str(), &status), 0);
    // The wider mask also catches set-id and sticky bits.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// Only a regular file of the user's own takes the lines; a FIFO neither
// blocks the writer nor receives them.
TEST_F(LogFixture, OnlyARegularFileOfTheUsersOwnIsWritten)
{
    fs::create_directory(sandbox.Path("folder.log"));
    ASSERT_EQ(mkfifo(sandbox.Path("fifo.log").c_str(), 0600), 0);
    for (const char* name : {"folder.log", "fifo.log"}) {
        ZuLogFile log(name, "H", true, false);
        log.AddLine("a");
        EXPECT_FALSE(log.Write()) << name;
    }
    EXPECT_TRUE(fs::is_empty(sandbox.Path("folder.log")));

    sandbox.Dir().WriteBytes("other.log", "theirs");
    // Giving a file away takes privileges, so ordinary users skip the rest.
    if (chown(sandbox.Path("other.log").c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "no right to give a file away";
    // Without append the old text would be cut at opening, so ownership has to be settled before
    // that.
    for (bool append : {true, false}) {
        ZuLogFile log("other.log", "H", append, false);
        log.AddLine("a");
        EXPECT_FALSE(log.Write());
        EXPECT_EQ(Read("other.log"), "theirs") << "neither appended to nor cut";
    }
}

} // namespace
