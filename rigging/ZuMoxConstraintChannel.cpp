/*
 * Gives the position, rotation and scale constraints one shared holder layout and one shared
 * implementation, which differ in the name of the offset property. The holder's constructor
 * creates the offset under the name it is given, and the template's accessors look it up through
 * Traits::kOffsetName, so the two names have to agree.
 */
#include "rigging/ZuMoxConstraintChannel.h"

namespace moxsdk_2005_08_beta1 {

ZuMoxConstraintChannelProperties::ZuMoxConstraintChannelProperties(ZuMoxConstraint* constraint,
                                                                   const char* offsetName)
    : ZuMoxConstraintKindProperties(constraint)
{
    m_active.Declare("Active", this, nullptr, nullptr);
    m_lock.Declare("Lock", this, nullptr, nullptr);
    m_constrainedObject.Declare("Constrained Object", this, -1, 1, FlagAcceptsDestinations, 0);
    m_source.Declare("Source", this, -1, -1, FlagAcceptsSources, 0);
    m_affectX.Declare("AffectX", this, nullptr, nullptr);
    m_affectY.Declare("AffectY", this, nullptr, nullptr);
    m_affectZ.Declare("AffectZ", this, nullptr, nullptr);
    // Created under the caller's name; if it differed from the traits' name, SetOffset would find
    // no property and do nothing.
    CreateAnimatedVector(offsetName, ZugeTVector(0.0, 0.0, 0.0, 1.0));
    CreateAnimatedNumber("Weight", "Weight", 100.0);
}

template <class Traits>
void ZuMoxConstraintChannelTemplate<Traits>::SetOffset(ZugeTVector offset)
{
    // The this-> is needed because the base class depends on Traits, so a plain SetVector would
    // not be looked up there.
    this->SetVector(Traits::kOffsetName, offset, true);
}

template <class Traits>
ZugeTVector ZuMoxConstraintChannelTemplate<Traits>::GetOffset() const
{
    return this->GetVector(Traits::kOffsetName, ZugeTVector(0.0, 1.0, 0.0, 1.0));
}

// The member definitions above are visible only in this source file, so these instantiations
// supply them to the rest of the program. Another traits type needs its own line here, or its uses
// elsewhere fail to link.
template class ZuMoxConstraintChannelTemplate<ZuMoxConstraintPositionTraits>;
template class ZuMoxConstraintChannelTemplate<ZuMoxConstraintRotationTraits>;
template class ZuMoxConstraintChannelTemplate<ZuMoxConstraintScaleTraits>;

ZuMoxConstraintPosition::ZuMoxConstraintPosition(ZuMoxSdkManager* manager, const char* name)
    : ZuMoxConstraintChannelTemplate(manager, name)
{
}

ZuMoxConstraintPosition::~ZuMoxConstraintPosition() = default;

ZuMoxConstraintRotation::ZuMoxConstraintRotation(ZuMoxSdkManager* manager, const char* name)
    : ZuMoxConstraintChannelTemplate(manager, name)
{
}

ZuMoxConstraintRotation::~ZuMoxConstraintRotation() = default;

ZuMoxConstraintScale::ZuMoxConstraintScale(ZuMoxSdkManager* manager, const char* name)
    : ZuMoxConstraintChannelTemplate(manager, name)
{
}

ZuMoxConstraintScale::~ZuMoxConstraintScale() = default;

} // namespace moxsdk_2005_08_beta1
