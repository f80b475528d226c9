#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuSortedPairArray.h"
#include "base/ZuString.h"
#include "writers/ZuMoxMediaConversion.h"
#include "writers/ZuMoxWriterMoxFrame.h"

namespace moxsdk_2005_08_beta1 {

class IMoxObject;
class ZuMoxCamera;
class ZuMoxCharacter;
class ZuMoxCharacterPose;
class ZuMoxControlSet;
class ZuMoxExporter;
class ZuMoxGeometry;
class ZuMoxLink;
class ZuMoxMaterial;
class ZuMoxMesh;
class ZuMoxNode;
class ZuMoxNull;
class ZuMoxSceneContainer;
class ZuMoxSceneContent;
class ZuMoxTexture;

// Writes a scene as a MOX file in the version 5 layout: one body section of
// top-level blocks ("Media", "Switcher", a "Model" per node, "Takes",
// "GoboManager", "CHARACTER", "SceneGenericPersistence", "Constraints" and
// the global settings), and in binary files a "Summary" section after it.
// Every property the layout holds is a field of its own. The blocks are
// members, one source per group of them.
class ZuMoxWriterMox : public ZuMoxWriterMoxFrame
{
public:
    // The exporter gets the progress notifications; without one none are sent.
    ZuMoxWriterMox(ZuMoxSdkManager* manager, ZuMoxExporter* exporter);
    ~ZuMoxWriterMox() override;

    using ZuMoxWriterMoxFrame::Write;
    // Into the handed file, which the caller keeps open: the blocks at its
    // current position, no footer, no Summary. Null writes into the
    // writer's own file.
    bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options, IMoxObject* file) override;

    static constexpr int kFileVersion = 5800;
    static constexpr int kModelVersion = 194;

    // Cuts " (Bool)", " (Real)", " (Color)", " (Integer)" or " (Vector)"
    // off the end, the first that ends the text; " (Enum)" stays.
    static void StripTypeSuffix(ZuString& name);

    // The animated-channel flags of textures and materials, by bit.
    enum ETextureFlag : unsigned
    {
        eTextureTranslation = 1,
        eTextureRotation = 2,
        eTextureScaling = 4,
        eTextureAlpha = 8,
    };
    enum EMaterialFlag : unsigned
    {
        eMaterialAmbient = 1,
        eMaterialDiffuse = 2,
        eMaterialSpecular = 4,
        eMaterialEmissive = 8,
        eMaterialOpacity = 16,
        eMaterialShininess = 32,
        eMaterialReflectivity = 64,
    };

protected:
    // Driver steps.
    void RenameShapeChannels(ZuMoxNode* root);
    void RestoreShapeChannels(ZuMoxNode* root);
    void CollectAnimatedFlags(ZuMoxSceneContainer* scene);
    void FreeAnimatedFlags();

    // Model blocks: every node below the root, depth first.
    void WriteModels(ZuMoxNode* root);
    void WriteModel(ZuMoxNode* node);
    void WriteModelContents(ZuMoxNode* node);
    void WriteModelFlags(ZuMoxNode* node);
    void WriteVisibilityAndShading(ZuMoxNode* node);
    void WriteCulling(ZuMoxNode* node);
    void WriteLimits(ZuMoxNode* node);
    void WriteLookAt(ZuMoxNode* node);
    void WriteAnimatedProperties(ZuMoxNode* node);
    void WriteNodeAttribute(ZuMoxNode* node);
    void WriteObjectProperties(ZuMoxNode* node);
    void WriteDefaultChannels(ZuMoxNode* node);
    void WriteChildren(ZuMoxNode* node);
    void WriteCameraSwitcher(ZuMoxSceneContainer* scene);

    // Node-attribute fields.
    void WriteNull(ZuMoxNull* null);
    void WriteMarker(ZuMoxNode* node);
    void WriteOpticalReference();
    void WriteSkeleton(ZuMoxNode* node);
    // In a "Model" block the fields start with the type that reads back.
    void WriteCameraSwitcherAttribute(ZuMoxNode* node, bool inModel);
    void WriteLight(ZuMoxNode* node);
    // A producer camera's block starts with "TypeFlags".
    void WriteCamera(ZuMoxCamera* camera, bool producer);

    // Geometry fields.
    void WriteMesh(ZuMoxNode* node);
    void WriteNurb(ZuMoxNode* node);
    void WritePatch(ZuMoxNode* node);
    // The material and texture blocks, links, shapes and geometry layers.
    void WriteGeometryObjects(ZuMoxGeometry* geometry, bool mesh);
    void WriteNormals(ZuMoxMesh* mesh);
    void WriteMaterialAssignation(ZuMoxMesh* mesh);
    void WriteTextureAssignation(ZuMoxMesh* mesh);
    void WriteUVInfo(ZuMoxMesh* mesh);
    void WriteVertexColors(ZuMoxMesh* mesh);
    void WriteSurfaceGrid(ZuMoxMesh* mesh);
    void WriteGeometryLayers(ZuMoxGeometry* geometry, bool mesh);
    // The k-th texture layer; its texture ids count from firstTexture, the
    // number of texture blocks of the layers before it.
    void WriteLayerTextureInfo(ZuMoxGeometry* geometry, int k, bool mesh, int firstTexture);
    void WriteLink(ZuMoxLink* link);

    // Materials, textures and media.
    void WriteMaterial(ZuMoxMaterial* material);
    void WriteTexture(ZuMoxTexture* texture);
    // Names the clip of every texture and camera background, writes
    // "Media" and gives the number of clips.
    void WriteMedia(ZuMoxSceneContainer* scene, bool embed, int& clipCount);
    void WriteMediaClip(const ZuString& path, bool embed);

    // The blocks after the models.
    void WriteTakes(ZuMoxSceneContainer* scene);
    void WriteTakeObjects(ZuMoxSceneContainer* scene, const ZuString& take) override;
    void WriteGoboManager(ZuMoxSceneContainer* scene);
    void WriteCharacters(ZuMoxSceneContainer* scene);
    void WriteSceneGenericPersistence(ZuMoxSceneContainer* scene);
    void WriteConstraints(ZuMoxSceneContainer* scene);
    void WriteGlobalSettings(ZuMoxSceneContainer* scene);
    // "RendererSetting" and "Settings" with the producer cameras.
    void WriteRendererSettings(ZuMoxSceneContainer* scene);
    void WriteSummary(ZuMoxSceneContainer* scene, int mediaCount);

    // Characters and poses.
    void WriteCharacter(ZuMoxCharacter* character, ZuMoxSceneContainer* scene);
    void WriteCharacterGroup(ZuMoxCharacter* character, int group, bool writeUnset);
    void WriteCharacterLink(ZuMoxCharacter* character, int nodeId, bool writeUnset);
    void WriteCharacterParams(ZuMoxCharacter* character);
    void WriteControlSet(ZuMoxControlSet& controlSet);
    void WriteControlSetLink(ZuMoxControlSet& controlSet, int nodeId);
    void WritePoses(ZuMoxSceneContainer* scene);
    void WriteCharacterPoses(ZuMoxSceneContainer* scene);
    // The pose's own scene as a nested body at the current position.
    void WritePoseScene(ZuMoxCharacterPose* pose);
    // In the content being written: its own content pointer says so.
    bool InContent(ZuMoxNode* node) const;

    void OpenBlock(const char* name);
    void OpenNamedBlock(const char* name, const char* value);
    void CloseBlock();

    // The animated flags of a texture or material, 0 when it has none.
    unsigned TextureFlags(ZuMoxTexture* texture) const;
    unsigned MaterialFlags(ZuMoxMaterial* material) const;

private:
    // Both tables only inside Write; the values are the flag bits.
    ZuSortedPairArray m_textureFlags;
    ZuSortedPairArray m_materialFlags;
    ZuMoxMediaConversion m_conversion;
    // The contents being written are those of the "Switcher" block.
    bool m_switcherBlock = false;
    // The scene content being written, inside Write.
    ZuMoxSceneContent* m_content = nullptr;
};

}  // namespace moxsdk_2005_08_beta1
