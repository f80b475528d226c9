#pragma once
// TIFF files made with libtiff's own calls, and the places of their tags, for
// the tests of the TIFF functions and the seeds of their fuzz entry point.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tifftest {

struct TiffSpec
{
    uint32_t width = 5;
    uint32_t height = 3;
    uint16_t samples = 3;
    uint16_t bits = 8;
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE;
    uint32_t rowsPerStrip = 1;
    // 0 across: no YCbCrSubsampling tag.
    uint16_t across = 0;
    uint16_t down = 0;
    // The edge of square tiles; 0 for strips.
    uint32_t tile = 0;
};

// Bytes that differ from row to row and sample to sample.
inline std::vector<uint8_t> Pattern(size_t count, unsigned seed = 1)
{
    std::vector<uint8_t> bytes(count);
    uint32_t state = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = uint8_t(state >> 16);
    }
    return bytes;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Writes the image with libtiff: each strip (or tile) takes the next bytes
// of data, which is made from Pattern when too short, and data is left
// holding exactly the bytes written. The file's bytes, empty on failure.
inline std::string WriteWithLibtiff(const std::string& path, const TiffSpec& spec, std::vector<uint8_t>& data)
{
    // Layouts the tests refuse may draw libtiff's complaints; they stay quiet.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    auto quiet = [](TIFF*, void*, const char*, const char*, va_list) { return 1; };
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    TIFF* tiff = TIFFOpenExt(path.c_str(), "w", options);
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, spec.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, spec.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, spec.bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, spec.planar);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, spec.compression);
    if (spec.across)
        TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, spec.across, spec.down);
    if (spec.samples == 4 || (spec.samples == 2 && spec.photometric <= PHOTOMETRIC_MINISBLACK)) {
        uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    std::vector<uint16_t> map(size_t(1) << (spec.bits < 16 ? spec.bits : 16));
    if (spec.photometric == PHOTOMETRIC_PALETTE)
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    if (spec.tile) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, spec.tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, spec.tile);
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, spec.rowsPerStrip);
    }
    std::vector<tmsize_t> sizes;
    if (spec.tile) {
        sizes.assign(TIFFNumberOfTiles(tiff), TIFFTileSize(tiff));
    } else {
        uint32_t strips = TIFFNumberOfStrips(tiff);
        uint32_t perPlane = spec.planar == PLANARCONFIG_SEPARATE ? strips / spec.samples : strips;
        uint32_t rowsPerStrip = std::min(spec.rowsPerStrip, spec.height);
        for (uint32_t s = 0; s < strips; ++s) {
            uint32_t first = (s % perPlane) * rowsPerStrip;
            sizes.push_back(TIFFVStripSize(tiff, std::min(rowsPerStrip, spec.height - first)));
        }
    }
    size_t total = 0;
    for (tmsize_t size : sizes)
        total += size_t(size);
    if (data.size() < total)
        data = Pattern(total, spec.width * 7 + spec.height);
    data.resize(total);
    bool ok = true;
    size_t at = 0;
    for (uint32_t s = 0; s < sizes.size() && ok; ++s) {
        ok = (spec.tile ? TIFFWriteEncodedTile(tiff, s, data.data() + at, sizes[s])
                        : TIFFWriteEncodedStrip(tiff, s, data.data() + at, sizes[s])) == sizes[s];
        at += size_t(sizes[s]);
    }
    TIFFClose(tiff);
    return ok ? ReadFile(path) : std::string();
}

inline std::string WriteWithLibtiff(const std::string& path, const TiffSpec& spec)
{
    std::vector<uint8_t> data;
    return WriteWithLibtiff(path, spec, data);
}

// Where one value of a tag of the first directory lives in a little-endian
// classic TIFF, as libtiff writes here.
struct TagValue
{
    size_t offset;
    int size;
};

inline uint32_t Little(const std::string& bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

inline void SetLittle(std::string& bytes, size_t at, int size, uint32_t value)
{
    for (int i = 0; i < size; ++i, value >>= 8)
        bytes[at + size_t(i)] = char(value & 0xff);
}

// The first directory's entries: [first, end) in the bytes.
inline bool DirectoryEntries(const std::string& bytes, size_t* first, size_t* end)
{
    if (bytes.size() < 8 || bytes.compare(0, 4, "II*\0", 4) != 0)
        return false;
    size_t at = Little(bytes, 4, 4);
    if (at + 2 > bytes.size())
        return false;
    size_t count = Little(bytes, at, 2);
    *first = at + 2;
    *end = *first + count * 12;
    return *end <= bytes.size();
}

inline std::vector<TagValue> FindTagValues(const std::string& bytes, uint16_t tag)
{
    std::vector<TagValue> values;
    size_t first = 0;
    size_t end = 0;
    if (!DirectoryEntries(bytes, &first, &end))
        return values;
    for (size_t entry = first; entry < end; entry += 12) {
        if (Little(bytes, entry, 2) != tag)
            continue;
        uint32_t type = Little(bytes, entry + 2, 2);
        int size = type == TIFF_SHORT ? 2 : type == TIFF_LONG ? 4 : 0;
        uint32_t count = Little(bytes, entry + 4, 4);
        if (size == 0)
            return values;
        size_t at = uint64_t(count) * size_t(size) <= 4 ? entry + 8 : Little(bytes, entry + 8, 4);
        for (uint32_t i = 0; i < count && at + size_t(size) * (i + 1) <= bytes.size(); ++i)
            values.push_back({at + size_t(size) * i, size});
    }
    return values;
}

// Sets every value of the tag; false when the file has none.
inline bool SetTag(std::string& bytes, uint16_t tag, uint32_t value)
{
    std::vector<TagValue> values = FindTagValues(bytes, tag);
    for (const TagValue& v : values)
        SetLittle(bytes, v.offset, v.size, v.size == 2 ? std::min<uint32_t>(value, 0xffff) : value);
    return !values.empty();
}

} // namespace tifftest
