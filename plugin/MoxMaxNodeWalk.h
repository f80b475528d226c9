#pragma once

#include "scene/ZuMoxNodeWalk.h"

namespace moxsdk_2005_08_beta1 {

// step (node) on the node and everything below it, a node before its
// children and children in order, on a stack of its own.
template <class Step>
void ForNodeAndBelow(ZuMoxNode* node, Step step)
{
    if (!node)
        return;
    step(node);
    ZuMoxWalkBelow(node, [&step](ZuMoxNode* child, ZuMoxNode*) {
        step(child);
        return ZuMoxWalkStep::eDescend;
    });
}

// The same with the counter of the import's recursive steps: the node gets
// the counter as it is, each later node the counter raised by one first.
template <class Step>
void ForNodeAndBelowCounted(ZuMoxNode* node, int& counter, Step step)
{
    bool first = true;
    ForNodeAndBelow(node, [&](ZuMoxNode* n) {
        if (!first)
            ++counter;
        first = false;
        step(n, counter);
    });
}

}  // namespace moxsdk_2005_08_beta1
