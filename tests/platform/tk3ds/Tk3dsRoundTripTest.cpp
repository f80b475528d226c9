// Records put, saved, read back and got again, and the bytes of one file.
#include "Tk3dsCompare.h"
#include "Tk3dsScenes.h"

namespace tk3dstest {
namespace {

// Sends records through the file format and back. Scenes from a table are put in one database,
// saved, loaded into another, compared and saved again, so a loss in either direction shows. A
// separate test pins the format itself: PutGolden fills a database, GoldenFile builds the expected
// bytes by hand, and the two must match. A change to a value in one of that pair needs the
// matching change in the other.
class Tk3dsRoundTrip : public Tk3dsTest
{
};

struct Scene
{
    const char* name;
    bool (*build)(Database*);
};

// 65535 is the largest count that fits the 16-bit counts of the file.
const Scene kScenes[] = {
    {"empty mesh", PutEmptyMesh},
    {"single triangle", [](Database* db) { return PutTriangle(db, "Tri"); }},
    {"65535 vertices and faces", [](Database* db) { return PutTriangle(db, "Max", 65535, 65535); }},
    {"names at their limits", PutNamesAtLimits},
    {"materials with no map, one map and two maps", PutMaterials},
    {"omni light and spot light with a projector", PutLights},
    {"cameras", [](Database* db) { return PutCameraRecord(db, "Cam") && PutCameraRecord(db, "Wide", 120); }},
    {"every node kind with targets, keys and instances", PutNodes},
    {"settings", PutSettings},
    {"all kinds together",
     [](Database* db) {
         // Lights, cameras and nodes share names such as Omni and Cam here, so a node may carry
         // the name of an object without counting as a duplicate.
         return PutSettings(db) && PutMaterials(db) && PutTriangle(db, "Tri") && PutLights(db) &&
                PutEmptyMesh(db) && PutCameraRecord(db, "Cam") && PutNodes(db);
     }},
};

TEST_F(Tk3dsRoundTrip, EveryRecordKindComesBackFieldByField)
{
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        NewDatabase written, read;
        ASSERT_TRUE(scene.build(written));
        std::string bytes = Save(written);
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(Load(bytes, read));
        ExpectSameRecords(written, read);
        // What was read saves to the same bytes.
        EXPECT_TRUE(Save(read, "again.3ds") == bytes);
        EXPECT_EQ(GetErrorCount(), 0);
    }
}

TEST_F(Tk3dsRoundTrip, AFileReadReplacesWhatTheDatabaseHeld)
{
    NewDatabase first, second;
    // The two databases hold different kinds, so a mesh count of 0 after the load proves that the
    // old content went and was not merged with the new.
    ASSERT_TRUE(PutTriangle(first, "Tri") && PutLights(second));
    std::string bytes = Save(second);
    ASSERT_TRUE(Load(bytes, first));
    EXPECT_EQ(GetMeshCount(first), 0);
    EXPECT_EQ(GetSpotLightCount(first), 1);
    // Its names are taken again.
    Held<Light> light;
    ASSERT_TRUE(InitOmniLight(light.Slot()));
    light->name = "Omni";
    EXPECT_FALSE(PutOmniLight(first, light.Get()));
    EXPECT_ONLY_ERROR(ErrorDuplicateName, "Duplicate object name: Omni");
}

// The file the golden database saves to, spelled out chunk by chunk.
std::string GoldenFile()
{
    // Diffuse 1, 0.5, 0 as bytes: 0.5 * 255 is 127.5, rounded up to 128.
    std::string rgb = std::string{char(255), char(128), char(0)};
    std::string black(3, '\0');
    auto byteColors = [](std::uint16_t id, const std::string& bytes) {
        return Chunk(id, Chunk(0x0011, bytes) + Chunk(0x0012, bytes));
    };
    auto percent = [](std::uint16_t id, int value) { return Chunk(id, Chunk(0x0030, U16(std::uint16_t(value)))); };
    // One key: frame 0, flags 7, then a float for each flag bit set. 7 sets three bits, so three
    // floats stand before the value.
    auto tcbKey = [](const std::string& value) { return U32(0) + U16(7) + Floats({0, 0, 0}) + value; };
    auto track = [&](std::uint16_t id, const std::string& value) {
        return Chunk(id, U16(0) + std::string(8, '\0') + U32(1) + tcbKey(value));
    };
    // Fractions become whole percentages: 0.25 gives 25 and 0.333 gives 33. The two-sided flag is
    // a chunk with no content. The first map keeps default scale, offset and rotation, so no
    // chunks for them appear; the second has a u scale of 2, which brings the v scale of 1 along,
    // and a rotation, but still no offsets.
    std::string material = Chunk(
        0xAFFF, Chunk(0xA000, Str("Wood")) + byteColors(0xA010, black) + byteColors(0xA020, rgb) +
                    byteColors(0xA030, std::string{char(51), char(51), char(51)}) + percent(0xA040, 25) +
                    percent(0xA041, 15) + percent(0xA050, 0) + percent(0xA084, 33) + Chunk(0xA081) +
                    Chunk(0xA200, Chunk(0x0030, U16(100)) + Chunk(0xA300, Str("wood.tga")) + Chunk(0xA351, U16(0))) +
                    Chunk(0xA33A, Chunk(0x0030, U16(50)) + Chunk(0xA300, Str("bump.tga")) +
                                      Chunk(0xA351, U16(0x11)) + Chunk(0xA354, F32(2)) + Chunk(0xA356, F32(1)) +
                                      Chunk(0xA35C, F32(-90))));
    std::string faces = U16(1) + U16(0) + U16(1) + U16(2) + U16(7) + Chunk(0x4130, Str("Wood") + U16(1) + U16(0)) +
                        Chunk(0x4150, U32(1));
    std::string mesh =
        Chunk(0x4000, Str("Tri") +
                          Chunk(0x4100, Chunk(0x4110, U16(3) + Floats({0, 0, 0, 1, 0, 0, 0, 1, 0})) +
                                            Chunk(0x4111, U16(3) + U16(0) + U16(0) + U16(0)) +
                                            Chunk(0x4140, U16(3) + Floats({0, 0, 1, 0, 0, 1})) +
                                            Chunk(0x4160, Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})) +
                                            Chunk(0x4120, faces)) +
                          Chunk(0x4014));
    std::string light = Chunk(0x4000, Str("Lamp") + Chunk(0x4600, Floats({1, 2, 3}) + Chunk(0x0010, Floats({1, 1, 1})) +
                                                                      Chunk(0x465B, F32(1))));
    // The last float of the first run is not the angle itself but 2400 / 60 = 40. The planes, 10
    // and 1000, are the values from InitCamera, which PutGolden leaves alone.
    std::string camera = Chunk(0x4000, Str("Cam") + Chunk(0x4700, Floats({0, -10, 0, 0, 0, 0, 0, 40}) +
                                                                      Chunk(0x4720, Floats({10, 1000}))));
    std::string meshData = Chunk(0x3D3E, U32(3)) + material + Chunk(0x0100, F32(0.5f)) + Chunk(0x1400, F32(1)) +
                           Chunk(0x1420, U16(500)) + Chunk(0x1450, F32(3)) + Chunk(0x1460, F32(3)) +
                           Chunk(0x1500, Floats({0, 0, 0})) + Chunk(0x1200, Chunk(0x0010, Floats({0, 0, 0}))) +
                           Chunk(0x2100, Chunk(0x0010, Floats({0.5f, 0.25f, 0}))) + mesh + light + camera;
    // 0xFFFF stands in the parent's place, as the node has none. A rotation is written angle
    // first, then axis: 0 and -1, 0, 0.
    std::string node = Chunk(
        0xB002, Chunk(0xB030, U16(0)) + Chunk(0xB010, Str("Tri") + U16(0) + U16(0) + U16(0xFFFF)) +
                    Chunk(0xB013, Floats({0, 0, 0})) + track(0xB020, Floats({1, -3, 2})) +
                    track(0xB021, Floats({0, -1, 0, 0})) + track(0xB022, Floats({1, 1, 1})));
    // The segment runs 0 to 100 although the record's own segment still says 0 to 30: with its
    // first member false, the animation length is written as the end.
    std::string keyframer = Chunk(0xB00A, U16(5) + Str("") + U32(100)) + Chunk(0xB008, U32(0) + U32(100)) +
                            Chunk(0xB009, U32(0)) + node;
    return Chunk(0x4D4D, Chunk(0x0002, U32(3)) + Chunk(0x3D3D, meshData) + Chunk(0xB000, keyframer));
}

bool PutGolden(Database* db)
{
    Held<MeshSettings> settings;
    Held<KfSettings> kf;
    Held<Material> material;
    Held<Mesh> mesh;
    Held<Light> light;
    Held<Camera> camera;
    Held<ObjectNode> node;
    // The node asks for one key in its position, rotation and scale tracks, so keys[0] and
    // values[0] exist when they are set below.
    if (!InitMeshSettings(settings.Slot()) || !InitKfSettings(kf.Slot()) || !InitMaterial(material.Slot()) ||
        !InitMesh(mesh.Slot(), 3, 1, MeshAllArrays) || !InitOmniLight(light.Slot()) || !InitCamera(camera.Slot()) ||
        !InitObjectNode(node.Slot(), 1, 1, 1, 0, 0))
        return false;
    settings->masterScale = 0.5f;
    settings->shadowMapSize = 500;
    settings->rayTraceBias = 3;
    settings->ambient = Rgb{0.5f, 0.25f, 0};
    kf->animationLength = 100;
    material->name = "Wood";
    material->diffuse = Rgb{1, 0.5f, 0};
    material->specular = Rgb{0.2f, 0.2f, 0.2f};
    material->shininess = 0.25f;
    material->shininessStrength = 0.15f;
    material->selfIllumination = 0.333f;
    material->twoSided = true;
    material->maps[0].fileName = "wood.tga";
    material->maps[0].strength = 1;
    material->maps[1].fileName = "bump.tga";
    material->maps[1].strength = 0.5f;
    material->maps[1].tiling = TilingDecal;
    material->maps[1].uScale = 2;
    material->maps[1].rotation = -90;
    mesh->name = "Tri";
    mesh->vertices = {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}};
    mesh->textureVertices = {Uv{0, 0}, Uv{1, 0}, Uv{0, 1}};
    mesh->faces[0] = Face{0, 1, 2, 7};
    mesh->smoothing[0] = 1;
    // The count comes before InitMeshArrays, which sizes the groups by it. InitGroupFaces then
    // gives the group one entry, whose initial 0 already means face 0.
    mesh->groupCount = 1;
    mesh->fastDisplay = true;
    if (!InitMeshArrays(mesh.Get(), MeshMaterialGroups) || !InitGroupFaces(mesh.Get(), 0, 1))
        return false;
    mesh->groups[0].name = "Wood";
    light->name = "Lamp";
    light->position = Vec3{1, 2, 3};
    camera->name = "Cam";
    camera->position = Vec3{0, -10, 0};
    camera->target = Vec3{0, 0, 0};
    camera->fieldOfView = 60;
    node->name = "Tri";
    node->position.keys[0].flags = 7;
    node->position.values[0] = Vec3{1, -3, 2};
    node->rotation.keys[0].flags = 7;
    node->rotation.values[0] = RotationKey{0, Vec3{-1, 0, 0}};
    node->scale.keys[0].flags = 7;
    node->scale.values[0] = Vec3{1, 1, 1};
    return PutMeshSettings(db, settings.Get()) && PutKfSettings(db, kf.Get()) && PutMaterial(db, material.Get()) &&
           PutMesh(db, mesh.Get()) && PutOmniLight(db, light.Get()) && PutCamera(db, camera.Get()) &&
           PutObjectNode(db, node.Get());
}

TEST_F(Tk3dsRoundTrip, GoldenBytes)
{
    NewDatabase db;
    ASSERT_TRUE(PutGolden(db));
    std::string bytes = Save(db);
    std::string golden = GoldenFile();
    // Sizes must agree first, or the loop could read past the end of the shorter string.
    ASSERT_EQ(bytes.size(), golden.size());
    // Stops at the first difference and names its offset; the casts make the bytes print as
    // numbers from 0 to 255.
    for (std::size_t i = 0; i < golden.size(); ++i)
        ASSERT_EQ(int(std::uint8_t(bytes[i])), int(std::uint8_t(golden[i]))) << "byte " << i;
}

}  // namespace
}  // namespace tk3dstest
