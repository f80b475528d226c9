#pragma once

#include <cstddef>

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
    ZuTextFileLine& Char(char c)
    {
        Room(1);
        m_text[m_used++] = c;
        return *this;
    }
    ZuTextFileLine& General(double value);
    // "%.Nf" for a precision from 0 to 17.
    ZuTextFileLine& Fixed(double value, int precision);
    ZuTextFileLine& Int(int value);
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
