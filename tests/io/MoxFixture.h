#pragma once
// Builders of small field files for the io tests: files written through
// ZuMox itself, read back from memory, and the big-endian twin of a
// little-endian file.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/ScratchDir.h"
#include "io/ZuMox.h"
#include "io/ZuMoxFormat.h"
#include "io/ZuMoxHeaderInfo.h"

namespace moxtest {

using moxsdk_2005_08_beta1::ZuMox;
using moxsdk_2005_08_beta1::ZuMoxHeaderInfo;

inline ZuLocalTime FixedTime()
{
    ZuLocalTime time;
    time.year = 2005;
    time.month = 8;
    time.day = 1;
    time.hour = 13;
    time.minute = 37;
    time.second = 42;
    time.millisecond = 250;
    return time;
}

// How a file is written: binary in either byte order, or ascii.
enum class Encoding
{
    BinaryLittle,
    BinaryBig,
    Ascii,
};

inline const char* EncodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::BinaryLittle:
        return "binary";
    case Encoding::BinaryBig:
        return "big-endian";
    default:
        return "ascii";
    }
}

// One section's content, written after the section's identity fields.
using SectionWriter = std::function<void(ZuMox&)>;

struct FileRecipe
{
    bool binary = true;
    bool encrypted = false;
    int version = 6000;
    std::vector<SectionWriter> sections;
};

// Writes the file with FileCreateAt at a fixed creation time and returns its bytes.
inline std::string WriteFile(const ScratchDir& dir, const FileRecipe& recipe, const std::string& name = "fixture.mox")
{
    ZuMox mox;
    mox.SetCreationTime(FixedTime());
    ZuMoxHeaderInfo info;
    info.m_version = recipe.version;
    if (!mox.FileCreateAt(dir.Path(name).c_str(), recipe.binary, recipe.encrypted, &info))
        return std::string();
    for (std::size_t i = 0; i < recipe.sections.size(); ++i) {
        if (i > 0 && !mox.OpenNewSection(false))
            return std::string();
        recipe.sections[i](mox);
        mox.FinishSection();
    }
    mox.FileClose();
    if (mox.GetErrorCode() >= 0)
        return std::string();
    return dir.ReadBytes(name);
}

// A little-endian 32-bit word as bytes.
inline std::string Int32(int value)
{
    unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return std::string(reinterpret_cast<const char*>(bytes), 4);
}

// A file from before sections and file ids: header, one int field, null record.
inline std::string OldFile(const std::string& name = "Old", int value = 77, int version = 5000)
{
    using namespace moxsdk_2005_08_beta1;
    std::string bytes(ZuMoxBinaryMagic, ZuMoxBinaryMagicSize);
    bytes += std::string("\0\x1A\0", 3) + Int32(version);
    std::size_t start = bytes.size();
    std::uint32_t end = static_cast<std::uint32_t>(start + 13 + name.size() + 5);
    bytes += Int32(static_cast<int>(end)) + Int32(1) + Int32(5) + std::string(1, static_cast<char>(name.size())) + name;
    bytes += "I" + Int32(value);
    bytes += std::string(ZuMoxRecordHeaderSize, '\0');
    return bytes;
}

// A field file opened over a copy of some bytes.
class MemoryMox
{
public:
    explicit MemoryMox(const std::string& bytes) : m_bytes(bytes.begin(), bytes.end()) {}
    bool Open(bool openFirstSection = true, ZuMoxHeaderInfo* info = nullptr, bool checkCrc = false)
    {
        return mox.FileOpenMemory(m_bytes.empty() ? nullptr : m_bytes.data(), static_cast<int>(m_bytes.size()),
                                  checkCrc, openFirstSection, info);
    }
    ZuMox mox;

private:
    std::vector<char> m_bytes;
};

// The same file with every number of headers, records, values and footers
// stored big-endian. Plain (not encrypted) files only.
class BigEndianTwin
{
public:
    explicit BigEndianTwin(const std::string& little) : m_bytes(little) {}

    std::string Convert()
    {
        using namespace moxsdk_2005_08_beta1;
        if (m_bytes.size() < ZuMoxBinaryHeaderSize)
            return std::string();
        m_bytes[ZuMoxBinaryByteOrderOffset] = 1;
        Swap(ZuMoxBinaryByteOrderOffset + 1, 4);
        std::size_t position = ZuMoxBinaryHeaderSize;
        while (position < m_bytes.size()) {
            position = Block(position);
            // Section end: trailer, padding to 16, the block's two words, the constant.
            position += ZuMoxFileIdSize;
            position += ZuMoxSectionAlignment - position % ZuMoxSectionAlignment;
            Swap(position, 4);
            Swap(position + 4, 4);
            position += ZuMoxFooterSize;
        }
        return m_bytes;
    }

private:
    std::uint32_t Little32(std::size_t at) const
    {
        std::uint32_t value;
        std::memcpy(&value, m_bytes.data() + at, 4);
        return value;
    }
    void Swap(std::size_t at, int size)
    {
        for (int i = 0; i < size / 2; ++i)
            std::swap(m_bytes[at + i], m_bytes[at + size - 1 - i]);
    }
    // Converts the block starting there; returns the position after its null record.
    std::size_t Block(std::size_t position)
    {
        for (;;) {
            std::uint32_t end = Little32(position);
            std::uint32_t count = Little32(position + 4);
            std::uint32_t length = Little32(position + 8);
            std::size_t nameLength = static_cast<unsigned char>(m_bytes[position + 12]);
            Swap(position, 4);
            Swap(position + 4, 4);
            Swap(position + 8, 4);
            if (end == 0)
                return position + 13;
            std::size_t value = position + 13 + nameLength;
            std::size_t valuesEnd = value + length;
            for (std::uint32_t i = 0; i < count; ++i) {
                char code = m_bytes[value++];
                if (code == 'I' || code == 'F') {
                    Swap(value, 4);
                    value += 4;
                } else if (code == 'L' || code == 'D') {
                    Swap(value, 8);
                    value += 8;
                } else if (code == 'S' || code == 'R') {
                    std::uint32_t size = Little32(value);
                    Swap(value, 4);
                    value += 4 + size;
                } else
                    value += 1;
            }
            if (valuesEnd < end)
                Block(valuesEnd);
            position = end;
        }
    }

    std::string m_bytes;
};

}  // namespace moxtest
