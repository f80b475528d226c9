// Geometry fields both MOX layouts write alike.
#include "writers/ZuMoxGeometryFields.h"
#include "base/ZuString.h"
#include "base/ZugeMatrixMath.h"

#include "geometry/ZuMoxGeometry.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxMeshConverter.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "io/IMoxObject.h"
#include "scene/ZuMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

namespace {

const char* FormName(int type)
{
    // 0 and 1 have names of their own; any other value is written as Open.
    return type == 0 ? "Periodic" : type == 1 ? "Closed" : "Open";
}

// Any other type reads back as linear; no value would shift V into U's place.
const char* PatchTypeName(int type)
{
    // Indexed by the type's number, so the order of the names matters; the range is checked before
    // the table is touched.
    static const char* const kNames[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline", "Linear"};
    return type >= 0 && type < 5 ? kNames[type] : "Linear";
}

// A template because it is used for both nurbs and patches, and needs only that the surface has
// these three getters.
template <class Surface>
void WriteSurfaceDisplay(IMoxObject& file, const Surface& surface)
{
    file.BeginField("SurfaceDisplay");
    file.WriteValueInt(surface.GetSurfaceMode());
    file.WriteValueInt(surface.GetUStep());
    file.WriteValueInt(surface.GetVStep());
    file.EndField();
}

}  // namespace

ZugeTVector ZuPivotPoint(const ZugeAffineMatrix& pivot, const ZugeTVector& point)
{
    // The fourth component is set to 1, whatever the point holds there, so that the pivot's
    // translation applies in full and a nurb weight cannot affect the position.
    return pivot.TransformPoint(ZugeTVector(point[0], point[1], point[2], 1.0));
}

// Expects a matrix made from a rotation alone, as ZuWriteShapeBlock builds it; a full pivot would
// bring its translation and scaling into the normal.
ZugeTVector ZuPivotTurn(const ZugeAffineMatrix& rotation, const ZugeTVector& normal)
{
    return rotation.TransformPoint(normal);
}

void ZuWriteIntsField(IMoxObject& file, const char* name, const int* values, int count)
{
    file.BeginField(name);
    // A null array still gives the field, only empty, whatever the count says.
    for (int i = 0; values && i < count; ++i)
        file.WriteValueInt(values[i]);
    file.EndField();
}

void ZuWriteMatrixField(IMoxObject& file, const char* name, const ZugeAffineMatrix& m)
{
    // The matrix converts to a pointer to its 16 doubles, which are written in the order they are
    // stored.
    const double* values = m;
    file.BeginField(name);
    for (int i = 0; i < 16; ++i)
        file.WriteValueDouble(values[i]);
    file.EndField();
}

ZugeAffineMatrix ZuRelativeMatrix(const ZugeAffineMatrix& a, const ZugeAffineMatrix& b)
{
    ZugeAffineMatrix out;
    AffineInverseMultiply(out, a, b);
    return out;
}

void ZuWriteAxesFields(IMoxObject& file, const char* prefix, const ZugeTVector& vector)
{
    static const char kAxes[3] = {'X', 'Y', 'Z'};
    for (int axis = 0; axis < 3; ++axis) {
        ZuString name(prefix);
        // The length of 1 is needed, since kAxes has no terminator. A prefix "Size" gives SizeX,
        // SizeY and SizeZ; the vector's fourth component is not written.
        name += ZuString(&kAxes[axis], 1);
        file.WriteDoubleField(name, vector[axis]);
    }
}

void ZuWriteIntPairField(IMoxObject& file, const char* name, int a, int b)
{
    file.BeginField(name);
    file.WriteValueInt(a);
    file.WriteValueInt(b);
    file.EndField();
}

void ZuWriteControlPointsField(IMoxObject& file, const char* name, const ZuMoxGeometryBase& geometry,
                               const ZugeAffineMatrix& pivot, bool weight)
{
    file.BeginField(name);
    const ZugeTVector* points = geometry.GetControlPoints();
    for (int i = 0; points && i < geometry.GetControlPointsCount(); ++i) {
        ZugeTVector p = ZuPivotPoint(pivot, points[i]);
        for (int c = 0; c < 3; ++c)
            file.WriteValueDouble(p[c]);
        // Taken from the original point: p has been through ZuPivotPoint, which replaced the
        // fourth component. With weights a point takes four values, without them three.
        if (weight)
            file.WriteValueDouble(points[i][3]);
    }
    file.EndField();
}

void ZuWritePolygonVertexIndexField(IMoxObject& file, const ZuMoxMesh& mesh)
{
    const int* vertices = mesh.GetPolygonVertices();
    const int count = mesh.GetPolygonVertexCount();
    file.BeginField("PolygonVertexIndex");
    for (int p = 0; vertices && p < mesh.GetPolygonCount(); ++p) {
        int start = mesh.GetPolygonVertexIndex(p);
        int size = mesh.GetPolygonSize(p);
        // A polygon that does not lie wholly inside the vertex array is left out altogether.
        // Comparing with count - size avoids the overflow that start + size could cause: with 10
        // vertices, a polygon of 4 may start at 6 at the latest.
        if (start < 0 || size <= 0 || start > count - size)
            continue;
        // The last index of a polygon is stored as its bitwise complement, which marks the end
        // without a separate size: 0, 1, 2 is written as 0, 1, -3. Plain negation would not do, as
        // it leaves a closing index of 0 unchanged, while the complement makes it -1.
        for (int k = 0; k < size; ++k)
            file.WriteValueInt(k == size - 1 ? ~vertices[start + k] : vertices[start + k]);
    }
    file.EndField();
}

void ZuWriteNurbSurfaceFields(IMoxObject& file, const ZuMoxNurb& nurb)
{
    file.WriteIntField("NurbVersion", 100);
    WriteSurfaceDisplay(file, nurb);
    ZuWriteIntPairField(file, "NurbOrder", nurb.GetUOrder(), nurb.GetVOrder());
    ZuWriteIntPairField(file, "Dimensions", nurb.GetUCount(), nurb.GetVCount());
    ZuWriteIntPairField(file, "Step", nurb.GetUStep(), nurb.GetVStep());
    file.BeginField("Form");
    file.WriteValueString(FormName(nurb.GetUType()));
    file.WriteValueString(FormName(nurb.GetVType()));
    file.EndField();
    // The pivot is applied to the points as they are written, and the weights go out as the fourth
    // value.
    ZuWriteControlPointsField(file, "Points", nurb, nurb.GetPivot(), true);
    ZuWriteIntsField(file, "MultiplicityU", nurb.GetUMultiplicityVector(), nurb.GetUCount());
    ZuWriteIntsField(file, "MultiplicityV", nurb.GetVMultiplicityVector(), nurb.GetVCount());
    // An order changed after the vectors were made may ask for more knots
    // than they hold: no more than they hold is read.
    const struct
    {
        const char* name;
        const double* knots;
        int count;
        int capacity;
    } vectors[] = {
        {"KnotVectorU", nurb.GetUKnotVector(), nurb.GetUKnotCount(), nurb.GetUKnotCapacity()},
        {"KnotVectorV", nurb.GetVKnotVector(), nurb.GetVKnotCount(), nurb.GetVKnotCapacity()},
    };
    for (const auto& vector : vectors) {
        file.BeginField(vector.name);
        int count = vector.count < vector.capacity ? vector.count : vector.capacity;
        for (int i = 0; vector.knots && i < count; ++i)
            file.WriteValueDouble(vector.knots[i]);
        file.EndField();
    }
}

void ZuWritePatchSurfaceFields(IMoxObject& file, const ZuMoxPatch& patch)
{
    file.WriteIntField("PatchVersion", 100);
    WriteSurfaceDisplay(file, patch);
    file.BeginField("PatchType");
    file.WriteValueString(PatchTypeName(patch.GetUType()));
    file.WriteValueString(PatchTypeName(patch.GetVType()));
    file.EndField();
    ZuWriteIntPairField(file, "Dimensions", patch.GetUCount(), patch.GetVCount());
    ZuWriteIntPairField(file, "Step", patch.GetUStep(), patch.GetVStep());
    ZuWriteIntPairField(file, "Closed", patch.GetUClosed() ? 1 : 0, patch.GetVClosed() ? 1 : 0);
    ZuWriteIntPairField(file, "UCapped", patch.GetUCapped(0) ? 1 : 0, patch.GetUCapped(1) ? 1 : 0);
    ZuWriteIntPairField(file, "VCapped", patch.GetVCapped(0) ? 1 : 0, patch.GetVCapped(1) ? 1 : 0);
    // No weights here, so a reader finds three values per point, unlike the nurb's four.
    ZuWriteControlPointsField(file, "Points", patch, patch.GetPivot(), false);
}

// Null means there is no flipped copy: no flip is set on the nurb, or the manager or converter is
// missing. The converter is destroyed here, but the copy is handed to the caller.
ZuMoxNurb* ZuFlippedNurbCopy(ZuMoxSdkManager* manager, ZuMoxNurb& nurb)
{
    if (!manager || (!nurb.GetApplyFlipUV() && !nurb.GetApplyFlipLinks()))
        return nullptr;
    ZuMoxMeshConverter* converter = manager->CreateGeometryConverter();
    if (!converter)
        return nullptr;
    ZuMoxNurb* copy = converter->FlipNurbUV(&nurb, nurb.GetApplyFlipUV(), nurb.GetApplyFlipLinks());
    manager->DestroyGeometryConverter(converter);
    return copy;
}

void ZuFindChangedControlPoints(const ZuMoxGeometryBase& geometry, const ZuMoxShape& shape,
                                ZuArrayTemplate<int>& indexes)
{
    // Cleared before the count is checked, so a shape with a different number of points yields an
    // empty list and not the caller's old entries.
    indexes.Clear();
    const int count = geometry.GetControlPointsCount();
    if (shape.GetControlPointsCount() != count)
        return;
    const ZugeTVector* base = geometry.GetControlPoints();
    const ZugeTVector* moved = shape.GetControlPoints();
    // Compares X, Y and Z exactly, without tolerance, and ignores the fourth component. The
    // indexes come out in ascending order.
    for (int i = 0; base && moved && i < count; ++i)
        if (base[i][0] != moved[i][0] || base[i][1] != moved[i][1] || base[i][2] != moved[i][2])
            indexes.AddDoubling(i);
}

// Writes a shape as differences from the geometry, listing only the points that moved. Vertices,
// and Normals for a mesh, hold three values for each entry of Indexes, in the same order, so the
// fields have to be built from the same list.
void ZuWriteShapeBlock(IMoxObject& file, ZuMoxGeometry& geometry, ZuMoxShape& shape, const char* name, bool mesh,
                       bool firstLayerHoldingNormals)
{
    const int count = geometry.GetControlPointsCount();
    const ZugeTVector* base = geometry.GetControlPoints();
    const ZugeTVector* moved = shape.GetControlPoints();
    ZuArrayTemplate<int> indexes(64);
    ZuFindChangedControlPoints(geometry, shape, indexes);
    bool deltas = true;
    // With no moved point the block still gets one entry, point 0 with zero differences: Indexes
    // 0, Vertices 0, 0, 0. Clearing deltas makes the writer below use zeros without reading any
    // point, which also covers mismatched counts.
    if (indexes.GetCount() == 0) {
        deltas = false;
        indexes.AddDoubling(0);
    }
    ZugeAffineMatrix pivot = geometry.GetPivot();
    // Normals by control point, directly, one per point.
    auto pointNormals = [count, firstLayerHoldingNormals](ZuMoxLayerContainer& layers) -> const ZugeTVector* {
        ZuMoxLayer* layer =
            firstLayerHoldingNormals ? layers.GetLayerOfType(0, ZuMoxLayer::eNormals) : layers.GetLayer(0);
        ZuMoxLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        // The indexes of control points are used directly on this array, so it must hold one
        // normal per point; any other mapping, reference mode or length counts as having no
        // normals.
        if (!normals || normals->GetMappingMode() != ZuMoxLayerElement::eByVertice ||
            normals->GetReferenceMode() != ZuMoxLayerElement::eDirect || normals->GetDirectArray().GetCount() != count)
            return nullptr;
        return normals->GetDirectArray().GetArray();
    };
    const ZugeTVector* baseNormals = mesh && deltas ? pointNormals(geometry) : nullptr;
    // Differences need both sides, so the shape's normals are looked up only when the geometry has
    // usable ones.
    const ZugeTVector* shapeNormals = baseNormals ? pointNormals(shape) : nullptr;

    file.BeginField("Shape");
    file.WriteValueString(name ? name : "");
    file.OpenFieldBlock();
    ZuWriteIntsField(file, "Indexes", indexes.GetArray(), indexes.GetCount());
    // Normals are turned by the pivot's rotation only.
    ZugeAffineMatrix rotation(pivot.GetRotation());
    auto writeDeltas = [&](const char* field, const ZugeTVector* from, const ZugeTVector* to, bool points) {
        file.BeginField(field);
        for (int k = 0; k < indexes.GetCount(); ++k) {
            int i = indexes[k];
            ZugeTVector delta;
            if (from && to) {
                // Both ends are transformed before subtracting, so the pivot's translation cancels
                // out: with a translation of 5 in X, a move from 1 to 2 gives 7 - 6 = 1.
                ZugeTVector a = points ? ZuPivotPoint(pivot, to[i]) : ZuPivotTurn(rotation, to[i]);
                ZugeTVector b = points ? ZuPivotPoint(pivot, from[i]) : ZuPivotTurn(rotation, from[i]);
                delta = ZugeTVector(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
            }
            // Without a source the three zeros are still written, which keeps the field as long as
            // Indexes demands.
            for (int c = 0; c < 3; ++c)
                file.WriteValueDouble(from && to ? delta[c] : 0.0);
        }
        file.EndField();
    };
    writeDeltas("Vertices", deltas ? base : nullptr, deltas ? moved : nullptr, true);
    // A mesh gets this field even when normals are missing on either side; both pointers are then
    // null and every difference is zero.
    if (mesh)
        writeDeltas("Normals", shapeNormals ? baseNormals : nullptr, shapeNormals, false);
    file.CloseFieldBlock();
    file.EndField();
}

}  // namespace moxsdk_2005_08_beta1
