/*
 * Sets up the property holder of a parent constraint and gives access to the translation and
 * rotation offset of each parent. The public offset calls only choose a suffix; two private
 * helpers turn the parent and suffix into a property name and then use the general vector access.
 * Parents are therefore told apart by property name, not by their index in the source list.
 */
#include "rigging/ZuMoxConstraintParent.h"

namespace moxsdk_2005_08_beta1 {

ZuMoxConstraintParentProperties::ZuMoxConstraintParentProperties(ZuMoxConstraint* constraint)
    : ZuMoxConstraintKindProperties(constraint)
{
    m_active.Declare("Active", this, nullptr, nullptr);
    m_lock.Declare("Lock", this, nullptr, nullptr);
    // The limit of 1 keeps this list to a single child, while the -1 in the same place for the
    // sources below lets several parents be added.
    m_constrainedObject.Declare("Constrained object (Child)", this, -1, 1, FlagAcceptsDestinations, 0);
    m_source.Declare("Source (Parent)", this, -1, -1, FlagAcceptsSources, 0);
    m_affectTranslationX.Declare("AffectTranslationX", this, nullptr, nullptr);
    m_affectTranslationY.Declare("AffectTranslationY", this, nullptr, nullptr);
    m_affectTranslationZ.Declare("AffectTranslationZ", this, nullptr, nullptr);
    m_affectRotationX.Declare("AffectRotationX", this, nullptr, nullptr);
    m_affectRotationY.Declare("AffectRotationY", this, nullptr, nullptr);
    m_affectRotationZ.Declare("AffectRotationZ", this, nullptr, nullptr);
    m_affectScalingX.Declare("AffectScalingX", this, nullptr, nullptr);
    m_affectScalingY.Declare("AffectScalingY", this, nullptr, nullptr);
    m_affectScalingZ.Declare("AffectScalingZ", this, nullptr, nullptr);
    // SetWeight and GetWeight look this property up by the same text, so the name must match
    // theirs.
    CreateAnimatedNumber("Weight", "Weight", 100.0);
}

ZuMoxConstraintParent::ZuMoxConstraintParent(ZuMoxSdkManager* manager, const char* name)
    : ZuMoxConstraintKindTemplate(manager, name)
{
}

ZuMoxConstraintParent::~ZuMoxConstraintParent() = default;

void ZuMoxConstraintParent::SetSourceVector(ZuMoxTakeNodeContainer* parent, const char* suffix,
                                            const ZugeTVector& offset)
{
    // A null parent is ignored without any report to the caller.
    if (parent)
        SetVector(SourcePropertyName(parent, suffix, false), offset, true);
}

ZugeTVector ZuMoxConstraintParent::GetSourceVector(ZuMoxTakeNodeContainer* parent, const char* suffix) const
{
    // Serves two cases: it is returned directly for a null parent and handed to GetVector as the
    // fallback for a missing property.
    const ZugeTVector none(0.0, 0.0, 0.0, 1.0);
    return parent ? GetVector(SourcePropertyName(parent, suffix, true), none) : none;
}

void ZuMoxConstraintParent::SetTranslationOffset(ZuMoxTakeNodeContainer* parent, ZugeTVector offset)
{
    // The suffix includes the dot and the space, so a parent called Hips gives "Hips.Offset T". It
    // must match the name under which the property was created.
    SetSourceVector(parent, ".Offset T", offset);
}

void ZuMoxConstraintParent::SetRotationOffset(ZuMoxTakeNodeContainer* parent, ZugeTVector offset)
{
    SetSourceVector(parent, ".Offset R", offset);
}

ZugeTVector ZuMoxConstraintParent::GetTranslationOffset(ZuMoxTakeNodeContainer* parent) const
{
    return GetSourceVector(parent, ".Offset T");
}

ZugeTVector ZuMoxConstraintParent::GetRotationOffset(ZuMoxTakeNodeContainer* parent) const
{
    return GetSourceVector(parent, ".Offset R");
}

} // namespace moxsdk_2005_08_beta1
