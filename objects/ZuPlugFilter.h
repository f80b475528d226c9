#pragma once

#include "objects/ZuPlug.h"

// An accept test for the peers of a plug. Filters are plugs themselves, so
// each one counts as a live plug.
class ZuPlugFilter : public ZuPlug
{
public:
    ZU_CLASS(ZuPlugFilter, ZuPlug)

    virtual bool Accept(ZuPlug* object) const;
    virtual bool IsSameFilter(const ZuPlugFilter* other) const;
};

// Accepts the plugs of one class and its subclasses; id -1 accepts every
// plug, even a null one.
class ZuClassIdFilter : public ZuPlugFilter
{
public:
    explicit ZuClassIdFilter(int classId) : m_acceptedId(classId) {}

    ZU_CLASS(ZuClassIdFilter, ZuPlugFilter)

    bool Accept(ZuPlug* object) const override;
    bool IsSameFilter(const ZuPlugFilter* other) const override;
    int GetAcceptedId() const { return m_acceptedId; }

private:
    int m_acceptedId;
};

// Null when the heap refuses.
ZuClassIdFilter* CreateClassIdFilter(int classId);
