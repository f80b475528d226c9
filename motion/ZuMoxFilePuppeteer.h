#pragma once

#include "base/ZuString.h"
#include "base/ZugeTVector.h"
#include "motion/ZuTextFile.h"

namespace moxsdk_2005_08_beta1 {

// A VPM file: named segments, each with a header of its name, frame count
// and frame time, two column-title lines, then per frame translation
// (inches), rotation (degrees) and scale (percent).
class ZuMoxFilePuppeteer : public ZuTextFile
{
public:
    // The shortest frame line: nine one-digit numbers with their separators.
    static constexpr int kMinFrameBytes = 18;

    explicit ZuMoxFilePuppeteer(bool reportEnabled);

    // From the first line when fromStart is set, else from the next one.
    // False unless the name is not empty, frames >= 0 and the frame time a
    // finite number above 0 whose rate is finite too.
    bool ReadSegmentHeader(ZuString& name, int& frames, double& frameTime, bool fromStart);
    bool SkipColumnHeaders();
    // Translation in scene units; the scale read is (1, 1, 1) whatever the
    // line says.
    bool ReadFrame(ZugeTVector& translation, ZugeTVector& rotation, ZugeTVector& scale);

    // The name with blanks, tabs and line ends as "_", "_" when empty, as
    // the reader ends a name at the first blank.
    void WriteSegmentHeader(const ZuString& name, int frames, double frameTime);
    void WriteColumnHeaders();
    void WriteFrame(ZugeTVector translation, ZugeTVector rotation, ZugeTVector scale);
};

}  // namespace moxsdk_2005_08_beta1
