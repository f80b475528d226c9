/*
 * Writes motion as AMC text by binding an ASF skeleton to the scene's nodes and sampling them
 * frame by frame. The skeleton comes attached to the options, as ZuMoxWriterAcclaimAsf::Write
 * leaves it, so a skeleton has to be there before this write. Options, frame range and node
 * binding are checked before the header is written.
 */
#include "motion/ZuMoxWriterAcclaimAmc.h"

#include "base/ZugeAffineMatrix.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMoxAsfScene.h"
#include "motion/ZuMoxWriterAcclaimAsf.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"

#include <climits>
#include <cmath>

namespace moxsdk_2005_08_beta1 {

ZuStreamOptions* ZuMoxWriterAcclaimAmc::GetWriteOptions()
{
    return ZuNewAcclaimWriteOptions();
}

bool ZuMoxWriterAcclaimAmc::Write(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions)
{
    ZuStreamOptionsMotion* options = nullptr;
    ZuMoxNode* root = BeginWrite(scene, streamOptions, "Scene must have a single root node.", options);
    if (!root)
        return false;
    ZuObject* held = options->GetAttachedObject();
    // The class test is what makes the cast below valid.
    if (!held || !held->IsA(ZuMoxAsfScene::ClassId())) {
        m_error.SetCode(eStreamOptionsNotSet);
        return false;
    }
    auto* skeleton = static_cast<ZuMoxAsfScene*>(held);
    const int count = options->GetFrameCount();
    const ZuTime start = options->GetStart();
    const ZuTime period = options->GetFramePeriod();
    const double rate = options->GetFrameRate();
    // The numbers of the range line must fit it, and time must move on.
    const double first = std::round(start.ToSeconds() * rate);
    // The range is inclusive: a start of 2 seconds at rate 30 with 90 frames gives 60 to 149.
    const double last = first + double(count) - 1.0;
    // Compared as doubles, before the conversion to int, which is undefined outside its range; a
    // NaN fails the test too.
    if (!(first >= double(INT_MIN) && first <= double(INT_MAX) && last >= double(INT_MIN) && last <= double(INT_MAX))) {
        m_error.SetCode(eStreamOptionsNotSet);
        return false;
    }
    if (!CheckFrameTimes(options))
        return false;
    root->BakePivots();
    if (!skeleton->BindNodes(root)) {
        m_error.SetCode(eUnidentifiedError);
        return false;
    }
    // The global placement is that of the root's parent, evaluated anew for each frame.
    ZuMoxNode* placed = options->GetOption(kExportFromGlobalPosition) == 1 ? root->GetParent() : nullptr;
    const bool global = options->GetOption(kExportFromGlobalPosition) == 1;
    m_file->WriteHeader(options->GetOption(kExportFrameRate) != 0, rate,
                        options->GetOption(kExportFrameRange) != 0, int(first), int(last));
    ZugeAffineMatrix matrix;
    // Frame numbers in the file count from 1, while the time index counts from 0.
    for (int i = 1; i <= count; ++i) {
        ZuTime time;
        ZuMotionFrameTime(start, period, i - 1, time);
        options->mProgress(0, "Writing AMC animation frames", ZuMotionPercent(i, count));
        if (placed)
            matrix = placed->EvaluateGlobalTransform(time);
        m_file->WriteFrame(skeleton, time, i, global ? static_cast<const double*>(matrix) : nullptr);
    }
    // The skeleton stays attached to the options after this write, so its links to the nodes are
    // dropped here.
    skeleton->root->ClearBindings();
    return Finish();
}

}  // namespace moxsdk_2005_08_beta1
