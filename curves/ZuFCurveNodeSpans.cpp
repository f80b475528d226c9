/*
 * Replaces a time span of a node tree with the curves of another tree so that the values join at
 * both ends. ReplaceSpan picks the method: Euler triples are shifted by whole or mirrored turns,
 * quaternions are scaled by their length, and other curves are replaced one by one down matching
 * children. The curves are sampled at start and stop before any of them is edited, because the
 * offsets and lengths must come from the old state.
 */
#include "curves/ZuFCurveNode.h"

#include "base/ZuRotationOrder.h"
#include "curves/ZuFCurve.h"

#include <algorithm>
#include <cmath>

namespace {

// d / 360 rounded to whole turns; only a fraction beyond this rounds away
// from zero.
constexpr double kHalfTurnFraction = 0.5000000000000002;

// 540 degrees are 1.5 turns, and the exact half stays at 1; 541 gives 2 and -541 gives -2.
double WholeTurns(double d)
{
    double turns = d / 360.0;
    double whole = std::trunc(turns);
    double fraction = turns - whole;
    if (fraction > kHalfTurnFraction)
        whole += 1.0;
    else if (fraction < -kHalfTurnFraction)
        whole -= 1.0;
    return whole;
}

void Angles(ZuFCurve* const curves[3], ZuTime time, double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = curves[i]->Evaluate(time);
}

} // namespace

bool ZuFCurveNode::EulerTurnOffsets(double out[3], const double angles[3], const double reference[3]) const
{
    double scratch[3];
    bool alternative = ZuRotationOrder(mRotationOrder).ClosestEuler(scratch, angles, reference);
    // Only the choice between the two forms is used, not the angles in scratch. The alternative (x
    // + 180, 180 - y, z + 180) is the same rotation.
    double form[3] = {angles[0], angles[1], angles[2]};
    if (alternative) {
        form[0] = angles[0] + 180.0;
        form[1] = 180.0 - angles[1];
        form[2] = angles[2] + 180.0;
    }
    // Angles 10, 20, 30 against 370, 20, 30 give 360, 0, 0. In the alternative form 180 is added
    // and y is mirrored, so the caller must use offset - y there: 180 - 20 = 160.
    for (int i = 0; i < 3; ++i)
        out[i] = WholeTurns(reference[i] - form[i]) * 360.0 + (alternative ? 180.0 : 0.0);
    return alternative;
}

// The curves of the first count children, when the node has exactly that
// many children and each holds a curve.
bool ZuFCurveNode::ComponentCurves(ZuFCurve** curves, int count) const
{
    // On failure the array may be partly filled, so it must not be used.
    if (mChildren.GetCount() != count)
        return false;
    for (int i = 0; i < count; ++i)
        if (!(curves[i] = mChildren[i]->mCurve))
            return false;
    return true;
}

void ZuFCurveNode::ReplaceEulerSpan(ZuFCurve* const own[3], ZuFCurve* const source[3], ZuTime start, ZuTime stop,
                                    bool keepSpan, bool fillWhenEmpty)
{
    // Above zero when the start lies past the first key of at least one curve. Otherwise there is
    // nothing earlier to meet, and the source keeps its own turns.
    double a = std::max({own[0]->KeyFind(start), own[1]->KeyFind(start), own[2]->KeyFind(start)});
    double ownStart[3], ownStop[3], sourceStart[3], sourceStop[3];
    Angles(own, start, ownStart);
    Angles(own, stop, ownStop);
    Angles(source, start, sourceStart);
    Angles(source, stop, sourceStop);

    // The source's keys move by whole turns to meet this tree at the start.
    double startOffsets[3] = {0.0, 0.0, 0.0};
    bool startMirror = false;
    if (a > 0.0) {
        startMirror = EulerTurnOffsets(startOffsets, sourceStart, ownStart);
        for (int i = 0; i < 3; ++i)
            sourceStop[i] = startMirror && i == 1 ? startOffsets[i] - sourceStop[i] : sourceStop[i] + startOffsets[i];
    }
    // This tree's keys after the span move to meet the moved source at the stop.
    double stopOffsets[3];
    // Measured against the source's stop angles after their move, so a shift made at the start
    // carries on to the keys behind the span.
    bool stopMirror = EulerTurnOffsets(stopOffsets, ownStop, sourceStop);
    for (int i = 0; i < 3; ++i) {
        bool y = i == 1;
        own[i]->ReplaceOffset(*source[i], start, stop, float(startOffsets[i]), float(stopOffsets[i]),
                              y && startMirror, y && stopMirror, keepSpan, fillWhenEmpty);
    }
}

void ZuFCurveNode::ReplaceSpan(const ZuFCurveNode& source, ZuTime start, ZuTime stop, bool keepSpan,
                               bool fillWhenEmpty)
{
    ZuFCurve* own[4];
    ZuFCurve* from[4];
    if (mLayerType == eLayerEuler && ComponentCurves(own, 3) && source.ComponentCurves(from, 3)) {
        ReplaceEulerSpan(own, from, start, stop, keepSpan, fillWhenEmpty);
        return;
    }
    if (mLayerType == eLayerQuaternion && ComponentCurves(own, 4) && source.ComponentCurves(from, 4)) {
        // The sums of squares give the length of this tree's quaternion at both ends: components
        // 0, 0, 0, 2 give 4, and so a length of 2. They must be complete before the first curve is
        // replaced.
        double atStart = 0.0, atStop = 0.0;
        for (int i = 0; i < 4; ++i) {
            double s = own[i]->Evaluate(start), e = own[i]->Evaluate(stop);
            atStart += s * s;
            atStop += e * e;
        }
        for (int i = 0; i < 4; ++i)
            own[i]->ReplaceScaled(*from[i], start, stop, float(std::sqrt(atStart)), float(std::sqrt(atStop)),
                                  keepSpan, fillWhenEmpty);
        return;
    }
    if (mCurve && source.mCurve)
        mCurve->Replace(*source.mCurve, start, stop, keepSpan, fillWhenEmpty);
    // Subtrees with different child counts have no clear match and are left alone.
    if (mChildren.GetCount() == source.mChildren.GetCount())
        for (int i = 0; i < mChildren.GetCount(); ++i)
            mChildren[i]->ReplaceSpan(*source.mChildren[i], start, stop, keepSpan, fillWhenEmpty);
}
