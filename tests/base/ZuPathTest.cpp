/*
 * Tests functions that take paths apart, normalize, join, relate and rebase them, and that create
 * temporary files. Most checks are tables of input and expected text, run in a loop that names the
 * failing case. ZuCleanPath defines the normal form, with backslashes and without dots or doubled
 * separators, and the joining functions return it as well. A path that cannot be expressed or does
 * not fit comes back empty instead of shortened. The temporary file test works on disk, inside a
 * sandbox.
 */
#include "base/ZuPath.h"

#include "SandboxEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lets results be compared and printed as text. An empty or refused result must still give a
// non-null Buffer, since a std::string cannot be built from null.
std::string S(const ZuString& text)
{
    return text.Buffer();
}

// The current directory in the normal form ("\home\user").
std::string CleanCurrent()
{
    char folder[4096];
    return S(ZuCleanPath(getcwd(folder, sizeof folder)));
}

struct TextCase
{
    const char* name;
    // Held as a function so that the call runs inside the loop, next to the name of its case.
    std::function<ZuString()> call;
    std::string expected;
};

// The functions differ in how they read separators. ZuExtractFileName cuts at whichever separator
// comes last, but ZuExtractDirectory prefers a slash even when a backslash follows: "a/b\c" gives
// "a". For a bare name ZuExtractDirectory returns nothing and ZuGetParentPath the name itself.
// ZuGetPathRoot takes "//srv/share" as a network root, while ZuCleanPath takes two slashes as the
// system root and accepts only backslashes as a network path.
TEST(ZuPath, TextCases)
{
    // In the normal form each ".." removes the level before it. "a/b/../../.." uses up b and a,
    // and the third ".." stays because a relative path may climb further. Below a root there is
    // nothing to climb to, so "C:/.." and "/.." give an empty text, even if more levels follow.
    // ZuGetRelativePath takes a file as its base, drops the file name and answers with slashes, or
    // with the full normal form if the roots differ. ZuGetRelativeFilePath takes a folder ending
    // in a separator and answers with backslashes.
    const TextCase cases[] = {
        // Name and extension.
        {"file name without extension", [] { return ZuExtractFileName("dir.old/file", false); }, "file"},
        {"file name, last dot cut", [] { return ZuExtractFileName("a/file.tar.gz", false); }, "file.tar"},
        {"file name after a later slash", [] { return ZuExtractFileName("a\\b/c.txt", true); }, "c.txt"},
        {"file name after a later backslash", [] { return ZuExtractFileName("a/b\\c.txt", true); }, "c.txt"},
        {"file name without separator", [] { return ZuExtractFileName("name.x", true); }, "name.x"},
        {"directory of a bare name", [] { return ZuExtractDirectory("name"); }, ""},
        {"directory prefers the slash", [] { return ZuExtractDirectory("a/b\\c"); }, "a"},
        {"directory at a backslash", [] { return ZuExtractDirectory("a\\b\\c"); }, "a\\b"},
        {"parent of a bare name", [] { return ZuGetParentPath("name"); }, "name"},
        {"parent", [] { return ZuGetParentPath("C:/a/b.tif"); }, "C:/a"},
        {"extension after a dotted folder", [] { return ZuExtractFileExtension("dir.old/file"); }, ""},
        {"extension", [] { return ZuExtractFileExtension("a/b.TIF"); }, "TIF"},
        {"extension before a backslash", [] { return ZuExtractFileExtension("a.b\\c"); }, ""},
        {"extension replaced", [] { return ZuChangeFileExtension("a/b.tif", ".tmp"); }, "a/b.tmp"},
        {"extension appended", [] { return ZuChangeFileExtension("dir.old/file", ".tmp"); }, "dir.old/file.tmp"},

        // Roots and levels.
        {"drive root", [] { return ZuGetPathRoot("C:/a/b"); }, "C:"},
        {"network root", [] { return ZuGetPathRoot("\\\\srv\\share\\a\\b"); }, "\\\\srv\\share"},
        {"network root with slashes", [] { return ZuGetPathRoot("//srv/share/a"); }, "//srv/share"},
        {"network root alone", [] { return ZuGetPathRoot("\\\\srv\\share"); }, "\\\\srv\\share"},
        {"no root of a relative path", [] { return ZuGetPathRoot("a/b"); }, ""},
        {"no drive root of a system path", [] { return ZuGetPathRoot("/usr/lib"); }, ""},
        {"level 0 after the drive", [] { return ZuGetPathLevel("C:/a/b/c.txt", 0); }, "a"},
        {"last level", [] { return ZuGetPathLevel("C:/a/b/c.txt", 2); }, "c.txt"},
        {"level after server and share", [] { return ZuGetPathLevel("\\\\srv\\share\\x\\y", 0); }, "x"},
        {"level below the system root", [] { return ZuGetPathLevel("/usr/lib", 1); }, "lib"},
        {"level -1 is the parent", [] { return ZuGetPathLevel("C:/a/b/c.txt", -1); }, "C:/a/b"},

        // Normal forms.
        {"dot and dot-dot", [] { return ZuCleanPath("a/./b/../c"); }, "a\\c"},
        {"leading dot-dot stays", [] { return ZuCleanPath("../x"); }, "..\\x"},
        {"dot-dots past the start", [] { return ZuCleanPath("a/b/../../.."); }, ".."},
        {"drive left alone", [] { return ZuCleanPath("C:/a/.."); }, "C:\\"},
        {"bare drive", [] { return ZuCleanPath("C:"); }, "C:\\"},
        {"above the drive", [] { return ZuCleanPath("C:/.."); }, ""},
        {"above the drive later", [] { return ZuCleanPath("C:\\x\\..\\..\\y"); }, ""},
        {"network path", [] { return ZuCleanPath("\\\\srv\\share\\dir\\"); }, "\\\\srv\\share\\dir"},
        {"system root", [] { return ZuCleanPath("/usr//lib/"); }, "\\usr\\lib"},
        {"system root is idempotent", [] { return ZuCleanPath("\\usr\\lib"); }, "\\usr\\lib"},
        {"two slashes are the system root", [] { return ZuCleanPath("//srv/share"); }, "\\srv\\share"},
        {"system root alone", [] { return ZuCleanPath("/"); }, "\\"},
        {"above the system root", [] { return ZuCleanPath("/.."); }, ""},
        {"only dots", [] { return ZuCleanPath("./."); }, ""},
        {"empty", [] { return ZuCleanPath(""); }, ""},

        // Joining.
        {"full path", [] { return ZuMakeFullPath("C:/data", "tex/../a.tif"); }, "C:\\data\\a.tif"},
        {"full path on a drive", [] { return ZuMakeFullPath("C:/data", "D:/x.tif"); }, "D:\\x.tif"},
        {"full path, network name", [] { return ZuMakeFullPath("C:/data", "\\\\s\\h\\x"); }, "\\\\s\\h\\x"},
        {"full path, rooted name", [] { return ZuMakeFullPath("/home/u", "/etc/x"); }, "\\etc\\x"},
        {"full path, folder ends with separator", [] { return ZuMakeFullPath("C:/data/", "a"); }, "C:\\data\\a"},
        {"full path of no folder", [] { return ZuMakeFullPath("", "a/./b"); }, "a\\b"},
        {"absolute drive path", [] { return ZuGetAbsolutePath("C:/a/./b"); }, "C:\\a\\b"},
        {"absolute system path", [] { return ZuGetAbsolutePath("/a/../b"); }, "\\b"},
        {"absolute relative path", [] { return ZuGetAbsolutePath("x/y"); }, CleanCurrent() + "\\x\\y"},

        // Messages.
        {"path for a message", [] { return ZuPathForMessage(ZuMakeFullPath("/home/user", "scene.mox")); },
         "/home/user/scene.mox"},
        {"no path for a message", [] { return ZuPathForMessage(nullptr); }, ""},

        // Relative paths.
        {"relative to a sibling folder",
         [] { return ZuGetRelativePath("C:/proj/sub/scene.mox", "C:/proj/tex/a.tif"); }, "../tex/a.tif"},
        {"relative on another drive", [] { return ZuGetRelativePath("C:/proj/sub/scene.mox", "D:/x/a.tif"); },
         "D:\\x\\a.tif"},
        {"relative in the same folder", [] { return ZuGetRelativePath("C:/proj/scene.mox", "C:/proj/a.tif"); },
         "a.tif"},
        {"folder names compare without case",
         [] { return ZuGetRelativePath("C:/Proj/scene.mox", "C:/PROJ/in/a.tif"); }, "in/a.tif"},
        {"relative below the system root",
         [] { return ZuGetRelativePath("/home/u/scenes/s.mox", "/home/u/tex/a.tif"); }, "../tex/a.tif"},
        {"relative from a drive to the system root", [] { return ZuGetRelativePath("C:/p/s.mox", "/x/a.tif"); },
         "\\x\\a.tif"},
        {"relative file path", [] { return ZuGetRelativeFilePath("C:/proj/", "C:/proj/tex/a.tif"); },
         "tex\\a.tif"},
        {"relative file path upwards", [] { return ZuGetRelativeFilePath("/p/s/", "/p/t/a.tif"); },
         "..\\t\\a.tif"},
        {"relative file path, same folder", [] { return ZuGetRelativeFilePath("/p/", "/p/a.tif"); }, "a.tif"},
    };
    // EXPECT instead of ASSERT, so one wrong case does not hide those after it.
    for (const TextCase& c : cases)
        EXPECT_EQ(S(c.call()), c.expected) << c.name;
}

TEST(ZuPath, Tests)
{
    // The extension is passed without its dot and compared without case.
    EXPECT_TRUE(ZuHasFileExtension("x.MOX", "mox"));
    EXPECT_TRUE(ZuIsMoxFileName("scene.mox"));
    EXPECT_FALSE(ZuIsMoxFileName("scene.mox.bak"));
    // The text alone is a name without an extension, so the dot is required.
    EXPECT_FALSE(ZuIsMoxFileName("mox"));

    struct Relative
    {
        const char* path;
        bool relative;
    };
    // A colon anywhere makes a path not relative, as "a/b:c" shows, and so does a leading
    // separator of either kind. The empty text is relative, but null below is not.
    const Relative relatives[] = {{"a/b", true},   {"", true},           {"C:x", false},
                                  {"a/b:c", false}, {"\\\\srv\\s", false}, {"/usr", false},
                                  {"\\usr", false}};
    for (const Relative& r : relatives)
        EXPECT_EQ(ZuIsRelativePath(r.path), r.relative) << r.path;
    EXPECT_FALSE(ZuIsRelativePath(nullptr));

    // Levels count from 0 after the drive: a is 0 and b is 1, so 2 does not exist. An invalid
    // string marks the missing level.
    EXPECT_FALSE(ZuGetPathLevel("C:/a/b", 2).IsValid()) << "not that deep";
    EXPECT_TRUE(ZuGetPathLevel("C:/a/b", 1).IsValid());
}

TEST(ZuPath, SplitNumberSuffix)
{
    struct Case
    {
        const char* text;
        const char* base;
        int number;
    };
    // A group in parentheses at the end is cut off even if it holds no number: "Take (x)" gives
    // "Take " and 0. The space before it stays in the base. Without an opening parenthesis the
    // text is kept whole.
    const Case cases[] = {{"Take (12)", "Take ", 12}, {"Take", "Take", 0},         {"Take (x)", "Take ", 0},
                          {"(3)", "", 3},             {"Take 12)", "Take 12)", 0}, {"", "", 0}};
    for (const Case& c : cases) {
        // Both outputs start with wrong contents, so a call that fails to set them in the cases
        // without a number is noticed.
        ZuString base("stale");
        int number = -1;
        ZuSplitNumberSuffix(c.text, base, number);
        EXPECT_EQ(S(base), c.base) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
    }
}

TEST(ZuPath, LongPathsAreRefusedNotCut)
{
    // Exactly ZuPathMax characters still pass; the two more of "/b" do not, whether they come in
    // the text or from joining.
    std::string longest(ZuPathMax, 'a');
    EXPECT_EQ(S(ZuCleanPath(longest.c_str())), longest);
    std::string tooLong = longest + "/b";
    EXPECT_EQ(S(ZuCleanPath(tooLong.c_str())), "");
    EXPECT_EQ(S(ZuMakeFullPath(longest.c_str(), "b")), "");
    EXPECT_EQ(S(ZuGetRelativePath(("/" + std::string(300, 'a') + "/x").c_str(), "/a/b")), "")
        << "the full paths hold at most 259 characters";

    // ZuWidePathMax counts units without the terminating zero, hence the extra one.
    char16_t wide[ZuWidePathMax + 1];
    EXPECT_TRUE(ZuCleanPathW(wide, u"C:/a/../b\\c"));
    EXPECT_EQ(std::u16string(wide), u"C:\\b\\c");
    std::u16string wideTooLong(ZuWidePathMax + 1, u'w');
    EXPECT_FALSE(ZuCleanPathW(wide, wideTooLong.c_str()));
    // The buffer still held the previous result, so a refusal has to empty it.
    EXPECT_EQ(wide[0], 0);
    // 259 units in, 259 out; a drive-only text of 259 gains a backslash and is refused.
    std::u16string fits = u"C:/" + std::u16string(ZuWidePathMax - 3, u'w');
    // The slash becomes one backslash, so the length stays the same and the longest text just
    // fits.
    EXPECT_TRUE(ZuCleanPathW(wide, fits.c_str()));
    EXPECT_EQ(std::u16string(wide), u"C:\\" + std::u16string(ZuWidePathMax - 3, u'w'));
    std::u16string grows = u"C:" + std::u16string(ZuWidePathMax - 2, u'w');
    EXPECT_FALSE(ZuCleanPathW(wide, grows.c_str()));
    EXPECT_EQ(wide[0], 0);
}

TEST(ZuPath, RebasePath)
{
    char out[64];
    // The old base is cut from the front of the path, leaving "tex/a.tif". The new base counts up
    // to its last slash, "D:/new/", and its file name is dropped.
    EXPECT_TRUE(ZuRebasePath(out, sizeof out, "C:/old/tex/a.tif", "C:/old/", "D:/new/scene.mox"));
    EXPECT_STREQ(out, "D:/new/tex/a.tif");
    // A false result does not mean an empty buffer: where the path cannot be rebased, the original
    // is copied, so the caller has a usable path either way.
    EXPECT_FALSE(ZuRebasePath(out, sizeof out, "C:/old/a.tif", "C:/old/", "scene.mox"));
    EXPECT_STREQ(out, "C:/old/a.tif") << "no slash in the new base: copied unchanged";
    // A new base that ends in its slash, with no file name after it, is not accepted either.
    EXPECT_FALSE(ZuRebasePath(out, sizeof out, "C:/old/a.tif", "C:/old/", "D:/new/"));
    EXPECT_STREQ(out, "C:/old/a.tif");
    EXPECT_FALSE(ZuRebasePath(out, sizeof out, "", "C:/old/", "D:/new/s.mox"));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(ZuRebasePath(out, sizeof out, "C:/old/a.tif", nullptr, "D:/new/s.mox"));
    // The result "D:/new/tex/a.tif" needs 17 bytes with its zero. The original is just as long, so
    // here the buffer is left empty instead of holding a copy.
    char tiny[8];
    EXPECT_FALSE(ZuRebasePath(tiny, sizeof tiny, "C:/old/tex/a.tif", "C:/old/", "D:/new/scene.mox"));
    EXPECT_STREQ(tiny, "") << "a result that does not fit is refused, not cut";
}

// New files and folders in a folder, or the temporary one, that only the user may open.
TEST(ZuPath, TemporaryFilesAndFoldersAreNewAndPrivate)
{
    // Has to exist before the first creation: the calls without a folder below expect the
    // temporary folder to be this sandbox's "tmp".
    SandboxEnvironment sandbox;
    std::string folder = sandbox.Path("tmp");
    const struct
    {
        const char* what;
        // A plain function pointer, so the form with an ending is wrapped in a lambda without
        // captures that supplies ".tif".
        ZuString (*create)(const char*, const char*);
        unsigned mode;
        // A folder comes back with its slash, so a file name can be appended directly.
        const char* end;  // what the name ends with
    } cases[] = {
        {"file", ZuGetTemporaryFileName, 0600u, ""},
        {"file with an ending", [](const char* in, const char* prefix) {
             return ZuGetTemporaryFileName(in, prefix, ".tif");
         }, 0600u, ".tif"},
        {"folder", ZuCreatePrivateDirectory, 0700u, "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZuString first = c.create(folder.c_str(), "sb");
        // Same folder and prefix again while the first one exists, so the name has to differ.
        ZuString second = c.create(folder.c_str(), "sb");
        ASSERT_FALSE(first.IsEmpty());
        EXPECT_NE(S(first), S(second));
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for the prefix.
        EXPECT_EQ(S(first).rfind(folder + "/sb", 0), 0u) << S(first);
        EXPECT_EQ(S(first).substr(S(first).size() - std::strlen(c.end)), c.end);
        struct stat status;
        ASSERT_EQ(stat(first, &status), 0);
        // The mask drops the file type bits and leaves the permissions: nothing for group and
        // others.
        EXPECT_EQ(status.st_mode & 0777, c.mode);
        EXPECT_EQ(S_ISDIR(status.st_mode), *c.end == '/');
        // The file already exists on disk, empty, so its name is taken from the moment it is
        // returned.
        if (!S_ISDIR(status.st_mode)) {
            EXPECT_EQ(status.st_size, 0);
        }

        ZuString fallback = c.create(nullptr, "x");
        EXPECT_EQ(S(fallback).rfind(folder + "/x", 0), 0u) << "the temporary folder: " << S(fallback);
        // A given folder that does not exist is an error; it is neither created nor replaced by
        // the temporary one.
        EXPECT_TRUE(c.create(sandbox.Path("missing").c_str(), "x").IsEmpty());
    }
    // An ending that names another folder is refused.
    for (const char* suffix : {"/x.tif", "\\x.tif"})
        EXPECT_TRUE(ZuGetTemporaryFileName(folder.c_str(), "sb", suffix).IsEmpty()) << suffix;
}

TEST(ZuPath, CurrentDirectory)
{
    char folder[4096];
    // Compared with the system's own text, so the slashes stay, unlike in CleanCurrent.
    EXPECT_EQ(S(ZuGetCurrentDirectory()), getcwd(folder, sizeof folder));
}

} // namespace
