#pragma once

#include "SceneFixture.h"
#include "SmallStack.h"
#include "objects/ZuPlugFilter.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeProperties.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxSkeleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A manager whose nodes the tests build trees of, for the tests of nodes,
// scene contents and finders.
namespace scenetest {

// A holder that answers its owner, for objects of kinds of later folders.
class OwnedHolder : public ZuMoxPropertyHandler
{
public:
    explicit OwnedHolder(ZuMoxTakeNodeContainer* owner) : m_owner(owner) {}
    void OnCustomPropertyChanged(ZuMoxCustomProperty*) override {}
    ZuMoxTakeNodeContainer* GetTakeNodeContainer() override { return m_owner; }

    ZuMoxTakeNodeContainer* m_owner;

protected:
    ~OwnedHolder() override = default;
};

// A scene object with a holder of the class (an OwnedHolder); kind is a
// deformer's kind.
template <class Holder>
class Listed : public ZuMoxTakeNodeContainer
{
public:
    Listed(const char* name, int kind = 0)
        : ZuMoxTakeNodeContainer(nullptr, name, &m_error), m_kind(kind), m_holder(new Holder(this))
    {
    }
    ~Listed() override
    {
        ReleaseTakeNodes();
        m_holder->Destroy();
    }
    int GetObjectType() const override { return eMoxObjectGeneric; }
    ZuMoxPropertyHandler* GetPropertyHandler() const override { return m_holder; }
    void InitTakeNode(ZuMoxTakeNode*) override {}
    ZuMoxCustomProperty* CreateCustomProperty(ZuProperty*) override { return nullptr; }

    ZuError m_error;
    int m_kind;
    Holder* m_holder;
};

// What makes plugs once per process: the classes and filters the nodes use.
struct NodeClasses
{
    NodeClasses()
    {
        ZuMoxNodeProperties::ClassId();
        ZuPropertyObjectList::ClassId();
        ZuClassIdFilter::ClassId();
        ZuMoxNullProperties::ClassId();
        ZuMoxSkeletonProperties::ClassId();
        GetClassIdFilter(ZuMoxNodeProperties::ClassId());
        // A scene made and destroyed registers what every scene makes,
        // the classes of later folders' objects among it.
        if (ZuMoxSdkManager* manager = ZuMoxSdkManager::Create()) {
            manager->CreateSceneContainer();
            delete manager;
        }
    }
};

class NodeTest : public NodeClasses, public SceneTest
{
protected:
    NodeTest() : m_manager(ZuMoxSdkManager::Create()) {}
    ~NodeTest() override { delete m_manager; }

    ZuMoxNode* Node(const char* name) { return m_manager->CreateNode(name); }
    // Nodes named after the texts, each a child of the one before.
    std::vector<ZuMoxNode*> Chain(std::initializer_list<const char*> names)
    {
        std::vector<ZuMoxNode*> nodes;
        for (const char* name : names) {
            nodes.push_back(Node(name));
            if (nodes.size() > 1) {
                EXPECT_TRUE(nodes[nodes.size() - 2]->AddChild(nodes.back()));
            }
        }
        return nodes;
    }

    ZuMoxSdkManager* m_manager;
};

inline std::vector<std::string> NamesOf(const ZuArrayTemplate<ZuMoxNode*>& nodes)
{
    std::vector<std::string> names;
    for (int i = 0; i < nodes.GetCount(); ++i)
        names.push_back(nodes[i]->GetName());
    return names;
}

inline std::vector<std::string> ChildNames(const ZuMoxNode* node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node->GetChildCount(); ++i)
        names.push_back(node->GetChild(i)->GetName());
    return names;
}

// The nodes of a content in list order.
inline std::vector<std::string> ContentNames(ZuMoxSceneContent& content)
{
    std::vector<std::string> names;
    for (int i = 0; i < content.GetNodeCount(); ++i)
        names.push_back(content.GetNode(i)->GetName());
    return names;
}

inline void ExpectVector(const ZugeTVector& v, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(v[0], x);
    EXPECT_DOUBLE_EQ(v[1], y);
    EXPECT_DOUBLE_EQ(v[2], z);
}

} // namespace scenetest
