// The node attribute a model's "Type" names, and the readers of the null,
// skeleton, marker, camera and light fields.
#include <cmath>
#include <cstring>

#include "base/ZugeRGBVector.h"
#include "base/ZugeTVector.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "objects/ZuDataType.h"
#include "objects/ZuProperty.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxOpticalReference.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxSkeleton.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Builds the node attribute for one model block and fills it from the block's fields.
// ReadNodeAttribute picks the kind from the "Type" text, creates the object through the SDK
// manager, runs the matching reader and sees that the object ends up on the node. The readers
// share the current file object, whose position they move: a field that was found has to be ended
// and a block that was entered has to be left before the next lookup. Fields that are absent
// either keep the object's value or set a fixed default, depending on the field. The small text
// tables turn names in the file into the numbers the setters take.
struct NamedIndex
{
    // Compared with strcmp, so letter case and spaces count.
    const char* text;
    // Handed to a setter or cast to one of the camera's enums, so changing a number changes how
    // existing files load.
    int index;
};

// The numbers go to SetType as they are; ReadMarker later asks the marker for its type to decide
// whether the IK reach fields apply.
const NamedIndex kMarkerTypes[] = {{"Marker", 0}, {"OpticalMarker", 1}, {"IKEffector", 2}, {"FKEffector", 3}};
// ReadSkeleton branches on these numbers: 0 takes no colour, 1 may carry a limb length, 2 has an
// older form of its size, and 3 reads no fields at all.
const NamedIndex kSkeletonTypes[] = {{"Root", 0}, {"Limb", 1}, {"LimbNode", 2}, {"Effector", 3}};

// The numbers do not follow the order of the rows ("NTSC" is 2, "D1 NTSC" is 1), so a row's
// position cannot stand in for them. No row uses 0, which the caller passes as the result for an
// unlisted text.
const NamedIndex kCameraFormats[] = {
    {"NTSC", 2},    {"D1 NTSC", 1},   {"PAL", 3},     {"D1 PAL", 4},      {"HD", 5},
    {"640x480", 6}, {"320x200", 7},   {"320x240", 8}, {"128x128", 9},     {"Full Screen", 10},
};

// An empty text, which is also what a missing "ApertureFormat" field yields, gives 4, the same as
// "35mm TV Projection". A text that is present but not listed gives 0 instead.
const NamedIndex kFilmFormats[] = {
    {"", 4},
    {"16mm Theatrical", 1},
    {"Super 16mm", 2},
    {"35mm Academy", 3},
    {"35mm TV Projection", 4},
    {"35mm Full Aperture", 5},
    {"35mm 1.85 Projection", 6},
    {"35mm Anamorphic", 7},
    {"70mm Projection", 8},
    {"VistaVision", 9},
    {"Dynavision", 10},
    {"Imax", 11},
};

// Exact texts; missing for any other.
template <std::size_t N>
int IndexOf(const NamedIndex (&table)[N], const char* text, int missing)
{
    // The null test comes before strcmp, which must not be given a null pointer; a null text
    // therefore falls through to the missing value.
    for (const NamedIndex& entry : table)
        if (text && std::strcmp(text, entry.text) == 0)
            return entry.index;
    return missing;
}

}  // namespace

// Half the film size divided by the tangent of half the angle gives the length in millimetres, the
// film being given in inches. With mode 0, an angle of 90, a film width of 1.0 and a squeeze ratio
// of 1.0, the film is 25.4 mm and the result is 12.7 / tan(45 degrees) = 12.7.
double ZuMoxReaderMox::FocalLengthFromAperture(double angle, int apertureMode, double filmWidth, double filmHeight,
                                               double squeezeRatio)
{
    // Written as a negated comparison so that a NaN angle also becomes 1. Without a lower limit an
    // angle of 0, the default for a missing "Aperture" field, would divide by zero.
    if (!(angle >= 1.0))
        angle = 1.0;
    // Near 180 degrees the tangent of the half angle grows without bound and the focal length
    // would shrink to nothing.
    if (angle > 179.0)
        angle = 179.0;
    // Mode 2 measures the angle over the film height, where the squeeze ratio plays no part; the
    // other modes use the squeezed width. The factor 25.4 turns inches into millimetres.
    double film = apertureMode == 2 ? filmHeight * 25.4 : filmWidth * 25.4 * squeezeRatio;
    // The constant is pi / 360: it halves the angle and converts it from degrees to radians in one
    // step.
    return 0.5 * film / std::tan(angle * 0.008726646259971648);
}

// The array starts out holding the defaults and is passed as both arguments of the read. The
// fourth component of the result is 1.0 whatever the defaults hold there.
ZugeRGBVector ZuMoxReaderMox::ReadColorField(const char* name, const ZugeRGBVector& defaults)
{
    double values[3] = {defaults[0], defaults[1], defaults[2]};
    m_file->ReadVector3Field(name, values, values);
    return ZugeRGBVector(values[0], values[1], values[2], 1.0);
}

// Returns true on every path, so an unknown type or an object that could not be created does not
// stop the read; the node is then left without a new attribute.
bool ZuMoxReaderMox::ReadNodeAttribute(ZuMoxNode* node)
{
    if (!node || !m_file || !m_manager)
        return true;
    bool oldLayout = m_file->IsOldLayout();
    bool hasType = m_file->FindField("Type");
    // The text is copied into a string of its own because it is compared long after the field has
    // been ended.
    ZuString type(hasType ? m_file->ReadValueString() : "");
    if (hasType)
        m_file->EndReadField();

    // Set on the node after its reader, unless attached before it; null
    // for a text the table does not name.
    ZuMoxNodeAttribute* attribute = nullptr;
    // Cleared for camera switchers and for types not named here, whose old-layout user properties
    // are not read at this point.
    bool userProperties = true;
    int marker = IndexOf(kMarkerTypes, type, -1);
    int skeleton = IndexOf(kSkeletonTypes, type, -1);
    // A block without any "Type" field is taken as a mesh. This differs from a "Type" with an
    // unlisted text, which creates nothing.
    if (!hasType) {
        if (ZuMoxMesh* mesh = m_manager->CreateMesh()) {
            ReadMesh(mesh);
            attribute = mesh;
        }
    } else if (type == "Null") {
        if (ZuMoxNull* null = m_manager->CreateNull()) {
            ReadNullProperties(null);
            attribute = null;
        }
    } else if (marker >= 0) {
        // Type first, then attachment, then fields: ReadMarker depends on the type already being
        // set when it decides about the IK reach values.
        if (ZuMoxMarker* created = m_manager->CreateMarker()) {
            created->SetType(marker);
            node->SetNodeAttribute(created);
            ReadMarker(created);
        }
    } else if (skeleton >= 0) {
        if (ZuMoxSkeleton* created = m_manager->CreateSkeleton()) {
            // The type has to be set before ReadSkeleton, which reads it back to choose the
            // fields.
            created->SetSkeletonType(skeleton);
            ReadSkeleton(created);
            attribute = created;
        }
    } else if (type == "Nurb") {
        if (ZuMoxNurb* nurb = m_manager->CreateNurb()) {
            ReadNurb(nurb);
            attribute = nurb;
        }
    } else if (type == "Patch") {
        if (ZuMoxPatch* patch = m_manager->CreatePatch()) {
            ReadPatch(patch);
            attribute = patch;
        }
    } else if (type == "Light") {
        if (ZuMoxLight* light = m_manager->CreateLight()) {
            // Attached before its fields are read, in the same order as the camera below.
            node->SetNodeAttribute(light);
            ReadLight(light);
        }
    } else if (type == "Camera") {
        // Attached first: attaching resets the values the channels hold,
        // which would undo what the reader sets.
        if (ZuMoxCamera* camera = m_manager->CreateCamera()) {
            node->SetNodeAttribute(camera);
            ReadCamera(camera);
        }
    } else if (type == "CameraSwitcher") {
        if (ZuMoxCameraSwitcher* switcher = m_manager->CreateCameraSwitcher()) {
            node->SetNodeAttribute(switcher);
            ReadCameraSwitcher(switcher);
        }
        userProperties = false;
    } else if (type == "Optical") {
        attribute = m_manager->CreateOpticalReference();
    } else
        userProperties = false;
    if (attribute)
        node->SetNodeAttribute(attribute);
    // The attribute test covers a create call that returned null, where there is nothing to hang
    // the properties on.
    if (oldLayout && userProperties && node->GetNodeAttribute())
        ReadUserProperties(node);
    // The texture list belongs to one model block; left filled, it would carry this model's
    // textures into the next one.
    m_modelTextures.Clear();
    return true;
}

// The newer form keeps size and colour inside a "Properties" block; the older "Size" directly in
// the model block is tried only when there is no "Properties" field, and only for type 2.
bool ZuMoxReaderMox::ReadSkeleton(ZuMoxSkeleton* skeleton)
{
    int type = skeleton->GetSkeletonType();
    if (type == 3)
        return true;
    if (type == 1 && m_file->FindField("LimbLength")) {
        skeleton->SetLimbLength(m_file->ReadValueDouble());
        m_file->EndReadField();
    }
    // The two closing calls are not interchangeable: LeaveFieldBlock pairs with a successful
    // EnterBlock, while EndReadField is due for the found field even when it has no block.
    if (m_file->FindField("Properties")) {
        if (EnterBlock()) {
            if (m_file->FindField("Size")) {
                skeleton->SetSize(m_file->ReadValueDouble());
                m_file->EndReadField();
            }
            // Type 0 skips the colour even when the block holds one.
            if (type != 0 && m_file->FindField("Color")) {
                double values[3] = {0.0, 0.0, 0.0};
                m_file->ReadValueVector3(values);
                m_file->EndReadField();
                skeleton->SetLimbColor(ZugeRGBVector(values[0], values[1], values[2], 1.0));
            }
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    } else if (type == 2 && m_file->FindField("Size")) {
        // The old form keeps the size in hundredths.
        skeleton->SetSize(m_file->ReadValueDouble() * 100.0);
        m_file->EndReadField();
    }
    return true;
}

// A missing field, block or "Size" leaves the null at the size it was created with.
bool ZuMoxReaderMox::ReadNullProperties(ZuMoxNull* null)
{
    if (!null || !m_file->FindField("Properties"))
        return true;
    if (EnterBlock()) {
        if (m_file->FindField("Size")) {
            null->SetSize(m_file->ReadValueDouble());
            m_file->EndReadField();
        }
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
    return true;
}

// Reads either the "Properties" block or, when that is missing or has no block, the older colour
// channels. Values not found in the file stay as the marker has them, because its current values
// serve as the defaults.
bool ZuMoxReaderMox::ReadMarker(ZuMoxMarker* marker)
{
    if (!marker)
        return true;
    // Starts from the marker's present colour, so whichever branch runs changes only what it finds
    // and the single SetColor afterwards serves both.
    ZugeRGBVector color = marker->GetColor();
    bool properties = m_file->FindField("Properties");
    if (properties && m_file->FieldHasBlock()) {
        m_file->EnterFieldBlock();
        int look = m_file->ReadFieldInt("Look", static_cast<int>(marker->GetLook()));
        marker->SetLook(static_cast<ZuMoxMarker::ELook>(look));
        marker->SetSize(m_file->ReadFieldDouble("Size", marker->GetSize()));
        color = ReadColorField("Color", color);
        ZugeTVector pivot = marker->GetIKPivot();
        if (ReadVectorIfPresent("IKPivot", pivot))
            marker->SetIKPivot(pivot);
        marker->SetShowLabel(m_file->ReadFieldInt("ShowLabel", marker->GetShowLabel() ? 1 : 0) != 0);
        m_file->LeaveFieldBlock();
        m_file->EndReadField();
    } else {
        // A "Properties" field without a block is still open here and has to be ended before the
        // channels are searched.
        if (properties)
            m_file->EndReadField();
        ReadOldMarkerColor(color);
        // The channel search moves through the fields of the block, so the block is reset before
        // the IK reach fields are looked up in it.
        m_file->ResetFieldBlock();
    }
    marker->SetColor(color);
    if (marker->GetType() != ZuMoxMarker::eIKEffector)
        return true;
    // These fields are looked up in the model block itself, not in "Properties", which has been
    // left by now. A missing one gives 0.0.
    marker->SetDefaultIKReachTranslation(m_file->ReadFieldDouble("IKReachTranslation", 0.0));
    marker->SetDefaultIKReachRotation(m_file->ReadFieldDouble("IKReachRotation", 0.0));
    if (ZuObject* holder = marker->GetProperties())
        for (const char* name : {"IK Reach Translation", "IK Reach Rotation"}) {
            // A property that already exists is kept untouched, so running this again does not
            // create a second one of the same name.
            if (holder->FindProperty(name))
                continue;
            ZuDataType* dataType = FindDataType(name);
            ZuProperty* property =
                holder->CreateDynamicProperty(name, DataTypeToPropertyType(dataType), dataType, true, false, nullptr,
                                              false);
            if (property)
                property->SetStateFlag(ZuProperty::StateAnimated, true);
        }
    return true;
}

// Looks for a "Channel" named "Color" and takes the "Default" of its "X", "Y" and "Z" sub-channels
// as components 0, 1 and 2. Components without a value keep what the caller passed in.
void ZuMoxReaderMox::ReadOldMarkerColor(ZugeRGBVector& color)
{
    // Channels are visited in order until the "Color" one; each visit ends
    // its field, so the loop is bounded by the channels present.
    while (m_file->FindField("Channel")) {
        const char* name = m_file->ReadValueString();
        bool isColor = name && std::strcmp(name, "Color") == 0;
        if (isColor && EnterBlock()) {
            while (m_file->FindField("Channel")) {
                const char* axis = m_file->ReadValueString();
                // Null and any other name give -1; such a sub-channel is passed over but still
                // ended below.
                int component = !axis ? -1
                                : std::strcmp(axis, "X") == 0 ? 0
                                : std::strcmp(axis, "Y") == 0 ? 1
                                : std::strcmp(axis, "Z") == 0 ? 2
                                                              : -1;
                // The component test stands first so that no block is entered for an unknown axis,
                // as it would then never be left.
                if (component >= 0 && EnterBlock()) {
                    color[component] = m_file->ReadFieldDouble("Default", color[component]);
                    m_file->LeaveFieldBlock();
                }
                m_file->EndReadField();
            }
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
        // Stops at the first "Color" channel, even one without a block.
        if (isColor)
            break;
    }
}

// Colour, intensity, cone angle and fog are taken only above version 201; a light without a
// "LightTypeVersion" counts as version 0 and keeps the values it was created with. The type and
// the cast-light flag are read for every version.
bool ZuMoxReaderMox::ReadLight(ZuMoxLight* light)
{
    if (!light)
        return true;
    if (m_file->ReadFieldInt("LightTypeVersion", 0) > 201) {
        // A missing colour leaves the light's own, unlike the three numbers after it, which become
        // 0.0 when missing.
        if (m_file->FindField("Color")) {
            double values[3] = {0.0, 0.0, 0.0};
            m_file->ReadValueVector3(values);
            m_file->EndReadField();
            light->SetDefaultColor(ZugeRGBVector(values[0], values[1], values[2], 1.0));
        }
        light->SetDefaultIntensity(m_file->ReadFieldDouble("Intensity", 0.0));
        light->SetDefaultConeAngle(m_file->ReadFieldDouble("ConeAngle", 0.0));
        light->SetDefaultFog(m_file->ReadFieldDouble("Fog", 0.0));
    }
    light->SetLightType(static_cast<ZuMoxLight::ELightType>(m_file->ReadFieldInt("LightType", 0)));
    light->SetCastLightOnObject(m_file->ReadFieldInt("CastLight", 1) != 0);
    return true;
}

// Reads the fields both layouts share and adds the old layout's fields in between. The camera must
// already be attached to its node.
bool ZuMoxReaderMox::ReadCamera(ZuMoxCamera* camera)
{
    if (!camera || !m_file)
        return true;
    int version = m_file->ReadFieldInt("Version", 0);
    bool oldLayout = m_file->IsOldLayout();
    // Passed in with a full set of values because the read fills only the first three components;
    // for the two vectors below, the camera's own value is loaded first for the same reason.
    ZugeTVector vector(0.0, 0.0, 0.0, 1.0);
    if (ReadVectorIfPresent("Position", vector))
        camera->SetPosition(ZugeTVector(vector[0], vector[1], vector[2], 1.0));
    vector = camera->GetUpVector();
    if (ReadVectorIfPresent("Up", vector))
        camera->SetUpVector(vector);
    vector = camera->GetInterestPosition();
    if (ReadVectorIfPresent("LookAt", vector))
        camera->SetInterestPosition(vector);
    if (oldLayout)
        ReadOldCameraFields(camera, version);
    camera->SetShowInfoOnMoving(m_file->ReadFieldInt("ShowInfoOnMoving", 1) != 0);
    camera->SetShowAudio(m_file->ReadFieldInt("ShowAudio", 0) != 0);
    if (oldLayout)
        camera->SetBackgroundColor(ReadColorField("BackGroundColor", ZugeRGBVector(0.0, 0.0, 0.0)));
    camera->SetAudioColor(ReadColorField("AudioColor", ZugeRGBVector(0.0, 1.0, 0.0)));
    // The newer layout ends here; frame colour and lens settings below are read for the old layout
    // only.
    if (!oldLayout)
        return true;
    camera->SetUseFrameColor(m_file->ReadFieldInt("UseFrameColor", 0) != 0);
    camera->SetFrameColor(ReadColorField("FrameColor", ZugeRGBVector(0.3, 0.3, 0.3)));
    if (m_file->FindField("CameraAndLens")) {
        if (EnterBlock()) {
            ReadCameraAndLens(camera);
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    }
    return true;
}

// The version picks between older and newer forms of several fields. Version 150, for example, has
// its aspect as doubles (above 116), its background as a texture name (below 200) and its lens as
// an angle (below 210). A missing version counts as 0 and takes the oldest form throughout.
void ZuMoxReaderMox::ReadOldCameraFields(ZuMoxCamera* camera, int version)
{
    camera->SetDefaultRoll(m_file->ReadFieldDouble("Roll", 0.0));
    camera->SetProjectionType(static_cast<ZuMoxCamera::ECameraProjectionType>(m_file->ReadFieldInt("Type", 0)));
    double height, width;
    if (version > 116) {
        height = m_file->ReadFieldDouble("AspectH", 0.0);
        width = m_file->ReadFieldDouble("AspectW", 0.0);
    } else {
        height = m_file->ReadFieldInt("AspectH", 0);
        width = m_file->ReadFieldInt("AspectW", 0);
    }
    int aspectMode = m_file->ReadFieldInt("AspectType", 0);
    // The height is read first but the setter takes the width first.
    camera->SetAspect(static_cast<ZuMoxCamera::ECameraAspectRatioMode>(aspectMode), width, height);
    camera->SetPixelRatio(m_file->ReadFieldDouble("PixelRatio", 1.0));
    ZuString format(m_file->ReadFieldString("FormatName", ""));
    camera->SetFormat(static_cast<ZuMoxCamera::ECameraFormat>(IndexOf(kCameraFormats, format, 0)));
    camera->SetLockMode(m_file->ReadFieldInt("CameraLock", 0) != 0);
    // Kept in a local as well, because the focal length conversion further down needs the same
    // mode.
    int apertureMode = m_file->ReadFieldInt("ApertureMode", 0);
    camera->SetApertureMode(static_cast<ZuMoxCamera::ECameraApertureMode>(apertureMode));
    // One field holds both numbers, width before height, so the two reads must stay in this order.
    if (m_file->FindField("CameraAperture")) {
        double filmWidth = m_file->ReadValueDouble();
        double filmHeight = m_file->ReadValueDouble();
        m_file->EndReadField();
        camera->SetApertureWidth(filmWidth);
        camera->SetApertureHeight(filmHeight);
    }
    camera->SetSqueezeRatio(m_file->ReadFieldDouble("SqueezeRatio", 0.0));
    ZuString film(m_file->ReadFieldString("ApertureFormat", ""));
    camera->SetApertureFormat(static_cast<ZuMoxCamera::ECameraApertureFormat>(IndexOf(kFilmFormats, film, 0)));
    camera->SetNearPlane(m_file->ReadFieldDouble("NearPlane", 10.0));
    camera->SetFarPlane(m_file->ReadFieldDouble("FarPlane", 4000.0));
    // Older files store a field of view instead of a focal length. The conversion asks the camera
    // for its film size and squeeze ratio, so it has to come after the fields that set them. A
    // missing "Aperture" gives angle 0, which the conversion raises to 1 degree.
    if (version >= 210)
        camera->SetFocalLength(m_file->ReadFieldDouble("FocalLength", 35.0));
    else
        camera->SetFocalLength(FocalLengthFromAperture(m_file->ReadFieldDouble("Aperture", 0.0), apertureMode,
                                                       camera->GetFilmWidth(), camera->GetFilmHeight(),
                                                       camera->GetFilmSqueezeRatio()));
    // Pairs a field name with the setter for its value; a new field of this kind needs only a new
    // row.
    struct Default
    {
        const char* field;
        void (ZuMoxCamera::*set)(double);
    };
    static const Default kDefaults[] = {
        {"FieldOfViewXProperty", &ZuMoxCamera::SetDefaultFieldOfViewX},
        {"FieldOfViewYProperty", &ZuMoxCamera::SetDefaultFieldOfViewY},
        {"OpticalCenterXProperty", &ZuMoxCamera::SetDefaultOpticalCenterX},
        {"OpticalCenterYProperty", &ZuMoxCamera::SetDefaultOpticalCenterY},
        {"TurnTable", &ZuMoxCamera::SetDefaultTurnTable},
    };
    // A missing field calls no setter, so the camera keeps its own default; the switches further
    // down are set either way.
    for (const Default& entry : kDefaults)
        if (m_file->FindField(entry.field)) {
            (camera->*entry.set)(m_file->ReadValueDouble());
            m_file->EndReadField();
        }
    if (version >= 200)
        camera->SetBackgroundMediaName(ZuString(m_file->ReadFieldString("Media", "")));
    else {
        // When both fields are present the later one, "VideoClipTexture", replaces the name from
        // the first.
        for (const char* field : {"BackgroundTexture", "VideoClipTexture"})
            if (m_file->FindField(field)) {
                const char* name = m_file->ReadValueString();
                camera->SetBackgroundTextureName(name ? name : "");
                m_file->EndReadField();
            }
        // The camera is noted under the texture's name, for ResolveCameraBackgrounds to work from
        // once the objects have been read.
        if (const char* name = camera->GetBackgroundTextureName())
            m_cameraBackgrounds.Add(name, camera);
    }
    camera->SetBackgroundDrawingMode(
        static_cast<ZuMoxCamera::ECameraBackgroundDrawingMode>(m_file->ReadFieldInt("ViewFrustumPlane", 2)));
    camera->SetBackgroundDisplayMode(
        static_cast<ZuMoxCamera::ECameraBackgroundDisplayMode>(m_file->ReadFieldInt("BackgroundMode", 0)));
    camera->SetForegroundTransparent(m_file->ReadFieldInt("ForegroundTransparent", 1) != 0);
    camera->SetBackgroundAlphaThreshold(m_file->ReadFieldDouble("BackgroundTreshold", 0.5));
    camera->SetBackgroundPlacementOptions(m_file->ReadFieldInt("DisplayMode", 6));
    camera->SetBackgroundDistance(m_file->ReadFieldDouble("ViewFrustumPlaneDistance", 100.0));
    camera->SetBackgroundDistanceMode(static_cast<ZuMoxCamera::ECameraBackgroundDistanceMode>(
        m_file->ReadFieldInt("ViewFrustumPlaneDistanceMode", 0)));
    // Like the table above, but with a default per row, since some switches are on and others off
    // when the file does not mention them.
    struct Switch
    {
        const char* field;
        int defaultValue;
        void (ZuMoxCamera::*set)(bool);
    };
    static const Switch kSwitches[] = {
        {"ViewLookAt", 1, &ZuMoxCamera::SetViewCameraToLookAt},
        {"ViewFrustum", 0, &ZuMoxCamera::SetViewFrustumNearFarPlane},
        {"ShowGrid", 1, &ZuMoxCamera::SetShowGrid},
        {"ShowAzimut", 1, &ZuMoxCamera::SetShowAzimut},
        {"ShowName", 1, &ZuMoxCamera::SetShowName},
        {"ShowTimeCode", 0, &ZuMoxCamera::SetShowTimeCode},
        {"DisplaySafeArea", 0, &ZuMoxCamera::SetDisplaySafeArea},
    };
    for (const Switch& entry : kSwitches)
        (camera->*entry.set)(m_file->ReadFieldInt(entry.field, entry.defaultValue) != 0);
    camera->SetSafeAreaStyle(static_cast<ZuMoxCamera::ECameraSafeAreaStyle>(m_file->ReadFieldInt("SafeAreaStyle", 1)));
    camera->SetDisplaySafeAreaOnRender(m_file->ReadFieldInt("DisplaySafeAreaOnRender", 0) != 0);
}

// Expects the caller to have entered the "CameraAndLens" block and to leave it afterwards. A
// missing field keeps the camera's settings, except for "UseOverSamplingTime", which becomes 1.
void ZuMoxReaderMox::ReadCameraAndLens(ZuMoxCamera* camera)
{
    if (m_file->FindField("DepthOfField")) {
        // Values are taken by position, each read moving on to the next. One statement per read
        // fixes the order; as arguments of a single call, C++ would not guarantee it.
        camera->SetUseDepthOfField(m_file->ReadValueInt() != 0);
        camera->SetFocusDistanceSource(static_cast<ZuMoxCamera::ECameraFocusDistanceSource>(m_file->ReadValueInt()));
        camera->SetFocusAngle(m_file->ReadValueDouble());
        camera->SetFocusDistance(m_file->ReadValueDouble());
        m_file->EndReadField();
    }
    if (m_file->FindField("Antialiasing")) {
        camera->SetUseAntialiasing(m_file->ReadValueInt() != 0);
        camera->SetAntialiasingMethod(m_file->ReadValueInt());
        camera->SetAntialiasingIntensity(m_file->ReadValueDouble());
        m_file->EndReadField();
    }
    if (m_file->FindField("OverSampling")) {
        // The count comes first, then the type, then the accumulation flag; skipping one would
        // shift the values after it.
        camera->SetFrameSamplingCount(m_file->ReadValueInt());
        camera->SetFrameSamplingType(m_file->ReadValueInt());
        camera->SetUseAccumulationBuffer(m_file->ReadValueInt() != 0);
        m_file->EndReadField();
    }
    camera->SetUseOverSamplingTime(m_file->ReadFieldInt("UseOverSamplingTime", 1));
}

}  // namespace moxsdk_2005_08_beta1
