#pragma once

#include "motion/ZuMoxReaderMotionBase.h"

namespace moxsdk_2005_08_beta1 {

// Imports the points of a C3D file as optical markers; the file's start time
// code moves the take's start.
class ZuMoxReaderVicon : public ZuMoxReaderMotionBase
{
public:
    explicit ZuMoxReaderVicon(ZuMoxSdkManager* manager);

protected:
    IMoxFileMotionBase* OpenMotionFile(const char* path) override;
    void SetDefaultOptions(ZuStreamOptionsMotion* options) override;
};

}  // namespace moxsdk_2005_08_beta1
