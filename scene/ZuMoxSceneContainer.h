#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuError.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxGlobalCameraSettings;
class ZuMoxGlobalLightSettings;
class ZuMoxGlobalTimeSettings;
class ZuMoxNode;
class ZuMoxPose;
class ZuMoxSceneContent;
class ZuMoxSceneInfo;
class ZuMoxSdkManager;

// A scene: its content with the root node, a camera-switcher node that
// belongs to no list of the content and is no child of the root, and the
// light, camera and time settings. The scene owns its content and settings
// and destroys the switcher node through the manager, as the camera
// settings do their viewers; it lists poses it does not own.
class ZuMoxSceneContainer
{
public:
    enum EError : int
    {
        eTakeError = 0,
        eErrorCount = 1,
    };

    explicit ZuMoxSceneContainer(ZuMoxSdkManager* manager);
    ~ZuMoxSceneContainer();
    ZuMoxSceneContainer(const ZuMoxSceneContainer&) = delete;
    ZuMoxSceneContainer& operator=(const ZuMoxSceneContainer&) = delete;

    ZuMoxSdkManager* GetManager() const { return m_manager; }
    ZuMoxNode* GetRootNode() const;
    ZuMoxSceneContent* GetSceneContent() const { return m_content; }
    // Model::Camera Switcher: invisible, shading mode 1, with its switcher.
    ZuMoxNode* GetCameraSwitcherNode() const { return m_cameraSwitcherNode; }
    // Null only when memory ran out as the scene was made.
    ZuMoxGlobalLightSettings* GetGlobalLightSettings() const { return m_lightSettings; }
    ZuMoxGlobalCameraSettings* GetGlobalCameraSettings() const { return m_cameraSettings; }
    ZuMoxGlobalTimeSettings* GetGlobalTimeSettings() const { return m_timeSettings; }
    // The scene's document information; the manager owns it, and one set
    // before is neither destroyed nor copied.
    ZuMoxSceneInfo* GetSceneInfo() const { return m_sceneInfo; }
    void SetSceneInfo(ZuMoxSceneInfo* sceneInfo) { m_sceneInfo = sceneInfo; }
    // Destroys the switcher node held until now, with its children, and
    // keeps the node instead. The node held already changes nothing, and
    // null is refused (false); a node below the old one leaves it first.
    bool SetCameraSwitcherNode(ZuMoxNode* node);

    // Back to a new scene's tree: the root alone with its take 0, the
    // switcher node renamed, hidden and reset to camera index 0 and take 0,
    // no poses, the settings reset. A switcher node a file placed in the
    // tree leaves it first.
    void Clear();

    int GetPoseCount() const { return m_poses.GetCount(); }
    // Null outside 0 to count - 1.
    ZuMoxPose* GetPose(int index) const;
    // False for null and for a pose listed already.
    bool AddPose(ZuMoxPose* pose);
    bool RemovePose(ZuMoxPose* pose);
    bool RemovePoseAt(int index);

    ZuError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetCode(); }
    const char* GetLastErrorString() const { return m_error.GetText(); }

private:
    ZuMoxSdkManager* m_manager;
    ZuMoxSceneContent* m_content;
    ZuMoxNode* m_cameraSwitcherNode;
    ZuArrayTemplate<ZuMoxPose*> m_poses;
    ZuMoxGlobalLightSettings* m_lightSettings;
    ZuMoxGlobalCameraSettings* m_cameraSettings;
    ZuMoxGlobalTimeSettings* m_timeSettings;
    ZuError m_error;
    ZuMoxSceneInfo* m_sceneInfo = nullptr;
};

} // namespace moxsdk_2005_08_beta1
