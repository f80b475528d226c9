#pragma once
// Writes C3D images by recipe with encoders of its own, apart from the block
// file's writer: the tests, the fuzz seeds and the benchmark share it. The
// number oracles decode the three forms arithmetically.
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/ZuMemoryFile.h"

namespace c3dtest {

enum Format
{
    kIntel = 1,
    kDec = 2,
    kMips = 3,
};
inline constexpr Format kFormats[] = {kIntel, kDec, kMips};
inline const char* FormatName(Format f)
{
    return f == kIntel ? "Intel" : f == kDec ? "DEC" : "MIPS";
}

// A field left to the builder.
inline constexpr int kAuto = INT_MIN;

// ---- numbers

// DEC F-floating keeps sign, exponent and fraction where IEEE keeps them:
// value = (-1)^sign * 0.1fraction (binary) * 2^(exponent - 128), 0 for
// exponent 0.
inline double DecodeDec(std::uint32_t bits)
{
    int exponent = static_cast<int>((bits >> 23) & 0xFF);
    if (exponent == 0)
        return 0.0;
    double magnitude = std::ldexp(static_cast<double>(0x800000u | (bits & 0x7FFFFFu)), exponent - 128 - 24);
    return (bits >> 31) ? -magnitude : magnitude;
}

inline double DecodeIeee(std::uint32_t bits)
{
    int exponent = static_cast<int>((bits >> 23) & 0xFF);
    std::uint32_t mantissa = bits & 0x7FFFFFu;
    double magnitude;
    if (exponent == 255)
        magnitude = mantissa ? NAN : INFINITY;
    else if (exponent == 0)
        magnitude = std::ldexp(static_cast<double>(mantissa), -149);
    else
        magnitude = std::ldexp(static_cast<double>(0x800000u | mantissa), exponent - 127 - 23);
    return (bits >> 31) ? -magnitude : magnitude;
}

inline constexpr double kDecLargest = 1.7014117331926443e38;  // (1 - 2^-24) * 2^127

// The DEC bits of v rounded to 24 significant bits; beyond the range, the
// largest magnitude; below 2^-128, 0.
inline std::uint32_t DecBits(double v)
{
    if (v == 0.0 || std::isnan(v))
        return 0;
    std::uint32_t sign = v < 0.0 ? 0x80000000u : 0;
    int e = 0;
    double f = std::frexp(std::fabs(v), &e);  // |v| = f * 2^e, 0.5 <= f < 1
    double significand = std::nearbyint(std::ldexp(f, 24));
    if (significand == 16777216.0)
    {
        significand = 8388608.0;
        ++e;
    }
    int exponent = e + 128;
    if (exponent > 255 || std::isinf(v))
        return sign | 0x7FFFFFFFu;
    if (exponent < 1)
        return 0;
    return sign | static_cast<std::uint32_t>(exponent) << 23 | (static_cast<std::uint32_t>(significand) - 0x800000u);
}

// The four bytes of 32 bits in a format: Intel little-endian, MIPS
// big-endian, DEC as two little-endian words, the sign's half first.
inline std::string BitsBytes(Format format, std::uint32_t bits)
{
    unsigned char b[4];
    if (format == kMips)
        b[0] = bits >> 24, b[1] = bits >> 16, b[2] = bits >> 8, b[3] = bits;
    else if (format == kDec)
        b[0] = bits >> 16, b[1] = bits >> 24, b[2] = bits, b[3] = bits >> 8;
    else
        b[0] = bits, b[1] = bits >> 8, b[2] = bits >> 16, b[3] = bits >> 24;
    return std::string(reinterpret_cast<char*>(b), 4);
}

inline std::string FloatBytes(Format format, double v)
{
    return BitsBytes(format, format == kDec ? DecBits(v) : std::bit_cast<std::uint32_t>(static_cast<float>(v)));
}

inline std::string Word(Format format, int value)
{
    char b[2] = {static_cast<char>(value), static_cast<char>(value >> 8)};
    if (format == kMips)
        std::swap(b[0], b[1]);
    return std::string(b, 2);
}

inline std::string Byte(int value)
{
    return std::string(1, static_cast<char>(value));
}

inline void PadTo(std::string& bytes, std::size_t size)
{
    if (bytes.size() < size)
        bytes.resize(size, '\0');
}

// ---- header

struct Event
{
    double time = 0.0;
    int displayByte = 0;
    std::string label;  // the first 4 bytes, NUL-padded
};

struct Header
{
    int keyByte = 0x50;  // with the parameter block's high bits in its low nibble
    int parameterBlock = 2;
    int pointCount = 1;
    int analogCount = 0;
    int firstFrame = 1;
    int lastFrame = 1;
    int maxGap = 0;
    double scale = -1.0;
    int dataStart = kAuto;  // the block after the section
    int analogSamples = 1;
    double rate = 30.0;
    int eventKey = 12345;
    int eventCount = kAuto;  // events.size()
    std::vector<Event> events;
};

// 512 bytes; events are placed by the declared count and cut at the block's end.
inline std::string HeaderBlock(Format f, const Header& h)
{
    std::string b;
    b += Byte(h.parameterBlock & 0xFF);
    b += Byte(h.keyByte | ((h.parameterBlock >> 8) & 0x0F));
    for (int word : {h.pointCount, h.analogCount, h.firstFrame, h.lastFrame, h.maxGap})
        b += Word(f, word);
    b += FloatBytes(f, h.scale);
    b += Word(f, h.dataStart);
    b += Word(f, h.analogSamples);
    b += FloatBytes(f, h.rate);
    PadTo(b, 298);
    b += Word(f, h.eventKey);
    int declared = h.eventCount == kAuto ? static_cast<int>(h.events.size()) : h.eventCount;
    b += Word(f, declared);
    std::string runs(static_cast<std::size_t>(9 * declared), '\0');
    for (std::size_t i = 0; i < h.events.size() && static_cast<int>(i) < declared; ++i)
    {
        runs.replace(4 * i, 4, FloatBytes(f, h.events[i].time));
        runs[4 * declared + i] = static_cast<char>(h.events[i].displayByte);
        std::string label = h.events[i].label.substr(0, 4);
        label.resize(4, '\0');
        runs.replace(5 * declared + 4 * i, 4, label);
    }
    b += runs;
    b.resize(512, '\0');
    return b;
}

// ---- parameter records

struct Record
{
    std::string name;
    int id = -1;
    bool locked = false;
    int nameLength = kAuto;  // the signed length byte
    int offset = kAuto;      // the offset word; auto: to the end of the record
    // A parameter's value: type byte, dimensions in file order (fastest
    // first), the element bytes.
    int type = 0;
    std::vector<int> dims;
    std::string data;
    std::string description;
    int descriptionLength = kAuto;
    bool rawBody = false;  // body holds every byte after the offset word
    std::string body;
};

inline Record Group(const std::string& name, int id)
{
    Record r;
    r.name = name;
    r.id = -id;
    return r;
}

inline Record Parameter(int group, const std::string& name, int type, std::vector<int> dims, std::string data)
{
    Record r;
    r.name = name;
    r.id = group;
    r.type = type;
    r.dims = std::move(dims);
    r.data = std::move(data);
    return r;
}

// Rows of width characters, blank-padded; one row gives one dimension.
inline Record Text(int group, const std::string& name, const std::vector<std::string>& rows, int width)
{
    std::string data;
    for (const std::string& row : rows)
    {
        std::string cell = row.substr(0, static_cast<std::size_t>(width));
        cell.resize(static_cast<std::size_t>(width), ' ');
        data += cell;
    }
    std::vector<int> dims = {width};
    if (rows.size() != 1)
        dims.push_back(static_cast<int>(rows.size()));
    return Parameter(group, name, -1, dims, data);
}

inline Record Words(Format f, int group, const std::string& name, const std::vector<int>& values)
{
    std::string data;
    for (int v : values)
        data += Word(f, v);
    std::vector<int> dims;
    if (values.size() != 1)
        dims.push_back(static_cast<int>(values.size()));
    return Parameter(group, name, 2, dims, data);
}

inline Record Floats(Format f, int group, const std::string& name, const std::vector<double>& values)
{
    std::string data;
    for (double v : values)
        data += FloatBytes(f, v);
    std::vector<int> dims;
    if (values.size() != 1)
        dims.push_back(static_cast<int>(values.size()));
    return Parameter(group, name, 4, dims, data);
}

inline std::string RecordBytes(Format f, const Record& r)
{
    std::string body;
    if (r.rawBody)
        body = r.body;
    else
    {
        if (r.id > 0)
        {
            body += Byte(r.type);
            body += Byte(static_cast<int>(r.dims.size()));
            for (int d : r.dims)
                body += Byte(d);
            body += r.data;
        }
        body += Byte(r.descriptionLength == kAuto ? static_cast<int>(r.description.size()) : r.descriptionLength);
        body += r.description;
    }
    int length = static_cast<int>(r.name.size());
    std::string b;
    b += Byte(r.nameLength != kAuto ? r.nameLength : r.locked ? -length : length);
    b += Byte(r.id);
    b += r.name;
    b += Word(f, r.offset == kAuto ? static_cast<int>(body.size()) + 2 : r.offset);
    return b + body;
}

// ---- points

struct Point
{
    // Integer format: the words as stored; float format: the floats.
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool valid = true;
    int residual = 0;
    int cameras = 0;
    double w = NAN;  // float format; NaN: 0 when valid, -1 when not
};

inline std::string PointBytes(Format f, bool floats, const Point& p)
{
    std::string b;
    if (floats)
    {
        double w = std::isnan(p.w) ? (p.valid ? 0.0 : -1.0) : p.w;
        for (double v : {p.x, p.y, p.z, w})
            b += FloatBytes(f, v);
        return b;
    }
    for (double v : {p.x, p.y, p.z})
        b += Word(f, static_cast<int>(v));
    int camera = (p.cameras & 0x7F) | (p.valid ? 0 : 0x80);
    return b + Word(f, (p.residual & 0xFF) | camera << 8);
}

// ---- files

struct File
{
    Format format = kIntel;
    Header header;
    // Section header bytes; processorByte auto: 83 + format.
    int sectionFirstByte = 1;
    int sectionKey = 0x50;
    int sectionBlocks = 1;
    int processorByte = kAuto;
    std::vector<Record> records;
    std::string sectionTail;  // bytes after the last record
    // Frames of header.pointCount points; floats when the header scale is
    // negative. Each frame is followed by header.analogCount analog values.
    std::vector<std::vector<Point>> frames;
};

inline std::string SectionBytes(const File& file)
{
    Format f = file.format;
    std::string b;
    b += Byte(file.sectionFirstByte);
    b += Byte(file.sectionKey);
    b += Byte(file.sectionBlocks);
    b += Byte(file.processorByte == kAuto ? 83 + f : file.processorByte);
    for (const Record& r : file.records)
        b += RecordBytes(f, r);
    return b + file.sectionTail;
}

// Header block, the section from its block, zero padding to a block, then
// the frames from the data start.
inline std::string Build(const File& file)
{
    Format f = file.format;
    std::string section = SectionBytes(file);
    std::size_t sectionStart = static_cast<std::size_t>(file.header.parameterBlock - 1) * 512;
    Header header = file.header;
    if (header.dataStart == kAuto)
        header.dataStart = static_cast<int>((sectionStart + section.size() + 511) / 512) + 1;
    std::string b = HeaderBlock(f, header);
    if (file.header.parameterBlock >= 2)
    {
        PadTo(b, sectionStart);
        b.replace(sectionStart, std::string::npos, section);
    }
    PadTo(b, (b.size() + 511) / 512 * 512);
    if (file.frames.empty())
        return b;
    PadTo(b, static_cast<std::size_t>(header.dataStart - 1) * 512);
    b.resize(static_cast<std::size_t>(header.dataStart - 1) * 512);
    bool floats = header.scale < 0.0;
    for (std::size_t frame = 0; frame < file.frames.size(); ++frame)
    {
        for (const Point& p : file.frames[frame])
            b += PointBytes(f, floats, p);
        for (int a = 0; a < header.analogCount; ++a)
            b += floats ? FloatBytes(f, a + 0.5) : Word(f, a + static_cast<int>(frame));
    }
    return b;
}

// A file of the kinds the readers meet: the "POINT" group with labels,
// units and screen axes, an "ANALOG" group with a described, locked
// parameter, header events, and frames of points (some invalid) with
// analog data.
inline File SampleFile(Format f, bool floats, int analogCount = 2, int frames = 4, int points = 3)
{
    File file;
    file.format = f;
    Header& h = file.header;
    h.pointCount = points;
    h.analogCount = analogCount;
    h.firstFrame = 1;
    h.lastFrame = frames;
    h.scale = floats ? -1.0 : 0.1;
    h.rate = 100.0;
    h.events = {{0.5, 0, "HEEL"}, {1.25, 1, "TOE"}};
    std::vector<std::string> labels;
    for (int i = 0; i < points; ++i)
        labels.push_back("Actor1:M" + std::to_string(i));
    file.records = {
        Group("POINT", 1),
        Words(f, 1, "USED", {points}),
        Floats(f, 1, "SCALE", {h.scale}),
        Floats(f, 1, "RATE", {h.rate}),
        Text(1, "LABELS", labels, 12),
        Text(1, "UNITS", {"mm"}, 2),
        Text(1, "X_SCREEN", {"+X"}, 2),
        Text(1, "Y_SCREEN", {"+Z"}, 2),
        Group("ANALOG", 2),
        Text(2, "UNITS", {"mV", "V "}, 2),
    };
    Record offsets = Words(f, 2, "OFFSET", {1, -2, 3, 40000});
    offsets.locked = true;
    offsets.description = "analog offsets";
    file.records.push_back(offsets);
    for (int k = 0; k < frames; ++k)
    {
        std::vector<Point> row;
        for (int j = 0; j < points; ++j)
        {
            Point p;
            p.x = 10 * k + j;
            p.y = -5 * j;
            p.z = 100 + k;
            p.valid = !(k == 2 && j == 1);
            p.cameras = j + 1;
            p.residual = k;
            row.push_back(p);
        }
        file.frames.push_back(row);
    }
    return file;
}

// ---- streams

// A memory file over bytes the holder keeps.
class Stream
{
public:
    explicit Stream(std::string bytes) : m_bytes(std::move(bytes))
    {
        m_file.SetBuffer(m_bytes.empty() ? m_empty : m_bytes.data(), static_cast<unsigned int>(m_bytes.size()));
    }
    // Room for size bytes to be written.
    static Stream Room(std::size_t size) { return Stream(std::string(size, '\0')); }
    Stream(Stream&& other) noexcept : Stream(std::move(other.m_bytes)) {}

    ZuMemoryFile* File() { return &m_file; }
    // What was written up to the stream's position.
    std::string Written() { return m_bytes.substr(0, static_cast<std::size_t>(m_file.Tell())); }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    char m_empty[1] = {};
    ZuMemoryFile m_file;
};

inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
    {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

}  // namespace c3dtest
