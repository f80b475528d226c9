/*
 * Makes limb nodes for a skeleton and builds a matrix from a rotation and a translation.
 */
#include "motion/ZuMotionNodes.h"

#include "base/ZugeEuler.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxSkeleton.h"

namespace moxsdk_2005_08_beta1 {

ZuMoxNode* ZuMotionNewLimbNode(ZuMoxSdkManager* manager, const char* name)
{
    ZuMoxNode* node = manager->CreateNode(name);
    ZuMoxSkeleton* skeleton = node ? manager->CreateSkeleton() : nullptr;
    // Covers a failed node as well as a failed skeleton, since no skeleton is requested without a
    // node.
    if (!skeleton)
        return nullptr;
    skeleton->SetSkeletonType(ZuMoxSkeleton::eLimbNode);
    node->SetNodeAttribute(skeleton);
    return node;
}

ZugeAffineMatrix ZuMotionAffine(const double* rotation, const double* translation)
{
    ZugeAffineMatrix m;
    ZugeEulerXYZToMatrix(m, rotation[0], rotation[1], rotation[2]);
    // The translation goes into elements 12 to 14, the start of the fourth row.
    for (int c = 0; c < 3; ++c)
        m[12 + c] = translation[c];
    return m;
}

}  // namespace moxsdk_2005_08_beta1
