/*
 * Checks the disk file class and its free helpers by working on real files, then comparing what
 * the class reports with what the folder really holds. A test usually moves one object through
 * several open, write and close rounds; the bytes on disk are compared after a close or commit,
 * because until then they may sit in the stream's buffer. The memory-backed class joins in where
 * both kinds must agree. Cases that lean on the platform, such as a sparse 5 GiB file or
 * /dev/full, skip themselves when it lacks the feature.
 */
#include "base/ZuFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <filesystem>
#include <memory>
#include <string>

#include "ScratchDir.h"
#include "tests/FolderNames.h"
#include "tests/FileSizeLimit.h"
#include "tests/ReadOnlyFolder.h"
#include "base/ZuMemoryFile.h"

namespace {

class ZuFileTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so each has its own dir; a fatal failure here
    // keeps the test body from running without a usable folder.
    void SetUp() override { ASSERT_TRUE(dir.Ok()); }
    ScratchDir dir;
};

// The same four bytes on disk and in memory: both honour the swap flag.
TEST_F(ZuFileTest, IntegerReadsTakeTheFileByteOrderAndSwapOnRequest)
{
    const std::string bytes("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 12);
    dir.WriteBytes("order.bin", bytes);
    // The memory file works directly on a writable buffer, so it gets a copy instead of the const
    // string's storage.
    char memory[12];
    std::memcpy(memory, bytes.data(), sizeof memory);

    ZuFile disk;
    ASSERT_TRUE(disk.Open(dir.Path("order.bin").c_str(), "rb"));
    ZuMemoryFile mem;
    ASSERT_TRUE(mem.SetBuffer(memory, sizeof memory));

    // The twelve bytes are used up as 4 + 4 + 2 + 2, with swapping off, on, on, off. On a
    // little-endian machine 01 02 03 04 reads as 0x04030201 unswapped, while 05 06 07 08 swapped
    // gives 0x05060708. The final Tell of 12 shows that each read advanced by exactly its own
    // size.
    for (ZuFile* file : {&disk, static_cast<ZuFile*>(&mem)})
    {
        SCOPED_TRACE(file == &disk ? "disk" : "memory");
        int i = 0;
        EXPECT_EQ(file->ReadInt(&i, false), 0x04030201);
        EXPECT_EQ(i, 0x04030201);
        unsigned int u = 0;
        EXPECT_EQ(file->ReadUInt(&u, true), 0x05060708u);
        EXPECT_EQ(u, 0x05060708u);
        short s = 0;
        EXPECT_EQ(file->ReadShort(&s, true), 0x090a);
        unsigned short us = 0;
        EXPECT_EQ(file->ReadUShort(&us, false), 0x0c0bu);
        EXPECT_EQ(file->Tell(), 12);
    }
}

TEST_F(ZuFileTest, FailedDiskReadKeepsTheValue)
{
    dir.WriteBytes("short.bin", std::string("\x01\x02\x03", 3));
    ZuFile file;
    ASSERT_TRUE(file.Open(dir.Path("short.bin").c_str(), 0, false));
    // Three bytes cannot fill an int, so the call falls back on the number the caller passed in.
    int value = 0x11223344;
    EXPECT_EQ(file.ReadInt(&value, false), 0x11223344);
    EXPECT_EQ(value, 0x11223344);
    // Only the returned copy is swapped: 0x11223344 comes back as 0x44332211 while value itself
    // stays as it was.
    EXPECT_EQ(file.ReadInt(&value, true), 0x44332211);
    EXPECT_EQ(value, 0x11223344);
    // The short reads ran into the end of the file, which sets the end state; a char read there
    // also hands back the caller's value.
    EXPECT_TRUE(file.IsEndOfFile());
    char c = 'x';
    EXPECT_EQ(file.ReadChar(&c), 'x');
}

TEST_F(ZuFileTest, ModeNumbersPickTheStreamModes)
{
    std::string name = dir.Path("modes.txt");
    dir.WriteBytes("modes.txt", "old contents");
    ZuFile file;
    // 2 without text is "w+b": empties the file and reads back what it wrote.
    ASSERT_TRUE(file.Open(name.c_str(), 2, false));
    EXPECT_EQ(file.Write("abc", 3), 3);
    // A C stream opened for both directions needs a reposition between a write and a read; this
    // one also returns to the first byte.
    file.SetPosition(0);
    // Zero-filled, so the three bytes read are followed by a terminator for the string comparison.
    // Asking for eight yields a short count, not a failure.
    char back[8] = {};
    EXPECT_EQ(file.Read(back, 8), 3);
    EXPECT_STREQ(back, "abc");
    EXPECT_TRUE(file.Close());

    ASSERT_TRUE(file.Open(name.c_str(), 3, false));   // "ab" appends
    EXPECT_EQ(file.Write("de", 2), 2);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(dir.ReadBytes("modes.txt"), "abcde");

    ASSERT_TRUE(file.Open(name.c_str(), 0, true));    // "rt" reads and cannot write
    EXPECT_EQ(file.Write("x", 1), 0);
    EXPECT_TRUE(file.Close());

    ASSERT_TRUE(file.Open(name.c_str(), 1, false));   // "wb" empties
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(dir.ReadBytes("modes.txt"), "");

    // Valid mode numbers run from 0 to 3, so these are the neighbours on either side. The object
    // must stay closed but still record the name it was given.
    for (int bad : {-1, 4})
    {
        EXPECT_FALSE(file.Open(name.c_str(), bad, false));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.GetFileName(), name.c_str());
    }
    // A valid mode on a missing file also fails and also replaces the recorded name, so a caller
    // can still ask which file was meant.
    EXPECT_FALSE(file.Open(dir.Path("missing").c_str(), 0, false));
    EXPECT_EQ(file.GetFileName(), dir.Path("missing").c_str());
}

TEST_F(ZuFileTest, ClosedFileDoesNothing)
{
    ZuFile file;
    char buffer[4] = {'k', 0, 0, 0};
    int value = 5;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Read(buffer, 4), 0);
    EXPECT_EQ(file.ReadString(buffer, 4), nullptr);
    // A closed file returns 0 here, unlike a failed read on an open disk file, which returns the
    // caller's value; in both cases the variable is untouched.
    EXPECT_EQ(file.ReadInt(&value, true), 0);
    EXPECT_EQ(file.Write("ab", 2), 0);
    EXPECT_EQ(file.Tell(), 0);
    // Zero would mean success for a seek or a truncation, so these report -1, while the counting
    // calls report 0.
    EXPECT_EQ(file.Seek(0, 0), -1);
    EXPECT_EQ(file.IsError(), 0);
    EXPECT_FALSE(file.IsEndOfFile());
    EXPECT_EQ(file.Truncate(0), -1);
    EXPECT_FALSE(file.Close());
    // Printf gives no result to check; the call only has to return without a stream behind it.
    file.Printf("%d", 1);
    EXPECT_EQ(buffer[0], 'k');
    EXPECT_EQ(value, 5);
}

TEST_F(ZuFileTest, NamesLongerThanTheLimitAreRefusedNotCut)
{
    struct Case
    {
        std::string name;
        bool fits;
    };
    const std::string e = "\xc3\xa9";           // one UTF-16 unit, two bytes
    const std::string clef = "\xf0\x9d\x84\x9e";  // a surrogate pair, four bytes
    // The limit is 1023 UTF-16 units, not bytes. So 1023 accented letters fit although they take
    // 2046 bytes, 1021 letters plus a surrogate pair make 1023 and fit, and 1022 plus the pair
    // make 1024 and do not.
    const Case cases[] = {
        {std::string(1023, 'a'), true},
        {std::string(1024, 'a'), false},
        {[&] { std::string s; for (int i = 0; i < 1023; ++i) s += e; return s; }(), true},
        {[&] { std::string s(1021, 'a'); return s + clef; }(), true},
        {[&] { std::string s(1022, 'a'); return s + clef; }(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZuFileNameFits(c.name.c_str()), c.fits) << c.name.size();
    EXPECT_FALSE(ZuFileNameFits(static_cast<const char*>(nullptr)));
    // The explicit length keeps the zero byte inside the string, where a system call would stop
    // reading the name.
    EXPECT_FALSE(ZuFileNameFits(ZuString("a\0b", 3)));
    EXPECT_FALSE(ZuFileNameFits(ZuString(static_cast<const char*>(nullptr))));

    // Padding with "./" keeps the path valid; cut at the limit it would name "targe".
    std::string prefix = dir.Root() + "/";
    // The room left for padding once the prefix and the six letters of "target" are taken from
    // 1024.
    std::size_t n = 1024 - prefix.size() - 6;
    // Each "./" takes two characters, so an odd n needs one more; a doubled slash still names the
    // same folder.
    std::string pad = n % 2 ? "/" : "";
    for (std::size_t i = 0; i < n / 2; ++i)
        pad += "./";
    std::string tooLong = prefix + pad + "target";
    ASSERT_EQ(tooLong.size(), 1024u);
    ZuFile file;
    EXPECT_FALSE(file.Open(tooLong.c_str(), "wb"));
    // An empty folder shows that no file was made under a shortened name either.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Root()));
    // Dropping the first padding character gives 1023 and still a valid path, whether it was the
    // extra slash or the dot of the first "./".
    std::string fits = prefix + pad.substr(1) + "target";
    ASSERT_EQ(fits.size(), 1023u);
    EXPECT_TRUE(file.Open(fits.c_str(), "wb"));
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(dir.Exists("target"));
    // The longer path leads to the file that now exists, so the refusal is about its length and
    // not about a missing file.
    EXPECT_EQ(ZuRemoveFile(ZuString(tooLong.c_str())), -1);
    EXPECT_TRUE(dir.Exists("target"));
}

TEST_F(ZuFileTest, LinesAndFormattedText)
{
    ZuFile file;
    ASSERT_TRUE(file.Open(dir.Path("text").c_str(), "w+b"));
    file.Printf("%s=%d\n%s", "width", 42, "tail");
    std::string huge(20000, 'z');
    file.Printf("%s", huge.c_str());
    // "width=42" with its line end is 9 bytes and "tail" is 4. The long text is cut to the format
    // buffer less its terminator, so the sum holds only while ZuFileFormatSize is at most 20001.
    EXPECT_EQ(file.Tell(), 9 + 4 + ZuFileFormatSize - 1);
    file.SetPosition(0);
    char line[16];
    // The line end is kept in the result, which lets a caller tell a whole line from a cut one.
    EXPECT_STREQ(file.ReadString(line, sizeof line), "width=42\n");
    // A size of 5 leaves room for four characters and the terminator, so the read stops before the
    // z's that follow on the same line.
    EXPECT_STREQ(file.ReadString(line, 5), "tail");
    EXPECT_TRUE(file.Close());
}

TEST_F(ZuFileTest, SeekOriginsAndSixtyFourBitPositions)
{
    ZuFile file;
    ASSERT_TRUE(file.Open(dir.Path("big").c_str(), "w+b"));
    ASSERT_EQ(file.Write("0123456789", 10), 10);
    // From the end the offset is added: 10 - 4 = 6. The next seek counts from there: 6 - 2 = 4.
    EXPECT_EQ(file.Seek(2, -4), 0);
    EXPECT_EQ(file.Tell(), 6);
    EXPECT_EQ(file.Seek(1, -2), 0);
    EXPECT_EQ(file.Tell(), 4);
    EXPECT_EQ(file.Seek(7, 3), 0);   // unknown origins count from the start
    EXPECT_EQ(file.Tell(), 3);
    EXPECT_EQ(file.Seek(0, -1), -1);

    // This is 5,368,709,123, beyond 32 bits; a position cut to 32 bits would come out as
    // 1,073,741,827.
    const std::int64_t big = (std::int64_t(5) << 30) + 3;
    // Truncate can also lengthen a file, and a sparse one takes up little space; a file system
    // that cannot do it ends the test here.
    if (file.Truncate(big) != 0)
        GTEST_SKIP() << "no sparse 5 GiB file here";
    EXPECT_EQ(file.Seek(2, 0), 0);
    EXPECT_EQ(file.Tell(), big);
    // Writing the last byte must leave the position exactly at the end, past the 4 GiB mark.
    EXPECT_EQ(file.SetPosition(big - 1), 0);
    EXPECT_EQ(file.Write("!", 1), 1);
    EXPECT_EQ(file.Tell(), big);
    // Shrinking leaves the stream's position to be set anew, so the next seek goes to the end and
    // finds it at 4.
    EXPECT_EQ(file.Truncate(4), 0);
    EXPECT_EQ(file.Seek(2, 0), 0);
    EXPECT_EQ(file.Tell(), 4);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(dir.ReadBytes("big"), "0123");
}

TEST_F(ZuFileTest, CloseReportsAFailedFlush)
{
    ZuFile file;
    // Linux accepts an open of this device but fails writes to it for lack of space.
    if (!file.Open("/dev/full", "wb"))
        GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(file.Write("buffered", 8), 8);   // only reaches the stream's buffer
    // The flush happens in Close, so a full count from Write does not prove that the bytes
    // arrived; callers have to check this result.
    EXPECT_FALSE(file.Close());
}

TEST_F(ZuFileTest, RemoveAndRename)
{
    dir.WriteBytes("a", "x");
    EXPECT_EQ(ZuRenameFile(ZuString(dir.Path("a").c_str()), ZuString(dir.Path("b").c_str())), 0);
    EXPECT_FALSE(dir.Exists("a"));
    EXPECT_EQ(dir.ReadBytes("b"), "x");
    // The first rename took "a" away, so there is no source left.
    EXPECT_NE(ZuRenameFile(ZuString(dir.Path("a").c_str()), ZuString(dir.Path("c").c_str())), 0);
    EXPECT_EQ(ZuRemoveFile(ZuString(dir.Path("b").c_str())), 0);
    EXPECT_EQ(ZuRemoveFile(ZuString(dir.Path("b").c_str())), -1);
    // A zero byte inside would make the system see the folder's own name.
    std::string cut = dir.Root() + std::string("\0/b", 3);
    // The length is passed along so that the zero byte and "/b" get into the string; a plain C
    // string would end before them.
    EXPECT_EQ(ZuRemoveFile(ZuString(cut.data(), static_cast<int>(cut.size()))), -1);
    // The folder is empty by now, so a removal that was given its name could succeed.
    EXPECT_TRUE(std::filesystem::exists(dir.Root()));
}

TEST_F(ZuFileTest, CreateNewNeitherOverwritesNorFollowsLinks)
{
    ZuFile file;
    ASSERT_TRUE(file.CreateNew(dir.Path("new").c_str()));
    EXPECT_EQ(file.Write("abc", 3), 3);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(dir.ReadBytes("new"), "abc");
    // A file, a link to a file and a link to nothing are all refused.
    EXPECT_FALSE(file.CreateNew(dir.Path("new").c_str()));
    EXPECT_FALSE(file.IsOpen());
    std::filesystem::create_symlink(dir.Path("new"), dir.Path("link"));
    EXPECT_FALSE(file.CreateNew(dir.Path("link").c_str()));
    // Plain creation through a dangling link would make the file it points to, so the check below
    // looks for that file as well.
    std::filesystem::create_symlink(dir.Path("nowhere"), dir.Path("dangling"));
    EXPECT_FALSE(file.CreateNew(dir.Path("dangling").c_str()));
    EXPECT_FALSE(dir.Exists("nowhere"));
    EXPECT_EQ(dir.ReadBytes("new"), "abc");
}

// By the permission bits of the user's own class, whatever rights the user
// has beyond them; only a regular file.
TEST_F(ZuFileTest, WritableRegularGoesByTheBitsOfTheUsersClass)
{
    struct Case
    {
        // With 0466 the group and others may write but the owner may not. The user owns the file,
        // so the owner's bits alone decide and the answer is false.
        mode_t mode;
        bool writable;
    } cases[] = {{0644, true}, {0444, false}, {0466, false}};
    for (const Case& c : cases) {
        // The trace prints the mode in decimal, so 0444 shows up as 292.
        SCOPED_TRACE(c.mode);
        dir.WriteBytes("file", "x");
        ASSERT_EQ(chmod(dir.Path("file").c_str(), c.mode), 0);
        ZuFile file;
        ASSERT_TRUE(file.Open(dir.Path("file").c_str(), "rb"));
        // The stream is open for reading only, so the answer comes from the file's permissions and
        // not from the open mode.
        EXPECT_EQ(file.IsWritableRegular(), c.writable);
        file.Close();
        EXPECT_FALSE(file.IsWritableRegular());
        // Gives the write permission back, or the next round could not rewrite the same file as an
        // ordinary user.
        chmod(dir.Path("file").c_str(), 0644);
    }
    std::string fifo = dir.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    ZuFile pipe;
    ASSERT_TRUE(pipe.Open(fifo.c_str(), "r+b"));  // a FIFO opened both ways does not block
    EXPECT_FALSE(pipe.IsWritableRegular());
    ZuFile device;
    ASSERT_TRUE(device.Open("/dev/null", "r+b"));
    EXPECT_FALSE(device.IsWritableRegular());
    char buffer[4] = {};
    ZuMemoryFile memory;
    ASSERT_TRUE(memory.SetBuffer(buffer, sizeof buffer));
    EXPECT_FALSE(memory.IsWritableRegular());
}

TEST(ZuSwapBytesTest, ReversesEachForm)
{
    EXPECT_EQ(ZuSwapBytes16(static_cast<unsigned short>(0x1234)), 0x3412);
    // Signed forms swap by their bits: 255 becomes 0xff00, which as a short is -256, hence the
    // cast on the expected value.
    EXPECT_EQ(ZuSwapBytes16(static_cast<short>(0x00ff)), static_cast<short>(0xff00));
    EXPECT_EQ(ZuSwapBytes32(0x12345678u), 0x78563412u);
    EXPECT_EQ(ZuSwapBytes32(static_cast<int>(0x000000ff)), static_cast<int>(0xff000000u));
}

}  // namespace

TEST_F(ZuFileTest, AReplacingFileTakesTheNameOnlyWhenCommittedWhole)
{
    const std::string target = dir.Path("scene.txt");
    dir.WriteBytes("scene.txt", "old");
    {
        // Closed or destroyed without a commit: the temporary goes.
        ZuFile file;
        // The "+" in the mode allows the new bytes to be read back before they are committed.
        ASSERT_TRUE(file.CreateReplacing(target.c_str(), "w+b"));
        EXPECT_EQ(file.Write("new bytes", 9), 9);
        EXPECT_EQ(file.SetPosition(0), 0);
        char back[4] = {};
        EXPECT_EQ(file.Read(back, 3), 3);
        EXPECT_STREQ(back, "new");
        // The two names are the target and the temporary beside it; the target keeps its old
        // contents all the while.
        EXPECT_EQ(FolderNames(dir.Root()).size(), 2u);
        EXPECT_EQ(dir.ReadBytes("scene.txt"), "old");
        EXPECT_TRUE(file.Close());
        // This one is left open, so the destructor at the end of the scope has to discard the
        // temporary.
        ASSERT_TRUE(file.CreateReplacing(target.c_str(), "wb"));
        EXPECT_EQ(file.Write("x", 1), 1);
    }
    EXPECT_EQ(dir.ReadBytes("scene.txt"), "old");
    EXPECT_EQ(FolderNames(dir.Root()), std::vector<std::string>{"scene.txt"});

    ZuFile file;
    ASSERT_TRUE(file.CreateReplacing(target.c_str(), "wb"));
    EXPECT_EQ(file.Write("new", 3), 3);
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(dir.ReadBytes("scene.txt"), "new");
    EXPECT_EQ(FolderNames(dir.Root()), std::vector<std::string>{"scene.txt"});
    // The mask can only be read by setting it, so it is put back at once; it belongs to the whole
    // process.
    mode_t mask = umask(022);
    umask(mask);
    struct stat status;
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    // With a mask of 022, for example, this is 0644.
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << "the permissions of a new file, not of a temporary";

    // A full disk: nothing replaced, nothing left, and the cause known.
    {
        FileSizeLimit full(2);
        ASSERT_TRUE(file.CreateReplacing(target.c_str(), "wb"));
        // The result is not checked, since the 21 bytes may only reach the buffer; the limit makes
        // itself felt at the commit.
        file.Write("longer than the limit", 21);
        EXPECT_FALSE(file.Commit());
    }
    // Asked after the limit is lifted, so the cause must have been remembered and not looked up
    // again.
    EXPECT_TRUE(file.IsOutOfSpace());
    EXPECT_EQ(dir.ReadBytes("scene.txt"), "new");
    EXPECT_EQ(FolderNames(dir.Root()), std::vector<std::string>{"scene.txt"});
    ASSERT_TRUE(file.CreateReplacing(target.c_str(), "wb"));
    EXPECT_FALSE(file.IsOutOfSpace()) << "until the next open";
    file.Close();
}

TEST_F(ZuFileTest, AReplacingFileRefusesWhatCouldNotBeWrittenInPlace)
{
    std::filesystem::create_directory(dir.Path("folder"));
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.Path("locked"));
    dir.WriteBytes("locked/kept", "kept");
    dir.WriteBytes("readonly", "kept");
    chmod(dir.Path("readonly").c_str(), 0444);
    ZuFile file;
    // A file marked read-only stays so, for root too.
    for (const char* name : {"folder", "fifo", "missing/x", "readonly"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(file.CreateReplacing(dir.Path(name).c_str(), "wb"));
    }
    EXPECT_FALSE(file.CreateReplacing(dir.Path("x").c_str(), "rb")) << "only a mode that writes";
    {
        // Replacing an existing file needs a new entry in its folder just as creating one does, so
        // both names are refused while the folder is locked.
        ReadOnlyFolder locked(dir.Root(), dir.Path("locked"));
        EXPECT_FALSE(file.CreateReplacing(dir.Path("locked/kept").c_str(), "wb"));
        EXPECT_FALSE(file.CreateReplacing(dir.Path("locked/new").c_str(), "wb"));
    }
    EXPECT_EQ(FolderNames(dir.Path("locked")), std::vector<std::string>{"kept"});
    EXPECT_EQ(dir.ReadBytes("readonly"), "kept");
    // The extra parentheses keep the commas of the list from splitting the macro's arguments.
    EXPECT_EQ(FolderNames(dir.Root()), (std::vector<std::string>{"fifo", "folder", "locked", "readonly"}));
}
