#pragma once

#include <cstdint>

#include <nettle/twofish.h>

#include "base/ZuChainedFile.h"
#include "base/ZuError.h"
#include "base/ZuString.h"

// A layer that enciphers what is written through it and deciphers what is read,
// in 16-byte Twofish-128 blocks, each alone (no chaining, no initialisation
// vector). Bytes before the start offset are not touched: block b covers the
// stream positions start + 16b to start + 16b + 15. Positions given and
// returned are absolute stream positions. One block is held in the clear; it
// reaches the stream when another block is needed or on Close. The C-text
// opens, ReadString and Truncate stay those of ZuChainedFile and act on the
// stream beneath without the cipher.
class ZuEncryptedFile : public ZuChainedFile
{
public:
    enum EError
    {
        eErrorWriteBlock,
        eErrorReadBlock,
        eErrorBeforeStart,
        eErrorTooLarge,
        eErrorCount
    };
    static constexpr int BlockSize = 16;
    static constexpr int KeySize = 16;

    // The KeySize key bytes are taken in order as the Twofish key; the layer
    // keeps only their schedule, which it wipes when it is destroyed. Without a
    // key the layer reads and writes nothing.
    ZuEncryptedFile(const unsigned char* key, std::uint32_t startOffset, ZuChainedFile* next, int mode, bool ownsNext);
    // Does not flush: a layer that was written to is closed first.
    ~ZuEncryptedFile() override;

    // Writes out the held block when it was changed; false when that, or a
    // layer beneath, failed.
    bool Close() override;
    // Stops at the end of the last block, so the tail of the last block reads
    // like data; before the start offset nothing is read.
    int Read(void* buffer, int size) override;
    // Returns the bytes taken; a short count when a block could not be
    // written or read back, with the error recorded. Refused before the start
    // offset, where the header and key block lie.
    int Write(const void* data, int size) override;
    // Origin 1 from the position, 2 from the stream's end, else absolute.
    int Seek(int origin, std::int64_t offset) override;
    // 0 when the stream is not open, -1 when its position is unknown.
    std::int64_t Tell() override;
    // 0 on success; the held block stays held.
    int SetPosition(std::int64_t offset) override;
    bool IsOpen() override;
    // The stream's indicator, or a failure this layer recorded.
    int IsError() override;
    void ClearError() override;
    bool IsEndOfFile() override;
    // Writes the text and its terminating zero; returns the count written.
    int Printf(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    // Mode text: write when it holds no 'r', text when it holds 't'.
    virtual bool Open(const ZuString& name, const ZuString& mode);
    // Write opens "w+", which empties the file; read opens "r".
    virtual bool Open(const ZuString& name, bool write, bool text);
    // One line through Read; null when a byte could not be read, even after some.
    virtual char* ReadLine(char* buffer, int size);

    // Block arithmetic. A position before the start offset lies in block -1.
    std::int64_t BlockOfPosition(std::int64_t position) const;
    std::int64_t PositionOfBlock(std::int64_t block) const;
    int OffsetInBlock(std::int64_t position) const;
    void EncipherBlock(const unsigned char* plain, unsigned char* cipher) const;
    void DecipherBlock(const unsigned char* cipher, unsigned char* plain) const;

    const ZuError& GetError() const { return m_error; }
    int GetErrorCode() const { return m_error.GetCode(); }
    const char* GetErrorText() const { return m_error.GetText(); }

private:
    enum ETransfer
    {
        eTransferNone,
        eTransferRead,
        eTransferWrite
    };
    // Block indices are 32-bit: a stream reaching beyond the block MaxBlock is refused.
    static constexpr std::int64_t MaxBlock = INT32_MAX;

    bool Usable();
    // The last block with data, the changed held block included.
    int LastBlock() const;
    bool UpdateLastBlock();
    bool LoadBlock(int block);
    int StoreBlock(int block);
    // Whole blocks straight from the stream into the caller's buffer, deciphered
    // there in one call; returns the bytes delivered, 0 when it does not apply.
    int ReadWholeBlocks(int block, int count, unsigned char* out, bool* failed);
    // Makes block the held one, writing out a changed held block first.
    bool HoldBlock(int block, bool load);
    void Fail(EError code);

    int m_lastTransfer;
    std::int64_t m_position;
    int m_heldBlock;
    bool m_heldChanged;   // the held block carries bytes not yet on the stream
    int m_lastTransferredBlock;
    int m_lastBlock;
    bool m_tooLarge;      // the stream reaches beyond MaxBlock
    bool m_hasKey;
    unsigned char m_plain[BlockSize];
    unsigned char m_cipher[BlockSize];
    twofish_ctx m_schedule;
    ZuError m_error;

    static const char* const s_errorTexts[eErrorCount];
};
