/*
 * Builds small DXF texts with the Dxf builder, reads them through ZuMoxReaderDxf and compares the
 * scene that comes out: node names, points, polygons, materials, transforms and error codes. A
 * read adds its nodes beside those already in the scene, so tests with several inputs call Fresh
 * between them and can then look at Child(Root(), 0). Expected points are in scene axes, where a
 * drawing point (x, y, z) becomes (x, z, -y). Polygons are lists of point indices from 0, and a
 * line is a polygon that returns to its start, such as {0, 1, 0}.
 */
#include "CommaLocale.h"
#include "DxfFixture.h"
#include "base/ZuTime.h"
#include "formats/ZuDxfColours.h"
#include "io/ZuMoxIO.h"
#include "io/ZuMoxImporter.h"

#include <climits>
#include <cmath>
#include <filesystem>

using namespace dxftest;

namespace {

// Adds lookups by node name and by colour number to the shared fixture, plus a way to start over
// in the middle of a test.
class ZuMoxReaderDxfTest : public DxfTest
{
public:
    // Searches below the root's direct children too, so a layer node under a reference node is
    // found. The prefix is added here; callers pass the bare name.
    ZuMoxNode* Node(const char* name) { return Root()->FindChild(("Model::" + std::string(name)).c_str(), true); }
    // The colour number of the material of a mesh's first polygon, 0 without one.
    int FirstColour(ZuMoxMesh* mesh)
    {
        // One entry per polygon, and an entry may be null when the polygon has no material, hence
        // both checks before the first is used.
        std::vector<ZuMoxMaterial*> materials = PolygonMaterials(mesh);
        if (materials.empty() || !materials[0])
            return 0;
        // The material holds only a diffuse colour, so the number is found by going back from RGB
        // to the palette.
        ZugeRGBVector c = materials[0]->GetDiffuse();
        return fmt::ZuDxfColourNumber(c[0], c[1], c[2]);
    }
    // Runs the fixture's own teardown and setup. Nodes, meshes and materials fetched before the
    // call belong to the old scene and must be fetched again.
    void Fresh()
    {
        TearDown();
        SetUp();
    }
};

// Compares in order, so it also pins how points are numbered in a mesh. Being a helper, a failed
// ASSERT leaves only this function and the calling test goes on.
void ExpectPoints(const std::vector<Point>& actual, const std::vector<Point>& expected)
{
    // Has to come before the loop, which indexes both lists by the length of the first.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual[i][c], expected[i][c], 1e-9) << i << "/" << c;
}

// The six coordinates all differ, so a swapped axis or a lost sign shows. In scene axes the ends
// are (1.5, 3, -2) and (4, 6, -5), the values the tests below expect. 1.5 has a fraction on
// purpose: the locale check depends on it.
const Dxf kLine = Dxf().Line({1.5, 2, 3}, {4, 5, 6}, "L");

// How the text is cut into pairs of a code line and a value line: line ends, long lines, malformed
// codes, and where a file may stop.
TEST_F(ZuMoxReaderDxfTest, PairReading)
{
    struct Case
    {
        const char* name;
        std::string text;
        // 0 cannot mean success here, because it is the code of a corrupted file.
        int code;  // -1 for success
        std::vector<std::string> nodes;
    };
    const std::string entities = Dxf().Section("ENTITIES").Text();
    const std::string body = kLine.Text() + Dxf().End().Eof().Text();
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        // The search goes on behind the inserted text. With "\n" replaced by "\r\n" it would
        // otherwise find the same "\n" again and never end.
        for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
        return text;
    };
    // Used as a layer name, so the node name shows whether the long line arrived whole.
    const std::string wide(10 * 1024, 'w');
    // A code line must hold one integer and nothing but white space around it: "abc" and " 11 x"
    // fail the read. 2147483648 is one more than the largest int, yet it is still an integer, so
    // that pair is dropped and the layer after it is read. EOF ends the file only as a value of
    // code 0; as the value of a header variable under code 1 it is plain text.
    const std::vector<Case> cases = {
        {"LF", entities + body, -1, {"L"}},
        {"CRLF", replaced(entities + body, "\n", "\r\n"), -1, {"L"}},
        {"a lone CR", replaced(entities + body, "\n", "\r"), -1, {"L"}},
        {"a 10 KiB line", entities + replaced(body, "\nL\n", "\n" + wide + "\n"), -1, {wide}},
        {"a code line that is no integer", entities + replaced(body, " 11\n", "abc\n"), 0, {}},
        {"a code line with more than an integer", entities + replaced(body, " 11\n", " 11 x\n"), 0, {}},
        {"a code beyond the int range is skipped", entities + replaced(body, "  8\n", "2147483648\nx\n  8\n"), -1,
         {"L"}},
        {"white space around a code", entities + replaced(body, " 10\n", "\t10  \n"), -1, {"L"}},
        {"a header value EOF", Dxf().Section("HEADER")(9, "$X")(1, "EOF").End().Text() + entities + body, -1, {"L"}},
        {"a file that ends in the entities", entities + kLine.Text(), 0, {"L"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        DxfRead r = Read(c.text);
        EXPECT_EQ(r.ok, c.code < 0);
        // A failing case is checked by its code and text; the node list is compared for successful
        // reads only.
        if (c.code >= 0) {
            EXPECT_EQ(r.code, c.code);
            EXPECT_EQ(r.text, "File is corrupted");
            continue;
        }
        ASSERT_EQ(ChildNames(Root()), c.nodes);
        ExpectPoints(Points(MeshOf(Child(Root(), 0))), {{1.5, 3, -2}, {4, 6, -5}});
    }

    // Numbers read the same under a comma-decimal locale.
    Fresh();
    // Stays in force until the test returns, so the read and the comparison below both run under
    // it. A parser that follows the locale would stop at the point in 1.5 and give 1.
    CommaLocale comma;
    // The table above has already run by now; only the locale part depends on what the machine has
    // installed.
    if (!comma.Active())
        GTEST_SKIP() << "no comma locale";
    ASSERT_TRUE(ReadEntities(kLine).ok);
    ExpectPoints(Points(MeshOf(Child(Root(), 0))), {{1.5, 3, -2}, {4, 6, -5}});
}

// How white space in a value line is treated: names keep leading and inner blanks and lose
// trailing ones, while entity types lose both.
TEST_F(ZuMoxReaderDxfTest, ValuesAreWholeLines)
{
    struct Case
    {
        const char* name;
        // Only the first occurrence of from in the text is replaced by to.
        std::string from, to;
        std::string layer;
        // The line's first point in scene axes. The second point is the same in each case.
        Point start;
    };
    const std::string body = Dxf().Section("ENTITIES").Text() + kLine.Text() + Dxf().End().Eof().Text();
    // An empty line under code 20 leaves y at 0, so the start becomes (1.5, 3, 0). With " 2 7" the
    // number ends at the blank and y is 2 as before. Numbers are thus read more leniently than
    // codes, where extra text fails the read.
    const std::vector<Case> cases = {
        {"blanks inside a name", "\nL\n", "\nmy  layer\n", "my  layer", {1.5, 3, -2}},
        {"blanks before it stay", "\nL\n", "\n  my layer\n", "  my layer", {1.5, 3, -2}},
        {"blanks after it go", "\nL\n", "\nmy layer \t \n", "my layer", {1.5, 3, -2}},
        {"CRLF", "\nL\n", "\nmy layer  \r\n", "my layer", {1.5, 3, -2}},
        // The manager names a node of no name.
        {"an empty name", "\nL\n", "\n\n", "Name", {1.5, 3, -2}},
        {"a name of blanks", "\nL\n", "\n   \n", "Name", {1.5, 3, -2}},
        {"a type after blanks", "LINE\n", "  LINE \n", "L", {1.5, 3, -2}},
        {"an empty number keeps its default", " 20\n2\n", " 20\n\n", "L", {1.5, 3, 0}},
        {"a number and more", " 20\n2\n", " 20\n 2 7\n", "L", {1.5, 3, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        std::string text = body;
        // A case whose text is not in the body would test nothing, and replace would throw on the
        // position npos.
        ASSERT_NE(text.find(c.from), std::string::npos);
        text.replace(text.find(c.from), c.from.size(), c.to);
        ASSERT_TRUE(Read(text).ok);
        ASSERT_EQ(ChildNames(Root()), std::vector<std::string>{c.layer});
        ExpectPoints(Points(MeshOf(Child(Root(), 0))), {c.start, {4, 6, -5}});
    }
}

// Follows a layer from the TABLES section to its node: matching of names, visibility, colour, and
// the order of the nodes.
TEST_F(ZuMoxReaderDxfTest, LayersColoursAndReferenceNode)
{
    // No TABLES: colour 0 gives no material.
    ASSERT_TRUE(ReadEntities(kLine).ok);
    EXPECT_EQ(MeshOf(Child(Root(), 0))->GetMaterialCount(0), 0);

    // Walls at -3: hidden, and colour 0 takes 3; walls against WALLS; an
    // entry without 62 takes the colour before; the first of two entries.
    Fresh();
    Dxf layers;
    // Floor has no colour of its own and comes after roof, so it gets 5. "Dup" and "dup" are one
    // name, because layer names match without regard to case, and the first entry's 1 wins over 2.
    layers.Layers({{"Walls", -3}, {"roof", 5}, {"Floor", Dxf::kNoColour}, {"Dup", 1}, {"dup", 2}});
    Dxf e;
    e.Line({0, 0, 0}, {1, 0, 0}, "Walls")
        .Line({0, 0, 0}, {1, 0, 0}, "ROOF")
        .Line({0, 0, 0}, {1, 0, 0}, "Floor")
        .Line({0, 0, 0}, {1, 0, 0}, "dup");
    ASSERT_TRUE(Read(layers.Text() + Dxf().Section("ENTITIES").Raw(e.Text()).End().Eof().Text()).ok);
    // Sorted without regard to case, not in file order: a sort by character code would put dup
    // last. The spelling is the entity's, ROOF, not the table's roof.
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"dup", "Floor", "ROOF", "Walls"}));
    EXPECT_FALSE(Node("Walls")->GetVisibility());
    EXPECT_TRUE(Node("ROOF")->GetVisibility());
    EXPECT_EQ(FirstColour(MeshOf(Node("Walls"))), 3);
    EXPECT_EQ(FirstColour(MeshOf(Node("ROOF"))), 5);
    EXPECT_EQ(FirstColour(MeshOf(Node("Floor"))), 5);
    EXPECT_EQ(FirstColour(MeshOf(Node("dup"))), 1);

    // Two lines of colour 1 by entity: LINE and LINE1, one Material0.
    Fresh();
    // With a node per entity, equal names get a number appended. The material depends on the
    // colour alone, so both meshes point to the same object.
    ASSERT_TRUE(ReadEntities(Dxf().Line({0, 0, 0}, {1, 0, 0}, "0", 1).Line({0, 0, 0}, {1, 0, 0}, "0", 1), kByEntity)
                    .ok);
    ASSERT_EQ(ChildNames(Root()), (std::vector<std::string>{"LINE", "LINE1"}));
    ZuMoxMaterial* first = PolygonMaterials(MeshOf(Child(Root(), 0)))[0];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, PolygonMaterials(MeshOf(Child(Root(), 1)))[0]);
    EXPECT_STREQ(first->GetNameWithoutPrefix().Buffer(), "Material0");
    EXPECT_EQ(Child(Root(), 0)->GetShadingMode(), 1);

    // The reference node, and EOF before any entities.
    Fresh();
    std::filesystem::create_directories(m_dir().Path("cad"));
    // Text behind EOF is never parsed, so the junk does no harm. A file without an ENTITIES
    // section reads well as long as it reaches EOF; Failures has the counterpart without EOF.
    m_dir().WriteBytes("cad/house.dxf", Dxf().Section("HEADER").End().Eof().Text() + "junk");
    // The third argument asks for the reference node, a parent named after the file: house.dxf
    // gives house_root.
    DxfOptions options = MakeDxfOptions(kByLayer, true, true);
    ASSERT_TRUE(ReadFile(m_dir().Path("cad/house.dxf"), options.get()).ok);
    ASSERT_EQ(ChildNames(Root()), (std::vector<std::string>{"house_root"}));
    EXPECT_EQ(Child(Root(), 0)->GetChildCount(false), 0);
    // No Fresh here, so the second read adds its reference node behind the first, at index 1.
    m_dir().WriteBytes("cad/house.dxf", Dxf().Section("ENTITIES").Raw(kLine.Text()).End().Eof().Text());
    ASSERT_TRUE(ReadFile(m_dir().Path("cad/house.dxf"), options.get()).ok);
    EXPECT_EQ(ChildNames(Child(Root(), 1)), (std::vector<std::string>{"L"}));
}

// Which colour wins between an entity and its layer, and which numbers give a material at all.
TEST_F(ZuMoxReaderDxfTest, ColourRules)
{
    struct Case
    {
        long long entity, layer;
        // The palette number of the material, or 0 when the polygon must have none.
        int expected;
    };
    // An entity without a colour, or with 0, 256 or 257, takes the layer's. Any other number
    // stands for itself and gives a material only from 1 to 255, so -5 and 300 give none instead
    // of falling back to layer 3. A layer counts by its absolute value: -255 gives 255, while
    // INT_MIN, which has no positive int counterpart, gives none.
    const Case cases[] = {
        {Dxf::kNoColour, 3, 3}, {0, 3, 3},       {256, 3, 3},        {257, 3, 3},          {-5, 3, 0},
        {300, 3, 0},            {INT_MAX, 3, 0}, {INT_MIN, 3, 0},    {7, 3, 7},            {255, 3, 255},
        {Dxf::kNoColour, -3, 3}, {0, 0, 0},      {256, 256, 0},      {0, INT_MIN, 0},      {0, -255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entity) + " on a layer of " + std::to_string(c.layer));
        Fresh();
        std::string text = Dxf().Layers({{"A", c.layer}}).Section("ENTITIES").Text() +
                           Dxf().Line({0, 0, 0}, {1, 0, 0}, "A", c.entity).Text() + Dxf().End().Eof().Text();
        ASSERT_TRUE(Read(text).ok);
        ZuMoxMaterial* material = PolygonMaterials(MeshOf(Child(Root(), 0)))[0];
        // Checks both directions: a material where one is due and none where it is not. Only then
        // may a null be skipped.
        ASSERT_EQ(material != nullptr, c.expected != 0);
        if (!material)
            continue;
        // Compares with the palette's RGB instead of going back to a number, so a slightly wrong
        // colour cannot be rounded to the right entry.
        ZugeRGBVector expected = fmt::ZuDxfPaletteColour(c.expected);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(material->GetDiffuse()[k], expected[k], 1e-6);
    }
}

// Reads one drawing three times, with a node per layer, per entity and per block, and compares
// which nodes come out.
TEST_F(ZuMoxReaderDxfTest, ThreeDerivations)
{
    const std::string blocks =
        Dxf().Section("BLOCKS").Block("Door").Line({0, 0, 0}, {0, 0, 1}).EndBlock().End().Text();
    Dxf e;
    // The last polyline has flags but no vertices. It must add no polygon in any of the three ways
    // of reading.
    e.Line({0, 0, 0}, {1, 0, 0}, "b")
        .Insert("Door", {5, 0, 0})
        .Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, "A")
        .Polyline3d({{0, 0, 0}, {0, 1, 0}}, false, "c")
        .Raw(Dxf()(0, "POLYLINE")(8, "c").Int(70, 8)(0, "SEQEND").Text());
    const std::string text = Dxf().Layers({{"c", -1}}).Text() + blocks +
                             Dxf().Section("ENTITIES").Raw(e.Text()).End().Eof().Text();

    DxfOptions byLayer = MakeDxfOptions(kByLayer, true, true);
    m_dir().WriteBytes("plan.dxf", text);
    ASSERT_TRUE(ReadFile(m_dir().Path("plan.dxf"), byLayer.get()).ok);
    ZuMoxNode* reference = Child(Root(), 0);
    // The insertion's node comes first, then the layers in sorted order, although the drawing
    // starts with layer b.
    EXPECT_EQ(ChildNames(reference), (std::vector<std::string>{"Door", "A", "b", "c"}));
    EXPECT_FALSE(Node("c")->GetVisibility());
    // The open polyline of two points is one segment, and the one without vertices adds nothing.
    EXPECT_EQ(Polygons(MeshOf(Node("c"))).size(), 1u);

    Fresh();
    m_dir().WriteBytes("plan.dxf", text);
    DxfOptions byEntity = MakeDxfOptions(kByEntity, true, false);
    ASSERT_TRUE(ReadFile(m_dir().Path("plan.dxf"), byEntity.get()).ok);
    // The polyline without vertices leaves no node, but used its name.
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"LINE", "Door", "3DFACE", "POLYLINE"}));
    // Nodes of lines get shading mode 1; nodes of faces do not.
    EXPECT_EQ(Node("LINE")->GetShadingMode(), 1);
    EXPECT_NE(Node("3DFACE")->GetShadingMode(), 1);

    Fresh();
    m_dir().WriteBytes("plan.dxf", text);
    DxfOptions byBlock = MakeDxfOptions(kByBlock, true, false);
    ASSERT_TRUE(ReadFile(m_dir().Path("plan.dxf"), byBlock.get()).ok);
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Door", "ENTITIES"}));
    // The line, the face and the polyline's segment share one mesh. The inserted door is not
    // counted, as it has a node of its own.
    EXPECT_EQ(Polygons(MeshOf(Node("ENTITIES"))).size(), 3u);

    // An ENTITIES section of insertions alone makes no ENTITIES node.
    Fresh();
    ASSERT_TRUE(Read(blocks + Dxf().Section("ENTITIES").Insert("Door").End().Eof().Text(), kByBlock).ok);
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Door"}));
}

// How entities become control points and polygons: welding, corner order, polyface indices and
// closing segments.
TEST_F(ZuMoxReaderDxfTest, EntitiesIntoMeshes)
{
    // Two lines sharing an end point, welded or not.
    const Dxf two = Dxf().Line({0, 0, 0}, {1, 0, 0}).Line({1, 0, 0}, {2, 0, 0});
    ASSERT_TRUE(ReadEntities(two).ok);
    ZuMoxMesh* welded = MeshOf(Child(Root(), 0));
    // The shared point (1, 0, 0) is stored once, so the second line starts at index 1. Without
    // welding each line keeps its own two points, which makes 4.
    EXPECT_EQ(welded->GetControlPointsCount(), 3);
    EXPECT_EQ(Polygons(welded), (std::vector<std::vector<int>>{{0, 1, 0}, {1, 2, 1}}));
    Fresh();
    ASSERT_TRUE(ReadEntities(two, kByLayer, false).ok);
    EXPECT_EQ(MeshOf(Child(Root(), 0))->GetControlPointsCount(), 4);

    // A 3D face of three corners, as a mesh of its own and into lists.
    const Dxf face = Dxf().Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}});
    for (int choice : {kByEntity, kByLayer}) {
        Fresh();
        ASSERT_TRUE(ReadEntities(face, choice).ok);
        ZuMoxMesh* mesh = MeshOf(Child(Root(), 0));
        ExpectPoints(Points(mesh), {{1, 0, -1}, {1, 0, 0}, {0, 0, 0}});
        EXPECT_EQ(Polygons(mesh), (std::vector<std::vector<int>>{{0, 1, 2}}));
    }

    // Polyface faces run backwards; -1 is point 0; a closed 3D polyline.
    struct Case
    {
        const char* name;
        Dxf entities;
        std::vector<std::vector<int>> polygons;
    };
    const std::vector<Point> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Polyface indices count from 1, and the sign is dropped: {-1, 2, 3} becomes 0, 1, 2 and is
    // stored as {2, 1, 0}. Two indices make an edge, which is not reversed. A face with a first
    // index of 0, or an index past the four points, is left out while the next face is still read.
    // A polyline's segment runs from its newer point to the older one, so three closed points end
    // with {0, 2, 0}. Without vertices there is nothing to close, and the line before it must stay
    // untouched.
    const std::vector<Case> cases = {
        {"1, 2, 3, 4", Dxf().Polyface(square, {{1, 2, 3, 4}}), {{3, 2, 1, 0}}},
        {"-1, 2, 3", Dxf().Polyface(square, {{-1, 2, 3}}), {{2, 1, 0}}},
        {"an edge", Dxf().Polyface(square, {{1, 2}}), {{0, 1, 0}}},
        {"71 = 0", Dxf().Polyface(square, {{0, 2, 3}}), {}},
        {"74 past the points", Dxf().Polyface(square, {{1, 2, 3, 5}, {2, 3, 4}}), {{3, 2, 1}}},
        {"INT_MIN", Dxf().Polyface(square, {{INT_MIN, 2, 3}, {1, 2, 3}}), {{2, 1, 0}}},
        {"a closed 3D polyline", Dxf().Polyline3d({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true),
         {{1, 0, 1}, {2, 1, 2}, {0, 2, 0}}},
        {"an open one", Dxf().Polyline3d({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false), {{1, 0, 1}, {2, 1, 2}}},
        {"a closed one without vertices after a line",
         Dxf().Line({0, 0, 0}, {1, 0, 0}).Raw(Dxf()(0, "POLYLINE")(8, "0").Int(70, 9)(0, "SEQEND").Text()),
         {{0, 1, 0}}},
        {"flags 160", Dxf().Raw(Dxf()(0, "POLYLINE")(8, "0").Int(70, 64).Text())
                          .Raw(Dxf()(0, "VERTEX")(10, 1.0).Int(70, 160)(0, "VERTEX").Int(70, 192).Text())
                          .Raw(Dxf()(0, "VERTEX").Int(70, 128).Int(71, 1).Int(72, 1)(0, "SEQEND").Text()),
         {{0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ASSERT_TRUE(ReadEntities(c.entities).ok);
        EXPECT_EQ(Polygons(MeshOf(Child(Root(), 0))), c.polygons);
    }

    // A polyface in a second polyline counts from its own first point.
    Fresh();
    ASSERT_TRUE(ReadEntities(Dxf().Polyface(square, {{1, 2, 3}}).Polyface(square, {{1, 2, 3}})).ok);
    // The first polyface has four points, so index 1 of the second is point 4. The two squares
    // coincide, yet their points are not welded together.
    EXPECT_EQ(Polygons(MeshOf(Child(Root(), 0))), (std::vector<std::vector<int>>{{2, 1, 0}, {6, 5, 4}}));
}

// Checks an insertion's local values first, then where points land in the scene, with base points
// and with extrusion directions.
TEST_F(ZuMoxReaderDxfTest, InsertionTransform)
{
    const std::string blocks = Dxf().Section("BLOCKS").Block("B").Line({0, 0, 0}, {1, 0, 0}).EndBlock().End().Text();
    ASSERT_TRUE(Read(blocks + Dxf().Section("ENTITIES").Insert("B", {1, 2, 3}, {2, 3, 4}, 90).End().Eof().Text()).ok);
    ZuMoxNode* node = Child(Root(), 0);
    ASSERT_NE(node, nullptr);
    auto expect = [](const ZugeTVector& v, Point p) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(v[c], p[c], 1e-12) << c;
    };
    // Scaling swaps y and z without a sign, since a factor has no direction. A turn about the
    // drawing's z becomes a turn about the scene's y.
    expect(node->GetLocalScaling(), {2, 4, 3});
    expect(node->GetLocalRotation(), {0, 90, 0});
    expect(node->GetLocalTranslation(), {1, 3, -2});

    // With a base point, every point lands at insertion + R S (p - base).
    Fresh();
    const std::vector<Point> block = {{1, 1, 0}, {2, 1, 0.5}, {3, -2, 1}, {0, 4, -1}};
    Dxf b;
    b.Section("BLOCKS").Block("Base", {1, 1, 0}).Face({block[0], block[1], block[2], block[3]}).EndBlock().End();
    const Point at = {10, 20, 30};
    ASSERT_TRUE(Read(b.Text() + Dxf().Section("ENTITIES").Insert("Base", at, {2, 2, 2}, 90).End().Eof().Text()).ok);
    ZuMoxNode* placed = Child(Root(), 0);
    ZuMoxMesh* mesh = MeshOf(placed);
    ASSERT_NE(mesh, nullptr);
    // The global transform is used because the base point need not show in the node's local
    // values; only the final position counts.
    const ZugeAffineMatrix& global = placed->EvaluateGlobalTransform(ZuTime(0));
    for (int k = 0; k < 4; ++k) {
        // Corners are stored from the last.
        const Point& p = block[3 - k];
        // For k = 0, p is (0, 4, -1): less the base and doubled that is (-2, 6, -2). A quarter
        // turn maps (dx, dy) to (-dy, dx), so the point lands at (4, 18, 28), or (4, 28, -18) in
        // scene axes.
        double dx = 2 * (p[0] - 1), dy = 2 * (p[1] - 1), dz = 2 * p[2];
        Point world = {at[0] - dy, at[1] + dx, at[2] + dz};
        expect(global.TransformPoint(mesh->GetControlPoints()[k]), {world[0], world[2], -world[1]});
    }

    // Extrusions: the insertion point and the rotation are in the object
    // coordinates of the direction; (0, 0, -1) turns x and z about y.
    auto extruded = [](const std::string& block, const Point& at, double rotation, const Point& extrusion) {
        return Dxf().Insert(block, at, {1, 1, 1}, rotation).Point3(210, extrusion).Text();
    };
    struct Case
    {
        const char* name;
        std::string blocks, entities;
        std::vector<Point> world;  // the line's two points, scene axes
    };
    const std::string line = Dxf().Line({0, 0, 0}, {1, 0, 0}).Text();
    const std::string inner = Dxf().Block("Inner").Raw(line).EndBlock().Text();
    // For (0, 0, -1) the object x axis is -x and y stays: (386, 10, 5) becomes (-386, 10, -5),
    // then (-386, -5, -10) in scene axes. For (3, 0, 0), used as a unit direction, the object axes
    // are y, z and x, so (1, 2, 3) becomes (3, 1, 2). Two flips cancel: the inner line runs from
    // -1 to -2, and the outer one takes x to -386 - x, giving -385 and -384. A direction of no
    // length counts as none.
    const std::vector<Case> cases = {
        {"flipped", inner, extruded("Inner", {386, 10, 5}, 0, {0, 0, -1}), {{-386, -5, -10}, {-387, -5, -10}}},
        {"flipped and turned", inner, extruded("Inner", {386, 10, 5}, 90, {0, 0, -1}),
         {{-386, -5, -10}, {-386, -5, -11}}},
        {"flipped in a flipped block",
         inner + Dxf().Block("Outer").Raw(extruded("Inner", {1, 0, 0}, 0, {0, 0, -1})).EndBlock().Text(),
         extruded("Outer", {386, 0, 0}, 0, {0, 0, -1}), {{-385, 0, 0}, {-384, 0, 0}}},
        {"along x", inner, extruded("Inner", {1, 2, 3}, 0, {3, 0, 0}), {{3, 2, -1}, {3, 2, -2}}},
        {"along -y", inner, extruded("Inner", {1, 2, 3}, 90, {0, -1, 0}), {{1, 2, 3}, {1, 3, 3}}},
        {"no length", inner, extruded("Inner", {1, 2, 3}, 0, {0, 0, 0}), {{1, 3, -2}, {2, 3, -2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ASSERT_TRUE(Read(Dxf().Section("BLOCKS").Raw(c.blocks).End().Section("ENTITIES").Raw(c.entities).End().Eof().Text(),
                         kByBlock)
                        .ok);
        ZuMoxNode* node = Child(Root(), 0);
        // A block that holds only an insertion has a node without a mesh, so the walk goes down
        // through first children until it meets the line.
        while (node && !MeshOf(node))
            node = Child(node, 0);
        ASSERT_NE(node, nullptr);
        const ZugeAffineMatrix& global = node->EvaluateGlobalTransform(ZuTime(0));
        for (int k = 0; k < 2; ++k)
            expect(global.TransformPoint(MeshOf(node)->GetControlPoints()[k]), c.world[size_t(k)]);
    }

    // The world's own z, of any length, is no extrusion at all.
    for (const Point& z : {Point{0, 0, 1}, Point{0, 0, 2.5}}) {
        Fresh();
        ASSERT_TRUE(Read(blocks + Dxf().Section("ENTITIES").Insert("B", {1, 2, 3}, {2, 3, 4}, 30).Point3(210, z).End().Eof().Text())
                        .ok);
        ZuMoxNode* node = Child(Root(), 0);
        EXPECT_EQ(node->GetLocalScaling(), ZugeTVector(2, 4, 3));
        EXPECT_EQ(node->GetLocalRotation(), ZugeTVector(0, 30, 0));
        EXPECT_EQ(node->GetLocalTranslation(), ZugeTVector(1, 3, -2));
    }
}

// Which nodes a set of blocks and insertions makes, including names that are missing, doubled or
// part of a cycle.
TEST_F(ZuMoxReaderDxfTest, Blocks)
{
    struct Case
    {
        const char* name;
        std::string blocks;
        std::string entities;
        // Each node as its path of names under the root, with its polygon count.
        std::vector<std::pair<std::string, int>> nodes;
    };
    auto block = [](const std::string& name, const std::string& body, Point base = {0, 0, 0}) {
        return Dxf().Block(name, base).Raw(body).EndBlock().Text();
    };
    const std::string line = Dxf().Line({0, 0, 0}, {1, 0, 0}).Text();
    auto section = [](const std::string& body) { return Dxf().Section("BLOCKS").Raw(body).End().Text(); };
    // An insertion of a block that is already open above it is dropped, so A, B, A stops at A/B
    // and the read still succeeds. Unknown and empty names are skipped in the same way. A block
    // holding only insertions keeps a node with 0 polygons, but one holding nothing leaves none.
    // Unlike layers, block names match by case, and the first of two equal names wins.
    const std::vector<Case> cases = {
        {"nested two deep", section(block("A", line + Dxf().Insert("B").Text()) + block("B", line + line)),
         Dxf().Insert("A").Text(), {{"A", 1}, {"A/B", 2}}},
        {"a block of insertions alone", section(block("A", Dxf().Insert("B").Text()) + block("B", line)),
         Dxf().Insert("A").Text(), {{"A", 0}, {"A/B", 1}}},
        {"not found and an empty name", section(block("A", line)),
         Dxf().Insert("Z").Insert("").Raw(line).Text(), {{"0", 1}}},
        {"itself", section(block("A", line + Dxf().Insert("A").Text())), Dxf().Insert("A").Text(), {{"A", 1}}},
        {"A, B, A", section(block("A", line + Dxf().Insert("B").Text()) + block("B", line + Dxf().Insert("A").Text())),
         Dxf().Insert("A").Text(), {{"A", 1}, {"A/B", 1}}},
        {"the first of two of one name", section(block("A", line) + block("A", line + line)),
         Dxf().Insert("A").Text(), {{"A", 1}}},
        {"case counts", section(block("door", line + line) + block("Door", line)), Dxf().Insert("Door").Text(),
         {{"Door", 1}}},
        {"a block without anything", section(block("A", "")), Dxf().Insert("A").Text(), {}},
        {"names of blanks", section(block("Water Supply First Floor", line) + block("Water Supply Second Floor", line + line)),
         Dxf().Insert("Water Supply Second Floor").Text(), {{"Water Supply Second Floor", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An insertion can come before its block in the file, so the result must not depend on the
        // order of the two sections.
        for (bool after : {false, true}) {
            SCOPED_TRACE(after ? "BLOCKS after ENTITIES" : "BLOCKS first");
            Fresh();
            std::string entities = Dxf().Section("ENTITIES").Raw(c.entities).End().Text();
            ASSERT_TRUE(Read(after ? entities + c.blocks + Dxf().Eof().Text() : c.blocks + entities + Dxf().Eof().Text()).ok);
            std::vector<std::pair<std::string, int>> nodes;
            std::vector<std::pair<ZuMoxNode*, std::string>> stack{{Root(), ""}};
            while (!stack.empty()) {
                auto [node, path] = stack.back();
                stack.pop_back();
                // Children are pushed from last to first, so the stack hands them out first to
                // last, and a parent is listed before its children as in the tables.
                for (int i = node->GetChildCount(false) - 1; i >= 0; --i) {
                    ZuMoxNode* child = node->GetChild(i);
                    std::string name = path + (path.empty() ? "" : "/") + child->GetNameWithoutPrefix().Buffer();
                    stack.push_back({child, name});
                }
                if (node != Root())
                    nodes.push_back({path, MeshOf(node) ? MeshOf(node)->GetPolygonCount() : 0});
            }
            EXPECT_EQ(nodes, c.nodes);
        }
    }
}

// Two limits on nested insertions: too much depth cuts the tree but the read succeeds, while too
// much total work makes the read fail.
TEST_F(ZuMoxReaderDxfTest, DeepAndExplodingInsertions)
{
    // A chain of 100 blocks, each inserting the next, stops at 64.
    std::string blocks;
    for (int i = 0; i < 100; ++i)
        blocks += Dxf().Block("B" + std::to_string(i)).Line({0, 0, 0}, {1, 0, 0}).Insert("B" + std::to_string(i + 1))
                      .EndBlock().Text();
    ASSERT_TRUE(Read(Dxf().Section("BLOCKS").Raw(blocks).End().Section("ENTITIES").Insert("B0").End().Eof().Text()).ok);
    int depth = 0;
    // Each level has a single child, so following first children measures the whole chain.
    for (ZuMoxNode* node = Child(Root(), 0); node; node = Child(node, 0))
        ++depth;
    EXPECT_EQ(depth, ZuMoxReaderDxf::kMaxBlockDepth);

    // Ten insertions per level over nine levels: the budget ends the read.
    // A node costs what it does under the sanitizers: the budget here stops
    // the read after about a thousand, or after some sixty when each name
    // is 16 KiB long.
    for (size_t length : {size_t(1), size_t(16) << 10}) {
        SCOPED_TRACE(length);
        Fresh();
        blocks.clear();
        auto name = [length](int level) { return std::string(length, 'L') + std::to_string(level); };
        // Unchecked, level n would hold 10 to the power n nodes, 100 million at level 8. No block
        // is inside itself and the depth is far below 64, so only the budget can stop this.
        for (int level = 0; level < 9; ++level) {
            Dxf b;
            b.Block(name(level)).Line({0, 0, 0}, {1, 0, 0});
            for (int k = 0; k < 10; ++k)
                b.Insert(name(level + 1));
            blocks += b.EndBlock().Text();
        }
        ZuMoxReaderDxf reader(m_manager);
        EXPECT_EQ(reader.GetInsertBudget(), std::int64_t(1) << 28);
        // 2^20 in place of the default 2^28 keeps the test short. Names count towards the cost:
        // 2^20 divided by 16 KiB is 64, which is why long names stop the read so much earlier.
        reader.SetInsertBudget(std::int64_t(1) << 20);
        m_dir().WriteBytes("x.dxf",
                           Dxf().Section("BLOCKS").Raw(blocks).End().Section("ENTITIES").Insert(name(0)).End().Eof().Text());
        DxfOptions options = MakeDxfOptions();
        // The reader is passed in so that the lowered budget applies to this read.
        DxfRead r = ReadFile(m_dir().Path("x.dxf"), options.get(), &reader);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.code, 0);
        // The bounds leave some room above the expected thousand and sixty, as the count takes in
        // the manager's other nodes too.
        EXPECT_LT(m_manager->GetNodeCount(), length == 1 ? 1100 : 100);
    }
}

// The error codes and texts for a file that is not open, options that are absent or of the wrong
// class, and text that breaks off.
TEST_F(ZuMoxReaderDxfTest, Failures)
{
    m_dir().WriteBytes("x.dxf", Dxf().Section("ENTITIES").Raw(kLine.Text()).End().Eof().Text());
    ZuMoxReaderDxf reader(m_manager);
    DxfOptions options = MakeDxfOptions();
    // The options are valid here, so the missing file is the only reason to fail.
    EXPECT_FALSE(reader.Read(m_scene, options.get()));
    EXPECT_EQ(reader.GetErrorCode(), 3);
    EXPECT_STREQ(reader.GetErrorText(), "File not opened");
    ASSERT_TRUE(reader.FileOpen(m_dir().Path("x.dxf").c_str()));
    EXPECT_FALSE(reader.Read(m_scene, nullptr));
    EXPECT_EQ(reader.GetErrorCode(), 6);
    EXPECT_STREQ(reader.GetErrorText(), "Stream options not set");
    // Options of the base class are refused just like null: the reader needs the DXF kind.
    fmt::ZuStreamOptionsObj* other = fmt::ZuStreamOptionsObj::Create();
    EXPECT_FALSE(reader.Read(m_scene, other));
    EXPECT_EQ(reader.GetErrorCode(), 6);
    other->Destroy();
    // The refused reads must leave no nodes behind.
    EXPECT_EQ(Root()->GetChildCount(false), 0);
    DxfRead missing = ReadFile(m_dir().Path("none.dxf"), options.get());
    EXPECT_EQ(missing.code, 3);
    EXPECT_EQ(missing.text, "File not opened");

    // The file ends before the entities, and inside them.
    for (std::string text : {Dxf().Section("HEADER").End().Text(), Dxf().Section("ENTITIES").Raw(kLine.Text()).Text()}) {
        DxfRead r = Read(text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.code, 0);
    }
}

// One reader is used for three reads, to check that a material it made earlier is shared while it
// exists and not handed out once it is gone.
TEST_F(ZuMoxReaderDxfTest, MaterialsOutliveNoScene)
{
    const std::string text = Dxf().Section("ENTITIES").Line({0, 0, 0}, {1, 0, 0}, "0", 1).End().Eof().Text();
    m_dir().WriteBytes("x.dxf", text);
    ZuMoxReaderDxf reader(m_manager);
    DxfOptions options = MakeDxfOptions();
    ASSERT_TRUE(ReadFile(m_dir().Path("x.dxf"), options.get(), &reader).ok);
    ZuMoxMaterial* first = PolygonMaterials(MeshOf(Child(Root(), 0)))[0];
    ASSERT_NE(first, nullptr);
    // A second read shares the material.
    ASSERT_TRUE(ReadFile(m_dir().Path("x.dxf"), options.get(), &reader).ok);
    EXPECT_EQ(PolygonMaterials(MeshOf(Child(Root(), 1)))[0], first);
    // After every object went, a new one is made.
    m_manager->DestroyAllObjects();
    m_scene = m_manager->CreateSceneContainer();
    ASSERT_TRUE(ReadFile(m_dir().Path("x.dxf"), options.get(), &reader).ok);
    ZuMoxMaterial* again = PolygonMaterials(MeshOf(Child(Root(), 0)))[0];
    ASSERT_NE(again, nullptr);
    // Exactly one: the new material, with none left from the earlier reads.
    EXPECT_EQ(m_manager->GetMaterialCount(), 1);
    EXPECT_NEAR(again->GetDiffuse()[0], 1.0, 1e-6);
}

// The same line read through the public importer, with the options it supplies itself instead of
// those of the fixture.
TEST_F(ZuMoxReaderDxfTest, ThroughTheImporter)
{
    fmt::ZuRegisterFormatKinds();
    m_dir().WriteBytes("plan.dxf", Dxf().Section("ENTITIES").Raw(kLine.Text()).End().Eof().Text());
    fmt::ZuMoxImporter* importer = m_manager->CreateImporter();
    ASSERT_TRUE(importer->Initialize(m_dir().Path("plan.dxf").c_str()));
    importer->SetFileKind(3);
    // Asked for after the kind is set, and checked to be the DXF class, which the reader insists
    // on.
    fmt::ZuStreamOptions* options = importer->GetImportOptions();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->IsA(ZuStreamOptionsDxf::ClassId()));
    EXPECT_TRUE(importer->ImportScene(m_scene, options));
    // The caller owns the options and releases them here, after the import and before the importer
    // goes.
    fmt::ZuMoxIO::DestroyStreamOptions(options);
    m_manager->DestroyImporter(importer);
    // The options were not changed, so the reference node is on by default.
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"plan_root"}));
    EXPECT_EQ(ChildNames(Child(Root(), 0)), (std::vector<std::string>{"L"}));
}

}  // namespace
