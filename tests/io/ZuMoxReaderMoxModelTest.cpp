/*
 * Reads one generated set of models twice, once with a plain ZuMoxReaderMox and once with a
 * subclass that touches a node's handles and take 0 before its model block, and requires both
 * results to describe themselves in the same text. Models builds the recipes, WriteModelFile puts
 * them on disk, both readers load that one file, and NodeState turns each node into the text
 * compared. NodeState calls the very accessors that make what was put off, so the deferral flags
 * have to be checked before it runs. A second test repeats the comparison with nodes whose own
 * take 0 stays unfilled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "MoxModelFixture.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "objects/ZuProperty.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxTakeNode.h"

namespace {

using namespace moxtest;

// Makes every node's handles and fills its take 0 before the model block
// is read: what a read did before nodes put them off.
class EagerReader : public ZuMoxReaderMox
{
public:
    explicit EagerReader(ZuMoxSdkManager* manager) : ZuMoxReaderMox(manager, nullptr) {}

protected:
    bool ReadModel(ZuMoxNode* node) override
    {
        if (node) {
            // Both calls are made for their effect and their results dropped: asking for the
            // handle count makes the handles, asking for the root curve node fills the take.
            node->GetCustomPropertyCount();
            if (moxsdk_2005_08_beta1::ZuMoxTakeNode* take = node->GetDefaultTakeNode())
                take->GetRootCurveNode();
        }
        return ZuMoxReaderMox::ReadModel(node);
    }
};

// Prints the first four doubles of a property, or nothing when the property is null or gives no
// doubles. The buffer starts at zero, so places a shorter value leaves alone print the same for
// both nodes.
void DumpValues(std::ostringstream& out, ZuProperty* property)
{
    double values[16] = {};
    if (property && property->GetDoubleArray(values))
        for (int i = 0; i < 4; ++i)
            out << " " << values[i];
}

// Everything of a node a model block decides: its properties with their
// values and states, its handles, and each take's channels with their
// defaults and keys.
std::string NodeState(ZuMoxNode* node)
{
    std::ostringstream out;
    // Seventeen significant digits tell any two different doubles apart, so a small difference
    // can't be rounded away before the texts are compared.
    out.precision(17);
    out << node->GetName() << " visible " << node->GetVisibility() << " shading " << node->GetShadingMode() << "\n";
    ZuArrayTemplate<ZuProperty*> list(64);
    node->FillPropertyList(list);
    for (int i = 0; i < list.GetCount(); ++i) {
        ZuProperty* property = list[i];
        out << "property " << property->GetName() << " type " << property->GetType() << " state "
            << property->GetState() << " animatable " << property->IsAnimatable();
        DumpValues(out, property);
        out << "\n";
    }
    // The properties are printed before this call, which is the one that makes the handles of a
    // node that put them off.
    for (int i = 0; i < node->GetCustomPropertyCount(); ++i) {
        moxsdk_2005_08_beta1::ZuMoxCustomProperty* handle = node->GetCustomProperty(i);
        out << "handle " << handle->GetName() << " type " << handle->GetType() << " flags "
            << handle->GetFlag(handle->eFlagAnimatable) << handle->GetFlag(handle->eFlagUser)
            << handle->GetFlag(handle->eFlagThird);
        DumpValues(out, handle->GetProperty());
        out << "\n";
    }
    for (int t = 0; t < node->GetTakeNodeCount(); ++t) {
        out << "take " << node->GetTakeNodeName(t) << "\n";
        // Walks the channels depth first with its own stack; the depth kept beside each channel
        // becomes the indent. Asking for the root here fills a take still unmade.
        std::vector<std::pair<ZuFCurveNode*, int>> stack = {{node->GetTakeNode(t)->GetRootCurveNode(), 0}};
        while (!stack.empty()) {
            auto [channel, depth] = stack.back();
            stack.pop_back();
            out << std::string(size_t(depth), ' ') << channel->GetName() << " (" << channel->GetUserName() << ", "
                << channel->GetDataTypeName() << ") layer " << channel->GetLayerType() << " " << channel->GetLayerId()
                << " warp " << (channel->GetTimeWarp() != nullptr) << " next " << (channel->GetNextLayer() != nullptr);
            // signbit sees the sign of -0.0, which a test for less than zero would miss; the
            // NegativeZero model depends on it.
            if (ZuFCurve* curve = channel->GetFCurve())
                out << " = " << curve->GetValue() << (std::signbit(curve->GetValue()) ? " negative" : "") << " keys "
                    << curve->KeyGetCount() << " colour " << curve->GetColor()[0] << " " << curve->GetColor()[1] << " "
                    << curve->GetColor()[2];
            out << "\n";
            // Pushed from last to first, so child 0 is popped next and its whole subtree is
            // printed before child 1.
            for (int i = channel->GetCount() - 1; i >= 0; --i)
                stack.push_back({channel->Get(i), depth + 1});
        }
    }
    out << "bindings " << node->GetBindingCount() << "\n";
    return out.str();
}

// Take 0 of a node as made and of one placed, to write as the writer does.
struct ChannelSources
{
    // The member initializer has made the manager before this body runs. The two curve nodes
    // belong to nodes of that manager, so they may be used only while this object lives.
    ChannelSources()
    {
        made = manager->CreateNode("Made")->GetDefaultTakeNode()->GetRootCurveNode();
        ZuMoxNode* node = manager->CreateNode("Placed");
        // Set before take 0 is first asked for, so the take is filled from a node that already
        // stands at 1, 2, 3.
        node->SetLocalTranslation(ZugeTVector(1, 2, 3));
        placed = node->GetDefaultTakeNode()->GetRootCurveNode();
    }
    ~ChannelSources() { delete manager; }
    // A copy would hold the same manager, and both destructors would delete it.
    ChannelSources(const ChannelSources&) = delete;
    ChannelSources& operator=(const ChannelSources&) = delete;

    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    ZuFCurveNode* made = nullptr;
    ZuFCurveNode* placed = nullptr;
};

// Writes the children of root as separate "Channel" blocks; root itself gets none.
void WriteChannels(ZuMox& m, const ZuFCurveNode* root)
{
    for (int k = 0; k < root->GetCount(); ++k)
        root->Get(k)->StoreToFieldFile(m, true, true, false, "Channel", true, false);
}

void PlacedProperties(ZuMox& m)
{
    Block(m, "Properties60", [](ZuMox& b) {
        Property(b, "Lcl Translation", "Lcl Translation", "A+", {1, 2, 3});
        Property(b, "Lcl Rotation", "Lcl Rotation", "A+", {0, 45, 0});
        Property(b, "Visibility", "Visibility", "A+", {1});
    });
}

// The sample models and a few that set nothing or only some of what take 0
// and the handles mirror; then models whose properties and channels leave
// take 0 as made or change it in one thing each.
ModelFileRecipe Models(bool oldLayout, const ChannelSources& sources)
{
    ModelFileRecipe recipe = SampleModels(oldLayout);
    // A channel with a default and nothing else. That it has no layer type is the point of
    // VisibilityWithoutLayerType below.
    auto channel = [](ZuMox& m, const char* name, double value) {
        Block(m, "Channel", [value](ZuMox& b) { Double(b, "Default", value); }, name);
    };
    recipe.objects.push_back(Model("Bare"));
    recipe.objects.push_back(Model("Shown", [](ZuMox& m) { Text(m, "Hidden", "False"); }));
    // The bodies run when the file is written, after this function has returned, so they capture
    // by copy and hold no reference to its locals.
    recipe.objects.push_back(Model("Moved", [=](ZuMox& m) {
        Block(m, "Channel", [=](ZuMox& b) {
            Block(b, "Channel", [=](ZuMox& s) { channel(s, "Y", 2); }, "S");
        }, "Transform");
        channel(m, "Visibility", 0);
    }));
    recipe.objects.push_back(Model("Pivoted", [](ZuMox& m) {
        Block(m, "Pivots", [](ZuMox& b) {
            Block(b, "File", [](ZuMox& p) { Doubles(p, "ScalingPivot", {1, 2, 3}); });
        });
        Block(m, "Limits", [](ZuMox& b) { Double(b, "SXDefault", 2); });
    }));
    // Only the pointers are copied into the bodies, so sources has to live until the file is
    // written.
    const ZuFCurveNode* made = sources.made;
    const ZuFCurveNode* placed = sources.placed;
    recipe.objects.push_back(Model("PlacedMadeChannels", [=](ZuMox& m) {
        PlacedProperties(m);
        WriteChannels(m, made);
    }));
    recipe.objects.push_back(Model("MadeChannels", [=](ZuMox& m) { WriteChannels(m, made); }));
    recipe.objects.push_back(Model("PlacedChannels", [=](ZuMox& m) { WriteChannels(m, placed); }));
    recipe.objects.push_back(Model("PlacedWithoutChannels", PlacedProperties));
    recipe.objects.push_back(Model("VisibilityWithoutLayerType", [=](ZuMox& m) {
        WriteChannels(m, made);
        channel(m, "Visibility", 1);
    }));
    // -0.0 compares equal to 0.0, so a plain comparison of values would take this channel for
    // unchanged.
    recipe.objects.push_back(Model("NegativeZero", [=](ZuMox& m) {
        Block(m, "Channel", [=](ZuMox& b) {
            Block(b, "Channel", [=](ZuMox& t) { channel(t, "X", -0.0); }, "T");
        }, "Transform");
    }));
    recipe.objects.push_back(Model("UserName", [=](ZuMox& m) {
        Block(m, "Channel", [](ZuMox& b) { Text(b, "UserName", "Moving"); }, "Transform");
    }));
    recipe.objects.push_back(Model("ExtraChannel", [=](ZuMox& m) { channel(m, "Extra", 1); }));
    // More writes through take 0's bindings than a trial keeps.
    recipe.objects.push_back(Model("RepeatedChannels", [=](ZuMox& m) {
        for (int i = 0; i < 10; ++i)
            WriteChannels(m, made);
    }));
    recipe.objects.push_back(Model("LayerId", [=](ZuMox& m) {
        Block(m, "Channel", [](ZuMox& b) { Int(b, "LayerID", 2); }, "Transform");
    }));
    return recipe;
}

// Version 6 nodes whose take 0 the block leaves as made.
const char* const kDeferredInVersion6[] = {"Model::Bone",    "Model::Bare",
                                           "Model::Shown",   "Model::Pivoted",
                                           "Model::PlacedMadeChannels", "Model::MadeChannels"};

// Nodes keep their handles and take 0 unmade while the model block needs
// neither; made later they are what a read that made them first has.
TEST(ModelDeferralTest, NodesReadAsTheyReadWithHandlesAndTakeMadeFirst)
{
    for (bool oldLayout : {true, false}) {
        SCOPED_TRACE(oldLayout ? "version 5" : "version 6");
        ScratchDir dir;
        ChannelSources sources;
        ModelFileRecipe recipe = Models(oldLayout, sources);
        ASSERT_FALSE(WriteModelFile(dir, recipe).empty());
        ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
        ZuMoxReaderMox lazy(manager, nullptr);
        EagerReader eager(manager);
        // Both readers share one manager and one file but fill a scene each; nodes are found
        // through the reader that read them, so equal names don't get in the way.
        ZuMoxSceneContainer* scenes[2] = {manager->CreateSceneContainer(), manager->CreateSceneContainer()};
        ZuMoxReaderMox* readers[2] = {&lazy, &eager};
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(readers[i]->FileOpen(dir.Path("models.mox").c_str()));
            ZuStreamOptionsMox* options = ZuStreamOptionsMox::Create();
            EXPECT_TRUE(readers[i]->Read(scenes[i], options)) << readers[i]->GetErrorText();
            options->Destroy();
        }
        ZuMoxNode* bare = lazy.FindModel("Model::Bare");
        ASSERT_NE(bare, nullptr);
        // Asked before NodeState describes the node, because describing it makes the handles and
        // the take and so ends the deferral.
        EXPECT_TRUE(bare->IsDefaultTakeDeferred());
        EXPECT_TRUE(bare->AreCustomPropertiesDeferred());
        // Counts over every model of the recipe, so that the comparison with the list's size also
        // shows that no model outside the list was put off.
        int deferred = 0;
        for (const ObjectRecipe& object : recipe.objects)
            if (ZuMoxNode* node = object.type == "Model" ? lazy.FindModel(object.name.c_str()) : nullptr)
                deferred += node->IsDefaultTakeDeferred();
        if (!oldLayout) {
            // PlacedMadeChannels is in the list although its properties move the node, since its
            // channels say what a new take says. PlacedWithoutChannels is not: with no channel to
            // say otherwise, its property values go to take 0.
            for (const char* name : kDeferredInVersion6)
                EXPECT_TRUE(lazy.FindModel(name)->IsDefaultTakeDeferred()) << name;
            EXPECT_EQ(deferred, int(std::size(kDeferredInVersion6)));
        }
        int compared = 0;
        for (const ObjectRecipe& object : recipe.objects) {
            if (object.type != "Model")
                continue;
            SCOPED_TRACE(object.name);
            ZuMoxNode* read = lazy.FindModel(object.name.c_str());
            ZuMoxNode* madeFirst = eager.FindModel(object.name.c_str());
            ASSERT_NE(read, nullptr);
            ASSERT_NE(madeFirst, nullptr);
            EXPECT_EQ(NodeState(read), NodeState(madeFirst));
            ++compared;
        }
        // Models adds fourteen models to those of the sample, which leaves six from there. A
        // change to either list has to change this number, and the check keeps the loop from
        // passing without comparing anything.
        EXPECT_EQ(compared, 20);
        lazy.FileClose();
        eager.FileClose();
        delete manager;
    }
}

// Nodes that find no room for any channel while filling their own take 0.
class CrampedNode : public ZuMoxNode
{
public:
    using ZuMoxNode::ZuMoxNode;
    void FillDeferredTakeNode(moxsdk_2005_08_beta1::ZuMoxTakeNode* take) override
    {
        // Take 0 is left without channels, while other takes are still filled by the base class.
        if (take != GetDefaultTakeNode())
            ZuMoxNode::FillDeferredTakeNode(take);
    }
};

class CrampedManager : public ZuMoxSdkManager
{
protected:
    // The readers get their nodes through this factory, so the lazy and the eager read both meet a
    // take that fills short.
    ZuMoxNode* NewNode(const char* fullName) override { return new CrampedNode(this, fullName); }
};

// A take 0 filled short of its channels takes the block's channels as a
// read into it does.
TEST(ModelDeferralTest, TakeFilledShortReadsAsTheReadIntoIt)
{
    ScratchDir dir;
    ModelFileRecipe recipe;
    recipe.oldLayout = false;
    recipe.objects.push_back(Model("Placed", PlacedProperties));
    ASSERT_FALSE(WriteModelFile(dir, recipe).empty());
    // Declared before the readers, so it is destroyed after them.
    CrampedManager manager;
    ZuMoxReaderMox lazy(&manager, nullptr);
    EagerReader eager(&manager);
    ZuMoxReaderMox* readers[2] = {&lazy, &eager};
    for (ZuMoxReaderMox* reader : readers) {
        ASSERT_TRUE(reader->FileOpen(dir.Path("models.mox").c_str()));
        ZuStreamOptionsMox* options = ZuStreamOptionsMox::Create();
        EXPECT_TRUE(reader->Read(manager.CreateSceneContainer(), options)) << reader->GetErrorText();
        options->Destroy();
    }
    ZuMoxNode* read = lazy.FindModel("Model::Placed");
    ZuMoxNode* madeFirst = eager.FindModel("Model::Placed");
    ASSERT_TRUE(read && madeFirst);
    EXPECT_EQ(NodeState(read), NodeState(madeFirst));
    lazy.FileClose();
    eager.FileClose();
}

}  // namespace
