#pragma once
// Damaged copies of field files for the mutation tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "io/ZuMoxFormat.h"

namespace moxtest {

// Hostile text: quotes left open, stray and unbalanced braces, at-signs,
// numbers out of every range, line ends of other platforms, zero bytes, and
// lines far longer than one read.
inline std::vector<std::string> TextMutations(const std::string& text)
{
    static const char* const snippets[] = {
        "\"", "\"\"", "{", "}", "{\n", "}\n", "\n}\n}\n", "@", "123@", ":", ",", ";", "\r",
        "1e99999", "-1e-99999", "nan", "-", "99999999999999999999999", "0x", "1.5.5e", "+-3", " \"a{b}\" {\n",
    };
    std::vector<std::string> variants;
    std::vector<std::size_t> positions;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at + 1)) {
        positions.push_back(at);
        positions.push_back(at + (text.size() - at) / 3);
        if (text.find('\n', at + 1) == std::string::npos)
            break;
    }
    for (std::size_t i = 0; i < positions.size(); ++i) {
        std::size_t at = positions[i] < text.size() ? positions[i] : text.size();
        std::string snippet = i % 7 == 6 ? std::string(1, '\0') : snippets[i % (sizeof snippets / sizeof *snippets)];
        variants.push_back(text.substr(0, at) + snippet + text.substr(at));
        // Each snippet again in another place.
        const char* other = snippets[(i * 5 + 3) % (sizeof snippets / sizeof *snippets)];
        variants.push_back(text.substr(0, at) + other + text.substr(at));
    }
    std::string crlf, oneLine;
    for (char c : text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        oneLine += c == '\n' ? ' ' : c;
    }
    variants.push_back(crlf);
    variants.push_back(oneLine);
    std::size_t middle = text.find("Model");
    if (middle == std::string::npos)
        middle = text.size() / 2;
    std::string values, deep;
    for (int i = 0; i < 50000; ++i)
        values += "1,";
    // Deeper than a reader may enter.
    for (int i = 0; i < 300; ++i)
        deep += "Deep: {\n";
    for (const std::string& huge : {std::string(200000, 'a') + ": 1\n", "Name: \"" + std::string(200000, 'q'),
                                    "Big: " + std::string(200000, '7') + "\n", "Many: " + values + "\n",
                                    std::string(50000, '{') + "\n", std::string(50000, '}') + "\n",
                                    "Open: {\n" + std::string(300, '{') + "\n", deep}) {
        variants.push_back(text.substr(0, middle) + huge + text.substr(middle));
        variants.push_back(text + huge);
    }
    return variants;
}

// Offsets of every length and count the bytes hold: record headers, string
// and raw lengths, footer words.
inline std::vector<std::size_t> NumberOffsets(const std::string& bytes)
{
    std::vector<std::size_t> offsets;
    auto u32 = [&](std::size_t at) {
        std::uint32_t value = 0;
        if (at + 4 <= bytes.size())
            std::memcpy(&value, bytes.data() + at, 4);
        return value;
    };
    std::vector<std::size_t> blocks{moxsdk_2005_08_beta1::ZuMoxBinaryHeaderSize};
    for (std::size_t b = 0; b < blocks.size() && b < 10000; ++b) {
        std::size_t position = blocks[b];
        while (position + 13 <= bytes.size()) {
            std::uint32_t end = u32(position), count = u32(position + 4), length = u32(position + 8);
            offsets.insert(offsets.end(), {position, position + 4, position + 8});
            if (end == 0 || end <= position)
                break;
            std::size_t value = position + 13 + static_cast<unsigned char>(bytes[position + 12]);
            std::size_t valuesEnd = value + length;
            for (std::uint32_t i = 0; i < count && value < valuesEnd; ++i) {
                char code = bytes[value++];
                if (code == 'S' || code == 'R') {
                    offsets.push_back(value);
                    value += 4 + u32(value);
                } else
                    value += code == 'C' ? 1 : code == 'I' || code == 'F' ? 4 : 8;
            }
            if (valuesEnd < end)
                blocks.push_back(valuesEnd);
            position = end;
        }
    }
    // The footer of the last section.
    std::size_t footer = bytes.size() - moxsdk_2005_08_beta1::ZuMoxFooterSize;
    offsets.insert(offsets.end(), {footer, footer + 4});
    return offsets;
}

// Damaged copies of the bytes: cuts, flipped bits, for text the hostile
// snippets, and for a plain little-endian file every length and count
// replaced by extreme values.
inline std::vector<std::string> Mutations(const std::string& bytes, bool plainLittle, bool text)
{
    std::vector<std::string> variants;
    std::size_t step = bytes.size() / 150 + 1;
    for (std::size_t cut = 0; cut < bytes.size(); cut += step)
        variants.push_back(bytes.substr(0, cut));
    for (std::size_t at = 0; at < bytes.size(); at += step)
        for (unsigned char flip : {0x01, 0x80, 0xFF}) {
            std::string changed = bytes;
            changed[(at + flip) % bytes.size()] ^= static_cast<char>(flip);
            variants.push_back(changed);
        }
    if (text)
        for (std::string& variant : TextMutations(bytes))
            variants.push_back(std::move(variant));
    if (plainLittle)
        for (std::size_t at : NumberOffsets(bytes))
            for (std::uint32_t value : {0u, 1u, 13u, 0x7FFFFFFFu, 0xFFFFFFF0u, static_cast<std::uint32_t>(at)}) {
                std::string changed = bytes;
                if (at + 4 > changed.size())
                    continue;
                std::memcpy(&changed[at], &value, 4);
                variants.push_back(changed);
            }
    return variants;
}

}  // namespace moxtest
