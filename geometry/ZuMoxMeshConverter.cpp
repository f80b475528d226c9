/*
 * Converts geometries: polygon meshes to triangles, patches to NURBS surfaces, NURBS surfaces to
 * ones with U and V exchanged, and meshes to ones with a control point for each polygon vertex.
 * Functions that return a new geometry create it through m_manager, copy the source's data, check
 * the copy and discard it on failure. Triangulation walks the source's polygons in one fixed
 * order, first for the new polygons and then for each layer array, so the two line up. The
 * in-place forms make the new geometry first and then swap it onto the node through
 * ReplaceGeometry. SplitMeshPerPolygonVertex edits its mesh directly, once the steps that can fail
 * are done.
 */
#include "geometry/ZuMoxMeshConverter.h"

#include "base/ZuHeap.h"
#include "curves/ZuFCurve.h"
#include "geometry/ZuGeometryFunctions.h"
#include "geometry/ZuIndexWeightMap.h"
#include "geometry/ZuMOXSurfaceEvaluator.h"
#include "geometry/ZuMoxArrayGrowth.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace moxsdk_2005_08_beta1 {

namespace {

using Element = ZuMoxLayerElement;

// Calls use (source element, target element) for the six kinds of a pair
// of layers, until one answers false.
template <class Use>
bool ForEachElement(const ZuMoxLayer& source, ZuMoxLayer& target, Use use)
{
    // The chain of && stops at the first false, so a failed copy of one kind leaves the later
    // kinds untouched. Either pointer may be null, and the callback has to deal with that.
    return use(source.GetNormals(), target.GetNormals()) && use(source.GetMaterials(), target.GetMaterials()) &&
           use(source.GetTextures(), target.GetTextures()) &&
           use(source.GetPolygonGroups(), target.GetPolygonGroups()) && use(source.GetUVs(), target.GetUVs()) &&
           use(source.GetVertexColors(), target.GetVertexColors());
}

bool ByIndex(const Element& element)
{
    // Tells which array runs along the polygons: with an index mode it is the index array and the
    // direct array is a shared pool, otherwise it is the direct array itself.
    int reference = element.GetReferenceMode();
    return reference == Element::eIndex || reference == Element::eIndexToDirect;
}

bool FollowsPolygons(const Element& element)
{
    // Elements mapped this way hold one entry per polygon or per polygon vertex, so their arrays
    // change length when polygons are cut. Other mappings do not depend on the polygons and can be
    // copied as they are.
    int mapping = element.GetMappingMode();
    return mapping == Element::eByPolygon || mapping == Element::eByPolygonVertex;
}

// Whether a copy of layers came out whole: the same elements with arrays
// of the same lengths.
bool LayersMatch(const ZuMoxLayerContainer& a, const ZuMoxLayerContainer& b)
{
    if (a.GetLayerCount() != b.GetLayerCount())
        return false;
    for (int i = 0; i < a.GetLayerCount(); ++i) {
        // Two missing elements count as equal, one missing element does not. Lengths alone are
        // compared, which is enough to notice an array that could not be allocated in full.
        bool same = ForEachElement(*a.GetLayer(i), *b.GetLayer(i), [](const auto* x, auto* y) {
            if (!x || !y)
                return !x && !y;
            return x->GetDirectArray().GetCount() == y->GetDirectArray().GetCount() &&
                   x->GetIndexArray().GetCount() == y->GetIndexArray().GetCount();
        });
        if (!same)
            return false;
    }
    return true;
}

bool GeometryMatches(const ZuMoxGeometry& a, const ZuMoxGeometry& b)
{
    // Copies made by assignment report no failure, so a shortfall is found afterwards by comparing
    // counts.
    return a.GetControlPointsCount() == b.GetControlPointsCount() && a.GetLinkCount() == b.GetLinkCount() &&
           a.GetShapeCount() == b.GetShapeCount() && LayersMatch(a, b);
}

// The triangles of every polygon, as polygon-local corner indices: a fixed
// buffer for the common sizes, the heap for larger polygons.
class TriangleWalk
{
public:
    TriangleWalk() = default;
    // The object owns m_heap and frees it in its destructor; a copy would free the same block
    // twice.
    TriangleWalk(const TriangleWalk&) = delete;
    TriangleWalk& operator=(const TriangleWalk&) = delete;
    ~TriangleWalk() { ZuHeapFree(m_heap); }

    // Calls triangle (polygon, size, first position, 3 corners) for each
    // triangle in order; false when a buffer could not be had.
    template <class Triangle>
    bool Walk(const ZuMoxMesh& mesh, Triangle triangle)
    {
        int polygons = mesh.GetPolygonCount();
        for (int p = 0; p < polygons; ++p) {
            int size = mesh.GetPolygonSize(p);
            int first = mesh.GetPolygonVertexIndex(p);
            // Such polygons give no triangle. TriangulateMesh leaves out sizes below three in its
            // count too, and the two must agree or its final check fails.
            if (size < 3 || first < 0)
                continue;
            // The buffer is reused for the next polygon, so a callback must not keep the corners
            // pointer after it returns.
            int* corners = Buffer(PolygonTriangleIndexCount(size));
            if (!corners)
                return false;
            int count = BuildPolygonTriangleIndices(corners, size);
            for (int k = 0; k < count; k += 3)
                triangle(p, size, first, corners + k);
        }
        return true;
    }

private:
    int* Buffer(long long count)
    {
        // At three indices for each of size - 2 triangles, a polygon of 172 vertices needs 510 and
        // fits the fixed buffer, while one of 173 needs 513 and goes to the heap.
        if (count <= kFixed)
            return m_fixed;
        if (count <= m_heapCount)
            return m_heap;
        size_t bytes = 0;
        void* grown = count <= INT_MAX && ZuHeapBytes(size_t(count), sizeof(int), 1, &bytes)
                          ? ZuHeapRealloc(m_heap, bytes)
                          : nullptr;
        // m_heap and m_heapCount change only once the larger block is in hand, so a refusal leaves
        // the pair consistent for the destructor.
        if (!grown)
            return nullptr;
        m_heap = static_cast<int*>(grown);
        m_heapCount = count;
        return m_heap;
    }

    static const int kFixed = 511;
    int m_fixed[512];
    int* m_heap = nullptr;
    long long m_heapCount = 0;
};

// One array of an element rebuilt to follow the triangles: per triangle its
// polygon's entry, or per corner its polygon vertex's. Entries past the
// end of the source are zero, except the index of a corner of a polygon of
// four or more, which repeats the source's first index.
template <class V>
bool FollowTriangles(const ZuArrayTemplate<V>& from, ZuArrayTemplate<V>& to, const ZuMoxMesh& source, bool perCorner,
                     bool indices, long long count, TriangleWalk& walk)
{
    // Entries that building the polygons may have appended are dropped here, since the array is
    // written afresh from its start.
    to.Clear();
    if (count == 0)
        return true;
    if (to.SetCount(int(count)) != count)
        return false;
    V zero;
    std::memset(static_cast<void*>(&zero), 0, sizeof zero);
    const V* in = from.GetArray();
    // Held as long long so that the sum of first position and corner below is compared without
    // overflow.
    long long n = from.GetCount();
    V* out = to.GetArray();
    // Every triangle of a polygon repeats that polygon's entry: a quad with material 5 writes 5
    // twice.
    if (!perCorner)
        return walk.Walk(source, [&](int polygon, int, int, const int*) { *out++ = polygon < n ? in[polygon] : zero; });
    const V firstIndex = indices && n > 0 ? in[0] : zero;
    return walk.Walk(source, [&](int, int size, int first, const int* corners) {
        for (int k = 0; k < 3; ++k) {
            // Corners are local to the polygon and the source array runs over all polygon
            // vertices, so the first position is added. For a quad starting at 4, corner 2 reads
            // entry 6; if the source has just 5 entries, an index array gives its entry 0 there
            // and a direct array gives zero.
            long long at = static_cast<long long>(first) + corners[k];
            *out++ = at < n ? in[at] : size >= 4 ? firstIndex : zero;
        }
    });
}

// Where the layers make a new element go.
void Put(ZuMoxLayer& layer, ZuMoxLayerElementNormal* e)
{
    // The Put overloads let one generic callback store an element of whichever type it has just
    // made; the pointer's type selects the setter.
    layer.SetNormals(e);
}
void Put(ZuMoxLayer& layer, ZuMoxLayerElementMaterial* e)
{
    layer.SetMaterials(e);
}
void Put(ZuMoxLayer& layer, ZuMoxLayerElementTexture* e)
{
    layer.SetTextures(e);
}
void Put(ZuMoxLayer& layer, ZuMoxLayerElementPolygonGroup* e)
{
    layer.SetPolygonGroups(e);
}
void Put(ZuMoxLayer& layer, ZuMoxLayerElementUV* e)
{
    layer.SetUVs(e);
}
void Put(ZuMoxLayer& layer, ZuMoxLayerElementColor* e)
{
    layer.SetVertexColors(e);
}

// What an element holds beside its modes and arrays.
template <class E>
void CopySettings(E&, const E&)
{
}
void CopySettings(ZuMoxLayerElementTexture& to, const ZuMoxLayerElementTexture& from)
{
    // This overload is preferred to the empty template above for textures. An element type that
    // gains settings of its own needs an overload as well, or triangulation drops them without an
    // error.
    to.SetBlendMode(from.GetBlendMode());
    to.SetAlpha(from.GetAlpha());
}

// The other's layers, deep, except the arrays that will follow the
// triangles: copying those only to replace them would double the work.
bool CopyLayersForTriangles(const ZuMoxMesh& from, ZuMoxMesh& to)
{
    // Starting from no layers makes the new layers take the source's positions, on which the later
    // pairing of layers by number relies.
    to.ClearLayers();
    for (int l = 0; l < from.GetLayerCount(); ++l) {
        int index = to.CreateLayer();
        if (index < 0)
            return false;
        ZuMoxLayer& layer = *to.GetLayer(index);
        bool copied = ForEachElement(*from.GetLayer(l), layer, [&layer](const auto* source, auto* slot) {
            using E = std::remove_pointer_t<decltype(slot)>;
            if (!source)
                return true;
            E* made = new (std::nothrow) E();
            if (!made)
                return false;
            // The element goes into the layer before its arrays are filled. If a copy then fails,
            // nothing here deletes it; it stays in the mesh, which the caller discards.
            Put(layer, made);
            if (!FollowsPolygons(*source))
                return made->CopyFrom(*source);
            // Modes and settings are set by hand on this path because CopyFrom, which the other
            // elements go through, is skipped.
            made->SetMappingMode(source->GetMappingMode());
            made->SetReferenceMode(source->GetReferenceMode());
            CopySettings(*made, *source);
            // The array the other one addresses stays.
            return ByIndex(*source) ? made->GetDirectArray().Copy(source->GetDirectArray())
                                    : made->GetIndexArray().Copy(source->GetIndexArray());
        });
        if (!copied)
            return false;
    }
    return true;
}

} // namespace

// Meshes

ZuMoxMesh* ZuMoxMeshConverter::TriangulateMesh(ZuMoxMesh* source)
{
    if (!source || !m_manager)
        return nullptr;
    // A polygon of n vertices gives n - 2 triangles, so a pentagon adds 3. The total is known
    // before anything is created and serves to reserve room, to size the layer arrays and to check
    // the result.
    long long triangles = 0;
    for (int p = 0; p < source->GetPolygonCount(); ++p) {
        int size = source->GetPolygonSize(p);
        if (size >= 3)
            triangles += size - 2;
    }
    // Polygon-vertex positions are ints and there are three per triangle, so 715827882 triangles
    // are the most that can be addressed.
    if (3 * triangles > INT_MAX)
        return nullptr;
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    if (!mesh)
        return nullptr;
    // The source's geometry, but for the arrays that follow the triangles.
    bool copied = CopyLayersForTriangles(*source, *mesh) && mesh->ControlPointArray().Copy(source->ControlPointArray());
    // Cutting polygons leaves the control points and their order alone, so links and shapes, which
    // refer to them by position, carry over unchanged.
    mesh->CopyLinks(*source);
    mesh->CopyShapes(*source);
    mesh->CopyPivot(*source);
    mesh->SetUExtendedCount(source->GetUExtendedCount());
    mesh->SetUClosed(source->GetUClosed());
    mesh->SetUTopCap(source->GetUTopCap());
    mesh->SetUStep(source->GetUStep());
    mesh->SetUCount(source->GetUCount());
    mesh->SetVExtendedCount(source->GetVExtendedCount());
    mesh->SetVClosed(source->GetVClosed());
    mesh->SetVTopCap(source->GetVTopCap());
    mesh->SetVStep(source->GetVStep());
    mesh->SetVCount(source->GetVCount());
    // The link and shape copies return nothing, so their counts are compared here, together with
    // the result of the layer and point copies. Reserving the full size now lets the polygons be
    // added without regrowing the arrays.
    if (!copied || mesh->GetLinkCount() != source->GetLinkCount() || mesh->GetShapeCount() != source->GetShapeCount() ||
        !mesh->ReservePolygons(int(triangles), int(3 * triangles))) {
        Discard(mesh);
        return nullptr;
    }
    // As a first polygon begun with material and texture 0 would, a mesh
    // with triangles gets the two elements, unmapped, when it has none.
    if (triangles > 0) {
        ZuMoxLayer* layer = mesh->GetOrCreateLayer0();
        if (!layer || !layer->GetOrCreateMaterials() || !layer->GetOrCreateTextures()) {
            Discard(mesh);
            return nullptr;
        }
    }
    TriangleWalk walk;
    const int* vertices = source->GetPolygonVertices();
    bool built = walk.Walk(*source, [&](int polygon, int, int first, const int* corners) {
        int before = mesh->GetPolygonCount();
        mesh->BeginPolygon(-1, -1, source->GetPolygonGroup(polygon));
        // This return leaves the callback, not the function: the walk goes on without the refused
        // polygon, and the count check after the walk turns that into a failure.
        if (mesh->GetPolygonCount() != before + 1)
            return;
        // A corner is turned into a position in the source's polygon-vertex array, and the control
        // point index found there is added. No UV index is passed, as the layer arrays are rebuilt
        // afterwards.
        for (int k = 0; k < 3; ++k)
            mesh->AddPolygon(vertices[first + corners[k]]);
        mesh->EndPolygon();
    });
    // Both totals must match the prediction exactly, because the layer arrays are sized from it
    // and not from the polygons that were really added.
    if (!built || mesh->GetPolygonCount() != triangles || mesh->GetPolygonVertexCount() != 3 * triangles) {
        Discard(mesh);
        return nullptr;
    }
    for (int l = 0; l < mesh->GetLayerCount(); ++l) {
        bool followed = ForEachElement(*source->GetLayer(l), *mesh->GetLayer(l), [&](const auto* from, auto* to) {
            if (!from || !FollowsPolygons(*from))
                return true;
            // A quad's single entry becomes two when mapped by polygon, and its four entries
            // become six when mapped by polygon vertex.
            bool perCorner = from->GetMappingMode() == Element::eByPolygonVertex;
            long long count = perCorner ? 3 * triangles : triangles;
            if (ByIndex(*from))
                return FollowTriangles(from->GetIndexArray(), to->GetIndexArray(), *source, perCorner, true, count,
                                       walk);
            return FollowTriangles(from->GetDirectArray(), to->GetDirectArray(), *source, perCorner, false, count,
                                   walk);
        });
        if (!followed) {
            Discard(mesh);
            return nullptr;
        }
    }
    return mesh;
}

ZuMoxMesh* ZuMoxMeshConverter::NewMeshFromGeometry(ZuMoxGeometry* geometry)
{
    if (!geometry || !m_manager)
        return nullptr;
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    if (!mesh)
        return nullptr;
    // Layers and pivot are all that is taken from the geometry; control points, polygons, links
    // and shapes are left for the caller to fill in.
    if (!mesh->CopyLayers(*geometry)) {
        Discard(mesh);
        return nullptr;
    }
    mesh->CopyPivot(*geometry);
    return mesh;
}

void ZuMoxMeshConverter::Discard(ZuMoxGeometry* geometry)
{
    // A null geometry is accepted, but m_manager is used unchecked, so callers test it first.
    if (geometry)
        m_manager->DestroyNodeAttribute(geometry);
}

// In place

bool ZuMoxMeshConverter::ReplaceGeometry(ZuMoxNode& node, ZuMoxGeometry& old, ZuMoxGeometry& made)
{
    // The shape curves of every take but the first, held while the
    // geometries change places.
    struct Held
    {
        int take;
        int shape;
        ZuFCurve* curve;
    };
    ZuArrayTemplate<Held> held(64);
    bool ok = true;
    for (int t = 1; t < node.GetTakeNodeCount() && ok; ++t)
        for (int s = 0; s < old.GetShapeCount() && ok; ++s) {
            ZuFCurve* curve = old.GetShapeChannel(node.GetTakeNode(t), s);
            if (!curve)
                continue;
            ZuFCurve* copy = ZuFCurve::Create();
            // The list takes over the copy only when AddDoubling succeeds. On failure the copy is
            // in no list and is destroyed right here, while those already held are released at the
            // end.
            ok = copy && copy->CopyFrom(*curve, true) && held.AddDoubling(Held{t, s, copy}) >= 0;
            if (!ok)
                ZuFCurve::Destroy(copy);
        }
    if (ok) {
        // From here on nothing makes the function fail. The held curves are written once the new
        // geometry is on the node, and the old geometry is destroyed last, so pointers to it are
        // invalid after success.
        node.SetNodeAttribute(&made);
        for (int i = 0; i < held.GetCount(); ++i)
            if (ZuFCurve* curve = made.GetShapeChannel(node.GetTakeNode(held[i].take), held[i].shape))
                curve->CopyFrom(*held[i].curve, true);
        m_manager->DestroyNodeAttribute(&old);
    } else {
        // The new geometry is consumed either way: it ends up on the node or is destroyed here,
        // with the node still holding the old one.
        Discard(&made);
    }
    for (int i = 0; i < held.GetCount(); ++i)
        ZuFCurve::Destroy(held[i].curve);
    return ok;
}

bool ZuMoxMeshConverter::TriangulateInPlace(ZuMoxNode* node)
{
    if (!node || !m_manager)
        return false;
    ZuMoxGeometry* old = node->GetGeometry();
    ZuMoxMesh* made = nullptr;
    if (ZuMoxMesh* mesh = node->GetMesh())
        made = TriangulateMesh(mesh);
    else if (ZuMoxPatch* patch = node->GetPatch())
        made = TriangulatePatch(patch);
    else if (ZuMoxNurb* nurb = node->GetNurb())
        made = TriangulateNurb(nurb);
    // A node with no mesh, patch or NURBS surface, or a conversion that failed, leaves made null,
    // and the node is not touched.
    return made && ReplaceGeometry(*node, *old, *made);
}

bool ZuMoxMeshConverter::ConvertPatchToNurbInPlace(ZuMoxNode* node)
{
    ZuMoxPatch* patch = node && m_manager ? node->GetPatch() : nullptr;
    ZuMoxNurb* made = patch ? ConvertPatchToNurb(patch) : nullptr;
    return made && ReplaceGeometry(*node, *patch, *made);
}

// NURBS surfaces

ZuMoxNurb* ZuMoxMeshConverter::FlipNurbUV(ZuMoxNurb* source, bool flipUV, bool remapLinks)
{
    if (!source || !m_manager)
        return nullptr;
    ZuMoxNurb* copy = m_manager->CreateNurb();
    if (!copy)
        return nullptr;
    *copy = *source;
    // The assignment gives no result, so the counts and the knot capacities of both directions are
    // compared to find an incomplete copy.
    if (!GeometryMatches(*copy, *source) || copy->GetUKnotCapacity() != source->GetUKnotCapacity() ||
        copy->GetVKnotCapacity() != source->GetVKnotCapacity()) {
        Discard(copy);
        return nullptr;
    }
    // Held as long long so that the product of the two counts cannot overflow an int.
    long long nu = source->GetUCount();
    long long nv = source->GetVCount();
    if (flipUV) {
        copy->SetOrder(source->GetVOrder(), source->GetUOrder());
        // The new grid has the source's V count along U and its U count along V. The second test
        // makes sure the source really holds the nu * nv points that the transposing loop reads.
        if (!copy->InitControlPoints(source->GetVCount(), source->GetVType(), source->GetUCount(), source->GetUType()) ||
            nu * nv > source->GetControlPointsCount()) {
            Discard(copy);
            return nullptr;
        }
        copy->SetStep(source->GetVStep(), source->GetUStep());
        // Copies as many knots as both vectors have room for, so differing capacities cannot read
        // or write past an end.
        auto copyKnots = [](double* to, int toCount, const double* from, int fromCount) {
            int count = toCount < fromCount ? toCount : fromCount;
            if (count > 0)
                std::memcpy(to, from, sizeof(double) * size_t(count));
        };
        copyKnots(copy->GetUKnotVector(), copy->GetUKnotCapacity(), source->GetVKnotVector(),
                  source->GetVKnotCapacity());
        copyKnots(copy->GetVKnotVector(), copy->GetVKnotCapacity(), source->GetUKnotVector(),
                  source->GetUKnotCapacity());
        // One multiplicity per control point along a direction; the copy's U direction now has nv
        // of them.
        if (nv > 0 && source->GetVMultiplicityVector())
            std::memcpy(copy->GetUMultiplicityVector(), source->GetVMultiplicityVector(), sizeof(int) * size_t(nv));
        if (nu > 0 && source->GetUMultiplicityVector())
            std::memcpy(copy->GetVMultiplicityVector(), source->GetUMultiplicityVector(), sizeof(int) * size_t(nu));
        const ZugeTVector* from = source->GetControlPoints();
        ZugeTVector* to = copy->GetControlPoints();
        // U runs fastest in both grids. With nu = 3 and nv = 2, the source point at u = 1, v = 1
        // is number 1 * 3 + 1 = 4 and lands at 1 * 2 + 1 = 3.
        for (long long i = 0; i < nu; ++i)
            for (long long j = 0; j < nv; ++j)
                to[i * nv + j] = from[j * nu + i];
    }
    // Governed by its own flag, not by flipUV: the link indices are rewritten whenever this is
    // set.
    if (remapLinks) {
        long long points = nu * nv;
        for (int l = 0; l < copy->GetLinkCount(); ++l) {
            ZuMoxLink* link = copy->GetLink(l);
            int* indices = link->GetControlPointIndices();
            for (int k = 0; k < link->GetControlPointIndicesCount(); ++k) {
                // The same transposition applied to an index: with nu = 3 and nv = 2, index 4
                // becomes 4 / 3 + 2 * (4 % 3) = 3. In an empty grid points is 0, no index passes
                // the test, and the division by nu is not reached.
                long long c = indices[k];
                // An index outside the grid has no place in the other.
                if (c >= 0 && c < points)
                    indices[k] = int(c / nu + nv * (c % nu));
            }
        }
    }
    return copy;
}

// Patches to NURBS surfaces

ZuMoxNurb* ZuMoxMeshConverter::ConvertPatchToNurb(ZuMoxPatch* patch)
{
    if (!patch || !m_manager)
        return nullptr;
    const int types[2] = {patch->GetUType(), patch->GetVType()};
    const bool closed[2] = {patch->GetUClosed(), patch->GetVClosed()};
    int orders[2];
    int nurbTypes[2];
    for (int d = 0; d < 2; ++d) {
        // The order is the degree plus one: 4 for the cubic Bezier and B-spline types, 2 for
        // linear. The surface type chosen here is the one for a closed direction.
        switch (types[d]) {
        case ZuMoxPatch::eBezier:
            orders[d] = 4;
            nurbTypes[d] = ZuMoxNurb::eOpen;
            break;
        case ZuMoxPatch::eBSpline:
            orders[d] = 4;
            nurbTypes[d] = ZuMoxNurb::ePeriodic;
            break;
        case ZuMoxPatch::eLinear:
            orders[d] = 2;
            nurbTypes[d] = ZuMoxNurb::eClosed;
            break;
        default:
            return nullptr;
        }
        // An open direction overrides the choice above; Bezier directions are open in either case.
        if (!closed[d])
            nurbTypes[d] = ZuMoxNurb::eOpen;
    }
    // Checked before the surface is created, so a refusal leaves nothing to discard.
    if (!PatchInRange(*patch))
        return nullptr;
    ZuMoxNurb* nurb = m_manager->CreateNurb();
    if (!nurb)
        return nullptr;
    nurb->CopyLinks(*patch);
    nurb->CopyShapes(*patch);
    bool layers = nurb->CopyLayers(*patch);
    nurb->CopyPivot(*patch);
    nurb->SetOrder(orders[0], orders[1]);
    if (!layers || nurb->GetLinkCount() != patch->GetLinkCount() || nurb->GetShapeCount() != patch->GetShapeCount() ||
        !nurb->InitControlPoints(patch->GetUCount(), nurbTypes[0], patch->GetVCount(), nurbTypes[1])) {
        Discard(nurb);
        return nullptr;
    }
    nurb->SetStep(patch->GetUStep(), patch->GetVStep());
    double* knots[2] = {nurb->GetUKnotVector(), nurb->GetVKnotVector()};
    const int counts[2] = {nurb->GetUKnotCapacity(), nurb->GetVKnotCapacity()};
    for (int d = 0; d < 2; ++d) {
        double* t = knots[d];
        int n = counts[d];
        // For 7 Bezier points and 11 knots, (j - 1) / 3 in whole numbers gives 0 for j = 1 to 3, 1
        // for 4 to 6 and 2 for 7 to 9; the first knot is set to 0 and the last repeats the one
        // before it.
        for (int j = 0; j < n; ++j) {
            switch (types[d]) {
            case ZuMoxPatch::eBezier:
                // 0, 0, 0, 0, 1, 1, 1, ..., m, m, m, m for 3m + 1 points.
                t[j] = j == 0 ? 0.0 : j == n - 1 ? t[n - 2] : double((j - 1) / 3);
                break;
            case ZuMoxPatch::eBSpline:
                // Uniform knots, one apart, with no repeats at the ends.
                t[j] = j;
                break;
            default:
                // With 6 knots this gives 0, 0, 1, 2, 3, 3: both ends doubled, as order 2 needs
                // for the curve to reach its end points.
                t[j] = j < 2 ? 0.0 : j == n - 1 ? double(n - 3) : double(j - 1);
                break;
            }
        }
    }
    ZugeTVector* to = nurb->GetControlPoints();
    const ZugeTVector* from = patch->GetControlPoints();
    // Weight 1 makes the surface non-rational, and whatever the patch keeps as fourth coordinate
    // is not carried over.
    for (int i = 0; i < nurb->GetControlPointsCount(); ++i)
        to[i].Set(from[i][0], from[i][1], from[i][2], 1.0);
    // A shape's points and normals get a weight where they have none.
    for (int s = 0; s < nurb->GetShapeCount(); ++s) {
        // Shapes were copied from the patch as they stood. Weights above zero are kept, so just
        // the missing ones become 1.
        ZuMoxShape* shape = nurb->GetShape(s);
        ZugeTVector* points = shape->GetControlPoints();
        for (int i = 0; i < shape->GetControlPointsCount(); ++i)
            if (points[i][3] <= 0.0)
                points[i][3] = 1.0;
        for (int l = 0; l < shape->GetLayerCount(); ++l)
            if (ZuMoxLayerElementNormal* normals = shape->GetLayer(l)->GetNormals()) {
                ZuArrayTemplate<ZugeTVector>& direct = normals->GetDirectArray();
                for (int i = 0; i < direct.GetCount(); ++i)
                    if (direct[i][3] <= 0.0)
                        direct[i][3] = 1.0;
            }
    }
    return nurb;
}

// Splitting per polygon vertex

bool ZuMoxMeshConverter::SplitMeshPerPolygonVertex(ZuMoxMesh* mesh)
{
    if (!mesh || !m_manager)
        return false;
    int n = mesh->GetControlPointsCount();
    int m = mesh->GetPolygonVertexCount();
    int* vertices = mesh->GetPolygonVertices();
    // The normals must number exactly one per polygon vertex, because normal k will belong to new
    // control point k.
    auto normalsPerVertex = [m](const ZuMoxGeometryBase& g) {
        const ZuMoxLayerElementNormal* normals = g.GetNormalElement();
        return normals && normals->GetDirectArray().GetCount() == m;
    };
    if (!normalsPerVertex(*mesh))
        return false;
    // Shapes are split with the same vertex list as the mesh, so each needs the mesh's point count
    // and its own normal per polygon vertex.
    for (int s = 0; s < mesh->GetShapeCount(); ++s) {
        ZuMoxShape* shape = mesh->GetShape(s);
        if (shape->GetControlPointsCount() != n || !normalsPerVertex(*shape))
            return false;
    }
    // The mesh stores indices as given, and the code below uses them unchecked to address the
    // points.
    for (int k = 0; k < m; ++k)
        if (vertices[k] < 0 || vertices[k] >= n)
            return false;
    // Everything that can fail comes before anything changes.
    ZuArrayTemplate<ZugeTVector> split(1024);
    // A separate buffer is needed because points are read in vertex order while being replaced:
    // with vertices 1, 0, writing in place would overwrite point 0 before it is read.
    if (m > 0 && split.SetCount(m) != m)
        return false;
    if (!ZuReserveGrowth(mesh->ControlPointArray(), m))
        return false;
    for (int s = 0; s < mesh->GetShapeCount(); ++s)
        if (!ZuReserveGrowth(mesh->GetShape(s)->ControlPointArray(), m))
            return false;
    ZuArrayTemplate<ZuMoxLink*> links(16);
    if (mesh->GetLinkCount() > 0) {
        ZuIndexWeightMap map(n, m);
        bool mapped = map.GetListCount(0) == n && map.GetListCount(1) == m;
        // Each new point takes the full weight of the old one it came from. With vertices 0, 1, 2,
        // 0, 2, 3, old point 0 is paired with new points 0 and 3.
        for (int k = 0; k < m && mapped; ++k)
            mapped = map.AddPair(vertices[k], k, 1.0);
        if (!mapped || !ConvertLinks(*mesh, n, m, map, links))
            return false;
    }
    auto redirect = [&](ZuMoxGeometryBase& g) {
        ZuArrayTemplate<ZugeTVector>& points = g.ControlPointArray();
        for (int k = 0; k < m; ++k)
            split[k] = points[vertices[k]];
        // Room for m points was reserved above. The new count may also be smaller than the old,
        // since points that no polygon uses disappear.
        points.Resize(m);
        if (m > 0)
            std::memcpy(static_cast<void*>(points.GetArray()), split.GetArray(), sizeof(ZugeTVector) * size_t(m));
        // Control point k is now polygon vertex k, so the normals keep their order and only the
        // mapping mode changes.
        g.GetNormalElement()->SetMappingMode(Element::eByVertice);
    };
    redirect(*mesh);
    for (int s = 0; s < mesh->GetShapeCount(); ++s)
        redirect(*mesh->GetShape(s));
    // The old links leave the mesh and stay with the manager.
    while (mesh->GetLinkCount() > 0)
        mesh->RemoveLink(mesh->GetLinkCount() - 1);
    for (int i = 0; i < links.GetCount(); ++i)
        mesh->AddLink(links[i]);
    // This must follow the redirects of the mesh and of its shapes, which all read the old
    // indices.
    for (int k = 0; k < m; ++k)
        vertices[k] = k;
    return true;
}

} // namespace moxsdk_2005_08_beta1
