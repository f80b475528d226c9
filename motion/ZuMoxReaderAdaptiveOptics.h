#pragma once

#include "motion/ZuMoxReaderMotionBase.h"

namespace moxsdk_2005_08_beta1 {

// Imports an AOA file (flag 0) or an MCD file (flag 1); the two differ only
// in their texts and the reference node's name.
class ZuMoxReaderAdaptiveOptics : public ZuMoxReaderMotionBase
{
public:
    ZuMoxReaderAdaptiveOptics(ZuMoxSdkManager* manager, int flag);

protected:
    IMoxFileMotionBase* OpenMotionFile(const char* path) override;
    void SetDefaultOptions(ZuStreamOptionsMotion* options) override;
};

}  // namespace moxsdk_2005_08_beta1
