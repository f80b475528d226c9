#pragma once

#include "rigging/ZuMoxConstraint.h"
#include "scene/ZuMoxNodeProperties.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxConstraintAimProperties;

// The constrained object's aim vector points at weighted aim-at objects,
// its up vector towards a world-up reference chosen by the world-up type.
// Nothing here computes the aim.
class ZuMoxConstraintAim : public ZuMoxConstraintKindTemplate<ZuMoxConstraintAimProperties>
{
public:
    enum EAimConstraintWoldUpType : int
    {
        eAimAtSceneUp = 0,
        eAimAtObjectUp = 1,
        eAimAtObjectRotationUp = 2,
        eAimAtVector = 3,
        eAimAtNone = 4,
    };

    ZuMoxConstraintAim(ZuMoxSdkManager* manager, const char* name);
    ~ZuMoxConstraintAim() override;

    ZuString GetTypeName() const override { return ZuString("Aim"); }
    int GetConstraintType() const override { return 6; }
    // "RotationOffset", w 1, and the defaults of its curves.
    void SetOffset(ZugeTVector offset) override;
    // (0, 1, 0, 1) when the property is missing.
    ZugeTVector GetOffset() const;

    void SetActive(bool active);
    bool GetActive() const;
    void SetLock(bool lock);
    bool GetLock() const;
    void SetAffectX(bool affect);
    bool GetAffectX() const;
    void SetAffectY(bool affect);
    bool GetAffectY() const;
    void SetAffectZ(bool affect);
    bool GetAffectZ() const;
    // Any value is stored; only those of the enumeration have a text.
    void SetWorldUpType(EAimConstraintWoldUpType type);
    EAimConstraintWoldUpType GetWorldUpType() const;

    // With the defaults of its curves.
    void SetWeight(double weight);
    double GetWeight() const;
    // These leave the curves as they are; w is stored as 1.
    void SetUpVector(ZugeTVector upVector);
    void SetAimVector(ZugeTVector aimVector);
    void SetWorldUpVector(ZugeTVector worldUpVector);
    // (0, 1, 0, 1), the aim vector (1, 0, 0, 1), when missing.
    ZugeTVector GetUpVector() const;
    ZugeTVector GetAimVector() const;
    ZugeTVector GetWorldUpVector() const;

    void SetConstrainedObject(ZuMoxTakeNodeContainer* object);
    ZuMoxTakeNodeContainer* GetConstrainedObject() const;
    void SetWorldUpObject(ZuMoxTakeNodeContainer* object);
    ZuMoxTakeNodeContainer* GetWorldUpObject() const;

    // The aim-at objects.
    void AddConstraintSource(ZuMoxTakeNodeContainer* object, double weight);
    double GetSourceWeight(ZuMoxTakeNodeContainer* object) const;
    int GetConstraintSourceCount() const;
    ZuMoxTakeNodeContainer* GetConstraintSource(int index) const;

private:
    using Holder = ZuMoxConstraintAimProperties;
};

// "Active", "Lock", the lists "Constrained Object" (one object, a
// destination of the list), "Aim At Object" and "World Up Object" (one
// object; sources of the list), "WorldUpType", the three axis switches,
// then "WorldUpVector", "UpVector", "AimVector", "RotationOffset" and
// "Weight".
class ZuMoxConstraintAimProperties : public ZuMoxConstraintKindProperties
{
public:
    ZU_CLASS(ZuMoxConstraintAimProperties, ZuMoxConstraintProperty)

    explicit ZuMoxConstraintAimProperties(ZuMoxConstraint* constraint);

    // Null for values outside the enumeration.
    const char* WorldUpTypeText(int value) const;

    ZuMoxMemberObjectList m_constrainedObject;
    ZuMoxMemberObjectList m_aimAtObject;
    ZuMoxMemberObjectList m_worldUpObject;
    ZuPropertyTemplate<ZuMoxConstraintAim::EAimConstraintWoldUpType> m_worldUpType;
    ZuPropertyTemplate<bool> m_active;
    ZuPropertyTemplate<bool> m_lock;
    ZuPropertyTemplate<bool> m_affectX;
    ZuPropertyTemplate<bool> m_affectY;
    ZuPropertyTemplate<bool> m_affectZ;

protected:
    ~ZuMoxConstraintAimProperties() override = default;
};

} // namespace moxsdk_2005_08_beta1
