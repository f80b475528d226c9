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

void ZuMoxReaderMox::ReadCharacters(ZuMoxSceneContainer*)
{
}

bool ZuMoxReaderMox::ReadObject(ZuMoxSceneContainer*, const ZuString&, const ZuString&, const ZuString&)
{
    return true;
}

bool ZuMoxReaderMox::ReadModel(ZuMoxNode*)
{
    return true;
}

bool ZuMoxReaderMox::ReadNodeAttribute(ZuMoxNode*)
{
    return true;
}

bool ZuMoxReaderMox::ReadGenericNode(ZuMoxGenericNode*)
{
    return true;
}

bool ZuMoxReaderMox::ReadCameraSwitcher(ZuMoxCameraSwitcher*)
{
    return true;
}

void ZuMoxReaderMox::DeleteDefinitions(ZuArrayTemplate<DefinitionEntry*>& definitions)
{
    for (int i = definitions.GetCount() - 1; i >= 0; --i)
        delete definitions[i];
    definitions.Clear();
}

bool ZuMoxReaderMox::ReadVisibilityAndShading(ZuMoxNode*)
{
    return true;
}

bool ZuMoxReaderMox::ReadCulling(ZuMoxNode*)
{
    return true;
}

bool ZuMoxReaderMox::ReadTargets(ZuMoxNode*)
{
    return true;
}

bool ZuMoxReaderMox::ReadChildren(ZuMoxNode*)
{
    return true;
}

bool ZuMoxReaderMox::ReadLimits(ZuMoxNode*)
{
    return true;
}

bool ZuMoxReaderMox::ReadPivots(ZuMoxNode*)
{
    return true;
}

bool ZuMoxReaderMox::UpdatePropertiesFromFile(ZuMoxNode*)
{
    return true;
}

bool ZuMoxReaderMox::ReadLayerFlags(ZuMoxNode*)
{
    return true;
}

bool ZuMoxReaderMox::ReadDefaultTakeChannels(ZuMoxNode*)
{
    return true;
}

bool ZuMoxReaderMox::ReadCustomPropertyDefaults(ZuMoxNode*)
{
    return true;
}

bool ZuMoxReaderMox::ReadUserProperties(ZuMoxNode*)
{
    return true;
}

bool ZuMoxReaderMox::ReadDefaultTakeChannels(ZuFCurveNode*)
{
    return true;
}

bool ZuMoxReaderMox::AddCustomProperties(ZuMoxObject*)
{
    return true;
}

bool ZuMoxReaderMox::BuildHierarchy(ZuMoxNode*)
{
    return true;
}

bool ZuMoxReaderMox::ResolveLookAtTargets(ZuMoxNode*)
{
    return true;
}

bool ZuMoxReaderMox::ResolveUpVectorTargets(ZuMoxNode*)
{
    return true;
}

bool ZuMoxReaderMox::ReadNullProperties(ZuMoxNull*)
{
    return true;
}

bool ZuMoxReaderMox::ReadMarker(ZuMoxMarker*)
{
    return true;
}

bool ZuMoxReaderMox::ReadCamera(ZuMoxCamera*)
{
    return true;
}

bool ZuMoxReaderMox::ReadLight(ZuMoxLight*)
{
    return true;
}

bool ZuMoxReaderMox::ReadConstraint(ZuMoxConstraint*)
{
    return true;
}

bool ZuMoxReaderMox::ReadCharacter(ZuMoxCharacter*, int& inputType, int& inputIndex)
{
    inputType = 0;
    inputIndex = -1;
    return true;
}

bool ZuMoxReaderMox::ReadControlSetPlug(ZuMoxControlSetPlug*)
{
    return true;
}

}  // namespace moxsdk_2005_08_beta1
