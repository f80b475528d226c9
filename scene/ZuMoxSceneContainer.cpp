#include "scene/ZuMoxSceneContainer.h"

#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxGlobalCameraSettings.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSdkManager.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

const char* const kErrorTexts[ZuMoxSceneContainer::eErrorCount] = {"Take error."};

} // namespace

ZuMoxSceneContainer::ZuMoxSceneContainer(ZuMoxSdkManager* manager)
    : m_manager(manager), m_content(nullptr), m_cameraSwitcherNode(nullptr), m_poses(16), m_lightSettings(nullptr),
      m_cameraSettings(nullptr), m_timeSettings(nullptr), m_error(kErrorTexts, eErrorCount)
{
    m_content = new (std::nothrow) ZuMoxSceneContent(manager);
    m_cameraSwitcherNode = manager ? manager->CreateNode("Camera Switcher") : nullptr;
    if (m_cameraSwitcherNode) {
        m_cameraSwitcherNode->SetVisibility(false);
        m_cameraSwitcherNode->SetShadingMode(1);
        m_cameraSwitcherNode->SetNodeAttribute(manager->CreateCameraSwitcher());
    }
    m_lightSettings = new (std::nothrow) ZuMoxGlobalLightSettings();
    m_cameraSettings = new (std::nothrow) ZuMoxGlobalCameraSettings(manager, this);
    m_timeSettings = new (std::nothrow) ZuMoxGlobalTimeSettings();
}

ZuMoxSceneContainer::~ZuMoxSceneContainer()
{
    if (m_content) {
        m_content->ClearContent();
        delete m_content;
    }
    if (m_cameraSwitcherNode && m_manager)
        m_manager->DestroyNode(m_cameraSwitcherNode, true);
    m_poses.Clear();
    delete m_lightSettings;
    delete m_cameraSettings;
    delete m_timeSettings;
}

ZuMoxNode* ZuMoxSceneContainer::GetRootNode() const
{
    return m_content ? m_content->GetRootNode() : nullptr;
}

bool ZuMoxSceneContainer::SetCameraSwitcherNode(ZuMoxNode* node)
{
    if (!node)
        return false;
    if (node == m_cameraSwitcherNode)
        return true;
    for (ZuMoxNode* above = node->GetParent(); above; above = above->GetParent())
        if (above == m_cameraSwitcherNode) {
            node->GetParent()->RemoveChild(node);
            break;
        }
    if (m_cameraSwitcherNode && m_manager)
        m_manager->DestroyNode(m_cameraSwitcherNode, true);
    m_cameraSwitcherNode = node;
    return true;
}

void ZuMoxSceneContainer::Clear()
{
    ZuMoxNode* switcher = m_cameraSwitcherNode;
    if (switcher && switcher->GetParent())
        switcher->GetParent()->RemoveChild(switcher);
    ZuMoxNode* root = GetRootNode();
    if (root && m_manager) {
        for (int count = root->GetChildCount(); count > 0; --count) {
            ZuMoxNode* child = root->GetChild(count - 1);
            root->RemoveChild(child);
            m_manager->DestroyNode(child, true);
            if (root->GetChildCount() >= count)
                break;
        }
    }
    for (ZuMoxNode* node : {root, switcher}) {
        if (!node)
            continue;
        // A refused removal must not spin.
        for (int count = node->GetTakeNodeCount(); count > 1 && node->RemoveTakeNode(count - 1); --count) {
        }
    }
    if (switcher) {
        switcher->SetName("Camera Switcher");
        switcher->SetVisibility(false);
        switcher->SetShadingMode(1);
        if (ZuMoxCameraSwitcher* attribute = switcher->GetCameraSwitcher())
            attribute->SetDefaultCameraIndex(0);
    }
    m_poses.Clear();
    if (m_lightSettings)
        m_lightSettings->Reset();
    if (m_cameraSettings)
        m_cameraSettings->Reset();
    if (m_timeSettings)
        m_timeSettings->Reset();
}

ZuMoxPose* ZuMoxSceneContainer::GetPose(int index) const
{
    return m_poses.IsValidIndex(index) ? m_poses[index] : nullptr;
}

bool ZuMoxSceneContainer::AddPose(ZuMoxPose* pose)
{
    return pose && m_poses.Find(pose) < 0 && m_poses.Add(pose) >= 0;
}

bool ZuMoxSceneContainer::RemovePose(ZuMoxPose* pose)
{
    return m_poses.Remove(pose);
}

bool ZuMoxSceneContainer::RemovePoseAt(int index)
{
    if (!m_poses.IsValidIndex(index))
        return false;
    m_poses.RemoveAt(index);
    return true;
}

} // namespace moxsdk_2005_08_beta1
