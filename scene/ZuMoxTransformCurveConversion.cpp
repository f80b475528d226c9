/*
 * Samples a node's global transform at a fixed step and turns what it finds into rotation keys.
 * The aim step runs first and replaces the three rotation curves; the twist step then evaluates
 * the node on the curves it left; the last step puts saved keys back where asked. Each step
 * gathers its keys in curves of its own and copies them over after its last sample, so sampling
 * never reads half-written curves. The checks that can refuse the job all come before the first
 * write.
 */
#include "scene/ZuMoxTransformCurveConversion.h"

#include "base/ZugeAffineMatrix.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeRotationSolvers.h"
#include "base/ZugeTVector.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilter.h"
#include "curves/ZuFCurveTools.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxTakeNode.h"

#include <cmath>

namespace moxsdk_2005_08_beta1 {

namespace {

struct Span
{
    ZuTime mStart;
    ZuTime mStop;

    // The result also covers a gap between the two: 0 to 10 widened by 15 to 20 gives 0 to 20.
    void Widen(const Span& other)
    {
        mStart = ZuTimeMin(mStart, other.mStart);
        mStop = ZuTimeMax(mStop, other.mStop);
    }
};

// From (0, 0), widened by the keys of the node and its descendants.
Span KeySpan(ZuMoxNode* node, Span span = Span())
{
    node->GetAnimationInterval(&span.mStart, &span.mStop);
    return span;
}

// The samples of a span counted, so that the last one never steps past the
// end of time; -1 for more than a curve may hold.
int64_t SampleCount(const Span& span, ZuTime step)
{
    return ZuFCurveFilter::CountSamples(span.mStart, span.mStop, step);
}

template <class Visit>
void ForEachSample(const Span& span, ZuTime step, Visit visit)
{
    // A start of 100 and a step of 10 visit 100, 110, 120 and so on; a count of -1 visits nothing.
    const int64_t count = SampleCount(span, step);
    for (int64_t i = 0; i < count; ++i)
        visit(ZuTime(span.mStart.Get() + i * step.Get()));
}

void InsertCubicAutoKey(ZuFCurve& curve, ZuTime time, double value)
{
    ZuFCurveInsertCubicAutoKey(curve, time, float(value));
}

void ReplaceAll(ZuFCurve& curve, const ZuFCurve& source)
{
    curve.Replace(source, ZuTimeMinusInfinite, ZuTimeInfinite, false, true);
}

// An axis of a global matrix as a point.
ZugeTVector Axis(const ZugeAffineMatrix& m, int row)
{
    ZugeTVector axis = m.GetRow(row);
    axis[3] = 1.0;
    return axis;
}

double Dot3(const ZugeTVector& a, const ZugeTVector& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// v without its part along the axis.
ZugeTVector Project(const ZugeTVector& v, const ZugeTVector& axis)
{
    // For the axis (1, 0, 0) the vector (3, 4, 0) becomes (0, 4, 0); the fourth element stays that
    // of v.
    const double along = Dot3(axis, v);
    ZugeTVector out = v;
    for (int c = 0; c < 3; ++c)
        out[c] = v[c] - along * axis[c];
    return out;
}

// The node's global matrix turned by the rotation that takes from onto to,
// in the node's parent's space.
ZugeAffineMatrix TurnedLocal(ZuMoxNode* node, ZuTime t, const ZugeAffineMatrix& global, const ZugeTVector& from,
                             const ZugeTVector& to)
{
    const ZugeTVector origin(0.0, 0.0, 0.0, 0.0);
    double angles[3] = {0.0, 0.0, 0.0};
    ZugeRotationBetweenPoints(origin, from, to, angles);
    ZugeAffineMatrix rotation;
    ZugeEulerXYZToMatrix(rotation, angles[0], angles[1], angles[2]);
    ZugeAffineMatrix turned;
    // The callers read only the rotation of the result, so what the turn does to the translation
    // is of no account.
    ZugeAffineMatrixMultiply(turned, rotation, global);
    ZugeAffineMatrix local;
    if (ZuMoxNode* parent = node->GetParent()) {
        const ZugeAffineMatrix parentGlobal = parent->EvaluateGlobalTransform(t);
        // The parent's global matrix times the wanted local one must give turned, hence the
        // inverse; without a parent the two spaces are the same.
        AffineInverseMultiply(local, parentGlobal, turned);
    } else {
        local = turned;
    }
    return local;
}

} // namespace

void ConvertTransformCurves(ZuMoxNode* node, bool keepAimCurves, bool computeTwist, bool twistIntoRoll,
                            float samplesPerSecond, const ZugeTVector* upReference, const ZugeTVector* upDirection)
{
    // The negated comparison refuses NaN as well, which samplesPerSecond <= 0 would let through.
    if (!node || !(samplesPerSecond > 0.0f) || !std::isfinite(samplesPerSecond))
        return;
    ZuTime step;
    step.SetFromSeconds(1.0 / double(samplesPerSecond));
    ZuMoxTakeNode* take = node->GetCurrentTakeNode();
    // A step of zero ticks would put every sample at the start time.
    if (step.Get() <= 0 || !take)
        return;
    ZuFCurve* curves[3] = {take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ()};
    if (!curves[0] || !curves[1] || !curves[2])
        return;
    ZuMoxNode* target = node->GetLookAtTarget();
    ZuMoxNode* up = node->GetUpVectorTarget();
    const bool twist = computeTwist && target;
    ZuFCurve* roll = twist && twistIntoRoll ? take->GetRoll() : nullptr;
    // A missing roll curve matters only when the twist would go there, and it has to be noticed
    // before the aim step writes anything.
    if (twist && twistIntoRoll && !roll)
        return;

    // Every span a step samples lies within the keys of the node and its
    // targets and time 0: too many samples there, and nothing is written.
    const Span nodeSpan = KeySpan(node);
    Span targetSpan;
    Span bound = nodeSpan;
    if (target) {
        targetSpan = KeySpan(target);
        bound.Widen(targetSpan);
        if (twist && up)
            bound.Widen(KeySpan(up));
    }
    if (SampleCount(bound, step) < 0)
        return;

    // Taken before either step so that the end can put the old keys back; a failed copy returns
    // while the node's curves are still untouched.
    ZuFCurve saved[3];
    for (int c = 0; c < 3; ++c)
        if (!saved[c].CopyFrom(*curves[c], true))
            return;
    ZuFCurve aim[3];
    ZuFCurve rolled;

    if (target) {
        Span span = nodeSpan;
        span.Widen(targetSpan);
        ForEachSample(span, step, [&](ZuTime t) {
            const ZugeAffineMatrix global = node->EvaluateGlobalTransform(t);
            const ZugeTVector aimed = target->EvaluateGlobalTransform(t).GetTranslation();
            const ZugeTVector position = global.GetTranslation();
            ZugeTVector toward;
            for (int c = 0; c < 3; ++c)
                toward[c] = aimed[c] - position[c];
            // The turn carries the node's X axis onto the direction to the target. An unrotated
            // node at (1, 0, 0) with its target at (1, 0, 5) has (1, 0, 0) turned toward (0, 0,
            // 5).
            const ZugeTVector angles = TurnedLocal(node, t, global, Axis(global, 0), toward).GetRotation();
            for (int c = 0; c < 3; ++c)
                InsertCubicAutoKey(aim[c], t, angles[c]);
        });
        // Done after the last sample, since keys written earlier would change the rotation that
        // later samples start from.
        for (int c = 0; c < 3; ++c)
            ReplaceAll(*curves[c], aim[c]);
    }

    if (twist) {
        // Still holds the aim step's X keys; it is reused to gather the twisted X angles.
        aim[0].KeyClear();
        // Step A's keys now count among the node's.
        Span span = KeySpan(node, nodeSpan);
        if (up) {
            Span upSpan = KeySpan(up, targetSpan);
            span.Widen(upSpan);
        }
        const ZugeTVector unitY(0.0, 1.0, 0.0, 1.0);
        const bool fromReference = twistIntoRoll && !keepAimCurves;
        ForEachSample(span, step, [&](ZuTime t) {
            const ZugeAffineMatrix global = node->EvaluateGlobalTransform(t);
            const ZugeTVector axis = Axis(global, 0);
            const ZugeTVector reference = fromReference ? (upReference ? *upReference : unitY) : Axis(global, 1);
            ZugeTVector wanted = upDirection ? *upDirection : unitY;
            // An up-vector target takes precedence over upDirection, and its direction is measured
            // anew from the node's position at each sample.
            if (up) {
                const ZugeTVector upPosition = up->EvaluateGlobalTransform(t).GetTranslation();
                const ZugeTVector position = global.GetTranslation();
                for (int c = 0; c < 3; ++c)
                    wanted[c] = upPosition[c] - position[c];
            }
            // Both vectors are flattened onto the plane across the aim axis, so the turn between
            // them is about that axis and leaves the aim alone. With the aim along X, a wanted up
            // of (5, 1, 0) becomes (0, 1, 0).
            const ZugeTVector wantedProjected = Project(wanted, axis);
            const ZugeTVector referenceProjected = Project(reference, axis);
            // A wanted up along the aim axis gives no twist at this sample.
            if (!(std::fabs(wantedProjected[0]) > 1e-6 || std::fabs(wantedProjected[1]) > 1e-6 ||
                  std::fabs(wantedProjected[2]) > 1e-6))
                return;
            const ZugeAffineMatrix local = TurnedLocal(node, t, global, referenceProjected, wantedProjected);
            if (!twistIntoRoll) {
                InsertCubicAutoKey(aim[0], t, local.GetRotation()[0]);
                return;
            }
            const ZugeAffineMatrix nodeLocal = node->EvaluateLocalTransform(t);
            ZugeAffineMatrix remainder;
            // What is left after undoing the node's present local transform is the extra turn in
            // its own frame, whose X angle is the twist. It is added to the roll already there: 10
            // degrees of roll and 25 of remainder give a key of 35.
            AffineInverseMultiply(remainder, nodeLocal, local);
            InsertCubicAutoKey(rolled, t, double(roll->Evaluate(t)) + remainder.GetRotation()[0]);
        });
        if (twistIntoRoll) {
            ReplaceAll(*roll, rolled);
            // The twist is in the roll curve now; X is emptied so that it adds no turn of its own.
            curves[0]->KeyClear();
            curves[0]->SetDefaultValue(0.0f);
            // Angles read from matrices can jump from 179 to -179 between neighbouring samples,
            // and interpolating such keys would swing through almost a full turn.
            UnrollRotationCurve(roll);
        } else {
            ReplaceAll(*curves[0], aim[0]);
            UnrollRotationCurve(curves[0]);
        }
    }

    if (!keepAimCurves)
        for (int c = twistIntoRoll ? 1 : 0; c < 3; ++c)
            if (saved[c].KeyGetCount() > 0)
                ReplaceAll(*curves[c], saved[c]);
}

} // namespace moxsdk_2005_08_beta1
