/*
 * Fills databases with known records for tests to compare against. A builder inits its records,
 * returns false if that fails, then sets members and puts the records, so true means that
 * everything it makes is in the database. Builders can run one after another on the same database
 * because the names fixed in them do not clash; the triangle and camera builders take theirs from
 * the caller. Many neighbouring members get different values, so that a swap shows in the
 * comparison.
 */
#pragma once
// Databases of every record kind, for round trips and the mutation test.
// Values survive the file exactly: colours are multiples of 1/255,
// percentages of 1/100, fields of view divide 2400 evenly.
#include "Tk3dsFixture.h"

namespace tk3dstest {

// Each of the five values has its own bit in flags: tension 1, continuity 2, bias 4, easeTo 8,
// easeFrom 16. Set the bit together with the value: Key(8, 8, 0, 0, 0, 0.5f) is frame 8 with an
// easeTo of 0.5.
inline KeyHeader Key(int frame, std::uint16_t flags = 0, float tension = 0, float continuity = 0, float bias = 0,
                     float easeTo = 0, float easeFrom = 0)
{
    return KeyHeader{frame, flags, tension, continuity, bias, easeTo, easeFrom};
}

// Splits pairs into the two parallel arrays of a track. Pairing header and value in the argument
// keeps the arrays equal in length, which the puts require.
template <class Value>
Track<Value> MakeTrack(std::initializer_list<std::pair<KeyHeader, Value>> keys)
{
    Track<Value> track;
    for (const auto& [key, value] : keys) {
        track.keys.push_back(key);
        track.values.push_back(value);
    }
    return track;
}

// Needs at least one vertex if there are faces, as corners are taken modulo the vertex count, and
// at most 65535 of either, as the file's counts are 16-bit.
inline bool PutTriangle(Database* db, const char* name, int vertices = 3, int faces = 1)
{
    Held<Mesh> mesh;
    if (!InitMesh(mesh.Slot(), vertices, faces, MeshAllArrays))
        return false;
    mesh->name = name;
    for (int i = 0; i < vertices; ++i) {
        // Steps of 0.5 and 0.25 are exact in a float. Vertex 8 is at 8, 0.5, -8 with uv 0.75, 0.
        // Vertex 0 gets a z of -0, which compares equal to 0 but differs in its bytes.
        mesh->vertices[i] = Vec3{float(i), float(i % 7) * 0.5f, -float(i % 13)};
        mesh->textureVertices[i] = Uv{float(i % 5) * 0.25f, 1.0f - float(i % 3) * 0.5f};
        mesh->vertexFlags[i] = std::uint16_t(i % 3);
    }
    for (int f = 0; f < faces; ++f) {
        // Corners wrap round at the last vertex: with 65535 vertices, face 65534 is 65534, 0, 1.
        mesh->faces[f] = Face{std::uint16_t(f % vertices), std::uint16_t((f + 1) % vertices),
                              std::uint16_t((f + 2) % vertices), std::uint16_t(7)};
        // The modulo keeps the shift below 32, from where it would be undefined; face 32 uses bit
        // 0 again.
        mesh->smoothing[f] = 1u << (f % 32);
    }
    mesh->groupCount = 1;
    if (!InitMeshArrays(mesh.Get(), MeshMaterialGroups) || !InitGroupFaces(mesh.Get(), 0, faces))
        return false;
    // None of the builders here puts a material named Red, so the group's name has to survive
    // without its material.
    mesh->groups[0].name = "Red";
    for (int f = 0; f < faces; ++f)
        mesh->groups[0].faces[f] = std::uint16_t(f);
    mesh->matrix = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, -2, 3.5f};
    mesh->fastDisplay = true;
    return PutMesh(db, mesh.Get());
}

inline bool PutEmptyMesh(Database* db)
{
    Held<Mesh> mesh;
    if (!InitMesh(mesh.Slot(), 0, 0, 0))
        return false;
    mesh->name = "Empty";
    return PutMesh(db, mesh.Get());
}

inline TextureMap MapOf(const char* file, int tiling, bool defaults)
{
    TextureMap map;
    map.fileName = file;
    map.strength = 0.75f;
    map.tiling = tiling;
    if (!defaults) {
        map.uScale = 2.0f;
        map.vScale = 0.5f;
        map.uOffset = -0.25f;
        map.vOffset = 0.125f;
        map.rotation = 30.0f;
    }
    return map;
}

inline bool PutMaterials(Database* db)
{
    Held<Material> material;
    if (!InitMaterial(material.Slot()))
        return false;
    material->name = "Plain";
    material->ambient = Rgb{10 / 255.0f, 20 / 255.0f, 30 / 255.0f};
    material->diffuse = Rgb{1, 128 / 255.0f, 0};
    material->specular = Rgb{0.2f, 0.4f, 0.6f};
    material->shininess = 0.25f;
    material->shininessStrength = 0.05f;
    material->transparency = 0.5f;
    material->selfIllumination = 0.33f;
    material->twoSided = true;
    bool ok = PutMaterial(db, material.Get());
    // The same record is put again, so the colours and percentages of Plain carry over to OneMap
    // and TwoMaps. From here on, ok skips the later puts after a failure.
    material->name = "OneMap";
    material->twoSided = false;
    material->maps[0] = MapOf("wood.tga", TilingDecal, false);
    ok = ok && PutMaterial(db, material.Get());
    material->name = "TwoMaps";
    // Replaces the whole map, so the offsets and rotation of OneMap's wood.tga do not stay behind.
    material->maps[0] = MapOf("a.png", TilingTile, true);
    material->maps[1] = MapOf("second.bmp", TilingBoth, false);
    return ok && PutMaterial(db, material.Get());
}

inline bool PutLights(Database* db)
{
    Held<Light> omni, spot;
    if (!InitOmniLight(omni.Slot()) || !InitSpotLight(spot.Slot()))
        return false;
    omni->name = "Omni";
    omni->position = Vec3{1, 2, 3};
    // Light colours are floats in the file, so 0.1, which is 25.5 / 255, needs no rounding.
    omni->color = Rgb{0.1f, 0.2f, 0.3f};
    omni->multiplier = 2.5f;
    spot->name = "Spot";
    spot->position = Vec3{-1, 0, 10};
    spot->color = Rgb{1, 1, 0.5f};
    spot->multiplier = 0.5f;
    spot->spot.target = Vec3{0, 0, -1};
    spot->spot.hotspot = 20;
    spot->spot.falloff = 35;
    spot->spot.projector = true;
    spot->spot.projectorName = "slide.tga";
    spot->spot.roll = 12;
    return PutOmniLight(db, omni.Get()) && PutSpotLight(db, spot.Get());
}

// The file holds 2400 / fieldOfView: 40 for the default 60 and 20 for 120. An angle with an
// inexact quotient may not come back exactly.
inline bool PutCameraRecord(Database* db, const char* name, float fieldOfView = 60)
{
    Held<Camera> camera;
    if (!InitCamera(camera.Slot()))
        return false;
    camera->name = name;
    camera->position = Vec3{0, -100, 20};
    camera->target = Vec3{0, 0, 10};
    camera->roll = 5;
    camera->fieldOfView = fieldOfView;
    camera->nearPlane = 1;
    camera->farPlane = 5000;
    return PutCamera(db, camera.Get());
}

inline bool PutNodes(Database* db)
{
    Held<ObjectNode> dummy, mesh;
    Held<OmniNode> omni;
    Held<SpotNode> spot;
    Held<CameraNode> camera;
    if (!InitObjectNode(dummy.Slot(), 0, 0, 0, 0, 0) || !InitObjectNode(mesh.Slot(), 0, 0, 0, 0, 0) ||
        !InitOmniNode(omni.Slot(), 0, 0) || !InitSpotNode(spot.Slot(), 0, 0, 0, 0, 0, 0) ||
        !InitCameraNode(camera.Slot(), 0, 0, 0, 0))
        return false;
    dummy->name = "$$$DUMMY";
    dummy->instance = "Arm";
    dummy->boundMin = Vec3{-0.5f, -0.5f, -0.5f};
    dummy->boundMax = Vec3{0.5f, 0.5f, 0.5f};
    dummy->position = MakeTrack<Vec3>({{Key(0), Vec3{1, -3, 2}}});
    dummy->rotation = MakeTrack<RotationKey>({{Key(0), RotationKey{0, Vec3{-1, 0, 0}}}});
    dummy->scale = MakeTrack<Vec3>({{Key(0), Vec3{1, 1, 1}}});
    mesh->name = "Box";
    // A parent that has an instance name is given as name, dot, instance. The puts at the end keep
    // parents ahead of their children.
    mesh->parent = "$$$DUMMY.Arm";
    mesh->pivot = Vec3{0.5f, 0, -0.5f};
    mesh->position = MakeTrack<Vec3>({{Key(0, 7), Vec3{0, 0, 0}}, {Key(10, 0x1F, 0.5f, -0.5f, 0.25f, 1, 0.75f), Vec3{1, 2, 3}}});
    // The second key's frame, -5, is negative and earlier than the first one's, so both the sign
    // and the given order must survive.
    mesh->rotation = MakeTrack<RotationKey>({{Key(0, 1, 0.1f), RotationKey{0.5f, Vec3{0, 0, 1}}},
                                             {Key(-5, 4, 0, 0, -1), RotationKey{1.5f, Vec3{0, 1, 0}}}});
    mesh->scale = MakeTrack<Vec3>({{Key(0, 2, 0, 1), Vec3{2, 2, 2}}});
    mesh->morph = MakeTrack<Text>({{Key(3), Text("Target")}, {Key(8, 8, 0, 0, 0, 0.5f), Text("")}});
    // A hide key is a header alone, yet it needs a NoValue entry to keep the two counts equal.
    mesh->hide = MakeTrack<NoValue>({{Key(4), NoValue{}}, {Key(9, 16, 0, 0, 0, 0, 2), NoValue{}}});
    omni->name = "Omni";
    omni->parent = "Box";
    omni->position = MakeTrack<Vec3>({{Key(0), Vec3{1, 2, 3}}});
    omni->color = MakeTrack<Rgb>({{Key(0), Rgb{1, 0.5f, 0}}, {Key(30), Rgb{0, 0, 1}}});
    spot->name = "Spot";
    spot->position = MakeTrack<Vec3>({{Key(0), Vec3{-1, 0, 10}}});
    spot->color = MakeTrack<Rgb>({{Key(0), Rgb{1, 1, 1}}});
    spot->hotspot = MakeTrack<float>({{Key(0), 20.0f}, {Key(15), 25.0f}});
    spot->falloff = MakeTrack<float>({{Key(0), 35.0f}});
    spot->roll = MakeTrack<float>({{Key(0), 0.0f}});
    spot->targetParent = "Box";
    spot->target = MakeTrack<Vec3>({{Key(0), Vec3{0, 0, -1}}, {Key(20), Vec3{0, 5, -1}}});
    camera->name = "Cam";
    camera->parent = "$$$DUMMY.Arm";
    camera->position = MakeTrack<Vec3>({{Key(0), Vec3{0, -100, 20}}});
    camera->fieldOfView = MakeTrack<float>({{Key(0), 48.0f}, {Key(60), 30.0f}});
    camera->roll = MakeTrack<float>({{Key(0), 5.0f}});
    camera->target = MakeTrack<Vec3>({{Key(0), Vec3{0, 0, 10}}});
    return PutObjectNode(db, dummy.Get()) && PutObjectNode(db, mesh.Get()) && PutOmniNode(db, omni.Get()) &&
           PutSpotNode(db, spot.Get()) && PutCameraNode(db, camera.Get());
}

inline bool PutSettings(Database* db)
{
    Held<MeshSettings> settings;
    Held<KfSettings> kf;
    Held<Background> background;
    if (!InitMeshSettings(settings.Slot()) || !InitKfSettings(kf.Slot()) || !InitBackground(background.Slot()))
        return false;
    settings->masterScale = 0.3937008f;
    settings->shadowMapSize = 500;
    settings->rayTraceBias = 3;
    settings->objectConstants = Vec3{1, 2, 3};
    settings->ambient = Rgb{0.1f, 0.2f, 0.3f};
    kf->animationLength = 100;
    kf->currentFrame = 12;
    kf->segment = KfSegment{true, 10, 90};
    background->solid = Rgb{0.25f, 0.5f, 1};
    return PutMeshSettings(db, settings.Get()) && PutKfSettings(db, kf.Get()) && PutBackground(db, background.Get());
}

// Names exactly as long as the format holds.
inline bool PutNamesAtLimits(Database* db)
{
    Held<Material> material;
    Held<ObjectNode> node;
    // The object names are 10 characters long, as are the node's name and instance below.
    if (!PutTriangle(db, "TenLetters") || !PutCameraRecord(db, "CameraTen!") || !InitMaterial(material.Slot()) ||
        !InitObjectNode(node.Slot(), 0, 0, 0, 0, 0))
        return false;
    // 16 characters; the map file names have 12, dot and extension included. Those two differ just
    // in upper and lower case, so the case must be kept.
    material->name = "SixteenLettersMt";
    material->maps[0].fileName = "twelve12.tga";
    material->maps[1].fileName = "TWELVE12.TGA";
    node->name = "TenLetters";
    node->instance = "Instance10";
    return PutMaterial(db, material.Get()) && PutObjectNode(db, node.Get());
}

}  // namespace tk3dstest
