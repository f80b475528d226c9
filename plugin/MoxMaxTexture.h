#pragma once

#include "geometry/ZuMoxTexture.h"

class BitmapTexture;

namespace moxsdk_2005_08_beta1 {

class MoxMaxMoxSdkManager;

// A scene texture with the host bitmap texture made for it (the host's).
class MoxMaxTexture : public ZuMoxTexture
{
public:
    MoxMaxTexture(MoxMaxMoxSdkManager* manager, const char* name);
    ~MoxMaxTexture() override;

    BitmapTexture* GetHostTexture() const { return m_hostTexture; }
    // A new host bitmap texture of this texture's file and placement,
    // stored as its host texture; null when the host makes none.
    BitmapTexture* CreateHostTexture();
    // The previous one.
    BitmapTexture* SetHostTexture(BitmapTexture* texture);

private:
    BitmapTexture* m_hostTexture = nullptr;
};

}  // namespace moxsdk_2005_08_beta1
