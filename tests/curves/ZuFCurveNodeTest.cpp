/*
 * Checks how ZuFCurveNode trees are built, edited, searched, cloned, linked and observed, with
 * nodes made by fixture helpers such as Channel and Transform or directly by Node::Create. Roots
 * are mostly held in NodePtr, while children are raw pointers that stay usable only as long as the
 * tree keeps them. Each test builds its own nodes, but later statements work on what earlier ones
 * left, so the order inside a test matters. The last test reads a stamp that is not tied to one
 * tree, so it compares values taken just before and just after a single edit instead of expecting
 * fixed numbers.
 */
#include "CurveNodeFixture.h"
#include "curves/ZuFCurveTreeStamp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace curvetest;
using Node = ZuFCurveNode;

TEST(ZuFCurveNodeTest, CreationFromDataTypes)
{
    const std::vector<std::string> xyz = {"X", "Y", "Z"};
    // One row per data type: the layer type the node must choose from it and the names of the
    // children it must create, in order. An empty list means the node is itself the channel and
    // has no components.
    struct Case
    {
        const char* type;
        int layerType;
        std::vector<std::string> children;
    } cases[] = {
        {"Lcl Translation", Node::eLayerAdditive, xyz},
        {"Lcl Rotation", Node::eLayerEuler, xyz},
        {"Rotation", Node::eLayerAdditive, xyz},
        {"Lcl Scaling", Node::eLayerMultiplicative, xyz},
        {"Scaling", Node::eLayerMultiplicative, xyz},
        {"Scaling UV", Node::eLayerMultiplicative, xyz},
        {"ColorAndAlpha", Node::eLayerAdditive, {"X", "Y", "Z", " "}},
        {"Lcl Quaternion", Node::eLayerAdditive, {"X", "Y", "Z", " "}},
        {"Number", Node::eLayerAdditive, {}},
        {"Visibility", Node::eLayerAdditive, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        NodePtr node = Channel(c.type, "channel");
        ASSERT_TRUE(node);
        EXPECT_EQ(node->GetLayerType(), c.layerType);
        EXPECT_EQ(node->GetLayerId(), 0);
        EXPECT_STREQ(node->GetDataTypeName(), c.type);
        EXPECT_STREQ(node->GetUserName(), "channel");
        EXPECT_EQ(ChildNames(*node), c.children);
        // Components know their parent but carry no data type and layer type 0, whatever the
        // parent has. Rows without children skip this loop.
        for (int i = 0; i < node->GetCount(); ++i) {
            EXPECT_EQ(node->Get(i)->GetParent(), node.get());
            EXPECT_EQ(node->Get(i)->GetLayerType(), 0);
            EXPECT_EQ(node->Get(i)->GetDataType(), nullptr);
        }
        // The whole flag word is compared, so a further bit set at creation fails here too.
        EXPECT_EQ(node->GetFlags(), uint32_t(Node::eFlag20 | Node::eLayersEnabled));
    }

    // Matrix channels: sixteen components.
    NodePtr matrix = Channel("Matrix Rotation", "m");
    EXPECT_EQ(matrix->GetLayerType(), Node::eLayerEuler);
    // This has to stop the test on failure: Get returns null outside the list, and the next line
    // dereferences Get(15).
    ASSERT_EQ(matrix->GetCount(), 16);
    EXPECT_STREQ(matrix->Get(15)->GetName(), " ");
    EXPECT_EQ(Channel("Matrix Scaling", "m")->GetLayerType(), Node::eLayerMultiplicative);

    // Time-warp nodes carry no user name.
    NodePtr warp(Node::Create("warp", FindDataType("TimeWarp"), 0, 0));
    EXPECT_STREQ(warp->GetName(), "warp");
    EXPECT_STREQ(warp->GetUserName(), "");
    // The last argument is the layer id, hence the 2 expected below and not the 3.
    NodePtr byName(Node::CreateByTypeName("n", "user", "Lcl Scaling", 3, 2));
    EXPECT_STREQ(byName->GetDataTypeName(), "Lcl Scaling");
    EXPECT_EQ(byName->GetLayerId(), 2);
    // An unknown type name still yields a node, only without a data type. The temporary NodePtr
    // owns that node until the statement ends.
    EXPECT_EQ(NodePtr(Node::CreateByTypeName("n", "user", "no such type", 0, 0))->GetDataType(), nullptr);
}

// The switch goes by the number of children: a node with three gains a fourth, "W", with its own
// curve and the data type "Number", and loses it again when it goes back to Euler. With two
// children only the layer type changes.
TEST(ZuFCurveNodeTest, QuaternionLayerTypeAddsAndRemovesW)
{
    NodePtr r = Channel("Lcl Rotation", "R");
    r->SetLayerType(Node::eLayerQuaternion, nullptr);
    ASSERT_EQ(ChildNames(*r), (std::vector<std::string>{"X", "Y", "Z", "W"}));
    Node* w = r->Get(3);
    ASSERT_TRUE(w->GetFCurve());
    EXPECT_STREQ(w->GetDataTypeName(), "Number");
    EXPECT_EQ(w->GetParent(), r.get());
    // The pointer w is not used from here on, because W leaves the list.
    r->SetLayerType(Node::eLayerEuler, nullptr);
    EXPECT_EQ(ChildNames(*r), (std::vector<std::string>{"X", "Y", "Z"}));
    // Other counts are left as they are.
    NodePtr pair(Node::Create("UV", nullptr, 0, 0));
    pair->FindOrAddChild("U", true);
    pair->FindOrAddChild("V", true);
    pair->SetLayerType(Node::eLayerQuaternion, nullptr);
    EXPECT_EQ(pair->GetCount(), 2);
    EXPECT_EQ(pair->GetLayerType(), Node::eLayerQuaternion);
}

TEST(ZuFCurveNodeTest, ChildListOperations)
{
    NodePtr parent(Node::Create("p", nullptr, 0, 0));
    Node* a = Node::Create("A", nullptr, 0, 0);
    Node* c = Node::Create("C", nullptr, 0, 0);
    EXPECT_EQ(parent->Add(a), 0);
    EXPECT_EQ(parent->Add(c), 1);
    Node* b = Node::Create("b", nullptr, 0, 0);
    // Order ignores case: "b" goes between "A" and "C" at index 1, where plain character codes
    // would put it after "C" at 2.
    EXPECT_EQ(parent->AddSorted(b), 1);
    // Unlike Add, AddSorted leaves the parent unset, so the caller has to follow it with
    // SetParent. Without that the node would sit in the list but not know whose child it is.
    EXPECT_EQ(b->GetParent(), nullptr);
    b->SetParent(parent.get());
    Node* lowA = Node::Create("a", nullptr, 0, 0);
    // "a" and "A" compare as equal, and the newcomer goes in front of its equal.
    EXPECT_EQ(parent->AddSorted(lowA), 0);
    lowA->SetParent(parent.get());
    EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{"a", "A", "b", "C"}));
    // Name search ignores case as well: "c" finds "C", the last of the four children.
    EXPECT_EQ(parent->FindName("c"), 3);
    EXPECT_EQ(parent->FindName("d"), -1);
    EXPECT_EQ(parent->Find(b), 2);
    EXPECT_EQ(parent->Get(4), nullptr);
    EXPECT_EQ(parent->Get(-1), nullptr);

    Node* grandChild = Node::Create("g", nullptr, 0, 0);
    c->Add(grandChild);
    // The flag decides between direct children only and the whole subtree; "g" sits one level
    // down, under "C".
    EXPECT_FALSE(parent->IsChild(grandChild, false));
    EXPECT_TRUE(parent->IsChild(grandChild, true));

    // Destroying a child takes it off its parent's list.
    Node::Destroy(lowA);
    EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{"A", "b", "C"}));
    // Remove only detaches: "A" stays alive without a parent, and the test has to destroy it
    // itself. That leaves "b" first, so Delete(0) below takes "b" and only "C" remains.
    parent->Remove(0);
    EXPECT_EQ(a->GetParent(), nullptr);
    Node::Destroy(a);
    parent->Delete(0);
    EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{"C"}));
    parent->RemoveChild(c);
    EXPECT_EQ(parent->GetCount(), 0);

    Node* found = parent->FindOrAddChild("Visibility", true);
    // The name differs in case, yet the call must return the node made above instead of adding a
    // second one.
    EXPECT_EQ(parent->FindOrAddChild("visibility", false), found);
    EXPECT_TRUE(found->GetFCurve());
    EXPECT_STREQ(found->GetUserName(), "Visibility");
}

// A node with shared children lists nodes that belong to another parent. Adding, removing and
// destruction on its side must leave both the child and its parent link alone.
TEST(ZuFCurveNodeTest, SharedChildrenAreNotOwned)
{
    NodePtr owner(Node::Create("owner", nullptr, 0, 0));
    Node* x = Node::Create("X", nullptr, 0, 0);
    owner->Add(x);
    {
        NodePtr view(Node::Create("view", nullptr, 0, 0));
        // Set before the first Add, because an ordinary Add would make the view the parent of x.
        view->SetSharedChildren(true);
        view->Add(x);
        EXPECT_EQ(x->GetParent(), owner.get());
        view->RemoveAll();
        EXPECT_EQ(view->GetCount(), 0);
        EXPECT_EQ(x->GetParent(), owner.get());
        // Added once more so that the view is destroyed with a child still in its list, which is
        // the case that could free x by mistake.
        view->Add(x);
    } // the view goes, the child stays
    EXPECT_EQ(owner->Get(0), x);
    EXPECT_STREQ(x->GetName(), "X");
}

TEST(ZuFCurveNodeTest, PathLookupByNameAndDataType)
{
    NodePtr root = Transform();
    Node* t = root->Get(0);
    Node* r = root->Get(1);
    EXPECT_EQ(root->FindChildByPath("T"), t);
    // Each step is matched on its own: "R" picks the rotation node by its data type, then "Y"
    // picks the child by name.
    EXPECT_EQ(root->FindChildByPath("R/Y"), r->Get(1));
    EXPECT_EQ(root->FindChildByPath("lcl rotation/z"), r->Get(2));
    // Lower case letters are names only; a deeper match counts.
    EXPECT_EQ(root->FindChildByPath("t"), nullptr);
    // No direct child is called "Y", so the search goes deeper and takes the first one met, which
    // is under T and not under R or S.
    EXPECT_EQ(root->FindChildByPath("Y"), t->Get(1));
    EXPECT_EQ(root->FindChildByPath("S/W"), nullptr);
    // The two slashes enclose an empty step, which matches nothing, so the whole path fails.
    EXPECT_EQ(root->FindChildByPath("R//X"), nullptr);
    EXPECT_EQ(root->FindChildByPath(""), nullptr);
    Node* named = Node::Create("t", nullptr, 0, 0);
    root->Add(named);
    // The same "t" found nothing above; it matches now only because a child really has that name.
    EXPECT_EQ(root->FindChildByPath("t"), named);
    // A writable array, so that a lookup that cut the text apart in place would show in the
    // comparison below.
    char path[] = "S/X";
    EXPECT_EQ(root->FindChildByPath(path), root->Get(2)->Get(0));
    EXPECT_STREQ(path, "S/X");

    EXPECT_EQ(root->FindDataTypeRecursive(FindDataType("Lcl Scaling")), root->Get(2));
    EXPECT_EQ(root->FindDataType(FindDataType("Lcl Rotation")), r);
    ZuFCurve *tc[3], *rc[3], *sc[3];
    ASSERT_TRUE(root->GetTransformCurves(tc, rc, sc));
    EXPECT_EQ(rc[2], r->Get(2)->GetFCurve());
    EXPECT_EQ(sc[0], root->Get(2)->Get(0)->GetFCurve());
    // One missing curve is enough for the call to return false. Translation is filled before
    // rotation, so tc is complete although R's "Y" has no curve.
    r->Get(1)->SetFCurve(nullptr, true);
    EXPECT_FALSE(root->GetTransformCurves(tc, rc, sc));
    EXPECT_EQ(tc[2], t->Get(2)->GetFCurve()); // filled up to the failure
}

TEST(ZuFCurveNodeTest, StepLookupTakesTheWholeTextAsOneName)
{
    NodePtr root = Transform();
    Node* t = root->Get(0);
    Node* r = root->Get(1);
    // A first subtree holding an "X" deep down, before a direct child "X".
    Node* a = Node::Create("A", nullptr, 0, 0);
    Node* b = Node::Create("B", nullptr, 0, 0);
    Node* deepX = Node::Create("X", nullptr, 0, 0);
    b->Add(deepX);
    a->Add(b);
    NodePtr tree(Node::Create("Tree", nullptr, 0, 0));
    tree->Add(a);
    Node* directX = Node::Create("X", nullptr, 0, 0);
    tree->Add(directX);
    // A child whose name contains a slash tells the two lookups apart: a step takes "R/Y" as one
    // name, a path splits it.
    Node* slashed = Node::Create("R/Y", nullptr, 0, 0);
    root->Add(slashed);

    // Start node, text to look for and the node expected, with null where nothing may be found.
    const struct
    {
        const Node* under;
        const char* step;
        const Node* found;
    } cases[] = {
        {root.get(), "T", t},                  // by data type
        {root.get(), "lcl rotation", r},       // by name, without case
        {root.get(), "Y", t->Get(1)},          // depth first, the first match
        {root.get(), "R/Y", slashed},          // '/' is part of the name
        {root.get(), "r/y", slashed},
        {root.get(), "S/X", nullptr},
        {root.get(), "", nullptr},
        {root.get(), nullptr, nullptr},
        {tree.get(), "x", deepX},              // the stack walk keeps child order
        {tree.get(), "B", b},
        {tree.get(), "A/B", nullptr},
        {t, "Z", t->Get(2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.under->FindChildByStep(c.step), c.found) << (c.step ? c.step : "(null)");
    // Even with a child named "R/Y" present, the path lookup still splits the text and ends at the
    // "Y" below the rotation node.
    EXPECT_EQ(root->FindChildByPath("R/Y"), r->Get(1));

    // One walk finds for each step what a walk of its own finds.
    const char* const steps[] = {"T", "lcl rotation", "Y", "R/Y", "S/X", "", nullptr, "x", "B", "Z"};
    // The casts give the list elements one common type, which the loop over a braced list needs.
    for (const Node* under : {static_cast<const Node*>(root.get()), static_cast<const Node*>(tree.get()),
                              static_cast<const Node*>(t)}) {
        // The size has to match the number of entries in steps, and so do the two tens below.
        Node* found[10];
        int count = 0;
        for (const char* step : steps)
            count += under->FindChildByStep(step) ? 1 : 0;
        // The return value counts the steps that were found. The array starts uninitialised, so
        // the loop below also proves that steps without a match, the empty and null ones among
        // them, get a null entry.
        EXPECT_EQ(under->FindChildrenBySteps(steps, 10, found), count);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(found[i], under->FindChildByStep(steps[i])) << i;
    }
    // Deeper than the levels a walk keeps in place.
    NodePtr deep(Node::Create("Top", nullptr, 0, 0));
    Node* at = deep.get();
    // Builds a chain L0 to L19, each node the only child of the one before, and leaves the
    // variable at on L19.
    for (int i = 0; i < 20; ++i) {
        Node* next = Node::Create(("L" + std::to_string(i)).c_str(), nullptr, 0, 0);
        at->Add(next);
        at = next;
    }
    // "Last" is the second child of Top, after L0, so the walk must come back up from twenty
    // levels down before it can reach it.
    Node* last = Node::Create("Last", nullptr, 0, 0);
    deep->Add(last);
    const char* const far[] = {"L19", "Last"};
    Node* farFound[2];
    EXPECT_EQ(deep->FindChildrenBySteps(far, 2, farFound), 2);
    EXPECT_EQ(farFound[0], at);
    EXPECT_EQ(farFound[1], last);
    EXPECT_EQ(deep->FindChildByStep("Last"), last);
}

TEST(ZuFCurveNodeTest, NameRecordsAreSharedByCopiesAndReferences)
{
    NodePtr source = Channel("Lcl Translation", "T");
    // A copied node shares the name record and refers to its source, but takes none of the
    // children.
    NodePtr copy(new Node(*source));
    EXPECT_EQ(copy->GetNameRecord(), source->GetNameRecord());
    EXPECT_EQ(copy->GetReferenceNode(), source.get());
    EXPECT_EQ(copy->GetLayerType(), source->GetLayerType());
    EXPECT_EQ(copy->GetCount(), 0);
    // The user name lives in the shared record, so a change made through the copy shows in the
    // source.
    copy->SetUserName("Moved");
    EXPECT_STREQ(source->GetUserName(), "Moved");
    EXPECT_EQ(source->GetNameRecord()->mReferenceCount, 2);

    NodePtr other = Channel("Lcl Translation", "Other");
    other->SetReferenceNode(source.get());
    EXPECT_STREQ(other->GetName(), "T");
    // The reference is set on the children too, paired by index.
    EXPECT_EQ(other->Get(1)->GetNameRecord(), source->Get(1)->GetNameRecord());
    // Moving the reference lets go of the record held before.
    NodePtr third = Channel("Lcl Translation", "Third");
    other->SetReferenceNode(third.get());
    // The count was 2 with the copy, 3 while other referred to source, and is 2 again now that
    // other has moved on. Dropping the copy below leaves 1.
    EXPECT_EQ(source->GetNameRecord()->mReferenceCount, 2);
    EXPECT_STREQ(other->GetName(), "Third");
    copy.reset();
    EXPECT_EQ(source->GetNameRecord()->mReferenceCount, 1);
}

TEST(ZuFCurveNodeTest, ClonesAndSpanCopies)
{
    NodePtr r = Channel("Lcl Rotation", "R");
    // Needed before Fill, which dereferences the curve of the first child.
    r->EnsureCurves();
    Fill(*r->Get(0)->GetFCurve(), {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
    // These settings are made so that the checks on the clone can tell copied values from those of
    // a fresh node.
    r->SetFlag2(true, false, false, -1);
    r->SetRotationOrder(4);
    r->SetQuaternionInterpolation(true);

    // This clone stands alone: same name in a record of its own, same keys in curves of its own.
    NodePtr keys(r->CloneWithKeys(false));
    EXPECT_NE(keys->GetNameRecord(), r->GetNameRecord());
    EXPECT_STREQ(keys->GetName(), "R");
    EXPECT_TRUE(keys->GetFlag2());
    EXPECT_EQ(keys->GetRotationOrder(), 4);
    EXPECT_TRUE(keys->GetQuaternionInterpolation());
    ASSERT_EQ(keys->GetCount(), 3);
    EXPECT_EQ(keys->Get(0)->GetFCurve()->KeyGetCount(), 4);
    EXPECT_NE(keys->Get(0)->GetFCurve(), r->Get(0)->GetFCurve());

    NodePtr empty(r->CloneStructure(false, false, true, -1));
    EXPECT_EQ(empty->Get(0)->GetFCurve()->KeyGetCount(), 0);
    // Here the clone refers to the original, child by child, and shares its name record, but gets
    // no curves. The clone above has curves without keys.
    NodePtr bare(r->CloneStructure(true, false, false, -1));
    EXPECT_EQ(bare->GetNameRecord(), r->GetNameRecord());
    EXPECT_EQ(bare->Get(0)->GetFCurve(), nullptr);
    EXPECT_EQ(bare->Get(2)->GetReferenceNode(), r->Get(2));

    NodePtr whole(r->CopySpan(ZuTimeMinusInfinite, ZuTimeInfinite));
    EXPECT_EQ(whole->Get(0)->GetFCurve()->KeyGetCount(), 4);
    EXPECT_EQ(whole->GetLayerType(), Node::eLayerEuler);
}

TEST(ZuFCurveNodeTest, Notifications)
{
    NodePtr node = Channel("Lcl Translation", "T");
    NodeLog first, second;
    first.tag = 1;
    second.tag = 2;
    // The same function is registered twice, so only the data pointer tells the two registrations
    // apart.
    node->AddCallback(NodeLog::Record, &first);
    node->AddCallback(NodeLog::Record, &second);
    node->SetFCurve(ZuFCurve::Create(), true);
    // Last registered first, each seeing the pending flags.
    EXPECT_EQ(second.order, (std::vector<int>{2}));
    EXPECT_EQ(first.codes, (std::vector<int>{Node::eNotifyCurve}));
    EXPECT_EQ(node->GetNotificationCount(), 1);
    EXPECT_EQ(node->GetCallbacks()->mEventCount, 0);

    // From here events are held back: the two changes below raise the pending count to 2, and the
    // logs stay as they were.
    node->SetNotifyEnabled(false);
    node->SetFlag2(true, true, false, -1);
    node->SetFCurve(nullptr, true);
    EXPECT_EQ(first.codes.size(), 1u);
    EXPECT_EQ(node->GetCallbacks()->mEventCount, 2);
    // Cleared so that the logs show only the delivery caused by switching notifications on again.
    first.order.clear();
    second.order.clear();
    node->SetNotifyEnabled(true);
    // Pending events go out first to last, once, with the flags together.
    EXPECT_EQ(first.codes.back(), Node::eNotifyFlag2 | Node::eNotifyCurve);
    // Two events were pending, yet each log holds a single entry, since they arrive as one call
    // with the flags combined.
    std::vector<int> both = first.order;
    both.insert(both.end(), second.order.begin(), second.order.end());
    EXPECT_EQ(both, (std::vector<int>{1, 2}));
    EXPECT_TRUE(node->Get(2)->GetFlag2());

    int unregistered = 0;
    // A data pointer that was never registered removes nothing.
    node->RemoveCallback(NodeLog::Record, &unregistered);
    EXPECT_NE(node->GetCallbacks(), nullptr);
    node->RemoveCallback(NodeLog::Record, &first);
    // Both callbacks must be off before the test ends: the logs are declared after node and so
    // destroyed before it, and the destruction of node would still notify them.
    node->RemoveCallback(NodeLog::Record, &second);
    EXPECT_NE(node->GetCallbacks(), nullptr);
    // The callback list outlives its last entry. It goes with this further call, which finds it
    // already empty.
    node->RemoveCallback(NodeLog::Record, &second);
    EXPECT_EQ(node->GetCallbacks(), nullptr);

    // Destruction is announced.
    NodeLog last;
    Node* doomed = Node::Create("d", nullptr, 0, 0);
    doomed->AddCallback(NodeLog::Record, &last);
    Node::Destroy(doomed);
    EXPECT_EQ(last.codes, (std::vector<int>{Node::eNotifyDestroyed}));
}

TEST(ZuFCurveNodeTest, TimeWarpsAreCountedAndCyclesRefused)
{
    // Held by a raw pointer, since the nodes that use a warp own it by reference count: 2 with a
    // and b, 1 once a is gone.
    Node* warp = Leaf("warp", {}, 2.0f);
    {
        NodePtr a = Channel("Lcl Translation", "a");
        NodePtr b = Channel("Lcl Translation", "b");
        EXPECT_TRUE(a->SetTimeWarp(warp));
        EXPECT_TRUE(b->SetTimeWarp(warp));
        EXPECT_EQ(warp->GetReferenceCount(), 2);
        a.reset();
        EXPECT_EQ(warp->GetReferenceCount(), 1);
        // The node itself, a descendant, or a warp that leads back: refused.
        EXPECT_FALSE(b->SetTimeWarp(b.get()));
        EXPECT_FALSE(b->Get(0)->SetTimeWarp(b.get()));
        Node* outer = Leaf("outer", {}, 1.0f);
        // This link must be in place first. It makes the chain b, warp, outer, so that leading
        // outer back to b or to warp closes a loop and is refused.
        EXPECT_TRUE(warp->SetTimeWarp(outer));
        EXPECT_FALSE(outer->SetTimeWarp(b.get()));
        EXPECT_FALSE(outer->SetTimeWarp(warp));
        EXPECT_EQ(outer->GetTimeWarp(), nullptr);
        EXPECT_EQ(b->GetTimeWarp(), warp);
    } // b lets go of the last reference: both warps go (the sanitizer checks)
}

TEST(ZuFCurveNodeTest, LocksFlagsAndLinks)
{
    NodePtr r = Channel("Lcl Rotation", "R");
    r->AddLayer(1);
    // A lock reaches the children and also the children of further layers, so the second layer is
    // added first.
    r->IncrementLock();
    EXPECT_TRUE(r->Get(2)->IsLocked());
    EXPECT_TRUE(r->GetNextLayer()->Get(0)->IsLocked());
    r->DecrementLock();
    EXPECT_FALSE(r->IsLocked());

    r->SetLayersEnabled(false);
    EXPECT_FALSE(r->Get(1)->GetLayersEnabled());
    // The last argument picks the child at index 1, here in both layers; the node itself stays
    // unflagged.
    r->SetFlag2(true, false, true, 1);
    EXPECT_TRUE(r->Get(1)->GetFlag2());
    EXPECT_TRUE(r->GetNextLayer()->Get(1)->GetFlag2());
    EXPECT_FALSE(r->GetFlag2());
    r->Get(1)->EnsureCurves();
    EXPECT_TRUE(r->Get(1)->HasFlag2Curve());

    NodePtr a = Channel("Lcl Rotation", "a");
    NodePtr b = Channel("Lcl Rotation", "b");
    // With true the children are linked as well, pair by pair; the call with false further down
    // links only the nodes themselves.
    a->SetLinkedNode(b.get(), true);
    EXPECT_EQ(a->Get(2)->GetLinkedNode(), b->Get(2));
    b->SetLinkedNode(r.get(), false);
    // The root is found by following the links to their end: a to b, b to r.
    EXPECT_EQ(a->GetLinkedRoot(), r.get());
    r->SetLinkedNode(a.get(), false); // would close a loop
    EXPECT_EQ(r->GetLinkedNode(), nullptr);
    // Linking a node to itself is not kept as a link, and it also drops the link to b.
    a->SetLinkedNode(a.get(), false);
    EXPECT_EQ(a->GetLinkedNode(), nullptr);
}

// Readers of trees keep what they found while the stamp stays: every edit
// that can change what a lookup finds or a default moves it, keys do not.
TEST(ZuFCurveNodeTest, TheTreeStampMovesWithShapesNamesAndDefaults)
{
    NodePtr root = Transform();
    Node* t = root->Get(0);
    ZuFCurve* x = t->Get(0)->GetFCurve();
    NodePtr other(Node::Create("Other", nullptr, 0, 0));
    std::unique_ptr<ZuFCurve> lone(ZuFCurve::Create());
    // The single key has the value 5. Removing it makes that value the default, and this is why
    // the row below expects the stamp to move.
    lone->KeyAppend(ZuTime(), 5.0f);
    // The rows run from top to bottom on the same tree and depend on each other: Delete(3) takes
    // away the "W" added two rows before, behind X, Y and Z. Destroying the tree must stay last,
    // since t and x dangle afterwards.
    const struct
    {
        const char* name;
        std::function<void()> edit;
        bool moves;
    } cases[] = {
        {"key appended", [&] { x->KeyAppend(ZuTime(), 1.0f); }, false},
        {"key value", [&] { x->KeySetValue(0, 2.0f); }, false},
        {"default", [&] { x->SetDefaultValue(3.0f); }, true},
        {"default written silently", [&] { x->SetDefaultValueSilently(4.0f); }, true},
        {"a key of several removed", [&] { x->KeyRemoveAt(0); }, false},
        {"last key removed, its value the default", [&] { lone->KeyRemoveAt(0); }, true},
        {"curve copied", [&] { x->CopyFrom(*t->Get(1)->GetFCurve(), true); }, true},
        {"child added", [&] { t->Add(Node::Create("W", nullptr, 0, 0)); }, true},
        {"child added in order", [&] { root->AddSorted(Node::Create("A", nullptr, 0, 0)); }, true},
        {"child removed", [&] { t->Delete(3); }, true},
        {"curve set", [&] { t->SetFCurve(ZuFCurve::Create(), true); }, true},
        {"name record shared", [&] { t->Get(1)->SetNameRecord(other->GetNameRecord()); }, true},
        {"named by a property", [&] { t->SetProperty(nullptr); }, true},
        {"lookup", [&] { root->FindChildByPath("T/X"); }, false},
        {"tree destroyed", [&] { root.reset(); }, true},
    };
    for (const auto& c : cases) {
        // Read anew for each row, so the movement caused by one edit does not count for the next.
        // Only a difference is checked, not its size.
        const uint64_t before = ZuFCurveTreeStamp().Get();
        c.edit();
        EXPECT_EQ(ZuFCurveTreeStamp().Get() != before, c.moves) << c.name;
    }
}

} // namespace
