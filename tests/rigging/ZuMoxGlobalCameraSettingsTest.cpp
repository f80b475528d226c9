/*
 * Checks the seven producer cameras that a settings object creates through its manager, against
 * one table of expected values. ExpectReset compares a whole settings object with that table, so
 * tests call it after construction, after Reset and after calls that must change nothing. The
 * remaining tests cover which names pass as the default camera, copying a camera in by viewer
 * name, assignment between settings objects, and settings made with a null manager. Settings
 * objects own their nodes and cameras, and tests observe this through the manager's counts and
 * through pointer comparison.
 */
#include "scene/ZuMoxGlobalCameraSettings.h"

#include "RiggingFixture.h"
#include "rigging/ZuMoxCamera.h"
#include "scene/ZuMoxSceneContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace riggingtest;

namespace {

using Settings = ZuMoxGlobalCameraSettings;

class ZuMoxGlobalCameraSettingsTest : public RiggingTest
{
};

// Rows must stand in the order of the viewer indices, because ExpectReset uses the same index for
// this table and for GetViewerCamera, GetViewerNode and GetViewerName. The array takes its size
// from eViewerCount: a larger count would leave zeroed rows at the end, a smaller one would not
// compile.
const struct
{
    const char* name;
    ZuMoxCamera::ECameraProjectionType projection;
    double nearPlane;
    double farPlane;
    // Compared twice: with the camera's position and with the local translation of its node, so
    // the two must agree.
    ZugeTVector position;
    // Top and Bottom sit on the Y axis, where an up of Y would be parallel to the line to the
    // origin. Their rows therefore expect -Z, while the other five expect +Y.
    ZugeTVector up;
} kViewers[Settings::eViewerCount] = {
    {"Producer Perspective", ZuMoxCamera::ePerspective, 10.0, 4000.0, {0, 71.3, 287.5, 1}, {0, 1, 0, 1}},
    {"Producer Top", ZuMoxCamera::eOrthogonal, 1.0, 30000.0, {0, 4000, 0, 1}, {0, 0, -1, 1}},
    {"Producer Bottom", ZuMoxCamera::eOrthogonal, 1.0, 30000.0, {0, -4000, 0, 1}, {0, 0, -1, 1}},
    {"Producer Front", ZuMoxCamera::eOrthogonal, 1.0, 30000.0, {0, 0, 4000, 1}, {0, 1, 0, 1}},
    {"Producer Back", ZuMoxCamera::eOrthogonal, 1.0, 30000.0, {0, 0, -4000, 1}, {0, 1, 0, 1}},
    {"Producer Right", ZuMoxCamera::eOrthogonal, 1.0, 30000.0, {4000, 0, 0, 1}, {0, 1, 0, 1}},
    {"Producer Left", ZuMoxCamera::eOrthogonal, 1.0, 30000.0, {-4000, 0, 0, 1}, {0, 1, 0, 1}},
};

// Compares every viewer with its row in kViewers. The ASSERT checks leave only this function when
// they fail, so a calling test carries on after the failure is recorded.
void ExpectReset(Settings& settings)
{
    EXPECT_STREQ(settings.GetDefaultCamera(), "Producer Perspective");
    EXPECT_EQ(settings.GetDefaultViewingMode(), 0);
    for (int i = 0; i < Settings::eViewerCount; ++i) {
        SCOPED_TRACE(kViewers[i].name);
        ZuMoxCamera* camera = settings.GetViewerCamera(i);
        ZuMoxNode* node = settings.GetViewerNode(i);
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(Settings::GetViewerName(i), kViewers[i].name);
        // The node's name carries the "Model::" prefix, while GetViewerName gives the bare name.
        EXPECT_EQ(std::string(node->GetName()), std::string("Model::") + kViewers[i].name);
        EXPECT_EQ(node->GetCamera(), camera);
        EXPECT_EQ(camera->GetNode(), node);
        EXPECT_FALSE(node->GetVisibility());
        // Viewer nodes stay outside any scene graph, so there is neither a parent nor a scene to
        // find them through.
        EXPECT_EQ(node->GetParent(), nullptr);
        EXPECT_EQ(node->GetSceneContent(), nullptr);
        EXPECT_EQ(camera->GetProjectionType(), kViewers[i].projection);
        EXPECT_EQ(camera->GetNearPlane(), kViewers[i].nearPlane);
        EXPECT_EQ(camera->GetFarPlane(), kViewers[i].farPlane);
        EXPECT_EQ(camera->GetPosition(), kViewers[i].position);
        EXPECT_EQ(node->GetLocalTranslation(), kViewers[i].position);
        EXPECT_EQ(camera->GetUpVector(), kViewers[i].up);
        // The two values depend on each other: 2 x 21.3545 x tan(20 degrees) is about 15.54, the
        // film extent they imply. A change of aperture would break one of them. The focal length
        // has the wider tolerance because its literal is rounded to four decimals.
        EXPECT_NEAR(camera->ComputeFieldOfView(), 40.0, 1e-9);
        EXPECT_NEAR(camera->GetFocalLength(), 21.3545, 1e-4);
        // The rest is a reset camera's.
        EXPECT_EQ(camera->GetApertureFormat(), ZuMoxCamera::e35mmTVProjection);
        EXPECT_EQ(camera->GetBackgroundPlacementOptions(), 6);
    }
    // The named getters must hand out the same objects as the indexed ones. Comparing pointers
    // catches swapped viewers, even Left and Right, which differ only in position and name.
    EXPECT_EQ(settings.GetCameraProducerPerspective(), settings.GetViewerCamera(Settings::ePerspective));
    EXPECT_EQ(settings.GetCameraProducerTop(), settings.GetViewerCamera(Settings::eTop));
    EXPECT_EQ(settings.GetCameraProducerBottom(), settings.GetViewerCamera(Settings::eBottom));
    EXPECT_EQ(settings.GetCameraProducerFront(), settings.GetViewerCamera(Settings::eFront));
    EXPECT_EQ(settings.GetCameraProducerBack(), settings.GetViewerCamera(Settings::eBack));
    EXPECT_EQ(settings.GetCameraProducerRight(), settings.GetViewerCamera(Settings::eRight));
    EXPECT_EQ(settings.GetCameraProducerLeft(), settings.GetViewerCamera(Settings::eLeft));
    EXPECT_EQ(settings.GetCameraProducerPerspectiveNode(), settings.GetViewerNode(Settings::ePerspective));
    EXPECT_EQ(settings.GetCameraProducerTopNode(), settings.GetViewerNode(Settings::eTop));
    EXPECT_EQ(settings.GetCameraProducerBottomNode(), settings.GetViewerNode(Settings::eBottom));
    EXPECT_EQ(settings.GetCameraProducerFrontNode(), settings.GetViewerNode(Settings::eFront));
    EXPECT_EQ(settings.GetCameraProducerBackNode(), settings.GetViewerNode(Settings::eBack));
    EXPECT_EQ(settings.GetCameraProducerRightNode(), settings.GetViewerNode(Settings::eRight));
    EXPECT_EQ(settings.GetCameraProducerLeftNode(), settings.GetViewerNode(Settings::eLeft));
    // Valid indices are 0 to 6. One past the end and one before the start both answer null.
    EXPECT_EQ(settings.GetViewerCamera(7), nullptr);
    EXPECT_EQ(settings.GetViewerNode(-1), nullptr);
    EXPECT_EQ(Settings::GetViewerName(7), nullptr);
}

TEST_F(ZuMoxGlobalCameraSettingsTest, SevenViewersStandAtTheirPlacesAfterConstructionAndReset)
{
    // Taken before the settings exist, so the differences below are exactly what the settings
    // create, and equality at the end shows that all of it was destroyed.
    const int nodes = m_manager->GetNodeCount();
    const int attributes = m_manager->GetNodeAttributeCount();
    auto settings = std::make_unique<Settings>(m_manager, nullptr);
    EXPECT_EQ(m_manager->GetNodeCount(), nodes + 7);
    EXPECT_EQ(m_manager->GetNodeAttributeCount(), attributes + 7);
    ExpectReset(*settings);
    // Everything changed from here to Reset is read by ExpectReset, so a value that Reset fails to
    // restore shows up there.
    settings->SetDefaultViewingMode(3);
    EXPECT_TRUE(settings->SetDefaultCamera("Producer Left"));
    for (int i = 0; i < Settings::eViewerCount; ++i) {
        ZuMoxCamera* camera = settings->GetViewerCamera(i);
        camera->SetPosition(ZugeTVector(1, 1, 1, 1));
        camera->SetFocalLength(80.0);
        camera->SetNearPlane(300.0);
        camera->SetProjectionType(ZuMoxCamera::ePerspective);
        camera->SetUpVector(ZugeTVector());
        camera->SetBackgroundPlacementOptions(0);
    }
    settings->Reset();
    ExpectReset(*settings);
    // The settings take their nodes and cameras with them.
    settings.reset();
    EXPECT_EQ(m_manager->GetNodeCount(), nodes);
    EXPECT_EQ(m_manager->GetNodeAttributeCount(), attributes);
}

TEST_F(ZuMoxGlobalCameraSettingsTest, DefaultCamerasAreViewersTheSwitcherOrNodesBelowTheRoot)
{
    ZuMoxSceneContainer* scene = m_manager->CreateSceneContainer();
    ASSERT_NE(scene, nullptr);
    std::vector<ZuMoxNode*> chain = Chain({"Rig", "Eye"});
    // Only the first node of the chain is put under the root, so "Eye" has to be found below "Rig"
    // and not among the root's direct children.
    ASSERT_TRUE(scene->GetRootNode()->AddChild(chain[0]));
    // Belongs to the same manager but is never added to the scene. It must be refused, which shows
    // that the search covers the scene and not all of the manager's nodes.
    Node("Elsewhere");
    Settings withScene(m_manager, scene);
    Settings without(m_manager, nullptr);
    // The first flag is the answer expected from settings with a scene, the second from settings
    // without one. Viewer names and the switcher pass in both, node names only with the scene.
    // "producer top" fails where "Producer Top" passes, so case matters.
    const struct
    {
        const char* name;
        bool inScene;
        bool free;
    } cases[] = {
        {"Producer Top", true, true},        {"Producer Left", true, true},  {"Camera Switcher", true, true},
        {"Eye", true, false},                {"Model::Eye", true, false},    {"Rig", true, false},
        {"Elsewhere", false, false},         {"producer top", false, false}, {"RootNode", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (Settings* settings : {&withScene, &without}) {
            const bool accepted = settings == &withScene ? c.inScene : c.free;
            // Starts from the default again, so a refused name must leave "Producer Perspective"
            // in place and a name accepted in an earlier round can't be mistaken for this one.
            settings->Reset();
            EXPECT_EQ(settings->SetDefaultCamera(c.name), accepted);
            // An accepted name is kept as given: "Model::Eye" reads back with its prefix.
            EXPECT_STREQ(settings->GetDefaultCamera(), accepted ? c.name : "Producer Perspective");
            if (!accepted) {
                EXPECT_EQ(settings->GetErrorCode(), Settings::eUnknownCameraName);
                EXPECT_STREQ(settings->GetErrorText(), "Unknown camera name.");
            }
        }
    }
    // Null has an error of its own, unlike the empty name, which counts as unknown.
    EXPECT_FALSE(withScene.SetDefaultCamera(nullptr));
    EXPECT_EQ(withScene.GetErrorCode(), Settings::eNullParameter);
    EXPECT_STREQ(withScene.GetErrorText(), "Null parameter.");
}

TEST_F(ZuMoxGlobalCameraSettingsTest, AProducerCameraCopiesTheOneGivenByItsName)
{
    ZuMoxCamera source(m_manager);
    source.SetFocalLength(77.0);
    source.SetDefaultRoll(9.0);
    // Runs one step past the last viewer. At 7 the name is "Producer Side", which fits no viewer,
    // so v == i never holds and all seven cameras must be unchanged.
    for (int i = 0; i <= Settings::eViewerCount; ++i) {
        SCOPED_TRACE(i);
        // Made anew in each round, so that a copy from the round before can't satisfy the checks.
        Settings settings(m_manager, nullptr);
        const char* name = i < Settings::eViewerCount ? Settings::GetViewerName(i) : "Producer Side";
        settings.SetCameraProducer(name, &source);
        for (int v = 0; v < Settings::eViewerCount; ++v) {
            ZuMoxCamera* camera = settings.GetViewerCamera(v);
            EXPECT_EQ(camera->GetFocalLength() == 77.0, v == i) << v;
            EXPECT_EQ(camera->GetDefaultRoll() == 9.0, v == i) << v;
        }
        // The copy takes the source's position, the zero vector of a camera
        // without node.
        for (int v = 0; v < Settings::eViewerCount; ++v)
            EXPECT_EQ(settings.GetViewerCamera(v)->GetPosition(), v == i ? ZugeTVector() : kViewers[v].position);
    }
    // An empty name, a null name and a null source must each change nothing, and copying a camera
    // onto itself must keep its values. ExpectReset at the end covers all four calls.
    Settings settings(m_manager, nullptr);
    settings.SetCameraProducer("", &source);
    settings.SetCameraProducer(nullptr, &source);
    settings.SetCameraProducer("Producer Top", nullptr);
    EXPECT_NE(settings.GetCameraProducerTop()->GetFocalLength(), 77.0);
    settings.SetCameraProducer("Producer Top", settings.GetCameraProducerTop());
    ExpectReset(settings);
}

TEST_F(ZuMoxGlobalCameraSettingsTest, AssignmentCopiesEveryCameraAndKeepsItsOwn)
{
    Settings from(m_manager, nullptr);
    from.SetDefaultViewingMode(2);
    EXPECT_TRUE(from.SetDefaultCamera("Producer Back"));
    for (int i = 0; i < Settings::eViewerCount; ++i)
        from.GetViewerCamera(i)->SetFocalLength(10.0 + i);
    Settings to(m_manager, nullptr);
    to = from;
    EXPECT_STREQ(to.GetDefaultCamera(), "Producer Back");
    EXPECT_EQ(to.GetDefaultViewingMode(), 2);
    for (int i = 0; i < Settings::eViewerCount; ++i) {
        // Assignment copies values into cameras the target already owns. Sharing pointers would
        // make the write of 99 below show up in the source.
        EXPECT_NE(to.GetViewerCamera(i), from.GetViewerCamera(i));
        EXPECT_NE(to.GetViewerNode(i), from.GetViewerNode(i));
        EXPECT_EQ(to.GetViewerCamera(i)->GetFocalLength(), 10.0 + i);
        EXPECT_EQ(to.GetViewerCamera(i)->GetNode(), to.GetViewerNode(i));
    }
    to.GetViewerCamera(0)->SetFocalLength(99.0);
    EXPECT_EQ(from.GetViewerCamera(0)->GetFocalLength(), 10.0);
    // The reference makes the next line a self-assignment. Camera 3 must still hold 10 + 3 = 13
    // afterwards.
    Settings& self = from;
    from = self;
    EXPECT_STREQ(from.GetDefaultCamera(), "Producer Back");
    EXPECT_EQ(from.GetViewerCamera(3)->GetFocalLength(), 13.0);
}

TEST_F(ZuMoxGlobalCameraSettingsTest, WithoutAManagerTheViewersHaveNoCameras)
{
    // With a null manager no camera or node is made, but the default camera's name is still set,
    // as it is stored apart from the cameras.
    Settings settings(nullptr, nullptr);
    for (int i = 0; i < Settings::eViewerCount; ++i) {
        EXPECT_EQ(settings.GetViewerCamera(i), nullptr);
        EXPECT_EQ(settings.GetViewerNode(i), nullptr);
    }
    EXPECT_STREQ(settings.GetDefaultCamera(), "Producer Perspective");
    settings.Reset();
    ZuMoxCamera source(m_manager);
    settings.SetCameraProducer("Producer Top", &source);
    Settings other(m_manager, nullptr);
    // Assigns in both directions: first into settings that have no cameras to receive values, then
    // from them. The second must leave the cameras of "other" at their reset values.
    settings = other;
    other = settings;
    ExpectReset(other);
}

} // namespace
