/*
 * Keeps the settings of a texture and publishes them as properties. Each texture makes one holder
 * object in its constructor and gives it up in its destructor; enum and flag settings live in the
 * holder, while cropping, names, the mapping code and the UV pair are members of the texture. The
 * placement exists twice, as curves in take nodes and as holder properties, so its setters write
 * both, and assignment copies the takes before it refreshes the properties from them. If the
 * holder could not be made, settings kept there read as fixed defaults.
 */
#include "geometry/ZuMoxTexture.h"

#include "base/ZuError.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "geometry/ZuMoxAppearanceKit.h"
#include "geometry/ZuMoxTextureError.h"
#include "geometry/ZuMoxVideo.h"
#include "objects/ZuDataType.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>

namespace moxsdk_2005_08_beta1 {

namespace {

// In these text tables the position is the property value, which TextOfValue looks up. A text may
// not be moved or dropped unless the matching enum changes too.
const char* const kTextureUseTexts[] = {"Color",      "Spherical Reflection Map", "Sphere Map", "Shadow Map",
                                        "Light Map", "Bump Map (NormalMap)"};
const char* const kBlendModeTexts[] = {"Translucent", "Additive", "Modulate", "Modulate2"};
const char* const kMappingTypeTexts[] = {"UV",          "Z",          "X",   "Y",    "Spherical", "Cylindrical",
                                         "Environment", "Projection", "Box", "Face", "None"};
const char* const kWrapModeTexts[] = {"Repeat", "Clamp"};

// The placement: property, channel, its data type and layer type, the
// start value of its curves.
struct Placement
{
    const char* mProperty;
    const char* mChannel;
    const char* mDataType;
    int mLayerType;
    double mStart;
};

// The values index both kPlacements and the holder's m_placement. The three vectors have to stay
// in front and the single number last: PlacementFromTake loops from eTranslation to eScaling, and
// other loops pick out eAlpha as the exception.
enum EPlacement : int
{
    eTranslation,
    eRotation,
    eScaling,
    eAlpha,
};

// The rows follow EPlacement. The alpha row is the one whose property and channel differ in name,
// so the two columns can't be swapped for each other. Scaling and alpha start at 1, which leaves
// the texture unchanged, as 0 does for translation and rotation.
const Placement kPlacements[] = {
    {"Translation", "Translation", "Translation", 1, 0.0},
    {"Rotation", "Rotation", "Rotation", 2, 0.0},
    {"Scaling", "Scaling", "Scaling", 3, 1.0},
    {"Texture alpha", "Alpha", "Number", 1, 1.0},
};

// The "CurrentMappingType" of a planar normal; -1 for another normal.
int PlanarMappingType(int axis)
{
    switch (axis) {
    case ZuMoxTexture::ePlanarNormalX:
        return ZuMoxTexture::eUnifiedX;
    case ZuMoxTexture::ePlanarNormalY:
        return ZuMoxTexture::eUnifiedY;
    case ZuMoxTexture::ePlanarNormalZ:
        return ZuMoxTexture::eUnifiedZ;
    default:
        // Callers act only on results of 0 or more, so an unknown axis leaves "CurrentMappingType"
        // at the value it had.
        return -1;
    }
}

// By file code, the "TextureTypeUse" value.
const int kTextureUseOfCode[] = {
    ZuMoxTexture::eTextureUseColor,     ZuMoxTexture::eTextureUseShadowMap,
    ZuMoxTexture::eTextureUseLightMap,  ZuMoxTexture::eTextureUseSphericalReflectionMap,
    ZuMoxTexture::eTextureUseSphereMap, ZuMoxTexture::eTextureUseBumpNormalMap,
};
// Taken from the table, so that the range test in SetTextureUse and the search in GetTextureUse
// both follow when a row is added.
constexpr int kTextureUseCodes = int(sizeof kTextureUseOfCode / sizeof kTextureUseOfCode[0]);

// The name with every trailing digit and white-space character cut.
size_t StemLength(const char* name)
{
    // "Wood 012" loses "012" and then the space, which leaves length 4. Digits inside the name
    // stay, since the loop stops at the first other character from the end. A name made of digits
    // alone gives 0.
    size_t length = std::strlen(name);
    while (length > 0) {
        unsigned char c = static_cast<unsigned char>(name[length - 1]);
        if (!(c >= '0' && c <= '9') && c != ' ' && !(c >= '\t' && c <= '\r'))
            break;
        --length;
    }
    return length;
}

bool SameStem(const char* a, const char* b)
{
    // Equal lengths are required first, which also keeps memcmp inside both names. "Brick1" and
    // "Brick 27" both have the stem "Brick" and match; two names made of digits alone match as
    // well, with empty stems.
    size_t length = StemLength(a);
    return length == StemLength(b) && std::memcmp(a, b, length) == 0;
}

} // namespace

// The holder

ZuMoxTextureProperties::ZuMoxTextureProperties(ZuMoxTexture* owner)
    : ZuMoxAppearanceHolderTemplate(owner), m_placement{}
{
    // The properties use the general types "Vector" and "Number"; the data type column of
    // kPlacements is meant for the curves and is not read here. A property that could not be
    // created stays null, which is why the later uses of m_placement test the pointer.
    for (int i = 0; i < 4; ++i) {
        ZuDataType* dataType = FindDataType(i == eAlpha ? "Number" : "Vector");
        m_placement[i] = CreateProperty(kPlacements[i].mProperty, DataTypeToPropertyType(dataType), dataType, true);
        if (m_placement[i])
            m_placement[i]->SetStateFlag(ZuProperty::StateAnimated, true);
    }
    m_textureTypeUse.Declare("TextureTypeUse", this, nullptr, nullptr);
    m_currentTextureBlendMode.Declare("CurrentTextureBlendMode", this, nullptr, nullptr);
    m_useMaterial.Declare("UseMaterial", this, nullptr, nullptr);
    m_useMipMap.Declare("UseMipMap", this, nullptr, nullptr);
    m_currentMappingType.Declare("CurrentMappingType", this, nullptr, nullptr);
    m_uvSwap.Declare("UVSwap", this, nullptr, nullptr);
    m_wrapModeU.Declare("WrapModeU", this, nullptr, nullptr);
    m_wrapModeV.Declare("WrapModeV", this, nullptr, nullptr);
    m_textureRotationPivot.Declare("TextureRotationPivot", this, nullptr, nullptr);
    m_textureScalingPivot.Declare("TextureScalingPivot", this, nullptr, nullptr);
    m_videoProperty.Declare("VideoProperty", this, ZuMoxVideoProperties::ClassId(), 0);

    // Each enum property gets a callback that turns its number into a text. Both wrap directions
    // share one.
    m_textureTypeUse.SetType(ZuPropertyEnum);
    m_textureTypeUse.SetEnumTextCallback(&ZuMoxTextureProperties::TextureUseText);
    m_currentTextureBlendMode.SetType(ZuPropertyEnum);
    m_currentTextureBlendMode.SetEnumTextCallback(&ZuMoxTextureProperties::BlendModeText);
    m_currentMappingType.SetType(ZuPropertyEnum);
    m_currentMappingType.SetEnumTextCallback(&ZuMoxTextureProperties::MappingTypeText);
    for (ZuPropertyTemplate<ZuMoxTexture::EWrapMode>* wrap : {&m_wrapModeU, &m_wrapModeV}) {
        wrap->SetType(ZuPropertyEnum);
        wrap->SetEnumTextCallback(&ZuMoxTextureProperties::WrapModeText);
    }
    const ZugeTVector zero(0.0, 0.0, 0.0, 1.0);
    m_textureRotationPivot.Set(zero);
    m_textureScalingPivot.Set(zero);
}

bool ZuMoxTextureProperties::NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index,
                                           ZuPlug* other, int flags, ZuPlug* extra)
{
    // A texture enters the scene content as soon as its holder is connected to something that
    // leads there. The lookup goes by name: if a texture of this name is already listed, this one
    // is not added. The base class is notified in either case.
    if (m_owner && IsNewDestination(this, code, plug))
        if (ZuMoxSceneContent* content = ReachedSceneContent(other, false))
            if (!content->FindTexture(ZuString(m_owner->GetName())))
                content->AddTexture(m_owner);
    return ZuMoxPropertyHandler::NotifyConnect(chain, code, plug, index, other, flags, extra);
}

ZuMoxTexture* ZuMoxTextureProperties::TextureOf(ZuPlug* plug)
{
    // The class test has to come before the cast, as a plug can be of another kind. Null comes
    // back for a null plug or a foreign class.
    return plug && plug->IsA(ClassId()) ? static_cast<ZuMoxTextureProperties*>(plug)->m_owner : nullptr;
}

const char* ZuMoxTextureProperties::TextureUseText(int value) const
{
    return TextOfValue(kTextureUseTexts, value);
}

const char* ZuMoxTextureProperties::BlendModeText(int value) const
{
    return TextOfValue(kBlendModeTexts, value);
}

const char* ZuMoxTextureProperties::MappingTypeText(int value) const
{
    return TextOfValue(kMappingTypeTexts, value);
}

const char* ZuMoxTextureProperties::WrapModeText(int value) const
{
    return TextOfValue(kWrapModeTexts, value);
}

// The texture

ZuMoxTexture::ZuMoxTexture(ZuMoxSdkManager* manager, const char* name)
    : ZuMoxTakeNodeContainer(manager, name, GetTextureError()), m_cropping{}, m_alphaSource(eAlphaNone),
      m_mappingType(eMappingUV), m_planarNormal(ePlanarNormalX), m_fileName(""), m_relativeFileName(""),
      m_mediaName(""), m_typeText("TextureVideoClip"), m_uvScaling(1.0, 1.0), m_uvTranslation(0.0, 0.0),
      m_holder(nullptr)
{
    // Without a holder the constructor stops here, and GetPropertyHandler returns null. The
    // manager's NewTexture recognizes the failure by that and deletes the object.
    m_holder = new (std::nothrow) ZuMoxTextureProperties(this);
    if (!m_holder)
        return;
    // The default take must exist before ResetSettings, which writes the placement into channels
    // as well as into properties.
    CreateDefaultTakeNode();
    ResetSettings();
}

ZuMoxTexture::~ZuMoxTexture()
{
    ReleaseTakeNodes();
    // The member is emptied before the holder is destroyed, so code that comes back to this
    // texture meanwhile finds null and not a dying holder.
    if (ZuMoxTextureProperties* holder = std::exchange(m_holder, nullptr))
        holder->DestroyForOwner();
}

ZuMoxPropertyHandler* ZuMoxTexture::GetPropertyHandler() const
{
    return m_holder;
}

ZuError& ZuMoxTexture::GetError()
{
    return *GetTextureError();
}

int ZuMoxTexture::GetErrorCode() const
{
    return GetTextureErrorCode();
}

const char* ZuMoxTexture::GetErrorText() const
{
    return GetTextureErrorText();
}

void ZuMoxTexture::InitTakeNode(ZuMoxTakeNode* take)
{
    // Gives a take the four placement channels. A take without a root curve node has no place for
    // them and is left as it is.
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    if (!root)
        return;
    for (int i = 0; i < 4; ++i) {
        const Placement& p = kPlacements[i];
        if (i == eAlpha) {
            AddNumberChannel(this, root, p.mChannel, p.mStart, nullptr);
        } else {
            // One start value serves all three components: scaling begins at 1, 1, 1 and the other
            // two vectors at 0, 0, 0.
            const double values[3] = {p.mStart, p.mStart, p.mStart};
            AddVectorChannel(this, root, p.mChannel, p.mDataType, p.mLayerType, values, nullptr);
        }
    }
}

ZuMoxCustomProperty* ZuMoxTexture::CreateCustomProperty(ZuProperty* property)
{
    ZuMoxSdkManager* manager = GetManager();
    return manager ? manager->CreateCustomProperty(property) : nullptr;
}

// Files and names

ZuMoxVideo* ZuMoxTexture::GetConnectedVideo() const
{
    // Only the first source of the holder is looked at; a clip connected at a later index is not
    // found.
    return m_holder ? ZuMoxVideoProperties::VideoOf(m_holder->GetSrc(0)) : nullptr;
}

bool ZuMoxTexture::SetFileName(const char* name)
{
    // An empty name is refused and the old one stays. To the caller, true means that the name was
    // stored, whether or not a clip is connected.
    if (!name || !*name)
        return false;
    m_fileName = name;
    // The clip hands the name back to its textures; it stops at this one,
    // whose name it then has.
    ZuMoxVideo* video = GetConnectedVideo();
    const char* clipName = video ? video->GetFileName() : nullptr;
    if (video && (!clipName || m_fileName != clipName))
        video->SetFileName(m_fileName);
    return true;
}

bool ZuMoxTexture::SetRelativeFileName(const char* name)
{
    if (!name || !*name)
        return false;
    m_relativeFileName = name;
    // As in SetFileName, the texture has its own name before the clip is told, and the clip is
    // called only if its name differs.
    ZuMoxVideo* video = GetConnectedVideo();
    if (video && m_relativeFileName != video->GetRelativeFileName())
        video->SetRelativeFileName(m_relativeFileName);
    return true;
}

void ZuMoxTexture::SetMediaName(const char* name)
{
    // Null is stored as the empty text. Unlike the file names, an empty media name is accepted,
    // and it is not passed to the clip.
    m_mediaName = name ? name : "";
}

// Placement

void ZuMoxTexture::WritePlacement(int channel, const ZugeTVector& v)
{
    // Only three components are used. The property takes four numbers, and the last is fixed at
    // 1.0 whatever v[3] holds.
    for (int i = 0; i < 3; ++i)
        WriteChannelValue(this, kPlacements[channel].mChannel, i, nullptr, v[i]);
    if (ZuProperty* property = m_holder ? m_holder->m_placement[channel] : nullptr) {
        const double values[4] = {v[0], v[1], v[2], 1.0};
        property->SetDoubleArray(values);
    }
}

double ZuMoxTexture::ReadPlacement(int channel, int component) const
{
    // The channel and the property are both handed over, so a value can be had even where one of
    // them is missing.
    return ReadChannelValue(this, kPlacements[channel].mChannel, component,
                            m_holder ? m_holder->m_placement[channel] : nullptr);
}

void ZuMoxTexture::SetTranslation(const ZugeTVector& v)
{
    WritePlacement(eTranslation, v);
}

void ZuMoxTexture::GetTranslation(ZugeTVector& v) const
{
    // Fills the first three components; the fourth keeps what the caller had in it. GetRotation
    // and GetScaling do the same.
    for (int i = 0; i < 3; ++i)
        v[i] = ReadPlacement(eTranslation, i);
}

void ZuMoxTexture::SetRotation(const ZugeTVector& v)
{
    WritePlacement(eRotation, v);
}

void ZuMoxTexture::GetRotation(ZugeTVector& v) const
{
    for (int i = 0; i < 3; ++i)
        v[i] = ReadPlacement(eRotation, i);
}

void ZuMoxTexture::SetScaling(const ZugeTVector& v)
{
    WritePlacement(eScaling, v);
}

void ZuMoxTexture::GetScaling(ZugeTVector& v) const
{
    for (int i = 0; i < 3; ++i)
        v[i] = ReadPlacement(eScaling, i);
}

void ZuMoxTexture::SetTranslationUV(double u, double v)
{
    // The third component is overwritten with 0, so one set earlier through SetTranslation is
    // lost. SetScaleUV likewise puts 1.0 there, the neutral factor.
    SetTranslation(ZugeTVector(u, v, 0.0));
}

double ZuMoxTexture::GetTranslationU() const
{
    return ReadPlacement(eTranslation, 0);
}

double ZuMoxTexture::GetTranslationV() const
{
    return ReadPlacement(eTranslation, 1);
}

void ZuMoxTexture::SetRotationUVW(double u, double v, double w)
{
    SetRotation(ZugeTVector(u, v, w));
}

double ZuMoxTexture::GetRotationU() const
{
    return ReadPlacement(eRotation, 0);
}

double ZuMoxTexture::GetRotationV() const
{
    return ReadPlacement(eRotation, 1);
}

double ZuMoxTexture::GetRotationW() const
{
    return ReadPlacement(eRotation, 2);
}

void ZuMoxTexture::SetScaleUV(double u, double v)
{
    SetScaling(ZugeTVector(u, v, 1.0));
}

double ZuMoxTexture::GetScaleU() const
{
    return ReadPlacement(eScaling, 0);
}

double ZuMoxTexture::GetScaleV() const
{
    return ReadPlacement(eScaling, 1);
}

void ZuMoxTexture::SetDefaultAlpha(double alpha)
{
    // Component -1 stands for a channel that holds a single number. The property must be written
    // too, because GetDefaultAlpha asks it first. The value is not clamped.
    WriteChannelValue(this, kPlacements[eAlpha].mChannel, -1, nullptr, alpha);
    if (ZuProperty* property = m_holder ? m_holder->m_placement[eAlpha] : nullptr)
        property->SetDouble(alpha);
}

double ZuMoxTexture::GetDefaultAlpha() const
{
    ZuProperty* property = m_holder ? m_holder->m_placement[eAlpha] : nullptr;
    // The property wins, and the curve is read only if there is none. A change made to the curve
    // alone therefore does not show here until PlacementFromTake has run.
    return property ? property->GetDouble() : ReadChannelValue(this, kPlacements[eAlpha].mChannel, -1, nullptr);
}

void ZuMoxTexture::PlacementFromTake()
{
    // Brings the properties in line with the take; the curves are only read. Needed whenever takes
    // were replaced without going through the setters, as in assignment.
    for (int channel = eTranslation; channel <= eScaling; ++channel) {
        ZugeTVector v;
        for (int i = 0; i < 3; ++i)
            v[i] = ReadPlacement(channel, i);
        if (ZuProperty* property = m_holder ? m_holder->m_placement[channel] : nullptr) {
            const double values[4] = {v[0], v[1], v[2], 1.0};
            property->SetDoubleArray(values);
        }
    }
    // Alpha is read straight from its curve: GetDefaultAlpha would return the old property value
    // and nothing would change. Without a curve in the default take the property keeps its value.
    if (ZuFCurve* alpha = DefaultTakeCurve(this, kPlacements[eAlpha].mChannel, nullptr))
        if (ZuProperty* property = m_holder ? m_holder->m_placement[eAlpha] : nullptr)
            property->SetDouble(alpha->GetValue());
}

// Settings

void ZuMoxTexture::SetCropping(int value1, int value2, int value3, int value4)
{
    m_cropping[0] = value1;
    m_cropping[1] = value2;
    m_cropping[2] = value3;
    m_cropping[3] = value4;
}

void ZuMoxTexture::SetUnifiedMappingType(int value)
{
    // The number is cast without a range test, so callers have to pass a value of
    // EUnifiedMappingType.
    if (m_holder)
        m_holder->m_currentMappingType.Set(EUnifiedMappingType(value));
}

void ZuMoxTexture::SetMappingType(int code)
{
    // The code is kept as given, next to the property derived from it. The property has no single
    // planar value but one for each axis, so the code can't be recovered from it without a
    // translation.
    m_mappingType = code;
    switch (code) {
    case eMappingPlanar:
        // Planar mapping also depends on the stored normal: with ePlanarNormalY the property
        // becomes eUnifiedY.
        if (int planar = PlanarMappingType(m_planarNormal); planar >= 0)
            SetUnifiedMappingType(planar);
        break;
    case eMappingSpherical:
        SetUnifiedMappingType(eUnifiedSpherical);
        break;
    case eMappingCylindrical:
        SetUnifiedMappingType(eUnifiedCylindrical);
        break;
    case eMappingBox:
        SetUnifiedMappingType(eUnifiedBox);
        break;
    case eMappingFace:
        SetUnifiedMappingType(eUnifiedFace);
        break;
    case eMappingUV:
        SetUnifiedMappingType(eUnifiedUV);
        break;
    case eMappingEnvironment:
        SetUnifiedMappingType(eUnifiedEnvironment);
        break;
    default:
        // An unknown code sets the property to none, while m_mappingType still holds the code
        // itself.
        SetUnifiedMappingType(eUnifiedNone);
        break;
    }
}

void ZuMoxTexture::SetPlanarMappingNormal(int axis)
{
    // The normal is remembered under every mapping type but reaches the property only under planar
    // mapping. For the three known axes, mapping type and normal can thus be set in either order
    // with the same outcome.
    m_planarNormal = axis;
    if (m_mappingType == eMappingPlanar)
        if (int planar = PlanarMappingType(axis); planar >= 0)
            SetUnifiedMappingType(planar);
}

void ZuMoxTexture::SetMaterialMode(int mode)
{
    // Mode 0 means that the material is used, and other numbers all count as 1: after
    // SetMaterialMode(5), GetMaterialMode returns 1.
    if (m_holder)
        m_holder->m_useMaterial.Set(mode == 0);
}

int ZuMoxTexture::GetMaterialMode() const
{
    return m_holder && m_holder->m_useMaterial.Get() ? 0 : 1;
}

void ZuMoxTexture::SetTextureUse(int code)
{
    // File codes and property values are numbered differently, so the table translates. Code 1 is
    // stored as eTextureUseShadowMap, and GetTextureUse finds that value at index 1 and returns 1.
    // Codes outside the table become plain color.
    int use = code >= 0 && code < kTextureUseCodes ? kTextureUseOfCode[code] : eTextureUseColor;
    if (m_holder)
        m_holder->m_textureTypeUse.Set(ETextureUse6(use));
}

int ZuMoxTexture::GetTextureUse() const
{
    int use = m_holder ? int(m_holder->m_textureTypeUse.Get()) : eTextureUseColor;
    for (int code = 0; code < kTextureUseCodes; ++code)
        if (kTextureUseOfCode[code] == use)
            return code;
    // Reached when the property holds a value that no file code maps to.
    return eStandard;
}

void ZuMoxTexture::SetWrapMode(int u, int v)
{
    if (!m_holder)
        return;
    m_holder->m_wrapModeU.Set(EWrapMode(u));
    m_holder->m_wrapModeV.Set(EWrapMode(v));
}

int ZuMoxTexture::GetWrapModeU() const
{
    // Without a holder the answer is the value that ResetSettings would set; GetWrapModeV,
    // GetBlendMode and GetSwapUV keep to the same rule.
    return m_holder ? int(m_holder->m_wrapModeU.Get()) : eRepeat;
}

int ZuMoxTexture::GetWrapModeV() const
{
    return m_holder ? int(m_holder->m_wrapModeV.Get()) : eRepeat;
}

void ZuMoxTexture::SetBlendMode(int mode)
{
    if (m_holder)
        m_holder->m_currentTextureBlendMode.Set(EBlendMode(mode));
}

int ZuMoxTexture::GetBlendMode() const
{
    return m_holder ? int(m_holder->m_currentTextureBlendMode.Get()) : eAdditive;
}

void ZuMoxTexture::SetSwapUV(bool on)
{
    if (m_holder)
        m_holder->m_uvSwap.Set(on);
}

bool ZuMoxTexture::GetSwapUV() const
{
    return m_holder && m_holder->m_uvSwap.Get();
}

// Whole textures

bool ZuMoxTexture::IsEquivalent(const ZuMoxTexture& other) const
{
    // Names count as equal when they differ only in trailing digits and white space, so numbered
    // copies of one texture can match.
    if (!SameStem(GetName(), other.GetName()))
        return false;
    // Only the components that the UV accessors reach are compared; the third one of translation
    // and scaling is ignored. Values must be exactly equal, without a tolerance.
    const int compared[][2] = {{eTranslation, 0}, {eTranslation, 1}, {eRotation, 0}, {eRotation, 1},
                               {eRotation, 2},    {eScaling, 0},     {eScaling, 1}};
    for (const auto& [channel, component] : compared)
        if (ReadPlacement(channel, component) != other.ReadPlacement(channel, component))
            return false;
    if (GetDefaultAlpha() != other.GetDefaultAlpha())
        return false;
    for (int i = 0; i < 4; ++i)
        if (m_cropping[i] != other.m_cropping[i])
            return false;
    if (m_alphaSource != other.m_alphaSource || m_mappingType != other.m_mappingType ||
        m_planarNormal != other.m_planarNormal)
        return false;
    if (GetMaterialMode() != other.GetMaterialMode() || GetSwapUV() != other.GetSwapUV())
        return false;
    // The raw property values are compared, since GetTextureUse would report unknown values as
    // eStandard and make them look alike. Blend mode, wrap modes and the relative file name take
    // no part in the result.
    int use = m_holder ? int(m_holder->m_textureTypeUse.Get()) : 0;
    int otherUse = other.m_holder ? int(other.m_holder->m_textureTypeUse.Get()) : 0;
    return use == otherUse && m_fileName == other.m_fileName && m_mediaName == other.m_mediaName &&
           m_typeText == other.m_typeText && m_uvScaling == other.m_uvScaling &&
           m_uvTranslation == other.m_uvTranslation;
}

void ZuMoxTexture::ResetSettings()
{
    // Also run by the constructor. The file names and the media name are not touched.
    for (int& value : m_cropping)
        value = 0;
    m_alphaSource = eAlphaNone;
    SetTranslation(ZugeTVector(0.0, 0.0, 0.0));
    SetRotation(ZugeTVector(0.0, 0.0, 0.0));
    SetScaling(ZugeTVector(1.0, 1.0, 1.0));
    SetDefaultAlpha(1.0);
    // The member is set directly, before SetMappingType, which reads it for planar mapping. The
    // mapping then goes through its setter, so that the property follows.
    m_planarNormal = ePlanarNormalX;
    SetMappingType(eMappingUV);
    if (m_holder) {
        m_holder->m_useMaterial.Set(false);
        m_holder->m_uvSwap.Set(false);
    }
    m_typeText = "TextureVideoClip";
    m_uvScaling = ZugeTVector2(1.0, 1.0);
    m_uvTranslation = ZugeTVector2(0.0, 0.0);
    SetTextureUse(eStandard);
    SetBlendMode(eAdditive);
    SetWrapMode(eRepeat, eRepeat);
}

void ZuMoxTexture::Reset()
{
    // The takes are reset first, so the default placement written by ResetSettings is not undone
    // by that step.
    ResetTakeNodes();
    ResetSettings();
}

ZuMoxTexture& ZuMoxTexture::operator=(const ZuMoxTexture& other)
{
    if (&other == this)
        return *this;
    // Copying the takes bypasses the placement setters, so the properties are refreshed right
    // after; otherwise they would still show the old placement of this texture.
    CopyTakeNodes(const_cast<ZuMoxTexture*>(&other));
    PlacementFromTake();
    // If the other texture has no file name, this one keeps its own. Going through SetFileName
    // means that a clip connected to this texture takes on the new name as well.
    if (!other.m_fileName.IsEmpty())
        SetFileName(other.m_fileName);
    m_mediaName = other.m_mediaName;
    SetSwapUV(other.GetSwapUV());
    m_alphaSource = other.m_alphaSource;
    SetCropping(other.m_cropping[0], other.m_cropping[1], other.m_cropping[2], other.m_cropping[3]);
    // SetMappingType still sees the old normal here; for planar mapping the next call corrects the
    // property with the copied one.
    SetMappingType(other.m_mappingType);
    SetPlanarMappingNormal(other.m_planarNormal);
    if (m_holder)
        m_holder->m_useMaterial.Set(other.GetMaterialMode() == 0);
    // The use travels as a file code, so a property value without a code arrives as eStandard.
    SetTextureUse(other.GetTextureUse());
    SetBlendMode(other.GetBlendMode());
    SetWrapMode(other.GetWrapModeU(), other.GetWrapModeV());
    m_typeText = other.m_typeText;
    m_uvScaling = other.m_uvScaling;
    m_uvTranslation = other.m_uvTranslation;
    return *this;
}

} // namespace moxsdk_2005_08_beta1
