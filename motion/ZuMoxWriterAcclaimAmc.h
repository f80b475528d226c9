#pragma once

#include "motion/ZuMoxFileAcclaimAmc.h"
#include "motion/ZuMoxWriterTextTemplate.h"

namespace moxsdk_2005_08_beta1 {

// Samples the channels of a scene's nodes frame by frame as AMC lines of the
// ASF skeleton an earlier write or read left in the options.
class ZuMoxWriterAcclaimAmc : public ZuMoxWriterTextTemplate<ZuMoxFileAcclaimAmc>
{
public:
    using ZuMoxWriterTextTemplate::ZuMoxWriterTextTemplate;

    ZuStreamOptions* GetWriteOptions() override;
    bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;
};

}  // namespace moxsdk_2005_08_beta1
