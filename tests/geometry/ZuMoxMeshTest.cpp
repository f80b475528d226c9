/*
 * Exercises ZuMoxMesh through its public calls: building polygons, reading at bad positions,
 * computing normals, splitting shared control points, merging duplicates and copying. Polygons go
 * in through BeginPolygon and AddPolygon, and a layer element records an index per polygon or per
 * vertex only if its Init call set that mapping beforehand. SplitControlPoints takes the lists
 * that BuildControlPointSplitLists made from the mesh in its present state, and MergeControlPoints
 * takes a map of the form FindDuplicateControlPoints fills. Larger tests recompute the expected
 * result with plain vectors and compare. The meshes come from the fixture's manager, and the one
 * test that installs the heap failure hook clears it again.
 */
#include "geometry/ZuMoxMesh.h"

#include "base/ZuHeap.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxShape.h"
#include "GeometryFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

using namespace geometrytest;

namespace {

using Element = ZuMoxLayerElement;

class ZuMoxMeshTest : public GeometryTest
{
protected:
    // Each call makes a further mesh in the fixture's manager, which counts it as a node
    // attribute, so a test can hold several at once.
    ZuMoxMesh* Mesh() { return m_manager->CreateMesh(); }
};

// Copies the entries into a vector so that a whole array can be compared with an expected list in
// one check, length included. An empty array gives an empty vector.
std::vector<int> Indices(const ZuArrayTemplate<int>& array)
{
    return std::vector<int>(array.GetArray(), array.GetArray() + array.GetCount());
}

// Returns the vertex indices of all polygons end to end, without the polygon boundaries. Two
// meshes with equal lists can still divide them differently, so tests check polygon sizes
// separately where these matter.
std::vector<int> Vertices(const ZuMoxMesh& mesh)
{
    const int* v = mesh.GetPolygonVertices();
    return std::vector<int>(v, v + mesh.GetPolygonVertexCount());
}

// A unit cube: eight corners, six quads wound counter-clockwise seen from
// outside.
void BuildCube(ZuMoxMesh& mesh)
{
    mesh.InitControlPoints(8);
    // The bits of the corner number are its coordinates: bit 0 is x, bit 1 is y and bit 2 is z.
    // Corner 6 is binary 110 and so lies at (0, 1, 1).
    for (int i = 0; i < 8; ++i)
        mesh.GetControlPoints()[i] = ZugeTVector(i & 1, (i >> 1) & 1, (i >> 2) & 1, 1.0);
    // The faces come in the order z=0, z=1, y=0, y=1, x=0, x=1. FaceNormal uses the same order,
    // and tests find the face of flat vertex k as k / 4, so neither the order nor the four corners
    // per face can change alone.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& face : faces) {
        mesh.BeginPolygon();
        for (int v : face)
            mesh.AddPolygon(v);
        mesh.EndPolygon();
    }
}

// The normal a corner of the cube has in a face: the face's outward axis.
ZugeTVector FaceNormal(int face)
{
    // The rows follow the face order in BuildCube: row 3, for example, is +y and belongs to the
    // quad 2, 6, 7, 3, whose corners all have y = 1.
    const double normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    return ZugeTVector(normals[face][0], normals[face][1], normals[face][2], 1.0);
}

} // namespace

// Pins the state of an untouched mesh: no points, no polygons and not even a first layer. Later
// tests rely on this, since they look at whether a call created a layer or an element.
TEST_F(ZuMoxMeshTest, NewMeshAndTypes)
{
    ZuMoxMesh* mesh = Mesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetAttributeType(), ZuMoxNodeAttribute::eMesh);
    EXPECT_STREQ(mesh->GetTypeName(), "Mesh");
    EXPECT_EQ(mesh->GetTypeNames().GetCount(), 0);
    EXPECT_EQ(mesh->GetControlPointsCount(), 0);
    EXPECT_EQ(mesh->GetLayerCount(), 0);
    EXPECT_EQ(mesh->GetPolygonCount(), 0);
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 0);
    EXPECT_EQ(mesh->GetUExtendedCount(), 0);
    EXPECT_FALSE(mesh->GetVClosed());
    EXPECT_EQ(m_manager->GetNodeAttributeCount(), 1);
    EXPECT_TRUE(m_manager->DestroyNodeAttribute(mesh));
}

// Runs small build sequences, each on its own mesh, and checks which layer elements came into
// being and what they stored. The outcome hangs on whether an Init call came before the first
// polygon and with which mapping.
TEST_F(ZuMoxMeshTest, BuildingEdgeCases)
{
    // The lambdas capture nothing, so they convert to plain function pointers. A failed ASSERT
    // inside one returns from that lambda only, and the remaining cases still run.
    struct Case
    {
        const char* what;
        void (*build)(ZuMoxMesh&);
        void (*check)(ZuMoxMesh&);
    };
    const Case cases[] = {
        {"plain triangle",
         [](ZuMoxMesh& m) {
             // With -1 for both material and texture the polygon gets its layer but no elements in
             // it, and the group stays -1.
             m.BeginPolygon(-1, -1, -1);
             // The return value is the number of vertices the open polygon has after the call, not
             // an index.
             EXPECT_EQ(m.AddPolygon(4), 1);
             EXPECT_EQ(m.AddPolygon(5), 2);
             EXPECT_EQ(m.AddPolygon(6), 3);
             m.EndPolygon();
         },
         [](ZuMoxMesh& m) {
             EXPECT_EQ(m.GetPolygonCount(), 1);
             EXPECT_EQ(m.GetPolygonSize(0), 3);
             EXPECT_EQ(m.GetPolygonGroup(0), -1);
             EXPECT_EQ(m.GetPolygonVertex(0, 2), 6);
             EXPECT_EQ(Vertices(m), (std::vector<int>{4, 5, 6}));
             ASSERT_EQ(m.GetLayerCount(), 1);
             EXPECT_EQ(m.GetLayer(0)->GetMaterials(), nullptr);
             EXPECT_EQ(m.GetLayer(0)->GetTextures(), nullptr);
             EXPECT_EQ(m.GetLayer(0)->GetUVs(), nullptr);
         }},
        {"per-polygon materials",
         [](ZuMoxMesh& m) {
             // The return value is the number of index entries set up. Per polygon that is 0,
             // because each BeginPolygon appends its own entry.
             EXPECT_EQ(m.InitMaterialIndices(Element::eByPolygon), 0);
             // EndPolygon is left out here: the next BeginPolygon is enough to start a new record,
             // and three materials give three entries.
             for (int material : {2, 0, 1}) {
                 m.BeginPolygon(material, -1, 7);
                 m.AddPolygon(0);
             }
         },
         [](ZuMoxMesh& m) {
             ZuMoxLayerElementMaterial* e = m.GetLayer(0)->GetMaterials();
             EXPECT_EQ(Indices(e->GetIndexArray()), (std::vector<int>{2, 0, 1}));
             EXPECT_EQ(e->GetMappingMode(), Element::eByPolygon);
             EXPECT_EQ(e->GetReferenceMode(), Element::eIndexToDirect);
             EXPECT_EQ(m.GetMaterialMappingMode(), Element::eByPolygon);
             EXPECT_EQ(m.GetMaterialIndices()[2], 1);
             EXPECT_EQ(m.GetPolygonGroup(1), 7);
         }},
        {"a first material without mapping makes an unmapped element",
         [](ZuMoxMesh& m) {
             // No InitMaterialIndices came first, so the element is created without a mapping and
             // neither 5 nor 6 is stored. A reader that wants its materials kept has to set the
             // mapping before the first polygon.
             m.BeginPolygon(5, -1, -1);
             m.BeginPolygon(6, 3, -1);
         },
         [](ZuMoxMesh& m) {
             ZuMoxLayerElementMaterial* e = m.GetLayer(0)->GetMaterials();
             ASSERT_NE(e, nullptr);
             EXPECT_EQ(e->GetMappingMode(), Element::eNoMappingInformation);
             EXPECT_EQ(e->GetReferenceMode(), Element::eDirect);
             EXPECT_EQ(e->GetIndexArray().GetCount(), 0);
             EXPECT_EQ(m.GetMaterialIndices(), nullptr);
             // Only the first polygon makes an element.
             EXPECT_EQ(m.GetLayer(0)->GetTextures(), nullptr);
         }},
        {"per-polygon textures, -1 stored too",
         [](ZuMoxMesh& m) {
             // Once the mapping is per polygon, even -1 takes an entry. Skipping it would shift
             // the entries of later polygons, so that entry p no longer belonged to polygon p.
             m.InitTextureIndices(Element::eByPolygon);
             m.BeginPolygon(-1, 4, -1);
             m.BeginPolygon(-1, -1, -1);
         },
         [](ZuMoxMesh& m) {
             ZuMoxLayerElementTexture* e = m.GetLayer(0)->GetTextures();
             EXPECT_EQ(Indices(e->GetIndexArray()), (std::vector<int>{4, -1}));
             EXPECT_EQ(e->GetBlendMode(), 0);
             EXPECT_EQ(e->GetAlpha(), 1.0);
             EXPECT_EQ(m.GetTextureMappingMode(), Element::eByPolygon);
         }},
        {"UV indices per polygon vertex",
         [](ZuMoxMesh& m) {
             m.InitTextureUVIndices(Element::eByPolygonVertex);
             m.InitTextureUV(4);
             m.BeginPolygon();
             // Only this vertex brings a UV index. The next one uses the default argument and
             // appends nothing, so the index array ends up one shorter than the vertex list.
             m.AddPolygon(7, 3);
             m.AddPolygon(8);
         },
         [](ZuMoxMesh& m) {
             EXPECT_EQ(m.GetTextureUVIndex(0, 0), 3);
             // The vertex added without a UV index lies past the index array.
             EXPECT_EQ(m.GetTextureUVIndex(0, 1), -1);
             EXPECT_EQ(m.GetTextureUVMappingMode(), Element::eByPolygonVertex);
             // Position 1 had no entry until now, so the setter has to extend the index array
             // before it can store the 2 that reads back.
             m.SetTextureUVIndex(0, 1, 2);
             EXPECT_EQ(m.GetTextureUVIndex(0, 1), 2);
             m.SetTextureUVIndex(0, 0, 9); // selects no UV: read as none
             EXPECT_EQ(m.GetTextureUVIndex(0, 0), -1);
         }},
        {"UV indices with the UVs per point store nothing",
         [](ZuMoxMesh& m) {
             // With UVs mapped per point the point index itself selects the UV, so the 3 passed
             // with the vertex has nowhere to go and the index array stays empty.
             m.InitTextureUVIndices(Element::eByVertice);
             m.InitTextureUV(4);
             m.BeginPolygon();
             m.AddPolygon(7, 3);
         },
         [](ZuMoxMesh& m) {
             EXPECT_EQ(m.GetTextureUVIndex(0, 0), -1);
             EXPECT_EQ(m.GetLayer(0)->GetUVs()->GetIndexArray().GetCount(), 0);
             EXPECT_EQ(m.GetTextureUVMappingMode(), Element::eByVertice);
         }},
        {"a UV index makes an unmapped UV element",
         [](ZuMoxMesh& m) {
             m.BeginPolygon();
             m.AddPolygon(1, 0);
         },
         [](ZuMoxMesh& m) {
             ZuMoxLayerElementUV* e = m.GetLayer(0)->GetUVs();
             ASSERT_NE(e, nullptr);
             EXPECT_EQ(e->GetMappingMode(), Element::eNoMappingInformation);
             EXPECT_EQ(e->GetIndexArray().GetCount(), 0);
             EXPECT_EQ(m.GetTextureUVMappingMode(), 0);
         }},
        {"a vertex before any polygon is ignored",
         [](ZuMoxMesh& m) { EXPECT_EQ(m.AddPolygon(3, 1), 0); },
         [](ZuMoxMesh& m) {
             // The call returned 0 and left no trace: although it carried a UV index, neither a
             // vertex nor a layer was made.
             EXPECT_EQ(m.GetPolygonVertexCount(), 0);
             EXPECT_EQ(m.GetLayerCount(), 0);
         }},
        {"materials per point without points",
         [](ZuMoxMesh& m) {
             // The second Init asks for one entry per control point while there are none. It
             // returns 0 and leaves the earlier per-polygon mapping in force.
             m.InitMaterialIndices(Element::eByPolygon);
             EXPECT_EQ(m.InitMaterialIndices(Element::eByVertice), 0);
         },
         [](ZuMoxMesh& m) {
             EXPECT_EQ(m.GetMaterialMappingMode(), Element::eByPolygon);
             EXPECT_EQ(m.GetLayer(0)->GetMaterials()->GetReferenceMode(), Element::eIndexToDirect);
         }},
        {"materials per point and all same",
         [](ZuMoxMesh& m) {
             // The points have to exist before the per-point Init, which sizes its array from
             // them: five points give five entries, each 0.
             m.InitControlPoints(5);
             EXPECT_EQ(m.InitMaterialIndices(Element::eByVertice), 5);
         },
         [](ZuMoxMesh& m) {
             EXPECT_EQ(Indices(m.GetLayer(0)->GetMaterials()->GetIndexArray()), (std::vector<int>(5, 0)));
             // Switching to one index for the whole mesh cuts the five entries down to a single 0,
             // so nothing of the earlier mapping remains.
             EXPECT_EQ(m.InitMaterialIndices(Element::eAllSame), 1);
             EXPECT_EQ(m.GetMaterialMappingMode(), Element::eAllSame);
             EXPECT_EQ(Indices(m.GetLayer(0)->GetMaterials()->GetIndexArray()), (std::vector<int>{0}));
         }},
        {"texture mapping read back only per polygon or all same",
         [](ZuMoxMesh& m) { m.InitTextureIndices(Element::eAllSame); },
         [](ZuMoxMesh& m) {
             EXPECT_EQ(m.GetTextureMappingMode(), Element::eAllSame);
             EXPECT_EQ(m.GetTextureIndices()[0], 0);
             // Setting the modes on the element directly goes round the mesh. Its getter reports 0
             // for a texture mapping it does not support, and the index array is no longer handed
             // out once the reference mode is direct.
             m.GetLayer(0)->GetTextures()->SetMappingMode(Element::eByPolygonVertex);
             EXPECT_EQ(m.GetTextureMappingMode(), 0);
             m.GetLayer(0)->GetTextures()->SetReferenceMode(Element::eDirect);
             EXPECT_EQ(m.GetTextureIndices(), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZuMoxMesh* mesh = Mesh();
        c.build(*mesh);
        c.check(*mesh);
    }
}

// Reads past polygons, vertices and missing elements must give -1, null, 0 or an untouched output
// argument. The order matters: the first half needs a mesh without normal and UV elements, which
// the second half then adds.
TEST_F(ZuMoxMeshTest, ReadsOutsideTheTables)
{
    ZuMoxMesh* mesh = Mesh();
    mesh->BeginPolygon();
    mesh->AddPolygon(0);
    mesh->AddPolygon(1);
    // Polygon 0 is the only valid one, so 1 is just past the end. The extreme values would
    // overflow an implementation that does arithmetic on the index before it checks the range.
    for (int polygon : {-1, 1, INT_MIN, INT_MAX}) {
        EXPECT_EQ(mesh->GetPolygonSize(polygon), -1);
        EXPECT_EQ(mesh->GetPolygonVertex(polygon, 0), -1);
        EXPECT_EQ(mesh->GetPolygonGroup(polygon), -1);
        EXPECT_EQ(mesh->GetTextureUVIndex(polygon, 0), -1);
    }
    for (int position : {-1, 2, INT_MAX})
        EXPECT_EQ(mesh->GetPolygonVertex(0, position), -1);
    EXPECT_EQ(mesh->GetTextureUV(), nullptr);
    EXPECT_EQ(mesh->GetTextureUVCount(), 0);
    mesh->AddTextureUV(ZugeTVector2(1, 1)); // no UV element: nothing
    EXPECT_EQ(mesh->GetTextureUVCount(), 0);
    EXPECT_EQ(mesh->GetMaterialIndices(), nullptr);
    EXPECT_EQ(mesh->GetTextureIndices(), nullptr);
    EXPECT_EQ(mesh->GetMaterialMappingMode(), 0);
    EXPECT_EQ(mesh->GetNormalsMappingMode(), Element::eByVertice);
    // The nines mark the output argument: if they are still there after the call, nothing was
    // written. A caller therefore has to give the normal a value of its own before asking.
    ZugeTVector normal(9, 9, 9, 9);
    mesh->GetPolygonVertexNormal(0, 0, normal);
    EXPECT_EQ(normal[0], 9.0);
    mesh->InitNormals(1); // one normal: the second vertex has none
    mesh->GetPolygonVertexNormal(0, 1, normal);
    EXPECT_EQ(normal[0], 9.0);
    // This vertex does have a normal, and its 0.0 replaces the nine. The two checks before it thus
    // did not pass merely because the call never writes.
    mesh->GetPolygonVertexNormal(0, 0, normal);
    EXPECT_EQ(normal[0], 0.0);
    mesh->SetNormalsMappingMode(3);
    EXPECT_EQ(mesh->GetNormalElement()->GetMappingMode(), Element::eByPolygonVertex);
    mesh->SetNormalsMappingMode(Element::eByVertice);
    EXPECT_EQ(mesh->GetNormalsMappingMode(), Element::eByVertice);
    // A negative count is taken as 0, yet the UV element is still created: the AddTextureUV that
    // follows now adds a UV, where the same call did nothing before.
    EXPECT_EQ(mesh->InitTextureUV(-5), 0);
    mesh->AddTextureUV(ZugeTVector2(0.5, 0.5));
    EXPECT_EQ(mesh->GetTextureUVCount(), 1);
    // A new Init discards what was there: entry 0 held (0.5, 0.5) and reads (0, 0) afterwards.
    EXPECT_EQ(mesh->InitTextureUV(3), 3);
    EXPECT_EQ(mesh->GetTextureUV()[0], ZugeTVector2(0, 0));
}

// Builds 3000 random polygons in the mesh and in plain vectors at the same time, then compares
// every polygon, material, texture and UV index. The seed is fixed, so a failure repeats on the
// next run.
TEST_F(ZuMoxMeshTest, PolygonByPolygonAgainstLists)
{
    std::mt19937 random(2505);
    std::uniform_int_distribution<int> sizes(1, 9);
    std::uniform_int_distribution<int> points(0, 99);
    std::uniform_int_distribution<int> materials(0, 4);
    std::uniform_int_distribution<int> uvs(0, 49);
    ZuMoxMesh* mesh = Mesh();
    mesh->InitControlPoints(100);
    // All the mappings are set before the first polygon. Set later, the arrays would lack the
    // entries of the polygons already added.
    mesh->InitMaterialIndices(Element::eByPolygon);
    mesh->InitTextureIndices(Element::eByPolygon);
    mesh->InitTextureUVIndices(Element::eByPolygonVertex);
    mesh->InitTextureUV(50);
    std::vector<std::vector<int>> polygons;
    std::vector<std::vector<int>> uvIndices;
    std::vector<int> polygonMaterials;
    std::vector<int> polygonTextures;
    for (int p = 0; p < 3000; ++p) {
        int material = materials(random);
        // The range is -1 to 3, so polygons without a texture occur among the others and the -1
        // entries have to keep their places.
        int texture = materials(random) - 1;
        mesh->BeginPolygon(material, texture, p % 5);
        polygonMaterials.push_back(material);
        polygonTextures.push_back(texture);
        polygons.emplace_back();
        uvIndices.emplace_back();
        for (int k = sizes(random); k > 0; --k) {
            polygons.back().push_back(points(random));
            uvIndices.back().push_back(uvs(random));
            // The flat arrays would drift apart if a single vertex were refused, so the count is
            // checked after each one and the test stops at the first mismatch.
            ASSERT_EQ(mesh->AddPolygon(polygons.back().back(), uvIndices.back().back()),
                      int(polygons.back().size()));
        }
        mesh->EndPolygon();
    }
    ASSERT_EQ(mesh->GetPolygonCount(), int(polygons.size()));
    // Running start of polygon p in the flat vertex list. If the first two polygons had 3 and 4
    // vertices, position 2 of polygon 1 would be flat entry 3 + 2 = 5.
    int vertices = 0;
    for (int p = 0; p < int(polygons.size()); ++p) {
        ASSERT_EQ(mesh->GetPolygonSize(p), int(polygons[p].size()));
        EXPECT_EQ(mesh->GetPolygonGroup(p), p % 5);
        EXPECT_EQ(mesh->GetMaterialIndices()[p], polygonMaterials[p]);
        EXPECT_EQ(mesh->GetTextureIndices()[p], polygonTextures[p]);
        for (int k = 0; k < int(polygons[p].size()); ++k) {
            EXPECT_EQ(mesh->GetPolygonVertex(p, k), polygons[p][k]);
            EXPECT_EQ(mesh->GetTextureUVIndex(p, k), uvIndices[p][k]);
            EXPECT_EQ(mesh->GetPolygonVertices()[vertices + k], polygons[p][k]);
        }
        vertices += int(polygons[p].size());
    }
    EXPECT_EQ(mesh->GetPolygonVertexCount(), vertices);
    // Each vertex came with a UV index and each polygon with a material, so the index arrays must
    // be as long as the vertex list and the polygon list.
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs()->GetIndexArray().GetCount(), vertices);
    EXPECT_EQ(mesh->GetLayer(0)->GetMaterials()->GetIndexArray().GetCount(), int(polygons.size()));

    // Assignment copies the polygons, the layers and the grid values.
    mesh->SetUCount(4);
    mesh->SetVClosed(true);
    mesh->SetVTopCap(true);
    mesh->SetUExtendedCount(3);
    // The copy is then assigned to itself. An assignment that clears its target before reading the
    // source would leave it empty, and the checks below would show that.
    ZuMoxMesh* copy = Mesh();
    *copy = *mesh;
    *copy = *copy;
    EXPECT_EQ(Vertices(*copy), Vertices(*mesh));
    EXPECT_EQ(copy->GetPolygonCount(), mesh->GetPolygonCount());
    EXPECT_EQ(copy->GetPolygonGroup(11), mesh->GetPolygonGroup(11));
    EXPECT_EQ(copy->GetTextureUVIndex(17, 0), mesh->GetTextureUVIndex(17, 0));
    EXPECT_EQ(copy->GetUCount(), 4);
    EXPECT_TRUE(copy->GetVClosed());
    EXPECT_TRUE(copy->GetVTopCap());
    EXPECT_EQ(copy->GetUExtendedCount(), 3);
    EXPECT_EQ(copy->GetControlPointsCount(), 100);
}

// Makes heap growth fail in the middle of building. A record and its layer entries live in
// different arrays, which fill up at different times, so a call that meets a full array must not
// leave the others one entry longer.
TEST_F(ZuMoxMeshTest, RefusedGrowthLeavesTheMeshConsistent)
{
    ZuMoxMesh* mesh = Mesh();
    mesh->InitMaterialIndices(Element::eByPolygon);
    mesh->InitTextureUVIndices(Element::eByPolygonVertex);
    mesh->BeginPolygon(1);
    mesh->AddPolygon(0, 0);
    // From here on the hook answers true for every size, so the arrays can use only the room they
    // already have.
    ZuHeapSetFailureHook([](size_t) { return true; });
    // Polygons and vertices until their arrays are full: every call either
    // adds its record with its layer entries, or nothing.
    for (int i = 0; i < 2000; ++i) {
        mesh->BeginPolygon(2);
        mesh->AddPolygon(i, i);
    }
    // The hook is set by a free function and belongs to no mesh. Left in place it would go on
    // refusing memory to later tests.
    ZuHeapSetFailureHook(nullptr);
    int polygons = mesh->GetPolygonCount();
    // One polygon was there before the loop and the loop asked for 2000 more. Fewer than 2001
    // proves that some calls really were refused.
    EXPECT_LT(polygons, 2001);
    EXPECT_EQ(mesh->GetLayer(0)->GetMaterials()->GetIndexArray().GetCount(), polygons);
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs()->GetIndexArray().GetCount(), mesh->GetPolygonVertexCount());
    int vertices = 0;
    // The polygon records and the flat vertex list have to agree as well: the sizes must add up to
    // the vertex count, whichever polygon each vertex went to.
    for (int p = 0; p < polygons; ++p)
        vertices += mesh->GetPolygonSize(p);
    EXPECT_EQ(vertices, mesh->GetPolygonVertexCount());
    ZuHeapSetFailureHook([](size_t) { return true; });
    EXPECT_EQ(mesh->AddPolygon(1, 1) == -1, mesh->GetPolygonVertexCount() == vertices);
    ZuHeapSetFailureHook(nullptr);
}

// Checks the direction of generated normals on one triangle with known answers, then their values
// on random quads against a sum computed here. The flag of BuildVertexNormals says whether the
// polygons are wound clockwise.
TEST_F(ZuMoxMeshTest, VertexNormalsInBothWindings)
{
    ZuMoxMesh* triangle = Mesh();
    // There is one point more than the triangle uses, to see what a point without polygons
    // receives: a zero normal whose fourth component is 1.
    triangle->InitControlPoints(4);
    triangle->GetControlPoints()[0] = ZugeTVector(0, 0, 0, 1);
    triangle->GetControlPoints()[1] = ZugeTVector(1, 0, 0, 1);
    triangle->GetControlPoints()[2] = ZugeTVector(0, 1, 0, 1);
    triangle->BeginPolygon();
    for (int v : {0, 1, 2})
        triangle->AddPolygon(v);
    // A mesh without normals has nothing that could match, so the answer is false although the
    // triangle is wound counter-clockwise seen from +z.
    EXPECT_FALSE(triangle->NormalsMatchCounterClockwise());
    triangle->BuildVertexNormals(false);
    ASSERT_EQ(triangle->GetNormalElement()->GetDirectArray().GetCount(), 4);
    EXPECT_EQ(triangle->GetNormalsMappingMode(), Element::eByVertice);
    for (int i = 0; i < 3; ++i)
        ExpectVector(triangle->GetNormals()[i], 0, 0, 1);
    // A point no polygon uses.
    ExpectVector(triangle->GetNormals()[3], 0, 0, 0);
    EXPECT_EQ(triangle->GetNormals()[3][3], 1.0);
    EXPECT_TRUE(triangle->NormalsMatchCounterClockwise());
    // Rebuilding replaces the normals instead of adding to them. Added to the earlier ones, the
    // opposite directions would cancel to zero rather than give -z.
    triangle->BuildVertexNormals(true);
    for (int i = 0; i < 3; ++i)
        ExpectVector(triangle->GetNormals()[i], 0, 0, -1);
    EXPECT_FALSE(triangle->NormalsMatchCounterClockwise());

    // A random closed surface: each normal the average of the cross products
    // at the point, computed here.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    ZuMoxMesh* mesh = Mesh();
    mesh->InitControlPoints(30);
    for (int i = 0; i < 30; ++i)
        mesh->GetControlPoints()[i] = ZugeTVector(coordinate(random), coordinate(random), coordinate(random), 1);
    std::uniform_int_distribution<int> point(0, 29);
    std::vector<std::vector<int>> polygons;
    for (int p = 0; p < 40; ++p) {
        // The four points are drawn independently, so a quad can name the same point twice. Such
        // corners may yield a zero cross product, which adds nothing to the sum.
        polygons.push_back({point(random), point(random), point(random), point(random)});
        mesh->BeginPolygon();
        for (int v : polygons.back())
            mesh->AddPolygon(v);
    }
    // Out of range vertices are skipped, with their neighbours.
    mesh->BeginPolygon();
    // Point 0 is valid, but its neighbours in this polygon are 99 and -4, so no cross product can
    // be formed for it. The polygon is not entered in the reference list and must leave every
    // normal as it would be without it.
    for (int v : {0, 99, -4})
        mesh->AddPolygon(v);
    for (bool clockwise : {false, true}) {
        std::vector<ZugeTVector> sums(30, ZugeTVector(0, 0, 0, 0));
        std::vector<int> counts(30, 0);
        for (const auto& polygon : polygons) {
            int n = int(polygon.size());
            for (int k = 0; k < n; ++k) {
                const ZugeTVector& v = mesh->GetControlPoints()[polygon[k]];
                // Adding n before the modulo keeps the operand from going negative: for k = 0 and
                // n = 4 the previous corner is 3.
                const ZugeTVector& prev = mesh->GetControlPoints()[polygon[(k + n - 1) % n]];
                const ZugeTVector& next = mesh->GetControlPoints()[polygon[(k + 1) % n]];
                double a[3] = {prev[0] - v[0], prev[1] - v[1], prev[2] - v[2]};
                double b[3] = {next[0] - v[0], next[1] - v[1], next[2] - v[2]};
                // The product is previous edge times next edge. At corner 0 of the triangle above,
                // a = (0, 1, 0) and b = (1, 0, 0) give c = (0, 0, -1), so the counter-clockwise
                // case needs the sign -1 to point to +z.
                double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
                double sign = clockwise ? 1.0 : -1.0;
                for (int i = 0; i < 3; ++i)
                    sums[polygon[k]][i] += sign * c[i];
                ++counts[polygon[k]];
            }
        }
        mesh->BuildVertexNormals(clockwise);
        for (int i = 0; i < 30; ++i) {
            ZugeTVector expected = sums[i];
            double length = expected.Length();
            // Unused points and sums that cancel exactly have no direction to compare, and
            // dividing by their length would give NaN.
            if (counts[i] == 0 || length == 0.0)
                continue;
            // Sum and average differ only by a positive factor, so dividing by the length gives
            // the same unit vector for both, and the counts serve only to find unused points.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(mesh->GetNormals()[i][k], expected[k] / length, 1e-12) << i;
        }
        EXPECT_EQ(mesh->NormalsMatchCounterClockwise(), !clockwise);
    }
}

// Splits the eight shared corners of a cube into 24 points, one per polygon vertex, and merges
// them back. Normals, links and shapes must follow both ways, and the vertex list must end up
// exactly as it began.
TEST_F(ZuMoxMeshTest, SplitAndMergeRoundTripOnACube)
{
    ZuMoxNode* node = Node("Cube");
    ZuMoxMesh* mesh = Mesh();
    BuildCube(*mesh);
    std::vector<int> original = Vertices(*mesh);
    // 24 normals, one per polygon vertex: the face's own.
    mesh->InitNormals(24);
    // Flat vertex k belongs to face k / 4, so the three polygon vertices that share a corner have
    // three different normals.
    for (int k = 0; k < 24; ++k)
        mesh->GetNormals()[k] = FaceNormal(k / 4);
    ZuMoxLink* first = m_manager->CreateLink();
    ZuMoxLink* second = m_manager->CreateLink();
    // The differing weights tell later which original pair a copied pair came from.
    first->AddControlPointIndex(0, 0.25);
    first->AddControlPointIndex(7, 0.5);
    second->AddControlPointIndex(3, 1.0);
    second->AddControlPointIndex(12, 1.0); // past the points: skipped
    mesh->AddLink(first);
    mesh->AddLink(second);
    ZuMoxShape* shape = m_manager->CreateShape();
    shape->InitControlPoints(8);
    // The x value encodes the corner number, here as 10 + i and below as z = i in the normals, so
    // a shape point moved by the split can be traced to its corner.
    for (int i = 0; i < 8; ++i)
        shape->GetControlPoints()[i] = ZugeTVector(10 + i, 0, 0, 1);
    // A count of 0 sizes the normals to the shape's control points, which must therefore be set
    // first. The loop then fills eight entries.
    shape->InitNormals(0);
    for (int i = 0; i < 8; ++i)
        shape->GetNormals()[i] = ZugeTVector(0, 0, i, 1);
    ASSERT_EQ(mesh->AddShape(shape, "Bulge"), 0);
    node->SetNodeAttribute(mesh);

    ZuMoxControlPointSplitLists lists;
    mesh->BuildControlPointSplitLists(lists, true);
    EXPECT_EQ(lists.GetListCount(), 0);
    // With the flag false there is a list for every control point and an entry for every polygon
    // vertex that uses it: eight corners in three faces each make 24 entries. With true this mesh
    // gives no lists at all.
    mesh->BuildControlPointSplitLists(lists, false);
    ASSERT_EQ(lists.GetListCount(), 8);
    EXPECT_EQ(lists.GetSplitControlPointCount(), 24);
    for (int c = 0; c < 8; ++c) {
        ASSERT_EQ(lists.GetEntryCount(c), 3) << c;
        // The first entry of a list keeps the old index. Corners 0 to 7 thus stay where they are,
        // and the 16 additional points come after them.
        EXPECT_EQ(lists.GetEntry(c, 0).mSecondIndex, c);
    }
    ASSERT_TRUE(mesh->SplitControlPoints(lists));
    ASSERT_EQ(mesh->GetControlPointsCount(), 24);
    EXPECT_EQ(mesh->GetNormalsMappingMode(), Element::eByVertice);
    ASSERT_EQ(mesh->GetNormalElement()->GetDirectArray().GetCount(), 24);
    // Every polygon vertex has its own point now, at the corner it had,
    // with the normal it had.
    std::vector<int> split = Vertices(*mesh);
    // There are 24 vertices and 24 points, so if no point is seen twice, each one is used exactly
    // once.
    std::vector<bool> seen(24, false);
    for (int k = 0; k < 24; ++k) {
        int c = split[k];
        ASSERT_GE(c, 0);
        ASSERT_LT(c, 24);
        EXPECT_FALSE(seen[c]) << k;
        seen[c] = true;
        // The old index can still be looked up in the split mesh because the original eight points
        // did not move.
        EXPECT_EQ(mesh->GetControlPoints()[c], mesh->GetControlPoints()[original[k]]);
        EXPECT_EQ(mesh->GetNormals()[c], FaceNormal(k / 4)) << k;
        EXPECT_EQ(shape->GetControlPoints()[c][0], 10.0 + original[k]);
        EXPECT_EQ(shape->GetNormals()[c][2], double(original[k]));
    }
    EXPECT_EQ(shape->GetControlPointsCount(), 24);
    // Each pair of a split corner is repeated for its two new points.
    ASSERT_EQ(first->GetControlPointIndicesCount(), 6);
    // Each pair of a split corner becomes three, so the first link goes from 2 to 6. In the second
    // link only the pair for corner 3 is tripled, while the one for 12 stays single: 3 + 1 = 4.
    ASSERT_EQ(second->GetControlPointIndicesCount(), 4);
    // The copies follow the pairs that were there before. Entries 2 and 3 repeat pair 0, for
    // corner 0 with weight 0.25, and entries 4 and 5 repeat pair 1, for corner 7 with weight 0.5.
    for (int j = 2; j < 6; ++j) {
        int c = first->GetControlPointIndices()[j];
        EXPECT_EQ(mesh->GetControlPoints()[c], mesh->GetControlPoints()[j < 4 ? 0 : 7]);
        EXPECT_EQ(first->GetControlPointWeights()[j], j < 4 ? 0.25 : 0.5);
    }

    // Entry i of the map names the point that stands for point i, and a point that is kept names
    // itself.
    ZuArrayTemplate<int> map;
    EXPECT_FALSE(mesh->FindDuplicateControlPoints(map, true, false));
    ASSERT_TRUE(mesh->FindDuplicateControlPoints(map, false, false));
    ASSERT_EQ(map.GetCount(), 24);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(map[i], i);
    for (int i = 8; i < 24; ++i)
        EXPECT_EQ(mesh->GetControlPoints()[map[i]], mesh->GetControlPoints()[i]);
    // The kept points come first, so the merge can cut the array after point 7 and needs to
    // renumber only the references to the points behind it.
    ASSERT_TRUE(mesh->MergeControlPoints(map));
    EXPECT_EQ(mesh->GetControlPointsCount(), 8);
    EXPECT_EQ(Vertices(*mesh), original);
    ASSERT_EQ(first->GetControlPointIndicesCount(), 2);
    EXPECT_EQ(first->GetControlPointIndices()[1], 7);
    EXPECT_EQ(first->GetControlPointWeights()[1], 0.5);
    // The pair past the points went with the merge.
    ASSERT_EQ(second->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(second->GetControlPointIndices()[0], 3);
    // A merged corner has three normals again and one per point could not hold them, so the merge
    // moves them back to one per polygon vertex.
    EXPECT_EQ(mesh->GetNormalsMappingMode(), Element::eByPolygonVertex);
    ASSERT_EQ(mesh->GetNormalElement()->GetDirectArray().GetCount(), 24);
    for (int k = 0; k < 24; ++k) {
        EXPECT_EQ(mesh->GetNormals()[k], FaceNormal(k / 4)) << k;
        ZugeTVector normal;
        mesh->GetPolygonVertexNormal(k / 4, k % 4, normal);
        EXPECT_EQ(normal, FaceNormal(k / 4)) << k;
    }
    EXPECT_EQ(shape->GetControlPointsCount(), 8);
    EXPECT_EQ(shape->GetNormalElement()->GetDirectArray().GetCount(), 8);
    // Shape point 7 was given x = 10 + 7, so 17 shows that the cut kept the original points of the
    // shape.
    EXPECT_EQ(shape->GetControlPoints()[7][0], 17.0);
}

// The same round trip for UVs. A split turns indexed UVs per polygon vertex into one direct UV per
// point, and a merge must return to indices without changing what any polygon vertex reads.
TEST_F(ZuMoxMeshTest, SplitCarriesUVsAndMergeKeepsThem)
{
    ZuMoxMesh* mesh = Mesh();
    BuildCube(*mesh);
    // The normals have to be there although the test is about UVs: without a normal element no
    // split lists are built.
    mesh->InitNormals(0);
    mesh->InitTextureUVIndices(Element::eByPolygonVertex);
    for (int i = 0; i < 4; ++i)
        mesh->AddTextureUV(ZugeTVector2(i, 10 + i));
    // BuildCube added its vertices without UV indices, so they are set afterwards. Vertex k = 6 is
    // position 2 of face 1 and gets index 2, which is the UV (2, 12).
    for (int k = 0; k < 24; ++k)
        mesh->SetTextureUVIndex(k / 4, k % 4, k % 4);
    ZuMoxControlPointSplitLists lists;
    mesh->BuildControlPointSplitLists(lists, false);
    ASSERT_TRUE(mesh->SplitControlPoints(lists));
    EXPECT_EQ(mesh->GetTextureUVMappingMode(), Element::eByVertice);
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs()->GetReferenceMode(), Element::eDirect);
    ASSERT_EQ(mesh->GetTextureUVCount(), 24);
    for (int k = 0; k < 24; ++k)
        EXPECT_EQ(mesh->GetTextureUV()[mesh->GetPolygonVertex(k / 4, k % 4)], ZugeTVector2(k % 4, 10 + k % 4));
    ZuArrayTemplate<int> map;
    ASSERT_TRUE(mesh->FindDuplicateControlPoints(map, false, true));
    ASSERT_TRUE(mesh->MergeControlPoints(map));
    EXPECT_EQ(mesh->GetTextureUVMappingMode(), Element::eByPolygonVertex);
    // Which index a vertex gets after the merge is left open. What counts is that it has one and
    // that the UV behind it is the one it had at the start.
    for (int k = 0; k < 24; ++k) {
        int uv = mesh->GetTextureUVIndex(k / 4, k % 4);
        ASSERT_GE(uv, 0);
        EXPECT_EQ(mesh->GetTextureUV()[uv], ZugeTVector2(k % 4, 10 + k % 4));
    }
}

// A split is refused without changing the points in two cases: the lists are empty, or they were
// built for a different number of points.
TEST_F(ZuMoxMeshTest, SplitNeedsANormalElementAndMatchingLists)
{
    ZuMoxMesh* mesh = Mesh();
    BuildCube(*mesh);
    ZuMoxControlPointSplitLists lists;
    mesh->BuildControlPointSplitLists(lists, false);
    EXPECT_EQ(lists.GetListCount(), 0);
    EXPECT_FALSE(mesh->SplitControlPoints(lists));
    EXPECT_EQ(mesh->GetControlPointsCount(), 8);
    mesh->InitNormals(0);
    mesh->BuildControlPointSplitLists(lists, false);
    // The lists cover eight points and the mesh now has nine. Lists go stale as soon as the number
    // of points changes and must then be built again.
    mesh->InitControlPoints(9); // lists of the mesh as it was
    EXPECT_FALSE(mesh->SplitControlPoints(lists));
    EXPECT_EQ(mesh->GetControlPointsCount(), 9);
}

// A usable map starts with the kept points, each mapped to itself. From the first duplicate on,
// which is the cut, every entry must name a point before the cut.
TEST_F(ZuMoxMeshTest, MergeRefusesAMalformedMap)
{
    ZuMoxMesh* mesh = Mesh();
    BuildCube(*mesh);
    std::vector<int> original = Vertices(*mesh);
    struct Case
    {
        const char* what;
        std::vector<int> map;
    };
    // In the first two maps the cut is at 5, where the entry no longer equals its position. Entry
    // 6 then names 7 or itself, and both points would be gone after the merge.
    const Case cases[] = {
        {"a duplicate mapped past the cut", {0, 1, 2, 3, 4, 2, 7, 6}},
        {"a duplicate mapped to itself after the cut", {0, 1, 2, 3, 4, 1, 6, 7}},
        {"a negative entry", {0, 1, 2, 3, 4, -1, 0, 0}},
        {"an entry past the points", {0, 1, 2, 3, 4, 9, 0, 0}},
        {"too short", {0, 1, 2, 3, 4, 0, 0}},
        {"too long", {0, 1, 2, 3, 4, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ZuArrayTemplate<int> map;
        for (int entry : c.map)
            map.Add(entry);
        // A refused map must leave points and vertices unchanged, so it has to be checked in full
        // before the first index is rewritten. The cases share one mesh and would disturb each
        // other otherwise.
        EXPECT_FALSE(mesh->MergeControlPoints(map)) << c.what;
        EXPECT_EQ(mesh->GetControlPointsCount(), 8) << c.what;
        EXPECT_EQ(Vertices(*mesh), original) << c.what;
    }
    // A map without duplicates is well formed. The merge succeeds and removes nothing.
    ZuArrayTemplate<int> identity;
    for (int i = 0; i < 8; ++i)
        identity.Add(i);
    EXPECT_TRUE(mesh->MergeControlPoints(identity));
    EXPECT_EQ(mesh->GetControlPointsCount(), 8);
}

// Compares the duplicate search with a slow comparison of all pairs, on point sets with exact,
// near and just too distant copies, and then on a fixed set of extreme coordinates.
TEST_F(ZuMoxMeshTest, DuplicatesAgainstAllPairs)
{
    // The reference: a point maps to the smallest earlier representative
    // within the tolerance; without the exhaustive walk only the points
    // before the first duplicate represent others.
    auto reference = [](const std::vector<ZugeTVector>& points, bool exhaustive, bool& found) {
        int n = int(points.size());
        std::vector<int> map(n);
        std::vector<bool> representative(n, false);
        found = false;
        for (int j = 0; j < n; ++j) {
            map[j] = j;
            // Walking upwards and stopping at the first hit yields the smallest representative,
            // which makes the expected map unique.
            for (int i = 0; i < j; ++i) {
                if (!representative[i])
                    continue;
                bool close = true;
                // The tolerance holds for each axis on its own, so points that differ by up to
                // 1e-6 on all three axes at once still match.
                for (int k = 0; k < 3; ++k)
                    close = close && std::fabs(points[i][k] - points[j][k]) <= 1e-6;
                if (close) {
                    map[j] = i;
                    break;
                }
            }
            // For points A, A, B, B the plain walk gives 0, 0, 2, 3: the duplicate at position 1
            // comes first, so the B at 2 is no longer admitted as a representative. The exhaustive
            // walk admits it and gives 0, 0, 2, 2.
            if (map[j] != j)
                found = true;
            else if (exhaustive || !found)
                representative[j] = true;
        }
        return map;
    };
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> coordinate(-3.0, 3.0);
    std::uniform_int_distribution<int> pick(0, 5);
    for (int round = 0; round < 24; ++round) {
        int n = 200 + round * 10;
        std::vector<ZugeTVector> points;
        for (int i = 0; i < n; ++i) {
            // Kinds 0 to 2 make a new point and kinds 3 to 5 a copy of an earlier one, so about
            // half the points are copies. The first point has nothing to copy and is always new.
            int kind = pick(random);
            if (i == 0 || kind < 3) {
                // A coarse grid makes equal coordinates along one axis common.
                points.push_back(ZugeTVector(std::round(coordinate(random) * 4) / 4, coordinate(random),
                                             coordinate(random), 1.0));
                continue;
            }
            std::uniform_int_distribution<int> earlier(0, i - 1);
            // Every third round copies point 0 each time and so piles up one large cluster. The
            // other rounds spread the copies, and a copy may itself be copied, so small offsets
            // can add up to more than the tolerance.
            ZugeTVector p = points[round % 3 == 0 ? 0 : earlier(random)];
            const double offsets[] = {0.0, 0.5e-6, 2e-6};
            // Kind 3 repeats the point exactly, kind 4 moves y by 0.5e-6, inside the tolerance,
            // and kind 5 moves z by 2e-6, outside it.
            double offset = offsets[kind - 3];
            p[kind % 3] += (i % 2 ? offset : -offset);
            points.push_back(p);
        }
        ZuMoxMesh* mesh = Mesh();
        mesh->InitControlPoints(n);
        for (int i = 0; i < n; ++i)
            mesh->GetControlPoints()[i] = points[i];
        for (bool exhaustive : {false, true}) {
            bool expectedFound = false;
            std::vector<int> expected = reference(points, exhaustive, expectedFound);
            ZuArrayTemplate<int> map;
            EXPECT_EQ(mesh->FindDuplicateControlPoints(map, false, exhaustive), expectedFound) << round;
            ASSERT_EQ(map.GetCount(), n);
            EXPECT_EQ(Indices(map), expected) << round << " " << exhaustive;
        }
        EXPECT_TRUE(m_manager->DestroyNodeAttribute(mesh));
    }
    // Non-finite points never match, not even themselves; huge ones only
    // when equal.
    ZuMoxMesh* odd = Mesh();
    const double huge = 1e300;
    // The points come in pairs. Infinity minus infinity is NaN, and a comparison with NaN is
    // false, so the first four stay alone. At 1e13 neighbouring doubles are about 0.002 apart, so
    // adding 0.01 makes a different point. The two zeros compare equal despite their signs.
    const ZugeTVector points[] = {{NAN, 0, 0, 1},     {NAN, 0, 0, 1},       {INFINITY, 0, 0, 1},
                                  {INFINITY, 0, 0, 1}, {huge, huge, 0, 1},   {huge, huge, 0, 1},
                                  {1e13, 0, 0, 1},    {1e13 + 0.01, 0, 0, 1}, {-0.0, 0, 0, 1},
                                  {0.0, 0, 0, 1}};
    odd->InitControlPoints(10);
    for (int i = 0; i < 10; ++i)
        odd->GetControlPoints()[i] = points[i];
    ZuArrayTemplate<int> map;
    EXPECT_TRUE(odd->FindDuplicateControlPoints(map, false, true));
    EXPECT_EQ(Indices(map), (std::vector<int>{0, 1, 2, 3, 4, 4, 6, 7, 8, 8}));
}

// Sends indices that fit no array through normals, split, duplicate search and merge. Bad vertex
// indices must never be used as positions, yet must come out with the same values they went in
// with.
TEST_F(ZuMoxMeshTest, HostileIndicesThroughEveryOperation)
{
    // Vertex indices out of range, UV indices past the UVs, a link index
    // past the points and index arrays shorter than what they map.
    ZuMoxMesh* mesh = Mesh();
    mesh->InitControlPoints(4);
    // The points lie on a parabola and are all distinct, so the later merge can join only what the
    // split separated.
    for (int i = 0; i < 4; ++i)
        mesh->GetControlPoints()[i] = ZugeTVector(i, i * i, 0, 1);
    mesh->InitTextureUVIndices(Element::eByPolygonVertex);
    mesh->InitTextureUV(2);
    mesh->InitMaterialIndices(Element::eByPolygon);
    mesh->BeginPolygon(0);
    for (int v : {0, 1, 2, 3})
        mesh->AddPolygon(v, 1);
    mesh->BeginPolygon(1);
    // Two of these vertices are inside the four points, 3 and 2, and all of them carry a UV index
    // far beyond the two UVs.
    for (int v : {3, -7, 1 << 30, 2})
        mesh->AddPolygon(v, 40);
    mesh->BeginPolygon(2);
    mesh->AddPolygon(INT_MIN, INT_MAX);
    mesh->AddPolygon(1);
    // There are ten polygon vertices and three polygons, but after this only three UV entries and
    // one material entry, so lookups by vertex or polygon run past the arrays.
    mesh->GetLayer(0)->GetUVs()->GetIndexArray().Resize(3);
    mesh->GetLayer(0)->GetMaterials()->GetIndexArray().Resize(1);
    ZuMoxLink* link = m_manager->CreateLink();
    link->AddControlPointIndex(2, 1.0);
    link->AddControlPointIndex(1000, 1.0);
    mesh->AddLink(link);

    EXPECT_EQ(mesh->GetPolygonVertex(1, 2), 1 << 30);
    EXPECT_EQ(mesh->GetTextureUVIndex(1, 0), -1);
    // The vertex was added with the valid UV index 1, but its entry is the fourth and was cut off,
    // so it reads as none.
    EXPECT_EQ(mesh->GetTextureUVIndex(0, 3), -1);
    mesh->BuildVertexNormals(false);
    ASSERT_EQ(mesh->GetNormalElement()->GetDirectArray().GetCount(), 4);
    // The result is not checked. The call is there to walk over the bad indices.
    mesh->NormalsMatchCounterClockwise();
    ZugeTVector normal(5, 5, 5, 5);
    mesh->GetPolygonVertexNormal(1, 1, normal);
    EXPECT_EQ(normal[0], 5.0);
    mesh->InitNormals(3); // fewer normals than polygon vertices
    ZuMoxControlPointSplitLists lists;
    mesh->BuildControlPointSplitLists(lists, false);
    ASSERT_EQ(lists.GetListCount(), 4);
    // Only the vertices inside count: 4 + 2 + 1.
    int entries = 0;
    // The first polygon has four vertices inside the points, the second has 3 and 2, and the third
    // has 1. Points 1, 2 and 3 are therefore used twice and point 0 once, which gives seven points
    // after the split.
    for (int c = 0; c < 4; ++c)
        entries += lists.GetEntryCount(c);
    EXPECT_EQ(entries, 7);
    EXPECT_EQ(lists.GetEntryCount(-1), 0);
    EXPECT_EQ(lists.GetEntryCount(4), 0);
    ASSERT_TRUE(mesh->SplitControlPoints(lists));
    EXPECT_EQ(mesh->GetControlPointsCount(), 7);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 1), -7);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 2), 1 << 30);
    // The link's pair past the points stayed as it was; point 2 split once.
    EXPECT_EQ(link->GetControlPointIndicesCount(), 3);
    ZuArrayTemplate<int> map;
    ASSERT_TRUE(mesh->FindDuplicateControlPoints(map, false, false));
    ASSERT_TRUE(mesh->MergeControlPoints(map));
    EXPECT_EQ(mesh->GetControlPointsCount(), 4);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 1), -7);
    EXPECT_EQ(mesh->GetPolygonVertex(2, 0), INT_MIN);
    // The merge joins the two pairs of point 2 again and drops the one for 1000, so one of the
    // three pairs is left.
    EXPECT_EQ(link->GetControlPointIndicesCount(), 1);
}

// Builds a full mesh with materials, textures, UVs, normals, a second layer, links and shapes, and
// assigns it to a mesh on another node. The copy must own its parts and set up its shape channels
// on its own node.
TEST_F(ZuMoxMeshTest, ReaderBuiltMeshCopiedToAnotherNode)
{
    // As a reader builds one: modes first, then polygons from a vertex list
    // whose last index of each polygon is stored complemented.
    const int list[] = {0, 1, 2, ~3, 3, 2, 4, ~5, 5, 4, ~6};
    ZuMoxNode* node = Node("Source");
    node->CreateTakeNode("Take 1");
    node->CreateTakeNode("Take 2");
    ZuMoxMesh* mesh = Mesh();
    mesh->InitControlPoints(7);
    for (int i = 0; i < 7; ++i)
        mesh->GetControlPoints()[i] = ZugeTVector(i, i % 2, 0, 1);
    mesh->InitMaterialIndices(Element::eByPolygon);
    mesh->InitTextureIndices(Element::eByPolygon);
    mesh->InitTextureUVIndices(Element::eByPolygonVertex);
    for (int i = 0; i < 5; ++i)
        mesh->AddTextureUV(ZugeTVector2(0.25 * i, 1 - 0.25 * i));
    int polygon = 0;
    bool open = false;
    for (int i = 0; i < int(sizeof list / sizeof list[0]); ++i) {
        // A polygon is opened only when an index for it arrives, so no empty polygon is left after
        // the last one.
        if (!open) {
            mesh->BeginPolygon(polygon % 2, polygon, polygon + 10);
            open = true;
        }
        // The sign marks the end of a polygon, and a second complement restores the index. Plain
        // negation could not mark index 0, while ~0 is -1. The list gives the polygons 0 1 2 3, 3
        // 2 4 5 and 5 4 6.
        int index = list[i] < 0 ? ~list[i] : list[i];
        mesh->AddPolygon(index, i % 5);
        if (list[i] < 0) {
            mesh->EndPolygon();
            open = false;
            ++polygon;
        }
    }
    mesh->BuildVertexNormals(false);
    ZuMoxLayerElementColor* colors = new ZuMoxLayerElementColor();
    colors->SetMappingMode(Element::eByVertice);
    colors->GetDirectArray().Add(ZugeRGBAVector(1, 0, 0, 1));
    // Layer 0 already exists from the Init calls above, so the new layer has index 1.
    ASSERT_EQ(mesh->CreateLayer(), 1);
    mesh->GetLayer(1)->SetVertexColors(colors);
    for (int l = 0; l < 2; ++l) {
        ZuMoxLink* link = m_manager->CreateLink();
        link->SetLink(Node(l ? "Bone2" : "Bone1"));
        // The first link takes points 0, 2, 4 and 6 and the second 1, 3 and 5, each with a weight
        // of its own, so swapped links or pairs would show in the comparison.
        for (int c = l; c < 7; c += 2)
            link->AddControlPointIndex(c, 0.1 * c);
        mesh->AddLink(link);
    }
    // The mesh goes on its node before the shapes are added. At the end the test looks for the
    // shape channels in this node's takes.
    node->SetNodeAttribute(mesh);
    for (const char* name : {"Smile", "Blink"}) {
        // Only the geometry base of the mesh is assigned to the shape, which gives it the points
        // and both layers but no polygons, links or shapes. Moving one point then sets the shape
        // apart from the mesh.
        ZuMoxShape* shape = m_manager->CreateShape();
        *static_cast<ZuMoxGeometryBase*>(shape) = *mesh;
        shape->GetControlPoints()[0][2] = 1.0;
        ASSERT_GE(mesh->AddShape(shape, name), 0);
    }
    ASSERT_EQ(mesh->GetPolygonCount(), 3);
    EXPECT_EQ(mesh->GetPolygonSize(2), 3);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 3), 5);

    ZuMoxNode* target = Node("Target");
    target->CreateTakeNode("Take 1");
    target->CreateTakeNode("Take 2");
    ZuMoxMesh* copy = Mesh();
    // The copy is attached to its node before the assignment, so that the assignment finds the
    // takes in which the shape channels have to appear.
    target->SetNodeAttribute(copy);
    *copy = *mesh;
    EXPECT_EQ(Vertices(*copy), Vertices(*mesh));
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(copy->GetPolygonGroup(p), p + 10);
    ASSERT_EQ(copy->GetLayerCount(), 2);
    for (int l = 0; l < 2; ++l) {
        // Elements that the source lacks must be missing in the copy too. Where both exist they
        // must be separate objects, or a change to one mesh would reach the other.
        for (int type = 1; type <= 6; ++type) {
            ZuMoxLayerElement* from = mesh->GetLayer(l)->GetLayerElementOfType(type);
            ZuMoxLayerElement* to = copy->GetLayer(l)->GetLayerElementOfType(type);
            ASSERT_EQ(from == nullptr, to == nullptr) << l << " " << type;
            if (!from)
                continue;
            EXPECT_NE(from, to);
            EXPECT_EQ(to->GetMappingMode(), from->GetMappingMode());
            EXPECT_EQ(to->GetReferenceMode(), from->GetReferenceMode());
        }
    }
    EXPECT_EQ(Indices(copy->GetLayer(0)->GetMaterials()->GetIndexArray()), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(Indices(copy->GetLayer(0)->GetTextures()->GetIndexArray()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Indices(copy->GetLayer(0)->GetUVs()->GetIndexArray()),
              Indices(mesh->GetLayer(0)->GetUVs()->GetIndexArray()));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(copy->GetNormals()[i], mesh->GetNormals()[i]);
    EXPECT_EQ(copy->GetTextureUVCount(), 5);
    EXPECT_EQ(copy->GetLayer(1)->GetVertexColors()->GetDirectArray()[0], ZugeRGBAVector(1, 0, 0, 1));
    ASSERT_EQ(copy->GetLinkCount(), 2);
    for (int l = 0; l < 2; ++l) {
        ZuMoxLink* from = mesh->GetLink(l);
        ZuMoxLink* to = copy->GetLink(l);
        EXPECT_NE(from, to);
        // The link object is duplicated, but the node it refers to is not: both meshes are bound
        // to the same bone nodes.
        EXPECT_EQ(to->GetLink(), from->GetLink());
        ASSERT_EQ(to->GetControlPointIndicesCount(), from->GetControlPointIndicesCount());
        for (int j = 0; j < to->GetControlPointIndicesCount(); ++j) {
            EXPECT_EQ(to->GetControlPointIndices()[j], from->GetControlPointIndices()[j]);
            EXPECT_EQ(to->GetControlPointWeights()[j], from->GetControlPointWeights()[j]);
        }
    }
    ASSERT_EQ(copy->GetShapeCount(), 2);
    for (int s = 0; s < 2; ++s) {
        EXPECT_STREQ(copy->GetShapeName(s), mesh->GetShapeName(s));
        EXPECT_NE(copy->GetShape(s), mesh->GetShape(s));
        EXPECT_EQ(copy->GetShape(s)->GetControlPoints()[0][2], 1.0);
        EXPECT_EQ(copy->GetShape(s)->GetLayerCount(), 2);
        // Two takes were created on the node, but it has three, as index 0 is in use before the
        // first CreateTakeNode.
        for (int t = 0; t < 3; ++t) {
            ZuFCurveNode* root = target->GetTakeNode(t)->GetRootCurveNode();
            // Channels are counted by name instead of merely looked up, because a second channel
            // of the same name would go unnoticed in a lookup.
            int channels = 0;
            for (int c = 0; c < root->GetCount(); ++c)
                channels += std::string(root->Get(c)->GetName()) == copy->GetShapeName(s);
            EXPECT_EQ(channels, 1) << s << " " << t;
            EXPECT_NE(copy->GetShapeChannel(target->GetTakeNode(t), s), nullptr);
        }
        EXPECT_NE(target->GetPropertyHandler()->FindProperty(copy->GetShapeName(s)), nullptr);
    }
    // The source node kept its own channels.
    for (int t = 0; t < 3; ++t)
        EXPECT_NE(mesh->GetShapeChannel(node->GetTakeNode(t), 1), nullptr);
}
