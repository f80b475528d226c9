/*
 * Gathers text in a fixed buffer and hands it to the file when the buffer is full or Flush is
 * called. The destructor only frees the buffer, so Flush must come last, while the file is still
 * open. A failed write sets m_failed for good, and later text is still accepted.
 */
#include "formats/ZuTextOutput.h"

#include "base/ZuFile.h"
#include "base/ZuHeap.h"
#include "base/ZuNumberText.h"

#include <charconv>
#include <climits>
#include <cstring>

ZuTextOutput::ZuTextOutput(ZuFile& file)
    : m_file(file), m_buffer(static_cast<char*>(ZuHeapRealloc(nullptr, kSize)))
{
}

ZuTextOutput::~ZuTextOutput()
{
    ZuHeapFree(m_buffer);
}

void ZuTextOutput::WriteOut(const char* text, size_t length)
{
    while (length > 0) {
        int chunk = length > size_t(INT_MAX) ? INT_MAX : int(length);
        // A short write counts as failure, and the rest of this text is dropped.
        if (m_file.Write(text, chunk) != chunk) {
            m_failed = true;
            return;
        }
        text += chunk;
        length -= size_t(chunk);
    }
}

void ZuTextOutput::Drain()
{
    WriteOut(m_buffer, m_used);
    // Emptied even after a failed write, or PutAcross would never find room again.
    m_used = 0;
}

void ZuTextOutput::PutAcross(const char* text, size_t length)
{
    if (!m_buffer) {
        WriteOut(text, length);
        return;
    }
    // Fills the buffer to the brim before draining: with 6 bytes free, a 10-byte text leaves 4 in
    // the emptied buffer.
    while (length > 0) {
        if (m_used == kSize)
            Drain();
        size_t room = kSize - m_used;
        size_t part = length < room ? length : room;
        std::memcpy(m_buffer + m_used, text, part);
        m_used += part;
        text += part;
        length -= part;
    }
}

void ZuTextOutput::PutName(const char* text)
{
    if (!text)
        return;
    for (; *text; ++text)
        Put(*text == '\n' || *text == '\r' ? '_' : *text);
}

void ZuTextOutput::PutFixed(double value)
{
    // Straight into the buffer while it has room for the longest form.
    constexpr size_t longest = ZuFixedTextSize + 6;
    if (m_buffer && kSize - m_used >= longest) {
        m_used = size_t(ZuPutFixed(m_buffer + m_used, value, 6) - m_buffer);
        return;
    }
    char text[longest];
    Put(text, size_t(ZuPutFixed(text, value, 6) - text));
}

void ZuTextOutput::PutInt(std::int64_t value)
{
    // The longest value, -9223372036854775808, has 20 characters, so the conversion cannot run out
    // of room.
    constexpr size_t longest = 20;
    if (m_buffer && kSize - m_used >= longest) {
        m_used = size_t(std::to_chars(m_buffer + m_used, m_buffer + kSize, value).ptr - m_buffer);
        return;
    }
    char text[longest];
    Put(text, size_t(std::to_chars(text, text + sizeof text, value).ptr - text));
}

bool ZuTextOutput::Flush()
{
    if (m_used > 0)
        Drain();
    return !m_failed;
}
