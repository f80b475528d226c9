#pragma once
// ASCII case folding for the host's names, extensions and list items: the
// same in every locale.
#include <string>

namespace sbhost {

inline char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

inline std::string LowerAscii(std::string text)
{
    for (char& c : text)
        c = FoldAscii(c);
    return text;
}

inline bool SameFolded(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

// Byte order after folding.
inline bool FoldedLess(const std::string& a, const std::string& b)
{
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(FoldAscii(a[i]));
        unsigned char y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

}  // namespace sbhost
