#pragma once

#include "geometry/ZuMoxGeometry.h"

namespace moxsdk_2005_08_beta1 {

// A non-uniform rational B-spline surface: orders, counts, steps and types
// per direction, knot vectors and multiplicities, the weight of each point
// in its w. The knot vectors are sized when the control points are, by the
// orders set before; an order set later changes the knot count, not the
// vectors, so readers of knots read no more than the capacity.
class ZuMoxNurb : public ZuMoxGeometry
{
public:
    enum EType : int
    {
        ePeriodic = 0,
        eClosed = 1,
        eOpen = 2,
    };

    explicit ZuMoxNurb(ZuMoxSdkManager* manager);
    ~ZuMoxNurb() override;

    int GetAttributeType() const override { return eNurb; }
    ZuString GetTypeName() const override;

    // uCount x vCount points, knot vectors by the orders set before (values
    // left to the caller, zero here) and multiplicities of 1. False, with
    // nothing allocated and the surface as it was, for negative counts, a
    // point count past the array limit, knot counts that do not fit or a
    // growth memory refuses.
    bool InitControlPoints(int uCount, int uType, int vCount, int vType);
    void SetOrder(int uOrder, int vOrder);
    void SetStep(int uStep, int vStep);
    void SetSurfaceMode(int mode) { m_surfaceMode = mode; }

    int GetUOrder() const { return m_order[0]; }
    int GetVOrder() const { return m_order[1]; }
    int GetUCount() const { return m_count[0]; }
    int GetVCount() const { return m_count[1]; }
    int GetUStep() const { return m_step[0]; }
    int GetVStep() const { return m_step[1]; }
    int GetUType() const { return m_type[0]; }
    int GetVType() const { return m_type[1]; }
    int GetSurfaceMode() const { return m_surfaceMode; }

    // By the current order, count and type: n + k for an open direction,
    // n + 2k - 1 for a periodic or closed one; -1 when that does not fit.
    int GetUKnotCount() const { return KnotCount(0); }
    int GetVKnotCount() const { return KnotCount(1); }
    // The entries the knot vectors hold.
    int GetUKnotCapacity() const { return m_knotCapacity[0]; }
    int GetVKnotCapacity() const { return m_knotCapacity[1]; }
    // Null before InitControlPoints.
    double* GetUKnotVector() const { return m_knots[0]; }
    double* GetVKnotVector() const { return m_knots[1]; }
    int* GetUMultiplicityVector() const { return m_multiplicities[0]; }
    int* GetVMultiplicityVector() const { return m_multiplicities[1]; }

    void SetApplyFlipUV(bool flip) { m_flipUV = flip; }
    bool GetApplyFlipUV() const { return m_flipUV; }
    void SetApplyFlipLinks(bool flip) { m_flipLinks = flip; }
    bool GetApplyFlipLinks() const { return m_flipLinks; }

    // Orders, counts and steps 0, types open, no knots or multiplicities,
    // display mode 4, no flips.
    void Reset();
    // Everything of the other, knots and multiplicities included, then the
    // geometry's assignment. Onto itself nothing changes.
    void CopyNurb(const ZuMoxNurb& other);
    ZuMoxNurb& operator=(const ZuMoxNurb& other)
    {
        CopyNurb(other);
        return *this;
    }

    // The knot count of an order, count and type; -1 when it does not fit.
    static int KnotCountOf(int order, int count, int type);

private:
    int KnotCount(int direction) const { return KnotCountOf(m_order[direction], m_count[direction], m_type[direction]); }
    void FreeKnots();

    int m_order[2];
    int m_count[2];
    int m_step[2];
    int m_type[2];
    double* m_knots[2];
    int m_knotCapacity[2];
    int* m_multiplicities[2];
    int m_surfaceMode;
    bool m_flipUV;
    bool m_flipLinks;
};

} // namespace moxsdk_2005_08_beta1
