/*
 * Writes and verifies what identifies and guards a field file: the header extension, the file id
 * with its section trailer, the scrambled password and the block that carries the encryption key.
 * The id and the trailer are both derived from m_creationTime; CheckFileId undoes both derivations
 * and compares what is left. The password lives in one stored scrambled copy, which StorePassword
 * fills, CheckPassword tests and ForgetPassword wipes. The mixing and scrambling functions come in
 * pairs, so a change to one must be mirrored in its partner or written files no longer read back.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/ZuChainedFile.h"
#include "base/ZuCrcFile.h"
#include "base/ZuHeap.h"
#include "io/ZuMox.h"
#include "io/ZuMoxFieldList.h"
#include "io/ZuMoxHeaderInfo.h"
#include "platform/os/OsFile.h"
#include "platform/os/OsRandom.h"

namespace moxsdk_2005_08_beta1 {

// Works in place and chains on its own output, so a changed text byte alters that byte and those
// after it. Were the seed 0x40, bytes 0x10, 0x20 with text 0x01, 0x02 would become 0x10^0x01^0x40
// = 0x51 and then 0x20^0x02^0x51 = 0x73. Both buffers must hold ZuMoxFileIdSize bytes.
void ZuMoxMixFileId(unsigned char* bytes, const unsigned char* text)
{
    unsigned char running = ZuMoxFileIdSeed;
    for (int i = 0; i < ZuMoxFileIdSize; ++i) {
        bytes[i] = static_cast<unsigned char>(bytes[i] ^ text[i] ^ running);
        running = bytes[i];
    }
}

// Undoes one ZuMoxMixFileId made with the same text; several mixes have to be undone last first.
void ZuMoxUnmixFileId(unsigned char* bytes, const unsigned char* text)
{
    unsigned char previous = ZuMoxFileIdSeed;
    for (int i = 0; i < ZuMoxFileIdSize; ++i) {
        // The chain runs over the mixed bytes, so the mixed value is saved before it is
        // overwritten: 0x73^0x02^0x51 gives back 0x20 from the example above.
        unsigned char old = bytes[i];
        bytes[i] = static_cast<unsigned char>(old ^ text[i] ^ previous);
        previous = old;
    }
}

// Keeps the length and writes no terminator. The first byte takes the mask instead of a key byte,
// so key byte 0 first comes into use at index ZuMoxPasswordKeySize.
void ZuMoxScramblePassword(const unsigned char* in, int length, unsigned char* out)
{
    for (int i = 0; i < length; ++i)
        out[i] = i == 0 ? static_cast<unsigned char>(in[0] ^ ZuMoxPasswordMask)
                        : static_cast<unsigned char>(out[i - 1] ^ in[i] ^ ZuMoxPasswordKey[i % ZuMoxPasswordKeySize]);
}

// Reads in[i - 1] after out[i - 1] has been written, so unlike the scrambling direction it needs
// separate buffers.
void ZuMoxUnscramblePassword(const unsigned char* in, int length, unsigned char* out)
{
    for (int i = 0; i < length; ++i)
        out[i] = i == 0 ? static_cast<unsigned char>(in[0] ^ ZuMoxPasswordMask)
                        : static_cast<unsigned char>(in[i - 1] ^ in[i] ^ ZuMoxPasswordKey[i % ZuMoxPasswordKeySize]);
}

namespace {

// The 16 characters the file id derives from: second, month, hour, day,
// hundredths, year and minute of the creation time.
void FileIdText(const ZuLocalTime& time, unsigned char* text)
{
    char formatted[96];
    // The field widths add up to 16: second 7 and month 3 start the text as "0703", and 123
    // milliseconds give the hundredths "12". Widths are minimums, so odd values read from a file
    // may print longer; the copy below cuts the text at ZuMoxFileIdSize.
    std::snprintf(formatted, sizeof formatted, "%02d%02d%02d%02d%02d%04d%02d", time.second, time.month, time.hour,
                  time.day, time.millisecond / 10, time.year, time.minute);
    std::memset(text, 0, ZuMoxFileIdSize);
    std::memcpy(text, formatted, std::min<std::size_t>(std::strlen(formatted), ZuMoxFileIdSize));
}

ZuString CreationTimeText(const ZuLocalTime& time)
{
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d:%03d", time.year, time.month, time.day,
                  time.hour, time.minute, time.second, time.millisecond);
    return ZuString(text);
}

// Reads back what CreationTimeText writes. Fields that do not match stay 0, the limit of nine
// digits keeps a number within an int, and %d takes "08" as decimal 8.
void ParseCreationTime(const char* text, ZuLocalTime* time)
{
    int v[7] = {};
    std::sscanf(text, "%9d-%9d-%9d %9d:%9d:%9d:%9d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
    time->year = v[0];
    time->month = v[1];
    time->day = v[2];
    time->hour = v[3];
    time->minute = v[4];
    time->second = v[5];
    time->millisecond = v[6];
}

// The trailer of a section: the base id mixed with the time text, the second table and the time text.
void SectionTrailer(const unsigned char* timeText, unsigned char* trailer)
{
    std::memcpy(trailer, ZuMoxFileIdBase, ZuMoxFileIdSize);
    // After this first mix the bytes equal the id that WriteFileIdFields stores; the two further
    // mixes make the trailer differ from it.
    ZuMoxMixFileId(trailer, timeText);
    ZuMoxMixFileId(trailer, ZuMoxFileIdSecondTable);
    ZuMoxMixFileId(trailer, timeText);
}

}  // namespace

// ---------------------------------------------------------------------------
// Header extension

bool ZuMox::WriteHeaderExtension(ZuMoxHeaderInfo* headerInfo)
{
    BeginField("MOXHeaderExtension");
    OpenFieldBlock();
    // ReadHeaderExtension picks the blocks it looks for by this number: the camera resolution
    // above 1000, the time stamp and creator above 1001, the other flags above 1002.
    WriteIntField("MOXHeaderVersion", ZuMoxHeaderExtensionVersion);
    WriteIntField("MOXVersion", m_version);
    if (m_binary)
        WriteIntField("EncryptionType", m_encrypted ? 1 : 0);
    if (headerInfo && headerInfo->m_cameraResolutionPresent && !headerInfo->m_cameraResolutionMode.IsEmpty()) {
        BeginField("CurrentCameraResolution");
        OpenFieldBlock();
        WriteStringField("CameraName", headerInfo->m_cameraName);
        WriteStringField("CameraResolutionMode", headerInfo->m_cameraResolutionMode);
        WriteDoubleField("CameraResolutionW", headerInfo->m_cameraResolutionWidth);
        WriteDoubleField("CameraResolutionH", headerInfo->m_cameraResolutionHeight);
        EndFieldBlock();
    }
    BeginField("CreationTimeStamp");
    OpenFieldBlock();
    WriteIntField("Version", ZuMoxTimeStampVersion);
    WriteIntField("Year", m_creationTime.year);
    WriteIntField("Month", m_creationTime.month);
    WriteIntField("Day", m_creationTime.day);
    WriteIntField("Hour", m_creationTime.hour);
    WriteIntField("Minute", m_creationTime.minute);
    WriteIntField("Second", m_creationTime.second);
    WriteIntField("Millisecond", m_creationTime.millisecond);
    EndFieldBlock();
    WriteStringField("Creator", ZuMoxCreatorText);
    BeginField("OtherFlags");
    OpenFieldBlock();
    WriteIntField("FlagPLE", 0);
    EndFieldBlock();
    EndFieldBlock();
    return true;
}

bool ZuMox::ReadHeaderExtension(std::int64_t* position, ZuMoxHeaderInfo* headerInfo)
{
    std::int64_t start = m_top->Tell();
    *position = start;
    ZuMoxFieldList list(m_top, start, StreamLength(), m_binary, m_byteSwap);
    std::int64_t after = start;
    // A file without the section is accepted: the stream goes back to where it was and the members
    // keep their values.
    if (!list.FindSection("MOXHeaderExtension", &after)) {
        m_top->SetPosition(start);
        return true;
    }
    if (!list.Parse()) {
        SetCorrupted(&list);
        return false;
    }
    // The field readers work on m_currentList. It points at a local list from here on, so it must
    // be restored before the function returns.
    ZuMoxFieldList* previous = m_currentList;
    m_currentList = &list;
    bool ok = true;
    // A nested block that cannot be parsed is a corrupt header, not an absent one.
    auto enter = [this, &list, &ok](const char* name) {
        // True when the block was entered. On failure the current list tells two cases apart: if
        // it changed, the block was there but did not parse; if not, the field merely has no block
        // and counts as absent.
        if (!FindField(name))
            return false;
        bool entered = EnterFieldBlock();
        if (!entered && m_currentList != &list)
            ok = false;
        return entered;
    };
    auto leave = [this, &list] {
        // Runs after enter whether that succeeded or not, so it leaves a block just when the
        // current list shows one is open.
        if (m_currentList != &list)
            LeaveFieldBlock();
        EndReadField();
    };
    int headerVersion = ReadFieldInt("MOXHeaderVersion", 0);
    m_version = ReadFieldInt("MOXVersion", 0);
    if (m_binary) {
        int encryption = ReadFieldInt("EncryptionType", 0);
        if (encryption == 0 || encryption == 1)
            m_encrypted = encryption == 1;
        else {
            m_error.SetCodeAndText(eErrorVersionNotSupportedYet, "Encryption type is not supported");
            ok = false;
        }
    }
    if (headerVersion > 1000 && headerInfo) {
        if (enter("CurrentCameraResolution")) {
            headerInfo->m_cameraName = ReadFieldString("CameraName", "");
            headerInfo->m_cameraResolutionMode = ReadFieldString("CameraResolutionMode", "");
            headerInfo->m_cameraResolutionWidth = ReadFieldDouble("CameraResolutionW", 0.0);
            headerInfo->m_cameraResolutionHeight = ReadFieldDouble("CameraResolutionH", 0.0);
            headerInfo->m_cameraResolutionPresent = true;
        }
        leave();
    }
    if (headerVersion > 1001 && headerInfo) {
        if (enter("CreationTimeStamp") && ReadFieldInt("Version", 0) > 999) {
            headerInfo->m_timeStampPresent = true;
            ZuLocalTime& time = headerInfo->m_creationTime;
            time.year = ReadFieldInt("Year", 0);
            time.month = ReadFieldInt("Month", 0);
            time.day = ReadFieldInt("Day", 0);
            time.hour = ReadFieldInt("Hour", 0);
            time.minute = ReadFieldInt("Minute", 0);
            time.second = ReadFieldInt("Second", 0);
            time.millisecond = ReadFieldInt("Millisecond", 0);
        }
        leave();
        // Creator lies beside the time stamp block, not in it, so it is read after leave().
        headerInfo->m_creator = ReadFieldString("Creator", "");
    }
    if (headerVersion > 1002 && headerInfo) {
        if (enter("OtherFlags"))
            headerInfo->m_flagPLE = ReadFieldInt("FlagPLE", 0) == 1;
        leave();
    }
    m_currentList = previous;
    // A negative code means no error so far; the encryption type message set above is therefore
    // kept.
    if (!ok && m_error.GetCode() < 0)
        m_error.SetCode(eErrorCorrupted);
    // An ascii file's one section holds the header extension too.
    *position = m_binary ? after : start;
    m_top->SetPosition(*position);
    return ok;
}

// ---------------------------------------------------------------------------
// File id

bool ZuMox::WriteFileIdFields()
{
    if (m_binary) {
        unsigned char timeText[ZuMoxFileIdSize];
        FileIdText(m_creationTime, timeText);
        unsigned char id[ZuMoxFileIdSize];
        std::memcpy(id, ZuMoxFileIdBase, sizeof id);
        ZuMoxMixFileId(id, timeText);
        BeginField("FileId");
        WriteValueBytes(id, sizeof id);
        EndField();
    }
    WriteStringField("CreationTime", CreationTimeText(m_creationTime));
    WriteStringField("Creator", ZuMoxCreatorText);
    return m_error.GetCode() < 0;
}

bool ZuMox::WriteSectionEnd()
{
    unsigned char timeText[ZuMoxFileIdSize];
    FileIdText(m_creationTime, timeText);
    unsigned char trailer[ZuMoxFileIdSize];
    SectionTrailer(timeText, trailer);
    std::int64_t start = m_currentSection > 0 ? m_sectionOffsets.GetAt(m_currentSection) : 0;
    return Put(trailer, sizeof trailer) && WriteSectionFooter(start, GetSectionVersion(m_currentSection));
}

// Compares the stored id with the trailer behind the section's fields, both reduced by the
// creation time read here, which also replaces m_creationTime. An id without a time, a time
// without an id or a short trailer fails; a section with neither is judged by what follows it.
bool ZuMox::CheckFileId()
{
    unsigned char id[ZuMoxFileIdSize] = {};
    bool hasId = false;
    if (FindField("FileId")) {
        int length = 0;
        const void* bytes = ReadValueBytes(&length);
        if (bytes)
            std::memcpy(id, bytes, static_cast<std::size_t>(std::min(length, ZuMoxFileIdSize)));
        hasId = true;
        EndReadField();
    } else if (FindField("Source")) {
        const char* text = ReadValueString();
        std::memcpy(id, text, std::min<std::size_t>(std::strlen(text), ZuMoxFileIdSize));
        hasId = true;
        EndReadField();
    }
    bool hasTime = false;
    if (FindField("CreationTime")) {
        ParseCreationTime(ReadValueString(), &m_creationTime);
        hasTime = true;
        EndReadField();
    }
    unsigned char trailer[ZuMoxFileIdSize] = {};
    std::int64_t end = m_rootList->GetEndPosition();
    // A failed seek counts as nothing read. The stream is then set back to the end of the fields,
    // whatever the read consumed.
    int read = m_top->SetPosition(end) == 0 ? m_top->Read(trailer, sizeof trailer) : 0;
    m_top->SetPosition(end);
    if (!hasId && !hasTime) {
        // Written before the file id: only the footer of a later section may follow.
        bool last = m_currentSection == m_sectionOffsets.GetCount() - 1;
        // In the last section even one byte after the fields fails the check; an earlier section
        // passes here without looking at what follows.
        return !last || read <= 0;
    }
    if (!hasId || !hasTime || read != ZuMoxFileIdSize)
        return false;
    unsigned char timeText[ZuMoxFileIdSize];
    FileIdText(m_creationTime, timeText);
    // SectionTrailer mixed in time, table and time, so the same three are taken off from the last
    // to the first. The id took one mix and needs one step; for matching data both end at the same
    // base.
    ZuMoxUnmixFileId(trailer, timeText);
    ZuMoxUnmixFileId(trailer, ZuMoxFileIdSecondTable);
    ZuMoxUnmixFileId(trailer, timeText);
    ZuMoxUnmixFileId(id, timeText);
    return std::memcmp(trailer, id, sizeof id) == 0;
}

// ---------------------------------------------------------------------------
// Password

void ZuMox::ForgetPassword()
{
    if (m_storedPassword) {
        sbos::WipeMemory(m_storedPassword, static_cast<std::size_t>(m_storedPasswordLength));
        ZuHeapFree(m_storedPassword);
    }
    m_storedPassword = nullptr;
    m_storedPasswordLength = 0;
    m_passwordPresent = false;
}

// Forgetting the old password also clears m_passwordPresent, so a failed allocation leaves the
// file unlocked; ReadPasswordField sets the flag again in that case.
bool ZuMox::StorePassword(const unsigned char* scrambled, int length)
{
    ForgetPassword();
    // An empty password still gets one byte, because CheckPassword takes a null m_storedPassword
    // as a refusal.
    m_storedPassword = static_cast<unsigned char*>(ZuHeapRealloc(nullptr, length > 0 ? std::size_t(length) : 1));
    if (!m_storedPassword)
        return false;
    std::memcpy(m_storedPassword, scrambled, static_cast<std::size_t>(length));
    m_storedPasswordLength = length;
    m_passwordPresent = true;
    return true;
}

void ZuMox::ReadPasswordField()
{
    ForgetPassword();
    if (!FindField("NodeId") && !FindField("Param2a"))
        return;
    int length = 0;
    const char* bytes = static_cast<const char*>(ReadValueBytes(&length));
    // Stored as a string value: a "::" in the scrambled text was rearranged.
    unsigned char* scrambled = static_cast<unsigned char*>(ZuHeapRealloc(nullptr, std::size_t(length) + 1));
    if (scrambled) {
        if (bytes)
            ZuMoxRestoreObjectName(bytes, length, reinterpret_cast<char*>(scrambled));
        if (!StorePassword(scrambled, bytes ? length : 0))
            // Without memory the section stays locked rather than open.
            m_passwordPresent = true;
        sbos::WipeMemory(scrambled, std::size_t(length) + 1);
        ZuHeapFree(scrambled);
    } else
        m_passwordPresent = true;
    EndReadField();
}

bool ZuMox::WriteNodeId(const char* password)
{
    // A password goes in at the root level of a binary file, and not while another is present.
    // StorePassword below sets that flag, so a second call is refused until it is cleared.
    if (m_passwordPresent || !m_binary || !password || m_rootList != m_currentList || m_indent != 0 ||
        !CanWrite())
        return false;
    std::size_t length = std::strlen(password);
    if (length > INT32_MAX / 2)
        return false;
    unsigned char* scrambled = static_cast<unsigned char*>(ZuHeapRealloc(nullptr, length ? length : 1));
    if (!scrambled)
        return false;
    ZuMoxScramblePassword(reinterpret_cast<const unsigned char*>(password), static_cast<int>(length), scrambled);
    BeginField("NodeId");
    // Written as a string value, which may rearrange a "::" among the scrambled bytes;
    // ReadPasswordField undoes that, while the copy stored below keeps the plain scrambled order.
    WriteStringValue(reinterpret_cast<const char*>(scrambled), length);
    EndField();
    bool stored = StorePassword(scrambled, static_cast<int>(length));
    sbos::WipeMemory(scrambled, length ? length : 1);
    ZuHeapFree(scrambled);
    return stored && m_error.GetCode() < 0;
}

bool ZuMox::CheckPassword(const char* password)
{
    if (!m_passwordPresent)
        return true;
    // The flag without stored bytes means that memory ran out while the field was read; no
    // password matches then.
    if (!password || !m_storedPassword)
        return false;
    int length = m_storedPasswordLength;
    unsigned char* plain = static_cast<unsigned char*>(ZuHeapRealloc(nullptr, length > 0 ? std::size_t(length) : 1));
    if (!plain)
        return false;
    ZuMoxUnscramblePassword(m_storedPassword, length, plain);
    // Every stored character is compared, whatever differs first.
    std::size_t given = std::strlen(password);
    // The length is compared apart from the bytes, since the loop covers just the stored length:
    // against a stored "abc", "abcd" shows no difference in the loop and is refused by this 1. A
    // shorter "ab" is compared with 0 at index 2.
    unsigned int difference = given == static_cast<std::size_t>(length) ? 0u : 1u;
    for (int i = 0; i < length; ++i) {
        unsigned char other = static_cast<std::size_t>(i) < given ? static_cast<unsigned char>(password[i]) : 0;
        difference |= static_cast<unsigned int>(plain[i] ^ other);
    }
    sbos::WipeMemory(plain, length > 0 ? std::size_t(length) : 1);
    ZuHeapFree(plain);
    if (difference != 0)
        return false;
    // Success unlocks the file, so later calls return true whatever they are given. The scrambled
    // copy stays until ForgetPassword.
    m_passwordPresent = false;
    return true;
}

// ---------------------------------------------------------------------------
// Encrypted layer

bool ZuMox::WriteKeyBlock(unsigned char* key)
{
    // The whole block is random and the key is a slice of it, so ReadKeyBlock has to use the same
    // offset and sizes. The key is copied out before the block is wiped.
    unsigned char block[ZuMoxKeyBlockSize];
    if (!sbos::FillRandom(block, sizeof block)) {
        SetPathError(eErrorFileNotCreated, "Unable to create file ", m_streamPath);
        return false;
    }
    std::memcpy(key, block + ZuMoxKeyOffset, ZuMoxKeySize);
    bool written = Put(block, sizeof block);
    sbos::WipeMemory(block, sizeof block);
    return written;
}

bool ZuMox::ReadKeyBlock(std::int64_t position, unsigned char* key)
{
    unsigned char block[ZuMoxKeyBlockSize];
    // On a failed seek or a short read the caller's key is left untouched; the local block is
    // wiped either way.
    bool read = m_top->SetPosition(position) == 0 && m_top->Read(block, sizeof block) == ZuMoxKeyBlockSize;
    if (read)
        std::memcpy(key, block + ZuMoxKeyOffset, ZuMoxKeySize);
    sbos::WipeMemory(block, sizeof block);
    return read;
}

bool ZuMox::CheckStreamCrc()
{
    // The check sits directly on m_bottom, whereas the header, trailer and key block are read
    // through m_top.
    ZuCrcFile check(0, m_bottom, ZuChainedFile::eModeRead, false);
    return check.CheckCrc();
}

}  // namespace moxsdk_2005_08_beta1
