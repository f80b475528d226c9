#pragma once

#include "base/ZugeAffineMatrix.h"
#include "base/ZugeTVector.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxGeometry;
class ZuMoxNode;

// What the OBJ and DXF writers share to store meshes in the pose the scene
// shows rather than the one their skins and blend shapes were built in.
// Nothing keeps state between calls; each operation changes only the array or
// matrix it is given.

// All 16 entries, the w column included: the landed products and scalings
// of the matrix class touch only the x, y, z columns.
void ZugeAffineMatrixScale(ZugeAffineMatrix& m, double factor);
void ZugeAffineMatrixAddToDiagonal(ZugeAffineMatrix& m, double value);
void ZugeAffineMatrixAdd(ZugeAffineMatrix& dst, const ZugeAffineMatrix& src);

// Scaling, then the Euler XYZ rotation, then the translation of the node's
// "Lcl" values. Pivots, pre- and post-rotations, rotation order and limits
// play no part, so this is not the node's evaluated transform.
ZugeAffineMatrix ZuGetNodeLocalMatrix(ZuMoxNode* node);
// The local matrices composed up to the root, the root's applied last.
ZugeAffineMatrix ZuGetNodeGlobalMatrix(ZuMoxNode* node);

// points holds one entry per control point of the geometry. Each shape adds
// its offsets from the undeformed points times its default channel value,
// over the points it has. False, and the points as they were, when memory
// for the working copy is refused.
bool ZuDeformByShapes(ZuMoxGeometry* geometry, ZugeTVector* points);
// The skin's links, in the mode of link 0 (0 normalize, 1 additive, 2
// total-one). geometryGlobal is the matrix the caller places the geometry
// with. Links without a node, links whose matrices cannot be inverted and
// pairs naming no control point are skipped. False, and the points as they
// were, when memory for the blends is refused.
bool ZuDeformByLinks(const ZugeAffineMatrix& geometryGlobal, ZuMoxGeometry* geometry, ZugeTVector* points);

}  // namespace moxsdk_2005_08_beta1
