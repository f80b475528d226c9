/*
 * Checks how nodes are prepared for the host: data is put on a node's source set 0,
 * PrepareNodeTransform or its tree form runs, and the destination set 1, the post rotation and the
 * limits are read back. Each test gets a new manager and a new notification object from the
 * fixture, so nodes and collected messages do not carry over. The notification object stands in
 * for the real catalogue and shows nothing, which lets a test read the details that were added to
 * an entry.
 */
#include "plugin/MoxMaxNodeTransforms.h"

#include "plugin/ZuMoxUserNotification.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeLimits.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxSdkManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace moxsdk_2005_08_beta1;

namespace {

// A catalogue of plain entries without output.
class Notes : public ZuMoxUserNotification
{
public:
    // A virtual call in a constructor reaches the override of the class under construction, so
    // this fills the catalogue with the entries below.
    Notes() : ZuMoxUserNotification("notes.log", "Notes:") { BuildCatalogue(); }
    void BuildCatalogue() override
    {
        // The entries are found by index, and the limits test reads number 4, so the catalogue
        // must be filled before a node is prepared.
        for (int i = 0; i < 19; ++i)
            AddEntry("T", "D");
    }
    void CloseOutput() override {}
    void OpenOutput() override {}
    bool ShowEntries(const ZuMoxUserNotificationEntryList&, bool) override { return true; }
    bool ShowEntry(ZuMoxUserNotificationEntry*, bool) override { return true; }
    void ReleaseOutput() override {}
};

// Compares with a small tolerance because the values may have gone through floating-point
// arithmetic.
void ExpectVector(const ZugeTVector& v, double x, double y, double z)
{
    EXPECT_NEAR(v[0], x, 1e-9);
    EXPECT_NEAR(v[1], y, 1e-9);
    EXPECT_NEAR(v[2], z, 1e-9);
}

class NodeTransformsTest : public ::testing::Test
{
protected:
    NodeTransformsTest() : manager(ZuMoxSdkManager::Create()) {}
    ~NodeTransformsTest() override { delete manager; }

    // Without an attribute the node is left bare, which is enough for tests that look at
    // transforms alone.
    ZuMoxNode* Node(const char* name, ZuMoxNodeAttribute* attribute = nullptr)
    {
        ZuMoxNode* node = manager->CreateNode(name);
        if (attribute)
            node->SetNodeAttribute(attribute);
        return node;
    }

    ZuMoxSdkManager* manager;
    Notes notes;
};

}  // namespace

TEST_F(NodeTransformsTest, UntargetedCamerasAndLightsGetTheAimingCorrection)
{
    ZuMoxNode* camera = Node("Camera", manager->CreateCamera());
    ZuMoxNode* light = Node("Light", manager->CreateLight());
    ZuMoxNode* aimed = Node("Aimed", manager->CreateLight());
    ZuMoxNode* target = Node("Target", manager->CreateNull());
    ZuMoxNode* plain = Node("Plain", manager->CreateNull());
    aimed->SetLookAtTarget(target);
    // A post rotation that is not zero shows that the node is left alone: an added or overwritten
    // correction would change the 10.
    aimed->SetPostRotation(0, ZugeTVector(10, 0, 0));
    plain->SetPostRotation(0, ZugeTVector(10, 0, 0));
    for (ZuMoxNode* node : {camera, light, aimed, plain})
        PrepareNodeTransform(*node, &notes);
    // The correction depends on the kind: 90 degrees about Y for a camera and 90 about X for a
    // light. It is written to the source set.
    ExpectVector(camera->GetPostRotation(0), 0, 90, 0);
    ExpectVector(light->GetPostRotation(0), 90, 0, 0);
    ExpectVector(aimed->GetPostRotation(0), 10, 0, 0);
    ExpectVector(plain->GetPostRotation(0), 10, 0, 0);
}

TEST_F(NodeTransformsTest, TheDestinationSetIsPlainWhateverTheSourceHeld)
{
    ZuMoxNode* top = Node("Top");
    ZuMoxNode* child = Node("Child");
    top->AddChild(child);
    for (ZuMoxNode* node : {top, child}) {
        // Set 1 gets values that differ from the defaults, so a field the preparation forgets to
        // reset shows up.
        node->SetPostRotation(1, ZugeTVector(1, 2, 3));
        node->SetPreRotation(1, ZugeTVector(4, 5, 6));
        node->SetRotationOffset(1, ZugeTVector(7, 8, 9));
        node->SetScalingOffset(1, ZugeTVector(1, 1, 1));
        node->SetRotationPivot(1, ZugeTVector(2, 2, 2));
        node->SetScalingPivot(1, ZugeTVector(3, 3, 3));
        node->SetRotationOrder(1, eEulerZYX);
        // The source order differs from both the old destination order and the expected XYZ, so
        // copying it across would be noticed.
        node->SetRotationOrder(0, eEulerYZX);
        node->SetPivotState(0, 1);
        node->SetPivotState(1, 1);
        // The geometric transform is the exception to the reset: it is set on the source alone and
        // must arrive in the destination unchanged.
        node->SetGeometricTranslation(0, ZugeTVector(1, 2, 3));
        node->SetGeometricRotation(0, ZugeTVector(0, 45, 0));
        node->SetGeometricScaling(0, ZugeTVector(2, 2, 2));
    }
    // Only the top node is passed; the child is checked as well, to show that the call goes down
    // the branch.
    PrepareNodeTransformTree(top, &notes);
    for (ZuMoxNode* node : {top, child}) {
        SCOPED_TRACE(node->GetName());
        for (const ZugeTVector* v : {&node->GetPostRotation(1), &node->GetPreRotation(1), &node->GetRotationOffset(1),
                                     &node->GetScalingOffset(1), &node->GetRotationPivot(1),
                                     &node->GetScalingPivot(1)})
            ExpectVector(*v, 0, 0, 0);
        // Starts from a value that is not expected, so a getter that writes nothing cannot pass;
        // state below starts from -1 for the same reason.
        ERotationOrder order = eSphericXYZ;
        node->GetRotationOrder(1, order);
        EXPECT_EQ(order, eEulerXYZ);
        for (int set : {0, 1}) {
            int state = -1;
            node->GetPivotState(set, state);
            EXPECT_EQ(state, 0);
        }
        ExpectVector(node->GetGeometricTranslation(1), 1, 2, 3);
        ExpectVector(node->GetGeometricRotation(1), 0, 45, 0);
        ExpectVector(node->GetGeometricScaling(1), 2, 2, 2);
    }
}

TEST_F(NodeTransformsTest, RotationLimitsGoOnlyInAChangedRotationSpace)
{
    // Limits are dropped only when all conditions meet: the rotation space is for limits only,
    // limits are on, an axis is limited, and there is a pre-rotation or another order. Tiny shows
    // that 1e-7 counts as no pre-rotation; the last three rows each take one condition away.
    struct Case
    {
        const char* name;
        ZugeTVector pre;
        int order;
        bool limitOnly, limitsOn, axisOn;
        bool kept;
    } cases[] = {
        {"Tiny", {0, 0, 1e-7}, 0, true, true, true, true},
        {"Turned", {0, 0, 1}, 0, true, true, true, false},
        {"Ordered", {0, 0, 0}, 4, true, true, true, false},
        {"NotLimitOnly", {0, 0, 1}, 0, false, true, true, true},
        {"LimitsOff", {0, 0, 1}, 0, true, false, true, true},
        {"NoAxis", {0, 0, 1}, 0, true, true, false, true},
    };
    for (const Case& c : cases) {
        ZuMoxNode* node = Node(c.name);
        node->SetPreRotation(0, c.pre);
        node->SetRotationOrder(0, ERotationOrder(c.order));
        node->SetRotationSpaceForLimitOnly(0, c.limitOnly);
        node->GetLimits()->SetRotationActive(c.limitsOn);
        // One limited axis out of three is enough, and it is the middle one here.
        node->GetLimits()->GetRotationLimits().SetMaxActive(false, c.axisOn, false);
        PrepareNodeTransform(*node, &notes);
        // In the LimitsOff row the limits were off from the start, so the expected result is false
        // although kept is true.
        EXPECT_EQ(node->GetLimits()->GetRotationActive(), c.limitsOn && c.kept) << c.name;
    }
    // Dropping limits adds the node's full name to this entry. The two details, in the order the
    // nodes were prepared, show that nodes which kept their limits are not reported.
    ZuMoxUserNotificationEntry* entry = notes.GetEntry(4);
    ASSERT_EQ(entry->GetDetailCount(), 2);
    EXPECT_EQ(std::string(entry->GetDetail(0).Buffer()), "Model::Turned");
    EXPECT_EQ(std::string(entry->GetDetail(1).Buffer()), "Model::Ordered");
}
