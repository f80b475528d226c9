/*
 * Checks how ZuMox opens a file, finds and verifies its sections, guards them with a password or
 * cipher, and changes them on disk. Most cases write a file through ZuMox itself, alter a few
 * bytes where damage is wanted, and read the result from memory or from a scratch folder. Sections
 * and ExpectSections belong together: the first numbers the sections it writes, the second walks
 * them in file order and expects those numbers. The cases on failed or undone updates compare the
 * file on disk byte by byte with what it was before.
 */
#include "io/ZuMox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "FileSizeLimit.h"
#include "MoxFixture.h"
#include "base/ZuPath.h"

using moxsdk_2005_08_beta1::ZuMox;
using namespace moxtest;
namespace fmt = moxsdk_2005_08_beta1;

namespace {

// Makes the writer of one section: its number, by which a reader can tell it from the others, and
// a nested block, so that each section also has a level to enter and leave. The index is captured
// by value because the writer runs only later, when the file is made.
SectionWriter Section(int index)
{
    return [index](ZuMox& mox) {
        mox.WriteIntField("Index", index);
        mox.BeginField("Block");
        mox.OpenFieldBlock();
        mox.WriteStringField("Inside", "yes");
        mox.EndFieldBlock();
    };
}

// Index runs from 0 to count - 1 in file order, which is what ExpectSections looks for.
FileRecipe Sections(int count, bool encrypted = false)
{
    FileRecipe recipe;
    recipe.encrypted = encrypted;
    for (int i = 0; i < count; ++i)
        recipe.sections.push_back(Section(i));
    return recipe;
}

// Reads back what Sections(count) wrote. No section may be open at the call, since the loop opens
// section 0 itself, and none is open afterwards. A failed ASSERT leaves only this function; the
// calling test goes on.
void ExpectSections(ZuMox& mox, int count)
{
    ASSERT_EQ(mox.GetSectionCount(), count);
    // The first section is not an appended one: three sections give 2, a single one gives 0.
    EXPECT_EQ(mox.GetAppendedSectionCount(), count > 1 ? count - 1 : 0);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        // Appended sections have their own count from 0, so section 2 is opened as appended
        // section 1, while GetCurrentSection and GetSectionVersion use the number in the whole
        // file.
        ASSERT_TRUE(i == 0 ? mox.OpenFirstSection() : mox.OpenAppendedSection(i - 1)) << mox.GetErrorText();
        EXPECT_EQ(mox.GetCurrentSection(), i);
        EXPECT_EQ(mox.GetSectionVersion(i), 6000);
        EXPECT_EQ(mox.ReadFieldInt("Index", -1), i);
        ASSERT_TRUE(mox.FindField("Block"));
        ASSERT_TRUE(mox.EnterFieldBlock());
        EXPECT_STREQ(mox.ReadFieldString("Inside", ""), "yes");
        mox.LeaveFieldBlock();
        mox.FinishSection();
        // -1 means that no section is open.
        EXPECT_EQ(mox.GetCurrentSection(), -1);
    }
}

// Replaces the first occurrence of from by to (same length).
std::string Patch(std::string bytes, const std::string& from, const std::string& to, std::size_t after = 0)
{
    // The search starts at after, which lets a caller skip an earlier section. A pattern that is
    // not found, or differs in length from its replacement, gives an empty string. An empty file
    // fails to open with eErrorFileNotOpened, so a patch that missed does not pass for the damage
    // a test wanted.
    std::size_t at = bytes.find(from, after);
    if (at == std::string::npos || from.size() != to.size())
        return std::string();
    bytes.replace(at, from.size(), to);
    return bytes;
}

TEST(ZuMoxSections, ThreeSectionsAreListedInFileOrder)
{
    ScratchDir dir;
    std::string bytes = WriteFile(dir, Sections(3));
    ASSERT_FALSE(bytes.empty());
    // Every section end finishes on a multiple of 16.
    EXPECT_EQ(bytes.size() % 16, 0u);
    MemoryMox file(bytes);
    // With false the file is opened but no section is, which leaves OpenFirstSection to
    // ExpectSections. Open() without arguments goes straight into section 0.
    ASSERT_TRUE(file.Open(false));
    ExpectSections(file.mox, 3);
    // Section 0's index is kept between openings.
    ASSERT_TRUE(file.mox.OpenFirstSection());
    // Section 0 is already open, so a second opening fails. It sets no error and leaves the open
    // section readable, as the next two checks show.
    EXPECT_FALSE(file.mox.OpenFirstSection());
    EXPECT_EQ(file.mox.GetErrorCode(), -1);
    EXPECT_EQ(file.mox.ReadFieldInt("Index", -1), 0);
}

TEST(ZuMoxSections, TenThousandSectionsAreListedInFileOrder)
{
    // The table is built from the last footer back to the first.
    ScratchDir dir;
    std::string bytes = WriteFile(dir, Sections(10000));
    ASSERT_FALSE(bytes.empty());
    MemoryMox file(bytes);
    ASSERT_TRUE(file.Open(false));
    ExpectSections(file.mox, 10000);
}

TEST(ZuMoxSections, SectionIndexesOutsideTheFileAreRefused)
{
    ScratchDir dir;
    MemoryMox file(WriteFile(dir, Sections(1)));
    ASSERT_TRUE(file.Open(false));
    // Index 0 would be the second section, which this file lacks. An appended index i means
    // section i + 1, so -1 would land on section 0 if only the sum were checked.
    for (int index : {0, 5, -1, -2}) {
        // Cleared in each round, so that the code and text seen below come from this index.
        file.mox.GetError()->Clear();
        EXPECT_FALSE(file.mox.OpenAppendedSection(index));
        EXPECT_EQ(file.mox.GetErrorCode(), ZuMox::eErrorSectionDoesNotExist);
        EXPECT_STREQ(file.mox.GetErrorText(), "Section does not exist");
    }
    // Only section 0 exists; a number on either side of it gives version 0.
    EXPECT_EQ(file.mox.GetSectionVersion(-1), 0);
    EXPECT_EQ(file.mox.GetSectionVersion(1), 0);
}

TEST(ZuMoxSections, DamagedLastFooterLeavesOnlyTheFirstSection)
{
    ScratchDir dir;
    std::string bytes = WriteFile(dir, Sections(3));
    // Flips one bit inside the last footer. The section table is built from that footer backwards,
    // so both appended sections are lost, yet the file still opens.
    bytes[bytes.size() - 3] ^= 0x40;
    MemoryMox file(bytes);
    ASSERT_TRUE(file.Open(false));
    EXPECT_EQ(file.mox.GetSectionCount(), 1);
    // Its top level still ends where it always did.
    ASSERT_TRUE(file.mox.OpenFirstSection()) << file.mox.GetErrorText();
    EXPECT_EQ(file.mox.ReadFieldInt("Index", -1), 0);
}

TEST(ZuMoxSections, FooterVersionZeroReadsAs4000)
{
    ScratchDir dir;
    std::string bytes = WriteFile(dir, Sections(2));
    // The last footer's section block: distance, then the version word.
    std::size_t block = bytes.size() - fmt::ZuMoxFooterSize;
    // Makes sure the version word really is at block + 4 before it is overwritten.
    ASSERT_EQ(bytes.compare(block + 4, 4, Int32(6000)), 0);
    bytes.replace(block + 4, 4, Int32(0));
    MemoryMox file(bytes);
    ASSERT_TRUE(file.Open(false));
    // A zero word stands for 4000, and only for the section this footer belongs to; section 0
    // keeps its 6000.
    EXPECT_EQ(file.mox.GetSectionVersion(1), 4000);
    EXPECT_EQ(file.mox.GetSectionVersion(0), 6000);
}

TEST(ZuMoxOpen, BinaryHeaderDetection)
{
    ScratchDir dir;
    std::string bytes = WriteFile(dir, Sections(1));
    std::string upper = bytes;
    // The magic is recognised in capitals too. The cast matters because toupper is undefined for
    // negative char values.
    for (int i = 0; i < fmt::ZuMoxBinaryMagicSize; ++i)
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
    MemoryMox capitals(upper);
    EXPECT_TRUE(capitals.Open()) << capitals.mox.GetErrorText();

    std::string marked = bytes;
    // The magic itself is intact, but a 1 in the byte right behind it is enough to have the file
    // refused.
    marked[fmt::ZuMoxBinaryMagicSize] = 1;
    MemoryMox notBinary(marked);
    EXPECT_FALSE(notBinary.Open());
    EXPECT_EQ(notBinary.mox.GetErrorCode(), ZuMox::eErrorCorrupted);
    // The text ends in a space because the path follows it, and a file in memory has none.
    EXPECT_STREQ(notBinary.mox.GetErrorText(), "File is corrupted ");
}

TEST(ZuMoxOpen, ErrorsCarryTheirTexts)
{
    ScratchDir dir;
    ZuMox mox;
    std::string missing = dir.Path("missing");
    EXPECT_FALSE(mox.FileOpen(missing.c_str(), false, true, nullptr));
    EXPECT_EQ(mox.GetErrorCode(), ZuMox::eErrorFileNotOpened);
    // The path was given without an extension; the message names it with the one that was added.
    EXPECT_EQ(std::string(mox.GetErrorText()), "Unable to open file " + missing + ".mox");

    dir.WriteBytes("text.mox", "just some text\nand more\n");
    mox.GetError()->Clear();
    EXPECT_FALSE(mox.FileOpen(dir.Path("text.mox").c_str(), false, true, nullptr));
    EXPECT_EQ(mox.GetErrorCode(), ZuMox::eErrorCorrupted);
    EXPECT_EQ(std::string(mox.GetErrorText()), "File is corrupted " + dir.Path("text.mox"));
    // Opened directly, such a file is ascii of version 1000.
    mox.GetError()->Clear();
    EXPECT_TRUE(mox.FileOpenDirect(dir.Path("text.mox").c_str(), false, false, nullptr));
    EXPECT_FALSE(mox.IsBinary());
    EXPECT_EQ(mox.GetVersion(), 1000);

    // No bytes at all count as a file that cannot be opened, not as a corrupted one.
    MemoryMox empty("");
    EXPECT_FALSE(empty.Open());
    EXPECT_EQ(empty.mox.GetErrorCode(), ZuMox::eErrorFileNotOpened);
    EXPECT_STREQ(empty.mox.GetErrorText(), "Unable to open file ");
}

TEST(ZuMoxOpen, AsciiHeaderLinesGiveTheVersion)
{
    // The numbers fit major * 1000, plus the last digit of the minor * 100, plus the last two
    // digits of the revision: 5.12.345 gives 5000 + 200 + 45 = 5245. Three short Pictrum numbers
    // have values of their own: 4.5 gives 4050, 2.7 gives 2001 and 1.5 gives 1000, while 4.7 and
    // 4.5.0 follow the sum.
    const struct
    {
        const char* line;
        // -1 marks a line that is refused as corrupted; 7000 and above, one that is understood but
        // not supported.
        int version;
    } cases[] = {
        {"; MOX 6.0.0 project file\n", 6000},   {"; MOX 5.8.0 Project File\n", 5800},
        {"; Pictrum 4.5 project file\n", 4050}, {"; Pictrum 2.7 project file\n", 2001},
        {"; MOX 7.1 project file\n", 7100},     {"; MOX 6.0.0 project\n", -1},
        {"; MOX 5.8 project file\r\n", 5800},    {"; Pictrum 1.5 project file\r\n", 1000},
        {"; Pictrum 4.7 project file\n", 4700}, {"; Pictrum 4.5.0 project file\n", 4500},
        {"; MOX 5.12.345 project file\n", 5245},
        {"# MOX 6.0.0 project file\n", -1},     {"; MOX 6,0,0 project file\n", -1},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        dir.WriteBytes("h.mox", c.line);
        ZuMox mox;
        bool opened = mox.FileOpen(dir.Path("h.mox").c_str(), false, false, nullptr);
        if (c.version < 0) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(mox.GetErrorCode(), ZuMox::eErrorCorrupted);
        } else if (c.version >= 7000) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(mox.GetErrorCode(), ZuMox::eErrorVersionNotSupportedYet);
            // The version stays readable although the file was refused.
            EXPECT_EQ(mox.GetSectionVersion(0), c.version);
        } else {
            EXPECT_TRUE(opened) << mox.GetErrorText();
            EXPECT_EQ(mox.GetVersion(), c.version);
            EXPECT_FALSE(mox.IsBinary());
        }
    }
}

TEST(ZuMoxOpen, VersionsAboveSixAreRefused)
{
    ScratchDir dir;
    std::string bytes = WriteFile(dir, Sections(1));
    // A field starts with the length of its name, the name and a type code: 1 + 10 + 1 = 12 bytes
    // here. Int32 adds the value behind them, so only the version field can match.
    std::string field("\x0AMOXVersionI", 12);
    for (int version : {7000, 12345}) {
        MemoryMox file(Patch(bytes, field + Int32(6000), field + Int32(version)));
        EXPECT_FALSE(file.Open());
        EXPECT_EQ(file.mox.GetErrorCode(), ZuMox::eErrorVersionNotSupportedYet);
        // The text splits the number into thousands, the hundreds digit and the last two digits:
        // 12345 becomes 12.3.45, and 7000 becomes 7.0.0 without padding.
        std::string text = version == 7000 ? "7.0.0" : "12.3.45";
        EXPECT_EQ(std::string(file.mox.GetErrorText()), "MOX file version " + text + " is not supported in this product");
        EXPECT_EQ(file.mox.GetSectionVersion(0), version);
        // The version is known, but the contents of a refused file stay closed.
        EXPECT_FALSE(file.mox.OpenFirstSection());
    }
    // The header's version word counts when there is no header extension.
    std::string bare = bytes.substr(0, fmt::ZuMoxBinaryHeaderSize);
    // The version word is the last four bytes of the binary header.
    bare.replace(fmt::ZuMoxBinaryHeaderSize - 4, 4, Int32(8000));
    // A record header of zeros is the null record that ends a level, so no header extension
    // follows to give another version.
    bare += std::string(fmt::ZuMoxRecordHeaderSize, '\0');
    MemoryMox old(bare);
    EXPECT_FALSE(old.Open());
    EXPECT_EQ(std::string(old.mox.GetErrorText()), "MOX file version 8.0.0 is not supported in this product");
}

TEST(ZuMoxHeaderExtension, FieldsFollowTheHeaderVersion)
{
    ScratchDir dir;
    ZuMox writer;
    ZuMoxHeaderInfo out;
    out.m_cameraResolutionPresent = true;
    out.m_cameraName = "Producer Perspective";
    out.m_cameraResolutionMode = "Fixed Resolution";
    out.m_cameraResolutionWidth = 640;
    out.m_cameraResolutionHeight = 480;
    // Two versions go into the file: the header word gets 3000, while the MOXVersion field keeps
    // 5800, and that is what GetVersion returns below.
    out.m_version = 5800;
    // A fixed time, so that the year and millisecond read back can be compared with known values.
    writer.SetCreationTime(FixedTime());
    ASSERT_TRUE(writer.FileCreateAt(dir.Path("h.mox").c_str(), true, false, &out));
    writer.FileClose();
    std::string bytes = dir.ReadBytes("h.mox");
    // Versions before 6000 are written as 3000 in the header word.
    EXPECT_EQ(bytes.compare(fmt::ZuMoxBinaryHeaderSize - 4, 4, Int32(3000)), 0);

    // 1 byte of length, 16 of name and 1 of type code make the 18 bytes; the explicit size keeps
    // the literal exact.
    std::string field("\x10MOXHeaderVersionI", 18);
    const struct
    {
        int headerVersion;
        // Which parts the reader is expected to take at this header version. The fields stay in
        // the file in all four cases; only the number changes. The camera is read from 1001 on,
        // the time stamp from 1002 on.
        bool camera, stamp;
    } cases[] = {{1003, true, true}, {1002, true, true}, {1001, true, false}, {1000, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headerVersion);
        MemoryMox file(Patch(bytes, field + Int32(1003), field + Int32(c.headerVersion)));
        ZuMoxHeaderInfo in;
        // Both flags start as true, so a false afterwards was set by the reader and is not just
        // the initial value.
        in.m_cameraResolutionPresent = in.m_timeStampPresent = true;
        ASSERT_TRUE(file.Open(true, &in)) << file.mox.GetErrorText();
        EXPECT_EQ(file.mox.GetVersion(), 5800);
        EXPECT_EQ(in.m_cameraResolutionPresent, c.camera);
        EXPECT_EQ(in.m_timeStampPresent, c.stamp);
        if (c.camera) {
            EXPECT_STREQ(in.m_cameraName, "Producer Perspective");
            EXPECT_STREQ(in.m_cameraResolutionMode, "Fixed Resolution");
            EXPECT_EQ(in.m_cameraResolutionWidth, 640);
            EXPECT_EQ(in.m_cameraResolutionHeight, 480);
        }
        if (c.stamp) {
            EXPECT_EQ(in.m_creationTime.year, 2005);
            EXPECT_EQ(in.m_creationTime.millisecond, 250);
            EXPECT_STREQ(in.m_creator, fmt::ZuMoxCreatorText);
        } else
            EXPECT_STREQ(in.m_creator, "");
    }

    // Without "MOXVersion" the version is 0; the header extension is not a field of the section.
    MemoryMox noVersion(Patch(bytes, "\x0AMOXVersionI", "\x0AMOXVersioxI"));
    ASSERT_TRUE(noVersion.Open());
    EXPECT_EQ(noVersion.mox.GetVersion(), 0);
    EXPECT_FALSE(noVersion.mox.FindField("MOXHeaderExtension"));

    // The literal is split behind the escape because E is a hex digit and would be taken into
    // \x0E. Type 0 is what a plain file holds; 2 is refused as not supported, not as damage.
    MemoryMox badEncryption(Patch(bytes, std::string("\x0E" "EncryptionTypeI", 16) + Int32(0),
                                  std::string("\x0E" "EncryptionTypeI", 16) + Int32(2)));
    EXPECT_FALSE(badEncryption.Open());
    EXPECT_EQ(badEncryption.mox.GetErrorCode(), ZuMox::eErrorVersionNotSupportedYet);
    EXPECT_STREQ(badEncryption.mox.GetErrorText(), "Encryption type is not supported");
}

TEST(ZuMoxFileId, SectionsWhoseIdsDoNotMatchAreRefused)
{
    ScratchDir dir;
    std::string bytes = WriteFile(dir, Sections(2));
    // The section fields, each behind its name length.
    const std::string id("\x06" "FileId"), idOff("\x06" "FileIx");
    // The literals are split because F and C are hex digits and would join the escape before them.
    // The altered names are as long as the real ones, so the offsets stored in the file still fit.
    const std::string time("\x0C" "CreationTime"), timeOff("\x0C" "CreationTimx");
    // Position of FileId in the second section: the search resumes one byte past the first hit.
    // The last case uses it to leave section 0 untouched.
    std::size_t second = bytes.find(id, bytes.find(id) + 1);
    ASSERT_NE(second, std::string::npos);
    // Id and time belong together: a changed id, or one of the two without the other, is refused.
    // A section with neither is accepted while another one follows it, but not as the last. Patch
    // changes the first occurrence, so every case but the first and the last damages section 0.
    const struct
    {
        const char* what;
        std::string bytes;
        // Whether section 0 and the appended section should open.
        bool first, last;
    } cases[] = {
        {"intact", bytes, true, true},
        {"id changed", [&] {
             std::string b = bytes;
             b[bytes.find(id) + id.size() + 5] ^= 1;  // after the name: code, length, then the id
             return b;
         }(), false, true},
        {"time without id", Patch(bytes, id, idOff), false, true},
        {"id without time", Patch(bytes, time, timeOff), false, true},
        {"neither, another section follows", Patch(Patch(bytes, id, idOff), time, timeOff), true, true},
        {"neither, in the last section", Patch(Patch(bytes, id, idOff, second), time, timeOff, second), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryMox file(c.bytes);
        ASSERT_TRUE(file.Open(false));
        EXPECT_EQ(file.mox.OpenFirstSection(), c.first);
        EXPECT_EQ(file.mox.GetErrorCode(), c.first ? -1 : ZuMox::eErrorCorrupted);
        file.mox.FinishSection();
        // The error of section 0 is removed first, so that the appended section is judged by its
        // own ids: damage in one does not close the other.
        file.mox.GetError()->Clear();
        EXPECT_EQ(file.mox.OpenAppendedSection(0), c.last);
        if (!c.last) {
            EXPECT_STREQ(file.mox.GetErrorText(), "File is corrupted");
        }
    }
}

TEST(ZuMoxPassword, CheckedAgainstTheStoredPassword)
{
    ScratchDir dir;
    // The first character scrambles to a zero byte: the stored length is kept.
    const std::string password = std::string(1, static_cast<char>(fmt::ZuMoxPasswordMask)) + "s3cret::pass";
    FileRecipe recipe;
    recipe.sections.push_back([&](ZuMox& mox) {
        EXPECT_TRUE(mox.WriteNodeId(password.c_str()));
        // A section takes one id only. The second call is refused and does not replace the first,
        // as the checks below show.
        EXPECT_FALSE(mox.WriteNodeId("again"));
        mox.WriteIntField("Locked", 1);
    });
    recipe.sections.push_back([](ZuMox& mox) { mox.WriteIntField("Open", 1); });
    std::string bytes = WriteFile(dir, recipe);
    ASSERT_FALSE(bytes.empty());
    // The password must not stand in the file as readable text.
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);

    MemoryMox file(bytes);
    ASSERT_TRUE(file.Open());
    ZuMox& mox = file.mox;
    EXPECT_TRUE(mox.IsPasswordProtected());
    // The whole password has to match: a part of it, a longer text, an empty one and null are all
    // turned down. A wrong password is no error of the file, so the code stays -1 and the section
    // stays locked.
    EXPECT_FALSE(mox.CheckPassword("wrong"));
    EXPECT_FALSE(mox.CheckPassword(""));
    EXPECT_FALSE(mox.CheckPassword(password.substr(0, 5).c_str()));
    EXPECT_FALSE(mox.CheckPassword((password + "x").c_str()));
    EXPECT_FALSE(mox.CheckPassword(nullptr));
    EXPECT_EQ(mox.GetErrorCode(), -1);
    EXPECT_TRUE(mox.IsPasswordProtected());
    EXPECT_TRUE(mox.CheckPassword(password.c_str()));
    EXPECT_FALSE(mox.IsPasswordProtected());
    // Unlocked: any text passes now.
    EXPECT_TRUE(mox.CheckPassword("anything"));
    mox.FinishSection();
    ASSERT_TRUE(mox.OpenAppendedSection(0));
    // The lock belongs to a section, not to the file. No id was written here, so any text passes.
    EXPECT_FALSE(mox.IsPasswordProtected());
    EXPECT_TRUE(mox.CheckPassword("whatever"));
    // Each opening of the section locks it again.
    mox.FinishSection();
    ASSERT_TRUE(mox.OpenFirstSection());
    EXPECT_TRUE(mox.IsPasswordProtected());

    ZuMox ascii;
    ASSERT_TRUE(ascii.FileCreateAt(dir.Path("a.mox").c_str(), false, false, nullptr));
    // An ascii file cannot carry a password.
    EXPECT_FALSE(ascii.WriteNodeId("pw"));
}

TEST(ZuMoxEncrypted, RoundTripThroughTheCipher)
{
    ScratchDir dir;
    FileRecipe recipe = Sections(2, true);
    // Replaces the first writer but calls the usual one inside, so that ExpectSections still finds
    // its fields. The added string is searched for in the raw bytes.
    recipe.sections[0] = [](ZuMox& mox) {
        mox.WriteNodeId("pw");
        Section(0)(mox);
        mox.WriteStringField("Secret", "plain words inside");
    };
    std::string bytes = WriteFile(dir, recipe);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find("plain words inside"), std::string::npos);
    // Field names are hidden as well as values.
    EXPECT_EQ(bytes.find("Inside"), std::string::npos);

    MemoryMox file(bytes);
    ASSERT_TRUE(file.Open(false)) << file.mox.GetErrorText();
    EXPECT_TRUE(file.mox.IsEncrypted());
    ASSERT_TRUE(file.mox.OpenFirstSection());
    // Letter case counts in a password.
    EXPECT_FALSE(file.mox.CheckPassword("PW"));
    EXPECT_TRUE(file.mox.CheckPassword("pw"));
    EXPECT_STREQ(file.mox.ReadFieldString("Secret", ""), "plain words inside");
    // ExpectSections opens section 0 itself, which fails while it is still open.
    file.mox.FinishSection();
    ExpectSections(file.mox, 2);

    // The key is bytes 38 to 53 of the key block, which follows the plain part's null record.
    std::uint32_t extensionEnd;
    // The first record behind the header, the header extension, starts with the offset of its end.
    // It is copied with memcpy because the position in a char buffer need not be aligned for a
    // 32-bit read.
    std::memcpy(&extensionEnd, bytes.data() + fmt::ZuMoxBinaryHeaderSize, 4);
    std::size_t keyBlock = extensionEnd + fmt::ZuMoxRecordHeaderSize;
    ASSERT_EQ(bytes.compare(extensionEnd, fmt::ZuMoxRecordHeaderSize, std::string(fmt::ZuMoxRecordHeaderSize, '\0')), 0);
    // 38 and 53 are the first and last of the 16 key bytes, 37 and 54 their neighbours outside. A
    // change to the key makes the file unreadable; a change elsewhere in the block goes unnoticed.
    for (int offset : {0, 37, 38, 53, 54, 159}) {
        SCOPED_TRACE(offset);
        std::string changed = bytes;
        // XOR with a value other than zero changes the byte whatever it held.
        changed[keyBlock + offset] ^= 0x5A;
        MemoryMox other(changed);
        bool opened = other.Open(true);
        EXPECT_EQ(opened, offset < 38 || offset > 53);
        if (!opened) {
            EXPECT_EQ(other.mox.GetErrorCode(), ZuMox::eErrorCorrupted);
        }
    }
    // The opener may ask for the stream's CRC trailer, which these files do not carry.
    MemoryMox checked(bytes);
    // The third argument asks for the trailer check; without it the same bytes opened above.
    EXPECT_FALSE(checked.Open(true, nullptr, true));
    EXPECT_EQ(checked.mox.GetErrorCode(), ZuMox::eErrorCrcCheckFailed);
    EXPECT_STREQ(checked.mox.GetErrorText(), "CRC check failed");
}

TEST(ZuMoxPaths, ExtensionsOnOpenAndCreate)
{
    ScratchDir dir;
    ZuMox mox;
    // A name without an extension gets .mox, and path, file name and folder all follow the
    // completed name.
    ASSERT_TRUE(mox.FileCreate(dir.Path("scene").c_str(), true, false, nullptr));
    EXPECT_EQ(std::string(mox.GetFilePath()), dir.Path("scene.mox"));
    EXPECT_STREQ(mox.GetFileName(), "scene.mox");
    EXPECT_EQ(std::string(mox.GetFolder()), dir.Root());
    mox.FileClose();
    // Creating keeps .tmp and .mox, the latter in capitals too. Another extension stays part of
    // the name, so out.txt becomes out.txt.mox.
    ASSERT_TRUE(mox.FileCreate(dir.Path("out.tmp").c_str(), true, false, nullptr));
    mox.FileClose();
    EXPECT_TRUE(dir.Exists("out.tmp"));
    ASSERT_TRUE(mox.FileCreate(dir.Path("out.txt").c_str(), true, false, nullptr));
    mox.FileClose();
    EXPECT_TRUE(dir.Exists("out.txt.mox"));
    ASSERT_TRUE(mox.FileCreate(dir.Path("upper.MOX").c_str(), true, false, nullptr));
    mox.FileClose();
    EXPECT_TRUE(dir.Exists("upper.MOX"));

    EXPECT_TRUE(mox.FileOpen(dir.Path("scene").c_str(), false, true, nullptr)) << mox.GetErrorText();
    EXPECT_EQ(mox.GetOpenMode(), ZuMox::eOpenReadWrite);
    EXPECT_TRUE(mox.FileOpen(dir.Path("upper.MOX").c_str(), false, true, nullptr));
    // The extension added on opening is in small letters: upper becomes upper.mox, which is not
    // the file upper.MOX where names are case sensitive.
    EXPECT_FALSE(mox.FileOpen(dir.Path("upper").c_str(), false, true, nullptr));
}

TEST(ZuMoxPaths, DataDirectoryMakesAProject)
{
    ScratchDir dir;
    std::string project = WriteFile(dir, Sections(2));
    // One section here against two in the project file: the section count tells which of the two
    // was read.
    dir.WriteBytes("scene.mox", WriteFile(dir, Sections(1)));
    ASSERT_TRUE(std::filesystem::create_directory(dir.Path("scene.ptd")));
    // Project.bin stays in place during the second round, so that round also shows that
    // Project.txt is preferred when both exist.
    for (const char* name : {"Project.bin", "Project.txt"}) {
        SCOPED_TRACE(name);
        dir.WriteBytes(std::string("scene.ptd/") + name, project);
        ZuMox mox;
        ASSERT_TRUE(mox.FileOpen(dir.Path("scene.mox").c_str(), false, false, nullptr)) << mox.GetErrorText();
        EXPECT_STREQ(mox.GetFileName(), "Project");
        EXPECT_EQ(std::string(mox.GetFolder()), dir.Path("scene.ptd/"));
        // Both sides are cleaned, so that only the place counts and not how the path is spelled.
        EXPECT_EQ(ZuCleanPath(mox.GetStreamPath()), ZuCleanPath(dir.Path(std::string("scene.ptd/") + name).c_str()));
        EXPECT_EQ(mox.GetSectionCount(), 2);
    }
    // A project directory without its project file cannot be read.
    std::filesystem::remove(dir.Path("scene.ptd/Project.txt"));
    std::filesystem::remove(dir.Path("scene.ptd/Project.bin"));
    ZuMox mox;
    // scene.mox is intact and would open by itself, but the directory beside it takes precedence
    // and there is no way back to the plain file.
    EXPECT_FALSE(mox.FileOpen(dir.Path("scene.mox").c_str(), false, false, nullptr));
    EXPECT_EQ(mox.GetErrorCode(), ZuMox::eErrorFileNotOpened);
    // Creating the file removes the directory that would shadow it.
    dir.WriteBytes("scene.ptd/Project.txt", project);
    mox.GetError()->Clear();
    ASSERT_TRUE(mox.FileCreate(dir.Path("scene.mox").c_str(), true, false, nullptr));
    mox.FileClose();
    EXPECT_FALSE(dir.Exists("scene.ptd"));
}

TEST(ZuMoxUpdate, NewSectionsAppendOrReplaceTheLast)
{
    ScratchDir dir;
    dir.WriteBytes("s.mox", WriteFile(dir, Sections(3)));
    std::string p = dir.Path("s.mox");
    // Each call uses a ZuMox of its own, so only the file carries over to the next step. FileClose
    // has to end the open section by itself, as FinishSection is not called.
    auto rewrite = [&](bool replaceLast, int value) {
        ZuMox mox;
        ASSERT_TRUE(mox.FileOpen(p.c_str(), false, false, nullptr));
        ASSERT_TRUE(mox.OpenNewSection(replaceLast));
        mox.WriteIntField("Index", value);
        mox.FileClose();
        ASSERT_EQ(mox.GetErrorCode(), -1) << mox.GetErrorText();
    };
    // Section 2 now holds 20 and the count stays 3; the sections before it keep their numbers.
    rewrite(true, 20);
    ZuMox mox;
    ASSERT_TRUE(mox.FileOpen(p.c_str(), false, false, nullptr));
    ASSERT_EQ(mox.GetSectionCount(), 3);
    ASSERT_TRUE(mox.OpenAppendedSection(1));
    EXPECT_EQ(mox.ReadFieldInt("Index", -1), 20);
    mox.FinishSection();
    ASSERT_TRUE(mox.OpenAppendedSection(0));
    EXPECT_EQ(mox.ReadFieldInt("Index", -1), 1);
    mox.FinishSection();
    // A section is open: no new one.
    ASSERT_TRUE(mox.OpenFirstSection());
    EXPECT_FALSE(mox.OpenNewSection(false));
    mox.FileClose();

    // Three sections become four. The two removals then take away the 30 and the 20, which leaves
    // sections 0 and 1 as first written.
    rewrite(false, 30);
    ASSERT_TRUE(mox.FileOpen(p.c_str(), false, false, nullptr));
    ASSERT_EQ(mox.GetSectionCount(), 4);
    ASSERT_TRUE(mox.RemoveLastSection());
    ASSERT_TRUE(mox.RemoveLastSection());
    mox.FileClose();
    ASSERT_TRUE(mox.FileOpen(p.c_str(), false, false, nullptr));
    ExpectSections(mox, 2);
    mox.FileClose();

    // On a one-section file replacing the last section appends one.
    dir.WriteBytes("s.mox", WriteFile(dir, Sections(1)));
    rewrite(true, 40);
    ASSERT_TRUE(mox.FileOpen(p.c_str(), false, false, nullptr));
    ASSERT_EQ(mox.GetSectionCount(), 2);
    // The first removal takes the count from 2 to 1, the second fails because section 0 cannot be
    // removed. A failure of the first would satisfy this line too; the count below tells the
    // difference.
    EXPECT_FALSE(mox.RemoveLastSection() && mox.RemoveLastSection());
    EXPECT_EQ(mox.GetSectionCount(), 1);

    // Ascii files take no further section.
    ZuMox ascii;
    ASSERT_TRUE(ascii.FileCreateAt(dir.Path("a.mox").c_str(), false, false, nullptr));
    // Finished first, so that the refusal is not due to a section still being open.
    ascii.FinishSection();
    EXPECT_FALSE(ascii.OpenNewSection(false));
}

TEST(ZuMoxUpdate, BigEndianFilesTakeSectionsInTheirByteOrder)
{
    ScratchDir dir;
    // The same one-section file with its byte order turned round.
    std::string big = BigEndianTwin(WriteFile(dir, Sections(1))).Convert();
    dir.WriteBytes("b.mox", big);
    std::string p = dir.Path("b.mox");
    ZuMox mox;
    ASSERT_TRUE(mox.FileOpen(p.c_str(), false, false, nullptr));
    ASSERT_TRUE(mox.IsByteSwapped());
    ASSERT_TRUE(mox.OpenNewSection(false));
    Section(1)(mox);
    mox.FileClose();
    ASSERT_EQ(mox.GetErrorCode(), -1) << mox.GetErrorText();
    std::string grown = dir.ReadBytes("b.mox");
    // Appending leaves the old bytes untouched, including the byte-order mark. The new section
    // must then be in the same order, or ExpectSections could not read both.
    EXPECT_EQ(grown.compare(0, big.size(), big), 0);
    EXPECT_EQ(grown[fmt::ZuMoxBinaryByteOrderOffset], 1);
    ASSERT_TRUE(mox.FileOpen(p.c_str(), false, false, nullptr));
    ExpectSections(mox, 2);
}

TEST(ZuMoxUpdate, ReadingLeavesTheFileAsItIs)
{
    ScratchDir dir;
    std::string bytes = WriteFile(dir, Sections(3));
    dir.WriteBytes("r.mox", bytes);
    ZuMox mox;
    ASSERT_TRUE(mox.FileOpen(dir.Path("r.mox").c_str(), false, false, nullptr));
    // The file is open for writing the whole time, so the equal bytes at the end show that reading
    // and closing alone write nothing.
    EXPECT_EQ(mox.GetOpenMode(), ZuMox::eOpenReadWrite);
    ExpectSections(mox, 3);
    mox.FileClose();
    EXPECT_EQ(dir.ReadBytes("r.mox"), bytes);
}

TEST(ZuMoxUpdate, OldSingleSectionFileGetsItsIdsWhenFinished)
{
    ScratchDir dir;
    std::string old = OldFile();
    {
        // In memory first: the old file can be read as it is, before any update.
        MemoryMox memory(old);
        ASSERT_TRUE(memory.Open()) << memory.mox.GetErrorText();
        EXPECT_EQ(memory.mox.ReadFieldInt("Old", 0), 77);
        EXPECT_EQ(memory.mox.GetSectionVersion(0), 5000);
    }
    dir.WriteBytes("old.mox", old);
    std::string path = dir.Path("old.mox");
    ZuMox mox;
    ASSERT_TRUE(mox.FileOpen(path.c_str(), false, true, nullptr));
    // Finishing the only section of an old file is the moment its id and creation time are added.
    // The file grows and again ends on a multiple of 16.
    mox.FinishSection();
    mox.FileClose();
    ASSERT_EQ(mox.GetErrorCode(), -1) << mox.GetErrorText();
    std::string updated = dir.ReadBytes("old.mox");
    EXPECT_GT(updated.size(), old.size());
    EXPECT_EQ(updated.size() % 16, 0u);
    EXPECT_NE(updated.find("FileId"), std::string::npos);

    ASSERT_TRUE(mox.FileOpen(path.c_str(), false, true, nullptr));
    EXPECT_EQ(mox.GetSectionCount(), 1);
    EXPECT_EQ(mox.ReadFieldInt("Old", 0), 77);
    // The identity fields were read by the check that opened the section.
    EXPECT_EQ(mox.GetFieldInstanceCount("CreationTime"), 1);
    EXPECT_FALSE(mox.FindField("CreationTime"));
    mox.FileClose();
    // Once updated, nothing more is written.
    EXPECT_EQ(dir.ReadBytes("old.mox"), updated);

    // A file whose tail is not the null record is left as it is.
    std::string odd = old;
    odd.back() = 1;
    dir.WriteBytes("odd.mox", odd);
    ZuMox other;
    // The result is not checked on purpose of the case: whether this file opens or not, its bytes
    // must stay the same.
    other.FileOpen(dir.Path("odd.mox").c_str(), false, true, nullptr);
    other.FileClose();
    EXPECT_EQ(dir.ReadBytes("odd.mox"), odd);
}

TEST(ZuMoxUpdate, FailedWritesLeaveTheFileAsItWas)
{
    ScratchDir dir;
    std::string original = WriteFile(dir, Sections(2));
    std::string path = dir.Path("f.mox");
    for (bool replaceLast : {false, true}) {
        SCOPED_TRACE(replaceLast);
        dir.WriteBytes("f.mox", original);
        ZuMox mox;
        {
            // The file cannot grow beyond its present size while this object lives, so the writes
            // below run out of room.
            FileSizeLimit limit(original.size());
            ASSERT_TRUE(mox.FileOpen(path.c_str(), false, false, nullptr));
            // Running out of room may already show here or only in the writes that follow; either
            // way the same error is expected.
            if (mox.OpenNewSection(replaceLast)) {
                // Enough fields to outgrow the room that a replaced last section gives back.
                for (int i = 0; i < 1000; ++i)
                    mox.WriteIntField("Filler", i);
                mox.FinishSection();
            }
            EXPECT_EQ(mox.GetErrorCode(), ZuMox::eErrorNoSpaceLeft);
            EXPECT_STREQ(mox.GetErrorText(), "No space left on device");
            mox.FileClose();
        }
        // In the replacing round the old last section was given up before the writes failed, so it
        // has to be put back as well.
        EXPECT_EQ(dir.ReadBytes("f.mox"), original);
    }

    std::string old = OldFile();
    dir.WriteBytes("old.mox", old);
    {
        FileSizeLimit limit(old.size());
        ZuMox mox;
        ASSERT_TRUE(mox.FileOpen(dir.Path("old.mox").c_str(), false, true, nullptr));
        // The old file's section was not finished by hand, so its update is attempted while
        // closing, and the error can only be read afterwards.
        mox.FileClose();
        EXPECT_EQ(mox.GetErrorCode(), ZuMox::eErrorNoSpaceLeft);
    }
    EXPECT_EQ(dir.ReadBytes("old.mox"), old);
}

// Two updates that stand or fall as one.
TEST(ZuMoxUpdate, BracketUndoesEverySectionWrittenInside)
{
    ScratchDir dir;
    std::string original = WriteFile(dir, Sections(3));
    std::string path = dir.Path("u.mox");
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        dir.WriteBytes("u.mox", original);
        ZuMox mox;
        ASSERT_TRUE(mox.FileOpen(path.c_str(), false, false, nullptr));
        ASSERT_TRUE(mox.BeginUpdate());
        // Brackets do not nest: a second one is refused and the first stays open.
        EXPECT_FALSE(mox.BeginUpdate());
        EXPECT_TRUE(mox.IsUpdating());
        // The replacement cuts into the file below where the bracket began.
        ASSERT_TRUE(mox.OpenNewSection(true));
        mox.WriteIntField("Index", 20);
        mox.FinishSection();
        ASSERT_TRUE(mox.OpenNewSection(false));
        mox.WriteIntField("Index", 30);
        mox.FinishSection();
        // Replacing keeps the count at 3, appending makes it 4; the table follows at once, before
        // the bracket ends.
        ASSERT_EQ(mox.GetSectionCount(), 4);
        // The result says whether the changes were kept. False after EndUpdate(false) is therefore
        // no failure, and the error code stays -1.
        EXPECT_EQ(mox.EndUpdate(keep), keep);
        EXPECT_FALSE(mox.IsUpdating());
        // The bracket is gone, so there is nothing left to keep.
        EXPECT_FALSE(mox.EndUpdate(true));
        if (!keep) {
            // The table is the old one again: the file reads as it was.
            ExpectSections(mox, 3);
        }
        mox.FileClose();
        ASSERT_EQ(mox.GetErrorCode(), -1) << mox.GetErrorText();
        if (keep) {
            ASSERT_TRUE(mox.FileOpen(path.c_str(), false, false, nullptr));
            ASSERT_EQ(mox.GetSectionCount(), 4);
            // Appended section 2 is the fourth in the file, the one written last.
            ASSERT_TRUE(mox.OpenAppendedSection(2));
            EXPECT_EQ(mox.ReadFieldInt("Index", -1), 30);
            mox.FileClose();
        } else {
            EXPECT_EQ(dir.ReadBytes("u.mox"), original);
        }
    }

    // Closing inside a bracket does not keep it.
    dir.WriteBytes("u.mox", original);
    ZuMox mox;
    ASSERT_TRUE(mox.FileOpen(path.c_str(), false, false, nullptr));
    ASSERT_TRUE(mox.BeginUpdate());
    ASSERT_TRUE(mox.OpenNewSection(false));
    mox.WriteIntField("Index", 40);
    mox.FinishSection();
    // No EndUpdate came before this, so closing takes the finished section out again.
    mox.FileClose();
    EXPECT_EQ(dir.ReadBytes("u.mox"), original);
}

TEST(ZuMoxUpdate, BracketTakesInTheOldFileUpdate)
{
    ScratchDir dir;
    std::string old = OldFile();
    std::string path = dir.Path("old.mox");
    // Size of the file with both updates in it, the upper end of the limits tried below.
    std::size_t grown = 0;
    // The kept round has to work for grown to be set.
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        dir.WriteBytes("old.mox", old);
        ZuMox mox;
        ASSERT_TRUE(mox.FileOpen(path.c_str(), false, true, nullptr));
        // Section 0 is still open, so the bracket begins before the old file gets its ids.
        // Finishing the section then writes them as a part of the bracket.
        ASSERT_TRUE(mox.BeginUpdate());
        mox.FinishSection();
        ASSERT_TRUE(mox.OpenNewSection(false));
        mox.WriteIntField("Summary", 1);
        mox.FinishSection();
        EXPECT_EQ(mox.EndUpdate(keep), keep);
        mox.FileClose();
        ASSERT_EQ(mox.GetErrorCode(), -1) << mox.GetErrorText();
        std::string bytes = dir.ReadBytes("old.mox");
        if (keep) {
            grown = bytes.size();
            ASSERT_TRUE(mox.FileOpen(path.c_str(), false, true, nullptr));
            EXPECT_EQ(mox.ReadFieldInt("Old", 0), 77);
            EXPECT_EQ(mox.GetSectionCount(), 2);
            mox.FileClose();
        } else {
            // The ids go too, not only the new section.
            EXPECT_EQ(bytes, old);
        }
    }
    // Out of room at any size on the way, between the two updates included:
    // the file is as it was.
    ASSERT_GT(grown, old.size());
    // Starts with no room to grow and stops short of the full size, so each limit is too small and
    // every round must fail at some point.
    for (std::size_t limitAt = old.size(); limitAt < grown; limitAt += 8) {
        SCOPED_TRACE(limitAt);
        dir.WriteBytes("old.mox", old);
        ZuMox mox;
        {
            FileSizeLimit limit(limitAt);
            ASSERT_TRUE(mox.FileOpen(path.c_str(), false, true, nullptr));
            ASSERT_TRUE(mox.BeginUpdate());
            mox.FinishSection();
            // With a tight limit the ids already fail to fit and no section is opened; with a
            // wider one the failure comes later.
            if (mox.OpenNewSection(false)) {
                mox.WriteIntField("Summary", 1);
                mox.FinishSection();
            }
            EXPECT_FALSE(mox.EndUpdate(true));
            EXPECT_EQ(mox.GetErrorCode(), ZuMox::eErrorNoSpaceLeft);
            // Cleared so that FileClose finds no error that would hold it back; even then it must
            // not change the file.
            mox.GetError()->Clear();
            mox.FileClose();
        }
        EXPECT_EQ(dir.ReadBytes("old.mox"), old);
    }
}

TEST(ZuMoxUpdate, BracketOnlyOnFilesOpenForUpdate)
{
    ScratchDir dir;
    std::string plain = WriteFile(dir, Sections(1));
    FileRecipe encryptedRecipe = Sections(1, true);
    std::string encrypted = WriteFile(dir, encryptedRecipe);
    dir.WriteBytes("e.mox", encrypted);
    MemoryMox memory(plain);
    ASSERT_TRUE(memory.Open(false));
    // A file in memory has nothing on disk to update.
    EXPECT_FALSE(memory.mox.BeginUpdate());
    ZuMox mox;
    ASSERT_TRUE(mox.FileOpen(dir.Path("e.mox").c_str(), false, false, nullptr));
    // Encrypted files are refused although FileOpen succeeded.
    EXPECT_FALSE(mox.BeginUpdate());
    mox.FileClose();
    dir.WriteBytes("r.mox", plain);
    ASSERT_TRUE(mox.FileOpenReadOnly(dir.Path("r.mox").c_str(), false, false, nullptr));
    EXPECT_EQ(mox.GetOpenMode(), ZuMox::eOpenReadOnly);
    EXPECT_FALSE(mox.BeginUpdate());
    mox.FileClose();
    ASSERT_TRUE(mox.FileOpen(dir.Path("r.mox").c_str(), false, false, nullptr));
    // An error still pending blocks the bracket. Once it is cleared the same open file accepts
    // one, so the refusal came from the error alone.
    mox.GetError()->SetCode(ZuMox::eErrorInvalidData);
    EXPECT_FALSE(mox.BeginUpdate());
    mox.GetError()->Clear();
    EXPECT_TRUE(mox.BeginUpdate());
    mox.FileClose();
    ZuMox ascii;
    ASSERT_TRUE(ascii.FileCreateAt(dir.Path("a.mox").c_str(), false, false, nullptr));
    ascii.FileClose();
    // Opened again as an existing file, like the others here, so that the refusal is due to the
    // ascii format.
    ASSERT_TRUE(ascii.FileOpen(dir.Path("a.mox").c_str(), false, false, nullptr));
    EXPECT_FALSE(ascii.BeginUpdate());
}

TEST(ZuMoxReadOnly, NothingIsWrittenAndOnlyRegularFilesOpen)
{
    ScratchDir dir;
    std::string old = OldFile();
    dir.WriteBytes("old.mox", old);
    ZuMox mox;
    // The same kind of file that FileOpen would extend. Neither finishing the section nor closing
    // may write here, and leaving the update out is not an error.
    ASSERT_TRUE(mox.FileOpenReadOnly(dir.Path("old.mox").c_str(), false, true, nullptr));
    EXPECT_EQ(mox.ReadFieldInt("Old", 0), 77);
    mox.FinishSection();
    EXPECT_FALSE(mox.OpenNewSection(false));
    mox.FileClose();
    EXPECT_EQ(mox.GetErrorCode(), -1);
    EXPECT_EQ(dir.ReadBytes("old.mox"), old);

    // A FIFO nobody writes to is refused at once instead of blocking.
    ASSERT_EQ(mkfifo(dir.Path("fifo.mox").c_str(), 0600), 0);
    EXPECT_FALSE(mox.FileOpenReadOnly(dir.Path("fifo.mox").c_str(), false, true, nullptr));
    EXPECT_EQ(mox.GetErrorCode(), ZuMox::eErrorFileNotOpened);
    EXPECT_EQ(std::string(mox.GetErrorText()).rfind("Unable to open file ", 0), 0u);
    // A directory is not a regular file and is refused as well.
    EXPECT_FALSE(mox.FileOpenReadOnly(dir.Root().c_str(), false, true, nullptr));
    EXPECT_FALSE(mox.FileOpenReadOnly(dir.Path("missing.mox").c_str(), false, true, nullptr));
}

TEST(ZuMoxFieldHelpers, BoolsAndVectors)
{
    ScratchDir dir;
    FileRecipe recipe;
    recipe.sections.push_back([](ZuMox& mox) {
        // Any number other than zero reads as true, negative ones included.
        mox.WriteIntField("On", -3);
        mox.WriteIntField("Off", 0);
        mox.BeginField("Vector");
        // Five values, so that a read of three and a read of four both leave one behind to show
        // where the cursor stands.
        for (double v : {1.5, -2.0, 3.25, 4.0, 7.0})
            mox.WriteValueDouble(v);
        mox.EndField();
        mox.BeginField("Short");
        mox.WriteValueDouble(9.0);
        mox.EndField();
    });
    // Both formats must give the same answers from one recipe.
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary);
        recipe.binary = binary;
        MemoryMox file(WriteFile(dir, recipe));
        ASSERT_TRUE(file.Open());
        ZuMox& mox = file.mox;
        EXPECT_TRUE(mox.ReadFieldBool("On", false));
        EXPECT_FALSE(mox.ReadFieldBool("Off", true));
        // A missing field gives back the default, whichever it is.
        EXPECT_TRUE(mox.ReadFieldBool("Missing", true));
        EXPECT_FALSE(mox.ReadFieldBool("Missing", false));
        // Goes back to the first instance by number, since the reads above have already used the
        // field.
        ASSERT_TRUE(mox.FindFieldInstance("On", 0));
        EXPECT_TRUE(mox.ReadValueBool());
        ASSERT_TRUE(mox.FindFieldInstance("Off", 0));
        EXPECT_FALSE(mox.ReadValueBool());

        double three[3] = {};
        double four[4] = {};
        ASSERT_TRUE(mox.FindFieldInstance("Vector", 0));
        mox.ReadValueVector3(three);
        EXPECT_EQ(three[0], 1.5);
        EXPECT_EQ(three[2], 3.25);
        // The cursor moved on by three.
        EXPECT_EQ(mox.ReadValueDouble(), 4.0);
        ASSERT_TRUE(mox.FindFieldInstance("Vector", 0));
        mox.ReadValueVector4(four);
        EXPECT_EQ(four[3], 4.0);
        // Four values were taken, so the fifth is next.
        EXPECT_EQ(mox.ReadValueDouble(), 7.0);

        const double defaults[3] = {10, 20, 30};
        // The field is missing: the result is false and all of the defaults are copied.
        EXPECT_FALSE(mox.ReadVector3Field("Missing", three, defaults));
        EXPECT_EQ(three[1], 20.0);
        EXPECT_TRUE(mox.ReadVector3Field("Vector", three, defaults));
        EXPECT_EQ(three[1], -2.0);
        // The field exists, so the defaults are not used even though it holds one value. The rest
        // become 0: three[1] is neither the default 20 nor the -2 left from the read before.
        EXPECT_TRUE(mox.ReadVector3Field("Short", three, defaults));
        EXPECT_EQ(three[0], 9.0);
        EXPECT_EQ(three[1], 0.0);
    }
}

}  // namespace
