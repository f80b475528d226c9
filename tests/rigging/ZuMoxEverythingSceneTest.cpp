/*
 * Builds one scene with many kinds of object in it, counts them, and then takes it down in several
 * orders, expecting no leaks. Each takedown test hands TakeDown a lambda that destroys part or all
 * of the scene; TakeDown then deletes the manager, which must cope with whatever is left, and asks
 * the leak checker. The scenes for this come from managers of their own, so the fixture's
 * m_manager is not affected.
 */
#include "EverythingScene.h"

#include "CharacterFixture.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace everythingscene;

namespace {

// Whatever the scene made is gone: the leak checker finds nothing reachable
// from nowhere. Without the sanitizer there is nothing to ask.
::testing::AssertionResult NoLeaks()
{
#if defined(__SANITIZE_ADDRESS__)
    // The recoverable check reports leaks without ending the process, so a leak fails this test
    // and the rest still run.
    if (__lsan_do_recoverable_leak_check() != 0)
        return ::testing::AssertionFailure() << "leaks";
#endif
    return ::testing::AssertionSuccess();
}

// Holds for a manager whose objects have all been destroyed but which itself still exists, so it
// has to run before the manager is deleted.
void ExpectEmpty(const ZuMoxSdkManager& manager)
{
    EXPECT_EQ(manager.GetSceneContainerCount(), 0);
    EXPECT_EQ(manager.GetNodeCount(), 0);
    EXPECT_EQ(manager.GetNodeAttributeCount(), 0);
    EXPECT_EQ(manager.GetLinkCount(), 0);
    EXPECT_EQ(manager.GetMaterialCount(), 0);
    EXPECT_EQ(manager.GetTextureCount(), 0);
    EXPECT_EQ(manager.GetVideoCount(), 0);
    EXPECT_EQ(manager.GetPoseCount(), 0);
    EXPECT_EQ(manager.GetCustomPropertyCount(), 0);
    EXPECT_EQ(manager.GetThumbnailCount(), 0);
    EXPECT_EQ(manager.GetSceneInfoCount(), 0);
    EXPECT_EQ(manager.GetConstraintCount(), 0);
}

// An everything scene made and taken down once, before the first test
// counts live plugs: the classes and views its objects use are made once
// per process.
struct EverythingClasses
{
    EverythingClasses()
    {
        static bool made = false;
        // The fixture is constructed anew for each test, so the static flag limits the extra scene
        // to the first one.
        if (made)
            return;
        made = true;
        if (ZuMoxSdkManager* manager = ZuMoxSdkManager::Create()) {
            EverythingScene s = BuildEverythingScene(manager);
            // The array is filled with strings that the caller owns, so they are deleted one by
            // one here.
            ZuArrayTemplate<ZuString*> names;
            s.scene->FillTakeNameArray(names);
            for (int i = 0; i < names.GetCount(); ++i)
                delete names[i];
            delete manager;
        }
    }
};

// Base classes are constructed in the order listed, so EverythingClasses has built and dropped its
// scene before the ConstraintTest part exists.
class ZuMoxEverythingSceneTest : public EverythingClasses,
                                 public riggingtest::CharacterClasses,
                                 public riggingtest::ConstraintTest
{
};

TEST_F(ZuMoxEverythingSceneTest, TheSceneHoldsEveryKind)
{
    EverythingScene s = BuildEverythingScene(m_manager);
    ZuMoxSceneContainer* scene = s.scene;
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetCharacterCount(), 3);
    EXPECT_EQ(scene->GetConstraintCount(), 9);
    EXPECT_EQ(scene->GetDeformerCount(1), 1);
    EXPECT_EQ(scene->GetDeformerCount(2), 2);
    EXPECT_EQ(scene->GetControlSetPlugCount(), 2);
    EXPECT_EQ(scene->GetCharacterPoseCount(), 2);
    EXPECT_EQ(scene->GetPoseCount(), 2);
    EXPECT_EQ(m_manager->GetBindPoseCount(scene), 1);
    EXPECT_EQ(scene->GetTakeNodeContainerCount(), 1);
    EXPECT_EQ(scene->GetTakeInfoCount(), 3);
    EXPECT_STREQ(scene->GetCurrentTakeName(), "Jump");
    EXPECT_GE(m_manager->GetVideoCount(), 2);
    EXPECT_EQ(scene->GetCharacterPose(1)->GetRootNode()->GetChildCount(true), 2);
    EXPECT_EQ(s.follower->GetInputCharacter(), s.rigged);
    EXPECT_EQ(s.plugged->GetInputType(), ZuMoxCharacter::eInputControlSet);
    ZuArrayTemplate<ZuString*> names;
    scene->FillTakeNameArray(names);
    // One name more than the three take infos counted above.
    EXPECT_EQ(names.GetCount(), 4);
    for (int i = 0; i < names.GetCount(); ++i)
        delete names[i];
}

// A manager of its own with the scene, taken down the way given, then
// deleted: nothing may be left behind.
template <class Way>
void TakeDown(Way way)
{
    // A failed assertion inside way returns from the lambda only, so the manager is still deleted
    // and the leak check still runs. After the delete the pointers in s dangle and must not be
    // used.
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    ASSERT_NE(manager, nullptr);
    EverythingScene s = BuildEverythingScene(manager);
    way(s);
    delete manager;
    EXPECT_TRUE(NoLeaks());
}

TEST_F(ZuMoxEverythingSceneTest, DeletingTheManagerTakesEverything)
{
    TakeDown([](EverythingScene& s) {
        s.manager->DestroyAllObjects();
        ExpectEmpty(*s.manager);
    });
}

TEST_F(ZuMoxEverythingSceneTest, ClearThenDeletingTheManager)
{
    TakeDown([](EverythingScene& s) {
        s.scene->Clear();
        EXPECT_EQ(s.scene->GetCharacterCount(), 0);
        // The scene had nine constraints, three of which were characters; those are gone and six
        // stay until the manager is deleted.
        EXPECT_EQ(s.scene->GetConstraintCount(), 6);
        EXPECT_EQ(s.scene->GetRootNode()->GetChildCount(), 0);
    });
}

// The bones go first, while characters, mesh links and plugs still refer to them, so each of these
// must let go of its nodes and survive on names alone.
TEST_F(ZuMoxEverythingSceneTest, TheSkeletonFirstThenCharactersPlugsAndPoses)
{
    TakeDown([](EverythingScene& s) {
        // The names are copied now because the nodes that hold them are about to be destroyed.
        ZuString hipsName = s.hips->GetName();
        ZuString legName = s.leg->GetName();
        ZuString spineName = s.spine->GetName();
        ASSERT_TRUE(s.manager->DestroyNode(s.hips, true));
        ZuMoxCharacterLinkRecord record;
        ASSERT_TRUE(s.rigged->GetLinkRecord(1, &record));
        EXPECT_EQ(record.node, nullptr);
        EXPECT_STREQ(record.name, hipsName);
        ZuMoxControlSetLink fk;
        ASSERT_TRUE(s.rigged->GetControlSet()->GetFKLink(1, &fk));
        EXPECT_EQ(fk.node, nullptr);
        EXPECT_STREQ(fk.name, hipsName);
        ZuMoxControlSetEffector effector;
        s.rigged->GetControlSet()->GetEffector(0, &effector);
        EXPECT_EQ(effector.node, nullptr);
        // The links drop the bones and the associate model, which went with
        // the hips, and keep their names; building the deformers again reads
        // nothing of them.
        ZuMoxMesh* mesh = s.mesh->GetMesh();
        ASSERT_EQ(mesh->GetLinkCount(), 2);
        for (int l = 0; l < 2; ++l) {
            EXPECT_EQ(mesh->GetLink(l)->GetLink(), nullptr);
            EXPECT_EQ(mesh->GetLink(l)->GetAssociateModel(), nullptr);
            // Both links used the spine as associate model, so both must show its name, while
            // their own link names differ.
            EXPECT_STREQ(mesh->GetLink(l)->GetAssociateModelName(), spineName);
        }
        EXPECT_STREQ(mesh->GetLink(0)->GetLinkName(), hipsName);
        EXPECT_STREQ(mesh->GetLink(1)->GetLinkName(), legName);
        s.scene->BuildDeformersFromLinks();
        ZuMoxSceneContainer* scene = s.scene;
        // Each loop ends only because the destroy call shortens the list it counts. Characters go
        // from the back, indexes 2, 1 and 0; plugs and poses go from the front.
        while (scene->GetCharacterCount() > 0)
            scene->DestroyCharacter(scene->GetCharacterCount() - 1);
        while (scene->GetControlSetPlugCount() > 0)
            scene->DestroyControlSetPlug(0);
        while (scene->GetCharacterPoseCount() > 0)
            scene->DestroyCharacterPose(0);
        // Emptied of its characters, plugs and character poses, the scene itself is still
        // registered and is left for the manager to delete.
        EXPECT_EQ(s.manager->GetSceneContainerCount(), 1);
    });
}

TEST_F(ZuMoxEverythingSceneTest, DestroyingTheSceneThenDeletingTheManager)
{
    TakeDown([](EverythingScene& s) {
        ASSERT_TRUE(s.manager->DestroySceneContainer(s.scene, true));
        EXPECT_EQ(s.manager->GetSceneContainerCount(), 0);
        // The search uses the full name with its prefix, and finding nothing shows that the
        // skeleton went with the scene.
        EXPECT_EQ(s.manager->FindNode("Model::Hips", 0), nullptr);
    });
}

} // namespace
