#pragma once

#include "motion/ZuMoxWriterMotionBase.h"

namespace moxsdk_2005_08_beta1 {

// Writes the marked nodes of a scene as an AOA file (flag 0) or an MCD file
// (flag 1), the same format under two names.
class ZuMoxWriterAdaptiveOptics : public ZuMoxWriterMotionBase
{
public:
    ZuMoxWriterAdaptiveOptics(ZuMoxSdkManager* manager, int flag);

protected:
    IMoxFileMotionBase* CreateMotionFile(const char* path) override;
    void SetDefaultOptions(ZuStreamOptionsMotion* options) override;
};

}  // namespace moxsdk_2005_08_beta1
