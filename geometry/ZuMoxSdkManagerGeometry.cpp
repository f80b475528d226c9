// The members of ZuMoxSdkManager for the kinds of this folder.

#include "geometry/ZuImageHandlerRegistry.h"
#include "scene/ZuMoxSdkManagerKinds.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

ZuImageHandlerRegistry* ZuMoxSdkManager::NewImageHandlerRegistry()
{
    return new (std::nothrow) ZuImageHandlerRegistry(this);
}

void ZuMoxSdkManager::DeleteObject(ZuImageHandlerRegistry* registry)
{
    delete registry;
}

} // namespace moxsdk_2005_08_beta1
