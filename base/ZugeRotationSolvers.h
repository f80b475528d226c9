#pragma once

#include "base/ZugeTVector.h"

// Rotations found from points. Matrices are the library's 4x4 doubles; only
// their 3x3 part is written.

// Euler XYZ degrees of the rotation turning the direction p0->p1 onto
// p0->p2; (0, 0, 0) for equal directions, (180, 0, 0) for opposite ones.
bool ZugeRotationBetweenPoints(const ZugeTVector& p0, const ZugeTVector& p1, const ZugeTVector& p2,
                               double out[3]);
// Turns p1 about p0 onto the height (y) h, keeping its distance and heading
// when it can.
void ZugeRotationToHeight(double* m, const double p0[3], const double p1[3], double height);
// Cyclic coordinate descent turning the chain's end toward the target. Each
// joint's turn is damped by (distance to the end / length)^2; a length of 0
// turns every joint fully.
void ZugeSolveChainCCD(ZugeTVector* points, int count, double length, const double target[3],
                       int iterations);
