#pragma once

#include "geometry/ZuMoxGeometry.h"
#include "geometry/ZuMoxPolygonVertex.h"

namespace moxsdk_2005_08_beta1 {

// One polygon: where its vertices start in the polygon-vertex array, how
// many it has, and the group given to BeginPolygon (-1 for none).
struct ZuMoxPolygon
{
    int mFirst;
    int mSize;
    int mGroup;
};

// Per control point, the polygon vertices that use it, in polygon-vertex
// order: each entry's first index is the polygon-vertex position, its
// second the control point the vertex gets after a split, its point the
// normal and its UV the texture coordinate. All lists live in one array.
class ZuMoxControlPointSplitLists
{
public:
    ZuMoxControlPointSplitLists() : m_starts(256), m_entries(1024) {}
    ZuMoxControlPointSplitLists(const ZuMoxControlPointSplitLists&) = delete;
    ZuMoxControlPointSplitLists& operator=(const ZuMoxControlPointSplitLists&) = delete;

    // One list per control point.
    int GetListCount() const { return m_starts.GetCount() > 0 ? m_starts.GetCount() - 1 : 0; }
    // 0 for a control point outside.
    int GetEntryCount(int controlPoint) const;
    // Trusted indices.
    const ZuMoxPolygonVertex& GetEntry(int controlPoint, int position) const
    {
        return m_entries[m_starts[controlPoint] + position];
    }
    // The number of control points a split gives.
    int GetSplitControlPointCount() const { return m_splitCount; }
    void Clear();

private:
    friend class ZuMoxMesh;

    ZuArrayTemplate<int> m_starts;
    ZuArrayTemplate<ZuMoxPolygonVertex> m_entries;
    int m_splitCount = 0;
};

// The polygon surface: control points, a table of polygons and the array of
// polygon vertices they index, built polygon by polygon while layer 0's
// material, texture and UV elements keep step. Polygon-vertex indices are
// stored as given, since readers may add control points afterwards; every
// operation that follows one checks it against the arrays first.
class ZuMoxMesh : public ZuMoxGeometry
{
public:
    explicit ZuMoxMesh(ZuMoxSdkManager* manager);
    ~ZuMoxMesh() override;

    int GetAttributeType() const override { return eMesh; }
    ZuString GetTypeName() const override;

    // Building. A polygon is complete once its last vertex is added. A
    // growth that memory refuses leaves the mesh as it was: BeginPolygon
    // then appends nothing and AddPolygon answers -1.
    void BeginPolygon(int material = -1, int texture = -1, int group = -1);
    // The polygon's new size; 0 and nothing added before any BeginPolygon.
    int AddPolygon(int index, int uvIndex = -1);
    void EndPolygon() {}
    // Room for that many polygons and polygon vertices in all, for a caller
    // that knows how many it will add; false when memory refuses.
    bool ReservePolygons(int polygons, int vertices);

    // Reading; -1 for anything outside.
    int GetPolygonCount() const { return m_polygons.GetCount(); }
    int GetPolygonSize(int polygon) const;
    // Where the polygon's vertices start in the polygon-vertex array.
    int GetPolygonVertexIndex(int polygon) const;
    int GetPolygonVertex(int polygon, int position) const;
    int* GetPolygonVertices() const { return m_vertices.GetArray(); }
    int GetPolygonVertexCount() const { return m_vertices.GetCount(); }
    int GetPolygonGroup(int polygon) const;
    // Ignored for a polygon outside.
    void SetPolygonGroup(int polygon, int group);
    // Leaves the normal as it was when there is none for that vertex.
    void GetPolygonVertexNormal(int polygon, int position, ZugeTVector& normal) const;

    // Layer 0's UVs; layer 0 and the UV element are made when needed.
    int InitTextureUV(int count);
    ZugeTVector2* GetTextureUV() const;
    int GetTextureUVCount() const;
    void AddTextureUV(ZugeTVector2 uv);
    void InitTextureUVIndices(int mappingMode);
    int GetTextureUVMappingMode() const;
    int GetTextureUVIndex(int polygon, int position) const;
    void SetTextureUVIndex(int polygon, int position, int uvIndex);

    // Layer 0's materials and textures.
    int InitMaterialIndices(int mappingMode);
    int* GetMaterialIndices() const;
    int GetMaterialMappingMode() const;
    void InitTextureIndices(int mappingMode);
    int* GetTextureIndices() const;
    int GetTextureMappingMode() const;

    // Layer 0's normals.
    int GetNormalsMappingMode() const;
    void SetNormalsMappingMode(int mode);
    // One normal per control point, averaged over the polygons that use it.
    void BuildVertexNormals(bool clockwise);
    bool NormalsMatchCounterClockwise() const;

    // Split and merge of control points.
    void BuildControlPointSplitLists(ZuMoxControlPointSplitLists& lists, bool skip) const;
    // False, and nothing changed, without a normal element in layer 0 or
    // when memory ran out.
    bool SplitControlPoints(const ZuMoxControlPointSplitLists& lists);
    bool FindDuplicateControlPoints(ZuArrayTemplate<int>& map, bool skip, bool exhaustive) const;
    // False, and nothing changed, for a map that is not of the form a split
    // leaves (duplicates after the last kept point, each mapped to a kept
    // one) or when memory ran out.
    bool MergeControlPoints(const ZuArrayTemplate<int>& map);

    // The surface grid of the file form, in file order per direction.
    int GetUExtendedCount() const { return m_grid[0].mExtendedCount; }
    void SetUExtendedCount(int count) { m_grid[0].mExtendedCount = count; }
    bool GetUClosed() const { return m_grid[0].mClosed; }
    void SetUClosed(bool closed) { m_grid[0].mClosed = closed; }
    bool GetUTopCap() const { return m_grid[0].mTopCap; }
    void SetUTopCap(bool cap) { m_grid[0].mTopCap = cap; }
    int GetUStep() const { return m_grid[0].mStep; }
    void SetUStep(int step) { m_grid[0].mStep = step; }
    int GetUCount() const { return m_grid[0].mCount; }
    void SetUCount(int count) { m_grid[0].mCount = count; }
    int GetVExtendedCount() const { return m_grid[1].mExtendedCount; }
    void SetVExtendedCount(int count) { m_grid[1].mExtendedCount = count; }
    bool GetVClosed() const { return m_grid[1].mClosed; }
    void SetVClosed(bool closed) { m_grid[1].mClosed = closed; }
    bool GetVTopCap() const { return m_grid[1].mTopCap; }
    void SetVTopCap(bool cap) { m_grid[1].mTopCap = cap; }
    int GetVStep() const { return m_grid[1].mStep; }
    void SetVStep(int step) { m_grid[1].mStep = step; }
    int GetVCount() const { return m_grid[1].mCount; }
    void SetVCount(int count) { m_grid[1].mCount = count; }

    // The geometry's assignment, then the polygons and the grid values.
    void CopyMesh(const ZuMoxMesh& other);
    ZuMoxMesh& operator=(const ZuMoxMesh& other)
    {
        CopyMesh(other);
        return *this;
    }

private:
    struct Grid
    {
        int mExtendedCount = 0;
        bool mClosed = false;
        bool mTopCap = false;
        int mStep = 0;
        int mCount = 0;
    };

    const ZuMoxPolygon* Polygon(int polygon) const;
    // The polygon-vertex position of a vertex, or -1.
    int VertexPosition(int polygon, int position) const;
    ZuMoxLayerElementUV* PolygonVertexUVs() const;
    // Per control point the normal of the polygons that use it, into sums;
    // false when memory ran out. used tells the points some polygon uses.
    bool AverageNormals(bool clockwise, ZuArrayTemplate<ZugeTVector>& normals, ZuArrayTemplate<char>* used) const;

    ZuArrayTemplate<ZuMoxPolygon> m_polygons;
    ZuArrayTemplate<int> m_vertices;
    Grid m_grid[2];
};

} // namespace moxsdk_2005_08_beta1
