#pragma once

class ZuError;

namespace moxsdk_2005_08_beta1 {

// The one error object every texture hands to its take-node container,
// over the one text "Take node error". Made on first use and never
// destroyed, so no texture that outlives static destruction sees it gone.
ZuError* GetTextureError();
// Its current code (-1 until a texture set one) and text.
int GetTextureErrorCode();
const char* GetTextureErrorText();

}  // namespace moxsdk_2005_08_beta1
