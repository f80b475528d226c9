#pragma once

#include "curves/ZuFCurveFilter.h"
#include "curves/ZuPivotMatrixSet.h"

// Re-expresses the animation of a transform node (children "T", "R", "S",
// each with "X", "Y", "Z" curves) from one set of pivot and offset matrices
// to another: at samples a period apart over the keyed span, the node's full
// matrix built through the source set is decomposed through the destination
// set into new T, R and S values, which become the keys of new curves. Then,
// as set, the rotation is unrolled and resampled and constant keys go.
//
// Only the node form applies. A period of 0 or less is refused. The
// destination set's pivot positions (8 to 12) take no part in the
// decomposition; its other matrices, like the source set's, need orthogonal
// axes.
class ZuFCurveFilterMatrixConverter : public ZuFCurveFilter
{
public:
    enum EError
    {
        eErrorNoKey,
        eErrorLeftUnchanged,
        eErrorInvalidApply,
        eErrorMissingCurve,
        eErrorBadPeriod,
        eErrorCount
    };

    ZuFCurveFilterMatrixConverter();

    using ZuFCurveFilter::NeedApply;
    bool Apply(ZuFCurve& curve) override;
    bool Apply(ZuFCurve** curves, int count) override;
    // Code 1 and nothing converted when the two sets and the two rotation
    // orders are the same; the steps after the conversion run either way.
    // A conversion refused (codes 3 and 4) changes nothing.
    bool Apply(ZuFCurveNode& node, bool recursive) override;
    // The flags on, both sets back to the identity, the span open.
    void Reset() override;

    void SetSourceMatrix(int index, const ZugeAffineMatrix& matrix) { mSource.Set(index, matrix); }
    void GetSourceMatrix(int index, ZugeAffineMatrix& out) const { mSource.Get(index, out); }
    void SetDestinationMatrix(int index, const ZugeAffineMatrix& matrix) { mDestination.Set(index, matrix); }
    void GetDestinationMatrix(int index, ZugeAffineMatrix& out) const { mDestination.Get(index, out); }

    ZuTime GetPeriod() const { return mPeriod; }
    void SetPeriod(ZuTime period) { mPeriod = period; }
    // Start the samples on a multiple of the period at or before the span.
    bool GetAlignStartToPeriod() const { return mAlignStartToPeriod; }
    void SetAlignStartToPeriod(bool align) { mAlignStartToPeriod = align; }
    bool GetResampleRotation() const { return mResampleRotation; }
    void SetResampleRotation(bool resample) { mResampleRotation = resample; }
    bool GetApplyConstantKeyReducer() const { return mApplyConstantKeyReducer; }
    void SetApplyConstantKeyReducer(bool apply) { mApplyConstantKeyReducer = apply; }
    // The last sample lies on the end of the span; otherwise the samples end
    // on the grid, short of the end by more than 2.5 percent of a period.
    bool GetEndAtStop() const { return mEndAtStop; }
    void SetEndAtStop(bool end) { mEndAtStop = end; }
    // Replace the translation curves too. A composition with a pivot (source
    // positions 8, 11 or 12) sets it.
    bool GetTranslationAffected() const { return mTranslationAffected; }
    void SetTranslationAffected(bool affected) { mTranslationAffected = affected; }
    // Rotation-order indices (0 to 12) of the current and of the new R values.
    int GetSourceRotationOrder() const { return mSourceRotationOrder; }
    void SetSourceRotationOrder(int order) { mSourceRotationOrder = order; }
    int GetDestinationRotationOrder() const { return mDestinationRotationOrder; }
    void SetDestinationRotationOrder(int order) { mDestinationRotationOrder = order; }

    // The full matrix of translation T, rotation R and scaling S matrices
    // through the set.
    void ComposeTransform(const ZuPivotMatrixSet& set, const double* T, const double* R, const double* S,
                          double* out);
    // The translation, Euler XYZ rotation (degrees) and scaling that the
    // composition through the destination set turns into M; inverse holds
    // the destination set inverted. A zero axis gives the scaling 0 on it
    // and no rotation.
    static void DecomposeTransform(const double* M, const ZuPivotMatrixSet& destination,
                                   const ZuPivotMatrixSet& inverse, double t[3], double r[3], double s[3]);

private:
    // T, R, S values (nine, in that order) from the source expression to the
    // destination one.
    void ConvertValues(const ZuPivotMatrixSet& inverse, const double in[9], double out[9]);
    bool ConvertNode(ZuFCurveNode& node);
    // False when the span holds more samples than a curve can.
    bool GetSampleSpan(ZuFCurve* const curves[9], ZuTime& start, ZuTime& end, int& sampleCount) const;
    void AfterConversion(ZuFCurveNode& node);

    ZuPivotMatrixSet mSource;
    ZuPivotMatrixSet mDestination;
    ZuTime mPeriod;
    bool mAlignStartToPeriod;
    bool mResampleRotation;
    bool mApplyConstantKeyReducer;
    int mSourceRotationOrder;
    int mDestinationRotationOrder;
    bool mEndAtStop;
    bool mTranslationAffected;
};
