#pragma once
// Keyframer nodes (chunks under 0xB000): object nodes 0xB002, omni-light
// nodes 0xB005, spot-light nodes 0xB007 with their target 0xB006 and camera
// nodes 0xB003 with their target 0xB004. Puts append, gets follow file order
// within each kind.
//
// Nodes refer to their parents by reference: the node's name, or name + "."
// + instance name when it has one ("$$$DUMMY.Arm"). On save a parent name
// resolves to the first node put before this one with that reference;
// targets never count as parents, and an empty, unknown or later reference,
// or the node itself, gives no parent. A target's parent comes from the
// target parent name by the same rule. On read each parent id gives back the
// reference of its node, empty for an id that names no node.
#include "platform/tk3ds/Tk3dsTypes.h"

namespace sb3ds {

struct Database;

struct ObjectNode : KitRecord
{
    Text name;
    Text parent;
    Text instance;              // 0xB011
    Vec3 pivot;                 // 0xB013
    Vec3 boundMin, boundMax;    // 0xB014, written for "$$$DUMMY" nodes
    PositionTrack position;     // 0xB020
    RotationTrack rotation;     // 0xB021
    PositionTrack scale;        // 0xB022
    MorphTrack morph;           // 0xB026, an object name per key
    HideTrack hide;             // 0xB029
    bool operator==(const ObjectNode&) const = default;
};

struct OmniNode : KitRecord
{
    Text name;
    Text parent;
    PositionTrack position;  // 0xB020
    ColorTrack color;        // 0xB025
    bool operator==(const OmniNode&) const = default;
};

struct SpotNode : KitRecord
{
    Text name;
    Text parent;
    PositionTrack position;  // 0xB020
    ColorTrack color;        // 0xB025
    FloatTrack hotspot;      // 0xB027, degrees
    FloatTrack falloff;      // 0xB028, degrees
    FloatTrack roll;         // 0xB024, degrees
    Text targetParent;       // of the 0xB006 target
    PositionTrack target;    // the target's 0xB020
    bool operator==(const SpotNode&) const = default;
};

struct CameraNode : KitRecord
{
    Text name;
    Text parent;
    PositionTrack position;  // 0xB020
    FloatTrack fieldOfView;  // 0xB023, degrees
    FloatTrack roll;         // 0xB024, degrees
    Text targetParent;       // of the 0xB004 target
    PositionTrack target;    // the target's 0xB020
    bool operator==(const CameraNode&) const = default;
};

// Init sizes the key arrays to the counts (zero-filled); a new record has an
// empty name, parent and instance, a zero pivot and bounding box.
bool InitObjectNode(ObjectNode** node, int positionKeys, int rotationKeys, int scaleKeys, int morphKeys,
                    int hideKeys);
bool PutObjectNode(Database* database, const ObjectNode* node);
void ReleaseObjectNode(ObjectNode** node);
int GetObjectNodeCount(Database* database);
bool GetObjectNode(Database* database, int index, ObjectNode** node);

bool InitOmniNode(OmniNode** node, int positionKeys, int colorKeys);
bool PutOmniNode(Database* database, const OmniNode* node);
void ReleaseOmniNode(OmniNode** node);
int GetOmniNodeCount(Database* database);
bool GetOmniNode(Database* database, int index, OmniNode** node);

bool InitSpotNode(SpotNode** node, int positionKeys, int colorKeys, int hotspotKeys, int falloffKeys,
                  int rollKeys, int targetKeys);
bool PutSpotNode(Database* database, const SpotNode* node);
void ReleaseSpotNode(SpotNode** node);
int GetSpotNodeCount(Database* database);
bool GetSpotNode(Database* database, int index, SpotNode** node);

bool InitCameraNode(CameraNode** node, int positionKeys, int fieldOfViewKeys, int rollKeys, int targetKeys);
bool PutCameraNode(Database* database, const CameraNode* node);
void ReleaseCameraNode(CameraNode** node);
int GetCameraNodeCount(Database* database);
bool GetCameraNode(Database* database, int index, CameraNode** node);

}  // namespace sb3ds
