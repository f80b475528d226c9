/*
 * Gives the scene its objects (helpers, bones, cameras, lights, meshes and modifier stacks) and
 * the parameters that hold their changeable values. An AnimatedParameter is a constant until a
 * controller is set or a write in animate mode makes one; from then on writes go to the
 * controller. ParameterBlock adds index and type checks over such parameters, while cameras and
 * lights use them directly. A DerivedObject refers to another object and keeps modifiers with
 * their contexts, and Evaluated follows these references down to a plain object.
 */
#include "platform/hostsdk/HostObjects.h"

#include "platform/hostsdk/Character.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/Mesh.h"
#include "platform/hostsdk/Modifiers.h"

#include <cmath>

// ------------------------------------------------------- AnimatedParameter

AnimatedParameter::AnimatedParameter(ValueType type, float value) : mType(type)
{
    mValue.f = value;
}

AnimatedParameter::AnimatedParameter(ValueType type, const Point3& value) : mType(type)
{
    mValue.p = value;
}

// A deleted controller is passed over and the constant answers again, with the value it held
// before the controller came. GetPoint3 does the same.
float AnimatedParameter::GetFloat(HostTime t) const
{
    if (mController && !mController->IsDeleted())
        return mController->GetFloat(t);
    return mValue.f;
}

Point3 AnimatedParameter::GetPoint3(HostTime t) const
{
    if (mController && !mController->IsDeleted())
        return mController->GetPoint3(t);
    return mValue.p;
}

// An existing controller takes the write whether or not animate mode is on. Without one and
// outside animate mode the constant is replaced and t is ignored, so the new value holds for all
// times.
void AnimatedParameter::Key(HostTime t, ValueBox& value)
{
    mSet = true;
    if (mController) {
        if (mType == ValueType::Float)
            mController->SetValue(t, &value.f);
        else
            mController->SetValue(t, &value.p);
        return;
    }
    HostCore& core = HostCore::Get();
    if (!core.Animating()) {
        mValue = value;
        return;
    }
    // The first value set in animate mode makes the controller and its
    // first key; the value before stays as what it held.
    if (mType == ValueType::Float) {
        // With a constant of 2, a first Set of 5 at time 100 gives a controller with one key, 5 at
        // 100, while mValue stays 2. SetNumKeys comes first because SetKey fills a key that must
        // already be there.
        mController = core.Make<KeyController>(hostid::FloatController, hostid::BezierFloat, KeyKind::BezFloat);
        static_cast<KeyController*>(mController)->SetNumKeys(1);
        IBezFloatKey key;
        key.time = t;
        key.value = value.f;
        key.inLength = key.outLength = 0.33f;
        static_cast<KeyController*>(mController)->SetKey(0, &key);
    } else {
        mController = core.Make<KeyController>(hostid::Point3Controller, hostid::BezierPoint3, KeyKind::BezPoint3);
        static_cast<KeyController*>(mController)->SetNumKeys(1);
        IBezPoint3Key key;
        key.time = t;
        key.value = value.p;
        key.inLength = key.outLength = Point3(0.33f, 0.33f, 0.33f);
        static_cast<KeyController*>(mController)->SetKey(0, &key);
    }
}

// Fills only the float member, and Key chooses the member by mType, so the overload has to match
// the parameter's type. ParameterBlock::SetValue checks this before it calls.
void AnimatedParameter::Set(HostTime t, float value)
{
    ValueBox box;
    box.f = value;
    Key(t, box);
}

void AnimatedParameter::Set(HostTime t, const Point3& value)
{
    ValueBox box;
    box.p = value;
    Key(t, box);
}

namespace {

// A parameter's new controller, in the trace.
bool Took(const Animatable& owner, const char* operation, bool taken, Controller* c)
{
    // Hands taken back unchanged. The controller is looked at only when taken is true, which rules
    // out null because SetController refuses it.
    HostCore& core = HostCore::Get();
    if (taken && core.Tracing())
        core.Trace("%s %s #%d takes %s controller #%d", operation, owner.Kind(), owner.Serial(), c->Kind(), c->Serial());
    return taken;
}

}  // namespace

bool AnimatedParameter::SetController(Controller* c)
{
    // Refusing another value type keeps GetFloat and GetPoint3 from asking a controller for the
    // wrong kind of value. A refusal leaves the parameter as it was.
    if (!c || c->IsDeleted() || c->GetValueType() != mType)
        return false;
    mController = c;
    mSet = true;
    return true;
}

// ---------------------------------------------------------- ParameterBlock

namespace {

// Values are kept as floats: the largest ints round up past the int range.
int ToInt(float f)
{
    // NaN fails both range tests below and would reach the cast, which is undefined for it. The
    // cast itself drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (std::isnan(f))
        return 0;
    if (f >= 2147483647.0f)
        return 2147483647;
    if (f <= -2147483648.0f)
        return -2147483647 - 1;
    return int(f);
}

}  // namespace

// The order of the calls fixes the indices, from 0 up. Colours are held as points and the other
// types as floats, so whole numbers and switches are floats inside.
void ParameterBlock::Add(const char* name, ParameterType type, float initial)
{
    ValueType value = type == kParamColor ? ValueType::Point3 : ValueType::Float;
    mParameters.push_back({name ? name : "", type, AnimatedParameter(value, initial)});
}

int ParameterBlock::GetParameterType(int index) const
{
    return index >= 0 && std::size_t(index) < mParameters.size() ? mParameters[std::size_t(index)].type : -1;
}

// Points into the stored name, which a later Add may move. An index outside the block gives null
// without a fault.
const char* ParameterBlock::GetLocalName(int index) const
{
    return index >= 0 && std::size_t(index) < mParameters.size() ? mParameters[std::size_t(index)].name.c_str()
                                                                   : nullptr;
}

// The shared index check of the calls that fault; operation names the caller in the message. The
// pointer holds until the next Add, which may move the parameters.
ParameterBlock::Parameter* ParameterBlock::At(int index, const char* operation)
{
    if (index >= 0 && std::size_t(index) < mParameters.size())
        return &mParameters[std::size_t(index)];
    HostCore::Get().Fault(Format("%s of parameter %d outside a block of %d", operation, index, Count()));
    return nullptr;
}

bool ParameterBlock::SetValue(int index, HostTime t, float value)
{
    Parameter* p = At(index, "ParameterBlock::SetValue");
    if (!p)
        return false;
    if (p->type == kParamColor) {
        HostCore::Get().Fault(Format("ParameterBlock::SetValue of a number into colour parameter %d", index));
        return false;
    }
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("ParameterBlock::SetValue %d t=%d %g", index, t, double(value));
    // Whole-number and switch parameters lose their fraction before they are stored: 2.7 is kept
    // as 2. A switch is not reduced to 0 or 1, so 3 stays 3.
    p->value.Set(t, p->type == kParamInt || p->type == kParamBool ? float(ToInt(value)) : value);
    ++mWrites;
    return true;
}

bool ParameterBlock::SetValue(int index, HostTime t, int value)
{
    // Passing through float is exact up to 16777216; beyond that neighbouring numbers can merge,
    // as 16777217 becomes 16777216.
    return SetValue(index, t, float(value));
}

bool ParameterBlock::SetValue(int index, HostTime t, const Point3& value)
{
    Parameter* p = At(index, "ParameterBlock::SetValue");
    if (!p)
        return false;
    if (p->type != kParamColor) {
        HostCore::Get().Fault(Format("ParameterBlock::SetValue of a colour into number parameter %d", index));
        return false;
    }
    p->value.Set(t, value);
    ++mWrites;
    return true;
}

bool ParameterBlock::SetValue(int index, HostTime t, const Color& value)
{
    return SetValue(index, t, value.ToPoint());
}

// A constant leaves valid alone; a parameter with a controller cuts it down to the single time t,
// as its value may differ a moment later. Reading a colour as a number returns false without a
// fault and leaves value untouched.
bool ParameterBlock::GetValue(int index, HostTime t, float& value, Interval& valid)
{
    Parameter* p = At(index, "ParameterBlock::GetValue");
    if (!p || p->type == kParamColor)
        return false;
    value = p->value.GetFloat(t);
    if (p->value.GetController())
        valid &= Interval(t, t);
    return true;
}

bool ParameterBlock::GetValue(int index, HostTime t, int& value, Interval& valid)
{
    // A float of its own keeps value untouched on failure. A controller may give 2.9 between two
    // keys, which reads as 2 here.
    float f = 0;
    if (!GetValue(index, t, f, valid))
        return false;
    value = ToInt(f);
    return true;
}

bool ParameterBlock::GetValue(int index, HostTime t, Point3& value, Interval& valid)
{
    Parameter* p = At(index, "ParameterBlock::GetValue");
    if (!p || p->type != kParamColor)
        return false;
    value = p->value.GetPoint3(t);
    if (p->value.GetController())
        valid &= Interval(t, t);
    return true;
}

Controller* ParameterBlock::GetController(int index)
{
    Parameter* p = At(index, "ParameterBlock::GetController");
    return p ? p->value.GetController() : nullptr;
}

bool ParameterBlock::SetController(int index, Controller* c)
{
    Parameter* p = At(index, "ParameterBlock::SetController");
    if (!p)
        return false;
    // At has already reported a bad index, so this fault means a null, deleted or wrongly typed
    // controller.
    if (!p->value.SetController(c)) {
        HostCore::Get().Fault(Format("ParameterBlock::SetController of parameter %d refused", index));
        return false;
    }
    ++mWrites;
    return true;
}

// The answer for a parameter with a controller is 0, so the result must not be used as a truth
// value. A constant and an index outside the block both give -1, without a fault.
int ParameterBlock::ParameterTest(int index) const
{
    bool controlled = index >= 0 && std::size_t(index) < mParameters.size() &&
                      mParameters[std::size_t(index)].value.GetController();
    return controlled ? 0 : -1;
}

// ------------------------------------------------------------------ objects

HostInterface* HostObject::GetInterface(const InterfaceId& id)
{
    if (!IsDeleted() && id == hostid::SolverBone && IsSolverBone(this))
        return SolverBoneInterface();
    return nullptr;
}

ParameterBlock* HostObject::GetParameterBlock(int)
{
    return nullptr;
}

DummyObject::DummyObject() : HostObject(hostid::Helper, hostid::Dummy, "dummy") {}

void DummyObject::SetBox(const Box3& box)
{
    if (Dead("DummyObject::SetBox"))
        return;
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("DummyObject::SetBox #%d", Serial());
    mBox = box;
}

void DummyObject::SetColor(const Point3& colour)
{
    if (!Dead("DummyObject::SetColor"))
        mColor = colour;
}

BoneObject::BoneObject() : HostObject(hostid::GeometricObject, hostid::Bone, "bone")
{
    // The order gives the indices callers use: width 0, height 1, taper 2, length 3. A new
    // parameter belongs at the end, or the others shift.
    mBlock.Add("width", kParamFloat, 10.0f);
    mBlock.Add("height", kParamFloat, 10.0f);
    mBlock.Add("taper", kParamFloat, 90.0f);
    mBlock.Add("length", kParamFloat, 10.0f);
}

ParameterBlock* BoneObject::GetParameterBlock(int index)
{
    if (Dead("BoneObject::GetParameterBlock"))
        return nullptr;
    return index == 0 ? &mBlock : nullptr;
}

TargetObject::TargetObject() : HostObject(hostid::Helper, hostid::Target, "target") {}

CameraObject::CameraObject(int type)
    : HostObject(hostid::Camera, type ? hostid::TargetCamera : hostid::FreeCamera, type ? "target camera" : "free camera"),
      mType(type ? 1 : 0)
{
}

void CameraObject::SetDisplayOption(int index, int value)
{
    if (Dead("CameraObject::SetDisplayOption"))
        return;
    if (index < 0 || index > 2) {
        NotModelled(Format("SetDisplayOption %d", index).c_str());
        return;
    }
    mOptions[index] = value;
}

int CameraObject::GetDisplayOption(int index) const
{
    return index >= 0 && index <= 2 ? mOptions[index] : -1;
}

void CameraObject::SetManualClip(int on)
{
    if (!Dead("CameraObject::SetManualClip"))
        mManualClip = on;
}

void CameraObject::SetTargetDistance(HostTime t, float distance)
{
    // Goes through AnimatedParameter, so in animate mode the first call makes a controller with a
    // key at t. The clip distances, the field of view and the light's values behave alike.
    if (!Dead("CameraObject::SetTargetDistance"))
        mTargetDistance.Set(t, distance);
}

float CameraObject::GetTargetDistance(HostTime t)
{
    return Dead("CameraObject::GetTargetDistance") ? 0 : mTargetDistance.GetFloat(t);
}

void CameraObject::SetOrthographic(int on)
{
    if (!Dead("CameraObject::SetOrthographic"))
        mOrthographic = on;
}

void CameraObject::SetFieldOfViewType(int type)
{
    if (!Dead("CameraObject::SetFieldOfViewType"))
        mFovType = type;
}

void CameraObject::SetClipDistance(HostTime t, int which, float distance)
{
    if (Dead("CameraObject::SetClipDistance"))
        return;
    // 1 is the near distance and 2 the far one. GetClipDistance answers 0 for other numbers.
    if (which == 1)
        mNear.Set(t, distance);
    else if (which == 2)
        mFar.Set(t, distance);
    else
        NotModelled(Format("SetClipDistance %d", which).c_str());
}

float CameraObject::GetClipDistance(HostTime t, int which)
{
    if (Dead("CameraObject::GetClipDistance"))
        return 0;
    return which == 1 ? mNear.GetFloat(t) : which == 2 ? mFar.GetFloat(t) : 0;
}

void CameraObject::SetFieldOfView(HostTime t, float radians)
{
    if (!Dead("CameraObject::SetFieldOfView"))
        mFov.Set(t, radians);
}

float CameraObject::GetFieldOfView(HostTime t)
{
    return Dead("CameraObject::GetFieldOfView") ? 0 : mFov.GetFloat(t);
}

Controller* CameraObject::GetFieldOfViewController()
{
    return Dead("CameraObject::GetFieldOfViewController") ? nullptr : mFov.GetController();
}

// The Dead test stands first, so a deleted camera's parameter is not changed. The controller
// setters of LightObject follow the same order.
bool CameraObject::SetFieldOfViewController(Controller* c)
{
    return !Dead("CameraObject::SetFieldOfViewController") &&
           Took(*this, "SetFieldOfViewController", mFov.SetController(c), c);
}

namespace {

const char* LightKind(const ClassId& id)
{
    if (id == hostid::OmniLight)
        return "omni light";
    if (id == hostid::DirectionalLight)
        return "directional light";
    return "spot light";
}

}  // namespace

// The class decides both the kind name and the type code: omni gives 0, directional 2, and other
// ids count as a spot light with 3.
LightObject::LightObject(const ClassId& classId)
    : HostObject(hostid::Light, classId, LightKind(classId)),
      mTypeCode(classId == hostid::OmniLight ? 0 : classId == hostid::DirectionalLight ? 2 : 3)
{
}

void LightObject::SetOn(int on)
{
    if (!Dead("LightObject::SetOn"))
        mOn = on;
}

void LightObject::SetLightType(int type)
{
    // Changes the code alone; the class id and kind name from the constructor stay as they were.
    if (!Dead("LightObject::SetLightType"))
        mTypeCode = type;
}

void LightObject::SetUseLight(int on)
{
    if (!Dead("LightObject::SetUseLight"))
        mUse = on;
}

void LightObject::SetHotspot(HostTime t, float angle)
{
    if (!Dead("LightObject::SetHotspot"))
        mHotspot.Set(t, angle);
}

float LightObject::GetHotspot(HostTime t)
{
    return Dead("LightObject::GetHotspot") ? 0 : mHotspot.GetFloat(t);
}

void LightObject::SetFalloff(HostTime t, float angle)
{
    if (!Dead("LightObject::SetFalloff"))
        mFalloff.Set(t, angle);
}

float LightObject::GetFalloff(HostTime t)
{
    return Dead("LightObject::GetFalloff") ? 0 : mFalloff.GetFloat(t);
}

void LightObject::SetRGBColor(HostTime t, const Point3& colour)
{
    if (!Dead("LightObject::SetRGBColor"))
        mColor.Set(t, colour);
}

Point3 LightObject::GetRGBColor(HostTime t)
{
    return Dead("LightObject::GetRGBColor") ? Point3() : mColor.GetPoint3(t);
}

void LightObject::SetIntensity(HostTime t, float value)
{
    if (!Dead("LightObject::SetIntensity"))
        mIntensity.Set(t, value);
}

float LightObject::GetIntensity(HostTime t)
{
    return Dead("LightObject::GetIntensity") ? 0 : mIntensity.GetFloat(t);
}

Controller* LightObject::GetColorController()
{
    return Dead("LightObject::GetColorController") ? nullptr : mColor.GetController();
}

bool LightObject::SetColorController(Controller* c)
{
    return !Dead("LightObject::SetColorController") && Took(*this, "SetColorController", mColor.SetController(c), c);
}

Controller* LightObject::GetIntensityController()
{
    return Dead("LightObject::GetIntensityController") ? nullptr : mIntensity.GetController();
}

Controller* LightObject::GetHotspotController()
{
    return Dead("LightObject::GetHotspotController") ? nullptr : mHotspot.GetController();
}

bool LightObject::SetHotspotController(Controller* c)
{
    return !Dead("LightObject::SetHotspotController") &&
           Took(*this, "SetHotspotController", mHotspot.SetController(c), c);
}

Controller* LightObject::GetFalloffController()
{
    return Dead("LightObject::GetFalloffController") ? nullptr : mFalloff.GetController();
}

bool LightObject::SetFalloffController(Controller* c)
{
    return !Dead("LightObject::SetFalloffController") &&
           Took(*this, "SetFalloffController", mFalloff.SetController(c), c);
}

TriangleObject::TriangleObject()
    : HostObject(hostid::GeometricObject, hostid::TriangleObject, "triangle object"), mMesh(std::make_unique<Mesh>())
{
}

// Defined here, where Mesh.h is included, because unique_ptr needs the complete Mesh to delete it.
TriangleObject::~TriangleObject() = default;

TriangleObject* CreateNewTriObject()
{
    TriangleObject* object = HostCore::Get().Make<TriangleObject>();
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("CreateNewTriObject #%d", object->Serial());
    return object;
}

// The context owns both pointers, so they must come from new and not be shared with another
// context. Null is fine for either.
ModContext::~ModContext()
{
    delete transform;
    delete box;
}

DerivedObject::DerivedObject() : HostObject(hostid::DerivedObject, hostid::Derived, "derived object") {}

void DerivedObject::ReferenceObject(HostObject* object)
{
    if (Dead("DerivedObject::ReferenceObject"))
        return;
    // Null is accepted and empties the reference. Only a direct reference to itself is refused
    // here; Evaluated limits its steps in case of a longer ring.
    if (object == this || (object && object->IsDeleted())) {
        HostCore::Get().Fault(Format("DerivedObject::ReferenceObject refused on #%d", Serial()));
        return;
    }
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("ReferenceObject #%d #%d", Serial(), object ? object->Serial() : 0);
    mObject = object;
}

void DerivedObject::AddModifier(Modifier* modifier, ModContext* context, int position)
{
    // Takes ownership before the first check, so the context is freed on the early returns as
    // well. The caller must not use or delete it after the call, whether or not the modifier was
    // added.
    std::unique_ptr<ModContext> owned(context);
    if (Dead("DerivedObject::AddModifier"))
        return;
    HostCore& core = HostCore::Get();
    if (!modifier || modifier->IsDeleted()) {
        core.Fault(Format("DerivedObject::AddModifier without a live modifier on #%d", Serial()));
        return;
    }
    // A position equal to the size is allowed and appends: a stack of 2 takes 0, 1 or 2, and
    // entries from that position on move up by one.
    if (position < 0 || std::size_t(position) > mModifiers.size()) {
        core.Fault(Format("DerivedObject::AddModifier at %d outside a stack of %d", position, NumModifiers()));
        return;
    }
    if (core.Tracing())
        core.Trace("AddModifier #%d %s at %d", Serial(), modifier->Kind(), position);
    mModifiers.insert(mModifiers.begin() + position, Entry{modifier, std::move(owned), GetAnimatableFlags()});
}

Modifier* DerivedObject::GetModifier(int index)
{
    if (Dead("DerivedObject::GetModifier"))
        return nullptr;
    if (index < 0 || std::size_t(index) >= mModifiers.size()) {
        HostCore::Get().Fault(Format("DerivedObject::GetModifier %d outside a stack of %d", index, NumModifiers()));
        return nullptr;
    }
    return mModifiers[std::size_t(index)].modifier;
}

ModContext* DerivedObject::GetModContext(int index)
{
    if (Dead("DerivedObject::GetModContext"))
        return nullptr;
    // The entry still owns the context, so the caller must not delete it. Unlike GetModifier, a
    // bad index gives null without a fault.
    return index >= 0 && std::size_t(index) < mModifiers.size() ? mModifiers[std::size_t(index)].context.get()
                                                                 : nullptr;
}

// For a derived object over another derived object over a mesh, the walk starts at the second,
// steps to the mesh and returns it; the modifiers are not applied. Null comes back when the last
// reference is empty. The limit of 64 steps ends a ring, and the result is then still a derived
// object.
HostObject* DerivedObject::Evaluated()
{
    HostObject* object = mObject;
    for (int depth = 0; object && depth < 64; ++depth) {
        if (object->GetSuperClassId() != hostid::DerivedObject)
            return object;
        // The cast rests on the class id test above, so no other class may use the DerivedObject
        // superclass id.
        object = static_cast<DerivedObject*>(object)->mObject;
    }
    return object;
}

DerivedObject* CreateDerivedObject(HostObject* object)
{
    DerivedObject* derived = HostCore::Get().Make<DerivedObject>();
    // Without an object the new one stays empty, and its Evaluated gives null until
    // ReferenceObject is called.
    if (object)
        derived->ReferenceObject(object);
    return derived;
}
