/*
 * Checks which parents and property links come out of the connection records of a scene file. Each
 * test writes a file with such records and no models of its own, and a reader whose object step is
 * replaced by a hook makes the nodes the records name. The fixture's Read writes, opens and reads
 * in that order and hands the reader back, because nodes are looked up by name through it. Some
 * records are passed over with the error code still at -1, while one that would close a cycle sets
 * the corrupted code.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MoxHookReader.h"
#include "MoxReaderFixture.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "objects/ZuObject.h"
#include "objects/ZuProperty.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeProperties.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

namespace {

using namespace moxtest;
namespace fmt = moxsdk_2005_08_beta1;
using fmt::ZuMoxNode;
using fmt::ZuMoxSceneContainer;
using fmt::ZuMoxSdkManager;
using fmt::ZuStreamOptionsMox;

using Connect = std::vector<std::string>;

// Nodes made and registered as the object readers do, none of them in the
// tree yet.
class ConnectionReader : public HookReader
{
public:
    // Both hooks capture this, so the reader has to stay at one address once built; the tests hold
    // it by unique_ptr or as a plain local.
    ConnectionReader(ZuMoxSdkManager* manager, std::vector<std::string> names) : HookReader(manager)
    {
        // The names are copied into the hook, which runs during a later Read, when the
        // constructor's parameter is gone. Clearing first means a second Read lists its own nodes
        // only.
        objects = [this, names](HookReader& self, ZuMoxSceneContainer*) {
            this->nodes.clear();
            for (const std::string& name : names) {
                ZuMoxNode* node = self.Manager()->CreateNode(name.c_str());
                // The node is made under its bare name, "A", while records and lookups use
                // "Model::A".
                self.RegisterModel(node);
                this->nodes.push_back(node);
            }
        };
        // Between objects and connections, as a step there could.
        beforeMerges = [this](HookReader& self) {
            // The victim is the last name given to the constructor. Its pointer leaves the list
            // too, since it would dangle after DestroyNode.
            if (destroyLastUnforgotten && !this->nodes.empty()) {
                self.Manager()->DestroyNode(this->nodes.back(), true);
                this->nodes.pop_back();
            }
        };
    }
    // In the order of the names given, so nodes[0] is the first name; refilled by each read.
    std::vector<ZuMoxNode*> nodes;
    // Destroyed behind the maps' back once made: its names stay.
    bool destroyLastUnforgotten = false;
};

class ConnectionsTest : public ::testing::Test
{
protected:
    ConnectionsTest() : manager(ZuMoxSdkManager::Create()), scene(manager->CreateSceneContainer()) {}
    ~ConnectionsTest() override { delete manager; }

    // The checks here are EXPECT because an ASSERT cannot be used in a function that returns a
    // value; the reader is returned even after a failure.
    std::unique_ptr<ConnectionReader> Read(const std::vector<Connect>& connects,
                                           const std::vector<std::string>& names = {"A", "B", "C"},
                                           bool destroyLast = false)
    {
        SceneRecipe recipe;
        recipe.models = {};
        recipe.connects = connects;
        EXPECT_FALSE(WriteSceneFile(dir, recipe).empty());
        auto reader = std::make_unique<ConnectionReader>(manager, names);
        // Must be set before Read, since the hook looks at it while the read runs.
        reader->destroyLastUnforgotten = destroyLast;
        EXPECT_TRUE(reader->FileOpen(dir.Path("scene.mox").c_str()));
        Options options = NewOptions();
        // Success is expected for refused records too: the cycle test goes through here and finds
        // its error in the code, not in the result.
        EXPECT_TRUE(reader->Read(scene, options.get())) << reader->GetErrorText();
        return reader;
    }
    ZuMoxNode* Node(ConnectionReader& reader, const char* name) { return reader.FindModel(name); }

    ScratchDir dir;
    // Stays above scene: members are initialised in this order, and scene is created from manager.
    ZuMoxSdkManager* manager;
    ZuMoxSceneContainer* scene;
};

TEST_F(ConnectionsTest, ObjectsBelowObjectsOnceAndTheSceneReachesTheRoot)
{
    // B is put below A twice. For C, the records with an unknown parent, missing fields, an
    // unknown type or a lower-case type leave it alone, and the last one puts it below B.
    std::unique_ptr<ConnectionReader> reader = Read({
        {"OO", "Model::A", "Model::Scene"},
        {"OO", "Model::B", "Model::A"},
        {"OO", "Model::B", "Model::A"},
        {"OO", "Model::C", "Model::Nowhere"},
        {"OO", "Model::C"},
        {"OO"},
        {"XX", "Model::C", "Model::A"},
        {"oo", "Model::C", "Model::A"},
        {"OO", "Model::C", "Model::B"},
    });
    ZuMoxNode* a = Node(*reader, "Model::A");
    ZuMoxNode* b = Node(*reader, "Model::B");
    ZuMoxNode* c = Node(*reader, "Model::C");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->GetParent(), scene->GetRootNode());
    EXPECT_EQ(b->GetParent(), a);
    // One, not two: the repeated record adds no second child.
    EXPECT_EQ(a->GetChildCount(), 1);
    EXPECT_EQ(c->GetParent(), b);
    EXPECT_EQ(reader->GetErrorCode(), -1);
}

TEST_F(ConnectionsTest, PropertiesAsSourcesAndDestinations)
{
    // In an OP record the property name follows the destination object; in a PO record it follows
    // the source object.
    std::unique_ptr<ConnectionReader> reader = Read({
        {"OP", "Model::A", "Model::B", "RotationOffset"},
        {"OP", "Model::A", "Model::B", "NoSuchProperty"},
        {"OP", "Model::A", "Model::B", "rotationoffset"},
        {"PO", "Model::C", "ScalingOffset", "Model::B"},
        {"PO", "Model::C", "ScalingOffset", "Model::B"},
        {"PO", "Model::C", "NoSuchProperty", "Model::A"},
        {"PO", "Model::Nowhere", "ScalingOffset", "Model::A"},
    });
    ZuMoxNode* a = Node(*reader, "Model::A");
    ZuMoxNode* b = Node(*reader, "Model::B");
    ZuMoxNode* c = Node(*reader, "Model::C");
    ASSERT_TRUE(a && b && c);
    ZuProperty* offset = b->GetProperties()->FindProperty("RotationOffset");
    ASSERT_NE(offset, nullptr);
    EXPECT_TRUE(offset->IsConnectedSrc(a->GetProperties()));
    EXPECT_EQ(offset->GetSrcCount(), 1);
    ZuProperty* scaling = c->GetProperties()->FindProperty("ScalingOffset");
    ASSERT_NE(scaling, nullptr);
    EXPECT_TRUE(b->GetProperties()->IsConnectedSrc(scaling));
    EXPECT_EQ(scaling->GetDstCount(), 1);
    // Both records aimed at A name something that does not exist, a property in one and an object
    // in the other, so A gains no source.
    EXPECT_EQ(a->GetProperties()->GetSrcCount(), 0);
}

TEST_F(ConnectionsTest, ACycleIsRefused)
{
    struct Case
    {
        const char* label;
        // The first two records build the chain A, B, C from the top down; the third then tries to
        // put A below C, below itself or below B.
        std::vector<Connect> connects;
    } cases[] = {
        {"connect-cycle", {{"OO", "Model::B", "Model::A"}, {"OO", "Model::C", "Model::B"}, {"OO", "Model::A", "Model::C"}}},
        {"below itself", {{"OO", "Model::B", "Model::A"}, {"OO", "Model::C", "Model::B"}, {"OO", "Model::A", "Model::A"}}},
        {"below its child", {{"OO", "Model::B", "Model::A"}, {"OO", "Model::C", "Model::B"}, {"OO", "Model::A", "Model::B"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<ConnectionReader> reader = Read(c.connects);
        ZuMoxNode* a = Node(*reader, "Model::A");
        ZuMoxNode* b = Node(*reader, "Model::B");
        ZuMoxNode* cc = Node(*reader, "Model::C");
        ASSERT_TRUE(a && b && cc);
        // No record ties A to the scene, so once the third is refused A has no parent at all.
        EXPECT_EQ(a->GetParent(), nullptr);
        EXPECT_EQ(b->GetParent(), a);
        EXPECT_EQ(cc->GetParent(), b);
        EXPECT_EQ(reader->GetErrorCode(), fmt::ZuMoxReader::eFileCorrupted);
        // Walks end.
        int below = 0;
        for (ZuMoxNode* node = cc; node; node = node->GetParent())
            ++below;
        // C, B and A, after which the null parent of A ends the loop.
        EXPECT_EQ(below, 3);
    }
}

TEST_F(ConnectionsTest, ANameOfADestroyedObjectConnectsNothing)
{
    // "Gone" comes last so that it is the node destroyed. It is used once as child and once as
    // parent, and the third record shows that later ones still connect.
    std::unique_ptr<ConnectionReader> reader =
        Read({{"OO", "Model::Gone", "Model::A"}, {"OO", "Model::A", "Model::Gone"}, {"OO", "Model::B", "Model::A"}},
             {"A", "B", "Gone"}, true);
    ZuMoxNode* a = Node(*reader, "Model::A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetChildCount(), 1);
    EXPECT_EQ(a->GetParent(), nullptr);
}

TEST_F(ConnectionsTest, ASecondReadOfTheSameOpenFileConnectsItsOwnNodes)
{
    SCOPED_TRACE("second-read-same-open-file");
    SceneRecipe recipe;
    recipe.models = {};
    recipe.connects = {{"OO", "Model::B", "Model::A"}, {"OO", "Model::A", "Model::Scene"}};
    ASSERT_FALSE(WriteSceneFile(dir, recipe).empty());
    // Built directly because the fixture's Read makes a new reader each time, and here one open
    // file is read twice.
    ConnectionReader reader(manager, {"A", "B"});
    ASSERT_TRUE(reader.FileOpen(dir.Path("scene.mox").c_str()));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Options options = NewOptions();
        ASSERT_TRUE(reader.Read(scene, options.get()));
        ASSERT_EQ(reader.nodes.size(), 2u);
        // The second pass registers new nodes under names already in use, and the records have to
        // reach these and not the nodes of the first pass.
        EXPECT_EQ(reader.nodes[1]->GetParent(), reader.nodes[0]);
        EXPECT_EQ(reader.nodes[0]->GetParent(), scene->GetRootNode());
    }
}

}  // namespace
