#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZugeAffineMatrix.h"
#include "base/ZugeTVector.h"

namespace moxsdk_2005_08_beta1 {

class IMoxObject;
class ZuMoxGeometry;
class ZuMoxGeometryBase;
class ZuMoxMesh;
class ZuMoxNurb;
class ZuMoxPatch;
class ZuMoxSdkManager;
class ZuMoxShape;

// Geometry fields both MOX layouts write alike. Points go through the
// geometry's pivot, so the file holds them in the node's space.

// The row vector (x, y, z, 1) times the pivot, as applying the pivot moves it.
ZugeTVector ZuPivotPoint(const ZugeAffineMatrix& pivot, const ZugeTVector& point);
// A normal turned by the pivot's rotation alone, as applying the pivot turns it.
ZugeTVector ZuPivotTurn(const ZugeAffineMatrix& rotation, const ZugeTVector& normal);

void ZuWriteIntsField(IMoxObject& file, const char* name, const int* values, int count);
// The sixteen values of a matrix as one field.
void ZuWriteMatrixField(IMoxObject& file, const char* name, const ZugeAffineMatrix& m);
// The inverse of a applied after b.
ZugeAffineMatrix ZuRelativeMatrix(const ZugeAffineMatrix& a, const ZugeAffineMatrix& b);
// prefix + "X", "Y" and "Z", one double field each.
void ZuWriteAxesFields(IMoxObject& file, const char* prefix, const ZugeTVector& vector);
void ZuWriteIntPairField(IMoxObject& file, const char* name, int a, int b);
// x, y, z of every control point through the pivot, with the stored weight
// as a fourth value when asked.
void ZuWriteControlPointsField(IMoxObject& file, const char* name, const ZuMoxGeometryBase& geometry,
                               const ZugeAffineMatrix& pivot, bool weight);
// Polygon by polygon, the last vertex of each complemented; an empty
// polygon has no form in the file and writes nothing.
void ZuWritePolygonVertexIndexField(IMoxObject& file, const ZuMoxMesh& mesh);
// "NurbVersion" to "KnotVectorV".
void ZuWriteNurbSurfaceFields(IMoxObject& file, const ZuMoxNurb& nurb);
// "PatchVersion" to "Points".
void ZuWritePatchSurfaceFields(IMoxObject& file, const ZuMoxPatch& patch);
// A copy with U and V exchanged and/or the link indexes remapped, when the
// surface asks for it and a converter makes one; else null. The caller
// destroys it through the manager.
ZuMoxNurb* ZuFlippedNurbCopy(ZuMoxSdkManager* manager, ZuMoxNurb& nurb);
// The points of the shape that differ from the geometry's, in increasing
// order; none when the counts differ.
void ZuFindChangedControlPoints(const ZuMoxGeometryBase& geometry, const ZuMoxShape& shape,
                                ZuArrayTemplate<int>& indexes);
// "Shape": name { "Indexes", "Vertices", and for a mesh "Normals" }: the
// differences through the pivot at the changed points, or index 0 with
// zeros. Normals need one direct normal per control point in both, in the
// first layer, or in the first layer holding normals when asked.
void ZuWriteShapeBlock(IMoxObject& file, ZuMoxGeometry& geometry, ZuMoxShape& shape, const char* name, bool mesh,
                       bool firstLayerHoldingNormals);

}  // namespace moxsdk_2005_08_beta1
