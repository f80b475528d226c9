// The "Material" and "Texture" blocks a geometry carries in the version 5
// layout, and the top-level "Media" block that names every image file of
// the textures and camera backgrounds as a clip.
#include <initializer_list>
#include <new>
#include <string>

#include "base/ZuPath.h"
#include "base/ZugeTVector.h"
#include "geometry/ZuImageBuffer.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxTexture.h"
#include "io/IMoxObject.h"
#include "rigging/ZuMoxCamera.h"
#include "scene/ZuMoxNameSet.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "writers/ZuMoxWriterMox.h"

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr int kMaterialVersion = 100;
constexpr int kTextureVersion = 202;
constexpr int kClipVersion = 101;

// Takes the count from the braces at the call, so the same helper writes pairs for UV values and
// triples for colours.
void WriteDoubles(IMoxObject& file, const char* name, std::initializer_list<double> values)
{
    file.BeginField(name);
    for (double value : values)
        file.WriteValueDouble(value);
    file.EndField();
}

struct FlagName
{
    unsigned flag;
    const char* name;
};

// The names of the set flags, in the order given, as both animated lists.
template <std::size_t N>
void WriteAnimatedLists(IMoxObject& file, unsigned flags, const FlagName (&names)[N])
{
    // With no flag set neither field appears. Otherwise both carry the same names, in the table's
    // order and not in the order of the bits; Emissive therefore comes before Ambient in a
    // material.
    if (flags == 0)
        return;
    for (const char* field : {"AnimatedProperty", "Animated"}) {
        file.BeginField(field);
        for (const FlagName& entry : names)
            if (flags & entry.flag)
                file.WriteValueString(entry.name);
        file.EndField();
    }
}

// Clip names by path and the names taken, each found in one step; for each
// base name the next suffix worth trying, so that many files of one name
// are named in linear time.
class ClipNames
{
public:
    ClipNames() : m_paths(16) {}
    // The array holds plain pointers to copies made in NameOf, so they have to be freed here.
    ~ClipNames()
    {
        for (int i = 0; i < m_paths.GetCount(); ++i)
            delete m_paths[i];
    }
    // Copying is ruled out because two objects would then delete the same path strings.
    ClipNames(const ClipNames&) = delete;
    ClipNames& operator=(const ClipNames&) = delete;

    // The clip name of the path: the one it has, else the first of base,
    // base1, base2, ... not taken, with the path added as a new clip.
    ZuString NameOf(const ZuString& path, const ZuString& base)
    {
        // The path decides identity, so a file used by several textures or cameras keeps the name
        // it got first, even if a later call passes another base.
        int known = m_byPath.Find(path);
        if (known >= 0)
            return ZuString(m_names.GetText(m_byPath.Value(known)));
        bool added = false;
        int next = m_bases.Insert(base, added);
        int suffix = next >= 0 ? m_bases.Value(next) : 0;
        ZuString name = base;
        // Tries the bare base first, then continues from the stored suffix. If it is 1 and the
        // base is a, the taken a is followed directly by a2 and the suffix becomes 2, without
        // testing a1 again. The test still runs on each candidate, since a file may really be
        // called a2.
        for (; m_names.Contains(name); ++suffix)
            name = base + std::to_string(suffix + 1).c_str();
        if (next >= 0)
            m_bases.Value(next) = suffix;
        int number = m_names.Insert(name, added);
        auto* copy = new (std::nothrow) ZuString(path);
        if (number < 0 || !copy || m_paths.AddDoubling(copy) < 0) {
            delete copy;
            return name;
        }
        // Remembers the name's number under the path, which is what the lookup at the top of the
        // method reads back.
        int at = m_byPath.Insert(path, added);
        if (at >= 0)
            m_byPath.Value(at) = number;
        return name;
    }

    int GetCount() const { return m_paths.GetCount(); }
    const ZuString& GetPath(int index) const { return *m_paths[index]; }
    const char* GetName(int index) const { return m_names.GetText(index); }

private:
    // Clip i is name number i and path i.
    ZuMoxNameSet m_names;
    // Owned copies, released by the destructor.
    ZuArrayTemplate<ZuString*> m_paths;
    // The value kept with a path is its number in m_names.
    ZuMoxNameSet m_byPath;
    // The value kept with a base is the last suffix reached for it, from which the next search
    // goes on.
    ZuMoxNameSet m_bases;
};

}  // namespace

// Called by WriteGeometryObjects for the materials of layer 0; a null one writes no block.
void ZuMoxWriterMox::WriteMaterial(ZuMoxMaterial* material)
{
    if (!material)
        return;
    OpenNamedBlock("Material", material->GetName());
    m_file->WriteIntField("Version", kMaterialVersion);
    m_file->WriteStringField("ShadingModel",
                             ZuString(material->GetShadingModel() ? material->GetShadingModel() : "").Lower());
    // Paired by index with the names below, so the two arrays must keep the same order.
    void (ZuMoxMaterial::*const colours[4])(ZugeTVector&) const = {
        &ZuMoxMaterial::GetAmbient, &ZuMoxMaterial::GetDiffuse, &ZuMoxMaterial::GetSpecular,
        &ZuMoxMaterial::GetEmissive};
    const char* const names[4] = {"Ambient", "Diffuse", "Specular", "Emissive"};
    for (int i = 0; i < 4; ++i) {
        ZugeTVector colour;
        (material->*colours[i])(colour);
        WriteDoubles(*m_file, names[i], {colour[0], colour[1], colour[2]});
    }
    // Scaled by 100 on the way out: a stored 0.2 is written as 20. Opacity and reflectivity go out
    // unscaled.
    m_file->WriteDoubleField("Shininess", material->GetShininess() * 100.0);
    m_file->WriteDoubleField("Alpha", material->GetOpacity());
    m_file->WriteDoubleField("Reflectivity", material->GetReflectivity());
    static const FlagName kFlags[] = {
        {eMaterialEmissive, "Emissive"}, {eMaterialAmbient, "Ambient"},           {eMaterialDiffuse, "Diffuse"},
        {eMaterialSpecular, "Specular"}, {eMaterialOpacity, "Opacity"},           {eMaterialReflectivity, "Reflectivity"},
        {eMaterialShininess, "Shininess"},
    };
    WriteAnimatedLists(*m_file, MaterialFlags(material), kFlags);
    CloseBlock();
}

// The Media field repeats the name WriteMedia last stored in the texture, so it matches a clip
// only if WriteMedia has run before the geometry is written. Null type and media names are written
// as empty strings.
void ZuMoxWriterMox::WriteTexture(ZuMoxTexture* texture)
{
    if (!texture)
        return;
    OpenNamedBlock("Texture", texture->GetName());
    m_file->WriteStringField("Type", texture->GetTextureTypeName() ? texture->GetTextureTypeName() : "");
    m_file->WriteIntField("Version", kTextureVersion);
    m_file->WriteStringField("TextureName", texture->GetName());
    m_file->WriteStringField("Media", texture->GetMediaName() ? texture->GetMediaName() : "");
    ZugeTVector translation, scaling, rotation;
    texture->GetTranslation(translation);
    texture->GetScaling(scaling);
    texture->GetRotation(rotation);
    WriteDoubles(*m_file, "Translation", {translation[0], translation[1]});
    WriteDoubles(*m_file, "Scaling", {scaling[0], scaling[1]});
    WriteDoubles(*m_file, "ModelUVTranslation", {texture->GetUVTranslation()[0], texture->GetUVTranslation()[1]});
    WriteDoubles(*m_file, "ModelUVScaling", {texture->GetUVScaling()[0], texture->GetUVScaling()[1]});
    WriteDoubles(*m_file, "Rotation", {rotation[0], rotation[1], rotation[2]});
    m_file->WriteDoubleField("TextureAlpha", texture->GetDefaultAlpha());
    int alpha = texture->GetAlphaSource();
    // Values other than 1 and 2 are written as None.
    m_file->WriteStringField("Texture_Alpha_Source",
                             alpha == 1 ? "RGB_Intensity" : alpha == 2 ? "Alpha_Black" : "None");
    m_file->BeginField("Cropping");
    m_file->WriteValueInt(texture->GetCropping1());
    m_file->WriteValueInt(texture->GetCropping2());
    m_file->WriteValueInt(texture->GetCropping3());
    m_file->WriteValueInt(texture->GetCropping4());
    m_file->EndField();
    static const char* const kMappings[] = {"None", "Planar", "Spherical", "Cylindrical",
                                            "Box",  "Face",   "UV",        "Environment"};
    int mapping = texture->GetMappingType();
    // The range test protects the eight-entry table. A value outside it is written as UV, not as
    // the None of entry 0.
    m_file->WriteStringField("Texture_Mapping_Type", mapping >= 0 && mapping <= 7 ? kMappings[mapping] : "UV");
    int normal = texture->GetPlanarMappingNormal();
    m_file->WriteStringField("Texture_Planar_Mapping_Normal", normal == 1 ? "Y" : normal == 2 ? "Z" : "X");
    m_file->WriteIntField("SwapUV", texture->GetSwapUV() ? 1 : 0);
    m_file->WriteIntField("MaterialMode", texture->GetMaterialMode());
    static const char* const kUses[] = {"Standard",           "ShadowMap",         "LightMap",
                                        "SphericalReflexionMap", "SphereReflexionMap", "BumpNormalMap"};
    int use = texture->GetTextureUse();
    // Here the fallback is the same as entry 0, so the test can start at 1.
    m_file->WriteStringField("TextureUse", use >= 1 && use <= 5 ? kUses[use] : "Standard");
    m_file->WriteIntField("WrapU", texture->GetWrapModeU());
    m_file->WriteIntField("WrapV", texture->GetWrapModeV());
    m_file->WriteIntField("BlendMode", texture->GetBlendMode());
    static const FlagName kFlags[] = {
        {eTextureTranslation, "Translation"},
        {eTextureRotation, "Rotation"},
        {eTextureScaling, "Scaling"},
        {eTextureAlpha, "Alpha"},
    };
    WriteAnimatedLists(*m_file, TextureFlags(texture), kFlags);
    CloseBlock();
}

// Works in two passes. The first names a clip for each texture and camera background and stores
// that name in the object; the second writes one block per distinct path. The caller gets the
// number of clips back, and the scene's media names are changed even when nothing is embedded.
void ZuMoxWriterMox::WriteMedia(ZuMoxSceneContainer* scene, bool embed, int& clipCount)
{
    ZuMoxSceneContent* content = scene->GetSceneContent();
    ClipNames clips;
    auto name = [&clips](const ZuString& path, const ZuString& base) {
        // An empty path or base adds no clip, and the base is returned as it is.
        return !path.IsEmpty() && !base.IsEmpty() ? clips.NameOf(path, base) : base;
    };
    for (int i = 0; content && i < content->GetTextureCount(); ++i) {
        ZuMoxTexture* texture = content->GetTexture<ZuMoxTexture>(i);
        if (!texture)
            continue;
        ZuString path = ZuCleanPath(texture->GetFileName() ? texture->GetFileName() : "");
        texture->SetMediaName(name(path, ZuExtractFileName(path, false)));
    }
    ZuArrayTemplate<ZuMoxNode*> cameras(16);
    if (content)
        content->FillNodeArrayByAttributeType(cameras, ZuMoxNodeAttribute::eCamera, false);
    // Cameras come after textures and share the same clip table, so a background whose path a
    // texture already uses takes over that texture's clip name.
    for (int i = 0; i < cameras.GetCount(); ++i) {
        ZuMoxCamera* camera = cameras[i] ? cameras[i]->GetCamera<ZuMoxCamera>() : nullptr;
        if (!camera)
            continue;
        const char* background = camera->GetBackgroundTextureName();
        ZuString path = ZuCleanPath(background ? background : "");
        camera->SetBackgroundMediaName(name(path, ZuExtractFileName(path, true)));
    }

    OpenBlock("Media");
    OpenBlock("Video");
    for (int i = 0; i < clips.GetCount(); ++i) {
        OpenNamedBlock("Video", clips.GetName(i));
        m_file->WriteStringField("Type", "Clip");
        WriteMediaClip(clips.GetPath(i), embed);
        CloseBlock();
    }
    CloseBlock();
    CloseBlock();
    clipCount = clips.GetCount();
    // Waits until the last clip is written, because the loop above still uses the paths that the
    // conversion returned.
    m_conversion.Remove();
}

// Writes the body of a clip whose block WriteMedia has opened and will close. Without embedding
// only the two file names are written; with it, version, original format and name come before them
// and the content after.
void ZuMoxWriterMox::WriteMediaClip(const ZuString& path, bool embed)
{
    // Each text lives only until the next call: copied at once. A relative
    // path is taken against the scene file's folder, never the working one,
    // both for the bytes and for the relative name the reader looks for.
    ZuString resolved(m_file->GetDataFilePath(path));
    ZuString relative(m_file->GetMediaFilePath(resolved));
    ZuImageBuffer image;
    // An empty result, whether from not embedding or from Convert itself, means there is no
    // converted file to use, and the embedding below then takes the resolved file.
    ZuString converted = embed ? m_conversion.Convert(m_manager, resolved, image) : ZuString("");
    // Set after the conversion has had the buffer, so OriginalFilename shows the path the scene
    // uses and not one the conversion may have left there.
    image.SetOriginalFileName(path);
    if (embed) {
        m_file->WriteIntField("Version", kClipVersion);
        m_file->WriteIntField("OriginalFormat", image.GetOriginalFormat() ? 1 : 0);
        m_file->WriteStringField("OriginalFilename", image.GetOriginalFileName());
    }
    // The scene's own path is written here, while the resolved one serves for finding the bytes
    // and for the relative name.
    m_file->WriteStringField("Filename", path);
    m_file->WriteStringField("RelativeFilename", relative);
    if (embed) {
        m_file->BeginField("Content");
        if (converted.IsEmpty())
            m_file->WriteValueEmbeddedFile(resolved, resolved);
        else
            m_file->WriteValueEmbeddedFile(converted, converted);
        m_file->EndField();
    }
}

}  // namespace moxsdk_2005_08_beta1
