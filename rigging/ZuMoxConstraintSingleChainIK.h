#pragma once

#include "rigging/ZuMoxConstraint.h"
#include "scene/ZuMoxNodeProperties.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxConstraintSingleChainIKProperties;

// An inverse-kinematics chain: first joint, end joint and effector, a
// solver, a pole vector given as a vector or by weighted pole-vector
// objects, a twist and an overall weight. Nothing here solves it.
class ZuMoxConstraintSingleChainIK : public ZuMoxConstraintKindTemplate<ZuMoxConstraintSingleChainIKProperties>
{
public:
    enum ESolverType : int
    {
        eRPSolver = 0,
        eSCSolver = 1,
    };
    enum EPoleVectorType : int
    {
        ePoleVectorTypeVector = 0,
        ePoleVectorTypeObject = 1,
    };
    enum EEvalTS : int
    {
        eNever = 0,
        eAuto = 1,
        eAlways = 2,
    };

    ZuMoxConstraintSingleChainIK(ZuMoxSdkManager* manager, const char* name);
    ~ZuMoxConstraintSingleChainIK() override;

    ZuString GetTypeName() const override { return ZuString("Single Chain IK"); }
    int GetConstraintType() const override { return 5; }

    void SetActive(bool active);
    bool GetActive() const;
    void SetLock(bool lock);
    bool GetLock() const;
    // Any value is stored; only those of the enumeration have a text.
    void SetSolverType(ESolverType type);
    ESolverType GetSolverType() const;
    void SetPoleVectorType(EPoleVectorType type);
    EPoleVectorType GetPoleVectorType() const;
    void SetEvaluateTSAnim(EEvalTS evaluate);
    EEvalTS GetEvaluateTSAnim() const;

    // Each with the defaults of its curves; the vector with w 1.
    void SetWeight(double weight);
    double GetWeight() const;
    void SetTwist(double twist);
    double GetTwist() const;
    void SetPoleVector(ZugeTVector poleVector);
    // (0, 1, 0, 1) when the property is missing.
    ZugeTVector GetPoleVector() const;

    void SetFirstJointObject(ZuMoxTakeNodeContainer* object);
    ZuMoxTakeNodeContainer* GetFirstJointObject() const;
    void SetEndJointObject(ZuMoxTakeNodeContainer* object);
    ZuMoxTakeNodeContainer* GetEndJointObject() const;
    void SetEffectorObject(ZuMoxTakeNodeContainer* object);
    ZuMoxTakeNodeContainer* GetEffectorObject() const;

    // Weighted as the sources of the other kinds are.
    void AddPoleVectorObject(ZuMoxTakeNodeContainer* object, double weight);
    double GetPoleVectorObjectWeight(ZuMoxTakeNodeContainer* object) const;
    int GetPoleVectorObjectCount() const;
    ZuMoxTakeNodeContainer* GetPoleVectorObject(int index) const;

private:
    using Holder = ZuMoxConstraintSingleChainIKProperties;
};

// "Active", "Lock", the lists "First Joint" and "End Joint" (one object,
// a destination of the list), "Effector" (one object) and "Pole Vector
// Object" (sources of the list), three enumerations, then "PoleVector",
// "Twist" and "Weight".
class ZuMoxConstraintSingleChainIKProperties : public ZuMoxConstraintKindProperties
{
public:
    ZU_CLASS(ZuMoxConstraintSingleChainIKProperties, ZuMoxConstraintProperty)

    explicit ZuMoxConstraintSingleChainIKProperties(ZuMoxConstraint* constraint);

    // The texts of the enumerations; null for other values.
    const char* SolverTypeText(int value) const;
    const char* PoleVectorTypeText(int value) const;
    const char* EvaluateTSAnimText(int value) const;

    ZuMoxMemberObjectList m_firstJoint;
    ZuMoxMemberObjectList m_endJoint;
    ZuMoxMemberObjectList m_effector;
    ZuMoxMemberObjectList m_poleVectorObject;
    ZuPropertyTemplate<ZuMoxConstraintSingleChainIK::ESolverType> m_solverType;
    ZuPropertyTemplate<ZuMoxConstraintSingleChainIK::EPoleVectorType> m_poleVectorType;
    ZuPropertyTemplate<ZuMoxConstraintSingleChainIK::EEvalTS> m_evaluateTSAnim;
    ZuPropertyTemplate<bool> m_active;
    ZuPropertyTemplate<bool> m_lock;

protected:
    ~ZuMoxConstraintSingleChainIKProperties() override = default;
};

} // namespace moxsdk_2005_08_beta1
