/*
 * Keeps each reference and its node's list in step: while m_node is set, the entry at m_slot of
 * that list is this reference.
 */
#include "scene/ZuMoxNodeReference.h"

#include "scene/ZuMoxNode.h"

namespace moxsdk_2005_08_beta1 {

ZuMoxNodeReference::~ZuMoxNodeReference()
{
    Set(nullptr);
}

bool ZuMoxNodeReference::Set(ZuMoxNode* node)
{
    if (node == m_node)
        return true;
    if (m_node) {
        // The last reference takes the freed slot.
        ZuArrayTemplate<ZuMoxNodeReference*>& list = m_node->m_references;
        ZuMoxNodeReference* last = list.RemoveLast();
        // When this was the last entry, removing it was enough; writing it back would index past
        // the end.
        if (last != this) {
            list[m_slot] = last;
            last->m_slot = m_slot;
        }
        m_node = nullptr;
        m_slot = -1;
    }
    if (!node)
        return true;
    int slot = node->m_references.AddDoubling(this);
    if (slot < 0)
        return false;
    m_node = node;
    m_slot = slot;
    return true;
}

void ZuMoxNodeReference::ForgetAll(ZuMoxNode* node)
{
    ZuArrayTemplate<ZuMoxNodeReference*>& list = node->m_references;
    // The entry is removed and cleared before NodeGoing runs, and the count is read again each
    // round.
    while (list.GetCount() > 0) {
        ZuMoxNodeReference* reference = list.RemoveLast();
        reference->m_node = nullptr;
        reference->m_slot = -1;
        reference->NodeGoing(node);
    }
}

} // namespace moxsdk_2005_08_beta1
