/*
 * Stores the settings of the aim constraint: its holder declares fixed members for switches,
 * object lists and the world-up type, and creates the vectors and the weight as dynamic
 * properties. The constraint reaches the members through Store, Read and ListOf, and the dynamic
 * properties by name through SetVector, SetNumber and their getters. Those names therefore have to
 * match between the holder's constructor and the accessors. Only the weight, the offset and a
 * newly added source's weight are also passed on to the curves.
 */
#include "rigging/ZuMoxConstraintAim.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Indexed by the value of EAimConstraintWoldUpType, so the order has to follow the enumeration: 3
// gives "Vector", and 5 lies outside and gives null.
const char* const kWorldUpTypeTexts[] = {"Scene Up", "Object Up", "Object Rotation Up", "Vector", "None"};

} // namespace

ZuMoxConstraintAimProperties::ZuMoxConstraintAimProperties(ZuMoxConstraint* constraint)
    : ZuMoxConstraintKindProperties(constraint)
{
    m_active.Declare("Active", this, nullptr, nullptr);
    m_lock.Declare("Lock", this, nullptr, nullptr);
    m_constrainedObject.Declare("Constrained Object", this, -1, 1, FlagAcceptsDestinations, 0);
    m_aimAtObject.Declare("Aim At Object", this, -1, -1, FlagAcceptsSources, 0);
    m_worldUpObject.Declare("World Up Object", this, -1, 1, FlagAcceptsSources, 0);
    m_worldUpType.Declare("WorldUpType", this, nullptr, nullptr);
    m_affectX.Declare("AffectX", this, nullptr, nullptr);
    m_affectY.Declare("AffectY", this, nullptr, nullptr);
    m_affectZ.Declare("AffectZ", this, nullptr, nullptr);
    // Makes the property an enumeration whose texts come from WorldUpTypeText. Of the declared
    // members, this is the one given an explicit start value here.
    m_worldUpType.SetType(ZuPropertyEnum);
    m_worldUpType.SetEnumTextCallback(&ZuMoxConstraintAimProperties::WorldUpTypeText);
    m_worldUpType.Set(ZuMoxConstraintAim::eAimAtSceneUp);
    // These five have no member variable; the accessors find them by these exact strings. A
    // changed name here would make the setters do nothing and the getters return their fallbacks.
    CreateAnimatedVector("WorldUpVector", ZugeTVector(0.0, 1.0, 0.0, 1.0));
    CreateAnimatedVector("UpVector", ZugeTVector(0.0, 1.0, 0.0, 1.0));
    CreateAnimatedVector("AimVector", ZugeTVector(1.0, 0.0, 0.0, 1.0));
    CreateAnimatedVector("RotationOffset", ZugeTVector(0.0, 0.0, 0.0, 1.0));
    // The first "Weight" is the property's name, the second its data type. The start value equals
    // the fallback in GetWeight.
    CreateAnimatedNumber("Weight", "Weight", 100.0);
}

const char* ZuMoxConstraintAimProperties::WorldUpTypeText(int value) const
{
    return ZuConstraintEnumText(kWorldUpTypeTexts, value);
}

// The template's constructor does the work: it makes the holder, which declares the properties,
// and then completes the take, the name and the handles.
ZuMoxConstraintAim::ZuMoxConstraintAim(ZuMoxSdkManager* manager, const char* name)
    : ZuMoxConstraintKindTemplate(manager, name)
{
}

// The template's destructor releases the takes, detaches the holder and then destroys it.
ZuMoxConstraintAim::~ZuMoxConstraintAim() = default;

void ZuMoxConstraintAim::SetOffset(ZugeTVector offset)
{
    // The true asks for the curve refresh. An offset of (10, 20, 30, 0) reads back as (10, 20, 30,
    // 1).
    SetVector("RotationOffset", offset, true);
}

ZugeTVector ZuMoxConstraintAim::GetOffset() const
{
    return GetVector("RotationOffset", ZugeTVector(0.0, 1.0, 0.0, 1.0));
}

void ZuMoxConstraintAim::SetActive(bool active)
{
    // Goes straight into the holder's member without touching curves, as do the lock and the axis
    // switches. Without a holder the value is dropped, and the getter then answers false.
    Store(&Holder::m_active, active);
}

bool ZuMoxConstraintAim::GetActive() const
{
    return Read(&Holder::m_active);
}

void ZuMoxConstraintAim::SetLock(bool lock)
{
    Store(&Holder::m_lock, lock);
}

bool ZuMoxConstraintAim::GetLock() const
{
    return Read(&Holder::m_lock);
}

void ZuMoxConstraintAim::SetAffectX(bool affect)
{
    Store(&Holder::m_affectX, affect);
}

bool ZuMoxConstraintAim::GetAffectX() const
{
    return Read(&Holder::m_affectX);
}

void ZuMoxConstraintAim::SetAffectY(bool affect)
{
    Store(&Holder::m_affectY, affect);
}

bool ZuMoxConstraintAim::GetAffectY() const
{
    return Read(&Holder::m_affectY);
}

void ZuMoxConstraintAim::SetAffectZ(bool affect)
{
    Store(&Holder::m_affectZ, affect);
}

bool ZuMoxConstraintAim::GetAffectZ() const
{
    return Read(&Holder::m_affectZ);
}

void ZuMoxConstraintAim::SetWorldUpType(EAimConstraintWoldUpType type)
{
    Store(&Holder::m_worldUpType, type);
}

ZuMoxConstraintAim::EAimConstraintWoldUpType ZuMoxConstraintAim::GetWorldUpType() const
{
    // Without a holder this gives the zero value, eAimAtSceneUp, which is also what a new holder
    // starts with.
    return Read(&Holder::m_worldUpType);
}

void ZuMoxConstraintAim::SetWeight(double weight)
{
    // The weight of the whole constraint, stored as given without a range check; the weights of
    // single sources are separate properties.
    SetNumber("Weight", weight);
}

double ZuMoxConstraintAim::GetWeight() const
{
    return GetNumber("Weight", 100.0);
}

void ZuMoxConstraintAim::SetUpVector(ZugeTVector upVector)
{
    // With false, RefreshCurves is not called, so writing the vector does not itself renew the
    // curve defaults.
    SetVector("UpVector", upVector, false);
}

void ZuMoxConstraintAim::SetAimVector(ZugeTVector aimVector)
{
    SetVector("AimVector", aimVector, false);
}

void ZuMoxConstraintAim::SetWorldUpVector(ZugeTVector worldUpVector)
{
    SetVector("WorldUpVector", worldUpVector, false);
}

ZugeTVector ZuMoxConstraintAim::GetUpVector() const
{
    return GetVector("UpVector", ZugeTVector(0.0, 1.0, 0.0, 1.0));
}

ZugeTVector ZuMoxConstraintAim::GetAimVector() const
{
    return GetVector("AimVector", ZugeTVector(1.0, 0.0, 0.0, 1.0));
}

ZugeTVector ZuMoxConstraintAim::GetWorldUpVector() const
{
    return GetVector("WorldUpVector", ZugeTVector(0.0, 1.0, 0.0, 1.0));
}

void ZuMoxConstraintAim::SetConstrainedObject(ZuMoxTakeNodeContainer* object)
{
    SetListObject(ListOf(&Holder::m_constrainedObject), object);
}

ZuMoxTakeNodeContainer* ZuMoxConstraintAim::GetConstrainedObject() const
{
    // Null when nothing is set, and also when element 0 is no property holder.
    return GetListObject(ListOf(&Holder::m_constrainedObject), 0);
}

void ZuMoxConstraintAim::SetWorldUpObject(ZuMoxTakeNodeContainer* object)
{
    // Leaves the world-up type as it is; a caller who wants the object used as reference sets the
    // type separately.
    SetListObject(ListOf(&Holder::m_worldUpObject), object);
}

ZuMoxTakeNodeContainer* ZuMoxConstraintAim::GetWorldUpObject() const
{
    return GetListObject(ListOf(&Holder::m_worldUpObject), 0);
}

void ZuMoxConstraintAim::AddConstraintSource(ZuMoxTakeNodeContainer* object, double weight)
{
    // No offset properties are made for aim sources. The result is not passed on, so a refused
    // object shows only in an unchanged source count.
    AddWeightedSource(ListOf(&Holder::m_aimAtObject), object, weight, false);
}

double ZuMoxConstraintAim::GetSourceWeight(ZuMoxTakeNodeContainer* object) const
{
    return GetSourceWeightOf(object);
}

int ZuMoxConstraintAim::GetConstraintSourceCount() const
{
    // Counts the raw list elements, including those that GetConstraintSource returns as null, so a
    // loop over the sources has to test each result.
    return GetListCount(ListOf(&Holder::m_aimAtObject));
}

ZuMoxTakeNodeContainer* ZuMoxConstraintAim::GetConstraintSource(int index) const
{
    return GetListObject(ListOf(&Holder::m_aimAtObject), index);
}

} // namespace moxsdk_2005_08_beta1
