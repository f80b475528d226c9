#include "plugin/MoxMaxMaterial.h"

#include "plugin/MoxMaxMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

MoxMaxMaterial::MoxMaxMaterial(MoxMaxMoxSdkManager* manager, const char* name) : ZuMoxMaterial(manager, name) {}

MoxMaxMaterial::~MoxMaxMaterial()
{
    for (int i = m_textureCache.GetCount() - 1; i >= 0; --i)
        delete m_textureCache.GetAt(i);
}

}  // namespace moxsdk_2005_08_beta1
