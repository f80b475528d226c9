#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"
#include "io/ZuMoxIO.h"

namespace moxsdk_2005_08_beta1 {

class IMoxObject;
class ZuMoxReader;
class ZuMoxSceneContainer;
class ZuMoxSceneInfo;
class ZuMoxTakeInfo;
class ZuStreamOptions;
class ZuStreamOptionsMox;

// Turns a file into a scene through the reader of the file kind: 0 to 2 the
// MOX encodings (read by the importer's own MOX reader), 3 to 16 the readers
// other folders register (io/ZuMoxKindRegistry.h). A kind without a reader,
// also one outside the table, fails every operation that needs the reader
// with code 3.
//
// The take infos and the scene info it hands out are its own copies of the
// file's last options: GetImportOptions and each Initialize replace them, so
// a caller copies what it keeps (a take's name) before asking again.
class ZuMoxImporter : public ZuMoxIO
{
public:
    static constexpr int kMirrorCount = 12;

    // Made by ZuMoxSdkManager::CreateImporter, destroyed by DestroyImporter.
    explicit ZuMoxImporter(ZuMoxSdkManager* manager);
    ~ZuMoxImporter() override;

    // Forgets the last file and takes the name; a MOX name is opened at once
    // (false when that fails), any other on first use.
    bool Initialize(const char* fileName) override;

    // Any value is stored.
    void SetFileKind(int kind) { m_slot.kind = kind; }
    int GetFileKind() const { return m_slot.kind; }
    // The texts of the kind's row; empty outside 0 to 16.
    static const char* GetFileExtension(int kind);
    static const char* GetFileFormatDescription(int kind);
    // The extension, lower-cased, contains "mox".
    static bool IsMoxFileName(const char* fileName);

    // From the file's options, read once for the MOX kinds; 0, null or an
    // empty text for other kinds and when the file does not open.
    int GetTakeCount();
    // Null outside 0 to count - 1.
    ZuMoxTakeInfo* GetTakeInfo(int index);
    const char* GetCurrentTakeName();
    ZuMoxSceneInfo* GetSceneInfo();

    // New options from the reader, which the caller frees with
    // DestroyStreamOptions; MOX options replace the importer's copies.
    ZuStreamOptions* GetImportOptions(bool dontParse = false);
    // Reads the file into the scene. Without options, those of the importer
    // (after a take query) or new ones from the reader. A failure is code 9
    // for a password that does not open the file, otherwise 7 (with the MOX
    // reader's text when it has one). A MOX read that succeeds after
    // dropping damaged parts leaves code 0 with the reader's text naming
    // them; one without damage leaves no code.
    bool ImportScene(ZuMoxSceneContainer* scene, ZuStreamOptions* options = nullptr);
    // The same over a scene-file object that is open already; the
    // importer's reader, takes and flags stay as they are. The read leaves
    // code 0 for damage it mended, as above.
    ZuStreamOptions* GetImportOptions(IMoxObject* file);
    bool ImportScene(ZuMoxSceneContainer* scene, ZuStreamOptions* options, IMoxObject* file);
    // The MOX reader's Summary rewrite; false for other kinds and options.
    bool UpdateSummary(ZuStreamOptions* options);

    void SetPassword(const char* password) { m_password = password; }
    // Majors 1 to 4 answer 5.0.0; 0.0.0 before a MOX file opened.
    void GetFileVersion(int& major, int& minor, int& revision) const;
    bool GetCurrentCameraResolution(ZuString& camera, ZuString& mode, double& width, double& height) const;

    // The twelve mirrors of MOX options 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 13
    // and 11, by position; outside 0 to 11 a set is ignored and a get false.
    void SetOptionFlag(int position, bool value);
    bool GetOptionFlag(int position) const;
    void ResetOptionFlags();

    // Takes and scene info copied in, mirrors 0 to 9 and 11 (not 10) read.
    void TakeStreamOptions(ZuStreamOptionsMox* options);
    // Takes, current take, password and the twelve options from the importer.
    void FillStreamOptions(ZuStreamOptionsMox* options) const;

private:
    struct ReaderSlot
    {
        int kind = 0;
        ZuMoxReader* reader = nullptr;
    };

    bool IsMoxKind() const { return m_slot.kind >= 0 && m_slot.kind <= 2; }
    void Reset();
    void DeleteReader();
    void DeleteTakeInfos();
    void ReleaseSceneInfo();
    bool CreateReader();
    ZuMoxReader* NewReader();
    // The file's options taken in once, for the take and scene queries.
    bool ReadFileOptions();
    ZuStreamOptions* TakeReaderOptions(bool parse);
    // Code 7 after a failed read or options query, with the MOX reader's
    // own text when it has one.
    void SetReadError(const ZuMoxReader& reader);

    ReaderSlot m_slot;
    bool m_optionsRead;
    ZuString m_password;
    ZuArrayTemplate<ZuMoxTakeInfo*> m_takeInfos;
    ZuMoxSceneInfo* m_sceneInfo;
    ZuString m_currentTakeName;
    bool m_mirrors[kMirrorCount];
    int m_version[3];
    bool m_cameraResolutionPresent;
    ZuString m_cameraName;
    ZuString m_cameraResolutionMode;
    double m_cameraResolutionWidth;
    double m_cameraResolutionHeight;
};

}  // namespace moxsdk_2005_08_beta1
