// The plug-in's manager and the host adapters its factories make.
#include "platform/hostsdk/HostFixture.h"
#include "plugin/MoxMaxMaterial.h"
#include "plugin/MoxMaxMesh.h"
#include "plugin/MoxMaxMoxSdkManager.h"
#include "plugin/MoxMaxNode.h"
#include "plugin/MoxMaxTexture.h"
#include "platform/hostsdk/Character.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/Inspection.h"
#include "platform/hostsdk/Interface.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

// Gives the tests host nodes to link to, loaded from a generated scene text.
class MoxMaxMoxSdkManagerTest : public HostTest
{
protected:

    std::vector<HostNode*> HostNodes(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "node \"H" + std::to_string(i) + "\"\n";
        std::string error;
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a vector; the caller checks the size instead.
        EXPECT_TRUE(sbhost::LoadHostSceneText(text, "scene", &error)) << error;
        return sbhost::AllNodes();
    }
};

TEST_F(MoxMaxMoxSdkManagerTest, TheFactoriesMakeTheHostAwareClasses)
{
    MoxMaxMoxSdkManager manager(MoxMaxMoxSdkManager::eDecode);
    EXPECT_TRUE(dynamic_cast<MoxMaxNode*>(manager.CreateNode("Cube")));
    EXPECT_TRUE(manager.CreateMoxMaxMesh());
    // The base factory CreateMesh must lead to the plug-in's class too, since code that knows only
    // the base manager calls that one.
    EXPECT_TRUE(dynamic_cast<MoxMaxMesh*>(manager.CreateMesh()));
    MoxMaxMaterial* material = manager.CreateMoxMaxMaterial("Steel");
    ASSERT_TRUE(material);
    // The cache's pairs belong to the material.
    material->m_textureCache.Add(new MoxMaxTextureMaterial{nullptr, nullptr});
    material->m_textureCache.Add(new MoxMaxTextureMaterial{nullptr, nullptr});
    MoxMaxTexture* texture = manager.CreateMoxMaxTexture("Grain");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetHostTexture(), nullptr);
    // Nodes from the factory are also entered in the base manager: the first one is at index 0 and
    // is found by its name with the Model:: prefix.
    EXPECT_EQ(manager.FindNode("Model::Cube", 0), manager.GetNode(0));
}

TEST_F(MoxMaxMoxSdkManagerTest, ANodeWithoutHostNodeAnswersNullAndNoImportNode)
{
    MoxMaxMoxSdkManager manager(MoxMaxMoxSdkManager::eDecode);
    // The static_cast relies on CreateNode making a MoxMaxNode, which the factory test above
    // checks with a dynamic_cast.
    auto* node = static_cast<MoxMaxNode*>(manager.CreateNode("Cube"));
    EXPECT_EQ(node->GetHostNode(), nullptr);
    EXPECT_FALSE(node->HasImportNode());
    EXPECT_FALSE(node->IsConvertedSurface());
    EXPECT_FALSE(node->IsBipedDriven());

    ImportInterface importInterface;
    ImportNodeHandle* handle = importInterface.CreateNode();
    // SetImportNode returns the handle it replaces: null on this first call, and the same handle
    // when it is set to null below.
    EXPECT_EQ(node->SetImportNode(handle), nullptr);
    EXPECT_TRUE(node->HasImportNode());
    EXPECT_EQ(node->GetHostNode(), handle->GetHostNode());
    // Setting the handle also brings in its host node, and the manager's search has to see that
    // without a separate SetHostNode.
    EXPECT_EQ(manager.FindNodeByHostNode(handle->GetHostNode()), node);
    EXPECT_EQ(node->SetImportNode(nullptr), handle);
    EXPECT_EQ(node->GetHostNode(), handle->GetHostNode()) << "a null handle leaves the host node";
}

TEST_F(MoxMaxMoxSdkManagerTest, BipedRecordsAreFreedOnlyWhenOwnedAndReplaced)
{
    MoxMaxMoxSdkManager manager(MoxMaxMoxSdkManager::eDecode);
    auto* node = static_cast<MoxMaxNode*>(manager.CreateNode("Pelvis"));
    auto* owned = new BipedStructure;
    owned->header.legLinks = 3;
    node->SetBipedRecord(owned, true);
    node->SetBipedRecord(owned, true);  // the same record stays alive
    EXPECT_EQ(node->GetBipedRecord(), owned);
    EXPECT_EQ(owned->header.legLinks, 3);
    // This record is on the stack, so it must be passed as not owned; deleting it would be
    // undefined behaviour.
    BipedStructure shared;
    shared.header.fingerLinks = 3;
    node->SetBipedRecord(&shared, false);  // the owned one goes
    node->SetBipedRecord(nullptr, false);  // a record not owned stays
    EXPECT_EQ(shared.header.fingerLinks, 3);
    // Owned at the end: it goes with the node.
    node->SetBipedRecord(new BipedStructure, true);
    EXPECT_TRUE(node->OwnsBipedRecord());
    // The node pointer is dead after this call, so ownership is checked before it.
    EXPECT_TRUE(manager.DestroyNode(node, false));
}

// The index answers what a walk of the node list in order would.
TEST_F(MoxMaxMoxSdkManagerTest, FindNodeByHostNodeEqualsALinearSearch)
{
    // Six hosts for many nodes make sharing common, so the search often has to pick the first of
    // several matches in list order.
    std::vector<HostNode*> hosts = HostNodes(6);
    ASSERT_EQ(hosts.size(), 6u);
    MoxMaxMoxSdkManager manager(MoxMaxMoxSdkManager::eEncode);
    // The fixed seed repeats the same sequence on each run, so a failing step number can be
    // reproduced.
    std::mt19937 random(7);
    // The reference answer: the first node in list order that holds the host, or null.
    auto linear = [&](HostNode* host) -> MoxMaxNode* {
        for (int i = 0; i < manager.GetNodeCount(); ++i) {
            auto* node = static_cast<MoxMaxNode*>(manager.GetNode(i));
            if (node->GetHostNode() == host)
                return node;
        }
        return nullptr;
    };
    for (int step = 0; step < 2000; ++step) {
        int action = int(random() % 4);
        // Fewer than three nodes force a creation, so the modulo by the node count below never
        // divides by zero. Action 3 changes nothing and just repeats the checks.
        if (action == 0 || manager.GetNodeCount() < 3) {
            manager.CreateNodeForHost(("N" + std::to_string(step)).c_str(), hosts[random() % hosts.size()]);
        } else if (action == 1) {
            auto* node = static_cast<MoxMaxNode*>(manager.GetNode(int(random() % manager.GetNodeCount())));
            // About one change in five takes the host away, so entries must also leave the index
            // while their node lives on.
            node->SetHostNode(random() % 5 == 0 ? nullptr : hosts[random() % hosts.size()]);
        } else if (action == 2) {
            manager.DestroyNode(manager.GetNode(int(random() % manager.GetNodeCount())), false);
        }
        // All hosts are checked after each step, not just the one touched, because a change can
        // expose another node as the first match for the old host.
        for (HostNode* host : hosts)
            ASSERT_EQ(manager.FindNodeByHostNode(host), linear(host)) << "step " << step;
    }
    // Nodes without a host may be in the list, and the linear search would return one of them for
    // null; the manager answers null.
    EXPECT_EQ(manager.FindNodeByHostNode(nullptr), nullptr);
}

}  // namespace
