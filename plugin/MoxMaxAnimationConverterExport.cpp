// The export direction's curve building: host controllers read key by key
// or sampled into curves, and node transforms sampled.
#include "plugin/MoxMaxAnimationConverter.h"

#include "base/ZugeMatrixMath.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilterGimbleKiller.h"
#include "curves/ZuFCurveKey.h"
#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/Interface.h"
#include "plugin/MoxMaxBipedParts.h"
#include "plugin/MoxMaxChannel.h"
#include "plugin/MoxMaxExportCurves.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "plugin/MoxMaxImportMath.h"
#include "plugin/MoxMaxUserParams.h"
#include "plugin/MyZuFCurveFilterConstantKeyReducer.h"

#include <climits>
#include <functional>
#include <string>

namespace moxsdk_2005_08_beta1 {

namespace {

using Key = ZuFCurveKey;

constexpr unsigned long kKeyControlInterface = 0x1060;
constexpr float kSampleWeight = 0.33333334f;

KeyControl* KeyControlOf(Controller* controller)
{
    // A null interface passes through dynamic_cast as null, so callers need only one check.
    return controller ? dynamic_cast<KeyControl*>(controller->GetInterface(kKeyControlInterface)) : nullptr;
}

int StatusOf(Controller* controller)
{
    if (!controller)
        return ControllerSummary::eMissing;
    KeyControl* keys = KeyControlOf(controller);
    if (!keys)
        return ControllerSummary::eNoKeyControl;
    // A single key holds one constant value, so it counts as still, just like no key; two keys are
    // the least that count as animated.
    return keys->GetNumKeys() <= 1 ? ControllerSummary::eStill : ControllerSummary::eAnimated;
}

bool AllPresent(ZuFCurve* const* curves, int count)
{
    for (int c = 0; c < count; ++c)
        if (!curves[c])
            return false;
    return true;
}

void SetSample(ZuFCurve* curve, int i, ZuTime t, double value)
{
    // The key must exist already, so the caller opens a batch covering index i first. Each sample
    // is cubic with automatic tangents and a weight of a third on both sides.
    curve->KeyGetPtr(i)->Set(t, float(value), Key::eInterpolationCubic, Key::eTangentAuto, 0.0f, 0.0f, 0,
                             kSampleWeight, kSampleWeight, 0.0f, 0.0f);
}

// The keys of the three curves through the export's constant key reducer
// when the options ask for it.
void ReduceForExport(ZuFCurve** curves, int count)
{
    if (!GetUserParams().GetBool(eParamExportApplyCstKeyRed))
        return;
    MyZuFCurveFilterConstantKeyReducer reducer(true);
    reducer.Apply(curves, count);
}

// A rotation resampled from the host: the gimbal killer without its key
// synchronisation, then the export reducer.
void FilterSampledRotation(ZuFCurve* r[3])
{
    ZuFCurveFilterGimbleKiller gimbal;
    // SetSample gave the three curves keys at the same times, so there is nothing to synchronise.
    // The gimbal filter also runs before the reducer, while the keys still line up.
    gimbal.SetApplyKeySync(false);
    gimbal.Apply(r, 3);
    ReduceForExport(r, 3);
}

}  // namespace

// ------------------------------------------------------------ summary

ControllerSummary::ControllerSummary(HostNode* node)
{
    for (int r = 0; r < eRecordCount; ++r)
        FillRecord(r, node);
}

// Slot 0 takes the main controller and slots 1 to 3 its X, Y and Z controllers. A node without the
// needed controller leaves all four slots null, with the status eMissing.
void ControllerSummary::FillRecord(int record, HostNode* node)
{
    if (record < 0 || record >= eRecordCount)
        return;
    Record& out = m_records[record];
    // Cleared first, so that filling a record again keeps no controller of an earlier node.
    out = Record();
    Controller* main = nullptr;
    if (record == eVisibility) {
        main = node ? node->GetVisibilityController() : nullptr;
    } else if (Controller* transform = GetNodeTransformController(node)) {
        main = record == ePosition   ? transform->GetPositionController()
               : record == eRotation ? transform->GetRotationController()
                                     : transform->GetScaleController();
    }
    out.controllers[0] = main;
    if (main) {
        out.controllers[1] = main->GetXController();
        out.controllers[2] = main->GetYController();
        out.controllers[3] = main->GetZController();
    }
    for (int c = 0; c < 4; ++c)
        out.status[c] = StatusOf(out.controllers[c]);
}

bool ControllerSummary::HasAxisControllers(int record) const
{
    if (record < 0 || record >= eRecordCount)
        return false;
    const Record& r = m_records[record];
    return r.controllers[1] && r.controllers[2] && r.controllers[3];
}

// The codes are tested in a fixed order: 2 when position, rotation or scale has no controller, 3
// when an axis controller has no key control, 0 when something is animated, else 1. An animated X
// position together with a Y scale lacking key control therefore gives 3, not 0.
int ControllerSummary::Classify() const
{
    for (int r = ePosition; r <= eScale; ++r)
        if (!HasAxisControllers(r) && !m_records[r].controllers[0])
            return 2;
    bool animated = false;
    for (int r = ePosition; r <= eScale; ++r)
        for (int c = 0; c < 4; ++c) {
            int status = m_records[r].status[c];
            // A main controller without key control is accepted, as its keys may sit in the axis
            // controllers; only slots 1 to 3 lead to 3.
            if (status == eAnimated)
                animated = true;
            else if (status == eNoKeyControl && c > 0)
                return 3;
        }
    // Visibility can make the node animated, but a missing visibility controller never changes the
    // result.
    if (animated || m_records[eVisibility].status[0] == eAnimated)
        return 0;
    return 1;
}

bool BeginKeyBatch(ZuFCurve* const* curves, int count, int n)
{
    bool ok = true;
    // The call stands left of the && so that it runs for each curve even after one has failed; the
    // closing loop below then treats them all alike.
    for (int c = 0; c < count; ++c)
        ok = curves[c]->KeyBatchBegin(n) && ok;
    // On failure each curve is closed with its own key count, and the caller must not call
    // EndKeyBatch.
    if (!ok)
        for (int c = 0; c < count; ++c)
            curves[c]->KeyBatchEnd(curves[c]->KeyGetCount());
    return ok;
}

// Pairs with a successful BeginKeyBatch; n is the number of keys the caller filled in every curve.
void EndKeyBatch(ZuFCurve* const* curves, int count, int n)
{
    for (int c = 0; c < count; ++c)
        curves[c]->KeyBatchEnd(n);
}

bool KeysAgreeInMode(ZuFCurve* curves[3])
{
    if (!curves || !AllPresent(curves, 3))
        return false;
    int n = curves[0]->KeyGetCount();
    // The first curve sets how many keys are compared. Further keys of the other two are not
    // looked at, and an empty first curve gives true.
    if (curves[1]->KeyGetCount() < n || curves[2]->KeyGetCount() < n)
        return false;
    for (int i = 0; i < n; ++i) {
        const Key& a = *curves[0]->KeyGetPtr(i);
        for (int c = 1; c < 3; ++c) {
            // Keys are paired by index and their times are not compared. The tangent mode counts
            // only for cubic keys.
            const Key& b = *curves[c]->KeyGetPtr(i);
            if (b.GetInterpolation() != a.GetInterpolation() ||
                (a.IsCubic() && b.GetTangentMode() != a.GetTangentMode()))
                return false;
        }
    }
    return true;
}

// ------------------------------------------------------------ converter

int64_t MoxMaxAnimationConverter::CountSpanSamples(ZuTime start, ZuTime end, ZuTime period)
{
    if (period.Get() <= 0)
        return -1;
    // The difference of two 64-bit times can exceed 64 bits, so it is taken in 128.
    __int128 span = __int128(end.Get()) - start.Get();
    if (span < 0)
        return 0;
    // The span is rounded up to whole periods, plus one for the start. With a period of 10, a span
    // of 20 gives 3 samples, and a span of 25 gives 4, the last one at 30. An empty span gives 1.
    __int128 count = (span + period.Get() - 1) / period.Get() + 1;
    return count > ZuFCurve::kMaxKeyCount ? -1 : int64_t(count);
}

bool MoxMaxAnimationConverter::CopyCurveKeys(ZuFCurve* source, ZuFCurve* destination)
{
    // The global qualifier on the call below picks the free function, which takes the destination
    // first; the bare name would find this method and call it again.
    if (!source || !destination || source->KeyGetCount() == 0)
        return false;
    ::moxsdk_2005_08_beta1::CopyCurveKeys(destination, source);
    return true;
}

int MoxMaxAnimationConverter::ReadChannelCurves(ZuFCurve** curves, int count, MoxMaxChannel* channel, bool resample)
{
    if (!curves || !channel || !AllPresent(curves, count))
        return 0;
    // A channel of one float fills one curve; any other value three.
    Controller* controller = channel->GetController();
    bool floatValue = controller && controller->GetValueType() == ValueType::Float;
    // A channel without a controller counts as not float, so it is accepted only with three
    // curves.
    if (floatValue != (count == 1))
        return 0;
    int n = channel->GetKeyCount();
    if (n <= 0)
        return 0;
    Key* previous[3] = {};
    Key* keys[3] = {};
    if (!resample) {
        if (!BeginKeyBatch(curves, count, n))
            return 0;
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < count; ++c) {
                // The first key is passed as its own predecessor, so the channel gets a valid
                // pointer even at index 0.
                previous[c] = curves[c]->KeyGetPtr(i > 0 ? i - 1 : 0);
                keys[c] = curves[c]->KeyGetPtr(i);
            }
            channel->GetKey(i, previous, keys);
        }
        EndKeyBatch(curves, count, n);
        return n;
    }
    ZuTime period = GetSamplingPeriod();
    ZuTime start = FloorToPeriod(channel->GetKeyTime(0), period);
    ZuTime end = channel->GetKeyTime(n - 1);
    // The period is tested before it divides. With a period of 10, keys from 13 to 19 start at 10
    // and span no whole period, so nothing is written; keys from 13 to 25 give samples at 10, 20
    // and 30.
    if (period.Get() <= 0 || (__int128(end.Get()) - start.Get()) / period.Get() <= 0)
        return 0;
    int64_t samples = CountSpanSamples(start, end, period);
    // The span is positive by now, so this is reached only when there are more samples than a
    // curve may hold.
    if (samples <= 0) {
        ReportResampling();
        return 0;
    }
    int total = int(samples);
    if (!BeginKeyBatch(curves, count, total))
        return 0;
    ZuTime t = start;
    for (int i = 0; i < total; ++i, t += period) {
        for (int c = 0; c < count; ++c)
            keys[c] = curves[c]->KeyGetPtr(i);
        channel->AddSampledKey(t, curves, keys);
    }
    EndKeyBatch(curves, count, total);
    return total;
}

int MoxMaxAnimationConverter::ReadChannelCurve(ZuFCurve* curve, MoxMaxChannel* channel, bool resample)
{
    ZuFCurve* curves[1] = {curve};
    return ReadChannelCurves(curves, 1, channel, resample);
}

int MoxMaxAnimationConverter::ReadChannelCurves(ZuFCurve* curves[3], MoxMaxChannel* channel, bool resample)
{
    return ReadChannelCurves(curves, 3, channel, resample);
}

bool MoxMaxAnimationConverter::ExportControllerCurve(Controller* controller, ZuFCurve* curve, bool resample)
{
    // The channel is owned here and deleted after reading. The result tells only whether a channel
    // was made; it is true even when no key was written.
    MoxMaxChannel* channel = MoxMaxChannelFactory(controller, resample);
    if (!channel)
        return false;
    ReadChannelCurve(curve, channel, resample);
    delete channel;
    if (curve)
        ReduceForExport(&curve, 1);
    return true;
}

bool MoxMaxAnimationConverter::ExportControllerCurves(Controller* controller, ZuFCurve* curves[3], bool gimbal,
                                                      bool resample)
{
    MoxMaxChannel* channel = MoxMaxChannelFactory(controller, resample);
    if (!channel)
        return false;
    ReadChannelCurves(curves, channel, resample);
    // The filters need all three curves and at least one key. The gimbal filter keeps its default
    // key synchronisation here, since these keys may come straight from the controller.
    if (curves && AllPresent(curves, 3) && curves[0]->KeyGetCount() > 0) {
        if (gimbal) {
            ZuFCurveFilterGimbleKiller killer;
            killer.Apply(curves, 3);
        }
        ReduceForExport(curves, 3);
    }
    delete channel;
    return true;
}

bool MoxMaxAnimationConverter::ResampleHost(HostNode* host, ZuFCurve* const* curves, int count, ZuTime start,
                                            ZuTime end, ZuTime period,
                                            const std::function<void(int, ZuTime, HostTime)>& sample)
{
    // With both ends on the period grid the last sample falls exactly on the rounded end: 3 to 27
    // by 10 becomes 0 to 20, with samples at 0, 10 and 20.
    start = FloorToPeriod(start, period);
    end = FloorToPeriod(end, period);
    int64_t samples = CountSpanSamples(start, end, period);
    if (samples < 0) {
        ReportResampling();
        return false;
    }
    // Cleared only after the count is known, so a span with too many samples leaves the curves
    // alone, while one that runs backwards empties them and returns false.
    for (int c = 0; c < count; ++c)
        curves[c]->KeyClear();
    int n = int(samples);
    if (n == 0 || !BeginKeyBatch(curves, count, n))
        return false;
    std::string title = std::string("Resampling for: ") + (host->GetName() ? host->GetName() : "");
    if (m_mainInterface)
        m_mainInterface->ProgressUpdate(0, false, title.c_str());
    ZuTime time = start;
    for (int i = 0; i < n; ++i, time += period) {
        // The callback must set key i of every curve, because the batch is closed with n keys in
        // each.
        sample(i, time, HostTicksFromTime(time));
        if (m_mainInterface)
            m_mainInterface->ProgressUpdate(ProgressPercent(i + 1, n), false, title.c_str());
    }
    EndKeyBatch(curves, count, n);
    return true;
}

void MoxMaxAnimationConverter::ResampleNodeTransform(HostNode* host, ZuFCurve* t[3], ZuFCurve* r[3], ZuFCurve* s[3],
                                                     ZuTime start, ZuTime end, ZuTime period)
{
    if (!host || !t || !r || !s)
        return;
    // One flat list lets a single batch and a single pass over the host fill all nine curves at
    // the same times.
    ZuFCurve* curves[9] = {t[0], t[1], t[2], r[0], r[1], r[2], s[0], s[1], s[2]};
    if (!AllPresent(curves, 9))
        return;
    bool sampled = ResampleHost(host, curves, 9, start, end, period, [&](int i, ZuTime time, HostTime ticks) {
        Matrix3 local;
        GetLocalTransform(local, host, ticks);
        double m[16];
        MatrixFromHostMatrix(m, local);
        double rotation[3], scaling[3];
        ZugeAffineMatrixGetRotation(rotation, m);
        ZugeAffineMatrixGetScaling(scaling, m);
        for (int axis = 0; axis < 3; ++axis) {
            // Elements 12 to 14 of the matrix are its fourth row, which holds the translation.
            SetSample(t[axis], i, time, m[12 + axis]);
            SetSample(r[axis], i, time, rotation[axis]);
            SetSample(s[axis], i, time, scaling[axis]);
        }
    });
    if (!sampled)
        return;
    // Only rotation passes through the gimbal filter; translation and scaling go straight to the
    // reducer.
    FilterSampledRotation(r);
    ReduceForExport(t, 3);
    ReduceForExport(s, 3);
}

void MoxMaxAnimationConverter::ResampleNodeRotation(HostNode* host, ZuFCurve* r[3], ZuTime start, ZuTime end,
                                                    ZuTime period)
{
    if (!host || !r || !AllPresent(r, 3))
        return;
    bool sampled = ResampleHost(host, r, 3, start, end, period, [&](int i, ZuTime time, HostTime ticks) {
        Matrix3 local;
        // The scale is taken out before the angles are read, unlike in ResampleNodeTransform,
        // which needs it for the scaling curves.
        GetLocalTransformWithoutScale(local, host, ticks);
        double m[16];
        MatrixFromHostMatrix(m, local);
        double rotation[3];
        ZugeAffineMatrixGetRotation(rotation, m);
        for (int axis = 0; axis < 3; ++axis)
            SetSample(r[axis], i, time, rotation[axis]);
    });
    if (sampled)
        FilterSampledRotation(r);
}

}  // namespace moxsdk_2005_08_beta1
