// Meshes of the 3DS writer: vertices in the parent's space, triangles with
// smoothing masks, texture vertices, material groups, and meshes beyond the
// format's 16-bit counts written as several objects.

#include "formats/ZuMoxWriter3DS.h"

#include "base/ZuObjectName.h"
#include "base/ZugeMatrixMath.h"
#include "geometry/ZuGeometryFunctions.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxTexture.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSdkManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace moxsdk_2005_08_beta1 {

namespace {

using Element = ZuMoxLayerElement;
// The largest count a 16-bit field holds. It caps both the vertices and the faces of one written
// object, so the highest index is 65534 and the casts to std::uint16_t in PutPieces lose nothing.
constexpr int kLimit = 65535;

// The index array of an element in an index reference mode; null otherwise.
template <class E>
const ZuArrayTemplate<int>* IndicesOf(const E* element)
{
    if (!element)
        return nullptr;
    const int reference = element->GetReferenceMode();
    return reference == Element::eIndex || reference == Element::eIndexToDirect ? &element->GetIndexArray()
                                                                                 : nullptr;
}

// The entry of a polygon by the element's mapping: entry 0 for all same,
// the polygon's for by polygon, else the polygon's first control point's;
// -1 when the list lacks it.
template <class E>
int EntryOf(const E* element, int polygon, int firstPoint)
{
    const ZuArrayTemplate<int>* indices = IndicesOf(element);
    if (!indices)
        return -1;
    const int mode = element->GetMappingMode();
    const int at = mode == Element::eAllSame ? 0 : mode == Element::eByPolygon ? polygon : firstPoint;
    return at >= 0 && at < indices->GetCount() ? (*indices)[at] : -1;
}

// Compares component by component, not by angle, so both vectors need unit length: a normal of
// length 2 does not match a face direction of length 1.
bool SameDirection(const ZugeTVector& a, const ZugeTVector& b)
{
    return std::fabs(a[0] - b[0]) <= 1e-6 && std::fabs(a[1] - b[1]) <= 1e-6 && std::fabs(a[2] - b[2]) <= 1e-6;
}

}  // namespace

// The face pass of one mesh.
struct ZuMoxWriter3DS::MeshFaces
{
    // Corners are control point indices of the whole mesh; PutPieces renumbers them for a piece.
    // The group starts as the number from keys and becomes an index into groupNames at the end of
    // BuildMesh.
    struct Face
    {
        int a, b, c;
        std::uint32_t mask;
        int group;  // -1 without material output
    };
    std::vector<Face> faces;
    std::vector<ZugeTVector2> uvs;  // per control point
    // (material, first texture, second texture), the texture count for
    // none: sorted so that none comes last. Each holds the number it was
    // first met under, which the faces carry until the groups are counted.
    std::map<std::tuple<int, int, int>, int> keys;
    std::vector<ZuString> groupNames;
};

// Gives each polygon corner a control point of its own, so that UVs kept per corner can be kept
// per point, as the 3DS record needs them. Two quads sharing an edge go from 6 points to 8. The
// source is only read; null comes back without a source or when no mesh can be created.
ZuMoxMesh* ZuMoxWriter3DS::SplitPolygonVertices(ZuMoxMesh* source)
{
    ZuMoxMesh* mesh = source ? m_manager->CreateMesh() : nullptr;
    if (!mesh)
        return nullptr;
    // Everything but the polygons.
    mesh->CopyGeometry(*source);
    mesh->InitTextureUV(0);
    // BuildMesh asks for the mapping mode again after the split and, for by vertice, takes UV i
    // for point i. The loop below keeps that true by adding one UV with each new point.
    mesh->InitTextureUVIndices(Element::eByVertice);

    const int points = source->GetControlPointsCount();
    const ZugeTVector* p = source->GetControlPoints();
    ZuMoxLayer* layer0 = source->GetLayer(0);
    const ZuMoxLayerElementNormal* normalElement = layer0 ? layer0->GetNormals() : nullptr;
    const bool normals = normalElement && normalElement->GetMappingMode() == Element::eByVertice &&
                         normalElement->GetReferenceMode() == Element::eDirect &&
                         normalElement->GetDirectArray().GetCount() >= points;
    const ZugeTVector2* uvs = source->GetTextureUV();
    const int uvCount = source->GetTextureUVCount();
    const ZuMoxLayerElementMaterial* materials = layer0 ? layer0->GetMaterials() : nullptr;
    const ZuMoxLayerElementTexture* textures = layer0 ? layer0->GetTextures() : nullptr;
    auto byPolygon = [](const auto* element, int polygon) {
        return element && element->GetMappingMode() == Element::eByPolygon ? EntryOf(element, polygon, -1) : 0;
    };

    std::vector<ZugeTVector> newPoints, newNormals;
    for (int i = 0; i < source->GetPolygonCount(); ++i) {
        const int material = std::max(0, byPolygon(materials, i));
        const int texture = std::max(0, byPolygon(textures, i));
        bool swap = false;
        if (textures && textures->GetMappingMode() == Element::eByPolygon)
            if (ZuMoxTexture* t = source->GetTexture(texture, 0))
                swap = t->GetSwapUV();
        mesh->BeginPolygon(material, texture, -1);
        for (int j = 0; j < source->GetPolygonSize(i); ++j) {
            const int c = source->GetPolygonVertex(i, j);
            // A corner outside the control points is dropped before anything is stored, so points,
            // normals and UVs stay in step and one index serves all three. The polygon can end up
            // smaller, and BuildMesh passes over one with fewer than three corners.
            if (c < 0 || c >= points)
                continue;
            newPoints.push_back(p[c]);
            if (normals)
                newNormals.push_back(normalElement->GetDirectArray()[c]);
            mesh->AddPolygon(int(newPoints.size()) - 1, -1);
            const int u = source->GetTextureUVIndex(i, j);
            ZugeTVector2 uv = u >= 0 && u < uvCount && uvs ? uvs[u] : ZugeTVector2(0, 0);
            if (swap)
                uv = ZugeTVector2(uv[1], uv[0]);
            mesh->AddTextureUV(uv);
        }
        mesh->EndPolygon();
    }
    if (mesh->InitControlPoints(int(newPoints.size()))) {
        ZugeTVector* out = mesh->GetControlPoints();
        for (size_t i = 0; i < newPoints.size(); ++i)
            out[i] = newPoints[i];
    }
    if (normals && mesh->InitNormals(0)) {
        ZugeTVector* out = mesh->GetNormals();
        for (size_t i = 0; out && i < newNormals.size() && int(i) < mesh->GetControlPointsCount(); ++i)
            out[i] = newNormals[i];
    }
    return mesh;
}

// Walks the polygons once to collect faces, smoothing masks, UVs and material groups, then hands
// them to PutPieces. A null mesh, or one without polygons or points, is nothing to write and gives
// true. The mesh passed in can change on the way: it may take over the split geometry and gain a
// default material.
bool ZuMoxWriter3DS::BuildMesh(ZuMoxMesh* mesh, ZuMoxNode* node, const Values& values,
                               std::vector<ZuString>& pieces)
{
    if (!mesh)
        return true;
    const bool textureOutput = m_textureMapping && mesh->GetTextureCount(0) > 0;
    if (textureOutput && m_uvPerPolygon && mesh->GetTextureUVMappingMode() == Element::eByPolygonVertex)
        if (ZuMoxMesh* split = SplitPolygonVertices(mesh))
            *mesh = *split;
    // Read after the split, which replaces the mesh's contents: a count taken earlier would no
    // longer match the polygons.
    const int points = mesh->GetControlPointsCount();
    if (mesh->GetPolygonCount() == 0 || points == 0)
        return true;
    ++m_meshCounter;

    // A mesh with textures and no material gets a plain one.
    bool withMaterials = mesh->GetMaterialCount(0) > 0;
    if (!withMaterials && mesh->GetTextureCount(0) > 0) {
        if (ZuMoxMaterial* standard = m_manager->CreateMaterial("Default")) {
            standard->SetAmbient(ZugeTVector(0.588, 0.588, 0.588, 1.0));
            standard->SetDiffuse(ZugeTVector(0.588, 0.588, 0.588, 1.0));
            standard->SetSpecular(ZugeTVector(0, 0, 0, 1.0));
            mesh->AddMaterial(standard, 0);
            withMaterials = mesh->GetMaterialCount(0) > 0;
        }
    }
    const bool materialOutput = m_materials && withMaterials;
    const int materialCount = mesh->GetMaterialCount(0);
    const int textureCount = mesh->GetTextureCount(0);
    const bool twoTextures = mesh->GetLayerCountOfType(ZuMoxLayer::eTextures) > 1 && textureCount > 1;

    ZuMoxLayer* layer0 = mesh->GetLayer(0);
    ZuMoxLayer* layer1 = mesh->GetLayer(1);
    const ZugeTVector* p = mesh->GetControlPoints();
    const ZuMoxLayerElementNormal* normalElement = layer0 ? layer0->GetNormals() : nullptr;
    // Normals count only with one for every control point.
    const ZugeTVector* normals = normalElement && normalElement->GetMappingMode() == Element::eByVertice &&
                                         normalElement->GetReferenceMode() == Element::eDirect &&
                                         normalElement->GetDirectArray().GetCount() >= points
                                     ? normalElement->GetDirectArray().GetArray()
                                     : nullptr;
    const ZugeTVector2* uvArray = mesh->GetTextureUV();
    const int uvCount = mesh->GetTextureUVCount();
    auto uvAt = [&](int i) { return uvArray && i >= 0 && i < uvCount ? uvArray[i] : ZugeTVector2(0, 0); };

    MeshFaces pass;
    pass.uvs.assign(size_t(points), ZugeTVector2(0, 0));
    if (textureOutput && mesh->GetTextureUVMappingMode() == Element::eByVertice)
        for (int i = 0; i < points; ++i)
            pass.uvs[size_t(i)] = uvAt(i);
    const bool uvByPolygonVertex = mesh->GetTextureUVMappingMode() == Element::eByPolygonVertex;

    std::uint64_t running = 2;
    // Hands a flat face a single bit that its neighbours are unlikely to share. The bits go up in
    // steps of two: 4, 16, 64 up to 0x40000000, then 2, 8, 32 up to 0x80000000, then 4 again. That
    // makes 31 different masks before a repeat, and mask 1, which the other faces get, is not
    // among them. The 64-bit type lets the doubling pass 0x80000000 without wrapping, so the tests
    // can see it.
    auto flatMask = [&running]() {
        std::uint64_t mask = running * 2;
        if (mask > 0x80000000u)
            mask = 2;
        running = mask * 2;
        if (running > 0x80000000u)
            running = 2;
        return std::uint32_t(mask);
    };
    auto selects = [&](int t) { return t >= 0 && t < textureCount && mesh->GetTexture(t, 0); };

    std::vector<int> corners, triangles;
    // A polygon of n corners makes at most n - 2 faces.
    pass.faces.reserve(size_t(std::max(0, mesh->GetPolygonVertexCount() - 2 * mesh->GetPolygonCount())));
    for (int polygon = 0; polygon < mesh->GetPolygonCount(); ++polygon) {
        const int size = mesh->GetPolygonSize(polygon);
        // A polygon of fewer than three corners makes no face.
        if (size < 3)
            continue;
        corners.resize(size_t(size));
        bool valid = true;
        for (int j = 0; j < size && valid; ++j) {
            corners[size_t(j)] = mesh->GetPolygonVertex(polygon, j);
            valid = corners[size_t(j)] >= 0 && corners[size_t(j)] < points;
        }
        if (!valid)
            continue;
        triangles.resize(size_t(PolygonTriangleIndexCount(size)));
        const int count = BuildPolygonTriangleIndices(triangles.data(), size);
        // A control point holds one UV, so a point shared by several polygons keeps the UV of the
        // last one. A mesh that went through SplitPolygonVertices is mapped by vertice and got its
        // UVs above.
        if (uvByPolygonVertex)
            for (int j = 0; j < size; ++j)
                pass.uvs[size_t(corners[size_t(j)])] = uvAt(mesh->GetTextureUVIndex(polygon, j));

        std::tuple<int, int, int> key{0, textureCount, textureCount};
        int met = -1;
        if (materialOutput) {
            // Outside the materials, or without an index, material 0.
            int m = EntryOf(layer0 ? layer0->GetMaterials() : nullptr, polygon, corners[0]);
            if (m < 0 || m >= materialCount)
                m = 0;
            int t1 = 0, t2 = -1;
            if (textureOutput) {
                t1 = EntryOf(layer0 ? layer0->GetTextures() : nullptr, polygon, corners[0]);
                t2 = twoTextures && layer1 ? EntryOf(layer1->GetTextures(), polygon, corners[0]) : -1;
            }
            // A second texture without a first moves to first place, so a key with any texture has
            // one there. With 3 textures, material 1, no first and second texture 2 give (1, 2,
            // 3), where 3 stands for none.
            if (selects(t1))
                key = {m, t1, selects(t2) ? t2 : textureCount};
            else if (selects(t2))
                key = {m, t2, textureCount};
            else
                key = {m, textureCount, textureCount};
            // An existing key keeps its number, and a new one gets the count of keys so far. Three
            // polygons whose first and last keys are equal therefore get 0, 1, 0.
            met = pass.keys.emplace(key, int(pass.keys.size())).first->second;
        }
        for (int k = 0; k + 2 < count; k += 3) {
            const int a = corners[size_t(triangles[size_t(k)])];
            const int b = corners[size_t(triangles[size_t(k + 1)])];
            const int c = corners[size_t(triangles[size_t(k + 2)])];
            std::uint32_t mask = 1;
            if (normals) {
                ZugeTVector g = (p[c] - p[b]).CrossProduct(p[a] - p[b]);
                const double length = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
                // A triangle without area has no direction. Its g stays zero instead of becoming
                // NaN, matches no unit normal, and the face keeps mask 1.
                if (length > 0)
                    g = ZugeTVector(g[0] / length, g[1] / length, g[2] / length);
                // A face counts as flat when all three corner normals point along its own
                // direction. The other faces share mask 1, and faces with a common bit are shaded
                // as one smooth surface.
                if (SameDirection(g, normals[a]) && SameDirection(g, normals[b]) && SameDirection(g, normals[c]))
                    mask = flatMask();
            }
            pass.faces.push_back(MeshFaces::Face{a, b, c, mask, met});
        }
    }

    // Groups in the keys' order, each with its material, built once for
    // the mesh whatever its pieces.
    std::vector<int> number(pass.keys.size());
    int group = 0;
    for (const auto& [key, first] : pass.keys) {
        // Turns the number a key was first met under into its place in sorted order. If (1, 0, 2)
        // was met first and (0, 0, 2) second, number becomes {1, 0}, and the faces of the first
        // key move from group 0 to group 1.
        number[size_t(first)] = group++;
        auto [m, t1, t2] = key;
        sb3ds::Material* material = BuildMaterial(mesh, m, t1, t2);
        // A material that could not be built still adds an empty name, since groupNames is indexed
        // by group number and a gap would shift the later groups. The name is taken before the
        // release.
        pass.groupNames.push_back(material ? ZuString(material->name.c_str()) : ZuString(""));
        if (material) {
            sb3ds::PutMaterial(m_database, material);
            sb3ds::ReleaseMaterial(&material);
        }
    }
    for (MeshFaces::Face& face : pass.faces)
        if (face.group >= 0)
            face.group = number[size_t(face.group)];
    return PutPieces(mesh, node, values, pass, pieces);
}

// Writes the faces of the pass as one object, or as several when the points or faces exceed
// kLimit. The names used are appended to pieces in the order written. A failed sb3ds call returns
// early, leaving the pieces already put in the database.
bool ZuMoxWriter3DS::PutPieces(ZuMoxMesh* mesh, ZuMoxNode* node, const Values& values, MeshFaces& pass,
                               std::vector<ZuString>& pieces)
{
    const int points = mesh->GetControlPointsCount();
    const ZugeTVector* p = mesh->GetControlPoints();
    const size_t faceCount = pass.faces.size();

    // Vertices in the parent's space, turned Z up.
    double t[3] = {values.t[0], values.t[1], values.t[2]};
    double r[3] = {values.r[0], values.r[1], values.r[2]};
    double s[3] = {values.s[0], values.s[1], values.s[2]};
    double local[16];
    ZugeMatrixFromTRS(local, t, r, s);
    const ZugeTVector ct = ConvertPosition(values.t), cr = ConvertRotation(values.r), cs = ConvertScaling(values.s);
    double t2[3] = {ct[0], ct[1], ct[2]}, r2[3] = {cr[0], cr[1], cr[2]}, s2[3] = {cs[0], cs[1], cs[2]};
    double system[16];
    ZugeMatrixFromTRS(system, t2, r2, s2);
    std::array<float, 12> matrix;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 3; ++c)
            matrix[size_t(3 * row + c)] = float(system[4 * row + c]);
    // Applies the local transform in the scene's axes first and turns the result afterwards; the
    // turn takes (1, 2, 3) to (1, -3, 2).
    auto vertexOf = [&](int i) {
        double q[3] = {p[i][0], p[i][1], p[i][2]};
        ZugeMatrixTransformPoint(q, local, q);
        return sb3ds::Vec3{float(q[0]), float(-q[2]), float(q[1])};
    };

    const ZuString name = ZuCutUtf8(ShortName(node).Buffer(), 10);
    const bool whole = points <= kLimit && faceCount <= kLimit;
    // The faces of one piece, with their vertices numbered in first use.
    std::vector<int> stamp(whole ? 0 : size_t(points), -1), localIndex(whole ? 0 : size_t(points), 0);
    std::vector<int> vertices;
    size_t cursor = 0;
    int piece = 0;
    // The body runs at least once, so a mesh whose polygons made no face still gets its object.
    // Each round takes at least one face if any is left, as three vertices fit an empty piece, so
    // the loop ends.
    do {
        size_t end = faceCount;
        vertices.clear();
        if (whole) {
            vertices.resize(size_t(points));
            for (int i = 0; i < points; ++i)
                vertices[size_t(i)] = i;
        } else {
            end = cursor;
            while (end < faceCount && end - cursor < size_t(kLimit)) {
                const MeshFaces::Face& f = pass.faces[end];
                const int corner[3] = {f.a, f.b, f.c};
                int fresh = 0;
                // Counts the corners this piece does not have yet, each point once: a face (5, 5,
                // 9) with neither point present adds 2. The stamp holds the number of the piece
                // that last took a point, so nothing has to be reset between pieces.
                for (int k = 0; k < 3; ++k)
                    fresh += stamp[size_t(corner[k])] != piece && (k == 0 || corner[k] != corner[0]) &&
                             (k < 2 || corner[k] != corner[1]);
                // The face is left whole for the next piece. With 65534 vertices, one new vertex
                // still fits and two do not. Points on the seam are written in both pieces.
                if (vertices.size() + size_t(fresh) > size_t(kLimit))
                    break;
                for (int v : corner)
                    if (stamp[size_t(v)] != piece) {
                        stamp[size_t(v)] = piece;
                        localIndex[size_t(v)] = int(vertices.size());
                        vertices.push_back(v);
                    }
                ++end;
            }
        }
        const int pieceFaces = int(end - cursor);

        sb3ds::Mesh* record = nullptr;
        if (!sb3ds::InitMesh(&record, int(vertices.size()), pieceFaces, sb3ds::MeshAllArrays))
            return true;  // the pending error fails the save
        ZuString pieceName = name;
        // The first piece keeps the node's name; each later one asks m_names for another, so that
        // the objects can be told apart.
        if (piece > 0) {
            ZuObjectName next(name.Buffer());
            m_names.RenameToLength(next, 10);
            pieceName = next.GetCurrentName();
        }
        pieces.push_back(pieceName);
        record->name = pieceName.Buffer();
        record->matrix = matrix;
        record->hasTextureVertices = true;
        record->hasSmoothing = true;
        record->fastDisplay = true;
        for (size_t i = 0; i < vertices.size(); ++i) {
            record->vertices[i] = vertexOf(vertices[i]);
            const ZugeTVector2& uv = pass.uvs[size_t(vertices[i])];
            record->textureVertices[i] = sb3ds::Uv{float(uv[0]), float(uv[1])};
        }
        auto localOf = [&](int v) { return std::uint16_t(whole ? v : localIndex[size_t(v)]); };
        // The piece's groups in the mesh's group order.
        std::vector<int> groupFaces(pass.groupNames.size(), 0);
        for (size_t f = cursor; f < end; ++f) {
            const MeshFaces::Face& face = pass.faces[f];
            record->faces[f - cursor] = sb3ds::Face{localOf(face.a), localOf(face.b), localOf(face.c), 7};
            record->smoothing[f - cursor] = face.mask;
            if (face.group >= 0)
                ++groupFaces[size_t(face.group)];
        }
        // Groups without a face in this piece get no slot: counts {4, 0, 2} give slots {0, -1, 1}
        // and two groups. The count must be final before the group array is created.
        std::vector<int> slot(groupFaces.size(), -1);
        for (size_t g = 0; g < groupFaces.size(); ++g)
            if (groupFaces[g] > 0)
                slot[g] = record->groupCount++;
        if (record->groupCount > 0) {
            if (!sb3ds::InitMeshArrays(record, sb3ds::MeshMaterialGroups)) {
                sb3ds::ReleaseMesh(&record);
                return true;
            }
            for (size_t g = 0; g < groupFaces.size(); ++g)
                if (slot[g] >= 0) {
                    sb3ds::InitGroupFaces(record, slot[g], groupFaces[g]);
                    record->groups[size_t(slot[g])].name = pass.groupNames[g].Buffer();
                }
            // Holds the next free place in each group. Face numbers count from the start of the
            // piece, so mesh face 70000 in a piece starting at 65535 is stored as 4465.
            std::vector<int> filled(groupFaces.size(), 0);
            for (size_t f = cursor; f < end; ++f)
                if (int g = pass.faces[f].group; g >= 0)
                    record->groups[size_t(slot[size_t(g)])].faces[size_t(filled[size_t(g)]++)] =
                        std::uint16_t(f - cursor);
        }
        sb3ds::PutMesh(m_database, record);
        sb3ds::ReleaseMesh(&record);
        cursor = end;
        ++piece;
    } while (cursor < faceCount);

    if (piece > 1) {
        m_statusText += "Mesh \"";
        m_statusText += name;
        m_statusText += "\" has ";
        m_statusText += points;
        m_statusText += " vertices and ";
        m_statusText += int(faceCount);
        m_statusText += " faces; it is written as ";
        m_statusText += piece;
        m_statusText += " objects.\n";
    }
    return true;
}

}  // namespace moxsdk_2005_08_beta1
