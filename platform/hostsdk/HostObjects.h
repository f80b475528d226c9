#pragma once
// Objects a node references: dummies, bones, targets, cameras, lights,
// triangle objects, NURBS objects and derived objects with their modifier
// stacks; parameter blocks and the animated parameters of cameras and
// lights.
#include "platform/hostsdk/Animatable.h"
#include "platform/hostsdk/Controllers.h"

#include <memory>
#include <string>
#include <vector>

class Modifier;
class Mesh;

// One value of an object, constant or driven by a controller. Setting it
// with animate mode on and no controller gives it a Bezier controller keyed
// at that time.
class AnimatedParameter
{
public:
    explicit AnimatedParameter(ValueType type, float value = 0);
    AnimatedParameter(ValueType type, const Point3& value);

    float GetFloat(HostTime t) const;
    Point3 GetPoint3(HostTime t) const;
    void Set(HostTime t, float value);
    void Set(HostTime t, const Point3& value);
    Controller* GetController() const { return mController; }
    // False when the controller holds another value type.
    bool SetController(Controller* c);
    ValueType Type() const { return mType; }
    bool WasSet() const { return mSet; }

private:
    void Key(HostTime t, ValueBox& value);

    ValueType mType;
    ValueBox mValue;
    Controller* mController = nullptr;
    bool mSet = false;
};

// Parameter types of a parameter block.
enum ParameterType { kParamFloat = 0, kParamInt = 1, kParamColor = 2, kParamBool = 4 };

class ParameterBlock
{
public:
    struct Parameter
    {
        std::string name;
        ParameterType type;
        AnimatedParameter value;
    };

    void Add(const char* name, ParameterType type, float initial = 0);
    int Count() const { return int(mParameters.size()); }
    // -1 for an index outside the block.
    int GetParameterType(int index) const;
    // Null outside the block.
    const char* GetLocalName(int index) const;
    bool SetValue(int index, HostTime t, float value);
    bool SetValue(int index, HostTime t, int value);
    bool SetValue(int index, HostTime t, const Point3& value);
    bool SetValue(int index, HostTime t, const Color& value);
    bool GetValue(int index, HostTime t, float& value, Interval& valid);
    bool GetValue(int index, HostTime t, int& value, Interval& valid);
    bool GetValue(int index, HostTime t, Point3& value, Interval& valid);
    Controller* GetController(int index);
    bool SetController(int index, Controller* c);
    // 0 when the parameter is driven by a controller; -1 otherwise and
    // outside the block.
    int ParameterTest(int index) const;
    const std::vector<Parameter>& Parameters() const { return mParameters; }
    // Parameters that took a value or a controller, in the order it happened.
    int Writes() const { return mWrites; }

private:
    Parameter* At(int index, const char* operation);

    std::vector<Parameter> mParameters;
    int mWrites = 0;
};

class HostObject : public Animatable
{
public:
    using Animatable::Animatable;

    // Objects of bones the character solver drives answer its bone
    // interface.
    HostInterface* GetInterface(const InterfaceId& id) override;
    using Animatable::GetInterface;
    // Null when the object has no such block.
    virtual ParameterBlock* GetParameterBlock(int index);
    // The object a node shows: itself, or the bottom of a derived object.
    virtual HostObject* Evaluated() { return this; }
};

class DummyObject : public HostObject
{
public:
    DummyObject();
    void SetBox(const Box3& box);
    void SetColor(const Point3& colour);
    const Box3& GetBox() const { return mBox; }
    const Point3& GetColor() const { return mColor; }

private:
    Box3 mBox;
    Point3 mColor;
};

// Parameter block 0: width, height, taper, length.
class BoneObject : public HostObject
{
public:
    BoneObject();
    ParameterBlock* GetParameterBlock(int index) override;

private:
    ParameterBlock mBlock;
};

class TargetObject : public HostObject
{
public:
    TargetObject();
};

class CameraObject : public HostObject
{
public:
    explicit CameraObject(int type);  // 0 free, 1 targeted

    // The three display options in the order of the camera interface, 0 to 2.
    void SetDisplayOption(int index, int value);
    int GetDisplayOption(int index) const;
    void SetManualClip(int on);
    int GetManualClip() const { return mManualClip; }
    void SetTargetDistance(HostTime t, float distance);
    float GetTargetDistance(HostTime t);
    void SetOrthographic(int on);
    int IsOrthographic() const { return mOrthographic; }
    void SetFieldOfViewType(int type);
    int GetFieldOfViewType() const { return mFovType; }
    // which: 1 near, 2 far.
    void SetClipDistance(HostTime t, int which, float distance);
    float GetClipDistance(HostTime t, int which);
    void SetFieldOfView(HostTime t, float radians);
    float GetFieldOfView(HostTime t);
    Controller* GetFieldOfViewController();
    bool SetFieldOfViewController(Controller* c);
    // 1 for a targeted camera, 0 for a free one.
    int GetTargetType() const { return mType; }

    const AnimatedParameter& TargetDistance() const { return mTargetDistance; }
    const AnimatedParameter& NearClip() const { return mNear; }
    const AnimatedParameter& FarClip() const { return mFar; }
    const AnimatedParameter& FieldOfView() const { return mFov; }

private:
    int mType;
    int mOptions[3] = {-1, -1, -1};
    int mManualClip = 0;
    int mOrthographic = 0;
    int mFovType = 0;
    AnimatedParameter mTargetDistance{ValueType::Float, 160.0f};
    AnimatedParameter mNear{ValueType::Float, 1.0f};
    AnimatedParameter mFar{ValueType::Float, 1000.0f};
    AnimatedParameter mFov{ValueType::Float, 0.785398f};
};

class LightObject : public HostObject
{
public:
    explicit LightObject(const ClassId& classId);

    void SetOn(int on);
    int GetOn() const { return mOn; }
    // 0 omni, 1 targeted spot, 2 free directional, 3 free spot, 4 targeted
    // directional.
    void SetLightType(int type);
    int GetLightType() const { return mTypeCode; }
    void SetUseLight(int on);
    int GetUseLight() const { return mUse; }
    void SetHotspot(HostTime t, float angle);
    float GetHotspot(HostTime t);
    void SetFalloff(HostTime t, float angle);
    float GetFalloff(HostTime t);
    void SetRGBColor(HostTime t, const Point3& colour);
    Point3 GetRGBColor(HostTime t);
    void SetIntensity(HostTime t, float value);
    float GetIntensity(HostTime t);
    Controller* GetColorController();
    bool SetColorController(Controller* c);
    Controller* GetIntensityController();
    Controller* GetHotspotController();
    bool SetHotspotController(Controller* c);
    Controller* GetFalloffController();
    bool SetFalloffController(Controller* c);

    const AnimatedParameter& Hotspot() const { return mHotspot; }
    const AnimatedParameter& Falloff() const { return mFalloff; }
    const AnimatedParameter& Colour() const { return mColor; }
    const AnimatedParameter& Intensity() const { return mIntensity; }

private:
    int mOn = 0;
    int mTypeCode;
    int mUse = 1;
    AnimatedParameter mHotspot{ValueType::Float, 43.0f};
    AnimatedParameter mFalloff{ValueType::Float, 45.0f};
    AnimatedParameter mColor{ValueType::Point3, Point3(1.0f, 1.0f, 1.0f)};
    AnimatedParameter mIntensity{ValueType::Float, 1.0f};
};

class TriangleObject : public HostObject
{
public:
    TriangleObject();
    ~TriangleObject() override;
    Mesh& GetMesh() { return *mMesh; }

private:
    std::unique_ptr<Mesh> mMesh;
};

TriangleObject* CreateNewTriObject();

// A modifier's context on a derived object; the derived object owns the
// contexts it is given.
class ModContext
{
public:
    ModContext() = default;
    ModContext(Matrix3* tm, Box3* box, void* localData) : transform(tm), box(box), localData(localData) {}
    ~ModContext();
    ModContext(const ModContext&) = delete;
    ModContext& operator=(const ModContext&) = delete;

    Matrix3* transform = nullptr;
    Box3* box = nullptr;
    void* localData = nullptr;
};

class DerivedObject : public HostObject
{
public:
    DerivedObject();
    void ReferenceObject(HostObject* object);
    HostObject* GetObjectRef() { return mObject; }
    // Position 0 is the top of the stack; the list runs from the top down.
    void AddModifier(Modifier* modifier, ModContext* context = nullptr, int position = 0);
    int NumModifiers() const { return int(mModifiers.size()); }
    Modifier* GetModifier(int index);
    ModContext* GetModContext(int index);
    HostObject* Evaluated() override;

    struct Entry
    {
        Modifier* modifier;
        std::unique_ptr<ModContext> context;
        // The animatable flag word of the derived object when it was added.
        unsigned long flags;
    };
    const std::vector<Entry>& Entries() const { return mModifiers; }

private:
    HostObject* mObject = nullptr;
    std::vector<Entry> mModifiers;
};

DerivedObject* CreateDerivedObject(HostObject* object = nullptr);
