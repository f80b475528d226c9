#pragma once

#include "base/ZuString.h"
#include "io/IZuMoxFileObjectWriter.h"
#include "io/ZuMoxWriter.h"

namespace moxsdk_2005_08_beta1 {

class IMoxObject;
class ZuMoxExporter;
class ZuMoxGlobalCameraSettings;
class ZuMoxGlobalLightSettings;
class ZuMoxGlobalTimeSettings;
class ZuMoxPose;
class ZuMoxSceneInfo;
class ZuMoxTakeInfo;
class ZuMoxTakeNodeContainer;
class ZuMoxThumbnail;
class ZuStreamOptionsMox;

// What the MOX writers of both layouts share: the life of their own field
// file with the mapping of its failures, the choice of options and of the
// file a write goes into, the end of the own file, the notifications, and
// the blocks both layouts write alike (scene settings, scene information,
// the take loop and the Summary section).
//
// Write answers false whenever it sets an error; into its own file it also
// ends and closes the field file, so that a failure of the last bytes is
// reported. The field-file object stays until FileClose or the destructor.
class ZuMoxWriterMoxFrame : public ZuMoxWriter, public IZuMoxFileObjectWriter
{
public:
    enum EFileMode : int
    {
        eAscii = 0,
        eBinary = 1,
        eEncrypted = 2,
    };

    ~ZuMoxWriterMoxFrame() override;

    // 0, 1 or 2; any other value leaves the mode as it was.
    void SetFileMode(int mode);
    int GetFileMode() const { return m_fileMode; }

    bool FileCreate(const char* path) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    ZuStreamOptions* GetWriteOptions() override;
    // Into the writer's own file.
    bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;
    using IZuMoxFileObjectWriter::Write;
    // New default MOX options; the file is not used.
    ZuStreamOptions* GetWriteOptions(IMoxObject* file) override;

protected:
    // The exporter gets the progress notifications; without one none are
    // sent. The file version and layout mark go into every file created.
    ZuMoxWriterMoxFrame(ZuMoxSdkManager* manager, ZuMoxExporter* exporter, int fileVersion, bool oldLayout);

    // The options a write uses: MOX options as given, motion options as the
    // local ones with the motion switches; null (error 4) for others.
    ZuStreamOptionsMox* ChooseOptions(ZuStreamOptions* options, ZuStreamOptionsMox* local);
    // The handed file, else the own one while it waits for its write; false
    // (error 2) without either.
    bool ChooseFile(IMoxObject* file);
    // Into an ascii file, the names of the scene's nodes that it cannot
    // hold are refused before a byte is written (error 5, naming them).
    bool AcceptNames(ZuMoxSceneContainer* scene);
    // The number of the options' takes whose select flag is set.
    static int SelectedTakeCount(const ZuStreamOptionsMox& options);
    // The status line of a password an ascii file cannot carry.
    void NotePasswordInAscii();
    bool HasPassword() const;
    // After the last section of the own file: closes it, checks the last
    // bytes (error 3 when no error came before) and marks it written. A
    // write that failed is abandoned: the file it was to replace stays.
    void CloseWrittenFile();
    // When the field file is in error: error 3 when it ran out of space,
    // else error 5 with its text; its text goes to the status. True when clear.
    bool CheckFile();
    void Notify(const char* text);
    // The model counter's share of the total as a percentage; the counter
    // then counts one more.
    void NotifyProgress();
    // Forgets the file of the write.
    void EndFileChoice();

    // Blocks alike in both layouts, into the file of the write.
    void WriteThumbnail(ZuMoxThumbnail* thumbnail);
    // "SceneInfo": "SceneInfo::GlobalInfo", then the type name when given;
    // nothing without information.
    void WriteSceneInfoBlock(ZuMoxSceneInfo* info, const char* typeName);
    // A further section holding "Summary", when one can be opened (never in
    // an ascii file). Sets the options' template flag.
    void WriteSummarySection(ZuMoxSceneContainer* scene, int constraintCount, int mediaCount,
                             const char* sceneInfoType);
    void WriteAmbientRenderSettings(ZuMoxGlobalLightSettings& light);
    void WriteFogOptions(ZuMoxGlobalLightSettings& light);
    // Only when the scene has a shadow plane.
    void WriteShadowPlanes(ZuMoxGlobalLightSettings& light);
    void WriteRendererSetting(ZuMoxGlobalCameraSettings& camera);
    void WriteTimeMarkers(ZuMoxGlobalTimeSettings& time);
    // "NbPoseNodes" and a "PoseNode" block per entry; "Local" for rest poses.
    void WritePoseNodes(ZuMoxPose& pose);

    // "Takes": one block per selected take other than "Default", a record
    // made for a take without one and the spans of a record computed where
    // unset (both lasting). The scene's current take is put back at the end.
    void WriteTakeSection(ZuMoxSceneContainer* scene);
    // The object blocks of one take, after its header fields.
    virtual void WriteTakeObjects(ZuMoxSceneContainer* scene, const ZuString& take) = 0;
    // The object's curves of the take as "Channel" blocks; nothing when the
    // object lacks the take, "Version" alone when it is its default take.
    void WriteTakeBlock(ZuMoxTakeNodeContainer* object, const ZuString& take, const char* block);

    ZuMoxExporter* m_exporter;
    IMoxObject* m_ownFile = nullptr;
    // The file written into, only inside Write.
    IMoxObject* m_file = nullptr;
    bool m_handedFile = false;
    int m_fileMode = eBinary;
    ZuStreamOptionsMox* m_options = nullptr;
    int m_modelCounter = 0;
    int m_modelTotal = 0;

private:
    int m_fileVersion;
    bool m_oldLayout;
    // The own file's state: created and not yet written into, and closed
    // by a completed write.
    bool m_fileReady = false;
    bool m_fileClosed = false;
};

}  // namespace moxsdk_2005_08_beta1
