#include "platform/hostsdk/Bitmaps.h"

#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostText.h"
#include "platform/os/OsFile.h"

#include <cstdint>
#include <set>
#include <tiffio.h>

namespace {

constexpr std::uint64_t MaxImageBytes = std::uint64_t(1) << 30;

bool IsTiffName(const std::string& name)
{
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = sbhost::LowerAscii(name.substr(dot + 1));
    return ext == "tif" || ext == "tiff";
}

// libtiff reports through these; the stand-in reports through its status.
void Quiet(const char*, const char*, va_list) {}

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

toff_t SizeProc(thandle_t h)
{
    sbos::File* f = static_cast<sbos::File*>(h);
    std::int64_t at = sbos::FileTell(f);
    sbos::FileSeek(f, 0, 2);
    std::int64_t size = sbos::FileTell(f);
    sbos::FileSeek(f, at, 0);
    return toff_t(size < 0 ? 0 : size);
}

int MapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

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
    static std::set<std::string> files;
    return files;
}

}  // namespace

BitmapManager* TheManager = [] {
    static BitmapManager manager;
    return &manager;
}();

Bitmap::Bitmap(int width, int height) : Animatable(0, ClassId(), "bitmap"), mWidth(width), mHeight(height)
{
    mPixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
}

Bitmap* BitmapManager::Load(BitmapInfo* info, int* status)
{
    HostCore& core = HostCore::Get();
    int ignored;
    int& result = status ? *status : ignored;
    result = kBitmapError;
    if (!info)
        return nullptr;
    std::string name = info->Name();
    if (!IsTiffName(name)) {
        result = kBitmapFormatNotModelled;
        core.Fault(Format("bitmap load of %s: only TIFF is modelled", Shown(name.c_str()).c_str()));
        return nullptr;
    }
    QuietTiff quiet;
    TIFF* tiff = OpenTiff(sbos::FileOpen(name.c_str(), "rb"), name.c_str(), "r");
    if (!tiff) {
        core.Event("bitmap load of %s failed", Shown(name.c_str()).c_str());
        return nullptr;
    }
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0 || std::uint64_t(width) * height * 4 > MaxImageBytes || width > INT32_MAX ||
        height > INT32_MAX) {
        TIFFClose(tiff);
        core.Event("bitmap load of %s refused: %ux%u", Shown(name.c_str()).c_str(), width, height);
        return nullptr;
    }
    Bitmap* bitmap = core.Make<Bitmap>(int(width), int(height));
    std::vector<std::uint32_t> raster(std::size_t(width) * height);
    bool ok = TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0) != 0;
    TIFFClose(tiff);
    if (!ok) {
        bitmap->DeleteThis();
        core.Event("bitmap load of %s failed", Shown(name.c_str()).c_str());
        return nullptr;
    }
    std::vector<unsigned char>& pixels = bitmap->Pixels();
    for (std::size_t i = 0; i < raster.size(); ++i) {
        std::uint32_t p = raster[i];
        pixels[4 * i] = TIFFGetR(p);
        pixels[4 * i + 1] = TIFFGetG(p);
        pixels[4 * i + 2] = TIFFGetB(p);
        pixels[4 * i + 3] = TIFFGetA(p);
    }
    info->SetWidth(int(width));
    info->SetHeight(int(height));
    result = kBitmapOk;
    core.Event("bitmap loaded %s %ux%u", Shown(name.c_str()).c_str(), width, height);
    return bitmap;
}

int Bitmap::OpenOutput(BitmapInfo* info)
{
    if (Dead("Bitmap::OpenOutput") || !info)
        return kBitmapError;
    HostCore& core = HostCore::Get();
    if (!IsTiffName(info->Name())) {
        core.Fault(Format("bitmap output to %s: only TIFF is modelled", Shown(info->Name()).c_str()));
        return kBitmapFormatNotModelled;
    }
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
    QuietTiff quiet;
    // A file that is there already and not the stand-in's own stays as it is.
    bool own = WrittenFiles().count(name) != 0;
    sbos::File* file = sbos::FileOpenNoFollow(name.c_str(), own ? "wb" : "wbx");
    if (!file) {
        core.Fault(Format("Bitmap::Write to %s refused: it exists or cannot be made", Shown(name.c_str()).c_str()));
        return kBitmapError;
    }
    WrittenFiles().insert(name);
    TIFF* tiff = OpenTiff(file, name.c_str(), "w");
    if (!tiff) {
        core.Event("bitmap write of %s failed", Shown(name.c_str()).c_str());
        return kBitmapError;
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(mWidth));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(mHeight));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    bool ok = true;
    for (int row = 0; row < mHeight && ok; ++row)
        ok = TIFFWriteScanline(tiff, mPixels.data() + std::size_t(row) * std::size_t(mWidth) * 4, std::uint32_t(row),
                               0) >= 0;
    TIFFClose(tiff);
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
