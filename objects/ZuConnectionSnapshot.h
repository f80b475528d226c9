#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"
#include "objects/HdlZuObject.h"
#include "objects/ZuProperty.h"

class ZuPlug;

// What is kept of a property peer so that it can be made again on its
// owner once it is gone: its definition, with a name of its own. The label,
// the enum texts and the accessors are the old property's and are dropped.
struct ZuSavedProperty
{
    ZuPropertyFlags m_definition;
    ZuString m_name;
};

// One saved connection item of a plug.
struct ZuConnectionRecord
{
    // The peer as it was saved, for comparison only: it may have died since.
    ZuPlug* m_plug;
    unsigned char m_flags;
    HdlZuObject m_plugHandle;
    // The plug whose item this was.
    HdlZuObject m_ownHandle;
    // Owned by the snapshot; null unless the peer is a property.
    ZuSavedProperty* m_property;
    HdlZuObject m_propertyOwner;
    // Of a reference property; empty for the others.
    HdlZuObject m_referenceTarget;
};

// Saved connections of plugs (ZuPlug::SaveConnections), the source items
// first, then the destination items, each side in saving order. A plug's
// own snapshot dies with it.
class ZuConnectionSnapshot
{
public:
    ZuConnectionSnapshot() = default;
    ~ZuConnectionSnapshot();
    ZuConnectionSnapshot(const ZuConnectionSnapshot&) = delete;
    ZuConnectionSnapshot& operator=(const ZuConnectionSnapshot&) = delete;

    int GetSourceCount() const { return m_sources.GetCount(); }
    int GetDestinationCount() const { return m_destinations.GetCount(); }
    // For 0 <= index < count.
    const ZuConnectionRecord& GetSource(int index) const { return m_sources[index]; }
    const ZuConnectionRecord& GetDestination(int index) const { return m_destinations[index]; }
    // False while a restore walks the records.
    bool Clear();
    bool IsInUse() const { return m_inUse != 0; }

private:
    friend class ZuPlug;

    ZuArrayTemplate<ZuConnectionRecord>& Side(bool sources) { return sources ? m_sources : m_destinations; }

    ZuArrayTemplate<ZuConnectionRecord> m_sources{64};
    ZuArrayTemplate<ZuConnectionRecord> m_destinations{64};
    int m_inUse = 0;
};
