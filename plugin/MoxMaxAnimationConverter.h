#pragma once
#include "base/ZuTime.h"
#include "platform/hostsdk/HostTypes.h"

#include <functional>
#include <string>

class Controller;
class HostNode;
class Interface;
class ZuFCurve;
class ZugeTVector;

namespace moxsdk_2005_08_beta1 {

class MoxMaxChannel;
class MoxMaxMoxSdkManager;
class ZuMoxNode;
class ZuMoxTakeNode;
class ZuMoxUserNotification;

// Turns the curves of the chosen take into keys of host controllers; one
// lives for the length of an import.
class MoxMaxAnimationConverter
{
public:
    // The warning object is not owned and may be null.
    MoxMaxAnimationConverter(Interface* mainInterface, MoxMaxMoxSdkManager* manager,
                             ZuMoxUserNotification* warning = nullptr);

    Interface* GetMainInterface() const { return m_mainInterface; }
    MoxMaxMoxSdkManager* GetManager() const { return m_manager; }
    void SetWarning(ZuMoxUserNotification* warning) { m_warning = warning; }

    // All animation of one node, and its transform at time 0.
    void ConvertNode(ZuMoxNode* node);
    void SetInitialTransform(ZuMoxNode* node);

    // Fresh position, rotation and scale controllers with X, Y, Z float
    // tracks, unless the transform controller keeps a Biped one.
    void ReplacePositionController(Controller* transform);
    void ReplaceRotationController(Controller* transform);
    void ReplaceScaleController(Controller* transform);
    // out: the transform controller's controller of that kind afterwards.
    void AssignTransformController(Controller*& out, Controller* transform, SuperClassId superClass,
                                   const ClassId& classId);

    int ImportPositionKeys(Controller* transform, ZuMoxTakeNode* take);
    int ImportRotationKeys(Controller* transform, ZuMoxTakeNode* take);
    int ImportScaleKeys(Controller* transform, ZuMoxTakeNode* take);
    // 0: one kind of keys, in type; 2: several curves of different kinds
    // have keys; 1: no curve has keys. Null curves have none.
    int ClassifyInterpolation(int& type, ZuFCurve* curves[3]);
    // The curve, scaled by factor (the scene's curve changes), into the
    // float controller.
    void TransferCurve(ZuFCurve* curve, Controller* controller, double factor);

    void WriteKeys(ZuFCurve* curve, MoxMaxChannel* channel);
    void WriteVectorKeys(ZuFCurve* curves[3], MoxMaxChannel* channel);
    // Samples at the sampling rate from the first key time rounded down to
    // a multiple of the period, and at the last key time when it is off that
    // grid; false, writing nothing, when the samples cannot be counted (a
    // period of 0 ticks, too many samples).
    bool WriteResampledKeys(ZuFCurve* curve, MoxMaxChannel* channel);
    bool WriteResampledRotation(ZuFCurve* curves[3], MoxMaxChannel* channel);
    // The curve's keys into the controller, or its default value without
    // keys.
    void ImportCurveToController(ZuFCurve* curve, Controller* controller);

    void ImportVisibility(ZuMoxNode* node);
    void ImportLightAnimation(ZuMoxNode* node);
    void ImportCameraAnimation(ZuMoxNode* node);
    // Animated custom attributes: joined by their own pass.
    void ImportAnimatedCustomAttributes(ZuMoxNode* node);

    // ---- the export direction: host controllers into curves

    // False when the source has no keys; else the destination's keys over
    // the source's key span become the source's.
    bool CopyCurveKeys(ZuFCurve* source, ZuFCurve* destination);
    // The channel's keys, or samples from the first key's time rounded down
    // to the period up to the last key; the key count written. A float
    // channel fills one curve, any other three; nothing is written for a
    // span shorter than one period.
    int ReadChannelCurve(ZuFCurve* curve, MoxMaxChannel* channel, bool resample);
    int ReadChannelCurves(ZuFCurve* curves[3], MoxMaxChannel* channel, bool resample);
    // False when the controller gives no channel. The channel's class may
    // ask for sampling.
    bool ExportControllerCurve(Controller* controller, ZuFCurve* curve, bool resample);
    bool ExportControllerCurves(Controller* controller, ZuFCurve* curves[3], bool gimbal, bool resample);
    // The host node's local transform sampled over the span, both ends
    // rounded down to the period.
    void ResampleNodeTransform(HostNode* host, ZuFCurve* t[3], ZuFCurve* r[3], ZuFCurve* s[3], ZuTime start,
                               ZuTime end, ZuTime period);
    void ResampleNodeRotation(HostNode* host, ZuFCurve* r[3], ZuTime start, ZuTime end, ZuTime period);

    // The defaults of the node's default take from its host node at t and,
    // with animation export on, its animation as the take "Take 001".
    void ExportNodeAnimation(ZuMoxNode* node, ZuTime t, ZuTime start, ZuTime end);
    void ExportTransformAnimation(ZuMoxNode* node, ZuTime t, ZuTime start, ZuTime end);
    void ExportCameraAnimation(ZuMoxNode* node, ZuTime t, ZuTime start, ZuTime end);
    void ExportLightAnimation(ZuMoxNode* node, ZuTime t, ZuTime start, ZuTime end);
    void ExportVisibility(HostNode* host, ZuFCurve* curve, ZuTime t, ZuTime start, ZuTime end);
    void SetTakeDefaults(ZuMoxNode* node, ZuMoxTakeNode* take, ZuTime t);
    // Translation, Euler XYZ degrees and scaling of the host node at t:
    // false when read from its controllers, true when from its local
    // transform (Biped parts and nodes without the three controllers).
    bool GetHostNodeTransform(HostNode* host, ZuTime t, double translation[3], double rotation[3],
                              double scaling[3]);
    // The post-rotation of pivot set 0 from the host's object-offset
    // rotation and the aiming correction (degrees).
    void SetPostRotationFromHost(ZuMoxNode* node, const ZugeTVector& correction);
    void ExportMorphChannel(ZuMoxNode* node, Controller* controller, int shapeIndex);
    // The controllers of the host node's attribute parameters as curves of
    // the node's animatable properties, taken in order.
    void ExportCustomAttributeCurves(ZuMoxNode* node);

    // One sampling period (1 / the sampling rate seconds).
    ZuTime GetSamplingPeriod() const;
    // ceil((end - start) / period) + 1 in 64-bit ticks: 0 for a span that
    // runs backwards, -1 for a period of 0 ticks or more samples than a
    // curve may hold.
    static int64_t CountSpanSamples(ZuTime start, ZuTime end, ZuTime period);
    // The sample count of [start, last] by period, in 64-bit ticks; -1 for
    // a period of 0 ticks or more samples than a curve may hold.
    static int64_t CountSamples(ZuTime start, ZuTime last, ZuTime period);
    // The time rounded down to a multiple of the period.
    static ZuTime FloorToPeriod(ZuTime time, ZuTime period);

private:
    // The node being converted is named in the resampling warning.
    void ReportResampling();
    int ReadChannelCurves(ZuFCurve** curves, int count, MoxMaxChannel* channel, bool resample);
    // Both ends rounded down to the period, the curves emptied, and sample
    // (index, time, host ticks) for each sample under the progress title
    // "Resampling for: " and the host node's name; false when no sample was
    // taken (the curves then stay as they were when there are too many).
    bool ResampleHost(HostNode* host, ZuFCurve* const* curves, int count, ZuTime start, ZuTime end, ZuTime period,
                      const std::function<void(int, ZuTime, HostTime)>& sample);
    // The host's values sampled over the rounded span into the curve, keys
    // of that interpolation; false when no sample was taken.
    bool SampleHostValues(ZuFCurve* curve, ZuTime start, ZuTime end, int interpolation,
                          const std::function<float(HostTime)>& value);
    // The controller there is, else a new one of the class once the owner
    // took it; null when it did not.
    Controller* EnsureController(Controller* existing, SuperClassId superClass, const ClassId& classId,
                                 const std::function<bool(Controller*)>& set,
                                 const std::function<Controller*()>& get);

    Interface* m_mainInterface;
    MoxMaxMoxSdkManager* m_manager;
    ZuMoxUserNotification* m_warning;
    ZuMoxNode* m_node = nullptr;
};

}  // namespace moxsdk_2005_08_beta1
