/*
 * Tests the OBJ reader on files the writer has just made and on damaged ones. The first test
 * builds random meshes, works out their world-space corners, writes and destroys the scene, then
 * reads the file back and compares. The second cuts, flips and alters a small OBJ file and its
 * library, and checks the error code and the largest heap request of each read. Both use fixed
 * seeds, so a failing trial comes back on the next run.
 */
#include "HeapLargestRequest.h"
#include "ObjMeshSetup.h"
#include "ObjReadFixture.h"
#include "TimeBound.h"

#include <cmath>
#include <random>

using namespace objtest;

namespace {

class ObjRoundTripTest : public ObjReadTest
{
};

// Random scenes written and read back: world positions, UVs, normals,
// polygons and colours agree within the six-decimal text.
TEST_F(ObjRoundTripTest, RandomScenesReadBackAsWritten)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> u(-10, 10), unit(0, 1), angle(-180, 180);
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        TearDown();
        SetUp();
        // What one mesh should look like after the trip: its corners in world space and the red of
        // its material, stored by node name.
        struct Expected
        {
            std::vector<std::vector<SceneCorner>> polygons;
            double red;
        };
        std::map<std::string, Expected> expected;
        ZuMoxTexture* texture = Texture("skin", m_dir().Path("skin.png"));
        m_dir().WriteBytes("skin.png", "PNG");
        ZuMoxNode* parent = nullptr;
        for (int m = 0; m < 3; ++m) {
            const int n = 4 + int(random() % 5);
            std::vector<ZugeTVector> points;
            for (int i = 0; i < n; ++i)
                points.push_back(ZugeTVector(u(random), u(random), u(random)));
            std::vector<std::vector<int>> polygons;
            for (int p = 0; p < 4; ++p) {
                std::vector<int> polygon;
                int size = 3 + int(random() % 2);
                // Indices are drawn independently, so a polygon may use the same vertex twice; it
                // still has to come back with every corner.
                for (int k = 0; k < size; ++k)
                    polygon.push_back(int(random() % n));
                polygons.push_back(polygon);
            }
            ZuMoxNode* node = nullptr;
            std::string name = "mesh" + std::to_string(m);
            ZuMoxMesh* mesh = MeshNode(name.c_str(), points, polygons, parent, &node);
            node->SetLocalTranslation(ZugeTVector(u(random), u(random), u(random)));
            node->SetLocalRotation(ZugeTVector(angle(random), angle(random), angle(random)));
            // One factor for all three axes. Unequal scales under rotated parents would give
            // shear, which a translation, rotation and scaling cannot hold.
            double s = 0.5 + unit(random);
            node->SetLocalScaling(ZugeTVector(s, s, s));
            std::vector<ZugeTVector> normals;
            for (int i = 0; i < n; ++i) {
                // z lies between 10 and 30, so the vector is never zero and can be normalised.
                ZugeTVector v(u(random), u(random), u(random) + 20);
                v.Normalize();
                normals.push_back(v);
            }
            SetNormals(mesh, normals);
            std::vector<ZugeTVector2> uvs;
            std::vector<int> uvIndices;
            for (const auto& polygon : polygons)
                for (size_t k = 0; k < polygon.size(); ++k) {
                    // The index is taken before the UV is added, so each corner of the mesh has an
                    // entry of its own, numbered 0, 1, 2 across all polygons.
                    uvIndices.push_back(int(uvs.size()));
                    uvs.push_back(ZugeTVector2(unit(random), unit(random)));
                }
            SetUVs(mesh, Element::eByPolygonVertex, uvs, uvIndices);
            ZuMoxMaterial* material = Material(("paint" + std::to_string(m)).c_str(), unit(random));
            SetMaterials(mesh, Element::eAllSame, {material});
            SetTextures(mesh, Element::eAllSame, {texture});
            // The next mesh becomes a child of this one, so its world transform includes those of
            // its ancestors. The file keeps no such nesting, and the read is expected to give
            // three siblings.
            parent = node;

            // Built only after the parent and local transform are set, since the expected corners
            // are compared in world space.
            ZugeAffineMatrix w(node->GetPivotSetTranslation(0, false), node->GetPivotSetRotation(0, false),
                               node->GetPivotSetScaling(0, false));
            Expected& e = expected[name];
            e.red = material->GetDiffuse()[0];
            int corner = 0;
            for (const auto& polygon : polygons) {
                std::vector<SceneCorner> out;
                for (int v : polygon) {
                    SceneCorner c{};
                    ZugeTVector p = w.TransformPoint(points[v]);
                    c.position = {p[0], p[1], p[2]};
                    // Normals go through the inverse transpose, which keeps them at right angles
                    // to their surface under scaling.
                    ZugeAffineMatrix inverse = w.Inverse().Transpose();
                    // Subtracting the transformed origin removes any translation, leaving a
                    // direction.
                    ZugeTVector nn = inverse.TransformPoint(normals[v]) - inverse.TransformPoint(ZugeTVector(0, 0, 0));
                    nn.Normalize();
                    c.normal = {nn[0], nn[1], nn[2]};
                    c.uv = {uvs[uvIndices[corner]][0], uvs[uvIndices[corner]][1]};
                    c.hasUV = true;
                    // Runs on across polygons without a reset, matching how uvIndices was filled.
                    ++corner;
                    out.push_back(c);
                }
                e.polygons.push_back(out);
            }
        }
        Written w = Write("trip.obj");
        ASSERT_TRUE(w.ok);
        // The nodes are collected first because destroying one changes the root's child list. The
        // root must be empty before the read, or old meshes would be counted with the new ones.
        std::vector<ZuMoxNode*> written;
        for (int i = 0; i < Root()->GetChildCount(false); ++i)
            written.push_back(Root()->GetChild(i));
        for (ZuMoxNode* node : written)
            m_manager->DestroyNode(node, true);
        ASSERT_EQ(Root()->GetChildCount(false), 0);

        ReadResult r = ReadFile(m_dir().Path("trip.obj"));
        ASSERT_TRUE(r.ok) << r.text;
        EXPECT_EQ(r.status, "");
        ASSERT_EQ(ChildNames(Root()), (std::vector<std::string>{"mesh0", "mesh1", "mesh2"}));
        for (int g = 0; g < 3; ++g) {
            ZuMoxMesh* mesh = MeshOf(Child(Root(), g));
            const Expected& e = expected["mesh" + std::to_string(g)];
            auto polygons = Polygons(mesh);
            ASSERT_EQ(polygons.size(), e.polygons.size());
            for (size_t p = 0; p < polygons.size(); ++p) {
                ASSERT_EQ(polygons[p].size(), e.polygons[p].size());
                for (size_t k = 0; k < polygons[p].size(); ++k) {
                    const SceneCorner& a = polygons[p][k];
                    const SceneCorner& b = e.polygons[p][k];
                    for (int i = 0; i < 3; ++i) {
                        // Six decimals put each coordinate within 0.0000005 of its value, inside
                        // this tolerance.
                        EXPECT_NEAR(a.position[i], b.position[i], 1e-6);
                        EXPECT_NEAR(a.normal[i], b.normal[i], 1e-5);
                    }
                    ASSERT_TRUE(a.hasUV);
                    EXPECT_NEAR(a.uv[0], b.uv[0], 1e-6);
                    EXPECT_NEAR(a.uv[1], b.uv[1], 1e-6);
                }
            }
            ZuMoxMaterial* material = mesh->GetMaterial(mesh->GetMaterialIndices()[0], 0);
            ASSERT_NE(material, nullptr);
            EXPECT_NEAR(material->GetDiffuse()[0], e.red, 1e-6);
            EXPECT_NEAR(material->GetOpacity(), 0.9, 1e-6);
        }
    }
}

// Damaged copies of an OBJ file and its library: every read ends with
// success or a code of the reader's table, and asks the heap for no block
// beyond a bound set by the file's size.
TEST_F(ObjRoundTripTest, DamagedFilesAreReadSafely)
{
    const TimeBound bound("OBJ damaged files");
    const std::string mtl = "newmtl a\nKa 0.1 0.2 0.3\nKd 1 0 0\nmap_Kd a.png\nd 0.5\nNs 20\nillum 2\n"
                            "newmtl b\nKd 0 1 0\nillum 1\n";
    const std::string obj =
        "mtllib x.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1 1\nv 1 0 1 1\nv 0 1 1 1\nv 1 1 1 1\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\nvn 0 1 0\ng one\nusemtl a\ns 1\nf 1/1/1 2/2/1 3/3/1\nf -1/-1/-1 -2/-2/-2 -3/-3/-1\n"
        "s off\nusemtl b\nf 1//2 3//2 4//2\ng two\ns 2\nf 1 2 3 4\ncstype rat bspline\ndeg 1 1\n"
        "surf 0 1 0 1 5 6 7 8\nparm u 0 0 1 1\nparm v 0 0 1 1\nend\nstep 1 1\n";
    // Values at the edges of index and number parsing: zero, a relative index, the lowest 32-bit
    // integer, one above the highest, a double near its limit, a non-number and more digits than
    // 64 bits hold.
    std::vector<std::string> numbers = {"0", "-1", "-2147483648", "2147483648", "1e308", "nan",
                                        "123456789012345678901234567890"};
    std::vector<std::pair<std::string, std::string>> variants;
    // The first cut is at 0, so an empty file is among the variants; the others can end inside a
    // statement or a number.
    for (size_t cut = 0; cut < obj.size(); cut += 7)
        variants.push_back({obj.substr(0, cut), mtl});
    for (size_t cut = 0; cut < mtl.size(); cut += 11)
        variants.push_back({obj, mtl.substr(0, cut)});
    std::mt19937 random(9);
    for (int i = 0; i < 60; ++i) {
        std::string o = obj;
        // Flips a single bit of one byte, which may change a digit, a keyword, a separator or a
        // line end.
        o[random() % o.size()] ^= char(1 << (random() % 8));
        variants.push_back({o, mtl});
    }
    // Numbers of indices, "deg", "s" and "parm" lines replaced.
    for (const std::string& n : numbers) {
        for (const char* from : {"f 1/1/1", "deg 1 1", "s 2", "parm u 0 0 1 1", "f -1/-1/-1", "f 1 2 3 4"}) {
            std::string o = obj;
            size_t at = o.find(from);
            std::string replaced = from;
            // Only the first number of the statement is swapped, up to the next space or slash:
            // with "nan", "f 1/1/1" becomes "f nan/1/1" and "parm u 0 0 1 1" becomes "parm u nan 0
            // 1 1". In "s 2" nothing follows the number, so the rest of the string is replaced.
            size_t digit = replaced.find_first_of("-0123456789");
            replaced.replace(digit, replaced.find_first_of(" /", digit) == std::string::npos
                                        ? std::string::npos
                                        : replaced.find_first_of(" /", digit) - digit,
                             n);
            // Each pattern occurs in obj, so the position is valid; only its first occurrence
            // changes.
            o.replace(at, std::strlen(from), replaced);
            variants.push_back({o, mtl});
        }
    }
    for (const auto& [o, m] : variants) {
        // Destroying all objects takes the scene with it, so m_scene must be created again before
        // the next read.
        m_manager->DestroyAllObjects();
        m_scene = m_manager->CreateSceneContainer();
        m_dir().WriteBytes("x.mtl", m);
        m_dir().WriteBytes("x.obj", o);
        ReadResult r;
        size_t largest;
        {
            // This scope holds just the read and the query of its result, so building and writing
            // the variants stays outside it.
            HeapLargestRequest largestRequest;
            r = ReadFile(m_dir().Path("x.obj"), 1);
            largest = HeapLargestRequest::Largest();
        }
        if (!r.ok) {
            // Codes 0 to 7 are accepted; -1 would mean a failure that left no code.
            EXPECT_GE(r.code, 0) << o;
            EXPECT_LT(r.code, 8) << o;
        }
        // The fixed read block, or an array no larger than the files.
        EXPECT_LE(largest, (1u << 20) + o.size() + m.size() + 4096) << o;
    }
}

}  // namespace
