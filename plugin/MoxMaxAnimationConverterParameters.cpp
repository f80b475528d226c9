// Camera, light and visibility animation.
#include "plugin/MoxMaxAnimationConverter.h"

#include "base/ZugeTVector.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilterKeySync.h"
#include "curves/ZuFCurveKey.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Interface.h"
#include "plugin/MoxMaxChannel.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "plugin/MoxMaxImportMath.h"
#include "plugin/MoxMaxNode.h"
#include "plugin/MoxMaxUserParams.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxTakeNode.h"
#include "scene/ZuMoxTransformCurveConversion.h"

#include <cmath>
#include <functional>

namespace moxsdk_2005_08_beta1 {

namespace {

using Key = ZuFCurveKey;

const float kDegreesToRadians = 0.017453292f;

// A null curve counts as having no keys, so callers can pass a take's channel without checking it
// first.
bool HasKeys(const ZuFCurve* curve)
{
    return curve && curve->KeyGetCount() > 0;
}

}  // namespace

// Returns the existing controller or creates and attaches one of the given class. The set function
// hands it to its owner, and get reads back what the owner now holds. The result is null if there
// is no interface to create with and nothing existed before, so callers have to test it.
Controller* MoxMaxAnimationConverter::EnsureController(Controller* existing, SuperClassId superClass,
                                                       const ClassId& classId,
                                                       const std::function<bool(Controller*)>& set,
                                                       const std::function<Controller*()>& get)
{
    if (existing || !m_mainInterface)
        return existing;
    auto* made = dynamic_cast<Controller*>(m_mainInterface->CreateInstance(superClass, classId));
    // A controller the owner refuses still belongs to this method and is deleted here. Once
    // accepted it is the owner's, which is why get is returned and not made.
    if (made && !set(made))
        made->DeleteThis();
    return get();
}

void MoxMaxAnimationConverter::ImportVisibility(ZuMoxNode* node)
{
    if (!node)
        return;
    ZuMoxTakeNode* take = node->GetCurrentTakeNode();
    HostNode* host = static_cast<MoxMaxNode*>(node)->GetHostNode();
    // Visibility is imported only from a take other than the default one.
    if (!take || node->IsDefaultTake(take) || !host)
        return;
    ZuFCurve* curve = take->GetVisibility();
    if (!HasKeys(curve))
        return;
    Controller* visibility = EnsureController(
        host->GetVisibilityController(), hostid::FloatController, hostid::BezierFloat,
        [host](Controller* c) { return host->SetVisibilityController(c); },
        [host]() { return host->GetVisibilityController(); });
    if (!visibility)
        return;
    MoxMaxChannelBezierFloat channel(visibility);
    WriteKeys(curve, &channel);
}

void MoxMaxAnimationConverter::ImportLightAnimation(ZuMoxNode* node)
{
    if (!node)
        return;
    HostNode* host = static_cast<MoxMaxNode*>(node)->GetHostNode();
    auto* light = dynamic_cast<LightObject*>(EvaluatedObject(host, hostid::Light));
    ZuMoxTakeNode* take = node->GetCurrentTakeNode();
    if (!light || !take)
        return;

    // A light without colour keys keeps the colour it was given.
    ZuFCurve* colour[3] = {take->GetColorX(), take->GetColorY(), take->GetColorZ()};
    // All three curves must exist, but keys on one of them are enough.
    if (colour[0] && colour[1] && colour[2] && (HasKeys(colour[0]) || HasKeys(colour[1]) || HasKeys(colour[2]))) {
        Controller* controller = EnsureController(
            light->GetColorController(), hostid::Point3Controller, hostid::BezierColor,
            [light](Controller* c) { return light->SetColorController(c); },
            [light]() { return light->GetColorController(); });
        if (controller) {
            // The controller stores one key for the whole colour, so the three curves need keys at
            // the same times. The sync adds the missing ones to the take's own curves before the
            // vector keys are written.
            ZuFCurveFilterKeySync sync;
            sync.Apply(colour, 3);
            MoxMaxChannelBezierPoint3 channel(controller);
            WriteVectorKeys(colour, &channel);
        }
    }

    ZuFCurve* intensity = take->GetIntensity();
    if (HasKeys(intensity)) {
        // Intensity is sampled through SetIntensity instead of being written as controller keys.
        // Sampling starts at the first key, rounded down to the period.
        ZuTime period = GetSamplingPeriod();
        ZuTime t = FloorToPeriod(intensity->KeyGetTime(0), period);
        ZuTime end = intensity->KeyGetTime(intensity->KeyGetCount() - 1);
        // Samples while t < end + period, counted before the loop.
        int64_t count = CountSamples(t, end, period);
        // Adds the sample that passes the last key when that key is off the period. With period 10
        // and keys from 12 to 35, sampling starts at 10 and the remainder of 5 adds 40 after 10,
        // 20 and 30. The subtraction is done in 128 bits so that distant times cannot overflow.
        if (count > 0 && (__int128(end.Get()) - t.Get()) % period.Get() != 0)
            ++count;
        if (count < 0 || count > ZuFCurve::kMaxKeyCount) {
            ReportResampling();
        } else {
            // With animate on, setting a value at a time makes a key there instead of changing a
            // constant. SuspendAnimate and ResumeAnimate have to stay paired, so that the user's
            // animate state comes back; do not return from between them.
            SuspendAnimate();
            AnimateOn();
            int hint = 0;
            // The hint carries the curve position from one evaluation to the next, which suits the
            // rising times. The factor 0.01 turns a percentage into the host's multiplier: 150
            // becomes 1.5.
            for (int64_t i = 0; i < count; ++i, t += period)
                light->SetIntensity(HostTicksFromTime(t), float(intensity->Evaluate(t, &hint) * 0.01));
            ResumeAnimate();
        }
    }

    auto* attribute = node->GetLight();
    ZuFCurve* cone = take->GetConeAngle();
    if (!attribute || attribute->GetLightType() != ZuMoxLight::eSpot || !HasKeys(cone))
        return;
    // Hotspot and falloff both receive the one cone curve, so they end up equal. A light exported
    // with 40 and 50 comes back with 45 for both.
    Controller* inner = EnsureController(
        light->GetHotspotController(), hostid::FloatController, hostid::BezierFloat,
        [light](Controller* c) { return light->SetHotspotController(c); },
        [light]() { return light->GetHotspotController(); });
    if (inner) {
        MoxMaxChannelBezierFloat channel(inner);
        WriteKeys(cone, &channel);
    }
    Controller* outer = EnsureController(
        light->GetFalloffController(), hostid::FloatController, hostid::BezierFloat,
        [light](Controller* c) { return light->SetFalloffController(c); },
        [light]() { return light->GetFalloffController(); });
    if (outer) {
        MoxMaxChannelBezierFloat channel(outer);
        WriteKeys(cone, &channel);
    }
}

// Converts the transform curves first, then writes roll or rotation, then the field of view.
// Curves are scaled to radians in place in the current take, so a second run over the same take
// would scale their keys again.
void MoxMaxAnimationConverter::ImportCameraAnimation(ZuMoxNode* node)
{
    if (!node)
        return;
    auto* plugNode = static_cast<MoxMaxNode*>(node);
    HostNode* host = plugNode->GetHostNode();
    auto* cameraObject = dynamic_cast<CameraObject*>(EvaluatedObject(host, hostid::Camera));
    ZuMoxCamera* camera = node->GetCamera();
    ZuMoxTakeNode* take = node->GetCurrentTakeNode();
    if (!cameraObject || !camera)
        return;
    Controller* transform = GetNodeTransformController(host);
    MoxMaxUserParams& params = GetUserParams();

    bool zUp = params.GetBool(eParamImportZUPRotation);
    // With the Z-up option on, conversion happens only for a camera that has an up-vector target,
    // and uses the camera's own up vector. With the option off, it uses the Z axis.
    if (!zUp || node->GetUpVectorTarget()) {
        ZugeTVector up = zUp ? plugNode->GetCameraUpVector() : ZugeTVector(0.0, 0.0, 1.0, 1.0);
        ConvertTransformCurves(node, false, true, true, float(params.GetSamplingRate(false)), &up, nullptr);
    }

    // A camera with a look-at target takes its direction from that target, so only its roll is
    // written. Otherwise the rotation keys are imported. In the look-at case, a missing transform
    // or roll controller ends the method before the field of view.
    if (node->GetLookAtTarget()) {
        if (!transform)
            return;
        Controller* roll = EnsureController(
            transform->GetRollController(), hostid::FloatController, hostid::BezierFloat,
            [transform](Controller* c) { return transform->SetRollController(c); },
            [transform]() { return transform->GetRollController(); });
        ZuFCurve* curve = take ? take->GetRoll() : nullptr;
        if (!roll)
            return;
        if (curve) {
            // The sign is reversed as on export, so -28.65 degrees gives 0.5 radians.
            curve->KeyScaleValue(false, -kDegreesToRadians);
            MoxMaxChannelBezierFloat channel(roll);
            if (HasKeys(curve)) {
                WriteKeys(curve, &channel);
            } else {
                // A roll without keys is still written, as a single key at time zero holding the
                // curve's value.
                Key key;
                key.Set(ZuTime(), curve->GetValue(), Key::eInterpolationCubic, Key::eTangentAuto, 0.0f, 0.0f, 0,
                        0.33333334f, 0.33333334f, 0.0f, 0.0f);
                ZuFCurve* curves[1] = {curve};
                ZuFCurveKey* keys[1] = {&key};
                channel.SetKeyCount(1);
                channel.SetKey(0, curves, keys);
            }
        }
    } else if (transform) {
        ImportRotationKeys(transform, take);
    }

    Controller* fovController = EnsureController(
        cameraObject->GetFieldOfViewController(), hostid::FloatController, hostid::BezierFloat,
        [cameraObject](Controller* c) { return cameraObject->SetFieldOfViewController(c); },
        [cameraObject]() { return cameraObject->GetFieldOfViewController(); });
    double fov = camera->ComputeFieldOfView();
    int mode = camera->GetApertureMode();
    // Aperture mode 0 reads the X channel, the other modes the plain field of view. Without a take
    // there is no curve, and the controller keeps its value.
    ZuFCurve* curve = !take ? nullptr : mode == 0 ? take->GetFieldOfViewX() : take->GetFieldOfView();
    if (!fovController || !curve)
        return;
    bool keyed = HasKeys(curve);
    // The angle computed from the camera serves only when the curve has no keys.
    if (keyed)
        fov = curve->GetValue();
    curve->KeyScaleValue(false, kDegreesToRadians);
    fov = fov * kDegreesToRadians;
    if (mode == 2 && m_mainInterface) {
        double aspect = double(m_mainInterface->GetRenderWidth()) / double(m_mainInterface->GetRenderHeight());
        // The inverse of the vertical conversion on export, in radians and therefore after the
        // scaling. At 640 by 480, 73.74 degrees has a half-angle tangent of 0.75, multiplied to 1,
        // which gives 90 degrees.
        auto horizontal = [aspect](double v) { return 2.0 * std::atan(std::tan(v * 0.5) * aspect); };
        fov = horizontal(fov);
        curve->SetDefaultValue(float(fov));
        for (int i = 0; i < curve->KeyGetCount(); ++i)
            curve->KeySetValue(i, float(horizontal(curve->KeyGetValue(i))));
    }
    if (keyed) {
        MoxMaxChannelBezierFloat channel(fovController);
        // Keys replace the static angle. Without them the angle is set as an absolute value at
        // time 0, and only on a controller whose value is a single float, since SetValue is handed
        // the address of one.
        WriteKeys(curve, &channel);
    } else if (fovController->GetValueType() == ValueType::Float) {
        float value = float(fov);
        fovController->SetValue(0, &value, 1, kAbsolute);
    }
}

}  // namespace moxsdk_2005_08_beta1
