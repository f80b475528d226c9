/*
 * Turns a tree of curve nodes into a flat run of doubles at a given time. A node first maps the
 * time through its time warp, then tries its cache, then writes its own curve's value followed by
 * its children's, and last folds the chain of layers behind it into the result. Writers return the
 * position after the last value written, so a parent can pass it straight on to the next child.
 * The counting methods must agree with what the evaluating ones write, because buffers are sized
 * from them. Rotations can instead follow a quaternion path between the keys of the X curve, and
 * quaternion nodes stay quaternions until all folding is done.
 */
#include "curves/ZuFCurveNode.h"

#include "base/ZuRotationOrder.h"
#include "base/ZuEulerContinuity.h"
#include "base/ZugeAffineMatrix.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveAutoTangent.h"
#include "curves/ZuFCurveLayerValues.h"
#include "curves/ZuFCurveNodeMath.h"
#include "curves/ZuFCurveNodeValues.h"
#include "curves/ZuFCurveTreeStamp.h"

#include <cmath>
#include <cstring>

namespace {

// Nesting of time-warp evaluations on the caller's thread.
thread_local int tWarpDepth = 0;

void QuaternionToEulerXYZ(double* out, const double q[4])
{
    double m[16];
    ZugeMatrixIdentity(m);
    ZugeQuaternionToMatrix(m, q);
    ZugeMatrixToEulerXYZ(out, m);
}

// q and -q are the same rotation, but blending component by component between opposite signs would
// go the long way round. Flipping q to the side of the reference avoids that; a dot product of
// zero leaves it alone.
void NegateIfOpposite(double q[4], const double reference[4])
{
    if (ZugeQuaternionDot(q, reference) < 0.0)
        ZugeQuaternionScale(q, q, -1.0);
}

// (b - a) / seconds, undivided for a span that is not positive.
void DifferenceQuotient(double out[4], const double a[4], const double b[4], double seconds)
{
    for (int i = 0; i < 4; ++i)
        out[i] = b[i] - a[i];
    if (seconds > 0.0)
        ZugeQuaternionScale(out, out, 1.0 / seconds);
}

// What Evaluate gives at a key's own time strictly inside the keys, searching
// from that key: the key's value, read without the search.
float ValueAtKeyTime(const ZuFCurve& curve, ZuTime time, int key)
{
    int n = curve.KeyGetCount();
    // The key index may come from another curve or lie outside the keys, so its time must match
    // exactly before its value is used. Otherwise the index serves merely as a search hint, in a
    // local copy that the caller does not see change.
    if (key > 0 && key < n - 1 && curve.KeyGetTime(key) == time && time > curve.KeyGetTime(0) &&
        time < curve.KeyGetTime(n - 1))
        return curve.KeyGetValue(key);
    return curve.Evaluate(time, &key);
}

ZuTime AddSeconds(ZuTime time, double seconds)
{
    ZuTime offset;
    offset.SetFromSeconds(seconds);
    return time + offset;
}

} // namespace

// --- Shapes of the values -----------------------------------------------------

bool ZuFCurveNode::IsQuaternionForm() const
{
    // Besides the layer type this needs exactly four leaf children, one per component.
    // EvaluateQuaternionChildren relies on that, as it gives each child room for a single double.
    if (mLayerType != eLayerQuaternion || mChildren.GetCount() != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (mChildren[i]->mChildren.GetCount() != 0)
            return false;
    return true;
}

// The first three children must be leaves with a curve, since the quaternion path reads their keys
// directly. Further children are allowed and are evaluated the ordinary way.
bool ZuFCurveNode::RotationCurvesReady() const
{
    if (mChildren.GetCount() < 3)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!mChildren[i]->mCurve || mChildren[i]->mChildren.GetCount() != 0)
            return false;
    return true;
}

// Must equal the number of values EvaluateEx writes. A quaternion node gives three Euler angles on
// the base layer but four raw components on a higher one, so with its own curve it counts 1 + 3 =
// 4 or 1 + 4 = 5.
int ZuFCurveNode::GetValueCount() const
{
    int n = mCurve ? 1 : 0;
    if (IsQuaternionForm())
        return n + (mLayerId == 0 ? 3 : 4);
    for (int i = 0; i < mChildren.GetCount(); ++i)
        n += mChildren[i]->GetValueCount();
    return n;
}

// The counterpart of EvaluateLayerNode, which leaves quaternion components unconverted. Under an
// Euler node the children go through EvaluateEx, hence their full value count there.
int ZuFCurveNode::GetLayerValueCount() const
{
    int n = mCurve ? 1 : 0;
    for (int i = 0; i < mChildren.GetCount(); ++i) {
        const ZuFCurveNode* child = mChildren[i];
        if (mLayerType == eLayerEuler) {
            n += child->GetValueCount();
        } else if (const ZuFCurveNode* layer = child->FindLayer(mLayerId)) {
            // What EvaluateLayer of the child writes.
            if (layer->mLayerId == child->GetEffectiveLayerId(mLayerId))
                n += layer->GetLayerValueCount();
        }
    }
    return n;
}

// The number of values EvaluateCurves writes: the curves of this node and its descendants, with
// the layers behind them left out.
int ZuFCurveNode::GetCurveCount() const
{
    int n = mCurve ? 1 : 0;
    for (int i = 0; i < mChildren.GetCount(); ++i)
        n += mChildren[i]->GetCurveCount();
    return n;
}

// --- Evaluation -----------------------------------------------------------------

double* ZuFCurveNode::Evaluate(double* out, ZuTime time, int* hint)
{
    return EvaluateEx(out, time, hint, true);
}

// Evaluates the warp node and takes its first value as the new time in seconds. The time comes
// back unchanged when there is no warp, when this node is already being warped further up the call
// stack, or when warps are nested too deep; this ends the recursion if a warp leads back here.
ZuTime ZuFCurveNode::WarpTime(ZuTime time, bool useCache)
{
    if (!mTimeWarp || mWarpBusy || tWarpDepth >= kMaxTimeWarpDepth)
        return time;
    mWarpBusy = true;
    ++tWarpDepth;
    double seconds = 0.0;
    // A fresh hint, because the caller's one refers to the keys of this node's curves and not to
    // those of the warp.
    int hint = 0;
    int n = mTimeWarp->EvaluateBounded(&seconds, 1, time, &hint, useCache);
    --tWarpDepth;
    mWarpBusy = false;
    // The returned count may exceed the capacity of 1, in which case the first value is used. Zero
    // means that the warp has no values or its buffer could not be allocated.
    if (n < 1)
        return time;
    ZuTime warped;
    warped.SetFromSeconds(seconds);
    return warped;
}

// Writes GetValueCount() values without checking the room in out; EvaluateBounded is the variant
// with a limit. The hint may be null.
double* ZuFCurveNode::EvaluateEx(double* out, ZuTime time, int* hint, bool useCache)
{
    int localHint = 0;
    if (!hint)
        hint = &localHint;
    // Must come before the cache test: StoreCache below records the warped time, so the comparison
    // has to use the warped time too.
    if (mTimeWarp)
        time = WarpTime(time, useCache);
    // Just the base layer is served from its cache. A frozen node returns the cached values
    // whatever the time, provided the cache is valid.
    if (useCache && mCacheState == eCacheValid && mLayerId == 0 && (mCachedTime == time || GetFrozen()))
        return CacheHit(out);

    double* p = out;
    if (mCurve)
        *p++ = useCache ? mCurve->EvaluateCached(time, hint) : mCurve->Evaluate(time, hint);

    if (IsQuaternionForm()) {
        // The own value and the quaternion, folded together with the layers.
        double v[5];
        // Shifts the quaternion by one place when the node's own value occupies v[0].
        int own = mCurve ? 1 : 0;
        if (own)
            v[0] = out[0];
        EvaluateQuaternionChildren(v + own, time, hint, useCache);
        if (mNextLayer)
            FoldNextLayer(v, own + 4, time, useCache);
        if (own)
            out[0] = v[0];
        // A higher layer hands over the raw quaternion, because the layer below must combine it
        // before anything is turned into angles.
        if (mLayerId != 0) {
            ZugeQuaternionCopy(p, v + own);
            return p + 4;
        }
        // The cache keeps the quaternion rather than the angles. CacheHit recognises this form by
        // its count of own + 4 and converts on the way out.
        if (useCache)
            StoreCache(v, own + 4, time);
        QuaternionToEulerXYZ(p, v + own);
        return p + 3;
    }

    if (mLayerType == eLayerEuler) {
        p = EvaluateRotation(p, time, hint, useCache);
    } else {
        for (int i = 0; i < mChildren.GetCount(); ++i)
            p = mChildren[i]->EvaluateEx(p, time, hint, useCache);
    }
    // Covers everything written since out, the node's own value included. It has to precede
    // StoreCache so that the cache holds the folded result.
    if (mNextLayer)
        FoldNextLayer(out, int(p - out), time, useCache);
    if (useCache && mLayerId == 0)
        StoreCache(out, int(p - out), time);
    return p;
}

// Writes at most capacity values but returns the full count: with capacity 1 and a node of three
// values, out[0] is set and 3 is returned. If the temporary buffer cannot be allocated, out stays
// untouched and the result is 0.
int ZuFCurveNode::EvaluateBounded(double* out, int capacity, ZuTime time, int* hint, bool useCache)
{
    int n = GetValueCount();
    if (n <= capacity) {
        EvaluateEx(out, time, hint, useCache);
        return n;
    }
    ZuFCurveNodeValues values(n);
    if (!values.Data())
        return 0;
    EvaluateEx(values.Data(), time, hint, useCache);
    for (int i = 0; i < capacity; ++i)
        out[i] = values[i];
    return n;
}

// True when evaluating the node amounts to reading each child's curve in order. An Euler node
// qualifies as long as quaternion interpolation is off. Any new step in EvaluateEx that alters
// values needs a matching condition here.
bool ZuFCurveNode::IsPlainShape() const
{
    // What EvaluateEx would do beyond reading the leaves' curves.
    if (mCurve || mTimeWarp || mNextLayer || mLayerType == eLayerQuaternion ||
        (mLayerType == eLayerEuler && mQuaternionInterpolation))
        return false;
    for (int i = 0; i < mChildren.GetCount(); ++i) {
        const ZuFCurveNode* child = mChildren[i];
        if (!child->mCurve || child->mTimeWarp || child->mNextLayer || child->mChildren.GetCount() != 0)
            return false;
    }
    return true;
}

bool ZuFCurveNode::GetPlainCurves(ZuFCurve** curves, int count) const
{
    // Writers ask at every frame; the stamp moves at every change of what
    // the test reads, here or in a child. Taken before the test: a change
    // meanwhile leaves the answer to be taken again.
    const uint64_t stamp = ZuFCurveTreeStamp().Get();
    // The shape test is repeated only when the stamp has moved since the last answer.
    if (!mPlainKnown || mPlainStamp != stamp) {
        mPlainShape = IsPlainShape();
        mPlainStamp = stamp;
        mPlainKnown = true;
    }
    // The expected count is compared on each call, as it belongs to the caller and not to the
    // remembered answer. On false the array is left unwritten.
    if (!mPlainShape || mChildren.GetCount() != count)
        return false;
    ZuFCurveNode* const* children = mChildren.GetArray();
    for (int i = 0; i < count; ++i)
        curves[i] = children[i]->mCurve;
    return true;
}

void ZuFCurveNode::EvaluateQuaternionChildren(double q[4], ZuTime time, int* hint, bool useCache)
{
    // Starts from the identity rotation, so a component without a curve keeps its neutral value: 0
    // for the first three, 1 for the last.
    ZugeQuaternionSet(q, 0.0, 0.0, 0.0, 1.0);
    // Each component keeps its place; a child without curve writes nothing.
    for (int i = 0; i < 4; ++i) {
        double value;
        // A returned pointer equal to &value means that the child wrote nothing, and value is then
        // uninitialised and must not be read.
        if (mChildren[i]->EvaluateEx(&value, time, hint, useCache) != &value)
            q[i] = value;
    }
}

// Tells how many leading values FoldNextLayer combines; 0 leaves the node's values as they are. A
// node with its own curve folds that one value at most, and not at all when its type is Euler or
// quaternion.
int ZuFCurveNode::FoldCount(int count) const
{
    if (mCurve)
        return mLayerType == eLayerNone || mLayerType == eLayerAdditive || mLayerType == eLayerMultiplicative ? 1 : 0;
    if (mLayerType == eLayerQuaternion && !IsQuaternionForm())
        return 0;
    return ZuLayerValuesSpan(mLayerType, count);
}

// The whole chain behind this node folds into its values, from the last
// layer backwards.
void ZuFCurveNode::FoldNextLayer(double* values, int count, ZuTime time, bool useCache)
{
    int span = FoldCount(count);
    if (span == 0)
        return;
    // The layer's EvaluateEx folds its own next layer first, which is how the chain collapses from
    // the back. If the buffer cannot be allocated, the values remain without the layers'
    // contribution.
    ZuFCurveNodeValues layer(mNextLayer->GetValueCount());
    if (!layer.Data())
        return;
    // Uses the layer's own stored hint, since its curves have other keys than this node's.
    int written = int(mNextLayer->EvaluateEx(layer.Data(), time, &mNextLayer->mLayerHint, useCache) - layer.Data());
    // A rotation cannot be combined in part, so a layer that is too short is ignored there. Other
    // types combine what is present: with three values here and two in the layer, the first two
    // are folded and the third is kept.
    if (written < span) {
        if (mLayerType == eLayerEuler || mLayerType == eLayerQuaternion)
            return;
        span = written;
    }
    ZuLayerValuesCombine(mLayerType, mRotationOrder, values, values, layer.Data(), span);
}

// --- The cache ---------------------------------------------------------------------

void ZuFCurveNode::SetCacheValues(const double* values, int count)
{
    // The buffer grows but does not shrink. When growing fails, the cache is marked invalid and
    // the old buffer is kept for later use.
    if (count > mCachedCapacity) {
        auto* grown = new (std::nothrow) double[count];
        if (!grown) {
            mCachedCount = 0;
            mCacheState = eCacheInvalid;
            return;
        }
        // The inline array is a member of the node and must not be deleted.
        if (mCachedValues != mCachedInline)
            delete[] mCachedValues;
        mCachedValues = grown;
        mCachedCapacity = count;
    }
    // memmove allows values to overlap the cache buffer when that is already large enough.
    if (count > 0)
        std::memmove(mCachedValues, values, sizeof(double) * size_t(count));
    mCachedCount = count > 0 ? count : 0;
}

// Marks the cache valid for this time only after all values were stored. A null result means they
// were not, and the cached time is then left as it was.
double* ZuFCurveNode::StoreCache(const double* values, int count, ZuTime time)
{
    SetCacheValues(values, count);
    if (mCachedCount != count)
        return nullptr;
    mCacheState = eCacheValid;
    mCachedTime = time;
    return mCachedValues;
}

// Expects a valid cache, which the callers check. Writes the same values in the same order as
// EvaluateEx would.
double* ZuFCurveNode::CacheHit(double* out) const
{
    int own = mCurve ? 1 : 0;
    // Any other count is copied as it stands, for instance three values that were stored as angles
    // already.
    if (IsQuaternionForm() && mLayerId == 0 && mCachedCount == own + 4) {
        if (own)
            out[0] = mCachedValues[0];
        QuaternionToEulerXYZ(out + own, mCachedValues + own);
        return out + own + 3;
    }
    std::memcpy(out, mCachedValues, sizeof(double) * size_t(mCachedCount));
    return out + mCachedCount;
}

// Ignores the time the values were cached for. Without a valid cache nothing is written and out
// itself is returned.
double* ZuFCurveNode::GetCachedValues(double* out) const
{
    return mCacheState == eCacheValid ? CacheHit(out) : out;
}

// Copies the raw contents, so a quaternion is not converted to angles, and does not look at the
// cache state. The returned count may exceed capacity, so a caller can pass 0 to learn the size.
int ZuFCurveNode::GetCache(double* values, ZuTime* time, int capacity) const
{
    int n = mCachedCount < capacity ? mCachedCount : capacity;
    for (int i = 0; i < n; ++i)
        values[i] = mCachedValues[i];
    if (time)
        *time = mCachedTime;
    return mCachedCount;
}

// Clears the cache of one layer and of its children's matching layers, and with following also the
// layers after it in the chain. Layers before it are not touched, and a layer that is not found
// still yields true.
bool ZuFCurveNode::ResetCache(int layerId, bool following)
{
    int wanted = GetEffectiveLayerId(layerId);
    ZuFCurveNode* node = this;
    // Layer ids rise along the chain, so the walk gives up once the next id passes the wanted one:
    // with layers 0, 2 and 5 and id 3 wanted, it stops at 2 and finds nothing.
    while (node && node->mLayerId != wanted)
        node = node->mNextLayer && node->mNextLayer->mLayerId <= wanted ? node->mNextLayer : nullptr;
    if (!node)
        return true;
    if (node->mCurve)
        node->mCurve->ClearCandidate();
    node->mCachedTime = ZuTimeInfinite;
    node->mCandidateState = eCandidateNone;
    node->mCacheState = eCacheInvalid;
    node->mCachedCount = 0;
    // Children receive the id as requested, not the effective one, because each works out its own
    // effective layer.
    for (int i = 0; i < node->mChildren.GetCount(); ++i)
        node->mChildren[i]->ResetCache(layerId, false);
    if (following)
        for (ZuFCurveNode* later = node->mNextLayer; later; later = later->mNextLayer)
            later->ResetCache(later->mLayerId, false);
    return true;
}

// --- Raw and per-layer evaluation ------------------------------------------------------

double* ZuFCurveNode::EvaluateCurves(double* out, ZuTime time, int* hint) const
{
    // Reads the curves alone, with no time warp, layer folding, cache or quaternion conversion,
    // and writes GetCurveCount() values.
    if (mCurve)
        *out++ = mCurve->Evaluate(time, hint);
    for (int i = 0; i < mChildren.GetCount(); ++i)
        out = mChildren[i]->EvaluateCurves(out, time, hint);
    return out;
}

double* ZuFCurveNode::EvaluateLayer(double* out, ZuTime time, int layerId, int* hint)
{
    ZuFCurveNode* layer = FindLayer(layerId);
    // FindLayer's result is accepted only if it is the effective layer for this id. Otherwise
    // nothing is written, which GetLayerValueCount mirrors.
    if (!layer || layer->mLayerId != GetEffectiveLayerId(layerId))
        return out;
    return layer->EvaluateLayerNode(out, time, hint, false);
}

double* ZuFCurveNode::EvaluateLayerCached(double* out, ZuTime time, int layerId, int* hint)
{
    ZuFCurveNode* layer = FindLayer(layerId);
    if (!layer || layer->mLayerId != GetEffectiveLayerId(layerId))
        return out;
    return layer->EvaluateLayerNode(out, time, hint, true);
}

// Evaluates one layer by itself: at this node the time is not warped, the next layer is not folded
// in, and quaternion components go out raw.
double* ZuFCurveNode::EvaluateLayerNode(double* out, ZuTime time, int* hint, bool cached)
{
    int localHint = 0;
    if (!hint)
        hint = &localHint;
    if (mCurve)
        *out++ = cached ? mCurve->EvaluateCached(time, hint) : mCurve->Evaluate(time, hint);
    if (mLayerType == eLayerEuler)
        return EvaluateRotation(out, time, hint, cached);
    // Each child looks up its own layer for this node's id, and a child without one contributes no
    // values.
    for (int i = 0; i < mChildren.GetCount(); ++i)
        out = cached ? mChildren[i]->EvaluateLayerCached(out, time, mLayerId, hint)
                     : mChildren[i]->EvaluateLayer(out, time, mLayerId, hint);
    return out;
}

// --- Rotation channels --------------------------------------------------------------

double* ZuFCurveNode::EvaluateRotation(double* out, ZuTime time, int* hint, bool useCache)
{
    int localHint = 0;
    if (!hint)
        hint = &localHint;
    // The quaternion path needs readable curves for X, Y and Z, and at least two keys on X to span
    // an interval.
    if (mQuaternionInterpolation && RotationCurvesReady()) {
        const ZuFCurve& x = *mChildren[0]->mCurve;
        if (x.KeyGetCount() >= 2) {
            double f = x.KeyFindExtrapolated(time, hint);
            double k0 = std::floor(f);
            double k1 = std::ceil(f);
            int n = x.KeyGetCount();
            // Takes the path only strictly between two existing keys. A position of 2.25 gives
            // keys 2 and 3; 3.0 lies on a key, and -0.5 lies before the first, so both use the
            // plain curve values.
            if (k0 != k1 && k0 >= 0.0 && k0 < n && k1 >= 0.0 && k1 < n) {
                out = EvaluateQuaternionPath(out, time, useCache, f);
                for (int i = 3; i < mChildren.GetCount(); ++i)
                    out = mChildren[i]->EvaluateEx(out, time, hint, useCache);
                return out;
            }
        }
    }
    for (int i = 0; i < mChildren.GetCount(); ++i)
        out = mChildren[i]->EvaluateEx(out, time, hint, useCache);
    return out;
}

// Between keys k0 and k1 of X the rotation follows a quaternion path relative
// to key k0: a straight blend, or a cubic one whose control points come from
// the tangents of X's keys.
double* ZuFCurveNode::EvaluateQuaternionPath(double* out, ZuTime time, bool useCache, double f)
{
    // X's keys alone define the interval and the interpolation; Y and Z are sampled at those key
    // times, whether or not they have keys there.
    ZuFCurve* curves[3] = {mChildren[0]->mCurve, mChildren[1]->mCurve, mChildren[2]->mCurve};
    const ZuFCurve& x = *curves[0];
    int n = x.KeyGetCount();
    int k0 = int(std::floor(f));
    int k1 = int(std::ceil(f));
    double fy = curves[1]->KeyFindExtrapolated(time);
    double fz = curves[2]->KeyFindExtrapolated(time);
    double fOther[3] = {f, fy, fz};

    ZuTime t0 = x.KeyGetTime(k0);
    ZuTime t1 = x.KeyGetTime(k1);
    bool hasPrevious = k0 - 1 >= 0;
    bool hasNext = k1 + 1 < n;
    // A missing neighbour is placed one interval further out, so that the spans stay usable: with
    // keys at 1 s and 2 s and nothing before, tp becomes 0 s.
    ZuTime tp = hasPrevious ? x.KeyGetTime(k0 - 1) : t0 - (t1 - t0);
    ZuTime tn = hasNext ? x.KeyGetTime(k1 + 1) : t1 + (t1 - t0);
    double s0 = (t0 - tp).ToSeconds();
    double s1 = (t1 - t0).ToSeconds();
    double s2 = (tn - t1).ToSeconds();

    ZuRotationOrder order(mRotationOrder);
    const ZuTime times[4] = {tp, t0, t1, tn};
    const int hints[4] = {k0 - 1, k0, k1, k1 + 1};
    double r[4][16];
    for (int k = 0; k < 4; ++k) {
        double euler[3];
        for (int c = 0; c < 3; ++c)
            euler[c] = ValueAtKeyTime(*curves[c], times[k], hints[k]);
        ZugeMatrixIdentity(r[k]);
        order.EulerToMatrix(r[k], euler);
    }
    const double* r0 = r[1];
    // Rotations relative to key k0.
    double a[16], b[16], c[16], d[16];
    ZugeMatrixIdentity(a);
    ZugeMatrixIdentity(b);
    ZugeMatrixIdentity(c);
    ZugeMatrixIdentity(d);
    ZugeRMatrixMultiply(b, r0, r0);
    ZugeRMatrixMultiply(c, r0, r[2]);
    // At the ends the motion is continued evenly. If the turn from k0 to k1 is 30 degrees about an
    // axis, the missing previous rotation becomes -30 and the missing next one 60, both relative
    // to k0.
    if (hasPrevious)
        ZugeRMatrixMultiply(a, r0, r[0]);
    else
        TransposeRotationMatrix(a, c);
    if (hasNext)
        ZugeRMatrixMultiply(d, r0, r[3]);
    else
        ZugeMatrixMultiplyRotation(d, c, c);

    double qa[4], qb[4], qc[4], qd[4];
    ZugeMatrixToQuaternion(qa, a);
    ZugeMatrixToQuaternion(qb, b);
    ZugeMatrixToQuaternion(qc, c);
    ZugeMatrixToQuaternion(qd, d);
    // The order matters: each quaternion is aligned with its already aligned predecessor, so all
    // four end up in one consistent run of signs.
    NegateIfOpposite(qb, qa);
    NegateIfOpposite(qc, qb);
    NegateIfOpposite(qd, qc);

    // Fraction of the way from k0 to k1, strictly between 0 and 1 here; a position of 2.25 gives
    // 0.25.
    double u = f - k0;
    double m[16];
    ZugeMatrixIdentity(m);
    if (x.KeyGetInterpolation(k0) != ZuFCurveKey::eInterpolationCubic) {
        double q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = (1.0 - u) * qb[i] + u * qc[i];
        ZugeQuaternionToMatrix(m, q);
    } else {
        // Average change per second of each component before, within and after the interval.
        double ta[4], tb[4], tc[4];
        DifferenceQuotient(ta, qa, qb, s0);
        DifferenceQuotient(tb, qb, qc, s1);
        DifferenceQuotient(tc, qc, qd, s2);
        double p1[4], p2[4];
        // Finds the two inner Bezier control points: p1 leaving k0 and p2 arriving at k1, each by
        // the tangent mode of its own X key.
        for (int side = 0; side < 2; ++side) {
            bool leaving = side == 0;
            int key = leaving ? k0 : k1;
            double* point = leaving ? p1 : p2;
            int mode = x.KeyGetTangentMode(key);
            if (mode == ZuFCurveKey::eTangentTCB) {
                const ZuFCurveKey* k = x.KeyGetPtr(key);
                double tension = k->GetDataFloat(0);
                double continuity = k->GetDataFloat(1);
                double bias = k->GetBias();
                double v[4];
                for (int i = 0; i < 4; ++i) {
                    double inner, outer;
                    if (leaving) {
                        inner = (1.0 - bias) * (1.0 - continuity) * tb[i];
                        // If the neighbouring span has no length, its slope means nothing and the
                        // inner one stands in for it.
                        outer = (t0 - tp).Get() > 0 ? (1.0 + bias) * (1.0 + continuity) * ta[i] : inner;
                    } else {
                        inner = (1.0 - continuity) * (1.0 + bias) * tb[i];
                        outer = (tn - t1).Get() > 0 ? (1.0 + continuity) * (1.0 - bias) * tc[i] : inner;
                    }
                    // With tension, continuity and bias all zero this is the mean of the two
                    // slopes: 2 and 4 give 3. A tension of 1 gives 0 and puts the control point on
                    // the key.
                    v[i] = 0.5 * (1.0 - tension) * (outer + inner);
                }
                // A cubic Bezier leaves its end point at three times the distance to the control
                // point, so a slope per second is scaled by a third of the span: slope 3 over 0.5
                // s moves the point by 0.5.
                for (int i = 0; i < 4; ++i)
                    point[i] = leaving ? qb[i] + v[i] * s1 / 3.0 : qc[i] - v[i] * s1 / 3.0;
            } else if (mode & ZuFCurveKey::eTangentAuto) {
                double p[3];
                p[0] = leaving ? x.KeyGetRightAutoParameter(k0) : x.KeyGetLeftAutoParameter(k1);
                for (int c2 = 1; c2 < 3; ++c2) {
                    const ZuFCurve& other = *curves[c2];
                    if (leaving) {
                        int j = int(std::floor(fOther[c2]));
                        p[c2] = j > 0 && j < other.KeyGetCount() && other.KeyGetTime(j) == t0
                                    ? other.KeyGetRightAutoParameter(j)
                                    : 0.0;
                    } else {
                        int j = int(std::ceil(fOther[c2]));
                        p[c2] = j >= 0 && j < other.KeyGetCount() - 1 && other.KeyGetTime(j) == t1
                                    ? other.KeyGetLeftAutoParameter(j)
                                    : p[0];
                    }
                }
                // The fourth quaternion component has no curve of its own and takes the mean of
                // the three parameters: 0.3, 0 and 0 give 0.1.
                double parameters[4] = {p[0], p[1], p[2], (p[0] + p[1] + p[2]) / 3.0};
                for (int i = 0; i < 4; ++i) {
                    double slope = 0.0;
                    if (leaving) {
                        BlendAutoTangentOut(slope, parameters[i], ta[i], tb[i]);
                        point[i] = qb[i] + slope * s1 / 3.0;
                    } else {
                        BlendAutoTangentIn(slope, parameters[i], tb[i], tc[i]);
                        point[i] = qc[i] - slope * s1 / 3.0;
                    }
                }
            } else {
                // Euler control values of the three curves, taken relative to key k0.
                double control[3];
                ZuTime at = leaving ? t0 : t1;
                control[0] = leaving ? x.KeyGetRightControlValue(k0) : x.KeyGetLeftControlValue(k1);
                for (int c2 = 1; c2 < 3; ++c2) {
                    const ZuFCurve& other = *curves[c2];
                    int j = int(leaving ? std::floor(fOther[c2]) : std::ceil(fOther[c2]));
                    // A control value can be read only from a key at exactly this time. Without
                    // one, the curve is sampled a third of the interval inwards, where the control
                    // point of a cubic segment lies.
                    if (j >= 0 && j < other.KeyGetCount() && other.KeyGetTime(j) == at)
                        control[c2] = leaving ? other.KeyGetRightControlValue(j) : other.KeyGetLeftControlValue(j);
                    else
                        control[c2] = other.Evaluate(AddSeconds(at, leaving ? s1 / 3.0 : -s1 / 3.0));
                }
                ZugeAffineMatrix controlRotation(control[0], control[1], control[2]);
                double relative[16];
                ZugeMatrixIdentity(relative);
                ZugeRMatrixMultiply(relative, r0, controlRotation);
                ZugeMatrixToQuaternion(point, relative);
            }
        }
        double p0[4], p3[4];
        ZugeQuaternionCopy(p0, qb);
        ZugeQuaternionCopy(p3, qc);
        // Control points that come from a matrix can have either sign, so the run is aligned once
        // more from p0 onwards. p3 may turn into -qc, which is the same rotation.
        NegateIfOpposite(p1, p0);
        NegateIfOpposite(p2, p1);
        NegateIfOpposite(p3, p2);
        double q[4];
        ZugeDoubleArrayDeCasteljau(q, p0, p1, p2, p3, u, 4);
        ZugeQuaternionToMatrix(m, q);
    }

    double result[16];
    ZugeMatrixIdentity(result);
    // Brings the blended rotation back from being relative to key k0, before the angles are taken
    // in the node's rotation order.
    ZugeMatrixMultiplyRotation(result, r0, m);
    double angles[3] = {0.0, 0.0, 0.0};
    order.MatrixToEuler(angles, result);
    for (int i = 0; i < 3; ++i)
        out[i] = angles[i];

    // The three children were bypassed, so their caches are filled with the angles of the path;
    // otherwise they would keep values from an earlier evaluation. Only base layer nodes do this,
    // as only they read the cache.
    if (useCache) {
        for (int i = 0; i < 3; ++i) {
            ZuFCurveNode* child = mChildren[i];
            child->mCurve->ClearCandidate();
            if (mLayerId == 0)
                child->StoreCache(&angles[i], 1, time);
        }
    }
    return out + 3;
}
