#pragma once

#include "motion/ZuMoxFileBiovision.h"
#include "motion/ZuMoxReaderTextTemplate.h"

namespace moxsdk_2005_08_beta1 {

// Imports a BVH file: a limb-node skeleton node per joint and End Site,
// linked as in the file, each keyed frame by frame in a take named after
// the file.
class ZuMoxReaderBiovision : public ZuMoxReaderTextTemplate<ZuMoxFileBiovision>
{
public:
    using ZuMoxReaderTextTemplate::ZuMoxReaderTextTemplate;

    ZuStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;
};

}  // namespace moxsdk_2005_08_beta1
