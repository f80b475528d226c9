#pragma once
// The import passes that the import steps reach through declared functions
// and that do nothing yet: their own work joins them later.

namespace moxsdk_2005_08_beta1 {

class ZuMoxSceneContainer;

// The material editor filled with the scene's host materials.
void FillMaterialEditor(ZuMoxSceneContainer* scene);

}  // namespace moxsdk_2005_08_beta1
