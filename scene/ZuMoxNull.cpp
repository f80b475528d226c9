/*
 * Keeps a null's display size in a separately allocated property holder, with a flag beside it
 * that tells a size that was set from the default. The holder may be absent, so the methods that
 * use its size test for it first.
 */
#include "scene/ZuMoxNull.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

ZuMoxNullProperties::ZuMoxNullProperties()
{
    m_size.Declare("Size", this, nullptr, nullptr);
    m_size.Set(ZuMoxNull::GetDefaultSize());
}

ZuMoxNull::ZuMoxNull(ZuMoxSdkManager* manager)
    : ZuMoxNodeAttribute(manager), m_holder(new (std::nothrow) ZuMoxNullProperties()), m_sizeSet(false)
{
}

ZuMoxNull::~ZuMoxNull()
{
    // The holder's destructor is protected, so it is ended through Destroy rather than delete.
    if (m_holder)
        m_holder->Destroy();
}

void ZuMoxNull::FillPropertyList(ZuArrayTemplate<ZuProperty*>& list)
{
    AppendProperties(m_holder, list);
}

ZuString ZuMoxNull::GetTypeName() const
{
    return ZuString("Null");
}

ZuStringList ZuMoxNull::GetTypeNames() const
{
    return MakeTypeNames({"Null"});
}

void ZuMoxNull::SetSize(double size)
{
    if (m_holder)
        m_holder->m_size.Set(size);
    m_sizeSet = true;
}

double ZuMoxNull::GetSize() const
{
    return m_holder ? m_holder->m_size.Get() : GetDefaultSize();
}

void ZuMoxNull::Reset()
{
    if (m_holder)
        m_holder->m_size.Set(GetDefaultSize());
    m_sizeSet = false;
}

ZuMoxNull& ZuMoxNull::operator=(const ZuMoxNull& other)
{
    // Without this test, Reset would overwrite the size before it is read from the same object.
    if (&other == this)
        return *this;
    Reset();
    if (m_holder)
        m_holder->m_size.Set(other.GetSize());
    // Copied after Reset, which clears the mark.
    m_sizeSet = other.m_sizeSet;
    return *this;
}

} // namespace moxsdk_2005_08_beta1
