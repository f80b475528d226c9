/*
 * Samples the marked nodes frame by frame into one buffer and then writes it out node by node. The
 * buffer is needed because the scene is evaluated one time at a time, while a VPM segment holds
 * all frames of one node. The caches must exist before the first frame is prepared, and the buffer
 * is released before the file is committed.
 */
#include "motion/ZuMoxWriterPuppeteer.h"

#include "base/ZuHeap.h"
#include "base/ZugeAffineMatrix.h"
#include "motion/ZuMotionAxes.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMotionMarkedNodes.h"
#include "motion/ZuMotionOptionEntries.h"
#include "scene/ZuMoxNode.h"

#include <new>
#include <vector>

namespace moxsdk_2005_08_beta1 {

namespace {

struct VpmSample
{
    ZugeTVector translation;
    ZugeTVector rotation;
};

}  // namespace

ZuMoxWriterPuppeteer::ZuMoxWriterPuppeteer(ZuMoxSdkManager* manager) : ZuMoxWriterTextTemplate(manager) {}

ZuStreamOptions* ZuMoxWriterPuppeteer::GetWriteOptions()
{
    ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
    if (options)
        options->SetOption(kMotionExportFromGlobalPosition, 0);
    return options;
}

bool ZuMoxWriterPuppeteer::Write(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions)
{
    ZuMotionWritePass pass;
    if (!ZuMotionBeginWrite(*this, m_file != nullptr, scene, streamOptions, pass))
        return false;
    ZuStreamOptionsMotion* options = pass.options;
    const int n = pass.frames;
    const std::vector<ZuMoxNode*>& nodes = pass.nodes;
    const std::size_t count = nodes.size();
    // Frame-major, n x count samples: sized in 64 bits, as the product
    // passes 2^31 bytes at tens of thousands of frames of hundreds of nodes.
    std::size_t bytes = 0;
    VpmSample* samples = nullptr;
    if (n > 0 && count > 0) {
        // A size that ZuHeapBytes turns down leaves samples null, so it ends the write just as a
        // failed allocation does.
        if (ZuHeapBytes(std::size_t(n), count, sizeof(VpmSample), &bytes))
            samples = static_cast<VpmSample*>(ZuHeapRealloc(nullptr, bytes));
        if (!samples)
            return Refuse(options, "Not enough memory to allocate animation buffer.", "OK");
        // The heap returns raw memory, so each sample is constructed in place. No destructors run
        // before ZuHeapFree, so VpmSample must hold nothing that needs cleanup.
        for (std::size_t i = 0; i < std::size_t(n) * count; ++i)
            new (samples + i) VpmSample();
    }
    if (!ZuMotionMakeCaches(pass.start)) {
        ZuHeapFree(samples);
        m_error.SetCode(eUnidentifiedError);
        return false;
    }
    // Each node keeps one memo through all frames, taken in time order.
    std::vector<ZuMotionAxesMemo> axes(count);
    for (int j = 0; j < n && count > 0; ++j) {
        options->mProgress(0, "Computing VPM animation frames", float(std::int64_t(j) * 50 / n));
        pass.PrepareFrame(j);
        // Node k of frame j lies at j * count + k: with 3 nodes, node 1 of frame 2 is sample 7.
        VpmSample* frame = samples + std::size_t(j) * count;
        for (std::size_t k = 0; k < count; ++k) {
            const ZugeAffineMatrix& global = ZuMotionGlobalMatrix(nodes[k]);
            frame[k].translation = global.GetTranslation();
            frame[k].rotation = axes[k].Rotation(global);
        }
    }
    // Scaling is not sampled; every row gets unit scale.
    const ZugeTVector unit(1.0, 1.0, 1.0, 1.0);
    for (std::size_t k = 0; k < count; ++k) {
        // Integer steps in the upper half: node 1 of 4 gives 12 + 50 = 62.
        options->mProgress(0, "Writing VPM nodes", float(k * 50 / count + 50));
        m_file->WriteSegmentHeader(ZuMotionShortName(nodes[k]->GetName()), n, options->GetFramePeriod().ToSeconds());
        m_file->WriteColumnHeaders();
        for (int j = 0; j < n; ++j) {
            const VpmSample& sample = samples[std::size_t(j) * count + k];
            m_file->WriteFrame(sample.translation, sample.rotation, unit);
        }
    }
    ZuHeapFree(samples);
    return Finish();
}

}  // namespace moxsdk_2005_08_beta1
