// Characters from host Bipeds: links, chains, the control rig and its
// keys, through the stand-in's character add-on.
#include "BipedFixture.h"

#include "curves/ZuFCurve.h"
#include "plugin/MoxMaxBipedCharacter.h"
#include "rigging/ZuMoxCharacter.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace moxsdk_2005_08_beta1;

// A Biped of every kind of chain: spine up to the neck and head, an arm
// with its hand, a leg down to a toe, a part in an empty group and a prop.
const char kBiped[] = R"(node "Hips" object bone
node "Spine" parent "Hips" object bone
node "Spine1" parent "Spine" object bone
node "Neck" parent "Spine1" object bone
node "Head" parent "Neck" object bone
node "HeadNub" parent "Head" object dummy
node "LeftShoulder" parent "Neck" object bone
node "LeftArm" parent "LeftShoulder" object bone
node "LeftForeArm" parent "LeftArm" object bone
node "RightShoulder" parent "Neck" object bone
node "RightArm" parent "RightShoulder" object bone
node "LeftUpLeg" parent "Hips" object bone
node "LeftLeg" parent "LeftUpLeg" object bone
node "LeftAnkle" parent "LeftLeg" object bone
node "LeftFoot" parent "LeftAnkle" object bone
node "Toe" parent "LeftFoot" object bone
node "Odd" parent "Hips" object bone
part "Hips" 11 0 at 0 0 90
part "Spine" 8 0 at 0 0 100
part "Spine1" 8 1 at 0 0 110
part "Neck" 16 0 at 0 0 140
part "Head" 10 0 at 0 0 150
part "LeftShoulder" 0 0 at 5 0 140
part "LeftArm" 0 1 at 10 0 140 rotate 0 0 -90
part "LeftForeArm" 0 2 at 20 0 140
part "RightShoulder" 1 0 at -5 0 140
part "RightArm" 1 1 at -10 0 140
part "LeftUpLeg" 4 0 at 10 0 90
part "LeftLeg" 4 1 at 10 0 50
part "LeftAnkle" 4 2 at 10 0 10
part "LeftFoot" 4 3 at 10 5 0
part "Toe" 6 0 at 10 10 0
part "Odd" 9 0 at 0 0 80
)";

class BipedCharacterTest : public BipedTest
{
protected:
    void SetUp() override
    {
        BipedTest::SetUp();
        mScene = mManager.CreateSceneContainer();
    }
    // Every node of the Biped marked as the host mirror marks them.
    void Driven(const std::string& text)
    {
        Scene(text);
        for (auto& [name, node] : mNodes)
            if (sbhost::FindNode(name.c_str())->GetTMController()->GetClassId().PartA() >= 0x9154)
                node->SetBipedDriven(true);
    }
    static ZugeTVector Offset(ZuMoxCharacter* c, int id)
    {
        ZuMoxCharacterLinkRecord link;
        return c->GetLinkRecord(id, &link) ? link.translationOffset : ZugeTVector(-999, -999, -999);
    }
    static bool Linked(ZuMoxCharacter* c, int id)
    {
        ZuMoxCharacterLinkRecord link;
        return c->GetLinkRecord(id, &link) && link.node;
    }
    ZuMoxNode* Rig(const char* name)
    {
        for (int i = 0; i < mRoot->GetChildCount(); ++i)
            if (mRoot->GetChild(i)->GetNameWithoutPrefix() == ZuString(name))
                return mRoot->GetChild(i);
        return nullptr;
    }

    ZuMoxSceneContainer* mScene = nullptr;
};

TEST_F(BipedCharacterTest, TwoBipedsTwoCharactersEachWithItsRig)
{
    std::string second = kBiped;
    for (std::size_t at = 0; (at = second.find("\"", at)) != std::string::npos; at = second.find("\"", at) + 1) {
        std::size_t end = second.find('"', at + 1);
        second.insert(end, "2");
        at = end + 1;
    }
    Driven(kBiped + second);
    BuildCharactersFromBipeds(GetCOREInterface(), &mManager, mScene, mRoot);
    ASSERT_EQ(mScene->GetCharacterCount(), 2);
    EXPECT_STREQ(mScene->GetCharacter(0)->GetNameWithoutPrefix().Buffer(), "Hips");
    EXPECT_STREQ(mScene->GetCharacter(1)->GetNameWithoutPrefix().Buffer(), "Hips2");
    ASSERT_NE(Rig("Hips:ControlRig"), nullptr);
    ASSERT_NE(Rig("Hips2:ControlRig"), nullptr);
    EXPECT_EQ(BipedFills(), (std::vector<std::string>{"fill \"Hips\"", "fill \"Hips2\""}));
    // Records: owned by each root, shared by its parts, and the parts'
    // transforms from the figure.
    EXPECT_TRUE(Node("Hips")->OwnsBipedRecord());
    EXPECT_EQ(Node("Head")->GetBipedRecord(), Node("Hips")->GetBipedRecord());
    EXPECT_FALSE(Node("Head")->OwnsBipedRecord());
    EXPECT_NE(Node("Head2")->GetBipedRecord(), Node("Head")->GetBipedRecord());
    EXPECT_NEAR(Node("Head")->GetLocalTranslation()[2], 10.0, 1e-4);
    EXPECT_NEAR(Node("Hips")->GetLocalTranslation()[2], 90.0, 1e-4);
    // The character's input stays unset: the rig node is no control-set plug.
    EXPECT_EQ(mScene->GetCharacter(0)->GetInputType(), 4);
    EXPECT_EQ(mScene->GetCharacter(0)->GetControlSet()->GetType(), 1);
}

// Links by chain: the legs up to the ankle or the foot by the record's leg
// links, the spine up to the neck, the head and the first toe link to the
// first node that is no part; links a chain binds carry the local figure
// transform, the others the world one.
TEST_F(BipedCharacterTest, ChainsStopWhereTheirStopIdsSay)
{
    for (int legLinks : {3, 4}) {
        SCOPED_TRACE(legLinks);
        Driven(kBiped);
        BipedStructure contents;
        contents.header = {legLinks, 3, 1};
        SetBipedContents(sbhost::FindNode("Hips"), contents);
        BuildCharactersFromBipeds(GetCOREInterface(), &mManager, mScene, mRoot);
        ZuMoxCharacter* c = mScene->GetCharacter(mScene->GetCharacterCount() - 1);
        // LeftLeg (2) is bound by the chain: local, 40 below LeftUpLeg.
        EXPECT_NEAR(Offset(c, 2)[2], -40.0, 1e-4);
        // The ankle (3) ends a chain of 3 links and is built: world.
        EXPECT_NEAR(Offset(c, 3)[2], legLinks == 3 ? 10.0 : -40.0, 1e-4);
        // The foot (4) ends a chain of 4, or follows the ankle: world.
        EXPECT_NEAR(Offset(c, 4)[1], 5.0, 1e-4);
        // Spine1 (10) chains to the neck (19), which is built: world.
        EXPECT_NEAR(Offset(c, 10)[2], 110.0, 1e-4);
        EXPECT_NEAR(Offset(c, 19)[2], 140.0, 1e-4);
        // The head chains to its nub, which is no part; the toe to nothing.
        EXPECT_NEAR(Offset(c, 20)[2], 150.0, 1e-4);
        EXPECT_TRUE(Linked(c, 132));
        // The part in an empty group has no link.
        for (int id = 0; id < 191; ++id) {
            ZuMoxCharacterLinkRecord link;
            if (c->GetLinkRecord(id, &link)) {
                EXPECT_NE(link.node, Node("Odd")) << id;
            }
        }
        mManager.DestroyAllObjects();
        mScene = mManager.CreateSceneContainer();
        mNodes.clear();
        Fresh(sbhost::GetOptions());
    }
}

TEST_F(BipedCharacterTest, TheArmsRestTurnedAQuarter)
{
    uint32_t bits;
    std::memcpy(&bits, &kBipedArmRotationX, 4);
    EXPECT_EQ(bits, 0xBFC90FDAu);
    std::memcpy(&bits, &kBipedRightArmRotationZ, 4);
    EXPECT_EQ(bits, 0x40490FDAu);
    Driven(kBiped);
    BuildCharactersFromBipeds(GetCOREInterface(), &mManager, mScene, mRoot);
    ZuMoxCharacter* c = mScene->GetCharacter(0);
    ZuMoxCharacterLinkRecord left, right;
    ASSERT_TRUE(c->GetLinkRecord(12, &left));
    ASSERT_TRUE(c->GetLinkRecord(16, &right));
    EXPECT_NEAR(left.rotationOffset[0], -90.0, 1e-4);
    EXPECT_NEAR(left.rotationOffset[2], 0.0, 1e-4);
    EXPECT_NEAR(left.translationOffset[0], 10.0, 1e-4);
    EXPECT_NEAR(std::fabs(right.rotationOffset[2]), 180.0, 1e-4);
    EXPECT_NEAR(right.scalingOffset[1], 1.0, 1e-5);
}

TEST_F(BipedCharacterTest, TheRigsMarkersEffectorsAndTheirKeys)
{
    Driven(kBiped);
    BipedStructure contents;
    contents.header = {3, 3, 3};
    BipedLimbKey key;
    key.part = "LeftForeArm";
    key.time = 30;
    key.position = Point3(1.0f, 2.0f, 3.0f);
    contents.limbKeys[0] = {key};
    SetBipedContents(sbhost::FindNode("Hips"), contents);
    BuildCharactersFromBipeds(GetCOREInterface(), &mManager, mScene, mRoot);
    ZuMoxCharacter* c = mScene->GetCharacter(0);
    ZuMoxNode* rig = Rig("Hips:ControlRig");
    ASSERT_NE(rig, nullptr);

    // FK markers mirror the parts' tree: the odd part and the props are
    // left out, their children hang on the marker above.
    ZuMoxControlSetLink hips, spine, forearm;
    ASSERT_TRUE(c->GetControlSet()->GetFKLink(0, &hips));
    ASSERT_TRUE(c->GetControlSet()->GetFKLink(9, &spine));
    ASSERT_TRUE(c->GetControlSet()->GetFKLink(13, &forearm));
    EXPECT_EQ(hips.node->GetParent(), rig);
    EXPECT_EQ(spine.node->GetParent(), hips.node);
    EXPECT_STREQ(spine.node->GetNameWithoutPrefix().Buffer(), "Spine0");
    ZuMoxMarker* marker = spine.node->GetMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetLook(), ZuMoxMarker::eSphere);
    EXPECT_EQ(marker->GetType(), ZuMoxMarker::eStandard);
    EXPECT_EQ(marker->GetColor()[2], 0.0);
    EXPECT_NEAR(spine.node->GetLocalTranslation()[2], 10.0, 1e-4);
    // The forearm's marker has its kind-1 key, in the arm's frame.
    ZuMoxTakeNode* take = forearm.node->GetCurrentTakeNode();
    ASSERT_STREQ(take->GetName(), "Take 001");
    ASSERT_EQ(take->GetTransformTX()->KeyGetCount(), 1);
    EXPECT_NEAR(take->GetTransformTZ()->KeyGetValue(0), 3.0f - 140.0f, 1e-3);

    // Effectors by id, each under the rig, at the part's world transform.
    struct
    {
        int id;
        const char* name;
        bool t, r;
        double red;
    } effectors[] = {
        {0, "Hips_Effector", false, false, 0.25},  {7, "LeftForeArm_Effector", false, false, 1.0},
        {13, "LeftArm_Effector", false, false, 1.0}, {14, "RightArm_Effector", false, false, 1.0},
        {15, "Head_Effector", false, false, 0.25}, {16, "LeftUpLeg_Effector", false, false, 1.0},
        {5, "LeftLeg_Effector", false, false, 1.0},  {1, "LeftAnkle_Effector", true, true, 0.25},
        {11, "LeftFoot_Effector", false, false, 1.0}, {10, "Neck_Effector", false, false, 1.0},
        {9, "Spine0_Effector", false, false, 1.0},
    };
    for (const auto& e : effectors) {
        ZuMoxControlSetEffector got;
        ASSERT_TRUE(c->GetControlSet()->GetEffector(e.id, &got)) << e.id;
        EXPECT_STREQ(got.node->GetNameWithoutPrefix().Buffer(), e.name);
        EXPECT_EQ(got.tActive, e.t) << e.id;
        EXPECT_EQ(got.rActive, e.r) << e.id;
        EXPECT_TRUE(got.show);
        EXPECT_EQ(got.node->GetParent(), rig);
        EXPECT_EQ(got.node->GetMarker()->GetType(), ZuMoxMarker::eIKEffector);
        EXPECT_DOUBLE_EQ(got.node->GetMarker()->GetColor()[0], e.red) << e.id;
    }
    ZuMoxControlSetEffector ankle;
    c->GetControlSet()->GetEffector(1, &ankle);
    EXPECT_NEAR(ankle.node->GetLocalTranslation()[2], 10.0, 1e-4);
    // With three toe links the first drives no effector.
    EXPECT_FALSE(c->GetControlSet()->GetEffector(32, &ankle));
}

}  // namespace
