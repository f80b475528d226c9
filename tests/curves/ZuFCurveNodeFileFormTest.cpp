// Curve-node trees stored in and read back from real field files.
#include "CurveFileFixture.h"
#include "CurveNodeFixture.h"
#include "FieldFileDouble.h"
#include "io/MoxFixture.h"

#include "base/ZuSortedPairArray.h"
#include "curves/ZuFCurveSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace curvetest;
using namespace moxtest;
using Node = ZuFCurveNode;

// The time-warp registry of one test; warps are held by their reference
// count, with one reference kept here.
class WarpRegistry
{
public:
    // The registry is handed the address of a member, so this object must outlive each read that
    // looks up a warp, and it must not be copied; hence the deleted copy operations below.
    WarpRegistry() { SetTimeWarpRegistry(&mPairs); }
    ~WarpRegistry()
    {
        // The registry is unset before the warps are released, so no lookup can find a warp that
        // is already gone.
        SetTimeWarpRegistry(nullptr);
        for (Node* warp : mWarps)
            Node::Release(warp);
    }
    WarpRegistry(const WarpRegistry&) = delete;
    WarpRegistry& operator=(const WarpRegistry&) = delete;

    void Add(int id, Node* warp)
    {
        // The list of pairs holds the bare pointer only. This reference keeps the warp alive after
        // a tree using it is gone, and the destructor gives it back.
        warp->IncrementReference();
        mWarps.push_back(warp);
        mPairs.Add(ZuSortedPairKey(id), warp);
    }

private:
    ZuSortedPairArray mPairs;
    std::vector<Node*> mWarps;
};

// Gives the bytes of a file with a single section filled by the writer, ready to be opened from
// memory.
std::string Write(const ScratchDir& dir, bool binary, const SectionWriter& writer, int version = 6000)
{
    FileRecipe recipe;
    recipe.binary = binary;
    recipe.version = version;
    recipe.sections = {writer};
    return WriteFile(dir, recipe);
}

// Every channel of the file's section into the parent.
void ReadInto(const std::string& bytes, Node* parent, bool create = true, bool defaultsOnly = false)
{
    // An empty string means that the file could not be written. An ASSERT in this helper returns
    // from the helper alone, so the calling test goes on to its own checks.
    ASSERT_FALSE(bytes.empty());
    MemoryMox file(bytes);
    ASSERT_TRUE(file.Open());
    // The call is repeated until it returns false and does all the work itself, so the loop needs
    // no body.
    while (Node::RetrieveChannels(file.mox, parent, defaultsOnly, create, true)) {
    }
    // The end of the loop does not tell why the reading stopped; the error code, -1 for none,
    // shows that it was not an error.
    EXPECT_EQ(file.mox.GetErrorCode(), -1) << file.mox.GetErrorText();
}

// Hand-written channel blocks: a name, then the block's content.
void Block(IZuFieldFile& mox, const char* field, const char* name, const std::function<void()>& content = {})
{
    mox.BeginField(field);
    mox.WriteValueString(name);
    mox.OpenFieldBlock();
    // Calling an empty std::function throws, so a block without content is only opened and closed.
    // The content runs between the two calls, which is what puts nested blocks inside this one.
    if (content)
        content();
    mox.CloseFieldBlock();
    mox.EndField();
}

void ChannelBlock(IZuFieldFile& mox, const char* name, const std::function<void()>& content = {})
{
    Block(mox, "Channel", name, content);
}

void IntField(IZuFieldFile& file, const char* name, int value)
{
    file.BeginField(name);
    file.WriteValueInt(value);
    file.EndField();
}

void Default(IZuFieldFile& file, double value)
{
    file.BeginField("Default");
    file.WriteValueDouble(value);
    file.EndField();
}

// Walks both trees together, first down the children and then along the layers, so each layer's
// children are compared as well. The traces of the outer calls stack up, and a failure shows the
// path of names to the node. Time warps are not compared here; the round-trip test checks them
// itself.
void ExpectSameTree(const Node& actual, const Node& expected)
{
    SCOPED_TRACE(expected.GetName());
    EXPECT_STREQ(actual.GetName(), expected.GetName());
    EXPECT_STREQ(actual.GetUserName(), expected.GetUserName());
    EXPECT_EQ(actual.GetLayerId(), expected.GetLayerId());
    EXPECT_EQ(actual.GetLayerType(), expected.GetLayerType());
    // Both nodes must have a curve or both must have none; otherwise the function stops here,
    // before it would follow a null pointer. The child counts and the next layers are guarded in
    // the same way.
    ASSERT_EQ(actual.GetFCurve() != nullptr, expected.GetFCurve() != nullptr);
    if (actual.GetFCurve())
        ExpectSameCurve(*actual.GetFCurve(), *expected.GetFCurve());
    ASSERT_EQ(actual.GetCount(), expected.GetCount());
    for (int i = 0; i < actual.GetCount(); ++i)
        ExpectSameTree(*actual.Get(i), *expected.Get(i));
    ASSERT_EQ(actual.GetNextLayer() != nullptr, expected.GetNextLayer() != nullptr);
    if (actual.GetNextLayer())
        ExpectSameTree(*actual.GetNextLayer(), *expected.GetNextLayer());
}

// A take's root: a translation with a user name and two keyed layers, a
// quaternion rotation, a scaling, and a warped leaf.
NodePtr SampleTake(Node* warp)
{
    NodePtr root(Node::Create("Take", nullptr, 0, 0));
    Node* t = Node::CreateForDataType(FindDataType("Lcl Translation"), "Lcl Translation");
    t->SetUserName("Position");
    t->EnsureCurves();
    for (int c = 0; c < 3; ++c)
        Build(*t->Get(c)->GetFCurve(), RandomKeys(unsigned(c), 12));
    // The ids skip 2, so a reader that simply counted the layers would give the second one the
    // wrong id. The seeds 10 to 12 and 30 to 32 are used nowhere else in the take, so swapped
    // curves would show.
    for (int id : {1, 3}) {
        Node* layer = t->GetLayer(id, true);
        for (int c = 0; c < 3; ++c)
            Build(*layer->Get(c)->GetFCurve(), RandomKeys(unsigned(10 * id + c), 5));
    }
    root->Add(t);
    Node* r = Node::CreateForDataType(FindDataType("Lcl Rotation"), "Lcl Rotation");
    r->SetLayerType(Node::eLayerQuaternion, nullptr);
    r->EnsureCurves();
    // Only the fourth component gets keys; the other three are stored with their defaults alone,
    // so both kinds of curve occur in one channel.
    Build(*r->Get(3)->GetFCurve(), RandomKeys(7, 4));
    root->Add(r);
    Node* s = Node::CreateForDataType(FindDataType("Lcl Scaling"), "Lcl Scaling");
    s->EnsureCurves();
    s->Get(1)->GetFCurve()->SetDefaultValue(2.5f);
    root->Add(s);
    Node* visibility = Leaf("Visibility");
    Build(*visibility->GetFCurve(), RandomKeys(9, 6));
    // The file holds only an id for the warp, so the warp has to be in the registry both when the
    // take is written and when it is read.
    visibility->SetTimeWarp(warp);
    root->Add(visibility);
    return root;
}

TEST(ZuFCurveNodeFileFormTest, RoundTripWithLayersUserNamesAndTimeWarp)
{
    ScratchDir dir;
    // Declared before the take, and so destroyed after it: the registry's references outlast the
    // tree that uses the warp.
    WarpRegistry warps;
    Node* warp = Leaf("warp", {}, 1.0f);
    warps.Add(7, warp);
    NodePtr take = SampleTake(warp);
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        // The whole root, read back as a root.
        std::string bytes = Write(dir, binary, [&](ZuMox& mox) {
            take->StoreToFieldFile(mox, false, false, false, "Channel", true, false);
        });
        MemoryMox file(bytes);
        ASSERT_TRUE(file.Open());
        NodePtr root(Node::RetrieveRoot(file.mox, false, true));
        ASSERT_TRUE(root);
        // The section holds one root, and the first call has used it up, so a second call finds
        // nothing.
        EXPECT_EQ(Node::RetrieveRoot(file.mox, false, true), nullptr);
        ExpectSameTree(*root, *take);

        Node* t = root->Get(0);
        EXPECT_EQ(LayerIds(*t), (std::vector<int>{0, 1, 3}));
        // Layers are not free-standing copies: each shares the name record of its base and points
        // back to it, and the same holds for a component of the layer and that component of the
        // base.
        for (Node* layer = t->GetNextLayer(); layer; layer = layer->GetNextLayer()) {
            EXPECT_EQ(layer->GetNameRecord(), t->GetNameRecord());
            EXPECT_EQ(layer->GetBaseLayer(), t);
            EXPECT_EQ(layer->Get(2)->GetNameRecord(), t->Get(2)->GetNameRecord());
            EXPECT_EQ(layer->Get(2)->GetBaseLayer(), t->Get(2));
        }
        // The very same node is expected, not an equal one, because a warp is looked up by its id
        // and not read from the channel.
        EXPECT_EQ(root->Get(3)->GetTimeWarp(), warp);
        EXPECT_EQ(Values(*root, 1.0), Values(*take, 1.0));

        // A take's channels one by one into a root of the same channels.
        NodePtr into(Node::Create("Take", nullptr, 0, 0));
        std::string channels = Write(dir, binary, [&](ZuMox& mox) {
            for (int i = 0; i < take->GetCount(); ++i)
                take->Get(i)->StoreToFieldFile(mox, false, true, false, "Channel", true, false);
        });
        ReadInto(channels, into.get());
        // The target started empty, so an equal count means that reading created each channel
        // exactly once.
        ASSERT_EQ(into->GetCount(), take->GetCount());
        // The short names come back as names of their own.
        EXPECT_EQ(ChildNames(*into), (std::vector<std::string>{"T", "R", "S", "Visibility"}));
        EXPECT_EQ(into->Get(0)->GetLayerType(), Node::eLayerAdditive);
        EXPECT_EQ(into->Get(2)->GetLayerType(), Node::eLayerMultiplicative);
        EXPECT_EQ(into->Get(1)->GetLayerType(), Node::eLayerQuaternion);
        // Names and layer types have been checked one by one; this compares what the curves,
        // layers and warp give together, with the quaternion's layer type taking part.
        EXPECT_EQ(Values(*into, 1.5), Values(*take, 1.5));
    }
}

TEST(ZuFCurveNodeFileFormTest, StoredChannelsFindTheirNodes)
{
    ScratchDir dir;
    NodePtr source = Channel("Lcl Translation", "Lcl Translation");
    SetDefaults(*source, {1, 2, 3});
    std::string bytes = Write(dir, true, [&](ZuMox& mox) {
        // Stored under its short name "T", while the tree read into calls the channel "Lcl
        // Translation"; a match by name alone would miss it.
        source->StoreToFieldFile(mox, false, true, true, "Channel", false, false);
        ChannelBlock(mox, "Visibility (old)", [&] { Default(mox, 4); });
        // One blank too many for the suffix rule. The value 5 must not replace the 4 read into
        // "Visibility" just before.
        ChannelBlock(mox, "Visibility   (three blanks)", [&] { Default(mox, 5); });
        ChannelBlock(mox, "Leaf", [&] {
            Default(mox, 6);
            // In both parents the unknown block comes before the known one, so a reader that
            // refuses it still has to step over the whole block to reach "Known".
            ChannelBlock(mox, "Unknown", [&] { Default(mox, 7); });
            ChannelBlock(mox, "Known", [&] { Default(mox, 8); });
        });
        ChannelBlock(mox, "Group", [&] {
            ChannelBlock(mox, "Unknown", [&] { Default(mox, 9); });
            ChannelBlock(mox, "Known", [&] { Default(mox, 10); });
        });
    });

    // Each pass needs a new tree, because reading changes the values and may add children. "Leaf"
    // has its own curve and "Group" has none, which is the difference that decides whether they
    // take new channels.
    auto makeRoot = [] {
        NodePtr root(Node::Create("Take", nullptr, 0, 0));
        root->Add(ZuFCurveNode::CreateForDataType(FindDataType("Lcl Translation"), "Lcl Translation"));
        root->Add(Leaf("Visibility"));
        Node* leaf = Leaf("Leaf");
        leaf->Add(Leaf("Known"));
        root->Add(leaf);
        Node* group = Node::Create("Group", nullptr, 0, 0);
        group->Add(Leaf("Known"));
        root->Add(group);
        return root;
    };
    for (bool create : {true, false}) {
        SCOPED_TRACE(create ? "create" : "no create");
        NodePtr root = makeRoot();
        ReadInto(bytes, root.get(), create);
        // "T" found by its data type, its components by name.
        Node* t = root->Get(0);
        // The third component was stored with 3, so the whole triple went to the existing channel
        // and no second one was made.
        EXPECT_EQ(t->Get(2)->GetFCurve()->GetValue(), 3.0f);
        // A parenthesised suffix after up to two blanks names the same channel.
        EXPECT_EQ(root->Get(1)->GetFCurve()->GetValue(), 4.0f);
        // A parent with its own curve takes no new channels.
        Node* leaf = root->Get(2);
        EXPECT_EQ(leaf->GetFCurve()->GetValue(), 6.0f);
        EXPECT_EQ(ChildNames(*leaf), (std::vector<std::string>{"Known"}));
        EXPECT_EQ(leaf->Get(0)->GetFCurve()->GetValue(), 8.0f);
        Node* group = root->Get(3);
        EXPECT_EQ(group->Get(0)->GetFCurve()->GetValue(), 10.0f);
        if (create) {
            // Created channels are appended after the existing ones, even though "Unknown" comes
            // first in the file.
            EXPECT_EQ(ChildNames(*group), (std::vector<std::string>{"Known", "Unknown"}));
            EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"Lcl Translation", "Visibility", "Leaf", "Group",
                                                                    "Visibility   (three blanks)"}));
        } else {
            EXPECT_EQ(ChildNames(*group), (std::vector<std::string>{"Known"}));
            // Without creation the fifth channel is dropped, and the four nodes made by makeRoot
            // remain.
            EXPECT_EQ(root->GetCount(), 4);
        }
    }

    // Named reading takes the block's name.
    MemoryMox file(bytes);
    ASSERT_TRUE(file.Open());
    NodePtr named(Node::Create("old", nullptr, 0, 0));
    // Reads the first block of the section, which is the translation. Its short name replaces both
    // the name "old" and the user name.
    ASSERT_TRUE(named->RetrieveNamed(file.mox, false, true, false));
    EXPECT_STREQ(named->GetName(), "T");
    EXPECT_STREQ(named->GetUserName(), "T");
    EXPECT_EQ(named->GetCount(), 3);
}

TEST(ZuFCurveNodeFileFormTest, DefaultsOnlyLeavesKeysAndLayersOut)
{
    ScratchDir dir;
    NodePtr t = Channel("Lcl Translation", "T");
    t->EnsureCurves();
    // The first component has two real keys, so the missing key fields below are due to the
    // defaults-only form and not to an empty curve.
    Fill(*t->Get(0)->GetFCurve(), {{0, 1}, {1, 2}});
    t->AddLayer(1);
    std::string bytes = Write(dir, true, [&](ZuMox& mox) { t->StoreToFieldFile(mox, true, false, false, "Channel", false, false); });
    MemoryMox file(bytes);
    ASSERT_TRUE(file.Open());
    // The fields are looked up by hand, since a reader that ignored keys and layers would hide
    // them if they had been written after all.
    ASSERT_TRUE(file.mox.FindField("Channel"));
    ASSERT_TRUE(file.mox.EnterFieldBlock());
    EXPECT_FALSE(file.mox.FindField("LayerChannel"));
    EXPECT_FALSE(file.mox.FindField("UserName")); // the same as the name
    // Found inside the outer block, this is a component's channel nested in the translation's.
    ASSERT_TRUE(file.mox.FindField("Channel"));
    ASSERT_TRUE(file.mox.EnterFieldBlock());
    EXPECT_TRUE(file.mox.FindField("Default"));
    EXPECT_FALSE(file.mox.FindField("KeyCount"));
    EXPECT_FALSE(file.mox.FindField("Key"));
}

// Channels written by hand into the field-file double of a section version.
void ReadWritten(Node* root, int version, const std::function<void(IZuFieldFile&)>& write)
{
    FieldFileDouble file(true, version);
    write(file);
    file.Rewind();
    while (Node::RetrieveChannels(file, root, false, true, false)) {
    }
}

TEST(ZuFCurveNodeFileFormTest, LayerTypesAreRepaired)
{
    auto rotationBlock = [](IZuFieldFile& mox, const char* name, int children) {
        ChannelBlock(mox, name, [&] {
            // The same type is stored in each case of the table. What differs is the number of
            // children, the version, the name, and whether the channel already exists; these
            // decide the type that results.
            IntField(mox, "LayerType", 2);
            const char* components[] = {"X", "Y", "Z", "W"};
            // The count must not exceed the four names in the array.
            for (int i = 0; i < children; ++i)
                ChannelBlock(mox, components[i], [&] { Default(mox, 0); });
        });
    };
    struct Case
    {
        const char* what;
        int version;
        const char* stored;
        int children;
        bool existing; // read into a channel made from "Lcl Rotation"
        int expected;
    } cases[] = {
        {"R with three children", 6000, "R", 3, false, Node::eLayerEuler},
        {"R with four children", 6000, "R", 4, false, Node::eLayerNone},
        {"a rotation of version 4000", 4000, "Lcl Rotation", 3, true, Node::eLayerNone},
        {"a rotation of version 6000", 6000, "Lcl Rotation", 3, true, Node::eLayerEuler},
        {"R of version 4000", 4000, "R", 3, false, Node::eLayerEuler},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodePtr root(Node::Create("Take", nullptr, 0, 0));
        if (c.existing)
            root->Add(ZuFCurveNode::CreateForDataType(FindDataType("Lcl Rotation"), c.stored));
        ReadWritten(root.get(), c.version, [&](IZuFieldFile& file) { rotationBlock(file, c.stored, c.children); });
        // For the existing channels a count of one shows that the block was read into that node
        // and not into a second one beside it.
        ASSERT_EQ(root->GetCount(), 1);
        EXPECT_EQ(root->Get(0)->GetCount(), c.children);
        EXPECT_EQ(root->Get(0)->GetLayerType(), c.expected);
    }
    // Names tell translations and scalings.
    NodePtr root(Node::Create("Take", nullptr, 0, 0));
    ReadWritten(root.get(), 6000, [&](IZuFieldFile& mox) {
        ChannelBlock(mox, "T");
        // The name wins over the stored type: 3 is written here and additive is expected. "Other"
        // says nothing about its kind, so its stored type stands.
        ChannelBlock(mox, "Some Translation", [&] { IntField(mox, "LayerType", 3); });
        ChannelBlock(mox, "S");
        ChannelBlock(mox, "Other", [&] { IntField(mox, "LayerType", 4); });
    });
    ASSERT_EQ(root->GetCount(), 4);
    EXPECT_EQ(root->Get(0)->GetLayerType(), Node::eLayerAdditive);
    EXPECT_EQ(root->Get(1)->GetLayerType(), Node::eLayerAdditive);
    EXPECT_EQ(root->Get(2)->GetLayerType(), Node::eLayerMultiplicative);
    EXPECT_EQ(root->Get(3)->GetLayerType(), Node::eLayerQuaternion);
}

TEST(ZuFCurveNodeFileFormTest, HostileChannelBlocks)
{
    ScratchDir dir;
    WarpRegistry warps;
    Node* warp = Leaf("warp", {}, 3.0f);
    warps.Add(1, warp);
    Node* t = Node::CreateForDataType(FindDataType("Lcl Translation"), "T");
    t->EnsureCurves();
    // Makes a cycle possible: whatever names warp 5 while "T" is being read asks for a node of
    // that same tree.
    warps.Add(5, t); // a channel of the tree read is also a warp
    // Deeper than the reader's bound, so both nested blocks and nested layers have to be cut off
    // while the rest of the file is still read.
    constexpr int kDeep = Node::kMaxFileDepth + 8;
    // A std::function held by name, because the lambda has to call itself. It writes blocks named
    // "n", each inside the one before.
    std::function<void(ZuMox&, int)> nested = [&](ZuMox& mox, int level) {
        if (level < kDeep)
            ChannelBlock(mox, "n", [&] { nested(mox, level + 1); });
    };
    // Each layer block sits inside the previous one and carries the next id, starting at 1 because
    // the channel itself is layer 0.
    std::function<void(ZuMox&, int)> layers = [&](ZuMox& mox, int level) {
        if (level < kDeep)
            Block(mox, "LayerChannel", "L", [&] {
                IntField(mox, "LayerID", level + 1);
                layers(mox, level + 1);
            });
    };
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        std::string bytes = Write(dir, binary, [&](ZuMox& mox) {
            ChannelBlock(mox, "Empty");
            ChannelBlock(mox, "Wide", [&] {
                for (int i = 0; i < 20; ++i) {
                    char name[8];
                    std::snprintf(name, sizeof name, "c%d", i);
                    ChannelBlock(mox, name, [&] { Default(mox, i); });
                }
            });
            ChannelBlock(mox, "T", [&] {
                IntField(mox, "TimeWarpID", 5); // itself
                ChannelBlock(mox, "X", [&] { IntField(mox, "TimeWarpID", 5); }); // its parent
                ChannelBlock(mox, "Y", [&] { IntField(mox, "TimeWarpID", 1); });
            });
            ChannelBlock(mox, "Unknown warp", [&] {
                Default(mox, 1);
                IntField(mox, "TimeWarpID", 999);
            });
            ChannelBlock(mox, "Deep", [&] { nested(mox, 0); });
            ChannelBlock(mox, "Layered", [&] {
                Default(mox, 1);
                layers(mox, 0);
            });
            ChannelBlock(mox, "Unordered", [&] {
                Default(mox, 1);
                Block(mox, "LayerChannel", "L", [&] { Default(mox, 2); }); // no id: layer 0 again
            });
        });
        NodePtr root(Node::Create("Take", nullptr, 0, 0));
        root->Add(t); // taken off again below: the registry's reference owns it
        ReadInto(bytes, root.get());
        // The seven blocks at the top level, with "T" read into the node added above. The ones
        // after the deep and layered blocks are found too, so cutting those short did not lose the
        // place in the file.
        ASSERT_EQ(root->GetCount(), 7);
        Node* empty = root->FindChildByPath("Empty");
        EXPECT_EQ(empty->GetCount(), 0);
        EXPECT_TRUE(Values(*empty, 0).empty());
        std::vector<double> wide = Values(*root->FindChildByPath("Wide"), 0);
        ASSERT_EQ(wide.size(), 20u);
        // Child 19 has the value 19, so the order of the file is kept across all twenty children.
        EXPECT_EQ(wide[19], 19.0);

        // A component's warp is its parent's; a warp that is the channel
        // itself is refused, from the channel and from its components.
        EXPECT_EQ(t->GetTimeWarp(), warp);
        EXPECT_EQ(t->Get(1)->GetTimeWarp(), nullptr);
        EXPECT_EQ(Values(*t, 0).size(), 3u);
        EXPECT_EQ(root->FindChildByPath("Unknown warp")->GetTimeWarp(), nullptr);

        int depth = 0;
        for (Node* n = root->FindChildByPath("Deep"); n->GetCount() > 0; n = n->Get(0))
            ++depth;
        // "Deep" itself takes up the first level, so the loop can go down only one step less than
        // the bound.
        EXPECT_EQ(depth, Node::kMaxFileDepth - 1);
        Node* layered = root->FindChildByPath("Layered");
        std::vector<int> ids = LayerIds(*layered);
        // The base counts as one of the layers, so the ids run from 0 to one less than the bound.
        EXPECT_EQ(int(ids.size()), Node::kMaxFileDepth);
        EXPECT_EQ(ids.back(), Node::kMaxFileDepth - 1);
        // The layers were written without a value, and the total is still the base's 1.
        EXPECT_EQ(Values(*layered, 0)[0], 1.0);
        EXPECT_EQ(root->FindChildByPath("Unordered")->GetNextLayer(), nullptr);
        // Taken out before the root is destroyed at the end of the pass, because the next pass
        // adds the same node to a new root.
        root->Remove(root->Find(t));
    }
}

} // namespace
