/*
 * Implements a light whose type and switches live in a property holder, while color, intensity,
 * cone angle and fog live both in holder properties and, once attached, in curves of the node's
 * takes. The setters of these four write the curve and then the property; the getters prefer the
 * curve and fall back on the property. Attaching and detaching add and remove the channels in a
 * take. Each light made also enters its create, copy and file name functions in a shared record,
 * through which scene code can handle lights by function pointer. The holder may be null, so each
 * access tests it.
 */
#include "rigging/ZuMoxLight.h"

#include "curves/ZuFCurve.h"
#include "objects/ZuDataType.h"
#include "rigging/ZuMoxAttributeChannels.h"
#include "scene/ZuMoxSceneKinds.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

using namespace ZuMoxAttributeChannels;

// Indexed by the ELightType value, so the order must follow that enum.
const char* const kLightTypeTexts[] = {"Point Light", "Infinite Light", "Spot Light"};
// Indexed by EAnimated. Each name serves three times: to find the data type, to name the property
// and to remove the channel from a take, so the spelling must agree with kChannels.
const char* const kAnimatedNames[ZuMoxLightProperties::eAnimatedCount] = {"Color", "Intensity", "Cone angle", "Fog"};

// The channels in the order they are made, with their defaults and colours.
const Spec kChannels[] = {
    {ZuMoxLightProperties::eColor, "Color", "X", 0, 1.0f, {1.0f, 0.0f, 0.0f}},
    {ZuMoxLightProperties::eColor, "Color", "Y", 1, 1.0f, {0.0f, 1.0f, 0.0f}},
    {ZuMoxLightProperties::eColor, "Color", "Z", 2, 1.0f, {0.0f, 0.0f, 1.0f}},
    {ZuMoxLightProperties::eIntensity, "Intensity", nullptr, 0, 100.0f, {0.97f, 0.91f, 0.11f}},
    {ZuMoxLightProperties::eConeAngle, "Cone angle", nullptr, 0, 45.0f, {0.82f, 0.10f, 0.71f}},
    {ZuMoxLightProperties::eFog, "Fog", nullptr, 0, 50.0f, {0.82f, 0.38f, 0.10f}},
};

// Entry i belongs to component i of a color: red, green, blue.
const Accessor kColorAccessors[3] = {&ZuMoxTakeNode::GetColorX, &ZuMoxTakeNode::GetColorY,
                                     &ZuMoxTakeNode::GetColorZ};

ZuMoxNodeAttribute* CreateLight(ZuMoxSdkManager* manager)
{
    return manager->CreateLight();
}

// Both casts are unchecked. The function is registered under eLight only, and both arguments must
// be lights.
void CopyLight(ZuMoxNodeAttribute* to, const ZuMoxNodeAttribute* from)
{
    static_cast<ZuMoxLight*>(to)->Copy(*static_cast<const ZuMoxLight*>(from));
}

// A clip connected to the light's node hands it its path.
void SetLightFileName(ZuMoxNodeAttribute* light, const char* name)
{
    static_cast<ZuMoxLight*>(light)->SetFileName(name);
}

// Written again by every light made: a test may have cleared the record.
void MakeKindKnown()
{
    ZuMoxSceneLaterKinds& kinds = GetSceneLaterKinds();
    kinds.mAttributes[ZuMoxNodeAttribute::eLight] = {&CreateLight, &CopyLight};
    kinds.mSetLightFileName = &SetLightFileName;
}

} // namespace

// The order of the declarations is the order in which the properties are listed and stored, so a
// new one in the middle would shift those behind it. The animated ones come last; one that cannot
// be made leaves a null in its slot.
ZuMoxLightProperties::ZuMoxLightProperties() : m_animated{}
{
    m_lightType.Declare("LightType", this, nullptr, nullptr);
    m_castLightOnObject.Declare("CastLightOnObject", this, nullptr, nullptr);
    m_drawVolumetricLight.Declare("DrawVolumetricLight", this, nullptr, nullptr);
    m_drawGroundProjection.Declare("DrawGroundProjection", this, nullptr, nullptr);
    m_drawFrontFacingVolumetricLight.Declare("DrawFrontFacingVolumetricLight", this, nullptr, nullptr);
    m_gobo.Declare("GoboProperty", this, ClassId(), 0);
    // One gobo, of a light holder.
    m_gobo.SetClassFilter(1, ClassId());
    m_lightType.SetType(ZuPropertyEnum);
    m_lightType.SetEnumTextCallback(&ZuMoxLightProperties::LightTypeText);
    for (int i = 0; i < eAnimatedCount; ++i)
        m_animated[i] = AddAnimatedProperty(kAnimatedNames[i]);
}

const char* ZuMoxLightProperties::LightTypeText(int value) const
{
    // Three texts answer for 0 to 2; a value of 3 or -1 gives null.
    return value >= 0 && value < int(sizeof kLightTypeTexts / sizeof kLightTypeTexts[0]) ? kLightTypeTexts[value]
                                                                                          : nullptr;
}

ZuProperty* ZuMoxLightProperties::AddAnimatedProperty(const char* name)
{
    // The property takes its type from the data type registered under the same name. An unknown
    // name makes no property and the caller gets null.
    ZuDataType* dataType = FindDataType(name);
    ZuProperty* property =
        dataType ? CreateDynamicProperty(name, DataTypeToPropertyType(dataType), dataType, true, false, nullptr, false)
                 : nullptr;
    if (property)
        property->SetStateFlag(ZuProperty::StateAnimated, true);
    return property;
}

// Fills in the starting values through the setters, which do nothing to a holder that could not be
// allocated. Color 1, intensity 100, cone angle 45 and fog 50 repeat the defaults in kChannels, so
// attaching a fresh light does not change its values; keep the two in step.
ZuMoxLight::ZuMoxLight(ZuMoxSdkManager* manager)
    : ZuMoxNodeAttribute(manager), m_holder(new (std::nothrow) ZuMoxLightProperties())
{
    MakeKindKnown();
    SetCastLightOnObject(true);
    SetLightType(ePoint);
    SetDefaultColor(ZugeRGBVector(1.0, 1.0, 1.0, 1.0));
    SetDefaultIntensity(100.0);
    SetDefaultConeAngle(45.0);
    SetDefaultFog(50.0);
    SetDrawGroundProjection(true);
    SetDrawVolumetricLight(true);
    SetDrawFrontFacingVolumetricLight(false);
    SetFileName("");
}

ZuMoxLight::~ZuMoxLight()
{
    // The holder's destructor is protected, so it goes through Destroy and not through delete.
    if (m_holder)
        m_holder->Destroy();
}

void ZuMoxLight::AddTakeChannels(ZuMoxTakeNode* take)
{
    ZuMoxNodeAttribute::AddTakeChannels(take);
    // The base class adds its channels first. Without a holder the light's channels are given no
    // properties to bind to.
    AddAll(*this, take, kChannels, int(sizeof kChannels / sizeof kChannels[0]),
           m_holder ? m_holder->m_animated : nullptr);
}

void ZuMoxLight::RemoveTakeChannels(ZuMoxTakeNode* take)
{
    // Four names are enough for the six entries of kChannels, because X, Y and Z sit below Color.
    // The base class comes last, the reverse of the order in AddTakeChannels.
    for (const char* name : kAnimatedNames)
        RemoveNamed(take, name);
    ZuMoxNodeAttribute::RemoveTakeChannels(take);
}

void ZuMoxLight::FillPropertyList(ZuArrayTemplate<ZuProperty*>& list)
{
    AppendProperties(m_holder, list);
}

ZuString ZuMoxLight::GetTypeName() const
{
    return ZuString("Light");
}

ZuStringList ZuMoxLight::GetTypeNames() const
{
    return MakeTypeNames({"Light"});
}

void ZuMoxLight::SetLightType(ELightType type)
{
    if (m_holder)
        m_holder->m_lightType.SetSilently(type);
}

ZuMoxLight::ELightType ZuMoxLight::GetLightType() const
{
    // Without a holder the answer is the type a new light starts with.
    return m_holder ? m_holder->m_lightType.GetCache() : ePoint;
}

void ZuMoxLight::SetCastLightOnObject(bool cast)
{
    if (m_holder)
        m_holder->m_castLightOnObject.SetSilently(cast);
}

bool ZuMoxLight::GetCastLightOnObject() const
{
    return m_holder && m_holder->m_castLightOnObject.GetCache();
}

void ZuMoxLight::SetDrawVolumetricLight(bool draw)
{
    if (m_holder)
        m_holder->m_drawVolumetricLight.SetSilently(draw);
}

bool ZuMoxLight::GetDrawVolumetricLight() const
{
    return m_holder && m_holder->m_drawVolumetricLight.GetCache();
}

void ZuMoxLight::SetDrawGroundProjection(bool draw)
{
    if (m_holder)
        m_holder->m_drawGroundProjection.SetSilently(draw);
}

bool ZuMoxLight::GetDrawGroundProjection() const
{
    return m_holder && m_holder->m_drawGroundProjection.GetCache();
}

void ZuMoxLight::SetDrawFrontFacingVolumetricLight(bool draw)
{
    if (m_holder)
        m_holder->m_drawFrontFacingVolumetricLight.SetSilently(draw);
}

bool ZuMoxLight::GetDrawFrontFacingVolumetricLight() const
{
    return m_holder && m_holder->m_drawFrontFacingVolumetricLight.GetCache();
}

bool ZuMoxLight::SetFileName(const char* name)
{
    // Null is stored as an empty name, and GetFileName turns an empty name back into null.
    m_fileName = name ? name : "";
    return true;
}

const char* ZuMoxLight::GetFileName() const
{
    // The text belongs to m_fileName, so a caller should not keep the pointer across a change of
    // the name.
    return m_fileName.IsEmpty() ? nullptr : m_fileName.Buffer();
}

ZuProperty* ZuMoxLight::Animated(int which) const
{
    // The index is used as it comes and must be an EAnimated value below eAnimatedCount.
    return m_holder ? m_holder->m_animated[which] : nullptr;
}

void ZuMoxLight::WriteDefault(int which, Accessor channel, double value)
{
    // A detached light has no curve, and then the property alone carries the value until it is
    // read again.
    ZuMoxAttributeChannels::WriteDefault(DefaultCurve(*this, channel), value);
    if (ZuProperty* property = Animated(which))
        property->SetDouble(value);
}

void ZuMoxLight::SetDefaultColor(const ZugeRGBVector& color)
{
    // The curves hold red, green and blue only. Alpha has no curve and goes into the property with
    // the other three.
    for (int i = 0; i < 3; ++i)
        ZuMoxAttributeChannels::WriteDefault(DefaultCurve(*this, kColorAccessors[i]), color[i]);
    if (ZuProperty* property = Animated(ZuMoxLightProperties::eColor)) {
        const double values[4] = {color[0], color[1], color[2], color[3]};
        property->SetDoubleArray(values);
    }
}

ZugeRGBVector& ZuMoxLight::GetDefaultColor(ZugeRGBVector& color) const
{
    // Each component is settled in three steps: white to start with, then the property's value if
    // there is one, then the curve's value if there is a curve. A detached light with 0.2, 0.4,
    // 0.6 in its property therefore answers exactly these. The fourth stored value only gives
    // GetDefaultColor room for the property's four doubles.
    double stored[4] = {1.0, 1.0, 1.0, 1.0};
    if (ZuProperty* property = Animated(ZuMoxLightProperties::eColor))
        property->GetDoubleArray(stored);
    for (int i = 0; i < 3; ++i)
        color[i] = ValueOr(DefaultCurve(*this, kColorAccessors[i]), stored[i]);
    return color;
}

void ZuMoxLight::SetDefaultIntensity(double intensity)
{
    WriteDefault(ZuMoxLightProperties::eIntensity, &ZuMoxTakeNode::GetIntensity, intensity);
}

double ZuMoxLight::GetDefaultIntensity() const
{
    // Reads the curve of take 0 first and the property only where that curve is missing, like the
    // two getters below.
    return ReadDefault(*this, &ZuMoxTakeNode::GetIntensity, Animated(ZuMoxLightProperties::eIntensity));
}

void ZuMoxLight::SetDefaultConeAngle(double angle)
{
    WriteDefault(ZuMoxLightProperties::eConeAngle, &ZuMoxTakeNode::GetConeAngle, angle);
}

double ZuMoxLight::GetDefaultConeAngle() const
{
    return ReadDefault(*this, &ZuMoxTakeNode::GetConeAngle, Animated(ZuMoxLightProperties::eConeAngle));
}

void ZuMoxLight::SetDefaultFog(double fog)
{
    WriteDefault(ZuMoxLightProperties::eFog, &ZuMoxTakeNode::GetFog, fog);
}

double ZuMoxLight::GetDefaultFog() const
{
    return ReadDefault(*this, &ZuMoxTakeNode::GetFog, Animated(ZuMoxLightProperties::eFog));
}

// Goes through getters and setters, so a holder missing on either side does no harm: a source
// without one hands over the getters' fallback values. The gobo connections are not carried over,
// only the file name.
ZuMoxLight& ZuMoxLight::Copy(const ZuMoxLight& other)
{
    if (&other == this)
        return *this;
    SetLightType(other.GetLightType());
    SetCastLightOnObject(other.GetCastLightOnObject());
    m_fileName = other.m_fileName;
    SetDrawGroundProjection(other.GetDrawGroundProjection());
    SetDrawVolumetricLight(other.GetDrawVolumetricLight());
    SetDrawFrontFacingVolumetricLight(other.GetDrawFrontFacingVolumetricLight());
    return *this;
}

} // namespace moxsdk_2005_08_beta1
