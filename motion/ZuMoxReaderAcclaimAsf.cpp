/*
 * Builds a node hierarchy from a skeleton file and hangs it under the scene root. Read parses the
 * file into a ZuMoxAsfScene, creates nodes from it, checks their names, wraps them in a reference
 * node if the options ask for one, and adds the result to the scene. Only then does the skeleton
 * pass to the options.
 */
#include "motion/ZuMoxReaderAcclaimAsf.h"

#include "base/ZuPath.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMoxAsfScene.h"
#include "motion/ZuMoxFileAcclaimAsf.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

ZuStreamOptions* ZuMoxReaderAcclaimAsf::GetReadOptions(bool)
{
    ZuStreamOptionsMotion* options = NewAcclaimOptions();
    return options;
}

bool ZuMoxReaderAcclaimAsf::Read(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions)
{
    ZuMoxNode* sceneRoot = nullptr;
    ZuStreamOptionsMotion* options = BeginRead(scene, streamOptions, sceneRoot);
    if (!options)
        return false;
    ZuMoxAsfScene* skeleton = ZuMoxAsfScene::Create();
    if (!skeleton) {
        m_error.SetCode(eFileCorrupted);
        return false;
    }
    options->mProgress(0, "Reading ASF node hierarchy", 0.0f);
    const bool removeDummies = options->GetOption(kImportDummyNodes) != 1;
    const bool limits = options->GetOption(kImportLimits) == 1;
    // Read owns the skeleton until SetAttachedObject, so every failure from here on has to return
    // through this lambda.
    auto fail = [this, skeleton]() {
        skeleton->Destroy();
        m_error.SetCode(eFileCorrupted);
        return false;
    };
    if (!m_file->ReadScene(skeleton, removeDummies))
        return fail();
    ZuMoxNode* nodes = skeleton->CreateRootNode(m_manager, "", limits);
    if (!nodes)
        return fail();
    ZuString message = "Duplicate names found in ";
    message += ZuExtractFileName(m_path.Buffer(), true);
    message += ":";
    // Checked while the nodes are still outside the scene, so the user gets a message that lists
    // the clashes.
    if (!CheckDuplicateNodeNames(nodes, message)) {
        options->mMessage("Error", message.Buffer(), "Ok", nullptr, 0, 0);
        return fail();
    }
    // The scene refuses a subtree whose names clash: the read then fails.
    ZuMoxNode* top = nodes;
    if (options->GetOption(kCreateReferenceNode) == 1) {
        ZuString name = skeleton->GetSkeletonName().IsEmpty() ? ZuString("ASF") : skeleton->GetSkeletonName();
        name += ":reference";
        top = m_manager->CreateNode(name.Buffer());
        if (!top || !top->AddChild(nodes))
            return fail();
    }
    if (!sceneRoot->AddChild(top))
        return fail();
    // Has to stay the last step: a later fail() would destroy a skeleton that the options already
    // own.
    options->SetAttachedObject(skeleton, true);
    return true;
}

}  // namespace moxsdk_2005_08_beta1
