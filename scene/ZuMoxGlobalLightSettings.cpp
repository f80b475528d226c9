/*
 * Stores ambient light, fog and shadow planes, and keeps the fog range and shadow intensity within
 * bounds as they are set. Reset supplies the start values, so the constructor goes through it, and
 * a copy is first built as a default object and then assigned. The two fog setters clamp against
 * each other's stored value, so the order of calls matters when both ends move.
 */
#include "scene/ZuMoxGlobalLightSettings.h"

namespace moxsdk_2005_08_beta1 {

namespace {

const char* const kErrorTexts[ZuMoxGlobalLightSettings::eErrorCount] = {"Index out of range."};

} // namespace

ZuMoxGlobalLightSettings::ZuMoxGlobalLightSettings() : m_shadowPlanes(16), m_error(kErrorTexts, eErrorCount)
{
    Reset();
}

ZuMoxGlobalLightSettings::ZuMoxGlobalLightSettings(const ZuMoxGlobalLightSettings& other)
    : ZuMoxGlobalLightSettings()
{
    *this = other;
}

ZuMoxGlobalLightSettings& ZuMoxGlobalLightSettings::operator=(const ZuMoxGlobalLightSettings& other)
{
    if (&other == this)
        return *this;
    m_ambientColor = other.m_ambientColor;
    m_fogEnable = other.m_fogEnable;
    m_fogColor = other.m_fogColor;
    m_fogMode = other.m_fogMode;
    m_fogStart = other.m_fogStart;
    m_fogEnd = other.m_fogEnd;
    m_fogDensity = other.m_fogDensity;
    m_shadowEnable = other.m_shadowEnable;
    m_shadowIntensity = other.m_shadowIntensity;
    // A copy that finds no memory leaves this one's planes as they were.
    m_shadowPlanes = other.m_shadowPlanes;
    return *this;
}

void ZuMoxGlobalLightSettings::SetFogStart(double start)
{
    // From the start range of 0.3 to 1000, a start of 2000 is stored as 1000; to reach 2000 to
    // 3000, set the end first.
    if (start > m_fogEnd)
        start = m_fogEnd;
    // NaN takes the lower bound, as in every clamp here.
    m_fogStart = start > 0.0 ? start : 0.0;
}

void ZuMoxGlobalLightSettings::SetFogEnd(double end)
{
    // The comparison is false for NaN, which therefore takes the fog start.
    m_fogEnd = end >= m_fogStart ? end : m_fogStart;
}

void ZuMoxGlobalLightSettings::SetShadowIntensity(double intensity)
{
    m_shadowIntensity = intensity > 0.0 ? (intensity > 300.0 ? 300.0 : intensity) : 0.0;
}

bool ZuMoxGlobalLightSettings::AddShadowPlane(const ZuMoxShadowPlane& plane)
{
    return m_shadowPlanes.Add(plane) >= 0;
}

ZuMoxShadowPlane* ZuMoxGlobalLightSettings::GetShadowPlane(int index)
{
    if (!m_shadowPlanes.IsValidIndex(index)) {
        m_error.SetCode(eIndexOutOfRange);
        return nullptr;
    }
    // This is the stored element itself, so writes through the pointer change the settings.
    return &m_shadowPlanes[index];
}

void ZuMoxGlobalLightSettings::Reset()
{
    m_ambientColor = ZugeRGBVector(0.4, 0.4, 0.4, 0.0);
    m_fogEnable = false;
    m_fogColor = ZugeRGBVector(1.0, 1.0, 1.0, 0.0);
    m_fogMode = 0;
    // Written directly, since SetFogStart would compare with an m_fogEnd that has no value yet
    // during construction.
    m_fogStart = 0.3;
    m_fogEnd = 1000.0;
    m_fogDensity = 0.002;
    m_shadowEnable = false;
    m_shadowIntensity = 0.0;
    RemoveAllShadowPlanes();
}

} // namespace moxsdk_2005_08_beta1
