#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"
#include "base/ZuStringList.h"

#include <initializer_list>

class ZuObject;
class ZuProperty;

namespace moxsdk_2005_08_beta1 {

class ZuMoxSdkManager;
class ZuMoxTakeNode;
class ZuMoxTakeNodeContainer;

// What a scene node is: the base of every node attribute. While attached
// it keeps the node and has given each of the node's takes its channels;
// later takes get them by copying take 0. The node does not own its
// attribute: the manager that made it does.
class ZuMoxNodeAttribute
{
public:
    enum EAttributeType : int
    {
        eUnidentified = 0,
        eNull = 1,
        eMarker = 2,
        eSkeleton = 3,
        eMesh = 4,
        eNurb = 5,
        ePatch = 6,
        eCamera = 7,
        eCameraSwitcher = 8,
        eLight = 9,
        eOpticalReference = 10,
    };

    explicit ZuMoxNodeAttribute(ZuMoxSdkManager* manager) : m_node(nullptr), m_manager(manager) {}
    ZuMoxNodeAttribute(const ZuMoxNodeAttribute&) = delete;
    ZuMoxNodeAttribute& operator=(const ZuMoxNodeAttribute&) = delete;

    virtual int GetAttributeType() const = 0;
    virtual ~ZuMoxNodeAttribute() = default;
    // Stores the node, then gives each of its takes, in order, the channels.
    virtual void ConnectToNode(ZuMoxTakeNodeContainer* node);
    // When attached, takes the channels out of each take, then forgets the node.
    virtual void DisconnectFromNode();
    virtual void AddTakeChannels(ZuMoxTakeNode* take);
    virtual void RemoveTakeChannels(ZuMoxTakeNode* take);
    // Appends the attribute's properties.
    virtual void FillPropertyList(ZuArrayTemplate<ZuProperty*>& list);
    virtual ZuString GetTypeName() const;
    virtual ZuStringList GetTypeNames() const;

    ZuMoxTakeNodeContainer* GetNode() const { return m_node; }
    ZuMoxSdkManager* GetManager() const { return m_manager; }

protected:
    // The holder's properties, in their order.
    static void AppendProperties(ZuObject* holder, ZuArrayTemplate<ZuProperty*>& list);
    static ZuStringList MakeTypeNames(std::initializer_list<const char*> names);

private:
    friend class ZuMoxSdkManager;

    // Node and attribute forget each other without touching the takes: the
    // manager's teardown deletes the nodes next.
    void ForgetNode() { m_node = nullptr; }

    ZuMoxTakeNodeContainer* m_node;
    ZuMoxSdkManager* m_manager;
};

} // namespace moxsdk_2005_08_beta1
