/*
 * Exercises a generic node from creation to destruction, together with the manager that creates it
 * and the scene content it can join. The fixture makes nodes through the manager and contents on
 * the same manager, the contents being owned by the test. Membership is recorded on both sides, as
 * the node's content pointer and as a record in the content's container list, so joining, moving,
 * clearing and destroying are checked from each side. One test leaves the contents aside and
 * follows an animatable user property into the curves of the node's takes.
 */
#include "scene/ZuMoxGenericNode.h"

#include "NodeFixture.h"
#include "scene/ZuMoxSceneContainer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace scenetest;

namespace {

// Listed before NodeTest among the bases because C++ constructs bases in that order: the class id
// is requested before any of NodeTest's own set-up runs.
struct GenericClasses
{
    GenericClasses() { ZuMoxGenericNodeProperties::ClassId(); }
};

class ZuMoxGenericNodeTest : public GenericClasses, public NodeTest
{
protected:
    // EXPECT_NE is used because an ASSERT cannot stand in a function that returns a value. If
    // creation fails the test is marked failed, yet the caller still receives the null pointer.
    ZuMoxGenericNode* Generic(const char* name = "Foo::Bar")
    {
        ZuMoxGenericNode* node = m_manager->CreateGenericNode(name);
        EXPECT_NE(node, nullptr);
        return node;
    }
    // The content lives in a local of the test body, so it is deleted before the fixture is torn
    // down.
    std::unique_ptr<ZuMoxSceneContent> Content() { return std::make_unique<ZuMoxSceneContent>(m_manager); }
};

TEST_F(ZuMoxGenericNodeTest, ANewNodeHasTheDefaultTakeAndNoProperty)
{
    ZuMoxGenericNode* node = Generic();
    EXPECT_STREQ(node->GetName(), "Foo::Bar");
    EXPECT_EQ(node->GetObjectType(), 10);
    EXPECT_STREQ(node->GetTypeName(), "GenericNode");
    ASSERT_EQ(node->GetTypeNames().GetCount(), 1);
    EXPECT_STREQ(node->GetTypeNames().GetStringAt(0), "GenericNode");
    ASSERT_EQ(node->GetTakeNodeCount(), 1);
    EXPECT_STREQ(node->GetTakeNodeName(0), "Default");
    EXPECT_EQ(node->GetCurrentTakeNodeIndex(), 0);
    ASSERT_NE(node->GetPropertyHandler(), nullptr);
    EXPECT_EQ(node->GetPropertyHandler()->GetPropertyCount(), 0);
    EXPECT_EQ(node->GetSceneContent(), nullptr);
    EXPECT_EQ(m_manager->FindGenericNode("Foo::Bar"), node);
    // Lookup compares the whole name: "Foo::Bar" is found, while its last part "Bar" is not.
    EXPECT_EQ(m_manager->FindGenericNode("Bar"), nullptr);
    // A null name gives no node.
    EXPECT_EQ(m_manager->CreateGenericNode(nullptr), nullptr);
}

TEST_F(ZuMoxGenericNodeTest, ANodeJoinsOneContentAtATime)
{
    auto first = Content();
    auto second = Content();
    ZuMoxGenericNode* node = Generic();
    EXPECT_TRUE(node->SetSceneContent(first.get()));
    // Joining the content it is already in succeeds again but adds no second use.
    EXPECT_TRUE(node->SetSceneContent(first.get()));
    EXPECT_EQ(first->GetTakeNodeContainerCount(), 1);
    // One use: a single removal takes the record away.
    EXPECT_TRUE(first->RemoveTakeNodeContainer(node));
    // Puts the record back by hand. The node still counts itself as a member of the first content,
    // so the move below finds a record there to take away.
    first->AddTakeNodeContainer(node);

    EXPECT_TRUE(node->SetSceneContent(second.get()));
    EXPECT_EQ(node->GetSceneContent(), second.get());
    EXPECT_EQ(first->GetTakeNodeContainerCount(), 0);
    EXPECT_EQ(second->GetTakeNodeContainer(0), node);
    EXPECT_EQ(second->FindTakeNodeContainer("Foo::Bar"), node);
    // Passing null is how a node leaves: the call succeeds and the content's list empties.
    EXPECT_TRUE(node->SetSceneContent(nullptr));
    EXPECT_EQ(second->GetTakeNodeContainerCount(), 0);
}

TEST_F(ZuMoxGenericNodeTest, AnAnimatableUserPropertyDrivesItsDefaultChannelOnly)
{
    ZuMoxGenericNode* node = Generic();
    ASSERT_NE(node->CreateTakeNode("Walk"), nullptr);
    ASSERT_NE(node->CreateTakeNode("Run"), nullptr);
    ZuMoxCustomProperty* handle = m_manager->CreateNamedCustomProperty("Heat", "Real", "Heat");
    // Both flags are in place before the property is added. With takes "Default", "Walk" and
    // "Run", that one addition must give takes 0, 1 and 2 a "Heat" curve each.
    handle->SetFlag(ZuMoxCustomProperty::eFlagAnimatable, true);
    handle->SetFlag(ZuMoxCustomProperty::eFlagUser, true);
    node->AddCustomProperty(handle);
    ZuProperty* property = handle->GetProperty();
    ASSERT_NE(property, nullptr);
    for (int take = 0; take < 3; ++take)
        ASSERT_NE(CurveAt(node->GetTakeNode(take), "Heat"), nullptr) << take;
    CurveAt(node->GetTakeNode(1), "Heat")->SetDefaultValue(7.0f);
    CurveAt(node->GetTakeNode(2), "Heat")->SetDefaultValue(8.0f);
    // The 7.0 and 8.0 written to takes 1 and 2 do not reach the property, which stays at 0.0. Only
    // the 3.0 written to the curve of take 0 shows up in it.
    EXPECT_EQ(property->GetDouble(), 0.0);
    CurveAt(node->GetTakeNode(0), "Heat")->SetDefaultValue(3.0f);
    EXPECT_EQ(property->GetDouble(), 3.0);
}

TEST_F(ZuMoxGenericNodeTest, ADestroyedNodeLeavesItsContent)
{
    auto content = Content();
    ZuMoxGenericNode* node = Generic();
    ZuMoxGenericNode* kept = Generic("Kept");
    node->SetSceneContent(content.get());
    kept->SetSceneContent(content.get());
    // Uses beyond the first go with it too.
    content->AddTakeNodeContainer(node);
    // The node had two uses in the content, one from joining and one added by hand. Both must go,
    // or the content would keep a pointer to a destroyed node; only the other node remains.
    ASSERT_TRUE(m_manager->DestroyGenericNode(node));
    EXPECT_EQ(content->GetTakeNodeContainerCount(), 1);
    EXPECT_EQ(content->GetTakeNodeContainer(0), kept);
    EXPECT_EQ(content->FindTakeNodeContainer("Foo::Bar"), nullptr);
    // The pointer is stale by now, and the manager answers false for a node it has already
    // destroyed.
    EXPECT_FALSE(m_manager->DestroyGenericNode(node));
}

TEST_F(ZuMoxGenericNodeTest, AClearedContentLetsItsNodesGo)
{
    auto content = Content();
    ZuMoxGenericNode* node = Generic();
    node->SetSceneContent(content.get());
    // Clearing has to cut the link on both sides. A node that still pointed at the content would
    // take the later join for a repeated one and never be listed again.
    content->ClearContent();
    EXPECT_EQ(node->GetSceneContent(), nullptr);
    EXPECT_EQ(content->GetTakeNodeContainerCount(), 0);
    // It can join again.
    EXPECT_TRUE(node->SetSceneContent(content.get()));
    EXPECT_EQ(content->GetTakeNodeContainerCount(), 1);

    // A content deleted under the node: the node forgets it, and its
    // destruction touches nothing freed.
    content.reset();
    EXPECT_EQ(node->GetSceneContent(), nullptr);
    EXPECT_TRUE(m_manager->DestroyGenericNode(node));

    // Nor does the manager's teardown, scenes first, generic nodes later.
    ZuMoxSceneContainer* scene = m_manager->CreateSceneContainer();
    ZuMoxGenericNode* late = Generic("Late");
    late->SetSceneContent(scene->GetSceneContent());
    m_manager->DestroyAllObjects();
    EXPECT_EQ(m_manager->FindGenericNode("Late"), nullptr);
}

} // namespace
