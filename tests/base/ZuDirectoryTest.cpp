/*
 * Checks folder listing, creation, deletion and the temporary folder lookup against real files in
 * a sandbox made for each test. The iterator stands on its first entry once a search succeeds and
 * is then stepped on. It also has a deletion of its own, whose rules differ from the free
 * function's: it removes read-only files but does not enter sub-folders, while the free function
 * can recurse but leaves read-only files. Several calls use backslashes, which must work as
 * separators.
 */
#include "base/ZuDirectory.h"

#include "SandboxEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A private folder tree for each test.
class DirectoryFixture : public ::testing::Test
{
protected:
    SandboxEnvironment sandbox;

    std::string P(const std::string& name) const { return sandbox.Path(name); }
    void File(const std::string& name, const std::string& bytes = "x") const { sandbox.Dir().WriteBytes(name, bytes); }
    void Folder(const std::string& name) const { fs::create_directories(P(name)); }
    void ReadOnly(const std::string& name) const { chmod(P(name).c_str(), 0444); }
    // Asks about the entry itself and not its target, so a symbolic link counts as present even if
    // it points nowhere.
    bool Exists(const std::string& name) const { return fs::exists(fs::symlink_status(P(name))); }

    // Collects names into a set, since folders are not read in a fixed order. Folders get a final
    // "/" to tell them from files, and a failed search gives an empty set.
    std::set<std::string> List(const std::string& folderOrPattern)
    {
        std::set<std::string> names;
        ZuDirectoryIterator it;
        if (!it.FindFirst(folderOrPattern.c_str()))
            return names;
        // The body runs before the first step, because the search already stands on an entry.
        do
            names.insert(std::string(it.GetName()) + (it.IsDirectory() ? "/" : ""));
        while (it.FindNext());
        return names;
    }
};

using Names = std::set<std::string>;

TEST_F(DirectoryFixture, IteratorListsEveryEntryAndMatchesPatterns)
{
    Folder("d/sub");
    File("d/a.txt");
    File("d/B.TXT");
    File("d/plain");
    File("d/.hidden");
    EXPECT_EQ(List(P("d")), (Names{"./", "../", ".hidden", "B.TXT", "a.txt", "plain", "sub/"}));
    EXPECT_EQ(List(P("d/*.txt")), (Names{"B.TXT", "a.txt"})) << "ASCII case is folded";
    EXPECT_EQ(List(P("d\\pl?in")), (Names{})) << "no '*': taken as a folder";
    EXPECT_EQ(List(P("d/p*.*")), (Names{"plain"})) << "\".*\" also matches names without a dot";
    EXPECT_EQ(List(P("d/*")), List(P("d")));
    EXPECT_EQ(List(P("missing")), (Names{}));

    ZuDirectoryIterator it;
    EXPECT_FALSE(it.FindNext()) << "nothing open";
    ASSERT_TRUE(it.FindFirst(P("d/a.*").c_str()));
    EXPECT_TRUE(it.IsValid());
    EXPECT_STREQ(it.GetExtension(), "txt");
    EXPECT_STREQ(it.GetName(), "a.txt");
    // Only one name matches the pattern, so the first step already ends the search.
    EXPECT_FALSE(it.FindNext());
    ASSERT_TRUE(it.FindFirst(P("d/plain*").c_str()));
    EXPECT_STREQ(it.GetExtension(), "");
    it.Close();
    EXPECT_FALSE(it.IsValid());

    std::string tooLong = P(std::string(300, 'x'));
    EXPECT_FALSE(it.FindFirst(tooLong.c_str())) << "past the wide cleaning's limit";
}

TEST_F(DirectoryFixture, IteratorReportsAttributes)
{
    Folder("d");
    File("d/.h");
    File("d/ro");
    ReadOnly("d/ro");
    ZuDirectoryIterator it;
    ASSERT_TRUE(it.FindFirst(P("d/.h*").c_str()));
    // The leading dot alone makes the file hidden. Only that bit is tested here, while the
    // read-only case below allows no other bit.
    EXPECT_TRUE(it.GetAttributes() & sbos::AttributeHidden);
    ASSERT_TRUE(it.FindFirst(P("d/ro*").c_str()));
    EXPECT_EQ(it.GetAttributes(), sbos::AttributeReadOnly);
}

TEST_F(DirectoryFixture, CreateAndFindFirst)
{
    ZuDirectoryIterator it;
    EXPECT_TRUE(it.CreateAndFindFirst(P("new").c_str()));
    EXPECT_TRUE(fs::is_directory(P("new")));
    EXPECT_TRUE(it.CreateAndFindFirst(P("new").c_str())) << "an existing folder is fine";
    // Only the last level is made; the missing parents make the call fail.
    EXPECT_FALSE(it.CreateAndFindFirst(P("no/such/levels").c_str()));
}

TEST_F(DirectoryFixture, IteratorDeletesFilesReadOnlyOnesToo)
{
    Folder("flat");
    File("flat/a");
    File("flat/b");
    ReadOnly("flat/b");
    ZuDirectoryIterator it;
    EXPECT_TRUE(it.DeleteDirectory(P("flat").c_str()));
    EXPECT_FALSE(Exists("flat"));

    Folder("nested/sub");
    File("nested/a");
    File("nested/sub/kept");
    // The deletion is not all or nothing: the files directly inside are gone even though the
    // sub-folder keeps the call from succeeding.
    EXPECT_FALSE(it.DeleteDirectory(P("nested").c_str()));
    EXPECT_FALSE(Exists("nested/a"));
    EXPECT_TRUE(Exists("nested/sub/kept")) << "sub-folders are not entered";

    EXPECT_FALSE(it.DeleteDirectory(P("missing").c_str()));
}

TEST_F(DirectoryFixture, DeleteDirectoryRecursion)
{
    Folder("tree/sub/deeper");
    File("tree/a");
    File("tree/sub/b");
    File("tree/sub/deeper/c");
    // Without recursion the files at the top level still go before the failure is reported.
    EXPECT_FALSE(ZuDeleteDirectory(P("tree").c_str(), false));
    EXPECT_FALSE(Exists("tree/a"));
    EXPECT_TRUE(Exists("tree/sub/deeper/c"));
    EXPECT_TRUE(ZuDeleteDirectory(P("tree").c_str(), true));
    EXPECT_FALSE(Exists("tree"));

    Folder("guarded/sub");
    File("guarded/sub/ro");
    ReadOnly("guarded/sub/ro");
    // POSIX lets a file be unlinked whatever its own mode, since the folder's permissions decide.
    // The refusal is therefore a rule of the function itself.
    EXPECT_FALSE(ZuDeleteDirectory(P("guarded").c_str(), true)) << "a read-only file stays";
    EXPECT_TRUE(Exists("guarded/sub/ro"));
    chmod(P("guarded/sub/ro").c_str(), 0644);
}

TEST_F(DirectoryFixture, DeletionNeverFollowsSymbolicLinks)
{
    Folder("outside");
    File("outside/precious");
    Folder("tree");
    // If the link were followed, the file outside the tree would be deleted.
    fs::create_directory_symlink(P("outside"), P("tree/link"));
    File("tree/a");

    EXPECT_FALSE(ZuDeleteDirectory(P("tree/link").c_str(), true)) << "a link given as the folder";
    // With a final slash the system resolves the link to its target, so the name must be tested in
    // a form that still shows the link.
    EXPECT_FALSE(ZuDeleteDirectory(P("tree/link/").c_str(), true));
    // As an entry inside the tree the link itself is removed, so the call can succeed without
    // touching the target.
    EXPECT_TRUE(ZuDeleteDirectory(P("tree").c_str(), true));
    EXPECT_FALSE(Exists("tree"));
    EXPECT_TRUE(Exists("outside/precious"));

    Folder("flat");
    fs::create_symlink(P("outside/precious"), P("flat/file-link"));
    // Clearing the read-only state by chmod would go through the link, so the target is made
    // read-only to reveal it.
    chmod(P("outside/precious").c_str(), 0444);
    ZuDirectoryIterator it;
    EXPECT_TRUE(it.DeleteDirectory(P("flat").c_str()));
    EXPECT_TRUE(Exists("outside/precious"));
    struct stat status;
    ASSERT_EQ(stat(P("outside/precious").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0444u) << "the link's target keeps its attributes";
    chmod(P("outside/precious").c_str(), 0644);
}

TEST_F(DirectoryFixture, FolderQueries)
{
    Folder("empty");
    Folder("full");
    File("full/x");
    EXPECT_TRUE(ZuIsDirectoryEmpty(P("empty").c_str()));
    EXPECT_FALSE(ZuIsDirectoryEmpty(P("full").c_str()));
    // A missing folder also counts as empty, so a true result does not prove that the folder
    // exists.
    EXPECT_TRUE(ZuIsDirectoryEmpty(P("missing").c_str()));

    EXPECT_TRUE(ZuDirectoryExists(""));
    EXPECT_TRUE(ZuDirectoryExists(P("empty").c_str()));
    EXPECT_TRUE(ZuDirectoryExists((P("full") + "\\").c_str()));
    // A regular file of that name is not enough.
    EXPECT_FALSE(ZuDirectoryExists(P("full/x").c_str()));
    EXPECT_FALSE(ZuDirectoryExists(P("missing").c_str()));
}

TEST_F(DirectoryFixture, CreateDirectoryPathMakesTheFolderPart)
{
    // The text after the last separator is taken as a file name and not created. Ending the path
    // with a separator, as below, makes its last level too.
    EXPECT_TRUE(ZuCreateDirectoryPath(P("a/b/file.txt").c_str()));
    EXPECT_TRUE(fs::is_directory(P("a/b")));
    EXPECT_FALSE(Exists("a/b/file.txt"));
    EXPECT_TRUE(ZuCreateDirectoryPath((P("a\\b\\c") + "\\").c_str()));
    EXPECT_TRUE(fs::is_directory(P("a/b/c")));
    EXPECT_TRUE(ZuCreateDirectoryPath(P("a/b/file.txt").c_str())) << "existing";
    // Without a separator there is no folder to make, which counts as success.
    EXPECT_TRUE(ZuCreateDirectoryPath("plain-name"));

    File("blocker");
    EXPECT_FALSE(ZuCreateDirectoryPath(P("blocker/x/y").c_str())) << "a level that can be neither found nor made";
    EXPECT_FALSE(ZuCreateDirectoryPath("C:/no/drives/here/"));
    EXPECT_FALSE(ZuCreateDirectoryPath("\\\\server\\share\\x\\"));
    // One level of 600 characters must be reported as a failure.
    EXPECT_FALSE(ZuCreateDirectoryPath((P(std::string(600, 'l')) + "/").c_str()));
}

TEST(ZuGetTempDirectory, FromTmpdirOrTheSystemFolder)
{
    SandboxEnvironment sandbox;
    char buffer[512];
    std::string tmp = sandbox.Path("tmp") + "/";
    // The result is the length without the terminating zero, so the buffer must be one byte larger
    // than that.
    EXPECT_EQ(ZuGetTempDirectory(sizeof buffer, buffer), int(tmp.size()));
    EXPECT_EQ(std::string(buffer), tmp);
    EXPECT_EQ(ZuGetTempDirectory(int(tmp.size()), buffer), 0) << "no room for the terminating zero";

    // The value now ends in two slashes. It is kept as it is, one character longer than before,
    // and no third slash is added.
    setenv("TMPDIR", (tmp + "/").c_str(), 1);
    EXPECT_EQ(ZuGetTempDirectory(sizeof buffer, buffer), int(tmp.size()) + 1) << "a final '/' is not doubled";

    // An unset variable and an empty one must lead to the same fallback.
    for (bool empty : {false, true}) {
        if (empty)
            setenv("TMPDIR", "", 1);
        else
            unsetenv("TMPDIR");
        // "/tmp/" has five characters and needs six bytes, so a size of 6 fits exactly and 5
        // fails.
        EXPECT_EQ(ZuGetTempDirectory(6, buffer), 5);
        EXPECT_STREQ(buffer, "/tmp/");
        EXPECT_EQ(ZuGetTempDirectory(5, buffer), 0);
    }
}

} // namespace
