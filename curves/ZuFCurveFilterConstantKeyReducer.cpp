#include "curves/ZuFCurveFilterConstantKeyReducer.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveLayerValues.h"
#include "curves/ZuFCurveNode.h"

#include <cstring>

namespace {

const char* const kMessages[ZuFCurveFilterConstantKeyReducer::eErrorCount] = {"No key", "Left unchanged"};

enum class EChannelKind
{
    eTranslation,
    eRotation,
    eScaling,
    eOther,
};

bool IsNamed(const char* name, const char* shortName, const char* longName)
{
    return name && (std::strcmp(name, shortName) == 0 || std::strcmp(name, longName) == 0);
}

EChannelKind ChannelKind(const char* name, const char* parentName)
{
    auto either = [&](const char* shortName, const char* longName) {
        return IsNamed(name, shortName, longName) || IsNamed(parentName, shortName, longName);
    };
    if (either("R", "Lcl Rotation"))
        return EChannelKind::eRotation;
    if (either("S", "Lcl Scaling"))
        return EChannelKind::eScaling;
    if (either("T", "Lcl Translation"))
        return EChannelKind::eTranslation;
    return EChannelKind::eOther;
}

} // namespace

ZuFCurveFilterConstantKeyReducer::ZuFCurveFilterConstantKeyReducer()
    : ZuFCurveFilter("Constant Key Reducer", kMessages, eErrorCount)
{
    Reset();
}

void ZuFCurveFilterConstantKeyReducer::Reset()
{
    mSecondaryPrecision = kDefaultPrecision;
    mValuePrecision = kDefaultPrecision;
    mTranslationPrecision = kDefaultPrecision;
    mRotationPrecision = kDefaultPrecision;
    mScalingPrecision = kScalingPrecision;
    mDefaultPrecision = kDefaultPrecision;
    mReservedFlag = false;
    mKeepOneKey = false;
    ZuFCurveFilter::Reset();
}

bool ZuFCurveFilterConstantKeyReducer::IsConstantKeyWindow(const ZuFCurve& curve, int i, int first, int last,
                                                           float low, float high)
{
    for (int k = i + 2; k >= i - 2; --k) {
        if (k < first || k > last)
            continue;
        if (curve.KeyGetInterpolation(k) == ZuFCurveKey::eInterpolationCubic && !curve.KeyIsFlat(k))
            return false;
        // Written so that a NaN value fails the band instead of passing it.
        float v = curve.KeyGetValue(k);
        if (!(v >= low && v <= high))
            return false;
    }
    return true;
}

bool ZuFCurveFilterConstantKeyReducer::Apply(ZuFCurve& curve)
{
    if (curve.KeyGetCount() == 0)
        return Fail(eErrorNoKey, "ConstantKeyReducer, No key to be filtered.");
    const double p = mValuePrecision;
    int first = GetStartKeyIndex(curve);
    int last = GetStopKeyIndex(curve);
    int i = last;
    while (i >= first) {
        double v = curve.KeyGetValue(i);
        float low = float(v - p);
        float high = float(v + p);
        int run = 0, runStart = i;
        while (i >= first) {
            bool constant = IsConstantKeyWindow(curve, i, first, last, low, high);
            // The failing key does not become the reference of the next run.
            --i;
            if (!constant)
                break;
            ++run;
            runStart = i + 1;
        }
        if (run == 0)
            continue;
        if (run != curve.KeyGetCount()) {
            curve.KeyRemove(runStart, runStart + run - 1);
        } else if (mKeepOneKey) {
            curve.KeyRemove(first + 1, last);
        } else {
            float value = curve.KeyGetValue(0);
            curve.KeyClear();
            curve.SetDefaultValue(value);
        }
        last -= run;
    }
    return true;
}

bool ZuFCurveFilterConstantKeyReducer::Apply(ZuFCurve** curves, int count)
{
    return ApplyCurvesDefault(curves, count);
}

double ZuFCurveFilterConstantKeyReducer::PrecisionForChannel(const char* name, const char* parentName) const
{
    switch (ChannelKind(name, parentName)) {
    case EChannelKind::eTranslation:
        return mTranslationPrecision;
    case EChannelKind::eRotation:
        return mRotationPrecision;
    case EChannelKind::eScaling:
        return mScalingPrecision;
    case EChannelKind::eOther:
        break;
    }
    return mDefaultPrecision;
}

bool ZuFCurveFilterConstantKeyReducer::Apply(ZuFCurveNode& node, bool recursive)
{
    if (NodeKeysAllOfInterpolation(&node, ZuFCurveKey::eInterpolationConstant, false))
        return false;
    const ZuFCurveNode* parent = node.GetParent();
    double precision = PrecisionForChannel(node.GetName(), parent ? parent->GetName() : "");
    double savedSecondary = mSecondaryPrecision;
    double savedValue = mValuePrecision;
    // A precision chosen above stays for the deeper descendants: it no
    // longer equals the default.
    if (mSecondaryPrecision == kDefaultPrecision)
        mSecondaryPrecision = precision;
    if (mValuePrecision == kDefaultPrecision)
        mValuePrecision = precision;
    bool result = ApplyNodeDefault(node, recursive);
    mSecondaryPrecision = savedSecondary;
    mValuePrecision = savedValue;
    return result;
}
