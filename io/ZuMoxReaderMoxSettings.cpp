// The scene-wide settings of a MOX file: ambient light, fog, shadow planes,
// time settings with their markers, the default camera and the version 5
// layout's producer cameras; and the camera backgrounds attached once the
// textures are read.
#include <cstring>

#include "base/ZuTime.h"
#include "geometry/ZuMoxTexture.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "rigging/ZuMoxCamera.h"
#include "scene/ZuMoxGlobalCameraSettings.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxNameSet.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Has to stay an array, not a pointer: its length is taken with sizeof below, 8 bytes less the
// closing zero, which gives 7.
const char kModelPrefix[] = "Model::";

// The producer camera of the name, as the settings number them; -1 for any other name.
int ProducerViewer(const char* name)
{
    // The comparison is exact, including case, so a name still carrying its prefix is not found.
    for (int viewer = 0; viewer < ZuMoxGlobalCameraSettings::eViewerCount; ++viewer)
        if (std::strcmp(name, ZuMoxGlobalCameraSettings::GetViewerName(viewer)) == 0)
            return viewer;
    return -1;
}

}  // namespace

// Strips the prefix only where a producer camera or the switcher remains: "Model::Camera Switcher"
// becomes "Camera Switcher", while a camera of the scene such as "Model::Shot" keeps its full
// name. Null gives an empty string.
ZuString ZuMoxReaderMox::MapProducerCameraName(const char* name)
{
    if (!name)
        return ZuString("");
    std::size_t prefix = sizeof kModelPrefix - 1;
    if (std::strncmp(name, kModelPrefix, prefix) == 0) {
        const char* rest = name + prefix;
        if (ProducerViewer(rest) >= 0 || std::strcmp(rest, "Camera Switcher") == 0)
            return ZuString(rest);
    }
    return ZuString(name);
}

void ZuMoxReaderMox::ReadAmbientRenderSettings(ZuMoxSceneContainer* scene)
{
    ZuMoxGlobalLightSettings* settings = scene ? scene->GetGlobalLightSettings() : nullptr;
    if (!settings || !m_file->FindField("AmbientRenderSettings"))
        return;
    // White stands in when the block or the colour is missing. When the whole
    // "AmbientRenderSettings" field is missing, the method has already returned and the settings
    // keep their colour.
    double color[4] = {1.0, 1.0, 1.0, 1.0};
    if (EnterBlock()) {
        if (m_file->FindField("AmbientLightColor")) {
            for (double& value : color)
                value = m_file->ReadValueDouble();
            m_file->EndReadField();
        }
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
    settings->SetAmbientColor(ZugeRGBVector(color[0], color[1], color[2], color[3]));
}

// A key missing from the block sets 0 instead of keeping the current value, so a block without
// "FlogEnable" switches the fog off.
void ZuMoxReaderMox::ReadFogOptions(ZuMoxSceneContainer* scene)
{
    ZuMoxGlobalLightSettings* settings = scene ? scene->GetGlobalLightSettings() : nullptr;
    if (!settings || !m_file->FindField("FogOptions"))
        return;
    if (EnterBlock()) {
        // The key's spelling is the one files carry.
        settings->SetFogEnable(m_file->ReadFieldInt("FlogEnable", 0) != 0);
        settings->SetFogMode(m_file->ReadFieldInt("FogMode", 0));
        settings->SetFogDensity(m_file->ReadFieldDouble("FogDensity", 0.0));
        settings->SetFogStart(m_file->ReadFieldDouble("FogStart", 0.0));
        settings->SetFogEnd(m_file->ReadFieldDouble("FogEnd", 0.0));
        // The file gives three components, and the fourth is fixed at 1.0 when the colour is set.
        // Without "FogColor" the fog turns white.
        double color[3] = {1.0, 1.0, 1.0};
        if (m_file->FindField("FogColor")) {
            for (double& value : color)
                value = m_file->ReadValueDouble();
            m_file->EndReadField();
        }
        settings->SetFogColor(ZugeRGBVector(color[0], color[1], color[2], 1.0));
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
}

void ZuMoxReaderMox::ReadShadowPlanes(ZuMoxSceneContainer* scene)
{
    ZuMoxGlobalLightSettings* settings = scene ? scene->GetGlobalLightSettings() : nullptr;
    if (!settings)
        return;
    // Done before the field is looked for, so a file without shadow planes ends with none and a
    // repeated read does not pile them up.
    settings->RemoveAllShadowPlanes();
    if (!m_file->FindField("ShadowPlanes"))
        return;
    if (EnterBlock()) {
        int count = m_file->ReadFieldInt("Count", 0);
        // With a count of 0 or less, "UseShadow" and "ShadowIntensity" are not read either, and
        // both settings stay as they were.
        if (count > 0) {
            // A turn without a "Plane" adds nothing: the turns end with the fields.
            for (int i = 0; i < count && m_file->FindField("Plane"); ++i) {
                // A "Plane" holds seven values in a row: three for the origin, three for the
                // normal, then the enable flag. They are consumed in order, so these reads cannot
                // be rearranged.
                ZuMoxShadowPlane plane;
                double origin[3], normal[3];
                for (double& value : origin)
                    value = m_file->ReadValueDouble();
                for (double& value : normal)
                    value = m_file->ReadValueDouble();
                plane.mOrigin = ZugeTVector(origin[0], origin[1], origin[2], 0.0);
                plane.mNormal = ZugeTVector(normal[0], normal[1], normal[2], 0.0);
                plane.mEnable = m_file->ReadValueInt() != 0;
                settings->AddShadowPlane(plane);
                m_file->EndReadField();
            }
            settings->SetShadowEnable(m_file->ReadFieldInt("UseShadow", 0) != 0);
            settings->SetShadowIntensity(m_file->ReadFieldDouble("ShadowIntensity", 0.0));
        }
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
}

// Shared by both layouts and called inside the entered "Settings" block. Apart from the frame
// rate, a missing key falls back to the current setting, which is the reset value because both
// callers reset first.
void ZuMoxReaderMox::ReadTimeFields(ZuMoxGlobalTimeSettings* settings)
{
    ZuString rate(m_file->ReadFieldString("FrameRate", "0.0"));
    // "0.0" is also the fallback for a missing field, so either case leads to the numeric
    // "TimeMode". Any other text is taken as the name of a mode, and "TimeMode" is then not read.
    if (rate == "0.0")
        settings->SetTimeMode(ZuTime::GetTimeModeFromFileCode(m_file->ReadFieldInt("TimeMode", settings->GetTimeMode())));
    else
        settings->SetTimeMode(ZuTime::GetTimeModeFromName(rate));
    settings->SetTimeProtocol(m_file->ReadFieldInt("TimeFormat", settings->GetTimeProtocol()));
    settings->SetSnapOnFrames(m_file->ReadFieldInt("SnapOnFrames", settings->GetSnapOnFrames()));

    int markers = m_file->GetFieldInstanceCount("TimeMarker");
    for (int i = 0; i < markers && m_file->FindField("TimeMarker"); ++i) {
        ZuMoxTimeMarker marker;
        marker.mName = m_file->ReadValueString();
        // A marker without a block has a name but no time, and is not added. Its field is ended
        // all the same.
        if (EnterBlock()) {
            marker.mTime = m_file->ReadFieldTime("Time");
            marker.mLoop = m_file->ReadFieldInt("Loop", marker.mLoop ? 1 : 0) != 0;
            m_file->LeaveFieldBlock();
            settings->AddTimeMarker(marker);
        }
        m_file->EndReadField();
    }
    // The field is there once: read after the markers, its index can name any of them.
    if (settings->GetTimeMarkerCount() > 0)
        settings->SetCurrentTimeMarker(m_file->ReadFieldInt("ReferenceTimeIndex", settings->GetCurrentTimeMarker()));
}

void ZuMoxReaderMox::ReadTimeSettings(ZuMoxSceneContainer* scene)
{
    ZuMoxGlobalTimeSettings* settings = scene ? scene->GetGlobalTimeSettings() : nullptr;
    if (!settings)
        return;
    // Precedes the search for "Settings", so a file without that block leaves reset values and not
    // those of an earlier scene.
    settings->Reset();
    if (!m_file->FindField("Settings"))
        return;
    if (EnterBlock()) {
        ReadTimeFields(settings);
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
}

void ZuMoxReaderMox::ReadRendererSetting(ZuMoxSceneContainer* scene)
{
    ZuMoxGlobalCameraSettings* settings = scene ? scene->GetGlobalCameraSettings() : nullptr;
    if (!settings || !m_file->FindField("RendererSetting"))
        return;
    if (EnterBlock()) {
        // The current default camera is the fallback, so a missing key sets the same camera again,
        // passed through the name mapping.
        ZuString name(MapProducerCameraName(m_file->ReadFieldString("DefaultCamera", settings->GetDefaultCamera())));
        // A name the settings refuse leaves the default camera as it was.
        settings->SetDefaultCamera(name);
        settings->SetDefaultViewingMode(m_file->ReadFieldInt("DefaultViewingMode", settings->GetDefaultViewingMode()));
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
}

void ZuMoxReaderMox::ReadVersion5Settings(ZuMoxSceneContainer* scene)
{
    ZuMoxGlobalCameraSettings* cameras = scene ? scene->GetGlobalCameraSettings() : nullptr;
    ZuMoxGlobalTimeSettings* times = scene ? scene->GetGlobalTimeSettings() : nullptr;
    if (!cameras || !times)
        return;
    // Both resets must come before ReadRendererSetting, as a later reset of the cameras would undo
    // the default camera it sets. They also apply when the file has no "Settings" block.
    cameras->Reset();
    times->Reset();
    ReadRendererSetting(scene);
    if (!m_file->FindField("Settings"))
        return;
    if (EnterBlock()) {
        int count = m_file->GetFieldInstanceCount("Camera");
        for (int i = 0; i < count && m_file->FindField("Camera"); ++i) {
            ZuString name(MapProducerCameraName(m_file->ReadValueString()));
            // A name that is no producer camera gives the number -1. If no camera comes back, the
            // block is not entered, but the field is still ended so the next turn finds the next
            // "Camera".
            ZuMoxCamera* camera = cameras->GetViewerCamera(ProducerViewer(name));
            if (camera && EnterBlock()) {
                ReadCamera(camera);
                m_file->LeaveFieldBlock();
            }
            m_file->EndReadField();
        }
        ReadTimeFields(times);
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
}

// Joins the cameras in m_cameraBackgrounds to textures by name. A name that matches nothing leaves
// its camera unchanged and is no failure: the result is true on every path.
bool ZuMoxReaderMox::ResolveCameraBackgrounds(ZuMoxSceneContainer* scene)
{
    ZuMoxSceneContent* content = scene ? scene->GetSceneContent() : nullptr;
    if (!content || m_cameraBackgrounds.GetCount() == 0)
        return true;
    // Each name keeps its last texture, the match that would be set last.
    ZuMoxNameSet names;
    for (int i = 0; i < content->GetTextureCount(); ++i) {
        ZuMoxTexture* texture = content->GetTexture(i);
        bool added = false;
        int number = texture ? names.Insert(texture->GetName(), added) : -1;
        // Later textures overwrite earlier ones: if textures 2 and 5 are both called "sky", the
        // name ends with 5. A null texture was given -1 and is passed over.
        if (number >= 0)
            names.Value(number) = i;
    }
    for (int i = 0; i < m_cameraBackgrounds.GetCount(); ++i) {
        const char* name = nullptr;
        // The cast is unchecked, so whatever fills m_cameraBackgrounds may put nothing but cameras
        // in it.
        auto* camera = static_cast<ZuMoxCamera*>(m_cameraBackgrounds.GetAt(i, &name));
        int number = camera && name ? names.Find(name) : -1;
        if (number >= 0)
            camera->SetBackgroundTexture(content->GetTexture(names.Value(number)));
    }
    return true;
}

}  // namespace moxsdk_2005_08_beta1
