// Meshes, materials and texture copies of the 3DS writer.
#include "Tds3dsWriteFixture.h"

#include "FileSizeLimit.h"
#include "base/ZuPath.h"
#include "formats/ZuMoxReader3DS.h"
#include "geometry/ZuMoxLayer.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <tuple>

namespace tdswrite {
namespace {

using tk3dstest::S;

// Two kinds of test share this fixture. Most build meshes on the base class's scene, call Write3ds
// and check the parsed result in w.file and the messages in w.status. The others take a writer
// from WriterInto and call BuildMaterial or CopyTextureFile directly, with no scene written.
class Writer3dsMeshTest : public Tds3dsWriteTest
{
public:
    // A unit square in the XY plane as one four-corner polygon, so it comes out as two triangles,
    // 0 1 2 and 2 3 0. It carries no normals, materials or UVs; a test adds those it needs. Pass
    // made to get the node, for transforms or children.
    ZuMoxMesh* Quad(const char* name, ZuMoxNode** made = nullptr)
    {
        return MeshNode(name, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, nullptr, made);
    }
    // Keeps only the corner indices, in file order, so a comparison covers winding and starting
    // corner but not the face flags.
    static std::vector<std::array<int, 3>> Faces(const sb3ds::Mesh& mesh)
    {
        std::vector<std::array<int, 3>> faces;
        for (const sb3ds::Face& f : mesh.faces)
            faces.push_back({f.a, f.b, f.c});
        return faces;
    }
    // A writer whose output file is in the folder given, for the texture
    // copies and the map records built one at a time.
    std::unique_ptr<ZuMoxWriter3DS> WriterInto(const std::string& folder)
    {
        // The folder of the file opened here is where CopyTextureFile puts its copies. The check
        // is an EXPECT because ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        auto writer = std::make_unique<ZuMoxWriter3DS>(m_manager);
        EXPECT_TRUE(writer->FileCreate((folder + "/x.3ds").c_str()));
        return writer;
    }
    // Destinations are named in the library's path form.
    std::string Destination(const std::string& name) { return ZuMakeFullPath("", m_dir().Path(name).c_str()).Buffer(); }
    // True only when the folder is newly made: create_directories returns false for one that
    // already exists as well as on an error. The error_code overload keeps a file system failure
    // from throwing.
    bool MakeDir(const std::string& name)
    {
        std::error_code failed;
        return std::filesystem::create_directories(m_dir().Path(name), failed);
    }
    // Status text piles up over calls, so a test that compares the whole text has to call
    // ClearStatusText after each message it has checked.
    static std::string Status(ZuMoxWriter3DS& writer)
    {
        ::ZuString status;
        writer.GetStatusText(status);
        return status.Buffer();
    }
};

using FaceList = std::vector<std::array<int, 3>>;

TEST_F(Writer3dsMeshTest, PolygonsBecomeTriangles)
{
    Quad("Quad");
    MeshNode("Penta", {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}}, {{0, 1, 2, 3, 4}});
    // Fewer than three corners, or a corner outside the points: no face.
    MeshNode("Bad", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1}, {}, {0, 1, 7}, {0, 1, 2}});
    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;
    // Polygons are cut as a fan around corner 0, but the second triangle is written starting from
    // its own middle corner: 2 3 0 rather than 0 2 3. The pentagon below shows that the third one
    // starts at 0 again.
    EXPECT_EQ(Faces(*w.file.Mesh("Quad")), (FaceList{{0, 1, 2}, {2, 3, 0}}));
    EXPECT_EQ(Faces(*w.file.Mesh("Penta")), (FaceList{{0, 1, 2}, {2, 3, 0}, {0, 3, 4}}));
    EXPECT_EQ(Faces(*w.file.Mesh("Bad")), (FaceList{{0, 1, 2}}));
    // The flags are the same on all three triangles, although some of their edges are cuts through
    // the pentagon and not part of its outline.
    for (const sb3ds::Face& f : w.file.Mesh("Penta")->faces)
        EXPECT_EQ(f.flags, 7);
    EXPECT_TRUE(w.file.Mesh("Quad")->fastDisplay);
    EXPECT_EQ(w.file.Mesh("Quad")->vertexFlags.size(), 4u);
}

// A triangle whose three corner normals are equal counts as flat and gets a smoothing bit of its
// own. The others share bit 0, mask 1, as do meshes without usable normals.
TEST_F(Writer3dsMeshTest, FlatFacesGetGroupsOfTheirOwn)
{
    ZuMoxMesh* quad = Quad("Flat");
    objtest::SetNormals(quad, std::vector<ZugeTVector>(4, ZugeTVector(0, 0, 1)));
    ZuMoxMesh* smooth = Quad("Smooth");
    // Corners 0 and 2 differ from 1 and 3, so both triangles, 0 1 2 and 2 3 0, mix two normals and
    // neither is flat.
    objtest::SetNormals(smooth, {{0, 0, 1}, {0, 0.6, 0.8}, {0, 0, 1}, {0, 0.6, 0.8}});
    Quad("None");
    // Normals by polygon vertex do not count.
    ZuMoxMesh* corners = Quad("Corners");
    // The four equal normals set below would make the quad flat, with masks 4 and 16, if they were
    // read by control point. Changing only the mapping mode must bring back mask 1.
    corners->InitNormals(4);
    ASSERT_EQ(corners->GetNormalsMappingMode(), Element::eByVertice);
    corners->SetNormalsMappingMode(Element::eByPolygonVertex);
    for (int i = 0; i < 4; ++i)
        corners->GetNormals()[i] = ZugeTVector(0, 0, 1);
    // Thirty-two flat triangles run through every even bit, every odd one.
    std::vector<ZugeTVector> points;
    std::vector<std::vector<int>> triangles;
    for (int t = 0; t < 32; ++t) {
        // Triangles share no points: triangle t owns points 3t to 3t + 2, so the mesh has 96
        // points, all with the same normal.
        points.insert(points.end(), {{double(t), 0, 0}, {t + 1.0, 0, 0}, {t + 1.0, 1, 0}});
        triangles.push_back({3 * t, 3 * t + 1, 3 * t + 2});
    }
    ZuMoxMesh* many = MeshNode("Many", points, triangles);
    objtest::SetNormals(many, std::vector<ZugeTVector>(points.size(), ZugeTVector(0, 0, 1)));
    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;
    using Masks = std::vector<std::uint32_t>;
    // A missing mesh gives an empty list, so the comparison fails with a message instead of
    // dereferencing null.
    auto masks = [&](const char* name) {
        const sb3ds::Mesh* m = w.file.Mesh(name);
        return m ? Masks(m->smoothing.begin(), m->smoothing.end()) : Masks{};
    };
    // Flat triangles take bit 2 first and then bit 4: 1 << 2 is 4 and 1 << 4 is 16.
    EXPECT_EQ(masks("Flat"), (Masks{4, 16}));
    EXPECT_EQ(masks("Smooth"), (Masks{1, 1}));
    EXPECT_EQ(masks("None"), (Masks{1, 1}));
    EXPECT_EQ(masks("Corners"), (Masks{1, 1}));
    // Bits 2 to 30 in steps of two serve 15 triangles and bits 1 to 31 another 16, which makes 31.
    // The thirty-second starts over at bit 2, mask 4. Bit 0 is never handed out, as it belongs to
    // the smooth faces.
    Masks expected;
    for (int bit = 2; bit <= 30; bit += 2)
        expected.push_back(1u << bit);
    for (int bit = 1; bit <= 31; bit += 2)
        expected.push_back(1u << bit);
    expected.push_back(4);
    EXPECT_EQ(masks("Many"), expected);
}

// The node's local transform is applied to the written vertices and also stored in the mesh
// matrix. On the way the axes change: scene (x, y, z) becomes (x, -z, y) in the file.
TEST_F(Writer3dsMeshTest, VerticesSitInTheParentsSpace)
{
    ZuMoxNode* node = nullptr;
    Quad("Moved", &node);
    node->SetLocalTranslation(ZugeTVector(0, 0, 5));
    ZuMoxNode* turned = nullptr;
    Quad("Turned", &turned);
    turned->SetLocalRotation(ZugeTVector(0, 90, 0));
    turned->SetLocalScaling(ZugeTVector(2, 2, 2));
    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;
    const sb3ds::Mesh* moved = w.file.Mesh("Moved");
    for (const sb3ds::Vec3& v : moved->vertices)
        EXPECT_FLOAT_EQ(v.y, -5);
    // Corner 2 is (1, 1, 0) in the mesh and (1, 1, 5) after the move, which the axis change turns
    // into (1, -5, 1). In the matrix the last three numbers are the translation, (0, -5, 0).
    EXPECT_EQ(moved->vertices[2], (sb3ds::Vec3{1, -5, 1}));
    EXPECT_EQ(moved->matrix, (std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -5, 0}));
    // A quarter turn about Y: scene X goes to -Z, which is the file's Y.
    const sb3ds::Mesh* t = w.file.Mesh("Turned");
    // Corner 1 starts at (1, 0, 0), is scaled to (2, 0, 0), turned to (0, 0, -2) and written as
    // (0, 2, 0). The first matrix row is the same image of the X axis. A tolerance is needed
    // because the cosine of 90 degrees is not exactly zero in floating point.
    EXPECT_NEAR(t->vertices[1].x, 0, 1e-6);
    EXPECT_NEAR(t->vertices[1].y, 2, 1e-6);
    EXPECT_NEAR(t->matrix[0], 0, 1e-6);
    EXPECT_NEAR(t->matrix[1], 2, 1e-6);
    EXPECT_NEAR(t->matrix[2], 0, 1e-6);
    EXPECT_NEAR(t->matrix[8], 2, 1e-6);
}

// UVs by control point are written only when option 8 is 1, while UVs by polygon vertex are
// written either way. The list always has one entry per vertex here, filled with (0, 0) when the
// UVs are left out.
TEST_F(Writer3dsMeshTest, TextureVertices)
{
    const std::vector<ZugeTVector2> uvs = {{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}, {0.7, 0.8}};
    const struct
    {
        int mapping;
        int textureMapping;
        bool written;
    } cases[] = {
        {Element::eByVertice, 1, true},
        {Element::eByVertice, 0, false},
        {Element::eByPolygonVertex, 1, true},
        {Element::eByPolygonVertex, 0, true},
    };
    for (const auto& c : cases) {
        // Each case needs an empty scene, or a second mesh named "Quad" would join the first. The
        // framework has already run SetUp once and will run TearDown at the end, so the pair goes
        // in this order.
        TearDown();
        SetUp();
        ZuMoxMesh* quad = Quad("Quad");
        objtest::SetTextures(quad, Element::eAllSame, {Texture("T", "t.png")}, {0});
        objtest::SetUVs(quad, c.mapping, uvs, c.mapping == Element::eByPolygonVertex ? std::vector<int>{0, 1, 2, 3}
                                                                                     : std::vector<int>{});
        Written3ds w = Write3ds({{8, c.textureMapping}});
        ASSERT_TRUE(w.ok) << w.status;
        const sb3ds::Mesh* m = w.file.Mesh("Quad");
        ASSERT_EQ(m->textureVertices.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            const sb3ds::Uv expected = c.written ? sb3ds::Uv{float(uvs[size_t(i)][0]), float(uvs[size_t(i)][1])}
                                                 : sb3ds::Uv{};
            EXPECT_EQ(m->textureVertices[size_t(i)], expected) << c.mapping << " " << c.textureMapping << " " << i;
        }
    }
    // Bad UV indices give (0, 0).
    TearDown();
    SetUp();
    ZuMoxMesh* quad = Quad("Quad");
    // Indices -1 and 9 lie outside the four UVs. Only corners 1 and 2 lose their values; corner 3
    // keeps its own, so a bad index does not shift those after it.
    objtest::SetUVs(quad, Element::eByPolygonVertex, uvs, {0, -1, 9, 3});
    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;
    EXPECT_EQ(w.file.Mesh("Quad")->textureVertices[1], sb3ds::Uv{});
    EXPECT_EQ(w.file.Mesh("Quad")->textureVertices[2], sb3ds::Uv{});
    EXPECT_EQ(w.file.Mesh("Quad")->textureVertices[3], (sb3ds::Uv{0.7f, 0.8f}));
}

// Textured materials are named by mesh number, material index and texture indices: "3.Mat1T0T1"
// for two textures, "3.Mat1Tex0" for one. Without a texture the material keeps its own name. Faces
// are grouped by that combination, so one scene material can become several in the file.
TEST_F(Writer3dsMeshTest, MaterialGroupsAndNames)
{
    // Mesh 1: a material without textures keeps its short name.
    ZuMoxMesh* plain = Quad("A");
    objtest::SetMaterials(plain, Element::eAllSame, {Material("Plain")}, {0});
    // Mesh 2: a texture and no material: "Default" is added.
    ZuMoxMesh* textured = Quad("B");
    objtest::SetTextures(textured, Element::eAllSame, {Texture("T0", "t0.png")}, {0});
    // Mesh 3: two materials by polygon, two textures on two layers.
    ZuMoxMesh* both = MeshNode("C", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 3, 0}, {0, 1, 3}});
    objtest::SetMaterials(both, Element::eByPolygon, {Material("M0"), Material("M1")}, {1, 0, 1});
    objtest::SetTextures(both, Element::eAllSame, {Texture("U0", "u0.png"), Texture("U1", "u1.png")}, {0});
    // The first layer gives texture 0 to the whole mesh and this second one picks a texture for
    // each polygon. Polygons 0 and 1 get texture 1; polygon 2 asks for 5, which is outside the
    // mesh's two textures.
    fmt::ZuMoxLayer* layer1 = both->GetLayer(both->CreateLayer());
    fmt::ZuMoxLayerElementTexture* second = layer1->GetOrCreateTextures();
    second->SetMappingMode(Element::eByPolygon);
    second->SetReferenceMode(Element::eIndexToDirect);
    for (int i : {1, 1, 5})
        second->GetIndexArray().Add(i);
    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;

    // Turns the groups into plain pairs of name and face numbers, in file order, so the order of
    // the groups is checked too.
    auto groups = [&](const char* name) {
        std::vector<std::pair<std::string, std::vector<int>>> out;
        for (const sb3ds::MaterialGroup& g : w.file.Mesh(name)->groups)
            out.emplace_back(S(g.name), std::vector<int>(g.faces.begin(), g.faces.end()));
        return out;
    };
    using Groups = std::vector<std::pair<std::string, std::vector<int>>>;
    EXPECT_EQ(groups("A"), (Groups{{"Plain", {0, 1}}}));
    EXPECT_EQ(groups("B"), (Groups{{"2.Mat0Tex0", {0, 1}}}));
    // Material 0 before 1; a second texture outside the list is none.
    EXPECT_EQ(groups("C"), (Groups{{"3.Mat0T0T1", {1}}, {"3.Mat1T0T1", {0}}, {"3.Mat1Tex0", {2}}}));
    EXPECT_NE(w.file.Material("3.Mat1T0T1"), nullptr);
    EXPECT_EQ(S(w.file.Material("3.Mat1T0T1")->maps[1].fileName), "u1.png");
    // The added material goes into the scene's own mesh and not just into the file, so the scene
    // is changed by writing it.
    EXPECT_STREQ(textured->GetMaterial(0, 0)->GetName(), "Material::Default");

    // Materials off: no group and no material.
    Written3ds off = Write3ds({{7, 0}}, "off.3ds");
    ASSERT_TRUE(off.ok);
    EXPECT_TRUE(off.file.materials.empty());
    for (const sb3ds::Mesh& m : off.file.meshes)
        EXPECT_TRUE(m.groups.empty()) << S(m.name);
}

// Material indices that are out of range, negative or absent, and a mapping by control point, all
// fall back to material 0.
TEST_F(Writer3dsMeshTest, BadIndicesAreWrittenAndReadBack)
{
    const struct
    {
        const char* name;
        int mapping;
        std::vector<int> materials;
    } cases[] = {
        {"Outside", Element::eByPolygon, {7}},
        {"Minus", Element::eByPolygon, {-3}},
        {"Short", Element::eByPolygon, {}},
        {"Corner", Element::eByVertice, {0, 0}},
    };
    ZuMoxMaterial* only = Material("Only");
    ZuMoxTexture* texture = Texture("T", "t.png");
    for (const auto& c : cases) {
        ZuMoxMesh* mesh = Quad(c.name);
        objtest::SetMaterials(mesh, c.mapping, {only}, c.materials);
        // Index 4 is outside the single texture, so the faces have no texture. That is why the
        // groups below carry the plain name "Only" and not a combined one.
        objtest::SetTextures(mesh, Element::eByPolygon, {texture}, {4});
    }
    ZuMoxMesh* direct = Quad("Direct");
    objtest::SetMaterials(direct, Element::eAllSame, {Material("Other")}, {0});
    // Only the reference mode changes; the index array set above stays in place. The group must
    // still get the mesh's one material.
    direct->GetLayer(0)->GetMaterials()->SetReferenceMode(Element::eDirect);
    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;
    for (const char* name : {"Outside", "Minus", "Short", "Corner"}) {
        const sb3ds::Mesh* m = w.file.Mesh(name);
        ASSERT_EQ(m->groups.size(), 1u) << name;
        EXPECT_EQ(S(m->groups[0].name), "Only") << name;
    }
    EXPECT_EQ(S(w.file.Mesh("Direct")->groups.at(0).name), "Other");

    // The file is read with a manager of its own, apart from the scene that was written, to show
    // that the library's reader accepts what came from the bad indices.
    fmt::ZuMoxSdkManager* manager = fmt::ZuMoxSdkManager::Create();
    fmt::ZuMoxReader3DS reader(manager);
    ASSERT_TRUE(reader.FileOpen(PathOf("out.3ds").c_str()));
    fmt::ZuStreamOptions* options = reader.GetReadOptions(false);
    EXPECT_TRUE(reader.Read(manager->CreateSceneContainer(), options));
    options->Destroy();
    delete manager;
}

// Maps and texture files

TEST_F(Writer3dsMeshTest, MapNamesPlacementAndStrength)
{
    auto writer = WriterInto(m_dir().Path(""));
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    mesh->AddMaterial(Material("Mat"), 0);
    // Textures are numbered by the order of these calls, so the numbers at the ends of the lines
    // below are the ones passed to build. Inserting a texture in the middle shifts the expected
    // names.
    auto texture = [&](const char* file, double su, double sv, double tu, double tv, double r) {
        ZuMoxTexture* t = Texture("T", file);
        t->SetScaleUV(su, sv);
        t->SetTranslationUV(tu, tv);
        t->SetRotationUVW(0, 0, r);
        mesh->AddTexture(t, 0);
        return t;
    };
    texture("dir/a.png", 2, 2, 0, 0, 0);                                    // 0
    texture("/some/long/folder/wood.png", 1, 1, 0, 0, 0)->SetWrapMode(1, 1);  // 1
    texture("/x/averyveryverylongname.png", 1, 1, 0, 0, 0);                 // 2
    ZuMoxTexture* blended = texture("b.png", 2, 2, 0, 0, 0);                  // 3
    blended->SetDefaultAlpha(0.8);
    blended->SetBlendMode(1);
    texture("r.png", 2, 0.5, 0.1, 0.2, 30);                                  // 4
    // BuildMaterial hands over a material that the caller must release. The copy lets the checks
    // run after that.
    auto build = [&](int t1, int t2) {
        sb3ds::Material* m = writer->BuildMaterial(mesh, 0, t1, t2);
        sb3ds::Material copy = *m;
        sb3ds::ReleaseMaterial(&m);
        return copy;
    };
    const sb3ds::Material scaled = build(0, 3);
    EXPECT_EQ(S(scaled.name), "0.Mat0T0T3");
    EXPECT_EQ(S(scaled.maps[0].fileName), "dir/a.png");
    // With scale 2 and no translation, -(0 - 0.5) / 2 is 0.25. Taking off 0.5 gives -0.25 for U,
    // and V has its sign turned to 0.25.
    EXPECT_FLOAT_EQ(scaled.maps[0].uOffset, -0.25f);
    EXPECT_FLOAT_EQ(scaled.maps[0].vOffset, 0.25f);
    EXPECT_FLOAT_EQ(scaled.maps[1].uOffset, -0.25f);
    EXPECT_FLOAT_EQ(scaled.maps[1].vOffset, 0.25f);
    EXPECT_FLOAT_EQ(scaled.maps[0].uScale, 2);
    EXPECT_FLOAT_EQ(scaled.maps[0].strength, 1);
    // Default alpha 0.8 with blend mode 1 is written as strength 0.4, while the first map, which
    // sets neither, has strength 1.
    EXPECT_FLOAT_EQ(scaled.maps[1].strength, 0.4f);
    EXPECT_EQ(scaled.maps[0].tiling, sb3ds::TilingTile);

    const std::string before = Status(*writer);
    const sb3ds::Material longNames = build(1, 2);
    // A long path is cut to its last part. The short "dir/a.png" above kept its folder, and a last
    // part that is itself too long becomes "Tex" plus the texture index, with a warning.
    EXPECT_EQ(S(longNames.maps[0].fileName), "wood.png");
    EXPECT_EQ(longNames.maps[0].tiling, sb3ds::TilingDecal);
    EXPECT_EQ(S(longNames.maps[1].fileName), "Tex2");
    const std::string warning =
        "Texture name file: \"averyveryverylongname.png\" is too long.\nChange manually texture name: \"Tex2\" in "
        "material \"0.Mat0T1T2\" by \"/x/averyveryverylongname.png\" for proper work\n\n";
    // The search starts where the earlier text ended, so only a warning added by this build
    // counts.
    EXPECT_NE(Status(*writer).find(warning, before.size()), std::string::npos) << Status(*writer);

    // Turned: the literal formula, rotated about Z by -r.
    const sb3ds::Material turned = build(4, 5);
    // Here px is 0.2 and py is 0.6. Turned by -30 degrees they become about 0.473 and 0.420, so
    // the offsets are about -0.027 for U and 0.080 for V.
    const double r = 30 * M_PI / 180, px = -(0.1 - 0.5) / 2, py = -(0.2 - 0.5) / 0.5;
    const double x = px * std::cos(-r) - py * std::sin(-r), y = px * std::sin(-r) + py * std::cos(-r);
    EXPECT_EQ(S(turned.name), "0.Mat0Tex4");
    EXPECT_NEAR(turned.maps[0].uOffset, x - 0.5, 1e-6);
    EXPECT_NEAR(turned.maps[0].vOffset, -(y - 0.5), 1e-6);
    EXPECT_FLOAT_EQ(turned.maps[0].rotation, -30);
    EXPECT_TRUE(S(turned.maps[1].fileName).empty());
}

TEST_F(Writer3dsMeshTest, TextureChoiceAndSurfaceFields)
{
    auto writer = WriterInto(m_dir().Path(""));
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    ZuMoxMaterial* material = Material("Surface");
    material->SetSpecular(ZugeRGBVector(0.2, 0.4, 0.6));
    material->SetEmissive(ZugeRGBVector(0.3, 0.3, 0.9));
    material->SetShininess(0.5);
    material->SetOpacity(0.75);
    mesh->AddMaterial(material, 0);
    ZuMoxTexture* bump = Texture("Bump", "bump.png");
    bump->SetTextureUse(ZuMoxTexture::eBumpNormalMap);
    ZuMoxTexture* planar = Texture("Planar", "planar.png");
    planar->SetMappingType(ZuMoxTexture::eMappingPlanar);
    ZuMoxTexture* good = Texture("Good", "good.png");
    ZuMoxTexture* nameless = Texture("Nameless", "");
    // This order fixes the indices used in the cases: 0 bump, 1 planar, 2 good, 3 without a file.
    // Index 4 is outside the list and means no texture.
    for (ZuMoxTexture* t : {bump, planar, good, nameless})
        mesh->AddTexture(t, 0);
    const struct
    {
        int t1, t2;
        const char* name;
        const char* map0;
        const char* map1;
    } cases[] = {
        {0, 4, "Surface", "", ""},               // a bump map gives none
        {1, 4, "Surface", "", ""},               // so does a planar one
        {0, 2, "0.Mat0T0T2", "good.png", "good.png"},  // the second stands in for the first
        {3, 2, "Surface", "", ""},               // a first without a file: no map at all
        {2, 3, "0.Mat0Tex2", "good.png", ""},
    };
    for (const auto& c : cases) {
        sb3ds::Material* m = writer->BuildMaterial(mesh, 0, c.t1, c.t2);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(S(m->name), c.name) << c.t1 << " " << c.t2;
        EXPECT_EQ(S(m->maps[0].fileName), c.map0) << c.t1 << " " << c.t2;
        EXPECT_EQ(S(m->maps[1].fileName), c.map1) << c.t1 << " " << c.t2;
        EXPECT_NEAR(m->diffuse.r, 0.5, 1e-6);
        EXPECT_NEAR(m->specular.b, 0.6, 1e-6);
        EXPECT_NEAR(m->shininess, 0.25, 1e-6);
        EXPECT_NEAR(m->shininessStrength, 0.3, 1e-6);
        // Transparency is the complement of opacity, 1 - 0.75. Self-illumination is the mean of
        // the emissive colour: (0.3 + 0.3 + 0.9) / 3 is 0.5.
        EXPECT_NEAR(m->transparency, 0.25, 1e-6);
        EXPECT_NEAR(m->selfIllumination, 0.5, 1e-6);
        EXPECT_TRUE(m->twoSided);
        sb3ds::ReleaseMaterial(&m);
    }
}

TEST_F(Writer3dsMeshTest, TextureFilesAreCopiedBesideTheOutput)
{
    ASSERT_TRUE(MakeDir("src") && MakeDir("out"));
    // Larger than a 64 KiB block, so a copy that stopped after one such block would show, and well
    // above the size limit set at the end of the test.
    const std::string image(70000, 'x');
    m_dir().WriteBytes("src/tex.png", image);
    // Both contents are nine bytes long, so comparing sizes would not tell the two files apart;
    // the warning below depends on their bytes.
    m_dir().WriteBytes("src/other.png", "new bytes");
    m_dir().WriteBytes("out/other.png", "old bytes");
    auto writer = WriterInto(m_dir().Path("out"));
    const std::string source = m_dir().Path("src/tex.png");
    EXPECT_TRUE(writer->CopyTextureFile(source.c_str()));
    EXPECT_EQ(m_dir().ReadBytes("out/tex.png"), image);
    // The copy is already there with the same bytes, which counts as success and adds no message.
    EXPECT_TRUE(writer->CopyTextureFile(source.c_str()));
    EXPECT_EQ(Status(*writer), "");

    // An existing file is never replaced, but a different one is told.
    EXPECT_TRUE(writer->CopyTextureFile(m_dir().Path("src/other.png").c_str()));
    EXPECT_EQ(m_dir().ReadBytes("out/other.png"), "old bytes");
    EXPECT_EQ(Status(*writer), "Texture file \"" + Destination("out/other.png") + "\" exists and differs from \"" +
                                   m_dir().Path("src/other.png") + "\"; it was not replaced.\n");
    writer->ClearStatusText();

    EXPECT_FALSE(writer->CopyTextureFile(m_dir().Path("src/gone.png").c_str()));
    EXPECT_EQ(Status(*writer), "Unable to locate texture file \"" + m_dir().Path("src/gone.png") + "\".\n");
    writer->ClearStatusText();

    // A last part of "." or ".." names a folder: nothing is made of it.
    for (const char* last : {"/.", "/.."}) {
        const std::string folder = m_dir().Path("src") + last;
        EXPECT_FALSE(writer->CopyTextureFile(folder.c_str())) << folder;
        EXPECT_EQ(Status(*writer), "Unable to locate texture file \"" + folder + "\".\n");
        writer->ClearStatusText();
    }

    // A dangling link at the destination is not followed.
    m_dir().WriteBytes("src/linked.png", "bytes");
    // The link's target does not exist, so a plain open for writing would create elsewhere.png
    // outside the output folder. The copy has to fail and leave that path absent.
    ASSERT_EQ(symlink(m_dir().Path("elsewhere.png").c_str(), m_dir().Path("out/linked.png").c_str()), 0);
    EXPECT_FALSE(writer->CopyTextureFile(m_dir().Path("src/linked.png").c_str()));
    EXPECT_FALSE(m_dir().Exists("elsewhere.png"));
    EXPECT_EQ(Status(*writer), "Error writing texture file \"" + Destination("out/linked.png") + "\".\n");
    writer->ClearStatusText();

    // A write that fails leaves no partial file.
    ASSERT_TRUE(MakeDir("out/sub"));
    // A new, empty folder is needed: "out" already holds an identical tex.png, so a copy there
    // would succeed without writing anything.
    auto big = WriterInto(m_dir().Path("out/sub"));
    {
        // The limit lives only inside this block, so the checks after it run without it. The image
        // of 70,000 bytes cannot fit into 1000, and the write breaks off partway.
        FileSizeLimit limit(1000);
        EXPECT_FALSE(big->CopyTextureFile(source.c_str()));
    }
    EXPECT_FALSE(m_dir().Exists("out/sub/tex.png"));
    EXPECT_EQ(Status(*big), "Error writing texture file \"" + Destination("out/sub/tex.png") + "\".\n");
}

TEST_F(Writer3dsMeshTest, AnOutputWithoutFolderCopiesIntoTheCurrentOne)
{
    m_dir().WriteBytes("tex.png", "image");
    ASSERT_TRUE(MakeDir("here"));
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(m_dir().Path("here").c_str()), 0);
    ZuMoxWriter3DS writer(m_manager);
    // The current folder belongs to the whole process, so results are kept in variables and
    // checked only after the old folder is restored. An ASSERT here could return early and leave
    // later tests in the wrong place.
    const bool created = writer.FileCreate("plain.3ds");
    const bool copied = writer.CopyTextureFile(m_dir().Path("tex.png").c_str());
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_TRUE(created);
    EXPECT_TRUE(copied) << Status(writer);
    EXPECT_EQ(m_dir().ReadBytes("here/tex.png"), "image");
}

// Meshes beyond the format's counts

TEST_F(Writer3dsMeshTest, BigMeshesAreWrittenAsSeveralObjects)
{
    // A grid of 241 x 151 points, 72,000 triangles, two materials by
    // polygon and UVs by control point.
    constexpr int kColumns = 240, kRows = 150;
    std::vector<ZugeTVector> points;
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kColumns; ++c)
            points.emplace_back(c, r, (c * r) % 7);
    std::vector<std::vector<int>> quads;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // Rows are 241 points wide, so the point above a is a + 241 and its right neighbour a
            // + 242, which are kColumns + 1 and kColumns + 2. The four corners run around the
            // square.
            const int a = r * (kColumns + 1) + c;
            quads.push_back({a, a + 1, a + kColumns + 2, a + kColumns + 1});
        }
    ZuMoxNode* node = nullptr;
    ZuMoxMesh* mesh = MeshNode("Grid", points, quads, nullptr, &node);
    std::vector<int> materials;
    // Every third quad, starting with quad 0, uses material 1, so both materials are spread over
    // the whole grid and occur in both pieces.
    for (size_t q = 0; q < quads.size(); ++q)
        materials.push_back(int(q % 3 == 0));
    objtest::SetMaterials(mesh, Element::eByPolygon, {Material("Even"), Material("Odd")}, materials);
    objtest::SetTextures(mesh, Element::eAllSame, {Texture("T", "t.png")}, {0});
    std::vector<ZugeTVector2> uvs;
    for (const ZugeTVector& p : points)
        uvs.emplace_back(p[0] / kColumns, p[1] / kRows);
    objtest::SetUVs(mesh, Element::eByVertice, uvs);
    node->SetLocalTranslation(ZugeTVector(0, 0, 1));
    Triangle("Child", node);

    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;
    const int vertices = int(points.size()), faces = 2 * kColumns * kRows;
    std::set<std::string> names;
    using Triangle = std::tuple<std::array<float, 3>, std::array<float, 3>, std::array<float, 3>, std::string>;
    std::vector<Triangle> written;
    int pieces = 0;
    for (const sb3ds::Mesh& m : w.file.meshes) {
        if (S(m.name) == "Child")
            continue;
        ++pieces;
        names.insert(S(m.name));
        EXPECT_LE(m.vertices.size(), 65535u);
        EXPECT_LE(m.faces.size(), 65535u);
        // Turns the groups around into one name per face. A face that no group lists keeps an
        // empty name and fails the comparison with the expected triangles.
        std::vector<std::string> material(m.faces.size());
        for (const sb3ds::MaterialGroup& g : m.groups)
            for (std::uint16_t f : g.faces)
                material[f] = S(g.name);
        for (size_t f = 0; f < m.faces.size(); ++f) {
            EXPECT_EQ(m.smoothing[f], 1u);
            auto corner = [&](int v) {
                return std::array<float, 3>{m.vertices[size_t(v)].x, m.vertices[size_t(v)].y,
                                            m.textureVertices[size_t(v)].u};
            };
            written.emplace_back(corner(m.faces[f].a), corner(m.faces[f].b), corner(m.faces[f].c), material[f]);
        }
        // Every piece moves as the node does.
        const sb3ds::ObjectNode* keys = w.file.Node(S(m.name));
        ASSERT_NE(keys, nullptr) << S(m.name);
        EXPECT_EQ(keys->position.values.at(0), (sb3ds::Vec3{0, -1, 0}));
    }
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(names.size(), size_t(pieces));
    // One piece keeps the node's own name. The child is attached to that one, as its parent entry
    // shows.
    EXPECT_TRUE(names.count("Grid"));
    EXPECT_EQ(S(w.file.Node("Child")->parent), "Grid");

    // The test's own triangles of the grid.
    std::vector<Triangle> expected;
    for (size_t q = 0; q < quads.size(); ++q) {
        // The mesh number stays 1 for both pieces, so splitting a mesh does not change its
        // material names.
        const std::string material = q % 3 == 0 ? "1.Mat1Tex0" : "1.Mat0Tex0";
        auto corner = [&](int v) {
            const ZugeTVector& p = points[size_t(v)];
            // The same axis change as in the file: scene Z plus the node's move of 1, negated. The
            // heights are small whole numbers, so floats can be compared exactly.
            return std::array<float, 3>{float(p[0]), float(-(p[2] + 1)), float(uvs[size_t(v)][0])};
        };
        const std::vector<int>& v = quads[q];
        expected.emplace_back(corner(v[0]), corner(v[1]), corner(v[2]), material);
        expected.emplace_back(corner(v[2]), corner(v[3]), corner(v[0]), material);
    }
    // Splitting may change the order of triangles, so both lists are sorted first. Duplicates stay
    // in, which means a lost or doubled triangle still makes them differ.
    std::sort(written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(written == expected);
    EXPECT_NE(w.status.find("Mesh \"Grid\" has " + std::to_string(vertices) + " vertices and " +
                            std::to_string(faces) + " faces; it is written as 2 objects.\n"),
              std::string::npos)
        << w.status;

    // The reader makes a node of each piece.
    fmt::ZuMoxSdkManager* manager = fmt::ZuMoxSdkManager::Create();
    fmt::ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    fmt::ZuMoxReader3DS reader(manager);
    ASSERT_TRUE(reader.FileOpen(PathOf("out.3ds").c_str()));
    fmt::ZuStreamOptions* options = reader.GetReadOptions(false);
    EXPECT_TRUE(reader.Read(scene, options));
    options->Destroy();
    // The search goes through the whole tree, so a piece may sit at any depth; only its name has
    // to survive the reading.
    for (const std::string& name : names)
        EXPECT_NE(scene->GetRootNode()->FindChild(name.c_str(), true), nullptr) << name;
    delete manager;
}

}  // namespace
}  // namespace tdswrite
