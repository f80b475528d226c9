#pragma once

#include "base/ZugeTVector.h"
#include "geometry/ZuMoxArrayGrowth.h"
#include "geometry/ZuMoxLayerContainer.h"

namespace moxsdk_2005_08_beta1 {

// Layers and control points: the part every surface and every shape has.
// The fourth component of a point is the weight of NURBS surfaces and
// patches; meshes leave it as stored. Pointers into the points and normals
// stay valid until those arrays change.
class ZuMoxGeometryBase : public ZuMoxLayerContainer
{
public:
    explicit ZuMoxGeometryBase(ZuMoxSdkManager* manager);
    ~ZuMoxGeometryBase() override;

    int GetControlPointsCount() const { return m_points.GetCount(); }
    ZugeTVector* GetControlPoints() const { return m_points.GetArray(); }
    // Count points, all components zero; a negative count counts as 0. False,
    // and the points as they were, when memory ran out.
    bool InitControlPoints(int count);

    // Layer 0's normals; null without layer 0 or normal element.
    ZugeTVector* GetNormals() const;
    ZuMoxLayerElementNormal* GetNormalElement() const;
    // Layer 0 (made when missing) gets a normal element in reference mode
    // Direct: with a count of 0 or less one normal per control point
    // (ByVertice), else count normals, ByVertice when that is the number of
    // control points and ByPolygonVertex otherwise. Every normal is zero.
    // False when memory ran out.
    bool InitNormals(int count);
    // Only with a normal element in layer 0: grows the points and the
    // normals to index + 1 where shorter, then stores both at index. A
    // negative index, one without a next, or a growth that memory refuses
    // changes nothing (false).
    bool SetControlPointAt(const ZugeTVector& point, const ZugeTVector& normal, int index);

    // The layers, then a copy of the other's points. Onto itself nothing
    // changes. False when memory ran out.
    bool CopyGeometryBase(const ZuMoxGeometryBase& other);
    ZuMoxGeometryBase& operator=(const ZuMoxGeometryBase& other)
    {
        CopyGeometryBase(other);
        return *this;
    }

    // The array itself, for the operations that resize and rewrite it.
    ZuArrayTemplate<ZugeTVector>& ControlPointArray() { return m_points; }
    const ZuArrayTemplate<ZugeTVector>& ControlPointArray() const { return m_points; }

private:
    ZuArrayTemplate<ZugeTVector> m_points;
};

} // namespace moxsdk_2005_08_beta1
