/*
 * Resamples a curve in two stages: the span is settled from the set times, the curve's own keys
 * and the optional alignment, then samples are taken into a separate curve and merged back. The
 * period and span are checked before any sampling, so a refusal there costs nothing.
 */
#include "curves/ZuFCurveFilterResample.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveTools.h"

namespace {

const char* const kMessages[ZuFCurveFilterResample::eErrorCount] = {"Bad Period", "Bad Interval"};

// Worked out at each call, so a filter keeps the frame length it got when constructed or last
// reset.
ZuTime OneFrame()
{
    ZuTime frame;
    frame.SetFromTimecode(0, 0, 0, 1, 0, 0);
    return frame;
}

} // namespace

ZuFCurveFilterResample::ZuFCurveFilterResample()
    : ZuFCurveFilter("FCurve Resample", kMessages, eErrorCount), mAlignStartToPeriod(false), mPeriod(OneFrame()),
      mKeepKeyTypes(false)
{
    // Opens the span, which the base constructor alone does not do.
    ZuFCurveFilter::Reset();
}

void ZuFCurveFilterResample::Reset()
{
    mAlignStartToPeriod = false;
    mPeriod = OneFrame();
    mKeepKeyTypes = false;
    ZuFCurveFilter::Reset();
}

void ZuFCurveFilterResample::SetAlignStartToPeriod(bool align)
{
    mAlignStartToPeriod = align;
}

bool ZuFCurveFilterResample::GetAlignStartToPeriod() const
{
    return mAlignStartToPeriod;
}

ZuTime& ZuFCurveFilterResample::GetPeriod(ZuTime& out) const
{
    out = mPeriod;
    return out;
}

void ZuFCurveFilterResample::SetPeriod(const ZuTime& period)
{
    mPeriod = period;
}

bool ZuFCurveFilterResample::Apply(ZuFCurve& curve)
{
    if (mPeriod.Get() <= 0)
        return FailCode(eErrorBadPeriod);
    int n = curve.KeyGetCount();
    ZuTime start = GetStartTime();
    ZuTime stop = GetStopTime();
    if (start == ZuTimeMinusInfinite && n > 0)
        start = curve.KeyGetTime(0);
    if (stop == ZuTimeInfinite && n > 0)
        stop = curve.KeyGetTime(n - 1);
    if (start == ZuTimeMinusInfinite || stop == ZuTimeInfinite)
        return FailCode(eErrorBadInterval);
    if (mAlignStartToPeriod)
        start = ZuFCurveAlignToPeriod(start, mPeriod);
    // Tested after alignment, which can carry the start past the stop: with period 10, a span of 3
    // to 8 becomes 10 to 8. A single key under an open span also ends here.
    if (stop <= start)
        return FailCode(eErrorBadInterval);

    ZuFCurve samples;
    samples.CopyFrom(curve, false);
    // The tools refuse spans of more samples than a curve holds: spans come
    // from files and may be as wide as the time line.
    bool sampled = mKeepKeyTypes
                       ? ZuFCurveResampleKeepTypes(curve, samples, start, stop, mPeriod, true)
                       : ZuFCurveResample(curve, samples, start, stop, mPeriod, ZuFCurveKey::eInterpolationCubic,
                                          ZuFCurveKey::eTangentAuto, true);
    // The merge runs only once sampling has succeeded, and it is the step that writes the result
    // into the curve.
    if (!sampled || !ZuFCurveMerge(curve, samples, curve))
        return FailCode(eErrorBadInterval);
    return true;
}

bool ZuFCurveFilterResample::Apply(ZuFCurve** curves, int count)
{
    return ApplyCurvesDefault(curves, count);
}

bool ZuFCurveFilterResample::Apply(ZuFCurveNode& node, bool recursive)
{
    return ApplyNodeDefault(node, recursive);
}
