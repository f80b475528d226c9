/*
 * Checks how embedded media leave a MOX file, which directories and relative paths belong to a
 * scene, and how a safe save puts a new file in place of the old one. WriteScene embeds source
 * files in "Content" fields; Extract walks those fields in order and records where each one ended
 * up. The fixture gives every test its own scratch folder and points TMPDIR into it, so that
 * private extraction folders can be inspected too. Many checks look at the disk afterwards,
 * because the names returned alone do not show whether something was overwritten or a link was
 * followed.
 */
#include "io/ZuMox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "MoxFixture.h"
#include "base/ZuPath.h"

using moxsdk_2005_08_beta1::ZuMox;
using namespace moxtest;
namespace fs = std::filesystem;

namespace {

// Paths as the path functions give them, with slashes.
std::string Slashes(const char* path)
{
    std::string text(path);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

// A scene whose "Content" fields embed the given files, one field each.
std::string WriteScene(const ScratchDir& dir, const std::string& name, const std::vector<std::string>& sources)
{
    ZuMox mox;
    if (!mox.FileCreate(dir.Path(name).c_str(), true, false, nullptr))
        return std::string();
    // The fields all have the same name, so readers reach them one after another in the order of
    // sources. An empty list still gives a file that opens.
    for (const std::string& source : sources) {
        mox.BeginField("Content");
        mox.WriteValueEmbeddedFile(ZuString(source.c_str()), ZuString(""));
        mox.EndField();
    }
    mox.FileClose();
    // A negative code means no error. It is read after FileClose so that a failure while closing
    // counts too; the caller then gets an empty string instead of a path.
    return mox.GetErrorCode() < 0 ? dir.Path(name) : std::string();
}

struct Extraction
{
    bool result;
    // True when the call wrote a file, false when it pointed to one that was already there.
    bool extracted;
    std::string fileName;
    std::string relativeName;
};

// Extracts the next "Content" field as the media of source.
Extraction Extract(ZuMox& mox, const std::string& source, const char* folder = nullptr)
{
    // The extracted flag starts as true, so a false in the result must have been set by the call
    // itself. When no field is left, result stays false and both names stay empty.
    Extraction out{false, true, "", ""};
    if (!mox.FindField("Content"))
        return out;
    ZuString fileName(source.c_str());
    // A marker: if it is still there afterwards, the relative name was left untouched.
    ZuString relativeName("kept");
    out.result = mox.ExtractEmbeddedMedia(fileName, relativeName, folder, &out.extracted);
    // The field must be ended before the next FindField, which then goes on behind it.
    mox.EndReadField();
    out.fileName = fileName.Buffer();
    out.relativeName = relativeName.Buffer();
    return out;
}

class MediaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.Ok());
        fs::create_directories(dir.Path("a"));
        fs::create_directories(dir.Path("b"));
        // Two different images with the same file name, so that they compete for one place in the
        // media directory.
        dir.WriteBytes("a/tex.png", "first image");
        dir.WriteBytes("b/tex.png", "second image");
        // Private folders of files without a path go here, not into the shared folder.
        const char* previous = std::getenv("TMPDIR");
        m_savedTmp = previous ? previous : "";
        // Kept apart from the saved text so that TearDown can tell a variable that was unset from
        // one that was set but empty.
        m_hadTmp = previous != nullptr;
        fs::create_directories(dir.Path("tmp"));
        setenv("TMPDIR", dir.Path("tmp").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_hadTmp)
            setenv("TMPDIR", m_savedTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    std::string A() const { return dir.Path("a/tex.png"); }
    std::string B() const { return dir.Path("b/tex.png"); }
    ScratchDir dir;

private:
    std::string m_savedTmp;
    bool m_hadTmp = false;
};

TEST_F(MediaTest, SiblingDirectoriesAreNamedAfterTheFile)
{
    ZuMox mox;
    ASSERT_TRUE(mox.FileCreate(dir.Path("scene.mox").c_str(), true, false, nullptr));
    // Without the create flag a missing directory gives an empty string. After the creating call
    // below, the same question gives the path.
    EXPECT_STREQ(mox.GetMediaDirectory(false), "");
    EXPECT_EQ(std::string(mox.GetMediaDirectory(true)), dir.Path("scene.ptm/"));
    EXPECT_TRUE(fs::is_directory(dir.Path("scene.ptm")));
    EXPECT_EQ(std::string(mox.GetMediaDirectory(false)), dir.Path("scene.ptm/"));
    EXPECT_EQ(std::string(mox.GetSiblingDirectory(true, ".extra")), dir.Path("scene.extra/"));
    EXPECT_EQ(mox.GetErrorCode(), -1);
    // A file in the directory's place: error 5, the path all the same.
    dir.WriteBytes("scene.ptd", "not a folder");
    EXPECT_EQ(std::string(mox.GetDataDirectory(true)), dir.Path("scene.ptd/"));
    // The call reports the failure through the error code only, so a caller cannot tell from the
    // returned path that the directory is missing.
    EXPECT_EQ(mox.GetErrorCode(), ZuMox::eErrorDirectoryNotCreated);
    EXPECT_EQ(std::string(mox.GetErrorText()), "Unable to create directory " + dir.Path("scene.ptd/"));
}

TEST_F(MediaTest, PathsAreTakenAgainstTheFolder)
{
    ASSERT_FALSE(WriteScene(dir, "scene.mox", {}).empty());
    ZuMox mox;
    ASSERT_TRUE(mox.FileOpen(dir.Path("scene.mox").c_str(), false, true, nullptr));
    EXPECT_EQ(Slashes(mox.GetDataFilePath("Take 001.tak")), dir.Path("Take 001.tak"));
    // The folder of the scene is taken off the front: its "scene.ptm/tex.png" remains. The data
    // path above goes the other way and puts the folder in front of a bare name.
    EXPECT_EQ(Slashes(mox.GetMediaFilePath(dir.Path("scene.ptm/tex.png").c_str())), "scene.ptm/tex.png");
    EXPECT_EQ(Slashes(mox.GetDataRelativePath(dir.Path("sub/x.txt").c_str())), "sub/x.txt");
    EXPECT_EQ(Slashes(mox.GetMediaFilePath(dir.Path("tex.png").c_str())), "tex.png");

    // In a project the folder is its data directory.
    fs::create_directories(dir.Path("scene.ptd"));
    // Project.bin inside scene.ptd turns the scene into a project. It has to be a valid file,
    // hence the copy, and the scene must be opened again for the folder to change.
    fs::copy_file(dir.Path("scene.mox"), dir.Path("scene.ptd/Project.bin"));
    ASSERT_TRUE(mox.FileOpen(dir.Path("scene.mox").c_str(), false, true, nullptr));
    EXPECT_EQ(Slashes(mox.GetDataFilePath("Take 001.tak")), dir.Path("scene.ptd/Take 001.tak"));
    // Seen from scene.ptd, the media directory is a sibling, so the relative path first goes up
    // one level.
    EXPECT_EQ(Slashes(mox.GetMediaFilePath(dir.Path("scene.ptm/tex.png").c_str())), "../scene.ptm/tex.png");
}

TEST_F(MediaTest, EmbeddedMediaAreExtractedOncePerSource)
{
    // The same source twice: the second field gets no value.
    std::string scene = WriteScene(dir, "scene.mox", {A(), B(), A()});
    ASSERT_FALSE(scene.empty());
    ZuMox mox;
    ASSERT_TRUE(mox.FileOpen(scene.c_str(), false, true, nullptr));
    EXPECT_FALSE(mox.GetMediaExtracted());

    Extraction first = Extract(mox, A());
    EXPECT_TRUE(mox.GetMediaExtracted());
    EXPECT_TRUE(first.result);
    EXPECT_TRUE(first.extracted);
    EXPECT_EQ(first.fileName, dir.Path("scene.ptm/tex.png"));
    EXPECT_EQ(Slashes(first.relativeName.c_str()), "scene.ptm/tex.png");
    EXPECT_EQ(dir.ReadBytes("scene.ptm/tex.png"), "first image");

    // Another source of the same name goes to the sub-folder numbered 1.
    Extraction second = Extract(mox, B());
    EXPECT_TRUE(second.result);
    EXPECT_TRUE(second.extracted);
    EXPECT_EQ(second.fileName, dir.Path("scene.ptm/1/tex.png"));
    EXPECT_EQ(dir.ReadBytes("scene.ptm/1/tex.png"), "second image");

    // A source met before is not written again: its own target comes back.
    Extraction again = Extract(mox, A());
    // This field holds no bytes, yet the call succeeds, because the source is remembered together
    // with the place it was written to.
    EXPECT_TRUE(again.result);
    EXPECT_FALSE(again.extracted);
    EXPECT_EQ(again.fileName, dir.Path("scene.ptm/tex.png"));
    // Goes back to the first field. The FindField and EndReadField after it step over the field of
    // the first image, so that Extract meets the second one.
    mox.ResetFieldBlock();
    ASSERT_TRUE(mox.FindField("Content"));
    mox.EndReadField();
    Extraction secondAgain = Extract(mox, B());
    EXPECT_FALSE(secondAgain.extracted);
    EXPECT_EQ(secondAgain.fileName, dir.Path("scene.ptm/1/tex.png"));
    EXPECT_EQ(Slashes(secondAgain.relativeName.c_str()), "scene.ptm/1/tex.png");
}

TEST_F(MediaTest, EmbeddingNeedsAFileAndABinaryFile)
{
    ZuMox mox;
    ASSERT_TRUE(mox.FileCreate(dir.Path("scene.mox").c_str(), true, false, nullptr));
    mox.BeginField("Missing");
    // Neither path leads to a file, so nothing is written and the field ends up with no value at
    // all, as the count of 0 below shows.
    EXPECT_FALSE(mox.WriteValueEmbeddedFile(ZuString(dir.Path("none.png").c_str()), ZuString("")));
    mox.EndField();
    mox.BeginField("Alternative");
    // The second path is used when the first one does not exist, so the content of the second
    // image is what is stored.
    EXPECT_TRUE(mox.WriteValueEmbeddedFile(ZuString(dir.Path("none.png").c_str()), ZuString(B().c_str())));
    mox.EndField();
    mox.BeginField("Empty");
    // A value of zero bytes, unlike the field above that has no value: extraction has to refuse it
    // without creating an empty file.
    mox.WriteValueBytes("", 0);
    mox.EndField();
    mox.FileClose();
    ASSERT_EQ(mox.GetErrorCode(), -1) << mox.GetErrorText();
    ASSERT_TRUE(mox.FileOpen(dir.Path("scene.mox").c_str(), false, true, nullptr));
    ASSERT_TRUE(mox.FindField("Missing"));
    EXPECT_EQ(mox.GetFieldValueCount(), 0);
    int length = 0;
    ASSERT_TRUE(mox.FindField("Alternative"));
    const char* bytes = static_cast<const char*>(mox.ReadValueBytes(&length));
    // The length is needed because the bytes are raw file content with no promise of a closing
    // zero.
    EXPECT_EQ(std::string(bytes, length), "second image");

    // An empty value leaves no file behind, and the names as they were.
    ASSERT_TRUE(mox.FindField("Empty"));
    ZuString fileName("empty.png"), relativeName("kept");
    bool extracted = true;
    EXPECT_FALSE(mox.ExtractEmbeddedMedia(fileName, relativeName, nullptr, &extracted));
    EXPECT_FALSE(extracted);
    EXPECT_STREQ(fileName, "empty.png");
    EXPECT_STREQ(relativeName, "kept");
    EXPECT_FALSE(dir.Exists("scene.ptm/empty.png"));

    ZuMox ascii;
    ASSERT_TRUE(ascii.FileCreate(dir.Path("text.mox").c_str(), false, false, nullptr));
    ascii.BeginField("Content");
    // Refused although the source exists, because the file was created as ascii.
    EXPECT_FALSE(ascii.WriteValueEmbeddedFile(ZuString(A().c_str()), ZuString("")));
    ascii.EndField();
}

TEST_F(MediaTest, StoredNamesWriteOnlyTheirNamePartIntoTheMediaDirectory)
{
    // Only the part after the last slash or backslash is used, so the "../../" in front of
    // "evil.png" has no effect. If that part is empty, "." or "..", or the name holds a zero byte,
    // nothing is extracted.
    const struct
    {
        std::string source;
        const char* written;  // under scene.ptm, or null when refused
    } cases[] = {
        {"../../evil.png", "evil.png"},
        {"C:\\Scenes\\Textures\\wood.png", "wood.png"},
        {"/etc/../deep/stone.png", "stone.png"},
        {"", nullptr},
        {".", nullptr},
        {"textures/..", nullptr},
        {"textures/", nullptr},
        {std::string("cut\0.png", 8), nullptr},
    };
    std::string scene = WriteScene(dir, "scene.mox", {A()});
    ASSERT_FALSE(scene.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // A new object for each case starts again at the one embedded image and remembers no
        // earlier source.
        ZuMox mox;
        ASSERT_TRUE(mox.FileOpen(scene.c_str(), false, true, nullptr));
        ASSERT_TRUE(mox.FindField("Content"));
        // The length is passed along so that the zero byte inside the last name survives; as a
        // plain C string it would end at "cut" and look harmless.
        ZuString fileName(c.source.data(), static_cast<int>(c.source.size()));
        ZuString relativeName("kept");
        bool extracted = false;
        bool result = mox.ExtractEmbeddedMedia(fileName, relativeName, nullptr, &extracted);
        EXPECT_EQ(result, c.written != nullptr);
        EXPECT_EQ(extracted, c.written != nullptr);
        if (c.written) {
            EXPECT_EQ(std::string(fileName), dir.Path(std::string("scene.ptm/") + c.written));
            EXPECT_EQ(dir.ReadBytes(std::string("scene.ptm/") + c.written), "first image");
        } else
            EXPECT_STREQ(relativeName, "kept");
    }
    // Nothing was written outside the media directory.
    EXPECT_FALSE(fs::exists(dir.Path("../evil.png")));
    // Counts through sub-folders as well. Three of the eight names are accepted, so exactly three
    // files may exist, and a refused name leaves nothing behind.
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path("scene.ptm")))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 3);
}

TEST_F(MediaTest, FilesThereAlreadyAreNeitherOverwrittenNorFollowed)
{
    fs::create_directories(dir.Path("c"));
    dir.WriteBytes("c/tex.png", "third image");
    // Three different sources, because each extraction below uses up one field and a source
    // embedded twice would give a field without a value.
    std::string scene = WriteScene(dir, "scene.mox", {A(), B(), dir.Path("c/tex.png")});
    ASSERT_FALSE(scene.empty());
    fs::create_directories(dir.Path("scene.ptm"));
    dir.WriteBytes("scene.ptm/old.png", "old content");
    dir.WriteBytes("secret", "secret content");
    fs::create_symlink(dir.Path("secret"), dir.Path("scene.ptm/link.png"));
    // The target does not exist, so a plain test for existence reports no file here, although
    // writing to the name would create one at the target.
    fs::create_symlink(dir.Path("nowhere"), dir.Path("scene.ptm/dangling.png"));
    ZuMox mox;
    ASSERT_TRUE(mox.FileOpen(scene.c_str(), false, true, nullptr));

    // A file that is there is taken as the media.
    Extraction old = Extract(mox, "old.png");
    EXPECT_TRUE(old.result);
    // Success without writing: the name on disk is used and the embedded image is left out, so the
    // old content stays.
    EXPECT_FALSE(old.extracted);
    EXPECT_EQ(old.fileName, dir.Path("scene.ptm/old.png"));
    EXPECT_EQ(dir.ReadBytes("scene.ptm/old.png"), "old content");

    Extraction link = Extract(mox, "link.png");
    EXPECT_FALSE(link.extracted);
    // Had the extraction written through the link, the target's content would have changed.
    EXPECT_EQ(dir.ReadBytes("secret"), "secret content");

    // A link to nothing is not followed: the media goes to a private folder.
    Extraction dangling = Extract(mox, "dangling.png");
    EXPECT_TRUE(dangling.result);
    EXPECT_TRUE(dangling.extracted);
    EXPECT_FALSE(fs::exists(dir.Path("nowhere")));
    // A result of 0 from rfind with position 0 means that the name begins with this prefix. It
    // lies in the scratch folder because SetUp set TMPDIR.
    EXPECT_EQ(dangling.fileName.rfind(dir.Path("tmp/moxmedia-"), 0), 0u) << dangling.fileName;
    EXPECT_EQ(ZuExtractFileName(dangling.fileName.c_str(), true), ZuString("dangling.png"));
}

TEST_F(MediaTest, FilesWithoutAPathExtractIntoAPrivateFolder)
{
    ASSERT_FALSE(WriteScene(dir, "scene.mox", {A(), B()}).empty());
    std::string bytes = dir.ReadBytes("scene.mox");
    // Opened from memory, the scene has no path, so there is no sibling directory to put the media
    // into.
    MemoryMox file(bytes);
    ASSERT_TRUE(file.Open());
    Extraction first = Extract(file.mox, A());
    Extraction second = Extract(file.mox, B());
    ASSERT_TRUE(first.extracted);
    ASSERT_TRUE(second.extracted);
    std::string folder = ZuExtractDirectory(first.fileName.c_str()).Buffer();
    EXPECT_EQ(folder.rfind(dir.Path("tmp/moxmedia-"), 0), 0u) << folder;
    struct stat status;
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    // The mask keeps the permission bits; 0700 lets only the owner list, enter or change the
    // folder.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // One private folder serves the whole file, and a second "tex.png" goes to its sub-folder 1
    // just as it would in a media directory.
    EXPECT_EQ(second.fileName, folder + "/1/tex.png");
    EXPECT_FALSE(fs::exists(dir.Path("tmp/tex.png")));

    // A media directory that is a link is not written into either.
    std::string scene = WriteScene(dir, "linked.mox", {A()});
    fs::create_directories(dir.Path("elsewhere"));
    // Here the media directory itself is the link, so every file written below it would land in
    // the other folder.
    fs::create_directory_symlink(dir.Path("elsewhere"), dir.Path("linked.ptm"));
    ZuMox mox;
    ASSERT_TRUE(mox.FileOpen(scene.c_str(), false, true, nullptr));
    Extraction linked = Extract(mox, A());
    EXPECT_TRUE(linked.extracted);
    EXPECT_TRUE(fs::is_empty(dir.Path("elsewhere")));
    // A folder the caller names is used as it is, made when missing.
    ZuMox given;
    ASSERT_TRUE(given.FileOpen(scene.c_str(), false, true, nullptr));
    Extraction into = Extract(given, A(), dir.Path("chosen/folder").c_str());
    EXPECT_TRUE(into.extracted);
    EXPECT_EQ(into.fileName, dir.Path("chosen/folder/tex.png"));
}

TEST_F(MediaTest, SafeSaveReplacesTheFileAndItsOldProject)
{
    ZuMox mox;
    // A ".mox" ending in any case is exchanged for ".tmp". Another ending is kept, so "scene.txt"
    // becomes "scene.txt.tmp", and the dot in "dir.v2" is not taken for an ending.
    EXPECT_STREQ(mox.GetSafeSaveTempName("scene.mox"), "scene.tmp");
    EXPECT_STREQ(mox.GetSafeSaveTempName("scene"), "scene.tmp");
    EXPECT_STREQ(mox.GetSafeSaveTempName("dir.v2/scene.MOX"), "dir.v2/scene.tmp");
    EXPECT_STREQ(mox.GetSafeSaveTempName("scene.txt"), "scene.txt.tmp");

    // Given without an ending: the commit works on scene.mox, scene.tmp and scene.ptd all the
    // same.
    std::string path = dir.Path("scene");
    dir.WriteBytes("scene.mox", "old");
    fs::create_directories(dir.Path("scene.ptd"));
    dir.WriteBytes("scene.ptd/Project.bin", "old project");
    fs::create_directories(dir.Path("outside"));
    dir.WriteBytes("outside/kept", "kept");
    // A link inside the old project that leads out of it. Removing the project must delete the
    // link only, never what it points to.
    fs::create_directory_symlink(dir.Path("outside"), dir.Path("scene.ptd/link"));
    // The writer creates the temporary name as it is.
    ASSERT_TRUE(mox.FileCreate(mox.GetSafeSaveTempName(path.c_str()), true, false, nullptr));
    mox.WriteIntField("New", 1);
    mox.FileClose();
    ASSERT_TRUE(dir.Exists("scene.tmp"));
    // Until the commit the old file keeps its project.
    EXPECT_EQ(dir.ReadBytes("scene.ptd/Project.bin"), "old project");
    ZuString message;
    EXPECT_TRUE(mox.CommitSafeSave(path.c_str(), &message)) << message.Buffer();
    EXPECT_FALSE(dir.Exists("scene.tmp"));
    // symlink_status looks at the entry itself, so even a leftover link in place of the folder
    // would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Path("scene.ptd"))));
    EXPECT_EQ(dir.ReadBytes("outside/kept"), "kept");
    ASSERT_TRUE(mox.FileOpen(path.c_str(), false, true, nullptr));
    EXPECT_EQ(mox.ReadFieldInt("New", 0), 1);
    mox.FileClose();

    // An old project that cannot be removed: the new file is in place all the same.
    fs::create_directories(dir.Path("scene.ptd"));
    dir.WriteBytes("scene.ptd/Project.bin", "old project");
    // On POSIX systems a file's own mode does not keep it from being deleted, so the refusal
    // expected below comes from the commit respecting the read-only mark.
    chmod(dir.Path("scene.ptd/Project.bin").c_str(), 0444);
    dir.WriteBytes("scene.tmp", "newest");
    // False does not always mean that the old scene is still there: here the new file has already
    // taken its place and only the old project remains.
    EXPECT_FALSE(mox.CommitSafeSave(path.c_str(), &message));
    EXPECT_EQ(std::string(message), "Failed at remove the older version of the file " + dir.Path("scene.ptd/") +
                                        ". File will remain on disk");
    EXPECT_EQ(dir.ReadBytes("scene.mox"), "newest");
    chmod(dir.Path("scene.ptd/Project.bin").c_str(), 0644);

    // No file yet: the temporary one takes its place.
    dir.WriteBytes("fresh.tmp", "fresh");
    // The message is optional, so null is passed for it.
    EXPECT_TRUE(mox.CommitSafeSave(dir.Path("fresh.mox").c_str(), nullptr));
    EXPECT_EQ(dir.ReadBytes("fresh.mox"), "fresh");

    // Failures keep the file and say why.
    const std::string f = dir.Path("scene.mox"), t = dir.Path("scene.tmp");
    EXPECT_FALSE(mox.CommitSafeSave(path.c_str(), &message));
    EXPECT_EQ(std::string(message), "Can't overwrite " + f + ". File is read-only.");
    dir.WriteBytes("scene.tmp", "newer");
    chmod(f.c_str(), 0444);
    EXPECT_FALSE(mox.CommitSafeSave(path.c_str(), &message));
    EXPECT_EQ(std::string(message), "Can't overwrite " + f + ". File is read-only.");
    chmod(f.c_str(), 0644);
    // After a refused commit the new content is still in the temporary file, so the save is not
    // lost and can be committed later.
    EXPECT_EQ(dir.ReadBytes("scene.tmp"), "newer");
    EXPECT_NE(dir.ReadBytes("scene.mox"), "newer");
    const std::string n = dir.Path("none.mox"), nt = dir.Path("none.tmp");
    // Neither the target nor its temporary file exists, so the rename itself fails, and the
    // message names both paths.
    EXPECT_FALSE(mox.CommitSafeSave(n.c_str(), &message));
    EXPECT_EQ(std::string(message),
              "Failed at renaming the new saved " + nt + " file to " + n + "   Current saved file will be named " + nt);
}

TEST_F(MediaTest, AsciiProjectFilesAreRead)
{
    fs::create_directories(dir.Path("scene.ptd"));
    ZuMox writer;
    // The false after the path asks for ascii, which goes with the name Project.txt instead of
    // Project.bin.
    ASSERT_TRUE(writer.FileCreateAt(dir.Path("scene.ptd/Project.txt").c_str(), false, false, nullptr));
    writer.WriteStringField("Take", "Take 001");
    writer.FileClose();
    // Not a scene at all, so opening can only succeed if the project file is read in its place.
    dir.WriteBytes("scene.mox", "unread");
    ZuMox mox;
    ASSERT_TRUE(mox.FileOpen(dir.Path("scene.mox").c_str(), false, true, nullptr)) << mox.GetErrorText();
    EXPECT_FALSE(mox.IsBinary());
    // The name reported is that of the project file without its ending, not that of the scene that
    // was asked for.
    EXPECT_STREQ(mox.GetFileName(), "Project");
    EXPECT_STREQ(mox.ReadFieldString("Take", ""), "Take 001");
}

}  // namespace
