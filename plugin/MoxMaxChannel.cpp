/*
 * Carries animation keys between the host's controllers and function curves, in both directions.
 * The factory picks a channel by the controller's class id and tells whether the conversion loses
 * something. A channel is a template over one host key type, and the overloads of Fill, Values and
 * Shape supply what differs between types: writing a host key, splitting its value into
 * components, and setting the curve key's tangents. Keys should be read in rising order, since a
 * host key's in tangent is stored in the curve key before it; TCB rotations need that order for
 * writing too.
 */
#include "plugin/MoxMaxChannel.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveKey.h"
#include "platform/hostsdk/Controllers.h"
#include "plugin/MoxMaxImportMath.h"

#include <cmath>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

using Key = ZuFCurveKey;

constexpr unsigned long kKeyControlInterface = 0x1060;
// 1/4800, as a second has 4800 host ticks. Shape goes the other way with the factor 4800.
constexpr double kSecondsPerTick = 0.00020833333333333335;
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr float kDefaultLength = 0.33f;
constexpr float kSampleWeight = 0.33333334f;
constexpr unsigned long kFlagsStep = 0x900;
constexpr unsigned long kFlagsLinear = 0x480;
constexpr unsigned long kFlagsCustom = 0x1680;

float Radians(float degrees)
{
    // Multiplied in double and narrowed once at the end.
    return float(degrees * kDegreesToRadians);
}

// Slopes in values per host tick; the in slope points backwards.
float InSlope(ZuFCurve* curve, ZuTime t)
{
    // A left derivative of 4800 per second becomes -1 per tick. A missing curve counts as flat.
    return curve ? float(curve->EvaluateLeftDerivative(t) * -kSecondsPerTick) : 0.0f;
}

float OutSlope(ZuFCurve* curve, ZuTime t)
{
    return curve ? float(curve->EvaluateRightDerivative(t) * kSecondsPerTick) : 0.0f;
}

// The tangent types a curve key gives a Bezier key; custom when it takes
// slopes, user when its weights count as well.
unsigned long BezierFlags(const Key& key, bool& custom, bool& user)
{
    // Cleared first, so that every return leaves both defined.
    custom = user = false;
    if (key.GetInterpolation() == Key::eInterpolationConstant)
        return kFlagsStep;
    if (key.GetInterpolation() == Key::eInterpolationLinear)
        return kFlagsLinear;
    // Reached for cubic keys only; constant and linear keys have returned above, whatever their
    // tangent mode says.
    switch (key.GetTangentMode()) {
    case Key::eTangentAuto:
        return 0;
    case Key::eTangentTCB:
        // TCB keys have no slopes to copy, so the caller measures them on the curve; their weights
        // are not used.
        custom = true;
        return kFlagsCustom;
    case Key::eTangentUser:
    case Key::eTangentBreak:
        custom = user = true;
        return kFlagsCustom;
    default:
        return 0;
    }
}

// The Bezier flags of three keys: keys[0]'s when they agree in kind, else
// custom.
unsigned long VectorBezierFlags(ZuFCurveKey** keys, bool& custom)
{
    // A host vector key has one flag word for its three axes, so the three curve keys have to be
    // brought to a single type.
    const Key& a = *keys[0];
    bool agree = true;
    for (int k = 1; k < 3; ++k) {
        const Key& b = *keys[k];
        // Tangent modes are compared only when the first key is cubic, because they mean nothing
        // for constant and linear keys.
        if (b.GetInterpolation() != a.GetInterpolation() || (a.IsCubic() && b.GetTangentMode() != a.GetTangentMode()))
            agree = false;
    }
    bool user = false;
    if (agree)
        return BezierFlags(a, custom, user);
    // Example: X linear with Y cubic gives custom, and the slopes measured per axis then keep the
    // shape of each curve at the key.
    custom = true;
    return kFlagsCustom;
}

void SetTCB(ITCBKey& key, const Key& from)
{
    // In other tangent modes slots 0 and 1 hold slopes, not tension and continuity, so they must
    // not be read here. The host key then keeps the settings it came with.
    if (from.IsCubic() && from.GetTangentMode() == Key::eTangentTCB) {
        key.tension = from.GetDataFloat(0);
        key.continuity = from.GetDataFloat(1);
        key.bias = from.GetBias();
    }
}

Point3 PointOf(ZuFCurveKey** keys)
{
    return Point3(keys[0]->GetValue(), keys[1]->GetValue(), keys[2]->GetValue());
}

// Curve keys hold degrees, hence the conversion of each angle.
Quat QuatOf(ZuFCurveKey** keys)
{
    Quat q;
    q.SetEuler(Radians(keys[0]->GetValue()), Radians(keys[1]->GetValue()), Radians(keys[2]->GetValue()));
    return q;
}

// ---- writing one host key of each kind from curve keys

void Fill(ITCBFloatKey& key, int, ZuFCurve**, ZuFCurveKey** keys)
{
    key.value = keys[0]->GetValue();
    SetTCB(key, *keys[0]);
}

void Fill(ITCBPoint3Key& key, int, ZuFCurve**, ZuFCurveKey** keys)
{
    key.value = PointOf(keys);
    // The host key has one set of TCB settings for all axes; the first curve's are taken.
    SetTCB(key, *keys[0]);
}

void Fill(ITCBRotKey& key, int, ZuFCurve**, ZuFCurveKey** keys)
{
    // Writes the whole rotation. MoxMaxChannelTCBRot does not come through here, because its own
    // SetKey writes the difference from the previous key.
    key.value = AngleAxis(QuatOf(keys));
    SetTCB(key, *keys[0]);
}

void Fill(ITCBScaleKey& key, int, ZuFCurve**, ZuFCurveKey** keys)
{
    key.value = ScaleValue(PointOf(keys), Quat());
    SetTCB(key, *keys[0]);
}

void Fill(IBezFloatKey& key, int index, ZuFCurve** curves, ZuFCurveKey** keys)
{
    const Key& from = *keys[0];
    key.value = from.GetValue();
    // Set before the weights are looked at, so a side without a weight of its own keeps the
    // default length.
    key.inLength = key.outLength = kDefaultLength;
    bool custom = false, user = false;
    key.flags = BezierFlags(from, custom, user);
    ZuFCurve* curve = curves[0];
    // The index is used on the curve as well as on the host, so it is checked against the curve's
    // key count before its weights are read.
    if (user && curve && index >= 0 && index < curve->KeyGetCount()) {
        if (curve->KeyIsLeftTangentWeighted(index))
            key.inLength = curve->KeyGetLeftTangentWeight(index);
        if (curve->KeyIsRightTangentWeighted(index))
            key.outLength = curve->KeyGetRightTangentWeight(index);
    }
    // Slopes are measured on the curve on both sides of the key, so a break in the tangent
    // survives.
    if (custom) {
        key.inTangent = InSlope(curve, from.GetTime());
        key.outTangent = OutSlope(curve, from.GetTime());
    }
}

void Fill(IBezPoint3Key& key, int, ZuFCurve** curves, ZuFCurveKey** keys)
{
    key.value = PointOf(keys);
    key.inLength = key.outLength = Point3(kDefaultLength, kDefaultLength, kDefaultLength);
    bool custom = false;
    key.flags = VectorBezierFlags(keys, custom);
    if (custom)
        for (int k = 0; k < 3; ++k) {
            // All three axes are measured at the first key's time, so the three curves are
            // expected to have keys at the same times.
            key.inTangent[k] = InSlope(curves[k], keys[0]->GetTime());
            key.outTangent[k] = OutSlope(curves[k], keys[0]->GetTime());
        }
}

void Fill(IBezScaleKey& key, int, ZuFCurve** curves, ZuFCurveKey** keys)
{
    key.value = ScaleValue(PointOf(keys), Quat());
    bool custom = false;
    key.flags = VectorBezierFlags(keys, custom);
    if (custom)
        for (int k = 0; k < 3; ++k) {
            key.inTangent[k] = InSlope(curves[k], keys[0]->GetTime());
            key.outTangent[k] = OutSlope(curves[k], keys[0]->GetTime());
        }
}

void Fill(IBezQuatKey& key, int, ZuFCurve**, ZuFCurveKey** keys)
{
    // Sets the value alone; the flags stay at the 0 that SetKey gave them.
    key.value = QuatOf(keys);
}

void Fill(ILinFloatKey& key, int, ZuFCurve**, ZuFCurveKey** keys)
{
    key.value = keys[0]->GetValue();
}

void Fill(ILinPoint3Key& key, int, ZuFCurve**, ZuFCurveKey** keys)
{
    key.value = PointOf(keys);
}

void Fill(ILinRotKey& key, int, ZuFCurve**, ZuFCurveKey** keys)
{
    float angles[3] = {Radians(keys[0]->GetValue()), Radians(keys[1]->GetValue()), Radians(keys[2]->GetValue())};
    EulerToQuat(angles, key.value);
}

void Fill(ILinScaleKey& key, int, ZuFCurve**, ZuFCurveKey** keys)
{
    key.value = ScaleValue(PointOf(keys), Quat());
}

// ---- a host key's value as components: 1 for floats, else 3 (rotations
// as Euler radians)

int Values(float value, float* v)
{
    v[0] = value;
    return 1;
}

int Values(const Point3& p, float* v)
{
    v[0] = p.x, v[1] = p.y, v[2] = p.z;
    return 3;
}

int Values(const Quat& q, float* v)
{
    // Radians come out here. GetKey and AddSampledKey turn them into degrees, while the plain
    // value getters pass them on as they are.
    QuatToEuler(q, v);
    return 3;
}

int Values(const AngleAxis& a, float* v)
{
    return Values(QuatFromAngleAxis(a), v);
}

int Values(const ScaleValue& s, float* v)
{
    // Passes on the three factors and leaves out the rotation of the scale axes.
    return Values(s.s, v);
}

// Marks the kinds whose components are angles and need degrees on the curve side.
bool IsRotation(KeyKind kind)
{
    return kind == KeyKind::TCBRot || kind == KeyKind::BezQuat || kind == KeyKind::LinRot;
}

// ---- the kind of curve key a host key reads as, beyond cubic auto

void Shape(const ITCBKey&, int, ZuFCurveKey**, ZuFCurveKey**, int) {}

// The fallback for key types without a closer overload, which here means the linear ones. A new
// key type would read as linear until it gets an overload of its own.
void Shape(const IKey&, int, ZuFCurveKey**, ZuFCurveKey** keys, int count)
{
    for (int k = 0; k < count; ++k)
        keys[k]->SetInterpolation(Key::eInterpolationLinear);
}

void Shape(const IBezQuatKey&, int, ZuFCurveKey**, ZuFCurveKey** keys, int count)
{
    for (int k = 0; k < count; ++k)
        keys[k]->SetTangentMode(Key::eTangentBreak);
}

// Slot 2 takes the weight on the key's right and slot 3 that of the next key's left side; flag
// names the matching side.
void SetWeighted(Key& key, int flag, int slot, float weight)
{
    key.SetTangentWeightMode(flag, flag);
    key.SetDataFloat(slot, weight);
}

// Linear and step out tangents read as linear and constant keys: false for
// the other types.
bool SetStraightShape(Key& key, int outType)
{
    if (outType == kTangentLinear) {
        key.SetInterpolation(Key::eInterpolationLinear);
        return true;
    }
    // The out type alone decides, because a curve key's interpolation governs the segment that
    // follows it.
    if (outType == kTangentStep) {
        key.SetInterpolation(Key::eInterpolationConstant);
        key.SetConstantMode(0);
        return true;
    }
    return false;
}

void Shape(const IBezFloatKey& host, int index, ZuFCurveKey** previous, ZuFCurveKey** keys, int)
{
    Key& key = *keys[0];
    float inL = std::fabs(host.inLength), outL = std::fabs(host.outLength);
    // Unequal lengths force weights to be written on both sides, even where one of them is close
    // to a third.
    bool differ = std::fabs(inL - outL) > 0.00001f;
    int outType = OutTangentType(host.flags);
    if (outType == kTangentSmooth || outType == kTangentCustom) {
        key.SetTangentMode(Key::eTangentUser);
        // From value per tick to value per second: 0.01 becomes 48.
        key.SetDataFloat(0, host.outTangent * 4800.0f);
        // A length within 0.0001 of 0.3333 counts as the default and gets no weight: 0.33333
        // passes, 0.34 is written.
        if (differ || std::fabs(outL - 0.3333f) > 0.0001f)
            SetWeighted(key, Key::eWeightedRight, 2, outL);
    } else if (!SetStraightShape(key, outType)) {
        key.SetTangentMode(Key::eTangentUser);
    }
    int inType = InTangentType(host.flags);
    // A curve key stores the left slope of the key after it, so this host key's in tangent goes to
    // the previous key. That one must be cubic, as other interpolations have no use for slopes.
    if (index > 0 && previous && previous[0] && previous[0]->IsCubic() &&
        (inType == kTangentSmooth || inType == kTangentCustom || differ)) {
        // The sign flips because the host's in tangent points backwards in time.
        previous[0]->SetDataFloat(1, host.inTangent * -4800.0f);
        if (differ || std::fabs(inL - 0.3333f) > 0.0001f)
            SetWeighted(*previous[0], Key::eWeightedNextLeft, 3, inL);
    }
}

void Shape(const IBezPoint3Key& host, int index, ZuFCurveKey** previous, ZuFCurveKey** keys, int)
{
    for (int k = 0; k < 3; ++k) {
        Key* before = index > 0 && previous ? previous[k] : nullptr;
        // The previous key was shaped by its own call before this one; slopes are added only if
        // that call gave it a tangent mode that uses them.
        if (before && before->IsCubic() &&
            (before->GetTangentMode() == Key::eTangentUser || before->GetTangentMode() == Key::eTangentBreak))
            before->SetDataFloat(1, host.inTangent[k] * -4800.0f);
        Key& key = *keys[k];
        int outType = OutTangentType(host.flags);
        if (outType == kTangentFast || outType == kTangentSlow || outType == kTangentCustom) {
            // Opposite tangents form a straight line through the key: in -0.5 with out 0.5 gives
            // user, in -0.2 with out 0.5 gives break.
            key.SetTangentMode(-host.inTangent[k] != host.outTangent[k] ? Key::eTangentBreak : Key::eTangentUser);
            key.SetDataFloat(0, host.outTangent[k] * 4800.0f);
        } else {
            // The result is not needed: types that are neither linear nor step stay cubic auto, as
            // GetKey set them.
            SetStraightShape(key, outType);
        }
    }
}

void Shape(const IBezScaleKey& host, int index, ZuFCurveKey** previous, ZuFCurveKey** keys, int)
{
    for (int k = 0; k < 3; ++k) {
        // Scale keys take their slopes whatever the tangent types in the flags are, and no test of
        // the previous key's mode is needed because this overload makes every key a user one.
        if (index > 0 && previous && previous[k])
            previous[k]->SetDataFloat(1, host.inTangent[k] * -4800.0f);
        keys[k]->SetTangentMode(Key::eTangentUser);
        keys[k]->SetDataFloat(0, host.outTangent[k] * 4800.0f);
    }
}

// The kind of a sampled key.
void SampleShape(KeyKind kind, int& interpolation, int& tangentMode)
{
    interpolation = Key::eInterpolationCubic;
    tangentMode = Key::eTangentAuto;
    switch (kind) {
    case KeyKind::BezFloat:
    case KeyKind::BezPoint3:
    case KeyKind::BezScale:
    case KeyKind::BezQuat:
        tangentMode = Key::eTangentBreak;
        break;
    case KeyKind::LinFloat:
    case KeyKind::LinPoint3:
    case KeyKind::LinScale:
        interpolation = Key::eInterpolationLinear;
        break;
    // Linear rotations end up here with the TCB kinds and stay cubic auto.
    default:
        break;
    }
}

}  // namespace

// ------------------------------------------------------------------ base

MoxMaxChannel::MoxMaxChannel(Controller* controller)
    : m_keyControl(controller ? dynamic_cast<KeyControl*>(controller->GetInterface(kKeyControlInterface)) : nullptr),
      m_controller(controller)
{
}

// An index out of range answers false without touching key, so the caller keeps what it passed in.
bool MoxMaxChannel::ReadKey(int index, IKey& key) const
{
    return m_keyControl && index >= 0 && index < m_keyControl->GetNumKeys() && m_keyControl->GetKey(index, &key);
}

// The index is not tested, so the caller must have made room for the key, as with SetKeyCount.
void MoxMaxChannel::WriteKey(int index, IKey& key) const
{
    if (m_keyControl)
        m_keyControl->SetKey(index, &key);
}

// The pointer is untyped, so it must lead to the value type this controller evaluates to. Without
// a controller the value stays as the caller set it.
void MoxMaxChannel::ReadValue(ZuTime t, void* value) const
{
    if (!m_controller)
        return;
    Interval valid = Forever();
    m_controller->GetValue(HostTicksFromTime(t), value, valid, kAbsolute);
}

// -------------------------------------------------------------- template

template <class K>
K MoxMaxChannelKeysTemplate<K>::Key(int index) const
{
    K key;
    // The result is not looked at: when the read is refused, the caller gets a key as its
    // constructor left it.
    ReadKey(index, key);
    return key;
}

template <class K>
ZuTime MoxMaxChannelKeysTemplate<K>::GetKeyTime(int index)
{
    return TimeFromHostTicks(Key(index).time);
}

template <class K>
int MoxMaxChannelKeysTemplate<K>::GetKeyCount()
{
    return m_keyControl ? m_keyControl->GetNumKeys() : 0;
}

template <class K>
void MoxMaxChannelKeysTemplate<K>::SetKeyCount(int count)
{
    if (m_keyControl)
        m_keyControl->SetNumKeys(count);
}

template <class K>
void MoxMaxChannelKeysTemplate<K>::GetKeyVectorValue(float out[3], int index)
{
    float v[3] = {0.0f, 0.0f, 0.0f};
    // Float keys have one component and leave out unchanged. Rotations arrive as radians.
    if (Values(Key(index).value, v) == 3)
        for (int k = 0; k < 3; ++k)
            out[k] = v[k];
}

template <class K>
float MoxMaxChannelKeysTemplate<K>::GetKeyFloatValue(float& out, int index)
{
    float v[3] = {0.0f, 0.0f, 0.0f};
    // Vector and rotation keys answer 0 here, since they have no single value.
    out = Values(Key(index).value, v) == 1 ? v[0] : 0.0f;
    return out;
}

template <class K>
void MoxMaxChannelKeysTemplate<K>::EvaluateVector(float out[3], ZuTime t)
{
    // The value type follows from the key type, which keeps the untyped read below matched to the
    // controller.
    decltype(K().value) value{};
    ReadValue(t, &value);
    float v[3] = {0.0f, 0.0f, 0.0f};
    if (Values(value, v) == 3)
        for (int k = 0; k < 3; ++k)
            out[k] = v[k];
}

template <class K>
float MoxMaxChannelKeysTemplate<K>::EvaluateFloat(float& out, ZuTime t)
{
    decltype(K().value) value{};
    ReadValue(t, &value);
    float v[3] = {0.0f, 0.0f, 0.0f};
    out = Values(value, v) == 1 ? v[0] : 0.0f;
    return out;
}

// The time comes from the first curve key alone. The key is filled completely and written last, in
// one call; Fill is chosen by the key type and may replace the flags cleared here.
template <class K>
void MoxMaxChannelKeysTemplate<K>::SetKey(int index, ZuFCurve** curves, ZuFCurveKey** keys)
{
    K key{};
    key.time = HostTicksFromTime(keys[0]->GetTime());
    key.flags = 0;
    Fill(key, index, curves, keys);
    WriteKey(index, key);
}

// Sets plain cubic auto keys first and lets Shape refine them. The order cannot be swapped,
// because Set would overwrite the tangents. keys needs one entry for floats and three for the
// other types.
template <class K>
void MoxMaxChannelKeysTemplate<K>::GetKey(int index, ZuFCurveKey** previousKeys, ZuFCurveKey** keys)
{
    K host = Key(index);
    float v[3] = {0.0f, 0.0f, 0.0f};
    int count = Values(host.value, v);
    bool rotation = IsRotation(host.kind);
    for (int k = 0; k < count; ++k)
        keys[k]->Set(TimeFromHostTicks(host.time), rotation ? float(v[k] * kRadiansToDegrees) : v[k],
                     Key::eInterpolationCubic, Key::eTangentAuto, 0.0f, 0.0f, 0, kSampleWeight, kSampleWeight, 0.0f,
                     0.0f);
    Shape(host, index, previousKeys, keys, count);
}

// Takes the controller's value at t, not a stored key, so it works between keys. The shape follows
// from the kind that a newly made key carries.
template <class K>
void MoxMaxChannelKeysTemplate<K>::AddSampledKey(ZuTime t, ZuFCurve**, ZuFCurveKey** keys)
{
    decltype(K().value) value{};
    ReadValue(t, &value);
    float v[3] = {0.0f, 0.0f, 0.0f};
    int count = Values(value, v);
    KeyKind kind = K().kind;
    int interpolation = 0, tangentMode = 0;
    SampleShape(kind, interpolation, tangentMode);
    for (int k = 0; k < count; ++k)
        keys[k]->Set(t, IsRotation(kind) ? float(v[k] * kRadiansToDegrees) : v[k], interpolation, tangentMode, 0.0f,
                     0.0f, 0, kSampleWeight, kSampleWeight, 0.0f, 0.0f);
}

// Compares each key's out type with the next key's in type and answers true at the first smooth or
// linear segment whose ends differ, such as smooth out and linear in. The counts are then
// incomplete and should be used only after false.
template <class K>
bool MoxMaxChannelBezier<K>::CountTangentTypes(int counts[7])
{
    for (int t = 0; t < 7; ++t)
        counts[t] = 0;
    int n = this->GetKeyCount();
    // With no keys this yields a default key, which the loop never looks at.
    K key = this->Key(0);
    for (int i = 0; i < n; ++i) {
        int out = OutTangentType(key.flags);
        // The array has seven places, so larger type numbers are not counted.
        if (out < 7)
            ++counts[out];
        if (i + 1 >= n)
            break;
        K next = this->Key(i + 1);
        int in = InTangentType(next.flags);
        if ((out == kTangentSmooth && in != kTangentSmooth) || (out == kTangentLinear && in != kTangentLinear))
            return true;
        // Carries the key over to the next round, so it is not read from the host twice.
        key = next;
    }
    return false;
}

// The template bodies are in this file, so other files can link only against the types listed
// here. A new key type needs its line too.
template class MoxMaxChannelKeysTemplate<ITCBFloatKey>;
template class MoxMaxChannelKeysTemplate<ITCBPoint3Key>;
template class MoxMaxChannelKeysTemplate<ITCBRotKey>;
template class MoxMaxChannelKeysTemplate<ITCBScaleKey>;
template class MoxMaxChannelKeysTemplate<IBezFloatKey>;
template class MoxMaxChannelKeysTemplate<IBezPoint3Key>;
template class MoxMaxChannelKeysTemplate<IBezQuatKey>;
template class MoxMaxChannelKeysTemplate<IBezScaleKey>;
template class MoxMaxChannelKeysTemplate<ILinFloatKey>;
template class MoxMaxChannelKeysTemplate<ILinPoint3Key>;
template class MoxMaxChannelKeysTemplate<ILinRotKey>;
template class MoxMaxChannelKeysTemplate<ILinScaleKey>;
template class MoxMaxChannelBezier<IBezFloatKey>;
template class MoxMaxChannelBezier<IBezPoint3Key>;
template class MoxMaxChannelBezier<IBezQuatKey>;
template class MoxMaxChannelBezier<IBezScaleKey>;

// ----------------------------------------------------------- TCB rotation

void MoxMaxChannelTCBRot::EvaluateVector(float out[3], ZuTime t)
{
    // Unlike the template's version, this one answers degrees.
    Quat q;
    ReadValue(t, &q);
    float v[3];
    QuatToEuler(q, v);
    for (int k = 0; k < 3; ++k)
        out[k] = v[k] * 57.29578f;
}

void MoxMaxChannelTCBRot::SetKey(int index, ZuFCurve**, ZuFCurveKey** keys)
{
    ITCBRotKey key;
    key.time = HostTicksFromTime(keys[0]->GetTime());
    Quat q = QuatOf(keys);
    // The key receives the difference from the previous key's rotation, and m_previous carries the
    // full rotation on to the next call. Keys must therefore be written once each and in rising
    // order; a skipped or repeated index would shift those that follow.
    key.value = AngleAxis(q - m_previous);
    m_previous = q;
    SetTCB(key, *keys[0]);
    WriteKey(index, key);
}

// --------------------------------------------------------------- factory

MoxMaxChannel* MoxMaxChannelFactory(Controller* controller, bool& lossy)
{
    // Controllers without a key interface get no channel. lossy is only ever set to true here, so
    // the caller has to clear it beforehand.
    if (!controller || !controller->GetInterface(kKeyControlInterface))
        return nullptr;
    MoxMaxChannel* channel = nullptr;
    MoxMaxChannelBezier<IBezFloatKey>* bezierFloat = nullptr;
    MoxMaxChannelBezier<IBezPoint3Key>* bezierPoint = nullptr;
    MoxMaxChannelBezier<IBezScaleKey>* bezierScale = nullptr;
    bool tcb = false;
    // The first half of the class id decides alone, and ids that share a key type share a channel
    // class.
    switch (controller->GetClassId().PartA()) {
    case 0x442311:
        channel = new (std::nothrow) MoxMaxChannelTCBFloat(controller), tcb = true;
        break;
    case 0x442312:
    case 0x442314:
        channel = new (std::nothrow) MoxMaxChannelTCBPoint3(controller), tcb = true;
        break;
    case 0x442313:
        channel = new (std::nothrow) MoxMaxChannelTCBRot(controller), tcb = true;
        break;
    case 0x442315:
        channel = new (std::nothrow) MoxMaxChannelTCBScale(controller), tcb = true;
        break;
    case 0x2007:
        // The typed pointer is kept beside the base pointer for the tangent check at the end.
        channel = bezierFloat = new (std::nothrow) MoxMaxChannelBezierFloat(controller);
        break;
    case 0x2008:
    case 0x200A:
    case 0x2011:
        channel = bezierPoint = new (std::nothrow) MoxMaxChannelBezierPoint3(controller);
        break;
    case 0x2009:
        channel = new (std::nothrow) MoxMaxChannelBezierQuat(controller);
        break;
    case 0x2010:
        channel = bezierScale = new (std::nothrow) MoxMaxChannelBezierScale(controller);
        break;
    case 0x2001:
        channel = new (std::nothrow) MoxMaxChannelLinearFloat(controller);
        break;
    case 0x2002:
        channel = new (std::nothrow) MoxMaxChannelLinearPoint3(controller);
        break;
    case 0x2003:
        channel = new (std::nothrow) MoxMaxChannelLinearRot(controller);
        // Set only when the channel was really made, so a failed allocation leaves lossy alone.
        // The TCB flag waits for the same test below.
        if (channel)
            lossy = true;
        break;
    case 0x2004:
        channel = new (std::nothrow) MoxMaxChannelLinearScale(controller);
        break;
    default:
        return nullptr;
    }
    if (!channel)
        return nullptr;
    if (tcb)
        lossy = true;
    int counts[7];
    auto check = [&](auto* bezier) {
        // CountTangentTypes has to run first because it fills the counts. If it answers true, the
        // incomplete counts are not read. Pointers of the types not chosen are null and are
        // skipped.
        if (bezier && (bezier->CountTangentTypes(counts) || counts[kTangentFast] > 0 || counts[kTangentSlow] > 0))
            lossy = true;
    };
    check(bezierFloat);
    check(bezierPoint);
    check(bezierScale);
    // Made with new, so it is up to the caller to release it.
    return channel;
}

}  // namespace moxsdk_2005_08_beta1
