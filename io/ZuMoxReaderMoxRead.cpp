/*
 * Runs a whole scene read as a fixed chain of steps. Read checks the options, file and scene,
 * swaps in a handed file object if there is one, lets ReadSections fill the scene, then puts the
 * reader's own state back. The steps share m_file, m_options and m_error, which hold their values
 * for the length of one read. ReadSections goes from definitions to objects, hierarchy, shared
 * resources, settings, connections and takes, each step relying on what earlier ones put in the
 * scene. A false result stops the later steps but not the cleanup.
 */
#include <new>

#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "objects/IProgress.h"
#include "objects/ZuProgress.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxTakeInfo.h"

namespace moxsdk_2005_08_beta1 {

bool ZuMoxReaderMox::Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options)
{
    return Read(scene, options, nullptr);
}

// Faults are carried in ok instead of returning at once, so the end of the method runs on every
// path: m_file restored, definitions deleted, progress closed and the name map handed back.
bool ZuMoxReaderMox::Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options, IMoxObject* fileObject)
{
    bool ok = true;
    m_options = nullptr;
    // What an earlier call reported (a wrong password) is not this read's.
    m_error.Clear();
    ForgetDamage();
    IProgress* progress = ZuProgress::GetDefault();
    if (progress)
        progress->Begin();
    if (!options || !options->IsA(ZuStreamOptionsMox::ClassId())) {
        m_error.SetCode(eStreamOptionsNotSet);
        ok = false;
    } else
        m_options = static_cast<ZuStreamOptionsMox*>(options);

    // A nested read resolves only the names it registers itself.
    IMoxObject* own = m_file;
    ZuNameMap nestedNames(20);
    nestedNames.SetExact(true);
    ZuNameMap* givenNames = nullptr;
    if (fileObject) {
        m_file = fileObject;
        // From here the file object works with a map that lives on this stack frame. It must get
        // its own map back before the method returns.
        givenNames = fileObject->ExchangeNameMap(&nestedNames);
    } else if (!m_file) {
        m_error.SetCode(eFileNotOpened);
        ok = false;
    }
    if (!scene) {
        m_error.SetCode(eUnidentifiedError);
        ok = false;
    }

    // One item, plus one for each selected take: three takes with two selected give 3. With ok
    // false m_options may be null, so the list is not touched.
    int items = 1;
    if (ok)
        for (int i = 0; i < m_options->mTakeInfo.GetCount(); ++i)
            if (m_options->mTakeInfo[i] && m_options->mTakeInfo[i]->mSelect)
                ++items;
    if (progress)
        progress->SetItemCount(items);

    ZuArrayTemplate<DefinitionEntry*> definitions(16);
    // Called with ok false as well, since the scene and the maps are cleared even for a read that
    // cannot go on.
    ok = ReadSections(scene, ok, fileObject != nullptr, definitions);

    // Restored before the write-back below, which must work on the reader's own file.
    m_file = own;
    DeleteDefinitions(definitions);
    // A read that failed or mended damage leaves the file as it was.
    if (!fileObject && m_missingSummary && m_file && ok && m_error.GetCode() < 0) {
        // WriteSummary takes its values from m_options, so the kept copy stands in for the
        // caller's options.
        m_options = m_missingSummary;
        WriteBack(false);
    }
    if (!fileObject)
        DropMissingSummary();
    m_options = nullptr;
    if (progress) {
        progress->Done();
        progress->End();
    }
    if (fileObject) {
        fileObject->ExchangeNameMap(givenNames);
        nestedNames.Clear();
    }
    return ok;
}

bool ZuMoxReaderMox::ReadSections(ZuMoxSceneContainer* scene, bool ok, bool nested,
                                  ZuArrayTemplate<DefinitionEntry*>& definitions)
{
    if (ok && m_file->GetCurrentSection() < 0) {
        ok = OpenSectionZero();
        if (ok)
            ProbeLayout(false);
    } else if (m_file && !nested)
        m_file->ResetFieldBlock();
    // Every read, nested ones too: a file object handed in is no way around it.
    if (ok && !CheckPassword(m_options->mPassword)) {
        m_error.SetCode(eWrongPassword);
        ok = false;
    }

    // Cleared whatever ok says: after a wrong password the scene is empty, not left as it was.
    if (scene)
        scene->Clear();
    ClearMaps();
    // The names of an earlier read of this file name objects the scene's
    // clearing destroyed.
    if (m_file && !nested)
        m_file->ClearNames();
    if (!m_file || !scene)
        return false;
    bool oldLayout = m_file->IsOldLayout();

    // The entries gathered here serve ReadObjects in the newer layout. They stay the property of
    // Read, which deletes them after a failure too.
    if (ok)
        ok = ReadDefinitions(scene, definitions);
    if (ok) {
        ReadSwitcher(scene);
        m_file->ResetFieldBlock();
        ok = oldLayout ? ReadModels(scene) : ReadObjects(scene, definitions);
        // Connections to "Model::Scene" reach the root.
        if (ZuMoxNode* root = scene->GetRootNode()) {
            if (m_file->FindObject("Model::Scene"))
                m_file->UnregisterObject("Model::Scene");
            m_file->RegisterObject("Model::Scene", root->GetPropertyHandler());
            // A node of the file named Scene holds the name's handle: the
            // root takes it over, or no connection to the root would resolve.
            if (HdlZuObject* handle = m_file->RegisterHandle("Model::Scene", root->GetPropertyHandler()))
                *handle = HdlZuObject(root->GetPropertyHandler());
        }
    }
    if (ok)
        ok = ReadHierarchy(scene->GetRootNode());
    if (!oldLayout)
        InstallCameraSwitchers(scene);
    // The cameras met so far know their background by name only. The objects have to be read
    // first, or there would be no texture to match.
    if (ok)
        ok = ResolveCameraBackgrounds(scene);
    if (ok) {
        MergeTextures(scene);
        MergeMaterials(scene);
        if (m_options->GetOption(eMoxOptionTextures))
            ReadMedia(scene, "");
        if (m_options->GetOption(eMoxOptionGobos))
            ReadGoboManager(scene);
        if (m_options->GetOption(eMoxOptionCharacters) && oldLayout)
            ReadCharacters(scene);
        ReadSceneGenericPersistence(scene);
        if (m_options->GetOption(eMoxOptionGlobalSettings))
            ReadGlobalSettings(scene);
        if (!oldLayout)
            ReadConnections(scene);
        if (m_options->GetOption(eMoxOptionAnimation) && m_options->mTakeInfo.GetCount() > 0)
            ok = ReadTakes(scene);
    }
    if (ok) {
        // Left until the takes are in, and skipped if reading them failed.
        if (!oldLayout)
            ConvertConnections(scene);
        FixCameraSwitcherIndexes(scene);
    }
    return ok;
}

void ZuMoxReaderMox::ReadGlobalSettings(ZuMoxSceneContainer* scene)
{
    // The old layout has these settings directly in the current block. The newer one wraps them in
    // a "Version5" block that has to be entered and left around the same light reader.
    if (m_file->IsOldLayout()) {
        ReadLightSettings(scene);
        ReadVersion5Settings(scene);
        return;
    }
    if (!m_file->FindField("Version5"))
        return;
    if (EnterBlock()) {
        ReadLightSettings(scene);
        ReadTimeSettings(scene);
        ReadRendererSetting(scene);
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
}

void ZuMoxReaderMox::ReadLightSettings(ZuMoxSceneContainer* scene)
{
    // Comes first, because the three readers below leave settings alone when their field is
    // absent; values of an earlier read would otherwise stay.
    ResetGlobalLightSettings(scene);
    ReadAmbientRenderSettings(scene);
    ReadFogOptions(scene);
    ReadShadowPlanes(scene);
}

}  // namespace moxsdk_2005_08_beta1
