/*
 * One case fold sits under the order, the hash and the equality, so keys that differ only in ASCII
 * case reach the same entry in either map type.
 */
#pragma once

// The standard containers set up to compare keys as the name containers do:
// without regard to ASCII case.

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>

inline unsigned char FoldAscii(unsigned char c)
{
    // 'A' (65) becomes 'a' (97); bytes above 127 stay as they are, whatever the locale.
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

struct NoCaseLess
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return FoldAscii(x) < FoldAscii(y); });
    }
};

struct NoCaseHash
{
    // Folds as NoCaseEqual does, since equal keys must hash equally or a lookup could miss them.
    size_t operator()(const std::string& text) const
    {
        size_t hash = 14695981039346656037ull;
        for (unsigned char c : text)
            hash = (hash ^ FoldAscii(c)) * 1099511628211ull;
        return hash;
    }
};

struct NoCaseEqual
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        // The size test runs first, so std::equal cannot read past the end of b.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                                  [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
    }
};

using NoCaseMap = std::unordered_map<std::string, void*, NoCaseHash, NoCaseEqual>;
using NoCaseOrderedMap = std::map<std::string, void*, NoCaseLess>;
