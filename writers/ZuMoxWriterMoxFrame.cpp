// The file life, options, file choice and notifications both MOX writers share.
#include "writers/ZuMoxWriterMoxFrame.h"

#include "base/ZuPath.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxExporter.h"
#include "io/ZuMoxHeaderInfo.h"
#include "io/ZuStreamOptionsMotion.h"
#include "io/ZuStreamOptionsMox.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxTakeInfo.h"

namespace moxsdk_2005_08_beta1 {

// Runs the life of the writer's own field file and the checks around a write. FileCreate makes the
// file ready, ChooseOptions and ChooseFile select what a write uses, and CloseWrittenFile ends it,
// keeping the new file only if no error was recorded. FileClose then destroys the field-file
// object and drops a file that was never written. m_fileReady and m_fileClosed track these steps,
// and m_file is the target only from ChooseFile to EndFileChoice. A negative error code means no
// error throughout.
ZuMoxWriterMoxFrame::ZuMoxWriterMoxFrame(ZuMoxSdkManager* manager, ZuMoxExporter* exporter, int fileVersion,
                                         bool oldLayout)
    : ZuMoxWriter(manager), m_exporter(exporter), m_fileVersion(fileVersion), m_oldLayout(oldLayout)
{
}

// Goes through FileClose, so a file created but never written is abandoned here too.
ZuMoxWriterMoxFrame::~ZuMoxWriterMoxFrame()
{
    if (m_ownFile)
        FileClose();
}

void ZuMoxWriterMoxFrame::SetFileMode(int mode)
{
    if (mode >= eAscii && mode <= eEncrypted)
        m_fileMode = mode;
}

bool ZuMoxWriterMoxFrame::IsFileOpen()
{
    return m_ownFile != nullptr;
}

bool ZuMoxWriterMoxFrame::FileCreate(const char* path)
{
    // Both marks are reset first, so a failed creation cannot leave the state of an earlier file
    // behind. An existing field-file object is used again.
    m_fileReady = false;
    m_fileClosed = false;
    if (!m_ownFile) {
        m_ownFile = IMoxObject::Create();
        if (m_ownFile)
            m_ownFile->SetOldLayout(m_oldLayout);
    }
    if (!m_ownFile || !path) {
        m_error.SetCode(eUnidentifiedError);
        return false;
    }
    ZuMoxHeaderInfo header;
    header.m_cameraResolutionPresent = false;
    header.m_timeStampPresent = false;
    header.m_version = m_fileVersion;
    // A relative path is resolved against the current directory at this moment, so a later change
    // of directory does not move the file.
    ZuString full = ZuMakeFullPath(ZuGetCurrentDirectory(), path);
    // The two flags come from one mode: ascii gives false and false, binary true and false,
    // encrypted true and true.
    if (!m_ownFile->FileCreate(full, m_fileMode != eAscii, m_fileMode == eEncrypted, &header)) {
        int code = m_ownFile->GetErrorCode();
        // The header can meet a full disk already.
        if (code == ZuMox::eErrorNoSpaceLeft && m_ownFile->IsOutOfSpace()) {
            m_error.SetCode(eOutOfDiskSpace);
            return false;
        }
        int mapped = code == ZuMox::eErrorCorrupted        ? eFileCorrupted
                     : code == ZuMox::eErrorFileNotCreated ? eFileNotCreated
                                                           : eUnidentifiedError;
        m_error.SetCodeAndText(mapped, m_ownFile->GetErrorText());
        return false;
    }
    m_fileReady = true;
    return true;
}

bool ZuMoxWriterMoxFrame::FileClose()
{
    if (!m_ownFile) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    bool ok = true;
    if (!m_fileClosed) {
        // Never written into: the file it was to replace stays as it was.
        // The close answers true and leaves a failure in the error object.
        m_ownFile->GetError()->Clear();
        // The error was cleared just before, so the code read next comes from this call and not
        // from an earlier write.
        m_ownFile->FileAbandon();
        int code = m_ownFile->GetErrorCode();
        if (code == ZuMox::eErrorFileNotOpened) {
            m_error.SetCode(eFileNotOpened);
            ok = false;
        } else if (code >= 0) {
            m_error.SetCodeAndText(eUnidentifiedError, m_ownFile->GetErrorText());
            ok = false;
        }
    }
    m_ownFile->Destroy();
    m_ownFile = nullptr;
    m_fileReady = false;
    m_fileClosed = false;
    return ok;
}

ZuStreamOptions* ZuMoxWriterMoxFrame::GetWriteOptions()
{
    return GetWriteOptions(static_cast<IMoxObject*>(nullptr));
}

ZuStreamOptions* ZuMoxWriterMoxFrame::GetWriteOptions(IMoxObject*)
{
    return ZuStreamOptionsMox::Create();
}

bool ZuMoxWriterMoxFrame::Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options)
{
    return Write(scene, options, nullptr);
}

ZuStreamOptionsMox* ZuMoxWriterMoxFrame::ChooseOptions(ZuStreamOptions* options, ZuStreamOptionsMox* local)
{
    // Cleared first, so options of an earlier write cannot survive when the ones given now are
    // refused.
    m_options = nullptr;
    if (options && options->IsA(ZuStreamOptionsMox::ClassId()))
        m_options = static_cast<ZuStreamOptionsMox*>(options);
    else if (options && options->IsA(ZuStreamOptionsMotion::ClassId()) && local) {
        // A motion export writes models and takes only.
        for (int off : {eMoxOptionGeometry, eMoxOptionMaterials, eMoxOptionTextures, eMoxOptionLinks,
                        eMoxOptionShapes, eMoxOptionGobos, eMoxOptionCharacters, eMoxOptionGlobalSettings,
                        eMoxOptionVersion5Pivots, eMoxOptionEmbedMedia})
            local->SetOption(off, false);
        local->SetOption(eMoxOptionAnimation, true);
        m_options = local;
    }
    if (!m_options)
        m_error.SetCode(eStreamOptionsNotSet);
    return m_options;
}

bool ZuMoxWriterMoxFrame::AcceptNames(ZuMoxSceneContainer* scene)
{
    // The tests run from left to right: the names are checked only for an ascii file with a scene,
    // and other cases are accepted at once.
    return !m_file || m_file->IsBinary() || !scene || CheckAsciiNames(scene->GetRootNode());
}

bool ZuMoxWriterMoxFrame::ChooseFile(IMoxObject* file)
{
    m_handedFile = file != nullptr;
    m_file = file ? file : m_ownFile;
    // A handed file needs no ready mark. The own file does, and CloseWrittenFile takes it away, so
    // a second write into it needs another FileCreate.
    if (!m_file || (!file && !m_fileReady)) {
        m_error.SetCode(eFileNotCreated);
        return false;
    }
    return true;
}

void ZuMoxWriterMoxFrame::EndFileChoice()
{
    m_file = nullptr;
    m_handedFile = false;
}

int ZuMoxWriterMoxFrame::SelectedTakeCount(const ZuStreamOptionsMox& options)
{
    int count = 0;
    for (int i = 0; i < options.mTakeInfo.GetCount(); ++i)
        if (options.mTakeInfo[i] && options.mTakeInfo[i]->mSelect)
            ++count;
    return count;
}

bool ZuMoxWriterMoxFrame::HasPassword() const
{
    return m_options && m_options->mPasswordProtection && !m_options->mPassword.IsEmpty();
}

void ZuMoxWriterMoxFrame::NotePasswordInAscii()
{
    if (m_file && !m_file->IsBinary() && HasPassword())
        m_statusText += "Password protection needs a binary file: the file was written without it.\n";
}

void ZuMoxWriterMoxFrame::CloseWrittenFile()
{
    // Only a whole file takes the place of the one it replaces.
    bool clean = m_error.GetCode() < 0;
    if (clean) {
        m_file->FileClose();
        // Checked after closing, because the last bytes may fail only then.
        CheckFile();
    } else {
        m_file->FileAbandon();
    }
    m_fileReady = false;
    // Tells FileClose that nothing is left to abandon, so it only destroys the object.
    m_fileClosed = true;
}

bool ZuMoxWriterMoxFrame::CheckFile()
{
    if (!m_file || m_file->GetErrorCode() < 0)
        return true;
    // The first error is kept. A later one still returns false but changes neither the code nor
    // the status text.
    if (m_error.GetCode() < 0) {
        if (m_file->GetErrorCode() == ZuMox::eErrorNoSpaceLeft && m_file->IsOutOfSpace())
            m_error.SetCode(eOutOfDiskSpace);
        else
            m_error.SetCodeAndText(eUnidentifiedError, m_file->GetErrorText());
        m_statusText += m_file->GetErrorText();
        m_statusText += "\n";
    }
    return false;
}

void ZuMoxWriterMoxFrame::Notify(const char* text)
{
    if (m_exporter)
        m_exporter->Notify(0, text, nullptr, 0.0f);
}

void ZuMoxWriterMoxFrame::NotifyProgress()
{
    if (m_exporter) {
        // In double: counter x 100 overflows an int long before the counter does.
        double percent =
            m_modelTotal > 0 ? static_cast<double>(m_modelCounter) * 100.0 / m_modelTotal : 0.0;
        m_exporter->Notify(0, nullptr, nullptr, static_cast<float>(percent));
    }
    // Counts up after reporting, so the first of 4 models reports 0 percent and the last one 75.
    // It counts without an exporter as well.
    ++m_modelCounter;
}

}  // namespace moxsdk_2005_08_beta1
