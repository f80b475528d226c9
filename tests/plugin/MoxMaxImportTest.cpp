// The import object without a module: its state, the host mirror, the
// prefixing of motion branches and the driver's file-name rules.
#include "base/ZugeMatrixMath.h"
#include "platform/hostsdk/HostFixture.h"
#include "plugin/MoxMaxImport.h"
#include "plugin/MoxMaxModule.h"
#include "plugin/MoxMaxResources.h"
#include "platform/hostsdk/Dialogs.h"
#include "plugin/MoxMaxNode.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/Inspection.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/NodeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

// Adds nothing to HostTest; it gives these tests a suite of their own, and gtest builds a new
// fixture object for each of them.
class MoxMaxImportTest : public HostTest
{
};

TEST_F(MoxMaxImportTest, AFreshImportObjectStartsFromIdentity)
{
    // Several at once and in turn: each frees its manager, scene and adapters.
    for (int round = 0; round < 3; ++round) {
        auto first = std::make_unique<MoxMaxImport>();
        auto second = std::make_unique<MoxMaxImport>();
        for (MoxMaxImport* import : {first.get(), second.get()}) {
            double identity[16];
            ZugeMatrixIdentity(identity);
            // The compare answers 0 for equal matrices, as memcmp does, hence the check against 0.
            EXPECT_EQ(ZugeMatrixCompare(import->GetYUpRotation(), identity, 0), 0);
            EXPECT_EQ(ZugeMatrixCompare(import->GetUnitScaleMatrix(), identity, 0), 0);
            EXPECT_EQ(ZugeMatrixCompare(import->GetStoredConversionMatrix(), identity, 0), 0);
            EXPECT_EQ(import->GetUnitScale(), 1.0);
            EXPECT_EQ(import->GetRootDummyAngles()[0], 0.0);
            EXPECT_EQ(import->GetChosenTake(), 0);
            EXPECT_EQ(import->GetHostNodeCount(), 0);
            ASSERT_TRUE(import->GetScene());
            // With two import objects alive at once, this shows that a scene is tied to the
            // manager of its own import object and not to the other's.
            EXPECT_EQ(import->GetScene()->GetManager(), &import->GetManager());
        }
        ZuMoxNode* node = first->GetManager().CreateNode("Cube");
        ASSERT_TRUE(node);
        // The node hangs under the scene's root, so the first object is destroyed with content in
        // its scene and the second with an empty one.
        first->GetScene()->GetRootNode()->AddChild(node);
        // CreateNode hands back the base type; the cast shows that the import object's manager
        // builds the plug-in's node class behind it.
        EXPECT_TRUE(dynamic_cast<MoxMaxNode*>(node));
    }
}

TEST_F(MoxMaxImportTest, TheAnswersToTheHost)
{
    MoxMaxImport import;
    // The count and the names are separate answers: with the solver option off the count is 1, yet
    // indexes 1 to 4 below still name the motion formats.
    EXPECT_EQ(import.GetExtensionCount(), 1);
    // Indexes outside 1 to 4, negative and far too large ones included, fall back to the scene
    // extension instead of a null string.
    for (int n : {-1, 0, 5, 7, 1000})
        EXPECT_STREQ(import.GetExtension(n), "mox") << n;
    // Index 0 is the scene format, so the motion formats sit one later: index 3 is compared with
    // motion[2], which is asf.
    const char* motion[] = {"bvh", "htr", "asf", "amc"};
    for (int n = 1; n <= 4; ++n)
        EXPECT_STREQ(import.GetExtension(n), motion[n - 1]);
    EXPECT_STREQ(import.GetLongDescription(), "MOX Scene File");
    EXPECT_EQ(import.GetPluginVersion(), 400u);
    sbhost::HostOptions options;
    options.solver = true;
    sbhost::SetOptions(options);
    // The option is read when the count is asked for: this import object was made before the
    // change and now answers 5, the scene format and four motion formats.
    EXPECT_EQ(import.GetExtensionCount(), 5);
    // The options live in the host and not in the import object, so the defaults are put back
    // before the test ends.
    sbhost::SetOptions(sbhost::HostOptions());
}

TEST_F(MoxMaxImportTest, TheModulesStringResource)
{
    ModuleHandle module = sbhost::RegisterModule("scenebridge", GetMoxMaxResources());
    // GetResourceString takes no module argument, so the instance has to be set before the
    // lookups, and the registration has to come first to yield the handle.
    MoxMaxModule::SetInstance(module);
    EXPECT_STREQ(GetResourceString(40256).Buffer(), "Error in MOX import");
    // An identifier without a text gives an empty string and not a null buffer.
    EXPECT_STREQ(GetResourceString(40257).Buffer(), "");
    // The instance is cleared while the module is still registered, so it does not keep a handle
    // to a module that is gone. Lookups after that fall back to the empty string.
    MoxMaxModule::Clear();
    sbhost::UnregisterModule(module);
    EXPECT_STREQ(GetResourceString(40256).Buffer(), "");
}

// Equal, case-only and long host names, in host order, enter the map
// encoded; the mirror goes again.
TEST_F(MoxMaxImportTest, TheHostMirrorFillsTheHostNameMapWithEncodedNames)
{
    // At 300 characters, a name cut to a shorter fixed length on its way into the map would no
    // longer match its key.
    const std::string longName(300, 'a');
    std::string text = "node \"Box\"\nnode \"Box\" parent \"Box\"\nnode \"box\"\nnode \"" + longName +
                       "\"\nnode \"" + longName + "\"\nnode \"Arm::Left\"\n";
    std::string error;
    ASSERT_TRUE(sbhost::LoadHostSceneText(text, "scene", &error)) << error;
    std::vector<HostNode*> hosts = sbhost::AllNodes();
    ASSERT_EQ(hosts.size(), 6u);

    MoxMaxImport import;
    import.GetCreatedNodeMap().Add("Stale", nullptr);
    // Besides filling the host map, the call has to empty the map of created nodes: the Stale pair
    // put in above must not survive it.
    ASSERT_TRUE(import.MirrorHostScene(sbhost::RootNode()));
    MoxMaxNameMap& map = import.GetHostNameMap();
    EXPECT_TRUE(map.IsExact());
    EXPECT_EQ(import.GetCreatedNodeMap().GetCount(), 0);
    // The root node passed in is not counted, so the six scripted nodes give 6.
    EXPECT_EQ(import.GetHostNodeCount(), 6);
    ASSERT_EQ(map.GetCount(), 6);
    // The first holder of a name keeps it. A later equal name gets a suffix, and one that differs
    // only in case takes the earlier spelling plus another suffix: the host named box is found
    // under Box_ncl2_ul1. The colons in Arm::Left pass through unchanged.
    struct
    {
        std::string key;
        HostNode* host;
    } expected[] = {
        {"Box", hosts[0]},
        {"Box_ncl1_1", hosts[1]},
        {"Box_ncl2_ul1", hosts[2]},
        {longName, hosts[3]},
        {longName + "_ncl1_1", hosts[4]},
        {"Arm::Left", hosts[5]},
    };
    std::vector<std::string> keys;
    for (const auto& e : expected) {
        EXPECT_EQ(map.Find(e.key.c_str()), e.host) << e.key.substr(0, 20);
        keys.push_back(e.key);
    }
    // A search that ignored case would answer hosts[0] here.
    EXPECT_EQ(map.Find("box"), nullptr) << "exact comparison";
    // GetAt walks the map in byte order of the keys, the order std::sort gives: Arm::Left, the
    // three Box keys, then the two long ones, since capitals sort before small letters.
    std::sort(keys.begin(), keys.end());
    for (int i = 0; i < map.GetCount(); ++i) {
        const char* key = nullptr;
        map.GetAt(i, &key);
        EXPECT_EQ(std::string(key), keys[std::size_t(i)]);
    }
}

TEST_F(MoxMaxImportTest, FixRootNodeNamePrefixesEveryNodeOfTheBranchOnce)
{
    MoxMaxImport import;
    MoxMaxMoxSdkManager& manager = import.GetManager();
    // The branch mixes names with the prefix, without it and with it in small letters, so one call
    // covers all three cases.
    ZuMoxNode* hips = manager.CreateNode("HTR:Hips");
    ZuMoxNode* spine = manager.CreateNode("Spine");
    ZuMoxNode* neck = manager.CreateNode("HTR:Neck");
    ZuMoxNode* arm = manager.CreateNode("htr:Arm");
    ZuMoxNode* other = manager.CreateNode("Other");
    hips->AddChild(spine);
    spine->AddChild(neck);
    hips->AddChild(arm);
    FixRootNodeName(hips, "HTR");
    // A null root is accepted and changes nothing.
    FixRootNodeName(nullptr, "HTR");
    EXPECT_STREQ(hips->GetName(), "Model::HTR:Hips");
    EXPECT_STREQ(spine->GetName(), "Model::HTR:Spine");
    EXPECT_STREQ(neck->GetName(), "Model::HTR:Neck");
    // The test for an existing prefix minds case: htr: is not HTR:, so the prefix is put in front
    // of it.
    EXPECT_STREQ(arm->GetName(), "Model::HTR:htr:Arm");
    EXPECT_STREQ(other->GetName(), "Model::Other");
    // Only the current name changes; the initial name stays as CreateNode set it.
    EXPECT_STREQ(spine->GetInitialName(), "Model::Spine");
}

// Chains as deep as a small stack allows no recursion per level: the
// prefixing and both host walks use stacks of their own.
TEST_F(MoxMaxImportTest, DeepChainsAreWalkedWithoutRecursion)
{
    // With the 64 KB stack used below, 2500 levels leave about 26 bytes for each, too little for a
    // call per level.
    const int depth = 2500;
    std::string text = "node \"H0\"\n";
    for (int i = 1; i < depth; ++i)
        text += "node \"H" + std::to_string(i) + "\" parent \"H" + std::to_string(i - 1) + "\"\n";
    std::string error;
    ASSERT_TRUE(sbhost::LoadHostSceneText(text, "chain", &error)) << error;

    // RunOnSmallStack passes a single pointer, so everything the walk needs is gathered here. The
    // object itself lives on the test's normal stack, where it is also built and destroyed.
    struct Chain
    {
        MoxMaxImport import;
        ZuMoxNode* top = nullptr;
        ZuMoxNode* last = nullptr;
    } chain;
    chain.top = chain.last = chain.import.GetManager().CreateNode("J0");
    for (int i = 1; i < depth; ++i) {
        ZuMoxNode* child = chain.import.GetManager().CreateNode(("J" + std::to_string(i)).c_str());
        ASSERT_TRUE(child && chain.last->AddChild(child));
        chain.last = child;
    }
    // The lambda captures nothing, which lets it convert to a plain function pointer; its data
    // comes in through the argument.
    auto walk = [](void* data) -> void* {
        auto* c = static_cast<Chain*>(data);
        FixRootNodeName(c->top, "BVH");
        c->import.MirrorHostScene(sbhost::RootNode());
        return nullptr;
    };
    EXPECT_TRUE(scenetest::RunOnSmallStack(64 * 1024, walk, &chain));
    EXPECT_STREQ(chain.top->GetName(), "Model::BVH:J0");
    EXPECT_STREQ(chain.last->GetName(), ("Model::BVH:J" + std::to_string(depth - 1)).c_str());
    EXPECT_EQ(chain.import.GetHostNodeCount(), depth);
    // The deepest host node, H2499, has to be in the map, which shows that the walk reached the
    // end of the chain.
    EXPECT_EQ(chain.import.GetHostNameMap().Find(("H" + std::to_string(depth - 1)).c_str()),
              sbhost::FindNode(("H" + std::to_string(depth - 1)).c_str()));
}

TEST(MoxMaxImportDriverTest, TheMotionChooserBufferSplitsIntoPaths)
{
    // The size is passed apart from the bytes and may exceed them: in the first case it is 2048
    // for 19 bytes, so the double zero has to end the scan.
    auto split = [](const std::string& bytes, int size) {
        std::vector<std::string> out;
        for (const ZuString& name : SplitMotionFileNames(bytes.data(), size))
            out.push_back(name.Buffer());
        return out;
    };
    std::string one("C:\\takes\\walk.amc\0\0", 19);
    EXPECT_EQ(split(one, 2048), std::vector<std::string>{"C:\\takes\\walk.amc"});
    // With several files the first string is the folder and the rest are bare names; the folder
    // and a backslash go in front of each name. A lone string, as above, is already a full path.
    std::string three("C:\\takes\0walk.amc\0run.amc\0jump.amc\0\0", 36);
    EXPECT_EQ(split(three, 2048),
              (std::vector<std::string>{"C:\\takes\\walk.amc", "C:\\takes\\run.amc", "C:\\takes\\jump.amc"}));
    EXPECT_TRUE(split(std::string(2, '\0'), 2048).empty());
    // Filled to the end without a double zero: the cut last name is dropped.
    std::string full = std::string("C:\\f") + '\0';
    while (full.size() < 2048)
        full += std::string("n.amc") + '\0';
    // The folder takes 5 bytes and each name 6, so 340 names end at byte 2045. The cut leaves
    // three bytes of the next name, and the last byte is made a letter so that no zero ends it.
    full.resize(2048);
    full.back() = 'x';
    std::vector<std::string> names = split(full, 2048);
    // Checked with ASSERT because back() on an empty vector is undefined.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.size(), (2048 - 5) / 6);
    EXPECT_EQ(names.back(), "C:\\f\\n.amc");
    EXPECT_TRUE(split("", 0).empty());
}

TEST(MoxMaxImportDriverTest, TheKindComesFromTheExtensionWithoutCase)
{
    // An unknown or empty extension gives false and -1, while a name without one gives false and
    // 0. Only the last dot counts, so scene.mox.bak is unknown, and a dot before a slash or
    // backslash belongs to a folder: take.v2/scene has no extension.
    struct Case
    {
        const char* name;
        bool found;
        int kind;
    } cases[] = {
        {"scene.MOX", true, 0}, {"scene.mox", true, 0},  {"scene.Mox", true, 0},   {"scene", false, 0},
        {"walk.bvh", true, 6},  {"walk.HTR", true, 7},   {"body.asf", true, 9},    {"walk.amc", true, 10},
        {"scene.xyz", false, -1}, {"scene.", false, -1}, {"take.v2/scene", false, 0}, {"a.b\\scene", false, 0},
        {"scene.mox.bak", false, -1},
    };
    for (const Case& c : cases) {
        // 99 is no expected answer, so the check shows that the kind is written even when the
        // result is false.
        int kind = 99;
        EXPECT_EQ(FindExtensionKind(c.name, kind), c.found) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
    }
}

}  // namespace
