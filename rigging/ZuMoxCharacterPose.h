#pragma once

#include "scene/ZuMoxObject.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxCharacter;
class ZuMoxNode;
class ZuMoxSceneContainer;

// A posed character kept apart from the scene: a private scene of the
// manager holding a copy of a node hierarchy and one character,
// "PoseCharacter", whose links, solver parameters and control set point
// into that copy. Scenes make and own their character poses.
class ZuMoxCharacterPose : public ZuMoxObject
{
public:
    // The private scene is made through the manager, cleared and given its
    // character; without memory for it the pose answers null and copies
    // nothing.
    ZuMoxCharacterPose(ZuMoxSdkManager* manager, const char* name);
    // The private scene goes through the manager, once, whatever the order
    // in which the manager tears its scenes down.
    ~ZuMoxCharacterPose() override;

    int GetObjectType() const override { return eMoxObjectCharacterPose; }

    ZuMoxSceneContainer* GetScene() const { return m_scene; }
    // The private scene cleared, with a fresh character at index 0.
    void ResetPose();
    ZuMoxNode* GetRootNode() const;
    // The private scene's character at index 0; null when there is none.
    ZuMoxCharacter* GetCharacter() const;

    // The other's names (same kind), its hierarchy copied below this root
    // next to what is there, and its character mapped onto the copy by
    // node name. A copy onto itself changes nothing.
    void CopyPose(const ZuMoxCharacterPose& other);

private:
    ZuMoxSceneContainer* m_scene;
};

} // namespace moxsdk_2005_08_beta1
