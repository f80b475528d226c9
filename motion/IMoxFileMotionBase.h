#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"
#include "base/ZuTime.h"
#include "base/ZugeTVector.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

// One frame of marker samples in marker order: x, y, z and the occlusion w,
// 1.0 occluded and 0.0 valid.
using ZuMotionSamples = ZuArrayTemplate<ZugeTVector>;
// Marker names, one string per marker.
using ZuMotionNames = ZuArrayTemplate<ZuString*>;

// The frame-by-frame face of a marker file, through which the motion reader
// and writer bases work without knowing the format. The file classes carry
// it beside their file base; the operations act on the carrying object.
class IMoxFileMotionBase
{
public:
    static constexpr int kInterfaceId = 39402;

    // Itself for id 0 and kInterfaceId, else null.
    virtual IMoxFileMotionBase* QueryInterface(int id) = 0;
    // Deletes the carrying object, closing what it holds open.
    virtual void Delete() = 0;
    virtual bool Open(const char* path, const char* mode) = 0;
    // A write mode as a safe save: the file of the path's name stays as it
    // was until Commit.
    virtual bool OpenReplacing(const char* path, const char* mode) = 0;
    // False when the stream reports an error, for a file written too. A file
    // being written is removed: the file of its name stays as it was.
    virtual bool Close() = 0;
    // Of a file being written: its last bytes go out and it takes the place
    // of the file of its name; false, as Close, when a byte did not reach it.
    virtual bool Commit() = 0;
    // A write, flush or commit failed for want of space.
    virtual bool IsOutOfSpace() const = 0;
    // Counts are bounded by what the file's bytes can hold.
    virtual bool ReadHeader(int& markerCount, ZuTime& start, int& frameCount, double& frameRate,
                            double& positionScale) = 0;
    // names holds one empty string per marker.
    virtual bool ReadMarkerNames(ZuMotionNames& names, bool actorPrefix) = 0;
    // Appends the frame's samples; time and frameNumber move on by a frame.
    virtual bool ReadFrame(ZuMotionSamples& samples, int markerCount, ZuTime& time, int& frameNumber,
                           ZuTime period, bool zeroAsOccluded) = 0;
    virtual bool CanRead() = 0;
    // True when the last read failed for want of anything left to read: a
    // file whose rows stop before the frames its header declares.
    virtual bool IsAtEnd() { return false; }
    // A negative scale asks for real numbers where the format has a choice.
    virtual void WriteHeader(int markerCount, ZuTime start, int frameCount, double frameRate, double scale) = 0;
    virtual void WriteMarkerNames(const ZuMotionNames& names) = 0;
    // frameNumber counts from 1.
    virtual void WriteFrame(const ZugeTVector* samples, int count, ZuTime time, int frameNumber) = 0;
    virtual void WriteEnd() = 0;

protected:
    IMoxFileMotionBase() = default;
    ~IMoxFileMotionBase() = default;
    IMoxFileMotionBase(const IMoxFileMotionBase&) = delete;
    IMoxFileMotionBase& operator=(const IMoxFileMotionBase&) = delete;
};

// A new file object of the class opened with the mode, or null. A file
// opened for writing replaces the file of its name only at Commit.
template <class File>
IMoxFileMotionBase* ZuOpenMotionFile(const char* path, const char* mode)
{
    File* file = new (std::nothrow) File();
    if (file && !(mode && mode[0] == 'w' ? file->OpenReplacing(path, mode) : file->Open(path, mode))) {
        file->Delete();
        return nullptr;
    }
    return file;
}

}  // namespace moxsdk_2005_08_beta1
