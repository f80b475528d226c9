/*
 * Keeps a surface's orders, counts and types per direction (index 0 for u, 1 for v) together with
 * heap-held knot vectors and multiplicities that the object owns and frees. SetOrder has to come
 * before InitControlPoints, which sizes the knot vectors from the orders and swaps them in only
 * when every allocation has succeeded. The caller then fills in knot values through the getters.
 * CopyNurb follows the same path, so it sets the orders first and copies the arrays afterwards.
 */
#include "geometry/ZuMoxNurb.h"

#include "base/ZuHeap.h"

#include <climits>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

// Count zeroed items of size bytes each; null for none or when memory
// ran out (ok tells the two apart).
void* AllocateZeroed(int count, size_t size, bool& ok)
{
    if (count <= 0)
        return nullptr;
    size_t bytes = 0;
    void* block = ZuHeapBytes(size_t(count), size, 1, &bytes) ? ZuHeapRealloc(nullptr, bytes) : nullptr;
    if (!block) {
        ok = false;
        return nullptr;
    }
    std::memset(block, 0, bytes);
    return block;
}

} // namespace

// The pointers must start out null, because Reset frees them before it sets anything else.
ZuMoxNurb::ZuMoxNurb(ZuMoxSdkManager* manager)
    : ZuMoxGeometry(manager), m_knots{nullptr, nullptr}, m_multiplicities{nullptr, nullptr}
{
    Reset();
}

ZuMoxNurb::~ZuMoxNurb()
{
    FreeKnots();
}

ZuString ZuMoxNurb::GetTypeName() const
{
    return ZuString("Nurb");
}

// With order 4 and 7 points, an open direction has 7 + 4 = 11 knots and a periodic or closed one 7
// + 8 - 1 = 14. Any other type value counts as open. The sum is made in long long so that large
// ints can't overflow before the range test.
int ZuMoxNurb::KnotCountOf(int order, int count, int type)
{
    long long k = order;
    long long n = count;
    long long knots = type == ePeriodic || type == eClosed ? n + 2 * k - 1 : n + k;
    return knots >= 0 && knots <= INT_MAX ? int(knots) : -1;
}

void ZuMoxNurb::FreeKnots()
{
    for (int d = 0; d < 2; ++d) {
        ZuHeapFree(m_knots[d]);
        ZuHeapFree(m_multiplicities[d]);
        m_knots[d] = nullptr;
        m_multiplicities[d] = nullptr;
        m_knotCapacity[d] = 0;
    }
}

void ZuMoxNurb::Reset()
{
    FreeKnots();
    for (int d = 0; d < 2; ++d) {
        m_order[d] = 0;
        m_count[d] = 0;
        m_step[d] = 0;
        m_type[d] = eOpen;
    }
    m_surfaceMode = 4;
    m_flipUV = false;
    m_flipLinks = false;
}

bool ZuMoxNurb::InitControlPoints(int uCount, int uType, int vCount, int vType)
{
    const int counts[2] = {uCount, vCount};
    const int types[2] = {uType, vType};
    if (uCount < 0 || vCount < 0 || (long long)uCount * vCount > INT_MAX)
        return false;
    int knotCounts[2];
    for (int d = 0; d < 2; ++d)
        if ((knotCounts[d] = KnotCountOf(m_order[d], counts[d], types[d])) < 0)
            return false;
    // Everything is had before anything changes.
    bool ok = true;
    double* knots[2];
    int* multiplicities[2];
    for (int d = 0; d < 2; ++d) {
        knots[d] = static_cast<double*>(AllocateZeroed(knotCounts[d], sizeof(double), ok));
        multiplicities[d] = static_cast<int*>(AllocateZeroed(counts[d], sizeof(int), ok));
    }
    // The base resizes its points here, so this is the last step that can fail; it is skipped when
    // an allocation has already failed. After it only plain assignments follow.
    if (!ok || !ZuMoxGeometryBase::InitControlPoints(uCount * vCount)) {
        for (int d = 0; d < 2; ++d) {
            ZuHeapFree(knots[d]);
            ZuHeapFree(multiplicities[d]);
        }
        return false;
    }
    FreeKnots();
    for (int d = 0; d < 2; ++d) {
        m_count[d] = counts[d];
        m_type[d] = types[d];
        m_knots[d] = knots[d];
        m_knotCapacity[d] = knotCounts[d];
        m_multiplicities[d] = multiplicities[d];
        for (int i = 0; i < counts[d]; ++i)
            multiplicities[d][i] = 1;
    }
    return true;
}

void ZuMoxNurb::SetOrder(int uOrder, int vOrder)
{
    m_order[0] = uOrder;
    m_order[1] = vOrder;
}

void ZuMoxNurb::SetStep(int uStep, int vStep)
{
    m_step[0] = uStep;
    m_step[1] = vStep;
}

void ZuMoxNurb::CopyNurb(const ZuMoxNurb& other)
{
    if (&other == this)
        return;
    // Should InitControlPoints fail below, the counts stay 0 and the knots null from this reset.
    Reset();
    m_flipUV = other.m_flipUV;
    m_flipLinks = other.m_flipLinks;
    m_surfaceMode = other.m_surfaceMode;
    for (int d = 0; d < 2; ++d) {
        m_order[d] = other.m_order[d];
        m_step[d] = other.m_step[d];
    }
    if (InitControlPoints(other.m_count[0], other.m_type[0], other.m_count[1], other.m_type[1])) {
        for (int d = 0; d < 2; ++d) {
            // No more than the other holds, whatever its orders say now.
            int knots = m_knotCapacity[d] < other.m_knotCapacity[d] ? m_knotCapacity[d] : other.m_knotCapacity[d];
            if (knots > 0)
                std::memcpy(m_knots[d], other.m_knots[d], sizeof(double) * size_t(knots));
            if (m_count[d] > 0)
                std::memcpy(m_multiplicities[d], other.m_multiplicities[d], sizeof(int) * size_t(m_count[d]));
        }
    }
    CopyGeometry(other);
}

} // namespace moxsdk_2005_08_beta1
