#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class ZuFile;

// Text lines to a file through one buffer, with numbers in the C locale's
// form whatever the process locale: fixed with six decimals as "%lf" gives
// them, and integers in decimal. Any failed write is remembered. Without
// memory for the buffer every text goes to the file as it comes.
class ZuTextOutput
{
public:
    explicit ZuTextOutput(ZuFile& file);
    ~ZuTextOutput();
    ZuTextOutput(const ZuTextOutput&) = delete;
    ZuTextOutput& operator=(const ZuTextOutput&) = delete;

    // Inline while the buffer has room: most texts are a few bytes.
    void Put(const char* text, size_t length)
    {
        if (m_buffer && kSize - m_used >= length) {
            std::memcpy(m_buffer + m_used, text, length);
            m_used += length;
        } else {
            PutAcross(text, length);
        }
    }
    void Put(const char* text)
    {
        if (text)
            Put(text, std::strlen(text));
    }
    void Put(char c)
    {
        if (m_buffer && m_used < kSize)
            m_buffer[m_used++] = c;
        else
            Put(&c, 1);
    }
    // A name on a statement line: line breaks would start statements of
    // their own, so CR and LF become '_'.
    void PutName(const char* text);
    void PutFixed(double value);
    void PutInt(std::int64_t value);
    // The buffer to the file; false once any write failed.
    bool Flush();
    bool Failed() const { return m_failed; }

private:
    static constexpr size_t kSize = 1 << 16;
    void PutAcross(const char* text, size_t length);
    void Drain();
    void WriteOut(const char* text, size_t length);

    ZuFile& m_file;
    char* m_buffer;
    size_t m_used = 0;
    bool m_failed = false;
};
