/*
 * Builds scene nodes and one take from an open BVH file. The hierarchy is read first and its nodes
 * are assembled under a detached reference node, so a bad structure or a duplicate name ends the
 * read while the scene is still unchanged. Only then are they attached to the scene root, and the
 * motion is read after that. The take's time span is recorded last, from the options the motion
 * was read with.
 */
#include "motion/ZuMoxReaderBiovision.h"

#include "base/ZuPath.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMoxFileBiovision.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeInfo.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

ZuStreamOptions* ZuMoxReaderBiovision::GetReadOptions(bool)
{
    return NewHeaderOptions([](ZuMoxFileBiovision& file, ZuStreamOptionsMotion* options) {
        return file.ReadOptions(options);
    });
}

bool ZuMoxReaderBiovision::Read(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions)
{
    ZuMoxNode* root = nullptr;
    ZuStreamOptionsMotion* options = BeginRead(scene, streamOptions, root);
    if (!options)
        return false;
    options->mProgress(0, "Reading BVH nodes", 0.0f);
    if (!m_file->ReadHierarchy()) {
        m_error.SetCode(eFileCorrupted);
        return false;
    }
    ZuString takeName = ZuExtractFileName(m_path.Buffer(), false);
    // "Default" names every node's rest take, which a node keeps.
    if (takeName == "Default")
        takeName = "Default 1";
    // Without a manager reference stays null, and the test below fails before BuildNodes is
    // reached.
    ZuMoxNode* reference = m_manager ? m_manager->CreateNode("BVH:reference") : nullptr;
    if (!reference || !m_file->BuildNodes(m_manager, reference, takeName.Buffer())) {
        m_error.SetCode(eFileCorrupted);
        return false;
    }

    ZuString message = "Duplicate names found in ";
    message += ZuExtractFileName(m_path.Buffer(), true);
    message += ":";
    if (!CheckDuplicateNodeNames(reference, message)) {
        options->mMessage("Error", message.Buffer(), "Ok", nullptr, 0, 0);
        m_error.SetCode(eFileCorrupted);
        return false;
    }

    // The scene refuses a subtree whose names clash with its own: the read
    // then fails before anything is destroyed.
    if (options->GetOption(kCreateReferenceNode) == 1) {
        if (!root->AddChild(reference)) {
            m_error.SetCode(eFileCorrupted);
            return false;
        }
    } else {
        // The loop relies on AddChild taking the child away from reference: index 0 is then the
        // next child, and the count falls to zero.
        while (reference->GetChildCount() > 0) {
            if (!root->AddChild(reference->GetChild(0))) {
                m_error.SetCode(eFileCorrupted);
                return false;
            }
        }
        m_manager->DestroyNode(reference, false);
    }

    if (!m_file->ReadMotion(options)) {
        m_error.SetCode(eFileCorrupted);
        return false;
    }

    const int frames = options->GetFrameCount();
    const ZuTime start = options->GetStart();
    ZuTime stop = start;
    // The last frame lies frames - 1 periods after the start: 100 frames end at frame 99. With no
    // frames, or a time that cannot be formed, the take is a single instant at start.
    if (frames > 0 && !ZuMotionFrameTime(start, options->GetFramePeriod(), frames - 1, stop))
        stop = start;
    SetReadTake(scene, takeName, start, stop);
    return true;
}

}  // namespace moxsdk_2005_08_beta1
