// The export direction's node animation: the take defaults of a scene node
// from its host node, and its transform, visibility, camera, light and
// morph animation as curves of the take "Take 001".
#include "plugin/MoxMaxAnimationConverter.h"

#include "base/ZuRotationOrder.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeTVector.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilterKeyReducer.h"
#include "curves/ZuFCurveFilterResample.h"
#include "curves/ZuFCurveFilterUnroll.h"
#include "curves/ZuFCurveKey.h"
#include "curves/ZuFCurveNode.h"
#include "geometry/ZuMoxGeometry.h"
#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Interface.h"
#include "plugin/MoxMaxBipedParts.h"
#include "plugin/MoxMaxChannel.h"
#include "plugin/MoxMaxExportCurves.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "plugin/MoxMaxImportMath.h"
#include "plugin/MoxMaxMoxSdkManager.h"
#include "plugin/MoxMaxNode.h"
#include "plugin/MoxMaxUserParams.h"
#include "plugin/MyZuFCurveFilterConstantKeyReducer.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeLimits.h"
#include "scene/ZuMoxTakeNode.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace moxsdk_2005_08_beta1 {

namespace {

using Key = ZuFCurveKey;

// Single-precision factor for curve keys and controller values. The double below serves the angles
// taken from quaternions, which stay double inside GetHostNodeTransform.
constexpr float kRadiansToDegrees = 57.29578f;
constexpr double kQuatToDegrees = 57.29577951308232;
// Passed as both tangent weights of every key that SampleHostValues writes, a third of the key
// interval on either side.
constexpr float kSampleWeight = 0.33333334f;
const char kExportTake[] = "Take 001";

// Curves are created by ZuFCurve::Create and have to be released by ZuFCurve::Destroy, not by
// delete. Holding them in CurvePtr lets the export methods return early without releasing curves
// by hand.
struct CurveDeleter
{
    void operator()(ZuFCurve* curve) const { ZuFCurve::Destroy(curve); }
};
using CurvePtr = std::unique_ptr<ZuFCurve, CurveDeleter>;

// The cast is unchecked, so a non-null node passed here must really be a MoxMaxNode. A null node
// gives a null host.
HostNode* HostOf(ZuMoxNode* node)
{
    return node ? static_cast<MoxMaxNode*>(node)->GetHostNode() : nullptr;
}

bool HasKeys(const ZuFCurve* curve)
{
    return curve && curve->KeyGetCount() > 0;
}

// The export take of the node, made when missing and current; null when
// it could not be made current.
ZuMoxTakeNode* ExportTake(ZuMoxNode* node)
{
    // Changes the node's current take as a side effect, which later reads of GetCurrentTakeNode
    // see. Callers therefore ask for the take only once they have keys to store, so that a node
    // without animation gets no export take.
    node->CreateTakeNode(kExportTake);
    return node->SetCurrentTakeNode(kExportTake) ? node->GetCurrentTakeNode() : nullptr;
}

// An empty source leaves the destination untouched, so a channel without keys keeps the default
// value that SetTakeDefaults gave it.
void CopyInto(ZuFCurve* destination, ZuFCurve* source)
{
    if (destination && HasKeys(source))
        CopyCurveKeys(destination, source);
}

double DefaultOf(ZuFCurve* curve, double missing)
{
    return curve ? curve->GetValue() : missing;
}

// The filters of a camera's curves: the key reducer, the constant key
// reducer and the resampler onto the period, as the options ask.
void ApplyExportFilters(ZuFCurve* curve, ZuTime period)
{
    // The three options are independent, but their order is fixed: the reducers thin out the keys
    // first and the resampler then works on what is left. Values must already be in their final
    // unit, because the reducer's precision is measured against the values it finds.
    MoxMaxUserParams& params = GetUserParams();
    if (params.GetBool(eParamExportApplyKeyReduce)) {
        ZuFCurveFilterKeyReducer reducer;
        reducer.SetPrecision(params.GetDouble(eParamExportKeyReducePrec));
        reducer.SetKeySync(false);
        reducer.Apply(*curve);
    }
    if (params.GetBool(eParamExportApplyCstKeyRed)) {
        MyZuFCurveFilterConstantKeyReducer reducer(true);
        reducer.Apply(*curve);
    }
    if (params.GetBool(eParamExportApplyKeysOnFrm)) {
        ZuFCurveFilterResample resample;
        resample.SetAlignStartToPeriod(true);
        resample.SetKeepKeyTypes(true);
        resample.SetPeriod(period);
        resample.Apply(*curve);
    }
}

// Unlike the reducer in ExportLightAnimation, this one depends on the user's option. Without the
// option the curve keeps its constant keys.
void ReduceConstantKeys(ZuFCurve* curve)
{
    if (!GetUserParams().GetBool(eParamExportApplyCstKeyRed))
        return;
    MyZuFCurveFilterConstantKeyReducer reducer(true);
    reducer.Apply(*curve);
}

// A null light counts as not targeted, so the result of a failed dynamic_cast can be passed
// straight in.
bool IsTargetedLight(LightObject* light)
{
    return light && (light->GetLightType() == 1 || light->GetLightType() == 4);
}

}  // namespace

// Order matters here. The default take gets its static values first, then the transform is
// exported, which may make the export take current, and only then the camera, which reads its
// position and rotation back from the current take. m_node is set for the duration of the call and
// cleared at the end.
void MoxMaxAnimationConverter::ExportNodeAnimation(ZuMoxNode* node, ZuTime t, ZuTime start, ZuTime end)
{
    if (!node)
        return;
    m_node = node;
    SetTakeDefaults(node, node->GetDefaultTakeNode(), t);
    if (GetUserParams().GetBool(eParamExportAnimation)) {
        ExportTransformAnimation(node, t, start, end);
        if (node->GetCamera())
            ExportCameraAnimation(node, t, start, end);
        else if (node->GetLight())
            ExportLightAnimation(node, t, start, end);
        ExportCustomAttributeCurves(node);
    }
    // Done even when animation export is off, since the correction belongs to the node and not to
    // a take. Lights are turned by 90 degrees about X, cameras by 90 degrees about Y.
    if (node->GetLight())
        SetPostRotationFromHost(node, ZugeTVector(90.0, 0.0, 0.0));
    else if (node->GetCamera())
        SetPostRotationFromHost(node, ZugeTVector(0.0, 90.0, 0.0));
    m_node = nullptr;
}

// Collects keys in ten temporary curves and copies them into the export take only if at least one
// has keys. Transform parts are read from their controllers where possible; if that fails, the
// whole transform is sampled over the span instead.
void MoxMaxAnimationConverter::ExportTransformAnimation(ZuMoxNode* node, ZuTime t, ZuTime start, ZuTime end)
{
    auto* plugNode = static_cast<MoxMaxNode*>(node);
    HostNode* host = HostOf(node);
    // With the biped option on, biped-driven nodes are left out completely, visibility included.
    if (!host || (GetUserParams().GetBool(eParamExportBip2Mox) && plugNode->IsBipedDriven()))
        return;
    ControllerSummary summary(host);
    int k = summary.Classify();
    bool biped = IsBipedNode(host);
    CurvePtr owned[10];
    ZuFCurve* c[10];
    for (int i = 0; i < 10; ++i) {
        owned[i].reset(ZuFCurve::Create());
        if (!(c[i] = owned[i].get()))
            return;
    }
    // The order of c, translation, rotation, scaling and then visibility, must match the channels
    // array further down, because the copy pairs the two by index.
    ZuFCurve* T[3] = {c[0], c[1], c[2]};
    ZuFCurve* R[3] = {c[3], c[4], c[5]};
    ZuFCurve* S[3] = {c[6], c[7], c[8]};
    ZuFCurve* visibility = c[9];
    ZuTime period = GetSamplingPeriod();
    bool camera = node->GetCamera() != nullptr;
    bool rotationExported = false;
    // Class 1 skips the transform, but its visibility is still exported below.
    if (k != 1) {
        const ControllerSummary::Record& position = summary.GetRecord(ControllerSummary::ePosition);
        const ControllerSummary::Record& scale = summary.GetRecord(ControllerSummary::eScale);
        bool targetedCamera = false, targetedLight = false, resample = false;
        if (camera) {
            auto* object = dynamic_cast<CameraObject*>(EvaluatedObject(host, hostid::Camera));
            targetedCamera = object && object->GetTargetType() == 1;
            // Slot 0 of a record is the main controller. A camera without a position controller
            // has to be sampled; a missing scale controller forces sampling only for a camera that
            // is not targeted. The class k plays no part in this choice for cameras and targeted
            // lights.
            resample = !position.controllers[0] || (!targetedCamera && !scale.controllers[0]);
        } else if (node->GetLight() &&
                   IsTargetedLight(dynamic_cast<LightObject*>(EvaluatedObject(host, hostid::Light)))) {
            targetedLight = true;
            resample = !position.controllers[0] || !scale.controllers[0];
        } else {
            resample = k == 2 || k == 3;
        }
        // Bipeds are sampled whatever the tests above decided.
        resample = resample || biped;
        // Axis by axis, each from its own controller, up to the first that
        // gives no curve; else the three from the main controller.
        auto exportPart = [this](const ControllerSummary& s, int record, ZuFCurve* curves[3], bool gimbal,
                                 bool* allAxes) {
            if (s.HasAxisControllers(record)) {
                const ControllerSummary::Record& r = s.GetRecord(record);
                for (int axis = 0; axis < 3; ++axis)
                    if (!ExportControllerCurve(r.controllers[1 + axis], curves[axis], false))
                        return false;
                // Set only after the third axis has succeeded. A rotation that failed halfway is
                // thus not scaled to degrees below, but replaced by the sampled transform.
                if (allAxes)
                    *allAxes = true;
                return true;
            }
            return ExportControllerCurves(s.GetRecord(record).controllers[0], curves, gimbal, false);
        };
        if (resample) {
            ResampleNodeTransform(host, T, R, S, start, end, period);
        } else {
            // A failure carries through this branch: once the position fails, an ordinary node's
            // rotation is not tried, nor is the scale, and everything is sampled at the end. This
            // avoids a mix of controller keys and sampled keys.
            bool failed = !exportPart(summary, ControllerSummary::ePosition, T, false, nullptr);
            if (targetedCamera) {
                // A targeted camera's rotation is its target's.
            } else if (targetedLight) {
                // A targeted light's rotation follows from where its target is, so it is sampled
                // from the node instead of being read from a rotation controller.
                ResampleNodeRotation(host, R, start, end, period);
                rotationExported = true;
            } else if (!failed) {
                bool axes = false;
                failed = !exportPart(summary, ControllerSummary::eRotation, R, true, &axes);
                // Curves from separate axis controllers hold radians and are converted here. For
                // example, a key of 1.5708 becomes about 90. Curves from the main rotation
                // controller are left as they were delivered.
                if (axes)
                    for (ZuFCurve* curve : R)
                        curve->KeyScaleValue(false, kRadiansToDegrees);
                rotationExported = true;
            }
            // Cameras get no scale curve on this path. Their scale stays the static value that
            // SetTakeDefaults works out from the ancestors.
            if (!camera && !failed)
                failed = !exportPart(summary, ControllerSummary::eScale, S, false, nullptr);
            if (failed)
                ResampleNodeTransform(host, T, R, S, start, end, period);
        }
    }
    ExportVisibility(host, visibility, t, start, end);
    // Nothing has touched the export take so far. Returning here leaves a node without keys with
    // its default take values alone.
    bool any = false;
    for (ZuFCurve* curve : c)
        any = any || HasKeys(curve);
    if (!any)
        return;
    ZuMoxTakeNode* take = ExportTake(node);
    if (!take)
        return;
    // Must come before the copy, so that channels without keys hold the node's values at time t.
    // ExportCameraAnimation also reads these defaults once this take is current.
    SetTakeDefaults(node, take, t);
    ZuFCurve* channels[10] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                              take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ(),
                              take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ(),
                              take->GetVisibility()};
    for (int i = 0; i < 10; ++i)
        CopyInto(channels[i], c[i]);
    ZuFCurveNode* root = take->GetRootCurveNode();
    // Unrolls the take's copied rotation curves together through their parent curve node, so this
    // has to follow the copy. It is skipped when the transform was sampled from the outset.
    if (rotationExported && root)
        if (ZuFCurveNode* r = root->FindChildByPath("Transform/R")) {
            ZuFCurveFilterUnroll unroll;
            unroll.Apply(*r, false);
        }
}

void MoxMaxAnimationConverter::ExportVisibility(HostNode* host, ZuFCurve* curve, ZuTime, ZuTime start, ZuTime end)
{
    Controller* controller = host ? host->GetVisibilityController() : nullptr;
    if (!controller || !curve)
        return;
    // A controller that offers this interface has its curve read directly. Any other is sampled
    // per period with linear keys, the host's fraction becoming a percentage: 0.5 is stored as 50.
    if (controller->GetInterface(0x1060))
        ExportControllerCurve(controller, curve, false);
    else
        SampleHostValues(curve, start, end, Key::eInterpolationLinear,
                         [host](HostTime ticks) { return host->GetVisibility(ticks) * 100.0f; });
    // Constant keys may be reduced here, so callers have to test the curve for keys afterwards.
    if (HasKeys(curve))
        ReduceConstantKeys(curve);
}

// Replaces the curve's keys with one key per sampling period, evaluating the given function at
// each time in host ticks. Returns true only if keys were written.
bool MoxMaxAnimationConverter::SampleHostValues(ZuFCurve* curve, ZuTime start, ZuTime end, int interpolation,
                                                const std::function<float(HostTime)>& value)
{
    ZuTime period = GetSamplingPeriod();
    // Both ends are rounded down to the period, so keys fall on period boundaries. With a period
    // of 10, a start of 23 gives keys at 20, 30, 40 and so on.
    start = FloorToPeriod(start, period);
    end = FloorToPeriod(end, period);
    int64_t count = CountSpanSamples(start, end, period);
    // A negative count means the span cannot be sampled. It is reported before KeyClear, so the
    // curve keeps the keys it had.
    if (count < 0) {
        ReportResampling();
        return false;
    }
    curve->KeyClear();
    if (count == 0 || !BeginKeyBatch(&curve, 1, int(count)))
        return false;
    // Keys are filled in by index between BeginKeyBatch and EndKeyBatch. The times rise steadily,
    // which keeps the keys in order, and both batch calls must be given the same count.
    ZuTime time = start;
    for (int i = 0; i < int(count); ++i, time += period)
        curve->KeyGetPtr(i)->Set(time, value(HostTicksFromTime(time)), interpolation, Key::eTangentAuto, 0.0f, 0.0f,
                                 0, kSampleWeight, kSampleWeight, 0.0f, 0.0f);
    EndKeyBatch(&curve, 1, int(count));
    return true;
}

// Sets the camera's static position, interest and look-at target, then exports roll and field of
// view. It needs a current take whose transform defaults are already filled in, and returns
// without doing anything if there is none.
void MoxMaxAnimationConverter::ExportCameraAnimation(ZuMoxNode* node, ZuTime t, ZuTime, ZuTime)
{
    ZuMoxCamera* camera = node ? node->GetCamera() : nullptr;
    HostNode* host = HostOf(node);
    ZuMoxTakeNode* current = node ? node->GetCurrentTakeNode() : nullptr;
    if (!camera || !host || !current)
        return;
    auto* object = dynamic_cast<CameraObject*>(EvaluatedObject(host, hostid::Camera));
    HostTime ticks = HostTicksFromTime(t);
    ZugeTVector position(DefaultOf(current->GetTransformTX(), 0.0), DefaultOf(current->GetTransformTY(), 0.0),
                         DefaultOf(current->GetTransformTZ(), 0.0));
    camera->SetPosition(position);

    ZugeTVector interest;
    HostNode* target = host->GetTarget();
    // The target is looked up by name among the scene's nodes. If the host has a target but no
    // node of that name is found, the interest is computed from the camera's direction as if there
    // were no target.
    ZuMoxNode* targetNode = target && m_manager ? m_manager->FindNode(target->GetName(), 0) : nullptr;
    if (targetNode) {
        node->SetLookAtTarget(targetNode);
        double tr[3], rr[3], sr[3];
        GetHostNodeTransform(target, t, tr, rr, sr);
        interest = ZugeTVector(tr[0], tr[1], tr[2]);
    } else {
        double m[16];
        ZugeMatrixIdentity(m);
        ZugeEulerXYZToMatrix(m, DefaultOf(current->GetTransformRX(), 0.0), DefaultOf(current->GetTransformRY(), 0.0),
                             DefaultOf(current->GetTransformRZ(), 0.0));
        // The camera looks along its X axis, the first three elements of the matrix. With no
        // rotation, position (10, 0, 5) and target distance 100, the interest is (110, 0, 5).
        // Without a camera object the distance is 0 and the interest falls on the camera itself.
        double d = object ? object->GetTargetDistance(ticks) : 0.0;
        interest = ZugeTVector(position[0] + d * m[0], position[1] + d * m[1], position[2] + d * m[2]);
    }
    camera->SetInterestPosition(interest);
    ZuTime period = GetSamplingPeriod();

    // Roll, in degrees and turning the other way.
    Controller* transform = GetNodeTransformController(host);
    Controller* rollController = transform ? transform->GetRollController() : nullptr;
    CurvePtr roll(ZuFCurve::Create());
    if (roll) {
        ExportControllerCurve(rollController, roll.get(), false);
        bool keyed = HasKeys(roll.get());
        if (keyed) {
            // Scaled before the filters, so that the key reducer's precision applies to degrees. A
            // roll of 0.5 radians becomes about -28.65.
            roll->KeyScaleValue(false, -kRadiansToDegrees);
            ApplyExportFilters(roll.get(), period);
        } else if (rollController) {
            // A roll without keys is the controller's value.
            roll->SetDefaultValue(rollController->GetFloat(ticks) * -kRadiansToDegrees);
        }
        // Tested again instead of reusing keyed, because the filters may have removed keys.
        // Without keys, the roll goes to the default take as a plain value and no export take is
        // made for it.
        if (HasKeys(roll.get())) {
            if (ZuMoxTakeNode* take = ExportTake(node))
                CopyInto(take->GetRoll(), roll.get());
        } else if (ZuMoxTakeNode* fallback = node->GetDefaultTakeNode()) {
            if (ZuFCurve* curve = fallback->GetRoll())
                curve->SetDefaultValue(roll->GetValue());
        }
    }

    // Field of view in degrees, vertical for the vertical aperture mode.
    CurvePtr fov(ZuFCurve::Create());
    if (!fov || !object)
        return;
    ExportControllerCurve(object->GetFieldOfViewController(), fov.get(), false);
    int width = m_mainInterface ? m_mainInterface->GetRenderWidth() : 0;
    int height = m_mainInterface ? m_mainInterface->GetRenderHeight() : 0;
    // Uses the render size for the aspect, and leaves the angle as it is when either dimension is
    // missing or zero.
    if (camera->GetApertureMode() == ZuMoxCamera::eVertical && width > 0 && height > 0) {
        double aspect = double(width) / double(height);
        // Works in radians, so it must run before the scaling to degrees. At 640 by 480 the aspect
        // is 1.333; a horizontal 90 degrees has a half-angle tangent of 1, divided to 0.75, which
        // gives a vertical angle of about 73.74 degrees.
        auto vertical = [aspect](float v) { return float(2.0 * std::atan(std::tan(v * 0.5) / aspect)); };
        fov->SetDefaultValue(vertical(fov->GetValue()));
        for (int i = 0; i < fov->KeyGetCount(); ++i)
            fov->KeySetValue(i, vertical(fov->KeyGetValue(i)));
    }
    fov->KeyScaleValue(false, kRadiansToDegrees);
    ApplyExportFilters(fov.get(), period);
    if (HasKeys(fov.get()))
        if (ZuMoxTakeNode* take = ExportTake(node)) {
            // The same curve goes into all three channels, whatever the aperture mode, so a reader
            // finds it in whichever one it uses.
            CopyInto(take->GetFieldOfViewX(), fov.get());
            CopyInto(take->GetFieldOfViewY(), fov.get());
            CopyInto(take->GetFieldOfView(), fov.get());
        }
}

// Colour is read from its controller, while intensity and cone angle are sampled from the light
// object. Each part asks for the export take only when it has keys to store.
void MoxMaxAnimationConverter::ExportLightAnimation(ZuMoxNode* node, ZuTime, ZuTime start, ZuTime end)
{
    HostNode* host = HostOf(node);
    auto* light = dynamic_cast<LightObject*>(EvaluatedObject(host, hostid::Light));
    if (!light)
        return;
    CurvePtr owned[5];
    ZuFCurve* c[5];
    for (int i = 0; i < 5; ++i) {
        owned[i].reset(ZuFCurve::Create());
        if (!(c[i] = owned[i].get()))
            return;
    }
    ZuFCurve* colour[3] = {c[0], c[1], c[2]};
    ExportControllerCurves(light->GetColorController(), colour, false, false);
    // One animated component is enough. CopyInto skips the components without keys, which keep
    // their defaults.
    if (HasKeys(c[0]) || HasKeys(c[1]) || HasKeys(c[2]))
        if (ZuMoxTakeNode* take = ExportTake(node)) {
            CopyInto(take->GetColorX(), c[0]);
            CopyInto(take->GetColorY(), c[1]);
            CopyInto(take->GetColorZ(), c[2]);
        }
    // Sampled, through the export reducer, into the take's curve when keys
    // remain.
    auto sampled = [&](ZuFCurve* curve, const std::function<float(HostTime)>& value,
                       ZuFCurve* (ZuMoxTakeNode::*channel)()) {
        if (!SampleHostValues(curve, start, end, Key::eInterpolationCubic, value))
            return;
        // Runs regardless of the user's option, since sampling writes a key per period even for a
        // value that does not change.
        MyZuFCurveFilterConstantKeyReducer reducer(true);
        reducer.Apply(*curve);
        if (HasKeys(curve))
            if (ZuMoxTakeNode* take = ExportTake(node))
                CopyInto((take->*channel)(), curve);
    };
    // The host's multiplier is stored as a percentage, so 1.5 becomes 150. ImportLightAnimation
    // multiplies by 0.01 to get it back.
    sampled(c[3], [light](HostTime ticks) { return light->GetIntensity(ticks) * 100.0f; },
            &ZuMoxTakeNode::GetIntensity);
    int type = light->GetLightType();
    if (type == 1 || type == 3)
        sampled(c[4],
                [light](HostTime ticks) {
                    // The single cone angle is the mean of hotspot and falloff, with the hotspot
                    // capped at the falloff. Hotspot 40 and falloff 50 give 45; hotspot 60 and
                    // falloff 50 give 50.
                    float falloff = light->GetFalloff(ticks);
                    return (std::min(light->GetHotspot(ticks), falloff) + falloff) / 2.0f;
                },
                &ZuMoxTakeNode::GetConeAngle);
}

// Writes the node's transform at time t as the default values of the take's nine transform curves,
// skipping curves the take lacks. Keys are not touched.
void MoxMaxAnimationConverter::SetTakeDefaults(ZuMoxNode* node, ZuMoxTakeNode* take, ZuTime t)
{
    HostNode* host = HostOf(node);
    if (!host || !take)
        return;
    double T[3], R[3], S[3];
    GetHostNodeTransform(host, t, T, R, S);
    if (node->GetCamera()) {
        // The inverse of the ancestors' scaling; a scale that cannot be
        // inverted counts as 1.
        S[0] = S[1] = S[2] = 1.0;
        // Reads the ancestors' default takes, so those must have been filled in before the
        // camera's. Ancestors scaled by 2 and 4 give the camera 0.5 * 0.25 = 0.125, which cancels
        // their combined scale. An ancestor without a default take is passed over.
        for (ZuMoxNode* up = node->GetParent(); up; up = up->GetParent()) {
            ZuMoxTakeNode* fallback = up->GetDefaultTakeNode();
            if (!fallback)
                continue;
            S[0] *= InverseScaleFactor(DefaultOf(fallback->GetTransformSX(), 1.0));
            S[1] *= InverseScaleFactor(DefaultOf(fallback->GetTransformSY(), 1.0));
            S[2] *= InverseScaleFactor(DefaultOf(fallback->GetTransformSZ(), 1.0));
        }
    }
    ZuFCurve* curves[9] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                           take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ(),
                           take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()};
    const double values[9] = {T[0], T[1], T[2], R[0], R[1], R[2], S[0], S[1], S[2]};
    for (int i = 0; i < 9; ++i)
        if (curves[i])
            curves[i]->SetDefaultValue(float(values[i]));
}

// Gives the transform in degrees, relative to the parent. It returns false when the values came
// straight from the controllers, and true when they were taken from a matrix or when there is no
// host and the identity is returned.
bool MoxMaxAnimationConverter::GetHostNodeTransform(HostNode* host, ZuTime t, double translation[3],
                                                    double rotation[3], double scaling[3])
{
    for (int i = 0; i < 3; ++i) {
        translation[i] = rotation[i] = 0.0;
        scaling[i] = 1.0;
    }
    if (!host)
        return true;
    HostTime ticks = HostTicksFromTime(t);
    Controller* transform = GetNodeTransformController(host);
    Controller* parentTransform = GetNodeTransformController(host->GetParentNode());
    bool biped = IsBipedController(transform);
    Controller* position = transform ? transform->GetPositionController() : nullptr;
    Controller* turn = transform ? transform->GetRotationController() : nullptr;
    Controller* scale = transform ? transform->GetScaleController() : nullptr;
    // The controllers are used only if all three exist and neither the node nor its parent is a
    // biped. Otherwise all parts come from one local matrix, so that the parts always belong
    // together.
    if (!biped && !IsBipedController(parentTransform) && position && turn && scale) {
        Point3 p = position->GetPoint3(ticks);
        float angles[3];
        QuatToEuler(turn->GetQuat(ticks), angles);
        Point3 s = scale->GetScale(ticks).s;
        for (int i = 0; i < 3; ++i) {
            translation[i] = p[i];
            rotation[i] = angles[i] * kQuatToDegrees;
            scaling[i] = s[i];
        }
        return false;
    }
    Matrix3 local;
    // A biped's own matrix is taken without scale, so that scaling does not enter its local
    // transform.
    if (biped)
        GetLocalTransformWithoutScale(local, host, ticks);
    else
        GetLocalTransform(local, host, ticks);
    double m[16];
    MatrixFromHostMatrix(m, local);
    ZugeAffineMatrixGetRotation(rotation, m);
    ZugeAffineMatrixGetScaling(scaling, m);
    // The translation is in the matrix's last row, elements 12 to 14.
    for (int i = 0; i < 3; ++i)
        translation[i] = m[12 + i];
    return true;
}

// Stores the inverse of the object offset rotation combined with the correction as the node's post
// rotation. With no offset and a correction of 90 degrees about X, that is a turn of -90 degrees
// about X.
void MoxMaxAnimationConverter::SetPostRotationFromHost(ZuMoxNode* node, const ZugeTVector& correction)
{
    HostNode* host = HostOf(node);
    if (!host)
        return;
    Controller* transform = GetNodeTransformController(host);
    Controller* turn = transform ? transform->GetRotationController() : nullptr;
    int order = turn ? turn->GetEulerOrder() : 0;
    // Orders outside 1 to 5, and a missing rotation controller, fall back to order 0. The same
    // order is used to split the matrix into angles and is stored on the node, and the two must
    // agree for the angles to mean the same rotation.
    if (order < 1 || order > 5)
        order = 0;
    Matrix3 offset(true);
    host->GetObjectOffsetRotation().MakeMatrix(offset);
    Matrix3 turnBy(true);
    const float k = float(kImportDegreesToRadians);
    turnBy.RotateX(float(correction[0]) * k);
    turnBy.RotateY(float(correction[1]) * k);
    turnBy.RotateZ(float(correction[2]) * k);
    double m[16];
    MatrixFromHostMatrix(m, Inverse(offset * turnBy));
    double euler[3];
    ZuRotationOrder::FromNodeOrder(ERotationOrder(order)).MatrixToEuler(euler, m);
    node->SetPivotState(0, 0);
    node->SetRotationOrder(0, ERotationOrder(order));
    node->SetPostRotation(0, ZugeTVector(euler[0], euler[1], euler[2]));
    if (ZuMoxNodeLimits* limits = node->GetLimits())
        limits->SetRotationActive(true);
}

// Gives the shape's channel in the default take the controller's present value, then copies the
// controller's keys into the export take if animation is exported and there are keys.
void MoxMaxAnimationConverter::ExportMorphChannel(ZuMoxNode* node, Controller* controller, int shapeIndex)
{
    ZuMoxGeometry* geometry = node ? node->GetGeometry() : nullptr;
    if (!geometry || !controller)
        return;
    // The static value is taken at the host's current time, or at 0 without an interface, and not
    // at a time passed in by the caller.
    HostTime now = m_mainInterface ? m_mainInterface->GetTime() : 0;
    float value = controller->GetFloat(now);
    auto prepare = [&](ZuFCurve* curve) {
        if (!curve)
            return;
        SetCurveColorByIndex(curve, shapeIndex);
        curve->SetDefaultValue(value);
    };
    prepare(geometry->GetShapeChannel(node->GetDefaultTakeNode(), shapeIndex));
    if (!GetUserParams().GetBool(eParamExportAnimation))
        return;
    bool lossy = false;
    MoxMaxChannel* channel = MoxMaxChannelFactory(controller, lossy);
    if (!channel)
        return;
    if (channel->GetKeyCount() > 0)
        if (ZuMoxTakeNode* take = ExportTake(node)) {
            ZuFCurve* curve = geometry->GetShapeChannel(take, shapeIndex);
            // The export take has its own curve for the shape, so colour and default value are set
            // again before the keys are read into it.
            prepare(curve);
            if (curve)
                ReadChannelCurve(curve, channel, lossy);
        }
    // The channel is owned here. A return added after the null check above would have to delete it
    // too.
    delete channel;
}

}  // namespace moxsdk_2005_08_beta1
