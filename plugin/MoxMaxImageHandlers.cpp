#include "plugin/MoxMaxImageHandlers.h"

namespace moxsdk_2005_08_beta1 {

// The host's image handlers join with the texture conversion.
void RegisterImageHandlers(ZuMoxSdkManager*) {}

}  // namespace moxsdk_2005_08_beta1
