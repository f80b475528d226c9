// The section readers whose fields this reader does not take in yet: each
// reads nothing and lets the read go on.
#include "io/ZuMoxIO.h"
#include "io/ZuMoxReaderMox.h"

namespace moxsdk_2005_08_beta1 {

void ZuMoxReaderMox::Notify(int code, const char* text, const char* detail, float percent)
{
    if (m_notifier)
        m_notifier->Notify(code, text, detail, percent);
}

bool ZuMoxReaderMox::ReadDefinitions(ZuMoxSceneContainer*, ZuArrayTemplate<DefinitionEntry*>&)
{
    return true;
}

void ZuMoxReaderMox::ReadSwitcher(ZuMoxSceneContainer*)
{
}

bool ZuMoxReaderMox::ReadObjects(ZuMoxSceneContainer*, ZuArrayTemplate<DefinitionEntry*>&)
{
    return true;
}

bool ZuMoxReaderMox::ReadModels(ZuMoxSceneContainer*)
{
    return true;
}

bool ZuMoxReaderMox::ReadHierarchy(ZuMoxNode*)
{
    return true;
}

bool ZuMoxReaderMox::ResolveCameraBackgrounds(ZuMoxSceneContainer*)
{
    return true;
}

void ZuMoxReaderMox::MergeTextures(ZuMoxSceneContainer*)
{
}

void ZuMoxReaderMox::MergeMaterials(ZuMoxSceneContainer*)
{
}

void ZuMoxReaderMox::ReadMedia(ZuMoxSceneContainer*, const char*)
{
}

void ZuMoxReaderMox::ReadGobos(ZuMoxSceneContainer*)
{
}

void ZuMoxReaderMox::ReadCharacters(ZuMoxSceneContainer*)
{
}

void ZuMoxReaderMox::ReadSceneGenericPersistence(ZuMoxSceneContainer*)
{
}

void ZuMoxReaderMox::ReadAmbientRenderSettings(ZuMoxSceneContainer*)
{
}

void ZuMoxReaderMox::ReadFogOptions(ZuMoxSceneContainer*)
{
}

void ZuMoxReaderMox::ReadShadowPlanes(ZuMoxSceneContainer*)
{
}

void ZuMoxReaderMox::ReadVersion5Settings(ZuMoxSceneContainer*)
{
}

void ZuMoxReaderMox::ReadTimeSettings(ZuMoxSceneContainer*)
{
}

void ZuMoxReaderMox::ReadRendererSetting(ZuMoxSceneContainer*)
{
}

bool ZuMoxReaderMox::ReadConnections(ZuMoxSceneContainer*)
{
    return true;
}

ZuMoxSceneInfo* ZuMoxReaderMox::ReadSceneInfo()
{
    return nullptr;
}

ZuMoxThumbnail* ZuMoxReaderMox::ReadThumbnail()
{
    return nullptr;
}

void ZuMoxReaderMox::ConvertConnections(ZuMoxSceneContainer*)
{
}

}  // namespace moxsdk_2005_08_beta1
