/*
 * Rewrites a rotation's X, Y and Z keys into new drafts in which neighbouring triples lie close
 * together. Both working forms of Apply end in the node form, which aligns the key times, takes
 * the first finite key as reference and walks the later keys in time order. The pair prev and
 * prevTime carries the last written rotation through that walk, and StepAlongRotation supplies the
 * triples put in between. The node receives the result in one replacement at the end, after the
 * drafts are closed and released into a copy of its structure.
 */
#include "curves/ZuFCurveFilterGimbleKiller.h"

#include "base/ZuEulerContinuity.h"
#include "base/ZuRotationOrder.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveDrafts.h"
#include "curves/ZuFCurveEulerTriple.h"
#include "curves/ZuFCurveFilterKeySync.h"
#include "curves/ZuFCurveNode.h"

namespace {

// Indexed by EError, so the texts must stay in the order of the enum.
const char* const kMessages[ZuFCurveFilterGimbleKiller::eErrorCount] = {"No key", "Left unchanged", "Not 3 curve",
                                                                         "Not rotation node"};

constexpr int kCapacityStep = 250;
const char* const kTooManyKeysText = "Gimble Killer. Too many keys.";

double SquaredStep(const double a[3], const double b[3])
{
    double d[3];
    return ZuDoublesSquaredSum(ZuDoublesSubtract(d, a, b, 3), 3);
}

// Either condition is enough. The three differences count together and the limit itself is not
// small: (3, 4, 5) gives 50 and passes, (5, 5, 5) gives 75 and does not.
bool IsSmallStep(const double a[3], const double b[3], double seconds)
{
    return SquaredStep(a, b) < ZuFCurveFilterGimbleKiller::kMaxStepSquared ||
           seconds < ZuFCurveFilterGimbleKiller::kMinSegmentSeconds;
}

// The rotation part way from prev (at prevTime) to the rotation current (at
// curTime), halving the way until the step from prev is small. Returns the
// time of the rotation written to mid.
double StepAlongRotation(const ZuRotationOrder& order, const double prev[3], double prevTime,
                         const double* current, double curTime, double mid[3])
{
    double previous[16], relative[16], m[16];
    ZugeMatrixIdentity(previous);
    ZugeMatrixIdentity(relative);
    ZugeMatrixIdentity(m);
    order.EulerToMatrix(previous, prev);
    ZugeRMatrixMultiply(relative, previous, current);
    double dq[4];
    ZugeMatrixToQuaternion(dq, relative);
    // The loop ends even if the angles never get close, since halving alpha brings the time under
    // kMinSegmentSeconds: for keys 1 second apart that is at 1/2048, the eleventh try.
    double alpha = 0.5;
    for (;;) {
        double time = prevTime * (1.0 - alpha) + alpha * curTime;
        // A linear blend from the identity quaternion (0, 0, 0, 1) to dq; at alpha 0.5 the first
        // three parts are halved and the last becomes half of dq[3] plus 0.5.
        const double q[4] = {alpha * dq[0], alpha * dq[1], alpha * dq[2], alpha * dq[3] + 1.0 - alpha};
        ZugeQuaternionToMatrix(m, q);
        ZugeMatrixMultiplyRotation(m, previous, m);
        order.MatrixToEuler(mid, m);
        // Without this a triple that is a full turn off, or another equivalent form, would count
        // as a large step.
        order.ClosestEuler(mid, mid, prev);
        if (IsSmallStep(mid, prev, time - prevTime))
            return time;
        alpha *= 0.5;
    }
}

// The three curves that receive the filtered keys, growing as keys are
// inserted.
class FilteredCurves
{
public:
    bool Open(ZuFCurve* const sources[3], int capacity)
    {
        mCapacity = capacity;
        return mDrafts.Open(sources, 3, capacity);
    }

    bool AppendCopy(ZuFCurve* const sources[3], int index)
    {
        if (!Reserve())
            return false;
        for (int i = 0; i < 3; ++i)
            mDrafts.Get(i)->KeySetFrom(mCount, *sources[i], index);
        ++mCount;
        return true;
    }

    bool Append(ZuTime time, const double values[3])
    {
        if (!Reserve())
            return false;
        for (int i = 0; i < 3; ++i)
            mDrafts.SetKey(i, mCount, time, float(values[i]), ZuFCurveKey::eInterpolationCubic,
                           ZuFCurveKey::eTangentAuto);
        ++mCount;
        return true;
    }

    ZuFCurveDrafts& Drafts() { return mDrafts; }

private:
    bool Reserve()
    {
        if (mCount < mCapacity)
            return true;
        // Grows when full: opened for 10 keys, the eleventh raises the room to 260.
        mCapacity += kCapacityStep;
        return mDrafts.Reserve(mCapacity);
    }

    ZuFCurveDrafts mDrafts;
    int mCapacity = 0;
    // Keys written to each draft so far, and so the index of the next one.
    int mCount = 0;
};

} // namespace

ZuFCurveFilterGimbleKiller::ZuFCurveFilterGimbleKiller()
    : ZuFCurveFilter("Gimble Killer", kMessages, eErrorCount), mApplyKeySync(true)
{
    Reset();
}

void ZuFCurveFilterGimbleKiller::Reset()
{
    mApplyKeySync = true;
    ZuFCurveFilter::Reset();
}

bool ZuFCurveFilterGimbleKiller::Apply(ZuFCurve&)
{
    return FailCode(eErrorNot3Curve);
}

bool ZuFCurveFilterGimbleKiller::Apply(ZuFCurve** curves, int count)
{
    if (count != 3 || !curves)
        return Fail(eErrorNot3Curve, "Need 3 ZuFCurve to apply a gimble killer filter.");
    ZuFCurveLentRotationNode lent(curves);
    if (!lent.Get())
        return FailCode(eErrorLeftUnchanged);
    return Apply(*lent.Get(), true);
}

bool ZuFCurveFilterGimbleKiller::Apply(ZuFCurveNode& node, bool)
{
    if (node.GetCount() != 3)
        return Fail(eErrorNot3Curve, "Gimble Killer. ioCurveNode does not have 3 childs.");
    if (node.GetLayerType() != ZuFCurveNode::eLayerEuler)
        return Fail(eErrorNotRotationNode, "Gimble Killer. Not a Rotation node!");
    ZuFCurveEulerTriple source;
    if (!source.FromNamedChildren(node))
        return Fail(eErrorNot3Curve, "Gimble Killer. ioCurveNode misses an X, Y or Z curve.");
    ZuFCurve* const* curves = source.mCurves;
    // Runs before anything is read from the keys, because it can add keys to the source curves and
    // so shift indices and counts.
    if (mApplyKeySync) {
        ZuFCurveFilterKeySync sync;
        sync.SetStartTime(GetStartTime());
        sync.SetStopTime(GetStopTime());
        if (sync.NeedApply(source.mCurves, 3))
            sync.Apply(source.mCurves, 3);
    }
    int n = curves[0]->KeyGetCount();
    if (n == 0)
        return FailCode(eErrorNoKey);
    int first = GetStartKeyIndex(*curves[0]);
    // Keys of one index must be one rotation: without key sync, or with a
    // span that leaves keys unsynchronised, they may not be.
    if (!source.SameKeyCounts() || !source.KeysAligned(first, n - 1))
        return Fail(eErrorLeftUnchanged, "Gimble Killer. The X, Y and Z keys are not at the same times.");

    double prev[3];
    for (; first < n; ++first) {
        source.Values(first, prev);
        if (ZuFCurveEulerTriple::IsFinite(prev))
            break;
    }
    if (first == n)
        return Fail(eErrorNoKey, "Gimble Killer. No finite key to be filtered.");

    const ZuRotationOrder order(node.GetRotationOrder());
    FilteredCurves filtered;
    // The kept keys start at index 0 whatever the span: only the keys of
    // the span are taken from them.
    if (!filtered.Open(curves, n - first) || !filtered.AppendCopy(curves, first))
        return Fail(eErrorLeftUnchanged, kTooManyKeysText);
    double prevTime = curves[0]->KeyGetTime(first).ToSeconds();
    for (int i = first + 1; i < n; ++i) {
        double cur[3];
        source.Values(i, cur);
        if (!ZuFCurveEulerTriple::IsFinite(cur))
            continue;
        ZuTime keyTime = curves[0]->KeyGetTime(i);
        double curTime = keyTime.ToSeconds();
        // Built once from the key's own angles. It stays valid while cur changes below, since
        // ClosestEuler swaps cur for another triple of the same rotation.
        double current[16];
        ZugeMatrixIdentity(current);
        order.EulerToMatrix(current, cur);
        int inserted = 0;
        for (;;) {
            // Repeated after each insertion because prev has moved on and another triple may now
            // be nearest.
            order.ClosestEuler(cur, cur, prev);
            if (IsSmallStep(cur, prev, curTime - prevTime) || inserted == kMaxInsertedKeys)
                break;
            double mid[3];
            double midTime = StepAlongRotation(order, prev, prevTime, current, curTime, mid);
            ZuTime time;
            time.SetFromSeconds(midTime);
            if (!filtered.Append(time, mid))
                return Fail(eErrorLeftUnchanged, kTooManyKeysText);
            // The inserted key becomes the reference, so the next round covers just the rest of
            // the way to current.
            ZuDoublesCopy(prev, mid, 3);
            prevTime = midTime;
            ++inserted;
        }
        if (!filtered.Append(keyTime, cur))
            return Fail(eErrorLeftUnchanged, kTooManyKeysText);
        // The moved triple, not the source one, is the next reference; otherwise the turns
        // gathered so far would be lost.
        ZuDoublesCopy(prev, cur, 3);
        prevTime = curTime;
    }

    ZuFCurveNode* copy = node.CloneStructure(false, false, false, -1);
    if (!copy)
        return Fail(eErrorLeftUnchanged, kTooManyKeysText);
    filtered.Drafts().Close();
    // Each curve goes to the child of its name, where the node has its source.
    for (int i = 0; i < 3; ++i)
        copy->Get(source.mChildIndices[i])->SetFCurve(filtered.Drafts().Release(i), false);
    // The walk goes on to the last key of the curves, past the stop time too; the span given here
    // decides which of the keys reach the node.
    node.ReplaceSpan(*copy, GetStartTime(), GetStopTime(), false, true);
    ZuFCurveNode::Destroy(copy);
    return true;
}
