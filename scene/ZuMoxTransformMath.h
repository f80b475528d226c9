#pragma once

#include "scene/ZuMoxPivotSet.h"

namespace moxsdk_2005_08_beta1 {

// The steps that node evaluation, the writer caches and their inverse share,
// on the library's 4x4 doubles: rows 0 to 2 the images of the axes, row 3 the
// translation, points as row vectors. Only 3x3 parts are written unless a
// step says otherwise.
//
// Every division here by a scaling, a length or a determinant gives 0 when
// the divisor is 0: a node scaled to nothing makes a finite, degenerate
// matrix instead of sending infinities into everything below it.

// Inherit types and rotation-order indexes a file stored outside the known
// ones evaluate as the first: nothing is left unwritten.
int ZuMoxEvaluatedInheritType(int type);
int ZuMoxEvaluatedOrderIndex(int index);
double ZuMoxQuotient(double a, double b);

// dst := a then b, the array product a * b (the base library's products name
// their second operand first). dst may be a or b.
double* ZuMoxThen(double* dst, const double* a, const double* b);
// The 3x3 inverse by cofactors; all zero for a singular matrix.
double* ZuMoxInverse3(double* dst, const double* src);
// The affine inverse: of a matrix with orthogonal axes (each axis divided by
// its squared length) when orthogonal, else by cofactors; the translation
// row -t times the inverse. dst may be src.
double* ZuMoxAffineInverse(double* dst, const double* src, bool orthogonal);
// Each axis divided by its length, or by the signed lengths that
// ZugeAffineMatrixGetScaling gives.
double* ZuMoxNormalizedAxes(double* dst, const double* src, bool signedLengths);
// Euler XYZ degrees of m with its signed scaling divided out.
double* ZuMoxRotationOfScaled(double out[3], const double* m);
// The rotation-order conversions of the (evaluated) index.
double* ZuMoxOrderMatrix(double* m, const double r[3], int orderIndex);
double* ZuMoxOrderAngles(double r[3], const double* m, int orderIndex);

// v clamped per axis when any minimum or maximum flag is set; the active flag
// alone clamps nothing.
void ZuMoxClamp(double v[3], const ZuMoxLimitState& limits);
// The rotation of Euler angles r: with rotation active and not for limits
// only, the inverse post-rotation, the order's rotation, then the
// pre-rotation; otherwise plain Euler XYZ.
double* ZuMoxRotationMatrix(double* rm, const double r[3], const ZuMoxTransformState& state);
// The inverse: the angles whose rotation matrix is rm.
double* ZuMoxRotationAngles(double r[3], const double* rm, const ZuMoxTransformState& state);
// What the pivots and offsets add to the translation of a node turned by rm
// and scaled by s: together with diag(s) * rm the pivot chain.
double* ZuMoxPivotOffset(double v[3], const double* rm, const double s[3], const ZuMoxTransformState& state);

// The global parts of a node that a child composes with.
struct ZuMoxGlobalParts
{
    double* mMatrix;
    double* mTranslation;
    double* mRotation;
    // May hold shear, by the inherit type.
    double* mScaling;
};

struct ZuMoxParentParts
{
    const double* mMatrix;
    const double* mRotation;
    const double* mScaling;
    // The parent's own local scaling, which type 2 takes out.
    const double* mLocalScaling;
};

// The scaling a child inherits: type 0 the diagonal of the parent's times
// s; types 1 and 2 sm times the parent's scaling in the child's turned frame
// (rm), for type 2 with the parent's own local scaling taken out.
double* ZuMoxInheritedScaling(double* sg, const double* sm, const double s[3], const double* rm,
                              const ZuMoxParentParts& parent, int inheritType);
// The inverse: the local scaling sm that gives the inherited sg.
double* ZuMoxLocalScaling(double* sm, const double* sg, const double* rm, const ZuMoxParentParts& parent,
                          int inheritType);

// The global parts of a node translated by t, turned by rm (rotation
// matrix) and scaled by sm (s its diagonal), below the parent or at the top.
// The translation's w becomes 1.
void ZuMoxComposeGlobal(const ZuMoxGlobalParts& out, const double t[3], const double* rm, const double* sm,
                        const double s[3], const ZuMoxTransformState& state, const ZuMoxParentParts* parent);
// The same from the local translation with the pivot offset added already
// (ZuMoxPivotOffset) and the evaluated inherit type.
void ZuMoxComposeGlobalPivoted(const ZuMoxGlobalParts& out, const double local[3], const double* rm,
                               const double* sm, const double s[3], int inheritType,
                               const ZuMoxParentParts* parent);

} // namespace moxsdk_2005_08_beta1
