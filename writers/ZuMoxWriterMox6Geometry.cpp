// The geometry fields of a "Model" block in the version 6 layout: control
// points through the pivot, the surface parameters, the layer elements and
// the layers that name them, and the blend shapes.
#include "base/ZuSortedPairArray.h"
#include "base/ZugeAffineMatrix.h"
#include "base/ZugeRGBVector.h"
#include "base/ZugeTVector.h"
#include "geometry/ZuMoxGeometry.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxMeshConverter.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "geometry/ZuMoxTexture.h"
#include "io/IMoxObject.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSdkManager.h"
#include "writers/ZuMoxGeometryFields.h"
#include "writers/ZuMoxWriterMox6.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The geometry number is written once per geometry. The block number goes into each layer element
// block and each "Layer" block.
constexpr int kGeometryVersion = 124;
constexpr int kBlockVersion = 100;

// The element kinds of a layer: field name, layer element type, and
// whether a block of that reference mode is written.
struct Kind
{
    // Used twice: as the field name of an element's block and as the "Type" text in the "Layer"
    // block that refers to it. One constant serves both, so the two cannot drift apart.
    const char* name;
    int type;
};
const Kind kNormal = {"LayerElementNormal", ZuMoxLayer::eNormals};
const Kind kPolygonGroup = {"LayerElementPolygonGroup", ZuMoxLayer::ePolygonGroups};
const Kind kColor = {"LayerElementColor", ZuMoxLayer::eVertexColors};
const Kind kUV = {"LayerElementUV", ZuMoxLayer::eUVs};
const Kind kMaterial = {"LayerElementMaterial", ZuMoxLayer::eMaterials};
const Kind kTexture = {"LayerElementTexture", ZuMoxLayer::eTextures};
// The order in which a "Layer" block lists its elements.
const Kind kLayerOrder[] = {kNormal, kMaterial, kTexture, kPolygonGroup, kUV, kColor};

bool IsWritten(const Kind& kind, int reference)
{
    // The test follows what each block stores. Colors and UVs write their direct array, so an
    // element with indexes alone would have no values to give. Polygon groups, materials and
    // textures write their index array, so a direct element is left out. Normals pass in every
    // mode.
    switch (kind.type) {
    case ZuMoxLayer::eNormals:
        return true;
    case ZuMoxLayer::eVertexColors:
    case ZuMoxLayer::eUVs:
        return reference != ZuMoxLayerElement::eIndex;
    default:
        return reference != ZuMoxLayerElement::eDirect;
    }
}

// The position, among the node's connected objects of the class, of each
// direct-array entry: the last connection of it, or -1.
template <class Object>
ZuArrayTemplate<int> ConnectedPositions(ZuMoxNode* node, const ZuArrayTemplate<Object*>& direct, int classId)
{
    ZuArrayTemplate<int> positions(16);
    // Maps each connected object to the index of its last connection, overwriting the value when
    // the object turns up again. With connections A, B, A the map holds A at 2 and B at 1, and a
    // direct array of B, null, A gives the positions 1, -1, 2.
    ZuSortedPairArray last;
    ZuMoxPropertyHandler* holder = node ? node->GetPropertyHandler() : nullptr;
    for (int i = 0; holder && i < holder->GetSrcCount(classId); ++i) {
        ZuSortedPairKey key = reinterpret_cast<ZuSortedPairKey>(holder->GetSrcObject(i, classId));
        int at = -1;
        last.Find(key, &at);
        if (at >= 0)
            last.SetValue(key, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
        else
            last.Add(key, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    }
    // The connected objects are property handlers, so an entry is looked up by its handler and not
    // by its own address. The cast to ZuObject* comes before the reinterpret_cast so that the key
    // is the same address GetSrcObject gave above, even if the base does not sit at the start of
    // the handler.
    for (int i = 0; i < direct.GetCount(); ++i) {
        ZuMoxPropertyHandler* source = direct[i] ? direct[i]->GetPropertyHandler() : nullptr;
        int at = -1;
        void* value = source ? last.Find(reinterpret_cast<ZuSortedPairKey>(static_cast<ZuObject*>(source)), &at)
                             : nullptr;
        // One position is added for each direct entry, found or not, because WriteObjectIndexes
        // uses the index values of the element as subscripts into this array.
        positions.AddDoubling(at >= 0 ? static_cast<int>(reinterpret_cast<intptr_t>(value)) : -1);
    }
    return positions;
}

// Index entries as the file holds them: for IndexToDirect the position of
// the referenced object among the node's connections, -1 when none.
template <class Object>
void WriteObjectIndexes(IMoxObject& file, const char* name, ZuMoxNode* node,
                        const ZuMoxLayerElementTemplate<Object*>& element, int classId)
{
    const ZuArrayTemplate<int>& indexes = element.GetIndexArray();
    file.BeginField(name);
    // In the other modes the index values are written unchanged.
    if (element.GetReferenceMode() != ZuMoxLayerElement::eIndexToDirect) {
        for (int i = 0; i < indexes.GetCount(); ++i)
            file.WriteValueInt(indexes[i]);
    } else {
        // Translates each index through the direct array to a connection number. With positions 1,
        // -1, 2 the indexes 2, 0, 5 are written as 2, 1, -1: entry 5 lies outside the array. The
        // number of values stays that of the index array, so the mapping to polygons is not
        // shifted.
        ZuArrayTemplate<int> positions = ConnectedPositions(node, element.GetDirectArray(), classId);
        for (int i = 0; i < indexes.GetCount(); ++i) {
            int entry = indexes[i];
            file.WriteValueInt(entry >= 0 && entry < positions.GetCount() ? positions[entry] : -1);
        }
    }
    file.EndField();
}

}  // namespace

void ZuMoxWriterMox6::WriteGeometryAttribute(ZuMoxNode* node)
{
    ZuMoxNodeAttribute* attribute = node->GetNodeAttribute();
    // The attribute type chooses the cast, and a node without an attribute is treated as type 0.
    // Types other than the three surfaces write nothing here.
    switch (attribute ? attribute->GetAttributeType() : 0) {
    case ZuMoxNodeAttribute::eMesh:
        WriteMeshAttribute(node, static_cast<ZuMoxMesh*>(attribute));
        break;
    case ZuMoxNodeAttribute::eNurb:
        WriteNurbAttribute(node, static_cast<ZuMoxNurb*>(attribute));
        break;
    case ZuMoxNodeAttribute::ePatch:
        WritePatchAttribute(node, static_cast<ZuMoxPatch*>(attribute));
        break;
    default:
        break;
    }
}

void ZuMoxWriterMox6::WriteMeshAttribute(ZuMoxNode* node, ZuMoxMesh* mesh)
{
    // Without control points nothing is written for the mesh: no "GeometryVersion", no layers and
    // no shapes.
    if (mesh->GetControlPointsCount() == 0)
        return;
    // The pivot is applied to the written points and not to the mesh, which stays as it is.
    // WriteGeometryLayers turns the normals by the same pivot's rotation, so a change to how one
    // uses the pivot has to be matched in the other.
    ZugeAffineMatrix pivot = mesh->GetPivot();
    ZuWriteControlPointsField(*m_file, "Vertices", *mesh, pivot, false);
    if (mesh->GetPolygonCount() > 0)
        ZuWritePolygonVertexIndexField(*m_file, *mesh);
    WriteGeometryLayers(node, mesh, true);
}

void ZuMoxWriterMox6::WriteNurbAttribute(ZuMoxNode* node, ZuMoxNurb* original)
{
    // When ZuFlippedNurbCopy returns a copy, the surface fields, layers and shapes are all taken
    // from it; otherwise the original is written. Using one object throughout keeps the layers in
    // step with the control points.
    ZuMoxNurb* copy = ZuFlippedNurbCopy(m_manager, *original);
    ZuMoxNurb* nurb = copy ? copy : original;
    if (nurb->GetControlPointsCount() > 0) {
        m_file->WriteStringField("Type", "Nurb");
        ZuWriteNurbSurfaceFields(*m_file, *nurb);
        WriteGeometryLayers(node, nurb, false);
    }
    // The copy belongs to this method and is destroyed through the manager, also when it had no
    // control points. This has to stay after WriteGeometryLayers, which still reads the copy.
    if (copy && m_manager)
        m_manager->DestroyNodeAttribute(copy);
}

void ZuMoxWriterMox6::WritePatchAttribute(ZuMoxNode* node, ZuMoxPatch* patch)
{
    if (patch->GetControlPointsCount() == 0)
        return;
    m_file->WriteStringField("Type", "Patch");
    ZuWritePatchSurfaceFields(*m_file, *patch);
    WriteGeometryLayers(node, patch, false);
}

void ZuMoxWriterMox6::WriteGeometryLayers(ZuMoxNode* node, ZuMoxGeometry* geometry, bool mesh)
{
    m_file->WriteIntField("GeometryVersion", kGeometryVersion);
    // Each written element under the number of its block, for this geometry
    // only. A kind's blocks are numbered in writing order, as the reader
    // counts the blocks it keeps.
    ZuSortedPairArray written;
    // Indexed by layer element type, so no kind used here may have a type above eVertexColors. A
    // new kind with a greater value needs a larger array.
    int writtenOfType[ZuMoxLayer::eVertexColors + 1] = {};
    // Writes the blocks of one kind: the frame and the shared fields here, the values through the
    // callback while the block is open. It also fills the two tables that the "Layer" blocks need
    // further down, so all calls must come before that loop.
    auto each = [&](const Kind& kind, auto write) {
        int layers = geometry->GetLayerCountOfType(kind.type);
        for (int i = 0; i < layers; ++i) {
            ZuMoxLayer* layer = geometry->GetLayerOfType(i, kind.type);
            ZuMoxLayerElement* element = layer ? layer->GetLayerElementOfType(kind.type) : nullptr;
            if (!element || !IsWritten(kind, element->GetReferenceMode()))
                continue;
            // The reader keeps no texture element without an index entry.
            if (kind.type == ZuMoxLayer::eTextures && layer->GetTextures()->GetIndexArray().GetCount() == 0)
                continue;
            // The number is taken after the skips, so a skipped element uses none up. Three UV
            // elements in the modes direct, index and index-to-direct give blocks 0 and 1, the
            // second one for the third element.
            int number = writtenOfType[kind.type]++;
            written.Add(reinterpret_cast<ZuSortedPairKey>(element),
                        reinterpret_cast<void*>(static_cast<intptr_t>(number)));
            m_file->BeginField(kind.name);
            m_file->WriteValueInt(number);
            m_file->OpenFieldBlock();
            m_file->WriteIntField("Version", kBlockVersion);
            m_file->WriteStringField("MappingInformationType",
                                     ZuMoxLayerElement::GetMappingModeText(element->GetMappingMode()));
            m_file->WriteStringField("ReferenceInformationType",
                                     ZuMoxLayerElement::GetReferenceModeText(element->GetReferenceMode()));
            write(*layer);
            m_file->CloseFieldBlock();
            m_file->EndField();
        }
    };
    // Normals, polygon groups, colors and UVs are written for meshes alone; nurbs and patches get
    // just material and texture blocks.
    if (mesh) {
        // Built from the pivot's rotation alone, since normals are directions and the pivot's
        // translation must not shift them.
        ZugeAffineMatrix rotation(geometry->GetPivot().GetRotation());
        each(kNormal, [&](ZuMoxLayer& layer) {
            const ZuArrayTemplate<ZugeTVector>& normals = layer.GetNormals()->GetDirectArray();
            m_file->BeginField("Normals");
            for (int i = 0; i < normals.GetCount(); ++i) {
                ZugeTVector turned = ZuPivotTurn(rotation, normals[i]);
                for (int c = 0; c < 3; ++c)
                    m_file->WriteValueDouble(turned[c]);
            }
            m_file->EndField();
        });
        each(kPolygonGroup, [&](ZuMoxLayer& layer) {
            const ZuArrayTemplate<int>& groups = layer.GetPolygonGroups()->GetIndexArray();
            ZuWriteIntsField(*m_file, "PolygonGroup", groups.GetArray(), groups.GetCount());
        });
        each(kColor, [&](ZuMoxLayer& layer) {
            ZuMoxLayerElementColor* colors = layer.GetVertexColors();
            // The four components of each color follow one another in one flat list, so two colors
            // give eight numbers. "ColorIndex" is added for index-to-direct elements; for a direct
            // element the order of the colors is the mapping itself.
            m_file->BeginField("Colors");
            for (int i = 0; i < colors->GetDirectArray().GetCount(); ++i)
                for (int c = 0; c < 4; ++c)
                    m_file->WriteValueDouble(colors->GetDirectArray()[i][c]);
            m_file->EndField();
            if (colors->GetReferenceMode() == ZuMoxLayerElement::eIndexToDirect)
                ZuWriteIntsField(*m_file, "ColorIndex", colors->GetIndexArray().GetArray(), colors->GetIndexArray().GetCount());
        });
        each(kUV, [&](ZuMoxLayer& layer) {
            ZuMoxLayerElementUV* uvs = layer.GetUVs();
            // Laid out like the colors, with two numbers for each entry: three UV pairs give six
            // values.
            m_file->BeginField("UV");
            for (int i = 0; i < uvs->GetDirectArray().GetCount(); ++i)
                for (int c = 0; c < 2; ++c)
                    m_file->WriteValueDouble(uvs->GetDirectArray()[i][c]);
            m_file->EndField();
            if (uvs->GetReferenceMode() == ZuMoxLayerElement::eIndexToDirect)
                ZuWriteIntsField(*m_file, "UVIndex", uvs->GetIndexArray().GetArray(), uvs->GetIndexArray().GetCount());
        });
    }
    each(kMaterial, [&](ZuMoxLayer& layer) {
        // The callback may read the materials of the layer without a check, because it is called
        // just for layers whose element of this kind was found.
        WriteObjectIndexes(*m_file, "Materials", node, *layer.GetMaterials(), ZuMoxMaterialProperties::ClassId());
    });
    each(kTexture, [&](ZuMoxLayer& layer) {
        ZuMoxLayerElementTexture* textures = layer.GetTextures();
        // The blend mode and alpha belong to the whole element and come before the indexes.
        m_file->WriteStringField("BlendMode", ZuMoxLayerElementTexture::GetBlendModeText(textures->GetBlendMode()));
        m_file->WriteDoubleField("TextureAlpha", textures->GetAlpha());
        WriteObjectIndexes(*m_file, "TextureId", node, *textures, ZuMoxTextureProperties::ClassId());
    });

    // An element without a block stands in its layer only while its kind
    // has no block at all: the reader then makes its own stand-in, where
    // it would otherwise hand the layer another layer's element.
    struct Listed
    {
        // A position in kLayerOrder, not a layer element type; the type name is looked up with it
        // when the block is written.
        int kind;
        int index;
    };
    // Counts the "Layer" blocks written, not the layers of the geometry. If the first of two
    // layers has nothing to list, the second becomes block 0.
    int number = 0;
    ZuArrayTemplate<Listed> listed(8);
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        ZuMoxLayer* layer = geometry->GetLayer(l);
        listed.Clear();
        // The 6 is the length of kLayerOrder and has to change with it.
        for (int k = 0; layer && k < 6; ++k) {
            const Kind& kind = kLayerOrder[k];
            ZuMoxLayerElement* element = layer->GetLayerElementOfType(kind.type);
            if (!element)
                continue;
            int at = -1;
            // The lookup is by the element's address, so "TypedIndex" is the number its own block
            // was given. Say one layer has an index-only UV element and another a direct one
            // written as block 0: the first layer lists no UV at all, the second lists index 0.
            // Had neither been written, both would list index 0.
            void* index = written.Find(reinterpret_cast<ZuSortedPairKey>(element), &at);
            if (at >= 0)
                listed.AddDoubling(Listed{k, static_cast<int>(reinterpret_cast<intptr_t>(index))});
            else if (writtenOfType[kind.type] == 0)
                listed.AddDoubling(Listed{k, 0});
        }
        // A layer with nothing to list gets no block and uses up no number. The list is collected
        // before the field is opened for this reason.
        if (listed.GetCount() == 0)
            continue;
        m_file->BeginField("Layer");
        m_file->WriteValueInt(number++);
        m_file->OpenFieldBlock();
        m_file->WriteIntField("Version", kBlockVersion);
        for (int e = 0; e < listed.GetCount(); ++e) {
            m_file->BeginField("LayerElement");
            m_file->OpenFieldBlock();
            m_file->WriteStringField("Type", kLayerOrder[listed[e].kind].name);
            m_file->WriteIntField("TypedIndex", listed[e].index);
            m_file->CloseFieldBlock();
            m_file->EndField();
        }
        m_file->CloseFieldBlock();
        m_file->EndField();
    }

    // Shapes come after all layers. Null shapes are skipped, while the name is looked up with the
    // shape's own index, so a gap does not shift the names of the shapes after it.
    for (int s = 0; s < geometry->GetShapeCount(); ++s)
        if (ZuMoxShape* shape = geometry->GetShape(s))
            WriteShape(geometry, shape, geometry->GetShapeName(s), mesh);
}

void ZuMoxWriterMox6::FindChangedControlPoints(const ZuMoxGeometryBase& geometry, const ZuMoxShape& shape,
                                               ZuArrayTemplate<int>& indexes) const
{
    ZuFindChangedControlPoints(geometry, shape, indexes);
}

void ZuMoxWriterMox6::WriteShape(ZuMoxGeometry* geometry, ZuMoxShape* shape, const char* name, bool mesh)
{
    // The block is written by the shared ZuWriteShapeBlock, which does not go through this class's
    // FindChangedControlPoints. Changing that method therefore does not change which points end up
    // in the file.
    ZuWriteShapeBlock(*m_file, *geometry, *shape, name, mesh, false);
}

}  // namespace moxsdk_2005_08_beta1
