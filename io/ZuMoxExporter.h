#pragma once

#include "base/ZuString.h"
#include "io/ZuMoxIO.h"

namespace moxsdk_2005_08_beta1 {

class IMoxObject;
class ZuMoxSceneContainer;
class ZuMoxWriter;
class ZuStreamOptions;
class ZuStreamOptionsMox;

// Writes a scene into a file through the writer of the file kind, each made
// by the factory other folders register for it (io/ZuMoxKindRegistry.h):
// 0 to 4 the MOX layouts and encodings, 5 to 18 the other formats. A kind
// without a writer, also one outside the table, ends every operation that
// needs the writer with code 4, and no file is made.
class ZuMoxExporter : public ZuMoxIO
{
public:
    static constexpr int kFlagCount = 11;

    // Made by ZuMoxSdkManager::CreateExporter, destroyed by DestroyExporter.
    explicit ZuMoxExporter(ZuMoxSdkManager* manager);
    ~ZuMoxExporter() override;

    bool Initialize(const char* fileName) override;

    // Any value is stored.
    void SetFileKind(int kind) { m_slot.kind = kind; }
    int GetFileKind() const { return m_slot.kind; }
    // Kind 0 when true, 1 when false.
    void SetBinary(bool binary) { m_slot.kind = binary ? 0 : 1; }
    // Kinds 0 and 3.
    bool IsBinary() const { return m_slot.kind == 0 || m_slot.kind == 3; }
    // The texts of the kind's row; empty outside 0 to 18.
    static const char* GetFileExtension(int kind);
    static const char* GetFileFormatDescription(int kind);

    void SetPassword(const char* password) { m_password = password; }
    // The eleven flags of MOX options 0, 1, 2, 12, 4, 5, 6, 7, 8, 9 and 10,
    // by position; outside 0 to 10 a set is ignored and a get false. All are
    // on but position 3, the embedding of media.
    void SetOptionFlag(int position, bool value);
    bool GetOptionFlag(int position) const;
    void ResetOptionFlags();

    // New options from a new writer of the kind, which the caller frees
    // with DestroyStreamOptions.
    ZuStreamOptions* GetExportOptions();
    // Without options, the MOX kinds write with options filled from the
    // exporter; other kinds need them (code 10). A failed write is code 5.
    bool Export(ZuMoxSceneContainer* scene, ZuStreamOptions* options = nullptr);
    // The same through the version 5 MOX writer over a scene-file object
    // that is open already.
    ZuStreamOptions* GetExportOptions(IMoxObject* file);
    bool Export(ZuMoxSceneContainer* scene, ZuStreamOptions* options, IMoxObject* file);

    // Reset, then the password (protection on) and the eleven flags.
    void FillStreamOptions(ZuStreamOptionsMox& options) const;
    bool FileCreate();

private:
    struct WriterSlot
    {
        int kind = 0;
        ZuMoxWriter* writer = nullptr;
    };

    bool IsMoxKind() const { return m_slot.kind >= 0 && m_slot.kind <= 4; }
    void Reset();
    void DeleteWriter();
    bool CreateWriter();
    // The failed write's code in this table, with the writer's text.
    void TakeWriteError(ZuMoxWriter& writer);

    WriterSlot m_slot;
    ZuString m_password;
    bool m_flags[kFlagCount];
};

}  // namespace moxsdk_2005_08_beta1
