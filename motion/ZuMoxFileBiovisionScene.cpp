// The scene half of a BVH file: nodes, limits and keys for its segments.
#include "base/ZuEulerContinuity.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilterConstantKeyReducer.h"
#include "curves/ZuFCurveFilterGimbleKiller.h"
#include "curves/ZuFCurveFilterUnroll.h"
#include "curves/ZuFCurveSettings.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMotionImport.h"
#include "motion/ZuMotionKeys.h"
#include "motion/ZuMotionNodes.h"
#include "motion/ZuMoxFileBiovision.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeLimitsHelper.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <algorithm>
#include <cmath>

namespace moxsdk_2005_08_beta1 {

namespace {

bool IsFinite(const double v[3])
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The limits of a joint whose one child lies along the offset: a limit frame
// whose x axis points at the child, as pre- and post-rotation.
void SetJointLimits(ZuMoxNode* node, const ZuBvhSegment& segment)
{
    ZuMoxNodeLimitsHelper helper(node->GetLimits());
    // Index 0 of the helper takes the offset here, and index 1 takes the rotation angles.
    helper.SetAuto(0, false);
    helper.SetDefault(0, segment.offset);
    if (segment.isEndSite) {
        helper.SetAuto(1, false);
        helper.SetAxisLen(0.0);
        return;
    }
    // With no child or several there is no single direction to aim at, so only the offset default
    // is set. An end site counts as a child.
    if (segment.children.size() != 1)
        return;
    const ZugeTVector& child = segment.children[0]->offset;
    const double length = std::sqrt(child[0] * child[0] + child[1] * child[1] + child[2] * child[2]);
    // Written as a negation so that a length that is not a number is refused along with zero.
    if (!(length > 0.0) || !std::isfinite(length))
        return;
    const double d[3] = {child[0] / length, child[1] / length, child[2] / length};
    // The shortest turn from the x axis to d, as x, y, z, w: the cross product of the two and one
    // plus their dot product. A child at (0, 2, 0) gives d = (0, 1, 0) and q = (0, 0, 1, 1), a
    // quarter turn about z.
    double q[4] = {0.0, -d[2], d[1], 1.0 + d[0]};
    // A child straight along negative x makes all four terms vanish and leaves no axis to turn
    // about; a half turn about z is used instead.
    if (std::fabs(1.0 + d[0]) < 1e-9) {
        q[0] = 0.0;
        q[1] = 0.0;
        q[2] = 1.0;
        q[3] = 0.0;
    }
    ZugeAffineMatrix m;
    ZugeQuaternionToMatrix(m, q);
    double e[3];
    ZugeMatrixToEulerXYZ(e, m);
    const ZugeTVector angles(e[0], e[1], e[2], 1.0);
    helper.SetAuto(1, false);
    helper.SetDefault(1, angles);
    helper.SetRotationAxis(angles);
    helper.SetAxisLen(length);
    helper.SetRotationType(0);
    helper.SetRotationClampType(1);
    // The widest range is about x, the axis that points at the child.
    helper.SetMin(1, ZugeTVector(-180.0, -150.0, -150.0, 1.0));
    helper.SetMax(1, ZugeTVector(180.0, 150.0, 150.0, 1.0));
}

}  // namespace

// Turns one segment's share of a frame line into a translation and XYZ angles. It reads
// channelCount values from the pointer, in the order the file lists the channels.
void ZuBvhSegment::ApplyChannels(const double* values)
{
    translation = offset;
    // The rotation part alone: nothing else of the matrix is read, so the
    // rest is left unset (clearing all of it costs more than the turns).
    double accumulated[16];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            accumulated[4 * r + c] = r == c ? 1.0 : 0.0;
    }
    for (int i = 0; i < channelCount; ++i) {
        const int channel = channels[i];
        if (channel <= eZposition) {
            // A position value replaces that component of the offset and is not added to it:
            // offset y 5 with Yposition 7 gives 7. Components without a channel keep the offset.
            translation[channel] = values[i];
            continue;
        }
        // The subtraction turns the channel into an axis index, so Zrotation, 5, becomes axis 2.
        ZugeMatrixTurnAbout(accumulated, channel - eXrotation, values[i], true);
    }
    // Whatever order the channels came in, the angles leave here in XYZ order, which the node and
    // the curves take.
    ZugeMatrixToEulerXYZ(rotation, accumulated);
}

// Relies on the segments being in file order: a parent's node exists by the time its children ask
// for it. A failure stops midway and undoes nothing, so earlier segments keep their nodes and
// curves.
bool ZuMoxFileBiovision::BuildNodes(ZuMoxSdkManager* manager, ZuMoxNode* reference, const char* takeName)
{
    if (!manager || !reference)
        return false;
    for (ZuBvhSegment* segment : m_segments) {
        // End site records all carry the name "End"; taking the parent's name tells their nodes
        // apart, such as "Hand_End" under "Hand".
        ZuString name = segment->isEndSite && segment->parent ? ZuString(segment->parent->name) + "_End"
                                                              : ZuString(segment->name);
        ZuMoxNode* node = ZuMotionNewLimbNode(manager, name.Buffer());
        if (!node)
            return false;
        segment->node = node;
        ZuMoxNode* parent = segment->parent ? segment->parent->node : reference;
        // The root's node starts at zero, not at its offset.
        segment->translation = segment->parent ? segment->offset : ZugeTVector(0.0, 0.0, 0.0, 1.0);
        if (!parent || !parent->AddChild(node))
            return false;
        node->SetLocalTranslation(segment->translation);
        node->SetLocalRotation(ZugeTVector(segment->rotation[0], segment->rotation[1], segment->rotation[2], 1.0));
        ZuMoxTakeNode* take = node->CreateTakeNode(takeName);
        if (!take || !node->SetCurrentTakeNode(takeName))
            return false;
        // ReadMotion keys into these pointers, so the nodes have to be built before it runs.
        segment->translationCurves[0] = take->GetTransformTX();
        segment->translationCurves[1] = take->GetTransformTY();
        segment->translationCurves[2] = take->GetTransformTZ();
        segment->rotationCurves[0] = take->GetTransformRX();
        segment->rotationCurves[1] = take->GetTransformRY();
        segment->rotationCurves[2] = take->GetTransformRZ();
        // The root gets no limits.
        if (segment->parent && node->GetLimits())
            SetJointLimits(node, *segment);
    }
    return true;
}

// The rotation nearest the last finite one keyed; a rotation that is not
// finite is keyed as it is but never becomes the reference of the frames
// after it.
void ZuMoxFileBiovision::ContinueRotation(ZuBvhSegment& segment, int index)
{
    if (!IsFinite(segment.rotation))
        return;
    // Frame 0 has nothing before it to stay near.
    if (index > 0) {
        static const int kAxes[3] = {0, 1, 2};
        ZuEulerClosest(segment.rotation, segment.rotation, segment.previousRotation, kAxes);
    }
    // Stores the adjusted angles, not the ones read, so a turn keeps counting up over many frames:
    // after 179, a read -179 continues as 181, and the next frame is matched to 181.
    std::copy(segment.rotation, segment.rotation + 3, segment.previousRotation);
}

// Expects the cursor on the frame time line, where ReadHierarchy leaves it, since each frame
// starts by moving to the next line. Fewer lines than the frame count make the result false, but
// the complete frames stay keyed and are still filtered.
bool ZuMoxFileBiovision::ReadMotion(ZuStreamOptionsMotion* options)
{
    if (!options)
        return false;
    // The smaller of the two counts wins, so the options can ask for fewer frames than the file
    // holds but not for more.
    if (m_frameCount < options->GetFrameCount())
        options->SetFrameCount(m_frameCount);
    const int n = options->GetFrameCount();
    const ZuTime start = options->GetStart();
    const ZuTime period = options->GetFramePeriod();
    // Each keyed segment's curves, translation (when it has a position
    // channel) then rotation, in segment order: the keys of a frame go into
    // them one after the other.
    std::vector<ZuBvhSegment*> keyed;
    std::vector<unsigned char> positioned;
    std::vector<ZuFCurve*> curves;
    bool ok = true;
    try {
        for (ZuBvhSegment* segment : m_segments) {
            // End sites have no channels, so leaving them out does not shift the values of the
            // segments after them.
            if (segment->isEndSite)
                continue;
            keyed.push_back(segment);
            positioned.push_back(segment->HasPositionChannel());
            if (positioned.back())
                curves.insert(curves.end(), segment->translationCurves, segment->translationCurves + 3);
            curves.insert(curves.end(), segment->rotationCurves, segment->rotationCurves + 3);
        }
    } catch (...) {
        ok = false;
    }
    // The file's count only bounds the loop: room is reserved for what the
    // rest of the file can hold and grows as frames arrive.
    const std::int64_t lineBytes = std::max<std::int64_t>(2 * m_totalChannelCount, 2);
    ZuMotionKeyBatch batch(curves.data(), ok ? int(curves.size()) : 0,
                           ZuMotionKeyCapacity(n, GetBytesLeft(), lineBytes), n);
    ok = ok && batch.IsReady();
    std::vector<double> values;
    if (ok) {
        try {
            values.resize(std::size_t(m_totalChannelCount));
        } catch (...) {
            ok = false;
        }
    }
    int keys = 0;
    for (; ok && keys < n; ++keys) {
        const int i = keys;
        options->mProgress(0, "", ZuMotionPercent(i, n));
        ZuTime time;
        if (!ZuMotionFrameTime(start, period, i, time) || !NextLine()) {
            ok = false;
            break;
        }
        // The whole line is read before any key is made, so a short or malformed line never leaves
        // a frame keyed in part of the curves.
        for (double& value : values) {
            if (!ReadDouble(&value, 1.0)) {
                ok = false;
                break;
            }
        }
        if (!ok || !batch.Reserve(i)) {
            ok = false;
            break;
        }
        const double* next = values.data();
        int curve = 0;
        // The curve index has to advance just as the list above was filled: six curves for a
        // segment with a position channel, three for the others. The value pointer moves by the
        // segment's own channel count, which may differ from both.
        for (std::size_t s = 0; s < keyed.size(); ++s) {
            ZuBvhSegment* segment = keyed[s];
            segment->ApplyChannels(next);
            next += segment->channelCount;
            if (positioned[s]) {
                for (int a = 0; a < 3; ++a)
                    ZuMotionCubicKey(batch.Key(curve++, i), time, float(segment->translation[a]));
            }
            ContinueRotation(*segment, i);
            for (int a = 0; a < 3; ++a)
                ZuMotionCubicKey(batch.Key(curve++, i), time, float(segment->rotation[a]));
        }
    }
    // A break skips the increment, so this is the number of complete frames: a failure in frame 5
    // gives 5, for frames 0 to 4.
    batch.End(keys);
    ok = ok && !HasReadError();
    const bool reduce = GetApplyConstantKeyReducer();
    const int mode = GetRotationFilterMode();
    for (ZuBvhSegment* segment : keyed) {
        if (segment->HasPositionChannel() && reduce) {
            ZuFCurveFilterConstantKeyReducer reducer;
            reducer.Apply(segment->translationCurves, 3);
        }
        // The rotation filter runs before the reducer, on curves that still have their key at each
        // frame read. Modes other than 1 and 2 leave the rotations as they were keyed.
        if (mode == 2) {
            ZuFCurveFilterUnroll unroll;
            unroll.Apply(segment->rotationCurves, 3);
        } else if (mode == 1) {
            ZuFCurveFilterGimbleKiller killer;
            killer.Apply(segment->rotationCurves, 3);
        }
        if (reduce) {
            ZuFCurveFilterConstantKeyReducer reducer;
            reducer.Apply(segment->rotationCurves, 3);
        }
    }
    return ok;
}

}  // namespace moxsdk_2005_08_beta1
