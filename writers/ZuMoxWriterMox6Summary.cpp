// The "Version5" block of scene-wide settings and the "Summary" section.
#include <cstring>

#include "base/ZuTime.h"
#include "base/ZugeRGBVector.h"
#include "io/IMoxObject.h"
#include "io/ZuStreamOptionsMox.h"
#include "scene/ZuMoxGlobalCameraSettings.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxTakeInfo.h"
#include "writers/ZuMoxWriterMox6.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Writes the scene-wide settings of a version 6 file and hands the Summary section to the shared
// writer. WriteVersion5 opens the Version5 block and leaves it open, so CloseVersion5 has to be
// called once everything that belongs inside is written; without it the block nesting stays
// unbalanced. Light, time and camera settings go out in that order, each only when the scene has
// them.
const char* const kDashes = "------------------------------------------------------------------";

}  // namespace

// The scene is used without a check, so it must not be null here, unlike in WriteSummary.
void ZuMoxWriterMox6::WriteVersion5(ZuMoxSceneContainer* scene)
{
    m_file->WriteComment("Version 5 settings");
    m_file->WriteComment(kDashes);
    m_file->WriteComment("");
    m_file->BeginField("Version5");
    m_file->OpenFieldBlock();
    if (ZuMoxGlobalLightSettings* light = scene->GetGlobalLightSettings()) {
        WriteAmbientRenderSettings(*light);
        WriteFogOptions(*light);
        WriteShadowPlanes(*light);
    }
    if (ZuMoxGlobalTimeSettings* time = scene->GetGlobalTimeSettings()) {
        m_file->BeginField("Settings");
        m_file->OpenFieldBlock();
        const char* rate = ZuTime::GetTimeModeShortName(time->GetTimeMode());
        // A time mode without a short name still gets its field, with an empty value.
        m_file->WriteStringField("FrameRate", rate ? rate : "");
        m_file->WriteIntField("TimeFormat", time->GetTimeProtocol());
        m_file->WriteIntField("SnapOnFrames", time->GetSnapOnFrames());
        // The markers come before the index that names one of them.
        WriteTimeMarkers(*time);
        m_file->WriteIntField("ReferenceTimeIndex", time->GetCurrentTimeMarker());
        m_file->CloseFieldBlock();
        m_file->EndField();
    }
    if (ZuMoxGlobalCameraSettings* camera = scene->GetGlobalCameraSettings())
        WriteRendererSetting(*camera);
}

void ZuMoxWriterMox6::CloseVersion5()
{
    m_file->CloseFieldBlock();
    m_file->EndField();
}

void ZuMoxWriterMox6::WriteSummary(ZuMoxSceneContainer* scene, int mediaCount)
{
    // Without a scene the count falls back to 0, and WriteSummarySection then returns before it
    // writes anything.
    WriteSummarySection(scene, scene ? scene->GetConstraintCount() : 0, mediaCount, "UserData");
}

}  // namespace moxsdk_2005_08_beta1
