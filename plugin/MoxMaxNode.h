#pragma once

#include "base/ZugeTVector.h"
#include "scene/ZuMoxNode.h"

#include <cstdint>

class HostNode;
class ImportNodeHandle;
struct BipedStructure;

namespace moxsdk_2005_08_beta1 {

class MoxMaxMoxSdkManager;

// A scene node that carries the host node made or matched for it, so that
// every pass finds the host side of a node in one step. Host objects belong
// to the host; only an owned Biped record goes with the node.
class MoxMaxNode : public ZuMoxNode
{
public:
    MoxMaxNode(MoxMaxMoxSdkManager* manager, const char* name);
    ~MoxMaxNode() override;

    HostNode* GetHostNode() const { return m_hostNode; }
    // The previous host node.
    HostNode* SetHostNode(HostNode* node);
    ImportNodeHandle* GetImportNode() const { return m_importNode; }
    bool HasImportNode() const { return m_importNode != nullptr; }
    // The previous handle; the host node becomes the handle's node (a null
    // handle leaves it).
    ImportNodeHandle* SetImportNode(ImportNodeHandle* handle);

    // The node's surface was triangulated before its host mesh was built.
    bool IsConvertedSurface() const { return m_convertedSurface; }
    void SetConvertedSurface(bool converted) { m_convertedSurface = converted; }

    const ZugeTVector& GetCameraUpVector() const { return m_cameraUp; }
    void SetCameraUpVector(const ZugeTVector& up) { m_cameraUp = up; }

    // A different record frees the stored one when the node owns it.
    void SetBipedRecord(BipedStructure* record, bool owned);
    BipedStructure* GetBipedRecord() const { return m_bipedRecord; }
    bool OwnsBipedRecord() const { return m_ownsBipedRecord; }
    void SetBipedDriven(bool driven) { m_bipedDriven = driven; }
    bool IsBipedDriven() const { return m_bipedDriven; }

    // Creation order within the manager, for its host-node index.
    std::uint64_t GetSequence() const { return m_sequence; }

private:
    MoxMaxMoxSdkManager* m_owner;
    std::uint64_t m_sequence;
    ImportNodeHandle* m_importNode = nullptr;
    HostNode* m_hostNode = nullptr;
    bool m_convertedSurface = false;
    ZugeTVector m_cameraUp;
    BipedStructure* m_bipedRecord = nullptr;
    bool m_ownsBipedRecord = false;
    bool m_bipedDriven = false;
};

}  // namespace moxsdk_2005_08_beta1
