/*
 * Runs the import steps over a small scene that the test builds in code. StepsTest resets the host
 * and the options, then creates the import object; tests add scene nodes with Add, describe
 * existing host nodes as text with Host, start the steps with Run and then look at the host
 * through Node, Parent and Details. Options have to be changed before Run. The host state and the
 * options live outside the fixture, which is why SetUp puts them back to known values.
 */
#pragma once
// The import steps in process over scenes built by hand: an import object
// whose host interfaces are the stand-in's, the options in a registry kept
// in memory, and the host scene inspected directly.
#include "StandInImport.h"
#include "plugin/MoxMaxAnimationConverter.h"
#include "plugin/MoxMaxImport.h"
#include "plugin/MoxMaxNode.h"
#include "plugin/MoxMaxUserParams.h"
#include "plugin/ZuMoxWarning.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Inspection.h"
#include "platform/hostsdk/Interface.h"
#include "platform/registry/Registry.h"
#include "rigging/ZuMoxCamera.h"
#include "geometry/ZuMoxMesh.h"
#include "rigging/ZuMoxLight.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSkeleton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace stepstest {

using namespace moxsdk_2005_08_beta1;

// The using declarations make the two inherited members public, so that tests can read and set
// them directly.
class StepsImport : public StandInImport
{
public:
    using MoxMaxImport::m_boneNodes;
    using MoxMaxImport::m_suppressPrompts;
};

class StepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Store, host and options are put in a known state before the import object exists.
        sbreg::UseStoreFile(nullptr);
        sbhost::Reset();
        sbhost::SetOptions(sbhost::HostOptions());
        MoxMaxUserParams& params = GetUserParams();
        params.ResetImportDefaults();
        params.SetLoadMode(eLoadCreate);
        params.SetBool(eParamImportZUPRotation, false);
        import = std::make_unique<StepsImport>();
    }
    void TearDown() override
    {
        import.reset();
        // The import object is released first, while the host it worked on is still as it was.
        sbhost::Reset();
    }

    // Without a parent the node goes under the scene's root; without an attribute it stays a bare
    // node, which some tests rely on.
    ZuMoxNode* Add(const char* name, ZuMoxNodeAttribute* attribute = nullptr, ZuMoxNode* parent = nullptr)
    {
        ZuMoxNode* node = import->GetManager().CreateNode(name);
        if (attribute)
            node->SetNodeAttribute(attribute);
        (parent ? parent : import->GetScene()->GetRootNode())->AddChild(node);
        return node;
    }
    ZuMoxSkeleton* Skeleton(int type)
    {
        ZuMoxSkeleton* skeleton = import->GetManager().CreateSkeleton();
        skeleton->SetSkeletonType(type);
        return skeleton;
    }
    ZuMoxLight* Light(ZuMoxLight::ELightType type)
    {
        ZuMoxLight* light = import->GetManager().CreateLight();
        light->SetLightType(type);
        return light;
    }
    bool Host(const std::string& text)
    {
        // A text that does not load fails the test with the loader's own message, and the result
        // lets the caller stop as well.
        std::string error;
        bool ok = sbhost::LoadHostSceneText(text, "host", &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    bool Run()
    {
        bool ok = import->RunSteps();
        // Faults count as a failure even where RunSteps reports success, so a test needs no check
        // of its own for them.
        EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
        return ok;
    }
    static HostNode* Node(const char* name) { return sbhost::FindNode(name); }
    static std::string Parent(const char* name)
    {
        HostNode* node = Node(name);
        HostNode* parent = node ? node->GetParentNode() : nullptr;
        // The words keep four cases apart: no such node, a node without a parent, a child of the
        // root, and otherwise the parent's name.
        return !node ? "missing" : !parent ? "none" : parent->IsRootNode() ? "root" : parent->GetName();
    }
    std::vector<std::string> Details(int code) const
    {
        std::vector<std::string> details;
        // With no entry for the code the loop does not start, and the result is an empty list.
        ZuMoxUserNotificationEntry* entry = import->Warning()->GetEntry(code);
        for (int i = 0; entry && i < entry->GetDetailCount(); ++i)
            details.push_back(entry->GetDetail(i).Buffer());
        return details;
    }

    std::unique_ptr<StepsImport> import;
};

}  // namespace stepstest
