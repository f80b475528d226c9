/*
 * Joins an attribute to its node by running two virtual hooks over the node's takes: connecting
 * adds channels take by take, disconnecting removes them the same way. The hooks, the property
 * list and the type names do nothing or come back empty in this base, for a derived kind to
 * override.
 */
#include "scene/ZuMoxNodeAttribute.h"

#include "objects/ZuObject.h"
#include "scene/ZuMoxTakeNodeContainer.h"

namespace moxsdk_2005_08_beta1 {

void ZuMoxNodeAttribute::ConnectToNode(ZuMoxTakeNodeContainer* node)
{
    // Set before the loop, so an AddTakeChannels override can already call GetNode(); a null node
    // just clears it.
    m_node = node;
    if (!node)
        return;
    for (int i = 0; i < node->GetTakeNodeCount(); ++i)
        if (ZuMoxTakeNode* take = node->GetTakeNode(i))
            AddTakeChannels(take);
}

void ZuMoxNodeAttribute::DisconnectFromNode()
{
    if (!m_node)
        return;
    for (int i = 0; i < m_node->GetTakeNodeCount(); ++i)
        if (ZuMoxTakeNode* take = m_node->GetTakeNode(i))
            RemoveTakeChannels(take);
    // Cleared last, because the loop above reads the takes through it.
    m_node = nullptr;
}

void ZuMoxNodeAttribute::AddTakeChannels(ZuMoxTakeNode*)
{
}

void ZuMoxNodeAttribute::RemoveTakeChannels(ZuMoxTakeNode*)
{
}

void ZuMoxNodeAttribute::FillPropertyList(ZuArrayTemplate<ZuProperty*>&)
{
}

ZuString ZuMoxNodeAttribute::GetTypeName() const
{
    return ZuString("");
}

ZuStringList ZuMoxNodeAttribute::GetTypeNames() const
{
    return ZuStringList();
}

ZuStringList ZuMoxNodeAttribute::MakeTypeNames(std::initializer_list<const char*> names)
{
    ZuStringList list;
    for (const char* name : names)
        list.Add(name);
    return list;
}

void ZuMoxNodeAttribute::AppendProperties(ZuObject* holder, ZuArrayTemplate<ZuProperty*>& list)
{
    if (!holder)
        return;
    for (int i = 0; i < holder->GetPropertyCount(); ++i)
        list.Add(holder->GetProperty(i));
}

} // namespace moxsdk_2005_08_beta1
