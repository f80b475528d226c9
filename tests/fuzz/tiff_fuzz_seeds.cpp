// Writes TIFF files of the layouts the reader takes, made by the tests'
// libtiff writer and by the library's own writer, into a folder, as a
// starting corpus for tiff_fuzz.
#include <cstdio>
#include <string>

#include "geometry/TiffFixture.h"
#include "geometry/ZuImageBuffer.h"
#include "geometry/ZuTiffImage.h"

using namespace moxsdk_2005_08_beta1;
using namespace tifftest;

// The exit code is 2 for a wrong argument count, 1 when a seed could not be written and 0 when all
// were, so a build step can stop on an incomplete corpus.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    int written = 0;
    // WriteWithLibtiff returns an empty string on failure, so each negated empty() adds 1 per file
    // made: 3 compressions times 2 sample counts, plus 3 YCbCr files, gives 9.
    for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE}) {
        for (uint16_t samples : {3, 4}) {
            TiffSpec spec;
            spec.width = 9;
            spec.height = 5;
            spec.samples = samples;
            spec.compression = compression;
            // Five rows in strips of two give strips of 2, 2 and 1 rows, so the short last strip
            // is covered.
            spec.rowsPerStrip = 2;
            written += !WriteWithLibtiff(folder + "/rgb-" + std::to_string(compression) + "-" +
                                             std::to_string(samples) + ".tif", spec)
                            .empty();
        }
        TiffSpec ycbcr;
        // An odd width with chroma shared by 2 pixels across leaves the last chroma pair half
        // used.
        ycbcr.width = 7;
        ycbcr.photometric = PHOTOMETRIC_YCBCR;
        ycbcr.across = 2;
        ycbcr.down = 1;
        ycbcr.compression = compression;
        written += !WriteWithLibtiff(folder + "/ycbcr-" + std::to_string(compression) + ".tif", ycbcr).empty();
    }
    for (int format : {0, 1}) {
        for (bool compress : {false, true}) {
            ZuImageBuffer image;
            image.Init(6, 4, true, format, 3);
            for (size_t i = 0; i < image.GetSizeInBytes(); ++i)
                image.GetPixels()[i] = static_cast<unsigned char>(i * 37);
            std::string name = folder + "/written-" + std::to_string(format) + (compress ? "-deflate" : "") + ".tif";
            written += WriteTiffImage(ZuString(name.c_str()), compress, &image);
        }
    }
    std::printf("%d seeds\n", written);
    // 13 is the 9 libtiff files plus 2 formats times 2 compress settings; adding a layout above
    // means changing it.
    return written == 13 ? 0 : 1;
}
