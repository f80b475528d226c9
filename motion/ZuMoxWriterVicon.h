#pragma once

#include "motion/ZuMoxWriterMotionBase.h"

namespace moxsdk_2005_08_beta1 {

// Writes the marked nodes of a scene as a DEC C3D file, in real numbers by
// default or in 16-bit integers.
class ZuMoxWriterVicon : public ZuMoxWriterMotionBase
{
public:
    explicit ZuMoxWriterVicon(ZuMoxSdkManager* manager);

protected:
    IMoxFileMotionBase* CreateMotionFile(const char* path) override;
    void SetDefaultOptions(ZuStreamOptionsMotion* options) override;
    // A take or a marker count the header words cannot hold fails the write.
    bool AcceptHeader() override;
    // Integer points that did not fit are reported in the status text.
    void FinishWrite() override;
};

}  // namespace moxsdk_2005_08_beta1
