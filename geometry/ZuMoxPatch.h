#pragma once

#include "geometry/ZuMoxGeometry.h"

namespace moxsdk_2005_08_beta1 {

// A patch surface of one of five kinds per direction, with counts, steps,
// closed flags and a pair of caps per direction (first bottom, second top).
class ZuMoxPatch : public ZuMoxGeometry
{
public:
    enum EType : int
    {
        eBezier = 0,
        eBezierQuadric = 1,
        eCardinal = 2,
        eBSpline = 3,
        eLinear = 4,
    };

    explicit ZuMoxPatch(ZuMoxSdkManager* manager);
    ~ZuMoxPatch() override;

    int GetAttributeType() const override { return ePatch; }
    ZuString GetTypeName() const override;

    // Counts and types, and uCount x vCount zero points. False, and the
    // surface as it was, for negative counts, a point count past the array
    // limit or a growth memory refuses.
    bool InitControlPoints(int uCount, int uType, int vCount, int vType);
    void SetStep(int uStep, int vStep);
    void SetClosed(bool u, bool v);
    void SetUCapped(bool first, bool second);
    void SetVCapped(bool first, bool second);
    void SetSurfaceMode(int mode) { m_surfaceMode = mode; }

    int GetUType() const { return m_type[0]; }
    int GetVType() const { return m_type[1]; }
    int GetUCount() const { return m_count[0]; }
    int GetVCount() const { return m_count[1]; }
    int GetUStep() const { return m_step[0]; }
    int GetVStep() const { return m_step[1]; }
    bool GetUClosed() const { return m_closed[0]; }
    bool GetVClosed() const { return m_closed[1]; }
    // Caps 0 and 1; false for any other.
    bool GetUCapped(int cap) const { return cap == 0 || cap == 1 ? m_capped[0][cap] : false; }
    bool GetVCapped(int cap) const { return cap == 0 || cap == 1 ? m_capped[1][cap] : false; }
    int GetSurfaceMode() const { return m_surfaceMode; }

    // Types linear, counts and steps 0, nothing closed or capped, display
    // mode 4.
    void Reset();
    // Everything of the other, then the geometry's assignment. Onto itself
    // nothing changes.
    void CopyPatch(const ZuMoxPatch& other);
    ZuMoxPatch& operator=(const ZuMoxPatch& other)
    {
        CopyPatch(other);
        return *this;
    }

private:
    int m_type[2];
    int m_count[2];
    int m_step[2];
    bool m_closed[2];
    bool m_capped[2][2];
    int m_surfaceMode;
};

} // namespace moxsdk_2005_08_beta1
