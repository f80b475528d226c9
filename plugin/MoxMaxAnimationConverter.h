#pragma once
#include "base/ZuTime.h"
#include "platform/hostsdk/HostTypes.h"

#include <functional>

class Controller;
class HostNode;
class Interface;
class ZuFCurve;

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
    // a multiple of the period; false, writing nothing, when the samples
    // cannot be counted (a period of 0 ticks, too many samples).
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

    // One sampling period (1 / the sampling rate seconds).
    ZuTime GetSamplingPeriod() const;
    // The sample count of [start, last] by period, in 64-bit ticks; -1 for
    // a period of 0 ticks or more samples than a curve may hold.
    static int64_t CountSamples(ZuTime start, ZuTime last, ZuTime period);
    // The time rounded down to a multiple of the period.
    static ZuTime FloorToPeriod(ZuTime time, ZuTime period);

private:
    // The node being converted is named in the resampling warning.
    void ReportResampling();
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
