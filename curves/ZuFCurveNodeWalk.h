#pragma once

#include "curves/ZuFCurveNode.h"

// Calls visit(curve) on the curves of a tree that a mask selects, in value
// order: the node's own curve against mask[0], then child i with mask + i (a
// 0 skips the curve, or the child and all below it); with layers, then the
// node's next layer with the node's mask. A null mask selects every curve.
template <class Visit>
void ZuForEachMaskedCurve(const ZuFCurveNode& node, const char* mask, bool withLayers, Visit&& visit)
{
    if (ZuFCurve* curve = node.GetFCurve())
        if (!mask || mask[0])
            visit(*curve);
    for (int i = 0; i < node.GetCount(); ++i)
        if (!mask || mask[i])
            ZuForEachMaskedCurve(*node.Get(i), mask ? mask + i : nullptr, withLayers, visit);
    if (withLayers)
        if (const ZuFCurveNode* next = node.GetNextLayer())
            ZuForEachMaskedCurve(*next, mask, true, visit);
}

// Every curve of the tree, without layers.
template <class Visit>
void ZuForEachCurve(const ZuFCurveNode& node, Visit&& visit)
{
    ZuForEachMaskedCurve(node, nullptr, false, visit);
}
