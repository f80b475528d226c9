#pragma once

#include "platform/hostsdk/HostMath.h"
#include "platform/hostsdk/HostTypes.h"

#include <cstdint>

class Mesh;
class MNMesh;

namespace moxsdk_2005_08_beta1 {

// One normal of a vertex for the smoothing groups it holds. A vertex's
// chain starts at its entry in a VertexNormalTable; the entries after it
// belong to the chain.
struct VertexNormal
{
    Point3 normal;
    std::uint32_t smGroups;
    VertexNormal* next;
    int init;
    int number;

    // Into the first entry not yet used or sharing a group, else a new entry
    // at the end; false when memory refused the new one.
    bool AddNormal(const Point3& n, std::uint32_t groups);
    // The first entry sharing a group, else the last one.
    VertexNormal& GetNormal(std::uint32_t groups);
    // Each entry takes in the later ones that share a group with it, which
    // go; then it is normalised (a zero sum stays zero).
    void Normalize();
    // One listener line per entry, numbered from firstNumber.
    void Print(int vertex, int firstNumber) const;
};

// The chains of a mesh's vertices, one head per vertex; whatever the
// chains hold goes with the table.
class VertexNormalTable
{
public:
    VertexNormalTable() = default;
    VertexNormalTable(const VertexNormalTable&) = delete;
    VertexNormalTable& operator=(const VertexNormalTable&) = delete;
    ~VertexNormalTable() { Free(); }

    // count zeroed heads, the chains before freed; false when refused.
    bool Reset(int count);
    void Free();
    int Count() const { return m_heads.Count(); }
    VertexNormal& operator[](int vertex) { return m_heads[vertex]; }
    const VertexNormal& operator[](int vertex) const { return m_heads[vertex]; }
    // Every entry, vertex by vertex and each chain from its head, numbered
    // from 0.
    void Number();

private:
    Tab<VertexNormal> m_heads;
};

// Normals per vertex and smoothing group of a host triangle mesh, and each
// face's normal. A face naming a vertex outside the mesh, or a poly face of
// fewer than three corners, has the normal (0, 0, 0) and adds to no chain.
// False when memory refused a table or an entry.
bool ComputeMeshNormals(Mesh& mesh, VertexNormalTable& vertices, Tab<Point3>& faces);
// By smoothing group when kExportGeomNormalPerPoly is set, else one normal
// per vertex.
bool ComputePolyNormals(MNMesh& mesh, VertexNormalTable& vertices, Tab<Point3>& faces);
bool ComputePolyNormalsBySmoothing(MNMesh& mesh, VertexNormalTable& vertices, Tab<Point3>& faces);
bool ComputePolyNormalsPerVertex(MNMesh& mesh, VertexNormalTable& vertices, Tab<Point3>& faces);

}  // namespace moxsdk_2005_08_beta1
