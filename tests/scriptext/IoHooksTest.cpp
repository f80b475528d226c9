// The script extension as the host's engine meets it: loaded by sbhost, its
// superclasses named by scripts, LibInit, unload, and what the library needs
// and exports.
#include "ScratchDir.h"
#include "platform/hostrun/HostRun.h"
#include "platform/os/OsLibrary.h"
#include "platform/registry/Registry.h"
#include "platform/script/Script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

// These lines are compared with the printed dump, and MadeImport also with the host's event list,
// so they must match its wording to the letter.
const char* const MadeExport = "made superclass \"ExportPlugins\" id 0xA20 parent non_reftarg_maxwrapper_class "
                               "creator none further 0x8 0xC0000400";
const char* const MadeImport = "made superclass \"ImportPlugins\" id 0xA10 parent non_reftarg_maxwrapper_class "
                               "creator none further 0x8 0xC0000400";

// Runs the host inside the test process. Host and script engine keep global state, so it is reset
// both before and after each test, and all files go into a scratch directory that belongs to the
// fixture.
class IoHooksTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mScratch.Ok());
        std::filesystem::create_directories(mScratch.Path("temp"));
        Fresh();
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the registry is taken off its store
        // file while the scratch directory still exists.
        sbreg::UseStoreFile(nullptr);
        Fresh();
    }
    static void Fresh()
    {
        sbhost::Reset();
        sbscript::Reset();
        sbhost::SetOptions(sbhost::HostOptions());
    }

    struct Result
    {
        int code;
        std::string out, err;
    };
    // Runs the host's "info" command on the probe plugin and returns its exit code with both
    // output texts.
    Result Info(std::vector<std::string> more)
    {
        std::vector<std::string> args{"info",   "--plugin",   SB_PROBE, "--temp", mScratch.Path("temp"),
                                      "--registry", mScratch.Path("registry")};
        // The extra arguments come last, which lets a test end the command line with an option
        // that lacks its value.
        args.insert(args.end(), more.begin(), more.end());
        Result r;
        r.code = sbhost::RunCommandLine(args, r.out, r.err);
        return r;
    }

    ScratchDir mScratch;
};

// The lines of one section of a dump, without its title; empty when absent.
std::string Section(const std::string& dump, const std::string& title)
{
    // The title must fill a whole line, so the newlines on both sides are part of the search. They
    // also keep a title from matching inside another line.
    std::size_t at = dump.find("\n" + title + "\n");
    if (at == std::string::npos)
        return std::string();
    // The match starts at the newline before the title, so 2 covers that one and the one after it.
    // For "faults" the body starts 6 + 2 = 8 characters further on.
    at += title.size() + 2;
    std::size_t end = at;
    // The body is the run of lines that begin with a space, and the first line without an indent
    // ends it. A last line without a newline ends at the end of the text.
    while (end < dump.size() && dump[end] == ' ') {
        std::size_t line = dump.find('\n', end);
        end = line == std::string::npos ? dump.size() : line + 1;
    }
    return dump.substr(at, end - at);
}

// Gives the expected lines the form they have in a dump, each with two spaces in front and a
// newline behind, so that whole sections can be compared at once.
std::string Lines(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

// Returns what a shell command writes to its standard output. The text is empty if the pipe cannot
// be opened, and the exit status is not reported, so the callers print the text when a check
// fails.
std::string Read(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

}  // namespace

// Scripts name the superclasses while the library is loaded; their classes
// are those of the class directory, the probe importer among them.
TEST_F(IoHooksTest, ScriptsNameTheSuperclassesWhileTheLibraryIsLoaded)
{
    // Names are matched without regard to case, but the value is printed in the registered
    // spelling: "exportplugins" gives ExportPlugins. The last script fails on purpose, and the
    // exit code is still 0.
    Result r = Info({"--script-extension", SB_IOHOOKS, "--script", "ImportPlugins", "--script", "exportplugins",
                     "--script", "ImportPlugins.classes", "--script", "ExportPlugins.Classes", "--script",
                     "ImportPlugins.superclass"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Section(r.out, "scripts"),
              Lines({"text \"ImportPlugins\" value ImportPlugins", "text \"exportplugins\" value ExportPlugins",
                     "text \"ImportPlugins.classes\" value #(PROBE)", "text \"ExportPlugins.Classes\" value #()",
                     "text \"ImportPlugins.superclass\" value undefined error \"script error: property superclass "
                     "of ImportPlugins not modelled\""}));
    // Made as the library loads, before LibInit, in the order they stand;
    // destroyed as it unloads, in reverse.
    EXPECT_EQ(Section(r.out, "script extensions"),
              Lines({"load \"iohooks.so\"", MadeExport, MadeImport, "LibInit \"iohooks.so\"", "unload \"iohooks.so\"",
                     "destroyed superclass \"ImportPlugins\"", "destroyed superclass \"ExportPlugins\""}));
    EXPECT_EQ(Section(r.out, "faults"), Lines({}));

    // Without the library the names mean nothing, and the section is absent.
    r = Info({"--script", "ImportPlugins"});
    // An unknown name is reported in the dump as a script error and does not make the run fail.
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(Section(r.out, "scripts"),
              Lines({"text \"ImportPlugins\" value undefined error \"script error: no variable ImportPlugins\""}));
    EXPECT_EQ(Section(r.out, "script extensions"), "");
}

TEST_F(IoHooksTest, LibInitChangesNothingAndUnloadingRemovesBoth)
{
    for (int round = 0; round < 2; ++round) {
        sbhost::LoadedExtension extension;
        std::string error;
        ASSERT_TRUE(sbhost::LoadScriptExtension(SB_IOHOOKS, extension, error)) << error;
        std::vector<const MAXSuperClass*> made = sbscript::SuperClasses();
        // The loop and the symbol checks below index both entries, so a wrong count has to stop
        // the test here.
        ASSERT_EQ(made.size(), 2u);
        struct Expected
        {
            const char* name;
            unsigned long id;
        } expected[] = {{"ExportPlugins", 0xA20}, {"ImportPlugins", 0xA10}};
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(made[i]->GetName(), expected[i].name);
            EXPECT_EQ(made[i]->GetSuperClassId(), expected[i].id);
            EXPECT_EQ(made[i]->GetParentClass(), &non_reftarg_maxwrapper_class);
            EXPECT_EQ(made[i]->GetCreator(), nullptr);
            EXPECT_EQ(made[i]->GetFurtherValue(0), 8u);
            EXPECT_EQ(made[i]->GetFurtherValue(1), 0xC0000400u);
        }
        // The exported objects are the registered ones.
        auto* library = static_cast<sbos::Library*>(extension.library);
        EXPECT_EQ(sbos::FindLibrarySymbol(library, "export_plugin"), made[0]);
        EXPECT_EQ(sbos::FindLibrarySymbol(library, "import_plugin"), made[1]);

        sbhost::DumpInput input;
        // The dump is taken again from the same input after the calls, so any difference would
        // come from LibInit.
        std::string before = sbhost::DumpText(input);
        auto init = reinterpret_cast<ScriptExtensionInit>(sbos::FindLibrarySymbol(library, "LibInit"));
        ASSERT_NE(init, nullptr);
        // Three calls in a row show that a repeated LibInit does not register the superclasses
        // again.
        for (int i = 0; i < 3; ++i)
            init();
        EXPECT_EQ(sbhost::DumpText(input), before);
        EXPECT_EQ(sbscript::SuperClasses(), made);

        // The pointers in made, library and init refer to the loaded library and must not be used
        // after this.
        sbhost::UnloadScriptExtension(extension);
        EXPECT_TRUE(sbscript::SuperClasses().empty());
        EXPECT_EQ(sbscript::RunText("ExportPlugins"), "undefined");
        // Loading again really loads again: the initialisers run once more.
        EXPECT_EQ(std::count(sbscript::ExtensionEvents().begin(), sbscript::ExtensionEvents().end(), MadeImport),
                  round + 1);
    }
}

TEST_F(IoHooksTest, TheLoaderRefusesExtensionsItCannotTrustOrInitialise)
{
    std::filesystem::copy_file(SB_IOHOOKS, mScratch.Path("open.so"));
    // Mode 0775 lets the group write. The file is otherwise a copy of the library that loads in
    // the other tests, so the mode is what gets it refused.
    chmod(mScratch.Path("open.so").c_str(), 0775);
    struct Case
    {
        std::string path;
        std::string reason;
    } cases[] = {
        {mScratch.Path("open.so"), ": not a regular file owned by the user or root and writable by no one else"},
        {mScratch.Path("missing.so"), ": no such module"},
        {SB_NOT_AN_EXTENSION, ": exports no LibInit"},
    };
    for (const Case& c : cases) {
        Result r = Info({"--script-extension", c.path});
        EXPECT_EQ(r.code, 2) << c.path;
        // The whole message is compared, so the path has to appear exactly as it was given, and
        // nothing may reach the standard output.
        EXPECT_EQ(r.err, "sbhost: " + c.path + c.reason + "\n");
        EXPECT_EQ(r.out, "");
    }
    Result r = Info({"--script-extension"});
    EXPECT_EQ(r.code, 2);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves room for more text after it.
    EXPECT_EQ(r.err.rfind("sbhost: --script-extension needs a value\n", 0), 0u) << r.err;
}

// The library needs the script engine and the C and C++ runtimes alone (and
// the sanitizers' runtimes in such a build), and exports its three symbols.
TEST_F(IoHooksTest, TheLibraryNeedsTheEngineAloneAndExportsThreeSymbols)
{
    std::string dynamic = Read("readelf -d -W '" + std::string(SB_IOHOOKS) + "'");
    std::set<std::string> needed;
    std::istringstream lines(dynamic);
    for (std::string line; std::getline(lines, line);) {
        std::size_t open = line.find("(NEEDED)");
        if (open == std::string::npos)
            continue;
        // The library's name stands in square brackets after the tag, so "[libc.so.6]" yields
        // "libc.so.6".
        std::size_t from = line.find('[', open), to = line.find(']', open);
        ASSERT_NE(from, std::string::npos) << line;
        needed.insert(line.substr(from + 1, to - from - 1));
    }
    EXPECT_EQ(needed.count("libsb_script.so"), 1u) << dynamic;
    // These are prefixes ending in a dot, so any version number may follow. The engine's library
    // has no such number and is compared by its full name.
    std::vector<std::string> runtimes{"libc.so.", "libm.so.", "libstdc++.so.", "libgcc_s.so."};
#ifdef SB_SANITIZED
    runtimes.insert(runtimes.end(), {"libasan.so.", "libubsan.so."});
#endif
    for (const std::string& library : needed) {
        bool runtime = false;
        for (const std::string& prefix : runtimes)
            runtime = runtime || library.rfind(prefix, 0) == 0;
        EXPECT_TRUE(runtime || library == "libsb_script.so") << library;
    }

    // Defined symbols of the dynamic table: "Num: Value Size Type Bind Vis Ndx Name".
    std::string symbols = Read("readelf --dyn-syms -W '" + std::string(SB_IOHOOKS) + "'");
    std::set<std::string> exported;
    std::istringstream table(symbols);
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string number, value, size, type, bind, visibility, index, name;
        // Keeps only rows of the table whose first field is a number and a colon: in "12:" the
        // first character that is no digit is at 2, the last position, while in the heading "Num:"
        // it is at 0. Undefined symbols are imports, and local ones are not visible to other
        // modules.
        if (!(fields >> number >> value >> size >> type >> bind >> visibility >> index >> name) ||
            number.find_first_not_of("0123456789") != number.size() - 1 || index == "UND" || bind == "LOCAL")
            continue;
#ifdef SB_SANITIZED
        // The address sanitizer's markers of the exported objects.
        if (name.rfind("__odr_asan.", 0) == 0)
            continue;
#endif
        exported.insert(name);
    }
    // The sets must be equal, so a symbol exported by accident fails the test just as a missing
    // one does.
    EXPECT_EQ(exported, (std::set<std::string>{"LibInit", "export_plugin", "import_plugin"})) << symbols;
}
