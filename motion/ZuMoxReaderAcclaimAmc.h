#pragma once

#include "motion/ZuMoxFileAcclaimAmc.h"
#include "motion/ZuMoxReaderTextTemplate.h"

namespace moxsdk_2005_08_beta1 {

// Imports an AMC motion as one new take on the nodes of the ASF skeleton
// that an earlier read left in the options.
class ZuMoxReaderAcclaimAmc : public ZuMoxReaderTextTemplate<ZuMoxFileAcclaimAmc>
{
public:
    using ZuMoxReaderTextTemplate::ZuMoxReaderTextTemplate;

    ZuStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;

    // The file's name, numbered while the scene has a take of it.
    static ZuString MakeTakeName(ZuMoxSceneContainer* scene, const char* path);
};

}  // namespace moxsdk_2005_08_beta1
