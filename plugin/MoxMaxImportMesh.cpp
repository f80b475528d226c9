// A scene mesh as a host poly mesh turned into a triangle object, and the
// host materials its polygons choose among.
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMesh.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Materials.h"
#include "platform/hostsdk/Mesh.h"
#include "plugin/MoxMaxImport.h"
#include "plugin/MoxMaxMaterial.h"
#include "plugin/MoxMaxTexture.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <vector>

namespace moxsdk_2005_08_beta1 {

namespace {

using Element = ZuMoxLayerElement;

// The entry a per-polygon element gives polygon i: through its index
// array, or entry i of a direct one; -1 past a short index array.
int PolygonEntry(const Element* element, const ZuArrayTemplate<int>* index, int polygon)
{
    // Only the upper end of the index array is checked here. A negative entry, or a direct
    // position past the last object, is turned into null later by the range tests in LayerObjects.
    if (!element)
        return -1;
    if (element->GetReferenceMode() == Element::eDirect)
        return polygon;
    return polygon < index->GetCount() ? (*index)[polygon] : -1;
}

// The host materials of one mesh, each once, with its position found in
// one step.
class HostMaterialList
{
public:
    // The list is held by reference and must outlive this object. Entries already in it shift the
    // positions given out but are not recognised as duplicates.
    explicit HostMaterialList(ZuArrayTemplate<Material*>& list) : m_list(list) {}

    // Its position; 0, and nothing added, for none.
    int Add(Material* material)
    {
        if (!material)
            return 0;
        // The count before adding is the position the new material will take. Adding A, B and A
        // again gives 0, 1 and 0.
        auto [at, added] = m_positions.try_emplace(material, m_list.GetCount());
        if (added && m_list.AddDoubling(material) < 0) {
            // If the list could not grow, the map entry has to go as well, or later calls would
            // return a position that the list does not have.
            m_positions.erase(at);
            return 0;
        }
        return at->second;
    }

private:
    ZuArrayTemplate<Material*>& m_list;
    std::unordered_map<const Material*, int> m_positions;
};

// Layer 0's materials and textures as the mesh's polygons name them.
struct LayerObjects
{
    ZuMoxMesh* mesh;
    const ZuMoxLayerElementMaterial* materialElement;
    const ZuMoxLayerElementTexture* textureElement;
    int materialCount;
    int textureCount;

    MoxMaxMaterial* Material(int index) const
    {
        // The plug-in's manager makes every material of its scenes.
        return index >= 0 && index < materialCount ? static_cast<MoxMaxMaterial*>(mesh->GetMaterial(index, 0))
                                                   : nullptr;
    }
    ZuMoxTexture* Texture(int index) const
    {
        // A count of 0 makes the callers' "last texture" index -1, which ends up here as null
        // rather than as a read before the start.
        return index >= 0 && index < textureCount ? mesh->GetTexture(index, 0) : nullptr;
    }
    int MaterialIndex(int polygon) const
    {
        return PolygonEntry(materialElement, materialElement ? &materialElement->GetIndexArray() : nullptr, polygon);
    }
    int TextureIndex(int polygon) const
    {
        return PolygonEntry(textureElement, textureElement ? &textureElement->GetIndexArray() : nullptr, polygon);
    }
};

Material* HostMaterialOf(MoxMaxMaterial* material, ZuMoxTexture* texture)
{
    // A texture alone yields no host material, which is why BuildMaterialList makes a scene
    // material for textures that lack one.
    return material ? material->GetHostMaterial(texture) : nullptr;
}

}  // namespace

// A null mesh or one without polygons gives 0. ImportPolyMesh sizes its corner buffer by this and
// takes any result above 3 to mean that the mesh is not all triangles.
int GetLargestPolygonSize(ZuMoxMesh* mesh)
{
    int largest = 0;
    for (int i = 0; mesh && i < mesh->GetPolygonCount(); ++i)
        largest = std::max(largest, mesh->GetPolygonSize(i));
    return largest;
}

// Fills the list of host materials and, where polygons may differ, an array with one list position
// per scene polygon. That array is made with new[] and belongs to the caller, who must delete[]
// it. It stays null when one material serves the whole mesh and whenever the result is false, so
// the caller can go by the array and the list alone.
bool MoxMaxImport::BuildMaterialList(ZuMoxNode* node, HostNode*, ZuArrayTemplate<Material*>& materials,
                                     int*& polygonMaterials, ZuMoxMesh* mesh)
{
    polygonMaterials = nullptr;
    if (!node)
        return false;
    if (!mesh)
        mesh = node->GetMesh();
    if (!mesh)
        return false;
    ZuMoxLayer* layer = mesh->GetLayer(0);
    LayerObjects objects{mesh, layer ? layer->GetMaterials() : nullptr, layer ? layer->GetTextures() : nullptr,
                         mesh->GetMaterialCount(0), mesh->GetTextureCount(0)};
    if (objects.materialCount <= 0 && objects.textureCount <= 0)
        return false;
    int materialMode = mesh->GetMaterialMappingMode();
    int textureMode = mesh->GetTextureMappingMode();
    // Materials mapped by control point are treated like a single one for the whole mesh, since a
    // host face can hold only one material number.
    bool wholeMesh = materialMode == Element::eByVertice || materialMode == Element::eAllSame;
    // The texture mode is one of none, by polygon and all same.
    if (!wholeMesh && materialMode != Element::eByPolygon)
        return false;

    HostMaterialList list(materials);
    ZuMoxTexture* lastTexture = objects.Texture(objects.textureCount - 1);
    // A material made here joins the scene, so that the material editor
    // lists its host materials with the file's own.
    ZuMoxSceneContent* content = m_scene ? m_scene->GetSceneContent() : nullptr;
    // Returns null if the manager could not make the material. HostMaterialOf then gives null too,
    // and the polygon falls back to position 0.
    auto newMaterial = [&](const ZuString& name) {
        auto* made = static_cast<MoxMaxMaterial*>(m_manager.CreateMaterial(name.Buffer()));
        if (made && content)
            content->AddMaterial(made);
        return made;
    };

    if (wholeMesh) {
        // For a whole mesh the last material counts; with no materials the index is -1 and the
        // result null.
        MoxMaxMaterial* material = objects.Material(objects.materialCount - 1);
        if (textureMode == Element::eNoMappingInformation) {
            list.Add(HostMaterialOf(material, nullptr));
            return true;
        }
        // A missing material is replaced by a new one named after the texture, so that the texture
        // still has something to sit on. Any other texture mode goes on to the per-polygon part
        // below.
        if (textureMode == Element::eAllSame) {
            if (!material && lastTexture)
                material = newMaterial(lastTexture->GetNameWithoutPrefix());
            list.Add(HostMaterialOf(material, lastTexture));
            return true;
        }
    }

    int count = mesh->GetPolygonCount();
    polygonMaterials = new (std::nothrow) int[std::size_t(count)];
    if (!polygonMaterials)
        return false;

    if (wholeMesh) {
        // Per-polygon textures: with no material, one new material per
        // texture, and one for the polygons whose texture is missing.
        MoxMaxMaterial* material = objects.Material(objects.materialCount - 1);
        // The slots are needed only when there is no material to share. A texture that is not null
        // proves its index lies within the texture count, so it can be used on this vector
        // unchecked.
        std::vector<MoxMaxMaterial*> perTexture(material ? 0 : std::size_t(std::max(objects.textureCount, 0)));
        MoxMaxMaterial* untextured = nullptr;
        for (int i = 0; i < count; ++i) {
            int index = objects.TextureIndex(i);
            ZuMoxTexture* texture = objects.Texture(index);
            MoxMaxMaterial* chosen = material;
            if (!chosen) {
                // This is a reference to the slot, so a material made for one polygon is found
                // again by the next polygon with the same texture. With textures 0, 1, 0 two
                // materials are made.
                MoxMaxMaterial*& made = texture ? perTexture[std::size_t(index)] : untextured;
                if (!made)
                    made = newMaterial(texture ? texture->GetNameWithoutPrefix() : node->GetNameWithoutPrefix());
                chosen = made;
            }
            polygonMaterials[i] = list.Add(HostMaterialOf(chosen, texture));
        }
        return true;
    }

    // Neighbouring polygons mostly share their pair: its number is kept.
    MoxMaxMaterial* lastMaterial = nullptr;
    ZuMoxTexture* lastPairTexture = nullptr;
    int lastNumber = 0;
    for (int i = 0; i < count; ++i) {
        MoxMaxMaterial* material = objects.Material(objects.MaterialIndex(i));
        ZuMoxTexture* texture = textureMode == Element::eByPolygon   ? objects.Texture(objects.TextureIndex(i))
                                : textureMode == Element::eAllSame ? lastTexture
                                                                   : nullptr;
        // Only a pair with a material of its own can match. Polygons without one go the long way,
        // so that the step below can supply it.
        if (material && material == lastMaterial && texture == lastPairTexture) {
            polygonMaterials[i] = lastNumber;
            continue;
        }
        // With one texture for the whole mesh no material is made here, and a polygon without one
        // gets position 0.
        if (!material && texture && textureMode == Element::eByPolygon)
            material = newMaterial(texture->GetNameWithoutPrefix());
        polygonMaterials[i] = list.Add(HostMaterialOf(material, texture));
        lastMaterial = material;
        lastPairTexture = texture;
        lastNumber = polygonMaterials[i];
    }
    return true;
}

// Builds a host poly mesh, turns it into a triangle object and hands that to the host node. Scene
// polygons and host faces are numbered apart once a polygon is left out, so each later step goes
// through hostFace. Returns null without a mesh or host node, or if the triangle object could not
// be made.
HostObject* MoxMaxImport::ImportPolyMesh(ZuMoxNode* node, HostNode* hostNode)
{
    ZuMoxMesh* mesh = node ? node->GetMesh() : nullptr;
    if (!mesh || !hostNode)
        return nullptr;
    int n = mesh->GetControlPointsCount();
    int m = mesh->GetPolygonCount();
    int k = GetLargestPolygonSize(mesh);
    ZuArrayTemplate<Material*> materials(16);
    int* numbers = nullptr;
    // The result can be ignored: on failure the numbers stay null, and both cases are told apart
    // below by the numbers and the length of the list.
    BuildMaterialList(node, hostNode, materials, numbers);

    // A polygon naming a point outside the mesh is left out: host face f is
    // the f-th polygon kept.
    const int* vertices = mesh->GetPolygonVertices();
    int vertexCount = mesh->GetPolygonVertexCount();
    // With polygons 0, 1 and 2, of which 1 is bad, this holds 0, -1 and 1, and two faces are kept.
    std::vector<int> hostFace(std::size_t(m), -1);
    int kept = 0;
    for (int i = 0; i < m; ++i) {
        int first = mesh->GetPolygonVertexIndex(i), size = mesh->GetPolygonSize(i);
        // Comparing with the room left after first, instead of adding first and size, keeps a huge
        // size from overflowing int.
        bool inside = first >= 0 && size >= 0 && size <= vertexCount - first;
        for (int j = 0; inside && j < size; ++j)
            inside = vertices[first + j] >= 0 && vertices[first + j] < n;
        if (inside)
            hostFace[std::size_t(i)] = kept++;
    }

    MNMesh poly;
    poly.VAlloc(n, true);
    poly.FAlloc(kept, true);
    poly.setNumVerts(n);
    poly.setNumFaces(kept);
    const ZugeTVector* points = mesh->GetControlPoints();
    for (int i = 0; i < n; ++i)
        poly.P(i) = Point3(float(points[i][0]), float(points[i][1]), float(points[i][2]));
    if (k > 3)
        poly.SetFlag(kPolyMeshNotTriangles);
    else
        poly.ClearFlag(kPolyMeshNotTriangles);

    // One scratch buffer serves geometry, UVs and colours. It holds the largest polygon, so no
    // copy below can run past its end.
    std::vector<int> corners(static_cast<std::size_t>(k));
    for (int i = 0; i < m; ++i) {
        int f = hostFace[std::size_t(i)];
        if (f < 0)
            continue;
        int first = mesh->GetPolygonVertexIndex(i), size = mesh->GetPolygonSize(i);
        std::copy(vertices + first, vertices + first + size, corners.begin());
        MNFace* face = poly.F(f);
        face->MakePoly(size, corners.data());
        // The numbers are indexed by scene polygon i, not by host face f. The face holds 16 bits,
        // so position 65536 would wrap to 0.
        if (numbers)
            face->SetMatID(static_cast<unsigned short>(numbers[i] & 0xFFFF));
        else if (materials.GetCount() > 0)
            face->SetMatID(0);
        face->smGroup = 1;
    }

    // Map channel 1: the UVs.
    bool uvMap = false;
    int uvCount = mesh->GetTextureUVCount();
    if (uvCount != 0 && mesh->GetTextureCount(0) != 0) {
        uvMap = true;
        // Two maps cover channels 0 and 1. The colour part below must not set the number again, or
        // channel 1 would no longer be counted.
        poly.SetMapNum(2);
        poly.InitMap(1);
        MNMap* map = poly.M(1);
        map->VAlloc(uvCount);
        map->FAlloc(kept);
        map->setNumVerts(uvCount);
        map->setNumFaces(kept);
        const ZugeTVector2* uvs = mesh->GetTextureUV();
        for (int u = 0; u < uvCount; ++u)
            *map->V(u) = Point3(float(uvs[u][0]), float(uvs[u][1]), 0.0f);
        int mode = mesh->GetTextureUVMappingMode();
        // By polygon vertex, the corners' UV indices read once per mesh
        // rather than looked up per corner.
        ZuMoxLayer* uvLayer = mesh->GetLayer(0);
        const ZuMoxLayerElementUV* byCorner = mode == Element::eByPolygonVertex && uvLayer ? uvLayer->GetUVs() : nullptr;
        // Corner UVs are read only through an index array; with any other reference mode no UV
        // faces are made.
        if (byCorner && byCorner->GetReferenceMode() != Element::eIndexToDirect)
            byCorner = nullptr;
        const int* uvIndex = byCorner ? byCorner->GetIndexArray().GetArray() : nullptr;
        int uvIndexCount = byCorner ? byCorner->GetIndexArray().GetCount() : 0;
        if (mode == Element::eByVertice || byCorner) {
            for (int i = 0; i < m; ++i) {
                int f = hostFace[std::size_t(i)];
                if (f < 0)
                    continue;
                int first = mesh->GetPolygonVertexIndex(i), size = mesh->GetPolygonSize(i);
                bool inside = true;
                for (int j = 0; inside && j < size; ++j) {
                    int at = first + j;
                    // By control point, the point's own number serves as the UV index. A corner
                    // past the end of the index array becomes -1 and fails the range test below.
                    int uv = mode == Element::eByVertice ? vertices[at] : at < uvIndexCount ? uvIndex[at] : -1;
                    corners[std::size_t(j)] = uv;
                    inside = uv >= 0 && uv < uvCount;
                }
                // One bad corner drops the UV face for the whole polygon, while its geometry face
                // stays.
                if (inside)
                    map->F(f)->MakePoly(size, corners.data());
            }
        }
    }

    // Map channels 0 and -2: the colours and their alpha, by control point.
    ZuMoxLayer* layer = mesh->GetLayer(0);
    const ZuMoxLayerElementColor* colours = layer ? layer->GetVertexColors() : nullptr;
    if (colours && colours->GetDirectArray().GetCount() > 0) {
        if (!uvMap)
            poly.SetMapNum(1);
        int mapping = colours->GetMappingMode();
        int reference = colours->GetReferenceMode();
        const ZuArrayTemplate<ZugeRGBAVector>& direct = colours->GetDirectArray();
        const ZuArrayTemplate<int>& index = colours->GetIndexArray();
        // The number of corners that can have a colour. It stays 0 for combinations not handled
        // here, and then no colour maps are made.
        int entries = 0;
        if (mapping == Element::eByVertice)
            entries = vertexCount;
        else if (mapping == Element::eByPolygonVertex && reference == Element::eIndexToDirect)
            entries = index.GetCount();
        if (entries > 0) {
            // Colours are stored at control point numbers, so the maps need at least n entries
            // even if fewer corners are listed.
            int size = std::max(entries, n);
            poly.InitMap(0);
            poly.InitMap(-2);
            MNMap* colourMap = poly.M(0);
            MNMap* alphaMap = poly.M(-2);
            for (MNMap* map : {colourMap, alphaMap}) {
                map->VAlloc(size);
                map->FAlloc(kept);
                map->setNumVerts(size);
                map->setNumFaces(kept);
                // White and full alpha are the defaults, and they remain wherever no valid colour
                // is found below.
                for (int v = 0; v < size; ++v)
                    *map->V(v) = Point3(1.0f, 1.0f, 1.0f);
            }
            // The position in the direct array of list entry p at control point c; -1 for none.
            auto directPosition = [&](int p, int c) {
                int at = -1;
                if (mapping == Element::eByVertice)
                    at = reference == Element::eIndexToDirect ? (c < index.GetCount() ? index[c] : -1) : c;
                else
                    at = index[p];
                return at >= 0 && at < direct.GetCount() ? at : -1;
            };
            int p = 0;
            for (int i = 0; i < m; ++i) {
                int first = mesh->GetPolygonVertexIndex(i), size = mesh->GetPolygonSize(i);
                int f = hostFace[std::size_t(i)];
                // The running corner number p moves on for dropped polygons too, as the index
                // array still lists their corners. After a dropped triangle at the start, the next
                // polygon begins at p = 3.
                for (int j = 0; j < size; ++j, ++p) {
                    if (f < 0 || p >= entries)
                        continue;
                    int c = vertices[first + j];
                    int at = directPosition(p, c);
                    if (at < 0)
                        continue;
                    // Corners that share a control point write to the same entry, so the last one
                    // wins: red from polygon 0 is replaced by blue from polygon 3.
                    const ZugeRGBAVector& colour = direct[at];
                    *colourMap->V(c) = Point3(float(colour[0]), float(colour[1]), float(colour[2]));
                    float a = float(colour[3]);
                    *alphaMap->V(c) = Point3(a, a, a);
                }
                if (f >= 0) {
                    // The colour faces use the same corner numbers as the geometry because the
                    // colours sit at control point numbers.
                    std::copy(vertices + first, vertices + first + size, corners.begin());
                    colourMap->F(f)->MakePoly(size, corners.data());
                    alphaMap->F(f)->MakePoly(size, corners.data());
                }
            }
        }
    }

    poly.buildNormals();
    HostObject* result = nullptr;
    if (TriangleObject* triangles = CreateNewTriObject()) {
        poly.OutToTri(triangles->GetMesh());
        hostNode->SetObjectRef(triangles);
        // The object is read back from the node, so the caller gets what the node now holds.
        result = hostNode->GetObjectRef();
        const ZuMoxLayerElementNormal* normalElement = mesh->GetNormalElement();
        const ZugeTVector* normals = mesh->GetNormals();
        // The smaller of the two counts keeps the loop within both the vertices and the stored
        // normals. Without a normal element it is 0, and the normals built above remain.
        int normalCount = normalElement ? std::min(n, normalElement->GetDirectArray().GetCount()) : 0;
        Mesh& out = triangles->GetMesh();
        for (int i = 0; normals && i < normalCount; ++i)
            out.setNormal(i, Point3(float(normals[i][0]), float(normals[i][1]), float(normals[i][2])).Normalize());
    }
    // Runs even if no triangle object was made. The list must keep its order, since the material
    // numbers on the faces are positions in it.
    CreateNodeMaterial(node, hostNode, materials);
    delete[] numbers;
    poly.ClearAndFree();
    return result;
}

}  // namespace moxsdk_2005_08_beta1
