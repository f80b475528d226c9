// The kit's files against lib3ds, both ways: what the kit saves loads in
// lib3ds with the same content, and what lib3ds saves, built through its own
// calls, reads back through the kit the same.
#include "Tk3dsScenes.h"

#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <algorithm>
#include <map>
#include <vector>

namespace tk3dstest {
namespace {

// Builds one reference scene and compares it with what is left after a trip through a .3ds file
// written by one library and read by the other. PutReference fills a kit database. In one
// direction the kit saves it, lib3ds loads the file and FromLib3ds turns the result back into kit
// records. In the other, ToLib3ds rebuilds the scene as lib3ds structures, lib3ds saves them and
// the kit loads the bytes. Both directions end in ExpectSameContent, which pairs records by name,
// so the order in which either library lists them does not matter.
class Lib3dsInterop : public Tk3dsTest
{
};

// The content sent each way. What lib3ds saves lacks three things: morph
// keys and self-illumination percentages it does not write, and a projector,
// whose chunk it writes with a length that ends inside the name (the kit
// refuses that as damaged).
bool PutReference(Database* db, bool lib3dsSaves)
{
    // The spot light takes its projector from this flag, so the projector is part of the scene
    // only when the kit does the saving.
    bool projector = !lib3dsSaves;
    Held<MeshSettings> settings;
    Held<KfSettings> kf;
    Held<Background> background;
    Held<Material> material;
    Held<Mesh> mesh;
    Held<Light> omni, spot;
    Held<ObjectNode> dummy, object;
    Held<OmniNode> omniNode;
    Held<SpotNode> spotNode;
    Held<CameraNode> cameraNode;
    if (!InitMeshSettings(settings.Slot()) || !InitKfSettings(kf.Slot()) || !InitBackground(background.Slot()) ||
        !InitMaterial(material.Slot()) || !InitMesh(mesh.Slot(), 4, 2, MeshAllArrays) ||
        !InitOmniLight(omni.Slot()) || !InitSpotLight(spot.Slot()) || !InitObjectNode(dummy.Slot(), 1, 1, 1, 0, 0) ||
        !InitObjectNode(object.Slot(), 0, 0, 0, 0, 0) || !InitOmniNode(omniNode.Slot(), 0, 0) ||
        !InitSpotNode(spotNode.Slot(), 0, 0, 0, 0, 0, 0) || !InitCameraNode(cameraNode.Slot(), 0, 0, 0, 0))
        return false;
    settings->masterScale = 0.5f;
    settings->ambient = Rgb{0.1f, 0.2f, 0.3f};
    background->solid = Rgb{0.4f, 0.5f, 0.6f};
    kf->animationLength = 100;
    kf->currentFrame = 7;
    // The segment must differ from the whole range 0 to 100. FromLib3ds has only the two ends to
    // go by and works out the flag from them, so true with 0 and 100 would come back as false.
    kf->segment = KfSegment{true, 10, 90};
    bool ok = PutMeshSettings(db, settings.Get()) && PutKfSettings(db, kf.Get()) && PutBackground(db, background.Get());

    material->name = "Wood";
    material->ambient = Rgb{0.1f, 0.1f, 0.1f};
    material->diffuse = Rgb{0.8f, 0.5f, 0.2f};
    material->specular = Rgb{1, 1, 1};
    material->shininess = 0.25f;
    material->shininessStrength = 0.15f;
    material->transparency = 0.5f;
    // Zero when lib3ds saves, since it would not write the percentage and the comparison allows a
    // difference of only 0.01.
    material->selfIllumination = lib3dsSaves ? 0 : 0.3f;
    material->twoSided = true;
    // The fields are file name, strength, tiling, u and v scale, u and v offset, then rotation.
    // The u and v values differ from each other, so swapping an axis anywhere in the conversions
    // shows up as a mismatch.
    material->maps[0] = TextureMap{Text("wood.tga"), 0.75f, TilingDecal, 2, 0.5f, 0.25f, -0.125f, 30};
    material->maps[1] = TextureMap{Text("grain.png"), 0.5f, TilingBoth, 1, 1, 0, 0, 0};
    ok = ok && PutMaterial(db, material.Get());
    // The second material reuses the first record. Whatever is not set again here, such as the
    // colours, shininess and transparency, carries over from Wood.
    material->name = "Stone";
    material->twoSided = false;
    material->maps[0] = TextureMap{Text("stone.bmp"), 1, TilingTile, 1, 1, 0, 0, 0};
    // Clears the grain map left over from Wood, so Stone has one map and the comparison also
    // covers an empty slot.
    material->maps[1] = TextureMap{};
    ok = ok && PutMaterial(db, material.Get());

    mesh->name = "Tri";
    mesh->vertices = {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0.5f}};
    mesh->textureVertices = {Uv{0, 0}, Uv{1, 0}, Uv{0, 1}, Uv{1, 1}};
    mesh->vertexFlags = {0, 1, 2, 3};
    // Each face is three vertex indices and then its flags. The smoothing list below runs parallel
    // to it, one value for each face.
    mesh->faces = {Face{0, 1, 2, 7}, Face{1, 3, 2, 3}};
    mesh->smoothing = {1, 6};
    // A face may appear in one group only, because lib3ds keeps a single material name per face.
    // Within a group the faces should be listed in ascending order, since FromLib3ds collects them
    // that way and the lists are compared in order.
    mesh->groups = {MaterialGroup{Text("Stone"), {1}}, MaterialGroup{Text("Wood"), {0}}};
    // Four rows of three: a quarter turn about z in the first three rows and the offset 5, -2, 3.5
    // in the last. The matrix is not symmetric, so reading rows as columns would be noticed.
    mesh->matrix = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, -2, 3.5f};
    mesh->fastDisplay = true;
    ok = ok && PutMesh(db, mesh.Get());
    Held<Mesh> big;
    // 65535 is the largest count that fits in 16 bits, so this mesh tries the upper end of vertex
    // counts and indices. It has no material groups, texture vertices or vertex flags of its own,
    // which also covers meshes with those parts empty.
    ok = ok && InitMesh(big.Slot(), 65535, 3, MeshVertices | MeshFaces | MeshSmoothing);
    big->name = "Big";
    for (int i = 0; i < 65535; ++i)
        big->vertices[i] = Vec3{float(i), float(i % 100), -1};
    // The middle face uses the last three vertices, up to index 65534. An index cut short or read
    // as signed would change it.
    big->faces = {Face{0, 1, 2, 0}, Face{65532, 65533, 65534, 1}, Face{7, 8, 9, 2}};
    ok = ok && PutMesh(db, big.Get());

    omni->name = "Omni";
    omni->position = Vec3{1, 2, 3};
    omni->color = Rgb{1, 0.5f, 0.25f};
    omni->multiplier = 2;
    spot->name = "Spot";
    spot->position = Vec3{-1, 0, 10};
    spot->color = Rgb{0.5f, 0.5f, 1};
    spot->multiplier = 0.75f;
    spot->spot.target = Vec3{0, 0, -1};
    spot->spot.hotspot = 20;
    spot->spot.falloff = 30;
    spot->spot.projector = projector;
    spot->spot.projectorName = projector ? "slide.tga" : "";
    spot->spot.roll = 7;
    ok = ok && PutOmniLight(db, omni.Get()) && PutSpotLight(db, spot.Get()) && PutCameraRecord(db, "Cam");

    dummy->name = "$$$DUMMY";
    // Name and instance together form the reference $$$DUMMY.Arm, which the object and camera
    // nodes below use as their parent.
    dummy->instance = "Arm";
    dummy->pivot = Vec3{0.5f, 0, 0};
    dummy->boundMin = Vec3{-0.5f, -0.5f, -0.5f};
    dummy->boundMax = Vec3{0.5f, 0.5f, 0.5f};
    dummy->position = MakeTrack<Vec3>({{Key(0, 7), Vec3{1, -3, 2}}});
    dummy->rotation = MakeTrack<RotationKey>({{Key(0, 7), RotationKey{0, Vec3{-1, 0, 0}}}});
    dummy->scale = MakeTrack<Vec3>({{Key(0, 7), Vec3{1, 1, 1}}});
    object->name = "Tri";
    object->parent = "$$$DUMMY.Arm";
    object->pivot = Vec3{0, 0.25f, 0};
    // The key arguments are the frame, the flags, then tension, continuity, bias, ease to and ease
    // from. Flag bits 1, 2, 4, 8 and 16 say which of those five are stored, so 0x1F on the second
    // key means all of them. The single-bit keys further down try the values one at a time, for
    // example 4 with a bias of -1.
    object->position = MakeTrack<Vec3>(
        {{Key(0, 7), Vec3{0, 0, 0}}, {Key(10, 0x1F, 0.5f, -0.5f, 0.25f, 1, 0.75f), Vec3{1, 2, 3}}});
    object->rotation = MakeTrack<RotationKey>(
        {{Key(0, 1, 0.1f), RotationKey{0.5f, Vec3{0, 0, 1}}}, {Key(20, 4, 0, 0, -1), RotationKey{1.5f, Vec3{0, 1, 0}}}});
    object->scale = MakeTrack<Vec3>({{Key(0, 2, 0, 1), Vec3{2, 2, 2}}});
    // The morph track names the mesh Big. It stays out when lib3ds saves, because those keys would
    // not reach the file and the nodes would then compare unequal.
    if (!lib3dsSaves)
        object->morph = MakeTrack<Text>({{Key(3), Text("Big")}});
    // Hide keys carry no value, so only their headers can differ. The second one stores ease from
    // alone, with flag 16 and value 2.
    object->hide = MakeTrack<NoValue>({{Key(4), NoValue{}}, {Key(9, 16, 0, 0, 0, 0, 2), NoValue{}}});
    omniNode->name = "Omni";
    omniNode->parent = "Tri";
    omniNode->position = MakeTrack<Vec3>({{Key(0), Vec3{1, 2, 3}}});
    omniNode->color = MakeTrack<Rgb>({{Key(0), Rgb{1, 0.5f, 0}}, {Key(30), Rgb{0, 0, 1}}});
    spotNode->name = "Spot";
    spotNode->position = MakeTrack<Vec3>({{Key(0), Vec3{-1, 0, 10}}});
    spotNode->color = MakeTrack<Rgb>({{Key(0), Rgb{1, 1, 1}}});
    spotNode->hotspot = MakeTrack<float>({{Key(0), 20.0f}, {Key(15), 25.0f}});
    spotNode->falloff = MakeTrack<float>({{Key(0), 30.0f}});
    spotNode->roll = MakeTrack<float>({{Key(0), 7.0f}});
    // The spot itself has no parent while its target hangs under Tri, so mixing up the two parents
    // in a conversion is caught. The camera has it the other way round, with a parent for itself
    // and none for its target.
    spotNode->targetParent = "Tri";
    spotNode->target = MakeTrack<Vec3>({{Key(0), Vec3{0, 0, -1}}, {Key(20), Vec3{0, 5, -1}}});
    cameraNode->name = "Cam";
    cameraNode->parent = "$$$DUMMY.Arm";
    cameraNode->position = MakeTrack<Vec3>({{Key(0), Vec3{0, -100, 20}}});
    cameraNode->fieldOfView = MakeTrack<float>({{Key(0), 48.0f}, {Key(60), 30.0f}});
    cameraNode->roll = MakeTrack<float>({{Key(0), 5.0f}});
    cameraNode->target = MakeTrack<Vec3>({{Key(0, 1, 0.5f), Vec3{0, 0, 10}}});
    // Parents go in before their children. ToLib3ds looks a parent up only among the nodes it has
    // already inserted, so putting Tri ahead of the dummy could leave Tri at the root.
    return ok && PutObjectNode(db, dummy.Get()) && PutObjectNode(db, object.Get()) &&
           PutOmniNode(db, omniNode.Get()) && PutSpotNode(db, spotNode.Get()) && PutCameraNode(db, cameraNode.Get());
}

// lib3ds -> kit records.

Vec3 V(const float* v)
{
    return Vec3{v[0], v[1], v[2]};
}
Rgb C(const float* c)
{
    return Rgb{c[0], c[1], c[2]};
}
// Fills the header by position, so it depends on the field order frame, flags, tension,
// continuity, bias, ease to, ease from. Tcb does the reverse in the same order, and the two must
// change together.
KeyHeader H(const Lib3dsTcb& tcb)
{
    return KeyHeader{tcb.frame, tcb.flags, tcb.tens, tcb.cont, tcb.bias, tcb.ease_to, tcb.ease_from};
}
// Walks a linked list of lib3ds keys and builds the kit's two parallel arrays, one header and one
// value per key, so both stay the same length. A null list gives an empty track. Value has to be
// named by the caller because it appears only in the return type, while the getter turns one key
// into one value.
template <class Key, class Value, class Get>
Track<Value> TrackOf(Key* key, Get get)
{
    Track<Value> track;
    for (; key; key = key->next) {
        track.keys.push_back(H(key->tcb));
        track.values.push_back(get(key));
    }
    return track;
}
PositionTrack Lin3(const Lib3dsLin3Track& track)
{
    return TrackOf<Lib3dsLin3Key, Vec3>(track.keyL, [](Lib3dsLin3Key* k) { return V(k->value); });
}
// Colours travel in the same three-float tracks as positions in lib3ds. Only the type of the
// resulting values differs from Lin3.
ColorTrack Lin3Color(const Lib3dsLin3Track& track)
{
    return TrackOf<Lib3dsLin3Key, Rgb>(track.keyL, [](Lib3dsLin3Key* k) { return C(k->value); });
}
FloatTrack Lin1(const Lib3dsLin1Track& track)
{
    return TrackOf<Lib3dsLin1Key, float>(track.keyL, [](Lib3dsLin1Key* k) { return k->value; });
}

// Gives the text by which a child names this node as parent: the name alone, or name, dot and
// instance, as in $$$DUMMY.Arm. The type is tested first because the node data is a union and the
// instance is valid for object nodes only. ToLib3ds builds its references in the same form.
Text ReferenceOf(const Lib3dsNode* node)
{
    Text reference = node->name;
    if (node->type == LIB3DS_OBJECT_NODE && node->data.object.instance[0]) {
        reference += '.';
        reference += node->data.object.instance;
    }
    return reference;
}

// Reverses ToMap. The no-tile bit must be tested first, because ToMap sets both bits for
// TilingDecal: both bits give TilingDecal, the decal bit alone gives TilingBoth, and neither gives
// TilingTile.
TextureMap MapOf(const Lib3dsTextureMap& map)
{
    int tiling = (map.flags & LIB3DS_NO_TILE) ? TilingDecal : (map.flags & LIB3DS_DECALE) ? TilingBoth : TilingTile;
    return TextureMap{Text(map.name), map.percent, tiling, map.scale[0], map.scale[1], map.offset[0], map.offset[1],
                      map.rotation};
}

// Copies a loaded lib3ds file into the database, kind by kind, and returns true only if each Init
// and Put succeeded. The file is only read here and still belongs to the caller, who frees it.
bool FromLib3ds(Lib3dsFile* file, Database* db)
{
    Held<MeshSettings> settings;
    Held<KfSettings> kf;
    Held<Background> background;
    if (!InitMeshSettings(settings.Slot()) || !InitKfSettings(kf.Slot()) || !InitBackground(background.Slot()))
        return false;
    settings->masterScale = file->master_scale;
    settings->ambient = C(file->ambient);
    background->solid = C(file->background.solid.col);
    kf->animationLength = file->frames;
    kf->currentFrame = file->current_frame;
    // The segment flag is worked out from the ends: anything other than 0 to the full length
    // counts as a segment in use. The reference has 10 to 90 in a length of 100, so the flag
    // becomes true, while 0 to 100 would give false.
    kf->segment = KfSegment{file->segment_from != 0 || file->segment_to != file->frames, file->segment_from,
                            file->segment_to};
    bool ok = PutMeshSettings(db, settings.Get()) && PutKfSettings(db, kf.Get()) && PutBackground(db, background.Get());
    for (Lib3dsMaterial* m = file->materials; m; m = m->next) {
        Held<Material> material;
        ok = ok && InitMaterial(material.Slot());
        material->name = m->name;
        material->ambient = C(m->ambient);
        material->diffuse = C(m->diffuse);
        material->specular = C(m->specular);
        material->shininess = m->shininess;
        material->shininessStrength = m->shin_strength;
        material->transparency = m->transparency;
        material->selfIllumination = m->self_ilpct;
        material->twoSided = m->two_sided;
        material->maps = {MapOf(m->texture1_map), MapOf(m->texture2_map)};
        ok = ok && PutMaterial(db, material.Get());
    }
    for (Lib3dsMesh* m = file->meshes; m; m = m->next) {
        Held<Mesh> mesh;
        // Starts with no arrays, so the loops below can append to them and the flags for texture
        // vertices and smoothing are set by hand from the lib3ds counts.
        ok = ok && InitMesh(mesh.Slot(), 0, 0, 0);
        mesh->name = m->name;
        for (Lib3dsDword i = 0; i < m->points; ++i)
            mesh->vertices.push_back(V(m->pointL[i].pos));
        for (Lib3dsDword i = 0; i < m->flags; ++i)
            mesh->vertexFlags.push_back(m->flagL[i]);
        mesh->hasTextureVertices = m->texels > 0;
        for (Lib3dsDword i = 0; i < m->texels; ++i)
            mesh->textureVertices.push_back(Uv{m->texelL[i][0], m->texelL[i][1]});
        // Flattens the rows into twelve numbers, so row 3, column 2 lands at index 11. The fourth
        // column of the lib3ds matrix is not carried over.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                mesh->matrix[r * 3 + c] = m->matrix[r][c];
        mesh->hasSmoothing = m->faces > 0;
        // Turns the material name held by each face into the kit's lists of faces per material.
        // For Tri, face 0 says Wood and face 1 says Stone, which gives Stone with {1} and Wood
        // with {0}. The map puts the groups in name order, and the rising loop index keeps each
        // face list ascending.
        std::map<std::string, Array<std::uint16_t>> groups;
        for (Lib3dsDword f = 0; f < m->faces; ++f) {
            const Lib3dsFace& face = m->faceL[f];
            mesh->faces.push_back(Face{face.points[0], face.points[1], face.points[2], face.flags});
            mesh->smoothing.push_back(face.smoothing);
            // A face without a material name joins no group, so a mesh like Big ends up with no
            // groups instead of one with an empty name.
            if (face.material[0])
                groups[face.material].push_back(std::uint16_t(f));
        }
        for (auto& [name, faces] : groups)
            mesh->groups.push_back(MaterialGroup{Text(name.c_str()), faces});
        // Only the fast display bit is looked at; other object flags are ignored.
        mesh->fastDisplay = (m->object_flags & LIB3DS_OBJECT_FAST) != 0;
        ok = ok && PutMesh(db, mesh.Get());
    }
    for (Lib3dsLight* l = file->lights; l; l = l->next) {
        Held<Light> light;
        ok = ok && (l->spot_light ? InitSpotLight(light.Slot()) : InitOmniLight(light.Slot()));
        light->name = l->name;
        light->position = V(l->position);
        light->color = C(l->color);
        light->multiplier = l->multiplier;
        // The target, cone, projector and roll are copied for spot lights only. An omni light
        // keeps what InitOmniLight put there, which matters because lights are compared as whole
        // records.
        if (l->spot_light) {
            light->spot.target = V(l->spot);
            light->spot.hotspot = l->hot_spot;
            light->spot.falloff = l->fall_off;
            light->spot.projector = l->use_projector;
            light->spot.projectorName = l->projector;
            light->spot.roll = l->roll;
        }
        ok = ok && (l->spot_light ? PutSpotLight(db, light.Get()) : PutOmniLight(db, light.Get()));
    }
    for (Lib3dsCamera* c = file->cameras; c; c = c->next) {
        Held<Camera> camera;
        ok = ok && InitCamera(camera.Slot());
        camera->name = c->name;
        camera->position = V(c->position);
        camera->target = V(c->target);
        camera->roll = c->roll;
        camera->fieldOfView = c->fov;
        camera->nearPlane = c->near_range;
        camera->farPlane = c->far_range;
        ok = ok && PutCamera(db, camera.Get());
    }
    // Targets by kind and name, then every node of the tree.
    std::vector<Lib3dsNode*> nodes, stack;
    for (Lib3dsNode* n = file->nodes; n; n = n->next)
        stack.push_back(n);
    while (!stack.empty()) {
        Lib3dsNode* n = stack.back();
        stack.pop_back();
        nodes.push_back(n);
        for (Lib3dsNode* c = n->childs; c; c = c->next)
            stack.push_back(c);
    }
    // Kind and name are both needed, since a camera or spot light shares its name with its target
    // node. The first match wins, and null means there is no such target.
    auto targetOf = [&](Lib3dsNodeTypes type, const char* name) -> Lib3dsNode* {
        for (Lib3dsNode* n : nodes)
            if (n->type == type && std::strcmp(n->name, name) == 0)
                return n;
        return nullptr;
    };
    // Gives an empty text for a null node or a node at the root, which is how the kit's records
    // say that there is no parent.
    auto parentOf = [](const Lib3dsNode* n) { return n && n->parent ? ReferenceOf(n->parent) : Text(); };
    // Target nodes match none of the branches below and get no record of their own. Their track
    // and parent are folded into the camera or spot node that owns them.
    for (Lib3dsNode* n : nodes) {
        if (n->type == LIB3DS_OBJECT_NODE) {
            const Lib3dsObjectData& d = n->data.object;
            Held<ObjectNode> node;
            ok = ok && InitObjectNode(node.Slot(), 0, 0, 0, 0, 0);
            node->name = n->name;
            node->parent = parentOf(n);
            node->instance = d.instance;
            node->pivot = V(d.pivot);
            node->boundMin = V(d.bbox_min);
            node->boundMax = V(d.bbox_max);
            node->position = Lin3(d.pos_track);
            node->rotation = TrackOf<Lib3dsQuatKey, RotationKey>(
                d.rot_track.keyL, [](Lib3dsQuatKey* k) { return RotationKey{k->angle, V(k->axis)}; });
            node->scale = Lin3(d.scl_track);
            node->morph = TrackOf<Lib3dsMorphKey, Text>(d.morph_track.keyL, [](Lib3dsMorphKey* k) { return Text(k->name); });
            node->hide = TrackOf<Lib3dsBoolKey, NoValue>(d.hide_track.keyL, [](Lib3dsBoolKey*) { return NoValue{}; });
            ok = ok && PutObjectNode(db, node.Get());
        } else if (n->type == LIB3DS_CAMERA_NODE) {
            Held<CameraNode> node;
            ok = ok && InitCameraNode(node.Slot(), 0, 0, 0, 0);
            node->name = n->name;
            node->parent = parentOf(n);
            node->position = Lin3(n->data.camera.pos_track);
            node->fieldOfView = Lin1(n->data.camera.fov_track);
            node->roll = Lin1(n->data.camera.roll_track);
            // If no target is found, the target track and its parent stay as InitCameraNode left
            // them.
            if (Lib3dsNode* target = targetOf(LIB3DS_TARGET_NODE, n->name)) {
                node->targetParent = parentOf(target);
                node->target = Lin3(target->data.target.pos_track);
            }
            ok = ok && PutCameraNode(db, node.Get());
        } else if (n->type == LIB3DS_LIGHT_NODE) {
            // lib3ds uses one node type for both kinds of light, so the light record of the same
            // name decides which kit node to make. A node with no matching record is treated as an
            // omni light.
            Lib3dsLight* light = lib3ds_file_light_by_name(file, n->name);
            const Lib3dsLightData& d = n->data.light;
            if (light && light->spot_light) {
                Held<SpotNode> node;
                ok = ok && InitSpotNode(node.Slot(), 0, 0, 0, 0, 0, 0);
                node->name = n->name;
                node->parent = parentOf(n);
                node->position = Lin3(d.pos_track);
                node->color = Lin3Color(d.col_track);
                node->hotspot = Lin1(d.hotspot_track);
                node->falloff = Lin1(d.falloff_track);
                node->roll = Lin1(d.roll_track);
                // The target of a spot light has the type LIB3DS_SPOT_NODE, while
                // LIB3DS_TARGET_NODE belongs to cameras.
                if (Lib3dsNode* target = targetOf(LIB3DS_SPOT_NODE, n->name)) {
                    node->targetParent = parentOf(target);
                    node->target = Lin3(target->data.spot.pos_track);
                }
                ok = ok && PutSpotNode(db, node.Get());
            } else {
                Held<OmniNode> node;
                ok = ok && InitOmniNode(node.Slot(), 0, 0);
                node->name = n->name;
                node->parent = parentOf(n);
                node->position = Lin3(d.pos_track);
                node->color = Lin3Color(d.col_track);
                ok = ok && PutOmniNode(db, node.Get());
            }
        }
    }
    return ok;
}

// Kit records -> lib3ds.

void Copy3(float* to, const Vec3& from)
{
    to[0] = from.x, to[1] = from.y, to[2] = from.z;
}
void Copy3(float* to, const Rgb& from)
{
    to[0] = from.r, to[1] = from.g, to[2] = from.b;
}
// Writes at most 63 characters and a closing zero, cutting longer names, so the destination must
// have room for 64 bytes.
void CopyName(char* to, const Text& from)
{
    std::snprintf(to, 64, "%s", from.c_str());
}
Lib3dsTcb Tcb(const KeyHeader& key)
{
    return Lib3dsTcb{key.frame, key.flags, key.tension, key.continuity, key.bias, key.easeTo, key.easeFrom};
}
// Serves positions, scales and colours alike, since the Copy3 overloads pick the right fields.
// Each key is complete before it is inserted, and from then on it belongs to the track.
template <class Value>
void ToLin3(Lib3dsLin3Track* to, const Track<Value>& from)
{
    for (std::size_t i = 0; i < from.Count(); ++i) {
        Lib3dsLin3Key* key = lib3ds_lin3_key_new();
        key->tcb = Tcb(from.keys[i]);
        Copy3(key->value, from.values[i]);
        lib3ds_lin3_track_insert(to, key);
    }
}
void ToLin1(Lib3dsLin1Track* to, const FloatTrack& from)
{
    for (std::size_t i = 0; i < from.Count(); ++i) {
        Lib3dsLin1Key* key = lib3ds_lin1_key_new();
        key->tcb = Tcb(from.keys[i]);
        key->value = from.values[i];
        lib3ds_lin1_track_insert(to, key);
    }
}
// Keep this in step with MapOf: the bit patterns chosen for the three tilings here are the ones it
// tells apart.
void ToMap(Lib3dsTextureMap* to, const TextureMap& from)
{
    CopyName(to->name, from.fileName);
    to->percent = from.strength;
    to->flags = from.tiling == TilingDecal ? LIB3DS_DECALE | LIB3DS_NO_TILE
                : from.tiling == TilingBoth ? LIB3DS_DECALE
                                            : 0;
    to->scale[0] = from.uScale, to->scale[1] = from.vScale;
    to->offset[0] = from.uOffset, to->offset[1] = from.vOffset;
    to->rotation = from.rotation;
}

// Copies the records of one kind into a vector. A single holder is reused for each fetch, so the
// copy must be taken before the next call replaces its content. The record type follows from the
// getter passed in, and a record whose getter fails is left out.
template <class Record>
std::vector<Record> All(Database* db, int (*count)(Database*), bool (*get)(Database*, int, Record**))
{
    std::vector<Record> records;
    Held<Record> record;
    for (int i = 0; i < count(db); ++i)
        if (get(db, i, record.Slot()))
            records.push_back(*record);
    return records;
}

// Rebuilds the database as a new lib3ds file made only through lib3ds calls. Whatever is inserted
// belongs to the file, and the caller releases the whole with lib3ds_file_free.
Lib3dsFile* ToLib3ds(Database* db)
{
    Lib3dsFile* file = lib3ds_file_new();
    Held<MeshSettings> settings;
    Held<KfSettings> kf;
    Held<Background> background;
    GetMeshSettings(db, settings.Slot());
    GetKfSettings(db, kf.Slot());
    GetBackground(db, background.Slot());
    file->master_scale = settings->masterScale;
    Copy3(file->ambient, settings->ambient);
    file->background.solid.use = LIB3DS_TRUE;
    Copy3(file->background.solid.col, background->solid);
    file->frames = kf->animationLength;
    file->current_frame = kf->currentFrame;
    // Only the two ends are handed over, not the flag that says whether the segment is in use.
    file->segment_from = kf->segment.start;
    file->segment_to = kf->segment.end;
    for (const Material& material : All(db, GetMaterialCount, GetMaterial)) {
        Lib3dsMaterial* m = lib3ds_material_new();
        CopyName(m->name, material.name);
        Copy3(m->ambient, material.ambient);
        Copy3(m->diffuse, material.diffuse);
        Copy3(m->specular, material.specular);
        m->shininess = material.shininess;
        m->shin_strength = material.shininessStrength;
        m->transparency = material.transparency;
        m->self_ilpct = material.selfIllumination;
        m->two_sided = material.twoSided;
        ToMap(&m->texture1_map, material.maps[0]);
        ToMap(&m->texture2_map, material.maps[1]);
        lib3ds_file_insert_material(file, m);
    }
    for (const Mesh& mesh : All(db, GetMeshCount, GetMesh)) {
        Lib3dsMesh* m = lib3ds_mesh_new(mesh.name.c_str());
        lib3ds_mesh_new_point_list(m, Lib3dsDword(mesh.vertices.size()));
        for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
            Copy3(m->pointL[i].pos, mesh.vertices[i]);
        lib3ds_mesh_new_flag_list(m, Lib3dsDword(mesh.vertexFlags.size()));
        std::copy(mesh.vertexFlags.begin(), mesh.vertexFlags.end(), m->flagL);
        lib3ds_mesh_new_texel_list(m, Lib3dsDword(mesh.textureVertices.size()));
        for (std::size_t i = 0; i < mesh.textureVertices.size(); ++i)
            m->texelL[i][0] = mesh.textureVertices[i].u, m->texelL[i][1] = mesh.textureVertices[i].v;
        // The face list must exist before the group loop below, which writes material names
        // straight into its entries. The mesh needs one smoothing value per face, and each index
        // in a group must be below the face count.
        lib3ds_mesh_new_face_list(m, Lib3dsDword(mesh.faces.size()));
        for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
            const Face& face = mesh.faces[f];
            m->faceL[f].points[0] = face.a, m->faceL[f].points[1] = face.b, m->faceL[f].points[2] = face.c;
            m->faceL[f].flags = face.flags;
            m->faceL[f].smoothing = mesh.smoothing[f];
        }
        // Spreads the groups out over the faces, the reverse of the regrouping in FromLib3ds. If
        // two groups listed the same face, the later name would replace the earlier one.
        for (const MaterialGroup& group : mesh.groups)
            for (std::uint16_t f : group.faces)
                CopyName(m->faceL[f].material, group.name);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                m->matrix[r][c] = mesh.matrix[r * 3 + c];
        m->object_flags = mesh.fastDisplay ? LIB3DS_OBJECT_FAST : 0;
        lib3ds_file_insert_mesh(file, m);
    }
    // Handles both kinds of light, because lib3ds has one light structure in which spot_light
    // makes the difference. The spot fields are filled in only when that flag is set.
    auto addLight = [&](const Light& light, bool spot) {
        Lib3dsLight* l = lib3ds_light_new(light.name.c_str());
        Copy3(l->position, light.position);
        Copy3(l->color, light.color);
        l->multiplier = light.multiplier;
        l->spot_light = spot;
        if (spot) {
            Copy3(l->spot, light.spot.target);
            l->hot_spot = light.spot.hotspot;
            l->fall_off = light.spot.falloff;
            l->use_projector = light.spot.projector;
            CopyName(l->projector, light.spot.projectorName);
            l->roll = light.spot.roll;
        }
        lib3ds_file_insert_light(file, l);
    };
    for (const Light& light : All(db, GetOmniLightCount, GetOmniLight))
        addLight(light, false);
    for (const Light& light : All(db, GetSpotLightCount, GetSpotLight))
        addLight(light, true);
    for (const Camera& camera : All(db, GetCameraCount, GetCamera)) {
        Lib3dsCamera* c = lib3ds_camera_new(camera.name.c_str());
        Copy3(c->position, camera.position);
        Copy3(c->target, camera.target);
        c->roll = camera.roll;
        c->fov = camera.fieldOfView;
        c->near_range = camera.nearPlane;
        c->far_range = camera.farPlane;
        lib3ds_file_insert_camera(file, c);
    }
    // Ids as the kit gives them: objects, then omni, spot and camera nodes
    // with their targets, parents by reference among the nodes before.
    std::map<std::string, Lib3dsWord> ids;
    Lib3dsWord next = 0;
    // Names and numbers a node, finds its parent's id and puts it in the tree. The ids must be set
    // before lib3ds_file_insert_node, which uses them to place the node. With the reference read
    // in the order it was put, the dummy gets 0, Tri 1, Omni 2, Spot 3 and its target 4, Cam 5 and
    // its target 6.
    auto insert = [&](Lib3dsNode* node, const Text& name, const Text& reference, const Text& parent) {
        CopyName(node->name, name);
        node->node_id = next++;
        auto found = ids.find(S(parent));
        // An empty parent is never a key in the map, so it leads to LIB3DS_NO_PARENT, and so does
        // a reference that has not been registered yet.
        node->parent_id = found == ids.end() ? LIB3DS_NO_PARENT : found->second;
        // Target nodes pass an empty reference and are not registered, so a name can lead only to
        // the camera or light and not to its target. If two nodes share a reference, the first one
        // keeps it.
        if (!reference.empty())
            ids.emplace(S(reference), node->node_id);
        lib3ds_file_insert_node(file, node);
    };
    for (const ObjectNode& object : All(db, GetObjectNodeCount, GetObjectNode)) {
        Lib3dsNode* n = lib3ds_node_new_object();
        Lib3dsObjectData& d = n->data.object;
        CopyName(d.instance, object.instance);
        Copy3(d.pivot, object.pivot);
        Copy3(d.bbox_min, object.boundMin);
        Copy3(d.bbox_max, object.boundMax);
        ToLin3(&d.pos_track, object.position);
        for (std::size_t i = 0; i < object.rotation.Count(); ++i) {
            Lib3dsQuatKey* key = lib3ds_quat_key_new();
            key->tcb = Tcb(object.rotation.keys[i]);
            key->angle = object.rotation.values[i].angle;
            Copy3(key->axis, object.rotation.values[i].axis);
            lib3ds_quat_track_insert(&d.rot_track, key);
        }
        ToLin3(&d.scl_track, object.scale);
        for (std::size_t i = 0; i < object.morph.Count(); ++i) {
            Lib3dsMorphKey* key = lib3ds_morph_key_new();
            key->tcb = Tcb(object.morph.keys[i]);
            CopyName(key->name, object.morph.values[i]);
            lib3ds_morph_track_insert(&d.morph_track, key);
        }
        for (std::size_t i = 0; i < object.hide.Count(); ++i) {
            Lib3dsBoolKey* key = lib3ds_bool_key_new();
            key->tcb = Tcb(object.hide.keys[i]);
            lib3ds_bool_track_insert(&d.hide_track, key);
        }
        Text reference = object.name;
        if (!object.instance.empty())
            reference += Text(".") + object.instance;
        insert(n, object.name, reference, object.parent);
    }
    for (const OmniNode& omni : All(db, GetOmniNodeCount, GetOmniNode)) {
        Lib3dsNode* n = lib3ds_node_new_light();
        ToLin3(&n->data.light.pos_track, omni.position);
        ToLin3(&n->data.light.col_track, omni.color);
        insert(n, omni.name, omni.name, omni.parent);
    }
    for (const SpotNode& spot : All(db, GetSpotNodeCount, GetSpotNode)) {
        Lib3dsNode* n = lib3ds_node_new_light();
        ToLin3(&n->data.light.pos_track, spot.position);
        ToLin3(&n->data.light.col_track, spot.color);
        ToLin1(&n->data.light.hotspot_track, spot.hotspot);
        ToLin1(&n->data.light.falloff_track, spot.falloff);
        ToLin1(&n->data.light.roll_track, spot.roll);
        insert(n, spot.name, spot.name, spot.parent);
        // One kit spot node becomes two lib3ds nodes with the same name, the light and its target,
        // each with its own parent. FromLib3ds joins such pairs again by kind and name, and
        // cameras are split in the same way below.
        Lib3dsNode* target = lib3ds_node_new_spot();
        ToLin3(&target->data.spot.pos_track, spot.target);
        insert(target, spot.name, Text(), spot.targetParent);
    }
    for (const CameraNode& camera : All(db, GetCameraNodeCount, GetCameraNode)) {
        Lib3dsNode* n = lib3ds_node_new_camera();
        ToLin3(&n->data.camera.pos_track, camera.position);
        ToLin1(&n->data.camera.fov_track, camera.fieldOfView);
        ToLin1(&n->data.camera.roll_track, camera.roll);
        insert(n, camera.name, camera.name, camera.parent);
        Lib3dsNode* target = lib3ds_node_new_target();
        ToLin3(&target->data.target.pos_track, camera.target);
        insert(target, camera.name, Text(), camera.targetParent);
    }
    return file;
}

// Comparison, by name within each kind, with the format's precision.

template <class Record>
std::map<std::string, Record> ByName(Database* db, int (*count)(Database*), bool (*get)(Database*, int, Record**))
{
    std::map<std::string, Record> records;
    for (Record& record : All(db, count, get)) {
        std::string name = S(record.name);
        // Dummies may share a name, so the instance is added to the key: the reference gives
        // "$$$DUMMY.Arm" and, for the object without an instance, "Tri.".
        if constexpr (std::is_same_v<Record, ObjectNode>)
            name += "." + S(record.instance);
        // A second record with the same key is dropped, so names in the reference scene must be
        // unique within a kind or the later record is never compared.
        records.emplace(name, record);
    }
    return records;
}

void ExpectNear(const Rgb& expected, const Rgb& actual, float tolerance)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

// Checks each kind in turn, exactly where the values survive a file unchanged and with a tolerance
// where the format rounds them. A failed ASSERT ends only this function, and the test that called
// it carries on with its next line.
void ExpectSameContent(Database* expected, Database* actual)
{
    Held<MeshSettings> settingsA, settingsB;
    Held<KfSettings> kfA, kfB;
    Held<Background> backgroundA, backgroundB;
    ASSERT_TRUE(GetMeshSettings(expected, settingsA.Slot()) && GetMeshSettings(actual, settingsB.Slot()) &&
                GetKfSettings(expected, kfA.Slot()) && GetKfSettings(actual, kfB.Slot()) &&
                GetBackground(expected, backgroundA.Slot()) && GetBackground(actual, backgroundB.Slot()));
    EXPECT_EQ(settingsB->masterScale, settingsA->masterScale);
    EXPECT_EQ(settingsB->ambient, settingsA->ambient);
    EXPECT_EQ(backgroundB->solid, backgroundA->solid);
    EXPECT_TRUE(*kfB == *kfA) << kfB->animationLength << " " << kfB->currentFrame << " " << kfB->segment.start
                              << " " << kfB->segment.end;

    auto meshesA = ByName(expected, GetMeshCount, GetMesh), meshesB = ByName(actual, GetMeshCount, GetMesh);
    ASSERT_EQ(meshesB.size(), meshesA.size());
    for (auto& [name, a] : meshesA) {
        SCOPED_TRACE(name);
        // Equal sizes together with each expected name being present mean that both sides hold the
        // same names. It also keeps the lookup below from quietly adding an empty mesh.
        ASSERT_EQ(meshesB.count(name), 1u);
        Mesh& b = meshesB[name];
        // Neither library has to keep the order of the groups, so both sides are sorted by name
        // first. This changes only the copies held in the maps, not the databases.
        auto byName = [](const MaterialGroup& x, const MaterialGroup& y) { return x.name < y.name; };
        std::sort(a.groups.begin(), a.groups.end(), byName);
        std::sort(b.groups.begin(), b.groups.end(), byName);
        EXPECT_TRUE(a.vertices == b.vertices);
        EXPECT_TRUE(a.vertexFlags == b.vertexFlags);
        EXPECT_EQ(b.hasTextureVertices, a.hasTextureVertices);
        EXPECT_TRUE(a.textureVertices == b.textureVertices);
        EXPECT_EQ(b.matrix, a.matrix);
        EXPECT_TRUE(a.faces == b.faces);
        EXPECT_TRUE(a.smoothing == b.smoothing);
        EXPECT_TRUE(a.groups == b.groups);
        EXPECT_EQ(b.fastDisplay, a.fastDisplay);
    }
    auto materialsA = ByName(expected, GetMaterialCount, GetMaterial);
    auto materialsB = ByName(actual, GetMaterialCount, GetMaterial);
    ASSERT_EQ(materialsB.size(), materialsA.size());
    for (auto& [name, a] : materialsA) {
        SCOPED_TRACE(name);
        ASSERT_EQ(materialsB.count(name), 1u);
        const Material& b = materialsB[name];
        // Material colours are kept as bytes, so a step of 1/255 is allowed. For example, 0.1 is
        // 25.5 on that scale and comes back as 25 or 26, about 0.002 away.
        ExpectNear(a.ambient, b.ambient, 1 / 255.0f);
        ExpectNear(a.diffuse, b.diffuse, 1 / 255.0f);
        ExpectNear(a.specular, b.specular, 1 / 255.0f);
        // These values are stored as whole percentages, hence the tolerance of one percent here
        // and for the map strength below.
        EXPECT_NEAR(b.shininess, a.shininess, 0.01f);
        EXPECT_NEAR(b.shininessStrength, a.shininessStrength, 0.01f);
        EXPECT_NEAR(b.transparency, a.transparency, 0.01f);
        EXPECT_NEAR(b.selfIllumination, a.selfIllumination, 0.01f);
        EXPECT_EQ(b.twoSided, a.twoSided);
        for (int m = 0; m < 2; ++m) {
            SCOPED_TRACE(m);
            // An empty file name means there is no map, so the other side must have none either,
            // and the remaining fields are not compared.
            if (a.maps[m].fileName.empty()) {
                EXPECT_TRUE(b.maps[m].fileName.empty());
                continue;
            }
            TextureMap mapA = a.maps[m], mapB = b.maps[m];
            EXPECT_NEAR(mapB.strength, mapA.strength, 0.01f);
            // Once the strength has passed its own check it is made equal, so that the
            // whole-record comparison tests the other fields exactly.
            mapB.strength = mapA.strength;
            EXPECT_TRUE(mapA == mapB) << S(mapB.fileName) << " " << mapB.tiling << " " << mapB.uScale << " "
                                      << mapB.uOffset << " " << mapB.rotation;
        }
    }
    using LightCount = int (*)(Database*);
    using LightGet = bool (*)(Database*, int, Light**);
    for (auto kind : {std::pair<LightCount, LightGet>{GetOmniLightCount, GetOmniLight},
                      std::pair<LightCount, LightGet>{GetSpotLightCount, GetSpotLight}}) {
        auto lightsA = ByName(expected, kind.first, kind.second), lightsB = ByName(actual, kind.first, kind.second);
        ASSERT_EQ(lightsB.size(), lightsA.size());
        for (auto& [name, a] : lightsA)
            EXPECT_TRUE(lightsB[name] == a) << name;
    }
    auto camerasA = ByName(expected, GetCameraCount, GetCamera), camerasB = ByName(actual, GetCameraCount, GetCamera);
    ASSERT_EQ(camerasB.size(), camerasA.size());
    for (auto& [name, a] : camerasA) {
        Camera b = camerasB[name];
        // The file keeps a lens length instead of the angle, so the value goes through a division
        // each way and may lose its last digits. It is then levelled so that the rest of the
        // camera can be compared exactly.
        EXPECT_NEAR(b.fieldOfView, a.fieldOfView, 1e-4f) << name;
        b.fieldOfView = a.fieldOfView;
        EXPECT_TRUE(b == a) << name;
    }
    // Works for each node kind, as the getter settles the record type. Nodes are compared as whole
    // records, keys included, and the parent is printed because the names alone would not show a
    // wrong link.
    auto expectSameNodes = [&](auto count, auto get) {
        auto nodesA = ByName(expected, count, get), nodesB = ByName(actual, count, get);
        ASSERT_EQ(nodesB.size(), nodesA.size());
        for (auto& [name, a] : nodesA)
            EXPECT_TRUE(nodesB[name] == a) << name << " parent " << S(nodesB[name].parent);
    };
    expectSameNodes(GetObjectNodeCount, GetObjectNode);
    expectSameNodes(GetOmniNodeCount, GetOmniNode);
    expectSameNodes(GetSpotNodeCount, GetSpotNode);
    expectSameNodes(GetCameraNodeCount, GetCameraNode);
}

TEST_F(Lib3dsInterop, FilesTheKitSavesLoadInLib3dsWithTheSameContent)
{
    NewDatabase reference, converted;
    ASSERT_TRUE(PutReference(reference, false));
    // Saving also leaves out.3ds in the test directory, which lib3ds opens next, so this has to
    // come first.
    ASSERT_FALSE(Save(reference).empty());
    Lib3dsFile* file = lib3ds_file_load(m_dir.Path("out.3ds").c_str());
    ASSERT_TRUE(file);
    EXPECT_TRUE(FromLib3ds(file, converted));
    // The conversion has to be finished by now, since it reads the names and tracks out of the
    // file's own memory.
    lib3ds_file_free(file);
    ExpectSameContent(reference, converted);
    EXPECT_EQ(GetErrorCount(), 0);
}

TEST_F(Lib3dsInterop, FilesLib3dsSavesReadBackTheSame)
{
    NewDatabase reference, read;
    ASSERT_TRUE(PutReference(reference, true));
    // The reference is not saved by the kit here. It only supplies the values for the lib3ds
    // structures and is the expected side of the comparison afterwards.
    Lib3dsFile* file = ToLib3ds(reference);
    ASSERT_TRUE(lib3ds_file_save(file, m_dir.Path("lib.3ds").c_str()));
    lib3ds_file_free(file);
    // The kit reads the bytes back from disk, so the lib3ds structures can already be freed at
    // this point.
    ASSERT_TRUE(Load(m_dir.ReadBytes("lib.3ds"), read)) << ErrorText();
    ExpectSameContent(reference, read);
    // Equal content is not enough: the kit must also have recorded no error along the way.
    EXPECT_EQ(GetErrorCount(), 0);
}

}  // namespace
}  // namespace tk3dstest
