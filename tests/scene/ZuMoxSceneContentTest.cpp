/*
 * Checks a scene content: the flat node list that follows the tree below its root, the use-counted
 * lists of materials, textures, videos and take-node containers, and the one object list that
 * deformers and constraints share. Nodes join and leave as the tree changes, and a node's
 * GetSceneContent must agree with the list. Deformers and constraints are told apart through the
 * class ids and functions in GetSceneLaterKinds, a global table that a test fills and the fixture
 * resets. Failed calls leave a code and a text as the content's last error.
 */
#include "scene/ZuMoxSceneContent.h"

#include "NodeFixture.h"
#include "objects/ZuObjectList.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneKinds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace scenetest;

namespace {

using Names = std::vector<std::string>;

// Holders of the kinds a later folder would make known.
class DeformerHolder : public OwnedHolder
{
public:
    // The class record names ZuMoxPropertyHandler as parent although the C++ base is OwnedHolder,
    // so the class-id chain and the C++ chain differ here.
    ZU_CLASS(DeformerHolder, ZuMoxPropertyHandler)
    using OwnedHolder::OwnedHolder;
};

// Shared parent of the two constraint holders below: a query by this class id finds both kinds,
// while a query by a derived id finds one.
class ConstraintHolder : public OwnedHolder
{
public:
    ZU_CLASS(ConstraintHolder, ZuMoxPropertyHandler)
    using OwnedHolder::OwnedHolder;
};

class PositionHolder : public ConstraintHolder
{
public:
    // Naming ConstraintHolder as the parent is what lets this holder count as a constraint.
    ZU_CLASS(PositionHolder, ConstraintHolder)
    using ConstraintHolder::ConstraintHolder;
};

// Sibling of PositionHolder, so neither is found by the other's class id.
class CharacterHolder : public ConstraintHolder
{
public:
    ZU_CLASS(CharacterHolder, ConstraintHolder)
    using ConstraintHolder::ConstraintHolder;
};

using Deformer = Listed<DeformerHolder>;

// Asks for each class id once and checks that it is positive, so that the ids exist before a test
// puts them into the kinds table or a content is made.
struct ContentClasses
{
    ContentClasses()
    {
        for (int id : {DeformerHolder::ClassId(), ConstraintHolder::ClassId(), PositionHolder::ClassId(),
                       CharacterHolder::ClassId(), ZuGenericObjectList::ClassId()})
            EXPECT_GT(id, 0);
    }
};

// Bases are constructed in the order listed, so ContentClasses must stay first for the class ids
// to be asked for before NodeTest is set up.
class ZuMoxSceneContentTest : public ContentClasses, public NodeTest
{
protected:
    // The kinds table is global and would carry over into the next test. Resetting it in the
    // destructor also covers a test that an ASSERT ended early.
    ~ZuMoxSceneContentTest() override { GetSceneLaterKinds() = ZuMoxSceneLaterKinds(); }

    // Kept out of the constructor, because one test first has to see what the content answers
    // while the table is still empty.
    static void MakeKindsKnown()
    {
        ZuMoxSceneLaterKinds& kinds = GetSceneLaterKinds();
        kinds.mDeformerHolderClassId = DeformerHolder::ClassId();
        // The static_cast is valid only for a Deformer. In these tests an object whose holder is a
        // DeformerHolder is always one, so the content must check the holder's class before it
        // asks for the kind.
        kinds.mDeformerKind = [](ZuMoxTakeNodeContainer* deformer) { return static_cast<Deformer*>(deformer)->m_kind; };
        kinds.mConstraintHolderClassId = ConstraintHolder::ClassId();
        kinds.mConstraintClassId = [](int kind) {
            // Kind 1 is answered by PositionHolder and kind 7 by CharacterHolder. Any other kind
            // gives -1, meaning that no holder class is known for it.
            return kind == 1 ? PositionHolder::ClassId() : kind == 7 ? CharacterHolder::ClassId() : -1;
        };
    }
};

TEST_F(ZuMoxSceneContentTest, ANewContentHoldsItsRootOnly)
{
    ZuMoxSceneContent content(m_manager);
    ZuMoxNode* root = content.GetRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "Model::RootNode");
    EXPECT_EQ(root->GetSceneContent(), &content);
    EXPECT_EQ(ContentNames(content), Names({"Model::RootNode"}));
    // Counts can't be negative, so a sum of zero means that each of them is zero.
    EXPECT_EQ(content.GetMaterialCount() + content.GetTextureCount() + content.GetVideoCount(), 0);
    EXPECT_EQ(content.GetTakeNodeContainerCount() + content.GetDeformerCount() + content.GetConstraintCount(), 0);
    // Clearing removes the root from the content but doesn't destroy it, which is why it can still
    // be asked for its content afterwards.
    content.ClearContent();
    EXPECT_EQ(content.GetRootNode(), nullptr);
    EXPECT_EQ(root->GetSceneContent(), nullptr);
    EXPECT_EQ(content.GetNodeCount(), 0);
}

TEST_F(ZuMoxSceneContentTest, ASubtreeEntersAndLeavesWithItsNode)
{
    ZuMoxSceneContent content(m_manager);
    ZuMoxNode* root = content.GetRootNode();
    // Spine hangs below Hips and Head below Spine. Leg is then added as the second child of Hips,
    // so the tree has a branch to walk.
    std::vector<ZuMoxNode*> chain = Chain({"Hips", "Spine", "Head"});
    ZuMoxNode* leg = Node("Leg");
    ASSERT_TRUE(chain[0]->AddChild(leg));
    ZuMoxNode* early = Node("Early");
    ASSERT_TRUE(root->AddChild(early));

    ASSERT_TRUE(root->AddChild(chain[0]));
    // "Early" was there first. The subtree is appended depth first, so Head, below Spine, comes
    // before Leg, the sibling of Spine.
    EXPECT_EQ(ContentNames(content),
              Names({"Model::RootNode", "Model::Early", "Model::Hips", "Model::Spine", "Model::Head", "Model::Leg"}));
    for (ZuMoxNode* node : {chain[1], chain[2], leg})
        EXPECT_EQ(node->GetSceneContent(), &content);
    // A node added below a node of the scene joins it.
    ZuMoxNode* hand = Node("Hand");
    ASSERT_TRUE(chain[1]->AddChild(hand));
    EXPECT_EQ(hand->GetSceneContent(), &content);

    // Leaving takes the whole subtree and keeps the order of the rest.
    EXPECT_EQ(chain[0]->RemoveChild(chain[1]), chain[1]);
    // Seven nodes were listed; Spine, Head and Hand left together, which makes four.
    EXPECT_EQ(ContentNames(content), Names({"Model::RootNode", "Model::Early", "Model::Hips", "Model::Leg"}));
    EXPECT_EQ(hand->GetSceneContent(), nullptr);
    // Moving within the scene keeps it in the scene.
    ASSERT_TRUE(early->AddChild(leg));
    EXPECT_EQ(leg->GetSceneContent(), &content);
    // Still four: the moved node is neither dropped nor listed twice.
    EXPECT_EQ(content.GetNodeCount(), 4);
    // Moving to a node outside takes it out.
    ASSERT_TRUE(hand->AddChild(leg));
    // Hand left the scene together with Spine, so adding Leg below it takes Leg out as well.
    EXPECT_EQ(leg->GetSceneContent(), nullptr);
    EXPECT_EQ(ContentNames(content), Names({"Model::RootNode", "Model::Early", "Model::Hips"}));
}

TEST_F(ZuMoxSceneContentTest, NodeListErrorsHaveTheirTexts)
{
    ZuMoxSceneContent content(m_manager);
    // Its root is a node with an owner elsewhere. Adding it to the first content fails with the
    // same error as adding that content's own root, so a node belongs to at most one content.
    ZuMoxSceneContent other(m_manager);
    ZuMoxNode* loose = Node("Loose");
    const struct
    {
        // Stored as a callable so that each call runs inside the loop, right before its error is
        // read. The content holds just its root at that point, so indexes 1 and -1 are the nearest
        // ones out of range.
        std::function<bool()> call;
        int code;
        const char* text;
    } calls[] = {
        {[&] { return content.AddNode(nullptr); }, 0, "Node is null."},
        {[&] { return content.AddNode(content.GetRootNode()); }, 1, "Node is already owned by the entity."},
        {[&] { return content.AddNode(other.GetRootNode()); }, 1, "Node is already owned by the entity."},
        {[&] { return content.RemoveNode(loose); }, 2, "Node does not belong to the entity."},
        {[&] { return content.RemoveNode(nullptr); }, 0, "Node is null."},
        {[&] { return content.GetNode(1) != nullptr; }, 3, "Parameter is out of range."},
        {[&] { return content.GetNode(-1) != nullptr; }, 3, "Parameter is out of range."},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(content.GetLastErrorID(), c.code);
        EXPECT_STREQ(content.GetLastErrorString(), c.text);
    }
    // The list and the node agree: the root leaves the root slot empty and
    // belongs to no content; a node added belongs to this one.
    ZuMoxNode* root = content.GetRootNode();
    // Removing the root through the list doesn't destroy it either; the pointer is used again two
    // lines down.
    EXPECT_TRUE(content.RemoveNode(root));
    EXPECT_EQ(content.GetRootNode(), nullptr);
    EXPECT_EQ(root->GetSceneContent(), nullptr);
    EXPECT_TRUE(content.AddNode(loose));
    EXPECT_EQ(loose->GetSceneContent(), &content);
}

// The use-counted lists through one test object type.
TEST_F(ZuMoxSceneContentTest, UseCountedListsKeepAnObjectUntilItsLastUse)
{
    ZuMoxSceneContent content(m_manager);
    struct Kind
    {
        const char* what;
        // Pointers to members let one loop run the same steps over the four lists, whose functions
        // differ only in name.
        bool (ZuMoxSceneContent::*add)(ZuMoxTakeNodeContainer*);
        bool (ZuMoxSceneContent::*remove)(ZuMoxTakeNodeContainer*);
        int (ZuMoxSceneContent::*count)() const;
        // Three of the getters are templates, so small lambdas wrap them. Without captures they
        // convert to this plain function pointer.
        ZuMoxTakeNodeContainer* (*at)(ZuMoxSceneContent&, int);
        // Code expected when a removal leaves further uses; notFound is the code for an object
        // that isn't listed at all.
        int stillInUse;
        const char* stillInUseText;
        int notFound;
        const char* notFoundText;
    };
    const Kind kinds[] = {
        {"materials", &ZuMoxSceneContent::AddMaterial, &ZuMoxSceneContent::RemoveMaterial,
         &ZuMoxSceneContent::GetMaterialCount,
         [](ZuMoxSceneContent& c, int i) { return c.GetMaterial<ZuMoxTakeNodeContainer>(i); }, 4,
         "Material still in use.", 5, "Material not found."},
        {"textures", &ZuMoxSceneContent::AddTexture, &ZuMoxSceneContent::RemoveTexture,
         &ZuMoxSceneContent::GetTextureCount,
         [](ZuMoxSceneContent& c, int i) { return c.GetTexture<ZuMoxTakeNodeContainer>(i); }, 6,
         "Texture still in use.", 7, "Texture not found."},
        {"videos", &ZuMoxSceneContent::AddVideo, &ZuMoxSceneContent::RemoveVideo, &ZuMoxSceneContent::GetVideoCount,
         [](ZuMoxSceneContent& c, int i) { return c.GetVideo<ZuMoxTakeNodeContainer>(i); }, 8, "Video still in use.",
         9, "Video not found."},
        {"take-node containers", &ZuMoxSceneContent::AddTakeNodeContainer,
         &ZuMoxSceneContent::RemoveTakeNodeContainer, &ZuMoxSceneContent::GetTakeNodeContainerCount,
         [](ZuMoxSceneContent& c, int i) { return c.GetTakeNodeContainer(i); }, 11, "", 12, ""},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        // These objects die at the end of each pass while the content lives on, so both must be
        // out of its list by then, as the last check of the pass confirms. Their names differ
        // because the video list refuses a second object under a name in use.
        TestContainer first("First::Wood", eMoxObjectMaterial);
        TestContainer second("Second::Stone", eMoxObjectMaterial);
        EXPECT_TRUE((content.*kind.add)(&first));
        EXPECT_TRUE((content.*kind.add)(&second));
        // Adding the first object again raises its uses to two but adds no entry, so the count
        // stays at two.
        EXPECT_TRUE((content.*kind.add)(&first));
        EXPECT_EQ((content.*kind.count)(), 2);
        EXPECT_EQ(kind.at(content, 0), &first);
        EXPECT_EQ(kind.at(content, 1), &second);
        // The nearest indexes on either side of the valid range 0 to 1.
        for (int outside : {-1, 2}) {
            EXPECT_EQ(kind.at(content, outside), nullptr);
            EXPECT_EQ(content.GetLastErrorID(), 3);
            EXPECT_STREQ(content.GetLastErrorString(), "Parameter is out of range.");
        }
        // The result is false although the call had an effect: the uses drop from two to one, the
        // object stays listed, and the remaining use is reported as an error.
        EXPECT_FALSE((content.*kind.remove)(&first));
        EXPECT_EQ(content.GetLastErrorID(), kind.stillInUse);
        EXPECT_STREQ(content.GetLastErrorString(), kind.stillInUseText);
        EXPECT_EQ((content.*kind.count)(), 2);
        // The last use is gone, so this call returns true and the entry is taken out; the second
        // object moves up to index 0.
        EXPECT_TRUE((content.*kind.remove)(&first));
        EXPECT_EQ(kind.at(content, 0), &second);
        // A third removal finds nothing and reports a different code from the one for an object
        // still in use.
        EXPECT_FALSE((content.*kind.remove)(&first));
        EXPECT_EQ(content.GetLastErrorID(), kind.notFound);
        EXPECT_STREQ(content.GetLastErrorString(), kind.notFoundText);
        EXPECT_TRUE((content.*kind.remove)(&second));
        EXPECT_EQ((content.*kind.count)(), 0);
    }
}

TEST_F(ZuMoxSceneContentTest, FindsByNameAndVideoClashes)
{
    ZuMoxSceneContent content(m_manager);
    TestContainer wood("Texture::Wood", eMoxObjectTexture);
    TestContainer stone("Texture::Stone", eMoxObjectTexture);
    content.AddTexture(&wood);
    content.AddTexture(&stone);
    EXPECT_EQ(content.FindTexture<ZuMoxTakeNodeContainer>("Texture::Stone"), &stone);
    EXPECT_EQ(content.FindTextureIndex("Texture::Stone"), 1);
    EXPECT_EQ(content.FindTexture<ZuMoxTakeNodeContainer>("Texture::Glass"), nullptr);
    EXPECT_EQ(content.GetLastErrorID(), 7);
    EXPECT_STREQ(content.GetLastErrorString(), "Texture not found.");
    // Each find looks in its own list: the name exists among the textures, but the material lookup
    // answers -1 and sets the material error.
    EXPECT_EQ(content.FindMaterialIndex("Texture::Wood"), -1);
    EXPECT_STREQ(content.GetLastErrorString(), "Material not found.");

    TestContainer clip("Video::Clip", eMoxObjectVideo);
    TestContainer twin("Video::Clip", eMoxObjectVideo);
    EXPECT_TRUE(content.AddVideo(&clip));
    // A different object with a name already in use is refused and not listed.
    EXPECT_FALSE(content.AddVideo(&twin));
    EXPECT_EQ(content.GetLastErrorID(), 10);
    EXPECT_STREQ(content.GetLastErrorString(), "Video name clash.");
    EXPECT_EQ(content.GetVideoCount(), 1);
    // The same object again is no clash but a second use, so the removal that follows returns
    // false and the clip can still be found.
    EXPECT_TRUE(content.AddVideo(&clip));
    EXPECT_FALSE(content.RemoveVideo(&clip));
    EXPECT_EQ(content.FindVideo<ZuMoxTakeNodeContainer>("Video::Clip"), &clip);

    TestContainer generic("Generic", eMoxObjectGeneric);
    content.AddTakeNodeContainer(&generic);
    EXPECT_EQ(content.FindTakeNodeContainer("Generic"), &generic);
    EXPECT_EQ(content.FindTakeNodeContainer("Other"), nullptr);
    // Locals are destroyed in reverse order, so the containers go before the content; it has to
    // let go of them first.
    content.ClearContent();
}

TEST_F(ZuMoxSceneContentTest, NodesByAttributeTypeInTreeAndListOrder)
{
    ZuMoxSceneContent content(m_manager);
    ZuMoxNode* root = content.GetRootNode();
    std::vector<ZuMoxNode*> chain = Chain({"A", "C"});
    ZuMoxNode* b = Node("B");
    ZuMoxNode* d = Node("D");
    ASSERT_TRUE(root->AddChild(chain[0]));
    ASSERT_TRUE(root->AddChild(d));
    // B joins last but becomes the root's first child: the tree is
    // root (B, A (C), D), the list root, A, C, D, B.
    ASSERT_TRUE(root->GetProperties()->ConnectSrcAt(0, b->GetProperties()));
    // Three nodes get a skeleton and D gets a null. The root has no attribute, so it appears in
    // none of the expected results.
    for (ZuMoxNode* node : {chain[0], chain[1], b})
        node->SetNodeAttribute(m_manager->CreateSkeleton());
    d->SetNodeAttribute(m_manager->CreateNull());
    const struct
    {
        int type;
        // True walks the tree from the root, false reads the flat list in the order of joining. B
        // comes first in one and last in the other.
        bool walkTree;
        Names names;
    } cases[] = {
        {ZuMoxNodeAttribute::eSkeleton, true, {"Model::B", "Model::A", "Model::C"}},
        {ZuMoxNodeAttribute::eSkeleton, false, {"Model::A", "Model::C", "Model::B"}},
        {ZuMoxNodeAttribute::eNull, true, {"Model::D"}},
        {ZuMoxNodeAttribute::eCamera, true, {}},
        {ZuMoxNodeAttribute::eCamera, false, {}},
    };
    ZuArrayTemplate<ZuMoxNode*> found;
    // A leftover entry shows that filling starts by emptying the array: the two camera rows expect
    // nothing at all.
    found.Add(root);
    for (const auto& c : cases) {
        // Packs both inputs into one number: an odd value means the tree walk, and half of it,
        // rounded down, is the type.
        SCOPED_TRACE(c.type * 2 + c.walkTree);
        content.FillNodeArrayByAttributeType(found, c.type, c.walkTree);
        EXPECT_EQ(NamesOf(found), c.names);
    }
}

TEST_F(ZuMoxSceneContentTest, TheObjectListCountsWhatLaterFoldersMakeKnown)
{
    ZuMoxSceneContent content(m_manager);
    // The second argument is the kind that mDeformerKind hands back, so there is one deformer of
    // kind 1 and two of kind 2.
    Deformer skin("Deformer::Skin Body", 1);
    Deformer hip("SubDeformer::Cluster Hip", 2);
    Deformer leg("SubDeformer::Cluster Leg", 2);
    Listed<PositionHolder> position("Constraint::Follow");
    Listed<CharacterHolder> character("Constraint::Hero");
    for (ZuMoxTakeNodeContainer* deformer : {(ZuMoxTakeNodeContainer*)&skin, (ZuMoxTakeNodeContainer*)&hip,
                                             (ZuMoxTakeNodeContainer*)&leg})
        EXPECT_TRUE(content.AddDeformer(deformer));
    // Unlike the use-counted lists, the object list takes an object once: adding it again fails
    // and counts no further use.
    EXPECT_FALSE(content.AddDeformer(&hip));
    EXPECT_FALSE(content.AddDeformer(nullptr));
    EXPECT_TRUE(content.AddConstraint(&position));
    EXPECT_TRUE(content.AddConstraint(&character));
    // Deformers and constraints share this list in the order they were added: skin, hip, leg,
    // position, character at 0 to 4.
    EXPECT_EQ(content.GetObjectList()->GetSrcCount(), 5);

    // Unknown kinds count nothing.
    EXPECT_EQ(content.GetDeformerCount(0), 0);
    EXPECT_EQ(content.GetConstraintCount(), 0);
    // The objects were added before the table was filled and are counted afterwards, so the table
    // is consulted at each query and not when an object is added.
    MakeKindsKnown();
    const struct
    {
        // Kind 0 stands for deformers of any kind, 1 + 2 = 3 here; a kind that no deformer has, or
        // a negative one, finds none.
        int kind;
        int count;
        ZuMoxTakeNodeContainer* first;
        ZuMoxTakeNodeContainer* second;
    } deformers[] = {{0, 3, &skin, &hip}, {1, 1, &skin, nullptr}, {2, 2, &hip, &leg}, {3, 0, nullptr, nullptr},
                     {-1, 0, nullptr, nullptr}};
    for (const auto& d : deformers) {
        SCOPED_TRACE(d.kind);
        EXPECT_EQ(content.GetDeformerCount(d.kind), d.count);
        EXPECT_EQ(content.GetDeformer<ZuMoxTakeNodeContainer>(0, d.kind), d.first);
        EXPECT_EQ(content.GetDeformer<ZuMoxTakeNodeContainer>(1, d.kind), d.second);
        EXPECT_EQ(content.GetDeformer<ZuMoxTakeNodeContainer>(-1, d.kind), nullptr);
        // The count is the first index past the end, so for kinds 3 and -1 this asks for index 0
        // of nothing.
        EXPECT_EQ(content.GetDeformer<ZuMoxTakeNodeContainer>(d.count, d.kind), nullptr);
    }
    EXPECT_EQ(content.GetConstraintCount(), 2);
    // The index counts constraints only: the character is number 1 here although it stands at 4 in
    // the object list.
    EXPECT_EQ(content.GetConstraint<ZuMoxTakeNodeContainer>(1), &character);
    EXPECT_EQ(content.GetConstraint<ZuMoxTakeNodeContainer>(2), nullptr);
    EXPECT_EQ(content.GetConstraintCountOfType(1), 1);
    // The first argument is the index within the kind, the second the kind: the first constraint
    // of kind 7.
    EXPECT_EQ(content.GetConstraintOfType<ZuMoxTakeNodeContainer>(0, 7), &character);
    // A kind without holder class counts every object listed; the typed
    // lookups answer only objects of their type.
    EXPECT_EQ(content.GetConstraintCountOfType(3), 5);
    using Position = Listed<PositionHolder>;
    // Kind 3 filters nothing, so index 0 is the skin. Asked for as a Position it gives null, asked
    // for as a Deformer it is returned, and the position turns up at index 3.
    EXPECT_EQ(content.GetConstraintOfType<Position>(0, 3), nullptr);
    EXPECT_EQ(content.GetConstraintOfType<Deformer>(0, 3), &skin);
    EXPECT_EQ(content.GetConstraintOfType<Position>(3, 3), &position);
    EXPECT_EQ(content.GetConstraintOfType<Position>(0, 7), nullptr);
    // Constraint 1 exists but is the character, so a lookup for a Position answers null instead of
    // a wrongly cast pointer.
    EXPECT_EQ(content.GetConstraint<Position>(1), nullptr);
    EXPECT_EQ(content.FindConstraint<Position>("Constraint::Hero"), nullptr);
    EXPECT_EQ(content.GetDeformer<Position>(0, 0), nullptr);
    EXPECT_EQ(content.FindDeformer<ZuMoxTakeNodeContainer>("SubDeformer::Cluster Leg"), &leg);
    // The name is in the shared list but on a constraint, so the deformer search passes it by; the
    // constraint search does the same for the skin's name.
    EXPECT_EQ(content.FindDeformer<ZuMoxTakeNodeContainer>("Constraint::Hero"), nullptr);
    EXPECT_EQ(content.FindConstraint<ZuMoxTakeNodeContainer>("Constraint::Hero"), &character);
    EXPECT_EQ(content.FindConstraint<ZuMoxTakeNodeContainer>("Deformer::Skin Body"), nullptr);

    EXPECT_TRUE(content.RemoveDeformer(&hip));
    EXPECT_FALSE(content.RemoveDeformer(&hip));
    EXPECT_EQ(content.GetLastErrorID(), 15);
    // Removing null counts as done and returns true, whereas adding null was refused.
    EXPECT_TRUE(content.RemoveDeformer(nullptr));
    EXPECT_TRUE(content.RemoveConstraint(&position));
    EXPECT_FALSE(content.RemoveConstraint(&position));
    EXPECT_EQ(content.GetLastErrorID(), 17);
    // The hip has been removed, which leaves the leg as the one deformer of kind 2.
    EXPECT_EQ(content.GetDeformerCount(2), 1);
    // Skin, leg and character are still listed and will be destroyed before the content, so the
    // list is emptied here.
    content.ClearContent();
    EXPECT_EQ(content.GetObjectList()->GetSrcCount(), 0);
}

TEST_F(ZuMoxSceneContentTest, DestroyedNodesLeaveTheirScene)
{
    ZuMoxSceneContainer* scene = m_manager->CreateSceneContainer();
    ZuMoxSceneContent* content = scene->GetSceneContent();
    ZuMoxNode* root = scene->GetRootNode();
    std::vector<ZuMoxNode*> chain = Chain({"A", "B", "C"});
    ASSERT_TRUE(root->AddChild(chain[0]));
    // Gives B an attribute, so that the count below can show what becomes of it when its node is
    // destroyed.
    chain[1]->SetNodeAttribute(m_manager->CreateSkeleton());
    // Without recursion the children stay alive, out of the scene.
    ASSERT_TRUE(m_manager->DestroyNode(chain[1], false));
    EXPECT_EQ(ContentNames(*content), Names({"Model::RootNode", "Model::A"}));
    EXPECT_EQ(chain[2]->GetSceneContent(), nullptr);
    EXPECT_EQ(chain[2]->GetParent(), nullptr);
    // The switcher, the seven viewer cameras and the skeleton.
    EXPECT_EQ(m_manager->GetNodeAttributeCount(), 9);
    // The root, with everything below it.
    ASSERT_TRUE(chain[0]->AddChild(chain[2]));
    int nodes = m_manager->GetNodeCount();
    ASSERT_TRUE(m_manager->DestroyNode(root, true));
    // The root, A and C, which was hung below A again just before.
    EXPECT_EQ(m_manager->GetNodeCount(), nodes - 3);
    // The content outlives its root and stays usable, with an empty list and a null root.
    EXPECT_EQ(content->GetNodeCount(), 0);
    EXPECT_EQ(content->GetRootNode(), nullptr);
    // The root is gone, so a second call with the same pointer must fail by lookup and not read
    // through it.
    EXPECT_FALSE(m_manager->DestroyNode(root, true));
    EXPECT_STREQ(m_manager->GetLastErrorString(), "Object not found");
}

} // namespace
