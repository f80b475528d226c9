// Normals per vertex and smoothing group of host triangle and poly meshes.
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostFixture.h"
#include "platform/hostsdk/Mesh.h"
#include "plugin/MoxMaxUserParams.h"
#include "plugin/VertexNormal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

// Three vertex indices and a bit mask of smoothing groups. Two faces smooth together when their
// masks have a bit in common, so 1 and 3 do, while 1 and 2 do not.
struct TriangleFace
{
    int a, b, c;
    unsigned groups;
};

// The counts are set before the elements are filled in. Indices are not checked here, which lets a
// test build a face that names a vertex outside the mesh.
void BuildMesh(Mesh& mesh, const std::vector<Point3>& points, const std::vector<TriangleFace>& faces)
{
    mesh.setNumVerts(int(points.size()));
    for (int i = 0; i < int(points.size()); ++i)
        mesh.setVert(i, points[std::size_t(i)]);
    mesh.setNumFaces(int(faces.size()));
    for (int f = 0; f < int(faces.size()); ++f) {
        mesh.face(f).setVerts(faces[std::size_t(f)].a, faces[std::size_t(f)].b, faces[std::size_t(f)].c);
        mesh.face(f).setSmGroup(faces[std::size_t(f)].groups);
    }
}

// Like TriangleFace, but with any number of corners; two corners make the open face of the hexagon
// test.
struct PolyFace
{
    std::vector<int> corners;
    unsigned groups;
};

void BuildPoly(MNMesh& mesh, const std::vector<Point3>& points, const std::vector<PolyFace>& faces)
{
    // Room is allocated before the count is set, for the vertices here and for the faces below,
    // and only then are elements written.
    mesh.VAlloc(int(points.size()));
    mesh.setNumVerts(int(points.size()));
    for (int i = 0; i < int(points.size()); ++i)
        mesh.P(i) = points[std::size_t(i)];
    mesh.FAlloc(int(faces.size()));
    mesh.setNumFaces(int(faces.size()));
    for (int f = 0; f < int(faces.size()); ++f) {
        // A copy, because faces is const and its data() would give only a pointer to const int.
        std::vector<int> corners = faces[std::size_t(f)].corners;
        mesh.F(f)->MakePoly(int(corners.size()), corners.data());
        mesh.F(f)->smGroup = faces[std::size_t(f)].groups;
    }
}

// Counts the head as well, so the result is at least 1, even for a vertex that no face uses.
int ChainLength(const VertexNormal& head)
{
    int n = 0;
    for (const VertexNormal* e = &head; e; e = e->next)
        ++n;
    return n;
}

// Compares each component by itself, with the tolerance included. A component that is not a number
// makes the result false.
bool Same(const Point3& a, const Point3& b, float tolerance = 1e-6f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Two triangles over the edge 0-1 of the vertex 0: one flat, one tilted.
const std::vector<Point3> Hinge = {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, -1.f, 1.f}};

class VertexNormalTest : public HostTest
{
protected:
    void TearDown() override
    {
        // The options are shared by all tests, and the hexagon test switches one on. Rebuilding
        // the table restores the defaults, so the outcome does not depend on the order of the
        // tests.
        GetUserParams().BuildTable();
        HostTest::TearDown();
    }
};

TEST_F(VertexNormalTest, EntriesBySmoothingGroup)
{
    // Worked out from Hinge, flat is (0, 0, 1) and tilted is (0, 1, 1). Their lengths differ, 1
    // against about 1.41, so a sum of the raw products and a sum of the unit normals point in
    // different directions, (0, 1, 2) against about (0, 0.71, 1.71), and the test can tell the two
    // weightings apart.
    const Point3 flat = CrossProd(Hinge[1] - Hinge[0], Hinge[2] - Hinge[1]);
    const Point3 tilted = CrossProd(Hinge[3] - Hinge[0], Hinge[1] - Hinge[3]);
    struct Case
    {
        const char* what;
        unsigned first, second;
        int entries;  // at vertex 0
        bool perVertex;
    };
    // The numbers are masks: 1 and 3 meet in the lowest bit and merge, 1 and 2 have none in
    // common, and 0 has no bit to share, not even with another 0.
    const Case cases[] = {
        {"one group", 1, 1, 1, false},
        {"groups 1 and 2", 1, 2, 2, false},
        {"groups 1 and 3 share a bit", 1, 3, 1, false},
        {"group 0 shares with none", 0, 0, 2, false},
        {"per vertex whatever the groups", 1, 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VertexNormalTable vertices;
        Tab<Point3> faces;
        if (c.perVertex) {
            MNMesh poly;
            BuildPoly(poly, Hinge, {{{0, 1, 2}, c.first}, {{0, 3, 1}, c.second}});
            // The per-polygon option is left at its default here, and the two faces merge at each
            // vertex although their masks 1 and 2 differ.
            ASSERT_TRUE(ComputePolyNormals(poly, vertices, faces));
        } else {
            Mesh mesh;
            BuildMesh(mesh, Hinge, {{0, 1, 2, c.first}, {0, 3, 1, c.second}});
            ASSERT_TRUE(ComputeMeshNormals(mesh, vertices, faces));
        }
        ASSERT_EQ(vertices.Count(), 4);
        ASSERT_EQ(faces.Count(), 2);
        EXPECT_TRUE(Same(faces[0], flat.Normalize()));
        EXPECT_TRUE(Same(faces[1], tilted.Normalize()));
        EXPECT_EQ(ChainLength(vertices[0]), c.entries);
        // The second condition makes this loop run for the per-vertex case alone, where the other
        // vertices must have a single entry too.
        for (int v = 1; v < 4 && c.perVertex; ++v)
            EXPECT_EQ(ChainLength(vertices[v]), 1);
        if (c.entries == 1) {
            // Weighted by area where the cross products are summed, by
            // face where the unit normals are.
            Point3 sum = c.perVertex ? flat.Normalize() + tilted.Normalize() : flat + tilted;
            EXPECT_TRUE(Same(vertices[0].normal, sum.Normalize()));
        } else {
            EXPECT_TRUE(Same(vertices[0].normal, flat.Normalize()));
            EXPECT_TRUE(Same(vertices[0].next->normal, tilted.Normalize()));
        }
        // Group 0 finds no entry of its own: the last one answers.
        const VertexNormal& second = vertices[0].GetNormal(c.second);
        // Compares addresses, so GetNormal must return the entry in the chain itself and not
        // merely an equal normal.
        EXPECT_EQ(&second, c.entries == 1 ? &vertices[0] : vertices[0].next);
    }
}

TEST_F(VertexNormalTest, OppositeFacesKeepTheFirstFacesSide)
{
    const std::vector<Point3> points = {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}};
    MNMesh poly;
    // The same triangle in both windings gives (0, 0, 1) and (0, 0, -1). A plain sum would cancel
    // to zero, but the expected normal is that of the face added first.
    BuildPoly(poly, points, {{{0, 1, 2}, 1}, {{0, 2, 1}, 2}});
    VertexNormalTable vertices;
    Tab<Point3> faces;
    ASSERT_TRUE(ComputePolyNormalsPerVertex(poly, vertices, faces));
    for (int v = 0; v < 3; ++v)
        EXPECT_TRUE(Same(vertices[v].normal, Point3(0.f, 0.f, 1.f))) << v;
    // By smoothing group the two sides stay apart.
    ASSERT_TRUE(ComputePolyNormalsBySmoothing(poly, vertices, faces));
    // Masks 1 and 2 share no bit, so each side gets its own entry. The table and the face array
    // still hold the earlier result when they are passed in again, so the second call has to
    // replace it.
    EXPECT_EQ(ChainLength(vertices[0]), 2);
}

TEST_F(VertexNormalTest, AHexagonUsesItsFirstCornersForEveryCorner)
{
    std::vector<Point3> points;
    // The corners lie 60 degrees apart on the unit circle. Corner 4 is raised by 0.5, so a normal
    // taken from its own neighbours would differ from the one of the first three corners.
    for (int i = 0; i < 6; ++i)
        points.emplace_back(std::cos(i * 1.0471976f), std::sin(i * 1.0471976f), i == 4 ? 0.5f : 0.0f);
    points.emplace_back(9.f, 9.f, 9.f);  // used by nothing
    MNMesh poly;
    // The second face has just two corners and the same mask as the hexagon. Vertices 0 and 1 must
    // still end up with the hexagon's normal alone.
    BuildPoly(poly, points, {{{0, 1, 2, 3, 4, 5}, 4}, {{0, 1}, 4}});
    GetUserParams().SetBool(eParamExportGeomNormalPerPoly, true);
    VertexNormalTable vertices;
    Tab<Point3> faces;
    ASSERT_TRUE(ComputePolyNormals(poly, vertices, faces));
    // Corners 0, 1 and 2 all have z = 0, so this is (0, 0, 1) up to rounding.
    Point3 n = CrossProd(points[1] - points[0], points[2] - points[1]).Normalize();
    EXPECT_TRUE(Same(faces[0], n));
    EXPECT_TRUE(Same(faces[1], Point3())) << "an open face has no normal";
    for (int v = 0; v < 6; ++v) {
        EXPECT_TRUE(Same(vertices[v].normal, n)) << v;
        EXPECT_EQ(ChainLength(vertices[v]), 1);
    }
    // An unused vertex keeps its place in the table, with init at 0 and a zero normal.
    EXPECT_EQ(vertices[6].init, 0);
    EXPECT_TRUE(Same(vertices[6].normal, Point3()));
}

TEST_F(VertexNormalTest, NumberingAndPrinting)
{
    Mesh mesh;
    // A face naming a vertex outside the mesh adds nothing.
    BuildMesh(mesh, Hinge, {{0, 1, 2, 1}, {0, 3, 1, 2}, {0, 1, 7, 1}});
    VertexNormalTable vertices;
    Tab<Point3> faces;
    ASSERT_TRUE(ComputeMeshNormals(mesh, vertices, faces));
    // The face that names vertex 7 keeps its slot with a zero normal, so face indices do not
    // shift.
    EXPECT_TRUE(Same(faces[2], Point3()));
    std::vector<int> numbers;
    // Numbers run through the vertices in order and along each chain before the next vertex, so
    // vertex 0 has 0 and 1 and vertex 2 starts at 4.
    for (int v = 0; v < vertices.Count(); ++v)
        for (const VertexNormal* e = &vertices[v]; e; e = e->next)
            numbers.push_back(e->number);
    // Vertices 0 and 1 have both faces' entries, 2 and 3 one each.
    EXPECT_EQ(numbers, std::vector<int>({0, 1, 2, 3, 4, 5}));
    // Cleared so that the comparison sees only the lines of the two Print calls. The call on
    // vertex 0 prints its whole chain, counting up from the number passed in.
    HostCore::Get().Listener().clear();
    vertices[0].Print(0, vertices[0].number);
    vertices[2].Print(2, vertices[2].number);
    EXPECT_EQ(HostCore::Get().Listener(),
              std::vector<std::string>({"\nVertex 0 Normal 0=(0.0, 0.0, 1.0)", "\nVertex 0 Normal 1=(0.0, 0.7, 0.7)",
                                        "\nVertex 2 Normal 4=(0.0, 0.0, 1.0)"}));
}

// A chain's sum is the sum of what was added; after Normalize the entries
// are unit or zero and share no group with an earlier one.
TEST_F(VertexNormalTest, RandomChainsAndMeshesKeepTheirSums)
{
    // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
    std::mt19937 random(44);
    std::uniform_real_distribution<float> coordinate(-2, 2);
    std::uniform_int_distribution<unsigned> group(0, 15);
    for (int round = 0; round < 50; ++round) {
        VertexNormalTable table;
        ASSERT_TRUE(table.Reset(1));
        Point3 added;
        for (int k = 0; k < 20; ++k) {
            Point3 n(coordinate(random), coordinate(random), coordinate(random));
            unsigned groups = group(random);
            // The shift leaves only the two lowest bits, each kept only if the bit two places
            // higher is set too: 13 becomes 13 & 3 = 1, while 3 becomes 0. Mask 0 therefore comes
            // up often and is tested along with the others.
            ASSERT_TRUE(table[0].AddNormal(n, groups & (groups >> 2)));
            added += n;
        }
        // Summed before Normalize, which drops the lengths. The wider tolerance allows for
        // rounding, since the chain adds the same floats in another order.
        Point3 sum;
        for (const VertexNormal* e = &table[0]; e; e = e->next)
            sum += e->normal;
        ASSERT_TRUE(Same(sum, added, 1e-4f)) << round;
        table[0].Normalize();
        for (const VertexNormal* e = &table[0]; e; e = e->next) {
            float length = e->normal.Length();
            EXPECT_TRUE(length == 0.0f || std::fabs(length - 1.0f) < 1e-5f) << length;
            // Checking each entry against those after it covers every pair once.
            for (const VertexNormal* later = e->next; later; later = later->next)
                EXPECT_EQ(e->smGroups & later->smGroups, 0u);
        }
    }
    for (int round = 0; round < 10; ++round) {
        std::vector<Point3> points;
        for (int i = 0; i < 30; ++i)
            points.emplace_back(coordinate(random), coordinate(random), coordinate(random));
        std::vector<TriangleFace> faces;
        std::uniform_int_distribution<int> vertex(0, 29);
        // Corners are drawn independently, so a triangle may name a vertex twice and have no area.
        // That is one reason why a zero normal is accepted below.
        for (int f = 0; f < 80; ++f)
            faces.push_back({vertex(random), vertex(random), vertex(random), group(random)});
        Mesh mesh;
        BuildMesh(mesh, points, faces);
        VertexNormalTable vertices;
        Tab<Point3> normals;
        ASSERT_TRUE(ComputeMeshNormals(mesh, vertices, normals));
        // Not reset between vertices, so the numbers must run through the whole mesh without a gap
        // or a repeat.
        int expected = 0;
        for (int v = 0; v < vertices.Count(); ++v) {
            for (const VertexNormal* e = &vertices[v]; e; e = e->next) {
                EXPECT_EQ(e->number, expected++);
                float length = e->normal.Length();
                EXPECT_TRUE(length == 0.0f || std::fabs(length - 1.0f) < 1e-5f) << length;
            }
        }
    }
}

}  // namespace
