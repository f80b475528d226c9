#pragma once

#include "base/ZuArrayTemplate.h"
#include "objects/ZuClassId.h"
#include "objects/ZuPlug.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeProperties.h"

namespace moxsdk_2005_08_beta1 {

// What a step of a walk answers for the node it was given.
enum class ZuMoxWalkStep
{
    eStop,
    eSkip,
    eDescend,
};

// Calls step (node, parent) on each node below the top, a node before its
// children and children in order, on a stack of its own: a hierarchy may be as deep
// as a file made it. A node's child count is read again after each of its
// children, so step may change what lies below the node it is given. False
// when a step stopped the walk or the stack could not grow.
template <class Step>
bool ZuMoxWalkBelow(ZuMoxNode* top, Step step)
{
    if (!top)
        return false;
    // Each node's children are read from its holder's view of node holders,
    // found once per node: the view a holder keeps lives as long as it does.
    struct Frame
    {
        ZuMoxNode* mNode;
        ZuPlug* mView;
        int mNext;
    };
    ZuClassIdFilter* nodes = GetClassIdFilter(ZuMoxNode::GetClassId());
    auto viewOf = [nodes](ZuMoxNode* node) {
        ZuMoxNodeProperties* holder = node->GetProperties();
        return holder && nodes ? holder->GetFilteredPlug(nodes) : nullptr;
    };
    ZuArrayTemplate<Frame> stack(64);
    if (stack.Add(Frame{top, viewOf(top), 0}) < 0)
        return false;
    while (stack.GetCount() > 0) {
        Frame& frame = stack[stack.GetCount() - 1];
        if (!frame.mView || frame.mNext >= frame.mView->GetSrcCount()) {
            stack.RemoveLast();
            continue;
        }
        ZuMoxNode* child = ZuMoxNodeProperties::NodeOf(frame.mView->GetSrc(frame.mNext++));
        if (!child)
            continue;
        ZuMoxNode* parent = frame.mNode;
        ZuMoxWalkStep next = step(child, parent);
        if (next == ZuMoxWalkStep::eStop ||
            (next == ZuMoxWalkStep::eDescend && stack.AddDoubling(Frame{child, viewOf(child), 0}) < 0))
            return false;
    }
    return true;
}

// Calls visit (node) for the top and every node below it in the same order.
// Stops when visit answers false; false then, and when the stack could not
// grow.
template <class Visit>
bool ZuMoxWalkSubtree(ZuMoxNode* top, Visit visit)
{
    if (!top || !visit(top))
        return false;
    return ZuMoxWalkBelow(top, [&visit](ZuMoxNode* node, ZuMoxNode*) {
        return visit(node) ? ZuMoxWalkStep::eDescend : ZuMoxWalkStep::eStop;
    });
}

// Brings the node up to date after the ancestors it depends on: calls
// update (n, parent of n) for the node and each ancestor that current (n) is
// false for, up to the first one that is current, farthest first. A climb, not a
// recursion: a chain may be as deep as a file made it. When the list of
// the climb cannot grow, the nodes listed so far are updated from what
// their parent holds.
template <class Current, class Update>
void ZuMoxUpdateFromAncestors(ZuMoxNode* node, Current current, Update update)
{
    ZuMoxNode* parent = node->GetParent();
    if (!parent || current(parent)) {
        update(node, parent);
        return;
    }
    ZuArrayTemplate<ZuMoxNode*> chain(64);
    ZuMoxNode* at = node;
    for (; at && !current(at); at = at->GetParent())
        if (chain.AddDoubling(at) < 0)
            break;
    for (int i = chain.GetCount() - 1; i >= 0; --i)
        update(chain[i], i + 1 < chain.GetCount() ? chain[i + 1] : at);
}

} // namespace moxsdk_2005_08_beta1
