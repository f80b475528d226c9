#pragma once
// Characters from host Bipeds: the links bound to the parts' scene nodes
// with their figure transforms, and a control rig of FK and effector
// markers that receive the Biped's keys.
#include "platform/hostsdk/HostMath.h"
#include "plugin/MoxMaxBipedParts.h"

#include <vector>

class Interface;
struct BipedStructure;

namespace moxsdk_2005_08_beta1 {

class MoxMaxMoxSdkManager;
class MoxMaxNode;
class ZuMoxCharacter;
class ZuMoxNode;
class ZuMoxSceneContainer;

// A Biped root and the character made for it.
struct BipedCharacterPair
{
    MoxMaxNode* root;
    ZuMoxCharacter* character;
};

// The arms' link rotations: one unit in the last place short of the floats
// nearest to -pi/2 and pi.
inline constexpr float kBipedArmRotationX = -1.5707963f;
inline constexpr float kBipedRightArmRotationZ = 3.1415925f;

// The part's figure transform in its parent's (the host parent's transform
// at time 0 for the Biped root), both without scale; the identity stands for
// a figure transform the record lacks.
void GetBipedLocalFigureTransform(const MoxMaxNode* node, Matrix3& out, const BipedStructure* record);
// The node's local transform from it, when the node has a Biped record.
void ApplyBipedFigureTransform(MoxMaxNode* node);

// The character's links from the parts below the node, the arms turned to
// the character's rest and the leg, spine, neck, head and toe chains bound
// up to the part that ends them.
void BuildCharacterLinks(MoxMaxNode* node, ZuMoxCharacter* character, const Matrix3& rootMatrix);
// Links the parts below the node (the node included) up to a part of the
// stop id, which is not linked nor walked below and is answered; null when
// none was met.
MoxMaxNode* BindCharacterLinks(MoxMaxNode* node, ZuMoxCharacter* character, const Matrix3& rootMatrix, int stopId);

// One FK marker per part, in a tree that mirrors the parts', below the
// parent.
void BuildFkRig(MoxMaxNode* node, ZuMoxCharacter* character, ZuMoxNode* parent, MoxMaxMoxSdkManager* manager,
                std::vector<BipedPlotPair>& pairs);
// One effector marker per part that drives an effector, each below the
// parent.
void BuildEffectorRig(MoxMaxNode* node, ZuMoxCharacter* character, ZuMoxNode* parent, MoxMaxMoxSdkManager* manager,
                      std::vector<BipedPlotPair>& pairs);

void BuildCharacterFromBiped(const BipedCharacterPair& pair, ZuMoxNode* sceneRoot, MoxMaxMoxSdkManager* manager);
// A character for every Biped among the manager's Biped-driven nodes.
void BuildCharactersFromBipeds(Interface* mainInterface, MoxMaxMoxSdkManager* manager, ZuMoxSceneContainer* scene,
                               ZuMoxNode* sceneRoot);

}  // namespace moxsdk_2005_08_beta1
