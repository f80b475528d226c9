/*
 * Turns the opened motion file into one new take on a skeleton that travels in the options as
 * their attached object. GetReadOptions fills new options from the file's header, and Read expects
 * options whose skeleton is already attached. Read loads the frames into the skeleton first, then
 * creates nodes from it under the scene root or a reference node, and sets the take's time span
 * last.
 */
#include "motion/ZuMoxReaderAcclaimAmc.h"

#include "base/ZuArrayTemplate.h"
#include "base/ZuPath.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMoxAsfScene.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeInfo.h"

#include <string>
#include <unordered_set>

namespace moxsdk_2005_08_beta1 {

ZuStreamOptions* ZuMoxReaderAcclaimAmc::GetReadOptions(bool)
{
    ZuStreamOptionsMotion* options = NewAcclaimOptions();
    if (!m_file)
        return nullptr;
    if (!options || !m_file->ReadHeader(options)) {
        m_error.SetCode(eFileCorrupted);
        if (options)
            options->Destroy();
        return nullptr;
    }
    return options;
}

ZuString ZuMoxReaderAcclaimAmc::MakeTakeName(ZuMoxSceneContainer* scene, const char* path)
{
    const ZuString base = ZuExtractFileName(path, false);
    std::unordered_set<std::string> taken;
    if (scene) {
        ZuArrayTemplate<ZuString*> names;
        scene->FillTakeNameArray(names);
        for (int i = 0; i < names.GetCount(); ++i) {
            if (names[i] && names[i]->Buffer())
                taken.insert(names[i]->Buffer());
            // The strings filled into the array belong to this method; the set keeps its own
            // copies of their text.
            delete names[i];
        }
    }
    ZuString name = base;
    // With "walk" and "walk 1" taken, n reaches 2 and the result is "walk 2".
    for (int n = 1; taken.count(name.Buffer() ? name.Buffer() : ""); ++n)
        name = base + " " + ZuString(std::to_string(n).c_str());
    return name;
}

bool ZuMoxReaderAcclaimAmc::Read(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions)
{
    ZuMoxNode* sceneRoot = nullptr;
    ZuStreamOptionsMotion* options = BeginRead(scene, streamOptions, sceneRoot);
    if (!options)
        return false;
    ZuObject* held = options->GetAttachedObject();
    // The type check must come before the static_cast, since the options can hold any ZuObject.
    if (!held || !held->IsA(ZuMoxAsfScene::ClassId())) {
        m_error.SetCode(eStreamOptionsNotSet);
        return false;
    }
    auto* skeleton = static_cast<ZuMoxAsfScene*>(held);
    if (!m_file->ReadFrames(skeleton, options)) {
        m_error.SetCode(eFileCorrupted);
        return false;
    }
    const ZuString take = MakeTakeName(scene, m_path.Buffer());
    const bool limits = options->GetOption(kImportLimits) == 1;
    ZuMoxNode* parent = sceneRoot;
    if (options->GetOption(kCreateReferenceNode) == 1) {
        ZuString name = skeleton->GetSkeletonName().IsEmpty() ? ZuString("ASF") : skeleton->GetSkeletonName();
        name += ":reference";
        parent = sceneRoot->FindChild(name.Buffer(), true);
        if (!parent)
            parent = m_manager->CreateNode(name.Buffer());
        // A reference node found by name may already sit under the scene root; it is then reused
        // as it is and not added again.
        if (!parent || (parent->GetParent() != sceneRoot && !sceneRoot->AddChild(parent))) {
            m_error.SetCode(eFileCorrupted);
            return false;
        }
    }
    // The scene refuses a subtree whose names clash: the read then fails.
    if (!skeleton->CreateNodes(m_manager, parent, take.Buffer(), limits)) {
        // The skeleton stays attached to the options after a failure, so the curves loaded for
        // this take are removed from it.
        skeleton->root->DestroyCurves();
        m_error.SetCode(eFileCorrupted);
        return false;
    }
    const ZuTime start = options->GetStart();
    ZuTime stop = start;
    const int count = options->GetFrameCount();
    if (count > 0) {
        // The stop is the time of the last frame, not the end of its period: 10 frames end 9
        // periods after the start.
        if (!ZuMotionFrameTime(start, options->GetFramePeriod(), count - 1, stop))
            stop = start;
    } else {
        // Without a count every frame was read: the take ends at the last.
        stop = m_file->GetLastTime();
    }
    SetReadTake(scene, take, start, stop);
    return true;
}

}  // namespace moxsdk_2005_08_beta1
