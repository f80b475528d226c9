#pragma once

#include "curves/ZuFCurveFilter.h"

// Moves every key of a curve in time: by the shift, then, when the scale is
// above 0 and not 1, by the scale about time 0. It works on all keys and
// ignores the span. Readers use it to move a take's animation.
class ZuFCurveFilterTimeShiftAndScale : public ZuFCurveFilter
{
public:
    enum EError
    {
        eErrorNoKey,
        eErrorLeftUnchanged,
        eErrorCount
    };

    // Shift 0, scale 1; the span stays at 0 to 0, unused.
    ZuFCurveFilterTimeShiftAndScale();

    using ZuFCurveFilter::NeedApply;
    // Code 1 when neither the shift nor the scale would move a key, and when
    // a key would leave the time line or meet its neighbour; code 0 for a
    // curve without keys. Failures leave the curve unchanged.
    bool Apply(ZuFCurve& curve) override;
    bool Apply(ZuFCurve** curves, int count) override;
    bool Apply(ZuFCurveNode& node, bool recursive) override;

    virtual const ZuTime& GetShift() const;
    virtual void SetShift(const ZuTime& shift);
    virtual double GetScale() const;
    // A scale of 0 or less is kept but ignored.
    virtual void SetScale(double scale);

private:
    bool ScaleTakesPart() const { return mScale > 0.0 && mScale != 1.0; }
    // The key's time after the move; false when it leaves the time line.
    bool MovedTime(ZuTime time, ZuTime& out) const;

    ZuTime mShift;
    double mScale;
};
