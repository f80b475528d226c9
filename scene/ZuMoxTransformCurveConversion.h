#pragma once

class ZugeTVector;

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;

// Bakes the node's aim at its look-at target into the rotation curves X, Y
// and Z of its current take, sampled at the rate from time 0 over the keys
// of the node and its targets, and with computeTwist the twist about the
// aim axis that turns an up vector toward the up-vector target (or the up
// direction, (0, 1, 0) for null): into the X curve, or with twistIntoRoll
// added to the "Roll" curve, the X curve then emptied with default 0. With
// keepAimCurves false the Y and Z curves (and, without twistIntoRoll, X)
// that had keys get their old keys back at the end, and twistIntoRoll turns
// upReference ((0, 1, 0) for null) toward the wanted up instead of the
// node's own Y axis.
//
// Nothing changes for a rate that is not positive and finite, one whose
// step is below a tick, a span of more samples than a curve may hold, a
// node without current take or its three rotation curves, or, when the
// twist goes into the roll, without "Roll".
void ConvertTransformCurves(ZuMoxNode* node, bool keepAimCurves, bool computeTwist, bool twistIntoRoll,
                            float samplesPerSecond, const ZugeTVector* upReference,
                            const ZugeTVector* upDirection);

} // namespace moxsdk_2005_08_beta1
