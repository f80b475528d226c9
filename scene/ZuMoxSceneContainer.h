#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuError.h"
#include "base/ZuString.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxCharacter;
class ZuMoxCharacterPose;
class ZuMoxConstraint;
class ZuMoxConstraintAim;
class ZuMoxConstraintPosition;
class ZuMoxConstraintRotation;
class ZuMoxConstraintScale;
class ZuMoxConstraintSingleChainIK;
class ZuMoxControlSetPlug;
class ZuMoxDeformer;
class ZuMoxGenericNode;
class ZuMoxGlobalCameraSettings;
class ZuMoxGlobalLightSettings;
class ZuMoxGlobalTimeSettings;
class ZuMoxMaterial;
class ZuMoxNode;
class ZuMoxPose;
class ZuMoxSceneContent;
class ZuMoxSceneInfo;
class ZuMoxSdkManager;
class ZuMoxTakeInfo;
class ZuMoxTakeNodeContainer;
class ZuMoxTexture;

// A scene: its content with the root node, a camera-switcher node that
// belongs to no list of the content and is no child of the root, the
// control-set plugs and character poses it owns, the light, camera and
// time settings, the current take name and the take descriptions. It
// destroys the switcher node and the scene information through the
// manager, and the characters of its content with itself; it lists poses
// it does not own.
//
// The members that reach geometry are defined in that folder, those that
// reach characters, constraints, lights and character poses in rigging.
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
    // The scene's document information; the manager owns it, Clear and the
    // destructor destroy it through the manager, and one set before is
    // neither destroyed nor copied.
    ZuMoxSceneInfo* GetSceneInfo() const { return m_sceneInfo; }
    void SetSceneInfo(ZuMoxSceneInfo* sceneInfo) { m_sceneInfo = sceneInfo; }
    // Destroys the switcher node held until now, with its children, and
    // keeps the node instead. The node held already changes nothing, and
    // null is refused (false); a node below the old one leaves it first.
    bool SetCameraSwitcherNode(ZuMoxNode* node);

    // Back to a new scene: its characters destroyed, the root alone with
    // its take 0, the switcher node renamed, hidden and reset to camera
    // index 0 and take 0, no scene information, plugs, character poses,
    // poses or generic nodes, the settings reset, no current take name and
    // no take descriptions. Deformers and constraints stay. A switcher node
    // a file placed in the tree leaves it first.
    void Clear();

    // Generic nodes and other take-node containers of the content.
    int GetTakeNodeContainerCount() const;
    ZuMoxTakeNodeContainer* GetTakeNodeContainer(int index) const;
    // False for null; the node's content becomes this scene's.
    bool AddGenericNode(ZuMoxGenericNode* node);
    static bool RemoveGenericNode(ZuMoxGenericNode* node);
    // The content's materials (textures) in its order, replacing the array.
    void FillMaterialArray(ZuArrayTemplate<ZuMoxMaterial*>& materials) const;
    void FillTextureArray(ZuArrayTemplate<ZuMoxTexture*>& textures) const;

    // Deformers of the content: kind 0 any, 1 skins, 2 clusters. Adding and
    // removing go through the deformer's own content pointer.
    int GetDeformerCount(int kind = 0) const;
    ZuMoxDeformer* GetDeformer(int index, int kind = 0) const;
    ZuMoxDeformer* FindDeformer(const char* name) const;
    bool AddDeformer(ZuMoxDeformer* deformer);
    bool RemoveDeformer(ZuMoxDeformer* deformer);

    // Constraints and characters of the content. Adding goes through the
    // constraint's own content pointer, so that both agree; false for null.
    bool AddConstraint(ZuMoxConstraint* constraint);
    bool AddCharacter(ZuMoxCharacter* character);
    int GetConstraintCount() const;
    // Kinds 1 to 7, 7 the characters.
    int GetConstraintCountOfType(int kind) const;
    ZuMoxConstraint* GetConstraint(int index) const;
    ZuMoxConstraintPosition* GetPositionConstraint(int index) const;
    ZuMoxConstraintRotation* GetRotationConstraint(int index) const;
    ZuMoxConstraintScale* GetScaleConstraint(int index) const;
    ZuMoxConstraintSingleChainIK* GetSingleChainIKConstraint(int index) const;
    ZuMoxConstraintAim* GetAimConstraint(int index) const;
    ZuMoxCharacter* GetCharacterConstraint(int index) const;

    // Characters: made by the scene, in no list of the manager, named
    // Constraint::name. Create gives the new index, or -1 with nothing left
    // behind; Destroy does nothing outside 0 to count - 1.
    int GetCharacterCount() const;
    ZuMoxCharacter* GetCharacter(int index) const;
    int CreateCharacter(const char* name);
    void DestroyCharacter(int index);

    // Control-set plugs (ControlSetPlug::name) and character poses
    // (Pose::name), owned; as the characters.
    int GetControlSetPlugCount() const { return m_controlSetPlugs.GetCount(); }
    ZuMoxControlSetPlug* GetControlSetPlug(int index) const;
    int CreateControlSetPlug(const char* name);
    void DestroyControlSetPlug(int index);
    int GetCharacterPoseCount() const { return m_characterPoses.GetCount(); }
    ZuMoxCharacterPose* GetCharacterPose(int index) const;
    int CreateCharacterPose(const char* name);
    void DestroyCharacterPose(int index);

    int GetPoseCount() const { return m_poses.GetCount(); }
    // Null outside 0 to count - 1.
    ZuMoxPose* GetPose(int index) const;
    // False for null and for a pose listed already.
    bool AddPose(ZuMoxPose* pose);
    bool RemovePose(ZuMoxPose* pose);
    bool RemovePoseAt(int index);

    // Takes, over the switcher node, the content's nodes, textures and
    // materials; MakeTakeCurrent also over the take-node containers and
    // the deformers, constraints and characters. Every object is visited;
    // true when each succeeded, else the scene's error text names the take.
    const char* GetCurrentTakeName() const { return m_currentTakeName; }
    bool AddTakeToAll(const char* name);
    bool RemoveTakeFromAll(const char* name);
    // The name is the current take name from now on, whatever follows.
    bool MakeTakeCurrent(const char* name);
    // Every take name of the switcher node, nodes, textures, materials,
    // take-node containers and constraints once, in the order they first
    // appear. The strings are new; those in the array before are deleted.
    void FillTakeNameArray(ZuArrayTemplate<ZuString*>& names) const;
    bool HasTakeName(const char* name) const;
    // The first description of that name, or null.
    ZuMoxTakeInfo* GetTakeInfo(const char* name) const;
    int GetTakeInfoCount() const { return m_takeInfos.GetCount(); }
    // Null outside 0 to count - 1.
    ZuMoxTakeInfo* GetTakeInfoAt(int index) const;
    // Copied into the description of the same name, or appended as a copy;
    // false for a name no object has as a take.
    bool SetTakeInfo(const ZuMoxTakeInfo& info);

    // The two forms of skins: each cluster of a skin deformer connected to
    // a geometry node becomes a link of that geometry, keeping the control
    // points the geometry has (the count of indexes dropped is returned);
    // and each geometry's links become a skin with one cluster per linked bone.
    int BuildLinksFromClusters();
    void BuildDeformersFromLinks();
    // Every cluster, then every other deformer of the content.
    void DestroyDeformers();
    // The two forms of layer materials (textures): the direct arrays of
    // each geometry's layers connected to its node, and back.
    void ConnectLayerMaterials();
    void ConnectLayerTextures();
    void FillLayerMaterialsFromConnections();
    void FillLayerTexturesFromConnections();
    // A video for every texture and light gobo with a file name and none.
    void CreateMediaVideos();
    // Below the node: a skeleton node a file of the old model form marked,
    // with inherit type 2 under a parent that is no skeleton, gets type 1.
    void FixSkeletonInheritType(ZuMoxNode* node);

    ZuError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetCode(); }
    const char* GetLastErrorString() const { return m_error.GetText(); }

private:
    // The holders' owners of the content's object list, of deformers,
    // constraints and characters alike.
    void FillListedObjects(ZuArrayTemplate<ZuMoxTakeNodeContainer*>& objects) const;
    // Which objects a take operation reaches past the nodes and media.
    enum ETakeObjects
    {
        eMediaTakeObjects,
        eNamedTakeObjects,
        eEveryTakeObject,
    };
    template <class Visit>
    void ForEachTakeObject(ETakeObjects objects, Visit visit) const;
    // Runs the operation on each object; false, with the failure text and
    // the name as the error, when one failed.
    template <class Operation>
    bool FanOut(ETakeObjects objects, const char* failure, const char* name, Operation operation);
    // Each character of the content, the last first.
    void DestroyCharacters();
    void DeleteControlSetPlugs();
    void DeleteCharacterPoses();
    // Deformers and constraints that name the content forget it.
    void DetachListedObjects();
    void DestroyTakeNodeContainers();

    ZuMoxSdkManager* m_manager;
    ZuMoxSceneContent* m_content;
    ZuMoxNode* m_cameraSwitcherNode;
    ZuArrayTemplate<ZuMoxControlSetPlug*> m_controlSetPlugs;
    ZuArrayTemplate<ZuMoxCharacterPose*> m_characterPoses;
    ZuArrayTemplate<ZuMoxPose*> m_poses;
    ZuMoxGlobalLightSettings* m_lightSettings;
    ZuMoxGlobalCameraSettings* m_cameraSettings;
    ZuMoxGlobalTimeSettings* m_timeSettings;
    ZuString m_currentTakeName;
    ZuArrayTemplate<ZuMoxTakeInfo*> m_takeInfos;
    ZuMoxSceneInfo* m_sceneInfo = nullptr;
    ZuError m_error;
};

} // namespace moxsdk_2005_08_beta1
