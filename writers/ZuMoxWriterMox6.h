#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuSortedPairArray.h"
#include "base/ZuString.h"
#include "io/IZuMoxFileObjectWriter.h"
#include "io/ZuMoxWriter.h"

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
//
// Write answers false whenever it sets an error; into its own file it also
// ends and closes the field file, so that a failure of the last bytes is
// reported. The field-file object stays until FileClose or the destructor.
class ZuMoxWriterMox6 : public ZuMoxWriter, public IZuMoxFileObjectWriter
{
public:
    enum EFileMode : int
    {
        eAscii = 0,
        eBinary = 1,
        eEncrypted = 2,
    };

    // The exporter gets the progress notifications; without one none are sent.
    ZuMoxWriterMox6(ZuMoxSdkManager* manager, ZuMoxExporter* exporter);
    ~ZuMoxWriterMox6() override;

    // 0, 1 or 2; any other value leaves the mode as it was.
    void SetFileMode(int mode);
    int GetFileMode() const { return m_fileMode; }

    bool FileCreate(const char* path) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    ZuStreamOptions* GetWriteOptions() override;
    bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;
    // New default MOX options; the file is not used.
    ZuStreamOptions* GetWriteOptions(IMoxObject* file) override;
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
    void WriteThumbnail(ZuMoxThumbnail* thumbnail);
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
    void WriteTake(ZuMoxSceneContainer* scene, const ZuString& name, ZuMoxTakeInfo& info);
    void WriteTakeBlock(ZuMoxTakeNodeContainer* object, const ZuString& take, const char* block);

    // The section title lines: empty, the title, 66 dashes, empty.
    void WriteSectionComments(const char* title);
    // "Kind": full name, type name, and the block opened.
    void BeginObjectBlock(const char* kind, const char* fullName, const char* typeName);
    void EndObjectBlock();
    void Notify(const char* text);
    void NotifyProgress();

    ZuMoxExporter* m_exporter;
    IMoxObject* m_ownFile = nullptr;
    // The file written into, only inside Write.
    IMoxObject* m_file = nullptr;
    int m_fileMode = eBinary;
    ZuStreamOptionsMox* m_options = nullptr;
    int m_modelCounter = 0;
    int m_modelTotal = 0;
    // The scene content being written, inside Write.
    ZuMoxSceneContent* m_content = nullptr;

private:
    // The own file's state: created and not yet written into, and closed
    // by a completed write.
    bool m_fileReady = false;
    bool m_fileClosed = false;
    // The node identifier goes into the handed file where the layout puts it.
    bool m_handedFile = false;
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
    // The private folder of converted images, made on first need.
    ZuString m_mediaFolder;

    ZuString ConvertedMediaPath(const ZuString& original);
    void RemoveConvertedMedia();
    void RememberVideoNames(ZuMoxVideo* video);
    void RestoreVideoNames();

    // Maps the field file's error after a section; true when it is clear.
    bool CheckSection();
    void PrepareScene(ZuMoxSceneContainer* scene);
    void RemoveMadeDeformers(ZuMoxSceneContainer* scene);
    void AppendFileErrorText();
};

}  // namespace moxsdk_2005_08_beta1
