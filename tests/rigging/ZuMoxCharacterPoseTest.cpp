/*
 * Checks a character pose as an object that owns a private scene, with its own root node and one
 * character, inside an owning scene. The tests build a small hierarchy in a source pose, bind
 * character links, control set links and effectors to its nodes, copy it to a second pose and read
 * back what the bindings point at. Nodes are matched by name in the destination, so the expected
 * results depend on search order and on which names exist there. The remaining tests cover copying
 * on a tiny stack, creation when no private scene can be had, and teardown in different orders.
 */
#include "rigging/ZuMoxCharacterPose.h"

#include "CharacterFixture.h"
#include "scene/ZuMoxSceneContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace riggingtest;

namespace {

// Gives each test a fresh owning scene in m_scene. The poses made by Pose() are listed in that
// scene, while their nodes belong under the root of the pose's own scene.
class ZuMoxCharacterPoseTest : public CharacterTest
{
protected:
    void SetUp() override
    {
        m_scene = m_manager->CreateSceneContainer();
        // A fatal failure here keeps the test body from running, so the tests can use m_scene
        // without a null check.
        ASSERT_NE(m_scene, nullptr);
    }
    ZuMoxCharacterPose* Pose(const char* name)
    {
        int index = m_scene->CreateCharacterPose(name);
        // Non-fatal because an ASSERT cannot be used in a function that returns a value; a failed
        // creation still goes on to the lookup with its negative index.
        EXPECT_GE(index, 0);
        return m_scene->GetCharacterPose(index);
    }
    // A new node below the parent of the pose's scene.
    ZuMoxNode* Below(ZuMoxNode* parent, const char* name)
    {
        ZuMoxNode* node = Node(name);
        EXPECT_TRUE(parent->AddChild(node));
        return node;
    }
    // Every node below the root, a node before its children, as
    // "name<parent" texts.
    static std::vector<std::string> Tree(ZuMoxNode* root)
    {
        std::vector<std::string> out;
        std::vector<ZuMoxNode*> stack{root};
        while (!stack.empty()) {
            ZuMoxNode* node = stack.back();
            stack.pop_back();
            // The root gets no entry of its own but still appears as the parent of its direct
            // children, as in "Model::Hips<Model::RootNode".
            if (node != root)
                out.push_back(std::string(node->GetName()) + "<" + node->GetParent()->GetName());
            // Pushed last to first so that the first child is popped next. With children Spine and
            // Leg under Hips, Leg is pushed, then Spine, and the output reads Hips, Spine, Head,
            // Leg.
            for (int i = node->GetChildCount() - 1; i >= 0; --i)
                stack.push_back(node->GetChild(i));
        }
        return out;
    }

    ZuMoxSceneContainer* m_scene = nullptr;
};

TEST_F(ZuMoxCharacterPoseTest, ANewPoseHoldsAnEmptyRootAndOneCharacter)
{
    ZuMoxCharacterPose* pose = Pose("Stance");
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->GetObjectType(), eMoxObjectCharacterPose);
    ZuMoxSceneContainer* own = pose->GetScene();
    ASSERT_NE(own, nullptr);
    // The pose must not share the owning scene, or resetting it would clear nodes that belong to
    // others.
    EXPECT_NE(own, m_scene);
    EXPECT_EQ(pose->GetRootNode(), own->GetRootNode());
    EXPECT_EQ(pose->GetRootNode()->GetChildCount(), 0);
    ASSERT_EQ(own->GetCharacterCount(), 1);
    EXPECT_EQ(pose->GetCharacter(), own->GetCharacter(0));
    EXPECT_STREQ(pose->GetCharacter()->GetName(), "Constraint::PoseCharacter");

    Below(pose->GetRootNode(), "Kept");
    // Index 1, because the pose's built-in character already holds index 0. The reset below must
    // drop this one and the added node, yet leave a character under the default name.
    ASSERT_EQ(own->CreateCharacter("Second"), 1);
    pose->ResetPose();
    EXPECT_EQ(pose->GetRootNode()->GetChildCount(), 0);
    ASSERT_EQ(own->GetCharacterCount(), 1);
    EXPECT_STREQ(pose->GetCharacter()->GetName(), "Constraint::PoseCharacter");
}

TEST_F(ZuMoxCharacterPoseTest, CopyPoseMapsTheCharacterOntoTheCopiedHierarchy)
{
    ZuMoxCharacterPose* source = Pose("From");
    ZuMoxCharacterPose* destination = Pose("To");
    ZuMoxNode* hips = Below(source->GetRootNode(), "Hips");
    ZuMoxNode* spine = Below(hips, "Spine");
    ZuMoxNode* head = Below(spine, "Head");
    ZuMoxNode* leg = Below(hips, "Leg");
    spine->SetShadingMode(3);
    head->SetVisibility(false);
    // This node lives in the owning scene, outside the source pose, so the copy creates no node of
    // that name. Link 20, FK link 2 and effector 6 use it to test a failed lookup.
    ZuMoxNode* outside = Below(m_scene->GetRootNode(), "Outside");
    // The destination holds a namesake first in search order.
    ZuMoxNode* earlier = Below(destination->GetRootNode(), "Spine");

    ZuMoxCharacter* from = source->GetCharacter();
    ZuMoxCharacterLinkRecord record;
    record.node = spine;
    record.name = "named";
    record.translationOffset = ZugeTVector(1, 2, 3, 0);
    record.rotationOffset = ZugeTVector(4, 5, 6, 0);
    record.scalingOffset = ZugeTVector(2, 2, 2, 0);
    record.parentRotationOffset = ZugeTVector(7, 8, 9, 0);
    record.hasRotationSpace = true;
    record.rotationLimits.SetMax(ZugeTVector(10, 20, 30, 0));
    record.preRotation = ZugeTVector(11, 12, 13, 0);
    record.postRotation = ZugeTVector(14, 15, 16, 0);
    record.rotationOrder = 4;
    record.axisLength = 2.5;
    ASSERT_TRUE(from->SetLinkRecord(8, record, true));
    // The record is reused with just the node changed, so links 8, 15 and 20 carry the same
    // offsets and limits.
    record.node = head;
    ASSERT_TRUE(from->SetLinkRecord(15, record, true));
    record.node = outside;
    ASSERT_TRUE(from->SetLinkRecord(20, record, true));
    from->GetParamValues()->SetMode(3, 1);
    from->GetParamValues()->SetValue(3, 42.0);
    ZuMoxControlSet* set = from->GetControlSet();
    set->SetType(ZuMoxControlSet::EType(2));
    set->SetLockXForm(true);
    set->SetLockPick(true);
    set->SetUseAxis(false);
    ASSERT_TRUE(set->SetFKLink(1, Link(hips, "fk hips")));
    ASSERT_TRUE(set->SetFKLink(2, Link(outside, "fk outside")));
    ZuMoxControlSetEffector effector = Effector(leg, true);
    effector.show = false;
    effector.rActive = true;
    effector.candidateTActive = true;
    effector.candidateRActive = true;
    ASSERT_TRUE(set->SetEffector(5, effector));
    ASSERT_TRUE(set->SetEffector(6, Effector(outside)));
    ASSERT_TRUE(set->SetAuxEffector(5, head, 1));
    ASSERT_TRUE(set->SetAuxEffector(5, spine, 2));
    ZuMoxCharacter* to = destination->GetCharacter();
    // Set opposite to the source's false, so that the check after the copy can tell a kept flag
    // from a copied one.
    to->GetControlSet()->SetUseAxis(true);

    destination->CopyPose(*source);
    EXPECT_STREQ(destination->GetName(), "Pose::From");
    ZuMoxNode* root = destination->GetRootNode();
    EXPECT_EQ(Tree(root), (std::vector<std::string>{"Model::Spine<Model::RootNode", "Model::Hips<Model::RootNode",
                                                     "Model::Spine<Model::Hips", "Model::Head<Model::Spine",
                                                     "Model::Leg<Model::Hips"}));
    // Child 0 is the Spine that was there before the copy; the copied Hips follows it.
    ZuMoxNode* copiedHips = root->GetChild(1);
    ZuMoxNode* copiedSpine = copiedHips->GetChild(0);
    ZuMoxNode* copiedHead = copiedSpine->GetChild(0);
    EXPECT_EQ(copiedSpine->GetShadingMode(), 3);
    EXPECT_FALSE(copiedHead->GetVisibility());

    ZuMoxCharacterLinkRecord link;
    ASSERT_TRUE(to->GetLinkRecord(8, &link));
    // The link came from the Spine below Hips, but the lookup by name stops at the earlier
    // namesake. The record's own name, "named", is not carried over.
    EXPECT_EQ(link.node, earlier);
    EXPECT_TRUE(link.name.IsEmpty());
    EXPECT_TRUE(link.translationOffset == record.translationOffset);
    EXPECT_TRUE(link.rotationOffset == record.rotationOffset);
    EXPECT_TRUE(link.scalingOffset == record.scalingOffset);
    EXPECT_TRUE(link.parentRotationOffset == record.parentRotationOffset);
    EXPECT_TRUE(link.hasRotationSpace);
    EXPECT_TRUE(link.rotationLimits == record.rotationLimits);
    EXPECT_TRUE(link.preRotation == record.preRotation);
    EXPECT_TRUE(link.postRotation == record.postRotation);
    EXPECT_EQ(link.rotationOrder, 4);
    EXPECT_EQ(link.axisLength, 2.5);
    ASSERT_TRUE(to->GetLinkRecord(15, &link));
    EXPECT_EQ(link.node, copiedHead);
    // No namesake: the link stays unset.
    EXPECT_FALSE(to->GetLinkRecord(20, &link));

    EXPECT_EQ(to->GetParamValues()->GetMode(3), 1);
    EXPECT_EQ(to->GetParamValues()->GetValue(3), 42.0);
    const ZuMoxControlSet* copied = to->GetControlSet();
    EXPECT_EQ(copied->GetType(), 2);
    EXPECT_TRUE(copied->GetLockXForm());
    EXPECT_TRUE(copied->GetLockPick());
    // The destination keeps its own setting here, unlike the type and the two locks, which take
    // the source's values.
    EXPECT_TRUE(copied->GetUseAxis());
    ZuMoxControlSetLink fk;
    ASSERT_TRUE(copied->GetFKLink(1, &fk));
    EXPECT_EQ(fk.node, copiedHips);
    EXPECT_STREQ(fk.name, "fk hips");
    ASSERT_TRUE(copied->GetFKLink(2, &fk));
    // A missing namesake affects an FK link differently from a character link: the slot stays
    // readable with its name, and just the node is null.
    EXPECT_EQ(fk.node, nullptr);
    EXPECT_STREQ(fk.name, "fk outside");
    ZuMoxControlSetEffector got;
    ASSERT_TRUE(copied->GetEffector(5, &got));
    EXPECT_EQ(got.node, copiedHips->GetChild(1));
    EXPECT_FALSE(got.show);
    EXPECT_TRUE(got.tActive && got.rActive && got.candidateTActive && got.candidateRActive);
    // No namesake: the effector stays unset.
    EXPECT_FALSE(copied->GetEffector(6, &got));
    ZuMoxNode* aux = nullptr;
    ASSERT_TRUE(copied->GetAuxEffector(5, &aux, 1));
    EXPECT_EQ(aux, copiedHead);
    aux = nullptr;
    // The source had Spine at this index and the destination has nodes of that name, yet nothing
    // comes across. The pointer is cleared first so that the value left by the previous call
    // cannot mislead the check.
    copied->GetAuxEffector(5, &aux, 2);
    EXPECT_EQ(aux, nullptr);

    // Onto itself nothing changes.
    const std::vector<std::string> before = Tree(root);
    // Since a copy appends to what the destination holds, an unguarded self-copy would make the
    // tree grow.
    destination->CopyPose(*destination);
    EXPECT_EQ(Tree(root), before);
}

// Carries both poses through the single void pointer that the small-stack callback receives.
struct DeepCopy
{
    ZuMoxCharacterPose* destination;
    ZuMoxCharacterPose* source;
};

TEST_F(ZuMoxCharacterPoseTest, ADeepHierarchyCopiesOnASmallStack)
{
    ZuMoxCharacterPose* source = Pose("Deep");
    ZuMoxCharacterPose* destination = Pose("Copy");
    // 64 KB over 2,500 levels leaves no frame 26 bytes: a copy recursing
    // once per level would overflow.
    const int depth = 2500;
    std::vector<ZuMoxNode*> chain;
    for (int i = 0; i < depth; ++i)
        chain.push_back(Node(("Level " + std::to_string(i)).c_str()));
    // Joined from the bottom: no addition climbs the chain.
    for (int i = depth - 1; i > 0; --i)
        ASSERT_TRUE(chain[size_t(i - 1)]->AddChild(chain[size_t(i)]));
    ASSERT_TRUE(source->GetRootNode()->AddChild(chain[0]));
    ZuMoxCharacterLinkRecord record;
    // Linking the deepest node makes the lookup by name go down the whole chain on the small stack
    // too, not just the node copy.
    record.node = chain.back();
    ASSERT_TRUE(source->GetCharacter()->SetLinkRecord(1, record, true));
    DeepCopy run{destination, source};
    ASSERT_TRUE(RunOnSmallStack(
        64 * 1024,
        [](void* data) -> void* {
            auto* r = static_cast<DeepCopy*>(data);
            r->destination->CopyPose(*r->source);
            return nullptr;
        },
        &run));
    EXPECT_EQ(destination->GetRootNode()->GetChildCount(true), depth);
    ZuMoxCharacterLinkRecord link;
    ASSERT_TRUE(destination->GetCharacter()->GetLinkRecord(1, &link));
    // Descends by loop, as each copied level has a single child, and should end at the copy of
    // "Level 2499".
    ZuMoxNode* bottom = destination->GetRootNode();
    while (bottom->GetChildCount() > 0)
        bottom = bottom->GetChild(0);
    EXPECT_EQ(link.node, bottom);
    EXPECT_STREQ(bottom->GetName(), chain.back()->GetName());
}

// A manager whose scenes run out after the first.
class OneSceneManager : public ZuMoxSdkManager
{
public:
    ZuMoxSceneContainer* NewSceneContainer() override
    {
        // The first call compares 0 and gets a real scene; the second compares 1 and gets null, as
        // does any later one.
        return m_made++ < 1 ? ZuMoxSdkManager::NewSceneContainer() : nullptr;
    }
    int m_made = 0;
};

TEST_F(ZuMoxCharacterPoseTest, APoseWithoutItsSceneIsRefused)
{
    OneSceneManager manager;
    ZuMoxSceneContainer* scene = manager.CreateSceneContainer();
    ASSERT_NE(scene, nullptr);
    // The owning scene used up the one allowed, so the pose cannot get its private scene. Creation
    // must report -1 and leave no half-made pose in the list.
    EXPECT_EQ(scene->CreateCharacterPose("Nowhere"), -1);
    EXPECT_EQ(scene->GetCharacterPoseCount(), 0);
    // Built directly, bypassing the refusal above, to show that the getters, reset and copy
    // tolerate a pose with no scene. Declared after the manager, it is destroyed before it.
    ZuMoxCharacterPose bare(&manager, "Pose::Bare");
    EXPECT_EQ(bare.GetScene(), nullptr);
    EXPECT_EQ(bare.GetRootNode(), nullptr);
    EXPECT_EQ(bare.GetCharacter(), nullptr);
    bare.ResetPose();
    bare.CopyPose(bare);
    EXPECT_EQ(manager.GetSceneContainerCount(), 1);
}

TEST_F(ZuMoxCharacterPoseTest, EveryPoseSceneGoesOnceWhateverTheOrder)
{
    // Its private scene destroyed first: the pose's own destroy is refused.
    ZuMoxCharacterPose* pose = Pose("Early");
    ZuMoxSceneContainer* own = pose->GetScene();
    ASSERT_TRUE(m_manager->DestroySceneContainer(own, true));
    // The scene is already gone, so a second request for the same pointer must be turned down,
    // just as when the pose later tries it.
    EXPECT_FALSE(m_manager->DestroySceneContainer(own, true));
    m_scene->DestroyCharacterPose(0);
    // What remains is m_scene, the owner.
    EXPECT_EQ(m_manager->GetSceneContainerCount(), 1);

    // The manager's teardown deletes the owning scene first, whose poses
    // take their scenes, poses within poses among them, out of its list.
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    ASSERT_NE(manager, nullptr);
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ASSERT_EQ(scene->CreateCharacterPose("A"), 0);
    ASSERT_EQ(scene->CreateCharacterPose("B"), 1);
    // Index 0 again, since this pose is listed in A's private scene and not beside A and B.
    ASSERT_EQ(scene->GetCharacterPose(0)->GetScene()->CreateCharacterPose("Nested"), 0);
    // One owning scene plus the private scenes of A, B and Nested.
    EXPECT_EQ(manager->GetSceneContainerCount(), 4);
    manager->DestroyAllObjects();
    EXPECT_EQ(manager->GetSceneContainerCount(), 0);
    EXPECT_EQ(manager->GetNodeCount(), 0);
    delete manager;
}

} // namespace
