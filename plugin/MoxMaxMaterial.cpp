/*
 * Translates between scene materials and the host's standard materials. For import,
 * GetHostMaterial is the cached entry: it makes one host material per distinct texture through
 * CreateHostMaterial and remembers the pair. The index stores positions in the pair array, so
 * pairs must not be moved or removed while the material lives. ConvertFromHostMaterial goes the
 * other way and fills the scene material from a host one. Only the pairs are freed here, not the
 * host materials or textures they point to.
 */
#include "plugin/MoxMaxMaterial.h"

#include "platform/hostsdk/Materials.h"
#include "plugin/MoxMaxMoxSdkManager.h"
#include "plugin/MoxMaxTexture.h"
#include "plugin/MoxMaxUserParams.h"

#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Names other tools give a texture that stands for none. Asked per polygon:
// the alpha test comes first so an ordinary texture costs no name copy.
bool IsGhostTexture(const ZuMoxTexture* texture)
{
    double alpha = texture->GetDefaultAlpha();
    // Written as a negated range so that a NaN alpha also counts as not zero and ends the test.
    if (!(alpha > -2.220446e-16 && alpha < 2.220446e-16))
        return false;
    static const char* const kGhosts[] = {"MaxGhost", "TuvoGhost", "MoxGhostTex"};
    ZuString name = texture->GetNameWithoutPrefix();
    for (const char* g : kGhosts)
        if (std::strcmp(name.Buffer(), g) == 0)
            return true;
    return false;
}

Color HostColor(const ZugeRGBVector& c)
{
    return Color(float(c[0]), float(c[1]), float(c[2]));
}

ZugeRGBVector SceneColor(const Color& c)
{
    return ZugeRGBVector(c.r, c.g, c.b, 1.0);
}

// Values other than 0, 2 and 3, including 1, become "phong".
const char* ShadingModelOf(int shading)
{
    switch (shading) {
    case 0:
        return "const";
    case 2:
        return "metal";
    case 3:
        return "blinn";
    default:
        return "phong";
    }
}

}  // namespace

MoxMaxMaterial::MoxMaxMaterial(MoxMaxMoxSdkManager* manager, const char* name) : ZuMoxMaterial(manager, name) {}

MoxMaxMaterial::~MoxMaxMaterial()
{
    for (int i = m_textureCache.GetCount() - 1; i >= 0; --i)
        delete m_textureCache.GetAt(i);
}

StandardMaterial* MoxMaxMaterial::CreateHostMaterial()
{
    StandardMaterial* m = NewDefaultStdMat();
    if (!m)
        return nullptr;
    m->SetName(GetNameWithoutPrefix().Buffer());
    m->SetAmbient(HostColor(GetAmbient()), 0);
    m->SetDiffuse(HostColor(GetDiffuse()), 0);
    m->SetSpecular(HostColor(GetSpecular()), 0);
    // The two sides count shininess in opposite directions: 0.2 in the scene is 0.8 in the host.
    // ConvertFromHostMaterial applies the same inversion.
    m->SetShininess(float(1.0 - GetShininess()), 0);
    m->SetShineStrength(0.0f, 0);
    m->SetOpacity(float(GetOpacity()), 0);
    ZugeRGBVector e = GetEmissive();
    m->SetSelfIllumColorOn(0);
    // The emissive colour shrinks to one weighted brightness, so pure red gives 0.3 and white
    // gives 1. The colour switch is turned off above so that this single amount applies.
    m->SetSelfIllum(float(0.3 * e[0] + 0.59 * e[1] + 0.11 * e[2]), 0);
    m_hostMaterials.Add(m);
    return m;
}

// A null host material changes nothing.
MoxMaxMaterial* MoxMaxMaterial::ConvertFromHostMaterial(Material* host)
{
    if (!host)
        return this;
    SetName(host->GetName().data());
    m_sourceMaterial = host;
    SetAmbient(SceneColor(host->GetAmbient(0, false)));
    SetDiffuse(SceneColor(host->GetDiffuse(0, false)));
    Color specular = host->GetSpecular(0, false);
    float strength = host->GetShineStrength(0, false);
    // The scene colour has the host's separate strength multiplied in: a white specular at
    // strength 0.5 becomes 0.5 in each channel.
    SetSpecular(ZugeRGBVector(specular.r * strength, specular.g * strength, specular.b * strength, 1.0));
    SetShininess(1.0 - host->GetShininess(0, false));
    SetOpacity(1.0 - host->GetTransparency(0, false));
    if (host->GetSelfIllumColorOn(0, false)) {
        SetEmissive(SceneColor(host->GetSelfIllumColor(0, false)));
    } else {
        double amount = host->GetSelfIllum(0, false);
        // A single amount without a colour is spread evenly over the channels as grey.
        SetEmissive(ZugeRGBVector(amount, amount, amount, 1.0));
    }
    ClassId id = host->GetClassId();
    // Shading is read only for these two class IDs, and only if the object really is a standard
    // material; others keep the model already set.
    if (id == ClassId(2, 0) || id == ClassId(3, 0)) {
        if (auto* standard = dynamic_cast<StandardMaterial*>(host))
            SetShadingModel(ShadingModelOf(standard->GetShading()));
    }
    SetReflectivity(0.0);
    return this;
}

// Looks in the cache first, then redirects ghost textures, then creates and caches. If caching
// fails the new material is still returned, but the next call for that texture makes another.
StandardMaterial* MoxMaxMaterial::GetHostMaterial(ZuMoxTexture* texture)
{
    auto found = m_textureIndex.find(texture);
    if (found != m_textureIndex.end())
        return m_textureCache[found->second]->material;
    if (texture && IsGhostTexture(texture)) {
        // A ghost stands for no texture: from now on its own key finds the
        // untextured material.
        StandardMaterial* none = GetHostMaterial(nullptr);
        // The call above leaves a null key only if the untextured material was cached. Without it
        // the ghost gets no entry and is tried again next time.
        auto untextured = m_textureIndex.find(nullptr);
        if (untextured != m_textureIndex.end())
            m_textureIndex.emplace(texture, untextured->second);
        return none;
    }
    StandardMaterial* material = CreateHostMaterial();
    if (!material)
        return nullptr;
    auto* pair = new (std::nothrow) MoxMaxTextureMaterial{texture, material};
    if (!pair)
        return material;
    if (texture) {
        // Every texture a plug-in scene holds is the plug-in's class.
        auto* host = static_cast<MoxMaxTexture*>(texture);
        // An existing host texture is reused, so materials sharing a scene texture share one
        // bitmap.
        BitmapTexture* t = host->GetHostTexture();
        if (!t)
            t = host->CreateHostTexture();
        if (t) {
            material->SetSubTexmap(1, t);
            material->SetTexmapAmount(1, 1.0f, 0);
            material->EnableMap(1, true);
            // The suffix tells the variants of one material apart: "Wood" with texture "oak"
            // becomes "Wood_oak".
            std::string name = material->GetName().data();
            name += "_";
            name += texture->GetNameWithoutPrefix().Buffer();
            material->SetName(name);
            if (GetUserParams().GetBool(eParamImportEnableTexDisplay))
                material->SetFlagBits(8);
        }
    }
    if (m_textureCache.Add(pair) < 0) {
        delete pair;
        return material;
    }
    // Add appends, so the new pair sits at the last position.
    m_textureIndex.emplace(texture, m_textureCache.GetCount() - 1);
    return material;
}

}  // namespace moxsdk_2005_08_beta1
