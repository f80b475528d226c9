// Meshes, materials and textures of the 3DS reader.
#include "Tds3dsFixture.h"

#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxTexture.h"

#include <cmath>

namespace tdstest {
namespace {

using fmt::ZuMoxLayer;
using fmt::ZuMoxMaterial;
using fmt::ZuMoxMesh;
using fmt::ZuMoxTexture;
using Element = fmt::ZuMoxLayerElement;

// Scene units for one file unit when the test sets no master scale.
constexpr double kInch = 2.54;

// Adds lookups to the shared 3DS fixture. Tests fill a Tds3dsFile, read it into the fixture's
// scene and then look at the resulting mesh by node name.
class Reader3dsMeshTest : public Tds3dsTest
{
public:
    // Gives null for a node that is not there, so a test can assert on the mesh alone.
    ZuMoxMesh* MeshOf(const char* name)
    {
        ZuMoxNode* node = Node(name);
        return node ? node->GetMesh<ZuMoxMesh>() : nullptr;
    }
    // Lists a polygon's control point indices in order, so a whole face can be compared at once
    // and a split vertex shows up as a changed index.
    static std::vector<int> Corners(const ZuMoxMesh* mesh, int polygon)
    {
        std::vector<int> corners;
        for (int k = 0; k < mesh->GetPolygonSize(polygon); ++k)
            corners.push_back(mesh->GetPolygonVertex(polygon, k));
        return corners;
    }
};

// Takes scene coordinates, already turned and scaled. The tolerance of 1e-9 suits values worked
// out in double; checks that go through an inverted matrix use a wider one.
void ExpectPoint(const ZugeTVector& p, double x, double y, double z, const std::string& what = "")
{
    EXPECT_NEAR(p[0], x, 1e-9) << what;
    EXPECT_NEAR(p[1], y, 1e-9) << what;
    EXPECT_NEAR(p[2], z, 1e-9) << what;
}

// Faces share a point if their masks have a bit in common or are both 0. Otherwise the later face
// gets new points at the end: in {4, 3, 5} vertices 2 and 0 were copied to 4 and 5, while vertex 3
// belongs to that face alone and keeps its number.
TEST_F(Reader3dsMeshTest, SmoothingGroupsSplitSharedVertices)
{
    const struct
    {
        const char* what;
        std::vector<std::uint32_t> masks;  // none: no smoothing array
        int smoothGroup;
        int controlPoints;
        std::vector<int> second;  // the second face's corners
    } cases[] = {
        {"one group", {1, 1}, 1, 4, {2, 3, 0}},
        {"groups 1 and 2", {1, 2}, 1, 6, {4, 3, 5}},
        {"mask 0 shared", {0, 0}, 1, 4, {2, 3, 0}},
        {"one shared bit", {3, 2}, 1, 4, {2, 3, 0}},
        {"no smoothing array", {}, 1, 4, {2, 3, 0}},
        {"Smooth Group off", {1, 2}, 0, 4, {2, 3, 0}},
        {"masks short of the faces", {1}, 1, 6, {4, 3, 5}},
    };
    for (const auto& c : cases) {
        // Each case needs a new scene, or the meshes named "Quad" from earlier cases would still
        // be there when MeshOf looks one up.
        Fresh();
        Tds3dsFile file;
        sb3ds::Mesh& mesh = file.AddMesh("Quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 3, 0}});
        // An empty list leaves the smoothing array out of the mesh altogether, which is a
        // different case from an array of zeros. A list shorter than the faces is passed on as it
        // is; its missing mask does not join a face of mask 1.
        if (!c.masks.empty()) {
            mesh.hasSmoothing = true;
            mesh.smoothing.assign(c.masks.begin(), c.masks.end());
        }
        // Option 16 switches smoothing groups on or off. With 0 the masks 1 and 2 no longer split
        // anything.
        ReadResult r = Read(file, {{16, c.smoothGroup}});
        ASSERT_TRUE(r.ok) << c.what;
        ZuMoxMesh* m = MeshOf("Quad");
        ASSERT_EQ(m->GetControlPointsCount(), c.controlPoints) << c.what;
        EXPECT_EQ(Corners(m, 0), (std::vector<int>{0, 1, 2})) << c.what;
        EXPECT_EQ(Corners(m, 1), c.second) << c.what;
        // A split point sits where its vertex does.
        for (int k = 0; k < 3; ++k) {
            const ZugeTVector& split = m->GetControlPoints()[c.second[size_t(k)]];
            const ZugeTVector& own = m->GetControlPoints()[std::vector<int>{2, 3, 0}[size_t(k)]];
            ExpectPoint(split, own[0], own[1], own[2], c.what);
        }
    }
}

TEST_F(Reader3dsMeshTest, PointsTurnZUpToYUpInTheUnit)
{
    Tds3dsFile file;
    file.AddMesh("Tri", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0, 1, 2}});
    ASSERT_TRUE(Read(file).ok);
    const ZugeTVector* p = MeshOf("Tri")->GetControlPoints();
    // The file's (1, 2, 3) becomes (1, 3, -2) times 2.54, which is (2.54, 7.62, -5.08).
    ExpectPoint(p[0], 1 * kInch, 3 * kInch, -2 * kInch);
    ExpectPoint(p[2], 7 * kInch, 9 * kInch, -8 * kInch);
}

TEST_F(Reader3dsMeshTest, TexelsPerPolygonVertexAndFacesInNoGroup)
{
    Tds3dsFile file;
    file.AddMaterial("Red");
    sb3ds::Mesh& mesh = file.AddMesh("Quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 3, 0}});
    // One texel short: the last vertex has none.
    Tds3dsFile::Texels(mesh, {{0.5f, 0}, {1, 0.25f}, {1, 1}});
    // Face 0 is left out of every group on purpose, to see which material index it ends up with.
    Tds3dsFile::Group(mesh, "Red", {1});
    ASSERT_TRUE(Read(file).ok);
    ZuMoxMesh* m = MeshOf("Quad");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetTextureUVMappingMode(), Element::eByPolygonVertex);
    // Three texels were given for four vertices. The array still has one entry per vertex, and the
    // absent one reads (0, 0), so corner indices stay in range.
    EXPECT_EQ(m->GetTextureUVCount(), 4);
    const ZugeTVector2* uv = m->GetTextureUV();
    EXPECT_EQ(uv[0], ZugeTVector2(0.5, 0));
    EXPECT_EQ(uv[1], ZugeTVector2(1, 0.25));
    EXPECT_EQ(uv[3], ZugeTVector2(0, 0));
    // The UV index is the file's vertex number, which is the same for all corners at one vertex.
    const int corners[6] = {0, 1, 2, 2, 3, 0};
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(m->GetTextureUVIndex(p, k), corners[3 * p + k]);
    EXPECT_EQ(m->GetMaterialMappingMode(), Element::eByPolygon);
    ASSERT_EQ(m->GetMaterialCount(0), 1);
    EXPECT_STREQ(m->GetMaterial(0, 0)->GetName(), "Material::Red");
    // The face in no group takes material 0 all the same.
    EXPECT_EQ(m->GetMaterialIndices()[0], 0);
    EXPECT_EQ(m->GetMaterialIndices()[1], 0);
}

// A face whose material has two maps gets them in two layers that are blended, the second map
// below and the first on top. A face with a single map keeps it in layer 0.
TEST_F(Reader3dsMeshTest, SecondMapGivesLayerOneAdditive)
{
    Tds3dsFile file;
    file.AddMaterial("Plain", "plain.png");
    file.AddMaterial("Two", "base.png", "detail.png");
    sb3ds::Mesh& mesh = file.AddMesh("Quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 3, 0}});
    Tds3dsFile::Texels(mesh, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    Tds3dsFile::Group(mesh, "Plain", {0});
    Tds3dsFile::Group(mesh, "Two", {1});
    ASSERT_TRUE(Read(file).ok);
    ZuMoxMesh* m = MeshOf("Quad");
    ASSERT_EQ(m->GetLayerCount(), 2);
    // The array holds plain, base and detail as 0, 1 and 2, in the order of the materials and of
    // the maps within each.
    ASSERT_EQ(m->GetTextureCount(0), 3);
    EXPECT_STREQ(m->GetTexture(0, 0)->GetName(), "Texture::plain.png");
    EXPECT_STREQ(m->GetTexture(1, 0)->GetName(), "Texture::base.png");
    EXPECT_STREQ(m->GetTexture(2, 0)->GetName(), "Texture::detail.png");
    ZuMoxLayer* layer1 = m->GetLayer(1);
    ASSERT_TRUE(layer1->GetTextures() && layer1->GetMaterials() && layer1->GetUVs());
    EXPECT_EQ(layer1->GetTextures()->GetBlendMode(), 1);
    EXPECT_EQ(layer1->GetTextures()->GetAlpha(), 1.0);
    EXPECT_EQ(layer1->GetTextures()->GetMappingMode(), Element::eByPolygon);
    // The face with two maps: the second in layer 0, the first in layer 1.
    EXPECT_EQ(m->GetTextureIndices()[0], 0);
    // Face 1 uses "Two": index 2, detail.png, in layer 0, and index 1, base.png, in layer 1.
    // Swapping these would turn the blend upside down.
    EXPECT_EQ(m->GetTextureIndices()[1], 2);
    EXPECT_EQ(layer1->GetTextures()->GetIndexArray()[0], 0);
    EXPECT_EQ(layer1->GetTextures()->GetIndexArray()[1], 1);
    EXPECT_EQ(layer1->GetMaterials()->GetIndexArray()[1], 1);
    // Layer 1 carries a full UV set of its own: four texels and one index for each of the six
    // corners. Entry 4 is the middle corner of the second face, vertex 3.
    EXPECT_EQ(layer1->GetUVs()->GetDirectArray().GetCount(), 4);
    EXPECT_EQ(layer1->GetUVs()->GetIndexArray().GetCount(), 6);
    EXPECT_EQ(layer1->GetUVs()->GetIndexArray()[4], 3);
    EXPECT_EQ(Node("Quad")->GetShadingMode(), 4);
}

TEST_F(Reader3dsMeshTest, NormalsAreAreaWeightedSums)
{
    Tds3dsFile file;
    // The two triangles meet along the edge from point 0 to point 1, so points 0 and 1 take both
    // normals, and points 2 and 3 one each.
    sb3ds::Mesh& mesh =
        file.AddMesh("Fold", {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, -1, 3}}, {{0, 1, 2}, {0, 3, 1}});
    Tds3dsFile::Smooth(mesh, {1, 1});
    ASSERT_TRUE(Read(file).ok);
    ZuMoxMesh* m = MeshOf("Fold");
    const ZugeTVector* p = m->GetControlPoints();
    // The cross product is not normalised, and its length is twice the triangle's area, so adding
    // such vectors weights each face by its size. It uses the converted points, so the normals are
    // in scene axes too.
    auto face = [&](int a, int b, int c) { return (p[c] - p[b]).CrossProduct(p[a] - p[b]); };
    ZugeTVector n0 = face(0, 1, 2), n1 = face(0, 3, 1);
    auto unit = [](ZugeTVector v) {
        double l = v.Length();
        return ZugeTVector(v[0] / l, v[1] / l, v[2] / l);
    };
    const ZugeTVector* normals = m->GetNormals();
    ASSERT_NE(normals, nullptr);
    ZugeTVector shared = unit(ZugeTVector(n0[0] + n1[0], n0[1] + n1[1], n0[2] + n1[2]));
    ExpectPoint(normals[0], shared[0], shared[1], shared[2], "shared");
    ExpectPoint(normals[1], shared[0], shared[1], shared[2], "shared");
    ZugeTVector own = unit(n0);
    ExpectPoint(normals[2], own[0], own[1], own[2], "own");
    // A larger face weighs more: the sum is not the mean of unit normals.
    EXPECT_GT(n1.Length(), n0.Length());
}

// The points are the file's points in the mesh's own axes, which may be
// sheared; the test solves x A + t = v by Cramer's rule.
TEST_F(Reader3dsMeshTest, LocalMatrixIsInvertedEvenWhenSheared)
{
    // Three axes of three numbers each come first, then the translation (1, 2, 3).
    const std::array<float, 12> sheared = {1, 0, 0, 0.5f, 1, 0, 0.25f, 0, 2, 1, 2, 3};
    // The second axis is twice the first, so the determinant is 0 and there is no inverse. The
    // points are then expected exactly as stored, without even the translation taken off.
    const std::array<float, 12> degenerate = {1, 0, 0, 2, 0, 0, 0, 0, 1, 5, 5, 5};
    const Vec vertices[3] = {{1, 2, 3}, {4, -1, 2}, {0, 0, 7}};
    // For the vertex (4, -1, 2), b is (3, -3, -1) and x comes out as (4.625, -3, -0.5). In the
    // scene that is (4.625, -0.5, 3) times 2.54. It must not be called with the degenerate matrix,
    // since it divides by the determinant.
    auto solve = [](const std::array<float, 12>& m, const Vec& v) {
        double a[3][3], b[3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                a[r][c] = m[size_t(3 * r + c)];
        for (int c = 0; c < 3; ++c)
            b[c] = v[size_t(c)] - m[size_t(9 + c)];
        // x_r a[r][c] summed over r = b_c: the transposed system.
        auto det = [](double m3[3][3]) {
            return m3[0][0] * (m3[1][1] * m3[2][2] - m3[2][1] * m3[1][2]) -
                   m3[1][0] * (m3[0][1] * m3[2][2] - m3[2][1] * m3[0][2]) +
                   m3[2][0] * (m3[0][1] * m3[1][2] - m3[1][1] * m3[0][2]);
        };
        std::array<double, 3> x;
        for (int r = 0; r < 3; ++r) {
            // The unknowns multiply the rows of the matrix, so Cramer's rule replaces row r with b
            // here, not a column.
            double t[3][3];
            for (int i = 0; i < 3; ++i)
                for (int c = 0; c < 3; ++c)
                    t[i][c] = i == r ? b[c] : a[i][c];
            x[size_t(r)] = det(t) / det(a);
        }
        return x;
    };
    for (bool shear : {true, false}) {
        Fresh();
        Tds3dsFile file;
        sb3ds::Mesh& mesh = file.AddMesh("M", {vertices[0], vertices[1], vertices[2]}, {{0, 1, 2}});
        const auto& m = shear ? sheared : degenerate;
        std::copy(m.begin(), m.end(), mesh.matrix.begin());
        ASSERT_TRUE(Read(file).ok);
        const ZugeTVector* p = MeshOf("M")->GetControlPoints();
        for (int i = 0; i < 3; ++i) {
            // The solver runs for the sheared matrix alone; the other case compares with the
            // stored vertices.
            std::array<double, 3> x = shear ? solve(m, vertices[i])
                                            : std::array<double, 3>{vertices[i][0], vertices[i][1], vertices[i][2]};
            EXPECT_NEAR(p[i][0], x[0] * kInch, 1e-5) << shear << i;
            EXPECT_NEAR(p[i][1], x[2] * kInch, 1e-5) << shear << i;
            EXPECT_NEAR(p[i][2], -x[1] * kInch, 1e-5) << shear << i;
        }
    }
}

// The pivot is taken off the points before the axes change. The option decides where the unit
// goes: into the points themselves, or into the scaling of a common root node.
TEST_F(Reader3dsMeshTest, PivotShiftsPointsInTheUnitOrUnscaledUnderTheReference)
{
    for (int reference : {0, 1}) {
        Fresh();
        Tds3dsFile file;
        file.AddMesh("Tri", {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}}, {{0, 1, 2}});
        file.AddNode("Tri").pivot = sb3ds::Vec3{1, 2, 3};
        ASSERT_TRUE(Read(file, {{1, reference}}).ok);
        // With the reference on, the points stay in file units and "Mox_Root" carries the 2.54, so
        // the size in the scene is the same either way. Scaling in both places would apply the
        // unit twice.
        const double f = reference ? 1.0 : kInch;
        const ZugeTVector* p = MeshOf("Tri")->GetControlPoints();
        // (x, z, -y) of (1, 1, 1) - (1, 2, 3), times the unit.
        ExpectPoint(p[0], 0 * f, -2 * f, 1 * f, "reference " + std::to_string(reference));
        ExpectPoint(p[1], 1 * f, -2 * f, 1 * f);
        if (reference) {
            EXPECT_EQ(ParentOf("Tri"), "Mox_Root");
            EXPECT_EQ(Node("Mox_Root")->GetLocalScaling(), ZugeTVector(kInch, kInch, kInch));
        }
    }
}

// Dropping a bad face shifts the polygons after it, but groups still count the file's faces. File
// face 2 becomes polygon 1, and its material must follow it there.
TEST_F(Reader3dsMeshTest, FacesAndGroupEntriesOutOfRangeAreSkipped)
{
    Tds3dsFile file;
    file.AddMaterial("A");
    file.AddMaterial("B");
    // Face 1 names vertex 7 of a mesh with three vertices, so the whole face is dropped.
    sb3ds::Mesh& mesh = file.AddMesh("M", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 7, 2}, {2, 1, 0}});
    Tds3dsFile::Smooth(mesh, {1, 1, 1});
    // Entries 9 and 60000 name no face and are ignored, without failing the read or stopping the
    // entries before them from counting.
    Tds3dsFile::Group(mesh, "A", {0, 2, 9, 60000});
    // A face of two groups takes the later one.
    Tds3dsFile::Group(mesh, "B", {2});
    ReadResult r = Read(file);
    ASSERT_TRUE(r.ok);
    ZuMoxMesh* m = MeshOf("M");
    ASSERT_EQ(m->GetPolygonCount(), 2);
    EXPECT_EQ(Corners(m, 1), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(m->GetControlPointsCount(), 3);
    ASSERT_EQ(m->GetMaterialCount(0), 2);
    EXPECT_STREQ(m->GetMaterial(m->GetMaterialIndices()[0], 0)->GetName(), "Material::A");
    EXPECT_STREQ(m->GetMaterial(m->GetMaterialIndices()[1], 0)->GetName(), "Material::B");
}

TEST_F(Reader3dsMeshTest, MeshWithoutFacesIsEmpty)
{
    Tds3dsFile file;
    // A point that no face uses gives no control point, but the node and its mesh are still made.
    file.AddMesh("Empty", {{0, 0, 0}}, {});
    ASSERT_TRUE(Read(file).ok);
    ASSERT_NE(MeshOf("Empty"), nullptr);
    EXPECT_EQ(MeshOf("Empty")->GetPolygonCount(), 0);
    EXPECT_EQ(MeshOf("Empty")->GetControlPointsCount(), 0);
}

// Materials

TEST_F(Reader3dsMeshTest, MaterialColours)
{
    Tds3dsFile file;
    const struct
    {
        const char* name;
        float shininess, strength, glow, transparency;
        double specularScale, shininessOut;
    } cases[] = {
        {"Dull", 0.3f, 0.75f, 0.5f, 0.25f, 1.0, 0.6},
        {"Glossy", 0.7f, 0.3f, 0, 0, 0.4, 1.0},
        {"Bare", 0, 0, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        sb3ds::Material& m = file.AddMaterial(c.name);
        // Colours are whole steps of 1/255, so a file that keeps 8 bits per channel returns them
        // within the tight tolerance.
        m.ambient = sb3ds::Rgb{51 / 255.0f, 102 / 255.0f, 153 / 255.0f};
        m.diffuse = sb3ds::Rgb{204 / 255.0f, 102 / 255.0f, 0};
        m.specular = sb3ds::Rgb{1, 102 / 255.0f, 51 / 255.0f};
        m.shininess = c.shininess;
        m.shininessStrength = c.strength;
        m.selfIllumination = c.glow;
        m.transparency = c.transparency;
    }
    ASSERT_TRUE(Read(file).ok);
    for (const auto& c : cases) {
        ZuMoxMaterial* m = m_manager->FindMaterial(c.name, 0);
        ASSERT_NE(m, nullptr) << c.name;
        const double tolerance = 1e-6;
        EXPECT_NEAR(m->GetAmbient()[1], 102 / 255.0, tolerance) << c.name;
        EXPECT_NEAR(m->GetDiffuse()[0], 204 / 255.0, tolerance) << c.name;
        EXPECT_NEAR(m->GetSpecular()[0], 1.0 * c.specularScale, tolerance) << c.name;
        EXPECT_NEAR(m->GetSpecular()[2], 51 / 255.0 * c.specularScale, tolerance) << c.name;
        EXPECT_NEAR(m->GetShininess(), c.shininessOut, tolerance) << c.name;
        EXPECT_NEAR(m->GetEmissive()[0], c.glow * 204 / 255.0, tolerance) << c.name;
        EXPECT_NEAR(m->GetEmissive()[2], 0, tolerance) << c.name;
        EXPECT_NEAR(m->GetOpacity(), 1 - c.transparency, tolerance) << c.name;
    }
}

TEST_F(Reader3dsMeshTest, MapPlacementStrengthAndTiling)
{
    // Below full strength the first map changes its material mode from 1 to 0, so the table has
    // strengths on both sides. Tiling modes other than plain tiling are all expected as wrap mode
    // 1.
    const struct
    {
        const char* file;
        float strength;
        int tiling;
        float su, sv, ou, ov, rotation;
    } cases[] = {
        {"plain.png", 1.0f, sb3ds::TilingTile, 1, 1, 0, 0, 0},
        {"half.png", 0.5f, sb3ds::TilingDecal, 2, 4, 0.25f, -0.5f, 0},
        {"turned.png", 0.75f, sb3ds::TilingTile, 1, 1, 0, 0, 90},
        {"tilted.png", 1.0f, sb3ds::TilingBoth, 2, 0.5f, 0.125f, 0.25f, 30},
    };
    Tds3dsFile file;
    for (const auto& c : cases) {
        sb3ds::Material& m = file.AddMaterial(c.file, c.file, c.file);
        for (sb3ds::TextureMap& map : m.maps) {
            map.strength = c.strength;
            map.tiling = c.tiling;
            map.uScale = c.su;
            map.vScale = c.sv;
            map.uOffset = c.ou;
            map.vOffset = c.ov;
            map.rotation = c.rotation;
        }
    }
    ASSERT_TRUE(Read(file).ok);
    for (const auto& c : cases) {
        const double su = c.su, sv = c.sv, ou = c.ou, ov = c.ov, r = c.rotation;
        double tu, tv;
        // Placement scales about the middle of the texture. For half.png, u gives ((1 - 1/2) * 0.5
        // + 0.25) * -2 = -1 and v gives ((1 - 1/4) * 0.5 + 0.5) * -4 = -3.5. At angle 0 the other
        // branch comes to the same values.
        if (r == 0) {
            tu = ((1 - 1 / su) * 0.5 + ou) * -su;
            tv = ((1 - 1 / sv) * 0.5 - ov) * -sv;
        } else {
            const double x = -su * (ou + 0.5), y = -sv * (0.5 - ov), a = r * M_PI / 180;
            tu = std::cos(a) * x + std::sin(a) * y + 0.5;
            tv = -std::sin(a) * x + std::cos(a) * y + 0.5;
        }
        for (int second : {0, 1}) {
            // Both maps of a material use the same file, so the second needs a name of its own:
            // the file, the material's index and ".2", as in "half.png-1.2". The index is the
            // distance of c from the start of the table, which works because c is a reference into
            // it.
            std::string name = std::string(c.file) + (second ? std::string("-") + std::to_string(&c - cases) + ".2" : "");
            ZuMoxTexture* t = m_manager->FindTexture(name.c_str(), 0);
            ASSERT_NE(t, nullptr) << name;
            EXPECT_STREQ(t->GetFileName(), c.file);
            EXPECT_NEAR(t->GetDefaultAlpha(), c.strength, 1e-6) << name;
            // The second map keeps a new texture's mode.
            EXPECT_EQ(t->GetMaterialMode(), second ? 1 : (c.strength >= 1 ? 1 : 0)) << name;
            EXPECT_EQ(t->GetBlendMode(), 0);
            EXPECT_NEAR(t->GetTranslationU(), tu, 1e-6) << name;
            EXPECT_NEAR(t->GetTranslationV(), tv, 1e-6) << name;
            // The angle changes sign on the way in, because v runs the other way.
            EXPECT_NEAR(t->GetRotationW(), -r, 1e-9) << name;
            EXPECT_EQ(t->GetScaleU(), su);
            EXPECT_EQ(t->GetScaleV(), sv);
            EXPECT_EQ(t->GetWrapModeU(), c.tiling == sb3ds::TilingTile ? 0 : 1) << name;
            EXPECT_EQ(t->GetWrapModeV(), c.tiling == sb3ds::TilingTile ? 0 : 1) << name;
        }
    }
    // The examples: no placement gives the origin; a quarter turn (0, 0, -90).
    ZuMoxTexture* plain = m_manager->FindTexture("plain.png", 0);
    EXPECT_EQ(plain->GetTranslationU(), 0);
    EXPECT_EQ(plain->GetTranslationV(), 0);
    EXPECT_EQ(m_manager->FindTexture("turned.png", 0)->GetRotationW(), -90);
}

// A manager that cannot make one texture.
class NoBadTextureManager : public ZuMoxSdkManager
{
public:
    // Destroys the objects while this class is still whole; once its destructor has ended, virtual
    // calls reach the base versions only.
    ~NoBadTextureManager() override { DestroyAllObjects(); }
    // A null return stands for a texture that could not be made. The name arrives with its
    // "Texture::" prefix, so the comparison must include it.
    ZuMoxTexture* NewTexture(const char* fullName) override
    {
        return std::strcmp(fullName, "Texture::bad.png") == 0 ? nullptr : ZuMoxSdkManager::NewTexture(fullName);
    }
};

TEST_F(Reader3dsMeshTest, TextureNamesRepeatWithTheRecordIndex)
{
    // The scene has to be made again from the new manager, because the old one belonged to the
    // manager deleted here.
    delete m_manager;
    m_manager = new NoBadTextureManager;
    m_scene = m_manager->CreateSceneContainer();
    Tds3dsFile file;
    file.AddMaterial("A", "a.png", "b.png");
    file.AddMaterial("B", "a.png", "b.png");
    file.AddMaterial("C", "bad.png", "a.png");
    sb3ds::Mesh& mesh = file.AddMesh("M", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    Tds3dsFile::Texels(mesh, {{0, 0}, {1, 0}, {0, 1}});
    Tds3dsFile::Group(mesh, "C", {0});
    ReadResult r = Read(file);
    ASSERT_TRUE(r.ok);
    // The first use of a file keeps its plain name. A repeat in record 1 adds "-1", and ".2" as
    // well when it is a second map. Record 2 loses bad.png, but its second map is still made as
    // "a.png-2.2", which brings the total to five.
    for (const char* name : {"a.png", "b.png", "a.png-1", "b.png-1.2", "a.png-2.2"})
        EXPECT_NE(m_manager->FindTexture(name, 0), nullptr) << name;
    EXPECT_EQ(m_manager->GetTextureCount(), 5);
    // The failed texture leaves one line of status text but does not fail the read.
    EXPECT_EQ(r.status, "Unable to load texture file: bad.png .\n");
    // The group whose first map failed: texture 0, the second map's in layer 0.
    ZuMoxMesh* m = MeshOf("M");
    EXPECT_EQ(m->GetTextureIndices()[0], 0);
    EXPECT_EQ(m->GetTextureCount(0), 1);
}

TEST_F(Reader3dsMeshTest, GroupsFindMaterialsByExactNameFirstRecordWinning)
{
    // Two records are called "Wood", one red and one blue, with "WOOD" in green between them. The
    // colour therefore tells which record a group was given.
    std::string meshData = raw::Material("Wood", 1, 0, 0) + raw::Material("WOOD", 0, 1, 0) +
                           raw::Material("Wood", 0, 0, 1) + raw::Triangle("A", "Wood") + raw::Triangle("B", "WOOD") +
                           raw::Triangle("C", "Wood") + raw::Triangle("D", "Nothing");
    ReadResult r = ReadBytes(raw::File3ds(meshData));
    ASSERT_TRUE(r.ok) << r.status;
    // Gives null when the mesh has no material in layer 0, which is what a group naming an unknown
    // material leads to.
    auto materialOf = [this](const char* node) {
        ZuMoxMesh* m = MeshOf(node);
        return m && m->GetMaterialCount(0) > 0 ? m->GetMaterial(m->GetMaterialIndices()[0], 0) : nullptr;
    };
    ZuMoxMaterial* a = materialOf("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, materialOf("C"));
    EXPECT_EQ(a->GetDiffuse()[0], 1.0);
    ASSERT_NE(materialOf("B"), nullptr);
    EXPECT_EQ(materialOf("B")->GetDiffuse()[1], 1.0);
    EXPECT_EQ(materialOf("D"), nullptr);
    // The unknown name leaves the face at index 0 although there is no material for it to point
    // to, so code that uses the index must check the material count first.
    EXPECT_EQ(MeshOf("D")->GetMaterialIndices()[0], 0);
}

// The first and third groups both name "Wood". The mesh must hold it once, with faces 0 and 2
// sharing index 0, and must not add a second entry for the third group.
TEST_F(Reader3dsMeshTest, TwoGroupsOfOneMaterialShareItsIndex)
{
    Tds3dsFile file;
    file.AddMaterial("Wood");
    file.AddMaterial("Iron");
    sb3ds::Mesh& mesh = file.AddStrip("M", 3);
    Tds3dsFile::Group(mesh, "Wood", {0});
    Tds3dsFile::Group(mesh, "Iron", {1});
    Tds3dsFile::Group(mesh, "Wood", {2});
    ASSERT_TRUE(Read(file).ok);
    ZuMoxMesh* m = MeshOf("M");
    ASSERT_EQ(m->GetMaterialCount(0), 2);
    EXPECT_EQ(m->GetMaterialIndices()[0], 0);
    EXPECT_EQ(m->GetMaterialIndices()[1], 1);
    EXPECT_EQ(m->GetMaterialIndices()[2], 0);
}

}  // namespace
}  // namespace tdstest
