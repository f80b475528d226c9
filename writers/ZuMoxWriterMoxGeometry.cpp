// The geometry fields of a version 5 "Model" block: meshes, NURBS surfaces
// and patches through the pivot, with the materials, textures, links,
// shapes and extra texture layers they carry.
#include "base/ZugeAffineMatrix.h"
#include "base/ZugeRGBVector.h"
#include "base/ZugeTVector.h"
#include "geometry/ZuMoxGeometry.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "io/IMoxObject.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSdkManager.h"
#include "writers/ZuMoxGeometryFields.h"
#include "writers/ZuMoxWriterMox.h"

namespace moxsdk_2005_08_beta1 {

namespace {

using Element = ZuMoxLayerElement;

constexpr int kGeometryVersion = 123;
constexpr int kUVInfoVersion = 240;
constexpr int kColorInfoVersion = 100;

// The element of the first layer holding one of the kind, or null.
template <class E>
E* FirstElement(const ZuMoxLayerContainer& geometry, int type, E* (ZuMoxLayer::*get)() const)
{
    // The index 0 counts among layers that hold the kind, not among all layers, so UVs that first
    // appear in layer 2 are found. The type and the getter must name the same kind, since nothing
    // here ties them together.
    ZuMoxLayer* layer = geometry.GetLayerOfType(0, type);
    return layer ? (layer->*get)() : nullptr;
}

// The entry at the position, or the value for a position the array lacks.
int EntryOr(const ZuArrayTemplate<int>& entries, int position, int otherwise)
{
    // Covers positions on both sides of the array: with three entries, position 2 gives the last
    // entry, while 3 or -1 gives the fallback. The entry's own value is returned unchecked.
    return position >= 0 && position < entries.GetCount() ? entries[position] : otherwise;
}

}  // namespace

// Materials and textures go out first, as blocks, and the assignment fields written later refer to
// them by position. The fields that describe points and polygons need control points, but the
// surface grid at the end is tried even for a mesh that has none.
void ZuMoxWriterMox::WriteMesh(ZuMoxNode* node)
{
    // The cast is unchecked, so the caller must pass a node whose attribute is a mesh.
    auto* mesh = static_cast<ZuMoxMesh*>(node->GetNodeAttribute());
    if (mesh->GetControlPointsCount() > 0) {
        // The flag tells the shared code that this is a mesh, which leaves the first texture layer
        // to WriteTextureAssignation and WriteUVInfo below.
        WriteGeometryObjects(mesh, true);
        m_file->WriteIntField("GeometryVersion", kGeometryVersion);
        // The pivot handed over here is the one whose rotation WriteNormals applies, so points and
        // normals must keep using the same pivot.
        ZuWriteControlPointsField(*m_file, "Vertices", *mesh, mesh->GetPivot(), false);
        WriteNormals(mesh);
        WriteMaterialAssignation(mesh);
        WriteTextureAssignation(mesh);
        int polygons = mesh->GetPolygonCount();
        if (polygons > 0) {
            ZuWritePolygonVertexIndexField(*m_file, *mesh);
            int first = mesh->GetPolygonGroup(0);
            bool differ = false;
            // Stops at the first polygon whose group departs from polygon 0. Groups 4, 4, 4 write
            // no field at all, while 4, 4, 7 write the three values; a single polygon has nothing
            // to differ from.
            for (int p = 1; p < polygons && !differ; ++p)
                differ = mesh->GetPolygonGroup(p) != first;
            if (differ) {
                m_file->BeginField("PolygonGroup");
                for (int p = 0; p < polygons; ++p)
                    m_file->WriteValueInt(mesh->GetPolygonGroup(p));
                m_file->EndField();
            }
        }
        WriteUVInfo(mesh);
        WriteVertexColors(mesh);
    }
    WriteSurfaceGrid(mesh);
}

// Like WriteMesh, this relies on the caller for the attribute's type. A null copy means the
// original is written directly, and only a copy made here is destroyed.
void ZuMoxWriterMox::WriteNurb(ZuMoxNode* node)
{
    auto* original = static_cast<ZuMoxNurb*>(node->GetNodeAttribute());
    // The copy stands for the surface in everything written, then goes.
    ZuMoxNurb* copy = ZuFlippedNurbCopy(m_manager, *original);
    ZuMoxNurb* nurb = copy ? copy : original;
    // A condition rather than an early return as in WritePatch: a surface without control points
    // must still reach the destruction of its copy below.
    if (nurb->GetControlPointsCount() > 0) {
        m_file->WriteStringField("Type", "Nurb");
        WriteGeometryObjects(nurb, false);
        ZuWriteNurbSurfaceFields(*m_file, *nurb);
        // Counts layer 0 only, the same layer from which WriteGeometryObjects took the material
        // blocks.
        m_file->WriteIntField("Materials", nurb->GetMaterialCount(0));
    }
    if (copy)
        m_manager->DestroyNodeAttribute(copy);
}

// A patch is written straight from its attribute, with no copy to clean up, so an empty one can
// simply return before its Type field is written.
void ZuMoxWriterMox::WritePatch(ZuMoxNode* node)
{
    auto* patch = static_cast<ZuMoxPatch*>(node->GetNodeAttribute());
    if (patch->GetControlPointsCount() == 0)
        return;
    m_file->WriteStringField("Type", "Patch");
    WriteGeometryObjects(patch, false);
    ZuWritePatchSurfaceFields(*m_file, *patch);
    m_file->WriteIntField("Materials", patch->GetMaterialCount(0));
}

// Shared by the three kinds of geometry. The order of the texture blocks matters:
// WriteGeometryLayers works out its texture ids from the same walk, layer by layer and then by
// position, so both must change together.
void ZuMoxWriterMox::WriteGeometryObjects(ZuMoxGeometry* geometry, bool mesh)
{
    for (int i = 0; i < geometry->GetMaterialCount(0); ++i)
        WriteMaterial(geometry->GetMaterial(i, 0));
    for (int layer = 0; layer < geometry->GetLayerCount(); ++layer)
        for (int i = 0; i < geometry->GetTextureCount(layer); ++i)
            WriteTexture(geometry->GetTexture(i, layer));
    for (int i = 0; i < geometry->GetLinkCount(); ++i)
        WriteLink(geometry->GetLink(i));
    // A null shape is skipped without shifting the others, because the shape and its name are
    // fetched with the same index.
    for (int i = 0; i < geometry->GetShapeCount(); ++i)
        if (ZuMoxShape* shape = geometry->GetShape(i))
            ZuWriteShapeBlock(*m_file, *geometry, *shape, geometry->GetShapeName(i), mesh, true);
    WriteGeometryLayers(geometry, mesh);
}

void ZuMoxWriterMox::WriteNormals(ZuMoxMesh* mesh)
{
    if (!mesh->GetNormals())
        return;
    ZuMoxLayerElementNormal* normals = FirstElement(*mesh, ZuMoxLayer::eNormals, &ZuMoxLayer::GetNormals);
    if (!normals)
        return;
    // Built from the pivot's rotation alone. Normals are directions, so the pivot's translation
    // must not move them.
    ZugeAffineMatrix rotation(mesh->GetPivot().GetRotation());
    const ZuArrayTemplate<ZugeTVector>& direct = normals->GetDirectArray();
    m_file->BeginField("Normals");
    for (int i = 0; i < direct.GetCount(); ++i) {
        ZugeTVector turned = ZuPivotTurn(rotation, direct[i]);
        for (int c = 0; c < 3; ++c)
            m_file->WriteValueDouble(turned[c]);
    }
    m_file->EndField();
}

// Writes the mapping's name and then one material index per mapped item: per control point, per
// polygon, or a single one. A mapping mode other than the two tested falls back to AllSame with
// one value.
void ZuMoxWriterMox::WriteMaterialAssignation(ZuMoxMesh* mesh)
{
    int mode = mesh->GetMaterialMappingMode();
    const char* name = "AllSame";
    int count = 1;
    if (mode == Element::eByVertice) {
        name = "ByVertice";
        count = mesh->GetControlPointsCount();
    } else if (mode == Element::eByPolygon) {
        name = "ByPolygon";
        count = mesh->GetPolygonCount();
    }
    m_file->WriteStringField("MaterialAssignation", name);
    int materials = mesh->GetMaterialCount(0);
    ZuMoxLayer* layer0 = mesh->GetLayer(0);
    ZuMoxLayerElementMaterial* element = layer0 ? layer0->GetMaterials() : nullptr;
    const ZuArrayTemplate<int>* indexes = nullptr;
    // Direct reference mode and an empty index array are both treated as having no indexes, which
    // sends the items to the last material. The pointer refers to the element's own array, so
    // nothing is owned here.
    if (element && element->GetReferenceMode() != Element::eDirect && element->GetIndexArray().GetCount() > 0)
        indexes = &element->GetIndexArray();
    m_file->BeginField("Materials");
    for (int i = 0; i < count; ++i) {
        // An imported array may be shorter than the mapping asks: the rest
        // take the last material, as without an index array.
        int value = materials == 0 ? 0 : indexes ? EntryOr(*indexes, i, materials - 1) : materials - 1;
        m_file->WriteValueInt(value);
    }
    m_file->EndField();
}

// Handles the first texture layer of a mesh; later ones go through WriteGeometryLayers. A mapping
// other than by polygon or all same writes no field. With by-polygon mapping, polygons beyond the
// end of the index array get texture id 0, so there is one id per polygon.
void ZuMoxWriterMox::WriteTextureAssignation(ZuMoxMesh* mesh)
{
    ZuMoxLayerElementTexture* textures = FirstElement(*mesh, ZuMoxLayer::eTextures, &ZuMoxLayer::GetTextures);
    if (!textures)
        return;
    if (textures->GetMappingMode() == Element::eByPolygon) {
        m_file->WriteStringField("TextureMode", "ByPolygon");
        m_file->BeginField("TextureId");
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
            m_file->WriteValueInt(EntryOr(textures->GetIndexArray(), p, 0));
        m_file->EndField();
    } else if (textures->GetMappingMode() == Element::eAllSame)
        m_file->WriteStringField("TextureMode", "ByModel");
}

void ZuMoxWriterMox::WriteUVInfo(ZuMoxMesh* mesh)
{
    // Opened before the UVs are examined, so a mesh without usable ones still gets the block,
    // holding its version and NoMappingInformation.
    OpenBlock("GeometryUVInfo");
    m_file->WriteIntField("Version", kUVInfoVersion);
    const ZugeTVector2* uvs = mesh->GetTextureUV();
    int count = mesh->GetTextureUVCount();
    ZuMoxLayerElementUV* element = FirstElement(*mesh, ZuMoxLayer::eUVs, &ZuMoxLayer::GetUVs);
    // A missing element counts as no mapping, which takes the early exit below. That is why the
    // element can be used without a null test once the UV values are written.
    int mode = element ? element->GetMappingMode() : Element::eNoMappingInformation;
    if (!uvs || (mode != Element::eByVertice && mode != Element::eByPolygonVertex)) {
        m_file->WriteStringField("MappingInformationType", "NoMappingInformation");
        // The block is already open, so this exit has to close it too.
        CloseBlock();
        return;
    }
    // Polygon-vertex mapping has the older name here.
    m_file->WriteStringField("MappingInformationType", mode == Element::eByVertice ? "ByVertice" : "ByPolygon");
    m_file->BeginField("TextureUV");
    for (int i = 0; i < count; ++i) {
        // Pairs are written flat: three UVs become six numbers, u before v.
        m_file->WriteValueDouble(uvs[i][0]);
        m_file->WriteValueDouble(uvs[i][1]);
    }
    m_file->EndField();
    const ZuArrayTemplate<int>& indexes = element->GetIndexArray();
    // Only polygon-vertex mapping writes indexes; by control point, the pairs are left to follow
    // the order of the points.
    if (mode == Element::eByPolygonVertex && indexes.GetCount() > 0)
        ZuWriteIntsField(*m_file, "TextureUVVerticeIndex", indexes.GetArray(), indexes.GetCount());
    CloseBlock();
}

void ZuMoxWriterMox::WriteVertexColors(ZuMoxMesh* mesh)
{
    ZuMoxLayerElementColor* colors = FirstElement(*mesh, ZuMoxLayer::eVertexColors, &ZuMoxLayer::GetVertexColors);
    if (!colors)
        return;
    int mode = colors->GetMappingMode();
    int reference = colors->GetReferenceMode();
    // The number of colour references the mapping calls for, compared below with the number the
    // element holds. Eight control points with 24 polygon vertices need 8 references by vertex or
    // 24 by polygon vertex. An unsupported mapping gives -1.
    int wanted = mode == Element::eByVertice          ? mesh->GetControlPointsCount()
                 : mode == Element::eByPolygonVertex ? mesh->GetPolygonVertexCount()
                                                      : -1;
    // What counts as a reference depends on the mode: the colours themselves when direct, the
    // indexes when indexed. So 24 indexes may share far fewer colours.
    int held = reference == Element::eDirect         ? colors->GetDirectArray().GetCount()
               : reference == Element::eIndexToDirect ? colors->GetIndexArray().GetCount()
                                                       : -2;
    // Checked before the block is opened, so a mismatch leaves no trace in the output. The -2 of
    // an unsupported reference mode cannot equal a wanted count, which is zero or more by the time
    // the two are compared.
    if (wanted < 0 || held != wanted)
        return;
    OpenBlock("VertexColorInfo");
    m_file->WriteIntField("Version", kColorInfoVersion);
    m_file->WriteStringField("MappingInformationType", mode == Element::eByVertice ? "ByVertice" : "ByPolygonVertex");
    m_file->BeginField("Colors");
    const auto& direct = colors->GetDirectArray();
    for (int i = 0; i < direct.GetCount(); ++i)
        for (int c = 0; c < 4; ++c)
            m_file->WriteValueDouble(direct[i][c]);
    m_file->EndField();
    if (reference == Element::eIndexToDirect)
        ZuWriteIntsField(*m_file, "ColorIndex", colors->GetIndexArray().GetArray(), colors->GetIndexArray().GetCount());
    CloseBlock();
}

void ZuMoxWriterMox::WriteSurfaceGrid(ZuMoxMesh* mesh)
{
    // Each count on its own: their product may not fit an int.
    if (mesh->GetUCount() == 0 || mesh->GetVCount() == 0)
        return;
    m_file->WriteIntField("UExtendedCount", mesh->GetUExtendedCount());
    m_file->WriteIntField("UClosed", mesh->GetUClosed() ? 1 : 0);
    m_file->WriteIntField("UTopCap", mesh->GetUTopCap() ? 1 : 0);
    m_file->WriteIntField("UStep", mesh->GetUStep());
    m_file->WriteIntField("UCount", mesh->GetUCount());
    m_file->WriteIntField("VExtendedCount", mesh->GetVExtendedCount());
    m_file->WriteIntField("VClosed", mesh->GetVClosed() ? 1 : 0);
    m_file->WriteIntField("VTopCap", mesh->GetVTopCap() ? 1 : 0);
    m_file->WriteIntField("VStep", mesh->GetVStep());
    m_file->WriteIntField("VCount", mesh->GetVCount());
}

void ZuMoxWriterMox::WriteGeometryLayers(ZuMoxGeometry* geometry, bool mesh)
{
    // A mesh's first texture layer is in its own fields already.
    const int layers = geometry->GetLayerCountOfType(ZuMoxLayer::eTextures);
    // Surfaces have no texture fields of their own, so their first texture layer is written here
    // with the rest.
    const int skip = mesh ? 1 : 0;
    for (int i = 0; skip + i < layers; ++i) {
        int k = skip + i;
        // The reader counts texture ids over all the model's texture
        // blocks, which go layer by layer.
        int layerIndex = geometry->GetLayerIndexOfType(k, ZuMoxLayer::eTextures);
        // Sums the texture blocks of the layers before this one. With 2, 0 and 3 textures in
        // layers 0 to 2, layer 2 starts at 2, so its local id 1 is written as 3.
        int first = 0;
        for (int l = 0; l < layerIndex; ++l)
            first += geometry->GetTextureCount(l);
        OpenBlock("GeometryLayer");
        // Numbered from 0 after the skip: a mesh with three texture layers writes 0 and 1 here for
        // its second and third. The block stays even if WriteLayerTextureInfo finds nothing it can
        // write, so the numbering has no gaps.
        m_file->WriteIntField("LayerIndex", i);
        WriteLayerTextureInfo(geometry, k, mesh, first);
        CloseBlock();
    }
}

// Tests the whole texture element before opening its block, so a rejected one writes nothing. The
// UVs are judged later and separately: unsound ones lose their mapping, but the texture ids
// remain. The k counts texture layers, not layers.
void ZuMoxWriterMox::WriteLayerTextureInfo(ZuMoxGeometry* geometry, int k, bool mesh, int firstTexture)
{
    int layerIndex = geometry->GetLayerIndexOfType(k, ZuMoxLayer::eTextures);
    ZuMoxLayer* layer = geometry->GetLayer(layerIndex);
    ZuMoxLayerElementTexture* textures = layer ? layer->GetTextures() : nullptr;
    if (!textures)
        return;
    int mode = textures->GetMappingMode();
    const ZuArrayTemplate<int>& ids = textures->GetIndexArray();
    auto* asMesh = mesh ? static_cast<ZuMoxMesh*>(geometry) : nullptr;
    // By-polygon mapping is accepted only for a mesh, which is what lets the polygon count test
    // below use asMesh without a null check.
    bool accepted = mode == Element::eNoMappingInformation || mode == Element::eAllSame || (asMesh && mode == Element::eByPolygon);
    if (!accepted || textures->GetReferenceMode() != Element::eIndexToDirect)
        return;
    if ((mode == Element::eAllSame && ids.GetCount() > 1) ||
        (mode == Element::eByPolygon && ids.GetCount() != asMesh->GetPolygonCount()))
        return;
    OpenBlock("LayerTextureInfo");
    m_file->WriteIntField("TextureBlendMode", textures->GetBlendMode());
    // The number must agree with the mapping tests above: only three modes get this far, so the
    // final 2 stands for all same.
    m_file->WriteIntField("TextureMode", mode == Element::eNoMappingInformation ? 0 : mode == Element::eByPolygon ? 6 : 2);
    m_file->WriteIntField("TextureIdCount", ids.GetCount());
    m_file->BeginField("TextureId");
    int direct = textures->GetDirectArray().GetCount();
    for (int i = 0; i < ids.GetCount(); ++i)
        m_file->WriteValueInt(firstTexture + (ids[i] >= 0 && ids[i] < direct ? ids[i] : 0));
    m_file->EndField();

    ZuMoxLayerElementUV* uvs = layer->GetUVs();
    if (!uvs) {
        CloseBlock();
        return;
    }
    int uvMode = uvs->GetMappingMode();
    int reference = uvs->GetReferenceMode();
    int held = reference == Element::eDirect         ? uvs->GetDirectArray().GetCount()
               : reference == Element::eIndexToDirect ? uvs->GetIndexArray().GetCount()
                                                       : -1;
    // A mapping is kept only if the element holds exactly one reference per control point or per
    // polygon vertex. Polygon-vertex mapping also needs a mesh, and an unsupported reference mode
    // fails through held being -1.
    bool sound = uvMode == Element::eNoMappingInformation ||
                 (held >= 0 && ((uvMode == Element::eByVertice && held == geometry->GetControlPointsCount()) ||
                                (uvMode == Element::eByPolygonVertex && asMesh &&
                                 held == asMesh->GetPolygonVertexCount())));
    if (!sound) {
        // A lasting change: the element no longer claims a mapping it lacks.
        uvs->SetMappingMode(Element::eNoMappingInformation);
        uvMode = Element::eNoMappingInformation;
    }
    bool indexed = reference == Element::eIndexToDirect;
    // Combines mapping and reference mode in one number, the indexed form being one above the
    // direct one. Indexed UVs by polygon vertex give 8, direct ones by control point give 3.
    int uvModeValue = uvMode == Element::eNoMappingInformation       ? 0
                      : uvMode == Element::eByVertice ? (indexed ? 4 : 3)
                                                      : (indexed ? 8 : 7);
    m_file->WriteIntField("UVMode", uvModeValue);
    if (uvMode != Element::eNoMappingInformation) {
        const ZuArrayTemplate<ZugeTVector2>& direct2 = uvs->GetDirectArray();
        m_file->WriteIntField("UVCount", direct2.GetCount());
        m_file->BeginField("UV");
        for (int i = 0; i < direct2.GetCount(); ++i) {
            m_file->WriteValueDouble(direct2[i][0]);
            m_file->WriteValueDouble(direct2[i][1]);
        }
        m_file->EndField();
        if (indexed) {
            const ZuArrayTemplate<int>& uvIds = uvs->GetIndexArray();
            m_file->WriteIntField("UVIdCount", uvIds.GetCount());
            m_file->BeginField("UVId");
            for (int i = 0; i < uvIds.GetCount(); ++i)
                m_file->WriteValueInt(uvIds[i] >= 0 && uvIds[i] < direct2.GetCount() ? uvIds[i] : 0);
            m_file->EndField();
        }
    }
    CloseBlock();
}

// A link without a node writes nothing. Otherwise the link's stored names are also brought into
// line with the nodes it points to, so writing changes the scene's links.
void ZuMoxWriterMox::WriteLink(ZuMoxLink* link)
{
    ZuMoxNode* node = link ? link->GetLink() : nullptr;
    if (!node)
        return;
    link->SetLinkName(node->GetName());
    OpenNamedBlock("Link", node->GetName());
    int mode = link->GetLinkMode();
    // Other modes write no Mode field.
    if (mode == 1 || mode == 2)
        m_file->WriteStringField("Mode", mode == 1 ? "Additive" : "Total1");
    m_file->BeginField("UserData");
    m_file->WriteValueZuString(link->GetUserDataID());
    m_file->WriteValueZuString(link->GetUserData());
    m_file->EndField();
    int count = link->GetControlPointIndicesCount();
    ZuWriteIntsField(*m_file, "Indexes", link->GetControlPointIndices(), count);
    const double* weights = link->GetControlPointWeights();
    m_file->BeginField("Weights");
    // Null weights leave an empty field, although the indexes above are still written.
    for (int i = 0; weights && i < count; ++i)
        m_file->WriteValueDouble(weights[i]);
    m_file->EndField();
    // Held as one value because the link's Transform, TransformLink and the associate's Transform
    // all use it and must agree.
    ZugeAffineMatrix transformLink = link->GetTransformLinkMatrix();
    ZuWriteMatrixField(*m_file, "Transform", ZuRelativeMatrix(transformLink, link->GetTransformMatrix()));
    ZuWriteMatrixField(*m_file, "TransformLink", transformLink);
    if (ZuMoxNode* associate = link->GetAssociateModel()) {
        link->SetAssociateModelName(associate->GetName());
        OpenNamedBlock("AssociateModel", associate->GetName());
        ZuWriteMatrixField(*m_file, "Transform", ZuRelativeMatrix(transformLink, link->GetTransformAssociateModelMatrix()));
        CloseBlock();
    }
    if (link->HasTransformParent())
        ZuWriteMatrixField(*m_file, "TransformParent", link->GetTransformParentMatrix());
    CloseBlock();
}

}  // namespace moxsdk_2005_08_beta1
