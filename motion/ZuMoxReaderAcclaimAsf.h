#pragma once

#include "motion/ZuMoxFileAcclaimAsf.h"
#include "motion/ZuMoxReaderTextTemplate.h"

namespace moxsdk_2005_08_beta1 {

// Imports an ASF skeleton in its rest pose and leaves the skeleton in the
// motion options, owned by them, for the motion reads that follow.
class ZuMoxReaderAcclaimAsf : public ZuMoxReaderTextTemplate<ZuMoxFileAcclaimAsf>
{
public:
    using ZuMoxReaderTextTemplate::ZuMoxReaderTextTemplate;

    ZuStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;
};

}  // namespace moxsdk_2005_08_beta1
