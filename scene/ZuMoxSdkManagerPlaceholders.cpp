// The members of ZuMoxSdkManager that need the classes of kinds not built
// yet: their factories make nothing, so their lists stay empty, their
// deletions are never reached and their finds find nothing. Each member
// moves to the source of its class's folder as that class arrives.

#include "scene/ZuMoxSdkManagerKinds.h"

namespace moxsdk_2005_08_beta1 {

} // namespace moxsdk_2005_08_beta1
