/*
 * Readies each node's destination pivot set, number 1, from its source set, number 0, before the
 * scene is converted for the host. Most of set 1 is reset, while the geometric transform is
 * copied. The source post-rotation is corrected before the limits are judged, and the tree version
 * applies the same steps to each node below.
 */
#include "plugin/MoxMaxNodeTransforms.h"

#include "plugin/MoxMaxImportMath.h"
#include "plugin/MoxMaxNodeWalk.h"
#include "plugin/ZuMoxUserNotification.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeAttribute.h"
#include "scene/ZuMoxNodeLimits.h"

namespace moxsdk_2005_08_beta1 {

namespace {

const int kModifiedRotationSpace = 4;

// An active limits object with no active axis counts as off.
bool RotationLimitsOn(const ZuMoxNode& node)
{
    const ZuMoxNodeLimits* limits = node.GetLimits();
    return limits && limits->GetRotationActive() && limits->GetRotationLimits().IsAnyActive();
}

}  // namespace

void PrepareNodeTransform(ZuMoxNode& node, ZuMoxUserNotification* warning)
{
    const ZugeTVector zero(0.0, 0.0, 0.0);
    node.SetPivotState(0, ZuMoxPivotSet::eActive);
    node.SetPivotState(1, ZuMoxPivotSet::eActive);
    node.SetPostRotation(1, zero);
    node.SetPreRotation(1, zero);
    node.SetRotationOffset(1, zero);
    node.SetScalingOffset(1, zero);
    node.SetRotationPivot(1, zero);
    node.SetScalingPivot(1, zero);
    node.SetRotationOrder(1, eEulerXYZ);

    // The source order is needed twice: for the aiming correction and for comparing rotation
    // spaces.
    ERotationOrder order = eEulerXYZ;
    node.GetRotationOrder(0, order);

    const ZuMoxNodeAttribute* attribute = node.GetNodeAttribute();
    int type = attribute ? attribute->GetAttributeType() : ZuMoxNodeAttribute::eUnidentified;
    // The corrected value overwrites the one it was computed from, so a second run on the same
    // node would start from the corrected rotation.
    if ((type == ZuMoxNodeAttribute::eCamera || type == ZuMoxNodeAttribute::eLight) && !node.GetLookAtTarget())
        node.SetPostRotation(0, CorrectedPostRotation(type == ZuMoxNodeAttribute::eCamera, node.GetPostRotation(0),
                                                      order));

    node.SetGeometricTranslation(1, node.GetGeometricTranslation(0));
    node.SetGeometricRotation(1, node.GetGeometricRotation(0));
    node.SetGeometricScaling(1, node.GetGeometricScaling(0));

    // Reads the post-rotation after the correction above. RotationLimitsOn also proves that the
    // limits object exists, which the next line relies on.
    if (node.GetRotationSpaceForLimitOnly(0) &&
        RotationSpaceDiffers(node.GetPreRotation(0), node.GetPostRotation(0), order) && RotationLimitsOn(node)) {
        node.GetLimits()->SetRotationActive(false);
        if (warning)
            warning->AddDetail(kModifiedRotationSpace, &node, false);
    }
}

// A null node is a walk over nothing.
void PrepareNodeTransformTree(ZuMoxNode* node, ZuMoxUserNotification* warning)
{
    ForNodeAndBelow(node, [warning](ZuMoxNode* n) { PrepareNodeTransform(*n, warning); });
}

}  // namespace moxsdk_2005_08_beta1
