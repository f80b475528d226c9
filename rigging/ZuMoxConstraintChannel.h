/*
 * Builds the position, rotation and scale constraints from one template, with a traits struct for
 * each kind supplying its type number, names, holder class and whether sources can be removed. The
 * constraint classes add no data members of their own: each setter or getter hands a member
 * pointer of the holder, or a property name, to a helper of the base, so the state lives in the
 * holder's properties. The constrained object and the sources sit in two object lists of that
 * holder. The traits must come before the holders, whose constructors read the offset name from
 * them.
 */
#pragma once

#include "rigging/ZuMoxConstraint.h"
#include "scene/ZuMoxNodeProperties.h"

namespace moxsdk_2005_08_beta1 {

// Declared ahead because each traits struct names its holder in an alias, which an incomplete type
// is enough for. The holders cannot come first, since their constructors use the traits.
class ZuMoxConstraintPositionProperties;
class ZuMoxConstraintRotationProperties;
class ZuMoxConstraintScaleProperties;

// What sets the three kinds apart.
struct ZuMoxConstraintPositionTraits
{
    using Holder = ZuMoxConstraintPositionProperties;
    // Returned by GetConstraintType. The numbers 1 to 3 are used here, while the parent constraint
    // returns 4 and the single chain IK returns 5, so a new kind needs a number of its own.
    static constexpr int kType = 1;
    static constexpr const char* kTypeName = "Position From Positions";
    // Passed by the holder's constructor to the shared base as the name of the offset property, so
    // this text is what tells the offset of one kind from that of another.
    static constexpr const char* kOffsetName = "Translation";
    // Read only by the requires clauses of the two source removal methods. With true, as here,
    // they can be called.
    static constexpr bool kRemovable = true;
};

struct ZuMoxConstraintRotationTraits
{
    using Holder = ZuMoxConstraintRotationProperties;
    static constexpr int kType = 2;
    static constexpr const char* kTypeName = "Rotation From Rotations";
    static constexpr const char* kOffsetName = "Rotation";
    // With false the removal methods cannot be called on this kind: an attempt is rejected at
    // compile time and does not fail at run time.
    static constexpr bool kRemovable = false;
};

struct ZuMoxConstraintScaleTraits
{
    using Holder = ZuMoxConstraintScaleProperties;
    static constexpr int kType = 3;
    static constexpr const char* kTypeName = "Scale From Scales";
    static constexpr const char* kOffsetName = "Scaling";
    static constexpr bool kRemovable = false;
};

// The holder of a position, rotation or scale constraint: the flags
// "Active" and "Lock", the lists "Constrained Object" (one object, a
// destination of the list) and "Source" (sources of the list), the three
// axis switches, then the offset vector of the kind and "Weight".
class ZuMoxConstraintChannelProperties : public ZuMoxConstraintKindProperties
{
public:
    // The offset name is the one thing the three kinds pass in differently. Each passes a constant
    // of its traits, which lives as long as the program.
    ZuMoxConstraintChannelProperties(ZuMoxConstraint* constraint, const char* offsetName);

    // Holds at most one object, which is why GetConstrainedObject reads index 0 and nothing else.
    ZuMoxMemberObjectList m_constrainedObject;
    // May hold several objects. Their position in this list is the index that GetConstraintSource
    // and RemoveConstraintSourceAt take.
    ZuMoxMemberObjectList m_source;
    ZuPropertyTemplate<bool> m_affectX;
    ZuPropertyTemplate<bool> m_affectY;
    ZuPropertyTemplate<bool> m_affectZ;
    ZuPropertyTemplate<bool> m_active;
    ZuPropertyTemplate<bool> m_lock;

protected:
    // Protected, so code outside the hierarchy can neither delete a holder directly nor create one
    // as a local variable.
    ~ZuMoxConstraintChannelProperties() override = default;
};

// Adds no state to the shared base. It exists to give position holders a class identity of their
// own and to choose the offset name.
class ZuMoxConstraintPositionProperties : public ZuMoxConstraintChannelProperties
{
public:
    // The second argument names ZuMoxConstraintProperty, not the direct C++ base. The rotation and
    // scale holders do the same.
    ZU_CLASS(ZuMoxConstraintPositionProperties, ZuMoxConstraintProperty)

    explicit ZuMoxConstraintPositionProperties(ZuMoxConstraint* constraint)
        : ZuMoxConstraintChannelProperties(constraint, ZuMoxConstraintPositionTraits::kOffsetName)
    {
    }

protected:
    ~ZuMoxConstraintPositionProperties() override = default;
};

class ZuMoxConstraintRotationProperties : public ZuMoxConstraintChannelProperties
{
public:
    ZU_CLASS(ZuMoxConstraintRotationProperties, ZuMoxConstraintProperty)

    explicit ZuMoxConstraintRotationProperties(ZuMoxConstraint* constraint)
        : ZuMoxConstraintChannelProperties(constraint, ZuMoxConstraintRotationTraits::kOffsetName)
    {
    }

protected:
    ~ZuMoxConstraintRotationProperties() override = default;
};

class ZuMoxConstraintScaleProperties : public ZuMoxConstraintChannelProperties
{
public:
    ZU_CLASS(ZuMoxConstraintScaleProperties, ZuMoxConstraintProperty)

    explicit ZuMoxConstraintScaleProperties(ZuMoxConstraint* constraint)
        : ZuMoxConstraintChannelProperties(constraint, ZuMoxConstraintScaleTraits::kOffsetName)
    {
    }

protected:
    ~ZuMoxConstraintScaleProperties() override = default;
};

// One transform channel of the constrained object follows weighted
// sources, under three axis switches, an offset and an overall weight.
// Only the position constraint removes sources; a removed source keeps its
// weight property, handle and curves.
template <class Traits>
class ZuMoxConstraintChannelTemplate : public ZuMoxConstraintKindTemplate<typename Traits::Holder>
{
    using Base = ZuMoxConstraintKindTemplate<typename Traits::Holder>;
    using Holder = typename Traits::Holder;

public:
    ZuString GetTypeName() const override { return ZuString(Traits::kTypeName); }
    int GetConstraintType() const override { return Traits::kType; }
    // The offset, w stored as 1, and the defaults of its curves.
    void SetOffset(ZugeTVector offset) override;
    // (0, 1, 0, 1) when the offset property is missing.
    ZugeTVector GetOffset() const;

    // The helpers need this-> because the base class depends on Traits, and an unqualified name
    // would not be looked up in it. The member pointer selects the holder property, so one helper
    // serves the flags and the axis switches alike.
    void SetActive(bool active) { this->Store(&Holder::m_active, active); }
    bool GetActive() const { return this->Read(&Holder::m_active); }
    void SetLock(bool lock) { this->Store(&Holder::m_lock, lock); }
    bool GetLock() const { return this->Read(&Holder::m_lock); }
    void SetAffectX(bool affect) { this->Store(&Holder::m_affectX, affect); }
    bool GetAffectX() const { return this->Read(&Holder::m_affectX); }
    void SetAffectY(bool affect) { this->Store(&Holder::m_affectY, affect); }
    bool GetAffectY() const { return this->Read(&Holder::m_affectY); }
    void SetAffectZ(bool affect) { this->Store(&Holder::m_affectZ, affect); }
    bool GetAffectZ() const { return this->Read(&Holder::m_affectZ); }
    // "Weight" and the defaults of its curves.
    void SetWeight(double weight) { this->SetNumber("Weight", weight); }
    // The 100.0 is the fallback handed to the lookup, not a limit on the weight.
    double GetWeight() const { return this->GetNumber("Weight", 100.0); }

    void AddConstraintSource(ZuMoxTakeNodeContainer* source, double weight)
    {
        // The final false asks for no offset properties per source, since this kind has one offset
        // for all its sources. The parent constraint passes true.
        this->AddWeightedSource(this->ListOf(&Holder::m_source), source, weight, false);
    }
    // Finds the weight from the source object alone, without naming the source list.
    double GetSourceWeight(ZuMoxTakeNodeContainer* source) const { return this->GetSourceWeightOf(source); }
    int GetConstraintSourceCount() const { return this->GetListCount(this->ListOf(&Holder::m_source)); }
    ZuMoxTakeNodeContainer* GetConstraintSource(int index) const
    {
        return this->GetListObject(this->ListOf(&Holder::m_source), index);
    }
    // False for null and for an object that is not a source.
    bool RemoveConstraintSource(ZuMoxTakeNodeContainer* source)
        requires Traits::kRemovable
    {
        return this->RemoveListSource(this->ListOf(&Holder::m_source), source);
    }
    // The requires clause is checked when the method is used, so the template can still be
    // instantiated for rotation and scale, where kRemovable is false.
    bool RemoveConstraintSourceAt(int index)
        requires Traits::kRemovable
    {
        return this->RemoveListSourceAt(this->ListOf(&Holder::m_source), index);
    }
    void SetConstrainedObject(ZuMoxTakeNodeContainer* object)
    {
        this->SetListObject(this->ListOf(&Holder::m_constrainedObject), object);
    }
    ZuMoxTakeNodeContainer* GetConstrainedObject() const
    {
        return this->GetListObject(this->ListOf(&Holder::m_constrainedObject), 0);
    }

protected:
    using Base::Base;
};

// Adds only construction and destruction. Its traits make it the one kind of the three on which
// the source removal methods can be called.
class ZuMoxConstraintPosition : public ZuMoxConstraintChannelTemplate<ZuMoxConstraintPositionTraits>
{
public:
    ZuMoxConstraintPosition(ZuMoxSdkManager* manager, const char* name);
    ~ZuMoxConstraintPosition() override;
};

class ZuMoxConstraintRotation : public ZuMoxConstraintChannelTemplate<ZuMoxConstraintRotationTraits>
{
public:
    ZuMoxConstraintRotation(ZuMoxSdkManager* manager, const char* name);
    ~ZuMoxConstraintRotation() override;
};

class ZuMoxConstraintScale : public ZuMoxConstraintChannelTemplate<ZuMoxConstraintScaleTraits>
{
public:
    ZuMoxConstraintScale(ZuMoxSdkManager* manager, const char* name);
    ~ZuMoxConstraintScale() override;
};

} // namespace moxsdk_2005_08_beta1
