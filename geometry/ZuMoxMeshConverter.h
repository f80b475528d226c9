#pragma once

#include "base/ZuArrayTemplate.h"

namespace moxsdk_2005_08_beta1 {

class ZuIndexWeightMap;
class ZuMOXSurfaceEvaluator;
class ZuMoxGeometry;
class ZuMoxLink;
class ZuMoxMesh;
class ZuMoxNode;
class ZuMoxNurb;
class ZuMoxPatch;
class ZuMoxSdkManager;

// Turns surfaces into triangle meshes and reshapes them for the writers.
// Everything it makes comes from the manager that made it, which owns it.
// No operation records an error: a surface that cannot be converted (out
// of the evaluators' range, or memory refused) gives null or false, with
// nothing made left behind and the source as it was.
class ZuMoxMeshConverter
{
public:
    explicit ZuMoxMeshConverter(ZuMoxSdkManager* manager) : m_manager(manager) {}
    ZuMoxMeshConverter(const ZuMoxMeshConverter&) = delete;
    ZuMoxMeshConverter& operator=(const ZuMoxMeshConverter&) = delete;

    ZuMoxSdkManager* GetManager() const { return m_manager; }

    // The same control points, layers, links, shapes and pivot, each
    // polygon split into triangles from its front and back; polygons below
    // three vertices give none. Every element mapped by polygon or by
    // polygon vertex follows the triangles, and each triangle keeps its
    // polygon's group.
    ZuMoxMesh* TriangulateMesh(ZuMoxMesh* mesh);
    // The surface's grid of vertices with normals, two triangles per cell
    // and four UVs per cell in layer 0, with its layers, pivot, shapes and
    // links carried over.
    ZuMoxMesh* TriangulatePatch(ZuMoxPatch* patch);
    ZuMoxMesh* TriangulateNurb(ZuMoxNurb* nurb);
    // The node's mesh, patch or NURBS surface replaced by its triangle mesh,
    // the shape curves of every take but the first kept; the old geometry
    // is destroyed. False, with the node untouched, when there is none or
    // it cannot be converted.
    bool TriangulateInPlace(ZuMoxNode* node);
    // A Bezier, BSpline or Linear patch as a NURBS surface of the same
    // points; null for other types or a patch out of range.
    ZuMoxNurb* ConvertPatchToNurb(ZuMoxPatch* patch);
    bool ConvertPatchToNurbInPlace(ZuMoxNode* node);
    // A copy, with U and V exchanged and the points transposed when asked,
    // and with the links' indices moved to the transposed grid when asked.
    ZuMoxNurb* FlipNurbUV(ZuMoxNurb* nurb, bool flipUV, bool remapLinks);
    // Every polygon vertex its own control point, the normals by vertex.
    // False, and nothing changed, unless layer 0 of the mesh and of each
    // shape has one normal per polygon vertex, each shape as many points as
    // the mesh, and every polygon vertex a control point of the mesh.
    bool SplitMeshPerPolygonVertex(ZuMoxMesh* mesh);
    // A mesh with the geometry's layers and pivot and nothing else.
    ZuMoxMesh* NewMeshFromGeometry(ZuMoxGeometry* geometry);

private:
    // Whether the patch evaluator tessellates the patch: types, counts,
    // steps, points and shapes.
    static bool PatchInRange(ZuMoxPatch& patch);
    // The mesh of the evaluator's grid for a surface of controlU x controlV
    // points, its shapes evaluated on the same tables.
    ZuMoxMesh* Tessellate(ZuMoxGeometry& surface, int controlU, int controlV, ZuMOXSurfaceEvaluator& evaluator,
                          bool closedU, bool closedV);
    bool BuildGrid(ZuMoxMesh& mesh, int nu, int nv, bool closedU, bool closedV);
    // New links from the source's, their weights carried through the map
    // (source control points on side 0, target vertices on side 1); false,
    // with none made, when memory ran out.
    bool ConvertLinks(ZuMoxGeometry& source, int sourceCount, int targetCount, ZuIndexWeightMap& map,
                      ZuArrayTemplate<ZuMoxLink*>& links);
    void DestroyLinks(ZuArrayTemplate<ZuMoxLink*>& links);
    // The node's geometry replaced, the shape curves of takes 1 and up
    // carried over; false, with the new geometry destroyed and the node
    // untouched, when the curves could not be held.
    bool ReplaceGeometry(ZuMoxNode& node, ZuMoxGeometry& old, ZuMoxGeometry& made);
    void Discard(ZuMoxGeometry* geometry);

    ZuMoxSdkManager* m_manager;
};

} // namespace moxsdk_2005_08_beta1
