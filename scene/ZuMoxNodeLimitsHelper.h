#pragma once

#include "base/ZugeTVector.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;
class ZuMoxNodeLimits;

// The limits of one node under the keys of the files' "Limits" block
// ("TAuto", "TEnable", "TXDefault", "TXMin", "TXMax", ..., "RType",
// "RClampType", "RXAxis", "AxisLen"), some of them mapped onto the node's
// pivot set 0, and the limits a motion writer derives from the default pose.
// Made on the stack for one node at a time; the limits are not owned.
//
// Kinds are 0 translation, 1 rotation, 2 scaling: setters ignore others,
// getters give the auto state, no enable and zero vectors for them.
class ZuMoxNodeLimitsHelper
{
public:
    explicit ZuMoxNodeLimitsHelper(ZuMoxNodeLimits* limits);

    // The kind's active switch is the opposite of auto; rotation that is
    // not auto also limits in its own rotation space only.
    void SetAuto(int kind, bool automatic);
    bool GetAuto(int kind) const;
    // All six axis switches to the state, when the kind is not in it.
    void SetEnable(int kind, bool enable);
    bool GetEnable(int kind) const;
    // Translation and scaling: both minimum and maximum (the minimum read
    // back); rotation: the node's pre-rotation.
    void SetDefault(int kind, const ZugeTVector& value);
    ZugeTVector GetDefault(int kind) const;
    void SetMin(int kind, const ZugeTVector& value);
    ZugeTVector GetMin(int kind) const;
    void SetMax(int kind, const ZugeTVector& value);
    ZugeTVector GetMax(int kind) const;
    // 0 is spheric XYZ, anything else Euler XYZ.
    void SetRotationType(int type);
    int GetRotationType() const;
    // Accepted and ignored; 1 for spheric XYZ, else 0.
    void SetRotationClampType(int type);
    int GetRotationClampType() const;
    // The node's post-rotation.
    void SetRotationAxis(const ZugeTVector& axis);
    ZugeTVector GetRotationAxis() const;
    // Kept in the limits, so it outlives the helper.
    void SetAxisLen(double length);
    double GetAxisLen() const;

    // The limits of every inactive kind from the node's default pose: the
    // default local translation and scaling, and a limit frame whose x axis
    // points at the node's child as pre- and post-rotation. Nothing for a
    // node without parent or with every kind active.
    void UpdateFromDefaultPose(ZuMoxNode* node);
    // Towards the child that best continues the node: by the kind of its
    // attribute, else the longest, else the farthest control point.
    ZugeTVector ComputeAxisVector(ZuMoxNode* node) const;
    // (0, 0, 0, 1) without control points.
    ZugeTVector GetFarthestControlPoint(ZuMoxNode* node) const;

private:
    ZuMoxNode* Node() const;

    ZuMoxNodeLimits* m_limits;
    // Without limits.
    double m_axisLength;
};

} // namespace moxsdk_2005_08_beta1
