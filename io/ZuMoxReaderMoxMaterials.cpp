// Materials and textures: version 6 objects of the "Objects" loop and
// version 5 fields of a mesh.
#include <cstring>

#include "base/ZugeRGBVector.h"
#include "base/ZugeTVector.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxTexture.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "scene/ZuMoxPropertyHandler.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The code of the text in the table (exact, case-sensitive); 0 otherwise.
int CodeOf(const char* text, const char* const* table, int count)
{
    // A null text fails the loop condition at once and gives 0, so callers may pass a string read
    // straight from the file. The first equal entry wins, and its position in the table is the
    // code.
    for (int i = 0; text && i < count; ++i)
        if (std::strcmp(text, table[i]) == 0)
            return i;
    // 0 is also the code of the table's first entry, so callers cannot tell an unknown text from
    // "None", "X" or "Standard".
    return 0;
}

// Takes the entry count from the array type, so a table can grow without a count to update. The
// call inside has three arguments and therefore goes to the plain function above, not back to this
// template.
template <int N>
int CodeOf(const char* text, const char* const (&table)[N])
{
    return CodeOf(text, table, N);
}

// The order is the meaning in these tables: a position is handed to the texture as its code, so
// "Alpha_Black" gives 2. Inserting an entry in the middle would shift the codes after it.
const char* const kAlphaSources[] = {"None", "RGB_Intensity", "Alpha_Black"};
const char* const kMappingTypes[] = {"None", "Planar", "Spherical", "Cylindrical", "Box", "Face", "UV", "Environment"};
const char* const kPlanarNormals[] = {"X", "Y", "Z"};
// The persisted spellings of the two reflection maps.
const char* const kTextureUses[] = {"Standard",       "ShadowMap",          "LightMap",
                                    "SphericalReflexionMap", "SphereReflexionMap", "BumpNormalMap"};

}  // namespace

// The step that version 6 materials, textures and videos share. An object without a property
// handler skips the read, but the default take and the custom properties are still handled.
void ZuMoxReaderMox::ReadObjectPropertyBlock(ZuMoxTakeNodeContainer* object)
{
    if (ZuMoxPropertyHandler* holder = object->GetPropertyHandler())
        m_file->ReadObjectProperties(holder);
    // Has to follow the property read, or the default take would be set from the values the object
    // had before the file's were in.
    object->UpdateDefaultTakeFromProperties();
    AddCustomProperties(object);
}

// Every path returns true, so in ReadMaterialReferences only a refused AddMaterial destroys the
// material. Missing fields are no failure.
bool ZuMoxReaderMox::ReadMaterial(ZuMoxMaterial* material)
{
    if (!material || !m_file)
        return true;
    if (!m_file->IsOldLayout()) {
        m_file->ReadFieldInt("Version", 100);
        // Lower case in both layouts, so "Phong" and "phong" name the same model. Here a missing
        // field means "phong"; in the older layout below it leaves the material's model alone.
        material->SetShadingModel(ZuString(m_file->ReadFieldString("ShadingModel", "phong")).Lower());
        material->SetMultiLayer(m_file->ReadFieldInt("MultiLayer", 0) != 0);
        ReadObjectPropertyBlock(material);
        return true;
    }
    // In the older layout the name is the value of the field itself and has to be read before its
    // block is entered. A material without a block keeps this name and its defaults.
    const char* name = m_file->ReadValueString();
    material->SetName(name ? name : "");
    if (!EnterBlock())
        return true;
    if (m_file->FindField("ShadingModel")) {
        const char* model = m_file->ReadValueString();
        material->SetShadingModel(ZuString(model ? model : "").Lower());
        m_file->EndReadField();
    }
    using Setter = void (ZuMoxMaterial::*)(const ZugeTVector&);
    // Pairs each field name with the setter it feeds, so another colour takes one more row. A
    // colour whose field is absent keeps the value the material was made with.
    const struct
    {
        const char* field;
        Setter set;
    } colours[] = {
        {"Ambient", &ZuMoxMaterial::SetAmbient},
        {"Diffuse", &ZuMoxMaterial::SetDiffuse},
        {"Specular", &ZuMoxMaterial::SetSpecular},
        {"Emissive", &ZuMoxMaterial::SetEmissive},
    };
    for (const auto& colour : colours)
        if (m_file->FindField(colour.field)) {
            double values[3];
            m_file->ReadValueVector3(values);
            (material->*colour.set)(ZugeTVector(values[0], values[1], values[2]));
            m_file->EndReadField();
        }
    if (m_file->FindField("Shininess")) {
        double value = m_file->ReadValueDouble();
        int section = m_file->GetCurrentSection();
        // Two scales lead to the same range, chosen by the version of the current section: from
        // 3000 on a stored 50 gives 0.5, while before that a stored 64 gives 0.5.
        material->SetShininess(m_file->GetSectionVersion(section) >= 3000 ? value * 0.01 : value / 128.0);
        m_file->EndReadField();
    }
    if (m_file->FindField("Reflectivity")) {
        material->SetReflectivity(m_file->ReadValueDouble());
        m_file->EndReadField();
    }
    if (m_file->FindField("Alpha")) {
        material->SetOpacity(m_file->ReadValueDouble());
        m_file->EndReadField();
    }
    m_file->LeaveFieldBlock();
    return true;
}

// Returns true on every path, as ReadMaterial does. The three lambdas hold the reads both layouts
// have in common, and each ends the fields it found.
bool ZuMoxReaderMox::ReadTexture(ZuMoxTexture* texture)
{
    if (!texture || !m_file)
        return true;
    // The flag reports whether the field was there, since a returned (0, 0) could also be a stored
    // value.
    auto pair = [this](const char* field, bool& present) {
        double values[2] = {0.0, 0.0};
        present = m_file->FindField(field);
        if (present) {
            // Two statements rather than two reads in one argument list, because C++ leaves the
            // order of evaluating arguments open and the values come in file order.
            values[0] = m_file->ReadValueDouble();
            values[1] = m_file->ReadValueDouble();
            m_file->EndReadField();
        }
        return ZugeTVector2(values[0], values[1]);
    };
    auto uvPairs = [this, texture, &pair]() {
        bool present = false;
        ZugeTVector2 translation = pair("ModelUVTranslation", present);
        if (present)
            texture->SetUVTranslation(translation);
        ZugeTVector2 scaling = pair("ModelUVScaling", present);
        if (present)
            texture->SetUVScaling(scaling);
    };
    // The two parts treat a missing field differently: the alpha source is then set to 0, "None",
    // while the cropping stays as it was.
    auto alphaAndCropping = [this, texture]() {
        texture->SetAlphaSource(CodeOf(m_file->ReadFieldString("Texture_Alpha_Source", ""), kAlphaSources));
        if (m_file->FindField("Cropping")) {
            int values[4];
            for (int& value : values)
                value = m_file->ReadValueInt();
            texture->SetCropping(values[0], values[1], values[2], values[3]);
            m_file->EndReadField();
        }
    };
    if (!m_file->IsOldLayout()) {
        texture->SetName(m_file->ReadFieldString("TextureName", ""));
        texture->SetFileName(m_file->ReadFieldString("FileName", ""));
        texture->SetRelativeFileName(m_file->ReadFieldString("RelativeFilename", ""));
        texture->SetMediaName(m_file->ReadFieldString("Media", ""));
        ReadObjectPropertyBlock(texture);
        uvPairs();
        alphaAndCropping();
        return true;
    }
    const char* name = m_file->ReadValueString();
    texture->SetName(name ? name : "");
    if (!EnterBlock())
        return true;
    texture->SetMediaName(m_file->ReadFieldString("Media", ""));
    // One flag serves both pair calls below. Each call overwrites it, so it has to be tested
    // before the next call.
    bool present = false;
    ZugeTVector2 translation = pair("Translation", present);
    if (present)
        texture->SetTranslation(ZugeTVector(translation[0], translation[1], 0.0));
    if (m_file->FindField("Rotation")) {
        double values[3];
        m_file->ReadValueVector3(values);
        texture->SetRotation(ZugeTVector(values[0], values[1], values[2]));
        m_file->EndReadField();
    }
    ZugeTVector2 scaling = pair("Scaling", present);
    if (present)
        texture->SetScaling(ZugeTVector(scaling[0], scaling[1], 1.0));
    if (m_file->FindField("TextureAlpha")) {
        // The clamp keeps the alpha within 0 to 1: 1.5 becomes 1 and -0.2 becomes 0. NaN fails the
        // first comparison and so becomes 0.
        double alpha = m_file->ReadValueDouble();
        // NaN stays out of range too.
        texture->SetDefaultAlpha(alpha >= 0.0 ? (alpha <= 1.0 ? alpha : 1.0) : 0.0);
        m_file->EndReadField();
    }
    uvPairs();
    alphaAndCropping();
    // From here to the end of the block the setters run whether or not their field exists, so an
    // absent field resets the texture to code 0, false or mode 0.
    texture->SetMappingType(CodeOf(m_file->ReadFieldString("Texture_Mapping_Type", ""), kMappingTypes));
    texture->SetPlanarMappingNormal(CodeOf(m_file->ReadFieldString("Texture_Planar_Mapping_Normal", ""), kPlanarNormals));
    texture->SetSwapUV(m_file->ReadFieldInt("SwapUV", 0) != 0);
    texture->SetMaterialMode(m_file->ReadFieldInt("MaterialMode", 0));
    texture->SetTextureUse(CodeOf(m_file->ReadFieldString("TextureUse", ""), kTextureUses));
    texture->SetWrapMode(m_file->ReadFieldInt("WrapU", 0), m_file->ReadFieldInt("WrapV", 0));
    texture->SetBlendMode(m_file->ReadFieldInt("BlendMode", 0));
    m_file->LeaveFieldBlock();
    return true;
}

}  // namespace moxsdk_2005_08_beta1
