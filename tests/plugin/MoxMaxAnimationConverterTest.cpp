// The animation step in process: per-node conversion, the initial
// transform, Biped and Physique nodes, and the camera, light and visibility
// parameters.
#include "ImportStepsFixture.h"

#include "CurveKeysFixture.h"
#include "GoldenFile.h"

#include "platform/hostsdk/Character.h"
#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/Dialogs.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "plugin/MoxMaxModule.h"
#include "plugin/MoxMaxResources.h"
#include "scene/ZuMoxTakeNode.h"

#include <cmath>

namespace {

using namespace stepstest;
using namespace curvekeys;
using Key = ZuFCurveKey;

// Adds short ways to reach controller keys and to switch takes. The sampling rate is set here
// because the steps resample some curves, and the expected counts assume 30 samples a second.
class AnimationStepTest : public StepsTest
{
protected:
    void SetUp() override
    {
        StepsTest::SetUp();
        GetUserParams().SetText(eParamExportSamplingRate, "30.0");
    }
    // Axis 0 is X, 1 is Y and anything else Z. The result is null where the axis controller holds
    // no keys of the KeyController kind, so callers that dereference it rely on the controller
    // classes having been checked or replaced.
    static KeyController* Track(Controller* xyz, int axis)
    {
        Controller* c = axis == 0 ? xyz->GetXController() : axis == 1 ? xyz->GetYController() : xyz->GetZController();
        return dynamic_cast<KeyController*>(c);
    }
    static const std::vector<KeyController::Key>& Keys(Controller* c)
    {
        // Static because a reference is returned: it must outlive the call. A null controller and
        // one without keys both end up as this empty list.
        static const std::vector<KeyController::Key> none;
        auto* k = dynamic_cast<KeyController*>(c);
        return k ? k->Keys() : none;
    }
    // A take of the node besides the default one, made current.
    static ZuMoxTakeNode* TakeOf(ZuMoxNode* node, const char* name)
    {
        // Creating a take does not by itself make it the one to import, so it is also chosen by
        // name.
        ZuMoxTakeNode* take = node->CreateTakeNode(name);
        node->SetCurrentTakeNode(name);
        return take;
    }
};

// Two takes hold different X keys on the same node, so the values on the host show which take was
// read.
TEST_F(AnimationStepTest, PlainNodesGetXyzControllersAndTheChosenTakesKeys)
{
    ZuMoxNode* node = Add("Moving", import->GetManager().CreateNull());
    ZuMoxTakeNode* fallback = node->GetDefaultTakeNode();
    // These keys must not turn up: 100 and 200 are far from the 3 and 7 of the chosen take.
    SetKeys(*fallback->GetTransformTX(), {{0.0, 100.0f}, {2.0, 200.0f}});
    ZuMoxTakeNode* take = TakeOf(node, "Walk");
    SetKeys(*take->GetTransformTX(), {{0.0, 3.0f}, {1.0, 7.0f}});
    SetKeys(*take->GetTransformRZ(), {{0.0, 0.0f}, {1.0, 90.0f}});
    // With unrolling on, the rotation would be resampled to a grid; off, the two Z keys arrive as
    // two keys.
    GetUserParams().SetBool(eParamImportApplyUnroll, false);
    ASSERT_TRUE(Run());
    ASSERT_STREQ(node->GetCurrentTakeNodeName(), "Walk");

    Controller* tm = Node("Moving")->GetTMController();
    EXPECT_EQ(tm->GetPositionController()->GetClassId(), hostid::PositionXYZ);
    EXPECT_EQ(tm->GetRotationController()->GetClassId(), hostid::EulerXYZ);
    EXPECT_EQ(tm->GetScaleController()->GetClassId(), hostid::ScaleXYZ);
    const auto& x = Track(tm->GetPositionController(), 0)->Keys();
    ASSERT_EQ(x.size(), 2u);
    // One second is 4800 host ticks.
    EXPECT_EQ(x[1].time, 4800);
    EXPECT_EQ(x[1].value.f, 7.0f);
    // Y has no keys in the take, so its track exists but is empty.
    EXPECT_TRUE(Track(tm->GetPositionController(), 1)->Keys().empty());
    EXPECT_FLOAT_EQ(Node("Moving")->GetNodeTM(0).GetTrans().x, 3.0f);
    const auto& rz = Track(tm->GetRotationController(), 2)->Keys();
    ASSERT_EQ(rz.size(), 2u);
    // Scene angles are degrees and host angles radians: 90 becomes about 1.5708.
    EXPECT_FLOAT_EQ(rz[1].value.f, 90.0f * 0.017453292f);
    // The scene's curve keeps radians.
    EXPECT_FLOAT_EQ(take->GetTransformRZ()->KeyGetValue(1), 90.0f * 0.017453292f);
}

TEST_F(AnimationStepTest, RefusedResamplingNamesTheNodeAndLeavesTheAxis)
{
    // At this rate the one second between the keys would need about 10^12 samples, which the
    // converter refuses.
    GetUserParams().SetText(eParamExportSamplingRate, "1e12");
    ZuMoxNode* node = Add("Slider", import->GetManager().CreateNull());
    // Linear keys take the resampling path; cubic ones would be copied key by key and the rate
    // would not matter.
    SetKeys(*node->GetDefaultTakeNode()->GetTransformTX(), {{0.0, 0.0f, Key::eInterpolationLinear},
                                                           {1.0, 1.0f, Key::eInterpolationLinear}});
    // A refused curve is reported as a warning and does not make the run fail.
    ASSERT_TRUE(Run());
    // The options are not part of the fixture object, so the rate is put back as soon as the run
    // has used it.
    GetUserParams().SetText(eParamExportSamplingRate, "30.0");
    EXPECT_EQ(Details(18), std::vector<std::string>{"Slider"});
    // The axis stays empty instead of receiving a part of the samples.
    EXPECT_TRUE(Track(Node("Slider")->GetTMController()->GetPositionController(), 0)->Keys().empty());
}

TEST_F(AnimationStepTest, InitialTransformFromTheDefaultTakeAndACamerasUnitScale)
{
    // No curve here has keys. The pose comes from the default values alone, and the child's is
    // relative to its parent.
    ZuMoxNode* parent = Add("Parent", import->GetManager().CreateNull());
    parent->GetDefaultTakeNode()->GetTransformTX()->SetDefaultValue(10.0f);
    ZuMoxNode* child = Add("Child", import->GetManager().CreateNull(), parent);
    ZuMoxTakeNode* take = child->GetDefaultTakeNode();
    take->GetTransformTX()->SetDefaultValue(1.0f);
    take->GetTransformTZ()->SetDefaultValue(2.0f);
    take->GetTransformRZ()->SetDefaultValue(90.0f);
    for (ZuFCurve* c : {take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()})
        c->SetDefaultValue(2.0f);
    ZuMoxNode* camera = Add("Cam", import->GetManager().CreateCamera());
    for (ZuFCurve* c : {camera->GetDefaultTakeNode()->GetTransformSX(), camera->GetDefaultTakeNode()->GetTransformSY(),
                        camera->GetDefaultTakeNode()->GetTransformSZ()})
        c->SetDefaultValue(3.0f);
    ASSERT_TRUE(Run());

    // Scaled by 2, turned 90 degrees about Z, then moved, then the parent.
    Matrix3 world = Node("Child")->GetNodeTM(0);
    // Points are row vectors, so the leftmost transform acts first. (1, 0, 0) is scaled to (2, 0,
    // 0), turned to (0, 2, 0), moved by (1, 0, 2) to (1, 2, 2), and the parent's 10 on X gives
    // (11, 2, 2).
    Point3 p = Point3(1.0f, 0.0f, 0.0f) * world;
    EXPECT_NEAR(p.x, 11.0f, 1e-5);
    EXPECT_NEAR(p.y, 2.0f, 1e-5);
    EXPECT_NEAR(p.z, 2.0f, 1e-5);
    Matrix3 cam = Node("Cam")->GetNodeTM(0);
    // The length of a row is the scale along that axis. The take says 3, and a camera must still
    // end up with 1.
    EXPECT_NEAR(Length(cam.GetRow(0)), 1.0f, 1e-5);
}

// Existing host nodes are merged with scene nodes of the same names. Counters on the Biped key
// editing interface show the begin and end calls, and the trace shows which nodes had their
// transform set.
TEST_F(AnimationStepTest, BipedNodesConvertInsideOneBracketAndPhysiqueNodesKeepTheirs)
{
    sbhost::HostOptions options;
    options.characterAddon = true;
    // The counts of SetNodeTM calls below are read from the trace, so it has to be on before the
    // steps run.
    options.trace = true;
    sbhost::SetOptions(options);
    // Merging makes the steps use the host nodes described below; the fixture's default would
    // create new ones.
    GetUserParams().SetLoadMode(eLoadMerge);
    Host("node \"Bip01\" object dummy\npart \"Bip01\" 0 0 at 0 0 10\n"
         "node \"Mox_Root\" object dummy\npart \"Mox_Root\" 0 1 at 0 0 0\n"
         "node \"Skinned\" object mesh\nmodifier \"Skinned\" physique\n");
    ZuMoxNode* biped = Add("Bip01", import->GetManager().CreateNull());
    SetKeys(*biped->GetDefaultTakeNode()->GetTransformTX(), {{0.0, 1.0f}, {1.0, 2.0f}});
    // A Biped root holder gets its bracket but no conversion.
    ZuMoxNode* holder = Add("Mox_Root", import->GetManager().CreateNull());
    SetKeys(*holder->GetDefaultTakeNode()->GetTransformTX(), {{0.0, 5.0f}, {1.0, 6.0f}});
    ZuMoxNode* skinned = Add("Skinned", import->GetManager().CreateNull());
    SetKeys(*skinned->GetDefaultTakeNode()->GetTransformTX(), {{0.0, 1.0f}, {1.0, 2.0f}});
    ASSERT_TRUE(Run());
    auto* editing = dynamic_cast<BipedKeyEditing*>(Node("Bip01")->GetTMController()->GetInterface(hostid::BipedKeyEditing));
    ASSERT_NE(editing, nullptr);
    // One begin and one end for the node, though its X curve has two keys: the bracket surrounds
    // the conversion and not single keys.
    EXPECT_EQ(editing->begins, 1);
    EXPECT_EQ(editing->ends, 1);
    auto* holderEditing =
        dynamic_cast<BipedKeyEditing*>(Node("Mox_Root")->GetTMController()->GetInterface(hostid::BipedKeyEditing));
    ASSERT_NE(holderEditing, nullptr);
    EXPECT_EQ(holderEditing->begins, 1);
    EXPECT_EQ(holderEditing->ends, 1);
    int bipedSets = 0, holderSets = 0;
    for (const std::string& line : sbhost::TraceLines()) {
        // rfind with position 0 looks for the text at the start of the line only, and the
        // comparison adds 0 or 1 to the count.
        bipedSets += line.rfind("SetNodeTM node \"Bip01\"", 0) == 0;
        holderSets += line.rfind("SetNodeTM node \"Mox_Root\"", 0) == 0;
    }
    // Bip01 is set once and the holder not at all, although both have X keys in the scene.
    EXPECT_EQ(bipedSets, 1);
    EXPECT_EQ(holderSets, 0);
    Controller* tm = Node("Skinned")->GetTMController();
    // A plain node would have PositionXYZ here. The physique node keeps the controller it came
    // with, and its scene keys are not written to it.
    EXPECT_EQ(tm->GetPositionController()->GetClassId(), hostid::BezierPosition);
    EXPECT_TRUE(Keys(tm->GetPositionController()).empty());

    // Without animation Biped nodes are not converted.
    SetUp();
    // The second SetUp resets the host and its options, so the add-on, the load mode and the node
    // have to be given again. The editing pointer is fetched anew for the same reason.
    sbhost::SetOptions(options);
    GetUserParams().SetLoadMode(eLoadMerge);
    GetUserParams().SetBool(eParamImportAnimation, false);
    Host("node \"Bip01\" object dummy\npart \"Bip01\" 0 0 at 0 0 10\n");
    Add("Bip01", import->GetManager().CreateNull());
    ASSERT_TRUE(Run());
    editing = dynamic_cast<BipedKeyEditing*>(Node("Bip01")->GetTMController()->GetInterface(hostid::BipedKeyEditing));
    // With animation off the bracket is not even opened.
    EXPECT_EQ(editing->begins, 0);
}

}  // namespace

namespace {

// Three kinds of node get the same take with moving, turning, scaling and visibility keys. With
// animation off the tracks must be empty, while the node still stands where the curves begin.
TEST_F(AnimationStepTest, AnimationOffKeepsTheInitialTransformAndClearsTheTracks)
{
    GetUserParams().SetBool(eParamImportAnimation, false);
    std::vector<std::string> names{"Moving", "Cam", "Lamp"};
    std::vector<ZuMoxNode*> nodes{Add("Moving", import->GetManager().CreateNull()),
                                  Add("Cam", import->GetManager().CreateCamera()),
                                  Add("Lamp", Light(ZuMoxLight::ePoint))};
    for (ZuMoxNode* node : nodes) {
        // The take must not be the default one, or the visibility keys would be left out, as the
        // next test shows.
        ZuMoxTakeNode* take = TakeOf(node, "Walk");
        SetKeys(*take->GetTransformTX(), {{0.0, 3.0f}, {1.0, 7.0f}});
        SetKeys(*take->GetTransformRZ(), {{0.0, 0.0f}, {1.0, 90.0f}});
        SetKeys(*take->GetTransformSY(), {{0.0, 2.0f}, {1.0, 4.0f}});
        SetKeys(*take->GetVisibility(), {{0.0, 1.0f, Key::eInterpolationConstant}, {1.0, 0.0f, Key::eInterpolationConstant}});
    }
    ASSERT_TRUE(Run());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        HostNode* host = Node(name.c_str());
        Controller* tm = host->GetTMController();
        // The XYZ controllers are put in even though no transform key will be written; the casts
        // in the loop below depend on them.
        ASSERT_EQ(tm->GetPositionController()->GetClassId(), hostid::PositionXYZ);
        ASSERT_EQ(tm->GetRotationController()->GetClassId(), hostid::EulerXYZ);
        ASSERT_EQ(tm->GetScaleController()->GetClassId(), hostid::ScaleXYZ);
        for (Controller* xyz : {tm->GetPositionController(), tm->GetRotationController(), tm->GetScaleController()})
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_TRUE(Track(xyz, axis)->Keys().empty());
        // 3 is the X curve's value at time 0, kept as a fixed position.
        EXPECT_FLOAT_EQ(host->GetNodeTM(0).GetTrans().x, 3.0f);
        // Visibility does not follow the animation switch: both of its keys arrive.
        EXPECT_EQ(Keys(host->GetVisibilityController()).size(), 2u);
    }
    // A camera keeps a unit scale; the others take the take's.
    EXPECT_NEAR(Length(Node("Moving")->GetNodeTM(0).GetRow(1)), 2.0f, 1e-5);
    // Row 1 measures the Y scale. The Y curve starts at 2, which the null takes over and the
    // camera does not.
    EXPECT_NEAR(Length(Node("Cam")->GetNodeTM(0).GetRow(1)), 1.0f, 1e-5);
}

TEST_F(AnimationStepTest, VisibilityOnlyFromAnotherTake)
{
    ZuMoxNode* still = Add("Still", import->GetManager().CreateNull());
    // These keys sit in the default take, so they must not create a visibility controller.
    SetKeys(*still->GetDefaultTakeNode()->GetVisibility(), {{0.0, 1.0f}, {1.0, 0.0f}});
    ZuMoxNode* blinking = Add("Blinking", import->GetManager().CreateNull());
    ZuMoxTakeNode* take = TakeOf(blinking, "Blink");
    SetKeys(*take->GetVisibility(), {{0.0, 1.0f, Key::eInterpolationConstant}, {0.5, 0.0f, Key::eInterpolationConstant}});
    // Whatever the animation switch says.
    GetUserParams().SetBool(eParamImportAnimation, false);
    ASSERT_TRUE(Run());
    EXPECT_EQ(Node("Still")->GetVisibilityController(), nullptr);
    Controller* visibility = Node("Blinking")->GetVisibilityController();
    ASSERT_NE(visibility, nullptr);
    ASSERT_EQ(Keys(visibility).size(), 2u);
    // Half a second is 2400 ticks. Constant keys are copied as they are, not resampled.
    EXPECT_EQ(Keys(visibility)[1].time, 2400);
    EXPECT_EQ(Keys(visibility)[1].flags, 0x900u);
}

// Four light parameters go through different paths: intensity is resampled and scaled, the cone
// angle is copied to two controllers, keyed colour gets a controller and unkeyed colour a fixed
// value.
TEST_F(AnimationStepTest, LightIntensityConesAndColour)
{
    ZuMoxNode* spot = Add("Spot", Light(ZuMoxLight::eSpot));
    ZuMoxTakeNode* take = spot->GetDefaultTakeNode();
    SetKeys(*take->GetIntensity(), {{0.0, 100.0f}, {1.0, 50.0f}});
    SetKeys(*take->GetConeAngle(), {{0.0, 30.0f}, {0.5, 60.0f}});
    ZuMoxNode* omni = Add("Omni", Light(ZuMoxLight::ePoint));
    omni->GetDefaultTakeNode()->GetColorX()->SetDefaultValue(0.25f);
    ZuMoxNode* coloured = Add("Coloured", Light(ZuMoxLight::ePoint));
    SetKeys(*coloured->GetDefaultTakeNode()->GetColorY(), {{0.0, 0.5f}, {1.0, 1.0f}});
    ASSERT_TRUE(Run());
    // The step must leave the host's animate mode off, or later changes to the scene would be
    // recorded as keys.
    EXPECT_FALSE(IsAnimating());

    auto* light = dynamic_cast<LightObject*>(Node("Spot")->EvalWorldState(0).obj);
    ASSERT_NE(light, nullptr);
    const auto& intensity = Keys(light->GetIntensityController());
    // One second at 30 samples a second gives 31 keys, since both ends are included. The scene's
    // 100 is 1.0 on the host, so 100 and 50 arrive as 1.0 and 0.5.
    ASSERT_EQ(intensity.size(), 31u);
    EXPECT_EQ(intensity[30].time, 4800);
    EXPECT_FLOAT_EQ(intensity[0].value.f, 1.0f);
    EXPECT_FLOAT_EQ(intensity[30].value.f, 0.5f);
    // Hotspot and falloff both receive the one cone curve, in degrees and with its two keys
    // unchanged.
    for (Controller* cone : {light->GetHotspotController(), light->GetFalloffController()}) {
        ASSERT_EQ(Keys(cone).size(), 2u);
        EXPECT_EQ(Keys(cone)[1].value.f, 60.0f);
        EXPECT_EQ(Keys(cone)[1].time, 2400);
    }

    // No colour keys: the colour the attribute step set, no controller.
    auto* omniLight = dynamic_cast<LightObject*>(Node("Omni")->EvalWorldState(0).obj);
    EXPECT_EQ(omniLight->GetColorController(), nullptr);
    EXPECT_FLOAT_EQ(omniLight->GetRGBColor(0).x, 0.25f);
    // A point light has no cone, so nothing is created for it.
    EXPECT_EQ(omniLight->GetHotspotController(), nullptr);
    auto* colouredLight = dynamic_cast<LightObject*>(Node("Coloured")->EvalWorldState(0).obj);
    const auto& colour = Keys(colouredLight->GetColorController());
    ASSERT_EQ(colour.size(), 2u);
    // Only Y is keyed, and its value arrives as the second component of a Point3 key.
    EXPECT_FLOAT_EQ(colour[1].value.p.y, 1.0f);
}

// Roll comes from a default value and the field of view from one key; both are converted on the
// host and on the scene's curves.
TEST_F(AnimationStepTest, TargetedCameraRollAndFieldOfView)
{
    GetUserParams().SetBool(eParamImportZUPRotation, true);
    ZuMoxNode* target = Add("Target", import->GetManager().CreateNull());
    ZuMoxCamera* attribute = import->GetManager().CreateCamera();
    attribute->SetApertureMode(ZuMoxCamera::ECameraApertureMode(2));
    ZuMoxNode* camera = Add("Cam", attribute);
    // The roll controller read below belongs to a camera with a target.
    camera->SetLookAtTarget(target);
    ZuMoxTakeNode* take = camera->GetDefaultTakeNode();
    take->GetRoll()->SetDefaultValue(10.0f);
    SetKeys(*take->GetFieldOfView(), {{0.0, 40.0f}});
    take->GetFieldOfView()->SetDefaultValue(40.0f);
    ASSERT_TRUE(Run());

    Controller* roll = Node("Cam")->GetTMController()->GetRollController();
    // A curve without keys still leaves one roll key at time 0, holding its default value.
    ASSERT_EQ(Keys(roll).size(), 1u);
    EXPECT_EQ(Keys(roll)[0].time, 0);
    // The sign turns and degrees become radians: 10 becomes about -0.1745.
    EXPECT_NEAR(Keys(roll)[0].value.f, -0.17453292f, 1e-6);
    EXPECT_NEAR(take->GetRoll()->GetValue(), -0.17453292f, 1e-6);

    auto* object = dynamic_cast<CameraObject*>(Node("Cam")->EvalWorldState(0).obj);
    const auto& fov = Keys(object->GetFieldOfViewController());
    ASSERT_EQ(fov.size(), 1u);
    // The 40 degrees are widened for a 640 by 480 picture: half the angle has a tangent of about
    // 0.364, times 4/3 that is 0.485, and twice its arc tangent is about 0.904 radians, nearly 52
    // degrees.
    double expected = 2.0 * std::atan(std::tan(20.0 * M_PI / 180.0) * 640.0 / 480.0);
    EXPECT_NEAR(fov[0].value.f, expected, 1e-5);
    // The scene's key is rewritten too, so it no longer holds 40.
    EXPECT_NEAR(take->GetFieldOfView()->KeyGetValue(0), expected, 1e-5);
}

}  // namespace

namespace {

// ChooseMorphSource returns the node itself if it has no children, the first child if the children
// agree or prompts are off, and otherwise the one chosen in the dialog.
TEST_F(AnimationStepTest, MergeBackSourceAmongTheChildren)
{
    ZuMoxNode* lone = Add("Lone");
    EXPECT_EQ(import->ChooseMorphSource(lone), lone);

    // Children without geometry have no shapes: they agree.
    ZuMoxNode* plain = Add("Plain");
    ZuMoxNode* first = Add("First", nullptr, plain);
    Add("Second", nullptr, plain);
    EXPECT_EQ(import->ChooseMorphSource(plain), first);

    // A child with a shape against one without differ: the first child
    // stands until the merge-back dialog picks another.
    ZuMoxNode* surface = Add("Surface");
    ZuMoxMesh* mesh = import->GetManager().CreateMesh();
    ZuMoxNode* shaped = Add("Shaped", mesh, surface);
    mesh->AddShape(import->GetManager().CreateShape(), "Smile");
    ZuMoxNode* bare = Add("Bare", import->GetManager().CreateMesh(), surface);
    // One child has a shape and the other a mesh without shapes, which is enough to make them
    // differ.
    EXPECT_EQ(mesh->GetShapeCount(), 1);
    import->m_suppressPrompts = true;
    // With prompts off the first child is taken and no dialog may have been opened.
    EXPECT_EQ(import->ChooseMorphSource(surface), shaped);
    EXPECT_TRUE(HostCore::Get().Dialogs().empty());
    import->m_suppressPrompts = false;
    // The dialog needs the plugin's resources, so a module holding them is registered and made the
    // current instance first.
    ModuleHandle module = sbhost::RegisterModule("scenebridge", GetMoxMaxResources());
    MoxMaxModule::SetInstance(module);
    std::string error;
    // The prepared answer first checks the two list entries, then selects index 1. Counting starts
    // at 0, so that is Bare, the second one.
    ASSERT_TRUE(sbhost::LoadAnswersText("dialog 106\n  expect items 1199 \"Model::Shaped\" \"Model::Bare\"\n"
                                        "  select 1199 1\n  press 1\nend\n",
                                        "answers", &error))
        << error;
    EXPECT_EQ(import->ChooseMorphSource(surface), bare);
    // The instance is cleared before its module is unregistered, so it does not point at a module
    // that is gone.
    MoxMaxModule::SetInstance(nullptr);
    sbhost::UnregisterModule(module);
    // The answers are closed before the faults are read, so that anything reported on closing is
    // still seen.
    sbhost::FinishAnswers();
    EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
}

}  // namespace

namespace {

// The host calls of the animation step, in order, for a null, a camera, a
// light without a target and one with.
TEST_F(AnimationStepTest, ConversionOrderPerKindOfNode)
{
    sbhost::HostOptions options;
    // The comparison is made on the host's trace, which has to be switched on before Run.
    options.trace = true;
    sbhost::SetOptions(options);
    GetUserParams().SetBool(eParamImportApplyUnroll, false);
    // With unrolling and constant key reduction off, the trace shows the keys as set here and not
    // the work of these filters.
    GetUserParams().SetBool(eParamImportApplyCstKeyRed, false);
    // Every curve in a take of its own, so that the visibility counts too.
    auto animate = [](ZuMoxNode* node) {
        ZuMoxTakeNode* take = TakeOf(node, "Walk");
        for (ZuFCurve* c : {take->GetTransformTX(), take->GetTransformRY(), take->GetTransformSZ(), take->GetVisibility()})
            SetKeys(*c, {{0.0, 1.0f}, {1.0, 0.5f}});
        return take;
    };
    animate(Add("Null", import->GetManager().CreateNull()));
    ZuMoxTakeNode* camera = animate(Add("Cam", import->GetManager().CreateCamera()));
    SetKeys(*camera->GetFieldOfView(), {{0.0, 40.0f}, {1.0, 50.0f}});
    SetKeys(*camera->GetRoll(), {{0.0, 0.0f}, {1.0, 10.0f}});
    ZuMoxTakeNode* lamp = animate(Add("Lamp", Light(ZuMoxLight::ePoint)));
    // At 30 samples a second 0.1 s makes four intensity keys, where a full second would make 31.
    SetKeys(*lamp->GetIntensity(), {{0.0, 100.0f}, {0.1, 50.0f}});
    ZuMoxNode* spot = Add("Spot", Light(ZuMoxLight::eSpot));
    ZuMoxTakeNode* spotTake = animate(spot);
    SetKeys(*spotTake->GetConeAngle(), {{0.0, 30.0f}, {1.0, 60.0f}});
    SetKeys(*spotTake->GetColorX(), {{0.0, 1.0f}, {1.0, 0.0f}});
    // The target is added last, so it comes after the light among the root's children.
    spot->SetLookAtTarget(Add("Aim", import->GetManager().CreateNull()));
    ASSERT_TRUE(Run());

    std::string trace;
    bool in = false;
    for (const std::string& line : sbhost::TraceLines()) {
        // Each ProgressStart line decides anew whether lines are kept, so recording ends when the
        // next step opens its display. The check comes before the append, which puts the Animation
        // line itself in the text.
        if (line.rfind("ProgressStart", 0) == 0)
            in = line.find("Animation") != std::string::npos;
        if (in)
            trace += line + "\n";
    }
    // The whole text is compared, so a change in the order or number of host calls shows up here.
    ExpectGolden(trace, "animation_order.trace");
}

}  // namespace
