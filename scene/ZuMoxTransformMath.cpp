/*
 * Builds a node's rotation, pivot offset and scaling from its transform state and joins them with
 * the parent's parts into a global matrix. Axes are rows of four elements and the translation sits
 * in elements 12 to 14. Chains of 3x3 matrices are written in the order they apply, through
 * ZuMoxThen. ZuMoxRotationMatrix and ZuMoxRotationAngles undo each other, as do
 * ZuMoxInheritedScaling and ZuMoxLocalScaling, so a change to one of a pair needs its mirror image
 * in the other. Divisions go through ZuMoxQuotient, which turns a zero divisor into 0.
 */
#include "scene/ZuMoxTransformMath.h"

#include "base/ZuRotationOrder.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeVectorMath.h"

#include <algorithm>

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr int kSphericOrderIndex = 12;
constexpr int kAxisFlags = ZuMoxLimitState::eMinX | ZuMoxLimitState::eMinY | ZuMoxLimitState::eMinZ |
                           ZuMoxLimitState::eMaxX | ZuMoxLimitState::eMaxY | ZuMoxLimitState::eMaxZ;

double At(const double* m, int row, int column)
{
    return m[4 * row + column];
}

bool RotationIsActive(const ZuMoxTransformState& state)
{
    // While this is false the rotation order, the pre-rotation and the post-rotation are all
    // ignored and the angles are plain XYZ.
    return state.mRotation.mLimits.GetActive() && !state.mRotationSpaceForLimitOnly;
}

void ClearRotation(double* m)
{
    // Clears the 3x3 part alone; the fourth column and the translation row keep their values.
    for (int r = 0; r < 3; ++r)
        ZugeVector3Set(m + 4 * r, 0.0, 0.0, 0.0);
}

// The parent's scaling in the frame turned by rm (3x3): rm, then the
// parent's scaling (type 2 without its own local scaling), then rm back.
void FramedParentScaling(double* framed, const double* rm, const ZuMoxParentParts& parent, int type)
{
    ZugeAffineMatrix p;
    ZugeAffineMatrixCopyRotation(p, parent.mScaling);
    // Takes the parent's own local scaling back out: a parent scaling of 6, of which 2 is local,
    // passes on 3. A local scaling of 0 passes on 0.
    if (type == eInheritRrs)
        for (int r = 0; r < 3; ++r)
            ZugeVector3Scale(static_cast<double*>(p) + 4 * r, static_cast<double*>(p) + 4 * r,
                             ZuMoxQuotient(1.0, parent.mLocalScaling[r]));
    ZugeAffineMatrix back;
    TransposeRotationMatrix(back, rm);
    ZuMoxThen(framed, rm, p);
    ZuMoxThen(framed, framed, back);
}

} // namespace

int ZuMoxEvaluatedInheritType(int type)
{
    // Later code tests for eInheritRrSs and eInheritRrs by equality, so an unknown type would
    // otherwise be handled as the type between them.
    return type >= eInheritRrSs && type <= eInheritRrs ? type : eInheritRrSs;
}

int ZuMoxEvaluatedOrderIndex(int index)
{
    // Keeps ZuRotationOrder from being built with an index outside 0 to 12: both -1 and 13 become
    // 0.
    return index >= 0 && index <= kSphericOrderIndex ? index : 0;
}

double ZuMoxQuotient(double a, double b)
{
    // Catches an exact zero of either sign, so 5 / 0 gives 0 instead of infinity; a tiny divisor
    // is still divided by.
    return b == 0.0 ? 0.0 : a / b;
}

double* ZuMoxThen(double* dst, const double* a, const double* b)
{
    // The operands are swapped because the multiply applies its second one first. Callers here
    // pass dst as a or b too, so the multiply must cope with an output that is also an input.
    return ZugeMatrixMultiplyRotation(dst, b, a);
}

double* ZuMoxInverse3(double* dst, const double* m)
{
    const double c00 = At(m, 1, 1) * At(m, 2, 2) - At(m, 1, 2) * At(m, 2, 1);
    const double c01 = At(m, 1, 2) * At(m, 2, 0) - At(m, 1, 0) * At(m, 2, 2);
    const double c02 = At(m, 1, 0) * At(m, 2, 1) - At(m, 1, 1) * At(m, 2, 0);
    const double c10 = At(m, 0, 2) * At(m, 2, 1) - At(m, 0, 1) * At(m, 2, 2);
    const double c11 = At(m, 0, 0) * At(m, 2, 2) - At(m, 0, 2) * At(m, 2, 0);
    const double c12 = At(m, 0, 1) * At(m, 2, 0) - At(m, 0, 0) * At(m, 2, 1);
    const double c20 = At(m, 0, 1) * At(m, 1, 2) - At(m, 0, 2) * At(m, 1, 1);
    const double c21 = At(m, 0, 2) * At(m, 1, 0) - At(m, 0, 0) * At(m, 1, 2);
    const double c22 = At(m, 0, 0) * At(m, 1, 1) - At(m, 0, 1) * At(m, 1, 0);
    const double det = At(m, 0, 0) * c00 + At(m, 0, 1) * c01 + At(m, 0, 2) * c02;
    // The cofactors are listed transposed, which makes this the adjugate. For the diagonal 2, 4, 5
    // the determinant is 40 and c00 is 20, so the first element is 0.5. A zero determinant gives a
    // zero matrix. As m is fully read by now, dst may be m, which ZuMoxLocalScaling relies on.
    const double adjugate[9] = {c00, c10, c20, c01, c11, c21, c02, c12, c22};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            dst[4 * r + c] = ZuMoxQuotient(adjugate[3 * r + c], det);
    return dst;
}

double* ZuMoxAffineInverse(double* dst, const double* src, bool orthogonal)
{
    ZugeAffineMatrix inverse;
    // With perpendicular axes the inverse is the transpose, each axis divided by its squared
    // length: the axis (0, 2, 0) becomes the column (0, 0.5, 0). Sheared matrices need the general
    // branch.
    if (orthogonal) {
        for (int i = 0; i < 3; ++i) {
            const double squared = ZugeTVectorSquaredLength(src + 4 * i);
            for (int c = 0; c < 3; ++c)
                inverse[4 * c + i] = ZuMoxQuotient(At(src, i, c), squared);
        }
    } else {
        ZuMoxInverse3(inverse, src);
    }
    double negated[3];
    ZugeVector3Negate(negated, src + 12);
    // The negated translation has to pass through the inverted 3x3: a uniform scaling of 2 with
    // translation (4, 0, 0) inverts to the translation (-2, 0, 0).
    ZugeMatrixRotateVector(static_cast<double*>(inverse) + 12, inverse, negated);
    return ZugeAffineMatrixCopy(dst, inverse);
}

double* ZuMoxNormalizedAxes(double* dst, const double* src, bool signedLengths)
{
    double s[3];
    if (signedLengths) {
        ZugeAffineMatrixGetScaling(s, src);
    } else {
        for (int r = 0; r < 3; ++r)
            s[r] = ZugeTVectorLength(src + 4 * r);
    }
    // The lengths are all known before dst is written, so dst may be src. An axis of length 0
    // becomes a zero row.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            dst[4 * r + c] = ZuMoxQuotient(At(src, r, c), s[r]);
    return dst;
}

double* ZuMoxRotationOfScaled(double out[3], const double* m)
{
    ZugeAffineMatrix rotation;
    ZuMoxNormalizedAxes(rotation, m, true);
    return ZugeMatrixToEulerXYZ(out, rotation);
}

double* ZuMoxOrderMatrix(double* m, const double r[3], int orderIndex)
{
    ZuRotationOrder(ZuMoxEvaluatedOrderIndex(orderIndex)).EulerToMatrix(m, r);
    return m;
}

double* ZuMoxOrderAngles(double r[3], const double* m, int orderIndex)
{
    return ZuRotationOrder(ZuMoxEvaluatedOrderIndex(orderIndex)).MatrixToEuler(r, m);
}

void ZuMoxClamp(double v[3], const ZuMoxLimitState& limits)
{
    if (!(limits.mFlags & kAxisFlags))
        return;
    const int minFlags[3] = {ZuMoxLimitState::eMinX, ZuMoxLimitState::eMinY, ZuMoxLimitState::eMinZ};
    const int maxFlags[3] = {ZuMoxLimitState::eMaxX, ZuMoxLimitState::eMaxY, ZuMoxLimitState::eMaxZ};
    for (int i = 0; i < 3; ++i) {
        // The minimum is applied before the maximum, so the maximum wins when they cross: with
        // minimum 10 and maximum 5 the result is 5.
        if (limits.GetFlag(minFlags[i]))
            v[i] = std::max(v[i], limits.mMin[i]);
        if (limits.GetFlag(maxFlags[i]))
            v[i] = std::min(v[i], limits.mMax[i]);
    }
}

double* ZuMoxRotationMatrix(double* rm, const double r[3], const ZuMoxTransformState& state)
{
    if (!RotationIsActive(state))
        return ZugeEulerXYZToMatrix(rm, r[0], r[1], r[2]);
    const ZuMoxRotationState& rotation = state.mRotation;
    // The full chain is the inverse post-rotation, then the angles in the node's order, then the
    // pre-rotation.
    ZuMoxOrderMatrix(rm, r, rotation.mRotationOrderIndex);
    if (rotation.mFlags & ZuMoxRotationState::ePreRotation)
        ZuMoxThen(rm, rm, rotation.mPreRotation);
    if (rotation.mFlags & ZuMoxRotationState::ePostRotation) {
        // A rotation's transpose is its inverse.
        ZugeAffineMatrix inverse;
        TransposeRotationMatrix(inverse, rotation.mPostRotation);
        ZuMoxThen(rm, inverse, rm);
    }
    return rm;
}

double* ZuMoxRotationAngles(double r[3], const double* rm, const ZuMoxTransformState& state)
{
    if (!RotationIsActive(state))
        return ZugeMatrixToEulerXYZ(r, rm);
    const ZuMoxRotationState& rotation = state.mRotation;
    ZugeAffineMatrix m;
    ZugeAffineMatrixCopyRotation(m, rm);
    // Strips that chain from both ends: the post-rotation put in front cancels its inverse, and
    // the inverse pre-rotation at the end cancels the pre-rotation. What remains comes from the
    // angles alone.
    if (rotation.mFlags & ZuMoxRotationState::ePostRotation)
        ZuMoxThen(m, rotation.mPostRotation, m);
    if (rotation.mFlags & ZuMoxRotationState::ePreRotation) {
        ZugeAffineMatrix inverse;
        TransposeRotationMatrix(inverse, rotation.mPreRotation);
        ZuMoxThen(m, m, inverse);
    }
    return ZuMoxOrderAngles(r, m, rotation.mRotationOrderIndex);
}

double* ZuMoxPivotOffset(double v[3], const double* rm, const double s[3], const ZuMoxTransformState& state)
{
    ZugeVector3Set(v, 0.0, 0.0, 0.0);
    const bool scalingPivot = state.GetFlag(ZuMoxTransformState::eScalingPivot);
    const bool scalingOffset = state.GetFlag(ZuMoxTransformState::eScalingOffset);
    // Holds the pivot still under scaling: with pivot 10 and scaling 3 the pivot would land at 30,
    // and the offset of -20 brings it back.
    if (scalingPivot)
        for (int i = 0; i < 3; ++i)
            v[i] = (1.0 - s[i]) * state.mScalingPivot[i];
    if (scalingOffset)
        for (int i = 0; i < 3; ++i)
            v[i] += state.mScalingOffset[i];
    // Turns the offset about the pivot instead of the origin. With pivot (10, 0, 0), no scaling
    // offsets and 90 degrees about Z, relative is (-10, 0, 0), turns to (0, -10, 0), and v ends as
    // (10, -10, 0).
    if (state.GetFlag(ZuMoxTransformState::eRotationPivot)) {
        const double* pivot = state.mRotationPivot;
        double relative[3];
        ZugeTVectorSubtract(relative, v, pivot);
        ZugeMatrixRotateVector(v, rm, relative);
        for (int i = 0; i < 3; ++i)
            v[i] += pivot[i];
    } else if (scalingPivot || scalingOffset) {
        // Scaling comes before rotation, so its offsets are turned even without a rotation pivot.
        ZugeMatrixRotateVector(v, rm, v);
    }
    // Added after the turn, so this offset is not rotated by rm.
    if (state.GetFlag(ZuMoxTransformState::eRotationOffset))
        for (int i = 0; i < 3; ++i)
            v[i] += state.mRotationOffset[i];
    return v;
}

double* ZuMoxInheritedScaling(double* sg, const double* sm, const double s[3], const double* rm,
                              const ZuMoxParentParts& parent, int inheritType)
{
    const int type = ZuMoxEvaluatedInheritType(inheritType);
    const double* ps = parent.mScaling;
    // The diagonals are multiplied one by one, 2 and 3 giving 6; sm and rm play no part, so the
    // result cannot shear.
    if (type == eInheritRrSs) {
        ClearRotation(sg);
        sg[0] = At(ps, 0, 0) * s[0];
        sg[5] = At(ps, 1, 1) * s[1];
        sg[10] = At(ps, 2, 2) * s[2];
        return sg;
    }
    ZugeAffineMatrix framed;
    FramedParentScaling(framed, rm, parent, type);
    // The node's own scaling comes first, then the parent's as seen through rm, which can have
    // elements off the diagonal when the parent's scaling is not uniform.
    return ZuMoxThen(sg, sm, framed);
}

double* ZuMoxLocalScaling(double* sm, const double* sg, const double* rm, const ZuMoxParentParts& parent,
                          int inheritType)
{
    const int type = ZuMoxEvaluatedInheritType(inheritType);
    const double* ps = parent.mScaling;
    if (type == eInheritRrSs) {
        ClearRotation(sm);
        for (int i = 0; i < 3; ++i)
            sm[5 * i] = ZuMoxQuotient(At(sg, i, i), At(ps, i, i));
        return sm;
    }
    ZugeAffineMatrix framed;
    FramedParentScaling(framed, rm, parent, type);
    // The inherited scaling is sm, then framed, so following sg with the inverse of framed leaves
    // sm.
    ZuMoxInverse3(framed, framed);
    return ZuMoxThen(sm, sg, framed);
}

void ZuMoxComposeGlobal(const ZuMoxGlobalParts& out, const double t[3], const double* rm, const double* sm,
                        const double s[3], const ZuMoxTransformState& state, const ZuMoxParentParts* parent)
{
    double local[3];
    ZuMoxPivotOffset(local, rm, s, state);
    for (int i = 0; i < 3; ++i)
        local[i] += t[i];
    // From here local is the translation with the pivot offset included, which the pivoted variant
    // takes ready-made.
    ZuMoxComposeGlobalPivoted(out, local, rm, sm, s, ZuMoxEvaluatedInheritType(state.mInheritType), parent);
}

void ZuMoxComposeGlobalPivoted(const ZuMoxGlobalParts& out, const double local[3], const double* rm,
                               const double* sm, const double s[3], int inheritType,
                               const ZuMoxParentParts* parent)
{
    const int type = ZuMoxEvaluatedInheritType(inheritType);
    if (parent) {
        ZuMoxThen(out.mRotation, rm, parent->mRotation);
        ZuMoxInheritedScaling(out.mScaling, sm, s, rm, *parent, type);
        // The parent's whole matrix places the node, so the parent's scaling moves it whatever the
        // inherit type; the type governs the scaling part alone.
        ZugeMatrixTransformPoint(out.mTranslation, parent->mMatrix, local);
    } else {
        ZugeAffineMatrixCopyRotation(out.mRotation, rm);
        ClearRotation(out.mScaling);
        ZugeMatrixSetDiagonal(out.mScaling, s);
        ZugeVector3Set(out.mTranslation, local[0], local[1], local[2]);
    }
    out.mTranslation[3] = 1.0;
    if (type == eInheritRrSs) {
        // The diagonal alone: this type never shears.
        for (int r = 0; r < 3; ++r)
            ZugeVector3Scale(out.mMatrix + 4 * r, out.mRotation + 4 * r, At(out.mScaling, r, r));
    } else {
        // Scaling before rotation, as a full product, because the scaling here may have elements
        // off the diagonal.
        ZuMoxThen(out.mMatrix, out.mScaling, out.mRotation);
    }
    ZugeVector3Set(out.mMatrix + 12, out.mTranslation[0], out.mTranslation[1], out.mTranslation[2]);
}

} // namespace moxsdk_2005_08_beta1
