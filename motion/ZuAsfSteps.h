#pragma once
// The 3x3 row-vector steps the ASF skeleton and the AMC lines are built of,
// and the transform channels of a take.
#include "base/ZugeAffineMatrix.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeTVector.h"
#include "curves/ZuFCurveNode.h"
#include "scene/ZuMoxTakeNode.h"

namespace moxsdk_2005_08_beta1::asfsteps {

// v · m over the 3x3 part, w = 1.
inline ZugeTVector RowTimes(const ZugeTVector& v, const double* m)
{
    return ZugeTVector(v[0] * m[0] + v[1] * m[4] + v[2] * m[8], v[0] * m[1] + v[1] * m[5] + v[2] * m[9],
                       v[0] * m[2] + v[1] * m[6] + v[2] * m[10], 1.0);
}

// a then b, row vectors.
inline ZugeAffineMatrix Then(const double* a, const double* b)
{
    ZugeAffineMatrix m;
    ZugeMatrixMultiplyRotation(m, b, a);
    return m;
}

inline void Transpose(double* out, const double* in)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[4 * r + c] = in[4 * c + r];
}

inline void CopyRotation(double* out, const double* in)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[4 * r + c] = in[4 * r + c];
}

// The "T", "R" or "S" channel of the take's "Transform".
inline ZuFCurveNode* TransformChannel(ZuMoxTakeNode* take, const char* step)
{
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    ZuFCurveNode* transform = root ? root->FindChildByStep("Transform") : nullptr;
    return transform ? transform->FindChildByStep(step) : nullptr;
}

}  // namespace moxsdk_2005_08_beta1::asfsteps
