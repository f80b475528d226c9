#pragma once

#include "geometry/ZuMoxGeometryBase.h"

namespace moxsdk_2005_08_beta1 {

// A blend target: control points (usually as many as its geometry's) and
// layers (usually a normal element). Made by the manager, handed to
// ZuMoxGeometry::AddShape, and destroyed by that geometry.
class ZuMoxShape : public ZuMoxGeometryBase
{
public:
    explicit ZuMoxShape(ZuMoxSdkManager* manager) : ZuMoxGeometryBase(manager) {}

    int GetAttributeType() const override { return eUnidentified; }

    // Layers and control points.
    ZuMoxShape& operator=(const ZuMoxShape& other)
    {
        CopyGeometryBase(other);
        return *this;
    }
};

} // namespace moxsdk_2005_08_beta1
