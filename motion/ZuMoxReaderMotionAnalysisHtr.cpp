/*
 * Builds segment nodes, keys and a rest pose from an open HTR file. The structure is read before
 * nodes are created, and the nodes hang under a temporary holder until the duplicate check has
 * passed. Frames are read once the nodes are in the scene, and the rest pose comes last, after the
 * take is recorded.
 */
#include "motion/ZuMoxReaderMotionAnalysisHtr.h"

#include "base/ZuPath.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionFrameTime.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeInfo.h"

namespace moxsdk_2005_08_beta1 {

ZuStreamOptions* ZuMoxReaderMotionAnalysisHtr::GetReadOptions(bool)
{
    return NewHeaderOptions([](ZuMoxFileMotionAnalysisHtr& file, ZuStreamOptionsMotion* options) {
        return file.ReadHeaderOptions(options);
    });
}

bool ZuMoxReaderMotionAnalysisHtr::Read(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions)
{
    ZuMoxNode* sceneRoot = nullptr;
    ZuStreamOptionsMotion* options = BeginRead(scene, streamOptions, sceneRoot);
    if (!options)
        return false;
    // Each failure after BeginRead goes through here, so the error code is set whenever Read
    // returns false from this point on.
    auto fail = [this]() {
        m_error.SetCode(eFileCorrupted);
        return false;
    };
    options->mProgress(0, "Reading HTR nodes", 0.0f);
    if (!m_file->ReadStructure())
        return fail();
    const ZuString take = ZuExtractFileName(m_path.Buffer(), false);
    ZuMoxNode* holder = m_manager->CreateNode("HTR:reference");
    if (!holder || !m_file->CreateNodes(m_manager, holder, take.Buffer(), options))
        return fail();
    ZuString message = "Duplicate names found in ";
    message += ZuExtractFileName(m_path.Buffer(), true);
    message += ":";
    if (!CheckDuplicateNodeNames(holder, message)) {
        options->mMessage("Error", message.Buffer(), "Ok", nullptr, 0, 0);
        return fail();
    }
    // The scene refuses a subtree whose names clash: the read then fails,
    // and the holder goes only once its child has moved.
    if (options->GetOption(kCreateReferenceNode) == 1) {
        if (!sceneRoot->AddChild(holder))
            return fail();
    } else {
        if (!sceneRoot->AddChild(m_file->GetRootNode()))
            return fail();
        m_manager->DestroyNode(holder, true);
        // The holder is gone, so the pointer moves on to the node that took its child; the rest
        // pose below still asks it for a name.
        holder = sceneRoot;
    }
    if (!m_file->ReadFrames(options))
        return fail();
    const ZuTime start = options->GetStart();
    ZuTime stop = start;
    const int count = options->GetFrameCount();
    // For 50 frames stop is the time of frame 49, not of a fiftieth step. If that time cannot be
    // formed, the take begins and ends at start.
    if (count > 0 && !ZuMotionFrameTime(start, options->GetFramePeriod(), count - 1, stop))
        stop = start;
    SetReadTake(scene, take, start, stop);
    m_file->CreateRestPose(m_manager, scene, holder->GetName());
    return true;
}

}  // namespace moxsdk_2005_08_beta1
