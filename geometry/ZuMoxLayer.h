#pragma once

#include "geometry/ZuMoxLayerElement.h"

namespace moxsdk_2005_08_beta1 {

// The per-surface data of one layer: at most one element of each of the six
// kinds, each owned by the layer. A setter does not delete the element it
// replaces: whoever kept it deletes or keeps it.
class ZuMoxLayer
{
public:
    // Element types, in slot order.
    enum EElementType : int
    {
        eNormals = 1,
        eMaterials = 2,
        eTextures = 3,
        ePolygonGroups = 4,
        eUVs = 5,
        eVertexColors = 6,
    };

    ZuMoxLayer() = default;
    ZuMoxLayer(const ZuMoxLayer&) = delete;
    virtual ~ZuMoxLayer();

    // A deep copy of the other's elements; materials and textures are the
    // same objects. Copying a layer onto itself changes nothing.
    ZuMoxLayer& operator=(const ZuMoxLayer& other)
    {
        CopyFrom(other);
        return *this;
    }
    // False when memory ran out: the elements made so far stay.
    bool CopyFrom(const ZuMoxLayer& other);

    ZuMoxLayerElementNormal* GetNormals() const { return m_normals; }
    ZuMoxLayerElementMaterial* GetMaterials() const { return m_materials; }
    ZuMoxLayerElementTexture* GetTextures() const { return m_textures; }
    ZuMoxLayerElementPolygonGroup* GetPolygonGroups() const { return m_polygonGroups; }
    ZuMoxLayerElementUV* GetUVs() const { return m_uvs; }
    ZuMoxLayerElementColor* GetVertexColors() const { return m_vertexColors; }

    void SetNormals(ZuMoxLayerElementNormal* element) { m_normals = element; }
    void SetMaterials(ZuMoxLayerElementMaterial* element) { m_materials = element; }
    void SetTextures(ZuMoxLayerElementTexture* element) { m_textures = element; }
    void SetPolygonGroups(ZuMoxLayerElementPolygonGroup* element) { m_polygonGroups = element; }
    void SetUVs(ZuMoxLayerElementUV* element) { m_uvs = element; }
    void SetVertexColors(ZuMoxLayerElementColor* element) { m_vertexColors = element; }

    // Types 1 to 6; null for any other.
    ZuMoxLayerElement* GetLayerElementOfType(int type) const;

    // The element, made and stored when missing (modes 0, empty arrays; a
    // texture element also reference mode IndexToDirect). Null when memory
    // ran out.
    ZuMoxLayerElementNormal* GetOrCreateNormals();
    ZuMoxLayerElementMaterial* GetOrCreateMaterials();
    ZuMoxLayerElementTexture* GetOrCreateTextures();
    ZuMoxLayerElementUV* GetOrCreateUVs();

    // A texture element as the surfaces make theirs.
    static ZuMoxLayerElementTexture* NewTextureElement();

private:
    void DeleteElements();

    ZuMoxLayerElementNormal* m_normals = nullptr;
    ZuMoxLayerElementMaterial* m_materials = nullptr;
    ZuMoxLayerElementTexture* m_textures = nullptr;
    ZuMoxLayerElementPolygonGroup* m_polygonGroups = nullptr;
    ZuMoxLayerElementUV* m_uvs = nullptr;
    ZuMoxLayerElementColor* m_vertexColors = nullptr;
};

} // namespace moxsdk_2005_08_beta1
