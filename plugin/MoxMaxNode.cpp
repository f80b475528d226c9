/*
 * Ties a scene node to its host node and keeps the manager's index informed of it. SetImportNode
 * goes through SetHostNode, so the index also learns of host nodes that arrive by a handle.
 */
#include "plugin/MoxMaxNode.h"

#include "plugin/MoxMaxMoxSdkManager.h"
#include "platform/hostsdk/Character.h"
#include "platform/hostsdk/Interface.h"

namespace moxsdk_2005_08_beta1 {

MoxMaxNode::MoxMaxNode(MoxMaxMoxSdkManager* manager, const char* name)
    : ZuMoxNode(manager, name), m_owner(manager), m_sequence(manager ? manager->NextNodeSequence() : 0)
{
}

MoxMaxNode::~MoxMaxNode()
{
    // The index holds raw pointers, so the node must leave it before it dies; the manager has to
    // outlive its nodes.
    if (m_owner && m_hostNode)
        m_owner->HostNodeChanged(this, m_hostNode, nullptr);
    if (m_ownsBipedRecord)
        delete m_bipedRecord;
}

HostNode* MoxMaxNode::SetHostNode(HostNode* node)
{
    HostNode* previous = m_hostNode;
    m_hostNode = node;
    if (m_owner && previous != node)
        m_owner->HostNodeChanged(this, previous, node);
    return previous;
}

ImportNodeHandle* MoxMaxNode::SetImportNode(ImportNodeHandle* handle)
{
    ImportNodeHandle* previous = m_importNode;
    m_importNode = handle;
    if (handle)
        SetHostNode(handle->GetHostNode());
    return previous;
}

void MoxMaxNode::SetBipedRecord(BipedStructure* record, bool owned)
{
    // Setting the stored record again frees nothing and just changes who owns it.
    if (record != m_bipedRecord && m_ownsBipedRecord)
        delete m_bipedRecord;
    m_bipedRecord = record;
    m_ownsBipedRecord = owned;
}

}  // namespace moxsdk_2005_08_beta1
