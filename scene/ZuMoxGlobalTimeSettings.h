#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuError.h"
#include "base/ZuString.h"
#include "base/ZuTime.h"

namespace moxsdk_2005_08_beta1 {

// A named time of the scene's time line.
struct ZuMoxTimeMarker
{
    ZuString mName;
    ZuTime mTime;
    bool mLoop = false;
};

// The scene's time mode and protocol, frame snapping and time markers.
// Copies are deep.
class ZuMoxGlobalTimeSettings
{
public:
    enum EError : int
    {
        eIndexOutOfRange = 0,
        eErrorCount = 1,
    };

    ZuMoxGlobalTimeSettings();
    ZuMoxGlobalTimeSettings(const ZuMoxGlobalTimeSettings& other);
    ZuMoxGlobalTimeSettings& operator=(const ZuMoxGlobalTimeSettings& other);
    ~ZuMoxGlobalTimeSettings();

    void SetTimeMode(int mode) { m_timeMode = mode; }
    // Mode 0 stands for the process-wide mode, or 30 frames a second (6)
    // when that is 0 too.
    int GetTimeMode() const;
    void SetTimeProtocol(int protocol) { m_timeProtocol = protocol; }
    // Protocol 2 stands for the process-wide protocol, or frames (1) when
    // that is 2 too.
    int GetTimeProtocol() const;
    void SetSnapOnFrames(int snap) { m_snapOnFrames = snap; }
    int GetSnapOnFrames() const { return m_snapOnFrames; }
    void SetSnapOnFramesFlag(bool snap) { m_snapOnFrames = snap ? 1 : 0; }
    bool GetSnapOnFramesFlag() const { return m_snapOnFrames != 0; }

    // Appends a copy; false when memory ran out.
    bool AddTimeMarker(const ZuMoxTimeMarker& marker);
    int GetTimeMarkerCount() const { return m_markers.GetCount(); }
    // Null with code 0 outside 0 to count - 1.
    ZuMoxTimeMarker* GetTimeMarker(int index);
    // The current marker becomes -1.
    void RemoveAllTimeMarkers();
    // False with code 0 outside 0 to count - 1, and nothing changed.
    bool SetCurrentTimeMarker(int index);
    int GetCurrentTimeMarker() const { return m_currentMarker; }

    void Reset();

    ZuError& GetError() { return m_error; }
    int GetErrorCode() const { return m_error.GetCode(); }
    const char* GetErrorText() const { return m_error.GetText(); }

private:
    int m_timeMode;
    int m_timeProtocol;
    int m_snapOnFrames;
    ZuArrayTemplate<ZuMoxTimeMarker*> m_markers;
    int m_currentMarker;
    ZuError m_error;
};

} // namespace moxsdk_2005_08_beta1
