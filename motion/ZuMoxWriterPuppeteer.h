#pragma once

#include "motion/ZuMoxFilePuppeteer.h"
#include "motion/ZuMoxWriterTextTemplate.h"

namespace moxsdk_2005_08_beta1 {

// Writes the marked nodes of a scene as VPM segments, one per node, with
// their global translation and rotation relative to the start node. Every
// frame is sampled before the first segment is written.
class ZuMoxWriterPuppeteer : public ZuMoxWriterTextTemplate<ZuMoxFilePuppeteer>
{
public:
    explicit ZuMoxWriterPuppeteer(ZuMoxSdkManager* manager);

    ZuStreamOptions* GetWriteOptions() override;
    bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;
};

}  // namespace moxsdk_2005_08_beta1
