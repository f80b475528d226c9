#pragma once

#include "base/ZuNumberText.h"

#include <cstddef>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

class ZuTextFile;

// A line of a text file built in place, numbers in the forms "%g", "%.Nf"
// and "%d" give them in the C locale, and written with one call: the formatted
// writes of ZuTextFile cost a parse of the format and a locale switch per
// line. A line longer than the room goes out in parts, never cut; what is
// left goes out at End or in the destructor.
class ZuTextFileLine
{
public:
    explicit ZuTextFileLine(ZuTextFile& file) : m_file(file) {}
    ~ZuTextFileLine() { End(); }
    ZuTextFileLine(const ZuTextFileLine&) = delete;
    ZuTextFileLine& operator=(const ZuTextFileLine&) = delete;

    ZuTextFileLine& Text(const char* text);
    // A literal's characters, its length known here: frame lines hold a
    // few such separators.
    template <std::size_t N>
    ZuTextFileLine& Literal(const char (&text)[N])
    {
        static_assert(N >= 1 && N - 1 <= kSize, "a literal fits the line");
        Room(N - 1);
        std::memcpy(m_text + m_used, text, N - 1);
        m_used += N - 1;
        return *this;
    }
    ZuTextFileLine& Char(char c)
    {
        Room(1);
        m_text[m_used++] = c;
        return *this;
    }
    // The numbers inline: a frame line is made of them.
    ZuTextFileLine& General(double value)
    {
        Room(ZuGeneralTextSize);
        m_used = std::size_t(ZuPutGeneral(m_text + m_used, value) - m_text);
        return *this;
    }
    // "%.Nf" for a precision from 0 to 17.
    ZuTextFileLine& Fixed(double value, int precision)
    {
        Room(std::size_t(ZuFixedTextSize + precision));
        m_used = std::size_t(ZuPutFixed(m_text + m_used, value, precision) - m_text);
        return *this;
    }
    ZuTextFileLine& Int(int value)
    {
        Room(ZuIntTextSize);
        m_used = std::size_t(ZuPutInt(m_text + m_used, value) - m_text);
        return *this;
    }
    // What was built to the file.
    void End();

private:
    static constexpr std::size_t kSize = 1024;
    void Room(std::size_t bytes)
    {
        if (m_used + bytes > kSize)
            End();
    }

    ZuTextFile& m_file;
    std::size_t m_used = 0;
    char m_text[kSize];
};

}  // namespace moxsdk_2005_08_beta1
