/*
 * Serves one shared record, ready even for callers that run during static initialisation.
 */
#include "scene/ZuMoxSceneKinds.h"

namespace moxsdk_2005_08_beta1 {

ZuMoxSceneLaterKinds& GetSceneLaterKinds()
{
    static ZuMoxSceneLaterKinds kinds;
    return kinds;
}

} // namespace moxsdk_2005_08_beta1
