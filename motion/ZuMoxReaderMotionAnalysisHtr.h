#pragma once

#include "motion/ZuMoxFileMotionAnalysisHtr.h"
#include "motion/ZuMoxReaderTextTemplate.h"

namespace moxsdk_2005_08_beta1 {

// Imports an HTR file: limb-node segment nodes with rotation limits and end
// nodes, one take of keys named after the file, and a rest pose.
class ZuMoxReaderMotionAnalysisHtr : public ZuMoxReaderTextTemplate<ZuMoxFileMotionAnalysisHtr>
{
public:
    using ZuMoxReaderTextTemplate::ZuMoxReaderTextTemplate;

    ZuStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;
};

}  // namespace moxsdk_2005_08_beta1
