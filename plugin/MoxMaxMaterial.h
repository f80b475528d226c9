#pragma once

#include "base/ZuArrayTemplate.h"
#include "geometry/ZuMoxMaterial.h"

class Material;
class StandardMaterial;

namespace moxsdk_2005_08_beta1 {

class MoxMaxMoxSdkManager;
class ZuMoxTexture;

// A texture this material was combined with and the host material made for
// the pair.
struct MoxMaxTextureMaterial
{
    ZuMoxTexture* texture;  // may be null
    StandardMaterial* material;
};

// A scene material with the host materials made for it. The material passes
// read and write the members directly; the host keeps its materials.
class MoxMaxMaterial : public ZuMoxMaterial
{
public:
    MoxMaxMaterial(MoxMaxMoxSdkManager* manager, const char* name);
    // The cache's pairs go, last first.
    ~MoxMaxMaterial() override;

    // The host material an exported material came from.
    Material* m_sourceMaterial = nullptr;
    // In creation order.
    ZuArrayTemplate<StandardMaterial*> m_hostMaterials{16};
    // Its one host material took the material's own name.
    bool m_singleMaterial = false;
    // Owned pairs, one per distinct texture.
    ZuArrayTemplate<MoxMaxTextureMaterial*> m_textureCache{16};
};

}  // namespace moxsdk_2005_08_beta1
