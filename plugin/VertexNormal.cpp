/*
 * Builds vertex normals for triangle and poly meshes by summing face normals into a chain of
 * entries per vertex, split by smoothing group. The work runs in a fixed order: reset the tables,
 * add the faces, normalise the sums, number the entries. Numbering comes last because merging
 * removes entries. A refused table ends the work at once, whereas a refused entry lets the walk go
 * on and only turns the result false.
 */
#include "plugin/VertexNormal.h"

#include "platform/hostsdk/Mesh.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "plugin/MoxMaxUserParams.h"

#include <cstring>
#include <new>
#include <vector>

namespace moxsdk_2005_08_beta1 {

namespace {

// Below this a sum of unit normals points nowhere.
constexpr float ShortSum = 1.1920929e-7f;

// The head is an element of the table and must not be deleted, only the entries allocated after
// it. Clearing its link makes a second call harmless.
void FreeChain(VertexNormal& head)
{
    VertexNormal* e = head.next;
    while (e) {
        VertexNormal* next = e->next;
        delete e;
        e = next;
    }
    head.next = nullptr;
}

bool ResetFaces(Tab<Point3>& faces, int count)
{
    if (!faces.SetCount(count))
        return false;
    // Faces that are skipped later are never written again, so this zero is the normal they end up
    // with.
    for (int i = 0; i < count; ++i)
        faces[i] = Point3();
    return true;
}

// The corner positions of a poly face into the work array; false for a
// face of fewer than three corners or one naming a vertex outside.
bool FaceCorners(MNMesh& mesh, MNFace& face, std::vector<Point3>& positions)
{
    if (face.deg < 3)
        return false;
    for (int j = 0; j < face.deg; ++j) {
        int v = face.Corner(j);
        if (v < 0 || v >= mesh.VNum())
            return false;
        positions[std::size_t(j)] = mesh.P(v);
    }
    return true;
}

// The result is not normalised: its length is twice the triangle's area, so summing such normals
// lets large faces weigh more. For (0,0,0), (1,0,0), (0,1,0) the edges (1,0,0) and (-1,1,0) give
// (0,0,1).
Point3 FaceNormal(const Point3& p0, const Point3& p1, const Point3& p2)
{
    return CrossProd(p1 - p0, p2 - p1);
}

}  // namespace

bool VertexNormal::AddNormal(const Point3& n, std::uint32_t groups)
{
    VertexNormal* e = this;
    for (;;) {
        // An unused head takes the first normal whatever its groups. Group 0 shares nothing, so
        // each later face without a group gets an entry of its own. Faces with masks 1, 2 and 3
        // leave two entries: the third joins the first, whose mask becomes 3, and the second still
        // holds 2.
        if (!e->init || (e->smGroups & groups)) {
            e->normal += n;
            e->smGroups |= groups;
            e->init = 1;
            return true;
        }
        if (!e->next)
            break;
        e = e->next;
    }
    VertexNormal* added = new (std::nothrow) VertexNormal{n, groups, nullptr, 1, 0};
    if (!added)
        return false;
    e->next = added;
    return true;
}

// With groups 0 nothing can match, so the walk ends at the last entry. The head always exists, so
// there is a result even for a vertex that no face uses.
VertexNormal& VertexNormal::GetNormal(std::uint32_t groups)
{
    VertexNormal* e = this;
    while (!(e->smGroups & groups) && e->next)
        e = e->next;
    return *e;
}

void VertexNormal::Normalize()
{
    for (VertexNormal* e = this; e; e = e->next) {
        // The entry in front of o, needed to unlink o from the singly linked chain. It stays put
        // when o is removed and moves on only when o is kept. With masks 3 and 2 from AddNormal,
        // the second entry's sum goes into the first and one entry remains.
        VertexNormal* before = e;
        for (VertexNormal* o = e->next; o;) {
            if (o->smGroups & e->smGroups) {
                e->normal += o->normal;
                before->next = o->next;
                delete o;
                o = before->next;
            } else {
                before = o;
                o = o->next;
            }
        }
        e->normal = e->normal.Normalize();
    }
}

void VertexNormal::Print(int vertex, int firstNumber) const
{
    int number = firstNumber;
    for (const VertexNormal* e = this; e; e = e->next)
        DebugPrint("\nVertex %d Normal %d=(%.1f, %.1f, %.1f)", vertex, number++, e->normal.x, e->normal.y,
                   e->normal.z);
}

bool VertexNormalTable::Reset(int count)
{
    // The chains must be freed while the heads still hold their links; zeroing the heads first
    // would lose the entries.
    Free();
    if (!m_heads.SetCount(count))
        return false;
    // Zero bytes make a null link and an unused head, which is what AddNormal and FreeChain rely
    // on.
    if (count > 0)
        std::memset(static_cast<void*>(m_heads.Addr(0)), 0, sizeof(VertexNormal) * std::size_t(count));
    return true;
}

void VertexNormalTable::Free()
{
    for (int i = 0; i < m_heads.Count(); ++i)
        FreeChain(m_heads[i]);
    m_heads.Free();
}

void VertexNormalTable::Number()
{
    int number = 0;
    for (int i = 0; i < m_heads.Count(); ++i)
        for (VertexNormal* e = &m_heads[i]; e; e = e->next)
            e->number = number++;
}

namespace {

// Every chain normalised, then the entries numbered.
void Finish(VertexNormalTable& vertices)
{
    for (int i = 0; i < vertices.Count(); ++i)
        vertices[i].Normalize();
    vertices.Number();
}

// Each poly face's normal from its first three corners, added to the chain
// of every corner: as it is, or as a unit normal.
bool AddPolyFaces(MNMesh& mesh, VertexNormalTable& vertices, Tab<Point3>& faces, bool unit)
{
    // Sized for the largest face, so FaceCorners can write any face's corners without growing it.
    std::vector<Point3> positions(std::size_t(GetLargestFaceDegree(&mesh)));
    bool whole = true;
    for (int f = 0; f < faces.Count(); ++f) {
        MNFace& face = *mesh.F(f);
        if (!FaceCorners(mesh, face, positions))
            continue;
        Point3 n = FaceNormal(positions[0], positions[1], positions[2]);
        faces[f] = n.Normalize();
        // The unit form gives every face the same weight, the plain one weighs by the size of its
        // first three corners' triangle. AddNormal stands before the && so that it still runs
        // after an earlier failure.
        for (int j = 0; j < face.deg; ++j)
            whole = vertices[face.Corner(j)].AddNormal(unit ? faces[f] : n, face.smGroup) && whole;
    }
    return whole;
}

}  // namespace

bool ComputeMeshNormals(Mesh& mesh, VertexNormalTable& vertices, Tab<Point3>& faces)
{
    int nv = mesh.getNumVerts(), nf = mesh.getNumFaces();
    if (!vertices.Reset(nv) || !ResetFaces(faces, nf))
        return false;
    bool whole = true;
    for (int f = 0; f < nf; ++f) {
        Face& face = mesh.face(f);
        bool inside = true;
        for (int c = 0; c < 3; ++c)
            inside = inside && face.v[c] >= 0 && face.v[c] < nv;
        // A bad index leaves out the whole face, so its valid corners get nothing from it either.
        if (!inside)
            continue;
        Point3 n = FaceNormal(mesh.getVert(face.v[0]), mesh.getVert(face.v[1]), mesh.getVert(face.v[2]));
        for (int c = 0; c < 3; ++c)
            whole = vertices[face.v[c]].AddNormal(n, std::uint32_t(face.smGroup)) && whole;
        faces[f] = n.Normalize();
    }
    Finish(vertices);
    return whole;
}

bool ComputePolyNormalsBySmoothing(MNMesh& mesh, VertexNormalTable& vertices, Tab<Point3>& faces)
{
    if (!vertices.Reset(mesh.VNum()) || !ResetFaces(faces, mesh.FNum()))
        return false;
    bool whole = AddPolyFaces(mesh, vertices, faces, false);
    Finish(vertices);
    return whole;
}

bool ComputePolyNormalsPerVertex(MNMesh& mesh, VertexNormalTable& vertices, Tab<Point3>& faces)
{
    int nv = mesh.VNum();
    // A scratch table: the faces are gathered here by group, so that the caller's table ends with
    // just one entry per vertex.
    VertexNormalTable sums;
    if (!vertices.Reset(nv) || !sums.Reset(nv) || !ResetFaces(faces, mesh.FNum()))
        return false;
    bool whole = AddPolyFaces(mesh, sums, faces, true);
    for (int i = 0; i < nv; ++i) {
        Point3 sum;
        std::uint32_t groups = 0;
        // All entries are added together whatever their groups, which smooths across group
        // borders. The joined mask lets GetNormal be asked for any of these groups.
        for (const VertexNormal* e = &sums[i]; e; e = e->next) {
            sum += e->normal;
            groups |= e->smGroups;
        }
        // Opposite faces cancel out: the first face's side is kept.
        if (sum.Length() < ShortSum)
            sum = sums[i].normal;
        vertices[i].normal = sum.Normalize();
        vertices[i].smGroups = groups;
        vertices[i].init = sums[i].init;
    }
    // Each chain is a lone head here, so an entry's number equals its vertex index.
    vertices.Number();
    return whole;
}

bool ComputePolyNormals(MNMesh& mesh, VertexNormalTable& vertices, Tab<Point3>& faces)
{
    if (GetUserParams().GetBool(eParamExportGeomNormalPerPoly))
        return ComputePolyNormalsBySmoothing(mesh, vertices, faces);
    return ComputePolyNormalsPerVertex(mesh, vertices, faces);
}

}  // namespace moxsdk_2005_08_beta1
