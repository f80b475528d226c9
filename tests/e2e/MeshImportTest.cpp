// Meshes and their materials end to end: a textured cube with two
// materials by polygon, the editor's slots of a scene of 30 materials, the
// registry switches of geometry and the editor, media embedded as TIFF and
// turned back into their original format, indices outside their tables,
// and damage the read mends.
#include "ImportOptions.h"
#include "SceneFixture.h"

#include "geometry/ZuImageBuffer.h"
#include "geometry/ZuTiffImage.h"
#include "platform/hostsdk/Bitmaps.h"

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

using namespace scenefixture;

// Eight corners of a unit cube and its six faces, outward.
const std::vector<std::vector<int>> kCubeFaces = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                                  {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};

Model Cube(const std::string& name = "Cube")
{
    Model cube;
    cube.name = name;
    cube.type = "Mesh";
    cube.hasMesh = true;
    Mesh& mesh = cube.mesh;
    for (int i = 0; i < 8; ++i)
        for (int axis = 0; axis < 3; ++axis)
            mesh.vertices.push_back(((i >> axis) & 1) ? 10.0 : -10.0);
    mesh.polygonVertexIndex = PolygonIndex(kCubeFaces);
    mesh.normals.present = true;
    mesh.normals.mapping = "ByVertice";
    for (int i = 0; i < 8; ++i)
        for (int axis = 0; axis < 3; ++axis)
            mesh.normals.values.push_back(((i >> axis) & 1) ? 1.0 : -1.0);
    mesh.uvs.present = true;
    mesh.uvs.reference = "IndexToDirect";
    mesh.uvs.values = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int face = 0; face < 6; ++face)
        for (int corner : {0, 1, 2, 3})
            mesh.uvs.index.push_back(corner);
    mesh.materials.present = true;
    mesh.materials.mapping = "ByPolygon";
    mesh.materials.reference = "IndexToDirect";
    mesh.materials.index = {0, 0, 0, 1, 1, 1};
    mesh.textures.present = true;
    mesh.textures.mapping = "ByPolygon";
    mesh.textures.reference = "IndexToDirect";
    mesh.textures.index = {0, 0, -1, 0, 0, 0};
    return cube;
}

// The cube with Red on three faces, Blue on the others, the wood texture on
// all but one of Red's: scale 2, translation 0.25 and a quarter turn about
// W. Red has a host material with the texture and one without.
Scene CubeScene()
{
    Scene scene;
    scene.models = {Cube()};
    Material red, blue;
    red.name = "Red";
    red.diffuse = {1, 0, 0};
    red.emissive = {0.5, 0.25, 0.125};
    blue.name = "Blue";
    blue.diffuse = {0, 0, 1};
    blue.shininess = 0.25;
    blue.opacity = 0.75;
    scene.materials = {red, blue};
    Texture wood;
    wood.name = "Wood";
    wood.fileName = "C:\\textures\\wood.tga";
    wood.translation = {0.25, 0, 0};
    wood.rotation = {0, 0, 90};
    wood.scaling = {2, 2, 1};
    wood.alphaSource = "RGB_Intensity";
    scene.textures = {wood};
    scene.connections = {{"Material::Red", "Model::Cube"},
                         {"Material::Blue", "Model::Cube"},
                         {"Texture::Wood", "Model::Cube"}};
    return scene;
}

class MeshImportTest : public ImportStepsTest
{
protected:
    SbhostResult ImportScene(const Scene& scene, const std::vector<Option>& options = {}, bool binary = false)
    {
        std::string path = WriteSceneFile(mScratch, "scene.mox", scene, binary);
        EXPECT_FALSE(path.empty());
        return Import(path, options, {"--temp", mScratch.Path("temp")});
    }
};

// The numbers after "name " on the dump's lines that hold it, in order.
std::vector<std::string> Values(const std::string& text, const std::string& name)
{
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::size_t at = line.find(name + " ");
        if (at != std::string::npos)
            out.push_back(line.substr(at + name.size() + 1));
    }
    return out;
}

// The material numbers of the faces the dump shows.
std::vector<int> FaceMaterials(const std::string& dump)
{
    std::vector<int> out;
    std::regex face(R"(^ +\d+ \d+ \d+ \d+ group 0x[0-9a-f]+ material (\d+))");
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, face))
            out.push_back(std::stoi(match[1]));
    }
    return out;
}

TEST_F(MeshImportTest, ATexturedCubeWithTwoMaterials)
{
    SbhostResult r = ImportScene(CubeScene());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Faults(r.out), "");
    ExpectGolden(ImportPart(r.out), "mesh_cube.dump");
    // A sound file has nothing to tell.
    EXPECT_EQ(DumpSection(r.out, "log"), "log\n");
    // Faces 0 and 1 (triangles 0 to 3) are Red with wood, faces 4 and 5
    // (triangles 8 to 11) Blue with wood: list positions 0 and 2.
    EXPECT_EQ(FaceMaterials(r.out), (std::vector<int>{0, 0, 0, 0, 2, 2, 2, 2}));
    EXPECT_NE(r.out.find("multi \"CubeMtl\" subs 3"), std::string::npos);
    for (const char* name : {"\"Red_Wood\"", "\"Red\"", "\"Blue\""})
        EXPECT_NE(r.out.find(std::string("standard ") + name), std::string::npos) << name;
    // The angles in radians: a quarter turn about W.
    std::vector<std::string> placements = Values(DumpSection(r.out, "materials"), "angles");
    ASSERT_EQ(placements.size(), 1u);
    std::istringstream angles(placements[0]);
    double u = 1, v = 1, w = 0;
    angles >> u >> v >> w;
    EXPECT_EQ(u, 0);
    EXPECT_EQ(v, 0);
    EXPECT_NEAR(w, M_PI / 2, 1e-5);
}

// One triangle per material, each material by polygon: 30 host materials.
Scene ThirtyMaterials()
{
    Scene scene;
    Model fan;
    fan.name = "Fan";
    fan.type = "Mesh";
    fan.hasMesh = true;
    std::vector<std::vector<int>> triangles;
    for (int i = 0; i < 32; ++i) {
        fan.mesh.vertices.insert(fan.mesh.vertices.end(), {std::cos(i * 0.2), std::sin(i * 0.2), 0.0});
        if (i >= 2)
            triangles.push_back({0, i - 1, i});
    }
    fan.mesh.polygonVertexIndex = PolygonIndex(triangles);
    fan.mesh.materials.present = true;
    fan.mesh.materials.mapping = "ByPolygon";
    fan.mesh.materials.reference = "IndexToDirect";
    for (int i = 0; i < 30; ++i) {
        fan.mesh.materials.index.push_back(i);
        Material material;
        material.name = "M" + std::to_string(i);
        scene.materials.push_back(material);
        scene.connections.push_back({"Material::" + material.name, "Model::Fan"});
    }
    scene.models = {fan};
    return scene;
}

TEST_F(MeshImportTest, ThirtyMaterialsFillTheTwentyFourSlots)
{
    SbhostResult r = ImportScene(ThirtyMaterials());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Faults(r.out), "");
    std::vector<std::string> slots = Values(DumpSection(r.out, "materials"), "slot");
    ASSERT_EQ(slots.size(), 24u);
    for (int i = 0; i < 24; ++i)
        EXPECT_NE(slots[std::size_t(i)].find("\"M" + std::to_string(i) + "\""), std::string::npos) << slots[i];
    EXPECT_NE(r.out.find("multi \"FanMtl\" subs 30"), std::string::npos);
}

TEST_F(MeshImportTest, TheRegistrySwitchesTheEditorAndTheGeometry)
{
    struct Row
    {
        const char* label;
        Option option;
        bool mesh, materials, slots;
    } rows[] = {
        {"no editor", Flag("kImportAddMaterialToEdit", false), true, true, false},
        {"no geometry", Flag("kImportGeometries", false), false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        SbhostResult r = ImportScene(CubeScene(), {row.option});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Faults(r.out), "");
        std::string materials = DumpSection(r.out, "materials");
        EXPECT_EQ(r.out.find("triangle object") != std::string::npos, row.mesh);
        EXPECT_EQ(materials.find(" standard ") != std::string::npos, row.materials);
        EXPECT_EQ(materials.find(" slot ") != std::string::npos, row.slots);
    }
}

// A strip of four points bound to two bones, Upper on points 0 to 2 and
// Lower on 1 to 3.
Scene SkinnedStrip(const std::vector<int>& lowerPoints = {1, 2, 3})
{
    Scene scene;
    Model strip;
    strip.name = "Strip";
    strip.type = "Mesh";
    strip.hasMesh = true;
    strip.mesh.vertices = {0, 0, 0, 10, 0, 0, 20, 0, 0, 30, 0, 0};
    strip.mesh.polygonVertexIndex = PolygonIndex({{0, 1, 2}, {1, 3, 2}});
    // Bones along X at 0 and 20, each a cluster of the strip's skin.
    auto cluster = [](const std::vector<int>& points, const std::vector<double>& weights, double x) {
        return [points, weights, x](ZuMox& mox) {
            mox.WriteIntField("Version", 100);
            mox.WriteIntField("MultiLayer", 0);
            mox.WriteStringField("Mode", "Total1");
            moxtest::Ints(mox, "Indexes", points);
            moxtest::Doubles(mox, "Weights", weights);
            moxtest::Doubles(mox, "Transform", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
            moxtest::Doubles(mox, "TransformLink", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1});
        };
    };
    Model upper{"Upper", "LimbNode"};
    Model lower{"Lower", "LimbNode"};
    lower.translation = {20, 0, 0};
    scene.models = {strip, upper, lower};
    scene.objects = {{"Deformer", "Deformer::Skin Strip", "Skin",
                      [](ZuMox& mox) {
                          mox.WriteIntField("Version", 100);
                          mox.WriteIntField("MultiLayer", 0);
                          mox.WriteDoubleField("Link_DeformAcuracy", 50);
                      }},
                     {"Deformer", "SubDeformer::Cluster Upper", "Cluster", cluster({0, 1, 2}, {1.0, 0.75, 0.25}, 0)},
                     {"Deformer", "SubDeformer::Cluster Lower", "Cluster", cluster(lowerPoints, {0.25, 0.75, 1.0}, 20)}};
    scene.connections = {{"Model::Lower", "Model::Upper"},
                         {"Deformer::Skin Strip", "Model::Strip"},
                         {"SubDeformer::Cluster Upper", "Deformer::Skin Strip"},
                         {"SubDeformer::Cluster Lower", "Deformer::Skin Strip"},
                         {"Model::Upper", "SubDeformer::Cluster Upper"},
                         {"Model::Lower", "SubDeformer::Cluster Lower"}};
    return scene;
}

// Each point's weights through the envelope pass into the host's Skin.
TEST_F(MeshImportTest, ASkinnedStripTakesItsWeights)
{
    SbhostResult r = ImportScene(SkinnedStrip(), {Flag("kImportSkins", true)});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Faults(r.out), "");
    ExpectGolden(ImportPart(r.out), "mesh_skin.dump");
    std::string dumped = DumpSection(r.out, "scene");
    for (const char* weights : {"0 0:1\n", "1 0:0.75 1:0.25\n", "2 0:0.25 1:0.75\n", "3 1:1\n"})
        EXPECT_NE(dumped.find(weights), std::string::npos) << weights;
    EXPECT_NE(dumped.find("bone 1 \"Lower\""), std::string::npos);
}

// A read that mends damage by dropping a part still imports the rest
// (result 1), and warning 0 names what it dropped: in the log without
// prompts, in the warning dialog with them.
TEST_F(MeshImportTest, DamageTheReadMendedIsToldAndTheRestImports)
{
    const std::string head = "[MOX I/O Error] The following error occured while attempting to read the MOX file. "
                             "File is corrupted, dropped: ";
    Scene polygons = CubeScene();
    std::vector<std::vector<int>> faces = kCubeFaces;
    faces[1][2] = 99;
    polygons.models[0].mesh.polygonVertexIndex = PolygonIndex(faces);
    Scene cycle;
    cycle.models = {Model{"A"}, Model{"B"}};
    // A under the scene, B under A, then A under B.
    cycle.connections = {{"Model::B", "Model::A"}};
    cycle.otherConnections = {{"OO", "Model::A", "Model::B"}};
    struct Case
    {
        const char* label;
        Scene scene;
        std::string dropped;
        // What the scene still holds.
        std::vector<std::string> kept;
    } cases[] = {
        {"polygons", polygons, "the polygons of Model::Cube (a vertex index past its points)",
         {"node \"Cube\"", "vertices 8 ", "        faces 0 "}},
        {"cycle", cycle, "the connection of Model::A to Model::B (it would close a cycle)",
         {"    node \"A\"", "      node \"B\""}},
        {"skin", SkinnedStrip({1, 2, 9}), "1 of the indexes of skin clusters (past the points of their geometry)",
         {"0 0:1\n", "1 0:0.75 1:0.25\n", "2 0:0.25 1:0.75\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SbhostResult r = ImportScene(c.scene, {Flag("kImportSkins", true)});
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        EXPECT_NE(r.out.find("  result 1\n"), std::string::npos);
        EXPECT_EQ(Faults(r.out), "");
        std::string log = DumpSection(r.out, "log");
        EXPECT_NE(log.find(head + c.dropped + "\""), std::string::npos) << log;
        std::string dumped = DumpSection(r.out, "scene");
        for (const std::string& kept : c.kept)
            EXPECT_NE(dumped.find(kept), std::string::npos) << kept << "\n" << dumped;
    }

    // With prompts the warning dialog shows it, and the import stands.
    std::string path = WriteSceneFile(mScratch, "scene.mox", polygons);
    ASSERT_FALSE(path.empty());
    SbhostResult shown = Sbhost("import", {path}, {"--temp", mScratch.Path("temp")});
    ASSERT_EQ(shown.code, 0) << shown.err << shown.out;
    EXPECT_NE(shown.out.find("  result 1\n"), std::string::npos);
    std::string dialogs = DumpSection(shown.out, "dialogs");
    EXPECT_NE(dialogs.find("dialog 105"), std::string::npos) << dialogs;
    EXPECT_NE(dialogs.find("1197 group \"MOX I/O Error\""), std::string::npos) << dialogs;
    EXPECT_NE(dialogs.find("\"File is corrupted, dropped: the polygons of Model::Cube"), std::string::npos) << dialogs;
}

// The binary file an import reads is written only to append the "Summary"
// a sound file lacks: a file whose footer was cut, or whose read mended
// damage, imports and stays byte for byte as it was, and so does a sound
// one marked read-only.
TEST_F(MeshImportTest, AnImportWritesIntoASoundFileAlone)
{
    Scene polygons = CubeScene();
    std::vector<std::vector<int>> faces = kCubeFaces;
    faces[1][2] = 99;
    polygons.models[0].mesh.polygonVertexIndex = PolygonIndex(faces);
    ASSERT_FALSE(WriteSceneFile(mScratch, "sound.mox", CubeScene(), true).empty());
    ASSERT_FALSE(WriteSceneFile(mScratch, "polygons.mox", polygons, true).empty());
    const std::string sound = mScratch.ReadBytes("sound.mox");
    ASSERT_EQ(sound.find("Summary"), std::string::npos);
    struct Case
    {
        const char* label;
        std::string bytes;
        mode_t mode;
        bool grows;
    } cases[] = {
        {"sound", sound, 0644, true},
        {"its footer cut", sound.substr(0, sound.size() - 20), 0644, false},
        {"a polygon past the points", mScratch.ReadBytes("polygons.mox"), 0644, false},
        {"sound, read-only", sound, 0444, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string path = Write("import.mox", c.bytes);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        SbhostResult r = Import(path, {}, {"--temp", mScratch.Path("temp")});
        chmod(path.c_str(), 0644);
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        EXPECT_NE(r.out.find("  result 1\n"), std::string::npos);
        EXPECT_NE(r.out.find("node \"Cube\""), std::string::npos);
        std::string after = mScratch.ReadBytes("import.mox");
        if (c.grows) {
            EXPECT_EQ(after.compare(0, c.bytes.size(), c.bytes), 0);
            EXPECT_NE(after.find("Summary", c.bytes.size()), std::string::npos);
        } else
            EXPECT_EQ(after, c.bytes);
    }
}

}  // namespace

namespace {

std::string ForwardSlashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// Every file below the folder, relative to it, with its bytes.
std::map<std::string, std::string> Files(const std::string& root)
{
    std::map<std::string, std::string> out;
    if (!std::filesystem::exists(root))
        return out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            out[entry.path().string().substr(root.size() + 1)] =
                std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
    return out;
}

class EmbeddedMediaTest : public MeshImportTest
{
protected:
    // The cube textured by a video whose content is a TIFF of 2 x 2 pixels
    // with the original name given.
    Scene MediaScene(const std::string& original)
    {
        moxsdk_2005_08_beta1::ZuImageBuffer image;
        image.Init(2, 2, true, moxsdk_2005_08_beta1::ZuImageBuffer::eRGB, 3);
        for (std::size_t i = 0; i < image.GetSizeInBytes(); ++i)
            image.GetPixels()[i] = static_cast<unsigned char>(30 * i + 5);
        std::filesystem::create_directories(mScratch.Path("source"));
        EXPECT_TRUE(moxsdk_2005_08_beta1::WriteTiffImage(ZuString(mScratch.Path("source/wood.tif").c_str()), false,
                                                         &image));
        Scene scene = CubeScene();
        Video video;
        video.name = "Wood";
        video.fileName = "C:\\textures\\wood.tif";
        video.relativeName = "wood.tif";
        video.embed = mScratch.Path("source/wood.tif");
        video.originalFormat = 0;
        video.originalName = original;
        scene.videos = {video};
        scene.textures[0].fileName = video.fileName;
        scene.connections.push_back({"Video::Wood", "Texture::Wood"});
        return scene;
    }
    // The file the bitmap texture maps, with forward slashes.
    static std::string MappedFile(const std::string& dump)
    {
        std::smatch match;
        std::string materials = DumpSection(dump, "materials");
        if (!std::regex_search(materials, match, std::regex(R"(bitmap "Wood" map "([^"]*)\")")))
            return "none";
        std::string text = match[1];
        std::string name;
        const char* cursor = text.c_str();
        std::string quoted = text + "\"";
        cursor = quoted.c_str();
        return sbhost::Unquote(cursor, name) ? ForwardSlashes(name) : "bad quoting";
    }
};

TEST_F(EmbeddedMediaTest, ATiffOfATargaOriginalBecomesTheTargaAgain)
{
    SbhostResult r = ImportScene(MediaScene("C:\\textures\\wood.tga"), {}, true);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Faults(r.out), "");
    std::map<std::string, std::string> media = Files(mScratch.Path("scene.ptm"));
    ASSERT_EQ(media.size(), 1u);
    EXPECT_EQ(media.begin()->first, "wood.tga");
    EXPECT_EQ(MappedFile(r.out), mScratch.Path("scene.ptm/wood.tga"));
    // The pixels of the TIFF, read back through the host.
    BitmapInfo targa, tiff;
    targa.SetName(mScratch.Path("scene.ptm/wood.tga").c_str());
    tiff.SetName(mScratch.Path("source/wood.tif").c_str());
    int status = -1;
    Bitmap* a = TheManager->Load(&targa, &status);
    Bitmap* b = TheManager->Load(&tiff, &status);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Pixels(), b->Pixels());
}

TEST_F(EmbeddedMediaTest, HostileOriginalNamesWriteNothingOutsideTheMediaFolder)
{
    struct Row
    {
        const char* original;
        const char* converted;  // in the media folder; null: the TIFF stays
    } rows[] = {
        {"..\\..\\evil.tga", "evil.tga"},
        {"/tmp/scenebridge-e2e-evil.tga", "scenebridge-e2e-evil.tga"},
        {"..", nullptr},
        {"", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.original);
        std::filesystem::remove_all(mScratch.Path("scene.ptm"));
        Scene scene = MediaScene(row.original);
        std::map<std::string, std::string> before = Files(mScratch.Root());
        SbhostResult r = ImportScene(scene, {}, true);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Faults(r.out), "");
        std::string kept = row.converted ? row.converted : "wood.tif";
        EXPECT_EQ(MappedFile(r.out), mScratch.Path("scene.ptm/" + kept));
        std::map<std::string, std::string> after = Files(mScratch.Root());
        for (const auto& [name, bytes] : after)
            if (name.rfind("scene.ptm/", 0) == 0 || name.rfind("temp/", 0) == 0 || name == "registry" ||
                name == "scene.mox")
                before[name] = bytes;
        EXPECT_TRUE(after == before);
        std::map<std::string, std::string> media = Files(mScratch.Path("scene.ptm"));
        ASSERT_EQ(media.size(), 1u);
        EXPECT_EQ(media.begin()->first, kept);
        EXPECT_FALSE(std::filesystem::exists("/tmp/scenebridge-e2e-evil.tga"));
    }
}

// Indices outside their tables: the UVs of a face with index 50 stay as
// allocated, the material number 7 and the texture number 5 count as none,
// and the UV, material, texture and normal arrays end short.
TEST_F(MeshImportTest, IndicesOutsideTheirTablesAreLeftOut)
{
    Scene scene = CubeScene();
    Mesh& mesh = scene.models[0].mesh;
    mesh.uvs.index[8] = 50;
    mesh.uvs.index.resize(20);
    mesh.materials.index = {0, 0, 7, 1, 1};
    mesh.textures.index = {0, 0, 0, 5};
    mesh.normals.values.resize(5 * 3);
    SbhostResult r = ImportScene(scene);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("  result 1\n"), std::string::npos);
    EXPECT_EQ(Faults(r.out), "");
    ExpectGolden(ImportPart(r.out), "mesh_bad_input.dump");
    // Faces 2 (map face 4 of 50) and 5 (past the end of the UV indices)
    // have no UV corners: the map lists 12 faces, 4 of them empty.
    std::string map = r.out.substr(r.out.find("    map 1\n"));
    EXPECT_NE(map.find("faces 12 "), std::string::npos);
    // These are left out without a word; a polygon naming a point past the
    // mesh's is damage told (DamageTheReadMendedIsToldAndTheRestImports).
    EXPECT_EQ(DumpSection(r.out, "log").find("MOX I/O Error"), std::string::npos);
}

TEST_F(EmbeddedMediaTest, AnOriginalAlreadyThereIsKeptAndTheTiffUsed)
{
    std::filesystem::create_directories(mScratch.Path("scene.ptm"));
    mScratch.WriteBytes("scene.ptm/wood.tga", "the user's own");
    SbhostResult r = ImportScene(MediaScene("C:\\textures\\wood.tga"), {}, true);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Faults(r.out), "");
    EXPECT_EQ(mScratch.ReadBytes("scene.ptm/wood.tga"), "the user's own");
    EXPECT_EQ(MappedFile(r.out), mScratch.Path("scene.ptm/wood.tif"));
}

}  // namespace
