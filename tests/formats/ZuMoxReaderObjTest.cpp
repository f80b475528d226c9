/*
 * Feeds small OBJ and MTL texts to the reader and checks the scene, the status text and the error
 * code that come back. A test writes its text into the scratch folder of the fixture, reads it
 * into m_scene, and then looks at the result through Root(), FirstMesh() and Polygons(). Tests
 * that run several cases call TearDown and SetUp between them, so that nodes and materials of one
 * case don't show up in the checks of the next. Input values are mostly chosen so that a wrong
 * index or a mixed-up array gives a visibly different number.
 */
#include "ObjMeshSetup.h"
#include "ObjReadFixture.h"
#include "CommaLocale.h"
#include "HeapLargestRequest.h"
#include "io/ZuMoxImporter.h"
#include "io/ZuMoxIO.h"

#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>

using namespace objtest;

namespace {

// The three corners run counterclockwise in the plane z = 0, so "f 1 2 3" faces +z. The text ends
// in a line break so that tests can append further statements, and it has no face of its own.
const char* kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

class ZuMoxReaderObjTest : public ObjReadTest
{
public:
    // The colour a material has before anything sets it.
    double DefaultDiffuse(int c) { return m_manager->CreateMaterial("fresh")->GetDiffuse()[c]; }
};

// The keyword "zz" is a probe: the status repeats whatever the reader took for an unknown keyword,
// which shows where it began and ended the word.
TEST_F(ZuMoxReaderObjTest, StatementReading)
{
    struct Case
    {
        const char* name;
        std::string text;
        // The whole expected status, one line for each unknown keyword in file order; empty when
        // nothing is to be reported.
        std::string status;
        // Expected names under the root, in order. Cases without a face expect no node.
        std::vector<std::string> nodes;
    };
    // 1 << 20 is 1,048,576 characters, which makes a line far longer than an ordinary statement.
    const std::string mib(1 << 20, 'x');
    // A reported keyword is cut at 20 characters, and the cut-off rest isn't read as another
    // statement. In the continuation case the first backslash has blanks behind it and still joins
    // the lines; otherwise "b" would appear in the status as an unknown keyword. The NUL case
    // passes its length, 13, because a std::string made from the bare literal would end at the
    // NUL. It expects "yy" to vanish with the rest of its line while "qq" on the next line is
    // still read.
    const std::vector<Case> cases = {
        {"comments", "# zz\n#zz\nzz\n", "Object not supported : zz\n", {}},
        {"leading blanks and empty lines", "\n\n  \t \n \t zz  rest \n", "Object not supported : zz\n", {}},
        {"tabs separate words", std::string("v\t0\t0\t0\nv\t1\t0\t0\nv\t0\t1\t0\ng\ta\tb\nf\t1\t2\t3\n"), "", {"a_b"}},
        {"a keyword of 20 characters", "abcdefghijklmnopqrst tail\n", "Object not supported : abcdefghijklmnopqrst\n", {}},
        {"a keyword of 21 characters", "abcdefghijklmnopqrstu\ng\n", "Object not supported : abcdefghijklmnopqrst\n", {}},
        {"continuation lines", std::string(kTriangle) + "g a\\  \n b \\\nc\nf 1 2 3\n", "", {"a_ b  c"}},
        {"CRLF", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\ng crlf\r\nf 1 2 3\r\n", "", {"crlf"}},
        {"a last line without a line break", std::string(kTriangle) + "g last\nf 1 2 3", "", {"last"}},
        {"a 1 MiB line", "zz " + mib + "\n" + kTriangle + "g after\nf 1 2 3\n", "Object not supported : zz\n",
         {"after"}},
        {"a NUL ends the line's text", std::string("zz\0yy 1 2\nqq\n", 13), "Object not supported : zz\nObject not supported : qq\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Root() and the status are compared as a whole, so each case needs a fresh scene.
        TearDown();
        SetUp();
        ReadResult r = ReadText(c.text);
        ASSERT_TRUE(r.ok) << r.text;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(ChildNames(Root()), c.nodes);
    }
}

// OBJ indices count from 1, or back from the latest element when negative. The function turns them
// into positions from 0 and returns -1 for an index that names nothing.
TEST_F(ZuMoxReaderObjTest, IndexConversion)
{
    const int n = 5;
    struct Case
    {
        // 64 bits wide, so that values beyond int reach the function unchanged instead of being
        // cut down to a plausible index.
        std::int64_t index;
        int expected;
    };
    // With n = 5, index 5 gives 4 and 6 gives -1; index -1 gives 4, -5 gives 0 and -6 gives -1.
    // The large values guard the arithmetic: 99999999999 doesn't fit an int, and INT64_MIN has no
    // positive counterpart in 64 bits, so negating it would overflow.
    const Case cases[] = {{0, -1}, {1, 0}, {n, n - 1}, {n + 1, -1}, {-1, n - 1}, {-n, 0}, {-(n + 1), -1},
                          {INT_MIN, -1}, {99999999999LL, -1}, {INT64_MIN, -1}, {INT64_MAX, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(fmt::ZuObjConvertIndex(c.index, n), c.expected) << c.index;
    // An index counts against the array as it is when its face is read.
    ReadResult r = ReadText(std::string(kTriangle) + "f 1 2 4\nv 1 1 0\nf 1 2 4\n");
    ASSERT_TRUE(r.ok);
    ZuMoxMesh* mesh = FirstMesh();
    ASSERT_NE(mesh, nullptr);
    // The first face names vertex 4 while only three exist, so it is dropped for good; the vertex
    // that follows doesn't bring it back. Polygon 0 is therefore the second face.
    ASSERT_EQ(mesh->GetPolygonCount(), 1);
    EXPECT_EQ(Polygons(mesh)[0][2].position, (std::array<double, 3>{1, 1, 0}));
}

// Puts one word in the first corner of a face whose other corners are always 2/2/2 and 3/3/3. A
// bad position index drops the face, while a bad texture or normal index only leaves that part
// out.
TEST_F(ZuMoxReaderObjTest, CornerForms)
{
    struct Case
    {
        const char* word;
        // 0 can stand for a dropped face because no vertex in the text has x = 0.
        double x;  // position of the corner; 0 when the face is dropped
        double u;  // its texture coordinate; 0 for none
        double ny;  // its normal's y, from the file; 0 when computed
    };
    // The full form 1/2/3 uses a different number in each slot, so position 1, texture coordinate
    // 0.2 and normal 0.3 can't be confused. With three elements in each array, -3/-2/-1 names the
    // same ones. A fourth number is ignored, an extra slash in 1///3 is passed over, and "x"
    // counts as no texture index. The long numbers have 18, 19 and 20 digits; the last is too
    // large even for 64 bits.
    const Case cases[] = {
        {"1", 1, 0, 0},
        {"1/2", 1, 0.2, 0},
        {"1/2/3", 1, 0.2, 0.3},
        {"1//3", 1, 0, 0.3},
        {"-3/-2/-1", 1, 0.2, 0.3},
        {"01/002/3", 1, 0.2, 0.3},
        {"+1/2/3", 1, 0.2, 0.3},
        {"1/2/", 1, 0.2, 0},
        {"1///3", 1, 0, 0.3},
        {"1/2/3/2", 1, 0.2, 0.3},
        {"1/x/3", 1, 0, 0.3},
        {"-", 0, 0, 0},
        {"0/1/1", 0, 0, 0},
        {"999999999999999999/1/1", 0, 0, 0},
        {"1234567890123456789/1/1", 0, 0, 0},
        {"1/99999999999999999999/3", 1, 0, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        TearDown();
        SetUp();
        // The material needs a texture, since a mesh without one gets no texture coordinates and
        // the checks on u would have nothing to read.
        m_dir().WriteBytes("lib.mtl", "newmtl t\nmap_Kd t.png\n");
        ReadResult r = ReadText(std::string("mtllib lib.mtl\nusemtl t\nv 1 0 0\nv 2 0 0\nv 3 1 0\n"
                                            "vt 0.1 0\nvt 0.2 0\nvt 0.3 0\nvn 0 0.1 1\nvn 0 0.2 1\nvn 0 0.3 1\n"
                                            "f ") +
                                c.word + " 2/2/2 3/3/3\n");
        ASSERT_TRUE(r.ok) << r.text;
        auto polygons = Polygons(FirstMesh());
        // Without a polygon there is no corner to look at, so the remaining checks are left out.
        if (c.x == 0) {
            EXPECT_TRUE(polygons.empty());
            continue;
        }
        ASSERT_EQ(polygons.size(), 1u);
        // Corner 0 of the only polygon is the one made from the word under test.
        const SceneCorner& k = polygons[0][0];
        EXPECT_EQ(k.position[0], c.x);
        // The other two corners have theirs.
        EXPECT_EQ(FirstMesh()->GetTextureUVCount(), c.u != 0 ? 3 : 2);
        if (c.u != 0) {
            EXPECT_EQ(k.uv[0], c.u);
        }
        // The normal (0, 0.3, 1) isn't of unit length; finding 0.3 again shows that normals from
        // the file are kept as written and not normalised.
        if (c.ny != 0)
            EXPECT_EQ(k.normal[1], c.ny);
        else
            EXPECT_EQ(k.normal[1], 0.0);  // the face's own, in the plane z = 0
    }
}

// Adds MTL files to the fixture. Many of its tests read an OBJ text that names such a file in a
// mtllib statement.
class LibraryTest : public ZuMoxReaderObjTest
{
public:
    // Makes the parent folders first, since names such as "obj/sub/lib.mtl" lead into folders that
    // don't exist yet. The library must be written before the OBJ text that names it is read.
    void Mtl(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(m_dir().Path(name)).parent_path());
        m_dir().WriteBytes(name, text);
    }
};

TEST_F(LibraryTest, EdgeCasesOfTheStatementLoop)
{
    // Every value tells its own index: vertex i has x = i, texture coordinate i has u = i / 10 and
    // normal i has y = i. The three kinds alternate line by line, so each must be counted on its
    // own.
    std::string nine;
    for (int i = 1; i <= 9; ++i)
        nine += "v " + std::to_string(i) + " 0 0\nvt 0." + std::to_string(i) + " 0\nvn 0 " + std::to_string(i) + " 0\n";
    Mtl("lib.mtl", "newmtl Tex\nmap_Kd wood.png\nKd 1 0 0\n");
    {
        ReadResult r = ReadText("mtllib lib.mtl\n" + nine + "usemtl Tex\nf 1/2/3 4/5/6 7/8/9\n");
        ASSERT_TRUE(r.ok) << r.text;
        auto corners = Polygons(FirstMesh())[0];
        ASSERT_EQ(corners.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            // For k = 1 the corner is 4/5/6, which gives x = 4, u = 0.5 and normal y = 6.
            EXPECT_EQ(corners[k].position[0], 3 * k + 1);
            ASSERT_TRUE(corners[k].hasUV);
            EXPECT_DOUBLE_EQ(corners[k].uv[0], (3 * k + 2) / 10.0);
            EXPECT_EQ(corners[k].normal[1], 3 * k + 3);  // as given
        }
    }
    TearDown();
    SetUp();
    {
        // The same face without usemtl: its texture indices are valid, but with no textured
        // material the corners get no coordinates.
        ReadResult r = ReadText(nine + "f 1/2/3 4/5/6 7/8/9\n");
        ASSERT_TRUE(r.ok);
        auto polygons = Polygons(FirstMesh());
        for (const SceneCorner& c : polygons[0])
            EXPECT_FALSE(c.hasUV);
    }
    TearDown();
    SetUp();
    {
        // Negative indices count back from the latest vertex, so -1 is the one at x = 3 and the
        // corners come out in the order 3, 2, 1.
        ReadResult r = ReadText("v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nf -1 -2 -3\n");
        ASSERT_TRUE(r.ok);
        auto corners = Polygons(FirstMesh())[0];
        EXPECT_EQ(corners[0].position[0], 3);
        EXPECT_EQ(corners[1].position[0], 2);
        EXPECT_EQ(corners[2].position[0], 1);
    }
    TearDown();
    SetUp();
    {
        // The normal indices run against the vertex order, so a reader that used the position
        // index for the normal would be caught at corners 0 and 1.
        ReadResult r = ReadText(std::string(kTriangle) + "vn 0 0 1\nvn 0 1 0\nf 1//2 2//1 3//2\n");
        ASSERT_TRUE(r.ok);
        auto corners = Polygons(FirstMesh())[0];
        EXPECT_EQ(corners[0].normal, (std::array<double, 3>{0, 1, 0}));
        EXPECT_EQ(corners[1].normal, (std::array<double, 3>{0, 0, 1}));
        EXPECT_FALSE(corners[0].hasUV);
    }
}

// Follows materials from MTL blocks to polygons: how names are matched, which of two blocks
// counts, and how values are limited and scaled.
TEST_F(LibraryTest, MaterialsFromTheLibraries)
{
    // Of the two Glass blocks the first counts, as the diffuse blue of 0.3 shows below. In it d
    // comes after Tr, and the opacity expected is that of d, 0.8.
    Mtl("lib.mtl", "newmtl red\nKd 0 1 0\n"
                   "newmtl Glass\nKa 2 -1 0.5\nKd 0.1 0.2 0.3\nKs 0.4 0.5 0.6\nTr 0.3\nd 0.8\nNs 50\n"
                   "newmtl Matte\nNs 80\nillum 1\n"
                   "newmtl Glass\nKd 1 1 1\n");
    // The statements p and l are reported as unknown. The bezier surface is neither reported nor
    // turned into a node, and the nameless g after it keeps its face in "default", which brings
    // the mesh to five polygons.
    ReadResult r = ReadText(std::string("mtllib lib.mtl\n") + kTriangle +
                            "usemtl Red\nf 1 2 3\nusemtl red\nf 1 2 3\nusemtl Glass\nf 1 2 3\nusemtl Matte\nf 1 2 3\n"
                            "p 1\nl 1 2\ncstype bezier\ndeg 1 1\nsurf 0 1 0 1 1 2 3\nparm u 0 1\nparm v 0 1\nend\n"
                            "g\nf 1 2 3\n");
    ASSERT_TRUE(r.ok) << r.text;
    // Only "Red" is reported. Blocks are matched with regard to case, so "Red" finds none; "red"
    // then meets the material already made for "Red" and is not looked up again.
    EXPECT_EQ(r.status, "Unable to read material \"Red\" in .mtl file\nObject not supported : p\n"
                        "Object not supported : l\n");
    ASSERT_EQ(ChildNames(Root()), (std::vector<std::string>{"default"}));
    ZuMoxMesh* mesh = FirstMesh();
    ASSERT_EQ(mesh->GetPolygonCount(), 5);
    // Goes from a polygon through its material index to the material in the node's list, so a
    // wrong index is caught as well as a wrong material.
    auto materialOf = [&](int p) { return mesh->GetMaterial(mesh->GetMaterialIndices()[p], 0); };
    // Red and red share the material that no block matched.
    EXPECT_EQ(materialOf(0), materialOf(1));
    // Green is the channel that the block "red" sets to 1, so the default value here shows that
    // the block was not applied.
    EXPECT_EQ(materialOf(0)->GetDiffuse()[1], DefaultDiffuse(1));
    ZuMoxMaterial* glass = materialOf(2);
    // Colour components are limited to the range 0 to 1: Ka 2 -1 0.5 gives 1 for red and 0 for
    // green.
    EXPECT_EQ(glass->GetAmbient()[0], 1.0);
    EXPECT_EQ(glass->GetAmbient()[1], 0.0);
    // Colours and opacity are kept as floats.
    EXPECT_NEAR(glass->GetDiffuse()[2], 0.3, 1e-6);
    EXPECT_NEAR(glass->GetSpecular()[0], 0.4, 1e-6);
    EXPECT_NEAR(glass->GetOpacity(), 0.8, 1e-6);
    // Ns is scaled by 1/100, so 50 becomes 0.5.
    EXPECT_NEAR(glass->GetShininess(), 0.5, 1e-2);
    // With illum 1 the block's Ns 80 has no effect and the shininess is 0.
    EXPECT_EQ(materialOf(3)->GetShininess(), 0.0);
}

TEST_F(LibraryTest, Failures)
{
    // A vertex needs three numbers. One that is too short fails the whole read, even though a good
    // vertex follows, and leaves no node behind.
    ReadResult few = ReadText("v 1 2\nv 0 0 0\n");
    EXPECT_FALSE(few.ok);
    // The code is 0 although the read failed, so a caller has to go by the result and not by the
    // code.
    EXPECT_EQ(few.code, 0);
    EXPECT_EQ(few.text, "File is corrupted");
    EXPECT_EQ(Root()->GetChildCount(false), 0);
    // Other statements with too few values fail in the same way. The surf line has its four range
    // values but just one control vertex.
    for (const char* text : {"vn 1 2\n", "vt\n", "vp\n", "surf 0 1 0 1 1\n"}) {
        ReadResult r = ReadText(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_EQ(r.code, 0) << text;
    }

    m_dir().WriteBytes("x.obj", kTriangle);
    // The reader is called directly here, so that Read can be given no options at all and then
    // options of another format.
    ZuMoxReaderObj reader(m_manager);
    ASSERT_TRUE(reader.FileOpen(m_dir().Path("x.obj").c_str()));
    EXPECT_FALSE(reader.Read(m_scene, nullptr));
    EXPECT_EQ(reader.GetErrorCode(), 6);
    EXPECT_STREQ(reader.GetErrorText(), "Stream options not set");
    // Options for 3DS files are refused with the same code as null. The object belongs to the
    // test, which destroys it after its last use.
    fmt::ZuStreamOptions3ds* other = fmt::ZuStreamOptions3ds::Create();
    EXPECT_FALSE(reader.Read(m_scene, other));
    EXPECT_EQ(reader.GetErrorCode(), 6);
    other->Destroy();

    ReadResult missing = ReadFile(m_dir().Path("none.obj"));
    EXPECT_EQ(missing.code, 3);
    EXPECT_EQ(missing.text, "File not opened");
}

TEST_F(LibraryTest, Faces)
{
    // The seven-sided face stays one polygon and is not split into triangles. The four others are
    // dropped without failing the read: index 99 is out of range, two corners are too few, 0 names
    // nothing and "x" is no number.
    ReadResult r = ReadText("v 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 2 0\nv -1 1 0\nv -1 0 0\n"
                            "f 1 2 3 4 5 6 7\nf 1 2 99\nf 1 2\nf 1 0 3\nf 1 x 3\n");
    ASSERT_TRUE(r.ok);
    ZuMoxMesh* mesh = FirstMesh();
    ASSERT_EQ(mesh->GetPolygonCount(), 1);
    EXPECT_EQ(mesh->GetPolygonSize(0), 7);

    // A group whose only face is dropped still names a node, with an empty mesh.
    TearDown();
    SetUp();
    ReadResult empty = ReadText(std::string(kTriangle) + "g lone\nf 1 2\n");
    ASSERT_TRUE(empty.ok) << empty.text;
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"lone"}));
    EXPECT_EQ(FirstMesh()->GetPolygonCount(), 0);
}

// A library name is taken relative to the folder of the OBJ file. Each case writes the OBJ file to
// obj/ and the library somewhere around it.
TEST_F(LibraryTest, LibraryResolution)
{
    const std::string use = std::string(kTriangle) + "usemtl m\nf 1 2 3\n";
    const std::string block = "newmtl m\nKd 0.25 0.5 0.75\n";
    // A missing library gives two messages: one for the file itself and one for the usemtl that
    // then finds no block.
    const char* notFound = "Unable to load material library\nUnable to read material \"m\" in .mtl file\n";
    struct Case
    {
        const char* name;
        // Empty when no library is to be written at all.
        std::string libraryFile;  // relative to the scratch folder, written with the block
        // The word after mtllib; empty stands for the absolute path of libraryFile, which is put
        // in when the case runs.
        std::string word;
        std::string status;
    };
    std::string absolute = m_dir().Path("abs/lib.mtl");
    const std::vector<Case> cases = {
        {"beside the file", "obj/lib.mtl", "lib.mtl", ""},
        {"in a subfolder", "obj/sub/lib.mtl", "sub/lib.mtl", ""},
        {"one folder up", "lib.mtl", "../lib.mtl", ""},
        {"an absolute path", "abs/lib.mtl", "", ""},
        {"a missing library", "", "lib.mtl", notFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::filesystem::create_directories(m_dir().Path("obj"));
        if (!c.libraryFile.empty())
            Mtl(c.libraryFile, block);
        std::string word = c.word.empty() ? m_dir().Path(c.libraryFile) : c.word;
        m_dir().WriteBytes("obj/x.obj", "mtllib " + word + "\n" + use);
        ReadResult r = ReadFile(m_dir().Path("obj/x.obj"));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.status, c.status);
        ZuMoxMesh* mesh = FirstMesh();
        ASSERT_NE(mesh, nullptr);
        ZuMoxMaterial* m = mesh->GetMaterial(0, 0);
        ASSERT_NE(m, nullptr);
        // Even without its library the material exists, with the default colour. 0.25 has an exact
        // binary form, so it survives storage as a float and can be compared with EXPECT_EQ.
        EXPECT_EQ(m->GetDiffuse()[0], c.status.empty() ? 0.25 : DefaultDiffuse(0));
    }

    // A library in the process's folder only is not the OBJ file's.
    TearDown();
    SetUp();
    // The current folder belongs to the whole process, so it is remembered here and put back right
    // after the read, before any check. Otherwise later tests would run inside this test's scratch
    // folder.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::create_directories(m_dir().Path("obj"));
    std::filesystem::create_directories(m_dir().Path("cwd"));
    Mtl("cwd/lib.mtl", block);
    std::filesystem::current_path(m_dir().Path("cwd"));
    m_dir().WriteBytes("obj/x.obj", "mtllib lib.mtl\n" + use);
    ReadResult cwd = ReadFile(m_dir().Path("obj/x.obj"));
    std::filesystem::current_path(previous);
    EXPECT_EQ(cwd.status, notFound);

    // A FIFO, a folder: refused at once; the same library twice: one parse.
    TearDown();
    SetUp();
    // Opening a FIFO for reading normally waits until someone writes to it. Nobody does here, so a
    // reader that simply opened it would hang the test.
    ASSERT_EQ(mkfifo(m_dir().Path("fifo.mtl").c_str(), 0600), 0);
    std::filesystem::create_directories(m_dir().Path("dir.mtl"));
    Mtl("lib.mtl", block);
    ReadResult odd = ReadText("mtllib fifo.mtl\nmtllib dir.mtl\nmtllib lib.mtl lib.mtl\nmtllib ./lib.mtl\n" + use);
    ASSERT_TRUE(odd.ok);
    // One message each for the FIFO and the folder. The library named three times after them, once
    // as ./lib.mtl, adds none.
    EXPECT_EQ(odd.status, "Unable to load material library\nUnable to load material library\n");
    EXPECT_EQ(FirstMesh()->GetMaterial(0, 0)->GetDiffuse()[0], 0.25);
}

TEST_F(LibraryTest, SceneBuildingCases)
{
    // The corners of a unit cube, centred on (0.5, 0.5, 0.5); the check on the direction of the
    // normals relies on that centre.
    const std::string cube = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n";
    const std::string normals = "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 0 1 0\nvn -1 0 0\nvn 1 0 0\n";
    // Face k uses normal k for all its corners, and that normal points out of the cube. The
    // winding is the same as in the list without normals, so computed normals must point outwards
    // too.
    const std::string withNormals = "f 1//1 4//1 3//1 2//1\nf 5//2 6//2 7//2 8//2\nf 1//3 2//3 6//3 5//3\n"
                                    "f 4//4 8//4 7//4 3//4\nf 1//5 5//5 8//5 4//5\nf 2//6 3//6 7//6 6//6\n";
    const std::string faces = "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 4 8 7 3\nf 1 5 8 4\nf 2 3 7 6\n";
    struct Count
    {
        const char* name;
        std::string text;
        // Corners share a control point when both vertex and normal agree. Six faces of four
        // corners with a normal for each face give 6 * 4 = 24 points; under one smoothing group
        // the 8 vertices are enough.
        int points;
    };
    for (const Count& c : std::vector<Count>{{"cube with vn", cube + normals + withNormals, 24},
                                             {"flat normals", cube + faces, 24},
                                             {"s 1", cube + "s 1\n" + faces, 8}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_TRUE(ReadText(c.text).ok);
        ZuMoxMesh* mesh = FirstMesh();
        EXPECT_EQ(mesh->GetControlPointsCount(), c.points);
        EXPECT_EQ(mesh->GetPolygonCount(), 6);
        // Each normal is of unit length and points away from the centre.
        for (const auto& polygon : Polygons(mesh))
            for (const SceneCorner& k : polygon) {
                // For the corner (0, 0, 0) of the face with normal (0, 0, -1) the sum is -1 * (0 -
                // 0.5) = 0.5, which is positive, so the normal points outwards. length holds the
                // squared length, which is 1 exactly when the length is.
                double dot = 0, length = 0;
                for (int i = 0; i < 3; ++i) {
                    dot += k.normal[i] * (k.position[i] - 0.5);
                    length += k.normal[i] * k.normal[i];
                }
                EXPECT_NEAR(length, 1.0, 1e-9);
                EXPECT_GT(dot, 0.0);
            }
    }

    // A corner that repeats a vertex of its face shares its control point,
    // under the face's own normal as under a smoothing group.
    for (const char* smoothing : {"", "s 1\n"}) {
        SCOPED_TRACE(smoothing);
        TearDown();
        SetUp();
        // Corners 1 and 3 both name vertex 2, so four corners need only three control points.
        ASSERT_TRUE(ReadText(std::string(kTriangle) + smoothing + "f 1 2 3 2\n").ok);
        ZuMoxMesh* mesh = FirstMesh();
        EXPECT_EQ(mesh->GetControlPointsCount(), 3);
        EXPECT_EQ(mesh->GetPolygonVertex(0, 3), mesh->GetPolygonVertex(0, 1));
    }

    TearDown();
    SetUp();
    ASSERT_TRUE(ReadText(std::string(kTriangle) + "g b\nf 1 2 3\ng A\nf 1 2 3\ng c\nf 1 2 3\ng Wall\nf 1 2 3\n"
                                                  "g wall\nf 1 2 3\n")
                    .ok);
    // Nodes are sorted by name without regard to case. "Wall" and "wall" are one group under the
    // spelling that came first, which is why child 3 holds two polygons.
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"A", "b", "c", "Wall"}));
    EXPECT_EQ(MeshOf(Child(Root(), 3))->GetPolygonCount(), 2);

    // Textures on some faces: "_empty_" of alpha 0 at index 0 for the others.
    TearDown();
    SetUp();
    Mtl("lib.mtl", "newmtl t\nmap_Kd t.png\nnewmtl plain\nKd 1 1 1\n");
    // The first face has neither a texture nor texture coordinates, the second has both, so the
    // mesh needs an entry for "no texture".
    ASSERT_TRUE(ReadText(std::string("mtllib lib.mtl\n") + kTriangle + "vt 0 0\nusemtl plain\nf 1 2 3\n"
                                                                       "usemtl t\nf 1/1 2/1 3/1\n")
                    .ok);
    ZuMoxMesh* mixed = FirstMesh();
    ASSERT_EQ(mixed->GetTextureCount(0), 2);
    ZuMoxTexture* empty = mixed->GetTexture(0, 0);
    EXPECT_STREQ(empty->GetNameWithoutPrefix().Buffer(), "_empty_");
    EXPECT_EQ(empty->GetDefaultAlpha(), 0.0);
    EXPECT_EQ(mixed->GetTextureIndices()[0], 0);
    EXPECT_EQ(mixed->GetTextureIndices()[1], 1);
    // Compares the last five characters only, as the stored file name may have a folder in front
    // of it.
    EXPECT_STREQ(mixed->GetTexture(1, 0)->GetFileName() + std::strlen(mixed->GetTexture(1, 0)->GetFileName()) - 5,
                 "t.png");
    EXPECT_EQ(Child(Root(), 0)->GetShadingMode(), 5);

    // The reference node, and the NURBS beside it under the root.
    TearDown();
    SetUp();
    // A flat 2 by 2 surface. Each direction has four knots: 2 control vertices + degree 1 + 1.
    std::string surface = "v 0 0 0 1\nv 1 0 0 1\nv 0 1 0 1\nv 1 1 0 1\ncstype rat bspline\ndeg 1 1\n"
                          "surf 0 1 0 1 1 2 3 4\nparm u 0 0 1 1\nparm v 0 0 1 1\nend\n";
    m_dir().WriteBytes("chair.obj", std::string(kTriangle) + "f 1 2 3\n" + surface);
    // With 1 as the second argument the mesh goes below a node named after the file, "chair_root".
    // The surface stays directly under the root.
    ASSERT_TRUE(ReadFile(m_dir().Path("chair.obj"), 1).ok);
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"default", "chair_root"}));
    EXPECT_EQ(Child(Root(), 0)->GetNodeAttribute()->GetAttributeType(), 5);
    EXPECT_EQ(ChildNames(Child(Root(), 1)), (std::vector<std::string>{"default1"}));

    // "bspline" without "rat" makes no NURBS.
    TearDown();
    SetUp();
    std::string plain = surface;
    // Cuts out the four characters "rat " and leaves the rest of the surface valid. As the text
    // has no face either, the root must stay empty.
    plain.replace(plain.find("rat "), 4, "");
    ASSERT_TRUE(ReadText(plain).ok);
    EXPECT_EQ(Root()->GetChildCount(false), 0);
}

TEST_F(LibraryTest, NurbsSurfaces)
{
    // Three by four control vertices, u fastest, weights as the fourth value.
    std::string text;
    // Vertex k, counted from 0, lies at x = k % 3 and y = k / 3 and has the weight 1 + k. For i =
    // 2 and j = 1 that is k = 5, at (2, 1) with weight 6, so each control point can be recognised
    // by its weight alone.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 3; ++i)
            text += "v " + std::to_string(i) + " " + std::to_string(j) + " 0 " + std::to_string(1 + i + 3 * j) + "\n";
    std::string cvs;
    for (int k = 1; k <= 12; ++k)
        cvs += " " + std::to_string(k);
    // Builds a whole file around the shared vertices. The list in vertices has to begin with a
    // blank, because it is joined directly to the last range value.
    auto surf = [&](int du, int dv, const std::string& u, const std::string& v, const std::string& vertices) {
        return text + "cstype rat bspline\ndeg " + std::to_string(du) + " " + std::to_string(dv) + "\nsurf 0 1 0 1" +
               vertices + "\nparm u " + u + "\nparm v " + v + "\nend\n";
    };
    // The number of control vertices is knots - degree - 1: 5 - 1 - 1 = 3 for u and 6 - 1 - 1 = 4
    // for v, together the 12 in the list.
    const std::string u = "0 0 0.5 1 1", v = "0 0 0.3 0.6 1 1";
    ASSERT_TRUE(ReadText(surf(1, 1, u, v, cvs)).ok);
    ZuMoxNode* node = Child(Root(), 0);
    ASSERT_NE(node, nullptr);
    // The cast checks nothing by itself; the assertion on the attribute type must pass before the
    // pointer is used as a surface.
    auto* nurb = static_cast<fmt::ZuMoxNurb*>(node->GetNodeAttribute());
    ASSERT_EQ(nurb->GetAttributeType(), 5);
    // The order is the degree plus one.
    EXPECT_EQ(nurb->GetUOrder(), 2);
    EXPECT_EQ(nurb->GetVOrder(), 2);
    // The directions trade places: the file's v, with 4 vertices, becomes U of the node and the
    // file's u becomes V. The knot vectors change over with them.
    ASSERT_EQ(nurb->GetUCount(), 4);
    ASSERT_EQ(nurb->GetVCount(), 3);
    const double uKnots[] = {0, 0, 0.3, 0.6, 1, 1}, vKnots[] = {0, 0, 0.5, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(nurb->GetUKnotVector()[i], uKnots[i]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(nurb->GetVKnotVector()[i], vKnots[i]);
    for (int k = 0; k < 12; ++k) {
        // k is the position in the file's surf list; the function gives the place of that control
        // vertex in the array of the node, whose directions are swapped.
        const ZugeTVector& p = nurb->GetControlPoints()[fmt::ZuObjRemapControlPoint(k, 4, 3)];
        EXPECT_EQ(p[0], k % 3);
        EXPECT_EQ(p[1], k / 3);
        EXPECT_EQ(p[3], 1 + k);
    }

    struct Bad
    {
        const char* name;
        std::string text;
    };
    // In the first case two knots with degree 1 give 2 - 1 - 1 = 0 control vertices. The next two
    // offer 13 and 11 vertices where 12 are needed. The huge degrees test the size calculation:
    // INT_MAX + 1 doesn't fit an int. A surface of this kind is left out, and the read still
    // succeeds.
    const std::vector<Bad> bad = {
        {"counts not above the degree", surf(1, 1, "0 1", v, cvs)},
        {"one control vertex too many", surf(1, 1, u, v, cvs + " 1")},
        {"one too few", surf(1, 1, u, v, " 1 2 3 4 5 6 7 8 9 10 11")},
        {"degree -1", surf(-1, 1, u, v, cvs)},
        {"degree 0", surf(0, 1, u, v, cvs)},
        {"degree 10^9", surf(1000000000, 1000000000, u, v, cvs)},
        {"degree INT_MAX", surf(INT_MAX, 1, u, v, cvs)},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        TearDown();
        SetUp();
        ReadResult r = ReadText(b.text);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(Root()->GetChildCount(false), 0);
    }
}

TEST_F(LibraryTest, ReadingTwiceAndFacesWithoutMaterial)
{
    Mtl("lib.mtl", "newmtl m\nKd 1 0 0\n");
    // The first face comes before any usemtl and so has no material, which its index shows as -1.
    const std::string text = std::string("mtllib lib.mtl\n") + kTriangle + "f 1 2 3\nusemtl m\nf 3 2 1\n";
    m_dir().WriteBytes("x.obj", text);
    // One reader serves both files, so vertices, groups and materials of the first must not carry
    // over to the second.
    ZuMoxReaderObj reader(m_manager);
    ReadResult first = ReadFile(m_dir().Path("x.obj"), 0, &reader);
    ASSERT_TRUE(first.ok);
    ZuMoxMesh* mesh = FirstMesh();
    EXPECT_EQ(mesh->GetMaterialIndices()[0], -1);
    EXPECT_EQ(mesh->GetMaterialIndices()[1], 0);

    m_dir().WriteBytes("y.obj", std::string(kTriangle) + "g y\nf 1 2 3\n");
    // The second read gets an empty scene, so whatever Root() shows afterwards comes from the
    // second file alone.
    m_scene = m_manager->CreateSceneContainer();
    ReadResult second = ReadFile(m_dir().Path("y.obj"), 0, &reader);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"y"}));
    ZuMoxMesh* again = FirstMesh();
    // Three points and not six: the vertices of the first file are gone, and "f 1 2 3" counts from
    // the start of the second.
    EXPECT_EQ(again->GetControlPointsCount(), 3);
    EXPECT_EQ(again->GetMaterialMappingMode(), Element::eAllSame);
}

// Takes the way an application would: initialize, set the file kind, fetch the options, import,
// ask for the status. The options are fetched after the kind is set.
TEST_F(LibraryTest, ThroughTheImporter)
{
    m_dir().WriteBytes("x.obj", std::string(kTriangle) + "g imported\nf 1 2 3\nzz\n");
    fmt::ZuMoxImporter* importer = m_manager->CreateImporter();
    ASSERT_TRUE(importer->Initialize(m_dir().Path("x.obj").c_str()));
    importer->SetFileKind(5);
    fmt::ZuStreamOptions* options = importer->GetImportOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(importer->ImportScene(m_scene, options));
    ::ZuString status;
    importer->GetStatusText(status);
    // An unknown statement doesn't fail the import, but its message still reaches the importer's
    // status.
    EXPECT_STREQ(status.Buffer(), "Object not supported : zz\n");
    // The caller gives back the options it was handed, and does so before it destroys the
    // importer.
    fmt::ZuMoxIO::DestroyStreamOptions(options);
    m_manager->DestroyImporter(importer);
    // The importer's options ask for the reference node, named after the file, and the mesh lies
    // below it.
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"x_root"}));
    EXPECT_EQ(ChildNames(Child(Root(), 0)), (std::vector<std::string>{"imported"}));
}

// Under a locale with a decimal comma, C functions such as strtod stop at the point and read "0.5"
// as 0. The text is read once before the locale is switched and once after, and both results must
// agree.
TEST_F(LibraryTest, CommaLocaleReadsTheSameNumbers)
{
    const std::string text = "v 0.5 -1.25 3e2\nv 1.5 0 0\nv 0 0.25 0\nf 1 2 3\n";
    ASSERT_TRUE(ReadText(text).ok);
    auto plain = Polygons(FirstMesh());
    TearDown();
    SetUp();
    // Stays alive to the end of the test, so that the second read runs under the comma locale.
    CommaLocale comma;
    // Not every system has such a locale installed, and without one the second read would prove
    // nothing.
    if (!comma.Active())
        GTEST_SKIP() << "no comma locale";
    ASSERT_TRUE(ReadText(text).ok);
    auto under = Polygons(FirstMesh());
    ASSERT_EQ(under.size(), 1u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(under[0][k].position, plain[0][k].position);
    // Checks against fixed numbers too, since two equally wrong reads would still agree with each
    // other.
    EXPECT_EQ(under[0][0].position, (std::array<double, 3>{0.5, -1.25, 300}));
}

}  // namespace
