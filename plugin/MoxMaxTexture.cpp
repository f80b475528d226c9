#include "plugin/MoxMaxTexture.h"

#include "plugin/MoxMaxMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

MoxMaxTexture::MoxMaxTexture(MoxMaxMoxSdkManager* manager, const char* name) : ZuMoxTexture(manager, name) {}

MoxMaxTexture::~MoxMaxTexture() = default;

BitmapTexture* MoxMaxTexture::SetHostTexture(BitmapTexture* texture)
{
    BitmapTexture* previous = m_hostTexture;
    m_hostTexture = texture;
    return previous;
}

}  // namespace moxsdk_2005_08_beta1
