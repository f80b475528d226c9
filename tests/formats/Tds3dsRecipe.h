/*
 * Collects sb3ds records in memory, one container per kind, and turns them into a 3DS file in a
 * single pass when Save runs. The Add methods return references, so a caller fills in the
 * remaining fields, and the keyframe tracks made by the free helpers, after the record is in
 * place. Nodes of the four kinds also share one order list, because a node must reach the kit
 * after the parent it names. The kit sees nothing before Save, whose bool is the only report of a
 * refused record. SampleScenes builds its named recipes this way.
 */
#pragma once
// 3DS files written by recipe through the 3DS file kit: records put in the
// order they were added, and a few sample scenes of every kind of record.
#include "platform/tk3ds/Tk3ds.h"

#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace tdstest {

using Vec = std::array<float, 3>;

// The members after value have defaults, so a brace list may stop early: {0, {1, 0, 0}} is a key
// at frame 0 with no flags and zero spline terms.
template <class Value>
struct KeyOf
{
    int frame;
    Value value;
    std::uint16_t flags = 0;
    float tension = 0, continuity = 0, bias = 0;
};

// Value cannot be deduced from nested braces, so callers spell it out, as in
// Keys<sb3ds::Vec3>({...}).
template <class Value>
sb3ds::Track<Value> Keys(std::initializer_list<KeyOf<Value>> keys)
{
    sb3ds::Track<Value> track;
    for (const KeyOf<Value>& k : keys) {
        // A track holds two parallel lists: header i belongs to value i, so both must grow
        // together. KeyOf has no members for the last two header fields, which stay 0.
        track.keys.push_back(sb3ds::KeyHeader{k.frame, k.flags, k.tension, k.continuity, k.bias, 0, 0});
        track.values.push_back(k.value);
    }
    return track;
}
// The short form for keys without flags or spline terms; SampleScenes uses it for scales and
// targets as well as positions.
inline sb3ds::PositionTrack Positions(std::initializer_list<std::pair<int, Vec>> keys)
{
    sb3ds::PositionTrack track;
    for (const auto& [frame, v] : keys) {
        track.keys.push_back(sb3ds::KeyHeader{frame, 0, 0, 0, 0, 0, 0});
        track.values.push_back(sb3ds::Vec3{v[0], v[1], v[2]});
    }
    return track;
}
// The first number of each key stands alone and the other three form the vector: {0.5f, 0, 0, 1}
// becomes 0.5 with (0, 0, 1).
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
    // Edited directly by callers. Save puts all three even when they are untouched, so their
    // defaults then go to the kit.
    sb3ds::MeshSettings settings;
    sb3ds::Background background;
    sb3ds::KfSettings keyframer;

    // Indices are not checked against the vertices, and the casts wrap: 65536 becomes 0 and -1
    // becomes 65535. The reference returned survives later AddMesh calls, but it does not follow a
    // copy of the Tds3dsFile.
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
        // Face f takes vertices f, f + 1 and f + 2. With faces = 6 there are 8 vertices, the last
        // at (1, 3, 1), and the last face is 5, 6, 7. Indices fit in 16 bits up to 65534 faces.
        sb3ds::Mesh& mesh = AddMesh(name, {}, {});
        for (int i = 0; i < faces + 2; ++i)
            mesh.vertices.push_back(sb3ds::Vec3{float(i % 2), float(i / 2), float(i % 3)});
        for (int f = 0; f < faces; ++f)
            mesh.faces.push_back(sb3ds::Face{std::uint16_t(f), std::uint16_t(f + 1), std::uint16_t(f + 2), 7});
        return mesh;
    }
    // Replaces the masks of an earlier call, whereas Texels and Group append. The number of masks
    // is not compared with the number of faces.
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
    // The faces are positions in mesh.faces, and the material is held by name only, so nothing
    // here notices a name that AddMaterial never got.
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
        // Both map slots get strength 1 whether or not a file name was passed.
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
    // Omni and spot lights share one record type; the present flag and the separate list are what
    // make this one a spot.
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
        // The size is read before the record is appended, so it is the index the new record will
        // have: the first object node gives {0, 0}. The kind numbers 0 to 3 must agree with the
        // branches in Save.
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
    // The light and its target hang in the hierarchy separately, so each has a parent name of its
    // own, and both should belong to nodes added earlier.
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
        // The error state is shared by all users of the kit, so an error left by earlier work
        // would otherwise make the ErrorPending check below fail this save.
        sb3ds::ClearErrors();
        sb3ds::Database* db = nullptr;
        bool ok = sb3ds::InitDatabase(&db) && sb3ds::CreateNewDatabase(db, sb3ds::DatabaseMeshFile) &&
                  sb3ds::PutMeshSettings(db, &settings) && sb3ds::PutBackground(db, &background) &&
                  sb3ds::PutKfSettings(db, &keyframer);
        // Materials go in before the meshes whose groups name them, and objects before the
        // keyframer nodes. Once ok is false the short circuit skips every later put.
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
        // Replays the order of the Add calls across all four kinds. Going through one container
        // after another would put an object node before an omni node that is its parent.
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
        // Opened even when a put has failed, so an existing file at this path is emptied although
        // Save will return false. WriteDatabase stands left of ok so that it runs in that case
        // too.
        sb3ds::File file = sb3ds::OpenFile(path.c_str(), "wb");
        ok = sb3ds::WriteDatabase(file, db) && ok;
        sb3ds::ReleaseFile(&file);
        sb3ds::ReleaseDatabase(&db);
        // Read after the releases, so errors from writing and releasing count as well, and before
        // ClearErrors, which would wipe them.
        ok = ok && !sb3ds::ErrorPending();
        sb3ds::ClearErrors();
        return ok;
    }

private:
    // Deques, because appending to one leaves references to its elements valid. In a vector,
    // growth would leave the references handed out by the Add methods dangling.
    std::deque<sb3ds::Material> m_materials;
    std::deque<sb3ds::Mesh> m_meshes;
    std::deque<sb3ds::Light> m_omnis, m_spots;
    std::deque<sb3ds::Camera> m_cameras;
    std::deque<sb3ds::ObjectNode> m_objectNodes;
    std::deque<sb3ds::OmniNode> m_omniNodes;
    std::deque<sb3ds::SpotNode> m_spotNodes;
    std::deque<sb3ds::CameraNode> m_cameraNodes;
    // Pairs of kind and index within that kind's deque. Indices, unlike pointers, still hold after
    // the whole Tds3dsFile is copied or moved.
    std::vector<std::pair<int, size_t>> m_order;
};

// Sample scenes holding every kind of record and track: the seeds of the
// damaged-file tests.
inline std::vector<std::pair<std::string, Tds3dsFile>> SampleScenes()
{
    // ReusedSceneTest makes a file name from the first half of each pair, so the names must differ
    // and be usable as file names.
    std::vector<std::pair<std::string, Tds3dsFile>> scenes;
    {
        Tds3dsFile file;
        file.settings.masterScale = 0.5f;
        file.settings.ambient = sb3ds::Rgb{0.2f, 0.4f, 0.6f};
        file.background.solid = sb3ds::Rgb{0.1f, 0.1f, 0.3f};
        file.AddMaterial("Plain");
        file.AddMaterial("Wood", "wood.png").maps[0].rotation = 30;
        file.AddMaterial("Two", "a.png", "b.png").maps[1].tiling = sb3ds::TilingDecal;
        // The lists that follow are sized to this mesh: four smoothing masks for four faces, five
        // texture vertices for five vertices, and groups that take each of faces 0 to 3 once.
        sb3ds::Mesh& mesh = file.AddMesh("Box", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}},
                                         {{0, 1, 2}, {2, 3, 0}, {0, 1, 4}, {1, 2, 4}});
        Tds3dsFile::Smooth(mesh, {1, 2, 3, 0});
        Tds3dsFile::Texels(mesh, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}});
        Tds3dsFile::Group(mesh, "Wood", {0, 1});
        Tds3dsFile::Group(mesh, "Two", {2});
        Tds3dsFile::Group(mesh, "Plain", {3});
        // Four rows of three: the second row adds a skew, the third scales by 2, and the last is
        // the offset (1, 2, 3).
        mesh.matrix = {1, 0, 0, 0.5f, 1, 0, 0, 0, 2, 1, 2, 3};
        file.AddStrip("Strip", 6);
        file.AddOmni("Lamp", 2);
        sb3ds::Light& spot = file.AddSpot("Spot", 0.5f);
        spot.spot.projector = true;
        spot.spot.projectorName = "slide.bmp";
        file.AddCamera("Cam", 60).farPlane = 100;
        sb3ds::ObjectNode& dummy = file.AddNode("$$$DUMMY", "", "Arm");
        dummy.position = Positions({{0, {1, 2, 3}}, {10, {2, 2, 3}}});
        // Dummies share one node name, so a child names its dummy parent by node name, a dot and
        // the instance name.
        sb3ds::ObjectNode& box = file.AddNode("Box", "$$$DUMMY.Arm");
        box.pivot = sb3ds::Vec3{0.5f, 0, 0};
        // The second key reads as frame 15, flags 6, tension 0, continuity -0.5 and bias 0.25; the
        // first stops after its tension.
        box.position = Keys<sb3ds::Vec3>({{0, {0, 0, 0}, 1, 0.5f}, {15, {1, 2, 3}, 6, 0, -0.5f, 0.25f}});
        box.rotation = Rotations({{0, {0.5f, 0, 0, 1}}, {10, {1, 1, 0, 0}}, {20, {3.5f, 0, 1, 0}}});
        box.scale = Positions({{0, {1, 1, 1}}, {5, {2, 2, 2}}});
        // A second node for the same object, placed under the first; the instance name tells the
        // two apart.
        file.AddNode("Box", "Box", "Copy").pivot = sb3ds::Vec3{0, 1, 0};
        file.AddNode("Strip");
        sb3ds::OmniNode& lamp = file.AddOmniNode("Lamp", "Box");
        lamp.color = Keys<sb3ds::Rgb>({{0, {1, 0, 0}}, {5, {0, 1, 0}}});
        lamp.position = Positions({{0, {0, 0, 5}}});
        sb3ds::SpotNode& spotNode = file.AddSpotNode("Spot", "$$$DUMMY.Arm", "Box");
        spotNode.hotspot = Floats({{0, 20}, {8, 30}});
        spotNode.falloff = Floats({{0, 40}});
        spotNode.target = Positions({{0, {0, 0, 0}}, {4, {1, 0, 0}}});
        // The camera itself has no parent while its target hangs under the spot, so the spot node
        // has to be added first.
        sb3ds::CameraNode& cam = file.AddCameraNode("Cam", "", "Spot");
        cam.fieldOfView = Floats({{0, 45}, {30, 60}});
        cam.roll = Floats({{0, 5}, {3, 10}});
        cam.target = Positions({{0, {0, 0, 0}}});
        scenes.emplace_back("every_kind", std::move(file));
    }
    {
        // A chain of nodes, each keyed, without objects.
        Tds3dsFile file;
        // Filled before any node is added, so that node i can name node i - 1 as its parent; N0 is
        // the root of the chain.
        std::vector<std::string> names;
        for (int i = 0; i < 12; ++i)
            names.push_back("N" + std::to_string(i));
        for (int i = 0; i < 12; ++i) {
            sb3ds::ObjectNode& node = file.AddNode(names[size_t(i)].c_str(), i ? names[size_t(i - 1)].c_str() : "");
            // Node 5 has keys at frames -5, 5 and 16, so a key lies before frame 0. Node 0 has two
            // keys on frame 0, then one on frame 1.
            node.position = Positions({{-i, {float(i), 0, 0}}, {i, {0, float(i), 0}}, {3 * i + 1, {0, 0, 1}}});
            node.rotation = Rotations({{0, {0.25f, 0, 0, 1}}, {i + 1, {0.25f, 1, 0, 0}}});
        }
        scenes.emplace_back("chain", std::move(file));
    }
    return scenes;
}

}  // namespace tdstest
