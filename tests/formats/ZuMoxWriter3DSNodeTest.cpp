// Keyframer nodes of the 3DS writer: sampled tracks, parent references,
// lights and cameras.
#include "Tds3dsWriteFixture.h"

#include <cmath>

namespace tdswrite {
namespace {

using tk3dstest::S;

// Helpers shared by the keyframer tests. A test builds a scene through the fixture, saves it with
// Write3ds, and then looks at the node records read from the saved file, so scene values and
// expected values differ by the turn to Z up: scene (x, y, z) is file (x, -z, y).
class Writer3dsNodeTest : public Tds3dsWriteTest
{
public:
    static void ExpectNear(const sb3ds::Vec3& v, const sb3ds::Vec3& expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(v.x, expected.x, tolerance);
        EXPECT_NEAR(v.y, expected.y, tolerance);
        EXPECT_NEAR(v.z, expected.z, tolerance);
    }
    template <class T>
    static void ExpectFrames(const sb3ds::Track<T>& track, size_t count)
    {
        // The keys are indexed below, so a wrong count has to leave here first. ASSERT returns
        // from this helper alone; the calling test carries on after it.
        ASSERT_EQ(track.Count(), count);
        for (size_t i = 0; i < count; ++i) {
            // Keys lie on consecutive frames from 0 with no gaps, so a key's index is its frame
            // number.
            EXPECT_EQ(track.keys[i].frame, int(i));
            EXPECT_EQ(track.keys[i].flags, 7);
        }
    }
};

// Object nodes

TEST_F(Writer3dsNodeTest, TracksAreSampledAtWholeFramesToTheLastKey)
{
    ZuMoxNode* node = nullptr;
    Triangle("Moving", nullptr, &node);
    node->SetLocalScaling(ZugeTVector(2, 3, 4));
    // Two curves of different length: TX runs from 0 to 3 over one second, TZ has a single key of
    // 6. TY and the rotation and scaling curves get no keys and fall back to the local values.
    Key(Take(node)->GetTransformTX(), 0, 0);
    Key(Take(node)->GetTransformTX(), 1, 3);
    Key(Take(node)->GetTransformTZ(), 0, 6);
    // Keys only before the start add no frames.
    ZuMoxNode* early = nullptr;
    Triangle("Early", nullptr, &early);
    Key(Take(early)->GetTransformTX(), -2, 1);
    Key(Take(early)->GetTransformTX(), -1, 2);

    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;
    const sb3ds::ObjectNode* moving = w.file.Node("Moving");
    ASSERT_NE(moving, nullptr);
    // Thirty frames a second and a last key at one second give frames 0 to 30, so 31 keys with
    // both ends counted. Rotation and scaling have no keys of their own but are sampled over the
    // same frames as the position.
    ExpectFrames(moving->position, 31);
    ExpectFrames(moving->rotation, 31);
    ExpectFrames(moving->scale, 31);
    ExpectNear(moving->position.values[0], {0, -6, 0});
    // X has reached 3 at the last frame. The constant scene Z of 6 becomes the file's Y of -6.
    ExpectNear(moving->position.values[30], {3, -6, 0});
    // Missing curves hold the local values, turned Z up.
    ExpectNear(moving->scale.values[17], {2, 4, 3});
    EXPECT_EQ(moving->morph.Count(), 0u);
    EXPECT_EQ(moving->hide.Count(), 0u);
    EXPECT_EQ(moving->pivot, (sb3ds::Vec3{0, 0, 0}));
    // The length is worked out for each node: this one keeps a single key although "Moving" in the
    // same scene has 31.
    EXPECT_EQ(w.file.Node("Early")->position.Count(), 1u);
    // The length is the last frame's number, 30, and not the count of 31 keys.
    EXPECT_EQ(w.file.keyframer.animationLength, 30);

    // Animation off: one key of the local values.
    node->SetLocalTranslation(ZugeTVector(1, 2, 3));
    Written3ds off = Write3ds({{9, 0}}, "off.3ds");
    ASSERT_TRUE(off.ok) << off.status;
    const sb3ds::ObjectNode* still = off.file.Node("Moving");
    ExpectFrames(still->position, 1);
    ExpectFrames(still->rotation, 1);
    ExpectFrames(still->scale, 1);
    ExpectNear(still->position.values[0], {1, -3, 2});
}

TEST_F(Writer3dsNodeTest, RotationKeysTurnFromTheKeyBefore)
{
    ZuMoxNode* node = nullptr;
    Triangle("Turned", nullptr, &node);
    // Both times get the same angles, so the node holds a quarter turn from frame 0 to frame 3 and
    // there is nothing to turn between one key and the next.
    for (double seconds : {0.0, 0.1}) {
        Key(Take(node)->GetTransformRX(), seconds, 0);
        Key(Take(node)->GetTransformRY(), seconds, 90);
        Key(Take(node)->GetTransformRZ(), seconds, 0);
    }
    // A scaling of zero is written as none.
    node->SetLocalScaling(ZugeTVector(0, 0, 0));
    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;
    const sb3ds::RotationTrack& rotation = w.file.Node("Turned")->rotation;
    ExpectFrames(rotation, 4);
    // The first key is absolute: a quarter turn about the scene's Y, the
    // file's Z.
    EXPECT_NEAR(rotation.values[0].angle, -M_PI / 2, 1e-6);
    ExpectNear(rotation.values[0].axis, {0, 0, 1});
    // Later keys hold the turn since the key before, which is none here. A turn of zero has no
    // axis of its own, so the test pins the fixed axis (-1, 0, 0) that is written in its place.
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(rotation.values[i].angle, 0);
        EXPECT_EQ(rotation.values[i].axis, (sb3ds::Vec3{-1, 0, 0}));
    }
    EXPECT_EQ(w.file.Node("Turned")->scale.values.at(2), (sb3ds::Vec3{1, 1, 1}));
}

TEST_F(Writer3dsNodeTest, ParentsWithoutGeometryAreReferredToAsDummies)
{
    // The chain is reference node, mesh, null, mesh. That covers a parent that is left out, a
    // parent with geometry and a parent without.
    ZuMoxNode* reference = Null("Mox_Root");
    ZuMoxNode* box = nullptr;
    Triangle("Box", reference, &box);
    ZuMoxNode* arm = Null("Arm", box);
    Triangle("Hand", arm);
    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;
    // The reference node is not written by default, so its child has no parent in the file. A mesh
    // is referred to by its plain name, a null by "$$$DUMMY." and its name.
    EXPECT_EQ(S(w.file.Node("Box")->parent), "");
    EXPECT_EQ(S(w.file.Node("Arm")->parent), "Box");
    EXPECT_EQ(S(w.file.Node("Hand")->parent), "$$$DUMMY.Arm");

    // With the reference node made, the scene root is a dummy too, and
    // the reference node's children hang from it.
    Written3ds made = Write3ds({{1, 1}}, "made.3ds");
    ASSERT_TRUE(made.ok) << made.status;
    // Names are cut to seven characters in the file. The lookup goes by the node's own name, while
    // the record's name field of a dummy holds just "$$$DUMMY".
    const sb3ds::ObjectNode* root = made.file.Node("RootNod");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(S(root->name), "$$$DUMMY");
    EXPECT_EQ(S(made.file.Node("Box")->parent), "$$$DUMMY.RootNod");
    EXPECT_EQ(made.file.Node("Mox_Roo"), nullptr);
}

TEST_F(Writer3dsNodeTest, AnimationBeyondTheFormatFailsTheWrite)
{
    ZuMoxNode* node = nullptr;
    Triangle("Far", nullptr, &node);
    // At thirty frames a second 1e7 seconds end at frame 300000000. With frame 0 that makes the
    // 300000001 frames named in the message.
    Key(Take(node)->GetTransformTX(), 1e7, 1);
    Written3ds w = Write3ds();
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.code, 5);
    EXPECT_NE(w.status.find("Node \"Far\": 300000001 frames of animation are more than the 3DS writer takes.\n"),
              std::string::npos)
        << w.status;
    // The failed write must leave no file behind under the target name.
    EXPECT_FALSE(m_dir().Exists("out.3ds"));
}

// Lights

TEST_F(Writer3dsNodeTest, LightsCarryColourIntensityAndCone)
{
    ZuMoxNode* lamp = nullptr;
    ZuMoxLight* omni = LightNode("Lamp", ZuMoxLight::ePoint, &lamp);
    omni->SetDefaultColor(ZugeRGBVector(0.25, 0.5, 0.75));
    omni->SetDefaultIntensity(100);
    lamp->SetLocalTranslation(ZugeTVector(1, 2, 3));
    ZuMoxNode* spotNode = nullptr;
    ZuMoxLight* spot = LightNode("Spot", ZuMoxLight::eSpot, &spotNode);
    // Intensity is a percentage of the file's multiplier: 100 above becomes 1.0 and 50 here
    // becomes 0.5.
    spot->SetDefaultIntensity(50);
    spot->SetDefaultConeAngle(30);
    ZuFCurve* cone = Take(spotNode)->GetConeAngle();
    ASSERT_NE(cone, nullptr);
    // The curve starts at 20, away from the default cone angle of 30, so the checks can tell which
    // of the two was written. Its last key at 0.2 seconds is frame 6, which makes seven keys.
    Key(cone, 0, 20);
    Key(cone, 0.2, 40);

    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;
    ASSERT_EQ(w.file.omnis.size(), 1u);
    const sb3ds::Light& light = w.file.omnis[0];
    EXPECT_EQ(S(light.name), "Lamp");
    EXPECT_EQ(light.position, (sb3ds::Vec3{1, -3, 2}));
    EXPECT_EQ(light.color, (sb3ds::Rgb{0.25f, 0.5f, 0.75f}));
    EXPECT_FLOAT_EQ(light.multiplier, 1.0f);
    EXPECT_FALSE(light.spot.present);
    ASSERT_EQ(w.file.spots.size(), 1u);
    EXPECT_FLOAT_EQ(w.file.spots[0].multiplier, 0.5f);
    // The light's own record takes the default cone angle of 30, not the curve's value at frame 0.
    // The animated angle goes to the keyframer node checked further down.
    EXPECT_FLOAT_EQ(w.file.spots[0].spot.hotspot, 30);
    EXPECT_FLOAT_EQ(w.file.spots[0].spot.falloff, 45);

    ASSERT_EQ(w.file.omniNodes.size(), 1u);
    ExpectFrames(w.file.omniNodes[0].color, 1);
    EXPECT_EQ(w.file.omniNodes[0].color.values[0], (sb3ds::Rgb{0.25f, 0.5f, 0.75f}));
    ASSERT_EQ(w.file.spotNodes.size(), 1u);
    const sb3ds::SpotNode& node = w.file.spotNodes[0];
    ExpectFrames(node.hotspot, 7);
    EXPECT_FLOAT_EQ(node.hotspot.values[0], 20);
    EXPECT_FLOAT_EQ(node.hotspot.values[6], 40);
    // In the node the falloff track is the same as the hotspot track, although the light's record
    // keeps the two apart as 30 and 45.
    EXPECT_EQ(node.falloff, node.hotspot);
    // A light's tracks are sampled one by one: the roll stays at one key beside a hotspot track of
    // seven.
    ExpectFrames(node.roll, 1);
    EXPECT_EQ(node.roll.values[0], 0);

    // Animation off: one key of each track.
    Written3ds off = Write3ds({{9, 0}}, "off.3ds");
    ASSERT_TRUE(off.ok) << off.status;
    const sb3ds::SpotNode& still = off.file.spotNodes.at(0);
    for (size_t count : {still.position.Count(), still.color.Count(), still.hotspot.Count(), still.falloff.Count(),
                         still.roll.Count(), still.target.Count()})
        EXPECT_EQ(count, 1u);
    // With animation off the track's one key is the default angle again, not the curve's 20.
    EXPECT_FLOAT_EQ(still.hotspot.values[0], 30);
}

TEST_F(Writer3dsNodeTest, TargetsGivenOrComputed)
{
    // Without target: a point ahead of the light, and of the camera.
    LightNode("Spot", ZuMoxLight::eSpot);
    CameraNode("Cam");
    ZuMoxNode* turned = nullptr;
    LightNode("Turned", ZuMoxLight::eSpot, &turned);
    turned->SetLocalTranslation(ZugeTVector(1, 0, 0));
    // An unturned light looks down the scene's -Y. A turn of 90 degrees about Z takes that to +X,
    // so ten units ahead of (1, 0, 0) is (11, 0, 0).
    turned->SetLocalRotation(ZugeTVector(0, 0, 90));
    // With targets, written first so that the kit finds them: a moving
    // null, and a mesh whose Z is keyed once.
    ZuMoxNode* goal = Null("Goal");
    Key(Take(goal)->GetTransformTY(), 0, 0);
    Key(Take(goal)->GetTransformTY(), 0.1, 3);
    ZuMoxNode* post = nullptr;
    Triangle("Post", nullptr, &post);
    // Local Z 7 and keyed Z 5 differ on purpose, as does X, which is keyed from 0 to 3. The target
    // written for "Pinned" shows which values were taken.
    post->SetLocalTranslation(ZugeTVector(0, 0, 7));
    Key(Take(post)->GetTransformTX(), 0, 0);
    Key(Take(post)->GetTransformTX(), 0.1, 3);
    Key(Take(post)->GetTransformTZ(), 0, 5);
    ZuMoxNode* aimed = nullptr;
    CameraNode("Aimed", &aimed);
    aimed->SetLookAtTarget(goal);
    ZuMoxNode* pinned = nullptr;
    LightNode("Pinned", ZuMoxLight::eSpot, &pinned);
    pinned->SetLookAtTarget(post);

    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;
    auto spotNamed = [&](const std::string& name) { return FileRecords::Named(w.file.spotNodes, name); };
    auto cameraNamed = [&](const std::string& name) { return FileRecords::Named(w.file.cameraNodes, name); };
    ExpectFrames(spotNamed("Spot")->target, 1);
    // Ten units down the scene's -Y is (0, 0, -10) in the file. The camera below looks along its
    // +X, which is the same axis in both systems.
    ExpectNear(spotNamed("Spot")->target.values[0], {0, 0, -10});
    EXPECT_EQ(S(spotNamed("Spot")->targetParent), "");
    ExpectNear(cameraNamed("Cam")->target.values.at(0), {10, 0, 0});
    // Turned about Z by 90 degrees, the light looks along the scene's X.
    ExpectNear(spotNamed("Turned")->target.values.at(0), {11, 0, 0}, 1e-4f);

    const sb3ds::CameraNode* camera = cameraNamed("Aimed");
    ExpectFrames(camera->target, 4);
    // The goal's Y of 3 at frame 3 becomes the file's Z. Its Z curve has no keys, yet a camera's
    // target moves all the same.
    ExpectNear(camera->target.values[3], {0, 0, 3});
    EXPECT_EQ(S(camera->targetParent), "$$$DUMMY.Goal");
    // A spot light's target whose Z is not animated stays in place.
    const sb3ds::SpotNode* spot = spotNamed("Pinned");
    ExpectFrames(spot->target, 4);
    // One key does not count as animation of Z. The target keeps the local translation (0, 0, 7),
    // so neither the keyed Z of 5 nor the X of 3 at frame 3 shows, though four keys are written.
    ExpectNear(spot->target.values[3], {0, -7, 0});
    EXPECT_EQ(S(spot->targetParent), "Post");
}

// Cameras

TEST_F(Writer3dsNodeTest, FieldOfViewSpansTheFilmWidth)
{
    // The 40 degrees given span the film's height. Half of it, 20 degrees, has its tangent scaled
    // by width over height, 1 / 0.75, and the doubled angle comes to about 51.774 degrees.
    const double converted = 2 * std::atan(std::tan(20 * M_PI / 180) / 0.75) * 180 / M_PI;
    ZuMoxNode* keyedNode = nullptr;
    ZuMoxCamera* keyed = CameraNode("Keyed", &keyedNode);
    keyed->SetApertureWidth(1.0);
    keyed->SetApertureHeight(0.75);
    keyed->SetSqueezeRatio(1);
    ZuFCurve* fov = Take(keyedNode)->GetFieldOfView();
    ASSERT_NE(fov, nullptr);
    // A key at 0 alone would leave the scene without animation.
    Key(fov, 0, 40);
    Key(fov, 0.1, 40);
    // Without a film height there is no ratio: keys and value stay as given.
    // The setters keep a least height; a file's property value need not.
    ZuMoxNode* flatNode = nullptr;
    ZuMoxCamera* flat = CameraNode("Flat", &flatNode);
    ZuProperty* filmHeight = flat->GetProperties()->FindProperty("FilmHeight");
    ASSERT_NE(filmHeight, nullptr);
    const double noHeight = 0;
    filmHeight->SetValue(&noHeight);
    ZuFCurve* flatFov = Take(flatNode)->GetFieldOfView();
    ASSERT_NE(flatFov, nullptr);
    Key(flatFov, 0, 40);
    Key(flatFov, 0.1, 40);
    ZuMoxCamera* horizontal = CameraNode("Horiz");
    horizontal->SetApertureMode(ZuMoxCamera::eHorizontal);
    horizontal->SetApertureWidth(1.0);
    horizontal->SetApertureHeight(0.75);
    horizontal->SetBackgroundColor(ZugeRGBVector(0.1, 0.2, 0.3));

    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;
    // The write changes the scene's own curve: the key set to 40 now holds the converted angle.
    // Whoever uses the scene after a write sees the new value.
    EXPECT_NEAR(fov->KeyGetValue(0), converted, 1e-4);
    // Checks the test's own formula against a plain number, so that an error in it cannot pass
    // unseen.
    EXPECT_NEAR(converted, 51.774, 1e-3);
    const sb3ds::CameraNode* node = FileRecords::Named(w.file.cameraNodes, "Keyed");
    ExpectFrames(node->fieldOfView, 4);
    EXPECT_NEAR(fov->KeyGetValue(1), converted, 1e-4);
    EXPECT_NEAR(node->fieldOfView.values[0], converted, 1e-4);
    EXPECT_NEAR(node->fieldOfView.values[3], converted, 1e-4);
    EXPECT_EQ(flat->GetFilmHeight(), 0);
    // With a height of zero the conversion is skipped, so curve and record still hold exactly 40.
    EXPECT_EQ(flatFov->KeyGetValue(0), 40);
    const sb3ds::CameraNode* flatRecord = FileRecords::Named(w.file.cameraNodes, "Flat");
    ASSERT_NE(flatRecord, nullptr);
    EXPECT_EQ(flatRecord->fieldOfView.values.at(0), 40);
    EXPECT_EQ(flatRecord->fieldOfView.values.back(), 40);
    const sb3ds::CameraNode* other = FileRecords::Named(w.file.cameraNodes, "Horiz");
    EXPECT_NEAR(other->fieldOfView.values.at(0), horizontal->ComputeFieldOfView(), 1e-4);
    // Without target, rotation or roll, the roll is that of the rounded
    // degree factor.
    EXPECT_NEAR(other->roll.values.at(0), 90 - M_PI / 2 * 57.29564553093965, 1e-6);
    EXPECT_NEAR(other->roll.values.at(0), 0.00021, 1e-5);
    EXPECT_EQ(w.file.cameras.size(), 3u);
    // The file has one background, and it comes from a camera's background colour. "Horiz" is the
    // one camera here that is given a colour.
    EXPECT_EQ(w.file.background.solid, (sb3ds::Rgb{0.1f, 0.2f, 0.3f}));
}

}  // namespace
}  // namespace tdswrite
