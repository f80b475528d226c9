#include "formats/ZuWriterGeometry.h"

#include "base/ZuHeap.h"
#include "base/ZugeMatrixMath.h"
#include "geometry/ZuMoxGeometry.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxShape.h"
#include "scene/ZuMoxNode.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace moxsdk_2005_08_beta1 {

void ZugeAffineMatrixScale(ZugeAffineMatrix& m, double factor)
{
    double* e = m;
    for (int i = 0; i < 16; ++i)
        e[i] *= factor;
}

void ZugeAffineMatrixAddToDiagonal(ZugeAffineMatrix& m, double value)
{
    double* e = m;
    e[0] += value;
    e[5] += value;
    e[10] += value;
    e[15] += value;
}

void ZugeAffineMatrixAdd(ZugeAffineMatrix& dst, const ZugeAffineMatrix& src)
{
    double* d = dst;
    const double* s = src;
    for (int i = 0; i < 16; ++i)
        d[i] += s[i];
}

ZugeAffineMatrix ZuGetNodeLocalMatrix(ZuMoxNode* node)
{
    if (!node)
        return ZugeAffineMatrix();
    return ZugeAffineMatrix(node->GetLocalTranslation(), node->GetLocalRotation(), node->GetLocalScaling());
}

ZugeAffineMatrix ZuGetNodeGlobalMatrix(ZuMoxNode* node)
{
    // Composed from the root down, in the order a walk up by recursion
    // would give, without a frame per level.
    std::vector<ZuMoxNode*> chain;
    for (ZuMoxNode* n = node; n; n = n->GetParent())
        chain.push_back(n);
    ZugeAffineMatrix global;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        global = it == chain.rbegin() ? ZuGetNodeLocalMatrix(*it) : global * ZuGetNodeLocalMatrix(*it);
    return global;
}

namespace {

// A block of count items of T from the library heap, which tests can refuse.
template <class T>
T* HeapArray(int count)
{
    size_t bytes = 0;
    if (count <= 0 || !ZuHeapBytes(size_t(count), sizeof(T), 1, &bytes))
        return nullptr;
    return static_cast<T*>(ZuHeapRealloc(nullptr, bytes));
}

// The landed inverse divides each axis by its squared length.
bool Invertible(const ZugeAffineMatrix& m)
{
    for (int r = 0; r < 3; ++r) {
        double length = 0.0;
        for (int c = 0; c < 3; ++c)
            length += m.GetElement(r, c) * m.GetElement(r, c);
        if (!(length > 0.0) || !std::isfinite(length))
            return false;
    }
    return true;
}

bool Finite(const ZugeAffineMatrix& m)
{
    const double* e = m;
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(e[i]))
            return false;
    return true;
}

}  // namespace

bool ZuDeformByShapes(ZuMoxGeometry* geometry, ZugeTVector* points)
{
    int n = geometry ? geometry->GetControlPointsCount() : 0;
    if (n <= 0 || !points || geometry->GetShapeCount() <= 0)
        return true;
    ZugeTVector* result = HeapArray<ZugeTVector>(n);
    if (!result)
        return false;
    std::memcpy(static_cast<void*>(result), points, sizeof(ZugeTVector) * size_t(n));
    for (int k = 0; k < geometry->GetShapeCount(); ++k) {
        ZuMoxShape* shape = geometry->GetShape(k);
        if (!shape)
            continue;
        double weight = geometry->GetDefaultShapeValue(k);
        const ZugeTVector* target = shape->GetControlPoints();
        int count = shape->GetControlPointsCount() < n ? shape->GetControlPointsCount() : n;
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < 4; ++c)
                result[i][c] += (target[i][c] - points[i][c]) * weight;
    }
    std::memcpy(static_cast<void*>(points), result, sizeof(ZugeTVector) * size_t(n));
    ZuHeapFree(result);
    return true;
}

bool ZuDeformByLinks(const ZugeAffineMatrix& geometryGlobal, ZuMoxGeometry* geometry, ZugeTVector* points)
{
    int n = geometry ? geometry->GetControlPointsCount() : 0;
    int linkCount = geometry ? geometry->GetLinkCount() : 0;
    if (n <= 0 || !points || linkCount <= 0)
        return true;
    ZuMoxLink* first = geometry->GetLink(0);
    int mode = first ? first->GetLinkMode() : ZuMoxLink::eLinkModeNone;
    bool additive = mode == ZuMoxLink::eAdditive;

    // Plain 16-double blocks per point: the work is done on the matrices'
    // raw views, as the element-wise operations define it.
    double* blend = n <= INT_MAX / 16 ? HeapArray<double>(16 * n) : nullptr;
    double* weights = blend ? HeapArray<double>(n) : nullptr;
    if (!weights) {
        ZuHeapFree(blend);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (additive)
            ZugeMatrixIdentity(blend + 16 * i);
        else
            std::memset(blend + 16 * i, 0, sizeof(double) * 16);
        weights[i] = 0.0;
    }

    for (int k = 0; k < linkCount; ++k) {
        ZuMoxLink* link = geometry->GetLink(k);
        ZuMoxNode* bone = link ? link->GetLink() : nullptr;
        if (!bone)
            continue;
        ZugeAffineMatrix bound, present;
        if (additive && link->GetAssociateModel()) {
            bound = link->GetTransformAssociateModelMatrix();
            present = ZuGetNodeGlobalMatrix(link->GetAssociateModel());
        } else {
            bound = link->GetTransformMatrix();
            present = geometryGlobal;
        }
        ZugeAffineMatrix boneBound = link->GetTransformLinkMatrix();
        ZugeAffineMatrix bonePresent = ZuGetNodeGlobalMatrix(bone);
        if (!Invertible(bound) || !Invertible(present) || !Invertible(boneBound) || !Invertible(bonePresent))
            continue;
        ZugeAffineMatrix toBone = boneBound.Inverse() * bound;
        ZugeAffineMatrix fromBone = bonePresent.Inverse() * present;
        if (!Invertible(fromBone))
            continue;
        ZugeAffineMatrix f = fromBone.Inverse() * toBone;
        if (!Finite(f))
            continue;

        const double* fe = f;
        int pairs = link->GetControlPointIndicesCount();
        const int* indices = link->GetControlPointIndices();
        const double* linkWeights = link->GetControlPointWeights();
        ZugeAffineMatrix x;
        double* xe = x;
        for (int j = 0; j < pairs; ++j) {
            int i = indices[j];
            double w = linkWeights[j];
            if (w == 0.0 || i < 0 || i >= n)
                continue;
            double* m = blend + 16 * i;
            if (additive) {
                for (int q = 0; q < 16; ++q)
                    xe[q] = fe[q];
                ZugeAffineMatrixScale(x, w);
                ZugeAffineMatrixAddToDiagonal(x, 1.0 - w);
                ZugeAffineMatrixMultiply(m, xe, m);
                weights[i] = 1.0;
            } else {
                // Scaled, then added, entry by entry.
                for (int q = 0; q < 16; ++q)
                    m[q] += fe[q] * w;
                weights[i] += w;
            }
        }
    }

    for (int i = 0; i < n; ++i) {
        if (weights[i] == 0.0)
            continue;
        double p[4] = {0, 0, 0, 0};
        ZugeMatrixTransformPoint(p, blend + 16 * i, points[i]);
        p[3] = 0.0;
        if (mode == ZuMoxLink::eLinkModeNone) {
            for (int c = 0; c < 4; ++c)
                p[c] = p[c] / weights[i];
        } else if (mode == ZuMoxLink::eTotal1) {
            for (int c = 0; c < 4; ++c)
                p[c] += points[i][c] * (1.0 - weights[i]);
        }
        points[i] = ZugeTVector(p);
    }
    ZuHeapFree(weights);
    ZuHeapFree(blend);
    return true;
}

}  // namespace moxsdk_2005_08_beta1
