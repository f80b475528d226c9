/*
 * Keeps a camera's settings as named properties in a holder object and gives typed access to them,
 * with bounds, preset tables and conversions between focal length and angle. Plain setters write a
 * property silently; those for picture and film size also put the format index back to custom, so
 * that a changed size no longer carries a preset's name. The animatable values live twice, in a
 * property and in a curve of the default take, and WriteDefault writes both. Construction
 * registers the camera kind and then resets. Methods that use the holder check for it first,
 * except SetFilmAspectRatio, which leaves that to its callers.
 */
#include "rigging/ZuMoxCamera.h"

#include "curves/ZuFCurve.h"
#include "objects/ZuDataType.h"
#include "rigging/ZuMoxAttributeChannels.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSceneKinds.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <cmath>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

using namespace ZuMoxAttributeChannels;
using Holder = ZuMoxCameraProperties;

constexpr double kMillimetresPerInch = 25.4;
// 360 / pi: the arc tangent gives half the angle in radians, so one factor both doubles it and
// turns it into degrees.
constexpr double kDegreesOfDoubledArcTangent = 114.59155902616465;
// pi / 360, the inverse of the factor above: it halves an angle in degrees and turns it into
// radians, so 90 becomes about 0.7854.
constexpr double kRadiansOfHalfDegree = 0.008726646259971648;
// Bounds for both clipping planes: through the setters neither can reach distance 0 or become
// negative.
constexpr double kMinPlane = 0.001;
constexpr double kMaxPlane = 600000.0;
constexpr double kMinPixelRatio = 0.05;
constexpr double kMaxPixelRatio = 20.0;
// Smallest film width, height and squeeze ratio. The height divides in SetFilmAspectRatio, so it
// must not become 0.
constexpr double kMinFilm = 0.0001;
// Degrees. At 0 the tangent of the half angle is 0 and the focal length would come from a division
// by zero; at 180 the half angle meets the pole of the tangent.
constexpr double kMinFieldOfView = 1.0;
constexpr double kMaxFieldOfView = 179.0;

// The value when it is greater than the bound, else the bound: NaN takes
// the bound.
double AtLeast(double value, double bound)
{
    return value > bound ? value : bound;
}

// The lower bound is applied first, so NaN ends up there: Clamp(NaN, 1, 179) is 1. Expects low to
// be no greater than high; otherwise high wins.
double Clamp(double value, double low, double high)
{
    double raised = AtLeast(value, low);
    return raised > high ? high : raised;
}

// N is deduced from the array, so the range check follows a table that grows or shrinks. A value
// out of range gives null, and so does a null entry inside the table.
template <int N>
const char* TextOf(const char* const (&texts)[N], int value)
{
    return value >= 0 && value < N ? texts[value] : nullptr;
}

// This table and the text tables below are indexed by the stored enumeration value, so the order
// of the texts has to follow the values of the enumerators.
const char* const kAspectRatioModeTexts[] = {"Window Size", "Fixed Ratio", "Fixed Resolution",
                                             "Fixed Width Resolution", "Fixed Height Resolution"};
const char* const kApertureModeTexts[] = {"Horizontal & Vertical", "Horizontal", "Vertical"};
// Index 9 has no text; its null keeps "Full Screen" at index 10. The places match the rows of
// kPictureFormats, where 0 and 9 have no preset.
const char* const kFormatTexts[] = {"Custom", "D1 NTSC", "NTSC",    "PAL",     "D1 PAL",     "HD",
                                    "640x480", "320x200", "320x240", nullptr, "Full Screen"};
const char* const kApertureFormatTexts[] = {"Custom",
                                            "16mm Theatrical",
                                            "Super 16mm",
                                            "35mm Academy",
                                            "35mm TV Projection",
                                            "35mm Full Aperture",
                                            "35mm 1.85 Projection",
                                            "35mm Anamorphic",
                                            "70mm Projection",
                                            "VistaVision",
                                            "Dynavision",
                                            "Imax"};
const char* const kBackgroundDisplayModeTexts[] = {"Disabled", "Always", "When Media"};
const char* const kBackgroundDistanceModeTexts[] = {"Relative to Interest", "Relative to Camera"};
const char* const kBackgroundDrawingModeTexts[] = {"Background", "Foreground", "Background & Forground"};
const char* const kSafeAreaStyleTexts[] = {"Round Safe Area", "Square Safe Area"};
const char* const kProjectionTypeTexts[] = {"Perspective", "Orthographic"};
const char* const kFocusDistanceSourceTexts[] = {"Camera Interest", "Specific Distance"};

// Film formats 1 to 11: width and height in inches, squeeze ratio.
struct FilmFormat
{
    double mWidth;
    double mHeight;
    // Multiplies the film width in the field of view of the modes that go by width: with 2.0, a
    // width of 0.864 inches counts as 1.728.
    double mSqueeze;
};

// Indexed by the aperture format. Row 0 stands for custom and is a placeholder: SetApertureFormat
// reads the table from e16mmTheatrical on, as the zero height of row 0 would end up as a divisor
// in the film aspect ratio.
const FilmFormat kFilmFormats[] = {
    {0.0, 0.0, 0.0},     {0.404, 0.295, 1.0}, {0.493, 0.292, 1.0}, {0.864, 0.630, 1.0},
    {0.816, 0.612, 1.0}, {0.980, 0.735, 1.0}, {0.825, 0.446, 1.0}, {0.864, 0.732, 2.0},
    {2.066, 0.906, 1.0}, {1.485, 0.991, 1.0}, {2.080, 1.480, 1.0}, {2.772, 2.072, 1.0},
};

// Picture formats: width and height in pixels and the pixel ratio, for
// the formats that have a preset.
struct PictureFormat
{
    // False marks an index that SetFormat treats as custom, leaving the stored size as it was.
    bool mPreset;
    double mWidth;
    double mHeight;
    // Width times this ratio over height gives the shape of the picture: 720 * 1.0667 / 576 is
    // about 1.3333.
    double mPixelRatio;
};

// Indexed by the format value, with one row for each place in kFormatTexts. SetFormat checks its
// argument against the size of this table, so a new format needs a row here to be accepted.
const PictureFormat kPictureFormats[] = {
    {false, 0, 0, 0.0},
    {true, 720, 486, 0.8999999999775},
    {true, 640, 480, 0.999999999975},
    {true, 570, 486, 1.1368421052347366},
    {true, 720, 576, 1.06666666664},
    {true, 1920, 1080, 0.9999999999562499},
    {true, 640, 480, 0.999999999975},
    {true, 320, 200, 0.8333333333124999},
    {true, 320, 240, 0.999999999975},
    {false, 0, 0, 0.0},
    {true, 1280, 1024, 1.06666666664},
};

// The channels in the order they are made, with their defaults and colours;
// the background's defaults are read from take 0 as they are written.
const char kBackgroundColor[] = "BackgroundColor";

// The three background rows share a name and a property and differ in component and index. They
// have to stay together at the end, because kFirstBackgroundChannel points at the first of them
// and RemoveTakeChannels stops there. AddAll takes sixteen rows at most; these are ten.
const Spec kChannels[] = {
    {Holder::eFieldOfView, "FieldOfView", nullptr, 0, 25.115f, {0.55f, 0.55f, 0.81f}},
    {Holder::eFieldOfViewX, "FieldOfViewX", nullptr, 0, 40.0f, {0.06f, 0.06f, 0.94f}},
    {Holder::eFieldOfViewY, "FieldOfViewY", nullptr, 0, 40.0f, {0.04f, 0.04f, 0.4f}},
    {Holder::eOpticalCenterX, "OpticalCenterX", nullptr, 0, 0.0f, {0.5f, 0.88f, 0.73f}},
    {Holder::eOpticalCenterY, "OpticalCenterY", nullptr, 0, 0.0f, {0.13f, 0.56f, 0.34f}},
    {Holder::eRoll, "Roll", nullptr, 0, 0.0f, {0.13f, 0.18f, 0.4f}},
    {Holder::eTurnTable, "TurnTable", nullptr, 0, 0.0f, {0.4f, 0.13f, 0.18f}},
    {Holder::eBackgroundColor, kBackgroundColor, "X", 0, 0.0f, {1.0f, 0.0f, 0.0f}},
    {Holder::eBackgroundColor, kBackgroundColor, "Y", 1, 0.0f, {0.0f, 1.0f, 0.0f}},
    {Holder::eBackgroundColor, kBackgroundColor, "Z", 2, 0.0f, {0.0f, 0.0f, 1.0f}},
};
constexpr int kChannelCount = int(sizeof kChannels / sizeof kChannels[0]);
// The place of the first background row, after the seven single-valued channels at 0 to 6. It has
// to change with any row added or removed before it.
constexpr int kFirstBackgroundChannel = 7;

// In the order X, Y, Z, so that one index serves the accessor, the colour's component and the
// mIndex of the matching channel row.
ZuFCurve* (ZuMoxTakeNode::*const kBackgroundAccessors[3])() = {
    &ZuMoxTakeNode::GetBackgroundColorX, &ZuMoxTakeNode::GetBackgroundColorY, &ZuMoxTakeNode::GetBackgroundColorZ};

ZuMoxNodeAttribute* CreateCamera(ZuMoxSdkManager* manager)
{
    return manager->CreateCamera();
}

// Both attributes must really be cameras, as the casts are unchecked; the function is filed under
// eCamera for that reason.
void CopyCamera(ZuMoxNodeAttribute* to, const ZuMoxNodeAttribute* from)
{
    static_cast<ZuMoxCamera*>(to)->Copy(*static_cast<const ZuMoxCamera*>(from));
}

// Written again by every camera made: a test may have cleared the record.
void MakeKindKnown()
{
    // Writing the same two functions again leaves the entry as it was, so it does not matter how
    // many cameras are made.
    GetSceneLaterKinds().mAttributes[ZuMoxNodeAttribute::eCamera] = {&CreateCamera, &CopyCamera};
}

// The background's channels take what take 0 holds, read anew for each:
// fresh curves of take 0 hold 0.
float ChannelDefault(const ZuMoxNodeAttribute& camera, const Spec& spec)
{
    // AddAll calls this in its second pass, when the curves have already been found or added and
    // bound. Single-valued channels take the default from their row.
    if (spec.mProperty != Holder::eBackgroundColor)
        return spec.mDefault;
    // The cast holds because AddTakeChannels hands over the camera itself together with this
    // function. mIndex picks the component: 0 for X, 1 for Y, 2 for Z.
    return float(static_cast<const ZuMoxCamera&>(camera).GetDefaultBackgroundColor()[spec.mIndex]);
}

// The owner as a ZuMoxNode, the type that carries the local translation; null while detached or
// when the owner is another kind of container.
ZuMoxNode* NodeOf(const ZuMoxNodeAttribute& attribute)
{
    return dynamic_cast<ZuMoxNode*>(attribute.GetNode());
}

} // namespace

// The holder

ZuMoxCameraProperties::ZuMoxCameraProperties() : m_animated{}, m_frameColorAlpha(1.0)
{
    // mIndex files each property in the slot by which Animated finds it, whatever its place in
    // this sequence. FieldOfViewX and FieldOfViewY share the data type of FieldOfView.
    const struct
    {
        int mIndex;
        const char* mName;
        const char* mDataType;
    } leading[] = {
        {eRoll, "Roll", "Roll"},
        {eFieldOfView, "FieldOfView", "FieldOfView"},
        {eFieldOfViewX, "FieldOfViewX", "FieldOfView"},
        {eFieldOfViewY, "FieldOfViewY", "FieldOfView"},
        {eOpticalCenterX, "OpticalCenterX", "Real"},
        {eOpticalCenterY, "OpticalCenterY", "Real"},
        {eBackgroundColor, kBackgroundColor, "Color"},
        {eTurnTable, "TurnTable", "Real"},
    };
    // A property that could not be created leaves null in its slot, which the code that uses it
    // has to check.
    for (const auto& row : leading)
        m_animated[row.mIndex] = AddAnimatedProperty(row.mName, row.mDataType);
    m_displayTurnTableIcon.Declare("DisplayTurnTableIcon", this, nullptr, nullptr);
    m_animated[eMotionBlurIntensity] = AddAnimatedProperty("Motion Blur Intensity", "Real");
    m_useMotionBlur.Declare("UseMotionBlur", this, nullptr, nullptr);
    m_useRealTimeMotionBlur.Declare("UseRealTimeMotionBlur", this, nullptr, nullptr);
    m_focalLength.Declare("FocalLength", this, nullptr, nullptr);
    m_resolutionMode.Declare("ResolutionMode", this, nullptr, nullptr);
    m_apertureMode.Declare("ApertureMode", this, nullptr, nullptr);
    m_cameraFormat.Declare("CameraFormat", this, nullptr, nullptr);
    m_aspectW.Declare("AspectW", this, nullptr, nullptr);
    m_aspectH.Declare("AspectH", this, nullptr, nullptr);
    m_pixelAspectRatio.Declare("PixelAspectRatio", this, nullptr, nullptr);
    m_useFrameColor.Declare("UseFrameColor", this, nullptr, nullptr);
    m_frameColor.Declare("FrameColor", this, nullptr, nullptr);
    m_showName.Declare("ShowName", this, nullptr, nullptr);
    m_showGrid.Declare("ShowGrid", this, nullptr, nullptr);
    m_showOpticalCenter.Declare("ShowOpticalCenter", this, nullptr, nullptr);
    m_showAzimut.Declare("ShowAzimut", this, nullptr, nullptr);
    m_showTimeCode.Declare("ShowTimeCode", this, nullptr, nullptr);
    m_nearPlane.Declare("NearPlane", this, nullptr, nullptr);
    m_farPlane.Declare("FarPlane", this, nullptr, nullptr);
    m_filmWidth.Declare("FilmWidth", this, nullptr, nullptr);
    m_filmHeight.Declare("FilmHeight", this, nullptr, nullptr);
    m_filmAspectRatio.Declare("FilmAspectRatio", this, nullptr, nullptr);
    m_filmSqueezeRatio.Declare("FilmSqueezeRatio", this, nullptr, nullptr);
    m_filmFormatIndex.Declare("FilmFormatIndex", this, nullptr, nullptr);
    m_viewFrustum.Declare("ViewFrustum", this, nullptr, nullptr);
    m_viewFrustumNearFarPlane.Declare("ViewFrustumNearFarPlane", this, nullptr, nullptr);
    m_viewFrustumBackPlaneMode.Declare("ViewFrustumBackPlaneMode", this, nullptr, nullptr);
    m_backPlaneDistance.Declare("BackPlaneDistance", this, nullptr, nullptr);
    m_backPlaneDistanceMode.Declare("BackPlaneDistanceMode", this, nullptr, nullptr);
    m_viewCameraToLookAt.Declare("ViewCameraToLookAt", this, nullptr, nullptr);
    m_lockMode.Declare("LockMode", this, nullptr, nullptr);
    m_lockInterestNavigation.Declare("LockInterestNavigation", this, nullptr, nullptr);
    m_fitImage.Declare("FitImage", this, nullptr, nullptr);
    m_crop.Declare("Crop", this, nullptr, nullptr);
    m_center.Declare("Center", this, nullptr, nullptr);
    m_keepRatio.Declare("KeepRatio", this, nullptr, nullptr);
    m_backgroundMode.Declare("BackgroundMode", this, nullptr, nullptr);
    m_backgroundAlphaTreshold.Declare("BackgroundAlphaTreshold", this, nullptr, nullptr);
    m_foregroundTransparent.Declare("ForegroundTransparent", this, nullptr, nullptr);
    m_displaySafeArea.Declare("DisplaySafeArea", this, nullptr, nullptr);
    m_safeAreaDisplayStyle.Declare("SafeAreaDisplayStyle", this, nullptr, nullptr);
    m_safeAreaAspectRatio.Declare("SafeAreaAspectRatio", this, nullptr, nullptr);
    m_use2DMagnifierZoom.Declare("Use2DMagnifierZoom", this, nullptr, nullptr);
    m_animated[eMagnifierZoom] = AddAnimatedProperty("2D Magnifier Zoom", "Real");
    m_animated[eMagnifierX] = AddAnimatedProperty("2D Magnifier X", "Real");
    m_animated[eMagnifierY] = AddAnimatedProperty("2D Magnifier Y", "Real");
    m_cameraProjectionType.Declare("CameraProjectionType", this, nullptr, nullptr);
    m_useRealTimeDOFAndAA.Declare("UseRealTimeDOFAndAA", this, nullptr, nullptr);
    m_useDepthOfField.Declare("UseDepthOfField", this, nullptr, nullptr);
    m_focusSource.Declare("FocusSource", this, nullptr, nullptr);
    m_focusAngle.Declare("FocusAngle", this, nullptr, nullptr);
    m_focusDistance.Declare("FocusDistance", this, nullptr, nullptr);
    m_useAntialiasing.Declare("UseAntialiasing", this, nullptr, nullptr);
    m_antialiasingIntensity.Declare("AntialiasingIntensity", this, nullptr, nullptr);
    m_useAccumulationBuffer.Declare("UseAccumulationBuffer", this, nullptr, nullptr);
    m_frameSamplingCount.Declare("FrameSamplingCount", this, nullptr, nullptr);

    using Text = const char* (ZuMoxCameraProperties::*)(int) const;
    // Pairs each enumeration property with the method that gives the text of its values. A
    // property left out here would get neither the enum type nor any texts from this constructor.
    const struct
    {
        ZuProperty* mProperty;
        Text mText;
    } enums[] = {
        {&m_resolutionMode, &ZuMoxCameraProperties::AspectRatioModeText},
        {&m_apertureMode, &ZuMoxCameraProperties::ApertureModeText},
        {&m_cameraFormat, &ZuMoxCameraProperties::FormatText},
        {&m_filmFormatIndex, &ZuMoxCameraProperties::ApertureFormatText},
        {&m_viewFrustumBackPlaneMode, &ZuMoxCameraProperties::BackgroundDisplayModeText},
        {&m_backPlaneDistanceMode, &ZuMoxCameraProperties::BackgroundDistanceModeText},
        {&m_backgroundMode, &ZuMoxCameraProperties::BackgroundDrawingModeText},
        {&m_safeAreaDisplayStyle, &ZuMoxCameraProperties::SafeAreaStyleText},
        {&m_cameraProjectionType, &ZuMoxCameraProperties::ProjectionTypeText},
        {&m_focusSource, &ZuMoxCameraProperties::FocusDistanceSourceText},
    };
    for (const auto& e : enums) {
        // Runs after the Declare calls, so the type given here is the one that stands.
        e.mProperty->SetType(ZuPropertyEnum);
        e.mProperty->SetEnumTextCallback(e.mText);
    }
}

// Creates a property of the named data type and marks it animated. An unknown type name or a
// failed creation gives null; the constructor stores that as it is, and AnimatedValue answers 0
// for it.
ZuProperty* ZuMoxCameraProperties::AddAnimatedProperty(const char* name, const char* dataTypeName)
{
    ZuDataType* dataType = FindDataType(dataTypeName);
    ZuProperty* property =
        dataType ? CreateDynamicProperty(name, DataTypeToPropertyType(dataType), dataType, true, false, nullptr, false)
                 : nullptr;
    if (property)
        property->SetStateFlag(ZuProperty::StateAnimated, true);
    return property;
}

// The ten text methods share one signature, a const member taking an int, so that they fit the
// Text pointer in the constructor's table. The answer points at constant text and must not be
// freed by the caller.
const char* ZuMoxCameraProperties::AspectRatioModeText(int value) const
{
    return TextOf(kAspectRatioModeTexts, value);
}

const char* ZuMoxCameraProperties::ApertureModeText(int value) const
{
    return TextOf(kApertureModeTexts, value);
}

const char* ZuMoxCameraProperties::FormatText(int value) const
{
    return TextOf(kFormatTexts, value);
}

const char* ZuMoxCameraProperties::ApertureFormatText(int value) const
{
    return TextOf(kApertureFormatTexts, value);
}

const char* ZuMoxCameraProperties::BackgroundDisplayModeText(int value) const
{
    return TextOf(kBackgroundDisplayModeTexts, value);
}

const char* ZuMoxCameraProperties::BackgroundDistanceModeText(int value) const
{
    return TextOf(kBackgroundDistanceModeTexts, value);
}

const char* ZuMoxCameraProperties::BackgroundDrawingModeText(int value) const
{
    return TextOf(kBackgroundDrawingModeTexts, value);
}

const char* ZuMoxCameraProperties::SafeAreaStyleText(int value) const
{
    return TextOf(kSafeAreaStyleTexts, value);
}

const char* ZuMoxCameraProperties::ProjectionTypeText(int value) const
{
    return TextOf(kProjectionTypeTexts, value);
}

const char* ZuMoxCameraProperties::FocusDistanceSourceText(int value) const
{
    return TextOf(kFocusDistanceSourceTexts, value);
}

// The camera

ZuMoxCamera::ZuMoxCamera(ZuMoxSdkManager* manager)
    : ZuMoxNodeAttribute(manager), m_holder(new (std::nothrow) ZuMoxCameraProperties()), m_showInfoOnMoving(true),
      m_displaySafeAreaOnRender(false), m_showAudio(false), m_audioColor(1.0, 1.0, 1.0, 1.0), m_antialiasingMethod(0),
      m_frameSamplingType(1)
{
    MakeKindKnown();
    // Needs the holder made in the initialiser list and overwrites the values given there: the
    // audio colour starts as (1, 1, 1) and becomes (0, 1, 0). If the allocation failed,
    // std::nothrow has left a null holder, Reset stops early and the values of the list remain.
    Reset();
}

// The camera owns its holder and ends it through Destroy rather than delete.
ZuMoxCamera::~ZuMoxCamera()
{
    if (m_holder)
        m_holder->Destroy();
}

// The base class goes first here and last in RemoveTakeChannels, so the camera's own channels are
// removed before those of the base.
void ZuMoxCamera::AddTakeChannels(ZuMoxTakeNode* take)
{
    ZuMoxNodeAttribute::AddTakeChannels(take);
    // Without a holder the property table is null; AddAll then still makes the curves and gives
    // them their colours and defaults.
    AddAll(*this, take, kChannels, kChannelCount, m_holder ? m_holder->m_animated : nullptr, &ChannelDefault);
}

void ZuMoxCamera::RemoveTakeChannels(ZuMoxTakeNode* take)
{
    // Runs up to and including 7: the seven single-valued channels, then BackgroundColor once. X,
    // Y and Z are children of that one node and go with it, so the last two rows need no call.
    for (int i = 0; i <= kFirstBackgroundChannel; ++i)
        RemoveNamed(take, kChannels[i].mName);
    ZuMoxNodeAttribute::RemoveTakeChannels(take);
}

void ZuMoxCamera::FillPropertyList(ZuArrayTemplate<ZuProperty*>& list)
{
    AppendProperties(m_holder, list);
}

ZuString ZuMoxCamera::GetTypeName() const
{
    return ZuString("Camera");
}

ZuStringList ZuMoxCamera::GetTypeNames() const
{
    return MakeTypeNames({"Camera"});
}

// Values stored as they are. Without a holder the setters do nothing and
// the getters answer the value type's zero.

#define ZU_CAMERA_VALUE(Type, Name, member)                                                                     \
    void ZuMoxCamera::Set##Name(Type value)                                                                      \
    {                                                                                                            \
        if (m_holder)                                                                                            \
            m_holder->member.SetSilently(value);                                                                 \
    }                                                                                                            \
    Type ZuMoxCamera::Get##Name() const { return m_holder ? Type(m_holder->member.GetCache()) : Type(); }
// The read-only form, for values whose setter has more to do than store: apply bounds, put a
// format back to custom, move the other clipping plane or recompute the film aspect ratio. Those
// setters are written out further down.
#define ZU_CAMERA_GETTER(Type, Name, member)                                                                    \
    Type ZuMoxCamera::Get##Name() const { return m_holder ? Type(m_holder->member.GetCache()) : Type(); }

// The cast to Type turns the stored value into the enumeration or number that the getter promises.
// The generated setters check no range: SetFocalLength(0) stores 0, and ComputeFieldOfView has to
// cope with it.
ZU_CAMERA_VALUE(ZuMoxCamera::ECameraProjectionType, ProjectionType, m_cameraProjectionType)
ZU_CAMERA_GETTER(ZuMoxCamera::ECameraFormat, Format, m_cameraFormat)
ZU_CAMERA_GETTER(ZuMoxCamera::ECameraAspectRatioMode, AspectRatioMode, m_resolutionMode)
ZU_CAMERA_GETTER(double, AspectWidth, m_aspectW)
ZU_CAMERA_GETTER(double, AspectHeight, m_aspectH)
ZU_CAMERA_GETTER(double, PixelRatio, m_pixelAspectRatio)
ZU_CAMERA_GETTER(double, NearPlane, m_nearPlane)
ZU_CAMERA_GETTER(double, FarPlane, m_farPlane)
ZU_CAMERA_VALUE(bool, LockMode, m_lockMode)
ZU_CAMERA_GETTER(ZuMoxCamera::ECameraApertureFormat, ApertureFormat, m_filmFormatIndex)
ZU_CAMERA_VALUE(ZuMoxCamera::ECameraApertureMode, ApertureMode, m_apertureMode)
ZU_CAMERA_GETTER(double, FilmWidth, m_filmWidth)
ZU_CAMERA_GETTER(double, FilmHeight, m_filmHeight)
ZU_CAMERA_GETTER(double, FilmSqueezeRatio, m_filmSqueezeRatio)
ZU_CAMERA_GETTER(double, FilmAspectRatio, m_filmAspectRatio)
ZU_CAMERA_VALUE(double, FocalLength, m_focalLength)
ZU_CAMERA_VALUE(ZuMoxCamera::ECameraBackgroundDisplayMode, BackgroundDisplayMode, m_viewFrustumBackPlaneMode)
ZU_CAMERA_VALUE(ZuMoxCamera::ECameraBackgroundDrawingMode, BackgroundDrawingMode, m_backgroundMode)
ZU_CAMERA_VALUE(bool, ForegroundTransparent, m_foregroundTransparent)
ZU_CAMERA_VALUE(double, BackgroundAlphaThreshold, m_backgroundAlphaTreshold)
ZU_CAMERA_VALUE(double, BackgroundDistance, m_backPlaneDistance)
ZU_CAMERA_VALUE(ZuMoxCamera::ECameraBackgroundDistanceMode, BackgroundDistanceMode, m_backPlaneDistanceMode)
ZU_CAMERA_VALUE(bool, ViewCameraToLookAt, m_viewCameraToLookAt)
ZU_CAMERA_VALUE(bool, ViewFrustumNearFarPlane, m_viewFrustumNearFarPlane)
ZU_CAMERA_VALUE(bool, ShowGrid, m_showGrid)
ZU_CAMERA_VALUE(bool, ShowAzimut, m_showAzimut)
ZU_CAMERA_VALUE(bool, ShowName, m_showName)
ZU_CAMERA_VALUE(bool, ShowTimeCode, m_showTimeCode)
ZU_CAMERA_VALUE(bool, DisplaySafeArea, m_displaySafeArea)
ZU_CAMERA_VALUE(ZuMoxCamera::ECameraSafeAreaStyle, SafeAreaStyle, m_safeAreaDisplayStyle)
ZU_CAMERA_VALUE(bool, UseFrameColor, m_useFrameColor)
ZU_CAMERA_VALUE(bool, UseAntialiasing, m_useAntialiasing)
ZU_CAMERA_VALUE(double, AntialiasingIntensity, m_antialiasingIntensity)
ZU_CAMERA_VALUE(int, FrameSamplingCount, m_frameSamplingCount)
ZU_CAMERA_VALUE(bool, UseAccumulationBuffer, m_useAccumulationBuffer)
ZU_CAMERA_VALUE(bool, UseDepthOfField, m_useDepthOfField)
ZU_CAMERA_VALUE(ZuMoxCamera::ECameraFocusDistanceSource, FocusDistanceSource, m_focusSource)
ZU_CAMERA_VALUE(double, FocusDistance, m_focusDistance)
ZU_CAMERA_VALUE(double, FocusAngle, m_focusAngle)

#undef ZU_CAMERA_VALUE
#undef ZU_CAMERA_GETTER

void ZuMoxCamera::SetFrameColor(const ZugeRGBVector& color)
{
    if (!m_holder)
        return;
    m_holder->m_frameColor.SetSilently(color);
    // The alpha is kept beside the property, and GetFrameColor takes it from here. Code that
    // writes the property alone leaves the earlier alpha in force.
    m_holder->m_frameColorAlpha = color[3];
}

ZugeRGBVector ZuMoxCamera::GetFrameColor() const
{
    ZugeRGBVector color;
    if (m_holder) {
        const ZugeRGBVector& stored = m_holder->m_frameColor.GetCache();
        // Just the three colour components come from the property; its fourth value is not looked
        // at.
        for (int i = 0; i < 3; ++i)
            color[i] = stored[i];
        color[3] = m_holder->m_frameColorAlpha;
    }
    return color;
}

const char* ZuMoxCamera::GetBackgroundMediaName() const
{
    // An empty name is answered as null, so callers have to test for null before they use the
    // text. The pointer leads into the member string and should not be kept across a change of the
    // name.
    return m_backgroundMediaName.IsEmpty() ? nullptr : m_backgroundMediaName.Buffer();
}

const char* ZuMoxCamera::GetBackgroundTextureName() const
{
    return m_backgroundTextureName.IsEmpty() ? nullptr : m_backgroundTextureName.Buffer();
}

void ZuMoxCamera::SetBackgroundPlacementOptions(int options)
{
    if (!m_holder)
        return;
    // One bit for each flag: 1 fit image, 2 center, 4 keep ratio, 8 crop. Options 6 sets center
    // and keep ratio and clears the other two, which is the state that Reset leaves. Higher bits
    // are ignored.
    m_holder->m_fitImage.SetSilently((options & 1) != 0);
    m_holder->m_center.SetSilently((options & 2) != 0);
    m_holder->m_keepRatio.SetSilently((options & 4) != 0);
    m_holder->m_crop.SetSilently((options & 8) != 0);
}

int ZuMoxCamera::GetBackgroundPlacementOptions() const
{
    if (!m_holder)
        return 0;
    // Packs the flags with the same bits as the setter. Higher bits given there do not come back:
    // 22 is 16 + 4 + 2 and is read as 6.
    return (m_holder->m_fitImage.GetCache() ? 1 : 0) | (m_holder->m_center.GetCache() ? 2 : 0) |
           (m_holder->m_keepRatio.GetCache() ? 4 : 0) | (m_holder->m_crop.GetCache() ? 8 : 0);
}

void ZuMoxCamera::SetUseOverSamplingTime(int use)
{
    // The property has the opposite sense: 1 clears it and 0 sets it. Any other number is dropped
    // and the earlier choice stays.
    if (m_holder && (use == 0 || use == 1))
        m_holder->m_useRealTimeDOFAndAA.SetSilently(use == 0);
}

int ZuMoxCamera::GetUseOverSamplingTime() const
{
    // Groups as (holder and property) ? 0 : 1, so the answer without a holder is 1, not the 0 of
    // the plain getters.
    return m_holder && m_holder->m_useRealTimeDOFAndAA.GetCache() ? 0 : 1;
}

// Picture format, resolution and pixel ratio

void ZuMoxCamera::SetFormat(ECameraFormat format)
{
    if (!m_holder)
        return;
    Holder& h = *m_holder;
    // Read before anything is written: the mode is set to fixed resolution below, and the switch
    // needs the earlier one to bring the pixel size into its form.
    const ECameraAspectRatioMode mode = h.m_resolutionMode.GetCache();
    const int count = int(sizeof kPictureFormats / sizeof kPictureFormats[0]);
    // Custom, an index without preset and an index outside the table change the format alone;
    // size, mode and pixel ratio stay as they are.
    if (format < 0 || format >= count || !kPictureFormats[format].mPreset) {
        h.m_cameraFormat.SetSilently(eCustomFormat);
        return;
    }
    const PictureFormat& preset = kPictureFormats[format];
    h.m_aspectW.SetSilently(preset.mWidth);
    h.m_aspectH.SetSilently(preset.mHeight);
    h.m_cameraFormat.SetSilently(eCustomFormat);
    h.m_resolutionMode.SetSilently(eFixedResolution);
    // SetPixelRatio puts the format to custom whenever the ratio changes, so the chosen format has
    // to be stored after this call. Stored before it, the format would be lost.
    SetPixelRatio(preset.mPixelRatio);
    h.m_cameraFormat.SetSilently(format);
    const double width = h.m_aspectW.GetCache();
    const double height = h.m_aspectH.GetCache();
    // Width and height are in pixels at this point. A mode that holds one or both of them as a
    // ratio gets them converted and is then restored.
    switch (mode) {
    case eFixedRatio:
        // The shape of the picture over a height of 1. With 720 by 576 and a pixel ratio of 1.0667
        // this is 1.0667 / 576 * 720, about 1.3333.
        h.m_aspectW.SetSilently(h.m_pixelAspectRatio.GetCache() / height * width);
        h.m_aspectH.SetSilently(1.0);
        h.m_resolutionMode.SetSilently(eFixedRatio);
        break;
    case eFixedWidthResolution:
        // The width stays in pixels and the height becomes a fraction of it: 576 / 720 is 0.8.
        h.m_aspectH.SetSilently(height / width);
        h.m_resolutionMode.SetSilently(eFixedWidthResolution);
        break;
    case eFixedHeightResolution:
        // The height stays in pixels and the width becomes a multiple of it: 720 / 576 is 1.25.
        h.m_aspectW.SetSilently(width / height);
        h.m_resolutionMode.SetSilently(eFixedHeightResolution);
        break;
    // Window size and fixed resolution keep the pixel size of the preset, and both end in fixed
    // resolution.
    default:
        break;
    }
}

void ZuMoxCamera::SetAspect(ECameraAspectRatioMode mode, double width, double height)
{
    if (!m_holder)
        return;
    Holder& h = *m_holder;
    // The mode decides what the two numbers are: a pixel size is held at 1 or more, a ratio at
    // 0.001 or more. Fixed width with 720 and 0.8 is a width in pixels and a height relative to
    // it, the same form that SetFormat stores for this mode.
    switch (mode) {
    case eWindowSize:
        h.m_aspectW.SetSilently(width);
        h.m_aspectH.SetSilently(height);
        break;
    case eFixedRatio:
        h.m_aspectW.SetSilently(AtLeast(width, 0.001));
        // The given height is not used, as a fixed ratio is held against a height of 1. For a 4 by
        // 3 picture pass a width of 1.3333; a width of 4 with a height of 3 would be stored as 4
        // to 1.
        h.m_aspectH.SetSilently(1.0);
        break;
    case eFixedResolution:
        h.m_aspectW.SetSilently(AtLeast(width, 1.0));
        h.m_aspectH.SetSilently(AtLeast(height, 1.0));
        break;
    case eFixedWidthResolution:
        h.m_aspectW.SetSilently(AtLeast(width, 1.0));
        h.m_aspectH.SetSilently(AtLeast(height, 0.001));
        break;
    case eFixedHeightResolution:
        h.m_aspectW.SetSilently(AtLeast(width, 0.001));
        h.m_aspectH.SetSilently(AtLeast(height, 1.0));
        break;
    default:
        break;
    }
    // A size given by hand belongs to no preset, even when its numbers equal one.
    h.m_cameraFormat.SetSilently(eCustomFormat);
    h.m_resolutionMode.SetSilently(mode);
}

void ZuMoxCamera::SetPixelRatio(double ratio)
{
    // Writing the ratio that is already stored returns before the format is touched, so a named
    // format survives it.
    if (!m_holder || ratio == m_holder->m_pixelAspectRatio.GetCache())
        return;
    // Held within 0.05 and 20: a ratio of 50 is stored as 20, and NaN as 0.05.
    m_holder->m_pixelAspectRatio.SetSilently(Clamp(ratio, kMinPixelRatio, kMaxPixelRatio));
    m_holder->m_cameraFormat.SetSilently(eCustomFormat);
}

double ZuMoxCamera::ComputePixelRatio(unsigned width, unsigned height, double displayRatio)
{
    // A size of 0 counts as 1, so that no division by zero arises. For 720 by 576 pixels shown at
    // 1.3333, w / h is 1.25 and the answer about 1.0667.
    const double w = width ? double(width) : 1.0;
    const double h = height ? double(height) : 1.0;
    return displayRatio / (w / h);
}

// Film and lens

void ZuMoxCamera::SetFilmAspectRatio()
{
    // Needs a holder, which each caller has checked, and has to run after width and height are
    // stored, as it divides what the properties hold. The height is not 0 because the setters
    // bound it and the film formats in use have a height.
    m_holder->m_filmAspectRatio.Set(m_holder->m_filmWidth.GetCache() / m_holder->m_filmHeight.GetCache());
}

void ZuMoxCamera::SetApertureFormat(ECameraApertureFormat format)
{
    if (!m_holder)
        return;
    Holder& h = *m_holder;
    // A format from the table brings its width, height and squeeze ratio with it. Custom, or a
    // value outside the range, changes the index alone and keeps the film size.
    if (format >= e16mmTheatrical && format <= eIMAX) {
        const FilmFormat& film = kFilmFormats[format];
        h.m_filmFormatIndex.SetSilently(format);
        h.m_filmWidth.SetSilently(film.mWidth);
        h.m_filmHeight.SetSilently(film.mHeight);
        h.m_filmSqueezeRatio.SetSilently(film.mSqueeze);
    } else {
        h.m_filmFormatIndex.SetSilently(eCustomAperture);
    }
    SetFilmAspectRatio();
}

void ZuMoxCamera::SetApertureWidth(double width)
{
    // Writing the stored width again keeps the film format. A new width makes it custom, as the
    // size need no longer match the table row.
    if (!m_holder || width == m_holder->m_filmWidth.GetCache())
        return;
    m_holder->m_filmWidth.SetSilently(AtLeast(width, kMinFilm));
    m_holder->m_filmFormatIndex.SetSilently(eCustomAperture);
    SetFilmAspectRatio();
}

void ZuMoxCamera::SetApertureHeight(double height)
{
    if (!m_holder || height == m_holder->m_filmHeight.GetCache())
        return;
    // The bound matters most here: the height is the divisor of the film aspect ratio computed
    // below.
    m_holder->m_filmHeight.SetSilently(AtLeast(height, kMinFilm));
    m_holder->m_filmFormatIndex.SetSilently(eCustomAperture);
    SetFilmAspectRatio();
}

void ZuMoxCamera::SetSqueezeRatio(double ratio)
{
    if (!m_holder || ratio == m_holder->m_filmSqueezeRatio.GetCache())
        return;
    // Held above zero because FieldOfViewToFocalLength multiplies by it and a zero would make each
    // focal length 0.
    m_holder->m_filmSqueezeRatio.SetSilently(AtLeast(ratio, kMinFilm));
    m_holder->m_filmFormatIndex.SetSilently(eCustomAperture);
    SetFilmAspectRatio();
}

double ZuMoxCamera::FocalLengthToFieldOfView(double width, double height, double focalLength) const
{
    // The tangent of the half angle: half the film size in millimetres over the focal length.
    // Vertical mode goes by the height, the other modes by the width times the squeeze ratio. A
    // width of 1 inch, a focal length of 12.7 and a squeeze ratio of 1 give 25.4 / 12.7 * 0.5 = 1,
    // so the answer is 90 degrees.
    double x;
    if (GetApertureMode() == eVertical)
        x = height * kMillimetresPerInch / focalLength * 0.5;
    else
        x = width * kMillimetresPerInch / focalLength * GetFilmSqueezeRatio() * 0.5;
    return std::atan(x) * kDegreesOfDoubledArcTangent;
}

double ZuMoxCamera::FieldOfViewToFocalLength(double width, double height, double fieldOfView) const
{
    // The inverse of FocalLengthToFieldOfView in the same aperture mode: 1 inch, squeeze ratio 1
    // and 90 degrees give 25.4 / 1 * 0.5 = 12.7. The angle is not checked here and has to lie
    // between 0 and 180, both excluded.
    double size;
    if (GetApertureMode() == eVertical)
        size = height * kMillimetresPerInch;
    else
        size = width * kMillimetresPerInch * GetFilmSqueezeRatio();
    return size / std::tan(fieldOfView * kRadiansOfHalfDegree) * 0.5;
}

void ZuMoxCamera::SetFieldOfViewAngle(double fieldOfView)
{
    // Stores a focal length, not the angle: the FieldOfView property and its curve stay as they
    // are. Film size, squeeze ratio and aperture mode enter the result, so they have to be set
    // first; changing one later changes the angle that ComputeFieldOfView gives.
    const double angle = Clamp(fieldOfView, kMinFieldOfView, kMaxFieldOfView);
    SetFocalLength(FieldOfViewToFocalLength(GetFilmWidth(), GetFilmHeight(), angle));
}

double ZuMoxCamera::ComputeFieldOfView() const
{
    // Worked out anew at each call. With the values of Reset, vertical mode, a height of 0.612
    // inches and a focal length of 35, the tangent is about 0.222 and the angle about 25.04
    // degrees. A focal length of 0 leads to an infinite quotient and 180 degrees, which the bound
    // turns into 179.
    return Clamp(FocalLengthToFieldOfView(GetFilmWidth(), GetFilmHeight(), GetFocalLength()), kMinFieldOfView,
                 kMaxFieldOfView);
}

// Clipping planes

void ZuMoxCamera::SetNearPlane(double distance)
{
    if (!m_holder)
        return;
    const double nearPlane = Clamp(distance, kMinPlane, kMaxPlane);
    m_holder->m_nearPlane.SetSilently(nearPlane);
    // Near may equal far but not pass it: with far at 4000, a near plane of 5000 moves far to 5000
    // as well.
    if (nearPlane > m_holder->m_farPlane.GetCache())
        m_holder->m_farPlane.SetSilently(nearPlane);
}

void ZuMoxCamera::SetFarPlane(double distance)
{
    if (!m_holder)
        return;
    const double farPlane = Clamp(distance, kMinPlane, kMaxPlane);
    m_holder->m_farPlane.SetSilently(farPlane);
    // The mirror case: with near at 10, a far plane of 5 pulls near down to 5. When both planes
    // are set, the second call can therefore move the one set first.
    if (m_holder->m_nearPlane.GetCache() > farPlane)
        m_holder->m_nearPlane.SetSilently(farPlane);
}

// The animatable values

ZuProperty* ZuMoxCamera::Animated(int which) const
{
    // The index is not checked, so it has to be one of the holder's property indices. Null comes
    // back without a holder and for a property that could not be created.
    return m_holder ? m_holder->m_animated[which] : nullptr;
}

double ZuMoxCamera::AnimatedValue(int which) const
{
    ZuProperty* property = Animated(which);
    return property ? property->GetDouble() : 0.0;
}

// Writes the property and then the curve of the default take, each where it exists. A detached
// camera has just the property. The curve holds a float, so the two can differ by its rounding.
void ZuMoxCamera::WriteDefault(int which, Channel channel, double value)
{
    if (ZuProperty* property = Animated(which))
        property->SetDouble(value);
    // Qualified because this method hides the function of the same name in the namespace.
    ZuMoxAttributeChannels::WriteDefault(DefaultCurve(*this, channel), value);
}

double ZuMoxCamera::GetRoll() const
{
    // Reads the property, where GetDefaultRoll prefers the curve of the default take.
    return AnimatedValue(Holder::eRoll);
}

double ZuMoxCamera::GetTurnTable() const
{
    return AnimatedValue(Holder::eTurnTable);
}

// Makes the getter and setter of one animatable number. The getter prefers the curve of the
// default take and falls back to the property; the setter writes both. Name has to match an
// accessor of ZuMoxTakeNode, and Index a property index of the holder.
#define ZU_CAMERA_DEFAULT(Name, Index)                                                                          \
    double ZuMoxCamera::GetDefault##Name() const                                                                \
    {                                                                                                            \
        return ReadDefault(*this, &ZuMoxTakeNode::Get##Name, Animated(Holder::Index));                           \
    }                                                                                                            \
    void ZuMoxCamera::SetDefault##Name(double value)                                                            \
    {                                                                                                            \
        WriteDefault(Holder::Index, &ZuMoxTakeNode::Get##Name, value);                                           \
    }

ZU_CAMERA_DEFAULT(FieldOfView, eFieldOfView)
ZU_CAMERA_DEFAULT(FieldOfViewX, eFieldOfViewX)
ZU_CAMERA_DEFAULT(FieldOfViewY, eFieldOfViewY)
ZU_CAMERA_DEFAULT(OpticalCenterX, eOpticalCenterX)
ZU_CAMERA_DEFAULT(OpticalCenterY, eOpticalCenterY)
ZU_CAMERA_DEFAULT(Roll, eRoll)
ZU_CAMERA_DEFAULT(TurnTable, eTurnTable)

#undef ZU_CAMERA_DEFAULT

ZugeRGBVector ZuMoxCamera::GetBackgroundColor() const
{
    // Black is the answer when the property is missing. There are four places because
    // SetBackgroundColor hands the property four values.
    double stored[4] = {0.0, 0.0, 0.0, 1.0};
    if (ZuProperty* property = Animated(Holder::eBackgroundColor))
        property->GetDoubleArray(stored);
    ZugeRGBVector color;
    for (int i = 0; i < 3; ++i)
        color[i] = stored[i];
    // The alpha is 1 whatever the property holds in its fourth place.
    color[3] = 1.0;
    return color;
}

ZugeRGBVector ZuMoxCamera::GetDefaultBackgroundColor() const
{
    ZugeRGBVector color = GetBackgroundColor();
    // Each component is decided alone: where the default take lacks a curve, the component read
    // from the property stays. ChannelDefault uses this result while the channels are being built.
    for (int i = 0; i < 3; ++i)
        color[i] = ValueOr(DefaultCurve(*this, kBackgroundAccessors[i]), color[i]);
    return color;
}

void ZuMoxCamera::SetBackgroundColor(const ZugeRGBVector& color)
{
    if (ZuProperty* property = Animated(Holder::eBackgroundColor)) {
        // The alpha of the given colour is not stored; 1 takes its place.
        const double values[4] = {color[0], color[1], color[2], 1.0};
        property->SetDoubleArray(values);
    }
    for (int i = 0; i < 3; ++i)
        ZuMoxAttributeChannels::WriteDefault(DefaultCurve(*this, kBackgroundAccessors[i]), color[i]);
}

// Position and background objects

void ZuMoxCamera::SetPosition(const ZugeTVector& position)
{
    // The camera keeps no position of its own: it is the local translation of its node. While the
    // camera is detached the value is dropped, so it has to be set again after attaching.
    if (ZuMoxNode* node = NodeOf(*this))
        node->SetLocalTranslation(position);
}

ZugeTVector ZuMoxCamera::GetPosition() const
{
    ZuMoxNode* node = NodeOf(*this);
    return node ? node->GetLocalTranslation() : ZugeTVector();
}

void ZuMoxCamera::ConnectBackgroundObject(ZuMoxObject* object)
{
    ZuMoxPropertyHandler* source = object ? object->GetPropertyHandler() : nullptr;
    ZuMoxTakeNodeContainer* node = GetNode();
    ZuMoxPropertyHandler* holder = node ? node->GetPropertyHandler() : nullptr;
    // A source that is already connected is left alone, so repeated calls do not ask for a second
    // connection. A missing object, node or handler ends the call without effect.
    if (source && holder && !holder->IsConnectedSrc(source))
        holder->ConnectSrc(source);
}

void ZuMoxCamera::SetBackgroundTexture(ZuMoxObject* texture)
{
    ZuMoxTakeNodeContainer* node = GetNode();
    ZuMoxPropertyHandler* holder = node ? node->GetPropertyHandler() : nullptr;
    // A detached camera has nothing to connect to, and the remembered texture stays as it was.
    if (!holder)
        return;
    ZuMoxPropertyHandler* source = texture ? texture->GetPropertyHandler() : nullptr;
    ZuPlug* earlier = m_backgroundTexture.Get();
    // The earlier texture is disconnected when another one, or none, takes its place. The
    // comparison with the new source spares an existing connection when the same texture is set
    // again.
    if (earlier && earlier != source && holder->IsConnectedSrc(earlier))
        holder->DisconnectSrc(earlier);
    ConnectBackgroundObject(texture);
    // Remembered just when the connection really stands, so the handle does not name a texture
    // that was not connected. A null texture clears it.
    m_backgroundTexture = source && holder->IsConnectedSrc(source) ? HdlZuObject(source) : HdlZuObject();
}

// Defaults and copies

void ZuMoxCamera::Reset()
{
    SetPosition(ZugeTVector(0.0, 0.0, -50.0, 1.0));
    ResetAllButPosition();
}

void ZuMoxCamera::ResetAllButPosition()
{
    m_upVector = ZugeTVector(0.0, 1.0, 0.0, 1.0);
    m_interestPosition = ZugeTVector(0.0, 0.0, 0.0, 1.0);

    // This part copes with a missing holder by itself and can therefore stand before the check
    // further down.
    SetProjectionType(ePerspective);
    SetDefaultRoll(0.0);
    // These go to the properties alone, while roll and turntable pass through SetDefault methods
    // and reach the curves of the default take too.
    const struct
    {
        int mIndex;
        double mValue;
    } values[] = {
        {Holder::eFieldOfView, 40.0},    {Holder::eFieldOfViewX, 1.0},   {Holder::eFieldOfViewY, 1.0},
        {Holder::eOpticalCenterX, 0.0},  {Holder::eOpticalCenterY, 0.0},
    };
    for (const auto& v : values)
        if (ZuProperty* property = Animated(v.mIndex))
            property->SetDouble(v.mValue);
    if (ZuProperty* background = Animated(Holder::eBackgroundColor)) {
        const double gray[4] = {0.63, 0.63, 0.63, 1.0};
        background->SetDoubleArray(gray);
    }
    SetDefaultTurnTable(0.0);

    // Without a holder the rest is left out, including the camera's own members set near the end.
    if (!m_holder)
        return;
    Holder& h = *m_holder;
    h.m_displayTurnTableIcon.SetSilently(true);
    if (ZuProperty* blur = Animated(Holder::eMotionBlurIntensity))
        blur->SetDouble(1.0);
    h.m_useMotionBlur.SetSilently(false);
    h.m_useRealTimeMotionBlur.SetSilently(true);

    // Written directly, past SetFormat and SetAspect: the format stays custom although
    // kPictureFormats has a row of 320 by 200.
    h.m_cameraFormat.SetSilently(eCustomFormat);
    h.m_resolutionMode.SetSilently(eWindowSize);
    h.m_aspectW.SetSilently(320.0);
    h.m_aspectH.SetSilently(200.0);
    h.m_pixelAspectRatio.SetSilently(1.0);
    h.m_lockMode.SetSilently(false);

    const FilmFormat& film = kFilmFormats[e35mmTVProjection];
    h.m_filmFormatIndex.SetSilently(e35mmTVProjection);
    h.m_filmWidth.SetSilently(film.mWidth);
    h.m_filmHeight.SetSilently(film.mHeight);
    h.m_filmSqueezeRatio.SetSilently(film.mSqueeze);
    // Has to follow the width and height written just above: 0.816 / 0.612 is about 1.3333.
    SetFilmAspectRatio();
    h.m_apertureMode.SetSilently(eVertical);
    // Both planes are written past their setters, so near has to stay at or below far by the
    // choice of these two numbers.
    h.m_nearPlane.SetSilently(10.0);
    h.m_farPlane.SetSilently(4000.0);
    h.m_focalLength.SetSilently(35.0);

    m_backgroundMediaName = "";
    m_backgroundTextureName = "";
    h.m_useFrameColor.SetSilently(false);
    h.m_frameColor.Set(ZugeRGBVector(0.3, 0.3, 0.3, 1.0));
    h.m_showName.SetSilently(true);
    h.m_showGrid.SetSilently(true);
    h.m_showOpticalCenter.SetSilently(false);
    h.m_showAzimut.SetSilently(true);
    h.m_showTimeCode.SetSilently(false);
    h.m_viewFrustum.SetSilently(true);
    h.m_viewFrustumNearFarPlane.SetSilently(false);
    h.m_viewFrustumBackPlaneMode.SetSilently(eWhenMedia);
    h.m_backPlaneDistance.SetSilently(100.0);
    h.m_backPlaneDistanceMode.SetSilently(eRelativeToInterest);
    h.m_viewCameraToLookAt.SetSilently(true);
    h.m_fitImage.SetSilently(false);
    h.m_crop.SetSilently(false);
    h.m_center.SetSilently(true);
    h.m_keepRatio.SetSilently(true);
    h.m_backgroundMode.SetSilently(eBackground);
    h.m_backgroundAlphaTreshold.SetSilently(0.5);
    h.m_foregroundTransparent.SetSilently(true);
    h.m_displaySafeArea.SetSilently(false);
    h.m_safeAreaDisplayStyle.SetSilently(eSquare);
    h.m_safeAreaAspectRatio.Set(1.33333333333333);
    h.m_use2DMagnifierZoom.SetSilently(false);
    h.m_useRealTimeDOFAndAA.SetSilently(false);
    h.m_useDepthOfField.SetSilently(false);
    h.m_focusSource.SetSilently(eCameraInterest);
    h.m_focusAngle.SetSilently(3.5);
    h.m_focusDistance.SetSilently(200.0);
    h.m_useAntialiasing.SetSilently(false);
    h.m_antialiasingIntensity.SetSilently(0.77777);
    h.m_useAccumulationBuffer.SetSilently(false);
    h.m_frameSamplingCount.SetSilently(7);
    m_showInfoOnMoving = true;
    m_displaySafeAreaOnRender = false;
    m_showAudio = false;
    m_audioColor = ZugeRGBVector(0.0, 1.0, 0.0, 1.0);
    m_antialiasingMethod = 0;
    m_frameSamplingType = 1;
    const struct
    {
        int mIndex;
        double mValue;
    } magnifier[] = {{Holder::eMagnifierZoom, 100.0}, {Holder::eMagnifierX, 50.0}, {Holder::eMagnifierY, 50.0}};
    // Created properties can be missing even with a holder, so each is checked, unlike the member
    // properties above.
    for (const auto& v : magnifier)
        if (ZuProperty* property = Animated(v.mIndex))
            property->SetDouble(v.mValue);
}

ZuMoxCamera& ZuMoxCamera::Copy(const ZuMoxCamera& other)
{
    // A copy onto itself, or with either holder missing, changes nothing, so that no partial copy
    // comes about.
    if (&other == this || !m_holder || !other.m_holder)
        return *this;
    m_upVector = other.m_upVector;
    m_interestPosition = other.m_interestPosition;
    // Without a node SetPosition would drop the value. A source that is detached answers a default
    // vector, which an attached target then takes.
    if (GetNode())
        SetPosition(other.GetPosition());

    // The source is read from its property, not from its curve; the target receives the value in
    // its property and in the curve of its default take.
    SetDefaultRoll(other.GetRoll());
    SetDefaultTurnTable(other.GetTurnTable());

    Holder& h = *m_holder;
    Holder& o = *other.m_holder;
    // Values go from cache to cache, past the setters, which would put the formats back to custom
    // or let one clipping plane move the other, depending on the order of the calls.
    h.m_cameraProjectionType.SetSilently(o.m_cameraProjectionType.GetCache());
    h.m_cameraFormat.SetSilently(o.m_cameraFormat.GetCache());
    h.m_resolutionMode.SetSilently(o.m_resolutionMode.GetCache());
    // A braced list under auto needs elements of one type, so each of these loops holds members of
    // the same property type.
    for (auto member : {&Holder::m_aspectW, &Holder::m_aspectH, &Holder::m_pixelAspectRatio, &Holder::m_nearPlane,
                        &Holder::m_farPlane})
        (h.*member).SetSilently((o.*member).GetCache());
    h.m_lockMode.SetSilently(o.m_lockMode.GetCache());
    h.m_filmFormatIndex.SetSilently(o.m_filmFormatIndex.GetCache());
    h.m_apertureMode.SetSilently(o.m_apertureMode.GetCache());
    for (auto member : {&Holder::m_filmWidth, &Holder::m_filmHeight, &Holder::m_filmSqueezeRatio,
                        &Holder::m_focalLength})
        (h.*member).SetSilently((o.*member).GetCache());
    m_backgroundMediaName = other.m_backgroundMediaName;
    m_backgroundTextureName = other.m_backgroundTextureName;
    h.m_viewFrustumBackPlaneMode.SetSilently(o.m_viewFrustumBackPlaneMode.GetCache());
    h.m_backgroundMode.SetSilently(o.m_backgroundMode.GetCache());
    h.m_foregroundTransparent.SetSilently(o.m_foregroundTransparent.GetCache());
    h.m_backgroundAlphaTreshold.SetSilently(o.m_backgroundAlphaTreshold.GetCache());
    for (auto member : {&Holder::m_fitImage, &Holder::m_center, &Holder::m_keepRatio, &Holder::m_crop})
        (h.*member).SetSilently((o.*member).GetCache());
    h.m_backPlaneDistance.SetSilently(o.m_backPlaneDistance.GetCache());
    h.m_backPlaneDistanceMode.SetSilently(o.m_backPlaneDistanceMode.GetCache());
    for (auto member : {&Holder::m_viewFrustum, &Holder::m_viewFrustumNearFarPlane, &Holder::m_showGrid,
                        &Holder::m_showAzimut, &Holder::m_showName})
        (h.*member).SetSilently((o.*member).GetCache());
    m_showInfoOnMoving = other.m_showInfoOnMoving;
    h.m_showTimeCode.SetSilently(o.m_showTimeCode.GetCache());
    h.m_displaySafeArea.SetSilently(o.m_displaySafeArea.GetCache());
    h.m_safeAreaDisplayStyle.SetSilently(o.m_safeAreaDisplayStyle.GetCache());
    m_displaySafeAreaOnRender = other.m_displaySafeAreaOnRender;
    m_showAudio = other.m_showAudio;

    // Goes through the setter, so that the three background curves of the target's default take
    // follow along with the property.
    SetBackgroundColor(other.GetBackgroundColor());
    m_audioColor = other.m_audioColor;

    h.m_useFrameColor.SetSilently(o.m_useFrameColor.GetCache());
    h.m_frameColor.SetSilently(o.m_frameColor.GetCache());
    for (auto member : {&Holder::m_useRealTimeDOFAndAA, &Holder::m_useAntialiasing})
        (h.*member).SetSilently((o.*member).GetCache());
    h.m_antialiasingIntensity.SetSilently(o.m_antialiasingIntensity.GetCache());
    m_antialiasingMethod = other.m_antialiasingMethod;
    h.m_frameSamplingCount.SetSilently(o.m_frameSamplingCount.GetCache());
    m_frameSamplingType = other.m_frameSamplingType;
    h.m_useAccumulationBuffer.SetSilently(o.m_useAccumulationBuffer.GetCache());
    h.m_useDepthOfField.SetSilently(o.m_useDepthOfField.GetCache());
    h.m_focusSource.SetSilently(o.m_focusSource.GetCache());
    h.m_focusDistance.SetSilently(o.m_focusDistance.GetCache());
    h.m_focusAngle.SetSilently(o.m_focusAngle.GetCache());
    return *this;
}

} // namespace moxsdk_2005_08_beta1
