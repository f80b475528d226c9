#pragma once

#include "base/ZuArrayTemplate.h"
#include "scene/ZuMoxNode.h"

namespace moxsdk_2005_08_beta1 {

// Visits the nodes below top depth first in child order (top itself first
// when asked), on a stack of its own: imported chains run a hundred
// thousand levels deep.
template <class Visit>
inline void WalkTree(ZuMoxNode* top, bool withTop, Visit visit)
{
    if (!top)
        return;
    struct Level
    {
        ZuMoxNode* node;
        int next;
    };
    ZuArrayTemplate<Level> stack(64);
    if (withTop)
        visit(top);
    stack.AddDoubling(Level{top, 0});
    while (stack.GetCount() > 0) {
        Level& level = stack[stack.GetCount() - 1];
        if (level.next >= level.node->GetChildCount()) {
            stack.RemoveLast();
            continue;
        }
        ZuMoxNode* child = level.node->GetChild(level.next++);
        if (!child)
            continue;
        visit(child);
        if (stack.AddDoubling(Level{child, 0}) < 0)
            break;
    }
}

}  // namespace moxsdk_2005_08_beta1
