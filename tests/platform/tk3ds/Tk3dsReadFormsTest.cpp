// The forms the reader accepts, from hand-made chunks, and what the writer
// makes of values the format cannot hold.
#include "Tk3dsCompare.h"
#include "Tk3dsScenes.h"

#include <cmath>
#include <limits>

namespace tk3dstest {
namespace {

// Covers the choices the reader makes when a file says something in several ways, twice, oddly or
// with unknown chunks in between, and the values the writer falls back to when a number does not
// fit. Most tests build a file from raw chunks, load it and compare single fields; the clamping
// test instead puts records, saves and reads them back. Two rules recur: the first of equal chunks
// wins, and an unusable value becomes a fixed default instead of an error.
class Tk3dsReadForms : public Tk3dsTest
{
protected:
    // The first material of a file holding one material of these chunks.
    Material ReadMaterial(const std::string& chunks)
    {
        NewDatabase db;
        Held<Material> material;
        EXPECT_TRUE(Load(File3ds(Chunk(0xAFFF, Chunk(0xA000, Str("M")) + chunks)), db));
        EXPECT_TRUE(GetMaterial(db, 0, material.Slot()));
        // The checks above are EXPECT because ASSERT cannot be used in a function that returns a
        // value. If the get failed there may be no record, and a default material stands in for a
        // null dereference.
        return material.Get() ? *material : Material();
    }
};

// The values go through char, so 255 becomes the byte 0xFF. The braces build a string of exactly
// these three characters, zeros included.
std::string Bytes3(int r, int g, int b)
{
    return std::string{char(r), char(g), char(b)};
}

TEST_F(Tk3dsReadForms, ColourChunksAloneAndTogether)
{
    const std::string f = Chunk(0x0010, Floats({0.1f, 0.2f, 0.3f}));
    const std::string b = Chunk(0x0011, Bytes3(51, 102, 255));
    const std::string lb = Chunk(0x0012, Bytes3(0, 0, 255));
    const std::string lf = Chunk(0x0013, Floats({0.7f, 0.8f, 0.9f}));
    // The four colours all differ, so the result shows which chunk was used. The 24-bit values are
    // divided by 255: 51 gives 0.2 and 102 gives 0.4.
    const Rgb fRgb{0.1f, 0.2f, 0.3f}, bRgb{0.2f, 0.4f, 1.0f}, lbRgb{0, 0, 1}, lfRgb{0.7f, 0.8f, 0.9f};
    struct Case
    {
        const char* name;
        std::string chunks;
        Rgb expected;
    };
    // Two rules decide: a plain colour beats a linear one in either order, and within each group
    // the first chunk wins. So lf + f gives f although it comes second, while lb + lf gives lb.
    const Case cases[] = {
        {"float", f, fRgb},
        {"24-bit", b, bRgb},
        {"linear 24-bit", lb, lbRgb},
        {"linear float", lf, lfRgb},
        {"linear before plain", lf + f, fRgb},
        {"24-bit then its linear copy", b + lb, bRgb},
        {"linear 24-bit then 24-bit", lb + b, bRgb},
        {"two plain forms: the first", b + f, bRgb},
        {"two linear forms: the first", lb + lf, lbRgb},
        {"none", "", Rgb{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Material material = ReadMaterial(Chunk(0xA020, c.chunks));
        EXPECT_EQ(material.diffuse, c.expected);
        // The same forms hold for lights, the background and the ambient light.
        NewDatabase db;
        // The light's position comes first as bare floats; the colour chunks follow it.
        std::string light = Chunk(0x4000, Str("L") + Chunk(0x4600, Floats({0, 0, 0}) + c.chunks));
        ASSERT_TRUE(Load(File3ds(Chunk(0x1200, c.chunks) + Chunk(0x2100, c.chunks) + light), db));
        Held<Light> omni;
        Held<Background> background;
        Held<MeshSettings> settings;
        ASSERT_TRUE(GetOmniLight(db, 0, omni.Slot()) && GetBackground(db, background.Slot()) &&
                    GetMeshSettings(db, settings.Slot()));
        // A light without a colour chunk stays white, where the other users of these chunks get
        // the default Rgb.
        EXPECT_EQ(omni->color, (c.chunks.empty() ? Rgb{1, 1, 1} : c.expected));
        EXPECT_EQ(background->solid, c.expected);
        EXPECT_EQ(settings->ambient, c.expected);
    }
}

TEST_F(Tk3dsReadForms, PercentagesAndTilingFlags)
{
    struct PercentCase
    {
        std::string chunks;
        float expected;
    };
    // Chunk 0x0030 holds a signed 16-bit percentage and 0x0031 a float. -20 is stored as 65516 and
    // has to come back as -0.2. When both are present the first one wins, whichever form it has.
    const PercentCase percents[] = {
        {Chunk(0x0030, U16(50)), 0.5f},
        {Chunk(0x0030, U16(std::uint16_t(-20))), -0.2f},
        {Chunk(0x0031, F32(25)), 0.25f},
        {Chunk(0x0031, F32(12.5f)) + Chunk(0x0030, U16(90)), 0.125f},
        {Chunk(0x0030, U16(90)) + Chunk(0x0031, F32(12.5f)), 0.9f},
    };
    for (const PercentCase& c : percents) {
        // The same chunks serve as shininess and as map strength, so both must go by one rule.
        Material material = ReadMaterial(Chunk(0xA040, c.chunks) + Chunk(0xA200, c.chunks + Chunk(0xA300, Str("t"))));
        EXPECT_FLOAT_EQ(material.shininess, c.expected);
        EXPECT_FLOAT_EQ(material.maps[0].strength, c.expected);
    }
    // Bit 0x10 means decal and outranks bit 0x01, so 0x11 is a decal too. Other bits, such as
    // 0x08, leave the map tiled.
    const std::pair<std::uint16_t, int> tilings[] = {
        {0x00, TilingTile}, {0x01, TilingBoth}, {0x10, TilingDecal}, {0x11, TilingDecal}, {0x08, TilingTile}};
    for (const auto& [flags, kind] : tilings) {
        Material material = ReadMaterial(Chunk(0xA33A, Chunk(0xA300, Str("t")) + Chunk(0xA351, U16(flags))));
        EXPECT_EQ(material.maps[1].tiling, kind) << flags;
    }
}

TEST_F(Tk3dsReadForms, LensesWithoutAFieldOfViewReadAs45Degrees)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The angle is 2400 divided by the lens, so 50 gives 48 degrees. For 1e-40 the quotient
    // exceeds the float range and becomes infinite, which is why checking the lens for zero would
    // not be enough.
    const std::pair<float, float> cases[] = {
        {50, 48}, {2400, 1}, {0, 45}, {-10, 45}, {nan, 45}, {inf, 45}, {1e-40f, 45},
    };
    for (const auto& [lens, fov] : cases) {
        NewDatabase db;
        std::string camera = Chunk(0x4000, Str("C") + Chunk(0x4700, Floats({0, 0, 0, 1, 1, 1, 0, lens})));
        ASSERT_TRUE(Load(File3ds(camera), db));
        Held<Camera> got;
        ASSERT_TRUE(GetCamera(db, 0, got.Slot()));
        EXPECT_EQ(got->fieldOfView, fov) << lens;
    }
}

TEST_F(Tk3dsReadForms, WrittenValuesTheFormatCannotHoldAreClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float value;
        float percent;  // read back
        float color;
    };
    // The percentage is kept as a signed 16-bit integer: 400 would be 40000 and is cut to 32767,
    // read back as 327.67. For -0.004 the result is -0.4 percent, rounded to 0. Colours are cut to
    // the range 0 to 1 and rounded to bytes, so 0.5 becomes 127.5 and then 128. NaN becomes 0 in
    // both, since it has no nearest limit.
    const Case cases[] = {
        {0.5f, 0.5f, 128 / 255.0f}, {nan, 0, 0},          {400, 327.67f, 1},
        {-400, -327.68f, 0},        {inf, 327.67f, 1},    {-0.004f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        NewDatabase db, read;
        Held<Material> material;
        ASSERT_TRUE(InitMaterial(material.Slot()));
        material->shininess = c.value;
        material->diffuse = Rgb{c.value, c.value, c.value};
        ASSERT_TRUE(PutMaterial(db, material.Get()));
        ASSERT_TRUE(Load(Save(db), read));
        ASSERT_TRUE(GetMaterial(read, 0, material.Slot()));
        EXPECT_FLOAT_EQ(material->shininess, c.percent);
        EXPECT_FLOAT_EQ(material->diffuse.g, c.color);
    }
    // A field of view outside (0, 180) is written as the lens of 45 degrees.
    for (float fov : {0.0f, 180.0f, -5.0f, 400.0f, nan, inf, 179.0f, 1.0f}) {
        NewDatabase db, read;
        ASSERT_TRUE(PutCameraRecord(db, "C", fov));
        ASSERT_TRUE(Load(Save(db), read));
        Held<Camera> camera;
        ASSERT_TRUE(GetCamera(read, 0, camera.Slot()));
        // Both ends of the range are excluded, and NaN fails the finite test.
        float expected = std::isfinite(fov) && fov > 0 && fov < 180 ? fov : 45.0f;
        // The angle is turned into a lens and back in floats, so the tolerance scales with it:
        // 0.0001 at 1 degree and about 0.018 at 179.
        EXPECT_NEAR(camera->fieldOfView, expected, 1e-4f * expected) << fov;
    }
}

TEST_F(Tk3dsReadForms, OfDuplicatedSubChunksTheFirstWins)
{
    std::string vertices1 = Chunk(0x4110, U16(1) + Floats({1, 2, 3}));
    std::string vertices2 = Chunk(0x4110, U16(2) + Floats({4, 5, 6, 7, 8, 9}));
    // Doubles sit at two depths: two vertex lists in one mesh chunk, then a second mesh chunk and
    // a light chunk in the same object.
    std::string mesh = Chunk(0x4000, Str("Box") + Chunk(0x4100, vertices1 + vertices2) +
                                         Chunk(0x4100, vertices2) + Chunk(0x4600, Floats({0, 0, 0})));
    // The map name b competes inside the first map chunk, c from a second one; a has to beat both.
    std::string material = Chunk(0xAFFF, Chunk(0xA000, Str("First")) + Chunk(0xA000, Str("Second")) +
                                             Chunk(0xA200, Chunk(0xA300, Str("a")) + Chunk(0xA300, Str("b"))) +
                                             Chunk(0xA200, Chunk(0xA300, Str("c"))));
    std::string node = Chunk(0xB002, Chunk(0xB010, Str("N") + U16(0) + U16(0) + U16(0xFFFF)) +
                                         Chunk(0xB010, Str("M") + U16(0) + U16(0) + U16(0xFFFF)) +
                                         TrackChunk(0xB020, {{1, Floats({1, 1, 1})}}) +
                                         TrackChunk(0xB020, {{2, Floats({2, 2, 2})}}));
    NewDatabase db;
    ASSERT_TRUE(Load(File3ds(mesh + material + Chunk(0x0100, F32(2)) + Chunk(0x0100, F32(3)), node), db));
    Held<Mesh> got;
    Held<Material> gotMaterial;
    Held<ObjectNode> gotNode;
    Held<MeshSettings> settings;
    ASSERT_TRUE(GetMesh(db, 0, got.Slot()) && GetMaterial(db, 0, gotMaterial.Slot()) &&
                GetObjectNode(db, 0, gotNode.Slot()) && GetMeshSettings(db, settings.Slot()));
    EXPECT_EQ(GetMeshCount(db), 1);
    EXPECT_EQ(GetOmniLightCount(db), 0);  // a second object chunk is not read
    // Joined lists would give three vertices, and a rule that the last wins would give two.
    EXPECT_EQ(got->vertices, (Array<Vec3>{Vec3{1, 2, 3}}));
    EXPECT_EQ(gotMaterial->name, "First");
    EXPECT_EQ(gotMaterial->maps[0].fileName, "a");
    EXPECT_EQ(gotNode->name, "N");
    ASSERT_EQ(gotNode->position.Count(), 1u);
    EXPECT_EQ(gotNode->position.keys[0].frame, 1);
    EXPECT_EQ(settings->masterScale, 2.0f);
}

// A file with every kind of record, with unknown chunks at each level when asked.
std::string EveryLevel(bool unknown)
{
    // The 4 bytes of payload are too few for a chunk header, so a reader that entered an unknown
    // chunk as a container would fail instead of passing by luck. Without the flag the junk
    // vanishes entirely and the two files are otherwise equal.
    auto junk = [&](std::uint16_t id) { return unknown ? Chunk(id, "junk") : std::string(); };
    std::string track = TrackChunk(0xB020, {{0, Floats({1, 2, 3})}});
    std::string mesh =
        Chunk(0x4000, Str("Box") + junk(0x4001) +
                          Chunk(0x4100, junk(0x4101) + Chunk(0x4110, U16(1) + Floats({1, 2, 3})) +
                                            Chunk(0x4120, U16(1) + U16(0) + U16(0) + U16(0) + U16(0) + junk(0x4121) +
                                                              Chunk(0x4130, Str("M") + U16(1) + U16(0)))));
    std::string light = Chunk(0x4000, Str("Spot") + Chunk(0x4600, Floats({1, 1, 1}) + junk(0x4601) +
                                                                      Chunk(0x4610, Floats({0, 0, 0, 10, 20}) +
                                                                                        junk(0x4611) +
                                                                                        Chunk(0x4656, F32(3)))));
    std::string camera = Chunk(0x4000, Str("Cam") + Chunk(0x4700, Floats({0, 0, 0, 1, 1, 1, 0, 50}) + junk(0x4701) +
                                                                      Chunk(0x4720, Floats({1, 2}))));
    // The junk ids lie close to known ones, such as 0x0032 after 0x0031 and 0xA301 after 0xA300,
    // and come before the real value. A reader that matches ranges, or looks only at the first
    // child, fails here.
    std::string material = Chunk(
        0xAFFF, Chunk(0xA000, Str("M")) + junk(0xA001) + Chunk(0xA010, junk(0x0015) + Chunk(0x0010, Floats({1, 0, 0}))) +
                    Chunk(0xA040, junk(0x0032) + Chunk(0x0030, U16(40))) +
                    Chunk(0xA200, junk(0xA301) + Chunk(0xA300, Str("tex.tga"))));
    std::string meshData = junk(0x3D3F) + material + Chunk(0x1200, junk(0x0014) + Chunk(0x0010, Floats({0, 1, 0}))) +
                           mesh + light + camera;
    // Box has to stay the first node, because the spot names parent id 0 and no node carries an id
    // chunk. The junk and the 0xB00A chunk ahead of it take no id. The target shares the name
    // Spot, which pairs it with the node.
    std::string keyframer =
        junk(0xB00F) + Chunk(0xB00A, U16(5) + Str("") + U32(50)) +
        Chunk(0xB002, junk(0xB0FF) + Chunk(0xB010, Str("Box") + U16(0) + U16(0) + U16(0xFFFF)) + track) +
        Chunk(0xB007, Chunk(0xB010, Str("Spot") + U16(0) + U16(0) + U16(0)) + track + junk(0xB0FE)) +
        Chunk(0xB006, Chunk(0xB010, Str("Spot") + U16(0) + U16(0) + U16(0xFFFF)) + track);
    // At the top level junk stands before, between and after the two main sections, so skipping
    // must not end the scan.
    return Chunk(0x4D4D, junk(0x0003) + Chunk(0x3D3D, meshData) + junk(0x7777) + Chunk(0xB000, keyframer) + junk(0x0001));
}

TEST_F(Tk3dsReadForms, UnknownChunksAtEveryLevelAreSkipped)
{
    NewDatabase plain, withUnknown;
    ASSERT_TRUE(Load(EveryLevel(false), plain));
    ASSERT_TRUE(Load(EveryLevel(true), withUnknown));
    ExpectSameRecords(plain, withUnknown);
    // Two empty databases would also compare equal, so these counts prove that the records were
    // read at all.
    EXPECT_EQ(GetMeshCount(plain), 1);
    EXPECT_EQ(GetSpotLightCount(plain), 1);
    EXPECT_EQ(GetCameraCount(plain), 1);
    EXPECT_EQ(GetMaterialCount(plain), 1);
    EXPECT_EQ(GetObjectNodeCount(plain), 1);
    EXPECT_EQ(GetSpotNodeCount(plain), 1);
    Held<SpotNode> spot;
    ASSERT_TRUE(GetSpotNode(plain, 0, spot.Slot()));
    EXPECT_EQ(spot->parent, "Box");
    EXPECT_EQ(spot->target.Count(), 1u);
}

TEST_F(Tk3dsReadForms, NamesLongerThanTheFormatAllowsAreKeptWhole)
{
    // Both names exceed what the writer accepts, 40 bytes against limits of 10 and 16, and 30
    // against 12. Reading is more lenient than saving, so such names cannot be written back as
    // they are.
    const std::string name(40, 'n');
    const std::string file(30, 'f');
    // The face chunk holds no faces and exists only to carry the group, whose own face count is 0
    // too.
    std::string mesh = Chunk(0x4000, Str(name) + Chunk(0x4100, Chunk(0x4120, U16(0) + Chunk(0x4130, Str(name) + U16(0)))));
    std::string material = Chunk(0xAFFF, Chunk(0xA000, Str(name)) + Chunk(0xA200, Chunk(0xA300, Str(file))));
    std::string node = Chunk(0xB002, Chunk(0xB010, Str(name) + U16(0) + U16(0) + U16(0xFFFF)) +
                                         Chunk(0xB011, Str(name)));
    NewDatabase db;
    ASSERT_TRUE(Load(File3ds(material + mesh, node), db));
    Held<Mesh> got;
    Held<Material> gotMaterial;
    Held<ObjectNode> gotNode;
    ASSERT_TRUE(GetMesh(db, 0, got.Slot()) && GetMaterial(db, 0, gotMaterial.Slot()) &&
                GetObjectNode(db, 0, gotNode.Slot()));
    EXPECT_EQ(S(got->name), name);
    ASSERT_EQ(got->groups.size(), 1u);
    EXPECT_EQ(S(got->groups[0].name), name);
    EXPECT_EQ(S(gotMaterial->name), name);
    EXPECT_EQ(S(gotMaterial->maps[0].fileName), file);
    EXPECT_EQ(S(gotNode->name), name);
    EXPECT_EQ(S(gotNode->instance), name);
    // A missing array reads as absent.
    EXPECT_FALSE(got->hasTextureVertices);
    EXPECT_FALSE(got->hasSmoothing);
    // The mesh chunk has no vertex list at all, which is accepted and reads as an empty array.
    EXPECT_TRUE(got->vertices.empty());
}

}  // namespace
}  // namespace tk3dstest
