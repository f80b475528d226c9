/*
 * Decides which peers a filter lets through and whether two filters test for the same thing; the
 * base accepts nothing and matches no filter, itself included.
 */
#include "objects/ZuPlugFilter.h"

#include <new>

bool ZuPlugFilter::Accept(ZuPlug*) const
{
    return false;
}

bool ZuPlugFilter::IsSameFilter(const ZuPlugFilter*) const
{
    return false;
}

bool ZuClassIdFilter::Accept(ZuPlug* object) const
{
    return m_acceptedId == -1 || (object && object->IsA(m_acceptedId));
}

bool ZuClassIdFilter::IsSameFilter(const ZuPlugFilter* other) const
{
    // The class test comes first because the cast is valid only for a ZuClassIdFilter.
    return other && other->IsA(ClassId()) && static_cast<const ZuClassIdFilter*>(other)->m_acceptedId == m_acceptedId;
}

ZuClassIdFilter* CreateClassIdFilter(int classId)
{
    return new (std::nothrow) ZuClassIdFilter(classId);
}
