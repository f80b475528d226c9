#pragma once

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

// Whether the tree holds keys and every one of them has an interpolation that
// shares a bit with the given bits; with layers the node's following layers
// take part too.
bool NodeKeysAllOfInterpolation(const ZuFCurveNode* node, int interpolation, bool withLayers);
// The walk behind it: the following layers (with layers), the children, then
// the node's own curve. A key sets seenKey; a key of another interpolation
// clears allMatch.
void CollectNodeInterpolation(const ZuFCurveNode* node, int interpolation, bool withLayers, bool& allMatch,
                              bool& seenKey);
