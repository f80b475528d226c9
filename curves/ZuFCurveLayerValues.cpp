/*
 * Does the arithmetic that stacks animation layers on one another and solves for the layer that
 * must produce a wanted result. The first group works on bare arrays by a layer type number; the
 * second applies it to curve nodes, taking type and value count from the node and fixing the Euler
 * order to XYZ. A fold starts from neutral values and combines one layer after another onto the
 * running result, so the order of layers matters for rotations. Solving for a layer folds the ones
 * below and above it apart, inverts both results and combines them with the target.
 */
#include "curves/ZuFCurveLayerValues.h"

#include "base/ZuEulerContinuity.h"
#include "base/ZuRotationOrder.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"
#include "base/ZugeVectorMath.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "curves/ZuFCurveNodeValues.h"

// With type 2 and n = 5, entries 0 to 2 hold the composed angles and entries 3 and 4 come from a.
// An unknown type, or an array too short for its rotation type, has span 0, so out becomes a plain
// copy of a.
void ZuLayerValuesCombine(int layerType, int rotationOrder, double* out, const double* a, const double* b, int n)
{
    int span = ZuLayerValuesSpan(layerType, n);
    switch (layerType) {
    case 0:
    case 1:
        for (int i = 0; i < span; ++i)
            out[i] = a[i] + b[i];
        break;
    case 3:
        for (int i = 0; i < span; ++i)
            out[i] = a[i] * b[i];
        break;
    case 2:
        if (span == 3) {
            ZuRotationOrder order(rotationOrder);
            // Both inputs are turned into matrices before out is written, which is why out may be
            // a or b.
            double ra[16], rb[16];
            // An order outside the known ones writes nothing: identity then.
            ZugeMatrixIdentity(ra);
            ZugeMatrixIdentity(rb);
            order.EulerToMatrix(ra, a);
            order.EulerToMatrix(rb, b);
            // The layer's rotation b applies first, then a.
            ZugeMatrixMultiplyRotation(ra, ra, rb);
            order.MatrixToEuler(out, ra);
        }
        break;
    case 4:
        if (span == 4)
            ZugeQuaternionMultiply(out, a, b);
        break;
    default:
        break;
    }
    if (out != a)
        for (int i = span; i < n; ++i)
            out[i] = a[i];
}

// Combining a value with its inverse gives the neutral one: a scale of 4 becomes 0.25, and 4 *
// 0.25 is 1.
void ZuLayerValuesInvert(int layerType, int rotationOrder, double* out, const double* in, int n)
{
    int span = ZuLayerValuesSpan(layerType, n);
    switch (layerType) {
    case 0:
    case 1:
        for (int i = 0; i < span; ++i)
            out[i] = -in[i];
        break;
    case 3:
        for (int i = 0; i < span; ++i)
            out[i] = 1.0 / in[i];
        break;
    case 2:
        if (span == 3) {
            ZuRotationOrder order(rotationOrder);
            double r[16];
            ZugeMatrixIdentity(r);
            order.EulerToMatrix(r, in);
            // The transpose of a rotation matrix is its inverse.
            TransposeRotationMatrix(r, r);
            order.MatrixToEuler(out, r);
        }
        break;
    case 4:
        if (span == 4)
            ZugeQuaternionConjugate(out, in);
        break;
    default:
        break;
    }
    if (out != in)
        for (int i = span; i < n; ++i)
            out[i] = in[i];
}

void ZuLayerValuesNeutral(int layerType, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = layerType == 3 ? 1.0 : 0.0;
    if (layerType == 4 && n >= 4)
        out[3] = 1.0;
}

// Combine and invert both take their bounds from here, so they agree on what a layer covers. For
// type 2, n = 2 gives 0 and n = 5 gives 3: a rotation is taken whole or not at all.
int ZuLayerValuesSpan(int layerType, int n)
{
    switch (layerType) {
    case 0:
    case 1:
    case 3:
        return n;
    case 2:
        return n >= 3 ? 3 : 0;
    case 4:
        return n >= 4 ? 4 : 0;
    default:
        return 0;
    }
}

bool NodeKeysAllOfInterpolation(const ZuFCurveNode* node, int interpolation, bool withLayers)
{
    bool allMatch = true, seenKey = false;
    CollectNodeInterpolation(node, interpolation, withLayers, allMatch, seenKey);
    return allMatch && seenKey;
}

void CollectNodeInterpolation(const ZuFCurveNode* node, int interpolation, bool withLayers, bool& allMatch,
                              bool& seenKey)
{
    if (!node)
        return;
    if (withLayers && node->GetNextLayer())
        CollectNodeInterpolation(node->GetNextLayer(), interpolation, true, allMatch, seenKey);
    for (int i = 0; i < node->GetCount(); ++i)
        CollectNodeInterpolation(node->Get(i), interpolation, withLayers, allMatch, seenKey);
    if (const ZuFCurve* curve = node->GetFCurve()) {
        int n = curve->KeyGetCount();
        if (n > 0)
            seenKey = true;
        // The test is on shared bits: asked for 0xC, a key of 0x4 passes and one of 0x2 fails.
        // After a failure later curves skip their keys too, as nothing sets allMatch back.
        for (int k = 0; k < n && allMatch; ++k)
            if ((curve->KeyGetInterpolation(k) & interpolation) == 0)
                allMatch = false;
    }
}

// --- Layer values of curve-node trees ------------------------------------------

namespace {

// The layer value algebra of trees composes Euler angles in XYZ order.
constexpr int kEulerXYZ = 0;

// Room for a layer's values in every form it may write, and for the four of
// the quaternion combination.
int ScratchCount(const ZuFCurveNode* node)
{
    int n = node->GetLayerValueCount();
    return n > 4 ? n : 4;
}

// A layer's own values; the neutral ones where the layer writes none.
void EvaluateLayerValues(ZuFCurveNode* layer, double* values, ZuTime time, int* hint)
{
    layer->GetNeutralValues(values);
    layer->EvaluateLayer(values, time, layer->GetLayerId(), hint);
}

// values = values combined with the layer's own values at the time.
void FoldLayer(ZuFCurveNode* layer, double* values, ZuTime time, int* hint)
{
    ZuFCurveNodeValues v(ScratchCount(layer));
    // Without a buffer the layer is left out and values stay as they were.
    if (!v.Data())
        return;
    EvaluateLayerValues(layer, v.Data(), time, hint);
    CombineLayerValues(layer, values, values, v.Data());
}

// Hands out the layers of a chain, or of an id list looked up in it, in turn.
class LayerSource
{
public:
    LayerSource(ZuFCurveNode* base, const ZuLayerIdList* ids) : mBase(base), mNext(base), mIds(ids), mPosition(0) {}

    ZuFCurveNode* Next()
    {
        if (!mIds) {
            ZuFCurveNode* layer = mNext;
            if (layer)
                mNext = layer->GetNextLayer();
            return layer;
        }
        // The position moves on before the lookup is tested, so an id the chain lacks is passed
        // over and not tried again.
        while (mPosition < mIds->GetCount())
            if (ZuFCurveNode* layer = mBase->FindLayerExact((*mIds)[mPosition++]))
                return layer;
        return nullptr;
    }

private:
    ZuFCurveNode* mBase;
    ZuFCurveNode* mNext;
    const ZuLayerIdList* mIds;
    int mPosition;
};

} // namespace

// Children take precedence over the node's own curve: three children count as 3 even if the node
// also has one.
int NodeLayerValueCount(const ZuFCurveNode* node)
{
    int n = node->GetCount();
    return n > 0 ? n : (node->GetFCurve() ? 1 : 0);
}

void LayerValuesAdd(const ZuFCurveNode* node, double* out, const double* a, const double* b)
{
    ZuLayerValuesCombine(ZuFCurveNode::eLayerAdditive, kEulerXYZ, out, a, b, NodeLayerValueCount(node));
}

void LayerValuesMultiply(const ZuFCurveNode* node, double* out, const double* a, const double* b)
{
    ZuLayerValuesCombine(ZuFCurveNode::eLayerMultiplicative, kEulerXYZ, out, a, b, NodeLayerValueCount(node));
}

// The count is fixed at 3 whatever children the node has, as a smaller one would make the span 0
// and drop the rotation.
void LayerValuesRotate(const ZuFCurveNode*, double* out, const double* a, const double* b)
{
    ZuLayerValuesCombine(ZuFCurveNode::eLayerEuler, kEulerXYZ, out, a, b, 3);
}

void LayerValuesQuaternion(const ZuFCurveNode*, double* out, const double* a, const double* b)
{
    ZuLayerValuesCombine(ZuFCurveNode::eLayerQuaternion, kEulerXYZ, out, a, b, 4);
}

void CombineLayerValues(const ZuFCurveNode* node, double* out, const double* a, const double* b)
{
    switch (node->GetLayerType()) {
    case ZuFCurveNode::eLayerNone:
    case ZuFCurveNode::eLayerAdditive:
        LayerValuesAdd(node, out, a, b);
        break;
    case ZuFCurveNode::eLayerMultiplicative:
        LayerValuesMultiply(node, out, a, b);
        break;
    case ZuFCurveNode::eLayerEuler:
        LayerValuesRotate(node, out, a, b);
        break;
    case ZuFCurveNode::eLayerQuaternion:
        LayerValuesQuaternion(node, out, a, b);
        break;
    // Out is not written here, not even with a copy of a. The folds in this code pass the running
    // values as out, so an unknown type leaves them as they are.
    default:
        break;
    }
}

void InvertLayerValues(const ZuFCurveNode* node, double* out, const double* in)
{
    int type = node->GetLayerType();
    if (type < ZuFCurveNode::eLayerNone || type > ZuFCurveNode::eLayerQuaternion)
        return;
    int n = NodeLayerValueCount(node);
    if (type == ZuFCurveNode::eLayerEuler)
        n = 3;
    else if (type == ZuFCurveNode::eLayerQuaternion)
        n = 4;
    ZuLayerValuesInvert(type, kEulerXYZ, out, in, n);
}

// With ids this merges two ascending sequences in one pass, so the list and the chain must both be
// sorted by id. With ids 2, 5, 7 and a chain of 0, 2, 3, 5, layers 2 and 5 are folded, 0 and 3 are
// skipped, and 7 finds no layer before the chain ends.
void EvaluateLayerChainValues(ZuFCurveNode* node, double* values, ZuTime time, const ZuLayerIdList* ids,
                              int position, int* hint)
{
    for (ZuFCurveNode* layer = node; layer; layer = layer->GetNextLayer()) {
        if (ids) {
            int id = layer->GetLayerId();
            while (position < ids->GetCount() && (*ids)[position] < id)
                ++position;
            if (position >= ids->GetCount())
                return;
            if ((*ids)[position] > id)
                continue;
            // The id is spent, so a second layer with the same id needs a second entry in the
            // list.
            ++position;
        }
        FoldLayer(layer, values, time, hint);
    }
}

void CollectLayersAround(ZuFCurveNode* base, const ZuLayerIdList* ids, int target, ZuLayerNodeList& below,
                         ZuLayerNodeList& above)
{
    // The three loops draw from one source, and the layer that ends one loop is the first the next
    // one tests. On a chain of 0, 1, 2, 3 with target 2, below gets 0 and 1 and above gets 3.
    LayerSource source(base, ids);
    ZuFCurveNode* layer = source.Next();
    for (; layer && layer->GetLayerId() < target; layer = source.Next())
        below.Add(layer);
    while (layer && layer->GetLayerId() <= target)
        layer = source.Next();
    for (; layer && layer->GetLayerId() != 0; layer = source.Next())
        above.Add(layer);
}

// The inverse of below goes on the left of the target and the inverse of above on the right, since
// rotations do not commute. For an additive layer with target 10, below 3 and above 2, the steps
// are -3 + 10 = 7 and 7 - 2 = 5, and 3 + 5 + 2 is 10 again. If a buffer cannot be had, out is left
// unwritten.
void ComputeTargetLayerValues(const ZuFCurveNode* node, double* out, const double* target, ZuTime time,
                              const ZuLayerNodeList& below, const ZuLayerNodeList& above, int* hint,
                              const double reference[3])
{
    int scratch = ScratchCount(node);
    ZuFCurveNodeValues b(scratch), a(scratch);
    if (!b.Data() || !a.Data())
        return;
    node->GetNeutralValues(b.Data());
    for (int i = 0; i < below.GetCount(); ++i)
        FoldLayer(below[i], b.Data(), time, hint);
    node->GetNeutralValues(a.Data());
    for (int i = 0; i < above.GetCount(); ++i)
        FoldLayer(above[i], a.Data(), time, hint);

    int n = NodeLayerValueCount(node);
    // The rotations read three and four values whatever the children.
    for (int i = 0; i < (n > 4 ? n : 4); ++i)
        out[i] = target[i];
    // With no layers below, the step is skipped, so Euler target angles are not sent through a
    // matrix and back.
    if (below.GetCount() > 0) {
        InvertLayerValues(node, b.Data(), b.Data());
        CombineLayerValues(node, out, b.Data(), out);
    }
    if (above.GetCount() > 0) {
        InvertLayerValues(node, a.Data(), a.Data());
        CombineLayerValues(node, out, out, a.Data());
    }
    // A matrix cannot tell 370 degrees from 10, so the reference decides which of the equal angles
    // is used.
    int axes[3];
    if (node->GetLayerType() == ZuFCurveNode::eLayerEuler && reference &&
        ZuRotationOrder(node->GetRotationOrder()).GetAxes(axes))
        ZuEulerClosest(out, out, reference, axes);
}

bool EulerBetweenDirections(const double a[3], const double b[3], const double c[3], double out[3])
{
    double u[3], v[3], minusV[3];
    // Lengths are dropped and directions alone count. With a at the origin, b at (2, 0, 0) and c
    // at (0, 5, 0), u is (1, 0, 0), v is (0, 1, 0) and the result is a quarter turn about Z.
    ZugeTVectorNormalize(u, ZugeTVectorSubtract(u, b, a));
    ZugeTVectorNormalize(v, ZugeTVectorSubtract(v, c, a));
    ZugeVector3Negate(minusV, v);
    if (ZugeTVectorCompare(u, v, 0.001) == 0) {
        ZugeVector3Set(out, 0.0, 0.0, 0.0);
    } else if (ZugeTVectorCompare(u, minusV, 0.001) == 0) {
        ZugeVector3Set(out, 180.0, 0.0, 0.0);
    } else {
        double q[4], m[16];
        ZugeMatrixIdentity(m);
        ZugeQuaternionFromVectors(q, u, v);
        ZugeQuaternionToMatrix(m, q);
        ZugeMatrixToEulerXYZ(out, m);
    }
    return true;
}
