/*
 * Owns, creates and deep-copies the six optional elements of one layer. Each element sits in a
 * pointer slot where null means missing, and small templates handle deleting, making and copying a
 * slot the same way for each kind. Texture elements take a separate path because they start with
 * another reference mode.
 */
#include "geometry/ZuMoxLayer.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Nulling the slot lets EnsureSlot and CopySlot treat it as empty afterwards; an empty slot may be
// passed too.
template <class E>
void DeleteSlot(E*& slot)
{
    delete slot;
    slot = nullptr;
}

template <class E>
E* EnsureSlot(E*& slot)
{
    if (!slot)
        slot = new (std::nothrow) E();
    return slot;
}

// A copy of source into slot, which is empty; false when memory ran out.
template <class E>
bool CopySlot(E*& slot, const E* source, E* (*make)())
{
    // A missing source element is a success and leaves the slot empty.
    if (!source)
        return true;
    slot = make();
    return slot && slot->CopyFrom(*source);
}

// Has the same signature as NewTextureElement, so either can be handed to CopySlot as make.
template <class E>
E* MakePlain()
{
    return new (std::nothrow) E();
}

} // namespace

ZuMoxLayer::~ZuMoxLayer()
{
    DeleteElements();
}

// Deletes the elements only: the materials and textures they point to are not owned and survive.
void ZuMoxLayer::DeleteElements()
{
    DeleteSlot(m_normals);
    DeleteSlot(m_materials);
    DeleteSlot(m_textures);
    DeleteSlot(m_polygonGroups);
    DeleteSlot(m_uvs);
    DeleteSlot(m_vertexColors);
}

bool ZuMoxLayer::CopyFrom(const ZuMoxLayer& other)
{
    // Without this test DeleteElements would destroy the source before it is read.
    if (&other == this)
        return true;
    DeleteElements();
    bool copied = CopySlot(m_normals, other.m_normals, &MakePlain<ZuMoxLayerElementNormal>);
    // CopySlot stands left of && so that it runs even after an earlier failure: the remaining
    // elements are still copied and only the result turns false.
    copied = CopySlot(m_materials, other.m_materials, &MakePlain<ZuMoxLayerElementMaterial>) && copied;
    // The reference mode NewTextureElement sets is overwritten by the source's mode in CopyFrom.
    copied = CopySlot(m_textures, other.m_textures, &NewTextureElement) && copied;
    copied = CopySlot(m_polygonGroups, other.m_polygonGroups, &MakePlain<ZuMoxLayerElementPolygonGroup>) && copied;
    copied = CopySlot(m_uvs, other.m_uvs, &MakePlain<ZuMoxLayerElementUV>) && copied;
    return CopySlot(m_vertexColors, other.m_vertexColors, &MakePlain<ZuMoxLayerElementColor>) && copied;
}

// Null means either an empty slot or an unknown type; callers here use it as a test for presence.
ZuMoxLayerElement* ZuMoxLayer::GetLayerElementOfType(int type) const
{
    switch (type) {
    case eNormals:
        return m_normals;
    case eMaterials:
        return m_materials;
    case eTextures:
        return m_textures;
    case ePolygonGroups:
        return m_polygonGroups;
    case eUVs:
        return m_uvs;
    case eVertexColors:
        return m_vertexColors;
    default:
        return nullptr;
    }
}

ZuMoxLayerElementNormal* ZuMoxLayer::GetOrCreateNormals()
{
    return EnsureSlot(m_normals);
}

ZuMoxLayerElementMaterial* ZuMoxLayer::GetOrCreateMaterials()
{
    return EnsureSlot(m_materials);
}

ZuMoxLayerElementTexture* ZuMoxLayer::GetOrCreateTextures()
{
    if (!m_textures)
        m_textures = NewTextureElement();
    return m_textures;
}

ZuMoxLayerElementUV* ZuMoxLayer::GetOrCreateUVs()
{
    return EnsureSlot(m_uvs);
}

ZuMoxLayerElementTexture* ZuMoxLayer::NewTextureElement()
{
    auto* element = new (std::nothrow) ZuMoxLayerElementTexture();
    if (element)
        element->SetReferenceMode(ZuMoxLayerElement::eIndexToDirect);
    return element;
}

} // namespace moxsdk_2005_08_beta1
