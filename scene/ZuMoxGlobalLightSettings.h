#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuError.h"
#include "base/ZugeRGBVector.h"
#include "base/ZugeTVector.h"

namespace moxsdk_2005_08_beta1 {

// A plane shadows fall on.
struct ZuMoxShadowPlane
{
    bool mEnable = true;
    ZugeTVector mOrigin = ZugeTVector(0.0, 0.0, 0.0);
    ZugeTVector mNormal = ZugeTVector(0.0, 1.0, 0.0);
};

// The scene's ambient light, fog and shadow planes. Copies are deep.
class ZuMoxGlobalLightSettings
{
public:
    enum EError : int
    {
        eIndexOutOfRange = 0,
        eErrorCount = 1,
    };

    ZuMoxGlobalLightSettings();
    ZuMoxGlobalLightSettings(const ZuMoxGlobalLightSettings& other);
    ZuMoxGlobalLightSettings& operator=(const ZuMoxGlobalLightSettings& other);
    ~ZuMoxGlobalLightSettings() = default;

    // Colours are clamped to [0, 1] as they are stored.
    void SetAmbientColor(const ZugeRGBVector& color) { m_ambientColor = color; }
    ZugeRGBVector GetAmbientColor() const { return m_ambientColor; }
    void SetFogEnable(bool enable) { m_fogEnable = enable; }
    bool GetFogEnable() const { return m_fogEnable; }
    void SetFogColor(const ZugeRGBVector& color) { m_fogColor = color; }
    ZugeRGBVector GetFogColor() const { return m_fogColor; }
    void SetFogMode(int mode) { m_fogMode = mode; }
    int GetFogMode() const { return m_fogMode; }
    // At most the fog end and at least 0.
    void SetFogStart(double start);
    double GetFogStart() const { return m_fogStart; }
    // At least the fog start.
    void SetFogEnd(double end);
    double GetFogEnd() const { return m_fogEnd; }
    void SetFogDensity(double density) { m_fogDensity = density; }
    double GetFogDensity() const { return m_fogDensity; }
    void SetShadowEnable(bool enable) { m_shadowEnable = enable; }
    bool GetShadowEnable() const { return m_shadowEnable; }
    // Clamped to [0, 300].
    void SetShadowIntensity(double intensity);
    double GetShadowIntensity() const { return m_shadowIntensity; }

    // Appends a copy; false when memory ran out.
    bool AddShadowPlane(const ZuMoxShadowPlane& plane);
    int GetShadowPlaneCount() const { return m_shadowPlanes.GetCount(); }
    // The stored plane; null with code 0 outside 0 to count - 1.
    ZuMoxShadowPlane* GetShadowPlane(int index);
    void RemoveAllShadowPlanes() { m_shadowPlanes.Clear(); }

    void Reset();

    ZuError& GetError() { return m_error; }
    int GetErrorCode() const { return m_error.GetCode(); }
    const char* GetErrorText() const { return m_error.GetText(); }

private:
    ZugeRGBVector m_ambientColor;
    bool m_fogEnable;
    ZugeRGBVector m_fogColor;
    int m_fogMode;
    double m_fogStart;
    double m_fogEnd;
    double m_fogDensity;
    bool m_shadowEnable;
    double m_shadowIntensity;
    ZuArrayTemplate<ZuMoxShadowPlane> m_shadowPlanes;
    ZuError m_error;
};

} // namespace moxsdk_2005_08_beta1
