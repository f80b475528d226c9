#pragma once

#include "base/ZuError.h"
#include "base/ZuString.h"
#include "base/ZugeRGBVector.h"
#include "base/ZugeTVector.h"
#include "objects/ZuPropertyTemplate.h"
#include "geometry/ZuMoxAppearanceHolderTemplate.h"
#include "scene/ZuMoxTakeNodeContainer.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxMaterial;

// The seven channels of a material, each animatable once the material's
// first take is made. Connected as a source of a node's holder, it puts
// the material into that node's scene content.
class ZuMoxMaterialProperties : public ZuMoxAppearanceHolderTemplate<ZuMoxMaterial>
{
public:
    ZU_CLASS(ZuMoxMaterialProperties, ZuMoxPropertyHandler)

    explicit ZuMoxMaterialProperties(ZuMoxMaterial* owner);

    bool NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other, int flags,
                       ZuPlug* extra) override;

    ZuPropertyTemplate<ZugeRGBVector> m_emissive;
    ZuPropertyTemplate<ZugeRGBVector> m_ambient;
    ZuPropertyTemplate<ZugeRGBVector> m_diffuse;
    ZuPropertyTemplate<ZugeRGBVector> m_specular;
    ZuPropertyTemplate<double> m_opacity;
    ZuPropertyTemplate<double> m_reflectivity;
    ZuPropertyTemplate<double> m_shininess;

protected:
    ~ZuMoxMaterialProperties() override = default;
};

// A surface material: a shading model and four colours, opacity,
// reflectivity and shininess, each a channel of every take. The values are
// the curve defaults of take 0, whose curves drive the holder's properties;
// a take a file made without a channel falls back to its property.
// Shininess is kept as 0 to 128 and answered as 0 to 1.
//
// The manager makes and destroys materials; the plug-in derives its own.
class ZuMoxMaterial : public ZuMoxTakeNodeContainer
{
public:
    // For the manager's factory; the name is the full name. A material
    // whose holder could not be made is not handed out.
    ZuMoxMaterial(ZuMoxSdkManager* manager, const char* name);
    ~ZuMoxMaterial() override;
    ZuMoxMaterial(const ZuMoxMaterial&) = delete;

    void DisconnectAll() override;
    int GetObjectType() const override { return eMoxObjectMaterial; }
    ZuMoxPropertyHandler* GetPropertyHandler() const override { return m_holder; }
    void InitTakeNode(ZuMoxTakeNode* take) override;
    ZuMoxCustomProperty* CreateCustomProperty(ZuProperty* property) override;

    // Null only when memory ran out at construction.
    ZuMoxMaterialProperties* GetProperties() const { return m_holder; }

    void SetShadingModel(const char* model);
    const char* GetShadingModel() const { return m_shadingModel; }

    // Red, green and blue into the channel's curves; the vector forms
    // take x, y and z as they are.
    void SetEmissive(const ZugeRGBVector& color);
    void SetEmissive(const ZugeTVector& color);
    void SetAmbient(const ZugeRGBVector& color);
    void SetAmbient(const ZugeTVector& color);
    void SetDiffuse(const ZugeRGBVector& color);
    void SetDiffuse(const ZugeTVector& color);
    void SetSpecular(const ZugeRGBVector& color);
    void SetSpecular(const ZugeTVector& color);
    // Alpha 1; the vector forms fill x, y, z and leave w.
    ZugeRGBVector GetEmissive() const;
    void GetEmissive(ZugeTVector& color) const;
    ZugeRGBVector GetAmbient() const;
    void GetAmbient(ZugeTVector& color) const;
    ZugeRGBVector GetDiffuse() const;
    void GetDiffuse(ZugeTVector& color) const;
    ZugeRGBVector GetSpecular() const;
    void GetSpecular(ZugeTVector& color) const;

    // Clamped to [0, 1] (NaN to 0). The opacity and reflectivity are
    // answered as stored.
    void SetOpacity(double opacity);
    double GetOpacity() const;
    void SetReflectivity(double reflectivity);
    double GetReflectivity() const;
    void SetShininess(double shininess);
    // The stored 0 to 128 over 128, clamped to [0, 1].
    double GetShininess() const;

    void SetMultiLayer(bool multiLayer) { m_multiLayer = multiLayer; }
    bool GetMultiLayer() const { return m_multiLayer; }

    // Same full name, colours and numbers exactly, shading models without
    // regard to case.
    bool IsEquivalent(const ZuMoxMaterial& other) const;
    // A new Default take from the properties as they are; shading model
    // "phong", MultiLayer off.
    void Reset();
    // The name, the takes (whose take 0 drives this material's properties
    // from now on) and the shading model; MultiLayer stays.
    ZuMoxMaterial& operator=(const ZuMoxMaterial& other);

    ZuError& GetError() { return m_error; }
    int GetErrorCode() const { return m_error.GetCode(); }
    const char* GetErrorText() const { return m_error.GetText(); }

private:
    // The channels in declaration order.
    enum EChannel : int
    {
        eEmissive,
        eAmbient,
        eDiffuse,
        eSpecular,
        eOpacity,
        eReflectivity,
        eShininess,
        eChannelCount,
    };

    void WriteColor(int channel, double r, double g, double b);
    double ReadComponent(int channel, int component) const;
    ZugeRGBVector ReadColor(int channel) const;
    void WriteNumber(int channel, double value);
    ZuProperty* PropertyOf(int channel) const;

    ZuMoxMaterialProperties* m_holder;
    ZuString m_shadingModel;
    ZuError m_error;
    bool m_multiLayer;
};

} // namespace moxsdk_2005_08_beta1
