#pragma once

#include "motion/ZuTextFile.h"

namespace moxsdk_2005_08_beta1 {

// A MOV file: a table of numbers without header, one line per frame, the
// time first, then node after node the switched-on channels.
class ZuMoxFileWavefrontMov : public ZuTextFile
{
public:
    explicit ZuMoxFileWavefrontMov(bool reportEnabled);

    // The significant lines of the file.
    bool CountLines(int* count);
    // The numbers of the first line; false when anything else follows them.
    bool CountColumns(int* count);
    // Up to count numbers of the first line (first) or the next, the
    // missing ones 0.
    bool ReadRow(double* values, int count, bool first);
};

}  // namespace moxsdk_2005_08_beta1
