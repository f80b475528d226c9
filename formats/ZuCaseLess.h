#pragma once

#include <algorithm>
#include <string_view>

// Orders names without regard to ASCII case, folded to lower case so that
// '_' sorts before letters, byte by byte as unsigned values otherwise. It
// takes any text view, so a map keyed by strings is searched with views.
struct ZuCaseLess
{
    using is_transparent = void;

    static char Fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

    bool operator()(std::string_view a, std::string_view b) const
    {
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            unsigned char x = static_cast<unsigned char>(Fold(a[i])), y = static_cast<unsigned char>(Fold(b[i]));
            if (x != y)
                return x < y;
        }
        return a.size() < b.size();
    }
};
