// Damaged copies of small field files, binary and ascii, each opened and read
// through: every one must open, or fail with the field file's own error, and
// in either case never read outside its bytes (the sanitizers watch), hang,
// or ask the heap for a block larger than the file (beyond the few fixed-size
// tables).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "MoxFixture.h"
#include "MoxWalk.h"
#include "HeapLargestRequest.h"

using moxsdk_2005_08_beta1::ZuMox;
using namespace moxtest;

namespace {

void WriteRichSection(ZuMox& mox, int index)
{
    if (index == 0)
        mox.WriteNodeId("password");
    mox.WriteIntField("Index", index);
    mox.OpenTypedFieldBlock("Model", "Model::Cube", "Mesh");
    mox.BeginField("Vertices");
    for (int i = 0; i < 24; ++i)
        mox.WriteValueDouble(i * 0.5);
    mox.EndField();
    mox.BeginField("Mixed");
    mox.WriteValueChar('c');
    mox.WriteValueInt(-1);
    mox.WriteValueInt64(1LL << 40);
    mox.WriteValueFloat(1.25f);
    mox.WriteValueString("Texture::Wood");
    mox.WriteValueString("second");
    mox.WriteValueTime(ZuTime(123456789));
    mox.EndField();
    const unsigned char raw[] = {1, 2, 3, 4, 5, 6, 7, 8};
    mox.WriteBytesField("Raw", raw, sizeof raw);
    mox.BeginField("Nested");
    mox.OpenFieldBlock();
    mox.WriteStringField("Deep", "value");
    mox.EndFieldBlock();
    mox.EndFieldBlock();
    mox.WriteIntField("Index", index + 100);
}

struct Sample
{
    const char* name;
    std::string bytes;
    bool plainLittle;  // records can be found by walking the bytes
    bool text = false;  // the ascii encoding
};

std::vector<Sample> Samples()
{
    ScratchDir dir;
    FileRecipe plain;
    for (int i = 0; i < 3; ++i)
        plain.sections.push_back([i](ZuMox& mox) { WriteRichSection(mox, i); });
    FileRecipe encrypted = plain;
    encrypted.encrypted = true;
    encrypted.sections.resize(2);
    FileRecipe ascii = plain;
    ascii.binary = false;
    ascii.sections.resize(1);
    std::vector<Sample> samples;
    std::string little = WriteFile(dir, plain);
    samples.push_back({"plain", little, true});
    samples.push_back({"big-endian", BigEndianTwin(little).Convert(), false});
    samples.push_back({"encrypted", WriteFile(dir, encrypted), false});
    samples.push_back({"ascii", WriteFile(dir, ascii), false, true});
    return samples;
}

// Hostile text: quotes left open, stray and unbalanced braces, at-signs,
// numbers out of every range, line ends of other platforms, zero bytes, and
// lines far longer than one read.
std::vector<std::string> TextMutations(const std::string& text)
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
std::vector<std::size_t> NumberOffsets(const std::string& bytes)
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

std::vector<std::string> Mutations(const Sample& sample)
{
    const std::string& bytes = sample.bytes;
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
    if (sample.text)
        for (std::string& variant : TextMutations(bytes))
            variants.push_back(std::move(variant));
    if (sample.plainLittle)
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

bool IsFieldFileError(int code, const std::string& text)
{
    const std::string version = "MOX file version ", supported = " is not supported in this product";
    switch (code) {
    case ZuMox::eErrorCorrupted:
        return text == "File is corrupted" || text == "File is corrupted ";
    case ZuMox::eErrorVersionNotSupportedYet:
        return text == "Encryption type is not supported" ||
               (text.rfind(version, 0) == 0 && text.size() > version.size() + supported.size() &&
                text.compare(text.size() - supported.size(), supported.size(), supported) == 0);
    case ZuMox::eErrorFileNotOpened:
        return text == "Unable to open file ";
    default:
        return false;
    }
}

TEST(ZuMoxMutation, DamagedFilesOpenOrFailWithTheirError)
{
    std::vector<Sample> samples = Samples();
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        ASSERT_FALSE(sample.bytes.empty());
        // The intact file reads through without an error.
        WalkResult intact = MoxWalker().Walk(sample.bytes.data(), sample.bytes.size());
        ASSERT_TRUE(intact.opened);
        EXPECT_EQ(intact.errorCode, -1) << intact.errorText;
        EXPECT_GE(intact.values, 50);

        int opened = 0, variants = 0, failed = 0;
        HeapLargestRequest largest;
        for (const std::string& variant : Mutations(sample)) {
            ++variants;
            HeapLargestRequest::Largest() = 0;
            auto start = std::chrono::steady_clock::now();
            WalkResult result = MoxWalker().Walk(variant.data(), variant.size());
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // A guard against endless loops, far above the milliseconds a walk takes.
            ASSERT_LT(seconds, 5.0) << "variant " << variants;
            opened += result.opened;
            failed += result.errorCode >= 0;
            if (result.errorCode >= 0) {
                ASSERT_TRUE(IsFieldFileError(result.errorCode, result.errorText))
                    << "variant " << variants << ": " << result.errorCode << " " << result.errorText;
            }
            ASSERT_LE(HeapLargestRequest::Largest(), variant.size() + 4096) << "variant " << variants;
        }
        // Every outcome occurs: the damage reaches past the header into the sections.
        EXPECT_GT(opened, 0);
        EXPECT_LT(opened, variants);
        EXPECT_GT(failed, variants - opened);
    }
}

}  // namespace
