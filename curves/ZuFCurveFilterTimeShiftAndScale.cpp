#include "curves/ZuFCurveFilterTimeShiftAndScale.h"

#include "curves/ZuFCurve.h"

namespace {

const char* const kMessages[ZuFCurveFilterTimeShiftAndScale::eErrorCount] = {"No key", "Left unchanged"};

const char* const kUnchangedText = "TimeShiftAndScaleFilter, No key were changed by filter.";

} // namespace

ZuFCurveFilterTimeShiftAndScale::ZuFCurveFilterTimeShiftAndScale()
    : ZuFCurveFilter("TimeShiftAndScaleFilter", kMessages, eErrorCount), mShift(0), mScale(1.0)
{
}

const ZuTime& ZuFCurveFilterTimeShiftAndScale::GetShift() const
{
    return mShift;
}

void ZuFCurveFilterTimeShiftAndScale::SetShift(const ZuTime& shift)
{
    mShift = shift;
}

double ZuFCurveFilterTimeShiftAndScale::GetScale() const
{
    return mScale;
}

void ZuFCurveFilterTimeShiftAndScale::SetScale(double scale)
{
    mScale = scale;
}

bool ZuFCurveFilterTimeShiftAndScale::MovedTime(ZuTime time, ZuTime& out) const
{
    int64_t ticks;
    // The ends of the time line stand for open spans and the absence of a
    // key: a key cannot be moved onto or past them.
    if (__builtin_add_overflow(time.Get(), mShift.Get(), &ticks) || ticks >= ZuTimeInfinite.Get() ||
        ticks <= ZuTimeMinusInfinite.Get())
        return false;
    out = ZuTime(ticks);
    if (ScaleTakesPart()) {
        out.SetFromSeconds(out.ToSeconds() * mScale);
        if (out >= ZuTimeInfinite || out <= ZuTimeMinusInfinite)
            return false;
    }
    return true;
}

bool ZuFCurveFilterTimeShiftAndScale::Apply(ZuFCurve& curve)
{
    if (!ScaleTakesPart() && mShift == ZuTime())
        return Fail(eErrorLeftUnchanged, kUnchangedText);
    int n = curve.KeyGetCount();
    if (n == 0)
        return Fail(eErrorNoKey, "TimeShiftAndScaleFilter, No key to be filtered.");
    // Checked before anything moves: a key that would wrap around the time
    // line, or land on its neighbour when the scale shrinks the gaps below a
    // tick, would leave the keys out of order.
    ZuTime previous;
    for (int i = 0; i < n; ++i) {
        ZuTime t;
        if (!MovedTime(curve.KeyGetTime(i), t) || (i > 0 && t <= previous))
            return Fail(eErrorLeftUnchanged, kUnchangedText);
        previous = t;
    }
    curve.KeyModifyBegin();
    for (int i = 0; i < n; ++i) {
        ZuTime t;
        MovedTime(curve.KeyGetTime(i), t);
        curve.KeySetTime(i, t);
    }
    curve.KeyModifyEnd();
    return true;
}

bool ZuFCurveFilterTimeShiftAndScale::Apply(ZuFCurve** curves, int count)
{
    return ApplyCurvesDefault(curves, count);
}

bool ZuFCurveFilterTimeShiftAndScale::Apply(ZuFCurveNode& node, bool recursive)
{
    return ApplyNodeDefault(node, recursive);
}
