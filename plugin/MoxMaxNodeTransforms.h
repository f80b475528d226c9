#pragma once

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;
class ZuMoxUserNotification;

// Sets up the destination pivot set of one node for the host: no pivots,
// offsets, pre- or post-rotation, the XYZ order and the source's geometric
// transform; an untargeted camera or light gets the host's aiming
// correction in its source post-rotation; rotation limits the host cannot
// honour in a changed rotation space are switched off and the node named
// in warning 4 (when there is a warning object).
void PrepareNodeTransform(ZuMoxNode& node, ZuMoxUserNotification* warning);

// The same for the node and everything below it, a node before its
// children, on a stack of its own.
void PrepareNodeTransformTree(ZuMoxNode* node, ZuMoxUserNotification* warning);

}  // namespace moxsdk_2005_08_beta1
