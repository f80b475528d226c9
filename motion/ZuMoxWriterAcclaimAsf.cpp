/*
 * Builds an ASF skeleton from a scene's node tree, writes it as text and hands it on through the
 * options. Names are checked first, then pivots are baked, the skeleton is built and written, and
 * its bindings are cleared. Write owns the skeleton until Finish succeeds; from then on the
 * options own it, and the AMC writer takes it from there.
 */
#include "motion/ZuMoxWriterAcclaimAsf.h"

#include "base/ZugeMatrixMath.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMoxAsfScene.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"

namespace moxsdk_2005_08_beta1 {

ZuStreamOptionsMotion* ZuNewAcclaimWriteOptions()
{
    ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
    if (options) {
        options->SetOption(0, 0);
        options->SetOption(13, 0);
        options->SetOption(14, 1);
        options->SetOption(15, 1);
        options->SetOption(16, 0);
    }
    return options;
}

bool ZuAcclaimNodeNameRefused(const ZuMoxNode& node)
{
    // The prefix is taken off first, so characters in it do not cause a refusal.
    return AsfNameRefused(node.GetNameWithoutPrefix().Buffer());
}

ZuStreamOptions* ZuMoxWriterAcclaimAsf::GetWriteOptions()
{
    return ZuNewAcclaimWriteOptions();
}

bool ZuMoxWriterAcclaimAsf::Write(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions)
{
    ZuStreamOptionsMotion* options = nullptr;
    ZuMoxNode* root = BeginWrite(scene, streamOptions, "Scene must have a single root node.", options);
    if (!root)
        return false;
    // Names are refused before anything is baked, so a refusal leaves the curves as they were.
    if (!CheckNames(root, options, "Spaces are not allowed in ASF node names:",
                    "Characters not allowed in ASF node names:", &ZuAcclaimNodeNameRefused))
        return false;
    if (root->FindChild("root", true))
        return Refuse(options, "Model name \"root\" is only allowed for the ASF root node.", "Ok");
    const bool withTranslation = options->GetOption(kTranslation) == 1;
    ZugeTVector scale(1.0, 1.0, 1.0, 1.0);
    // In global export the default scaling of the root's parent goes into the skeleton: a parent
    // scaled by 2 gives 2, 2, 2. Otherwise the factor stays 1.
    if (options->GetOption(kExportFromGlobalPosition) == 1 && root->GetParent()) {
        double axes[3];
        ZugeAffineMatrixGetScaling(axes, root->GetParent()->ComputeDefaultGlobalTransform());
        scale = ZugeTVector(axes[0], axes[1], axes[2], 1.0);
    }
    // The motion writer samples baked curves: the skeleton is built from
    // the same.
    root->BakePivots();
    ZuMoxAsfScene* skeleton = ZuMoxAsfScene::Create();
    if (!skeleton || !skeleton->BuildFromNodes(root, withTranslation, scale)) {
        if (skeleton)
            skeleton->Destroy();
        m_error.SetCode(eUnidentifiedError);
        return false;
    }
    options->mProgress(0, "Writing ASF node hierarchy", 0.0f);
    m_file->WriteScene(skeleton);
    // Bindings live for one write: the next binds the scene it writes.
    skeleton->root->ClearBindings();
    // A failed finish destroys the skeleton before it reaches the options, so their attached
    // object is not replaced.
    if (!Finish()) {
        skeleton->Destroy();
        return false;
    }
    options->SetAttachedObject(skeleton, true);
    return true;
}

}  // namespace moxsdk_2005_08_beta1
