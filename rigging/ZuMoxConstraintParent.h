#pragma once

#include "rigging/ZuMoxConstraint.h"
#include "scene/ZuMoxNodeProperties.h"

namespace moxsdk_2005_08_beta1 {

// The holder of a parent constraint: "Active", "Lock", the lists
// "Constrained object (Child)" (one object, a destination of the list) and
// "Source (Parent)" (sources of the list), nine axis switches and "Weight";
// then three properties per parent.
class ZuMoxConstraintParentProperties : public ZuMoxConstraintKindProperties
{
public:
    ZU_CLASS(ZuMoxConstraintParentProperties, ZuMoxConstraintProperty)

    explicit ZuMoxConstraintParentProperties(ZuMoxConstraint* constraint);

    ZuMoxMemberObjectList m_constrainedObject;
    ZuMoxMemberObjectList m_source;
    ZuPropertyTemplate<bool> m_affectTranslationX;
    ZuPropertyTemplate<bool> m_affectTranslationY;
    ZuPropertyTemplate<bool> m_affectTranslationZ;
    ZuPropertyTemplate<bool> m_affectRotationX;
    ZuPropertyTemplate<bool> m_affectRotationY;
    ZuPropertyTemplate<bool> m_affectRotationZ;
    // Reached as properties only.
    ZuPropertyTemplate<bool> m_affectScalingX;
    ZuPropertyTemplate<bool> m_affectScalingY;
    ZuPropertyTemplate<bool> m_affectScalingZ;
    ZuPropertyTemplate<bool> m_active;
    ZuPropertyTemplate<bool> m_lock;

protected:
    ~ZuMoxConstraintParentProperties() override = default;
};

// The constrained object (the child) follows its parents as if parented to
// them. Each parent brings a weight and a translation and a rotation
// offset, named after its name when added: name.Weight, name.Offset T and
// name.Offset R. The constraint has no offset of its own.
class ZuMoxConstraintParent : public ZuMoxConstraintKindTemplate<ZuMoxConstraintParentProperties>
{
public:
    ZuMoxConstraintParent(ZuMoxSdkManager* manager, const char* name);
    ~ZuMoxConstraintParent() override;

    ZuString GetTypeName() const override { return ZuString("Parent-Child"); }
    int GetConstraintType() const override { return 4; }
    // Writes the parent's ".Offset R" by its current name, w 1, and the
    // defaults of its curves; nothing when it has none.
    virtual void SetRotationOffset(ZuMoxTakeNodeContainer* parent, ZugeTVector offset);
    void SetTranslationOffset(ZuMoxTakeNodeContainer* parent, ZugeTVector offset);
    // By the parent's initial name; (0, 0, 0, 1) for none.
    ZugeTVector GetTranslationOffset(ZuMoxTakeNodeContainer* parent) const;
    ZugeTVector GetRotationOffset(ZuMoxTakeNodeContainer* parent) const;

    void SetActive(bool active) { Store(&Holder::m_active, active); }
    bool GetActive() const { return Read(&Holder::m_active); }
    void SetLock(bool lock) { Store(&Holder::m_lock, lock); }
    bool GetLock() const { return Read(&Holder::m_lock); }
    void SetAffectTranslationX(bool affect) { Store(&Holder::m_affectTranslationX, affect); }
    bool GetAffectTranslationX() const { return Read(&Holder::m_affectTranslationX); }
    void SetAffectTranslationY(bool affect) { Store(&Holder::m_affectTranslationY, affect); }
    bool GetAffectTranslationY() const { return Read(&Holder::m_affectTranslationY); }
    void SetAffectTranslationZ(bool affect) { Store(&Holder::m_affectTranslationZ, affect); }
    bool GetAffectTranslationZ() const { return Read(&Holder::m_affectTranslationZ); }
    void SetAffectRotationX(bool affect) { Store(&Holder::m_affectRotationX, affect); }
    bool GetAffectRotationX() const { return Read(&Holder::m_affectRotationX); }
    void SetAffectRotationY(bool affect) { Store(&Holder::m_affectRotationY, affect); }
    bool GetAffectRotationY() const { return Read(&Holder::m_affectRotationY); }
    void SetAffectRotationZ(bool affect) { Store(&Holder::m_affectRotationZ, affect); }
    bool GetAffectRotationZ() const { return Read(&Holder::m_affectRotationZ); }
    void SetWeight(double weight) { SetNumber("Weight", weight); }
    double GetWeight() const { return GetNumber("Weight", 100.0); }

    // The parent's three properties, with their curves in the current take
    // and their handles; the offsets start at (0, 0, 0, 1).
    void AddConstraintSource(ZuMoxTakeNodeContainer* parent, double weight)
    {
        AddWeightedSource(ListOf(&Holder::m_source), parent, weight, true);
    }
    double GetSourceWeight(ZuMoxTakeNodeContainer* parent) const { return GetSourceWeightOf(parent); }
    int GetConstraintSourceCount() const { return GetListCount(ListOf(&Holder::m_source)); }
    ZuMoxTakeNodeContainer* GetConstraintSource(int index) const
    {
        return GetListObject(ListOf(&Holder::m_source), index);
    }
    void SetConstrainedObject(ZuMoxTakeNodeContainer* child)
    {
        SetListObject(ListOf(&Holder::m_constrainedObject), child);
    }
    ZuMoxTakeNodeContainer* GetConstrainedObject() const
    {
        return GetListObject(ListOf(&Holder::m_constrainedObject), 0);
    }

private:
    using Holder = ZuMoxConstraintParentProperties;

    void SetSourceVector(ZuMoxTakeNodeContainer* parent, const char* suffix, const ZugeTVector& offset);
    ZugeTVector GetSourceVector(ZuMoxTakeNodeContainer* parent, const char* suffix) const;
};

} // namespace moxsdk_2005_08_beta1
