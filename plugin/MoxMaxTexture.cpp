/*
 * Builds a host bitmap texture from a scene texture: name, file, scale, offset, angles and alpha
 * source. The scene texture is turned about its centre, so the shift this turn causes is worked
 * out with matrices first and then folded into the host's U and V offsets. The result is
 * remembered in the object and also returned.
 */
#include "plugin/MoxMaxTexture.h"

#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "platform/hostsdk/Materials.h"
#include "plugin/MoxMaxMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

// The offset that keeps a texture turned about its centre in place; a
// scale of 0 gives none rather than a division by it.
double TextureOffset(double translation, double centreShift, double scale)
{
    return scale != 0.0 ? -(translation - centreShift) / scale : 0.0;
}

}  // namespace

MoxMaxTexture::MoxMaxTexture(MoxMaxMoxSdkManager* manager, const char* name) : ZuMoxTexture(manager, name) {}

// Leaves the host texture alone, since the object does not own it.
MoxMaxTexture::~MoxMaxTexture() = default;

BitmapTexture* MoxMaxTexture::SetHostTexture(BitmapTexture* texture)
{
    BitmapTexture* previous = m_hostTexture;
    m_hostTexture = texture;
    return previous;
}

BitmapTexture* MoxMaxTexture::CreateHostTexture()
{
    BitmapTexture* b = NewDefaultBitmapTex();
    // Returning here keeps any host texture stored earlier.
    if (!b)
        return nullptr;
    b->SetName(GetNameWithoutPrefix().Buffer());
    b->SetMapName(GetFileName());
    UVGenerator* g = b->GetTheUVGen();
    double scaleU = GetScaleU(), scaleV = GetScaleV();
    g->SetUScale(float(scaleU), 0);
    g->SetVScale(float(scaleV), 0);

    double ru = GetRotationU(), rv = GetRotationV(), rw = GetRotationW();
    double toCentre[16], back[16], rotation[16], turned[16], m[16];
    ZugeMatrixIdentity(turned);
    ZugeMatrixIdentity(m);
    ZugeMatrixIdentity(toCentre);
    ZugeMatrixIdentity(back);
    for (int i = 0; i < 3; ++i) {
        toCentre[12 + i] = -0.5;
        back[12 + i] = 0.5;
    }
    // Moves the centre (0.5, 0.5, 0.5) to the origin, turns, and moves it back; elements 12 and 13
    // of the product then hold the shift in U and V. Without rotation the shift is 0, so a
    // translation of 0.5 at scale 2 gives an offset of -0.25.
    ZugeEulerXYZToMatrix(rotation, ru, rv, rw);
    ZugeAffineMatrixMultiply(turned, rotation, toCentre);
    ZugeAffineMatrixMultiply(m, back, turned);

    g->SetUOffset(float(TextureOffset(GetTranslationU(), m[12], scaleU)), 0);
    g->SetVOffset(float(TextureOffset(GetTranslationV(), m[13], scaleV)), 0);
    // The matrix above takes the angles in degrees, the host takes radians: 90 becomes about
    // 1.5708.
    g->SetUAngle(float(ru * kDegreesToRadians), 0);
    g->SetVAngle(float(rv * kDegreesToRadians), 0);
    g->SetWAngle(float(rw * kDegreesToRadians), 0);

    switch (GetAlphaSource()) {
    case 0:
        b->SetAlphaSource(3);
        break;
    case 1:
        b->SetAlphaSource(2);
        break;
    case 2:
        b->SetAlphaSource(0);
        break;
    // Other values leave the alpha source the host gave the new texture.
    default:
        break;
    }
    g->SetMappingSource(0);
    m_hostTexture = b;
    return b;
}

}  // namespace moxsdk_2005_08_beta1
