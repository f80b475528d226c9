/*
 * Exercises ZuSettingsFile in its two modes, and the helpers around it. Without a table, SetValue
 * rewrites the file at once; with one, the file is loaded on construction, changes stay in memory,
 * and the destructor writes them back sorted. The tests compare whole file texts, so the expected
 * strings fix the output format down to its blank lines. The fixture points the global settings
 * folder into a sandbox and resets it afterwards.
 */
#include "base/ZuSettingsFile.h"

#include "base/ZuSystem.h"
#include "SandboxEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Builds the name part that "@" stands for in a settings path. The text is copied into the
// returned string before the temporary that owns Buffer() is destroyed.
std::string Computer()
{
    char name[256];
    ZuGetComputerName(name, 255);
    return ZuMakePathSafeName(name).Buffer();
}

// Settings in a private folder; the folder texts are put back afterwards.
class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(folder);
        ZuSetSettingsFolder(folder.c_str());
    }
    void TearDown() override { ZuSetSettingsFolder(""); }

    void Write(const std::string& name, const std::string& text) const { sandbox.Dir().WriteBytes("cfg/" + name, text); }
    std::string Read(const std::string& name) const { return sandbox.Dir().ReadBytes("cfg/" + name); }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    // What a rewrite without a table makes of the text.
    std::string Rewritten(const std::string& text, const char* section, const char* key, const char* value,
                          const char* comment = nullptr)
    {
        Write("s.txt", text);
        ZuSettingsFile settings("s.txt", false);
        EXPECT_TRUE(settings.SetValue(section, key, value, comment));
        return Read("s.txt");
    }

    SandboxEnvironment sandbox;
    // Initialised from sandbox, so it has to be declared after it.
    std::string folder = sandbox.Path("cfg");
};

TEST_F(SettingsFixture, PathsPerComputer)
{
    ZuSetSettingsFolder("D:/cfg");
    ZuSettingsFile perComputer("@Application.txt", false);
    // A leading "@" becomes the computer's name and a dot, and the backup file takes the same
    // prefix.
    EXPECT_EQ(std::string(perComputer.GetFilePath()), "D:/cfg/" + Computer() + ".Application.txt");
    EXPECT_EQ(std::string(perComputer.GetBackupPath()), "D:/cfg/" + Computer() + ".backupfile.txt");
    ZuSettingsFile plain("plain.txt", false);
    EXPECT_STREQ(plain.GetFilePath(), "D:/cfg/plain.txt");
    EXPECT_STREQ(plain.GetBackupPath(), "D:/cfg/backupfile.txt");
    ZuSettingsFile elsewhere("@x.txt", "/other");
    EXPECT_EQ(std::string(elsewhere.GetFilePath()), "/other/" + Computer() + ".x.txt");

    // The folder has 1021 characters and "/plain.txt" adds 10. A path that does not fit becomes
    // empty, after which reads give the default and writes fail.
    ZuSetSettingsFolder(("/" + std::string(1020, 'f')).c_str());
    ZuSettingsFile tooLong("plain.txt", false);
    EXPECT_STREQ(tooLong.GetFilePath(), "") << "refused, not cut";
    EXPECT_STREQ(tooLong.GetValue("S", "k", "fallback"), "fallback");
    EXPECT_FALSE(tooLong.SetValue("S", "k", "v", nullptr));
}

TEST_F(SettingsFixture, EmptyFolderMeansTheUserConfigurationFolder)
{
    ZuSetSettingsFolder("");
    ZuSettingsFile settings("plain.txt", false);
    std::string expected = sandbox.ConfigFolder() + "/scenebridge";
    EXPECT_EQ(std::string(settings.GetFilePath()), expected + "/plain.txt");
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_EQ(fs::status(expected).permissions(), fs::perms::owner_all);
    EXPECT_TRUE(settings.SetValue("S", "k", "v", nullptr));
    EXPECT_TRUE(fs::exists(expected + "/plain.txt"));
}

TEST(ZuMakePathSafeName, KeepsTheNameOnePart)
{
    // Separators and pairs of dots are dropped, and "?" stands in for an empty result: "./." loses
    // its slash, the ".." left over goes too, and "?" remains. Of "..." one dot is left.
    const std::pair<const char*, const char*> cases[] = {
        {"PC1", "PC1"}, {"host.example", "host.example"}, {"../etc", "etc"}, {"a/b\\c:d", "abcd"},
        {"./.", "?"},   {"...", "."},                     {"", "?"},         {nullptr, "?"},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_STREQ(ZuMakePathSafeName(name), safe) << (name ? name : "null");
}

const char* const Sample = "; top comment\n"
                           "[NumericField]\n"
                           "  Decimal = 3 ; how many\n"
                           "Width=10\n"
                           "[Other]\n"
                           "Decimal = 9\n";

TEST_F(SettingsFixture, LookupWithoutTable)
{
    Write("s.txt", Sample);
    ZuSettingsFile settings("s.txt", false);
    struct Case
    {
        const char* section;
        const char* key;
        const char* defaultValue;
        const char* expected;
    };
    // Without a table the value is whatever follows the matched text: "Dec" matches the start of
    // "Decimal = 3 ; how many", which leaves "imal = 3" once the comment is cut.
    const Case cases[] = {
        {"NumericField", "Decimal", "2", "3"},
        {"Num", "Decimal", "2", "3"},            // the section name is a prefix
        {"numericfield", "DECIMAL", nullptr, "3"},
        {"NumericField", "Width", nullptr, "10"},
        {"NumericField", "Dec", nullptr, "imal = 3"}, // so is the key
        {"Other", "Decimal", nullptr, "9"},
        {"NumericField", "Missing", "fallback", "fallback"},
        {"NumericField", "Missing", nullptr, nullptr},
        {"Missing", "Decimal", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const char* value = settings.GetValue(c.section, c.key, c.defaultValue);
        if (c.expected) {
            EXPECT_STREQ(value, c.expected) << c.section << "/" << c.key;
            EXPECT_NE(value, c.defaultValue) << "a copy in the object";
        } else {
            EXPECT_EQ(value, nullptr) << c.section << "/" << c.key;
        }
    }
    ZuSettingsFile missing("missing.txt", false);
    EXPECT_STREQ(missing.GetValue("S", "k", "d"), "d");
}

TEST_F(SettingsFixture, LookupWithTable)
{
    Write("s.txt", Sample);
    ZuSettingsFile settings("s.txt", true);
    ASSERT_TRUE(settings.HasTable());
    const char* fallback = "2";
    // This compares pointers, not text: with a table the caller's own default comes back, where
    // the other mode returns a copy held in the object.
    EXPECT_EQ(settings.GetValue("Num", "Decimal", fallback), fallback) << "names are whole with a table";
    EXPECT_STREQ(settings.GetValue("numericfield", "DECIMAL", fallback), "3");
    EXPECT_STREQ(settings.GetValue("NumericField", "Width", nullptr), "10");
    EXPECT_EQ(ZuSettingsFile::Lookup(nullptr, "NumericField", "Width", fallback), fallback);
    EXPECT_EQ(settings.GetValue("NumericField", "Missing", nullptr), nullptr);
    ZuSettingsFile missing("missing.txt", true);
    EXPECT_TRUE(missing.HasTable());
    EXPECT_EQ(missing.GetValue("S", "k", nullptr), nullptr);
}

TEST_F(SettingsFixture, RewriteNormalises)
{
    struct Case
    {
        const char* what;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        const char* comment;
        std::string after;
    };
    // 15009 characters with its line end, long enough to show up a reader that cuts or splits
    // lines at a fixed buffer size.
    const std::string longLine = "long=" + std::string(10000, 'x') + " ; " + std::string(5000, 'c') + "\n";
    // Blank lines are dropped and one is put before each section, except at the top of the file.
    // The line written takes the caller's spelling, KEY for key, while the header [S] stays
    // although "s" was asked for. Sections match as a whole here, so "S" does not fall into
    // [Shade] as it would in a lookup by prefix.
    const Case cases[] = {
        {"missing section", "[A]\nx = 1\n", "B", "y", "2", nullptr, "[A]\nx = 1\n\n[B]\ny = 2\n"},
        {"hand-written line replaced", "[S]\nkey=value\nother=1\n", "s", "KEY", "new", "why",
         "[S]\nKEY = new ; why\nother=1\n"},
        {"added at the end of its section", "\n\n[A]\n\nx=1\n\n\n[B]\ny=2\n\n", "A", "z", "3", nullptr,
         "[A]\nx=1\nz = 3\n\n[B]\ny=2\n"},
        {"comments kept as written", "; head\n[S]\nk = 1 ; old\n", "S", "j", "2", nullptr,
         "; head\n\n[S]\nk = 1 ; old\nj = 2\n"},
        {"a section name only starting alike", "[Shade]\nk=1\n", "S", "k", "2", nullptr,
         "[Shade]\nk=1\n\n[S]\nk = 2\n"},
        {"line ends of other systems", "[S]\r\n\r\nk=1\r\n", "S", "k", "2", nullptr, "[S]\nk = 2\n"},
        {"lines of any length", "[S]\n" + longLine + "[T]\n", "S", "k", "v", nullptr,
         "[S]\n" + longLine + "k = v\n\n[T]\n"},
        {"empty file", "", "S", "k", "v", nullptr, "[S]\nk = v\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rewritten(c.before, c.section, c.key, c.value, c.comment), c.after) << c.what;
}

TEST_F(SettingsFixture, RewriteReplacesTheFileThroughANewOne)
{
    ZuSettingsFile settings("new.txt", false);
    EXPECT_TRUE(settings.SetValue("S", "k", "v", nullptr));
    // A file that did not exist ends in an extra blank line; the next rewrite drops it, as blank
    // lines are not carried over.
    EXPECT_EQ(Read("new.txt"), "[S]\nk = v\n\n");
    EXPECT_TRUE(settings.SetValue("S", "k", "w", nullptr));
    EXPECT_EQ(Read("new.txt"), "[S]\nk = w\n");
    // Nothing is left beside the file.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
    struct stat status;
    ASSERT_EQ(stat(Path("new.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // A folder that refuses new files leaves the old file as it was (the
    // superuser is never refused).
    if (geteuid() != 0) {
        // 0500 takes away the write permission that creating or renaming an entry in the folder
        // needs.
        chmod(folder.c_str(), 0500);
        EXPECT_FALSE(settings.SetValue("S", "k", "x", nullptr));
        chmod(folder.c_str(), 0700);
        EXPECT_EQ(Read("new.txt"), "[S]\nk = w\n");
    }
}

TEST_F(SettingsFixture, DefaultValuesAndClear)
{
    Write("s.txt", "[S]\nk=1\n");
    ZuSettingsFile settings("s.txt", false);
    // An existing key counts as success although nothing is written.
    EXPECT_TRUE(settings.SetDefaultValue("S", "k", "2", "not written"));
    EXPECT_EQ(Read("s.txt"), "[S]\nk=1\n");
    EXPECT_TRUE(settings.SetDefaultValue("S", "j", "2", "why"));
    EXPECT_EQ(Read("s.txt"), "[S]\nk=1\nj = 2 ; why\n");
    // Without a table Clear empties the file at once but does not delete it.
    settings.Clear();
    EXPECT_TRUE(fs::exists(Path("s.txt")));
    EXPECT_EQ(Read("s.txt"), "");
}

TEST_F(SettingsFixture, TableIsWrittenBackSorted)
{
    Write("s.txt", "; top\n[b]\nz=1 ; c\na=2\n[A]\nk=v\n");
    {
        // The block ends the object's life before the file is read, since the destructor is what
        // writes a changed table.
        ZuSettingsFile settings("s.txt", true);
        EXPECT_FALSE(settings.IsChanged());
    }
    EXPECT_EQ(Read("s.txt"), "; top\n[b]\nz=1 ; c\na=2\n[A]\nk=v\n") << "unchanged tables are not written";
    {
        ZuSettingsFile settings("s.txt", true);
        EXPECT_TRUE(settings.SetValue("b", "m", "3", "comments are not kept"));
        EXPECT_TRUE(settings.SetValue("B", "A", "4", nullptr));
        EXPECT_TRUE(settings.IsChanged());
    }
    // Sections and keys come out sorted, and the comments are gone. "B" and "A" found the existing
    // b and a, whose spelling is kept, unlike that of a key replaced without a table.
    EXPECT_EQ(Read("s.txt"), "[A]\nk = v\n\n[b]\na = 4\nm = 3\nz = 1\n");
    {
        ZuSettingsFile settings("s.txt", true);
        settings.Clear();
    }
    EXPECT_EQ(Read("s.txt"), "[A]\nk = v\n\n[b]\na = 4\nm = 3\nz = 1\n") << "a cleared table alone changes nothing";
    {
        ZuSettingsFile settings("s.txt", true);
        // Clear alone does not mark the table as changed; the SetValue after it does, and then the
        // old sections vanish from the file.
        settings.Clear();
        settings.SetValue("only", "k", "v", nullptr);
    }
    EXPECT_EQ(Read("s.txt"), "[only]\nk = v\n");
    {
        ZuSettingsFile settings("fresh.txt", true);
        settings.SetValue("S", "k", "v", nullptr);
    }
    EXPECT_EQ(Read("fresh.txt"), "[S]\nk = v\n");
}

TEST_F(SettingsFixture, DecimalCountIsReadOnceAndClamped)
{
    std::string file = Computer() + ".Application.txt";
    struct Case
    {
        const char* text;
        int count;
    };
    // The default 2 applies when the value is missing, not when it is unreadable: "many" gives 0.
    // -3 is raised to 0, and 999999999999, too large for a 32-bit int, ends at ZuMaxDecimalCount.
    const Case cases[] = {{nullptr, 2},
                          {"[NumericField]\nDecimal = 5\n", 5},
                          {"[NumericField]\nDecimal = -3\n", 0},
                          {"[NumericField]\nDecimal = 999999999999\n", ZuMaxDecimalCount},
                          {"[NumericField]\nDecimal = many\n", 0}};
    for (const Case& c : cases) {
        fs::remove(Path(file));
        if (c.text)
            Write(file, c.text);
        EXPECT_EQ(ZuReadDecimalCount(), c.count) << (c.text ? c.text : "no file");
    }
    int first = ZuGetDecimalCount();
    // ZuGetDecimalCount keeps its first answer, and other code in this process may already have
    // asked for it. The new file therefore holds a number sure to differ from that answer: 8 if it
    // was 7, otherwise 7.
    Write(file, first == 7 ? "[NumericField]\nDecimal = 8\n" : "[NumericField]\nDecimal = 7\n");
    EXPECT_EQ(ZuGetDecimalCount(), first);
}

} // namespace
