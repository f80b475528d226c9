/*
 * Samples a node tree's motion into a temporary copy of the tree, then prints it as HTR text.
 * MakeCopy lists the segments parents first, and the later passes rely on that order because a
 * segment's frame is built from its parent's. Write reads the limits before it bakes the pivots,
 * takes base positions from the default pose, and stores each frame as a difference from that
 * base. The world node's caches are reset before the base positions and again for each frame, so
 * the same fixed frame underlies both. Text goes out only once the sampling is done, from the keys
 * held in the copy.
 */
#include "motion/ZuMoxWriterMotionAnalysisHtr.h"

#include "base/ZugeEuler.h"
#include "base/ZugeMatrix.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"
#include "curves/ZuFCurve.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionAxes.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMotionKeys.h"
#include "motion/ZuMotionMarkedNodes.h"
#include "motion/ZuMotionNodes.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeLimitsHelper.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

// Written lengths are millimetres.
constexpr double kUnitsPerCentimetre = 10.0;

bool HtrNameRefused(const ZuMoxNode& node)
{
    // A carriage return splits a name, a "#" first makes its lines
    // comments, and past 255 characters the rest reads as the parent.
    const ZuString name = node.GetNameWithoutPrefix();
    return std::strchr(name.Buffer(), '\r') || name.Buffer()[0] == '#' ||
           name.GetLen() > ZuMoxHtrSegment::kMaxNameLength;
}

// The rotation of the Euler XYZ angles of m with its scaling divided out,
// and its translation times the scale.
ZugeAffineMatrix Rebuilt(const double* m, double scale)
{
    double r[3];
    // Only the angles pass from m to the result, so no scale reaches the products built from it.
    // The translation sits in elements 12 to 14: with a scale of 10, 2.5 becomes 25.
    ZuMotionRotation(r, m);
    ZugeAffineMatrix out;
    ZugeEulerXYZToMatrix(out, r[0], r[1], r[2]);
    for (int c = 0; c < 3; ++c)
        out[12 + c] = m[12 + c] * scale;
    return out;
}

// Unit axes, the translation kept.
ZugeAffineMatrix Normalized(const double* m)
{
    ZugeAffineMatrix out;
    ZugeAffineMatrixCopy(out, m);
    ZuMotionNormalizeAxes(out, m);
    return out;
}

ZugeTVector SignedScaling(const double* m)
{
    double s[3];
    ZugeAffineMatrixGetScaling(s, m);
    return ZugeTVector(s[0], s[1], s[2], 1.0);
}

}  // namespace

ZuStreamOptions* ZuMoxWriterMotionAnalysisHtr::GetWriteOptions()
{
    return NewSingleRootOptions();
}

bool ZuMoxWriterMotionAnalysisHtr::IsEndNode(ZuMoxNode* node)
{
    if (!node || node->GetChildCount() > 0)
        return false;
    ZuMoxNodeLimitsHelper limits(node->GetLimits());
    // The length is compared exactly: a leaf with a length of 0.001 is still written as a segment.
    return !limits.GetAuto(1) && limits.GetAxisLen() == 0.0;
}

// Walks the tree with a stack and gives each kept node a copy with its own take and six curves. On
// failure the part built so far stays in m_segments, and the caller has to run DestroyCopy.
bool ZuMoxWriterMotionAnalysisHtr::MakeCopy(ZuMoxNode* root, int frames)
{
    // Parents before children, children in order; end nodes left out.
    std::vector<std::pair<ZuMoxNode*, int>> pending{{root, -1}};
    m_segments.clear();
    while (!pending.empty()) {
        auto [source, parent] = pending.back();
        pending.pop_back();
        Segment segment{};
        segment.source = source;
        segment.parent = parent;
        segment.copy = m_manager->CreateNode(source->GetName());
        if (!segment.copy)
            return false;
        // In the tree at once, so that a failure destroys it whole.
        if (parent >= 0 && !m_segments[size_t(parent)].copy->AddChild(segment.copy)) {
            // This copy is neither attached nor listed yet, so DestroyCopy would not reach it.
            m_manager->DestroyNode(segment.copy, true);
            return false;
        }
        segment.copy->SetRootMark(source->GetRootMark(false), false);
        const int index = int(m_segments.size());
        m_segments.push_back(segment);
        ZuMoxNode* copy = segment.copy;
        ZuMoxTakeNode* take = copy->CreateTakeNode("Current");
        if (!take || !copy->SetCurrentTakeNode("Current"))
            return false;
        ZuFCurve* curves[6] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                               take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ()};
        // The buffers get their full size here because SampleFrame sets keys by frame index, from
        // 0 to frames - 1.
        for (int c = 0; c < 6; ++c) {
            m_segments.back().curves[c] = curves[c];
            if (!curves[c] || !curves[c]->ResizeKeyBuffer(frames))
                return false;
        }
        // Children are pushed last to first, since the stack returns the latest entry first: for
        // children A and B, A and its whole branch come out before B. The root is never put to the
        // end node test, so a lone leaf still gives one segment.
        for (int i = source->GetChildCount(); i-- > 0;) {
            ZuMoxNode* child = source->GetChild(i);
            if (child && !IsEndNode(child))
                pending.push_back({child, index});
        }
    }
    return true;
}

// Later copies hang below the first one, so one recursive destroy releases them all. With no
// segments it does nothing, which lets Write call it after a failure at any point.
void ZuMoxWriterMotionAnalysisHtr::DestroyCopy()
{
    if (!m_segments.empty() && m_segments[0].copy)
        m_manager->DestroyNode(m_segments[0].copy, true);
    m_segments.clear();
}

// With wholeTree the default local transforms are loaded for the nodes below as well, as the base
// positions need. Without it only the world node goes back to its default, so the locals just
// evaluated for a frame survive below it.
void ZuMoxWriterMotionAnalysisHtr::ResetWorld(bool wholeTree)
{
    // The world is the frame the segments are placed in: identity, and every
    // cached global below it out of date.
    m_world->UpdateLocalTransformCacheFromDefault(wholeTree);
    m_world->SetGlobalTransformCache(ZugeAffineMatrix());
    m_world->SetGlobalTransformCacheState(0, true);
    m_world->SetGlobalTransformCacheState(1, false);
}

// Derives each segment's base position relative to its parent from the limits read before baking,
// and stores it in the copy's local translation and rotation, where SampleFrame and the file
// output read it. It needs the source tree in its default pose, as the scales come from the global
// caches.
void ZuMoxWriterMotionAnalysisHtr::SetBasePositions(ZuMoxSceneContainer* scene)
{
    ZuMoxPose* rest = ZuMoxFileMotionAnalysisHtr::FindRestPose(scene, m_world->GetName());
    // Takes +X onto +Y, the bone length axis written.
    const double q[4] = {0.0, 0.0, 1.0, 1.0};
    ZugeAffineMatrix boneAxis;
    ZugeQuaternionToMatrix(boneAxis, q);
    ZugeAffineMatrix boneAxisInverse;
    TransposeRotationMatrix(boneAxisInverse, boneAxis);
    for (Segment& segment : m_segments) {
        const Segment* parent = segment.parent >= 0 ? &m_segments[size_t(segment.parent)] : nullptr;
        const bool placed = parent || m_placed;
        // The parent's frame was set earlier in this same loop, which holds only while parents
        // precede children in m_segments. The root of a placed tree uses m_placement instead.
        const ZugeAffineMatrix frame = parent ? parent->frame : m_placement;
        ZugeAffineMatrix a;
        ZugeEulerXYZToMatrix(a, segment.axis[0], segment.axis[1], segment.axis[2]);
        ZuMoxNode* sourceParent = segment.source->GetParent();
        ZugeTVector parentScale(1.0, 1.0, 1.0, 1.0);
        if (sourceParent) {
            sourceParent->UpdateGlobalTransformCache(1, false);
            parentScale = SignedScaling(sourceParent->GetGlobalTransformCache());
        }
        segment.source->UpdateGlobalTransformCache(1, false);
        const ZugeTVector ownScale = SignedScaling(segment.source->GetGlobalTransformCache());
        double t[3];
        double tip[3];
        for (int c = 0; c < 3; ++c) {
            // The translation is measured in the parent's space and takes the parent's scale,
            // while the bone takes the segment's own. With a zero axis, a length of 5 and an X
            // scale of 2, the tip is 10 * 5 * 1 * 2 = 100 along X, so the written length is 100.
            t[c] = segment.translation[c] * kUnitsPerCentimetre * parentScale[c];
            tip[c] = kUnitsPerCentimetre * segment.axisLength * a[c] * ownScale[c];
        }
        const double length = std::sqrt(tip[0] * tip[0] + tip[1] * tip[1] + tip[2] * tip[2]);
        // The limits' axis runs along X, but the file's bones run along Y; this turn moves the
        // difference into the base rotation.
        ZugeMatrixMultiplyRotation(a, a, boneAxisInverse);
        double angles[3];
        ZugeMatrixToEulerXYZ(angles, a);
        // The translation is the parent's own: placed in its frame, so that
        // the base position below gives it back.
        double placedT[3] = {t[0], t[1], t[2]};
        // The scale is already in t, so the axes are made unit to keep it from counting twice. For
        // an unrotated parent frame at (0, 100, 0) and t = (30, 0, 0), the segment is placed at
        // (30, 100, 0), and the inverse below gives back (30, 0, 0).
        const ZugeAffineMatrix axes = Normalized(frame);
        if (placed) {
            for (int c = 0; c < 3; ++c)
                placedT[c] = t[0] * axes[c] + t[1] * axes[4 + c] + t[2] * axes[8 + c] + frame[12 + c];
        }
        segment.frame = ZuMotionAffine(angles, placedT);
        ZugeAffineMatrix f = segment.frame;
        if (placed)
            AffineInverseMultiply(f, axes, segment.frame);
        // A local matrix in a rest pose replaces the base derived from the limits, and the bone
        // length still comes from the limits. Bind poses and entries that are not local are passed
        // over.
        if (rest && !rest->IsBindPose()) {
            const int entry = rest->Find(segment.source->GetName());
            if (entry >= 0 && rest->IsLocalMatrix(entry))
                ZugeAffineMatrixCopy(f, rest->GetMatrix(entry));
        }
        double r[3];
        ZuMotionRotation(r, f);
        segment.copy->SetLocalTranslation(ZugeTVector(f[12], f[13], f[14], 1.0));
        segment.copy->SetLocalRotation(ZugeTVector(r[0], r[1], r[2], 1.0));
        ZuMoxNodeLimitsHelper(segment.copy->GetLimits()).SetAxisLen(length);
    }
}

// Sets one key on each of a segment's six curves: the source's motion relative to its parent, less
// the base position. The source tree's local caches must already hold this time, and the world
// node must have been reset.
void ZuMoxWriterMotionAnalysisHtr::SampleFrame(ZuTime time, int index)
{
    for (Segment& segment : m_segments) {
        const Segment* parent = segment.parent >= 0 ? &m_segments[size_t(segment.parent)] : nullptr;
        const bool placed = parent || m_placed;
        segment.source->UpdateGlobalTransformCache(1, false);
        ZugeAffineMatrix n = Rebuilt(segment.source->GetGlobalTransformCache(), kUnitsPerCentimetre);
        const ZugeTVector bt = segment.copy->GetLocalTranslation();
        const ZugeTVector br = segment.copy->GetLocalRotation();
        const double baseT[3] = {bt[0], bt[1], bt[2]};
        const double baseR[3] = {br[0], br[1], br[2]};
        const ZugeAffineMatrix b = ZuMotionAffine(baseR, baseT);
        ZugeAffineMatrix e = b;
        ZugeAffineMatrix q;
        if (placed) {
            const ZugeAffineMatrix p = Normalized(parent ? parent->frame : m_placement);
            // No null check is needed: a segment with a parent was reached through its source's
            // parent, and m_placed is true only when the root has one.
            ZuMoxNode* sourceParent = segment.source->GetParent();
            sourceParent->UpdateGlobalTransformCache(1, false);
            ZugeAffineMatrix m = Rebuilt(sourceParent->GetGlobalTransformCache(), kUnitsPerCentimetre);
            // Parent and segment are both turned by their base frames before they are compared, so
            // a source tree without rotation gives q the base rotation and the rotation keys come
            // out as zero.
            ZugeAffineMatrixMultiply(e, p, b);
            ZugeMatrixMultiplyRotation(m, m, p);
            ZugeMatrixMultiplyRotation(n, n, e);
            AffineInverseMultiply(q, m, n);
        } else {
            ZugeMatrixMultiplyRotation(n, n, e);
            q = n;
        }
        // Stored before the loop moves on, because the children of this segment read it as their
        // parent frame. It depends only on base positions and the placement, so it comes out the
        // same on every frame.
        segment.frame = e;
        // Translation keys are plain differences. With unrotated frames, a parent at 100, a child
        // at 135 and a base of 30, q holds 35 and the key is 5.
        double keys[6];
        for (int c = 0; c < 3; ++c)
            keys[c] = q[12 + c] - b[12 + c];
        // Q · Bᵀ: the rotation from the base position on.
        ZugeAffineMatrix back;
        TransposeRotationMatrix(back, b);
        ZugeAffineMatrix relative;
        ZugeMatrixMultiplyRotation(relative, back, q);
        ZugeMatrixToEulerXYZ(keys + 3, relative);
        for (int c = 0; c < 6; ++c)
            ZuMotionKeySet(segment.curves[c], index, time, keys[c]);
    }
}

bool ZuMoxWriterMotionAnalysisHtr::Write(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions)
{
    ZuStreamOptionsMotion* options = nullptr;
    // The frame times checked too: the rate divides by the period.
    ZuMoxNode* root = BeginSampledWrite(scene, streamOptions, "HTR", &HtrNameRefused, options);
    if (!root)
        return false;
    const int count = options->GetFrameCount();
    const ZuTime start = options->GetStart();
    const ZuTime period = options->GetFramePeriod();
    // A placed root is measured from its parent; otherwise the scene's root node is the world and
    // the root keeps its global motion. The option at 1, or a root without a parent, gives the
    // second case.
    m_placed = options->GetOption(kExportFromGlobalPosition) != 1 && root->GetParent();
    m_world = m_placed ? root->GetParent() : scene->GetRootNode();
    if (!ZuMotionMakeCaches(m_world) || !MakeCopy(root, count)) {
        DestroyCopy();
        m_error.SetCode(eUnidentifiedError);
        return false;
    }
    // Baking resets the pivot set the limits keep their axis in: the limits
    // are read first, and the rotation order the pose may set goes back to
    // the one the writer caches follow.
    for (Segment& segment : m_segments) {
        ZuMoxNodeLimitsHelper limits(segment.source->GetLimits());
        limits.UpdateFromDefaultPose(segment.source);
        segment.translation = limits.GetDefault(0);
        segment.axis = limits.GetRotationAxis();
        segment.axisLength = limits.GetAxisLen();
        segment.source->SetRotationOrder(0, eEulerXYZ);
    }
    root->BakePivots();
    m_placement.SetIdentity();
    if (m_placed) {
        // Only the translation of the parent's default global transform is taken; its rotation
        // stays out of the placement.
        const ZugeTVector t = root->GetParent()->ComputeDefaultGlobalTransform().GetTranslation();
        for (int c = 0; c < 3; ++c)
            m_placement[12 + c] = t[c] * kUnitsPerCentimetre;
    }
    ResetWorld(true);
    SetBasePositions(scene);
    // The key edits are bracketed once around the whole sampling loop, and the matching end calls
    // follow it.
    for (Segment& segment : m_segments) {
        for (ZuFCurve* curve : segment.curves)
            curve->KeyModifyBegin();
    }
    for (int i = 0; i < count; ++i) {
        options->mProgress(0, "Converting HTR nodes", ZuMotionPercent(i, 2 * std::int64_t(count)));
        ZuTime time;
        // The result can be ignored: BeginSampledWrite has checked that the period is positive and
        // that the last frame's time can be expressed, so the earlier frames fit too.
        ZuMotionFrameTime(start, period, i, time);
        m_world->EvaluateLocalTransformCache(time, true);
        ResetWorld(false);
        SampleFrame(time, i);
    }
    for (Segment& segment : m_segments) {
        for (ZuFCurve* curve : segment.curves)
            curve->KeyModifyEnd();
    }
    options->mProgress(0, "Writing HTR nodes", 50.0f);
    const int segments = int(m_segments.size());
    // The period is checked for a positive value only when there are frames, so an empty range can
    // still bring zero here. The rate is cut to a whole number, 29.97 becoming 29, and held at
    // INT_MAX because converting a larger double to int is undefined.
    const double perSecond = period.Get() > 0 ? 1.0 / period.ToSeconds() : 0.0;
    const int rate = perSecond < double(INT_MAX) ? int(perSecond) : INT_MAX;
    m_file->WriteHeader(segments, count, rate);
    m_file->WriteHierarchyTitle();
    for (const Segment& segment : m_segments) {
        const ZuString name = segment.source->GetNameWithoutPrefix();
        // Kept in a local so that the buffer passed on the next line outlives the conditional
        // expression.
        const ZuString parent =
            segment.parent >= 0 ? m_segments[size_t(segment.parent)].source->GetNameWithoutPrefix() : ZuString();
        m_file->WriteSegmentLine(name.Buffer(), segment.parent >= 0 ? parent.Buffer() : nullptr);
    }
    m_file->WriteBasePositionTitle();
    for (const Segment& segment : m_segments) {
        const ZugeTVector t = segment.copy->GetLocalTranslation();
        const ZugeTVector r = segment.copy->GetLocalRotation();
        m_file->WriteBasePositionLine(segment.source->GetNameWithoutPrefix().Buffer(), t[0], t[1], t[2], r[0], r[1],
                                      r[2], ZuMoxNodeLimitsHelper(segment.copy->GetLimits()).GetAxisLen());
    }
    // Each segment's frames form one block, while the sampling ran frame by frame; the keys in the
    // copy bridge the two orders. Progress covers the second half: segment 5 of 10 reports 25 + 50
    // = 75.
    for (int k = 0; k < segments; ++k) {
        const Segment& segment = m_segments[size_t(k)];
        options->mProgress(0, nullptr, ZuMotionPercent(k, 2 * std::int64_t(segments)) + 50.0f);
        m_file->WriteBlockHeader(segment.source->GetNameWithoutPrefix().Buffer());
        for (int i = 0; i < count; ++i) {
            // Frames are numbered from 1 in the file and from 0 in the curves.
            m_file->WriteFrameLine(i + 1, segment.curves[0]->KeyGetValue(i), segment.curves[1]->KeyGetValue(i),
                                   segment.curves[2]->KeyGetValue(i), segment.curves[3]->KeyGetValue(i),
                                   segment.curves[4]->KeyGetValue(i), segment.curves[5]->KeyGetValue(i));
        }
    }
    m_file->WriteEnd();
    // The names and keys have all been written by now, so the copy can go before Finish decides
    // the result.
    DestroyCopy();
    m_world = nullptr;
    return Finish();
}

}  // namespace moxsdk_2005_08_beta1
