/*
 * Builds the plug-in's scene objects and keeps two things consistent for them: their names and the
 * link from host nodes back to scene nodes. The factory overrides answer null instead of a
 * half-made node, material or texture, and the Create functions cast what the base class returns
 * to the plug-in's own types. Renaming runs over finished lists with a strategy that is installed
 * just for that call. Nodes report each change of host node to HostNodeChanged, whose sorted lists
 * FindNodeByHostNode reads.
 */
#include "plugin/MoxMaxMoxSdkManager.h"

#include "base/ZuObjectName.h"
#include "plugin/MoxMaxMaterial.h"
#include "plugin/MoxMaxMesh.h"
#include "plugin/MoxMaxNode.h"
#include "plugin/MoxMaxTexture.h"
#include "plugin/ZuMoxPluginRenamingStrategy.h"
#include "scene/ZuMoxPose.h"

#include <algorithm>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Null when memory ran out; the constructor passes that null on to the setter as it is.
MoxMaxRenamingStrategy* NewSlotStrategy(int direction)
{
    MoxMaxRenamingStrategy* strategy = new (std::nothrow) MoxMaxRenamingStrategy(direction, false);
    if (strategy)
        strategy->SetTypePrefixed(true);
    return strategy;
}

// The object's name without prefix through the strategy, both names put
// back behind the prefix.
void RenameObject(ZuMoxObject* object, ZuRenamingStrategy* strategy)
{
    // The strategy sees the bare name, so a prefix takes no part in its decision. With prefix
    // "P::" and a bare name "Box" that becomes "Box1", the object ends with the current name
    // "P::Box1".
    ZuObjectName record(object->GetNameWithoutPrefix());
    strategy->Rename(record);
    ZuString prefix = object->GetNamePrefix();
    object->SetInitialName((prefix + record.GetInitialName()).Buffer());
    object->SetName((prefix + record.GetCurrentName()).Buffer());
}

// A new object whose property holder could not be made is none.
template <class T>
T* Complete(T* object)
{
    // Deleting here lets the factories report both failures, no object and no property holder, as
    // the same null.
    if (object && !object->GetPropertyHandler()) {
        delete object;
        return nullptr;
    }
    return object;
}

// Reads the current name before either setter runs, then writes that one string to both, so
// initial and current name agree afterwards.
void CommitName(ZuMoxObject* object)
{
    ZuString name = object->GetNamePrefix() + object->GetNameWithoutPrefix();
    object->SetInitialName(name.Buffer());
    object->SetName(name.Buffer());
}

}  // namespace

MoxMaxMoxSdkManager::MoxMaxMoxSdkManager(int direction) : m_direction(direction)
{
    SetMaterialRenamingStrategy(NewSlotStrategy(direction));
    SetTextureRenamingStrategy(NewSlotStrategy(direction));
}

// The objects must go here and not in the base destructor: each node that holds a host node calls
// HostNodeChanged as it dies, and m_hostNodes is already destroyed by the time the base destructor
// runs.
MoxMaxMoxSdkManager::~MoxMaxMoxSdkManager()
{
    // The nodes leave the host-node index as they go.
    DestroyAllObjects();
}

ZuMoxNode* MoxMaxMoxSdkManager::NewNode(const char* fullName)
{
    return Complete(new (std::nothrow) MoxMaxNode(this, fullName));
}

ZuMoxMesh* MoxMaxMoxSdkManager::NewMesh()
{
    return new (std::nothrow) MoxMaxMesh(this);
}

ZuMoxMaterial* MoxMaxMoxSdkManager::NewMaterial(const char* fullName)
{
    return Complete(new (std::nothrow) MoxMaxMaterial(this, fullName));
}

ZuMoxTexture* MoxMaxMoxSdkManager::NewTexture(const char* fullName)
{
    return Complete(new (std::nothrow) MoxMaxTexture(this, fullName));
}

ZuMoxNode* MoxMaxMoxSdkManager::FindNode(const char* name, int occurrence)
{
    return ZuMoxSdkManager::FindNode(name, occurrence);
}

MoxMaxNode* MoxMaxMoxSdkManager::CreateNodeForHost(const char* name, HostNode* hostNode)
{
    // The cast relies on CreateNode getting its node from NewNode, which makes nothing but
    // MoxMaxNode. The same holds for the three casts below and their factories.
    MoxMaxNode* node = static_cast<MoxMaxNode*>(CreateNode(name));
    if (node)
        node->SetHostNode(hostNode);
    return node;
}

MoxMaxMesh* MoxMaxMoxSdkManager::CreateMoxMaxMesh()
{
    return static_cast<MoxMaxMesh*>(CreateMesh());
}

MoxMaxMaterial* MoxMaxMoxSdkManager::CreateMoxMaxMaterial(const char* name)
{
    return static_cast<MoxMaxMaterial*>(CreateMaterial(name));
}

MoxMaxTexture* MoxMaxMoxSdkManager::CreateMoxMaxTexture(const char* name)
{
    return static_cast<MoxMaxTexture*>(CreateTexture(name));
}

// Kind 0 is nodes, 1 materials and any other value textures. Whatever the kind, the names pass
// through the node strategy, so ApplyRenamingStrategy must have set it first.
void MoxMaxMoxSdkManager::RenameList(int kind)
{
    ZuRenamingStrategy* strategy = GetNodeRenamingStrategy();
    int count = kind == 0 ? GetNodeCount() : kind == 1 ? GetMaterialCount() : GetTextureCount();
    for (int i = 0; i < count; ++i) {
        ZuMoxObject* object = kind == 0   ? static_cast<ZuMoxObject*>(GetNode(i))
                              : kind == 1 ? static_cast<ZuMoxObject*>(GetMaterial(i))
                                          : static_cast<ZuMoxObject*>(GetTexture(i));
        RenameObject(object, strategy);
    }
}

// Entries refer to nodes by name, so they go through the same strategy as the nodes. Just the new
// current name is stored, without a prefix.
void MoxMaxMoxSdkManager::RenamePoseEntries()
{
    ZuRenamingStrategy* strategy = GetNodeRenamingStrategy();
    for (int p = 0; p < GetPoseCount(); ++p) {
        ZuMoxPose* pose = GetPose(p);
        for (int e = 0; e < pose->GetCount(); ++e) {
            ZuObjectName record(StripObjectNamePrefix(pose->GetNodeName(e).Buffer()));
            strategy->Rename(record);
            pose->SetNodeName(e, record.GetCurrentName());
        }
    }
}

void MoxMaxMoxSdkManager::ApplyRenamingStrategy()
{
    // Without memory for the strategy the names stay as they are.
    MoxMaxRenamingStrategy* strategy = new (std::nothrow) MoxMaxRenamingStrategy(m_direction, false);
    if (!strategy)
        return;
    SetNodeRenamingStrategy(strategy);
    if (m_direction == eEncode) {
        // The second pass starts from the names the first one wrote, so duplicates are looked for
        // after the case clashes have been changed.
        strategy->SetMode(ZuMoxPluginRenamingStrategy::eCaseClashes);
        RenameList(0);
        strategy->SetMode(ZuMoxPluginRenamingStrategy::eExactDuplicates);
        RenameList(0);
    } else {
        // One strategy object serves the four steps, nodes first and pose entries last.
        RenameList(0);
        RenameList(1);
        RenameList(2);
        RenamePoseEntries();
    }
    // The node strategy is taken out again, so it is in force just for the renaming above.
    SetNodeRenamingStrategy(nullptr);
}

void MoxMaxMoxSdkManager::CommitObjectNames()
{
    for (int i = 0; i < GetNodeCount(); ++i)
        CommitName(GetNode(i));
    for (int i = 0; i < GetMaterialCount(); ++i)
        CommitName(GetMaterial(i));
    for (int i = 0; i < GetTextureCount(); ++i)
        CommitName(GetTexture(i));
    for (int p = 0; p < GetPoseCount(); ++p) {
        ZuMoxPose* pose = GetPose(p);
        for (int e = 0; e < pose->GetCount(); ++e)
            pose->SetNodeName(e, StripObjectNamePrefix(pose->GetNodeName(e).Buffer()).Buffer());
    }
}

MoxMaxNode* MoxMaxMoxSdkManager::FindNodeByHostNode(HostNode* hostNode) const
{
    // Null is answered before the lookup, since it stands for a node without a host side and is
    // not a key of the index.
    if (!hostNode)
        return nullptr;
    auto holders = m_hostNodes.find(hostNode);
    return holders == m_hostNodes.end() || holders->second.empty() ? nullptr : holders->second.front();
}

// Moves a node from the list of its old host node to that of its new one; null on either side
// skips that half. If nodes with sequences 3 and 7 hold a host node and 5 joins, the list becomes
// 3, 5, 7 and lookups still answer 3; once 3 leaves they answer 5.
void MoxMaxMoxSdkManager::HostNodeChanged(MoxMaxNode* node, HostNode* previous, HostNode* current)
{
    // Sequence numbers are handed out rising, so they give a strict order that does not depend on
    // addresses. Changing one while the node is listed would break the binary searches.
    auto bySequence = [](const MoxMaxNode* a, const MoxMaxNode* b) { return a->GetSequence() < b->GetSequence(); };
    if (previous) {
        auto holders = m_hostNodes.find(previous);
        if (holders != m_hostNodes.end()) {
            std::vector<MoxMaxNode*>& list = holders->second;
            auto at = std::lower_bound(list.begin(), list.end(), node, bySequence);
            // The search gives a position even for a node that is not listed, so the match is
            // checked before erasing.
            if (at != list.end() && *at == node)
                list.erase(at);
            // Dropping the empty list keeps host nodes that nobody holds out of the index. The
            // list reference is dead after this.
            if (list.empty())
                m_hostNodes.erase(holders);
        }
    }
    if (current) {
        std::vector<MoxMaxNode*>& list = m_hostNodes[current];
        list.insert(std::lower_bound(list.begin(), list.end(), node, bySequence), node);
    }
}

}  // namespace moxsdk_2005_08_beta1
