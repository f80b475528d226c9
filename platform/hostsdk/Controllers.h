#pragma once
// Host controllers: the twelve key controllers, the X, Y, Z controllers of
// position, Euler rotation and scale, the node transform controller and the
// Biped controllers of the character add-on.
//
// Values pass as void pointers to the controller's value type: float,
// Point3, Quat, ScaleValue, or Matrix3 for a transform controller. Setting
// a value at a time (absolute, or relative: added, turned after, or
// multiplied) on a controller without keys changes its constant value; with
// animate mode on it makes or replaces a key at that time; with keys and
// animate mode off it changes the key at that time, and where there is none
// the whole track moves by the change the value makes at that time.
//
// Evaluation rule: a key's value at its time, the first and last values
// held outside the keys; between Bezier keys a Hermite curve from the stored
// tangents (step and linear tangent types as their names say; the lengths
// are kept, not used); between TCB keys a Kochanek-Bartels curve (ease is
// kept, not used; end keys take their one chord times 1 - tension); between
// linear keys a straight line; rotations interpolate by slerp, TCB
// rotations by a squad with Kochanek-Bartels tangents over the accumulated
// key rotations.
#include "platform/hostsdk/Animatable.h"
#include "platform/hostsdk/HostKeys.h"

#include <vector>

class HostNode;

enum GetSetMethod { kAbsolute = 0, kRelative = 1 };

enum class ValueType { Float, Point3, Rotation, Scale, Transform };

// Any value a controller holds.
struct ValueBox
{
    float f = 0;
    Point3 p;
    Quat q;
    ScaleValue s;
};

// Asked of key controllers by number 0x1060.
class KeyControl : public HostInterface
{
public:
    virtual int GetNumKeys() = 0;
    virtual void SetNumKeys(int count) = 0;
    // False, with a fault, for an index outside the keys or a key record
    // of another kind.
    virtual bool GetKey(int index, IKey* key) = 0;
    virtual bool SetKey(int index, IKey* key) = 0;
    // Answers the new key's index, -1 when refused.
    virtual int AppendKey(IKey* key) = 0;
    virtual void SortKeys() = 0;
};

class Controller : public Animatable
{
public:
    Controller(SuperClassId superClass, const ClassId& classId, ValueType type, const char* kind);

    ValueType GetValueType() const { return mType; }

    void GetValue(HostTime t, void* value, Interval& valid, int method = kAbsolute);
    void SetValue(HostTime t, void* value, int commit = 1, int method = kAbsolute);
    float GetFloat(HostTime t);
    Point3 GetPoint3(HostTime t);
    Quat GetQuat(HostTime t);
    ScaleValue GetScale(HostTime t);
    Matrix3 GetLocal(HostTime t);

    virtual Controller* GetPositionController() { return nullptr; }
    virtual Controller* GetRotationController() { return nullptr; }
    virtual Controller* GetScaleController() { return nullptr; }
    virtual Controller* GetRollController() { return nullptr; }
    // False when this controller takes no such sub-controller or the given
    // one is of another kind.
    virtual bool SetPositionController(Controller* c);
    virtual bool SetRotationController(Controller* c);
    virtual bool SetScaleController(Controller* c);
    virtual bool SetRollController(Controller* c);
    virtual Controller* GetXController() { return nullptr; }
    virtual Controller* GetYController() { return nullptr; }
    virtual Controller* GetZController() { return nullptr; }
    virtual bool SetXController(Controller* c);
    virtual bool SetYController(Controller* c);
    virtual bool SetZController(Controller* c);
    // 0 for the XYZ order of an Euler controller, -1 for other controllers.
    virtual int GetEulerOrder() const { return -1; }

    // The node whose transform this controller feeds, through its parents.
    HostNode* OwnerNode() const;
    void SetParentController(Controller* parent) { mParent = parent; }
    void SetOwnerNode(HostNode* node) { mNode = node; }

protected:
    virtual void Evaluate(HostTime t, ValueBox& out, Interval& valid) = 0;
    virtual void Assign(HostTime t, const ValueBox& value) = 0;
    // Transform controllers: the local matrix, and setting it.
    virtual Matrix3 EvaluateLocal(HostTime t, Interval& valid);
    virtual void AssignLocal(HostTime t, const Matrix3& local);
    // Marks the transforms that depend on this controller as stale.
    void Changed();
    bool Adopt(Controller*& slot, Controller* c, SuperClassId wanted, const char* operation);

    std::string Describe() const override;

private:
    ValueType mType;
    Controller* mParent = nullptr;
    HostNode* mNode = nullptr;
};

// One of the twelve key controllers.
class KeyController : public Controller, public KeyControl
{
public:
    KeyController(SuperClassId superClass, const ClassId& classId, KeyKind keyKind);

    HostInterface* GetInterface(unsigned long number) override;
    using Animatable::GetInterface;

    KeyKind GetKeyKind() const { return mKeyKind; }

    int GetNumKeys() override;
    void SetNumKeys(int count) override;
    bool GetKey(int index, IKey* key) override;
    bool SetKey(int index, IKey* key) override;
    int AppendKey(IKey* key) override;
    void SortKeys() override;

    // The value without keys.
    const ValueBox& Constant() const { return mConstant; }

    struct Key
    {
        HostTime time = 0;
        unsigned long flags = 0;
        float tcb[5] = {};  // tension, continuity, bias, ease in, ease out
        ValueBox value;     // TCB rotations: the angle-axis turn as a quaternion
        Point3 inTangent, outTangent, inLength, outLength;
    };
    const std::vector<Key>& Keys() const { return mKeys; }

    // A whole track moved by a value set with animate mode off where it held
    // no key: the difference added (floats, points), the factors multiplied
    // (scales) and the turn put in front (rotations, a scale's axis).
    struct Move
    {
        HostTime time = 0;
        Point3 by;
        Quat turn;
    };
    const std::vector<Move>& Moves() const { return mMoves; }

protected:
    void Evaluate(HostTime t, ValueBox& out, Interval& valid) override;
    void Assign(HostTime t, const ValueBox& value) override;

private:
    bool Matches(const IKey* key, const char* operation);
    void Store(Key& to, const IKey* from);
    void Load(const Key& from, IKey* to) const;
    // Absolute rotations of TCB rotation keys.
    std::vector<Quat> Accumulated() const;
    void EnsureSorted();
    void MoveTrack(HostTime t, const ValueBox& value);

    KeyKind mKeyKind;
    ValueBox mConstant;
    std::vector<Key> mKeys;
    std::vector<Move> mMoves;
    bool mSorted = true;
};

// Position, Euler rotation or scale from three float controllers.
class XYZController : public Controller
{
public:
    XYZController(SuperClassId superClass, const ClassId& classId, ValueType type);

    Controller* GetXController() override { return mAxis[0]; }
    Controller* GetYController() override { return mAxis[1]; }
    Controller* GetZController() override { return mAxis[2]; }
    bool SetXController(Controller* c) override;
    bool SetYController(Controller* c) override;
    bool SetZController(Controller* c) override;
    // Rotations: the host's Euler order code, 0 (XYZ) unless set. Orders 1
    // to 5 (XZY, YZX, YXZ, ZXY, ZYX) turn about the axes in that order; a
    // rotation of any other order cannot be evaluated, nor one of an order
    // other than XYZ set.
    int GetEulerOrder() const override;
    void SetEulerOrder(int order) { mOrder = order; }

protected:
    void Evaluate(HostTime t, ValueBox& out, Interval& valid) override;
    void Assign(HostTime t, const ValueBox& value) override;

private:
    Controller* mAxis[3];
    int mOrder = 0;
};

// A node's transform: scale, then rotation, then position, and a roll
// controller for nodes bound to a target.
class TransformController : public Controller
{
public:
    TransformController();

    Controller* GetPositionController() override { return mPosition; }
    Controller* GetRotationController() override { return mRotation; }
    Controller* GetScaleController() override { return mScale; }
    Controller* GetRollController() override { return mRoll; }
    bool SetPositionController(Controller* c) override;
    bool SetRotationController(Controller* c) override;
    bool SetScaleController(Controller* c) override;
    bool SetRollController(Controller* c) override;
    // New position, rotation and scale controllers are refused (the
    // host-scene file's refuse-controllers).
    void SetRefuseControllers(bool refuse) { mRefuse = refuse; }

protected:
    void Evaluate(HostTime t, ValueBox& out, Interval& valid) override;
    void Assign(HostTime t, const ValueBox& value) override;
    Matrix3 EvaluateLocal(HostTime t, Interval& valid) override;
    void AssignLocal(HostTime t, const Matrix3& local) override;

private:
    Controller* mPosition;
    Controller* mRotation;
    Controller* mScale;
    Controller* mRoll = nullptr;
    bool mRefuse = false;

    bool Refused(const char* operation, Controller* c);
};

ValueType ValueTypeOfKind(KeyKind kind);

// Makes a controller of a modelled class through the host's factory, or
// null (recorded) for any other.
Controller* NewController(SuperClassId superClass, const ClassId& classId);
bool IsControllerClass(SuperClassId superClass, const ClassId& classId);
