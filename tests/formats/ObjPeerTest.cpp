// The peer reader against this project's reader and writer.
#include "ObjPeer.h"
#include "ObjMeshSetup.h"
#include "ObjReadFixture.h"

#include <cmath>
#include <map>
#include <random>
#include <filesystem>

using namespace objtest;

namespace {

// A face corner with its values looked up, so that faces can be compared without regard to how
// either side numbers its points.
struct PeerCorner
{
    std::array<double, 3> position, normal;
    std::array<double, 2> uv;
};
struct PeerFace
{
    std::vector<PeerCorner> corners;
    // Index into the peer's material list.
    int material;
};

// The faces of the peer's shapes, merged by group name folded to one case.
std::map<std::string, std::vector<PeerFace>> PeerGroups(const PeerFile& f)
{
    std::map<std::string, std::vector<PeerFace>> groups;
    const auto& a = f.attrib;
    for (const tinyobj::shape_t& shape : f.shapes) {
        // Shapes whose names differ in case alone share one entry, and their faces follow each
        // other in the order of the file.
        auto& faces = groups[Fold(shape.name)];
        // Runs on through the shape's flat index list from face to face: a triangle takes entries
        // 0 to 2 and a quad after it 3 to 6.
        size_t at = 0;
        for (size_t face = 0; face < shape.mesh.num_face_vertices.size(); ++face) {
            PeerFace out;
            out.material = shape.mesh.material_ids[face];
            for (int k = 0; k < shape.mesh.num_face_vertices[face]; ++k, ++at) {
                const tinyobj::index_t& i = shape.mesh.indices[at];
                // Starts at zero, so a corner without a normal or texture coordinate compares as
                // zeros. The peer marks such a missing index with a negative number.
                PeerCorner c{};
                // The peer keeps coordinates in one flat array, so vertex 2 starts at entry 6.
                c.position = {a.vertices[3 * i.vertex_index], a.vertices[3 * i.vertex_index + 1],
                              a.vertices[3 * i.vertex_index + 2]};
                if (i.normal_index >= 0)
                    c.normal = {a.normals[3 * i.normal_index], a.normals[3 * i.normal_index + 1],
                                a.normals[3 * i.normal_index + 2]};
                if (i.texcoord_index >= 0)
                    c.uv = {a.texcoords[2 * i.texcoord_index], a.texcoords[2 * i.texcoord_index + 1]};
                out.corners.push_back(c);
            }
            faces.push_back(out);
        }
    }
    return groups;
}

class ObjPeerTest : public ObjReadTest
{
};

// Random OBJ and MTL files: the peer and this reader see the same corners
// and the same material per face.
TEST_F(ObjPeerTest, RandomFilesReadAsThePeerReadsThem)
{
    // The fixed seed makes a failing trial come back on the next run.
    std::mt19937 random(21);
    std::uniform_real_distribution<double> u(-5, 5), unit(0, 1);
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(trial);
        TearDown();
        SetUp();
        std::string mtl;
        const int materials = 3;
        for (int m = 0; m < materials; ++m) {
            char block[256];
            // C++ leaves open in which order these arguments draw their numbers. That does no
            // harm, because both readers get the same text and nothing is compared with the
            // numbers drawn. Just mat0 names a texture, so faces with and without one both occur.
            std::snprintf(block, sizeof block, "newmtl mat%d\nKa %.6f %.6f %.6f\nKd %.6f %.6f %.6f\nKs %.6f %.6f %.6f\nd %.6f\n%s",
                          m, unit(random), unit(random), unit(random), unit(random), unit(random), unit(random),
                          unit(random), unit(random), unit(random), unit(random), m == 0 ? "map_Kd t0.png\n" : "");
            mtl += block;
        }
        m_dir().WriteBytes("x.mtl", mtl);
        std::string obj = "mtllib x.mtl\nusemtl mat0\n";
        // Totals over the whole file, not reset at a new group, because OBJ indices count from the
        // start of the file.
        int v = 0, vt = 0, vn = 0;
        // Five spellings of three names: a later segment can reopen an earlier group in another
        // case, and both readers have to merge the two.
        const char* names[] = {"Alpha", "beta", "ALPHA", "Gamma", "BETA"};
        for (int segment = 0; segment < 5; ++segment) {
            obj += std::string("g ") + names[random() % 5] + "\n";
            for (int i = 0; i < 6; ++i) {
                char line[200];
                std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\nvt %.6f %.6f\nvn %.6f %.6f %.6f\n", u(random),
                              u(random), u(random), unit(random), unit(random), u(random), u(random), u(random));
                obj += line;
                ++v, ++vt, ++vn;
            }
            obj += "usemtl mat" + std::to_string(random() % materials) + "\n";
            for (int f = 0; f < 4; ++f) {
                // Between three and six corners.
                int size = 3 + int(random() % 4);
                obj += "f";
                for (int k = 0; k < size; ++k) {
                    // Picks from everything written so far, so a face may use points of earlier
                    // groups and may name one point twice.
                    int a = 1 + int(random() % v), b = 1 + int(random() % vt), c = 1 + int(random() % vn);
                    bool negative = random() % 2;
                    // A negative OBJ index counts back from the newest element: with n = 6, index
                    // 6 is written as -1 and index 1 as -6. The choice is made once per corner and
                    // holds for its three indices.
                    auto idx = [&](int i, int n) { return std::to_string(negative ? i - n - 1 : i); };
                    obj += " " + idx(a, v) + "/" + idx(b, vt) + "/" + idx(c, vn);
                }
                obj += "\n";
            }
        }
        m_dir().WriteBytes("x.obj", obj);
        PeerFile peer = LoadPeer(m_dir().Path("x.obj"), m_dir().Root());
        ASSERT_TRUE(peer.ok) << peer.err;
        auto expected = PeerGroups(peer);

        ReadResult r = ReadFile(m_dir().Path("x.obj"));
        ASSERT_TRUE(r.ok) << r.text;
        EXPECT_EQ(r.status, "");
        std::vector<std::string> names2 = ChildNames(Root());
        // One child of the root is expected for each folded name. Together with the lookup of each
        // child below, this shows a group that was split or lost.
        ASSERT_EQ(names2.size(), expected.size());
        for (int g = 0; g < Root()->GetChildCount(false); ++g) {
            std::string name = Fold(names2[g]);
            SCOPED_TRACE(name);
            // Checked first, since operator[] would quietly add an empty group for an unknown
            // name.
            ASSERT_TRUE(expected.count(name));
            const auto& faces = expected[name];
            ZuMoxMesh* mesh = MeshOf(Child(Root(), g));
            auto polygons = Polygons(mesh);
            ASSERT_EQ(polygons.size(), faces.size());
            // Faces are paired by index, so both readers must keep the file's order within a
            // merged group, and corners are paired the same way.
            for (size_t p = 0; p < faces.size(); ++p) {
                ASSERT_EQ(polygons[p].size(), faces[p].corners.size());
                for (size_t k = 0; k < faces[p].corners.size(); ++k) {
                    // The peer's own number parsing may differ in the last bit.
                    for (int c = 0; c < 3; ++c) {
                        EXPECT_NEAR(polygons[p][k].position[c], faces[p].corners[k].position[c], 1e-12);
                        EXPECT_NEAR(polygons[p][k].normal[c], faces[p].corners[k].normal[c], 1e-12);
                    }
                    ASSERT_TRUE(polygons[p][k].hasUV);
                    for (int c = 0; c < 2; ++c)
                        EXPECT_NEAR(polygons[p][k].uv[c], faces[p].corners[k].uv[c], 1e-12);
                }
                const tinyobj::material_t& m = peer.materials[faces[p].material];
                ZuMoxMaterial* ours = mesh->GetMaterial(mesh->GetMaterialIndices()[p], 0);
                ASSERT_NE(ours, nullptr);
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(ours->GetDiffuse()[c], m.diffuse[c], 1e-6);
                    EXPECT_NEAR(ours->GetAmbient()[c], m.ambient[c], 1e-6);
                    EXPECT_NEAR(ours->GetSpecular()[c], m.specular[c], 1e-6);
                }
                EXPECT_NEAR(ours->GetOpacity(), m.dissolve, 1e-6);
                // No index array, a negative index and a texture named _empty_ all mean that the
                // face has no texture. They become the empty string, which is what the peer gives
                // for a material without a map.
                int t = mesh->GetTextureIndices() ? mesh->GetTextureIndices()[p] : -1;
                ZuMoxTexture* texture = t >= 0 ? mesh->GetTexture(t, 0) : nullptr;
                std::string ourName = texture && std::string(texture->GetNameWithoutPrefix().Buffer()) != "_empty_"
                                          ? std::filesystem::path(texture->GetFileName()).filename().string()
                                          : "";
                EXPECT_EQ(ourName, m.diffuse_texname);
            }
        }
    }
}

// Files of the writer: the peer reads them without a word and sees the
// world positions, corners and materials of the scene.
TEST_F(ObjPeerTest, WrittenFilesReadByThePeer)
{
    // Again a fixed seed, so each run builds the same scenes.
    std::mt19937 random(8);
    std::uniform_real_distribution<double> u(-4, 4), unit(0, 1), angle(-90, 90);
    for (int trial = 0; trial < 5; ++trial) {
        SCOPED_TRACE(trial);
        TearDown();
        SetUp();
        m_dir().WriteBytes("t.png", "T");
        ZuMoxTexture* texture = Texture("t", m_dir().Path("t.png"));
        ZuMoxNode* parent = nullptr;
        // What the peer should find for one node: the corners of each polygon in world space, and
        // the material to compare with.
        struct Mesh
        {
            std::string name;
            std::vector<std::vector<std::array<double, 3>>> faces;
            ZuMoxMaterial* material;
        };
        std::vector<Mesh> meshes;
        for (int m = 0; m < 3; ++m) {
            int n = 5;
            std::vector<ZugeTVector> points;
            for (int i = 0; i < n; ++i)
                points.push_back(ZugeTVector(u(random), u(random), u(random)));
            // A triangle, a quad and a triangle over five points, so that both sizes are written
            // and points are shared between faces.
            std::vector<std::vector<int>> polygons = {{0, 1, 2}, {1, 2, 3, 4}, {4, 0, 2}};
            ZuMoxNode* node = nullptr;
            std::string name = "part" + std::to_string(m);
            // Each mesh hangs below the one before, so part2 is placed by three transforms in a
            // row.
            ZuMoxMesh* mesh = MeshNode(name.c_str(), points, polygons, parent, &node);
            node->SetLocalTranslation(ZugeTVector(u(random), u(random), u(random)));
            node->SetLocalRotation(ZugeTVector(angle(random), angle(random), angle(random)));
            // Odd trials carry normals and even ones do not, so the writer is tried with and
            // without them.
            if (trial % 2)
                SetNormals(mesh, std::vector<ZugeTVector>(n, ZugeTVector(0, 1, 0)));
            SetUVs(mesh, Element::eByVertice, std::vector<ZugeTVector2>(n, ZugeTVector2(unit(random), unit(random))));
            ZuMoxMaterial* material = Material(("paint" + std::to_string(m)).c_str(), unit(random));
            SetMaterials(mesh, Element::eAllSame, {material});
            // part1 stays without a texture, which the last check of the test expects to see as an
            // empty name.
            if (m != 1)
                SetTextures(mesh, Element::eAllSame, {texture});
            // Taken after the node's translation and rotation are set. The parents got theirs in
            // earlier rounds, so the matrix already holds the whole chain.
            ZugeAffineMatrix w(node->GetPivotSetTranslation(0, false), node->GetPivotSetRotation(0, false),
                               node->GetPivotSetScaling(0, false));
            Mesh e{name, {}, material};
            for (const auto& polygon : polygons) {
                std::vector<std::array<double, 3>> face;
                for (int v : polygon) {
                    // The mesh keeps its points in the node's own space, while the positions in
                    // the file are compared in world space.
                    ZugeTVector p = w.TransformPoint(points[v]);
                    face.push_back({p[0], p[1], p[2]});
                }
                e.faces.push_back(face);
            }
            meshes.push_back(e);
            parent = node;
        }
        Written w = Write("peer.obj");
        ASSERT_TRUE(w.ok);
        PeerFile peer = LoadPeer(m_dir().Path("peer.obj"), m_dir().Root());
        ASSERT_TRUE(peer.ok) << peer.err;
        // Any remark of the peer fails the test, even if the file could be loaded.
        EXPECT_EQ(peer.warn, "");
        auto groups = PeerGroups(peer);
        for (const Mesh& e : meshes) {
            SCOPED_TRACE(e.name);
            // A name the peer did not report gives an empty list here, and the size check after it
            // then fails.
            const auto& faces = groups[Fold(e.name)];
            ASSERT_EQ(faces.size(), e.faces.size());
            for (size_t f = 0; f < faces.size(); ++f) {
                ASSERT_EQ(faces[f].corners.size(), e.faces[f].size());
                for (size_t k = 0; k < e.faces[f].size(); ++k)
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(faces[f].corners[k].position[c], e.faces[f][k][c], 1e-6);
                const tinyobj::material_t& m = peer.materials[faces[f].material];
                EXPECT_NEAR(m.diffuse[0], e.material->GetDiffuse()[0], 1e-6);
                EXPECT_NEAR(m.dissolve, e.material->GetOpacity(), 1e-6);
                EXPECT_EQ(m.diffuse_texname, e.name == "part1" ? "" : "t.png");
            }
        }
    }
}

}  // namespace
