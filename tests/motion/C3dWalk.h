#pragma once
// Reads a C3D image through the block file in the order the marker file
// does: the header, every record of the parameter section with each of its
// values looked at, then the points of the declared frames with their analog
// data skipped. The mutation test and the fuzz entry point share it.
#include <cstddef>
#include <cstdint>

#include <string>
#include <vector>

#include "C3dBuilder.h"
#include "base/ZuMemoryFile.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMoxFileVicon.h"
#include "motion/ZuViconLoaderBase.h"
#include "motion/ZuViconParameter.h"

namespace c3dtest {

struct WalkResult
{
    bool header = false;
    int records = 0;
    std::int64_t points = 0;
    double sum = 0.0;  // of everything looked at, so that nothing is skipped
};

inline void LookAt(const moxsdk_2005_08_beta1::ZuViconArray& a, WalkResult& result)
{
    result.sum += a.GetInt8() + a.GetUInt16() + a.GetInt32() + static_cast<double>(a.GetInt64()) + a.GetFloat() +
                  a.GetDouble() + a.GetDimensionCount() + a.GetDimension(0) + a.GetDimension(300);
    for (std::int64_t i = 0; i <= a.GetElementCount() && i < 64; ++i)
        result.sum += a.GetChar(i);
}

inline WalkResult WalkImage(const std::uint8_t* data, std::size_t size)
{
    using namespace moxsdk_2005_08_beta1;
    WalkResult result;
    static char s_empty[1];
    ZuMemoryFile file;
    if (size > 0xFFFFFFFFu)
        return result;
    file.SetBuffer(size ? const_cast<char*>(reinterpret_cast<const char*>(data)) : s_empty,
                   static_cast<unsigned int>(size));
    ZuViconLoaderBase loader;
    loader.SetFileProcessor(ZuViconLoaderBase::DetectProcessor(&file));
    if (!loader.ReadHeaderBlock(&file))
        return result;
    result.header = true;
    const ZuViconHeader& h = loader.Header();
    if (h.parameterBlock >= 1 && loader.SeekBlock(h.parameterBlock - 1) && loader.SkipBytes(4) == 4)
    {
        while (ZuViconParameter* p = loader.ReadRecord())
        {
            ++result.records;
            result.sum += p->GetNameLength() + p->GetGroupId() + p->GetDescriptionLength();
            if (const ZuViconArray* a = p->GetData())
            {
                LookAt(*a, result);
                for (int i = 0; i < a->GetDimension(0) && i < 300; ++i)
                {
                    ZuViconArray row = a->Row(i);
                    LookAt(row, result);
                    LookAt(row.Row(0), result);
                }
            }
            delete p;
        }
    }
    if (h.dataStart < 1 || !loader.SeekBlock(h.dataStart - 1))
        return result;
    int analogBytes = h.analogCount * (h.scale < 0.0f ? 4 : 2);
    for (int frame = h.firstFrame; frame <= h.lastFrame; ++frame)
    {
        for (int i = 0; i < h.pointCount; ++i)
        {
            ZuViconPoint point;
            if (!point.Read(loader, h.scale, 0, 0.1))
                return result;
            ++result.points;
            result.sum += point.x + point.valid;
        }
        loader.SkipBytes(analogBytes);
    }
    return result;
}

// What the marker file read of an image, in the reader base's order: the
// header, the time code, the header again, the names, then every frame.
struct MarkerImage
{
    bool header = false;
    bool names = false;
    bool frames = false;  // every declared frame read
    int markerCount = 0;
    int frameCount = 0;
    double rate = 0.0;
    ZuTime start;  // with the time code
    std::vector<std::string> labels;
    std::vector<std::vector<ZugeTVector>> rows;
};

// At most rowLimit frames are kept in rows; all are read.
inline MarkerImage ReadMarkerImage(const std::uint8_t* data, std::size_t size, bool actorPrefix = true,
                                   int rowLimit = 1 << 20)
{
    using namespace moxsdk_2005_08_beta1;
    MarkerImage image;
    static char s_empty[1];
    if (size > 0xFFFFFFFFu)
        return image;
    ZuMemoryFile stream;
    stream.SetBuffer(size ? const_cast<char*>(reinterpret_cast<const char*>(data)) : s_empty,
                     static_cast<unsigned int>(size));
    ZuMoxFileVicon file;
    file.OpenStream(&stream);
    double scale = 0.0;
    if (!file.ReadHeader(image.markerCount, image.start, image.frameCount, image.rate, scale))
        return image;
    ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
    options->SetStart(image.start);
    file.ReadTimecodes(options);
    image.start = options->GetStart();
    options->Destroy();
    ZuTime start;
    if (!file.ReadHeader(image.markerCount, start, image.frameCount, image.rate, scale))
        return image;
    image.header = true;
    ZuMotionNames names;
    std::vector<ZuString> texts(static_cast<std::size_t>(image.markerCount));
    for (ZuString& text : texts)
        names.Add(&text);
    image.names = file.ReadMarkerNames(names, actorPrefix);
    if (!image.names)
        return image;
    for (const ZuString& text : texts)
        image.labels.push_back(text.Buffer());
    ZuTime time = start;
    const ZuTime period(static_cast<std::int64_t>(ZuTimeTicksPerSecond / image.rate));
    int number = 0;
    for (int frame = 0; frame < image.frameCount; ++frame)
    {
        ZuMotionSamples samples;
        if (!file.ReadFrame(samples, image.markerCount, time, number, period, false))
            return image;
        if (frame < rowLimit)
            image.rows.emplace_back(samples.GetArray(), samples.GetArray() + samples.GetCount());
    }
    image.frames = true;
    return image;
}

// Damaged copies of a builder file: cuts every 7 bytes, every byte of the
// header's fields and of the first section block set to values that inflate
// lengths, counts, dimensions and offsets, header counts and block numbers at
// their extremes.
inline void SetWord(std::string& bytes, std::size_t at, Format f, int value)
{
    if (at + 2 <= bytes.size())
        bytes.replace(at, 2, Word(f, value));
}

inline std::vector<std::string> Mutants(const std::string& file, Format f)
{
    std::vector<std::string> mutants;
    for (std::size_t cut = 0; cut < file.size(); cut += 7)
        mutants.push_back(file.substr(0, cut));
    // Every byte of the header's fields and of the section set to values
    // that inflate lengths, counts, dimensions and offsets.
    for (std::size_t at = 0; at < file.size() && at < 1024; ++at)
    {
        if (at >= 24 && at < 298)
            continue;
        for (int value : {0x00, 0x01, 0x7F, 0x80, 0xFF})
        {
            std::string m = file;
            m[at] = static_cast<char>(value);
            mutants.push_back(m);
        }
    }
    // Header counts and block numbers at their extremes.
    const std::size_t words[] = {2, 4, 6, 8, 16, 300};
    for (std::size_t at : words)
        for (int value : {0, 1, 0x7FFF, 0xFFFF})
        {
            std::string m = file;
            SetWord(m, at, f, value);
            mutants.push_back(m);
        }
    for (int block : {0, 1, 3, 0xFFF})
    {
        std::string m = file;
        m[0] = static_cast<char>(block);
        m[1] = static_cast<char>(0x50 | block >> 8);
        mutants.push_back(m);
    }
    return mutants;
}

}  // namespace c3dtest
