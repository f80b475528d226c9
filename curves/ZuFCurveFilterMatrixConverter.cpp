/*
 * Resamples a node's translation, rotation and scaling curves so that the same overall matrix
 * comes out of a different set of pivot matrices or a different rotation order. For each sample
 * time the nine values are composed into one matrix with the source set, and that matrix is taken
 * apart again against the destination set. The new keys collect in drafts, and the curves are
 * replaced after the last sample. Unrolling, resampling and key reduction then follow as the flags
 * ask. The period must be set above 0 before Apply.
 */
#include "curves/ZuFCurveFilterMatrixConverter.h"

#include "base/ZuRotationOrder.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveDrafts.h"
#include "curves/ZuFCurveFilterConstantKeyReducer.h"
#include "curves/ZuFCurveFilterResample.h"
#include "curves/ZuFCurveFilterUnroll.h"
#include "curves/ZuFCurveNode.h"

#include <cmath>
#include <cstdint>

namespace {

const char* const kMessages[ZuFCurveFilterMatrixConverter::eErrorCount] = {
    "No key",
    "Left unchanged",
    "Invalid Apply method.  Use ZuFCurveFilterMatrixConverter::Apply(ZuFCurveNode&, bool)",
    "Missing at least a transform ZuFCurve.  pCurveNode must possess T(x, y, z), R(x, y, z), S(x, y, z) ZuFCurves",
    "Bad Period",
};

// Set positions whose roles the composition knows; the node pivot conversion
// fills them.
enum EPosition
{
    // The plain numbers 0, 1, 2, 5, 6 and 7 in the functions below are the other positions.
    // Positions 8 to 12 take part in the composition alone; the decomposition reads 0 to 7.
    ePreRotation = 3,
    ePostRotation = 4,
    eScalingOffset = 8,
    eKeptPreRotation = 9,
    eKeptPostRotation = 10,
    eRotationPivot = 11,
    eScalingPivot = 12,
};

// Values and curves share one order: T at 0 to 2, R at 3 to 5, S at 6 to 8, each as X, Y, Z.
constexpr int kChannelCount = 9;
// The samples end short of the end of the span by more than this fraction
// of a period.
constexpr double kEndMargin = 0.025;

// m = m, then x.
void Then(double* m, const double* x)
{
    ZugeAffineMatrixMultiply(m, x, m);
}

void ThenAt(double* m, const ZuPivotMatrixSet& set, int k)
{
    if (!set.IsIdentity(k))
        Then(m, set.Matrix(k));
}

void ThenInverseAt(double* m, const ZuPivotMatrixSet& set, int k)
{
    if (!set.IsIdentity(k)) {
        double inverse[16];
        ZugeMatrixIdentity(inverse);
        Then(m, ZugeAffineMatrixInverse(inverse, set.Matrix(k)));
    }
}

double* Translation(double* m, const double t[3])
{
    ZugeMatrixIdentity(m);
    m[12] = t[0];
    m[13] = t[1];
    m[14] = t[2];
    return m;
}

double* Diagonal(double* m, const double s[3])
{
    ZugeMatrixIdentity(m);
    return ZugeMatrixSetDiagonal(m, s);
}

double RowLength(const double* m, int row)
{
    const double* r = m + 4 * row;
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

bool IsTangentModeKept(int mode)
{
    return mode == ZuFCurveKey::eTangentAuto || mode == ZuFCurveKey::eTangentTCB ||
           mode == ZuFCurveKey::eTangentUser || mode == ZuFCurveKey::eTangentAutoBreak ||
           mode == ZuFCurveKey::eTangentBreak;
}

// The largest multiple of the period at or before the time; the time itself
// where that is beyond the time line.
ZuTime AlignDownToPeriod(ZuTime time, ZuTime period)
{
    int64_t t = time.Get(), p = period.Get();
    // The remainder takes the sign of t, so times below 0 need the correction: with period 5, 7
    // gives 2 and aligns to 5, while -7 gives -2, then 3, and aligns to -10.
    int64_t remainder = t % p;
    if (remainder == 0)
        return time;
    if (remainder < 0) {
        // Less than one period above the lowest time, the subtraction could run below the time
        // line.
        if (t < ZuTimeMinusInfinite.Get() + p)
            return time;
        remainder += p;
    }
    return ZuTime(t - remainder);
}

// The nodes holding the X, Y and Z curves of the T, R and S channels.
bool TransformComponents(const ZuFCurveNode& node, ZuFCurveNode* out[kChannelCount])
{
    const char* const parts[] = {"T", "R", "S"};
    const char* const axes[] = {"X", "Y", "Z"};
    for (int p = 0; p < 3; ++p) {
        ZuFCurveNode* part = node.FindChildByPath(parts[p]);
        if (!part)
            return false;
        for (int a = 0; a < 3; ++a) {
            ZuFCurveNode* component = part->FindChildByPath(axes[a]);
            if (!component || !component->GetFCurve())
                return false;
            out[3 * p + a] = component;
        }
    }
    return true;
}

} // namespace

ZuFCurveFilterMatrixConverter::ZuFCurveFilterMatrixConverter()
    : ZuFCurveFilter("FCurve Matrix Converter", kMessages, eErrorCount), mPeriod(0), mAlignStartToPeriod(true),
      mResampleRotation(true), mApplyConstantKeyReducer(true), mSourceRotationOrder(0), mDestinationRotationOrder(0),
      mEndAtStop(true), mTranslationAffected(true)
{
    Reset();
}

// The period and the two rotation orders are not touched here and keep the values they had.
void ZuFCurveFilterMatrixConverter::Reset()
{
    mAlignStartToPeriod = true;
    mResampleRotation = true;
    mApplyConstantKeyReducer = true;
    mEndAtStop = true;
    mTranslationAffected = true;
    // Identity flags over other matrices would make a set compare unequal
    // yet act as the identity.
    mSource.Reset();
    mDestination.Reset();
    ZuFCurveFilter::Reset();
}

bool ZuFCurveFilterMatrixConverter::Apply(ZuFCurve&)
{
    return Fail(eErrorInvalidApply, "MatrixConverter, invalid apply method.");
}

bool ZuFCurveFilterMatrixConverter::Apply(ZuFCurve**, int)
{
    return Fail(eErrorInvalidApply, "MatrixConverter, invalid apply method.");
}

void ZuFCurveFilterMatrixConverter::ComposeTransform(const ZuPivotMatrixSet& set, const double* T, const double* R,
                                                     const double* S, double* out)
{
    ZugeMatrixIdentity(out);
    ThenAt(out, set, 7);
    // The inverse pivot before the scaling and the pivot after it leave the pivot point fixed:
    // with a pivot shift of 10 and a scale of 2, a point at 12 goes to 2, 4 and then 14. The
    // rotation pivot works the same way.
    ThenInverseAt(out, set, eScalingPivot);
    ThenAt(out, set, 6);
    Then(out, S);
    ThenAt(out, set, 5);
    ThenAt(out, set, eScalingPivot);
    ThenInverseAt(out, set, eRotationPivot);
    ThenAt(out, set, ePostRotation);
    Then(out, R);
    ThenAt(out, set, ePreRotation);
    ThenAt(out, set, eRotationPivot);
    if (!set.IsIdentity(eScalingOffset)) {
        // The scaling offset moves with the rotation about it.
        double moved[16];
        ZugeMatrixCopy(moved, set.Matrix(eScalingOffset));
        // The kept rotations step in here when the regular position is the identity; they affect
        // the offset alone.
        ThenAt(moved, set, set.IsIdentity(ePostRotation) ? int(eKeptPostRotation) : int(ePostRotation));
        Then(moved, R);
        ThenAt(moved, set, set.IsIdentity(ePreRotation) ? int(eKeptPreRotation) : int(ePreRotation));
        double offset[16];
        Then(out, Translation(offset, moved + 12));
    }
    ThenAt(out, set, 2);
    Then(out, T);
    ThenAt(out, set, 1);
    Then(out, set.Matrix(0));
    // The flag is raised here and not lowered again, and ConvertNode reads it after the samples to
    // decide whether T is replaced.
    if (!set.IsIdentity(eScalingOffset) || !set.IsIdentity(eRotationPivot) || !set.IsIdentity(eScalingPivot))
        mTranslationAffected = true;
}

// With M = (D7, D6, S, D5, D4, R, D3, D2, T, D1, D0), each D taking part
// when it is not the identity: stripping D6 and D7 in front and D0 and D1
// behind leaves P = (S, D5, D4, R, D3, D2, T); its 3x3 part without D3 and
// D2 is S A R with A = (D5, D4), whose row lengths are S times those of A.
void ZuFCurveFilterMatrixConverter::DecomposeTransform(const double* M, const ZuPivotMatrixSet& destination,
                                                       const ZuPivotMatrixSet& inverse, double t[3], double r[3],
                                                       double s[3])
{
    // The inverses go on in mirrored order: 6 then 7 ahead of M undo 7 then 6 at its front, and 0
    // then 1 behind it undo 1 then 0 at its end.
    double P[16];
    ZugeMatrixIdentity(P);
    ThenAt(P, inverse, 6);
    ThenAt(P, inverse, 7);
    Then(P, M);
    ThenAt(P, inverse, 0);
    ThenAt(P, inverse, 1);

    double Y[16], A[16];
    ZugeMatrixCopy(Y, P);
    // T is still in between, but a translation leaves the 3x3 part alone, and that part is what
    // the row lengths use.
    ThenAt(Y, inverse, 2);
    ThenAt(Y, inverse, ePreRotation);
    ZugeMatrixIdentity(A);
    ThenAt(A, destination, 5);
    ThenAt(A, destination, ePostRotation);
    bool zeroAxis = false;
    for (int i = 0; i < 3; ++i) {
        double length = RowLength(Y, i);
        zeroAxis = zeroAxis || length == 0.0;
        // A row of length 6 in Y against 2 in A is a scale of 3. A zero row gives scale 0 and
        // marks the rotation as lost.
        s[i] = length == 0.0 ? 0.0 : length / RowLength(A, i);
    }
    // Lengths carry no sign, so a mirror shows only in handedness. Negating all three axes flips
    // it, which means that between identity sets a source scale of (-1, 1, 1) comes back as (-1,
    // -1, -1) with another rotation.
    if (ZugeMatrixIsMirror(Y) != ZugeMatrixIsMirror(A))
        for (int i = 0; i < 3; ++i)
            s[i] = -s[i];

    // (I4, I5, diag(s)^-1, P) is (R, D3, D2, T).
    double unscale[3];
    for (int i = 0; i < 3; ++i)
        unscale[i] = s[i] == 0.0 ? 0.0 : 1.0 / s[i];
    double rest[16];
    Diagonal(rest, unscale);
    Then(rest, P);
    double scaled[16];
    ZugeMatrixIdentity(scaled);
    ThenAt(scaled, inverse, ePostRotation);
    ThenAt(scaled, inverse, 5);
    Then(scaled, rest);

    r[0] = r[1] = r[2] = 0.0;
    // With a flattened axis no rotation is read off, so the angles stay 0.
    if (!zeroAxis) {
        double rotation[16];
        ZugeMatrixCopy(rotation, scaled);
        ThenAt(rotation, inverse, 2);
        ThenAt(rotation, inverse, ePreRotation);
        ZugeAffineMatrixGetRotation(r, rotation);
    }
    double unrotate[16];
    ZugeMatrixIdentity(unrotate);
    ZugeEulerXYZToMatrix(unrotate, r[0], r[1], r[2]);
    // The transpose of a rotation is its inverse, so putting it ahead of scaled leaves (D3, D2,
    // T).
    TransposeRotationMatrix(unrotate, unrotate);
    Then(unrotate, scaled);
    double translation[16];
    ZugeMatrixIdentity(translation);
    // Inverse D2, then inverse D3, cancels the front pair and leaves T.
    ThenAt(translation, inverse, 2);
    ThenAt(translation, inverse, ePreRotation);
    Then(translation, unrotate);
    ZugeAffineMatrixGetTranslation(t, translation);
}

void ZuFCurveFilterMatrixConverter::ConvertValues(const ZuPivotMatrixSet& inverse, const double in[9], double out[9])
{
    double T[16], R[16], S[16], M[16];
    Translation(T, in);
    ZugeMatrixIdentity(R);
    ZuRotationOrder(mSourceRotationOrder).EulerToMatrix(R, in + 3);
    Diagonal(S, in + 6);
    ComposeTransform(mSource, T, R, S, M);
    DecomposeTransform(M, mDestination, inverse, out, out + 3, out + 6);
    // The decomposition yields XYZ angles, which order 0 keeps; another order gets them by way of
    // a matrix.
    if (mDestinationRotationOrder != 0) {
        double m[16];
        ZugeMatrixIdentity(m);
        ZugeEulerXYZToMatrix(m, out[3], out[4], out[5]);
        ZuRotationOrder(mDestinationRotationOrder).MatrixToEuler(out + 3, m);
    }
}

bool ZuFCurveFilterMatrixConverter::GetSampleSpan(ZuFCurve* const curves[9], ZuTime& start, ZuTime& end,
                                                  int& sampleCount) const
{
    // Needs at least one curve with keys, which the caller checks; otherwise first and last would
    // keep their reversed starting values.
    ZuTime first = ZuTimeInfinite, last = ZuTimeMinusInfinite;
    for (int k = 0; k < kChannelCount; ++k) {
        int n = curves[k]->KeyGetCount();
        if (n == 0)
            continue;
        first = ZuTimeMin(first, curves[k]->KeyGetTime(0));
        last = ZuTimeMax(last, curves[k]->KeyGetTime(n - 1));
    }
    end = ZuTimeMin(GetStopTime(), last);
    // A span beyond the keys shrinks to one time: with keys from 0 to 10 and a start of 20, start
    // and end are both 10.
    start = ZuTimeMin(ZuTimeMax(GetStartTime(), first), end);
    if (mAlignStartToPeriod)
        start = AlignDownToPeriod(start, mPeriod);
    // One more for the sample on the end.
    int64_t grid = CountSamples(start, end, mPeriod, kMaxSampleCount - 1);
    if (grid < 0)
        return false;
    sampleCount = int(grid) + 1;
    return true;
}

bool ZuFCurveFilterMatrixConverter::ConvertNode(ZuFCurveNode& node)
{
    ZuFCurveNode* components[kChannelCount];
    if (!TransformComponents(node, components))
        return Fail(eErrorMissingCurve, "MatrixConverter, Missing curve.");
    ZuFCurve* old[kChannelCount];
    bool keyed = false;
    for (int k = 0; k < kChannelCount; ++k) {
        old[k] = components[k]->GetFCurve();
        keyed = keyed || old[k]->KeyGetCount() > 0;
    }
    ZuTime start, end;
    int capacity = 0;
    if (keyed && !GetSampleSpan(old, start, end, capacity))
        return Fail(eErrorBadPeriod, "MatrixConverter, Too many samples for the period.");
    ZuFCurveDrafts drafts;
    if (!drafts.Open(old, kChannelCount, capacity))
        return FailCode(eErrorLeftUnchanged);

    ZuPivotMatrixSet inverse = mDestination;
    inverse.InvertAll();
    double in[kChannelCount], out[kChannelCount];
    // The default values are converted like a sample, so a node without keys is converted too.
    for (int k = 0; k < kChannelCount; ++k)
        in[k] = old[k]->GetValue();
    ConvertValues(inverse, in, out);
    for (int k = 0; k < kChannelCount; ++k)
        drafts.Get(k)->SetDefaultValue(float(out[k]));

    if (keyed) {
        int hints[kChannelCount] = {};
        auto sample = [&](ZuTime time, int index) {
            for (int k = 0; k < kChannelCount; ++k)
                in[k] = old[k]->Evaluate(time, &hints[k]);
            ConvertValues(inverse, in, out);
            for (int k = 0; k < kChannelCount; ++k) {
                int interpolation = ZuFCurveKey::eInterpolationCubic;
                int mode = ZuFCurveKey::eTangentAuto;
                // Interpolation and tangent mode come from the source key found for this time; a
                // curve without keys gets cubic auto keys.
                if (old[k]->KeyGetCount() > 0) {
                    int at = int(old[k]->KeyFind(time, &hints[k]));
                    interpolation = old[k]->KeyGetInterpolation(at);
                    if (IsTangentModeKept(old[k]->KeyGetTangentMode(at)))
                        mode = old[k]->KeyGetTangentMode(at);
                }
                drafts.SetKey(k, index, time, float(out[k]), interpolation, mode);
            }
        };
        // Keeps a regular sample from landing almost on the end one: with a period of 1 second and
        // an end at 10 the limit is 9.975, so a step to 9.98 is not sampled.
        double last = end.ToSeconds() - kEndMargin * mPeriod.ToSeconds();
        int index = 0;
        for (ZuTime t = start; index < capacity - 1 && t.ToSeconds() < last; t = StepTime(t, mPeriod))
            sample(t, index++);
        if (mEndAtStop)
            sample(end, index);
    }
    // The returns above leave the node's curves alone; the replacement starts after this point.
    drafts.Close();

    // R and S always; T when a pivot or the caller says the translation changes.
    for (int k = mTranslationAffected ? 0 : 3; k < kChannelCount; ++k)
        components[k]->ReplaceFCurve(drafts.Release(k));
    return true;
}

void ZuFCurveFilterMatrixConverter::AfterConversion(ZuFCurveNode& node)
{
    if (mResampleRotation) {
        // A node without rotation has none to resample.
        if (ZuFCurveNode* rotation = node.FindChildByPath("R")) {
            // The values are angles of the destination order now: their
            // equivalent triples are that order's.
            const int order = rotation->GetRotationOrder();
            // The order is lent to the node for the unroll and put back afterwards.
            rotation->SetRotationOrder(mDestinationRotationOrder);
            ZuFCurveFilterUnroll unroll;
            unroll.Apply(*rotation, true);
            rotation->SetRotationOrder(order);
            // Resampled after unrolling, since values taken between keys a turn apart would be
            // wrong angles.
            ZuFCurveFilterResample resample;
            resample.SetKeepKeyTypes(true);
            resample.SetPeriod(mPeriod);
            resample.SetAlignStartToPeriod(mAlignStartToPeriod);
            resample.Apply(*rotation, true);
        }
    }
    if (mApplyConstantKeyReducer) {
        // Last, because resampling would write new keys again.
        ZuFCurveFilterConstantKeyReducer reducer;
        reducer.Apply(node, true);
    }
}

bool ZuFCurveFilterMatrixConverter::Apply(ZuFCurveNode& node, bool)
{
    if (mPeriod.Get() <= 0)
        return Fail(eErrorBadPeriod, "MatrixConverter, The period must be greater than 0.");
    // A change of rotation order is a conversion even between equal sets.
    bool same = ZuPivotMatrixSetEqual(mSource, mDestination) && mSourceRotationOrder == mDestinationRotationOrder;
    if (same) {
        // Without a conversion the follow-up steps still run, yet the result is false.
        Fail(eErrorLeftUnchanged, "MatrixConverter, No key were changed by filter.");
        AfterConversion(node);
        return false;
    }
    // A conversion refused leaves the curves as they were: no step after it
    // runs either.
    if (!ConvertNode(node))
        return false;
    AfterConversion(node);
    return true;
}
