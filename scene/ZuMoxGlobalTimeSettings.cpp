/*
 * Keeps the scene's time mode, protocol and frame snapping, and a list of markers it owns, with an
 * index for the current one. Mode and protocol are stored as set and resolved against the
 * process-wide values only when read, so a later change of those shows through. Emptying the list
 * also resets the current index to -1, so assignment empties, refills and sets the index last.
 */
#include "scene/ZuMoxGlobalTimeSettings.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

const char* const kErrorTexts[ZuMoxGlobalTimeSettings::eErrorCount] = {"Index out of range."};

} // namespace

ZuMoxGlobalTimeSettings::ZuMoxGlobalTimeSettings()
    : m_timeMode(6), m_timeProtocol(1), m_snapOnFrames(0), m_markers(16), m_currentMarker(-1),
      m_error(kErrorTexts, eErrorCount)
{
}

ZuMoxGlobalTimeSettings::ZuMoxGlobalTimeSettings(const ZuMoxGlobalTimeSettings& other) : ZuMoxGlobalTimeSettings()
{
    *this = other;
}

ZuMoxGlobalTimeSettings::~ZuMoxGlobalTimeSettings()
{
    RemoveAllTimeMarkers();
}

ZuMoxGlobalTimeSettings& ZuMoxGlobalTimeSettings::operator=(const ZuMoxGlobalTimeSettings& other)
{
    if (&other == this)
        return *this;
    // The stored values are copied, not what the getters give, so a mode of 0 or a protocol of 2
    // goes on following the process-wide setting in the copy.
    m_timeMode = other.m_timeMode;
    m_timeProtocol = other.m_timeProtocol;
    m_snapOnFrames = other.m_snapOnFrames;
    RemoveAllTimeMarkers();
    for (int i = 0; i < other.m_markers.GetCount(); ++i)
        AddTimeMarker(*other.m_markers[i]);
    // The index stays within the markers a short copy holds.
    m_currentMarker = other.m_currentMarker < GetTimeMarkerCount() ? other.m_currentMarker : -1;
    return *this;
}

int ZuMoxGlobalTimeSettings::GetTimeMode() const
{
    if (m_timeMode != 0)
        return m_timeMode;
    int global = ZuTime::GetGlobalTimeMode();
    return global != 0 ? global : 6;
}

int ZuMoxGlobalTimeSettings::GetTimeProtocol() const
{
    if (m_timeProtocol != 2)
        return m_timeProtocol;
    int global = ZuTime::GetGlobalTimeProtocol();
    return global != 2 ? global : 1;
}

bool ZuMoxGlobalTimeSettings::AddTimeMarker(const ZuMoxTimeMarker& marker)
{
    auto* copy = new (std::nothrow) ZuMoxTimeMarker(marker);
    if (!copy)
        return false;
    // The list holds just the pointer, so a marker it has no room for must be deleted here or it
    // would leak.
    if (m_markers.Add(copy) < 0) {
        delete copy;
        return false;
    }
    return true;
}

ZuMoxTimeMarker* ZuMoxGlobalTimeSettings::GetTimeMarker(int index)
{
    if (!m_markers.IsValidIndex(index)) {
        m_error.SetCode(eIndexOutOfRange);
        return nullptr;
    }
    return m_markers[index];
}

void ZuMoxGlobalTimeSettings::RemoveAllTimeMarkers()
{
    // The array's elements are plain pointers; clearing it alone would not free the markers.
    for (int i = 0; i < m_markers.GetCount(); ++i)
        delete m_markers[i];
    m_markers.Clear();
    m_currentMarker = -1;
}

bool ZuMoxGlobalTimeSettings::SetCurrentTimeMarker(int index)
{
    if (!m_markers.IsValidIndex(index)) {
        m_error.SetCode(eIndexOutOfRange);
        return false;
    }
    m_currentMarker = index;
    return true;
}

void ZuMoxGlobalTimeSettings::Reset()
{
    m_timeMode = 6;
    m_timeProtocol = 1;
    m_snapOnFrames = 0;
    RemoveAllTimeMarkers();
}

} // namespace moxsdk_2005_08_beta1
