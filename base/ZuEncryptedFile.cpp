/*
 * Keeps the data behind a start offset enciphered with Twofish on the lower stream, while callers
 * read and write plain bytes at any position. One block is held deciphered in m_plain; writes
 * change it there, and it is stored when the work moves to another block or on Close. Longer reads
 * go straight into the caller's buffer. m_position is the caller's position and runs apart from
 * the lower stream's, which the last-transfer fields track so that consecutive blocks need no
 * repositioning.
 */
#include "base/ZuEncryptedFile.h"

#include <cstring>

#include "base/ZuFile.h"
#include "platform/os/OsFile.h"

const char* const ZuEncryptedFile::s_errorTexts[eErrorCount] = {
    "Unable to write an encrypted block",
    "Unable to read an encrypted block",
    "Unable to write before the start of the encrypted data",
    "File too large for the encrypted layer",
};

ZuEncryptedFile::ZuEncryptedFile(const unsigned char* key, std::uint32_t startOffset, ZuChainedFile* next, int mode,
                                 bool ownsNext)
    : ZuChainedFile(startOffset, next, mode, ownsNext),
      m_lastTransfer(eTransferNone),
      m_position(startOffset),
      m_heldBlock(-1),
      m_heldChanged(false),
      m_lastTransferredBlock(-1),
      m_lastBlock(-1),
      m_tooLarge(false),
      m_hasKey(key != nullptr),
      m_error(s_errorTexts, eErrorCount)
{
    std::memset(m_plain, 0, sizeof m_plain);
    std::memset(m_cipher, 0, sizeof m_cipher);
    std::memset(&m_schedule, 0, sizeof m_schedule);
    // A next layer that is already open is taken over where it stands, and its length gives the
    // last block.
    if (mode != eModeClosed && next && next->IsOpen())
    {
        m_position = next->Tell();
        UpdateLastBlock();
    }
    if (key)
        twofish128_set_key(&m_schedule, key);
}

// Wipes the key schedule and both block buffers. A changed block is not stored here, so Close must
// come first.
ZuEncryptedFile::~ZuEncryptedFile()
{
    sbos::WipeMemory(&m_schedule, sizeof m_schedule);
    sbos::WipeMemory(m_plain, sizeof m_plain);
    sbos::WipeMemory(m_cipher, sizeof m_cipher);
}

std::int64_t ZuEncryptedFile::BlockOfPosition(std::int64_t position) const
{
    // With a start offset of 100 and 16-byte blocks, position 137 is 37 bytes in: block 2, and
    // offset 5 by OffsetInBlock. Positions before the start give block -1, which ends a Read.
    return position < m_startOffset ? -1 : (position - m_startOffset) / BlockSize;
}

std::int64_t ZuEncryptedFile::PositionOfBlock(std::int64_t block) const
{
    return m_startOffset + BlockSize * block;
}

int ZuEncryptedFile::OffsetInBlock(std::int64_t position) const
{
    return position < m_startOffset ? 0 : static_cast<int>((position - m_startOffset) % BlockSize);
}

void ZuEncryptedFile::EncipherBlock(const unsigned char* plain, unsigned char* cipher) const
{
    twofish_encrypt(&m_schedule, BlockSize, cipher, plain);
}

void ZuEncryptedFile::DecipherBlock(const unsigned char* cipher, unsigned char* plain) const
{
    twofish_decrypt(&m_schedule, BlockSize, plain, cipher);
}

void ZuEncryptedFile::Fail(EError code)
{
    m_error.SetCode(code);
}

bool ZuEncryptedFile::Usable()
{
    // Without a key, or after the stream was measured as too large, Read and Write transfer
    // nothing.
    return m_hasKey && !m_tooLarge && ZuChainedFile::IsOpen();
}

int ZuEncryptedFile::LastBlock() const
{
    // A changed block past the stored end counts too, so Read can return bytes that have not
    // reached the stream yet.
    return m_heldChanged && m_heldBlock > m_lastBlock ? m_heldBlock : m_lastBlock;
}

bool ZuEncryptedFile::UpdateLastBlock()
{
    std::int64_t position = ZuChainedFile::Tell();
    ZuChainedFile::Seek(2, 0);
    std::int64_t length = ZuChainedFile::Tell();
    ZuChainedFile::SetPosition(position);
    m_lastBlock = -1;
    m_tooLarge = false;
    if (length < 0)
        return false;
    if (length <= m_startOffset)
        return true;
    // The -1 keeps an exactly filled block from counting as one more: with 16-byte blocks, 32 data
    // bytes give last block 1 and 33 give 2.
    std::int64_t last = (length - m_startOffset - 1) / BlockSize;
    // Checked on the 64-bit value, before the cast to int below could cut it.
    if (last > MaxBlock)
    {
        m_tooLarge = true;
        Fail(eErrorTooLarge);
        return false;
    }
    m_lastBlock = static_cast<int>(last);
    return true;
}

bool ZuEncryptedFile::LoadBlock(int block)
{
    // A block past the end starts as zeros, so a partial write into it leaves zeros around the new
    // bytes.
    if (block > m_lastBlock)
    {
        std::memset(m_plain, 0, sizeof m_plain);
        return true;
    }
    // After a read of the block before, the stream already stands at this one.
    bool inStep = m_lastTransfer == eTransferRead && m_lastTransferredBlock >= 0 && m_lastTransferredBlock == block - 1;
    if ((!inStep && ZuChainedFile::SetPosition(PositionOfBlock(block)) != 0) ||
        ZuChainedFile::Read(m_cipher, BlockSize) != BlockSize)
    {
        // A short read must not pass for data: the cipher block holds stale bytes.
        m_lastTransfer = eTransferNone;
        m_lastTransferredBlock = -1;
        Fail(eErrorReadBlock);
        return false;
    }
    m_lastTransferredBlock = block;
    m_lastTransfer = eTransferRead;
    DecipherBlock(m_cipher, m_plain);
    return true;
}

// Returns the bytes written, and only BlockSize means success. On failure m_heldChanged stays set,
// so the block can be stored again later.
int ZuEncryptedFile::StoreBlock(int block)
{
    EncipherBlock(m_plain, m_cipher);
    // Only a write of the block before leaves the stream in the right place. After block 5 was
    // loaded the stream stands at block 6, so storing block 5 has to go back.
    bool inStep = m_lastTransfer == eTransferWrite && m_lastTransferredBlock >= 0 && m_lastTransferredBlock == block - 1;
    if (!inStep && ZuChainedFile::SetPosition(PositionOfBlock(block)) != 0)
    {
        m_lastTransfer = eTransferNone;
        m_lastTransferredBlock = -1;
        Fail(eErrorWriteBlock);
        return 0;
    }
    int written = ZuChainedFile::Write(m_cipher, BlockSize);
    if (written != BlockSize)
    {
        // The stream may stand inside the block now: the next transfer repositions.
        m_lastTransfer = eTransferNone;
        m_lastTransferredBlock = -1;
        Fail(eErrorWriteBlock);
        return written < 0 ? 0 : written;
    }
    m_lastTransferredBlock = block;
    m_lastTransfer = eTransferWrite;
    if (block > m_lastBlock)
        m_lastBlock = block;
    m_heldChanged = false;
    return BlockSize;
}

// The old block must be stored before the new one is loaded, because both use m_plain.
bool ZuEncryptedFile::HoldBlock(int block, bool load)
{
    // A changed block that cannot be written out stays held, so nothing is dropped.
    if (m_heldBlock >= 0 && m_heldChanged && StoreBlock(m_heldBlock) != BlockSize)
        return false;
    // Nothing counts as held during the load, so a failed one cannot leave wrong bytes under a
    // valid block number.
    m_heldBlock = -1;
    m_heldChanged = false;
    // Without load, m_plain still has the previous block's bytes, and the caller must overwrite
    // all of them.
    if (load && !LoadBlock(block))
        return false;
    m_heldBlock = block;
    return true;
}

// Reads consecutive stored blocks into out and deciphers them in place. A result of 0 with failed
// unset means that fewer than two blocks were available, and Read then goes through the held
// block.
int ZuEncryptedFile::ReadWholeBlocks(int block, int count, unsigned char* out, bool* failed)
{
    *failed = false;
    // From block 5 with last block 7, a count of 10 is cut to 3.
    if (count > m_lastBlock - block + 1)
        count = m_lastBlock - block + 1;
    if (count < 2)
        return 0;
    // The changed block may lie inside the range about to be read, so the stream must have it
    // first.
    if (m_heldBlock >= 0 && m_heldChanged && StoreBlock(m_heldBlock) != BlockSize)
    {
        *failed = true;
        return 0;
    }
    m_heldBlock = -1;
    m_heldChanged = false;
    // Worked out after the store above, which leaves the last transfer a write and so forces a
    // reposition.
    bool inStep = m_lastTransfer == eTransferRead && m_lastTransferredBlock >= 0 && m_lastTransferredBlock == block - 1;
    int got = 0;
    if (inStep || ZuChainedFile::SetPosition(PositionOfBlock(block)) == 0)
        got = ZuChainedFile::Read(out, count * BlockSize);
    // Only complete blocks can be deciphered: 40 bytes of 16-byte blocks make 2, and the other 8
    // are zeroed below.
    int whole = got > 0 ? got / BlockSize : 0;
    twofish_decrypt(&m_schedule, static_cast<std::size_t>(whole) * BlockSize, out, out);
    if (whole < count)
    {
        // The piece of a block that did arrive is no data: none of it is left behind.
        if (got > whole * BlockSize)
            std::memset(out + whole * BlockSize, 0, static_cast<std::size_t>(got - whole * BlockSize));
        m_lastTransfer = eTransferNone;
        m_lastTransferredBlock = -1;
        Fail(eErrorReadBlock);
        *failed = true;
        return whole * BlockSize;
    }
    // The last block stays held, as if it had been read alone.
    m_heldBlock = block + count - 1;
    std::memcpy(m_plain, out + (count - 1) * BlockSize, BlockSize);
    m_lastTransferredBlock = m_heldBlock;
    m_lastTransfer = eTransferRead;
    return count * BlockSize;
}

int ZuEncryptedFile::Read(void* buffer, int size)
{
    if (!buffer || size <= 0 || !Usable())
        return 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    int done = 0;
    while (done < size)
    {
        std::int64_t block = BlockOfPosition(m_position);
        if (block < 0 || block > LastBlock())
            break;
        int offset = OffsetInBlock(m_position);
        // The held block is excluded because its bytes may be newer than the stream's. With
        // 16-byte blocks, 50 bytes from offset 10 come as 6 from the held block, 32 read directly
        // and 12 through the next held block.
        if (offset == 0 && block != m_heldBlock && size - done >= 2 * BlockSize)
        {
            bool failed;
            int n = ReadWholeBlocks(static_cast<int>(block), (size - done) / BlockSize, out + done, &failed);
            done += n;
            m_position += n;
            if (failed)
                break;
            if (n > 0)
                continue;
        }
        if (block != m_heldBlock && !HoldBlock(static_cast<int>(block), true))
            break;
        int n = BlockSize - offset < size - done ? BlockSize - offset : size - done;
        std::memcpy(out + done, m_plain + offset, static_cast<std::size_t>(n));
        done += n;
        m_position += n;
    }
    return done;
}

// Returns the bytes taken into the held block, the last of which may not be stored yet; a failure
// to store them shows up in a later call or in Close.
int ZuEncryptedFile::Write(const void* data, int size)
{
    if (!data || size <= 0 || !Usable())
        return 0;
    if (m_position < m_startOffset)
    {
        Fail(eErrorBeforeStart);
        return 0;
    }
    const unsigned char* in = static_cast<const unsigned char*>(data);
    int done = 0;
    while (done < size)
    {
        std::int64_t block = BlockOfPosition(m_position);
        // Tested before the block number is narrowed to int for HoldBlock.
        if (block > MaxBlock)
        {
            Fail(eErrorTooLarge);
            break;
        }
        int offset = OffsetInBlock(m_position);
        int n = BlockSize - offset < size - done ? BlockSize - offset : size - done;
        // A block written whole need not be read first.
        if (block != m_heldBlock && !HoldBlock(static_cast<int>(block), n < BlockSize))
            break;
        std::memcpy(m_plain + offset, in + done, static_cast<std::size_t>(n));
        m_heldChanged = true;
        done += n;
        m_position += n;
    }
    return done;
}

// Origin 1 counts from the caller's position, 2 from the end, and other values from the start of
// the lower stream, not of the enciphered data.
int ZuEncryptedFile::Seek(int origin, std::int64_t offset)
{
    if (!ZuChainedFile::IsOpen())
        return -1;
    std::int64_t base = 0;
    if (origin == 1)
        base = m_position;
    else if (origin == 2)
    {
        // Measuring the end moves the lower stream, so the next transfer must reposition even if
        // this call fails.
        m_lastTransferredBlock = -1;
        if (ZuChainedFile::Seek(2, 0) != 0 || (base = ZuChainedFile::Tell()) < 0)
            return -1;
        // Bytes still held count as the file's own.
        if (m_heldChanged && m_heldBlock >= 0 && PositionOfBlock(m_heldBlock) + BlockSize > base)
            base = PositionOfBlock(m_heldBlock) + BlockSize;
    }
    std::int64_t target;
    if (__builtin_add_overflow(base, offset, &target))
        return -1;
    return SetPosition(target);
}

std::int64_t ZuEncryptedFile::Tell()
{
    if (!ZuChainedFile::IsOpen())
        return 0;
    // The lower stream is asked only whether it can tell its position; its value is usually a
    // block boundary, not where the caller stands.
    return ZuChainedFile::Tell() == -1 ? -1 : m_position;
}

int ZuEncryptedFile::SetPosition(std::int64_t offset)
{
    if (!ZuChainedFile::IsOpen())
        return -1;
    // The position just behind the last permitted block is still accepted, as the end of a file of
    // full size.
    if (offset > PositionOfBlock(MaxBlock + 1))
    {
        Fail(eErrorTooLarge);
        return -1;
    }
    // Clears old errors of the lower stream, so that IsError below reports this move alone. This
    // layer's own error stays.
    ZuChainedFile::ClearError();
    int moved = ZuChainedFile::SetPosition(offset);
    m_lastTransferredBlock = -1;
    int error = ZuChainedFile::IsError();
    if (moved == 0 && error == 0)
    {
        m_position = offset;
        return 0;
    }
    return error ? error : -1;
}

bool ZuEncryptedFile::IsOpen()
{
    return ZuChainedFile::IsOpen();
}

int ZuEncryptedFile::IsError()
{
    int error = ZuChainedFile::IsError();
    // Error codes start at 0, so a code of 0 is already an error; an own error is reported as 1.
    return error ? error : m_error.GetCode() >= 0;
}

void ZuEncryptedFile::ClearError()
{
    ZuChainedFile::ClearError();
    m_error.Clear();
}

bool ZuEncryptedFile::IsEndOfFile()
{
    return ZuChainedFile::IsEndOfFile();
}

bool ZuEncryptedFile::Close()
{
    // The held block has to be stored while the stream is still open. The stream is closed even if
    // that fails, and the result is then false.
    bool flushed = !(m_heldBlock >= 0 && m_heldChanged) || StoreBlock(m_heldBlock) == BlockSize;
    bool closed = ZuChainedFile::Close();
    m_heldBlock = -1;
    m_heldChanged = false;
    m_lastTransfer = eTransferNone;
    m_lastTransferredBlock = -1;
    return flushed && closed;
}

int ZuEncryptedFile::Printf(const char* format, ...)
{
    char text[ZuFileFormatSize];
    va_list args;
    va_start(args, format);
    int n = ZuFileFormat(text, format, args);
    va_end(args);
    return Write(text, n + 1);
}

bool ZuEncryptedFile::Open(const ZuString& name, const ZuString& mode)
{
    // Any mode with 'r' opens for reading, "r+" included: "rb" gives write false and text false,
    // "wt" gives both true.
    return Open(name, mode.Find('r') < 0, mode.Find('t') >= 0);
}

bool ZuEncryptedFile::Open(const ZuString& name, bool write, bool text)
{
    m_lastTransfer = eTransferNone;
    m_position = m_startOffset;
    m_heldBlock = -1;
    m_heldChanged = false;
    m_lastTransferredBlock = -1;
    m_tooLarge = false;
    // A refused name still goes through the open, so the layer ends up closed.
    const char* usable = ZuFileNameFits(name) ? name.Buffer() : nullptr;
    if (!ZuChainedFile::Open(usable, write ? 2 : 0, text))
    {
        m_lastBlock = -1;
        return false;
    }
    // A stream whose length is unknown or too large is closed again, so a successful open always
    // has a valid last block.
    if (!UpdateLastBlock())
    {
        ZuChainedFile::Close();
        m_lastBlock = -1;
        return false;
    }
    ZuChainedFile::SetPosition(m_startOffset);
    return true;
}

// Returns null when the data ends before a newline or a full buffer, though the bytes read so far
// are in the buffer, terminated. With size 5, "abcdef\n" comes as "abcd" and then "ef\n".
char* ZuEncryptedFile::ReadLine(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return nullptr;
    int n = 0;
    while (n < size - 1)
    {
        char c;
        if (Read(&c, 1) != 1)
        {
            buffer[n] = 0;
            return nullptr;
        }
        buffer[n++] = c;
        if (c == '\n')
            break;
    }
    buffer[n] = 0;
    return buffer;
}
