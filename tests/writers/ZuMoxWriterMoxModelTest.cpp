// Model blocks of the version 5 layout: scenes of every attribute kind and
// node state read back through the importer, what the layout loses, the
// fields of model and attribute blocks, the pinned ascii file and the
// agreement of both encodings.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "Mox5Fixture.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveTools.h"
#include "geometry/ZuMoxMesh.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxHeaderInfo.h"
#include "rigging/ZuMoxCamera.h"
#include "scene/ZuMoxNodeLimitsHelper.h"
#include "scene/ZuMoxTakeNode.h"
#include "io/ZuMox.h"

namespace mox5test {
namespace {

using scenedump::DumpNode5;
using scenedump::SameDump;
using V = std::vector<std::string>;

// Every node below the root, depth first.
std::vector<ZuMoxNode*> TreeNodes(ZuMoxSceneContainer* scene)
{
    std::vector<ZuMoxNode*> nodes, pending = {scene->GetRootNode()};
    while (!pending.empty()) {
        ZuMoxNode* node = pending.back();
        pending.pop_back();
        if (node != scene->GetRootNode())
            nodes.push_back(node);
        // Children are pushed last to first, so the first child is popped next and the result is
        // in depth-first order. A root with A (child A1) and B gives A, A1, B.
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(node->GetChild(i));
    }
    return nodes;
}

// Puts one cubic key on the curve. The ASSERT leaves this helper alone on a null curve: the build
// that called it goes on, with the failure recorded.
void Key(ZuFCurve* curve, double seconds, double value)
{
    ZuTime time;
    time.SetFromSeconds(seconds);
    ASSERT_NE(curve, nullptr);
    ZuFCurveInsertCubicAutoKey(*curve, time, float(value));
}

// Returns the camera without a node, so the caller has to hand it to Below. Enum settings are
// given as plain numbers and cast. Roll, field of view, optical center and background colour are
// not set here; the "camera" row adds them.
ZuMoxCamera* FullCamera(ZuMoxSdkManager* manager)
{
    ZuMoxCamera* camera = manager->CreateCamera();
    camera->SetUpVector(ZugeTVector(0, 0, 1));
    camera->SetInterestPosition(ZugeTVector(5, 6, 7));
    camera->SetProjectionType(ZuMoxCamera::ECameraProjectionType(1));
    camera->SetFormat(ZuMoxCamera::ECameraFormat(3));
    camera->SetNearPlane(2.5);
    camera->SetFarPlane(900);
    camera->SetLockMode(true);
    camera->SetApertureFormat(ZuMoxCamera::ECameraApertureFormat(7));
    camera->SetApertureMode(ZuMoxCamera::ECameraApertureMode(1));
    camera->SetFocalLength(50);
    camera->SetBackgroundDrawingMode(ZuMoxCamera::ECameraBackgroundDrawingMode(1));
    camera->SetBackgroundDisplayMode(ZuMoxCamera::ECameraBackgroundDisplayMode(1));
    camera->SetForegroundTransparent(false);
    camera->SetBackgroundAlphaThreshold(0.25);
    camera->SetBackgroundPlacementOptions(9);
    camera->SetBackgroundDistance(42);
    camera->SetBackgroundDistanceMode(ZuMoxCamera::ECameraBackgroundDistanceMode(1));
    camera->SetViewCameraToLookAt(false);
    camera->SetViewFrustumNearFarPlane(true);
    camera->SetShowGrid(false);
    camera->SetShowAzimut(false);
    camera->SetShowName(false);
    camera->SetShowTimeCode(true);
    camera->SetDisplaySafeArea(true);
    camera->SetSafeAreaStyle(ZuMoxCamera::ECameraSafeAreaStyle(0));
    camera->SetUseFrameColor(true);
    camera->SetFrameColor(ZugeRGBVector(0.1, 0.2, 0.3, 1.0));
    camera->SetUseAntialiasing(true);
    camera->SetAntialiasingIntensity(0.5);
    camera->SetAntialiasingMethod(1);
    camera->SetFrameSamplingCount(3);
    camera->SetFrameSamplingType(0);
    camera->SetUseAccumulationBuffer(true);
    camera->SetUseDepthOfField(true);
    camera->SetFocusDistanceSource(ZuMoxCamera::ECameraFocusDistanceSource(1));
    camera->SetFocusDistance(120);
    camera->SetFocusAngle(4.5);
    camera->SetShowInfoOnMoving(false);
    camera->SetDisplaySafeAreaOnRender(true);
    camera->SetShowAudio(true);
    camera->SetAudioColor(ZugeRGBVector(0.5, 0.25, 1.0, 1.0));
    camera->SetUseOverSamplingTime(0);
    return camera;
}

// The camera the scene's switcher names by its default index.
std::string SwitchedCamera(ZuMoxSceneContainer* scene)
{
    ZuArrayTemplate<ZuMoxNode*> cameras(16);
    scene->GetSceneContent()->FillNodeArrayByAttributeType(cameras, ZuMoxNodeAttribute::eCamera, true);
    // The scene's own switcher is asked, not a switcher that a row hangs on a node of its own.
    int index = scene->GetCameraSwitcherNode()->GetCameraSwitcher()->GetDefaultCameraIndex();
    // The index counts from 1: with cameras A and B, index 2 takes cameras[1], which is B. Zero, a
    // negative number or 3 would give "(index n)" instead of a read outside the array. Without a
    // camera the index does not show in the result, so two such scenes compare equal whatever
    // their indexes are.
    return cameras.GetCount() == 0                      ? "(no camera)"
           : index >= 1 && index <= cameras.GetCount() ? cameras[index - 1]->GetName()
                                                        : "(index " + std::to_string(index) + ")";
}

// One scene to write and read back. The label also becomes part of the test's name.
struct RoundTrip
{
    const char* label;
    // Fills a scene that has just been created; the manager is the one that owns the test's source
    // objects, not the one that reads.
    std::function<void(ZuMoxSdkManager*, ZuMoxSceneContainer*)> build;
};

// Parameters are a row and the file mode that is passed on to Write5.
class Mox5RoundTripTest : public Mox5Test, public ::testing::WithParamInterface<std::tuple<RoundTrip, int>>
{
};

// Builds the row's scene, writes it, reads the file into a second manager and compares the two
// trees node by node through their text dumps. A failed write or read ends the test at once, since
// the steps after it use the result.
TEST_P(Mox5RoundTripTest, NodesReadBackAsBuilt)
{
    const RoundTrip& row = std::get<0>(GetParam());
    int mode = std::get<1>(GetParam());
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    row.build(manager, scene);
    Options options = NewOptions();
    ASSERT_TRUE(Write5(scene, options.get(), mode, "trip.mox")) << lastStatus.Buffer();
    ZuMoxSceneContainer* read = ReadFile("trip.mox");
    ASSERT_NE(read, nullptr) << readCode;
    // ReadFile leaves the manager it read into at the back of readers, so this has to be taken
    // after the read. Searching the writing manager instead would find the source nodes and
    // compare them with themselves.
    ZuMoxSdkManager* reading = readers.back().get();
    // Stays alive to the end of the test, so it covers the dumps below. It is switched on for mode
    // 0, the ascii file.
    scenedump::AsciiDigits digits(mode == 0);
    std::vector<ZuMoxNode*> nodes = TreeNodes(scene);
    // The loop below looks up the source nodes by name and would not notice additional nodes in
    // the read scene; the count does.
    EXPECT_EQ(TreeNodes(read).size(), nodes.size());
    for (ZuMoxNode* node : nodes) {
        // Nodes are matched by name, not by position, so the node names within a row have to be
        // unique.
        ZuMoxNode* back = reading->FindNode(node->GetName(), 0);
        ASSERT_NE(back, nullptr) << node->GetName();
        EXPECT_TRUE(SameDump(DumpNode5(node), DumpNode5(back))) << node->GetName();
    }
    // The switcher's index names the same camera, counted in each scene's tree order.
    EXPECT_EQ(SwitchedCamera(read), SwitchedCamera(scene));
}

// Rows hold state that survives the trip. State that comes back changed or not at all belongs in
// kLosses, with the value it turns into.
const RoundTrip kRoundTrips[] = {
    {"attributes",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxNode* root = scene->GetRootNode();
         ZuMoxNull* null = m->CreateNull();
         null->SetSize(33);
         Below(m, root, "Null", null);
         // Marker types 0 to 3, named Marker0 to Marker3 with sizes 7 to 10, so a marker that came
         // back with another one's data would show. Type 5 is in kLosses, because it does not come
         // back as a marker.
         for (int type = 0; type < 4; ++type) {
             ZuMoxMarker* marker = m->CreateMarker();
             marker->SetType(type);
             marker->SetLook(ZuMoxMarker::eSphere);
             marker->SetSize(7 + type);
             marker->SetColor(ZugeRGBVector(0.25, 0.5, 0.75, 1.0));
             marker->SetShowLabel(true);
             marker->SetDefaultIKReachTranslation(30);
             marker->SetDefaultIKReachRotation(60);
             Below(m, root, ("Marker" + std::to_string(type)).c_str(), marker);
         }
         // Types 0 to 2 with sizes 20, 21 and 22. Type 3 is the effector, added below without a
         // size or colour because those would not return.
         for (int type = 0; type < 3; ++type) {
             ZuMoxSkeleton* skeleton = Skeleton(m, type);
             skeleton->SetSize(20 + type);
             skeleton->SetLimbLength(3.5);
             // A root's colour is not written.
             if (type != 0)
                 skeleton->SetLimbColor(ZugeRGBVector(0.1, 0.2, 0.3, 1.0));
             Below(m, root, ("Skeleton" + std::to_string(type)).c_str(), skeleton);
         }
         // An effector reads back with nothing more than its type.
         Below(m, root, "Effector", Skeleton(m, 3));
         Below(m, root, "Optical", m->CreateOpticalReference());
         ZuMoxLight* light = m->CreateLight();
         light->SetLightType(ZuMoxLight::eSpot);
         light->SetCastLightOnObject(false);
         light->SetDefaultColor(ZugeRGBVector(0.5, 0.6, 0.7, 1.0));
         light->SetDefaultIntensity(80);
         light->SetDefaultConeAngle(33);
         light->SetDefaultFog(12);
         Below(m, root, "Lamp", light);
         ZuMoxCameraSwitcher* switcher = m->CreateCameraSwitcher();
         switcher->SetDefaultCameraIndex(3);
         Below(m, root, "Switch", switcher);
     }},
    {"camera",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxNode* node = Below(m, scene->GetRootNode(), "Lens", FullCamera(m));
         node->SetLocalTranslation(ZugeTVector(1, 2, 3));
         // FullCamera's result went straight into Below, so the camera is fetched again from its
         // node for the remaining values.
         ZuMoxCamera* camera = node->GetCamera<ZuMoxCamera>();
         camera->SetDefaultRoll(15);
         camera->SetDefaultTurnTable(5);
         camera->SetDefaultFieldOfViewX(35);
         camera->SetDefaultFieldOfViewY(28);
         camera->SetDefaultOpticalCenterX(0.5);
         camera->SetDefaultOpticalCenterY(-0.5);
         camera->SetBackgroundColor(ZugeRGBVector(0.2, 0.4, 0.6, 1.0));
         // A custom film and resolution.
         ZuMoxCamera* custom = m->CreateCamera();
         Below(m, scene->GetRootNode(), "Custom", custom);
         custom->SetAspect(ZuMoxCamera::ECameraAspectRatioMode(1), 640, 360);
         custom->SetPixelRatio(1.5);
         custom->SetApertureWidth(1.25);
         custom->SetApertureHeight(0.5);
         custom->SetSqueezeRatio(2);
     }},
    {"hierarchy and node states",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         // The tree is Top (Middle (Leaf A, Leaf B), Side) and Other, which TreeNodes lists as
         // Top, Middle, Leaf A, Leaf B, Side, Other. Shading mode 5 and culling modes 1 and 2 are
         // values that come back; shading 7 and culling 5 turn into 0, as a row of kLosses shows.
         ZuMoxNode* top = Below(m, scene->GetRootNode(), "Top", m->CreateNull());
         ZuMoxNode* middle = Below(m, top, "Middle", m->CreateNull());
         Below(m, middle, "Leaf A", m->CreateNull())->SetVisibility(false);
         Below(m, middle, "Leaf B", m->CreateNull())->SetShadingMode(5);
         Below(m, top, "Side", m->CreateNull())->SetCullingMode(2);
         Below(m, scene->GetRootNode(), "Other", m->CreateNull())->SetCullingMode(1);
         // Values a float holds: the channels keep their defaults in floats.
         top->SetLocalTranslation(ZugeTVector(-1, 2.5, 0.125));
         top->SetLocalRotation(ZugeTVector(90, -45, 12.5));
         top->SetLocalScaling(ZugeTVector(2, 3, 0.5));
         top->SetMultiLayer(true);
         top->SetMultiTake(0);
     }},
    {"limits and targets",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxNode* limited = Below(m, scene->GetRootNode(), "Limited", m->CreateNull());
         // The helper works on the node's own limits, so what is set through it needs no handing
         // back to the node.
         ZuMoxNodeLimitsHelper helper(limited->GetLimits());
         // Automatic mode has to be off for a kind's bounds to come back, see "limits of an
         // automatic kind". The first component differs by kind: kind 0 runs from -1 to 1, kind 1
         // from -2 to 2, kind 2 from -3 to 3, so swapped kinds would show.
         for (int kind = 0; kind < 3; ++kind) {
             helper.SetAuto(kind, false);
             helper.SetEnable(kind, true);
             helper.SetMin(kind, ZugeTVector(-1 - kind, -2, -3));
             helper.SetMax(kind, ZugeTVector(1 + kind, 2, 3));
         }
         helper.SetDefault(1, ZugeTVector(5, 10, 15));
         helper.SetRotationAxis(ZugeTVector(0, 30, 0));
         helper.SetRotationType(0);
         helper.SetAxisLen(4);
         ZuMoxNode* automatic = Below(m, scene->GetRootNode(), "Automatic", m->CreateNull());
         // Turns automatic mode off for kind 1 without enabling it or giving bounds, so that this
         // flag is tried apart from the rest.
         ZuMoxNodeLimitsHelper(automatic->GetLimits()).SetAuto(1, false);
         ZuMoxNode* aim = Below(m, scene->GetRootNode(), "Aim", m->CreateNull());
         ZuMoxNode* target = Below(m, scene->GetRootNode(), "Target", m->CreateNull());
         ZuMoxNode* up = Below(m, scene->GetRootNode(), "Up", m->CreateNull());
         // Target and Up are created after Aim, so these links point to later siblings.
         aim->SetLookAtTarget(target);
         aim->SetUpVectorTarget(up);
         aim->SetPostTargetRotation(ZugeTVector(10, 20, 30));
         aim->SetUpTargetRotation(ZugeTVector(-5, 0, 5));
         // An up target without a look-at target. It shares the node that is Aim's look-at target,
         // so one node is referred to in both roles.
         ZuMoxNode* upOnly = Below(m, scene->GetRootNode(), "Up Only", m->CreateNull());
         upOnly->SetUpVectorTarget(target);
     }},
    {"user properties and channels",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxNode* node = Below(m, scene->GetRootNode(), "Holder", m->CreateNull());
         AddUserProperty(m, node, "Flag", "Bool")->SetBoolValue(true);
         AddUserProperty(m, node, "Count (Integer)", "Integer", "How many")->SetIntValue(-7);
         ZuMoxCustomProperty* weight = AddUserProperty(m, node, "Weight (Real)", "Real");
         weight->SetDoubleValue(0.25);
         weight->SetMinLimit(-1);
         weight->SetMaxLimit(2);
         AddUserProperty(m, node, "Tint", "Color")->SetColorValue(ZugeRGBVector(0.125, 0.25, 0.375, 1.0));
         AddUserProperty(m, node, "P (Vector)", "Vector")->SetVectorValue(1, 2, 3);
         AddUserProperty(m, node, "Offset", "Vector")->SetVectorValue(-1, 0, 4);
         // Ordinary node state next to the user properties, so that the two kinds of channel are
         // tried on the same node.
         node->SetLocalTranslation(ZugeTVector(4, 5, 6));
         node->SetVisibility(false);
     }},
    {"scene switcher over two cameras",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         Below(m, scene->GetRootNode(), "Camera A", m->CreateCamera());
         Below(m, Below(m, scene->GetRootNode(), "Rig", m->CreateNull()), "Camera B", m->CreateCamera());
         // Depth first the cameras are Camera A, then Camera B below Rig, so index 2 stands for
         // Camera B. Index 1 would not show whether the nested camera is counted.
         scene->GetCameraSwitcherNode()->GetCameraSwitcher()->SetDefaultCameraIndex(2);
     }},
};

// Six rows in three modes make 18 tests.
INSTANTIATE_TEST_SUITE_P(Rows, Mox5RoundTripTest,
                         ::testing::Combine(::testing::ValuesIn(kRoundTrips), ::testing::Values(0, 1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<RoundTrip, int>>& info) {
                             // gtest accepts letters, digits and underscores in a test name, so
                             // other characters are replaced: "scene switcher over two cameras" in
                             // mode 2 becomes "scene_switcher_over_two_cameras_2". Names have to
                             // be unique, so two labels must not differ in punctuation alone.
                             std::string name = std::get<0>(info.param).label;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name + "_" + std::to_string(std::get<1>(info.param));
                         });

// What the layout cannot carry, one row each: the read-back value it gives.
struct Loss
{
    // Turned into the test's name by the same replacement as in the round trips, so it has to stay
    // unique after it.
    const char* label;
    std::function<void(ZuMoxSdkManager*, ZuMoxSceneContainer*)> build;
    // The read scene and its manager.
    std::function<void(ZuMoxSceneContainer*, ZuMoxSdkManager*)> check;
};

// Looks a node up in the reading manager by its full name: rows build "N" and ask for "Model::N".
// It uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value.
ZuMoxNode* Node(ZuMoxSdkManager* manager, const char* name)
{
    ZuMoxNode* node = manager->FindNode(name, 0);
    EXPECT_NE(node, nullptr) << name;
    return node;
}

// Each check pins the value that comes back, not just that the original is gone. A layout change
// that carries more of the scene therefore fails the matching row here.
const Loss kLosses[] = {
    {"pivots",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxNode* node = Below(m, scene->GetRootNode(), "N", m->CreateNull());
         node->SetRotationPivot(0, ZugeTVector(1, 2, 3));
         node->SetPreRotation(0, ZugeTVector(10, 0, 0));
     },
     [](ZuMoxSceneContainer*, ZuMoxSdkManager* r) {
         ZuMoxNode* node = Node(r, "Model::N");
         EXPECT_EQ(scenedump::Vector(node->GetRotationPivot(0)), "(0 0 0)");
         // Without active rotation limits the pre-rotation stays behind too.
         EXPECT_EQ(scenedump::Vector(node->GetPreRotation(0)), "(0 0 0)");
     }},
    {"rotation order",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         // N has plain limits and comes back as XYZ. S has kind 1 out of automatic mode with
         // rotation type 0 and comes back as spheric XYZ. The orders set here, ZYX and ZXY, are
         // lost in both cases.
         Below(m, scene->GetRootNode(), "N", m->CreateNull())->SetRotationOrder(0, eEulerZYX);
         ZuMoxNode* spheric = Below(m, scene->GetRootNode(), "S", m->CreateNull());
         spheric->SetRotationOrder(0, eEulerZXY);
         ZuMoxNodeLimitsHelper helper(spheric->GetLimits());
         helper.SetAuto(1, false);
         helper.SetRotationType(0);
     },
     [](ZuMoxSceneContainer*, ZuMoxSdkManager* r) {
         // Starts at a value that neither check expects, so a call that left the variable
         // untouched would fail the test.
         ERotationOrder order = eEulerZYX;
         Node(r, "Model::N")->GetRotationOrder(0, order);
         EXPECT_EQ(order, eEulerXYZ);
         Node(r, "Model::S")->GetRotationOrder(0, order);
         EXPECT_EQ(order, eSphericXYZ);
     }},
    {"limits of an automatic kind",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxNode* node = Below(m, scene->GetRootNode(), "N", m->CreateNull());
         ZuMoxNodeLimitsHelper helper(node->GetLimits());
         // Neither kind is taken out of automatic mode, which is why the bounds are dropped: the
         // minimum of -5 reads back as 0 and the maximum of 4 as 1.
         helper.SetMin(0, ZugeTVector(-5, -5, -5));
         helper.SetMax(2, ZugeTVector(4, 4, 4));
     },
     [](ZuMoxSceneContainer*, ZuMoxSdkManager* r) {
         ZuMoxNodeLimitsHelper helper(Node(r, "Model::N")->GetLimits());
         EXPECT_EQ(scenedump::Vector(helper.GetMin(0)), "(0 0 0)");
         EXPECT_EQ(scenedump::Vector(helper.GetMax(2)), "(1 1 1)");
     }},
    {"the root's own data and a node without attribute",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         scene->GetRootNode()->SetLocalTranslation(ZugeTVector(1, 2, 3));
         Below(m, scene->GetRootNode(), "Bare", nullptr);
     },
     [](ZuMoxSceneContainer* read, ZuMoxSdkManager* r) {
         EXPECT_EQ(scenedump::Vector(read->GetRootNode()->GetLocalTranslation()), "(0 0 0)");
         ZuMoxNodeAttribute* attribute = Node(r, "Model::Bare")->GetNodeAttribute();
         // The -1 stands for a node without an attribute, so that case fails as a plain comparison
         // instead of going through a null pointer. A node built with no attribute is expected to
         // come back with a null attribute.
         EXPECT_EQ(attribute ? attribute->GetAttributeType() : -1, ZuMoxNodeAttribute::eNull);
     }},
    {"keys of the default take",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxNode* node = Below(m, scene->GetRootNode(), "N", m->CreateNull());
         // One key at 1 second with value 3. The check expects the same curve to have no keys
         // after reading.
         Key(node->GetDefaultTakeNode()->GetTransformTX(), 1.0, 3.0);
     },
     [](ZuMoxSceneContainer*, ZuMoxSdkManager* r) {
         EXPECT_EQ(Node(r, "Model::N")->GetDefaultTakeNode()->GetTransformTX()->KeyGetCount(), 0);
     }},
    {"rotations equal to zero, shading and culling out of range",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxNode* node = Below(m, scene->GetRootNode(), "N", m->CreateNull());
         node->SetLookAtTarget(Below(m, scene->GetRootNode(), "T", m->CreateNull()));
         // Half turns about all three axes cancel out, so (180, 180, 180) is the same rotation as
         // (0, 0, 0). The next line is the same case with other numbers, as -180 and 540 are both
         // a half turn give or take full turns. Both read back as zeros.
         node->SetPostTargetRotation(ZugeTVector(180, 180, 180));
         node->SetUpTargetRotation(ZugeTVector(-180, 180, 540));
         // 7 and 5 both come back as 0, whereas the hierarchy row's shading mode 5 and culling
         // modes 1 and 2 are kept.
         node->SetShadingMode(7);
         node->SetCullingMode(5);
     },
     [](ZuMoxSceneContainer*, ZuMoxSdkManager* r) {
         ZuMoxNode* node = Node(r, "Model::N");
         EXPECT_EQ(scenedump::Vector(node->GetPostTargetRotation()), "(0 0 0)");
         EXPECT_EQ(scenedump::Vector(node->GetUpTargetRotation()), "(0 0 0)");
         EXPECT_EQ(node->GetShadingMode(), 0);
         EXPECT_EQ(node->GetCullingMode(), 0);
     }},
    {"the scene's switcher",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxCameraSwitcher* switcher = scene->GetCameraSwitcherNode()->GetCameraSwitcher();
         // This name belongs to no camera in the scene and does not come back. The read switcher
         // lists the scene's cameras in depth-first order instead, so B below Rig stands before A
         // although A is nearer to the root.
         switcher->AddCameraName("Model::Elsewhere");
         Below(m, Below(m, scene->GetRootNode(), "Rig", m->CreateNull()), "B", m->CreateCamera());
         Below(m, scene->GetRootNode(), "A", m->CreateCamera());
     },
     [](ZuMoxSceneContainer* read, ZuMoxSdkManager*) {
         ZuMoxCameraSwitcher* switcher = read->GetCameraSwitcherNode()->GetCameraSwitcher();
         // Has to be an ASSERT: the two lines below read entries 0 and 1.
         ASSERT_EQ(switcher->GetCameraNameCount(), 2);
         EXPECT_STREQ(switcher->GetCameraName(0), "Model::B");
         EXPECT_STREQ(switcher->GetCameraName(1), "Model::A");
     }},
    {"no camera, no switcher block",
     [](ZuMoxSdkManager*, ZuMoxSceneContainer* scene) {
         scene->GetCameraSwitcherNode()->GetCameraSwitcher()->SetDefaultCameraIndex(4);
     },
     [](ZuMoxSceneContainer* read, ZuMoxSdkManager*) {
         // Checks that the written index did not arrive, without fixing which default a fresh
         // scene has.
         EXPECT_NE(read->GetCameraSwitcherNode()->GetCameraSwitcher()->GetDefaultCameraIndex(), 4);
     }},
    {"attributes the dispatch or the reader do not keep",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxMarker* strange = m->CreateMarker();
         // A marker of type 5 does not come back as a marker: the check finds a mesh with no
         // control points on its node.
         strange->SetType(5);
         Below(m, scene->GetRootNode(), "Strange", strange);
         ZuMoxMarker* marker = m->CreateMarker();
         marker->SetIKPivot(ZugeTVector(1, 2, 3));
         Below(m, scene->GetRootNode(), "Marker", marker);
         ZuMoxSkeleton* root = Skeleton(m, 0);
         root->SetLimbColor(ZugeRGBVector(0.5, 0.5, 0.5, 1.0));
         Below(m, scene->GetRootNode(), "Root", root);
         ZuMoxSkeleton* effector = Skeleton(m, 3);
         // Size and colour are set here so the check can show that both fall back to the skeleton
         // defaults while type 3 is kept.
         effector->SetSize(55);
         effector->SetLimbColor(ZugeRGBVector(0.5, 0.5, 0.5, 1.0));
         Below(m, scene->GetRootNode(), "Effector", effector);
         ZuMoxCameraSwitcher* switcher = m->CreateCameraSwitcher();
         switcher->AddCameraName("Model::Lens");
         ZuMoxNode* switching = Below(m, scene->GetRootNode(), "Switching", switcher);
         // A user property on a node that carries a switcher. The check expects none to come back,
         // and the switcher's camera names are lost too.
         AddUserProperty(m, switching, "Extra", "Real");
         ZuMoxCamera* camera = m->CreateCamera();
         // Format 9 reads back as 0, whereas FullCamera's format 3 belongs to a round trip.
         camera->SetFormat(ZuMoxCamera::ECameraFormat(9));
         Below(m, scene->GetRootNode(), "Lens", camera);
         ZuMoxLight* light = m->CreateLight();
         light->SetDrawVolumetricLight(false);
         Below(m, scene->GetRootNode(), "Lamp", light);
     },
     [](ZuMoxSceneContainer*, ZuMoxSdkManager* r) {
         ZuMoxMesh* mesh = Node(r, "Model::Strange")->GetGeometry<ZuMoxMesh>();
         ASSERT_NE(mesh, nullptr);
         EXPECT_EQ(mesh->GetControlPointsCount(), 0);
         EXPECT_EQ(scenedump::Vector(Node(r, "Model::Marker")->GetMarker<ZuMoxMarker>()->GetIKPivot()), "(0 0 0)");
         ZugeRGBVector defaultColor = ZuMoxSkeleton::GetDefaultLimbColor();
         // One colour component stands for the whole colour. That is enough as long as the
         // default's first component is not the 0.5 that was set.
         EXPECT_EQ(Node(r, "Model::Root")->GetSkeleton()->GetLimbColor()[0], defaultColor[0]);
         ZuMoxSkeleton* effector = Node(r, "Model::Effector")->GetSkeleton();
         EXPECT_EQ(effector->GetSkeletonType(), 3);
         EXPECT_EQ(effector->GetSize(), ZuMoxSkeleton::GetDefaultSize());
         EXPECT_EQ(effector->GetLimbColor()[0], defaultColor[0]);
         ZuMoxNode* switching = Node(r, "Model::Switching");
         ASSERT_NE(switching->GetCameraSwitcher(), nullptr);
         EXPECT_EQ(switching->GetCameraSwitcher()->GetCameraNameCount(), 0);
         EXPECT_EQ(switching->GetCustomPropertyCountWithFlag(ZuMoxCustomProperty::eFlagUser), 0);
         EXPECT_EQ(static_cast<int>(Node(r, "Model::Lens")->GetCamera<ZuMoxCamera>()->GetFormat()), 0);
         EXPECT_TRUE(Node(r, "Model::Lamp")->GetLight<ZuMoxLight>()->GetDrawVolumetricLight());
     }},
    {"user property names, enums and flags",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxNode* node = Below(m, scene->GetRootNode(), "N", m->CreateNull());
         AddUserProperty(m, node, "Weight", "Real");
         ZuMoxCustomProperty* mode = AddUserProperty(m, node, "Mode (Enum)", "Enum");
         mode->AddEnumValue("One");
         mode->AddEnumValue("Two");
         AddUserProperty(m, node, "P (Vector)", "Vector");
         AddUserProperty(m, node, "Odd", "Unidentified");
         AddUserProperty(m, node, "Third", "Integer")->SetFlag(ZuMoxCustomProperty::eFlagThird, true);
     },
     [](ZuMoxSceneContainer*, ZuMoxSdkManager* r) {
         ZuMoxNode* node = Node(r, "Model::N");
         std::vector<std::string> names;
         // Reading gives the node properties of its own as well, so those without the user flag
         // are skipped; otherwise they would end up in the list of names.
         for (int i = 0; i < node->GetCustomPropertyCount(); ++i)
             if (ZuMoxCustomProperty* property = node->GetCustomProperty(i))
                 if (property->GetFlag(ZuMoxCustomProperty::eFlagUser)) {
                     names.push_back(property->GetName().Buffer());
                     EXPECT_FALSE(property->GetFlag(ZuMoxCustomProperty::eFlagThird)) << names.back();
                     if (property->GetType() == eCustomEnum) {
                         // The property is still an enum, but its values "One" and "Two" are gone.
                         EXPECT_EQ(property->GetEnumCount(), 0);
                     }
                 }
         // Sorted so that the check depends on the names and not on the order of the properties.
         std::sort(names.begin(), names.end());
         // Real, Integer and Unidentified properties gain their type in brackets: "Weight" becomes
         // "Weight (Real)". The enum gains it even though its name already ends in it, giving
         // "Mode (Enum) (Enum)". The vector goes the other way: "P (Vector)" comes back as "P".
         EXPECT_EQ(names, (V{"Mode (Enum) (Enum)", "Odd (Unidentified)", "P", "Third (Integer)", "Weight (Real)"}));
     }},
};

class Mox5LossTest : public Mox5Test, public ::testing::WithParamInterface<std::tuple<Loss, int>>
{
};

// The same trip as in the round trips, but the row's own check judges the result. A failed ASSERT
// inside a check leaves that check, which is the last step here anyway.
TEST_P(Mox5LossTest, ReadsBackInTheLayoutsForm)
{
    const Loss& row = std::get<0>(GetParam());
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    row.build(manager, scene);
    Options options = NewOptions();
    ASSERT_TRUE(Write5(scene, options.get(), std::get<1>(GetParam()), "loss.mox")) << lastStatus.Buffer();
    ZuMoxSceneContainer* read = ReadFile("loss.mox");
    ASSERT_NE(read, nullptr) << readCode;
    row.check(read, readers.back().get());
}

// Ten rows in modes 0 and 1 make 20 tests.
INSTANTIATE_TEST_SUITE_P(Rows, Mox5LossTest, ::testing::Combine(::testing::ValuesIn(kLosses), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<Loss, int>>& info) {
                             std::string name = std::get<0>(info.param).label;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name + "_" + std::to_string(std::get<1>(info.param));
                         });

// Drives the writer on a file object set up by hand, because the creation time has to be fixed for
// the bytes to repeat from run to run. The text is compared with the pinned file, and then the
// pinned file with what Write5 makes of the same scene.
TEST_F(Mox5Test, GoldenAsciiFileOfTheSmallScene)
{
    SmallScene s = BuildFullScene(manager);
    Options options = NewOptions();
    IMoxObject* file = IMoxObject::Create();
    // The layout, the time and the header go in before the writer runs, as the file is already
    // open when Write receives it.
    file->SetOldLayout(true);
    file->SetCreationTime(moxtest::FixedTime());
    ZuMoxHeaderInfo header;
    header.m_version = ZuMoxWriterMox::kFileVersion;
    header.m_cameraResolutionPresent = false;
    ASSERT_TRUE(file->FileCreateAt(dir.Path("golden.mox").c_str(), false, false, &header));
    ZuMoxWriterMox writer(manager, nullptr);
    writer.SetFileMode(0);
    EXPECT_TRUE(writer.Write(s.scene, options.get(), file));
    // The writer was given an open file, so closing and destroying it is left to the test. It has
    // to be closed before its bytes are read back below.
    file->FileClose();
    file->Destroy();
    std::string text = dir.ReadBytes("golden.mox");
    const std::string golden = std::string(SB_GOLDEN_DIR) + "/small_scene_v5.mox";
    // With this variable set, the pinned file is replaced by the present output, so the comparison
    // below then checks the output against itself. The stream is a temporary that closes at the
    // end of the statement, before the file is opened again for reading.
    if (std::getenv("SB_UPDATE_GOLDEN"))
        std::ofstream(golden, std::ios::binary) << text;
    std::ifstream in(golden, std::ios::binary);
    // If the pinned file cannot be opened this yields an empty string, which shows up as a
    // difference from the written text.
    std::string pinned((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(SameDump(pinned, text));

    // Write5 sets up its own file, with its own creation time, so the time is taken out of both
    // texts before they are compared.
    ASSERT_TRUE(Write5(s.scene, options.get(), 0, "own.mox"));
    EXPECT_TRUE(SameDump(mox6test::WithoutCreationTime(pinned), mox6test::WithoutCreationTime(dir.ReadBytes("own.mox"))));
}

// The body section as a tree of field names, instances and value counts,
// each block's names sorted (a binary file keeps them so), without the
// fields named.
std::string FieldTree(const std::string& path, const std::vector<std::string>& without)
{
    // Walks the open file with a stack of its own in place of recursion. The reader keeps a
    // current position, so each block entered has to be left, and its field ended, before the next
    // field of the parent is looked up. Values are counted but not compared.
    ZuMox mox;
    if (!mox.FileOpen(path.c_str(), false, true, nullptr))
        return "(not opened)";
    std::string out;
    // One open block: its fields still to visit and the position of the next one.
    struct Level
    {
        std::vector<std::pair<std::string, int>> fields;  // name, instance
        std::size_t next = 0;
    };
    // Lists the block the reader is in at the moment, so it has to run right after a block is
    // entered. A name that occurs twice gives two entries, instances 0 and 1. The names in without
    // are dropped at every depth, together with whatever lies below them.
    auto list = [&mox, &without] {
        Level level;
        std::vector<std::string> names;
        for (int i = 0; i < mox.GetFieldCount(); ++i)
            names.push_back(mox.GetFieldName(i));
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            if (std::find(without.begin(), without.end(), name) == without.end())
                for (int k = 0; k < mox.GetFieldInstanceCount(name.c_str()); ++k)
                    level.fields.emplace_back(name, k);
        return level;
    };
    std::vector<Level> stack = {list()};
    while (!stack.empty()) {
        // This reference, and the name bound below, point into the stack. Once a level is pushed
        // or popped they may no longer be used.
        Level& level = stack.back();
        if (level.next == level.fields.size()) {
            stack.pop_back();
            // The outermost level was not entered through a field, so there is nothing to leave
            // for it.
            if (!stack.empty()) {
                mox.LeaveFieldBlock();
                mox.EndReadField();
            }
            // After the pop the stack has the size it had when the field's own line was written,
            // so the brace lines up with it: a top-level Model stands at two spaces and so does
            // its brace. The outermost level ends with a brace at the margin.
            out += std::string(stack.size() * 2, ' ') + "}\n";
            continue;
        }
        const auto& [name, instance] = level.fields[level.next++];
        if (!mox.FindFieldInstance(name.c_str(), instance))
            return out + "(lost " + name + ")";
        out += std::string(stack.size() * 2, ' ') + name + " " + std::to_string(mox.GetFieldValueCount());
        // A field whose block cannot be entered is written like one without a block and ended at
        // once. One that is entered stays open until its level has been worked through.
        if (mox.FieldHasBlock() && mox.EnterFieldBlock()) {
            out += " {\n";
            stack.push_back(list());
        } else {
            out += "\n";
            mox.EndReadField();
        }
    }
    return out;
}

TEST_F(Mox5Test, BinaryAndAsciiFilesHoldTheSameFields)
{
    SmallScene s = BuildSmallScene(manager);
    AddUserProperty(manager, s.lamp, "Flag (Bool)", "Bool");
    Options options = NewOptions();
    ASSERT_TRUE(Write5(s.scene, options.get(), 0, "ascii.mox"));
    ASSERT_TRUE(Write5(s.scene, options.get(), 1, "binary.mox"));
    // The header's identity fields, and embedded content (none here).
    const std::vector<std::string> without = {"FileId", "CreationTime", "Creator", "MOXHeaderExtension", "Content"};
    std::string ascii = FieldTree(dir.Path("ascii.mox"), without);
    // Without this the comparison below could pass on two files that both failed to open, as each
    // would give "(not opened)". It asks for a Model field with one value and a block.
    EXPECT_NE(ascii.find("Model 1 {"), std::string::npos);
    EXPECT_EQ(ascii, FieldTree(dir.Path("binary.mox"), without));
}

}  // namespace
}  // namespace mox5test
