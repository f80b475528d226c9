#pragma once

#include "base/ZuArrayTemplate.h"
#include "scene/ZuMoxNode.h"

namespace moxsdk_2005_08_beta1 {

// Calls visit (node) for the top and every node below it, a node before its
// children and children in order, on a stack of its own: a hierarchy may be
// as deep as a file made it. A node's child count is read again after each
// of its children, so visit may change what lies below the node it is
// given. Stops when visit answers false; false then, and when the stack
// could not grow.
template <class Visit>
bool ZuMoxWalkSubtree(ZuMoxNode* top, Visit visit)
{
    if (!top || !visit(top))
        return false;
    struct Frame
    {
        ZuMoxNode* mNode;
        int mNext;
    };
    ZuArrayTemplate<Frame> stack(64);
    if (stack.Add(Frame{top, 0}) < 0)
        return false;
    while (stack.GetCount() > 0) {
        Frame& frame = stack[stack.GetCount() - 1];
        if (frame.mNext >= frame.mNode->GetChildCount(false)) {
            stack.RemoveLast();
            continue;
        }
        ZuMoxNode* child = frame.mNode->GetChild(frame.mNext++);
        if (!child)
            continue;
        if (!visit(child) || stack.AddDoubling(Frame{child, 0}) < 0)
            return false;
    }
    return true;
}

} // namespace moxsdk_2005_08_beta1
