/*
 * Each helper fills one kind of layer element on a mesh made by the fixture: mapping mode,
 * reference mode, then values and indices. Nothing is checked against the mesh, so a test can set
 * too few indices or ones out of range.
 */
#pragma once
// Layer-0 elements of a test mesh, set directly so that every mapping,
// reference mode and index (also a bad one) can be had.
#include "ObjFixture.h"

namespace objtest {

inline fmt::ZuMoxLayer* Layer0(ZuMoxMesh* mesh)
{
    return mesh->GetOrCreateLayer0();
}

inline void SetUVs(ZuMoxMesh* mesh, int mode, const std::vector<ZugeTVector2>& uvs,
                   const std::vector<int>& indices = {})
{
    fmt::ZuMoxLayerElementUV* e = Layer0(mesh)->GetOrCreateUVs();
    e->Clear();
    e->SetMappingMode(mode);
    // Without indices the values are used in their own order; with them, each index picks a value.
    e->SetReferenceMode(indices.empty() ? Element::eDirect : Element::eIndexToDirect);
    for (const ZugeTVector2& uv : uvs)
        e->GetDirectArray().Add(uv);
    for (int i : indices)
        e->GetIndexArray().Add(i);
}

// Indices are added to those already there, so a second call on one mesh makes the list longer.
inline void SetTextures(ZuMoxMesh* mesh, int mode, const std::vector<ZuMoxTexture*>& textures,
                        const std::vector<int>& indices = {})
{
    for (ZuMoxTexture* t : textures)
        mesh->AddTexture(t, 0);
    fmt::ZuMoxLayerElementTexture* e = Layer0(mesh)->GetOrCreateTextures();
    e->SetMappingMode(mode);
    e->SetReferenceMode(Element::eIndexToDirect);
    for (int i : indices)
        e->GetIndexArray().Add(i);
}

inline void SetMaterials(ZuMoxMesh* mesh, int mode, const std::vector<ZuMoxMaterial*>& materials,
                         const std::vector<int>& indices = {})
{
    for (ZuMoxMaterial* m : materials)
        mesh->AddMaterial(m, 0);
    fmt::ZuMoxLayerElementMaterial* e = Layer0(mesh)->GetOrCreateMaterials();
    e->SetMappingMode(mode);
    e->SetReferenceMode(Element::eIndexToDirect);
    // Drops the indices of an earlier call, while materials added by it stay on the mesh and still
    // count in the numbering.
    e->GetIndexArray().Clear();
    for (int i : indices)
        e->GetIndexArray().Add(i);
}

inline void SetNormals(ZuMoxMesh* mesh, const std::vector<ZugeTVector>& normals)
{
    // Sizes the array before the loop writes to it by index.
    mesh->InitNormals(int(normals.size()));
    for (size_t i = 0; i < normals.size(); ++i)
        mesh->GetNormals()[i] = normals[i];
}

}  // namespace objtest
