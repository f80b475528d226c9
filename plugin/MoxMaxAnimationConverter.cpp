// The converter's per-node dispatch and the initial transform.
#include "plugin/MoxMaxAnimationConverter.h"

#include "base/ZugeMatrixMath.h"
#include "curves/ZuFCurve.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/Interface.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "plugin/MoxMaxImportMath.h"
#include "plugin/MoxMaxNode.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxTakeNode.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The curve's value: evaluated at t in another take, else the default
// take's default value, else the identity's.
double TransformValue(ZuFCurve* defaultCurve, ZuFCurve* current, ZuTime t, double identity)
{
    if (current)
        return current->EvaluateCached(t);
    // A curve missing from the other take falls back to the default take's value here, one channel
    // at a time.
    return defaultCurve ? defaultCurve->GetValue() : identity;
}

// Translation, rotation and scaling X, Y, Z of the take; null without one.
void TransformCurves(ZuMoxTakeNode* take, ZuFCurve* out[9])
{
    for (int i = 0; i < 9; ++i)
        out[i] = nullptr;
    if (!take)
        return;
    // SetInitialTransform relies on this order: 0 to 2 translation, 3 to 5 rotation, 6 to 8
    // scaling.
    ZuFCurve* curves[9] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                           take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ(),
                           take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()};
    for (int i = 0; i < 9; ++i)
        out[i] = curves[i];
}

}  // namespace

MoxMaxAnimationConverter::MoxMaxAnimationConverter(Interface* mainInterface, MoxMaxMoxSdkManager* manager,
                                                   ZuMoxUserNotification* warning)
    : m_mainInterface(mainInterface), m_manager(manager), m_warning(warning)
{
}

void MoxMaxAnimationConverter::ConvertNode(ZuMoxNode* node)
{
    if (!node)
        return;
    // Kept only during the conversion, so that the resampling warning can name the node.
    m_node = node;
    HostNode* host = static_cast<MoxMaxNode*>(node)->GetHostNode();
    Controller* transform = GetNodeTransformController(host);
    ZuMoxTakeNode* take = node->GetCurrentTakeNode();
    // Biped nodes keep the controllers they have. For the others the replacement comes before the
    // initial transform and the keys, so it cannot discard what those steps write.
    if (!IsBipedNode(host)) {
        ReplacePositionController(transform);
        ReplaceRotationController(transform);
        ReplaceScaleController(transform);
    }
    SetInitialTransform(node);
    ImportPositionKeys(transform, take);
    // A camera gets no rotation or scale keys from this function, only position keys and its own
    // animation.
    if (node->GetCamera()) {
        ImportCameraAnimation(node);
    } else if (node->GetLight()) {
        // A light with a target is oriented by that target, so rotation keys are left out. A
        // missing host node counts as having no target.
        if (!host || !host->GetTarget())
            ImportRotationKeys(transform, take);
        ImportScaleKeys(transform, take);
        ImportLightAnimation(node);
    } else {
        ImportRotationKeys(transform, take);
        ImportScaleKeys(transform, take);
    }
    ImportVisibility(node);
    ImportAnimatedCustomAttributes(node);
    m_node = nullptr;
}

void MoxMaxAnimationConverter::SetInitialTransform(ZuMoxNode* node)
{
    auto* plugNode = static_cast<MoxMaxNode*>(node);
    HostNode* host = plugNode ? plugNode->GetHostNode() : nullptr;
    // A null node also ends here, before node is used below.
    if (!host || !m_mainInterface)
        return;
    ZuTime t = TimeFromHostTicks(m_mainInterface->GetTime());
    ZuMoxTakeNode* fallback = node->GetDefaultTakeNode();
    ZuMoxTakeNode* current = node->GetCurrentTakeNode();
    // When the current take is the default one, the chosen curves stay null and the plain default
    // values are used, without evaluating at t.
    bool other = current && current != fallback;
    ZuFCurve* defaults[9];
    ZuFCurve* chosen[9];
    TransformCurves(fallback, defaults);
    TransformCurves(other ? current : nullptr, chosen);
    double values[9];
    // The first six channels fall back to 0 and the scaling to 1, so a node without takes gets the
    // identity as its local transform.
    for (int i = 0; i < 9; ++i)
        values[i] = TransformValue(defaults[i], chosen[i], t, i < 6 ? 0.0 : 1.0);
    double translation[4] = {values[0], values[1], values[2], 1.0};
    double scaling[3] = {values[6], values[7], values[8]};
    // Cameras are placed unscaled whatever their scaling curves say, in line with ConvertNode,
    // which gives them no scale keys.
    if (node->GetCamera())
        scaling[0] = scaling[1] = scaling[2] = 1.0;
    double m[16];
    ZugeMatrixIdentity(m);
    ZugeMatrixFromTRS(m, translation, values + 3, scaling);
    Matrix3 local;
    HostMatrixFromRows(local, m);
    // Host matrices act on row vectors, so the local matrix stands left of the parent's. The
    // parent is read at time 0, the time the result is written for.
    Matrix3 world = local * host->GetParentTM(0);
    if (plugNode->HasImportNode())
        plugNode->GetImportNode()->SetTransform(0, world);
    else
        host->SetNodeTM(0, world);
}

}  // namespace moxsdk_2005_08_beta1
