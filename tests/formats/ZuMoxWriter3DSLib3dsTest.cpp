// Files of the 3DS writer loaded by lib3ds: every record agrees with what
// the file kit reads back, and the main values with the scene's own.
#include "Tds3dsWriteFixture.h"

#include "scene/ZuMoxGlobalLightSettings.h"

#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <cmath>
#include <vector>

namespace tdswrite {
namespace {

using tk3dstest::S;

// Colours may be off by one step of an 8-bit channel, with a little extra for float rounding. For
// example 0.1 * 255 = 25.5 falls between two steps, so what is read back can't be exactly 0.1.
constexpr float kColour = 1.0f / 255 + 1e-6f;

// Lets a unique_ptr own the file, so that lib3ds frees it with all its lists even when an
// assertion leaves the test early.
struct Lib3dsDeleter
{
    void operator()(Lib3dsFile* f) const { lib3ds_file_free(f); }
};

// actual must point to at least three floats, as the position and axis arrays of lib3ds do.
void ExpectVec(const float* actual, const sb3ds::Vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual[0], expected.x, tolerance);
    EXPECT_NEAR(actual[1], expected.y, tolerance);
    EXPECT_NEAR(actual[2], expected.z, tolerance);
}
void ExpectRgb(const float* actual, const sb3ds::Rgb& expected)
{
    EXPECT_NEAR(actual[0], expected.r, kColour);
    EXPECT_NEAR(actual[1], expected.g, kColour);
    EXPECT_NEAR(actual[2], expected.b, kColour);
}

// Keys of a lib3ds track against the kit's, frame by frame.
template <class Key, class Value, class Compare>
void ExpectKeys(const Key* first, const sb3ds::Track<Value>& track, Compare compare)
{
    size_t i = 0;
    for (const Key* key = first; key; key = key->next, ++i) {
        // Stops before the kit's arrays are read past their end when lib3ds has more keys. The
        // assertion leaves only this function; the calling test goes on.
        ASSERT_LT(i, track.Count());
        EXPECT_EQ(key->tcb.frame, track.keys[i].frame);
        compare(*key, track.values[i]);
    }
    // Catches the opposite case, where the kit has keys left after lib3ds's list has ended.
    EXPECT_EQ(i, track.Count());
}
void ExpectPositions(const Lib3dsLin3Track& lib, const sb3ds::PositionTrack& track)
{
    ExpectKeys(lib.keyL, track, [](const Lib3dsLin3Key& k, const sb3ds::Vec3& v) { ExpectVec(k.value, v); });
}
void ExpectFloats(const Lib3dsLin1Track& lib, const sb3ds::FloatTrack& track)
{
    ExpectKeys(lib.keyL, track, [](const Lib3dsLin1Key& k, float v) { EXPECT_NEAR(k.value, v, 1e-4); });
}

// The nodes of lib3ds's tree, walked without recursion.
std::vector<Lib3dsNode*> AllNodes(Lib3dsFile* file)
{
    // The top nodes hang together through next, and the children of a node start at childs. Nodes
    // come off the end of the stack, so the result isn't in file order, and callers look nodes up
    // by type and name.
    std::vector<Lib3dsNode*> all, stack;
    for (Lib3dsNode* n = file->nodes; n; n = n->next)
        stack.push_back(n);
    while (!stack.empty()) {
        Lib3dsNode* n = stack.back();
        stack.pop_back();
        all.push_back(n);
        for (Lib3dsNode* c = n->childs; c; c = c->next)
            stack.push_back(c);
    }
    return all;
}
// How the kit names a node as a parent.
std::string Reference(const Lib3dsNode* node)
{
    // A node at the top has no parent; the kit gives an empty name for that, so the two can be
    // compared directly.
    if (!node)
        return "";
    std::string name = node->name;
    // Dummy objects all share the name "$$$DUMMY" and differ only by instance, so "$$$DUMMY" with
    // the instance "Arm" becomes "$$$DUMMY.Arm". The type is tested first because data is a union,
    // and object.instance means something only for an object node.
    if (node->type == LIB3DS_OBJECT_NODE && node->data.object.instance[0])
        name += std::string(".") + node->data.object.instance;
    return name;
}
// Accepts the bare name or the name with its instance and returns the first match, or null. A
// dummy has to be asked for with its instance, because the bare name fits several. The type is
// needed as well, since a spotlight or camera and its target carry the same name.
Lib3dsNode* Find(const std::vector<Lib3dsNode*>& nodes, Lib3dsNodeTypes type, const std::string& name)
{
    for (Lib3dsNode* n : nodes)
        if (n->type == type && (name == n->name || name == Reference(n)))
            return n;
    return nullptr;
}

class Writer3dsLib3dsTest : public Tds3dsWriteTest
{
public:
    // Builds a scene that fills the record types compared below: nested meshes, a dummy between
    // them, materials by polygon, a texture, keys, both kinds of light and a camera. The scene has
    // Y up and the file Z up, so a point (x, y, z) is expected there as (x, -z, y).
    void BuildScene()
    {
        ZuMoxNode* reference = Null("Mox_Root");
        // 5.08 is 2 * 2.54, and the test expects a master scale of 2 in the file.
        reference->SetLocalScaling(ZugeTVector(5.08, 5.08, 5.08));
        ZuMoxNode* box = nullptr;
        ZuMoxMesh* mesh =
            MeshNode("Box", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, reference, &box);
        objtest::SetMaterials(mesh, Element::eAllSame, {Material("Wood", 0.6)}, {0});
        objtest::SetTextures(mesh, Element::eAllSame, {Texture("Grain", "grain.png")}, {0});
        objtest::SetUVs(mesh, Element::eByPolygonVertex, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 2, 3});
        box->SetLocalTranslation(ZugeTVector(1, 2, 3));
        box->SetLocalRotation(ZugeTVector(10, 20, 30));
        box->SetLocalScaling(ZugeTVector(1, 2, 1));
        // The first key has the same value as the static translation, 1, so the start of the
        // position track agrees with the place of the mesh. The later keys give the tracks
        // changing values to compare.
        Key(Take(box)->GetTransformTX(), 0, 1);
        Key(Take(box)->GetTransformTX(), 1, 4);
        Key(Take(box)->GetTransformRZ(), 0.5, 60);

        // A null with a mesh below it is written as a dummy object, which tests parents that are
        // named by instance.
        ZuMoxNode* arm = Null("Arm", box);
        ZuMoxMesh* two = MeshNode("Two", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}},
                                  {{0, 1, 2, 3}, {1, 4, 2}}, arm);
        // The indices are crossed on purpose: the quad takes entry 1, Glass, and the triangle
        // entry 0, Stone. A writer that ignored the indices would swap the two.
        objtest::SetMaterials(two, Element::eByPolygon, {Material("Stone", 0.2), Material("Glass", 0.9)}, {1, 0});
        objtest::SetNormals(two, std::vector<ZugeTVector>(5, ZugeTVector(0, 0, 1)));

        ZuMoxNode* lamp = nullptr;
        ZuMoxLight* omni = LightNode("Lamp", ZuMoxLight::ePoint, &lamp);
        omni->SetDefaultColor(ZugeRGBVector(1, 0.5, 0.25));
        // Intensity is in percent here, so 150 is expected as a multiplier of 1.5.
        omni->SetDefaultIntensity(150);
        lamp->SetLocalTranslation(ZugeTVector(0, 5, 0));
        ZuMoxNode* goal = Null("Goal");
        goal->SetLocalTranslation(ZugeTVector(0, 0, -4));
        ZuMoxNode* spotNode = nullptr;
        ZuMoxLight* spot = LightNode("Spot", ZuMoxLight::eSpot, &spotNode);
        spot->SetDefaultConeAngle(35);
        // The target of the spotlight comes from this node and not from the light's rotation; (0,
        // 0, -4) is expected in the file as (0, 4, 0).
        spotNode->SetLookAtTarget(goal);
        ZuMoxNode* camNode = nullptr;
        ZuMoxCamera* camera = CameraNode("Cam", &camNode);
        // The background colour of the camera is expected as the solid background of the file.
        camera->SetBackgroundColor(ZugeRGBVector(0.2, 0.4, 0.6));
        camNode->SetLocalTranslation(ZugeTVector(0, 1, 8));
        m_scene->GetGlobalLightSettings()->SetAmbientColor(ZugeRGBVector(0.1, 0.2, 0.3));
    }
};

// Reads one written file with two independent readers, the kit and lib3ds, and compares them
// record by record. An error that both readers share would go unnoticed, so the main values are
// also checked against numbers worked out from the scene.
TEST_F(Writer3dsLib3dsTest, Lib3dsReadsWhatTheKitReads)
{
    BuildScene();
    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;
    ASSERT_TRUE(w.file.loaded);
    // w.file already holds what the kit read; lib3ds now loads the same file from disk.
    std::unique_ptr<Lib3dsFile, Lib3dsDeleter> file(lib3ds_file_load(PathOf("out.3ds").c_str()));
    ASSERT_NE(file, nullptr);

    EXPECT_FLOAT_EQ(file->master_scale, 2.0f);
    EXPECT_FLOAT_EQ(file->master_scale, w.file.settings.masterScale);
    ExpectRgb(file->ambient, {0.1f, 0.2f, 0.3f});
    ExpectRgb(file->background.solid.col, {0.2f, 0.4f, 0.6f});
    EXPECT_EQ(file->frames, w.file.keyframer.animationLength);

    // Meshes
    int meshes = 0;
    // The loop covers only what lib3ds found, so the count is compared afterwards to catch a mesh
    // that only the kit sees.
    for (Lib3dsMesh* m = file->meshes; m; m = m->next, ++meshes) {
        SCOPED_TRACE(m->name);
        const sb3ds::Mesh* kit = w.file.Mesh(m->name);
        ASSERT_NE(kit, nullptr);
        ASSERT_EQ(m->points, kit->vertices.size());
        for (size_t i = 0; i < m->points; ++i)
            ExpectVec(m->pointL[i].pos, kit->vertices[i]);
        ASSERT_EQ(m->texels, kit->textureVertices.size());
        for (size_t i = 0; i < m->texels; ++i) {
            EXPECT_FLOAT_EQ(m->texelL[i][0], kit->textureVertices[i].u);
            EXPECT_FLOAT_EQ(m->texelL[i][1], kit->textureVertices[i].v);
        }
        // The kit stores the matrix as 12 floats, three for each row, so row 3, the position, is
        // at 9 to 11. The fourth column of lib3ds has no counterpart there.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_FLOAT_EQ(m->matrix[r][c], kit->matrix[size_t(3 * r + c)]);
        // The kit lists faces by material, lib3ds names the material on each face. This turns the
        // first form into the second. A face in no group keeps an empty name, and at() throws if a
        // group names a face that doesn't exist.
        std::vector<std::string> material(kit->faces.size());
        for (const sb3ds::MaterialGroup& g : kit->groups)
            for (std::uint16_t f : g.faces)
                material.at(f) = S(g.name);
        ASSERT_EQ(m->faces, kit->faces.size());
        for (size_t f = 0; f < m->faces; ++f) {
            const Lib3dsFace& face = m->faceL[f];
            EXPECT_EQ(face.points[0], kit->faces[f].a);
            EXPECT_EQ(face.points[1], kit->faces[f].b);
            EXPECT_EQ(face.points[2], kit->faces[f].c);
            EXPECT_EQ(face.flags, 7);
            EXPECT_EQ(face.smoothing, kit->smoothing[f]);
            EXPECT_EQ(face.material, material[f]);
        }
    }
    EXPECT_EQ(size_t(meshes), w.file.meshes.size());
    // The scene's own: the box's corner (1, 0, 0) moved, turned and scaled
    // in its parent's space, Z up; and the per-polygon materials.
    const Lib3dsMesh* box = lib3ds_file_mesh_by_name(file.get(), "Box");
    ASSERT_NE(box, nullptr);
    // Vertex 0 is the box's local origin, which rotation and scaling leave in place. Only the
    // translation (1, 2, 3) remains, as (1, -3, 2) with Z up, and it equals the position row of
    // the matrix.
    ExpectVec(box->pointL[0].pos, {1, -3, 2});
    ExpectVec(box->matrix[3], {1, -3, 2});
    const Lib3dsMesh* two = lib3ds_file_mesh_by_name(file.get(), "Two");
    ASSERT_NE(two, nullptr);
    // The quad gives two triangles and the triangle one, in polygon order, so faces 0 and 1 come
    // from the quad and face 2 from the triangle.
    ASSERT_EQ(two->faces, 3u);
    EXPECT_STREQ(two->faceL[0].material, "Glass");
    EXPECT_STREQ(two->faceL[2].material, "Stone");
    // 4 and 16 are two different single bits, so these faces share no smoothing group.
    EXPECT_EQ(two->faceL[0].smoothing, 4u);
    EXPECT_EQ(two->faceL[1].smoothing, 16u);

    // Materials
    int materials = 0;
    for (Lib3dsMaterial* m = file->materials; m; m = m->next, ++materials) {
        SCOPED_TRACE(m->name);
        const sb3ds::Material* kit = w.file.Material(m->name);
        ASSERT_NE(kit, nullptr);
        ExpectRgb(m->ambient, kit->ambient);
        ExpectRgb(m->diffuse, kit->diffuse);
        ExpectRgb(m->specular, kit->specular);
        EXPECT_NEAR(m->shininess, kit->shininess, 0.01);
        EXPECT_NEAR(m->shin_strength, kit->shininessStrength, 0.01);
        EXPECT_NEAR(m->transparency, kit->transparency, 0.01);
        EXPECT_NEAR(m->self_ilpct, kit->selfIllumination, 0.01);
        EXPECT_EQ(bool(m->two_sided), kit->twoSided);
        const Lib3dsTextureMap* maps[2] = {&m->texture1_map, &m->texture2_map};
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(std::string(maps[k]->name), S(kit->maps[size_t(k)].fileName));
            // Without a file name there is no map, and its remaining values aren't compared.
            if (!maps[k]->name[0])
                continue;
            EXPECT_NEAR(maps[k]->percent, kit->maps[size_t(k)].strength, 0.01);
            EXPECT_FLOAT_EQ(maps[k]->scale[0], kit->maps[size_t(k)].uScale);
            EXPECT_FLOAT_EQ(maps[k]->scale[1], kit->maps[size_t(k)].vScale);
            EXPECT_FLOAT_EQ(maps[k]->offset[0], kit->maps[size_t(k)].uOffset);
            EXPECT_FLOAT_EQ(maps[k]->offset[1], kit->maps[size_t(k)].vOffset);
            EXPECT_FLOAT_EQ(maps[k]->rotation, kit->maps[size_t(k)].rotation);
        }
    }
    EXPECT_EQ(size_t(materials), w.file.materials.size());
    // The material and the texture of the box end up together in one record under a generated
    // name.
    const Lib3dsMaterial* grain = lib3ds_file_material_by_name(file.get(), "1.Mat0Tex0");
    ASSERT_NE(grain, nullptr);
    EXPECT_STREQ(grain->texture1_map.name, "grain.png");

    // Lights and cameras
    int lights = 0;
    for (Lib3dsLight* l = file->lights; l; l = l->next, ++lights) {
        SCOPED_TRACE(l->name);
        // lib3ds keeps both kinds of light in one list with a flag, the kit in two, so the flag
        // decides where to look.
        const sb3ds::Light* kit = FileRecords::Named(l->spot_light ? w.file.spots : w.file.omnis, l->name);
        ASSERT_NE(kit, nullptr);
        ExpectVec(l->position, kit->position);
        ExpectRgb(l->color, kit->color);
        EXPECT_FLOAT_EQ(l->multiplier, kit->multiplier);
        if (l->spot_light) {
            ExpectVec(l->spot, kit->spot.target);
            EXPECT_FLOAT_EQ(l->hot_spot, kit->spot.hotspot);
            EXPECT_FLOAT_EQ(l->fall_off, kit->spot.falloff);
        }
    }
    EXPECT_EQ(size_t(lights), w.file.omnis.size() + w.file.spots.size());
    const Lib3dsLight* lamp = lib3ds_file_light_by_name(file.get(), "Lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_FALSE(lamp->spot_light);
    EXPECT_FLOAT_EQ(lamp->multiplier, 1.5f);
    // The lamp stands at (0, 5, 0) in the scene; height moves from y to z.
    ExpectVec(lamp->position, {0, 0, 5});
    const Lib3dsLight* spot = lib3ds_file_light_by_name(file.get(), "Spot");
    ASSERT_NE(spot, nullptr);
    EXPECT_TRUE(spot->spot_light);
    EXPECT_FLOAT_EQ(spot->hot_spot, 35);
    const Lib3dsCamera* camera = lib3ds_file_camera_by_name(file.get(), "Cam");
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(w.file.cameras.size(), 1u);
    ExpectVec(camera->position, {0, -8, 1});
    ExpectVec(camera->position, w.file.cameras[0].position);
    ExpectVec(camera->target, w.file.cameras[0].target);
    EXPECT_NEAR(camera->fov, w.file.cameras[0].fieldOfView, 1e-3);

    // Keyframer nodes, their parents and tracks
    const std::vector<Lib3dsNode*> nodes = AllNodes(file.get());
    // lib3ds makes a separate node for the target of a spotlight or camera, while the kit keeps it
    // inside the same record. Those two kinds therefore count twice.
    EXPECT_EQ(nodes.size(), w.file.objectNodes.size() + w.file.omniNodes.size() + 2 * w.file.spotNodes.size() +
                                2 * w.file.cameraNodes.size());
    for (const sb3ds::ObjectNode& kit : w.file.objectNodes) {
        // Builds the kit's name in the form Reference() gives, so that dummies with the same name
        // can be told apart.
        const std::string reference = S(kit.instance).empty() ? S(kit.name) : S(kit.name) + "." + S(kit.instance);
        SCOPED_TRACE(reference);
        const Lib3dsNode* n = Find(nodes, LIB3DS_OBJECT_NODE, reference);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(Reference(n->parent), S(kit.parent));
        ExpectVec(n->data.object.pivot, kit.pivot);
        // The bounding box is compared for dummies alone.
        if (S(kit.name) == "$$$DUMMY") {
            ExpectVec(n->data.object.bbox_min, kit.boundMin);
            ExpectVec(n->data.object.bbox_max, kit.boundMax);
        }
        ExpectPositions(n->data.object.pos_track, kit.position);
        ExpectPositions(n->data.object.scl_track, kit.scale);
        auto sameTurn = [](const Lib3dsQuatKey& k, const sb3ds::RotationKey& v) {
            EXPECT_NEAR(k.angle, v.angle, 1e-5);
            ExpectVec(k.axis, v.axis);
        };
        ExpectKeys(n->data.object.rot_track.keyL, kit.rotation, sameTurn);
    }
    const Lib3dsNode* boxNode = Find(nodes, LIB3DS_OBJECT_NODE, "Box");
    ASSERT_NE(boxNode, nullptr);
    // In the scene the box lies below "Mox_Root", but that node is not written as its parent, so
    // the box is at the top. Two hangs below the dummy Arm, and Arm below Box.
    EXPECT_EQ(Reference(boxNode->parent), "");
    EXPECT_EQ(Reference(Find(nodes, LIB3DS_OBJECT_NODE, "Two")->parent), "$$$DUMMY.Arm");
    EXPECT_EQ(Reference(Find(nodes, LIB3DS_OBJECT_NODE, "$$$DUMMY.Arm")->parent), "Box");
    ExpectVec(boxNode->data.object.pos_track.keyL->value, {1, -3, 2});

    for (const sb3ds::OmniNode& kit : w.file.omniNodes) {
        // lib3ds uses the light node type for omnis and spotlights alike; their names keep them
        // apart.
        const Lib3dsNode* n = Find(nodes, LIB3DS_LIGHT_NODE, S(kit.name));
        ASSERT_NE(n, nullptr) << S(kit.name);
        ExpectPositions(n->data.light.pos_track, kit.position);
        ExpectKeys(n->data.light.col_track.keyL, kit.color,
                   [](const Lib3dsLin3Key& k, const sb3ds::Rgb& v) { ExpectRgb(k.value, v); });
    }
    for (const sb3ds::SpotNode& kit : w.file.spotNodes) {
        const Lib3dsNode* n = Find(nodes, LIB3DS_LIGHT_NODE, S(kit.name));
        ASSERT_NE(n, nullptr) << S(kit.name);
        ExpectPositions(n->data.light.pos_track, kit.position);
        ExpectFloats(n->data.light.hotspot_track, kit.hotspot);
        ExpectFloats(n->data.light.falloff_track, kit.falloff);
        ExpectFloats(n->data.light.roll_track, kit.roll);
        // The target has the name of its spotlight and is found by its node type.
        const Lib3dsNode* target = Find(nodes, LIB3DS_SPOT_NODE, S(kit.name));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(Reference(target->parent), S(kit.targetParent));
        ExpectPositions(target->data.spot.pos_track, kit.target);
        // The first key lies at the place of the node "Goal", turned to Z up.
        ExpectVec(target->data.spot.pos_track.keyL->value, {0, 4, 0});
    }
    for (const sb3ds::CameraNode& kit : w.file.cameraNodes) {
        const Lib3dsNode* n = Find(nodes, LIB3DS_CAMERA_NODE, S(kit.name));
        ASSERT_NE(n, nullptr) << S(kit.name);
        ExpectPositions(n->data.camera.pos_track, kit.position);
        ExpectFloats(n->data.camera.fov_track, kit.fieldOfView);
        ExpectFloats(n->data.camera.roll_track, kit.roll);
        // The camera's target is likewise a node of its own in lib3ds, with the camera's name and
        // the target type.
        const Lib3dsNode* target = Find(nodes, LIB3DS_TARGET_NODE, S(kit.name));
        ASSERT_NE(target, nullptr);
        ExpectPositions(target->data.target.pos_track, kit.target);
    }
}

}  // namespace
}  // namespace tdswrite
