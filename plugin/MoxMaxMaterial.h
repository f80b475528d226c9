#pragma once

#include "base/ZuArrayTemplate.h"
#include "geometry/ZuMoxMaterial.h"

#include <unordered_map>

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

    // The host material of this material with the texture (null for none),
    // made on the first call for that texture; null when the host makes
    // none, and then nothing is cached.
    StandardMaterial* GetHostMaterial(ZuMoxTexture* texture);
    // A new host material of this material's values, appended to the host
    // materials; null when the host makes none.
    StandardMaterial* CreateHostMaterial();
    // Name, colours, shininess, opacity and shading from the host material,
    // which becomes the source material; the material itself.
    MoxMaxMaterial* ConvertFromHostMaterial(Material* hostMaterial);

    // The host material an exported material came from.
    Material* m_sourceMaterial = nullptr;
    // In creation order.
    ZuArrayTemplate<StandardMaterial*> m_hostMaterials{16};
    // Its one host material took the material's own name.
    bool m_singleMaterial = false;
    // Owned pairs, one per distinct texture.
    ZuArrayTemplate<MoxMaxTextureMaterial*> m_textureCache{16};

private:
    // Position of each texture's pair in the cache, so that a mesh asking
    // once per polygon stays linear.
    std::unordered_map<const ZuMoxTexture*, int> m_textureIndex;
};

}  // namespace moxsdk_2005_08_beta1
