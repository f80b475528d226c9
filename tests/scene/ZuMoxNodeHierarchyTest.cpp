/*
 * Exercises the links a node keeps to others: children, aiming targets, character links and the
 * animation of its subtree. Nodes come from the fixture's Node and Chain, where Chain hangs each
 * name below the one before it. The tests change a link through one node and read it back from the
 * other end, so a half-made connection shows up. Refused calls are followed by checks that parents
 * and scene contents stayed as they were. Several tests build on the state left by their earlier
 * steps, so the order of statements matters.
 */
#include "scene/ZuMoxNode.h"

#include "NodeFixture.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace scenetest;

namespace {

using Names = std::vector<std::string>;

class ZuMoxNodeHierarchyTest : public NodeTest
{
};

TEST_F(ZuMoxNodeHierarchyTest, ChildrenAreAddedMovedAndRemoved)
{
    ZuMoxNode* a = Node("A");
    ZuMoxNode* b = Node("B");
    ZuMoxNode* c = Node("C");
    ZuMoxNode* d = Node("D");
    // A null child is refused with false, which leaves the child list empty for the names checked
    // below.
    EXPECT_FALSE(a->AddChild(nullptr));
    ASSERT_TRUE(a->AddChild(b));
    ASSERT_TRUE(a->AddChild(c));
    ASSERT_TRUE(b->AddChild(d));
    EXPECT_EQ(ChildNames(a), Names({"Model::B", "Model::C"}));
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(a->GetParent(), nullptr);
    // The recursive count takes in grandchildren: B and C directly, plus D below B, gives 3.
    EXPECT_EQ(a->GetChildCount(true), 3);
    // A has two children, so 2 is the first index past the end. Such indices give null, and so do
    // negative ones.
    EXPECT_EQ(a->GetChild(2), nullptr);
    EXPECT_EQ(a->GetChild(-1), nullptr);
    EXPECT_EQ(a->GetChild(INT_MAX), nullptr);

    // Moving: the old parent's count drops.
    ASSERT_TRUE(c->AddChild(d));
    EXPECT_EQ(b->GetChildCount(), 0);
    EXPECT_EQ(d->GetParent(), c);
    // A child added again goes to the end.
    ASSERT_TRUE(a->AddChild(b));
    EXPECT_EQ(ChildNames(a), Names({"Model::C", "Model::B"}));

    EXPECT_EQ(a->RemoveChild(c), c);
    EXPECT_EQ(c->GetParent(), nullptr);
    EXPECT_EQ(ChildNames(a), Names({"Model::B"}));
    EXPECT_EQ(a->RemoveChild(nullptr), nullptr);
    // D hangs below C, not A. The call still returns its argument, so the return value does not
    // tell whether anything was removed; the parent read next does.
    EXPECT_EQ(a->RemoveChild(d), d);
    EXPECT_EQ(d->GetParent(), c);
}

TEST_F(ZuMoxNodeHierarchyTest, TheNodeIteratorWalksOnlyNodeSources)
{
    ZuMoxNode* a = Node("A");
    ZuMoxNode* b = Node("B");
    ZuMoxNode* c = Node("C");
    // The skeleton is a plug but not a node, so it can occupy a place in the source list without
    // counting as a child.
    ZuMoxSkeleton* bone = m_manager->CreateSkeleton();
    ZuMoxNodeProperties* holder = a->GetProperties();
    ASSERT_TRUE(a->AddChild(b));
    // A source of another class sits between the children.
    ASSERT_TRUE(holder->ConnectSrc(bone->GetPropertyHandler()));
    ASSERT_TRUE(a->AddChild(c));
    // Without a filter the iterator counts B, the bone and C.
    ZuPlugConnectionIterator all(holder);
    EXPECT_EQ(all.GetCount(), 3);

    ZuPlugConnectionIterator nodes = ZuMoxNode::SourceIterator(holder);
    EXPECT_EQ(nodes.GetCount(), 2);
    Names seen;
    // First and Next step over the bone in the middle. NodeOf leads from the connected properties
    // object back to the node that holds it.
    for (ZuPlug* plug = nodes.First(); plug; plug = nodes.Next())
        seen.push_back(ZuMoxNodeProperties::NodeOf(plug)->GetName());
    EXPECT_EQ(seen, Names({"Model::B", "Model::C"}));
    EXPECT_EQ(ZuMoxNodeProperties::NodeOf(nodes.Last()), c);
    // The walk goes on after the list changed under it.
    a->RemoveChild(c);
    // Last had left the cursor on C, which has just been removed. Stepping back must find B past
    // the bone, and stepping forward from B finds no further node, as only the bone follows.
    EXPECT_EQ(nodes.PrevResync(), b->GetProperties());
    EXPECT_EQ(nodes.NextResync(), nullptr);
    holder->DisconnectSrc(bone->GetPropertyHandler());
}

TEST_F(ZuMoxNodeHierarchyTest, FindChildSearchesPrefixedNamesDepthFirst)
{
    // Root has the children Arm and then Leg. A Finger lies below each of them: chain[3] at the
    // end of the first branch and second below Leg.
    std::vector<ZuMoxNode*> chain = Chain({"Root", "Arm", "Hand", "Finger"});
    ZuMoxNode* other = Node("Leg");
    ASSERT_TRUE(chain[0]->AddChild(other));
    ZuMoxNode* second = Node("Finger");
    ASSERT_TRUE(other->AddChild(second));
    // Renaming changes the current name only. The initial name stays "Hand", which is what the
    // cases with the initial flag search by.
    chain[2]->SetName("Palm");
    // A prefix in the searched name does not decide the match, as "Material::Arm" still finds
    // Model::Arm. The search begins below the node it is called on, so "Root" is not found from
    // Root itself, and an empty name finds nothing.
    const struct
    {
        const char* name;
        bool recursive;
        bool initial;
        ZuMoxNode* found;
    } cases[] = {
        {"Arm", false, false, chain[1]},
        {"Model::Arm", false, false, chain[1]},
        {"Material::Arm", false, false, chain[1]},
        {"Hand", false, false, nullptr},
        {"Palm", true, false, chain[2]},
        {"Hand", true, false, nullptr},
        {"Hand", true, true, chain[2]},
        {"Palm", true, true, nullptr},
        // The first in child order, depth first.
        {"Finger", true, false, chain[3]},
        {"Leg", true, false, other},
        {"Root", true, false, nullptr},
        {"", true, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.recursive ? " recursive" : "") + (c.initial ? " initial" : ""));
        EXPECT_EQ(chain[0]->FindChild(c.name, c.recursive, c.initial), c.found);
    }
    EXPECT_EQ(chain[0]->FindChild(nullptr, true, false), nullptr);
}

TEST_F(ZuMoxNodeHierarchyTest, TheRuleRefusesLoopsRootsAndClashesAndMovesNothing)
{
    ZuMoxSceneContainer* scene = m_manager->CreateSceneContainer();
    ZuMoxSceneContainer* otherScene = m_manager->CreateSceneContainer();
    ZuMoxNode* root = scene->GetRootNode();
    // With the line below, the scene holds root, A, B and C in one line, so C has each of the
    // others as an ancestor.
    std::vector<ZuMoxNode*> chain = Chain({"A", "B", "C"});
    ASSERT_TRUE(root->AddChild(chain[0]));
    // A subtree outside the scene whose names clash inside it.
    std::vector<ZuMoxNode*> clashing = Chain({"X", "Y"});
    // X now has two children called Y. That is accepted while X is outside a scene, and only
    // becomes a clash when the subtree would enter one.
    ZuMoxNode* twin = Node("Y");
    ASSERT_TRUE(clashing[0]->AddChild(twin));
    ZuMoxNode* holder = Node("Holder");
    ASSERT_TRUE(holder->AddChild(clashing[0]));

    const char* const cyclic = "Operation with a target of the entity would generate a cyclic graph";
    // Code 6 and the cyclic text also cover another scene's root, where no loop would arise. The
    // name clash has its own code, 1.
    const struct
    {
        const char* what;
        ZuMoxNode* parent;
        ZuMoxNode* child;
        int code;
        const char* text;
    } refusals[] = {
        {"itself", chain[1], chain[1], 6, cyclic},
        {"its parent", chain[1], chain[0], 6, cyclic},
        {"an ancestor", chain[2], chain[0], 6, cyclic},
        {"the scene's root", chain[2], root, 6, cyclic},
        {"another scene's root", chain[2], otherScene->GetRootNode(), 6, cyclic},
        {"a clashing subtree", chain[2], clashing[0], 1, "Node name clash"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        // Parent and contents are recorded before each attempt, because a refusal must leave the
        // child where it was: X, for example, stays below Holder.
        ZuMoxNode* oldParent = refusal.child->GetParent();
        Names before = ContentNames(*scene->GetSceneContent());
        Names otherBefore = ContentNames(*otherScene->GetSceneContent());
        EXPECT_FALSE(refusal.parent->AddChild(refusal.child));
        EXPECT_EQ(refusal.parent->GetLastErrorID(), refusal.code);
        EXPECT_STREQ(refusal.parent->GetLastErrorString(), refusal.text);
        EXPECT_EQ(refusal.child->GetParent(), oldParent);
        EXPECT_EQ(ContentNames(*scene->GetSceneContent()), before);
        EXPECT_EQ(ContentNames(*otherScene->GetSceneContent()), otherBefore);
    }
    // The name clash is recorded on the refused child as well as on the parent that was asked to
    // take it.
    EXPECT_EQ(clashing[0]->GetLastErrorID(), 1);
    EXPECT_EQ(clashing[0]->GetSceneContent(), nullptr);
    EXPECT_EQ(scene->GetRootNode(), root);
    EXPECT_EQ(otherScene->GetRootNode()->GetSceneContent(), otherScene->GetSceneContent());

    // Connected directly, the holders keep the same rule: no second parent,
    // no two nodes of one scene.
    EXPECT_FALSE(chain[2]->GetProperties()->ConnectSrc(chain[1]->GetProperties()));
    ZuMoxNode* loose = Node("Loose");
    // Holder had no parent yet and neither node is in a scene, so the direct connection is
    // accepted and makes Loose its parent.
    ASSERT_TRUE(loose->GetProperties()->ConnectSrc(holder->GetProperties()));
    EXPECT_EQ(holder->GetParent(), loose);
    // Holder's subtree also contains the two Ys, which were reported as 1 above. Code 6 here shows
    // that the existing parent is what counts first.
    EXPECT_FALSE(chain[0]->GetProperties()->ConnectSrc(holder->GetProperties()));
    EXPECT_EQ(chain[0]->GetLastErrorID(), 6);
}

TEST_F(ZuMoxNodeHierarchyTest, TargetsAreNeitherParentNorChild)
{
    ZuMoxSceneContainer* scene = m_manager->CreateSceneContainer();
    ZuMoxNode* camera = Node("Camera");
    ZuMoxNode* interest = Node("Interest");
    ZuMoxNode* up = Node("Up");
    ASSERT_TRUE(scene->GetRootNode()->AddChild(camera));
    EXPECT_FALSE(camera->SetLookAtTarget(nullptr));
    ASSERT_TRUE(camera->SetLookAtTarget(interest));
    // Setting the same target again also succeeds.
    ASSERT_TRUE(camera->SetLookAtTarget(interest));
    ASSERT_TRUE(camera->SetUpVectorTarget(up));
    EXPECT_EQ(camera->GetLookAtTarget(), interest);
    EXPECT_EQ(camera->GetUpVectorTarget(), up);
    EXPECT_EQ(camera->GetChildCount(), 0);
    EXPECT_EQ(interest->GetParent(), nullptr);
    EXPECT_EQ(up->GetParent(), nullptr);
    // Targets do not follow their aiming node into the scene.
    EXPECT_EQ(interest->GetSceneContent(), nullptr);
    // The two nodes are the root and Camera; neither target was brought in.
    EXPECT_EQ(scene->GetSceneContent()->GetNodeCount(), 2);
    // A second target does not replace the first.
    ZuMoxNode* other = Node("Other");
    // Later targets are queued behind the first and the getter reports the front one. Other
    // therefore comes forward only once Interest is destroyed.
    ASSERT_TRUE(camera->SetLookAtTarget(other));
    EXPECT_EQ(camera->GetLookAtTarget(), interest);
    // A target that goes leaves the list.
    m_manager->DestroyNode(interest, false);
    EXPECT_EQ(camera->GetLookAtTarget(), other);
}

TEST_F(ZuMoxNodeHierarchyTest, RootMarksAndChildNames)
{
    std::vector<ZuMoxNode*> chain = Chain({"A", "B", "C"});
    // The steps build on each other. The own column is the node's own mark, and below is true if
    // the node or a descendant is marked: after the first step only C is marked, yet all three
    // nodes report true below.
    const struct
    {
        ZuMoxNode* node;
        bool mark;
        bool recursive;
        std::vector<bool> own;
        std::vector<bool> below;
    } steps[] = {
        {chain[2], true, false, {false, false, true}, {true, true, true}},
        {chain[0], false, true, {false, false, false}, {false, false, false}},
        {chain[1], true, true, {false, true, true}, {true, true, true}},
        {chain[0], true, false, {true, true, true}, {true, true, true}},
    };
    for (const auto& step : steps) {
        step.node->SetRootMark(step.mark, step.recursive);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(chain[i]->GetRootMark(false), step.own[i]) << i;
            EXPECT_EQ(chain[i]->GetRootMark(true), step.below[i]) << i;
        }
    }
    chain[0]->AddChildName("Model::Left");
    // A null name is stored as an empty string and still takes an entry. An index outside the list
    // gives null instead, so the two can be told apart.
    chain[0]->AddChildName(nullptr);
    EXPECT_EQ(chain[0]->GetChildNameCount(), 2);
    EXPECT_STREQ(chain[0]->GetChildName(0), "Model::Left");
    EXPECT_STREQ(chain[0]->GetChildName(1), "");
    EXPECT_EQ(chain[0]->GetChildName(2), nullptr);
    EXPECT_EQ(chain[0]->GetChildName(-1), nullptr);
}

TEST_F(ZuMoxNodeHierarchyTest, CharacterLinksMatchAllFourFields)
{
    ZuMoxNode* node = Node("Hips");
    // These addresses are invented and must not be dereferenced. They serve as distinct keys for
    // the links to compare.
    auto* character = reinterpret_cast<ZuMoxCharacter*>(0x10);
    auto* other = reinterpret_cast<ZuMoxCharacter*>(0x20);
    // Adding returns the index of the new link, counting from 0.
    EXPECT_EQ(node->AddCharacterLink(character, 0, 1, 0), 0);
    EXPECT_EQ(node->AddCharacterLink(character, 3, 5, 2), 1);
    EXPECT_EQ(node->AddCharacterLink(other, 0, 1, 0), 2);
    // A near miss must not match: (character, 3, 5, 1) differs from the second link in subIndex
    // alone and gives -1.
    const struct
    {
        ZuMoxCharacter* character;
        int kind, index, subIndex;
        int found;
    } finds[] = {{character, 3, 5, 2, 1}, {character, 3, 5, 1, -1}, {other, 0, 1, 0, 2},
                 {character, 1, 1, 0, -1}, {nullptr, 0, 1, 0, -1}};
    for (const auto& f : finds)
        EXPECT_EQ(node->FindCharacterLink(f.character, f.kind, f.index, f.subIndex), f.found);
    // Removal needs the same full match as the search and returns the index the link had, or -1
    // with the list unchanged.
    EXPECT_EQ(node->RemoveCharacterLink(character, 3, 5, 1), -1);
    EXPECT_EQ(node->RemoveCharacterLink(character, 3, 5, 2), 1);
    EXPECT_EQ(node->GetCharacterLinkCount(), 2);
    ZuMoxCharacter* got = nullptr;
    int kind = -1, index = -1, subIndex = -1;
    // Taking out index 1 moved the last link down from 2 to 1, so the link to other is found
    // there.
    ASSERT_TRUE(node->GetCharacterLink(1, got, kind, index, subIndex));
    EXPECT_EQ(got, other);
    // The link holds 0, 1 and 0, which add up to 1.
    EXPECT_EQ(kind + index + subIndex, 1);
    EXPECT_FALSE(node->GetCharacterLink(2, got, kind, index, subIndex));
    EXPECT_FALSE(node->GetCharacterLink(-1, got, kind, index, subIndex));
}

TEST_F(ZuMoxNodeHierarchyTest, TheAnimationIntervalSpansTheSubtree)
{
    std::vector<ZuMoxNode*> chain = Chain({"A", "B", "C"});
    ZuTime start(100), stop(200);
    // With no keys in the subtree the call returns false and must leave both times as the caller
    // set them.
    EXPECT_FALSE(chain[0]->GetAnimationInterval(&start, &stop));
    EXPECT_EQ(start, ZuTime(100));
    EXPECT_EQ(stop, ZuTime(200));
    // B is keyed at 1 and 2 seconds and C at 3 seconds, on different channels. A has no keys of
    // its own, so its interval comes entirely from below.
    AddKeys(chain[1]->GetTakeNode(0)->GetTransformTX(), {{1.0, 0.0f}, {2.0, 1.0f}});
    AddKeys(chain[2]->GetTakeNode(0)->GetTransformRY(), {{3.0, 0.0f}});
    ZuTime one, three;
    one.SetFromSeconds(1.0);
    three.SetFromSeconds(3.0);
    // The times passed in are widened, not replaced. Starting from 100 to 200, A keeps 100, which
    // is earlier than one second, and extends the stop to three seconds. Passing infinite as start
    // and minus infinite as stop gives the bare span of the keys.
    const struct
    {
        ZuMoxNode* node;
        ZuTime start, stop;
        bool keyed;
        ZuTime wantStart, wantStop;
    } cases[] = {
        {chain[0], ZuTime(100), ZuTime(200), true, ZuTime(100), three},
        {chain[0], three, three, true, one, three},
        {chain[2], one, one, true, one, three},
        {chain[1], ZuTimeInfinite, ZuTimeMinusInfinite, true, one, three},
    };
    for (const auto& c : cases) {
        ZuTime s = c.start, e = c.stop;
        EXPECT_EQ(c.node->GetAnimationInterval(&s, &e), c.keyed);
        EXPECT_EQ(s, c.wantStart);
        EXPECT_EQ(e, c.wantStop);
    }
    // A null time pointer gives false even though the subtree has keys.
    EXPECT_FALSE(chain[0]->GetAnimationInterval(nullptr, &stop));
}

} // namespace
