#include "plugin/MoxMaxScriptExecutor.h"

#include "platform/script/Script.h"

namespace moxsdk_2005_08_beta1 {

// The engine runs texts with the character scripts.
Value* RunScriptText(const char*)
{
    return &undefined;
}

void BuildCharactersByScript(ZuMoxSceneContainer*) {}

}  // namespace moxsdk_2005_08_beta1
