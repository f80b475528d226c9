#include "geometry/ZuTiffImage.h"

#include "base/ZuHeap.h"
#include "base/ZuPath.h"
#include "geometry/ZuImageBuffer.h"
#include "objects/ZuTemporaryFileManager.h"
#include "platform/os/OsDirectory.h"
#include "platform/os/OsFile.h"
#include "platform/os/OsPath.h"

#include <tiffio.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

const char* const kTiffErrorTexts[] = {nullptr, "Unsupported TIFF image", "TIFF image too large", nullptr};

const char* const kMemoryName = "<memory>";

// What libtiff reads from and writes to: a stream of the platform layer, or
// bytes in memory. The place and the size are kept here, so that the seek
// libtiff makes before each strip costs nothing when it goes where the last
// transfer ended (a stream's seek would drop its buffer).
struct Source
{
    sbos::File* file = nullptr;
    const unsigned char* bytes = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
    bool closed = false;
    bool closeFailed = false;
};

Source& SourceOf(thandle_t handle)
{
    return *static_cast<Source*>(handle);
}

tmsize_t ReadSource(thandle_t handle, void* buffer, tmsize_t size)
{
    Source& source = SourceOf(handle);
    if (size <= 0 || source.position >= source.size)
        return 0;
    uint64_t count = source.size - source.position;
    if (count > uint64_t(size))
        count = uint64_t(size);
    if (source.file)
        count = sbos::FileRead(source.file, buffer, size_t(count));
    else
        std::memcpy(buffer, source.bytes + source.position, size_t(count));
    source.position += count;
    return tmsize_t(count);
}

tmsize_t WriteSource(thandle_t handle, void* data, tmsize_t size)
{
    Source& source = SourceOf(handle);
    if (!source.file || size < 0)
        return 0;
    size_t written = sbos::FileWrite(source.file, data, size_t(size));
    source.position += written;
    if (source.position > source.size)
        source.size = source.position;
    return tmsize_t(written);
}

toff_t SeekSource(thandle_t handle, toff_t offset, int whence)
{
    constexpr toff_t kFailed = toff_t(-1);
    Source& source = SourceOf(handle);
    // Offsets from the end or the current place come as two's complement.
    uint64_t base = whence == SEEK_CUR ? source.position : whence == SEEK_END ? source.size : 0;
    uint64_t target = base + offset;
    // A move below 0 wraps past the base; one beyond the end reads nothing.
    bool backwards = whence != SEEK_SET && int64_t(offset) < 0;
    if (backwards ? target > base : target < base || target > uint64_t(INT64_MAX))
        return kFailed;
    if (source.file && target != source.position && !sbos::FileSeek(source.file, int64_t(target), 0))
        return kFailed;
    source.position = target;
    return target;
}

int CloseSource(thandle_t handle)
{
    Source& source = SourceOf(handle);
    if (source.file && !source.closed)
        source.closeFailed = !sbos::FileClose(source.file);
    source.closed = true;
    return source.closeFailed ? -1 : 0;
}

toff_t SizeOfSource(thandle_t handle)
{
    return SourceOf(handle).size;
}

// No mapping: every source is read by copies, so the memory reader takes
// the same paths through libtiff as the file reader.
int MapSource(thandle_t, void**, toff_t*)
{
    return 0;
}

void UnmapSource(thandle_t, void*, toff_t)
{
}

// The messages of one call. The first error stands; a warning only while
// there is none; a refusal of this code replaces whatever libtiff said.
struct Report
{
    bool error = false;
    bool warning = false;
};

void Record(Report& report, int code, const char* module, const char* format, va_list arguments)
{
    char message[1024];
    std::vsnprintf(message, sizeof message, format ? format : "", arguments);
    size_t length = std::strlen(message);
    while (length > 0 && message[length - 1] == '\n')
        message[--length] = 0;
    ZuString text;
    if (module && *module) {
        text = module;
        text += ": ";
    }
    text += message;
    ZuTiffGetError().SetCodeAndText(code, text);
    (code == eZuTiffLibraryWarning ? report.warning : report.error) = true;
}

int OnLibraryError(TIFF*, void* user, const char* module, const char* format, va_list arguments)
{
    Report& report = *static_cast<Report*>(user);
    if (!report.error)
        Record(report, eZuTiffLibraryError, module, format, arguments);
    return 1;
}

int OnLibraryWarning(TIFF*, void* user, const char* module, const char* format, va_list arguments)
{
    Report& report = *static_cast<Report*>(user);
    if (!report.error && !report.warning)
        Record(report, eZuTiffLibraryWarning, module, format, arguments);
    return 1;
}

// A message of these functions where there is no libtiff handle to send it through.
void ReportError(Report& report, const char* module, const char* format, ...) __attribute__((format(printf, 3, 4)));
void ReportError(Report& report, const char* module, const char* format, ...)
{
    if (report.error)
        return;
    va_list arguments;
    va_start(arguments, format);
    Record(report, eZuTiffLibraryError, module, format, arguments);
    va_end(arguments);
}

bool Refuse(Report& report, EZuTiffError code)
{
    ZuTiffGetError().SetCode(code);
    report.error = true;
    return false;
}

// A libtiff handle over a source, closed with its scope; the source's
// stream is closed with it, or here when libtiff never took it.
class TiffHandle
{
public:
    TiffHandle(const char* name, const char* mode, Source& source, Report& report) : m_source(source)
    {
        if (TIFFOpenOptions* options = TIFFOpenOptionsAlloc()) {
            // libtiff's own buffers keep to the bound of the pixels.
            TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(ZuImageBuffer::MaxPixelBytes));
            TIFFOpenOptionsSetErrorHandlerExtR(options, &OnLibraryError, &report);
            TIFFOpenOptionsSetWarningHandlerExtR(options, &OnLibraryWarning, &report);
            m_tiff = TIFFClientOpenExt(name, mode, &source, &ReadSource, &WriteSource, &SeekSource, &CloseSource,
                                       &SizeOfSource, &MapSource, &UnmapSource, options);
            TIFFOpenOptionsFree(options);
        }
        // libtiff gives up on some files (a first directory at offset 0) without a word.
        if (!m_tiff)
            ReportError(report, name, "Cannot open");
    }
    ~TiffHandle() { Close(); }
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    TIFF* Get() const { return m_tiff; }
    // False when the stream's last bytes could not be written.
    bool Close()
    {
        if (m_tiff)
            TIFFClose(m_tiff);
        m_tiff = nullptr;
        CloseSource(&m_source);
        return !m_source.closeFailed;
    }

private:
    Source& m_source;
    TIFF* m_tiff = nullptr;
};

// A block of the C heap freed with its scope.
struct HeapBlock
{
    explicit HeapBlock(size_t bytes) : data(static_cast<unsigned char*>(ZuHeapRealloc(nullptr, bytes))) {}
    ~HeapBlock() { ZuHeapFree(data); }
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;
    unsigned char* data;
};

// Spreads a strip's rows of data units (two luma samples, then Cb and Cr)
// into pixels of three bytes; an odd width uses the first luma sample of
// the last unit.
void UnpackYCbCrRows(const unsigned char* strip, uint64_t rowStep, uint32_t rows, uint32_t width,
                     unsigned char* pixels)
{
    for (uint32_t row = 0; row < rows; ++row) {
        const unsigned char* unit = strip + row * rowStep;
        unsigned char* pixel = pixels + uint64_t(row) * width * 3;
        for (uint32_t pair = 0; pair < width / 2; ++pair, unit += 4, pixel += 6) {
            pixel[0] = unit[0];
            pixel[1] = pixel[4] = unit[2];
            pixel[2] = pixel[5] = unit[3];
            pixel[3] = unit[1];
        }
        if (width % 2) {
            pixel[0] = unit[0];
            pixel[1] = unit[2];
            pixel[2] = unit[3];
        }
    }
}

// The layout of the first image, checked against everything the reader relies on.
struct Layout
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples = 0;
    int pixelFormat = ZuImageBuffer::eRGB;
    int subsampling = 1;
    uint32_t rowsPerStrip = 1;
    uint64_t scanline = 0;
};

bool CheckLayout(TIFF* tiff, Report& report, Layout& layout)
{
    uint16_t photometric = 0;
    uint16_t bits = 0;
    uint16_t planar = 0;
    uint16_t compression = 0;
    uint16_t across = 1;
    uint16_t down = 1;
    uint32_t rowsPerStrip = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // YCbCr data without the tag is 2 x 2, as libtiff decodes it.
    if (photometric == PHOTOMETRIC_YCBCR)
        TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &across, &down);
    else
        TIFFGetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, &across, &down);

    if (across > 2 || down != 1 || (photometric != PHOTOMETRIC_RGB && photometric != PHOTOMETRIC_YCBCR))
        return Refuse(report, eZuTiffUnsupported);
    bool ycbcr = photometric == PHOTOMETRIC_YCBCR;
    if (bits != 8 || planar != PLANARCONFIG_CONTIG || TIFFIsTiled(tiff) || across < 1 ||
        (ycbcr ? layout.samples != 3 : layout.samples != 3 && layout.samples != 4))
        return Refuse(report, eZuTiffUnsupported);
    if (layout.width == 0 || layout.height == 0)
        return Refuse(report, eZuTiffUnsupported);
    size_t bytes = 0;
    if (layout.width > uint32_t(INT_MAX) || layout.height > uint32_t(INT_MAX) ||
        !ZuHeapBytes(layout.width, layout.height, layout.samples, &bytes) || bytes > ZuImageBuffer::MaxPixelBytes)
        return Refuse(report, eZuTiffTooLarge);
    layout.scanline = TIFFScanlineSize64(tiff);
    // Uncompressed rows are in the file byte for byte.
    uint64_t stored = uint64_t(layout.height) * layout.scanline;
    if (compression == COMPRESSION_NONE && stored > SizeOfSource(TIFFClientdata(tiff)))
        return Refuse(report, eZuTiffTooLarge);

    layout.pixelFormat = ycbcr ? ZuImageBuffer::eYCbCr : ZuImageBuffer::eRGB;
    layout.subsampling = ycbcr ? across : 1;
    layout.rowsPerStrip = rowsPerStrip < 1 ? 1 : rowsPerStrip > layout.height ? layout.height : rowsPerStrip;
    // Whole pixels are read straight into the image, row after row, so
    // their rows must be exactly as long; a row of data units must fit.
    bool fits = layout.subsampling == 1 ? layout.scanline == uint64_t(layout.width) * layout.samples
                                        : (uint64_t(layout.width) + 1) / 2 * 4 <= layout.scanline;
    if (!fits)
        return Refuse(report, eZuTiffUnsupported);
    return true;
}

bool ReadStrips(TIFF* tiff, Report& report, const Layout& layout, ZuImageBuffer* image)
{
    const uint64_t rowBytes = uint64_t(layout.width) * layout.samples;
    // Data units are spread from a strip buffer.
    const bool direct = layout.subsampling == 1;
    size_t stripBytes = 0;
    if (!direct && (!ZuHeapBytes(layout.rowsPerStrip, size_t(layout.scanline), 1, &stripBytes) ||
                    stripBytes > ZuImageBuffer::MaxPixelBytes))
        return Refuse(report, eZuTiffTooLarge);
    HeapBlock strip(direct ? 0 : stripBytes);
    if (!direct && !strip.data)
        return Refuse(report, eZuTiffTooLarge);
    image->Init(int(layout.width), int(layout.height), true, layout.pixelFormat, static_cast<signed char>(layout.samples));
    if (!image->IsValid() || !image->GetPixels())
        return Refuse(report, eZuTiffTooLarge);

    const uint32_t strips = TIFFNumberOfStrips(tiff);
    for (uint64_t first = 0; first < layout.height; first += layout.rowsPerStrip) {
        uint32_t rows = uint32_t(layout.height - first < layout.rowsPerStrip ? layout.height - first
                                                                              : layout.rowsPerStrip);
        uint32_t index = TIFFComputeStrip(tiff, uint32_t(first), 0);
        if (index >= strips) {
            TIFFErrorExtR(tiff, "ReadTiffImage", "Strip %u of row %u is missing", index, uint32_t(first));
            return false;
        }
        uint64_t want = uint64_t(rows) * layout.scanline;
        unsigned char* target = direct ? image->GetPixels() + first * rowBytes : strip.data;
        if (TIFFReadEncodedStrip(tiff, index, target, tmsize_t(want)) != tmsize_t(want)) {
            TIFFErrorExtR(tiff, "ReadTiffImage", "Strip %u is short", index);
            return false;
        }
        if (!direct)
            UnpackYCbCrRows(strip.data, layout.scanline, rows, layout.width, image->GetPixels() + first * rowBytes);
    }
    return true;
}

bool ReadSourceImage(const char* name, Source& source, ZuImageBuffer* image, Report& report)
{
    TiffHandle handle(name, "r", source, report);
    if (!handle.Get())
        return false;
    Layout layout;
    if (!CheckLayout(handle.Get(), report, layout))
        return false;
    if (!ReadStrips(handle.Get(), report, layout, image)) {
        image->Clear();
        return false;
    }
    return true;
}

bool IsCompressedSource(const char* name, Source& source, Report& report)
{
    TiffHandle handle(name, "r", source, report);
    if (!handle.Get())
        return false;
    uint16_t compression = 0;
    TIFFGetField(handle.Get(), TIFFTAG_COMPRESSION, &compression);
    return compression != COMPRESSION_NONE;
}

bool OpenForReading(const ZuString& fileName, const char* module, Source& source, Report& report)
{
    source.file = fileName.IsValid() ? sbos::FileOpen(fileName, "rb") : nullptr;
    int64_t size = -1;
    if (source.file && sbos::FileSeek(source.file, 0, 2))
        size = sbos::FileTell(source.file);
    if (size < 0 || !sbos::FileSeek(source.file, 0, 0)) {
        if (source.file)
            sbos::FileClose(source.file);
        source.file = nullptr;
        ReportError(report, module, "%s: Cannot open", fileName.Buffer());
        return false;
    }
    source.size = uint64_t(size);
    return true;
}

Source MemorySource(const void* bytes, size_t size)
{
    Source source;
    source.bytes = static_cast<const unsigned char*>(bytes);
    source.size = bytes ? size : 0;
    return source;
}

// The folder the file goes in, as the platform layer names it.
ZuString FolderOf(const ZuString& fileName)
{
    int slash = fileName.ReverseFind('/');
    int backslash = fileName.ReverseFind('\\');
    int cut = slash > backslash ? slash : backslash;
    return cut < 0 ? ZuString(".") : cut == 0 ? fileName.Left(1) : fileName.Left(cut);
}

bool CanWrite(const ZuImageBuffer* image)
{
    if (!image || !image->GetPixels() || image->GetWidth() < 1 || image->GetHeight() < 1)
        return false;
    int bytes = image->GetBytesPerPixel();
    if (image->GetPixelFormat() == ZuImageBuffer::eYCbCr)
        return bytes == 3;
    return image->GetPixelFormat() == ZuImageBuffer::eRGB && (bytes == 3 || bytes == 4);
}

bool WriteRows(TIFF* tiff, bool compress, ZuImageBuffer* image)
{
    const uint32_t width = uint32_t(image->GetWidth());
    const uint32_t height = uint32_t(image->GetHeight());
    const uint16_t samples = uint16_t(image->GetBytesPerPixel());
    const bool ycbcr = image->GetPixelFormat() == ZuImageBuffer::eYCbCr;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compress ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, ycbcr ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
    // Without it the data would count as 2 x 2 subsampled: the buffer has a Cb and a Cr per pixel.
    if (ycbcr)
        TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 72.0);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 72.0);
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (samples == 4) {
        uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    const size_t rowBytes = size_t(width) * samples;
    for (uint32_t row = 0; row < height; ++row) {
        if (TIFFWriteScanline(tiff, image->GetPixels() + row * rowBytes, row, 0) != 1) {
            TIFFErrorExtR(tiff, "WriteFile", "failure in WriteScanline\n");
            return false;
        }
    }
    // The directory is written here, and a full disk shows now, not at close.
    return TIFFFlush(tiff) == 1;
}

} // namespace

ZuError& ZuTiffGetError()
{
    static ZuError error(kTiffErrorTexts, int(sizeof kTiffErrorTexts / sizeof kTiffErrorTexts[0]));
    return error;
}

int ZuTiffGetErrorCode()
{
    return ZuTiffGetError().GetCode();
}

const char* ZuTiffGetErrorText()
{
    return ZuTiffGetError().GetText();
}

bool ReadTiffImage(const ZuString& fileName, ZuImageBuffer* image, bool deleteAfterRead)
{
    ZuTiffGetError().Clear();
    Report report;
    Source source;
    if (!image || !OpenForReading(fileName, "ReadTiffImage", source, report))
        return false;
    if (!ReadSourceImage(fileName, source, image, report))
        return false;
    if (deleteAfterRead) {
        if (ZuTemporaryFileManager* temporaries = ZuGetTemporaryFileManager())
            temporaries->RemoveRecordedFile(fileName);
    }
    return true;
}

bool ReadTiffImageFromMemory(const void* bytes, size_t size, ZuImageBuffer* image)
{
    ZuTiffGetError().Clear();
    Report report;
    Source source = MemorySource(bytes, size);
    return image && ReadSourceImage(kMemoryName, source, image, report);
}

bool WriteTiffImage(const ZuString& fileName, bool compress, ZuImageBuffer* image)
{
    ZuTiffGetError().Clear();
    Report report;
    if (!CanWrite(image))
        return Refuse(report, eZuTiffUnsupported);
    if (!fileName.IsValid() || fileName.IsEmpty()) {
        ReportError(report, "WriteTiffImage", "%s: Cannot open", fileName.Buffer());
        return false;
    }
    // A file that may not be written stays, as it would have refused to open.
    sbos::FileStatus status;
    if (!sbos::IsSymbolicLink(fileName) && sbos::GetFileStatus(fileName, &status) &&
        (status.directory || !status.writable)) {
        ReportError(report, "WriteTiffImage", "%s: Cannot open", fileName.Buffer());
        return false;
    }
    char temporary[sbos::PathMax + 1];
    Source source;
    source.file = sbos::FileCreateTemp(FolderOf(fileName), ".tiff-", temporary, int(sizeof temporary));
    if (!source.file) {
        ReportError(report, "WriteTiffImage", "%s: Cannot open", fileName.Buffer());
        return false;
    }
    bool written = false;
    {
        TiffHandle handle(fileName, "w", source, report);
        written = handle.Get() && WriteRows(handle.Get(), compress, image) && sbos::FileSetNewFileMode(source.file);
        written = handle.Close() && written;
    }
    // Bytes held in the stream until close meet a full disk there, unreported by libtiff.
    if (!written)
        ReportError(report, "WriteTiffImage", "%s: Cannot write", fileName.Buffer());
    if (written && !sbos::RenameFile(temporary, fileName)) {
        ReportError(report, "WriteTiffImage", "%s: Cannot replace", fileName.Buffer());
        written = false;
    }
    if (!written)
        sbos::RemoveFile(temporary);
    return written;
}

bool IsCompressedTiffFile(const ZuString& fileName)
{
    ZuTiffGetError().Clear();
    ZuString extension = ZuExtractFileExtension(fileName).Upper();
    if (extension != "TIF" && extension != "TIFF")
        return false;
    Report report;
    Source source;
    return OpenForReading(fileName, "IsCompressedTiffFile", source, report) &&
           IsCompressedSource(fileName, source, report);
}

bool IsCompressedTiffMemory(const void* bytes, size_t size)
{
    ZuTiffGetError().Clear();
    Report report;
    Source source = MemorySource(bytes, size);
    return IsCompressedSource(kMemoryName, source, report);
}

} // namespace moxsdk_2005_08_beta1
