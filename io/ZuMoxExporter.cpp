/*
 * Turns an export request into calls on a writer made by the factory of the chosen file kind. The
 * usual path fills or takes stream options, creates the file, writes, copies the status and error
 * out of the writer and deletes it. The writer sits in m_slot between these steps, so one made by
 * GetExportOptions is used again by the next FileCreate. The forms that take a file object use a
 * writer of their own and leave m_slot alone.
 */
#include "io/ZuMoxExporter.h"

#include "io/IZuMoxFileObjectWriter.h"
#include "io/ZuMoxKindRegistry.h"
#include "io/ZuMoxWriter.h"
#include "io/ZuStreamOptionsMox.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Indexed by the file kind, in step with kDescriptions: a new kind needs its row at the same place
// in both.
const char* const kExtensions[kZuWriterKindCount] = {
    "mox", "mox", "mox", "mox", "mox", "dxf", "3ds", "obj", "bvh", "htr",
    "trc", "asf", "amc", "c3d", "aoa", "mcd", "vpm", "mov", "brd",
};

const char* const kDescriptions[kZuWriterKindCount] = {
    "MOX binary (*.mox)",
    "MOX ascii (*.mox)",
    "MOX encrypted (*.mox)",
    "MOX 5.0 binary (*.mox)",
    "MOX 5.0 ascii (*.mox)",
    "Autocad DXF (*.dxf)",
    "3D Studio 3DS (*.3ds)",
    "Norel OBJ (*.obj)",
    "Biovision (*.bvh)",
    "Motion Analysis HTR (*.htr)",
    "Motion Analysis TRC (*.trc)",
    "Acclaim ASF (*.asf)",
    "Acclaim AMC (*.amc)",
    "Vicon C3D (*.c3d)",
    "Adaptive Optics AOA (*.aoa)",
    "Superfluo MCD (*.mcd)",
    "Puppeteer VPM (*.vpm)",
    "Wavefront MOV (*.mov)",
    "Ascension BRD (*.brd)",
};

// The MOX option each flag stands for, by position.
const int kFlagOption[ZuMoxExporter::kFlagCount] = {0, 1, 2, 12, 4, 5, 6, 7, 8, 9, 10};
// A position in m_flags, not an option number: kFlagOption turns position 3 into option 12.
constexpr int kEmbedMediaFlag = 3;
// The writer of the file-object forms: the version 5 layout.
constexpr int kFileObjectWriterKind = 3;

}  // namespace

ZuMoxExporter::ZuMoxExporter(ZuMoxSdkManager* manager) : ZuMoxIO(manager)
{
    // m_flags has no initial values of its own, so they are set here before anything reads them.
    ResetOptionFlags();
}

ZuMoxExporter::~ZuMoxExporter()
{
    Reset();
}

void ZuMoxExporter::DeleteWriter()
{
    delete m_slot.writer;
    // Null marks the slot as empty for FileCreate and lets this method be called again.
    m_slot.writer = nullptr;
}

void ZuMoxExporter::Reset()
{
    DeleteWriter();
    // Kind and password stay as they are, but flags set before Initialize are lost, because it
    // comes through here.
    ResetOptionFlags();
    m_statusText.Empty();
}

bool ZuMoxExporter::Initialize(const char* fileName)
{
    Reset();
    return ZuMoxIO::Initialize(fileName);
}

const char* ZuMoxExporter::GetFileExtension(int kind)
{
    return kind >= 0 && kind < kZuWriterKindCount ? kExtensions[kind] : "";
}

const char* ZuMoxExporter::GetFileFormatDescription(int kind)
{
    return kind >= 0 && kind < kZuWriterKindCount ? kDescriptions[kind] : "";
}

void ZuMoxExporter::SetOptionFlag(int position, bool value)
{
    SetFlag(m_flags, position, value);
}

bool ZuMoxExporter::GetOptionFlag(int position) const
{
    return GetFlag(m_flags, position);
}

void ZuMoxExporter::ResetOptionFlags()
{
    for (int i = 0; i < kFlagCount; ++i)
        m_flags[i] = i != kEmbedMediaFlag;
}

bool ZuMoxExporter::CreateWriter()
{
    // A writer still held is replaced, even one of the same kind.
    DeleteWriter();
    ZuWriterFactory factory = ZuGetWriterFactory(m_slot.kind);
    m_slot.writer = factory ? factory(m_manager, this) : nullptr;
    return m_slot.writer != nullptr;
}

bool ZuMoxExporter::FileCreate()
{
    if (m_fileName.IsEmpty()) {
        m_error.SetCode(eUninitializedFilename);
        return false;
    }
    if (!m_slot.writer && !CreateWriter()) {
        m_error.SetCode(eFileNotCreated);
        return false;
    }
    if (m_slot.writer->FileCreate(m_fileName.Buffer()))
        return true;
    // Code and text are fetched before DeleteWriter ends the writer they come from.
    int code = m_slot.writer->GetLastErrorCode();
    // Writer codes are translated to this object's own; one not listed becomes eUnidentifiedError
    // but keeps its text.
    code = code == ZuMoxWriter::eFileCorrupted    ? eFileCorrupted
           : code == ZuMoxWriter::eFileNotCreated ? eFileNotCreated
           : code == ZuMoxWriter::eOutOfDiskSpace ? eOutOfDiskSpace
                                                   : eUnidentifiedError;
    m_error.SetCodeAndText(code, m_slot.writer->GetLastErrorText());
    DeleteWriter();
    return false;
}

ZuStreamOptions* ZuMoxExporter::GetExportOptions()
{
    if (!CreateWriter()) {
        m_error.SetCode(eFileNotCreated);
        return nullptr;
    }
    ZuStreamOptions* options = m_slot.writer->GetWriteOptions();
    if (!options)
        m_error.SetCode(eUnidentifiedError);
    return options;
}

void ZuMoxExporter::FillStreamOptions(ZuStreamOptionsMox& options) const
{
    // Reset comes first, or it could undo the password and flags set below.
    options.Reset();
    if (!m_password.IsEmpty()) {
        options.mPasswordProtection = true;
        options.mPassword = m_password;
    }
    for (int i = 0; i < kFlagCount; ++i)
        options.SetOption(kFlagOption[i], m_flags[i]);
}

void ZuMoxExporter::TakeWriteError(ZuMoxWriter& writer)
{
    // "Out of disk space" only when the disk was; any other failure keeps
    // the writer's own text under the code of its kind.
    static const int kFromWriter[ZuMoxWriter::eErrorCount] = {
        eFileCorrupted, eFileNotOpened, eFileNotCreated, eOutOfDiskSpace, eStreamOptionsNotSet, eUnidentifiedError,
    };
    // The range is tested before the code indexes kFromWriter, whose rows must stand in the order
    // of the writer's codes.
    int code = writer.GetLastErrorCode();
    if (code < 0 || code >= ZuMoxWriter::eErrorCount)
        m_error.SetCode(eUnidentifiedError);
    else if (code == ZuMoxWriter::eOutOfDiskSpace)
        m_error.SetCode(eOutOfDiskSpace);
    else
        m_error.SetCodeAndText(kFromWriter[code], writer.GetLastErrorText());
}

bool ZuMoxExporter::Export(ZuMoxSceneContainer* scene, ZuStreamOptions* options)
{
    ZuStreamOptionsMox* local = nullptr;
    if (!options) {
        // Options can be made up for the MOX kinds alone, since FillStreamOptions fills a
        // ZuStreamOptionsMox.
        if (!IsMoxKind()) {
            m_error.SetCode(eStreamOptionsNotSet);
            return false;
        }
        local = ZuStreamOptionsMox::Create();
        if (!local) {
            m_error.SetCode(eUnidentifiedError);
            return false;
        }
        FillStreamOptions(*local);
        // The options get a copy of the scene's info, not the scene's own object, since the
        // clean-up below destroys what they hold.
        if (scene && scene->GetSceneInfo() && m_manager) {
            local->mSceneInfo = m_manager->CreateSceneInfo();
            if (local->mSceneInfo)
                *local->mSceneInfo = *scene->GetSceneInfo();
        }
        options = local;
    }
    bool ok = FileCreate();
    // Other causes, an empty file name included, are reported as eFileNotCreated.
    if (!ok) {
        // A disk too full for the first bytes says so.
        if (m_error.GetCode() != eOutOfDiskSpace)
            m_error.SetCode(eFileNotCreated);
    } else {
        if (IsMoxKind())
            m_currentOptions = options;
        ok = m_slot.writer->Write(scene, options);
        // Status and error are read from the writer before it is deleted.
        m_slot.writer->GetStatusText(m_statusText);
        // Cleared at once, as it may point at the local options destroyed below.
        m_currentOptions = nullptr;
        if (!ok)
            TakeWriteError(*m_slot.writer);
        DeleteWriter();
    }
    // Options brought by the caller are left alone; local ones end here whether the write worked
    // or not.
    if (local) {
        // The scene info made for this write goes back, so exports do not
        // pile them up in the manager.
        if (local->mSceneInfo && m_manager)
            m_manager->DestroySceneInfo(local->mSceneInfo);
        local->mSceneInfo = nullptr;
        local->Destroy();
    }
    return ok;
}

namespace {

// A new writer of the file-object kind, and its file-object side (null
// when it has none).
ZuMoxWriter* NewFileObjectWriter(ZuMoxSdkManager* manager, ZuMoxExporter* exporter,
                                 IZuMoxFileObjectWriter*& fileWriter)
{
    // Both pointers name one object, so callers delete writer alone. A writer without the
    // file-object interface comes back with fileWriter null and still has to be deleted.
    ZuWriterFactory factory = ZuGetWriterFactory(kFileObjectWriterKind);
    ZuMoxWriter* writer = factory ? factory(manager, exporter) : nullptr;
    fileWriter = dynamic_cast<IZuMoxFileObjectWriter*>(writer);
    return writer;
}

}  // namespace

ZuStreamOptions* ZuMoxExporter::GetExportOptions(IMoxObject* file)
{
    if (!file) {
        m_error.SetCode(eFileNotCreated);
        return nullptr;
    }
    IZuMoxFileObjectWriter* fileWriter = nullptr;
    ZuMoxWriter* writer = NewFileObjectWriter(m_manager, this, fileWriter);
    ZuStreamOptions* options = nullptr;
    if (!fileWriter)
        m_error.SetCode(eFileNotCreated);
    else if (!(options = fileWriter->GetWriteOptions(file)))
        m_error.SetCode(eUnidentifiedError);
    // Also reached with a null writer, which delete accepts.
    delete writer;
    return options;
}

bool ZuMoxExporter::Export(ZuMoxSceneContainer* scene, ZuStreamOptions* options, IMoxObject* file)
{
    // No defaults are made up as in the other Export: the caller has to bring options.
    if (!options) {
        m_error.SetCode(eStreamOptionsNotSet);
        return false;
    }
    if (!file) {
        m_error.SetCode(eFileNotCreated);
        return false;
    }
    IZuMoxFileObjectWriter* fileWriter = nullptr;
    ZuMoxWriter* writer = NewFileObjectWriter(m_manager, this, fileWriter);
    if (!fileWriter) {
        delete writer;
        m_error.SetCode(eFileNotCreated);
        return false;
    }
    m_currentOptions = options;
    bool ok = fileWriter->Write(scene, options, file);
    // Status and error are again taken while the writer still exists.
    writer->GetStatusText(m_statusText);
    m_currentOptions = nullptr;
    if (!ok)
        TakeWriteError(*writer);
    delete writer;
    return ok;
}

}  // namespace moxsdk_2005_08_beta1
