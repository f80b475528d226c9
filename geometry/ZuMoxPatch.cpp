/*
 * Holds the per-direction settings of a patch surface, index 0 for u and 1 for v, while the points
 * themselves live in the geometry base. InitControlPoints changes counts and types only once the
 * base has accepted the new point count. CopyPatch goes through it before handing the rest to
 * CopyGeometry.
 */
#include "geometry/ZuMoxPatch.h"

#include <climits>

namespace moxsdk_2005_08_beta1 {

ZuMoxPatch::ZuMoxPatch(ZuMoxSdkManager* manager) : ZuMoxGeometry(manager)
{
    Reset();
}

ZuMoxPatch::~ZuMoxPatch() = default;

ZuString ZuMoxPatch::GetTypeName() const
{
    return ZuString("Patch");
}

// Only the fields of this class are set; the control points held by the base are not touched here.
void ZuMoxPatch::Reset()
{
    for (int d = 0; d < 2; ++d) {
        m_type[d] = eLinear;
        m_count[d] = 0;
        m_step[d] = 0;
        m_closed[d] = false;
        m_capped[d][0] = false;
        m_capped[d][1] = false;
    }
    m_surfaceMode = 4;
}

bool ZuMoxPatch::InitControlPoints(int uCount, int uType, int vCount, int vType)
{
    // The test order matters: the product is checked in long long first, so the int product passed
    // to the base can't overflow.
    if (uCount < 0 || vCount < 0 || (long long)uCount * vCount > INT_MAX ||
        !ZuMoxGeometryBase::InitControlPoints(uCount * vCount))
        return false;
    m_count[0] = uCount;
    m_count[1] = vCount;
    m_type[0] = uType;
    m_type[1] = vType;
    return true;
}

void ZuMoxPatch::SetStep(int uStep, int vStep)
{
    m_step[0] = uStep;
    m_step[1] = vStep;
}

void ZuMoxPatch::SetClosed(bool u, bool v)
{
    m_closed[0] = u;
    m_closed[1] = v;
}

// The first index of m_capped is the direction and the second the end, so u writes row 0 and v row
// 1.
void ZuMoxPatch::SetUCapped(bool first, bool second)
{
    m_capped[0][0] = first;
    m_capped[0][1] = second;
}

void ZuMoxPatch::SetVCapped(bool first, bool second)
{
    m_capped[1][0] = first;
    m_capped[1][1] = second;
}

void ZuMoxPatch::CopyPatch(const ZuMoxPatch& other)
{
    if (&other == this)
        return;
    m_surfaceMode = other.m_surfaceMode;
    for (int d = 0; d < 2; ++d) {
        m_step[d] = other.m_step[d];
        m_closed[d] = other.m_closed[d];
        m_capped[d][0] = other.m_capped[d][0];
        m_capped[d][1] = other.m_capped[d][1];
    }
    InitControlPoints(other.m_count[0], other.m_type[0], other.m_count[1], other.m_type[1]);
    CopyGeometry(other);
}

} // namespace moxsdk_2005_08_beta1
