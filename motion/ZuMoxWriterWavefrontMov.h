#pragma once

#include "motion/ZuMoxFileWavefrontMov.h"
#include "motion/ZuMoxWriterTextTemplate.h"

namespace moxsdk_2005_08_beta1 {

// Writes the marked nodes of a scene as a MOV table: per frame the time,
// then per node the switched-on channels of its global transform relative
// to the start node.
class ZuMoxWriterWavefrontMov : public ZuMoxWriterTextTemplate<ZuMoxFileWavefrontMov>
{
public:
    explicit ZuMoxWriterWavefrontMov(ZuMoxSdkManager* manager);

    ZuStreamOptions* GetWriteOptions() override;
    bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;
};

}  // namespace moxsdk_2005_08_beta1
