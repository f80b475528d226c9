#pragma once
// Reads a C3D image through the block file in the order the marker file
// does: the header, every record of the parameter section with each of its
// values looked at, then the points of the declared frames with their analog
// data skipped. The mutation test and the fuzz entry point share it.
#include <cstddef>
#include <cstdint>

#include "base/ZuMemoryFile.h"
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

}  // namespace c3dtest
