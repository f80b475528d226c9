/*
 * Makes, stores and hands back the four kinds of keyframer node, each a record of animation
 * tracks. Init sizes the key headers and values of a track to the same count, and a put refuses a
 * track where the two differ. An accepted put appends a copy to the list of its kind and notes
 * kind and index in one sequence shared by the four kinds, which keeps the order across them.
 */
#include "platform/tk3ds/Tk3dsNodes.h"

#include "platform/tk3ds/Tk3dsStore.h"

namespace sb3ds {

using namespace detail;

bool InitObjectNode(ObjectNode** node, int positionKeys, int rotationKeys, int scaleKeys, int morphKeys,
                    int hideKeys)
{
    // The first negative count ends the chain and fails the call. The tracks are sized in a fresh
    // record, so *node is still what it was.
    return InitRecord(node, [&](ObjectNode& fresh) {
        return SizeTrack(fresh.position, positionKeys) && SizeTrack(fresh.rotation, rotationKeys) &&
               SizeTrack(fresh.scale, scaleKeys) && SizeTrack(fresh.morph, morphKeys) &&
               SizeTrack(fresh.hide, hideKeys);
    });
}

bool PutObjectNode(Database* database, const ObjectNode* node)
{
    // A null node skips this check and is refused by PutNode, which reports it. Only counts are
    // compared: 3 key headers with 2 values fail here, before the database is looked at.
    if (node && !(CheckTrack(node->position) && CheckTrack(node->rotation) && CheckTrack(node->scale) &&
                  CheckTrack(node->morph) && CheckTrack(node->hide)))
        return false;
    // Names are not checked, unlike in the put of a mesh or a light: putting the same record twice
    // stores two nodes.
    return PutNode(database, &Database::objectNodes, NodeKind::Object, node);
}

void ReleaseObjectNode(ObjectNode** node)
{
    ReleaseRecord(node);
}

int GetObjectNodeCount(Database* database)
{
    return CountOf(database, &Database::objectNodes);
}

bool GetObjectNode(Database* database, int index, ObjectNode** node)
{
    return GetFrom(database, &Database::objectNodes, index, node);
}

bool InitOmniNode(OmniNode** node, int positionKeys, int colorKeys)
{
    return InitRecord(node, [&](OmniNode& fresh) {
        // The counts are independent: 2 position keys and 0 color keys give a color track with
        // empty arrays.
        return SizeTrack(fresh.position, positionKeys) && SizeTrack(fresh.color, colorKeys);
    });
}

bool PutOmniNode(Database* database, const OmniNode* node)
{
    // Stops at the first track that fails, so one error is pushed however many tracks are wrong.
    if (node && !(CheckTrack(node->position) && CheckTrack(node->color)))
        return false;
    return PutNode(database, &Database::omniNodes, NodeKind::Omni, node);
}

void ReleaseOmniNode(OmniNode** node)
{
    // Also nulls the caller's pointer, so a second call finds null and deletes nothing.
    ReleaseRecord(node);
}

int GetOmniNodeCount(Database* database)
{
    return CountOf(database, &Database::omniNodes);
}

bool GetOmniNode(Database* database, int index, OmniNode** node)
{
    // The index counts omni nodes alone. The caller gets a copy, so changes to it reach the
    // database only through another put, which appends.
    return GetFrom(database, &Database::omniNodes, index, node);
}

bool InitSpotNode(SpotNode** node, int positionKeys, int colorKeys, int hotspotKeys, int falloffKeys,
                  int rollKeys, int targetKeys)
{
    // The target's keys live in the spot's own record, so one put stores light and target
    // together.
    return InitRecord(node, [&](SpotNode& fresh) {
        return SizeTrack(fresh.position, positionKeys) && SizeTrack(fresh.color, colorKeys) &&
               SizeTrack(fresh.hotspot, hotspotKeys) && SizeTrack(fresh.falloff, falloffKeys) &&
               SizeTrack(fresh.roll, rollKeys) && SizeTrack(fresh.target, targetKeys);
    });
}

bool PutSpotNode(Database* database, const SpotNode* node)
{
    if (node && !(CheckTrack(node->position) && CheckTrack(node->color) && CheckTrack(node->hotspot) &&
                  CheckTrack(node->falloff) && CheckTrack(node->roll) && CheckTrack(node->target)))
        return false;
    return PutNode(database, &Database::spotNodes, NodeKind::Spot, node);
}

void ReleaseSpotNode(SpotNode** node)
{
    ReleaseRecord(node);
}

int GetSpotNodeCount(Database* database)
{
    return CountOf(database, &Database::spotNodes);
}

bool GetSpotNode(Database* database, int index, SpotNode** node)
{
    return GetFrom(database, &Database::spotNodes, index, node);
}

bool InitCameraNode(CameraNode** node, int positionKeys, int fieldOfViewKeys, int rollKeys, int targetKeys)
{
    return InitRecord(node, [&](CameraNode& fresh) {
        return SizeTrack(fresh.position, positionKeys) && SizeTrack(fresh.fieldOfView, fieldOfViewKeys) &&
               SizeTrack(fresh.roll, rollKeys) && SizeTrack(fresh.target, targetKeys);
    });
}

bool PutCameraNode(Database* database, const CameraNode* node)
{
    if (node && !(CheckTrack(node->position) && CheckTrack(node->fieldOfView) && CheckTrack(node->roll) &&
                  CheckTrack(node->target)))
        return false;
    // A first camera node put after two object nodes gets index 0 in its list but is third in the
    // shared sequence.
    return PutNode(database, &Database::cameraNodes, NodeKind::Camera, node);
}

void ReleaseCameraNode(CameraNode** node)
{
    ReleaseRecord(node);
}

int GetCameraNodeCount(Database* database)
{
    // A null database also gives 0, but pushes an error.
    return CountOf(database, &Database::cameraNodes);
}

bool GetCameraNode(Database* database, int index, CameraNode** node)
{
    return GetFrom(database, &Database::cameraNodes, index, node);
}

}  // namespace sb3ds
