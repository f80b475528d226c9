/*
 * Passes file operations down a chain of links until one without m_next carries them out on
 * m_bottom, a file object that this last link creates on opening and owns. An open first lets the
 * lower link or the file do the work, then records reading, writing or closed in this link's
 * m_mode. Reads, writes and seeks do not consult m_mode, and without a next link or a file they
 * give a fixed 0, -1 or null. Offsets go down as given, without m_startOffset added.
 */
#include "base/ZuChainedFile.h"

#include <cstring>
#include <new>

#include "base/ZuFile.h"
#include "base/ZuMemoryFile.h"

ZuChainedFile::ZuChainedFile(std::uint32_t startOffset, ZuChainedFile* next, int mode, bool ownsNext)
    : m_startOffset(startOffset), m_next(next), m_mode(mode), m_ownsNext(ownsNext), m_bottom(nullptr)
{
}

ZuChainedFile::~ZuChainedFile()
{
    // The next link is freed only when m_ownsNext is set, whereas m_bottom belongs to this link in
    // every case.
    if (m_next && m_ownsNext)
        delete m_next;
    m_next = nullptr;
    delete m_bottom;
}

ZuFile* ZuChainedFile::ReplaceBottom(ZuFile* file)
{
    // Deleting closes the previous file before the new one is opened.
    delete m_bottom;
    // After a failed allocation file is null, and the previous file is gone all the same, so a
    // failed open does not fall back to it.
    m_bottom = file;
    return file;
}

bool ZuChainedFile::OpenMemory(void* buffer, int size)
{
    bool ok;
    if (m_next)
        ok = m_next->OpenMemory(buffer, size);
    else
    {
        ZuMemoryFile* file = new (std::nothrow) ZuMemoryFile;
        ReplaceBottom(file);
        // The sign is tested before the cast: a size of -1 would become 4294967295 with a 32-bit
        // int.
        ok = file && size >= 0 && file->SetBuffer(static_cast<char*>(buffer), static_cast<unsigned int>(size));
    }
    m_mode = ok ? eModeRead : eModeClosed;
    return ok;
}

bool ZuChainedFile::Open(const char* name, const char* mode)
{
    return OpenNamed(name, mode, eOpenPlain);
}

bool ZuChainedFile::OpenRegular(const char* name, const char* mode)
{
    return OpenNamed(name, mode, eOpenRegular);
}

bool ZuChainedFile::CreateReplacing(const char* name, const char* mode)
{
    return OpenNamed(name, mode, eOpenReplacing);
}

bool ZuChainedFile::OpenNamed(const char* name, const char* mode, EOpen how)
{
    bool ok;
    if (m_next)
        ok = how == eOpenRegular     ? m_next->OpenRegular(name, mode)
             : how == eOpenReplacing ? m_next->CreateReplacing(name, mode)
                                     : m_next->Open(name, mode);
    else
    {
        ZuFile* file = ReplaceBottom(new (std::nothrow) ZuFile);
        ok = file && (how == eOpenRegular     ? file->OpenRegular(name, mode)
                      : how == eOpenReplacing ? file->CreateReplacing(name, mode)
                                              : file->Open(name, mode));
    }
    // An 'r' anywhere in mode counts as reading, so "rb" gives eModeRead and "wb" gives
    // eModeWrite. A null mode is kept away from strchr and counts as writing.
    m_mode = !ok ? eModeClosed : mode && std::strchr(mode, 'r') ? eModeRead : eModeWrite;
    return ok;
}


bool ZuChainedFile::Open(const char* name, int mode, bool text)
{
    bool ok;
    if (m_next)
        ok = m_next->Open(name, mode, text);
    else
    {
        ZuFile* file = ReplaceBottom(new (std::nothrow) ZuFile);
        ok = file && file->Open(name, mode, text);
    }
    // With a numeric mode only 0 is recorded as reading.
    m_mode = !ok ? eModeClosed : mode == 0 ? eModeRead : eModeWrite;
    return ok;
}

// Has to follow the open: the setting goes to the current file object, which the next open
// replaces.
void ZuChainedFile::KeepOnClose(bool keep)
{
    if (m_next)
        m_next->KeepOnClose(keep);
    else if (m_bottom)
        m_bottom->KeepOnClose(keep);
}

bool ZuChainedFile::IsOutOfSpace()
{
    return m_next ? m_next->IsOutOfSpace() : m_bottom && m_bottom->IsOutOfSpace();
}

bool ZuChainedFile::Close()
{
    // The closed file object stays in m_bottom until the next open or the destructor, so IsError
    // and IsOutOfSpace still reach it. m_mode becomes closed even when closing failed.
    bool ok = m_next ? m_next->Close() : m_bottom && m_bottom->Close();
    m_mode = eModeClosed;
    return ok;
}

int ZuChainedFile::Read(void* buffer, int size)
{
    return m_next ? m_next->Read(buffer, size) : m_bottom ? m_bottom->Read(buffer, size) : 0;
}

char* ZuChainedFile::ReadString(char* buffer, int size)
{
    return m_next ? m_next->ReadString(buffer, size) : m_bottom ? m_bottom->ReadString(buffer, size) : nullptr;
}

int ZuChainedFile::Write(const void* data, int size)
{
    return m_next ? m_next->Write(data, size) : m_bottom ? m_bottom->Write(data, size) : 0;
}

int ZuChainedFile::Seek(int origin, std::int64_t offset)
{
    return m_next ? m_next->Seek(origin, offset) : m_bottom ? m_bottom->Seek(origin, offset) : -1;
}

std::int64_t ZuChainedFile::Tell()
{
    return m_next ? m_next->Tell() : m_bottom ? m_bottom->Tell() : 0;
}

int ZuChainedFile::SetPosition(std::int64_t offset)
{
    return m_next ? m_next->SetPosition(offset) : m_bottom ? m_bottom->SetPosition(offset) : -1;
}

bool ZuChainedFile::IsOpen()
{
    return m_next ? m_next->IsOpen() : m_bottom && m_bottom->IsOpen();
}

bool ZuChainedFile::IsWritableRegular()
{
    return m_next ? m_next->IsWritableRegular() : m_bottom && m_bottom->IsWritableRegular();
}

int ZuChainedFile::IsError()
{
    return m_next ? m_next->IsError() : m_bottom ? m_bottom->IsError() : 0;
}

void ZuChainedFile::ClearError()
{
    if (m_next)
        m_next->ClearError();
    else if (m_bottom)
        m_bottom->ClearError();
}

bool ZuChainedFile::IsEndOfFile()
{
    return m_next ? m_next->IsEndOfFile() : m_bottom && m_bottom->IsEndOfFile();
}

int ZuChainedFile::Printf(const char* format, ...)
{
    // Variable arguments cannot be handed on to the next link's Printf, so the text is formatted
    // here in a fixed-size buffer and goes down the chain as n plain bytes. The qualified call
    // uses this class's Write even where a derived class has its own.
    char text[ZuFileFormatSize];
    va_list args;
    va_start(args, format);
    int n = ZuFileFormat(text, format, args);
    va_end(args);
    return ZuChainedFile::Write(text, n);
}

int ZuChainedFile::Truncate(std::int64_t size)
{
    return m_next ? m_next->Truncate(size) : m_bottom ? m_bottom->Truncate(size) : -1;
}
