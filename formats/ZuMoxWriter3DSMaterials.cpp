// Materials of the 3DS writer: one per combination of material and textures
// a mesh's faces use, with up to two texture maps, and the copies of the
// texture files beside the output.

#include "formats/ZuMoxWriter3DS.h"

#include "base/ZuFile.h"
#include "base/ZuFileQuery.h"
#include "base/ZuObjectName.h"
#include "base/ZuPath.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "formats/ZuFileCopy.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxTexture.h"

#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

// Builds the 3DS material record for one combination of a mesh's material and up to two textures,
// and copies the texture files next to the output. BuildMaterial first settles which textures
// qualify, has CopyTextureFile copy them, then names the record, fills in the colours and places
// the maps. It depends on earlier steps of the writer: m_path from FileCreate gives the target
// folder, while m_meshCounter and m_names keep the composed names apart. Problems with texture
// files are reported in the status text and do not stop the material.
bool UvStandard(const ZuMoxTexture* texture)
{
    return texture && texture->GetMappingType() == ZuMoxTexture::eMappingUV &&
           texture->GetTextureUse() == ZuMoxTexture::eStandard;
}

bool HasFile(const ZuMoxTexture* texture)
{
    // A null name and an empty one both mean that there is no file. The texture itself must not be
    // null.
    return texture->GetFileName() && *texture->GetFileName();
}

sb3ds::Rgb Rgb(const ZugeRGBVector& c)
{
    return sb3ds::Rgb{float(c[0]), float(c[1]), float(c[2])};
}

// The map's placement from the texture's; the same rule for both maps.
void Place(sb3ds::TextureMap& map, const ZuMoxTexture& texture)
{
    const double su = texture.GetScaleU(), sv = texture.GetScaleV();
    const double tu = texture.GetTranslationU(), tv = texture.GetTranslationV();
    const double r = texture.GetRotationW();
    map.tiling = texture.GetWrapModeU() == 0 ? sb3ds::TilingTile : sb3ds::TilingDecal;
    map.uScale = float(su);
    map.vScale = float(sv);
    // The map scales about its centre while the texture scales about its corner, so the offsets
    // make up for half the difference. With a scale of 2 and no translation, uOffset is -(1 - 0.5)
    // * 0.5 = -0.25 and vOffset is 0.25. For a rotation of 0 the other branch works out to the
    // same formulas.
    if (r == 0) {
        map.uOffset = float(-tu / su - (1 - 1 / su) * 0.5);
        map.vOffset = float(tv / sv + (1 - 1 / sv) * 0.5);
    } else {
        double turn[16];
        ZugeMatrixIdentity(turn);
        ZugeEulerXYZToMatrix(turn, 0, 0, -r);
        // Moves the origin to the middle of the image before turning and back afterwards, so that
        // the rotation is about the centre. V is negated on the way out because it runs the other
        // way in the map.
        double p[3] = {-(tu - 0.5) / su, -(tv - 0.5) / sv, 0};
        ZugeMatrixTransformPoint(p, turn, p);
        map.uOffset = float(p[0] - 0.5);
        map.vOffset = float(-(p[1] - 0.5));
    }
    map.rotation = float(-r);
}

}  // namespace

sb3ds::Material* ZuMoxWriter3DS::BuildMaterial(ZuMoxMesh* mesh, int materialIndex, int textureIndex,
                                               int secondTextureIndex)
{
    sb3ds::Material* record = nullptr;
    if (!mesh || !sb3ds::InitMaterial(&record))
        return nullptr;
    const int textures = mesh->GetTextureCount(0);
    // An index out of range, such as -1 for no texture, gives null instead of reaching the mesh.
    auto textureAt = [&](int index) {
        return index >= 0 && index < textures ? mesh->GetTexture(index, 0) : nullptr;
    };
    ZuMoxTexture* first = textureAt(textureIndex);
    ZuMoxTexture* second = textureAt(secondTextureIndex);
    // The second texture has to be checked before the first, which may fall back to it just below.
    if (!UvStandard(second))
        second = nullptr;
    if (!UvStandard(first))
        first = second;
    if (first && !HasFile(first))
        first = nullptr;
    if (second && !HasFile(second))
        second = nullptr;
    if (first)
        CopyTextureFile(first->GetFileName());
    if (second)
        CopyTextureFile(second->GetFileName());
    // A second map is kept only beside a first one, so a first texture without a file name leaves
    // the material without maps.
    if (!first)
        second = nullptr;

    ZuMoxMaterial* material = materialIndex >= 0 ? mesh->GetMaterial(materialIndex, 0) : nullptr;
    if (first) {
        ZuString composed;
        // Mesh counter 3 with material 0 and texture 1 gives "3.Mat0Tex1", and with a second
        // texture 2 "3.Mat0T1T2". The counter keeps equal indices of different meshes apart.
        composed += m_meshCounter;
        composed += ".Mat";
        composed += materialIndex;
        if (second) {
            composed += "T";
            composed += textureIndex;
            composed += "T";
            composed += secondTextureIndex;
        } else {
            composed += "Tex";
            composed += textureIndex;
        }
        // A longer name does not fit the record: it is cut and numbered,
        // unique in the file, rather than left empty.
        ZuObjectName name(composed.Buffer());
        // "12.Mat10T11T12" has 14 characters and stays as it is; one more and it goes through the
        // renaming, which shares its counters with the node and material names.
        if (composed.GetLen() >= 15)
            m_names.RenameToLength(name, 15);
        record->name = name.GetCurrentName();
    } else {
        record->name = ZuCutUtf8(ShortName(material).Buffer(), 15).Buffer();
    }

    if (material) {
        const ZugeRGBVector specular = material->GetSpecular();
        const ZugeRGBVector emissive = material->GetEmissive();
        record->ambient = Rgb(material->GetAmbient());
        record->diffuse = Rgb(material->GetDiffuse());
        record->specular = Rgb(specular);
        // Shininess is halved, and the strength is a quarter of the specular sum, so white gives
        // 0.75. Opacity 0.8 becomes transparency 0.2, and an emissive colour of (0.3, 0.6, 0.9)
        // its mean, 0.6. Without a material the record keeps its initial values.
        record->shininess = float(material->GetShininess() * 0.5);
        record->shininessStrength = float((specular[0] + specular[1] + specular[2]) * 0.25);
        record->transparency = float(1 - material->GetOpacity());
        record->selfIllumination = float((emissive[0] + emissive[1] + emissive[2]) * 0.3333333333333333);
    }
    record->twoSided = true;

    // Map names are limited to 12 characters, the length of an 8.3 file name. "textures/wood.tga"
    // is reduced to "wood.tga", while "oak_planks_dark.tga" at index 2 becomes "Tex2" with a note
    // to the user, since the copied file keeps its long name. The note quotes record->name, which
    // must be set before this is called.
    auto mapName = [&](const ZuMoxTexture& texture, int index) {
        const char* full = texture.GetFileName();
        if (std::strlen(full) < 12)
            return ZuString(full);
        ZuString bare = ZuExtractFileName(full, true);
        if (bare.GetLen() <= 12)
            return bare;
        ZuString name("Tex");
        name += index;
        m_statusText += "Texture name file: \"";
        m_statusText += bare;
        m_statusText += "\" is too long.\nChange manually texture name: \"";
        m_statusText += name;
        m_statusText += "\" in material \"";
        m_statusText += record->name.c_str();
        m_statusText += "\" by \"";
        m_statusText += full;
        m_statusText += "\" for proper work\n\n";
        return name;
    };
    if (first) {
        sb3ds::TextureMap& map = record->maps[0];
        map.fileName = mapName(*first, textureIndex).Buffer();
        map.strength = 1.0f;
        Place(map, *first);
    }
    if (second) {
        sb3ds::TextureMap& map = record->maps[1];
        map.fileName = mapName(*second, secondTextureIndex).Buffer();
        const double alpha = second->GetDefaultAlpha();
        // Blend mode 1 halves the strength: an alpha of 0.8 gives 0.4.
        map.strength = float(second->GetBlendMode() == 1 ? alpha * 0.5 : alpha);
        Place(map, *second);
    }
    return record;
}

bool ZuMoxWriter3DS::CopyTextureFile(const char* path)
{
    // A null path gives an empty name and returns just below, so the code after that check can use
    // path directly.
    const ZuString bare = ZuExtractFileName(path ? path : "", true);
    // Only the last part of the name reaches the output folder.
    if (bare.GetLen() == 0 || bare == "." || bare == "..") {
        m_statusText += "Unable to locate texture file \"";
        m_statusText += path ? path : "";
        m_statusText += "\".\n";
        return false;
    }
    const ZuString destination = ZuMakeFullPath(ZuExtractDirectory(m_path.Buffer()).Buffer(), bare.Buffer());
    ZuFile source;
    // The result is kept rather than acted on at once: if the destination already exists, a source
    // that cannot be opened is no failure.
    const bool opened = source.OpenRegular(path, "rb");
    if (ZuFileExists(destination.Buffer())) {
        // Never replaced; but the user hears when it shows another image.
        ZuFile existing;
        // The comparison needs both files open. A texture that already lies in the output folder
        // is compared with itself and causes no message.
        if (opened && existing.OpenRegular(destination.Buffer(), "rb") && !ZuSameFileContent(source, existing)) {
            m_statusText += "Texture file \"";
            m_statusText += destination;
            m_statusText += "\" exists and differs from \"";
            m_statusText += path;
            m_statusText += "\"; it was not replaced.\n";
        }
        return true;
    }
    if (!opened) {
        m_statusText += "Unable to locate texture file \"";
        m_statusText += path;
        m_statusText += "\".\n";
        return false;
    }
    if (!ZuCopyToNewFile(source, destination.Buffer())) {
        m_statusText += "Error writing texture file \"";
        m_statusText += destination;
        m_statusText += "\".\n";
        return false;
    }
    return true;
}

}  // namespace moxsdk_2005_08_beta1
