#include "curves/ZuFCurveLayerValues.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"

#include "base/ZuRotationOrder.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"

void ZuLayerValuesCombine(int layerType, int rotationOrder, double* out, const double* a, const double* b, int n)
{
    int span = ZuLayerValuesSpan(layerType, n);
    switch (layerType) {
    case 0:
    case 1:
        for (int i = 0; i < span; ++i)
            out[i] = a[i] + b[i];
        break;
    case 3:
        for (int i = 0; i < span; ++i)
            out[i] = a[i] * b[i];
        break;
    case 2:
        if (span == 3) {
            ZuRotationOrder order(rotationOrder);
            double ra[16], rb[16];
            // An order outside the known ones writes nothing: identity then.
            ZugeMatrixIdentity(ra);
            ZugeMatrixIdentity(rb);
            order.EulerToMatrix(ra, a);
            order.EulerToMatrix(rb, b);
            // The layer's rotation b applies first, then a.
            ZugeMatrixMultiplyRotation(ra, ra, rb);
            order.MatrixToEuler(out, ra);
        }
        break;
    case 4:
        if (span == 4)
            ZugeQuaternionMultiply(out, a, b);
        break;
    default:
        break;
    }
    if (out != a)
        for (int i = span; i < n; ++i)
            out[i] = a[i];
}

void ZuLayerValuesInvert(int layerType, int rotationOrder, double* out, const double* in, int n)
{
    int span = ZuLayerValuesSpan(layerType, n);
    switch (layerType) {
    case 0:
    case 1:
        for (int i = 0; i < span; ++i)
            out[i] = -in[i];
        break;
    case 3:
        for (int i = 0; i < span; ++i)
            out[i] = 1.0 / in[i];
        break;
    case 2:
        if (span == 3) {
            ZuRotationOrder order(rotationOrder);
            double r[16];
            ZugeMatrixIdentity(r);
            order.EulerToMatrix(r, in);
            TransposeRotationMatrix(r, r);
            order.MatrixToEuler(out, r);
        }
        break;
    case 4:
        if (span == 4)
            ZugeQuaternionConjugate(out, in);
        break;
    default:
        break;
    }
    if (out != in)
        for (int i = span; i < n; ++i)
            out[i] = in[i];
}

void ZuLayerValuesNeutral(int layerType, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = layerType == 3 ? 1.0 : 0.0;
    if (layerType == 4 && n >= 4)
        out[3] = 1.0;
}

int ZuLayerValuesSpan(int layerType, int n)
{
    switch (layerType) {
    case 0:
    case 1:
    case 3:
        return n;
    case 2:
        return n >= 3 ? 3 : 0;
    case 4:
        return n >= 4 ? 4 : 0;
    default:
        return 0;
    }
}

bool NodeKeysAllOfInterpolation(const ZuFCurveNode* node, int interpolation, bool withLayers)
{
    bool allMatch = true, seenKey = false;
    CollectNodeInterpolation(node, interpolation, withLayers, allMatch, seenKey);
    return allMatch && seenKey;
}

void CollectNodeInterpolation(const ZuFCurveNode* node, int interpolation, bool withLayers, bool& allMatch,
                              bool& seenKey)
{
    if (!node)
        return;
    if (withLayers && node->GetNextLayer())
        CollectNodeInterpolation(node->GetNextLayer(), interpolation, true, allMatch, seenKey);
    for (int i = 0; i < node->GetCount(); ++i)
        CollectNodeInterpolation(node->Get(i), interpolation, withLayers, allMatch, seenKey);
    if (const ZuFCurve* curve = node->GetFCurve()) {
        int n = curve->KeyGetCount();
        if (n > 0)
            seenKey = true;
        for (int k = 0; k < n && allMatch; ++k)
            if ((curve->KeyGetInterpolation(k) & interpolation) == 0)
                allMatch = false;
    }
}
