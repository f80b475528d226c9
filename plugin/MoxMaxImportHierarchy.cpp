/*
 * Carries a scene's tree, lights, cameras, bones and morph curves over to the host. The passes
 * over nodes reach the host side through GetHostNode and leave out a node that has none, so the
 * host nodes must exist beforehand. Bone lengths are measured from a node's host children, so they
 * depend on the links between nodes being in place. Values that can be animated are read from take
 * curves, with a set fallback where the take or the curve is missing.
 */
#include "plugin/MoxMaxImport.h"

#include "plugin/MoxMaxHostHelpers.h"

#include "base/ZugeMatrixMath.h"
#include "curves/ZuFCurve.h"
#include "geometry/ZuMoxGeometry.h"
#include "plugin/MoxMaxAnimationConverter.h"
#include "plugin/MoxMaxImportMath.h"
#include "plugin/MoxMaxImportPasses.h"
#include "plugin/MoxMaxNode.h"
#include "plugin/MoxMaxNodeWalk.h"
#include "plugin/MoxMaxUserParams.h"
#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Modifiers.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSkeleton.h"
#include "scene/ZuMoxTakeNode.h"

#include <cmath>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {


// The cast is unchecked, so every node handed in must really be a MoxMaxNode. A null pointer stays
// null, which ImportNodeAttributes tests for.
MoxMaxNode* Host(ZuMoxNode* node)
{
    return static_cast<MoxMaxNode*>(node);
}

// A missing curve is no error: the caller passes what it should count as, such as 0 for a
// translation or a colour and 1 for a scale.
double CurveValue(ZuFCurve* curve, double fallback)
{
    return curve ? curve->GetValue() : fallback;
}

}  // namespace

// The counter is shared with the caller by reference, so progress can run on over several subtrees
// instead of starting again at each.
void MoxMaxImport::LinkHierarchy(ZuMoxNode* node, int& counter)
{
    ForNodeAndBelowCounted(node, counter, [this](ZuMoxNode* n, int at) { LinkHostNode(n, at); });
}

// Hangs a host node below the host node of its scene parent. m_currentParent takes over when the
// parent is missing, is the scene root or has no host node; if that is null too, the node stays
// where it is.
void MoxMaxImport::LinkHostNode(ZuMoxNode* node, int counter)
{
    // Progress is reported before the checks below, so nodes that are passed over still move it
    // on.
    m_mainInterface->ProgressUpdate(ProgressPercent(counter, m_manager.GetNodeCount()), false,
                                    node->GetNameWithoutPrefix().Buffer());
    MoxMaxNode* moxNode = Host(node);
    HostNode* host = moxNode->GetHostNode();
    // Merged nodes keep their place in the host scene.
    if (!host || !moxNode->HasImportNode())
        return;
    ZuMoxNode* parent = node->GetParent();
    HostNode* adopter = m_currentParent;
    if (parent && parent != m_scene->GetRootNode() && Host(parent)->GetHostNode())
        adopter = Host(parent)->GetHostNode();
    if (adopter)
        adopter->AttachChild(host, 1);
}

// Lights and cameras obey their import switches, but custom attributes and visibility are carried
// over for every node that has both a host node and an attribute, even with its switch off. The
// root may be null; ImportCameraSettings then leaves the clip planes unscaled.
void MoxMaxImport::ImportNodeAttributes()
{
    MoxMaxUserParams& params = GetUserParams();
    int count = m_manager.GetNodeCount();
    // No name changes within the pass: the root is looked up once.
    ZuMoxNode* moxRoot = m_manager.FindNode(GetRootName().Buffer(), 0);
    for (int i = 0; i < count; ++i) {
        MoxMaxNode* node = Host(m_manager.GetNode(i));
        if (!node || !node->GetHostNode() || !node->GetNodeAttribute())
            continue;
        int type = node->GetNodeAttribute()->GetAttributeType();
        if (type == ZuMoxNodeAttribute::eLight && params.GetBool(eParamImportLights)) {
            m_mainInterface->ProgressUpdate(ProgressPercent(i, count), false, node->GetNameWithoutPrefix().Buffer());
            ImportLightSettings(node);
        } else if (type == ZuMoxNodeAttribute::eCamera && params.GetBool(eParamImportCameras)) {
            m_mainInterface->ProgressUpdate(ProgressPercent(i, count), false, node->GetNameWithoutPrefix().Buffer());
            ImportCameraSettings(node, moxRoot);
        }
        CreateCustomAttributes(node);
        node->GetHostNode()->Hide(!node->GetVisibility());
    }
}

// The caller has already checked the host node and the attribute for null. Nothing is written
// unless the host object and the scene attribute are both lights.
void MoxMaxImport::ImportLightSettings(ZuMoxNode* node)
{
    HostNode* host = Host(node)->GetHostNode();
    auto* light = dynamic_cast<LightObject*>(host->EvalWorldState(0).obj);
    auto* attribute = dynamic_cast<ZuMoxLight*>(node->GetNodeAttribute());
    if (!light || !attribute || light->GetSuperClassId() != hostid::Light)
        return;
    ZuMoxTakeNode* take = node->GetDefaultTakeNode();
    int type = attribute->GetLightType();
    // Light types outside the range from point to spot leave before the host light is touched.
    if (type < ZuMoxLight::ePoint || type > ZuMoxLight::eSpot)
        return;
    if (type == ZuMoxLight::eSpot) {
        // Hotspot and falloff get the same angle: a cone of 45 sets both to 45.
        float cone = float(CurveValue(take ? take->GetConeAngle() : nullptr, 0.0));
        light->SetHotspot(0, cone);
        light->SetFalloff(0, cone);
    }
    light->SetUseLight(attribute->GetCastLightOnObject() ? 1 : 0);
    // A channel without a curve counts as 0, so a light with no colour curves turns black.
    light->SetRGBColor(0, Point3(float(CurveValue(take ? take->GetColorX() : nullptr, 0.0)),
                                 float(CurveValue(take ? take->GetColorY() : nullptr, 0.0)),
                                 float(CurveValue(take ? take->GetColorZ() : nullptr, 0.0))));
    // Scene intensity is a percentage: 100 becomes 1.0 in the host and 50 becomes 0.5.
    light->SetIntensity(0, float(CurveValue(take ? take->GetIntensity() : nullptr, 0.0) * 0.01));
    ZuMoxNode* target = node->GetLookAtTarget();
    int code = light->GetLightType();
    // Only host lights with type code 1 or 4 are bound to a target, and only when the target has a
    // host node of its own.
    if (target && (code == 1 || code == 4) && Host(target)->GetHostNode()) {
        m_mainInterface->BindToTarget(host, Host(target)->GetHostNode());
        Host(target)->GetHostNode()->SetIsTarget(true);
    }
}

void MoxMaxImport::ImportCameraSettings(ZuMoxNode* node, ZuMoxNode* moxRoot)
{
    HostNode* host = Host(node)->GetHostNode();
    auto* camera = dynamic_cast<CameraObject*>(host->EvalWorldState(0).obj);
    auto* attribute = dynamic_cast<ZuMoxCamera*>(node->GetNodeAttribute());
    if (!camera || !attribute || camera->GetSuperClassId() != hostid::Camera)
        return;
    double up[3] = {0.0, 1.0, 0.0}, turned[3];
    // The scene's Y axis goes through the import's rotation first, so the stored up vector fits
    // the converted scene.
    ZugeMatrixRotateVector(turned, m_yUpRotation, up);
    Host(node)->SetCameraUpVector(ZugeTVector(turned[0], turned[1], turned[2]));

    switch (attribute->GetProjectionType()) {
    case 0:
        camera->SetOrthographic(0);
        break;
    case 1:
        camera->SetOrthographic(1);
        break;
    // An unknown projection counts as not orthographic and ends the work here: clip planes, target
    // and target distance keep their host values.
    default:
        camera->SetOrthographic(0);
        return;
    }
    switch (attribute->GetApertureMode()) {
    case 0:
    case 1:
        camera->SetFieldOfViewType(0);
        break;
    case 2:
        camera->SetFieldOfViewType(1);
        break;
    default:
        break;
    }
    double nearPlane = attribute->GetNearPlane();
    double farPlane = attribute->GetFarPlane();
    // The test for exactly 10 and 4000 must come before the scaling below, which would change both
    // numbers.
    if (nearPlane == 10.0 && farPlane == 4000.0)
        camera->SetManualClip(0);
    if (moxRoot) {
        ZuMoxTakeNode* take = moxRoot->GetCurrentTakeNode();
        // A root scale of 2 gives a factor of 0.5, so a near plane of 10 becomes 5. A missing
        // curve or a scale of 0 gives a factor of 1.
        double factor = InverseScaleFactor(CurveValue(take ? take->GetTransformSX() : nullptr, 1.0));
        nearPlane *= factor;
        farPlane *= factor;
    }
    camera->SetClipDistance(0, 1, float(nearPlane));
    camera->SetClipDistance(0, 2, float(farPlane));
    ZuMoxNode* target = node->GetLookAtTarget();
    if (target) {
        if (HostNode* targetHost = Host(target)->GetHostNode()) {
            m_mainInterface->BindToTarget(host, targetHost);
            targetHost->SetIsTarget(true);
        }
        // The distance below is for cameras without a target; one with a target leaves here even
        // if that target has no host node.
        return;
    }
    ZugeTVector interest = attribute->GetInterestPosition();
    ZuMoxTakeNode* take = node->GetDefaultTakeNode();
    double t[3] = {CurveValue(take ? take->GetTransformTX() : nullptr, 0.0),
                   CurveValue(take ? take->GetTransformTY() : nullptr, 0.0),
                   CurveValue(take ? take->GetTransformTZ() : nullptr, 0.0)};
    double position[3];
    ZugeMatrixTransformPoint(position, node->GetPivotSetMatrix(1, false), t);
    double dx = interest[0] - position[0], dy = interest[1] - position[1], dz = interest[2] - position[2];
    // A camera at (0, 0, 0) with its interest at (3, 4, 0) gets a distance of 5.
    camera->SetTargetDistance(0, float(std::sqrt(dx * dx + dy * dy + dz * dz)));
}

void MoxMaxImport::FinishNodeImport(ZuMoxNode* node)
{
    HostNode* host = Host(node)->GetHostNode();
    if (!host)
        return;
    MoxMaxUserParams& params = GetUserParams();
    HostTime t = m_mainInterface->GetTime();
    host->SetBoneOption(1, 1, 0);
    host->SetBoneOption(2, 1);
    host->SetBoneOption(3, 0);
    host->SetBoneOption(4, 1);
    host->SetBoneOption(6, 0);
    host->SetBoneOption(5, 0);
    host->SetWireColor(0xCBBAAE);
    host->SetFurtherSwitch(0);

    HostObject* object = host->EvalWorldState(0).obj;
    ParameterBlock* block = object ? object->GetParameterBlock(0) : nullptr;
    float width = float(params.GetBoneWidth());
    float height = float(params.GetBoneHeight());
    if (ZuMoxSkeleton* skeleton = node->GetSkeleton()) {
        // The size is a percentage over the unit scale: 100 with a unit scale of 0.5 gives 2. If
        // the result is not finite, as with a unit scale of 0, both sides take the width
        // parameter.
        double size = skeleton->GetSize() * 0.01 / m_unitScale;
        width = height = std::isfinite(size) ? float(size) : width;
    }
    float longer = width > height ? width : height;
    if (block) {
        // These values suit a bone without children, whose length is its larger side. The branch
        // for children below can replace the taper and the length.
        block->SetValue(0, 0, width);
        block->SetValue(1, 0, height);
        block->SetValue(2, 0, 100.0f);
        block->SetValue(3, 0, longer);
    }
    int children = host->NumberOfChildren();
    if (children > 0) {
        Point3 sum(0.0f, 0.0f, 0.0f);
        int counted = 0;
        // Null children are not counted, so they do not pull the mean toward the origin.
        for (int i = 0; i < children; ++i)
            if (HostNode* child = host->GetChildNode(i)) {
                sum += child->GetNodeTM(t).GetTrans();
                ++counted;
            }
        Matrix3 m = host->GetNodeTM(t);
        host->SetNodeTM(t, m);
        Point3 mean = counted > 0 ? sum / float(counted) : Point3(0.0f, 0.0f, 0.0f);
        // The inverse of the node's own matrix brings the mean into the node's frame, where
        // BoneLengthFromMean expects the bone to run along X.
        Point3 local = mean * Inverse(m);
        double p[3] = {local.x, local.y, local.z};
        float length = float(BoneLengthFromMean(p, width, height));
        // Only real bone objects get the measured length; another object with a parameter block
        // keeps the larger side set above.
        if (block && object->GetSuperClassId() == hostid::GeometricObject && object->GetClassId() == hostid::Bone)
            block->SetValue(3, 0, length);
        if (block)
            block->SetValue(2, 0, float(params.GetBoneTaper()));
    }
    host->UpdateBone(t);
}

void MoxMaxImport::ImportMorphChannelAnimation(ZuMoxNode* node, HostNode* hostNode)
{
    ZuMoxGeometry* geometry = node ? node->GetGeometry() : nullptr;
    if (!geometry || !m_converter)
        return;
    for (int i = 0; i < geometry->GetShapeCount(); ++i) {
        ZuFCurve* curve = geometry->GetShapeChannel(node->GetCurrentTakeNode(), i);
        // The controllers count channels in use; an empty shape has none.
        int rank = curve ? GetMorphChannelRank(hostNode, i) : -1;
        Controller* controller = rank >= 0 ? GetMorphChannelController(hostNode, rank) : nullptr;
        if (controller)
            m_converter->ImportCurveToController(curve, controller);
    }
}

Modifier* FindMorpherModifier(HostNode* hostNode)
{
    return FindModifier(hostNode, hostid::Morph);
}

// The angles are packed into a quaternion because the controller is handed a Quat. The value is
// set at time 0, and a null controller is ignored.
void SetControllerEuler(const double angles[3], Controller* controller)
{
    if (!controller)
        return;
    Quat q;
    q.SetEuler(float(angles[0]), float(angles[1]), float(angles[2]));
    controller->SetValue(0, &q, 1, kAbsolute);
}

void SetControllerScale(const double scale[3], Controller* controller)
{
    if (!controller)
        return;
    ScaleValue value(Point3(scale[0], scale[1], scale[2]), Quat());
    controller->SetValue(0, &value, 1, kAbsolute);
}

void SetControllerPoint(const double point[3], Controller* controller)
{
    if (!controller)
        return;
    Point3 p(point[0], point[1], point[2]);
    controller->SetValue(0, &p, 1, kAbsolute);
}

// Cuts the name at the marker and drops the spaces before it: "Steel (Standard)" has the marker at
// 6, steps back to 5 and gives "Steel". Text after the marker goes too. A name that begins with
// the marker is returned whole, and null gives an empty string.
ZuString StripStandardSuffix(const char* text)
{
    ZuString whole(text ? text : "");
    int at = whole.Find("(Standard)");
    if (at <= 0)
        return whole;
    int end = at;
    while (end > 0 && whole.Buffer()[end - 1] == ' ')
        --end;
    return whole.Left(end);
}

}  // namespace moxsdk_2005_08_beta1
