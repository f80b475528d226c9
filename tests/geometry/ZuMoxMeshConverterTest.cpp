/*
 * Checks the mesh converter against results worked out a second way: tables written by hand, a
 * reference triangulation built in the tests, and surface evaluators the tests drive themselves.
 * Fixture helpers build small meshes, patches, NURBS surfaces, links and shapes through one
 * manager; the tests hand them to the converter and compare what comes back. The manager's counts
 * of node attributes and links show whether a refused conversion left objects behind. The in-place
 * calls also swap the geometry a node holds, so there the node and its takes are checked as well.
 */
#include "geometry/ZuMoxMeshConverter.h"

#include "GeometryFixture.h"
#include "base/ZuHeap.h"
#include "curves/ZuFCurve.h"
#include "geometry/ZuIndexWeightMap.h"
#include "geometry/ZuMOXNURBSurfaceEvaluator.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "geometry/ZuMoxTexture.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <vector>

using namespace geometrytest;

namespace {

using Element = ZuMoxLayerElement;

// Lets a std::unique_ptr own an evaluator, which is released through DeleteSurfaceEvaluator and
// not by delete. The tests need this because a failing ASSERT returns early, and the pointer then
// still frees the evaluator.
struct EvaluatorDeleter
{
    void operator()(ZuMOXSurfaceEvaluator* e) const { DeleteSurfaceEvaluator(e); }
};

// The front-and-back triangles of a polygon, written out again.
std::vector<int> FrontBack(int n)
{
    std::vector<int> out;
    // Fewer than three vertices make no triangle. Without this exit the fixed first triangle below
    // would name corners the polygon does not have.
    if (n < 3)
        return out;
    out = {0, 1, 2};
    // The part still to be cut lies between front, the last corner used going forwards, and next,
    // the first unused corner going backwards; back is the last corner used on that side and
    // starts at corner 0.
    int front = 2, back = 0, next = n - 1;
    // Sides alternate until the n - 2 triangles are there. For n = 6 the first triangle 0 1 2 is
    // followed by 2 3 0 from the front, 0 3 5 from the back and 3 4 5 from the front.
    for (bool fromFront = true; int(out.size()) < 3 * (n - 2); fromFront = !fromFront) {
        if (fromFront) {
            out.insert(out.end(), {front, front + 1, back});
            ++front;
        } else {
            out.insert(out.end(), {back, front, next});
            // back takes the old value of next before next steps down, so the following front
            // triangle closes on the corner just used.
            back = next--;
        }
    }
    return out;
}

// Flattens the mesh's polygons to one list of control point indices, three per triangle. A polygon
// of another size is reported but does not stop the walk, so the list then no longer falls into
// threes.
std::vector<int> Triangles(const ZuMoxMesh& mesh)
{
    std::vector<int> out;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p) {
        EXPECT_EQ(mesh.GetPolygonSize(p), 3);
        for (int k = 0; k < mesh.GetPolygonSize(p); ++k)
            out.push_back(mesh.GetPolygonVertex(p, k));
    }
    return out;
}

// Copies the array into a vector, so that it can be compared with == and stays as it was when the
// source array changes. An empty array gives an empty vector.
template <class T>
std::vector<T> Items(const ZuArrayTemplate<T>& array)
{
    return std::vector<T>(array.GetArray(), array.GetArray() + array.GetCount());
}

// Compares memory and not values, which works for element types without an operator== and for the
// zero-filled ones the reference test builds. The empty case is answered first because data() of
// an empty vector may be null, which memcmp must not be given.
template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), sizeof(T) * a.size()) == 0);
}

class ZuMoxMeshConverterTest : public GeometryTest
{
protected:
    // The initialiser uses m_manager, so the base class has to have the manager ready when its
    // constructor ends; SetUp would be too late.
    ZuMoxMeshConverterTest() : m_converter(m_manager->CreateGeometryConverter()) {}

    // Builds a mesh whose point i is (i, 2i, 3i, 1) and whose polygon p has group 10p. A
    // triangle's group therefore names the polygon it was cut from: group 30 means polygon 3.
    // Polygons of any size go in as given, empty ones included.
    ZuMoxMesh* MeshOf(const std::vector<std::vector<int>>& polygons, int points)
    {
        ZuMoxMesh* mesh = m_manager->CreateMesh();
        mesh->InitControlPoints(points);
        for (int i = 0; i < points; ++i)
            mesh->GetControlPoints()[i] = ZugeTVector(i, 2 * i, 3 * i, 1);
        for (size_t p = 0; p < polygons.size(); ++p) {
            mesh->BeginPolygon(-1, -1, int(p) * 10);
            for (int v : polygons[p])
                mesh->AddPolygon(v);
            mesh->EndPolygon();
        }
        return mesh;
    }
    // A patch of random points.
    ZuMoxPatch* PatchOf(int type, int nu, int nv, int step, bool closedU, bool closedV, unsigned seed)
    {
        ZuMoxPatch* patch = m_manager->CreatePatch();
        patch->InitControlPoints(nu, type, nv, type);
        patch->SetStep(step, step);
        patch->SetClosed(closedU, closedV);
        // Random values go in last, once InitControlPoints has made the points they are written
        // to.
        Randomize(*patch, seed);
        return patch;
    }
    // Overwrites the geometry's control points with values from -3 to 3 and a fourth component of
    // 1. A seed repeats its values within one build, but the order in which the three coordinate
    // calls run is unspecified in C++, so tests should compare with the points read back and not
    // with fixed numbers.
    static void Randomize(ZuMoxGeometryBase& geometry, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> coordinate(-3.0, 3.0);
        for (int i = 0; i < geometry.GetControlPointsCount(); ++i)
            geometry.GetControlPoints()[i] = ZugeTVector(coordinate(random), coordinate(random), coordinate(random), 1);
    }
    // A NURBS surface of random points and weights, clamped in U and closed in V.
    ZuMoxNurb* NurbOf(int nu, int nv, int orderU, int orderV, int step, unsigned seed)
    {
        ZuMoxNurb* nurb = m_manager->CreateNurb();
        // The order has to be set before InitControlPoints, which sizes the knot vectors by it.
        nurb->SetOrder(orderU, orderV);
        nurb->InitControlPoints(nu, ZuMoxNurb::eOpen, nv, ZuMoxNurb::ePeriodic);
        nurb->SetStep(step, step);
        Randomize(*nurb, seed);
        // The weights come from a second generator with another seed and lie between 0.5 and 2,
        // since the converter refuses a weight of 0.
        std::mt19937 random(seed + 7);
        std::uniform_real_distribution<double> weight(0.5, 2.0);
        for (int i = 0; i < nurb->GetControlPointsCount(); ++i)
            nurb->GetControlPoints()[i][3] = weight(random);
        double* u = nurb->GetUKnotVector();
        int knotsU = nurb->GetUKnotCapacity();
        // Clamped knots: the first orderU are 0, the last orderU share the top value, and those
        // between count up by one. Five points of order 3 have 8 knots: 0 0 0 1 2 3 3 3.
        for (int i = 0; i < knotsU; ++i)
            u[i] = i < orderU ? 0 : i >= knotsU - orderU ? knotsU - 2 * orderU + 1 : i - orderU + 1;
        // Evenly spaced knots with no repeated ends, as the periodic V direction needs. The
        // spacing of 0.5 makes them differ from the whole numbers in U, so mixing up the two
        // vectors would show.
        for (int i = 0; i < nurb->GetVKnotCapacity(); ++i)
            nurb->GetVKnotVector()[i] = 0.5 * i;
        return nurb;
    }
    // Passes the pairs on unfiltered, so a test can hand in indices below 0 or past the last
    // control point on purpose.
    ZuMoxLink* LinkOf(std::vector<std::pair<int, double>> pairs, int mode)
    {
        ZuMoxLink* link = m_manager->CreateLink();
        for (auto [index, weight] : pairs)
            link->AddControlPointIndex(index, weight);
        link->SetLinkMode(mode);
        return link;
    }
    // A shape must have as many points as its geometry, as conversions refuse a shorter or longer
    // one. Callers that need a broken shape resize it afterwards.
    ZuMoxShape* ShapeOf(const ZuMoxGeometryBase& geometry, unsigned seed)
    {
        ZuMoxShape* shape = m_manager->CreateShape();
        shape->InitControlPoints(geometry.GetControlPointsCount());
        Randomize(*shape, seed);
        return shape;
    }
    int ObjectCount() const
    {
        return m_manager->GetNodeAttributeCount() + m_manager->GetLinkCount() + m_shapesMade;
    }

    ZuMoxMeshConverter* m_converter;
    int m_shapesMade = 0;
};

} // namespace

TEST_F(ZuMoxMeshConverterTest, MadeAndDestroyedByTheManager)
{
    ASSERT_NE(m_converter, nullptr);
    EXPECT_EQ(m_converter->GetManager(), m_manager);
    ZuMoxMeshConverter* other = m_manager->CreateGeometryConverter();
    ASSERT_NE(other, nullptr);
    // A converter can be destroyed once; asking again with the same pointer is answered with
    // false.
    EXPECT_TRUE(m_manager->DestroyGeometryConverter(other));
    EXPECT_FALSE(m_manager->DestroyGeometryConverter(other));
    // Nothing for null.
    EXPECT_EQ(m_converter->TriangulateMesh(nullptr), nullptr);
    EXPECT_EQ(m_converter->TriangulatePatch(nullptr), nullptr);
    EXPECT_EQ(m_converter->TriangulateNurb(nullptr), nullptr);
    EXPECT_FALSE(m_converter->TriangulateInPlace(nullptr));
    EXPECT_EQ(m_converter->ConvertPatchToNurb(nullptr), nullptr);
    EXPECT_FALSE(m_converter->ConvertPatchToNurbInPlace(nullptr));
    EXPECT_EQ(m_converter->FlipNurbUV(nullptr, true, true), nullptr);
    EXPECT_FALSE(m_converter->SplitMeshPerPolygonVertex(nullptr));
    EXPECT_EQ(m_converter->NewMeshFromGeometry(nullptr), nullptr);
    // Neither the null calls above nor the converters themselves show up among the node
    // attributes.
    EXPECT_EQ(m_manager->GetNodeAttributeCount(), 0);
}

// Small meshes with their triangles written out by hand, then one mesh that carries UVs, materials
// and textures through the same conversion.
TEST_F(ZuMoxMeshConverterTest, TriangulateMeshCases)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<int>> polygons;
        std::vector<int> triangles;
        std::vector<int> groups;
    };
    // The hexagon shows the alternating cut: 0 1 2, 2 3 0, 0 3 5, 3 4 5. In the mesh of short
    // polygons only polygon 3 has enough vertices; its corners start at position 1 + 0 + 2 = 3 of
    // the polygon vertices, and both of its triangles carry its group 30.
    const Case cases[] = {
        {"quad", {{0, 1, 2, 3}}, {0, 1, 2, 2, 3, 0}, {0, 0}},
        {"hexagon", {{0, 1, 2, 3, 4, 5}}, {0, 1, 2, 2, 3, 0, 0, 3, 5, 3, 4, 5}, {0, 0, 0, 0}},
        {"triangle", {{4, 2, 5}}, {4, 2, 5}, {0}},
        // Polygons below three vertices give nothing; the next starts at its own first vertex.
        {"short polygons", {{1}, {}, {3, 4}, {5, 6, 7, 8}}, {5, 6, 7, 7, 8, 5}, {30, 30}},
        {"no polygons", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nine points cover index 8, the highest one in the table. Points that no triangle uses
        // are kept too, as the count checked below shows.
        ZuMoxMesh* source = MeshOf(c.polygons, 9);
        ZuMoxMesh* mesh = m_converter->TriangulateMesh(source);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(Triangles(*mesh), c.triangles);
        std::vector<int> groups;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
            groups.push_back(mesh->GetPolygonGroup(p));
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(mesh->GetControlPointsCount(), 9);
        EXPECT_EQ(mesh->GetControlPoints()[4], source->GetControlPoints()[4]);
        // Triangles give a mesh empty material and texture elements.
        ZuMoxLayer* layer = mesh->GetLayer(0);
        // A mesh that got no triangles has no such elements, and possibly no layer either, so the
        // layer pointer is tested before it is used.
        EXPECT_EQ(layer && layer->GetMaterials() != nullptr, !c.triangles.empty());
        EXPECT_EQ(layer && layer->GetTextures() != nullptr, !c.triangles.empty());
        if (layer && layer->GetMaterials()) {
            EXPECT_EQ(layer->GetMaterials()->GetMappingMode(), Element::eNoMappingInformation);
            EXPECT_EQ(layer->GetMaterials()->GetIndexArray().GetCount(), 0);
        }
        // The conversion makes a new mesh and leaves the source's polygons alone.
        EXPECT_EQ(source->GetPolygonCount(), int(c.polygons.size()));
    }
    // UV indices 10 to 13 of a quad follow its corners; materials 2 and 5
    // of two quads their triangles.
    ZuMoxMesh* source = MeshOf({{0, 1, 2, 3}, {3, 2, 4, 5}}, 6);
    // Seven calls from here set up one element in each of three ways: UVs per corner, materials
    // per polygon, and textures per polygon with blend settings to carry over.
    source->InitTextureUVIndices(Element::eByPolygonVertex);
    source->InitMaterialIndices(Element::eByPolygon);
    ZuArrayTemplate<int>& uvs = source->GetLayer(0)->GetUVs()->GetIndexArray();
    for (int i = 0; i < 8; ++i)
        uvs.Add(10 + i);
    ZuArrayTemplate<int>& materials = source->GetLayer(0)->GetMaterials()->GetIndexArray();
    materials.Add(2);
    materials.Add(5);
    // A texture element by polygon keeps its blend settings.
    ZuMoxLayerElementTexture* textures = source->GetLayer(0)->GetOrCreateTextures();
    textures->SetMappingMode(Element::eByPolygon);
    textures->SetBlendMode(ZuMoxLayerElementTexture::eModulate2);
    textures->SetAlpha(0.25);
    textures->GetDirectArray().Add(nullptr);
    ZuMoxMesh* mesh = m_converter->TriangulateMesh(source);
    ASSERT_NE(mesh, nullptr);
    ZuMoxLayerElementTexture* madeTextures = mesh->GetLayer(0)->GetTextures();
    EXPECT_EQ(madeTextures->GetBlendMode(), ZuMoxLayerElementTexture::eModulate2);
    EXPECT_EQ(madeTextures->GetAlpha(), 0.25);
    EXPECT_EQ(madeTextures->GetDirectArray().GetCount(), 1);
    // The test adds no texture indices, so there is nothing to read for either quad, and the four
    // triangles get index 0.
    EXPECT_EQ(Items(madeTextures->GetIndexArray()), (std::vector<int>{0, 0, 0, 0}));
    // Corner data follows the cut 0 1 2, 2 3 0. The second quad's corners begin at position 4, so
    // its UVs are 14 15 16 and 16 17 14.
    EXPECT_EQ(Items(mesh->GetLayer(0)->GetUVs()->GetIndexArray()),
              (std::vector<int>{10, 11, 12, 12, 13, 10, 14, 15, 16, 16, 17, 14}));
    EXPECT_EQ(Items(mesh->GetLayer(0)->GetMaterials()->GetIndexArray()), (std::vector<int>{2, 2, 5, 5}));
    EXPECT_EQ(mesh->GetLayer(0)->GetMaterials()->GetMappingMode(), Element::eByPolygon);
}

// Random polygons of 0 to 200 vertices, and every element kind in every
// mapping and reference, with arrays short at times: the triangles and all
// per-polygon and per-corner data follow, against a reference built here.
TEST_F(ZuMoxMeshConverterTest, TriangulateMeshMatchesAReference)
{
    std::mt19937 random(2026);
    std::vector<ZuMoxMaterial*> materialPool;
    std::vector<ZuMoxTexture*> texturePool;
    for (int i = 0; i < 4; ++i) {
        materialPool.push_back(m_manager->CreateMaterial(("m" + std::to_string(i)).c_str()));
        texturePool.push_back(m_manager->CreateTexture(("t" + std::to_string(i)).c_str()));
    }
    // The first two mappings depend on how polygons are cut and have to be rebuilt for the
    // triangles. The other two do not, and their arrays are expected to come through unchanged.
    const int mappings[] = {Element::eByPolygon, Element::eByPolygonVertex, Element::eByVertice, Element::eAllSame};
    const int references[] = {Element::eDirect, Element::eIndex, Element::eIndexToDirect};
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::vector<int>> polygons;
        // Every third round draws sizes up to 200, the others up to 8, where polygons too small to
        // give a triangle are frequent.
        std::uniform_int_distribution<int> sizes(0, round % 3 == 0 ? 200 : 8);
        const int points = 50;
        std::uniform_int_distribution<int> point(0, points - 1);
        for (int p = 0; p < 40; ++p) {
            // Polygons 5 and 6 have 172 and 173 vertices in every round, whatever the generator
            // draws for the rest. Points may repeat within a polygon, so results have to go by
            // corner position and not by point index.
            int size = p == 5 ? 172 : p == 6 ? 173 : sizes(random);
            std::vector<int> polygon;
            for (int k = 0; k < size; ++k)
                polygon.push_back(point(random));
            polygons.push_back(polygon);
        }
        ZuMoxMesh* source = MeshOf(polygons, points);
        int polygonVertices = source->GetPolygonVertexCount();
        // Three layers, each element of a random mode, arrays full or short.
        for (int l = 0; l < 3; ++l) {
            ZuMoxLayer* layer = source->GetLayer(source->CreateLayer());
            // Gives an element a random mapping and reference mode and fills both of its arrays,
            // even the one the reference mode does not use, so that the check can see the unused
            // one copied. Indices run up to 999 and may lie past the direct array; they are
            // compared as plain numbers and not looked up.
            auto setup = [&](auto* element, auto value) {
                element->SetMappingMode(mappings[random() % 4]);
                element->SetReferenceMode(references[random() % 3]);
                int perPolygon = int(polygons.size()), perCorner = polygonVertices;
                int full = element->GetMappingMode() == Element::eByPolygon ? perPolygon : perCorner;
                // About one array in four is cut to half length, so that some triangles ask for
                // entries past its end.
                int length = random() % 4 == 0 ? full / 2 : full;
                for (int i = 0; i < length; ++i) {
                    element->GetDirectArray().Add(value(i));
                    element->GetIndexArray().Add(int(random() % 1000));
                }
            };
            setup(layer->GetOrCreateNormals(), [&](int i) { return ZugeTVector(i, random() % 7, l, 1); });
            setup(layer->GetOrCreateMaterials(), [&](int) { return materialPool[random() % 4]; });
            setup(layer->GetOrCreateTextures(), [&](int) { return texturePool[random() % 4]; });
            layer->SetPolygonGroups(new ZuMoxLayerElementPolygonGroup());
            setup(layer->GetPolygonGroups(), [&](int) { return int(random() % 9); });
            setup(layer->GetOrCreateUVs(), [&](int i) { return ZugeTVector2(i, l); });
            layer->SetVertexColors(new ZuMoxLayerElementColor());
            setup(layer->GetVertexColors(), [&](int i) { return ZugeRGBAVector(i, 0.5, l, 1); });
        }
        ZuMoxMesh* mesh = m_converter->TriangulateMesh(source);
        ASSERT_NE(mesh, nullptr);
        // Triangles and groups.
        std::vector<int> triangles, groups, polygonOf, cornerAt;
        int first = 0;
        for (size_t p = 0; p < polygons.size(); ++p) {
            int size = int(polygons[p].size());
            // Corner numbers within the polygon become two things: the control point for the
            // triangle list, and the position among the mesh's polygon vertices for looking up
            // corner data.
            std::vector<int> local = FrontBack(size);
            for (size_t k = 0; k < local.size(); ++k) {
                triangles.push_back(polygons[p][size_t(local[k])]);
                cornerAt.push_back(first + local[k]);
                // Once per triangle, its group and source polygon are noted.
                if (k % 3 == 0) {
                    groups.push_back(int(p) * 10);
                    polygonOf.push_back(int(p));
                }
            }
            // Polygons that give no triangle still count here, because their corners take up
            // places in the per-corner arrays. After a polygon of two vertices, a quad's triangles
            // read positions 2 3 4 and 4 5 2.
            first += size;
        }
        EXPECT_EQ(Triangles(*mesh), triangles);
        std::vector<int> madeGroups;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
            madeGroups.push_back(mesh->GetPolygonGroup(p));
        EXPECT_EQ(madeGroups, groups);
        ASSERT_EQ(mesh->GetLayerCount(), source->GetLayerCount());
        for (int l = 0; l < source->GetLayerCount(); ++l) {
            // Works out what an element should look like after the cut and compares it with the
            // one made. It is generic so that it serves vectors, colours, integers and pointers
            // alike. A failing ASSERT inside returns from this lambda alone, so the remaining
            // elements are still checked.
            auto check = [&](const auto* from, const auto* to, const char* kind) {
                SCOPED_TRACE(testing::Message() << "layer " << l << " " << kind << " mapping "
                                                << from->GetMappingMode() << " reference "
                                                << from->GetReferenceMode());
                ASSERT_NE(to, nullptr);
                int mapping = from->GetMappingMode();
                bool byIndex = from->GetReferenceMode() != Element::eDirect;
                auto direct = Items(from->GetDirectArray());
                auto index = Items(from->GetIndexArray());
                using V = typename decltype(direct)::value_type;
                V zero;
                // The expected value for a read past the end of a direct array is all zero bytes,
                // set this way because V may be a pointer, a number or a vector.
                std::memset(static_cast<void*>(&zero), 0, sizeof zero);
                if (mapping == Element::eByPolygon || mapping == Element::eByPolygonVertex) {
                    bool perCorner = mapping == Element::eByPolygonVertex;
                    size_t count = perCorner ? cornerAt.size() : polygonOf.size();
                    std::vector<V> expectedDirect;
                    std::vector<int> expectedIndex;
                    for (size_t k = 0; k < count; ++k) {
                        size_t at = size_t(perCorner ? cornerAt[k] : polygonOf[k / 1]);
                        // k counts corners in one case and triangles in the other, so corner k
                        // belongs to triangle k / 3. The size of the source polygon matters for
                        // the fallback below.
                        int size = int(polygons[size_t(polygonOf[perCorner ? k / 3 : k])].size());
                        // Past the end of the index array the fallback depends on the polygon.
                        // With 100 indices, position 150 in a quad gives the first index in the
                        // array, but in a triangle it gives 0; per-polygon data gives 0 as well.
                        // With an empty index array it is 0 throughout.
                        if (byIndex)
                            expectedIndex.push_back(at < index.size()       ? index[at]
                                                    : perCorner && size >= 4 && !index.empty() ? index[0]
                                                                                               : 0);
                        else
                            expectedDirect.push_back(at < direct.size() ? direct[at] : zero);
                    }
                    // Only the array that the reference mode reads is rebuilt; the other one is
                    // copied byte for byte.
                    if (byIndex) {
                        EXPECT_EQ(Items(to->GetIndexArray()), expectedIndex);
                        EXPECT_TRUE(SameBytes(Items(to->GetDirectArray()), direct));
                    } else {
                        EXPECT_TRUE(SameBytes(Items(to->GetDirectArray()), expectedDirect));
                        EXPECT_EQ(Items(to->GetIndexArray()), index);
                    }
                } else {
                    // Data by control point or the same for the whole mesh does not depend on the
                    // triangles, so both arrays stay as they are.
                    EXPECT_TRUE(SameBytes(Items(to->GetDirectArray()), direct));
                    EXPECT_EQ(Items(to->GetIndexArray()), index);
                }
                EXPECT_EQ(to->GetMappingMode(), mapping);
            };
            const ZuMoxLayer* a = source->GetLayer(l);
            const ZuMoxLayer* b = mesh->GetLayer(l);
            // Each element is looked up in the source first, and only those present there are
            // demanded of the result.
            if (a->GetNormals())
                check(a->GetNormals(), b->GetNormals(), "normals");
            if (a->GetMaterials())
                check(a->GetMaterials(), b->GetMaterials(), "materials");
            if (a->GetTextures())
                check(a->GetTextures(), b->GetTextures(), "textures");
            if (a->GetPolygonGroups())
                check(a->GetPolygonGroups(), b->GetPolygonGroups(), "groups");
            if (a->GetUVs())
                check(a->GetUVs(), b->GetUVs(), "uvs");
            if (a->GetVertexColors())
                check(a->GetVertexColors(), b->GetVertexColors(), "colours");
        }
        m_manager->DestroyNodeAttribute(source);
        m_manager->DestroyNodeAttribute(mesh);
    }
}

// The patch's mesh is the evaluator's grid, with four UVs and two
// triangles per cell.
TEST_F(ZuMoxMeshConverterTest, TessellatedPatchIsTheEvaluatorsGrid)
{
    ZuMoxPatch* patch = PatchOf(ZuMoxPatch::eBezier, 4, 4, 4, false, false, 3);
    ZuMoxMesh* mesh = m_converter->TriangulatePatch(patch);
    ASSERT_NE(mesh, nullptr);
    // Four points give one Bezier span of 3 x 4 = 12 steps, so 13 samples each way. The 12 x 12 =
    // 144 cells make 288 triangles and, with four UVs each, 576 UVs.
    ASSERT_EQ(mesh->GetControlPointsCount(), 13 * 13);
    EXPECT_EQ(mesh->GetPolygonCount(), 288);
    EXPECT_EQ(mesh->GetTextureUVCount(), 576);
    const ZugeTVector* p = patch->GetControlPoints();
    const ZugeTVector* v = mesh->GetControlPoints();
    // A Bezier patch passes through its corner control points, so the grid's four corners must
    // meet points 0, 3, 12 and 15. The last row of vertices starts at 12 x 13 = 156.
    for (auto [vertex, point] : {std::pair{0, 0}, {12, 3}, {12 * 13, 12}, {13 * 13 - 1, 15}})
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(v[vertex][c], p[point][c], 1e-12) << vertex;
    std::unique_ptr<ZuMOXSurfaceEvaluator, EvaluatorDeleter> e(CreatePatchSurfaceEvaluator(0, 0));
    // No step is set on this evaluator; the buffers below rely on it producing 13 x 13 samples of
    // four doubles.
    e->SetControlPoints(reinterpret_cast<double*>(patch->GetControlPoints()), 4, 4);
    std::vector<double> points(13 * 13 * 4), normals(13 * 13 * 4);
    e->SetVertexArray(points.data());
    e->SetNormalArray(normals.data());
    ASSERT_TRUE(e->Evaluate(nullptr));
    ZugeTVector* n = mesh->GetNormals();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(mesh->GetNormalsMappingMode(), Element::eByVertice);
    for (int i = 0; i < 13 * 13; ++i)
        for (int c = 0; c < 3; ++c) {
            // Exact equality is asked for, since both sides should come from the same evaluation.
            // The fourth component is checked against 1 and not against the evaluator's buffer.
            EXPECT_EQ(v[i][c], points[size_t(4 * i + c)]);
            EXPECT_EQ(n[i][c], normals[size_t(4 * i + c)]);
            EXPECT_EQ(v[i][3], 1.0);
            EXPECT_EQ(n[i][3], 1.0);
        }
    // u runs 0, 1/12, ..., 1 along the first row's cells.
    const ZugeTVector2* uv = mesh->GetTextureUV();
    // An ordinary cell stores its UVs in the order a, b, c, d: its own sample, the next in u, the
    // next in v, and the one opposite. The seam cells of closed surfaces use another order.
    for (int i = 0; i < 12; ++i) {
        EXPECT_DOUBLE_EQ(uv[4 * i][0], i / 12.0);
        EXPECT_DOUBLE_EQ(uv[4 * i + 1][0], (i + 1) / 12.0);
        EXPECT_DOUBLE_EQ(uv[4 * i + 2][1], 1 / 12.0);
    }
    // Cell (0, 0): triangles (a, c, b) and (b, c, d).
    EXPECT_EQ(Triangles(*mesh)[0], 0);
    EXPECT_EQ(Triangles(*mesh)[1], 13);
    EXPECT_EQ(Triangles(*mesh)[2], 1);
    EXPECT_EQ(mesh->GetTextureUVIndex(0, 1), 2);
    EXPECT_EQ(mesh->GetTextureUVIndex(1, 2), 3);
}

TEST_F(ZuMoxMeshConverterTest, ClosedSeamsShareTheirVertices)
{
    ZuMoxPatch* patch = PatchOf(ZuMoxPatch::eBSpline, 6, 4, 2, true, false, 4);
    ZuMoxMesh* mesh = m_converter->TriangulatePatch(patch);
    ASSERT_NE(mesh, nullptr);
    // Closed in U, six points at step 2 give 12 columns with no repeated last one. Open in V, four
    // points make one span and so 2 + 1 = 3 rows.
    const int nu = 12, nv = 3;
    ASSERT_EQ(mesh->GetControlPointsCount(), nu * nv);
    // 12 cells per row, the seam cell last, two rows.
    ASSERT_EQ(mesh->GetPolygonCount(), 2 * 12 * 2);
    const ZugeTVector2* uv = mesh->GetTextureUV();
    for (int j = 0; j < 2; ++j) {
        // The seam cell of row j is the last of its 12, so cells 11 and 23, and its two triangles
        // are 2 x cell and the one after.
        int cell = j * 12 + 11;
        int t = 2 * cell;
        // (a, c, b) and (b, c, d) with b and d in column 0.
        EXPECT_EQ(mesh->GetPolygonVertex(t, 0), j * nu + 11);
        EXPECT_EQ(mesh->GetPolygonVertex(t, 1), (j + 1) * nu + 11);
        EXPECT_EQ(mesh->GetPolygonVertex(t, 2), j * nu);
        EXPECT_EQ(mesh->GetPolygonVertex(t + 1, 2), (j + 1) * nu);
        // The seam cell stores (i, j), (i + 1, j + 1), (i, j + 1), (i + 1, j).
        const ZugeTVector2* c = uv + 4 * cell;
        // The seam shares its vertices with column 0 but not its UVs: u goes on to 1.0 here
        // instead of dropping back to 0, which would squeeze the whole texture into one cell.
        EXPECT_DOUBLE_EQ(c[0][0], 11 / 12.0);
        EXPECT_DOUBLE_EQ(c[1][0], 1.0);
        EXPECT_DOUBLE_EQ(c[1][1], (j + 1) / 2.0);
        EXPECT_DOUBLE_EQ(c[2][0], 11 / 12.0);
        EXPECT_DOUBLE_EQ(c[3][0], 1.0);
        EXPECT_DOUBLE_EQ(c[3][1], j / 2.0);
        // Slots 1 and 3 are swapped compared with an ordinary cell: b is found at 4 x cell + 3 and
        // d at 4 x cell + 1.
        EXPECT_EQ(mesh->GetTextureUVIndex(t, 2), 4 * cell + 3);
        EXPECT_EQ(mesh->GetTextureUVIndex(t + 1, 2), 4 * cell + 1);
    }
    // Closed both ways: the seam row and the corner cell close the grid.
    ZuMoxPatch* torus = PatchOf(ZuMoxPatch::eBSpline, 5, 4, 1, true, true, 5);
    ZuMoxMesh* closed = m_converter->TriangulatePatch(torus);
    ASSERT_NE(closed, nullptr);
    // Closed both ways, 5 x 4 points at step 1 give as many cells as vertices: 20 of each, and 40
    // triangles.
    EXPECT_EQ(closed->GetControlPointsCount(), 20);
    EXPECT_EQ(closed->GetPolygonCount(), 40);
    int last = 2 * 19;
    // The very last triangle wraps round in both directions, so its d corner is vertex 0.
    EXPECT_EQ(closed->GetPolygonVertex(last + 1, 2), 0);
    const ZugeTVector2* corner = closed->GetTextureUV() + 4 * 19;
    EXPECT_DOUBLE_EQ(corner[1][0], 1.0);
    EXPECT_DOUBLE_EQ(corner[1][1], 1.0);
    EXPECT_DOUBLE_EQ(corner[0][1], 3 / 4.0);
    // Every vertex is used.
    std::vector<int> used(20, 0);
    for (int v : Triangles(*closed))
        ++used[size_t(v)];
    // 40 triangles have 120 corners, which is 6 for each of the 20 vertices when neither direction
    // has an edge.
    for (int count : used)
        EXPECT_EQ(count, 6);
}

// Checks one Bezier patch with a shape and a link in detail, then the order, type and U knots for
// other patch types, and last the types that have no NURBS form.
TEST_F(ZuMoxMeshConverterTest, PatchesToNurbs)
{
    ZuMoxPatch* bezier = PatchOf(ZuMoxPatch::eBezier, 7, 4, 3, false, false, 6);
    bezier->SetClosed(false, false);
    ZuMoxShape* shape = ShapeOf(*bezier, 8);
    // The fourth component of a shape's points is a weight once the surface is a NURBS one. The
    // checks below expect 0 to become 1, and -1 in a normal too, while the usable 0.5 is kept.
    shape->GetControlPoints()[2][3] = 0.0;
    shape->GetControlPoints()[3][3] = 0.5;
    shape->InitNormals(0);
    shape->GetNormals()[1][3] = -1.0;
    ASSERT_EQ(bezier->AddShape(shape, "Smile"), 0);
    bezier->AddLink(LinkOf({{1, 0.5}}, 1));
    ZuMoxNurb* nurb = m_converter->ConvertPatchToNurb(bezier);
    ASSERT_NE(nurb, nullptr);
    EXPECT_EQ(nurb->GetUOrder(), 4);
    EXPECT_EQ(nurb->GetUType(), ZuMoxNurb::eOpen);
    EXPECT_EQ(nurb->GetUStep(), 3);
    std::vector<double> u(nurb->GetUKnotVector(), nurb->GetUKnotVector() + nurb->GetUKnotCapacity());
    std::vector<double> v(nurb->GetVKnotVector(), nurb->GetVKnotVector() + nurb->GetVKnotCapacity());
    // Seven Bezier points are two cubic segments sharing a point. The inner knot 1 is repeated
    // three times and the ends four times, which makes 7 + 4 = 11 knots; a single segment in V has
    // 8.
    EXPECT_EQ(u, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(v, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(nurb->GetUMultiplicityVector()[6], 1);
    EXPECT_EQ(nurb->GetControlPoints()[5][3], 1.0);
    EXPECT_EQ(nurb->GetControlPoints()[5][0], bezier->GetControlPoints()[5][0]);
    ASSERT_EQ(nurb->GetShapeCount(), 1);
    EXPECT_EQ(nurb->GetShape(0)->GetControlPoints()[2][3], 1.0);
    EXPECT_EQ(nurb->GetShape(0)->GetControlPoints()[3][3], 0.5);
    EXPECT_EQ(nurb->GetShape(0)->GetNormals()[1][3], 1.0);
    EXPECT_EQ(nurb->GetLinkCount(), 1);

    struct Case
    {
        const char* name;
        int type;
        bool closed;
        int n;
        int order;
        int nurbType;
        std::vector<double> knots;
    };
    // The number of knots depends on the type of the result. Open directions have points plus
    // order, so 5 + 4 = 9; the closed linear one has one more, 4 + 2 + 1 = 7; the periodic one has
    // 13 for six points of order 4. A closed Bezier direction comes out open and clamped.
    const Case cases[] = {
        {"closed BSpline", ZuMoxPatch::eBSpline, true, 6, 4, ZuMoxNurb::ePeriodic,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"open BSpline", ZuMoxPatch::eBSpline, false, 5, 4, ZuMoxNurb::eOpen, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"closed Linear", ZuMoxPatch::eLinear, true, 4, 2, ZuMoxNurb::eClosed, {0, 0, 1, 2, 3, 4, 4}},
        {"open Linear", ZuMoxPatch::eLinear, false, 2, 2, ZuMoxNurb::eOpen, {0, 0, 1, 1}},
        {"closed Bezier", ZuMoxPatch::eBezier, true, 4, 4, ZuMoxNurb::eOpen, {0, 0, 0, 0, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMoxPatch* patch = PatchOf(c.type, c.n, 4, 2, c.closed, false, 9);
        // PatchOf uses one type for both directions. Initialising again makes V linear, so the two
        // orders differ and each must come from its own direction.
        patch->InitControlPoints(c.n, c.type, 4, ZuMoxPatch::eLinear);
        ZuMoxNurb* made = m_converter->ConvertPatchToNurb(patch);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetUOrder(), c.order);
        EXPECT_EQ(made->GetUType(), c.nurbType);
        EXPECT_EQ(std::vector<double>(made->GetUKnotVector(), made->GetUKnotVector() + made->GetUKnotCapacity()),
                  c.knots);
        EXPECT_EQ(made->GetVOrder(), 2);
    }
    // Cardinal and quadric Bezier patches are refused, and the count shows that no half-made
    // surface is left with the manager.
    for (int type : {ZuMoxPatch::eCardinal, ZuMoxPatch::eBezierQuadric}) {
        ZuMoxPatch* patch = PatchOf(type, 5, 5, 2, false, false, 1);
        int before = m_manager->GetNodeAttributeCount();
        EXPECT_EQ(m_converter->ConvertPatchToNurb(patch), nullptr) << type;
        EXPECT_EQ(m_manager->GetNodeAttributeCount(), before);
    }
}

// The NURBS form of an open BSpline patch tessellates to the patch's grid;
// that of a Bezier patch to every third sample of it.
TEST_F(ZuMoxMeshConverterTest, NurbFormsTessellateLikeTheirPatches)
{
    for (int type : {ZuMoxPatch::eBSpline, ZuMoxPatch::eBezier}) {
        for (bool closed : {false, true}) {
            // The NURBS form of a closed Bezier patch is of the open type, so its grid has no
            // counterpart to compare with here.
            if (type == ZuMoxPatch::eBezier && closed)
                continue;
            SCOPED_TRACE(testing::Message() << type << " closed " << closed);
            ZuMoxPatch* patch = PatchOf(type, 7, 4, 2, closed, false, 11);
            ZuMoxMesh* fromPatch = m_converter->TriangulatePatch(patch);
            ZuMoxNurb* nurb = m_converter->ConvertPatchToNurb(patch);
            ASSERT_NE(nurb, nullptr);
            ZuMoxMesh* fromNurb = m_converter->TriangulateNurb(nurb);
            ASSERT_NE(fromPatch, nullptr);
            ASSERT_NE(fromNurb, nullptr);
            // A Bezier span takes 3 x step samples in the patch but only step in the NURBS form,
            // so one patch sample in three has a partner. For BSpline patches the grids match one
            // to one.
            int every = type == ZuMoxPatch::eBezier ? 3 : 1;
            // Spans (n - 4) / advance + 1 of advance x step samples each, n when closed.
            int nuPatch = closed ? 7 * 2 : ((7 - 4) / every + 1) * every * 2 + 1;
            int nvPatch = every * 2 + 1;
            ASSERT_EQ(fromPatch->GetControlPointsCount(), nuPatch * nvPatch);
            // An open direction has one sample more than it has steps, so that one is set aside
            // before dividing. For the Bezier patch of 7 x 4 points at step 2, 13 x 7 samples
            // become 5 x 3; the closed BSpline one keeps its 14 columns.
            int nuNurb = (nuPatch - (closed ? 0 : 1)) / every + (closed ? 0 : 1);
            int nvNurb = (nvPatch - 1) / every + 1;
            ASSERT_EQ(fromNurb->GetControlPointsCount(), nuNurb * nvNurb);
            for (int j = 0; j < nvNurb; ++j)
                for (int i = 0; i < nuNurb; ++i) {
                    // Sample (i, j) of the NURBS grid lies at column i x every and row j x every
                    // of the patch grid. The two evaluate different formulas, so a tolerance
                    // replaces exact equality.
                    const ZugeTVector& a = fromNurb->GetControlPoints()[j * nuNurb + i];
                    const ZugeTVector& b = fromPatch->GetControlPoints()[j * every * nuPatch + i * every];
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(a[c], b[c], 1e-6) << i << " " << j;
                }
        }
    }
}

// Link weights: per vertex the sum over the link's points of |link weight
// x basis weight normalised over the vertex|, worked out by brute force.
TEST_F(ZuMoxMeshConverterTest, SkinnedSurfacesCarryTheirLinks)
{
    for (int kind = 0; kind < 2; ++kind) {
        for (int mode : {1, 0}) {
            SCOPED_TRACE(testing::Message() << (kind ? "NURBS" : "patch") << " mode " << mode);
            ZuMoxGeometry* surface = kind == 0
                                         ? static_cast<ZuMoxGeometry*>(PatchOf(ZuMoxPatch::eBSpline, 5, 4, 2, true, false, 21))
                                         : NurbOf(5, 4, 3, 4, 2, 22);
            int points = surface->GetControlPointsCount();
            ZuMoxNode* bone = Node("Bone");
            // Points 0 and 3 are shared between links, which matters when weights are normalised
            // per point. One weight is negative, and the indices points + 4 and -1 lie outside the
            // surface and must have no effect.
            std::vector<std::vector<std::pair<int, double>>> pairs = {
                {{0, 0.5}, {3, -0.25}, {7, 1.0}, {points + 4, 9.0}, {-1, 3.0}},
                {{3, 0.75}, {12, 0.5}},
                {{19, 2.0}, {0, 0.5}},
            };
            for (size_t l = 0; l < pairs.size(); ++l) {
                // Only the first link gets the mode under test. The expected results below make
                // all three links follow it.
                ZuMoxLink* link = LinkOf(pairs[l], l == 0 ? mode : 1);
                link->SetLink(bone);
                link->SetTransformLinkTranslation(ZugeTVector(1, 2, 3, 0));
                surface->AddLink(link);
            }
            ZuMoxMesh* mesh = kind == 0 ? m_converter->TriangulatePatch(static_cast<ZuMoxPatch*>(surface))
                                        : m_converter->TriangulateNurb(static_cast<ZuMoxNurb*>(surface));
            ASSERT_NE(mesh, nullptr);
            ASSERT_EQ(mesh->GetLinkCount(), 3);
            int vertices = mesh->GetControlPointsCount();
            // The basis weights of each vertex, from an evaluator and map of the test's own.
            ZuIndexWeightMap map(points, vertices);
            // These buffers are declared before the evaluator, which is given pointers into them,
            // so on leaving the scope the evaluator is destroyed first. weights and scratch stay
            // empty for a patch.
            std::vector<double> grid(size_t(4 * vertices)), normals(size_t(4 * vertices)), weights, scratch;
            std::unique_ptr<ZuMOXSurfaceEvaluator, EvaluatorDeleter> e;
            if (kind == 0) {
                e.reset(CreatePatchSurfaceEvaluator(ZuMoxPatch::eBSpline, ZuMoxPatch::eBSpline));
                e->SetClosedU(1);
            } else {
                auto* nurb = static_cast<ZuMoxNurb*>(surface);
                auto* n = CreateNURBSurfaceEvaluator(3, 4);
                e.reset(n);
                e->SetClosedV(1);
                // The evaluator takes the weights as a packed array, while the surface keeps them
                // as the fourth component of its points.
                for (int i = 0; i < points; ++i)
                    weights.push_back(nurb->GetControlPoints()[i][3]);
                scratch.resize(size_t(3 * points));
                // SetKnots sets more than knots: 1 and 2 select the U and V knot vectors, 0 the
                // weights, and 5 a buffer of three doubles per control point.
                n->SetKnots(1, nurb->GetUKnotVector());
                n->SetKnots(2, nurb->GetVKnotVector());
                n->SetKnots(0, weights.data());
                n->SetKnots(5, scratch.data());
            }
            e->SetStepU(2);
            e->SetStepV(2);
            e->SetControlPoints(reinterpret_cast<double*>(surface->GetControlPoints()), 5, 4);
            e->SetVertexArray(grid.data());
            e->SetNormalArray(normals.data());
            ASSERT_EQ(e->GetVertexCountU() * e->GetVertexCountV(), vertices);
            // Passing the map makes the evaluator record which control points each vertex depends
            // on, and by how much. The check before it matters, since the map and the buffers were
            // sized by the mesh's vertex count.
            ASSERT_TRUE(e->Evaluate(&map));
            std::vector<std::map<int, double>> basis(static_cast<size_t>(vertices));
            for (int v = 0; v < vertices; ++v) {
                double sum = 0;
                // The first pass sums the magnitudes of a vertex's basis weights, the second
                // divides by that sum. Adding up in the map also covers a control point that is
                // listed more than once for a vertex.
                for (int k = 0; k < map.GetPairCount(1, v); ++k)
                    sum += std::fabs(map.GetPair(1, v, k)->mWeight);
                for (int k = 0; k < map.GetPairCount(1, v); ++k)
                    basis[size_t(v)][map.GetPair(1, v, k)->mIndex] += std::fabs(map.GetPair(1, v, k)->mWeight) / sum;
            }
            // Link weights, normalised per control point over the links in mode 0.
            std::vector<std::map<int, double>> linkWeights(pairs.size());
            std::map<int, double> perPoint;
            for (size_t l = 0; l < pairs.size(); ++l)
                for (auto [index, weight] : pairs[l])
                    if (index >= 0 && index < points) {
                        linkWeights[l][index] += weight;
                        // The link's own weight keeps its sign, while the sum over all links uses
                        // magnitudes. Point 3 has -0.25 and 0.75, which gives a sum of 1.
                        perPoint[index] += std::fabs(weight);
                    }
            for (size_t l = 0; l < pairs.size(); ++l) {
                ZuMoxLink* link = mesh->GetLink(int(l));
                EXPECT_EQ(link->GetLinkMode(), mode == 0 ? ZuMoxLink::eTotal1 : 1);
                EXPECT_EQ(link->GetLink(), bone);
                EXPECT_EQ(link->GetTransformLinkTranslation(), ZugeTVector(1, 2, 3, 0));
                std::map<int, double> expected;
                // A vertex gets an entry as soon as one of its basis points is in the link, even
                // when the product is 0. The sizes compared below therefore include such vertices.
                for (int v = 0; v < vertices; ++v)
                    for (auto [index, b] : basis[size_t(v)]) {
                        auto found = linkWeights[l].find(index);
                        if (found == linkWeights[l].end())
                            continue;
                        // In mode 0 a link gets its share of the point: for point 3 that is 0.25
                        // in the first link and 0.75 in the second. In mode 1 the weight is used
                        // as given.
                        double a = mode == 0 ? std::fabs(found->second) / perPoint[index] : found->second;
                        // The magnitude is taken per term, so a negative link weight adds to the
                        // vertex and does not cancel other points.
                        expected[v] += std::fabs(a * b);
                    }
                std::map<int, double> got;
                int previous = -1;
                for (int k = 0; k < link->GetControlPointIndicesCount(); ++k) {
                    int v = link->GetControlPointIndices()[k];
                    // Strictly rising indices mean that a link lists a vertex once at most, so
                    // filling the map loses nothing.
                    EXPECT_GT(v, previous);
                    previous = v;
                    got[v] = link->GetControlPointWeights()[k];
                }
                ASSERT_EQ(got.size(), expected.size()) << l;
                for (auto [v, w] : expected)
                    EXPECT_NEAR(got[v], w, 1e-12) << l << " vertex " << v;
            }
        }
    }
}

// The second argument of FlipNurbUV swaps the surface's directions and the third renumbers the
// link indices. The two work independently, so three combinations are tried on one source.
TEST_F(ZuMoxMeshConverterTest, FlipNurbUV)
{
    ZuMoxNurb* nurb = m_manager->CreateNurb();
    nurb->SetOrder(3, 2);
    ASSERT_TRUE(nurb->InitControlPoints(3, ZuMoxNurb::eOpen, 2, ZuMoxNurb::eClosed));
    nurb->SetStep(5, 7);
    // Each point holds its own index as x, and the two knot vectors use different ranges, so every
    // value can be traced back to where it came from.
    for (int i = 0; i < 6; ++i)
        nurb->GetControlPoints()[i] = ZugeTVector(i, 0, 0, 1);
    for (int i = 0; i < nurb->GetUKnotCapacity(); ++i)
        nurb->GetUKnotVector()[i] = i;
    for (int i = 0; i < nurb->GetVKnotCapacity(); ++i)
        nurb->GetVKnotVector()[i] = 10 + i;
    // A single odd multiplicity in V marks the vector, to be found again in U after the flip.
    nurb->GetVMultiplicityVector()[1] = 3;
    // Index 6 is one past the last of the six points, and -1 is below the first. The list expected
    // after the flip keeps 6 but does not contain -1.
    nurb->AddLink(LinkOf({{4, 1.0}, {0, 0.5}, {5, 0.25}, {6, 0.125}, {-1, 2.0}}, 1));
    ZuMoxNurb* plain = m_converter->FlipNurbUV(nurb, false, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetUCount(), 3);
    EXPECT_EQ(plain->GetLink(0)->GetControlPointIndices()[0], 4);
    ZuMoxNurb* flipped = m_converter->FlipNurbUV(nurb, true, true);
    ASSERT_NE(flipped, nullptr);
    EXPECT_EQ(flipped->GetUCount(), 2);
    EXPECT_EQ(flipped->GetVCount(), 3);
    EXPECT_EQ(flipped->GetUOrder(), 2);
    EXPECT_EQ(flipped->GetVOrder(), 3);
    EXPECT_EQ(flipped->GetUStep(), 7);
    EXPECT_EQ(flipped->GetVStep(), 5);
    EXPECT_EQ(flipped->GetUType(), ZuMoxNurb::eClosed);
    EXPECT_EQ(flipped->GetVType(), ZuMoxNurb::eOpen);
    EXPECT_EQ(std::vector<double>(flipped->GetUKnotVector(), flipped->GetUKnotVector() + flipped->GetUKnotCapacity()),
              (std::vector<double>{10, 11, 12, 13, 14}));
    EXPECT_EQ(std::vector<double>(flipped->GetVKnotVector(), flipped->GetVKnotVector() + flipped->GetVKnotCapacity()),
              (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(flipped->GetUMultiplicityVector()[1], 3);
    // The source has three columns and the flipped surface two, so source point j x 3 + i moves to
    // i x 2 + j.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(flipped->GetControlPoints()[i * 2 + j][0], double(j * 3 + i));
    // Index 4 (row 1, column 1) becomes 3; indices outside stay.
    EXPECT_EQ(Items(flipped->GetLink(0)->ControlPointIndices()), (std::vector<int>{3, 0, 5, 6}));
    // Renumbering without flipping leaves the surface at 3 x 2, yet index 4 still becomes 3.
    ZuMoxNurb* remapped = m_converter->FlipNurbUV(nurb, false, true);
    EXPECT_EQ(remapped->GetUCount(), 3);
    EXPECT_EQ(remapped->GetLink(0)->GetControlPointIndices()[0], 3);
    // The source is as it was.
    EXPECT_EQ(nurb->GetUCount(), 3);
    EXPECT_EQ(nurb->GetLink(0)->GetControlPointIndices()[0], 4);
}

TEST_F(ZuMoxMeshConverterTest, SplitMeshPerPolygonVertex)
{
    // A quad and a triangle share points 1, 2 and 3, so four points make seven polygon vertices.
    // Normals are given per polygon vertex on the mesh and on its shape, as the split requires,
    // with the position k as the mesh normal's z. Called anew for each case, because the split
    // changes the mesh itself.
    auto build = [&]() {
        ZuMoxMesh* mesh = MeshOf({{0, 1, 2, 3}, {3, 2, 1}}, 4);
        mesh->InitNormals(7);
        for (int k = 0; k < 7; ++k)
            mesh->GetNormals()[k] = ZugeTVector(0, 0, k, 1);
        ZuMoxShape* shape = ShapeOf(*mesh, 3);
        shape->InitNormals(7);
        mesh->AddShape(shape, "Blink");
        mesh->AddLink(LinkOf({{1, 0.5}, {3, 0.25}}, 0));
        return mesh;
    };
    ZuMoxMesh* mesh = build();
    // The old points are copied because the split replaces them in the same mesh.
    std::vector<ZugeTVector> before(mesh->GetControlPoints(), mesh->GetControlPoints() + 4);
    std::vector<ZugeTVector> shapeBefore(mesh->GetShape(0)->GetControlPoints(),
                                         mesh->GetShape(0)->GetControlPoints() + 4);
    ZuMoxLink* oldLink = mesh->GetLink(0);
    int links = m_manager->GetLinkCount();
    ASSERT_TRUE(m_converter->SplitMeshPerPolygonVertex(mesh));
    const int vertices[7] = {0, 1, 2, 3, 3, 2, 1};
    ASSERT_EQ(mesh->GetControlPointsCount(), 7);
    for (int k = 0; k < 7; ++k) {
        // After the split each polygon vertex has a control point of its own, numbered by
        // position. The table above gives the old point it was copied from.
        EXPECT_EQ(mesh->GetPolygonVertices()[k], k);
        EXPECT_EQ(mesh->GetControlPoints()[k][0], before[size_t(vertices[k])][0]);
        EXPECT_EQ(mesh->GetShape(0)->GetControlPoints()[k][1], shapeBefore[size_t(vertices[k])][1]);
        EXPECT_EQ(mesh->GetNormals()[k][2], k);
    }
    // With one point per polygon vertex, normals per polygon vertex are normals per point as well,
    // so the array stays in order and just its mapping mode changes.
    EXPECT_EQ(mesh->GetNormalsMappingMode(), Element::eByVertice);
    EXPECT_EQ(mesh->GetShape(0)->GetNormalElement()->GetMappingMode(), Element::eByVertice);
    // The old link stays with the manager; the new one reaches every
    // polygon vertex of its points, its mode 0 turned into 2.
    ASSERT_EQ(mesh->GetLinkCount(), 1);
    EXPECT_NE(mesh->GetLink(0), oldLink);
    EXPECT_EQ(m_manager->GetLinkCount(), links + 1);
    EXPECT_EQ(mesh->GetLink(0)->GetLinkMode(), ZuMoxLink::eTotal1);
    // Point 1 is used at polygon vertices 1 and 6, point 3 at 3 and 4. Mode 0 divides each weight
    // by its point's sum over the links; with a single link, 0.5 / 0.5 and 0.25 / 0.25 are both 1.
    EXPECT_EQ(Items(mesh->GetLink(0)->ControlPointIndices()), (std::vector<int>{1, 3, 4, 6}));
    EXPECT_EQ(Items(mesh->GetLink(0)->ControlPointWeights()), (std::vector<double>{1, 1, 1, 1}));

    // Refusals leave everything as it was.
    struct Case
    {
        const char* name;
        // Breaks one condition of a mesh that would otherwise split. A plain function pointer is
        // enough, since the lambdas in the table capture nothing.
        void (*spoil)(ZuMoxMesh&);
    };
    // The mesh has four points and seven polygon vertices, so 3 shape points, 6 shape normals and
    // the vertex indices 4 and -1 are each just out of bounds. InitNormals(0) makes normals per
    // control point, which the split does not accept.
    const Case cases[] = {
        {"normals per point", [](ZuMoxMesh& m) { m.InitNormals(0); }},
        {"shape short", [](ZuMoxMesh& m) { m.GetShape(0)->InitControlPoints(3); }},
        {"shape normals", [](ZuMoxMesh& m) { m.GetShape(0)->InitNormals(6); }},
        {"vertex outside", [](ZuMoxMesh& m) { m.GetPolygonVertices()[2] = 4; }},
        {"negative vertex", [](ZuMoxMesh& m) { m.GetPolygonVertices()[6] = -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMoxMesh* spoilt = build();
        c.spoil(*spoilt);
        // Taken after the mesh has been spoilt, so what is compared is the state the converter was
        // given, bad indices included.
        std::vector<int> polygon(spoilt->GetPolygonVertices(), spoilt->GetPolygonVertices() + 7);
        int made = m_manager->GetLinkCount();
        EXPECT_FALSE(m_converter->SplitMeshPerPolygonVertex(spoilt));
        EXPECT_EQ(spoilt->GetControlPointsCount(), 4);
        EXPECT_EQ(std::vector<int>(spoilt->GetPolygonVertices(), spoilt->GetPolygonVertices() + 7), polygon);
        EXPECT_EQ(m_manager->GetLinkCount(), made);
    }
}

TEST_F(ZuMoxMeshConverterTest, NewMeshFromGeometry)
{
    ZuMoxPatch* patch = PatchOf(ZuMoxPatch::eLinear, 3, 3, 1, false, false, 1);
    // With 0 as the count there is one normal per control point, hence the nine expected below for
    // 3 x 3 points.
    patch->InitNormals(0);
    ZugeAffineMatrix pivot;
    pivot.SetFromTRS(ZugeTVector(1, 2, 3, 0), ZugeTVector(0, 0, 0, 0), ZugeTVector(1, 1, 1, 0));
    patch->SetPivot(pivot);
    patch->AddLink(LinkOf({{0, 1.0}}, 1));
    // The new mesh takes over the normals and the pivot, but neither the control points nor the
    // links.
    ZuMoxMesh* mesh = m_converter->NewMeshFromGeometry(patch);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetControlPointsCount(), 0);
    EXPECT_EQ(mesh->GetLinkCount(), 0);
    ASSERT_NE(mesh->GetNormalElement(), nullptr);
    EXPECT_EQ(mesh->GetNormalElement()->GetDirectArray().GetCount(), 9);
    EXPECT_EQ(mesh->GetPivot().GetTranslation(), ZugeTVector(1, 2, 3, 0));
}

// Surfaces outside the evaluators' range give null, and a node holding one
// stays as it was, with nothing left behind in the manager.
TEST_F(ZuMoxMeshConverterTest, SurfacesOutOfRange)
{
    struct Case
    {
        const char* name;
        bool patch;
        void (*spoil)(ZuMoxGeometry&);
    };
    // Each entry spoils one property of a surface that converts as built. Cutting the patch's
    // point array to 3 contradicts its 6 x 5 size. In the decreasing case the U knots are 0 0 0 1
    // 2 3 4 4 4, and knot 5 falls from 3 to -1, below its neighbour.
    const Case cases[] = {
        {"patch step 0", true, [](ZuMoxGeometry& g) { static_cast<ZuMoxPatch&>(g).SetStep(0, 2); }},
        {"patch type 5", true, [](ZuMoxGeometry& g) {
             auto& p = static_cast<ZuMoxPatch&>(g);
             p.InitControlPoints(p.GetUCount(), 5, p.GetVCount(), 0);
         }},
        {"patch too few points", true, [](ZuMoxGeometry& g) {
             // Three points are too few for one span of a BSpline direction, which needs four.
             auto& p = static_cast<ZuMoxPatch&>(g);
             p.InitControlPoints(3, p.GetUType(), p.GetVCount(), p.GetVType());
         }},
        {"patch points short", true, [](ZuMoxGeometry& g) { g.ControlPointArray().SetCount(3); }},
        {"patch shape short", true, [](ZuMoxGeometry& g) { g.GetShape(0)->InitControlPoints(2); }},
        {"nurb order 5", false, [](ZuMoxGeometry& g) {
             auto& n = static_cast<ZuMoxNurb&>(g);
             n.SetOrder(5, n.GetVOrder());
         }},
        {"nurb order 0", false, [](ZuMoxGeometry& g) { static_cast<ZuMoxNurb&>(g).SetOrder(0, 4); }},
        {"nurb knots too few", false, [](ZuMoxGeometry& g) {
             // An order raised after the knots were sized asks for more than they hold.
             auto& n = static_cast<ZuMoxNurb&>(g);
             n.SetOrder(n.GetUOrder(), 4);
         }},
        {"nurb decreasing knots", false, [](ZuMoxGeometry& g) { static_cast<ZuMoxNurb&>(g).GetUKnotVector()[5] = -1; }},
        {"nurb NaN knot", false, [](ZuMoxGeometry& g) { static_cast<ZuMoxNurb&>(g).GetVKnotVector()[0] = NAN; }},
        {"nurb zero weight", false, [](ZuMoxGeometry& g) { g.GetControlPoints()[3][3] = 0.0; }},
        {"nurb NaN weight", false, [](ZuMoxGeometry& g) { g.GetControlPoints()[4][3] = NAN; }},
        {"nurb step -1", false, [](ZuMoxGeometry& g) { static_cast<ZuMoxNurb&>(g).SetStep(-1, 2); }},
        {"nurb shape long", false, [](ZuMoxGeometry& g) { g.GetShape(0)->InitControlPoints(99); }},
        {"nurb no knots", false, [](ZuMoxGeometry& g) {
             // Order and step are set again after the reset, so that the surface lacks nothing but
             // its points and knots.
             auto& n = static_cast<ZuMoxNurb&>(g);
             n.Reset();
             n.SetOrder(3, 3);
             n.SetStep(2, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMoxGeometry* surface = c.patch ? static_cast<ZuMoxGeometry*>(PatchOf(ZuMoxPatch::eBSpline, 6, 5, 2, false, true, 3))
                                         : NurbOf(6, 5, 3, 3, 2, 4);
        // The surface carries a shape and a link, so that a refused conversion also shows whether
        // it leaves copies of these behind.
        surface->AddShape(ShapeOf(*surface, 5), "Frown");
        surface->AddLink(LinkOf({{0, 1.0}}, 0));
        ZuMoxNode* node = Node(c.name);
        node->CreateTakeNode("Walk");
        node->SetNodeAttribute(surface);
        // Whole, the surface converts.
        ZuMoxMesh* whole = c.patch ? m_converter->TriangulatePatch(static_cast<ZuMoxPatch*>(surface))
                                   : m_converter->TriangulateNurb(static_cast<ZuMoxNurb*>(surface));
        ASSERT_NE(whole, nullptr);
        m_manager->DestroyNodeAttribute(whole);
        c.spoil(*surface);
        // The counts are read once the whole mesh is destroyed, so they describe just the state
        // before the refused calls.
        int attributes = m_manager->GetNodeAttributeCount();
        int links = m_manager->GetLinkCount();
        EXPECT_EQ(c.patch ? m_converter->TriangulatePatch(static_cast<ZuMoxPatch*>(surface))
                          : m_converter->TriangulateNurb(static_cast<ZuMoxNurb*>(surface)),
                  nullptr);
        // The in-place calls must fail before they touch the node: it keeps the same geometry,
        // with its shape, and the manager's counts stand still.
        EXPECT_FALSE(m_converter->TriangulateInPlace(node));
        if (c.patch) {
            EXPECT_FALSE(m_converter->ConvertPatchToNurbInPlace(node));
        }
        EXPECT_EQ(node->GetNodeAttribute(), surface);
        EXPECT_EQ(m_manager->GetNodeAttributeCount(), attributes);
        EXPECT_EQ(m_manager->GetLinkCount(), links);
        EXPECT_EQ(surface->GetShapeCount(), 1);
    }
}

// Runs two conversions over and over, each time with another allocation refused. Wherever the
// refusal strikes, the result must be a whole mesh or null, with no attribute or link left over.
TEST_F(ZuMoxMeshConverterTest, RefusedMemoryLeavesNothingBehind)
{
    ZuMoxPatch* patch = PatchOf(ZuMoxPatch::eBezier, 4, 4, 4, false, false, 9);
    patch->AddLink(LinkOf({{0, 1.0}, {5, 0.5}}, 1));
    patch->AddShape(ShapeOf(*patch, 1), "Open");
    ZuMoxMesh* source = MeshOf({{0, 1, 2, 3}, {3, 2, 1}}, 4);
    source->InitMaterialIndices(Element::eByPolygon);
    int attributes = m_manager->GetNodeAttributeCount();
    int links = m_manager->GetLinkCount();
    // Fail the n-th allocation, for every n the conversions make.
    static int countdown;
    // The hook returns true for exactly one allocation, the one that brings the counter to 0;
    // later ones go below 0 and succeed. countdown is static, so the lambda can use it without
    // capturing it.
    ZuHeapSetFailureHook([](size_t) { return --countdown == 0; });
    int failures = 0;
    for (int n = 1; n < 200; ++n) {
        countdown = n;
        ZuMoxMesh* a = m_converter->TriangulatePatch(patch);
        // The first conversion has used up part of the count, so it is set again before the
        // second.
        countdown = n;
        ZuMoxMesh* b = m_converter->TriangulateMesh(source);
        if (a)
            m_manager->DestroyNodeAttribute(a);
        else
            ++failures;
        if (b)
            m_manager->DestroyNodeAttribute(b);
        else
            ++failures;
    }
    // The hook is shared by the whole program and has to be removed before the test ends, or
    // allocations in later tests would still go through it.
    ZuHeapSetFailureHook(nullptr);
    // Guards against a test that proves nothing because no conversion met a refusal.
    EXPECT_GT(failures, 0);
    EXPECT_EQ(m_manager->GetNodeAttributeCount(), attributes);
    EXPECT_EQ(m_manager->GetLinkCount(), links);
}

// A node with a skinned NURBS surface of two shapes over three takes, and
// one with a patch: after triangulation in place each holds a mesh with its
// links and shapes, the shape curves of takes 1 and 2 as they were, and
// the old geometry is gone from the manager.
TEST_F(ZuMoxMeshConverterTest, TriangulateInPlaceKeepsTheTakes)
{
    // Kind 0 is a NURBS surface, 1 a patch closed in U and 2 a plain mesh, which is replaced by a
    // new mesh as well.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        ZuMoxGeometry* surface = kind == 0   ? static_cast<ZuMoxGeometry*>(NurbOf(5, 5, 4, 2, 2, 31))
                                 : kind == 1 ? static_cast<ZuMoxGeometry*>(PatchOf(ZuMoxPatch::eCardinal, 5, 4, 2, true, false, 32))
                                             : MeshOf({{0, 1, 2, 3}}, 4);
        ZuMoxNode* node = Node(kind == 0 ? "Face" : kind == 1 ? "Hand" : "Card");
        node->CreateTakeNode("Walk");
        node->CreateTakeNode("Run");
        surface->AddShape(ShapeOf(*surface, 41), "Smile");
        surface->AddShape(ShapeOf(*surface, 42), "Blink");
        surface->AddLink(LinkOf({{0, 1.0}, {2, 0.5}}, 1));
        node->SetNodeAttribute(surface);
        // Takes 1 and 2 get keys, take 0 gets none. A value names its origin: 212 is take 2, shape
        // 1, key 2, so curves swapped between takes or shapes would show.
        for (int t = 1; t < 3; ++t)
            for (int s = 0; s < 2; ++s) {
                ZuFCurve* curve = surface->GetShapeChannel(node->GetTakeNode(t), s);
                ASSERT_NE(curve, nullptr);
                for (int k = 0; k < 3; ++k) {
                    int key = curve->KeyAdd(ZuTime(int64_t(1000) * (k + 1)));
                    curve->KeySetValue(key, float(t * 100 + s * 10 + k));
                }
            }
        int attributes = m_manager->GetNodeAttributeCount();
        ASSERT_TRUE(m_converter->TriangulateInPlace(node));
        ZuMoxMesh* mesh = node->GetMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_NE(static_cast<ZuMoxGeometry*>(mesh), surface);
        // One attribute is added and one removed, so the count stands still; the loop below makes
        // sure that it was the old one that went.
        EXPECT_EQ(m_manager->GetNodeAttributeCount(), attributes);
        // From here on surface is used as an address only. The geometry it points to is gone and
        // must not be read.
        for (int i = 0; i < m_manager->GetNodeAttributeCount(); ++i)
            EXPECT_NE(m_manager->GetNodeAttribute(i), static_cast<ZuMoxNodeAttribute*>(surface));
        EXPECT_EQ(mesh->GetLinkCount(), 1);
        ASSERT_EQ(mesh->GetShapeCount(), 2);
        EXPECT_STREQ(mesh->GetShapeName(1), "Blink");
        // The shapes were made with the old surface's point count and must now match the mesh's
        // vertices.
        EXPECT_EQ(mesh->GetShape(0)->GetControlPointsCount(), mesh->GetControlPointsCount());
        for (int t = 1; t < 3; ++t)
            for (int s = 0; s < 2; ++s) {
                ZuFCurve* curve = mesh->GetShapeChannel(node->GetTakeNode(t), s);
                ASSERT_NE(curve, nullptr);
                ASSERT_EQ(curve->KeyGetCount(), 3);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(curve->KeyGetTime(k), ZuTime(int64_t(1000) * (k + 1)));
                    EXPECT_EQ(curve->KeyGetValue(k), float(t * 100 + s * 10 + k));
                }
            }
        // Take 0 still has its curve, but the conversion has not put keys into it.
        EXPECT_EQ(mesh->GetShapeChannel(node->GetTakeNode(0), 0)->KeyGetCount(), 0);
    }
    // A node without geometry.
    ZuMoxNode* empty = Node("Empty");
    EXPECT_FALSE(m_converter->TriangulateInPlace(empty));
    EXPECT_FALSE(m_converter->ConvertPatchToNurbInPlace(empty));
    // A patch to a NURBS surface in place.
    ZuMoxNode* node = Node("Patch");
    ZuMoxPatch* patch = PatchOf(ZuMoxPatch::eBSpline, 5, 5, 2, false, false, 50);
    node->SetNodeAttribute(patch);
    ASSERT_TRUE(m_converter->ConvertPatchToNurbInPlace(node));
    ASSERT_NE(node->GetNurb(), nullptr);
    EXPECT_EQ(node->GetNurb()->GetUCount(), 5);
    // The same node goes through both steps in turn, from patch to NURBS surface and from there to
    // mesh.
    ASSERT_TRUE(m_converter->TriangulateInPlace(node));
    EXPECT_NE(node->GetMesh(), nullptr);
}
