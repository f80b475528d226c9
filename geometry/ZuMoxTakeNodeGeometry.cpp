// The member of ZuMoxTakeNode that reaches the geometry of this folder.

#include "geometry/ZuMoxGeometry.h"
#include "scene/ZuMoxTakeNode.h"

namespace moxsdk_2005_08_beta1 {

ZuFCurve* ZuMoxTakeNode::GetShapeChannel(ZuMoxGeometry* geometry, int shapeIndex)
{
    return Found(geometry ? geometry->GetShapeChannel(this, shapeIndex) : nullptr);
}

} // namespace moxsdk_2005_08_beta1
