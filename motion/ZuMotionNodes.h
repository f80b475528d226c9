#pragma once

#include "base/ZugeAffineMatrix.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;
class ZuMoxSdkManager;

// A node with a limb-node skeleton attribute; null without memory.
ZuMoxNode* ZuMotionNewLimbNode(ZuMoxSdkManager* manager, const char* name);

// The Euler XYZ turn of the angles in degrees at the translation.
ZugeAffineMatrix ZuMotionAffine(const double* rotation, const double* translation);

}  // namespace moxsdk_2005_08_beta1
