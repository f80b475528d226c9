// The converter's tessellation of patches and NURBS surfaces, and the links
// it carries from control points to vertices.

#include "geometry/ZuMoxMeshConverter.h"

#include "base/ZuHeap.h"
#include "geometry/ZuIndexWeightMap.h"
#include "geometry/ZuMOXNURBSurfaceEvaluator.h"
#include "geometry/ZuMoxArrayGrowth.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "scene/ZuMoxSdkManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

static_assert(sizeof(ZugeTVector) == 4 * sizeof(double), "points are read as 4 doubles each");

// Ends evaluators through DeleteSurfaceEvaluator instead of delete. The call takes the base
// pointer, so the same deleter also serves the NURBS evaluator's unique_ptr.
struct EvaluatorDeleter
{
    void operator()(ZuMOXSurfaceEvaluator* evaluator) const { DeleteSurfaceEvaluator(evaluator); }
};

struct HeapDeleter
{
    void operator()(void* block) const { ZuHeapFree(block); }
};

template <class T>
using HeapArray = std::unique_ptr<T[], HeapDeleter>;

// count zeroed items, or null.
template <class T>
HeapArray<T> Zeroed(long long count)
{
    // A count below 1 gives null just as refused memory does, so a caller that may pass 0 has to
    // tell the two apart, as ConvertLinks does with targetCount > 0.
    size_t bytes = 0;
    if (count < 1 || !ZuHeapBytes(size_t(count), sizeof(T), 1, &bytes))
        return HeapArray<T>();
    void* block = ZuHeapRealloc(nullptr, bytes);
    if (block)
        std::memset(block, 0, bytes);
    return HeapArray<T>(static_cast<T*>(block));
}

// The geometry's own points as flat doubles, x y z w at a stride of 4, so point i starts at double
// 4 * i. The evaluators read and write through this pointer, so it has to be taken after the array
// got its final size.
double* PointsOf(ZuMoxGeometryBase& geometry)
{
    return reinterpret_cast<double*>(geometry.GetControlPoints());
}

// The grid of a surface or shape sized for the vertices, one normal each,
// and the weights the evaluator leaves alone set to 1.
bool SizeForGrid(ZuMoxGeometryBase& geometry, int vertices)
{
    if (!geometry.InitControlPoints(vertices) || geometry.GetControlPointsCount() != vertices ||
        !geometry.InitNormals(0))
        return false;
    ZugeTVector* points = geometry.GetControlPoints();
    for (int i = 0; i < vertices; ++i)
        points[i][3] = 1.0;
    ZuMoxLayer* layer = geometry.GetLayerOfType(0, ZuMoxLayer::eNormals);
    ZuArrayTemplate<ZugeTVector>& normals = layer->GetNormals()->GetDirectArray();
    for (int i = 0; i < normals.GetCount(); ++i)
        normals[i][3] = 1.0;
    return true;
}

// Tessellate evaluates each shape with the surface's own control counts, so a shape with fewer
// points than the surface would be read past its end.
bool ShapesMatch(ZuMoxGeometry& surface)
{
    for (int s = 0; s < surface.GetShapeCount(); ++s)
        if (surface.GetShape(s)->GetControlPointsCount() != surface.GetControlPointsCount())
            return false;
    return true;
}

} // namespace

// Sets an evaluator up the way TriangulatePatch does and asks it for its vertex count, without
// evaluating anything. The two setups have to stay alike, or this answer no longer holds for the
// evaluator that does the work.
bool ZuMoxMeshConverter::PatchInRange(ZuMoxPatch& patch)
{
    std::unique_ptr<ZuMOXSurfaceEvaluator, EvaluatorDeleter> evaluator(
        CreatePatchSurfaceEvaluator(patch.GetUType(), patch.GetVType()));
    if (!evaluator)
        return false;
    evaluator->SetClosedU(patch.GetUClosed() ? 1 : 0);
    evaluator->SetClosedV(patch.GetVClosed() ? 1 : 0);
    evaluator->SetStepU(patch.GetUStep());
    evaluator->SetStepV(patch.GetVStep());
    evaluator->SetControlPoints(PointsOf(patch), patch.GetUCount(), patch.GetVCount());
    // The product is taken in 64 bits so that large counts cannot wrap round to a matching number.
    return static_cast<long long>(patch.GetUCount()) * patch.GetVCount() == patch.GetControlPointsCount() &&
           evaluator->GetVertexCountU() > 0 && ShapesMatch(patch);
}

ZuMoxMesh* ZuMoxMeshConverter::TriangulatePatch(ZuMoxPatch* patch)
{
    if (!patch || !m_manager || !PatchInRange(*patch))
        return nullptr;
    // PatchInRange destroyed its evaluator on return, so the one that tessellates is made and set
    // up anew.
    std::unique_ptr<ZuMOXSurfaceEvaluator, EvaluatorDeleter> evaluator(
        CreatePatchSurfaceEvaluator(patch->GetUType(), patch->GetVType()));
    if (!evaluator)
        return nullptr;
    evaluator->SetClosedU(patch->GetUClosed() ? 1 : 0);
    evaluator->SetClosedV(patch->GetVClosed() ? 1 : 0);
    evaluator->SetStepU(patch->GetUStep());
    evaluator->SetStepV(patch->GetVStep());
    evaluator->SetControlPoints(PointsOf(*patch), patch->GetUCount(), patch->GetVCount());
    return Tessellate(*patch, patch->GetUCount(), patch->GetVCount(), *evaluator, patch->GetUClosed(), patch->GetVClosed());
}

// Checks everything the evaluator will read through raw pointers (points, knots, shapes), then
// hands it the knot vectors, a dense copy of the weights and a scratch buffer. A 4 x 3 surface
// gives 12 weights and 36 scratch doubles.
ZuMoxMesh* ZuMoxMeshConverter::TriangulateNurb(ZuMoxNurb* nurb)
{
    if (!nurb || !m_manager)
        return nullptr;
    std::unique_ptr<ZuMOXNURBSurfaceEvaluator, EvaluatorDeleter> evaluator(
        CreateNURBSurfaceEvaluator(nurb->GetUOrder(), nurb->GetVOrder()));
    if (!evaluator)
        return nullptr;
    int nu = nurb->GetUCount();
    int nv = nurb->GetVCount();
    long long points = static_cast<long long>(nu) * nv;
    // Every type other than eOpen counts as closed, both for the knots required and for the grid.
    bool closedU = nurb->GetUType() != ZuMoxNurb::eOpen;
    bool closedV = nurb->GetVType() != ZuMoxNurb::eOpen;
    // The evaluator reads as many knots as the counts, orders and types ask.
    long long knotsU = ZuMOXNURBSurfaceEvaluator::KnotCount(nu, nurb->GetUOrder(), closedU);
    long long knotsV = ZuMOXNURBSurfaceEvaluator::KnotCount(nv, nurb->GetVOrder(), closedV);
    // A negative knot count refuses the surface. The capacities are compared because the knot
    // vectors are passed on as bare pointers, without their lengths.
    if (points != nurb->GetControlPointsCount() || points < 1 || knotsU < 0 || knotsV < 0 ||
        nurb->GetUKnotCapacity() < knotsU || nurb->GetVKnotCapacity() < knotsV || !ShapesMatch(*nurb))
        return nullptr;
    // Both buffers have to outlive Tessellate, which evaluates once for the surface and once more
    // per shape. They are released when this method returns.
    HeapArray<double> weights = Zeroed<double>(points);
    HeapArray<double> scratch = Zeroed<double>(3 * points);
    if (!weights || !scratch)
        return nullptr;
    const ZugeTVector* controlPoints = nurb->GetControlPoints();
    for (long long i = 0; i < points; ++i)
        weights[size_t(i)] = controlPoints[i][3];
    evaluator->SetClosedU(closedU ? 1 : 0);
    evaluator->SetClosedV(closedV ? 1 : 0);
    evaluator->SetStepU(nurb->GetUStep());
    evaluator->SetStepV(nurb->GetVStep());
    evaluator->SetControlPoints(PointsOf(*nurb), nu, nv);
    evaluator->SetKnots(ZuMOXNURBSurfaceEvaluator::eKnotsU, nurb->GetUKnotVector());
    evaluator->SetKnots(ZuMOXNURBSurfaceEvaluator::eKnotsV, nurb->GetVKnotVector());
    evaluator->SetKnots(ZuMOXNURBSurfaceEvaluator::eWeights, weights.get());
    evaluator->SetKnots(ZuMOXNURBSurfaceEvaluator::eWeightedPoints, scratch.get());
    return Tessellate(*nurb, nu, nv, *evaluator, closedU, closedV);
}

// Builds the mesh in stages, each of which runs only while ok holds: layers and sizes, surface
// points and normals, shapes, links, then polygons. The evaluator arrives fully set up. If the
// surface has shapes, it is left pointing at the last one's points, so a caller cannot go on using
// it for the surface.
ZuMoxMesh* ZuMoxMeshConverter::Tessellate(ZuMoxGeometry& surface, int controlU, int controlV,
                                          ZuMOXSurfaceEvaluator& evaluator, bool closedU, bool closedV)
{
    int nu = evaluator.GetVertexCountU();
    int nv = evaluator.GetVertexCountV();
    // Six polygon vertices per cell must fit the mesh's arrays.
    long long cells = static_cast<long long>(nu - (closedU ? 0 : 1)) * (nv - (closedV ? 0 : 1));
    // An open direction has one cell fewer than vertices, a closed one as many: 5 x 4 open
    // vertices give 4 * 3 = 12 cells and 72 polygon vertices, and closing U makes that 15 and 90.
    // The limit also keeps nu * nv within int, since with both counts at least 2 it is at most 4 *
    // cells.
    if (nu < 1 || nv < 1 || 6 * cells > INT_MAX)
        return nullptr;
    int vertices = nu * nv;
    int points = surface.GetControlPointsCount();
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    if (!mesh)
        return nullptr;
    // The layers are copied before the grid is sized, so that the normals prepared by SizeForGrid
    // are the ones left in layer 0.
    bool ok = mesh->CopyLayers(surface) && SizeForGrid(*mesh, vertices);
    mesh->CopyPivot(surface);
    std::unique_ptr<ZuIndexWeightMap> map;
    // The map serves the links alone.
    if (ok && surface.GetLinkCount() > 0) {
        // The constructor has no return value, so the list counts show whether the map got its
        // memory. ConvertLinks tests its own map in the same way.
        map.reset(new (std::nothrow) ZuIndexWeightMap(points, vertices));
        ok = map && map->GetListCount(0) == points && map->GetListCount(1) == vertices;
    }
    if (ok) {
        // The arrays are bound only after SizeForGrid, as sizing them may move them.
        evaluator.SetVertexArray(PointsOf(*mesh));
        evaluator.SetNormalArray(reinterpret_cast<double*>(mesh->GetNormals()));
        // One evaluation fills the points, the normals and, when there are links, the map from
        // control points to vertices. An incomplete map fails the conversion, since links built
        // from it would lack influences.
        ok = evaluator.Evaluate(map.get()) && (!map || map->IsComplete());
    }
    // Blend shapes through the same tables, with the surface's weights.
    for (int s = 0; ok && s < surface.GetShapeCount(); ++s) {
        ZuMoxShape* source = surface.GetShape(s);
        ZuMoxShape* shape = m_manager->CreateShape();
        ok = shape && shape->CopyGeometryBase(*source) && SizeForGrid(*shape, vertices);
        if (ok) {
            // Only the point arrays are exchanged; counts, steps and knots stay as set for the
            // surface. No map is passed, as the surface's evaluation has already filled it.
            evaluator.SetControlPoints(PointsOf(*source), controlU, controlV);
            evaluator.SetVertexArray(PointsOf(*shape));
            evaluator.SetNormalArray(reinterpret_cast<double*>(shape->GetNormals()));
            ok = evaluator.Evaluate(nullptr) && mesh->AddShape(shape, surface.GetShapeName(s)) >= 0;
        }
        // Only the shape that failed is destroyed here. Those added before it belong to the mesh
        // and are left to Discard.
        if (!ok && shape)
            m_manager->DestroyShape(shape);
    }
    ZuArrayTemplate<ZuMoxLink*> links(16);
    if (ok && map)
        ok = ConvertLinks(surface, points, vertices, *map, links);
    for (int i = 0; ok && i < links.GetCount(); ++i)
        if (mesh->AddLink(links[i]) < 0) {
            links.RemoveAt(i);
            ok = false;
        }
    if (!ok)
        DestroyLinks(links);
    if (ok)
        ok = BuildGrid(*mesh, nu, nv, closedU, closedV);
    if (!ok) {
        Discard(mesh);
        return nullptr;
    }
    return mesh;
}

// Appends four UVs per cell to layer 0 and two triangles per cell to the mesh, row by row. The
// caller must have checked that six polygon vertices per cell fit an int, because the index array
// is reserved with that number unchecked.
bool ZuMoxMeshConverter::BuildGrid(ZuMoxMesh& mesh, int nu, int nv, bool closedU, bool closedV)
{
    ZuMoxLayer* layer = mesh.GetOrCreateLayer0();
    ZuMoxLayerElementUV* uvs = layer ? layer->GetOrCreateUVs() : nullptr;
    if (!uvs)
        return false;
    uvs->SetMappingMode(ZuMoxLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(ZuMoxLayerElement::eIndexToDirect);
    // The old indices would refer to the surface's polygon vertices. The direct UVs copied from
    // the surface stay, and the new ones go in after them.
    uvs->GetIndexArray().Clear();
    ZuArrayTemplate<ZugeTVector2>& direct = uvs->GetDirectArray();
    int cellsU = closedU ? nu : nu - 1;
    int cellsV = closedV ? nv : nv - 1;
    long long cells = static_cast<long long>(cellsU) * cellsV;
    // With 10 UVs already present and 12 cells, the direct array grows to 10 + 48 = 58 and the new
    // indices start at 10.
    long long first = direct.GetCount();
    if (first + 4 * cells > INT_MAX || !ZuResizeGrowth(direct, int(first + 4 * cells)) ||
        !ZuReserveGrowth(uvs->GetIndexArray(), int(6 * cells)))
        return false;
    // A seam's right corners reach u = 1 (v = 1) at the vertices of column
    // (row) 0.
    double du = closedU ? nu : nu - 1;
    // Five vertices lie at 0, 0.2 to 0.8 when closed, and at 0, 0.25 to 1 when open. A single
    // vertex in an open direction makes the divisor 0, but then there are no cells and nothing is
    // divided.
    double dv = closedV ? nv : nv - 1;
    int at = int(first);
    for (int j = 0; j < cellsV; ++j)
        for (int i = 0; i < cellsU; ++i) {
            // The wrap to 0 happens only in a closed direction, since an open one stops a cell
            // earlier. With nu = 5 closed, cell i = 4, j = 1 has a = 9, b = 5, c = 14 and d = 10,
            // while uvB still has u = 5 / 5 = 1.
            int right = i + 1 < nu ? i + 1 : 0;
            int up = j + 1 < nv ? j + 1 : 0;
            const int a = j * nu + i, b = j * nu + right, c = up * nu + i, d = up * nu + right;
            ZugeTVector2 uvA(i / du, j / dv), uvB((i + 1) / du, j / dv);
            ZugeTVector2 uvC(i / du, (j + 1) / dv), uvD((i + 1) / du, (j + 1) / dv);
            // The closed-U seam cells hold their UVs in another order.
            bool seam = closedU && i == nu - 1;
            // With at = 20 a seam cell puts A, D, C, B at 20 to 23, other cells A, B, C, D. The
            // triangles use the same four indices, so each corner keeps its own UV in either
            // order.
            int ia = at, ib = seam ? at + 3 : at + 1, ic = at + 2, id = seam ? at + 1 : at + 3;
            direct[ia] = uvA;
            direct[ib] = uvB;
            direct[ic] = uvC;
            direct[id] = uvD;
            at += 4;
            // Both triangles share the diagonal b-c and run the same way round, so the whole grid
            // has one orientation.
            const int triangles[2][3][2] = {{{a, ia}, {c, ic}, {b, ib}}, {{b, ib}, {c, ic}, {d, id}}};
            for (const auto& triangle : triangles) {
                int before = mesh.GetPolygonCount();
                mesh.BeginPolygon(-1, -1, -1);
                // BeginPolygon's outcome is read from the polygon count: no growth means the
                // polygon was not opened, and adding corners would be wrong.
                if (mesh.GetPolygonCount() != before + 1)
                    return false;
                for (const auto& corner : triangle)
                    if (mesh.AddPolygon(corner[0], corner[1]) < 0)
                        return false;
                mesh.EndPolygon();
            }
        }
    return true;
}

// Links

void ZuMoxMeshConverter::DestroyLinks(ZuArrayTemplate<ZuMoxLink*>& links)
{
    for (int i = links.GetCount() - 1; i >= 0; --i)
        m_manager->DestroyLink(links[i]);
    // The emptied list makes a second call do nothing. Tessellate relies on this when it calls
    // DestroyLinks after ConvertLinks has already done so.
    links.Clear();
}

// Joins two maps, link to control point and control point to vertex: a vertex's weight is the sum,
// over the link's points, of link weight times reach. Link weights 0.5 and 1 on two points that
// reach a vertex with 0.25 and 0.75 give 0.125 + 0.75 = 0.875. The caller's map is normalized in
// place.
bool ZuMoxMeshConverter::ConvertLinks(ZuMoxGeometry& source, int sourceCount, int targetCount, ZuIndexWeightMap& map,
                                      ZuArrayTemplate<ZuMoxLink*>& links)
{
    int count = source.GetLinkCount();
    if (count == 0)
        return true;
    // The first link's mode stands for all of them; the modes of the others are not read.
    int mode = source.GetLink(0)->GetLinkMode();
    map.Normalize(1, true);
    ZuIndexWeightMap linkMap(count, sourceCount);
    bool ok = linkMap.GetListCount(0) == count && linkMap.GetListCount(1) == sourceCount;
    for (int l = 0; ok && l < count; ++l) {
        ZuMoxLink* link = source.GetLink(l);
        const int* indices = link->GetControlPointIndices();
        const double* weights = link->GetControlPointWeights();
        for (int k = 0; k < link->GetControlPointIndicesCount(); ++k)
            // An index from a file past the points reaches no vertex.
            if (indices[k] >= 0 && indices[k] < sourceCount)
                linkMap.AddPair(l, indices[k], weights[k]);
        // Tested after each link, so that the loop stops at the first one whose pairs could not
        // all be stored.
        ok = linkMap.IsComplete();
    }
    if (!ok)
        return false;
    // Links without a mode are normalized per control point here, and the new links are then
    // marked eTotal1. Other modes keep their weights and pass on unchanged.
    if (mode == ZuMoxLink::eLinkModeNone)
        linkMap.Normalize(1, true);
    // One dense sum per vertex, reused across links; the vertices a link
    // touches are listed to be read back in ascending order.
    HeapArray<double> sums = Zeroed<double>(targetCount);
    // The flags are separate from the sums because a touched vertex can still have a sum of 0;
    // testing the sum would list it twice.
    HeapArray<unsigned char> seen = Zeroed<unsigned char>(targetCount);
    ZuArrayTemplate<int> touched(1024);
    if (targetCount > 0 && (!sums || !seen))
        return false;
    for (int l = 0; l < count; ++l) {
        ZuMoxLink* from = source.GetLink(l);
        ZuMoxLink* link = m_manager->CreateLink();
        // The link enters the list before it is filled, so that DestroyLinks covers it in any
        // later failure. One that could not be listed is destroyed on its own.
        if (!link || links.AddDoubling(link) < 0) {
            if (link)
                m_manager->DestroyLink(link);
            DestroyLinks(links);
            return false;
        }
        link->SetLink(from->GetLink());
        link->SetLinkName(from->GetLinkName());
        link->SetAssociateModel(from->GetAssociateModel());
        link->SetAssociateModelName(from->GetAssociateModelName());
        link->SetLinkMode(mode == ZuMoxLink::eLinkModeNone ? ZuMoxLink::eTotal1 : mode);
        link->SetTransformTranslation(from->GetTransformTranslation());
        link->SetTransformRotation(from->GetTransformRotation());
        link->SetTransformScaling(from->GetTransformScaling());
        link->SetTransformLinkTranslation(from->GetTransformLinkTranslation());
        link->SetTransformLinkRotation(from->GetTransformLinkRotation());
        link->SetTransformLinkScaling(from->GetTransformLinkScaling());
        link->SetTransformAssociateModelTranslation(from->GetTransformAssociateModelTranslation());
        link->SetTransformAssociateModelRotation(from->GetTransformAssociateModelRotation());
        link->SetTransformAssociateModelScaling(from->GetTransformAssociateModelScaling());
        touched.ResetCount();
        for (int k = 0; k < linkMap.GetPairCount(0, l); ++k) {
            const ZuIndexWeightPair* pair = linkMap.GetPair(0, l, k);
            for (int q = 0; q < map.GetPairCount(0, pair->mIndex); ++q) {
                const ZuIndexWeightPair* reach = map.GetPair(0, pair->mIndex, q);
                int v = reach->mIndex;
                if (!seen[size_t(v)]) {
                    if (touched.AddDoubling(v) < 0) {
                        DestroyLinks(links);
                        return false;
                    }
                    seen[size_t(v)] = 1;
                }
                // Magnitudes are added, so contributions of opposite sign do not cancel out: -0.2
                // * 0.5 adds 0.1.
                sums[size_t(v)] += std::fabs(pair->mWeight * reach->mWeight);
            }
        }
        int reached = touched.GetCount();
        // Many vertices read back in one pass over the sums, few sorted.
        if (reached > targetCount / 8) {
            // The flags mark exactly the vertices that were listed, so the refill needs no more
            // room than the list already had. With 4000 vertices this pass is taken from 501
            // reached upwards.
            touched.ResetCount();
            for (int v = 0; v < targetCount; ++v)
                if (seen[size_t(v)])
                    touched.Add(v);
        } else {
            std::sort(touched.GetArray(), touched.GetArray() + reached);
        }
        // Room for every reached vertex is an upper bound, as those with a sum of 0 are left out
        // below.
        if (!link->ReserveControlPoints(reached)) {
            DestroyLinks(links);
            return false;
        }
        for (int k = 0; k < reached; ++k) {
            int v = touched[k];
            if (sums[size_t(v)] != 0.0)
                link->AddControlPointIndex(v, sums[size_t(v)]);
            // Only the entries this link touched are cleared, which leaves both arrays all zero
            // for the next link without a pass over every vertex.
            sums[size_t(v)] = 0.0;
            seen[size_t(v)] = 0;
        }
    }
    return true;
}

} // namespace moxsdk_2005_08_beta1
