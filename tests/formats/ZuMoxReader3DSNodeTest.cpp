// Keyframer nodes, hierarchy, lights, cameras and tracks of the 3DS reader.
#include "Tds3dsFixture.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilterKeyReducer.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxGlobalCameraSettings.h"

#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace tdstest {
namespace {

using fmt::ZuMoxCamera;
using fmt::ZuMoxLight;
using fmt::ZuMoxMarker;
using fmt::ZuMoxMesh;

// Expected lengths are file units times this factor: a file coordinate of 1 is checked as 2.54 in
// the scene.
constexpr double kInch = 2.54;

// Each test builds a small file in memory, reads it through the fixture and looks the resulting
// nodes up by name. A wrong name therefore shows up as a missing node, and hierarchy is checked by
// comparing ordered lists of child names.
class Reader3dsNodeTest : public Tds3dsTest
{
public:
    // Vertex 1 lies at (1, 0, 0), so a shift or a change of axes shows in control point 1; the
    // instance test relies on that.
    static void Triangle(Tds3dsFile& file, const char* name)
    {
        file.AddMesh(name, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    }
    // Gives the names of the direct children in scene order, so comparisons also fix the order in
    // which the reader adds nodes. An empty name means the scene's root. A node that is not found
    // gives an empty list, so the comparison fails instead of crashing.
    std::vector<std::string> Children(const char* name)
    {
        // strcmp is nonzero when the strings differ, so a real name goes to the lookup and "" goes
        // to the root.
        ZuMoxNode* node = std::strcmp(name, "") ? Node(name) : Root();
        std::vector<std::string> names;
        for (int i = 0; node && i < node->GetChildCount(); ++i)
            names.push_back(NameOf(node->GetChild(i)));
        return names;
    }
    using Names = std::vector<std::string>;
};

// A mesh that no keyframer node names still gets a node under the root, after those of the
// keyframer. Box has a keyframer node, so it appears under its parent and is not added a second
// time.
TEST_F(Reader3dsNodeTest, KeyframerLackingAMeshStillGivesItANode)
{
    Tds3dsFile file;
    Triangle(file, "Box");
    Triangle(file, "Cone");
    // A dummy's node name is joined from the object name and the instance name, here
    // "$$$DUMMY.Rig", and children name their parent in that joined form.
    file.AddNode("$$$DUMMY", "", "Rig");
    file.AddNode("Box", "$$$DUMMY.Rig");
    ReadResult r = Read(file);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Children(""), (Names{"$$$DUMMY.Rig", "Cone"}));
    EXPECT_EQ(Children("$$$DUMMY.Rig"), (Names{"Box"}));
    EXPECT_NE(Node("Cone")->GetMesh<ZuMoxMesh>(), nullptr);
    // A dummy has no mesh behind it, so its node carries no attribute.
    EXPECT_EQ(Node("$$$DUMMY.Rig")->GetNodeAttribute(), nullptr);
}

// Parent names are resolved to build a chain of three nodes. "Nowhere" matches no node, so Lost
// goes under the root and the read still succeeds.
TEST_F(Reader3dsNodeTest, ParentsByNameUnknownOnesUnderTheRoot)
{
    Tds3dsFile file;
    file.AddNode("$$$DUMMY", "", "Arm");
    file.AddNode("Hand", "$$$DUMMY.Arm");
    file.AddNode("Finger", "Hand");
    file.AddNode("Lost", "Nowhere");
    ASSERT_TRUE(Read(file).ok);
    EXPECT_EQ(Children(""), (Names{"$$$DUMMY.Arm", "Lost"}));
    EXPECT_EQ(Children("$$$DUMMY.Arm"), (Names{"Hand"}));
    EXPECT_EQ(Children("Hand"), (Names{"Finger"}));
}

// The hierarchy must stay a tree whatever parents the file gives. B and C name each other: B keeps
// C as its parent, and C, whose own link would close the ring, goes under the root. Self, its own
// parent, goes there too.
TEST_F(Reader3dsNodeTest, SelfAndCyclicParentsGoUnderTheRoot)
{
    // The nodes are written with numbers, the node's own and then its parent's: B is 1 under 2,
    // and C is 2 under 1.
    std::string keyframer = raw::ObjectNode("Self", 0, 0) + raw::ObjectNode("B", 1, 2) + raw::ObjectNode("C", 2, 1);
    ReadResult r = ReadBytes(raw::File3ds("", keyframer));
    ASSERT_TRUE(r.ok) << r.status;
    EXPECT_EQ(Children(""), (Names{"Self", "C"}));
    EXPECT_EQ(Children("C"), (Names{"B"}));
}

// With option 1 on, the unit becomes the scaling of a "Mox_Root" node placed above everything
// else, and the nodes below keep file units. Applying it in both places would scale the scene by
// 2.54 twice.
TEST_F(Reader3dsNodeTest, ReferenceNodeCarriesTheUnit)
{
    Tds3dsFile file;
    // A master scale of 1 leaves the unit at exactly 2.54.
    file.settings.masterScale = 1;
    Triangle(file, "Box");
    file.AddNode("Box").position = Positions({{0, {1, 2, 3}}});
    file.AddCamera("Cam").nearPlane = 10;
    ReadResult r = Read(file, {{1, 1}});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Children(""), (Names{"Mox_Root"}));
    EXPECT_EQ(Children("Mox_Root"), (Names{"Box", "Cam", "Cam.Target"}));
    EXPECT_EQ(Node("Mox_Root")->GetLocalScaling(), ZugeTVector(kInch, kInch, kInch));
    // Only the axes change here: file (1, 2, 3) becomes (1, 3, -2), without the factor 2.54.
    EXPECT_EQ(Node("Box")->GetLocalTranslation(), ZugeTVector(1, 3, -2));
    // Clipping planes take the unit all the same.
    EXPECT_NEAR(Node("Cam")->GetCamera<ZuMoxCamera>()->GetNearPlane(), 10 * kInch, 1e-4);
}

// Two nodes share the mesh Box but have different pivots. The pivot is subtracted from the
// vertices, so each node needs a mesh of its own; on a shared one the second shift would add to
// the first.
TEST_F(Reader3dsNodeTest, InstancesShiftTheirOwnCopyOnce)
{
    Tds3dsFile file;
    Triangle(file, "Box");
    file.AddNode("Box", "", "a").pivot = sb3ds::Vec3{1, 0, 0};
    file.AddNode("Box", "", "b").pivot = sb3ds::Vec3{0, 0, 1};
    ASSERT_TRUE(Read(file).ok);
    ZuMoxMesh* a = Node("Box.a")->GetMesh<ZuMoxMesh>();
    ZuMoxMesh* b = Node("Box.b")->GetMesh<ZuMoxMesh>();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // Vertex (1, 0, 0) less pivot (1, 0, 0) is the origin.
    EXPECT_EQ(a->GetControlPoints()[1], ZugeTVector(0, 0, 0));
    // Vertex (1, 0, 0) less pivot (0, 0, 1) is (1, 0, -1) in the file. The scene takes (x, z, -y),
    // which gives (1, -1, 0) times the unit. Had a's shift been applied as well, x would be 0.
    EXPECT_EQ(b->GetControlPoints()[1], ZugeTVector(kInch, -kInch, 0));
    EXPECT_EQ(b->GetPolygonCount(), 1);
}

// Node names are made unique within the scene by adding a number to the later one. The read
// succeeds and reports each renaming as a line of status, in the order in which the clashes occur.
TEST_F(Reader3dsNodeTest, ClashingNamesAreNumbered)
{
    Tds3dsFile file;
    file.AddCamera("Cam");
    file.AddSpot("X");
    file.AddNode("$$$DUMMY");
    file.AddNode("$$$DUMMY");
    file.AddNode("Child", "$$$DUMMY");
    // The scene's root is itself called "RootNode", so this node clashes although the file uses
    // the name once.
    file.AddNode("RootNode");
    // Object X with instance "Target" becomes "X.Target", the very name that the spot's target
    // wants later.
    file.AddNode("X", "", "Target");
    // This object node takes the name before the camera node does, so the camera ends up as
    // "Cam1". The camera's target is still "Cam.Target", because nothing else claimed that name.
    file.AddNode("Cam");
    file.AddSpotNode("X");
    file.AddCameraNode("Cam");
    ReadResult r = Read(file);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.status,
              "Node name \"$$$DUMMY\" used twice; the second is named \"$$$DUMMY1\".\n"
              "Node name \"RootNode\" used twice; the second is named \"RootNode1\".\n"
              "Node name \"X.Target\" used twice; the second is named \"X.Target1\".\n"
              "Node name \"Cam\" used twice; the second is named \"Cam1\".\n");
    EXPECT_EQ(Children(""), (Names{"$$$DUMMY", "$$$DUMMY1", "RootNode1", "X.Target", "Cam", "X", "X.Target1", "Cam1",
                                   "Cam.Target"}));
    // A parent name finds the first node of that name.
    EXPECT_EQ(Children("$$$DUMMY"), (Names{"Child"}));
    // The plain name stays with the object node, which has no mesh and so no attribute; the camera
    // is found under the numbered name.
    EXPECT_EQ(Node("Cam")->GetNodeAttribute(), nullptr);
    EXPECT_NE(Node("Cam1")->GetCamera<ZuMoxCamera>(), nullptr);
    // The spot must aim at its own renamed target. Looking the target up by its unnumbered name
    // would find the object node "X.Target" instead.
    EXPECT_EQ(Node("X")->GetLookAtTarget(), Node("X.Target1"));
    // The recursive count covers the nine children of the root plus Child.
    EXPECT_EQ(Root()->GetChildCount(true), 10);
}

// Two scenes of one manager are read from the same file. Names, parents and materials must be
// looked up within the scene being read, or the second Box could hang under the first scene's Rig
// or share its material.
TEST_F(Reader3dsNodeTest, ReadingTwiceKeepsEachScenesOwnParentsAndMaterials)
{
    Tds3dsFile file;
    file.AddMaterial("Wood");
    sb3ds::Mesh& mesh = file.AddMesh("Box", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    Tds3dsFile::Group(mesh, "Wood", {0});
    file.AddNode("$$$DUMMY", "", "Rig");
    file.AddNode("Box", "$$$DUMMY.Rig");
    ASSERT_TRUE(file.Save(Dir().Path("a.3ds")));
    ASSERT_TRUE(ReadPath(Dir().Path("a.3ds")).ok);
    ZuMoxSceneContainer* second = m_manager->CreateSceneContainer();
    ReadResult r = ReadPath(Dir().Path("a.3ds"), nullptr, false, second);
    ASSERT_TRUE(r.ok);
    // An empty status shows that the names of the first scene did not count as clashes in the
    // second.
    EXPECT_EQ(r.status, "");
    ZuMoxNode* box1 = Node("Box");
    ZuMoxNode* box2 = second->GetRootNode()->FindChild("Box", true);
    ASSERT_TRUE(box1 && box2);
    EXPECT_NE(box1, box2);
    EXPECT_EQ(NameOf(box2->GetParent()), "$$$DUMMY.Rig");
    EXPECT_EQ(box2->GetParent()->GetParent(), second->GetRootNode());
    ZuMoxMesh* m1 = box1->GetMesh<ZuMoxMesh>();
    ZuMoxMesh* m2 = box2->GetMesh<ZuMoxMesh>();
    ASSERT_EQ(m2->GetMaterialCount(0), 1);
    EXPECT_NE(m1->GetMaterial(0, 0), m2->GetMaterial(0, 0));
    // The file has one material and was read twice, so the manager, which counts across both
    // scenes, holds two.
    EXPECT_EQ(m_manager->GetMaterialCount(), 2);
}

// Lights and cameras

TEST_F(Reader3dsNodeTest, LightsCamerasAndTheirTargets)
{
    // Lamp, Spot and Cam hang under the dummy Rig, while the targets cover three placements: a
    // known target parent, an unknown one, and none given.
    Tds3dsFile file;
    file.background.solid = sb3ds::Rgb{0.2f, 0.4f, 0.6f};
    file.AddOmni("Lamp");
    sb3ds::Light& spot = file.AddSpot("Spot");
    spot.spot.projector = true;
    spot.spot.projectorName = "slide.bmp";
    file.AddSpot("Bare");
    sb3ds::Camera& camera = file.AddCamera("Cam", 45);
    camera.nearPlane = 10;
    camera.farPlane = 1000;
    // A field of view of 0 would divide by zero in the focal length, so this camera checks the
    // fallback to 45 degrees.
    file.AddCamera("Wide", 0);
    file.AddNode("$$$DUMMY", "", "Rig");
    file.AddNode("$$$DUMMY", "", "Other");
    file.AddOmniNode("Lamp", "$$$DUMMY.Rig");
    // The last argument names the parent of the target, which can differ from the parent of the
    // spot itself.
    file.AddSpotNode("Spot", "$$$DUMMY.Rig", "$$$DUMMY.Other");
    file.AddSpotNode("Bare", "", "Unknown");
    file.AddCameraNode("Cam", "$$$DUMMY.Rig");
    file.AddCameraNode("Wide");
    ReadResult r = Read(file);
    ASSERT_TRUE(r.ok) << r.status;

    EXPECT_EQ(Node("Lamp")->GetLight<ZuMoxLight>()->GetLightType(), ZuMoxLight::ePoint);
    ZuMoxLight* light = Node("Spot")->GetLight<ZuMoxLight>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetLightType(), ZuMoxLight::eSpot);
    EXPECT_STREQ(light->GetFileName(), "slide.bmp");
    // A light without a projector may return either null or an empty string; both are accepted.
    const char* none = Node("Bare")->GetLight<ZuMoxLight>()->GetFileName();
    EXPECT_TRUE(!none || !*none);
    for (const char* target : {"Spot.Target", "Bare.Target", "Cam.Target", "Wide.Target"})
        EXPECT_NE(Node(target)->GetMarker<ZuMoxMarker>(), nullptr) << target;
    EXPECT_EQ(Node("Spot")->GetLookAtTarget(), Node("Spot.Target"));
    EXPECT_EQ(Node("Cam")->GetLookAtTarget(), Node("Cam.Target"));
    // A spot needs a further 90 degrees about Z after aiming at its target, while a camera needs
    // none.
    EXPECT_EQ(Node("Spot")->GetPostTargetRotation(), ZugeTVector(0, 0, 90));
    EXPECT_EQ(Node("Cam")->GetPostTargetRotation(), ZugeTVector(0, 0, 0));
    // Targets: beside the node without a target parent, else under it or
    // under the root.
    EXPECT_EQ(ParentOf("Cam.Target"), "$$$DUMMY.Rig");
    EXPECT_EQ(ParentOf("Spot.Target"), "$$$DUMMY.Other");
    EXPECT_EQ(ParentOf("Bare.Target"), "RootNode");
    EXPECT_EQ(ParentOf("Wide.Target"), "RootNode");

    ZuMoxCamera* cam = Node("Cam")->GetCamera<ZuMoxCamera>();
    // The focal length is 2400 divided by the field of view in degrees: 45 gives about 53.33.
    EXPECT_NEAR(cam->GetFocalLength(), 2400.0 / 45, 1e-9);
    EXPECT_EQ(cam->GetApertureMode(), ZuMoxCamera::eHorizontal);
    EXPECT_NEAR(cam->GetNearPlane(), 10 * kInch, 1e-4);
    // The far plane is multiplied by 10 on top of the unit, so 1000 becomes 25400. The near plane
    // takes the unit alone.
    EXPECT_NEAR(cam->GetFarPlane(), 1000 * kInch * 10, 1e-2);
    EXPECT_NEAR(Node("Wide")->GetCamera<ZuMoxCamera>()->GetFocalLength(), 2400.0 / 45, 1e-9);
    fmt::ZuMoxGlobalCameraSettings* viewers = m_scene->GetGlobalCameraSettings();
    // The solid background must reach the file's camera and the scene's seven viewers alike.
    for (ZuMoxCamera* c : {cam, viewers->GetCameraProducerBack(), viewers->GetCameraProducerBottom(),
                           viewers->GetCameraProducerFront(), viewers->GetCameraProducerLeft(),
                           viewers->GetCameraProducerPerspective(), viewers->GetCameraProducerRight(),
                           viewers->GetCameraProducerTop()}) {
        ZugeRGBVector color = c->GetBackgroundColor();
        // The streamed value is 1 when the failing camera is the file's own and 0 when it is a
        // viewer.
        EXPECT_NEAR(color[0], 0.2, 1e-6) << (c == cam);
        EXPECT_NEAR(color[2], 0.6, 1e-6);
    }
}

// Keyframer nodes come in another order than the lights, so a match by position would swap A and
// B. The intensity is the file's multiplier times 100: 0.5 gives 50 and 2 gives 200.
TEST_F(Reader3dsNodeTest, IntensityComesFromTheNodesOwnLight)
{
    Tds3dsFile file;
    file.AddOmni("A", 0.5f);
    file.AddOmni("B", 2.0f);
    file.AddSpot("S", 1.0f);
    file.AddOmniNode("B");
    file.AddOmniNode("A");
    // No light is called Ghost, yet its node has two colour keys, so the reader must cope with an
    // animated colour that has no light to go to.
    file.AddOmniNode("Ghost").color = Keys<sb3ds::Rgb>({{0, {1, 0, 0}}, {5, {0, 1, 0}}});
    file.AddSpotNode("S");
    ASSERT_TRUE(Read(file).ok);
    EXPECT_DOUBLE_EQ(Node("A")->GetLight<ZuMoxLight>()->GetDefaultIntensity(), 50);
    EXPECT_DOUBLE_EQ(Node("B")->GetLight<ZuMoxLight>()->GetDefaultIntensity(), 200);
    EXPECT_DOUBLE_EQ(Node("S")->GetLight<ZuMoxLight>()->GetDefaultIntensity(), 100);
    // A node of no light keeps its name and no attribute.
    EXPECT_EQ(Node("Ghost")->GetNodeAttribute(), nullptr);
}

// Unlike position, rotation and scale, a colour, cone, field of view or roll track with one key
// keeps that key on its curve and also sets the default value of the light or camera.
TEST_F(Reader3dsNodeTest, SingleKeysOfLightAndCameraChannels)
{
    Tds3dsFile file;
    file.AddSpot("S");
    file.AddCamera("C", 60);
    sb3ds::SpotNode& spot = file.AddSpotNode("S");
    spot.color = Keys<sb3ds::Rgb>({{0, {0.5f, 0.25f, 1}}});
    spot.hotspot = Floats({{0, 30}});
    spot.target = Positions({{0, {1, 2, 3}}});
    sb3ds::CameraNode& camera = file.AddCameraNode("C");
    camera.fieldOfView = Floats({{0, 45}});
    // The key stands at frame 7 but is expected at time 0: a single key is placed at the start
    // whatever its frame.
    camera.roll = Floats({{7, 12}});
    ASSERT_TRUE(Read(file).ok);
    ZuMoxLight* light = Node("S")->GetLight<ZuMoxLight>();
    ZugeRGBVector color;
    light->GetDefaultColor(color);
    EXPECT_EQ(color[1], 0.25);
    EXPECT_EQ(light->GetDefaultConeAngle(), 30);
    // The Y curve of the colour holds green, the second component, 0.25.
    EXPECT_EQ(KeysOf(Take("S")->GetColorY()), (std::vector<std::pair<double, float>>{{0, 0.25f}}));
    EXPECT_EQ(KeysOf(Take("S")->GetConeAngle()), (std::vector<std::pair<double, float>>{{0, 30}}));
    EXPECT_EQ(Node("S.Target")->GetLocalTranslation(), ZugeTVector(1 * kInch, 3 * kInch, -2 * kInch));
    ZuMoxCamera* cam = Node("C")->GetCamera<ZuMoxCamera>();
    EXPECT_EQ(cam->GetDefaultFieldOfView(), 45);
    EXPECT_EQ(cam->GetDefaultRoll(), 12);
    EXPECT_EQ(KeysOf(Take("C")->GetFieldOfView()), (std::vector<std::pair<double, float>>{{0, 45}}));
    EXPECT_EQ(KeysOf(Take("C")->GetRoll()), (std::vector<std::pair<double, float>>{{0, 12}}));
    // The focal length comes from the camera's own 60 degrees, 2400 / 60 = 40, and not from the 45
    // of the track, which sets the default field of view.
    EXPECT_NEAR(cam->GetFocalLength(), 40, 1e-9);
}

// Tracks

TEST_F(Reader3dsNodeTest, PositionFramesBecomeKeysInOrder)
{
    using Times = std::vector<double>;
    // Frames are divided by 30 to give seconds. A key is kept if its frame is later than the last
    // one kept: in {5, 3, 8} frame 3 is dropped, and in {0, 10, 10, 20} the second 10 is. Negative
    // frames are valid, and the integer extremes must convert without overflow.
    const struct
    {
        std::vector<int> frames;
        Times seconds;
    } cases[] = {
        {{0, 30}, {0, 1}},
        {{0, 10, 10, 20}, {0, 10 / 30.0, 20 / 30.0}},
        {{5, 3, 8}, {5 / 30.0, 8 / 30.0}},
        {{-5, 0}, {-5 / 30.0, 0}},
        {{INT_MIN, INT_MAX}, {INT_MIN / 30.0, INT_MAX / 30.0}},
    };
    for (const auto& c : cases) {
        Fresh();
        Tds3dsFile file;
        sb3ds::ObjectNode& node = file.AddNode("N");
        for (size_t k = 0; k < c.frames.size(); ++k) {
            node.position.keys.push_back(sb3ds::KeyHeader{c.frames[k], 0, 0, 0, 0, 0, 0});
            node.position.values.push_back(sb3ds::Vec3{float(k), 2, 3});
        }
        ASSERT_TRUE(Read(file).ok);
        auto keys = KeysOf(Take("N")->GetTransformTX());
        // The count must match before the loop, which indexes the expected seconds by key number.
        ASSERT_EQ(keys.size(), c.seconds.size()) << c.frames.size();
        for (size_t k = 0; k < keys.size(); ++k)
            EXPECT_NEAR(keys[k].first, c.seconds[k], 1e-9);
        // The file's (x, y, z) is the scene's (x, z, -y) in the unit.
        EXPECT_FLOAT_EQ(Take("N")->GetTransformTY()->KeyGetValue(0), float(3 * kInch));
        EXPECT_FLOAT_EQ(Take("N")->GetTransformTZ()->KeyGetValue(0), float(-2 * kInch));
    }
}

TEST_F(Reader3dsNodeTest, OneKeyOrAnimOffGivesValuesWithoutKeys)
{
    // The same values are expected in both passes: once from a track of one key, once from ten
    // keys with option 9 off.
    for (int anim : {1, 0}) {
        Fresh();
        Tds3dsFile file;
        sb3ds::ObjectNode& node = file.AddNode("N");
        // One key, or ten with "Anim" off: the first key's values.
        node.position = Positions({{4, {1, 2, 3}}});
        // The added keys have y and z of 0, so taking a later key than the first would show in the
        // translation.
        for (int k = 1; anim == 0 && k < 10; ++k) {
            node.position.keys.push_back(sb3ds::KeyHeader{4 + k, 0, 0, 0, 0, 0, 0});
            node.position.values.push_back(sb3ds::Vec3{float(k), 0, 0});
        }
        node.scale = Positions({{0, {2, 3, 4}}});
        node.rotation = Rotations({{0, {0, 0, 0, 1}}});
        ASSERT_TRUE(Read(file, {{9, anim}}).ok);
        fmt::ZuMoxTakeNode* take = Take("N");
        // The curves hold a plain value and no key, which is why the checks below use GetValue and
        // not KeyGetValue.
        for (ZuFCurve* curve : {take->GetTransformTX(), take->GetTransformRX(), take->GetTransformSX()})
            EXPECT_EQ(curve->KeyGetCount(), 0) << anim;
        EXPECT_EQ(take->GetTransformTY()->GetValue(), float(3 * kInch));
        EXPECT_EQ(take->GetTransformSY()->GetValue(), 4.0f);
        EXPECT_EQ(take->GetTransformRY()->GetValue(), 0.0f);
        EXPECT_EQ(Node("N")->GetLocalTranslation(), ZugeTVector(1 * kInch, 3 * kInch, -2 * kInch));
        // Scale swaps Y and Z like a position but takes no minus sign: (2, 3, 4) becomes (2, 4,
        // 3).
        EXPECT_EQ(Node("N")->GetLocalScaling(), ZugeTVector(2, 4, 3));
        EXPECT_EQ(Node("N")->GetLocalRotation(), ZugeTVector(0, 0, 0));
    }
}

// A key's tension, continuity and bias count only if its flags say so. The three keys store the
// same numbers and differ in flags, so a number used without its flag shows up where 0 is
// expected.
TEST_F(Reader3dsNodeTest, HeaderFlagsGiveTensionContinuityAndBias)
{
    Tds3dsFile file;
    sb3ds::ObjectNode& node = file.AddNode("N");
    node.position = Positions({{0, {0, 0, 0}}, {10, {1, 0, 0}}, {20, {2, 0, 0}}});
    const std::uint16_t flags[3] = {sb3ds::KeyUsesTension | sb3ds::KeyUsesBias, sb3ds::KeyUsesContinuity, 0};
    for (int k = 0; k < 3; ++k)
        node.position.keys[size_t(k)] = sb3ds::KeyHeader{10 * k, flags[k], 0.5f, -0.25f, 0.75f, 0.1f, 0.2f};
    ASSERT_TRUE(Read(file).ok);
    ZuFCurve* x = Take("N")->GetTransformTX();
    ASSERT_EQ(x->KeyGetCount(), 3);
    // Rows are keys, columns are tension, continuity and bias. The first key stores a continuity
    // of -0.25 but lacks the flag, so 0 is expected.
    const float expected[3][3] = {{0.5f, 0, 0.75f}, {0, -0.25f, 0}, {0, 0, 0}};
    for (int k = 0; k < 3; ++k)
        for (int d = 0; d < 3; ++d)
            EXPECT_EQ(x->KeyGetRawData(k, d), expected[k][d]) << k << " " << d;
}

// A rotation key holds a turn relative to the key before it, so the reader has to multiply the
// turns up. Two turns of 22.5 degrees about the file's Z end as -22.5 and -45 about the scene's Y,
// with the sign reversed.
TEST_F(Reader3dsNodeTest, RotationKeysAccumulate)
{
    const float eighth = float(M_PI / 8);
    Tds3dsFile file;
    file.AddNode("Turn").rotation = Rotations({{0, {eighth, 0, 0, 1}}, {10, {eighth, 0, 0, 1}}});
    // A key without an axis and one that is no number turn nothing.
    file.AddNode("Odd").rotation =
        Rotations({{0, {eighth, 0, 0, 1}}, {5, {float(M_PI), 0, 0, 0}}, {6, {NAN, 1, 0, 0}}, {10, {eighth, 0, 0, 1}}});
    // A dropped key drops its turn.
    file.AddNode("Dropped").rotation = Rotations({{0, {eighth, 0, 0, 1}}, {0, {eighth, 0, 0, 1}}, {10, {eighth, 0, 0, 1}}});
    ASSERT_TRUE(Read(file).ok);
    // Dropped has a second key at frame 0. That key goes together with its turn, so the result
    // matches Turn; keeping the turn would give -67.5 at the end.
    for (const char* name : {"Turn", "Dropped"}) {
        fmt::ZuMoxTakeNode* take = Take(name);
        ASSERT_EQ(take->GetTransformRY()->KeyGetCount(), 2) << name;
        EXPECT_NEAR(take->GetTransformRY()->KeyGetValue(0), -22.5, 1e-4) << name;
        EXPECT_NEAR(take->GetTransformRY()->KeyGetValue(1), -45, 1e-4) << name;
        EXPECT_NEAR(take->GetTransformRX()->KeyGetValue(1), 0, 1e-4) << name;
        EXPECT_NEAR(take->GetTransformRZ()->KeyGetValue(1), 0, 1e-4) << name;
    }
    ZuFCurve* y = Take("Odd")->GetTransformRY();
    // The two odd keys still become keys that repeat the orientation reached so far. The NaN angle
    // must not spread into the keys after it.
    ASSERT_EQ(y->KeyGetCount(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(std::isfinite(y->KeyGetValue(k))) << k;
    EXPECT_NEAR(y->KeyGetValue(2), -22.5, 1e-4);
    EXPECT_NEAR(y->KeyGetValue(3), -45, 1e-4);
}

// Angles taken from a matrix or quaternion jump at 180 degrees. The reader must undo the jumps
// before it reduces keys, since a reducer would otherwise thin a curve that has false steps in it.
TEST_F(Reader3dsNodeTest, UnrollKeepsTurnsContinuousAndReduceKeysThinsLines)
{
    // Turns of -100 degrees about the file's Y axis: -100 about the scene's Z.
    const float step = float(-100 * M_PI / 180);
    Tds3dsFile file;
    file.AddNode("Spin").rotation = Rotations({{0, {step, 0, 1, 0}}, {10, {step, 0, 1, 0}}, {20, {step, 0, 1, 0}}});
    // A steady spin of -50 degrees a frame, wrapping at 180 every few keys.
    sb3ds::ObjectNode& steady = file.AddNode("Steady");
    // The turns add up, so frame k stands at -50 * (k + 1) degrees: -50 at frame 0 and -500 at
    // frame 9.
    for (int k = 0; k < 10; ++k) {
        steady.rotation.keys.push_back(sb3ds::KeyHeader{k, 0, 0, 0, 0, 0, 0});
        steady.rotation.values.push_back(sb3ds::RotationKey{float(-50 * M_PI / 180), sb3ds::Vec3{0, 1, 0}});
    }
    sb3ds::ObjectNode& line = file.AddNode("Line");
    for (int k = 0; k < 30; ++k) {
        line.position.keys.push_back(sb3ds::KeyHeader{k, 0, 0, 0, 0, 0, 0});
        line.position.values.push_back(sb3ds::Vec3{float(k), 0, 0});
    }
    // The unrolled keys thinned by the reducer alone: what "Reduce Keys"
    // must give, a reduction of the whole turns and nothing before them.
    std::vector<std::pair<ZuTime, float>> thinned;
    // The order matters: the pass without reduction fills the list that the pass with reduction is
    // compared against.
    for (int reduce : {0, 1}) {
        Fresh();
        ASSERT_TRUE(Read(file, {{15, reduce}}).ok);
        ZuFCurve* z = Take("Spin")->GetTransformRZ();
        EXPECT_NEAR(z->Evaluate(FrameTime(20)), -300, 1e-3);
        ZuFCurve* steadyZ = Take("Steady")->GetTransformRZ();
        // Frames are evaluated rather than keys, because the reduced curve has fewer keys. The
        // tolerance of 1 degree equals the reducer's precision below.
        for (int k = 0; k < 10; ++k)
            EXPECT_NEAR(steadyZ->Evaluate(FrameTime(k)), -50.0 * (k + 1), 1.0) << "frame " << k << " reduce " << reduce;
        if (!reduce) {
            // Unrolled: -100, -200, -300, not -100, 160, 60.
            ASSERT_EQ(z->KeyGetCount(), 3);
            for (int k = 1; k < z->KeyGetCount(); ++k)
                EXPECT_LT(std::fabs(z->KeyGetValue(k) - z->KeyGetValue(k - 1)), 180.0) << k;
            // The three angle curves go through the reducer together, and it changes them in
            // place, so the reduced keys are read back from the same Z curve.
            ZuFCurve* r[3] = {Take("Steady")->GetTransformRX(), Take("Steady")->GetTransformRY(), steadyZ};
            ZuFCurveFilterKeyReducer reducer;
            reducer.SetPrecision(1.0);
            reducer.Apply(r, 3);
            for (int k = 0; k < steadyZ->KeyGetCount(); ++k)
                thinned.emplace_back(steadyZ->KeyGetTime(k), steadyZ->KeyGetValue(k));
            // If the reducer removed nothing, the comparison in the next pass would prove nothing.
            ASSERT_LT(thinned.size(), 10u);
        } else {
            ASSERT_EQ(size_t(steadyZ->KeyGetCount()), thinned.size());
            for (int k = 0; k < steadyZ->KeyGetCount(); ++k) {
                EXPECT_EQ(steadyZ->KeyGetTime(k), thinned[size_t(k)].first) << k;
                EXPECT_FLOAT_EQ(steadyZ->KeyGetValue(k), thinned[size_t(k)].second) << k;
            }
        }
        int keys = Take("Line")->GetTransformTX()->KeyGetCount();
        if (reduce)
            EXPECT_LT(keys, 30);
        else
            EXPECT_EQ(keys, 30);
        // Thinning must not move the line: frame 17 still lies at 17 * 2.54 = 43.18.
        EXPECT_NEAR(Take("Line")->GetTransformTX()->Evaluate(FrameTime(17)), 17 * kInch, 1e-3);
    }
}

}  // namespace
}  // namespace tdstest
