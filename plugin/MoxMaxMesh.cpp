/*
 * Hands the manager to the scene mesh and adds no behaviour of its own.
 */
#include "plugin/MoxMaxMesh.h"

#include "plugin/MoxMaxMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

MoxMaxMesh::MoxMaxMesh(MoxMaxMoxSdkManager* manager) : ZuMoxMesh(manager) {}

MoxMaxMesh::~MoxMaxMesh() = default;

}  // namespace moxsdk_2005_08_beta1
