/*
 * Drives the helper that reads and writes a node's limits by kind number: 0 for translation, 1 for
 * rotation and 2 for scaling. The first test covers its accessors and where their values end up on
 * the node. The others cover UpdateFromDefaultPose, which derives limits, axis length and rotation
 * frame from the pose, and ComputeAxisVector, which picks the child a node points at. A helper
 * works on the limits it was built with, while the pose calls also take the node.
 */
#include "scene/ZuMoxNodeLimitsHelper.h"

#include "TransformFixture.h"
#include "scene/ZuMoxNodeLimits.h"

#include <gtest/gtest.h>

using namespace scenetest;

namespace {

class ZuMoxNodeLimitsHelperTest : public TransformTest
{
protected:
    ZuMoxNode* Child(ZuMoxNode* parent, const char* name, const ZugeTVector& t)
    {
        ZuMoxNode* child = Node(name);
        child->SetLocalTranslation(t);
        // EXPECT is used because the fatal ASSERT macros return without a value and cannot stand
        // in a function that returns a node.
        EXPECT_TRUE(parent->AddChild(child));
        return child;
    }
    ZuMoxNode* Bone(int type)
    {
        // The serial number gives each bone a name of its own.
        ZuMoxNode* node = Node(("Bone" + std::to_string(m_serial++)).c_str());
        ZuMoxSkeleton* skeleton = m_manager->CreateSkeleton();
        skeleton->SetSkeletonType(ZuMoxSkeleton::ESkeletonType(type));
        node->SetNodeAttribute(skeleton);
        return node;
    }
};

// Only the type code: markers are a later folder's.
class MarkerStandIn : public ZuMoxNodeAttribute
{
public:
    MarkerStandIn() : ZuMoxNodeAttribute(nullptr) {}
    int GetAttributeType() const override { return eMarker; }
};

TEST_F(ZuMoxNodeLimitsHelperTest, FileKeys)
{
    ZuMoxNode* node = Node("Arm");
    ZuMoxNodeLimits& limits = *node->GetLimits();
    ZuMoxNodeLimitsHelper helper(&limits);
    EXPECT_DOUBLE_EQ(helper.GetAxisLen(), 1.0);

    // Auto is the opposite of active: a kind is auto while its limit is inactive.
    EXPECT_TRUE(helper.GetAuto(1));
    // Turning auto off for rotation reaches three places: the limits, the node's property and the
    // switch that uses the rotation space for limits only.
    helper.SetAuto(1, false);
    EXPECT_TRUE(limits.GetRotationActive());
    EXPECT_TRUE(node->GetRotationActive()) << "the property";
    EXPECT_TRUE(node->GetRotationSpaceForLimitOnly(0));
    EXPECT_FALSE(helper.GetAuto(1));
    helper.SetAuto(0, false);
    EXPECT_TRUE(limits.GetTranslationActive());
    helper.SetAuto(2, true);
    EXPECT_TRUE(helper.GetAuto(2));

    // Enable turns all six switches, and only when the kind is not there.
    struct EnableCase
    {
        bool minX;
        bool request;
        bool allAfter;
        bool noneAfter;
    };
    // With one switch on, a request for off clears all six. With none on, a request for on sets
    // all six. With one on, a request for on changes nothing, so the count stays at 1 and is
    // neither all nor none.
    for (const EnableCase& test : {EnableCase{true, false, false, true}, EnableCase{false, true, true, false},
                                   EnableCase{true, true, false, false}}) {
        limits.GetTranslationLimits().SetMinActive(test.minX, false, false);
        limits.GetTranslationLimits().SetMaxActive(false, false, false);
        helper.SetEnable(0, test.request);
        bool min[3], max[3];
        limits.GetTranslationLimits().GetMinActive(min[0], min[1], min[2]);
        limits.GetTranslationLimits().GetMaxActive(max[0], max[1], max[2]);
        // The bools add up as 0 or 1, giving the number of switches that are on.
        int on = min[0] + min[1] + min[2] + max[0] + max[1] + max[2];
        EXPECT_EQ(on == 6, test.allAfter);
        EXPECT_EQ(on == 0, test.noneAfter);
        // A single switch on any axis, minimum or maximum, is enough for the kind to count as
        // enabled.
        EXPECT_EQ(helper.GetEnable(0), on > 0);
    }

    // For translation the default also lands in the maximum. It is not read back from there, as it
    // remains 1, 2, 3 after SetMax has written 4, 5, 6.
    helper.SetDefault(0, ZugeTVector(1, 2, 3, 1));
    ExpectVector(limits.GetTranslationLimits().GetMax(), 1, 2, 3);
    helper.SetMax(0, ZugeTVector(4, 5, 6, 1));
    ExpectVector(helper.GetDefault(0), 1, 2, 3);
    ExpectVector(helper.GetMax(0), 4, 5, 6);
    helper.SetMin(2, ZugeTVector(0.5, 0.5, 0.5, 1));
    ExpectVector(helper.GetMin(2), 0.5, 0.5, 0.5);
    // For rotation the default is the node's pre-rotation, and setting it also raises the
    // pre-rotation flag in the transform state.
    helper.SetDefault(1, ZugeTVector(0, 0, 90, 1));
    ExpectVector(node->GetPreRotation(0), 0, 0, 90);
    EXPECT_TRUE(node->GetTransformState().mRotation.mFlags & ZuMoxRotationState::ePreRotation);
    ExpectVector(helper.GetDefault(1), 0, 0, 90);
    // The rotation axis is kept as the node's post-rotation.
    helper.SetRotationAxis(ZugeTVector(10, 0, 0, 1));
    ExpectVector(node->GetPostRotation(0), 10, 0, 0);
    ExpectVector(helper.GetRotationAxis(), 10, 0, 0);

    struct TypeCase
    {
        ERotationOrder before;
        int type;
        ERotationOrder after;
        int clamp;
    };
    // The rotation type is held in the rotation order: 0 selects the spheric order and both 1 and
    // 7 select Euler XYZ. Each case starts from a different order than it should end with, so the
    // change is visible.
    for (const TypeCase& test : {TypeCase{eEulerZYX, 1, eEulerXYZ, 0}, TypeCase{eEulerXYZ, 0, eSphericXYZ, 1},
                                 TypeCase{eSphericXYZ, 7, eEulerXYZ, 0}}) {
        node->SetRotationOrder(0, test.before);
        helper.SetRotationType(test.type);
        ERotationOrder order;
        node->GetRotationOrder(0, order);
        EXPECT_EQ(order, test.after);
        EXPECT_EQ(helper.GetRotationType(), test.clamp ? 0 : 1);
        // The 5 is not what comes back. The clamp type read afterwards follows the order: 1 for
        // spheric and 0 for Euler.
        helper.SetRotationClampType(5);
        EXPECT_EQ(helper.GetRotationClampType(), test.clamp);
    }
    helper.SetAxisLen(3.5);
    EXPECT_DOUBLE_EQ(helper.GetAxisLen(), 3.5);

    // Kinds past the three.
    helper.SetAuto(3, false);
    helper.SetDefault(-1, ZugeTVector(9, 9, 9, 1));
    // For a kind outside 0 to 2 the setters have no visible effect, and the getters answer auto,
    // not enabled and zero vectors.
    EXPECT_TRUE(helper.GetAuto(3));
    EXPECT_FALSE(helper.GetEnable(3));
    ExpectVector(helper.GetMin(3), 0, 0, 0);
    ExpectVector(helper.GetDefault(-1), 0, 0, 0);
}

TEST_F(ZuMoxNodeLimitsHelperTest, TheDefaultPoseGivesTheLimitsOfInactiveKinds)
{
    // The vector along is the child's offset turned by the node's rotation and brought to length
    // one. For example, (0, -4, 0) turned by 90 degrees about z becomes (4, 0, 0), giving (1, 0,
    // 0).
    struct Case
    {
        const char* name;
        ZugeTVector node;
        ZugeTVector nodeRotation;
        ZugeTVector child;
        // The child's direction in the scene.
        ZugeTVector along;
    };
    const Case cases[] = {
        {"straight along +x", {5, 0, 0}, {0, 0, 0}, {4, 0, 0}, {1, 0, 0}},
        {"straight along -x", {-5, 0, 0}, {0, 0, 0}, {-4, 0, 0}, {-1, 0, 0}},
        {"straight, the node turned", {5, 0, 0}, {0, 0, 90}, {0, -4, 0}, {1, 0, 0}},
        {"bent", {5, 0, 0}, {0, 0, 0}, {0, 4, 0}, {0, 1, 0}},
        {"bent backwards", {0, 5, 0}, {0, 0, 30}, {-4, 0, 0}, {-0.86602540378443865, -0.5, 0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ZuMoxNode* parent = Node(("P" + std::to_string(m_serial++)).c_str());
        parent->SetLocalRotation(ZugeTVector(0, 0, 0, 1));
        ZuMoxNode* node = Child(parent, ("N" + std::to_string(m_serial++)).c_str(), test.node);
        node->SetLocalRotation(test.nodeRotation);
        // The uneven scaling makes a mix-up visible: the child at (0, 4, 0) must still give an
        // axis length of 4, not 8.
        node->SetLocalScaling(ZugeTVector(1, 2, 1, 1));
        Child(node, ("C" + std::to_string(m_serial++)).c_str(), test.child);
        ZuMoxNodeLimitsHelper helper(node->GetLimits());
        helper.UpdateFromDefaultPose(node);

        EXPECT_NEAR(helper.GetAxisLen(), 4.0, 1e-12);
        // The frame is post-rotation then the node's own rotation.
        ZugeAffineMatrix frame = ZugeAffineMatrix(node->GetPreRotation(0));
        ZugeAffineMatrix post(node->GetPostRotation(0));
        ZugeAffineMatrix turned(node->GetLocalRotation());
        // The first row of this product is the direction of the frame's x axis, which must point
        // along the child.
        ZugeAffineMatrix f = turned * post;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(f.GetElement(0, c), test.along[c], 1e-9) << c;
        // Below an unturned parent the pre-rotation is the frame itself.
        EXPECT_TRUE(NearMatrix(frame, RowMatrix(f), 1e-9));
        ERotationOrder order;
        node->GetRotationOrder(0, order);
        EXPECT_EQ(order, eEulerXYZ);
        // Minimum and maximum both take the node's translation, so the limits close on the default
        // pose.
        ExpectVector(node->GetLimits()->GetTranslationLimits().GetMin(), test.node[0], test.node[1], test.node[2]);
        ExpectVector(node->GetLimits()->GetTranslationLimits().GetMax(), test.node[0], test.node[1], test.node[2]);
        ExpectVector(node->GetLimits()->GetScalingLimits().GetMin(), 1, 2, 1);
    }
}

TEST_F(ZuMoxNodeLimitsHelperTest, ActiveKindsAndRootsAreLeftAlone)
{
    ZuMoxNode* root = Node("Root");
    Child(root, "Child", ZugeTVector(5, 0, 0, 1));
    root->SetLocalTranslation(ZugeTVector(1, 2, 3, 1));
    ZuMoxNodeLimitsHelper rootHelper(root->GetLimits());
    // Root has no parent, so the update leaves it alone: the translation limits stay 0 despite the
    // offset 1, 2, 3, and the axis length stays 1 although the child is 5 away.
    rootHelper.UpdateFromDefaultPose(root);
    ExpectVector(root->GetLimits()->GetTranslationLimits().GetMin(), 0, 0, 0);
    EXPECT_DOUBLE_EQ(rootHelper.GetAxisLen(), 1.0);

    ZuMoxNode* node = Child(root, "Node", ZugeTVector(0, 0, 0, 1));
    Child(node, "Leaf", ZugeTVector(0, 3, 0, 1));
    ZuMoxNodeLimitsHelper helper(node->GetLimits());
    // Translation and scaling become active and so keep their limits. Rotation is still auto, and
    // the axis length is updated to the leaf's distance of 3.
    helper.SetAuto(0, false);
    helper.SetAuto(2, false);
    helper.UpdateFromDefaultPose(node);
    ExpectVector(node->GetLimits()->GetScalingLimits().GetMin(), 0, 0, 0);
    EXPECT_DOUBLE_EQ(helper.GetAxisLen(), 3.0);
    // Where the node stands on its parent the order is spheric.
    ERotationOrder order;
    node->GetRotationOrder(0, order);
    EXPECT_EQ(order, eSphericXYZ);

    // With rotation active as well, the update must not overwrite the pre-rotation set by hand.
    helper.SetAuto(1, false);
    node->SetPreRotation(0, ZugeTVector(1, 2, 3, 1));
    helper.UpdateFromDefaultPose(node);
    ExpectVector(node->GetPreRotation(0), 1, 2, 3);
}

TEST_F(ZuMoxNodeLimitsHelperTest, TheAxisPointsAtTheChildThatContinuesTheNode)
{
    // The markers live on the stack while the nodes belong to the manager, so the nodes must let
    // go of them before the test body ends.
    MarkerStandIn marker;
    MarkerStandIn markerChild;
    // A child of the node's own group wins even if it is shorter: (3, 0, 0) beats (0, 9, 0) for a
    // limb. Without such a child the longest offset is taken, and the first one on a tie. A group
    // child with a zero offset gives no direction, so the choice falls on (0, 0, 7).
    struct Case
    {
        const char* name;
        int nodeKind;
        std::vector<std::pair<int, ZugeTVector>> children;
        ZugeTVector expected;
    };
    // Kinds: -1 none, -2 marker, -3 null, else a skeleton type.
    const Case cases[] = {
        {"a limb child beats a longer plain child", ZuMoxSkeleton::eLimbNode,
         {{-1, {0, 9, 0}}, {ZuMoxSkeleton::eLimb, {3, 0, 0}}},
         {3, 0, 0}},
        {"a root takes a root child", ZuMoxSkeleton::eRoot,
         {{ZuMoxSkeleton::eLimb, {0, 9, 0}}, {ZuMoxSkeleton::eRoot, {2, 0, 0}}},
         {2, 0, 0}},
        {"a plain node takes a plain child", -1, {{ZuMoxSkeleton::eLimb, {0, 9, 0}}, {-1, {0, 0, 1}}}, {0, 0, 1}},
        {"a marker takes a marker child", -2, {{-1, {0, 9, 0}}, {-2, {0, 0, 4}}}, {0, 0, 4}},
        {"no group matches: the longest", ZuMoxSkeleton::eLimb, {{-1, {0, 9, 0}}, {-3, {5, 0, 0}}}, {0, 9, 0}},
        {"a null has no group", -3, {{-3, {3, 0, 0}}, {-1, {0, 2, 0}}}, {3, 0, 0}},
        {"the first of equal lengths", -1, {{-1, {5, 0, 0}}, {-1, {0, 5, 0}}}, {5, 0, 0}},
        {"a group child at the node's place", ZuMoxSkeleton::eLimb,
         {{ZuMoxSkeleton::eLimb, {0, 0, 0}}, {-1, {0, 0, 7}}},
         {0, 0, 7}},
        {"no child", ZuMoxSkeleton::eLimb, {}, {0, 0, 0}},
    };
    std::vector<ZuMoxNode*> marked;
    // For kind -2 this makes a plain node. The loop below attaches the marker, since node and
    // child use different marker objects.
    auto make = [&](int kind, const char* name) {
        ZuMoxNode* made = kind >= 0 ? Bone(kind) : Node(name);
        if (kind == -3)
            made->SetNodeAttribute(m_manager->CreateNull());
        return made;
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ZuMoxNode* node = make(test.nodeKind, ("A" + std::to_string(m_serial++)).c_str());
        if (test.nodeKind == -2) {
            node->SetNodeAttribute(&marker);
            marked.push_back(node);
        }
        for (const auto& [kind, t] : test.children) {
            ZuMoxNode* child = make(kind, ("K" + std::to_string(m_serial++)).c_str());
            if (kind == -2) {
                child->SetNodeAttribute(&markerChild);
                marked.push_back(child);
            }
            child->SetLocalTranslation(t);
            ASSERT_TRUE(node->AddChild(child));
        }
        ZuMoxNodeLimitsHelper helper(node->GetLimits());
        ZugeTVector axis = helper.ComputeAxisVector(node);
        // The result is the chosen child's offset at full length, not a unit vector.
        ExpectVector(axis, test.expected[0], test.expected[1], test.expected[2]);
        if (test.children.empty()) {
            // Without children the axis is zero but its fourth component is still 1.
            EXPECT_EQ(axis[3], 1.0);
        }
    }
    // Detaching here, before the markers are destroyed, keeps the nodes from holding pointers to
    // dead objects when the fixture is torn down.
    for (ZuMoxNode* node : marked)
        node->SetNodeAttribute(nullptr);
}

} // namespace
