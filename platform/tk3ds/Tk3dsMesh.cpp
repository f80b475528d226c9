/*
 * Builds mesh records whose arrays are chosen by a bit mask, and copies them into and out of a
 * database. Mask sizing runs through one helper, which works on a record the caller does not see
 * yet, so a refused count or a failed allocation leaves the caller's record alone. A put goes by
 * the arrays and renews the counts from them.
 */
#include "platform/tk3ds/Tk3dsMesh.h"

#include "platform/tk3ds/Tk3dsStore.h"

namespace sb3ds {

using namespace detail;

namespace {

// All three counts are checked before the first array is sized, even a count whose array the mask
// leaves out.
bool SizeMeshArrays(Mesh& mesh, unsigned mask)
{
    if (!CheckArgument(mesh.vertexCount >= 0 && mesh.faceCount >= 0 && mesh.groupCount >= 0, "negative count"))
        return false;
    if (mask & MeshVertices)
        SizeArray(mesh.vertices, mesh.vertexCount);
    if (mask & MeshTextureVertices) {
        SizeArray(mesh.textureVertices, mesh.vertexCount);
        // Set for a count of 0 as well, so the flag can be true while the array is empty.
        mesh.hasTextureVertices = true;
    }
    if (mask & MeshVertexFlags)
        SizeArray(mesh.vertexFlags, mesh.vertexCount);
    if (mask & MeshMaterialGroups)
        SizeArray(mesh.groups, mesh.groupCount);
    if (mask & MeshFaces)
        SizeArray(mesh.faces, mesh.faceCount);
    if (mask & MeshSmoothing) {
        SizeArray(mesh.smoothing, mesh.faceCount);
        mesh.hasSmoothing = true;
    }
    return true;
}

}  // namespace

bool InitMesh(Mesh** mesh, int vertexCount, int faceCount, unsigned mask)
{
    // groupCount is still 0 here, so MeshMaterialGroups gives no groups. To get some, set
    // groupCount on the record and call InitMeshArrays.
    return InitRecord(mesh, [&](Mesh& fresh) {
        fresh.vertexCount = vertexCount;
        fresh.faceCount = faceCount;
        return SizeMeshArrays(fresh, mask);
    });
}

bool InitMeshArrays(Mesh* mesh, unsigned mask)
{
    if (!CheckArgument(mesh, "no record"))
        return false;
    // Sized aside, so that a failure leaves the record as it was.
    return Guarded([&] {
        Mesh sized;
        sized.vertexCount = mesh->vertexCount;
        sized.faceCount = mesh->faceCount;
        sized.groupCount = mesh->groupCount;
        if (!SizeMeshArrays(sized, mask))
            return false;
        // From here on there are only moves, which allocate nothing. Arrays outside the mask keep
        // their contents; those in it are replaced by zeros even if their size stays the same.
        if (mask & MeshVertices)
            mesh->vertices = std::move(sized.vertices);
        if (mask & MeshTextureVertices) {
            mesh->textureVertices = std::move(sized.textureVertices);
            mesh->hasTextureVertices = true;
        }
        if (mask & MeshVertexFlags)
            mesh->vertexFlags = std::move(sized.vertexFlags);
        if (mask & MeshMaterialGroups)
            mesh->groups = std::move(sized.groups);
        if (mask & MeshFaces)
            mesh->faces = std::move(sized.faces);
        if (mask & MeshSmoothing) {
            mesh->smoothing = std::move(sized.smoothing);
            mesh->hasSmoothing = true;
        }
        return true;
    });
}

bool InitGroupFaces(Mesh* mesh, int group, int faceCount)
{
    if (!CheckArgument(mesh, "no record"))
        return false;
    // Goes by the array, not by groupCount, which the caller may have raised without sizing the
    // groups since.
    if (group < 0 || std::size_t(group) >= mesh->groups.size()) {
        PushError(ErrorInvalidArgument, "group %d of %zu", group, mesh->groups.size());
        return false;
    }
    // Replaces the group's old face indices: a count of 4 gives four indices of 0. The count is
    // not compared with the mesh's faces.
    return Guarded([&] { return SizeArray(mesh->groups[std::size_t(group)].faces, faceCount); });
}

bool PutMesh(Database* database, const Mesh* mesh)
{
    return PutNamedObject(database, &Database::meshes, ObjectKind::Mesh, mesh, [](Mesh& copy) {
        // If a record says 8 vertices but its array was cut to 6, the stored copy says 6, and the
        // caller's record still says 8.
        copy.vertexCount = int(copy.vertices.size());
        copy.faceCount = int(copy.faces.size());
        copy.groupCount = int(copy.groups.size());
    });
}

void ReleaseMesh(Mesh** mesh)
{
    ReleaseRecord(mesh);
}

int GetMeshCount(Database* database)
{
    return CountOf(database, &Database::meshes);
}

bool GetMesh(Database* database, int index, Mesh** mesh)
{
    return GetFrom(database, &Database::meshes, index, mesh);
}

}  // namespace sb3ds
