/*
 * Turns TIFF and Targa files into RGBA pixel buffers held by Bitmap objects, and writes such
 * buffers back. BitmapManager::Load picks a reader by the name's extension, and the reader checks
 * the claimed size before allocating; the Bitmap is made only once decoding has succeeded. For
 * output, OpenOutput just records a name. Write accepts only a recorded name, lets OpenTarget
 * decide whether the file may be touched, and hands the open file to a writer that closes it. The
 * set of names written so far is shared by all bitmaps.
 */
#include "platform/hostsdk/Bitmaps.h"

#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostText.h"
#include "platform/os/OsFile.h"

#include <cstdint>
#include <set>
#include <tiffio.h>

namespace {

// Measured on the decoded RGBA size, not the file size. 16384 x 16384 x 4 is exactly this limit
// and passes; one more row is refused.
constexpr std::uint64_t MaxImageBytes = std::uint64_t(1) << 30;

enum class ImageFormat
{
    None,
    Tiff,
    Targa,
};

// The format of a name's extension: the text after a last '.' behind
// every separator.
ImageFormat FormatOf(const std::string& name)
{
    std::size_t dot = name.rfind('.');
    std::size_t separator = name.find_last_of("/\\");
    // A dot in front of the last separator belongs to a directory: in "a.b/c" the dot is at 1 and
    // the separator at 3, so there is no extension.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return ImageFormat::None;
    std::string ext = sbhost::LowerAscii(name.substr(dot + 1));
    if (ext == "tif" || ext == "tiff")
        return ImageFormat::Tiff;
    return ext == "tga" ? ImageFormat::Targa : ImageFormat::None;
}

// The format a write goes in: an empty device name picks it by the
// target's extension; named devices are not modelled.
ImageFormat OutputFormat(const BitmapInfo& info)
{
    return info.Device()[0] ? ImageFormat::None : FormatOf(info.Name());
}

// libtiff reports through these; the stand-in reports through its status.
void Quiet(const char*, const char*, va_list) {}

// Silences libtiff for a scope. The handlers are global to the library, so the previous ones are
// kept and put back; declare the object before opening the TIFF so that it also covers TIFFClose.
struct QuietTiff
{
    QuietTiff() : error(TIFFSetErrorHandler(Quiet)), warning(TIFFSetWarningHandler(Quiet)) {}
    ~QuietTiff()
    {
        TIFFSetErrorHandler(error);
        TIFFSetWarningHandler(warning);
    }
    TIFFErrorHandler error, warning;
};

std::string Shown(const char* name)
{
    return sbhost::Quote(name ? name : "");
}

// libtiff reads and writes through the operating-system layer's files.
tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t size)
{
    return tmsize_t(sbos::FileRead(static_cast<sbos::File*>(h), buffer, std::size_t(size)));
}

tmsize_t WriteProc(thandle_t h, void* buffer, tmsize_t size)
{
    return tmsize_t(sbos::FileWrite(static_cast<sbos::File*>(h), buffer, std::size_t(size)));
}

// libtiff expects the new absolute position from a seek, not a success flag, hence the FileTell
// after a good seek.
toff_t SeekProc(thandle_t h, toff_t offset, int whence)
{
    sbos::File* f = static_cast<sbos::File*>(h);
    if (!sbos::FileSeek(f, std::int64_t(offset), whence))
        return toff_t(-1);
    return toff_t(sbos::FileTell(f));
}

int CloseProc(thandle_t h)
{
    return sbos::FileClose(static_cast<sbos::File*>(h)) ? 0 : -1;
}

// Measures by seeking to the end, then returns to the old position, because libtiff does not
// expect a size query to move the file. A failed measurement counts as size 0.
toff_t SizeProc(thandle_t h)
{
    sbos::File* f = static_cast<sbos::File*>(h);
    std::int64_t at = sbos::FileTell(f);
    sbos::FileSeek(f, 0, 2);
    std::int64_t size = sbos::FileTell(f);
    sbos::FileSeek(f, at, 0);
    return toff_t(size < 0 ? 0 : size);
}

// Zero tells libtiff that the file cannot be memory-mapped, so it goes through ReadProc and
// UnmapProc has nothing to release.
int MapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// Takes over the file. On success TIFFClose closes it through CloseProc; when libtiff refuses it,
// CloseProc is not called and the file is closed here. A null file is accepted, so callers can
// pass an open call's result directly.
TIFF* OpenTiff(sbos::File* file, const char* name, const char* mode)
{
    if (!file)
        return nullptr;
    TIFF* tiff = TIFFClientOpen(name, mode, file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc, UnmapProc);
    if (!tiff)
        sbos::FileClose(file);
    return tiff;
}

// Files the stand-in wrote itself, which it may write again.
std::set<std::string>& WrittenFiles()
{
    // Names are compared as spelled, so "a.tga" and "./a.tga" are separate entries.
    static std::set<std::string> files;
    return files;
}

// The target of a write: a new file, one the stand-in wrote itself, or an
// empty regular file of the user's own (a name the caller claimed first).
// Never through a link; a file with content that is not the stand-in's own
// stays as it was.
sbos::File* OpenTarget(const std::string& name)
{
    if (WrittenFiles().count(name))
        return sbos::FileOpenNoFollow(name.c_str(), "wb", 0600, true);
    // The "x" mode creates the file only if the name is free, so test and creation are one step
    // and an existing file is not truncated.
    if (sbos::File* created = sbos::FileOpenNoFollow(name.c_str(), "wbx"))
        return created;
    // Opened with "r+b" because "wb" would empty the file before its length could be checked. An
    // end position of 0 proves it empty and also leaves the position at the start for the writer.
    sbos::File* claimed = sbos::FileOpenNoFollow(name.c_str(), "r+b", 0600, true);
    if (claimed && sbos::FileSeek(claimed, 0, 2) && sbos::FileTell(claimed) == 0)
        return claimed;
    if (claimed)
        sbos::FileClose(claimed);
    return nullptr;
}

// RGBA rows from the top through libtiff; false, with an event, for a file
// it cannot read or a size past the limit.
bool ReadTiff(const std::string& name, int& width, int& height, std::vector<unsigned char>& pixels)
{
    HostCore& core = HostCore::Get();
    QuietTiff quiet;
    TIFF* tiff = OpenTiff(sbos::FileOpenRegular(name.c_str(), "rb"), name.c_str(), "r");
    if (!tiff) {
        core.Event("bitmap load of %s failed", Shown(name.c_str()).c_str());
        return false;
    }
    // The zeros make a file that lacks either size tag fail the size test below.
    std::uint32_t w = 0, h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    // With both sides within INT32_MAX the 64-bit product times 4 cannot wrap; larger sides, where
    // it could, are caught by the last two tests. Those tests also keep the later casts to int in
    // range.
    if (w == 0 || h == 0 || std::uint64_t(w) * h * 4 > MaxImageBytes || w > INT32_MAX || h > INT32_MAX) {
        TIFFClose(tiff);
        core.Event("bitmap load of %s refused: %ux%u", Shown(name.c_str()).c_str(), w, h);
        return false;
    }
    std::vector<std::uint32_t> raster(std::size_t(w) * h);
    // The orientation argument matters: libtiff's plain RGBA read puts the bottom row first, while
    // Bitmap keeps the top row first.
    bool ok = TIFFReadRGBAImageOriented(tiff, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) != 0;
    TIFFClose(tiff);
    if (!ok) {
        core.Event("bitmap load of %s failed", Shown(name.c_str()).c_str());
        return false;
    }
    pixels.resize(raster.size() * 4);
    // libtiff packs each pixel into one 32-bit word. Its accessor macros take the channels out by
    // value, so the byte order in memory does not depend on the machine.
    for (std::size_t i = 0; i < raster.size(); ++i) {
        std::uint32_t p = raster[i];
        pixels[4 * i] = TIFFGetR(p);
        pixels[4 * i + 1] = TIFFGetG(p);
        pixels[4 * i + 2] = TIFFGetB(p);
        pixels[4 * i + 3] = TIFFGetA(p);
    }
    width = int(w);
    height = int(h);
    return true;
}

// RGBA with unassociated alpha, uncompressed; the file is closed.
bool WriteTiff(sbos::File* file, const std::string& name, int width, int height,
               const std::vector<unsigned char>& pixels)
{
    QuietTiff quiet;
    TIFF* tiff = OpenTiff(file, name.c_str(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    // RGB accounts for three of the four samples, so the fourth has to be declared as an extra
    // one, here as alpha that has not been multiplied into the colours.
    std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    bool ok = true;
    // Each row starts width x 4 bytes after the previous one; the first failed row ends the loop,
    // and the file is still closed.
    for (int row = 0; row < height && ok; ++row)
        ok = TIFFWriteScanline(tiff, const_cast<unsigned char*>(pixels.data()) + std::size_t(row) * std::size_t(width) * 4,
                               std::uint32_t(row), 0) >= 0;
    TIFFClose(tiff);
    return ok;
}

// Uncompressed true-colour Targa files of 24 or 32 bits a pixel.
constexpr std::size_t kTargaHeader = 18;

// Targa stores its 16-bit numbers low byte first: bytes 0x80 and 0x02 give 0x280, which is 640.
unsigned Word(const unsigned char* p)
{
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

// The pixels as RGBA rows from the top; false for anything but an
// uncompressed true-colour image of 24 or 32 bits, or a file shorter than
// its header says.
bool ReadTarga(sbos::File* file, int& width, int& height, std::vector<unsigned char>& pixels, std::string& why)
{
    unsigned char header[kTargaHeader];
    if (sbos::FileRead(file, header, sizeof header) != sizeof header) {
        why = "short header";
        return false;
    }
    unsigned idLength = header[0], mapType = header[1], imageType = header[2], depth = header[16];
    unsigned descriptor = header[17];
    unsigned w = Word(header + 12), h = Word(header + 14);
    // Image type 2 is uncompressed true colour. Descriptor bit 0x10 means pixels run from right to
    // left, which the row loop below does not handle.
    if (mapType != 0 || imageType != 2 || (depth != 24 && depth != 32) || (descriptor & 0x10) != 0) {
        why = "not an uncompressed true-colour image";
        return false;
    }
    if (w == 0 || h == 0) {
        why = "no pixels";
        return false;
    }
    // A header may claim 65535 x 65535, past the limit: checked before allocating.
    if (std::uint64_t(w) * h * 4 > MaxImageBytes) {
        why = "too large";
        return false;
    }
    // The id length is a single byte, so 255 bytes hold the longest id field. It is read only to
    // bring the position to the pixel data.
    unsigned char skip[255];
    if (idLength > 0 && sbos::FileRead(file, skip, idLength) != idLength) {
        why = "short header";
        return false;
    }
    std::size_t bytes = depth / 8;
    std::size_t rowBytes = std::size_t(w) * bytes;
    std::vector<unsigned char> row(rowBytes);
    pixels.assign(std::size_t(w) * h * 4, 0);
    bool top = (descriptor & 0x20) != 0;
    for (unsigned y = 0; y < h; ++y) {
        if (sbos::FileRead(file, row.data(), rowBytes) != rowBytes) {
            why = "short pixel data";
            return false;
        }
        // Without the top bit the file starts with the bottom row: for h = 3, file row 0 goes to
        // output row 2 and file row 2 to output row 0.
        unsigned char* out = pixels.data() + std::size_t(top ? y : h - 1 - y) * w * 4;
        for (unsigned x = 0; x < w; ++x) {
            const unsigned char* in = row.data() + std::size_t(x) * bytes;
            // Targa keeps blue first, so red and blue change places. A 24-bit pixel has no alpha
            // and becomes opaque.
            out[4 * x] = in[2];
            out[4 * x + 1] = in[1];
            out[4 * x + 2] = in[0];
            out[4 * x + 3] = bytes == 4 ? in[3] : 255;
        }
    }
    width = int(w);
    height = int(h);
    return true;
}

// 32 bits a pixel, 8 of them alpha, rows from the top.
bool WriteTarga(sbos::File* file, int width, int height, const std::vector<unsigned char>& pixels)
{
    unsigned char header[kTargaHeader] = {};
    header[2] = 2;
    header[12] = static_cast<unsigned char>(width);
    header[13] = static_cast<unsigned char>(width >> 8);
    header[14] = static_cast<unsigned char>(height);
    header[15] = static_cast<unsigned char>(height >> 8);
    header[16] = 32;
    // 0x20 is the top-row-first bit that ReadTarga tests, and the low bits give 8 bits of alpha.
    header[17] = 0x28;
    bool ok = sbos::FileWrite(file, header, sizeof header) == sizeof header;
    std::vector<unsigned char> row(std::size_t(width) * 4);
    for (int y = 0; ok && y < height; ++y) {
        const unsigned char* in = pixels.data() + std::size_t(y) * std::size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            row[4 * std::size_t(x)] = in[4 * x + 2];
            row[4 * std::size_t(x) + 1] = in[4 * x + 1];
            row[4 * std::size_t(x) + 2] = in[4 * x];
            row[4 * std::size_t(x) + 3] = in[4 * x + 3];
        }
        ok = sbos::FileWrite(file, row.data(), row.size()) == row.size();
    }
    return sbos::FileClose(file) && ok;
}

}  // namespace

// Set during static initialisation, so a static initialiser in another source file may still find
// it null.
BitmapManager* TheManager = [] {
    static BitmapManager manager;
    return &manager;
}();

Bitmap::Bitmap(int width, int height) : Animatable(0, ClassId(), "bitmap"), mWidth(width), mHeight(height)
{
    // Starts as transparent black. The writers index by mWidth and mHeight, so whoever changes
    // Pixels() must keep its size at width x height x 4.
    mPixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
}

Bitmap* BitmapManager::Load(BitmapInfo* info, int* status)
{
    HostCore& core = HostCore::Get();
    int ignored;
    int& result = status ? *status : ignored;
    // Set to the error value first, so the early returns below need not touch the status again.
    result = kBitmapError;
    if (!info)
        return nullptr;
    std::string name = info->Name();
    ImageFormat format = FormatOf(name);
    if (format == ImageFormat::None) {
        result = kBitmapFormatNotModelled;
        core.Fault(Format("bitmap load of %s: only TIFF and TGA are modelled", Shown(name.c_str()).c_str()));
        return nullptr;
    }
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    if (format == ImageFormat::Targa) {
        sbos::File* file = sbos::FileOpenRegular(name.c_str(), "rb");
        std::string why = "cannot be opened";
        bool ok = file && ReadTarga(file, width, height, pixels, why);
        // ReadTarga leaves the file open on success and on failure alike, so it is closed here;
        // ReadTiff closes its own.
        if (file)
            sbos::FileClose(file);
        if (!ok) {
            core.Event("bitmap load of %s failed: %s", Shown(name.c_str()).c_str(), why.c_str());
            return nullptr;
        }
    } else if (!ReadTiff(name, width, height, pixels)) {
        return nullptr;
    }
    Bitmap* bitmap = core.Make<Bitmap>(width, height);
    bitmap->Pixels() = std::move(pixels);
    info->SetWidth(width);
    info->SetHeight(height);
    result = kBitmapOk;
    core.Event("bitmap loaded %s %dx%d", Shown(name.c_str()).c_str(), width, height);
    return bitmap;
}

int Bitmap::OpenOutput(BitmapInfo* info)
{
    if (Dead("Bitmap::OpenOutput") || !info)
        return kBitmapError;
    HostCore& core = HostCore::Get();
    if (OutputFormat(*info) == ImageFormat::None) {
        core.Fault(Format("bitmap output to %s (device %s): only TIFF and TGA by extension are modelled",
                          Shown(info->Name()).c_str(), Shown(info->Device()).c_str()));
        return kBitmapFormatNotModelled;
    }
    // Nothing is created on disk yet. A name recorded twice does no harm, since Write only looks
    // for a match.
    mOutputs.push_back(info->Name());
    return kBitmapOk;
}

int Bitmap::Write(BitmapInfo* info, int frame)
{
    if (Dead("Bitmap::Write") || !info)
        return kBitmapError;
    HostCore& core = HostCore::Get();
    std::string name = info->Name();
    bool open = false;
    for (const std::string& o : mOutputs)
        open = open || o == name;
    if (!open) {
        core.Fault(Format("Bitmap::Write to %s, which is not open", Shown(name.c_str()).c_str()));
        return kBitmapError;
    }
    if (frame != kSingleFrame) {
        core.Fault(Format("Bitmap::Write of frame %d not modelled", frame));
        return kBitmapError;
    }
    ImageFormat format = OutputFormat(*info);
    if (format == ImageFormat::Targa && (mWidth > 0xFFFF || mHeight > 0xFFFF)) {
        core.Event("bitmap write of %s failed: %dx%d is too large for TGA", Shown(name.c_str()).c_str(), mWidth,
                   mHeight);
        return kBitmapError;
    }
    sbos::File* file = OpenTarget(name);
    if (!file) {
        core.Fault(Format("Bitmap::Write to %s refused: it exists or cannot be made", Shown(name.c_str()).c_str()));
        return kBitmapError;
    }
    // Recorded before the outcome is known: a write that fails halfway leaves content behind, and
    // without the entry OpenTarget would refuse the next attempt.
    WrittenFiles().insert(name);
    bool ok = format == ImageFormat::Targa ? WriteTarga(file, mWidth, mHeight, mPixels) : WriteTiff(file, name, mWidth, mHeight, mPixels);
    core.Event("bitmap written %s %dx%d%s", Shown(name.c_str()).c_str(), mWidth, mHeight, ok ? "" : " (failed)");
    return ok ? kBitmapOk : kBitmapError;
}

int Bitmap::CloseAll(int)
{
    if (Dead("Bitmap::CloseAll"))
        return kBitmapError;
    mOutputs.clear();
    return kBitmapOk;
}
