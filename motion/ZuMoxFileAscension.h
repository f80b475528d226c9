#pragma once

#include "base/ZuTime.h"
#include "base/ZugeTVector.h"
#include "motion/ZuTextFile.h"

namespace moxsdk_2005_08_beta1 {

// A BRD file: one sensor sample per line, in any order - frame, sensor,
// "P" and the position, "Q" and the orientation quaternion (x, y, z, w),
// then the time as whole seconds and microseconds.
class ZuMoxFileAscension : public ZuTextFile
{
public:
    explicit ZuMoxFileAscension(bool reportEnabled);

    // The first record of the file when first is set, else the next one.
    // False at the end of the file and for a malformed line alike:
    // IsEndOfFile tells them apart.
    bool ReadRecord(int& frame, int& sensor, ZugeTVector& position, ZugeVector4& quaternion, ZuTime& time,
                    bool first);
    void WriteRecord(int frame, int sensor, const ZugeTVector& position, const ZugeVector4& quaternion, ZuTime time);

private:
    bool ReadLetter(char letter);
};

}  // namespace moxsdk_2005_08_beta1
