#pragma once

#include "motion/ZuMoxFileAscension.h"
#include "motion/ZuMoxWriterTextTemplate.h"

namespace moxsdk_2005_08_beta1 {

// Writes the marked nodes of a scene as a BRD file: per frame one record per
// marked node with its global position and orientation, relative to the
// start node. Frames count from 0 and sensors in the order of the nodes.
class ZuMoxWriterAscension : public ZuMoxWriterTextTemplate<ZuMoxFileAscension>
{
public:
    explicit ZuMoxWriterAscension(ZuMoxSdkManager* manager);

    ZuStreamOptions* GetWriteOptions() override;
    bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;
};

}  // namespace moxsdk_2005_08_beta1
