/*
 * Opens, creates, splits into sections and closes a file made of a header, an optional key block
 * and one or more sections of fields. Opening stacks stream layers from m_bottom up to m_top,
 * detects the header, then fills the parallel arrays m_sectionOffsets and m_sectionVersions that
 * the section calls index. One section at most is current: OpenSection or OpenNewSection starts it
 * and FinishSection must end it before the next. Edits to an existing binary file are guarded by
 * saved tail bytes, m_rollback for one section and m_update for a caller's bracket around several.
 * A created file is instead kept or dropped whole by CloseFile.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/ZuChainedFile.h"
#include "base/ZuDirectory.h"
#include "base/ZuEncryptedFile.h"
#include "base/ZuFile.h"
#include "base/ZuHeap.h"
#include "base/ZuPath.h"
#include "io/ZuMox.h"
#include "io/ZuMoxBytes.h"
#include "io/ZuMoxFieldList.h"
#include "io/ZuMoxHeaderInfo.h"
#include "platform/os/OsFile.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Folds only ASCII letters by hand, so the current locale cannot change the result. There is no
// check for a terminator: both buffers must hold at least size bytes.
bool SameBytesNoCase(const unsigned char* a, const char* b, int size)
{
    for (int i = 0; i < size; ++i) {
        unsigned char x = a[i], y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + ('a' - 'A'));
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + ('a' - 'A'));
        if (x != y)
            return false;
    }
    return true;
}

// Runs step (offset, size) over count bytes in chunks a stream call takes,
// while it succeeds.
template <class Step>
bool InChunks(std::int64_t count, Step step)
{
    // A stream call takes an int, so one step gets at most 1 << 30 bytes: a count of 2.5 GiB runs
    // as 1, 1 and 0.5 GiB. A count of 0 never calls step and succeeds, which lets an undo with no
    // saved bytes go through here too.
    for (std::int64_t done = 0; done < count;) {
        int chunk = count - done > (1 << 30) ? (1 << 30) : static_cast<int>(count - done);
        if (!step(done, chunk))
            return false;
        done += chunk;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// State

void ZuMox::ResetSectionState()
{
    // The list of section 0 is cached in m_firstSectionList and used again by the next
    // OpenSection(0), so it is only rewound here. A list of another section belongs to m_rootList
    // alone and is deleted.
    if (m_rootList && m_rootList == m_firstSectionList)
        m_rootList->Rewind();
    else
        delete m_rootList;
    m_rootList = nullptr;
    m_currentList = nullptr;
    m_currentSection = -1;
    m_sectionBeingWritten = false;
    ForgetPassword();
    m_valueCount = 0;
    m_level = 0;
    m_levels[0] = Level{0, 0, 0};
    m_indent = 0;
    m_continuationIndent = 0;
    m_column = 0;
}

// Drops state without undoing anything in the file, so a wanted undo must have run before.
// ResetSectionState has to come before the delete of m_firstSectionList, because it compares
// m_rootList with that pointer and may rewind the list.
void ZuMox::FullReset()
{
    m_binary = false;
    m_byteSwap = false;
    m_encrypted = false;
    m_memory = false;
    m_version = 6000;
    m_openMode = eOpenReadOnly;
    EndRollback(false);
    ForgetUpdate();
    ResetSectionState();
    delete m_firstSectionList;
    m_firstSectionList = nullptr;
    // The top layer owns every layer beneath it.
    delete m_top;
    m_top = nullptr;
    m_bottom = nullptr;
    m_folder.Empty();
    m_filePath.Empty();
    m_fileName.Empty();
    m_streamPath.Empty();
    m_sectionOffsets.Clear();
    m_sectionVersions.Clear();
    ClearMediaNames();
    m_mediaExtracted = false;
}

void ZuMox::SetPathError(int code, const char* prefix, const char* path)
{
    m_error.SetCodeAndText(code, ZuString(prefix) + ZuPathForMessage(path));
}

// Needs the list still alive, so callers report first and reset afterwards. Null is accepted, for
// a list that could not be allocated, and gives the bare code; the message with the path is kept
// for a list that ends too early.
void ZuMox::SetCorrupted(const ZuMoxFieldList* list)
{
    if (list && list->IsCutShort())
        SetPathError(eErrorCorrupted, "File is corrupted ", m_streamPath);
    else
        m_error.SetCode(eErrorCorrupted);
}

// Closes what was open, keeping it as FileClose would, and leaves one closed layer that is both
// bottom and top. The two pointers part only when an encryption layer is put above. Returns false
// only when that layer cannot be allocated.
bool ZuMox::Prepare()
{
    FileClose();
    m_outOfSpace = false;
    m_bottom = new (std::nothrow) ZuChainedFile(0, nullptr, ZuChainedFile::eModeClosed, true);
    m_top = m_bottom;
    return m_bottom != nullptr;
}

bool ZuMox::FileClose()
{
    return CloseFile(true);
}

bool ZuMox::FileAbandon()
{
    return CloseFile(false);
}

// Returns true on every path; a failed write shows only in m_error. The members that describe the
// file are gone afterwards, so whatever needs the paths or the open mode has to happen before
// FullReset.
bool ZuMox::CloseFile(bool keep)
{
    // An update nobody ended is not kept.
    if (m_update.active)
        EndUpdate(false);
    if (m_top && m_top->IsOpen()) {
        // Writing the end of the section can itself raise an error, so this comes before keep is
        // worked out. A new file whose last section could not be finished is then not kept.
        FinishSection();
        bool created = m_openMode == eOpenCreated;
        keep = keep && m_error.GetCode() < 0;
        m_bottom->KeepOnClose(keep);
        // A failed close matters only where something may have been written, so it is ignored for
        // a read-only file. The data directory is removed only after a close that succeeded, and
        // only for a created file that is kept.
        if (!m_top->Close() && m_openMode != eOpenReadOnly) {
            SetStreamWriteError(created ? "Unable to replace file " : "Unable to write file ");
        } else if (created && keep && m_removeDataDirectory) {
            // A project directory left from an earlier file would shadow the new one.
            ZuString dataDirectory = GetDataDirectory(false);
            if (!dataDirectory.IsEmpty())
                ZuDeleteDirectory(dataDirectory, false);
        }
    }
    m_removeDataDirectory = false;
    FullReset();
    return true;
}

// Goes to the end, reads the position there and returns to where the stream was, so it can be
// called in the middle of reading or writing. A closed stream or a failed seek gives 0.
std::int64_t ZuMox::StreamLength()
{
    if (!m_top || !m_top->IsOpen())
        return 0;
    std::int64_t position = m_top->Tell();
    std::int64_t length = m_top->Seek(2, 0) == 0 ? m_top->Tell() : 0;
    m_top->SetPosition(position);
    return length > 0 ? length : 0;
}

// A section runs up to the start of the next one, and the last up to the end of the stream. With
// offsets 40 and 5000 in a stream of 9000 bytes the limits are 5000 and 9000.
std::int64_t ZuMox::SectionLimit(int index)
{
    return index + 1 < m_sectionOffsets.GetCount() ? m_sectionOffsets.GetAt(index + 1) : StreamLength();
}

// ---------------------------------------------------------------------------
// Opening

bool ZuMox::OpenStream(const char* path)
{
    // Only a regular file that this user's permission bits let them write is
    // ever updated: root too leaves a file marked read-only as it is.
    if (m_bottom->Open(path, "r+b"))
        m_openMode = m_bottom->IsWritableRegular() ? eOpenReadWrite : eOpenReadOnly;
    else if (m_bottom->Open(path, "rb"))
        m_openMode = eOpenReadOnly;
    else
        return false;
    return true;
}

// Takes the path with the file extension settled by WithMoxExtension, and insists on a known
// header. After a failure the layers stay in place until the next FileClose or Prepare clears
// them.
bool ZuMox::FileOpen(const char* path, bool checkCrc, bool openFirstSection, ZuMoxHeaderInfo* headerInfo)
{
    if (!Prepare() || !path) {
        SetPathError(eErrorFileNotOpened, "Unable to open file ", path);
        return false;
    }
    m_filePath = WithMoxExtension(path, false);
    m_streamPath = m_filePath;
    m_folder = ZuExtractDirectory(m_streamPath);
    m_fileName = ZuExtractFileName(m_streamPath, true);
    // A data directory beside the file makes it a project: its project file is read instead.
    ZuString dataDirectory = GetDataDirectory(false);
    bool opened;
    // m_filePath keeps the path of the file asked for, while m_folder, m_fileName and m_streamPath
    // move to the project file really read. The text form is tried first, so Project.bin is read
    // only when Project.txt cannot be opened.
    if (!dataDirectory.IsEmpty()) {
        m_folder = dataDirectory;
        m_fileName = "Project";
        m_streamPath = ZuMakeFullPath(m_folder, "Project.txt");
        opened = OpenStream(m_streamPath);
        if (!opened) {
            m_streamPath = ZuMakeFullPath(m_folder, "Project.bin");
            opened = OpenStream(m_streamPath);
        }
    } else
        opened = OpenStream(m_streamPath);
    if (!opened) {
        SetPathError(eErrorFileNotOpened, "Unable to open file ", m_streamPath);
        return false;
    }
    // The order matters: Detect fills the section table that the next two calls index. A text file
    // is parsed here even when openFirstSection is false, so malformed text already makes the open
    // fail.
    return Detect(true, checkCrc, headerInfo) && IndexAsciiSection() && (!openFirstSection || OpenFirstSection());
}

// Uses the path just as given: no extension is settled and no project directory is looked for, and
// a file without a known header is still tried as old text.
bool ZuMox::FileOpenDirect(const char* path, bool checkCrc, bool openFirstSection, ZuMoxHeaderInfo* headerInfo)
{
    return OpenDirect(path, false, checkCrc, openFirstSection, headerInfo);
}

bool ZuMox::FileOpenReadOnly(const char* path, bool checkCrc, bool openFirstSection, ZuMoxHeaderInfo* headerInfo)
{
    return OpenDirect(path, true, checkCrc, openFirstSection, headerInfo);
}

bool ZuMox::OpenDirect(const char* path, bool readOnly, bool checkCrc, bool openFirstSection,
                       ZuMoxHeaderInfo* headerInfo)
{
    if (!Prepare() || !path) {
        SetPathError(eErrorFileNotOpened, "Unable to open file ", path);
        return false;
    }
    m_filePath = path;
    m_folder = ZuExtractDirectory(m_filePath);
    m_fileName = ZuExtractFileName(m_filePath, true);
    m_streamPath = ZuMakeFullPath(m_folder, m_fileName);
    // The read-only branch need not set m_openMode, since Prepare has just reset it to
    // eOpenReadOnly. OpenStream sets the mode itself from what the file allows.
    bool opened = readOnly ? m_bottom->OpenRegular(m_streamPath, "rb") : OpenStream(m_streamPath);
    if (!opened) {
        SetPathError(eErrorFileNotOpened, "Unable to open file ", m_streamPath);
        return false;
    }
    return Detect(false, checkCrc, headerInfo) && IndexAsciiSection() && (!openFirstSection || OpenFirstSection());
}

bool ZuMox::FileOpenMemory(void* buffer, int size, bool checkCrc, bool openFirstSection,
                           ZuMoxHeaderInfo* headerInfo)
{
    if (!Prepare() || !m_bottom->OpenMemory(buffer, size)) {
        m_error.SetCodeAndText(eErrorFileNotOpened, "Unable to open file ");
        return false;
    }
    // There is no file path here, so the folder comes from the data directory alone. Although the
    // mode is read-write, m_memory makes OpenNewSection and BeginUpdate refuse such a stream.
    m_folder = GetDataDirectory(false);
    m_memory = true;
    m_openMode = eOpenReadWrite;
    return Detect(true, checkCrc, headerInfo) && IndexAsciiSection() && (!openFirstSection || OpenFirstSection());
}

// Leaves one entry in the version table and none in the offsets: the version can still be looked
// up, while OpenSection finds no section to open.
void ZuMox::RefuseVersion()
{
    int major, minor, revision;
    SplitFileVersion(m_version, &major, &minor, &revision);
    char text[96];
    std::snprintf(text, sizeof text, "MOX file version %d.%d.%d is not supported in this product", major, minor,
                  revision);
    m_error.SetCodeAndText(eErrorVersionNotSupportedYet, text);
    m_sectionOffsets.Clear();
    m_sectionVersions.Clear();
    m_sectionVersions.Add(m_version);
}

// Works out format, version, encryption and section table, in that order, since each step needs
// the one before. With strict false, a file with neither header is not refused but read as text of
// version 1000.
bool ZuMox::Detect(bool strict, bool checkCrc, ZuMoxHeaderInfo* headerInfo)
{
    if (headerInfo) {
        headerInfo->m_cameraResolutionPresent = false;
        headerInfo->m_timeStampPresent = false;
    }
    // The binary test comes first and puts the position back when it does not match, so the text
    // test starts at the same byte.
    if (DetectBinaryHeader())
        m_binary = true;
    else {
        m_binary = false;
        if (!DetectAsciiHeader()) {
            if (strict) {
                SetPathError(eErrorCorrupted, "File is corrupted ", m_streamPath);
                return false;
            }
            m_version = 1000;
        }
    }
    std::int64_t position = 0;
    if (!ReadHeaderExtension(&position, headerInfo))
        return false;
    // Only the major part decides: 6100 / 1000 is 6, the same as for 6000. The test comes before
    // the key block and the section table are read, so nothing of an unsupported layout is
    // interpreted.
    if (m_version / 1000 > ZuMoxMaxMajorVersion) {
        RefuseVersion();
        return false;
    }
    if (m_encrypted) {
        // The check reads the stream before the decrypting layer goes on top, so it covers the
        // bytes as they are stored.
        if (checkCrc && !CheckStreamCrc()) {
            m_error.SetCode(eErrorCrcCheckFailed);
            return false;
        }
        unsigned char key[ZuMoxKeySize];
        if (!ReadKeyBlock(position, key)) {
            // The key is wiped on failure too, as the buffer may be partly filled by then.
            sbos::WipeMemory(key, sizeof key);
            m_error.SetCode(eErrorCorrupted);
            return false;
        }
        // The encrypted part starts right behind the key block. The new layer is given that
        // offset, and the section table is built from it through m_top.
        position += ZuMoxKeyBlockSize;
        ZuEncryptedFile* layer = new (std::nothrow)
            ZuEncryptedFile(key, static_cast<std::uint32_t>(position), m_bottom, ZuChainedFile::eModeRead, true);
        sbos::WipeMemory(key, sizeof key);
        if (!layer) {
            m_error.SetCode(eErrorCorrupted);
            return false;
        }
        m_top = layer;
        if (m_top->SetPosition(position) != 0) {
            m_error.SetCode(eErrorCorrupted);
            return false;
        }
    }
    if (m_binary)
        return BuildSectionTable(position);
    // A text file has exactly one section, from the end of its header to the end of the stream.
    m_sectionOffsets.Add(position);
    m_sectionVersions.Add(m_version);
    m_top->SetPosition(position);
    return true;
}

// ---------------------------------------------------------------------------
// Headers and the section table

bool ZuMox::DetectBinaryHeader()
{
    // On a match the stream stays just behind the header; otherwise it returns to this position so
    // that another format can be tried.
    std::int64_t position = m_top->Tell();
    unsigned char header[ZuMoxBinaryHeaderSize];
    if (m_top->Read(header, sizeof header) != static_cast<int>(sizeof header) ||
        !SameBytesNoCase(header, ZuMoxBinaryMagic, ZuMoxBinaryMagicSize) || header[ZuMoxBinaryMagicSize] != 0) {
        m_top->SetPosition(position);
        return false;
    }
    // The byte order flag must be read before the version, because it decides how the four version
    // bytes behind it are put together.
    m_byteSwap = header[ZuMoxBinaryByteOrderOffset] != 0;
    m_version = static_cast<int>(ZuMoxLoad32(header + ZuMoxBinaryByteOrderOffset + 1, m_byteSwap));
    return true;
}

bool ZuMox::WriteBinaryHeader()
{
    // The zero fill also supplies the zero byte right after the magic, without which
    // DetectBinaryHeader would not accept the file.
    unsigned char header[ZuMoxBinaryHeaderSize] = {};
    std::memcpy(header, ZuMoxBinaryMagic, ZuMoxBinaryMagicSize);
    header[ZuMoxBinaryMagicSize + 1] = 0x1A;
    header[ZuMoxBinaryByteOrderOffset] = m_byteSwap ? 1 : 0;
    // Versions below the floor are all stored as the one old word, so their exact number cannot be
    // read back from this header.
    int word = m_version >= ZuMoxVersionWordFloor ? m_version : ZuMoxVersionWordOld;
    ZuMoxStore32(header + ZuMoxBinaryByteOrderOffset + 1, static_cast<std::uint32_t>(word), m_byteSwap);
    return Put(header, sizeof header);
}

bool ZuMox::WriteSectionFooter(std::int64_t sectionStart, int version)
{
    std::int64_t position = m_top->Tell();
    // The padding is never 0: it runs from 1 to a full ZuMoxSectionAlignment. Were the alignment
    // 16, position 100 would get 12 bytes and position 96 a full 16.
    int padding = ZuMoxSectionAlignment - static_cast<int>(position % ZuMoxSectionAlignment);
    static const unsigned char zeros[ZuMoxSectionAlignment] = {};
    if (m_top->Write(zeros, padding) != padding)
        return false;
    std::int64_t blockStart = position + padding;
    // The footer stores how far back its section starts, counted from the aligned block. A
    // distance of 0 marks the first section, which is what a sectionStart of 0 asks for. The field
    // has 32 bits, so a longer section is refused below rather than stored cut down.
    std::int64_t distance = sectionStart != 0 && sectionStart < position ? blockStart - sectionStart : 0;
    if (distance > UINT32_MAX) {
        SetWriteError("Write field error : File too large");
        return false;
    }
    unsigned char block[ZuMoxSectionBlockSize] = {};
    ZuMoxStore32(block, static_cast<std::uint32_t>(distance), m_byteSwap);
    ZuMoxStore32(block + 4, static_cast<std::uint32_t>(version), m_byteSwap);
    return Put(block, sizeof block) && Put(ZuMoxFooterConstant, ZuMoxFooterConstantSize);
}

// Returns false, with both results untouched, when no footer ends at this point. Whether or not
// one is found, the stream is left at end.
bool ZuMox::ReadSectionFooter(std::int64_t end, std::int64_t* sectionStart, int* version)
{
    // Rounding down lets fewer than ZuMoxSectionAlignment stray bytes follow the footer: were the
    // alignment 16, an end of 1003 would be treated as 992.
    std::int64_t blockStart = end - end % ZuMoxSectionAlignment - ZuMoxFooterSize;
    if (blockStart < 0)
        return false;
    unsigned char footer[ZuMoxFooterSize];
    bool found = m_top->SetPosition(blockStart) == 0 && m_top->Read(footer, sizeof footer) == ZuMoxFooterSize &&
                 std::memcmp(footer + ZuMoxSectionBlockSize, ZuMoxFooterConstant, ZuMoxFooterConstantSize) == 0;
    m_top->SetPosition(end);
    if (!found)
        return false;
    // A damaged distance larger than blockStart gives a negative start; BuildSectionTable ends its
    // walk at such a value.
    std::uint32_t distance = ZuMoxLoad32(footer, m_byteSwap);
    *sectionStart = distance == 0 ? 0 : blockStart - distance;
    *version = static_cast<int>(ZuMoxLoad32(footer + 4, m_byteSwap));
    return true;
}

// Entry 0 always comes from the header, so a file without footers still gets one section that
// spans it. Failing to find a footer is not an error; IsSectionTableWhole tells whether the chain
// was complete.
bool ZuMox::BuildSectionTable(std::int64_t firstStart)
{
    m_sectionOffsets.Clear();
    m_sectionVersions.Clear();
    if (m_sectionOffsets.Add(firstStart) < 0 || m_sectionVersions.Add(m_version) < 0) {
        m_error.SetCode(eErrorCorrupted);
        return false;
    }
    // Each footer names the start of its section; walking them backwards from
    // the end lists the sections last first, so they are reversed once at the
    // end. Every step moves the end down, so it stops.
    std::int64_t end = StreamLength();
    std::int64_t start;
    int version;
    while (ReadSectionFooter(end, &start, &version) && start < end) {
        if (start == 0) {
            // The footer of the first section knows its version better than the file header does,
            // unless it holds 0; then the header's version stays.
            if (version != 0)
                m_sectionVersions.SetAt(0, version);
            break;
        }
        // A section cannot start inside the header part or the first section's start.
        if (start <= firstStart)
            break;
        if (m_sectionOffsets.AddDoubling(start) < 0 ||
            m_sectionVersions.AddDoubling(version ? version : ZuMoxUnversionedSectionVersion) < 0) {
            m_error.SetCode(eErrorCorrupted);
            return false;
        }
        end = start;
    }
    // Entry 0 is already in place and is left out. With sections at 40, 1000 and 3000 the walk
    // collects 40, 3000, 1000, and reversing from index 1 gives 40, 1000, 3000. Both arrays must
    // be turned alike, as they share their index.
    std::reverse(m_sectionOffsets.GetArray() + 1, m_sectionOffsets.GetArray() + m_sectionOffsets.GetCount());
    std::reverse(m_sectionVersions.GetArray() + 1, m_sectionVersions.GetArray() + m_sectionVersions.GetCount());
    m_top->SetPosition(firstStart);
    return true;
}

// Walks the footers again from the end and compares each start with the table. It fails when
// BuildSectionTable had to stop early, for instance at a section with no footer before it.
bool ZuMox::IsSectionTableWhole()
{
    if (!m_binary || !m_top || !m_top->IsOpen() || m_sectionOffsets.GetCount() == 0)
        return false;
    std::int64_t end = StreamLength();
    for (int i = m_sectionOffsets.GetCount() - 1; i >= 0; --i) {
        std::int64_t start;
        int version;
        // The first section's footer says so with a distance of 0.
        if (!ReadSectionFooter(end, &start, &version) || start != (i == 0 ? 0 : m_sectionOffsets.GetAt(i)))
            return false;
        end = m_sectionOffsets.GetAt(i);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Sections

bool ZuMox::IndexAsciiSection()
{
    // Opens section 0 once just to parse it. The reset that follows leaves no section current, but
    // the parsed list survives, rewound, in m_firstSectionList. Binary sections are parsed only
    // when they are opened.
    if (m_binary || m_firstSectionList)
        return true;
    if (!OpenSection(0))
        return false;
    ResetSectionState();
    return true;
}

bool ZuMox::OpenFirstSection()
{
    return OpenSection(0);
}

// Index 0 means the section after the first, which is entry 1 of the table. INT32_MAX is refused
// because adding 1 to it would overflow.
bool ZuMox::OpenAppendedSection(int index)
{
    if (index < 0 || index >= INT32_MAX) {
        m_error.SetCode(eErrorSectionDoesNotExist);
        return false;
    }
    return OpenSection(index + 1);
}

bool ZuMox::OpenSection(int index)
{
    // A section is already open; the caller must finish it first. This refusal sets no error code,
    // unlike an index outside the table.
    if (m_currentSection >= 0)
        return false;
    if (index < 0 || index >= m_sectionOffsets.GetCount()) {
        m_error.SetCode(eErrorSectionDoesNotExist);
        return false;
    }
    m_currentSection = index;
    if (index == 0 && m_firstSectionList) {
        m_rootList = m_currentList = m_firstSectionList;
    } else {
        ZuMoxFieldList* list = new (std::nothrow)
            ZuMoxFieldList(m_top, m_sectionOffsets.GetAt(index), SectionLimit(index), m_binary, m_byteSwap);
        // The list is handed to m_rootList before it is parsed, so that ResetSectionState deletes
        // it if parsing fails. It is cached as the first section's list only after success.
        m_rootList = m_currentList = list;
        if (!list || !list->Parse() || (m_binary && !CheckFileId())) {
            SetCorrupted(list);
            ResetSectionState();
            return false;
        }
        if (index == 0)
            m_firstSectionList = list;
    }
    if (m_binary)
        ReadPasswordField();
    m_sectionBeingWritten = false;
    return true;
}

// Keeps the two arrays the same length: when the version cannot be added, the offset just added is
// taken off again. On success the new section becomes the current one.
bool ZuMox::AppendSection(std::int64_t position)
{
    if (m_sectionOffsets.Add(position) < 0)
        return false;
    if (m_sectionVersions.Add(m_version) < 0) {
        m_sectionOffsets.RemoveLast();
        return false;
    }
    m_currentSection = m_sectionOffsets.GetCount() - 1;
    return true;
}

// Saves the bytes from restoreAt to the end, and must run before any of them change. With a length
// of 9000 and restoreAt 8000 it keeps 1000 bytes; with restoreAt at the end it keeps none, and an
// undo only truncates. An earlier record is dropped without being undone.
bool ZuMox::BeginRollback(std::int64_t restoreAt)
{
    EndRollback(false);
    std::int64_t length = StreamLength();
    if (restoreAt < 0 || restoreAt > length || !WidenUpdate(restoreAt))
        return false;
    std::int64_t saved = length - restoreAt;
    unsigned char* bytes = nullptr;
    if (saved > 0) {
        bytes = static_cast<unsigned char*>(ZuHeapRealloc(nullptr, static_cast<std::size_t>(saved)));
        if (!bytes)
            return false;
        if (!ReadBytesAt(restoreAt, bytes, saved)) {
            ZuHeapFree(bytes);
            return false;
        }
    }
    m_rollback = Rollback{true, length, restoreAt, bytes, saved};
    return true;
}

void ZuMox::EndRollback(bool undo)
{
    if (m_rollback.active && undo && m_top) {
        // Back to the bytes the file held before the update began.
        m_top->ClearError();
        // Cutting first removes new bytes that reach beyond the old length; writing the saved ones
        // back over them would leave that surplus in the file.
        m_top->Truncate(m_rollback.restoreAt);
        WriteBytesAt(m_rollback.restoreAt, m_rollback.saved, m_rollback.savedLength);
        m_top->SetPosition(m_rollback.restoreAt + m_rollback.savedLength);
    }
    ZuHeapFree(m_rollback.saved);
    m_rollback = Rollback{false, 0, 0, nullptr, 0};
}

bool ZuMox::ReadBytesAt(std::int64_t position, unsigned char* bytes, std::int64_t count)
{
    return m_top->SetPosition(position) == 0 &&
           InChunks(count, [&](std::int64_t done, int chunk) { return m_top->Read(bytes + done, chunk) == chunk; });
}

bool ZuMox::WriteBytesAt(std::int64_t position, const unsigned char* bytes, std::int64_t count)
{
    return m_top->SetPosition(position) == 0 &&
           InChunks(count, [&](std::int64_t done, int chunk) { return m_top->Write(bytes + done, chunk) == chunk; });
}

// A created file does not qualify: it has no old content to return to and is kept or dropped as a
// whole when it closes.
bool ZuMox::IsUpdatable()
{
    return m_binary && m_top && m_top->IsOpen() && m_openMode == eOpenReadWrite && !m_encrypted && !m_memory;
}

// Opens a bracket that EndUpdate keeps or undoes as a whole. The section tables are copied because
// an undo must restore them along with the bytes. Brackets do not nest.
bool ZuMox::BeginUpdate()
{
    if (m_update.active || !IsUpdatable() || m_writesHeld || m_error.GetCode() >= 0)
        return false;
    if (!m_updateOffsets.Copy(m_sectionOffsets) || !m_updateVersions.Copy(m_sectionVersions)) {
        m_updateOffsets.Clear();
        m_updateVersions.Clear();
        return false;
    }
    std::int64_t length = StreamLength();
    // The restore point starts at the end with nothing saved, so a bracket that only appends
    // stores no bytes. WidenUpdate moves the point down when older bytes are about to change.
    m_update = Update{true, length, length, nullptr};
    return true;
}

// Must be called before the bytes from position on are changed or cut. Succeeds at once without a
// bracket, or when position is already covered.
bool ZuMox::WidenUpdate(std::int64_t position)
{
    if (!m_update.active || position >= m_update.restoreAt)
        return true;
    // Nothing below the restore point has changed yet: the bytes there are the old ones.
    std::int64_t extra = m_update.restoreAt - position;
    // The saved block always spans restoreAt to the old length. With a length of 9000 and
    // restoreAt 7000, widening to 5000 reads 2000 bytes as extra and puts the 2000 kept ones
    // behind them.
    std::int64_t kept = m_update.length - m_update.restoreAt;
    unsigned char* bytes = static_cast<unsigned char*>(ZuHeapRealloc(nullptr, static_cast<std::size_t>(extra + kept)));
    if (!bytes)
        return false;
    // Reading the old bytes moves the stream, and callers may be about to write, so the position
    // is put back.
    std::int64_t here = m_top->Tell();
    bool ok = ReadBytesAt(position, bytes, extra);
    m_top->SetPosition(here);
    if (!ok) {
        ZuHeapFree(bytes);
        return false;
    }
    if (kept > 0)
        std::memcpy(bytes + extra, m_update.saved, static_cast<std::size_t>(kept));
    ZuHeapFree(m_update.saved);
    m_update.saved = bytes;
    m_update.restoreAt = position;
    return true;
}

// Returns true only if the changes stay; an error already set turns a wish to keep them into an
// undo.
bool ZuMox::EndUpdate(bool keep)
{
    if (!m_update.active)
        return false;
    if (m_top && m_top->IsOpen()) {
        // A buffered write fails only when it reaches the file: make it.
        m_top->SetPosition(m_top->Tell());
        CheckStream();
    }
    keep = keep && m_error.GetCode() < 0;
    if (!keep && m_top && m_top->IsOpen()) {
        // The bracket's bytes reach back at least as far as any undo inside it.
        EndRollback(false);
        // A section half written inside the bracket loses its bytes and its table entry below, so
        // it cannot stay current. A section that is only being read is left open.
        if (m_sectionBeingWritten && m_currentSection >= 0)
            ResetSectionState();
        m_top->ClearError();
        m_top->Truncate(m_update.restoreAt);
        WriteBytesAt(m_update.restoreAt, m_update.saved, m_update.length - m_update.restoreAt);
        m_top->SetPosition(m_update.length);
        m_sectionOffsets.Copy(m_updateOffsets);
        m_sectionVersions.Copy(m_updateVersions);
    }
    ForgetUpdate();
    return keep;
}

void ZuMox::ForgetUpdate()
{
    ZuHeapFree(m_update.saved);
    m_update = Update{false, 0, 0, nullptr};
    m_updateOffsets.Clear();
    m_updateVersions.Clear();
}

// A created file gets the section at its current position. An existing one gets it after its end,
// or in place of its last section. The tables and the bytes must be put back together on each
// failure.
bool ZuMox::OpenNewSection(bool replaceLast)
{
    if ((m_top && !m_top->IsOpen()) || m_currentSection >= 0 || !m_binary || m_error.GetCode() >= 0)
        return false;
    int replaced = -1;
    int replacedVersion = 0;
    if (m_openMode == eOpenCreated) {
        if (!AppendSection(m_top->Tell()))
            return false;
    } else if (m_openMode == eOpenReadWrite && !m_encrypted && !m_memory && !m_writesHeld) {
        std::int64_t end = StreamLength();
        std::int64_t start;
        int version;
        bool footer = ReadSectionFooter(end, &start, &version);
        int last = m_sectionOffsets.GetCount() - 1;
        // The first section is never replaced, since last must be at least 1; a file without a
        // footer at its end is appended to instead.
        if (footer && replaceLast && last >= 1) {
            std::int64_t cut = m_sectionOffsets.GetAt(last);
            // The old bytes have to be saved before the cut. If saving failed, no record is active
            // and the undo below does nothing.
            if (!BeginRollback(cut) || m_top->Truncate(cut) != 0) {
                EndRollback(true);
                return false;
            }
            replaced = last;
            replacedVersion = m_sectionVersions.GetAt(last);
            m_sectionVersions.SetAt(last, m_version);
            m_currentSection = last;
            m_top->SetPosition(cut);
        } else {
            // Nothing in the file has changed yet at this point, so the record is simply dropped.
            if (!BeginRollback(end) || m_top->SetPosition(end) != 0) {
                EndRollback(false);
                return false;
            }
            // A file from before sections existed: its content becomes the first section.
            if (!footer && !WriteSectionFooter(0, m_version)) {
                EndRollback(true);
                return false;
            }
            if (!AppendSection(m_top->Tell())) {
                EndRollback(true);
                return false;
            }
        }
    } else
        return false;
    m_sectionBeingWritten = true;
    m_valueCount = 0;
    m_level = 0;
    m_levels[0] = Level{0, 0, 0};
    // On failure a replaced section gets its old version back, while an added one is removed from
    // both tables. For a created file no rollback is active, so the undo then leaves the bytes
    // alone.
    if (!WriteFileIdFields()) {
        if (replaced >= 0)
            m_sectionVersions.SetAt(replaced, replacedVersion);
        else {
            m_sectionOffsets.RemoveLast();
            m_sectionVersions.RemoveLast();
        }
        m_currentSection = -1;
        m_sectionBeingWritten = false;
        EndRollback(true);
        return false;
    }
    return true;
}

// Ends the current section, whether it was written or read, and always returns true; write
// failures are left in m_error.
bool ZuMox::FinishSection()
{
    if (m_sectionBeingWritten) {
        if (m_binary && m_currentSection >= 0 && CanWrite()) {
            // Blocks still open are closed first, so that the null record ends the top level.
            // CanWrite is asked again on each round, so an error ends the loop even with levels
            // left.
            while (m_level > 0 && CanWrite())
                CloseFieldBlock();
            WriteNullRecord();
            WriteSectionEnd();
        }
        if (m_rollback.active) {
            // A buffered write fails only when it reaches the file: make it.
            if (m_top && m_top->IsOpen())
                m_top->SetPosition(m_top->Tell());
            CheckStream();
            EndRollback(m_error.GetCode() >= 0);
        }
    } else if (m_binary && m_openMode == eOpenReadWrite && m_currentSection == 0 && m_sectionOffsets.GetCount() <= 1 &&
               !m_encrypted && !m_memory && !m_writesHeld)
        UpdateOldFile();
    ResetSectionState();
    return true;
}

// Adds the identification fields and a footer to a writable file of one section that has neither
// id nor creation time. FinishSection calls it after section 0 was merely opened for reading, so
// such a session can change the file. The result is not used there.
bool ZuMox::UpdateOldFile()
{
    m_rootList->Rewind();
    m_currentList = m_rootList;
    bool id = FindField("FileId") || FindField("Source");
    // Each field found must be ended again, or the next search would start inside it.
    if (id)
        EndReadField();
    bool time = FindField("CreationTime");
    if (time)
        EndReadField();
    if (id || time || !CanWrite())
        return false;
    // Only a file whose last bytes are the null record that ends its top level.
    std::int64_t length = StreamLength();
    // The closing null record is overwritten: the new fields start where it stood and a fresh one
    // follows them. The parsed list must end exactly at the end of the file, so a file with
    // anything behind its fields is left alone.
    std::int64_t at = length - ZuMoxRecordHeaderSize;
    unsigned char tail[ZuMoxRecordHeaderSize];
    static const unsigned char zeros[ZuMoxRecordHeaderSize] = {};
    if (at < 0 || m_rootList->GetEndPosition() != length || m_top->SetPosition(at) != 0 ||
        m_top->Read(tail, sizeof tail) != ZuMoxRecordHeaderSize || std::memcmp(tail, zeros, sizeof tail) != 0 ||
        !BeginRollback(at))
        return false;
    m_sectionBeingWritten = true;
    m_valueCount = 0;
    m_level = 0;
    m_levels[0] = Level{0, 0, 0};
    // Checking the tail and saving it both moved the stream past the record, so it has to go back
    // before writing.
    m_top->SetPosition(at);
    WriteFileIdFields();
    WriteNullRecord();
    WriteSectionEnd();
    m_top->SetPosition(m_top->Tell());
    CheckStream();
    bool failed = m_error.GetCode() >= 0;
    EndRollback(failed);
    return !failed;
}

// At least two sections must exist, so the first always stays. Inside a bracket the cut bytes are
// saved first and EndUpdate can restore them; outside one the removal is final. The tables change
// only after the cut succeeded.
bool ZuMox::RemoveLastSection()
{
    if (!m_binary || !m_top || !m_top->IsOpen() || m_openMode != eOpenReadWrite || m_encrypted || m_writesHeld ||
        m_currentSection >= 0 || m_sectionOffsets.GetCount() < 2)
        return false;
    if (!WidenUpdate(m_sectionOffsets.GetLast()) || m_top->Truncate(m_sectionOffsets.GetLast()) != 0) {
        m_top->ClearError();
        return false;
    }
    m_sectionOffsets.RemoveLast();
    m_sectionVersions.RemoveLast();
    return true;
}

// ---------------------------------------------------------------------------
// Creating

bool ZuMox::FileCreate(const char* path, bool binary, bool encrypted, ZuMoxHeaderInfo* headerInfo)
{
    return Create(path, binary, encrypted, headerInfo, true);
}

// Differs from FileCreate in taking the path as given, keeping the creation time already set and
// leaving a data directory in place.
bool ZuMox::FileCreateAt(const char* path, bool binary, bool encrypted, ZuMoxHeaderInfo* headerInfo)
{
    return Create(path, binary, encrypted, headerInfo, false);
}

bool ZuMox::Create(const char* path, bool binary, bool encrypted, ZuMoxHeaderInfo* headerInfo, bool fresh)
{
    // With the error set nothing could be written: the old file is kept.
    if (m_error.GetCode() >= 0 || !path || !Prepare()) {
        if (m_error.GetCode() < 0)
            SetPathError(eErrorFileNotCreated, "Unable to create file ", path);
        return false;
    }
    if (fresh)
        ZuGetLocalTime(m_creationTime);
    m_binary = binary;
    // Encryption applies to binary files only; for a text file the request is dropped silently.
    m_encrypted = binary && encrypted;
    if (headerInfo) {
        // Any version but 5800 and 6000 becomes 6000, and the caller's structure is changed to
        // match. Without a headerInfo the 6000 set by FullReset stands.
        if (headerInfo->m_version != 5800 && headerInfo->m_version != 6000)
            headerInfo->m_version = 6000;
        m_version = headerInfo->m_version;
    }
    m_filePath = fresh ? WithMoxExtension(path, true) : ZuString(path);
    m_folder = ZuExtractDirectory(m_filePath);
    m_fileName = ZuExtractFileName(m_filePath, true);
    m_streamPath = fresh ? m_filePath : ZuMakeFullPath(m_folder, m_fileName);
    // The project directory goes once the new file is in place. A safe save's
    // temporary file shares it with the file it is to replace: there the
    // commit removes it.
    m_removeDataDirectory = fresh && !ZuHasFileExtension(m_filePath, "tmp");
    // The file of this name stays as it was until the new one is closed whole.
    m_bottom->CreateReplacing(m_streamPath, binary ? "w+b" : "w+t");
    // Whether the file could be created is not tested here: CreateSteps begins by asking if the
    // stream is open.
    m_openMode = eOpenCreated;
    return CreateSteps(headerInfo);
}

// Writes the parts in the order in which Detect reads them: header, extension, key block, then the
// first section. All but the last must be finished before the section's offset is taken.
bool ZuMox::CreateSteps(ZuMoxHeaderInfo* headerInfo)
{
    if (!m_top->IsOpen()) {
        SetPathError(eErrorFileNotCreated, "Unable to create file ", m_streamPath);
        return false;
    }
    if (m_binary)
        WriteBinaryHeader();
    else
        WriteAsciiHeader();
    // Until AppendSection sets a current section, FinishSection writes no ending, so a creation
    // that stops early in these steps gets no stray footer.
    m_sectionBeingWritten = true;
    WriteHeaderExtension(headerInfo);
    if (m_encrypted && CanWrite()) {
        // The null record ends the plain part: nothing written later reaches back into it.
        WriteNullRecord();
        unsigned char key[ZuMoxKeySize];
        // Fills key and writes its block, so the position taken next is the first encrypted byte.
        // Without a key block no layer is made, and the function fails.
        bool keyed = WriteKeyBlock(key);
        ZuEncryptedFile* layer = keyed ? new (std::nothrow) ZuEncryptedFile(
                                             key, static_cast<std::uint32_t>(m_top->Tell()), m_top,
                                             ZuChainedFile::eModeWrite, true)
                                       : nullptr;
        // The layer has taken the key in its constructor, so the copy on the stack is wiped
        // whether or not the layer was made.
        sbos::WipeMemory(key, sizeof key);
        if (!layer) {
            if (m_error.GetCode() < 0)
                SetPathError(eErrorFileNotCreated, "Unable to create file ", m_streamPath);
            return false;
        }
        m_top = layer;
    }
    CheckStream();
    if (m_error.GetCode() >= 0 || !AppendSection(m_top->Tell()))
        return false;
    return WriteFileIdFields();
}

}  // namespace moxsdk_2005_08_beta1
