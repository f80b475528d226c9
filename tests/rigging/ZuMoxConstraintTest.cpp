/*
 * Checks constraints of kinds 1 to 6 from creation to deletion. A table says what a fresh
 * constraint of each kind must look like, and one test makes each kind and compares its holder,
 * take and handles with it. The other tests follow constraints through the manager's registry,
 * scene contents and links to nodes, and destroy one end of a link to see that the other lets go.
 * The tests work on the fixture's m_manager, so a count taken in a test includes whatever that
 * test made earlier and has not destroyed.
 */
#include "rigging/ZuMoxConstraint.h"

#include "ConstraintFixture.h"
#include "rigging/ZuMoxCharacterProperties.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace riggingtest;

namespace {

using Rows = std::vector<std::string>;

// What a fresh constraint of one kind must show. mRows is compared as a whole vector, so its rows
// have to stand in the order PropertyRows gives them, and a missing, extra or swapped row fails
// the test.
struct KindCase
{
    int mKind;
    const char* mTypeName;
    const char* mHolderClass;
    Rows mRows;
};

// Kinds 1 to 3 share these nine rows and differ only in the name of the vector row: "Scaling"
// gives "Scaling 13 AM 0 0 0 1". The offset is wrapped in std::string because two C strings cannot
// be joined with +.
Rows ChannelRows(const char* offset)
{
    return {"Active 2 - false",
            "Lock 2 - false",
            "Constrained Object 9 - 0 of 1, class -1, mode 2",
            "Source 9 - 0 of -1, class -1, mode 1",
            "AffectX 2 - false",
            "AffectY 2 - false",
            "AffectZ 2 - false",
            std::string(offset) + " 13 AM 0 0 0 1",
            "Weight 4 AM 100"};
}

// A new property on a holder class needs its row here, at the matching position. Kinds 1 to 3 have
// nine rows; kind 4 has 14, because its affect flags come in three groups of three. A "0 of -1"
// list can take several objects: the link test adds two sources to a kind 1 constraint.
std::vector<KindCase> KindCases()
{
    return {
        {1, "Position From Positions", "ZuMoxConstraintPositionProperties", ChannelRows("Translation")},
        {2, "Rotation From Rotations", "ZuMoxConstraintRotationProperties", ChannelRows("Rotation")},
        {3, "Scale From Scales", "ZuMoxConstraintScaleProperties", ChannelRows("Scaling")},
        {4,
         "Parent-Child",
         "ZuMoxConstraintParentProperties",
         {"Active 2 - false", "Lock 2 - false", "Constrained object (Child) 9 - 0 of 1, class -1, mode 2",
          "Source (Parent) 9 - 0 of -1, class -1, mode 1", "AffectTranslationX 2 - false",
          "AffectTranslationY 2 - false", "AffectTranslationZ 2 - false", "AffectRotationX 2 - false",
          "AffectRotationY 2 - false", "AffectRotationZ 2 - false", "AffectScalingX 2 - false",
          "AffectScalingY 2 - false", "AffectScalingZ 2 - false", "Weight 4 AM 100"}},
        {5,
         "Single Chain IK",
         "ZuMoxConstraintSingleChainIKProperties",
         {"Active 2 - false", "Lock 2 - false", "First Joint 9 - 0 of 1, class -1, mode 2",
          "End Joint 9 - 0 of 1, class -1, mode 2", "Effector 9 - 0 of 1, class -1, mode 1",
          "Pole Vector Object 9 - 0 of -1, class -1, mode 1", "SolverType 6 - 1 ikSCSolver",
          "PoleVectorType 6 - 0 Vector", "EvaluateTSAnim 6 - 0 Never", "PoleVector 13 AM 0 0 0 1", "Twist 4 AM 0",
          "Weight 4 AM 100"}},
        {6,
         "Aim",
         "ZuMoxConstraintAimProperties",
         {"Active 2 - false", "Lock 2 - false", "Constrained Object 9 - 0 of 1, class -1, mode 2",
          "Aim At Object 9 - 0 of -1, class -1, mode 1", "World Up Object 9 - 0 of 1, class -1, mode 1",
          "WorldUpType 6 - 0 Scene Up", "AffectX 2 - false", "AffectY 2 - false", "AffectZ 2 - false",
          "WorldUpVector 13 AM 0 1 0 1", "UpVector 13 AM 0 1 0 1", "AimVector 13 AM 1 0 0 1",
          "RotationOffset 13 AM 0 0 0 1", "Weight 4 AM 100"}},
    };
}

// Adds nothing to ConstraintTest; TEST_F takes the suite name from the class name.
class ZuMoxConstraintTest : public ConstraintTest
{
};

TEST_F(ZuMoxConstraintTest, EachKindIsMadeWithItsHolderTakeAndHandles)
{
    // The vector returned by KindCases lives until the loop ends, so c stays valid. The
    // constraints made in earlier rounds stay registered, so six objects end up with the same
    // name, and none of them gets a suffix.
    for (const KindCase& c : KindCases()) {
        SCOPED_TRACE(c.mTypeName);
        ZuMoxConstraint* constraint = Make(c.mKind, "Rig");
        // A null constraint ends the whole test, not just this round, since the lines below
        // dereference it.
        ASSERT_NE(constraint, nullptr);
        EXPECT_STREQ(constraint->GetName(), "Constraint::Rig");
        EXPECT_EQ(constraint->GetObjectType(), 13);
        EXPECT_EQ(constraint->GetConstraintType(), c.mKind);
        EXPECT_STREQ(constraint->GetTypeName(), c.mTypeName);
        ZuStringList typeNames = constraint->GetTypeNames();
        ASSERT_EQ(typeNames.GetCount(), 1);
        EXPECT_STREQ(typeNames.GetStringAt(0), "");
        EXPECT_EQ(constraint->GetSceneContent(), nullptr);
        EXPECT_EQ(constraint->GetLastErrorID(), -1);

        // The holder carries the properties, while the constraint is its take node container. The
        // way back from holder to constraint is checked twice, through GetTakeNodeContainer and
        // through OwnerOf.
        ZuMoxPropertyHandler* holder = constraint->GetPropertyHandler();
        ASSERT_NE(holder, nullptr);
        EXPECT_STREQ(holder->GetClassName(), c.mHolderClass);
        EXPECT_STREQ(holder->GetClassRecord()->m_parent->m_name, "ZuMoxConstraintProperty");
        EXPECT_EQ(holder->GetClassId(), GetConstraintClassId(c.mKind));
        for (int id : {ZuMoxConstraintProperty::ClassId(), ZuMoxPropertyHandler::ClassId(), ZuObject::ClassId(),
                       ZuPlug::ClassId()})
            EXPECT_TRUE(holder->IsA(id));
        // The six holder classes are siblings, so a holder must answer true for its own class
        // alone: for kind 2, IsA is true at other == 2 and false for 1, 3, 4, 5 and 6.
        for (int other = 1; other <= 6; ++other)
            EXPECT_EQ(holder->IsA(GetConstraintClassId(other)), other == c.mKind);
        EXPECT_EQ(holder->GetTakeNodeContainer(), constraint);
        EXPECT_EQ(ZuMoxConstraint::OwnerOf(holder), constraint);
        EXPECT_STREQ(holder->GetName(), "Constraint::Rig");
        EXPECT_EQ(PropertyRows(holder), c.mRows);

        // One take, current, with the channels of the animatable properties.
        ASSERT_EQ(constraint->GetTakeNodeCount(), 1);
        EXPECT_EQ(constraint->GetCurrentTakeNodeIndex(), 0);
        EXPECT_STREQ(constraint->GetCurrentTakeNodeName(), "Default");
        // The expected channels are read from the holder itself, in property order. Comparing
        // whole vectors means the take node needs one channel per animatable property, in that
        // same order, and none for the rest.
        std::vector<std::string> animatable;
        for (int i = 0; i < holder->GetPropertyCount(); ++i)
            if (holder->GetProperty(i)->IsAnimatable())
                animatable.push_back(holder->GetProperty(i)->GetName());
        EXPECT_EQ(ChannelNames(constraint->GetTakeNode(0)), animatable);

        // One handle for every holder property.
        EXPECT_EQ(constraint->GetCustomPropertyCount(), holder->GetPropertyCount());
        for (int i = 0; i < holder->GetPropertyCount(); ++i)
            EXPECT_NE(constraint->FindCustomPropertyByProperty(holder->GetProperty(i)), nullptr)
                << holder->GetProperty(i)->GetName();
    }
}

// Validity and class lookup must agree: an invalid kind gives -1. Kind 7 is valid here and has the
// character holder class, although CreateConstraint refuses it.
TEST_F(ZuMoxConstraintTest, KindsAndTheirHolderClasses)
{
    const struct
    {
        int mKind;
        bool mValid;
        int mClassId;
    } cases[] = {
        {-1, false, -1},
        {0, false, -1},
        {1, true, ZuMoxConstraintPositionProperties::ClassId()},
        {2, true, ZuMoxConstraintRotationProperties::ClassId()},
        {3, true, ZuMoxConstraintScaleProperties::ClassId()},
        {4, true, ZuMoxConstraintParentProperties::ClassId()},
        {5, true, ZuMoxConstraintSingleChainIKProperties::ClassId()},
        {6, true, ZuMoxConstraintAimProperties::ClassId()},
        {7, true, ZuMoxCharacterProperties::ClassId()},
        {8, false, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidConstraintType(c.mKind), c.mValid) << c.mKind;
        EXPECT_EQ(GetConstraintClassId(c.mKind), c.mClassId) << c.mKind;
    }
    // The table compares two lookups with each other, which would also match if both gave 0 or -1.
    // This loop makes sure the ids of kinds 1 to 7 are real ones.
    for (int kind = 1; kind <= 7; ++kind)
        EXPECT_GT(GetConstraintClassId(kind), 0);
}

TEST_F(ZuMoxConstraintTest, TheManagerMakesNamesCountsAndDestroysConstraints)
{
    EXPECT_EQ(m_manager->CreateConstraint("X", 0), nullptr);
    EXPECT_EQ(m_manager->CreateConstraint("X", 7), nullptr);
    // The manager puts its own prefix on the name. A null name becomes "Name", and a prefix of
    // another sort is replaced, so "Model::Arm" turns into "Constraint::Arm".
    EXPECT_STREQ(Make(6, "Aim1")->GetName(), "Constraint::Aim1");
    EXPECT_STREQ(Make(1, nullptr)->GetName(), "Constraint::Name");
    EXPECT_STREQ(Make(2, "Model::Arm")->GetName(), "Constraint::Arm");
    // Removes the three constraints made for the name checks, so that the counts below start from
    // zero.
    m_manager->DestroyAllObjects();
    EXPECT_EQ(m_manager->GetConstraintCount(), 0);

    // Two rounds over six kinds put kind k at made[k - 1] and made[k + 5]. Kind 4, for example, is
    // made[3] and made[9].
    std::vector<ZuMoxConstraint*> made;
    for (int round = 0; round < 2; ++round)
        for (int kind = 1; kind <= 6; ++kind)
            made.push_back(Make(kind));
    EXPECT_EQ(m_manager->GetConstraintCount(), 12);
    for (int kind = 1; kind <= 6; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(m_manager->GetConstraintCountOfType(kind), 2);
        // The index counts within one kind, in order of creation. With two constraints of a kind,
        // 2 and -1 are both out of range and give null.
        EXPECT_EQ(m_manager->GetConstraintOfType(0, kind), made[kind - 1]);
        EXPECT_EQ(m_manager->GetConstraintOfType(1, kind), made[kind + 5]);
        EXPECT_EQ(m_manager->GetConstraintOfType(2, kind), nullptr);
        EXPECT_EQ(m_manager->GetConstraintOfType(-1, kind), nullptr);
    }
    // Kind 7 counts characters, of which the manager registers none.
    for (int kind : {-1, 0, 7, 8}) {
        EXPECT_EQ(m_manager->GetConstraintCountOfType(kind), 0);
        EXPECT_EQ(m_manager->GetConstraintOfType(0, kind), nullptr);
    }

    // Removing the first kind 1 constraint moves the second, made[6], down to index 0.
    ASSERT_TRUE(m_manager->DestroyRegisteredObject(made[0]));
    EXPECT_EQ(m_manager->GetConstraintCountOfType(1), 1);
    EXPECT_EQ(m_manager->GetConstraintOfType(0, 1), made[6]);
    // The same pointer again is no longer registered, so the call answers false and the last error
    // stays at 0.
    EXPECT_FALSE(m_manager->DestroyRegisteredObject(made[0]));
    EXPECT_EQ(m_manager->GetLastErrorID(), 0);
    // Teardown deletes the constraints it finds registered.
    m_manager->DestroyAllObjects();
    EXPECT_EQ(m_manager->GetConstraintCount(), 0);
}

// A constraint is listed in one content at a time, and its own pointer and the content's list must
// change together on each move.
TEST_F(ZuMoxConstraintTest, SceneContentMembership)
{
    ZuMoxSceneContent first(m_manager);
    ZuMoxSceneContent second(m_manager);
    ZuMoxConstraint* a = Make(1, "A");
    ZuMoxConstraint* b = Make(4, "B");
    EXPECT_TRUE(a->SetSceneContent(&first));
    EXPECT_TRUE(b->SetSceneContent(&first));
    auto listed = [](ZuMoxSceneContent& content) {
        std::vector<ZuMoxConstraint*> constraints;
        for (int i = 0; i < content.GetConstraintCount(); ++i)
            constraints.push_back(content.GetConstraint(i));
        return constraints;
    };
    EXPECT_EQ(listed(first), (std::vector<ZuMoxConstraint*>{a, b}));
    EXPECT_EQ(first.GetConstraintCountOfType(4), 1);
    // b is second in the full list but first among kind 4, so its index here is 0.
    EXPECT_EQ(first.GetConstraintOfType(0, 4), b);

    // The same content again is neither left nor joined: the order stays.
    EXPECT_TRUE(a->SetSceneContent(&first));
    EXPECT_EQ(listed(first), (std::vector<ZuMoxConstraint*>{a, b}));

    // Joining the second content takes a out of the first without a separate call to leave it.
    EXPECT_TRUE(a->SetSceneContent(&second));
    EXPECT_EQ(a->GetSceneContent(), &second);
    EXPECT_EQ(listed(first), (std::vector<ZuMoxConstraint*>{b}));
    EXPECT_EQ(listed(second), (std::vector<ZuMoxConstraint*>{a}));

    EXPECT_TRUE(a->SetSceneContent(nullptr));
    EXPECT_EQ(a->GetSceneContent(), nullptr);
    EXPECT_TRUE(listed(second).empty());
    EXPECT_EQ(listed(first), (std::vector<ZuMoxConstraint*>{b}));

    // A constraint that goes leaves the list with its holder.
    ASSERT_TRUE(m_manager->DestroyRegisteredObject(b));
    EXPECT_EQ(first.GetConstraintCount(), 0);
}

// Goes through both directions of destruction: first the nodes a constraint refers to, then the
// constraint itself, and last the manager with everything still linked.
TEST_F(ZuMoxConstraintTest, LinksDoNotOutliveTheirObjects)
{
    // The template argument only sets the type of the returned pointer, so it has to match the
    // kind number beside it.
    auto* position = Make<ZuMoxConstraintPosition>(1);
    ZuMoxNode* target = Node("Target");
    ZuMoxNode* source = Node("Source");
    ZuMoxNode* other = Node("Other");
    position->SetConstrainedObject(target);
    position->AddConstraintSource(source, 50.0);
    position->AddConstraintSource(other, 25.0);

    // A listed source that goes leaves the list.
    ASSERT_TRUE(m_manager->DestroyNode(source, false));
    EXPECT_EQ(position->GetConstraintSourceCount(), 1);
    EXPECT_EQ(position->GetConstraintSource(0), other);
    ASSERT_TRUE(m_manager->DestroyNode(target, false));
    EXPECT_EQ(position->GetConstrainedObject(), nullptr);

    // A constraint that goes leaves its objects unlinked.
    ZuMoxPropertyHandler* otherHolder = other->GetPropertyHandler();
    // The holder may have other links of its own, so the check compares against a count taken just
    // before and expects exactly one fewer.
    int linksBefore = otherHolder->GetDstCount();
    ASSERT_TRUE(m_manager->DestroyRegisteredObject(position));
    EXPECT_EQ(otherHolder->GetDstCount(), linksBefore - 1);

    // Every kind, linked to live nodes and listed in a scene, goes with
    // the manager.
    ZuMoxSceneContent content(m_manager);
    ZuMoxNode* a = Node("A");
    ZuMoxNode* b = Node("B");
    // These six are listed in the content. Six more follow, of which only lastAim joins it, so
    // seven of the twelve are listed when the content is cleared.
    for (int kind = 1; kind <= 6; ++kind)
        Make(kind)->SetSceneContent(&content);
    Make<ZuMoxConstraintPosition>(1)->AddConstraintSource(a, 1.0);
    Make<ZuMoxConstraintRotation>(2)->SetConstrainedObject(a);
    Make<ZuMoxConstraintScale>(3)->AddConstraintSource(b, 2.0);
    auto* parent = Make<ZuMoxConstraintParent>(4);
    parent->SetConstrainedObject(a);
    parent->AddConstraintSource(b, 3.0);
    auto* ik = Make<ZuMoxConstraintSingleChainIK>(5);
    ik->SetFirstJointObject(a);
    ik->SetEffectorObject(b);
    ik->AddPoleVectorObject(a, 4.0);
    auto* lastAim = Make<ZuMoxConstraintAim>(6);
    lastAim->SetWorldUpObject(b);
    lastAim->AddConstraintSource(a, 5.0);
    lastAim->SetSceneContent(&content);
    // The content is a local and is destroyed only after the manager, so its list is emptied while
    // the constraints in it still exist.
    content.ClearContent();
    delete m_manager;
    // The fixture member outlives this body, so it must not keep pointing at the deleted manager.
    m_manager = nullptr;
}

TEST_F(ZuMoxConstraintTest, DisconnectAllTearsTheHolderDown)
{
    ZuMoxNode* source = Node("Source");
    ZuMoxPropertyHandler* sourceHolder = source->GetPropertyHandler();
    // Baseline for the node's own links: adding the source raises it by one, and DisconnectAll
    // must bring it back to this number.
    int links = sourceHolder->GetDstCount();
    auto* aim = Make<ZuMoxConstraintAim>(6);
    aim->AddConstraintSource(source, 10.0);
    EXPECT_EQ(sourceHolder->GetDstCount(), links + 1);
    aim->DisconnectAll();
    EXPECT_EQ(sourceHolder->GetDstCount(), links);
    EXPECT_EQ(aim->GetConstraintSourceCount(), 0);
    // The holder object is still there but has no properties left, so reading the source count
    // must cope with a missing list and give 0.
    EXPECT_EQ(aim->GetPropertyHandler()->GetPropertyCount(), 0);
    // It left the registry with its links: only its owner can delete it.
    EXPECT_EQ(m_manager->GetConstraintCount(), 0);
    EXPECT_FALSE(m_manager->DestroyRegisteredObject(aim));
    delete aim;
}

} // namespace
