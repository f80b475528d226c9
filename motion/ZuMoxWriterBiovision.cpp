/*
 * Exports a node tree as BVH text: the joint hierarchy first, then the channel values frame by
 * frame. BVH matches values to joints by position alone, so WriteHierarchy and WriteFrame must
 * visit the same joints in the same order; a change to one walk needs the same change in the
 * other. Both multiply the scaling of the ancestors into the offsets, since the format has no
 * scale in its hierarchy. The root and the tip offsets are members that hold for one Write.
 */
#include "motion/ZuMoxWriterBiovision.h"

#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "curves/ZuFCurve.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionAxes.h"
#include "motion/ZuMotionFrameTime.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeLimitsHelper.h"
#include "scene/ZuMoxNodeWalk.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSkeleton.h"
#include "scene/ZuMoxTakeNode.h"

#include <cstring>
#include <vector>

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr int kZxyOrder = 6;  // YXZ: the reader turns Y, then X, then Z

bool BvhNameRefused(const ZuMoxNode& node)
{
    // A carriage return splits the name; past 127 characters it is cut.
    const ZuString name = node.GetNameWithoutPrefix();
    return std::strchr(name.Buffer(), '\r') || name.GetLen() > ZuBvhSegment::kMaxNameLength;
}

// Multiplies axis by axis; the fourth component is set to 1, not multiplied.
ZugeTVector Times(const ZugeTVector& a, const ZugeTVector& b)
{
    return ZugeTVector(a[0] * b[0], a[1] * b[1], a[2] * b[2], 1.0);
}

ZugeTVector Scaling(const double* m)
{
    double s[3];
    ZugeAffineMatrixGetScaling(s, m);
    return ZugeTVector(s[0], s[1], s[2], 1.0);
}

// One key on one of the three axes is enough; a missing curve counts as unkeyed.
bool Keyed(ZuMoxTakeNode* take, const char* part)
{
    for (const char* axis : {"X", "Y", "Z"}) {
        ZuFCurve* curve = take->GetCurve("Transform", part, axis);
        if (curve && curve->KeyGetCount() > 0)
            return true;
    }
    return false;
}

}  // namespace

ZuStreamOptions* ZuMoxWriterBiovision::GetWriteOptions()
{
    ZuStreamOptionsMotion* options = NewSingleRootOptions();
    if (options)
        options->SetOption(kTranslation, 0);
    return options;
}

// Tells whether a node is written as an End Site rather than as a joint. It must have no children
// and no siblings. A limb node with translation or rotation keys in a current take other than the
// default one then counts just if its name contains "_EndSite"; any other such node counts as it
// is.
bool ZuMoxWriterBiovision::IsEndSite(ZuMoxNode* node)
{
    if (!node || node->GetChildCount() > 0)
        return false;
    ZuMoxNode* parent = node->GetParent();
    if (parent && parent->GetChildCount() > 1)
        return false;
    ZuMoxSkeleton* skeleton = node->GetSkeleton();
    ZuMoxTakeNode* take = node->GetCurrentTakeNode();
    if (!skeleton || skeleton->GetSkeletonType() != ZuMoxSkeleton::eLimbNode || !take || node->IsDefaultTake(take) ||
        (!Keyed(take, "T") && !Keyed(take, "R")))
        return true;
    return std::strstr(node->GetNameWithoutPrefix().Buffer(), "_EndSite") != nullptr;
}

bool ZuMoxWriterBiovision::Write(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions)
{
    ZuStreamOptionsMotion* options = nullptr;
    m_root = BeginSampledWrite(scene, streamOptions, "BVH", &BvhNameRefused, options);
    if (!m_root)
        return false;
    const int count = options->GetFrameCount();
    const ZuTime start = options->GetStart();
    const ZuTime period = options->GetFramePeriod();
    // A value other than 1 leaves the translation of the joints out.
    const bool rotationsOnly = options->GetOption(kTranslation) != 1;
    m_exportFromGlobal = options->GetOption(kExportFromGlobalPosition) == 1;
    // Baking resets the pivots the limits keep their axis in: the End Sites
    // are read first.
    m_endOffsets.clear();
    ZuMoxWalkSubtree(m_root, [this](ZuMoxNode* node) {
        // A leaf that is a joint needs a tip made up for it; an End Site node brings its own
        // offset.
        if (node->GetChildCount() == 0 && !IsEndSite(node)) {
            ZuMoxNodeLimitsHelper limits(node->GetLimits());
            limits.UpdateFromDefaultPose(node);
            const ZugeTVector axis = limits.GetRotationAxis();
            ZugeAffineMatrix turn;
            ZugeEulerXYZToMatrix(turn, axis[0], axis[1], axis[2]);
            const double length = limits.GetAxisLen();
            // The tip lies along the X axis turned by the limit axis, at the axis length: with
            // zero angles and length 5 it is 5, 0, 0.
            m_endOffsets[node] = ZugeTVector(turn[0] * length, turn[1] * length, turn[2] * length, 1.0);
        }
        return true;
    });
    m_root->BakePivots();
    WriteHierarchy(rotationsOnly);
    m_file->WriteMotionHeader(count, period.ToSeconds());
    for (int i = 0; i < count; ++i) {
        options->mProgress(0, "Writing BVH nodes", ZuMotionPercent(i, count));
        ZuTime time;
        ZuMotionFrameTime(start, period, i, time);
        m_file->BeginFrame();
        WriteFrame(time, rotationsOnly);
        m_file->EndFrame();
    }
    // Both are reset so that no node pointers of this scene outlive the write.
    m_root = nullptr;
    m_endOffsets.clear();
    return Finish();
}

// Walks the tree depth first with a stack of its own instead of recursion. A joint's closing entry
// is pushed before its children, so it comes off after the whole subtree and the brace lands in
// the right place.
void ZuMoxWriterBiovision::WriteHierarchy(bool rotationsOnly)
{
    struct Pending
    {
        ZuMoxNode* node;
        int level;
        ZugeTVector scale;
        bool close;
    };
    std::vector<Pending> pending{{m_root, 0, ZugeTVector(1.0, 1.0, 1.0, 1.0), false}};
    while (!pending.empty()) {
        // Copied, since the entry is popped at once and later pushes may move the vector's
        // storage.
        const Pending at = pending.back();
        pending.pop_back();
        if (at.close) {
            m_file->WriteCloseBrace(at.level);
            continue;
        }
        ZuMoxNode* node = at.node;
        // Global export changes the root alone; the nodes below it stay local to their parents.
        const ZugeAffineMatrix& transform = node == m_root && m_exportFromGlobal
                                                ? node->ComputeDefaultGlobalTransform()
                                                : node->EvaluateDefaultLocalTransform();
        const ZugeTVector offset = Times(transform.GetTranslation(), at.scale);
        // A node's own scaling acts on its children, not on its own offset: below two nested nodes
        // scaled by 2, a child offset of 3 is written as 12.
        const ZugeTVector childScale = Times(Scaling(transform), at.scale);
        if (IsEndSite(node)) {
            m_file->WriteEndSite(offset, at.level);
            continue;
        }
        m_file->WriteJointHeader(node->GetNameWithoutPrefix().Buffer(), node == m_root, offset, at.level,
                                 rotationsOnly, true);
        pending.push_back({node, at.level, childScale, true});
        const int children = node->GetChildCount();
        if (children == 0) {
            auto end = m_endOffsets.find(node);
            // A leaf joint without a stored tip gets one at its own origin.
            const ZugeTVector tip = end == m_endOffsets.end() ? ZugeTVector(0.0, 0.0, 0.0, 1.0) : end->second;
            m_file->WriteEndSite(Times(tip, childScale), at.level + 1);
        }
        // Pushed last to first so that the first child comes off the stack first and the scene's
        // order is kept.
        for (int i = children; i-- > 0;) {
            if (ZuMoxNode* child = node->GetChild(i))
                pending.push_back({child, at.level + 1, childScale, false});
        }
    }
}

// Repeats the walk of WriteHierarchy for one frame, with transforms evaluated at the given time
// instead of the default pose. No closing entries are needed, since a frame is a flat run of
// values.
void ZuMoxWriterBiovision::WriteFrame(ZuTime time, bool rotationsOnly)
{
    std::vector<std::pair<ZuMoxNode*, ZugeTVector>> pending{{m_root, ZugeTVector(1.0, 1.0, 1.0, 1.0)}};
    while (!pending.empty()) {
        const auto [node, scale] = pending.back();
        pending.pop_back();
        // An End Site has no channels, and as it has no children, no subtree is lost here.
        if (IsEndSite(node))
            continue;
        const ZugeAffineMatrix transform = node == m_root && m_exportFromGlobal ? node->EvaluateGlobalTransform(time)
                                                                                : node->EvaluateLocalTransform(time);
        const ZugeTVector translation = Times(transform.GetTranslation(), scale);
        double euler[3];
        ZuMotionRotation(euler, transform);
        ZugeAffineMatrix turn;
        // The XYZ angles are turned back into a matrix that holds rotation alone, which is then
        // split in the order the file uses; the XYZ angles themselves would be read back as a
        // different pose.
        ZugeEulerXYZToMatrix(turn, euler[0], euler[1], euler[2]);
        double angles[3];
        ZugeMatrixToEulerByOrder(angles, turn, kZxyOrder);
        m_file->WriteJointValues(node == m_root, translation, angles, rotationsOnly);
        const ZugeTVector childScale = Times(Scaling(transform), scale);
        // The same reversed push as in WriteHierarchy, which keeps the values lined up with the
        // joints.
        for (int i = node->GetChildCount(); i-- > 0;) {
            if (ZuMoxNode* child = node->GetChild(i))
                pending.push_back({child, childScale});
        }
    }
}

}  // namespace moxsdk_2005_08_beta1
