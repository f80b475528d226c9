/*
 * Keeps a material's seven channels in two places, as properties on a holder object and as curves
 * in its takes, and reaches both through one channel number. The constructor makes the holder with
 * its default values and then the default take, whose curves start from those values. Setters and
 * getters afterwards go through the shared channel helpers, passing the channel's name, a
 * component and the matching property. The holder has to exist before any take is filled, and it
 * is let go after the takes are released.
 */
#include "geometry/ZuMoxMaterial.h"

#include "curves/ZuFCurveNode.h"
#include "geometry/ZuMoxAppearanceKit.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>

namespace moxsdk_2005_08_beta1 {

namespace {

const char* const kErrorTexts[] = {"Take node error"};

// By EChannel.
const char* const kChannelNames[] = {"Emissive", "Ambient", "Diffuse", "Specular", "Opacity", "Reflectivity",
                                     "Shininess"};
// Channel numbers below this are colours, the rest single numbers, so the colours must stay first
// in the enum, in the name table and in PropertyOf.
constexpr int kColorChannels = 4;

// A shininess of 0.5 is written as 64 and read back as 64 / 128 = 0.5.
constexpr double kShininessScale = 128.0;

} // namespace

// The values set here become the first take's curve defaults, because InitTakeNode reads them back
// from the properties.
ZuMoxMaterialProperties::ZuMoxMaterialProperties(ZuMoxMaterial* owner) : ZuMoxAppearanceHolderTemplate(owner)
{
    m_emissive.Declare("Emissive", this, nullptr, nullptr);
    m_ambient.Declare("Ambient", this, nullptr, nullptr);
    m_diffuse.Declare("Diffuse", this, nullptr, nullptr);
    m_specular.Declare("Specular", this, nullptr, nullptr);
    m_opacity.Declare("Opacity", this, nullptr, nullptr);
    m_reflectivity.Declare("Reflectivity", this, nullptr, nullptr);
    m_shininess.Declare("Shininess", this, nullptr, nullptr);

    m_emissive.Set(ZugeRGBVector(0.0, 0.0, 0.0, 1.0));
    m_ambient.Set(ZugeRGBVector(0.2, 0.2, 0.2, 1.0));
    m_diffuse.Set(ZugeRGBVector(0.8, 0.8, 0.8, 1.0));
    m_specular.Set(ZugeRGBVector(0.2, 0.2, 0.2, 1.0));
    m_opacity.Set(1.0);
    m_reflectivity.Set(0.3);
    // Set directly and so already on the stored scale: GetShininess answers 6.4 / 128 = 0.05.
    m_shininess.Set(6.4);
}

bool ZuMoxMaterialProperties::NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index,
                                            ZuPlug* other, int flags, ZuPlug* extra)
{
    // The lookup goes by name, so a material is not added when the content already has one of the
    // same name. The base handler runs whatever happens here.
    if (m_owner && IsNewDestination(this, code, plug))
        if (ZuMoxSceneContent* content = ReachedSceneContent(other, false))
            if (!content->FindMaterial(ZuString(m_owner->GetName())))
                content->AddMaterial(m_owner);
    return ZuMoxPropertyHandler::NotifyConnect(chain, code, plug, index, other, flags, extra);
}

// The base gets the address of m_error before that member is constructed, so its constructor may
// keep the pointer but must not use the object.
ZuMoxMaterial::ZuMoxMaterial(ZuMoxSdkManager* manager, const char* name)
    : ZuMoxTakeNodeContainer(manager, name, &m_error), m_holder(nullptr), m_shadingModel("phong"),
      m_error(kErrorTexts, 1), m_multiLayer(false)
{
    m_holder = new (std::nothrow) ZuMoxMaterialProperties(this);
    if (!m_holder)
        return;
    // Has to follow the holder: InitTakeNode adds no channels without one.
    CreateDefaultTakeNode();
}

ZuMoxMaterial::~ZuMoxMaterial()
{
    // The takes go first, while the properties their curves drive still exist. The member is
    // already null when the holder is destroyed, so DisconnectAll and PropertyOf would find none.
    ReleaseTakeNodes();
    if (ZuMoxMaterialProperties* holder = std::exchange(m_holder, nullptr))
        holder->DestroyForOwner();
}

void ZuMoxMaterial::DisconnectAll()
{
    if (m_holder)
        m_holder->DisconnectAll();
}

ZuProperty* ZuMoxMaterial::PropertyOf(int channel) const
{
    // The channel is not range checked; callers pass EChannel values. The table must keep the
    // order of that enum.
    if (!m_holder)
        return nullptr;
    ZuProperty* const properties[eChannelCount] = {&m_holder->m_emissive,     &m_holder->m_ambient,
                                                   &m_holder->m_diffuse,      &m_holder->m_specular,
                                                   &m_holder->m_opacity,      &m_holder->m_reflectivity,
                                                   &m_holder->m_shininess};
    return properties[channel];
}

void ZuMoxMaterial::InitTakeNode(ZuMoxTakeNode* take)
{
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    if (!root || !m_holder)
        return;
    // Only the default take is bound to the properties. Other takes get the same channels and
    // starting values, but a null property.
    bool bind = IsDefaultTake(take);
    for (int channel = 0; channel < eChannelCount; ++channel) {
        ZuProperty* property = PropertyOf(channel);
        property->SetDefinitionFlag(ZuPropertyFlags::Animatable, true);
        property->SetStateFlag(ZuProperty::StateAnimated, true);
        ZuProperty* bound = bind ? property : nullptr;
        if (channel < kColorChannels) {
            // Four places, because a colour property also holds alpha.
            double values[4] = {};
            property->GetDoubleArray(values);
            AddVectorChannel(this, root, kChannelNames[channel], "Color", 1, values, bound);
        } else {
            AddNumberChannel(this, root, kChannelNames[channel], property->GetDouble(), bound);
        }
    }
}

ZuMoxCustomProperty* ZuMoxMaterial::CreateCustomProperty(ZuProperty* property)
{
    ZuMoxSdkManager* manager = GetManager();
    return manager ? manager->CreateCustomProperty(property) : nullptr;
}

void ZuMoxMaterial::SetShadingModel(const char* model)
{
    // Null is stored as an empty string, so GetShadingModel has text to return.
    m_shadingModel = model ? model : "";
}

// Channels of take 0

void ZuMoxMaterial::WriteColor(int channel, double r, double g, double b)
{
    // Each component is written separately; alpha is not passed on, and ReadColor answers it as 1.
    const double values[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        WriteChannelValue(this, kChannelNames[channel], i, PropertyOf(channel), values[i]);
}

double ZuMoxMaterial::ReadComponent(int channel, int component) const
{
    return ReadChannelValue(this, kChannelNames[channel], component, PropertyOf(channel));
}

ZugeRGBVector ZuMoxMaterial::ReadColor(int channel) const
{
    return ZugeRGBVector(ReadComponent(channel, 0), ReadComponent(channel, 1), ReadComponent(channel, 2), 1.0);
}

void ZuMoxMaterial::WriteNumber(int channel, double value)
{
    // Component -1 marks a channel that is one number rather than x, y and z.
    WriteChannelValue(this, kChannelNames[channel], -1, PropertyOf(channel), value);
}

// The name is pasted into both the method and the enum value, so Diffuse gives SetDiffuse writing
// to eDiffuse. A name used here must therefore exist in EChannel.
#define ZU_MATERIAL_COLOR(Name)                                                                                   \
    void ZuMoxMaterial::Set##Name(const ZugeRGBVector& color) { WriteColor(e##Name, color[0], color[1], color[2]); } \
    void ZuMoxMaterial::Set##Name(const ZugeTVector& color) { WriteColor(e##Name, color[0], color[1], color[2]); }   \
    ZugeRGBVector ZuMoxMaterial::Get##Name() const { return ReadColor(e##Name); }                                    \
    void ZuMoxMaterial::Get##Name(ZugeTVector& color) const                                                          \
    {                                                                                                                \
        for (int i = 0; i < 3; ++i)                                                                                  \
            color[i] = ReadComponent(e##Name, i);                                                                    \
    }

ZU_MATERIAL_COLOR(Emissive)
ZU_MATERIAL_COLOR(Ambient)
ZU_MATERIAL_COLOR(Diffuse)
ZU_MATERIAL_COLOR(Specular)

#undef ZU_MATERIAL_COLOR

void ZuMoxMaterial::SetOpacity(double opacity)
{
    WriteNumber(eOpacity, ClampUnit(opacity));
}

double ZuMoxMaterial::GetOpacity() const
{
    return ReadComponent(eOpacity, -1);
}

void ZuMoxMaterial::SetReflectivity(double reflectivity)
{
    WriteNumber(eReflectivity, ClampUnit(reflectivity));
}

double ZuMoxMaterial::GetReflectivity() const
{
    return ReadComponent(eReflectivity, -1);
}

void ZuMoxMaterial::SetShininess(double shininess)
{
    // Clamped before scaling: 0.25 is stored as 32, and 2.0 becomes 1 and is stored as 128.
    WriteNumber(eShininess, ClampUnit(shininess) * kShininessScale);
}

double ZuMoxMaterial::GetShininess() const
{
    // Clamped again because a curve may hold a value that did not come from SetShininess: 256 /
    // 128 = 2 is answered as 1.
    return ClampUnit(ReadComponent(eShininess, -1) / kShininessScale);
}

bool ZuMoxMaterial::IsEquivalent(const ZuMoxMaterial& other) const
{
    if (std::strcmp(GetName(), other.GetName()) != 0)
        return false;
    for (int channel : {eAmbient, eDiffuse, eSpecular, eEmissive})
        for (int i = 0; i < 3; ++i)
            if (ReadComponent(channel, i) != other.ReadComponent(channel, i))
                return false;
    // Shininess is compared as answered, after the clamp, so stored values of 128 and 200 count as
    // equal.
    return GetOpacity() == other.GetOpacity() && GetShininess() == other.GetShininess() &&
           GetReflectivity() == other.GetReflectivity() && m_shadingModel.CompareNoCase(other.m_shadingModel) == 0;
}

void ZuMoxMaterial::Reset()
{
    // The constructor's default colours are not restored; the properties keep their present
    // values.
    ResetTakeNodes();
    m_shadingModel = "phong";
    m_multiLayer = false;
}

ZuMoxMaterial& ZuMoxMaterial::operator=(const ZuMoxMaterial& other)
{
    if (&other == this)
        return *this;
    // The cast is needed because CopyTakeNodes takes a pointer to a non-const container.
    CopyTakeNodes(const_cast<ZuMoxMaterial*>(&other));
    m_shadingModel = other.m_shadingModel;
    // The copied curves must drive this material's own properties, so each channel is bound again,
    // with three components for a colour and one for a number.
    for (int channel = 0; channel < eChannelCount; ++channel)
        BindChannel(this, kChannelNames[channel], channel < kColorChannels ? 3 : 1, PropertyOf(channel));
    return *this;
}

} // namespace moxsdk_2005_08_beta1
