// A host node's animation written into its scene node: take defaults, the
// transform, visibility, camera and light curves of "Take 001", the
// post-rotations, morph channels and custom attribute curves.
#include "ExportFixture.h"

#include "curves/ZuFCurveNode.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxShape.h"
#include "platform/hostsdk/CustomAttributes.h"
#include "plugin/MoxMaxCustomAttributes.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "plugin/MoxMaxImportMath.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxNodeLimits.h"
#include "scene/ZuMoxTakeNode.h"

#include <cmath>

namespace {

using namespace exporttest;

// The host takes angles in radians while the exported curves hold degrees, so the tests multiply
// by this when they want round degree values.
const float kDegree = float(M_PI / 180.0);

// Common ground of the node export tests. A test builds host nodes, pairs each with a scene node
// through SceneNode, runs the converter, and reads the curves back from the take that ExportedTake
// finds. The host node has to exist first, because SceneNode looks it up by name.
class ExportNodeTest : public ExportTest
{
protected:
    // The scene node of the host node of that name, under the parent or the
    // scene root.
    MoxMaxNode* SceneNode(const char* name, ZuMoxNodeAttribute* attribute = nullptr, ZuMoxNode* parent = nullptr)
    {
        MoxMaxNode* node = import->GetManager().CreateNodeForHost(name, Node(name));
        // A node given no attribute gets a null one, so that the export always meets a node with
        // some attribute set.
        node->SetNodeAttribute(attribute ? attribute : import->GetManager().CreateNull());
        (parent ? parent : import->GetScene()->GetRootNode())->AddChild(node);
        return node;
    }
    // The span ends at one second. At 30 frames a second a sampled curve therefore has 31 keys,
    // for frames 0 to 30, a count that several tests rely on.
    void Export(ZuMoxNode* node) { converter->ExportNodeAnimation(node, ZuTime(0), ZuTime(0), Seconds(1.0)); }
    static ZuMoxTakeNode* ExportedTake(ZuMoxNode* node)
    {
        // The default take is counted among a node's takes too, so the exported one is picked out
        // by its name and not by the count. Null means that the export found nothing to animate.
        for (int i = 0; i < node->GetTakeNodeCount(); ++i)
            if (std::string(node->GetTakeNodeName(i)) == "Take 001")
                return node->GetTakeNode(i);
        return nullptr;
    }
    static std::vector<float> Values(const ZuFCurve* curve)
    {
        std::vector<float> values;
        // A null curve gives an empty list, so a missing curve fails a comparison with the
        // expected values and does not crash the test.
        for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
            values.push_back(curve->KeyGetValue(i));
        return values;
    }
    static void Keyed(Controller* c, const std::vector<std::pair<HostTime, Point3>>& values)
    {
        // Values set between AnimateOn and AnimateOff become keys at their times. Set outside that
        // pair, as several tests do on purpose, a value only changes the controller's constant.
        AnimateOn();
        for (auto [t, v] : values)
            c->SetValue(t, &v);
        AnimateOff();
    }
    // Position keys from the origin at 0 to there at 1 s.
    static void Move(HostNode* host, const Point3& there)
    {
        // Host time runs at 4800 ticks a second, so the second key falls on the end of the span
        // that Export uses.
        Keyed(host->GetTMController()->GetPositionController(), {{0, Point3(0.0f, 0.0f, 0.0f)}, {4800, there}});
    }
    static CameraObject* CameraOf(HostNode* host)
    {
        // The cast yields null if the node's object is not a camera, and callers use the result
        // unchecked, so the host node must have been made with a camera object.
        return dynamic_cast<CameraObject*>(EvaluatedObject(host, hostid::Camera));
    }
    static LightObject* LightOf(HostNode* host)
    {
        return dynamic_cast<LightObject*>(EvaluatedObject(host, hostid::Light));
    }
};

TEST_F(ExportNodeTest, AStillNodeGetsItsDefaultsAndNoTake)
{
    Host("node \"Still\" object dummy at 1 2 3\n");
    Quat turn;
    turn.SetEuler(0.5f, 0.0f, 0.0f);
    // Animation is off here, so the turn is a constant and makes no key. It must show up in the
    // default take alone: 0.5 radians become 28.64789 degrees.
    Node("Still")->GetTMController()->GetRotationController()->SetValue(0, &turn);
    ZuMoxNode* node = SceneNode("Still");
    Export(node);
    EXPECT_EQ(ExportedTake(node), nullptr);
    // The one take counted is the default take, which shows that the export did not leave an empty
    // "Take 001" behind.
    EXPECT_EQ(node->GetTakeNodeCount(), 1);
    ZuMoxTakeNode* take = node->GetDefaultTakeNode();
    EXPECT_FLOAT_EQ(take->GetTransformTY()->GetValue(), 2.0f);
    EXPECT_NEAR(take->GetTransformRX()->GetValue(), 28.647890f, 1e-4);
    EXPECT_FLOAT_EQ(take->GetTransformSZ()->GetValue(), 1.0f);
}

TEST_F(ExportNodeTest, EulerTracksBecomeDegreesAndPositionKeysStay)
{
    HostNode* host = Dummy("Arm");
    Controller* euler = NewController(hostid::RotationController, hostid::EulerXYZ);
    // X has keys at 0 and 1 s, Z at 0 and 0.5 s. Together these are three distinct times, which is
    // why X is expected to have three keys below, with the middle one at 0.5 s.
    euler->SetXController(BezierFloat({{0, 0.5f}, {4800, 1.0f}}));
    euler->SetZController(BezierFloat({{0, -0.25f}, {2400, 0.0f}}));
    host->GetTMController()->SetRotationController(euler);
    // The position has keys at 0 and 1 s only. It takes no part in the unroll, so its curves must
    // still have just these two keys afterwards.
    Move(host, Point3(5.0f, 6.0f, 7.0f));
    ZuMoxNode* node = SceneNode("Arm");
    Export(node);
    ZuMoxTakeNode* take = ExportedTake(node);
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(node->GetCurrentTakeNode(), take);
    // The unroll gives the tracks each other's key times.
    ZuFCurve* x = take->GetTransformRX();
    ASSERT_EQ(x->KeyGetCount(), 3);
    EXPECT_NEAR(x->KeyGetValue(0), 28.647890f, 1e-4);
    // The last of the three keys is the track's own key at 1 s, 1 radian. The one in between was
    // added from the Z track's time.
    EXPECT_NEAR(x->KeyGetValue(2), 57.29578f, 1e-4);
    EXPECT_EQ(x->KeyGetTime(1), Seconds(0.5));
    EXPECT_NEAR(Values(take->GetTransformRZ())[0], -14.323945f, 1e-4);
    // Y was given no controller, and has to stay at zero through the conversion of its neighbours.
    EXPECT_NEAR(take->GetTransformRY()->Evaluate(Seconds(0.5)), 0.0f, 1e-4);
    EXPECT_EQ(Values(take->GetTransformTY()), (std::vector<float>{0.0f, 6.0f}));
    EXPECT_EQ(take->GetTransformSX()->KeyGetCount(), 0);
    EXPECT_EQ(take->GetTransformTX()->KeyGetTime(1), Seconds(1.0));
}

TEST_F(ExportNodeTest, BipedDrivenNodesAreLeftToTheCharacterExport)
{
    for (bool bip2mox : {true, false}) {
        SCOPED_TRACE(bip2mox);
        ResetHost();
        GetUserParams().SetBool(eParamExportBip2Mox, bip2mox);
        HostNode* host = Dummy("Driven");
        // The movement gives the export something to write, so a missing take can only come from
        // the biped flag together with the parameter. With the parameter off, the flagged node is
        // exported like any other.
        Move(host, Point3(1.0f, 0.0f, 0.0f));
        MoxMaxNode* node = SceneNode("Driven");
        node->SetBipedDriven(true);
        Export(node);
        EXPECT_EQ(ExportedTake(node) != nullptr, !bip2mox);
    }
}

TEST_F(ExportNodeTest, VisibilityFromKeysOrSampled)
{
    HostNode* keyed = Dummy("Keyed");
    keyed->SetVisibilityController(BezierFloat({{0, 1.0f}, {4800, 0.0f}}));
    ZuMoxNode* a = SceneNode("Keyed");
    Export(a);
    ASSERT_NE(ExportedTake(a), nullptr);
    // A controller with keys hands them over as they are: two keys, at their own values of 1 and
    // 0, with no sampling in between.
    EXPECT_EQ(Values(ExportedTake(a)->GetVisibility()), (std::vector<float>{1.0f, 0.0f}));

    HostNode* sampled = Dummy("Sampled");
    // This controller has a value but no keys to copy, so the export has to read it once a frame.
    sampled->SetVisibilityController(HostCore::Get().Make<UnkeyedFloat>(0.25f));
    ZuMoxNode* b = SceneNode("Sampled");
    Export(b);
    ASSERT_NE(ExportedTake(b), nullptr);
    ZuFCurve* visibility = ExportedTake(b)->GetVisibility();
    ASSERT_EQ(visibility->KeyGetCount(), 31);
    // Sampled visibility is scaled by 100, so 0.25 reads 25, whereas the keyed curve above keeps
    // the host's values. Key 30 is the last frame of the span.
    EXPECT_FLOAT_EQ(visibility->KeyGetValue(30), 25.0f);
    EXPECT_EQ(visibility->KeyGetInterpolation(0), ZuFCurveKey::eInterpolationLinear);
    // Both curves are the transform's only keys.
    EXPECT_EQ(ExportedTake(b)->GetTransformTX()->KeyGetCount(), 0);
}

// More samples than a curve holds: nothing sampled, no take, the node named
// under warning 18 for its transform and its visibility.
TEST_F(ExportNodeTest, ASpanPastTheKeyBoundSamplesNothingAndIsReported)
{
    HostNode* host = Dummy("Long");
    // Neither of the two controllers offers keys to copy, so both would be sampled. Two weeks are
    // 1,209,600 seconds, which at 30 frames a second comes to more than 36 million samples for
    // each curve.
    host->SetTMController(HostCore::Get().Make<BareTransform>());
    host->SetVisibilityController(HostCore::Get().Make<UnkeyedFloat>(0.5f));
    ZuMoxNode* node = SceneNode("Long");
    // Two weeks at 30 frames a second.
    converter->ExportNodeAnimation(node, ZuTime(0), ZuTime(0), Seconds(14 * 24 * 3600.0));
    EXPECT_EQ(ExportedTake(node), nullptr);
    // The name appears once for each curve group that was given up, so one node is listed twice.
    EXPECT_EQ(Details(18), (std::vector<std::string>{"Long", "Long"}));
}

TEST_F(ExportNodeTest, ATargetedLightsRotationIsSampled)
{
    // Type 1 is the spot with a target and type 3 the free one. All else is the same in both
    // rounds, so the difference in the rotation curves comes from the type alone.
    for (int type : {1, 3}) {
        SCOPED_TRACE(type);
        ResetHost();
        Host("node \"Lamp\" object light spot\n");
        HostNode* host = Node("Lamp");
        LightOf(host)->SetLightType(type);
        Quat turn;
        turn.SetEuler(0.0f, 0.0f, 2 * kDegree);
        // The rotation is set without a key. Only the sampling of the targeted light can turn it
        // into a curve.
        host->GetTMController()->GetRotationController()->SetValue(0, &turn);
        // The position keys make sure that a take exists in both rounds, even where the rotation
        // adds nothing to it.
        Move(host, Point3(1.0f, 0.0f, 0.0f));
        ZuMoxNode* node = SceneNode("Lamp", Light(ZuMoxLight::eSpot));
        Export(node);
        ZuMoxTakeNode* take = ExportedTake(node);
        ASSERT_NE(take, nullptr);
        ZuFCurve* rz = take->GetTransformRZ();
        if (type == 1) {
            ASSERT_EQ(rz->KeyGetCount(), 31);
            // The rotation stands still, so a sample from the middle of the span must hold the
            // same 2 degrees as the ends. Frame 17 stands for all of them.
            EXPECT_NEAR(rz->KeyGetValue(17), 2.0f, 1e-4);
        } else {
            // A free spot's still rotation controller gives no keys.
            EXPECT_EQ(rz->KeyGetCount(), 0);
        }
        // The position has keys of its own and keeps just those two, even when the rotation beside
        // it is sampled on each frame.
        EXPECT_EQ(take->GetTransformTX()->KeyGetCount(), 2);
    }
}

TEST_F(ExportNodeTest, LightColourIntensityAndCone)
{
    for (int type : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(type);
        ResetHost();
        Host("node \"Lamp\" object light spot\n");
        LightObject* light = LightOf(Node("Lamp"));
        light->SetLightType(type);
        Controller* colour = NewController(hostid::Point3Controller, hostid::BezierColor);
        light->SetColorController(colour);
        Keyed(colour, {{0, Point3(1.0f, 0.5f, 0.0f)}, {4800, Point3(0.0f, 0.5f, 1.0f)}});
        AnimateOn();
        // Intensity and hot spot are set with animation on and get keys at 0 and 1 s. The fall-off
        // is set after AnimateOff and stays at 40 for the whole span, which the cone values below
        // depend on.
        light->SetIntensity(0, 1.0f);
        light->SetIntensity(4800, 2.0f);
        light->SetHotspot(0, 30.0f);
        light->SetHotspot(4800, 50.0f);
        AnimateOff();
        light->SetFalloff(0, 40.0f);
        ZuMoxNode* node = SceneNode("Lamp", Light(ZuMoxLight::eSpot));
        // The light step is called directly, without the transform and visibility steps of the
        // node export, so the take found afterwards was made by the light curves alone.
        converter->ExportLightAnimation(node, ZuTime(0), ZuTime(0), Seconds(1.0));
        ZuMoxTakeNode* take = ExportedTake(node);
        ASSERT_NE(take, nullptr);
        EXPECT_EQ(Values(take->GetColorX()), (std::vector<float>{1.0f, 0.0f}));
        EXPECT_EQ(Values(take->GetColorZ()), (std::vector<float>{0.0f, 1.0f}));
        ZuFCurve* intensity = take->GetIntensity();
        // The number of keys is left open beyond the two ends. The test fixes only the values at
        // the start and the end of the span.
        ASSERT_GE(intensity->KeyGetCount(), 2);
        // Intensity is exported in percent, so 1 becomes 100 and 2 becomes 200, while the colour
        // components above keep the host's range of 0 to 1.
        EXPECT_FLOAT_EQ(intensity->KeyGetValue(0), 100.0f);
        EXPECT_FLOAT_EQ(intensity->Evaluate(Seconds(1.0)), 200.0f);
        ZuFCurve* cone = take->GetConeAngle();
        if (type == 1 || type == 3) {
            ASSERT_GE(cone->KeyGetCount(), 2);
            // (min(hot spot, fall-off) + fall-off) / 2.
            EXPECT_FLOAT_EQ(cone->KeyGetValue(0), 35.0f);
            // At 1 s the hot spot of 50 is wider than the fall-off of 40 and is cut down to it, so
            // the cone is (40 + 40) / 2 = 40. At the start it is (30 + 40) / 2 = 35.
            EXPECT_FLOAT_EQ(cone->Evaluate(Seconds(1.0)), 40.0f);
        } else {
            EXPECT_EQ(cone->KeyGetCount(), 0);
        }
    }
}

TEST_F(ExportNodeTest, CameraRollFieldOfViewAndInterest)
{
    // With this parameter on, the camera curves would be moved onto frames and gain keys. Off, the
    // two keys of the roll and of the field of view come through as set.
    GetUserParams().SetBool(eParamExportApplyKeysOnFrm, false);
    Host("node \"Cam\" object camera at 1 2 3\n");
    HostNode* host = Node("Cam");
    host->GetTMController()->SetRollController(BezierFloat({{0, 0.5f}, {4800, 1.0f}}));
    CameraObject* camera = CameraOf(host);
    camera->SetFieldOfViewController(BezierFloat({{0, 1.0f}, {4800, 1.2f}}));
    camera->SetTargetDistance(0, 10.0f);
    ZuMoxCamera* attribute = import->GetManager().CreateCamera();
    // The host's field of view is horizontal. The vertical aperture mode is what makes the export
    // convert it by the picture's aspect before writing it.
    attribute->SetApertureMode(ZuMoxCamera::eVertical);
    ZuMoxNode* node = SceneNode("Cam", attribute);
    Export(node);
    ZuMoxTakeNode* take = ExportedTake(node);
    ASSERT_NE(take, nullptr);
    std::vector<float> roll = Values(take->GetRoll());
    ASSERT_EQ(roll.size(), 2u);
    // The roll changes its sign as well as its unit: 0.5 radians in the host become -28.64789
    // degrees.
    EXPECT_FLOAT_EQ(roll[0], -28.647890f);
    // Horizontal 1 radian at 640 x 480, in vertical degrees.
    const float vertical = float(2.0 * std::atan(std::tan(0.5) / (640.0 / 480.0))) * 57.29578f;
    // The tangent of half the angle is divided by 4/3, so 1 radian across gives about 44.56
    // degrees in height. All three curves carry this same value, the X one included.
    for (ZuFCurve* fov : {take->GetFieldOfView(), take->GetFieldOfViewX(), take->GetFieldOfViewY()}) {
        ASSERT_EQ(fov->KeyGetCount(), 2);
        EXPECT_NEAR(fov->KeyGetValue(0), vertical, 1e-4);
    }
    // A free camera looks along its first axis, target distance away.
    EXPECT_NEAR(attribute->GetPosition()[1], 2.0, 1e-6);
    // The camera stands at x = 1 with a target distance of 10, so the interest lies at 1 + 10 =
    // 11.
    EXPECT_NEAR(attribute->GetInterestPosition()[0], 11.0, 1e-5);
    // The camera's post-rotation turns its look from X to the scene's.
    EXPECT_NEAR(node->GetPostRotation(0)[1], -90.0, 1e-4);

    // Without keys the roll is the default take's default.
    ResetHost();
    Host("node \"Cam2\" object camera\n");
    Node("Cam2")->GetTMController()->SetRollController(BezierFloat({}));
    float roll25 = 0.25f;
    // The controller has no keys and the value is set with animation off, so the roll is a plain
    // constant of 0.25 radians.
    Node("Cam2")->GetTMController()->GetRollController()->SetValue(0, &roll25);
    ZuMoxNode* still = SceneNode("Cam2", import->GetManager().CreateCamera());
    Export(still);
    EXPECT_EQ(ExportedTake(still), nullptr);
    EXPECT_NEAR(still->GetDefaultTakeNode()->GetRoll()->GetValue(), -14.323945f, 1e-4);
}

TEST_F(ExportNodeTest, ATargetedCameraExportsNoRotation)
{
    Host("node \"Cam\" object camera\nnode \"Aim\" object target at 0 5 0\n");
    HostNode* host = Node("Cam");
    host->SetObjectRef(HostCore::Get().Make<CameraObject>(1));
    host->BindTarget(Node("Aim"));
    // The rotation has real keys, turning from 0 to 3 degrees, so an empty RZ curve below shows
    // that they were left out because of the target and not for lack of keys.
    host->GetTMController()->SetRotationController(
        LinearRotation({{0, Point3(0.0f, 0.0f, 0.0f)}, {4800, Point3(0.0f, 0.0f, 3 * kDegree)}}));
    Move(host, Point3(1.0f, 0.0f, 0.0f));
    // The target gets its scene node before the camera is exported, since the export links the
    // camera's look-at target to that scene node.
    ZuMoxNode* aim = SceneNode("Aim");
    ZuMoxCamera* attribute = import->GetManager().CreateCamera();
    ZuMoxNode* node = SceneNode("Cam", attribute);
    Export(node);
    ZuMoxTakeNode* take = ExportedTake(node);
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(take->GetTransformTX()->KeyGetCount(), 2);
    EXPECT_EQ(take->GetTransformRZ()->KeyGetCount(), 0);
    EXPECT_EQ(node->GetLookAtTarget(), aim);
    // With a target bound, the interest point is the target's own position, y = 5, and not a point
    // at the target distance along the camera's axis.
    EXPECT_NEAR(attribute->GetInterestPosition()[1], 5.0, 1e-6);
}

TEST_F(ExportNodeTest, CameraFiltersByTheirSettings)
{
    // Each row sets the three filter parameters and lists the key times expected to remain. The
    // row that moves keys onto frames lists none, as it is checked by a rule in its own branch.
    struct Row
    {
        const char* name;
        bool reduce, constant, onFrames;
        std::vector<ZuTime> times;
    } rows[] = {
        {"none", false, false, false, {ZuTime(0), HostSeconds(2400), HostSeconds(4810)}},
        {"key reducer drops the key on the line", true, false, false, {ZuTime(0), HostSeconds(4810)}},
        {"keys onto frames", false, false, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetHost();
        GetUserParams().SetBool(eParamExportApplyKeyReduce, row.reduce);
        GetUserParams().SetBool(eParamExportApplyCstKeyRed, row.constant);
        GetUserParams().SetBool(eParamExportApplyKeysOnFrm, row.onFrames);
        Host("node \"Cam\" object camera\n");
        // In degrees -0.5, -1, -1.5 at 0, 0.5 and 1 s and 10 ticks: on a line.
        const float r = kDegree;
        HostNode* host = Node("Cam");
        // Linear tangents make the curve straight between keys. On the line from the first key to
        // the last, time 2400 gives about 1.0005 degrees against the key's 1, close enough for the
        // key reducer to drop that key.
        host->GetTMController()->SetRollController(
            BezierFloat({{0, 0.5f * r, 0, 0, TangentFlags(kTangentLinear, kTangentLinear)},
                         {2400, 1.0f * r, 0, 0, TangentFlags(kTangentLinear, kTangentLinear)},
                         {4810, 1.5f * r * 4810 / 4800, 0, 0, TangentFlags(kTangentLinear, kTangentLinear)}}));
        ZuMoxNode* node = SceneNode("Cam", import->GetManager().CreateCamera());
        Export(node);
        ZuFCurve* roll = ExportedTake(node)->GetRoll();
        if (row.onFrames) {
            // Every key but the last, which ends the span, on a frame.
            ASSERT_EQ(roll->KeyGetCount(), 32);
            for (int i = 0; i + 1 < roll->KeyGetCount(); ++i)
                EXPECT_EQ(roll->KeyGetTime(i).Get() % Seconds(1.0 / 30.0).Get(), 0) << i;
            continue;
        }
        std::vector<ZuTime> times;
        for (int i = 0; i < roll->KeyGetCount(); ++i)
            times.push_back(roll->KeyGetTime(i));
        // The last key is expected at its own time of 4810 ticks, so neither the unfiltered export
        // nor the reducer cuts the curve off at the end of the one-second span.
        EXPECT_EQ(times, row.times);
    }
}

TEST_F(ExportNodeTest, PostRotationsThroughTheObjectOffset)
{
    Host("node \"Lamp\" object light omni\nnode \"Cam\" object camera\nnode \"Turned\" object light omni\n");
    Quat quarter;
    quarter.SetEuler(0.0f, 0.0f, 90 * kDegree);
    // A turn of the object against its node has to be taken into the post-rotation as well. This
    // light is otherwise made like "Lamp", so the two rows differ only by the offset.
    Node("Turned")->SetObjectOffsetRotation(quarter);
    struct Row
    {
        const char* name;
        ZuMoxNodeAttribute* attribute;
        ZugeTVector expected;
    } rows[] = {
        {"Lamp", Light(ZuMoxLight::ePoint), ZugeTVector(-90, 0, 0)},
        {"Cam", import->GetManager().CreateCamera(), ZugeTVector(0, -90, 0)},
        // The inverse of Rz(90) Rx(90).
        {"Turned", Light(ZuMoxLight::ePoint), ZugeTVector(-90, 0, -90)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZuMoxNode* node = SceneNode(row.name, row.attribute);
        // The pivot state starts at 1 so that the 0 read back below can only have been written by
        // the export.
        node->SetPivotState(0, 1);
        Export(node);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(node->GetPostRotation(0)[k], row.expected[k], 1e-4) << k;
        // The -1 here, like the one for the rotation order, is a value that the getter has to
        // overwrite. A getter that wrote nothing would fail the comparison.
        int state = -1;
        node->GetPivotState(0, state);
        EXPECT_EQ(state, 0);
        ERotationOrder order = ERotationOrder(-1);
        node->GetRotationOrder(0, order);
        EXPECT_EQ(order, ERotationOrder(0));
        ASSERT_NE(node->GetLimits(), nullptr);
        EXPECT_TRUE(node->GetLimits()->GetRotationActive());
    }
    // Euler orders 1 to 5 are kept, others read as 0.
    for (int hostOrder : {1, 2, 3, 4, 5, 6, 9}) {
        SCOPED_TRACE(hostOrder);
        // NewController returns the base type, and the Euler order can be set only on the derived
        // one. The cast holds because the class asked for is the XYZ Euler controller.
        auto* euler = static_cast<XYZController*>(NewController(hostid::RotationController, hostid::EulerXYZ));
        euler->SetEulerOrder(hostOrder);
        Node("Lamp")->GetTMController()->SetRotationController(euler);
        // A new scene node in each round keeps the order and the post-rotation of the round before
        // from being read by mistake.
        ZuMoxNode* node = SceneNode("Lamp", Light(ZuMoxLight::ePoint));
        converter->SetPostRotationFromHost(node, ZugeTVector(90.0, 0.0, 0.0));
        ERotationOrder order = ERotationOrder(-1);
        node->GetRotationOrder(0, order);
        // Order 5 is the last one kept as it is; 6 and 9 both fall back to 0.
        EXPECT_EQ(int(order), hostOrder <= 5 ? hostOrder : 0);
        // The rotation passed in is stored as its inverse, so 90 about X is read back as -90.
        EXPECT_NEAR(node->GetPostRotation(0)[0], -90.0, 1e-4);
    }
}

TEST_F(ExportNodeTest, CameraScalingIsTheInverseOfItsAncestors)
{
    Host("node \"Rig\" object dummy\n"
         "node \"Arm\" parent \"Rig\" object dummy\n"
         "node \"Cam\" parent \"Arm\" object camera\n");
    ZuMoxNode* rig = SceneNode("Rig");
    ZuMoxNode* arm = SceneNode("Arm", nullptr, rig);
    ZuMoxNode* cam = SceneNode("Cam", import->GetManager().CreateCamera(), arm);
    // Zero and, further down, not-a-number have no usable inverse. The camera must then get a
    // factor of 1 on that axis, while the other axes are still worked out as usual.
    rig->GetDefaultTakeNode()->GetTransformSX()->SetDefaultValue(0.0f);
    rig->GetDefaultTakeNode()->GetTransformSY()->SetDefaultValue(2.0f);
    arm->GetDefaultTakeNode()->GetTransformSY()->SetDefaultValue(4.0f);
    arm->GetDefaultTakeNode()->GetTransformSZ()->SetDefaultValue(std::nanf(""));
    // The ancestors' default takes are read during this call, so their scalings have to be in
    // place before it.
    converter->SetTakeDefaults(cam, cam->GetDefaultTakeNode(), ZuTime(0));
    ZuMoxTakeNode* take = cam->GetDefaultTakeNode();
    EXPECT_FLOAT_EQ(take->GetTransformSX()->GetValue(), 1.0f);
    // The scalings of all ancestors are multiplied before the inverse is taken: 2 from the rig
    // times 4 from the arm is 8, and 1 / 8 is 0.125.
    EXPECT_FLOAT_EQ(take->GetTransformSY()->GetValue(), 0.125f);
    EXPECT_FLOAT_EQ(take->GetTransformSZ()->GetValue(), 1.0f);
}

TEST_F(ExportNodeTest, MorphChannelColourDefaultAndKeys)
{
    Host("node \"Face\" object mesh\n");
    ZuMoxMesh* mesh = import->GetManager().CreateMesh();
    // The shapes below get the same number of control points as the mesh they are added to.
    mesh->InitControlPoints(3);
    ZuMoxNode* node = SceneNode("Face", mesh);
    for (int i = 0; i < 2; ++i) {
        ZuMoxShape* shape = import->GetManager().CreateShape();
        shape->InitControlPoints(3);
        ASSERT_GE(mesh->AddShape(shape, ("S" + std::to_string(i)).c_str()), 0);
    }
    sbhost::HostOptions options = sbhost::GetOptions();
    // The host's current time is moved to 0.5 s, between the two keys, because the channel's
    // default value is read at that time and not at the start of the span.
    options.time = 2400;
    sbhost::SetOptions(options);
    KeyController* weight = BezierFloat({{0, 10.0f}, {4800, 30.0f}});
    // The second of the two channels is exported, so that writing to the wrong index would show:
    // channel 0 must end up without keys.
    converter->ExportMorphChannel(node, weight, 1);
    ZuFCurve* still = mesh->GetShapeChannel(node->GetDefaultTakeNode(), 1);
    ASSERT_NE(still, nullptr);
    EXPECT_FLOAT_EQ(still->GetValue(), weight->GetFloat(2400));
    EXPECT_EQ(std::vector<float>(still->GetColor(), still->GetColor() + 3), (std::vector<float>{0, 1, 0}));
    ZuMoxTakeNode* take = ExportedTake(node);
    ASSERT_NE(take, nullptr);
    ZuFCurve* keyed = mesh->GetShapeChannel(take, 1);
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(Values(keyed), (std::vector<float>{10.0f, 30.0f}));
    EXPECT_EQ(std::vector<float>(keyed->GetColor(), keyed->GetColor() + 3), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(mesh->GetShapeChannel(take, 0)->KeyGetCount(), 0);
    // The options are kept by the host and not by the test, so the time is put back to 0 before
    // leaving.
    options.time = 0;
    sbhost::SetOptions(options);
}

TEST_F(ExportNodeTest, CustomAttributeCurvesTakeThePropertiesInOrder)
{
    Host("node \"N\" object dummy\n"
         "attribute \"N\" \"First\" float \"Weight\" colour \"Tint\"\n"
         "attribute \"N\" \"Second\" integer \"Steps\" boolean \"On\" float \"Spare\"\n");
    ZuMoxNode* node = SceneNode("N");
    // The properties are made in the order of the parameters, the order in which the export pairs
    // them up. None is made for "Spare", so there is one parameter more than there are properties.
    for (auto [name, type] : {std::pair{"Weight", "Real"}, {"Tint", "Color"}, {"Steps", "Integer"}, {"On", "Bool"}}) {
        ZuMoxCustomProperty* p = import->GetManager().CreateNamedCustomProperty(name, type, "");
        p->SetFlag(ZuMoxCustomProperty::eFlagUser, true);
        p->SetFlag(ZuMoxCustomProperty::eFlagAnimatable, true);
        node->AddCustomProperty(p);
    }
    CustomAttributeContainer* container = nullptr;
    ASSERT_TRUE(GetHostCustAttribContainer(Node("N"), container, false));
    ParameterBlock* first = container->GetCustAttrib(0)->GetParamBlock(0);
    ParameterBlock* second = container->GetCustAttrib(1)->GetParamBlock(0);
    // A parameter of another type between them takes no property.
    first->Add("Where", ParameterType(3));
    // The added parameter stands last in the first block, just before "Steps". If it used up a
    // property, "Steps" would get its curve under "On".
    first->SetController(0, BezierFloat({{0, 1.0f}, {4800, 2.0f}}));
    Controller* tint = NewController(hostid::Point3Controller, hostid::BezierColor);
    Keyed(tint, {{0, Point3(0.25f, 0.5f, 0.75f)}, {2400, Point3(1.0f, 0.0f, 0.5f)}});
    first->SetController(1, tint);
    second->SetController(0, BezierFloat({{0, 3.0f}, {960, 4.0f}, {1920, 5.0f}}));
    // These keys have nowhere to go. They check that a parameter left over after the last property
    // is passed by without a fault.
    second->SetController(2, BezierFloat({{0, 9.0f}, {4800, 9.5f}}));

    converter->ExportCustomAttributeCurves(node);
    ZuMoxTakeNode* take = ExportedTake(node);
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(node->GetCurrentTakeNode(), take);
    auto channel = [&](const char* name) { return take->FindPropertyChannel(name, false); };
    EXPECT_EQ(Values(channel("Weight")->GetFCurve()), (std::vector<float>{1.0f, 2.0f}));
    // A colour is split into three channels, one for each component, each holding that component
    // of both keys.
    ASSERT_EQ(channel("Tint")->GetCount(), 3);
    EXPECT_EQ(Values(channel("Tint")->Get(0)->GetFCurve()), (std::vector<float>{0.25f, 1.0f}));
    EXPECT_EQ(Values(channel("Tint")->Get(2)->GetFCurve()), (std::vector<float>{0.75f, 0.5f}));
    EXPECT_EQ(Values(channel("Steps")->GetFCurve()), (std::vector<float>{3.0f, 4.0f, 5.0f}));
    // On has no controller; the spare parameter finds no property left.
    EXPECT_EQ(channel("On")->GetFCurve()->KeyGetCount(), 0);
    EXPECT_TRUE(sbhost::Faults().empty());
}

}  // namespace
