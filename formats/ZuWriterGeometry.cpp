#include "formats/ZuWriterGeometry.h"

#include "base/ZuHeap.h"
#include "base/ZugeMatrixMath.h"
#include "geometry/ZuMoxGeometry.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxShape.h"
#include "scene/ZuMoxNode.h"

#include <algorithm>
#include <climits>
#include <cstdint>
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

namespace {

// A link ready to blend: the matrix it moves its points by (the entries a
// blend keeps of it) and its pairs.
struct BlendLink
{
    double matrix[16];
    const int* indices;
    const double* weights;
    int pairs;
    int next; // the first pair the tiles have not reached
};

// Blends are made for this many points at a time, at least: they stay in
// cache, and the memory a call takes no longer grows with the mesh.
constexpr int kTilePoints = 1024;

// A tile reached by at most this many links blends point by point, each
// blend held in registers, instead of link by link into the tile's blends.
constexpr int kPointByPointLinks = 8;

// The entries of a blend the point is moved by (the 3x3 part and the
// translation) when blends are sums; products need all 16.
constexpr int kSumEntries[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};

// Two entries an operation, each rounded as it would be alone.
typedef double EntryPair __attribute__((vector_size(16)));

// m += f * w over the 12 entries of a sum.
inline void AddScaled(double* __restrict m, const double* __restrict f, double w)
{
    for (int q = 0; q < 12; q += 2) {
        EntryPair sum, term;
        std::memcpy(&sum, m + q, sizeof sum);
        std::memcpy(&term, f + q, sizeof term);
        sum += term * w;
        std::memcpy(m + q, &sum, sizeof sum);
    }
}

// Pairs naming no point count too: a file holding them takes the slower way.
bool InPointOrder(const BlendLink& link)
{
    // Block by block, each without an early exit, so that the compiler
    // compares several pairs an instruction.
    for (int block = 1; block < link.pairs; block += 4096) {
        int end = std::min(link.pairs, block + 4096);
        bool ordered = true;
        for (int j = block; j < end; ++j)
            ordered &= link.indices[j] >= link.indices[j - 1];
        if (!ordered)
            return false;
    }
    return true;
}

bool NamesPoint(const BlendLink& link, int j, int n)
{
    int i = link.indices[j];
    return link.weights[j] != 0.0 && i >= 0 && i < n;
}

// The point moved by its blend, whose rows hold row entries: the point
// transform of the matrix library, then the mode's use of the total weight.
// The four components go as two pairs, so that nothing waits on a store.
inline void MovePoint(ZugeTVector& point, const double* e, int row, double total, int mode)
{
    const double x = point[0], y = point[1], z = point[2];
    double p[3];
    for (int c = 0; c < 3; ++c)
        p[c] = (x * e[c] + y * e[row + c] + z * e[2 * row + c]) + e[3 * row + c];
    EntryPair low = {p[0], p[1]}, high = {p[2], 0.0};
    if (mode == ZuMoxLink::eLinkModeNone) {
        EntryPair t = {total, total};
        low /= t;
        high /= t;
    } else if (mode == ZuMoxLink::eTotal1) {
        EntryPair rest = {1.0 - total, 1.0 - total};
        EntryPair pointLow = {point[0], point[1]}, pointHigh = {point[2], point[3]};
        low += pointLow * rest;
        high += pointHigh * rest;
    }
    point[0] = low[0];
    point[1] = low[1];
    point[2] = high[0];
    point[3] = high[1];
}

// The pairs of the link, from its next one on, that name points before
// stop, into the blends of the tile that begins at start.
void BlendLinkIntoTile(BlendLink& link, bool additive, int n, int start, int stop, double* blend,
                       double* weights)
{
    ZugeAffineMatrix x;
    double* xe = x;
    int j = link.next;
    for (; j < link.pairs; ++j) {
        if (!NamesPoint(link, j, n))
            continue;
        int i = link.indices[j];
        if (i >= stop)
            break;
        double w = link.weights[j];
        i -= start;
        if (additive) {
            double* m = blend + 16 * i;
            for (int q = 0; q < 16; ++q)
                xe[q] = link.matrix[q];
            ZugeAffineMatrixScale(x, w);
            ZugeAffineMatrixAddToDiagonal(x, 1.0 - w);
            ZugeAffineMatrixMultiply(m, xe, m);
            weights[i] = 1.0;
        } else {
            // Scaled, then added, entry by entry.
            AddScaled(blend + 12 * i, link.matrix, w);
            weights[i] += w;
        }
    }
    link.next = j;
}

// Sums for the points start to stop - 1, which only the given links reach,
// taking each point's pairs in the order the links and their pairs come.
void BlendPointByPoint(BlendLink* const* active, int count, int n, int start, int stop, int mode,
                       ZugeTVector* points)
{
    for (int i = start; i < stop; ++i) {
        // Zeroed pair by pair: a zeroed array would be a string store a point.
        EntryPair sum[6];
        for (EntryPair& entries : sum)
            entries = EntryPair{0.0, 0.0};
        double total = 0.0;
        for (int a = 0; a < count; ++a) {
            BlendLink& link = *active[a];
            int j = link.next;
            for (; j < link.pairs; ++j) {
                if (!NamesPoint(link, j, n))
                    continue;
                if (link.indices[j] != i)
                    break;
                double w = link.weights[j];
                for (int q = 0; q < 6; ++q) {
                    EntryPair term;
                    std::memcpy(&term, link.matrix + 2 * q, sizeof term);
                    sum[q] += term * w;
                }
                total += w;
            }
            link.next = j;
        }
        if (total != 0.0) {
            double m[12];
            std::memcpy(m, sum, sizeof m);
            MovePoint(points[i], m, 3, total, mode);
        }
    }
}

}  // namespace

bool ZuDeformByLinks(const ZugeAffineMatrix& geometryGlobal, ZuMoxGeometry* geometry, ZugeTVector* points)
{
    int n = geometry ? geometry->GetControlPointsCount() : 0;
    int linkCount = geometry ? geometry->GetLinkCount() : 0;
    if (n <= 0 || !points || linkCount <= 0)
        return true;
    ZuMoxLink* first = geometry->GetLink(0);
    int mode = first ? first->GetLinkMode() : ZuMoxLink::eLinkModeNone;
    bool additive = mode == ZuMoxLink::eAdditive;

    BlendLink* links = HeapArray<BlendLink>(linkCount);
    if (!links)
        return false;
    int used = 0;
    bool ordered = true;
    int64_t pairCount = 0;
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
        BlendLink& b = links[used++];
        const double* fe = f;
        if (additive)
            std::memcpy(b.matrix, fe, sizeof b.matrix);
        else
            for (int q = 0; q < 12; ++q)
                b.matrix[q] = fe[kSumEntries[q]];
        b.indices = link->GetControlPointIndices();
        b.weights = link->GetControlPointWeights();
        b.pairs = b.indices && b.weights ? link->GetControlPointIndicesCount() : 0;
        b.next = 0;
        ordered = ordered && InPointOrder(b);
        pairCount += b.pairs;
    }

    // Tiles large enough that passing over the links for each costs no
    // more than the pairs and points themselves. Links out of point order
    // take the whole mesh as one tile.
    const int entries = additive ? 16 : 12;
    int64_t tile = n;
    if (ordered)
        tile = std::min<int64_t>(n, std::max<int64_t>(kTilePoints, int64_t(n) * used / (int64_t(n) + pairCount) + 1));
    double* blend = tile <= INT_MAX / 16 ? HeapArray<double>(int(entries * tile)) : nullptr;
    double* weights = blend ? HeapArray<double>(int(tile)) : nullptr;
    if (!weights) {
        ZuHeapFree(blend);
        ZuHeapFree(links);
        return false;
    }

    for (int start = 0; start < n; start += int(tile)) {
        const int stop = int(std::min<int64_t>(n, start + tile));
        const int size = stop - start;
        if (ordered && !additive) {
            BlendLink* active[kPointByPointLinks];
            int count = 0;
            for (int k = 0; k < used && count <= kPointByPointLinks; ++k) {
                BlendLink& link = links[k];
                while (link.next < link.pairs && !NamesPoint(link, link.next, n))
                    ++link.next;
                if (link.next < link.pairs && link.indices[link.next] < stop && count++ < kPointByPointLinks)
                    active[count - 1] = &link;
            }
            if (count <= kPointByPointLinks) {
                BlendPointByPoint(active, count, n, start, stop, mode, points);
                continue;
            }
        }
        if (additive) {
            for (int i = 0; i < size; ++i)
                ZugeMatrixIdentity(blend + 16 * i);
        } else {
            std::memset(blend, 0, sizeof(double) * size_t(entries) * size_t(size));
        }
        std::memset(weights, 0, sizeof(double) * size_t(size));
        // Link by link, pair by pair, as the whole mesh would take them.
        for (int k = 0; k < used; ++k)
            BlendLinkIntoTile(links[k], additive, n, start, stop, blend, weights);
        for (int i = 0; i < size; ++i)
            if (weights[i] != 0.0)
                MovePoint(points[start + i], blend + entries * i, entries / 4, weights[i], mode);
    }
    ZuHeapFree(weights);
    ZuHeapFree(blend);
    ZuHeapFree(links);
    return true;
}

}  // namespace moxsdk_2005_08_beta1
