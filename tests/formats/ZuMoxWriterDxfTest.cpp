/*
 * Builds small scenes, writes them as DXF and checks the result as exact text, as parsed pairs and
 * entities, or as a scene after reading the file back. The tests share a fixture that holds the
 * manager and the scene, with helpers that set the writer's options and pick entities out of the
 * parsed file. Tests that need several scenes call TearDown and then SetUp between them, so
 * pointers into an earlier scene must not be used after that. The later tests also cover error
 * codes, a file size limit, a comma locale and a very deep node tree.
 */
#include "CommaLocale.h"
#include "DxfFixture.h"
#include "FileSizeLimit.h"
#include "ObjMeshSetup.h"
#include "SmallStack.h"
#include "formats/ZuDxfColours.h"
#include "geometry/ZuMoxShape.h"
#include "io/ZuMoxExporter.h"
#include "io/ZuMoxIO.h"
#include "io/ZuMoxImporter.h"

#include <algorithm>
#include <map>

#include <cmath>
#include <cstring>
#include <random>

using namespace dxftest;

namespace {

// Ends inside an open TABLES section, so that a test can append the expected line type and layer
// tables before kBlocksAndEntities closes it.
const std::string kHeader =
    "999\nBrisvel Dxf writer for MOX\n  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1008\n"
    "  9\n$UCSORG\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  9\n$UCSXDIR\n 10\n1.0\n 20\n0.0\n 30\n0.0\n"
    "  9\n$TILEMODE\n 70\n   1\n  9\n$UCSYDIR\n 10\n0.0\n 20\n1.0\n 30\n0.0\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nTABLES\n";
const std::string kBlocksAndEntities =
    "  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
const std::string kEnd = "  0\nENDSEC\n  0\nEOF\n";

// Faces index these corners counterclockwise as seen from outside. As quads they show whether the
// writer triangulated: 6 faces without it, 12 with it.
const std::vector<ZugeTVector> kCube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                        {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const std::vector<std::vector<int>> kCubeFaces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                  {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};

class ZuMoxWriterDxfTest : public DxfTest
{
public:
    ZuMoxMaterial* Coloured(const char* name, double r, double g, double b)
    {
        ZuMoxMaterial* m = m_manager->CreateMaterial(name);
        m->SetDiffuse(ZugeRGBVector(r, g, b));
        return m;
    }
    // Option 2 switches triangulation and option 3 the shape deformation. The options object is
    // held here until WriteDxf has returned.
    DxfWritten WriteWith(int triangulate, int deform = 1)
    {
        DxfOptions options = MakeDxfOptions();
        options->SetOption(2, triangulate);
        options->SetOption(3, deform);
        return WriteDxf(options.get());
    }
    // Keeps file order, which tests rely on when they index the result. A negative flags value
    // accepts any group 70; otherwise 192 selects the point records and 128 the face records,
    // since both are VERTEX entities.
    static std::vector<DxfEntity> Of(const std::vector<DxfEntity>& all, const std::string& type, int flags = -1)
    {
        std::vector<DxfEntity> out;
        for (const DxfEntity& e : all)
            if (e.type == type && (flags < 0 || e.Int("70") == flags))
                out.push_back(e);
        return out;
    }
};

// Pins the exact text, so any change in spacing, group order or number format shows up here. The
// vertex lines also show the axis change: scene point (1, 2, 3) is written as (1, -3, 2), and a
// scene z of 0 becomes -0.000000 through the sign change.
TEST_F(ZuMoxWriterDxfTest, HeaderAndOneTriangle)
{
    // With no nodes the file has neither a line type table nor a layer table, just the fixed
    // sections.
    DxfWritten empty = WriteDxf();
    ASSERT_TRUE(empty.ok);
    EXPECT_EQ(empty.dxf, kHeader + kBlocksAndEntities + kEnd);

    ZuMoxMesh* mesh = MeshNode("T", {{1, 2, 3}, {0, 0, 0}, {1, 0, 0}}, {{0, 1, 2}});
    SetMaterials(mesh, Element::eAllSame, {Coloured("Red", 1, 0, 0)});
    DxfWritten w = WriteWith(0);
    ASSERT_TRUE(w.ok);
    const std::string vertex = "  0\nVERTEX\n  8\nT\n";
    // The face record comes after the points and refers to them by numbers that start at 1, in
    // reverse order: corners 0, 1, 2 become 3, 2, 1. The polyline's groups 71 and 72 give the
    // counts, here 3 points and 1 face.
    EXPECT_EQ(w.dxf,
              kHeader +
                  "  0\nTABLE\n  2\nLTYPE\n 70\n   1\n  0\nLTYPE\n  2\nCONTINUOUS\n 70\n   64\n  3\nSolid line\n"
                  " 72\n   65\n 73\n   0\n 40\n0.0\n  0\nENDTAB\n"
                  "  0\nTABLE\n  2\nLAYER\n 70\n   1\n  0\nLAYER\n  2\nT\n 70\n   0\n 62\n   1\n  6\nCONTINUOUS\n"
                  "  0\nENDTAB\n" +
                  kBlocksAndEntities +
                  "  0\nPOLYLINE\n  8\nT\n 62\n   1\n 66\n   1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n   64\n"
                  " 71\n   3\n 72\n   1\n" +
                  vertex + " 10\n1.000000\n 20\n-3.000000\n 30\n2.000000\n 70\n   192\n" + vertex +
                  " 10\n0.000000\n 20\n-0.000000\n 30\n0.000000\n 70\n   192\n" + vertex +
                  " 10\n1.000000\n 20\n-0.000000\n 30\n0.000000\n 70\n   192\n" + vertex +
                  " 62\n   1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n   128\n 71\n   3\n 72\n   2\n 73\n   1\n"
                  "  0\nSEQEND\n" +
                  kEnd);
}

TEST_F(ZuMoxWriterDxfTest, BoxWithAndWithoutTriangulation)
{
    for (int triangulate : {0, 1}) {
        SCOPED_TRACE(triangulate);
        // A fresh scene for each pass, because writing with triangulation changes the mesh in the
        // scene itself. Ending on SetUp leaves a live fixture for the framework's own TearDown.
        TearDown();
        SetUp();
        ZuMoxNode* node = nullptr;
        ZuMoxMesh* mesh = MeshNode("Box", kCube, kCubeFaces, nullptr, &node);
        SetMaterials(mesh, Element::eAllSame, {Coloured("Red", 1, 0, 0)});
        DxfWritten w = WriteWith(triangulate);
        ASSERT_TRUE(w.ok);
        EXPECT_NE(w.dxf.find("  0\nLAYER\n  2\nBox\n 70\n   0\n 62\n   1\n  6\nCONTINUOUS\n"), std::string::npos);
        std::vector<DxfEntity> all = Entities(w.dxf);
        ASSERT_EQ(Of(all, "POLYLINE").size(), 1u);
        const DxfEntity polyline = Of(all, "POLYLINE")[0];
        EXPECT_EQ(polyline.Int("71"), 8);
        std::vector<DxfEntity> points = Of(all, "VERTEX", 192), faces = Of(all, "VERTEX", 128);
        EXPECT_EQ(points.size(), 8u);
        // Fetched through the node after writing, so that the expected faces are those the scene
        // holds now: 6 quads or 12 triangles.
        ZuMoxMesh* written = MeshOf(node);
        ASSERT_EQ(faces.size(), size_t(written->GetPolygonCount()));
        EXPECT_EQ(polyline.Int("72"), int(faces.size()));
        EXPECT_EQ(faces.size(), triangulate ? 12u : 6u);
        for (size_t f = 0; f < faces.size(); ++f) {
            int size = written->GetPolygonSize(int(f));
            ASSERT_EQ(size, triangulate ? 3 : 4);
            // Groups 71 to 74 hold the corners backwards and counted from 1. For a quad, k = 0
            // compares group 71 with corner 3 plus 1, and k = 3 compares group 74 with corner 0
            // plus 1.
            for (int k = 0; k < size; ++k)
                EXPECT_EQ(faces[f].Int("7" + std::to_string(1 + k)), written->GetPolygonVertex(int(f), size - 1 - k) + 1);
            // Matters for triangles, which must have no group 74 at all; a quad's group 74 was
            // already compared in the loop above.
            EXPECT_EQ(faces[f].Get("74", "none"), triangulate ? "none" : faces[f].Get("74"));
        }
    }
}

// A material's colour becomes a palette number in group 62 of the layer. A hidden node gets the
// negated number, the DXF way to mark a layer as switched off: blue is 5, so the hidden blue
// triangle gives -5.
TEST_F(ZuMoxWriterDxfTest, LayerColours)
{
    struct Case
    {
        double r, g, b;
        bool hidden;
        int layer;
    };
    const Case cases[] = {{0, 0, 1, true, -5}, {0.5, 0.5, 0.5, false, 251}, {1, 0.5, 0, false, 30},
                          {0.5, 0.25, 0, false, 34}, {1, 0.5, 0.5, false, 11}, {0, 1, 1, false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        TearDown();
        SetUp();
        ZuMoxNode* node = nullptr;
        SetMaterials(Triangle("A", nullptr, &node), Element::eAllSame, {Coloured("M", c.r, c.g, c.b)});
        node->SetVisibility(!c.hidden);
        DxfWritten w = WriteWith(0);
        ASSERT_TRUE(w.ok);
        // The number follows three blanks whatever its width, so the same pattern fits 4, 251 and
        // -5.
        EXPECT_NE(w.dxf.find("  2\nA\n 70\n   0\n 62\n   " + std::to_string(c.layer) + "\n"), std::string::npos);
        // The polyline's colour is never negated.
        EXPECT_EQ(Of(Entities(w.dxf), "POLYLINE")[0].Int("62"), std::abs(c.layer));
    }
}

TEST_F(ZuMoxWriterDxfTest, MaterialsByPolygonAndByPoint)
{
    // Three polygons but two indices, {0, 7}: polygon 0 is Green, polygon 1 asks for a material
    // that does not exist, and polygon 2 has no index.
    ZuMoxMesh* mesh = MeshNode("M", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}, {0, 2, 3}});
    SetMaterials(mesh, Element::eByPolygon, {Coloured("Green", 0, 1, 0), Coloured("Blue", 0, 0, 1)}, {0, 7});
    DxfWritten w = WriteWith(0);
    ASSERT_TRUE(w.ok);
    std::vector<DxfEntity> faces = Of(Entities(w.dxf), "VERTEX", 128);
    ASSERT_EQ(faces.size(), 3u);
    // An index outside the materials, and one past the array: the mesh's colour.
    EXPECT_EQ(faces[0].Get("62"), "   3");
    EXPECT_EQ(faces[1].Get("62"), "   5");
    EXPECT_EQ(faces[2].Get("62"), "   5");

    TearDown();
    SetUp();
    mesh = MeshNode("P", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // With materials by control point the colour goes on the point records. Indices {1, 0} give
    // point 0 Yellow (2) and point 1 Green (3). Point 2 has no index and gets no group 62, unlike
    // a face, which falls back to the mesh's colour.
    SetMaterials(mesh, Element::eByVertice, {Coloured("Green", 0, 1, 0), Coloured("Yellow", 1, 1, 0)}, {1, 0});
    w = WriteWith(0);
    std::vector<DxfEntity> points = Of(Entities(w.dxf), "VERTEX", 192);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].Get("62"), "   2");
    EXPECT_EQ(points[1].Get("62"), "   3");
    EXPECT_EQ(points[2].Get("62", "none"), "none");
}

// Polygons of more than four vertices become the triangles of their fan
// from both ends: areas add up to the polygon's and no two overlap.
TEST_F(ZuMoxWriterDxfTest, LargePolygonsAreSplitIntoTriangles)
{
    // A convex hexagon and a concave L, both counterclockwise. Six corners must give 6 - 2 = 4
    // triangles, even though triangulation is off, because a face record has room for just four
    // corners.
    const std::vector<std::vector<ZugeTVector>> shapes = {
        {{2, 0, 0}, {1, 1.7, 0}, {-1, 1.7, 0}, {-2, 0, 0}, {-1, -1.7, 0}, {1, -1.7, 0}},
        {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
    };
    // Signed area by the shoelace formula: positive for counterclockwise corners, negative for
    // clockwise ones.
    auto area = [](const std::vector<std::array<double, 2>>& p) {
        double sum = 0;
        for (size_t i = 0; i < p.size(); ++i)
            sum += p[i][0] * p[(i + 1) % p.size()][1] - p[(i + 1) % p.size()][0] * p[i][1];
        return sum / 2;
    };
    for (const auto& shape : shapes) {
        TearDown();
        SetUp();
        MeshNode("H", shape, {{0, 1, 2, 3, 4, 5}});
        DxfWritten w = WriteWith(0);
        ASSERT_TRUE(w.ok);
        std::vector<DxfEntity> faces = Of(Entities(w.dxf), "VERTEX", 128);
        ASSERT_EQ(faces.size(), 4u);
        std::vector<std::array<double, 2>> polygon;
        for (const ZugeTVector& p : shape)
            polygon.push_back({p[0], p[1]});
        std::vector<std::vector<std::array<double, 2>>> triangles;
        double total = 0;
        for (const DxfEntity& f : faces) {
            EXPECT_EQ(f.Get("74", "none"), "none");
            std::vector<std::array<double, 2>> t;
            // The corner numbers are looked up in the original polygon instead of the written
            // coordinates, so the axis change plays no part in the areas.
            for (const char* code : {"71", "72", "73"})
                t.push_back(polygon[size_t(f.Int(code) - 1)]);
            // Written in reverse order: clockwise where the polygon turns the other way.
            EXPECT_LT(area(t), 0);
            // Each area is negative here, so subtracting adds up the sizes. The sum has to match
            // the polygon's area, 3 for the L.
            total -= area(t);
            triangles.push_back(t);
        }
        EXPECT_NEAR(total, std::abs(area(polygon)), 1e-12);
        // Inside points lie in exactly one triangle.
        auto inside = [](const std::vector<std::array<double, 2>>& t, double x, double y) {
            int sign = 0;
            for (int k = 0; k < 3; ++k) {
                const auto& a = t[k];
                const auto& b = t[(k + 1) % 3];
                double cross = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
                int s = cross > 1e-12 ? 1 : cross < -1e-12 ? -1 : 0;
                if (s == 0 || (sign && s != sign))
                    return false;
                sign = s;
            }
            return true;
        };
        for (double x = -2.05; x < 2.1; x += 0.1)
            for (double y = -2.05; y < 2.1; y += 0.1) {
                int count = 0;
                for (const auto& t : triangles)
                    count += inside(t, x, y);
                // At most one, not exactly one, because the grid also covers points outside the
                // polygon, where the count is 0.
                EXPECT_LE(count, 1) << x << " " << y;
            }
    }
}

// Writing must leave the mesh's control points as they were although the output holds deformed
// world positions, and a node name must not be able to break up the file's lines.
TEST_F(ZuMoxWriterDxfTest, ScenePointsStayAndNamesAddNoPairs)
{
    ZuMoxNode* node = nullptr;
    ZuMoxMesh* mesh = MeshNode("Skin", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, nullptr, &node);
    node->SetLocalTranslation(ZugeTVector(10, 0, 0));
    ZuMoxShape* shape = m_manager->CreateShape();
    shape->InitControlPoints(3);
    shape->GetControlPoints()[2] = ZugeTVector(0, 3, 0);
    ASSERT_GE(mesh->AddShape(shape, "Up"), 0);
    mesh->SetDefaultShapeValue(0, 0.5);
    std::vector<ZugeTVector> before(mesh->GetControlPoints(), mesh->GetControlPoints() + 3);
    // Two writes in a row: if the deformation or the node's transform were stored in the mesh, the
    // second file would differ from the first.
    DxfWritten first = WriteWith(0), second = WriteWith(0);
    ASSERT_TRUE(first.ok && second.ok);
    EXPECT_EQ(first.dxf, second.dxf);
    EXPECT_EQ(std::memcmp(before.data(), mesh->GetControlPoints(), sizeof(ZugeTVector) * 3), 0);
    std::vector<DxfEntity> points = Of(Entities(first.dxf), "VERTEX", 192);
    // The third point moved half way to its shape's, then by the node.
    EXPECT_EQ(points[2].Get("10"), "10.000000");
    EXPECT_EQ(points[2].Get("30"), "2.000000");
    DxfWritten off = WriteWith(0, 0);
    EXPECT_EQ(Of(Entities(off.dxf), "VERTEX", 192)[2].Get("30"), "1.000000");

    TearDown();
    SetUp();
    // DXF puts each code and each value on its own line, so this name written as it stands would
    // add a pair "0", "EOF" and end the file early. Each line break or blank becomes one
    // underscore.
    Triangle("line\nbreak\r\n  0\nEOF");
    DxfWritten named = WriteWith(0);
    ASSERT_TRUE(named.ok);
    DxfPairs pairs = ParsePairs(named.dxf);
    EXPECT_EQ(pairs.back(), (std::pair<std::string, std::string>{"0", "EOF"}));
    int eofs = 0;
    for (const auto& [code, value] : pairs)
        eofs += value == "EOF";
    EXPECT_EQ(eofs, 1);
    EXPECT_NE(named.dxf.find("\nline_break____0_EOF\n"), std::string::npos);
}

TEST_F(ZuMoxWriterDxfTest, LayerNamesAReaderAccepts)
{
    // Node names in the writer's order of nodes, and the layer each gets.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Water Supply", "Water_Supply"},
        {"Water:Supply", "Water_Supply_1"},
        {"water_supply", "water_supply_2"},
        {"Water_Supply_1", "Water_Supply_1_1"},
        {"a:b", "a_b"},
        {"Gr\xc3\xbc\xc3\x9f" "e", "Gr__e"},
        {"\xe2\x82\xac\xe2\x82\xac", "__"},
        {"\xe2\x82\xac", "_"},
        {"_", "__1"},
        {"$a-b_9", "$a-b_9"},
        {"$A-B_9", "$A-B_9_1"},
    };
    ZuMoxNode* parent = nullptr;
    for (const auto& [name, layer] : cases) {
        ZuMoxNode* node = nullptr;
        Triangle(name.c_str(), parent, &node);
        // A node without a mesh between them takes no name.
        if (!parent) {
            parent = m_manager->CreateNode("Water Supply");
            node->AddChild(parent);
        }
    }
    DxfWritten w = WriteWith(0);
    ASSERT_TRUE(w.ok);
    std::vector<std::string> layers, polylines;
    bool inLayers = false;
    DxfPairs pairs = ParsePairs(w.dxf);
    // Code 2 with LAYER opens the layer table, while code 0 with LAYER starts an entry whose name
    // is in the next pair. ENDTAB ends the collecting, so entries of other tables are left alone.
    for (size_t i = 0; i + 1 < pairs.size(); ++i) {
        if (pairs[i] == DxfPairs::value_type{"2", "LAYER"})
            inLayers = true;
        else if (inLayers && pairs[i] == DxfPairs::value_type{"0", "LAYER"})
            layers.push_back(pairs[i + 1].second);
        else if (pairs[i] == DxfPairs::value_type{"0", "ENDTAB"})
            inLayers = false;
    }
    std::vector<DxfEntity> all = Entities(w.dxf);
    std::vector<std::string> expected;
    for (const auto& [name, layer] : cases)
        expected.push_back(layer);
    for (const DxfEntity& e : all) {
        if (e.type == "POLYLINE") {
            polylines.push_back(e.Get("8"));
        } else if (e.type == "VERTEX") {
            // A vertex belongs to the polyline before it and must carry the same layer name, or a
            // reader that groups by layer would separate them.
            EXPECT_EQ(e.Get("8"), polylines.back());
        }
    }
    EXPECT_EQ(layers, expected);
    EXPECT_EQ(polylines, expected);

    // Read back by layer, each layer is a node of that name.
    m_manager->DestroyAllObjects();
    m_scene = m_manager->CreateSceneContainer();
    DxfOptions options = MakeDxfOptions(kByLayer, false);
    ASSERT_TRUE(ReadFile(m_dir().Path("out.dxf"), options.get()).ok);
    std::vector<std::string> names = ChildNames(Root());
    // Both lists are sorted because the names matter here, not the order in which the reader
    // creates the nodes.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// Error codes of the writer: 1 when no file is open or it cannot be created, 4 for missing or
// unsuitable options, 3 when the file cannot grow.
TEST_F(ZuMoxWriterDxfTest, Errors)
{
    Triangle("A");
    ZuMoxWriterDxf writer(m_manager);
    DxfOptions options = MakeDxfOptions();
    EXPECT_FALSE(writer.Write(m_scene, options.get()));
    EXPECT_EQ(writer.GetLastErrorCode(), 1);
    EXPECT_STREQ(writer.GetLastErrorText(), "File not opened");
    ASSERT_TRUE(writer.FileCreate(m_dir().Path("e.dxf").c_str()));
    EXPECT_FALSE(writer.Write(m_scene, nullptr));
    EXPECT_EQ(writer.GetLastErrorCode(), 4);
    EXPECT_STREQ(writer.GetLastErrorText(), "Stream options not set");
    // An options object of another type is refused with the same code as a null pointer. Both
    // refusals come before anything is written, so the closed file is still empty.
    fmt::ZuStreamOptionsObj* other = fmt::ZuStreamOptionsObj::Create();
    EXPECT_FALSE(writer.Write(m_scene, other));
    EXPECT_EQ(writer.GetLastErrorCode(), 4);
    other->Destroy();
    writer.FileClose();
    EXPECT_EQ(m_dir().ReadBytes("e.dxf"), "");
    ZuMoxWriterDxf blocked(m_manager);
    // The path is a directory, which cannot be created as a file.
    EXPECT_FALSE(blocked.FileCreate(m_dir().Root().c_str()));
    EXPECT_EQ(blocked.GetLastErrorCode(), 1);

    // Each point record takes 70 bytes here, so 3000 of them need about 210,000 bytes, far beyond
    // the limit of 4096.
    std::vector<ZugeTVector> points(3000, ZugeTVector(1, 2, 3));
    MeshNode("Big", points, {{0, 1, 2}});
    ZuMoxWriterDxf full(m_manager);
    ASSERT_TRUE(full.FileCreate(m_dir().Path("full.dxf").c_str()));
    bool ok;
    {
        FileSizeLimit limit(4096);
        ok = full.Write(m_scene, options.get());
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(full.GetLastErrorCode(), 3);
    EXPECT_STREQ(full.GetLastErrorText(), "Out of disk space");
}

TEST_F(ZuMoxWriterDxfTest, PolygonsOutsideTheControlPointsAreLeftOut)
{
    // With three control points the valid indices are 0 to 2, so index 3 and index -1 each rule
    // out their polygon. The write still succeeds and reports the loss in the status text, and the
    // face count in group 72 must be that of the polygons kept.
    MeshNode("Bad", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 3}, {2, -1, 0}});
    DxfWritten w = WriteWith(0);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.status, "Mesh \"Bad\": polygons with a vertex outside its control points were left out.\n");
    std::vector<DxfEntity> all = Entities(w.dxf);
    EXPECT_EQ(Of(all, "VERTEX", 128).size(), 1u);
    EXPECT_EQ(Of(all, "POLYLINE")[0].Int("72"), 1);
}

TEST_F(ZuMoxWriterDxfTest, CommaLocaleAndDeepTrees)
{
    MeshNode("M", {{0.5, -1.25, 3}, {1e-7, 2, 1e6}, {0, 1, 0}}, {{0, 1, 2}});
    DxfWritten plain = WriteWith(0);
    {
        CommaLocale comma;
        // The comparison is skipped where no locale with a decimal comma could be set. Otherwise
        // the numbers must still be written with a point.
        if (comma.Active()) {
            EXPECT_EQ(WriteWith(0).dxf, plain.dxf);
        }
    }

    TearDown();
    SetUp();
    ZuMoxNode* top = m_manager->CreateNode("n0");
    ZuMoxNode* at = top;
    // Makes a chain of 1000 nodes, n0 to n999, with the triangle below the last one.
    for (int i = 1; i < 1000; ++i) {
        ZuMoxNode* next = m_manager->CreateNode(("n" + std::to_string(i)).c_str());
        at->AddChild(next);
        at = next;
    }
    Triangle("Leaf", at);
    Root()->AddChild(top);
    // The lambda captures nothing, so it reaches the fixture and hands back its result through
    // these statics.
    static DxfWritten written;
    static ZuMoxWriterDxfTest* self;
    self = this;
    // 128 KB for about 1000 levels leaves some 130 bytes a level, so a writer that called itself
    // for each level would run out of stack.
    EXPECT_TRUE(scenetest::RunOnSmallStack(
        128 * 1024, [](void*) -> void* {
            written = self->WriteWith(0);
            return nullptr;
        },
        nullptr));
    ASSERT_TRUE(written.ok);
    // The count is the 1000 chain nodes plus Leaf: nodes without a mesh are included, although the
    // file has one polyline.
    EXPECT_NE(written.dxf.find(" 70\n   1001\n"), std::string::npos);
    EXPECT_EQ(Of(Entities(written.dxf), "POLYLINE").size(), 1u);
}

// Random scenes written and read back by layer without welding: the same
// world points, corner order, colours and hidden layers.
TEST_F(ZuMoxWriterDxfTest, RoundTrip)
{
    // A fixed seed makes the scenes repeatable from run to run.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> u(-10, 10), angle(-180, 180), unit(0.5, 1.5);
    const int palette[] = {1, 3, 5, 8, 9, 12, 33, 94, 151, 215, 250, 254};
    for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE(trial);
        TearDown();
        SetUp();
        // What one mesh should look like after reading: the world corners of each polygon in
        // order, the palette number of each polygon, and whether its layer is hidden.
        struct Expected
        {
            std::vector<std::vector<Point>> polygons;
            std::vector<int> colours;
            bool hidden;
        };
        std::map<std::string, Expected> expected;
        ZuMoxNode* parent = nullptr;
        for (int m = 0; m < 3; ++m) {
            const int n = 4 + int(random() % 5);
            std::vector<ZugeTVector> points;
            for (int i = 0; i < n; ++i)
                points.push_back(ZugeTVector(u(random), u(random), u(random)));
            std::vector<std::vector<int>> polygons;
            for (int p = 0; p < 5; ++p) {
                std::vector<int> polygon;
                // Three or four corners, so no polygon is split by the writer and the counts can
                // be compared directly. Corners are drawn independently and may repeat, and such
                // polygons have to survive too.
                int size = 3 + int(random() % 2);
                for (int k = 0; k < size; ++k)
                    polygon.push_back(int(random() % n));
                polygons.push_back(polygon);
            }
            ZuMoxNode* node = nullptr;
            std::string name = "mesh" + std::to_string(m);
            ZuMoxMesh* mesh = MeshNode(name.c_str(), points, polygons, parent, &node);
            node->SetLocalTranslation(ZugeTVector(u(random), u(random), u(random)));
            node->SetLocalRotation(ZugeTVector(angle(random), angle(random), angle(random)));
            // One factor for the three axes: unequal factors combined with the rotations of parent
            // and child could give a shear, which the translation, rotation and scaling used below
            // cannot express.
            double s = unit(random);
            node->SetLocalScaling(ZugeTVector(s, s, s));
            node->SetVisibility(m != 1);
            std::vector<ZuMoxMaterial*> materials;
            std::vector<int> numbers, indices;
            for (int k = 0; k < 3; ++k) {
                numbers.push_back(palette[random() % 12]);
                // Diffuse colours are taken from the palette itself, so that converting them back
                // to a number after reading can be compared exactly.
                ZugeRGBVector c = fmt::ZuDxfPaletteColour(numbers.back());
                materials.push_back(Coloured((name + "m" + std::to_string(k)).c_str(), c[0], c[1], c[2]));
            }
            for (size_t p = 0; p < polygons.size(); ++p)
                indices.push_back(int(random() % 3));
            SetMaterials(mesh, Element::eByPolygon, materials, indices);
            // Each mesh becomes the parent of the next, so transforms add up along the chain. It
            // also puts mesh2 below the hidden mesh1, and mesh2 is still expected to be visible.
            parent = node;

            ZugeAffineMatrix w(node->GetPivotSetTranslation(0, false), node->GetPivotSetRotation(0, false),
                               node->GetPivotSetScaling(0, false));
            Expected& e = expected["Model::" + name];
            e.hidden = m == 1;
            for (size_t p = 0; p < polygons.size(); ++p) {
                std::vector<Point> corners;
                for (int v : polygons[p]) {
                    ZugeTVector q = w.TransformPoint(points[v]);
                    corners.push_back({q[0], q[1], q[2]});
                }
                e.polygons.push_back(corners);
                e.colours.push_back(numbers[indices[p]]);
            }
        }
        DxfWritten written = WriteWith(0);
        ASSERT_TRUE(written.ok);
        m_manager->DestroyAllObjects();
        m_scene = m_manager->CreateSceneContainer();
        DxfOptions options = MakeDxfOptions(kByLayer, false);
        ASSERT_TRUE(ReadFile(m_dir().Path("out.dxf"), options.get()).ok);
        // The chain of parents is not kept: the layers come back as nodes directly below the root.
        // This check also guarantees that the lookups in expected below find their entries.
        ASSERT_EQ(ChildNames(Root()), (std::vector<std::string>{"mesh0", "mesh1", "mesh2"}));
        for (int g = 0; g < 3; ++g) {
            ZuMoxNode* node = Child(Root(), g);
            const Expected& e = expected[std::string("Model::") + node->GetNameWithoutPrefix().Buffer()];
            EXPECT_EQ(!node->GetVisibility(), e.hidden);
            ZuMoxMesh* mesh = MeshOf(node);
            std::vector<Point> points = Points(mesh);
            std::vector<std::vector<int>> polygons = Polygons(mesh);
            std::vector<ZuMoxMaterial*> materials = PolygonMaterials(mesh);
            ASSERT_EQ(polygons.size(), e.polygons.size());
            for (size_t p = 0; p < polygons.size(); ++p) {
                ASSERT_EQ(polygons[p].size(), e.polygons[p].size());
                for (size_t k = 0; k < polygons[p].size(); ++k) {
                    // Back in the scene's axes after two axis changes.
                    const Point& a = points[size_t(polygons[p][k])];
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(a[c], e.polygons[p][k][c], 1e-6);
                }
                ASSERT_NE(materials[p], nullptr);
                ZugeRGBVector c = materials[p]->GetDiffuse();
                EXPECT_EQ(fmt::ZuDxfColourNumber(c[0], c[1], c[2]), e.colours[p]);
            }
        }
    }
}

// Runs the whole path through the exporter and importer instead of calling the writer directly, so
// it also covers the choice of format by number and the default options.
TEST_F(ZuMoxWriterDxfTest, ThroughTheExporterAndBack)
{
    fmt::ZuRegisterFormatKinds();
    ZuMoxNode* node = nullptr;
    SetMaterials(MeshNode("Box", kCube, kCubeFaces, nullptr, &node), Element::eAllSame, {Coloured("R", 1, 0, 0)});
    fmt::ZuMoxExporter* exporter = m_manager->CreateExporter();
    ASSERT_TRUE(exporter->Initialize(m_dir().Path("box.dxf").c_str()));
    // Selects DXF for writing, as the type of the options below confirms. Readers are numbered
    // separately: the importer uses 3 for the same format.
    exporter->SetFileKind(5);
    fmt::ZuStreamOptions* options = exporter->GetExportOptions();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->IsA(ZuStreamOptionsDxf::ClassId()));
    EXPECT_TRUE(exporter->Export(m_scene, options));
    // The caller destroys the options it got from the exporter, here before the exporter itself
    // goes.
    fmt::ZuMoxIO::DestroyStreamOptions(options);
    m_manager->DestroyExporter(exporter);
    // The default options triangulate, and this changes the scene's own mesh from 6 quads to 12
    // triangles.
    EXPECT_EQ(MeshOf(node)->GetPolygonCount(), 12);

    m_manager->DestroyAllObjects();
    m_scene = m_manager->CreateSceneContainer();
    fmt::ZuMoxImporter* importer = m_manager->CreateImporter();
    ASSERT_TRUE(importer->Initialize(m_dir().Path("box.dxf").c_str()));
    importer->SetFileKind(3);
    EXPECT_TRUE(importer->ImportScene(m_scene, nullptr));
    m_manager->DestroyImporter(importer);
    // Imported without options, the layers' nodes sit below an extra node named after the file,
    // which is why the mesh is fetched two levels down.
    ASSERT_EQ(ChildNames(Root()), (std::vector<std::string>{"box_root"}));
    ZuMoxMesh* mesh = MeshOf(Child(Child(Root(), 0), 0));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetPolygonCount(), 12);
    // Still 8 points for 12 triangles: faces share the cube's corners and do not come back with
    // three points of their own.
    EXPECT_EQ(mesh->GetControlPointsCount(), 8);
}

}  // namespace
