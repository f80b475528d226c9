/*
 * Writes a BRD record for each marked node in each frame, unless gaps are to be left out.
 * ZuMotionBeginWrite checks the request and fills the pass with the options, nodes and frame
 * count. The occlusions and axis memos are indexed like the pass's nodes, so that list must keep
 * its order during the write.
 */
#include "motion/ZuMoxWriterAscension.h"

#include "base/ZugeAffineMatrix.h"
#include "base/ZugeQuaternion.h"
#include "motion/ZuMotionAxes.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMotionMarkedNodes.h"
#include "motion/ZuMotionOptionEntries.h"

#include <vector>

namespace moxsdk_2005_08_beta1 {

ZuMoxWriterAscension::ZuMoxWriterAscension(ZuMoxSdkManager* manager) : ZuMoxWriterTextTemplate(manager) {}

ZuStreamOptions* ZuMoxWriterAscension::GetWriteOptions()
{
    ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
    if (options) {
        options->SetOption(kMotionExportGapsAsValidData, 1);
        options->SetOption(kMotionExportFromGlobalPosition, 0);
    }
    return options;
}

bool ZuMoxWriterAscension::Write(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions)
{
    ZuMotionWritePass pass;
    if (!ZuMotionBeginWrite(*this, m_file != nullptr, scene, streamOptions, pass))
        return false;
    ZuStreamOptionsMotion* options = pass.options;
    const int n = pass.frames;
    // An unset entry writes every sample.
    const bool skipOccluded = options->GetOption(kMotionExportGapsAsValidData) == 0;
    const std::vector<ZuMoxNode*>& nodes = pass.nodes;
    ZuMotionOcclusions occlusions(nodes);
    // The memos live outside the frame loop, so a node's Turn calls share one state from frame to
    // frame.
    std::vector<ZuMotionAxesMemo> axes(nodes.size());
    if (!ZuMotionMakeCaches(pass.start)) {
        m_error.SetCode(eUnidentifiedError);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (i % 64 == 0)
            options->mProgress(0, "Writing BRD animation frames", ZuMotionPercent(i, n));
        // Must come before the matrices are read: ZuMotionGlobalMatrix is given no time of its
        // own.
        const ZuTime t = pass.PrepareFrame(i);
        for (std::size_t j = 0; j < nodes.size(); ++j) {
            // A skipped node keeps its number: with node 1 occluded, sensors 0 and 2 are written.
            if (skipOccluded && occlusions.At(j, t) >= 0.5)
                continue;
            const ZugeAffineMatrix& global = ZuMotionGlobalMatrix(nodes[j]);
            m_file->WriteRecord(i, int(j), global.GetTranslation(), axes[j].Turn(global), t);
        }
    }
    return Finish();
}

}  // namespace moxsdk_2005_08_beta1
