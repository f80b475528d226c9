// Transform controllers and the transfer of curve keys into them.
#include "plugin/MoxMaxAnimationConverter.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilterGimbleKiller.h"
#include "curves/ZuFCurveKey.h"
#include "curves/ZuFCurveTools.h"
#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/Interface.h"
#include "plugin/MoxMaxChannel.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "plugin/MoxMaxUserParams.h"
#include "plugin/MyZuFCurveFilterConstantKeyReducer.h"
#include "plugin/ZuMoxUserNotification.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxTakeNode.h"

#include <climits>

namespace moxsdk_2005_08_beta1 {

namespace {

using Key = ZuFCurveKey;

// Passed to the warning's AddDetail by ReportResampling, the one place in this code that uses it.
const int kResamplingWarning = 18;
const unsigned long kKeyControlInterface = 0x1060;
// Rotation curves hold degrees while the rotation's axis controllers are given radians, so
// ImportRotationKeys hands this factor to TransferCurve.
const double kDegreesToRadians = 0.017453292519943295;
const float kAutoWeight = 0.33333334f;

// Removes the keys but keeps the controller. One that gives no KeyControl for the interface id is
// left as it is, because the dynamic_cast then yields null.
void ClearKeys(Controller* controller)
{
    if (!controller)
        return;
    if (auto* keys = dynamic_cast<KeyControl*>(controller->GetInterface(kKeyControlInterface)))
        keys->SetNumKeys(0);
}

// A cubic key with automatic tangents and equal weights on both sides. The resampling writers make
// one such key and then change only its value and time for each sample.
Key AutoKey(ZuTime time, float value)
{
    Key key;
    key.Set(time, value, Key::eInterpolationCubic, Key::eTangentAuto, 0.0f, 0.0f, 0, kAutoWeight, kAutoWeight, 0.0f,
            0.0f);
    return key;
}

// The three curves through the constant key reducer of the import, those
// that exist.
void ReduceConstantKeys(ZuFCurve* curves[3])
{
    // The curves that exist are packed to the front because the reducer is given an array and a
    // count. With X and Z only, present holds those two and n is 2.
    ZuFCurve* present[3];
    int n = 0;
    for (int k = 0; k < 3; ++k)
        if (curves[k])
            present[n++] = curves[k];
    MyZuFCurveFilterConstantKeyReducer reducer(false);
    reducer.Apply(present, n);
}

// The first and last key times over the curves with keys; false when none
// has keys.
bool KeySpan(ZuFCurve* const curves[3], ZuTime& start, ZuTime& end)
{
    // Only the first and last key of each curve are read, which relies on keys standing in time
    // order. Curves keyed over 10..40 and 5..30 give 5..40. The first curve with keys seeds both
    // ends, so start and end may come in uninitialised, and they stay unwritten when the result is
    // false.
    bool any = false;
    for (int k = 0; k < 3; ++k) {
        const ZuFCurve* c = curves[k];
        if (!c || c->KeyGetCount() == 0)
            continue;
        ZuTime first = c->KeyGetTime(0), last = c->KeyGetTime(c->KeyGetCount() - 1);
        if (!any || first < start)
            start = first;
        if (!any || last > end)
            end = last;
        any = true;
    }
    return any;
}

// The samples of [start, last] by period, plus one at last itself when it
// is off the grid (offGrid), so that the last pose is kept; -1 when refused.
int64_t CountSamplesToLast(ZuTime start, ZuTime last, ZuTime period, bool& offGrid)
{
    // With start 0, last 25 and period 10, the grid gives 0, 10 and 20, so CountSamples answers 3.
    // The remainder of 5 sets offGrid and raises the count to 4, the fourth sample being 25
    // itself.
    int64_t count = MoxMaxAnimationConverter::CountSamples(start, last, period);
    // The count test comes first because a refused count may mean a period of zero, which must not
    // reach the modulo. The subtraction is unsigned so that a span wider than a signed 64-bit
    // value still gives the right distance.
    offGrid = count > 0 && (uint64_t(last.Get()) - uint64_t(start.Get())) % uint64_t(period.Get()) != 0;
    if (offGrid)
        ++count;
    // The limit is tested again since the extra sample can take a count that just fitted past it.
    return count > ZuFCurve::kMaxKeyCount ? -1 : count;
}

}  // namespace

ZuTime MoxMaxAnimationConverter::GetSamplingPeriod() const
{
    ZuTime period;
    // The period is the inverse of the user's rate: 30 samples a second give a thirtieth of a
    // second.
    period.SetFromSeconds(1.0 / GetUserParams().GetSamplingRate(false));
    return period;
}

// Counts the grid points from start through last, both ends included: 0 to 20 by 10 gives 3, and
// equal times give 1. A period that is not positive, a last before start, or more samples than a
// curve may hold gives -1.
int64_t MoxMaxAnimationConverter::CountSamples(ZuTime start, ZuTime last, ZuTime period)
{
    if (period.Get() <= 0 || last < start)
        return -1;
    // The times are widened before the subtraction, as the distance between two 64-bit times can
    // overflow 64 bits. The limit is checked while the count is still wide, so the narrowing
    // cannot change it.
    __int128 count = (__int128(last.Get()) - start.Get()) / period.Get() + 1;
    return count > ZuFCurve::kMaxKeyCount ? -1 : int64_t(count);
}

// The latest grid time not after the given one, the grid running through zero. With a period of
// 10, 25 gives 20 and -25 gives -30.
ZuTime MoxMaxAnimationConverter::FloorToPeriod(ZuTime time, ZuTime period)
{
    int64_t p = period.Get(), t = time.Get();
    if (p <= 0)
        return time;
    // Integer division truncates toward zero, so a negative time off the grid lands one step too
    // late: -25 / 10 is -2, and the decrement makes it -3. Times on the grid have no remainder and
    // are kept.
    __int128 q = t / p;
    if (t % p != 0 && t < 0)
        --q;
    __int128 floor = q * p;
    // Close to the smallest 64-bit time the grid point below can fall out of range, so the result
    // is clamped instead of wrapping.
    return ZuTime(floor < INT64_MIN ? INT64_MIN : int64_t(floor));
}

// Adds the current node's name to the warning. Without a warning object or a node the call does
// nothing, so callers need no test of their own.
void MoxMaxAnimationConverter::ReportResampling()
{
    if (m_warning && m_node)
        m_warning->AddDetail(kResamplingWarning, m_node->GetNameWithoutPrefix().Buffer(), false);
}

// ------------------------------------------------------ controllers

void MoxMaxAnimationConverter::AssignTransformController(Controller*& out, Controller* transform,
                                                         SuperClassId superClass, const ClassId& classId)
{
    if (!transform || !m_mainInterface)
        return;
    // The setter and getter are chosen together by super class, so the steps below are written
    // once for position, rotation and scale. Any other super class returns before an instance is
    // made and leaves out untouched.
    bool (Controller::*set)(Controller*) = nullptr;
    Controller* (Controller::*get)() = nullptr;
    switch (superClass) {
    case hostid::PositionController:
        set = &Controller::SetPositionController, get = &Controller::GetPositionController;
        break;
    case hostid::RotationController:
        set = &Controller::SetRotationController, get = &Controller::GetRotationController;
        break;
    case hostid::ScaleController:
        set = &Controller::SetScaleController, get = &Controller::GetScaleController;
        break;
    default:
        return;
    }
    auto* made = dynamic_cast<Controller*>(m_mainInterface->CreateInstance(superClass, classId));
    // When the setter answers false the new controller is deleted here, as nothing else refers to
    // it; otherwise it is left to the transform.
    if (made && !(transform->*set)(made))
        made->DeleteThis();
    // Read back from the transform rather than taken from made, so out is the controller now in
    // place even when creating or setting the new one failed.
    out = (transform->*get)();
}

// A biped's controller is kept, because the import does not write to it. The controller handed
// back in out is not needed here, and the same holds for the rotation and scale versions below.
void MoxMaxAnimationConverter::ReplacePositionController(Controller* transform)
{
    if (!transform || IsBipedController(transform->GetPositionController()))
        return;
    Controller* out = nullptr;
    AssignTransformController(out, transform, hostid::PositionController, hostid::PositionXYZ);
}

// The Euler controller has a separate controller for each axis, which is where ImportRotationKeys
// sends its three curves.
void MoxMaxAnimationConverter::ReplaceRotationController(Controller* transform)
{
    if (!transform || IsBipedController(transform->GetRotationController()))
        return;
    Controller* out = nullptr;
    AssignTransformController(out, transform, hostid::RotationController, hostid::EulerXYZ);
}

void MoxMaxAnimationConverter::ReplaceScaleController(Controller* transform)
{
    if (!transform || IsBipedController(transform->GetScaleController()))
        return;
    Controller* out = nullptr;
    AssignTransformController(out, transform, hostid::ScaleController, hostid::ScaleXYZ);
}

// ------------------------------------------------------ transform keys

namespace {

// Position and scale alike: the controller, its take curves.
int ImportAxisKeys(MoxMaxAnimationConverter& converter, Controller* controller, ZuFCurve* curves[3])
{
    if (IsBipedController(controller))
        return 1;
    // The result starts at 1, meaning no keys, so that switching animation import off ends in the
    // clearing branch below.
    int type = 0, result = 1;
    if (GetUserParams().GetBool(eParamImportAnimation)) {
        // A take without these curves leaves the controller as it is.
        if (!curves[0] && !curves[1] && !curves[2])
            return 1;
        // The reduction comes before the classification because it works on the keys that the
        // classification reads.
        if (GetUserParams().GetBool(eParamImportApplyCstKeyRed))
            ReduceConstantKeys(curves);
        result = converter.ClassifyInterpolation(type, curves);
    } else {
        // The caller's array is emptied too, so nothing later can transfer a curve while animation
        // import is off.
        curves[0] = curves[1] = curves[2] = nullptr;
    }
    // With no keyed curve the controller is cleared as a whole. Otherwise each axis goes its own
    // way: TransferCurve skips a missing curve and clears the axis of a curve without keys.
    if (result == 1) {
        ClearKeys(controller);
    } else if (controller) {
        converter.TransferCurve(curves[0], controller->GetXController(), 1.0);
        converter.TransferCurve(curves[1], controller->GetYController(), 1.0);
        converter.TransferCurve(curves[2], controller->GetZController(), 1.0);
    }
    return result;
}

}  // namespace

// Returns the class of the curves as ClassifyInterpolation defines it, or 1 when nothing was
// transferred. The scale and rotation versions return 1 in every case.
int MoxMaxAnimationConverter::ImportPositionKeys(Controller* transform, ZuMoxTakeNode* take)
{
    if (!transform)
        return 1;
    ZuFCurve* curves[3] = {nullptr, nullptr, nullptr};
    if (take) {
        curves[0] = take->GetTransformTX();
        curves[1] = take->GetTransformTY();
        curves[2] = take->GetTransformTZ();
    }
    return ImportAxisKeys(*this, transform->GetPositionController(), curves);
}

int MoxMaxAnimationConverter::ImportScaleKeys(Controller* transform, ZuMoxTakeNode* take)
{
    if (!transform)
        return 1;
    ZuFCurve* curves[3] = {nullptr, nullptr, nullptr};
    if (take) {
        curves[0] = take->GetTransformSX();
        curves[1] = take->GetTransformSY();
        curves[2] = take->GetTransformSZ();
    }
    // The result is dropped on purpose of the signature: callers of this method see 1 whatever the
    // curves held.
    ImportAxisKeys(*this, transform->GetScaleController(), curves);
    return 1;
}

// The steps build on each other: the gimbal filter, then the constant key reduction, then the
// classification of what is left, which decides between clearing, one resampled quaternion channel
// and three separate axis transfers.
int MoxMaxAnimationConverter::ImportRotationKeys(Controller* transform, ZuMoxTakeNode* take)
{
    if (!transform)
        return 1;
    Controller* rotation = transform->GetRotationController();
    ClassId classId = rotation ? rotation->GetClassId() : ClassId();
    if (IsBipedController(rotation))
        return 1;
    ZuFCurve* curves[3] = {nullptr, nullptr, nullptr};
    int type = 0, result = 1;
    MoxMaxUserParams& params = GetUserParams();
    if (params.GetBool(eParamImportAnimation)) {
        if (take) {
            curves[0] = take->GetTransformRX();
            curves[1] = take->GetTransformRY();
            curves[2] = take->GetTransformRZ();
        }
        ZuTime start, end;
        // KeySpan must succeed before start and end are compared, as it leaves them unset
        // otherwise. A single key time gives an empty span, and the whole unroll step is skipped.
        if (params.GetBool(eParamImportApplyUnroll) && KeySpan(curves, start, end) && start < end) {
            ZuTime period = GetSamplingPeriod();
            // The scratch curve is a trial run: each curve is copied and resampled there, and the
            // outcome is thrown away. Only a refusal matters, which is reported below; the filter
            // after it runs either way.
            ZuFCurve* scratch = ZuFCurve::Create();
            bool refused = !scratch;
            for (int k = 0; scratch && k < 3; ++k)
                if (curves[k] && (!scratch->CopyFrom(*curves[k], true) ||
                                  !ZuFCurveResample(*scratch, *curves[k], start, end, period,
                                                    Key::eInterpolationCubic, Key::eTangentAuto, true)))
                    refused = true;
            if (scratch)
                ZuFCurve::Destroy(scratch);
            if (refused)
                ReportResampling();
            // The filter works on the three angles as one rotation, so it runs only when all three
            // curves exist.
            if (curves[0] && curves[1] && curves[2]) {
                ZuFCurveFilterGimbleKiller killer;
                killer.Apply(curves, 3);
            }
        }
        if (params.GetBool(eParamImportApplyCstKeyRed))
            ReduceConstantKeys(curves);
        // No curve at all leaves the controller alone, whereas curves without keys classify as 1
        // and clear it.
        if (!curves[0] && !curves[1] && !curves[2])
            return 1;
        result = ClassifyInterpolation(type, curves);
    }
    // Tested only here, so the take's curves have been filtered even when there is no rotation
    // controller to receive them.
    if (!rotation)
        return 1;
    // ClassifyInterpolation answers 0 for three curves of one of these kinds or for exactly one
    // keyed curve. Result 0 with oneKind false is therefore the single keyed curve whose type is
    // none of the three.
    bool oneKind = type == Key::eInterpolationConstant || type == Key::eInterpolationLinear ||
                   type == Key::eInterpolationCubic;
    if (result == 1) {
        ClearKeys(rotation);
    } else if (result == 0 && !oneKind && classId == hostid::BezierRotation) {
        // A quaternion key needs all three angles at one time, so the curves are sampled together
        // instead of being transferred axis by axis.
        MoxMaxChannelBezierQuat channel(rotation);
        if (!WriteResampledRotation(curves, &channel))
            ReportResampling();
    } else {
        // TransferCurve scales the curve's own keys, so the take's rotation curves hold radians
        // after these calls.
        TransferCurve(curves[0], rotation->GetXController(), kDegreesToRadians);
        TransferCurve(curves[1], rotation->GetYController(), kDegreesToRadians);
        TransferCurve(curves[2], rotation->GetZController(), kDegreesToRadians);
    }
    return 1;
}

// Returns 0 when type speaks for every keyed curve, 1 when none is keyed and type is left alone,
// and 2 when several are keyed without all three sharing one plain kind. Linear X and Y beside an
// empty Z give 2, with type taken from X.
int MoxMaxAnimationConverter::ClassifyInterpolation(int& type, ZuFCurve* curves[3])
{
    int kinds[3] = {0, 0, 0};
    bool keyed[3];
    for (int k = 0; k < 3; ++k)
        keyed[k] = curves[k] && ZuFCurveGetSingleInterpolation(kinds[k], *curves[k]);
    if (keyed[0] && keyed[1] && keyed[2] && kinds[0] == kinds[1] && kinds[1] == kinds[2] &&
        (kinds[0] == Key::eInterpolationConstant || kinds[0] == Key::eInterpolationLinear ||
         kinds[0] == Key::eInterpolationCubic)) {
        type = kinds[0];
        return 0;
    }
    int result = 1;
    for (int k = 0; k < 3; ++k) {
        if (!keyed[k])
            continue;
        // The first keyed curve sets the type, and any further one turns the result into 2 even if
        // its kind is the same.
        if (result == 1) {
            type = kinds[k];
            result = 0;
        } else {
            result = 2;
        }
    }
    return result;
}

// Moves one curve into one axis controller. A missing curve leaves the controller's keys alone,
// while a curve without keys clears them.
void MoxMaxAnimationConverter::TransferCurve(ZuFCurve* curve, Controller* controller, double factor)
{
    if (!controller || !curve)
        return;
    // A factor within rounding of 1 counts as 1, so position and scale keys are not rewritten.
    if (factor < 0.9999999999999998 || factor > 1.0000000000000002)
        curve->KeyScaleValue(false, float(factor));
    int type = 0;
    bool keyed = ZuFCurveGetSingleInterpolation(type, *curve);
    if (!keyed) {
        ClearKeys(controller);
        return;
    }
    MoxMaxChannelBezierFloat channel(controller);
    // Constant and cubic keys are copied one for one. Linear keys and any other type are sampled
    // instead, and a warning follows only if the sampling is refused.
    if (type == Key::eInterpolationConstant || type == Key::eInterpolationCubic)
        WriteKeys(curve, &channel);
    else if (!WriteResampledKeys(curve, &channel))
        ReportResampling();
}

// ------------------------------------------------------ key writing

void MoxMaxAnimationConverter::WriteKeys(ZuFCurve* curve, MoxMaxChannel* channel)
{
    if (!curve || !channel)
        return;
    int n = curve->KeyGetCount();
    // The count is set before the keys are written by index. A curve without keys sets it to 0.
    channel->SetKeyCount(n);
    ZuFCurve* curves[1] = {curve};
    for (int i = 0; i < n; ++i) {
        Key key = curve->KeyGet(i);
        ZuFCurveKey* keys[1] = {&key};
        channel->SetKey(i, curves, keys);
    }
}

void MoxMaxAnimationConverter::WriteVectorKeys(ZuFCurve* curves[3], MoxMaxChannel* channel)
{
    if (!curves[0] || !channel)
        return;
    // The first curve decides the number of keys and the others are matched by index. If X has
    // five keys and Y three, Y's entries 3 and 4 are evaluated at X's times; a missing curve gives
    // 0.
    int n = curves[0]->KeyGetCount();
    channel->SetKeyCount(n);
    for (int j = 0; j < n; ++j) {
        Key key[3];
        key[0] = curves[0]->KeyGet(j);
        for (int k = 1; k < 3; ++k) {
            ZuFCurve* c = curves[k];
            if (c && j < c->KeyGetCount())
                key[k] = c->KeyGet(j);
            else
                key[k] = AutoKey(key[0].GetTime(), c ? c->Evaluate(key[0].GetTime()) : 0.0f);
        }
        ZuFCurveKey* keys[3] = {&key[0], &key[1], &key[2]};
        channel->SetKey(j, curves, keys);
    }
}

// True also covers having nothing to write; false means the sample count was refused. That is
// decided before SetKeyCount, so a refusal leaves the channel as it was.
bool MoxMaxAnimationConverter::WriteResampledKeys(ZuFCurve* curve, MoxMaxChannel* channel)
{
    if (!curve || !channel || curve->KeyGetCount() == 0)
        return true;
    ZuTime period = GetSamplingPeriod();
    // Starting on the grid puts the first sample at or before the first key. With a period of 10
    // and keys from 12 to 35, the samples fall at 10, 20, 30 and 35.
    ZuTime start = FloorToPeriod(curve->KeyGetTime(0), period);
    ZuTime last = curve->KeyGetTime(curve->KeyGetCount() - 1);
    bool offGrid = false;
    int64_t count = CountSamplesToLast(start, last, period, offGrid);
    if (count < 0)
        return false;
    channel->SetKeyCount(int(count));
    Key sample = AutoKey(ZuTime(), 0.0f);
    ZuFCurve* curves[1] = {curve};
    ZuFCurveKey* keys[1] = {&sample};
    int hint = 0;
    ZuTime t = start;
    for (int i = 0; i < int(count); ++i, t += period) {
        // Off the grid, the final step would overshoot the last key, 40 instead of 35 in that
        // case, so the last key's own time replaces it.
        ZuTime at = offGrid && i == int(count) - 1 ? last : t;
        sample.SetValue(curve->Evaluate(at, &hint));
        sample.SetTime(at);
        channel->SetKey(i, curves, keys);
    }
    return true;
}

bool MoxMaxAnimationConverter::WriteResampledRotation(ZuFCurve* curves[3], MoxMaxChannel* channel)
{
    // One span over all three curves gives them a common grid, so each key written holds three
    // angles of the same time. The values go to the channel as the curves hold them, without the
    // factor TransferCurve applies.
    ZuTime start, end;
    if (!channel || !KeySpan(curves, start, end))
        return true;
    ZuTime period = GetSamplingPeriod();
    start = FloorToPeriod(start, period);
    bool offGrid = false;
    int64_t count = CountSamplesToLast(start, end, period, offGrid);
    if (count < 0)
        return false;
    channel->SetKeyCount(int(count));
    Key sample[3] = {AutoKey(ZuTime(), 0.0f), AutoKey(ZuTime(), 0.0f), AutoKey(ZuTime(), 0.0f)};
    ZuFCurveKey* keys[3] = {&sample[0], &sample[1], &sample[2]};
    // Each curve keeps its own hint, since their keys need not stand at the same places.
    int hints[3] = {0, 0, 0};
    ZuTime t = start;
    for (int i = 0; i < int(count); ++i, t += period) {
        ZuTime at = offGrid && i == int(count) - 1 ? end : t;
        for (int k = 0; k < 3; ++k) {
            sample[k].SetValue(curves[k] ? curves[k]->Evaluate(at, &hints[k]) : 0.0f);
            sample[k].SetTime(at);
        }
        channel->SetKey(i, curves, keys);
    }
    return true;
}

// A curve with keys is written through whatever channel the factory makes for the controller.
// Without keys, its constant value is set on a float controller instead.
void MoxMaxAnimationConverter::ImportCurveToController(ZuFCurve* curve, Controller* controller)
{
    if (!curve || !controller)
        return;
    if (curve->KeyGetCount() > 0) {
        bool lossy = false;
        // The channel belongs to this code and is deleted after use. If the factory gives none,
        // nothing is written, and the constant value is not used as a substitute.
        if (MoxMaxChannel* channel = MoxMaxChannelFactory(controller, lossy)) {
            WriteKeys(curve, channel);
            delete channel;
        }
        return;
    }
    // Only a float value is the curve's to give.
    if (controller->GetValueType() != ValueType::Float)
        return;
    float value = curve->GetValue();
    controller->SetValue(0, &value, 1, kAbsolute);
}

}  // namespace moxsdk_2005_08_beta1
