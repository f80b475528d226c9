// The frame of the version 6 writer: its file's life, the write driver with
// the options, the scene preparation, the section order and the mapping of
// field-file failures to the writer's codes.
#include "writers/ZuMoxWriterMox6.h"

#include "geometry/ZuMoxDeformer.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxExporter.h"
#include "io/ZuStreamOptionsMox.h"
#include "objects/IProgress.h"
#include "objects/ZuProgress.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr int kFileVersion = 6000;
const char* const kDashes = "------------------------------------------------------------------";

}  // namespace

ZuMoxWriterMox6::ZuMoxWriterMox6(ZuMoxSdkManager* manager, ZuMoxExporter* exporter)
    : ZuMoxWriterMoxFrame(manager, exporter, kFileVersion, false)
{
}

ZuMoxWriterMox6::~ZuMoxWriterMox6() = default;

// Prepares the scene, writes the sections in fixed order (definitions, objects, relations,
// connections, takes, version 5 settings) and then undoes the preparation. As ok stops later
// sections after a failure but nothing returns early, the cleanup always runs.
bool ZuMoxWriterMox6::Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options, IMoxObject* file)
{
    m_error.Clear();
    ZuStreamOptionsMox* local = ZuStreamOptionsMox::Create();
    IProgress* progress = ZuProgress::GetDefault();
    if (progress)
        progress->Begin();

    bool write = ChooseOptions(options, local) != nullptr;
    if (write)
        write = ChooseFile(file) && AcceptNames(scene);
    if (write && progress)
        progress->SetItemCount(1 + SelectedTakeCount(*m_options));

    // Adds objects to the scene, so it comes before the first section. It runs even if write is
    // false, which is why the cleanup below does not depend on write either.
    PrepareScene(scene);
    if (write && scene) {
        m_content = scene->GetSceneContent();
        NotePasswordInAscii();
        bool ok = true;
        WriteDefinitions(scene);
        ok = CheckFile();
        if (ok) {
            WriteObjects(scene);
            ok = CheckFile();
        }
        // Readers look for the identifier at the top level only.
        if (ok && !m_handedFile && m_file->IsBinary() && HasPassword() && !m_file->WriteNodeId(m_options->mPassword)) {
            ok = CheckFile();
            // A sound file that refused the identifier raises no error of its own, so one is set
            // here; otherwise the write would count as a success.
            if (ok) {
                m_error.SetCode(eUnidentifiedError);
                ok = false;
            }
        }
        if (ok) {
            WriteRelations(scene);
            ok = CheckFile();
        }
        if (ok) {
            WriteConnections(scene);
            ok = CheckFile();
        }
        if (ok) {
            WriteTakes(scene);
            ok = CheckFile();
        }
        if (ok && m_options->GetOption(eMoxOptionGlobalSettings)) {
            WriteVersion5(scene);
            CheckFile();
            // Called whatever the check before it found, so that what WriteVersion5 began is ended
            // in either case.
            CloseVersion5();
        }
        m_content = nullptr;
    }
    RestoreVideoNames();
    m_conversion.Remove();
    RemoveMadeDeformers(scene);
    // An own file is finished and closed even when a section failed; a handed one is left at its
    // current position.
    if (write && !m_handedFile) {
        m_file->FinishSection();
        WriteSummary(scene, 0);
        CloseWrittenFile();
    }
    EndFileChoice();
    m_options = nullptr;
    if (progress) {
        progress->Done();
        progress->End();
    }
    if (local)
        local->Destroy();
    return m_error.GetCode() < 0;
}

void ZuMoxWriterMox6::PrepareScene(ZuMoxSceneContainer* scene)
{
    m_madeDeformers.Clear();
    if (!scene)
        return;
    scene->ConnectLayerMaterials();
    scene->ConnectLayerTextures();
    scene->CreateMediaVideos();
    // Serves as a set of the deformers present before the build. The values are all null, so only
    // the index from Find tells whether a deformer was there.
    ZuSortedPairArray before;
    for (int i = 0; i < scene->GetDeformerCount(0); ++i)
        before.Add(reinterpret_cast<ZuSortedPairKey>(scene->GetDeformer(i, 0)), nullptr);
    scene->BuildDeformersFromLinks();
    for (int i = 0; i < scene->GetDeformerCount(0); ++i) {
        ZuMoxDeformer* deformer = scene->GetDeformer(i, 0);
        int at = -1;
        before.Find(reinterpret_cast<ZuSortedPairKey>(deformer), &at);
        // With two deformers before the build and five after it, the three new ones are noted, and
        // only those are removed after writing.
        if (deformer && at < 0)
            m_madeDeformers.AddDoubling(deformer);
    }
}

// Takes out the deformers PrepareScene noted, leaving the scene's own ones alone. Without a scene
// only the list is dropped.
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
            // Pass 0 lets only clusters through, pass 1 only the other types.
            if (!deformer || (deformer->GetDeformerType() == ZuMoxDeformer::eCluster) != (pass == 0))
                continue;
            // Taken out of the scene before it is destroyed, so the scene does not keep a pointer
            // to a dead object.
            scene->RemoveDeformer(deformer);
            if (m_manager)
                m_manager->DestroyRegisteredObject(deformer);
            // The second pass goes over the same list and would otherwise ask a destroyed cluster
            // for its type.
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

// Null names are written as empty strings, so the type name stays the second value whatever the
// first one is. The block stays open until EndObjectBlock.
void ZuMoxWriterMox6::BeginObjectBlock(const char* kind, const char* fullName, const char* typeName)
{
    m_file->BeginField(kind);
    m_file->WriteValueString(fullName ? fullName : "");
    m_file->WriteValueString(typeName ? typeName : "");
    m_file->OpenFieldBlock();
}

// The block has to be closed before the field that BeginObjectBlock began.
void ZuMoxWriterMox6::EndObjectBlock()
{
    m_file->CloseFieldBlock();
    m_file->EndField();
}

}  // namespace moxsdk_2005_08_beta1
