#pragma once

#include "platform/hostsdk/HostNode.h"

#include <type_traits>
#include <utility>
#include <vector>

namespace moxsdk_2005_08_beta1 {

// visit (node) for every node below the host node, depth first, a node
// before its children and children in order, with a stack of its own: host
// trees can be of any depth. The walk stops when visit answers false.
template <class Visit>
void WalkHostChildren(HostNode* hostNode, Visit visit)
{
    if (!hostNode)
        return;
    std::vector<std::pair<HostNode*, int>> stack{{hostNode, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next >= node->NumberOfChildren()) {
            stack.pop_back();
            continue;
        }
        HostNode* child = node->GetChildNode(next++);
        if (!child)
            continue;
        if constexpr (std::is_same_v<decltype(visit(child)), bool>) {
            if (!visit(child))
                return;
        } else {
            visit(child);
        }
        stack.emplace_back(child, 0);
    }
}

// The same over the host node itself first.
template <class Visit>
void WalkHostSubtree(HostNode* hostNode, Visit visit)
{
    if (!hostNode)
        return;
    if constexpr (std::is_same_v<decltype(visit(hostNode)), bool>) {
        if (!visit(hostNode))
            return;
    } else {
        visit(hostNode);
    }
    WalkHostChildren(hostNode, visit);
}

}  // namespace moxsdk_2005_08_beta1
