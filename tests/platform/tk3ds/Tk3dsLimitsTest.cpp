// What the format holds: counts and names at and over their limits, unique
// object names, materials replaced by name.
#include "Tk3dsScenes.h"

#include <functional>

namespace tk3dstest {
namespace {

// Probes the limits of the format from both sides, with the largest value that fits and the first
// that does not. Sizes and name lengths are accepted when a record is put and refused only on
// save, while a duplicate object name is refused at the put itself. The refusal tests go through
// SaveOverOld, which also checks that a refused save leaves the existing file alone. Errors
// accumulate, so they are cleared before each case that inspects them.
class Tk3dsLimits : public Tk3dsTest
{
protected:
    // Saves over an existing target; false, with the target as it was, on refusal.
    bool SaveOverOld(Database* db)
    {
        const std::string old = "old file";
        m_dir.WriteBytes("out.3ds", old);
        std::string bytes = Save(db);
        // No bytes stands for a refused save. The old content must then still be there, so the
        // writer may not open or truncate the target before it knows that everything fits.
        if (bytes.empty()) {
            EXPECT_EQ(m_dir.ReadBytes("out.3ds"), old);
        }
        return !bytes.empty();
    }
};

TEST_F(Tk3dsLimits, CountsOf65535AreSavedAnd65536Refused)
{
    struct Case
    {
        // Used for the trace and for the expected error text, so it has to match the writer's
        // wording.
        const char* what;
        std::function<void(Mesh&, int)> size;
    };
    // Each case grows one array and leaves the others empty, so the error can only be about that
    // one. Texture vertices need their flag set too, as the array is optional. The group's faces
    // are counted apart from the mesh's, which stay at none here.
    const Case cases[] = {
        {"vertices", [](Mesh& m, int n) { m.vertices.resize(n); }},
        {"texture vertices", [](Mesh& m, int n) { m.textureVertices.resize(n), m.hasTextureVertices = true; }},
        {"vertex flags", [](Mesh& m, int n) { m.vertexFlags.resize(n); }},
        {"faces", [](Mesh& m, int n) { m.faces.resize(n); }},
        {"group faces", [](Mesh& m, int n) { m.groups.resize(1), m.groups[0].faces.resize(n); }},
    };
    for (const Case& c : cases) {
        // 65535 is the largest count that a 16-bit field holds; 65536 would be stored as 0.
        for (int count : {65535, 65536}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(count));
            ClearErrors();
            NewDatabase db;
            Held<Mesh> mesh;
            ASSERT_TRUE(InitMesh(mesh.Slot(), 0, 0, 0));
            mesh->name = "Big";
            c.size(*mesh, count);
            // The put succeeds for both counts, since the limit applies on save.
            ASSERT_TRUE(PutMesh(db, mesh.Get()));
            EXPECT_EQ(SaveOverOld(db), count == 65535);
            if (count == 65536) {
                EXPECT_ONLY_ERROR(ErrorLimitExceeded, "3DS limit exceeded: 65536 " + std::string(c.what) + " in Big");
            } else {
                EXPECT_EQ(GetErrorCount(), 0);
            }
        }
    }
}

TEST_F(Tk3dsLimits, NodeIdsUpTo65535)
{
    // A spot or camera node takes two ids.
    struct Case
    {
        int objects, spots;
        bool saved;
    };
    // With two ids for a spot node, 1 + 2 * 32767 = 65535 still fits, while 2 + 2 * 32767 = 65536
    // does not. Ids counted from 0 then end at 65534, which leaves 0xFFFF free to mean no parent.
    for (const Case& c : {Case{65535, 0, true}, Case{65536, 0, false}, Case{1, 32767, true}, Case{2, 32767, false}}) {
        ClearErrors();
        NewDatabase db;
        Held<ObjectNode> object;
        Held<SpotNode> spot;
        ASSERT_TRUE(InitObjectNode(object.Slot(), 0, 0, 0, 0, 0) && InitSpotNode(spot.Slot(), 0, 0, 0, 0, 0, 0));
        // The same node is put again and again: nodes may share a name, unlike objects.
        for (int i = 0; i < c.objects; ++i)
            ASSERT_TRUE(PutObjectNode(db, object.Get()));
        for (int i = 0; i < c.spots; ++i)
            ASSERT_TRUE(PutSpotNode(db, spot.Get()));
        EXPECT_EQ(SaveOverOld(db), c.saved) << c.objects << " " << c.spots;
        if (!c.saved) {
            EXPECT_ONLY_ERROR(ErrorLimitExceeded, "3DS limit exceeded: 65536 node ids");
        }
    }
}

TEST_F(Tk3dsLimits, ANameOneByteOverItsLimitIsRefused)
{
    struct Case
    {
        const char* what;
        std::size_t limit;
        std::function<bool(Database*, const std::string&)> put;
    };
    // Kinds that share a wording are still listed one by one, because each kind's name has to be
    // checked on its own. A face group's name falls under the material limit of 16, not the object
    // limit of 10, since it refers to a material.
    const Case cases[] = {
        {"object name", 10, [](Database* db, const std::string& name) { return PutTriangle(db, name.c_str()); }},
        {"object name", 10,
         [](Database* db, const std::string& name) { return PutCameraRecord(db, name.c_str()); }},
        {"object name", 10,
         [](Database* db, const std::string& name) {
             Held<Light> light;
             if (!InitSpotLight(light.Slot()))
                 return false;
             light->name = name;
             return PutSpotLight(db, light.Get());
         }},
        {"material name", 16,
         [](Database* db, const std::string& name) {
             Held<Material> material;
             if (!InitMaterial(material.Slot()))
                 return false;
             material->name = name;
             return PutMaterial(db, material.Get());
         }},
        {"material name", 16,
         [](Database* db, const std::string& name) {
             Held<Mesh> mesh;
             if (!InitMesh(mesh.Slot(), 0, 0, 0))
                 return false;
             mesh->groups.resize(1);
             mesh->groups[0].name = name;
             return PutMesh(db, mesh.Get());
         }},
        {"map file name", 12,
         [](Database* db, const std::string& name) {
             Held<Material> material;
             if (!InitMaterial(material.Slot()))
                 return false;
             material->maps[1].fileName = name;
             return PutMaterial(db, material.Get());
         }},
        {"node name", 10,
         [](Database* db, const std::string& name) {
             Held<CameraNode> node;
             if (!InitCameraNode(node.Slot(), 0, 0, 0, 0))
                 return false;
             node->name = name;
             return PutCameraNode(db, node.Get());
         }},
        {"instance name", 10,
         [](Database* db, const std::string& name) {
             Held<ObjectNode> node;
             if (!InitObjectNode(node.Slot(), 0, 0, 0, 0, 0))
                 return false;
             node->instance = name;
             return PutObjectNode(db, node.Get());
         }},
    };
    for (const Case& c : cases) {
        for (std::size_t length : {c.limit, c.limit + 1}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(length));
            ClearErrors();
            NewDatabase db;
            std::string name(length, 'x');
            // A name that is too long is still accepted here; only the save below refuses it.
            ASSERT_TRUE(c.put(db, name));
            EXPECT_EQ(SaveOverOld(db), length == c.limit);
            if (length > c.limit) {
                // For an object name of 11 bytes the text ends in "longer than 10 bytes": it
                // quotes the whole name and the limit, not the length found.
                EXPECT_ONLY_ERROR(ErrorLimitExceeded, "3DS limit exceeded: " + std::string(c.what) + " " + name +
                                                          " longer than " + std::to_string(c.limit) + " bytes");
            }
        }
    }
}

TEST_F(Tk3dsLimits, ObjectNamesAreUniqueAcrossKinds)
{
    NewDatabase db;
    ASSERT_TRUE(PutTriangle(db, "Box"));
    // Meshes and cameras share one set of names, so the kind makes no difference. The refused
    // camera is not stored, as the count shows.
    EXPECT_FALSE(PutCameraRecord(db, "Box"));
    EXPECT_ONLY_ERROR(ErrorDuplicateName, "Duplicate object name: Box");
    EXPECT_EQ(GetCameraCount(db), 0);
    ClearErrors();
    EXPECT_FALSE(PutTriangle(db, "Box"));
    EXPECT_EQ(GetMeshCount(db), 1);
    ClearErrors();
    // Case counts, so box and Box are two objects.
    EXPECT_TRUE(PutCameraRecord(db, "box"));  // names compare exactly
}

TEST_F(Tk3dsLimits, AMaterialOfATakenNameReplacesItInPlace)
{
    NewDatabase db, read;
    Held<Material> material;
    ASSERT_TRUE(InitMaterial(material.Slot()));
    material->name = "A";
    material->diffuse = Rgb{1, 0, 0};
    ASSERT_TRUE(PutMaterial(db, material.Get()));
    // The one record is changed and put again, so the test relies on each put taking a copy;
    // otherwise both entries would end up with the last name.
    material->name = "B";
    ASSERT_TRUE(PutMaterial(db, material.Get()));
    material->name = "A";
    material->diffuse = Rgb{0, 0, 1};
    ASSERT_TRUE(PutMaterial(db, material.Get()));
    ASSERT_TRUE(Load(Save(db), read));
    // Three puts leave two materials. The second A takes over index 0 with the new colour instead
    // of moving behind B, so indices got earlier keep their meaning.
    ASSERT_EQ(GetMaterialCount(read), 2);
    ASSERT_TRUE(GetMaterial(read, 0, material.Slot()));
    EXPECT_EQ(S(material->name), "A");
    EXPECT_EQ(material->diffuse, (Rgb{0, 0, 1}));
    ASSERT_TRUE(GetMaterial(read, 1, material.Slot()));
    EXPECT_EQ(S(material->name), "B");
    EXPECT_EQ(GetErrorCount(), 0);
}

}  // namespace
}  // namespace tk3dstest
