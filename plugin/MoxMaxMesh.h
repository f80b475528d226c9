#pragma once

#include "geometry/ZuMoxMesh.h"

namespace moxsdk_2005_08_beta1 {

class MoxMaxMoxSdkManager;

// The mesh the plug-in's manager makes: the scene mesh itself, so that
// every mesh a read creates is the plug-in's class.
class MoxMaxMesh : public ZuMoxMesh
{
public:
    explicit MoxMaxMesh(MoxMaxMoxSdkManager* manager);
    ~MoxMaxMesh() override;
};

}  // namespace moxsdk_2005_08_beta1
