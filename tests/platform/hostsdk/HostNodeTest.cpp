/*
 * Exercises the host's scene tree: controllers, parenting, lookup by name and deletion. Nodes are
 * made through the import interface and get their place by values set on the three controllers
 * under the transform controller. The world matrix from GetNodeTM is then compared with one
 * multiplied up from those controllers, so the stored values and the answered matrix must tell the
 * same story. Matrices act on row vectors, so a child's local matrix stands to the left of its
 * parent's. The last test calls through deleted things and counts the faults.
 */
#include "HostFixture.h"

#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Interface.h"

#include <cmath>
#include <functional>
#include <random>

namespace {

// Builds and places nodes for the tests. The node pointers it hands out belong to the host and
// must not be used after a Reset or a Fresh.
class HostNodeTest : public HostTest
{
protected:
    // A new node hangs under the root until it is attached elsewhere. The 0 given to AttachChild
    // leaves its local transform alone, so the node takes on its parent's movement.
    HostNode* Node(const char* name, HostNode* parent = nullptr)
    {
        ImportNodeHandle* h = mImport.CreateNode();
        h->SetName(name);
        mImport.AddNodeToScene(h);
        if (parent)
            parent->AttachChild(h->GetHostNode(), 0);
        return h->GetHostNode();
    }

    // Sets the transform relative to the parent, at time 0. Each controller must be given the
    // address of its own kind of value: a Point3 for position, a Quat for rotation, a ScaleValue
    // for scale. The copies are there because the parameters are const.
    static void Place(HostNode* node, const Point3& p, const Quat& q, const Point3& s)
    {
        Controller* tm = node->GetTMController();
        Point3 position = p;
        Quat rotation = q;
        ScaleValue scale(s);
        tm->GetPositionController()->SetValue(0, &position);
        tm->GetRotationController()->SetValue(0, &rotation);
        tm->GetScaleController()->SetValue(0, &scale);
    }

    // The node's local matrix read back from its controllers, as the
    // documented rule composes it.
    static Matrix3 LocalFromControllers(HostNode* node)
    {
        Controller* tm = node->GetTMController();
        Matrix3 r(true);
        tm->GetRotationController()->GetQuat(0).MakeMatrix(r);
        // Scale comes first, then rotation, then the move, so the move is neither scaled nor
        // turned. With scale 2, no rotation and a move of (1, 0, 0), the point (1, 1, 1) lands on
        // (3, 2, 2).
        Matrix3 m = ScaleMatrix(tm->GetScaleController()->GetScale(0).s) * r;
        m.Translate(tm->GetPositionController()->GetPoint3(0));
        return m;
    }

    ImportInterface mImport;
};

// Angles are in radians.
Quat Turn(float x, float y, float z)
{
    Quat q;
    q.SetEuler(x, y, z);
    return q;
}

}  // namespace

TEST_F(HostNodeTest, NewNodesHaveTheDefaultControllers)
{
    HostNode* n = Node("N");
    Controller* tm = n->GetTMController();
    ASSERT_NE(tm, nullptr);
    EXPECT_EQ(tm->GetPositionController()->GetClassId(), hostid::BezierPosition);
    EXPECT_EQ(tm->GetRotationController()->GetClassId(), hostid::TCBRotation);
    EXPECT_EQ(tm->GetScaleController()->GetClassId(), hostid::BezierScale);
    EXPECT_EQ(n->GetParentNode(), sbhost::RootNode());
}

// A rotation controller given a quaternion made from Euler angles turns its
// node by those angles: the root dummy's +90 degrees about X turns Y up into
// Z up, and an XYZ Euler controller agrees with the quaternion form.
TEST_F(HostNodeTest, RotationControllersTurnTheNodeByTheirAngles)
{
    // Despite its name this is an ordinary node under the scene's own root.
    HostNode* root = Node("Root");
    Quat q;
    q.SetEuler(float(M_PI / 2), 0, 0);
    root->GetTMController()->GetRotationController()->SetValue(0, &q);
    Point3 up = Point3(0.0f, 1.0f, 0.0f) * root->GetNodeTM(0);
    EXPECT_NEAR(up.x, 0, 1e-6);
    EXPECT_NEAR(up.y, 0, 1e-6);
    EXPECT_NEAR(up.z, 1, 1e-6);
    HostNode* euler = Node("Euler");
    // The instance comes back as a general pointer, so the cast must agree with the super class
    // asked for.
    Controller* xyz = static_cast<Controller*>(GetCOREInterface()->CreateInstance(hostid::RotationController, hostid::EulerXYZ));
    ASSERT_TRUE(euler->GetTMController()->SetRotationController(xyz));
    Quat angles;
    angles.SetEuler(0.3f, -0.6f, 1.2f);
    xyz->SetValue(0, &angles);
    HostNode* quat = Node("Quat");
    quat->GetTMController()->GetRotationController()->SetValue(0, &angles);
    EXPECT_TRUE(Near(euler->GetNodeTM(0), quat->GetNodeTM(0), 1e-5f));
    // The three angles can be read back from the quaternion because the middle one, -0.6, lies
    // within a quarter turn either way; beyond that another triple could describe the same
    // rotation.
    EXPECT_NEAR(xyz->GetXController()->GetFloat(0), 0.3f, 1e-5);
    EXPECT_NEAR(xyz->GetZController()->GetFloat(0), 1.2f, 1e-5);
}

// Whether a set is accepted depends on the super class of the controller: a position slot refuses
// a rotation controller, and the roll slot takes a float one.
TEST_F(HostNodeTest, ASetRefusesAControllerOfAnotherKind)
{
    Interface* ip = GetCOREInterface();
    Controller* tm = Node("N")->GetTMController();
    struct Case
    {
        SuperClassId super;
        ClassId id;
        // A pointer to member, so that each row of the table names the setter it tries.
        bool (Controller::*set)(Controller*);
        bool accepted;
    } cases[] = {
        {hostid::PositionController, hostid::PositionXYZ, &Controller::SetPositionController, true},
        {hostid::RotationController, hostid::EulerXYZ, &Controller::SetPositionController, false},
        {hostid::RotationController, hostid::EulerXYZ, &Controller::SetRotationController, true},
        {hostid::ScaleController, hostid::ScaleXYZ, &Controller::SetScaleController, true},
        {hostid::FloatController, hostid::BezierFloat, &Controller::SetScaleController, false},
        {hostid::FloatController, hostid::BezierFloat, &Controller::SetRollController, true},
    };
    // All cases work on the same transform controller in turn, so what one case sets is still
    // there for the next.
    for (const Case& c : cases) {
        Controller* made = static_cast<Controller*>(ip->CreateInstance(c.super, c.id));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ((tm->*c.set)(made), c.accepted) << made->Kind();
    }
    // The position controller from the first case is still in place, so the refused set in the
    // second did not disturb it.
    EXPECT_EQ(tm->GetPositionController()->GetClassId(), hostid::PositionXYZ);
    EXPECT_EQ(tm->GetRotationController()->GetEulerOrder(), 0);
    // A class the host does not have answers null and is recorded.
    EXPECT_EQ(ip->CreateInstance(hostid::FloatController, ClassId(0x1234, 0)), nullptr);
    EXPECT_TRUE(HasFault("of class (0x9003, (0x1234, 0x0)) not modelled"));
}

// With the second argument of AttachChild at 1, the child's local transform is worked out anew so
// that its world transform stays. In the first case a child at (5, 0, 0) goes under a parent at
// (1, 2, 3) and its local position becomes (4, -2, -3). The other cases add a turned parent, a
// uniform scale and a mirror.
TEST_F(HostNodeTest, AdoptionKeepsTheWorldTransform)
{
    struct Case
    {
        Point3 parentPosition;
        Quat parentRotation;
        Point3 parentScale;
        Point3 childPosition;
        Quat childRotation;
    } cases[] = {
        {Point3(1.0f, 2.0f, 3.0f), Quat(), Point3(1.0f, 1.0f, 1.0f), Point3(5.0f, 0.0f, 0.0f), Quat()},
        {Point3(), Turn(float(M_PI / 2), 0, 0), Point3(1.0f, 1.0f, 1.0f), Point3(0.0f, 1.0f, 0.0f), Turn(0, 0.3f, 0)},
        {Point3(-4.0f, 0.0f, 2.0f), Turn(0.2f, -0.4f, 1.0f), Point3(2.0f, 2.0f, 2.0f), Point3(1.0f, 1.0f, 1.0f),
         Turn(1.0f, 0, 0)},
        {Point3(), Quat(), Point3(-1.0f, 1.0f, 1.0f), Point3(3.0f, 0.0f, 0.0f), Turn(0, 0, 0.5f)},
    };
    for (const Case& c : cases) {
        HostNode* parent = Node("P");
        HostNode* child = Node("C");
        Place(parent, c.parentPosition, c.parentRotation, c.parentScale);
        Place(child, c.childPosition, c.childRotation, Point3(1.0f, 1.0f, 1.0f));
        // Taken while the child still hangs under the root, before the attachment changes its
        // controllers.
        Matrix3 before = child->GetNodeTM(0);
        parent->AttachChild(child, 1);
        EXPECT_EQ(child->GetParentNode(), parent);
        EXPECT_TRUE(Near(child->GetNodeTM(0), before, 1e-4f));
        // Shows that the controllers themselves hold the new local transform, and not only the
        // matrix that GetNodeTM answers.
        EXPECT_TRUE(Near(child->GetNodeTM(0), LocalFromControllers(child) * parent->GetNodeTM(0), 1e-4f));
    }
    // Without keeping, the local transform stays and the world moves.
    HostNode* parent = Node("P2");
    HostNode* child = Node("C2");
    Place(parent, Point3(1.0f, 0.0f, 0.0f), Quat(), Point3(1.0f, 1.0f, 1.0f));
    parent->AttachChild(child, 0);
    // The child was never placed, so its world matrix is just its parent's move.
    EXPECT_TRUE(Near(child->GetNodeTM(0), TransMatrix(Point3(1.0f, 0.0f, 0.0f)), 1e-6f));
}

// Random trees, reparented at random with the position kept: every world
// transform stays what it was, and each equals the literal chain of local
// matrices read back from the controllers. Scales are uniform, so that no
// product needs a shear the controllers could not hold.
TEST_F(HostNodeTest, RandomReparentingsKeepTheLiteralMatrixChain)
{
    // The fixed seed lets a failure be repeated with the same build. Other compilers or libraries
    // may grow other trees, since the order in which arguments are evaluated and the
    // distribution's method are left open by the language.
    std::mt19937 random(1938);
    std::uniform_real_distribution<float> unit(-1, 1), positive(0.5f, 2);
    for (int round = 0; round < 5; ++round) {
        // Empties the scene for each round, which is why the list of nodes is local to the round.
        Fresh(sbhost::HostOptions());
        std::vector<HostNode*> nodes;
        for (int i = 0; i < 40; ++i) {
            // The test of i comes first because the list is still empty for node 0, and the
            // remainder by its size would divide by zero. Later nodes get a parent about two times
            // in three.
            HostNode* parent = i && random() % 3 ? nodes[random() % nodes.size()] : nullptr;
            HostNode* n = Node(("n" + std::to_string(i)).c_str(), parent);
            float k = positive(random);
            Place(n, Point3(unit(random) * 5, unit(random) * 5, unit(random) * 5),
                  Turn(unit(random) * 3, unit(random) * 3, unit(random) * 3), Point3(k, k, k));
            nodes.push_back(n);
        }
        std::vector<Matrix3> worlds;
        for (HostNode* n : nodes)
            worlds.push_back(n->GetNodeTM(0));
        for (int move = 0; move < 60; ++move) {
            HostNode* child = nodes[random() % nodes.size()];
            // About one move in five goes back to the root.
            HostNode* parent = random() % 5 ? nodes[random() % nodes.size()] : sbhost::RootNode();
            bool below = false;
            // Walks from the new parent up to the root. Meeting the child on the way, or at the
            // first step, means the move would close a loop, so it is skipped.
            for (HostNode* up = parent; up; up = up->GetParentNode())
                below = below || up == child;
            if (!below)
                parent->AttachChild(child, 1);
        }
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            Matrix3 literal(true);
            // Multiplies from the node outwards, child on the left, and stops before the root,
            // which adds no transform of its own here.
            for (HostNode* up = nodes[i]; up && !up->IsRootNode(); up = up->GetParentNode())
                literal = literal * LocalFromControllers(up);
            Matrix3 world = nodes[i]->GetNodeTM(0);
            EXPECT_TRUE(Near(world, literal, 1e-3f)) << round << " " << i;
            // The looser tolerance allows for rounding that builds up as each move writes new
            // values to the controllers; the check above compares two readings of the same final
            // state.
            EXPECT_TRUE(Near(world, worlds[i], 2e-2f)) << round << " " << i;
        }
    }
}

TEST_F(HostNodeTest, ChildrenKeepTheirOrderWhenOthersLeave)
{
    HostNode* root = sbhost::RootNode();
    std::vector<HostNode*> n;
    for (const char* name : {"a", "b", "c", "d", "e"})
        n.push_back(Node(name));
    HostNode* other = Node("other");
    // Takes "b" and then "d" from the root, so four of its six children remain, in the order they
    // were added.
    other->AttachChild(n[1], 1);
    other->AttachChild(n[3], 1);
    // Stops the test here on a wrong count, because the loop below calls through each child
    // without checking for null.
    ASSERT_EQ(root->NumberOfChildren(), 4);
    const char* expected[] = {"a", "c", "e", "other"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(root->GetChildNode(i)->GetName(), expected[i]);
    // Index 4 is one past the last child; it answers null and records a fault.
    EXPECT_EQ(root->GetChildNode(4), nullptr);
    EXPECT_TRUE(HasFault("GetChildNode 4 outside the 4 children"));
    EXPECT_EQ(other->GetChildNode(0), n[1]);
    EXPECT_EQ(other->GetChildNode(1), n[3]);
}

TEST_F(HostNodeTest, NamesResolveToTheFirstNodeDepthFirst)
{
    HostNode* a = Node("A");
    HostNode* deep = Node("Box", a);
    Node("Box");
    Node("box");
    EXPECT_EQ(sbhost::FindNode("Box"), deep);
    // Case matters: a search that ignored it would meet the "Box" under A first.
    EXPECT_STREQ(sbhost::FindNode("box")->GetName(), "box");
    // Lookup goes by the present name, so after the renaming "Box" no longer leads to this node.
    deep->SetName("Renamed");
    EXPECT_NE(sbhost::FindNode("Box"), deep);
    EXPECT_EQ(sbhost::FindNode("Renamed"), deep);
    EXPECT_EQ(sbhost::FindNode("missing"), nullptr);
}

TEST_F(HostNodeTest, DeleteKeepingChildrenMovesThemUpKeepingTheirPlace)
{
    HostNode* top = Node("top");
    HostNode* middle = Node("middle", top);
    HostNode* leaf = Node("leaf", middle);
    Place(middle, Point3(0.0f, 3.0f, 0.0f), Turn(0, 0, 1), Point3(1.0f, 1.0f, 1.0f));
    Place(leaf, Point3(1.0f, 0.0f, 0.0f), Quat(), Point3(1.0f, 1.0f, 1.0f));
    Matrix3 before = leaf->GetNodeTM(0);
    // The 1 keeps the children: leaf moves up to top, and its controllers take over the turn and
    // the move that middle gave it.
    middle->Delete(0, 1);
    EXPECT_EQ(leaf->GetParentNode(), top);
    EXPECT_TRUE(Near(leaf->GetNodeTM(0), before, 1e-5f));
    // Only leaf is left, in place of middle.
    EXPECT_EQ(top->NumberOfChildren(), 1);
    HostNode* gone = Node("gone", top);
    HostNode* below = Node("below", gone);
    // With 0 the whole branch goes, so below is deleted along with its parent.
    gone->Delete(0, 0);
    EXPECT_TRUE(below->IsDeleted());
    EXPECT_EQ(sbhost::FindNode("below"), nullptr);
}

// Calls through deleted nodes, handles, objects and controllers are faults
// that answer a default, never a crash.
TEST_F(HostNodeTest, TombstonesAnswerCallsWithFaults)
{
    Interface* ip = GetCOREInterface();
    ImportNodeHandle* handle = mImport.CreateNode();
    handle->SetName("dead");
    mImport.AddNodeToScene(handle);
    HostNode* node = handle->GetHostNode();
    Controller* controller = node->GetTMController()->GetPositionController();
    HostObject* object = static_cast<HostObject*>(ip->CreateInstance(hostid::Helper, hostid::Dummy));
    node->SetObjectRef(object);
    node->Delete(0, 1);
    controller->DeleteThis();
    object->DeleteThis();
    // Discards the faults recorded so far, so that the loop counts only its own.
    NewFaults();
    struct Case
    {
        // The lambdas capture by reference and run only in the loop below, after everything has
        // been deleted.
        std::function<void()> call;
        const char* fault;
    } cases[] = {
        {[&] { node->SetName("again"); }, "HostNode::SetName through deleted node \"dead\""},
        {[&] { EXPECT_EQ(node->GetTMController(), nullptr); }, "HostNode::GetTMController through deleted node"},
        {[&] { EXPECT_EQ(node->NumberOfChildren(), 0); }, "HostNode::NumberOfChildren through deleted node"},
        {[&] { node->SetNodeTM(0, Matrix3(true)); }, "HostNode::SetNodeTM through deleted node"},
        {[&] { sbhost::RootNode()->AttachChild(node, 1); }, "HostNode::AttachChild of node \"dead\" to node"},
        {[&] { handle->SetName("x"); }, "ImportNodeHandle::SetName through the import node of a deleted node"},
        {[&] { EXPECT_EQ(handle->GetHostNode(), nullptr); }, "ImportNodeHandle::GetHostNode through the import"},
        {[&] {
             Point3 p;
             controller->SetValue(0, &p);
         },
         "Controller::SetValue through deleted Bezier point3 controller"},
        {[&] { static_cast<DummyObject*>(object)->SetBox(Box3()); }, "DummyObject::SetBox through deleted dummy"},
        {[&] { object->DeleteThis(); }, "DeleteThis through deleted dummy"},
    };
    for (const Case& c : cases) {
        c.call();
        std::vector<std::string> faults = NewFaults();
        // Each call must record exactly one fault: none would hide the mistake, and several would
        // mean that it was reported again further in. It also has to stop the test, since the next
        // line reads the first entry.
        ASSERT_EQ(faults.size(), 1u) << c.fault;
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
    }
}
