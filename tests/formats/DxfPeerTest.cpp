/*
 * Checks the DXF reader and writer against two outside parsers: ezdxf, run through a Python
 * script, and dxflib, called in process. For reading, the script fills the scratch folder with
 * drawings and lists of their faces; each drawing is read under several options, and the scene's
 * faces, brought to world space, are paired with the listed ones in no set order. For writing, a
 * small scene is saved, the expected content is worked out from the scene, and the parsers must
 * report it in the same order. Without ezdxf the first test is skipped and the second compares
 * with dxflib alone.
 */
#include "DxfFixture.h"
#include "ObjMeshSetup.h"
#include "formats/ZuDxfColours.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

using namespace dxftest;

namespace {

// The python of the system when it has the module, for the peer checks.
std::string PythonWithEzdxf()
{
    // The fixed path is tried before whatever python3 the PATH finds. The probe's output is thrown
    // away, so its exit status alone tells whether the import worked.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        std::string probe = std::string(python) + " -c 'import ezdxf' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return python;
    }
    // The empty string tells the callers to leave out the ezdxf part: one test skips, the other
    // goes on to its next case.
    return "";
}

std::string Script()
{
    return std::string(SB_FORMATS_TEST_DIR) + "/dxf_corpus.py";
}

// A node's world point by its local scaling, Euler XYZ rotation and
// translation, up to the root.
Point World(ZuMoxNode* node, Point p)
{
    // The node's own transform comes first and its parent's next, so each round takes the point
    // from one node's space into that of the node above. A null node returns the point unchanged.
    for (; node; node = node->GetParent()) {
        ZugeTVector s = node->GetLocalScaling(), r = node->GetLocalRotation(), t = node->GetLocalTranslation();
        for (int c = 0; c < 3; ++c)
            p[c] *= s[c];
        // Turns about X, then Y, then Z, after the scaling and before the translation; another
        // order gives other points. For each axis, u and v are the next two in cyclic order: for Z
        // they are X and Y, so 90 degrees takes (1, 0, 0) to (0, 1, 0).
        for (int axis = 0; axis < 3; ++axis) {
            double a = r[axis] * M_PI / 180, cs = std::cos(a), sn = std::sin(a);
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            // Both old values are saved, since p[u] is overwritten before p[v] is worked out from
            // it.
            double pu = p[u], pv = p[v];
            p[u] = cs * pu - sn * pv;
            p[v] = sn * pu + cs * pv;
        }
        for (int c = 0; c < 3; ++c)
            p[c] += t[c];
    }
    return p;
}

// One polygon in world space, made either from the scene or from the script's listing. The points
// are compared index by index, so their order and the starting corner count.
struct Face
{
    int colour;  // -1: any, the face lies in a mesh whose polygons all carry some material
    std::vector<Point> points;
};

class DxfPeerTest : public DxfTest
{
public:
    // Flattens the scene into world-space polygons by a walk with an explicit stack. The last
    // child is visited first, so the result is not in scene order and callers have to match faces
    // by position.
    std::vector<Face> SceneFaces()
    {
        std::vector<Face> faces;
        std::vector<ZuMoxNode*> stack{Root()};
        while (!stack.empty()) {
            ZuMoxNode* node = stack.back();
            stack.pop_back();
            for (int i = 0; i < node->GetChildCount(false); ++i)
                stack.push_back(node->GetChild(i));
            ZuMoxMesh* mesh = MeshOf(node);
            if (!mesh)
                continue;
            std::vector<Point> points = Points(mesh);
            std::vector<ZuMoxMaterial*> materials = PolygonMaterials(mesh);
            std::vector<std::vector<int>> polygons = Polygons(mesh);
            for (size_t p = 0; p < polygons.size(); ++p) {
                Face f;
                // Colour 0 stands for a polygon without a material. Otherwise the number is found
                // from the diffuse colour, the one trace of the drawing's colour looked at here.
                f.colour = 0;
                if (materials[p]) {
                    ZugeRGBVector c = materials[p]->GetDiffuse();
                    f.colour = fmt::ZuDxfColourNumber(c[0], c[1], c[2]);
                }
                for (int v : polygons[p])
                    f.points.push_back(World(node, points[size_t(v)]));
                faces.push_back(f);
            }
        }
        return faces;
    }
};

// Colour numbers whose palette colour another, smaller number has.
int Canonical(int c)
{
    ZugeRGBVector v = fmt::ZuDxfPaletteColour(c);
    return c == 0 ? 0 : fmt::ZuDxfColourNumber(v[0], v[1], v[2]);
}

TEST_F(DxfPeerTest, DrawingsOfThePeerReadAsItExpandsThem)
{
    std::string python = PythonWithEzdxf();
    if (python.empty())
        GTEST_SKIP() << "python3 with the ezdxf module is not installed";
    // The script has to end with status 0 before the loop below opens the files it leaves in the
    // scratch folder.
    ASSERT_EQ(std::system((python + " " + Script() + " " + m_dir().Root()).c_str()), 0);
    for (const char* name : {"r12_1", "r12_2", "r2000_1", "r2000_2", "r12_placed", "r2000_placed"}) {
        // The node names of the drawings of placed blocks, by choice.
        std::map<int, std::vector<std::string>> names;
        // When a drawing has no such list the stream fails to open, names stays empty and the name
        // check further down is left out.
        std::ifstream listed(m_dir().Path(std::string(name) + ".names"));
        // Each line is a derivation choice, a tab and a name: "1", tab, "Door" adds Door to
        // names[1]. std::stoi stops at the tab, so the whole line can be passed to it.
        for (std::string line; std::getline(listed, line);) {
            std::string given = line.substr(line.find('\t') + 1);
            // The manager names a node of no name.
            names[std::stoi(line)].push_back(given.empty() ? "Name" : given);
        }
        std::vector<Face> expected;
        std::ifstream in(m_dir().Path(std::string(name) + ".faces"));
        // A record is the colour, the number of points and then three coordinates for each point.
        for (int colour, n; in >> colour >> n;) {
            Face f{colour, {}};
            for (int k = 0; k < n; ++k) {
                Point p;
                in >> p[0] >> p[1] >> p[2];
                // Turns the drawing's Z-up axes into the scene's Y-up ones: (1, 2, 3) becomes (1,
                // 3, -2). ExpectedMeshes does the reverse for written files.
                f.points.push_back({p[0], p[2], -p[1]});
            }
            expected.push_back(f);
        }
        // Stops on a missing or cut-off listing, which would otherwise leave little or nothing to
        // compare.
        ASSERT_GT(expected.size(), 100u);
        for (int choice : {kByLayer, kByBlock, kByEntity})
            for (bool weld : {true, false}) {
                SCOPED_TRACE(std::string(name) + " derivation " + std::to_string(choice) + (weld ? " welded" : ""));
                // Each combination starts from an emptied manager and a new scene, so that
                // SceneFaces does not count faces of the read before.
                m_manager->DestroyAllObjects();
                m_scene = m_manager->CreateSceneContainer();
                DxfOptions options = MakeDxfOptions(choice, weld, true);
                DxfRead r = ReadFile(m_dir().Path(std::string(name) + ".dxf"), options.get());
                ASSERT_TRUE(r.ok) << r.text;
                std::vector<Face> actual = SceneFaces();
                // With equal counts, and each expected face using up a different actual one below,
                // no face of the scene can be left over.
                ASSERT_EQ(actual.size(), expected.size());
                if (!names.empty()) {
                    std::vector<std::string> made;
                    // The walk starts at the root's first child, whose own name is not collected;
                    // the names of all nodes below it are.
                    std::vector<ZuMoxNode*> stack{Child(Root(), 0)};
                    while (!stack.empty()) {
                        ZuMoxNode* node = stack.back();
                        stack.pop_back();
                        for (int i = 0; i < node->GetChildCount(false); ++i) {
                            stack.push_back(node->GetChild(i));
                            made.push_back(node->GetChild(i)->GetNameWithoutPrefix().Buffer());
                        }
                    }
                    // A choice without lines in the list gives an empty vector here, and then no
                    // nodes are expected below that child. Sorting removes the difference in
                    // walking order but keeps repeated names, so their number must agree too.
                    std::vector<std::string> given = names[choice];
                    std::sort(made.begin(), made.end());
                    std::sort(given.begin(), given.end());
                    EXPECT_EQ(made, given);
                }
                // Marks the actual faces already paired. Two expected faces at the same place
                // therefore need two actual ones.
                std::vector<char> used(actual.size(), 0);
                for (const Face& e : expected) {
                    // The value actual.size() means no match yet; it keeps the search going and is
                    // what the assertion after the loop tests for.
                    size_t match = actual.size();
                    for (size_t i = 0; i < actual.size() && match == actual.size(); ++i) {
                        if (used[i] || actual[i].points.size() != e.points.size())
                            continue;
                        bool near = true;
                        // Corner k is held against corner k, so a face that starts at another
                        // corner or runs the other way round does not match.
                        for (size_t k = 0; k < e.points.size() && near; ++k)
                            for (int c = 0; c < 3; ++c)
                                near = near && std::abs(actual[i].points[k][c] - e.points[k][c]) < 1e-6;
                        if (near)
                            match = i;
                    }
                    ASSERT_LT(match, actual.size()) << "no face at " << e.points[0][0] << " " << e.points[0][1];
                    used[match] = 1;
                    // A face without a colour takes material 0 when its mesh has any.
                    if (e.colour != 0 || actual[match].colour == 0) {
                        // The actual number was found from an RGB value, so the listed one takes
                        // the same way through Canonical before they are compared.
                        EXPECT_EQ(actual[match].colour, Canonical(e.colour));
                    }
                }
            }
    }
}

// What dxflib reports of a drawing: layers, polyline headers (71 and 72
// as m and n) and their vertices with the flags read with each.
class Recorder : public DL_CreationAdapter
{
public:
    struct Vertex
    {
        double x, y, z;
        int flags;
    };
    struct Polyline
    {
        std::string layer;
        int flags, points, faces, colour;
        std::vector<Vertex> vertices;
    };
    struct Layer
    {
        std::string name;
        int colour;
        bool off;
    };

    // Keeps a reference to the parser that is to call it, so the parser must outlive the recorder.
    // The callbacks ask it for group codes of the entity being read that their data arguments
    // don't carry.
    explicit Recorder(DL_Dxf& dxf) : m_dxf(dxf) {}
    void addLayer(const DL_LayerData& d) override { layers.push_back({d.name, getAttributes().getColor(), d.off}); }
    void addPolyline(const DL_PolylineData& d) override
    {
        // Starts a new record; the vertices reported after it are added to this one until the next
        // polyline. 256, the DXF number for a colour taken from the layer, stands in when the
        // entity has no group 62.
        polylines.push_back({getAttributes().getLayer(), d.flags, int(d.m), int(d.n), m_dxf.getIntValue(62, 256), {}});
    }
    void addVertex(const DL_VertexData& d) override
    {
        // A vertex before the first polyline has no record to go to and is dropped.
        if (polylines.empty())
            return;
        polylines.back().vertices.push_back({d.x, d.y, d.z, m_dxf.getIntValue(70, 0)});
    }

    std::vector<Layer> layers;
    std::vector<Polyline> polylines;

private:
    DL_Dxf& m_dxf;
};

class DxfWriterPeerTest : public DxfPeerTest
{
public:
    // The diffuse colour is taken from the palette itself, so the search for a number starts from
    // an exact palette colour.
    ZuMoxMaterial* Coloured(const char* name, int number)
    {
        ZuMoxMaterial* m = m_manager->CreateMaterial(name);
        m->SetDiffuse(fmt::ZuDxfPaletteColour(number));
        return m;
    }
    // Scenes the writer tests use: quads, a hidden node under a moved one,
    // materials by polygon, and a polygon of six vertices.
    void Build(int scene)
    {
        // Scene 0 is a cube of six quads, moved and turned, with a scaled and hidden triangle as
        // its child. The child's points pass through both transforms, and the blank and colon in
        // the names test how layer names are formed.
        if (scene == 0) {
            ZuMoxNode* box = nullptr;
            ZuMoxMesh* mesh = MeshNode("Box 1", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1},
                                               {1, 1, 1}, {0, 1, 1}},
                                       {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}},
                                       nullptr, &box);
            SetMaterials(mesh, Element::eAllSame, {Coloured("Red", 1)});
            box->SetLocalTranslation(ZugeTVector(1, 2, 3));
            box->SetLocalRotation(ZugeTVector(10, 20, 30));
            ZuMoxNode* lid = nullptr;
            SetMaterials(Triangle("Lid:top", box, &lid), Element::eAllSame, {Coloured("Blue", 5)});
            lid->SetVisibility(false);
            lid->SetLocalScaling(ZugeTVector(2, 2, 2));
        } else {
            // Scene 1 is an L-shaped polygon of six vertices, a triangle and a quad. With the
            // indices {1, 0, 1} the first and last polygons take B and the middle one takes A.
            ZuMoxMesh* mesh = MeshNode("Side Panel", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
                                       {{0, 1, 2, 3, 4, 5}, {0, 1, 2}, {2, 3, 4, 5}});
            SetMaterials(mesh, Element::eByPolygon, {Coloured("A", 30), Coloured("B", 151)}, {1, 0, 1});
        }
    }
    // The points, faces of 1-based indices in the writer's order, and colours
    // the scene gives each mesh node, in the writer's order of nodes.
    struct Expected
    {
        std::string layer;
        int colour;
        bool hidden;
        std::vector<Point> points;
        std::vector<std::vector<int>> faces;
    };
    // Works out from the scene what the file should hold, without calling the writer. Pushing the
    // children in reverse makes the first child come off the stack first, so nodes come out parent
    // before child and in child order, which the test relies on when it compares by index.
    std::vector<Expected> ExpectedMeshes()
    {
        std::vector<Expected> out;
        std::vector<ZuMoxNode*> stack{Root()};
        while (!stack.empty()) {
            ZuMoxNode* node = stack.back();
            stack.pop_back();
            for (int i = node->GetChildCount(false) - 1; i >= 0; --i)
                stack.push_back(node->GetChild(i));
            ZuMoxMesh* mesh = MeshOf(node);
            if (!mesh)
                continue;
            Expected e;
            // Blanks and colons have no place in a layer name.
            e.layer = node->GetNameWithoutPrefix().Buffer();
            std::replace(e.layer.begin(), e.layer.end(), ' ', '_');
            std::replace(e.layer.begin(), e.layer.end(), ':', '_');
            // The mesh's last material gives the one colour expected for its layer, B in scene 1.
            // The mesh needs at least one material, or the index would be -1.
            ZugeRGBVector c = mesh->GetMaterial(mesh->GetMaterialCount(0) - 1, 0)->GetDiffuse();
            e.colour = fmt::ZuDxfColourNumber(c[0], c[1], c[2]);
            e.hidden = !node->GetVisibility();
            for (const Point& p : Points(mesh)) {
                Point w = World(node, p);
                // Scene axes back to those of the drawing: (1, 3, -2) becomes (1, 2, 3).
                e.points.push_back({w[0], -w[2], w[1]});
            }
            for (const std::vector<int>& polygon : Polygons(mesh)) {
                // Six vertices: the fan from both ends, each triangle reversed.
                std::vector<std::vector<int>> parts;
                // A polyface face record holds at most four vertices, so the hexagon has to be
                // split, here into four triangles. Other sizes stay whole, which suits the
                // triangles and quads of these scenes; a new scene with larger polygons needs its
                // own split here.
                if (polygon.size() == 6)
                    parts = {{0, 1, 2}, {2, 3, 0}, {0, 3, 5}, {3, 4, 5}};
                else {
                    parts.push_back({});
                    for (size_t k = 0; k < polygon.size(); ++k)
                        parts.back().push_back(int(k));
                }
                for (const auto& part : parts) {
                    std::vector<int> face;
                    // Reverses the corners and makes the indices 1-based: the box's first quad {0,
                    // 3, 2, 1} becomes {2, 3, 4, 1}, and the hexagon's part {2, 3, 0} becomes {1,
                    // 4, 3}.
                    for (auto it = part.rbegin(); it != part.rend(); ++it)
                        face.push_back(polygon[size_t(*it)] + 1);
                    e.faces.push_back(face);
                }
            }
            out.push_back(e);
        }
        return out;
    }
};

TEST_F(DxfWriterPeerTest, PeersReadTheWrittenFiles)
{
    for (int scene : {0, 1})
        for (int triangulate : {0, 1}) {
            SCOPED_TRACE("scene " + std::to_string(scene) + (triangulate ? " triangulated" : ""));
            // The fixture is taken down and set up by hand, so that each combination builds in a
            // new scene; the last one is left for the framework to take down.
            TearDown();
            SetUp();
            Build(scene);
            DxfOptions options = MakeDxfOptions();
            options->SetOption(2, triangulate);
            ASSERT_TRUE(WriteDxf(options.get()).ok);
            std::vector<Expected> expected = ExpectedMeshes();
            DL_Dxf dxf;
            Recorder recorder(dxf);
            ASSERT_TRUE(dxf.in(m_dir().Path("out.dxf"), &recorder));
            // One polyline and one layer are expected per mesh node, in the same order, so index m
            // serves all three lists below.
            ASSERT_EQ(recorder.polylines.size(), expected.size());
            ASSERT_EQ(recorder.layers.size(), expected.size());
            for (size_t m = 0; m < expected.size(); ++m) {
                const Expected& e = expected[m];
                const Recorder::Layer& layer = recorder.layers[m];
                EXPECT_EQ(layer.name, e.layer);
                // A hidden node's layer may be reported in either of two ways: for colour 5, as
                // -5, or as 5 with the off flag set.
                EXPECT_TRUE(layer.colour == (e.hidden ? -e.colour : e.colour) || (layer.colour == e.colour && layer.off == e.hidden))
                    << layer.colour;
                const Recorder::Polyline& p = recorder.polylines[m];
                EXPECT_EQ(p.layer, e.layer);
                // In DXF, flag 64 marks a polyline as a polyface mesh. Its point vertices carry
                // 192, which is 128 + 64.
                EXPECT_EQ(p.flags, 64);
                EXPECT_EQ(p.points, int(e.points.size()));
                EXPECT_EQ(p.faces, int(e.faces.size()));
                // dxflib reports the point vertices only.
                ASSERT_EQ(p.vertices.size(), e.points.size());
                for (size_t k = 0; k < e.points.size(); ++k) {
                    EXPECT_EQ(p.vertices[k].flags, 192);
                    EXPECT_NEAR(p.vertices[k].x, e.points[k][0], 1e-5);
                    EXPECT_NEAR(p.vertices[k].y, e.points[k][1], 1e-5);
                    EXPECT_NEAR(p.vertices[k].z, e.points[k][2], 1e-5);
                }
            }

            // The faces through the other peer, which refuses a layer name
            // outside its table-name rules.
            std::string python = PythonWithEzdxf();
            // Goes on to the next case instead of skipping, because the dxflib checks above have
            // already counted.
            if (python.empty())
                continue;
            std::string listing = m_dir().Path("listing.txt");
            ASSERT_EQ(std::system((python + " " + Script() + " --list " + m_dir().Path("out.dxf") + " > " + listing).c_str()),
                      0);
            std::ifstream in(listing);
            std::string word;
            // Index of the mesh being listed, -1 until the first polyline line. That line has to
            // come before any point or face, since both use m as an index.
            int m = -1;
            size_t point = 0, face = 0;
            // Checks that the mesh just finished had all its points and faces. It runs before m
            // moves on and once more after the loop, for the last mesh.
            auto ended = [&] {
                if (m >= 0) {
                    EXPECT_EQ(point, expected[size_t(m)].points.size());
                    EXPECT_EQ(face, expected[size_t(m)].faces.size());
                }
            };
            while (in >> word) {
                if (word == "polyline") {
                    ended();
                    std::string layer;
                    int flags;
                    in >> layer >> flags;
                    ++m;
                    ASSERT_LT(size_t(m), expected.size());
                    EXPECT_EQ(layer, expected[size_t(m)].layer);
                    EXPECT_EQ(flags, 64);
                    point = face = 0;
                } else if (word == "point") {
                    Point p;
                    in >> p[0] >> p[1] >> p[2];
                    ASSERT_LT(point, expected[size_t(m)].points.size());
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(p[c], expected[size_t(m)].points[point][c], 1e-5);
                    ++point;
                } else {
                    ASSERT_EQ(word, "face");
                    int index[4];
                    in >> index[0] >> index[1] >> index[2] >> index[3];
                    ASSERT_LT(face, expected[size_t(m)].faces.size());
                    const std::vector<int>& f = expected[size_t(m)].faces[face];
                    // A listed face has four slots, and a triangle leaves the last at 0: {3, 2, 1}
                    // is listed as 3 2 1 0.
                    for (size_t k = 0; k < 4; ++k)
                        EXPECT_EQ(index[k], k < f.size() ? f[k] : 0);
                    ++face;
                }
            }
            ended();
            // Catches a listing that ends early; an empty one leaves m at -1 and so counts as 0
            // meshes.
            EXPECT_EQ(size_t(m + 1), expected.size());
        }
}

}  // namespace
