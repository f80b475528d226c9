// The nodes, keys, rotation-offset pass and rest pose of an HTR read.
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMotionImport.h"
#include "motion/ZuMotionKeys.h"
#include "motion/ZuMotionNodes.h"
#include "motion/ZuMoxFileMotionAnalysisHtr.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeLimitsHelper.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace moxsdk_2005_08_beta1 {

namespace {

// A frame line holds at least eight numbers and their blanks.
constexpr std::int64_t kFrameLineBytes = 16;

// An end node at the position, its translation locked there.
void PlaceEndNode(ZuMoxNode* end, const ZugeTVector& position)
{
    // Channel 0 is the translation and 1 the rotation, as in SetSegmentLimits. The node and its
    // default get the same position, and the axis length is 0 because no bone goes on from an end
    // node.
    ZuMoxNodeLimitsHelper helper(end->GetLimits());
    helper.SetAuto(0, false);
    helper.SetAuto(1, false);
    helper.SetEnable(0, true);
    end->SetLocalTranslation(position);
    helper.SetDefault(0, position);
    helper.SetAxisLen(0.0);
}

}  // namespace

// Builds the skeleton in stages: resolve parents and find the root, check depths, make the nodes
// with their takes, attach them, then set limits and add end nodes. Run it after ReadStructure and
// before ReadFrames, which keys into the curves gathered here.
bool ZuMoxFileMotionAnalysisHtr::CreateNodes(ZuMoxSdkManager* manager, ZuMoxNode* holder, const char* takeName,
                                             ZuStreamOptionsMotion*)
{
    m_rootNode = nullptr;
    m_byNode.clear();
    if (m_segments.empty() || !manager || !holder)
        return false;
    ZuMoxHtrSegment* root = nullptr;
    for (ZuMoxHtrSegment* segment : m_segments) {
        // A segment whose parent name matches no segment is the root, for example one with the
        // parent GLOBAL. A second one fails the read.
        segment->parent = FindSegment(segment->parentName.Buffer());
        if (!segment->parent) {
            if (root)
                return false;
            root = segment;
        }
    }
    if (!root)
        return false;
    // Depths by the parents, each once, before any node is made: a chain
    // that meets itself never reaches the root.
    std::unordered_map<const ZuMoxHtrSegment*, int> depths;
    for (ZuMoxHtrSegment* segment : m_segments) {
        std::vector<ZuMoxHtrSegment*> chain;
        ZuMoxHtrSegment* at = segment;
        while (at && !depths.count(at)) {
            // Marks a segment as being on the current chain. Meeting the mark again means a loop:
            // with A below B and B below A, the walk from A marks both, comes back to A and finds
            // -1.
            depths[at] = -1;
            chain.push_back(at);
            at = at->parent;
        }
        // The walk ended above the root, giving 0, or at a segment whose depth is known. The chain
        // is then numbered from its top down, so root, hip and knee get 1, 2 and 3.
        int depth = at ? depths[at] : 0;
        if (depth < 0)
            return false;
        for (auto up = chain.rbegin(); up != chain.rend(); ++up) {
            depths[*up] = ++depth;
            if (depth > kMaxDepth)
                return false;
        }
    }
    // Nodes are made in one pass and attached in the next, as a segment may be listed before its
    // parent.
    for (ZuMoxHtrSegment* segment : m_segments) {
        ZuMoxNode* node = ZuMotionNewLimbNode(manager, segment->name.Buffer());
        if (!node)
            return false;
        segment->node = node;
        m_byNode[node] = segment;
        node->SetLocalTranslation(segment->baseTranslation);
        double angles[3];
        // Node rotations are X, Y, Z Euler angles, so the base rotation is converted from its
        // matrix and not taken from the file's angles.
        ZugeMatrixToEulerXYZ(angles, segment->baseRotation);
        node->SetLocalRotation(ZugeTVector(angles[0], angles[1], angles[2], 1.0));
        node->SetLocalScaling(ZugeTVector(1.0, 1.0, 1.0, 1.0));
        ZuMoxTakeNode* take = node->CreateTakeNode(takeName);
        // The take is made current before its curves are fetched, so that later evaluation of the
        // node uses the take being filled.
        if (!take || !node->SetCurrentTakeNode(takeName))
            return false;
        ZuFCurve* curves[ZuMoxHtrSegment::eCurveCount] = {
            take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
            take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ(),
            take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()};
        // The order of the array must be that of ECurve, since curves are later picked by eTx, eRx
        // and eSx plus an axis.
        std::copy(curves, curves + ZuMoxHtrSegment::eCurveCount, segment->curves);
    }
    for (ZuMoxHtrSegment* segment : m_segments) {
        ZuMoxNode* parent = segment->parent ? segment->parent->node : holder;
        if (!parent->AddChild(segment->node))
            return false;
    }
    // Set once all segments are attached. It stays null after an earlier failure, which makes the
    // rotation-offset pass refuse to run.
    m_rootNode = root->node;
    for (ZuMoxHtrSegment* segment : m_segments) {
        // Done after attaching, because the global rest transform depends on the ancestors. It
        // also comes before SetEndNodeLimits, which reads back the axis length stored here.
        SetSegmentLimits(segment);
        if (segment->node->GetChildCount() > 0)
            continue;
        ZuMoxNode* end = ZuMotionNewLimbNode(manager, (segment->name + "_End").Buffer());
        if (!end || !segment->node->AddChild(end))
            return false;
        // The node had no children before, so the end node just added is child 0, which is where
        // SetEndNodeLimits looks for it.
        SetEndNodeLimits(segment);
    }
    return true;
}

// Stores the segment's rest orientation in two forms: restInverse, which OffsetFrame uses on the
// keys, and the rotation axis in the limits, which PlaceEndNodeAlongParent uses to put the end
// node.
void ZuMoxFileMotionAnalysisHtr::SetSegmentLimits(ZuMoxHtrSegment* segment)
{
    ZuMoxNode* node = segment->node;
    ZugeAffineMatrix g;
    ZugeAffineMatrixNormalizeAxes(g, node->ComputeDefaultGlobalTransform());
    segment->restInverse.SetIdentity();
    // With normalized axes the transpose of a rotation is its inverse. The identity set first
    // leaves the translation at zero, so multiplying by this matrix on the right turns a frame
    // without moving its origin.
    TransposeRotationMatrix(segment->restInverse, g);
    ZugeAffineMatrix axis;
    // First +X onto the bone axis, then the rest orientation: the X column of the result is the
    // direction of the bone in the global rest pose.
    ZugeMatrixMultiplyRotation(axis, g, boneAxisMatrix);
    double r[3];
    ZugeMatrixToEulerXYZ(r, axis);
    const ZugeTVector angles(r[0], r[1], r[2], 1.0);
    ZuMoxNodeLimitsHelper helper(node->GetLimits());
    helper.SetAuto(0, false);
    helper.SetAuto(1, false);
    helper.SetDefault(0, node->GetLocalTranslation());
    helper.SetDefault(1, angles);
    helper.SetRotationAxis(angles);
    helper.SetAxisLen(segment->length);
    helper.SetRotationType(0);
    helper.SetRotationClampType(1);
    helper.SetMin(1, ZugeTVector(-180.0, -150.0, -150.0, 1.0));
    helper.SetMax(1, ZugeTVector(180.0, 150.0, 150.0, 1.0));
}

void ZuMoxFileMotionAnalysisHtr::SetEndNodeLimits(ZuMoxHtrSegment* segment)
{
    ZuMoxNode* end = segment->node->GetChild(0);
    if (!end)
        return;
    const double length = ZuMoxNodeLimitsHelper(segment->node->GetLimits()).GetAxisLen();
    ZugeTVector position(0.0, 0.0, 0.0, 1.0);
    // Along the bone axis in the segment's own frame: with axis 1 and length 12 the end node is at
    // (0, 12, 0). When the rotation-offset pass runs, it places the node anew.
    position[boneLengthAxis] = length;
    PlaceEndNode(end, position);
}

// Needs the cursor where ReadStructure left it and the curves made by CreateNodes. Blocks are
// matched to segments by name, so their order in the file is free.
bool ZuMoxFileMotionAnalysisHtr::ReadFrames(ZuStreamOptionsMotion* options)
{
    if (!options || dataType != 0)
        return false;
    // The options may ask for fewer frames than the file has, not for more.
    if (options->GetFrameCount() > frameCount)
        options->SetFrameCount(frameCount);
    const int n = options->GetFrameCount();
    const ZuTime start = options->GetStart();
    const ZuTime period = options->GetFramePeriod();
    // Room for what the rest of the file can hold, grown as frames come.
    const std::int64_t blocks = std::max<std::int64_t>(segmentCount, 1);
    // Sizing by the bytes left, shared evenly among the blocks, keeps a large count in the header
    // from claiming memory the file has no lines for.
    int capacity = ZuMotionKeyCapacity(n, GetBytesLeft() / blocks, kFrameLineBytes);
    const int skipped = frameCount - n;
    for (int k = 0; k < segmentCount; ++k) {
        options->mProgress(0, nullptr, ZuMotionPercent(k, segmentCount));
        // The first title is already under the cursor; later ones follow the last line of the
        // block before.
        if (k > 0 && !NextLine())
            return false;
        ZuMoxHtrSegment* segment = ReadBlockHeader();
        if (!segment)
            return false;
        ZuMotionKeyBatch batch(segment->curves, ZuMoxHtrSegment::eCurveCount, capacity, n);
        bool ok = batch.IsReady();
        int keys = 0;
        for (; ok && keys < n; ++keys) {
            ZuTime time;
            ok = ZuMotionFrameTime(start, period, keys, time) && NextLine() && batch.Reserve(keys) &&
                 ReadFrameLine(segment, batch, keys, time);
            if (!ok)
                break;
        }
        // Runs after a failure too. The loop breaks before counting the failed line, so keys is
        // the number of lines fully read.
        batch.End(keys);
        // The lines a lowered count leaves, up to the end of the file.
        for (int j = 0; ok && j < skipped; ++j)
            ok = NextLine();
        if (!ok || HasReadError())
            return false;
    }
    // Runs before the filters, so that they work on the final rotations and translations.
    if (m_minimizeRotationOffset && !MinimizeRotationOffsets(n))
        return false;
    for (ZuMoxHtrSegment* segment : m_segments) {
        ZuMotionFilterTriple(segment->curves + ZuMoxHtrSegment::eRx, true);
        ZuMotionFilterTriple(segment->curves + ZuMoxHtrSegment::eTx, false);
    }
    return true;
}

// Walks the tree once into a flat list and then runs through that list for each frame. A parent's
// index is below those of its children, so its frames are ready when a child needs them. Run it
// once per set of keys: it overwrites what it reads, and a second run would take the rest
// orientation out again.
bool ZuMoxFileMotionAnalysisHtr::MinimizeRotationOffsets(int frames)
{
    if (frames <= 0)
        return true;
    if (!m_rootNode)
        return false;
    // The walk of every frame, made once: each step's node, its segment
    // (null for an end node) and the step of its parent, parents first.
    struct Step
    {
        ZuMoxNode* node;
        ZuMoxHtrSegment* segment;
        int parent;
    };
    std::vector<Step> steps;
    std::vector<std::pair<ZuMoxNode*, int>> pending{{m_rootNode, -1}};
    while (!pending.empty()) {
        const auto [node, parent] = pending.back();
        pending.pop_back();
        ZuMoxHtrSegment* segment = node ? FindSegmentByNode(node) : nullptr;
        // Any childless node counts as an end node, whether or not a segment belongs to it.
        const bool end = node && node->GetChildCount() == 0;
        if (!end && !segment) {
            // The walk stops there in its first frame: frame by frame, as
            // it would.
            for (int j = 0; j < frames; ++j) {
                if (!MinimizeRotationOffset(j))
                    return false;
            }
            return true;
        }
        steps.push_back({node, end ? nullptr : segment, parent});
        const int index = int(steps.size()) - 1;
        // Children are pushed last to first, so the stack hands them out first to last, the same
        // order as in MinimizeRotationOffset.
        for (int i = end ? 0 : node->GetChildCount(); i-- > 0;)
            pending.emplace_back(node->GetChild(i), index);
    }
    // The values are written through the keys; what setting them one by one
    // would record is recorded, and announced once, when the pass ends.
    std::vector<int> framesDone(steps.size(), 0);
    // Closes the modification brackets when the pass is left, also on a failed frame. A step with
    // nothing written passes the empty range 0 to -1.
    struct Brackets
    {
        const std::vector<Step>& steps;
        const std::vector<int>& done;
        ~Brackets()
        {
            for (std::size_t k = 0; k < steps.size(); ++k) {
                for (int c = 0; steps[k].segment && c < ZuMoxHtrSegment::eCurveCount; ++c) {
                    if (ZuFCurve* curve = steps[k].segment->curves[c]) {
                        // The pass writes translations and rotations only.
                        if (c < ZuMoxHtrSegment::eSx)
                            curve->KeyValuesSet(0, done[k] - 1);
                        curve->KeyModifyEnd();
                    }
                }
            }
        }
    };
    for (const Step& step : steps) {
        for (int c = 0; step.segment && c < ZuMoxHtrSegment::eCurveCount; ++c) {
            if (step.segment->curves[c])
                step.segment->curves[c]->KeyModifyBegin();
        }
    }
    // Declared after the two vectors it refers to, so it is destroyed, and reads them, while they
    // still exist.
    const Brackets brackets{steps, framesDone};
    // Each step's old and new global frame in the current frame.
    std::vector<ZugeAffineMatrix> oldGlobals(steps.size()), newGlobals(steps.size());
    const ZugeAffineMatrix identity;
    for (int frame = 0; frame < frames; ++frame) {
        for (std::size_t k = 0; k < steps.size(); ++k) {
            const Step& step = steps[k];
            if (!step.segment) {
                // Every frame places an end node the same way.
                if (frame == 0)
                    PlaceEndNodeAlongParent(step.node);
                continue;
            }
            // The root has no parent step and starts from the identity, so these frames are
            // relative to the holder.
            const ZugeAffineMatrix& oldParent = step.parent < 0 ? identity : oldGlobals[std::size_t(step.parent)];
            const ZugeAffineMatrix& newParent = step.parent < 0 ? identity : newGlobals[std::size_t(step.parent)];
            if (!OffsetFrame(step.segment, frame, oldParent, newParent, oldGlobals[k], newGlobals[k], false))
                return false;
            // Counted after the keys are written, so a failed frame is left out of the range.
            framesDone[k] = frame + 1;
        }
    }
    return true;
}

// After the pass a segment at rest has no global rotation left, so the bone's global rest
// direction is also its direction in the segment's frame. That is why the end node moves off the
// plain axis SetEndNodeLimits chose.
void ZuMoxFileMotionAnalysisHtr::PlaceEndNodeAlongParent(ZuMoxNode* node)
{
    // An end node: along the parent's bone axis, at its length.
    ZuMoxNode* parent = node->GetParent();
    // Reads the axis angles and the length that SetSegmentLimits stored for the parent.
    ZuMoxNodeLimitsHelper limits(parent ? parent->GetLimits() : nullptr);
    const ZugeTVector axis = limits.GetRotationAxis();
    ZugeAffineMatrix turn;
    ZugeEulerXYZToMatrix(turn, axis[0], axis[1], axis[2]);
    const double length = limits.GetAxisLen();
    // The first three entries are the image of +X, the bone direction: angles (0, 0, 90) and
    // length 12 give (0, 12, 0).
    PlaceEndNode(node, ZugeTVector(turn[0] * length, turn[1] * length, turn[2] * length, 1.0));
}

// Rewrites one segment's keys so that its rest orientation counts as zero. For a root resting at
// 30 degrees about Z below an unrotated holder, a key of 50 becomes 20. Both parent frames are
// passed in because the parent's own keys have already been overwritten by then.
bool ZuMoxFileMotionAnalysisHtr::OffsetFrame(ZuMoxHtrSegment* segment, int frame, const ZugeAffineMatrix& oldParent,
                                             const ZugeAffineMatrix& newParent, ZugeAffineMatrix& oldGlobal,
                                             ZugeAffineMatrix& newGlobal, bool announce)
{
    ZuFCurve** c = segment->curves;
    // The translation X curve stands for all six, as ReadFrameLine keys them at the same index.
    if (frame >= c[ZuMoxHtrSegment::eTx]->KeyGetCount())
        return false;
    double r[3];
    double t[3];
    for (int a = 0; a < 3; ++a) {
        r[a] = c[ZuMoxHtrSegment::eRx + a]->KeyGetValue(frame);
        t[a] = c[ZuMoxHtrSegment::eTx + a]->KeyGetValue(frame);
    }
    const ZugeAffineMatrix local = ZuMotionAffine(r, t);
    // The global frame as the file describes it, from the untouched parent frame; the children
    // build on it in turn.
    ZugeAffineMatrixMultiply(oldGlobal, oldParent, local);
    // Takes the rest orientation out on the right, which keeps the origin where it was.
    ZugeAffineMatrixMultiply(newGlobal, oldGlobal, segment->restInverse);
    // Written in full where it is read: its x, y, z columns.
    double x[16];
    // Expresses the new global frame in the parent's new frame, giving the local values to store.
    // The translation changes too, since the parent's axes have turned; it sits at entries 12 to
    // 14.
    AffineInverseMultiply(x, newParent, newGlobal);
    ZugeAffineMatrixGetRotation(r, x);
    for (int a = 0; a < 3; ++a) {
        if (announce) {
            c[ZuMoxHtrSegment::eTx + a]->KeySetValue(frame, float(x[12 + a]));
            c[ZuMoxHtrSegment::eRx + a]->KeySetValue(frame, float(r[a]));
        } else {
            // Writes straight into the key with no event; MinimizeRotationOffsets reports the
            // whole range at its end.
            c[ZuMoxHtrSegment::eTx + a]->KeyGetPtr(frame)->SetValue(float(x[12 + a]));
            c[ZuMoxHtrSegment::eRx + a]->KeyGetPtr(frame)->SetValue(float(r[a]));
        }
    }
    return true;
}

// Does the pass for a single frame with its own walk of the tree. It serves hierarchies holding a
// node that has children but no segment, where it fails on reaching that node, after the segments
// before it have been rewritten.
bool ZuMoxFileMotionAnalysisHtr::MinimizeRotationOffset(int frame)
{
    if (!m_rootNode)
        return false;
    // (node, old parent frame, new parent frame), parents first.
    std::vector<std::tuple<ZuMoxNode*, ZugeAffineMatrix, ZugeAffineMatrix>> pending;
    pending.emplace_back(m_rootNode, ZugeAffineMatrix(), ZugeAffineMatrix());
    while (!pending.empty()) {
        auto [node, oldParent, newParent] = std::move(pending.back());
        pending.pop_back();
        if (!node)
            return false;
        // An end node has no keys to rewrite, so it is placed and the walk goes on.
        if (node->GetChildCount() == 0) {
            PlaceEndNodeAlongParent(node);
            continue;
        }
        ZuMoxHtrSegment* segment = FindSegmentByNode(node);
        if (!segment)
            return false;
        ZugeAffineMatrix oldGlobal, newGlobal;
        if (!OffsetFrame(segment, frame, oldParent, newParent, oldGlobal, newGlobal, true))
            return false;
        for (int i = node->GetChildCount(); i-- > 0;)
            pending.emplace_back(node->GetChild(i), oldGlobal, newGlobal);
    }
    return true;
}

// Stores the base position of each segment under its name. It uses the segments and not their
// nodes, so the keys and the rotation-offset pass have no effect on it.
bool ZuMoxFileMotionAnalysisHtr::CreateRestPose(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene,
                                                const char* name)
{
    if (!manager || !scene)
        return false;
    ZuString poseName = name ? name : "";
    poseName += "_RESTPOSE";
    ZuMoxPose* pose = manager->CreatePose(poseName.Buffer(), 0);
    if (!pose)
        return false;
    for (ZuMoxHtrSegment* segment : m_segments) {
        double r[3];
        ZugeMatrixToEulerXYZ(r, segment->baseRotation);
        const double t[3] = {segment->baseTranslation[0], segment->baseTranslation[1], segment->baseTranslation[2]};
        const double s[3] = {1.0, 1.0, 1.0};
        ZugeMatrix matrix;
        // Relative to the parent segment, like the base position itself, with unit scale.
        ZugeMatrixFromTRS(matrix, t, r, s);
        if (pose->Add(segment->name.Buffer(), matrix, true) < 0)
            return false;
    }
    // Reached once all segments are in, so a pose that could not be filled is not added to the
    // scene.
    return scene->AddPose(pose);
}

ZuMoxPose* ZuMoxFileMotionAnalysisHtr::FindRestPose(ZuMoxSceneContainer* scene, const char* name)
{
    if (!scene)
        return nullptr;
    // Builds the name as CreateRestPose does; the two suffixes must stay the same for a pose to be
    // found again.
    ZuString wanted = name ? name : "";
    wanted += "_RESTPOSE";
    for (int i = 0; i < scene->GetPoseCount(); ++i) {
        ZuMoxPose* pose = scene->GetPose(i);
        // Null poses and poses without a name are passed over, and the first full match wins.
        if (pose && pose->GetName() && wanted == pose->GetName())
            return pose;
    }
    return nullptr;
}

}  // namespace moxsdk_2005_08_beta1
