#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuTime.h"

// The algebra of layer values by layer type: 0 and 1 add, 3 multiplies, 2
// composes Euler rotations (three angles in degrees, in the given rotation
// order index) and 4 multiplies quaternions (x, y, z, w). Other types leave
// the values alone. Outputs may be inputs.

// out = a combined with b, where a is the value folded so far and b the
// value of the layer added to it: a + b, a * b, the rotation a then b, or
// the quaternion product a * b. n values for the additive and
// multiplicative types; three and four for the rotations (n must be at least
// that); the rest of out is a.
void ZuLayerValuesCombine(int layerType, int rotationOrder, double* out, const double* a, const double* b, int n);
// -v, 1 / v, the reverse rotation, the conjugate.
void ZuLayerValuesInvert(int layerType, int rotationOrder, double* out, const double* in, int n);
// The value that changes nothing: 1 for type 3, (0, 0, 0, 1) for type 4 (the
// rest 0), 0 otherwise.
void ZuLayerValuesNeutral(int layerType, double* out, int n);
// How many of n values the combination of the type reads: n, 3 or 4, or 0
// when n is too short for the rotation types or the type folds nothing.
int ZuLayerValuesSpan(int layerType, int n);

class ZuFCurveNode;

// --- Layer values of curve-node trees ------------------------------------------
//
// A node's values here are one per child in child order, or one for a leaf
// with a curve (NodeLayerValueCount); Euler rotation layers hold three angles
// in degrees and quaternion layers x, y, z, w, so the arrays these functions
// are given hold at least four doubles. The Euler combinations work in XYZ
// order whatever the node's rotation order. None of them reads or writes the
// caches of the nodes.

// Layer ids in ascending order, and layer nodes in chain order.
using ZuLayerIdList = ZuArrayTemplate<int>;
using ZuLayerNodeList = ZuArrayTemplate<ZuFCurveNode*>;

int NodeLayerValueCount(const ZuFCurveNode* node);

// out = a combined with b (a the value folded so far); out may be a or b.
void LayerValuesAdd(const ZuFCurveNode* node, double* out, const double* a, const double* b);
void LayerValuesMultiply(const ZuFCurveNode* node, double* out, const double* a, const double* b);
// The rotation b, then a.
void LayerValuesRotate(const ZuFCurveNode* node, double* out, const double* a, const double* b);
void LayerValuesQuaternion(const ZuFCurveNode* node, double* out, const double* a, const double* b);
// One of the four by the node's layer type; nothing for a type above 4.
void CombineLayerValues(const ZuFCurveNode* node, double* out, const double* a, const double* b);
// -v, 1 / v, the reverse rotation or the conjugate by the node's layer type;
// nothing for a type above 4. out may be in.
void InvertLayerValues(const ZuFCurveNode* node, double* out, const double* in);

// Folds layers of the chain from the node into values, which hold the start
// of the fold (usually the neutral values). Without ids every layer takes
// part; with ids, position is where the list is read from: ids the chain
// lacks are passed, layers the list lacks are skipped, and the fold ends with
// the list.
void EvaluateLayerChainValues(ZuFCurveNode* node, double* values, ZuTime time, const ZuLayerIdList* ids,
                              int position, int* hint);
// The layers of the base's chain below the target id, and the ones after it
// up to a layer of id 0; with ids, only the listed layers, in list order.
void CollectLayersAround(ZuFCurveNode* base, const ZuLayerIdList* ids, int target, ZuLayerNodeList& below,
                         ZuLayerNodeList& above);
// The values the target layer must hold so that below, then it, then above
// fold to target. Euler results are moved to the equivalent angles nearest
// the reference (which may be null for no move).
void ComputeTargetLayerValues(const ZuFCurveNode* node, double* out, const double* target, ZuTime time,
                              const ZuLayerNodeList& below, const ZuLayerNodeList& above, int* hint,
                              const double reference[3]);

// The Euler XYZ angles of the rotation that turns the direction from a to b
// into the direction from a to c: (0, 0, 0) when they agree and (180, 0, 0)
// when they are opposite (within 0.001 per component). Always true.
bool EulerBetweenDirections(const double a[3], const double b[3], const double c[3], double out[3]);

// Whether the tree holds keys and every one of them has an interpolation that
// shares a bit with the given bits; with layers the node's following layers
// take part too.
bool NodeKeysAllOfInterpolation(const ZuFCurveNode* node, int interpolation, bool withLayers);
// The walk behind it: the following layers (with layers), the children, then
// the node's own curve. A key sets seenKey; a key of another interpolation
// clears allMatch.
void CollectNodeInterpolation(const ZuFCurveNode* node, int interpolation, bool withLayers, bool& allMatch,
                              bool& seenKey);
