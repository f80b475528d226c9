// Files, handles, the error stack and the safe save.
#include "Tk3dsFixture.h"

#include <filesystem>
#include <sys/stat.h>
#include <vector>

#include "FileSizeLimit.h"
#include "FolderNames.h"

namespace tk3dstest {
namespace {

// The scratch folder comes from the base fixture, so file names in these tests are relative to
// m_dir.
class Tk3dsFiles : public Tk3dsTest
{
protected:
    // The names in the scratch folder, so a left temporary shows.
    std::vector<std::string> Listing() const { return FolderNames(m_dir.Root()); }
    // Puts a mesh of the given size.
    static bool AddMesh(Database* db, const char* name, int vertices)
    {
        // Held releases the record on both return paths, so callers have nothing to free.
        Held<Mesh> mesh;
        if (!InitMesh(mesh.Slot(), vertices, 0, MeshVertices))
            return false;
        mesh->name = name;
        return PutMesh(db, mesh.Get());
    }
};

TEST_F(Tk3dsFiles, OnlyReadAndWriteBinaryModesOpen)
{
    // The file exists, so a refusal below can only come from the mode.
    m_dir.WriteBytes("a.3ds", "x");
    std::string path = m_dir.Path("a.3ds");
    // Near misses matter here: "rb+" shows that a matching start is not enough, and "RB" that case
    // counts.
    for (const char* mode : {"r", "w", "rb+", "wb+", "ab", "wbx", "", "RB"}) {
        ClearErrors();
        File file = OpenFile(path.c_str(), mode);
        EXPECT_FALSE(file) << mode;
        EXPECT_ONLY_ERROR(ErrorInvalidArgument, std::string("Invalid argument: mode ") + mode);
    }
    ClearErrors();
    EXPECT_FALSE(OpenFile(path.c_str(), nullptr));
    EXPECT_FALSE(OpenFile(nullptr, "rb"));
    EXPECT_FALSE(OpenFile("", "rb"));
    ASSERT_EQ(GetErrorCount(), 3);
    // Index 0 is the oldest error, so the texts follow the order of the calls above.
    EXPECT_EQ(ErrorText(0), "Invalid argument: mode (none)");
    EXPECT_EQ(ErrorText(1), "Invalid argument: no path");
    EXPECT_EQ(ErrorText(2), "Invalid argument: no path");

    ClearErrors();
    std::string missing = m_dir.Path("missing.3ds");
    std::string noFolder = m_dir.Path("no/such.3ds");
    EXPECT_FALSE(OpenFile(missing.c_str(), "rb"));
    EXPECT_FALSE(OpenFile(noFolder.c_str(), "wb"));
    EXPECT_FALSE(OpenFile(m_dir.Root().c_str(), "wb"));  // a folder
    ASSERT_EQ(GetErrorCount(), 3);
    EXPECT_EQ(ErrorText(0), "Cannot open file: " + missing);
    EXPECT_EQ(ErrorText(1), "Cannot open file: " + noFolder);
    EXPECT_EQ(ErrorCode(2), ErrorCannotOpen);
    // Failed opens must not use up a place among the open files.
    EXPECT_EQ(GetOpenFileCount(), 0);
}

TEST_F(Tk3dsFiles, AtMost252FilesAreOpen)
{
    m_dir.WriteBytes("a.3ds", "x");
    std::string path = m_dir.Path("a.3ds");
    std::vector<File> files;
    // The same path can be opened repeatedly, and each open takes its own place.
    for (int i = 0; i < MaxOpenFiles; ++i) {
        files.push_back(OpenFile(path.c_str(), "rb"));
        ASSERT_TRUE(files.back()) << i;
    }
    EXPECT_FALSE(OpenFile(path.c_str(), "rb"));
    EXPECT_ONLY_ERROR(ErrorTooManyFiles, "Too many open files: 252");
    // A freed file makes room again; its handle is not given out twice.
    File old = files.back();
    ReleaseFile(&files.back());
    File again = OpenFile(path.c_str(), "rb");
    EXPECT_TRUE(again);
    EXPECT_NE(again.id, old.id);
    ReleaseFile(&again);
    // This entry was nulled by its release, so it is dropped before the loop frees the other 251.
    files.pop_back();
    for (File& file : files)
        ReleaseFile(&file);
    EXPECT_EQ(GetOpenFileCount(), 0);
    // The one error is the refused open; none of the releases added another.
    EXPECT_EQ(GetErrorCount(), 1);
}

TEST_F(Tk3dsFiles, HandlesAfterCloseAllFilesAndAfterRelease)
{
    NewDatabase db;
    std::string bytes = Save(db, "a.3ds");
    ASSERT_FALSE(bytes.empty());
    File reader = OpenFile(m_dir.Path("a.3ds").c_str(), "rb");
    File writer = OpenFile(m_dir.Path("b.3ds").c_str(), "wb");
    ASSERT_TRUE(reader && writer);
    // Closing ends the files but keeps their handles known. Until ReleaseFile is called they
    // report "closed file", and afterwards "unknown file".
    CloseAllFiles();
    EXPECT_EQ(GetOpenFileCount(), 0);
    EXPECT_FALSE(CreateDatabase(reader, db));
    EXPECT_ONLY_ERROR(ErrorInvalidArgument, "Invalid argument: closed file");
    ClearErrors();
    EXPECT_FALSE(WriteDatabase(writer, db));
    EXPECT_ONLY_ERROR(ErrorInvalidArgument, "Invalid argument: closed file");
    // The refused write must not leave a target behind.
    EXPECT_FALSE(m_dir.Exists("b.3ds"));

    // Freeing a closed handle is fine, and nulls it.
    ClearErrors();
    // Keeps the id after reader is nulled, to try a handle that has already been freed.
    File copy = reader;
    ReleaseFile(&reader);
    ReleaseFile(&writer);
    EXPECT_EQ(GetErrorCount(), 0);
    EXPECT_FALSE(reader);
    EXPECT_FALSE(writer);
    // A freed handle is unknown, never followed.
    EXPECT_FALSE(CreateDatabase(copy, db));
    // Unlike freeing a closed handle, freeing the same one twice is an error.
    ReleaseFile(&copy);
    ASSERT_EQ(GetErrorCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(ErrorText(i), "Invalid argument: unknown file");
    ClearErrors();
    EXPECT_FALSE(WriteDatabase(File{}, db));
    EXPECT_ONLY_ERROR(ErrorInvalidArgument, "Invalid argument: unknown file");

    // Each handle works only in its own mode.
    ClearErrors();
    File read = OpenFile(m_dir.Path("a.3ds").c_str(), "rb");
    File write = OpenFile(m_dir.Path("c.3ds").c_str(), "wb");
    EXPECT_FALSE(CreateDatabase(write, db));
    EXPECT_ONLY_ERROR(ErrorInvalidArgument, "Invalid argument: file not opened for reading");
    ClearErrors();
    EXPECT_FALSE(WriteDatabase(read, db));
    EXPECT_ONLY_ERROR(ErrorInvalidArgument, "Invalid argument: file not opened for writing");
    ReleaseFile(&read);
    ReleaseFile(&write);
}

TEST_F(Tk3dsFiles, TheErrorStackKeeps64EntriesAndCountsTheRest)
{
    EXPECT_FALSE(ErrorPending());
    for (int i = 0; i < 70; ++i)
        OpenFile(nullptr, "rb");
    EXPECT_TRUE(ErrorPending());
    EXPECT_EQ(GetErrorCount(), 70);
    int code = 0;
    const char* text = nullptr;
    // Entries 0 to 63 can be read although the count says 70, so a loop up to GetErrorCount has to
    // check what GetError returns.
    EXPECT_TRUE(GetError(63, &code, &text));
    EXPECT_EQ(code, ErrorInvalidArgument);
    EXPECT_FALSE(GetError(64, &code, &text));
    EXPECT_FALSE(GetError(-1, &code, &text));
    ClearErrors();
    EXPECT_FALSE(ErrorPending());
    EXPECT_EQ(GetErrorCount(), 0);
    EXPECT_FALSE(GetError(0, &code, &text));

    EXPECT_FALSE(IgnoringErrors());
    SetIgnoreErrors(true);
    EXPECT_TRUE(IgnoringErrors());
    SetIgnoreErrors(false);
    EXPECT_FALSE(IgnoringErrors());

    // Indexed by error code. Entry 0 only fills the place before the first code, and the loop
    // starts at 1.
    const char* texts[] = {"",
                           "Invalid argument",
                           "Too many open files",
                           "Cannot open file",
                           "Cannot read file",
                           "Cannot write file",
                           "Not a 3DS file",
                           "Damaged chunk",
                           "Out of memory",
                           "3DS limit exceeded",
                           "Duplicate object name",
                           "Earlier errors pending"};
    for (int c = 1; c <= 11; ++c)
        EXPECT_STREQ(GetErrorCodeText(c), texts[c]);
}

TEST_F(Tk3dsFiles, SaveIsRefusedWhileAnErrorIsPending)
{
    NewDatabase db;
    ASSERT_TRUE(AddMesh(db, "Box", 3));
    m_dir.WriteBytes("out.3ds", "old");
    EXPECT_FALSE(AddMesh(db, "Box", 3));  // the name is taken
    ASSERT_EQ(GetErrorCount(), 1);
    File file = OpenFile(m_dir.Path("out.3ds").c_str(), "wb");
    EXPECT_FALSE(WriteDatabase(file, db));
    ReleaseFile(&file);
    ASSERT_EQ(GetErrorCount(), 2);
    EXPECT_EQ(ErrorCode(1), ErrorErrorsPending);
    // The number is how many errors were pending before this one: only the duplicate name.
    EXPECT_EQ(ErrorText(1), "Earlier errors pending: 1");
    EXPECT_EQ(m_dir.ReadBytes("out.3ds"), "old");

    // Set to continue after errors, the kit saves.
    SetIgnoreErrors(true);
    EXPECT_FALSE(Save(db).empty());
}

TEST_F(Tk3dsFiles, ASafeSaveReplacesTheTargetOnlyWhenItSucceeded)
{
    NewDatabase db;
    // Even at one byte per vertex this is far beyond the limit of 1000 set below, so the write has
    // to fail partway.
    ASSERT_TRUE(AddMesh(db, "Big", 20000));
    const std::string old = "the user's file";

    // A save that fails under the file-size limit.
    m_dir.WriteBytes("out.3ds", old);
    {
        // The limit is confined to this block, because the later saves of the same database must
        // succeed.
        FileSizeLimit limit(1000);
        File file = OpenFile(m_dir.Path("out.3ds").c_str(), "wb");
        ASSERT_TRUE(file);
        EXPECT_FALSE(WriteDatabase(file, db));
        ReleaseFile(&file);
    }
    // Exactly one error: releasing the handle after the failed write adds none.
    EXPECT_ONLY_ERROR(ErrorCannotWrite, "Cannot write file: No space left on device");
    EXPECT_EQ(m_dir.ReadBytes("out.3ds"), old);
    EXPECT_EQ(Listing(), std::vector<std::string>{"out.3ds"});

    // A handle freed, or closed, without a save.
    ClearErrors();
    // Opening for writing already creates a temporary, and the target stays as it was. One handle
    // is then freed while open and the other is closed by CloseAllFiles first, and both ways must
    // remove the temporary without an error.
    File file = OpenFile(m_dir.Path("out.3ds").c_str(), "wb");
    File other = OpenFile(m_dir.Path("other.3ds").c_str(), "wb");
    EXPECT_EQ(Listing().size(), 3u);  // two temporaries beside the target
    ReleaseFile(&file);
    CloseAllFiles();
    ReleaseFile(&other);
    EXPECT_EQ(m_dir.ReadBytes("out.3ds"), old);
    EXPECT_EQ(Listing(), std::vector<std::string>{"out.3ds"});
    EXPECT_EQ(GetErrorCount(), 0);

    // A committed save has the permissions of a newly created file.
    for (mode_t mask : {mode_t(022), mode_t(077)}) {
        // The mask belongs to the whole process, so it is put back straight after the save, before
        // an ASSERT could leave the test.
        mode_t previous = umask(mask);
        std::string bytes = Save(db);
        umask(previous);
        ASSERT_FALSE(bytes.empty());
        struct stat status;
        ASSERT_EQ(stat(m_dir.Path("out.3ds").c_str(), &status), 0);
        // A mask of 022 gives 0644 and 077 gives 0600, so a fixed mode on the temporary would fail
        // one of the two rounds.
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
        EXPECT_EQ(Listing(), std::vector<std::string>{"out.3ds"});
    }

    // Closing all files commits a save that succeeded.
    std::remove(m_dir.Path("out.3ds").c_str());
    file = OpenFile(m_dir.Path("out.3ds").c_str(), "wb");
    ASSERT_TRUE(WriteDatabase(file, db));
    EXPECT_FALSE(m_dir.Exists("out.3ds"));
    CloseAllFiles();
    EXPECT_TRUE(m_dir.Exists("out.3ds"));
    // The save is already committed, so this only gives up the handle and must add no error.
    ReleaseFile(&file);
    EXPECT_EQ(GetErrorCount(), 0);
}

}  // namespace
}  // namespace tk3dstest
