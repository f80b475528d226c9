/*
 * Writes node transforms as a tab-separated table, one line per frame. ZuMotionBeginWrite checks
 * the request and fills the pass, which then supplies the options, the start node, the node list
 * and the frame count. The channels are settled once before the loop, so the lines all have the
 * same columns. Inside the loop PrepareFrame comes before the matrices are fetched, and Finish
 * gives the result of the whole write.
 */
#include "motion/ZuMoxWriterWavefrontMov.h"

#include "base/ZugeAffineMatrix.h"
#include "motion/ZuMotionAxes.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMotionMarkedNodes.h"
#include "motion/ZuMotionOptionEntries.h"
#include "motion/ZuTextFileLine.h"

#include <vector>

namespace moxsdk_2005_08_beta1 {

ZuMoxWriterWavefrontMov::ZuMoxWriterWavefrontMov(ZuMoxSdkManager* manager) : ZuMoxWriterTextTemplate(manager) {}

ZuStreamOptions* ZuMoxWriterWavefrontMov::GetWriteOptions()
{
    // A null from Create is handed on to the caller, without any defaults set.
    ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
    if (options) {
        options->SetOption(kMotionTranslation, 1);
        options->SetOption(kMotionRotation, 1);
        options->SetOption(kMotionScaling, 1);
        options->SetOption(kMotionExportFromGlobalPosition, 0);
    }
    return options;
}

bool ZuMoxWriterWavefrontMov::Write(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions)
{
    ZuMotionWritePass pass;
    if (!ZuMotionBeginWrite(*this, m_file != nullptr, scene, streamOptions, pass))
        return false;
    ZuStreamOptionsMotion* options = pass.options;
    // Only the value 1 switches a channel on; another nonzero value leaves it off.
    const bool channels[3] = {options->GetOption(kMotionTranslation) == 1, options->GetOption(kMotionRotation) == 1,
                              options->GetOption(kMotionScaling) == 1};
    if (!channels[0] && !channels[1] && !channels[2]) {
        m_error.SetCodeAndText(eFileNotCreated, "No animation to export.");
        return false;
    }
    if (!ZuMotionMakeCaches(pass.start)) {
        m_error.SetCode(eUnidentifiedError);
        return false;
    }
    const int n = pass.frames;
    const std::vector<ZuMoxNode*>& nodes = pass.nodes;
    // One memo per node, kept outside the frame loop so that it lasts from frame to frame; axes[k]
    // must stay paired with nodes[k].
    std::vector<ZuMotionAxesMemo> axes(nodes.size());
    for (int i = 0; i < n; ++i) {
        if (i % 64 == 0)
            options->mProgress(0, "Writing MOV animation frames", ZuMotionPercent(i, n));
        const ZuTime t = pass.PrepareFrame(i);
        ZuTextFileLine line(*m_file);
        line.General(t.ToSeconds()).Char('\t');
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            const ZugeAffineMatrix& global = ZuMotionGlobalMatrix(nodes[k]);
            const ZugeTVector values[3] = {global.GetTranslation(), channels[1] ? axes[k].Rotation(global) : ZugeTVector(),
                                           channels[2] ? axes[k].Scaling(global) : ZugeTVector()};
            for (int c = 0; c < 3; ++c) {
                // A tab follows every number, the last one included. Two nodes with translation
                // and rotation give 1 + 2 * 2 * 3 = 13 numbers and 13 tabs on a line.
                if (channels[c])
                    line.General(values[c][0]).Char('\t').General(values[c][1]).Char('\t').General(values[c][2]).Char('\t');
            }
        }
        line.Char('\n');
    }
    return Finish();
}

}  // namespace moxsdk_2005_08_beta1
