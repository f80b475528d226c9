// Files that lib3ds builds and saves through its own calls, read through the
// importer, against values the test works out from the same inputs.
#include "Tds3dsFixture.h"

#include "curves/ZuFCurve.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxTexture.h"
#include "io/ZuMoxImporter.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"

#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <cmath>
#include <cstdio>

namespace tdstest {
namespace {

using fmt::ZuMoxCamera;
using fmt::ZuMoxLight;
using fmt::ZuMoxMaterial;
using fmt::ZuMoxMesh;

constexpr float kMasterScale = 2;
constexpr double kUnit = 2.54 * kMasterScale;

// The file's inputs, shared by the file built and the values expected.
const float kPoints[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const float kTexels[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// Both faces use points 0 and 2, the ends of the quad's diagonal, so these are the points that
// smoothing groups can split.
const int kFaces[2][3] = {{0, 1, 2}, {2, 3, 0}};
// Sheared axes, then the translation.
const float kMatrix[4][3] = {{1, 0, 0}, {0.5f, 1, 0}, {0, 0, 2}, {1, 2, 3}};
// A file point (x, y, z) becomes (x, z, -y) in the scene, so this pivot turns into (0.5, 0, -0.25)
// times the unit.
const float kPivot[3] = {0.5f, 0.25f, 0};

void Name(char* to, const char* from)
{
    // The target must be a name array of at least 64 bytes. Longer text is cut and still ends in a
    // zero.
    std::snprintf(to, 64, "%s", from);
}
void Set3(float* to, float x, float y, float z)
{
    to[0] = x, to[1] = y, to[2] = z;
}
// The flags say which of the spline parameters lib3ds writes for the key: 1 for tension, 2 for
// continuity, 4 for bias. A parameter given without its flag would not reach the file. The two
// ease values stay 0.
Lib3dsTcb Frame(int frame, Lib3dsWord flags = 0, float tension = 0, float continuity = 0, float bias = 0)
{
    return Lib3dsTcb{frame, flags, tension, continuity, bias, 0, 0};
}
// The insert links the key into the track, which then owns it, so nothing is freed here. The key
// must therefore come from lib3ds's own allocator.
void Lin3(Lib3dsLin3Track* track, Lib3dsTcb tcb, float x, float y, float z)
{
    Lib3dsLin3Key* key = lib3ds_lin3_key_new();
    key->tcb = tcb;
    Set3(key->value, x, y, z);
    lib3ds_lin3_track_insert(track, key);
}
void Lin1(Lib3dsLin1Track* track, int frame, float value)
{
    Lib3dsLin1Key* key = lib3ds_lin1_key_new();
    key->tcb = Frame(frame);
    key->value = value;
    lib3ds_lin1_track_insert(track, key);
}
// The angle is in radians about the given axis, and each key turns on from the one before it, so
// two keys of pi/8 end at pi/4.
void Quat(Lib3dsQuatTrack* track, int frame, float angle, float x, float y, float z)
{
    Lib3dsQuatKey* key = lib3ds_quat_key_new();
    key->tcb = Frame(frame);
    key->angle = angle;
    Set3(key->axis, x, y, z);
    lib3ds_quat_track_insert(track, key);
}
// The ids must be set before the insert, because lib3ds looks up the parent by its id at that
// point. The file owns the node afterwards.
void Insert(Lib3dsFile* file, Lib3dsNode* node, const char* name, Lib3dsWord id, Lib3dsWord parent)
{
    Name(node->name, name);
    node->node_id = id;
    node->parent_id = parent;
    lib3ds_file_insert_node(file, node);
}

// Builds the whole scene in memory, saves it and returns whether the save worked. Everything
// inserted belongs to the file, so the single free at the end releases it all. The expected key
// times put 30 frames in a second.
bool SaveScene(const std::string& path)
{
    Lib3dsFile* file = lib3ds_file_new();
    file->master_scale = kMasterScale;
    Set3(file->ambient, 0.1f, 0.2f, 0.3f);
    file->background.solid.use = LIB3DS_TRUE;
    Set3(file->background.solid.col, 0.25f, 0.5f, 0.75f);
    file->frames = 60;

    Lib3dsMaterial* wood = lib3ds_material_new();
    Name(wood->name, "Wood");
    Set3(wood->diffuse, 0.8f, 0.4f, 0.2f);
    Set3(wood->specular, 0.6f, 0.6f, 0.6f);
    // The reader is expected to turn the strength 0.5 into a specular factor of 0.5 * 4 / 3, and
    // to double the shininess from 0.25 to 0.5.
    wood->shin_strength = 0.5f;
    wood->shininess = 0.25f;
    wood->transparency = 0.25f;
    Name(wood->texture1_map.name, "wood.png");
    wood->texture1_map.percent = 1;
    Name(wood->texture2_map.name, "grain.png");
    wood->texture2_map.percent = 0.5f;
    lib3ds_file_insert_material(file, wood);
    Lib3dsMaterial* stone = lib3ds_material_new();
    Name(stone->name, "Stone");
    Set3(stone->diffuse, 0.2f, 0.2f, 0.2f);
    lib3ds_file_insert_material(file, stone);

    Lib3dsMesh* mesh = lib3ds_mesh_new("Tri");
    lib3ds_mesh_new_point_list(mesh, 4);
    lib3ds_mesh_new_texel_list(mesh, 4);
    for (int i = 0; i < 4; ++i) {
        Set3(mesh->pointL[i].pos, kPoints[i][0], kPoints[i][1], kPoints[i][2]);
        mesh->texelL[i][0] = kTexels[i][0], mesh->texelL[i][1] = kTexels[i][1];
    }
    lib3ds_mesh_new_face_list(mesh, 2);
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 3; ++k)
            mesh->faceL[f].points[k] = Lib3dsWord(kFaces[f][k]);
        // Face 0 gets mask 1 and face 1 gets mask 2. The masks have no bit in common, so the faces
        // are not smoothed together and the reader must split the points they share.
        mesh->faceL[f].smoothing = Lib3dsDword(1) << f;
        Name(mesh->faceL[f].material, f == 0 ? "Wood" : "Stone");
    }
    // Three of the four columns are filled; the last one keeps what lib3ds_mesh_new put there.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            mesh->matrix[r][c] = kMatrix[r][c];
    lib3ds_file_insert_mesh(file, mesh);

    Lib3dsLight* omni = lib3ds_light_new("Omni");
    Set3(omni->color, 1, 0.5f, 0.25f);
    // The multiplier comes back as a percentage: 2 is expected as an intensity of 200, and the
    // spot's 0.5 as 50.
    omni->multiplier = 2;
    lib3ds_file_insert_light(file, omni);
    Lib3dsLight* spot = lib3ds_light_new("Spot");
    spot->spot_light = LIB3DS_TRUE;
    Set3(spot->spot, 0, 0, -1);
    spot->hot_spot = 20;
    spot->fall_off = 30;
    spot->multiplier = 0.5f;
    lib3ds_file_insert_light(file, spot);
    Lib3dsCamera* camera = lib3ds_camera_new("Cam");
    camera->fov = 60;
    camera->near_range = 10;
    camera->far_range = 1000;
    lib3ds_file_insert_camera(file, camera);

    // Ids in order; parents before their children.
    Lib3dsNode* dummy = lib3ds_node_new_object();
    // The instance name tells dummies apart. The scene node is expected to be called
    // "$$$DUMMY.Arm", the node name and the instance joined by a dot.
    Name(dummy->data.object.instance, "Arm");
    Lin3(&dummy->data.object.pos_track, Frame(0), 1, -3, 2);
    Insert(file, dummy, "$$$DUMMY", 0, LIB3DS_NO_PARENT);

    Lib3dsNode* tri = lib3ds_node_new_object();
    Lib3dsObjectData& d = tri->data.object;
    Set3(d.pivot, kPivot[0], kPivot[1], kPivot[2]);
    Lin3(&d.pos_track, Frame(0, 1, 0.5f), 1, 2, 3);
    // Flags 6 is 2 + 4, continuity and bias. The first key has flag 1 for tension, so between them
    // the two keys cover all three parameters.
    Lin3(&d.pos_track, Frame(30, 6, 0, -0.25f, 0.75f), 4, 5, 6);
    Quat(&d.rot_track, 0, float(M_PI / 8), 0, 0, 1);
    Quat(&d.rot_track, 15, float(M_PI / 8), 0, 0, 1);
    Lin3(&d.scl_track, Frame(0), 2, 3, 4);
    Insert(file, tri, "Tri", 1, 0);

    Lib3dsNode* omniNode = lib3ds_node_new_light();
    Lin3(&omniNode->data.light.pos_track, Frame(0), 1, 2, 3);
    Lin3(&omniNode->data.light.col_track, Frame(0), 1, 0.5f, 0);
    Lin3(&omniNode->data.light.col_track, Frame(30), 0, 0, 1);
    Insert(file, omniNode, "Omni", 2, 1);

    Lib3dsNode* spotNode = lib3ds_node_new_light();
    Lin3(&spotNode->data.light.pos_track, Frame(0), -1, 0, 10);
    Lin3(&spotNode->data.light.col_track, Frame(0), 1, 1, 1);
    Lin1(&spotNode->data.light.hotspot_track, 0, 20);
    Lin1(&spotNode->data.light.hotspot_track, 15, 25);
    Insert(file, spotNode, "Spot", 3, LIB3DS_NO_PARENT);
    // A light and its target are separate nodes with the same name. Here the target has a parent
    // while the light has none, which shows that the target's own parent is used.
    Lib3dsNode* spotTarget = lib3ds_node_new_spot();
    Lin3(&spotTarget->data.spot.pos_track, Frame(0), 0, 0, -1);
    Insert(file, spotTarget, "Spot", 4, 1);

    Lib3dsNode* cameraNode = lib3ds_node_new_camera();
    Lin3(&cameraNode->data.camera.pos_track, Frame(0), 0, -100, 20);
    Lin1(&cameraNode->data.camera.fov_track, 0, 60);
    Lin1(&cameraNode->data.camera.fov_track, 15, 30);
    Lin1(&cameraNode->data.camera.roll_track, 0, 5);
    Insert(file, cameraNode, "Cam", 5, 0);
    Lib3dsNode* cameraTarget = lib3ds_node_new_target();
    Lin3(&cameraTarget->data.target.pos_track, Frame(0), 0, 0, 10);
    // This target has no parent in the file, yet the hierarchy test expects it under
    // "$$$DUMMY.Arm", the parent of its camera.
    Insert(file, cameraTarget, "Cam", 6, LIB3DS_NO_PARENT);

    // The result is taken before the free, which runs whether or not the save worked.
    const bool saved = lib3ds_file_save(file, path.c_str()) == LIB3DS_TRUE;
    lib3ds_file_free(file);
    return saved;
}

// A point of the file in the scene: through the inverse of the sheared
// matrix (Cramer's rule), scaled, axes changed, less the node's pivot.
ZugeTVector Expected(const float* point)
{
    // For the point (1, 1, 0), b is (0, -1, -3) and the solution x is (0.5, -1, -1.5). Turned to
    // (x, z, -y) and less the pivot that is (0, -1.5, 1.25), which times 5.08 gives (0, -7.62,
    // 6.35).
    double b[3];
    for (int c = 0; c < 3; ++c)
        b[c] = point[c] - kMatrix[3][c];
    // local * M = b, M's rows the axes: solve M^T x = b.
    auto det = [](const double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    // The loops stop at row 3 of the matrix, so the translation stays out of the system; it has
    // already been taken off in b.
    double t[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[r][c] = kMatrix[c][r];
    // The determinant is 1 * 1 * 2 = 2 for this matrix. A singular kMatrix would make the division
    // below meaningless.
    const double whole = det(t);
    double x[3];
    for (int k = 0; k < 3; ++k) {
        // Cramer's rule: column k of the system is replaced by b, and the ratio of the
        // determinants is the k-th unknown.
        double m[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = c == k ? b[r] : t[r][c];
        x[k] = det(m) / whole;
    }
    const double pivot[3] = {kPivot[0] * kUnit, kPivot[2] * kUnit, -kPivot[1] * kUnit};
    return ZugeTVector(x[0] * kUnit - pivot[0], x[2] * kUnit - pivot[1], -x[1] * kUnit - pivot[2]);
}

class Reader3dsLib3dsTest : public Tds3dsTest
{
public:
    // The base fixture is set up first, since the manager, scene and directory come from it. A
    // failed ASSERT here keeps googletest from running the test body, so the tests can count on a
    // filled scene.
    void SetUp() override
    {
        Tds3dsTest::SetUp();
        const std::string path = Dir().Path("lib3ds.3ds");
        ASSERT_TRUE(SaveScene(path));
        fmt::ZuMoxImporter* importer = m_manager->CreateImporter();
        ASSERT_NE(importer, nullptr);
        importer->SetFileKind(4);
        ASSERT_TRUE(importer->Initialize(path.c_str()));
        ASSERT_TRUE(importer->ImportScene(m_scene));
        m_manager->DestroyImporter(importer);
    }
};

TEST_F(Reader3dsLib3dsTest, MeshPointsSmoothingUvsAndMaterials)
{
    ZuMoxMesh* mesh = Node("Tri")->GetMesh<ZuMoxMesh>();
    ASSERT_NE(mesh, nullptr);
    // Groups 1 and 2 share vertices 0 and 2: two more control points.
    EXPECT_EQ(mesh->GetControlPointsCount(), 6);
    ASSERT_EQ(mesh->GetPolygonCount(), 2);
    fmt::ZuMoxLayer* layer0 = mesh->GetLayer(0);
    const auto& uvs = layer0->GetUVs()->GetDirectArray();
    for (int f = 0; f < 2; ++f)
        for (int k = 0; k < 3; ++k) {
            const int v = kFaces[f][k];
            // Looking the point up through the polygon's corner keeps the check independent of how
            // the reader numbers the split points.
            const ZugeTVector& p = mesh->GetControlPoints()[mesh->GetPolygonVertex(f, k)];
            const ZugeTVector e = Expected(kPoints[v]);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p[c], e[c], 1e-5) << f << " " << k << " " << c;
            const ZugeTVector2& uv = uvs[layer0->GetUVs()->GetIndexArray()[3 * f + k]];
            // Texels are compared exactly because 0 and 1 have exact float values.
            EXPECT_EQ(uv[0], kTexels[v][0]);
            EXPECT_EQ(uv[1], kTexels[v][1]);
        }
    // These are the two corners at file point 0. They sit in the same place but must be different
    // control points.
    EXPECT_NE(mesh->GetPolygonVertex(0, 0), mesh->GetPolygonVertex(1, 2));

    const auto& materials = layer0->GetMaterials()->GetDirectArray();
    const auto& indices = layer0->GetMaterials()->GetIndexArray();
    ASSERT_EQ(indices.GetCount(), 2);
    ZuMoxMaterial* wood = materials[indices[0]];
    ZuMoxMaterial* stone = materials[indices[1]];
    EXPECT_STREQ(wood->GetNameWithoutPrefix().Buffer(), "Wood");
    EXPECT_STREQ(stone->GetNameWithoutPrefix().Buffer(), "Stone");
    // The file holds colours in 8 bits and percentages in whole numbers.
    const double tolerance = 1 / 255.0;
    EXPECT_NEAR(wood->GetDiffuse()[0], 0.8, tolerance);
    // 0.6 * 0.5 * 4 / 3 is 0.4.
    EXPECT_NEAR(wood->GetSpecular()[0], 0.6 * 0.5 * 4 / 3, tolerance);
    EXPECT_NEAR(wood->GetShininess(), 0.5, 0.01);
    EXPECT_NEAR(wood->GetOpacity(), 0.75, 0.01);
    EXPECT_NEAR(stone->GetDiffuse()[1], 0.2, tolerance);
    // Two maps: a second layer blending the first map over the second.
    ASSERT_GE(mesh->GetLayerCount(), 2);
    // Both layers' indices are looked up in layer 0's texture array, so layer 1 is expected to
    // number its textures the same way.
    const auto& textures = layer0->GetTextures()->GetDirectArray();
    EXPECT_STREQ(textures[layer0->GetTextures()->GetIndexArray()[0]]->GetFileName(), "grain.png");
    fmt::ZuMoxLayer* layer1 = mesh->GetLayer(1);
    EXPECT_STREQ(textures[layer1->GetTextures()->GetIndexArray()[0]]->GetFileName(), "wood.png");
    EXPECT_EQ(layer1->GetTextures()->GetBlendMode(), 1);
}

TEST_F(Reader3dsLib3dsTest, NodesKeysAndRotations)
{
    EXPECT_EQ(ParentOf("Tri"), "$$$DUMMY.Arm");
    EXPECT_EQ(ParentOf("Omni"), "Tri");
    EXPECT_EQ(ParentOf("Cam"), "$$$DUMMY.Arm");
    EXPECT_EQ(ParentOf("Spot.Target"), "Tri");
    EXPECT_EQ(ParentOf("Cam.Target"), "$$$DUMMY.Arm");
    // The dummy's key (1, -3, 2) becomes (1, 2, 3) times the unit. Expected values are rounded to
    // float because the comparison is exact.
    EXPECT_EQ(Node("$$$DUMMY.Arm")->GetLocalTranslation(), ZugeTVector(float(1 * kUnit), float(2 * kUnit),
                                                                        float(3 * kUnit)));

    fmt::ZuMoxTakeNode* take = Take("Tri");
    // Frames 0 and 30 land at 0 and 1 second. Y takes the file's z, 3 then 6, and Z takes the
    // negated y, -2 then -5.
    const std::vector<std::pair<double, float>> x = {{0, float(1 * kUnit)}, {1, float(4 * kUnit)}};
    const std::vector<std::pair<double, float>> y = {{0, float(3 * kUnit)}, {1, float(6 * kUnit)}};
    const std::vector<std::pair<double, float>> z = {{0, float(-2 * kUnit)}, {1, float(-5 * kUnit)}};
    EXPECT_EQ(KeysOf(take->GetTransformTX()), x);
    EXPECT_EQ(KeysOf(take->GetTransformTY()), y);
    EXPECT_EQ(KeysOf(take->GetTransformTZ()), z);
    // Tension on the first key; continuity and bias on the second.
    const float tcb[2][3] = {{0.5f, 0, 0}, {0, -0.25f, 0.75f}};
    for (int k = 0; k < 2; ++k)
        for (int d = 0; d < 3; ++d)
            EXPECT_EQ(take->GetTransformTX()->KeyGetRawData(k, d), tcb[k][d]) << k << " " << d;
    // Two turns of pi/8 about the file's Z: about the scene's Y, reversed.
    ZuFCurve* ry = take->GetTransformRY();
    ASSERT_EQ(ry->KeyGetCount(), 2);
    EXPECT_DOUBLE_EQ(ry->KeyGetTime(1).ToSeconds(), 0.5);
    // pi/8 is 22.5 degrees. The second key, at frame 15 or half a second, holds the sum of both
    // turns, 45 degrees, and the sign flips with the change of axes.
    EXPECT_NEAR(ry->KeyGetValue(0), -22.5, 1e-4);
    EXPECT_NEAR(ry->KeyGetValue(1), -45, 1e-4);
    EXPECT_NEAR(take->GetTransformRX()->KeyGetValue(1), 0, 1e-4);
    // The scale (2, 3, 4) swaps y and z like a position but takes no minus sign.
    EXPECT_EQ(Node("Tri")->GetLocalScaling(), ZugeTVector(2, 4, 3));
}

TEST_F(Reader3dsLib3dsTest, LightsAndCameras)
{
    ZuMoxLight* omni = Node("Omni")->GetLight<ZuMoxLight>();
    ZuMoxLight* spot = Node("Spot")->GetLight<ZuMoxLight>();
    ASSERT_TRUE(omni && spot);
    EXPECT_EQ(omni->GetLightType(), ZuMoxLight::ePoint);
    EXPECT_EQ(spot->GetLightType(), ZuMoxLight::eSpot);
    EXPECT_DOUBLE_EQ(omni->GetDefaultIntensity(), 200);
    EXPECT_DOUBLE_EQ(spot->GetDefaultIntensity(), 50);
    // The file's colour keys go from (1, 0.5, 0) to (0, 0, 1), so the third component rises from 0
    // to 1 over one second.
    EXPECT_EQ(KeysOf(Take("Omni")->GetColorZ()), (std::vector<std::pair<double, float>>{{0, 0}, {1, 1}}));
    EXPECT_EQ(KeysOf(Take("Spot")->GetConeAngle()), (std::vector<std::pair<double, float>>{{0, 20}, {0.5, 25}}));
    EXPECT_EQ(Node("Spot")->GetLookAtTarget(), Node("Spot.Target"));
    EXPECT_EQ(Node("Spot")->GetPostTargetRotation(), ZugeTVector(0, 0, 90));
    EXPECT_EQ(Node("Spot.Target")->GetLocalTranslation(), ZugeTVector(0, float(-1 * kUnit), 0));

    ZuMoxCamera* camera = Node("Cam")->GetCamera<ZuMoxCamera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->GetFocalLength(), 2400.0 / 60, 1e-9);
    EXPECT_NEAR(camera->GetNearPlane(), 10 * kUnit, 1e-4);
    // The far plane carries a further factor of ten that the near plane does not: 1000 * 5.08 * 10
    // = 50800, against 10 * 5.08 = 50.8.
    EXPECT_NEAR(camera->GetFarPlane(), 1000 * kUnit * 10, 1e-2);
    EXPECT_EQ(KeysOf(Take("Cam")->GetFieldOfView()), (std::vector<std::pair<double, float>>{{0, 60}, {0.5, 30}}));
    EXPECT_EQ(camera->GetDefaultRoll(), 5);
    // The camera's key (0, -100, 20) becomes (0, 20, 100) times the unit: up is now Y, and the
    // negated y gives a positive Z.
    EXPECT_EQ(Node("Cam")->GetLocalTranslation(), ZugeTVector(0, float(20 * kUnit), float(100 * kUnit)));
    EXPECT_EQ(Node("Cam")->GetLookAtTarget(), Node("Cam.Target"));
    EXPECT_EQ(Node("Cam.Target")->GetLocalTranslation(), ZugeTVector(0, float(10 * kUnit), 0));
    ZugeRGBVector background = camera->GetBackgroundColor();
    EXPECT_NEAR(background[0], 0.25, 1e-6);
    EXPECT_NEAR(background[2], 0.75, 1e-6);
}

}  // namespace
}  // namespace tdstest
