/*
 * Moves the animation of a subtree from one of a node's two pivot sets to the other, rewriting the
 * take curves and the geometry pivot to make up for the difference. The parameter d names the
 * destination set and 1 - d the source. ConvertSubtree checks the arguments and walks the nodes;
 * for each one a conversion fills a matrix converter with the changes between the sets, and
 * ConvertTakes applies it and a translation shift to the takes. Neither conversion writes to the
 * pivot sets, so a source set has to stay intact until the walk is over; BakePivots keeps to that
 * order.
 */
#include "scene/ZuMoxNode.h"

#include "base/ZugeMatrixMath.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilterMatrixConverter.h"
#include "curves/ZuFCurveNode.h"
#include "scene/ZuMoxNodeProperties.h"
#include "scene/ZuMoxNodeWalk.h"
#include "scene/ZuMoxSceneKinds.h"
#include "scene/ZuMoxTakeNode.h"

#include <cmath>

namespace moxsdk_2005_08_beta1 {

namespace {

// The converter's matrices the node fills (the rest stay the identity).
enum EConverterMatrix
{
    // These are the positions handed to SetSourceMatrix, so the values have to agree with the
    // converter. The kept slots carry a rotation that both sets share, the change slots what
    // differs.
    ePreRotationChange = 3,
    ePostRotationChange = 4,
    eScalingOffsetChange = 8,
    eKeptPreRotation = 9,
    eKeptPostRotation = 10,
    eRotationPivotChange = 11,
    eScalingPivotChange = 12,
};

const ZugeTVector kZero(0.0, 0.0, 0.0, 1.0);

bool IsActive(const ZuMoxPivotSet& set)
{
    return set.mPivotState == ZuMoxPivotSet::eActive;
}

// A term of a set counts while the set is active.
ZugeTVector Term(const ZuMoxPivotSet& set, ZugeTVector ZuMoxPivotSet::*field)
{
    return IsActive(set) ? set.*field : kZero;
}

// Source minus destination, with an inactive set counting as zero: a source of (0, 5, 0) against
// an inactive destination gives (0, 5, 0).
ZugeTVector Difference(const ZuMoxPivotSet& source, const ZuMoxPivotSet& destination,
                       ZugeTVector ZuMoxPivotSet::*field)
{
    const ZugeTVector s = Term(source, field);
    const ZugeTVector d = Term(destination, field);
    return ZugeTVector(s[0] - d[0], s[1] - d[1], s[2] - d[2], 1.0);
}

bool Exceeds(const ZugeTVector& v, double tolerance)
{
    return std::fabs(v[0]) > tolerance || std::fabs(v[1]) > tolerance || std::fabs(v[2]) > tolerance;
}

ZugeAffineMatrix TranslationMatrix(const ZugeTVector& t)
{
    ZugeAffineMatrix m;
    // Row 3 of the matrix starts at offset 12 and holds the translation.
    double* row = static_cast<double*>(m) + 12;
    for (int i = 0; i < 3; ++i)
        row[i] = t[i];
    return m;
}

// Euler XYZ degrees as a rotation.
ZugeAffineMatrix Rotation(const ZugeTVector& angles)
{
    return ZugeAffineMatrix(angles[0], angles[1], angles[2]);
}

// first, then second (row vectors: the product reads from the right).
ZugeAffineMatrix Then(const ZugeAffineMatrix& first, const ZugeAffineMatrix& second)
{
    return second * first;
}

// Within 1e-6 of the identity once rebuilt from its Euler XYZ angles.
bool IsIdentityRotation(const ZugeAffineMatrix& m)
{
    // Going through matrices makes whole turns disappear: angles of (360, 0, 0) count as the
    // identity, where a comparison of the angles would not say so.
    return ZugeAffineMatrixCompare(Rotation(m.GetRotation()), ZugeAffineMatrix(), 1e-6) == 0;
}

// The rotation of a set's pre- or post-rotation where it counts.
ZugeAffineMatrix TermRotation(const ZuMoxPivotSet& set, ZugeTVector ZuMoxPivotSet::*field, bool counts)
{
    // The result is a pure rotation, which lets the callers use the transpose as its inverse.
    return counts ? Rotation(set.*field) : ZugeAffineMatrix();
}

// The "T" curves of a take, X, Y and Z; null where one is missing.
void TranslationCurves(ZuMoxTakeNode* take, ZuFCurve* curves[3])
{
    const char* const axes[3] = {"X", "Y", "Z"};
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    ZuFCurveNode* translation = root ? root->FindChildByPath("T") : nullptr;
    for (int i = 0; i < 3; ++i) {
        ZuFCurveNode* axis = translation ? translation->FindChildByPath(axes[i]) : nullptr;
        curves[i] = axis ? axis->GetFCurve() : nullptr;
    }
}

// Every key and the default of each "T" curve moved by the component.
void ShiftTranslation(ZuMoxTakeNode* take, const ZugeTVector& shift)
{
    ZuFCurve* curves[3];
    TranslationCurves(take, curves);
    for (int i = 0; i < 3; ++i) {
        ZuFCurve* curve = curves[i];
        // A shift of (0, 2, 0) leaves the X and Z curves untouched.
        if (!curve || shift[i] == 0.0)
            continue;
        curve->KeyModifyBegin();
        for (int k = 0; k < curve->KeyGetCount(); ++k)
            curve->KeySetValue(k, float(double(curve->KeyGetValue(k)) + shift[i]));
        curve->KeyModifyEnd();
        // The default moves as well, so that a curve without keys follows too.
        curve->SetDefaultValue(float(double(curve->GetValue()) + shift[i]));
    }
}

// The converter with what every take of a node shares.
void Configure(ZuFCurveFilterMatrixConverter& converter, ZuTime period, bool reduceConstantKeys)
{
    converter.SetPeriod(period);
    converter.SetResampleRotation(true);
    converter.SetApplyConstantKeyReducer(reduceConstantKeys);
    converter.SetAlignStartToPeriod(true);
    // The composition turns it on when a pivot takes part; otherwise the
    // translation curves keep their keys.
    converter.SetTranslationAffected(false);
    converter.SetEndAtStop(true);
}

// The period of the samples, zero for a rate that gives none.
ZuTime SamplePeriod(double frameRate)
{
    // A zero period is the sign of refusal: ConvertSubtree turns it down together with a period
    // that rounds to nothing for a very high rate. NaN and infinity end here too.
    if (!std::isfinite(frameRate) || frameRate <= 0.0)
        return ZuTime(0);
    ZuTime period;
    period.SetFromSeconds(1.0 / frameRate);
    return period;
}

} // namespace

// Shifts the "T" curves of the takes, after running the converter over them if there is one; a
// null converter means that the shift alone is needed. Returns false if some take was refused,
// though the others are still converted. A take without curves is skipped and does not count as
// refused.
bool ZuMoxNode::ConvertTakes(ZuFCurveFilterMatrixConverter* converter, const ZugeTVector& shift)
{
    bool all = true;
    bool defaultConverted = false;
    for (int i = 0; i < GetTakeNodeCount(); ++i) {
        ZuMoxTakeNode* take = GetTakeNode(i);
        ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
        if (!root)
            continue;
        if (converter && !converter->Apply(*root, true)) {
            // Just these two codes mean that the take was refused; after another code the take
            // goes on to the shift like a converted one.
            int code = converter->GetErrorCode();
            // A take the converter refused is left as it was, its shift too.
            if (code == ZuFCurveFilterMatrixConverter::eErrorMissingCurve ||
                code == ZuFCurveFilterMatrixConverter::eErrorBadPeriod) {
                all = false;
                continue;
            }
        }
        // The converter fills none of the matrices that act after the
        // translation: the shift may come after it.
        ShiftTranslation(take, shift);
        // A shift alone edits the existing curves in place, so only a converter calls for binding
        // the default take again.
        defaultConverted = defaultConverted || (converter && IsDefaultTake(take));
    }
    // The converted curves are new ones, which drive nothing yet.
    if (defaultConverted)
        BindDefaultTransform();
    InvalidateEvaluationCaches();
    return all;
}

// The full conversion: rotation pivot, scaling pivot, scaling offset, pre- and post-rotation and
// rotation order go through the converter, the geometric transform goes into the geometry's pivot,
// and the rotation offset becomes a shift of the translation curves. changed records whether a
// matrix or the order differs; if not, the curves are spared the resampling. all is only ever
// lowered to false, so a failure on an earlier node survives.
void ZuMoxNode::ConvertNodePivots(int d, ZuTime period, bool reduceConstantKeys, bool& all)
{
    const ZuMoxPivotSet& source = PivotValues(1 - d);
    const ZuMoxPivotSet& destination = PivotValues(d);
    ZuFCurveFilterMatrixConverter converter;
    Configure(converter, period, reduceConstantKeys);
    bool changed = false;

    const ZugeTVector rotationPivot = Difference(source, destination, &ZuMoxPivotSet::mRotationPivot);
    if (IsNonZero(rotationPivot)) {
        converter.SetSourceMatrix(eRotationPivotChange, TranslationMatrix(rotationPivot));
        changed = true;
    }

    if (ZuMoxNodeAttribute* geometry = GetGeometryAttribute()) {
        const ZuMoxSceneLaterKinds& kinds = GetSceneLaterKinds();
        if (kinds.mGetGeometryPivot && kinds.mSetGeometryPivot) {
            auto transform = [](const ZuMoxPivotSet& set) {
                if (!IsActive(set))
                    return ZugeAffineMatrix();
                return ZugeAffineMatrix(set.mGeometricTranslation, set.mGeometricRotation, set.mGeometricScaling);
            };
            // Points shown through the source's geometric transform are
            // shown the same through the destination's after this.
            const ZugeAffineMatrix change = Then(transform(source), transform(destination).Inverse());
            ZugeAffineMatrix pivot;
            // The change is applied in front of the pivot the geometry already has, which
            // therefore stays in effect.
            kinds.mGetGeometryPivot(geometry, pivot);
            kinds.mSetGeometryPivot(geometry, Then(change, pivot), true);
        }
    }

    const ZugeTVector scalingPivot = Difference(source, destination, &ZuMoxPivotSet::mScalingPivot);
    if (Exceeds(scalingPivot, 1e-6)) {
        converter.SetSourceMatrix(eScalingPivotChange, TranslationMatrix(scalingPivot));
        changed = true;
    }
    // The rotation offset gets no matrix and does not set changed: it is passed to ConvertTakes as
    // the shift.
    const ZugeTVector rotationOffset = Difference(source, destination, &ZuMoxPivotSet::mRotationOffset);
    const ZugeTVector scalingOffset = Difference(source, destination, &ZuMoxPivotSet::mScalingOffset);
    if (Exceeds(scalingOffset, 1e-6)) {
        converter.SetSourceMatrix(eScalingOffsetChange, TranslationMatrix(scalingOffset));
        changed = true;
    }

    // Pre- and post-rotation take part only where rotation is active, as in
    // evaluation.
    const bool rotationActive = GetRotationActive();
    // A set whose rotation space is for limits only contributes no pre- or post-rotation, even
    // when it is active.
    const bool sourceCounts = IsActive(source) && !source.mRotationSpaceForLimitOnly;
    const bool destinationCounts = IsActive(destination) && !destination.mRotationSpaceForLimitOnly;
    auto rotations = [&](ZugeTVector ZuMoxPivotSet::*field, bool post) {
        if ((!sourceCounts || !IsNonZero(source.*field)) && (!destinationCounts || !IsNonZero(destination.*field)))
            return;
        // With pre-rotations of 90 and 30 degrees about x the change is 60 degrees about x. With
        // 90 in both sets the change is the identity, and the shared 90 goes to the kept slot, so
        // that a conversion needed for another reason still takes it into account. That slot alone
        // does not set changed.
        const ZugeAffineMatrix s = TermRotation(source, field, sourceCounts);
        const ZugeAffineMatrix d = TermRotation(destination, field, destinationCounts);
        // Pre-rotations change by Ps then Pd^-1, post-rotations by Qd then Qs^-1.
        const ZugeAffineMatrix change = post ? Then(d, s.Transpose()) : Then(s, d.Transpose());
        if (!IsIdentityRotation(change)) {
            converter.SetSourceMatrix(post ? ePostRotationChange : ePreRotationChange, change);
            changed = true;
        } else {
            converter.SetSourceMatrix(post ? eKeptPostRotation : eKeptPreRotation, post ? d.Transpose() : s);
        }
    };
    if (rotationActive) {
        rotations(&ZuMoxPivotSet::mPreRotation, false);
        rotations(&ZuMoxPivotSet::mPostRotation, true);
    }

    // An order counts only where evaluation turns in it.
    auto order = [rotationActive](const ZuMoxPivotSet& set) {
        // Orders that do not count become 0 on either side, so two sets that differ merely in an
        // unused order cause no conversion.
        return rotationActive && !set.mRotationSpaceForLimitOnly ? int(set.mRotationOrder) : 0;
    };
    const int sourceOrder = order(source);
    const int destinationOrder = order(destination);
    converter.SetSourceRotationOrder(2 * sourceOrder);
    converter.SetDestinationRotationOrder(2 * destinationOrder);
    changed = changed || sourceOrder != destinationOrder;

    // Read before the takes are shifted, since the shifted curves could already show in the value
    // and the offset would then be added twice. With (1, 0, 0) before and an offset of (0, 2, 0)
    // the property becomes (1, 2, 0).
    const ZugeTVector before = GetLocalTranslation();
    if (!ConvertTakes(changed ? &converter : nullptr, rotationOffset))
        all = false;
    // Without an offset there is nothing to move: setting the property back
    // would overwrite a current take's own constant with the property's.
    if (!changed && IsNonZero(rotationOffset))
        SetLocalTranslation(ZugeTVector(before[0] + rotationOffset[0], before[1] + rotationOffset[1],
                                        before[2] + rotationOffset[2], 1.0));
}

// The variant that expresses pivots as translation: the node is moved onto its rotation pivot, its
// geometry is moved back by the same amount, and its translation is corrected for the parent's
// pivot. Of the matrices only pre- and post-rotation take part; scaling pivot, scaling offset and
// rotation order do not.
void ZuMoxNode::ConvertNodePivotsToTranslation(int d, ZuTime period, bool reduceConstantKeys, bool& all)
{
    const ZuMoxPivotSet& source = PivotValues(1 - d);
    const ZuMoxPivotSet& destination = PivotValues(d);
    ZuFCurveFilterMatrixConverter converter;
    Configure(converter, period, reduceConstantKeys);
    bool changed = false;

    ZugeTVector shift = Difference(source, destination, &ZuMoxPivotSet::mRotationPivot);
    if (ZuMoxNodeAttribute* geometry = GetGeometryAttribute()) {
        const ZuMoxSceneLaterKinds& kinds = GetSceneLaterKinds();
        if (kinds.mGetGeometryPivot && kinds.mSetGeometryPivot) {
            const ZugeTVector scaling = GetLocalScaling();
            double w[3];
            // The geometry's pivot acts before the node's scaling, so the way back is divided by
            // it: a shift of 4 along x under a scaling of 2 gives -2, which the scaling makes -4
            // again. A scaling of 0 is taken as 1 to avoid the division. This has to use shift
            // while it holds the rotation pivot alone, before offset and parent terms are added.
            for (int i = 0; i < 3; ++i)
                w[i] = -shift[i] / (scaling[i] == 0.0 ? 1.0 : scaling[i]);
            if (IsActive(source)) {
                ZugeAffineMatrix back = Rotation(source.mPostRotation).Transpose();
                ZugeMatrixRotateVector(w, back, w);
            }
            ZugeAffineMatrix pivot;
            kinds.mGetGeometryPivot(geometry, pivot);
            double* row = static_cast<double*>(pivot) + 12;
            for (int i = 0; i < 3; ++i)
                row[i] += w[i];
            kinds.mSetGeometryPivot(geometry, pivot, false);
        }
    }
    const ZugeTVector offset = Difference(source, destination, &ZuMoxPivotSet::mRotationOffset);
    for (int i = 0; i < 3; ++i)
        shift[i] += offset[i];
    if (ZuMoxNode* parent = GetParent(); parent && parent->m_properties) {
        // The parent's rotation pivot, turned back by its post-rotation.
        auto pivotTerm = [](const ZuMoxPivotSet& set) {
            ZugeTVector term = kZero;
            ZugeAffineMatrix back = Rotation(set.mPostRotation).Transpose();
            ZugeMatrixRotateVector(static_cast<double*>(term), back, set.mRotationPivot);
            return term;
        };
        const ZuMoxPivotSet& parentSource = parent->PivotValues(1 - d);
        const ZuMoxPivotSet& parentDestination = parent->PivotValues(d);
        // The parent moves onto its own pivot in the same walk, and the child must not move along.
        // A parent pivot of (3, 0, 0) in the source, without post-rotation and with an inactive
        // destination, takes 3 off the child's x. Since the sets are not written, it does not
        // matter whether the parent was converted before.
        for (int side = 0; side < 2; ++side) {
            const ZuMoxPivotSet& set = side == 0 ? parentSource : parentDestination;
            if (!IsActive(set))
                continue;
            const ZugeTVector term = pivotTerm(set);
            for (int i = 0; i < 3; ++i)
                shift[i] += side == 0 ? -term[i] : term[i];
        }
    }
    // Unlike in the full conversion, neither the limit-only flag nor the node's rotation switch is
    // asked, and equal rotations are not singled out: 90 degrees in both sets still runs the
    // converter, with an identity change.
    auto rotations = [&](ZugeTVector ZuMoxPivotSet::*field, bool post) {
        if ((!IsActive(source) || !IsNonZero(source.*field)) &&
            (!IsActive(destination) || !IsNonZero(destination.*field)))
            return;
        const ZugeAffineMatrix s = TermRotation(source, field, IsActive(source));
        const ZugeAffineMatrix d = TermRotation(destination, field, IsActive(destination));
        // The same changes as the full conversion makes.
        converter.SetSourceMatrix(post ? ePostRotationChange : ePreRotationChange,
                                  post ? Then(d, s.Transpose()) : Then(s, d.Transpose()));
        changed = true;
    };
    rotations(&ZuMoxPivotSet::mPreRotation, false);
    rotations(&ZuMoxPivotSet::mPostRotation, true);
    if (!ConvertTakes(changed ? &converter : nullptr, shift))
        all = false;
}

template <class Convert>
bool ZuMoxNode::ConvertSubtree(int set, double frameRate, Convert convert)
{
    // False has two meanings for the caller: the arguments were refused and nothing changed, or
    // some take could not be converted while the rest were.
    const ZuTime period = SamplePeriod(frameRate);
    // Refused before anything changes.
    if ((set != 0 && set != 1) || period.Get() <= 0 || !m_properties)
        return false;
    bool all = true;
    // The walk goes on after a failure, and a node without properties is passed over without
    // counting as one.
    ZuMoxWalkSubtree(this, [&](ZuMoxNode* node) {
        if (node->m_properties)
            convert(node, set, period, all);
        return true;
    });
    return all;
}

bool ZuMoxNode::ConvertPivotAnimation(int set, double frameRate, bool reduceConstantKeys)
{
    return ConvertSubtree(set, frameRate, [reduceConstantKeys](ZuMoxNode* node, int d, ZuTime period, bool& all) {
        node->ConvertNodePivots(d, period, reduceConstantKeys, all);
    });
}

bool ZuMoxNode::ConvertPivotAnimationToTranslation(int set, double frameRate, bool reduceConstantKeys)
{
    return ConvertSubtree(set, frameRate, [reduceConstantKeys](ZuMoxNode* node, int d, ZuTime period, bool& all) {
        node->ConvertNodePivotsToTranslation(d, period, reduceConstantKeys, all);
    });
}

// Gives one set neutral values in the whole subtree: zero vectors, a geometric scaling of one, XYZ
// order and no limit-only flag. A set number other than 0 or 1 is ignored.
void ZuMoxNode::ResetPivotSet(int set)
{
    if (set != 0 && set != 1)
        return;
    const ZugeTVector unit(1.0, 1.0, 1.0, 1.0);
    ZuMoxWalkSubtree(this, [set, &unit](ZuMoxNode* node) {
        if (!node->m_properties)
            return true;
        // Through the setters: set 0's mirror follows.
        node->SetRotationOrder(set, eEulerXYZ);
        // The listed setters share one signature, so a single loop can call them; the scaling
        // stays apart because its neutral value is one, not zero.
        for (auto setter : {&ZuMoxNode::SetPreRotation, &ZuMoxNode::SetPostRotation, &ZuMoxNode::SetRotationPivot,
                            &ZuMoxNode::SetScalingPivot, &ZuMoxNode::SetRotationOffset, &ZuMoxNode::SetScalingOffset,
                            &ZuMoxNode::SetGeometricTranslation, &ZuMoxNode::SetGeometricRotation})
            (node->*setter)(set, kZero);
        node->SetGeometricScaling(set, unit);
        node->SetRotationSpaceForLimitOnly(set, false);
        node->InvalidateEvaluationCaches();
        return true;
    });
}

bool ZuMoxNode::BakePivots()
{
    // The order matters: set 1 has to be neutral before it serves as the destination, and set 0
    // may be cleared only after the conversion has read it. Curves are sampled 30 times a second,
    // without the constant key reducer. Set 0 is cleared whatever the conversion returned.
    ResetPivotSet(1);
    bool converted = ConvertPivotAnimation(1, 30.0, false);
    ResetPivotSet(0);
    return converted;
}

} // namespace moxsdk_2005_08_beta1
