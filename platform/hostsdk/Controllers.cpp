/*
 * Evaluates and sets animated values: floats, points, rotations, scales and whole transforms.
 * Callers enter through GetValue and SetValue of the base class, which convert between an untyped
 * buffer and a ValueBox and hand the work to the virtual Evaluate and Assign, or to EvaluateLocal
 * and AssignLocal for transforms. A key controller interpolates its own sorted keys, while the XYZ
 * and transform controllers pass the work on to sub-controllers. Evaluation narrows the caller's
 * validity interval; a change climbs the parent links to the owning node and invalidates its tree.
 * The factory at the end picks the class for a pair of ids.
 */
#include "platform/hostsdk/Controllers.h"

#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"

#include <algorithm>
#include <cmath>

namespace {

// Keys beyond this many are refused: a bound on what one call may allocate.
constexpr int MaxKeys = 1 << 22;

// Scale kinds carry two parts: the factors, which go through Components, and an axis rotation,
// which Evaluate and MoveTrack treat separately.
bool IsScale(KeyKind k)
{
    return k == KeyKind::TCBScale || k == KeyKind::BezScale || k == KeyKind::LinScale;
}

// Store and Load cast a key to ITCBKey on the strength of this answer, so a kind listed here needs
// a key struct derived from it.
bool IsTCB(KeyKind k)
{
    return k == KeyKind::TCBFloat || k == KeyKind::TCBPoint3 || k == KeyKind::TCBRot || k == KeyKind::TCBScale;
}

// The quaternion kind is listed, yet Evaluate returns for rotations before it asks this, so such a
// track gets a plain slerp and no tangents.
bool IsBezier(KeyKind k)
{
    return k == KeyKind::BezFloat || k == KeyKind::BezPoint3 || k == KeyKind::BezQuat || k == KeyKind::BezScale;
}

ValueType TypeOf(KeyKind k)
{
    switch (k) {
    case KeyKind::TCBFloat:
    case KeyKind::BezFloat:
    case KeyKind::LinFloat:
        return ValueType::Float;
    case KeyKind::TCBPoint3:
    case KeyKind::BezPoint3:
    case KeyKind::LinPoint3:
        return ValueType::Point3;
    case KeyKind::TCBRot:
    case KeyKind::BezQuat:
    case KeyKind::LinRot:
        return ValueType::Rotation;
    // The scale kinds end up here, and so would a kind missing from the cases above: a new kind
    // needs its own case or it is handled as a scale.
    default:
        return ValueType::Scale;
    }
}

// The interpolated components of a key: the float, the point, or the
// scale factors.
Point3 Components(const ValueBox& v, KeyKind k)
{
    // A float rides in x with y and z at 0, so one set of Point3 formulas serves floats, points
    // and scale factors. Rotations must not come here, as they would read the point member;
    // Evaluate and MoveTrack branch off for them first.
    if (TypeOf(k) == ValueType::Float)
        return Point3(v.f, 0.0f, 0.0f);
    return IsScale(k) ? v.s.s : v.p;
}

// Writes back what Components reads and leaves the rest of the box alone. For a scale the axis
// rotation therefore stays as it was and has to be set by the caller.
void SetComponents(ValueBox& v, KeyKind k, const Point3& c)
{
    if (TypeOf(k) == ValueType::Float)
        v.f = c.x;
    else if (IsScale(k))
        v.s.s = c;
    else
        v.p = c;
}

// The same turn: a quaternion and its negation turn alike.
bool SameTurn(const Quat& a, const Quat& b)
{
    return a == b || (a.x == -b.x && a.y == -b.y && a.z == -b.z && a.w == -b.w);
}

// Exactly the value stored, as a key of this kind holds it.
bool SameValue(const ValueBox& a, const ValueBox& b, KeyKind k)
{
    // There is no tolerance: MoveTrack uses this to skip a value already in place, and a
    // difference in the last bit still counts as a move.
    switch (TypeOf(k)) {
    case ValueType::Float:
        return a.f == b.f;
    case ValueType::Point3:
        return a.p == b.p;
    case ValueType::Rotation:
        return SameTurn(a.q, b.q);
    default:
        return a.s.s == b.s.s && SameTurn(a.s.q, b.s.q);
    }
}

float Clamp1(float v)
{
    return v < -1 ? -1 : v > 1 ? 1 : v;
}

// The curve passes p0 at u = 0 and p1 at u = 1. The tangents are changes over the whole segment,
// not per tick, so callers scale them first. At u = 0.5 the weights are 0.5, 0.125, 0.5 and
// -0.125.
Point3 Hermite(const Point3& p0, const Point3& m0, const Point3& p1, const Point3& m1, float u)
{
    float u2 = u * u, u3 = u2 * u;
    float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    return p0 * h00 + m0 * h10 + p1 * h01 + m1 * h11;
}

// Kochanek-Bartels tangents of key i over values v at times t: the
// incoming (ts) and outgoing (td) one.
template <class V>
void TCBTangents(const std::vector<V>& v, const std::vector<HostTime>& t, const float* tcb, std::size_t i, V& ts,
                 V& td)
{
    std::size_t n = v.size();
    // Settings out of range act as the nearest limit: a tension of 3 counts as 1, which makes the
    // factor 1 - tension zero and flattens both tangents.
    float tension = Clamp1(tcb[0]), cont = Clamp1(tcb[1]), bias = Clamp1(tcb[2]);
    // A lone value has no neighbour to lean towards. Multiplying by 0 gives a zero of whatever
    // type V is; v must hold at least one value.
    if (n < 2) {
        ts = td = v[0] * 0.0f;
        return;
    }
    // An end key has one neighbour, so both tangents are that single difference scaled by 1 -
    // tension; continuity and bias have no say. With two keys at tension 0 both tangents equal the
    // difference and the curve is a straight line.
    if (i == 0) {
        td = ts = (v[1] - v[0]) * (1 - tension);
        return;
    }
    if (i == n - 1) {
        ts = td = (v[n - 1] - v[n - 2]) * (1 - tension);
        return;
    }
    // With all three settings at 0 both tangents are the mean of the two differences: 2 before and
    // 4 after give 3. Bias shifts the weight between the differences, and continuity makes the
    // incoming and outgoing tangents differ.
    V g1 = v[i] - v[i - 1], g2 = v[i + 1] - v[i];
    float k = 1 - tension;
    ts = g1 * (k * (1 - cont) * (1 + bias) / 2) + g2 * (k * (1 + cont) * (1 - bias) / 2);
    td = g1 * (k * (1 + cont) * (1 + bias) / 2) + g2 * (k * (1 - cont) * (1 - bias) / 2);
    // Corrects for uneven spacing so that the speed per tick matches on both sides. With 160 ticks
    // before and 480 after, a tangent of 3 becomes 1.5 incoming and 4.5 outgoing, the same slope
    // in time. The subtraction is done in double because distant times would overflow an int, and
    // the test below avoids dividing by 0 when the three times coincide.
    double before = double(t[i]) - t[i - 1], after = double(t[i + 1]) - t[i];
    if (before + after > 0) {
        ts = ts * float(2 * before / (before + after));
        td = td * float(2 * after / (before + after));
    }
}

// Log and exp of unit quaternions, as a turn's axis times half its angle.
Point3 QuatLog(Quat q)
{
    q.Normalize();
    // Negating the quaternion keeps the turn but picks the shorter way round, so the result stays
    // within half a turn. A turn of 270 degrees about z comes out as 90 degrees the other way, (0,
    // 0, -0.785).
    if (q.w < 0)
        q = Quat(-q.x, -q.y, -q.z, -q.w);
    double s = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    // Without a turn there is no axis, and the division below would be by zero.
    if (s < 1e-12)
        return Point3();
    double half = std::atan2(s, double(q.w));
    return Point3(q.x / s * half, q.y / s * half, q.z / s * half);
}

// Undoes QuatLog: the length of v is half the angle, so (0, 0, 0.785) gives a quarter turn about
// z. A length near 0 gives the identity, which also avoids dividing by it.
Quat QuatExp(const Point3& v)
{
    double half = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    if (half < 1e-12)
        return Quat();
    double s = std::sin(half) / half;
    return Quat(float(v.x * s), float(v.y * s), float(v.z * s), float(std::cos(half)));
}

// A position in log space with just the three operators TCBTangents needs, so rotations share the
// tangent formulas of the other tracks.
struct QuatPoint
{
    Point3 v;
    QuatPoint operator-(const QuatPoint& o) const { return {v - o.v}; }
    QuatPoint operator+(const QuatPoint& o) const { return {v + o.v}; }
    QuatPoint operator*(float f) const { return {v * f}; }
};

}  // namespace

ValueType ValueTypeOfKind(KeyKind kind)
{
    return TypeOf(kind);
}

// The table is indexed by the enum's number, so its order has to follow KeyKind; a new kind needs
// its name at the matching place.
const char* KeyKindName(KeyKind kind)
{
    static const char* const names[] = {"TCB float",  "TCB point3",    "TCB rotation", "TCB scale",
                                        "Bezier float", "Bezier point3", "Bezier quat",  "Bezier scale",
                                        "linear float", "linear point3", "linear rotation", "linear scale"};
    return names[int(kind)];
}

// ---------------------------------------------------------------- Controller

Controller::Controller(SuperClassId superClass, const ClassId& classId, ValueType type, const char* kind)
    : Animatable(superClass, classId, kind), mType(type)
{
}

// The buffer must be of the type that mType names, since it is cast without a check. With
// kRelative it must already hold a value, onto which the controller's own is composed; otherwise
// it is overwritten. The interval is narrowed and not reset, so callers start it at Forever().
void Controller::GetValue(HostTime t, void* value, Interval& valid, int method)
{
    if (Dead("Controller::GetValue") || !value)
        return;
    if (mType == ValueType::Transform) {
        Matrix3* m = static_cast<Matrix3*>(value);
        // In the relative case the buffer holds the parent's matrix. The local one stands on the
        // left and so applies first, which turns a parent's world transform into the child's.
        Matrix3 local = EvaluateLocal(t, valid);
        *m = method == kRelative ? local * *m : local;
        return;
    }
    ValueBox box;
    Evaluate(t, box, valid);
    switch (mType) {
    case ValueType::Float: {
        float* f = static_cast<float*>(value);
        *f = method == kRelative ? *f + box.f : box.f;
        break;
    }
    case ValueType::Point3: {
        Point3* p = static_cast<Point3*>(value);
        *p = method == kRelative ? *p + box.p : box.p;
        break;
    }
    case ValueType::Rotation: {
        Quat* q = static_cast<Quat*>(value);
        *q = method == kRelative ? *q * box.q : box.q;
        break;
    }
    case ValueType::Scale: {
        ScaleValue* s = static_cast<ScaleValue*>(value);
        // Relative scales multiply the factors and keep the axis rotation already in the buffer;
        // the controller's axis rotation is used in the absolute case.
        if (method == kRelative)
            s->s = Point3(s->s.x * box.s.s.x, s->s.y * box.s.s.y, s->s.z * box.s.s.z);
        else
            *s = box.s;
        break;
    }
    default:
        break;
    }
}

// Turns a relative value into an absolute one before passing it on, so Assign and AssignLocal deal
// with absolute values. The commit argument goes into the trace and has no other effect here.
void Controller::SetValue(HostTime t, void* value, int commit, int method)
{
    if (Dead("Controller::SetValue") || !value)
        return;
    HostCore& core = HostCore::Get();
    if (mType == ValueType::Transform) {
        Matrix3 local = *static_cast<Matrix3*>(value);
        // The given change goes in front of the current transform, so it acts in the node's own
        // axes, before the rotation and offset already there.
        if (method == kRelative) {
            Interval valid = Forever();
            local = local * EvaluateLocal(t, valid);
        }
        if (core.Tracing())
            core.Trace("SetValue %s t=%d transform commit=%d", Describe().c_str(), t, commit);
        AssignLocal(t, local);
        Changed();
        return;
    }
    ValueBox box;
    // A relative change needs the current value at t as its base. In the absolute case the box
    // keeps its defaults except for the member filled below.
    if (method == kRelative) {
        Interval valid = Forever();
        Evaluate(t, box, valid);
    }
    switch (mType) {
    case ValueType::Float: {
        float f = *static_cast<float*>(value);
        box.f = method == kRelative ? box.f + f : f;
        if (core.Tracing())
            core.Trace("SetValue %s t=%d %g commit=%d method=%d", Describe().c_str(), t, double(f), commit, method);
        break;
    }
    case ValueType::Point3: {
        Point3 p = *static_cast<Point3*>(value);
        box.p = method == kRelative ? box.p + p : p;
        if (core.Tracing())
            core.Trace("SetValue %s t=%d (%g %g %g) commit=%d method=%d", Describe().c_str(), t, double(p.x),
                       double(p.y), double(p.z), commit, method);
        break;
    }
    case ValueType::Rotation: {
        Quat q = *static_cast<Quat*>(value);
        box.q = method == kRelative ? box.q * q : q;
        if (core.Tracing())
            core.Trace("SetValue %s t=%d quat(%g %g %g %g) commit=%d method=%d", Describe().c_str(), t, double(q.x),
                       double(q.y), double(q.z), double(q.w), commit, method);
        break;
    }
    case ValueType::Scale: {
        ScaleValue s = *static_cast<ScaleValue*>(value);
        // As in GetValue, a relative scale multiplies factors and drops the given axis rotation:
        // the controller's current one stays in the box.
        if (method == kRelative)
            box.s.s = Point3(box.s.s.x * s.s.x, box.s.s.y * s.s.y, box.s.s.z * s.s.z);
        else
            box.s = s;
        if (core.Tracing())
            core.Trace("SetValue %s t=%d scale(%g %g %g) commit=%d method=%d", Describe().c_str(), t, double(s.s.x),
                       double(s.s.y), double(s.s.z), commit, method);
        break;
    }
    default:
        break;
    }
    Assign(t, box);
    Changed();
}

// This and the getters below answer a default when the controller holds another type. Without the
// test GetValue would write a value of a different type, perhaps a larger one, into the local
// variable.
float Controller::GetFloat(HostTime t)
{
    float f = 0;
    Interval valid = Forever();
    if (mType == ValueType::Float)
        GetValue(t, &f, valid);
    return f;
}

Point3 Controller::GetPoint3(HostTime t)
{
    Point3 p;
    Interval valid = Forever();
    if (mType == ValueType::Point3)
        GetValue(t, &p, valid);
    return p;
}

Quat Controller::GetQuat(HostTime t)
{
    Quat q;
    Interval valid = Forever();
    if (mType == ValueType::Rotation)
        GetValue(t, &q, valid);
    return q;
}

ScaleValue Controller::GetScale(HostTime t)
{
    ScaleValue s;
    Interval valid = Forever();
    if (mType == ValueType::Scale)
        GetValue(t, &s, valid);
    return s;
}

Matrix3 Controller::GetLocal(HostTime t)
{
    Matrix3 m(true);
    Interval valid = Forever();
    if (mType == ValueType::Transform)
        GetValue(t, &m, valid);
    return m;
}

// A transform controller that does not override this stands for no transform at all, and the
// interval stays as the caller gave it.
Matrix3 Controller::EvaluateLocal(HostTime, Interval&)
{
    return Matrix3(true);
}

void Controller::AssignLocal(HostTime, const Matrix3&)
{
    NotModelled("SetValue of a transform");
}

// The setters here are the answer for controllers without such a sub-controller: they report the
// operation and return false, and nothing is stored. Classes that do have the slot override them
// and go through Adopt.
bool Controller::SetPositionController(Controller*)
{
    NotModelled("SetPositionController");
    return false;
}

bool Controller::SetRotationController(Controller*)
{
    NotModelled("SetRotationController");
    return false;
}

bool Controller::SetScaleController(Controller*)
{
    NotModelled("SetScaleController");
    return false;
}

bool Controller::SetRollController(Controller*)
{
    NotModelled("SetRollController");
    return false;
}

bool Controller::SetXController(Controller*)
{
    NotModelled("SetXController");
    return false;
}

bool Controller::SetYController(Controller*)
{
    NotModelled("SetYController");
    return false;
}

bool Controller::SetZController(Controller*)
{
    NotModelled("SetZController");
    return false;
}

// Sub-controllers usually carry no node, so the search climbs to the parent until one does. The
// limit of 64 steps ends it even when parent links form a loop; the result is then null, as for a
// controller that feeds no node.
HostNode* Controller::OwnerNode() const
{
    const Controller* c = this;
    for (int depth = 0; c && depth < 64; ++depth) {
        if (c->mNode)
            return c->mNode;
        c = c->mParent;
    }
    return nullptr;
}

void Controller::Changed()
{
    // A controller that feeds no node changes no world transform; adopting
    // it later invalidates its new owner's.
    if (HostNode* node = OwnerNode())
        node->InvalidateTree();
}

// Shared by the setters of sub-controllers. A null or deleted controller is a fault, while a wrong
// superclass is a refusal that shows up in the trace alone; in all of these cases the slot keeps
// its old controller. The class id is not compared, so a linear position controller may replace a
// Bezier one.
bool Controller::Adopt(Controller*& slot, Controller* c, SuperClassId wanted, const char* operation)
{
    if (Dead(operation))
        return false;
    HostCore& core = HostCore::Get();
    if (!c) {
        core.Fault(Format("%s with no controller on %s", operation, Describe().c_str()));
        return false;
    }
    if (c->IsDeleted()) {
        core.Fault(Format("%s with deleted %s", operation, c->Describe().c_str()));
        return false;
    }
    if (c->GetSuperClassId() != wanted) {
        if (core.Tracing())
            core.Trace("%s %s refuses %s", operation, Describe().c_str(), c->Describe().c_str());
        return false;
    }
    slot = c;
    // The parent link must be in place before Changed and later edits: it is how a change in the
    // sub-controller finds the node to invalidate.
    c->SetParentController(this);
    if (core.Tracing())
        core.Trace("%s %s takes %s", operation, Describe().c_str(), c->Describe().c_str());
    Changed();
    return true;
}

std::string Controller::Describe() const
{
    return Format("%s controller #%d", Kind(), Serial());
}

// ------------------------------------------------------------ KeyController

KeyController::KeyController(SuperClassId superClass, const ClassId& classId, KeyKind keyKind)
    : Controller(superClass, classId, TypeOf(keyKind), KeyKindName(keyKind)), mKeyKind(keyKind)
{
}

// The cast to KeyControl selects that base of the object, so the caller gets a pointer it can use
// as the key interface. A deleted controller or any other number gives null.
HostInterface* KeyController::GetInterface(unsigned long number)
{
    if (IsDeleted())
        return nullptr;
    return number == hostid::KeyControlNumber ? static_cast<KeyControl*>(this) : nullptr;
}

int KeyController::GetNumKeys()
{
    if (Dead("KeyControl::GetNumKeys"))
        return 0;
    return int(mKeys.size());
}

// Growing fills the new keys from the constant and shrinking drops keys from the end of the stored
// order, which need not be time order. A count that is negative or beyond MaxKeys changes nothing.
void KeyController::SetNumKeys(int count)
{
    if (Dead("KeyControl::SetNumKeys"))
        return;
    HostCore& core = HostCore::Get();
    if (count < 0 || count > MaxKeys) {
        core.Fault(Format("KeyControl::SetNumKeys %d refused on %s", count, Describe().c_str()));
        return;
    }
    if (core.Tracing())
        core.Trace("SetNumKeys %s %d", Describe().c_str(), count);
    std::size_t old = mKeys.size();
    mKeys.resize(std::size_t(count));
    for (std::size_t i = old; i < mKeys.size(); ++i) {
        // Growing an empty track keeps its value. For a TCB rotation with constant C, three new
        // keys hold C, identity and identity, which accumulate to C, C, C; copying C into each
        // would turn further at every key.
        mKeys[i].value = mConstant;
        // A new rotation key turns from the one before it: by the constant
        // first, by nothing after.
        if (mKeyKind == KeyKind::TCBRot && i > 0)
            mKeys[i].value.q = Quat();
    }
    mSorted = false;
    Changed();
}

// Store and Load cast the key to the struct its kind stands for, so this check has to come first:
// a key of another kind would be read or written past its own members.
bool KeyController::Matches(const IKey* key, const char* operation)
{
    if (!key) {
        HostCore::Get().Fault(Format("%s with no key on %s", operation, Describe().c_str()));
        return false;
    }
    if (key->kind != mKeyKind) {
        HostCore::Get().Fault(Format("%s with a %s key on %s", operation, KeyKindName(key->kind), Describe().c_str()));
        return false;
    }
    return true;
}

// Starts from a fresh Key so that nothing of the old one survives, such as tangents the kind does
// not carry. The key's kind must have passed Matches.
void KeyController::Store(Key& to, const IKey* from)
{
    to = Key();
    to.time = from->time;
    to.flags = from->flags;
    if (IsTCB(mKeyKind)) {
        const ITCBKey* k = static_cast<const ITCBKey*>(from);
        to.tcb[0] = k->tension;
        to.tcb[1] = k->continuity;
        to.tcb[2] = k->bias;
        to.tcb[3] = k->easeIn;
        to.tcb[4] = k->easeOut;
    }
    switch (mKeyKind) {
    case KeyKind::TCBFloat:
        to.value.f = static_cast<const ITCBFloatKey*>(from)->value;
        break;
    case KeyKind::TCBPoint3:
        to.value.p = static_cast<const ITCBPoint3Key*>(from)->value;
        break;
    case KeyKind::TCBRot:
        // For a TCB rotation the value is the turn from the key before, given as angle and axis
        // but kept as a quaternion. Load converts it back, so whole extra turns in the angle are
        // not preserved.
        to.value.q = QuatFromAngleAxis(static_cast<const ITCBRotKey*>(from)->value);
        break;
    case KeyKind::TCBScale:
        to.value.s = static_cast<const ITCBScaleKey*>(from)->value;
        break;
    case KeyKind::BezFloat: {
        const IBezFloatKey* k = static_cast<const IBezFloatKey*>(from);
        to.value.f = k->value;
        to.inTangent.x = k->inTangent;
        to.outTangent.x = k->outTangent;
        to.inLength.x = k->inLength;
        to.outLength.x = k->outLength;
        break;
    }
    case KeyKind::BezPoint3: {
        const IBezPoint3Key* k = static_cast<const IBezPoint3Key*>(from);
        to.value.p = k->value;
        to.inTangent = k->inTangent;
        to.outTangent = k->outTangent;
        to.inLength = k->inLength;
        to.outLength = k->outLength;
        break;
    }
    case KeyKind::BezQuat:
        to.value.q = static_cast<const IBezQuatKey*>(from)->value;
        break;
    case KeyKind::BezScale: {
        const IBezScaleKey* k = static_cast<const IBezScaleKey*>(from);
        to.value.s = k->value;
        to.inTangent = k->inTangent;
        to.outTangent = k->outTangent;
        to.inLength = k->inLength;
        to.outLength = k->outLength;
        break;
    }
    case KeyKind::LinFloat:
        to.value.f = static_cast<const ILinFloatKey*>(from)->value;
        break;
    case KeyKind::LinPoint3:
        to.value.p = static_cast<const ILinPoint3Key*>(from)->value;
        break;
    case KeyKind::LinRot:
        to.value.q = static_cast<const ILinRotKey*>(from)->value;
        break;
    case KeyKind::LinScale:
        to.value.s = static_cast<const ILinScaleKey*>(from)->value;
        break;
    }
}

// The mirror of Store. The caller's key must already be of this controller's kind; its members are
// overwritten and its kind is left alone.
void KeyController::Load(const Key& from, IKey* to) const
{
    to->time = from.time;
    to->flags = from.flags;
    if (IsTCB(mKeyKind)) {
        ITCBKey* k = static_cast<ITCBKey*>(to);
        k->tension = from.tcb[0];
        k->continuity = from.tcb[1];
        k->bias = from.tcb[2];
        k->easeIn = from.tcb[3];
        k->easeOut = from.tcb[4];
    }
    switch (mKeyKind) {
    case KeyKind::TCBFloat:
        static_cast<ITCBFloatKey*>(to)->value = from.value.f;
        break;
    case KeyKind::TCBPoint3:
        static_cast<ITCBPoint3Key*>(to)->value = from.value.p;
        break;
    case KeyKind::TCBRot:
        static_cast<ITCBRotKey*>(to)->value = AngleAxis(from.value.q);
        break;
    case KeyKind::TCBScale:
        static_cast<ITCBScaleKey*>(to)->value = from.value.s;
        break;
    case KeyKind::BezFloat: {
        IBezFloatKey* k = static_cast<IBezFloatKey*>(to);
        k->value = from.value.f;
        k->inTangent = from.inTangent.x;
        k->outTangent = from.outTangent.x;
        k->inLength = from.inLength.x;
        k->outLength = from.outLength.x;
        break;
    }
    case KeyKind::BezPoint3: {
        IBezPoint3Key* k = static_cast<IBezPoint3Key*>(to);
        k->value = from.value.p;
        k->inTangent = from.inTangent;
        k->outTangent = from.outTangent;
        k->inLength = from.inLength;
        k->outLength = from.outLength;
        break;
    }
    case KeyKind::BezQuat:
        static_cast<IBezQuatKey*>(to)->value = from.value.q;
        break;
    case KeyKind::BezScale: {
        IBezScaleKey* k = static_cast<IBezScaleKey*>(to);
        k->value = from.value.s;
        k->inTangent = from.inTangent;
        k->outTangent = from.outTangent;
        k->inLength = from.inLength;
        k->outLength = from.outLength;
        break;
    }
    case KeyKind::LinFloat:
        static_cast<ILinFloatKey*>(to)->value = from.value.f;
        break;
    case KeyKind::LinPoint3:
        static_cast<ILinPoint3Key*>(to)->value = from.value.p;
        break;
    case KeyKind::LinRot:
        static_cast<ILinRotKey*>(to)->value = from.value.q;
        break;
    case KeyKind::LinScale:
        static_cast<ILinScaleKey*>(to)->value = from.value.s;
        break;
    }
}

// The index counts in the stored order, which changes when the keys are sorted. To read keys in
// time order, call SortKeys first.
bool KeyController::GetKey(int index, IKey* key)
{
    if (Dead("KeyControl::GetKey") || !Matches(key, "KeyControl::GetKey"))
        return false;
    if (index < 0 || std::size_t(index) >= mKeys.size()) {
        HostCore::Get().Fault(Format("KeyControl::GetKey %d outside the %d keys of %s", index, int(mKeys.size()),
                                     Describe().c_str()));
        return false;
    }
    Load(mKeys[std::size_t(index)], key);
    return true;
}

bool KeyController::SetKey(int index, IKey* key)
{
    if (Dead("KeyControl::SetKey") || !Matches(key, "KeyControl::SetKey"))
        return false;
    if (index < 0 || std::size_t(index) >= mKeys.size()) {
        HostCore::Get().Fault(Format("KeyControl::SetKey %d outside the %d keys of %s", index, int(mKeys.size()),
                                     Describe().c_str()));
        return false;
    }
    Store(mKeys[std::size_t(index)], key);
    // Sorting is put off until it is needed, so a caller can fill keys by index in any time order.
    // An evaluation in between sorts them, after which an index may mean another key.
    mSorted = false;
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("SetKey %s %d t=%d", Describe().c_str(), index, key->time);
    Changed();
    return true;
}

// Returns the new key's index, or -1 on refusal. The index holds until the next sort, which may
// move a key appended with an earlier time.
int KeyController::AppendKey(IKey* key)
{
    if (Dead("KeyControl::AppendKey") || !Matches(key, "KeyControl::AppendKey"))
        return -1;
    if (mKeys.size() >= std::size_t(MaxKeys)) {
        HostCore::Get().Fault(Format("KeyControl::AppendKey beyond %d keys on %s", MaxKeys, Describe().c_str()));
        return -1;
    }
    mKeys.emplace_back();
    Store(mKeys.back(), key);
    mSorted = false;
    Changed();
    return int(mKeys.size()) - 1;
}

void KeyController::SortKeys()
{
    if (!Dead("KeyControl::SortKeys"))
        EnsureSorted();
}

void KeyController::EnsureSorted()
{
    if (mSorted)
        return;
    // The sort is stable, so keys at equal times keep the order they were stored in. For TCB
    // rotations that order matters, since each key turns from the one before it.
    std::stable_sort(mKeys.begin(), mKeys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    mSorted = true;
}

// Turns the relative TCB keys into absolute rotations by multiplying them up in order, so the keys
// must be sorted first. Three keys of 30 degrees about one axis give 30, 60 and 90. Normalizing at
// each step keeps rounding errors from growing along the track.
std::vector<Quat> KeyController::Accumulated() const
{
    std::vector<Quat> out(mKeys.size());
    Quat at;
    for (std::size_t i = 0; i < mKeys.size(); ++i) {
        at = at * mKeys[i].value.q;
        at.Normalize();
        out[i] = at;
    }
    return out;
}

void KeyController::Evaluate(HostTime t, ValueBox& out, Interval& valid)
{
    // The constant holds at all times, so the validity interval is left as wide as it came.
    if (mKeys.empty()) {
        out = mConstant;
        return;
    }
    EnsureSorted();
    bool tcbRotation = mKeyKind == KeyKind::TCBRot;
    std::vector<Quat> absolute;
    if (tcbRotation)
        absolute = Accumulated();
    auto valueOf = [&](std::size_t i) {
        ValueBox v = mKeys[i].value;
        if (tcbRotation)
            v.q = absolute[i];
        return v;
    };
    std::size_t n = mKeys.size();
    // In front of the first key and behind the last the track holds still, and the interval may
    // reach to the end of the time line. A track with one key is fully served by these two tests,
    // so the code below can count on a key on either side of t.
    if (t <= mKeys.front().time) {
        out = valueOf(0);
        valid &= Interval(INT_MIN, mKeys.front().time);
        return;
    }
    if (t >= mKeys.back().time) {
        out = valueOf(n - 1);
        valid &= Interval(mKeys.back().time, INT_MAX);
        return;
    }
    // Between keys the result is taken to hold at t alone, even where the keys happen to be equal.
    valid &= Interval(t, t);
    // Finds the first key later than t. With keys at 0, 160 and 320 and t = 200 that is key 2, so
    // i = 1, span = 160 and u = 0.25. As t lies strictly between the ends, next is at least 1 and
    // below n. Where keys share a time, the last of them starts the segment.
    std::size_t next =
        std::size_t(std::upper_bound(mKeys.begin(), mKeys.end(), t, [](HostTime time, const Key& k) { return time < k.time; }) -
                    mKeys.begin());
    std::size_t i = next - 1;
    const Key& a = mKeys[i];
    const Key& b = mKeys[next];
    // Keys at the ends of the time line are further apart than an int holds.
    float span = float(std::int64_t(b.time) - a.time);
    float u = span > 0 ? float(std::int64_t(t) - a.time) / span : 0;
    out = valueOf(i);
    ValueBox end = valueOf(next);

    if (TypeOf(mKeyKind) == ValueType::Rotation) {
        if (tcbRotation) {
            // Squad over the accumulated rotations, tangents in log space.
            std::vector<QuatPoint> logs(n);
            std::vector<HostTime> times(n);
            for (std::size_t k = 0; k < n; ++k)
                times[k] = mKeys[k].time;
            // Positions along a path whose differences are the logs of the
            // turns from key to key.
            for (std::size_t k = 1; k < n; ++k)
                logs[k].v = logs[k - 1].v + QuatLog(absolute[k] - absolute[k - 1]);
            // The tangents are in the same half-angle units as QuatLog, so the results can go
            // straight into QuatExp.
            QuatPoint tsA, tdA, tsB, tdB;
            TCBTangents(logs, times, a.tcb, i, tsA, tdA);
            TCBTangents(logs, times, b.tcb, next, tsB, tdB);
            QuatPoint chord = logs[next] - logs[i];
            // Each control rotation is its key turned by half of what the tangent differs from the
            // straight path. With two keys at tension 0 the tangents equal the chord, both
            // controls fall on the keys, and the result is a plain slerp.
            Quat ca = absolute[i] * QuatExp((tdA.v - chord.v) * 0.5f);
            Quat cb = absolute[next] * QuatExp((tsB.v - chord.v) * -0.5f);
            // The blend weight is 0 at both ends, so the curve passes through the keys themselves,
            // and reaches 0.5 halfway.
            out.q = Slerp(Slerp(absolute[i], absolute[next], u), Slerp(ca, cb, u), 2 * u * (1 - u));
        } else {
            out.q = Slerp(a.value.q, b.value.q, u);
        }
        return;
    }

    Point3 pa = Components(out, mKeyKind), pb = Components(end, mKeyKind), result;
    if (IsTCB(mKeyKind)) {
        // TCBTangents recognizes the end keys by index and count, so it is given the whole track
        // rather than the keys next to the segment.
        std::vector<Point3> values(n);
        std::vector<HostTime> times(n);
        for (std::size_t k = 0; k < n; ++k) {
            values[k] = Components(mKeys[k].value, mKeyKind);
            times[k] = mKeys[k].time;
        }
        Point3 tsA, tdA, tsB, tdB;
        TCBTangents(values, times, a.tcb, i, tsA, tdA);
        TCBTangents(values, times, b.tcb, next, tsB, tdB);
        result = Hermite(pa, tdA, pb, tsB, u);
    } else if (IsBezier(mKeyKind)) {
        // A segment is shaped by the outgoing side of its first key and the incoming side of its
        // second. A step on the outgoing side alone decides; a straight line needs both sides
        // linear, and any other mix uses the stored tangents.
        int outType = OutTangentType(a.flags), inType = InTangentType(b.flags);
        if (outType == kTangentStep)
            result = pa;
        else if (outType == kTangentLinear && inType == kTangentLinear)
            result = pa + (pb - pa) * u;
        else
            result = Hermite(pa, a.outTangent * span, pb, -b.inTangent * span, u);
    } else {
        result = pa + (pb - pa) * u;
    }
    SetComponents(out, mKeyKind, result);
    // Components left out the axis rotation, so it is blended here, by plain slerp for all scale
    // kinds whatever their tangents.
    if (IsScale(mKeyKind))
        out.s.q = Slerp(a.value.s.q, b.value.s.q, u);
}

// There are four cases. Without keys and with animate mode off the constant changes; a key at t is
// overwritten in either mode; animate mode on adds a key where there is none; with it off and keys
// elsewhere, MoveTrack shifts the whole track.
void KeyController::Assign(HostTime t, const ValueBox& value)
{
    HostCore& core = HostCore::Get();
    if (mKeys.empty() && !core.Animating()) {
        mConstant = value;
        return;
    }
    EnsureSorted();
    bool tcbRotation = mKeyKind == KeyKind::TCBRot;
    auto at = std::lower_bound(mKeys.begin(), mKeys.end(), t, [](const Key& k, HostTime time) { return k.time < time; });
    std::size_t index = std::size_t(at - mKeys.begin());
    bool exists = at != mKeys.end() && at->time == t;
    if (!exists && !core.Animating()) {
        MoveTrack(t, value);
        return;
    }
    // Rotations of the keys as they were, so the keys after this one keep
    // theirs.
    std::vector<Quat> absolute = tcbRotation ? Accumulated() : std::vector<Quat>();
    // This index refers to the list before any insertion, as absolute does. With keys at 0, 160
    // and 320, a new key at 200 goes to index 2, and following is 2, the old place of the key at
    // 320, which now sits at index + 1.
    std::size_t following = exists ? index + 1 : index;
    if (!exists) {
        if (mKeys.size() >= std::size_t(MaxKeys)) {
            core.Fault(Format("a key beyond %d keys refused on %s", MaxKeys, Describe().c_str()));
            return;
        }
        Key key;
        key.time = t;
        key.inLength = key.outLength = Point3(0.33f, 0.33f, 0.33f);
        mKeys.insert(mKeys.begin() + std::ptrdiff_t(index), key);
    }
    // The reference is taken after the insertion, which may move the keys in memory. A key that
    // was already there keeps its flags, tangents and TCB settings, as the value alone is
    // replaced.
    Key& key = mKeys[index];
    if (tcbRotation) {
        Quat previous = index > 0 ? absolute[index - 1] : Quat();
        // The difference stored has to be the turn that Accumulated multiplies onto the previous
        // rotation to reach the value. About one axis, with 90 degrees before, a value of 120 is
        // stored as 30, and a following key at 180 is rewritten to 60. Keys after that one are
        // relative to it and need no change.
        key.value.q = value.q - previous;
        if (following < absolute.size())
            mKeys[index + 1].value.q = absolute[following] - value.q;
    } else {
        key.value = value;
    }
    if (core.Tracing())
        core.Trace("key %s at t=%d", Describe().c_str(), t);
}

// Animate mode off where the track holds no key: the whole track moves by
// the change the value makes at that time, so that it passes through the
// value there and keeps its shape (rotations turn by the same turn in front,
// scale factors multiply, tangents with them).
void KeyController::MoveTrack(HostTime t, const ValueBox& value)
{
    // Assign calls this with at least one key present. Both early returns below come before any
    // key is altered, so the track is then unchanged and no move is recorded.
    HostCore& core = HostCore::Get();
    ValueBox current;
    Interval valid = Forever();
    Evaluate(t, current, valid);
    if (SameValue(current, value, mKeyKind))
        return;
    Move move;
    move.time = t;
    if (TypeOf(mKeyKind) == ValueType::Rotation) {
        // The turn is chosen so that turn * current = value. Multiplied in front of a key, it
        // carries through to the rotations between keys as well.
        move.turn = value.q * Inverse(current.q);
        // A TCB rotation's keys turn from the key before: the first alone
        // turns the whole track.
        for (std::size_t i = 0; i < (mKeyKind == KeyKind::TCBRot ? 1 : mKeys.size()); ++i)
            mKeys[i].value.q = move.turn * mKeys[i].value.q;
    } else if (IsScale(mKeyKind)) {
        Point3 from = current.s.s, to = value.s.s;
        move.by = Point3(1.0f, 1.0f, 1.0f);
        // All three factors are worked out before the loop over the keys, so a refusal leaves no
        // track half scaled. Setting 3 where the track gives 2 makes a factor of 1.5, and keys of
        // 1 and 4 become 1.5 and 6.
        for (int k = 0; k < 3; ++k) {
            if (from[k] == to[k])
                continue;
            // No factor takes a scale of 0 anywhere else.
            if (from[k] == 0) {
                NotModelled(Format("moving a track from a scale of 0 at t=%d", t).c_str());
                return;
            }
            move.by[k] = to[k] / from[k];
        }
        if (!SameTurn(current.s.q, value.s.q))
            move.turn = value.s.q * Inverse(current.s.q);
        for (Key& key : mKeys) {
            for (int k = 0; k < 3; ++k) {
                key.value.s.s[k] *= move.by[k];
                key.inTangent[k] *= move.by[k];
                key.outTangent[k] *= move.by[k];
            }
            key.value.s.q = move.turn * key.value.s.q;
        }
    } else {
        // Adding the same offset to every key leaves the slopes alone, so tangents stay as they
        // are. Where the track gives 5 and 8 is set, all keys go up by 3.
        move.by = Components(value, mKeyKind) - Components(current, mKeyKind);
        for (Key& key : mKeys)
            SetComponents(key.value, mKeyKind, Components(key.value, mKeyKind) + move.by);
    }
    mMoves.push_back(move);
    if (core.Tracing())
        core.Trace("track %s moved at t=%d", Describe().c_str(), t);
}

// ------------------------------------------------------------ XYZController

XYZController::XYZController(SuperClassId superClass, const ClassId& classId, ValueType type)
    : Controller(superClass, classId, type,
                 type == ValueType::Point3 ? "position XYZ" : type == ValueType::Rotation ? "Euler XYZ" : "scale XYZ")
{
    HostCore& core = HostCore::Get();
    for (Controller*& axis : mAxis) {
        axis = core.Make<KeyController>(hostid::FloatController, hostid::BezierFloat, KeyKind::BezFloat);
        axis->SetParentController(this);
        // Scale axes must start at 1, or the node would collapse to nothing. In animate mode this
        // makes a key at time 0 instead of the constant, but a single key also holds at all times.
        if (type == ValueType::Scale) {
            float one = 1;
            axis->SetValue(0, &one);
        }
    }
}

bool XYZController::SetXController(Controller* c)
{
    return Adopt(mAxis[0], c, hostid::FloatController, "SetXController");
}

bool XYZController::SetYController(Controller* c)
{
    return Adopt(mAxis[1], c, hostid::FloatController, "SetYController");
}

bool XYZController::SetZController(Controller* c)
{
    return Adopt(mAxis[2], c, hostid::FloatController, "SetZController");
}

// An Euler order means nothing for a position or scale, which answer -1.
int XYZController::GetEulerOrder() const
{
    return GetValueType() == ValueType::Rotation ? mOrder : -1;
}

void XYZController::Evaluate(HostTime t, ValueBox& out, Interval& valid)
{
    Point3 c;
    // Each axis narrows the same interval, so the result is valid for as long as all three axes
    // hold still.
    for (int k = 0; k < 3; ++k) {
        float f = 0;
        mAxis[k]->GetValue(t, &f, valid);
        c[k] = f;
    }
    if (GetValueType() == ValueType::Point3) {
        out.p = c;
    } else if (GetValueType() == ValueType::Rotation) {
        // The axes in the order they turn, for the orders 0 to 5.
        static const int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
        if (mOrder == 0) {
            out.q.SetEuler(c.x, c.y, c.z);
            return;
        }
        if (mOrder < 0 || mOrder > 5) {
            NotModelled(Format("evaluating a rotation of Euler order %d", mOrder).c_str());
            out.q = Quat();
            return;
        }
        // Builds the rotation from one turn per axis, multiplied in the order of the table. Order
        // 3 gives y, then x, then z, each with its own axis's angle.
        Quat q;
        for (int axis : kAxes[mOrder]) {
            Quat turn;
            turn.SetEuler(axis == 0 ? c.x : 0, axis == 1 ? c.y : 0, axis == 2 ? c.z : 0);
            q = q * turn;
        }
        out.q = q;
    } else {
        out.s = ScaleValue(c);
    }
}

void XYZController::Assign(HostTime t, const ValueBox& value)
{
    float c[3];
    if (GetValueType() == ValueType::Point3) {
        c[0] = value.p.x, c[1] = value.p.y, c[2] = value.p.z;
    } else if (GetValueType() == ValueType::Rotation) {
        // QuatToEuler is used for order 0 alone. For another order the operation is reported and
        // the axes keep their values.
        if (mOrder != 0) {
            NotModelled(Format("setting a rotation of Euler order %d", mOrder).c_str());
            return;
        }
        QuatToEuler(value.q, c);
    } else {
        c[0] = value.s.s.x, c[1] = value.s.s.y, c[2] = value.s.s.z;
    }
    // Each axis has its own keys and decides for itself in Assign: at the same t one may overwrite
    // a key while another moves its whole track.
    for (int k = 0; k < 3; ++k)
        mAxis[k]->SetValue(t, &c[k]);
}

// ------------------------------------------------------ TransformController

TransformController::TransformController()
    : Controller(hostid::TransformController, hostid::Transform, ValueType::Transform, "transform")
{
    HostCore& core = HostCore::Get();
    mPosition = core.Make<KeyController>(hostid::PositionController, hostid::BezierPosition, KeyKind::BezPoint3);
    mRotation = core.Make<KeyController>(hostid::RotationController, hostid::TCBRotation, KeyKind::TCBRot);
    mScale = core.Make<KeyController>(hostid::ScaleController, hostid::BezierScale, KeyKind::BezScale);
    for (Controller* c : {mPosition, mRotation, mScale})
        c->SetParentController(this);
}

bool TransformController::Refused(const char* operation, Controller* c)
{
    HostCore& core = HostCore::Get();
    if (core.Tracing())
        core.Trace("%s %s refuses %s", operation, Describe().c_str(), Format("%s controller #%d", c->Kind(), c->Serial()).c_str());
    return false;
}

bool TransformController::SetPositionController(Controller* c)
{
    // Null is let through even when refusing, so that Adopt reports it as a fault rather than this
    // being traced as a refusal.
    if (mRefuse && c)
        return Refused("SetPositionController", c);
    return Adopt(mPosition, c, hostid::PositionController, "SetPositionController");
}

bool TransformController::SetRotationController(Controller* c)
{
    if (mRefuse && c)
        return Refused("SetRotationController", c);
    return Adopt(mRotation, c, hostid::RotationController, "SetRotationController");
}

bool TransformController::SetScaleController(Controller* c)
{
    if (mRefuse && c)
        return Refused("SetScaleController", c);
    return Adopt(mScale, c, hostid::ScaleController, "SetScaleController");
}

bool TransformController::SetRollController(Controller* c)
{
    return Adopt(mRoll, c, hostid::FloatController, "SetRollController");
}

// GetValue and SetValue take a transform through EvaluateLocal and AssignLocal, so they do not
// reach this or Assign below.
void TransformController::Evaluate(HostTime, ValueBox&, Interval&)
{
}

void TransformController::Assign(HostTime, const ValueBox&)
{
}

// The order is scale, rotation, position, with the first applied on the left. Translating last
// keeps the offset unscaled: with scale 2, no turn and position (10, 0, 0), the point (1, 0, 0)
// lands at 12 and not at 22.
Matrix3 TransformController::EvaluateLocal(HostTime t, Interval& valid)
{
    Point3 p;
    Quat q;
    ScaleValue s;
    mPosition->GetValue(t, &p, valid);
    mRotation->GetValue(t, &q, valid);
    mScale->GetValue(t, &s, valid);
    Matrix3 local(true);
    ApplyScaling(local, s);
    Matrix3 r(true);
    q.MakeMatrix(r);
    local = local * r;
    local.Translate(p);
    return local;
}

// Takes the matrix apart into the three values EvaluateLocal puts together. Each sub-controller
// then makes its own choice between constant, key and moved track, so one call may do different
// things to position, rotation and scale.
void TransformController::AssignLocal(HostTime t, const Matrix3& local)
{
    AffineParts parts;
    decomp_affine(local, &parts);
    Point3 p = parts.t;
    Quat q = parts.q;
    // The sign f is -1 for a mirrored matrix and goes into the factors, since a quaternion cannot
    // mirror. A matrix that flips x alone becomes the scale (-1, -1, -1) with half a turn about x.
    ScaleValue s(parts.k * parts.f, parts.u);
    mPosition->SetValue(t, &p);
    mRotation->SetValue(t, &q);
    mScale->SetValue(t, &s);
}

// ---------------------------------------------------------------- factory

namespace {

// Ties a pair of ids to the key kind that serves it. Both ids count, as one kind serves several
// classes: point keys stand behind positions, plain points and colors.
struct KeyClass
{
    SuperClassId superClass;
    ClassId classId;
    KeyKind kind;
};

const KeyClass KeyClasses[] = {
    {hostid::FloatController, hostid::TCBFloat, KeyKind::TCBFloat},
    {hostid::PositionController, hostid::TCBPosition, KeyKind::TCBPoint3},
    {hostid::Point3Controller, hostid::TCBPoint3, KeyKind::TCBPoint3},
    {hostid::RotationController, hostid::TCBRotation, KeyKind::TCBRot},
    {hostid::ScaleController, hostid::TCBScale, KeyKind::TCBScale},
    {hostid::FloatController, hostid::BezierFloat, KeyKind::BezFloat},
    {hostid::PositionController, hostid::BezierPosition, KeyKind::BezPoint3},
    {hostid::Point3Controller, hostid::BezierPoint3, KeyKind::BezPoint3},
    {hostid::Point3Controller, hostid::BezierColor, KeyKind::BezPoint3},
    {hostid::RotationController, hostid::BezierRotation, KeyKind::BezQuat},
    {hostid::ScaleController, hostid::BezierScale, KeyKind::BezScale},
    {hostid::FloatController, hostid::LinearFloat, KeyKind::LinFloat},
    {hostid::PositionController, hostid::LinearPosition, KeyKind::LinPoint3},
    {hostid::RotationController, hostid::LinearRotation, KeyKind::LinRot},
    {hostid::ScaleController, hostid::LinearScale, KeyKind::LinScale},
};

}  // namespace

// Answers for the same pairs that NewController can make. The keyed classes come from the shared
// table, but the XYZ and transform classes are spelled out in both functions, so a change to one
// must be made in the other.
bool IsControllerClass(SuperClassId superClass, const ClassId& classId)
{
    for (const KeyClass& k : KeyClasses)
        if (k.superClass == superClass && k.classId == classId)
            return true;
    return (superClass == hostid::PositionController && classId == hostid::PositionXYZ) ||
           (superClass == hostid::RotationController && classId == hostid::EulerXYZ) ||
           (superClass == hostid::ScaleController && classId == hostid::ScaleXYZ) ||
           (superClass == hostid::TransformController && classId == hostid::Transform);
}

// Returns null for an unknown pair without reporting a fault, so the caller has to test the
// result. The sub-controllers of the XYZ and transform classes are made along with them by their
// constructors.
Controller* NewController(SuperClassId superClass, const ClassId& classId)
{
    HostCore& core = HostCore::Get();
    for (const KeyClass& k : KeyClasses)
        if (k.superClass == superClass && k.classId == classId)
            return core.Make<KeyController>(superClass, classId, k.kind);
    if (superClass == hostid::PositionController && classId == hostid::PositionXYZ)
        return core.Make<XYZController>(superClass, classId, ValueType::Point3);
    if (superClass == hostid::RotationController && classId == hostid::EulerXYZ)
        return core.Make<XYZController>(superClass, classId, ValueType::Rotation);
    if (superClass == hostid::ScaleController && classId == hostid::ScaleXYZ)
        return core.Make<XYZController>(superClass, classId, ValueType::Scale);
    if (superClass == hostid::TransformController && classId == hostid::Transform)
        return core.Make<TransformController>();
    return nullptr;
}
