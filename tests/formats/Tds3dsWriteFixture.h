/*
 * Sends the test's scene through ZuMoxWriter3DS to a file and loads that file with the sb3ds kit,
 * so tests check plain records without the SDK's own reader taking part. Node helpers first build
 * the scene under the root; Write3ds then writes it and, on success, has LoadRecords gather the
 * records kind by kind through LoadAll. The kit's error state is shared, so it is cleared around
 * each test and each load.
 */
#pragma once
// Scenes written through the 3DS writer into a scratch folder, and the
// records of the file as the 3DS file kit reads them back.
#include "ObjMeshSetup.h"
#include "curves/ZuFCurve.h"
#include "formats/ZuMoxWriter3DS.h"
#include "platform/tk3ds/Tk3ds.h"
#include "platform/tk3ds/Tk3dsFixture.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxTakeNode.h"

#include <map>
#include <utility>

namespace tdswrite {

namespace fmt = moxsdk_2005_08_beta1;
using fmt::ZuMoxCamera;
using fmt::ZuMoxLight;
using fmt::ZuMoxMaterial;
using fmt::ZuMoxMesh;
using fmt::ZuMoxNode;
using fmt::ZuMoxTexture;
using fmt::ZuMoxWriter3DS;
using fmt::ZuStreamOptions3ds;
using tk3dstest::Held;
using Element = fmt::ZuMoxLayerElement;

// Options are given up through their own Destroy, not through delete.
struct Options3dsDeleter
{
    void operator()(ZuStreamOptions3ds* o) const { o->Destroy(); }
};
using Options3ds = std::unique_ptr<ZuStreamOptions3ds, Options3dsDeleter>;

// Starts from the defaults and changes only the listed indices; when an index is listed twice, the
// later value is set last.
inline Options3ds MakeOptions3ds(std::initializer_list<std::pair<int, int>> values = {})
{
    Options3ds o(ZuStreamOptions3ds::Create());
    for (auto [index, value] : values)
        o->SetOption(index, value);
    return o;
}

// Every record of a 3DS file, by kind in file order.
struct FileRecords
{
    // True only when the file opened, parsed and left no kit error pending. While it is false, the
    // lists may be empty or incomplete.
    bool loaded = false;
    sb3ds::MeshSettings settings;
    sb3ds::KfSettings keyframer;
    sb3ds::Background background;
    std::vector<sb3ds::Mesh> meshes;
    std::vector<sb3ds::Material> materials;
    std::vector<sb3ds::Light> omnis, spots;
    std::vector<sb3ds::Camera> cameras;
    std::vector<sb3ds::ObjectNode> objectNodes;
    std::vector<sb3ds::OmniNode> omniNodes;
    std::vector<sb3ds::SpotNode> spotNodes;
    std::vector<sb3ds::CameraNode> cameraNodes;

    // Returns the first match, or null when there is none. The pointer leads into the vector, so
    // it is good only while the FileRecords lives and the vector is unchanged.
    template <class Record>
    static const Record* Named(const std::vector<Record>& records, const std::string& name)
    {
        for (const Record& r : records)
            if (tk3dstest::S(r.name) == name)
                return &r;
        return nullptr;
    }
    const sb3ds::Mesh* Mesh(const std::string& name) const { return Named(meshes, name); }
    const sb3ds::Material* Material(const std::string& name) const { return Named(materials, name); }
    // An object node by name, or a dummy by instance name.
    const sb3ds::ObjectNode* Node(const std::string& name) const
    {
        // Dummies all carry the same node name, so only the instance name can pick one out. The
        // first node in file order that matches either way wins.
        for (const sb3ds::ObjectNode& n : objectNodes)
            if (tk3dstest::S(n.name) == name || (tk3dstest::S(n.name) == "$$$DUMMY" && tk3dstest::S(n.instance) == name))
                return &n;
        return nullptr;
    }
};

// Record is deduced from the count and get functions passed in. One holder is refilled for each
// index and its record copied out. A record that get refuses is skipped, so positions in out can
// then be lower than the kit's indices.
template <class Record>
void LoadAll(sb3ds::Database* db, int (*count)(sb3ds::Database*), bool (*get)(sb3ds::Database*, int, Record**),
             std::vector<Record>& out)
{
    Held<Record> record;
    for (int i = 0; i < count(db); ++i)
        if (get(db, i, record.Slot()))
            out.push_back(*record);
}

inline FileRecords LoadRecords(const std::string& path)
{
    FileRecords r;
    sb3ds::ClearErrors();
    Held<sb3ds::Database> db;
    sb3ds::File file = sb3ds::OpenFile(path.c_str(), "rb");
    // Each step needs the one before it, so a missing file ends here with loaded still false.
    if (file && sb3ds::InitDatabase(db.Slot()) && sb3ds::CreateDatabase(file, db.Get())) {
        Held<sb3ds::MeshSettings> settings;
        Held<sb3ds::KfSettings> keyframer;
        Held<sb3ds::Background> background;
        // A record the kit does not deliver leaves the default member of r in place.
        if (sb3ds::GetMeshSettings(db.Get(), settings.Slot()))
            r.settings = *settings;
        if (sb3ds::GetKfSettings(db.Get(), keyframer.Slot()))
            r.keyframer = *keyframer;
        if (sb3ds::GetBackground(db.Get(), background.Slot()))
            r.background = *background;
        LoadAll(db.Get(), sb3ds::GetMeshCount, sb3ds::GetMesh, r.meshes);
        LoadAll(db.Get(), sb3ds::GetMaterialCount, sb3ds::GetMaterial, r.materials);
        LoadAll(db.Get(), sb3ds::GetOmniLightCount, sb3ds::GetOmniLight, r.omnis);
        LoadAll(db.Get(), sb3ds::GetSpotLightCount, sb3ds::GetSpotLight, r.spots);
        LoadAll(db.Get(), sb3ds::GetCameraCount, sb3ds::GetCamera, r.cameras);
        LoadAll(db.Get(), sb3ds::GetObjectNodeCount, sb3ds::GetObjectNode, r.objectNodes);
        LoadAll(db.Get(), sb3ds::GetOmniNodeCount, sb3ds::GetOmniNode, r.omniNodes);
        LoadAll(db.Get(), sb3ds::GetSpotNodeCount, sb3ds::GetSpotNode, r.spotNodes);
        LoadAll(db.Get(), sb3ds::GetCameraNodeCount, sb3ds::GetCameraNode, r.cameraNodes);
        // Must come before the final ClearErrors, which would hide a failure in any of the loads
        // above.
        r.loaded = !sb3ds::ErrorPending();
    }
    sb3ds::ReleaseFile(&file);
    sb3ds::ClearErrors();
    return r;
}

// A code of -1 with an empty status means that the file could not be created; file is filled only
// when ok is true.
struct Written3ds
{
    bool ok = false;
    int code = -1;
    std::string status;
    FileRecords file;
};

class Tds3dsWriteTest : public objtest::ObjTest
{
public:
    void SetUp() override
    {
        objtest::ObjTest::SetUp();
        sb3ds::ClearErrors();
    }
    void TearDown() override
    {
        objtest::ObjTest::TearDown();
        sb3ds::ClearErrors();
    }
    std::string PathOf(const char* name) { return m_dir().Path(name); }

    // Writes the scene with the options given over the defaults (none at
    // all with noOptions) and loads the file's records.
    Written3ds Write3ds(std::initializer_list<std::pair<int, int>> options = {}, const char* name = "out.3ds",
                        bool noOptions = false)
    {
        Options3ds o = MakeOptions3ds(options);
        Written3ds w;
        ZuMoxWriter3DS writer(m_manager);
        const std::string path = PathOf(name);
        if (!writer.FileCreate(path.c_str()))
            return w;
        // With noOptions the writer gets null and the options list has no effect.
        w.ok = writer.Write(m_scene, noOptions ? nullptr : o.get());
        // Code and status are taken after a failed write too, so tests can check the reason.
        w.code = writer.GetLastErrorCode();
        ::ZuString status;
        writer.GetStatusText(status);
        w.status = status.Buffer();
        if (w.ok)
            w.file = LoadRecords(path);
        return w;
    }

    // A node without an attribute, placed under the root unless a parent is given.
    ZuMoxNode* Null(const char* name, ZuMoxNode* parent = nullptr)
    {
        ZuMoxNode* node = m_manager->CreateNode(name);
        (parent ? parent : Root())->AddChild(node);
        return node;
    }
    template <class Attribute>
    ZuMoxNode* WithAttribute(const char* name, Attribute* attribute, ZuMoxNode* parent = nullptr)
    {
        ZuMoxNode* node = Null(name, parent);
        node->SetNodeAttribute(attribute);
        return node;
    }
    // Returns the light for further setup; the node that carries it, needed for transforms or
    // keys, comes back through made when that is not null.
    ZuMoxLight* LightNode(const char* name, int type, ZuMoxNode** made = nullptr)
    {
        ZuMoxLight* light = m_manager->CreateLight();
        light->SetLightType(fmt::ZuMoxLight::ELightType(type));
        ZuMoxNode* node = WithAttribute(name, light);
        if (made)
            *made = node;
        return light;
    }
    ZuMoxCamera* CameraNode(const char* name, ZuMoxNode** made = nullptr)
    {
        ZuMoxCamera* camera = m_manager->CreateCamera();
        ZuMoxNode* node = WithAttribute(name, camera);
        if (made)
            *made = node;
        return camera;
    }
    // Keys on the current take's curve, made when missing.
    static void Key(ZuFCurve* curve, double seconds, float value)
    {
        // The index KeyAdd returns goes straight to KeySetValue, so callers need not count keys.
        // The curve is used unchecked and must not be null.
        ZuTime time;
        time.SetFromSeconds(seconds);
        curve->KeySetValue(curve->KeyAdd(time), value);
    }
    static fmt::ZuMoxTakeNode* Take(ZuMoxNode* node) { return node->GetCurrentTakeNode(); }
};

}  // namespace tdswrite
