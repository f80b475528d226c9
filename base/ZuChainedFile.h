#pragma once

#include <cstdint>

class ZuFile;

// The base of the layered streams. A layer forwards every operation to its next
// layer, or, as the bottom layer, to the ZuFile or ZuMemoryFile it creates when
// it is opened. Positions pass through unchanged: they are those of the stream
// at the bottom. A bottom layer that was never opened answers as a closed file.
class ZuChainedFile
{
public:
    enum EMode
    {
        eModeClosed = 0,
        eModeRead = 1,
        eModeWrite = 2
    };

    ZuChainedFile(std::uint32_t startOffset, ZuChainedFile* next, int mode, bool ownsNext);
    // Destroys the next layer when it owns it. Does not close: a layer that must
    // write on close is closed before it is destroyed.
    virtual ~ZuChainedFile();

    virtual bool OpenMemory(void* buffer, int size);
    // Mode 1 when the mode text holds 'r' ("r+" too), else 2.
    virtual bool Open(const char* name, const char* mode);
    // Mode 1 for mode number 0, else 2.
    virtual bool Open(const char* name, int mode, bool text);
    // As Open, for a regular file only (ZuFile::OpenRegular).
    bool OpenRegular(const char* name, const char* mode);
    // As Open, as a safe save (ZuFile::CreateReplacing): the file under name
    // is replaced only by a Close after KeepOnClose (true).
    bool CreateReplacing(const char* name, const char* mode);
    // Of the file at the bottom (ZuFile::KeepOnClose).
    void KeepOnClose(bool keep);
    // Of the file at the bottom (ZuFile::IsOutOfSpace).
    bool IsOutOfSpace();
    // False when nothing was open, or when closing work or the final flush failed.
    virtual bool Close();
    virtual int Read(void* buffer, int size);
    virtual char* ReadString(char* buffer, int size);
    virtual int Write(const void* data, int size);
    // 0 on success, -1 on failure.
    virtual int Seek(int origin, std::int64_t offset);
    virtual std::int64_t Tell();
    // 0 on success, non-zero on failure.
    virtual int SetPosition(std::int64_t offset);
    virtual bool IsOpen();
    // The bottom stream is a regular disk file this user may write
    // (ZuFile::IsWritableRegular); never a memory buffer.
    bool IsWritableRegular();
    virtual int IsError();
    virtual void ClearError();
    virtual bool IsEndOfFile();
    // Writes the formatted text without its terminating zero; returns the count written.
    virtual int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual int Truncate(std::int64_t size);

    int GetMode() const { return m_mode; }
    std::uint32_t GetStartOffset() const { return m_startOffset; }
    ZuChainedFile* GetNext() const { return m_next; }

protected:
    std::uint32_t m_startOffset;  // where a derived layer's own data begins

private:
    ZuFile* ReplaceBottom(ZuFile* file);
    enum EOpen
    {
        eOpenPlain,
        eOpenRegular,
        eOpenReplacing
    };
    bool OpenNamed(const char* name, const char* mode, EOpen how);

    ZuChainedFile* m_next;
    int m_mode;
    bool m_ownsNext;
    ZuFile* m_bottom;  // always owned

    ZuChainedFile(const ZuChainedFile&) = delete;
    ZuChainedFile& operator=(const ZuChainedFile&) = delete;
};
