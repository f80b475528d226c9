#pragma once

class Value;

namespace moxsdk_2005_08_beta1 {

class ZuMoxSceneContainer;

// The value of the text run by the host's script engine, or its undefined
// when compiling or evaluating failed or gave nothing.
Value* RunScriptText(const char* text);
// Builds every character of the scene through the character solver.
void BuildCharactersByScript(ZuMoxSceneContainer* scene);

}  // namespace moxsdk_2005_08_beta1
