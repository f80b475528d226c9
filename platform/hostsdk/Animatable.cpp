/*
 * Gives host objects their identity and their tombstone behaviour. The serial is taken from
 * HostCore during construction. The attribute and flag operations and DeleteThis first ask Dead,
 * which costs one flag test on a live object and reaches DeadCall, and so a fault, only after
 * DeleteThis has run.
 */
#include "platform/hostsdk/Animatable.h"

#include "platform/hostsdk/CustomAttributes.h"
#include "platform/hostsdk/HostCore.h"

Animatable::Animatable(SuperClassId superClass, const ClassId& classId, const char* kind)
    : mSuperClass(superClass), mClassId(classId), mKind(kind), mSerial(HostCore::Get().NextSerial())
{
}

Animatable::~Animatable() = default;

HostInterface* Animatable::GetInterface(unsigned long)
{
    return nullptr;
}

HostInterface* Animatable::GetInterface(const InterfaceId&)
{
    return nullptr;
}

CustomAttributeContainer* Animatable::GetCustAttribContainer()
{
    if (Dead("GetCustAttribContainer"))
        return nullptr;
    return mAttributes.get();
}

void Animatable::AllocCustAttribContainer()
{
    // A second call keeps the existing container, so pointers already handed out by
    // GetCustAttribContainer stay valid.
    if (Dead("AllocCustAttribContainer") || mAttributes)
        return;
    mAttributes = std::make_unique<CustomAttributeContainer>();
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("AllocCustAttribContainer %s", Describe().c_str());
}

void Animatable::SetAnimatableFlags(unsigned long bits)
{
    if (!Dead("SetAnimatableFlags"))
        mFlags |= bits;
}

void Animatable::ClearAnimatableFlags(unsigned long bits)
{
    if (!Dead("ClearAnimatableFlags"))
        mFlags &= ~bits;
}

void Animatable::DeleteThis()
{
    if (Dead("DeleteThis"))
        return;
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("DeleteThis %s", Describe().c_str());
    // OnDelete runs before the flag is set, so a subclass can still use its own guarded operations
    // there without recording a fault.
    OnDelete();
    mDeleted = true;
}

bool Animatable::DeadCall(const char* operation) const
{
    HostCore::Get().Fault(Format("%s through deleted %s", operation, Describe().c_str()));
    return true;
}

void Animatable::NotModelled(const char* operation) const
{
    HostCore::Get().Fault(Format("%s not modelled on %s", operation, Describe().c_str()));
}

std::string Animatable::Describe() const
{
    return Format("%s #%d", mKind, mSerial);
}
