#pragma once
// The import passes that the import steps reach through declared functions
// and that do nothing yet: their own work joins them later.

class Controller;
class HostNode;

namespace moxsdk_2005_08_beta1 {

class ZuMoxSceneContainer;

// The material editor filled with the scene's host materials.
void FillMaterialEditor(ZuMoxSceneContainer* scene);
// The host node's transform is driven by a Biped controller.
bool IsBipedNode(HostNode* hostNode);

}  // namespace moxsdk_2005_08_beta1
