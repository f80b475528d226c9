// The import driver through the host: the file kinds, failed reads and
// their warning, the dialog and new-scene paths, the options saved and the
// driver's own host calls.
#include "E2eFixture.h"
#include "io/MoxSceneFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr const char* UserParamsKey = "SOFTWARE\\Norel\\MOX_Plugins_2005.08\\Max60\\UserParams";

class DriverTest : public E2eTest
{
protected:
    // Registry values written before the run, as a user's earlier session
    // left them.
    void StoreFloat(const char* name, float value)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        Store(name, sbreg::TypeDword, &bits, 4);
    }
    void StoreText(const char* name, const char* text)
    {
        Store(name, sbreg::TypeString, text, std::uint32_t(std::strlen(text) + 1));
    }
    void Store(const char* name, std::uint32_t type, const void* data, std::uint32_t size)
    {
        sbreg::UseStoreFile(mScratch.Path("registry").c_str());
        sbreg::Key key;
        ASSERT_EQ(sbreg::CreateKey(sbreg::CurrentUser, UserParamsKey, "", 0, sbreg::AllAccess, nullptr, &key),
                  sbreg::Success);
        EXPECT_EQ(sbreg::SetValue(key, name, type, data, size), sbreg::Success);
        sbreg::CloseKey(key);
        sbreg::UseStoreFile(nullptr);
    }

    std::string Protected()
    {
        moxtest::SceneRecipe recipe;
        recipe.password = "secret";
        return moxtest::WriteSceneFile(mScratch, recipe, "locked.mox").empty() ? "" : mScratch.Path("locked.mox");
    }

    // The demo scene's first bytes, less its last dropped ones, under the name given.
    std::string CutDemo(std::size_t first, std::size_t dropped, const std::string& name)
    {
        std::ifstream in(std::string(SB_SAMPLES_DIR) + "/demo.mox", std::ios::binary);
        std::string demo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t keep = dropped < demo.size() ? std::min(first, demo.size() - dropped) : 0;
        return keep > 0 && keep < demo.size() ? Write(name, demo.substr(0, keep)) : "";
    }

    // A binary scene file cut short.
    std::string Truncated()
    {
        std::string bytes = moxtest::WriteSceneFile(mScratch, moxtest::SceneRecipe(), "whole.mox");
        return bytes.size() < 64 ? "" : Write("truncated.mox", bytes.substr(0, bytes.size() / 2));
    }
};

// A MOX file by any case of its extension, and one without a point.
TEST_F(DriverTest, EveryCaseOfTheExtensionAndNoPointReadAsMox)
{
    for (const char* name : {"scene.MOX", "scene.mox", "scene.Mox", "scene"}) {
        SbhostResult r = Sbhost("import", {Fixture("three-takes.mox", name)}, {"--suppress-prompts", "--force"});
        EXPECT_EQ(r.code, 0) << name << r.err << r.out;
        EXPECT_NE(r.out.find("  result 1\n"), std::string::npos) << name;
        EXPECT_NE(r.out.find("progress \"MOX Project Import Initialisation\" bar 1 updates 3 last 100"),
                  std::string::npos)
            << name << r.out;
    }
}

TEST_F(DriverTest, AnUnknownExtensionReadsNothingAndFails)
{
    SbhostResult r = Sbhost("import", {Fixture("three-takes.mox", "scene.xyz")}, {"--suppress-prompts", "--force"});
    EXPECT_EQ(r.code, 1) << r.err << r.out;
    EXPECT_NE(r.out.find("  result 0\n"), std::string::npos);
    EXPECT_EQ(DumpSection(r.out, "log"), "log\n") << "nothing to tell";

    // With prompts there is nothing to show either: still a failure.
    SbhostResult prompted = Sbhost("import", {Fixture("three-takes.mox", "scene.xyz")}, {"--force"});
    EXPECT_EQ(prompted.code, 1) << prompted.err << prompted.out;
    EXPECT_NE(prompted.out.find("  result 0\n"), std::string::npos);
    EXPECT_EQ(DumpSection(prompted.out, "dialogs").find("dialog 105"), std::string::npos)
        << DumpSection(prompted.out, "dialogs");
}

// Every read that fails answers 0 and leaves the importer's text in the
// log as a detail of warning 0.
TEST_F(DriverTest, FailedReadsAnswerZeroWithTheImportersText)
{
    struct Case
    {
        std::string file, text;
    } cases[] = {
        {Protected(), "File is password protected and the provided password is wrong."},
        // Cut short after a header that reads: the read fails as a whole,
        // with the field file's text.
        {Truncated(), "File is corrupted\""},
        {Write("corrupt.mox", "MOX? not a scene at all\n\x01\x02\x03"), "File is corrupted"},
        // The path as the user gave it (the dump shows the input folder so).
        {mScratch.Path("missing.mox"), "Unable to open file <input>/missing.mox\""},
        // An ascii text that ends inside a block.
        {CutDemo(3000, 0, "first.mox"), "File is corrupted <input>/first.mox\""},
        {CutDemo(SIZE_MAX, 200, "most.mox"), "File is corrupted <input>/most.mox\""},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.file.empty());
        std::filesystem::remove_all(mScratch.Path("temp"));
        std::filesystem::create_directories(mScratch.Path("temp"));
        SbhostResult r = Sbhost("import", {c.file}, {"--suppress-prompts"});
        EXPECT_EQ(r.code, 1) << c.file << r.err << r.out;
        EXPECT_NE(r.out.find("  result 0\n"), std::string::npos) << c.file;
        std::string log = DumpSection(r.out, "log");
        std::string head = "[MOX I/O Error] The following error occured while attempting to read the MOX file. ";
        EXPECT_NE(log.find(head + c.text), std::string::npos) << c.file << "\n" << log;
        EXPECT_EQ(r.out.find("redraw"), std::string::npos) << "no import after a failed read";
        EXPECT_EQ(DumpSection(r.out, "scene"), "scene\n") << c.file;
    }
}

// With prompts allowed the failure is shown in the warning dialog, and then
// counts as told; without warnings shown it is a failure.
TEST_F(DriverTest, AFailedOpenWithPromptsShowsWarningZero)
{
    SbhostResult shown = Sbhost("import", {mScratch.Path("missing.mox")});
    EXPECT_EQ(shown.code, 0) << shown.err << shown.out;
    EXPECT_NE(shown.out.find("  result 1\n"), std::string::npos);
    std::string dialogs = DumpSection(shown.out, "dialogs");
    EXPECT_NE(dialogs.find("105"), std::string::npos) << dialogs;
    EXPECT_NE(dialogs.find("MOX I/O Error"), std::string::npos) << dialogs;

    std::uint32_t off = 0;
    Store("kShowWarnings", sbreg::TypeDword, &off, 4);
    SbhostResult silent = Sbhost("import", {mScratch.Path("missing.mox")});
    EXPECT_EQ(silent.code, 1) << silent.out;
    EXPECT_EQ(DumpSection(silent.out, "dialogs"), "dialogs\n");
}

// Cancel or the close box in the options dialog: nothing is read, no new
// scene asked, no pass run, and the user's choice stands.
TEST_F(DriverTest, CancelInTheOptionsDialogChangesNothing)
{
    StoreText("kImportLoadMode", "kCreate");
    for (const char* action : {"press 2", "close"}) {
        std::string answers = Write("answers", std::string("dialog 101\n  ") + action + "\nend\n");
        SbhostResult r = Sbhost("import", {Fixture("three-takes.mox")}, {"--trace", "--answers", answers});
        EXPECT_EQ(r.code, 0) << action << r.err << r.out;
        EXPECT_EQ(Faults(r.out), "") << action;
        std::string import = DumpSection(r.out, "import");
        EXPECT_NE(import.find("  result 1\n"), std::string::npos) << import;
        EXPECT_EQ(import.find("new scene"), std::string::npos) << import;
        EXPECT_EQ(import.find("progress \"MOXplugin File Import\""), std::string::npos) << import;
        EXPECT_EQ(r.out.find("NewScene"), std::string::npos);
        EXPECT_NE(DumpSection(r.out, "dialogs").find("    result 0\n"), std::string::npos) << action;
    }
}

TEST_F(DriverTest, ADeclinedNewSceneAnswersOneAndRunsNoPass)
{
    StoreText("kImportLoadMode", "kCreate");
    SbhostResult r =
        Sbhost("import", {Fixture("three-takes.mox")}, {"--suppress-prompts", "--decline-new-scene", "--trace"});
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    std::string import = DumpSection(r.out, "import");
    EXPECT_NE(import.find("  result 1\n"), std::string::npos) << import;
    EXPECT_NE(import.find("new scene"), std::string::npos) << import;
    EXPECT_EQ(import.find("MOXplugin File Import"), std::string::npos) << import;
}

// The driver's own calls, without those of the import steps between them:
// the initialisation progress at 0, 50 and 100, its end, the two redraws
// around the current time; and the options in the registry afterwards.
TEST_F(DriverTest, TheDriversHostCallsInOrder)
{
    StoreText("kImportLoadMode", "create");
    SbhostResult r = Sbhost("import", {Fixture("three-takes.mox")}, {"--suppress-prompts", "--trace", "--time", "160"});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    std::string calls;
    for (const char* section : {"import", "trace"}) {
        std::istringstream lines(DumpSection(r.out, section));
        bool initialising = false;
        for (std::string line; std::getline(lines, line);) {
            bool driver = line.find("Initialisation\"") != std::string::npos || line.find("edraw") != std::string::npos;
            if (driver || (initialising && line == "  ProgressEnd") || line.rfind("import ", 0) == 0 ||
                line.find("result") != std::string::npos)
                calls += line + "\n";
            initialising = line.find("ProgressStart \"MOX Project Import Initialisation\"") != std::string::npos;
        }
    }
    ExpectGolden(calls, "driver-calls.dump");
    EXPECT_NE(r.out.find("\n  \"kImportLoadMode\" string \"kMerge\"\n"), std::string::npos) << r.out;
}

}  // namespace
