#pragma once

#include "curves/ZuFCurveFilter.h"

// Replaces the keys of a curve within the span by keys at a fixed period:
// cubic auto keys carrying the curve's values, or keys that keep the kinds
// of the keys they were sampled from. The keys outside the span stay, joined
// to the samples; an open end stands for the curve's first or last key.
class ZuFCurveFilterResample : public ZuFCurveFilter
{
public:
    enum EError
    {
        eErrorBadPeriod,
        eErrorBadInterval,
        eErrorCount
    };

    ZuFCurveFilterResample();

    using ZuFCurveFilter::NeedApply;
    // Code 0 for a period of 0 or less; code 1 for an interval that is open
    // (a curve without keys under an open span), empty after alignment, or
    // of more samples than a curve holds. Failures leave the curve unchanged.
    bool Apply(ZuFCurve& curve) override;
    bool Apply(ZuFCurve** curves, int count) override;
    bool Apply(ZuFCurveNode& node, bool recursive) override;
    // The settings to their defaults, and the span open.
    void Reset() override;

    // Moves the start up to the next multiple of the period (see
    // ZuFCurveAlignToPeriod).
    virtual void SetAlignStartToPeriod(bool align);
    virtual bool GetAlignStartToPeriod() const;
    virtual ZuTime& GetPeriod(ZuTime& out) const;
    // One frame of the global time mode by default.
    virtual void SetPeriod(const ZuTime& period);

    void SetKeepKeyTypes(bool keep) { mKeepKeyTypes = keep; }
    bool GetKeepKeyTypes() const { return mKeepKeyTypes; }

private:
    bool mAlignStartToPeriod;
    ZuTime mPeriod;
    bool mKeepKeyTypes;
};
