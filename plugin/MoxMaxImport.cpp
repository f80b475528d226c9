/*
 * Answers the host's questions about the importer and maps the names of the host's present nodes
 * to those nodes. MirrorHostScene drives the mapping: one walk copies the host tree into a
 * temporary encode-mode manager, that manager renames its nodes, and a second walk stores the new
 * names. The mirror lives only for that call, and AddHostNodeNames does nothing outside it.
 */
#include "plugin/MoxMaxImport.h"

#include "base/ZugeMatrixMath.h"
#include "platform/hostsdk/HostNode.h"
#include "plugin/MoxMaxHostWalk.h"
#include "plugin/MoxMaxModule.h"
#include "plugin/MoxMaxNode.h"
#include "scene/ZuMoxSceneContainer.h"

#include <new>
#include <utility>
#include <vector>

namespace moxsdk_2005_08_beta1 {

MoxMaxImport::MoxMaxImport()
{
    // The three matrices have no initializer in the class, so their getters would return
    // indeterminate values before a read without this.
    ZugeMatrixIdentity(m_yUpRotation);
    ZugeMatrixIdentity(m_unitScaleMatrix);
    ZugeMatrixIdentity(m_conversionMatrix);
    m_scene = m_manager.CreateSceneContainer();
}

MoxMaxImport::~MoxMaxImport() = default;

int MoxMaxImport::GetExtensionCount()
{
    return IsCharacterSolverPresent() ? 5 : 1;
}

const char* MoxMaxImport::GetExtension(int n)
{
    return GetImportExtension(n);
}

const char* MoxMaxImport::GetLongDescription()
{
    return "MOX Scene File";
}

const char* MoxMaxImport::GetShortDescription()
{
    return "Norel";
}

const char* MoxMaxImport::GetAuthorText()
{
    return "Norel";
}

const char* MoxMaxImport::GetLegalNotice()
{
    return "Copyright (c) Norel";
}

const char* MoxMaxImport::GetExtraText1()
{
    return "";
}

const char* MoxMaxImport::GetExtraText2()
{
    return "";
}

unsigned int MoxMaxImport::GetPluginVersion()
{
    return 400;
}

void MoxMaxImport::ShowAboutBox(WindowHandle) {}

// A host name enters whole, whatever its length and whatever "::" it
// holds: a cut one could match another node of the file.
void CollectHostNodes(HostNode* hostNode, MoxMaxMoxSdkManager* mirror)
{
    if (!hostNode || !mirror)
        return;
    WalkHostChildren(hostNode, [mirror](HostNode* child) {
        mirror->CreateNodeForHost((ZuString("Model::") + child->GetName()).Buffer(), child);
    });
}

void MoxMaxImport::AddHostNodeNames(HostNode* hostNode)
{
    if (!hostNode || !m_hostMirror)
        return;
    WalkHostChildren(hostNode, [this](HostNode* child) {
        if (MoxMaxNode* mirrored = m_hostMirror->FindNodeByHostNode(child))
            m_hostNames.Add(mirrored->GetNameWithoutPrefix().Buffer(), child);
        // Counts a child without a mirror node too, so the count can exceed the names entered.
        ++m_hostNodeCount;
    });
}

bool MoxMaxImport::MirrorHostScene(HostNode* hostRoot)
{
    m_hostMirror = new (std::nothrow) MoxMaxMoxSdkManager(MoxMaxMoxSdkManager::eEncode);
    if (!m_hostMirror)
        return false;
    // Cleared only once the mirror exists: a failed allocation leaves both maps as they were.
    m_createdNodes.Clear();
    m_hostNames.Clear();
    m_hostNames.SetExact(true);
    CollectHostNodes(hostRoot, m_hostMirror);
    // Must run between the two walks, since the second one reads the names this leaves.
    m_hostMirror->ApplyRenamingStrategy();
    AddHostNodeNames(hostRoot);
    m_manager.CommitObjectNames();
    // The map was given host nodes as its values, not mirror nodes, so these entries outlive the
    // mirror.
    delete m_hostMirror;
    m_hostMirror = nullptr;
    return true;
}

}  // namespace moxsdk_2005_08_beta1
