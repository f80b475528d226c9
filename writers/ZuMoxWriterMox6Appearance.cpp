// The material, deformer, video and texture blocks of the version 6
// layout, with the media of videos embedded in binary files.
#include <cctype>
#include <new>

#include "base/ZugeAffineMatrix.h"
#include "base/ZugeMatrixMath.h"
#include "geometry/ZuImageBuffer.h"
#include "geometry/ZuMoxDeformer.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxTexture.h"
#include "geometry/ZuMoxVideo.h"
#include "io/IMoxObject.h"
#include "io/ZuStreamOptionsMox.h"
#include "objects/ZuPlug.h"
#include "objects/ZuProperty.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeProperties.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSdkManager.h"
#include "writers/ZuMoxGeometryFields.h"
#include "writers/ZuMoxWriterMox6.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// These numbers go into the "Version" field of the object blocks of their kind. The video number
// is written just for embedded media.
constexpr int kMaterialVersion = 101;
constexpr int kDeformerVersion = 100;
constexpr int kVideoVersion = 101;
constexpr int kTextureVersion = 202;

// Collects the object's properties with FillPropertyList and hands the whole list to the file in
// one call, so the object decides which properties appear and in what order. Materials, deformers,
// videos and textures share it.
void WriteProperties(IMoxObject& file, ZuMoxObject* object)
{
    ZuArrayTemplate<ZuProperty*> list(64);
    object->FillPropertyList(list);
    file.FieldWriteProperties(list);
}

// R(M): the matrix rebuilt from its translation, rotation and signed
// scaling, without shear.
ZugeAffineMatrix Rebuilt(const ZugeAffineMatrix& m)
{
    // The three getters read the same raw matrix. A matrix that consists of nothing but
    // translation, rotation and scaling should come back the same within rounding, while shear is
    // lost because none of the three parts can carry it.
    const double* in = m;
    double t[3], r[3], s[3];
    ZugeAffineMatrixGetTranslation(t, in);
    ZugeAffineMatrixGetRotation(r, in);
    ZugeAffineMatrixGetScaling(s, in);
    ZugeAffineMatrix out;
    ZugeMatrixFromTRS(out, t, r, s);
    return out;
}

// Finds the associate model through the cluster's "SrcModelReference" property: the first of its
// sources that NodeOf resolves to a node wins. A cluster without a handler, without that property
// or without such a source gives null, and WriteDeformers then leaves out the "AssociateModel"
// block.
ZuMoxNode* AssociateModel(ZuMoxDeformer* cluster)
{
    ZuMoxPropertyHandler* holder = cluster->GetPropertyHandler();
    auto* list = holder ? dynamic_cast<ZuPlug*>(holder->FindProperty("SrcModelReference")) : nullptr;
    for (int i = 0; list && i < list->GetSrcCount(); ++i)
        if (ZuMoxNode* node = ZuMoxNodeProperties::NodeOf(list->GetSrc(i)))
            return node;
    return nullptr;
}

}  // namespace

void ZuMoxWriterMox6::WriteMaterials(ZuMoxSceneContainer*)
{
    // The materials come from the content gathered for this write, not from the scene argument.
    // Without content the loop does not run, and null entries are skipped without a block.
    for (int i = 0; m_content && i < m_content->GetMaterialCount(); ++i) {
        ZuMoxMaterial* material = m_content->GetMaterial<ZuMoxMaterial>(i);
        if (!material)
            continue;
        BeginObjectBlock("Material", material->GetName(), material->GetTypeName());
        m_file->WriteIntField("Version", kMaterialVersion);
        // The shading model is lowercased in a local copy, so the material keeps its own spelling:
        // "Phong" is written as "phong". The cast to unsigned char is needed because tolower is
        // undefined for negative char values, which bytes above 127 can be.
        ZuString model(material->GetShadingModel() ? material->GetShadingModel() : "");
        for (int c = 0; c < model.GetLen(); ++c)
            model.Buffer()[c] = static_cast<char>(std::tolower(static_cast<unsigned char>(model.Buffer()[c])));
        m_file->WriteStringField("ShadingModel", model);
        m_file->WriteIntField("MultiLayer", material->GetMultiLayer() ? 1 : 0);
        WriteProperties(*m_file, material);
        EndObjectBlock();
    }
}

void ZuMoxWriterMox6::WriteDeformers(ZuMoxSceneContainer* scene)
{
    // Unlike materials, videos and textures, deformers are read from the scene itself.
    for (int i = 0; i < scene->GetDeformerCount(0); ++i) {
        ZuMoxDeformer* deformer = scene->GetDeformer(i, 0);
        if (!deformer)
            continue;
        ZuString type = deformer->GetTypeName();
        BeginObjectBlock("Deformer", deformer->GetName(), type);
        m_file->WriteIntField("Version", kDeformerVersion);
        m_file->WriteIntField("MultiLayer", deformer->GetMultiLayer() ? 1 : 0);
        m_file->WriteStringField("Type", type);
        WriteProperties(*m_file, deformer);
        // Skins and clusters add their own fields after the shared ones. A deformer of another
        // type ends with its properties.
        if (deformer->GetDeformerType() == ZuMoxDeformer::eSkin)
            m_file->WriteDoubleField("Link_DeformAcuracy", deformer->GetLinkDeformAccuracy());
        else if (deformer->GetDeformerType() == ZuMoxDeformer::eCluster) {
            int mode = deformer->GetLinkMode();
            // Link mode 1 is written as "Additive" and 2 as "Total1". For other values the "Mode"
            // field is left out.
            if (mode == 1 || mode == 2)
                m_file->WriteStringField("Mode", mode == 1 ? "Additive" : "Total1");
            m_file->BeginField("UserData");
            m_file->WriteValueZuString(deformer->GetUserDataID());
            m_file->WriteValueZuString(deformer->GetUserData());
            m_file->EndField();
            // Indexes and weights are parallel arrays under one count: the weight at position k
            // belongs to the control point at position k of "Indexes". A null array still gets its
            // field, without values, so both fields are present in the block.
            int count = deformer->GetControlPointIndicesCount();
            const int* indexes = deformer->GetControlPointIndices();
            const double* weights = deformer->GetControlPointWeights();
            m_file->BeginField("Indexes");
            for (int k = 0; indexes && k < count; ++k)
                m_file->WriteValueInt(indexes[k]);
            m_file->EndField();
            m_file->BeginField("Weights");
            for (int k = 0; weights && k < count; ++k)
                m_file->WriteValueDouble(weights[k]);
            m_file->EndField();
            // The link is rebuilt once and used for "TransformLink" and as the base of both
            // relative "Transform" fields. Keep them on this same matrix: mixing the raw link into
            // one of them would make the fields disagree as soon as the link has shear.
            ZugeAffineMatrix link = Rebuilt(deformer->GetTransformLinkMatrix());
            ZuWriteMatrixField(*m_file, "Transform", ZuRelativeMatrix(link, Rebuilt(deformer->GetTransformMatrix())));
            ZuWriteMatrixField(*m_file, "TransformLink", link);
            // The model itself is not named in this block. Its presence just decides whether the
            // associate matrix is written, again relative to the link.
            if (AssociateModel(deformer)) {
                m_file->BeginField("AssociateModel");
                m_file->OpenFieldBlock();
                ZuWriteMatrixField(*m_file, "Transform",
                            ZuRelativeMatrix(link, Rebuilt(deformer->GetTransformAssociateModelMatrix())));
                m_file->CloseFieldBlock();
                m_file->EndField();
            }
            if (deformer->HasTransformParent())
                ZuWriteMatrixField(*m_file, "TransformParent", Rebuilt(deformer->GetTransformParentMatrix()));
        }
        EndObjectBlock();
    }
}

void ZuMoxWriterMox6::WriteVideos(ZuMoxSceneContainer*)
{
    if (!m_content || m_content->GetVideoCount() == 0)
        return;
    // Embedding needs both the option and a binary file. In a text file the option has no effect,
    // and the videos are written with their names alone.
    bool embed = m_options->GetOption(eMoxOptionEmbedMedia) && m_file->IsBinary();
    for (int i = 0; i < m_content->GetVideoCount(); ++i) {
        ZuMoxVideo* video = m_content->GetVideo<ZuMoxVideo>(i);
        if (!video)
            continue;
        BeginObjectBlock("Video", video->GetName(), video->GetTypeName());
        WriteVideoBody(video, embed);
        EndObjectBlock();
    }
    // Runs after the last video, since the embedded bytes of a converted video are read from the
    // converted file while its block is written. From here on the names set on such videos point
    // at files that no longer exist, until RestoreVideoNames runs.
    m_conversion.Remove();
}

void ZuMoxWriterMox6::WriteVideoBody(ZuMoxVideo* video, bool embed)
{
    ZuString original(video->GetFileName() ? video->GetFileName() : "");
    m_file->WriteStringField("Type", video->GetTypeName());
    // Convert receives this image, and "OriginalFormat" and "OriginalFilename" below are read from
    // it. Without embedding it is neither filled nor read.
    ZuImageBuffer image;
    ZuString name = original;
    if (embed) {
        // An empty result means there is no converted file to use, and the video goes on under its
        // original name.
        ZuString converted = m_conversion.Convert(m_manager, original, image);
        if (!converted.IsEmpty())
            name = converted;
    }
    // Each text lives only until the next call of either: copied at once.
    ZuString media(m_file->GetMediaFilePath(name));
    // Must come before the two setters below, because RememberVideoNames reads the names to
    // restore from the video itself. After them it would save the converted names.
    if (name != original)
        RememberVideoNames(video);
    // The names are set before WriteProperties, so a property that follows them is written with
    // the same values as the "Filename" and "RelativeFilename" fields.
    video->SetFileName(name);
    video->SetRelativeFileName(media);
    WriteProperties(*m_file, video);
    m_file->WriteIntField("UseMipMap", video->GetUseMipMap() ? 1 : 0);
    if (embed) {
        m_file->WriteIntField("Version", kVideoVersion);
        m_file->WriteIntField("OriginalFormat", image.GetOriginalFormat() ? 1 : 0);
        m_file->WriteStringField("OriginalFilename", image.GetOriginalFileName());
    }
    m_file->WriteStringField("Filename", name);
    m_file->WriteStringField("RelativeFilename", media);
    if (embed) {
        // Against the scene file's folder, never the working directory.
        ZuString resolved(m_file->GetDataFilePath(media));
        m_file->BeginField("Content");
        // The first argument is the resolved path and the second the name as written in
        // "Filename".
        m_file->WriteValueEmbeddedFile(resolved, name);
        m_file->EndField();
    }
}

void ZuMoxWriterMox6::WriteTextures(ZuMoxSceneContainer*)
{
    for (int i = 0; m_content && i < m_content->GetTextureCount(); ++i) {
        ZuMoxTexture* texture = m_content->GetTexture<ZuMoxTexture>(i);
        if (!texture)
            continue;
        BeginObjectBlock("Texture", texture->GetName(), texture->GetTypeName());
        m_file->WriteStringField("Type", texture->GetTextureTypeName() ? texture->GetTextureTypeName() : "");
        m_file->WriteIntField("Version", kTextureVersion);
        // The texture's name is written here as well as in the block header. The text getters
        // checked for null below fall back to an empty string, so their fields are always present.
        m_file->WriteStringField("TextureName", texture->GetName());
        WriteProperties(*m_file, texture);
        m_file->WriteStringField("Media", texture->GetMediaName() ? texture->GetMediaName() : "");
        m_file->WriteStringField("FileName", texture->GetFileName() ? texture->GetFileName() : "");
        m_file->WriteStringField("RelativeFilename",
                                 texture->GetRelativeFileName() ? texture->GetRelativeFileName() : "");
        const ZugeTVector2& translation = texture->GetUVTranslation();
        const ZugeTVector2& scaling = texture->GetUVScaling();
        m_file->BeginField("ModelUVTranslation");
        m_file->WriteValueDouble(translation[0]);
        m_file->WriteValueDouble(translation[1]);
        m_file->EndField();
        m_file->BeginField("ModelUVScaling");
        m_file->WriteValueDouble(scaling[0]);
        m_file->WriteValueDouble(scaling[1]);
        m_file->EndField();
        int alpha = texture->GetAlphaSource();
        // Alpha source 1 gives "RGB_Intensity", 2 gives "Alpha_Black", and every other value gives
        // "None".
        m_file->WriteStringField("Texture_Alpha_Source",
                                 alpha == 1 ? "RGB_Intensity" : alpha == 2 ? "Alpha_Black" : "None");
        m_file->BeginField("Cropping");
        m_file->WriteValueInt(texture->GetCropping1());
        m_file->WriteValueInt(texture->GetCropping2());
        m_file->WriteValueInt(texture->GetCropping3());
        m_file->WriteValueInt(texture->GetCropping4());
        m_file->EndField();
        EndObjectBlock();
    }
}

void ZuMoxWriterMox6::RememberVideoNames(ZuMoxVideo* video)
{
    // The entry owns two heap copies of the names, and they pass to m_convertedVideos once it is
    // added. ZuString objects are held by pointer, so the array moves plain pointers when it
    // grows.
    ConvertedVideo entry{video, new (std::nothrow) ZuString(video->GetFileName() ? video->GetFileName() : ""),
                         new (std::nothrow) ZuString(video->GetRelativeFileName() ? video->GetRelativeFileName()
                                                                                  : "")};
    // If a copy could not be made or the entry could not be stored, no one else holds the strings
    // and they are released here. Deleting the one that is null does nothing.
    if (!entry.fileName || !entry.relativeName || m_convertedVideos.AddDoubling(entry) < 0) {
        delete entry.fileName;
        delete entry.relativeName;
    }
}

void ZuMoxWriterMox6::RestoreVideoNames()
{
    // The converted files are gone: the videos and their textures get back
    // the names they had.
    for (int i = 0; i < m_convertedVideos.GetCount(); ++i) {
        ConvertedVideo& entry = m_convertedVideos[i];
        // Both names are handed to the video before the entry's strings are deleted. Clearing the
        // array afterwards drops the dangling pointers, so a second call finds nothing to restore
        // or delete.
        entry.video->SetFileName(*entry.fileName);
        entry.video->SetRelativeFileName(*entry.relativeName);
        delete entry.fileName;
        delete entry.relativeName;
    }
    m_convertedVideos.Clear();
}

}  // namespace moxsdk_2005_08_beta1
