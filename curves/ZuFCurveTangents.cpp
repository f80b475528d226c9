/*
 * Reads and writes the tangents on both sides of a key. The right side of key k is stored in key
 * k, in data 0, 2 and 4 for slope, weight and velocity; the left side is stored in key k - 1, in
 * data 1, 3 and 5. What data 0 and 1 mean depends on the keys' modes: a slope, an automatic
 * parameter, or the tension and continuity of a TCB key. The getters turn them into slopes or
 * parameters, and the setters convert back into the form the getters will expect, so the two must
 * change together.
 */
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveAutoTangent.h"
#include "curves/ZuFCurveSettings.h"

namespace {

using Key = ZuFCurveKey;

// A slope over a span; a span of zero length gives 0.
double Over(double difference, double seconds)
{
    return seconds != 0.0 ? difference / seconds : 0.0;
}

bool IsAutoMode(int mode)
{
    return mode == Key::eTangentAuto || mode == Key::eTangentAutoBreak;
}

bool IsUserMode(int mode)
{
    return mode == Key::eTangentUser || mode == Key::eTangentBreak;
}

constexpr float kOneThird = Key::kDefaultWeightValue;

} // namespace

// --- Key kinds -----------------------------------------------------------

bool ZuFCurve::IsAutoKey(int k) const
{
    // A tangent mode counts only on a cubic key. None of these three tests checks its index, so k
    // must be that of an existing key.
    const Key* key = KeyGetPtr(k);
    return key->IsCubic() && IsAutoMode(key->GetTangentMode());
}

bool ZuFCurve::IsUserKey(int k) const
{
    const Key* key = KeyGetPtr(k);
    return key->IsCubic() && IsUserMode(key->GetTangentMode());
}

bool ZuFCurve::IsTCBKey(int k) const
{
    const Key* key = KeyGetPtr(k);
    return key->IsCubic() && key->GetTangentMode() == Key::eTangentTCB;
}

double ZuFCurve::SegmentSeconds(int from, int to) const
{
    return (KeyGetTime(to) - KeyGetTime(from)).ToSeconds();
}

// This and the next three wrap the shared automatic-tangent functions. Two turn a parameter into a
// slope and two turn a slope into a parameter, each for one side of key k, working in double and
// returning float.
float ZuFCurve::AutoSlopeLeft(float parameter, int k) const
{
    double slope = 0.0;
    ZuFCurveAutoSlopeLeft(slope, double(parameter), *this, k);
    return float(slope);
}

float ZuFCurve::AutoSlopeRight(float parameter, int k) const
{
    double slope = 0.0;
    ZuFCurveAutoSlopeRight(slope, double(parameter), *this, k);
    return float(slope);
}

float ZuFCurve::AutoParameterLeft(float slope, int k) const
{
    double parameter = 0.0;
    double s = slope;
    ZuFCurveAutoParameterLeft(parameter, s, *this, k);
    return float(parameter);
}

float ZuFCurve::AutoParameterRight(float slope, int k) const
{
    double parameter = 0.0;
    double s = slope;
    ZuFCurveAutoParameterRight(parameter, s, *this, k);
    return float(parameter);
}

// --- Derivatives ---------------------------------------------------------

// The incoming TCB slope of key k with the tension, continuity and bias of
// key paramKey (k itself, or the key before a break key).
float ZuFCurve::TCBSlopeIn(int k, int paramKey) const
{
    const Key* p = KeyGetPtr(paramKey);
    float t = p->GetDataFloat(0);
    float c = p->GetDataFloat(1);
    float b = p->GetBias();
    // Needs a key before k, so k must be at least 1.
    float in = KeyGetValue(k) - KeyGetValue(k - 1);
    double dt0 = SegmentSeconds(k - 1, k);
    if (k < mKeyCount - 1) {
        float out = KeyGetValue(k + 1) - KeyGetValue(k);
        double dt1 = SegmentSeconds(k, k + 1);
        // With all three parameters 0 this is the mean of the two chord slopes: a rise of 4 over 2
        // s, then of 6 over 1 s, gives 0.5 * (2 + 6) = 4.
        return float(0.5 * (1 - t) * (Over(in * (1 - c) * (1 + b), dt0) + Over(out * (1 - b) * (1 + c), dt1)));
    }
    // The last key has only its incoming segment, so there is nothing to average and no factor
    // 0.5.
    return float(Over((1 - t) * (1 - c) * (1 + b) * in, dt0));
}

// The slope per second with which the curve leaves key k: 0 for a constant segment, the chord for
// a linear one, and for a cubic one whatever the tangent mode makes of the key's data.
float ZuFCurve::KeyGetRightDerivative(int k) const
{
    int n = mKeyCount;
    if (k < 0)
        return 0.0f;
    // The last key defers to KeyGetLeftDerivative and the first key there defers to this method.
    // The test for a single key gives 0 in both, which keeps them from calling each other without
    // end.
    if (k >= n - 1)
        return n <= 1 ? 0.0f : KeyGetLeftDerivative(k); // the last key leaves as it arrives
    const Key* key = KeyGetPtr(k);
    switch (key->GetInterpolation()) {
    case Key::eInterpolationConstant:
        return 0.0f;
    case Key::eInterpolationLinear:
        return float(Over(KeyGetValue(k + 1) - KeyGetValue(k), SegmentSeconds(k, k + 1)));
    case Key::eInterpolationCubic:
        break;
    default:
        return 0.0f;
    }
    int mode = key->GetTangentMode();
    if (IsUserMode(mode))
        return key->GetDataFloat(0);
    if (IsAutoMode(mode))
        return AutoSlopeRight(key->GetDataFloat(0), k);
    if (mode != Key::eTangentTCB)
        return 0.0f;
    float t = key->GetDataFloat(0);
    float c = key->GetDataFloat(1);
    float b = key->GetBias();
    float out = KeyGetValue(k + 1) - KeyGetValue(k);
    double dt1 = SegmentSeconds(k, k + 1);
    if (k >= 1) {
        float in = KeyGetValue(k) - KeyGetValue(k - 1);
        double dt0 = SegmentSeconds(k - 1, k);
        // The continuity has the opposite sign from the one in TCBSlopeIn: with 0 both sides get
        // the same slope, and other values make them differ.
        return float(0.5 * (1 - t) * (Over(in * (1 + c) * (1 + b), dt0) + Over(out * (1 - c) * (1 - b), dt1)));
    }
    // The first key has only its outgoing segment.
    return float(Over((1 - t) * (1 - c) * (1 - b) * out, dt1));
}

// The slope with which the curve arrives at key k. The interpolation of the key before gives the
// kind of segment; on a cubic segment, the kind of key k then decides how datum 1 of the key
// before is read.
float ZuFCurve::KeyGetLeftDerivative(int k) const
{
    int n = mKeyCount;
    if (k <= 0)
        return n <= 1 ? 0.0f : KeyGetRightDerivative(k); // the first key arrives as it leaves
    if (k >= n)
        return 0.0f;
    const Key* prev = KeyGetPtr(k - 1);
    switch (prev->GetInterpolation()) {
    case Key::eInterpolationConstant:
        return 0.0f;
    case Key::eInterpolationLinear:
        return float(Over(KeyGetValue(k) - KeyGetValue(k - 1), SegmentSeconds(k - 1, k)));
    case Key::eInterpolationCubic:
        break;
    default:
        return 0.0f;
    }
    const Key* key = KeyGetPtr(k);
    int prevMode = prev->GetTangentMode();
    float stored = prev->GetDataFloat(1);
    switch (key->GetInterpolation()) {
    case Key::eInterpolationCubic:
        switch (key->GetTangentMode()) {
        case Key::eTangentTCB:
            // The last key has no right segment of its own to copy.
            if (GetContinuousTcb() && k < n - 1)
                return KeyGetRightDerivative(k);
            return TCBSlopeIn(k, k);
        case Key::eTangentUser:
            // A TCB key before this one holds its continuity in datum 1, not a slope, so the user
            // key's own right slope is used for this side as well.
            if (prevMode == Key::eTangentTCB)
                return k < n - 1 ? key->GetDataFloat(0) : 0.0f;
            return stored;
        case Key::eTangentBreak:
            // For the same reason there is no stored slope here; the incoming slope is computed
            // with the TCB parameters of the key before.
            if (prevMode == Key::eTangentTCB)
                return TCBSlopeIn(k, k - 1);
            return stored;
        case Key::eTangentAuto:
        case Key::eTangentAutoBreak:
            return AutoSlopeLeft(stored, k);
        default:
            return 0.0f;
        }
    // Key k is linear only towards the next key. The segment arriving at it is still cubic, so the
    // mode of the key before applies.
    case Key::eInterpolationLinear:
        if (IsUserMode(prevMode))
            return stored;
        if (IsAutoMode(prevMode))
            return AutoSlopeLeft(stored, k);
        if (prevMode == Key::eTangentTCB)
            return k < n - 1 ? KeyGetRightDerivative(k) : 0.0f;
        return 0.0f;
    case Key::eInterpolationConstant:
        if (IsUserMode(prevMode))
            return stored;
        if (IsAutoMode(prevMode))
            return AutoSlopeLeft(stored, k);
        return 0.0f;
    default:
        return 0.0f;
    }
}

// An automatic key has the parameter stored; for other keys it is worked out from the slope, which
// takes a following key.
float ZuFCurve::KeyGetRightAutoParameter(int k) const
{
    if (IsAutoKey(k))
        return KeyGetPtr(k)->GetDataFloat(0);
    if (k < mKeyCount - 1)
        return AutoParameterRight(KeyGetRightDerivative(k), k);
    return 0.0f;
}

float ZuFCurve::KeyGetLeftAutoParameter(int k) const
{
    if (k < 0)
        return 0.0f;
    // No key precedes the first one, so its right parameter stands for both sides.
    if (k == 0)
        return IsAutoKey(0) ? KeyGetPtr(0)->GetDataFloat(0) : 0.0f;
    int prevInterpolation = KeyGetInterpolation(k - 1);
    // Constant and linear segments have fixed answers, and whatever datum 1 holds is not
    // consulted.
    if (prevInterpolation == Key::eInterpolationConstant)
        return 0.0f;
    if (prevInterpolation == Key::eInterpolationLinear)
        return 100.0f;
    if (IsAutoKey(k))
        return KeyGetPtr(k - 1)->GetDataFloat(1);
    return AutoParameterLeft(KeyGetLeftDerivative(k), k);
}

// --- Weights and velocities ----------------------------------------------

bool ZuFCurve::KeyIsRightTangentWeighted(int k) const
{
    // The last key has no segment on its right, so its flag does not count.
    if (k < 0 || k >= mKeyCount - 1)
        return false;
    const Key* key = KeyGetPtr(k);
    // TCB keys hold their bias where the weights would be.
    return key->IsCubic() && (key->GetTangentMode() & 0xD00) != 0 && (key->GetFlags() & Key::eWeightedRight);
}

bool ZuFCurve::KeyIsLeftTangentWeighted(int k) const
{
    // The flag for this side is on the key before, so the first key is never weighted on its left.
    return k > 0 && (KeyGetPtr(k - 1)->GetFlags() & Key::eWeightedNextLeft);
}

float ZuFCurve::KeyGetRightTangentWeight(int k) const
{
    // A weight that is stored while its flag is off is ignored, and the default of one third is
    // returned.
    return KeyIsRightTangentWeighted(k) ? KeyGetPtr(k)->GetDataDouble(2) : kOneThird;
}

float ZuFCurve::KeyGetLeftTangentWeight(int k) const
{
    return KeyIsLeftTangentWeighted(k) ? KeyGetPtr(k - 1)->GetDataDouble(3) : kOneThird;
}

bool ZuFCurve::KeyIsRightTangentVelocity(int k) const
{
    if (k < 0 || k >= mKeyCount - 1)
        return false;
    const Key* key = KeyGetPtr(k);
    return key->IsCubic() && (key->GetTangentMode() & 0xD00) != 0 && (key->GetFlags() & Key::eVelocityRight);
}

bool ZuFCurve::KeyIsLeftTangentVelocity(int k) const
{
    return k > 0 && (KeyGetPtr(k - 1)->GetFlags() & Key::eVelocityNextLeft);
}

float ZuFCurve::KeyGetRightTangentVelocity(int k) const
{
    return KeyIsRightTangentVelocity(k) ? KeyGetPtr(k)->GetDataDouble(4) : 0.0f;
}

float ZuFCurve::KeyGetLeftTangentVelocity(int k) const
{
    return KeyIsLeftTangentVelocity(k) ? KeyGetPtr(k - 1)->GetDataDouble(5) : 0.0f;
}

// --- Control values and tangent records ----------------------------------

float ZuFCurve::KeyGetRightControlValue(int k) const
{
    int n = mKeyCount;
    if (n == 0)
        return 0.0f;
    // Past the last key there is no segment to bend, so the control value is that key's own value.
    if (n == 1 || k >= n - 1)
        return KeyGetValue(n - 1);
    int interpolation = KeyGetInterpolation(k);
    if (interpolation == Key::eInterpolationConstant)
        return KeyGetValue(k);
    if (interpolation != Key::eInterpolationLinear && interpolation != Key::eInterpolationCubic)
        return 0.0f;
    // The control point lies a third of the way along the segment: value 2, slope 6 and a segment
    // of 1 s give 2 + 6 * 1 / 3 = 4.
    return float(KeyGetValue(k) + KeyGetRightDerivative(k) * SegmentSeconds(k, k + 1) / 3);
}

float ZuFCurve::KeyGetLeftControlValue(int k) const
{
    int n = mKeyCount;
    if (n == 0)
        return 0.0f;
    if (n == 1 || k <= 0)
        return KeyGetValue(0);
    int interpolation = KeyGetInterpolation(k - 1);
    if (interpolation == Key::eInterpolationConstant)
        return KeyGetValue(k);
    if (interpolation != Key::eInterpolationLinear && interpolation != Key::eInterpolationCubic)
        return 0.0f;
    // The control point lies before the key on this side, hence the minus sign.
    return float(KeyGetValue(k) - KeyGetLeftDerivative(k) * SegmentSeconds(k - 1, k) / 3);
}

// Collects the whole right side as it takes effect, with the slope and the automatic parameter
// both filled in. KeySetRightTangentInfo can therefore write it back even after the key has
// changed its mode, using whichever of the two then fits.
ZuFCurveTangentInfo ZuFCurve::KeyGetRightTangentInfo(int k) const
{
    ZuFCurveTangentInfo info;
    info.mDerivative = KeyGetRightDerivative(k);
    info.mWeight = KeyGetRightTangentWeight(k);
    info.mWeighted = KeyIsRightTangentWeighted(k);
    info.mVelocity = KeyGetRightTangentVelocity(k);
    info.mHasVelocity = KeyIsRightTangentVelocity(k);
    info.mAutoParameter = KeyGetRightAutoParameter(k);
    return info;
}

ZuFCurveTangentInfo ZuFCurve::KeyGetLeftTangentInfo(int k) const
{
    ZuFCurveTangentInfo info;
    info.mDerivative = KeyGetLeftDerivative(k);
    info.mWeight = KeyGetLeftTangentWeight(k);
    info.mWeighted = KeyIsLeftTangentWeighted(k);
    info.mVelocity = KeyGetLeftTangentVelocity(k);
    info.mHasVelocity = KeyIsLeftTangentVelocity(k);
    info.mAutoParameter = KeyGetLeftAutoParameter(k);
    return info;
}

// Flat means a cubic automatic key with parameter 0 and no weight on both sides.
bool ZuFCurve::KeyIsFlat(int k) const
{
    uint32_t flags = KeyGetPtr(k)->GetFlags();
    return (flags & Key::eInterpolationCubic) && (flags & Key::eTangentAuto) && KeyGetRightAutoParameter(k) == 0.0f &&
           KeyGetLeftAutoParameter(k) == 0.0f && !KeyIsRightTangentWeighted(k) && !KeyIsLeftTangentWeighted(k);
}

bool ZuFCurve::HasZeroAutoKeys() const
{
    for (int i = 1; i < mKeyCount; ++i) {
        const Key* key = KeyGetPtr(i);
        // Tests the plain automatic mode only, so broken automatic keys do not count. Datum 1
        // belongs to the left side of the following key.
        if (key->IsCubic() && key->GetTangentMode() == Key::eTangentAuto && key->GetDataFloat(0) == 0.0f &&
            key->GetDataFloat(1) == 0.0f)
            return true;
    }
    return false;
}

// --- Setters -------------------------------------------------------------

void ZuFCurve::WriteTangentDatum(int k, int dataIndex, float value)
{
    KeyGetPtr(k)->SetTangentMarks(0); // rewritten tangents lose their editing marks
    KeySetData(k, dataIndex, value);
}

// Stores the slope in the form the key uses: as a parameter on an automatic key, as it is on a
// user key. The last key and other kinds are left unchanged.
void ZuFCurve::KeySetRightDerivative(int k, float slope)
{
    ClearCandidate();
    if (k < 0 || k >= mKeyCount - 1)
        return;
    if (IsAutoKey(k))
        WriteTangentDatum(k, 0, AutoParameterRight(slope, k));
    else if (IsUserKey(k))
        WriteTangentDatum(k, 0, slope);
}

void ZuFCurve::KeySetLeftDerivative(int k, float slope)
{
    ClearCandidate();
    // k may be one past the last key. The last key's datum 1 can then be written although no key
    // follows yet.
    if (k < 1 || k > mKeyCount)
        return;
    Bracket bracket(*this);
    int n = mKeyCount;
    const Key* prev = KeyGetPtr(k - 1);
    int prevInterpolation = prev->GetInterpolation();
    bool keyCubic = k < n && KeyGetPtr(k)->IsCubic();
    bool keySlopeSide = k < n && keyCubic && (KeyGetTangentMode(k) & Key::eTangentUser);
    if (prevInterpolation == Key::eInterpolationConstant || prevInterpolation == Key::eInterpolationLinear) {
        // Neither kind of segment uses the datum now, so the plain slope is kept in it.
        WriteTangentDatum(k - 1, 1, slope);
    } else if (prevInterpolation == Key::eInterpolationCubic) {
        int prevMode = prev->GetTangentMode();
        if (IsAutoMode(prevMode)) {
            // The form follows key k, because KeyGetLeftDerivative reads the datum by that key's
            // mode: a slope if k is a user key or does not exist, otherwise a parameter.
            bool asSlope = k >= n || keySlopeSide;
            WriteTangentDatum(k - 1, 1, asSlope ? slope : AutoParameterLeft(slope, k));
        } else if (IsUserMode(prevMode)) {
            // Differs from the automatic case for a key k that is not cubic: after a user key such
            // a key reads the datum as a slope.
            bool asSlope = k >= n || keySlopeSide || !keyCubic;
            WriteTangentDatum(k - 1, 1, asSlope ? slope : AutoParameterLeft(slope, k));
        }
    }
    // A plain user key has one slope for both sides, so the right side follows. A break key keeps
    // its two sides apart.
    if (k < n && keyCubic && KeyGetTangentMode(k) == Key::eTangentUser)
        KeySetRightDerivative(k, slope);
}

void ZuFCurve::KeySetRightAutoParameter(int k, float parameter)
{
    ClearCandidate();
    int n = mKeyCount;
    if (k < 0 || k >= n || !KeyGetPtr(k)->IsCubic())
        return;
    Bracket bracket(*this);
    // Converting a parameter into a slope needs the segment after the key. On the last key,
    // therefore, only an automatic key can take the parameter, as it stores it unconverted.
    if (k < n - 1) {
        if (IsAutoKey(k))
            WriteTangentDatum(k, 0, parameter);
        else if (IsUserKey(k))
            WriteTangentDatum(k, 0, AutoSlopeRight(parameter, k));
    } else if (IsAutoKey(k)) {
        WriteTangentDatum(k, 0, parameter);
    }
}

// The counterpart of KeySetLeftDerivative for a parameter: it is stored as given where key k will
// read a parameter, and converted into a slope where it will read a slope.
void ZuFCurve::KeySetLeftAutoParameter(int k, float parameter)
{
    ClearCandidate();
    int n = mKeyCount;
    if (k <= 0 || k > n)
        return;
    Bracket bracket(*this);
    const Key* prev = KeyGetPtr(k - 1);
    int prevInterpolation = prev->GetInterpolation();
    bool keyCubic = k < n && KeyGetPtr(k)->IsCubic();
    bool keyAutoSide = keyCubic && (KeyGetTangentMode(k) & Key::eTangentAuto);
    if (prevInterpolation == Key::eInterpolationConstant || prevInterpolation == Key::eInterpolationLinear) {
        WriteTangentDatum(k - 1, 1, parameter);
    } else if (prevInterpolation == Key::eInterpolationCubic) {
        int prevMode = prev->GetTangentMode();
        if (IsAutoMode(prevMode)) {
            bool asParameter = k >= n || keyAutoSide || !keyCubic;
            WriteTangentDatum(k - 1, 1, asParameter ? parameter : AutoSlopeLeft(parameter, k));
        } else if (IsUserMode(prevMode)) {
            bool asParameter = k >= n || keyAutoSide;
            WriteTangentDatum(k - 1, 1, asParameter ? parameter : AutoSlopeLeft(parameter, k));
        }
    }
    // As with the slope, a plain user key takes the value on its right side too.
    if (k < n && keyCubic && KeyGetTangentMode(k) == Key::eTangentUser)
        KeySetRightAutoParameter(k, parameter);
}

void ZuFCurve::KeySetRightControlValue(int k, float value)
{
    if (k < 0 || k >= mKeyCount - 1)
        return;
    // The reverse of KeyGetRightControlValue: value 2, control value 4 and a segment of 1 s give 3
    // * (4 - 2) / 1 = 6. A segment of zero length gives slope 0.
    KeySetRightDerivative(k, float(Over(3 * (value - KeyGetValue(k)), SegmentSeconds(k, k + 1))));
}

void ZuFCurve::KeySetLeftControlValue(int k, float value)
{
    if (k < 1 || k >= mKeyCount)
        return;
    KeySetLeftDerivative(k, float(Over(3 * (KeyGetValue(k) - value), SegmentSeconds(k - 1, k))));
}

void ZuFCurve::KeyIncRightDerivative(int k, float x)
{
    ClearCandidate();
    // Only a user key stores a slope here; adding to an automatic parameter would not add to the
    // slope.
    if (k >= 0 && k < mKeyCount - 1 && IsUserKey(k))
        WriteTangentDatum(k, 0, KeyGetPtr(k)->GetDataFloat(0) + x);
}

void ZuFCurve::KeyIncLeftDerivative(int k, float x)
{
    ClearCandidate();
    if (k >= 1 && k <= mKeyCount && IsUserKey(k - 1))
        WriteTangentDatum(k - 1, 1, KeyGetPtr(k - 1)->GetDataFloat(1) + x);
}

void ZuFCurve::KeyScaleTangents(int k, float factor)
{
    ClearCandidate();
    // Only keys whose slopes can be set freely are scaled; the others get theirs from parameters.
    if (!(KeyGetPtr(k)->GetFlags() & (Key::eTangentUser | Key::eTangentBreakBit)))
        return;
    Bracket bracket(*this);
    KeySetRightDerivative(k, KeyGetRightDerivative(k) * factor);
    KeySetLeftDerivative(k, factor * KeyGetLeftDerivative(k));
}

// Right side: on key k itself, needing a following key. Left side: on key
// k - 1. Either way the key carrying the datum must be cubic.
int ZuFCurve::SideCarrier(int k, bool right) const
{
    // The result -1 tells the callers that this side has nowhere to store a value, and they then
    // do nothing.
    if (right)
        return k >= 0 && k < mKeyCount - 1 && KeyGetPtr(k)->IsCubic() ? k : -1;
    return k >= 1 && k <= mKeyCount && KeyGetPtr(k - 1)->IsCubic() ? k - 1 : -1;
}

void ZuFCurve::SetSideFlag(int k, bool right, int flag, bool on)
{
    ClearCandidate();
    int carrier = SideCarrier(k, right);
    if (carrier < 0)
        return;
    // The flag serves as value and as mask, so the flag of the other side keeps its state.
    if (flag & Key::eWeightedMask)
        KeySetTangentWeightMode(carrier, on ? flag : 0, flag);
    else
        KeySetTangentVelocityMode(carrier, on ? flag : 0, flag);
}

void ZuFCurve::SetSideCode(int k, bool right, int flag, int dataIndex, float value)
{
    ClearCandidate();
    int carrier = SideCarrier(k, right);
    if (carrier < 0)
        return;
    Bracket bracket(*this);
    Key* key = KeyGetPtr(carrier);
    // Storing a weight or velocity also switches its flag on. To store one that is switched off,
    // clear the flag afterwards.
    key->SetFlags(key->GetFlags() | uint32_t(flag));
    WriteTangentDatum(carrier, dataIndex, value);
}

void ZuFCurve::KeySetRightTangentWeighted(int k, bool weighted)
{
    SetSideFlag(k, true, Key::eWeightedRight, weighted);
}

void ZuFCurve::KeySetLeftTangentWeighted(int k, bool weighted)
{
    SetSideFlag(k, false, Key::eWeightedNextLeft, weighted);
}

void ZuFCurve::KeySetRightTangentWeight(int k, float weight)
{
    SetSideCode(k, true, Key::eWeightedRight, 2, weight);
}

void ZuFCurve::KeySetLeftTangentWeight(int k, float weight)
{
    SetSideCode(k, false, Key::eWeightedNextLeft, 3, weight);
}

void ZuFCurve::KeySetRightTangentVelocityMode(int k, bool on)
{
    SetSideFlag(k, true, Key::eVelocityRight, on);
}

void ZuFCurve::KeySetLeftTangentVelocityMode(int k, bool on)
{
    SetSideFlag(k, false, Key::eVelocityNextLeft, on);
}

void ZuFCurve::KeySetRightTangentVelocity(int k, float velocity)
{
    SetSideCode(k, true, Key::eVelocityRight, 4, velocity);
}

void ZuFCurve::KeySetLeftTangentVelocity(int k, float velocity)
{
    SetSideCode(k, false, Key::eVelocityNextLeft, 5, velocity);
}

void ZuFCurve::KeySetRightTangentInfo(int k, const ZuFCurveTangentInfo& info)
{
    ClearCandidate();
    int n = mKeyCount;
    if (k < 0 || k >= n)
        return;
    Bracket bracket(*this);
    bool autoSide = KeyGetPtr(k)->IsCubic() && (KeyGetTangentMode(k) & Key::eTangentAuto);
    if (k < n - 1) {
        // Weight first, then its flag, and the same for the velocity: the value setters switch the
        // flag on, so in the other order a record with the flag off would end up on.
        KeySetRightTangentWeight(k, info.mWeight);
        KeySetRightTangentWeighted(k, info.mWeighted);
        KeySetRightTangentVelocity(k, info.mVelocity);
        KeySetRightTangentVelocityMode(k, info.mHasVelocity);
        if (autoSide)
            KeySetRightAutoParameter(k, info.mAutoParameter);
        else
            KeySetRightDerivative(k, info.mDerivative);
    } else if (autoSide) {
        // The last key has no segment on its right to weight or slope, but an automatic key still
        // keeps its parameter.
        WriteTangentDatum(k, 0, info.mAutoParameter);
    }
}

void ZuFCurve::KeySetLeftTangentInfo(int k, const ZuFCurveTangentInfo& info)
{
    ClearCandidate();
    // Stricter than the single setters, which also accept k one past the last key: the mode of key
    // k is needed below.
    if (k < 1 || k >= mKeyCount)
        return;
    Bracket bracket(*this);
    KeySetLeftTangentWeight(k, info.mWeight);
    KeySetLeftTangentWeighted(k, info.mWeighted);
    KeySetLeftTangentVelocity(k, info.mVelocity);
    KeySetLeftTangentVelocityMode(k, info.mHasVelocity);
    bool autoSide;
    // A key that is not cubic has no tangent mode of its own to go by, so the key before decides,
    // as it does in KeyGetLeftDerivative.
    if (KeyGetPtr(k)->IsCubic())
        autoSide = (KeyGetTangentMode(k) & Key::eTangentAuto) != 0;
    else
        autoSide = KeyGetPtr(k - 1)->IsCubic() && (KeyGetTangentMode(k - 1) & Key::eTangentAuto);
    if (autoSide)
        KeySetLeftAutoParameter(k, info.mAutoParameter);
    else
        KeySetLeftDerivative(k, info.mDerivative);
}

// Both bulk changes rebuild each segment's end slopes after the change, where
// the new kind can hold them.
void ZuFCurve::KeysSetKind(bool selectedOnly, int value, bool tangentMode)
{
    ClearCandidate();
    Bracket bracket(*this);
    int n = mKeyCount;
    // Runs from the last key to the first, so that key i already has its final kind when the slope
    // arriving at it is read and stored again in the matching form.
    for (int i = n; i >= 1; --i) {
        int k = i - 1;
        if (selectedOnly && !KeyGetSelected(k))
            continue;
        int current = tangentMode ? KeyGetTangentMode(k) : KeyGetInterpolation(k);
        int wanted = tangentMode ? (value & Key::eTangentMask) : (value & Key::eInterpolationMask);
        // Keys already of the wanted kind are skipped and keep their data exactly.
        if (current == wanted)
            continue;
        // Both end slopes of the segment from k to i, read before the data behind them are wiped.
        float d = (tangentMode || i < n) ? KeyGetRightDerivative(k) : 0.0f;
        float e = i < n ? KeyGetLeftDerivative(i) : 0.0f;
        // Data of the old kind, such as a tension, would otherwise be read as a slope or parameter
        // of the new one.
        KeySetData(k, 0, 0.0f);
        KeySetData(k, 1, 0.0f);
        if (tangentMode)
            KeySetTangentMode(k, value);
        else
            KeySetInterpolation(k, value);
        KeySetTangentMarks(k, 0);
        if (i < n)
            KeySetTangentMarks(i, 0);
        if (tangentMode || i < n)
            KeySetRightDerivative(k, d);
        if (i < n)
            KeySetLeftDerivative(i, e);
    }
}

void ZuFCurve::KeysSetInterpolation(bool selectedOnly, int interpolation)
{
    KeysSetKind(selectedOnly, interpolation, false);
}

void ZuFCurve::KeysSetTangentMode(bool selectedOnly, int tangentMode)
{
    KeysSetKind(selectedOnly, tangentMode, true);
}
