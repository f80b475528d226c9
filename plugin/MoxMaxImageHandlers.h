#pragma once

namespace moxsdk_2005_08_beta1 {

class ZuMoxSdkManager;

// Gives the manager the handlers through which texture images are read and
// converted; nothing for null.
void RegisterImageHandlers(ZuMoxSdkManager* manager);

}  // namespace moxsdk_2005_08_beta1
