#pragma once

#include "motion/ZuMoxFileBiovision.h"
#include "motion/ZuMoxWriterTextTemplate.h"

#include <unordered_map>

namespace moxsdk_2005_08_beta1 {

// Writes the skeleton below a scene's root node as a BVH file: the
// hierarchy with offsets from the default pose, then a line of channel
// values per frame of the current take.
class ZuMoxWriterBiovision : public ZuMoxWriterTextTemplate<ZuMoxFileBiovision>
{
public:
    using ZuMoxWriterTextTemplate::ZuMoxWriterTextTemplate;

    ZuStreamOptions* GetWriteOptions() override;
    bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;

    // A leaf that closes its parent's only branch and carries no motion of
    // a limb node, or a limb node named as an End Site.
    static bool IsEndSite(ZuMoxNode* node);

private:
    void WriteHierarchy(bool rotationsOnly);
    void WriteFrame(ZuTime time, bool rotationsOnly);

    ZuMoxNode* m_root = nullptr;
    bool m_exportFromGlobal = false;
    // The End Site offsets of the leaf joints, from their limits as they
    // were before baking.
    std::unordered_map<const ZuMoxNode*, ZugeTVector> m_endOffsets;
};

}  // namespace moxsdk_2005_08_beta1
