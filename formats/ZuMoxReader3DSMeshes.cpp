// Materials, textures and meshes of a 3DS read.

#include "formats/ZuMoxReader3DS.h"

#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "geometry/ZuMoxArrayGrowth.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxTexture.h"
#include "scene/ZuMoxObject.h"
#include "scene/ZuMoxSdkManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace moxsdk_2005_08_beta1 {

namespace {

using Element = ZuMoxLayerElement;

// A map's placement, wrap and blend as the texture's settings.
void ApplyMap(ZuMoxTexture* texture, const sb3ds::TextureMap& map, bool first)
{
    const double s = map.strength, su = map.uScale, sv = map.vScale, ou = map.uOffset, ov = map.vOffset;
    const double r = map.rotation;
    // The map's strength becomes the texture's alpha as it is. Only a material's first map also
    // sets the material mode: 1 at full strength, 0 for anything weaker, so a strength of 0.6
    // gives alpha 0.6 and mode 0.
    texture->SetDefaultAlpha(s);
    if (first)
        texture->SetMaterialMode(s >= 1.0 ? 1 : 0);
    texture->SetBlendMode(0);
    if (r == 0) {
        // Scaling is about the centre of the map: the u part works out to 0.5 - su * (ou + 0.5),
        // so scale 2 without an offset moves by -0.5. The v offset counts the other way.
        texture->SetTranslationUV(((1 - 1 / su) * 0.5 + ou) * -su, ((1 - 1 / sv) * 0.5 - ov) * -sv);
    } else {
        // The same centred translation as above, but taken before the final 0.5 is added, so that
        // it can be turned about the centre by -r first. With r going to 0 both branches give the
        // same result, and they must be changed together.
        const double t[3] = {-su * (ou + 0.5), -sv * (0.5 - ov), 0};
        double turn[16], turned[3];
        ZugeMatrixIdentity(turn);
        ZugeEulerXYZToMatrix(turn, 0, 0, -r);
        ZugeMatrixRotateVector(turned, turn, t);
        texture->SetTranslationUV(turned[0] + 0.5, turned[1] + 0.5);
        texture->SetRotationUVW(0, 0, -r);
    }
    texture->SetScaleUV(su, sv);
    if (map.tiling == sb3ds::TilingTile)
        texture->SetWrapMode(0, 0);
    else
        texture->SetWrapMode(1, 1);
}

// Positions in a fresh mesh's layer-0 lists, each object looked up once:
// the container's own additions scan the whole list for every call. The
// mesh is in no scene yet, so an append is all an addition does.
template <class Object>
class LayerIndex
{
public:
    // Keeps a reference to the layer's own list, so the layer element must outlive the index.
    // Nothing else may add to or reorder the list meanwhile, or the stored positions go stale.
    explicit LayerIndex(ZuArrayTemplate<Object*>& direct) : m_direct(direct) {}
    int Of(Object* object)
    {
        // The -1 only fills the slot until the object has its place in the list. A second call
        // with the same object finds the entry made and returns the stored position without
        // touching the list.
        auto [at, made] = m_index.try_emplace(object, -1);
        if (made) {
            if (!ZuReserveGrowth(m_direct, m_direct.GetCount() + 1))
                throw std::bad_alloc();
            at->second = m_direct.Add(object);
        }
        return at->second;
    }

private:
    ZuArrayTemplate<Object*>& m_direct;
    ZuHeapHashMap<const void*, int> m_index;
};

}  // namespace

bool ZuMoxReader3DS::ConvertMaterials()
{
    // Materials and texture pairs run parallel to the material records: number i means the same
    // material in all three, which ConvertMesh relies on when it looks a group's material up by
    // name. Slots not reached stay null.
    const size_t n = m_materialRecords.records.size();
    m_materials.assign(n, nullptr);
    m_texturePairs.assign(n, TexturePair{});
    // Texture names taken: the manager's, and then this read's.
    ZuMoxNameSet textureNames;
    for (int i = 0; i < m_manager->GetTextureCount(); ++i)
        if (ZuMoxTexture* texture = m_manager->GetTexture(i))
            textureNames.Add(texture->GetName());
    auto makeTexture = [&](const sb3ds::Text& file, const ZuString& repeatName) -> ZuMoxTexture* {
        // Names are compared with their prefix, as GetName returns them for the set. A file
        // already in use gets the name made from the material number: "brick.tga" in material 3
        // becomes "brick.tga-3", or "brick.tga-3.2" as its second map.
        const bool taken = textureNames.Contains(MakeObjectName("Texture::", file.c_str()));
        ZuMoxTexture* texture = m_manager->CreateTexture(taken ? repeatName.Buffer() : file.c_str());
        // A texture that cannot be made does not end the read. The message goes to the status
        // text, and the null left in the pair makes the later steps pass over it.
        if (!texture) {
            m_statusText += "Unable to load texture file: ";
            m_statusText += file.c_str();
            m_statusText += " .\n";
            return nullptr;
        }
        texture->SetFileName(file.c_str());
        // The name is read back from the texture and entered for the next lookups. Only a new name
        // that the set cannot take counts as out of memory.
        if (textureNames.Find(texture->GetName()) < 0 && !textureNames.Add(texture->GetName()))
            throw std::bad_alloc();
        return texture;
    };

    for (size_t i = 0; i < n; ++i) {
        const sb3ds::Material& record = *m_materialRecords.records[i];
        ZuMoxMaterial* material = m_manager->CreateMaterial(record.name.c_str());
        if (!material)
            return false;
        m_materials[i] = material;
        TexturePair& pair = m_texturePairs[i];
        // The second map is looked at only when the first names a file. A first texture that
        // failed to load does not stop the second from being made.
        if (m_flags.textureMapping && !record.maps[0].fileName.empty()) {
            const sb3ds::Text& first = record.maps[0].fileName;
            pair.first = makeTexture(first, ZuString(first.c_str()) + "-" + int(i));
            const sb3ds::Text& second = record.maps[1].fileName;
            if (!second.empty())
                pair.second = makeTexture(second, ZuString(second.c_str()) + "-" + int(i) + ".2");
        }

        const sb3ds::Rgb& a = record.ambient;
        const sb3ds::Rgb& d = record.diffuse;
        const sb3ds::Rgb& s = record.specular;
        // The strength is scaled by 4/3, so 0.75 gives the specular colour at full, and a larger
        // strength goes beyond the record's colour. It is not clamped, unlike the shininess below.
        const double strength = double(record.shininessStrength) * 1.3333333333333333;
        // Doubled and then capped at 1: 0.3 becomes 0.6, while 0.5 and more all end at 1.
        const double shininess = 2.0 * record.shininess;
        const double glow = record.selfIllumination;
        material->SetAmbient(ZugeRGBVector(a.r, a.g, a.b));
        material->SetDiffuse(ZugeRGBVector(d.r, d.g, d.b));
        material->SetSpecular(ZugeRGBVector(s.r * strength, s.g * strength, s.b * strength));
        material->SetShininess(shininess > 1.0 ? 1.0 : shininess);
        // Self-illumination tints with the diffuse colour: 0.5 on a diffuse of (1, 0.5, 0) emits
        // (0.5, 0.25, 0).
        material->SetEmissive(ZugeRGBVector(glow * d.r, glow * d.g, glow * d.b));
        material->SetOpacity(1.0 - double(record.transparency));
        if (pair.first)
            ApplyMap(pair.first, record.maps[0], true);
        if (pair.second)
            ApplyMap(pair.second, record.maps[1], false);
    }
    return true;
}

// Splits the vertices by smoothing group, fills the layers with the materials and textures of the
// groups, then adds the polygons and normals. Needs ConvertMaterials to have run when materials
// are on. False when the mesh or a list refuses to grow; the mesh is then left half filled.
bool ZuMoxReader3DS::ConvertMesh(const sb3ds::Mesh& record, ZuMoxMesh* mesh)
{
    const int vertexCount = int(record.vertices.size());
    const int faceCount = int(record.faces.size());
    // A face with a corner beyond the vertex list is passed over by every loop below. The loops
    // must agree on this, since each indexes by the corners without a further check.
    auto valid = [vertexCount](const sb3ds::Face& f) {
        return f.a < vertexCount && f.b < vertexCount && f.c < vertexCount;
    };
    auto maskOf = [&record](int f) -> std::uint32_t {
        return size_t(f) < record.smoothing.size() ? record.smoothing[size_t(f)] : 0u;
    };

    // The split by smoothing group. Entry e is control point e; the entries
    // of one vertex form a chain in the order they were made, headed by the
    // entry of the vertex's own number, so "the first entry of a vertex
    // that matches" is a walk of at most 33 entries.
    struct Entry
    {
        int vertex;
        std::uint32_t mask;
        int next;
    };
    // The first vertexCount entries are the vertices themselves, with vertex -1 until a face uses
    // them. Splits are appended behind, so control point numbers below vertexCount stay equal to
    // the vertex numbers.
    ZuHeapVector<Entry> entries(size_t(vertexCount), Entry{-1, 0, -1});
    ZuHeapVector<int> tails;
    // Two masks match when they share a group, or when both are 0: faces without any group are
    // smoothed with one another but not with grouped faces.
    auto matches = [](std::uint32_t mask, std::uint32_t g) { return (mask & g) != 0 || (g == 0 && mask == 0); };
    auto firstMatch = [&](int v, std::uint32_t g) {
        if (entries[size_t(v)].vertex < 0)
            return -1;
        for (int e = v; e >= 0; e = entries[size_t(e)].next)
            if (matches(entries[size_t(e)].mask, g))
                return e;
        return -1;
    };
    const bool split = record.hasSmoothing && m_flags.smoothGroup;
    if (split) {
        tails.assign(size_t(vertexCount), -1);
        for (int f = 0; f < faceCount; ++f) {
            const sb3ds::Face& face = record.faces[size_t(f)];
            if (!valid(face))
                continue;
            const std::uint32_t g = maskOf(f);
            for (int v : {int(face.a), int(face.b), int(face.c)}) {
                Entry& own = entries[size_t(v)];
                if (own.vertex < 0) {
                    own.vertex = v;
                    own.mask = g;
                    tails[size_t(v)] = v;
                } else if (int e = firstMatch(v, g); e >= 0) {
                    // Widening the mask can draw in groups that already have an entry. With 8
                    // vertices and masks 1, 2, 3 at vertex 5, entry 5 takes 1, entry 8 takes 2,
                    // then 3 matches entry 5. The polygon pass then finds entry 5 for mask 2 as
                    // well, and entry 8 stays unused.
                    entries[size_t(e)].mask |= g;
                } else {
                    int made = int(entries.size());
                    // Growing the list may move it, so the reference "own" must not be used after
                    // this line.
                    entries.push_back(Entry{v, g, -1});
                    entries[size_t(tails[size_t(v)])].next = made;
                    tails[size_t(v)] = made;
                }
            }
        }
    }

    if (!mesh->InitControlPoints(int(entries.size())) || !mesh->InitNormals(0))
        return false;
    mesh->InitMaterialIndices(Element::eByPolygon);
    mesh->InitTextureIndices(Element::eByPolygon);
    mesh->InitTextureUVIndices(Element::eByPolygonVertex);
    ZuMoxLayer* layer0 = mesh->GetLayer(0);
    if (!layer0 || !layer0->GetMaterials() || !layer0->GetTextures() || !layer0->GetUVs())
        return false;

    double matrix[16];
    ZugeMatrixIdentity(matrix);
    // The record holds four rows of three: the three axes and the origin. They fill the first
    // three columns, and the last column stays that of the identity.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            matrix[4 * r + c] = record.matrix[size_t(3 * r + c)];
    const double det = matrix[0] * (matrix[5] * matrix[10] - matrix[6] * matrix[9]) -
                       matrix[1] * (matrix[4] * matrix[10] - matrix[6] * matrix[8]) +
                       matrix[2] * (matrix[4] * matrix[9] - matrix[5] * matrix[8]);
    // A matrix that is not finite counts as degenerate too.
    if (!(std::fabs(det) >= 1e-6))
        ZugeMatrixIdentity(matrix);
    // The axes of a file may be sheared: the orthogonal inverse would
    // misplace every point.
    ZugeAffineMatrixInverseGeneral(matrix, matrix);

    // Per face: material index, first and second texture index.
    struct FaceIndices
    {
        // Index 0 is also what a face in no group gets, and a face whose group names an unknown
        // material.
        int material = 0, first = 0, second = 0;
    };
    ZuHeapVector<FaceIndices> faceIndices(static_cast<size_t>(faceCount));
    LayerIndex<ZuMoxMaterial> materialIndex(layer0->GetMaterials()->GetDirectArray());
    LayerIndex<ZuMoxTexture> textureIndex(layer0->GetTextures()->GetDirectArray());
    bool secondLayer = false;
    for (const sb3ds::MaterialGroup& group : record.groups) {
        FaceIndices indices;
        int k = m_flags.materials ? m_materialRecords.Find(group.name.c_str()) : -1;
        ZuMoxMaterial* material = k >= 0 && size_t(k) < m_materials.size() ? m_materials[size_t(k)] : nullptr;
        if (material) {
            indices.material = materialIndex.Of(material);
            const TexturePair& pair = m_texturePairs[size_t(k)];
            if (record.hasTextureVertices && m_flags.textureMapping &&
                !m_materialRecords.records[size_t(k)]->maps[0].fileName.empty()) {
                // The first texture is entered before the second, so when both exist the second's
                // index is at least 1, and 0 can stand for "no second texture" in the polygon
                // loop.
                indices.first = pair.first ? textureIndex.Of(pair.first) : 0;
                if (pair.second) {
                    indices.second = textureIndex.Of(pair.second);
                    secondLayer = true;
                }
            }
        }
        // A face listed in several groups takes the indices of the last one. Face numbers beyond
        // the face list are ignored.
        for (std::uint16_t f : group.faces)
            if (f < faceCount)
                faceIndices[f] = indices;
    }

    ZuMoxLayer* layer1 = nullptr;
    if (secondLayer) {
        // The second layer exists only when some group has a second texture. Elements the layer
        // already has are kept as they are; the missing ones are made with index lists that the
        // polygon loop fills.
        if (mesh->GetLayerCount() < 2 && mesh->CreateLayer() < 0)
            return false;
        layer1 = mesh->GetLayer(1);
        if (!layer1)
            return false;
        if (!layer1->GetMaterials()) {
            ZuMoxLayerElementMaterial* e = layer1->GetOrCreateMaterials();
            if (!e)
                return false;
            e->SetMappingMode(Element::eByPolygon);
            e->SetReferenceMode(Element::eIndexToDirect);
        }
        if (!layer1->GetUVs()) {
            ZuMoxLayerElementUV* e = layer1->GetOrCreateUVs();
            if (!e)
                return false;
            e->SetMappingMode(Element::eByPolygonVertex);
            e->SetReferenceMode(Element::eIndexToDirect);
        }
        if (!layer1->GetTextures()) {
            ZuMoxLayerElementTexture* e = layer1->GetOrCreateTextures();
            if (!e)
                return false;
            e->SetMappingMode(Element::eByPolygon);
            e->SetReferenceMode(Element::eIndexToDirect);
            e->SetBlendMode(1);
            e->SetAlpha(1.0);
        }
    }

    // The vertices some valid face uses: only they get a texture coordinate.
    int highest = -1;
    // Coordinates are kept per vertex, not per control point: the list ends at the highest vertex
    // used, and split points of a vertex share its coordinate. A vertex without one in the file
    // gets (0, 0).
    ZuHeapVector<std::uint8_t> usedVertex(size_t(vertexCount), 0);
    for (const sb3ds::Face& face : record.faces)
        if (valid(face)) {
            highest = std::max({highest, int(face.a), int(face.b), int(face.c)});
            usedVertex[face.a] = usedVertex[face.b] = usedVertex[face.c] = 1;
        }
    ZuArrayTemplate<ZugeTVector2>& uvs = layer0->GetUVs()->GetDirectArray();
    if (highest >= 0 && !ZuResizeGrowth(uvs, highest + 1))
        return false;
    const size_t textureVertexCount = record.hasTextureVertices ? record.textureVertices.size() : 0;
    for (int v = 0; v <= highest; ++v)
        if (usedVertex[size_t(v)])
            uvs[v] = size_t(v) < textureVertexCount
                         ? ZugeTVector2(record.textureVertices[size_t(v)].u, record.textureVertices[size_t(v)].v)
                         : ZugeTVector2(0, 0);
    if (!mesh->ReservePolygons(faceCount, 3 * faceCount))
        return false;

    ZugeTVector* points = mesh->GetControlPoints();
    ZugeTVector* normals = mesh->GetNormals();
    if (!points || !normals)
        return false;
    // Each vertex placed once: through the inverse, scaled, axes changed;
    // each control point a face uses takes its vertex's place after the faces.
    const double unit = m_flags.createReferenceNode ? 1.0 : m_unitFactor;
    ZuHeapVector<ZugeTVector> placed(static_cast<size_t>(vertexCount));
    for (int v = 0; v < vertexCount; ++v) {
        const sb3ds::Vec3& in = record.vertices[size_t(v)];
        double p[3] = {in.x, in.y, in.z};
        ZugeMatrixTransformPoint(p, matrix, p);
        for (double& x : p)
            x *= unit;
        // The file's z axis becomes the scene's y axis and its y axis the negative z: (1, 2, 3) is
        // placed at (1, 3, -2), before units.
        placed[size_t(v)] = ZugeTVector(p[0], p[2], -p[1], 1.0);
    }
    ZuHeapVector<std::uint8_t> usedPoint(entries.size(), 0);
    for (int f = 0; f < faceCount; ++f) {
        const sb3ds::Face& face = record.faces[size_t(f)];
        if (!valid(face))
            continue;
        const FaceIndices& indices = faceIndices[size_t(f)];
        const int material = m_flags.materials && indices.material >= 0 ? indices.material : 0;
        const int texture = m_flags.textureMapping && indices.first >= 0 ? indices.first : 0;
        const bool second = m_flags.textureMapping && indices.second > 0;
        // With two textures the second goes to layer 0 and the first moves to layer 1: first 0 and
        // second 1 give texture0 = 1 and texture1 = 0. With one texture, layer 1 gets index 0.
        const int texture0 = second ? indices.second : texture;
        const int texture1 = second ? texture : 0;
        // BeginPolygon's outcome is read from the polygon count. The number is also the slot in
        // layer 1's index lists, which grow in step with the polygons, invalid faces taking no
        // slot.
        const int polygon = mesh->GetPolygonCount();
        mesh->BeginPolygon(material, texture0, -1);
        if (mesh->GetPolygonCount() != polygon + 1)
            return false;
        if (layer1) {
            ZuArrayTemplate<int>& materials = layer1->GetMaterials()->GetIndexArray();
            ZuArrayTemplate<int>& textures = layer1->GetTextures()->GetIndexArray();
            if (!ZuResizeGrowth(materials, polygon + 1) || !ZuResizeGrowth(textures, polygon + 1))
                return false;
            materials[polygon] = material;
            textures[polygon] = texture1;
        }
        const std::uint32_t g = maskOf(f);
        int corner[3];
        int k = 0;
        for (int v : {int(face.a), int(face.b), int(face.c)}) {
            int c = v;
            if (split) {
                // Looked up again because the masks have grown since the first pass. Every valid
                // face finds an entry here, as masks only gain groups.
                int e = firstMatch(v, g);
                c = e >= 0 ? e : v;
            }
            usedPoint[size_t(c)] = 1;
            corner[k++] = c;
            // The control point and the texture coordinate are given apart: a split corner has its
            // own point c but the coordinate of its vertex v.
            if (mesh->AddPolygon(c, v) < 0)
                return false;
        }
        mesh->EndPolygon();
        // Normals weighted by face area, shared by the faces of a group.
        const ZugeTVector& p0 = placed[face.a];
        const ZugeTVector& p1 = placed[face.b];
        const ZugeTVector& p2 = placed[face.c];
        // Taken from the placed points, so the normal is already in scene axes. Corners (0,0,0),
        // (1,0,0), (0,1,0) give (0,0,1); the cross product's length is twice the area.
        const ZugeTVector n = (p2 - p1).CrossProduct(p0 - p1);
        for (int c : corner)
            for (int i = 0; i < 3; ++i)
                normals[c][i] += n[i];
    }
    for (size_t c = 0; c < entries.size(); ++c)
        if (usedPoint[c])
            points[c] = placed[c < size_t(vertexCount) ? c : size_t(entries[c].vertex)];
    // Layer 1 shares layer 0's texture coordinates; copied once, at the end,
    // as they stand after the last face.
    if (layer1) {
        ZuMoxLayerElementUV* uv1 = layer1->GetUVs();
        if (uv1->GetMappingMode() == Element::eByPolygonVertex && uv1->GetReferenceMode() == Element::eIndexToDirect &&
            !uv1->CopyFrom(*layer0->GetUVs()))
            return false;
    }

    for (int i = 0; i < mesh->GetControlPointsCount(); ++i) {
        ZugeTVector& n = normals[i];
        double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Points without a face, or with flat faces only, keep a zero normal rather than being
        // divided by zero.
        if (length > 0)
            for (int c = 0; c < 3; ++c)
                n[c] /= length;
    }
    return true;
}

}  // namespace moxsdk_2005_08_beta1
