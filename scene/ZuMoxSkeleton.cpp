/*
 * Keeps a bone's size, limb length and colour as properties in a separately allocated holder, and
 * its type and "was set" marks as plain members. Type changes go through StoreType, which also
 * keeps the colour's not-stored flag in step. Length and colour setters refuse a type that has no
 * such value, so the type must be set first. Without a holder, accepted setters still raise their
 * marks while getters answer with the defaults.
 */
#include "scene/ZuMoxSkeleton.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

ZuMoxSkeletonProperties::ZuMoxSkeletonProperties()
{
    m_size.Declare("Size", this, nullptr, nullptr);
    m_limbLength.Declare("LimbLength", this, nullptr, nullptr);
    m_limbLength.SetStateFlag(ZuProperty::StateListMark, true);
    m_color.Declare("Color", this, nullptr, nullptr);
}

ZuMoxSkeleton::ZuMoxSkeleton(ZuMoxSdkManager* manager)
    : ZuMoxNodeAttribute(manager), m_holder(new (std::nothrow) ZuMoxSkeletonProperties()), m_type(eRoot),
      m_limbLengthSet(false), m_sizeSet(false), m_limbColorSet(false), m_typeSet(false)
{
    Reset();
}

ZuMoxSkeleton::~ZuMoxSkeleton()
{
    if (m_holder)
        m_holder->Destroy();
}

void ZuMoxSkeleton::FillPropertyList(ZuArrayTemplate<ZuProperty*>& list)
{
    AppendProperties(m_holder, list);
}

ZuString ZuMoxSkeleton::GetTypeName() const
{
    switch (m_type) {
    case eRoot:
    case eEffector:
        return ZuString("Root");
    case eLimb:
        return ZuString("Limb");
    case eLimbNode:
        return ZuString("LimbNode");
    default:
        return ZuString("");
    }
}

ZuStringList ZuMoxSkeleton::GetTypeNames() const
{
    if (m_type == eRoot || m_type == eEffector)
        return MakeTypeNames({"Null", "Skeleton", "Root"});
    // A type outside the enum gets an empty list here, just as GetTypeName gives it an empty name.
    return HasLimbColor() ? MakeTypeNames({"Skeleton"}) : ZuStringList();
}

void ZuMoxSkeleton::StoreType(int type)
{
    // Any number is accepted: a type of 7 is neither limb nor limb node, so its colour is flagged
    // as not stored.
    m_type = type;
    if (m_holder)
        m_holder->m_color.SetStateFlag(ZuProperty::StateNotStored, !HasLimbColor());
}

void ZuMoxSkeleton::SetSkeletonType(int type)
{
    StoreType(type);
    m_typeSet = true;
}

bool ZuMoxSkeleton::SetLimbLength(double length)
{
    if (!IsLimb())
        return false;
    if (m_holder)
        m_holder->m_limbLength.Set(length);
    m_limbLengthSet = true;
    return true;
}

double ZuMoxSkeleton::GetLimbLength() const
{
    return m_holder ? m_holder->m_limbLength.Get() : GetDefaultLimbLength();
}

bool ZuMoxSkeleton::SetSize(double size)
{
    if (m_holder)
        m_holder->m_size.Set(size);
    m_sizeSet = true;
    return true;
}

double ZuMoxSkeleton::GetSize() const
{
    return m_holder ? m_holder->m_size.Get() : GetDefaultSize();
}

bool ZuMoxSkeleton::SetLimbColor(const ZugeRGBVector& color)
{
    if (!HasLimbColor())
        return false;
    if (m_holder)
        m_holder->m_color.Set(color);
    m_limbColorSet = true;
    return true;
}

ZugeRGBVector ZuMoxSkeleton::GetLimbColor() const
{
    if (!m_holder)
        return GetDefaultLimbColor();
    ZugeRGBVector color = m_holder->m_color.Get();
    return ZugeRGBVector(color[0], color[1], color[2], 1.0);
}

void ZuMoxSkeleton::Reset()
{
    StoreType(eRoot);
    if (m_holder) {
        m_holder->m_color.Set(GetDefaultLimbColor());
        m_holder->m_size.Set(GetDefaultSize());
        m_holder->m_limbLength.Set(GetDefaultLimbLength());
    }
    // The defaults above bypass the setters and the marks drop here, so a reset bone has values
    // but reports none as set.
    m_limbLengthSet = m_sizeSet = m_limbColorSet = m_typeSet = false;
}

void ZuMoxSkeleton::CopyFrom(const ZuMoxSkeleton& other)
{
    if (&other == this)
        return;
    Reset();
    // The type goes first because the length and colour setters test this bone's own type, which
    // Reset has just made a root.
    SetSkeletonType(other.m_type);
    SetSize(other.GetSize());
    if (other.IsLimb())
        SetLimbLength(other.GetLimbLength());
    if (other.HasLimbColor())
        SetLimbColor(other.GetLimbColor());
    // The setters above raise marks even for values the other bone only had by default, so its
    // marks are copied last.
    m_limbLengthSet = other.m_limbLengthSet;
    m_sizeSet = other.m_sizeSet;
    m_limbColorSet = other.m_limbColorSet;
    m_typeSet = other.m_typeSet;
}

} // namespace moxsdk_2005_08_beta1
