// The node-attribute fields of a version 5 "Model" block: null, marker,
// optical reference, skeleton, camera switcher, light and camera.
#include "base/ZugeRGBVector.h"
#include "base/ZugeTVector.h"
#include "io/IMoxObject.h"
#include "objects/ZuDataType.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxSkeleton.h"
#include "writers/ZuMoxWriterMox.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Writes the attribute fields that tell a reader what kind of object a node is, with the settings
// of that kind. The methods are independent of each other: each one fetches or is handed its
// attribute and puts fields into m_file, which must already be set and stand inside the enclosing
// block. Fields go out in a fixed order, with nested blocks opened and closed within the same
// method. What happens without an attribute differs: markers, lights and cameras write nothing,
// while nulls and camera switchers write default values. The file-local helpers turn vectors into
// three-value fields and format numbers into names.
constexpr int kPropertiesVersion = 100;
constexpr int kSwitcherVersion = 100;
constexpr int kLightGeometryVersion = 123;
constexpr int kLightTypeVersion = 202;
constexpr int kCameraVersion = 220;

// Only the first three components are written; the fourth one of the color is dropped, so a field
// written here cannot carry it.
void WriteColor(IMoxObject& file, const char* name, const ZugeRGBVector& color)
{
    const double values[3] = {color[0], color[1], color[2]};
    file.WriteVector3Field(name, values);
}

// Copies the first three components into plain doubles, because the field call takes an array and
// not the vector type. A fourth component would not reach the file.
void WriteVector(IMoxObject& file, const char* name, const ZugeTVector& vector)
{
    const double values[3] = {vector[0], vector[1], vector[2]};
    file.WriteVector3Field(name, values);
}

// The table is indexed by the format number, so its order must match the numbering of the camera's
// formats. For example 3 gives "PAL", and 9 gives "Custom" from the table itself.
const char* CameraFormatName(int format)
{
    static const char* const kNames[] = {"Custom", "D1 NTSC", "NTSC", "PAL", "D1 PAL", "HD", "640x480",
                                         "320x200", "320x240", "Custom", "Full Screen"};
    // The bounds follow the table's eleven entries, 0 to 10. Adding a name means raising the upper
    // bound too, or the new entry is never reached; a number outside the range, such as -1 or 11,
    // becomes "Custom".
    return format >= 0 && format <= 10 ? kNames[format] : "Custom";
}

// Works like CameraFormatName, with the aperture format as the index: 3 gives "35mm Academy" and
// 11 gives "Imax".
const char* ApertureFormatName(int format)
{
    static const char* const kNames[] = {"Custom",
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
    // The check starts at 1 because 0 is "Custom" either way. The upper bound 11 is the last of
    // the twelve entries and has to move with the table.
    return format >= 1 && format <= 11 ? kNames[format] : "Custom";
}

// Looks the type up by its name and asks the node whether any take animates a property of that
// type.
bool IsAnimatedByType(ZuMoxNode* node, const char* typeName)
{
    ZuDataType* type = FindDataType(typeName);
    // A type name that is not found counts as not animated, so the caller then writes the default
    // value instead of losing it.
    return type && node->IsAnimatedInAnyTakeByDataType(nullptr, nullptr, type);
}

}  // namespace

// The attribute may be missing: a node without one is still written as a null, with the default
// size.
void ZuMoxWriterMox::WriteNull(ZuMoxNull* null)
{
    m_file->WriteStringField("Type", "Null");
    m_file->WriteStringField("TypeFlags", "Null");
    OpenBlock("Properties");
    m_file->WriteIntField("Version", kPropertiesVersion);
    m_file->WriteDoubleField("Size", null ? null->GetSize() : ZuMoxNull::GetDefaultSize());
    CloseBlock();
}

// Fields are written in three parts: type and Properties, the reach values of an IK effector, and
// the color once more as channel defaults.
void ZuMoxWriterMox::WriteMarker(ZuMoxNode* node)
{
    ZuMoxMarker* marker = node->GetMarker<ZuMoxMarker>();
    if (!marker)
        return;
    static const char* const kTypes[] = {"Marker", "OpticalMarker", "IKEffector", "FKEffector"};
    int type = marker->GetType();
    // The type indexes kTypes, so it is checked first. A value outside 0 to 3 leaves the Type
    // field out, while the fields after it are written all the same.
    if (type >= 0 && type <= 3)
        m_file->WriteStringField("Type", kTypes[type]);
    m_file->WriteStringField("TypeFlags", "Marker");
    // Read once and used twice, so the Color property above and the channel defaults below hold
    // the same values.
    ZugeRGBVector color = marker->GetColor();
    OpenBlock("Properties");
    m_file->WriteIntField("Version", kPropertiesVersion);
    m_file->WriteIntField("Look", static_cast<int>(marker->GetLook()));
    m_file->WriteDoubleField("Size", marker->GetSize());
    WriteColor(*m_file, "Color", color);
    m_file->WriteIntField("ShowLabel", marker->GetShowLabel() ? 1 : 0);
    CloseBlock();
    // Only IK effectors have reach values. Translation and rotation are tested separately, so one
    // can be written here as a default while the other is left to its animated channel.
    if (type == ZuMoxMarker::eIKEffector) {
        // An animated reach is listed with the animated channels instead.
        if (!IsAnimatedByType(node, "IK Reach Translation"))
            m_file->WriteDoubleField("IKReachTranslation", marker->GetDefaultIKReachTranslation());
        if (!IsAnimatedByType(node, "IK Reach Rotation"))
            m_file->WriteDoubleField("IKReachRotation", marker->GetDefaultIKReachRotation());
    }
    // The color is repeated as a channel with three sub-channels. They are named X, Y and Z
    // although they hold color components: a color of (1, 0.5, 0) gives the defaults X 1, Y 0.5
    // and Z 0.
    OpenNamedBlock("Channel", "Color");
    const char* const axes[3] = {"X", "Y", "Z"};
    for (int c = 0; c < 3; ++c) {
        // The field is begun by hand because the axis name has to stand as a value between the
        // field name and the opening of its block. CloseBlock then ends both the block and the
        // field.
        m_file->BeginField("Channel");
        m_file->WriteValueZuString(ZuString(axes[c]));
        m_file->OpenFieldBlock();
        m_file->WriteDoubleField("Default", color[c]);
        CloseBlock();
    }
    CloseBlock();
}

// Needs no node, since both fields are constant. The flags are the same as a marker's, so the Type
// field is what tells the two apart.
void ZuMoxWriterMox::WriteOpticalReference()
{
    m_file->WriteStringField("Type", "Optical");
    m_file->WriteStringField("TypeFlags", "Marker");
}

// Picks the fields by skeleton type. Root and effector share one layout and the two limb types
// share another; any other type writes nothing.
void ZuMoxWriterMox::WriteSkeleton(ZuMoxNode* node)
{
    ZuMoxSkeleton* skeleton = node->GetSkeleton();
    // A missing skeleton becomes -1 and is meant to reach the default branch. The cases below use
    // the skeleton without a check, so no skeleton type handled there may have the value -1.
    int type = skeleton ? skeleton->GetSkeletonType() : -1;
    switch (type) {
    case ZuMoxSkeleton::eRoot:
    case ZuMoxSkeleton::eEffector:
        // Written as a root, an effector would read back as one.
        m_file->WriteStringField("Type", type == ZuMoxSkeleton::eEffector ? "Effector" : "Root");
        // One field with three values, written one by one between BeginField and EndField. An
        // effector gets the same three flags as a root, so only its Type sets it apart.
        m_file->BeginField("TypeFlags");
        for (const char* flag : {"Null", "Skeleton", "Root"})
            m_file->WriteValueString(flag);
        m_file->EndField();
        OpenBlock("Properties");
        m_file->WriteIntField("Version", kPropertiesVersion);
        m_file->WriteDoubleField("Size", skeleton->GetSize());
        CloseBlock();
        break;
    case ZuMoxSkeleton::eLimb:
    case ZuMoxSkeleton::eLimbNode:
        m_file->WriteStringField("Type", type == ZuMoxSkeleton::eLimb ? "Limb" : "LimbNode");
        m_file->WriteStringField("TypeFlags", "Skeleton");
        // The length belongs to eLimb alone; a limb node gets the same Properties block but no
        // LimbLength field.
        if (type == ZuMoxSkeleton::eLimb)
            m_file->WriteDoubleField("LimbLength", skeleton->GetLimbLength());
        OpenBlock("Properties");
        m_file->WriteIntField("Version", kPropertiesVersion);
        m_file->WriteDoubleField("Size", skeleton->GetSize());
        WriteColor(*m_file, "Color", skeleton->GetLimbColor());
        CloseBlock();
        break;
    default:
        break;
    }
}

// Inside a model the caller passes true for inModel, which adds the type field; the remaining
// fields are the same in both uses.
void ZuMoxWriterMox::WriteCameraSwitcherAttribute(ZuMoxNode* node, bool inModel)
{
    ZuMoxCameraSwitcher* switcher = node->GetCameraSwitcher();
    // Without its type a model reads back as a mesh.
    if (inModel)
        m_file->WriteStringField("Type", "CameraSwitcher");
    m_file->WriteStringField("AnimationMode", "Global");
    m_file->WriteIntField("Version", kSwitcherVersion);
    m_file->WriteStringField("Name", "Camera Switcher");
    // Without a switcher attribute the index falls back to 0, so the field is present in either
    // case.
    m_file->WriteIntField("CameraId", switcher ? switcher->GetDefaultCameraIndex() : 0);
    m_file->WriteIntField("CameraName", 100);
}

// Writes the light's default values. These are single values and not curves, so animation of the
// same properties has to be written elsewhere.
void ZuMoxWriterMox::WriteLight(ZuMoxNode* node)
{
    ZuMoxLight* light = node->GetLight<ZuMoxLight>();
    if (!light)
        return;
    m_file->WriteStringField("Type", "Light");
    m_file->WriteStringField("TypeFlags", "Light");
    m_file->WriteIntField("GeometryVersion", kLightGeometryVersion);
    m_file->WriteIntField("LightTypeVersion", kLightTypeVersion);
    m_file->WriteIntField("LightType", static_cast<int>(light->GetLightType()));
    m_file->WriteIntField("CastLight", light->GetCastLightOnObject() ? 1 : 0);
    // GetDefaultColor fills the color through its argument. Starting from white gives the field a
    // defined value even if the call changes nothing.
    ZugeRGBVector color(1.0, 1.0, 1.0, 1.0);
    light->GetDefaultColor(color);
    WriteColor(*m_file, "Color", color);
    m_file->WriteDoubleField("Intensity", light->GetDefaultIntensity());
    m_file->WriteDoubleField("ConeAngle", light->GetDefaultConeAngle());
    m_file->WriteDoubleField("Fog", light->GetDefaultFog());
}

// Serves both cameras of the scene and producer cameras. For a producer camera the "Camera" type
// string is left out; the rest is written alike.
void ZuMoxWriterMox::WriteCamera(ZuMoxCamera* camera, bool producer)
{
    if (!camera)
        return;
    // The cast gives null when the camera hangs on no node or on an object of another class. The
    // Name field is then written empty.
    auto* node = dynamic_cast<ZuMoxNode*>(camera->GetNode());
    if (!producer)
        m_file->WriteStringField("Type", "Camera");
    m_file->WriteStringField("TypeFlags", "Camera");
    m_file->WriteIntField("Version", kCameraVersion);
    m_file->WriteStringField("Name", node ? node->GetName() : "");
    WriteVector(*m_file, "Position", camera->GetPosition());
    WriteVector(*m_file, "Up", camera->GetUpVector());
    WriteVector(*m_file, "LookAt", camera->GetInterestPosition());
    m_file->WriteDoubleField("Roll", camera->GetDefaultRoll());
    m_file->WriteDoubleField("TurnTable", camera->GetDefaultTurnTable());
    m_file->WriteIntField("Type", static_cast<int>(camera->GetProjectionType()));
    // The number is turned into a name here, so a format outside the table is stored as "Custom"
    // and its number is not kept.
    m_file->WriteStringField("FormatName", CameraFormatName(static_cast<int>(camera->GetFormat())));
    m_file->WriteIntField("AspectType", static_cast<int>(camera->GetAspectRatioMode()));
    m_file->WriteDoubleField("AspectW", camera->GetAspectWidth());
    m_file->WriteDoubleField("AspectH", camera->GetAspectHeight());
    m_file->WriteDoubleField("PixelRatio", camera->GetPixelRatio());
    m_file->WriteDoubleField("NearPlane", camera->GetNearPlane());
    m_file->WriteDoubleField("FarPlane", camera->GetFarPlane());
    m_file->WriteIntField("CameraLock", camera->GetLockMode() ? 1 : 0);
    m_file->WriteStringField("ApertureFormat", ApertureFormatName(static_cast<int>(camera->GetApertureFormat())));
    m_file->WriteIntField("ApertureMode", static_cast<int>(camera->GetApertureMode()));
    // Width and height go into one field as two values, width first, so the order of these two
    // calls is part of the format.
    m_file->BeginField("CameraAperture");
    m_file->WriteValueDouble(camera->GetFilmWidth());
    m_file->WriteValueDouble(camera->GetFilmHeight());
    m_file->EndField();
    m_file->WriteDoubleField("SqueezeRatio", camera->GetFilmSqueezeRatio());
    m_file->WriteDoubleField("FocalLength", camera->GetFocalLength());
    // This value is computed by the camera at the time of writing, while the X and Y fields after
    // it take the stored defaults.
    m_file->WriteDoubleField("Aperture", camera->ComputeFieldOfView());
    m_file->WriteDoubleField("FieldOfViewXProperty", camera->GetDefaultFieldOfViewX());
    m_file->WriteDoubleField("FieldOfViewYProperty", camera->GetDefaultFieldOfViewY());
    m_file->WriteDoubleField("OpticalCenterXProperty", camera->GetDefaultOpticalCenterX());
    m_file->WriteDoubleField("OpticalCenterYProperty", camera->GetDefaultOpticalCenterY());
    // The field is left out when there is no media name, instead of being written empty like the
    // camera's name.
    if (const char* media = camera->GetBackgroundMediaName())
        m_file->WriteStringField("Media", media);
    m_file->WriteIntField("ViewFrustumPlane", static_cast<int>(camera->GetBackgroundDrawingMode()));
    m_file->WriteIntField("BackgroundMode", static_cast<int>(camera->GetBackgroundDisplayMode()));
    m_file->WriteIntField("ForegroundTransparent", camera->GetForegroundTransparent() ? 1 : 0);
    m_file->WriteDoubleField("BackgroundTreshold", camera->GetBackgroundAlphaThreshold());
    // 8 crop + 4 keep ratio + 2 centre + fit image.
    m_file->WriteIntField("DisplayMode", camera->GetBackgroundPlacementOptions());
    m_file->WriteDoubleField("ViewFrustumPlaneDistance", camera->GetBackgroundDistance());
    m_file->WriteIntField("ViewFrustumPlaneDistanceMode", static_cast<int>(camera->GetBackgroundDistanceMode()));
    // Pairs each field name with its switch. The values are read while the table is built and
    // written in table order, so a new row also fixes the place of its field in the file.
    const struct
    {
        const char* field;
        bool value;
    } switches[] = {
        {"ViewLookAt", camera->GetViewCameraToLookAt()},
        {"ViewFrustum", camera->GetViewFrustumNearFarPlane()},
        {"ShowGrid", camera->GetShowGrid()},
        {"ShowAzimut", camera->GetShowAzimut()},
        {"ShowName", camera->GetShowName()},
        {"ShowInfoOnMoving", camera->GetShowInfoOnMoving()},
        {"ShowTimeCode", camera->GetShowTimeCode()},
        {"DisplaySafeArea", camera->GetDisplaySafeArea()},
    };
    for (const auto& entry : switches)
        m_file->WriteIntField(entry.field, entry.value ? 1 : 0);
    m_file->WriteIntField("SafeAreaStyle", static_cast<int>(camera->GetSafeAreaStyle()));
    m_file->WriteIntField("DisplaySafeAreaOnRender", camera->GetDisplaySafeAreaOnRender() ? 1 : 0);
    m_file->WriteIntField("ShowAudio", camera->GetShowAudio() ? 1 : 0);
    WriteColor(*m_file, "BackGroundColor", camera->GetDefaultBackgroundColor());
    WriteColor(*m_file, "AudioColor", camera->GetAudioColor());
    m_file->WriteIntField("UseFrameColor", camera->GetUseFrameColor() ? 1 : 0);
    WriteColor(*m_file, "FrameColor", camera->GetFrameColor());

    // Groups the render settings in a nested block. Its first three fields carry several values
    // without names, so a reader can tell them apart by position alone and their order must not
    // change.
    OpenBlock("CameraAndLens");
    // Four values: the switch as 0 or 1, the source of the focus distance, the angle and the
    // distance.
    m_file->BeginField("DepthOfField");
    m_file->WriteValueInt(camera->GetUseDepthOfField() ? 1 : 0);
    m_file->WriteValueInt(static_cast<int>(camera->GetFocusDistanceSource()));
    m_file->WriteValueDouble(camera->GetFocusAngle());
    m_file->WriteValueDouble(camera->GetFocusDistance());
    m_file->EndField();
    m_file->BeginField("Antialiasing");
    m_file->WriteValueInt(camera->GetUseAntialiasing() ? 1 : 0);
    m_file->WriteValueInt(camera->GetAntialiasingMethod());
    m_file->WriteValueDouble(camera->GetAntialiasingIntensity());
    m_file->EndField();
    // Sample count, sample type and the accumulation switch as 0 or 1, in this order.
    m_file->BeginField("OverSampling");
    m_file->WriteValueInt(camera->GetFrameSamplingCount());
    m_file->WriteValueInt(camera->GetFrameSamplingType());
    m_file->WriteValueInt(camera->GetUseAccumulationBuffer() ? 1 : 0);
    m_file->EndField();
    m_file->WriteIntField("UseOverSamplingTime", camera->GetUseOverSamplingTime());
    CloseBlock();
}

}  // namespace moxsdk_2005_08_beta1
