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

const char* const kDashes = "------------------------------------------------------------------";
const char* const kShortDashes = "----------------------------------------------------";

void OpenBlock(IMoxObject& file, const char* name)
{
    file.BeginField(name);
    file.OpenFieldBlock();
}

void CloseBlock(IMoxObject& file)
{
    file.CloseFieldBlock();
    file.EndField();
}

void WriteTimeSpanField(IMoxObject& file, const char* name, const ZuTimeSpan& span)
{
    file.BeginField(name);
    file.WriteValueTimeSpan(span.GetStart(), span.GetStop());
    file.EndField();
}

// The name after the last ':' is exactly the template mark.
bool IsTemplateName(const char* name)
{
    const char* colon = name ? std::strrchr(name, ':') : nullptr;
    return name && std::strcmp(colon ? colon + 1 : name, "~moxexport~") == 0;
}

}  // namespace

void ZuMoxWriterMox6::WriteVersion5(ZuMoxSceneContainer* scene)
{
    m_file->WriteComment("Version 5 settings");
    m_file->WriteComment(kDashes);
    m_file->WriteComment("");
    OpenBlock(*m_file, "Version5");
    if (ZuMoxGlobalLightSettings* light = scene->GetGlobalLightSettings()) {
        OpenBlock(*m_file, "AmbientRenderSettings");
        m_file->WriteIntField("Version", 101);
        ZugeRGBVector ambient = light->GetAmbientColor();
        const double ambientValues[4] = {ambient[0], ambient[1], ambient[2], ambient[3]};
        m_file->BeginField("AmbientLightColor");
        m_file->WriteValueVector4(ambientValues);
        m_file->EndField();
        CloseBlock(*m_file);

        OpenBlock(*m_file, "FogOptions");
        m_file->WriteIntField("FlogEnable", light->GetFogEnable() ? 1 : 0);
        m_file->WriteIntField("FogMode", light->GetFogMode());
        m_file->WriteDoubleField("FogDensity", light->GetFogDensity());
        m_file->WriteDoubleField("FogStart", light->GetFogStart());
        m_file->WriteDoubleField("FogEnd", light->GetFogEnd());
        ZugeRGBVector fog = light->GetFogColor();
        const double fogValues[4] = {fog[0], fog[1], fog[2], 1.0};
        m_file->BeginField("FogColor");
        m_file->WriteValueVector4(fogValues);
        m_file->EndField();
        CloseBlock(*m_file);

        if (light->GetShadowPlaneCount() > 0) {
            OpenBlock(*m_file, "ShadowPlanes");
            m_file->WriteComment("Shadow Planes Section ");
            m_file->WriteComment(kShortDashes);
            m_file->WriteIntField("Version", 108);
            m_file->WriteIntField("Count", light->GetShadowPlaneCount());
            for (int i = 0; i < light->GetShadowPlaneCount(); ++i) {
                ZuMoxShadowPlane* plane = light->GetShadowPlane(i);
                if (!plane)
                    continue;
                m_file->BeginField("Plane");
                for (int c = 0; c < 3; ++c)
                    m_file->WriteValueDouble(plane->mOrigin[c]);
                for (int c = 0; c < 3; ++c)
                    m_file->WriteValueDouble(plane->mNormal[c]);
                m_file->WriteValueInt(plane->mEnable ? 1 : 0);
                m_file->EndField();
            }
            m_file->WriteIntField("UseShadow", light->GetShadowEnable() ? 1 : 0);
            m_file->WriteDoubleField("ShadowIntensity", light->GetShadowIntensity());
            CloseBlock(*m_file);
        }
    }
    if (ZuMoxGlobalTimeSettings* time = scene->GetGlobalTimeSettings()) {
        OpenBlock(*m_file, "Settings");
        const char* rate = ZuTime::GetTimeModeShortName(time->GetTimeMode());
        m_file->WriteStringField("FrameRate", rate ? rate : "");
        m_file->WriteIntField("TimeFormat", time->GetTimeProtocol());
        m_file->WriteIntField("SnapOnFrames", time->GetSnapOnFrames());
        // The markers come before the index that names one of them.
        for (int i = 0; i < time->GetTimeMarkerCount(); ++i) {
            ZuMoxTimeMarker* marker = time->GetTimeMarker(i);
            if (!marker)
                continue;
            m_file->BeginField("TimeMarker");
            m_file->WriteValueZuString(marker->mName);
            m_file->OpenFieldBlock();
            m_file->BeginField("Time");
            m_file->WriteValueTime(marker->mTime);
            m_file->EndField();
            m_file->WriteIntField("Loop", marker->mLoop ? 1 : 0);
            m_file->CloseFieldBlock();
            m_file->EndField();
        }
        m_file->WriteIntField("ReferenceTimeIndex", time->GetCurrentTimeMarker());
        CloseBlock(*m_file);
    }
    if (ZuMoxGlobalCameraSettings* camera = scene->GetGlobalCameraSettings()) {
        OpenBlock(*m_file, "RendererSetting");
        m_file->WriteStringField("DefaultCamera", camera->GetDefaultCamera() ? camera->GetDefaultCamera() : "");
        m_file->WriteIntField("DefaultViewingMode", camera->GetDefaultViewingMode());
        CloseBlock(*m_file);
    }
}

void ZuMoxWriterMox6::CloseVersion5()
{
    CloseBlock(*m_file);
}

void ZuMoxWriterMox6::WriteSummary(ZuMoxSceneContainer* scene, int mediaCount)
{
    if (!scene || !m_file->OpenNewSection(false))
        return;
    OpenBlock(*m_file, "Summary");
    m_file->WriteIntField("Version", 101);
    m_options->mTemplate = false;
    ZuMoxSceneContent* content = scene->GetSceneContent();
    for (int i = 0; content && i < content->GetNodeCount() && !m_options->mTemplate; ++i)
        if (ZuMoxNode* node = content->GetNode(i); node && IsTemplateName(node->GetName()))
            m_options->mTemplate = true;
    m_file->WriteIntField("Template", m_options->mTemplate ? 1 : 0);
    bool protectedFile = m_options->mPasswordProtection && !m_options->mPassword.IsEmpty();
    m_file->WriteIntField("PasswordProtection", protectedFile ? 1 : 0);
    OpenBlock(*m_file, "ContentCount");
    m_file->WriteStringField("Version", "100");
    ZuMoxNode* root = scene->GetRootNode();
    m_file->WriteIntField("Model", root ? root->GetChildCount(true) : 0);
    m_file->WriteIntField("Device", 0);
    m_file->WriteIntField("Character", scene->GetCharacterCount());
    m_file->WriteIntField("Actor", 0);
    m_file->WriteIntField("Constraint", scene->GetConstraintCount());
    m_file->WriteIntField("Media", mediaCount);
    CloseBlock(*m_file);
    WriteSceneInfo(scene);
    OpenBlock(*m_file, "Takes");
    m_file->WriteIntField("Version", 101);
    m_file->WriteStringField("Current", scene->GetCurrentTakeName() ? scene->GetCurrentTakeName() : "");
    ZuArrayTemplate<ZuString*> names(16);
    scene->FillTakeNameArray(names);
    for (int t = 0; t < names.GetCount(); ++t) {
        ZuMoxTakeInfo* info = names[t] && *names[t] != "Default" ? scene->GetTakeInfo(*names[t]) : nullptr;
        if (!info || !info->mSelect)
            continue;
        m_file->BeginField("Take");
        m_file->WriteValueZuString(*names[t]);
        m_file->OpenFieldBlock();
        if (!info->mDescription.IsEmpty()) {
            m_file->BeginField("Comments");
            m_file->WriteValueZuString(info->mDescription);
            m_file->EndField();
        }
        WriteTimeSpanField(*m_file, "LocalTime", info->mLocalTimeSpan);
        WriteTimeSpanField(*m_file, "ReferenceTime", info->mReferenceTimeSpan);
        if (info->GetTakeThumbnail())
            WriteThumbnail(info->GetTakeThumbnail());
        CloseBlock(*m_file);
    }
    for (int i = 0; i < names.GetCount(); ++i)
        delete names[i];
    CloseBlock(*m_file);
    CloseBlock(*m_file);
    m_file->FinishSection();
}

}  // namespace moxsdk_2005_08_beta1
