/*
 * Reads and writes a node's limits by kind and derives them from its default pose. Translation and
 * scaling live in the limits object, while much of the rotation side lives in the node's pivot set
 * 0: default as pre-rotation, axis as post-rotation, type as rotation order. UpdateFromDefaultPose
 * ties these together: ComputeAxisVector chooses where the bone points, a frame is built with its
 * x axis along that direction, and the frame is stored as pre- and post-rotation. Without limits
 * or a node the setters for these values do nothing and the getters return defaults, except that
 * the axis length then stays in the helper.
 */
#include "scene/ZuMoxNodeLimitsHelper.h"

#include "base/ZuEulerContinuity.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"
#include "base/ZugeVectorMath.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeLimits.h"
#include "scene/ZuMoxSceneKinds.h"
#include "scene/ZuMoxSkeleton.h"
#include "scene/ZuMoxTransformMath.h"

namespace moxsdk_2005_08_beta1 {

namespace {

ZugeTVector TranslationOf(const ZugeAffineMatrix& m)
{
    // Vectors are rows here, so the translation sits in row 3.
    return ZugeTVector(m.GetElement(3, 0), m.GetElement(3, 1), m.GetElement(3, 2), 1.0);
}

// The children a node's axis may point at, by what they are.
enum EAxisGroup
{
    eAnyChild,
    eChildWithoutAttribute,
    eMarkerChild,
    eLimbChild,
    eRootChild,
    eGroupCount,
};

// Whatever fits none of the named groups, such as a node with a mesh or another skeleton type, is
// eAnyChild. ComputeAxisVector uses that same group to collect the longest of all children.
int GroupOf(const ZuMoxNode* node)
{
    const ZuMoxNodeAttribute* attribute = node->GetNodeAttribute();
    if (!attribute)
        return eChildWithoutAttribute;
    if (attribute->GetAttributeType() == ZuMoxNodeAttribute::eMarker)
        return eMarkerChild;
    if (const ZuMoxSkeleton* skeleton = node->GetSkeleton()) {
        const int type = skeleton->GetSkeletonType();
        if (type == ZuMoxSkeleton::eLimb || type == ZuMoxSkeleton::eLimbNode)
            return eLimbChild;
        if (type == ZuMoxSkeleton::eRoot)
            return eRootChild;
    }
    return eAnyChild;
}

// The rotation (3x3) that takes the unit direction from to the unit
// direction to; opposite directions turn half about the axis given.
void RotationBetween(double* m, const double from[3], const double to[3], const double halfTurnAxis[3])
{
    double q[4];
    ZugeQuaternionFromVectors(q, from, to);
    const bool none = q[0] == 0.0 && q[1] == 0.0 && q[2] == 0.0 && q[3] == 0.0;
    if (!none || ZugeTVectorDot(from, to) >= 0.0) {
        ZugeQuaternionToMatrix(m, q);
        return;
    }
    // The quaternion of opposite directions is zero, whose matrix would be
    // the identity: the frame would point away from the child.
    double n[3];
    ZugeTVectorNormalize(n, halfTurnAxis);
    // The half turn 2nn^T - 1, written into the 3x3 part of a 4x4 matrix. For n = (0, 1, 0) the
    // diagonal is -1, 1, -1, which takes x to -x. It reaches the opposite direction only if the
    // axis is perpendicular to from.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[4 * r + c] = 2.0 * n[r] * n[c] - (r == c ? 1.0 : 0.0);
}

} // namespace

ZuMoxNodeLimitsHelper::ZuMoxNodeLimitsHelper(ZuMoxNodeLimits* limits) : m_limits(limits), m_axisLength(1.0)
{
}

ZuMoxNode* ZuMoxNodeLimitsHelper::Node() const
{
    return m_limits ? m_limits->GetNode() : nullptr;
}

void ZuMoxNodeLimitsHelper::SetAuto(int kind, bool automatic)
{
    if (!m_limits)
        return;
    switch (kind) {
    case ZuMoxNodeLimits::eTranslation:
        m_limits->SetTranslationActive(!automatic);
        break;
    case ZuMoxNodeLimits::eRotation:
        m_limits->SetRotationActive(!automatic);
        // Going back to auto does not clear the limit-only flag on the node.
        if (!automatic)
            if (ZuMoxNode* node = Node())
                node->SetRotationSpaceForLimitOnly(0, true);
        break;
    case ZuMoxNodeLimits::eScaling:
        m_limits->SetScalingActive(!automatic);
        break;
    default:
        break;
    }
}

bool ZuMoxNodeLimitsHelper::GetAuto(int kind) const
{
    return !(m_limits && m_limits->GetActive(kind));
}

void ZuMoxNodeLimitsHelper::SetEnable(int kind, bool enable)
{
    ZuMoxAxisLimits* limits = m_limits ? m_limits->GetLimits(kind) : nullptr;
    // A kind with some switch already on counts as enabled and keeps its pattern: with only the
    // minimum of x on, enabling changes nothing, while disabling clears all six.
    if (!limits || limits->IsAnyActive() == enable)
        return;
    limits->SetMinActive(enable, enable, enable);
    limits->SetMaxActive(enable, enable, enable);
}

bool ZuMoxNodeLimitsHelper::GetEnable(int kind) const
{
    const ZuMoxAxisLimits* limits = m_limits ? m_limits->GetLimits(kind) : nullptr;
    return limits && limits->IsAnyActive();
}

void ZuMoxNodeLimitsHelper::SetDefault(int kind, const ZugeTVector& value)
{
    if (kind == ZuMoxNodeLimits::eRotation) {
        if (ZuMoxNode* node = Node())
            node->SetPreRotation(0, value);
        return;
    }
    if (ZuMoxAxisLimits* limits = m_limits ? m_limits->GetLimits(kind) : nullptr) {
        // Overwrites an earlier minimum and maximum, so a reader of all three has to set the
        // default first.
        limits->SetMin(value);
        limits->SetMax(value);
    }
}

ZugeTVector ZuMoxNodeLimitsHelper::GetDefault(int kind) const
{
    if (kind == ZuMoxNodeLimits::eRotation) {
        ZuMoxNode* node = Node();
        return node ? node->GetPreRotation(0) : ZugeTVector();
    }
    return GetMin(kind);
}

void ZuMoxNodeLimitsHelper::SetMin(int kind, const ZugeTVector& value)
{
    if (ZuMoxAxisLimits* limits = m_limits ? m_limits->GetLimits(kind) : nullptr)
        limits->SetMin(value);
}

ZugeTVector ZuMoxNodeLimitsHelper::GetMin(int kind) const
{
    const ZuMoxAxisLimits* limits = m_limits ? m_limits->GetLimits(kind) : nullptr;
    return limits ? limits->GetMin() : ZugeTVector();
}

void ZuMoxNodeLimitsHelper::SetMax(int kind, const ZugeTVector& value)
{
    if (ZuMoxAxisLimits* limits = m_limits ? m_limits->GetLimits(kind) : nullptr)
        limits->SetMax(value);
}

ZugeTVector ZuMoxNodeLimitsHelper::GetMax(int kind) const
{
    const ZuMoxAxisLimits* limits = m_limits ? m_limits->GetLimits(kind) : nullptr;
    return limits ? limits->GetMax() : ZugeTVector();
}

void ZuMoxNodeLimitsHelper::SetRotationType(int type)
{
    // Reading back normalizes the type: 0 gives spheric order, clamp type 1 and type 0 again,
    // while 5 gives Euler order, clamp type 0 and type 1.
    if (ZuMoxNode* node = Node())
        node->SetRotationOrder(0, type == 0 ? eSphericXYZ : eEulerXYZ);
}

int ZuMoxNodeLimitsHelper::GetRotationType() const
{
    return GetRotationClampType() == 1 ? 0 : 1;
}

// The clamp type is derived from the rotation order, so there is nothing to store.
void ZuMoxNodeLimitsHelper::SetRotationClampType(int)
{
}

int ZuMoxNodeLimitsHelper::GetRotationClampType() const
{
    ERotationOrder order = eEulerXYZ;
    if (ZuMoxNode* node = Node())
        node->GetRotationOrder(0, order);
    return order == eSphericXYZ ? 1 : 0;
}

void ZuMoxNodeLimitsHelper::SetRotationAxis(const ZugeTVector& axis)
{
    if (ZuMoxNode* node = Node())
        node->SetPostRotation(0, axis);
}

ZugeTVector ZuMoxNodeLimitsHelper::GetRotationAxis() const
{
    ZuMoxNode* node = Node();
    return node ? node->GetPostRotation(0) : ZugeTVector();
}

// Rotation results go to the node passed in, translation and scaling to m_limits, so the limits
// have to be those of the same node. The active switches are read but not changed.
void ZuMoxNodeLimitsHelper::UpdateFromDefaultPose(ZuMoxNode* node)
{
    ZuMoxNode* parent = node ? node->GetParent() : nullptr;
    if (!parent || !m_limits)
        return;
    const bool translation = !m_limits->GetTranslationActive();
    const bool rotation = !m_limits->GetRotationActive();
    const bool scaling = !m_limits->GetScalingActive();
    if (!translation && !rotation && !scaling)
        return;
    // Taken once, before the rotation part writes to the node, so that the scaling below comes
    // from the same pose as the translation.
    const ZugeAffineMatrix local = node->EvaluateDefaultLocalTransform();

    if (translation) {
        m_limits->GetTranslationLimits().SetMin(TranslationOf(local));
        m_limits->GetTranslationLimits().SetMax(TranslationOf(local));
    }
    if (rotation) {
        // The axis is in the node's own space, while c, the offset from the parent, is in global
        // space. The transforms are computed before the setters run, so the new pre- and
        // post-rotation cannot feed back into them.
        const ZugeTVector d = ComputeAxisVector(node);
        const double axisLength = d.Length();
        const ZugeAffineMatrix global = node->ComputeDefaultGlobalTransform();
        const ZugeAffineMatrix parentGlobal = parent->ComputeDefaultGlobalTransform();
        double c[3];
        ZugeTVectorSubtract(c, TranslationOf(global), TranslationOf(parentGlobal));
        const double offsetLength = ZugeTVectorLength(c);
        ZugeAffineMatrix n;
        ZuMoxNormalizedAxes(n, global, false);
        ZugeAffineMatrix p;
        ZuMoxNormalizedAxes(p, parentGlobal, false);

        ZugeAffineMatrix frame = n;
        if (axisLength > 0.0) {
            double unit[3], e[3];
            ZugeVector3Scale(unit, d, 1.0 / axisLength);
            ZugeMatrixRotateVector(e, n, unit);
            double q[3] = {0.0, 0.0, 0.0};
            if (offsetLength > 0.0) {
                double direction[3];
                ZugeVector3Scale(direction, c, 1.0 / offsetLength);
                // Perpendicular to both the incoming and the outgoing bone, this becomes the z
                // axis of the frame, so that a joint bends about z. It is zero when the two bones
                // are in line.
                ZugeVector3Cross(q, direction, e);
            }
            const double qLength = ZugeTVectorLength(q);
            if (offsetLength > 0.0 && qLength > 0.0) {
                // Rows 0, 1 and 2 start at offsets 0, 4 and 8; y is z cross x. An incoming
                // direction (1, 0, 0) and outgoing e = (0, 1, 0) give x = (0, 1, 0), z = (0, 0, 1)
                // and y = (-1, 0, 0).
                double* rows = frame;
                ZugeVector3Set(rows, e[0], e[1], e[2]);
                ZugeVector3Scale(rows + 8, q, 1.0 / qLength);
                ZugeVector3Cross(rows + 4, rows + 8, rows);
            } else {
                // Bones in line or a node sitting on its parent define no bending plane. The
                // node's own axes are then turned the shortest way until x points along e; its y
                // axis serves for a half turn, being perpendicular to x.
                ZugeAffineMatrix turn;
                RotationBetween(turn, n, e, static_cast<const double*>(n) + 4);
                ZuMoxThen(frame, n, turn);
            }
        }
        ZugeAffineMatrix relative;
        ZugeTVector angles(0.0, 0.0, 0.0, 1.0);
        // The one frame is expressed twice: against the parent's axes for the pre-rotation and
        // against the node's own axes for the post-rotation.
        ZugeMatrixToEulerXYZ(angles, ZugeRMatrixMultiply(relative, p, frame));
        node->SetPreRotation(0, angles);
        ZugeMatrixToEulerXYZ(angles, ZugeRMatrixMultiply(relative, n, frame));
        node->SetPostRotation(0, angles);
        SetAxisLen(axisLength);
        // Spheric order is left to a node that sits exactly on its parent.
        node->SetRotationOrder(0, offsetLength > 0.0 ? eEulerXYZ : eSphericXYZ);
    }
    if (scaling) {
        ZugeTVector s(0.0, 0.0, 0.0, 1.0);
        ZugeAffineMatrixGetScaling(s, local);
        m_limits->GetScalingLimits().SetMin(s);
        m_limits->GetScalingLimits().SetMax(s);
    }
}

void ZuMoxNodeLimitsHelper::SetAxisLen(double length)
{
    if (m_limits)
        m_limits->SetAxisLength(length);
    else
        m_axisLength = length;
}

double ZuMoxNodeLimitsHelper::GetAxisLen() const
{
    return m_limits ? m_limits->GetAxisLength() : m_axisLength;
}

// Prefers the longest child of the node's own group, then the longest child of whatever kind, then
// the node's geometry. A limb with a limb child at distance 2 and a marker child at distance 5
// points at the limb child.
ZugeTVector ZuMoxNodeLimitsHelper::ComputeAxisVector(ZuMoxNode* node) const
{
    if (!node)
        return ZugeTVector(0.0, 0.0, 0.0, 1.0);
    ZugeTVector longest[eGroupCount];
    double lengths[eGroupCount] = {};
    for (int i = 0; i < node->GetChildCount(false); ++i) {
        ZuMoxNode* child = node->GetChild(i);
        if (!child)
            continue;
        const ZugeTVector t = TranslationOf(child->EvaluateDefaultLocalTransform());
        const double length = t.Length();
        // Each child competes in the general group and in its own. For a child of the general
        // group the second pass changes nothing, since its length is no longer strictly greater. A
        // child at distance zero is not kept at all.
        for (int group : {int(eAnyChild), GroupOf(child)}) {
            // A later child replaces a kept one only when strictly longer.
            if (length > lengths[group]) {
                lengths[group] = length;
                longest[group] = t;
            }
        }
    }
    const int own = GroupOf(node);
    if (own != eAnyChild && lengths[own] > 0.0)
        return longest[own];
    if (lengths[eAnyChild] > 0.0)
        return longest[eAnyChild];
    return GetFarthestControlPoint(node);
}

ZugeTVector ZuMoxNodeLimitsHelper::GetFarthestControlPoint(ZuMoxNode* node) const
{
    ZugeTVector farthest(0.0, 0.0, 0.0, 1.0);
    ZuMoxNodeAttribute* geometry = node ? node->GetGeometryAttribute() : nullptr;
    auto controlPoints = GetSceneLaterKinds().mControlPoints;
    if (!geometry || !controlPoints)
        return farthest;
    // The points stay with the geometry. A null array ends the loop at once, and points at the
    // origin leave the default result.
    const ZugeTVector* points = nullptr;
    int count = controlPoints(geometry, &points);
    double longest = 0.0;
    for (int i = 0; points && i < count; ++i) {
        const double length = points[i].Length();
        if (length > longest) {
            longest = length;
            farthest = points[i];
        }
    }
    return farthest;
}

} // namespace moxsdk_2005_08_beta1
