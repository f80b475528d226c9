#include "curves/ZuFCurveFilterUnroll.h"

#include "base/ZuEulerContinuity.h"
#include "base/ZuRotationOrder.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveEulerTriple.h"
#include "curves/ZuFCurveFilterGimbleKiller.h"
#include "curves/ZuFCurveFilterKeySync.h"
#include "curves/ZuFCurveNode.h"
#include "curves/ZuFCurveSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

namespace {

const char* const kMessages[ZuFCurveFilterUnroll::eErrorCount] = {"No key", "Left unchanged",
                                                                   "Need rotation curvenode", "Unexepected"};

// 2 * 180 / pi: a quaternion's w to the rotation angle in degrees.
constexpr double kHalfAngleToDegrees = 114.59155902616465;
constexpr double kNoChange = 2.220446049250313e-16;
constexpr double kNoChangeCost = 100.0;
constexpr double kNoRotation[3] = {0.0, 0.0, 0.0};

enum ERotationFilterMode
{
    eRotationFilterGimbleKiller = 1,
    eRotationFilterUnroll = 2,
};

struct NodeDeleter
{
    void operator()(ZuFCurveNode* node) const { ZuFCurveNode::Destroy(node); }
};

// The earliest first key and the latest last key of the curves that have keys.
void KeyInterval(ZuFCurve* const curves[3], ZuTime& first, ZuTime& last)
{
    first = ZuTimeInfinite;
    last = ZuTimeMinusInfinite;
    for (int i = 0; i < 3; ++i) {
        int n = curves[i]->KeyGetCount();
        if (n == 0)
            continue;
        first = ZuTimeMin(first, curves[i]->KeyGetTime(0));
        last = ZuTimeMax(last, curves[i]->KeyGetTime(n - 1));
    }
}

void RunOn(ZuFCurveFilter& filter, ZuFCurveNode& node, ZuTime start, ZuTime stop)
{
    filter.SetStartTime(start);
    filter.SetStopTime(stop);
    filter.Apply(node, true);
}

} // namespace

ZuFCurveFilterUnroll::ZuFCurveFilterUnroll()
    : ZuFCurveFilter("Unroll Filter", kMessages, eErrorCount), mPrecision(0.0), mPath(false)
{
    Reset();
}

void ZuFCurveFilterUnroll::Reset()
{
    mPrecision = GetUnrollPrecision();
    mPath = GetUnrollPath();
    ZuFCurveFilter::Reset();
}

bool ZuFCurveFilterUnroll::NotRotationNode()
{
    return Fail(eErrorNeedRotationNode, "Unroll Filter, Works only on rotation CurveNodes.");
}

bool ZuFCurveFilterUnroll::NoKey()
{
    return Fail(eErrorNoKey, "Unroll Filter, No key to be filtered.");
}

bool ZuFCurveFilterUnroll::Apply(ZuFCurve&)
{
    return NotRotationNode();
}

bool ZuFCurveFilterUnroll::Apply(ZuFCurve** curves, int count)
{
    if (count != 3 || !curves)
        return NotRotationNode();
    ZuFCurveLentRotationNode lent(curves);
    if (!lent.Get())
        return FailCode(eErrorLeftUnchanged);
    return Apply(*lent.Get(), true);
}

bool ZuFCurveFilterUnroll::Apply(ZuFCurveNode& node, bool)
{
    if (node.GetLayerType() != ZuFCurveNode::eLayerEuler)
        return NotRotationNode();
    for (const char* name : {"X", "Y", "Z"}) {
        int index = node.FindName(name);
        if (index >= 0 && !node.Get(index)->GetFCurve())
            return NotRotationNode();
    }
    return UnrollRotationNode(&node);
}

double ZuFCurveFilterUnroll::UnrollPathCost(const double a[3], const double b[3])
{
    double difference[3];
    double d2 = ZuDoublesSquaredSum(ZuDoublesSubtract(difference, a, b, 3), 3);
    double ma[16], mb[16], d[16];
    ZugeMatrixIdentity(ma);
    ZugeMatrixIdentity(mb);
    ZugeMatrixIdentity(d);
    ZugeEulerXYZToMatrix(ma, a[0], a[1], a[2]);
    ZugeEulerXYZToMatrix(mb, b[0], b[1], b[2]);
    ZugeRMatrixMultiply(d, ma, mb);
    double q[4];
    ZugeMatrixToQuaternion(q, d);
    // Rounding may carry w of a rotation near the identity past 1.
    double angle = std::acos(std::clamp(q[3], -1.0, 1.0)) * kHalfAngleToDegrees;
    return d2 > kNoChange ? angle * angle / d2 : kNoChangeCost;
}

bool ZuFCurveFilterUnroll::UnrollRotationNode(ZuFCurveNode* node)
{
    if (!node || node->GetCount() != 3 || node->GetLayerType() != ZuFCurveNode::eLayerEuler)
        return NotRotationNode();
    ZuFCurveEulerTriple own;
    if (!own.FromFirstChildren(*node))
        return NotRotationNode();
    if (node->KeyGetCount(false) == 0)
        return NoKey();
    ZuTime first, last;
    KeyInterval(own.mCurves, first, last);
    ZuTime start = ZuTimeMax(GetStartTime(), first);
    ZuTime stop = ZuTimeMin(GetStopTime(), last);
    const ZuRotationOrder order(node->GetRotationOrder());

    // A span over every key of three aligned curves with keys in increasing
    // time: the copy's keys would replace all of them and nothing would be
    // synchronised, offset or given new end tangents (the first key has no
    // left side, the last no right one), so the values change in place. Of
    // the replacement only the default value is left, the first value the
    // emptied curve had.
    if (GetStartTime() <= first && GetStopTime() >= last && first.Get() != INT64_MIN && last != ZuTimeInfinite &&
        WholeAligned(own)) {
        const int n = own.mCurves[0]->KeyGetCount();
        if (n > 1) {
            for (ZuFCurve* curve : own.mCurves) {
                curve->KeyModifyBegin();
                curve->SetDefaultValue(curve->KeyGetValue(0));
            }
            UnrollKeys(own, 0, n - 1, order);
            for (ZuFCurve* curve : own.mCurves)
                curve->KeyModifyEnd();
        }
        return true;
    }

    std::unique_ptr<ZuFCurveNode, NodeDeleter> copy(node->CloneStructure(false, true, false, -1));
    ZuFCurveEulerTriple work;
    if (!copy || !work.FromFirstChildren(*copy))
        return FailCode(eErrorLeftUnchanged);
    ZuFCurveFilterKeySync sync;
    sync.SetStartTime(GetStartTime());
    sync.SetStopTime(GetStopTime());
    if (sync.NeedApply(work.mCurves, 3))
        sync.Apply(work.mCurves, 3);

    int g = int(work.mCurves[0]->KeyFind(start));
    int e = int(work.mCurves[0]->KeyFind(stop));
    if (g == -1)
        return NoKey();
    if (g >= e)
        return true;
    if (!work.KeysAligned(g, e))
        return Fail(eErrorUnexpected, "Unroll Filter, The X, Y and Z keys are not at the same times.");
    UnrollKeys(work, g, e, order);
    node->ReplaceSpan(*copy, start, stop, false, true);
    return true;
}

bool ZuFCurveFilterUnroll::WholeAligned(const ZuFCurveEulerTriple& triple)
{
    const int n = triple.mCurves[0]->KeyGetCount();
    if (n == 0 || !triple.SameKeyCounts())
        return false;
    // Block by block: the keys of a block lie side by side.
    const ZuFCurveKey* keys[3] = {nullptr, nullptr, nullptr};
    ZuTime before;
    for (int k = 0; k < n; ++k) {
        for (int a = 0; a < 3; ++a)
            keys[a] = k % ZuFCurve::kKeysPerBlock == 0 ? std::as_const(*triple.mCurves[a]).KeyGetPtr(k) : keys[a] + 1;
        const ZuTime time = keys[0]->GetTime();
        if (keys[1]->GetTime() != time || keys[2]->GetTime() != time || (k > 0 && !(before < time)))
            return false;
        before = time;
    }
    return true;
}

void ZuFCurveFilterUnroll::UnrollKeys(const ZuFCurveEulerTriple& triple, int g, int e, const ZuRotationOrder& order)
{
    // The first key moves next to no rotation; a later start keeps its key,
    // or the last finite one before it, as the reference.
    double prev[3] = {kNoRotation[0], kNoRotation[1], kNoRotation[2]};
    for (int k = g; g > 0 && k >= 0; --k) {
        triple.Values(k, prev);
        if (ZuFCurveEulerTriple::IsFinite(prev))
            break;
        ZuDoublesCopy(prev, kNoRotation, 3);
    }
    // The keys of a block lie side by side: each block is looked up once.
    ZuFCurveKey* keys[3] = {nullptr, nullptr, nullptr};
    for (int i = g; i <= e; ++i) {
        for (int a = 0; a < 3; ++a)
            keys[a] = i == g || i % ZuFCurve::kKeysPerBlock == 0 ? triple.mCurves[a]->KeyGetPtr(i) : keys[a] + 1;
        const double cur[3] = {keys[0]->GetValue(), keys[1]->GetValue(), keys[2]->GetValue()};
        if (!ZuFCurveEulerTriple::IsFinite(cur))
            continue;
        double out[3];
        order.ClosestEuler(out, cur, prev);
        // Into the working copy, which no one observes and which is
        // discarded once its keys are taken, or in place inside the curves'
        // brackets: written through the records, announcing nothing.
        for (int a = 0; a < 3; ++a)
            keys[a]->SetValue(float(out[a]));
        if (!mPath || UnrollPathCost(prev, out) >= mPrecision) {
            prev[0] = out[0];
            prev[1] = out[1];
            prev[2] = out[2];
        }
    }
}

void ApplyRotationFilter(ZuFCurveNode& node, ZuTime start, ZuTime stop)
{
    switch (GetRotationFilterMode()) {
    case eRotationFilterGimbleKiller: {
        ZuFCurveFilterGimbleKiller filter;
        RunOn(filter, node, start, stop);
        break;
    }
    case eRotationFilterUnroll: {
        ZuFCurveFilterUnroll filter;
        RunOn(filter, node, start, stop);
        break;
    }
    default:
        break;
    }
}
