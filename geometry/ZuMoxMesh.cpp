/*
 * Builds, reads and copies a polygon mesh held in two tables: one record per polygon with its
 * first position and size, and one flat list of control point indices. BeginPolygon opens a record
 * and AddPolygon appends to the last one, so a polygon has to be finished before the next begins.
 * Material, texture and UV indices live in elements of layer 0 and are kept in step with these
 * tables while building. Normals can be averaged from the polygons, either to be stored or to test
 * the winding of those already there.
 */
#include "geometry/ZuMoxMesh.h"

#include <climits>

namespace moxsdk_2005_08_beta1 {

namespace {

using Element = ZuMoxLayerElement;

// An element whose index array BeginPolygon fills: one index per polygon.
template <class E>
E* PerPolygon(E* element)
{
    // Null for any other mapping or reference mode, which makes BeginPolygon leave that element
    // alone.
    if (!element || element->GetMappingMode() != Element::eByPolygon)
        return nullptr;
    int reference = element->GetReferenceMode();
    return reference == Element::eIndex || reference == Element::eIndexToDirect ? element : nullptr;
}

// The index array of an element addressed by index, else null.
template <class E>
int* IndicesOf(const E* element)
{
    if (!element)
        return nullptr;
    int reference = element->GetReferenceMode();
    return reference == Element::eIndex || reference == Element::eIndexToDirect
               ? element->GetIndexArray().GetArray()
               : nullptr;
}

// Room for one more item; the test is inline, the growth is not.
inline bool RoomForOne(ZuArrayCore& array)
{
    // The INT_MAX test keeps count + 1 from overflowing.
    int count = array.GetCount();
    return count < array.GetCapacity() || (count < INT_MAX && ZuReserveGrowth(array, count + 1));
}

// Stores value at the last of count places, the array sized to count; the
// caller made room for count items. An array in step with its table (one
// short) just takes the value.
inline void StoreLast(ZuArrayTemplate<int>& indices, int count, int value)
{
    // With count 5, an array of 4 just appends. An array of 2 that fell behind is first sized to 5
    // and then takes the value at position 4, so the value still lines up with its polygon or
    // vertex.
    if (indices.GetCount() == count - 1)
        indices.Add(value);
    else if (ZuResizeGrowth(indices, count))
        indices[count - 1] = value;
}

// Layer 0, made when the mesh has none.
inline ZuMoxLayer* Layer0(ZuMoxMesh& mesh)
{
    ZuMoxLayer* layer = mesh.GetLayer(0);
    return layer ? layer : mesh.GetOrCreateLayer0();
}

} // namespace

int ZuMoxControlPointSplitLists::GetEntryCount(int controlPoint) const
{
    if (controlPoint < 0 || controlPoint >= GetListCount())
        return 0;
    // The starts hold one entry more than there are lists. Starts of 0, 2, 2, 5 give point 0 two
    // entries, point 1 none and point 2 three.
    return m_starts[controlPoint + 1] - m_starts[controlPoint];
}

void ZuMoxControlPointSplitLists::Clear()
{
    m_starts.Clear();
    m_entries.Clear();
    m_splitCount = 0;
}

ZuMoxMesh::ZuMoxMesh(ZuMoxSdkManager* manager) : ZuMoxGeometry(manager), m_polygons(256), m_vertices(1024)
{
}

ZuMoxMesh::~ZuMoxMesh() = default;

ZuString ZuMoxMesh::GetTypeName() const
{
    return ZuString("Mesh");
}

// Building

void ZuMoxMesh::BeginPolygon(int material, int texture, int group)
{
    // Opens an empty polygon that later AddPolygon calls fill. When memory is refused the polygon
    // count stays as it was, which is how a caller can tell.
    int count = m_polygons.GetCount();
    if (!RoomForOne(m_polygons))
        return;
    ZuMoxLayerElementMaterial* materials = nullptr;
    ZuMoxLayerElementTexture* textures = nullptr;
    if (ZuMoxLayer* layer = Layer0(*this)) {
        // Only the first polygon makes the elements, and then unmapped.
        if (count == 0 && material != -1)
            layer->GetOrCreateMaterials();
        if (count == 0 && texture != -1)
            layer->GetOrCreateTextures();
        // A per-polygon element takes a value for each polygon begun, -1 included, so that entry n
        // belongs to polygon n.
        materials = PerPolygon(layer->GetMaterials());
        textures = PerPolygon(layer->GetTextures());
        // Room in every array before any changes.
        if ((materials && !ZuReserveGrowth(materials->GetIndexArray(), count + 1)) ||
            (textures && !ZuReserveGrowth(textures->GetIndexArray(), count + 1)))
            return;
    }
    // The polygon starts where the vertex table ends now. Its vertices must be contiguous, which
    // is why only the last polygon can grow.
    m_polygons.Add(ZuMoxPolygon{m_vertices.GetCount(), 0, group});
    if (materials)
        StoreLast(materials->GetIndexArray(), count + 1, material);
    if (textures)
        StoreLast(textures->GetIndexArray(), count + 1, texture);
}

// Appends one vertex to the last polygon and answers that polygon's new size: the third call after
// BeginPolygon returns 3. Answers 0 when no polygon was begun and -1 when memory refuses.
int ZuMoxMesh::AddPolygon(int index, int uvIndex)
{
    int polygons = m_polygons.GetCount();
    if (polygons == 0)
        return 0;
    int count = m_vertices.GetCount();
    if (!RoomForOne(m_vertices))
        return -1;
    ZuMoxLayerElementUV* uvs = nullptr;
    // With -1 the UV indices are not touched; they fall behind the vertex table until a later
    // vertex with a UV index brings them level.
    if (uvIndex != -1) {
        ZuMoxLayer* layer = Layer0(*this);
        ZuMoxLayerElementUV* element = layer ? layer->GetUVs() : nullptr;
        if (layer && !element)
            element = layer->GetOrCreateUVs();
        if (element && element->GetMappingMode() == Element::eByPolygonVertex &&
            element->GetReferenceMode() == Element::eIndexToDirect) {
            // Reserved before the vertex is added, so a refusal leaves the vertex table and the
            // polygon's size unchanged.
            if (!ZuReserveGrowth(element->GetIndexArray(), count + 1))
                return -1;
            uvs = element;
        }
    }
    m_vertices.Add(index);
    // The new vertex is at position count, so its UV index has to land at the same position.
    if (uvs)
        StoreLast(uvs->GetIndexArray(), count + 1, uvIndex);
    return ++m_polygons[polygons - 1].mSize;
}

bool ZuMoxMesh::ReservePolygons(int polygons, int vertices)
{
    // When room for the polygons is refused, room for the vertices is not asked for.
    return ZuReserveGrowth(m_polygons, polygons) && ZuReserveGrowth(m_vertices, vertices);
}

// Reading

const ZuMoxPolygon* ZuMoxMesh::Polygon(int polygon) const
{
    return m_polygons.IsValidIndex(polygon) ? &m_polygons[polygon] : nullptr;
}

// Turns a polygon and a corner into a position in the flat vertex table: a polygon starting at 4
// has its corner 2 at position 6. Per-corner UV indices use the same position. The last test
// covers a record that reaches past the table's end.
int ZuMoxMesh::VertexPosition(int polygon, int position) const
{
    const ZuMoxPolygon* p = Polygon(polygon);
    if (!p || position < 0 || position >= p->mSize)
        return -1;
    int at = p->mFirst + position;
    return at < m_vertices.GetCount() ? at : -1;
}

int ZuMoxMesh::GetPolygonSize(int polygon) const
{
    const ZuMoxPolygon* p = Polygon(polygon);
    return p ? p->mSize : -1;
}

// Answers where the polygon starts in the vertex table, not a control point; GetPolygonVertex
// gives the control point.
int ZuMoxMesh::GetPolygonVertexIndex(int polygon) const
{
    const ZuMoxPolygon* p = Polygon(polygon);
    return p ? p->mFirst : -1;
}

int ZuMoxMesh::GetPolygonVertex(int polygon, int position) const
{
    int at = VertexPosition(polygon, position);
    return at < 0 ? -1 : m_vertices[at];
}

// A stored group may itself be -1, so that answer does not prove the polygon is out of range.
int ZuMoxMesh::GetPolygonGroup(int polygon) const
{
    const ZuMoxPolygon* p = Polygon(polygon);
    return p ? p->mGroup : -1;
}

void ZuMoxMesh::SetPolygonGroup(int polygon, int group)
{
    if (m_polygons.IsValidIndex(polygon))
        m_polygons[polygon].mGroup = group;
}

void ZuMoxMesh::GetPolygonVertexNormal(int polygon, int position, ZugeTVector& normal) const
{
    // The caller's vector stays as it was when the corner, the element or the entry does not
    // exist.
    int at = VertexPosition(polygon, position);
    ZuMoxLayerElementNormal* element = GetNormalElement();
    if (at < 0 || !element)
        return;
    // One normal per control point is read through the vertex's point.
    int entry = element->GetMappingMode() == Element::eByVertice ? m_vertices[at] : at;
    const ZuArrayTemplate<ZugeTVector>& normals = element->GetDirectArray();
    if (entry >= 0 && entry < normals.GetCount())
        normal = normals[entry];
}

// UVs

int ZuMoxMesh::InitTextureUV(int count)
{
    // Answers the number of UVs now held, so 0 means either that none were asked for or that the
    // room was refused. The index array and the modes are not changed here.
    ZuMoxLayer* layer = GetOrCreateLayer0();
    ZuMoxLayerElementUV* uvs = layer ? layer->GetOrCreateUVs() : nullptr;
    if (!uvs)
        return 0;
    ZuArrayTemplate<ZugeTVector2>& direct = uvs->GetDirectArray();
    direct.ResetCount();
    if (count > 0 && !ZuResizeGrowth(direct, count))
        return 0;
    return direct.GetCount();
}

// The pointer leads into the array itself, so it may go stale once AddTextureUV or InitTextureUV
// makes the array grow.
ZugeTVector2* ZuMoxMesh::GetTextureUV() const
{
    ZuMoxLayer* layer = GetLayer(0);
    ZuMoxLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
    return uvs ? uvs->GetDirectArray().GetArray() : nullptr;
}

int ZuMoxMesh::GetTextureUVCount() const
{
    ZuMoxLayer* layer = GetLayer(0);
    ZuMoxLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
    return uvs ? uvs->GetDirectArray().GetCount() : 0;
}

void ZuMoxMesh::AddTextureUV(ZugeTVector2 uv)
{
    // Makes neither layer nor element: without them the UV is dropped, so InitTextureUV or
    // InitTextureUVIndices has to come first.
    ZuMoxLayer* layer = GetLayer(0);
    if (ZuMoxLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr)
        uvs->GetDirectArray().AddDoubling(uv);
}

void ZuMoxMesh::InitTextureUVIndices(int mappingMode)
{
    ZuMoxLayer* layer = GetOrCreateLayer0();
    ZuMoxLayerElementUV* uvs = layer ? layer->GetOrCreateUVs() : nullptr;
    if (!uvs)
        return;
    // Cleared before the modes are set, so the switch below decides them whatever the element
    // held.
    uvs->Clear();
    switch (mappingMode) {
    case Element::eByVertice:
    case Element::eAllSame:
        uvs->SetMappingMode(mappingMode);
        uvs->SetReferenceMode(Element::eDirect);
        break;
    case Element::eByPolygonVertex:
        uvs->SetMappingMode(Element::eByPolygonVertex);
        uvs->SetReferenceMode(Element::eIndexToDirect);
        break;
    // Any other mode, by polygon included, leaves the UVs without a mapping.
    default:
        uvs->SetMappingMode(Element::eNoMappingInformation);
        uvs->SetReferenceMode(Element::eDirect);
        break;
    }
}

int ZuMoxMesh::GetTextureUVMappingMode() const
{
    ZuMoxLayer* layer = GetLayer(0);
    ZuMoxLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
    int mode = uvs ? uvs->GetMappingMode() : Element::eNoMappingInformation;
    // Modes other than these two, eAllSame among them, are answered as no mapping.
    return mode == Element::eByVertice || mode == Element::eByPolygonVertex ? mode : Element::eNoMappingInformation;
}

// The UV element only when it has one index per polygon corner, the one layout in which a vertex
// position can address its index array.
ZuMoxLayerElementUV* ZuMoxMesh::PolygonVertexUVs() const
{
    ZuMoxLayer* layer = GetLayer(0);
    ZuMoxLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
    if (!uvs || uvs->GetMappingMode() != Element::eByPolygonVertex ||
        uvs->GetReferenceMode() != Element::eIndexToDirect)
        return nullptr;
    return uvs;
}

int ZuMoxMesh::GetTextureUVIndex(int polygon, int position) const
{
    ZuMoxLayerElementUV* uvs = PolygonVertexUVs();
    int at = VertexPosition(polygon, position);
    if (!uvs || at < 0 || at >= uvs->GetIndexArray().GetCount())
        return -1;
    // An index that selects no UV is none.
    int index = uvs->GetIndexArray()[at];
    return index >= 0 && index < uvs->GetDirectArray().GetCount() ? index : -1;
}

void ZuMoxMesh::SetTextureUVIndex(int polygon, int position, int uvIndex)
{
    ZuMoxLayerElementUV* uvs = PolygonVertexUVs();
    int at = VertexPosition(polygon, position);
    if (!uvs || at < 0)
        return;
    ZuArrayTemplate<int>& indices = uvs->GetIndexArray();
    // The array may be shorter than the vertex table when vertices were added without UV indices,
    // so it is sized to the whole table before the write at that position.
    if (indices.GetCount() < m_vertices.GetCount() && !ZuResizeGrowth(indices, m_vertices.GetCount()))
        return;
    // Stored without a range check: with 10 UVs, index 50 is kept, but GetTextureUVIndex answers
    // -1 until there are more than 50.
    indices[at] = uvIndex;
}

// Materials and textures

int ZuMoxMesh::InitMaterialIndices(int mappingMode)
{
    // Answers how many indices the array holds for the caller to fill, so 0 is not necessarily a
    // failure.
    ZuMoxLayer* layer = GetOrCreateLayer0();
    ZuMoxLayerElementMaterial* materials = layer ? layer->GetOrCreateMaterials() : nullptr;
    if (!materials)
        return 0;
    materials->SetReferenceMode(Element::eIndexToDirect);
    ZuArrayTemplate<int>& indices = materials->GetIndexArray();
    indices.Clear();
    if (mappingMode == Element::eByVertice) {
        int points = GetControlPointsCount();
        // Control points have to be set first; without them the mapping mode stays what it was.
        if (points == 0)
            return 0;
        materials->SetMappingMode(Element::eByVertice);
        return ZuResizeGrowth(indices, points) ? points : 0;
    }
    // The array stays empty on purpose: BeginPolygon adds one index for each polygon.
    if (mappingMode == Element::eByPolygon) {
        materials->SetMappingMode(Element::eByPolygon);
        return 0;
    }
    // Any other mode ends up as one index, 0, shared by the whole mesh.
    materials->SetMappingMode(Element::eAllSame);
    return indices.Add(0) >= 0 ? 1 : 0;
}

// Null also when the element is addressed directly, since its index array then has no meaning.
int* ZuMoxMesh::GetMaterialIndices() const
{
    ZuMoxLayer* layer = GetLayer(0);
    return IndicesOf(layer ? layer->GetMaterials() : nullptr);
}

int ZuMoxMesh::GetMaterialMappingMode() const
{
    ZuMoxLayer* layer = GetLayer(0);
    ZuMoxLayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
    return materials ? materials->GetMappingMode() : Element::eNoMappingInformation;
}

void ZuMoxMesh::InitTextureIndices(int mappingMode)
{
    ZuMoxLayer* layer = GetOrCreateLayer0();
    ZuMoxLayerElementTexture* textures = layer ? layer->GetOrCreateTextures() : nullptr;
    if (!textures)
        return;
    textures->SetReferenceMode(Element::eIndexToDirect);
    textures->GetIndexArray().Clear();
    // Unlike materials, textures have no branch for control points: eByVertice falls through to
    // one shared index.
    if (mappingMode == Element::eByPolygon) {
        textures->SetMappingMode(Element::eByPolygon);
        return;
    }
    textures->SetMappingMode(Element::eAllSame);
    textures->GetIndexArray().Add(0);
}

int* ZuMoxMesh::GetTextureIndices() const
{
    ZuMoxLayer* layer = GetLayer(0);
    return IndicesOf(layer ? layer->GetTextures() : nullptr);
}

int ZuMoxMesh::GetTextureMappingMode() const
{
    ZuMoxLayer* layer = GetLayer(0);
    ZuMoxLayerElementTexture* textures = layer ? layer->GetTextures() : nullptr;
    int mode = textures ? textures->GetMappingMode() : Element::eNoMappingInformation;
    return mode == Element::eByPolygon || mode == Element::eAllSame ? mode : Element::eNoMappingInformation;
}

// Normals

int ZuMoxMesh::GetNormalsMappingMode() const
{
    // Answers eByVertice even when there is no normal element, so the answer does not show that
    // normals exist.
    ZuMoxLayerElementNormal* normals = GetNormalElement();
    int mode = normals ? normals->GetMappingMode() : Element::eByVertice;
    return mode == Element::eByPolygonVertex ? mode : Element::eByVertice;
}

void ZuMoxMesh::SetNormalsMappingMode(int mode)
{
    // Ignored without a normal element or for any other mode; nothing here rearranges the stored
    // normals to suit the new mode.
    ZuMoxLayerElementNormal* normals = GetNormalElement();
    if (normals && (mode == Element::eByVertice || mode == Element::eByPolygonVertex))
        normals->SetMappingMode(mode);
}

// Adds up a cross product for each polygon corner at its control point, then averages and
// normalizes. The products are summed at full length, so corners with longer edges weigh more. The
// optional used array marks the points that got at least one corner.
bool ZuMoxMesh::AverageNormals(bool clockwise, ZuArrayTemplate<ZugeTVector>& normals, ZuArrayTemplate<char>* used) const
{
    int points = GetControlPointsCount();
    ZuArrayTemplate<int> counts(256);
    if (normals.SetCount(points) < 0 || counts.SetCount(points) < 0 || (used && used->SetCount(points) < 0))
        return false;
    for (int i = 0; i < points; ++i) {
        normals[i] = ZugeTVector(0.0, 0.0, 0.0, 0.0);
        counts[i] = 0;
        if (used)
            (*used)[i] = 0;
    }
    const ZugeTVector* p = GetControlPoints();
    auto inside = [points](int index) { return index >= 0 && index < points; };
    for (int i = 0; i < m_polygons.GetCount(); ++i) {
        const ZuMoxPolygon& polygon = m_polygons[i];
        int size = polygon.mSize;
        if (size == 0)
            continue;
        const int* v = m_vertices.GetArray() + polygon.mFirst;
        for (int k = 0; k < size; ++k) {
            int at = v[k];
            // The neighbours wrap around: with 4 corners, corner 0 has 3 before it and corner 3
            // has 0 after it. Adding size first keeps the left side of the remainder from going
            // negative.
            int previous = v[(k + size - 1) % size];
            int next = v[(k + 1) % size];
            // One bad index drops only the corners that touch it; the polygon's other corners
            // still count.
            if (!inside(at) || !inside(previous) || !inside(next))
                continue;
            ZugeTVector a = p[previous] - p[at];
            ZugeTVector b = p[next] - p[at];
            // For a corner at the origin with the previous point at (0,1,0) and the next at
            // (1,0,0), counter-clockwise gives b x a = (0,0,1), and clockwise gives (0,0,-1).
            ZugeTVector face = clockwise ? a.CrossProduct(b) : b.CrossProduct(a);
            normals[at] += face;
            ++counts[at];
        }
    }
    for (int i = 0; i < points; ++i) {
        // A point without a counted corner gets a zero vector and stays unmarked in used, which
        // also keeps the division below from a zero count.
        if (counts[i] == 0) {
            normals[i] = ZugeTVector(0.0, 0.0, 0.0, 1.0);
            continue;
        }
        ZugeTVector& n = normals[i];
        n /= double(counts[i]);
        n.Normalize();
        // Set as soon as one corner counted, even if the sum cancelled out to zero.
        if (used)
            (*used)[i] = 1;
    }
    return true;
}

void ZuMoxMesh::BuildVertexNormals(bool clockwise)
{
    ZuArrayTemplate<ZugeTVector> normals(256);
    // The normals are worked out in a separate array first, so when that fails InitNormals is not
    // called and the present ones stay.
    if (!AverageNormals(clockwise, normals, nullptr) || !InitNormals(0))
        return;
    // The loop relies on InitNormals having made one entry for each control point.
    ZugeTVector* stored = GetNormals();
    for (int i = 0; i < normals.GetCount(); ++i)
        stored[i] = normals[i];
}

// One matching control point is enough: the search stops at the first. For unit normals a distance
// below 0.01 is an angle of roughly half a degree, while opposite winding gives a distance of 2.
bool ZuMoxMesh::NormalsMatchCounterClockwise() const
{
    ZuMoxLayerElementNormal* element = GetNormalElement();
    if (!element || element->GetDirectArray().GetCount() == 0)
        return false;
    ZuArrayTemplate<ZugeTVector> normals(256);
    ZuArrayTemplate<char> used(256);
    if (!AverageNormals(false, normals, &used))
        return false;
    const ZuArrayTemplate<ZugeTVector>& stored = element->GetDirectArray();
    // A point no polygon uses has no winding to match.
    for (int i = 0; i < normals.GetCount() && i < stored.GetCount(); ++i)
        if (used[i] && (stored[i] - normals[i]).Length() < 0.01)
            return true;
    return false;
}

// Assignment

void ZuMoxMesh::CopyMesh(const ZuMoxMesh& other)
{
    // Copying onto itself would have the tables read from and written to the same arrays.
    if (&other == this)
        return;
    CopyGeometry(other);
    // Both tables or neither, so that every polygon has its vertices.
    if (!m_polygons.Copy(other.m_polygons) || !m_vertices.Copy(other.m_vertices)) {
        // Reached when either copy fails, so a polygon table that was copied is dropped too. The
        // mesh then has no polygons, while what CopyGeometry brought over stays.
        m_polygons.Clear();
        m_vertices.Clear();
    }
    m_grid[0] = other.m_grid[0];
    m_grid[1] = other.m_grid[1];
}

} // namespace moxsdk_2005_08_beta1
