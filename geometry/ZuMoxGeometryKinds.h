#pragma once

namespace moxsdk_2005_08_beta1 {

// Makes the kinds of this folder known to the scene core (ZuMoxSceneKinds.h):
// the deformer holder class and kinds, how surfaces are made and copied,
// their layer objects, pivots, control points and scene contents. Called by
// the constructors of the classes concerned, so the kinds are known once an
// object of them exists; each call writes the same.
void ZuRegisterGeometryKinds();

} // namespace moxsdk_2005_08_beta1
