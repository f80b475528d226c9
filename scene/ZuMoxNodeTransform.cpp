/*
 * Computes the local and global transforms of a node and keeps them in one block of caches made on
 * demand. The evaluation caches hold what curves or channel defaults give, one for a time and one
 * for the default pose; a global matrix is composed from the parent's, so ancestors are brought up
 * to date first. The writer caches hold translation, rotation and scaling apart, carry a state
 * number that marks them as done, and can be derived from local to global or back, then stored
 * into properties or curves. Without memory for the block, evaluation works afresh, while writer
 * updates leave that node alone.
 */
#include "scene/ZuMoxNode.h"

#include "base/ZuHeap.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeVectorMath.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveMath.h"
#include "curves/ZuFCurveNode.h"
#include "curves/ZuFCurveTreeStamp.h"
#include "objects/ZuPlugConnectionStamp.h"
#include "scene/ZuMoxNodeWalk.h"
#include "scene/ZuMoxTakeNode.h"
#include "scene/ZuMoxTransformMath.h"

#include <cstring>
#include <new>
#include <optional>

namespace moxsdk_2005_08_beta1 {

namespace {

// Part 0 is translation, 1 rotation and 2 scaling. The arrays of limits, values, hints and
// channels below use the same index, so their orders must agree.
const char* const kSteps[3] = {"T", "R", "S"};
const char* const kComponents[3] = {"X", "Y", "Z"};
// What a take initialises missing transform properties with.
const double kMissing[3] = {0.0, 0.0, 1.0};

// "T", "R" and "S" of the take, each null when missing.
void TransformChannels(ZuMoxTakeNode* take, ZuFCurveNode* channels[3], bool* propertyNamed = nullptr)
{
    // Without a take or a root the three channels come back null, which callers treat as missing
    // values and not as an error. propertyNamed warns the caller that the result must not be kept
    // against the tree stamp.
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    if (propertyNamed)
        *propertyNamed = false;
    if (root)
        root->FindChildrenBySteps(kSteps, 3, channels, propertyNamed);
    else
        channels[0] = channels[1] = channels[2] = nullptr;
}

// The channel's own default, then its children's, three at most: a channel
// read from a file may hold more.
void ReadDefaults(const ZuFCurveNode& channel, double out[3])
{
    // Entries without a curve keep what the caller put in. With no curve of its own and two child
    // curves at 5 and 7, a channel gives 5, 7 and the caller's third value; a curve of its own
    // would take the first place and push the children back by one.
    int n = 0;
    if (const ZuFCurve* curve = channel.GetFCurve())
        out[n++] = curve->GetValue();
    for (int i = 0; i < channel.GetCount() && n < 3; ++i)
        if (const ZuFCurve* curve = channel.Get(i)->GetFCurve())
            out[n++] = curve->GetValue();
}

// Compares bits and not numbers: 0.0 and -0.0 count as different, while equal NaN patterns count
// as the same. A needless difference costs a recomputation, never a wrong reuse.
bool SameBits(const double* a, const double* b, int n)
{
    return std::memcmp(a, b, sizeof(double) * std::size_t(n)) == 0;
}

// The pose's values are the cache's local ones, to the bit.
bool PoseHolds(const ZuMoxDefaultPose& pose, const ZuMoxTransformEvalCache& cache)
{
    auto same = [](const ZugeTVector& a, const ZugeTVector& b) {
        return std::memcmp(static_cast<const double*>(a), static_cast<const double*>(b), 3 * sizeof(double)) == 0;
    };
    return same(pose.mTranslation, cache.mLocalTranslation) && same(pose.mRotation, cache.mLocalRotation) &&
           same(pose.mScaling, cache.mLocalScaling);
}

// The parent's local scaling travels with its global parts, so the caller must have brought both
// to the same time first.
ZuMoxParentParts ParentParts(const ZuMoxTransformEvalCache& cache)
{
    return {cache.mGlobalMatrix, cache.mGlobalRotation, cache.mGlobalScaling, cache.mLocalScaling};
}

// With the overload below, this lets the same composing functions write into an evaluation cache
// or a writer cache.
ZuMoxGlobalParts GlobalParts(ZuMoxTransformEvalCache& cache)
{
    return {cache.mGlobalMatrix, cache.mGlobalTranslation, cache.mGlobalRotation, cache.mGlobalScaling};
}

ZuMoxGlobalParts GlobalParts(ZuMoxTransformCache& cache)
{
    return {cache.mMatrix, cache.mTranslation, cache.mRotation, cache.mScaling};
}

// Reads a scaling matrix back into a vector; whatever lies off the diagonal is ignored.
ZugeTVector Diagonal(const ZugeAffineMatrix& m)
{
    return ZugeTVector(m.GetElement(0, 0), m.GetElement(1, 1), m.GetElement(2, 2), 1.0);
}

// Points are row vectors here, so the translation sits in row 3.
ZugeTVector TranslationOf(const ZugeAffineMatrix& m)
{
    return ZugeTVector(m.GetElement(3, 0), m.GetElement(3, 1), m.GetElement(3, 2), 1.0);
}

// The angles of a writer cache's rotation for the order.
ZugeTVector CacheAngles(const ZuMoxTransformCache& cache, int orderIndex)
{
    // The axes are normalised before the angles are taken, and the angles are those of the given
    // order: the same matrix read in another order gives other numbers.
    ZugeAffineMatrix rotation;
    ZuMoxNormalizedAxes(rotation, cache.mRotation, false);
    ZugeTVector r(0.0, 0.0, 0.0, 1.0);
    ZuMoxOrderAngles(r, rotation, orderIndex);
    return r;
}

// A writer cache's matrix: the rows of its rotation scaled by the diagonal
// of its scaling, then its translation.
void ComposeLocalMatrix(ZuMoxTransformCache& cache)
{
    const ZugeTVector s = Diagonal(cache.mScaling);
    ZugeMatrixScaleRows(cache.mMatrix, cache.mRotation, s);
    // Element 12 is row 3, column 0 of the 4 by 4 matrix (3 * 4 + 0), the place TranslationOf
    // reads from.
    ZugeVector3Set(static_cast<double*>(cache.mMatrix) + 12, cache.mTranslation[0], cache.mTranslation[1],
                   cache.mTranslation[2]);
}

} // namespace

// Evaluation caches

ZuMoxNode* ZuMoxNode::EvaluationParent()
{
    // Read first: the lookup may make a view of the holder, which moves it.
    const uint64_t stamp = ZuPlugConnectionStamp().Get();
    // The known flag is separate from the pointer because null is a valid answer, that of a root.
    // Keeping the stamp read before the lookup means that a change made during it leads to another
    // lookup, not to a stale parent.
    if (!m_evaluationParentKnown || m_evaluationParentStamp != stamp) {
        m_evaluationParent = GetParent();
        m_evaluationParentStamp = stamp;
        m_evaluationParentKnown = true;
    }
    return m_evaluationParent;
}

// Returns null when memory runs out, and the next call tries again, so callers have to test the
// result. The block is raw heap memory with an object constructed in it, so it must be destroyed
// and given back to that heap, not deleted.
ZuMoxNodeEvaluation* ZuMoxNode::Evaluation()
{
    if (!m_evaluation) {
        // Through the containers' heap, whose failures a test can choose.
        if (void* block = ZuHeapRealloc(nullptr, sizeof(ZuMoxNodeEvaluation)))
            m_evaluation = new (block) ZuMoxNodeEvaluation;
    }
    return m_evaluation;
}

// Lets a caller make the block ahead of time and learn whether that failed.
bool ZuMoxNode::MakeTransformCaches()
{
    return Evaluation() != nullptr;
}

// Gathers what the default pose needs for both matrices: clamped values, the local matrix, and the
// rotation and pivoted translation from which the global one is composed.
void ZuMoxNode::MakeDefaultPose(ZuMoxDefaultPose& pose)
{
    // Read before the channels, so that a tree change in the meantime leaves an old stamp behind
    // and the next use rebuilds the pose.
    const uint64_t stamp = ZuFCurveTreeStamp().Get();
    ZuFCurveNode* channels[3];
    bool propertyNamed = false;
    TransformChannels(GetDefaultTakeNode(), channels, &propertyNamed);
    const ZuMoxTransformState& state = TransformValues();
    const ZuMoxLimitState* limits[3] = {&state.mTranslationLimits, &state.mRotation.mLimits, &state.mScalingLimits};
    ZugeTVector* values[3] = {&pose.mTranslation, &pose.mRotation, &pose.mScaling};
    for (int part = 0; part < 3; ++part) {
        double v[3] = {kMissing[part], kMissing[part], kMissing[part]};
        if (channels[part])
            ReadDefaults(*channels[part], v);
        // Missing values are clamped as well: a scaling without a channel starts at 1, but its
        // limits can still move it.
        ZuMoxClamp(v, *limits[part]);
        values[part]->Set(v[0], v[1], v[2], 1.0);
    }
    // The local matrix comes from the three vectors alone. The node's transform state enters
    // through the rotation matrix and pivot offset, which serve the global matrix.
    pose.mLocalMatrix.SetFromTRS(pose.mTranslation, pose.mRotation, pose.mScaling);
    ZuMoxRotationMatrix(pose.mRotationMatrix, pose.mRotation, state);
    ZuMoxPivotOffset(pose.mPivotedTranslation, pose.mRotationMatrix, pose.mScaling, state);
    // A translation of (1, 2, 3) with a pivot offset of (0.5, 0, 0) gives (1.5, 2, 3).
    for (int i = 0; i < 3; ++i)
        pose.mPivotedTranslation[i] += pose.mTranslation[i];
    pose.mInheritType = ZuMoxEvaluatedInheritType(state.mInheritType);
    // A channel named by a property may be renamed behind the stamp's back.
    pose.mValid = !propertyNamed;
    pose.mTreeStamp = stamp;
    pose.mStateStamp = m_stateStamp;
}

// The pose is rebuilt when the curve tree or the node's transform state has a new stamp. One that
// was never valid, because a property names a channel, is rebuilt on each call.
inline const ZuMoxDefaultPose& ZuMoxNode::DefaultPose(ZuMoxNodeEvaluation& caches)
{
    ZuMoxDefaultPose& pose = caches.mPose;
    if (!pose.mValid || pose.mTreeStamp != ZuFCurveTreeStamp().Get() || pose.mStateStamp != m_stateStamp)
        MakeDefaultPose(pose);
    return pose;
}

// Remembers the channels of one take. The returned array lies in the cache block and is
// overwritten when another take is asked for. A null take gives three null channels, and these are
// remembered too.
ZuFCurveNode* const* ZuMoxNode::TakeChannels(ZuMoxNodeEvaluation& caches, ZuMoxTakeNode* take)
{
    const uint64_t stamp = ZuFCurveTreeStamp().Get();
    if (!caches.mChannelsKnown || caches.mChannelTake != take || caches.mChannelStamp != stamp) {
        bool propertyNamed = false;
        TransformChannels(take, caches.mChannels, &propertyNamed);
        caches.mChannelTake = take;
        caches.mChannelStamp = stamp;
        // A channel named by a property may be renamed behind the stamp's back.
        caches.mChannelsKnown = !propertyNamed;
    }
    return caches.mChannels;
}

// An index outside the take list gives null, from which evaluation goes on with the missing values
// 0, 0 and 1.
ZuMoxTakeNode* ZuMoxNode::CurrentEvaluatedTake()
{
    const int current = GetCurrentTakeNodeIndex();
    return current >= 0 && current < GetTakeNodeCount() ? GetTakeNode(current) : nullptr;
}

// Fills the local half of a cache, either by copying a default pose or by evaluating channels. The
// global half is not touched and may then belong to another time.
inline void ZuMoxNode::EvaluateLocalInto(ZuMoxTransformEvalCache& cache, const ZuMoxDefaultPose* pose,
                                  ZuFCurveNode* const* channels, ZuTime time, bool matrix) const
{
    if (pose) {
        cache.mLocalTranslation = pose->mTranslation;
        cache.mLocalRotation = pose->mRotation;
        cache.mLocalScaling = pose->mScaling;
        cache.mLocalMatrix = pose->mLocalMatrix;
        matrix = true;
    } else {
        const ZuMoxTransformState& state = TransformValues();
        const ZuMoxLimitState* limits[3] = {&state.mTranslationLimits, &state.mRotation.mLimits,
                                            &state.mScalingLimits};
        ZugeTVector* values[3] = {&cache.mLocalTranslation, &cache.mLocalRotation, &cache.mLocalScaling};
        // Each part has one hint, shared by its three curves and kept in the cache from one call
        // to the next.
        int* hints[3] = {&cache.mTranslationHint, &cache.mRotationHint, &cache.mScalingHint};
        for (int part = 0; part < 3; ++part) {
            double v[3] = {kMissing[part], kMissing[part], kMissing[part]};
            // The curves themselves: the channel's own cache of a time
            // would outlive key changes that a take switch must show.
            ZuFCurve* curves[3];
            if (channels[part] && channels[part]->GetPlainCurves(curves, 3)) {
                for (int i = 0; i < 3; ++i)
                    v[i] = curves[i]->Evaluate(time, hints[part]);
            } else if (channels[part]) {
                // Taken when the channel does not offer three plain curves; the bound of 3 keeps a
                // larger channel from writing past v.
                channels[part]->EvaluateBounded(v, 3, time, hints[part], false);
            }
            ZuMoxClamp(v, *limits[part]);
            values[part]->Set(v[0], v[1], v[2], 1.0);
        }
        if (matrix)
            cache.mLocalMatrix.SetFromTRS(cache.mLocalTranslation, cache.mLocalRotation, cache.mLocalScaling);
    }
    cache.mLocalTime = time;
    cache.mLocalValid = true;
    // Records whether the matrix was made too. LocalMatrixAt can then complete it later without
    // evaluating the curves again.
    cache.mLocalMatrixValid = matrix;
}

// The default pose and the timed values live in separate caches, so evaluating one never disturbs
// the other.
inline void ZuMoxNode::EvaluateLocal(ZuMoxNodeEvaluation& caches, bool fromDefault, ZuTime time, bool matrix)
{
    if (fromDefault)
        EvaluateLocalInto(caches.mDefault, &DefaultPose(caches), nullptr, time, true);
    else
        EvaluateLocalInto(caches.mTime, nullptr, TakeChannels(caches, CurrentEvaluatedTake()), time, matrix);
}

// Does the same work without the cache block: pose and channels are looked up anew each time, and
// the results go to storage the caller owns.
void ZuMoxNode::EvaluateLocalAfresh(ZuMoxTransformEvalCache& cache, ZuMoxDefaultPose* pose, ZuTime time)
{
    if (pose) {
        MakeDefaultPose(*pose);
        EvaluateLocalInto(cache, pose, nullptr, time, true);
        return;
    }
    ZuFCurveNode* channels[3];
    TransformChannels(CurrentEvaluatedTake(), channels);
    EvaluateLocalInto(cache, nullptr, channels, time, true);
}

inline const ZugeAffineMatrix& ZuMoxNode::LocalMatrixAt(ZuMoxNodeEvaluation& caches, ZuTime time)
{
    ZuMoxTransformEvalCache& cache = caches.mTime;
    // The test covers validity and time, not the take or the keys, so whatever changes those must
    // clear mLocalValid. If the values for this time were taken without a matrix, just the matrix
    // is built from them.
    if (!cache.mLocalValid || cache.mLocalTime != time) {
        EvaluateLocal(caches, false, time);
    } else if (!cache.mLocalMatrixValid) {
        cache.mLocalMatrix.SetFromTRS(cache.mLocalTranslation, cache.mLocalRotation, cache.mLocalScaling);
        cache.mLocalMatrixValid = true;
    }
    return cache.mLocalMatrix;
}

inline const ZugeAffineMatrix& ZuMoxNode::DefaultLocalMatrix(ZuMoxNodeEvaluation& caches)
{
    // Once taken, the default values stay until mLocalValid is cleared; a rebuilt pose alone does
    // not replace them. ComposeGlobalInto allows for this by comparing the two.
    if (!caches.mDefault.mLocalValid)
        EvaluateLocal(caches, true, ZuTime());
    return caches.mDefault.mLocalMatrix;
}

const ZugeAffineMatrix& ZuMoxNode::EvaluateLocalTransform(ZuTime time)
{
    if (ZuMoxNodeEvaluation* caches = Evaluation())
        return LocalMatrixAt(*caches, time);
    // The reference returned from here holds until the next call on this thread that also finds no
    // cache block. The reset keeps validity flags and hints of an earlier node from being carried
    // over.
    thread_local ZuMoxTransformEvalCache afresh;
    afresh = ZuMoxTransformEvalCache();
    EvaluateLocalAfresh(afresh, nullptr, time);
    return afresh.mLocalMatrix;
}

const ZuMoxTransformEvalCache& ZuMoxNode::LocalValues(ZuMoxNodeEvaluation& caches, ZuTime time)
{
    // Take 0 stands for the defaults, so the time plays no part in it. Other takes are evaluated
    // without the matrix, since callers of this method use the three vectors.
    if (GetCurrentTakeNodeIndex() == 0) {
        DefaultLocalMatrix(caches);
        return caches.mDefault;
    }
    if (!caches.mTime.mLocalValid || caches.mTime.mLocalTime != time)
        EvaluateLocal(caches, false, time, false);
    return caches.mTime;
}

const ZugeAffineMatrix& ZuMoxNode::EvaluateDefaultLocalTransform()
{
    if (ZuMoxNodeEvaluation* caches = Evaluation())
        return DefaultLocalMatrix(*caches);
    thread_local ZuMoxTransformEvalCache afresh;
    afresh = ZuMoxTransformEvalCache();
    // The pose can live on the stack because its values are copied into the cache before the call
    // returns.
    ZuMoxDefaultPose pose;
    EvaluateLocalAfresh(afresh, &pose, ZuTime());
    return afresh.mLocalMatrix;
}

// Needs the local values in place and, for a node with a parent, the parent's parts current for
// the same time. A null parent makes the node a root.
inline void ZuMoxNode::ComposeGlobalInto(ZuMoxTransformEvalCache& cache, const ZuMoxDefaultPose* pose,
                                  const ZuMoxParentParts* parent, ZuTime time) const
{
    ZugeAffineMatrix sm;
    ZugeMatrixSetDiagonal(sm, cache.mLocalScaling);
    // The default pose has turned and pivoted the values the cache holds
    // already, unless they changed since the cache took them.
    if (pose && PoseHolds(*pose, cache)) {
        ZuMoxComposeGlobalPivoted(GlobalParts(cache), pose->mPivotedTranslation, pose->mRotationMatrix, sm,
                                  cache.mLocalScaling, pose->mInheritType, parent);
    } else {
        // The slower way: rotation matrix and pivot offset are worked out from the values the
        // cache holds. It serves timed evaluation and a default cache that no longer matches its
        // pose.
        const ZuMoxTransformState& state = TransformValues();
        ZugeAffineMatrix rm;
        ZuMoxRotationMatrix(rm, cache.mLocalRotation, state);
        ZuMoxComposeGlobal(GlobalParts(cache), cache.mLocalTranslation, rm, sm, cache.mLocalScaling, state, parent);
    }
    cache.mGlobalTime = time;
    cache.mGlobalValid = true;
}

// Composes one node below a parent that must be current already. False means that a cache block is
// lacking on either side and nothing was composed; the caller then computes afresh.
bool ZuMoxNode::ComposeGlobal(bool fromDefault, ZuTime time, ZuMoxNode* parent)
{
    ZuMoxNodeEvaluation* caches = Evaluation();
    // The parent's block is read and not made on demand: a new one would hold no global matrix to
    // build on.
    ZuMoxNodeEvaluation* parentCaches = parent ? parent->m_evaluation : nullptr;
    if (!caches || (parent && !parentCaches))
        return false;
    ZuMoxTransformEvalCache& cache = fromDefault ? caches->mDefault : caches->mTime;
    if (fromDefault)
        DefaultLocalMatrix(*caches);
    else
        LocalMatrixAt(*caches, time);
    ZuMoxParentParts parentParts{};
    if (parent) {
        // The parent's own local scaling must be of the same time as its
        // global matrix, whatever was evaluated on it since.
        if (!fromDefault)
            parent->LocalMatrixAt(*parentCaches, time);
        parentParts = ParentParts(fromDefault ? parentCaches->mDefault : parentCaches->mTime);
    }
    ComposeGlobalInto(cache, fromDefault ? &DefaultPose(*caches) : nullptr, parent ? &parentParts : nullptr, time);
    return true;
}

// The fallback of EvaluateGlobal. It stores nothing in the nodes it composes, so a later call
// repeats the work, and the repeated climbs make the cost grow with the square of the depth.
template <class Current>
const ZugeAffineMatrix& ZuMoxNode::GlobalAfresh(bool fromDefault, ZuTime time, Current current)
{
    // Top down from below the nearest current ancestor, each node found by
    // a climb from this one: no list to make when memory ran out.
    ZuMoxNode* top = nullptr;
    // Counts the ancestors that must be computed. In the chain A, B, C, this with A current, the
    // loop ends with top at A and depth 2; the loop further down then takes B (climb 2), C (climb
    // 1) and this node (climb 0).
    int depth = 0;
    for (ZuMoxNode* at = GetParent(); at; at = at->GetParent(), ++depth)
        if (current(at)) {
            top = at;
            break;
        }
    ZuMoxTransformEvalCache above;
    if (top) {
        if (!fromDefault)
            top->LocalMatrixAt(*top->m_evaluation, time);
        // A copy, since it is replaced by each node's result on the way down and the ancestor's
        // cache must stay as it is.
        above = fromDefault ? top->m_evaluation->mDefault : top->m_evaluation->mTime;
    }
    for (int d = depth; d >= 0; --d) {
        ZuMoxNode* node = this;
        for (int k = 0; k < d; ++k)
            node = node->GetParent();
        ZuMoxTransformEvalCache own;
        ZuMoxDefaultPose pose;
        node->EvaluateLocalAfresh(own, fromDefault ? &pose : nullptr, time);
        const ZuMoxParentParts parts = ParentParts(above);
        // Parent parts are passed except for the first node when no current ancestor was found:
        // that node is the root, and above still holds nothing.
        node->ComposeGlobalInto(own, fromDefault ? &pose : nullptr, top || d < depth ? &parts : nullptr, time);
        above = own;
    }
    thread_local ZugeAffineMatrix afresh;
    afresh = above.mGlobalMatrix;
    return afresh;
}

// Tries the cheap cases first: a node that is current, then one whose parent is. Otherwise the
// ancestors are composed from the top, and the fallback is used if a step fails.
template <class Current>
const ZugeAffineMatrix& ZuMoxNode::EvaluateGlobal(bool fromDefault, ZuTime time, Current current)
{
    // Follows m_evaluation without a test, so it may be called just after current or ComposeGlobal
    // has said yes for the node.
    auto global = [fromDefault](ZuMoxNode* node) -> const ZugeAffineMatrix& {
        return (fromDefault ? node->m_evaluation->mDefault : node->m_evaluation->mTime).mGlobalMatrix;
    };
    if (current(this))
        return global(this);
    ZuMoxNode* parent = EvaluationParent();
    // Once false it stays false, and the short circuit in the walk spares the remaining nodes a
    // composition on top of an outdated parent.
    bool composed = true;
    if (!parent || current(parent))
        composed = ComposeGlobal(fromDefault, time, parent);
    else
        ZuMoxUpdateFromAncestors(this, current, [&](ZuMoxNode* node, ZuMoxNode* above) {
            // A climb cut short leaves the first node below one that is not
            // current: what follows is computed afresh instead.
            composed = composed && (!above || current(above)) && node->ComposeGlobal(fromDefault, time, above);
        });
    if (composed)
        return global(this);
    return GlobalAfresh(fromDefault, time, current);
}

const ZugeAffineMatrix& ZuMoxNode::EvaluateGlobalTransform(ZuTime time)
{
    // A node that is valid for this time is taken as it is, without a look at its ancestors. A
    // change higher up must therefore clear mGlobalValid on the nodes below.
    return EvaluateGlobal(false, time, [time](ZuMoxNode* node) {
        const ZuMoxNodeEvaluation* caches = node->m_evaluation;
        return caches && caches->mTime.mGlobalValid && caches->mTime.mGlobalTime == time;
    });
}

const ZugeAffineMatrix& ZuMoxNode::ComputeDefaultGlobalTransform()
{
    // The default pose has no time, so validity alone decides and the ZuTime passed along is not
    // compared.
    return EvaluateGlobal(true, ZuTime(), [](ZuMoxNode* node) {
        const ZuMoxNodeEvaluation* caches = node->m_evaluation;
        return caches && caches->mDefault.mGlobalValid;
    });
}

// Writer caches

int ZuMoxNode::GetGlobalTransformCacheState() const
{
    // Asking for the state does not make a cache block; a node without one answers eNoState.
    return m_evaluation ? m_evaluation->mGlobalWriter.mState : ZuMoxTransformCache::eNoState;
}

int ZuMoxNode::GetLocalTransformCacheState() const
{
    return m_evaluation ? m_evaluation->mLocalWriter.mState : ZuMoxTransformCache::eNoState;
}

namespace {

// What the reference getters give a node without caches.
ZuMoxTransformCache& UnusedWriterCache()
{
    // Cleared on each call, so what one caller wrote does not reach the next. Two references taken
    // on one thread are the same object, and the second call wipes what the first one wrote.
    thread_local ZuMoxTransformCache unused;
    unused = ZuMoxTransformCache();
    return unused;
}

ZuMoxTransformEvalCache& UnusedEvalCache()
{
    thread_local ZuMoxTransformEvalCache unused;
    unused = ZuMoxTransformEvalCache();
    return unused;
}

} // namespace

// Makes the block if needed. When that fails the caller gets a scratch cache, and what is written
// there never reaches the node; the three getters below work the same way.
ZuMoxTransformEvalCache& ZuMoxNode::GetTimeEvalCache()
{
    ZuMoxNodeEvaluation* caches = Evaluation();
    return caches ? caches->mTime : UnusedEvalCache();
}

ZuMoxTransformEvalCache& ZuMoxNode::GetDefaultEvalCache()
{
    ZuMoxNodeEvaluation* caches = Evaluation();
    return caches ? caches->mDefault : UnusedEvalCache();
}

ZuMoxTransformCache& ZuMoxNode::GetLocalWriterCache()
{
    ZuMoxNodeEvaluation* caches = Evaluation();
    return caches ? caches->mLocalWriter : UnusedWriterCache();
}

ZuMoxTransformCache& ZuMoxNode::GetGlobalWriterCache()
{
    ZuMoxNodeEvaluation* caches = Evaluation();
    return caches ? caches->mGlobalWriter : UnusedWriterCache();
}

// Writing through this reference changes the matrix alone. SetGlobalTransformCache is the way that
// can also split it into parts.
ZugeAffineMatrix& ZuMoxNode::GetGlobalTransformCache()
{
    return GetGlobalWriterCache().mMatrix;
}

ZugeAffineMatrix& ZuMoxNode::GetLocalTransformCache()
{
    return GetLocalWriterCache().mMatrix;
}

// For reading: unlike the getters above it makes no block, and nodes without one share a single
// default cache.
const ZuMoxTransformCache& ZuMoxNode::LocalWriter()
{
    static const ZuMoxTransformCache unused;
    return m_evaluation ? m_evaluation->mLocalWriter : unused;
}

// Returning recursive from the visitor decides whether the walk goes down, so a node whose block
// cannot be made is passed over while its children are still reached.
void ZuMoxNode::EvaluateLocalTransformCache(ZuTime time, bool recursive)
{
    ZuMoxWalkSubtree(this, [time, recursive](ZuMoxNode* node) {
        ZuMoxNodeEvaluation* caches = node->Evaluation();
        if (!caches)
            return recursive;
        // Fills the parts that ComposeGlobalWriterCache reads. The local matrix and the state
        // number stay as they were.
        const ZuMoxTransformEvalCache& values = node->LocalValues(*caches, time);
        ZuMoxTransformCache& local = caches->mLocalWriter;
        local.mTranslation = values.mLocalTranslation;
        local.mRotation = ZugeAffineMatrix(values.mLocalRotation);
        ZugeMatrixSetDiagonal(local.mScaling, values.mLocalScaling);
        return recursive;
    });
}

// The variant for one node over many frames. If the angles have the same bits as last time, the
// rotation matrix is copied from the memo and the trigonometry is saved; the key is the angles
// themselves, so a memo also serves another node.
void ZuMoxNode::EvaluateLocalTransformCache(ZuTime time, ZuMoxWriterFrameMemo& memo)
{
    ZuMoxNodeEvaluation* caches = Evaluation();
    if (!caches)
        return;
    const ZuMoxTransformEvalCache& values = LocalValues(*caches, time);
    ZuMoxTransformCache& local = caches->mLocalWriter;
    local.mTranslation = values.mLocalTranslation;
    const double* angles = values.mLocalRotation;
    if (!memo.mRotationValid || !SameBits(memo.mAngles, angles, 3)) {
        memo.mRotation = ZugeAffineMatrix(values.mLocalRotation);
        std::memcpy(memo.mAngles, angles, sizeof memo.mAngles);
        memo.mRotationValid = true;
    }
    local.mRotation = memo.mRotation;
    ZugeMatrixSetDiagonal(local.mScaling, values.mLocalScaling);
}

void ZuMoxNode::UpdateLocalTransformCacheFromDefault(bool recursive)
{
    ZuMoxWalkSubtree(this, [recursive](ZuMoxNode* node) {
        ZuMoxNodeEvaluation* caches = node->Evaluation();
        if (!caches)
            return recursive;
        // Called for its effect: it makes sure the default values are there before they are read.
        node->DefaultLocalMatrix(*caches);
        const ZuMoxTransformEvalCache& values = caches->mDefault;
        ZuMoxTransformCache& local = caches->mLocalWriter;
        local.mTranslation = values.mLocalTranslation;
        local.mRotation = ZugeAffineMatrix(values.mLocalRotation);
        ZugeMatrixSetDiagonal(local.mScaling, values.mLocalScaling);
        // Unlike the timed variants, this one brings the local matrix up to date as well.
        ComposeLocalMatrix(local);
        return recursive;
    });
}

// Derives a node's global parts from its local ones. The parent's global and local writer caches
// must be done first. If a block is lacking, the state is not set either, so the node does not
// pass for done.
void ZuMoxNode::ComposeGlobalWriterCache(int state, ZuMoxNode* parent, ZuMoxWriterFrameMemo* memo)
{
    ZuMoxNodeEvaluation* caches = Evaluation();
    ZuMoxNodeEvaluation* parentCaches = parent ? parent->Evaluation() : nullptr;
    if (!caches || (parent && !parentCaches))
        return;
    caches->mGlobalWriter.mState = state;
    const ZuMoxTransformState& transform = TransformValues();
    const ZuMoxTransformCache& local = caches->mLocalWriter;
    const ZugeTVector s = Diagonal(local.mScaling);
    std::optional<ZuMoxWriterFrameMemo> scratch;
    ZuMoxWriterFrameMemo& made = memo ? *memo : scratch.emplace();
    // The memo holds while the transform state object, its stamp, the 16 rotation elements and the
    // 3 scale factors are all the same. The address keeps apart nodes whose stamps happen to be
    // equal.
    if (!made.mComposeValid || made.mState != &transform || made.mStateStamp != m_stateStamp ||
        !SameBits(made.mComposedFrom, local.mRotation, 16) || !SameBits(made.mScaling, s, 3)) {
        // The local rotation holds the property's angles alone, so they are read back and turned
        // again together with the node's transform state.
        const ZugeTVector r = CacheAngles(local, transform.mRotation.mRotationOrderIndex);
        ZuMoxRotationMatrix(made.mRotationMatrix, r, transform);
        ZuMoxPivotOffset(made.mPivotOffset, made.mRotationMatrix, s, transform);
        made.mComposedFrom = local.mRotation;
        std::memcpy(made.mScaling, static_cast<const double*>(s), sizeof made.mScaling);
        made.mState = &transform;
        made.mStateStamp = m_stateStamp;
        made.mComposeValid = true;
    }
    const ZugeAffineMatrix& rm = made.mRotationMatrix;
    // The translation is added after the memo and is no part of its key, so a node that merely
    // moves from frame to frame reuses rotation and pivot offset.
    double pivoted[3];
    for (int i = 0; i < 3; ++i)
        pivoted[i] = made.mPivotOffset[i] + local.mTranslation[i];
    // Declared outside the block so that it lives until parentParts has been used in the call
    // below.
    ZugeTVector parentScaling;
    ZuMoxParentParts parentParts{};
    if (parent) {
        const ZuMoxTransformCache& global = parentCaches->mGlobalWriter;
        parentScaling = Diagonal(parentCaches->mLocalWriter.mScaling);
        parentParts = {global.mMatrix, global.mRotation, global.mScaling, parentScaling};
    }
    ZuMoxComposeGlobalPivoted(GlobalParts(caches->mGlobalWriter), pivoted, rm, local.mScaling, s,
                              ZuMoxEvaluatedInheritType(transform.mInheritType), parent ? &parentParts : nullptr);
}

// The state is a number chosen by the caller: a cache that carries it counts as done, so a new
// pass needs a new number.
void ZuMoxNode::UpdateGlobalTransformCache(int state, bool recursive)
{
    auto current = [state](ZuMoxNode* node) { return node->GetGlobalTransformCacheState() == state; };
    auto update = [state](ZuMoxNode* node, ZuMoxNode* parent) { node->ComposeGlobalWriterCache(state, parent); };
    // Ends the recursive case too: when this node is done, the nodes below it are not visited.
    if (current(this))
        return;
    ZuMoxUpdateFromAncestors(this, current, update);
    if (recursive)
        ZuMoxWalkBelow(this, [&](ZuMoxNode* node, ZuMoxNode* parent) {
            // A node that is done is not composed again, and its branch is left out.
            if (current(node))
                return ZuMoxWalkStep::eSkip;
            update(node, parent);
            return ZuMoxWalkStep::eDescend;
        });
}

// The reverse of ComposeGlobalWriterCache: takes the parent's share out of the global parts, then
// the pivots, and leaves local ones. The node's own global parts must be set beforehand.
void ZuMoxNode::ComposeLocalWriterCache(int state, ZuMoxNode* parent)
{
    ZuMoxNodeEvaluation* caches = Evaluation();
    ZuMoxNodeEvaluation* parentCaches = parent ? parent->Evaluation() : nullptr;
    if (!caches || (parent && !parentCaches))
        return;
    caches->mLocalWriter.mState = state;
    const ZuMoxTransformState& transform = TransformValues();
    const ZuMoxTransformCache& global = caches->mGlobalWriter;
    ZuMoxTransformCache& local = caches->mLocalWriter;
    ZugeAffineMatrix rl;
    ZugeTVector p;
    if (parent) {
        const ZuMoxTransformCache& parentGlobal = parentCaches->mGlobalWriter;
        ZugeAffineMatrix back;
        // The transpose of a rotation is its inverse. With the parent turned 30 degrees about Z
        // and this node 75 degrees globally, rl is a turn of 45 degrees.
        TransposeRotationMatrix(back, parentGlobal.mRotation);
        ZuMoxThen(rl, global.mRotation, back);
        const ZugeTVector parentScaling = Diagonal(parentCaches->mLocalWriter.mScaling);
        const ZuMoxParentParts parentParts{parentGlobal.mMatrix, parentGlobal.mRotation, parentGlobal.mScaling,
                                           parentScaling};
        ZuMoxLocalScaling(local.mScaling, global.mScaling, rl, parentParts, transform.mInheritType);
        // A parent of type 0 has orthogonal axes; the others may shear.
        const int parentType = ZuMoxEvaluatedInheritType(parent->TransformValues().mInheritType);
        ZugeAffineMatrix inverse;
        ZuMoxAffineInverse(inverse, parentGlobal.mMatrix, parentType == eInheritRrSs);
        // p is the global position seen from the parent, with the pivot offset still in it.
        ZugeMatrixTransformPoint(p, inverse, global.mTranslation);
    } else {
        ZugeAffineMatrixCopyRotation(rl, global.mRotation);
        ZugeMatrixSetDiagonal(local.mScaling, Diagonal(global.mScaling));
        p = global.mTranslation;
    }
    ZugeTVector r;
    // The angles are freed from the node's transform state, so the cached rotation matches what
    // the rotation property would hold, while rl keeps the full turn for the pivot offset.
    ZuMoxRotationAngles(r, rl, transform);
    ZuMoxOrderMatrix(local.mRotation, r, transform.mRotation.mRotationOrderIndex);
    const ZugeTVector s = Diagonal(local.mScaling);
    double v[3];
    ZuMoxPivotOffset(v, rl, s, transform);
    // Undoes the sum made when composing: with p at 5 and a pivot offset of 2 the translation is
    // 3, and composing gives 2 + 3 = 5 again.
    local.mTranslation.Set(p[0] - v[0], p[1] - v[1], p[2] - v[2], 1.0);
    ComposeLocalMatrix(local);
}

void ZuMoxNode::UpdateLocalTransformCacheFromGlobal(int state, bool recursive)
{
    auto step = [state](ZuMoxNode* node, ZuMoxNode* parent) {
        if (node->GetLocalTransformCacheState() == state)
            return ZuMoxWalkStep::eSkip;
        // The parent's global parts are needed to go back to local ones. For a parent handled
        // earlier in this walk they are recomposed from its new local parts, unless its global
        // state already matches.
        if (parent)
            parent->UpdateGlobalTransformCache(state, false);
        node->ComposeLocalWriterCache(state, parent);
        return ZuMoxWalkStep::eDescend;
    };
    // The walk starts below this node, so the first step is made by hand; if that finds the node
    // done, its children are left alone too.
    if (step(this, GetParent()) == ZuMoxWalkStep::eDescend && recursive)
        ZuMoxWalkBelow(this, step);
}

// Marks caches as done or outdated without computing anything. After global values are set by
// hand, giving them the state of the coming pass keeps UpdateGlobalTransformCache from overwriting
// them.
void ZuMoxNode::SetGlobalTransformCacheState(int state, bool recursive)
{
    ZuMoxWalkSubtree(this, [state, recursive](ZuMoxNode* node) {
        if (ZuMoxNodeEvaluation* caches = node->Evaluation())
            caches->mGlobalWriter.mState = state;
        return recursive;
    });
}

// The same for the local side, where the number decides whether
// UpdateLocalTransformCacheFromGlobal skips a node.
void ZuMoxNode::SetLocalTransformCacheState(int state, bool recursive)
{
    ZuMoxWalkSubtree(this, [state, recursive](ZuMoxNode* node) {
        if (ZuMoxNodeEvaluation* caches = node->Evaluation())
            caches->mLocalWriter.mState = state;
        return recursive;
    });
}

void ZuMoxNode::SetGlobalTransformCache(const ZugeAffineMatrix& matrix)
{
    ZuMoxNodeEvaluation* caches = Evaluation();
    if (!caches)
        return;
    ZuMoxTransformCache& global = caches->mGlobalWriter;
    global.mMatrix = matrix;
    // For the other inherit types the matrix alone is replaced; translation, rotation and scaling
    // keep their earlier values. The state number is not changed in either case.
    if (ZuMoxEvaluatedInheritType(TransformValues().mInheritType) != eInheritRrSs)
        return;
    global.mTranslation = TranslationOf(matrix);
    ZuMoxNormalizedAxes(global.mRotation, matrix, false);
    double s[3];
    ZugeMatrixSetDiagonal(global.mScaling, ZugeAffineMatrixGetScaling(s, matrix));
}

// Splits the matrix for each inherit type, since local parts do not depend on the parent. The
// state number stays as it was.
void ZuMoxNode::SetLocalTransformCache(const ZugeAffineMatrix& matrix)
{
    ZuMoxNodeEvaluation* caches = Evaluation();
    if (!caches)
        return;
    ZuMoxTransformCache& local = caches->mLocalWriter;
    local.mMatrix = matrix;
    local.mTranslation = TranslationOf(matrix);
    double s[3];
    ZugeAffineMatrixGetScaling(s, matrix);
    double r[3];
    // The angles are taken from the scaled matrix and turned back into a matrix in the node's
    // rotation order, the form CacheAngles expects.
    ZuMoxRotationOfScaled(r, matrix);
    ZuMoxOrderMatrix(local.mRotation, r, TransformValues().mRotation.mRotationOrderIndex);
    ZugeMatrixSetDiagonal(local.mScaling, s);
}

void ZuMoxNode::StoreLocalTransformCacheToProperties(bool recursive)
{
    ZuMoxWalkSubtree(this, [recursive](ZuMoxNode* node) {
        const ZuMoxTransformCache& local = node->LocalWriter();
        node->SetLocalTranslation(local.mTranslation);
        // The property holds angles and the cache a matrix, so the angles are read in the node's
        // own rotation order.
        node->SetLocalRotation(CacheAngles(local, node->TransformValues().mRotation.mRotationOrderIndex));
        node->SetLocalScaling(Diagonal(local.mScaling));
        return recursive;
    });
}

void ZuMoxNode::StoreLocalTransformCacheToCurves(ZuTime time, bool recursive)
{
    ZuMoxWalkSubtree(this, [time, recursive](ZuMoxNode* node) {
        const int current = node->GetCurrentTakeNodeIndex();
        // A node without a current take has no curves to write, but its children may have one.
        if (current < 0 || current >= node->GetTakeNodeCount())
            return recursive;
        ZuMoxTakeNode* take = node->GetTakeNode(current);
        const ZuMoxTransformCache& local = node->LocalWriter();
        const ZugeTVector values[3] = {
            local.mTranslation, CacheAngles(local, node->TransformValues().mRotation.mRotationOrderIndex),
            Diagonal(local.mScaling)};
        ZuFCurveNode* channels[3];
        TransformChannels(take, channels);
        for (int part = 0; part < 3; ++part) {
            ZuFCurveNode* channel = channels[part];
            for (int i = 0; channel && i < 3; ++i) {
                // Values go to curves that exist; a missing channel, component or curve is passed
                // over and not made.
                ZuFCurveNode* component = channel->FindChildByPath(kComponents[i]);
                ZuFCurve* curve = component ? component->GetFCurve() : nullptr;
                if (!curve)
                    continue;
                // Curves keep floats, so the value loses precision against the double in the
                // cache.
                const float value = ZuFCurveToFloat(values[part][i]);
                // Take 0 holds the defaults: the value becomes the curve's default, no key is
                // added and the time is not used.
                if (current == 0) {
                    curve->SetDefaultValue(value);
                    continue;
                }
                // A curve that is full takes no key: it is left as it is.
                const int key = curve->KeyAdd(time);
                if (key >= 0)
                    curve->KeySetValue(key, value);
            }
        }
        return recursive;
    });
}

} // namespace moxsdk_2005_08_beta1
