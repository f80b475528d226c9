#pragma once

#include "motion/ZuMoxFileAcclaimAsf.h"
#include "motion/ZuMoxWriterTextTemplate.h"

namespace moxsdk_2005_08_beta1 {

class ZuStreamOptionsMotion;

// Writes the node tree below a scene's root node as an ASF skeleton and
// leaves the skeleton in the motion options, owned by them, for the motion
// writes that follow.
class ZuMoxWriterAcclaimAsf : public ZuMoxWriterTextTemplate<ZuMoxFileAcclaimAsf>
{
public:
    using ZuMoxWriterTextTemplate::ZuMoxWriterTextTemplate;

    ZuStreamOptions* GetWriteOptions() override;
    bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;
};

// The write options of the ASF and AMC writers: no translation dofs, local
// positions, a single root, the rate written, the range not. Null without
// memory.
ZuStreamOptionsMotion* ZuNewAcclaimWriteOptions();
// A node whose name ASF or AMC text would read back as something else.
bool ZuAcclaimNodeNameRefused(const ZuMoxNode& node);

}  // namespace moxsdk_2005_08_beta1
