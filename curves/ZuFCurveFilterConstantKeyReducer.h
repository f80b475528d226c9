#pragma once

#include "curves/ZuFCurveFilter.h"

// Removes keys that carry no information: runs of keys whose values stay
// within a band around a reference value and whose neighbours, two on each
// side, are in the band and flat. Each flat stretch keeps the keys within two
// positions of where it changes. Every scene read runs it on its channels.
//
// On a tree the value precision follows the kind of channel, known by the
// node's own name or its parent's: rotation ("R", "Lcl Rotation"), scaling
// ("S", "Lcl Scaling"), translation ("T", "Lcl Translation"), or other.
class ZuFCurveFilterConstantKeyReducer : public ZuFCurveFilter
{
public:
    // The doubles nearest 0.009 and 0.004; a precision still equal to the
    // first is replaced by the precision of the channel's kind.
    static constexpr double kDefaultPrecision = 0.009;
    static constexpr double kScalingPrecision = 0.004;

    enum EError
    {
        eErrorNoKey,
        eErrorLeftUnchanged,
        eErrorCount
    };

    ZuFCurveFilterConstantKeyReducer();

    using ZuFCurveFilter::NeedApply;
    // Code 0 for a curve without keys; true otherwise, also when nothing went.
    bool Apply(ZuFCurve& curve) override;
    bool Apply(ZuFCurve** curves, int count) override;
    // False, and nothing touched, for a tree whose keys are all constant
    // ones; true otherwise, whatever the curves answer.
    bool Apply(ZuFCurveNode& node, bool recursive) override;
    void Reset() override;

    double GetValuePrecision() const { return mValuePrecision; }
    void SetValuePrecision(double precision) { mValuePrecision = precision; }
    // Swapped in and out with the value precision on trees; nothing reads it.
    double GetSecondaryPrecision() const { return mSecondaryPrecision; }
    void SetSecondaryPrecision(double precision) { mSecondaryPrecision = precision; }
    double GetTranslationPrecision() const { return mTranslationPrecision; }
    void SetTranslationPrecision(double precision) { mTranslationPrecision = precision; }
    double GetRotationPrecision() const { return mRotationPrecision; }
    void SetRotationPrecision(double precision) { mRotationPrecision = precision; }
    double GetScalingPrecision() const { return mScalingPrecision; }
    void SetScalingPrecision(double precision) { mScalingPrecision = precision; }
    double GetDefaultPrecision() const { return mDefaultPrecision; }
    void SetDefaultPrecision(double precision) { mDefaultPrecision = precision; }
    // A wholly constant curve keeps its first key instead of being emptied
    // into its default value.
    bool GetKeepOneKey() const { return mKeepOneKey; }
    void SetKeepOneKey(bool keep) { mKeepOneKey = keep; }
    // Stored only.
    bool GetReservedFlag() const { return mReservedFlag; }
    void SetReservedFlag(bool on) { mReservedFlag = on; }

    // The precision the tree application uses for a node of that name under
    // a parent of that name (null for none).
    double PrecisionForChannel(const char* name, const char* parentName) const;

private:
    static bool IsConstantKeyWindow(const ZuFCurve& curve, int i, int first, int last, float low, float high);

    double mSecondaryPrecision;
    double mValuePrecision;
    double mTranslationPrecision;
    double mRotationPrecision;
    double mScalingPrecision;
    double mDefaultPrecision;
    bool mReservedFlag;
    bool mKeepOneKey;
};
