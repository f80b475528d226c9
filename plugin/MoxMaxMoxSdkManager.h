#pragma once

#include "scene/ZuMoxSdkManager.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class HostNode;

namespace moxsdk_2005_08_beta1 {

class MoxMaxMaterial;
class MoxMaxMesh;
class MoxMaxNode;
class MoxMaxTexture;

// The plug-in's library manager: its factories make the host-aware node,
// mesh, material and texture, and material and texture names pass through
// the plug-in's renaming strategy as they are created. The import object's
// manager decodes; the short-lived mirror of the host scene encodes.
class MoxMaxMoxSdkManager : public ZuMoxSdkManager
{
public:
    enum EDirection : int
    {
        eEncode = 0,
        eDecode = 1,
    };

    explicit MoxMaxMoxSdkManager(int direction);
    ~MoxMaxMoxSdkManager() override;

    ZuMoxNode* NewNode(const char* fullName) override;
    ZuMoxMesh* NewMesh() override;
    ZuMoxMaterial* NewMaterial(const char* fullName) override;
    ZuMoxTexture* NewTexture(const char* fullName) override;
    ZuMoxNode* FindNode(const char* name, int occurrence) override;

    int GetDirection() const { return m_direction; }

    // A node of the name carrying the host node; null when memory ran out.
    MoxMaxNode* CreateNodeForHost(const char* name, HostNode* hostNode);
    MoxMaxMesh* CreateMoxMaxMesh();
    MoxMaxMaterial* CreateMoxMaxMaterial(const char* name);
    MoxMaxTexture* CreateMoxMaxTexture(const char* name);

    // Encoding: case-only clashes of node names first, exact duplicates
    // second. Decoding: nodes, materials, textures and pose entries.
    void ApplyRenamingStrategy();
    // Every node, material and texture takes its current name as its
    // initial one; pose entries lose their prefixes.
    void CommitObjectNames();

    // The first node in creation order that holds the host node; null for
    // null.
    MoxMaxNode* FindNodeByHostNode(HostNode* hostNode) const;

    // The nodes keep the index up to date.
    std::uint64_t NextNodeSequence() { return ++m_nodeSequence; }
    void HostNodeChanged(MoxMaxNode* node, HostNode* previous, HostNode* current);

private:
    void RenameList(int kind);
    void RenamePoseEntries();

    int m_direction;
    std::uint64_t m_nodeSequence = 0;
    // Per host node its holders in creation order: almost always one.
    std::unordered_map<HostNode*, std::vector<MoxMaxNode*>> m_hostNodes;
};

}  // namespace moxsdk_2005_08_beta1
