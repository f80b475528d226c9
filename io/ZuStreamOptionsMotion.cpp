/*
 * Holds what a motion-capture read or write needs to know: start, frame count, rate, numbered
 * options and an attached object. Time mode and frame rate are set together, and mode 0 means that
 * the rate alone counts, which GetFramePeriod relies on. The attached object is either owned or
 * borrowed; Reset, CopyFrom, SetAttachedObject and the destructor all let go of it through
 * ReleaseAttachedObject.
 */
#include "io/ZuStreamOptionsMotion.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// The position is the option number: "Translation" is 0 and "RenameDuplicateNames" 17. Dropping a
// line without lowering OptionCount would leave a null pointer at the end for GetOptionName to
// pick up.
const char* const OptionNames[ZuStreamOptionsMotion::OptionCount] = {
    "Translation",
    "Rotation",
    "Scaling",
    "UnusedSegments",
    "ImportAsOpticalSegments",
    "ImportExactZeroAsOccluded",
    "ImportSetOccludedToLastValidPosition",
    "ImportActorPrefix",
    "ImportCreateReferenceNode",
    "ImportDummyNodes",
    "ImportLimits",
    "ExportGapsAsValidData",
    "ExportC3DRealFormat",
    "ExportFromGlobalPosition",
    "ExportRequireSingleRootNode",
    "ExportFrameRate",
    "ExportFrameRange",
    "RenameDuplicateNames",
};

constexpr double ModeRateTolerance = 0.001;

bool InRange(int index)
{
    return index >= 0 && index < ZuStreamOptionsMotion::OptionCount;
}

}  // namespace

ZuStreamOptionsMotion::ZuStreamOptionsMotion()
    : m_text(""), m_frameCount(0), m_timeMode(0), m_frameRate(0.0), m_attached(nullptr), m_ownsAttached(false),
      m_options()
{
    ZuStreamOptionsMotion::Reset();
}

ZuStreamOptionsMotion::~ZuStreamOptionsMotion()
{
    ReleaseAttachedObject();
}

ZuStreamOptionsMotion* ZuStreamOptionsMotion::Create()
{
    return new (std::nothrow) ZuStreamOptionsMotion;
}

void ZuStreamOptionsMotion::ReleaseAttachedObject()
{
    // Both members are cleared before Destroy runs, so anything that looks at this object
    // meanwhile finds no pointer to a dying one. A borrowed object is merely forgotten.
    ZuObject* attached = m_attached;
    bool owned = m_ownsAttached;
    m_attached = nullptr;
    m_ownsAttached = false;
    if (attached && owned)
        attached->Destroy();
}

void ZuStreamOptionsMotion::Reset()
{
    ZuStreamOptions::Reset();
    m_text = "";
    m_start = ZuTime();
    m_frameCount = 0;
    m_timeMode = ZuTime::GetGlobalTimeMode();
    // Reads the mode set just above, so the two lines must keep their order.
    m_frameRate = ZuTime::GetFrameRate(m_timeMode);
    ReleaseAttachedObject();
    for (int& option : m_options)
        option = -1;
}

void ZuStreamOptionsMotion::CopyFrom(const ZuStreamOptionsMotion& other)
{
    if (&other == this)
        return;
    CopyCallbacks(other);
    m_text = other.m_text;
    m_start = other.m_start;
    m_frameCount = other.m_frameCount;
    m_timeMode = other.m_timeMode;
    m_frameRate = other.m_frameRate;
    // The object held already keeps its ownership; any other is only shared.
    if (other.m_attached != m_attached) {
        // Leaves m_ownsAttached false, which makes the pointer taken next a loan: its owner must
        // keep the object alive while this one uses it.
        ReleaseAttachedObject();
        m_attached = other.m_attached;
    }
    for (int i = 0; i < OptionCount; ++i)
        m_options[i] = other.m_options[i];
}

// The mode wins when both are given. With mode 0 and a rate of 40 that matches no mode, the mode
// stays 0 and the rate 40, and GetFramePeriod then gives 1 / 40 = 0.025 seconds.
void ZuStreamOptionsMotion::SetFrameRate(int timeMode, double rate)
{
    if (timeMode != 0) {
        m_timeMode = timeMode;
        m_frameRate = ZuTime::GetFrameRate(timeMode);
    } else if (rate != 0.0) {
        m_timeMode = ZuTime::GetTimeModeFromFrameRate(rate, ModeRateTolerance);
        m_frameRate = rate;
    } else {
        m_timeMode = ZuTime::GetGlobalTimeMode();
        m_frameRate = ZuTime::GetFrameRate(m_timeMode);
    }
}

ZuTime ZuStreamOptionsMotion::GetFramePeriod() const
{
    // Returned as constructed when mode and rate are both 0, which also avoids a division by zero.
    ZuTime period;
    if (m_timeMode != 0)
        period.SetFromTimecode(0, 0, 0, 1, 0, m_timeMode);
    else if (m_frameRate != 0.0)
        period.SetFromSeconds(1.0 / m_frameRate);
    return period;
}

void ZuStreamOptionsMotion::SetAttachedObject(ZuObject* object, bool owned)
{
    if (object == m_attached)
        return;
    ReleaseAttachedObject();
    m_attached = object;
    // A null object is never marked as owned, whatever the caller passes.
    m_ownsAttached = object && owned;
}

int ZuStreamOptionsMotion::SetOption(int index, int value)
{
    if (InRange(index))
        m_options[index] = value;
    return index;
}

int ZuStreamOptionsMotion::GetOption(int index) const
{
    return InRange(index) ? m_options[index] : -1;
}

ZuString ZuStreamOptionsMotion::GetOptionName(int index)
{
    return ZuString(InRange(index) ? OptionNames[index] : "");
}

}  // namespace moxsdk_2005_08_beta1
