#pragma once
// 3DS files written by recipe through the 3DS file kit, and read through the
// 3DS reader into a scene of a fresh manager.
#include "ScratchDir.h"
#include "curves/ZuFCurve.h"
#include "formats/ZuFormatKinds.h"
#include "formats/ZuMoxReader3DS.h"
#include "io/ZuStreamOptionsBase.h"
#include "platform/tk3ds/Tk3ds.h"
#include "platform/tk3ds/Tk3dsFixture.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tdstest {

namespace fmt = moxsdk_2005_08_beta1;
using fmt::ZuMoxNode;
using fmt::ZuMoxReader3DS;
using fmt::ZuMoxSceneContainer;
using fmt::ZuMoxSdkManager;
using fmt::ZuStreamOptions3ds;

struct OptionsDeleter
{
    void operator()(ZuStreamOptions3ds* o) const { o->Destroy(); }
};
using Options = std::unique_ptr<ZuStreamOptions3ds, OptionsDeleter>;

inline Options MakeOptions(std::initializer_list<std::pair<int, int>> values = {})
{
    Options o(ZuStreamOptions3ds::Create());
    for (auto [index, value] : values)
        o->SetOption(index, value);
    return o;
}

using Vec = std::array<float, 3>;

template <class Value>
struct KeyOf
{
    int frame;
    Value value;
    std::uint16_t flags = 0;
    float tension = 0, continuity = 0, bias = 0;
};

template <class Value>
sb3ds::Track<Value> Keys(std::initializer_list<KeyOf<Value>> keys)
{
    sb3ds::Track<Value> track;
    for (const KeyOf<Value>& k : keys) {
        track.keys.push_back(sb3ds::KeyHeader{k.frame, k.flags, k.tension, k.continuity, k.bias, 0, 0});
        track.values.push_back(k.value);
    }
    return track;
}
inline sb3ds::PositionTrack Positions(std::initializer_list<std::pair<int, Vec>> keys)
{
    sb3ds::PositionTrack track;
    for (const auto& [frame, v] : keys) {
        track.keys.push_back(sb3ds::KeyHeader{frame, 0, 0, 0, 0, 0, 0});
        track.values.push_back(sb3ds::Vec3{v[0], v[1], v[2]});
    }
    return track;
}
inline sb3ds::RotationTrack Rotations(std::initializer_list<std::pair<int, std::array<float, 4>>> keys)
{
    sb3ds::RotationTrack track;
    for (const auto& [frame, r] : keys) {
        track.keys.push_back(sb3ds::KeyHeader{frame, 0, 0, 0, 0, 0, 0});
        track.values.push_back(sb3ds::RotationKey{r[0], sb3ds::Vec3{r[1], r[2], r[3]}});
    }
    return track;
}
inline sb3ds::FloatTrack Floats(std::initializer_list<std::pair<int, float>> keys)
{
    sb3ds::FloatTrack track;
    for (const auto& [frame, v] : keys) {
        track.keys.push_back(sb3ds::KeyHeader{frame, 0, 0, 0, 0, 0, 0});
        track.values.push_back(v);
    }
    return track;
}

// The records of a file, put in the order they were added.
class Tds3dsFile
{
public:
    sb3ds::MeshSettings settings;
    sb3ds::Background background;
    sb3ds::KfSettings keyframer;

    sb3ds::Mesh& AddMesh(const char* name, std::initializer_list<Vec> vertices,
                         std::initializer_list<std::array<int, 3>> faces)
    {
        sb3ds::Mesh& mesh = m_meshes.emplace_back();
        mesh.name = name;
        for (const Vec& v : vertices)
            mesh.vertices.push_back(sb3ds::Vec3{v[0], v[1], v[2]});
        for (const auto& f : faces)
            mesh.faces.push_back(
                sb3ds::Face{std::uint16_t(f[0]), std::uint16_t(f[1]), std::uint16_t(f[2]), std::uint16_t(7)});
        return mesh;
    }
    // A triangle fan of count faces over count + 2 vertices.
    sb3ds::Mesh& AddStrip(const char* name, int faces)
    {
        sb3ds::Mesh& mesh = AddMesh(name, {}, {});
        for (int i = 0; i < faces + 2; ++i)
            mesh.vertices.push_back(sb3ds::Vec3{float(i % 2), float(i / 2), float(i % 3)});
        for (int f = 0; f < faces; ++f)
            mesh.faces.push_back(sb3ds::Face{std::uint16_t(f), std::uint16_t(f + 1), std::uint16_t(f + 2), 7});
        return mesh;
    }
    static void Smooth(sb3ds::Mesh& mesh, std::initializer_list<std::uint32_t> masks)
    {
        mesh.hasSmoothing = true;
        mesh.smoothing.assign(masks.begin(), masks.end());
    }
    static void Texels(sb3ds::Mesh& mesh, std::initializer_list<std::array<float, 2>> uvs)
    {
        mesh.hasTextureVertices = true;
        for (const auto& uv : uvs)
            mesh.textureVertices.push_back(sb3ds::Uv{uv[0], uv[1]});
    }
    static void Group(sb3ds::Mesh& mesh, const char* material, std::initializer_list<int> faces)
    {
        sb3ds::MaterialGroup& group = mesh.groups.emplace_back();
        group.name = material;
        for (int f : faces)
            group.faces.push_back(std::uint16_t(f));
    }
    sb3ds::Material& AddMaterial(const char* name, const char* map = "", const char* map2 = "")
    {
        sb3ds::Material& material = m_materials.emplace_back();
        material.name = name;
        material.maps[0].fileName = map;
        material.maps[0].strength = 1;
        material.maps[1].fileName = map2;
        material.maps[1].strength = 1;
        return material;
    }
    sb3ds::Light& AddOmni(const char* name, float multiplier = 1)
    {
        sb3ds::Light& light = m_omnis.emplace_back();
        light.name = name;
        light.multiplier = multiplier;
        return light;
    }
    sb3ds::Light& AddSpot(const char* name, float multiplier = 1)
    {
        sb3ds::Light& light = m_spots.emplace_back();
        light.name = name;
        light.multiplier = multiplier;
        light.spot.present = true;
        return light;
    }
    sb3ds::Camera& AddCamera(const char* name, float fieldOfView = 45)
    {
        sb3ds::Camera& camera = m_cameras.emplace_back();
        camera.name = name;
        camera.fieldOfView = fieldOfView;
        return camera;
    }
    // Nodes refer to parents put before them.
    sb3ds::ObjectNode& AddNode(const char* name, const char* parent = "", const char* instance = "")
    {
        m_order.push_back({0, m_objectNodes.size()});
        sb3ds::ObjectNode& node = m_objectNodes.emplace_back();
        node.name = name;
        node.parent = parent;
        node.instance = instance;
        return node;
    }
    sb3ds::OmniNode& AddOmniNode(const char* name, const char* parent = "")
    {
        m_order.push_back({1, m_omniNodes.size()});
        sb3ds::OmniNode& node = m_omniNodes.emplace_back();
        node.name = name;
        node.parent = parent;
        return node;
    }
    sb3ds::SpotNode& AddSpotNode(const char* name, const char* parent = "", const char* targetParent = "")
    {
        m_order.push_back({2, m_spotNodes.size()});
        sb3ds::SpotNode& node = m_spotNodes.emplace_back();
        node.name = name;
        node.parent = parent;
        node.targetParent = targetParent;
        return node;
    }
    sb3ds::CameraNode& AddCameraNode(const char* name, const char* parent = "", const char* targetParent = "")
    {
        m_order.push_back({3, m_cameraNodes.size()});
        sb3ds::CameraNode& node = m_cameraNodes.emplace_back();
        node.name = name;
        node.parent = parent;
        node.targetParent = targetParent;
        return node;
    }

    // Builds the database through the kit and saves it; the kit's errors
    // are cleared before and after.
    bool Save(const std::string& path) const
    {
        sb3ds::ClearErrors();
        sb3ds::Database* db = nullptr;
        bool ok = sb3ds::InitDatabase(&db) && sb3ds::CreateNewDatabase(db, sb3ds::DatabaseMeshFile) &&
                  sb3ds::PutMeshSettings(db, &settings) && sb3ds::PutBackground(db, &background) &&
                  sb3ds::PutKfSettings(db, &keyframer);
        for (const auto& m : m_materials)
            ok = ok && sb3ds::PutMaterial(db, &m);
        for (const auto& m : m_meshes)
            ok = ok && sb3ds::PutMesh(db, &m);
        for (const auto& l : m_omnis)
            ok = ok && sb3ds::PutOmniLight(db, &l);
        for (const auto& l : m_spots)
            ok = ok && sb3ds::PutSpotLight(db, &l);
        for (const auto& c : m_cameras)
            ok = ok && sb3ds::PutCamera(db, &c);
        for (auto [kind, index] : m_order) {
            if (kind == 0)
                ok = ok && sb3ds::PutObjectNode(db, &m_objectNodes[index]);
            else if (kind == 1)
                ok = ok && sb3ds::PutOmniNode(db, &m_omniNodes[index]);
            else if (kind == 2)
                ok = ok && sb3ds::PutSpotNode(db, &m_spotNodes[index]);
            else
                ok = ok && sb3ds::PutCameraNode(db, &m_cameraNodes[index]);
        }
        sb3ds::File file = sb3ds::OpenFile(path.c_str(), "wb");
        ok = sb3ds::WriteDatabase(file, db) && ok;
        sb3ds::ReleaseFile(&file);
        sb3ds::ReleaseDatabase(&db);
        ok = ok && !sb3ds::ErrorPending();
        sb3ds::ClearErrors();
        return ok;
    }

private:
    std::deque<sb3ds::Material> m_materials;
    std::deque<sb3ds::Mesh> m_meshes;
    std::deque<sb3ds::Light> m_omnis, m_spots;
    std::deque<sb3ds::Camera> m_cameras;
    std::deque<sb3ds::ObjectNode> m_objectNodes;
    std::deque<sb3ds::OmniNode> m_omniNodes;
    std::deque<sb3ds::SpotNode> m_spotNodes;
    std::deque<sb3ds::CameraNode> m_cameraNodes;
    std::vector<std::pair<int, size_t>> m_order;
};

// Hand-made chunks, for what the kit's puts refuse to make: repeated
// material names, parents named by ids in any order.
namespace raw {
using tk3dstest::Chunk;
using tk3dstest::File3ds;
using tk3dstest::Floats;
using tk3dstest::Str;
using tk3dstest::U16;

inline std::string Material(const std::string& name, float r, float g, float b)
{
    return Chunk(0xAFFF, Chunk(0xA000, Str(name)) + Chunk(0xA020, Chunk(0x0010, Floats({r, g, b}))));
}
// A triangle, its one face in a group of the material.
inline std::string Triangle(const std::string& name, const std::string& material)
{
    std::string vertices = U16(3) + Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
    std::string group = Chunk(0x4130, Str(material) + U16(1) + U16(0));
    std::string faces = Chunk(0x4120, U16(1) + U16(0) + U16(1) + U16(2) + U16(7) + group);
    return Chunk(0x4000, Str(name) + Chunk(0x4100, Chunk(0x4110, vertices) + faces));
}
// An object node of the id given whose parent is the node of parent's id.
inline std::string ObjectNode(const std::string& name, int id, int parent)
{
    return Chunk(0xB002, Chunk(0xB030, U16(std::uint16_t(id))) +
                             Chunk(0xB010, Str(name) + U16(0) + U16(0) + U16(std::uint16_t(parent))));
}
}  // namespace raw

struct ReadResult
{
    bool ok = false;
    int code = -1;
    std::string text, status;
};

class Tds3dsTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        fmt::ZuRegisterFormatKinds();
        sb3ds::ClearErrors();
        m_manager = ZuMoxSdkManager::Create();
        m_scene = m_manager->CreateSceneContainer();
        m_folder = std::make_unique<ScratchDir>();
        ASSERT_TRUE(m_folder->Ok());
    }
    void TearDown() override
    {
        delete m_manager;
        m_manager = nullptr;
        m_folder.reset();
        sb3ds::ClearErrors();
    }
    // A new manager and scene, for table cases that read again.
    void Fresh()
    {
        delete m_manager;
        m_manager = ZuMoxSdkManager::Create();
        m_scene = m_manager->CreateSceneContainer();
    }
    ScratchDir& Dir() { return *m_folder; }
    ZuMoxNode* Root() { return m_scene->GetRootNode(); }

    // Opens and reads the file into the scene, with the options given (the
    // defaults when null, none at all with noOptions).
    ReadResult ReadPath(const std::string& path, ZuStreamOptions3ds* options = nullptr, bool noOptions = false,
                        ZuMoxSceneContainer* scene = nullptr)
    {
        ZuMoxReader3DS reader(m_manager);
        ReadResult r;
        if (!reader.FileOpen(path.c_str())) {
            r.code = reader.GetErrorCode();
            r.text = reader.GetErrorText();
            return r;
        }
        Options own;
        if (!options && !noOptions) {
            own = MakeOptions();
            options = own.get();
        }
        r.ok = reader.Read(scene ? scene : m_scene, options);
        r.code = reader.GetErrorCode();
        r.text = reader.GetErrorText();
        ::ZuString status;
        reader.GetStatusText(status);
        r.status = status.Buffer();
        return r;
    }
    ReadResult Read(const Tds3dsFile& file, ZuStreamOptions3ds* options = nullptr, bool noOptions = false)
    {
        std::string path = Dir().Path("in.3ds");
        if (!file.Save(path)) {
            ADD_FAILURE() << "the kit did not save the recipe";
            return {};
        }
        return ReadPath(path, options, noOptions);
    }
    ReadResult ReadBytes(const std::string& bytes, ZuStreamOptions3ds* options = nullptr)
    {
        Dir().WriteBytes("raw.3ds", bytes);
        return ReadPath(Dir().Path("raw.3ds"), options);
    }
    ReadResult Read(const Tds3dsFile& file, std::initializer_list<std::pair<int, int>> options)
    {
        Options o = MakeOptions(options);
        return Read(file, o.get());
    }

    // The node of that name (without prefix) anywhere in the scene.
    ZuMoxNode* Node(const char* name) { return Root()->FindChild(name, true); }
    std::string NameOf(const ZuMoxNode* node) { return node ? node->GetNameWithoutPrefix().Buffer() : "(none)"; }
    std::string ParentOf(const char* name)
    {
        ZuMoxNode* node = Node(name);
        return node && node->GetParent() ? NameOf(node->GetParent()) : "(none)";
    }
    fmt::ZuMoxTakeNode* Take(const char* name)
    {
        ZuMoxNode* node = Node(name);
        return node ? node->GetCurrentTakeNode() : nullptr;
    }

    ZuMoxSdkManager* m_manager = nullptr;
    ZuMoxSceneContainer* m_scene = nullptr;
    std::unique_ptr<ScratchDir> m_folder;
};

inline ZuTime FrameTime(int frame)
{
    ZuTime time;
    time.SetFromTimecode(0, 0, 0, frame, 0, ZuMoxReader3DS::kTimeMode);
    return time;
}

// The keys of a curve as (seconds, value) pairs.
inline std::vector<std::pair<double, float>> KeysOf(const ZuFCurve* curve)
{
    std::vector<std::pair<double, float>> keys;
    for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
        keys.emplace_back(curve->KeyGetTime(i).ToSeconds(), curve->KeyGetValue(i));
    return keys;
}

}  // namespace tdstest
