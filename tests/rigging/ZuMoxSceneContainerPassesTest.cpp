/*
 * Exercises the passes a scene container runs over its whole content: takes, indexed lists,
 * clearing, the conversion between links and deformers, layer connections, media videos and
 * skeleton inherit types. Tests using the fixture get a new scene from SetUp and fill it through
 * small helpers that create a node and hang it in the tree at once. The conversion tests go one
 * way, change or empty the starting data, go back and compare. The skin test works with a manager
 * of its own that logs destruction, because the order in which deformers go is part of what it
 * checks.
 */
#include "scene/ZuMoxSceneContainer.h"

#include "CharacterFixture.h"
#include "geometry/GeometryFixture.h"
#include "geometry/ZuMoxDeformer.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMesh.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxCharacterPose.h"
#include "rigging/ZuMoxLight.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxGenericNode.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxTakeInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

using namespace riggingtest;

namespace {

using Strings = std::vector<std::string>;

// Remembers the names of the registered objects it destroys, in order.
class LoggingManager : public ZuMoxSdkManager
{
public:
    // The name is read before the base call, since the object may be gone afterwards.
    bool DestroyRegisteredObject(ZuMoxObject* object) override
    {
        m_destroyed.push_back(object->GetName());
        return ZuMoxSdkManager::DestroyRegisteredObject(object);
    }
    // Grows over the whole life of the manager; a test clears it just before the step it wants to
    // observe.
    Strings m_destroyed;
};

// The attribute classes of this folder register before plugs are counted.
struct AttributeClasses
{
    AttributeClasses()
    {
        // These calls are made for the registration they cause; the ids they return are not used.
        ZuMoxMarkerProperties::ClassId();
        ZuMoxLightProperties::ClassId();
        ZuMoxCameraProperties::ClassId();
        // The views the passes read are made on first use.
        for (int classId : {ZuMoxLightProperties::ClassId(), ZuMoxMaterialProperties::ClassId(),
                            ZuMoxTextureProperties::ClassId(), ZuMoxVideoProperties::ClassId(),
                            ZuMoxNodeProperties::ClassId(), ZuMoxDeformerProperties::ClassId(),
                            ZuMoxGenericNodeProperties::ClassId(), ZuMoxConstraintProperty::ClassId()})
            GetClassIdFilter(classId);
    }
};

// Bases are constructed in the order written here, so the class registrations are done before the
// constraint fixture is built. Keep ConstraintTest last.
class ZuMoxSceneContainerPassesTest : public CharacterClasses,
                                      public AttributeClasses,
                                      public geometrytest::GeometryClasses,
                                      public ConstraintTest
{
protected:
    void SetUp() override
    {
        m_scene = m_manager->CreateSceneContainer();
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_scene
        // without checking it.
        ASSERT_NE(m_scene, nullptr);
    }
    ZuMoxNode* Below(ZuMoxNode* parent, const char* name)
    {
        // Creates the node and adds it to the parent straight away. The check is not fatal because
        // the function returns a value.
        ZuMoxNode* node = Node(name);
        EXPECT_TRUE(parent->AddChild(node));
        return node;
    }
    ZuMoxNode* Top(const char* name) { return Below(m_scene->GetRootNode(), name); }
    // Lists the takes in index order, so callers can compare order as well as content, or look at
    // the last one added.
    static Strings TakeNames(ZuMoxTakeNodeContainer* object)
    {
        Strings names;
        for (int i = 0; i < object->GetTakeNodeCount(); ++i)
            names.push_back(object->GetTakeNodeName(i));
        return names;
    }

    ZuMoxSceneContainer* m_scene = nullptr;
};

TEST_F(ZuMoxSceneContainerPassesTest, ANewSceneHasEmptyListsAndOnlyTheDefaultTake)
{
    EXPECT_EQ(m_scene->GetCharacterCount(), 0);
    EXPECT_EQ(m_scene->GetConstraintCount(), 0);
    EXPECT_EQ(m_scene->GetDeformerCount(), 0);
    EXPECT_EQ(m_scene->GetControlSetPlugCount(), 0);
    EXPECT_EQ(m_scene->GetCharacterPoseCount(), 0);
    EXPECT_EQ(m_scene->GetPoseCount(), 0);
    EXPECT_EQ(m_scene->GetTakeNodeContainerCount(), 0);
    EXPECT_EQ(m_scene->GetTakeInfoCount(), 0);
    EXPECT_EQ(m_scene->GetSceneInfo(), nullptr);
    // No take is current yet, although the name list below already holds the default one.
    EXPECT_STREQ(m_scene->GetCurrentTakeName(), "");
    ZuArrayTemplate<ZuString*> names;
    m_scene->FillTakeNameArray(names);
    ASSERT_EQ(names.GetCount(), 1);
    EXPECT_STREQ(*names[0], "Default");
    // The strings put into the array belong to the caller, who must delete them.
    delete names[0];
}

// Takes

struct TakeScene
{
    // Stays without the take Shot, so that switching to it is incomplete.
    ZuMoxNode* a;
    ZuMoxNode* b;
    ZuMoxTexture* texture;
    ZuMoxMaterial* material;
    ZuMoxGenericNode* generic;
    ZuMoxConstraint* constraint;
    ZuMoxDeformer* deformer;
};

TEST_F(ZuMoxSceneContainerPassesTest, TakesFanOutOverEveryKindOfObject)
{
    ZuMoxSceneContent* content = m_scene->GetSceneContent();
    // The members are filled from left to right. Only the two nodes are in the scene after this;
    // the other objects must be added one by one below.
    TakeScene s{Top("A"), Top("B"), m_manager->CreateTexture("Wood"), m_manager->CreateMaterial("Red"),
                m_manager->CreateGenericNode("Gen"), Make(1, "Pin"), m_manager->CreateDeformer("Skin", "Skin")};
    ASSERT_TRUE(content->AddTexture(s.texture));
    ASSERT_TRUE(content->AddMaterial(s.material));
    ASSERT_TRUE(m_scene->AddGenericNode(s.generic));
    ASSERT_TRUE(m_scene->AddConstraint(s.constraint));
    EXPECT_EQ(s.constraint->GetSceneContent(), content);
    ASSERT_TRUE(m_scene->AddDeformer(s.deformer));
    // Given to one node and not to the other, which makes the switch below a partial one.
    ASSERT_NE(s.b->CreateTakeNode("Shot"), nullptr);
    ASSERT_NE(s.generic->CreateTakeNode("Shot"), nullptr);
    ASSERT_NE(s.constraint->CreateTakeNode("Shot"), nullptr);
    ASSERT_NE(s.deformer->CreateTakeNode("Shot"), nullptr);

    // False reports that some node lacks the take, but the switch happens all the same: the name
    // becomes current and objects that have the take follow. The error id stays 0, so only the
    // text explains the result.
    EXPECT_FALSE(m_scene->MakeTakeCurrent("Shot"));
    EXPECT_STREQ(m_scene->GetCurrentTakeName(), "Shot");
    EXPECT_EQ(m_scene->GetLastErrorID(), 0);
    EXPECT_STREQ(m_scene->GetLastErrorString(), "Not all nodes have a take node called Shot");
    EXPECT_STREQ(s.b->GetCurrentTakeNodeName(), "Shot");
    // A node without the take falls back to Default.
    EXPECT_STREQ(s.a->GetCurrentTakeNodeName(), "Default");
    // Containers and the object list's owners come along.
    EXPECT_STREQ(s.generic->GetCurrentTakeNodeName(), "Shot");
    EXPECT_STREQ(s.constraint->GetCurrentTakeNodeName(), "Shot");
    EXPECT_STREQ(s.deformer->GetCurrentTakeNodeName(), "Shot");

    // The material gets the take in advance, so adding it to all meets one object that already has
    // it.
    ASSERT_NE(s.material->CreateTakeNode("Extra"), nullptr);
    // Again false without being a refusal: the objects that lacked the take receive it, among them
    // the switcher and the root, and the material does not get a second one.
    EXPECT_FALSE(m_scene->AddTakeToAll("Extra"));
    EXPECT_STREQ(m_scene->GetLastErrorString(),
                 "At least one node, texture or material already has a take called Extra");
    for (ZuMoxTakeNodeContainer* object : std::initializer_list<ZuMoxTakeNodeContainer*>{
             m_scene->GetCameraSwitcherNode(), m_scene->GetRootNode(), s.a, s.texture})
        EXPECT_EQ(TakeNames(object).back(), "Extra") << object->GetName();
    EXPECT_EQ(TakeNames(s.material), (Strings{"Default", "Extra"}));
    // Only MakeTakeCurrent reaches past nodes and media.
    EXPECT_EQ(TakeNames(s.generic), (Strings{"Default", "Shot"}));

    // The default take cannot be removed this way: the call returns false and the node keeps it.
    EXPECT_FALSE(m_scene->RemoveTakeFromAll("Default"));
    EXPECT_STREQ(m_scene->GetLastErrorString(), "Not all nodes, textures and materials have a take called Default");
    EXPECT_EQ(TakeNames(s.a), (Strings{"Default", "Extra"}));
    // By now the nodes, the texture and the material all have the take, so this removal is
    // complete and returns true.
    EXPECT_TRUE(m_scene->RemoveTakeFromAll("Extra"));
    EXPECT_EQ(TakeNames(s.material), (Strings{"Default"}));

    // Order of first appearance across kinds; the deformers' takes are not
    // the scene's.
    ASSERT_NE(s.texture->CreateTakeNode("Tex"), nullptr);
    ASSERT_NE(s.generic->CreateTakeNode("Gen"), nullptr);
    ASSERT_NE(s.constraint->CreateTakeNode("Con"), nullptr);
    // The same name as on the texture, to show that a repeated name is listed once and keeps its
    // first place.
    ASSERT_NE(s.constraint->CreateTakeNode("Tex"), nullptr);
    ASSERT_NE(s.deformer->CreateTakeNode("Def"), nullptr);
    ZuArrayTemplate<ZuString*> names;
    // Left in the array on purpose: filling starts from an empty list, so this entry must not
    // appear in the result.
    names.Add(new ZuString("stale"));
    m_scene->FillTakeNameArray(names);
    Strings listed;
    for (int i = 0; i < names.GetCount(); ++i)
        listed.push_back(static_cast<const char*>(*names[i]));
    // The nodes give Default and Shot, the texture Tex, the generic node Gen and the constraint
    // Con. Def, which exists only on the deformer, is missing.
    EXPECT_EQ(listed, (Strings{"Default", "Shot", "Tex", "Gen", "Con"}));
    for (int i = 0; i < names.GetCount(); ++i)
        delete names[i];
    for (const char* name : {"Default", "Shot", "Tex", "Gen", "Con"})
        EXPECT_TRUE(m_scene->HasTakeName(name)) << name;
    // One name from a deformer, one that exists nowhere and one that differs in case alone: names
    // are compared case sensitively.
    for (const char* name : {"Def", "Nope", "shot"})
        EXPECT_FALSE(m_scene->HasTakeName(name)) << name;
}

TEST_F(ZuMoxSceneContainerPassesTest, TakeInfosGoThroughTheNameOfATake)
{
    ASSERT_NE(Top("A")->CreateTakeNode("Shot"), nullptr);
    ZuMoxTakeInfo info;
    // No object has a take of this name, so the info is refused and nothing is stored.
    info.mName = "Missing";
    EXPECT_FALSE(m_scene->SetTakeInfo(info));
    EXPECT_EQ(m_scene->GetTakeInfoCount(), 0);
    EXPECT_EQ(m_scene->GetTakeInfo("Missing"), nullptr);

    info.mName = "Shot";
    info.mDescription = "first";
    EXPECT_TRUE(m_scene->SetTakeInfo(info));
    ZuMoxTakeInfo* kept = m_scene->GetTakeInfo("Shot");
    ASSERT_NE(kept, nullptr);
    // The scene keeps a copy, so the local info can be changed and used again.
    EXPECT_NE(kept, &info);
    info.mDescription = "second";
    EXPECT_TRUE(m_scene->SetTakeInfo(info));
    EXPECT_EQ(m_scene->GetTakeInfoCount(), 1);
    // Setting the same name again updates the stored info in place. The count stays 1 and the
    // pointer handed out earlier remains valid.
    EXPECT_EQ(m_scene->GetTakeInfo("Shot"), kept);
    EXPECT_STREQ(kept->mDescription, "second");
    // The stored info is passed back as its own source; it must survive this and stay in its slot.
    EXPECT_TRUE(m_scene->SetTakeInfo(*kept));
    EXPECT_EQ(m_scene->GetTakeInfoAt(0), kept);
    EXPECT_EQ(m_scene->GetTakeInfoAt(1), nullptr);
}

// Characters, constraints, plugs and poses

TEST_F(ZuMoxSceneContainerPassesTest, CharactersPlugsAndPosesByIndex)
{
    // The result is the index of the new character. A prefix in the given name is replaced, so
    // Model::Villain becomes Constraint::Villain.
    EXPECT_EQ(m_scene->CreateCharacter("Hero"), 0);
    EXPECT_EQ(m_scene->CreateCharacter("Model::Villain"), 1);
    ASSERT_EQ(m_scene->GetCharacterCount(), 2);
    EXPECT_STREQ(m_scene->GetCharacter(0)->GetName(), "Constraint::Hero");
    EXPECT_STREQ(m_scene->GetCharacter(1)->GetName(), "Constraint::Villain");
    // Characters belong to the scene and are not counted among the manager's constraints.
    EXPECT_EQ(m_manager->GetConstraintCount(), 0);
    // One below the first index and one past the last; both give null.
    for (int index : {-1, 2})
        EXPECT_EQ(m_scene->GetCharacter(index), nullptr) << index;
    // Destroying by an index outside the range changes nothing.
    m_scene->DestroyCharacter(2);
    m_scene->DestroyCharacter(-1);
    EXPECT_EQ(m_scene->GetCharacterCount(), 2);
    // The later character moves down to index 0, so indices kept from before this call no longer
    // fit.
    m_scene->DestroyCharacter(0);
    ASSERT_EQ(m_scene->GetCharacterCount(), 1);
    EXPECT_STREQ(m_scene->GetCharacter(0)->GetName(), "Constraint::Villain");

    EXPECT_FALSE(m_scene->AddConstraint(nullptr));
    // Makes one constraint of each kind from 1 to 6. The remaining character is the one of type 7,
    // which brings the total to 7.
    for (int kind = 1; kind <= 6; ++kind)
        EXPECT_TRUE(m_scene->AddConstraint(Make(kind, "C"))) << kind;
    EXPECT_EQ(m_scene->GetConstraintCount(), 7);
    EXPECT_EQ(m_scene->GetConstraintCountOfType(7), 1);
    EXPECT_NE(m_scene->GetPositionConstraint(0), nullptr);
    EXPECT_NE(m_scene->GetRotationConstraint(0), nullptr);
    EXPECT_NE(m_scene->GetScaleConstraint(0), nullptr);
    EXPECT_NE(m_scene->GetSingleChainIKConstraint(0), nullptr);
    EXPECT_NE(m_scene->GetAimConstraint(0), nullptr);
    // The typed getters count within their own type: the character is the first of its type
    // whatever its place in the full list.
    EXPECT_EQ(m_scene->GetCharacterConstraint(0), m_scene->GetCharacter(0));
    // There is one position constraint, so index 1 is already past the end, although the scene
    // holds seven constraints.
    EXPECT_EQ(m_scene->GetPositionConstraint(1), nullptr);
    EXPECT_EQ(m_scene->GetConstraint(7), nullptr);

    EXPECT_EQ(m_scene->CreateControlSetPlug("Rig"), 0);
    EXPECT_EQ(m_scene->CreateControlSetPlug("Other"), 1);
    EXPECT_STREQ(m_scene->GetControlSetPlug(0)->GetName(), "ControlSetPlug::Rig");
    EXPECT_EQ(m_scene->GetControlSetPlug(2), nullptr);
    m_scene->DestroyControlSetPlug(5);
    m_scene->DestroyControlSetPlug(0);
    ASSERT_EQ(m_scene->GetControlSetPlugCount(), 1);
    EXPECT_STREQ(m_scene->GetControlSetPlug(0)->GetName(), "ControlSetPlug::Other");

    // A character pose brings a scene container of its own, so the manager's count rises by one
    // with the pose and falls back when the pose is destroyed.
    const int scenes = m_manager->GetSceneContainerCount();
    EXPECT_EQ(m_scene->CreateCharacterPose("Stance"), 0);
    ASSERT_NE(m_scene->GetCharacterPose(0), nullptr);
    EXPECT_STREQ(m_scene->GetCharacterPose(0)->GetName(), "Pose::Stance");
    EXPECT_EQ(m_manager->GetSceneContainerCount(), scenes + 1);
    EXPECT_EQ(m_scene->GetCharacterPose(1), nullptr);
    // Outside the range, so the pose at index 0 is still there for the next call.
    m_scene->DestroyCharacterPose(1);
    m_scene->DestroyCharacterPose(0);
    EXPECT_EQ(m_scene->GetCharacterPoseCount(), 0);
    EXPECT_EQ(m_manager->GetSceneContainerCount(), scenes);

    // Clear takes the characters, plugs and poses; deformers and the other
    // constraints stay.
    ZuMoxDeformer* skin = m_manager->CreateDeformer("Body", "Skin");
    ASSERT_TRUE(m_scene->AddDeformer(skin));
    m_scene->CreateCharacterPose("Again");
    m_scene->Clear();
    EXPECT_EQ(m_scene->GetCharacterCount(), 0);
    // Seven less the one character.
    EXPECT_EQ(m_scene->GetConstraintCount(), 6);
    EXPECT_EQ(m_scene->GetDeformerCount(), 1);
    EXPECT_EQ(m_scene->GetControlSetPlugCount(), 0);
    EXPECT_EQ(m_scene->GetCharacterPoseCount(), 0);
    // The scene of the pose made just before has gone with it.
    EXPECT_EQ(m_manager->GetSceneContainerCount(), scenes);
}

// Clear and the switcher

TEST_F(ZuMoxSceneContainerPassesTest, ClearLeavesTheSceneAsNew)
{
    // Changes as much of the scene's state as possible and then checks each part after Clear. What
    // the scene owns must be destroyed, the root and the switcher must be reset but stay the same
    // objects, and what it merely refers to must survive in the manager.
    ZuMoxNode* root = m_scene->GetRootNode();
    ZuMoxNode* parent = Top("N0");
    // Each index divisible by 3 starts a new branch at the root, and the others extend the last
    // one: N0 to N2, N3 to N5, N6 to N8 and N9 alone. That is ten nodes in branches of different
    // depth.
    for (int i = 1; i < 10; ++i)
        parent = Below(i % 3 ? parent : root, ("N" + std::to_string(i)).c_str());
    ASSERT_NE(root->CreateTakeNode("Shot"), nullptr);
    ZuMoxNode* switcher = m_scene->GetCameraSwitcherNode();
    ASSERT_NE(switcher->CreateTakeNode("Shot"), nullptr);
    switcher->SetName("Renamed");
    switcher->SetVisibility(true);
    switcher->SetShadingMode(3);
    switcher->GetCameraSwitcher()->SetDefaultCameraIndex(4);
    // A file's connections may place the switcher in the tree.
    ASSERT_TRUE(root->GetChild(0)->AddChild(switcher));

    m_scene->SetSceneInfo(m_manager->CreateSceneInfo());
    ZuMoxGenericNode* twice = m_manager->CreateGenericNode("Twice");
    ZuMoxGenericNode* once = m_manager->CreateGenericNode("Once");
    ASSERT_TRUE(m_scene->AddGenericNode(once));
    ASSERT_TRUE(m_scene->AddGenericNode(twice));
    // Twice reaches the scene by two calls. The count below is still 2 for the two objects, and
    // clearing must not destroy it a second time.
    ASSERT_TRUE(m_scene->GetSceneContent()->AddTakeNodeContainer(twice));
    ASSERT_EQ(m_scene->GetTakeNodeContainerCount(), 2);
    m_scene->CreateControlSetPlug("Rig");
    m_scene->CreateCharacterPose("Pose");
    ZuMoxPose* pose = m_manager->CreatePose("Bind", 1);
    ASSERT_TRUE(m_scene->AddPose(pose));
    m_scene->MakeTakeCurrent("Shot");
    ZuMoxTakeInfo info;
    info.mName = "Shot";
    ASSERT_TRUE(m_scene->SetTakeInfo(info));
    m_scene->GetGlobalTimeSettings()->SetCurrentTimeMarker(3);
    // Taken after the character pose was made, so the nodes of the pose's scene are included.
    const int nodes = m_manager->GetNodeCount();

    m_scene->Clear();
    EXPECT_EQ(root->GetChildCount(), 0);
    // Only the root remains; the switcher is not counted here.
    EXPECT_EQ(m_scene->GetSceneContent()->GetNodeCount(), 1);
    EXPECT_EQ(TakeNames(root), (Strings{"Default"}));
    // The tree, and the root, switcher and viewers of the pose's scene.
    EXPECT_EQ(m_manager->GetNodeCount(), nodes - 10 - 9);
    // The same object as before: it is reset to its defaults, not replaced, so pointers to it stay
    // good.
    EXPECT_EQ(m_scene->GetCameraSwitcherNode(), switcher);
    EXPECT_EQ(switcher->GetParent(), nullptr);
    EXPECT_STREQ(switcher->GetName(), "Model::Camera Switcher");
    EXPECT_FALSE(switcher->GetVisibility());
    EXPECT_EQ(switcher->GetShadingMode(), 1);
    EXPECT_EQ(switcher->GetCameraSwitcher()->GetDefaultCameraIndex(), 0);
    EXPECT_EQ(TakeNames(switcher), (Strings{"Default"}));
    EXPECT_EQ(m_scene->GetSceneInfo(), nullptr);
    EXPECT_EQ(m_manager->GetSceneInfoCount(), 0);
    EXPECT_EQ(m_scene->GetTakeNodeContainerCount(), 0);
    EXPECT_EQ(m_manager->FindGenericNode("Twice"), nullptr);
    EXPECT_EQ(m_manager->FindGenericNode("Once"), nullptr);
    EXPECT_EQ(m_scene->GetControlSetPlugCount(), 0);
    EXPECT_EQ(m_scene->GetCharacterPoseCount(), 0);
    EXPECT_EQ(m_scene->GetPoseCount(), 0);
    // The scene lets go of the pose without destroying it; the manager still holds it.
    EXPECT_EQ(m_manager->GetPoseCount(), 1);
    EXPECT_STREQ(m_scene->GetCurrentTakeName(), "");
    EXPECT_EQ(m_scene->GetTakeInfoCount(), 0);
    EXPECT_EQ(m_scene->GetGlobalTimeSettings()->GetCurrentTimeMarker(), -1);
}

TEST_F(ZuMoxSceneContainerPassesTest, SwitcherNodeIsReplacedKeptOrRefused)
{
    // Three inputs are tried in turn: null is refused, the present switcher is accepted without
    // change, and another node takes its place.
    ZuMoxNode* old = m_scene->GetCameraSwitcherNode();
    ZuMoxNode* below = Node("Below");
    ASSERT_TRUE(old->AddChild(below));
    ZuMoxNode* fresh = Node("File Switcher");
    // Both the new switcher and the old one with its child are already in this count.
    const int nodes = m_manager->GetNodeCount();
    EXPECT_FALSE(m_scene->SetCameraSwitcherNode(nullptr));
    EXPECT_EQ(m_scene->GetCameraSwitcherNode(), old);
    EXPECT_TRUE(m_scene->SetCameraSwitcherNode(old));
    EXPECT_EQ(m_manager->GetNodeCount(), nodes);
    // Passing the present switcher must not destroy it first; using the node afterwards shows that
    // it is alive.
    EXPECT_TRUE(old->CreateTakeNode("Still usable"));
    EXPECT_TRUE(m_scene->SetCameraSwitcherNode(fresh));
    EXPECT_EQ(m_scene->GetCameraSwitcherNode(), fresh);
    // The old switcher and the child below it are destroyed; the new one existed before, so the
    // difference is 2.
    EXPECT_EQ(m_manager->GetNodeCount(), nodes - 2);
    EXPECT_EQ(m_manager->FindNode("Model::Below", 0), nullptr);
}

// Skins as links and as deformers

TEST(ZuMoxSceneContainerSkinTest, LinksBecomeDeformersAndComeBack)
{
    // This test has no fixture, so it registers the geometry classes itself. Declared before the
    // manager, they are ready when it is built and are destroyed after it.
    geometrytest::GeometryClasses geometryClasses;
    LoggingManager manager;
    ZuMoxSceneContainer* scene = manager.CreateSceneContainer();
    ASSERT_NE(scene, nullptr);
    ZuMoxNode* root = scene->GetRootNode();
    ZuMoxNode* body = manager.CreateNode("Body");
    ZuMoxNode* hip = manager.CreateNode("Hip");
    ZuMoxNode* leg = manager.CreateNode("Leg");
    ZuMoxNode* model = manager.CreateNode("Rig");
    for (ZuMoxNode* node : {body, hip, model})
        ASSERT_TRUE(root->AddChild(node));
    ASSERT_TRUE(hip->AddChild(leg));
    ZuMoxMesh* mesh = manager.CreateMesh();
    body->SetNodeAttribute(mesh);
    ASSERT_TRUE(mesh->InitControlPoints(4));
    struct Bone
    {
        ZuMoxNode* node;
        // May be null; then the link gets no associate model and the cluster no reference to one.
        ZuMoxNode* associate;
        std::vector<int> indices;
        std::vector<double> weights;
    };
    // Together the two bones cover the four control points without overlap, and the weights all
    // differ, so a mix-up of points or bones shows in the comparison later.
    const Bone bones[] = {{hip, model, {0, 1}, {0.25, 0.5}}, {leg, nullptr, {2, 3}, {0.75, 1.0}}};
    for (int b = 0; b < 2; ++b) {
        ZuMoxLink* link = manager.CreateLink();
        link->SetLink(bones[b].node);
        if (bones[b].associate)
            link->SetAssociateModel(bones[b].associate);
        for (size_t i = 0; i < bones[b].indices.size(); ++i)
            link->AddControlPointIndex(bones[b].indices[i], bones[b].weights[i]);
        // The values depend on the bone where possible: translation x is 0 and then 1, the second
        // rotation angle 0 and then 20. Transforms swapped between clusters would therefore be
        // noticed.
        link->SetTransformTranslation(ZugeTVector(b, 2, 3, 0));
        link->SetTransformLinkRotation(ZugeTVector(10, 20 * b, 30, 0));
        link->SetTransformAssociateModelScaling(ZugeTVector(1, 2, 3, 0));
        ASSERT_EQ(mesh->AddLink(link), b);
    }
    // A link without a bone makes no cluster.
    ASSERT_EQ(mesh->AddLink(manager.CreateLink()), 2);
    // Takes the name that the hip's cluster would get, which forces a number onto the built one.
    ZuMoxDeformer* clash = manager.CreateDeformer("Cluster Hip", "Cluster");
    ASSERT_TRUE(scene->AddDeformer(clash));

    scene->BuildDeformersFromLinks();
    // The deformer added by hand, one skin for the mesh and one cluster for each of the two links
    // with a bone.
    ASSERT_EQ(scene->GetDeformerCount(), 4);
    EXPECT_STREQ(scene->GetDeformer(1)->GetName(), "Deformer::Skin Body");
    EXPECT_STREQ(scene->GetDeformer(2)->GetName(), "SubDeformer::Cluster Hip 1");
    EXPECT_STREQ(scene->GetDeformer(3)->GetName(), "SubDeformer::Cluster Leg");
    // The plain list has the skin at index 1, behind the clash. With the second argument the index
    // counts among skins, so 0 finds it.
    ZuMoxDeformer* skin = scene->GetDeformer(0, 1);
    ZuMoxDeformer* hipCluster = scene->GetDeformer(2);
    // The connections run from bone to cluster, from cluster to skin and from skin to the mesh's
    // node. The way back to links depends on this chain.
    EXPECT_TRUE(body->GetPropertyHandler()->IsConnectedSrc(skin->GetPropertyHandler()));
    EXPECT_TRUE(skin->GetPropertyHandler()->IsConnectedSrc(hipCluster->GetPropertyHandler()));
    EXPECT_TRUE(hipCluster->GetPropertyHandler()->IsConnectedSrc(hip->GetPropertyHandler()));
    // The hip has an associate model and the leg has none.
    EXPECT_EQ(hipCluster->GetClusterProperties()->m_srcModelReference.GetCount(), 1);
    EXPECT_EQ(scene->GetDeformer(3)->GetClusterProperties()->m_srcModelReference.GetCount(), 0);
    EXPECT_EQ(hipCluster->GetControlPointIndicesCount(), 2);

    // Again: every name repeats once more.
    ZuMoxMesh* second = manager.CreateMesh();
    // Carries its prefix already; the skin is named after the part behind it, Skin Arm.
    ZuMoxNode* arm = manager.CreateNode("Model::Arm");
    arm->SetNodeAttribute(second);
    ASSERT_TRUE(root->AddChild(arm));
    second->InitControlPoints(1);
    ZuMoxLink* armLink = manager.CreateLink();
    armLink->SetLink(hip);
    second->AddLink(armLink);
    // A second link to the same bone within one mesh, so that a cluster name repeats inside a
    // single build.
    second->AddLink(manager.CreateLink());
    second->GetLink(1)->SetLink(hip);
    scene->BuildDeformersFromLinks();
    Strings names;
    for (int i = 4; i < scene->GetDeformerCount(); ++i)
        names.push_back(scene->GetDeformer(i)->GetName());
    // The first mesh is built again too.
    EXPECT_EQ(names, (Strings{"Deformer::Skin Body", "SubDeformer::Cluster Hip 2", "SubDeformer::Cluster Leg 1",
                              "Deformer::Skin Arm", "SubDeformer::Cluster Hip 3", "SubDeformer::Cluster Hip 4"}));
    // From the back, because a removal moves later entries down. Taking a deformer off the scene
    // does not destroy it, so that is a step of its own. What remains is the set from the first
    // build.
    for (int i = scene->GetDeformerCount() - 1; i >= 4; --i) {
        ZuMoxDeformer* deformer = scene->GetDeformer(i);
        scene->RemoveDeformer(deformer);
        manager.DestroyRegisteredObject(deformer);
    }
    scene->RemoveDeformer(clash);
    manager.DestroyRegisteredObject(clash);
    // From here on the log shows only what the scene itself destroys.
    manager.m_destroyed.clear();

    // A file may name points the geometry does not have.
    hipCluster->AddControlPointIndex(9, 0.5);
    // Taken off the mesh so that the rebuilt links cannot be confused with the old ones, and kept
    // as the expected values. The test must destroy them at the end.
    std::vector<ZuMoxLink*> originals;
    while (mesh->GetLinkCount() > 0)
        originals.push_back(mesh->RemoveLink(0));
    scene->BuildLinksFromClusters();
    // Two and not three: the link without a bone had no cluster to come back from.
    ASSERT_EQ(mesh->GetLinkCount(), 2);
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        ZuMoxLink* built = mesh->GetLink(b);
        ZuMoxLink* original = originals[size_t(b)];
        EXPECT_EQ(built->GetLink(), original->GetLink());
        EXPECT_EQ(built->GetAssociateModel(), original->GetAssociateModel());
        // The hip's cluster names the points 0, 1 and 9, but the mesh has only four points. Index
        // 9 is left out, and the count matches the original 2.
        ASSERT_EQ(built->GetControlPointIndicesCount(), original->GetControlPointIndicesCount());
        for (int i = 0; i < built->GetControlPointIndicesCount(); ++i) {
            EXPECT_EQ(built->GetControlPointIndices()[i], original->GetControlPointIndices()[i]);
            EXPECT_EQ(built->GetControlPointWeights()[i], original->GetControlPointWeights()[i]);
        }
        // Compared exactly: the matrices have to pass through the cluster without being changed.
        EXPECT_TRUE(built->GetTransformMatrix() == original->GetTransformMatrix());
        EXPECT_TRUE(built->GetTransformLinkMatrix() == original->GetTransformLinkMatrix());
        EXPECT_TRUE(built->GetTransformAssociateModelMatrix() == original->GetTransformAssociateModelMatrix());
    }
    // The other mesh's deformers went before: its links stay as they were.
    EXPECT_EQ(second->GetLinkCount(), 2);

    scene->DestroyDeformers();
    EXPECT_EQ(scene->GetDeformerCount(), 0);
    // Clusters go before the skin they feed, although the scene lists the skin first.
    EXPECT_EQ(manager.m_destroyed,
              (Strings{"SubDeformer::Cluster Hip 1", "SubDeformer::Cluster Leg", "Deformer::Skin Body"}));
    for (ZuMoxLink* link : originals)
        manager.DestroyLink(link);
}

// Layers as connections and back

template <class Object>
void ExpectLayerRoundTrip(ZuMoxSdkManager& manager, ZuMoxSceneContainer& scene,
                          Object* (ZuMoxSdkManager::*create)(const char*))
{
    // Runs one check for materials or for textures, chosen by the template argument and the
    // matching create function. A fatal failure in here leaves this function only; the calling
    // test goes on.
    ZuMoxNode* node = manager.CreateNode("Shape");
    ZuMoxMesh* mesh = manager.CreateMesh();
    node->SetNodeAttribute(mesh);
    ASSERT_TRUE(scene.GetRootNode()->AddChild(node));
    Object* o[3] = {(manager.*create)("A"), (manager.*create)("B"), (manager.*create)("C")};
    for (int l = 0; l < 3; ++l)
        ASSERT_GE(mesh->CreateLayer(), 0);
    // Fetches the layer's material or texture element, creating it if there is none. The branch
    // for the other type is discarded at compile time, which lets one lambda return either element
    // type.
    auto element = [&](int layer) -> auto& {
        ZuMoxLayer* at = mesh->GetLayer(layer);
        if constexpr (std::is_same_v<Object, ZuMoxMaterial>)
            return *at->GetOrCreateMaterials();
        else
            return *at->GetOrCreateTextures();
    };
    // Writes the mode and both arrays from nothing, so the same helper prepares the elements
    // before each direction.
    auto set = [](auto& e, int mode, std::vector<Object*> direct, std::vector<int> indices) {
        e.SetReferenceMode(mode);
        e.Clear();
        for (Object* object : direct)
            e.GetDirectArray().Add(object);
        for (int index : indices)
            e.GetIndexArray().Add(index);
    };
    // Copies the array into a vector, which can be compared as a whole.
    auto direct = [](auto& e) {
        std::vector<Object*> out;
        for (int i = 0; i < e.GetDirectArray().GetCount(); ++i)
            out.push_back(e.GetDirectArray()[i]);
        return out;
    };
    auto indices = [](auto& e) {
        std::vector<int> out;
        for (int i = 0; i < e.GetIndexArray().GetCount(); ++i)
            out.push_back(e.GetIndexArray()[i]);
        return out;
    };
    // The connections are looked for on the node that carries the mesh, not on the mesh.
    ZuMoxPropertyHandler* holder = node->GetPropertyHandler();
    set(element(0), ZuMoxLayerElement::eDirect, {o[0], o[1]}, {});
    set(element(1), ZuMoxLayerElement::eIndexToDirect, {o[2]}, {0, 1, 5, 0});
    set(element(2), ZuMoxLayerElement::eIndex, {o[2]}, {7});
    if constexpr (std::is_same_v<Object, ZuMoxMaterial>)
        scene.ConnectLayerMaterials();
    else
        scene.ConnectLayerTextures();
    const int classId = o[0]->GetPropertyHandler()->GetClassId();
    // A and B come from layer 0 and C from layer 1, in the order of the layers. C also stands on
    // layer 2 but is connected once.
    ASSERT_EQ(holder->GetSrcCount(classId), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(holder->GetSrcObject(i, classId), o[i]->GetPropertyHandler());
    // The element has a single direct entry, so 1 and 5 point past its end and become -1. Index 0
    // stays as it is: it refers to the element's own array, not to the connection where C is
    // third.
    EXPECT_EQ(indices(element(1)), (std::vector<int>{0, -1, -1, 0}));
    // An element with indices alone is left untouched, even though 7 matches no object.
    EXPECT_EQ(indices(element(2)), (std::vector<int>{7}));

    // Read back into emptied elements.
    set(element(0), ZuMoxLayerElement::eDirect, {}, {});
    set(element(1), ZuMoxLayerElement::eIndexToDirect, {}, {1, 2, 1});
    set(element(2), ZuMoxLayerElement::eIndex, {}, {2});
    if constexpr (std::is_same_v<Object, ZuMoxMaterial>)
        scene.FillLayerMaterialsFromConnections();
    else
        scene.FillLayerTexturesFromConnections();
    // In direct mode the element takes over all connected objects in their order.
    EXPECT_EQ(direct(element(0)), (std::vector<Object*>{o[0], o[1], o[2]}));
    // The indices 1, 2, 1 refer to the connections and select B and C. The array receives each of
    // them once, and the indices are rewritten to 0, 1, 0 to point into it.
    EXPECT_EQ(direct(element(1)), (std::vector<Object*>{o[1], o[2]}));
    EXPECT_EQ(indices(element(1)), (std::vector<int>{0, 1, 0}));
    EXPECT_TRUE(direct(element(2)).empty());
    // Here the index keeps its value and goes on referring to the connections; no object is
    // copied.
    EXPECT_EQ(indices(element(2)), (std::vector<int>{2}));
}

TEST_F(ZuMoxSceneContainerPassesTest, LayerMaterialsAndTexturesRoundTripThroughConnections)
{
    {
        // Lives until the end of the block, so failures in the second run are not marked with this
        // name as well.
        SCOPED_TRACE("materials");
        ExpectLayerRoundTrip<ZuMoxMaterial>(*m_manager, *m_scene, &ZuMoxSdkManager::CreateMaterial);
    }
    // Removes the first run's node, because the connecting pass works on the whole scene.
    m_scene->Clear();
    {
        SCOPED_TRACE("textures");
        ExpectLayerRoundTrip<ZuMoxTexture>(*m_manager, *m_scene, &ZuMoxSdkManager::CreateTexture);
    }
}

// Media

TEST_F(ZuMoxSceneContainerPassesTest, MediaFilesGetTheirVideos)
{
    ZuMoxSceneContent* content = m_scene->GetSceneContent();
    // Has a media name and a relative path, both of which the new video should take over.
    ZuMoxTexture* named = m_manager->CreateTexture("Named");
    named->SetFileName("/maps/wood.png");
    named->SetRelativeFileName("maps/wood.png");
    named->SetMediaName("Video::Clip");
    // Without a media name, the video is named after the texture.
    ZuMoxTexture* plain = m_manager->CreateTexture("Plain");
    plain->SetFileName("/maps/stone.png");
    // Has no file, so there is nothing to make a video from.
    ZuMoxTexture* bare = m_manager->CreateTexture("Bare");
    // Has a file but also a video already; that one must stay connected and no second one be made.
    ZuMoxTexture* served = m_manager->CreateTexture("Served");
    served->SetFileName("/maps/own.png");
    ZuMoxVideo* own = m_manager->CreateVideo("Own");
    ASSERT_TRUE(served->GetProperties()->ConnectSrc(own->GetPropertyHandler()));
    for (ZuMoxTexture* texture : {named, plain, bare, served})
        ASSERT_TRUE(content->AddTexture(texture));
    ZuMoxNode* lamp = Top("Lamp");
    ZuMoxLight* light = m_manager->CreateLight();
    lamp->SetNodeAttribute(light);
    ASSERT_TRUE(light->SetFileName("/gobos/star.tif"));
    // A light without a file, as the counterpart to the lamp.
    ZuMoxNode* dark = Top("Dark");
    dark->SetNodeAttribute(m_manager->CreateLight());
    const int videos = m_manager->GetVideoCount();

    m_scene->CreateMediaVideos();
    // One video each for the first two textures and one for the lamp.
    EXPECT_EQ(m_manager->GetVideoCount(), videos + 3);
    ZuMoxVideo* clip = named->GetConnectedVideo();
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetName(), "Video::Clip");
    EXPECT_STREQ(clip->GetFileName(), "/maps/wood.png");
    EXPECT_STREQ(clip->GetRelativeFileName(), "maps/wood.png");
    ASSERT_NE(plain->GetConnectedVideo(), nullptr);
    EXPECT_STREQ(plain->GetConnectedVideo()->GetName(), "Video::Plain");
    EXPECT_EQ(bare->GetConnectedVideo(), nullptr);
    EXPECT_EQ(served->GetConnectedVideo(), own);
    // The light gives no media name, so the last part of its path, star.tif, becomes the name.
    ZuMoxVideo* gobo = m_manager->FindVideo("Video::star.tif", 0);
    ASSERT_NE(gobo, nullptr);
    EXPECT_STREQ(gobo->GetFileName(), "/gobos/star.tif");
    // The video is connected to the node that carries the light.
    EXPECT_TRUE(lamp->GetPropertyHandler()->IsConnectedSrc(gobo->GetPropertyHandler()));
    // Run again: everything has its video.
    m_scene->CreateMediaVideos();
    EXPECT_EQ(m_manager->GetVideoCount(), videos + 3);
}

// Skeleton inherit types

TEST_F(ZuMoxSceneContainerPassesTest, OldModelSkeletonsUnderOtherNodesInheritAsTheyDid)
{
    struct Case
    {
        bool marked;
        bool parentSkeleton;
        ETransformInheritType type;
        ETransformInheritType expected;
    };
    // Only the first row changes. It takes the old model mark, a parent that is no skeleton and
    // the type eInheritRrs all together; each other row breaks one of these conditions and keeps
    // its type.
    const Case cases[] = {
        {true, false, eInheritRrs, eInheritRSrs},   {true, true, eInheritRrs, eInheritRrs},
        {false, false, eInheritRrs, eInheritRrs},   {true, false, eInheritRrSs, eInheritRrSs},
        {true, false, eInheritRSrs, eInheritRSrs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.marked << c.parentSkeleton << int(c.type));
        ZuMoxNode* parent = Top("Parent");
        if (c.parentSkeleton)
            parent->SetNodeAttribute(m_manager->CreateSkeleton());
        ZuMoxNode* bone = Below(parent, "Bone");
        bone->SetNodeAttribute(m_manager->CreateSkeleton());
        bone->SetOldModelMark(c.marked);
        bone->SetTransformInheritType(c.type);
        // Not a skeleton: never changed.
        ZuMoxNode* plain = Below(parent, "Plain");
        // Marked and with the type that would be changed, so that the missing skeleton attribute
        // is the only thing protecting it.
        plain->SetOldModelMark(true);
        plain->SetTransformInheritType(eInheritRrs);
        m_scene->FixSkeletonInheritType(m_scene->GetRootNode());
        ETransformInheritType type;
        bone->GetTransformInheritType(type);
        EXPECT_EQ(type, c.expected);
        plain->GetTransformInheritType(type);
        EXPECT_EQ(type, eInheritRrs);
        // Empties the tree, so the next case is not walked together with the nodes of this one.
        m_scene->Clear();
    }
    // The node itself is not below itself.
    ZuMoxNode* top = Top("Top");
    top->SetNodeAttribute(m_manager->CreateSkeleton());
    top->SetOldModelMark(true);
    top->SetTransformInheritType(eInheritRrs);
    m_scene->FixSkeletonInheritType(top);
    ETransformInheritType type;
    top->GetTransformInheritType(type);
    EXPECT_EQ(type, eInheritRrs);
    // Null is accepted and does nothing.
    m_scene->FixSkeletonInheritType(nullptr);
}

// Packs the two arguments of the walk behind the single pointer that the small stack function
// passes on.
struct ChainRun
{
    ZuMoxSceneContainer* scene;
    ZuMoxNode* top;
};

TEST_F(ZuMoxSceneContainerPassesTest, ADeepChainIsWalkedOnASmallStack)
{
    // 64 KB over 2,500 levels leaves no frame 26 bytes: a walk recursing
    // once per level would overflow.
    std::vector<ZuMoxNode*> chain;
    for (int i = 0; i < 2500; ++i) {
        ZuMoxNode* node = m_manager->CreateNode(("Level " + std::to_string(i)).c_str());
        // Each level is a marked skeleton, so only the first one, below a plain node, meets the
        // conditions for a change.
        node->SetNodeAttribute(m_manager->CreateSkeleton());
        node->SetOldModelMark(true);
        node->SetTransformInheritType(eInheritRrs);
        chain.push_back(node);
    }
    // Joined from the bottom: no addition climbs the chain.
    for (size_t i = chain.size() - 1; i > 0; --i)
        ASSERT_TRUE(chain[i - 1]->AddChild(chain[i]));
    // Done on the normal stack; the limit applies to the walk alone.
    ASSERT_TRUE(Top("Top")->AddChild(chain[0]));
    ZuMoxNode* top = chain.front();
    ZuMoxNode* last = chain.back();
    // Lives on this stack and is read through a pointer, so it must outlast the call below.
    ChainRun run{m_scene, m_scene->GetRootNode()};
    ASSERT_TRUE(RunOnSmallStack(
        64 * 1024,
        [](void* data) -> void* {
            // The lambda captures nothing, which lets it convert to a plain function pointer; its
            // data comes in through the argument.
            auto* r = static_cast<ChainRun*>(data);
            r->scene->FixSkeletonInheritType(r->top);
            return nullptr;
        },
        &run));
    ETransformInheritType type;
    top->GetTransformInheritType(type);
    // The parent of this level is the plain node Top, so the type is changed.
    EXPECT_EQ(type, eInheritRSrs);
    last->GetTransformInheritType(type);
    // Its parent is a skeleton, so the type stays.
    EXPECT_EQ(type, eInheritRrs);
}

} // namespace
