#pragma once

#include "motion/ZuMoxReaderMotionBase.h"

class ZuFile;

namespace moxsdk_2005_08_beta1 {

// Imports a TRC marker file. A time-code file beside it, of the same name
// with the extension ".tc", sets the start of the import when the caller
// agrees to load it.
class ZuMoxReaderMotionAnalysisTrc : public ZuMoxReaderMotionBase
{
public:
    explicit ZuMoxReaderMotionAnalysisTrc(ZuMoxSdkManager* manager);

    // The three lines of a time-code file: "h:m:s:f", the standard ("SMPTE",
    // "EBU" or "System Clock") and the frame rate. False, start untouched,
    // for a file that does not hold a valid time code.
    static bool ParseTimeCode(ZuFile& file, ZuTime& start);
    // The time mode of a frame rate by its whole frames; 0 for any other.
    static int TimeModeOfRate(double rate);

protected:
    IMoxFileMotionBase* OpenMotionFile(const char* path) override;
    void SetDefaultOptions(ZuStreamOptionsMotion* options) override;

private:
    void LoadTimeCodeFile(ZuStreamOptionsMotion* options);
};

}  // namespace moxsdk_2005_08_beta1
