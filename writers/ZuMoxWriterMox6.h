#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuSortedPairArray.h"
#include "base/ZuString.h"
#include "writers/ZuMoxMediaConversion.h"
#include "writers/ZuMoxWriterMoxFrame.h"

class ZuPlug;

namespace moxsdk_2005_08_beta1 {

class IMoxObject;
class ZuMoxCharacter;
class ZuMoxConstraint;
class ZuMoxDeformer;
class ZuMoxExporter;
class ZuMoxGeometry;
class ZuMoxGeometryBase;
class ZuMoxMesh;
class ZuMoxNode;
class ZuMoxNurb;
class ZuMoxPatch;
class ZuMoxSceneContainer;
class ZuMoxSceneContent;
class ZuMoxShape;
class ZuMoxTakeInfo;
class ZuMoxTakeNodeContainer;
class ZuMoxThumbnail;
class ZuMoxVideo;
class ZuStreamOptionsMox;
struct ZuMoxCharacterLinkRecord;

// Writes a scene as a MOX file in the version 6 layout: "Definitions",
// "Objects", "Relations", "Connections" and "Takes" in one body section,
// and in binary files a "Summary" section after it. The sections are
// members, one source per group of them.
class ZuMoxWriterMox6 : public ZuMoxWriterMoxFrame
{
public:
    // The exporter gets the progress notifications; without one none are sent.
    ZuMoxWriterMox6(ZuMoxSdkManager* manager, ZuMoxExporter* exporter);
    ~ZuMoxWriterMox6() override;

    using ZuMoxWriterMoxFrame::Write;
    // Into the handed file, which the caller keeps open: no footer, no
    // Summary. Null writes into the writer's own file.
    bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options, IMoxObject* file) override;

    static constexpr int kModelVersion = 232;
    static constexpr int kDefinitionsVersion = 100;

protected:
    // Sections.
    void WriteDefinitions(ZuMoxSceneContainer* scene);
    void WriteObjects(ZuMoxSceneContainer* scene);
    void WriteRelations(ZuMoxSceneContainer* scene);
    void WriteConnections(ZuMoxSceneContainer* scene);
    void WriteTakes(ZuMoxSceneContainer* scene);
    // Opens the block and writes its settings; CloseVersion5 closes it.
    void WriteVersion5(ZuMoxSceneContainer* scene);
    void CloseVersion5();
    void WriteSummary(ZuMoxSceneContainer* scene, int mediaCount);

    // Object blocks.
    void WriteModelTree(ZuMoxNode* root);
    void WriteModel(ZuMoxNode* node);
    void WriteModelHeader(ZuMoxNode* node);
    void WriteModelBody(ZuMoxNode* node);
    void WriteNodeAttribute(ZuMoxNode* node);
    void WriteNullAttribute(ZuMoxNode* node);
    void WriteTypeAndTypeFlags(ZuMoxNode* node);
    void WriteCameraAttribute(ZuMoxNode* node);
    void WriteLightAttribute(ZuMoxNode* node);
    void WriteCameraSwitcherAttribute(ZuMoxNode* node);
    void WriteGeometryAttribute(ZuMoxNode* node);
    void WriteMeshAttribute(ZuMoxNode* node, ZuMoxMesh* mesh);
    void WriteNurbAttribute(ZuMoxNode* node, ZuMoxNurb* nurb);
    void WritePatchAttribute(ZuMoxNode* node, ZuMoxPatch* patch);
    void WriteGeometryLayers(ZuMoxNode* node, ZuMoxGeometry* geometry, bool mesh);
    void WriteShape(ZuMoxGeometry* geometry, ZuMoxShape* shape, const char* name, bool mesh);
    // The points of the shape that differ from the geometry's; none when
    // the counts differ.
    void FindChangedControlPoints(const ZuMoxGeometryBase& geometry, const ZuMoxShape& shape,
                                  ZuArrayTemplate<int>& indexes) const;
    void WriteMaterials(ZuMoxSceneContainer* scene);
    void WriteDeformers(ZuMoxSceneContainer* scene);
    void WriteVideos(ZuMoxSceneContainer* scene);
    void WriteTextures(ZuMoxSceneContainer* scene);
    void WriteVideoBody(ZuMoxVideo* video, bool embed);
    void WriteGenericNodes(ZuMoxSceneContainer* scene);
    void WriteSceneInfo(ZuMoxSceneContainer* scene);
    void WritePoses(ZuMoxSceneContainer* scene);
    void WriteControlSetPlugs(ZuMoxSceneContainer* scene);
    void WriteConstraints(ZuMoxSceneContainer* scene);
    void WriteConstraint(ZuMoxConstraint* constraint);
    void WriteCharacter(ZuMoxCharacter* character);
    void WriteCharacterGroup(ZuMoxCharacter* character, int group);
    void WriteCharacterLink(ZuMoxCharacter* character, int nodeId);
    void WriteRotationSpace(const ZuMoxCharacterLinkRecord& record);
    // The record exists and its node is written here or it has a name.
    bool IsUsableLink(ZuMoxCharacter* character, int nodeId, ZuMoxCharacterLinkRecord& record) const;

    // Connections of one object, and with recursion on those of its sources.
    void WriteObjectConnections(ZuMoxTakeNodeContainer* object, bool recursive);
    void WriteConnection(ZuPlug* source, ZuPlug* destination);
    void WriteTakeObjects(ZuMoxSceneContainer* scene, const ZuString& take) override;

    // The section title lines: empty, the title, 66 dashes, empty.
    void WriteSectionComments(const char* title);
    // "Kind": full name, type name, and the block opened.
    void BeginObjectBlock(const char* kind, const char* fullName, const char* typeName);
    void EndObjectBlock();

    // The scene content being written, inside Write.
    ZuMoxSceneContent* m_content = nullptr;

private:
    // The deformers scene preparation made, to be removed after the write.
    ZuArrayTemplate<ZuMoxDeformer*> m_madeDeformers;
    // Videos pointed at a converted file, with the names they had.
    struct ConvertedVideo
    {
        ZuMoxVideo* video;
        ZuString* fileName;
        ZuString* relativeName;
    };
    ZuArrayTemplate<ConvertedVideo> m_convertedVideos;
    // The objects whose connections were walked with recursion on.
    ZuSortedPairArray m_walked;
    ZuMoxMediaConversion m_conversion;

    void RememberVideoNames(ZuMoxVideo* video);
    void RestoreVideoNames();

    void PrepareScene(ZuMoxSceneContainer* scene);
    void RemoveMadeDeformers(ZuMoxSceneContainer* scene);
};

}  // namespace moxsdk_2005_08_beta1
