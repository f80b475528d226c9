// A scene mesh, NURBS or patch triangulated by the geometry converter and
// written straight into a host triangle mesh.
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxMeshConverter.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Mesh.h"
#include "plugin/MoxMaxImport.h"
#include "scene/ZuMoxNode.h"

#include <algorithm>

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr int TriangleMeshSetting = 0;

Point3 HostPoint(const ZugeTVector& v)
{
    return Point3(float(v[0]), float(v[1]), float(v[2]));
}

// The triangulated copy of the node's geometry; the manager owns it.
ZuMoxMesh* Triangulate(ZuMoxMeshConverter& converter, ZuMoxNode* node)
{
    ZuMoxNodeAttribute* attribute = node->GetNodeAttribute();
    // A node without an attribute gives -1 and falls to the default, which answers null.
    switch (attribute ? attribute->GetAttributeType() : -1) {
    case ZuMoxNodeAttribute::eMesh:
        return converter.TriangulateMesh(node->GetMesh());
    case ZuMoxNodeAttribute::eNurb:
        return converter.TriangulateNurb(node->GetNurb());
    case ZuMoxNodeAttribute::ePatch: {
        // The returned mesh is what gets imported; the node itself is triangulated in place only
        // once that mesh exists.
        ZuMoxMesh* mesh = converter.TriangulatePatch(node->GetPatch());
        if (mesh)
            converter.TriangulateInPlace(node);
        return mesh;
    }
    default:
        return nullptr;
    }
}

}  // namespace

// Answers null only when the host makes no object. If the converter or the triangulation fails,
// the caller still gets the triangle object, already attached to the host node but without
// geometry. Once the converter exists, each way out has to destroy it.
HostObject* MoxMaxImport::ImportTriMesh(ZuMoxNode* node, HostNode* hostNode)
{
    TriangleObject* object = CreateNewTriObject();
    if (!object || !hostNode || !node)
        return object;
    hostNode->SetObjectRef(object);
    hostNode->SetNodeSetting(TriangleMeshSetting);
    ZuMoxMeshConverter* converter = m_manager.CreateGeometryConverter();
    if (!converter)
        return object;
    ZuMoxMesh* mesh = Triangulate(*converter, node);
    if (!mesh) {
        m_manager.DestroyGeometryConverter(converter);
        return object;
    }

    ZuArrayTemplate<Material*> materials(16);
    int* numbers = nullptr;
    // Fills the material list and may set the number array, which holds one material number per
    // polygon. This method frees that array at the end.
    BuildMaterialList(node, hostNode, materials, numbers, mesh);

    Mesh& out = object->GetMesh();
    int n = mesh->GetControlPointsCount();
    int faces = mesh->GetPolygonCount();
    // The vertex and face counts must be set before the writes below, which go to existing slots
    // by index.
    out.setNumVerts(n, 0, 1);
    out.setNumFaces(faces, 0, 1);
    const ZugeTVector* points = mesh->GetControlPoints();
    for (int i = 0; i < n; ++i)
        out.setVert(i, HostPoint(points[i]));

    const ZugeTVector2* uvs = mesh->GetTextureUV();
    int uvCount = uvs ? mesh->GetTextureUVCount() : 0;
    bool byPolygonVertex = mesh->GetTextureUVMappingMode() == ZuMoxLayerElement::eByPolygonVertex;
    if (uvs) {
        out.setNumTVerts(uvCount, 0);
        for (int k = 0; k < uvCount; ++k)
            out.setTVert(k, Point3(float(uvs[k][0]), float(uvs[k][1]), 0.0f));
        out.setNumTVFaces(faces, 0, 0);
    }

    // A triangle naming a point outside the mesh never reaches the host:
    // it empties the mesh as any illegal face does.
    bool illegal = false;
    for (int i = 0; i < faces; ++i) {
        int v[3], t[3];
        bool inside = mesh->GetPolygonSize(i) == 3, mapped = true;
        for (int j = 0; j < 3; ++j) {
            v[j] = mesh->GetPolygonVertex(i, j);
            inside = inside && v[j] >= 0 && v[j] < n;
            // Without per-corner mapping a control point's own number serves as its UV index: a
            // triangle on points 4, 7 and 9 takes UVs 4, 7 and 9.
            t[j] = byPolygonVertex ? mesh->GetTextureUVIndex(i, j) : v[j];
            mapped = mapped && t[j] >= 0 && t[j] < uvCount;
        }
        Face& face = out.face(i);
        if (!inside) {
            illegal = true;
            continue;
        }
        // A triangle with a UV index out of range keeps its geometry and only goes without texture
        // coordinates.
        if (uvs && mapped)
            out.tvFace(i).setTVerts(t[0], t[1], t[2]);
        if (numbers)
            face.setMatID(static_cast<unsigned short>(numbers[i] & 0xFFFF));
        else if (materials.GetCount() > 0)
            face.setMatID(0);
        face.setVerts(v[0], v[1], v[2]);
        face.setEdgeVisFlags(1, 1, 1);
        face.setSmGroup(1);
    }

    const ZuMoxLayerElementNormal* normalElement = mesh->GetNormalElement();
    const ZugeTVector* normals = mesh->GetNormals();
    if (normals && normalElement) {
        // The smaller count keeps both the normal array and the vertex index within range.
        int count = std::min(n, normalElement->GetDirectArray().GetCount());
        for (int i = 0; i < count; ++i)
            out.setNormal(i, HostPoint(normals[i]));
    } else {
        out.buildNormals();
    }
    // RemoveIllegalFaces stands first so that it runs even when the loop already found a bad
    // triangle. One illegal face is enough to empty the whole mesh, yet the material and the
    // object are still delivered.
    if (out.RemoveIllegalFaces() || illegal)
        out.FreeAll();

    CreateNodeMaterial(node, hostNode, materials);
    // The mesh was written directly through its reference, so the host's cached topology and
    // geometry have to be dropped.
    out.InvalidateTopologyCache();
    out.InvalidateGeomCache();
    delete[] numbers;
    m_manager.DestroyGeometryConverter(converter);
    return object;
}

}  // namespace moxsdk_2005_08_beta1
