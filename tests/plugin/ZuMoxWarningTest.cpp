/*
 * Runs the import warnings from the added detail to the dialog and the log file. A test opens an
 * accumulator, adds details by warning code, outputs them and closes the accumulator before it
 * looks at the file. The dialog list and the log are checked separately because they order
 * warnings differently and treat odd characters differently. The later tests replace the log path
 * or the temporary folder with something unusable and expect the import to carry on without a log.
 */
#include "WarningFixture.h"

#include "scene/ZuMoxObject.h"

#include <regex>
#include <sys/stat.h>
#include <unistd.h>

using namespace warningtest;

namespace fs = std::filesystem;

namespace {

// A scene object with nothing but a name, for the AddDetail overload that takes an object.
class NamedObject : public ZuMoxObject
{
public:
    explicit NamedObject(const char* name) : ZuMoxObject(nullptr, name) {}
    int GetObjectType() const override { return eMoxObjectNode; }
};

// The accumulator without a host: its output does nothing.
class QuietNotification : public ZuMoxUserNotification
{
public:
    QuietNotification() : ZuMoxUserNotification("quiet.log", "Quiet:") {}
    // A single entry, code 0, whose log line starts with "[T] D".
    void BuildCatalogue() override { AddEntry("T", "D"); }
    void CloseOutput() override {}
    void OpenOutput() override {}
    bool ShowEntries(const ZuMoxUserNotificationEntryList&, bool) override { return true; }
    bool ShowEntry(ZuMoxUserNotificationEntry*, bool) override { return true; }
    void ReleaseOutput() override {}
};

// "Date: d/m/y h:m", then the header and the lines.
std::string DatedBlock(const std::string& lines)
{
    // The result is a regular expression, so the lines must have gone through Quoted first. The
    // two leading newlines set a block off from the one before it when blocks are appended.
    return "\n\nDate: [0-9]{1,2}/[0-9]{1,2}/[0-9]{4} [0-9]{1,2}:[0-9]{1,2}\nImport:\n\n" + lines;
}

// In the replacement, "$&" is the character matched, so "[T] D." becomes "\[T\] D\.". Unquoted,
// the bracketed title would be read as a set of characters and match just one of them.
std::string Quoted(const std::string& text)
{
    // Regex metacharacters of the catalogue texts stand for themselves.
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

}  // namespace

// Codes run from 0 to 18, so 19 is the first without an entry. Closing empties the catalogue and
// drops the dialog list, so entries have to be read before that.
TEST_F(WarningTest, TheCatalogue)
{
    EXPECT_STREQ(ZuMoxImportLogName(), "max60imp.log");
    auto warning = Open();
    ASSERT_EQ(warning->GetEntryCount(), int(sizeof Catalogue / sizeof Catalogue[0]));
    for (int code = 0; code < warning->GetEntryCount(); ++code) {
        EXPECT_STREQ(warning->GetEntry(code)->GetTitle(), Catalogue[code].title) << code;
        EXPECT_STREQ(warning->GetEntry(code)->GetDescription(), Catalogue[code].description) << code;
        EXPECT_EQ(warning->GetEntry(code)->GetDetailCount(), 0);
    }
    EXPECT_EQ(warning->GetEntry(19), nullptr);
    EXPECT_TRUE(warning->CloseAccumulator());
    EXPECT_EQ(warning->GetEntryCount(), 0);
    EXPECT_EQ(warning->GetDialogList(), nullptr);
}

TEST_F(WarningTest, DetailsAndTheDialogList)
{
    auto warning = Open();
    warning->AddDetail(3, "nurbs", false);
    EXPECT_EQ(DialogTitles(*warning), std::vector<std::string>{"Import of nurbs."});
    // Outside the catalogue: nothing at all.
    warning->AddDetail(19, "x", false);
    warning->AddDetail(-1, "x", false);
    EXPECT_EQ(DialogTitles(*warning), std::vector<std::string>{"Import of nurbs."});
    // An empty text adds nothing but refills the list for its warning.
    warning->AddDetail(2, "", false);
    // The cast picks the text overload; a bare nullptr would fit the object overload equally well
    // and not compile.
    warning->AddDetail(2, static_cast<const char*>(nullptr), false);
    EXPECT_EQ(warning->GetEntry(2)->GetDetailCount(), 0);
    // The list now belongs to warning 2, which has no details, so the nurbs warning is gone from
    // it although its detail was added earlier.
    EXPECT_TRUE(DialogTitles(*warning).empty());

    NamedObject named("Model::Arm");
    NamedObject blank("");
    warning->AddDetail(2, &named, false);
    warning->AddDetail(2, &blank, false);
    ASSERT_EQ(warning->GetEntry(2)->GetDetailCount(), 2);
    EXPECT_STREQ(warning->GetEntry(2)->GetDetail(0), "Model::Arm");
    EXPECT_STREQ(warning->GetEntry(2)->GetDetail(1), "") << "the object form keeps even an empty name";
    // Index 2 is one past the last detail and reads as empty text.
    EXPECT_STREQ(warning->GetEntry(2)->GetDetail(2), "");
    warning->AddDetail(19, &named, false);
    EXPECT_EQ(DialogTitles(*warning), std::vector<std::string>{"Object names duplicated."});
    EXPECT_EQ(DialogCount(), 0u) << "details never open the dialog without show";
    EXPECT_TRUE(warning->CloseAccumulator());
    EXPECT_FALSE(fs::exists(LogPath())) << "details alone are not logged";
}

// The warning shown last stays first in the dialog; the log goes by code.
TEST_F(WarningTest, OutputAllShowsTheLastShownFirstAndLogsByCode)
{
    struct Case
    {
        int first, last;
    } cases[] = {{3, 0}, {0, 3}};
    const char* details[] = {"Cannot open the file.", "", "", "Model::Surface"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "details on " << c.first << " then " << c.last);
        sbhost::Reset();
        // Blocks are appended, so a log left by the first case would put a second block in front
        // of the expected one and the full match would fail.
        std::filesystem::remove(LogPath());
        // The script has to be loaded before OutputAll opens the dialog. It expects the last title
        // first and the other title after the press of 1199.
        Answers(std::string("dialog 105\n") +
                "  expect text 1197 \"" + Catalogue[c.last].title + "\"\n" +
                "  expect text 1194 \"Warning 1 out of 2.\"\n" +
                "  press 1199\n" +
                "  expect text 1197 \"" + Catalogue[c.first].title + "\"\n" +
                "  press 1\n" +
                "end\n");
        auto warning = Open();
        warning->AddDetail(c.first, details[c.first], false);
        warning->AddDetail(c.last, details[c.last], false);
        EXPECT_TRUE(warning->OutputAll(-1, false));
        EXPECT_EQ(DialogTitles(*warning),
                  (std::vector<std::string>{Catalogue[c.last].title, Catalogue[c.first].title}));
        EXPECT_TRUE(warning->CloseAccumulator());
        EXPECT_EQ(Faults(), "");
        EXPECT_TRUE(std::regex_match(
            Log(), std::regex(DatedBlock(Quoted(LogLine(0, details[0]) + LogLine(3, details[3]))))))
            << Log();
    }
}

// The title and description are repeated for both names, so each line can be understood by itself.
TEST_F(WarningTest, EachDetailIsOneLogLine)
{
    auto warning = Open();
    warning->AddDetail(2, "Bone01", false);
    warning->AddDetail(2, "Bone02", false);
    EXPECT_TRUE(warning->Output(false, 2, false));
    EXPECT_EQ(warning->GetLog()->GetLineCount(), 2);
    EXPECT_TRUE(warning->Output(false, 2, true)) << "skipping the log adds nothing";
    EXPECT_EQ(warning->GetLog()->GetLineCount(), 2);
    EXPECT_TRUE(warning->CloseAccumulator());
    EXPECT_EQ(DialogCount(), 0u);
    std::string log = Log();
    EXPECT_NE(log.find("\t[Object names duplicated.] This plugin as detected two or more objects with the same name. "
                       "Mergeback may have an erratic behaviour. Bone01\n"
                       "\t[Object names duplicated.] This plugin as detected two or more objects with the same name. "
                       "Mergeback may have an erratic behaviour. Bone02\n"),
              std::string::npos)
        << log;
}

// The empty detail comes first, so the full match at the end also shows that this round left
// nothing in the file.
TEST_F(WarningTest, EveryAccumulationWithDetailsAppendsOneDatedBlock)
{
    for (const char* detail : {"", "first", "second"}) {
        auto warning = Open();
        EXPECT_STREQ(ZuGetApplicationFolder(), (Temp() + "/").c_str());
        warning->AddDetail(17, detail, false);
        warning->OutputAll(-1, false);
        warning->CloseAccumulator();
        if (!*detail) {
            EXPECT_FALSE(fs::exists(LogPath())) << "an import without details writes no log";
            EXPECT_EQ(DialogCount(), 0u) << "nor shows the dialog";
        }
    }
    EXPECT_TRUE(std::regex_match(Log(), std::regex(DatedBlock(Quoted(LogLine(17, "first"))) +
                                                   DatedBlock(Quoted(LogLine(17, "second"))))))
        << Log();
}

// A control character is written as a backslash, x and two hex digits, so a newline in a name
// becomes \x0A and can't start a line of its own. The backslash is doubled, which keeps a name
// that really contains the text \x0A distinct from one with a newline.
TEST_F(WarningTest, DetailsCannotForgeLogLines)
{
    auto warning = Open();
    warning->AddDetail(2, "Arm\n[Forged] line", false);
    warning->AddDetail(2, "back\\slash\x7F\t\r", false);
    warning->OutputAll(-1, false);
    EXPECT_STREQ(warning->GetEntry(2)->GetDetail(0), "Arm\n[Forged] line") << "the dialog shows the name as it is";
    warning->CloseAccumulator();
    std::string log = Log();
    EXPECT_NE(log.find(LogLine(2, "Arm\\x0A[Forged] line")), std::string::npos) << log;
    EXPECT_NE(log.find(LogLine(2, "back\\\\slash\\x7F\\x09\\x0D")), std::string::npos) << log;
    EXPECT_EQ(log.find("\n[Forged]"), std::string::npos);
}

// Tries a link, a directory and a pipe at the log's path, then no file at all. In the first three
// cases the import runs to its end and what was there stays as it was.
TEST_F(WarningTest, TheLogIsWrittenOnlyToTheUsersOwnFile)
{
    sandbox.Dir().WriteBytes("precious", "keep");
    fs::create_symlink(sandbox.Path("precious"), LogPath());
    {
        auto warning = Open();
        warning->AddDetail(2, "name", false);
        warning->OutputAll(-1, false);
        warning->CloseAccumulator();
    }
    EXPECT_EQ(sandbox.Dir().ReadBytes("precious"), "keep");
    EXPECT_TRUE(fs::is_symlink(LogPath()));

    fs::remove(LogPath());
    fs::create_directory(LogPath());
    {
        auto warning = Open();
        warning->AddDetail(2, "name", false);
        warning->OutputAll(-1, false);
        warning->CloseAccumulator();
    }
    EXPECT_TRUE(fs::is_empty(LogPath()));

    fs::remove(LogPath());
    // Opening a pipe for writing normally waits for a reader, and there is none here, so a plain
    // open would hang the test.
    ASSERT_EQ(mkfifo(LogPath().c_str(), 0600), 0);
    {
        auto warning = Open();
        warning->AddDetail(2, "name", false);
        warning->OutputAll(-1, false);
        warning->CloseAccumulator();
    }
    EXPECT_TRUE(fs::is_fifo(LogPath())) << "nothing blocked on it";

    fs::remove(LogPath());
    // With the mask cleared, the permissions checked below must come from the code that creates
    // the file and not from the user's settings.
    mode_t previous = umask(0);
    {
        auto warning = Open();
        warning->AddDetail(2, "name", false);
        warning->OutputAll(-1, false);
        warning->CloseAccumulator();
    }
    // Restored before the next assertion, because a failure there leaves the test at once and
    // would carry the cleared mask into later tests.
    umask(previous);
    struct stat status;
    ASSERT_EQ(stat(LogPath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// A folder the 1024-byte buffer cannot hold whole gives no log, and the
// application folder stays where it was.
TEST_F(WarningTest, ATemporaryFolderTooLongGivesNoLog)
{
    // As a host takes it from the environment, unchecked.
    std::string folder = sandbox.Path("hosttemp/") + std::string(1030, 'd');
    setenv("TMPDIR", folder.c_str(), 1);
    std::string error;
    ASSERT_TRUE(sbhost::ChooseTempFolder(nullptr, &error)) << error;
    // Set before Open, since Open is the step that would otherwise move the application folder.
    ZuSetApplicationFolder("/kept/");
    auto warning = Open();
    EXPECT_EQ(warning->GetLog(), nullptr);
    EXPECT_STREQ(ZuGetApplicationFolder(), "/kept/");
    warning->AddDetail(2, "name", false);
    // A missing log is not an error: output and closing still report success.
    EXPECT_TRUE(warning->OutputAll(-1, false));
    EXPECT_TRUE(warning->CloseAccumulator());
    EXPECT_FALSE(fs::exists(LogPath()));

    // One byte shorter fits, its zero included.
    std::string fits = sandbox.Path("hosttemp");
    // The path is built from short components because file systems commonly limit a single name to
    // 255 bytes. From a start of 40 characters the loop reaches 844, and the last step adds a
    // slash and 177 letters for 1022. With the trailing slash and the zero that fills the 1024
    // bytes exactly.
    while (fits.size() + 201 < 1000)
        fits += "/" + std::string(200, 'f');
    fits += "/" + std::string(1023 - 2 - fits.size(), 'g');
    ASSERT_EQ(fits.size() + 1, 1023u);
    fs::create_directories(fits);
    ASSERT_TRUE(sbhost::ChooseTempFolder(fits.c_str(), &error)) << error;
    ZuString found;
    // The folder is looked up at the time of the call, so the object opened under the long path
    // finds the new one.
    EXPECT_TRUE(warning->GetLogFolder(found));
    EXPECT_EQ(std::string(found), fits + "/");
}

// The class does not override the folder lookup, so this shows the library's own choice when no
// host supplies one.
TEST_F(WarningTest, TheLibraryAccumulatorLogsInTheSystemsTemporaryFolder)
{
    QuietNotification quiet;
    ZuString folder;
    ASSERT_TRUE(quiet.GetLogFolder(folder));
    EXPECT_EQ(std::string(folder), sandbox.Path("tmp") + "/");
    quiet.InitAccumulator();
    quiet.AddDetail(0, "x", true);
    EXPECT_TRUE(quiet.OutputAll(-1, false));
    EXPECT_TRUE(quiet.CloseAccumulator());
    EXPECT_TRUE(quiet.GetResult());
    // A search and not a full match, since the date stands before the header.
    EXPECT_NE(sandbox.Dir().ReadBytes("tmp/quiet.log").find("Quiet:\n\n\t[T] D x\n"), std::string::npos);

    setenv("TMPDIR", (sandbox.Path("tmp") + std::string(1100, 'x')).c_str(), 1);
    // The string still holds the earlier folder at this point, so the empty result shows that a
    // failed lookup clears it.
    EXPECT_FALSE(quiet.GetLogFolder(folder));
    EXPECT_STREQ(folder, "");
}
