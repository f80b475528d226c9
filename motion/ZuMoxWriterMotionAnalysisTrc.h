#pragma once

#include "motion/ZuMoxWriterMotionBase.h"

namespace moxsdk_2005_08_beta1 {

// Writes the marked nodes of a scene as a TRC file, in millimetres.
class ZuMoxWriterMotionAnalysisTrc : public ZuMoxWriterMotionBase
{
public:
    explicit ZuMoxWriterMotionAnalysisTrc(ZuMoxSdkManager* manager);

protected:
    IMoxFileMotionBase* CreateMotionFile(const char* path) override;
    void SetDefaultOptions(ZuStreamOptionsMotion* options) override;
};

}  // namespace moxsdk_2005_08_beta1
