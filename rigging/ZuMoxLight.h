#pragma once

#include "base/ZuString.h"
#include "base/ZugeRGBVector.h"
#include "objects/ZuObject.h"
#include "objects/ZuPropertyTemplate.h"
#include "scene/ZuMoxNodeAttribute.h"
#include "scene/ZuMoxNodeProperties.h"

class ZuFCurve;

namespace moxsdk_2005_08_beta1 {

class ZuMoxLightProperties;

// A light: its type and drawing switches, a gobo list and file, and four
// animatable values that, while attached, are channels of every take of
// its node, bound to the properties in the takes named "Default".
class ZuMoxLight : public ZuMoxNodeAttribute
{
public:
    enum ELightType : int
    {
        ePoint = 0,
        eInfinite = 1,
        eSpot = 2,
    };

    explicit ZuMoxLight(ZuMoxSdkManager* manager);
    ~ZuMoxLight() override;

    int GetAttributeType() const override { return eLight; }
    // "Color" with "X", "Y", "Z", "Intensity", "Cone angle" and "Fog" below
    // the take's root, found or added, with their defaults: attaching
    // resets the four values.
    void AddTakeChannels(ZuMoxTakeNode* take) override;
    void RemoveTakeChannels(ZuMoxTakeNode* take) override;
    void FillPropertyList(ZuArrayTemplate<ZuProperty*>& list) override;
    ZuString GetTypeName() const override;
    ZuStringList GetTypeNames() const override;

    // Stored as given.
    void SetLightType(ELightType type);
    ELightType GetLightType() const;
    void SetCastLightOnObject(bool cast);
    bool GetCastLightOnObject() const;
    void SetDrawVolumetricLight(bool draw);
    bool GetDrawVolumetricLight() const;
    void SetDrawGroundProjection(bool draw);
    bool GetDrawGroundProjection() const;
    void SetDrawFrontFacingVolumetricLight(bool draw);
    bool GetDrawFrontFacingVolumetricLight() const;

    // The gobo's file name; the getter answers null while it is empty.
    bool SetFileName(const char* name);
    const char* GetFileName() const;

    // The setters write take 0's curves that exist, then the property; the
    // getters read take 0's curves, or the property where there is no curve
    // (a detached light, or a take 0 that lost the channel).
    void SetDefaultColor(const ZugeRGBVector& color);
    // Alpha is left as it was.
    ZugeRGBVector& GetDefaultColor(ZugeRGBVector& color) const;
    void SetDefaultIntensity(double intensity);
    double GetDefaultIntensity() const;
    void SetDefaultConeAngle(double angle);
    double GetDefaultConeAngle() const;
    void SetDefaultFog(double fog);
    double GetDefaultFog() const;

    // Null only when memory ran out at construction.
    ZuMoxLightProperties* GetProperties() const { return m_holder; }

    // The type, the switches and the gobo file name; not the four values.
    ZuMoxLight& Copy(const ZuMoxLight& other);

private:
    // The holder's animatable property; writes take 0's curve of it, then it.
    ZuProperty* Animated(int which) const;
    void WriteDefault(int which, ZuFCurve* (ZuMoxTakeNode::*channel)(), double value);

    ZuMoxLightProperties* m_holder;
    ZuString m_fileName;
};

// The properties of a light, in the order of its lists and file blocks:
// six members, then the four animatable ones made by data-type name.
class ZuMoxLightProperties : public ZuObject
{
public:
    ZU_CLASS(ZuMoxLightProperties, ZuObject)

    enum EAnimated : int
    {
        eColor = 0,
        eIntensity = 1,
        eConeAngle = 2,
        eFog = 3,
        eAnimatedCount = 4,
    };

    ZuMoxLightProperties();

    // "Point Light", "Infinite Light", "Spot Light"; null past the last.
    const char* LightTypeText(int value) const;
    // A dynamic property named after its data type, animatable; null when
    // the data type is unknown or the object model refused it.
    ZuProperty* AddAnimatedProperty(const char* name);

    ZuPropertyTemplate<ZuMoxLight::ELightType> m_lightType;
    ZuPropertyTemplate<bool> m_castLightOnObject;
    ZuPropertyTemplate<bool> m_drawVolumetricLight;
    ZuPropertyTemplate<bool> m_drawGroundProjection;
    ZuPropertyTemplate<bool> m_drawFrontFacingVolumetricLight;
    ZuMoxMemberObjectList m_gobo;
    ZuProperty* m_animated[eAnimatedCount];

protected:
    ~ZuMoxLightProperties() override = default;
};

} // namespace moxsdk_2005_08_beta1
