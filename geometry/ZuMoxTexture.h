#pragma once

#include "base/ZuString.h"
#include "base/ZuStringList.h"
#include "base/ZugeTVector.h"
#include "objects/ZuPropertyTemplate.h"
#include "scene/ZuMoxNodeProperties.h"
#include "geometry/ZuMoxAppearanceHolderTemplate.h"
#include "scene/ZuMoxTakeNodeContainer.h"

class ZuError;

namespace moxsdk_2005_08_beta1 {

class ZuMoxTextureProperties;
class ZuMoxVideo;

// An image texture: the file it shows, how it is mapped, blended, wrapped,
// cropped and placed, and a placement (translation, rotation, scaling and
// alpha) that is a channel of every take. The placement values are the
// curve defaults of take 0 and the holder's properties of the same name,
// written together; a take a file made without a channel falls back to
// the property.
//
// The clip connected as the first source of the holder follows the
// texture's file names; only a clip's holder is taken for one, since a
// file may connect anything there. Every texture reports through one
// error object.
//
// The manager makes and destroys textures; the plug-in derives its own.
class ZuMoxTexture : public ZuMoxTakeNodeContainer
{
public:
    // The values of "TextureTypeUse".
    enum ETextureUse6 : int
    {
        eTextureUseColor = 0,
        eTextureUseSphericalReflectionMap = 1,
        eTextureUseSphereMap = 2,
        eTextureUseShadowMap = 3,
        eTextureUseLightMap = 4,
        eTextureUseBumpNormalMap = 5,
    };
    // The codes SetTextureUse and files speak.
    enum ETextureUse : int
    {
        eStandard = 0,
        eShadowMap = 1,
        eLightMap = 2,
        eSphericalReflexionMap = 3,
        eSphereReflexionMap = 4,
        eBumpNormalMap = 5,
    };
    enum EBlendMode : int
    {
        eTranslucent = 0,
        eAdditive = 1,
        eModulate = 2,
        eModulate2 = 3,
    };
    // The values of "CurrentMappingType".
    enum EUnifiedMappingType : int
    {
        eUnifiedUV = 0,
        eUnifiedZ = 1,
        eUnifiedX = 2,
        eUnifiedY = 3,
        eUnifiedSpherical = 4,
        eUnifiedCylindrical = 5,
        eUnifiedEnvironment = 6,
        eUnifiedProjection = 7,
        eUnifiedBox = 8,
        eUnifiedFace = 9,
        eUnifiedNone = 10,
    };
    // The mapping codes SetMappingType and files speak.
    enum EMappingType : int
    {
        eMappingNone = 0,
        eMappingPlanar = 1,
        eMappingSpherical = 2,
        eMappingCylindrical = 3,
        eMappingBox = 4,
        eMappingFace = 5,
        eMappingUV = 6,
        eMappingEnvironment = 7,
    };
    enum EPlanarMappingNormal : int
    {
        ePlanarNormalX = 0,
        ePlanarNormalY = 1,
        ePlanarNormalZ = 2,
    };
    enum EWrapMode : int
    {
        eRepeat = 0,
        eClamp = 1,
    };
    enum EAlphaSource : int
    {
        eAlphaNone = 0,
        eAlphaRGBIntensity = 1,
        eAlphaBlack = 2,
    };

    // For the manager's factory; the name is the full name. A texture
    // whose holder could not be made is not handed out.
    ZuMoxTexture(ZuMoxSdkManager* manager, const char* name);
    ~ZuMoxTexture() override;
    ZuMoxTexture(const ZuMoxTexture&) = delete;

    int GetObjectType() const override { return eMoxObjectTexture; }
    ZuMoxPropertyHandler* GetPropertyHandler() const override;
    // The type text.
    ZuString GetTypeName() const override { return m_typeText; }
    void InitTakeNode(ZuMoxTakeNode* take) override;
    ZuMoxCustomProperty* CreateCustomProperty(ZuProperty* property) override;

    // Null only when memory ran out at construction.
    ZuMoxTextureProperties* GetProperties() const { return m_holder; }
    // The clip of the holder's first source when it is a clip, else null.
    ZuMoxVideo* GetConnectedVideo() const;

    // Files and names. The file names refuse a null or empty text; a new
    // one reaches the connected clip when the clip's differs.
    bool SetFileName(const char* name);
    // Empty when none was set, never null.
    const char* GetFileName() const { return m_fileName; }
    bool SetRelativeFileName(const char* name);
    const char* GetRelativeFileName() const { return m_relativeFileName; }
    // Null is taken as empty.
    void SetMediaName(const char* name);
    const char* GetMediaName() const { return m_mediaName; }
    const char* GetTextureTypeName() const { return m_typeText; }

    // Placement in take 0: x, y and z as the channel's curve defaults and
    // the property of the same name (w 1).
    void SetTranslation(const ZugeTVector& v);
    void GetTranslation(ZugeTVector& v) const;
    void SetRotation(const ZugeTVector& v);
    void GetRotation(ZugeTVector& v) const;
    void SetScaling(const ZugeTVector& v);
    void GetScaling(ZugeTVector& v) const;
    void SetTranslationUV(double u, double v);
    double GetTranslationU() const;
    double GetTranslationV() const;
    void SetRotationUVW(double u, double v, double w);
    double GetRotationU() const;
    double GetRotationV() const;
    double GetRotationW() const;
    void SetScaleUV(double u, double v);
    double GetScaleU() const;
    double GetScaleV() const;
    // The "Alpha" curve default and "Texture alpha"; read from the latter.
    void SetDefaultAlpha(double alpha);
    double GetDefaultAlpha() const;
    void SetUVTranslation(const ZugeTVector2& v) { m_uvTranslation = v; }
    const ZugeTVector2& GetUVTranslation() const { return m_uvTranslation; }
    void SetUVScaling(const ZugeTVector2& v) { m_uvScaling = v; }
    const ZugeTVector2& GetUVScaling() const { return m_uvScaling; }

    // Settings.
    void SetCropping(int value1, int value2, int value3, int value4);
    int GetCropping1() const { return m_cropping[0]; }
    int GetCropping2() const { return m_cropping[1]; }
    int GetCropping3() const { return m_cropping[2]; }
    int GetCropping4() const { return m_cropping[3]; }
    void SetAlphaSource(int source) { m_alphaSource = source; }
    int GetAlphaSource() const { return m_alphaSource; }
    // Any code is kept; "CurrentMappingType" follows it, a planar mapping
    // by the planar normal.
    void SetMappingType(int code);
    int GetMappingType() const { return m_mappingType; }
    void SetPlanarMappingNormal(int axis);
    int GetPlanarMappingNormal() const { return m_planarNormal; }
    // Mode 0 uses the material.
    void SetMaterialMode(int mode);
    int GetMaterialMode() const;
    // In file codes; a code outside them sets, and a value outside them
    // reads as, the standard use.
    void SetTextureUse(int code);
    int GetTextureUse() const;
    void SetWrapMode(int u, int v);
    int GetWrapModeU() const;
    int GetWrapModeV() const;
    void SetBlendMode(int mode);
    int GetBlendMode() const;
    void SetSwapUV(bool on);
    bool GetSwapUV() const;

    // Names alike once trailing digits and blanks are cut, the placement
    // but for translation Z and scaling Z, alpha, cropping, alpha source,
    // mapping, planar normal, material use, texture use, UV swap, file and
    // media names, type text and the UV pairs.
    bool IsEquivalent(const ZuMoxTexture& other) const;
    // A new Default take, then the start values of every setting.
    void Reset();
    // The name and the takes (whose placement the properties take), the
    // file name unless the other's is empty, the media name and the
    // settings; the relative file name stays.
    ZuMoxTexture& operator=(const ZuMoxTexture& other);

    ZuError& GetError();
    int GetErrorCode() const;
    const char* GetErrorText() const;

private:
    // The texture's own steps after a new Default take.
    void ResetSettings();
    void WritePlacement(int channel, const ZugeTVector& v);
    double ReadPlacement(int channel, int component) const;
    void SetUnifiedMappingType(int value);
    // The placement properties take the values of take 0.
    void PlacementFromTake();

    int m_cropping[4];
    int m_alphaSource;
    int m_mappingType;
    int m_planarNormal;
    ZuString m_fileName;
    ZuString m_relativeFileName;
    ZuString m_mediaName;
    ZuString m_typeText;
    ZugeTVector2 m_uvScaling;
    ZugeTVector2 m_uvTranslation;
    ZuMoxTextureProperties* m_holder;
};

// The settings of a texture, after the four animatable placement
// properties it makes first. Connected as a source of a node's holder, it
// puts the texture into that node's scene content.
class ZuMoxTextureProperties : public ZuMoxAppearanceHolderTemplate<ZuMoxTexture>
{
public:
    ZU_CLASS(ZuMoxTextureProperties, ZuMoxPropertyHandler)

    explicit ZuMoxTextureProperties(ZuMoxTexture* owner);

    bool NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other, int flags,
                       ZuPlug* extra) override;

    // The texture of a texture holder, else null.
    static ZuMoxTexture* TextureOf(ZuPlug* plug);

    const char* TextureUseText(int value) const;
    const char* BlendModeText(int value) const;
    const char* MappingTypeText(int value) const;
    const char* WrapModeText(int value) const;

    // "Translation", "Rotation", "Scaling" and "Texture alpha"; null when
    // the object model refused one.
    ZuProperty* m_placement[4];
    ZuPropertyTemplate<ZuMoxTexture::ETextureUse6> m_textureTypeUse;
    ZuPropertyTemplate<ZuMoxTexture::EBlendMode> m_currentTextureBlendMode;
    ZuPropertyTemplate<bool> m_useMaterial;
    ZuPropertyTemplate<bool> m_useMipMap;
    ZuPropertyTemplate<ZuMoxTexture::EUnifiedMappingType> m_currentMappingType;
    ZuPropertyTemplate<bool> m_uvSwap;
    ZuPropertyTemplate<ZuMoxTexture::EWrapMode> m_wrapModeU;
    ZuPropertyTemplate<ZuMoxTexture::EWrapMode> m_wrapModeV;
    ZuPropertyTemplate<ZugeTVector> m_textureRotationPivot;
    ZuPropertyTemplate<ZugeTVector> m_textureScalingPivot;
    // Admits clip holders; nothing fills or reads it.
    ZuMoxMemberObjectList m_videoProperty;

protected:
    ~ZuMoxTextureProperties() override = default;
};

} // namespace moxsdk_2005_08_beta1
