// Random OBJ and MTL files against plain transcriptions of how the reader
// is meant to find materials, weld corners and compute normals: the
// transcriptions search each library from its start, keep a sorted key
// array and sum face normals per vertex, where the reader indexes, hashes
// and buckets.
#include "ObjReadFixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <random>

using namespace objtest;

namespace {

class ObjReaderPropertyTest : public ObjReadTest
{
};

// Six decimals, the precision of every random number these tests put in a file: 0.12345678 becomes
// "0.123457". The buffer is ample for the ranges used, at most 100 in size.
std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

// A value as the file holds it.
double Written(double v)
{
    // Rounds through the same text, so 0.12345678 comes back as the double nearest 0.123457.
    // Expected values made this way can be compared with EXPECT_EQ instead of a tolerance.
    return std::strtod(Number(v).c_str(), nullptr);
}

std::array<double, 3> Random3(std::mt19937& random, std::uniform_real_distribution<double>& u)
{
    // The draws are separate initialisers, taken in order, so a given seed gives the same x, y and
    // z on every run.
    double a = u(random), b = u(random), c = u(random);
    return {Written(a), Written(b), Written(c)};
}

// One newmtl block as written to a library. An empty map means no map_Kd line is written, and the
// test then expects no texture.
struct Block
{
    std::string name;
    double kd[3];
    double opacity, ns;
    int illum;
    std::string map;
};

// The libraries searched in the order opened, each from its start, the first
// block whose name matches exactly (case included) winning.
std::optional<Block> FindInLibraries(const std::vector<std::vector<Block>>& libraries, const std::string& name)
{
    for (const auto& library : libraries)
        for (const Block& b : library)
            if (b.name == name)
                return b;
    // No match is a normal outcome: the test then expects a material that still has its default
    // colour.
    return std::nullopt;
}

TEST_F(ObjReaderPropertyTest, MaterialsAreTheFirstBlockOfTheLibrariesInOrder)
{
    // The names differ by case on purpose, since block lookup is exact while repeated usemtl names
    // are matched without case. Libraries draw from the first seven entries and faces from all
    // eight, so "Gone" must stay last.
    const char* pool[] = {"Red", "red", "RED", "Blue", "blue", "Wood", "wood_2", "Gone"};
    std::mt19937 random(31);
    std::uniform_real_distribution<double> unit(0, 1);
    // The default diffuse red, copied out as a number before the trials reset the fixture. It is
    // what a material found in no library should show.
    const double fresh = m_manager->CreateMaterial("fresh")->GetDiffuse()[0];
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(trial);
        // Resets the fixture so each trial reads into a scene of its own. The framework has
        // already run SetUp once and runs TearDown after the body, so the calls stay paired. No
        // pointer from one trial may be used in the next.
        TearDown();
        SetUp();
        std::vector<std::vector<Block>> libraries(1 + random() % 3);
        std::string mtllib = "mtllib";
        for (size_t l = 0; l < libraries.size(); ++l) {
            std::string text;
            // Zero to five blocks, so a library can be empty, and the same name can appear twice
            // in one library or in several. Those repeats are what test that the first block wins.
            for (int k = int(random() % 6); k > 0; --k) {
                // "Gone" is in no library.
                Block b{pool[random() % 7], {unit(random), unit(random), unit(random)}, unit(random),
                        100 * unit(random), int(random() % 3), random() % 2 ? "" : "t" + std::to_string(random() % 4) + ".png"};
                text += "newmtl " + b.name + "\nKd " + Number(b.kd[0]) + " " + Number(b.kd[1]) + " " + Number(b.kd[2]) +
                        "\nd " + Number(b.opacity) + "\nNs " + Number(b.ns) + "\nillum " + std::to_string(b.illum) +
                        "\n" + (b.map.empty() ? "" : "map_Kd " + b.map + "\n");
                libraries[l].push_back(b);
            }
            std::string name = "lib" + std::to_string(l) + ".mtl";
            m_dir().WriteBytes(name, text);
            mtllib += " " + name;
        }
        std::string obj = mtllib + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
        // A name met before in any case keeps what its first spelling found.
        std::map<std::string, std::string> first;
        std::vector<std::string> used;
        for (int f = 0; f < 10; ++f) {
            std::string name = pool[random() % 8];
            // emplace leaves an existing entry alone, so the first spelling stays. If "RED" is
            // drawn first and "red" later, both faces expect the material named RED, even when a
            // library also has a block named red.
            first.emplace(Fold(name), name);
            used.push_back(first[Fold(name)]);
            // One face follows each usemtl and no smoothing group is set, so polygon p of the mesh
            // belongs to used[p].
            obj += "usemtl " + name + "\nf 1 2 3\n";
        }
        ReadResult r = ReadText(obj);
        ASSERT_TRUE(r.ok) << r.text;
        ZuMoxMesh* mesh = FirstMesh();
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetPolygonCount(), int(used.size()));
        for (size_t p = 0; p < used.size(); ++p) {
            SCOPED_TRACE(used[p]);
            std::optional<Block> b = FindInLibraries(libraries, used[p]);
            ZuMoxMaterial* m = mesh->GetMaterial(mesh->GetMaterialIndices()[p], 0);
            ASSERT_NE(m, nullptr);
            EXPECT_STREQ(m->GetNameWithoutPrefix().Buffer(), used[p].c_str());
            // The block keeps unrounded values while the file has six decimals, which can differ
            // by up to 0.0000005; hence a tolerance rather than equality.
            EXPECT_NEAR(m->GetDiffuse()[0], b ? b->kd[0] : fresh, 1e-6);
            if (b) {
                EXPECT_NEAR(m->GetDiffuse()[1], b->kd[1], 1e-6);
                EXPECT_NEAR(m->GetDiffuse()[2], b->kd[2], 1e-6);
                EXPECT_NEAR(m->GetOpacity(), b->opacity, 1e-6);
                // Shininess counts only from illum 2 up: Ns 50 gives 0.5 with illum 2 and 0 with
                // illum 0 or 1.
                EXPECT_NEAR(m->GetShininess(), b->illum < 2 ? 0.0 : b->ns * 0.01, 1e-2);
            }
            const std::string map = b ? b->map : "";
            // The index array may be null, which is treated like an index of -1: no texture on
            // this polygon.
            int t = mesh->GetTextureIndices() ? mesh->GetTextureIndices()[p] : -1;
            ZuMoxTexture* texture = t >= 0 ? mesh->GetTexture(t, 0) : nullptr;
            // A texture named "_empty_" stands for no map, so it compares equal to an empty map
            // name. Otherwise only the last part of the path is compared, as the library gives a
            // bare file name.
            std::string ours = texture && std::string(texture->GetNameWithoutPrefix().Buffer()) != "_empty_"
                                   ? std::filesystem::path(texture->GetFileName()).filename().string()
                                   : "";
            EXPECT_EQ(ours, map);
        }
    }
}

// Indices here count from 0, and -1 in vt or vn means the corner has none. FaceText adds 1 to give
// the numbering OBJ uses.
struct Corner
{
    int v, vt, vn;
};
struct Face
{
    unsigned smoothing;
    std::vector<Corner> corners;
};

// The faces in the order the mesh is built: ascending smoothing group, then
// reading order.
std::vector<Face> WalkOrder(std::vector<Face> faces)
{
    // The sort has to be stable to keep reading order within a group. Faces A, B, C, D in groups
    // 2, 0, 2, 0 come out as B, D, A, C.
    std::stable_sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.smoothing < b.smoothing; });
    return faces;
}

std::string FaceText(const std::vector<Face>& faces)
{
    std::string text;
    // No test uses this value as a group, so the first face always gets an "s" line; later ones
    // get it only when the group changes.
    unsigned smoothing = ~0u;
    for (const Face& f : faces) {
        if (f.smoothing != smoothing)
            text += "s " + std::to_string(f.smoothing) + "\n";
        smoothing = f.smoothing;
        text += "f";
        for (const Corner& c : f.corners) {
            text += " " + std::to_string(c.v + 1);
            // The slash for the UV is written even when only a normal follows. With v 4, a corner
            // becomes "5/2" for vt 1 alone, "5//3" for vn 2 alone, "5/2/3" for both and "5" for
            // neither.
            if (c.vt >= 0 || c.vn >= 0)
                text += "/" + (c.vt >= 0 ? std::to_string(c.vt + 1) : "");
            if (c.vn >= 0)
                text += "/" + std::to_string(c.vn + 1);
        }
        text += "\n";
    }
    return text;
}

// Checks that corners with the same vertex, UV and normal indices share one control point, and
// that a new combination gets the next point in walk order. The expected numbering is built by a
// slow sorted search and must match the mesh index for index.
TEST_F(ObjReaderPropertyTest, CornersWeldAsTheSortedKeysGive)
{
    std::mt19937 random(41);
    std::uniform_real_distribution<double> u(-5, 5), unit(0, 1);
    for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE(trial);
        TearDown();
        SetUp();
        // Up to 36 keys a vertex in the later trials, more than a vertex's
        // list holds before the rest go to a hash map.
        const int nv = 4 + int(random() % 5), nt = 1 + int(random() % 8), nn = 1 + int(random() % 4);
        std::vector<std::array<double, 3>> vertices, normals;
        std::vector<std::array<double, 2>> uvs;
        std::string text;
        for (int i = 0; i < nv; ++i) {
            vertices.push_back(Random3(random, u));
            text += "v " + Number(vertices[i][0]) + " " + Number(vertices[i][1]) + " " + Number(vertices[i][2]) + "\n";
        }
        for (int i = 0; i < nt; ++i) {
            double a = unit(random), b = unit(random);
            uvs.push_back({Written(a), Written(b)});
            text += "vt " + Number(uvs[i][0]) + " " + Number(uvs[i][1]) + "\n";
        }
        for (int i = 0; i < nn; ++i) {
            normals.push_back(Random3(random, u));
            text += "vn " + Number(normals[i][0]) + " " + Number(normals[i][1]) + " " + Number(normals[i][2]) + "\n";
        }
        // Texture indices count once a texture map is in use.
        m_dir().WriteBytes("lib.mtl", "newmtl t\nmap_Kd t.png\n");
        text += "mtllib lib.mtl\nusemtl t\n";
        // Every corner has a normal, so none is computed; some lack a UV.
        std::vector<Face> faces;
        // From 12 faces in the first trial to 84 in the last, so later trials repeat more
        // combinations and fill more keys per vertex.
        for (int f = 0; f < 12 + 8 * trial; ++f) {
            // The group changes the order in which faces are walked, and so the point numbers, but
            // it is no part of the key: the same triple in two groups shares one point.
            Face face{unsigned(random() % 3), {}};
            for (int k = 3 + int(random() % 3); k > 0; --k)
                face.corners.push_back(
                    {int(random() % nv), random() % 4 ? int(random() % nt) : -1, int(random() % nn)});
            faces.push_back(face);
        }
        ReadResult r = ReadText(text + FaceText(faces));
        ASSERT_TRUE(r.ok) << r.text;

        // The transcription: keys (v, vt, vn, point) kept sorted by v, vn, vt
        // and searched by halves; a new triple takes the next point.
        struct Key
        {
            int v, vt, vn, point, uv;
        };
        std::vector<Key> keys;
        // Only the three indices are compared. point and uv are results, so a probe can be
        // searched for before they are known.
        auto less = [](const Key& a, const Key& b) { return std::tie(a.v, a.vn, a.vt) < std::tie(b.v, b.vn, b.vt); };
        std::vector<std::array<double, 3>> points, pointNormals;
        int uvCount = 0;
        std::vector<std::vector<std::pair<int, int>>> expected;  // (point, uv) per corner
        for (const Face& face : WalkOrder(faces)) {
            std::vector<std::pair<int, int>> polygon;
            for (const Corner& c : face.corners) {
                Key probe{c.v, c.vt, c.vn, 0, -1};
                auto at = std::lower_bound(keys.begin(), keys.end(), probe, less);
                // lower_bound gives the first key not less than the probe, which may be a larger
                // one; the second test tells a real match from that.
                if (at == keys.end() || less(probe, *at)) {
                    // Taken before the key is added, so the first key gets point 0 and the numbers
                    // match positions in points and pointNormals.
                    probe.point = int(keys.size());
                    // UV entries are numbered apart from points and go up only for keys that have
                    // one. New triples (0,2,1), (0,-1,1) and (3,2,0) take points 0, 1, 2 and UVs
                    // 0, none, 1; vt 2 is thus stored twice.
                    probe.uv = c.vt >= 0 ? uvCount++ : -1;
                    points.push_back(vertices[size_t(c.v)]);
                    pointNormals.push_back(normals[size_t(c.vn)]);
                    keys.push_back(probe);
                    std::sort(keys.begin(), keys.end(), less);
                    // Adding and sorting can move every key, so the earlier iterator is no longer
                    // usable and the key is looked up again.
                    at = std::lower_bound(keys.begin(), keys.end(), probe, less);
                }
                polygon.push_back({at->point, c.vt >= 0 ? at->uv : -1});
            }
            expected.push_back(polygon);
        }

        ZuMoxMesh* mesh = FirstMesh();
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetControlPointsCount(), int(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            for (int c = 0; c < 3; ++c) {
                // Exact equality holds because the expected values were themselves parsed from the
                // six-decimal text.
                EXPECT_EQ(mesh->GetControlPoints()[i][c], points[i][c]) << i;
                EXPECT_EQ(mesh->GetNormals()[i][c], pointNormals[i][c]) << i;
            }
        ASSERT_EQ(mesh->GetPolygonCount(), int(expected.size()));
        const ZugeTVector2* meshUVs = mesh->GetTextureUV();
        // Polygon p comes from the p-th face of the walk, not of the file, so the source vt has to
        // be looked up in this order.
        const std::vector<Face> walk = WalkOrder(faces);
        for (size_t p = 0; p < expected.size(); ++p) {
            ASSERT_EQ(mesh->GetPolygonSize(int(p)), int(expected[p].size()));
            for (size_t k = 0; k < expected[p].size(); ++k) {
                EXPECT_EQ(mesh->GetPolygonVertex(int(p), int(k)), expected[p][k].first) << p << "," << k;
                // A corner without a UV is added with none, which the mesh's
                // index array pads with 0 once a later corner has one.
                if (expected[p][k].second < 0)
                    continue;
                int uv = mesh->GetTextureUVIndex(int(p), int(k));
                EXPECT_EQ(uv, expected[p][k].second) << p << "," << k;
                const Corner& c = walk[p].corners[k];
                ASSERT_GE(uv, 0);
                EXPECT_EQ(meshUVs[uv][0], uvs[size_t(c.vt)][0]);
                EXPECT_EQ(meshUVs[uv][1], uvs[size_t(c.vt)][1]);
            }
        }
    }
}

// Unit cross product of the two edges leaving the first corner: (0,0,0), (1,0,0), (0,1,0) gives
// (0,0,1). A quad's fourth corner plays no part. The three points must not lie on one line, or the
// division is by zero.
std::array<double, 3> FaceNormal(const std::vector<std::array<double, 3>>& v, const Face& f)
{
    const auto& a = v[size_t(f.corners[0].v)];
    const auto& b = v[size_t(f.corners[1].v)];
    const auto& c = v[size_t(f.corners[2].v)];
    double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, g[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    std::array<double, 3> n = {e[1] * g[2] - e[2] * g[1], e[2] * g[0] - e[0] * g[2], e[0] * g[1] - e[1] * g[0]};
    double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return {n[0] / l, n[1] / l, n[2] / l};
}

// Checks the three sources of a corner's normal: the one in the file, the flat face normal in
// group 0, and the normalised sum over a vertex's faces in any other group.
TEST_F(ObjReaderPropertyTest, ComputedNormalsAreTheNormalisedSumsOfTheFaceNormals)
{
    std::mt19937 random(43);
    std::uniform_real_distribution<double> u(-5, 5);
    for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE(trial);
        TearDown();
        SetUp();
        const int nv = 6 + int(random() % 4);
        std::vector<std::array<double, 3>> vertices;
        std::string text;
        for (int i = 0; i < nv; ++i) {
            vertices.push_back(Random3(random, u));
            text += "v " + Number(vertices[i][0]) + " " + Number(vertices[i][1]) + " " + Number(vertices[i][2]) + "\n";
        }
        const std::array<double, 3> given = {0, 0.6, 0.8};
        text += "vn 0 0.6 0.8\n";
        // Faces of distinct vertices in groups 0 to 2, some with the given normal.
        std::vector<Face> faces;
        for (int f = 0; f < 10; ++f) {
            Face face{unsigned(random() % 3), {}};
            std::vector<int> order(static_cast<size_t>(nv));
            for (int i = 0; i < nv; ++i)
                order[size_t(i)] = i;
            std::shuffle(order.begin(), order.end(), random);
            // Decided once per face, so a face has the given normal on all its corners or on none.
            bool withNormal = random() % 4 == 0;
            // The bound is drawn again at each check. The first three corners always pass, and a
            // fourth is added when its own draw is 1. Drawing once before the loop would change
            // every later random value.
            for (int k = 0; k < 3 + int(random() % 2); ++k)
                face.corners.push_back({order[size_t(k)], -1, withNormal ? 0 : -1});
            faces.push_back(face);
        }
        ReadResult r = ReadText(text + FaceText(faces));
        ASSERT_TRUE(r.ok) << r.text;

        // Expected normal per corner, in the mesh's walk order.
        const std::vector<Face> walk = WalkOrder(faces);
        // Keyed by group as well as vertex, so faces in group 1 do not affect the normal the same
        // vertex has in group 2.
        std::map<std::pair<unsigned, int>, std::array<double, 3>> sums;  // (group, vertex)
        for (const Face& f : walk)
            for (const Corner& c : f.corners) {
                // Face normals are summed at unit length, so a large face weighs no more than a
                // small one. A corner with a given normal adds that normal to the sum its
                // neighbours use.
                std::array<double, 3> n = c.vn >= 0 ? given : FaceNormal(vertices, f);
                auto& s = sums[{f.smoothing, c.v}];
                for (int a = 0; a < 3; ++a)
                    s[a] += n[a];
            }
        ZuMoxMesh* mesh = FirstMesh();
        ASSERT_NE(mesh, nullptr);
        auto polygons = Polygons(mesh);
        ASSERT_EQ(polygons.size(), walk.size());
        for (size_t p = 0; p < walk.size(); ++p) {
            const Face& f = walk[p];
            for (size_t k = 0; k < f.corners.size(); ++k) {
                SCOPED_TRACE(testing::Message() << "face " << p << " corner " << k << " group " << f.smoothing);
                std::array<double, 3> want;
                // The order of the cases matters: a normal from the file is kept whatever the
                // group, and group 0 means flat faces that ignore the sums.
                if (f.corners[k].vn >= 0) {
                    want = given;
                } else if (f.smoothing == 0) {
                    want = FaceNormal(vertices, f);
                } else {
                    want = sums[{f.smoothing, f.corners[k].v}];
                    // Two faces with normals (0,0,1) and (0,1,0) sum to (0,1,1) with length 1.414,
                    // giving (0, 0.707, 0.707).
                    double l = std::sqrt(want[0] * want[0] + want[1] * want[1] + want[2] * want[2]);
                    for (double& a : want)
                        a /= l;
                }
                // Normals are computed, so they get a small tolerance; positions come straight
                // from the text and must be equal.
                for (int a = 0; a < 3; ++a)
                    EXPECT_NEAR(polygons[p][k].normal[a], want[a], 1e-9);
                for (int a = 0; a < 3; ++a)
                    EXPECT_EQ(polygons[p][k].position[a], vertices[size_t(f.corners[k].v)][a]);
            }
        }
    }
}

}  // namespace
