// sbhost in process over the probe plug-ins.
#include "HostFixture.h"

#include "ScratchDir.h"
#include "platform/hostrun/HostRun.h"
#include "platform/registry/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// What one run leaves behind: its exit code and the text of both output streams.
struct Result
{
    int code;
    std::string out, err;
};

// Runs whole command lines against a scratch folder that holds the temporary folder, the registry
// file and the inputs a test writes, so that tests do not share files.
class EndToEndTest : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(mScratch.Ok());
        // Made ahead of the runs because Import and the info calls pass it as --temp; a folder
        // that does not exist ends a run with code 2.
        std::filesystem::create_directories(mScratch.Path("temp"));
    }
    void TearDown() override
    {
        // Runs share this process, so a store file chosen by a test is dropped here, before the
        // scratch folder that holds it goes away with the fixture.
        sbreg::UseStoreFile(nullptr);
        HostTest::TearDown();
    }

    Result Run(std::vector<std::string> args)
    {
        Result r;
        r.code = sbhost::RunCommandLine(args, r.out, r.err);
        return r;
    }

    // An import of the probe with a private temporary folder and registry.
    Result Import(const std::string& file, std::vector<std::string> more = {}, const char* plugin = SB_PROBE)
    {
        std::vector<std::string> args{"import", mScratch.Path(file), "--plugin", plugin, "--temp",
                                      mScratch.Path("temp"), "--registry", mScratch.Path("registry")};
        // The extra arguments come last, after the defaults, so a test can add options or name one
        // again.
        args.insert(args.end(), more.begin(), more.end());
        return Run(args);
    }

    // Answers the full path, since the error messages under test begin with the path as it was
    // passed.
    std::string Write(const std::string& name, const std::string& text)
    {
        mScratch.WriteBytes(name, text);
        return mScratch.Path(name);
    }

    ScratchDir mScratch;
};

// Read in binary, so that the comparison is byte for byte. A file that cannot be opened reads as
// an empty string and shows up as a mismatch.
std::string Golden(const std::string& name)
{
    std::ifstream in(std::string(SB_GOLDEN_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The probe's fixed host calls pin the dump's format; a second run gives
// the same bytes.
TEST_F(EndToEndTest, TheProbeDumpMatchesItsGoldenDump)
{
    Result first = Import("x.prb");
    ASSERT_EQ(first.code, 0) << first.err << first.out;
    // With this variable set, the golden file is rewritten from the present output and the
    // comparison below then reads it back, so it no longer tests anything: look over the changed
    // file by hand. The temporary stream closes at the end of the statement, before Golden opens
    // the file.
    if (std::getenv("SB_UPDATE_GOLDEN"))
        std::ofstream(std::string(SB_GOLDEN_DIR) + "/probe.dump", std::ios::binary) << first.out;
    EXPECT_EQ(first.out, Golden("probe.dump"));
    // The probe reads the registry when it loads and writes to it when it unloads, so both folder
    // and registry start afresh for the second run to meet the same conditions.
    std::filesystem::remove_all(mScratch.Path("temp"));
    std::filesystem::create_directories(mScratch.Path("temp"));
    std::filesystem::remove(mScratch.Path("registry"));
    Result second = Import("x.prb");
    EXPECT_EQ(second.out, first.out);
}

// Each refusal ends with code 2, nothing on the output stream and a single error line made of the
// module's path and the reason.
TEST_F(EndToEndTest, TheLoaderRefusesModulesThatBreakTheProtocol)
{
    std::filesystem::copy_file(SB_PROBE, mScratch.Path("open.so"));
    // The copy is the good probe with write permission for its group added, so the permission
    // alone can be the reason for the refusal.
    chmod(mScratch.Path("open.so").c_str(), 0775);
    struct Case
    {
        std::string plugin;
        std::string reason;
    } cases[] = {
        {SB_PROBE_VERSION, ": interface version 0x17700C00 is not 0x17700D00"},
        {SB_PROBE_NOCLASSES, ": 0 classes"},
        {SB_PROBE_NULLDESC, ": class descriptor 0 is null"},
        {SB_PROBE_NOIMPORT, ": no class of super class 0xA10"},
        {mScratch.Path("open.so"), ": not a regular file owned by the user or root and writable by no one else"},
        {mScratch.Path("missing.so"), ": no such module"},
        {mScratch.Root(), ": not a regular file owned by the user or root and writable by no one else"},
    };
    for (const Case& c : cases) {
        Result r = Run({"info", "--plugin", c.plugin, "--temp", mScratch.Path("temp")});
        EXPECT_EQ(r.code, 2) << c.plugin;
        EXPECT_EQ(r.err, "sbhost: " + c.plugin + c.reason + "\n");
        EXPECT_EQ(r.out, "");
    }
    Result info = Run({"info", "--plugin", SB_PROBE, "--temp", mScratch.Path("temp")});
    EXPECT_EQ(info.code, 0) << info.err;
    // rfind from position 0 can match only at the very start, which makes this a test of the
    // prefix.
    EXPECT_EQ(info.out.rfind("plugin\n  module \"probe.so\"\n  description \"Probe plug-in\"\n", 0), 0u) << info.out;
}

// Code 0 is a finished import, 1 an import whose result was 0, 2 a command line or input that was
// refused, and 3 a run that recorded a fault. No test writes the .prb files: the outcome of
// fail.prb, dangling.prb or newscene.prb differs from that of x.prb by the name alone.
TEST_F(EndToEndTest, ExitCodesOfImports)
{
    struct Case
    {
        std::string file;
        std::vector<std::string> more;
        int code;
        std::string inOut;
        std::string inErr;
    } cases[] = {
        {"fail.prb", {}, 1, "  result 0\n", ""},
        {"dangling.prb", {}, 3, "  \"HostNode::SetName through deleted node \\\"Gone\\\"\"\n", ""},
        {"x.prb", {"--suppress-prompts"}, 3, "  \"unexpected dialog 200\"\n", ""},
        {"x.txt", {}, 2, "", "sbhost: " + mScratch.Path("x.txt") + ": its extension is not among the importer's\n"},
        {"x.txt", {"--force"}, 0, "import \"x.txt\"\n", ""},
        {"x.prb", {"--frame"}, 2, "", "sbhost: unknown option --frame\n"},
        {"x.prb", {"--units", "parsec"}, 2, "", "sbhost: --units takes generic, inch, foot, mile, mm, cm, m or km\n"},
        {"newscene.prb", {"--decline-new-scene"}, 0, "  new scene asked, answered 0\n", ""},
        {"x.prb", {"--app", "design", "--units", "cm", "--frame-rate", "25"}, 0,
         "probe host: application 2 unit 4 scale 1 frame rate 25", ""},
    };
    for (const Case& c : cases) {
        // Otherwise a case would start with the values the probe saved in the case before.
        std::filesystem::remove(mScratch.Path("registry"));
        Result r = Import(c.file, c.more);
        EXPECT_EQ(r.code, c.code) << c.file << r.err;
        EXPECT_NE(r.out.find(c.inOut), std::string::npos) << c.file << "\n" << r.out.substr(0, 2000);
        // Compared only over the length of the expected text, so anything printed after it does
        // not fail the case.
        EXPECT_EQ(r.err.substr(0, c.inErr.size()), c.inErr) << c.file;
    }
}

TEST_F(EndToEndTest, BadInputFilesStopWithFileAndLine)
{
    std::string scene = Write("scene.txt", "node \"A\"\nnode \"B\" parent \"C\"\n");
    Result r = Import("x.prb", {"--host-scene", scene});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "sbhost: " + scene + ":2: no earlier node \"C\"\n");
    std::string answers = Write("answers.txt", "dialog 200\n  press one\nend\n");
    r = Import("x.prb", {"--answers", answers});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "sbhost: " + answers + ":2: a number expected\n");
    // This second --temp follows the one Import gives and names a folder that was never made.
    r = Import("x.prb", {"--temp", mScratch.Path("nowhere")});
    EXPECT_EQ(r.code, 2);
}

// ProbeHello answers 42 for 41, which shows that a script reaches code in the plug-in. The results
// are listed in the order of the --script options, and a function nobody registered gives
// undefined with its error beside it.
TEST_F(EndToEndTest, ScriptsReachThePrimitivesThePluginRegistered)
{
    Result r = Import("x.prb", {"--script", "ProbeHello 41", "--script", "ProbeName #merge", "--script", "Nothing 1"});
    // A script error is the script's own outcome, not a fault of the host.
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("scripts\n  text \"ProbeHello 41\" value 42\n  text \"ProbeName #merge\" value \"merge\"\n"
                         "  text \"Nothing 1\" value undefined error \"script error: function Nothing not modelled\"\n"),
              std::string::npos)
        << r.out;
}

TEST_F(EndToEndTest, TheRegistryIsSharedWithThePlugin)
{
    // A value in the store before load is what the probe's static
    // initialiser reads.
    sbreg::UseStoreFile(mScratch.Path("registry").c_str());
    sbreg::Key key;
    ASSERT_EQ(sbreg::CreateKey(sbreg::CurrentUser, "SOFTWARE\\Probe", "", 0, sbreg::AllAccess, nullptr, &key),
              sbreg::Success);
    std::uint32_t value = 41;
    // The size is that of a dword, four bytes, and must fit the type.
    sbreg::SetValue(key, "Value", sbreg::TypeDword, &value, 4);
    sbreg::CloseKey(key);
    // The store is let go before the run, which names the same file through --registry, as a
    // user's own run would.
    sbreg::UseStoreFile(nullptr);
    Result r = Import("x.prb");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("  \"probe read registry value 41\"\n"), std::string::npos);
    // What it wrote at unload is listed.
    Result listing = Run({"registry", "--registry", mScratch.Path("registry")});
    EXPECT_EQ(listing.code, 0);
    // The last column of a dword is its 32 bits read as a float: 41 is 0x29, and 41 times 2^-149
    // is about 5.74532e-44.
    EXPECT_EQ(listing.out, "HKEY_CURRENT_USER\\SOFTWARE\\Probe\n"
                           "  \"Value\" dword 0x00000029 5.74532e-44\n"
                           "  \"Saved\" dword 0x0000002A 5.88545e-44\n"
                           "  \"State\" string \"unloaded\"\n");
}

TEST_F(EndToEndTest, TheOpenFileDialogAnswersThePicks)
{
    // Each block answers one kind of question and closes with end: button 1 for dialog 200, then a
    // folder and two names for the file dialog.
    std::string answers = Write("answers.txt", "dialog 200\n press 1\nend\n"
                                               "open-file\n pick \"/motion\" \"a.amc\" \"b.amc\"\nend\n");
    Result r = Import("openfile.prb", {"--answers", answers});
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("probe picked 1 error 0 needed 0 [/motion] [a.amc] [b.amc]"), std::string::npos) << r.out;
    r = Import("openfile-small.prb", {"--answers", answers});
    // The length of 21 fits the folder and the names as zero-ended strings with one more zero to
    // close the list: 8 + 6 + 6 + 1.
    EXPECT_NE(r.out.find("probe picked 0 error 12291 needed 21"), std::string::npos) << r.out;
    r = Import("openfile.prb");
    // Without an answers file the dialog counts as cancelled, which is an ordinary outcome and
    // leaves the code at 0.
    EXPECT_NE(r.out.find("  no answers: cancelled\n"), std::string::npos);
    EXPECT_EQ(r.code, 0);
}

// With --dump the text goes to the file and the output stream stays empty.
TEST_F(EndToEndTest, TheDumpGoesThroughATemporaryFileAndARename)
{
    std::string target = mScratch.Path("out.dump");
    Result r = Import("x.prb", {"--dump", target, "--exact"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    std::string text = mScratch.ReadBytes("out.dump");
    EXPECT_EQ(text.rfind("plugin\n", 0), 0u);
    int files = 0;
    // Looks beside the target for names beginning with .sbhost-; one left there would be a
    // temporary file that was neither renamed nor removed.
    for (const auto& entry : std::filesystem::directory_iterator(mScratch.Root()))
        files += entry.path().filename().string().rfind(".sbhost-", 0) == 0;
    EXPECT_EQ(files, 0);
}
