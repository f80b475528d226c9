// The TIFF functions against libtiff's own scanline loop over the same files
// and tags, in the same run:
// - read: ReadTiffImage of a whole image against TIFFOpen and TIFFReadScanline
//   of every row into one buffer (targets: at most 1.25 uncompressed, 1.1
//   Deflate);
// - write: WriteTiffImage against TIFFOpen, the same tags and TIFFWriteScanline
//   of the same rows (same targets);
// each of RGB 4096 x 4096 and 4096 x 2048, whose growth is printed (target
// 1.8 to 2.2); reads of RGBA and of YCbCr subsampled 2 x 1 as well. The files
// live in a temporary folder, in the page cache after the first pass.

#include "RatioReporter.h"

#include "geometry/ZuImageBuffer.h"
#include "geometry/ZuTiffImage.h"
#include "tests/ScratchDir.h"

#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

constexpr uint32_t kWidth = 4096;

struct ImageKind
{
    const char* name;
    uint32_t height;
    uint16_t samples;
    bool ycbcr;
    bool deflate;
};

const ImageKind kImageKinds[] = {
    {"RGB none 4096x4096", 4096, 3, false, false},   {"RGB deflate 4096x4096", 4096, 3, false, true},
    {"RGB none 4096x2048", 2048, 3, false, false},   {"RGB deflate 4096x2048", 2048, 3, false, true},
    {"RGBA none 4096x4096", 4096, 4, false, false},  {"YCbCr 2x1 none 4096x4096", 4096, 3, true, false},
};

ScratchDir& Scratch()
{
    static ScratchDir folder;
    return folder;
}

// Smooth gradients with some noise: Deflate has work to do but finds runs.
std::vector<uint8_t> Pixels(const ImageKind& kind)
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kind.height * kind.samples);
    uint32_t noise = 12345;
    for (size_t i = 0; i < pixels.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        size_t pixel = i / kind.samples;
        pixels[i] = uint8_t((pixel % kWidth) / 16 + (pixel / kWidth) / 16 + (i % kind.samples) * 40 + (noise >> 29));
    }
    return pixels;
}

void SetTags(TIFF* tiff, const ImageKind& kind)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kind.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, kind.samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, kind.deflate ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, kind.ycbcr ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
    if (kind.ycbcr)
        TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 2, 1);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 72.0);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 72.0);
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (kind.samples == 4) {
        uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
}

// The baseline writer; rows of YCbCr 2 x 1 data units for that layout.
bool WriteWithLibtiff(const std::string& path, const ImageKind& kind, std::vector<uint8_t>& pixels)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    SetTags(tiff, kind);
    tmsize_t row = TIFFScanlineSize(tiff);
    bool ok = true;
    for (uint32_t y = 0; y < kind.height && ok; ++y)
        ok = TIFFWriteScanline(tiff, pixels.data() + size_t(row) * y, y, 0) == 1;
    TIFFClose(tiff);
    return ok;
}

bool ReadWithLibtiff(const std::string& path, std::vector<uint8_t>& row)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return false;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    row.resize(size_t(TIFFScanlineSize(tiff)));
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y)
        ok = TIFFReadScanline(tiff, row.data(), y, 0) == 1;
    TIFFClose(tiff);
    return ok;
}

void RegisterCases()
{
    for (const ImageKind& kind : kImageKinds) {
        std::string file = Scratch().Path(std::string(kind.name) + ".tif");
        std::vector<uint8_t> pixels = Pixels(kind);
        if (!WriteWithLibtiff(file, kind, pixels)) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            std::exit(1);
        }
        RegisterRatioCase(
            std::string("read ") + kind.name,
            [file](benchmark::State& state) {
                std::vector<uint8_t> row;
                for (auto _ : state)
                    if (!ReadWithLibtiff(file, row))
                        state.SkipWithError("libtiff read failed");
            },
            [file](benchmark::State& state) {
                for (auto _ : state) {
                    ZuImageBuffer image;
                    if (!ReadTiffImage(ZuString(file.c_str()), &image, false))
                        state.SkipWithError(ZuTiffGetErrorText());
                    benchmark::DoNotOptimize(image.GetPixels());
                }
            });
        if (kind.ycbcr || kind.samples != 3)
            continue;
        std::string target = Scratch().Path(std::string("written ") + kind.name + ".tif");
        RegisterRatioCase(
            std::string("write ") + kind.name,
            [kind, target, pixels](benchmark::State& state) mutable {
                for (auto _ : state)
                    if (!WriteWithLibtiff(target, kind, pixels))
                        state.SkipWithError("libtiff write failed");
            },
            [kind, target, pixels](benchmark::State& state) {
                ZuImageBuffer image;
                image.Init(int(kWidth), int(kind.height), true, 0, 3);
                std::copy(pixels.begin(), pixels.end(), image.GetPixels());
                for (auto _ : state)
                    if (!WriteTiffImage(ZuString(target.c_str()), kind.deflate, &image))
                        state.SkipWithError(ZuTiffGetErrorText());
            });
    }
}

// The growth from 2048 to 4096 rows beside the ratios.
class TiffReporter : public RatioReporter
{
public:
    void Finalize() override
    {
        RatioReporter::Finalize();
        std::printf("\n%-28s %12s %12s\n", "case", "ours 2n/n", "base 2n/n");
        for (const auto& [name, large] : Cases()) {
            size_t at = name.find("4096x4096");
            if (at == std::string::npos)
                continue;
            auto small = Cases().find(name.substr(0, at) + "4096x2048");
            if (small == Cases().end() || small->second.ours <= 0 || small->second.baseline <= 0)
                continue;
            std::printf("%-28s %12.2f %12.2f\n", name.substr(0, at - 1).c_str(), large.ours / small->second.ours,
                        large.baseline / small->second.baseline);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Large blocks stay with the heap when freed, as the baseline's row
    // buffer stays: otherwise each read pays the image's fresh pages.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, -1);
    RegisterCases();
    TiffReporter reporter;
    return RunWithReporter(argc, argv, reporter);
}
