#pragma once
// Host Bipeds of the stand-in's character add-on with scene nodes for their
// parts, for the export direction's tests.
#include "platform/hostsdk/HostFixture.h"

#include "platform/hostsdk/Character.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/Interface.h"
#include "plugin/MoxMaxBipedParts.h"
#include "plugin/MoxMaxMoxSdkManager.h"
#include "plugin/MoxMaxNode.h"

#include <map>
#include <string>

class BipedTest : public HostTest
{
protected:
    void SetUp() override
    {
        sbhost::HostOptions options;
        options.characterAddon = true;
        Fresh(options);
    }
    void TearDown() override
    {
        mManager.DestroyAllObjects();
        HostTest::TearDown();
    }

    // The host-scene text, then a scene node for every host node, in the
    // host's tree below a scene root of their own.
    void Scene(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(sbhost::LoadHostSceneText(text, "biped", &error)) << error;
        mRoot = mManager.CreateNodeForHost("SceneRoot", nullptr);
        for (HostNode* host : sbhost::AllNodes()) {
            moxsdk_2005_08_beta1::MoxMaxNode* node = mManager.CreateNodeForHost(host->GetName(), host);
            HostNode* parent = host->GetParentNode();
            auto above = parent ? mNodes.find(parent->GetName()) : mNodes.end();
            (above == mNodes.end() ? static_cast<moxsdk_2005_08_beta1::ZuMoxNode*>(mRoot) : above->second)
                ->AddChild(node);
            mNodes[host->GetName()] = node;
        }
    }
    moxsdk_2005_08_beta1::MoxMaxNode* Node(const std::string& name) { return mNodes.at(name); }

    // The record the core fills for the root, owned by the root's node and
    // shared by the other nodes named.
    BipedStructure* Record(const std::string& root, std::initializer_list<const char*> parts = {})
    {
        auto* record = new BipedStructure;
        BipedCore* core = moxsdk_2005_08_beta1::GetBipedCore();
        EXPECT_TRUE(core && core->FillStructure(sbhost::FindNode(root.c_str()), record, GetCOREInterface()));
        Node(root)->SetBipedRecord(record, true);
        for (const char* part : parts)
            Node(part)->SetBipedRecord(record, false);
        return record;
    }

    moxsdk_2005_08_beta1::MoxMaxMoxSdkManager mManager{moxsdk_2005_08_beta1::MoxMaxMoxSdkManager::eEncode};
    moxsdk_2005_08_beta1::MoxMaxNode* mRoot = nullptr;
    std::map<std::string, moxsdk_2005_08_beta1::MoxMaxNode*> mNodes;
};
