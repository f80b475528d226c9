/*
 * Sets up the property holder of a single chain IK constraint and gives typed access to its
 * settings. Flags and enumerations are reached through member pointers, while weight, twist and
 * pole vector are animated properties found by name. Joints, effector and pole vector objects are
 * kept in object lists, the first three limited to one object each. The constraint only stores
 * this description of the chain and computes no pose.
 */
#include "rigging/ZuMoxConstraintSingleChainIK.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Indexed by the value of the enumeration, so the order must follow ESolverType: 0 gives
// "ikRPSolver" and 1 gives "ikSCSolver". A new value needs its text at the same position.
const char* const kSolverTypeTexts[] = {"ikRPSolver", "ikSCSolver"};
const char* const kPoleVectorTypeTexts[] = {"Vector", "Object"};
// Follows EEvalTS in the same way: 2 gives "Always", while 3 lies past the end and gives null.
const char* const kEvaluateTSAnimTexts[] = {"Never", "Auto", "Always"};

} // namespace

ZuMoxConstraintSingleChainIKProperties::ZuMoxConstraintSingleChainIKProperties(ZuMoxConstraint* constraint)
    : ZuMoxConstraintKindProperties(constraint)
{
    m_active.Declare("Active", this, nullptr, nullptr);
    m_lock.Declare("Lock", this, nullptr, nullptr);
    // Both joints are destinations of their lists, as the constrained object is in the other
    // kinds. The effector below is a source.
    m_firstJoint.Declare("First Joint", this, -1, 1, FlagAcceptsDestinations, 0);
    m_endJoint.Declare("End Joint", this, -1, 1, FlagAcceptsDestinations, 0);
    m_effector.Declare("Effector", this, -1, 1, FlagAcceptsSources, 0);
    // The second -1 lifts the limit of one object that the three lists above have, so several
    // weighted objects can steer the pole vector.
    m_poleVectorObject.Declare("Pole Vector Object", this, -1, -1, FlagAcceptsSources, 0);
    m_solverType.Declare("SolverType", this, nullptr, nullptr);
    m_poleVectorType.Declare("PoleVectorType", this, nullptr, nullptr);
    m_evaluateTSAnim.Declare("EvaluateTSAnim", this, nullptr, nullptr);
    // Each enumeration is marked as one and given a member function that supplies its texts, so a
    // stored number can be shown as a word.
    m_solverType.SetType(ZuPropertyEnum);
    m_solverType.SetEnumTextCallback(&ZuMoxConstraintSingleChainIKProperties::SolverTypeText);
    m_poleVectorType.SetType(ZuPropertyEnum);
    m_poleVectorType.SetEnumTextCallback(&ZuMoxConstraintSingleChainIKProperties::PoleVectorTypeText);
    m_evaluateTSAnim.SetType(ZuPropertyEnum);
    m_evaluateTSAnim.SetEnumTextCallback(&ZuMoxConstraintSingleChainIKProperties::EvaluateTSAnimText);
    // The solver is the only one of the three whose starting value is not 0: eSCSolver is 1.
    m_solverType.Set(ZuMoxConstraintSingleChainIK::eSCSolver);
    m_poleVectorType.Set(ZuMoxConstraintSingleChainIK::ePoleVectorTypeVector);
    m_evaluateTSAnim.Set(ZuMoxConstraintSingleChainIK::eNever);
    // The last three properties have no member in the holder. The accessors find them by these
    // exact names, so a name changed here must change there too.
    CreateAnimatedVector("PoleVector", ZugeTVector(0.0, 0.0, 0.0, 1.0));
    CreateAnimatedNumber("Twist", "Number", 0.0);
    CreateAnimatedNumber("Weight", "Weight", 100.0);
}

const char* ZuMoxConstraintSingleChainIKProperties::SolverTypeText(int value) const
{
    return ZuConstraintEnumText(kSolverTypeTexts, value);
}

const char* ZuMoxConstraintSingleChainIKProperties::PoleVectorTypeText(int value) const
{
    return ZuConstraintEnumText(kPoleVectorTypeTexts, value);
}

const char* ZuMoxConstraintSingleChainIKProperties::EvaluateTSAnimText(int value) const
{
    return ZuConstraintEnumText(kEvaluateTSAnimTexts, value);
}

ZuMoxConstraintSingleChainIK::ZuMoxConstraintSingleChainIK(ZuMoxSdkManager* manager, const char* name)
    : ZuMoxConstraintKindTemplate(manager, name)
{
}

ZuMoxConstraintSingleChainIK::~ZuMoxConstraintSingleChainIK() = default;

void ZuMoxConstraintSingleChainIK::SetActive(bool active)
{
    Store(&Holder::m_active, active);
}

bool ZuMoxConstraintSingleChainIK::GetActive() const
{
    return Read(&Holder::m_active);
}

void ZuMoxConstraintSingleChainIK::SetLock(bool lock)
{
    Store(&Holder::m_lock, lock);
}

bool ZuMoxConstraintSingleChainIK::GetLock() const
{
    return Read(&Holder::m_lock);
}

void ZuMoxConstraintSingleChainIK::SetSolverType(ESolverType type)
{
    // The value is not checked against the enumeration; a value outside it is stored and simply
    // has no text.
    Store(&Holder::m_solverType, type);
}

ZuMoxConstraintSingleChainIK::ESolverType ZuMoxConstraintSingleChainIK::GetSolverType() const
{
    return Read(&Holder::m_solverType);
}

void ZuMoxConstraintSingleChainIK::SetPoleVectorType(EPoleVectorType type)
{
    Store(&Holder::m_poleVectorType, type);
}

ZuMoxConstraintSingleChainIK::EPoleVectorType ZuMoxConstraintSingleChainIK::GetPoleVectorType() const
{
    return Read(&Holder::m_poleVectorType);
}

void ZuMoxConstraintSingleChainIK::SetEvaluateTSAnim(EEvalTS evaluate)
{
    Store(&Holder::m_evaluateTSAnim, evaluate);
}

ZuMoxConstraintSingleChainIK::EEvalTS ZuMoxConstraintSingleChainIK::GetEvaluateTSAnim() const
{
    return Read(&Holder::m_evaluateTSAnim);
}

void ZuMoxConstraintSingleChainIK::SetWeight(double weight)
{
    SetNumber("Weight", weight);
}

double ZuMoxConstraintSingleChainIK::GetWeight() const
{
    // The fallback equals the starting value set in the holder's constructor, so a missing
    // property reads like an untouched one.
    return GetNumber("Weight", 100.0);
}

void ZuMoxConstraintSingleChainIK::SetTwist(double twist)
{
    SetNumber("Twist", twist);
}

double ZuMoxConstraintSingleChainIK::GetTwist() const
{
    return GetNumber("Twist", 0.0);
}

void ZuMoxConstraintSingleChainIK::SetPoleVector(ZugeTVector poleVector)
{
    SetVector("PoleVector", poleVector, true);
}

ZugeTVector ZuMoxConstraintSingleChainIK::GetPoleVector() const
{
    // The fallback differs from the starting value: a new constraint reads (0, 0, 0, 1) from its
    // property, and (0, 1, 0, 1) is returned only when there is no such property.
    return GetVector("PoleVector", ZugeTVector(0.0, 1.0, 0.0, 1.0));
}

void ZuMoxConstraintSingleChainIK::SetFirstJointObject(ZuMoxTakeNodeContainer* object)
{
    // Replaces the content of a list limited to one object, so the getter needs only index 0. End
    // joint and effector work alike.
    SetListObject(ListOf(&Holder::m_firstJoint), object);
}

ZuMoxTakeNodeContainer* ZuMoxConstraintSingleChainIK::GetFirstJointObject() const
{
    return GetListObject(ListOf(&Holder::m_firstJoint), 0);
}

void ZuMoxConstraintSingleChainIK::SetEndJointObject(ZuMoxTakeNodeContainer* object)
{
    SetListObject(ListOf(&Holder::m_endJoint), object);
}

ZuMoxTakeNodeContainer* ZuMoxConstraintSingleChainIK::GetEndJointObject() const
{
    return GetListObject(ListOf(&Holder::m_endJoint), 0);
}

void ZuMoxConstraintSingleChainIK::SetEffectorObject(ZuMoxTakeNodeContainer* object)
{
    SetListObject(ListOf(&Holder::m_effector), object);
}

ZuMoxTakeNodeContainer* ZuMoxConstraintSingleChainIK::GetEffectorObject() const
{
    return GetListObject(ListOf(&Holder::m_effector), 0);
}

void ZuMoxConstraintSingleChainIK::AddPoleVectorObject(ZuMoxTakeNodeContainer* object, double weight)
{
    // Stores the object and its weight but leaves PoleVectorType as it is. That setting starts as
    // ePoleVectorTypeVector, so a caller who wants objects to be used must also call
    // SetPoleVectorType. The final false asks for no offset properties per object.
    AddWeightedSource(ListOf(&Holder::m_poleVectorObject), object, weight, false);
}

double ZuMoxConstraintSingleChainIK::GetPoleVectorObjectWeight(ZuMoxTakeNodeContainer* object) const
{
    // The weight is found from the object itself, so no list index is needed.
    return GetSourceWeightOf(object);
}

int ZuMoxConstraintSingleChainIK::GetPoleVectorObjectCount() const
{
    return GetListCount(ListOf(&Holder::m_poleVectorObject));
}

ZuMoxTakeNodeContainer* ZuMoxConstraintSingleChainIK::GetPoleVectorObject(int index) const
{
    // Indexes run from 0 to GetPoleVectorObjectCount() - 1, in list order.
    return GetListObject(ListOf(&Holder::m_poleVectorObject), index);
}

} // namespace moxsdk_2005_08_beta1
