// The frame of the version 6 writer: its file's life, the write driver with
// the options, the scene preparation, the section order and the mapping of
// field-file failures to the writer's codes.
#include "writers/ZuMoxWriterMox6.h"

#include "base/ZuPath.h"
#include "geometry/ZuMoxDeformer.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxExporter.h"
#include "io/ZuMoxHeaderInfo.h"
#include "io/ZuStreamOptionsMotion.h"
#include "io/ZuStreamOptionsMox.h"
#include "objects/IProgress.h"
#include "objects/ZuProgress.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeInfo.h"

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr int kFileVersion = 6000;
const char* const kDashes = "------------------------------------------------------------------";

// The motion options stand for these MOX switches.
void SetMotionSwitches(ZuStreamOptionsMox& options)
{
    for (int off : {eMoxOptionGeometry, eMoxOptionMaterials, eMoxOptionTextures, eMoxOptionLinks,
                    eMoxOptionShapes, eMoxOptionGobos, eMoxOptionCharacters, eMoxOptionGlobalSettings,
                    eMoxOptionVersion5Pivots, eMoxOptionEmbedMedia})
        options.SetOption(off, false);
    options.SetOption(eMoxOptionAnimation, true);
}

int SelectedTakeCount(const ZuStreamOptionsMox& options)
{
    int count = 0;
    for (int i = 0; i < options.mTakeInfo.GetCount(); ++i)
        if (options.mTakeInfo[i] && options.mTakeInfo[i]->mSelect)
            ++count;
    return count;
}

}  // namespace

ZuMoxWriterMox6::ZuMoxWriterMox6(ZuMoxSdkManager* manager, ZuMoxExporter* exporter)
    : ZuMoxWriter(manager), m_exporter(exporter)
{
}

ZuMoxWriterMox6::~ZuMoxWriterMox6()
{
    if (m_ownFile)
        FileClose();
}

void ZuMoxWriterMox6::SetFileMode(int mode)
{
    if (mode >= eAscii && mode <= eEncrypted)
        m_fileMode = mode;
}

bool ZuMoxWriterMox6::IsFileOpen()
{
    return m_ownFile != nullptr;
}

bool ZuMoxWriterMox6::FileCreate(const char* path)
{
    m_fileReady = false;
    m_fileClosed = false;
    if (!m_ownFile)
        m_ownFile = IMoxObject::Create();
    if (!m_ownFile || !path) {
        m_error.SetCode(eUnidentifiedError);
        return false;
    }
    ZuMoxHeaderInfo header;
    header.m_cameraResolutionPresent = false;
    header.m_timeStampPresent = false;
    header.m_version = kFileVersion;
    ZuString full = ZuMakeFullPath(ZuGetCurrentDirectory(), path);
    if (!m_ownFile->FileCreate(full, m_fileMode != eAscii, m_fileMode == eEncrypted, &header)) {
        int code = m_ownFile->GetErrorCode();
        int mapped = code == ZuMox::eErrorCorrupted        ? eFileCorrupted
                     : code == ZuMox::eErrorFileNotCreated ? eFileNotCreated
                                                           : eUnidentifiedError;
        m_error.SetCodeAndText(mapped, m_ownFile->GetErrorText());
        return false;
    }
    m_fileReady = true;
    return true;
}

bool ZuMoxWriterMox6::FileClose()
{
    if (!m_ownFile) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    bool ok = true;
    if (!m_fileClosed) {
        // The close answers true and leaves a failure in the error object.
        m_ownFile->GetError()->Clear();
        m_ownFile->FileClose();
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

ZuStreamOptions* ZuMoxWriterMox6::GetWriteOptions()
{
    return GetWriteOptions(static_cast<IMoxObject*>(nullptr));
}

ZuStreamOptions* ZuMoxWriterMox6::GetWriteOptions(IMoxObject*)
{
    return ZuStreamOptionsMox::Create();
}

bool ZuMoxWriterMox6::Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options)
{
    return Write(scene, options, nullptr);
}

bool ZuMoxWriterMox6::Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options, IMoxObject* file)
{
    m_error.Clear();
    ZuStreamOptionsMox* local = ZuStreamOptionsMox::Create();
    m_options = nullptr;
    IProgress* progress = ZuProgress::GetDefault();
    if (progress)
        progress->Begin();

    if (options && options->IsA(ZuStreamOptionsMox::ClassId()))
        m_options = static_cast<ZuStreamOptionsMox*>(options);
    else if (options && options->IsA(ZuStreamOptionsMotion::ClassId()) && local) {
        SetMotionSwitches(*local);
        m_options = local;
    }
    bool write = true;
    if (!m_options) {
        m_error.SetCode(eStreamOptionsNotSet);
        write = false;
    }
    m_handedFile = file != nullptr;
    m_file = file ? file : m_ownFile;
    if (write && (!m_file || (!file && !m_fileReady))) {
        m_error.SetCode(eFileNotCreated);
        write = false;
    }
    if (write && progress)
        progress->SetItemCount(1 + SelectedTakeCount(*m_options));

    PrepareScene(scene);
    if (write && scene) {
        m_content = scene->GetSceneContent();
        if (!m_file->IsBinary() && m_options->mPasswordProtection && !m_options->mPassword.IsEmpty())
            m_statusText += "Password protection needs a binary file: the file was written without it.\n";
        bool ok = true;
        WriteDefinitions(scene);
        ok = CheckSection();
        if (ok) {
            WriteObjects(scene);
            ok = CheckSection();
        }
        // Readers look for the identifier at the top level only.
        if (ok && !m_handedFile && m_file->IsBinary() && m_options->mPasswordProtection &&
            !m_options->mPassword.IsEmpty() && !m_file->WriteNodeId(m_options->mPassword)) {
            ok = CheckSection();
            if (ok) {
                m_error.SetCode(eUnidentifiedError);
                ok = false;
            }
        }
        if (ok) {
            WriteRelations(scene);
            ok = CheckSection();
        }
        if (ok) {
            WriteConnections(scene);
            ok = CheckSection();
        }
        if (ok) {
            WriteTakes(scene);
            ok = CheckSection();
        }
        if (ok && m_options->GetOption(eMoxOptionGlobalSettings)) {
            WriteVersion5(scene);
            CheckSection();
            CloseVersion5();
        }
        m_content = nullptr;
    }
    RestoreVideoNames();
    RemoveConvertedMedia();
    RemoveMadeDeformers(scene);
    if (write && !m_handedFile) {
        m_file->FinishSection();
        WriteSummary(scene, 0);
        bool clean = m_error.GetCode() < 0;
        m_file->FileClose();
        if (clean)
            CheckSection();
        m_fileReady = false;
        m_fileClosed = true;
    }
    m_file = nullptr;
    m_handedFile = false;
    m_options = nullptr;
    if (progress) {
        progress->Done();
        progress->End();
    }
    if (local)
        local->Destroy();
    return m_error.GetCode() < 0;
}

bool ZuMoxWriterMox6::CheckSection()
{
    if (!m_file || m_file->GetErrorCode() < 0)
        return true;
    if (m_error.GetCode() < 0) {
        m_error.SetCode(eOutOfDiskSpace);
        AppendFileErrorText();
    }
    return false;
}

void ZuMoxWriterMox6::AppendFileErrorText()
{
    m_statusText += m_file->GetErrorText();
    m_statusText += "\n";
}

void ZuMoxWriterMox6::PrepareScene(ZuMoxSceneContainer* scene)
{
    m_madeDeformers.Clear();
    if (!scene)
        return;
    scene->ConnectLayerMaterials();
    scene->ConnectLayerTextures();
    scene->CreateMediaVideos();
    ZuSortedPairArray before;
    for (int i = 0; i < scene->GetDeformerCount(0); ++i)
        before.Add(reinterpret_cast<ZuSortedPairKey>(scene->GetDeformer(i, 0)), nullptr);
    scene->BuildDeformersFromLinks();
    for (int i = 0; i < scene->GetDeformerCount(0); ++i) {
        ZuMoxDeformer* deformer = scene->GetDeformer(i, 0);
        int at = -1;
        before.Find(reinterpret_cast<ZuSortedPairKey>(deformer), &at);
        if (deformer && at < 0)
            m_madeDeformers.AddDoubling(deformer);
    }
}

void ZuMoxWriterMox6::RemoveMadeDeformers(ZuMoxSceneContainer* scene)
{
    if (!scene) {
        m_madeDeformers.Clear();
        return;
    }
    // Clusters before the skins that hold them.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < m_madeDeformers.GetCount(); ++i) {
            ZuMoxDeformer* deformer = m_madeDeformers[i];
            if (!deformer || (deformer->GetDeformerType() == ZuMoxDeformer::eCluster) != (pass == 0))
                continue;
            scene->RemoveDeformer(deformer);
            if (m_manager)
                m_manager->DestroyRegisteredObject(deformer);
            m_madeDeformers[i] = nullptr;
        }
    m_madeDeformers.Clear();
}

void ZuMoxWriterMox6::WriteSectionComments(const char* title)
{
    m_file->WriteComment("");
    m_file->WriteComment(title);
    m_file->WriteComment(kDashes);
    m_file->WriteComment("");
}

void ZuMoxWriterMox6::BeginObjectBlock(const char* kind, const char* fullName, const char* typeName)
{
    m_file->BeginField(kind);
    m_file->WriteValueString(fullName ? fullName : "");
    m_file->WriteValueString(typeName ? typeName : "");
    m_file->OpenFieldBlock();
}

void ZuMoxWriterMox6::EndObjectBlock()
{
    m_file->CloseFieldBlock();
    m_file->EndField();
}

void ZuMoxWriterMox6::Notify(const char* text)
{
    if (m_exporter)
        m_exporter->Notify(0, text, nullptr, 0.0f);
}

void ZuMoxWriterMox6::NotifyProgress()
{
    if (!m_exporter)
        return;
    // In double: counter x 100 overflows an int long before the counter does.
    double percent = m_modelTotal > 0 ? static_cast<double>(m_modelCounter) * 100.0 / m_modelTotal : 0.0;
    m_exporter->Notify(0, nullptr, nullptr, static_cast<float>(percent));
}

}  // namespace moxsdk_2005_08_beta1
