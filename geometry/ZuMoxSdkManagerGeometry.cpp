// The members of ZuMoxSdkManager for the kinds of this folder.

#include "geometry/ZuImageHandlerRegistry.h"
#include "geometry/ZuMoxMaterial.h"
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

// Materials

ZuMoxMaterial* ZuMoxSdkManager::NewMaterial(const char* fullName)
{
    ZuMoxMaterial* material = new (std::nothrow) ZuMoxMaterial(this, fullName);
    if (material && !material->GetPropertyHandler()) {
        delete material;
        return nullptr;
    }
    return material;
}

ZuMoxMaterial* ZuMoxSdkManager::CreateMaterial(const char* name)
{
    return AdoptRenamed(m_materials, NewMaterial(MakeObjectName("Material::", name)), m_materialStrategy);
}

ZuMoxMaterial* ZuMoxSdkManager::FindMaterial(const char* name, int occurrence)
{
    return FindNamed(m_materials, MakeObjectName("Material::", name), occurrence);
}

void ZuMoxSdkManager::DeleteObject(ZuMoxMaterial* material)
{
    material->DisconnectAll();
    delete material;
}

} // namespace moxsdk_2005_08_beta1
