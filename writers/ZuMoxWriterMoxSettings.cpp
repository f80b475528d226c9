// The gobos, the global settings with the producer cameras and the time
// settings, and the "Summary" section of the version 5 layout.
#include <new>
#include <string>

#include "base/ZuArrayTemplate.h"
#include "base/ZuTime.h"
#include "io/IMoxObject.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxGlobalCameraSettings.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxNameSet.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "writers/ZuMoxWriterMox.h"

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr int kGoboVersion = 250;

struct GoboRecord
{
    ZuString name;
    ZuString path;
    // In the order Add fills them and DrawComponent writes them: ground projection, volumetric
    // light, front-facing volumetric light.
    bool flags[3];
};

struct LightGoboRecord
{
    ZuMoxNode* light;
    int gobo;  // its gobo record
};

// The gobos of the lights: one record per distinct path and flags, found
// again in one step.
class GoboList
{
public:
    GoboList() : m_gobos(16), m_lights(16) {}
    ~GoboList()
    {
        for (int i = 0; i < m_gobos.GetCount(); ++i)
            delete m_gobos[i];
    }
    // The list owns its records through raw pointers, so a copy would delete each of them twice.
    GoboList(const GoboList&) = delete;
    GoboList& operator=(const GoboList&) = delete;

    // Links the light to its gobo, making the record first if the key is new. The light must have
    // a file name, which WriteGoboManager checks before the call. Only a new record uses the
    // number, as part of its name: 3 gives "gobo-3".
    void Add(ZuMoxNode* node, ZuMoxLight& light, int number)
    {
        const bool flags[3] = {light.GetDrawGroundProjection(), light.GetDrawVolumetricLight(),
                               light.GetDrawFrontFacingVolumetricLight()};
        ZuString path(light.GetFileName());
        // The flags, then the path: one text per distinct gobo.
        ZuString key;
        // The flags take exactly three characters at the front, so they can't be confused with the
        // path. With only the first flag set, a.png gives "100a.png"; with the first two set it
        // gives "110a.png" and so a second record.
        for (bool flag : flags)
            key += flag ? "1" : "0";
        key += path;
        bool added = false;
        int at = m_keys.Insert(key, added);
        if (at < 0)
            return;
        if (added) {
            auto* record = new (std::nothrow) GoboRecord{ZuString("gobo-") + std::to_string(number).c_str(), path,
                                                         {flags[0], flags[1], flags[2]}};
            if (!record || m_gobos.AddDoubling(record) < 0) {
                delete record;
                return;
            }
            // Records are only ever appended, so this index stays valid, and a later light with
            // the same key reads it back instead of making a record.
            m_keys.Value(at) = m_gobos.GetCount() - 1;
        }
        m_lights.AddDoubling(LightGoboRecord{node, m_keys.Value(at)});
    }

    int GetGoboCount() const { return m_gobos.GetCount(); }
    const GoboRecord& GetGobo(int index) const { return *m_gobos[index]; }
    int GetLightCount() const { return m_lights.GetCount(); }
    const LightGoboRecord& GetLight(int index) const { return m_lights[index]; }

private:
    ZuArrayTemplate<GoboRecord*> m_gobos;
    ZuArrayTemplate<LightGoboRecord> m_lights;
    ZuMoxNameSet m_keys;
};

}  // namespace

// Gathers every gobo before writing, since the Gobo blocks come ahead of the LightGobo fields that
// refer to them by name. The scene must not be null; without content the GoboManager block is
// still written, but empty. For lights A, B and C where A and C share a gobo, C makes gobo-0, B
// makes gobo-1 and A reuses gobo-0, leaving 2 unused.
void ZuMoxWriterMox::WriteGoboManager(ZuMoxSceneContainer* scene)
{
    GoboList gobos;
    ZuArrayTemplate<ZuMoxNode*> lights(16);
    if (ZuMoxSceneContent* content = scene->GetSceneContent())
        content->FillNodeArrayByAttributeType(lights, ZuMoxNodeAttribute::eLight, false);
    // From the last light to the first; a light whose gobo matches an
    // earlier record leaves its own number unused.
    int number = 0;
    for (int i = lights.GetCount() - 1; i >= 0; --i) {
        ZuMoxLight* light = lights[i] ? lights[i]->GetLight<ZuMoxLight>() : nullptr;
        if (light && light->GetFileName())
            gobos.Add(lights[i], *light, number++);
    }
    OpenBlock("GoboManager");
    // Counting down undoes the backward gathering: three lights with distinct gobos come out as
    // gobo-2, gobo-1, gobo-0, the order of the lights. The LightGobo fields further down keep the
    // gathering order, last light first.
    for (int i = gobos.GetGoboCount() - 1; i >= 0; --i) {
        const GoboRecord& gobo = gobos.GetGobo(i);
        OpenBlock("Gobo");
        m_file->WriteIntField("Version", kGoboVersion);
        m_file->WriteStringField("GoboName", gobo.name);
        m_file->WriteStringField("GoboPath", gobo.path);
        m_file->BeginField("DrawComponent");
        for (bool flag : gobo.flags)
            m_file->WriteValueInt(flag ? 1 : 0);
        m_file->EndField();
        CloseBlock();
    }
    for (int i = 0; i < gobos.GetLightCount(); ++i) {
        const LightGoboRecord& record = gobos.GetLight(i);
        m_file->BeginField("LightGobo");
        m_file->WriteValueString(record.light->GetName());
        m_file->WriteValueZuString(gobos.GetGobo(record.gobo).name);
        m_file->EndField();
    }
    CloseBlock();
}

void ZuMoxWriterMox::WriteGlobalSettings(ZuMoxSceneContainer* scene)
{
    if (ZuMoxGlobalLightSettings* light = scene->GetGlobalLightSettings()) {
        WriteAmbientRenderSettings(*light);
        WriteFogOptions(*light);
        WriteShadowPlanes(*light);
    }
    WriteRendererSettings(scene);
}

// WriteRendererSetting runs before the Settings block opens, so its output stands ahead of the
// block, not inside it. The block is written even when camera and time settings are both missing.
void ZuMoxWriterMox::WriteRendererSettings(ZuMoxSceneContainer* scene)
{
    if (ZuMoxGlobalCameraSettings* cameras = scene->GetGlobalCameraSettings())
        WriteRendererSetting(*cameras);
    OpenBlock("Settings");
    if (ZuMoxGlobalCameraSettings* cameras = scene->GetGlobalCameraSettings()) {
        using Settings = ZuMoxGlobalCameraSettings;
        for (int viewer : {Settings::ePerspective, Settings::eTop, Settings::eFront, Settings::eRight,
                           Settings::eLeft, Settings::eBack, Settings::eBottom}) {
            ZuMoxNode* node = cameras->GetViewerNode(viewer);
            ZuMoxCamera* camera = cameras->GetViewerCamera(viewer);
            if (!node || !camera)
                continue;
            // Both setters change the viewer node itself, and nothing here puts the old values
            // back. They must come before WriteVisibilityAndShading, which is handed the same
            // node.
            node->SetVisibility(false);
            node->SetShadingMode(1);
            OpenNamedBlock("Camera", Settings::GetViewerName(viewer));
            m_file->WriteIntField("Version", kModelVersion);
            WriteModelFlags(node);
            WriteVisibilityAndShading(node);
            WriteCulling(node);
            WriteLimits(node);
            WriteObjectProperties(node);
            WriteAnimatedProperties(node);
            WriteCamera(camera, true);
            CloseBlock();
        }
    }
    if (ZuMoxGlobalTimeSettings* time = scene->GetGlobalTimeSettings()) {
        int mode = time->GetTimeMode();
        m_file->WriteIntField("TimeMode", ZuTime::GetTimeModeFileCode(mode));
        // The name can be null for a mode; the field is then written empty rather than left out.
        const char* rate = ZuTime::GetTimeModeShortName(mode);
        m_file->WriteStringField("FrameRate", rate ? rate : "");
        m_file->WriteIntField("TimeFormat", time->GetTimeProtocol());
        m_file->WriteIntField("SnapOnFrames", time->GetSnapOnFrames());
        m_file->WriteIntField("ReferenceTimeIndex", time->GetCurrentTimeMarker());
        WriteTimeMarkers(*time);
    }
    CloseBlock();
}

// A null scene counts as zero characters and is passed on as it is.
void ZuMoxWriterMox::WriteSummary(ZuMoxSceneContainer* scene, int mediaCount)
{
    // The characters are the constraints this layout writes.
    WriteSummarySection(scene, scene ? scene->GetCharacterCount() : 0, mediaCount, nullptr);
}

}  // namespace moxsdk_2005_08_beta1
