/*
 * Builds small scenes, exports them as OBJ and compares the text, the material library, the status
 * messages and the copied textures with expected values. Most tests add meshes through the
 * fixture's helpers, call Write() and check the returned Written; many then load the file through
 * a separate peer reader. Tests that loop over scenes call TearDown() and SetUp() before each one,
 * so nodes, materials and textures of an earlier pass must not be used afterwards. Comparisons are
 * mostly byte for byte, so blanks, line order and the six decimals count as part of the format.
 */
#include "FileSizeLimit.h"
#include "ObjPeer.h"
#include "CommaLocale.h"
#include "ObjMeshSetup.h"
#include "scene/NodeFixture.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "formats/ZuWriterGeometry.h"
#include "io/ZuMoxExporter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>

using namespace objtest;

namespace {

// The points of the fixture's Triangle() as the file shows them. The expected texts repeat this
// once per triangle, because each mesh writes its own "v" lines even when the points are equal.
const char* kTriangleV = "v 0.000000 0.000000 0.000000\nv 1.000000 0.000000 0.000000\nv 0.000000 1.000000 0.000000\n";

// Expected library block of a material made by Wood(). "Ns 50.000000" goes with the shininess of
// 0.5 set there, so the two must change together. A texture adds a "map_Kd" line directly after
// "newmtl", ahead of the colours.
std::string Block(const std::string& name, const std::string& map = "")
{
    return "\nnewmtl " + name + "\n" + (map.empty() ? "" : "map_Kd " + map + "\n") +
           "Ka 0.100000 0.200000 0.300000\nKd 0.500000 0.250000 0.750000\nKs 1.000000 1.000000 1.000000\n"
           "illum 2\nNs 50.000000\nd 0.900000\n";
}

// Expected block for "default1", which stands in for a missing or unusable material once the scene
// has a library at all. A scene without materials gets neither this block nor "usemtl" lines.
const char* kDefaultBlock = "\nnewmtl default1\nKa 0.200000 0.200000 0.200000\nKd 0.800000 0.800000 0.800000\n"
                            "Ks 0.200000 0.200000 0.200000\nillum 2\nNs 5.000000\nd 1.000000\n";

// The lines of text that start with one of the prefixes.
std::string Lines(const std::string& text, std::initializer_list<const char*> prefixes)
{
    // The blank in a prefix matters: "v " picks points only, while "v" would also pick "vt" and
    // "vn" lines. Kept lines stay in file order, so tests can check how "usemtl" and "f" lines
    // interleave.
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line))
        for (const char* p : prefixes)
            if (line.rfind(p, 0) == 0) {
                out += line + "\n";
                // Stops at the first matching prefix, so a line that fits two of them is still
                // added once.
                break;
            }
    return out;
}

class ZuMoxWriterObjTest : public ObjTest
{
public:
    // Sets the shininess that Block() expects; a test that compares the library with Block() has
    // to take its material from here.
    ZuMoxMaterial* Wood(const char* name = "Wood")
    {
        ZuMoxMaterial* m = Material(name);
        m->SetShininess(0.5);
        return m;
    }
    // Puts a texture source into the test folder, making its parent folders first, and returns the
    // full path for Texture(). A path such as "src/oak.png" lies outside the output folder and
    // must be copied, while "here.png" already lies beside the scene.
    std::string Source(const std::string& relative, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(m_dir().Path(relative)).parent_path());
        m_dir().WriteBytes(relative, bytes);
        return m_dir().Path(relative);
    }
    // The peer reads what the writer wrote, without a warning where the
    // library was written.
    void ExpectPeerReads(const Written& w, const std::string& file = "scene.obj", bool quiet = true)
    {
        const std::string path = m_dir().Path(file);
        // The peer gets the scene's own folder as the base for the library, so "out/scene.obj"
        // finds "out/scene.mtl".
        PeerFile peer = LoadPeer(path, std::filesystem::path(path).parent_path().string());
        EXPECT_TRUE(peer.ok) << peer.err;
        if (!w.mtl.empty() && quiet) {
            EXPECT_EQ(peer.warn, "");
        }
    }
};

TEST_F(ZuMoxWriterObjTest, SceneWithoutMeshesGivesTheHeaderAlone)
{
    // This node is never attached to the root, whereas the next one is attached but has no
    // attribute. Neither may produce a "g" line or a library.
    m_manager->CreateNode("empty");
    Root()->AddChild(m_manager->CreateNode("null"));
    Written w = Write();
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.obj, kHeader);
    EXPECT_FALSE(std::filesystem::exists(m_dir().Path("scene.mtl")));
}

TEST_F(ZuMoxWriterObjTest, GoldenFiles)
{
    // One scene with its complete expected files. The build function gets the fixture as a
    // parameter and runs only after the reset in the loop. An empty mtl means that no library is
    // expected, and absent lists files that must not appear in the folder.
    struct Case
    {
        const char* name;
        std::function<void(ZuMoxWriterObjTest&)> build;
        std::string obj, mtl;
        std::vector<std::string> absent = {};
        bool peerQuiet = true;
    };
    const std::vector<Case> cases = {
        {"default1",
         [](ZuMoxWriterObjTest& t) {
             // A has no material of its own. Because B brings a library into being, A is given
             // "default1", and that block comes first since A is written first.
             t.Triangle("A");
             SetMaterials(t.Triangle("B"), Element::eAllSame, {t.Wood()});
         },
         std::string(kHeader) + "mtllib scene.mtl\n\ng A\n" + kTriangleV + "usemtl default1\nf 1 2 3\ng B\n" +
             kTriangleV + "usemtl Wood\nf 4 5 6\n",
         std::string(kMtlHeader) + kDefaultBlock + Block("Wood")},
        {"one block for two meshes, N1 and N2 for two textures",
         [](ZuMoxWriterObjTest& t) {
             // Blocks belong to a pair of material and texture. A and B share the pair without a
             // texture and so share "Wood"; C and D use the same material with different textures
             // and get the numbered names "Wood1" and "Wood2".
             ZuMoxMaterial* wood = t.Wood();
             SetMaterials(t.Triangle("A"), Element::eAllSame, {wood});
             SetMaterials(t.Triangle("B"), Element::eAllSame, {wood});
             ZuMoxMesh* c = t.Triangle("C");
             SetMaterials(c, Element::eAllSame, {wood});
             SetTextures(c, Element::eAllSame, {t.Texture("oak", t.Source("src/oak.png", "OAK"))});
             ZuMoxMesh* d = t.Triangle("D");
             SetMaterials(d, Element::eAllSame, {wood});
             SetTextures(d, Element::eAllSame, {t.Texture("ash", t.Source("src/ash.png", "ASH"))});
         },
         std::string(kHeader) + "mtllib scene.mtl\n\ng A\n" + kTriangleV + "usemtl Wood\nf 1 2 3\ng B\n" + kTriangleV +
             "usemtl Wood\nf 4 5 6\ng C\n" + kTriangleV + "usemtl Wood1\nf 7 8 9\ng D\n" + kTriangleV +
             "usemtl Wood2\nf 10 11 12\n",
         std::string(kMtlHeader) + Block("Wood") + Block("Wood1", "oak.png") + Block("Wood2", "ash.png")},
        {"indices continue across meshes",
         [](ZuMoxWriterObjTest& t) {
             // Point numbers run through the whole file and start at 1: A takes 1 to 3, so the
             // quad's corners 0 to 3 become 4 to 7.
             t.Triangle("A");
             t.MeshNode("Quad", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2, 3}});
         },
         std::string(kHeader) + "g A\n" + kTriangleV +
             "f 1 2 3\ng Quad\nv 0.000000 0.000000 0.000000\nv 2.000000 0.000000 0.000000\n"
             "v 2.000000 2.000000 0.000000\nv 0.000000 2.000000 0.000000\nf 4 5 6 7\n",
         ""},
        {"1/1/1 2/2/2 3/3/3",
         [](ZuMoxWriterObjTest& t) {
             // With both normals and UVs a corner is written as point/UV/normal. The zero-based UV
             // indices 0, 1, 2 become 1, 2, 3.
             ZuMoxMesh* m = t.Triangle("T");
             SetNormals(m, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
             SetUVs(m, Element::eByPolygonVertex, {{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2});
         },
         std::string(kHeader) + "g T\n" + kTriangleV +
             "vt 0.000000 0.000000\nvt 1.000000 0.000000\nvt 0.000000 1.000000\n"
             "vn 0.000000 0.000000 1.000000\nvn 0.000000 0.000000 1.000000\nvn 0.000000 0.000000 1.000000\n"
             "f 1/1/1 2/2/2 3/3/3\n",
         ""},
        {"a hidden mesh is written",
         [](ZuMoxWriterObjTest& t) {
             // Visibility does not filter the export, so hiding the node must leave the output
             // unchanged.
             ZuMoxNode* node = nullptr;
             t.Triangle("Hidden", nullptr, &node);
             node->SetVisibility(false);
         },
         std::string(kHeader) + "g Hidden\n" + kTriangleV + "f 1 2 3\n", ""},
        {"the second blank is kept",
         [](ZuMoxWriterObjTest& t) { SetMaterials(t.Triangle("A"), Element::eAllSame, {t.Wood("Old  Oak")}); },
         std::string(kHeader) + "mtllib scene.mtl\n\ng A\n" + kTriangleV + "usemtl Old_ Oak\nf 1 2 3\n",
         std::string(kMtlHeader) + Block("Old_ Oak"),
         {},
         // The peer takes the first word of "usemtl" and the whole rest of
         // "newmtl", so it finds no "Old_".
         false},
        {"a texture in the folder already is not copied",
         [](ZuMoxWriterObjTest& t) {
             // The source already has the place a copy would take. The library names it directly,
             // and a second file "here_1.png" would show that the writer had copied it onto a new
             // name.
             ZuMoxMesh* m = t.Triangle("A");
             SetMaterials(m, Element::eAllSame, {t.Wood()});
             SetTextures(m, Element::eAllSame, {t.Texture("here", t.Source("here.png", "HERE"))});
         },
         std::string(kHeader) + "mtllib scene.mtl\n\ng A\n" + kTriangleV + "usemtl Wood\nf 1 2 3\n",
         std::string(kMtlHeader) + Block("Wood", "here.png"),
         {"here_1.png"}},
        {"seven corners stay one face",
         [](ZuMoxWriterObjTest& t) {
             // Without forced triangulation a polygon keeps its corners, however many there are.
             // The points zigzag in y, so the face is not convex either.
             std::vector<ZugeTVector> points;
             for (int i = 0; i < 7; ++i)
                 points.push_back(ZugeTVector(i, i % 2, 0));
             t.MeshNode("Seven", points, {{0, 1, 2, 3, 4, 5, 6}});
         },
         std::string(kHeader) + "g Seven\nv 0.000000 0.000000 0.000000\nv 1.000000 1.000000 0.000000\n"
                                "v 2.000000 0.000000 0.000000\nv 3.000000 1.000000 0.000000\n"
                                "v 4.000000 0.000000 0.000000\nv 5.000000 1.000000 0.000000\n"
                                "v 6.000000 0.000000 0.000000\nf 1 2 3 4 5 6 7\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework runs SetUp() and TearDown() once per test, not per case, so the loop
        // resets the fixture by hand. The pairs stay balanced: the first TearDown() ends the
        // framework's SetUp(), and the framework's final TearDown() ends the last SetUp() here.
        TearDown();
        SetUp();
        c.build(*this);
        Written w = Write();
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(w.obj, c.obj);
        EXPECT_EQ(w.mtl, c.mtl);
        EXPECT_EQ(w.status, "");
        ExpectPeerReads(w, "scene.obj", c.peerQuiet);
        for (const std::string& name : c.absent)
            EXPECT_FALSE(std::filesystem::exists(m_dir().Path(name))) << name;
    }
}

// A polygon with n corners splits into n - 2 triangles, here 7 - 2 = 5. The split is made on the
// scene's own mesh, so it is still there after the write and a second export finds nothing left to
// divide.
TEST_F(ZuMoxWriterObjTest, ForcedTriangulationWritesFiveTrianglesAndKeepsThem)
{
    std::vector<ZugeTVector> points;
    // Points at 0 to 6 radians on the unit circle. As 6 is less than a full turn of about 6.28,
    // they form a convex polygon with its corners in order.
    for (int i = 0; i < 7; ++i)
        points.push_back(ZugeTVector(std::cos(i), std::sin(i), 0));
    ZuMoxNode* node = nullptr;
    MeshNode("Seven", points, {{0, 1, 2, 3, 4, 5, 6}}, nullptr, &node);
    Options options = MakeOptions(1);
    Written w = Write("scene.obj", options.get());
    ASSERT_TRUE(w.ok);
    ExpectPeerReads(w);
    std::string faces = Lines(w.obj, {"f "});
    EXPECT_EQ(std::count(faces.begin(), faces.end(), '\n'), 5);
    // A triangle line such as "f 1 2 3" holds three blanks, so 15 blanks in five lines mean three
    // corners on average; the polygon sizes below settle it for each one.
    EXPECT_EQ(std::count(faces.begin(), faces.end(), ' '), 5 * 3);
    // The mesh is taken from the node again after the write, so the check sees what the scene
    // holds now.
    auto* mesh = static_cast<ZuMoxMesh*>(node->GetNodeAttribute());
    ASSERT_EQ(mesh->GetPolygonCount(), 5);
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(mesh->GetPolygonSize(p), 3);
    // Doing it again changes nothing.
    Written again = Write("scene.obj", options.get());
    EXPECT_EQ(again.obj, w.obj);
}

// Covers the two ways of writing UVs. Normally the UV array is written once and the faces index
// into it. With a texture mapped by polygon each corner gets its own "vt" line, as the swap can
// differ from face to face. A bad index drops the UVs of the whole mesh with a status message,
// while an unsupported mapping drops them silently.
TEST_F(ZuMoxWriterObjTest, UVCases)
{
    // The cases capture these two by reference. They are null while the table is built and get new
    // textures after each reset, so a case may only read them when it runs.
    ZuMoxTexture* plain = nullptr;
    ZuMoxTexture* swapped = nullptr;
    const std::string uv3 = "vt 0.100000 0.900000\nvt 0.200000 0.800000\nvt 0.300000 0.700000\n";
    // The same pairs with U and V exchanged: (0.1, 0.9) becomes (0.9, 0.1).
    const std::string swapped3 = "vt 0.900000 0.100000\nvt 0.800000 0.200000\nvt 0.700000 0.300000\n";
    const char* status = "Mesh \"T\": texture coordinates were left out, an index lies outside the UV array.\n";
    struct Case
    {
        const char* name;
        std::function<void(ZuMoxMesh*)> set;
        std::string lines, status;
    };
    const std::vector<Case> cases = {
        {"no texture, by control point",
         [](ZuMoxMesh* m) { SetUVs(m, Element::eByVertice, {{0.1, 0.9}, {0.2, 0.8}, {0.3, 0.7}}); },
         uv3 + "f 1/1 2/2 3/3\n", ""},
        {"AllSame",
         [&](ZuMoxMesh* m) {
             SetUVs(m, Element::eByVertice, {{0.1, 0.9}, {0.2, 0.8}, {0.3, 0.7}});
             SetTextures(m, Element::eAllSame, {plain});
         },
         uv3 + "f 1/1 2/2 3/3\n", ""},
        {"AllSame with UVSwap",
         [&](ZuMoxMesh* m) {
             SetUVs(m, Element::eByVertice, {{0.1, 0.9}, {0.2, 0.8}, {0.3, 0.7}});
             SetTextures(m, Element::eAllSame, {swapped});
         },
         swapped3 + "f 1/1 2/2 3/3\n", ""},
        {"per corner under ByVertice",
         [&](ZuMoxMesh* m) {
             SetUVs(m, Element::eByVertice, {{0.1, 0.9}, {0.2, 0.8}, {0.3, 0.7}});
             SetTextures(m, Element::eByPolygon, {swapped}, {0});
         },
         swapped3 + "f 1/1 2/2 3/3\n", ""},
        {"per corner under ByPolygonVertex",
         [&](ZuMoxMesh* m) {
             // Corner indices 2, 2, 0 are resolved into the lines themselves: the third UV twice,
             // then the first, with faces counting 1/1 2/2 3/3. The next case has the same indices
             // without a texture and keeps the array, giving 1/3 2/3 3/1.
             SetUVs(m, Element::eByPolygonVertex, {{0.1, 0.9}, {0.2, 0.8}, {0.3, 0.7}}, {2, 2, 0});
             SetTextures(m, Element::eByPolygon, {plain}, {0});
         },
         "vt 0.300000 0.700000\nvt 0.300000 0.700000\nvt 0.100000 0.900000\nf 1/1 2/2 3/3\n", ""},
        {"by polygon vertex, indexed by its mapping",
         [&](ZuMoxMesh* m) { SetUVs(m, Element::eByPolygonVertex, {{0.1, 0.9}, {0.2, 0.8}, {0.3, 0.7}}, {2, 2, 0}); },
         uv3 + "f 1/3 2/3 3/1\n", ""},
        {"another texture mapping",
         [&](ZuMoxMesh* m) {
             // The swap is honoured for textures mapped by AllSame or by polygon. Under this
             // mapping the texture is not consulted, so the UVs go out unswapped.
             SetUVs(m, Element::eByVertice, {{0.1, 0.9}, {0.2, 0.8}, {0.3, 0.7}});
             SetTextures(m, Element::eByVertice, {swapped});
         },
         uv3 + "f 1/1 2/2 3/3\n", ""},
        {"UV mapping neither by point nor by corner",
         [&](ZuMoxMesh* m) { SetUVs(m, Element::eAllSame, {{0.1, 0.9}}); }, "f 1 2 3\n", ""},
        {"UV index -1",
         [&](ZuMoxMesh* m) { SetUVs(m, Element::eByPolygonVertex, {{0.1, 0.9}, {0.2, 0.8}}, {0, -1, 1}); },
         "f 1 2 3\n", status},
        {"UV index past the array",
         [&](ZuMoxMesh* m) {
             // Two UVs allow the indices 0 and 1, so index 2 is the first one outside. The texture
             // by polygon shows that the per-corner way makes the same check.
             SetUVs(m, Element::eByPolygonVertex, {{0.1, 0.9}, {0.2, 0.8}}, {0, 2, 1});
             SetTextures(m, Element::eByPolygon, {plain}, {0});
         },
         "f 1 2 3\n", status},
        {"control point past the UV array",
         [&](ZuMoxMesh* m) { SetUVs(m, Element::eByVertice, {{0.1, 0.9}, {0.2, 0.8}}); }, "f 1 2 3\n", status},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        plain = Texture("plain", Source("plain.png", "P"));
        swapped = Texture("swapped", Source("swapped.png", "S"));
        swapped->SetSwapUV(true);
        c.set(Triangle("T"));
        Written w = Write();
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(Lines(w.obj, {"vt ", "f "}), c.lines);
        EXPECT_EQ(w.status, c.status);
        ExpectPeerReads(w);
    }
}

// A normal moved like a point would tilt away from its surface under uneven scaling. The test
// reads points and normals back from the file and checks that each normal is still at right angles
// to two edges, also for mirrored and flattened triangles.
TEST_F(ZuMoxWriterObjTest, NormalsUnderAnyScaleArePerpendicularToTheTriangles)
{
    // A fixed seed gives the same number sequence on each run, so a failing trial can be repeated
    // by its number.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> u(-3, 3), scale(-2, 2), angle(-180, 180);
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE(trial);
        TearDown();
        SetUp();
        ZugeTVector a(u(random), u(random), u(random)), b(u(random), u(random), u(random)),
            c(u(random), u(random), u(random));
        ZuMoxNode* node = nullptr;
        ZuMoxMesh* mesh = MeshNode("T", {a, b, c}, {{0, 1, 2}}, nullptr, &node);
        ZugeTVector n = (b - a).CrossProduct(c - a);
        n.Normalize();
        SetNormals(mesh, {n, n, n});
        ZugeTVector s(scale(random), scale(random), scale(random));
        // Every fourth trial flattens one axis: trial 0 takes x, 4 takes y, 8 takes z and 12 takes
        // x again. Such a matrix has no inverse, which is where a division could yield infinite or
        // undefined normals.
        if (trial % 4 == 0)
            s[trial / 4 % 3] = 0.0;
        node->SetLocalScaling(s);
        node->SetLocalRotation(ZugeTVector(angle(random), angle(random), angle(random)));
        Written w = Write();
        ASSERT_TRUE(w.ok);
        std::istringstream in(w.obj);
        std::string key;
        std::vector<ZugeTVector> v, vn;
        for (std::string line; std::getline(in, line);) {
            std::istringstream l(line);
            l >> key;
            double x, y, z;
            // On a blank line the read of key fails and key keeps its former value, but the failed
            // stream then refuses the numbers as well, so nothing is added.
            if ((key == "v" || key == "vn") && (l >> x >> y >> z))
                (key == "v" ? v : vn).push_back(ZugeTVector(x, y, z));
        }
        ASSERT_EQ(v.size(), 3u);
        ASSERT_EQ(vn.size(), 3u);
        for (const ZugeTVector& normal : vn) {
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(std::isfinite(normal[k]));
            // Both factors were rounded to six decimals in the file, so the product is only close
            // to zero and needs a tolerance.
            EXPECT_NEAR(normal.DotProduct(v[1] - v[0]), 0.0, 1e-4);
            EXPECT_NEAR(normal.DotProduct(v[2] - v[0]), 0.0, 1e-4);
        }
    }
}

TEST_F(ZuMoxWriterObjTest, OnlyNormalsByControlPointAreWrittenAndIndicesNameWrittenLines)
{
    ZuMoxMesh* corners = Triangle("Corners");
    // Four normals for three control points cannot be one per point, so the mesh is written as if
    // it had none.
    corners->InitNormals(3 + 1);  // by polygon vertex
    Triangle("Bare");
    SetNormals(Triangle("Lit"), {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    Written w = Write();
    ASSERT_TRUE(w.ok);
    // Normals have a count of their own. Lit is the third mesh, so its points start at 7, but it
    // is the first to write normals, so those start at 1.
    EXPECT_EQ(Lines(w.obj, {"f "}), "f 1 2 3\nf 4 5 6\nf 7//1 8//2 9//3\n");
    ExpectPeerReads(w);
    EXPECT_EQ(Lines(w.obj, {"vn "}).size(), 3 * std::string("vn 0.000000 0.000000 1.000000\n").size());
}

// A "usemtl" line appears only when the material changes from one polygon to the next. Any polygon
// whose index is missing or outside the material list falls back to "default1".
TEST_F(ZuMoxWriterObjTest, MaterialsPerPolygon)
{
    const std::vector<ZugeTVector> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // Indices count from zero here and from one in the file, so {1, 3, 2} is written as "f 2 4 3".
    const std::vector<std::vector<int>> polygons = {{0, 1, 2}, {1, 3, 2}, {2, 1, 0}};
    struct Case
    {
        const char* name;
        int mode;
        std::vector<int> indices;
        std::string lines;
    };
    // In the ByVertice case the first corner of a polygon chooses the material. The first corners
    // are 0, 1 and 2, but there are only two materials, so the third polygon gets "default1". In
    // the short array only the first polygon has an index, and the other two share one "default1"
    // line.
    const std::vector<Case> cases = {
        {"ByPolygon changes", Element::eByPolygon, {0, 1, 0},
         "usemtl A\nf 1 2 3\nusemtl B\nf 2 4 3\nusemtl A\nf 3 2 1\n"},
        {"ByPolygon same pair kept", Element::eByPolygon, {1, 1, 0}, "usemtl B\nf 1 2 3\nf 2 4 3\nusemtl A\nf 3 2 1\n"},
        {"ByVertice by the first point", Element::eByVertice, {}, "usemtl A\nf 1 2 3\nusemtl B\nf 2 4 3\nusemtl default1\nf 3 2 1\n"},
        {"short index array", Element::eByPolygon, {1}, "usemtl B\nf 1 2 3\nusemtl default1\nf 2 4 3\nf 3 2 1\n"},
        {"index outside", Element::eByPolygon, {0, 5, -1}, "usemtl A\nf 1 2 3\nusemtl default1\nf 2 4 3\nf 3 2 1\n"},
        {"another mapping", Element::eByPolygonVertex, {0, 1, 0}, "usemtl default1\nf 1 2 3\nf 2 4 3\nf 3 2 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ZuMoxMesh* mesh = MeshNode("M", points, polygons);
        SetMaterials(mesh, c.mode, {Wood("A"), Wood("B")}, c.indices);
        Written w = Write();
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(Lines(w.obj, {"usemtl ", "f "}), c.lines);
        ExpectPeerReads(w);
    }
}

TEST_F(ZuMoxWriterObjTest, PolygonsOutsideTheControlPointsAreLeftOut)
{
    // With three points, index 3 is one too far and -1 lies before the start. The two polygons
    // using them are dropped whole, the others keep their order, and the mesh is reported once
    // rather than per polygon.
    MeshNode("Bad", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 3}, {-1, 1, 2}, {2, 1, 0}});
    Written w = Write();
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(Lines(w.obj, {"f "}), "f 1 2 3\nf 3 2 1\n");
    ExpectPeerReads(w);
    EXPECT_EQ(w.status, "Mesh \"Bad\": polygons with a vertex outside its control points were left out.\n");
}

// Shapes and a skin: the scene keeps its points, the file shows the pose.
TEST_F(ZuMoxWriterObjTest, DeformationActsOnCopies)
{
    ZuMoxNode* node = nullptr;
    ZuMoxMesh* mesh = MeshNode("Skin", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, nullptr, &node);
    node->SetLocalTranslation(ZugeTVector(10, 0, 0));
    SetNormals(mesh, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    ZuMoxShape* shape = m_manager->CreateShape();
    shape->InitControlPoints(3);
    shape->GetControlPoints()[2] = ZugeTVector(0, 3, 0);
    ASSERT_GE(mesh->AddShape(shape, "Up"), 0);
    // Half weight and a bone acting on point 1 alone make the shape and the skin work on different
    // points, while the node's translation adds the final transform.
    mesh->SetDefaultShapeValue(0, 0.5);
    ZuMoxNode* bone = m_manager->CreateNode("Bone");
    bone->SetLocalTranslation(ZugeTVector(0, 0, 2));
    Root()->AddChild(bone);
    ZuMoxLink* link = m_manager->CreateLink();
    link->SetLink(bone);
    link->AddControlPointIndex(1, 1.0);
    mesh->AddLink(link);

    std::vector<ZugeTVector> before(mesh->GetControlPoints(), mesh->GetControlPoints() + 3);
    std::vector<ZugeTVector> normals(mesh->GetNormals(), mesh->GetNormals() + 3);
    Written first = Write();
    // Writing twice exposes a writer that deforms in place: the second pass would deform points
    // that were already deformed.
    Written second = Write();
    ASSERT_TRUE(first.ok && second.ok);
    EXPECT_EQ(first.obj, second.obj);
    EXPECT_EQ(std::memcmp(before.data(), mesh->GetControlPoints(), sizeof(ZugeTVector) * 3), 0);
    EXPECT_EQ(std::memcmp(normals.data(), mesh->GetNormals(), sizeof(ZugeTVector) * 3), 0);

    // Rebuilds the expected pose on a copy in this order: shapes, links, then the node's
    // transform. The text is formatted with the same six decimals as the file.
    std::vector<ZugeTVector> copy = before;
    ZugeAffineMatrix w(node->GetPivotSetTranslation(0, false), node->GetPivotSetRotation(0, false),
                       node->GetPivotSetScaling(0, false));
    ASSERT_TRUE(fmt::ZuDeformByShapes(mesh, copy.data()));
    ASSERT_TRUE(fmt::ZuDeformByLinks(w, mesh, copy.data()));
    std::string expected;
    for (const ZugeTVector& p : copy) {
        ZugeTVector q = w.TransformPoint(p);
        char line[128];
        std::snprintf(line, sizeof line, "v %f %f %f\n", q[0], q[1], q[2]);
        expected += line;
    }
    EXPECT_EQ(Lines(first.obj, {"v "}), expected);
    EXPECT_NE(expected, Lines(first.obj, {"v 10.000000 0.000000 0.000000\n"}));

    // Off, the points go as stored.
    Options off = MakeOptions(0, 0);
    // Only the deformation is switched off. The node's translation still applies, so x values 0
    // and 1 become 10 and 11.
    Written plain = Write("scene.obj", off.get());
    EXPECT_EQ(Lines(plain.obj, {"v "}),
              "v 10.000000 0.000000 0.000000\nv 11.000000 0.000000 0.000000\nv 10.000000 1.000000 0.000000\n");
}

// The library name comes from the scene's file name in lower case, with the first ".obj" replaced
// and white space turned into underscores. Without ".obj" there is no library, yet "usemtl" lines
// are still written.
TEST_F(ZuMoxWriterObjTest, LibraryNames)
{
    struct Case
    {
        const char* file;
        const char* library;
    };
    const std::vector<Case> cases = {
        {"Scene.OBJ", "scene.mtl"},
        {"a.obj.obj", "a.mtl.obj"},
        {"scene.txt", nullptr},
        {"my scene\tone.obj", "my_scene_one.mtl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TearDown();
        SetUp();
        SetMaterials(Triangle("A"), Element::eAllSame, {Wood()});
        Written w = Write(c.file);
        ASSERT_TRUE(w.ok);
        ExpectPeerReads(w, c.file);
        if (!c.library) {
            EXPECT_EQ(w.obj.find("mtllib"), std::string::npos);
            EXPECT_NE(w.obj.find("usemtl Wood\n"), std::string::npos);
            continue;
        }
        EXPECT_NE(w.obj.find(std::string("mtllib ") + c.library + "\n\n"), std::string::npos);
        EXPECT_EQ(m_dir().ReadBytes(c.library), std::string(kMtlHeader) + Block("Wood"));
    }
    // A folder in the library's place: no "mtllib", the "usemtl" stays.
    TearDown();
    SetUp();
    // A folder with the library's name keeps the file from being created. The export still
    // succeeds and leaves out the "mtllib" line, so the scene does not point at a library that was
    // not written.
    std::filesystem::create_directory(m_dir().Path("scene.mtl"));
    SetMaterials(Triangle("A"), Element::eAllSame, {Wood()});
    Written w = Write();
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.obj, std::string(kHeader) + "g A\n" + kTriangleV + "usemtl Wood\nf 1 2 3\n");
}

TEST_F(ZuMoxWriterObjTest, TextureCopies)
{
    // Node, material and texture share one name, so each call yields a library block of its own
    // and the "map_Kd" lines follow the order of the calls.
    auto textured = [this](const char* node, const std::string& source) {
        ZuMoxMesh* m = Triangle(node);
        SetMaterials(m, Element::eAllSame, {Wood(node)});
        SetTextures(m, Element::eAllSame, {Texture(node, source)});
    };
    std::filesystem::create_directories(m_dir().Path("out"));
    std::string big(200000, 'x');
    // Copied, reused when the bytes agree, and put under a new name when not.
    textured("Copied", Source("a/copied.png", "COPY"));
    m_dir().WriteBytes("out/same.png", "SAME");
    textured("Same", Source("a/same.png", "SAME"));
    m_dir().WriteBytes("out/clash.png", "OLD");
    textured("Clash", Source("a/clash.png", "NEW"));
    // Differs both from the "clash.png" in the folder and from the "clash_1.png" just made for the
    // texture before it, so the search for a free name goes on to "clash_2.png".
    textured("Clash2", Source("b/clash.png", "NEWER"));
    textured("Missing", m_dir().Path("a/missing.png"));
    // Opening a named pipe for reading blocks until someone writes to it. The writer has to notice
    // that this is no regular file before opening it, or the test would hang here.
    ASSERT_EQ(mkfifo(m_dir().Path("a/fifo.png").c_str(), 0600), 0);
    textured("Fifo", m_dir().Path("a/fifo.png"));
    // A copy written through this link would overwrite "target.png" outside the output folder. The
    // link therefore counts as a taken name, and the texture goes to "linked_1.png".
    std::filesystem::create_symlink(m_dir().Path("target.png"), m_dir().Path("out/linked.png"));
    m_dir().WriteBytes("target.png", "TARGET");
    textured("Linked", Source("a/linked.png", "LINK"));
    Written w = Write("out/scene.obj");
    ASSERT_TRUE(w.ok);
    ExpectPeerReads(w, "out/scene.obj");
    EXPECT_EQ(m_dir().ReadBytes("out/copied.png"), "COPY");
    EXPECT_EQ(m_dir().ReadBytes("out/same.png"), "SAME");
    EXPECT_FALSE(std::filesystem::exists(m_dir().Path("out/same_1.png")));
    EXPECT_EQ(m_dir().ReadBytes("out/clash.png"), "OLD");
    EXPECT_EQ(m_dir().ReadBytes("out/clash_1.png"), "NEW");
    EXPECT_EQ(m_dir().ReadBytes("out/clash_2.png"), "NEWER");
    EXPECT_EQ(m_dir().ReadBytes("target.png"), "TARGET");
    EXPECT_EQ(m_dir().ReadBytes("out/linked_1.png"), "LINK");
    // A texture that could not be found still gets its "map_Kd" line with the plain file name;
    // only the status text tells of the failure.
    EXPECT_EQ(Lines(w.mtl, {"map_Kd "}), "map_Kd copied.png\nmap_Kd same.png\nmap_Kd clash_1.png\nmap_Kd clash_2.png\n"
                                         "map_Kd missing.png\nmap_Kd fifo.png\nmap_Kd linked_1.png\n");
    EXPECT_EQ(w.status, "Unable to locate texture file \"" + m_dir().Path("a/missing.png") +
                            "\".\nUnable to locate texture file \"" + m_dir().Path("a/fifo.png") + "\".\n");

    // A copy that cannot be written in full is removed.
    TearDown();
    SetUp();
    textured("Big", Source("a/big.png", big));
    Written cut;
    {
        // The limit of 65536 bytes cuts the 200000-byte texture short but leaves room for the
        // scene and its library. It ends with the block, before the checks run.
        FileSizeLimit limit(64 * 1024);
        cut = Write();
    }
    EXPECT_TRUE(cut.ok);
    EXPECT_FALSE(std::filesystem::exists(m_dir().Path("big.png")));
    EXPECT_EQ(cut.status, "Error writing texture file \"" + m_dir().Path("big.png") + "\".\n");
}

// A texture path whose name part names no file is not opened: the folder
// itself or its parent would be copied otherwise.
TEST_F(ZuMoxWriterObjTest, TexturePathsWithoutAFileNameAreNotCopied)
{
    std::filesystem::create_directories(m_dir().Path("a/b"));
    std::string status;
    int k = 0;
    // The part after the last slash is empty, "." or ".." here. The status must hold one message
    // per path, in the order in which the meshes were added.
    for (const std::string& path : {m_dir().Path("a/"), m_dir().Path("a/."), m_dir().Path("a/b/..")}) {
        const std::string node = "T" + std::to_string(k++);
        ZuMoxMesh* m = Triangle(node.c_str());
        SetMaterials(m, Element::eAllSame, {Wood(node.c_str())});
        SetTextures(m, Element::eAllSame, {Texture(node.c_str(), path)});
        status += "Unable to locate texture file \"" + path + "\".\n";
    }
    std::filesystem::create_directories(m_dir().Path("out"));
    Written w = Write("out/scene.obj");
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.status, status);
    // The two entries are the scene and its library, so nothing was copied under any name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir().Path("out")), {}), 2);
}

TEST_F(ZuMoxWriterObjTest, NamesAddNoStatements)
{
    // A line break copied into the file would end the "g" statement and let the rest of the name
    // be read as a new one. Line feeds and carriage returns become underscores, and the material's
    // name must change in the same way in both files to keep matching.
    ZuMoxMesh* m = Triangle("line\nbreak");
    SetMaterials(m, Element::eAllSame, {Wood("ma\rterial\nname")});
    Written w = Write();
    ASSERT_TRUE(w.ok);
    EXPECT_NE(w.obj.find("g line_break\n"), std::string::npos);
    EXPECT_NE(w.obj.find("usemtl ma_terial_name\n"), std::string::npos);
    EXPECT_NE(w.mtl.find("newmtl ma_terial_name\n"), std::string::npos);
    ExpectPeerReads(w);
}

// Drives the writer directly, without the fixture's Write(), to see the error code and text of
// each failure. The same writer first fails for want of a file and later for its options, so the
// last error has to follow the latest call.
TEST_F(ZuMoxWriterObjTest, Errors)
{
    Triangle("A");
    fmt::ZuMoxWriterObj writer(m_manager);
    Options options = MakeOptions();
    // Without a file.
    EXPECT_FALSE(writer.Write(m_scene, options.get()));
    EXPECT_EQ(writer.GetLastErrorCode(), 1);
    EXPECT_STREQ(writer.GetLastErrorText(), "File not opened");
    ASSERT_TRUE(writer.FileCreate(m_dir().Path("e.obj").c_str()));
    // Missing or foreign options.
    EXPECT_FALSE(writer.Write(m_scene, nullptr));
    EXPECT_EQ(writer.GetLastErrorCode(), 4);
    EXPECT_STREQ(writer.GetLastErrorText(), "Stream options not set");
    // Valid options, but of another format: the writer must check the class and not just for null,
    // and it reports the same code as for missing options.
    fmt::ZuStreamOptions3ds* other = fmt::ZuStreamOptions3ds::Create();
    EXPECT_FALSE(writer.Write(m_scene, other));
    EXPECT_EQ(writer.GetLastErrorCode(), 4);
    other->Destroy();
    // A folder cannot be created as the file.
    fmt::ZuMoxWriterObj blocked(m_manager);
    EXPECT_FALSE(blocked.FileCreate(m_dir().Root().c_str()));
    EXPECT_EQ(blocked.GetLastErrorCode(), 1);

    // A full disk.
    std::vector<ZugeTVector> points(2000, ZugeTVector(1, 2, 3));
    MeshNode("Big", points, {{0, 1, 2}});
    fmt::ZuMoxWriterObj full(m_manager);
    ASSERT_TRUE(full.FileCreate(m_dir().Path("full.obj").c_str()));
    // The result is kept in a variable so that the assertions, which may print, run after the
    // limit has been lifted.
    bool ok;
    {
        FileSizeLimit limit(4096);
        ok = full.Write(m_scene, options.get());
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(full.GetLastErrorCode(), 3);
    EXPECT_STREQ(full.GetLastErrorText(), "Out of disk space");
}

// Number formatting in the C library follows the locale and could print "0,500000", which would
// break the format. The reference is written before the locale changes, and the test is skipped on
// systems without such a locale.
TEST_F(ZuMoxWriterObjTest, CommaLocaleWritesTheSameFile)
{
    ZuMoxMesh* m = MeshNode("M", {{0.5, -1.25, 3}, {1e-7, 2, 1e6}, {0, 1, 0}}, {{0, 1, 2}});
    SetMaterials(m, Element::eAllSame, {Wood()});
    SetUVs(m, Element::eByVertice, {{0.5, 0.25}, {1, 0}, {0, 1}});
    Written plain = Write();
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no comma locale";
    Written under = Write();
    EXPECT_EQ(under.obj, plain.obj);
    EXPECT_EQ(under.mtl, plain.mtl);
}

struct DeepScene
{
    ZuMoxWriterObjTest* test;
    ZuMoxNode* top = nullptr;
};

TEST_F(ZuMoxWriterObjTest, DeepTreesAreWrittenWithoutRecursion)
{
    std::vector<ZuMoxNode*> chain;
    for (int i = 0; i < 1000; ++i)
        chain.push_back(m_manager->CreateNode(("n" + std::to_string(i)).c_str()));
    for (size_t i = chain.size() - 1; i > 0; --i)
        chain[i - 1]->AddChild(chain[i]);
    Triangle("Leaf", chain.back());
    Root()->AddChild(chain.front());
    // The function run on the small stack is a lambda without captures, so it reaches the test and
    // hands back the result through statics.
    static Written written;
    static ZuMoxWriterObjTest* self;
    self = this;
    // With 64 KB for 1000 nested nodes a recursive walk would have about 65 bytes per level, less
    // than a call usually needs. The writer must therefore keep its place in the tree on the heap.
    EXPECT_TRUE(scenetest::RunOnSmallStack(
        64 * 1024, [](void*) -> void* {
            written = self->Write();
            return nullptr;
        },
        nullptr));
    EXPECT_TRUE(written.ok);
    EXPECT_EQ(written.obj, std::string(kHeader) + "g Leaf\n" + kTriangleV + "f 1 2 3\n");
}

// Takes the public way through the exporter, which has to pick the OBJ options, pass on the
// writer's status text and name the library after the exported file. The missing texture is there
// to give the status text something to carry.
TEST_F(ZuMoxWriterObjTest, ThroughTheExporter)
{
    SetMaterials(Triangle("A"), Element::eAllSame, {Wood()});
    SetTextures(static_cast<ZuMoxMesh*>(Root()->GetChild(0)->GetNodeAttribute()), Element::eAllSame,
                {Texture("gone", m_dir().Path("gone.png"))});
    fmt::ZuMoxExporter* exporter = m_manager->CreateExporter();
    ASSERT_TRUE(exporter->Initialize(m_dir().Path("exported.obj").c_str()));
    // The file kind is chosen before the options are requested, and the options that come back
    // must be of the OBJ class.
    exporter->SetFileKind(7);
    fmt::ZuStreamOptions* options = exporter->GetExportOptions();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->IsA(ZuStreamOptionsObj::ClassId()));
    EXPECT_TRUE(exporter->Export(m_scene, options));
    ::ZuString status;
    exporter->GetStatusText(status);
    EXPECT_STREQ(status.Buffer(), ("Unable to locate texture file \"" + m_dir().Path("gone.png") + "\".\n").c_str());
    // Options go back through ZuMoxIO and the exporter through the manager that created it. The
    // file is read only after both are gone.
    fmt::ZuMoxIO::DestroyStreamOptions(options);
    m_manager->DestroyExporter(exporter);
    EXPECT_EQ(m_dir().ReadBytes("exported.obj"),
              std::string(kHeader) + "mtllib exported.mtl\n\ng A\n" + kTriangleV + "usemtl Wood\nf 1 2 3\n");
}

}  // namespace

namespace {

// A bilinear NURBS over a unit square, 2 x 2 control points.
fmt::ZuMoxNurb* Square(ZuMoxSdkManager* manager)
{
    fmt::ZuMoxNurb* nurb = manager->CreateNurb();
    // Order 2 means degree 1 in each direction, hence straight edges. Each knot vector needs
    // points plus order, 2 + 2 = 4 values, and the doubled ends make the surface reach its corner
    // points.
    nurb->SetOrder(2, 2);
    nurb->InitControlPoints(2, fmt::ZuMoxNurb::eOpen, 2, fmt::ZuMoxNurb::eOpen);
    const double knots[] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        nurb->GetUKnotVector()[i] = nurb->GetVKnotVector()[i] = knots[i];
    // Walks the grid row by row: i = 0 to 3 gives (0,0), (1,0), (0,1) and (1,1). The fourth
    // component is the weight.
    for (int i = 0; i < 4; ++i)
        nurb->GetControlPoints()[i] = ZugeTVector(i % 2, i / 2, 0, 1);
    nurb->SetStep(2, 2);
    return nurb;
}

// The patch counterpart of Square(): the same grid raised to z = 1. It needs no knots, as the
// linear type already fixes its shape.
fmt::ZuMoxPatch* Plate(ZuMoxSdkManager* manager)
{
    fmt::ZuMoxPatch* patch = manager->CreatePatch();
    patch->InitControlPoints(2, fmt::ZuMoxPatch::eLinear, 2, fmt::ZuMoxPatch::eLinear);
    for (int i = 0; i < 4; ++i)
        patch->GetControlPoints()[i] = ZugeTVector(i % 2, i / 2, 1, 1);
    patch->SetStep(2, 2);
    return patch;
}

TEST_F(ZuMoxWriterObjTest, SurfacesAreWrittenAsTriangles)
{
    ZuMoxNode* good = m_manager->CreateNode("Good");
    good->SetNodeAttribute(Square(m_manager));
    Root()->AddChild(good);
    ZuMoxNode* plate = m_manager->CreateNode("Plate");
    plate->SetNodeAttribute(Plate(m_manager));
    Root()->AddChild(plate);
    ZuMoxNode* bad = m_manager->CreateNode("Bad");
    fmt::ZuMoxNurb* broken = Square(m_manager);
    // An undefined weight on one control point makes this surface impossible to convert. The
    // failure must stay with this node: the export succeeds, the message names it, and no group is
    // written for it.
    broken->GetControlPoints()[1][3] = NAN;
    bad->SetNodeAttribute(broken);
    Root()->AddChild(bad);
    Written w = Write();
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.status, "Unable to convert \"Bad\" to a mesh.\n");
    ExpectPeerReads(w);
    // One node began with a NURBS and the other with a patch, yet both end with the same attribute
    // type: the conversion replaces the surface in the scene and not just in the file.
    EXPECT_EQ(good->GetNodeAttribute()->GetAttributeType(), 4);
    EXPECT_EQ(plate->GetNodeAttribute()->GetAttributeType(), 4);
    EXPECT_NE(w.obj.find("g Plate\n"), std::string::npos);
    std::string faces = Lines(w.obj, {"f "});
    ASSERT_FALSE(faces.empty());
    std::istringstream in(faces);
    // Three blanks in a line "f a b c" mean three corners, so every face that came from a surface
    // is a triangle.
    for (std::string line; std::getline(in, line);)
        EXPECT_EQ(std::count(line.begin(), line.end(), ' '), 3) << line;
    EXPECT_EQ(w.obj.find("g Bad"), std::string::npos);
}

}  // namespace
