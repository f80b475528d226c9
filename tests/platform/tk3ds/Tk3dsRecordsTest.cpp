// Records: initial values, array sizing, gets and releases, failed allocations.
#include "Tk3dsCompare.h"

namespace tk3dstest {
namespace {

// Checks what the library does with records in memory: the values an init leaves, array sizes,
// copies fetched from a database, and calls that must fail. A Held carries a record's pointer:
// Slot() goes to calls that may set it, Get() to calls that use the record. Failed calls add to
// one error list, so a test clears it between single-error checks. The last test also shares an
// allocation hook with the library and must switch it off before its closing checks.
class Tk3dsRecords : public Tk3dsTest
{
};

TEST_F(Tk3dsRecords, InitialValuesAreThoseCallersRelyOn)
{
    Held<MeshSettings> settings;
    Held<KfSettings> kf;
    Held<Light> omni, spot;
    Held<Camera> camera;
    Held<Material> material;
    Held<ObjectNode> node;
    ASSERT_TRUE(InitMeshSettings(settings.Slot()) && InitKfSettings(kf.Slot()) && InitOmniLight(omni.Slot()) &&
                InitSpotLight(spot.Slot()) && InitCamera(camera.Slot()) && InitMaterial(material.Slot()) &&
                InitObjectNode(node.Slot(), 0, 0, 0, 0, 0));
    EXPECT_EQ(settings->masterScale, 1.0f);
    EXPECT_EQ(settings->lowShadowBias, 1.0f);
    EXPECT_EQ(settings->shadowMapSize, 512);
    EXPECT_EQ(settings->shadowFilter, 3.0f);
    EXPECT_EQ(settings->rayTraceBias, 1.0f);
    // The outer parentheses are needed: the preprocessor does not group by braces, so the commas
    // of a bare Vec3{0, 0, 0} would split it into extra macro arguments.
    EXPECT_EQ(settings->objectConstants, (Vec3{0, 0, 0}));
    EXPECT_EQ(kf->animationLength, 30);
    EXPECT_EQ(kf->currentFrame, 0);
    EXPECT_EQ(kf->segment, (KfSegment{false, 0, 30}));
    EXPECT_FALSE(omni->spot.present);
    EXPECT_EQ(omni->color, (Rgb{1, 1, 1}));
    EXPECT_EQ(omni->multiplier, 1.0f);
    EXPECT_TRUE(spot->spot.present);
    EXPECT_EQ(spot->spot.target, (Vec3{1, 1, 1}));
    EXPECT_EQ(spot->spot.hotspot, 45.0f);
    EXPECT_EQ(spot->spot.falloff, 45.0f);
    EXPECT_EQ(spot->spot.roll, 0.0f);
    EXPECT_EQ(camera->target, (Vec3{1, 1, 1}));
    EXPECT_EQ(camera->fieldOfView, 45.0f);
    EXPECT_EQ(camera->nearPlane, 10.0f);
    EXPECT_EQ(camera->farPlane, 1000.0f);
    EXPECT_TRUE(material->name.empty());
    for (const TextureMap& map : material->maps) {
        EXPECT_EQ(map.tiling, TilingTile);
        EXPECT_EQ(map.uScale, 1.0f);
        EXPECT_EQ(map.vScale, 1.0f);
        EXPECT_EQ(map.strength, 0.0f);
    }
    EXPECT_TRUE(node->name.empty() && node->parent.empty() && node->instance.empty());
    EXPECT_EQ(node->pivot, (Vec3{0, 0, 0}));
    EXPECT_EQ(GetErrorCount(), 0);
}

TEST_F(Tk3dsRecords, InitMeshSizesTheArraysOfItsMask)
{
    struct Case
    {
        unsigned mask;
        std::size_t vertices, textureVertices, flags, faces, smoothing;
        bool hasTexture, hasSmoothing;
    };
    // With 4 vertices and 2 faces, an array in the mask gets 4 or 2 entries by what it runs over.
    // 0x10 and 0x20 size faces and smoothing separately, so a mesh can have one without the other.
    // 0xFFC0 holds just the bits above 0x20 and must size nothing.
    const Case cases[] = {
        {0x00, 0, 0, 0, 0, 0, false, false},     {0x01, 4, 0, 0, 0, 0, false, false},
        {0x02, 0, 4, 0, 0, 0, true, false},      {0x04, 0, 0, 4, 0, 0, false, false},
        {0x10, 0, 0, 0, 2, 0, false, false},     {0x20, 0, 0, 0, 0, 2, false, true},
        {0xFFFF, 4, 4, 4, 2, 2, true, true},     {0xFFC0, 0, 0, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        Held<Mesh> mesh;
        ASSERT_TRUE(InitMesh(mesh.Slot(), 4, 2, c.mask));
        EXPECT_EQ(mesh->vertices.size(), c.vertices);
        EXPECT_EQ(mesh->textureVertices.size(), c.textureVertices);
        EXPECT_EQ(mesh->vertexFlags.size(), c.flags);
        EXPECT_EQ(mesh->faces.size(), c.faces);
        EXPECT_EQ(mesh->smoothing.size(), c.smoothing);
        EXPECT_EQ(mesh->hasTextureVertices, c.hasTexture);
        EXPECT_EQ(mesh->hasSmoothing, c.hasSmoothing);
        // Stays empty even for 0xFFFF, since group entries follow the mesh's own group count, not
        // the counts passed to the init.
        EXPECT_TRUE(mesh->groups.empty());
        for (const Uv& uv : mesh->textureVertices)
            EXPECT_EQ(uv, (Uv{0, 0}));
        for (std::uint32_t mask : mesh->smoothing)
            EXPECT_EQ(mask, 0u);
        EXPECT_EQ(mesh->matrix, (std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    }
}

TEST_F(Tk3dsRecords, MaterialGroupsAreSizedAfterTheirCount)
{
    Held<Mesh> mesh;
    ASSERT_TRUE(InitMesh(mesh.Slot(), 3, 5, MeshAllArrays));
    // The count has to be set before the call below, which sizes the groups by it. Face lists are
    // a third step, as each group has its own number of faces.
    mesh->groupCount = 2;
    ASSERT_TRUE(InitMeshArrays(mesh.Get(), MeshMaterialGroups));
    ASSERT_EQ(mesh->groups.size(), 2u);
    EXPECT_TRUE(mesh->groups[1].faces.empty() && mesh->groups[1].name.empty());
    EXPECT_EQ(mesh->faces.size(), 5u);  // arrays outside the mask stay
    ASSERT_TRUE(InitGroupFaces(mesh.Get(), 1, 4));
    EXPECT_EQ(mesh->groups[1].faces, (Array<std::uint16_t>{0, 0, 0, 0}));

    EXPECT_FALSE(InitGroupFaces(mesh.Get(), 2, 1));
    EXPECT_ONLY_ERROR(ErrorInvalidArgument, "Invalid argument: group 2 of 2");
    ClearErrors();
    // The slot already holds the mesh with two groups, so the negative count must be caught before
    // anything in it is reset.
    EXPECT_FALSE(InitMesh(mesh.Slot(), -1, 0, 0));
    EXPECT_ONLY_ERROR(ErrorInvalidArgument, "Invalid argument: negative count");
    EXPECT_EQ(mesh->groups.size(), 2u);  // a failed init leaves the record
}

TEST_F(Tk3dsRecords, GetFillsOrAllocatesAndRefusesIndexesOutside)
{
    NewDatabase db;
    Held<Camera> camera;
    ASSERT_TRUE(InitCamera(camera.Slot()));
    // One record is put twice under two names. Reading back First further down proves that the
    // database kept its own copy, since the record itself says Second by then.
    for (const char* name : {"First", "Second"}) {
        camera->name = name;
        ASSERT_TRUE(PutCamera(db, camera.Get()));
    }
    Held<Camera> got;
    ASSERT_TRUE(GetCamera(db, 1, got.Slot()));
    ASSERT_TRUE(got.Get());
    EXPECT_EQ(got->name, "Second");
    Camera* same = got.Get();
    ASSERT_TRUE(GetCamera(db, 0, got.Slot()));
    EXPECT_EQ(got.Get(), same);  // the record pointed to is filled
    EXPECT_EQ(got->name, "First");

    for (int index : {-1, 2}) {
        ClearErrors();
        EXPECT_FALSE(GetCamera(db, index, got.Slot()));
        EXPECT_ONLY_ERROR(ErrorInvalidArgument, "Invalid argument: index " + std::to_string(index) + " of 2");
        EXPECT_EQ(got->name, "First");
    }
    ClearErrors();
    Camera* loose = nullptr;
    EXPECT_FALSE(GetCamera(db, 5, &loose));
    EXPECT_EQ(loose, nullptr);

    ReleaseCamera(camera.Slot());
    EXPECT_EQ(camera.Get(), nullptr);
}

TEST_F(Tk3dsRecords, PutsNeedADatabaseHoldingAFileAndMatchingTracks)
{
    Held<Database> bare;
    ASSERT_TRUE(InitDatabase(bare.Slot()));
    Held<Mesh> mesh;
    ASSERT_TRUE(InitMesh(mesh.Slot(), 0, 0, 0));
    EXPECT_FALSE(PutMesh(bare.Get(), mesh.Get()));
    EXPECT_ONLY_ERROR(ErrorInvalidArgument, "Invalid argument: database holds no file");
    ClearErrors();
    EXPECT_FALSE(CreateNewDatabase(bare.Get(), 2));
    EXPECT_ONLY_ERROR(ErrorInvalidArgument, "Invalid argument: database type 2");
    ClearErrors();
    // Zero is also the count of an empty database, so the error list is what tells the two apart.
    EXPECT_EQ(GetMeshCount(nullptr), 0);
    EXPECT_ONLY_ERROR(ErrorInvalidArgument, "Invalid argument: no database");

    ClearErrors();
    NewDatabase db;
    Held<OmniNode> node;
    ASSERT_TRUE(InitOmniNode(node.Slot(), 2, 1));
    // Takes one colour value away but leaves its key header, so the track has one header too many.
    node->color.values.pop_back();
    EXPECT_FALSE(PutOmniNode(db, node.Get()));
    EXPECT_ONLY_ERROR(ErrorInvalidArgument, "Invalid argument: key headers and values differ in count");
    EXPECT_EQ(GetOmniNodeCount(db), 0);
}

bool gFailAll = false;
bool FailAll(std::size_t)
{
    return gFailAll;
}

TEST_F(Tk3dsRecords, FailedAllocationsReportOutOfMemoryAndChangeNothing)
{
    NewDatabase db;
    Held<Mesh> mesh;
    ASSERT_TRUE(InitMesh(mesh.Slot(), 3, 1, MeshAllArrays));
    mesh->name = "Tri";
    ASSERT_TRUE(PutMesh(db, mesh.Get()));
    std::string saved = Save(db);
    ASSERT_FALSE(saved.empty());

    // The file is written and opened before the hook is set, so the read below fails for want of
    // memory and not on a missing file.
    m_dir.WriteBytes("in.3ds", saved);
    File file = OpenFile(m_dir.Path("in.3ds").c_str(), "rb");
    SetAllocationHook(FailAll);
    // From here to the reset the test uses EXPECT, not ASSERT: an ASSERT that fails returns at
    // once and would leave the hook and flag set for later tests.
    gFailAll = true;
    Mesh* fresh = nullptr;
    EXPECT_FALSE(InitMesh(&fresh, 3, 1, MeshAllArrays));
    EXPECT_EQ(fresh, nullptr);
    // A new name keeps the put from failing as a duplicate of Tri, which would report another
    // error.
    mesh->name = "Other";
    EXPECT_FALSE(PutMesh(db, mesh.Get()));
    EXPECT_FALSE(CreateDatabase(file, db));
    Held<Mesh> got;
    EXPECT_FALSE(GetMesh(db, 0, got.Slot()));
    gFailAll = false;
    SetAllocationHook(nullptr);
    ReleaseFile(&file);

    EXPECT_EQ(GetErrorCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ErrorText(i), "Out of memory");
    // The failed read had this same database as its target, so a count of 1 shows that it did not
    // empty it and that the failed put did not add Other.
    EXPECT_EQ(GetMeshCount(db), 1);
    ASSERT_TRUE(GetMesh(db, 0, got.Slot()));
    EXPECT_EQ(got->name, "Tri");
}

}  // namespace
}  // namespace tk3dstest
